"""The effect motifs: each draws every frame of one effect and gives the pictures back.

A motif is called as motif(w, h, n, seed, **options) and returns n pictures of w x h px. The
tile's middle lies at (cx, cy) (options "cx", "cy"; the frame's middle by default). Effects grow,
peak and fade over their frames; a ramp option names a ramp of the master palette.
"""

import math

from fx import Field, Mask, Rng, WAY_VECTORS, bump, over, rotate, smooth
from lib import palette
from lib.picture import Picture


def R(name):
    return palette.ramp(name)


def _centre(w, h, o):
    return o.get("cx", w / 2.0), o.get("cy", h / 2.0)


def _t(f, n):
    """The share of the effect's time at the middle of frame f: no frame is wholly empty."""
    return (f + 0.5) / float(max(1, n))


# --- glows ---------------------------------------------------------------------------------------
def burst(w, h, n, seed, ramp="fire", radius=10, smoke=None, shards=None, count=7, rise=0.0,
          **o):
    """An explosion: a hot core swelling out into lobes, then smoke and flying shards."""
    cx, cy = _centre(w, h, o)
    rng = Rng(seed)
    lobes = [(rng.uniform(0, 2 * math.pi), rng.uniform(0.55, 1.0), rng.uniform(0.7, 1.1))
             for _ in range(count)]
    pieces = [(rng.uniform(0, 2 * math.pi), rng.uniform(0.7, 1.2)) for _ in range(5)]
    out = []
    for f in range(n):
        t = _t(f, n)
        layers = []
        if smoke:
            s = Field(w, h)
            k = smooth((t - 0.25) / 0.35) * (1 - smooth((t - 0.6) / 0.4))
            for a, d, r in lobes:
                dist = radius * (0.5 + 0.6 * t) * d
                s.blob(cx + math.cos(a) * dist, cy + math.sin(a) * dist * 0.8 - t * 6 - rise * t,
                       radius * 0.55 * r * (0.7 + 0.5 * t), 1.1 * k)
            layers.append(s.picture(R(smoke), start=0.25, top=1.2, grain=0.35, seed=seed + 1,
                                    scale=3.0, drift=(0, 2.0 * f)))
        g = Field(w, h)
        heat = (1 - t) ** 1.3
        g.blob(cx, cy - rise * t, radius * (0.35 + 0.65 * smooth(t / 0.35)), 1.7 * heat)
        for a, d, r in lobes:
            dist = radius * (0.3 + 0.9 * smooth(t * 1.4)) * d
            g.blob(cx + math.cos(a) * dist, cy + math.sin(a) * dist * 0.8 - rise * t,
                   (radius * 0.5 * (1 - 0.6 * t) + 1.5) * r, 1.0 * (1 - t) ** 1.2)
        layers.append(g.picture(R(ramp), start=0.2, top=1.8, grain=0.4, seed=seed, scale=3.0,
                                drift=(0, 1.5 * f)))
        if shards:
            m = Mask(w, h)
            for a, sp in pieces:
                if t < 0.1 or t > 0.85:
                    continue
                dist = radius * (0.4 + 1.1 * t) * sp
                px, py = cx + math.cos(a) * dist, cy + math.sin(a) * dist * 0.8 + 6 * t * t
                m.polygon(rotate([(-2, -1), (2, 0), (-2, 1.2)], a + t * 3, px, py))
            layers.append(m.shaded(R(shards), base=3))
        out.append(over(*layers))
    return out


def flames(w, h, n, seed, ramp="fire", tongues=5, height=18, spread=10, embers=True, **o):
    """Flames licking up from the tile: tongues that sway and flicker, embers that rise."""
    cx, cy = _centre(w, h, o)
    base = cy + o.get("base", 6)
    rng = Rng(seed)
    tongue = [(rng.uniform(-1, 1) * spread, rng.uniform(0.6, 1.0), rng.uniform(0, 1))
              for _ in range(tongues)]
    sparks = [(rng.uniform(-1, 1) * spread, rng.uniform(0, 1)) for _ in range(4)]
    out = []
    for f in range(n):
        t = _t(f, n)
        env = bump(t, 0.3)
        g = Field(w, h)
        g.blob(cx, base - 2, spread + 2, 0.9 * env, squash=0.45)
        for x0, hk, ph in tongue:
            flick = math.sin(2 * math.pi * (f / 4.0 + ph))
            top = height * hk * (0.75 + 0.25 * flick) * (0.4 + 0.6 * env)
            sway = 2.0 * math.sin(2 * math.pi * (f / 5.0 + ph))
            g.stroke(cx + x0, base, cx + x0 * 0.6 + sway, base - top, 4.2 * (0.6 + 0.4 * env),
                     1.9 * env, taper=True)
        layers = [g.picture(R(ramp), start=0.22, top=1.4, grain=0.35, seed=seed, scale=2.5,
                            drift=(0, 3.0 * f))]
        if embers:
            m = Mask(w, h)
            for x0, ph in sparks:
                a = (t * 1.6 + ph) % 1.0
                if env > 0.2:
                    m.ellipse(cx + x0 * 0.8 + math.sin(a * 6) * 2, base - 6 - a * height, 0.8, 0.8)
            layers.append(m.shaded(R(ramp), base=4, outline=False))
        out.append(over(*layers))
    return out


def crackle(w, h, n, seed, ramp="energy", bolts=3, reach=13, glow=7, **o):
    """Lightning: jagged bolts that leap out from a glowing heart, new ones every frame."""
    cx, cy = _centre(w, h, o)
    out = []
    for f in range(n):
        t = _t(f, n)
        env = bump(t, 0.3)
        rng = Rng(seed * 31 + f)
        g = Field(w, h)
        g.blob(cx, cy, glow * (0.6 + 0.4 * env), 1.2 * env)
        paths = []
        for b in range(bolts):
            a = 2 * math.pi * (b + rng.random() * 0.7) / bolts
            x, y = cx, cy
            path = [(x, y)]
            seg = 5
            steps = int(reach * (0.5 + 0.5 * env) / 4) + 1
            for s in range(steps):
                a += rng.uniform(-0.8, 0.8)
                x += math.cos(a) * seg * 0.8
                y += math.sin(a) * seg * 0.7
                path.append((x, y))
            paths.append(path)
            for (x0, y0), (x1, y1) in zip(path, path[1:]):
                g.stroke(x0, y0, x1, y1, 2.0, 1.5 * (0.3 + env))
        pic = g.picture(R(ramp), start=0.25, top=1.2)
        core = R(ramp)[-1]
        if env > 0.15:
            for path in paths:
                for (x0, y0), (x1, y1) in zip(path, path[1:]):
                    pic.line(int(x0), int(y0), int(x1), int(y1), core)
        out.append(pic)
    return out


def rings(w, h, n, seed, ramp="holy", count=2, reach=None, squash=0.55, thick=2.2, glow=0.0,
          sparks=0, **o):
    """Rings that spread over the ground from the tile, each after the one before."""
    cx, cy = _centre(w, h, o)
    reach = reach or min(w, h) * 0.45
    rng = Rng(seed)
    dots = [(rng.uniform(0, 2 * math.pi), rng.uniform(0.3, 1.0), rng.uniform(0, 0.5))
            for _ in range(sparks)]
    out = []
    for f in range(n):
        t = _t(f, n)
        g = Field(w, h)
        for i in range(count):
            u = (t - i * 0.18) / (1 - (count - 1) * 0.18)
            if u <= 0 or u >= 1:
                continue
            g.ring(cx, cy, 2 + reach * smooth(u) ** 0.8, thick * (1.2 - 0.4 * u), 1.3 * (1 - u) ** 0.7,
                   squash=squash)
        if glow:
            g.blob(cx, cy, reach * 0.5, glow * bump(t, 0.2), squash=squash)
        for a, d, t0 in dots:
            u = (t - t0) / 0.5
            if 0 < u < 1:
                g.blob(cx + math.cos(a) * reach * d, cy + math.sin(a) * reach * d * squash - 8 * u,
                       2.2, 1.3 * bump(u, 0.3))
        out.append(g.picture(R(ramp), start=0.22, top=1.1))
    return out


def puff(w, h, n, seed, ramp="cloth_grey", count=5, spread=8, size=6, lift=5, **o):
    """Dust or smoke clouds that billow out and thin away."""
    cx, cy = _centre(w, h, o)
    rng = Rng(seed)
    clouds = [(rng.uniform(0, 2 * math.pi), rng.uniform(0.4, 1.0), rng.uniform(0.7, 1.2))
              for _ in range(count)]
    out = []
    for f in range(n):
        t = _t(f, n)
        g = Field(w, h)
        for a, d, s in clouds:
            dist = spread * (0.3 + 0.9 * smooth(t)) * d
            g.blob(cx + math.cos(a) * dist, cy + math.sin(a) * dist * 0.6 - lift * t,
                   size * s * (0.6 + 0.6 * t), 1.3 * (1 - t) ** 0.9)
        out.append(g.picture(R(ramp), start=0.3, top=1.3, grain=0.3, seed=seed, scale=2.5,
                             drift=(f * 0.7, -f * 1.2)))
    return out


def sparkle(w, h, n, seed, ramp="holy", count=4, spread=10, size=4, rise=0, **o):
    """Four-pointed twinkles that flare up one after another."""
    cx, cy = _centre(w, h, o)
    rng = Rng(seed)
    stars = [(rng.uniform(-1, 1) * spread, rng.uniform(-1, 1) * spread * 0.8,
              i / float(count) * 0.55, rng.uniform(0.7, 1.2)) for i in range(count)]
    out = []
    for f in range(n):
        t = _t(f, n)
        g = Field(w, h)
        crosses = []
        for x0, y0, t0, s in stars:
            u = (t - t0) / 0.45
            if not 0 < u < 1:
                continue
            k = bump(u, 0.4)
            x, y = cx + x0, cy + y0 - rise * u
            r = size * s * k + 0.5
            g.blob(x, y, r * 0.9, 1.3 * k)
            g.stroke(x - r * 1.6, y, x + r * 1.6, y, 1.1, 1.6 * k)
            g.stroke(x, y - r * 1.6, x, y + r * 1.6, 1.1, 1.6 * k)
            crosses.append((x, y, r, k))
        pic = g.picture(R(ramp), start=0.25, top=1.1)
        for x, y, r, k in crosses:
            if k > 0.5:
                pic.set(int(x), int(y), R(ramp)[-1])
        out.append(pic)
    return out


def swirl(w, h, n, seed, ramp="energy", arms=3, reach=12, turns=1.5, squash=0.75, inward=False,
          **o):
    """Spiral arms turning about the tile: a gate opening, a whirlwind, a binding."""
    cx, cy = _centre(w, h, o)
    out = []
    for f in range(n):
        t = _t(f, n)
        env = bump(t, 0.4)
        g = Field(w, h)
        spin = t * turns * 2 * math.pi * (-1 if inward else 1)
        size = reach * ((1 - 0.6 * t) if inward else (0.5 + 0.5 * smooth(t / 0.5)))
        for a in range(arms):
            pts = []
            for i in range(9):
                u = i / 8.0
                ang = spin + 2 * math.pi * a / arms + u * 2.4
                rr = size * (0.15 + 0.85 * u)
                pts.append((cx + math.cos(ang) * rr, cy + math.sin(ang) * rr * squash))
            for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
                g.stroke(x0, y0, x1, y1, 2.1, 1.2 * env)
        g.blob(cx, cy, 4 + 3 * env, 1.1 * env, squash=squash)
        out.append(g.picture(R(ramp), start=0.22, top=1.1))
    return out


def column(w, h, n, seed, ramp="holy", width=6, flare=10, reverse=False, sparks=True, **o):
    """A shaft of light from above onto the tile, flaring on the ground where it lands."""
    cx, cy = _centre(w, h, o)
    rng = Rng(seed)
    motes = [(rng.uniform(-1, 1) * width, rng.uniform(0, 1)) for _ in range(5)]
    out = []
    for f in range(n):
        t = _t(f, n)
        if reverse:
            t = 1 - t
        env = bump(t, 0.3)
        g = Field(w, h)
        down = smooth(t / 0.25)
        g.stroke(cx, 0, cx, 1 + (cy + 4) * down, width * (0.6 + 0.5 * env), 2.2 * env)
        g.blob(cx, cy + 4, flare * (0.5 + 0.7 * env), 1.3 * env * down, squash=0.5)
        if sparks:
            for x0, ph in motes:
                a = (t * 1.5 + ph) % 1.0
                g.blob(cx + x0 * 1.4, cy + 4 - a * (cy + 2), 1.6, 1.1 * env)
        out.append(g.picture(R(ramp), start=0.24, top=1.2))
    return out


def wisps(w, h, n, seed, ramp="death", count=5, spread=9, skull=True, **o):
    """Dark wisps curling up from the tile, a skull glimpsed in them at the height."""
    cx, cy = _centre(w, h, o)
    rng = Rng(seed)
    ws = [(rng.uniform(-1, 1) * spread, rng.uniform(0, 1), rng.uniform(0.7, 1.2))
          for _ in range(count)]
    out = []
    for f in range(n):
        t = _t(f, n)
        env = bump(t, 0.4)
        g = Field(w, h)
        g.blob(cx, cy + 5, spread + 2, 0.9 * env, squash=0.4)
        for x0, ph, s in ws:
            a = (t * 0.9 + ph) % 1.0
            x = cx + x0 + math.sin((a + ph) * 7) * 3
            g.blob(x, cy + 5 - a * 18, 3.5 * s * (1 - 0.4 * a), 1.4 * env)
        layers = [g.picture(R(ramp), start=0.25, top=1.4, grain=0.35, seed=seed, scale=2.5,
                            drift=(0, 2.5 * f))]
        if skull and 0.25 < t < 0.8:
            layers.append(_skull(w, h, cx, cy - 5 - 4 * t))
        out.append(over(*layers))
    return out


def _skull(w, h, x, y):
    m = Mask(w, h)
    m.ellipse(x, y, 4.2, 3.8)
    m.polygon([(x - 2.5, y + 2), (x + 2.5, y + 2), (x + 2, y + 5), (x - 2, y + 5)])
    pic = m.shaded(R("bone"), base=3)
    eye = R("death")[0]
    for ex in (-2, 1):
        pic.set(int(x) + ex, int(y), eye)
        pic.set(int(x) + ex, int(y) + 1, eye)
    pic.set(int(x), int(y) + 3, eye)
    return pic


# --- solids ----------------------------------------------------------------------------------
def splash(w, h, n, seed, ramp="blood", drops=9, reach=11, pool=True, **o):
    """Drops flung out from the tile, falling to the ground and gathering into a pool."""
    cx, cy = _centre(w, h, o)
    rng = Rng(seed)
    ds = [(rng.uniform(0, 2 * math.pi), rng.uniform(0.4, 1.0), rng.uniform(1.1, 2.1))
          for _ in range(drops)]
    out = []
    for f in range(n):
        t = _t(f, n)
        layers = []
        if pool:
            m = Mask(w, h)
            k = smooth((t - 0.2) / 0.5)
            if k > 0:
                m.ellipse(cx, cy + 4, 2 + 6 * k, 1 + 2.8 * k)
                m.ellipse(cx + 4 * k, cy + 5, 1 + 3 * k, 1 + 1.6 * k)
                m.ellipse(cx - 5 * k, cy + 3, 1 + 2 * k, 1 + 1.2 * k)
            if t < 0.3:
                m.ellipse(cx, cy, 4 - 6 * t, 3.5 - 5 * t)
            layers.append(m.shaded(R(ramp), base=1))
        m = Mask(w, h)
        for a, d, s in ds:
            u = min(1.0, t * 1.3)
            if u >= 1.0:
                continue
            dist = reach * d * u
            x = cx + math.cos(a) * dist
            y = cy + math.sin(a) * dist * 0.6 - 10 * u * (1 - u) * 2 + 3 * u
            m.ellipse(x, y, s * (1 - 0.4 * u), s * (1.2 - 0.4 * u))
        layers.append(m.shaded(R(ramp), base=2))
        out.append(over(*layers))
    return out


def _note(m, x, y, s):
    m.ellipse(x, y, 2.0 * s, 1.5 * s)
    m.thick_line(x + 1.5 * s, y, x + 1.5 * s, y - 6 * s, 0.45)
    m.thick_line(x + 1.5 * s, y - 6 * s, x + 3.5 * s, y - 4 * s, 0.45)


def notes(w, h, n, seed, ramp="cloth_yellow", count=3, **o):
    """Music notes rising and swaying from the tile."""
    cx, cy = _centre(w, h, o)
    rng = Rng(seed)
    ns = [(rng.uniform(-8, 6), i / float(count) * 0.4, rng.uniform(0, 6)) for i in range(count)]
    out = []
    for f in range(n):
        t = _t(f, n)
        m = Mask(w, h)
        for x0, t0, ph in ns:
            u = (t - t0) / 0.6
            if 0 <= u <= 1:
                _note(m, cx + x0 + math.sin(u * 5 + ph) * 2.5, cy + 6 - u * 16, 1.0)
        out.append(m.shaded(R(ramp), base=2))
    return out


def _cross(m, x, y, s):
    m.polygon([(x - s * 0.4, y - s), (x + s * 0.4, y - s), (x + s * 0.4, y + s),
               (x - s * 0.4, y + s)])
    m.polygon([(x - s, y - s * 0.4), (x + s, y - s * 0.4), (x + s, y + s * 0.4),
               (x - s, y + s * 0.4)])


def _heart(m, x, y, s):
    m.ellipse(x - s * 0.5, y - s * 0.2, s * 0.6, s * 0.6)
    m.ellipse(x + s * 0.5, y - s * 0.2, s * 0.6, s * 0.6)
    m.polygon([(x - s * 1.05, y), (x + s * 1.05, y), (x, y + s * 1.1)])


def _drop(m, x, y, s):
    m.ellipse(x, y + s * 0.3, s * 0.8, s * 0.8)
    m.polygon([(x - s * 0.75, y + s * 0.1), (x + s * 0.75, y + s * 0.1), (x, y - s * 1.3)])


def _star(m, x, y, s):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = s if i % 2 == 0 else s * 0.45
        pts.append((x + math.cos(a) * r, y + math.sin(a) * r))
    m.polygon(pts)


def _arrow_up(m, x, y, s):
    m.polygon([(x, y - s * 1.2), (x + s, y), (x + s * 0.4, y), (x + s * 0.4, y + s),
               (x - s * 0.4, y + s), (x - s * 0.4, y), (x - s, y)])


SYMBOLS = {"cross": _cross, "heart": _heart, "drop": _drop, "star": _star, "up": _arrow_up}


def rise(w, h, n, seed, ramp="holy", symbol="cross", count=3, size=2.6, glow=None, height=18,
         spread=8, **o):
    """Shaded symbols (crosses, hearts, drops, stars, arrows) rising from the tile over a soft
    glow."""
    cx, cy = _centre(w, h, o)
    rng = Rng(seed)
    ss = [(rng.uniform(-1, 1) * spread, i / float(count) * 0.45, rng.uniform(0.8, 1.15))
          for i in range(count)]
    draw = SYMBOLS[symbol]
    out = []
    for f in range(n):
        t = _t(f, n)
        layers = []
        if glow:
            g = Field(w, h)
            k = bump(t, 0.3)
            g.ring(cx, cy + 5, spread + 1, 1.8, 1.2 * k, squash=0.42)
            g.blob(cx, cy + 5, spread + 2, 0.45 * k, squash=0.42)
            for i in range(3):
                u = (t * 1.3 + i / 3.0) % 1.0
                g.blob(cx + (i - 1) * spread * 0.7, cy + 4 - u * height * 0.8, 1.5, 1.0 * k)
            layers.append(g.picture(R(glow), start=0.25, top=1.1))
        m = Mask(w, h)
        for x0, t0, s in ss:
            u = (t - t0) / 0.55
            if 0 <= u <= 1:
                k = min(1.0, u / 0.25, (1 - u) / 0.2 + 0.3)
                draw(m, cx + x0, cy + 6 - u * height, size * s * max(0.5, k))
        layers.append(m.shaded(R(ramp), base=2))
        out.append(over(*layers))
    return out


def _arrow_mask(m, x, y, angle, length=11):
    pts = [(-length / 2.0, -0.6), (length / 2.0 - 3, -0.6), (length / 2.0 - 3, 0.6),
           (-length / 2.0, 0.6)]
    m.polygon(rotate(pts, angle, x, y))


def arrows(w, h, n, seed, way="s", count=3, falling=False, **o):
    """Arrows flying across the tile along a way, or falling from above and sticking in."""
    cx, cy = _centre(w, h, o)
    rng = Rng(seed)
    arr = [(rng.uniform(-7, 7), i / float(count) * 0.35) for i in range(count)]
    out = []
    for f in range(n):
        t = _t(f, n)
        shafts, heads, feathers = Mask(w, h), Mask(w, h), Mask(w, h)
        for off, t0 in arr:
            u = (t - t0) / 0.6
            if falling:
                if u < 0:
                    continue
                u = min(1.0, u)
                angle = math.pi / 2 + 0.25
                x = cx + off - (1 - u) * 6
                y = cy + 4 + off * 0.3 - (1 - u) * (cy + 6)
                if u >= 1 and t > 0.95:
                    continue
            else:
                if not 0 <= u <= 1:
                    continue
                dx, dy = WAY_VECTORS[way]
                angle = math.atan2(dy, dx)
                x = cx + dx * (u - 0.5) * 34 - dy * off
                y = cy + dy * (u - 0.5) * 30 + dx * off * 0.7
            c, s = math.cos(angle), math.sin(angle)
            _arrow_mask(shafts, x, y, angle)
            hx, hy = x + c * 5, y + s * 5
            heads.polygon(rotate([(-1.5, -2), (2.5, 0), (-1.5, 2)], angle, hx, hy))
            fx_, fy_ = x - c * 5, y - s * 5
            feathers.polygon(rotate([(-2, -2), (1, -0.5), (1, 0.5), (-2, 2)], angle, fx_, fy_))
        out.append(over(shafts.shaded(R("wood"), base=3), feathers.shaded(R("cloth_red"), base=3),
                        heads.shaded(R("metal"), base=3)))
    return out


def rain(w, h, n, seed, ramp="fire", thing="drop", count=3, **o):
    """Things falling from the sky onto the tile, each ending in a small flash."""
    cx, cy = _centre(w, h, o)
    rng = Rng(seed)
    falls = [(rng.uniform(-8, 8), i / float(count) * 0.5) for i in range(count)]
    out = []
    for f in range(n):
        t = _t(f, n)
        g = Field(w, h)
        m = Mask(w, h)
        for x0, t0 in falls:
            u = (t - t0) / 0.4
            gx, gy = cx + x0, cy + 4 + x0 * 0.2
            if 0 <= u < 1:
                x, y = gx - (1 - u) * 8, gy - (1 - u) * (cy + 4)
                g.stroke(x, y, x - 6, y - 15, 3.0, 1.5, taper=True)
                g.blob(x, y, 4.2, 0.9)
                if thing == "rock":
                    m.ellipse(x, y, 2.6, 2.3)
                elif thing == "shard":
                    m.polygon(rotate([(-3, -1.2), (3, 0), (-3, 1.2)], math.atan2(12, 5), x, y))
                else:
                    g.blob(x, y, 3.2, 1.4)
            elif 1 <= u < 1.9:
                k = 1 - (u - 1) / 0.9
                g.blob(gx, gy, 4 + 7 * (1 - k), 1.6 * k, squash=0.6)
                g.ring(gx, gy, 2 + 9 * (1 - k), 1.4, 1.1 * k, squash=0.5)
        layers = [g.picture(R(ramp), start=0.22, top=1.5, grain=0.3, seed=seed, scale=2.5,
                            drift=(0, -3.0 * f))]
        if thing == "rock":
            layers.append(m.shaded(R("stone"), base=2))
        elif thing == "shard":
            layers.append(m.shaded(R("ice"), base=3))
        out.append(over(*layers))
    return out


def vines(w, h, n, seed, way=None, count=4, reach=12, ramp="grass", bark="foliage", shrink=False,
          wrap=False, **o):
    """Thorny vines growing out of the ground (leaning along a way), wrapping round, or
    shrinking back."""
    cx, cy = _centre(w, h, o)
    base = cy + 5
    rng = Rng(seed)
    lean = WAY_VECTORS[way] if way else (0, 0)
    vs = [(rng.uniform(-1, 1) * 8, rng.uniform(0.7, 1.1), rng.uniform(-1, 1)) for _ in range(count)]
    out = []
    for f in range(n):
        t = _t(f, n)
        g = 1 - t if shrink else smooth(t / 0.55) * (1 - smooth((t - 0.85) / 0.15) * 0.3)
        stems, leaves, thorns = Mask(w, h), Mask(w, h), Mask(w, h)
        for i, (x0, hk, bend) in enumerate(vs):
            pts = []
            steps = 7
            for s in range(steps + 1):
                u = s / float(steps) * g
                if wrap:
                    a = 2 * math.pi * (i / float(count) + u * 0.9)
                    pts.append((cx + math.cos(a) * (6 + 2 * u), base - 6 * u * hk * 2 +
                                math.sin(a) * 3))
                else:
                    x = cx + x0 * 0.7 + lean[0] * u * 10 + bend * math.sin(u * 3) * 3
                    y = base + x0 * 0.15 - u * reach * hk + lean[1] * u * 6
                    pts.append((x, y))
            for s, ((x0_, y0_), (x1_, y1_)) in enumerate(zip(pts, pts[1:])):
                stems.thick_line(x0_, y0_, x1_, y1_, 1.3 - 0.7 * s / steps)
            if g > 0.3:
                for s in (3, 5):
                    x, y = pts[min(s, len(pts) - 1)]
                    side = 1 if s == 3 else -1
                    leaves.polygon([(x, y), (x + 3.5 * side, y - 2.5), (x + 1.5 * side, y + 1)])
                for s in (2, 4, 6):
                    x, y = pts[min(s, len(pts) - 1)]
                    side = -1 if s == 4 else 1
                    thorns.polygon([(x, y - 0.8), (x - 2.5 * side, y - 1.5), (x, y + 0.8)])
        out.append(over(stems.shaded(R(bark), base=2), thorns.shaded(R("bone"), base=2),
                        leaves.shaded(R(ramp), base=3)))
    return out


def quake(w, h, n, seed, ramp="earth", rocks="stone", **o):
    """The ground cracking open, stones thrown up and falling back in dust."""
    cx, cy = _centre(w, h, o)
    rng = Rng(seed)
    cracks = []
    for i in range(3):
        a = i * 2 * math.pi / 3 + rng.uniform(-0.4, 0.4)
        pts = [(cx, cy + 4)]
        for s in range(4):
            a += rng.uniform(-0.7, 0.7)
            x, y = pts[-1]
            pts.append((x + math.cos(a) * 3.5, y + math.sin(a) * 2.0))
        cracks.append(pts)
    stones = [(rng.uniform(-9, 9), rng.uniform(-3, 3), rng.uniform(0.9, 1.4), rng.uniform(0, 0.3))
              for _ in range(5)]
    out = []
    for f in range(n):
        t = _t(f, n)
        layers = []
        d = Field(w, h)
        for i in range(3):
            d.blob(cx + (i - 1) * 7, cy + 3 - 3 * t, 6 + 5 * t, 1.3 * bump(t, 0.45), squash=0.6)
        layers.append(d.picture(R("sand"), start=0.35, top=1.4, grain=0.35, seed=seed, scale=2.5,
                                drift=(0, 2.0 * f)))
        m = Mask(w, h)
        grow = smooth(t / 0.35) * (1 - smooth((t - 0.8) / 0.2))
        for pts in cracks:
            k = max(1, int(round(grow * (len(pts) - 1))))
            if grow > 0.05:
                for j, ((x0, y0), (x1, y1)) in enumerate(zip(pts[:k], pts[1:k + 1])):
                    m.thick_line(x0, y0, x1, y1, 0.9 - 0.15 * j)
        crack = m.shaded(R(ramp), base=1, shine=False, outline=False)
        rim = Picture(w, h)
        for y in range(h):
            for x in range(w):
                if m.get(x, y) and not m.get(x, y - 1):
                    rim.set(x, y - 1, R(ramp)[3])
        layers += [rim, crack]
        r = Mask(w, h)
        for x0, y0, s, t0 in stones:
            u = (t - t0) / 0.6
            if 0 < u < 1:
                r.ellipse(cx + x0, cy + 4 + y0 - 16 * u * (1 - u) * 2, 1.9 * s, 1.6 * s)
        layers.append(r.shaded(R(rocks), base=3))
        out.append(over(*layers))
    return out


def shield(w, h, n, seed, ramp="metal", trim="gold", glow="holy", rings_ramp=None, **o):
    """A shield flashing up over the tile behind a glow, as a block or a guard."""
    cx, cy = _centre(w, h, o)
    out = []
    for f in range(n):
        t = _t(f, n)
        k = bump(t, 0.3)
        layers = []
        g = Field(w, h)
        g.blob(cx, cy - 2, 9 + 4 * k, 1.2 * k)
        if rings_ramp:
            g.ring(cx, cy + 4, 4 + 12 * t, 2, 1.2 * (1 - t), squash=0.5)
        layers.append(g.picture(R(glow), start=0.3, top=1.2))
        s = 0.5 + 0.5 * smooth(t / 0.25)
        if k > 0.12:
            m = Mask(w, h)
            pts = [(-5, -6), (5, -6), (5, 0), (0, 7), (-5, 0)]
            m.polygon([(cx + x * s, cy - 2 + y * s) for x, y in pts])
            pic = m.shaded(R(ramp), base=2)
            b = Mask(w, h)
            b.polygon([(cx - 1 * s, cy - 5 * s - 2), (cx + 1 * s, cy - 5 * s - 2),
                       (cx + 1 * s, cy + 4 * s - 2), (cx - 1 * s, cy + 4 * s - 2)])
            layers += [pic, b.shaded(R(trim), base=3, outline=False)]
        out.append(over(*layers))
    return out


def streaks(w, h, n, seed, way="s", ramp="bone", dust="sand", **o):
    """Speed lines along a way with dust kicked up behind: a rush across the tile."""
    cx, cy = _centre(w, h, o)
    dx, dy = WAY_VECTORS[way]
    rng = Rng(seed)
    ls = [(rng.uniform(-8, 8), rng.uniform(0, 0.4), rng.uniform(6, 12)) for _ in range(5)]
    out = []
    for f in range(n):
        t = _t(f, n)
        d = Field(w, h)
        for i in range(3):
            u = t - i * 0.15
            if u > 0:
                d.blob(cx - dx * (4 + 8 * u) + (i - 1) * 4 * dy, cy + 4 - dy * (3 + 6 * u) +
                       (i - 1) * 3 * dx, 4 + 5 * u, 1.4 * (1 - u), squash=0.7)
        layers = [d.picture(R(dust), start=0.3, top=1.3, grain=0.3, seed=seed, scale=2.5)]
        g = Field(w, h)
        for off, t0, ln in ls:
            u = (t - t0) / 0.6
            if 0 < u < 1:
                x = cx + dx * (u - 0.5) * 24 - dy * off
                y = cy + dy * (u - 0.5) * 20 + dx * off * 0.7
                g.stroke(x - dx * ln, y - dy * ln * 0.8, x, y, 1.6, 2.2 * bump(u, 0.5))
        layers.append(g.picture(R(ramp), start=0.25, top=1.0, skip=1))
        out.append(over(*layers))
    return out


def taunt(w, h, n, seed, ramp="cloth_red", **o):
    """Angry marks bursting over the head and an exclamation mark that pops up."""
    cx, cy = _centre(w, h, o)
    out = []
    for f in range(n):
        t = _t(f, n)
        k = bump(t, 0.3)
        m = Mask(w, h)
        g = Field(w, h)
        if k > 0.1:
            y = cy - 15 - 3 * smooth(t / 0.3)
            s = 0.7 + 0.3 * k
            m.polygon([(cx - 2.2 * s, y - 10 * s), (cx + 2.2 * s, y - 10 * s), (cx + 1.1 * s, y),
                       (cx - 1.1 * s, y)])
            m.ellipse(cx, y + 3.2 * s, 1.8 * s, 1.8 * s)
            for ax, ay in [(-1, -1), (1, -1), (-1, 1), (1, 1)]:
                r0, r1 = 2.0, 2.0 + 4 * k
                m.thick_line(cx + 9 + ax * r0, y - 6 + ay * r0, cx + 9 + ax * r1, y - 6 + ay * r1,
                             0.7)
            g.blob(cx, y - 3, 9 * k, 0.9 * k)
        out.append(over(g.picture(R("fire"), start=0.3, top=1.0, skip=1, outline=False),
                        m.shaded(R(ramp), base=3)))
    return out


# --- ways ------------------------------------------------------------------------------------
def lance(w, h, n, seed, way="s", ramp="fire", great=False, **o):
    """A beam running through the tile along a way, pulses travelling down it."""
    cx, cy = _centre(w, h, o)
    dx, dy = WAY_VECTORS[way]
    wide = 4.5 if great else 3.2
    out = []
    for f in range(n):
        t = _t(f, n)
        env = bump(t, 0.25)
        g = Field(w, h)
        half = 18
        g.stroke(cx - dx * half, cy - dy * half, cx + dx * half, cy + dy * half,
                 wide * (0.5 + 0.6 * env), 1.8 * env)
        for p in range(3 if great else 2):
            u = ((t * 2.2 + p / 3.0) % 1.0) - 0.5
            g.blob(cx + dx * u * 32, cy + dy * u * 28, wide * 1.5, 0.9 * env)
        if great:
            rng = Rng(seed + f)
            for _ in range(3):
                u = rng.uniform(-0.5, 0.5)
                side = rng.uniform(-1, 1) * 7
                g.blob(cx + dx * u * 30 - dy * side, cy + dy * u * 26 + dx * side, 1.5, 1.2 * env)
        pic = g.picture(R(ramp), start=0.22, top=1.6, grain=0.45, seed=seed, scale=2.5,
                        drift=(-dx * 4.0 * f, -dy * 4.0 * f))
        if env > 0.3:
            rng = Rng(seed * 7 + f)
            core = R(ramp)[-1]
            px, py = cx - dx * 16, cy - dy * 16
            for i in range(8):
                nx, ny = cx + dx * (i - 3) * 4.6, cy + dy * (i - 3) * 4.6
                j = rng.uniform(-1.2, 1.2)
                pic.line(int(px), int(py), int(nx - dy * j), int(ny + dx * j), core)
                px, py = nx - dy * j, ny + dx * j
        out.append(pic)
    return out


def fan(w, h, n, seed, way="s", ramp="energy", great=False, **o):
    """Crests of force sweeping across the tile along a way, motes trailing behind them."""
    cx, cy = _centre(w, h, o)
    dx, dy = WAY_VECTORS[way]
    a = math.atan2(dy, dx)
    out = []
    for f in range(n):
        t = _t(f, n)
        env = bump(t, 0.35)
        g = Field(w, h)
        ox, oy = cx - dx * 16, cy - dy * 14
        for i in range(2 if great else 1):
            u = t - i * 0.3
            if not 0 <= u <= 1:
                continue
            r = 8 + 18 * u
            g.ring(ox, oy, r, 2.0 if great else 1.7, 1.8 * env * (1 - 0.2 * i),
                   arc=(a - 1.1, a + 1.1))
            rng = Rng(seed * 5 + i * 97 + f)
            for _ in range(6 if great else 4):
                b = a + rng.uniform(-0.9, 0.9)
                rr = r - rng.uniform(2.5, 8)
                g.blob(ox + math.cos(b) * rr, oy + math.sin(b) * rr, 1.7, 1.2 * env)
        out.append(g.picture(R(ramp), start=0.22, top=1.5, grain=0.3, seed=seed, scale=2.5,
                             drift=(-dx * 3.0 * f, -dy * 3.0 * f)))
    return out


def beam(w, h, n, seed, way="s", ramp="fire", tiles=5, **o):
    """A whole lance cast from the tile at (cx, cy): a beam shooting out along the way over the
    given tiles ahead, pulses running down it, fading from its root."""
    cx, cy = _centre(w, h, o)
    dx, dy = WAY_VECTORS[way]
    out = []
    for f in range(n):
        t = _t(f, n)
        env = bump(t, 0.3)
        g = Field(w, h)
        x0, y0 = cx + dx * 12, cy + dy * 12
        reach = 16 + 32 * tiles * smooth(t / 0.3)
        tail = 32 * tiles * smooth((t - 0.6) / 0.4)
        x1, y1 = cx + dx * reach, cy + dy * reach
        xs, ys = x0 + dx * tail, y0 + dy * tail
        g.stroke(xs, ys, x1, y1, 4.4 * (0.6 + 0.5 * env), 1.4 * (0.3 + 0.7 * env))
        g.blob(x1, y1, 6.5, 1.2 * env)
        for p in range(4):
            u = (t * 1.8 + p / 4.0) % 1.0
            d = 12 + (reach - 12) * u
            if d > tail + 12:
                g.blob(cx + dx * d, cy + dy * d, 6.5, 0.8 * env)
        pic = g.picture(R(ramp), start=0.22, top=2.0, grain=0.45, seed=seed, scale=2.5,
                        drift=(-dx * 5.0 * f, -dy * 5.0 * f))
        if env > 0.3:
            rng = Rng(seed * 7 + f)
            px, py = xs, ys
            steps = max(1, int((reach - tail) / 5))
            for i in range(1, steps + 1):
                d = 12 + tail + (reach - 12 - tail) * i / steps
                j = rng.uniform(-1.3, 1.3)
                nx, ny = cx + dx * d - dy * j, cy + dy * d + dx * j
                pic.line(int(px), int(py), int(nx), int(ny), R(ramp)[-1])
                px, py = nx, ny
        out.append(pic)
    return out


def sweep(w, h, n, seed, way="s", ramp="energy", tiles=3, spread=0.8, **o):
    """A whole fan cast from the tile at (cx, cy): crests of force widening out along the way
    over the given tiles ahead, motes trailing behind them."""
    cx, cy = _centre(w, h, o)
    dx, dy = WAY_VECTORS[way]
    a = math.atan2(dy, dx)
    out = []
    for f in range(n):
        t = _t(f, n)
        env = bump(t, 0.35)
        g = Field(w, h)
        for i in range(2):
            u = t * 1.15 - i * 0.25
            if not 0 <= u <= 1:
                continue
            r = 14 + 32 * tiles * u
            g.ring(cx, cy, r, 3.8, 1.9 * env * (1 - 0.25 * i), arc=(a - spread, a + spread))
            rng = Rng(seed * 5 + i * 97 + f)
            for _ in range(12):
                b = a + rng.uniform(-spread, spread) * 0.9
                rr = r - rng.uniform(3, 14)
                if rr > 10:
                    g.blob(cx + math.cos(b) * rr, cy + math.sin(b) * rr, 2.0, 1.1 * env)
        out.append(g.picture(R(ramp), start=0.22, top=1.5, grain=0.3, seed=seed, scale=2.5,
                             drift=(-dx * 3.0 * f, -dy * 3.0 * f)))
    return out


def smite(w, h, n, seed, way="s", ramp="holy", **o):
    """A bolt striking down onto the tile from behind, its blast thrown along the way."""
    cx, cy = _centre(w, h, o)
    dx, dy = WAY_VECTORS[way]
    rng = Rng(seed)
    bits = [(rng.uniform(-0.7, 0.7), rng.uniform(0.6, 1.0)) for _ in range(5)]
    out = []
    for f in range(n):
        t = _t(f, n)
        g = Field(w, h)
        down = smooth(t / 0.3)
        sx, sy = cx - dx * 6, 0
        ex, ey = cx, cy + 3
        path = []
        if t < 0.55:
            k = 1 - smooth((t - 0.3) / 0.25)
            jr = Rng(seed * 13 + f)
            px, py = sx, sy
            path.append((px, py))
            for i in range(1, 7):
                u = i / 6.0 * down
                nx = sx + (ex - sx) * u + (jr.uniform(-2.5, 2.5) if i < 6 else 0)
                ny = sy + (ey - sy) * u
                g.stroke(px, py, nx, ny, 2.6, 1.9 * k)
                path.append((nx, ny))
                px, py = nx, ny
        if t > 0.2:
            u = (t - 0.2) / 0.8
            g.blob(ex, ey, 6 + 6 * u, 1.6 * (1 - u), squash=0.6)
            g.ring(ex, ey, 3 + 11 * u, 1.6, 1.2 * (1 - u), squash=0.5)
            a0 = math.atan2(dy, dx)
            for da, sp in bits:
                a = a0 + da
                dist = 12 * u * sp
                g.blob(ex + math.cos(a) * dist, ey + math.sin(a) * dist * 0.7, 2.2 * (1 - u) + 0.8,
                       1.3 * (1 - u))
        pic = g.picture(R(ramp), start=0.22, top=1.6, grain=0.3, seed=seed, scale=2.5)
        for (x0, y0), (x1, y1) in zip(path, path[1:]):
            pic.line(int(x0), int(y0), int(x1), int(y1), R(ramp)[-1])
        out.append(pic)
    return out


def bubbles(w, h, n, seed, ramp="poison", count=5, spread=9, pool=True, **o):
    """A bubbling pool: bubbles swell, rise and burst over a spreading puddle."""
    cx, cy = _centre(w, h, o)
    rng = Rng(seed)
    bs = [(rng.uniform(-1, 1) * spread, rng.uniform(-2, 3), i / float(count) * 0.6,
           rng.uniform(1.4, 2.6)) for i in range(count)]
    out = []
    for f in range(n):
        t = _t(f, n)
        env = bump(t, 0.35)
        layers = []
        if pool:
            g = Field(w, h)
            g.blob(cx, cy + 4, spread + 3, 1.2 * env, squash=0.45)
            g.blob(cx - 3, cy + 5, spread * 0.6, 0.6 * env, squash=0.5)
            layers.append(g.picture(R(ramp), start=0.3, top=1.2, skip=0))
        m = Mask(w, h)
        pops = Field(w, h)
        for x0, y0, t0, s in bs:
            u = (t - t0) / 0.4
            if 0 <= u < 0.8:
                m.ellipse(cx + x0, cy + 3 + y0 - u * 9, s * (0.5 + 0.6 * u), s * (0.5 + 0.6 * u))
            elif 0.8 <= u < 1.1:
                pops.ring(cx + x0, cy + 3 + y0 - 8, s + 2, 1.0, 1.3)
        layers.append(m.shaded(R(ramp), base=3))
        layers.append(pops.picture(R(ramp), start=0.3, top=1.0, skip=2, outline=False))
        out.append(over(*layers))
    return out


def shards(w, h, n, seed, ramp="ice", count=6, reach=12, glow=None, **o):
    """Crystal shards bursting out and tumbling: ice breaking, a shield shattering."""
    cx, cy = _centre(w, h, o)
    rng = Rng(seed)
    ps = [(rng.uniform(0, 2 * math.pi), rng.uniform(0.6, 1.1), rng.uniform(0.8, 1.3))
          for _ in range(count)]
    out = []
    for f in range(n):
        t = _t(f, n)
        layers = []
        if glow:
            g = Field(w, h)
            g.blob(cx, cy, 8 + 3 * t, 1.4 * (1 - t) ** 1.5)
            layers.append(g.picture(R(glow), start=0.25, top=1.2))
        m = Mask(w, h)
        for a, d, s in ps:
            dist = reach * d * smooth(t * 1.2)
            x = cx + math.cos(a) * dist
            y = cy + math.sin(a) * dist * 0.75 + 5 * t * t
            if t < 0.92:
                m.polygon(rotate([(-3.2 * s, -1.3 * s), (3.2 * s, 0), (-3.2 * s, 1.3 * s)],
                                 a + t * 4 * (1 if d > 0.8 else -1), x, y))
        layers.append(m.shaded(R(ramp), base=3))
        out.append(over(*layers))
    return out


def bubble(w, h, n, seed, ramp="water", **o):
    """A shimmering sphere closing round the figure on the tile."""
    cx, cy = _centre(w, h, o)
    out = []
    for f in range(n):
        t = _t(f, n)
        k = bump(t, 0.3)
        g = Field(w, h)
        r = 8 + 5 * smooth(t / 0.3)
        g.ring(cx, cy, r, 2.2, 1.3 * k, squash=1.1)
        a = t * 4
        g.blob(cx + math.cos(a) * r * 0.6, cy - r * 0.5, 2.2, 1.2 * k)
        out.append(g.picture(R(ramp), start=0.25, top=1.2))
    return out


MOTIFS = {
    "burst": burst, "flames": flames, "crackle": crackle, "rings": rings, "puff": puff,
    "sparkle": sparkle, "swirl": swirl, "column": column, "wisps": wisps, "splash": splash,
    "notes": notes, "rise": rise, "arrows": arrows, "rain": rain, "vines": vines, "quake": quake,
    "shield": shield, "streaks": streaks, "taunt": taunt, "lance": lance, "fan": fan,
    "smite": smite, "bubbles": bubbles, "shards": shards, "bubble": bubble, "beam": beam,
    "sweep": sweep,
}


def draw(motif, w, h, n, seed, **options):
    pictures = MOTIFS[motif](w, h, n, seed, **options)
    assert len(pictures) == n and all(p.w == w and p.h == h for p in pictures)
    return pictures


def strip(frames_rows):
    """One sheet picture from rows of frames (each row a list of equal pictures)."""
    fw, fh = frames_rows[0][0].w, frames_rows[0][0].h
    cols = max(len(r) for r in frames_rows)
    sheet = Picture(cols * fw, len(frames_rows) * fh)
    for y, row in enumerate(frames_rows):
        for x, p in enumerate(row):
            sheet.paste(p, x * fw, y * fh)
    return sheet
