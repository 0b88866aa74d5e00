#!/usr/bin/env bash
# Synthesises the sample sounds with sox; the generated files are committed, so this only runs
# when a sound is changed.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p assets/sounds
# A short bright click for buttons.
sox -n -r 22050 -c 1 -b 16 assets/sounds/click.wav synth 0.15 sine 880 fade 0 0.15 0.05
