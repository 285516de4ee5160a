#!/usr/bin/env python3
"""Draws every ground material lit from its height map, as the game lights it, each repeated
past its edge so seams would show: python3 tools/content/ground/preview.py OUT.png [DIR]."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from lib import png  # noqa: E402

SUN = (0.0027542, 0.0015023)  # the game's light step per height level (east, south)


def lit(colour, height, w, h):
    out = bytearray(colour)
    for y in range(h):
        for x in range(w):
            hh = lambda xx, yy: height[((yy % h) * w + (xx % w)) * 4]
            east = hh(x + 1, y) - hh(x - 1, y)
            south = hh(x, y + 1) - hh(x, y - 1)
            light = max(0.62, min(1.3, 1 + east * SUN[0] + south * SUN[1]))
            i = (y * w + x) * 4
            for c in range(3):
                out[i + c] = min(255, int(colour[i + c] * light + 0.5))
    return out


def main():
    out_path = sys.argv[1]
    folder = sys.argv[2] if len(sys.argv) > 2 else os.path.join(
        os.path.dirname(os.path.dirname(os.path.dirname(HERE))), "assets", "world3d", "ground")
    names = sorted(f[:-4] for f in os.listdir(folder)
                   if f.endswith(".png") and not f.endswith("_height.png"))
    cell = 320  # a material and a strip of its repeat
    cols = 4
    rows = (len(names) + cols - 1) // cols
    sheet = bytearray(cols * cell * rows * cell * 4)
    sw = cols * cell
    for n, name in enumerate(names):
        w, h, colour = png.decode(open(os.path.join(folder, name + ".png"), "rb").read())
        _, _, height = png.decode(open(os.path.join(folder, name + "_height.png"), "rb").read())
        pic = lit(colour, height, w, h)
        ox, oy = (n % cols) * cell, (n // cols) * cell
        for y in range(cell - 8):
            for x in range(cell - 8):
                i = ((y % h) * w + (x % w)) * 4
                o = ((oy + y) * sw + ox + x) * 4
                sheet[o:o + 4] = pic[i:i + 4]
    with open(out_path, "wb") as f:
        f.write(png.encode_rgba(sw, rows * cell, sheet))
    print(out_path, names)


if __name__ == "__main__":
    main()
