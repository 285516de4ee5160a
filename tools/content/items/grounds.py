"""Ground materials and the borders laid over them.

Every material is one 64 px square that repeats without seams; its four 32 px quarters are the
four variants of an "xy" entry, so neighbouring tiles continue one another's texture. Animated
materials scroll their noise by a whole period over their phases, so the loop closes too.
Borders draw the material they belong to (at the same place of its square) through an irregular
mask, so a grass edge continues the grass tile beside it.
"""

import math

from lib.picture import Picture
from . import art

SIZE = 64
WATER_PHASES = 4
WATER_MS = 450
LAVA_PHASES = 4
LAVA_MS = 380


def _quarters(pic):
    return [art.crop(pic, (v % 2) * 32, (v // 2) * 32, 32, 32) for v in range(4)]


def _blades(pic, seed, count, steps, light, dark):
    """Short grass blades: a lit tip over a darker root, scattered on a wrapping square."""
    for i in range(count):
        x = int(art.rnd(seed, i, 1) * SIZE)
        y = int(art.rnd(seed, i, 2) * SIZE)
        pic.set(x % SIZE, y % SIZE, steps[light])
        pic.set(x % SIZE, (y + 1) % SIZE, steps[light - 1])
        pic.set((x + 1) % SIZE, (y + 1) % SIZE, steps[dark])


def grass(seed=11):
    g = art.ramp("grass")
    f = art.wrap_field(seed, SIZE, 16, 3)
    d = art.wrap_field(seed + 5, SIZE, 4, 2)
    pic = Picture(SIZE, SIZE)
    for y in range(SIZE):
        for x in range(SIZE):
            v = 0.45 + (f(x, y) - 0.5) * 0.4 + (d(x, y) - 0.5) * 0.4
            pic.set(x, y, art.pick(g[1:], v, x, y, 0.7))
    _blades(pic, seed, 70, g, 4, 1)
    _blades(pic, seed + 1, 40, g, 3, 1)
    return pic


def meadow(seed=12):
    pic = grass(seed)
    petals = [art.ramp("cloth_yellow"), art.ramp("cloth_purple"), art.ramp("bone"),
              art.ramp("cloth_red")]
    for i in range(22):
        x = int(art.rnd(seed, i, 3) * SIZE)
        y = int(art.rnd(seed, i, 4) * SIZE)
        p = petals[int(art.rnd(seed, i, 5) * len(petals))]
        pic.set((x + 1) % SIZE, (y + 1) % SIZE, art.ramp("grass")[1])
        for dx, dy, s in ((0, -1, -1), (-1, 0, -2), (1, 0, -2), (0, 1, -3)):
            pic.set((x + dx) % SIZE, (y + dy) % SIZE, p[s])
        pic.set(x % SIZE, y % SIZE, art.ramp("cloth_yellow")[3])
    return pic


def _pebbles(pic, seed, count, steps):
    for i in range(count):
        x = int(art.rnd(seed, i, 6) * SIZE)
        y = int(art.rnd(seed, i, 7) * SIZE)
        pic.set(x % SIZE, y % SIZE, steps[3])
        pic.set((x + 1) % SIZE, y % SIZE, steps[2])
        pic.set(x % SIZE, (y + 1) % SIZE, steps[2])
        pic.set((x + 1) % SIZE, (y + 1) % SIZE, steps[1])
        pic.set((x + 2) % SIZE, (y + 1) % SIZE, steps[0])


def earth(seed=13):
    e = art.ramp("earth")
    f = art.wrap_field(seed, SIZE, 16, 3)
    d = art.wrap_field(seed + 3, SIZE, 4, 2)
    pic = Picture(SIZE, SIZE)
    for y in range(SIZE):
        for x in range(SIZE):
            v = 0.5 + (f(x, y) - 0.5) * 0.6 + (d(x, y) - 0.5) * 0.45
            pic.set(x, y, art.pick(e[1:], v, x, y, 0.8))
    _pebbles(pic, seed, 14, art.ramp("stone"))
    return pic


def sand(seed=14):
    s = art.ramp("sand")
    f = art.wrap_field(seed, SIZE, 16, 2)
    d = art.wrap_field(seed + 3, SIZE, 4, 2)
    pic = Picture(SIZE, SIZE)
    for y in range(SIZE):
        for x in range(SIZE):
            ph = 2 * math.pi * (y / 8.0 + x / 32.0) + 5.0 * f(x, y)
            v = 0.6 + 0.16 * math.sin(ph) + (d(x, y) - 0.5) * 0.3
            pic.set(x, y, art.pick(s[1:], v, x, y, 0.6))
    return pic


def _voronoi(seed, cells, jitter=0.7):
    """Nearest and second nearest distances to jittered points on a wrapping lattice."""
    step = SIZE / cells
    pts = []
    for j in range(cells):
        for i in range(cells):
            pts.append(((i + 0.5 + (art.rnd(seed, i, j, 1) - 0.5) * jitter) * step,
                        (j + 0.5 + (art.rnd(seed, i, j, 2) - 0.5) * jitter) * step, i + j * cells))
    out = {}
    for y in range(SIZE):
        for x in range(SIZE):
            best = []
            for px, py, k in pts:
                dx = (x + 0.5 - px + SIZE / 2) % SIZE - SIZE / 2
                dy = (y + 0.5 - py + SIZE / 2) % SIZE - SIZE / 2
                best.append((dx * dx + dy * dy, k, dx, dy))
            best.sort()
            out[(x, y)] = (math.sqrt(best[0][0]), math.sqrt(best[1][0]), best[0][1], best[0][2],
                           best[0][3])
    return out, step


def _stones(seed, cells, steps, mortar, gap, flat, tone):
    vor, step = _voronoi(seed, cells)
    d = art.wrap_field(seed + 9, SIZE, 4, 2)
    pic = Picture(SIZE, SIZE)
    for y in range(SIZE):
        for x in range(SIZE):
            d1, d2, k, dx, dy = vor[(x, y)]
            edge = d2 - d1
            if edge < gap:
                pic.set(x, y, mortar[1] if edge < gap * 0.5 else mortar[2])
                continue
            r = step * 0.55
            nx, ny = -dx / r * flat, -dy / r * flat
            v = art.lit(max(-0.9, min(0.9, nx)), max(-0.9, min(0.9, ny)))
            v = 0.25 + v * 0.55 + (art.rnd(seed, k, 3) - 0.5) * tone + (d(x, y) - 0.5) * 0.25
            if edge < gap + 1.2:
                # the stone's rim: dark where it faces away from the light
                v += -0.18 if (dx + dy) > 0 else 0.1
            pic.set(x, y, art.pick(steps, v, x, y, 0.5))
    return pic


def road(seed=15):
    return _stones(seed, 8, art.ramp("stone")[1:], art.ramp("earth"), 1.3, 0.9, 0.35)


def flagstone(seed=16):
    return _stones(seed, 4, art.ramp("stone")[1:], art.ramp("stone"), 1.1, 0.25, 0.3)


def planks(seed=17):
    w = art.ramp("wood")
    grain = art.wrap_field(seed, SIZE, 4, 2)
    pic = Picture(SIZE, SIZE)
    rows = 8
    for y in range(SIZE):
        row, yy = y // rows, y % rows
        joint = int(art.rnd(seed, row, 1) * SIZE)
        tone = (art.rnd(seed, row, 2) - 0.5) * 0.22
        for x in range(SIZE):
            g = grain(x // 4 * 4 + row * 7, y * 3)
            v = 0.55 + tone + (g - 0.5) * 0.5
            local_x = (x - joint) % 32
            if yy == rows - 1:
                c = w[0] if local_x else w[0]
            elif yy == 0:
                c = w[4] if art.rnd(seed, x, row) > 0.35 else w[3]
            elif local_x == 0:
                c = w[1]
            elif local_x == 1:
                c = w[3]
            else:
                c = art.pick(w[1:4], v, x, y, 0.4)
            pic.set(x, y, c)
        for nx in (joint + 2, joint + 29):
            if yy in (2, 5):
                pic.set(nx % SIZE, y, art.ramp("metal")[1])
    return pic


def _water_frames(seed, deep):
    wr = art.ramp("water")
    f1 = art.wrap_field(seed, SIZE, 16, 3)
    f2 = art.wrap_field(seed + 1, SIZE, 8, 2)
    frames = []
    for p in range(WATER_PHASES):
        sh = p * SIZE // WATER_PHASES
        pic = Picture(SIZE, SIZE)
        for y in range(SIZE):
            for x in range(SIZE):
                a = f1(x + sh, y + sh // 2)
                b = f2(x - sh // 2, y + sh)
                v = a * 0.6 + b * 0.4
                wave = math.sin(2 * math.pi * (y / 16.0 + x / 64.0) + 6 * a)
                if deep:
                    s = 0.3 + (v - 0.5) * 0.9 + 0.12 * wave
                    c = art.pick(wr[0:4], s, x, y, 0.7)
                    if b > 0.7 and wave > 0.75:
                        c = wr[3]
                else:
                    s = 0.55 + (v - 0.5) * 0.8 + 0.12 * wave
                    c = art.pick(wr[1:5], s, x, y, 0.7)
                    if a < 0.3 and b < 0.45:
                        c = wr[2]
                    if b > 0.7 and wave > 0.5:
                        c = wr[4]
                pic.set(x, y, c)
        frames.append(pic)
    return frames


def water_shallow():
    return _water_frames(21, False)


def water_deep():
    return _water_frames(22, True)


def bog(seed=18):
    fo = art.ramp("foliage")
    e = art.ramp("earth")
    wr = art.ramp("water")
    f = art.wrap_field(seed, SIZE, 16, 3)
    d = art.wrap_field(seed + 3, SIZE, 4, 2)
    pic = Picture(SIZE, SIZE)
    for y in range(SIZE):
        for x in range(SIZE):
            v = f(x, y)
            if v < 0.36:
                c = wr[1] if v > 0.31 else wr[0]
                if v < 0.3 and d(x, y) > 0.7:
                    c = fo[2]
            elif v < 0.42:
                c = e[1]
            else:
                c = art.pick([fo[1], e[2], fo[2], fo[3]], 0.35 + (v - 0.5) * 0.5 +
                             (d(x, y) - 0.5) * 0.5, x, y, 0.9)
            pic.set(x, y, c)
    _blades(pic, seed, 30, fo, 4, 1)
    return pic


def snow(seed=19):
    ice = art.ramp("ice")
    f = art.wrap_field(seed, SIZE, 16, 3)
    d = art.wrap_field(seed + 3, SIZE, 4, 2)
    pic = Picture(SIZE, SIZE)
    for y in range(SIZE):
        for x in range(SIZE):
            v = 0.55 + (f(x, y) - 0.5) * 0.9 + (d(x, y) - 0.5) * 0.3
            pic.set(x, y, art.pick(ice[2:], v, x, y, 0.8))
    for i in range(16):
        x = int(art.rnd(seed, i, 9) * SIZE)
        y = int(art.rnd(seed, i, 8) * SIZE)
        pic.set(x, y, ice[4])
    return pic


def cave(seed=20):
    st = art.ramp("stone")
    e = art.ramp("earth")
    f = art.wrap_field(seed, SIZE, 16, 3)
    d = art.wrap_field(seed + 3, SIZE, 4, 2)
    c2 = art.wrap_field(seed + 7, SIZE, 8, 2)
    pic = Picture(SIZE, SIZE)
    steps = [st[1], e[1], st[2], e[2], st[3]]
    for y in range(SIZE):
        for x in range(SIZE):
            v = 0.42 + (f(x, y) - 0.5) * 0.7 + (d(x, y) - 0.5) * 0.4
            c = art.pick(steps, v, x, y, 0.8)
            if abs(c2(x, y) - 0.5) < 0.018:
                c = st[0]
            pic.set(x, y, c)
    _pebbles(pic, seed, 10, st)
    return pic


def glazed(seed=23):
    blue = art.ramp("cloth_blue")
    bone = art.ramp("bone")
    grout = art.ramp("stone")
    d = art.wrap_field(seed, SIZE, 4, 2)
    pic = Picture(SIZE, SIZE)
    t = 16
    for y in range(SIZE):
        for x in range(SIZE):
            i, j, u, w = x // t, y // t, x % t, y % t
            steps = blue if (i + j) % 2 == 0 else bone
            if u == t - 1 or w == t - 1:
                c = grout[1]
            elif u == 0 or w == 0:
                c = steps[3]
            elif u == t - 2 or w == t - 2:
                c = steps[1]
            else:
                v = 0.55 + (d(x, y) - 0.5) * 0.35
                c = art.pick(steps[1:4], v, x, y, 0.5)
                if u + w in (7, 8) and 2 < u < 11:
                    c = steps[4]
            pic.set(x, y, c)
    return pic


def _lava_frames(seed=24):
    fire = art.ramp("fire")
    st = art.ramp("stone")
    vor, step = _voronoi(seed, 4, 0.8)
    flow = art.wrap_field(seed + 1, SIZE, 16, 2)
    fine = art.wrap_field(seed + 2, SIZE, 4, 2)
    frames = []
    for p in range(LAVA_PHASES):
        sh = p * SIZE // LAVA_PHASES
        pulse = 0.5 + 0.5 * math.cos(2 * math.pi * p / LAVA_PHASES)
        pic = Picture(SIZE, SIZE)
        for y in range(SIZE):
            for x in range(SIZE):
                d1, d2, k, dx, dy = vor[(x, y)]
                edge = d2 - d1
                hot = flow(x + sh, y - sh) * 0.7 + fine(x - sh, y) * 0.3
                crust = edge > 3.0 + hot * 5.0
                if crust:
                    v = 0.25 + (fine(x, y) - 0.5) * 0.5 + (0.15 if dx + dy < 0 else -0.05)
                    c = art.pick(st[0:3], v, x, y, 0.5)
                    if edge < 4.2 + hot * 5.0:
                        c = fire[1]
                else:
                    v = 0.45 + (hot - 0.5) * 0.9 + 0.15 * pulse - edge * 0.04
                    c = art.pick(fire[1:5], v, x, y, 0.7)
                pic.set(x, y, c)
        frames.append(pic)
    return frames


def bridge(seed=25):
    w = art.ramp("wood")
    rope = art.ramp("sand")
    gap = art.ramp("death")
    grain = art.wrap_field(seed, SIZE, 4, 2)
    pic = Picture(SIZE, SIZE)
    for y in range(SIZE):
        board, yy = y // 6, y % 6
        sag = int(art.rnd(seed, board, 1) * 2)
        for x in range(SIZE):
            lx = x % 32
            if yy == 5:
                c = gap[0] if 3 < lx < 28 else gap[1]
            elif lx < 2 + sag or lx > 29 - (1 - sag):
                c = gap[1]
            elif yy == 4:
                c = w[1]
            elif yy == 0:
                c = w[4] if lx > 3 else w[3]
            else:
                c = art.pick(w[1:4], 0.5 + (grain(x, y * 4 + board) - 0.5) * 0.6, x, y, 0.4)
            pic.set(x, y, c)
        # the two hand ropes along the sides, tied at every board
        for rx in (3, 28):
            for off in (0, 32):
                pic.set(off + rx, y, rope[3] if y % 3 else rope[2])
                pic.set(off + rx + 1, y, rope[1])
    return pic


def mosaic():
    """The great mosaic: a 64 px round of stone tesserae, a gold ring about a blue star."""
    pic = Picture(SIZE, SIZE)
    grout = art.ramp("stone")[1]
    gold, blue, red, bone = (art.ramp(n) for n in ("gold", "cloth_blue", "cloth_red", "bone"))
    cell = 4
    for j in range(SIZE // cell):
        for i in range(SIZE // cell):
            cx, cy = (i + 0.5) * cell - 32, (j + 0.5) * cell - 32
            r = math.hypot(cx, cy)
            ang = math.atan2(cy, cx)
            if r < 7:
                steps = gold
            elif r < 17:
                star = abs(math.cos(4 * ang)) ** 3
                steps = blue if r < 9 + star * 9 else bone
            elif r < 22:
                steps = gold
            elif r < 27:
                steps = red if int((ang + math.pi) / (math.pi / 8)) % 2 == 0 else bone
            else:
                steps = art.ramp("stone")
            tone = art.rnd(5, i, j)
            for yy in range(cell):
                for xx in range(cell):
                    x, y = i * cell + xx, j * cell + yy
                    if xx == cell - 1 or yy == cell - 1:
                        c = grout
                    elif xx == 0 and yy == 0:
                        c = steps[-1]
                    else:
                        c = steps[2] if tone < 0.45 else steps[3 if len(steps) > 4 else 2]
                        if xx + yy >= 3:
                            c = steps[2] if tone > 0.5 else steps[1]
                    pic.set(x, y, c)
    return pic


# --- borders ------------------------------------------------------------------------------------
def _edge_mask(side, vx, vy, seed, base, swing):
    """depth(x, y) > 0 inside the growth from `side` ('n', 'e', 's', 'w'); wraps every 64 px."""
    prof = art.wrap_noise1(seed, SIZE, 8)
    fine = art.wrap_noise1(seed + 1, SIZE, 2)

    def depth(x, y):
        gx, gy = x + 32 * vx, y + 32 * vy
        if side == 'n':
            t, d = gx, y
        elif side == 's':
            t, d = gx, 31 - y
        elif side == 'w':
            t, d = gy, x
        else:
            t, d = gy, 31 - x
        reach = base + swing * prof(t) + 2.0 * fine(t)
        return reach - d
    return depth


def _border(material, depth, lip, shadow=True, shadow_alpha=art.SHADOW_ALPHA):
    """The material's quarter through a mask, with a darker lip along its edge and a soft
    shadow cast onto the ground below at the bottom right."""
    pic = Picture(32, 32)
    for y in range(32):
        for x in range(32):
            dd = depth(x, y)
            if dd > 0:
                pic.set(x, y, lip if dd <= 1.0 else material.get(x, y))
    if shadow:
        art.drop_shadow(pic, 1, 1, shadow_alpha)
    return pic


def grass_edges():
    """Grass edges north, east, south and west: four 'xy' variants each."""
    field = grass()
    out = []
    lip = art.ramp("grass")[1]
    for k, side in enumerate("nesw"):
        variants = []
        for v in range(4):
            vx, vy = v % 2, v // 2
            q = art.crop(field, vx * 32, vy * 32, 32, 32)
            pic = _border(q, _edge_mask(side, vx, vy, 41 + k, 6, 9), lip)
            # a few blades stick out beyond the edge
            g = art.ramp("grass")
            for i in range(6):
                t = int(art.rnd(51 + k, v, i) * 32)
                for d in range(32):
                    x, y = {'n': (t, d), 's': (t, 31 - d), 'w': (d, t), 'e': (31 - d, t)}[side]
                    if pic.get(x, y)[3] != 255:
                        px, py = {'n': (t, d), 's': (t, 31 - d), 'w': (d, t),
                                  'e': (31 - d, t)}[side]
                        pic.set(px, py, g[3])
                        break
            variants.append(pic)
        out.append(variants)
    return out


def patches(material, seed, cover, lip):
    """A material in loose patches over the ground below: four 'xy' variants."""
    f = art.wrap_field(seed, SIZE, 16, 3)
    out = []
    for v in range(4):
        vx, vy = v % 2, v // 2
        q = art.crop(material, vx * 32, vy * 32, 32, 32)

        def depth(x, y, vx=vx, vy=vy):
            return (f(x + 32 * vx, y + 32 * vy) - (1 - cover)) * 40
        out.append(_border(q, depth, lip, shadow_alpha=72))
    return out


def shores():
    """Shore north, east, south and west: shallow water with a foam line over the land below,
    animated with the water; four 'xy' variants of WATER_PHASES phases each."""
    frames = water_shallow()
    foam = art.ramp("ice")
    out = []
    for k, side in enumerate("nesw"):
        variants = []
        for v in range(4):
            vx, vy = v % 2, v // 2
            depth = _edge_mask(side, vx, vy, 61 + k, 8, 8)
            phases = []
            for p, fr in enumerate(frames):
                q = art.crop(fr, vx * 32, vy * 32, 32, 32)
                pic = Picture(32, 32)
                surge = math.sin(2 * math.pi * p / WATER_PHASES)
                for y in range(32):
                    for x in range(32):
                        dd = depth(x, y) + surge * 1.2
                        if dd > 2.2:
                            pic.set(x, y, q.get(x, y))
                        elif dd > 0.8:
                            pic.set(x, y, foam[4] if (x + y + p) % 3 else foam[3])
                        elif dd > -0.6 and (x * 7 + y * 3 + p) % 4 == 0:
                            pic.set(x, y, foam[3])
                        elif dd > -1.8:
                            # wet ground darkened by the water's reach
                            pic.set(x, y, art.SHADOW + (70,))
                phases.append(pic)
            variants.append(art.strip(phases))
        out.append(variants)
    return out


MATERIALS = {
    "grass": grass, "meadow": meadow, "earth": earth, "sand": sand, "road": road,
    "planks": planks, "flagstone": flagstone, "bog": bog, "snow": snow, "cave": cave,
    "glazed": glazed, "bridge": bridge,
}
ANIMATED = {"shallow_water": (water_shallow, WATER_MS), "deep_water": (water_deep, WATER_MS),
            "lava": (_lava_frames, LAVA_MS)}


def material_variants(name):
    """(variants, phases, phase_ms) of a material: four 32 px quarters, phases side by side."""
    if name in MATERIALS:
        return _quarters(MATERIALS[name]()), 1, 500
    make, ms = ANIMATED[name]
    frames = make()
    quarters = [_quarters(f) for f in frames]
    return [art.strip([quarters[p][v] for p in range(len(frames))]) for v in range(4)], \
        len(frames), ms
