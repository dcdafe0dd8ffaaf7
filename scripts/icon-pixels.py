#!/usr/bin/env python3
"""Writes the program's icon pictures (resources/icons/veltrix-N.png, 8-bit
RGBA as make-icons.py writes them) as C++ arrays of 0xAARRGGBB pixels, top
row first, so that the program shows its icon without decoding a PNG (the
image readers cost every run half a megabyte).
Usage: icon-pixels.py OUTPUT.cpp PNG..."""
import struct, sys, zlib


def pixels(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat = 8, b""
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert (depth, colour, interlace) == (8, 6, 0), f"{path}: not 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, stride, rows, prior = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b, c = prior[i], prior[i - 4] if i >= 4 else 0
            if kind == 1: line[i] = (line[i] + a) & 0xFF
            elif kind == 2: line[i] = (line[i] + b) & 0xFF
            elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(line)
        prior = line
    return width, height, [r[i + 3] << 24 | r[i] << 16 | r[i + 1] << 8 | r[i + 2]
                           for r in rows for i in range(0, stride, 4)]


out = ["// Made by scripts/icon-pixels.py from resources/icons.", "#include <cstdint>"]
for path in sys.argv[2:]:
    width, height, argb = pixels(path)
    name = f"kIcon{width}"
    out.append(f"extern const std::uint32_t {name}[] = {{" + ",".join(f"0x{p:08x}" for p in argb) + "};")
    out.append(f"extern const long {name}Width = {width}, {name}Height = {height};")
open(sys.argv[1], "w").write("\n".join(out) + "\n")
