#!/usr/bin/env bash
# Synthesises the game's sound effects and its two music loops with sox. The generated files are
# committed under assets/sounds/, so this only runs when a sound is changed.
#
# Needs: sox with its format handlers (Debian "sox" and "libsox-fmt-all", the latter for OGG) and
# bc (Debian "bc").
#
# Effects are 44.1 kHz 16-bit mono WAV, brought to a common loudness (an RMS level of
# EFFECT_RMS) with their peaks at most at PEAK, a few dB under full scale, so sounds that overlap
# seldom reach the output limiter. The loops are built note by note: every voice is a chain of
# notes whose lengths are whole sixteenths counted in samples, so each voice is exactly the loop's
# length and the loop point falls on a bar line. The room echo is rendered over two passes of the
# loop and only the second is kept, so the echo of the last bar rings on into the first when the
# loop repeats.
#
# `tools/make-sounds.sh effects` or `tools/make-sounds.sh music` makes only that half.
set -euo pipefail
cd "$(dirname "$0")/.."

OUT=assets/sounds
RATE=44100
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"

WHAT=${1:-all}
case $WHAT in all | effects | music) ;; *) echo "usage: $0 [effects|music]" >&2; exit 2 ;; esac

FMT=(-r "$RATE" -c 1 -b 16)
# The null input that synth renders from. It gets the rate too: left to itself it runs at sox's
# default rate and is resampled, which makes a note of N samples come out shorter than N. What is
# rendered is not dithered: synth waves reach full scale, where dither would clip.
NUL=(-D -r "$RATE" -c 1 -n)
PEAK=-3
EFFECT_RMS=-16
# An effect starts silent for its first tick (its channel gets its volume at the next one), and
# the device mixes a buffer of 1024 frames (23 ms) at a time: a lead-in of silence that long keeps
# the attack out of that buffer, so a click or a blast is heard whole every time.
LEAD=0.025
# The music peaks 4.5 dB under the effects and sits well under them in loudness, so a blast or a
# button is heard over it and the output limiter seldom has to duck the whole mix.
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
  sox "${NUL[@]}" "${FMT[@]}" "$TMP/$file" "$@"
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

# Writes an effect from a part in $TMP, with optional closing effects, after the lead-in. The gain
# brings its RMS level to EFFECT_RMS, unless that would lift the peak over PEAK: then the peak
# decides.
finish() {
  local from=$1 file=$2 pk rms gain
  shift 2
  sox "$TMP/$from" "${FMT[@]}" "$TMP/finish.wav" "$@" pad "$LEAD" gain -n -1
  read -r pk rms < <(sox "$TMP/finish.wav" -n stats 2>&1 | awk '/^Pk lev dB/ {p = $4} /^RMS lev dB/ {r = $4} END {print p, r}')
  gain=$(echo "g = $EFFECT_RMS - ($rms); c = $PEAK - ($pk); if (c < g) g = c; g" | bc -l)
  sox "$TMP/finish.wav" "$OUT/$file" gain "$gain"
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

if [[ $WHAT != music ]]; then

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

# Slingshot launch: the snap of the band let go and its twang, a plucked string bending down,
# with a little whirr. The bend's first 40 ms come out nearly silent, so they are dropped.
part snap.wav synth 0.015 pinknoise fade q 0 0.015 0.013 bandpass 2200 1q
part twang.wav synth 0.54 pluck 196 gain -6 bend 0.02,-900,0.3 trim 0.04 fade q 0.002 0.5 0.35 overdrive 3 lowpass 3000
part whirr.wav synth 0.3 brownnoise fade q 0.02 0.3 0.25 bandpass 900 2q
mix launch.wav snap.wav 0.8 twang.wav 1 whirr.wav 0.35
finish launch.wav launch.wav

# Reload: the next bomb drops into the cradle, a rising pair of clicks.
part rl1.wav synth 0.06 triangle 700 fade q 0 0.06 0.05
part rl2.wav synth 0.08 triangle 1050 fade q 0 0.08 0.07 pad 0.09
mix reload.wav rl1.wav 0.85 rl2.wav 1
finish reload.wav reload.wav

# Explosion, heard often and several at once in a chain, so it is short and kept out of the
# harsh top: a click of punch, a thump dropping in pitch, a noise body that darkens as it fades
# (a bright short layer over a dark long one), a crackle of scattered sparks thinning out, and a
# low rumble ringing in a small room.
part ex-punch.wav synth 0.025 pinknoise fade q 0.0005 0.025 0.022 bandpass 1600 0.7q
part ex-thump.wav synth 0.5 sine 140/38 fade q 0.001 0.5 0.46 overdrive 10 lowpass 1000
part ex-bright.wav synth 0.35 pinknoise fade q 0.002 0.35 0.32 lowpass 3000
part ex-mid.wav synth 0.6 pinknoise fade q 0.004 0.6 0.56 bandpass 700 1q
part ex-dark.wav synth 0.9 brownnoise fade q 0.004 0.9 0.85 lowpass 700
part ex-rumble.wav synth 1.2 brownnoise fade q 0.02 1.2 1.1 lowpass 260 lowpass 260
# The sparks: four kinds of click, laid down with gaps that widen as the blast dies away. The
# seed keeps the same pattern from run to run.
part spark0.wav synth 0.004 whitenoise fade q 0 0.004 0.003 bandpass 2600 1q
part spark1.wav synth 0.007 whitenoise fade q 0 0.007 0.006 bandpass 1400 1q gain -3
part spark2.wav synth 0.003 whitenoise fade q 0 0.003 0.0025 bandpass 3400 1.2q gain -2
part spark3.wav synth 0.01 brownnoise fade q 0 0.01 0.009 bandpass 900 1q
RANDOM=7
sparks=() spent=40
while ((spent < 1020)); do
  gap=$((8 + RANDOM % (10 + spent / 8)))
  spent=$((spent + gap))
  [[ -f $TMP/gap-$gap.wav ]] || part "gap-$gap.wav" trim 0 "$(echo "$gap / 1000" | bc -l)"
  sparks+=("$TMP/gap-$gap.wav" "$TMP/spark$((RANDOM % 4)).wav")
done
sox "${sparks[@]}" "$TMP/ex-sparks-raw.wav"
sox "$TMP/ex-sparks-raw.wav" "$TMP/ex-sparks.wav" pad 0.04 trim 0 1.05 fade q 0 1.05 0.9
mix explode.wav ex-punch.wav 1 ex-thump.wav 0.45 ex-bright.wav 2.2 ex-mid.wav 3 ex-dark.wav 0.35 ex-rumble.wav 0.4 ex-sparks.wav 0.8
finish explode.wav explode.wav compand 0.003,0.12 6:-40,-40,-24,-18,0,-9 -6 -90 0.003 pad 0 0.2 reverb 25 60 45 lowpass 7000 fade q 0 1.4 0.35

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
fi

# --- Music ---------------------------------------------------------------------------------------

if [[ $WHAT != effects ]]; then

# Renders a sequence into $TMP/out: `sequence out.wav step maker "N/len N/len ..."` where N is a
# note or hit name, or "-" for a rest, and len counts steps of `step` samples. `maker N samples
# file` renders one event of exactly that many samples; each distinct event is made once. Every
# voice of a loop must fill it exactly (LOOP_STEPS), or the loop would drift off its bar line.
sequence() {
  local file=$1 step=$2 maker=$3 score=$4
  local list=() tok name steps=0 samples key
  for tok in $score; do
    name=${tok%/*}
    steps=$((steps + ${tok#*/}))
    samples=$((${tok#*/} * step))
    key="$TMP/ev-$maker-$name-$samples.wav"
    if [[ ! -f $key ]]; then
      if [[ $name == - ]]; then
        sox "${NUL[@]}" "${FMT[@]}" "$key" trim 0 "${samples}s"
      else
        "$maker" "$name" "$samples" "$key"
      fi
    fi
    list+=("$key")
  done
  if ((steps != LOOP_STEPS)); then
    echo "$file: $steps steps, the loop has $LOOP_STEPS" >&2
    exit 1
  fi
  sox "${list[@]}" "$TMP/$file"
}

# Note makers for `sequence`: the wave form, how fast the note sounds and how long it takes to
# die away.
note_with() {
  local wave=$1 attack=$2 release=$3 name=$4 samples=$5 key=$6
  sox "${NUL[@]}" "${FMT[@]}" "$key" synth "${samples}s" "$wave" "%$(semitone "$name")" fade q "$attack" "${samples}s" "$release"
}
pluck_note() { note_with pluck 0.006 0.25 "$@"; }
soft_bass() { note_with triangle 0.006 0.15 "$@"; }
pad_note() { note_with sine 0.25 0.6 "$@"; }
square_note() { note_with square 0.006 0.05 "$@"; }
saw_lead() { note_with sawtooth 0.02 0.12 "$@"; }
flute_note() { note_with triangle 0.05 0.2 "$@"; }
saw_bass() { note_with sawtooth 0.006 0.03 "$@"; }
# A bell: the tone with a quieter twelfth over it, struck and dying away over the whole note.
bell_note() {
  local name=$1 samples=$2 key=$3 s
  s=$(semitone "$name")
  sox "${NUL[@]}" "${FMT[@]}" "$key" synth "${samples}s" sine "%$s" gain -4 synth "${samples}s" sine mix "%$((s + 19))" \
    fade q 0.003 "${samples}s" "$(echo "$samples / $RATE * 0.95" | bc -l)"
}

# The drum maker for `sequence`: K kick, k soft kick, S snare, s brushed snare, H closed hat, O open
# hat, C crash, each cut or padded to its step.
drum_hit() {
  local name=$1 samples=$2 key=$3 have
  have=$(soxi -s "$TMP/drum-$name.wav")
  if ((have >= samples)); then
    sox "$TMP/drum-$name.wav" "$key" trim 0 "${samples}s"
  else
    sox "$TMP/drum-$name.wav" "$key" pad 0 "$((samples - have))s"
  fi
}

# Repeats a score `n` times.
rep() {
  local n=$1 s=$2 out=""
  for ((i = 0; i < n; i++)); do out+=" $s"; done
  echo "$out"
}

# Moves the notes of a score by `by` semitones, rests and lengths as they are.
NAMES=(C C# D D# E F F# G G# A A# B)
transpose() {
  local by=$1 score=$2 out="" tok name midi
  for tok in $score; do
    name=${tok%/*}
    if [[ $name == - ]]; then
      out+=" $tok"
    else
      midi=$(($(semitone "$name") + 69 + by))
      out+=" ${NAMES[midi % 12]}$((midi / 12 - 1))/${tok#*/}"
    fi
  done
  echo "$out"
}

# Chord tables, one bar a chord: the bass's low and high root, four notes to arpeggiate, three pad
# tones.
declare -A BASS_LO BASS_HI ARP PAD
chord() { BASS_LO[$1]=$2 BASS_HI[$1]=$3 ARP[$1]="$4 $5 $6 $7" PAD[$1]="$8 $9 ${10}"; }

# Bass figures for one bar of a chord: octaves in eighths, a driving eighth pulse, a held note,
# and a syncopated figure.
bass_oct() { rep 4 "${BASS_LO[$1]}/2 ${BASS_HI[$1]}/2"; }
bass_drive() { rep 8 "${BASS_LO[$1]}/2"; }
bass_long() { echo "${BASS_LO[$1]}/16"; }
bass_syn() { echo "${BASS_LO[$1]}/3 ${BASS_LO[$1]}/3 ${BASS_HI[$1]}/2 ${BASS_LO[$1]}/3 ${BASS_LO[$1]}/3 ${BASS_HI[$1]}/2"; }
bass_walk() { echo "${BASS_LO[$1]}/6 ${BASS_LO[$1]}/2 ${BASS_HI[$1]}/4 ${BASS_LO[$1]}/4"; }
# Arpeggios for one bar: up in sixteenths, or up and down in eighths.
arp_16() {
  local n
  read -ra n <<<"${ARP[$1]}"
  rep 4 "${n[0]}/1 ${n[1]}/1 ${n[2]}/1 ${n[3]}/1"
}
arp_8() {
  local n
  read -ra n <<<"${ARP[$1]}"
  echo "${n[0]}/2 ${n[1]}/2 ${n[2]}/2 ${n[3]}/2 ${n[2]}/2 ${n[1]}/2 ${n[0]}/2 ${n[1]}/2"
}
rest_bar() { echo "-/16"; }
# `n` bars of rest.
rest() { rep "$1" "-/16"; }

# Adds bars to the harmony voices: `bars BASS ARP PADS "chord ..."` with BASS and ARP figure
# makers (rest_bar for silence) and PADS "on" or "off".
bars() {
  local bass=$1 arp=$2 pads=$3 c p chords
  read -ra chords <<<"$4"
  for c in "${chords[@]}"; do
    v_bass+=" $($bass "$c")"
    v_arp+=" $($arp "$c")"
    read -ra p <<<"${PAD[$c]}"
    if [[ $pads == on ]]; then
      v_pad1+=" ${p[0]}/16" v_pad2+=" ${p[1]}/16" v_pad3+=" ${p[2]}/16"
    else
      v_pad1+=" -/16" v_pad2+=" -/16" v_pad3+=" -/16"
    fi
  done
}

# Renders the voices that `bars` collected into $TMP/PREFIX-bass.wav, -arp.wav and -pad1.wav to
# -pad3.wav, the bass and the arpeggio with the given note makers: `harmony PREFIX BASS ARP`.
harmony() {
  local prefix=$1
  sequence "$prefix-bass.wav" "$S" "$2" "$v_bass"
  sequence "$prefix-arp.wav" "$S" "$3" "$v_arp"
  sequence "$prefix-pad1.wav" "$S" pad_note "$v_pad1"
  sequence "$prefix-pad2.wav" "$S" pad_note "$v_pad2"
  sequence "$prefix-pad3.wav" "$S" pad_note "$v_pad3"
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

sox "${NUL[@]}" "${FMT[@]}" "$TMP/drum-K.wav" synth 0.22 sine 130:45 fade q 0.001 0.22 0.18 gain -3
sox "${NUL[@]}" "${FMT[@]}" "$TMP/drum-k.wav" synth 0.18 sine 110:50 fade q 0.001 0.18 0.15 gain -9
sox "${NUL[@]}" "${FMT[@]}" "$TMP/drum-S.wav" synth 0.14 whitenoise fade q 0.001 0.14 0.12 bandpass 1800 0.8q
sox "${NUL[@]}" "${FMT[@]}" "$TMP/drum-s.wav" synth 0.2 pinknoise fade q 0.01 0.2 0.18 lowpass 3000 gain -6
sox "${NUL[@]}" "${FMT[@]}" "$TMP/drum-H.wav" synth 0.035 whitenoise fade q 0 0.035 0.03 gain -8 highpass 7000
sox "${NUL[@]}" "${FMT[@]}" "$TMP/drum-O.wav" synth 0.12 whitenoise fade q 0 0.12 0.1 gain -10 highpass 6500
sox "${NUL[@]}" "${FMT[@]}" "$TMP/drum-C.wav" synth 1.2 whitenoise fade q 0.001 1.2 1.15 gain -12 highpass 4500 lowpass 11000

# Menu music: 90 beats a minute, calm and major, a pluck over soft drums; forty-eight bars (about
# 128 s): the theme (A), its second half with a bell line (A'), a middle on a new progression (B),
# a breakdown without drums, the theme high on bells (A''), and its second half leading home.
S=7350 # one sixteenth at 90 beats a minute
LOOP_STEPS=$((48 * 16))
chord C C3 C4 C5 E5 G5 C6 E4 G4 C5
chord Am A2 A3 A4 C5 E5 A5 C4 E4 A4
chord F F2 F3 F4 A4 C5 F5 C4 F4 A4
chord G G2 G3 G4 B4 D5 G5 B3 D4 G4
chord Em E2 E3 E4 G4 B4 E5 B3 E4 G4
chord Dm D3 D4 D4 F4 A4 D5 A3 D4 F4
home="C Am F G C Am F G"
middle="F G Em Am Dm G C C"
v_bass="" v_arp="" v_pad1="" v_pad2="" v_pad3=""
bars bass_walk rest_bar on "$home"  # A
bars bass_walk rest_bar on "$home"  # A'
bars bass_oct arp_8 on "$middle"  # B
bars bass_long arp_8 on "$home"  # breakdown
bars bass_walk arp_8 on "$home"  # A''
bars bass_walk rest_bar on "$home"  # home
# The theme, four bars a line: the theme, its answer, the theme again, and a turn back home.
t1="E5/4 G5/2 E5/2 D5/4 C5/4  A4/4 C5/4 E5/6 -/2  F5/4 E5/2 D5/2 C5/4 A4/4  B4/4 D5/4 G4/6 -/2"
t2="C5/2 D5/2 E5/4 G5/4 A5/4  G5/4 E5/4 C5/6 -/2  A4/4 C5/4 D5/4 F5/4  E5/4 D5/4 B4/4 G4/4"
t3="E5/4 G5/2 E5/2 D5/4 C5/4  A4/4 C5/4 E5/6 -/2  F5/4 A5/2 G5/2 F5/4 D5/4  G5/4 F5/2 D5/2 C5/8"
t4="G5/6 E5/2 C5/8  A5/6 G5/2 E5/8  F5/4 E5/4 D5/4 A4/4  B4/6 C5/2 D5/8"
tb="A4/4 C5/4 F5/6 E5/2  D5/4 B4/4 G4/8  G4/4 B4/4 E5/6 D5/2  C5/4 A4/4 E5/8
    F5/4 E5/4 D5/4 A4/4  B4/4 D5/4 G5/8  E5/6 D5/2 C5/4 G4/4  C5/16"
sparse="E5/16 C5/16 A4/8 C5/8 B4/16 G5/16 E5/16 F5/8 A5/8 G5/16"
bell_line="C6/16 A5/16 A5/16 B5/16 G5/16 E5/16 F5/16 D6/16"
r8=$(rest 8)
sequence gui-pluck.wav $S pluck_note "$t1 $t2 $t3 $t4 $r8 $sparse $t1 $t2 $t3 $t4"
sequence gui-bell.wav $S bell_note "$r8 $bell_line $r8 $r8 $(transpose 12 "$t1 $t2") $r8"
sequence gui-flute.wav $S flute_note "$r8 $r8 $tb $r8 $r8 $r8"
harmony gui soft_bass bell_note
# Drums, two bars a figure: the full groove, brushes alone for the middle, a bar of hats coming
# back into the theme, and a softer groove for the close.
groove="k/4 H/2 H/2 s/4 H/2 H/2 k/4 H/2 k/2 s/4 H/2 H/2"
brush="k/8 s/8 k/8 s/4 s/4"
into="-/16 H/4 H/4 H/4 O/4"
close="k/8 s/8 k/4 H/4 s/8"
sequence gui-drums.wav $S drum_hit "$(rep 8 "$groove") $(rep 4 "$brush") $(rest 6) $into $(rep 4 "$groove") $(rep 4 "$close")"
# A crash opens every section.
sequence gui-crash.wav $S drum_hit "$(rep 6 "C/16 $(rest 7)")"
# The pluck, the music box and the hats are softened for the menu.
sox "$TMP/gui-pluck.wav" "$TMP/gui-pluck-soft.wav" gain -3 lowpass 3500
sox "$TMP/gui-drums.wav" "$TMP/gui-drums-soft.wav" gain -3 lowpass 6000
sox "$TMP/gui-arp.wav" "$TMP/gui-arp-soft.wav" gain -3 lowpass 5000
loop_mix music_gui.ogg "reverb 40 50 70" gui-pluck-soft.wav 0.7 gui-bell.wav 0.3 gui-flute.wav 0.4 gui-bass.wav 0.55 \
  gui-arp-soft.wav 0.2 gui-pad1.wav 0.14 gui-pad2.wav 0.12 gui-pad3.wav 0.1 gui-drums-soft.wav 1 gui-crash.wav 0.25

# Level music: 140 beats a minute, driving and minor, square and saw leads over an octave bass;
# seventy-two bars (about 123 s): a four-bar intro, the verse (A), the verse on a pluck with an
# arpeggio (A'), a stabbing middle (C), a breakdown on bells, a second theme on a new
# progression (B), a drum-roll bridge and the verse again with a climb and a run down to the loop
# point (A'').
S=4725 # one sixteenth at 140 beats a minute
LOOP_STEPS=$((72 * 16))
chord Am A2 A3 A4 C5 E5 A5 A3 C4 E4
chord F F2 F3 F4 A4 C5 F5 A3 C4 F4
chord C C3 C4 E4 G4 C5 E5 G3 C4 E4
chord G G2 G3 D4 G4 B4 D5 G3 B3 D4
chord Dm D3 D4 D4 F4 A4 D5 A3 D4 F4
chord E E2 E3 E4 G#4 B4 E5 G#3 B3 E4
verse="Am F C G"
v_bass="" v_arp="" v_pad1="" v_pad2="" v_pad3=""
bars bass_oct arp_8 off "$verse"  # intro
bars bass_oct rest_bar off "$verse $verse"  # A
bars bass_oct arp_16 off "$verse $verse"  # A'
bars bass_drive rest_bar on "$verse $verse"  # C
bars bass_long arp_8 on "$verse $verse"  # breakdown
bars bass_syn rest_bar on "$(rep 4 "Dm Am F E")"  # B
bars bass_drive arp_16 off "F G E E"  # bridge
bars bass_oct arp_16 on "$verse $verse $verse $verse"  # A''
# The melody in two-bar phrases: a verse (a b a b) and its variation (a2 b2), a stabbing middle
# (c d c d), a climb (e) and a run down to the loop point (f); the second theme in four-bar
# phrases (g h g i) and a slow bell line for the breakdown.
a="A4/2 C5/2 E5/2 A5/2 G5/3 E5/1 -/2 C5/2  F4/2 A4/2 C5/2 F5/2 E5/3 C5/1 -/2 A4/2"
b="G4/2 C5/2 E5/2 G5/2 F5/2 E5/2 D5/2 C5/2  B4/2 D5/2 G5/4 D5/2 B4/2 G4/4"
a2="A4/2 C5/2 E5/2 A5/2 B5/3 A5/1 -/2 E5/2  F4/2 A4/2 C5/2 F5/2 A5/3 G5/1 F5/2 E5/2"
b2="G4/2 C5/2 E5/2 G5/2 A5/2 G5/2 E5/2 C5/2  D5/2 G5/2 B5/4 A5/2 G5/2 D5/4"
c="E5/2 E5/2 -/2 E5/2 D5/2 C5/2 D5/4  C5/2 C5/2 -/2 C5/2 A4/2 C5/2 A4/4"
d="G4/2 G4/2 -/2 C5/2 E5/2 G5/2 E5/4  D5/4 B4/2 G4/2 B4/4 D5/4"
e="A5/6 G5/2 E5/4 C5/4  F5/6 E5/2 C5/4 A4/4  G5/6 F5/2 E5/4 C5/4  D5/8 B4/4 G4/4"
f="A4/2 E5/2 A4/2 E5/2 C5/2 E5/2 A5/4  F5/2 C5/2 F4/2 C5/2 A4/2 C5/2 F5/4
   E5/2 G5/2 C6/2 G5/2 E5/2 C5/2 G4/4  D5/4 B4/4 G4/8"
g="D5/4 F5/4 A5/6 G5/2  E5/4 C5/4 A4/8  F5/4 A5/4 C6/4 A5/4  G#5/4 B5/4 E5/8"
h="A5/2 G5/2 F5/2 E5/2 D5/4 F5/4  E5/2 D5/2 C5/2 B4/2 A4/8  C5/2 F5/2 A5/2 C6/2 B5/2 A5/2 G5/4  G#5/4 E5/4 B4/4 G#4/4"
i="F5/4 E5/4 D5/4 F5/4  E5/6 C5/2 A4/8  A4/4 C5/4 F5/4 A5/4  G#5/8 B5/8"
slow="E5/8 A5/8 C6/8 A5/8 G5/8 E5/8 D5/16  E5/8 A5/8 C6/8 A5/8 E6/8 C6/4 G5/4 B5/16"
sequence game-square.wav $S square_note "$(rest 4) $a $b $a $b $(rest 8) $c $d $c $d $(rest 28) $a $b $a $b $e $f"
sequence game-pluck.wav $S pluck_note "$(rest 12) $a2 $b2 $a2 $b $(rest 36) $(transpose 12 "$a $b $a $b") $(rest 8)"
sequence game-saw.wav $S saw_lead "$(rest 36) $g $h $g $i $(rest 20)"
sequence game-bell.wav $S bell_note "$(rest 28) $slow $(rest 36)"
harmony game saw_bass pluck_note
# Kick and snare in one voice, the hats in another, a bar at a time: the groove with a fill every
# fourth bar, a half-time feel, four on the floor, and a snare roll doubling up (brushes first)
# to the loop's last section.
ks_bar="K/4 S/4 K/2 K/2 S/4"
ks_fill="K/4 S/4 K/2 S/2 S/1 S/1 S/1 S/1"
ks_verse="$(rep 3 "$ks_bar") $ks_fill"
ks_half="K/8 S/8"
ks_floor="K/4 K/4 K/4 K/4"
roll="$(rep 4 "s/4") $(rep 8 "s/2") $(rep 16 "S/1") $(rep 12 "S/1") K/4"
hat_bar="$(rep 4 "H/2 H/1 H/1")"
hat_open="$(rep 3 "H/2 H/1 H/1") H/2 O/2"
hat_verse="$(rep 3 "$hat_bar") $hat_open"
hat_off="$(rep 4 "-/2 O/2")"
sequence game-ks.wav $S drum_hit "$(rep 3 "$ks_floor") $ks_fill $(rep 6 "$ks_verse") $(rest 6) $(rep 2 "$ks_floor")
  $(rep 8 "$ks_half") $(rep 2 "$ks_verse") $roll $(rep 4 "$ks_verse")"
sequence game-hats.wav $S drum_hit "$(rep 4 "$hat_bar") $(rep 4 "$hat_verse") $(rep 8 "$hat_off") $(rest 4) $(rep 4 "$hat_bar")
  $(rep 4 "$hat_verse") $(rep 4 "$hat_bar") $(rep 4 "$hat_verse")"
sequence game-crash.wav $S drum_hit "$(rest 4) $(rep 3 "C/16 $(rest 7)") $(rest 8) C/16 $(rest 15) $(rest 4) $(rep 2 "C/16 $(rest 7)")"
# The leads and the bass get their edges softened before the mix, with room for the filters'
# ringing over full-scale waves.
sox "$TMP/game-square.wav" "$TMP/game-square-soft.wav" gain -3 lowpass 2600
sox "$TMP/game-saw.wav" "$TMP/game-saw-soft.wav" gain -3 lowpass 2200
sox "$TMP/game-pluck.wav" "$TMP/game-pluck-soft.wav" gain -3 lowpass 4000
sox "$TMP/game-arp.wav" "$TMP/game-arp-soft.wav" gain -3 lowpass 1800
sox "$TMP/game-bass.wav" "$TMP/game-bass-soft.wav" gain -3 lowpass 900
loop_mix music_game.ogg "reverb 20 50 40" game-square-soft.wav 0.5 game-pluck-soft.wav 0.64 game-saw-soft.wav 0.5 \
  game-bell.wav 0.3 game-arp-soft.wav 0.35 game-bass-soft.wav 1 game-pad1.wav 0.1 game-pad2.wav 0.09 game-pad3.wav 0.08 \
  game-ks.wav 0.85 game-hats.wav 0.5 game-crash.wav 0.25
fi
