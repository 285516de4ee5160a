"""Walls, fences, doors, windows and the passages up and down (stairs, ladders, holes).

A wall piece is one tile: a lit top (the cap) over a face that looks south, the way the camera
sees the world. East-west pieces repeat along x, north-south pieces along y.
"""

import math

from lib.picture import Picture
from . import art

CAP = 10  # rows of the cap on an east-west wall


def _cap(pic, x0, y0, w, h, steps, seed, slab=16, vertical=False):
    """The top of a wall: slabs lit evenly, a bright edge towards the light."""
    f = art.wrap_field(seed, 64, 4, 2)
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            u = (y - y0) if vertical else (x - x0)
            joint = (u % slab) == slab - 1
            v = 0.66 + (f(x, y) - 0.5) * 0.35
            c = art.pick(steps[2:], v, x, y, 0.6)
            if joint:
                c = steps[1]
            if (not vertical and y == y0) or (vertical and x == x0):
                c = steps[-1]
            if (not vertical and y == y0 + h - 1) or (vertical and x == x0 + w - 1):
                c = steps[1]
            pic.set(x, y, c)


def _bricks(pic, x0, y0, w, h, steps, mortar, seed, course=6, brick=12, shift=0):
    """A face of brick courses: each brick lit on its top, dark at its foot."""
    f = art.wrap_field(seed, 64, 4, 2)
    for y in range(y0, y0 + h):
        row, yy = (y - y0) // course, (y - y0) % course
        off = (row % 2) * (brick // 2) + shift
        for x in range(x0, x0 + w):
            k = (x - x0 + off) // brick
            xx = (x - x0 + off) % brick
            if yy == course - 1 or xx == brick - 1:
                pic.set(x, y, mortar)
                continue
            tone = (art.rnd(seed, k, row) - 0.5) * 0.25
            v = 0.45 + tone + (f(x, y) - 0.5) * 0.3
            if yy == 0:
                v += 0.22
            elif yy == course - 2:
                v -= 0.2
            if xx == 0:
                v += 0.1
            elif xx == brick - 2:
                v -= 0.12
            pic.set(x, y, art.pick(steps[1:], v, x, y, 0.5))


def _foot(pic, y, steps):
    for x in range(pic.w):
        if pic.get(x, y)[3]:
            pic.set(x, y, steps[0])


def stone_ew(variant):
    st = art.ramp("stone")
    pic = Picture(32, 32)
    _cap(pic, 0, 0, 32, CAP, st, 31 + variant)
    _bricks(pic, 0, CAP, 32, 32 - CAP, st, st[1], 33 + variant, shift=variant * 5)
    _foot(pic, 31, st)
    return pic


def stone_ns(variant):
    st = art.ramp("stone")
    pic = Picture(32, 32)
    _cap(pic, 7, 0, 18, 32, st, 35 + variant, vertical=True)
    # the east side of the wall, in shade, and its shadow on the ground
    for y in range(32):
        for x in range(25, 28):
            pic.set(x, y, st[1] if x == 27 or (y + variant * 3) % 6 == 5 else st[2])
        pic.set(28, y, st[0])
        for x in range(29, 32):
            pic.px[y * 32 + x] = art.SHADOW + (art.SHADOW_ALPHA,)
    return pic


def stone_corner():
    st = art.ramp("stone")
    pic = stone_ew(0)
    # a square capstone where two walls meet
    _cap(pic, 6, 0, 20, CAP, st, 39, slab=20)
    for y in range(CAP):
        pic.set(6, y, st[-1])
        pic.set(25, y, st[1])
    for x in range(6, 26):
        pic.set(x, CAP, st[1])
    return pic


def pillar():
    st = art.ramp("stone")
    pic = Picture(32, 32)
    art.soft_shadow(pic, 20, 29, 10, 3)
    for y in range(6, 30):
        for x in range(10, 23):
            n = (x + 0.5 - 16.5) / 7.0
            v = art.lit(n * 0.95, 0.0) - 0.05 + (0.08 if y % 8 == 0 else 0)
            pic.set(x, y, art.pick(st[1:], v, x, y, 0.6))
    for x in range(8, 25):  # capital and base, wider than the shaft
        for y in (4, 5, 6):
            pic.set(x, y, st[4] if y == 4 else st[3] if x < 20 else st[2])
        for y in (27, 28, 29):
            pic.set(x, y, st[3] if y == 27 else st[2] if x < 20 else st[1])
    _cap(pic, 9, 1, 15, 3, st, 41)
    art.outline(pic)
    return pic


def _logs(pic, x0, y0, w, h, seed):
    wd = art.ramp("wood")
    f = art.wrap_field(seed, 64, 4, 2)
    course = 6
    for y in range(y0, y0 + h):
        yy = (y - y0) % course
        ny = (yy + 0.5) / course * 2 - 1
        for x in range(x0, x0 + w):
            v = art.lit(0.0, ny * 0.85) + (f(x * 1, y * 4) - 0.5) * 0.3
            c = art.pick(wd[1:], v, x, y, 0.5)
            if yy == course - 1:
                c = wd[0]
            pic.set(x, y, c)


def timber_ew(variant):
    wd = art.ramp("wood")
    pic = Picture(32, 32)
    _cap(pic, 0, 0, 32, 6, wd, 43 + variant)
    _logs(pic, 0, 6, 32, 26, 45 + variant)
    # upright posts where the logs are pinned
    post = 4 + variant * 16
    for y in range(6, 32):
        for x in range(post, post + 4):
            pic.set(x, y, [wd[3], wd[2], wd[2], wd[1]][x - post])
    _foot(pic, 31, wd)
    return pic


def timber_ns(variant):
    wd = art.ramp("wood")
    pic = Picture(32, 32)
    _cap(pic, 8, 0, 16, 32, wd, 47 + variant, slab=32, vertical=True)
    for y in range(32):
        for x in range(24, 27):
            pic.set(x, y, wd[1] if x == 26 else wd[2])
        pic.set(27, y, wd[0])
        for x in range(28, 31):
            pic.px[y * 32 + x] = art.SHADOW + (art.SHADOW_ALPHA,)
        if (y + variant * 7) % 11 == 0:  # pegs through the top beams
            pic.set(15, y, wd[4])
            pic.set(16, y, wd[1])
    return pic


def rock_face(variant):
    st = art.ramp("stone")
    e = art.ramp("earth")
    f = art.wrap_field(51 + variant, 64, 8, 3)
    g = art.wrap_field(53, 64, 4, 2)
    pic = Picture(32, 32)
    steps = [st[0], st[1], e[2], st[2], st[3], st[4]]
    for y in range(32):
        for x in range(32):
            gx = x + 32 * variant
            top = 8 + f(gx, 0) * 6
            if y < top:
                v = 0.7 + (g(gx, y) - 0.5) * 0.4
            else:
                # a rough face of boulders: the noise's slope gives the light
                dx = f(gx + 1, y) - f(gx - 1, y)
                dy = f(gx, y + 1) - f(gx, y - 1)
                v = 0.42 - (dx + dy) * 4.0 + (g(gx, y) - 0.5) * 0.3 - (y - top) * 0.008
                if abs(f(gx, y * 2) - 0.5) < 0.02:
                    v = 0.05
            if abs(y - top) < 1:
                v = 0.1
            pic.set(x, y, art.pick(steps, v, x, y, 0.6))
    _foot(pic, 31, st)
    return pic


def fence():
    wd = art.ramp("wood")
    pic = Picture(32, 32)
    for k, x0 in enumerate((1, 9, 17, 25)):
        top = 6 + (k % 2) * 2
        for y in range(top, 30):
            for x in range(x0, x0 + 5):
                if y < top + 3 and abs(x - (x0 + 2)) > (y - top) + 0:
                    continue
                v = [0.9, 0.7, 0.55, 0.4, 0.25][x - x0] + (0.05 if (y * 3 + k) % 7 else -0.1)
                pic.set(x, y, art.pick(wd[1:], v, x, y, 0.3))
    for yr in (12, 22):  # the rails
        for x in range(32):
            if not pic.get(x, yr)[3] or True:
                pic.set(x, yr, wd[3])
                pic.set(x, yr + 1, wd[2])
                pic.set(x, yr + 2, wd[1])
    art.drop_shadow(pic, 2, 1)
    art.outline(pic)
    return pic


def _door_leaf(pic, x0, y0, w, h):
    wd = art.ramp("wood")
    metal = art.ramp("metal")
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            cx = x - (x0 + w / 2.0 - 0.5)
            if y - y0 < w / 2 and math.hypot(cx, (y - y0) - w / 2.0) > w / 2.0:
                continue
            plank = (x - x0) % 4
            v = 0.6 - plank * 0.1 + (art.rnd(7, x, y // 3) - 0.5) * 0.15
            c = art.pick(wd[1:], v, x, y, 0.4)
            if plank == 3:
                c = wd[1]
            pic.set(x, y, c)
    for yb in (y0 + 8, y0 + h - 5):
        for x in range(x0, x0 + w):
            if pic.get(x, yb)[3]:
                pic.set(x, yb, metal[2])
                pic.set(x, yb + 1, metal[1])
    pic.set(x0 + w - 4, y0 + h // 2 + 1, art.ramp("gold")[3])
    pic.set(x0 + w - 4, y0 + h // 2 + 2, art.ramp("gold")[1])


def _opening(pic, x0, y0, w, h, fill):
    """Cuts an arched opening into a wall face: `fill` is a colour or None (see-through)."""
    st = art.ramp("stone")
    for y in range(y0 - 1, y0 + h):
        for x in range(x0 - 1, x0 + w + 1):
            cx = x - (x0 + w / 2.0 - 0.5)
            r = math.hypot(cx, (y - y0) - w / 2.0)
            inside_arch = (y - y0) >= w / 2 or r <= w / 2.0
            ring = (y - y0) >= w / 2 - 1 or r <= w / 2.0 + 1.2
            if x0 <= x < x0 + w and y >= y0 and inside_arch:
                if fill is None:
                    pic.px[y * 32 + x] = (0, 0, 0, 0)
                else:
                    pic.set(x, y, fill)
            elif ring:
                pic.set(x, y, st[4] if x >= x0 + w or (y < y0 + w // 2 and cx > 0) else st[1])


def door_closed():
    pic = stone_ew(0)
    _opening(pic, 9, 6, 14, 26, art.ramp("death")[0])
    _door_leaf(pic, 9, 6, 14, 26)
    return pic


def door_open():
    pic = stone_ew(0)
    _opening(pic, 9, 6, 14, 26, None)
    wd = art.ramp("wood")
    # the lintel's shade on the floor inside, and the leaf turned back against the jamb
    for y in range(13, 32):
        for x in range(9, 23):
            if y < 17 and pic.get(x, y)[3] == 0:
                pic.px[y * 32 + x] = art.SHADOW + (96,)
    for y in range(12, 32):
        pic.set(9, y, wd[3])
        pic.set(10, y, wd[2])
        pic.set(11, y, wd[1])
    return pic


def window():
    pic = stone_ew(1)
    st = art.ramp("stone")
    dark = art.ramp("death")
    metal = art.ramp("metal")
    _opening(pic, 9, 11, 14, 13, dark[1])
    for y in range(11, 24):
        for x in range(9, 23):
            if pic.get(x, y) == dark[1] + (255,) and (x + y) % 5 == 0 and y > 16:
                pic.set(x, y, dark[2])
    for bx in (12, 16, 20):
        for y in range(11, 24):
            if pic.get(bx, y)[:3] in (dark[1], dark[2]):
                pic.set(bx, y, metal[3])
                pic.set(bx + 1, y, metal[1])
    for x in range(8, 25):  # the sill
        pic.set(x, 24, st[4])
        pic.set(x, 25, st[2])
        pic.set(x, 26, art.SHADOW + (art.SHADOW_ALPHA,) if False else st[1])
    return pic


def hook():
    metal = art.ramp("metal")
    pic = Picture(32, 32)
    for x in range(13, 20):  # the plate nailed to the wall
        for y in range(12, 16):
            pic.set(x, y, metal[3] if y == 12 or x == 13 else metal[2])
    for y in range(16, 22):
        pic.set(16, y, metal[3])
        pic.set(17, y, metal[1])
    for x, y in ((15, 22), (14, 21), (14, 20), (18, 22), (15, 23), (16, 23)):
        pic.set(x, y, metal[2])
    art.drop_shadow(pic, 1, 1)
    art.outline(pic)
    return pic


def archway():
    st = art.ramp("stone")
    pic = Picture(32, 32)
    for y in range(32):
        for x in range(32):
            cx = (x + 0.5 - 16) / 12.5
            cy = (y + 0.5 - 14) / 11.0
            inner = cx * cx + cy * cy < 1.0 or (y >= 14 and 4 <= x < 28)
            if inner or y > 29 and 4 <= x < 28:
                continue
            block = ((x // 5) + (y // 4)) % 2
            v = 0.55 + block * 0.1 + (0.25 if x < 4 and y > 10 else 0) - \
                (0.2 if x >= 28 else 0)
            pic.set(x, y, art.pick(st[1:], v, x, y, 0.4))
    for x in range(32):
        pic.set(x, 0, st[4])
    pic.set(15, 2, st[4])
    pic.set(16, 2, st[4])  # the keystone
    pic.set(16, 3, st[1])
    art.outline(pic)
    return pic


# --- passages -----------------------------------------------------------------------------------
def _rim_hole(pic, cx, cy, rx, ry, rim, depth_steps, seed):
    """A hole in the ground: a ragged rim, walls that fall into the dark, the far (top-left)
    wall lit, the near one in shade."""
    f = art.wrap_noise1(seed, 64, 4)
    for y in range(32):
        for x in range(32):
            dx, dy = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
            ang = math.atan2(dy, dx)
            r = math.hypot(dx, dy) * (1 + (f((ang + math.pi) * 10) - 0.5) * 0.25)
            if r < 0.72:
                deep = 1 - r / 0.72
                v = 0.5 - deep * 0.7 + (0.3 if dy > 0 and r > 0.45 else 0)
                pic.set(x, y, art.pick(depth_steps, v, x, y, 0.6))
            elif r < 1.0:
                v = 0.5 + (-dx - dy) * 0.25 + (f(x * 3 + y) - 0.5) * 0.3
                pic.set(x, y, art.pick(rim[1:], v, x, y, 0.6))


def stairs_down():
    st = art.ramp("stone")
    dark = art.ramp("death")
    pic = Picture(32, 32)
    for y in range(2, 31):
        for x in range(3, 29):
            if x < 6 or x > 25:
                pic.set(x, y, st[3] if x < 6 else st[1])
                continue
            k = (y - 2) // 6
            yy = (y - 2) % 6
            if yy < 2:
                c = st[4 - min(k, 3)]
            else:
                c = st[max(0, 2 - k)] if k < 3 else dark[1]
            if k == 4:
                c = dark[0] if yy > 1 else dark[1]
            pic.set(x, y, c)
    for x in range(3, 29):
        pic.set(x, 2, st[4])
    art.drop_shadow(pic, 1, 1)
    art.outline(pic)
    return pic


def stairs_up():
    wd = art.ramp("wood")
    pic = Picture(32, 32)
    art.soft_shadow(pic, 20, 28, 12, 4)
    for k in range(5):
        y0 = 4 + k * 5
        x0 = 6 + (4 - k) * 0
        for y in range(y0, y0 + 5):
            for x in range(x0, 26):
                yy = y - y0
                c = wd[4 - min(3, k // 2)] if yy < 2 else wd[2] if yy < 4 else wd[1]
                if x == x0:
                    c = wd[3]
                pic.set(x, y, c)
    for y in range(3, 30):  # the side boards
        pic.set(5, y, wd[3])
        pic.set(26, y, wd[1])
        pic.set(27, y, wd[0])
    art.outline(pic)
    return pic


def ramp_north():
    e = art.ramp("earth")
    st = art.ramp("stone")
    f = art.wrap_field(57, 64, 4, 2)
    pic = Picture(32, 32)
    steps = [e[1], st[1], e[2], st[2], e[3], st[3], e[4]]
    for y in range(1, 31):
        for x in range(2, 30):
            edge = abs(x - 15.5) > 12 + f(x, y) * 2
            if edge:
                continue
            v = 0.85 - y / 32 * 0.6 + (f(x, y) - 0.5) * 0.3
            if (y + int(f(x, 0) * 3)) % 7 == 0:
                v -= 0.25  # the rough ledges of the slope
            pic.set(x, y, art.pick(steps, v, x, y, 0.7))
    art.drop_shadow(pic, 1, 1)
    art.outline(pic)
    return pic


def ladder():
    wd = art.ramp("wood")
    pic = Picture(32, 32)
    for y in range(0, 31):
        for rx, shade in ((9, (wd[4], wd[3], wd[1])), (21, (wd[3], wd[2], wd[1]))):
            for i, c in enumerate(shade):
                pic.set(rx + i, y, c)
        if y % 6 == 3:
            for x in range(12, 21):
                pic.set(x, y, wd[3])
                pic.set(x, y + 1, wd[1])
    art.drop_shadow(pic, 2, 1)
    art.outline(pic)
    return pic


def hole():
    pic = Picture(32, 32)
    _rim_hole(pic, 16, 16, 13.5, 12.5, art.ramp("earth"), art.ramp("death")[0:3], 59)
    art.outline(pic)
    return pic


def grate():
    st = art.ramp("stone")
    metal = art.ramp("metal")
    dark = art.ramp("death")
    pic = Picture(32, 32)
    for y in range(5, 28):
        for x in range(5, 28):
            if x < 8 or y < 8 or x > 24 or y > 24:
                v = 0.75 if (x < 8 or y < 8) else 0.35
                pic.set(x, y, art.pick(st[1:], v, x, y, 0.4))
            elif (x - 8) % 4 == 0 or (y - 8) % 4 == 0:
                pic.set(x, y, metal[3] if (x - 8) % 4 == 0 and (y - 8) % 4 else metal[2])
            else:
                pic.set(x, y, dark[0] if (x + y) % 3 else dark[1])
    art.drop_shadow(pic, 1, 1)
    art.outline(pic)
    return pic


def rope_spot():
    pic = Picture(32, 32)
    _rim_hole(pic, 15, 15, 7.5, 6.5, art.ramp("earth"), art.ramp("death")[0:3], 61)
    wd = art.ramp("wood")
    for y in range(17, 25):  # a peg to tie a rope to
        pic.set(24, y, wd[3])
        pic.set(25, y, wd[1])
    pic.set(24, 16, wd[4])
    pic.set(25, 16, wd[2])
    art.drop_shadow(pic, 1, 1)
    art.outline(pic)
    return pic


def trapdoor():
    wd = art.ramp("wood")
    metal = art.ramp("metal")
    pic = Picture(32, 32)
    for y in range(4, 28):
        for x in range(4, 28):
            frame = x < 6 or y < 6 or x > 25 or y > 25
            if frame:
                pic.set(x, y, wd[1] if x > 25 or y > 25 else wd[3])
                continue
            board = (x - 6) // 5
            v = 0.55 + (art.rnd(9, board, 1) - 0.5) * 0.2 - ((x - 6) % 5 == 4) * 0.3
            pic.set(x, y, art.pick(wd[1:], v, x, y, 0.4))
    for y in (9, 21):  # hinges and the pull ring
        for x in range(6, 12):
            pic.set(x, y, metal[3])
            pic.set(x, y + 1, metal[1])
    for a in range(12):
        t = a / 12 * 2 * math.pi
        pic.set(int(round(21 + 2.2 * math.cos(t))), int(round(16 + 2.2 * math.sin(t))),
                metal[3] if math.sin(t) < 0 else metal[1])
    art.drop_shadow(pic, 1, 1)
    art.outline(pic)
    return pic


def art_table():
    """{id: (folder, name, variants, by, phases, phase_ms)}."""
    return {
        300: ("wall", "stone_ew", [stone_ew(0), stone_ew(1)], "x", 1, 500),
        301: ("wall", "stone_ns", [stone_ns(0), stone_ns(1)], "y", 1, 500),
        302: ("wall", "stone_corner", [stone_corner()], "x", 1, 500),
        303: ("wall", "stone_pillar", [pillar()], "x", 1, 500),
        304: ("wall", "timber_ew", [timber_ew(0), timber_ew(1)], "x", 1, 500),
        305: ("wall", "timber_ns", [timber_ns(0), timber_ns(1)], "y", 1, 500),
        306: ("wall", "rock_face", [rock_face(0), rock_face(1)], "x", 1, 500),
        307: ("wall", "paling_fence", [fence()], "x", 1, 500),
        308: ("wall", "door_closed", [door_closed()], "x", 1, 500),
        309: ("wall", "door_open", [door_open()], "x", 1, 500),
        310: ("wall", "window_barred", [window()], "x", 1, 500),
        311: ("wall", "hook", [hook()], "x", 1, 500),
        312: ("wall", "archway", [archway()], "x", 1, 500),
        500: ("passage", "stairs_down", [stairs_down()], "x", 1, 500),
        501: ("passage", "stairs_up", [stairs_up()], "x", 1, 500),
        502: ("passage", "ramp_north", [ramp_north()], "x", 1, 500),
        503: ("passage", "ladder", [ladder()], "x", 1, 500),
        504: ("passage", "hole", [hole()], "x", 1, 500),
        505: ("passage", "grate", [grate()], "x", 1, 500),
        506: ("passage", "rope_spot", [rope_spot()], "x", 1, 500),
        507: ("passage", "trapdoor", [trapdoor()], "x", 1, 500),
    }

