"""The field walls of the default world: data/field_walls.json and the fire field's sprite sheet
assets/effects3d/field_fire.png.

Five walls, each drawing the field items of tools/make_item_tables.py (ids 1000 to 1049):
fire fields loop a 2D sheet of flames, energy and poison fields loop the flipbook looks
"field_energy" and "field_poison", vines grow thorny stems out of their tile and force walls
rise as a glowing box. The sheet is drawn from the palette's fire ramp: tongues of flame that
climb and flicker over a bed of embers, outlined in the ramp's darkest step, eight frames on a
4 x 2 grid of 48 px cells (a cell is 1.5 tiles, its foot near the bottom middle) that loop
without a seam.
"""

import json
import math

from lib import palette, png
from lib.picture import Picture, fractal_noise, hash2, pick_step

SHEET = "assets/effects3d/field_fire.png"
TABLE = "data/field_walls.json"
CELL = 48
COLUMNS, ROWS, FRAMES = 4, 2, 8

# Field item ids (tools/make_item_tables.py).
FIRE_FIELDS = [1000, 1001]
ENERGY_FIELDS = [1002]
POISON_FIELDS = [1003]
VINES = [1004]
FORCE_WALLS = [1005]


def _flames(frame):
    """One cell of the fire field at a frame of its loop."""
    pic = Picture(CELL, CELL)
    fire = palette.ramp("fire")
    t = frame / FRAMES  # 0..1 over the loop
    base_y = CELL - 8
    # Three tongues, each swaying on its own phase of the loop.
    tongues = [(-9, 26, 0.0, 7), (0, 34, 0.33, 9), (9, 24, 0.66, 7)]
    heat = [[0.0] * CELL for _ in range(CELL)]
    for y in range(CELL):
        for x in range(CELL):
            v = 0.0
            for dx, height, phase, width in tongues:
                a = 2 * math.pi * (t + phase)
                h = height * (0.85 + 0.15 * math.sin(a))
                rise = (base_y - y) / h  # 0 at the bed, 1 at the tip
                if rise < -0.15 or rise > 1.0:
                    continue
                sway = math.sin(a + rise * 3.0) * 3.0 * rise
                half = width * (1.0 - rise) ** 0.8 + 0.6
                d = abs(x - CELL / 2 - dx - sway) / half
                v = max(v, (1.0 - d) * (1.0 - 0.55 * max(rise, 0.0)))
            # Flicker: noise that climbs with the loop, periodic in y so the loop has no seam.
            n = fractal_noise(x / 7.0, (y / 7.0) + t * 6.0, 41, 3, 6)
            v *= 0.75 + 0.5 * n
            # The ember bed.
            if base_y - 2 <= y <= base_y + 3:
                bed = 1.0 - abs(x - CELL / 2) / 19.0
                v = max(v, bed * (0.55 + 0.3 * fractal_noise(x / 3.0, t * 8.0, 77, 2, 8)))
            heat[y][x] = v
    for y in range(CELL):
        for x in range(CELL):
            v = heat[y][x]
            if v > 0.12:
                pic.set(x, y, pick_step(fire[1:], min(1.0, (v - 0.12) / 0.8), x, y))
    # The outline: the ramp's darkest step around every filled pixel.
    filled = [[pic.opaque(x, y) for x in range(CELL)] for y in range(CELL)]
    lit = lambda x, y: 0 <= x < CELL and 0 <= y < CELL and filled[y][x]
    for y in range(CELL):
        for x in range(CELL):
            if not filled[y][x] and any(lit(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                pic.set(x, y, fire[0] + (200,))
    # A few sparks above the flames.
    for i in range(3):
        h = hash2(i, frame, 5)
        sx = CELL // 2 - 12 + h % 24
        sy = int(base_y - 30 - ((frame * 5 + i * 11) % 14))
        pic.set(sx, sy, fire[4])
    return pic


def sheet():
    out = Picture(CELL * COLUMNS, CELL * ROWS)
    for f in range(FRAMES):
        cell = _flames(f)
        ox, oy = (f % COLUMNS) * CELL, (f // COLUMNS) * CELL
        for y in range(CELL):
            for x in range(CELL):
                c = cell.get(x, y)
                if c[3]:
                    out.set(ox + x, oy + y, c)
    return out


def table():
    walls = {
        "fire_field": {"kind": "sheet", "items": FIRE_FIELDS, "sheet": SHEET, "grid": [COLUMNS, ROWS],
                       "frames": FRAMES, "fps": 10, "tiles": 1.5, "foot": [0.5, 0.83]},
        "energy_field": {"kind": "flipbook", "items": ENERGY_FIELDS, "look": "field_energy"},
        "poison_field": {"kind": "flipbook", "items": POISON_FIELDS, "look": "field_poison"},
        "vines": {"kind": "vines", "items": VINES, "vines": 14, "length_tiles": [0.45, 0.95],
                  "spread_tiles": 0.34, "tilt_degrees": [8, 34], "born_msec": [0, 350],
                  "grow_msec": [400, 800], "close_msec": 1200,
                  "colors": {"bark": "4d6b2e", "tip": "a6cc52", "venom": "b25ad9", "dry": "6b5638"}},
        "force_wall": {"kind": "force", "items": FORCE_WALLS, "width_tiles": 0.9, "height_tiles": 1.4,
                       "rise_msec": 450, "pulse_msec": 1100, "runes_msec": 3200,
                       "colors": {"core": "6fb4ff", "edge": "e6f4ff", "rune": "b8e4ff", "ground": "3a7fd9b0"}},
    }
    return json.dumps({"format": 1, "walls": walls}, indent=1) + "\n"


def files():
    """{relative path: bytes} of everything this module makes."""
    pic = sheet()
    return {
        SHEET: png.encode_rgba(pic.w, pic.h, bytes(c for p in pic.px for c in p)),
        TABLE: table().encode("utf-8"),
    }
