#!/usr/bin/env bash
# Renders the program icon (data/desktop/nibora2.svg) to the PNG sizes of the hicolor theme
# in data/desktop/icons/. Run it after changing the SVG and commit the PNGs with it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out="$here/data/desktop/icons"
mkdir -p "$out"
for size in 16 24 32 48 64 128 256 512; do
  convert -background none -density 384 "$here/data/desktop/nibora2.svg" -resize "${size}x${size}" \
          -strip "PNG32:$out/${size}.png"
done
