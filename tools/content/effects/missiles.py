"""The missile pictures: every missile pointing along each of the eight ways of its 3 x 3 grid
(the middle cell, a flight without a way, shows it head on), with a short trail behind.

A missile is drawn as missile(way_vector, phase, phases, seed, **options) into one 32 x 32 frame
whose middle is the missile's place.
"""

import math

from fx import Field, Mask, rotate
from lib import palette
from lib.picture import Picture

SIZE = 32
C = SIZE / 2.0

# The grid's cells in reading order: (column, row) -> way (dx, dy), y south.
GRID = [(c - 1, r - 1) for r in range(3) for c in range(3)]


def R(name):
    return palette.ramp(name)


def _angle(way):
    dx, dy = way
    if dx == 0 and dy == 0:
        return math.pi / 2  # head on: drawn falling toward the viewer
    return math.atan2(dy, dx)


def shaft(way, phase, phases, seed, shaft="wood", head="metal", fletch="cloth_red", length=18,
          head_len=5, thick=0.8, glow=None, **o):
    """An arrow, bolt, spear or knife: a straight shaft, a pointed head, fletching behind."""
    a = _angle(way)
    length = length if way != (0, 0) else length * 0.45
    layers = []
    if glow:
        g = Field(SIZE, SIZE)
        c, s = math.cos(a), math.sin(a)
        g.stroke(C - c * length * 0.6, C - s * length * 0.6, C + c * length * 0.4,
                 C + s * length * 0.4, 3.5, 1.3)
        layers.append(g.picture(R(glow), start=0.3, top=1.2, skip=1))
    m = Mask(SIZE, SIZE)
    half = length / 2.0
    m.polygon(rotate([(-half, -thick), (half - head_len, -thick), (half - head_len, thick),
                      (-half, thick)], a, C, C))
    layers.append(m.shaded(R(shaft), base=3))
    hm = Mask(SIZE, SIZE)
    hm.polygon(rotate([(half - head_len - 1, -2.2), (half + 0.5, 0), (half - head_len - 1, 2.2)],
                      a, C, C))
    layers.append(hm.shaded(R(head), base=3))
    if fletch:
        fm = Mask(SIZE, SIZE)
        fm.polygon(rotate([(-half - 1, -2.6), (-half + 4, -thick), (-half + 4, thick),
                           (-half - 1, 2.6)], a, C, C))
        layers.append(fm.shaded(R(fletch), base=3))
    out = Picture(SIZE, SIZE)
    for p in layers:
        out.paste(p, 0, 0)
    return out


def orb(way, phase, phases, seed, ramp="fire", radius=4.5, trail=10, sparks=True, core=None, **o):
    """A ball of fire, energy, poison or death with a tapering trail behind it."""
    dx, dy = way
    n = math.hypot(dx, dy) or 1.0
    ux, uy = dx / n, dy / n
    flick = math.sin(2 * math.pi * phase / max(1, phases))
    g = Field(SIZE, SIZE)
    hx, hy = C + ux * 5, C + uy * 5
    if way != (0, 0):
        g.stroke(hx, hy, hx - ux * (trail + 2 * flick), hy - uy * (trail + 2 * flick),
                 radius * 0.95, 1.5, taper=True)
        for i in range(3):
            k = (i + 1) / 4.0 + 0.08 * flick
            side = math.sin(phase * 1.7 + i * 2.1) * 2
            g.blob(hx - ux * trail * k * 1.2 - uy * side, hy - uy * trail * k * 1.2 + ux * side,
                   radius * (0.7 - 0.15 * i), 0.6)
    g.blob(hx, hy, radius + 0.6 * flick + 1.5, 1.9)
    pic = g.picture(R(ramp), start=0.22, top=2.1, grain=0.3, seed=seed, scale=2.0,
                    drift=(-ux * 3.0 * phase, -uy * 3.0 * phase))
    bright = R(core or ramp)[-1]
    for ox, oy in ((0, 0), (-1, 0), (0, -1)):
        pic.set(int(hx) + ox, int(hy) + oy, bright)
    return pic


def thrown(way, phase, phases, seed, kind="star", ramp="metal", size=5.0, **o):
    """A spinning thrown piece: a star, a stone, a snowball, a shield or a rune."""
    spin = 2 * math.pi * phase / max(1, phases) * (0.25 if kind in ("star", "rune") else 1)
    dx, dy = way
    n = math.hypot(dx, dy) or 1.0
    ux, uy = dx / n, dy / n
    layers = []
    if way != (0, 0):
        trail = Picture(SIZE, SIZE)
        colour = R(o.get("trail", "cloth_grey"))[-2]
        for i, alpha in enumerate((0.55, 0.4, 0.25)):
            d = size + 2 + i * 3
            for side in (-1, 1):
                x = C - ux * d + side * uy * size * 0.5
                y = C - uy * d - side * ux * size * 0.5
                trail.blend(int(round(x)), int(round(y)), colour, alpha)
                trail.blend(int(round(x - ux)), int(round(y - uy)), colour, alpha * 0.7)
        layers.append(trail)
    m = Mask(SIZE, SIZE)
    if kind == "star":
        pts = []
        for i in range(8):
            a = spin + i * math.pi / 4
            r = size if i % 2 == 0 else size * 0.4
            pts.append((C + math.cos(a) * r, C + math.sin(a) * r))
        m.polygon(pts)
    elif kind == "rock":
        pts = []
        for i in range(7):
            a = spin * 0.3 + i * 2 * math.pi / 7
            r = size * (0.8 + 0.25 * math.sin(i * 2.7 + seed))
            pts.append((C + math.cos(a) * r, C + math.sin(a) * r * 0.9))
        m.polygon(pts)
    elif kind == "ball":
        m.ellipse(C, C, size, size)
    elif kind == "shield":
        s = size / 5.0
        pts = [(-5, -6), (5, -6), (5, 0), (0, 7), (-5, 0)]
        m.polygon(rotate([(x * s, y * s) for x, y in pts], spin * 0.5, C, C))
    elif kind == "rune":
        m.polygon(rotate([(-size, -size * 0.8), (size, -size * 0.8), (size, size * 0.8),
                          (-size, size * 0.8)], spin * 0.3, C, C))
    layers.append(m.shaded(R(ramp), base=o.get("base", 2)))
    if kind == "rune":
        g = Field(SIZE, SIZE)
        g.blob(C, C, size * 0.9, 1.4 + 0.3 * math.sin(spin * 4))
        g.stroke(C - size * 0.5, C - size * 0.4, C + size * 0.5, C + size * 0.4, 1.0, 1.0)
        layers.append(g.picture(R(o.get("glyph", "energy")), start=0.4, top=1.4, skip=1,
                                outline=False))
    out = Picture(SIZE, SIZE)
    for p in layers:
        out.paste(p, 0, 0)
    return out


def gust(way, phase, phases, seed, ramp="cloth_grey", **o):
    """A whirl of wind moving along the way."""
    g = Field(SIZE, SIZE)
    spin = 2 * math.pi * phase / max(1, phases)
    dx, dy = way
    for arm in range(3):
        pts = []
        for i in range(7):
            u = i / 6.0
            a = spin + arm * 2 * math.pi / 3 + u * 2.2
            r = 2 + 8 * u
            pts.append((C + math.cos(a) * r - dx * u * 4, C + math.sin(a) * r * 0.7 - dy * u * 4))
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            g.stroke(x0, y0, x1, y1, 1.8, 1.1)
    return g.picture(R(ramp), start=0.25, top=1.1)


def thread(way, phase, phases, seed, ramp="blood", glow="cloth_red", **o):
    """A pulsing red thread of life drawn along the way, a bead of light running on it."""
    a = _angle(way)
    c, s = math.cos(a), math.sin(a)
    g = Field(SIZE, SIZE)
    half = 13 if way != (0, 0) else 4
    for i in range(9):
        u = i / 8.0 - 0.5
        wob = math.sin(u * 6 + phase * 1.6) * 1.5
        g.blob(C + c * u * 2 * half - s * wob, C + s * u * 2 * half + c * wob, 1.8, 0.9)
    u = (phase / float(max(1, phases))) - 0.5
    g.blob(C + c * u * 2 * half, C + s * u * 2 * half, 3.4, 1.3)
    return g.picture(R(glow), start=0.25, top=1.2)


KINDS = {"shaft": shaft, "orb": orb, "thrown": thrown, "gust": gust, "thread": thread}


def sheet(drawing, phases, seed, **options):
    """The whole sheet of one missile: with 0 phases one picture per way in a 3 x 3 grid, else
    one row of phases frames per way, the ways in reading order."""
    draw = KINDS[drawing]
    if phases == 0:
        pic = Picture(3 * SIZE, 3 * SIZE)
        for i, way in enumerate(GRID):
            pic.paste(draw(way, 0, 1, seed, **options), (i % 3) * SIZE, (i // 3) * SIZE)
        return pic
    pic = Picture(phases * SIZE, 9 * SIZE)
    for i, way in enumerate(GRID):
        for p in range(phases):
            pic.paste(draw(way, p, phases, seed, **options), p * SIZE, i * SIZE)
    return pic
