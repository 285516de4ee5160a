"""The pictures of the equipment, combat and skills tabs.

Under assets/ui/equipment: slab.png (the square plate a worn item or a control sits on),
pillar.png (the side column of the tabs' well), slots/NAME.png (an empty slot: the slab with the
slot's item engraved in it) and buttons/NAME.png (24 px button icons). Under assets/ui/combat:
espada.png (a sword, diagonal, so that it and its mirror cross), escudo.png (a shield) and
caveira.png (a small skull). The tab painters reduce the plates to their places (never enlarge
them), so plates and pillars are drawn on a 32 px grid and enlarged to leave room for large
screens; the sword and shield are grey, as the combat tab colours them by their lightness.
"""

from lib.palette import ramp, step
from lib.picture import Picture

from . import shapes as S
from .icons import _cream, _finish
from .marks import enlarged

FOLDER = "assets/ui/equipment"
COMBAT_FOLDER = "assets/ui/combat"
GRID = 32
ZOOM = 3                      # plates are 96 px
PILLAR_SIZE = (12, 160)       # grid px, enlarged like the plates
SLOTS = ["head", "neck", "body", "legs", "boots", "ring", "ammo", "weapon", "shield", "gloves", "cape"]
# The frame layout's own names for some of the slots (and the backpack, which it also shows).
LAYOUT_SLOTS = {"left": "weapon", "right": "shield", "feet": "boots", "back": "back"}
BUTTONS = ["outfit", "inspect", "centrar", "opcoes"]  # the last two: the frame layout's names

PANEL = ramp("ui_panel")


def _plate():
    """The slab at grid size: a rounded warm stone plate, bevelled from the top left, with a
    faint inner groove."""
    p = Picture(GRID, GRID)
    body = S.rect(1, 0, GRID - 2, GRID) | S.rect(0, 1, GRID, GRID - 2)
    for (x, y) in sorted(body):
        t = (x + y) / (2.0 * GRID)
        p.set(x, y, PANEL[3] if t < 0.35 else PANEL[2])
    for i in range(1, GRID - 1):
        p.set(i, 0, PANEL[4])
        p.set(0, i, PANEL[4])
        p.set(i, 1, PANEL[4] if i < GRID - 2 else PANEL[3])
        p.set(1, i, PANEL[4] if i < GRID - 2 else PANEL[3])
        p.set(i, GRID - 1, PANEL[0])
        p.set(GRID - 1, i, PANEL[0])
        p.set(i, GRID - 2, PANEL[1])
        p.set(GRID - 2, i, PANEL[1])
    # the groove, dark on its lit sides and light on the others (cut into the plate)
    for i in range(4, GRID - 4):
        p.set(i, 3, PANEL[1])
        p.set(3, i, PANEL[1])
        p.set(i, GRID - 4, PANEL[3])
        p.set(GRID - 4, i, PANEL[3])
    return p


def _engrave(p, mask):
    """Cuts a shape into the plate: a dark floor, shadowed on its lit edges and caught by the
    light on its far edges."""
    for (x, y) in sorted(mask):
        up, left = (x, y - 1) not in mask, (x - 1, y) not in mask
        down, right = (x, y + 1) not in mask, (x + 1, y) not in mask
        c = PANEL[1]
        if up or left:
            c = PANEL[0]
        elif down or right:
            c = PANEL[4]
        p.set(x, y, c)


# --- the slots' shapes on the 32 px grid ----------------------------------------------------------
def _head():
    dome = S.disc(16, 15, 8.5) & S.rect(0, 0, 32, 16)
    return dome | (S.rect(7, 15, 18, 6) - S.rect(11, 16, 10, 2)) | S.rect(14, 18, 4, 6)


def _neck():
    chain = S.ring(16, 11, 8.5, 7.3) & S.rect(0, 9, 32, 32)
    gem = S.polygon([(16, 17), (20.5, 21.5), (16, 27), (11.5, 21.5)])
    return chain | gem


def _body():
    return S.polygon([(9, 6), (13, 6), (16, 9), (19, 6), (23, 6), (28, 10), (25, 15), (23, 13),
                      (23, 26), (9, 26), (9, 13), (7, 15), (4, 10)])


def _legs():
    return S.polygon([(9, 5), (23, 5), (24, 27), (18, 27), (16, 12), (14, 27), (8, 27)])


def _boots():
    one = S.polygon([(8, 6), (13, 6), (13, 20), (17, 22), (17, 26), (6, 26), (6, 19)])
    return one | S.shifted(one, 9, 0)


def _ring():
    return S.ring(16, 18, 7.5, 5.0) | S.polygon([(13, 9.5), (16, 6), (19, 9.5), (16, 12)])


def _ammo():
    arrow = S.line(8, 26, 22, 6) | S.line(9, 26, 23, 6) | S.polygon([(21, 4), (26, 3), (25, 8)]) | \
        S.polygon([(6, 24), (9, 23), (7, 28)]) | S.polygon([(8, 27), (10, 24), (11, 28)])
    return arrow | S.shifted(arrow, -4, 0)


def _weapon():
    blade = set()
    for t in range(16):
        blade |= {(24 - t, 3 + t), (25 - t, 3 + t), (24 - t, 4 + t)}
    guard = S.line(7, 16, 14, 23) | S.line(8, 16, 15, 23)
    grip = S.line(9, 21, 6, 24) | S.line(10, 21, 7, 24)
    pommel = S.disc(5.5, 25.5, 1.8)
    return blade | guard | grip | pommel


def _shield():
    return S.polygon([(7, 5), (25, 5), (25, 15), (16, 28), (7, 15)])


def _gloves():
    palm = S.rect(10, 10, 11, 10) | S.rect(11, 20, 9, 6)
    fingers = S.rect(10, 5, 2, 6) | S.rect(13, 4, 2, 7) | S.rect(16, 4, 2, 7) | S.rect(19, 6, 2, 5)
    thumb = S.polygon([(21, 14), (25, 10), (26.5, 12), (22, 18)])
    return palm | fingers | thumb


def _cape():
    return S.polygon([(12, 5), (20, 5), (22, 8), (26, 27), (16, 25), (6, 27), (10, 8)]) - \
        S.disc(16, 5, 2.5)


def _back():
    pack = S.rect(9, 9, 14, 17) | S.rect(10, 8, 12, 1) | S.rect(10, 26, 12, 1)
    flap = S.rect(9, 9, 14, 6)
    strap = S.ring(16, 9, 5, 3.6) & S.rect(0, 0, 32, 9)
    pocket = S.rect(12, 18, 8, 5)
    return (pack - (flap - S.rect(9, 14, 14, 1))) | strap | (pocket - S.rect(13, 19, 6, 3))


SHAPES = {"head": _head, "back": _back, "neck": _neck, "body": _body, "legs": _legs, "boots": _boots,
          "ring": _ring, "ammo": _ammo, "weapon": _weapon, "shield": _shield, "gloves": _gloves,
          "cape": _cape}


def slab():
    return enlarged(_plate(), ZOOM)


def slot(name):
    p = _plate()
    _engrave(p, SHAPES[name]() & S.rect(5, 5, GRID - 10, GRID - 10))
    return enlarged(p, ZOOM)


def pillar():
    """A stone column with a gold capital and base, lit from the left."""
    w, h = PILLAR_SIZE
    p = Picture(w, h)
    st, g = ramp("stone"), ramp("gold")
    shaft_tone = [st[1], st[3], st[4], st[3], st[3], st[2], st[2], st[2], st[1], st[1]]
    for y in range(8, h - 8):
        for x in range(1, w - 1):
            p.set(x, y, shaft_tone[x - 1])
        if y % 16 == 0:  # the joints of the drums
            for x in range(1, w - 1):
                p.set(x, y, st[1])
    for y0 in (0, h - 8):
        for y in range(y0, y0 + 8):
            for x in range(w):
                edge = y in (y0, y0 + 7)
                p.set(x, y, g[1] if edge else g[4] if x < 3 else g[3] if x < w - 3 else g[2])
        for x in range(w):
            p.set(x, y0 + 3, g[2])
    return enlarged(p, ZOOM)


# --- the equipment buttons (24 px) ----------------------------------------------------------------
def outfit():
    """A tunic: the appearance of the character."""
    p = Picture(24, 24)
    c, g = ramp("cloth_blue"), ramp("gold")
    tunic = S.polygon([(7, 3), (10, 3), (12, 5), (14, 3), (17, 3), (22, 8), (19, 11), (17, 9.5),
                       (17, 21), (7, 21), (7, 9.5), (5, 11), (2, 8)])
    S.lay(p, tunic, c, mid=2)
    S.lay(p, S.rect(7, 13, 10, 2), ramp("wood"), mid=2)
    S.lay(p, S.rect(11, 13, 2, 2), g, mid=3)
    return _finish(p)


def inspect():
    """A magnifying glass: look at what is worn."""
    p = Picture(24, 24)
    m, w, wa = ramp("metal"), ramp("wood"), ramp("water")
    S.flat(p, S.disc(10, 10, 5.6), wa[2])
    S.flat(p, S.art(["##.", "#.."], 7, 7), wa[4])
    S.lay(p, S.ring(10, 10, 7.6, 5.6), m, mid=3)
    S.lay(p, S.line(15, 16, 20, 21) | S.line(16, 16, 21, 21) | S.line(15, 17, 20, 22), w, mid=2)
    return _finish(p)


def centrar():
    """A target: follow the attacked creature."""
    p = Picture(24, 24)
    mask = S.ring(11.5, 11.5, 8.4, 5.8) | S.rect(11, 1, 2, 5) | S.rect(11, 18, 2, 5) | \
        S.rect(1, 11, 5, 2) | S.rect(18, 11, 5, 2) | S.rect(10, 10, 4, 4)
    _cream(p, mask)
    return _finish(p)


def opcoes():
    """A steel gear: the settings of what is worn."""
    import math
    p = Picture(24, 24)
    teeth = set()
    for k in range(8):
        a = k * math.pi / 4
        teeth |= S.disc(11.5 + 8.2 * math.cos(a), 11.5 + 8.2 * math.sin(a), 2.3)
    gear = (S.disc(11.5, 11.5, 7.4) | teeth) - S.disc(11.5, 11.5, 2.9)
    S.lay(p, gear, ramp("metal"), mid=3)
    return _finish(p)


# --- combat pictures ----------------------------------------------------------------------------
def espada():
    """A grey sword from the bottom left (hilt) to the top right (tip), 64 px."""
    p = Picture(32, 32)
    m = ramp("cloth_grey")
    for t in range(19):
        x, y = 27 - t, 3 + t
        p.set(x, y, m[4])
        p.set(x + 1, y, m[3])
        p.set(x, y + 1, m[2])
    p.set(28, 2, m[4])
    for k in range(-3, 4):
        p.set(9 + k, 21 + k, m[3] if k < 0 else m[2])
        p.set(10 + k, 21 + k, m[1])
    for t in range(1, 4):
        p.set(8 - t, 23 + t, m[2])
        p.set(9 - t, 23 + t, m[1])
    S.lay(p, S.disc(4.5, 27.5, 1.8), m, mid=3)
    p.outline(m[0])
    return enlarged(p, 2)


def escudo():
    """A grey heater shield with a boss, 56 x 64 px."""
    p = Picture(28, 32)
    m = ramp("cloth_grey")
    shape = S.polygon([(2, 2), (26, 2), (26, 15), (14, 30), (2, 15)])
    for (x, y) in sorted(shape):
        t = (x * 0.6 + y) / 40.0
        p.set(x, y, m[4] if t < 0.25 else m[3] if t < 0.55 else m[2])
    rim = {(x, y) for (x, y) in shape if any(n not in shape for n in ((x - 2, y), (x + 2, y), (x, y - 2), (x, y + 2)))}
    S.lay(p, rim, m, mid=3)
    S.lay(p, S.disc(14, 13, 3.2), m, mid=3)
    p.outline(m[0])
    return enlarged(p, 2)


def caveira():
    """A small skull for the attack-players switch."""
    p = Picture(12, 12)
    b = ramp("bone")
    rows = [
        "...BBBBb....",
        "..BBbbbbs...",
        ".BBbbbbbbs..",
        ".BkkkbkkkS..",
        ".bkKkbkKkS..",
        ".bbkbsbkbS..",
        "..bbbkbbS...",
        "...sbsbS....",
        "...SkSkS....",
    ]
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            c = {"B": b[4], "b": b[3], "s": b[2], "S": b[1], "k": step("ui_panel", 1),
                 "K": step("cloth_red", 3)}.get(ch)
            if c:
                p.set(x + 1, y + 1, c)
    p.outline(step("ui_panel", 0))
    return p


def pictures():
    """Repository-relative file name -> picture, for every picture of this module."""
    drawn = {"%s/slab.png" % FOLDER: slab(), "%s/pillar.png" % FOLDER: pillar()}
    for n in SLOTS:
        drawn["%s/slots/%s.png" % (FOLDER, n)] = slot(n)
    for n, shape in LAYOUT_SLOTS.items():
        drawn["%s/slots/%s.png" % (FOLDER, n)] = slot(shape)
    for n in BUTTONS:
        drawn["%s/buttons/%s.png" % (FOLDER, n)] = globals()[n]()
    for n in ("espada", "escudo", "caveira"):
        drawn["%s/%s.png" % (COMBAT_FOLDER, n)] = globals()[n]()
    return drawn


def outputs():
    return {path: pic.png_bytes() for path, pic in pictures().items()}
