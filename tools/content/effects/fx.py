"""Drawing helpers of the effect art: a seeded number source, glow fields quantised to a ramp,
and shaded solid shapes with the selective outline.

A glow (fire, light, smoke, poison cloud) is drawn as an intensity field: soft blobs, strokes and
rings add to it, and the field is quantised to the steps of one ramp, the brightest step where
the field is strongest, so every glow has a bright core and a coloured halo. A solid piece (an
arrow, a note, a shard, a drop) is a mask filled with one step, lit on its top-left edges and
darkened on its bottom-right ones. Both get the ramp's darkest step as their outline.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from lib.picture import BAYER4, Picture, fractal_noise, hash2  # noqa: E402


class Rng:
    """A small deterministic number source (the same seed gives the same numbers everywhere)."""

    def __init__(self, seed):
        self.state = hash2(seed, 0x5EED, 7) or 1

    def next(self):
        self.state = hash2(self.state & 0xFFFF, self.state >> 16, 11)
        return self.state

    def random(self):
        return (self.next() & 0xFFFFFF) / float(0x1000000)

    def uniform(self, a, b):
        return a + (b - a) * self.random()

    def integer(self, a, b):
        return a + int(self.random() * (b - a + 1)) % (b - a + 1)


def seed_of(text):
    """A stable seed from a name."""
    h = 2166136261
    for ch in text.encode("utf-8"):
        h = ((h ^ ch) * 16777619) & 0xFFFFFFFF
    return h & 0x7FFFFFFF


def smooth(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def bump(t, peak=0.35):
    """0 at t = 0, 1 at the peak, back to 0 at t = 1: how effects grow, peak and fade."""
    if t <= peak:
        return smooth(t / peak)
    return smooth((1 - t) / (1 - peak))


class Field:
    """A grid of intensities, 0 and up, turned into pixels of one ramp."""

    def __init__(self, w, h):
        self.w = w
        self.h = h
        self.v = [0.0] * (w * h)

    def add(self, x, y, value):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.v[y * self.w + x] += value

    def blob(self, cx, cy, r, strength=1.0, squash=1.0):
        """A soft round spot: strength at the middle, falling to 0 at radius r."""
        if r <= 0 or strength == 0:
            return
        ry = r * squash
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            if y < 0 or y >= self.h:
                continue
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if x < 0 or x >= self.w:
                    continue
                dx = (x + 0.5 - cx) / r
                dy = (y + 0.5 - cy) / ry
                d = dx * dx + dy * dy
                if d < 1:
                    self.v[y * self.w + x] += strength * (1 - d) * (1 - d)

    def stroke(self, x0, y0, x1, y1, r, strength=1.0, taper=False):
        """A soft line of radius r; with taper it thins toward (x1, y1)."""
        length = math.hypot(x1 - x0, y1 - y0)
        steps = max(1, int(length / max(0.5, r * 0.35)))
        # blobs overlap along the line: each gives its share so the middle reaches `strength`
        share = min(1.0, (length / steps) / (1.07 * r))
        for i in range(steps + 1):
            t = i / steps
            rr = r * (1 - 0.7 * t) if taper else r
            self.blob(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, rr, strength * share)

    def ring(self, cx, cy, radius, thick, strength=1.0, squash=1.0, arc=None):
        """A soft ring; arc (from, to) in radians keeps only part of it (angles from east,
        y down)."""
        for y in range(self.h):
            for x in range(self.w):
                dx = x + 0.5 - cx
                dy = (y + 0.5 - cy) / squash
                d = math.hypot(dx, dy)
                k = 1 - abs(d - radius) / thick
                if k <= 0:
                    continue
                if arc is not None:
                    a = math.atan2(dy, dx)
                    lo, hi = arc
                    a = (a - lo) % (2 * math.pi)
                    span = (hi - lo) % (2 * math.pi)
                    if a > span:
                        continue
                    edge = min(a, span - a) / 0.5
                    k *= min(1.0, edge)
                self.v[y * self.w + x] += strength * k * k

    def picture(self, ramp, start=0.18, top=1.0, outline=True, dither=True, skip=0, grain=0.0,
                seed=0, scale=4.0, drift=(0.0, 0.0)):
        """Quantises the field: below `start` nothing, from `start` to `top` the ramp's steps
        1 .. last (skip leaves out that many of the darkest fill steps), step 0 the outline.
        With grain the field is broken up by seeded noise of that share (shifted by drift), so
        a glow has ragged edges and streaks inside instead of smooth rings."""
        pic = Picture(self.w, self.h)
        steps = ramp[1 + skip:]
        n = len(steps)
        for y in range(self.h):
            for x in range(self.w):
                v = self.v[y * self.w + x]
                if v <= 0:
                    continue
                if grain:
                    k = fractal_noise((x + drift[0]) / scale, (y + drift[1]) / scale, seed, 2)
                    v *= (1 - grain) + grain * 2 * k
                if dither:
                    v += (BAYER4[y & 3][x & 3] / 15.0 - 0.5) * 0.06
                if v < start:
                    continue
                k = (v - start) / max(1e-6, top - start)
                i = min(n - 1, int(k * n))
                pic.set(x, y, steps[i])
        if outline:
            pic.outline(ramp[0])
        return pic


class Mask:
    """A set of pixels to be filled as one solid, shaded piece."""

    def __init__(self, w, h):
        self.w = w
        self.h = h
        self.on = [False] * (w * h)

    def set(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.on[y * self.w + x] = True

    def get(self, x, y):
        return 0 <= x < self.w and 0 <= y < self.h and self.on[y * self.w + x]

    def polygon(self, points):
        pic = Picture(self.w, self.h)
        pic.fill_polygon(points, (1, 1, 1))
        for i, c in enumerate(pic.px):
            if c[3]:
                self.on[i] = True

    def ellipse(self, cx, cy, rx, ry):
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                dx = (x + 0.5 - cx) / max(0.3, rx)
                dy = (y + 0.5 - cy) / max(0.3, ry)
                if dx * dx + dy * dy <= 1.0:
                    self.set(x, y)

    def thick_line(self, x0, y0, x1, y1, r):
        length = math.hypot(x1 - x0, y1 - y0)
        steps = max(1, int(length * 2))
        for i in range(steps + 1):
            t = i / steps
            self.ellipse(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, r, r)

    def shaded(self, ramp, base=2, outline=True, shine=True):
        """The mask filled with ramp step `base`, its top-left edge one step lighter (two where
        a shine pixel sits), its bottom-right edge one step darker, outlined with step 0."""
        pic = Picture(self.w, self.h)
        top = len(ramp) - 1
        for y in range(self.h):
            for x in range(self.w):
                if not self.get(x, y):
                    continue
                s = base
                lit = not self.get(x - 1, y) or not self.get(x, y - 1)
                dark = not self.get(x + 1, y) or not self.get(x, y + 1)
                if lit and not dark:
                    s = base + 1
                elif dark and not lit:
                    s = base - 1
                if shine and lit and not self.get(x - 1, y - 1) and self.get(x + 1, y + 1) and \
                        self.get(x + 2, y + 2):
                    s = base + 2
                pic.set(x, y, ramp[max(1, min(top, s))])
        if outline:
            pic.outline(ramp[0])
        return pic


def over(*pictures):
    """The pictures laid over each other, the first at the bottom."""
    out = Picture(pictures[0].w, pictures[0].h)
    for p in pictures:
        out.paste(p, 0, 0)
    return out


def rotate(points, angle, cx, cy):
    """Points (x, y) relative to the origin turned by angle (radians, y down) and moved to
    (cx, cy)."""
    c, s = math.cos(angle), math.sin(angle)
    return [(cx + x * c - y * s, cy + x * s + y * c) for x, y in points]


# The four straight ways of the directional effects, in the order of their kind suffixes.
WAYS = ["n", "e", "s", "w"]
WAY_VECTORS = {"n": (0, -1), "e": (1, 0), "s": (0, 1), "w": (-1, 0)}


def way_angle(way):
    dx, dy = WAY_VECTORS[way]
    return math.atan2(dy, dx)
