#!/usr/bin/env python3
"""Validate the product icon: ICO type 1, seven 32-bit RGBA PNG images.

Usage: check-icon.py ICO   (exit 0 if valid, else prints the faults, exit 1)
       check-icon.py --sizes (prints the image sizes, for tools/make-icon.sh)
"""
import json
import os
import struct
import sys
import zlib

SIZES = [16, 24, 32, 48, 64, 128, 256]
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "budgets.json")) as f:
    MAX_BYTES = json.load(f)["icon"]
PNG_SIG = b"\x89PNG\r\n\x1a\n"


def check_png(data, size, label):
    """Return a list of faults in one PNG stream expected to be size x size RGBA."""
    if not data.startswith(PNG_SIG):
        return [f"{label}: not a PNG stream (bad signature)"]
    faults = []
    pos, chunks, idat = len(PNG_SIG), [], b""
    while True:
        if pos + 8 > len(data):
            faults.append(f"{label}: PNG truncated (no IEND)")
            break
        length, ctype = struct.unpack(">I4s", data[pos:pos + 8])
        end = pos + 12 + length
        if end > len(data):
            faults.append(f"{label}: PNG chunk {ctype!r} runs past the entry")
            break
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[end - 4:end])
        if zlib.crc32(ctype + body) != crc:
            faults.append(f"{label}: CRC mismatch in chunk {ctype!r}")
        chunks.append((ctype, body))
        if ctype == b"IDAT":
            idat += body
        pos = end
        if ctype == b"IEND":
            if pos != len(data):
                faults.append(f"{label}: {len(data) - pos} stray bytes after IEND")
            break
    if not chunks or chunks[0][0] != b"IHDR" or len(chunks[0][1]) != 13:
        return faults + [f"{label}: first chunk is not a valid IHDR"]
    w, h, depth, ctype, comp, filt, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
    if (w, h) != (size, size):
        faults.append(f"{label}: IHDR says {w}x{h}, expected {size}x{size}")
    if depth != 8:
        faults.append(f"{label}: bit depth {depth}, expected 8")
    if ctype != 6:
        faults.append(f"{label}: colour type {ctype}, expected 6 (RGBA)")
    if comp != 0 or filt != 0 or interlace not in (0, 1):
        faults.append(f"{label}: invalid IHDR method fields")
    if not idat:
        faults.append(f"{label}: no IDAT data")
    elif not faults and interlace == 0:
        # Decoding proves the pixel data really is w*h RGBA rows, not just a header.
        try:
            raw = zlib.decompress(idat)
        except zlib.error as e:
            faults.append(f"{label}: IDAT does not decompress ({e})")
        else:
            want = h * (1 + w * 4)
            if len(raw) != want:
                faults.append(f"{label}: IDAT holds {len(raw)} bytes, expected {want}")
    return faults


def check(data):
    faults = []
    if len(data) > MAX_BYTES:
        faults.append(f"file is {len(data)} bytes, limit {MAX_BYTES}")
    if len(data) < 6:
        return faults + ["file too short for an ICO header"]
    reserved, itype, count = struct.unpack("<HHH", data[:6])
    if reserved != 0 or itype != 1:
        faults.append(f"header reserved={reserved} type={itype}, expected 0 and 1 (icon)")
    if count != len(SIZES):
        faults.append(f"{count} images, expected {len(SIZES)}")
    dir_end = 6 + 16 * count
    if dir_end > len(data):
        return faults + [f"directory of {count} entries runs past end of file"]
    spans = []
    for i in range(count):
        w, h, colors, res, planes, bpp, nbytes, off = struct.unpack(
            "<BBBBHHII", data[6 + 16 * i:6 + 16 * (i + 1)])
        dw, dh = w or 256, h or 256
        expected = SIZES[i] if i < len(SIZES) else None
        label = f"entry {i} ({dw}x{dh})"
        if expected is not None and (dw, dh) != (expected, expected):
            faults.append(f"{label}: directory says {dw}x{dh}, expected {expected}x{expected} here")
        if colors != 0 or res != 0:
            faults.append(f"{label}: colour count/reserved bytes must be 0")
        if planes not in (0, 1) or bpp not in (0, 32):
            faults.append(f"{label}: planes={planes} bpp={bpp}, expected 1 and 32")
        if nbytes == 0 or off < dir_end or off + nbytes > len(data):
            faults.append(f"{label}: data at {off}+{nbytes} lies outside the image area "
                          f"({dir_end}..{len(data)})")
            continue
        spans.append((off, off + nbytes, i))
        if expected is not None:
            faults += check_png(data[off:off + nbytes], expected, label)
    spans.sort()
    for (a0, a1, ai), (b0, b1, bi) in zip(spans, spans[1:]):
        if b0 < a1:
            faults.append(f"entries {ai} and {bi} overlap ({a0}..{a1} vs {b0}..{b1})")
    return faults


def main(argv):
    if argv[1:] == ["--sizes"]:
        print("\n".join(str(s) for s in SIZES))
        return 0
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 1
    try:
        with open(argv[1], "rb") as f:
            data = f.read()
    except OSError as e:
        print(f"{argv[1]}: {e}")
        return 1
    faults = check(data)
    for fault in faults:
        print(f"{argv[1]}: {fault}")
    if faults:
        return 1
    print(f"{argv[1]}: OK, {len(data)} bytes, {len(SIZES)} RGBA PNG images")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
