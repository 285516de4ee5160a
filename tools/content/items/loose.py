"""Pictures of the things that are carried and lie loose: bags, coins and other stacks, fluid
containers and splashes, runes, potions, hand lights and wearables. Each is one 32 px square
per phase; stacks change with their count and vessels with the fluid they hold.
"""

import math

from lib.picture import Picture
from . import art, objects

# Fluid codes, as the count of a fluid container or splash carries them: (code, name, ramp).
FLUIDS = [(0, "empty", None), (1, "water", "water"), (2, "blood", "blood"), (3, "ale", "gold"),
          (4, "slime", "poison"), (5, "milk", "bone"), (6, "mana", "energy"),
          (7, "life", "cloth_red"), (8, "oil", "sand"), (9, "wine", "cloth_purple"),
          (10, "mud", "earth")]


def finish(pic, shadow=True):
    if shadow:
        art.drop_shadow(pic, 1, 1)
    art.outline(pic)
    return pic


def entries(kind, rows):
    return {"kind": kind, "entries": rows, "phases": 1, "phase_ms": 500}


def one(folder, name, pic, phases=1, phase_ms=500):
    return {"kind": "picture", "entries": [(1, "%s/%s" % (folder, name), pic)],
            "phases": phases, "phase_ms": phase_ms}


# --- stacks -------------------------------------------------------------------------------------
COIN_COUNTS = [1, 2, 3, 5, 10, 25, 50]


def coin(pic, x, y, steps, edge=False):
    if edge:  # a coin standing on its rim in a pile
        art.ellipse_shaded(pic, x, y, 3.2, 1.6, steps)
        return
    art.ellipse_shaded(pic, x, y, 3.5, 2.6, steps, bias=0.05)
    pic.set(int(x), int(y), steps[-1])
    pic.set(int(x) + 1, int(y) + 1, steps[1])


def coins(steps, count, seed):
    pic = Picture(32, 32)
    if count < 5:
        spots = [(14, 17), (19, 19), (12, 21), (18, 14)][:count]
        for x, y in spots:
            coin(pic, x + 0.5, y + 0.5, steps)
        return finish(pic)
    # a pile: rows from the bottom up, narrower as it rises
    n = {5: 5, 10: 9, 25: 14, 50: 20}[count]
    placed = 0
    row = 0
    while placed < n:
        width = max(1, 5 - row)
        for k in range(width):
            if placed >= n:
                break
            x = 16 - (width - 1) * 2.5 + k * 5 + (art.rnd(seed, row, k) - 0.5) * 1.5
            y = 24 - row * 3
            coin(pic, x, y, steps)
            placed += 1
        row += 1
    return finish(pic)


def arrows(count, bolt=False):
    wd = art.ramp("wood")
    metal = art.ramp("metal")
    fletch = art.ramp("cloth_red") if not bolt else art.ramp("cloth_grey")
    pic = Picture(32, 32)
    n = {1: 1, 3: 3, 10: 5}[count]
    for k in range(n):
        off = (k - (n - 1) / 2) * 3
        length = 18 if bolt else 24
        x0, y0 = 4 + off, 26 + off * 0.3
        for i in range(length):
            x = int(x0 + i * 0.9)
            y = int(y0 - i * 0.9)
            pic.set(x, y, wd[3] if i % 2 else wd[2])
        tx, ty = int(x0 + length * 0.9), int(y0 - length * 0.9)
        for dx, dy in ((0, 0), (1, 0), (0, 1), (1, -1), (2, -1)):
            pic.set(tx + dx, ty + dy, metal[3] if dy <= 0 else metal[1])
        for i in range(4):
            pic.set(int(x0) + i - 1, int(y0) - i + 1, fletch[3])
            pic.set(int(x0) + i + 1, int(y0) - i + 1, fletch[1])
    return finish(pic)


def pebble_stack(count):
    st = art.ramp("stone")
    pic = Picture(32, 32)
    spots = [(15, 18, 4), (21, 21, 3), (10, 22, 3), (17, 23, 2.5), (13, 14, 2.5), (22, 16, 2.2),
             (8, 17, 2)]
    for x, y, r in spots[:{1: 1, 3: 3, 10: 7}[count]]:
        art.ellipse_shaded(pic, x, y, r, r * 0.8, st[1:])
    return finish(pic)


def apple(pic, x, y):
    red = art.ramp("cloth_red")
    art.ellipse_shaded(pic, x, y, 4.5, 4.2, red[1:], bias=0.05)
    pic.set(int(x), int(y - 4), art.ramp("wood")[1])
    pic.set(int(x) + 1, int(y - 5), art.ramp("grass")[3])
    pic.set(int(x) + 2, int(y - 5), art.ramp("grass")[2])


def loaf(pic, x, y):
    art.ellipse_shaded(pic, x, y, 8, 4.5, art.ramp("wood")[2:] + [art.ramp("sand")[3]])
    for k in range(3):
        pic.set(int(x) - 4 + k * 4, int(y) - 2, art.ramp("sand")[4])
        pic.set(int(x) - 3 + k * 4, int(y) - 1, art.ramp("wood")[2])


def mushroom(pic, x, y):
    bone = art.ramp("bone")
    for yy in range(int(y), int(y) + 5):
        pic.set(int(x), yy, bone[3])
        pic.set(int(x) + 1, yy, bone[2])
    art.ellipse_shaded(pic, x + 0.5, y, 5, 3, art.ramp("earth")[1:], bias=0.05)
    pic.set(int(x) - 2, int(y) - 1, bone[4])
    pic.set(int(x) + 2, int(y) - 2, bone[4])


def fish(pic, x, y):
    skin = art.ramp("gold")
    art.ellipse_shaded(pic, x, y, 8, 3.2, [skin[1], art.ramp("wood")[3], skin[2], skin[3]])
    for k in range(4):
        pic.set(int(x) + 8 + k // 2, int(y) - 2 + k, art.ramp("wood")[2])
    pic.set(int(x) - 5, int(y) - 1, art.ramp("stone")[0])


def food(draw, count, spots):
    pic = Picture(32, 32)
    for x, y in spots[:count]:
        draw(pic, x, y)
    return finish(pic)


# --- vessels and fluids -------------------------------------------------------------------------
def fluid_steps(code):
    name = [f for f in FLUIDS if f[0] == code][0][2]
    return art.ramp(name) if name else None


def _glass(pic, mask, steps):
    """Glass: the vessel's own mask, pale and see-through, with a bright stripe on the left."""
    ice = art.ramp("ice")
    for (x, y) in mask:
        if pic.get(x, y)[3] == 255:
            continue
        pic.px[y * 32 + x] = ice[3] + (120,)
    xs = sorted({x for x, _ in mask})
    if xs:
        for (x, y) in mask:
            if x == xs[0] + 1 and y % 3:
                pic.set(x, y, ice[4])


def vial(code):
    pic = Picture(32, 32)
    body = [(x, y) for y in range(14, 27) for x in range(10, 23)
            if math.hypot(x + 0.5 - 16, y + 0.5 - 20) < 6.5]
    neck = art.rect_mask(14, 7, 4, 8)
    steps = fluid_steps(code)
    if steps:
        for (x, y) in body:
            if y >= 17:
                v = art.lit((x + 0.5 - 16) / 7, (y - 20) / 7)
                pic.set(x, y, art.pick(steps[1:], v, x, y, 0.5))
        for x in range(11, 22):
            if (x, 17) in body:
                pic.set(x, 17, steps[-1])
    _glass(pic, body + neck, steps)
    for x in range(13, 19):
        pic.set(x, 6, art.ramp("wood")[2])
        pic.set(x, 5, art.ramp("wood")[3])
    return finish(pic)


def jug(code):
    clay = art.ramp("earth")
    pic = Picture(32, 32)
    art.ellipse_shaded(pic, 15, 19, 8, 8, clay[1:] + [art.ramp("sand")[3]])
    for y in range(8, 13):
        for x in range(12, 19):
            pic.set(x, y, clay[3] if x < 15 else clay[2])
    for y in range(12, 21):  # the handle
        pic.set(23 + (y in (12, 20)) * -1, y, clay[2])
        pic.set(24 + (y in (12, 20)) * -1, y, clay[1])
    steps = fluid_steps(code)
    for x in range(12, 19):
        pic.set(x, 7, steps[-1] if steps else clay[0])
    pic.set(12, 7, clay[3])
    return finish(pic)


def bucket(code):
    wd = art.ramp("wood")
    metal = art.ramp("metal")
    pic = Picture(32, 32)
    for y in range(13, 28):
        w = 8 - (y - 13) * 1.5 / 15
        for x in range(32):
            u = (x + 0.5 - 16) / w
            if abs(u) <= 1:
                c = art.pick(wd[1:], art.lit(u * 0.9, 0), x, y, 0.4)
                if y in (16, 24):
                    c = metal[2]
                pic.set(x, y, c)
    steps = fluid_steps(code)
    for y in range(11, 16):
        for x in range(32):
            dx, dy = (x + 0.5 - 16) / 8, (y + 0.5 - 13) / 2.5
            if dx * dx + dy * dy <= 1:
                inner = dx * dx + dy * dy < 0.55
                pic.set(x, y, (steps[3] if steps else wd[0]) if inner else wd[3])
    for a in range(20):  # the handle's arc
        t = math.pi * a / 19
        pic.set(int(round(16 - 8 * math.cos(t))), int(round(12 - 7 * math.sin(t))), metal[3])
    return finish(pic)


def trough(code):
    wd = art.ramp("wood")
    pic = Picture(32, 32)
    art.soft_shadow(pic, 19, 26, 14, 3)
    objects.box(pic, 2, 11, 28, 7, 9, wd[1:], 17)
    steps = fluid_steps(code)
    for y in range(13, 17):
        for x in range(4, 28):
            pic.set(x, y, (steps[2] if (x + y) % 5 else steps[-1]) if steps else wd[0])
    return finish(pic)


def splash(code, shape_seed, default):
    steps = fluid_steps(code if code else default)
    pic = Picture(32, 32)
    f = art.wrap_field(shape_seed, 64, 4, 2)
    for y in range(32):
        for x in range(32):
            d = math.hypot((x + 0.5 - 16) / 11, (y + 0.5 - 17) / 8) + (f(x, y) - 0.5) * 0.9
            if d < 1:
                c = steps[1] if d > 0.75 else steps[2]
                if d < 0.35 and (x * 3 + y) % 7 == 0:
                    c = steps[-1]
                pic.set(x, y, c)
    for k in range(5):  # drops thrown off
        a = art.rnd(shape_seed, k, 1) * 2 * math.pi
        r = 12 + art.rnd(shape_seed, k, 2) * 3
        pic.set(int(16 + r * math.cos(a)), int(17 + r * 0.7 * math.sin(a)), steps[2])
    return pic


# --- runes and potions --------------------------------------------------------------------------
def rune(glyph_ramp, glyph):
    st = art.ramp("stone")
    pic = Picture(32, 32)
    shape = [(9, 6), (22, 5), (25, 12), (23, 26), (10, 27), (7, 18)]
    art.shade_mask(pic, art.poly_mask(shape, 32, 32), st[1:],
                   lambda x, y: 0.75 - (x + y - 12) * 0.012)
    if glyph_ramp:
        g = art.ramp(glyph_ramp)
        for (x, y) in glyph:
            pic.set(x + 1, y + 1, st[1])
            pic.set(x, y, g[3])
    return finish(pic)


GLYPHS = {
    "cinder": [(16, y) for y in range(10, 23)] + [(13, 13), (14, 14), (18, 14), (19, 13),
                                                 (14, 18), (18, 18)],
    "static": [(19, 9), (18, 10), (17, 11), (16, 12), (15, 13), (16, 14), (17, 15), (18, 16),
               (17, 17), (16, 18), (15, 19), (14, 20), (13, 21)],
    "doom": [(x, 12) for x in range(12, 21)] + [(16, y) for y in range(12, 23)] +
    [(13, 17), (19, 17)],
    "ward": [(x, y) for x in range(12, 21) for y in range(10, 22)
             if abs(math.hypot(x - 16, y - 16) - 4.5) < 0.6],
    "mend": [(16, y) for y in range(11, 22)] + [(x, 16) for x in range(11, 22)],
}


def potion(liquid, size, count=1):
    pic = Picture(32, 32)
    steps = art.ramp(liquid)
    spots = [(16, 0), (9, 3), (23, 3)][:count]
    for cx, dy in sorted(spots, key=lambda s: s[1]):
        r = 5 + size
        cy = 21 - dy * 0
        body = [(x, y) for y in range(int(cy - r), int(cy + r) + 1)
                for x in range(int(cx - r), int(cx + r) + 1)
                if math.hypot(x + 0.5 - cx, y + 0.5 - cy) < r]
        for (x, y) in body:
            v = art.lit((x + 0.5 - cx) / r, (y + 0.5 - cy) / r)
            pic.set(x, y, art.pick(steps[1:], v, x, y, 0.5))
        pic.set(cx - 2, int(cy - r / 2), art.ramp("ice")[4])
        for y in range(int(cy - r) - 4, int(cy - r) + 1):
            pic.set(cx - 1, y, art.ramp("ice")[3])
            pic.set(cx, y, art.ramp("ice")[2])
        pic.set(cx - 1, int(cy - r) - 5, art.ramp("wood")[3])
        pic.set(cx, int(cy - r) - 5, art.ramp("wood")[2])
    return finish(pic)


# --- hand lights --------------------------------------------------------------------------------
def torch(phase):
    pic = Picture(32, 32)
    wd = art.ramp("wood")
    objects.glow(pic, 11, 9, 11, art.ramp("fire"), 70)
    for i in range(18):
        x, y = 10 + i * 0.75, 13 + i * 0.85
        pic.set(int(x), int(y), wd[3])
        pic.set(int(x) + 1, int(y), wd[1])
    for x in range(9, 13):
        pic.set(x, 13, art.ramp("cloth_grey")[1])
    objects.flame(pic, 11, 13, 10, 3.3, phase, 131)
    return pic


def lantern(phase):
    metal = art.ramp("metal")
    holy = art.ramp("holy")
    pic = Picture(32, 32)
    objects.glow(pic, 16, 18, 13, holy, 50 + 10 * (phase % 2))
    for y in range(11, 26):
        for x in range(10, 23):
            edge = x in (10, 22) or y in (11, 25) or x == 16
            pic.set(x, y, metal[2] if edge else holy[2 + ((x + y + phase) % 3 == 0)])
    objects.flame(pic, 16, 22, 6, 1.8, phase, 133)
    for x in range(9, 24):
        pic.set(x, 10, metal[3])
        pic.set(x, 26, metal[1])
    for a in range(9):
        t = math.pi * a / 8
        pic.set(int(round(16 - 4 * math.cos(t))), int(round(9 - 3 * math.sin(t))), metal[3])
    art.outline(pic)
    return pic


def candle(phase):
    wax = art.ramp("bone")
    pic = Picture(32, 32)
    objects.glow(pic, 16, 12, 10, art.ramp("fire"), 60)
    for y in range(15, 27):
        for x in range(13, 20):
            pic.set(x, y, [wax[4], wax[3], wax[3], wax[2], wax[2], wax[1], wax[1]][x - 13])
    for x in range(11, 22):
        pic.set(x, 27, art.ramp("gold")[2])
        pic.set(x, 28, art.ramp("gold")[1])
    pic.set(16, 14, art.ramp("stone")[0])
    objects.flame(pic, 16.5, 14, 6, 1.8, phase, 135)
    return pic


def crystal(phase):
    ice = art.ramp("ice")
    pic = Picture(32, 32)
    objects.glow(pic, 16, 15, 14, ice, 60 + 12 * (phase % 2))
    shape = [(16, 4), (22, 12), (19, 27), (13, 27), (10, 12)]
    art.shade_mask(pic, art.poly_mask(shape, 32, 32), ice[1:],
                   lambda x, y: 0.9 if x < 16 else 0.5 + (y < 12) * 0.2)
    tw = [(14, 9), (18, 15), (15, 20), (17, 24)][phase]
    pic.set(tw[0], tw[1], ice[4])
    pic.set(tw[0] + 1, tw[1], ice[3])
    pic.set(tw[0], tw[1] + 1, ice[3])
    art.outline(pic)
    return pic


# --- bags and wearables -------------------------------------------------------------------------
def sack(steps, strap=None, x0=8, w=16):
    pic = Picture(32, 32)
    art.ellipse_shaded(pic, 16, 19, w / 2 + 1, 8, steps)
    for y in range(6, 12):
        for x in range(13, 20):
            pic.set(x, y, steps[2] if x < 16 else steps[1])
    for x in range(12, 21):
        pic.set(x, 11, art.ramp("sand")[3] if strap is None else strap)
    return finish(pic)


def rucksack():
    leather = art.ramp("wood")[1:]
    pic = Picture(32, 32)
    objects.box(pic, 8, 7, 16, 5, 17, leather, 19)
    for y in range(12, 21):  # the flap and its buckle
        for x in range(10, 22):
            if y < 19 or 12 < x < 19:
                pic.set(x, y, leather[2] if y > 12 else leather[3])
    pic.set(15, 19, art.ramp("metal")[3])
    pic.set(16, 19, art.ramp("metal")[2])
    for x in (6, 25):
        for y in range(10, 24):
            pic.set(x, y, art.ramp("earth")[2])
    return finish(pic)


def basket():
    reed = art.ramp("sand")
    pic = Picture(32, 32)
    for y in range(14, 28):
        w = 11 - (y - 14) * 3 / 14
        for x in range(32):
            u = (x + 0.5 - 16) / w
            if abs(u) <= 1:
                weave = ((x // 2) + (y // 2)) % 2
                pic.set(x, y, art.pick(reed[1:], art.lit(u * 0.8, 0) + weave * 0.15 - 0.05,
                                        x, y, 0.3))
    for x in range(5, 28):
        pic.set(x, 13, reed[4])
        pic.set(x, 14, reed[2])
    for a in range(24):
        t = math.pi * a / 23
        pic.set(int(round(16 - 9 * math.cos(t))), int(round(13 - 9 * math.sin(t))), reed[3])
    return finish(pic)


def strongbox():
    return objects.chest(art.ramp("metal")[1:], art.ramp("gold"), art.ramp("gold"), 20, 6, 11)


def cap():
    leather = art.ramp("wood")
    pic = Picture(32, 32)
    art.ellipse_shaded(pic, 16, 18, 10, 8, leather[1:])
    for y in range(18, 27):
        for x in range(5, 28):
            pic.px[y * 32 + x] = (0, 0, 0, 0) if y > 20 else pic.px[y * 32 + x]
    for x in range(5, 28):
        pic.set(x, 20, leather[3])
        pic.set(x, 21, leather[1])
    for y in range(11, 20):
        pic.set(16, y, leather[1])
    return finish(pic)


def helm():
    metal = art.ramp("metal")
    pic = Picture(32, 32)
    art.ellipse_shaded(pic, 16, 16, 9, 10, metal[1:])
    for y in range(17, 27):  # the face opening and the nose guard
        for x in range(11, 22):
            if y > 18 and x != 16 and x != 15:
                pic.px[y * 32 + x] = (0, 0, 0, 0) if y < 25 else pic.px[y * 32 + x]
    for x in range(7, 26):
        pic.set(x, 16, metal[4] if x < 16 else metal[3])
    for y in range(6, 16):
        pic.set(16, y, metal[4])
    return finish(pic)


def charm():
    bone = art.ramp("bone")
    pic = Picture(32, 32)
    for a in range(40):  # the cord
        t = math.pi * a / 39
        pic.set(int(round(16 - 10 * math.cos(t))), int(round(17 - 11 * math.sin(t))),
                art.ramp("earth")[2])
    for (x, y) in ((15, 18), (16, 18), (15, 19), (16, 19), (15, 20), (16, 20), (16, 21),
                   (16, 22), (17, 23)):
        pic.set(x, y, bone[3] if x == 15 else bone[2])
    pic.set(6, 17, bone[3])
    pic.set(26, 17, bone[3])
    return finish(pic)


def _torso(steps, trim=None):
    pic = Picture(32, 32)
    shape = [(9, 6), (13, 5), (16, 8), (19, 5), (23, 6), (28, 11), (25, 15), (23, 13), (23, 27),
             (9, 27), (9, 13), (7, 15), (4, 11)]
    art.shade_mask(pic, art.poly_mask(shape, 32, 32), steps,
                   lambda x, y: 0.7 - (x - 8) * 0.018 + (0.1 if x < 10 else 0))
    if trim:
        for x in range(9, 24):
            pic.set(x, 26, trim[2])
    return pic


def vest():
    steps = art.ramp("cloth_green")[1:]
    pic = _torso(steps, art.ramp("wood"))
    for y in range(10, 26, 3):  # the quilting
        for x in range(10, 23):
            if pic.get(x, y)[3]:
                pic.set(x, y, steps[0])
    return finish(pic)


def ring_mail():
    steps = art.ramp("metal")[1:]
    pic = _torso(steps, art.ramp("wood"))
    for y in range(7, 26):
        for x in range(5, 27):
            if pic.get(x, y)[3] and (x + (y % 2)) % 2 == 0:
                pic.set(x, y, steps[0])
    return finish(pic)


def breeches():
    steps = art.ramp("wood")[1:]
    pic = Picture(32, 32)
    for poly in ([(9, 5), (23, 5), (24, 27), (18, 27), (16, 12), (14, 27), (8, 27)],):
        art.shade_mask(pic, art.poly_mask(poly, 32, 32), steps,
                       lambda x, y: 0.7 - (x - 8) * 0.02)
    for x in range(9, 24):
        pic.set(x, 6, art.ramp("earth")[1])
    return finish(pic)


def boots():
    steps = art.ramp("earth")[1:]
    pic = Picture(32, 32)
    for ox in (0, 10):
        poly = [(6 + ox, 6), (12 + ox, 6), (12 + ox, 21), (16 + ox, 23), (16 + ox, 27),
                (6 + ox, 27)]
        art.shade_mask(pic, art.poly_mask(poly, 32, 32), steps,
                       lambda x, y, ox=ox: 0.72 - (x - 6 - ox) * 0.04 + (y < 9) * 0.15)
    return finish(pic)


def blade_item(length, width, hilt, blade_steps):
    pic = Picture(32, 32)
    for i in range(length):
        x, y = 7 + i, 25 - i
        for k in range(-width, width + 1):
            pic.set(x + k, y + k, blade_steps[3] if k < 0 else blade_steps[2] if k == 0 else
                    blade_steps[1])
    for k in range(-3, 4):  # the guard
        pic.set(8 + k, 24 + k, hilt[3])
    for i in range(4):
        pic.set(5 - i + 2, 27 + i - 2, art.ramp("wood")[2])
    pic.set(4, 28, hilt[3])
    return finish(pic)


def axe():
    wd = art.ramp("wood")
    metal = art.ramp("metal")
    pic = Picture(32, 32)
    for i in range(22):
        pic.set(7 + i, 27 - i, wd[3])
        pic.set(8 + i, 27 - i, wd[1])
    head = [(17, 4), (26, 9), (27, 16), (21, 15), (18, 11)]
    art.shade_mask(pic, art.poly_mask(head, 32, 32), metal[1:],
                   lambda x, y: 0.85 if x + y < 26 else 0.5)
    return finish(pic)


def bow():
    wd = art.ramp("wood")
    pic = Picture(32, 32)
    for a in range(48):
        t = -1 + 2 * a / 47
        x = 8 + 11 * math.cos(t * 1.2)
        y = 16 + 12 * t
        pic.set(int(x), int(y), wd[3])
        pic.set(int(x) + 1, int(y), wd[1])
    for y in range(5, 28):
        pic.set(int(8 + 11 * math.cos(1.2)) + 0, y, art.ramp("bone")[3])
    return finish(pic)


def _line(pic, a, b, c, width=1):
    """A line of `width` px (1 or 2, the second px below) from a to b."""
    n = max(1, int(round(max(abs(b[0] - a[0]), abs(b[1] - a[1])))))
    for i in range(n + 1):
        t = i / n
        x, y = int(round(a[0] + (b[0] - a[0]) * t)), int(round(a[1] + (b[1] - a[1]) * t))
        pic.set(x, y, c)
        if width > 1:
            pic.set(x, y + 1, c)


def crossbow():
    """A crossbow lying corner to corner: the wooden stock from its butt at the lower left, the
    steel prod across its front at the upper right, bent back at its tips, the string drawn to
    the nut and a bolt in the groove."""
    wd, metal, bone = art.ramp("wood"), art.ramp("metal"), art.ramp("bone")
    pic = Picture(32, 32)

    def on_stock(t):  # a point along the stock's line, 0 at the butt, 1 at the front
        return (5 + 17 * t, 27 - 17 * t)
    # The butt, wider than the stock, lit along its top edge.
    butt = [(3, 26), (7, 22), (10, 25), (6, 29)]
    art.shade_mask(pic, art.poly_mask(butt, 32, 32), wd[1:], lambda x, y: 0.8 if x + y < 28 else 0.35)
    _line(pic, on_stock(0.2), on_stock(1.0), wd[1], 2)
    _line(pic, on_stock(0.2), on_stock(1.0), wd[3])
    # The string from the prod's tips to the nut, under the bolt.
    tip_a, tip_b, nut = (12, 4), (28, 20), on_stock(0.56)
    _line(pic, tip_a, nut, bone[2])
    _line(pic, tip_b, nut, bone[2])
    # The prod: two arms from the stock's front, bent back toward the butt at their tips.
    front = on_stock(0.98)
    for tip, bend in ((tip_a, (15, 5)), (tip_b, (27, 17))):
        _line(pic, front, bend, metal[2], 2)
        _line(pic, front, bend, metal[4])
        _line(pic, bend, tip, metal[2])
    # The bolt in its groove, its steel head past the prod; the trigger below the grip.
    _line(pic, nut, on_stock(1.12), wd[4])
    _line(pic, on_stock(1.12), on_stock(1.26), metal[4])
    pic.set(int(on_stock(1.26)[0]) + 1, int(on_stock(1.26)[1]), metal[3])
    grip = on_stock(0.36)
    _line(pic, (grip[0], grip[1] + 2), (grip[0] - 1, grip[1] + 4), metal[1])
    return finish(pic)


def buckler():
    wd = art.ramp("wood")
    pic = Picture(32, 32)
    art.ellipse_shaded(pic, 16, 16, 11, 11, wd[1:])
    for a in range(60):
        t = 2 * math.pi * a / 60
        pic.set(int(round(16 + 10.5 * math.cos(t) - 0.5)), int(round(16 + 10.5 * math.sin(t) -
                                                                      0.5)),
                art.ramp("metal")[2])
    art.ellipse_shaded(pic, 16, 16, 3, 3, art.ramp("metal")[1:])
    return finish(pic)


def ring():
    cu = [art.ramp("fire")[1], art.ramp("earth")[3], art.ramp("fire")[3], art.ramp("sand")[4]]
    pic = Picture(32, 32)
    for y in range(32):
        for x in range(32):
            d = math.hypot((x + 0.5 - 16) / 7, (y + 0.5 - 18) / 5)
            if 0.62 < d < 1:
                pic.set(x, y, cu[3] if y < 15 and x < 16 else cu[2] if y < 18 else cu[1])
    art.ellipse_shaded(pic, 16, 13, 2.5, 2, art.ramp("cloth_red")[1:])
    return finish(pic)


def gloves():
    wool = art.ramp("cloth_red")[1:]
    pic = Picture(32, 32)
    for ox in (0, 12):
        art.ellipse_shaded(pic, 10 + ox, 16, 5, 7, wool)
        art.ellipse_shaded(pic, 5 + ox, 14, 1.8, 3, wool)
        for x in range(6 + ox, 15 + ox):
            pic.set(x, 23, art.ramp("bone")[3])
            pic.set(x, 24, art.ramp("bone")[2])
    return finish(pic)


def cloak():
    steps = art.ramp("cloth_purple")[1:]
    pic = Picture(32, 32)
    art.shade_mask(pic, art.poly_mask([(12, 5), (20, 5), (27, 28), (5, 28)], 32, 32), steps,
                   lambda x, y: 0.75 - (x - 5) * 0.02 + (0.15 if (x // 3) % 2 else 0))
    pic.set(15, 7, art.ramp("gold")[3])
    pic.set(16, 7, art.ramp("gold")[2])
    return finish(pic)


def rod():
    wd = art.ramp("wood")
    pic = Picture(32, 32)
    for i in range(26):
        pic.set(4 + i, 28 - i, wd[3] if i < 20 else wd[2])
    for y in range(3, 22):  # the line with its float
        pic.set(29, y, art.ramp("bone")[2])
    art.ellipse_shaded(pic, 29.5, 22, 1.6, 1.6, art.ramp("cloth_red")[1:])
    art.ellipse_shaded(pic, 9, 21, 2.5, 2.5, art.ramp("metal")[1:])
    return finish(pic)


def wand(gem="fire"):
    """A wooden wand with its element's gem at the tip."""
    pic = Picture(32, 32)
    wd = art.ramp("wood")
    for i in range(18):
        pic.set(7 + i, 25 - i, wd[3])
        pic.set(8 + i, 25 - i, wd[1])
    art.ellipse_shaded(pic, 25, 8, 3.2, 3.2, art.ramp(gem)[1:])
    pic.set(24, 7, art.ramp(gem)[4])
    return finish(pic)


# The wands of each element: id -> (name, the gem's ramp).
WANDS = {915: ("wand_of_embers", "fire"), 916: ("wand_of_sparks", "energy"),
         917: ("wand_of_dusk", "death"), 918: ("wand_of_frost", "ice"),
         919: ("wand_of_stone", "earth"), 920: ("wand_of_thorns", "grass"),
         921: ("wand_of_dawn", "holy"), 922: ("wand_of_gales", "stone")}


def animated(folder, name, make, phases, ms):
    return one(folder, name, art.strip([make(p) for p in range(phases)]), phases, ms)


def pictures():
    """{id: item pictures} of the things without map art."""
    out = {}
    out[600] = one("container", "leather_bag", sack(art.ramp("wood")[1:]))
    out[601] = one("container", "rucksack", rucksack())
    out[602] = one("container", "reed_basket", basket())
    out[605] = one("container", "strongbox", strongbox())
    for item_id, name, ramp_name, seed in ((650, "copper", "fire", 1), (651, "silver", "metal", 2),
                                           (652, "gold", "gold", 3)):
        steps = art.ramp(ramp_name)
        if ramp_name == "fire":
            steps = [art.ramp("earth")[0], art.ramp("fire")[1], art.ramp("earth")[3],
                     art.ramp("fire")[3], art.ramp("sand")[4]]
        out[item_id] = entries("by_count", [(n, "stack/%s_%d" % (name, n), coins(steps[1:], n,
                                                                                  seed))
                                            for n in COIN_COUNTS])
    out[653] = entries("by_count", [(n, "stack/arrow_%d" % n, arrows(n)) for n in (1, 3, 10)])
    out[654] = entries("by_count", [(n, "stack/bolt_%d" % n, arrows(n, True))
                                    for n in (1, 3, 10)])
    out[655] = entries("by_count", [(n, "stack/pebble_%d" % n, pebble_stack(n))
                                    for n in (1, 3, 10)])
    for item_id, name, draw, spots in (
            (656, "apple", apple, [(16, 18), (11, 22), (21, 22)]),
            (657, "loaf", loaf, [(16, 18), (14, 22), (18, 13)]),
            (658, "marsh_cap", mushroom, [(15, 15), (21, 19), (10, 19)]),
            (659, "smoked_fish", fish, [(15, 16), (17, 21), (13, 11)])):
        out[item_id] = entries("by_count", [(n, "stack/%s_%d" % (name, n), food(draw, n, spots))
                                            for n in (1, 2, 3)])
    for item_id, name, make in ((700, "vial", vial), (701, "jug", jug), (702, "bucket", bucket),
                                (703, "trough", trough)):
        out[item_id] = entries("by_fluid", [(code, "fluid/%s_%s" % (name, fname), make(code))
                                            for code, fname, _ in FLUIDS])
    for item_id, name, seed, default in ((710, "blood_splash", 141, 2), (711, "puddle", 143, 1),
                                         (712, "slime_smear", 145, 4)):
        out[item_id] = entries("by_fluid", [(code, "fluid/%s_%s" % (name, fname),
                                             splash(code, seed, default))
                                            for code, fname, _ in FLUIDS])
    out[750] = one("rune", "blank", rune(None, []))
    for item_id, name, ramp_name in ((751, "cinder", "fire"), (752, "static", "energy"),
                                     (753, "doom", "death"), (754, "ward", "holy"),
                                     (755, "mend", "poison")):
        glyph_ramp = ramp_name if ramp_name != "death" else "cloth_purple"
        out[item_id] = one("rune", name, rune(glyph_ramp, GLYPHS[name]))
    for item_id, name, liquid, size in ((780, "lesser_health", "cloth_red", 0),
                                        (781, "health", "cloth_red", 2),
                                        (782, "lesser_mana", "cloth_blue", 0),
                                        (783, "mana", "cloth_blue", 2),
                                        (784, "vigour", "cloth_yellow", 1)):
        out[item_id] = entries("by_count", [(n, "potion/%s_%d" % (name, n),
                                             potion(liquid, size, n)) for n in (1, 2, 3)])
    out[800] = animated("light", "torch", torch, objects.FLAME_PHASES, objects.FLAME_MS)
    out[801] = animated("light", "lantern", lantern, objects.FLAME_PHASES, 260)
    out[802] = animated("light", "candle", candle, objects.FLAME_PHASES, 180)
    out[806] = animated("light", "glow_crystal", crystal, 4, 300)
    wear = {
        900: ("leather_cap", cap()), 901: ("iron_helm", helm()), 902: ("bone_charm", charm()),
        903: ("padded_vest", vest()), 904: ("ring_mail", ring_mail()),
        905: ("leather_breeches", breeches()), 906: ("wading_boots", boots()),
        907: ("short_sword", blade_item(17, 1, art.ramp("gold"), art.ramp("metal"))),
        908: ("woodcutters_axe", axe()), 909: ("ash_bow", bow()),
        910: ("oaken_buckler", buckler()), 911: ("copper_band", ring()),
        912: ("wool_gloves", gloves()), 913: ("travellers_cloak", cloak()),
        914: ("fishing_rod", rod()), 923: ("hunting_crossbow", crossbow()),
    }
    for item_id, (name, gem) in WANDS.items():
        wear[item_id] = (name, wand(gem))
    for item_id, (name, pic) in wear.items():
        out[item_id] = one("wear", name, pic)
    return out
