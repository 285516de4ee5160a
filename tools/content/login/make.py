#!/usr/bin/env python3
"""Writes the login screens' pictures and tables: the backdrop of a marsh at dusk with a drowned
tower, the game's title plate, the four vocation pictures, and the worlds and vocations tables.

    python3 tools/content/login/make.py            writes assets/ui/login/background.png,
                                                    logo.png, <vocation>.png and
                                                    data/ui/worlds.json, data/ui/vocations.json
    python3 tools/content/login/make.py --check    writes nothing; fails when a committed file
                                                    differs from what the generator makes

Run from anywhere; paths are taken from the repository root. The same bytes come out every run.
"""

import json
import math
import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "content"))

from hud import glyphs  # noqa: E402
from lib import committed  # noqa: E402
from lib.palette import ramp, step  # noqa: E402
from lib.picture import BAYER4, Picture, fractal_noise, value_noise  # noqa: E402

BACK_W, BACK_H = 640, 360
HORIZON = 206  # the water line of the backdrop
SEED = 1107
VOCATIONS = ["knight", "paladin", "sorcerer", "druid"]


def dithered(colours, value, x, y):
    """A colour of the list for a value in 0..1, ordered-dithered between neighbouring steps."""
    n = len(colours) - 1
    v = max(0.0, min(1.0, value)) * n
    i = int(v)
    if i >= n:
        return colours[n]
    frac = v - i
    return colours[i + 1] if frac > (BAYER4[y & 3][x & 3] + 0.5) / 16.0 else colours[i]


# --- the backdrop -------------------------------------------------------------------------------
SKY = [step("death", 0), step("death", 1), step("cloth_purple", 1), step("cloth_purple", 2),
       step("cloth_red", 2), step("fire", 2), step("fire", 3), step("gold", 3)]
WATER = [step("water", 0), step("death", 1), step("cloth_purple", 1), step("cloth_red", 1),
         step("fire", 1), step("fire", 2)]
SUN = (436, 176)


def sky_value(x, y):
    """0 at the top of the sky, 1 at the horizon, warmed around the sun."""
    t = y / float(HORIZON)
    dx, dy = (x - SUN[0]) / 260.0, (y - SUN[1]) / 120.0
    warm = max(0.0, 1.0 - math.sqrt(dx * dx + dy * dy))
    return min(1.0, 0.78 * t ** 1.6 + 0.34 * warm * t)


def ridge(x, seed, base, rise, scale):
    """A hill line: its top row at column x."""
    n = fractal_noise(x / scale, 0.5, seed, 4)
    return int(base - rise * n)


def backdrop():
    pic = Picture(BACK_W, BACK_H)
    far = [ridge(x, SEED + 1, HORIZON - 6, 46, 90.0) for x in range(BACK_W)]
    near = [ridge(x, SEED + 2, HORIZON + 2, 30, 60.0) for x in range(BACK_W)]
    for y in range(BACK_H):
        for x in range(BACK_W):
            if y < HORIZON:
                v = sky_value(x, y)
                # clouds: soft bands lit from above left, darker beneath
                c = fractal_noise(x / 70.0, y / 18.0, SEED + 3, 4)
                band = max(0.0, c - 0.56) * 2.2 * (1.0 - y / float(HORIZON)) ** 0.5
                v = max(0.0, v - 0.22 * band + 0.08 * max(0.0, c - 0.7))
                colour = dithered(SKY, v, x, y)
                if y >= far[x]:
                    lit = 0.25 + 0.4 * sky_value(x, HORIZON - 1)
                    colour = dithered([step("death", 1), step("cloth_purple", 1),
                                       step("cloth_purple", 2)], lit, x, y)
                if y >= near[x]:
                    colour = dithered([step("death", 0), step("death", 1)],
                                      0.3 + 0.5 * fractal_noise(x / 9.0, y / 9.0, SEED + 4, 2), x, y)
            else:
                # water: the sky mirrored, darker, broken by ripples
                d = y - HORIZON
                ripple = value_noise(x / 26.0 + d * 0.7, d / 1.6, SEED + 5)
                mirror = max(0, HORIZON - 1 - int(d * 0.8))
                v = sky_value(x, mirror) * (0.9 - 0.5 * d / float(BACK_H - HORIZON))
                v += 0.18 * (ripple - 0.5)
                colour = dithered(WATER, v, x, y)
            pic.px[y * BACK_W + x] = colour + (255,)
    sun_and_glint(pic)
    tower(pic, 96, HORIZON)
    islands(pic)
    reeds(pic)
    return pic


def sun_and_glint(pic):
    cx, cy = SUN
    for y in range(cy - 30, cy + 31):
        for x in range(cx - 30, cx + 31):
            r = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            if y >= HORIZON or r > 30:
                continue
            if r <= 13:
                pic.set(x, y, step("holy", 3) if r < 11 else step("gold", 4))
            else:
                pic.blend(x, y, step("fire", 4), 0.35 * (1 - (r - 13) / 17.0))
    # the sun's path on the water: short bright dashes, fewer further down
    for row in range(HORIZON + 2, HORIZON + 120, 3):
        d = row - HORIZON
        half = 6 + d // 3
        for x in range(cx - half, cx + half):
            n = value_noise(x / 3.0, row / 2.0, SEED + 6)
            if n > 0.55 + d / 260.0:
                pic.set(x, row, step("gold", 4) if n > 0.8 else step("fire", 3))


def tower(pic, left, base):
    """A drowned watch tower: stone lit from the left, a broken crown, one lit window."""
    w, h = 34, 92
    stone = ramp("stone")
    top = base - h
    for y in range(top, base + 10):
        for x in range(left, left + w):
            broken = top + int(10 * value_noise(x / 3.0, 0.5, SEED + 7))
            if y < broken and not ((x - left) % 8 < 4 and y >= top - 6):
                continue
            if y < top - 6:
                continue
            shade = (x - left) / float(w)
            course = 1 if (y - top) % 9 == 0 else 0
            v = 0.75 - 0.6 * shade - 0.15 * course + 0.15 * (fractal_noise(x / 4.0, y / 4.0, SEED + 8, 2) - 0.5)
            colour = dithered(stone[:4], v, x, y)
            if y >= base:  # its foot in the water, darker and wavering
                colour = dithered([step("death", 1), step("stone", 0), step("stone", 1)], v * 0.8, x, y)
            pic.set(x, y, colour)
    for y in range(top + 24, top + 34):
        for x in range(left + 12, left + 19):
            pic.set(x, y, step("fire", 4) if y > top + 26 else step("gold", 3))
    # its outline where it meets the sky, skipped on the lit left
    for y in range(top - 7, base):
        for x in range(left + 1, left + w + 1):
            if pic.get(x, y)[:3] in [tuple(s) for s in stone[:4]] and pic.get(x + 1, y)[:3] not in [tuple(s) for s in stone[:4]]:
                pic.set(x + 1, y, stone[0])
    # its reflection
    for d in range(1, 60):
        y = base + 10 + d
        for x in range(left, left + w):
            if value_noise(x / 2.0, y / 1.5, SEED + 9) > 0.35:
                pic.blend(x + int(2 * math.sin(d / 3.0)), y, step("stone", 0), 0.55 * (1 - d / 60.0))


def islands(pic):
    """Low grassy humps with a few crooked trees, black against the glow."""
    for cx, width, seed in ((300, 90, 11), (560, 120, 12)):
        for x in range(cx - width // 2, cx + width // 2):
            t = (x - (cx - width // 2)) / float(width)
            hgt = int(9 * math.sin(math.pi * t) + 3 * value_noise(x / 5.0, 0.3, SEED + seed))
            for y in range(HORIZON - hgt, HORIZON + 3):
                lit = 0.6 if y == HORIZON - hgt else 0.2
                pic.set(x, y, dithered([step("foliage", 0), step("foliage", 1), step("grass", 1)], lit, x, y))
        for k in range(3):
            tx = cx - width // 3 + k * width // 3 + int(8 * value_noise(k, seed, SEED))
            tree(pic, tx, HORIZON - 8, 22 + 6 * k, seed + k)


def tree(pic, x, base, height, seed):
    for i in range(height):
        lean = int(3 * math.sin(i / 7.0 + seed))
        pic.set(x + lean, base - i, step("wood", 0))
        pic.set(x + lean + 1, base - i, step("wood", 1) if i % 3 else step("wood", 0))
    cx, cy = x + int(3 * math.sin(height / 7.0 + seed)), base - height
    for y in range(cy - 9, cy + 6):
        for xx in range(cx - 12, cx + 13):
            dx, dy = (xx - cx) / 12.0, (y - cy) / 7.5
            n = value_noise(xx / 3.0, y / 3.0, SEED + seed)
            if dx * dx + dy * dy < 0.7 + 0.5 * n:
                v = 0.55 - 0.5 * dx - 0.4 * dy
                pic.set(xx, y, dithered([step("foliage", 0), step("foliage", 1), step("foliage", 2)], v, xx, y))


def reeds(pic):
    """Foreground reeds and bulrushes at both lower corners, lit from the left."""
    for i in range(150):
        side = i % 2
        x = int(value_noise(i * 1.7, 3.1, SEED + 13) * 190) if side == 0 else \
            BACK_W - 1 - int(value_noise(i * 1.3, 7.7, SEED + 14) * 150)
        h = 40 + int(70 * value_noise(i * 0.9, 1.1, SEED + 15))
        bend = (value_noise(i * 2.3, 5.5, SEED + 16) - 0.5) * 0.5
        for k in range(h):
            xx = x + int(bend * k * k / 60.0)
            y = BACK_H - 1 - k
            pic.set(xx, y, step("foliage", 1) if k % 5 else step("foliage", 0))
            pic.set(xx + 1, y, step("foliage", 0))
            if k > h - 3:
                pic.set(xx, y, step("grass", 2))
        if i % 5 == 0:  # a bulrush head
            tx = x + int(bend * h * h / 60.0)
            for y in range(BACK_H - h - 4, BACK_H - h + 6):
                pic.set(tx, y, step("wood", 2))
                pic.set(tx + 1, y, step("wood", 1))
                pic.set(tx - 1, y, step("wood", 0))


# --- the title plate ----------------------------------------------------------------------------
LOGO_W, LOGO_H = 480, 240
TITLE = "MIRELANDS"
CELL = 6


def logo():
    pic = Picture(LOGO_W, LOGO_H)
    width = sum(len(glyphs.BODIES[c][0]) + glyphs.SPACING for c in TITLE) - glyphs.SPACING
    left = (LOGO_W - width * CELL) // 2
    top = 100
    gold = ramp("gold")
    x = left
    for c in TITLE:
        body = glyphs.BODIES[c]
        for row, line in enumerate(body):
            for col, mark in enumerate(line):
                if mark != "#":
                    continue
                for dy in range(CELL):
                    for dx in range(CELL):
                        py = top + row * CELL + dy
                        # lit from the top left: lighter on the top rows of each stroke
                        v = 1.0 - (row * CELL + dy) / float(7 * CELL)
                        v += 0.2 if dy < 2 else 0.0
                        v -= 0.15 if dx >= CELL - 1 else 0.0
                        pic.set(x + col * CELL + dx, py, dithered(gold[1:], v, x + dx, py))
        x += (len(body[0]) + glyphs.SPACING) * CELL
    pic.outline(gold[0], lit_skip=False)
    pic.outline(step("ui_panel", 0), lit_skip=False)
    # a reed-and-moon crest above, drawn small and doubled so its pixels match the letters,
    # and a rule with a diamond below
    small = Picture(60, 52)
    crest(small, 30, 26)
    for y in range(small.h * 2):
        for x in range(small.w * 2):
            c = small.px[(y // 2) * small.w + x // 2]
            if c[3]:
                pic.set(LOGO_W // 2 - small.w + x, y - 10, c)
    rule_y = top + 7 * CELL + 22
    for xx in range(left + 10, left + width * CELL - 10):
        t = abs(xx - LOGO_W / 2.0) / (width * CELL / 2.0)
        pic.set(xx, rule_y, dithered([gold[1], gold[2], gold[3]], 1 - t, xx, rule_y))
        pic.set(xx, rule_y + 1, gold[0])
    for d in range(-6, 7):
        for e in range(-6 + abs(d), 7 - abs(d)):
            pic.set(LOGO_W // 2 + e, rule_y + d, gold[3] if d < 0 else gold[2])
    sub = "REED AND RUIN"
    width_of = lambda c: glyphs.SPACE if c == " " else len(glyphs.BODIES[c][0])
    sw = sum(width_of(c) + glyphs.SPACING for c in sub) - glyphs.SPACING
    x = (LOGO_W - sw * 3) // 2
    for c in sub:
        if c == " ":
            x += (glyphs.SPACE + glyphs.SPACING) * 3
            continue
        body = glyphs.BODIES[c]
        for row, line in enumerate(body):
            for col, mark in enumerate(line):
                if mark == "#":
                    pic.fill_rect(x + col * 3, rule_y + 16 + row * 3, 3, 3, step("ui_text", 2))
        x += (len(body[0]) + glyphs.SPACING) * 3
    pic.shadow(step("ui_panel", 0), 0.5, 3, 3)
    return pic


def crest(pic, cx, cy):
    moon = ramp("holy")
    for y in range(cy - 22, cy + 23):
        for x in range(cx - 22, cx + 23):
            r = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            cut = math.hypot(x + 0.5 - cx - 9, y + 0.5 - cy + 5)
            if r <= 20 and cut > 16:
                pic.set(x, y, dithered(moon[1:], 0.9 - (x - cx + 20) / 60.0 - (y - cy) / 80.0, x, y))
    for k, (dx, h) in enumerate(((-8, 30), (-2, 38), (5, 26), (11, 33))):
        for i in range(h):
            x = cx + dx + (i * (1 if k % 2 else -1)) // 14
            y = cy + 24 - i
            pic.set(x, y, step("foliage", 3) if i % 4 else step("foliage", 2))
        pic.fill_rect(cx + dx - 1 + (h * (1 if k % 2 else -1)) // 14, cy + 24 - h - 5, 3, 7, step("wood", 2))
    pic.outline(step("ui_panel", 0), lit_skip=True)


# --- the vocation pictures ----------------------------------------------------------------------
ICON = 28


def shaded(pic, shape, ramp_name, light_dir=(-1, -1)):
    """Fills shape(x, y) -> bool with a ramp, lighter towards the light."""
    r = ramp(ramp_name)
    for y in range(ICON):
        for x in range(ICON):
            if shape(x, y):
                v = 0.55 - 0.35 * ((x - ICON / 2) * light_dir[0] * -1 + (y - ICON / 2) * light_dir[1] * -1) / ICON
                pic.set(x, y, dithered(r[1:], v, x, y))


def vocation_picture(name):
    pic = Picture(ICON, ICON)
    if name == "knight":  # a sword over a kite shield
        shaded(pic, lambda x, y: 6 <= x <= 21 and 5 <= y <= 23 and
               (y < 14 or abs(x - 13.5) < 8 - (y - 14) * 0.9), "cloth_blue")
        shaded(pic, lambda x, y: abs(x - 13.5) < 1.2 and 2 <= y <= 23, "metal")
        shaded(pic, lambda x, y: 9 <= x <= 18 and 19 <= y <= 20, "gold")
        shaded(pic, lambda x, y: abs(x - 13.5) < 1.2 and 21 <= y <= 25, "wood")
    elif name == "paladin":  # a crossbow
        shaded(pic, lambda x, y: abs((x - 14) + (y - 14)) < 2 and 3 <= x <= 25, "wood")
        shaded(pic, lambda x, y: abs(math.hypot(x - 20, y - 20) - 13) < 1.1 and x < 20 and y < 20, "metal")
        for i in range(8, 21):
            pic.set(i, 28 - i, step("bone", 3))
        for i in range(4, 12):  # the bolt's head
            pic.set(i, i - 1, step("metal", 3))
    elif name == "sorcerer":  # a staff with a flame
        shaded(pic, lambda x, y: abs((x - 6) - (22 - y) * 0.45) < 1.1 and 8 <= y <= 26, "wood")
        for y in range(ICON):
            for x in range(ICON):
                d = math.hypot((x - 14.5) / 6.0, (y - 7.5) / 7.0 + (0.3 if y < 7 else 0))
                if d < 1 and (y > 3 or abs(x - 14.5) < 3):
                    pic.set(x, y, dithered(ramp("fire")[1:], 1.1 - d, x, y))
    else:  # druid: a crooked staff wound with leaves
        shaded(pic, lambda x, y: abs((x - 12) - math.sin(y / 3.0) * 1.5) < 1.2 and 4 <= y <= 26, "wood")
        for k, (lx, ly) in enumerate(((17, 6), (8, 11), (17, 15), (8, 19))):
            for y in range(ly - 3, ly + 4):
                for x in range(lx - 4, lx + 5):
                    if ((x - lx) / 4.0) ** 2 + ((y - ly) / 2.2) ** 2 < 1:
                        pic.set(x, y, dithered(ramp("grass")[1:], 0.8 - (y - ly + 2) / 6.0, x, y))
    pic.outline(step("ui_panel", 0), lit_skip=True)
    big = Picture(ICON * 2, ICON * 2)
    for y in range(ICON * 2):
        for x in range(ICON * 2):
            big.px[y * ICON * 2 + x] = pic.px[(y // 2) * ICON + x // 2]
    return big


# --- the tables ---------------------------------------------------------------------------------
WORLDS = [{"key": "world_emberfall", "open": True}, {"key": "world_saltreach", "open": False},
          {"key": "world_thornmere", "open": False}]
GAINS = {"knight": (15, 765, 5, 265), "paladin": (10, 515, 15, 765),
         "sorcerer": (5, 265, 30, 1515), "druid": (5, 265, 30, 1515)}


def tables():
    vocations = {}
    for v in VOCATIONS:
        h, h50, m, m50 = GAINS[v]
        vocations[v] = {"icon": "assets/ui/login/%s.png" % v, "health": h, "health_50": h50,
                        "mana": m, "mana_50": m50}
    return {"data/ui/worlds.json": json.dumps(WORLDS, indent=1) + "\n",
            "data/ui/vocations.json": json.dumps(vocations, indent=1) + "\n"}


def outputs():
    files = {"assets/ui/login/background.png": backdrop().png_bytes(),
             "assets/ui/login/logo.png": logo().png_bytes()}
    for v in VOCATIONS:
        files["assets/ui/login/%s.png" % v] = vocation_picture(v).png_bytes()
    for path, text in tables().items():
        files[path] = text.encode("utf-8")
    return files


def main(argv):
    check = "--check" in argv[1:]
    files = outputs()
    differ = sorted(committed.stale(files, ROOT)) if check else []
    if not check:
        committed.write(files, ROOT)
    if differ:
        print("login content differs from its generator: " + ", ".join(differ))
        return 1
    print("login content: %d files %s" % (len(files), "match" if check else "written"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
