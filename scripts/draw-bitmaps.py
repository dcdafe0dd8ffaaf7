#!/usr/bin/env python3
"""Draws the program's bitmaps and writes them as XPM files.

The product information dialog shows them in statics smaller than the
bitmaps, from their lower left corners: every picture is drawn in the lower
left part of its square, on a background that carries on to the edges.

  263, 306         32 x 32, 16 colours: a disk drive, a memory module (they swap sides)
  268, 269, 270    32 x 32, 16 colours: a platter turning a third at each frame
  910              32 x 32, 16 colours: the mark shown until the first frame
  900 ... 909      45 x 45, 256 colours (904: 16): a shaded globe with a moon going round

Run from the checkout's top: python3 scripts/draw-bitmaps.py
"""
import math
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "bitmaps")
BACKGROUND = (0xD4, 0xD0, 0xC8)


class Picture:
    def __init__(self, size):
        self.size = size
        self.px = [[BACKGROUND] * size for _ in range(size)]  # px[y][x], y = 0 at the bottom

    def put(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, c)

    def disc(self, cx, cy, r, colour_of):
        for y in range(self.size):
            for x in range(self.size):
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                d = math.hypot(dx, dy)
                if d <= r:
                    c = colour_of(dx, dy, d)
                    if c is not None:
                        self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(n + 1):
            t = i / n
            self.put(round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), c)

    def colours(self):
        seen = []
        for row in self.px:
            for c in row:
                if c not in seen:
                    seen.append(c)
        return seen


def quantize(p, levels):
    """Reduces a picture to at most `levels` colours by merging the nearest ones."""
    cols = p.colours()
    while len(cols) > levels:
        best = None
        for i in range(len(cols)):
            for j in range(i + 1, len(cols)):
                d = sum((a - b) ** 2 for a, b in zip(cols[i], cols[j]))
                if best is None or d < best[0]:
                    best = (d, i, j)
        _, i, j = best
        keep, drop = cols[i], cols[j]
        p.px = [[keep if c == drop else c for c in row] for row in p.px]
        cols.pop(j)
    return p


def write_xpm(name, p, max_colours):
    cols = p.colours()
    assert len(cols) <= max_colours, (name, len(cols))
    chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-"
    cpp = 1 if len(cols) <= len(chars) else 2
    code = {}
    for i, c in enumerate(cols):
        code[c] = chars[i] if cpp == 1 else chars[i // len(chars)] + chars[i % len(chars)]
    lines = [f"{p.size} {p.size} {len(cols)} {cpp}"]
    for c in cols:
        lines.append(f"{code[c]} c #{c[0]:02X}{c[1]:02X}{c[2]:02X}")
    for y in reversed(range(p.size)):  # XPM rows go from the top down
        lines.append("".join(code[c] for c in p.px[y]))
    body = ",\n".join(f'"{line}"' for line in lines)
    with open(os.path.join(OUT, f"bitmap_{name}.xpm"), "w") as f:
        f.write(f"/* XPM */\nstatic const char* const bitmap_{name}[] = {{\n{body}}};\n")


def drive():
    p = Picture(32)
    p.rect(2, 4, 26, 22, (0x40, 0x40, 0x40))
    p.rect(3, 5, 25, 21, (0x80, 0x80, 0x80))
    p.disc(12, 14, 6.5, lambda dx, dy, d: (0xC0, 0xC0, 0xC0) if d > 1.5 else (0x20, 0x20, 0x20))
    p.line(12, 14, 20, 9, (0xFF, 0xFF, 0x00))
    p.rect(21, 6, 24, 8, (0x00, 0xFF, 0x00))
    return p


def memory():
    p = Picture(32)
    p.rect(1, 6, 27, 20, (0x00, 0x80, 0x00))
    for x in (3, 9, 15, 21):
        p.rect(x, 10, x + 4, 18, (0x00, 0x00, 0x00))
    for x in range(2, 26, 2):
        p.rect(x, 4, x + 1, 7, (0xFF, 0xC0, 0x00))
    p.rect(2, 19, 26, 20, (0x80, 0xFF, 0x80))
    return p


def platter(frame):
    p = Picture(32)
    start = frame * 2 * math.pi / 3

    def colour(dx, dy, d):
        if d < 2:
            return (0x00, 0x00, 0x80)
        a = (math.atan2(dy, dx) - start) % (2 * math.pi)
        if a < math.pi / 3:
            return (0xFF, 0x00, 0x00)
        return (0xFF, 0xFF, 0xFF) if d > 10 else (0x00, 0xC0, 0xFF)

    p.disc(13, 13, 11.5, colour)
    return p


def mark():
    p = Picture(32)
    p.rect(1, 1, 26, 25, (0x00, 0x00, 0x80))
    for i in range(3):
        p.line(5 + i, 21, 13 + i, 4, (0xFF, 0xFF, 0xFF))
        p.line(21 + i, 21, 13 + i, 4, (0xFF, 0xFF, 0xFF))
    p.disc(22, 6, 2.5, lambda dx, dy, d: (0xFF, 0xFF, 0x00))
    return p


def globe(frame):
    p = Picture(45)
    cx, cy = 15, 13

    def shade(dx, dy, d):
        # Lit from the upper left: brighter towards it, darker at the rim.
        lx, ly = -0.5, 0.6
        nz = math.sqrt(max(0.0, 1 - (d / 10.5) ** 2))
        light = max(0.0, (dx / 10.5) * lx + (dy / 10.5) * ly + nz * 0.6)
        v = min(1.0, 0.15 + light)
        return (int(20 * v), int(90 + 120 * v), int(120 + 135 * v))

    p.disc(cx, cy, 10.5, shade)
    a = frame * 2 * math.pi / 10
    mx, my = cx + 13 * math.cos(a), cy + 10 * math.sin(a)

    def moon(dx, dy, d):
        v = 1 - d / 3.5
        return (int(180 + 75 * v), int(170 + 70 * v), int(100 + 60 * v))

    # The moon passes behind the globe on the far half of its way.
    behind = math.sin(a) > 0
    if behind:
        p.disc(mx, my, 3.5, moon)
        p.disc(cx, cy, 10.5, shade)
    else:
        p.disc(mx, my, 3.5, moon)
    return p


def main():
    os.makedirs(OUT, exist_ok=True)
    write_xpm("263", drive(), 16)
    write_xpm("306", memory(), 16)
    for i, n in enumerate((268, 269, 270)):
        write_xpm(str(n), platter(i), 16)
    write_xpm("910", mark(), 16)
    for i in range(10):
        p = globe(i)
        if i == 4:
            quantize(p, 16)
            write_xpm(str(900 + i), p, 16)
        else:
            # Every frame but one needs the 256-colour table.
            quantize(p, 256)
            assert len(p.colours()) > 16, i
            write_xpm(str(900 + i), p, 256)


if __name__ == "__main__":
    main()
