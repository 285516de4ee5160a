"""The kinds of flipbook the default looks are made of. Each style builds a Book from an element
and a few options: a bright core and a coloured halo that grow, peak and fade over the frames, in
the element's ramp (fire yellow to red, ice white to blue, energy white to violet, poison
yellow-green, earth brown and green, holy white and gold, death violet and near-black, blood dark
red, water blue). Books are modelled facing south (+z); ways are made by turning them.
"""

import math

from books import (Book, column, disc, ease_out, gem, leaf, life, ribbon, ring, rock, spike, star,
                   tone)


def _t(f, n):
    return f / max(1, n - 1)


def burst(el, rng, n=8, size=0.45, spikes=9, y=0.35, ground=True, tips=None, at=(0.0, 0.0)):
    """A hit: a star that flares and fades, blades flung outward and a ring on the ground."""
    b = Book(n)
    tips = tips or el
    ways = []
    for k in range(spikes):
        t = 2 * math.pi * (k + rng.next() * 0.6) / spikes
        up = rng.between(-0.3, 0.9)
        ways.append((math.cos(t), up, math.sin(t), rng.between(0.7, 1.2)))
    ox, oz = at
    for f in range(n):
        t = _t(f, n)
        g = ease_out(min(1.0, t * 1.6))
        a = life(t, 0.25)
        s = b.on(f, "luz")
        centre = (ox, y, oz)
        r = size * (0.35 + 0.65 * g) * (1 - 0.5 * t)
        star(s, centre, r, r * 0.42, 6, tone(el, -1, a), tone(el, 2, a * 0.7), turn=f * 0.2)
        gem(s, centre, r * 0.35, tone(el, -1, a), tone(el, -2, a), tone(el, 3, a))
        for (dx, dy, dz, ln) in ways:
            reach = size * 1.5 * g * ln
            base = (ox + dx * reach * 0.35, y + dy * reach * 0.35, oz + dz * reach * 0.35)
            tip = (ox + dx * reach, y + dy * reach, oz + dz * reach)
            spike(s, base, tip, 0.07 * (1 - t) + 0.02, tone(tips, -2, a), tone(tips, 2, a * 0.2))
        if "death" in (el, tips):
            # Death throws near-black shards among its violet blades.
            for k, (dx, dy, dz, ln) in enumerate(ways[::2]):
                reach = size * 1.2 * g * ln
                gem(b.on(f, "pedra", True), (ox + dx * reach, y + dy * reach, oz + dz * reach),
                    0.05 * (1 - 0.6 * t), tone("death", 1), tone("death", 0), tone("death", 0), height=1.8,
                    turn=k + t * 3)
        if ground:
            rr = 0.08 + g * size * 1.3
            ring(b.on(f, "tras"), (ox, 0.01, oz), rr * 0.75, rr, tone(el, 3, a * 0.9), tone(el, 1, 0.0), seg=18)
    return b


def swirl(el, rng, n=12, height=1.1, radius=0.35, strands=3, motes=6, ground=True, second=None):
    """Strands that wind up around the figure and motes that rise: a mend, a buff, a blessing."""
    b = Book(n)
    second = second or el
    seeds = [(rng.next(), rng.between(0.15, 0.45)) for _ in range(motes)]
    for f in range(n):
        t = _t(f, n)
        a = life(t, 0.3)
        s = b.on(f, "luz")
        for k in range(strands):
            pts, cols = [], []
            for j in range(10):
                u = j / 9
                ang = 2 * math.pi * (k / strands + u * 0.9 + t * 0.8)
                h = height * (u * (0.4 + 0.6 * ease_out(t)))
                rr = radius * (1 - 0.35 * u)
                pts.append((rr * math.cos(ang), h + 0.05, rr * math.sin(ang)))
                cols.append(tone(el if k % 2 == 0 else second, -1 - (j % 2), a * (0.45 + 0.55 * u)))
            ribbon(s, pts, 0.11, cols)
        for (p, r0) in seeds:
            h = ((p + t * 1.3) % 1.0) * height
            ang = 2 * math.pi * p * 7 + t * 2
            gem(s, (r0 * math.cos(ang), h, r0 * math.sin(ang)), 0.035, tone(el, -1, a), tone(el, -2, a),
                tone(el, 2, a))
        if ground:
            ring(b.on(f, "tras"), (0, 0.01, 0), radius * 0.7, radius * 1.25, tone(el, 2, a * 0.7),
                 tone(el, 1, 0.0), seg=20)
    return b


def pillar(el, rng, n=10, height=1.8, radius=0.22, sparks=6):
    """A column of light standing on the tile, with sparks rising along it."""
    b = Book(n)
    seeds = [(rng.next(), rng.next()) for _ in range(sparks)]
    for f in range(n):
        t = _t(f, n)
        a = life(t, 0.35)
        g = ease_out(min(1.0, t * 2.5))
        s = b.on(f, "luz")
        column(s, (0, 0, 0), radius * 0.45 * (1 - 0.4 * t), height * g, tone(el, -1, a), tone(el, -1, 0.0))
        column(s, (0, 0, 0), radius * (0.8 + 0.5 * t), height * g * 0.85, tone(el, 2, a * 0.6),
               tone(el, 2, 0.0), sides=10, top_radius=radius * 0.5)
        for (p, q) in seeds:
            h = ((p + t) % 1.0) * height * g
            ang = q * 2 * math.pi + t * 3
            spike(s, (radius * 1.2 * math.cos(ang), h, radius * 1.2 * math.sin(ang)),
                  (radius * 1.2 * math.cos(ang), h + 0.18, radius * 1.2 * math.sin(ang)), 0.04,
                  tone(el, -1, a), tone(el, 3, 0.0))
        disc(b.on(f, "tras"), (0, 0.01, 0), radius * (2.2 + t), tone(el, 3, a * 0.8), tone(el, 1, 0.0), seg=16)
    return b


def rings(el, rng, n=10, count=3, reach=0.9, sparks=True, y=0.01, layer="tras"):
    """Rings that spread one after another over the ground."""
    b = Book(n)
    for f in range(n):
        t = _t(f, n)
        for k in range(count):
            u = t * 1.4 - k * 0.2
            if not 0 < u <= 1:
                continue
            a = life(u, 0.2)
            r = 0.1 + reach * ease_out(u)
            ring(b.on(f, layer), (0, y + 0.005 * k, 0), r * 0.82, r, tone(el, -1, a), tone(el, 2, a * 0.3),
                 seg=24)
            if sparks and k == 0:
                s = b.on(f, "luz")
                for j in range(8):
                    ang = 2 * math.pi * j / 8 + k
                    base = (r * math.sin(ang), 0.0, r * math.cos(ang))
                    spike(s, base, (base[0], 0.25 * a + 0.05, base[2]), 0.05, tone(el, -1, a),
                          tone(el, 2, 0.0))
    return b


def rise(el, rng, n=10, count=7, reach=0.8, solid="earth", shape="rock", size=0.16, dust=True):
    """Pieces that burst up from the ground and sink again: rocks, thorns, bones, bark."""
    b = Book(n)
    pieces = []
    for k in range(count):
        ang = 2 * math.pi * (k + rng.next() * 0.5) / count
        r = reach * rng.between(0.35, 1.0)
        pieces.append((r * math.sin(ang), r * math.cos(ang), rng.between(0.7, 1.3), rng.next(), ang))
    for f in range(n):
        t = _t(f, n)
        a = life(t, 0.3)
        for (x, z, sz, delay, ang) in pieces:
            u = max(0.0, min(1.0, (t - delay * 0.25) * 1.5))
            h = math.sin(u * math.pi)
            if h <= 0.02:
                continue
            sub = Rngless(seed=int(delay * 1000) + 1)
            s = b.on(f, "pedra", True)
            if shape == "rock":
                rock(s, (x, -0.15 + 0.3 * h, z), size * sz * (0.5 + 0.5 * h), solid, sub)
            else:
                tip = (x * 1.1, 0.55 * sz * h, z * 1.1)
                spike(s, (x, 0.0, z), tip, size * 0.7 * sz, tone(solid, 2), tone(solid, 4))
                spike(s, (x, 0.0, z), (x + 0.1 * math.cos(ang), 0.3 * sz * h, z - 0.1 * math.sin(ang)),
                      size * 0.45 * sz, tone(solid, 1), tone(solid, 3))
        if dust:
            disc(b.on(f, "tras"), (0, 0.01, 0), reach * (0.6 + 0.6 * t), tone(el, 3, a * 0.6), tone(el, 1, 0.0),
                 seg=16)
            s = b.on(f, "luz")
            for (x, z, sz, delay, ang) in pieces[:4]:
                gem(s, (x * (1 + t), 0.1 + 0.3 * t, z * (1 + t)), 0.05 * (1 - t) + 0.01, tone(el, -1, a),
                    tone(el, 3, a), tone(el, 2, a))
    return b


class Rngless:
    """A fixed jitter for one piece, the same in every frame, so a rock keeps its shape."""

    def __init__(self, seed):
        self.seed = seed
        self.k = 0

    def between(self, a, b):
        self.k += 1
        v = math.sin(self.seed * 12.9898 + self.k * 78.233) * 43758.5453
        return a + (b - a) * (v - math.floor(v))


def fan(el, rng, n=10, reach=1.6, spread=1.1, tongues=7, solid=None):
    """A wedge that spreads ahead of the caster: tongues of the element along its front."""
    b = Book(n)
    lens = [rng.between(0.8, 1.2) for _ in range(tongues)]
    for f in range(n):
        t = _t(f, n)
        a = life(t, 0.35)
        front = 0.2 + reach * ease_out(min(1.0, t * 1.5))
        ring(b.on(f, "tras"), (0, 0.01, 0), 0.15, front, tone(el, 3, a * 0.8), tone(el, 1, a * 0.2), seg=12,
             a0=-spread / 2, a1=spread / 2)
        s = b.on(f, "luz")
        for k in range(tongues):
            ang = -spread / 2 + spread * (k + 0.5) / tongues
            for row in (0.55, 1.0):
                r = front * row
                base = (r * math.sin(ang), 0.0, r * math.cos(ang))
                h = 0.45 * lens[k] * a * (1.2 - row * 0.4)
                if solid and row == 1.0:
                    spike(b.on(f, "pedra", True), base, (base[0] * 1.05, h * 1.3, base[2] * 1.05), 0.12,
                          tone(solid, 2), tone(solid, 4))
                else:
                    spike(s, base, (base[0] * 1.08, h, base[2] * 1.08), 0.16, tone(el, -1, a), tone(el, 2, 0.0))
    return b


def lance(el, rng, n=10, length=2.2, width=0.14, y=0.45):
    """A spear of the element thrust ahead, with a trail and a flaring tip."""
    b = Book(n)
    for f in range(n):
        t = _t(f, n)
        a = life(t, 0.4)
        g = ease_out(min(1.0, t * 1.8))
        tip_z = 0.2 + length * g
        s = b.on(f, "luz")
        spike(s, (0, y, 0.15), (0, y, tip_z), width * (1.2 - t * 0.6), tone(el, 2, a * 0.6), tone(el, -1, a))
        spike(s, (0, y, tip_z - 0.5), (0, y, tip_z + 0.2), width * 1.8, tone(el, -2, a), tone(el, -1, a))
        star(s, (0, y, tip_z), 0.22 * a + 0.05, 0.08, 4, tone(el, -1, a), tone(el, 2, a * 0.5), turn=f * 0.4)
        pts = [(0.08 * math.sin(j + f), y + 0.06 * math.cos(j * 1.7 + f), 0.15 + (tip_z - 0.15) * j / 6)
               for j in range(7)]
        ribbon(s, pts, 0.12, [tone(el, 2, a * j / 6) for j in range(7)])
        disc(b.on(f, "tras"), (0, 0.01, tip_z * 0.6), 0.3 + tip_z * 0.3, tone(el, 2, a * 0.5), tone(el, 1, 0.0))
    return b


def smite(el, rng, n=8, at=1.0):
    """A bolt that falls on the tile ahead, then bursts there."""
    b = Book(n)
    zig = [(rng.between(-0.12, 0.12), rng.between(-0.08, 0.08)) for _ in range(7)]
    hit = burst(el, rng, n=n, size=0.4, spikes=7, y=0.15, at=(0.0, at))
    for f in range(n):
        t = _t(f, n)
        if f < 4:
            a = 1.0 - f / 5
            pts = [(zig[j][0], 2.2 - 2.2 * j / 6, at + zig[j][1]) for j in range(7)]
            ribbon(b.on(f, "luz"), pts, 0.18 * a, [tone(el, -1, a)] * 7)
            ribbon(b.on(f, "luz"), pts, 0.4 * a, [tone(el, 2, a * 0.4)] * 7)
        if f >= 1:
            for key, s in hit.frames[max(0, f - 1)].items():
                into = b.on(f, *key)
                base = len(into.positions)
                into.positions += s.positions
                into.colours += s.colours
                into.indices += [base + i for i in s.indices]
        _ = t
    return b


def mark(el, rng, n=12, y=0.02, radius=0.42, runes=6, loop=False, layer="tras", turn=0.6, ground=True):
    """A rune circle turning on the ground or over a head, pulsing once (or steadily when it
    loops)."""
    b = Book(n)
    for f in range(n):
        t = _t(f, n)
        a = 0.85 + 0.15 * math.sin(2 * math.pi * f / n) if loop else life(t, 0.25)
        rr = radius * (1.0 if loop else 0.6 + 0.4 * ease_out(min(1.0, t * 2)))
        s = b.on(f, layer)
        ring(s, (0, y, 0), rr * 0.86, rr, tone(el, -1, a), tone(el, 2, a * 0.6), seg=24, y_up=ground)
        ring(s, (0, y + 0.002, 0), rr * 0.5, rr * 0.56, tone(el, -2, a * 0.8), tone(el, 2, a * 0.3), seg=20,
             y_up=ground)
        for k in range(runes):
            ang = 2 * math.pi * k / runes + turn * 2 * math.pi * f / n
            cx, cz = rr * 0.7 * math.sin(ang), rr * 0.7 * math.cos(ang)
            if ground:
                star(s, (cx, y + 0.004, cz), 0.07, 0.025, 3, tone(el, -1, a), tone(el, 3, a), turn=ang)
                # Stars stand facing south; laid on the ground they are seen edge on, so a small
                # flat disc marks the rune as well.
                disc(s, (cx, y + 0.003, cz), 0.05, tone(el, -1, a), tone(el, 3, a * 0.5), seg=6)
            else:
                star(s, (rr * 0.7 * math.cos(ang), y + rr * 0.7 * math.sin(ang), 0), 0.07, 0.025, 3,
                     tone(el, -1, a), tone(el, 3, a), turn=ang)
    return b


def leaves(el, rng, n=8, mode="loop", count=8, radius=0.38):
    """Leaves about the figure: gathering in (start), circling (loop), scattering (end)."""
    b = Book(n)
    seeds = [(rng.next(), rng.between(0.15, 0.95)) for _ in range(count)]
    for f in range(n):
        t = f / n if mode == "loop" else _t(f, n)
        s = b.on(f, "luz")
        for k, (p, h) in enumerate(seeds):
            ang = 2 * math.pi * (p + (t if mode == "loop" else t * 0.5))
            if mode == "start":
                rr, hh, a = radius * (2.0 - ease_out(t)), h * (0.3 + 0.7 * t), min(1.0, t * 2 + 0.2)
            elif mode == "end":
                rr, hh, a = radius * (1 + t * 1.5), h + t * 0.6, 1 - t
            else:
                rr, hh, a = radius, h + 0.05 * math.sin(2 * math.pi * (t + p)), 1.0
            leaf(s, (rr * math.cos(ang), hh, rr * math.sin(ang)), 0.08, ang + math.pi / 2, tone(el, -1, a),
                 tone(el, 2, a))
        ring(b.on(f, "tras"), (0, 0.01, 0), radius * 0.8, radius * 1.1, tone(el, 3, 0.5), tone(el, 1, 0.0), seg=16)
    return b


def flash(el, rng, n=8, kind="out", scale=1.0, length=1.0):
    """Flashes of a figure: a gesture's sweep, a blink out of or into a tile, a tear in the air."""
    b = Book(n)
    for f in range(n):
        t = _t(f, n)
        a = life(t, 0.3)
        s = b.on(f, "luz")
        if kind == "gesture":
            ang = -1.2 + 2.4 * ease_out(t)
            pts = [(0.55 * scale * math.sin(ang - 1.0 + j * 0.22), (0.5 + 0.06 * j) * scale,
                    0.55 * scale * math.cos(ang - 1.0 + j * 0.22)) for j in range(6)]
            ribbon(s, pts, 0.26 * scale, [tone(el, -1, a * (0.3 + 0.7 * j / 5)) for j in range(6)])
            star(s, pts[-1], 0.12 * scale * a + 0.02, 0.04, 4, tone(el, -1, a), tone(el, 2, a * 0.5))
        elif kind in ("out", "in"):
            u = t if kind == "out" else 1 - t
            column(s, (0, 0, 0), 0.2 * scale * (1 - u * 0.5), 1.2 * scale * (0.3 + u), tone(el, -1, a),
                   tone(el, 2, 0.0))
            for k in range(8):
                ang = 2 * math.pi * k / 8
                r = 0.15 + 0.5 * u
                spike(s, (r * math.cos(ang), 0.3 + 0.6 * u, r * math.sin(ang)),
                      (r * 1.3 * math.cos(ang), 0.4 + 0.7 * u, r * 1.3 * math.sin(ang)), 0.05, tone(el, -1, a),
                      tone(el, 2, 0.0))
            ring(b.on(f, "tras"), (0, 0.01, 0), 0.1 + 0.5 * u, 0.2 + 0.6 * u, tone(el, -1, a), tone(el, 2, 0.0))
        else:  # a tear: a rift standing in the air, opening and closing
            o = math.sin(math.pi * t)
            h = 0.5 * length
            pts = [(0.0, 0.5 - h, 0.0), (0.05 * o, 0.5, 0.0), (0.0, 0.5 + h, 0.0)]
            s.tri(pts[0], (0.12 * o * length, 0.5, 0.0), pts[2], tone(el, 2, a), tone(el, -1, a), tone(el, 2, a))
            s.tri(pts[0], pts[2], (-0.12 * o * length, 0.5, 0.0), tone(el, 2, a), tone(el, 2, a), tone(el, -1, a))
            star(s, (0, 0.5, 0.01), 0.2 * o + 0.02, 0.06, 4, tone(el, -1, a), tone(el, 2, 0.0))
    return b


def shatter(el, rng, n=8, radius=0.42, shards=12, y=0.45):
    """A shell that breaks: shards flung out from a sphere, and a last flash."""
    b = Book(n)
    ways = []
    for k in range(shards):
        th = 2 * math.pi * rng.next()
        ph = rng.between(-0.8, 1.2)
        ways.append((math.cos(th) * math.cos(ph), math.sin(ph), math.sin(th) * math.cos(ph), rng.next()))
    for f in range(n):
        t = _t(f, n)
        a = life(t, 0.15)
        s = b.on(f, "luz")
        for (dx, dy, dz, p) in ways:
            r = radius * (1 + 1.4 * ease_out(t))
            c = (dx * r, y + dy * r - 0.4 * t * t, dz * r)
            gem(s, c, 0.06 * (1 - t * 0.5), tone(el, -1, a), tone(el, 3, a), tone(el, 2, a), height=1.6,
                turn=p * 6 + t * 4)
        if f < 3:
            star(s, (0, y, 0.3), radius * (1.2 - 0.3 * f), radius * 0.4, 8, tone(el, -1, 1 - f / 3),
                 tone(el, 2, 0.0))
    return b


def wand(el, rng, n=8, radius=0.14, motes=3):
    """A small endless glow at a staff's tip: motes circling a pulsing core (loops seamlessly)."""
    b = Book(n)
    for f in range(n):
        u = f / n
        s = b.on(f, "luz")
        pulse = 0.8 + 0.2 * math.sin(2 * math.pi * u)
        gem(s, (0, 0, 0), 0.07 * pulse, tone(el, -1), tone(el, -2), tone(el, 3))
        star(s, (0, 0, 0.01), 0.17 * pulse, 0.05, 4, tone(el, -1, 0.9), tone(el, 2, 0.0), turn=u * math.pi)
        for k in range(motes):
            ang = 2 * math.pi * (u + k / motes)
            gem(s, (radius * math.cos(ang), 0.03 * math.sin(ang * 2), radius * math.sin(ang)), 0.032,
                tone(el, -1), tone(el, 3), tone(el, 2))
    return b


def field(el, rng, n=8, kind="arcs"):
    """A field lying on a tile, endless: crackling arcs between dark stones, or bubbles rising out
    of a murky puddle (loops). Solid stones and puddle give it body on any ground; the glow alone
    would melt into a ground of its own hue."""
    b = Book(n)
    bubbles = [(rng.between(-0.3, 0.3), rng.between(-0.3, 0.3), rng.next(), rng.between(0.06, 0.11))
               for _ in range(9)]
    stones = [(0.3 * math.cos(a), 0.3 * math.sin(a), rng.between(0.07, 0.1)) for a in (0.4, 2.5, 4.6)]
    for f in range(n):
        u = f / n
        pulse = 0.5 + 0.5 * math.sin(2 * math.pi * u)
        disc(b.on(f, "tras"), (0, 0.01, 0), 0.5, tone(el, 3, 0.8 + 0.15 * pulse), tone(el, 1, 0.15), seg=16)
        s = b.on(f, "luz")
        solid = b.on(f, "pedra", True)
        if kind == "arcs":
            for x, z, r in stones:
                rock(solid, (x, 0.03, z), r, "stone", Rngless(seed=int(1000 * (x + 2))))
            local = Rngless(seed=f * 7 + 3)
            for k in range(4):
                x0, z0, _ = stones[k % 3]
                x1, z1, _ = stones[(k + 1) % 3]
                pts = []
                for j in range(7):
                    t = j / 6
                    pts.append((x0 + (x1 - x0) * t + local.between(-0.05, 0.05),
                                0.08 + 0.3 * math.sin(math.pi * t) + local.between(-0.04, 0.04),
                                z0 + (z1 - z0) * t + local.between(-0.05, 0.05)))
                ribbon(s, pts, 0.06, [tone(el, -1, 1.0)] * 7)
                ribbon(s, pts, 0.2, [tone(el, 2, 0.5)] * 7)
        else:
            disc(solid, (0, 0.012, 0), 0.42, tone(el, 1), tone(el, 0), seg=16)
            for (x, z, p, r) in bubbles:
                v = (p + u) % 1.0
                at = (x, 0.04 + 0.45 * v, z)
                if v < 0.5:
                    gem(solid, at, r * (0.7 + 0.6 * v), tone(el, -1), tone(el, 3), tone(el, 2))
                gem(s, at, r * (0.9 + 0.6 * v), tone(el, -1, 0.6 * (1 - v)), tone(el, 3, 0.5 * (1 - v)),
                    tone(el, 2, 0.4 * (1 - v)))
    return b


def arrows(el, rng, n=8, count=5, spread=0.9, reach=2.2, shaft="wood", bolt=False):
    """A fan of arrows loosed ahead, each with its streak."""
    b = Book(n)
    for f in range(n):
        t = _t(f, n)
        a = life(t, 0.5)
        s = b.on(f, "luz")
        for k in range(count):
            ang = -spread / 2 + spread * k / max(1, count - 1)
            d = 0.3 + reach * ease_out(t)
            dx, dz = math.sin(ang), math.cos(ang)
            tip = (dx * d, 0.45, dz * d)
            tail = (dx * (d - (0.35 if bolt else 0.5)), 0.45, dz * (d - (0.35 if bolt else 0.5)))
            spike(b.on(f, "pedra", True), tail, tip, 0.09, tone(shaft, 2), tone(el, 3))
            spike(b.on(f, "pedra", True), (tip[0] - dx * 0.12, 0.45, tip[2] - dz * 0.12), tip, 0.16, tone(el, 2),
                  tone(el, 4))
            spike(s, (dx * 0.3, 0.45, dz * 0.3), tail, 0.14, tone(el, 2, 0.0), tone(el, -1, a * 0.8))
    return b


def conjure(el, rng, n=10, count=4, item="arrow", shaft="wood"):
    """Pieces made out of the element's glow: they gather over the hands, shine and go."""
    b = Book(n)
    for f in range(n):
        t = _t(f, n)
        a = life(t, 0.4)
        s = b.on(f, "luz")
        star(s, (0, 0.55, 0.2), 0.28 * a + 0.05, 0.09, 6, tone(el, -1, a), tone(el, 2, a * 0.4), turn=t * 2)
        for k in range(count):
            ang = 2 * math.pi * k / count + t * 1.5
            r = 0.4 * (1 - ease_out(t) * 0.7)
            c = (r * math.cos(ang), 0.55 + 0.1 * math.sin(ang * 2), 0.2 + r * math.sin(ang))
            if t > 0.2:
                length = 0.3 if item == "arrow" else 0.2
                spike(b.on(f, "pedra", True), (c[0], c[1] - length / 2, c[2]), (c[0], c[1] + length / 2, c[2]),
                      0.05, tone(shaft, 2), tone(el, 3))
            gem(s, c, 0.04, tone(el, -1, a), tone(el, 3, a), tone(el, 2, a))
        ring(b.on(f, "tras"), (0, 0.01, 0), 0.2, 0.4, tone(el, 3, a * 0.6), tone(el, 1, 0.0))
    return b


def shell(el, rng, n=10, solid="wood", plates=8, radius=0.3):
    """Plates that close about the figure as a shell, then fade into it (barkskin)."""
    b = Book(n)
    for f in range(n):
        t = _t(f, n)
        a = life(t, 0.5)
        g = ease_out(min(1.0, t * 1.8))
        for k in range(plates):
            ang = 2 * math.pi * k / plates
            r = radius * (1.8 - 0.8 * g)
            h0 = 0.1 + 0.35 * (k % 2)
            size = 0.2 * (1 - max(0.0, t - 0.7) * 3)
            if size <= 0.02:
                continue
            x, z = r * math.cos(ang), r * math.sin(ang)
            rock(b.on(f, "pedra", True), (x, h0 + 0.1, z), size * 0.6, solid, Rngless(k + 5), lift=1.8)
        ring(b.on(f, "tras"), (0, 0.01, 0), radius * 0.8, radius * 1.5, tone(el, 3, a * 0.7), tone(el, 1, 0.0))
        swirl_s = b.on(f, "luz")
        for k in range(6):
            ang = 2 * math.pi * k / 6 + t * 3
            gem(swirl_s, (radius * math.cos(ang), 0.2 + 0.6 * t, radius * math.sin(ang)), 0.03, tone(el, -1, a),
                tone(el, 3, a), tone(el, 2, a))
    return b


def whirl(el, rng, n=12, radius=0.7, blades=4, metal="metal"):
    """A spinning ring of gusts about the caster, with blade streaks."""
    b = Book(n)
    for f in range(n):
        t = _t(f, n)
        a = life(t, 0.2)
        s = b.on(f, "luz")
        for k in range(blades):
            ang0 = 2 * math.pi * (k / blades + t * 1.5)
            pts = [(radius * math.sin(ang0 + j * 0.25), 0.35 + 0.04 * j, radius * math.cos(ang0 + j * 0.25))
                   for j in range(6)]
            ribbon(s, pts, 0.2, [tone(el, -1 - (j % 2), a * (j + 1) / 6) for j in range(6)])
            tip = pts[-1]
            spike(b.on(f, "pedra", True), (tip[0] * 0.8, tip[1], tip[2] * 0.8), (tip[0] * 1.1, tip[1], tip[2] * 1.1),
                  0.06, tone(metal, 2), tone(metal, 4))
        ring(b.on(f, "tras"), (0, 0.01, 0), radius * 0.8, radius * 1.1, tone(el, 3, a * 0.7), tone(el, 1, 0.0),
             seg=24)
    return b


def quake(el, rng, n=12, reach=1.4):
    """The ground breaks: cracks spread, rocks heave up and dust rises."""
    b = rise(el, rng, n=n, count=10, reach=reach, solid="earth", size=0.2)
    cracks = [(2 * math.pi * k / 6 + rng.between(-0.3, 0.3)) for k in range(6)]
    for f in range(n):
        t = _t(f, n)
        a = life(t, 0.3)
        s = b.on(f, "tras")
        for ang in cracks:
            r = reach * ease_out(min(1.0, t * 2))
            pts = [(r * j / 4 * math.sin(ang + 0.15 * math.sin(j * 3)), 0.012, r * j / 4 * math.cos(ang + 0.15 * math.sin(j * 3)))
                   for j in range(5)]
            for j in range(4):
                (ax, ay, az), (bx, by, bz) = pts[j], pts[j + 1]
                w = 0.05
                s.quad((ax - w, ay, az), (bx - w, by, bz), (bx + w, by, bz), (ax + w, ay, az),
                       tone("earth", 0, a), tone("earth", 0, a), tone("earth", 1, a), tone("earth", 1, a))
    return b
