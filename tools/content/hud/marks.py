"""The small pictures of the battle list and of the character's conditions.

Battle pictures (16 px each, under assets/ui/battle): the filter buttons' icons, the skull and
shield marks of creatures, and the talk mark of creatures one can speak to. Condition icons:
one strip, assets/ui/conditions/conditions.png, of eight 48 px icons drawn on a 16 px grid and
enlarged three times (so they stay crisp when the HUD shows them at 22 px), each on a dark
bevelled tile so it reads over the world.
"""

from lib.palette import ramp, step
from lib.picture import Picture

from . import shapes as S
from .icons import _finish, _paint, _sword

BATTLE_FOLDER = "assets/ui/battle"
BATTLE_PIXELS = 16
FILTERS = ["players", "summons", "npcs", "monsters", "skulls", "group", "guild"]
SKULLS = {"yellow": "cloth_yellow", "green": "cloth_green", "white": "bone", "red": "cloth_red"}
SHIELDS = {"white_yellow": ("bone", "cloth_yellow"), "white_blue": ("bone", "cloth_blue"),
           "blue": ("cloth_blue", "cloth_blue"), "yellow": ("cloth_yellow", "cloth_yellow")}

CONDITIONS_PICTURE = "assets/ui/conditions/conditions.png"
CONDITION_PIXELS = 48
# in the strip's order: the icon n lies at x = 48 n
CONDITIONS = ["poisoned", "burning", "paralyzed", "electrified", "drunk", "in_fight",
              "mana_shield", "hasted"]


# --- shared shapes ------------------------------------------------------------------------------
def _person(p, x, y, cloth, skin="skin_light"):
    """Head and shoulders in an 8 x 12 box whose top-left is (x, y)."""
    S.lay(p, S.polygon([(x, y + 12), (x + 0.5, y + 8.5), (x + 2, y + 7), (x + 6, y + 7), (x + 7.5, y + 8.5),
                        (x + 8, y + 12)]), ramp(cloth), mid=2)
    S.lay(p, S.disc(x + 4.0, y + 3.5, 3.0), ramp(skin), mid=2)


def _skull(p, bone_ramp, x=0, y=0):
    b = ramp(bone_ramp)
    _paint(p, [
        "................",
        "................",
        "................",
        ".....BBBBBb.....",
        "....BBbbbbbs....",
        "...BBbbbbbbbs...",
        "...BkkkbbkkkS...",
        "...BkkkbbkkkS...",
        "...bkkksbkkkS...",
        "....bbbkkbbSS...",
        ".....bbbbbSS....",
        ".....sbsbsbS....",
        "......SSSSS.....",
        "................",
        "................",
        "................",
    ], {"B": b[-1], "b": b[-2], "s": b[-3], "S": b[1], "k": step("ui_panel", 1)})


def _shield_shape():
    return S.polygon([(3, 2), (13, 2), (13, 8), (8, 14.5), (3, 8)])


# --- battle pictures ----------------------------------------------------------------------------
def players():
    p = Picture(16, 16)
    _person(p, 4, 2, "cloth_blue")
    return _finish(p)


def summons():
    """A summoning circle with a spark."""
    p = Picture(16, 16)
    e = ramp("energy")
    S.lay(p, S.ring(7.5, 8.5, 5.6, 3.9), e, mid=2)
    star = S.art(["..#..", ".###.", "#####", ".###.", "..#.."], 5, 6)
    S.lay(p, star, e, mid=3)
    p.set(7, 8, e[4])
    return _finish(p)


def npcs():
    """A townsperson in a green hat."""
    p = Picture(16, 16)
    _person(p, 4, 3, "cloth_green", "skin_medium")
    S.lay(p, S.rect(5, 1, 6, 2) | S.rect(3, 3, 10, 1), ramp("cloth_yellow"), mid=2)
    return _finish(p)


def monsters():
    """A horned beast's head."""
    p = Picture(16, 16)
    r, bo = ramp("cloth_red"), ramp("bone")
    head = S.disc(7.5, 9.0, 4.8)
    S.lay(p, head, r, mid=2)
    horns = S.polygon([(2, 2), (5, 6), (3.5, 7)]) | S.polygon([(13, 2), (10, 6), (11.5, 7)])
    S.lay(p, horns, bo, mid=3)
    for x in (5, 9):
        p.set(x, 8, step("fire", 4))
        p.set(x + 1, 8, step("fire", 3))
    for x in range(6, 10):
        p.set(x, 11, r[0])
    p.set(6, 12, bo[4])
    p.set(9, 12, bo[4])
    return _finish(p)


def skulls():
    p = Picture(16, 16)
    _skull(p, "bone")
    p.set(5, 7, step("cloth_red", 4))
    p.set(10, 7, step("cloth_red", 4))
    return _finish(p)


def group():
    """Two companions side by side."""
    p = Picture(16, 16)
    _person(p, 7, 1, "cloth_purple")
    _person(p, 1, 3, "cloth_blue")
    return _finish(p)


def guild():
    """A guild banner on a pole."""
    p = Picture(16, 16)
    w, c, g = ramp("wood"), ramp("cloth_purple"), ramp("gold")
    S.lay(p, S.rect(3, 1, 2, 14), w, mid=3)
    banner = S.polygon([(5, 2), (13, 2), (13, 11), (9, 8.5), (5, 11)])
    S.lay(p, banner, c, mid=2)
    S.lay(p, S.art([".#.", "###", ".#."], 8, 4), g, mid=3)
    p.set(3, 0, g[4])
    p.set(4, 0, g[3])
    return _finish(p)


def skull_mark(colour):
    def draw():
        p = Picture(16, 16)
        _skull(p, SKULLS[colour])
        return _finish(p)
    return draw


def shield_mark(name):
    left_ramp, right_ramp = SHIELDS[name]

    def draw():
        p = Picture(16, 16)
        shape = _shield_shape()
        S.lay(p, {(x, y) for x, y in shape if x < 8}, ramp(left_ramp), mid=3)
        S.lay(p, {(x, y) for x, y in shape if x >= 8}, ramp(right_ramp), mid=3 if left_ramp != right_ramp else 2)
        S.lay(p, S.rect(7, 4, 2, 8) | S.rect(5, 6, 6, 2), ramp("gold"), mid=3)
        return _finish(p)
    return draw


def talk():
    """A speech bubble with three dots."""
    p = Picture(16, 16)
    b = ramp("bone")
    bubble = S.disc(8.0, 6.5, 5.2) | S.polygon([(4, 9), (7, 10.5), (2.5, 14)])
    S.lay(p, bubble, b, mid=3)
    for x in (5, 8, 11):
        p.set(x - 1, 6, step("ui_panel", 1))
        p.set(x - 1, 7, step("ui_panel", 2))
    return _finish(p)


def battle_pictures():
    """File name -> picture, for every battle picture."""
    drawn = {n: globals()[n]() for n in FILTERS}
    for colour in SKULLS:
        drawn["skull_" + colour] = skull_mark(colour)()
    for name in SHIELDS:
        drawn["shield_" + name] = shield_mark(name)()
    drawn["talk"] = talk()
    return drawn


# --- conditions ---------------------------------------------------------------------------------
def _tile(p):
    """The condition icon's dark bevelled tile."""
    S.lay(p, S.rect(0, 0, 16, 16), ramp("ui_panel"), mid=2, lit=2, dark=2)


def poisoned(p):
    po = ramp("poison")
    drop = S.disc(8.0, 10.0, 3.8) | S.polygon([(8, 2), (11.3, 8.5), (4.7, 8.5)])
    S.lay(p, drop, po, mid=2)
    p.set(6, 8, po[4])
    p.set(6, 9, po[4])
    p.set(7, 7, po[3])
    p.set(11, 3, po[3])
    p.set(12, 5, po[2])


def burning(p):
    f = ramp("fire")
    outer = S.polygon([(8, 1.5), (12.5, 8), (12.5, 11), (10.5, 14), (5.5, 14), (3.5, 11), (3.5, 8), (6, 5), (7, 7)])
    S.lay(p, outer, f, mid=2)
    inner = S.polygon([(8.5, 6), (10.5, 10), (10, 13), (6, 13), (5.5, 10.5), (7, 9)])
    S.flat(p, inner, f[3])
    S.flat(p, S.polygon([(8, 9.5), (9.5, 12), (8.5, 13), (6.5, 13), (6.5, 11.5)]), f[4])


def paralyzed(p):
    """Two chain links."""
    m = ramp("metal")
    link = S.ring(0, 0, 3.4, 1.6)
    a = {(x + 5, y + 6) for x, y in link}
    b = {(x + 10, y + 10) for x, y in link}
    S.lay(p, a, m, mid=3)
    S.lay(p, b, m, mid=2)
    S.lay(p, a & {(x, y) for x, y in a if x + y < 14}, m, mid=3)


def electrified(p):
    e = ramp("energy")
    bolt = S.polygon([(9.5, 1), (4, 9), (7.5, 9), (5.5, 15), (12, 6.5), (8.5, 6.5), (11, 1)])
    S.lay(p, bolt, e, mid=3)


def drunk(p):
    """A foaming tankard."""
    w, y, b = ramp("wood"), ramp("cloth_yellow"), ramp("bone")
    S.lay(p, S.rect(3, 5, 8, 9), w, mid=3)
    S.lay(p, S.ring(11.0, 9.5, 3.0, 1.4) - S.rect(0, 0, 11, 16), w, mid=2)
    S.flat(p, S.rect(4, 6, 6, 7), y[3])
    S.flat(p, S.rect(4, 6, 2, 7), y[4])
    for x in range(3, 11):
        p.set(x, 8, w[2])
        p.set(x, 11, w[2])
    S.lay(p, S.disc(5.0, 4.5, 2.0) | S.disc(8.5, 4.0, 2.3), b, mid=3)


def in_fight(p):
    _sword(p, (3, 2), (1, 1), 8, 8, guard=1)
    _sword(p, (12, 2), (-1, 1), 8, 8, guard=1)


def mana_shield(p):
    """A blue bubble of mana around a spark."""
    wa = ramp("water")
    S.lay(p, S.ring(8.0, 8.0, 6.2, 4.6), wa, mid=3)
    S.flat(p, S.disc(8.0, 8.0, 4.6), wa[1])
    S.flat(p, S.art(["#.", ".#"], 5, 4), wa[4])
    S.lay(p, S.art(["..#..", ".###.", "#####", ".###.", "..#.."], 6, 6), ramp("ice"), mid=3)


def hasted(p):
    """A winged boot with speed lines."""
    c, g = ramp("cloth_green"), ramp("holy")
    boot = S.polygon([(6, 3), (10, 3), (10, 10), (13.5, 11), (13.5, 13.5), (6, 13.5)])
    S.lay(p, boot, c, mid=2)
    wing = S.polygon([(10, 4), (14.5, 2), (13.5, 5), (14.5, 5.5), (11, 8)])
    S.lay(p, wing, g, mid=3)
    for (x0, y0, n) in ((1, 6, 4), (2, 9, 3), (1, 12, 4)):
        for x in range(x0, x0 + n):
            p.set(x, y0, step("ui_text", 3))


def condition_icon(name):
    """One condition icon at 16 px, before it is enlarged for the strip."""
    p = Picture(16, 16)
    sym = Picture(16, 16)
    globals()[name](sym)
    sym.outline(step("ui_panel", 0))
    _tile(p)
    p.paste(sym, 0, 0)
    return p


def enlarged(pic, k):
    out = Picture(pic.w * k, pic.h * k)
    for y in range(out.h):
        for x in range(out.w):
            out.px[y * out.w + x] = pic.px[(y // k) * pic.w + (x // k)]
    return out


def condition_strip():
    k = CONDITION_PIXELS // 16
    strip = Picture(CONDITION_PIXELS * len(CONDITIONS), CONDITION_PIXELS)
    for i, name in enumerate(CONDITIONS):
        strip.paste(enlarged(condition_icon(name), k), i * CONDITION_PIXELS, 0)
    return strip


def outputs():
    files = {"%s/%s.png" % (BATTLE_FOLDER, n): pic.png_bytes() for n, pic in battle_pictures().items()}
    files[CONDITIONS_PICTURE] = condition_strip().png_bytes()
    return files
