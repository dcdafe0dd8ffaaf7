#!/usr/bin/env python3
"""Draws the program's icon: one list of shapes on a 64-unit square, written
as an SVG and as PNG files of the usual sizes (no image library needed).
Run from the top of the tree; the results are committed in resources/icons."""
import struct, zlib, os

# (x, y, width, height, colour): the frame, the strip with its line of text,
# three drives and the swap file's bar in red.
SHAPES = [
    (2, 2, 60, 60, (0x00, 0x40, 0x80)),
    (5, 5, 54, 54, (0x00, 0xD8, 0xD8)),
    (9, 10, 46, 14, (0xFF, 0xFF, 0xFF)),
    (12, 15, 6, 4, (0x00, 0x00, 0xC0)),
    (20, 15, 10, 4, (0x00, 0x00, 0xC0)),
    (32, 15, 6, 4, (0x00, 0x00, 0xC0)),
    (41, 13, 11, 8, (0xE0, 0x00, 0x00)),
    (11, 40, 8, 16, (0x00, 0x00, 0xC0)),
    (23, 32, 8, 24, (0x00, 0x00, 0xC0)),
    (35, 44, 8, 12, (0x00, 0x00, 0xC0)),
    (47, 28, 8, 28, (0xE0, 0x00, 0x00)),
]

def svg():
    rects = "\n".join(
        f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#{r:02x}{g:02x}{b:02x}"/>'
        for x, y, w, h, (r, g, b) in SHAPES)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">\n'
            f"{rects}\n</svg>\n")

def png(size):
    # Each pixel takes the colour of the last shape covering its centre.
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            cx, cy = (px + 0.5) * 64 / size, (py + 0.5) * 64 / size
            pixel = (0, 0, 0, 0)
            for x, y, w, h, (r, g, b) in SHAPES:
                if x <= cx < x + w and y <= cy < y + h:
                    pixel = (r, g, b, 255)
            row += bytes(pixel)
        rows.append(bytes(row))
    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))

out = "resources/icons"
os.makedirs(out, exist_ok=True)
with open(f"{out}/veltrix.svg", "w") as f:
    f.write(svg())
for size in (16, 32, 48, 64, 128, 256):
    with open(f"{out}/veltrix-{size}.png", "wb") as f:
        f.write(png(size))
