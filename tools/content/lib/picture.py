"""A small RGBA picture for pixel art, with the primitives every generator shares.

Pixels are straight-alpha (r, g, b, a) tuples kept in one flat list, rows top to bottom.
Everything is deterministic: noise is seeded by integers, never by the clock.
"""

import math

from . import png

BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


class Picture:
    """A w x h RGBA picture, transparent at first. Writes outside are skipped."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w = w
        self.h = h
        self.px = [fill] * (w * h)

    # --- pixels -------------------------------------------------------------------------------
    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y * self.w + x]
        return (0, 0, 0, 0)

    def set(self, x, y, c):
        """Sets a pixel; c is (r, g, b) or (r, g, b, a)."""
        if 0 <= x < self.w and 0 <= y < self.h:
            if len(c) == 3:
                c = (c[0], c[1], c[2], 255)
            self.px[y * self.w + x] = c

    def blend(self, x, y, c, alpha):
        """Lays colour c (r, g, b) over the pixel with coverage alpha (0..1), source-over."""
        if not (0 <= x < self.w and 0 <= y < self.h) or alpha <= 0:
            return
        r, g, b, a = self.px[y * self.w + x]
        sa = min(1.0, alpha)
        da = a / 255.0
        oa = sa + da * (1 - sa)
        if oa <= 0:
            return
        mix = lambda s, d: int(round((s * sa + d * da * (1 - sa)) / oa))
        self.px[y * self.w + x] = (mix(c[0], r), mix(c[1], g), mix(c[2], b), int(round(oa * 255)))

    def opaque(self, x, y):
        return self.get(x, y)[3] > 0

    # --- shapes -------------------------------------------------------------------------------
    def fill_rect(self, x, y, w, h, c):
        for yy in range(max(0, y), min(self.h, y + h)):
            for xx in range(max(0, x), min(self.w, x + w)):
                self.set(xx, yy, c)

    def fill_ellipse(self, cx, cy, rx, ry, c):
        """An ellipse centred on (cx, cy) (half-pixel centres allowed)."""
        for xx, yy in ellipse_pixels(cx, cy, rx, ry):
            self.set(xx, yy, c)

    def fill_polygon(self, points, c):
        """A filled polygon of (x, y) float points, sampled at pixel centres (even-odd rule)."""
        if len(points) < 3:
            return
        for yy, x0, x1 in polygon_spans(points, 0, self.h):
            for xx in range(x0, x1 + 1):
                self.set(xx, yy, c)

    def line(self, x0, y0, x1, y1, c):
        """A one-pixel Bresenham line between integer points."""
        for x, y in line_pixels(x0, y0, x1, y1):
            self.set(x, y, c)

    # --- whole-picture passes -----------------------------------------------------------------
    def outline(self, colour, lit_skip=True):
        """A one-pixel outline of `colour` around the silhouette. With lit_skip, edges facing the
        light (top and left neighbours empty) are left out where the pixel itself is light, which
        gives the selective outline of the art style."""
        src = list(self.px)
        get = lambda x, y: src[y * self.w + x] if 0 <= x < self.w and 0 <= y < self.h else (0, 0, 0, 0)
        for y in range(self.h):
            for x in range(self.w):
                if get(x, y)[3] > 0:
                    continue
                right, down = get(x + 1, y)[3] > 0, get(x, y + 1)[3] > 0
                left, up = get(x - 1, y)[3] > 0, get(x, y - 1)[3] > 0
                if not (right or down or left or up):
                    continue
                if lit_skip and (right or down) and not (left or up):
                    # the pixel lies above or left of the shape: the lit side
                    n = get(x + 1, y) if right else get(x, y + 1)
                    if sum(n[:3]) > 3 * 150:
                        continue
                self.set(x, y, colour)

    def shadow(self, colour=(20, 16, 30), alpha=0.5, dx=2, dy=2):
        """A cast shadow to the bottom right: the silhouette shifted by (dx, dy), laid under."""
        src = list(self.px)
        for y in range(self.h):
            for x in range(self.w):
                sx, sy = x - dx, y - dy
                if src[y * self.w + x][3] == 0 and 0 <= sx < self.w and 0 <= sy < self.h and \
                        src[sy * self.w + sx][3] > 0:
                    self.px[y * self.w + x] = (colour[0], colour[1], colour[2], int(alpha * 255))

    def paste(self, other, ox, oy):
        """Lays another picture over this one at (ox, oy), source-over."""
        for y in range(other.h):
            for x in range(other.w):
                c = other.px[y * other.w + x]
                if c[3] == 255:
                    self.set(ox + x, oy + y, c)
                elif c[3] > 0:
                    self.blend(ox + x, oy + y, c, c[3] / 255.0)

    def flipped(self):
        """The picture mirrored left to right."""
        out = Picture(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                out.px[y * self.w + x] = self.px[y * self.w + (self.w - 1 - x)]
        return out

    # --- output -------------------------------------------------------------------------------
    def rgba_bytes(self):
        out = bytearray(self.w * self.h * 4)
        for i, (r, g, b, a) in enumerate(self.px):
            out[4 * i:4 * i + 4] = bytes((r, g, b, a))
        return out

    def png_bytes(self):
        return png.encode_rgba(self.w, self.h, self.rgba_bytes())

    def save(self, path):
        """Writes the picture as PNG, only when the bytes differ (keeps file times stable)."""
        write_if_changed(path, self.png_bytes())

    @staticmethod
    def load(path):
        with open(path, "rb") as f:
            w, h, data = png.decode(f.read())
        pic = Picture(w, h)
        pic.px = [tuple(data[i:i + 4]) for i in range(0, len(data), 4)]
        return pic


def ellipse_pixels(cx, cy, rx, ry):
    """(x, y) of each pixel whose centre lies in the ellipse centred on (cx, cy) with the radii
    rx and ry, rows from the top; none where a radius is not above 0."""
    if rx <= 0 or ry <= 0:
        return
    for yy in range(int(math.floor(cy - ry)), int(math.ceil(cy + ry)) + 1):
        for xx in range(int(math.floor(cx - rx)), int(math.ceil(cx + rx)) + 1):
            dx = (xx + 0.5 - cx) / rx
            dy = (yy + 0.5 - cy) / ry
            if dx * dx + dy * dy <= 1.0:
                yield xx, yy


def line_pixels(x0, y0, x1, y1):
    """(x, y) of each pixel of a one-pixel Bresenham line between integer points, from the
    first point to the second."""
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
    err = dx + dy
    while True:
        yield x0, y0
        if x0 == x1 and y0 == y1:
            return
        e2 = 2 * err
        if e2 >= dy:
            err += dy
            x0 += sx
        if e2 <= dx:
            err += dx
            y0 += sy


def polygon_spans(points, top=None, bottom=None):
    """(y, x0, x1) for each run of pixels x0..x1 of row y inside a polygon of (x, y) float
    points, sampled at pixel centres (even-odd rule), rows from the top; top and bottom (past
    the last row), where given, bound the rows."""
    ys = [p[1] for p in points]
    first, last = int(math.floor(min(ys))), int(math.ceil(max(ys))) + 1
    if top is not None:
        first = max(top, first)
    if bottom is not None:
        last = min(bottom, last)
    n = len(points)
    for yy in range(first, last):
        sy = yy + 0.5
        xs = []
        for i in range(n):
            x0, y0 = points[i]
            x1, y1 = points[(i + 1) % n]
            if (y0 <= sy < y1) or (y1 <= sy < y0):
                xs.append(x0 + (sy - y0) * (x1 - x0) / (y1 - y0))
        xs.sort()
        for i in range(0, len(xs) - 1, 2):
            yield yy, int(math.ceil(xs[i] - 0.5)), int(math.floor(xs[i + 1] - 0.5))


def write_if_changed(path, data):
    """Writes bytes (or text) to path unless the file already holds exactly them."""
    import os
    if isinstance(data, str):
        data = data.encode("utf-8")
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


# --- noise -------------------------------------------------------------------------------------
def hash2(x, y, seed):
    """A deterministic integer hash of a lattice point, 0 .. 2^32-1."""
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return h ^ (h >> 16)


def value_noise(x, y, seed, period_x=0, period_y=0):
    """Smooth value noise in 0..1 at float point (x, y); lattice wraps at the periods when given,
    so a tile of that period repeats without seams."""
    x0, y0 = int(math.floor(x)), int(math.floor(y))
    fx, fy = x - x0, y - y0

    def lat(ix, iy):
        if period_x:
            ix %= period_x
        if period_y:
            iy %= period_y
        return (hash2(ix, iy, seed) & 0xFFFF) / 65535.0

    sx = fx * fx * (3 - 2 * fx)
    sy = fy * fy * (3 - 2 * fy)
    a = lat(x0, y0) + (lat(x0 + 1, y0) - lat(x0, y0)) * sx
    b = lat(x0, y0 + 1) + (lat(x0 + 1, y0 + 1) - lat(x0, y0 + 1)) * sx
    return a + (b - a) * sy


def fractal_noise(x, y, seed, octaves=3, period=0):
    """Fractal value noise in 0..1; with a period (in lattice cells of the first octave) it tiles."""
    total, amp, norm, freq = 0.0, 1.0, 0.0, 1
    for o in range(octaves):
        p = period * freq if period else 0
        total += value_noise(x * freq, y * freq, seed + 101 * o, p, p) * amp
        norm += amp
        amp *= 0.5
        freq *= 2
    return total / norm


def pick_step(ramp_colours, value, x=0, y=0, dither=True):
    """The ramp step for a value in 0..1, with 4 x 4 ordered dithering between two steps."""
    n = len(ramp_colours)
    v = max(0.0, min(0.9999, value)) * n
    i = int(v)
    frac = v - i
    if dither and i + 1 < n and frac > (BAYER4[y & 3][x & 3] + 0.5) / 16.0 + 0.25:
        i += 1
    return ramp_colours[i]
