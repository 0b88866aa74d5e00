#!/usr/bin/env bash
# Synthesises the game's sound effects and its two music loops with sox. The generated files are
# committed under assets/sounds/, so this only runs when a sound is changed.
#
# Needs: sox with its format handlers (Debian "sox" and "libsox-fmt-all", the latter for OGG) and
# bc (Debian "bc").
#
# Effects are 44.1 kHz 16-bit mono WAV, normalised to a peak of -1.5 dBFS. The loops are built
# note by note: every voice is a chain of notes whose lengths are whole sixteenths counted in
# samples, so each voice is exactly the loop's length and the loop point falls on a bar line. The
# room echo is rendered over two passes of the loop and only the second is kept, so the echo of
# the last bar rings on into the first when the loop repeats.
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=assets/sounds
RATE=44100
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"

FMT=(-r "$RATE" -c 1 -b 16)
PEAK=-1.5
# The music sits 6 dB under the effects, so a blast or a button is heard over it and the output
# limiter seldom has to duck the whole mix.
MUSIC_PEAK=-7.5
# Noise and dither repeat from run to run, so an unchanged sound gives an unchanged file.
export SOX_OPTS=-R

# sox's synth takes pitches as semitones from A4 (written "%N"); notes are named like C4, F#3, Bb5.
semitone() {
  local name=$1 letter acc oct base
  letter=${name:0:1}
  acc=${name:1:${#name}-2}
  oct=${name: -1}
  case $letter in
    C) base=-9 ;; D) base=-7 ;; E) base=-5 ;; F) base=-4 ;; G) base=-2 ;; A) base=0 ;; B) base=2 ;;
    *) echo "bad note $name" >&2; exit 1 ;;
  esac
  case $acc in '#') base=$((base + 1)) ;; b) base=$((base - 1)) ;; '') ;; *) echo "bad note $name" >&2; exit 1 ;; esac
  echo $((base + 12 * (oct - 4)))
}

# Renders a part into $TMP: `part a.wav synth ...` (the arguments go to "sox -n").
part() {
  local file=$1
  shift
  sox -n "${FMT[@]}" "$TMP/$file" "$@"
}

# Mixes parts (files in $TMP, each followed by its volume) into $TMP/out: `mix out a.wav 1 b.wav 0.5`.
# The volumes are shared out over the inputs, so loud parts that meet do not clip; whatever is made
# from the mix is normalised afterwards.
mix() {
  local out=$1
  shift
  local n=$(($# / 2)) args=()
  while (($#)); do
    args+=(-v "$(echo "$2 / $n" | bc -l)" "$TMP/$1")
    shift 2
  done
  if ((n > 1)); then sox -m "${args[@]}" "$TMP/$out"; else sox "${args[@]}" "$TMP/$out"; fi
}

# Writes an effect from a part in $TMP, with optional closing effects, normalised to the peak.
finish() {
  local from=$1 file=$2
  shift 2
  sox "$TMP/$from" "${FMT[@]}" "$OUT/$file" "$@" gain -n "$PEAK"
}

# A short arpeggio into $TMP/file: notes `step` seconds apart, each ringing for `ring` seconds.
arpeggio() {
  local file=$1 step=$2 ring=$3 wave=$4
  shift 4
  local i=0 parts=() n
  for n in "$@"; do
    part "$file-$i.wav" synth "$ring" "$wave" "%$(semitone "$n")" fade q 0.004 "$ring" "$(echo "$ring * 0.7" | bc -l)" \
      pad "$(echo "$step * $i" | bc -l)"
    parts+=("$file-$i.wav" 1)
    i=$((i + 1))
  done
  mix "$file" "${parts[@]}"
}

# --- Effects -------------------------------------------------------------------------------------

# Screen change: a soft band of noise sweeping up and away.
part whoosh.wav synth 0.45 pinknoise fade q 0.18 0.45 0.25 sinc 400-3000 bandpass 1200 1.2q
part whoosh2.wav synth 0.45 sine 300:1400 fade q 0.2 0.45 0.25
mix screen.wav whoosh.wav 1 whoosh2.wav 0.12
finish screen.wav screen.wav

# Button press: a short woody click, a bright tick over a low knock.
part tick.wav synth 0.03 sine 2200 fade q 0 0.03 0.028
part knock.wav synth 0.08 sine 520:260 fade q 0.001 0.08 0.07
mix press.wav tick.wav 0.6 knock.wav 1
finish press.wav press.wav

# Slingshot launch: a rubber band twang, a plucked string bending down, with a little whirr.
part twang.wav synth 0.5 pluck 196 gain -6 bend 0.02,-900,0.3 fade q 0.002 0.5 0.35 overdrive 3 lowpass 3000
part whirr.wav synth 0.3 brownnoise fade q 0.02 0.3 0.25 bandpass 900 2q
mix launch.wav twang.wav 1 whirr.wav 0.35
finish launch.wav launch.wav

# Reload: the next bomb drops into the cradle, a rising pair of clicks.
part rl1.wav synth 0.06 triangle 700 fade q 0 0.06 0.05
part rl2.wav synth 0.08 triangle 1050 fade q 0 0.08 0.07 pad 0.09
mix reload.wav rl1.wav 0.85 rl2.wav 1
finish reload.wav reload.wav

# Explosion: a deep thump with a crackling noise tail.
part thump.wav synth 0.7 sine 120:35 fade q 0.002 0.7 0.6 overdrive 8 gain -3
part crack.wav synth 1.1 brownnoise fade q 0.005 1.1 1.0 lowpass 1800 overdrive 6 gain -3
part sizzle.wav synth 0.6 whitenoise fade q 0.002 0.6 0.55 gain -6 highpass 2500 lowpass 6000
mix explode.wav thump.wav 1 crack.wav 0.8 sizzle.wav 0.15
finish explode.wav explode.wav

# Wall bounce: a springy boing, a tone wobbling up and down as it settles.
# Each bend waits its first number of seconds after the last one, then bends by the cents over
# its third; the bend's first frame is rough, so the first 20 ms are dropped.
part boing.wav synth 0.62 sine 330 gain -4 bend -f 80 -o 32 0.03,600,0.03 0,-900,0.06 0,700,0.05 0,-600,0.06 \
  0,400,0.05 0,-300,0.06 0,200,0.05 0,-150,0.06 trim 0.02 fade q 0.003 0.6 0.35
finish boing.wav bounce.wav

# Sticky mine: a dull wet thunk.
part thunk.wav synth 0.18 sine 180:90 fade q 0.001 0.18 0.16
part squelch.wav synth 0.1 brownnoise fade q 0.001 0.1 0.09 lowpass 700
mix attach.wav thunk.wav 1 squelch.wav 0.5
finish attach.wav attach.wav

# Cloud: a soft, airy puff.
part puff.wav synth 0.6 pinknoise fade p 0.05 0.6 0.5 lowpass 1400 highpass 150 tremolo 9 30
finish puff.wav cloud.wav

# Cluster split: a crisp pop followed by three small scattering pips.
part pop.wav synth 0.08 sine 900:300 fade q 0 0.08 0.07
arpeggio pips.wav 0.045 0.09 triangle C7 E7 G6
sox "$TMP/pips.wav" "$TMP/pips-late.wav" pad 0.05
mix split.wav pop.wav 1 pips-late.wav 0.6
finish split.wav split.wav

# Pick-up: a bright two-note chime with a sparkle on top.
arpeggio chime.wav 0.07 0.6 sine E6 B6
part sparkle.wav synth 0.5 sine %36 fade q 0.002 0.5 0.45 pad 0.07
mix pickup.wav chime.wav 1 sparkle.wav 0.25
finish pickup.wav pickup.wav

# Resume: a friendly rising three-note figure.
arpeggio resume.wav 0.08 0.35 pluck G4 C5 E5
finish resume.wav resume.wav

# Get ready: two quick alert notes and a higher held one.
arpeggio ready.wav 0.16 0.3 triangle A5 A5
part ready-top.wav synth 0.5 triangle %24 fade q 0.005 0.5 0.3 pad 0.32
mix getready.wav ready.wav 1 ready-top.wav 1
finish getready.wav getready.wav

# Time warning: a clock tick, a woodblock knock.
part tk1.wav synth 0.05 sine 1800 fade q 0 0.05 0.045
part tk2.wav synth 0.04 whitenoise fade q 0 0.04 0.035 bandpass 3000 3q
mix time.wav tk1.wav 1 tk2.wav 0.4
finish time.wav time.wav

# Win: a fanfare, a rising major arpeggio into a held chord.
arpeggio fanfare.wav 0.12 0.25 square C5 E5 G5
for n in C6 E6 G6 C7; do
  part "chord-$n.wav" synth 1.0 square "%$(semitone "$n")" fade q 0.01 1.0 0.6 pad 0.36
done
mix win.wav fanfare.wav 3 chord-C6.wav 1 chord-E6.wav 0.8 chord-G6.wav 0.8 chord-C7.wav 0.5
finish win.wav win.wav lowpass 4000 pad 0 0.4 reverb 20 50 40

# Lose: a sad descending line ending on a low wobble.
arpeggio sad.wav 0.3 0.45 triangle G4 F#4 F4
part sad-end.wav synth 1.0 triangle %-8 tremolo 5 40 fade q 0.01 1.0 0.7 pad 0.9
mix lose.wav sad.wav 1 sad-end.wav 0.5
finish lose.wav lose.wav pad 0 0.4 reverb 20 50 40

# Studio sting: a shimmering rise into a warm major chord.
part riser.wav synth 0.6 sine 200:800 fade q 0.3 0.6 0.1
delay=0.55
for n in C4 E4 G4 C5; do
  part "sting-$n.wav" synth 1.6 pluck "%$(semitone "$n")" fade q 0.002 1.6 1.2 pad "$delay"
  delay=$(echo "$delay + 0.05" | bc -l)
done
part sting-top.wav synth 1.6 sine %15 fade q 0.05 1.6 1.2 pad 0.7
mix intro.wav riser.wav 0.4 sting-C4.wav 1 sting-E4.wav 1 sting-G4.wav 1 sting-C5.wav 1 sting-top.wav 0.3
finish intro.wav intro.wav pad 0 0.5 reverb 30 50 60

# --- Music ---------------------------------------------------------------------------------------

# Renders a sequence into $TMP/out: `sequence out.wav step maker "N/len N/len ..."` where N is a
# note or hit name, or "-" for a rest, and len counts steps of `step` samples. `maker N samples
# file` renders one event of exactly that many samples; each distinct event is made once.
sequence() {
  local file=$1 step=$2 maker=$3 score=$4
  local list=() tok name samples key
  for tok in $score; do
    name=${tok%/*}
    samples=$((${tok#*/} * step))
    key="$TMP/ev-$maker-$name-$samples.wav"
    if [[ ! -f $key ]]; then
      if [[ $name == - ]]; then
        sox -n "${FMT[@]}" "$key" trim 0 "${samples}s"
      else
        "$maker" "$name" "$samples" "$key"
      fi
    fi
    list+=("$key")
  done
  sox "${list[@]}" "$TMP/$file"
}

# Note makers for `sequence`: the wave form and how long each note takes to die away.
note_with() {
  local wave=$1 release=$2 name=$3 samples=$4 key=$5
  sox -n "${FMT[@]}" "$key" synth "${samples}s" "$wave" "%$(semitone "$name")" fade q 0.006 "${samples}s" "$release"
}
pluck_note() { note_with pluck 0.25 "$@"; }
soft_bass() { note_with triangle 0.15 "$@"; }
pad_note() { note_with sine 0.6 "$@"; }
square_note() { note_with square 0.05 "$@"; }
saw_bass() { note_with sawtooth 0.03 "$@"; }

# The drum maker for `sequence`: K kick, k soft kick, S snare, s brushed snare, H closed hat, O open
# hat, each cut or padded to its step.
drum_hit() {
  local name=$1 samples=$2 key=$3 have
  have=$(soxi -s "$TMP/drum-$name.wav")
  if ((have >= samples)); then
    sox "$TMP/drum-$name.wav" "$key" trim 0 "${samples}s"
  else
    sox "$TMP/drum-$name.wav" "$key" pad 0 "$((samples - have))s"
  fi
}

sox -n "${FMT[@]}" "$TMP/drum-K.wav" synth 0.22 sine 130:45 fade q 0.001 0.22 0.18 gain -3
sox -n "${FMT[@]}" "$TMP/drum-k.wav" synth 0.18 sine 110:50 fade q 0.001 0.18 0.15 gain -9
sox -n "${FMT[@]}" "$TMP/drum-S.wav" synth 0.14 whitenoise fade q 0.001 0.14 0.12 bandpass 1800 0.8q
sox -n "${FMT[@]}" "$TMP/drum-s.wav" synth 0.2 pinknoise fade q 0.01 0.2 0.18 lowpass 3000 gain -6
sox -n "${FMT[@]}" "$TMP/drum-H.wav" synth 0.035 whitenoise fade q 0 0.035 0.03 gain -8 highpass 7000
sox -n "${FMT[@]}" "$TMP/drum-O.wav" synth 0.12 whitenoise fade q 0 0.12 0.1 gain -10 highpass 6500

# Repeats a score `n` times.
rep() {
  local n=$1 s=$2 out=""
  for ((i = 0; i < n; i++)); do out+=" $s"; done
  echo "$out"
}

# Mixes voices (file volume ...) into one loop, rings the room echo over the loop point, and
# encodes it as OGG Vorbis.
loop_mix() {
  local out=$1 reverb=$2
  shift 2
  mix mix.wav "$@"
  local n
  n=$(soxi -s "$TMP/mix.wav")
  sox "$TMP/mix.wav" "$TMP/mix.wav" "$TMP/twice.wav"
  # shellcheck disable=SC2086
  sox -V1 "$TMP/twice.wav" "$TMP/once.wav" $reverb trim "${n}s" "${n}s"
  sox "$TMP/once.wav" -C 3 "$OUT/$out" gain -n "$MUSIC_PEAK"
}

# Menu music: 90 beats a minute, a calm tune in C over C - Am - F - G, sixteen bars (about 43 s).
S=7350 # one sixteenth at 90 beats a minute
# The melody, four bars a line: the theme, its answer, the theme again, and a turn back home.
gui_melody="
  E5/4 G5/2 E5/2 D5/4 C5/4  A4/4 C5/4 E5/6 -/2  F5/4 E5/2 D5/2 C5/4 A4/4  B4/4 D5/4 G4/6 -/2
  C5/2 D5/2 E5/4 G5/4 A5/4  G5/4 E5/4 C5/6 -/2  A4/4 C5/4 D5/4 F5/4  E5/4 D5/4 B4/4 G4/4
  E5/4 G5/2 E5/2 D5/4 C5/4  A4/4 C5/4 E5/6 -/2  F5/4 A5/2 G5/2 F5/4 D5/4  G5/4 F5/2 D5/2 C5/8
  G5/6 E5/2 C5/8  A5/6 G5/2 E5/8  F5/4 E5/4 D5/4 A4/4  B4/6 C5/2 D5/8"
sequence gui-mel.wav $S pluck_note "$gui_melody"
gui_bass_bar="C3/6 C3/2 G3/4 C3/4  A2/6 A2/2 E3/4 A2/4  F2/6 F2/2 C3/4 F2/4  G2/6 G2/2 D3/4 G2/4"
sequence gui-bass.wav $S soft_bass "$(rep 4 "$gui_bass_bar")"
# A soft pad of held chord tones, one bar each.
gui_pad_bar="E4/16 C4/16 A3/16 B3/16"
gui_pad_top="G4/16 E4/16 C4/16 D4/16"
sequence gui-pad1.wav $S pad_note "$(rep 4 "$gui_pad_bar")"
sequence gui-pad2.wav $S pad_note "$(rep 4 "$gui_pad_top")"
# Two bars.
gui_drum_bar="k/4 H/2 H/2 s/4 H/2 H/2 k/4 H/2 k/2 s/4 H/2 H/2"
sequence gui-drums.wav $S drum_hit "$(rep 8 "$gui_drum_bar")"
# The pluck and the hats are softened for the menu.
sox "$TMP/gui-mel.wav" "$TMP/gui-mel-soft.wav" lowpass 3500
sox "$TMP/gui-drums.wav" "$TMP/gui-drums-soft.wav" lowpass 6000
loop_mix music_gui.ogg "reverb 40 50 70" gui-mel-soft.wav 0.5 gui-bass.wav 0.55 gui-pad1.wav 0.16 gui-pad2.wav 0.14 \
  gui-drums-soft.wav 0.7

# Level music: 140 beats a minute, a driving tune in A minor over Am - F - C - G, twenty-four bars
# (about 41 s).
S=4725 # one sixteenth at 140 beats a minute
# The melody in two-bar phrases: a verse (a b a b), a stabbing middle (c d c d), a high climb (e)
# and a run down to the loop point (f).
a="A4/2 C5/2 E5/2 A5/2 G5/3 E5/1 -/2 C5/2  F4/2 A4/2 C5/2 F5/2 E5/3 C5/1 -/2 A4/2"
b="G4/2 C5/2 E5/2 G5/2 F5/2 E5/2 D5/2 C5/2  B4/2 D5/2 G5/4 D5/2 B4/2 G4/4"
c="E5/2 E5/2 -/2 E5/2 D5/2 C5/2 D5/4  C5/2 C5/2 -/2 C5/2 A4/2 C5/2 A4/4"
d="G4/2 G4/2 -/2 C5/2 E5/2 G5/2 E5/4  D5/4 B4/2 G4/2 B4/4 D5/4"
e="A5/6 G5/2 E5/4 C5/4  F5/6 E5/2 C5/4 A4/4  G5/6 F5/2 E5/4 C5/4  D5/8 B4/4 G4/4"
f="A4/2 E5/2 A4/2 E5/2 C5/2 E5/2 A5/4  F5/2 C5/2 F4/2 C5/2 A4/2 C5/2 F5/4
   E5/2 G5/2 C6/2 G5/2 E5/2 C5/2 G4/4  D5/4 B4/4 G4/8"
sequence game-mel.wav $S square_note "$a $b $a $b $c $d $c $d $e $f"
game_bass_bar="A2/2 A3/2 A2/2 A3/2 A2/2 A3/2 A2/2 G3/2  F2/2 F3/2 F2/2 F3/2 F2/2 F3/2 F2/2 E3/2"
game_bass_bar2="C3/2 C4/2 C3/2 C4/2 C3/2 C4/2 C3/2 B3/2  G2/2 G3/2 G2/2 G3/2 G2/2 G3/2 G2/2 B2/2"
sequence game-bass.wav $S saw_bass "$(rep 6 "$game_bass_bar $game_bass_bar2")"
# Kick and snare in one voice, the hats in another, both a bar at a time.
game_ks_bar="K/4 S/4 K/2 K/2 S/4"
game_ks_fill="K/4 S/4 K/2 S/2 S/1 S/1 S/1 S/1"
game_hat_bar="$(rep 4 "H/2 H/1 H/1")"
game_hat_open="$(rep 3 "H/2 H/1 H/1") H/2 O/2"
sequence game-ks.wav $S drum_hit "$(rep 6 "$(rep 3 "$game_ks_bar") $game_ks_fill")"
sequence game-hats.wav $S drum_hit "$(rep 6 "$(rep 3 "$game_hat_bar") $game_hat_open")"
# The melody and the bass get their edges softened before the mix.
sox "$TMP/game-mel.wav" "$TMP/game-mel-soft.wav" lowpass 2600 gain -3
sox "$TMP/game-bass.wav" "$TMP/game-bass-soft.wav" lowpass 900
loop_mix music_game.ogg "reverb 20 50 40" game-mel-soft.wav 0.5 game-bass-soft.wav 0.7 game-ks.wav 0.85 game-hats.wav 0.5
