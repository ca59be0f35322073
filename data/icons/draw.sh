#!/usr/bin/env bash
# Draws the application icon (ImageMagick): a gold eight-pointed star holding a
# crescent on a deep teal rounded square. Writes every size the host, the
# front end and the installed program use, plus the Windows and macOS containers.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

S=1024
# Two squares turned 45 degrees from each other make the star.
star_a="polygon 512,212 812,512 512,812 212,512"
star_b="polygon 300,300 724,300 724,724 300,724"
convert -size ${S}x${S} gradient:'#12606f-#0a2c38' "$tmp/grad.png"
convert -size ${S}x${S} xc:black -fill white -draw "roundrectangle 40,40 984,984 210,210" "$tmp/mask.png"
convert "$tmp/grad.png" "$tmp/mask.png" -alpha off -compose CopyOpacity -composite "$tmp/base.png"
convert "$tmp/base.png" \
  -fill '#e2b454' -stroke '#f6dc9a' -strokewidth 10 -draw "$star_a" -draw "$star_b" \
  -stroke none -fill '#0d3d4a' -draw "circle 512,512 512,352" \
  -fill '#f3d27c' -draw "circle 492,512 492,392" \
  -fill '#0d3d4a' -draw "circle 540,492 540,386" \
  "$tmp/master.png"

# 16 to 64 are the freedesktop hicolor sizes the installed program adds.
for px in 16 22 24 32 48 64 128 256 512; do
  convert "$tmp/master.png" -filter Lanczos -resize ${px}x${px} -strip "${px}x${px}.png"
done
cp 256x256.png "128x128@2x.png"
convert "$tmp/master.png" -define icon:auto-resize=256,128,64,48,32,16 -strip icon.ico

# icns: the magic, the total length, then (type, length, PNG) entries.
python3 - "$tmp/master.png" <<'PY'
import struct, subprocess, sys
master = sys.argv[1]
entries = b""
for kind, px in ((b"ic07", 128), (b"ic08", 256), (b"ic09", 512), (b"ic10", 1024)):
    png = subprocess.run(["convert", master, "-resize", f"{px}x{px}", "-strip", "png:-"],
                         check=True, capture_output=True).stdout
    entries += kind + struct.pack(">I", 8 + len(png)) + png
open("icon.icns", "wb").write(b"icns" + struct.pack(">I", 8 + len(entries)) + entries)
PY
