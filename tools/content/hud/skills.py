"""The skills tab's rows (data/ui/skills.json) and their 16 px icons under assets/ui/skills.

A row has the key of its shown name ("skills"."names" of the HUD texts), its icon's path and
the source of its level: "magic" for the magic level, or one of the server's skills.
"""

import json

from lib.palette import ramp, step
from lib.picture import Picture

from . import shapes as S
from .icons import _finish, _sword

FOLDER = "assets/ui/skills"
TABLE = "data/ui/skills.json"
ROWS = ["magic", "fist", "club", "sword", "axe", "distance", "shielding", "fishing"]


def magic(p):
    """A spark of mana over an open hand of light."""
    e = ramp("energy")
    orb = S.disc(8.0, 7.0, 4.2)
    S.lay(p, orb, e, mid=2)
    S.flat(p, S.disc(6.8, 5.8, 1.6), e[4])
    for (x, y) in ((2, 2), (13, 3), (12, 12), (3, 12), (8, 14), (1, 7)):
        p.set(x, y, e[3])


def fist(p):
    sk, c = ramp("skin_light"), ramp("cloth_red")
    hand = S.rect(4, 4, 8, 7) | S.rect(3, 6, 1, 4) | S.rect(5, 11, 6, 2)
    S.lay(p, hand, sk, mid=2)
    for x in (6, 8, 10):
        p.set(x, 4, sk[1])
        p.set(x, 5, sk[1])
    S.lay(p, S.rect(2, 7, 4, 2), sk, mid=2)          # the thumb across the fingers
    S.lay(p, S.rect(5, 13, 6, 2), c, mid=2)          # the wrist's band


def club(p):
    w, m = ramp("wood"), ramp("metal")
    S.lay(p, S.line(3, 13, 9, 7) | S.line(4, 13, 10, 7), w, mid=2)
    head = S.disc(10.5, 5.5, 3.4)
    S.lay(p, head, w, mid=3)
    for (x, y) in ((10, 1), (14, 5), (7, 3), (13, 9)):
        p.set(x, y, m[3])


def sword(p):
    _sword(p, (13, 1), (-1, 1), 9, 9, guard=2)


def axe(p):
    w, m = ramp("wood"), ramp("metal")
    S.lay(p, S.line(3, 14, 11, 3) | S.line(4, 14, 12, 3), w, mid=2)
    blade = S.polygon([(8, 2), (12, 1), (14.5, 4.5), (13.5, 9), (10, 6)])
    S.lay(p, blade, m, mid=3)


def distance(p):
    """A bow with an arrow nocked."""
    w, m, c = ramp("wood"), ramp("metal"), ramp("cloth_grey")
    bow = S.ring(3.0, 13.0, 11.0, 9.6) & S.rect(2, 1, 14, 14)
    S.lay(p, bow, w, mid=3)
    S.flat(p, S.line(3, 3, 12, 12) - bow, c[4])     # the string
    S.lay(p, S.line(4, 11, 12, 3), w, mid=3, lit=0)  # the arrow's shaft
    S.lay(p, S.art(["###", ".##", "..#"], 11, 2), m, mid=3)
    p.set(3, 12, step("cloth_red", 3))
    p.set(4, 12, step("cloth_red", 4))


def shielding(p):
    m, g = ramp("metal"), ramp("gold")
    shape = S.polygon([(2.5, 2), (13.5, 2), (13.5, 8), (8, 15), (2.5, 8)])
    S.lay(p, shape, m, mid=3)
    S.lay(p, S.polygon([(5, 4), (11, 4), (11, 8), (8, 12), (5, 8)]), ramp("cloth_blue"), mid=2)
    p.set(8, 7, g[4])


def fishing(p):
    """A rod with a fish on its line."""
    w, wa, f = ramp("wood"), ramp("water"), ramp("cloth_grey")
    S.lay(p, S.line(1, 14, 8, 1) | S.line(2, 14, 9, 1), w, mid=3)
    S.flat(p, S.line(9, 1, 13, 6) | S.line(13, 6, 13, 8), f[4])
    fish = S.polygon([(9, 11.5), (12, 8.5), (15, 11.5), (12, 14.5)]) | S.polygon([(6.5, 9), (9.5, 11.5), (6.5, 14)])
    S.lay(p, fish, wa, mid=3)
    p.set(13, 10, step("ui_panel", 0))


def picture(name):
    p = Picture(16, 16)
    globals()[name](p)
    return _finish(p)


def table_text():
    rows = [{"name": n, "icon": "%s/%s.png" % (FOLDER, n), "source": n if n != "magic" else "magic"}
            for n in ROWS]
    return json.dumps({"rows": rows}, indent=2) + "\n"


def pictures():
    return {n: picture(n) for n in ROWS}


def outputs():
    files = {TABLE: table_text().encode("utf-8")}
    for n, pic in pictures().items():
        files["%s/%s.png" % (FOLDER, n)] = pic.png_bytes()
    return files
