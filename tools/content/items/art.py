"""Drawing helpers of the item art: lit shapes, ramp outlines, soft shadows, wrapping fields.

Every colour comes from a ramp of the master palette; shading picks a step, never a new colour.
Light comes from the top left: a surface whose normal leans up and left takes the lighter steps.
"""

import math

from lib import palette
from lib.picture import BAYER4, Picture, fractal_noise, hash2, value_noise

SHADOW = (20, 16, 30)
SHADOW_ALPHA = 128
LIGHT = (-0.55, -0.6, 0.58)  # towards the light: left, up and out of the picture

_OUTLINE_OF = {}
for _name, _steps in palette.RAMPS.items():
    for _c in _steps:
        _OUTLINE_OF.setdefault(_c, _steps[0])


def ramp(name):
    return palette.ramp(name)


def pick(steps, value, x, y, dither=0.5):
    """The step for a value in 0..1; `dither` (0..1) widens the ordered blend between steps."""
    n = len(steps)
    v = max(0.0, min(0.9999, value)) * n
    i = int(v)
    frac = v - i
    threshold = 0.5 + (BAYER4[y & 3][x & 3] / 15.0 - 0.5) * dither
    if frac > threshold and i + 1 < n:
        i += 1
    return steps[i]


def lit(nx, ny, nz=None):
    """Lambert light (0..1) of a surface normal (nx, ny[, nz]) under the game's one light."""
    if nz is None:
        nz = math.sqrt(max(0.0, 1.0 - nx * nx - ny * ny))
    length = math.sqrt(nx * nx + ny * ny + nz * nz) or 1.0
    d = (nx * LIGHT[0] + ny * LIGHT[1] + nz * LIGHT[2]) / length
    return max(0.0, min(1.0, 0.15 + 0.85 * d))


def wrap_field(seed, size, cell, octaves=3):
    """A function (x, y) -> 0..1 of fractal noise that repeats every `size` px both ways."""
    period = max(1, size // cell)
    cache = {}

    def f(x, y):
        key = (x % size, y % size)
        v = cache.get(key)
        if v is None:
            v = fractal_noise(key[0] / cell, key[1] / cell, seed, octaves, period)
            cache[key] = v
        return v
    return f


def wrap_noise1(seed, length, cell):
    """A 1D wrapping value noise (t -> 0..1) that repeats every `length` px."""
    period = max(1, length // cell)

    def f(t):
        return value_noise((t % length) / cell, 0.5, seed, period, 0)
    return f


def rnd(seed, *ks):
    """A deterministic number in 0..1 from integers."""
    h = seed
    for k in ks:
        h = hash2(h, k, 7919)
    return (h & 0xFFFFFF) / float(0xFFFFFF)


def ellipse_shaded(pic, cx, cy, rx, ry, steps, bias=0.0, texture=None, dither=0.6, lift=1.0):
    """An ellipse lit as a dome; `texture` (x, y) -> -0.5..0.5 roughens it, `bias` lightens."""
    for y in range(int(math.floor(cy - ry)), int(math.ceil(cy + ry)) + 1):
        for x in range(int(math.floor(cx - rx)), int(math.ceil(cx + rx)) + 1):
            dx = (x + 0.5 - cx) / rx
            dy = (y + 0.5 - cy) / ry
            d = dx * dx + dy * dy
            if d > 1.0:
                continue
            v = lit(dx * 0.9, dy * 0.9 * lift) + bias
            if texture:
                v += texture(x, y)
            pic.set(x, y, pick(steps, v, x, y, dither))


def shade_mask(pic, mask, steps, shading, dither=0.6):
    """Fills every (x, y) of `mask` with the step that shading(x, y) (0..1) gives."""
    for (x, y) in mask:
        pic.set(x, y, pick(steps, shading(x, y), x, y, dither))


def rect_mask(x0, y0, w, h):
    return [(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)]


def poly_mask(points, w, h):
    tmp = Picture(w, h)
    tmp.fill_polygon(points, (255, 255, 255))
    return [(i % w, i // w) for i, c in enumerate(tmp.px) if c[3]]


def outline(pic, selective=True, inner=False):
    """A one-pixel outline in the darkest step of each neighbour's own ramp. With `selective`
    the edges facing the light (the shape lies to the right of or below the gap) stay open."""
    src = list(pic.px)
    w, h = pic.w, pic.h

    def get(x, y):
        return src[y * w + x] if 0 <= x < w and 0 <= y < h else (0, 0, 0, 0)
    for y in range(h):
        for x in range(w):
            if get(x, y)[3] == 255:
                continue
            nbrs = [(get(x + 1, y), 'r'), (get(x, y + 1), 'd'), (get(x - 1, y), 'l'),
                    (get(x, y - 1), 'u')]
            solid = [(c, s) for c, s in nbrs if c[3] == 255]
            if not solid:
                continue
            sides = {s for _, s in solid}
            if selective and sides <= {'r', 'd'}:
                continue
            c = solid[0][0]
            for cc, s in solid:
                if s in ('l', 'u'):
                    c = cc
                    break
            o = _OUTLINE_OF.get(c[:3], palette.outline("stone"))
            pic.set(x, y, o)


def soft_shadow(pic, cx, cy, rx, ry, alpha=SHADOW_ALPHA):
    """A cast shadow: a flat ellipse at half alpha, laid under whatever is drawn later."""
    for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
        for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
            dx = (x + 0.5 - cx) / rx
            dy = (y + 0.5 - cy) / ry
            if dx * dx + dy * dy <= 1.0 and 0 <= x < pic.w and 0 <= y < pic.h and \
                    pic.get(x, y)[3] == 0:
                pic.px[y * pic.w + x] = SHADOW + (alpha,)


def drop_shadow(pic, dx=2, dy=2, alpha=SHADOW_ALPHA):
    """The silhouette cast to the bottom right at half alpha, under the picture."""
    src = list(pic.px)
    for y in range(pic.h):
        for x in range(pic.w):
            sx, sy = x - dx, y - dy
            if src[y * pic.w + x][3] == 0 and 0 <= sx < pic.w and 0 <= sy < pic.h and \
                    src[sy * pic.w + sx][3] == 255:
                pic.px[y * pic.w + x] = SHADOW + (alpha,)


def under(pic, other):
    """Lays `other` under `pic` (pic stays on top)."""
    out = Picture(pic.w, pic.h)
    out.paste(other, 0, 0)
    out.paste(pic, 0, 0)
    return out


def nearest_colour(c, _cache={}):
    got = _cache.get(c)
    if got is None:
        best, bd = None, None
        for p in palette.all_colours():
            d = (p[0] - c[0]) ** 2 * 3 + (p[1] - c[1]) ** 2 * 4 + (p[2] - c[2]) ** 2 * 2
            if bd is None or d < bd:
                best, bd = p, d
        _cache[c] = got = best
    return got


def shrink(pic, w, h):
    """The picture box-filtered to w x h, its colours snapped back onto the palette."""
    out = Picture(w, h)
    fx, fy = pic.w / w, pic.h / h
    for y in range(h):
        for x in range(w):
            r = g = b = a = n = 0
            for sy in range(int(y * fy), max(int(y * fy) + 1, int((y + 1) * fy))):
                for sx in range(int(x * fx), max(int(x * fx) + 1, int((x + 1) * fx))):
                    c = pic.get(sx, sy)
                    n += 1
                    a += c[3]
                    r += c[0] * c[3]
                    g += c[1] * c[3]
                    b += c[2] * c[3]
            if a * 2 < n * 255 * 0.9:
                continue
            col = nearest_colour((r // a, g // a, b // a))
            out.set(x, y, col)
    return out


def fit_icon(pic, side=32):
    """A picture of one tile (side x side) showing `pic`: itself when it fits, else shrunk
    keeping its proportions and centred at the bottom."""
    if pic.w <= side and pic.h <= side:
        if pic.w == side and pic.h == side:
            return pic
        out = Picture(side, side)
        out.paste(pic, (side - pic.w) // 2, side - pic.h)
        return out
    f = min(side / pic.w, side / pic.h)
    small = shrink(pic, max(1, round(pic.w * f)), max(1, round(pic.h * f)))
    out = Picture(side, side)
    out.paste(small, (side - small.w) // 2, (side - small.h) // 2)
    return out


def strip(frames):
    """Frames laid side by side, left to right, as one picture of all phases."""
    out = Picture(sum(f.w for f in frames), frames[0].h)
    x = 0
    for f in frames:
        out.paste(f, x, 0)
        x += f.w
    return out


def crop(pic, x0, y0, w, h):
    out = Picture(w, h)
    for y in range(h):
        for x in range(w):
            out.px[y * w + x] = pic.get(x0 + x, y0 + y)
    return out
