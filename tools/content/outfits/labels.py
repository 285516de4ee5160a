"""Label maps: a figure is first drawn as a grid of part names, then lit, outlined and split
into the bands of an outfit sheet.

Drawing in part names rather than colours keeps the light and the outline the same for every
figure and every pose, and lets a dying pose turn the figure before it is lit, so that the light
still comes from the top left when the figure lies on the ground.
"""

import math

from lib import palette
from lib.picture import Picture, ellipse_pixels, polygon_spans

# Light neutral greys for the tinted bands: the painter multiplies them by the outfit's colours,
# so they must be light and without a hue of their own.
TINT = [palette.step("cloth_grey", 1), palette.step("cloth_grey", 2), palette.step("cloth_grey", 3),
        palette.step("cloth_grey", 4), palette.step("metal", 4)]
TINT_BASE = 3

# The band each tinted part is drawn into (band 0 is untinted).
TINTED_BANDS = {"head": 1, "body": 2, "legs": 3, "feet": 4, "emblem": 5, "wrist": 6, "skin": 7}

OUTLINE = palette.step("cloth_grey", 0)


class Labels:
    """A w x h grid of part names (None where nothing is drawn). Writes outside are skipped."""

    def __init__(self, w, h, ox=0, oy=0):
        self.w = w
        self.h = h
        self.ox = ox    # where the drawing's (0, 0) lies in the grid, so a figure drawn for a
        self.oy = oy    # small cell can reach above and beside it in a larger one
        self.cells = [None] * (w * h)

    def raw(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.cells[y * self.w + x]
        return None

    def get(self, x, y):
        return self.raw(x + self.ox, y + self.oy)

    def set(self, x, y, part):
        x, y = int(math.floor(x)) + self.ox, int(math.floor(y)) + self.oy
        if 0 <= x < self.w and 0 <= y < self.h:
            self.cells[y * self.w + x] = part

    def empty(self):
        return Labels(self.w, self.h, self.ox, self.oy)

    def rect(self, x, y, w, h, part):
        for yy in range(int(y), int(y + h)):
            for xx in range(int(x), int(x + w)):
                self.set(xx, yy, part)

    def ellipse(self, cx, cy, rx, ry, part, keep=None):
        """An ellipse; with keep, only pixels where keep(x, y) holds are set."""
        for xx, yy in ellipse_pixels(cx, cy, rx, ry):
            if keep is None or keep(xx, yy):
                self.set(xx, yy, part)

    def polygon(self, points, part):
        for yy, x0, x1 in polygon_spans(points):
            for xx in range(x0, x1 + 1):
                self.set(xx, yy, part)

    def limb(self, x0, y0, x1, y1, width, part):
        """A thick segment: discs of the given width along the line, ends included."""
        steps = max(1, int(math.ceil(max(abs(x1 - x0), abs(y1 - y0)) * 2)))
        r = width / 2.0
        for i in range(steps + 1):
            t = i / steps
            cx, cy = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            for yy in range(int(math.floor(cy - r)), int(math.ceil(cy + r)) + 1):
                for xx in range(int(math.floor(cx - r)), int(math.ceil(cx + r)) + 1):
                    if (xx + 0.5 - cx) ** 2 + (yy + 0.5 - cy) ** 2 <= r * r + 0.01:
                        self.set(xx, yy, part)

    def mirrored(self):
        out = self.empty()
        for y in range(self.h):
            for x in range(self.w):
                out.cells[y * self.w + x] = self.cells[y * self.w + (self.w - 1 - x)]
        return out

    def shifted(self, dx, dy):
        out = self.empty()
        for y in range(self.h):
            for x in range(self.w):
                xx, yy = x + dx, y + dy
                if 0 <= xx < self.w and 0 <= yy < self.h:
                    out.cells[yy * self.w + xx] = self.cells[y * self.w + x]
        return out

    def turned(self, degrees, pivot, to):
        """The map turned by `degrees` (clockwise on screen) about `pivot`, which lands on `to`;
        nearest sampling, so pixel art stays crisp."""
        a = math.radians(degrees)
        ca, sa = math.cos(a), math.sin(a)
        out = self.empty()
        for y in range(self.h):
            for x in range(self.w):
                dx, dy = x - self.ox + 0.5 - to[0], y - self.oy + 0.5 - to[1]
                sx = ca * dx + sa * dy + pivot[0]
                sy = -sa * dx + ca * dy + pivot[1]
                out.cells[y * self.w + x] = self.get(int(math.floor(sx)), int(math.floor(sy)))
        return out

    def bounds(self):
        xs = [i % self.w for i, c in enumerate(self.cells) if c is not None]
        ys = [i // self.w for i, c in enumerate(self.cells) if c is not None]
        if not xs:
            return None
        return min(xs) - self.ox, min(ys) - self.oy, max(xs) - self.ox, max(ys) - self.oy


class Style:
    """How the parts of one figure are coloured: a tinted part (drawn in TINT greys into its band)
    or an untinted ramp with its base step."""

    def __init__(self, ramps, tinted=True, outline=OUTLINE):
        self.ramps = ramps      # part -> (ramp colours, base step) for untinted parts
        self.tinted = tinted    # tinted parts go to their own bands; else every part is untinted
        self.outline = outline

    def band_of(self, part):
        if self.tinted and part in TINTED_BANDS:
            return TINTED_BANDS[part]
        return 0

    def colours_of(self, part):
        if self.tinted and part in TINTED_BANDS:
            return TINT, TINT_BASE
        return self.ramps[part]


def render(labels, style, bands):
    """The band pictures of one cell: a list of `bands` Pictures of the label map's size.

    Each drawn pixel is lit by the part's ramp (a step up where the pixel above or to the left is
    another part or empty, a step down where the one below or to the right is), and the empty
    pixels around the figure become its outline in band 0. Every pixel lands in exactly one band.
    """
    w, h = labels.w, labels.h
    out = [Picture(w, h) for _ in range(bands)]
    get = labels.raw
    for y in range(h):
        for x in range(w):
            part = get(x, y)
            if part is None:
                n = [get(x - 1, y), get(x + 1, y), get(x, y - 1), get(x, y + 1)]
                if any(p is not None for p in n):
                    out[0].set(x, y, style.outline)
                continue
            ramp, base = style.colours_of(part)
            s = base
            if get(x - 1, y) != part or get(x, y - 1) != part:
                s += 1
            if get(x + 1, y) != part or get(x, y + 1) != part:
                s -= 1
            if get(x + 1, y + 1) is None or get(x, y + 2) is None and get(x + 1, y) is None:
                s -= 1
            s = max(1, min(len(ramp) - 1, s)) if len(ramp) > 1 else 0
            band = style.band_of(part) if bands > 1 else 0
            out[band].set(x, y, ramp[s])
    return out


def shadow_cell(w, h, cx, cy, rx, ry, colour=(20, 16, 30), alpha=0.35):
    """A soft ground shadow under a figure, for band 0, placed to the lower right of the feet."""
    pic = Picture(w, h)
    for yy in range(h):
        for xx in range(w):
            dx = (xx + 0.5 - cx) / rx
            dy = (yy + 0.5 - cy) / ry
            d = dx * dx + dy * dy
            if d <= 1.0:
                pic.set(xx, yy, (colour[0], colour[1], colour[2], int(alpha * 255 * (1.0 - 0.4 * d))))
    return pic
