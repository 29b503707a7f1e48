#!/usr/bin/env bash
# Renders tools/icon/*.svg into setup/payload/varno-tavik.ico:
# ICO type 1, seven PNG (RGBA, 8 bit) images, 16..256 px.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
src_big="$root/tools/icon/varno-tavik.svg"
src_small="$root/tools/icon/varno-tavik-small.svg"
out="$root/setup/payload/varno-tavik.ico"

need=()
command -v rsvg-convert >/dev/null || need+=(librsvg2-bin)
command -v optipng >/dev/null || need+=(optipng)
command -v python3 >/dev/null || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${need[@]}"
fi

# The sizes the icon check holds it to.
mapfile -t sizes < <(python3 "$root/tools/check-icon.py" --sizes)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for s in "${sizes[@]}"; do
  # The full design blurs below 32 px; the small variant is drawn for that grid.
  if [ "$s" -le 24 ]; then svg=$src_small; else svg=$src_big; fi
  rsvg-convert -w "$s" -h "$s" -f png -o "$work/$s.png" "$svg"
  # -nx: keep colour type 6 / depth 8 (Windows expects 32-bit PNG entries);
  # -strip all: drop any ancillary chunks so the bytes do not vary between runs.
  optipng -quiet -o7 -nx -strip all "$work/$s.png"
done

mkdir -p "$(dirname "$out")"
python3 - "$work" "$out" "${sizes[@]}" <<'PY'
import struct, sys
work, out, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
blobs = [open(f"{work}/{s}.png", "rb").read() for s in sizes]
offset = 6 + 16 * len(sizes)
head = struct.pack("<HHH", 0, 1, len(sizes))
entries = b""
for s, b in zip(sizes, blobs):
    d = s % 256  # 256 is stored as 0
    entries += struct.pack("<BBBBHHII", d, d, 0, 0, 1, 32, len(b), offset)
    offset += len(b)
with open(out, "wb") as f:
    f.write(head + entries + b"".join(blobs))
PY

python3 "$root/tools/check-icon.py" "$out"
