"""Pixel masks and the bevel shading of the HUD's pixel art.

A mask is a set of (x, y) pixels. Shapes are made as masks, then laid onto a picture with one
ramp each: a pixel whose upper or left neighbour lies outside the mask faces the light (top
left) and takes a lighter step, one whose lower or right neighbour lies outside takes a darker
step, the rest the middle step. That gives every part the same light as the world's art.
"""

import math

from lib.picture import line_pixels, polygon_spans


def rect(x, y, w, h):
    return {(xx, yy) for yy in range(y, y + h) for xx in range(x, x + w)}


def disc(cx, cy, r):
    """Pixels whose centres lie within r of (cx, cy) (half-pixel centres allowed)."""
    out = set()
    for yy in range(int(math.floor(cy - r)) - 1, int(math.ceil(cy + r)) + 1):
        for xx in range(int(math.floor(cx - r)) - 1, int(math.ceil(cx + r)) + 1):
            if (xx + 0.5 - cx) ** 2 + (yy + 0.5 - cy) ** 2 <= r * r:
                out.add((xx, yy))
    return out


def ring(cx, cy, r_out, r_in):
    return disc(cx, cy, r_out) - disc(cx, cy, r_in)


def polygon(points):
    """A filled polygon of float points, sampled at pixel centres (even-odd rule)."""
    return {(xx, yy) for yy, x0, x1 in polygon_spans(points) for xx in range(x0, x1 + 1)}


def line(x0, y0, x1, y1):
    """The pixels of a one-pixel Bresenham line between integer points."""
    return set(line_pixels(x0, y0, x1, y1))


def art(rows, x=0, y=0, ink="#"):
    """The mask of the given characters in a block of text rows, placed at (x, y)."""
    inks = set(ink)
    return {(x + c, y + r) for r, row in enumerate(rows) for c, ch in enumerate(row) if ch in inks}


def shifted(mask, dx, dy):
    return {(x + dx, y + dy) for x, y in mask}


def mirrored(mask, width=16):
    return {(width - 1 - x, y) for x, y in mask}


def lay(picture, mask, ramp, mid=2, lit=1, dark=1):
    """Lays a mask onto the picture in one ramp with the bevel shading (see module text)."""
    top = len(ramp) - 1
    for (x, y) in sorted(mask):
        up, left = (x, y - 1) not in mask, (x - 1, y) not in mask
        down, right = (x, y + 1) not in mask, (x + 1, y) not in mask
        s = mid
        if up or left:
            s = mid + lit
        elif down or right:
            s = mid - dark
        picture.set(x, y, ramp[max(0, min(top, s))])


def flat(picture, mask, colour):
    for (x, y) in sorted(mask):
        picture.set(x, y, colour)
