"""Furniture, the fixed containers, light sources that stand in the world, and corpses."""

import math

from lib.picture import Picture
from . import art

FLAME_PHASES = 4
FLAME_MS = 140


def box(pic, x0, y0, w, top, front, steps, seed=1, grain=True):
    """A box seen from the south: a lit top `top` rows deep over a front `front` rows high."""
    f = art.wrap_field(seed, 64, 3, 2)
    for y in range(y0, y0 + top + front):
        for x in range(x0, x0 + w):
            g = (f(x, y * 3) - 0.5) * 0.3 if grain else 0
            if y < y0 + top:
                v = 0.78 + g - (0.12 if x == x0 + w - 1 else 0)
                if y == y0 or x == x0:
                    v = 1.0
            else:
                v = 0.45 + g - (y - y0 - top) * 0.015
                if y == y0 + top:
                    v = 0.3
                if x == x0 + w - 1:
                    v -= 0.2
            pic.set(x, y, art.pick(steps, v, x, y, 0.4))


def flame(pic, cx, base, height, width, phase, seed):
    """A flame licking upwards; its noise climbs one period over the phases so it loops."""
    fire = art.ramp("fire")
    f = art.wrap_field(seed, 64, 3, 2)
    lift = phase * 64 // FLAME_PHASES
    for y in range(int(base - height) - 1, int(base) + 1):
        t = (base - y) / height  # 0 at the foot, 1 at the tip
        if t < 0 or t > 1.15:
            continue
        for x in range(int(cx - width) - 1, int(cx + width) + 2):
            n = f(x * 2, y * 2 + lift)
            sway = math.sin(t * 3 + phase * math.pi / 2) * width * 0.25 * t
            half = width * (1 - t) ** 0.8 * (0.75 + n * 0.5) if t < 1 else 0
            u = abs(x + 0.5 - cx - sway)
            if u > half + 0.3 and not (t > 0.8 and n > 0.7 and u < 1.2):
                continue
            heat = 1 - u / (half + 1) - t * 0.45 + (n - 0.5) * 0.4
            step = 4 if heat > 0.62 else 3 if heat > 0.38 else 2 if heat > 0.15 else 1
            pic.set(x, y, fire[step])


def glow(pic, cx, cy, r, steps, alpha=70):
    """A soft halo of light: a few rings of rising alpha towards the centre."""
    for y in range(int(cy - r), int(cy + r) + 1):
        for x in range(int(cx - r), int(cx + r) + 1):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy) / r
            if d < 1 and 0 <= x < pic.w and 0 <= y < pic.h and pic.get(x, y)[3] == 0:
                a = int(alpha * (1 - d) ** 1.5 / 16) * 16
                if a > 0:
                    pic.px[y * pic.w + x] = steps[3] + (a,)


def table():
    wd = art.ramp("wood")
    pic = Picture(32, 32)
    art.soft_shadow(pic, 19, 27, 13, 3.5)
    for lx in (4, 25):
        for y in range(17, 29):
            pic.set(lx, y, wd[3])
            pic.set(lx + 1, y, wd[2])
            pic.set(lx + 2, y, wd[1])
    box(pic, 2, 6, 28, 10, 4, wd[1:], 3)
    art.outline(pic)
    return pic


def bench():
    wd = art.ramp("wood")
    pic = Picture(32, 32)
    art.soft_shadow(pic, 18, 25, 13, 3)
    for lx in (5, 24):
        for y in range(18, 26):
            pic.set(lx, y, wd[2])
            pic.set(lx + 1, y, wd[1])
    box(pic, 2, 13, 28, 4, 3, wd[1:], 5)
    art.outline(pic)
    return pic


def chair():
    """A chair seen from the south with its back on the west side: its sitter faces east."""
    wd = art.ramp("wood")
    pic = Picture(32, 32)
    art.soft_shadow(pic, 17, 26, 9, 3)
    for lx, y0 in ((9, 18), (22, 18), (11, 20), (20, 20)):  # the back legs stand higher
        for y in range(y0, y0 + 8 - (y0 - 18)):
            pic.set(lx, y, wd[2])
            pic.set(lx + 1, y, wd[1])
    box(pic, 9, 14, 15, 5, 3, wd[1:], 9)
    for y in range(3, 18):  # the back rises from the seat's west edge
        pic.set(8, y, wd[3])
        pic.set(9, y, wd[2])
        pic.set(10, y, wd[1])
    for y in (5, 9):  # two cross rails
        for x in range(8, 11):
            pic.set(x, y, wd[3] if x == 8 else wd[2])
    art.outline(pic)
    return pic


def signpost():
    wd = art.ramp("wood")
    pic = Picture(32, 32)
    art.soft_shadow(pic, 19, 29, 6, 2)
    for y in range(6, 30):
        pic.set(15, y, wd[3])
        pic.set(16, y, wd[2])
        pic.set(17, y, wd[1])
    sign = [(4, 7), (24, 7), (28, 11), (24, 15), (4, 15)]
    mask = art.poly_mask(sign, 32, 32)
    art.shade_mask(pic, mask, wd[1:], lambda x, y: 0.72 - (y - 7) * 0.03 +
                   (0.1 if y == 7 else 0))
    for x in range(7, 22, 2):  # carved letters
        pic.set(x, 10, wd[0] if x % 4 else wd[1])
        pic.set(x + 1, 12, wd[1])
    art.outline(pic)
    return pic


def notice_board():
    wd = art.ramp("wood")
    paper = art.ramp("bone")
    pic = Picture(32, 32)
    box(pic, 4, 5, 24, 2, 17, wd[1:], 7)
    for (x0, y0, w, h) in ((7, 9, 7, 8), (16, 8, 8, 6), (17, 16, 6, 5)):
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                c = paper[3] if (y - y0) % 2 == 0 or x == x0 else paper[2]
                if (y - y0) % 2 == 1 and x0 < x < x0 + w - 1 and (x + y) % 3:
                    c = paper[1]
                pic.set(x, y, c)
        pic.set(x0 + w // 2, y0, art.ramp("cloth_red")[3])
    for x in (8, 24):  # the posts below
        for y in range(24, 30):
            pic.set(x, y, wd[2])
            pic.set(x + 1, y, wd[1])
    art.drop_shadow(pic, 1, 1)
    art.outline(pic)
    return pic


def chest(steps, band, lock, w=24, x0=4, y0=8):
    pic = Picture(32, 32)
    art.soft_shadow(pic, x0 + w / 2 + 3, y0 + 20, w / 2 + 1, 3.5)
    box(pic, x0, y0, w, 7, 13, steps, 9)
    for bx in (x0 + 3, x0 + w - 5):
        for y in range(y0, y0 + 20):
            pic.set(bx, y, band[3] if y < y0 + 7 else band[2])
            pic.set(bx + 1, y, band[1])
    for x in range(x0, x0 + w):
        pic.set(x, y0 + 7, band[1])
    cx = x0 + w // 2
    for y in range(y0 + 7, y0 + 11):
        for x in range(cx - 2, cx + 2):
            pic.set(x, y, lock[3] if x < cx else lock[2])
    pic.set(cx - 1, y0 + 9, lock[0])
    art.outline(pic)
    return pic


def depot_chest():
    return chest(art.ramp("wood")[1:], art.ramp("metal"), art.ramp("gold"), 26, 3, 7)


def anvil():
    metal = art.ramp("metal")
    wd = art.ramp("wood")
    pic = Picture(32, 32)
    art.soft_shadow(pic, 19, 28, 11, 3)
    box(pic, 9, 19, 14, 3, 8, wd[1:], 11)
    shape = [(3, 9), (24, 9), (28, 11), (24, 13), (20, 14), (19, 19), (13, 19), (12, 14),
             (7, 13), (3, 11)]
    art.shade_mask(pic, art.poly_mask(shape, 32, 32), metal[1:],
                   lambda x, y: 0.95 if y < 11 else 0.5 - (x - 12) * 0.02)
    art.outline(pic)
    return pic


def _round_basin(pic, cx, cy, rx, ry, height, steps, inner):
    """A round stone basin: its wall, its rim and what it holds (a list of colours by depth)."""
    for y in range(int(cy - ry) - 1, int(cy + ry + height) + 2):
        for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
            dx = (x + 0.5 - cx) / rx
            if abs(dx) > 1:
                continue
            h = math.sqrt(1 - dx * dx) * ry
            if cy <= y + 0.5 <= cy + h + height and y + 0.5 >= cy:
                v = art.lit(dx * 0.9, 0.2) - (y - cy) * 0.02
                if (y - int(cy) + (x // 5) * 2) % 5 == 0:
                    v -= 0.2
                pic.set(x, y, art.pick(steps, v, x, y, 0.4))
    for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
        for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
            dx, dy = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
            d = math.hypot(dx, dy)
            if d <= 1:
                if d > 0.78:
                    pic.set(x, y, steps[-1] if dy < 0.2 and dx < 0.3 else steps[1])
                else:
                    pic.set(x, y, inner(x, y, d, dx, dy))


def well():
    st = art.ramp("stone")
    water = art.ramp("water")
    wd = art.ramp("wood")
    pic = Picture(32, 32)
    art.soft_shadow(pic, 19, 27, 13, 4)
    _round_basin(pic, 15.5, 15, 12, 6.5, 10, st[1:],
                 lambda x, y, d, dx, dy: water[0] if dy < -0.2 else water[1] if d > 0.4 or
                 (x + y) % 4 else water[3])
    for px in (4, 26):  # the posts and the beam with its rope
        for y in range(2, 18):
            pic.set(px, y, wd[3])
            pic.set(px + 1, y, wd[1])
    for x in range(4, 28):
        pic.set(x, 2, wd[4])
        pic.set(x, 3, wd[2])
    for y in range(4, 13):
        pic.set(16, y, art.ramp("sand")[3])
    box(pic, 14, 12, 5, 1, 3, wd[1:], 13)
    art.outline(pic)
    return pic


def fountain(phase):
    st = art.ramp("stone")
    water = art.ramp("water")
    pic = Picture(32, 32)
    art.soft_shadow(pic, 19, 28, 14, 4)

    def inner(x, y, d, dx, dy):
        ring = (d * 6 - phase * 0.5) % 1.5 < 0.4
        return water[4] if ring and d > 0.25 else water[2] if dy > 0 else water[1]
    _round_basin(pic, 15.5, 18, 13.5, 6, 7, st[1:], inner)
    for y in range(6, 19):  # the column in the middle
        for x in range(14, 18):
            pic.set(x, y, [st[4], st[3], st[2], st[1]][x - 14])
    # the jet, falling back in drops that move with the phase
    for k in range(8):
        t = ((k / 8.0) + phase / 4.0 / 2) % 1.0
        for side in (-1, 1):
            x = int(round(15.5 + side * (1 + t * 9)))
            y = int(round(5 + (t * 2 - 0.6) ** 2 * 30 - 3))
            if y < 22:
                pic.set(x, y, water[4] if k % 2 else water[3])
    pic.set(15, 4, water[4])
    pic.set(16, 4, water[4])
    pic.set(15, 5, water[3])
    art.outline(pic)
    return pic


def crate():
    wd = art.ramp("wood")
    pic = Picture(32, 32)
    art.soft_shadow(pic, 19, 28, 13, 3.5)
    box(pic, 4, 6, 24, 7, 16, wd[1:], 15)
    for i in range(16):  # the cross brace on the front
        for x in (5 + i * 22 // 16, 26 - i * 22 // 16):
            pic.set(x, 14 + i * 8 // 16 * 2 // 2 + i // 2, wd[3])
    for x in range(4, 28):
        pic.set(x, 13, wd[1])
        pic.set(x, 14, wd[4])
    art.outline(pic)
    return pic


def barrel():
    wd = art.ramp("wood")
    metal = art.ramp("metal")
    pic = Picture(32, 32)
    art.soft_shadow(pic, 19, 28, 11, 3.5)
    for y in range(9, 29):
        bulge = 1 + 0.12 * math.sin((y - 9) / 20 * math.pi)
        for x in range(32):
            u = (x + 0.5 - 16) / (9.5 * bulge)
            if abs(u) > 1:
                continue
            v = art.lit(u * 0.9, 0.0) + (0.1 if int((u + 1) * 4) % 2 else 0)
            c = art.pick(wd[1:], v, x, y, 0.4)
            if y in (12, 13, 24, 25):
                c = metal[3] if y in (12, 24) and u < 0.3 else metal[1]
            pic.set(x, y, c)
    for y in range(5, 12):  # the lid
        for x in range(32):
            dx, dy = (x + 0.5 - 16) / 9.5, (y + 0.5 - 9) / 3.2
            if dx * dx + dy * dy <= 1:
                pic.set(x, y, wd[3] if dx * dx + dy * dy < 0.6 else wd[2])
    art.outline(pic)
    return pic


def wall_torch(phase):
    pic = Picture(32, 32)
    metal = art.ramp("metal")
    wd = art.ramp("wood")
    glow(pic, 18, 8, 14, art.ramp("fire"), 90)
    for y in range(12, 24):  # the handle, tilted out of its bracket
        x = 17 - (y - 12) // 4
        pic.set(x, y, wd[3])
        pic.set(x + 1, y, wd[1])
    for x in range(12, 20):
        pic.set(x, 20, metal[3])
        pic.set(x, 21, metal[1])
    pic.set(17, 11, wd[0])
    pic.set(18, 11, wd[1])
    flame(pic, 17.5, 12, 10, 3.2, phase, 111)
    return pic


def campfire(phase):
    pic = Picture(32, 32)
    st = art.ramp("stone")
    wd = art.ramp("wood")
    glow(pic, 16, 16, 16, art.ramp("fire"), 80)
    for k in range(8):  # the ring of stones
        a = k / 8 * 2 * math.pi
        art.ellipse_shaded(pic, 16 + 10 * math.cos(a), 21 + 5 * math.sin(a), 2.6, 2, st[1:])
    for (x0, y0, x1, y1) in ((8, 24, 23, 18), (9, 18, 24, 24), (12, 26, 19, 16)):
        n = 20
        for i in range(n + 1):
            x = int(round(x0 + (x1 - x0) * i / n))
            y = int(round(y0 + (y1 - y0) * i / n))
            pic.set(x, y, wd[3])
            pic.set(x, y + 1, wd[1])
    flame(pic, 16, 22, 15, 5.5, phase, 113)
    flame(pic, 12.5, 22, 8, 2.5, (phase + 1) % FLAME_PHASES, 115)
    flame(pic, 19.5, 22, 9, 2.5, (phase + 2) % FLAME_PHASES, 117)
    return pic


def lamp_post(phase):
    pic = Picture(32, 32)
    metal = art.ramp("metal")
    holy = art.ramp("holy")
    art.soft_shadow(pic, 19, 30, 6, 2)
    for y in range(9, 30):
        pic.set(15, y, metal[3])
        pic.set(16, y, metal[2])
        pic.set(17, y, metal[1])
    for x in range(12, 21):
        pic.set(x, 29, metal[2])
    for y in range(2, 10):  # the lantern on top, its panes lit by the flame
        for x in range(12, 21):
            edge = x in (12, 20) or y in (2, 9)
            pic.set(x, y, metal[2] if edge else holy[3 + (phase % 2) * ((x + y) % 2)])
    pic.set(16, 5, holy[4])
    pic.set(16, 6, art.ramp("fire")[4 - (phase == 2)])
    art.outline(pic)
    glow(pic, 16.5, 6, 13, holy, 60 + 10 * (phase % 2))
    return pic


# --- corpses ------------------------------------------------------------------------------------
def _blood(pic, cx, cy, rx, ry, seed):
    b = art.ramp("blood")
    f = art.wrap_field(seed, 64, 3, 2)
    for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
        for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
            d = math.hypot((x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry) + (f(x, y) - 0.5) * 0.6
            if d < 1:
                pic.set(x, y, b[3] if d < 0.3 and (x + y) % 3 == 0 else b[1] if d > 0.7 else b[2])


def adventurer():
    pic = Picture(32, 32)
    _blood(pic, 19, 21, 9, 4, 121)
    skin = art.ramp("skin_medium")[1:]
    tunic = art.ramp("cloth_blue")[1:]
    legs = art.ramp("earth")[1:]
    art.ellipse_shaded(pic, 14, 17, 6, 4, tunic)      # the body lying east-west
    art.ellipse_shaded(pic, 22, 18, 5, 2.6, legs)
    art.ellipse_shaded(pic, 6.5, 16, 3, 3, skin)        # the head
    for x in range(4, 9):
        pic.set(x, 13, art.ramp("wood")[2])          # hair
    art.ellipse_shaded(pic, 13, 12, 3.5, 1.6, skin)     # an arm flung out
    art.outline(pic)
    return pic


def _beast(pic, cx, cy, rx, ry, fur, head, tail=None, legs=0):
    art.ellipse_shaded(pic, cx, cy, rx, ry, fur)
    art.ellipse_shaded(pic, head[0], head[1], head[2], head[3], fur)
    for k in range(legs):
        lx = int(cx - rx * 0.5 + k * rx * 0.4)
        for y in range(int(cy - ry) - 3, int(cy - ry) + 1):
            pic.set(lx, y, fur[1])
            pic.set(lx + 1, y, fur[0])
    if tail:
        for i, (x, y) in enumerate(tail):
            pic.set(x, y, fur[1] if i % 2 else fur[2])


def rat():
    pic = Picture(32, 32)
    _blood(pic, 17, 19, 6, 3, 123)
    fur = art.ramp("cloth_grey")[1:]
    _beast(pic, 16, 17, 5, 3, fur, (10, 17, 2.5, 2), legs=3,
           tail=[(21 + i, 18 + (i % 3 == 0)) for i in range(8)])
    pic.set(9, 16, art.ramp("cloth_red")[3])
    art.outline(pic)
    return pic


def wolf():
    pic = Picture(32, 32)
    _blood(pic, 16, 21, 11, 4, 125)
    fur = art.ramp("stone")[1:]
    _beast(pic, 17, 18, 9, 4.5, fur, (6, 17, 4, 3), legs=4,
           tail=[(26 + i, 16 + i // 2) for i in range(5)])
    for x in (4, 6):
        pic.set(x, 13, fur[1])  # ears
    pic.set(3, 18, art.ramp("bone")[3])  # a tooth
    art.outline(pic)
    return pic


def toad():
    pic = Picture(32, 32)
    slime = art.ramp("poison")
    for y in range(16, 24):
        for x in range(9, 25):
            if math.hypot((x - 17) / 8, (y - 20) / 3.5) < 1 and (x + y) % 2:
                pic.set(x, y, slime[1])
    skin = art.ramp("cloth_green")[1:]
    art.ellipse_shaded(pic, 16, 17, 7, 4.5, skin)
    belly = art.ramp("sand")[1:]
    art.ellipse_shaded(pic, 16, 18, 4.5, 2.6, belly)  # lying on its back
    for (x0, y0, x1, y1) in ((10, 15, 6, 11), (22, 15, 26, 11), (11, 20, 6, 23),
                             (21, 20, 26, 23)):
        for i in range(5):
            pic.set(x0 + (x1 - x0) * i // 4, y0 + (y1 - y0) * i // 4, skin[1])
    art.outline(pic)
    return pic


def bone_heap():
    pic = Picture(32, 32)
    art.soft_shadow(pic, 18, 24, 11, 3)
    bone = art.ramp("bone")
    for (x0, y0, x1, y1) in ((6, 22, 22, 17), (9, 17, 25, 23), (12, 24, 27, 21), (5, 19, 14, 25)):
        n = 16
        for i in range(n + 1):
            x = int(round(x0 + (x1 - x0) * i / n))
            y = int(round(y0 + (y1 - y0) * i / n))
            pic.set(x, y, bone[3])
            pic.set(x, y + 1, bone[1])
        for (x, y) in ((x0, y0), (x1, y1)):
            pic.set(x - 1, y, bone[3])
            pic.set(x + 1, y + 1, bone[2])
    art.ellipse_shaded(pic, 17, 14, 4.5, 4, bone[1:])  # the skull
    pic.set(15, 14, bone[0])
    pic.set(16, 14, bone[0])
    pic.set(18, 14, bone[0])
    pic.set(19, 14, bone[0])
    pic.set(17, 16, bone[1])
    art.outline(pic)
    return pic


def troll():
    pic = Picture(64, 32)
    _blood(pic, 34, 22, 22, 6, 127)
    skin = art.ramp("cloth_green")[1:]
    hide = art.ramp("earth")[1:]
    art.ellipse_shaded(pic, 32, 18, 15, 7, skin)
    art.ellipse_shaded(pic, 34, 19, 9, 4, hide)     # a loincloth
    art.ellipse_shaded(pic, 50, 19, 8, 3.5, skin)   # legs
    art.ellipse_shaded(pic, 13, 16, 6, 5, skin)     # head
    for x, y in ((9, 13), (10, 12), (16, 12), (17, 11)):
        pic.set(x, y, art.ramp("bone")[3])        # tusks and horns
    art.ellipse_shaded(pic, 27, 9, 8, 2.5, skin)    # an arm
    for k in range(3):
        pic.set(18 + k, 8 + k % 2, art.ramp("wood")[2])
    art.outline(pic)
    return pic


def art_table():
    flames = lambda make: [art.strip([make(p) for p in range(FLAME_PHASES)])]
    return {
        550: ("furniture", "oak_table", [table()], "x", 1, 500),
        551: ("furniture", "bench", [bench()], "x", 1, 500),
        558: ("furniture", "chair", [chair()], "x", 1, 500),
        552: ("furniture", "signpost", [signpost()], "x", 1, 500),
        553: ("furniture", "notice_board", [notice_board()], "x", 1, 500),
        554: ("furniture", "depot_chest", [depot_chest()], "x", 1, 500),
        555: ("furniture", "anvil", [anvil()], "x", 1, 500),
        556: ("furniture", "well", [well()], "x", 1, 500),
        557: ("furniture", "fountain", flames(fountain), "x", FLAME_PHASES, 220),
        603: ("container", "crate", [crate()], "x", 1, 500),
        604: ("container", "barrel", [barrel()], "x", 1, 500),
        803: ("light", "wall_torch", flames(wall_torch), "x", FLAME_PHASES, FLAME_MS),
        804: ("light", "campfire", flames(campfire), "x", FLAME_PHASES, FLAME_MS),
        805: ("light", "lamp_post", flames(lamp_post), "x", FLAME_PHASES, 260),
        850: ("corpse", "adventurer", [adventurer()], "x", 1, 500),
        851: ("corpse", "rat", [rat()], "x", 1, 500),
        852: ("corpse", "wolf", [wolf()], "x", 1, 500),
        853: ("corpse", "bog_toad", [toad()], "x", 1, 500),
        854: ("corpse", "bone_heap", [bone_heap()], "x", 1, 500),
        855: ("corpse", "marsh_troll", [troll()], "x", 1, 500),
    }
