"""Portraits: a 64 x 64 template and its parts mask per outfit.

A dressed figure gets a bust drawn large, its tinted parts in light greys on the template and in
their mask colours on the mask, so the painter colours hair, clothes and skin like the sheet's
bands. A creature gets its standing figure enlarged, with a mask that marks nothing.
"""

import os

from lib.picture import Picture
from labels import Labels, Style, TINTED_BANDS, render

SIZE = 64
MARKS = {"head": (255, 255, 0), "body": (255, 0, 0), "legs": (0, 255, 0), "feet": (0, 0, 255),
         "emblem": (255, 0, 255), "wrist": (0, 255, 255), "skin": (255, 255, 255)}


def bust(look):
    lab = Labels(SIZE, SIZE)
    cx = 32
    wide = 3 * look.get("wide", 0)
    # shoulders and chest at the bottom
    lab.ellipse(cx, 66, 26 + wide, 20, "body")
    lab.rect(cx - 4, 40, 9, 9, "skin")                         # neck
    if look.get("emblem"):
        lab.polygon([(cx - 4, 53), (cx + 5, 53), (cx + 0.5, 61)], "emblem")
    if look.get("skirt"):
        lab.polygon([(cx - 7, 47), (cx + 8, 47), (cx + 0.5, 55)], "skin")   # a low neckline
    head_y = 27
    lab.ellipse(cx, head_y, 13.5, 15, "skin")
    hair = look.get("hair", "short")
    if look.get("bones"):
        lab.ellipse(cx - 5.5, head_y + 1, 3.2, 3.6, "dark")
        lab.ellipse(cx + 5.5, head_y + 1, 3.2, 3.6, "dark")
        lab.rect(cx - 1, head_y + 6, 3, 3, "dark")
        for k in range(5):
            lab.rect(cx - 6 + 3 * k, head_y + 11, 2, 3, "dark")
        return lab
    if hair == "long":
        lab.ellipse(cx - 11, head_y + 10, 5, 14, "head")
        lab.ellipse(cx + 11, head_y + 10, 5, 14, "head")
        lab.ellipse(cx, head_y, 13.5, 15, "skin")
    if hair in ("short", "long", "bun", "hat"):
        top = head_y - 4
        lab.ellipse(cx, head_y - 1, 14.5, 15.5, "head",
                    keep=lambda x, y: y < top or (y < top + 8 and (x < cx - 10 or x > cx + 10)))
    if hair == "bun":
        lab.ellipse(cx, head_y - 16, 6, 4.5, "head")
    if hair == "hat":
        lab.ellipse(cx, head_y - 9, 27, 5, "head")
        lab.polygon([(cx - 12, head_y - 11), (cx + 13, head_y - 11), (cx + 8, head_y - 27),
                     (cx - 7, head_y - 27)], "head")
        lab.rect(cx - 11, head_y - 15, 24, 3, "belt")
    # face
    for ex in (-5, 5):
        lab.rect(cx + ex - 1, head_y + 1, 3, 3, "eye")
    lab.rect(cx - 3, head_y + 10, 7, 1, "dark")
    if look.get("beard"):
        lab.ellipse(cx, head_y + 12, 11, 6, "head", keep=lambda x, y: y > head_y + 8)
        lab.rect(cx - 3, head_y + 10, 7, 1, "dark")
    return lab


def write(root, name, kind, draw, style, bands, shape):
    folder = os.path.join(root, "assets", "ui", "portraits")
    if kind == "human" and style.tinted:
        lab = bust(shape)
        template = _merge(render(lab, style, bands))
        mask = Picture(SIZE, SIZE)
        for y in range(SIZE):
            for x in range(SIZE):
                part = lab.get(x, y)
                if part in MARKS:
                    mask.set(x, y, MARKS[part])
    else:
        if kind == "human":
            lab = bust(shape)
            template = _merge(render(lab, style, 1))
        else:
            template = _enlarged(_merge(render(draw("south", "stand", 0), style, 1)))
        mask = Picture(SIZE, SIZE)
    template.save(os.path.join(folder, name + "_template.png"))
    mask.save(os.path.join(folder, name + "_parts.png"))


def _merge(band_pictures):
    out = Picture(band_pictures[0].w, band_pictures[0].h)
    for pic in band_pictures:
        out.paste(pic, 0, 0)
    return out


def _enlarged(pic):
    """The figure cut to its drawn pixels and enlarged by the largest whole factor that fits,
    standing on the bottom of the portrait."""
    xs = [i % pic.w for i, c in enumerate(pic.px) if c[3] > 0]
    ys = [i // pic.w for i, c in enumerate(pic.px) if c[3] > 0]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    w, h = x1 - x0 + 1, y1 - y0 + 1
    k = max(1, min((SIZE - 4) // w, (SIZE - 4) // h))
    out = Picture(SIZE, SIZE)
    ox, oy = (SIZE - w * k) // 2, SIZE - 2 - h * k
    for y in range(h):
        for x in range(w):
            c = pic.get(x0 + x, y0 + y)
            if c[3] > 0:
                out.fill_rect(ox + x * k, oy + y * k, k, k, c)
    return out
