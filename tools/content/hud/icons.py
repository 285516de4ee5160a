"""The HUD's icons: 16 px pixel-art pictures under assets/ui/icons and their table
data/ui/icons.json, which says which icons stand in which of the HUD's fixed places.

Every icon is drawn on a 16 x 16 grid from the master palette: parts are masks shaded with the
bevel of shapes.lay (light from the top left), the silhouette gets the selective outline of
the world's art and a soft shadow one pixel to the bottom right.
"""

import json

from lib.palette import ramp, step
from lib.picture import Picture

from . import shapes as S

PIXELS = 16
FOLDER = "assets/ui/icons"
TABLE = "data/ui/icons.json"
OUTLINE = step("ui_panel", 0)

# The places of the HUD and their icons, in the order of the places' rectangles. The tab
# icons follow the tab row's names (bag, equipment, combat, skills, spells, quests); the
# minimap has six buttons: floor marks and the globe, then zoom in, zoom out and centre.
PLACES = {
    "tabs": {"icons": ["bag", "equipment", "combat", "skills", "spells", "quests"],
             "size": 16, "phone_size": 24},
    "minimap_marks": {"icons": ["floor_up", "floor_down", "globo"], "size": 14},
    "minimap_zoom": {"icons": ["mais", "menos", "centrar"], "size": 14},
    "footer": {"icons": ["opcoes", "sair"], "phone_icons": ["globo", "sair"],
               "size": 16, "phone_size": 24},
    "loot": {"icons": ["loot"], "size": 22},
    "attack": {"icons": ["attack"], "size": 22},
    "battle_key": {"icons": ["battle"], "size": 32},
}


def _paint(pic, rows, legend):
    """Char art: each character of the rows that the legend names sets that colour."""
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch in legend:
                pic.set(x, y, legend[ch])


def _finish(pic):
    pic.outline(OUTLINE)
    pic.shadow(colour=step("ui_panel", 0), alpha=0.5, dx=1, dy=1)
    return pic


# --- tab icons ----------------------------------------------------------------------------------
def bag():
    """A leather backpack with a flap and a gold buckle."""
    p = Picture(PIXELS, PIXELS)
    w, g = ramp("wood"), ramp("gold")
    _paint(p, [
        "................",
        "......DDDD......",
        ".....D....D.....",
        "...wwwwwwwwwd...",
        "..wooooooooowd..",
        "..woooooooowwd..",
        "..wwwwwgGwwwdd..",
        "..dwwwwgywwddD..",
        "..wowwwdywwwdD..",
        "..wowwwwwwwwdD..",
        "..wowwwwwwwwdD..",
        "..wwwwwwwwwddD..",
        "..dwwwwwwwwddD..",
        "...DDDDDDDDDD...",
        "................",
        "................",
    ], {"o": w[4], "w": w[3], "d": w[2], "D": w[1], "G": g[4], "g": g[3], "y": g[2]})
    return _finish(p)


def equipment():
    """A steel helmet with an eye slit, a nose guard and a red plume."""
    p = Picture(PIXELS, PIXELS)
    m, r = ramp("metal"), ramp("cloth_red")
    _paint(p, [
        "................",
        "........rR......",
        ".......rrR......",
        ".....mMMMMn.....",
        "....mMMMMmmn....",
        "...mMMmmmmmnN...",
        "...mMmmmmmmnN...",
        "...mmmmmmmmnN...",
        "...mkkkmkkknN...",
        "...mmmnmnmmnN...",
        "...mmmkmkmnnN...",
        "...nmmnmnmnNN...",
        "....nnkmknnN....",
        ".....NNNNNN.....",
        "................",
        "................",
    ], {"M": m[4], "m": m[3], "n": m[2], "N": m[1], "k": m[0], "r": r[3], "R": r[4]})
    return _finish(p)


def _sword(p, tip, d, blade, guard_at, guard=2):
    """A sword along a diagonal: tip at `tip`, heading d = (dx, dy) towards the hilt. The
    blade is two pixels thick, its upper edge lit and its lower edge a step darker."""
    m, g, w = ramp("metal"), ramp("gold"), ramp("wood")
    dx, dy = d
    x, y = tip
    for t in range(blade):
        bx, by = x + t * dx, y + t * dy
        p.set(bx, by + 1, m[3])
        p.set(bx, by, m[4])
    p.set(x, y + 1, m[4])
    gx, gy = x + guard_at * dx, y + guard_at * dy
    for k in range(-guard, guard + 1):
        p.set(gx + k * dx, gy - k * dy, g[4] if k < 0 else g[3] if k == 0 else g[2])
        p.set(gx + k * dx, gy - k * dy + 1, g[2])
    for t in (1, 2):
        p.set(gx + t * dx, gy + t * dy + 1, w[3])
    p.set(gx + 3 * dx, gy + 3 * dy + 1, g[4])
    p.set(gx + 3 * dx, gy + 3 * dy + 2, g[2])


def combat():
    """Two crossed swords."""
    p = Picture(PIXELS, PIXELS)
    _sword(p, (2, 1), (1, 1), 9, 9, guard=1)
    _sword(p, (13, 1), (-1, 1), 9, 9, guard=1)
    return _finish(p)


def skills():
    """Three rising bars with a gold arrow over them."""
    p = Picture(PIXELS, PIXELS)
    green, gold = ramp("cloth_green"), ramp("gold")
    for i, h in enumerate((4, 7, 10)):
        S.lay(p, S.rect(2 + 4 * i, 13 - h, 3, h), green, mid=3)
    arrow = S.line(2, 7, 8, 2) | S.line(2, 8, 8, 3) | S.art(["###", ".##", "..#"], 8, 1) | S.art(["####"], 7, 1)
    S.lay(p, arrow, gold, mid=3)
    return _finish(p)


def spells():
    """A wand with a star at its tip and two sparks."""
    p = Picture(PIXELS, PIXELS)
    w, e = ramp("wood"), ramp("energy")
    wand = S.line(2, 13, 8, 7) | S.line(3, 13, 9, 7)
    S.lay(p, wand, w, mid=3)
    p.set(2, 13, step("gold", 3))
    p.set(3, 13, step("gold", 2))
    star = S.art([
        "..#..",
        "..#..",
        "#####",
        ".###.",
        ".#.#.",
    ], 8, 2)
    S.lay(p, star, e, mid=3)
    p.set(10, 4, e[4])
    for (x, y) in ((13, 1), (5, 4), (13, 9)):
        p.set(x, y, e[4])
    p.set(4, 4, e[3])
    p.set(5, 3, e[3])
    return _finish(p)


def quests():
    """A parchment scroll with lines of writing and a red seal."""
    p = Picture(PIXELS, PIXELS)
    s, b, e, r = ramp("sand"), ramp("bone"), ramp("earth"), ramp("cloth_red")
    _paint(p, [
        "................",
        "..tssssssssssT..",
        "..sLLLLLLLLLLs..",
        "..TsssssssssST..",
        "...BbbbbbbbbS...",
        "...BkkkkkkbbS...",
        "...BbbbbbbbbS...",
        "...BkkkkkbbbS...",
        "...BbbbbbbbbS...",
        "...BkkkkkkkbS...",
        "...Bbbbbbbrr....",
        "..tsssssssrRrT..",
        "..sLLLLLLLLrrs..",
        "..TssssssssssT..",
        "................",
        "................",
    ], {"L": s[4], "s": s[2], "t": s[3], "T": s[1], "B": b[4], "b": b[3], "S": b[2],
        "k": e[1], "r": r[2], "R": r[4]})
    return _finish(p)


# --- minimap buttons ----------------------------------------------------------------------------
def _slab(p, y):
    """A flat stone floor slab, seen a little from above."""
    st = ramp("stone")
    S.lay(p, S.polygon([(4, y), (13, y), (11, y + 3), (2, y + 3)]), st, mid=3)


def _arrow(p, up, top):
    """A gold arrow pointing up or down, its head at `top` (up) or its tail there (down)."""
    head = ["...#...", "..###..", ".#####.", "#######"]
    shaft = S.rect(6, 0, 3, 3)
    if up:
        mask = S.art(head, 4, top) | S.shifted(shaft, 0, top + 4)
    else:
        mask = S.shifted(shaft, 0, top) | S.art(list(reversed(head)), 4, top + 3)
    S.lay(p, mask, ramp("gold"), mid=3)


def floor_up():
    p = Picture(PIXELS, PIXELS)
    _slab(p, 10)
    _arrow(p, True, 1)
    return _finish(p)


def floor_down():
    p = Picture(PIXELS, PIXELS)
    _slab(p, 10)
    _arrow(p, False, 1)
    return _finish(p)


def globo():
    """The globe: blue seas, green lands, lit from the top left."""
    p = Picture(PIXELS, PIXELS)
    wa, gr = ramp("water"), ramp("grass")
    ball = S.disc(7.5, 7.5, 6.2)
    for (x, y) in sorted(ball):
        d = (x - 5.0) ** 2 + (y - 5.0) ** 2
        p.set(x, y, wa[4] if d < 3 else wa[3] if d < 22 else wa[2] if d < 50 else wa[1])
    land = S.art([
        "..##.......",
        ".####...#..",
        "..####.###.",
        "...##..####",
        "...#....##.",
        "........#..",
        ".....#.....",
        "....###....",
        ".....##....",
    ], 3, 3) & ball
    for (x, y) in sorted(land):
        d = (x - 5.0) ** 2 + (y - 5.0) ** 2
        p.set(x, y, gr[4] if d < 10 else gr[3] if d < 36 else gr[2])
    return _finish(p)


def _cream(p, mask):
    S.lay(p, mask, ramp("gold"), mid=3)


def mais():
    p = Picture(PIXELS, PIXELS)
    _cream(p, S.rect(6, 2, 3, 11) | S.rect(2, 6, 11, 3))
    return _finish(p)


def menos():
    p = Picture(PIXELS, PIXELS)
    _cream(p, S.rect(2, 6, 11, 3))
    return _finish(p)


def centrar():
    """A target: a ring with four ticks and a centre dot."""
    p = Picture(PIXELS, PIXELS)
    mask = S.ring(7.5, 7.5, 5.6, 3.7) | S.rect(7, 1, 2, 3) | S.rect(7, 12, 2, 3) | \
        S.rect(1, 7, 3, 2) | S.rect(12, 7, 3, 2) | S.rect(7, 7, 2, 2)
    _cream(p, mask)
    return _finish(p)


# --- footer and phone keys ----------------------------------------------------------------------
def opcoes():
    """A steel gear."""
    p = Picture(PIXELS, PIXELS)
    m = ramp("metal")
    teeth = set()
    for k in range(8):
        a = k * 3.14159265 / 4
        import math
        cx, cy = 7.5 + 5.6 * math.cos(a), 7.5 + 5.6 * math.sin(a)
        teeth |= S.disc(cx, cy, 1.5)
    gear = (S.disc(7.5, 7.5, 5.0) | teeth) - S.disc(7.5, 7.5, 1.9)
    S.lay(p, gear, m, mid=3)
    return _finish(p)


def sair():
    """An open door with an arrow leading out."""
    p = Picture(PIXELS, PIXELS)
    w, st, r = ramp("wood"), ramp("stone"), ramp("cloth_red")
    S.lay(p, S.rect(2, 2, 7, 12) - S.rect(4, 4, 3, 10), st, mid=3)   # frame
    S.flat(p, S.rect(4, 4, 3, 10), step("ui_panel", 1))               # the dark doorway
    S.lay(p, S.polygon([(4, 4), (7, 2.5), (7, 14.5), (4, 13)]), w, mid=3)  # the door, ajar
    arrow = S.rect(8, 7, 4, 2) | S.art(["#..", "##.", "###", "###", "##.", "#.."], 11, 5)
    S.lay(p, arrow, r, mid=3)
    return _finish(p)


def loot():
    """A tied sack with a pile of gold coins beside it."""
    p = Picture(PIXELS, PIXELS)
    sa, g, e = ramp("sand"), ramp("gold"), ramp("earth")
    sack = S.disc(6.0, 9.0, 4.6) | S.polygon([(4.5, 2), (8.5, 2), (7.5, 5), (5.5, 5)])
    S.lay(p, sack, sa, mid=2)
    S.flat(p, S.rect(5, 5, 3, 1), e[1])       # the cord
    p.set(8, 6, e[2])
    coin = [".###.", "#####", ".###."]
    for (cx, cy) in ((9, 12), (10, 10), (11, 8)):
        mask = S.art(coin, cx, cy)
        S.lay(p, mask, g, mid=3)
        p.set(cx + 1, cy + 1, g[4])
        for x in range(cx + 1, cx + 4):
            p.set(x, cy + 2, g[1])
    return _finish(p)


def attack():
    """A sword raised to strike, with a red flash at its tip."""
    p = Picture(PIXELS, PIXELS)
    r = ramp("fire")
    _sword(p, (13, 1), (-1, 1), 9, 9)
    for (x, y) in ((12, 0), (15, 3), (14, 0), (15, 1)):
        p.set(x, y, r[3])
    p.set(11, 1, r[4])
    p.set(15, 5, r[4])
    return _finish(p)


def battle():
    """A skull: the list of the creatures in sight."""
    p = Picture(PIXELS, PIXELS)
    b = ramp("bone")
    _paint(p, [
        "................",
        "................",
        ".....BBBBBb.....",
        "....BBbbbbbs....",
        "...BBbbbbbbbs...",
        "...Bbbbbbbbbs...",
        "...BkkkbbkkkS...",
        "...BkKkbbkKkS...",
        "...bkkksbkkkS...",
        "....bbbkkbbSS...",
        ".....bbkkbSS....",
        ".....sbsbsbS....",
        ".....SkSkSkS....",
        "......SSSSS.....",
        "................",
        "................",
    ], {"B": b[4], "b": b[3], "s": b[2], "S": b[1], "k": step("ui_panel", 1), "K": step("fire", 3)})
    return _finish(p)


DRAWN = {f.__name__: f for f in (bag, equipment, combat, skills, spells, quests, floor_up,
                                  floor_down, globo, mais, menos, centrar, opcoes, sair, loot,
                                  attack, battle)}


def names():
    """Every icon a place names, once, in the order of the table."""
    seen = []
    for place in PLACES.values():
        for n in place["icons"] + place.get("phone_icons", []):
            if n not in seen:
                seen.append(n)
    return seen


def pictures():
    """Icon name -> picture, for every icon drawn."""
    return {n: DRAWN[n]() for n in DRAWN}


def table_text():
    table = {"folder": FOLDER, "pixels": PIXELS, "places": PLACES}
    return json.dumps(table, indent=2) + "\n"


def outputs():
    """Repository path -> bytes of the icon table and every icon picture."""
    files = {TABLE: table_text().encode("utf-8")}
    for n, pic in pictures().items():
        files["%s/%s.png" % (FOLDER, n)] = pic.png_bytes()
    return files
