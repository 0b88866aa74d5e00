#!/usr/bin/env bash
# Makes the short video clips that the video tests, the media sample pack and the video
# benchmark play. The generated files are committed under tests/media/ (and the pack's copy and
# poster under tests/app/media-pack/), so this only runs when a clip is changed.
#
# Needs: Debian's "ffmpeg" (the command-line encoder; the program itself only decodes, with the
# libraries).
#
# The picture is built to be checked by a test after lossy coding: four flat quadrants (red top
# left, green top right, blue bottom left, white bottom right) and a black bar 16 pixels wide
# whose left edge is at x = 8 * (frame number) modulo the width, across the whole height. So a
# picture tells which frame it is: at 30 frames a second, 1 s in shows the bar at x = 240.
# The tone is a 440 Hz sine, 44.1 kHz stereo: lavfi's sine (1/8 of full scale) halved, so -24 dBFS
# as made; after the AAC coding clip.mp4 holds it at about -27 dBFS peak, -30 dBFS RMS (ffmpeg's
# volumedetect).
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=tests/media
mkdir -p "$OUT"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
FF=(ffmpeg -hide_banner -loglevel error -y -bitexact)

# The pattern for a picture of W x H: quadrant colours, then the bar over them.
pattern() {
  local w=$1 h=$2 secs=$3
  local bar="between(X,mod(8*N,W),mod(8*N,W)+15)"
  local r="if(${bar},0,if(lt(Y,H/2),if(lt(X,W/2),230,0),if(lt(X,W/2),0,230)))"
  local g="if(${bar},0,if(lt(Y,H/2),if(lt(X,W/2),0,230),if(lt(X,W/2),0,230)))"
  local b="if(${bar},0,if(lt(Y,H/2),0,230))"
  echo "color=c=black:s=${w}x${h}:r=30:d=${secs},format=rgb24,geq=r='${r}':g='${g}':b='${b}'"
}
TONE="sine=frequency=440:sample_rate=44100:duration=3,volume=0.5,aformat=channel_layouts=stereo"
H264=(-c:v libx264 -preset medium -profile:v baseline -pix_fmt yuv420p -g 30 -bf 0
  -x264-params threads=1)

# The main clip: 3 s, 320 x 240, 30 frames a second, H.264 with AAC sound, in MP4.
"${FF[@]}" -f lavfi -i "$(pattern 320 240 3)" -f lavfi -i "$TONE" \
  "${H264[@]}" -crf 18 -c:a aac -b:a 96k -ac 2 -shortest -movflags +faststart "$OUT/clip.mp4"

# The same picture without sound, in Matroska (a second container).
"${FF[@]}" -f lavfi -i "$(pattern 320 240 2)" "${H264[@]}" -crf 18 -an "$OUT/clip-silent.mkv"

# Sound only: no video stream to show.
"${FF[@]}" -f lavfi -i "$TONE" -c:a aac -b:a 64k -t 1 "$OUT/audio-only.m4a"

# A video stream whose codec tag no decoder knows: an MPEG-4 AVI with its tags renamed.
"${FF[@]}" -f lavfi -i "$(pattern 160 120 1)" -c:v mpeg4 -vtag FMP4 -an "$TMP/fmp4.avi"
LC_ALL=C perl -pe 's/FMP4/ZZZZ/g' "$TMP/fmp4.avi" >"$OUT/unknown-codec.avi"

# The benchmark's clip: 2 s at 1280 x 720.
"${FF[@]}" -f lavfi -i "$(pattern 1280 720 2)" "${H264[@]}" -crf 28 -an "$OUT/clip-720p.mp4"

# The media sample pack plays the main clip from its own folder (a pack reads files inside it
# only), with the clip's first frame, dimmed, as the poster shown before and after playing.
PACK=tests/app/media-pack
cp "$OUT/clip.mp4" "$PACK/clip.mp4"
"${FF[@]}" -i "$OUT/clip.mp4" -frames:v 1 -vf "eq=brightness=-0.3:saturation=0.5" "$PACK/poster.png"

ls -l "$OUT" "$PACK"/clip.mp4 "$PACK"/poster.png
