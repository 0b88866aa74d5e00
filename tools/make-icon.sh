#!/usr/bin/env bash
# Renders the program's icon, dist/vantrel.svg (the bomb of the title's logo on the night sky), to
# the PNG sizes that desktops look up in the hicolor theme. The PNGs are committed under
# dist/icons/, so this only runs when the SVG is changed. Needs rsvg-convert (Debian
# "librsvg2-bin", in tools/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 32 48 64 128 256; do
  mkdir -p "dist/icons/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" dist/vantrel.svg -o "dist/icons/${size}x${size}/vantrel.png"
done
