#!/usr/bin/env python3
"""Writes the world's ground materials: for each material a colour picture and a height map of
SIZE px square that tile without seams, and the ground table assets/world3d/ground/ground.json
that names them, lists the ground items of each material and orders the blend.

Run from anywhere: python3 tools/content/ground/make_ground.py [--out DIR]. The output is
committed; a run changes no byte when nothing here changed.

The colour pictures are unlit: the game lights them from their height maps (light from the top
left), so relief belongs in the height map and the colour picture holds the material's ramp,
texture and detail. Every colour comes from a ramp of the master palette.
"""

import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from lib import palette  # noqa: E402
from lib.picture import BAYER4, fractal_noise, hash2, value_noise, write_if_changed  # noqa: E402
from lib import png  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
SIZE = 256           # px; eight tiles of 32 px
TILES = SIZE // 32


# --- helpers -----------------------------------------------------------------------------------
def wrap_noise(x, y, seed, cells, octaves=3):
    """Fractal noise in 0..1 that repeats every SIZE px; `cells` lattice cells across SIZE."""
    return fractal_noise(x * cells / SIZE, y * cells / SIZE, seed, octaves, cells)


def ramp_pick(ramp, v, x, y):
    """A ramp step for v in 0..1 with light ordered dithering between neighbouring steps."""
    n = len(ramp)
    f = max(0.0, min(0.9999, v)) * n
    i = int(f)
    frac = f - i
    if i + 1 < n and frac > 0.62 + (BAYER4[y & 3][x & 3] / 16.0) * 0.36:
        i += 1
    return ramp[i]


def worley(x, y, seed, cells):
    """Distances to the nearest and second nearest feature points of a wrapping cell grid:
    (d1, d2, id of the nearest cell), distances in cell units."""
    cx, cy = x * cells / SIZE, y * cells / SIZE
    ix, iy = int(math.floor(cx)), int(math.floor(cy))
    best = [9.0, 9.0]
    best_id = 0
    for oy in (-1, 0, 1):
        for ox in (-1, 0, 1):
            gx, gy = ix + ox, iy + oy
            wx, wy = gx % cells, gy % cells
            h = hash2(wx, wy, seed)
            px = gx + (h & 0xFF) / 255.0 * 0.8 + 0.1
            py = gy + ((h >> 8) & 0xFF) / 255.0 * 0.8 + 0.1
            d = math.hypot(px - cx, py - cy)
            if d < best[0]:
                best[1] = best[0]
                best[0] = d
                best_id = wy * cells + wx
            elif d < best[1]:
                best[1] = d
    return best[0], best[1], best_id


class Material:
    """A material's two pictures, built pixel by pixel."""

    def __init__(self, name):
        self.name = name
        self.colour = bytearray(SIZE * SIZE * 4)
        self.height = bytearray(SIZE * SIZE)

    def put(self, x, y, rgb, h):
        i = y * SIZE + x
        self.colour[4 * i:4 * i + 4] = bytes((rgb[0], rgb[1], rgb[2], 255))
        self.height[i] = max(0, min(255, int(round(h * 255))))

    def save(self, folder):
        write_if_changed(os.path.join(folder, self.name + ".png"),
                         png.encode_rgba(SIZE, SIZE, self.colour))
        write_if_changed(os.path.join(folder, self.name + "_height.png"),
                         png.encode_grey(SIZE, SIZE, self.height))


# --- the materials -----------------------------------------------------------------------------
def grass(name, seed, flowers=False):
    m = Material(name)
    ramp = palette.ramp("grass")[1:]
    flower_colours = [palette.step("cloth_yellow", 3), palette.step("cloth_purple", 3),
                      palette.step("bone", 4), palette.step("cloth_red", 3)]
    for y in range(SIZE):
        for x in range(SIZE):
            broad = wrap_noise(x, y, seed, 4, 3)
            fine = value_noise(x * 0.5, y * 0.5, seed + 7, SIZE // 2, SIZE // 2)
            blade = (hash2(x, y, seed + 3) & 0xFF) / 255.0
            v = 0.15 + broad * 0.55 + fine * 0.2 + (blade - 0.5) * 0.18
            rgb = ramp_pick(ramp, v, x, y)
            h = 0.35 + broad * 0.4 + fine * 0.15 + blade * 0.1
            if flowers:
                f = hash2(x // 2, y // 2, seed + 11)
                if (f & 0x3F) == 0 and broad > 0.45:
                    rgb = flower_colours[(f >> 8) % len(flower_colours)]
                    h += 0.1
            m.put(x, y, rgb, h)
    return m


def earth(name, seed, ramp_name="earth", pebbles=0.02):
    m = Material(name)
    ramp = palette.ramp(ramp_name)[1:]
    stone = palette.ramp("stone")[2:]
    for y in range(SIZE):
        for x in range(SIZE):
            broad = wrap_noise(x, y, seed, 4, 3)
            fine = value_noise(x * 0.35, y * 0.35, seed + 5, int(SIZE * 0.35), int(SIZE * 0.35))
            v = 0.2 + broad * 0.45 + fine * 0.3
            rgb = ramp_pick(ramp, v, x, y)
            h = 0.3 + broad * 0.45 + fine * 0.2
            d1, _, cell = worley(x, y, seed + 9, 24)
            if (hash2(cell, 0, seed) & 0xFF) / 255.0 < pebbles * 8 and d1 < 0.16:
                rgb = stone[0] if d1 > 0.1 else stone[1] if d1 > 0.05 else stone[2]
                h += 0.25 - d1
            m.put(x, y, rgb, h)
    return m


def sand(name, seed):
    m = Material(name)
    ramp = palette.ramp("sand")[1:]
    for y in range(SIZE):
        for x in range(SIZE):
            # Ripples: bands across, bent by noise.
            bend = wrap_noise(x, y, seed, 2, 2)
            ripple = 0.5 + 0.5 * math.sin((y + bend * 40.0) * 2 * math.pi / 16.0 +
                                          math.sin(x * 2 * math.pi / SIZE) * 2.0)
            grain = (hash2(x, y, seed + 1) & 0xFF) / 255.0
            v = 0.3 + ripple * 0.3 + bend * 0.25 + (grain - 0.5) * 0.16
            m.put(x, y, ramp_pick(ramp, v, x, y), 0.35 + ripple * 0.3 + bend * 0.25)
    return m


def snow(name, seed):
    m = Material(name)
    ramp = [palette.step("ice", 1), palette.step("ice", 2), palette.step("ice", 3),
            palette.step("ice", 4), palette.step("bone", 4)]
    for y in range(SIZE):
        for x in range(SIZE):
            broad = wrap_noise(x, y, seed, 3, 3)
            bend = wrap_noise(x, y, seed + 5, 2, 2)
            drift = 0.5 + 0.5 * math.sin((3 * x + 5 * y) * 2 * math.pi / SIZE + bend * 6.0)
            sparkle = hash2(x, y, seed + 2) & 0xFF
            v = 0.3 + broad * 0.35 + drift * 0.3
            rgb = ramp_pick(ramp, v, x, y)
            if sparkle > 252:
                rgb = ramp[-1]
            m.put(x, y, rgb, 0.25 + broad * 0.3 + drift * 0.35)
    return m


def water(name, seed, deep):
    m = Material(name)
    ramp = palette.ramp("water")[0:4] if deep else palette.ramp("water")[1:]
    for y in range(SIZE):
        for x in range(SIZE):
            broad = wrap_noise(x, y, seed, 3, 2)
            wave = wrap_noise(x * 2 % SIZE + (x * 2) // SIZE, y, seed + 4, 8, 2)
            crest = 0.5 + 0.5 * math.sin((x + y * 0.5 + broad * 60.0) * 2 * math.pi / 32.0)
            v = 0.15 + broad * 0.35 + crest * crest * 0.35 + wave * 0.15
            rgb = ramp_pick(ramp, v, x, y)
            if crest > 0.985 and wave > 0.55:
                rgb = palette.step("water", 4)
            m.put(x, y, rgb, 0.4 + crest * 0.15 + broad * 0.2)
    return m


def bog(name, seed):
    m = Material(name)
    mud = palette.ramp("earth")[0:3]
    moss = palette.ramp("foliage")[1:4]
    pool = palette.ramp("water")[0:2]
    for y in range(SIZE):
        for x in range(SIZE):
            broad = wrap_noise(x, y, seed, 4, 3)
            fine = value_noise(x * 0.4, y * 0.4, seed + 3, int(SIZE * 0.4), int(SIZE * 0.4))
            if broad < 0.32:
                rgb = ramp_pick(pool, broad / 0.32 * 0.8, x, y)
                h = 0.25
            elif broad < 0.5:
                rgb = ramp_pick(mud, (broad - 0.32) / 0.18 * 0.7 + fine * 0.3, x, y)
                h = 0.35 + fine * 0.1
            else:
                rgb = ramp_pick(moss, (broad - 0.5) * 1.6 + (fine - 0.5) * 0.3, x, y)
                h = 0.45 + broad * 0.3 + fine * 0.1
            m.put(x, y, rgb, h)
    return m


def lava(name, seed):
    m = Material(name)
    crust = palette.ramp("stone")[0:3]
    glow = palette.ramp("fire")[1:]
    for y in range(SIZE):
        for x in range(SIZE):
            d1, d2, _ = worley(x, y, seed, 10)
            crack = d2 - d1
            broad = wrap_noise(x, y, seed + 2, 4, 2)
            if crack < 0.09 + broad * 0.05:
                rgb = ramp_pick(glow, 1.0 - crack * 7.0, x, y)
                h = 0.15
            else:
                rgb = ramp_pick(crust, 0.2 + broad * 0.6 + (hash2(x, y, seed) & 0x1F) / 200.0, x, y)
                h = 0.4 + min(0.5, crack)
            m.put(x, y, rgb, h)
    return m


def cave(name, seed):
    m = Material(name)
    ramp = palette.ramp("stone")[0:4]
    for y in range(SIZE):
        for x in range(SIZE):
            broad = wrap_noise(x, y, seed, 5, 3)
            d1, d2, _ = worley(x, y, seed + 1, 12)
            crack = d2 - d1
            v = 0.15 + broad * 0.55 + min(0.25, crack)
            if crack < 0.04:
                v = 0.05
            m.put(x, y, ramp_pick(ramp, v, x, y), 0.3 + broad * 0.4 + min(0.3, crack))
    return m


def cobbles(name, seed, cells=16, ramp_name="stone", mortar_ramp="earth", flat=False):
    """Rounded stones laid in mortar (a road), or flat flagstones with thin joints."""
    m = Material(name)
    stone = palette.ramp(ramp_name)[1:]
    mortar = palette.ramp(mortar_ramp)[0:2]
    for y in range(SIZE):
        for x in range(SIZE):
            d1, d2, cell = worley(x, y, seed, cells)
            edge = d2 - d1
            tone = (hash2(cell, 1, seed) & 0xFF) / 255.0
            grain = (hash2(x, y, seed + 5) & 0xFF) / 255.0
            joint = 0.06 if flat else 0.12
            if edge < joint:
                rgb = mortar[0] if edge < joint * 0.5 else mortar[1]
                h = 0.15 + edge
            else:
                dome = min(1.0, (edge - joint) * (2.0 if flat else 4.0))
                v = 0.15 + tone * 0.45 + (dome * 0.25 if not flat else 0.1) + (grain - 0.5) * 0.1
                # Light from the top left falls on the stone's upper left part.
                rgb = ramp_pick(stone, v, x, y)
                h = 0.4 + (dome * 0.5 if not flat else 0.2) + tone * 0.1
            m.put(x, y, rgb, h)
    return m


def planks(name, seed, board=8, ramp_name="wood"):
    m = Material(name)
    ramp = palette.ramp(ramp_name)
    for y in range(SIZE):
        row = y // board
        offset = (hash2(row, 0, seed) % 4) * 32 + 16
        for x in range(SIZE):
            xx = (x + offset) % SIZE
            plank = xx // 64  # planks of two tiles
            tone = (hash2(row, plank, seed + 1) & 0xFF) / 255.0
            grain = 0.5 + 0.5 * math.sin(xx * 0.15 + value_noise(xx / 16.0, y / 2.0, seed + 2,
                                                                SIZE // 16, SIZE // 2) * 6.0)
            v = 0.35 + tone * 0.3 + grain * 0.2
            rgb = ramp_pick(ramp[1:], v, x, y)
            h = 0.5 + grain * 0.1
            if y % board == 0:
                rgb, h = ramp[0], 0.2  # the gap between boards
            elif y % board == 1:
                rgb, h = ramp[-1], 0.55  # the board's lit upper edge
            elif xx % 64 == 0:
                rgb, h = ramp[0], 0.3  # the board's end
            elif xx % 64 == 62 and y % board == board // 2:
                rgb = ramp[1]  # a nail
            m.put(x, y, rgb, h)
    return m


def glazed(name, seed):
    """Square glazed tiles of two colours in a checker, with grout."""
    m = Material(name)
    a = palette.ramp("cloth_blue")[1:]
    b = palette.ramp("bone")[1:]
    grout = palette.step("stone", 1)
    for y in range(SIZE):
        for x in range(SIZE):
            tx, ty = x // 16, y // 16
            ramp = a if (tx + ty) % 2 == 0 else b
            lx, ly = x % 16, y % 16
            if lx == 0 or ly == 0:
                m.put(x, y, grout, 0.2)
                continue
            shine = 0.75 if lx + ly < 6 else 0.45 - (lx + ly) / 64.0
            m.put(x, y, ramp_pick(ramp, shine + (hash2(x, y, seed) & 0xF) / 160.0, x, y), 0.6)
    return m


def mosaic(name, seed):
    """Small stones of warm colours laid in rings around the picture's centre."""
    m = Material(name)
    ramps = [palette.ramp("cloth_red")[1:], palette.ramp("gold")[1:], palette.ramp("bone")[1:],
             palette.ramp("cloth_blue")[1:]]
    grout = palette.step("earth", 0)
    for y in range(SIZE):
        for x in range(SIZE):
            d1, d2, cell = worley(x, y, seed, 48)
            if d2 - d1 < 0.12:
                m.put(x, y, grout, 0.2)
                continue
            # Rings around the picture's corners, measured across its edges, so it tiles.
            cx = (cell % 48 + 0.5) * SIZE / 48
            cy = (cell // 48 + 0.5) * SIZE / 48
            cx, cy = min(cx, SIZE - cx), min(cy, SIZE - cy)
            ring = int(math.hypot(cx, cy) / 14) % len(ramps)
            v = 0.35 + (hash2(cell, 2, seed) & 0xFF) / 255.0 * 0.35 + (d2 - d1) * 0.3
            m.put(x, y, ramp_pick(ramps[ring], v, x, y), 0.55 + (d2 - d1) * 0.3)
    return m


def rope_bridge(name, seed):
    m = Material(name)
    ramp = palette.ramp("wood")
    rope = palette.ramp("sand")[1:3]
    for y in range(SIZE):
        for x in range(SIZE):
            lx = x % 32
            if lx in (3, 28):
                m.put(x, y, rope[(y // 2) % 2], 0.7)
                continue
            slat = y // 6
            if y % 6 == 0:
                m.put(x, y, ramp[0], 0.1)
                continue
            tone = (hash2(slat, x // 32, seed) & 0xFF) / 255.0
            v = 0.3 + tone * 0.35 + (0.2 if y % 6 == 1 else 0.0)
            m.put(x, y, ramp_pick(ramp[1:], v, x, y), 0.5)
    return m


# Each material: (name, maker, ground item ids).
MATERIALS = [
    ("grass", lambda n: grass(n, 1001), [100]),
    ("meadow", lambda n: grass(n, 1002, flowers=True), [101]),
    ("earth", lambda n: earth(n, 1003), [102]),
    ("sand", lambda n: sand(n, 1004), [103]),
    ("road", lambda n: cobbles(n, 1005), [104]),
    ("planks", lambda n: planks(n, 1006), [105]),
    ("flagstones", lambda n: cobbles(n, 1007, cells=10, flat=True, mortar_ramp="stone"), [106]),
    ("shallow_water", lambda n: water(n, 1008, deep=False), [107]),
    ("deep_water", lambda n: water(n, 1009, deep=True), [108]),
    ("bog", lambda n: bog(n, 1010), [109]),
    ("snow", lambda n: snow(n, 1011), [110]),
    ("cave", lambda n: cave(n, 1012), [111]),
    ("glazed_tiles", lambda n: glazed(n, 1013), [112]),
    ("lava", lambda n: lava(n, 1014), [113]),
    ("rope_bridge", lambda n: rope_bridge(n, 1015), [114]),
    ("mosaic", lambda n: mosaic(n, 1016), [115]),
]

# Lowest rank first: a higher rank grows over a lower one at their meeting. Built floors, the
# road, the bridge and the mosaic meet everything with a straight edge, so they are not ordered.
ORDER = ["deep_water", "shallow_water", "lava", "cave", "sand", "earth", "bog", "grass",
         "meadow", "snow"]
# Border items drawn where grounds meet: the blended fringes replace them.
BORDERS = list(range(200, 210))
HARD = [["lava", "cave"]]


def table():
    return {
        "tile_px": 32,
        "size_px": SIZE,
        "materials": {
            name: {"texture": name + ".png", "height": name + "_height.png", "items": items}
            for name, _, items in MATERIALS
        },
        "blend": {
            "order": ORDER,
            "borders": BORDERS,
            "covered": [],
            "reach_tiles": 0.25,
            "band": 0.12,
            "hard": HARD,
        },
    }


def main(argv):
    out = os.path.join(ROOT, "assets", "world3d", "ground")
    if len(argv) > 2 and argv[1] == "--out":
        out = argv[2]
    os.makedirs(out, exist_ok=True)
    for name, make, _ in MATERIALS:
        make(name).save(out)
    write_if_changed(os.path.join(out, "ground.json"), json.dumps(table(), indent=2) + "\n")
    print("ground: %d materials in %s" % (len(MATERIALS), out))


if __name__ == "__main__":
    main(sys.argv)
