#!/usr/bin/env python3
"""Writes the standing figures and the plates of the default world:

    assets/world3d/figures/  figures.json and a picture per figure, drawn at PX_PER_TILE px a
                             tile (twice the world's 32) so they stay sharp when zoomed
    assets/world3d/plates/   plates.json, the list of plate tables, and the village green: a
                             paved plaza laid over the meadow south-west of the start, with its
                             picture and a shrine standing on it

    make_figures.py [--out DIR] [--check]

--out writes under DIR instead of the repository's assets/world3d; --check only compares.
Light from the top left; outlines of each ramp's darkest step; colours from the master palette.
"""

import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from lib import committed, palette  # noqa: E402
from lib.picture import BAYER4, Picture, hash2, value_noise  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
PX_PER_TILE = 64
GREEN = [1004, 1014, 1009, 1018, 7]   # the village green: first and last tile, floor
GRASS = 100  # the ground item of the meadow the green is laid on


def shaded_box(pic, x0, y0, x1, y1, ramp, base=2):
    """A box lit from the left: lighter on its left columns, darker on the right."""
    for y in range(y0, y1):
        for x in range(x0, x1):
            t = (x - x0) / max(1, x1 - x0 - 1)
            step = base + (1 if t < 0.25 else 0) - (1 if t > 0.75 else 0)
            if (hash2(x, y, 5) & 15) > 13:
                step -= 1
            pic.set(x, y, palette.step(ramp, step))


def signpost():
    pic = Picture(64, 128)
    shaded_box(pic, 28, 36, 36, 124, "wood", 2)
    shaded_box(pic, 10, 30, 56, 52, "wood", 3)
    shaded_box(pic, 14, 56, 50, 72, "wood", 3)
    for x in range(14, 52, 5):  # the lettering, burnt in
        pic.fill_rect(x, 38, 3, 2, palette.step("wood", 0))
        pic.fill_rect(x + 1, 43, 2, 2, palette.step("wood", 1))
    for x in range(18, 46, 6):
        pic.fill_rect(x, 62, 3, 2, palette.step("wood", 0))
    # Arrow points of the boards.
    for i in range(11):
        pic.fill_rect(56, 30 + i, max(0, 6 - abs(i - 5)), 1, palette.step("wood", 2))
        pic.fill_rect(14 - max(0, 5 - abs(i - 5)) + 1, 58 + i // 2, max(0, 5 - abs(i - 5)), 1, palette.step("wood", 2))
    pic.outline(palette.outline("wood"))
    return pic, [32, 124]


def lamp_post():
    pic = Picture(64, 128)
    shaded_box(pic, 29, 40, 35, 122, "metal", 2)
    shaded_box(pic, 24, 116, 40, 124, "metal", 1)
    shaded_box(pic, 20, 12, 44, 16, "metal", 2)   # the cap
    shaded_box(pic, 26, 8, 38, 12, "metal", 3)
    for y in range(16, 38):                        # the glass, lit from within
        for x in range(22, 42):
            d = math.hypot(x - 31.5, y - 26) / 12
            step = 4 if d < 0.35 else 3 if d < 0.7 else 2
            pic.set(x, y, palette.step("fire", step))
    for x in (22, 31, 32, 41):
        for y in range(16, 38):
            pic.set(x, y, palette.step("metal", 1))
    shaded_box(pic, 22, 38, 42, 41, "metal", 2)
    pic.outline(palette.outline("metal"))
    return pic, [32, 122]


def tree(name, foot):
    """A tree standing upright: its flat item picture (32 px a tile) at twice the size, so
    that its crown reads as a crown from every side rather than as a leaning block."""
    flat = Picture.load(os.path.join(ROOT, "assets", "tiles", "nature", name + ".png"))
    scale = PX_PER_TILE // 32
    pic = Picture(flat.w * scale, flat.h * scale)
    for y in range(pic.h):
        for x in range(pic.w):
            pic.set(x, y, flat.get(x // scale, y // scale))
    return lambda: (pic, [foot[0] * scale, foot[1] * scale])


# The oak and the willow cover 2 x 2 tiles, the fir 1 x 2: their feet lie half a tile left of
# and above the bottom-right corner of their pictures.
FIGURES = {"552": ("signpost", signpost), "805": ("lamp_post", lamp_post),
           "400": ("oak", tree("oak", [48, 48])), "401": ("willow", tree("willow", [48, 48])),
           "402": ("fir", tree("fir", [16, 48]))}


def plaza():
    """The green's paving: flagstones in rings around a mosaic star, edged with grass."""
    w = (GREEN[2] - GREEN[0] + 1) * 32
    h = (GREEN[3] - GREEN[1] + 1) * 32
    pic = Picture(w, h)
    cx, cy = w / 2, h / 2
    stone, sand, grass = palette.ramp("stone"), palette.ramp("sand"), palette.ramp("grass")
    for y in range(h):
        for x in range(w):
            dx, dy = x + 0.5 - cx, y + 0.5 - cy
            r = math.hypot(dx, dy)
            a = math.atan2(dy, dx)
            edge = min(x, y, w - 1 - x, h - 1 - y) + 4 * value_noise(x / 7, y / 7, 31)
            if edge < 7:
                v = 2.4 + (value_noise(x / 3, y / 3, 9) - 0.5) * 2
                pic.set(x, y, grass[max(1, min(4, int(v + BAYER4[y % 4][x % 4] / 16)))])
                continue
            if r < 30:
                star = abs(math.cos(4 * a)) * 22 + 6
                c = palette.step("gold", 3) if r < star else palette.step("cloth_red", 2)
                if abs(r - 29) < 1.2 or abs(r - star) < 0.8:
                    c = stone[1]
                pic.set(x, y, c)
                continue
            ring = int((r - 30) // 12)
            seg = int((a + math.pi) / (2 * math.pi) * (10 + ring * 6))
            joint = (r - 30) % 12 < 1.1 or abs(((a + math.pi) / (2 * math.pi) * (10 + ring * 6)) - seg - 0.5) > 0.46
            if joint:
                pic.set(x, y, stone[1])
                continue
            shade = (hash2(ring, seg, 17) % 3) - 1
            n = value_noise(x / 4, y / 4, 3) - 0.5
            pic.set(x, y, (sand if (ring + seg) % 5 == 0 else stone)[max(2, min(4, 3 + shade + int(n * 1.6)))])
    return pic


def shrine():
    """A small stone shrine with a gilded cap, standing on the green's middle tile."""
    pic = Picture(48, 80)
    shaded_box(pic, 8, 60, 40, 76, "stone", 2)
    shaded_box(pic, 14, 24, 34, 60, "stone", 3)
    shaded_box(pic, 10, 18, 38, 24, "stone", 2)
    for y in range(4, 18):
        half = (y - 3) * 0.9
        for x in range(int(24 - half), int(24 + half) + 1):
            pic.set(x, y, palette.step("gold", 3 if x < 24 else 2))
    pic.fill_rect(20, 32, 8, 14, palette.step("stone", 1))
    pic.fill_rect(22, 36, 4, 6, palette.step("fire", 3))
    pic.outline(palette.outline("stone"))
    return pic, [24, 74]


def build():
    files = {}
    items = {}
    for item, (name, make) in FIGURES.items():
        pic, foot = make()
        files["figures/%s.png" % name] = pic.png_bytes()
        items[item] = {"picture": "%s.png" % name, "foot_px": foot}
    figures = {"format": 1, "px_per_tile": PX_PER_TILE, "items": items}
    files["figures/figures.json"] = (json.dumps(figures, indent=2) + "\n").encode("utf-8")

    files["plates/green.png"] = plaza().png_bytes()
    statue, foot = shrine()
    files["plates/green_shrine.png"] = statue.png_bytes()
    middle = [(GREEN[0] + GREEN[2]) // 2, (GREEN[1] + GREEN[3]) // 2, GREEN[4]]
    green = {
        "format": 1,
        "region": GREEN,
        "px_per_tile": 32,
        "picture": "green.png",
        # The paving replaces the meadow's grass under it.
        "draws": [GRASS],
        "pieces": [{"picture": "green_shrine.png", "foot": middle, "foot_px": foot, "hides": []}],
    }
    files["plates/green.json"] = (json.dumps(green, indent=2) + "\n").encode("utf-8")
    files["plates/plates.json"] = (json.dumps({"format": 1, "plates": ["green.json"]}, indent=2)
                                   + "\n").encode("utf-8")
    return files


def main(argv):
    return committed.check_or_write(argv, "make_figures", os.path.join(ROOT, "assets", "world3d"), build)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
