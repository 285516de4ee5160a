#!/usr/bin/env python3
"""Writes the world's ground cover: the tuft picture (grass tufts by material row and variant,
small to full), the print picture (footprints by material row) and the cover table
assets/world3d/cover/cover.json that gives each ground material its row and its numbers.

Run from anywhere: python3 tools/content/cover/make_cover.py [--out DIR] [--check]. The output is
committed; a run changes no byte when nothing here changed, and --check only compares.

A tuft stands on its cell's bottom middle: the painter puts that point on the tuft's place in
the tile and the grass shader sways and bends it from there. Variants grow from a few short
blades (column 0) to a full tuft (the last column); a material's higher ground gets the fuller
ones. Every colour comes from a ramp of the master palette.
"""

import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from lib import committed, palette  # noqa: E402
from lib.picture import Picture, hash2  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
TUFT_W, TUFT_H = 16, 24
VARIANTS = 4
PRINT_W, PRINT_H = 16, 16

# Tuft rows: (name, ramp, accent ramp or None, blades at variant 0 and at the last variant,
# tallest blade px, lean).
TUFT_ROWS = [
    ("grass", "grass", None, 3, 8, 14, 0.35),
    ("meadow", "grass", "cloth_yellow", 3, 9, 14, 0.30),
    ("bog", "poison", "earth", 2, 6, 19, 0.15),
    ("earth", "earth", "grass", 2, 5, 9, 0.45),
]
# The materials that grow tufts: material -> (row, most a tile, sway, bend, bend reach).
TUFTS = {
    "grass": (0, 2, 1.5, 4.0, 0.6),
    "meadow": (1, 4, 1.8, 4.0, 0.6),
    "bog": (2, 3, 1.0, 3.0, 0.5),
    "earth": (3, 1, 0.8, 2.0, 0.4),
}
# Print rows: (name, ramp, shade step, rim step).
PRINT_ROWS = [
    ("sand", "sand", 1, 3),
    ("snow", "ice", 1, 4),
    ("mud", "earth", 0, 2),
]
PRINTS = {"sand": (0, 18.0), "snow": (1, 40.0), "earth": (2, 10.0), "bog": (2, 6.0)}


def blade(pic, x0, y0, height, lean, ramp, seed):
    """One blade from its foot (x0, y0) upward, bending with `lean`; darker at the foot."""
    steps = max(2, int(height))
    prev = None
    for i in range(steps + 1):
        t = i / steps
        x = x0 + lean * height * t * t
        y = y0 - height * t
        shade = 1 + int(t * (len(ramp) - 2) + 0.5)
        colour = ramp[min(len(ramp) - 1, shade)]
        px, py = int(math.floor(x + 0.5)), int(math.floor(y + 0.5))
        pic.set(px, py, colour)
        if t < 0.45:  # a blade is two px wide near its foot
            pic.set(px + 1, py, ramp[max(1, shade - 1)])
        prev = (px, py)
    return prev


def tuft(row, variant):
    name, ramp_name, accent, few, many, tallest, lean = TUFT_ROWS[row]
    ramp = palette.ramp(ramp_name)
    pic = Picture(TUFT_W, TUFT_H)
    share = (variant + 1) / VARIANTS
    blades = few + int(round((many - few) * variant / (VARIANTS - 1)))
    foot_x, foot_y = TUFT_W // 2, TUFT_H - 2
    for b in range(blades):
        h = hash2(row * 31 + variant, b, 71)
        spread = (b - (blades - 1) / 2) / max(1, blades - 1)
        x0 = foot_x + spread * (3 + 3 * share) + ((h & 3) - 1.5) * 0.4
        height = tallest * (0.45 + 0.55 * share) * (0.6 + 0.4 * ((h >> 4) & 255) / 255)
        side = spread * 2 if abs(spread) > 0.05 else ((h >> 12) & 1) - 0.5
        tip = blade(pic, x0, foot_y, height, lean * side + ((h >> 16) & 7 - 3) * 0.02, ramp, h)
        if accent and name == "meadow" and variant >= 2 and b % 4 == 1:
            flower = palette.ramp(accent)
            pic.set(tip[0], tip[1], flower[3])
            pic.set(tip[0] + 1, tip[1], flower[2])
            pic.set(tip[0], tip[1] - 1, flower[4])
        if accent and name == "bog" and b % 3 == 0 and height > 10:  # reed heads
            head = palette.ramp(accent)
            for k in range(3):
                pic.set(tip[0], tip[1] + k, head[2 if k else 3])
                pic.set(tip[0] + 1, tip[1] + k, head[1])
        if accent and name == "earth" and b == 0:
            pic.set(tip[0], tip[1], palette.step(accent, 3))
    pic.outline(ramp[0])
    # The foot sits in a soft shadow on the ground, to the bottom right.
    shade = palette.outline(ramp_name)
    for dx in range(-4, 6):
        for dy in (0, 1):
            x, y = foot_x + dx, foot_y + 1 + dy
            if pic.get(x, y)[3] == 0:
                pic.blend(x, y, shade, 0.35 * (1 - abs(dx - 0.5) / 6) * (1 - dy * 0.5))
    return pic


def footprint(row):
    """A pair of soles pressed into the ground: a dark hollow with a lit rim below it."""
    _, ramp_name, shade_step, rim_step = PRINT_ROWS[row]
    ramp = palette.ramp(ramp_name)
    pic = Picture(PRINT_W, PRINT_H)
    for cx, cy, turn in ((5.0, 9.5, -0.2), (10.5, 6.0, 0.15)):
        for y in range(PRINT_H):
            for x in range(PRINT_W):
                dx, dy = x + 0.5 - cx, y + 0.5 - cy
                u = dx * math.cos(turn) + dy * math.sin(turn)
                v = -dx * math.sin(turn) + dy * math.cos(turn)
                heel = (u / 1.6) ** 2 + ((v - 2.2) / 1.5) ** 2
                ball = (u / 2.0) ** 2 + ((v + 1.0) / 2.2) ** 2
                inside = min(heel, ball)
                if inside <= 1.0:
                    depth = 1 - inside
                    pic.blend(x, y, ramp[shade_step], 0.45 + 0.4 * depth)
                elif inside <= 1.6 and dy > 0:
                    pic.blend(x, y, ramp[rim_step], 0.35 * (1.6 - inside) / 0.6)
    return pic


def build():
    tufts = Picture(TUFT_W * VARIANTS, TUFT_H * len(TUFT_ROWS))
    for row in range(len(TUFT_ROWS)):
        for v in range(VARIANTS):
            tufts.paste(tuft(row, v), v * TUFT_W, row * TUFT_H)
    prints = Picture(PRINT_W, PRINT_H * len(PRINT_ROWS))
    for row in range(len(PRINT_ROWS)):
        prints.paste(footprint(row), 0, row * PRINT_H)
    table = {
        "format": 1,
        "tile_px": 32,
        "tufts": {
            "texture": "tufts.png",
            "cell_px": [TUFT_W, TUFT_H],
            "variants": VARIANTS,
            "materials": {
                m: {"row": r, "max_per_tile": n, "sway_px": s, "bend_px": b,
                    "bend_reach_tiles": reach}
                for m, (r, n, s, b, reach) in TUFTS.items()
            },
        },
        "footprints": {
            "texture": "prints.png",
            "cell_px": [PRINT_W, PRINT_H],
            "materials": {m: {"row": r, "seconds": s} for m, (r, s) in PRINTS.items()},
        },
    }
    return {
        "tufts.png": tufts.png_bytes(),
        "prints.png": prints.png_bytes(),
        "cover.json": (json.dumps(table, indent=2) + "\n").encode("utf-8"),
    }


def main(argv):
    return committed.check_or_write(argv, "make_cover", os.path.join(ROOT, "assets", "world3d", "cover"), build)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
