"""Trees, bushes, rocks, flowers and reeds.

Big trees measure their item's size (2 x 2 tiles); their trunk stands on the item's own tile at
the bottom right and the crown rises up and to the left of it, as the type's displacement says.
"""

import math

from lib.picture import Picture
from . import art


def canopy(pic, blobs, steps, seed, leaf=0.4, edge=0.18):
    """Foliage: lit domes whose union makes a leafy silhouette; later blobs lie in front."""
    f = art.wrap_field(seed, 64, 3, 2)
    g = art.wrap_noise1(seed + 1, 64, 3)
    for (cx, cy, r) in blobs:
        for y in range(int(cy - r) - 2, int(cy + r) + 3):
            for x in range(int(cx - r) - 2, int(cx + r) + 3):
                dx, dy = (x + 0.5 - cx) / r, (y + 0.5 - cy) / r
                ang = math.atan2(dy, dx)
                rr = 1.0 + (g(ang * 9 + cx) - 0.5) * edge * 2
                d = math.hypot(dx, dy)
                if d > rr:
                    continue
                n = f(x, y)
                v = art.lit(dx * 0.8, dy * 0.8) * 0.85 + (n - 0.5) * leaf + 0.05
                if d > rr - 0.12 and (dx + dy) > 0.3:
                    v -= 0.2
                pic.set(x, y, art.pick(steps, v, x, y, 0.8))


def trunk(pic, points, widths, steps):
    """A trunk or branch along a polyline, lit on its left side."""
    for i in range(len(points) - 1):
        (x0, y0), (x1, y1) = points[i], points[i + 1]
        w0, w1 = widths[i], widths[i + 1]
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for k in range(n + 1):
            t = k / n
            cx, cy, w = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, w0 + (w1 - w0) * t
            for x in range(int(cx - w) - 1, int(cx + w) + 2):
                u = (x + 0.5 - cx) / max(w, 0.5)
                if abs(u) > 1:
                    continue
                v = art.lit(u * 0.9, 0.0) + ((int(cy) * 7 + x) % 5 == 0) * -0.15
                pic.set(x, int(cy), art.pick(steps, v, x, int(cy), 0.4))


def oak():
    pic = Picture(64, 64)
    art.soft_shadow(pic, 58, 60, 8, 3)
    wood = art.ramp("wood")[1:]
    trunk(pic, [(56, 61), (52, 50), (46, 38), (40, 30)], [4.5, 3.5, 3, 2.5], wood)
    trunk(pic, [(49, 44), (56, 34)], [2, 1.2], wood)
    for rx, ry in ((51, 61), (61, 62)):  # roots
        trunk(pic, [(56, 60), (rx, ry)], [2, 1], wood)
    leaves = art.ramp("foliage")[1:]
    canopy(pic, [(24, 34, 13), (44, 28, 13), (22, 20, 12), (36, 16, 14), (50, 18, 10),
                 (30, 28, 13), (46, 36, 9)], leaves, 81)
    art.outline(pic)
    return pic


def willow():
    pic = Picture(64, 64)
    art.soft_shadow(pic, 57, 60, 8, 3)
    wood = [art.ramp("wood")[1], art.ramp("stone")[2], art.ramp("wood")[2], art.ramp("wood")[3]]
    trunk(pic, [(56, 61), (54, 48), (48, 36), (38, 26)], [4, 3.5, 2.8, 2.2], wood)
    leaves = art.ramp("grass")[1:]
    canopy(pic, [(26, 22, 12), (40, 18, 13), (52, 24, 9), (32, 30, 11)], leaves, 83, leaf=0.3)
    # the hanging curtain of thin branches
    f = art.wrap_noise1(85, 64, 4)
    for x in range(10, 60):
        top = None
        for y in range(4, 44):
            if pic.get(x, y)[3] == 255:
                top = y
        if top is None or x % 2:
            continue
        length = 10 + int(f(x) * 14)
        for y in range(top, min(63, top + length)):
            sway = int(math.sin(y * 0.35 + x) * 0.8)
            c = leaves[2] if (y - top) < length * 0.5 else leaves[1]
            if pic.get(x + sway, y)[3] != 255 or y > top:
                pic.set(x + sway, y, c if (x + y) % 5 else leaves[3])
    art.outline(pic)
    return pic


def fir():
    pic = Picture(32, 64)
    art.soft_shadow(pic, 20, 61, 8, 3)
    trunk(pic, [(16, 62), (16, 48)], [2.5, 2], art.ramp("wood")[1:])
    steps = art.ramp("foliage")
    f = art.wrap_field(87, 64, 2, 2)
    tiers = [(6, 20, 6), (14, 30, 9), (24, 42, 12), (34, 54, 14)]
    for top, bottom, half in tiers:
        for y in range(top, bottom):
            t = (y - top) / (bottom - top)
            w = half * (0.25 + 0.75 * t)
            jag = 1.5 * math.sin(y * 1.7) if y > bottom - 4 else 0
            for x in range(32):
                u = (x + 0.5 - 16) / max(w + jag, 1)
                if abs(u) > 1:
                    continue
                v = art.lit(u * 0.8, 0.3 - t * 0.6) * 0.8 + (f(x, y) - 0.5) * 0.4
                if y >= bottom - 2:
                    v -= 0.2
                pic.set(x, y, art.pick(steps[1:], v, x, y, 0.7))
    pic.set(16, 5, steps[4])
    art.outline(pic)
    return pic


def dead_tree():
    pic = Picture(32, 32)
    art.soft_shadow(pic, 20, 29, 7, 2.5)
    bark = [art.ramp("stone")[1], art.ramp("wood")[1], art.ramp("stone")[2],
            art.ramp("wood")[3]]
    trunk(pic, [(18, 30), (17, 20), (14, 12), (10, 5)], [2.6, 2, 1.4, 0.8], bark)
    trunk(pic, [(17, 19), (24, 12), (27, 6)], [1.3, 1, 0.6], bark)
    trunk(pic, [(15, 14), (8, 12), (4, 9)], [1, 0.7, 0.5], bark)
    trunk(pic, [(23, 13), (26, 15)], [0.6, 0.5], bark)
    art.outline(pic)
    return pic


def berry_bush():
    pic = Picture(32, 32)
    art.soft_shadow(pic, 19, 27, 12, 4)
    canopy(pic, [(11, 20, 8), (21, 19, 8), (16, 13, 8), (16, 21, 8)], art.ramp("foliage")[1:],
           89)
    red = art.ramp("cloth_red")
    for i in range(9):
        x = 7 + int(art.rnd(91, i, 1) * 18)
        y = 9 + int(art.rnd(91, i, 2) * 16)
        if pic.get(x, y)[3] == 255:
            pic.set(x, y, red[2])
            pic.set(x + 1, y, red[1])
            pic.set(x, y - 1, red[4])
    art.outline(pic)
    return pic


def hedge():
    pic = Picture(32, 32)
    steps = art.ramp("foliage")
    f = art.wrap_field(93, 64, 3, 2)
    g = art.wrap_noise1(94, 32, 4)
    for y in range(32):
        for x in range(32):
            top = 4 + g(x) * 3
            if y < top:
                continue
            if y < 13:
                v = 0.8 + (f(x, y) - 0.5) * 0.5
            else:
                v = 0.45 - (y - 13) * 0.012 + (f(x, y) - 0.5) * 0.5
            pic.set(x, y, art.pick(steps[1:], v, x, y, 0.8))
    art.outline(pic)
    return pic


def rock(cx, cy, rx, ry, seed, moss=False):
    pic = Picture(32, 32)
    art.soft_shadow(pic, cx + 3, cy + ry * 0.7, rx, ry * 0.45)
    st = art.ramp("stone")[1:]
    f = art.wrap_field(seed, 64, 4, 2)
    g = art.wrap_noise1(seed + 1, 64, 4)
    for y in range(32):
        for x in range(32):
            dx, dy = (x + 0.5 - cx) / rx, (y + 0.5 - cy) / ry
            ang = math.atan2(dy, dx)
            if math.hypot(dx, dy) > 1 + (g(ang * 8) - 0.5) * 0.3:
                continue
            facet = (f(x // 3 * 3, y // 3 * 3) - 0.5) * 0.5
            v = art.lit(dx * 0.85, dy * 0.85) + facet
            c = art.pick(st, v, x, y, 0.4)
            if moss and dy < -0.1 and f(x, y) > 0.45:
                c = art.pick(art.ramp("grass")[1:], v + 0.1, x, y, 0.6)
            if abs(f(x * 2, y) - 0.5) < 0.015 and dy > -0.5:
                c = art.ramp("stone")[0]
            pic.set(x, y, c)
    art.outline(pic)
    return pic


def pebbles():
    pic = Picture(32, 32)
    st = art.ramp("stone")
    for i, (x, y, r) in enumerate(((9, 12, 2.5), (20, 9, 2), (15, 20, 3), (24, 22, 2.2),
                                   (7, 24, 1.6), (26, 14, 1.4))):
        art.soft_shadow(pic, x + 1.5, y + 1.5, r, r * 0.7)
        art.ellipse_shaded(pic, x, y, r, r * 0.8, st[1:] if i % 2 else art.ramp("earth")[1:])
    art.outline(pic)
    return pic


def flowers():
    pic = Picture(32, 32)
    stems = art.ramp("grass")
    heads = [art.ramp("cloth_yellow"), art.ramp("cloth_purple"), art.ramp("cloth_red"),
             art.ramp("bone")]
    for i in range(7):
        x = 5 + int(art.rnd(95, i, 1) * 22)
        y = 10 + int(art.rnd(95, i, 2) * 16)
        h = 4 + int(art.rnd(95, i, 3) * 4)
        for k in range(h):
            pic.set(x, y - k, stems[2] if k else stems[1])
        pic.set(x + 1, y - 1, stems[3])
        p = heads[i % 4]
        for dx, dy, s in ((0, -1, 3), (-1, 0, 3), (1, 0, 2), (0, 1, 1)):
            pic.set(x + dx, y - h + dy, p[s])
        pic.set(x, y - h, art.ramp("cloth_yellow")[4])
    art.drop_shadow(pic, 1, 1)
    art.outline(pic)
    return pic


def reeds():
    pic = Picture(32, 32)
    g = art.ramp("grass")
    brown = art.ramp("wood")
    for i in range(11):
        x0 = 4 + int(art.rnd(97, i, 1) * 24)
        h = 12 + int(art.rnd(97, i, 2) * 14)
        lean = (art.rnd(97, i, 3) - 0.6) * 6
        for k in range(h):
            t = k / h
            x = int(round(x0 + lean * t * t))
            pic.set(x, 29 - k, g[3] if k > h * 0.4 else g[2])
            if k < h * 0.3:
                pic.set(x + 1, 29 - k, g[1])
        if i % 3 == 0:  # a brown head on the taller ones
            x = int(round(x0 + lean))
            for k in range(4):
                pic.set(x, 29 - h + k, brown[3] if k == 0 else brown[2])
                pic.set(x + 1, 29 - h + k, brown[1])
    art.drop_shadow(pic, 2, 1)
    art.outline(pic)
    return pic


def stalagmite():
    pic = Picture(32, 32)
    art.soft_shadow(pic, 20, 28, 9, 3)
    st = art.ramp("stone")
    e = art.ramp("earth")
    steps = [st[1], e[2], st[2], st[3], e[4]]
    for y in range(3, 30):
        t = (y - 3) / 27.0
        w = 1 + 8 * t ** 1.3
        for x in range(32):
            u = (x + 0.5 - 15) / w
            if abs(u) > 1:
                continue
            v = art.lit(u * 0.9, -0.1) + (0.12 if (y // 4) % 2 else 0) - 0.05
            pic.set(x, y, art.pick(steps, v, x, y, 0.5))
    art.outline(pic)
    return pic


def stump():
    pic = Picture(32, 32)
    art.soft_shadow(pic, 20, 27, 11, 4)
    wd = art.ramp("wood")
    for y in range(14, 27):  # the bark
        for x in range(7, 26):
            u = (x + 0.5 - 16.5) / 9.5
            if abs(u) > 1:
                continue
            if y > 24 and abs(u) > math.sqrt(max(0.0, 1 - ((y - 24) / 3.0) ** 2)):
                continue
            v = art.lit(u * 0.9, 0.1) + ((x * 5 + y) % 7 == 0) * -0.2
            pic.set(x, y, art.pick(wd[1:], v, x, y, 0.5))
    for y in range(9, 20):  # the cut face with its rings
        for x in range(7, 26):
            dx, dy = (x + 0.5 - 16.5) / 9.5, (y + 0.5 - 14) / 4.8
            d = math.hypot(dx, dy)
            if d > 1:
                continue
            ring = int(d * 4.5) % 2
            pic.set(x, y, art.ramp("sand")[3] if ring else art.ramp("sand")[2])
            if d > 0.88:
                pic.set(x, y, wd[3])
    pic.set(16, 14, wd[2])
    art.outline(pic)
    return pic


def art_table():
    return {
        400: ("nature", "oak", [oak()], "x", 1, 500),
        401: ("nature", "willow", [willow()], "x", 1, 500),
        402: ("nature", "fir", [fir()], "x", 1, 500),
        403: ("nature", "dead_tree", [dead_tree()], "x", 1, 500),
        404: ("nature", "berry_bush", [berry_bush()], "x", 1, 500),
        405: ("nature", "hedge", [hedge()], "x", 1, 500),
        406: ("nature", "boulder", [rock(15, 17, 12, 10, 101)], "x", 1, 500),
        407: ("nature", "mossy_stone", [rock(15, 19, 9, 7, 103, moss=True)], "x", 1, 500),
        408: ("nature", "pebbles", [pebbles()], "x", 1, 500),
        409: ("nature", "wild_flowers", [flowers()], "x", 1, 500),
        410: ("nature", "reeds", [reeds()], "x", 1, 500),
        411: ("nature", "stalagmite", [stalagmite()], "x", 1, 500),
        412: ("nature", "stump", [stump()], "x", 1, 500),
    }
