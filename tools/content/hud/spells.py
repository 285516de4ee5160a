"""The spells tab's table (data/ui/spells.json) with its two icon strips.

Every spell of the game's spell words (data/reference/spell_words.json) has one entry: its group
in the spells tab, the cooldown group casting it blocks ("exhaust"), magic level, mana, the
vocations that learn it, its element and aim, and its icon: a 32 px square of the icons strip
(assets/ui/spells/icons.png). The off strip (icons_off.png) holds the same icons faded, shown
while the player's magic level is below the spell's. An icon is a bevelled tile in the colour of
its group with the spell's sign on it, lit from the top left like every HUD picture.
"""

import json
import math
import os

from lib.palette import ramp, step
from lib.picture import Picture

from . import shapes as S

FOLDER = "assets/ui/spells"
TABLE = "data/ui/spells.json"
WORDS = "data/reference/spell_words.json"
PIXELS = 32
ALL = ["knight", "paladin", "sorcerer", "druid"]
CASTERS = ["sorcerer", "druid"]
# The wands of the item tables (tools/make_item_tables.py), one of each element.
WAND_ELEMENTS = {"915": "fire", "916": "energy", "917": "death", "918": "ice", "919": "earth",
                 "920": "nature", "921": "holy", "922": "wind"}
BARE = "earth"

# name: (group, exhaust, magic level, mana, vocations, element, aim)
SPELLS = [
    ("Light", "support", "support", 0, 20, ALL, "", False),
    ("Great Light", "support", "support", 3, 60, ["paladin", "sorcerer", "druid"], "", False),
    ("Find Person", "support", "support", 0, 20, ALL, "", False),
    ("Haste", "support", "support", 11, 60, ALL, "", False),
    ("Roll", "support", "support", 0, 30, ["knight", "paladin"], "", False),
    ("Charge", "support", "support", 2, 40, ["knight"], "", False),
    ("Rampart", "support", "support", 5, 60, ["knight", "paladin"], "", False),
    ("Steady Aim", "support", "support", 6, 80, ["paladin"], "", False),
    ("Barkskin", "support", "support", 10, 90, ["knight", "druid"], "", False),
    ("Magic Shield", "support", "support", 14, 50, CASTERS, "", False),
    ("Bake Bread", "support", "support", 0, 120, ["paladin", "druid"], "", False),
    ("Beast Shape", "support", "support", 12, 100, ["druid"], "", False),
    ("Tame Beast", "support", "support", 9, 80, ["druid"], "", True),
    ("Call Familiar", "support", "support", 16, 200, ["druid"], "", False),
    ("Heal Self", "healing", "healing", 0, 20, ALL, "", False),
    ("Strong Heal", "healing", "healing", 8, 70, ["paladin", "sorcerer", "druid"], "", False),
    ("Heal Friend", "healing", "healing", 7, 50, ["druid"], "", "player"),
    ("Mass Healing", "healing", "healing", 20, 150, ["druid"], "", False),
    ("Blessing", "healing", "healing", 12, 100, ["paladin"], "", False),
    ("Taunt", "attack", "attack", 4, 30, ["knight"], "", "player"),
    ("Arrow Rain", "attack", "attack", 10, 150, ["paladin"], "", True),
    ("Shackle", "attack", "attack", 6, 40, ["druid"], "", "player"),
    ("Thorn Line", "attack", "attack", 8, 60, ["druid"], "earth", False),
    ("Ice Lance", "attack", "attack", 18, 80, ["druid"], "", False),
    ("Earthquake", "attack", "attack", 22, 250, ["druid"], "earth", False),
    ("Fire Lance", "attack", "attack", 18, 80, ["sorcerer"], "fire", False),
    ("Fire Rain", "attack", "attack", 27, 300, ["sorcerer"], "fire", True),
    ("Energy Fan", "attack", "attack", 18, 90, ["sorcerer"], "", False),
    ("Death Smite", "attack", "attack", 16, 20, ["sorcerer"], "", "player"),
    ("Soul Mark", "attack", "attack", 20, 130, ["sorcerer"], "", "player"),
    ("Fire Nova", "attack", "attack", 30, 600, ["sorcerer"], "fire", False),
    ("Ice Nova", "attack", "attack", 30, 600, ["druid"], "", False),
    ("Energy Nova", "attack", "attack", 30, 600, ["sorcerer"], "", False),
    ("Death Nova", "attack", "attack", 34, 650, ["sorcerer"], "", False),
    ("Storm Nova", "attack", "attack", 24, 400, ["sorcerer"], "", False),
    ("Poison Storm", "attack", "attack", 24, 400, ["druid"], "", False),
    ("Energy Beam", "attack", "attack", 23, 100, ["sorcerer"], "", False),
    ("Great Energy Beam", "attack", "attack", 29, 200, ["sorcerer"], "", False),
    ("Energy Wave", "attack", "attack", 38, 170, ["sorcerer"], "", False),
    ("Crystal Arrow", "attack", "attack", 14, 110, ["paladin"], "", False),
    ("Energy Rain", "attack", "attack", 25, 280, ["sorcerer"], "", True),
    ("Death Rain", "attack", "attack", 28, 320, ["sorcerer"], "", True),
    ("Ice Rain", "attack", "attack", 26, 300, ["druid"], "", True),
    ("Energy Strike", "attack", "attack", 6, 25, ["sorcerer"], "", False),
    ("Soul Leech", "attack", "attack", 19, 120, ["sorcerer"], "", "player"),
    ("Skyrope", "support", "support", 9, 80, ALL, "", False),
    ("Feather Fall", "support", "support", 13, 100, ["sorcerer", "druid"], "", False),
    ("Gale Step", "support", "support", 15, 90, ["knight", "paladin"], "", False),
    ("Daybreak", "support", "support", 17, 140, ["paladin", "druid"], "", False),
    ("Reveal", "support", "support", 11, 70, ["sorcerer"], "", False),
    ("Imbue", "support", "support", 16, 110, ["sorcerer"], "", False),
    ("Vanish", "support", "support", 21, 150, ["sorcerer"], "", False),
    ("Bone Host", "support", "support", 23, 220, ["druid"], "", False),
    ("Conjure Arrows", "support", "support", 3, 60, ["paladin"], "", False),
    ("Conjure Venom Arrows", "support", "support", 10, 120, ["paladin"], "", False),
    ("Conjure Bolts", "support", "support", 5, 80, ["paladin"], "", False),
    ("Conjure Blast Arrows", "support", "support", 14, 160, ["paladin"], "", False),
    ("Conjure Storm Bolts", "support", "support", 18, 180, ["paladin"], "", False),
    ("Whirlwind", "attack", "attack", 7, 60, ["knight"], "", False),
    ("Flash", "support", "support", 19, 80, ["sorcerer"], "", False),
]

TILE = {"attack": "cloth_red", "healing": "cloth_green", "support": "cloth_blue"}


# --- the signs, on the 32 px grid ----------------------------------------------------------------
def _sun(p, r, rays=8, cx=16, cy=16, rr="holy"):
    h = ramp(rr)
    S.lay(p, S.disc(cx, cy, r), h, mid=3)
    for i in range(rays):
        a = 2 * math.pi * i / rays
        x0, y0 = int(cx + math.cos(a) * (r + 2)), int(cy + math.sin(a) * (r + 2))
        x1, y1 = int(cx + math.cos(a) * (r + 6)), int(cy + math.sin(a) * (r + 6))
        S.flat(p, S.line(x0, y0, x1, y1), h[4])


def _cross(p, cx=16, cy=16, k=5, tone="cloth_green"):
    c = ramp(tone)
    S.lay(p, S.rect(cx - 2, cy - k - 2, 5, 2 * k + 5) | S.rect(cx - k - 2, cy - 2, 2 * k + 5, 5), c, mid=3)


def _heart(p, cx=16, cy=17, s=1.0, tone="cloth_red"):
    m = S.disc(cx - 4 * s, cy - 3 * s, 4.2 * s) | S.disc(cx + 4 * s, cy - 3 * s, 4.2 * s) | \
        S.polygon([(cx - 8.2 * s, cy - 2 * s), (cx + 8.2 * s, cy - 2 * s), (cx, cy + 8 * s)])
    S.lay(p, m, ramp(tone), mid=3)


def _lance(p, tone, head):
    c, w = ramp(tone), ramp("wood")
    S.lay(p, S.line(6, 26, 20, 12) | S.line(7, 26, 21, 12), w, mid=2)
    S.lay(p, S.polygon([(18, 10), (27, 5), (22, 14)]) | S.disc(21, 11, 2.5), ramp(head), mid=3)
    for (x, y) in ((5, 22), (9, 27), (4, 26)):
        p.set(x, y, c[3])


def _drops(p, tone, n=5):
    c = ramp(tone)
    for i, (x, y) in enumerate([(8, 8), (17, 5), (24, 11), (12, 17), (21, 19), (7, 24), (17, 26)][:n]):
        S.lay(p, S.polygon([(x, y - 3), (x + 2.5, y + 2), (x - 2.5, y + 2)]) | S.disc(x, y + 2, 2.5), c, mid=3)


def light(p):
    _sun(p, 5)


def great_light(p):
    _sun(p, 7, rays=12)


def find_person(p):
    m = ramp("metal")
    S.lay(p, S.ring(14, 13, 8, 5.5), m, mid=3)
    S.flat(p, S.disc(14, 13, 5.5), step("water", 2))
    S.flat(p, S.disc(12, 11, 1.8), step("water", 4))
    S.lay(p, S.line(19, 19, 26, 26) | S.line(20, 19, 27, 26) | S.line(19, 20, 26, 27), ramp("wood"), mid=2)


def haste(p):
    c = ramp("cloth_yellow")
    boot = S.polygon([(12, 7), (19, 7), (19, 20), (25, 22), (25, 26), (10, 26), (10, 19)])
    S.lay(p, boot, ramp("earth"), mid=3)
    for y in (10, 15, 20):
        S.flat(p, S.rect(3, y, 6, 2), c[4])
    S.lay(p, S.polygon([(19, 9), (26, 5), (24, 12)]), c, mid=3)


def roll(p):
    c = ramp("cloth_grey")
    S.lay(p, S.ring(16, 16, 10, 6.5) - S.rect(14, 4, 14, 8), c, mid=3)
    S.lay(p, S.polygon([(21, 4), (27, 9), (20, 12)]), c, mid=3)


def charge(p):
    m = ramp("metal")
    for dx in (0, 8):
        S.lay(p, S.polygon([(5 + dx, 8), (14 + dx, 16), (5 + dx, 24), (9 + dx, 16)]), m, mid=3)
    S.lay(p, S.polygon([(20, 10), (28, 16), (20, 22)]), ramp("cloth_yellow"), mid=3)


def _shield_mask(cx=16, top=5):
    return S.polygon([(cx - 9, top), (cx + 9, top), (cx + 9, top + 10), (cx, top + 22), (cx - 9, top + 10)])


def rampart(p):
    S.lay(p, _shield_mask(), ramp("metal"), mid=3)
    S.lay(p, S.rect(10, 10, 12, 3) | S.rect(14, 10, 4, 11), ramp("gold"), mid=3)


def steady_aim(p):
    c = ramp("cloth_red")
    S.lay(p, S.ring(16, 16, 10, 8), c, mid=3)
    S.lay(p, S.ring(16, 16, 5.5, 3.5), c, mid=3)
    S.flat(p, S.rect(15, 3, 2, 7) | S.rect(15, 22, 2, 7) | S.rect(3, 15, 7, 2) | S.rect(22, 15, 7, 2),
           step("bone", 4))


def barkskin(p):
    w = ramp("wood")
    S.lay(p, _shield_mask(), w, mid=2)
    for x in (11, 16, 21):
        S.flat(p, S.line(x, 8, x - 1, 22), w[1])
    S.lay(p, S.polygon([(18, 14), (25, 9), (23, 17)]), ramp("foliage"), mid=3)


def magic_shield(p):
    e = ramp("energy")
    S.lay(p, S.ring(16, 16, 11, 8.5), e, mid=3)
    S.flat(p, S.disc(16, 16, 8.5), e[1])
    S.lay(p, S.polygon([(16, 8), (22, 16), (16, 24), (10, 16)]), e, mid=3)


def bake_bread(p):
    b = ramp("sand")
    loaf = S.disc(16, 17, 9) & S.rect(0, 8, 32, 16) | S.rect(7, 17, 19, 6)
    S.lay(p, loaf, b, mid=3)
    for x in (11, 16, 21):
        S.flat(p, S.line(x - 1, 12, x + 1, 16), b[1])


def beast_shape(p):
    f = ramp("earth")
    S.lay(p, S.disc(16, 20, 6), f, mid=3)
    for (x, y) in ((8, 11), (13, 7), (19, 7), (24, 11)):
        S.lay(p, S.disc(x, y, 3), f, mid=3)


def tame_beast(p):
    beast_shape(p)
    S.lay(p, S.ring(24, 24, 5, 3), ramp("gold"), mid=3)


def call_familiar(p):
    b = ramp("cloth_purple")
    S.lay(p, S.polygon([(6, 22), (11, 10), (16, 17), (21, 10), (26, 22), (16, 27)]), b, mid=3)
    S.flat(p, S.rect(11, 18, 2, 2) | S.rect(19, 18, 2, 2), step("holy", 4))


def heal_self(p):
    _cross(p, k=7)


def strong_heal(p):
    _cross(p, k=7)
    for (x, y) in ((6, 6), (25, 6), (6, 25), (25, 25)):
        S.flat(p, S.rect(x, y, 2, 2), step("holy", 4))


def heal_friend(p):
    _cross(p, 12, 12, 4)
    c = ramp("skin_light")
    S.lay(p, S.disc(23, 19, 3.2), c, mid=2)
    S.lay(p, S.rect(18, 23, 10, 5), ramp("cloth_blue"), mid=3)


def mass_healing(p):
    _cross(p, 16, 16, 3)
    _cross(p, 8, 8, 2)
    _cross(p, 24, 24, 2)
    _cross(p, 24, 8, 2)
    _cross(p, 8, 24, 2)


def blessing(p):
    _heart(p)
    S.lay(p, S.ring(16, 6, 5, 3.5) & S.rect(0, 0, 32, 7), ramp("holy"), mid=3)


def taunt(p):
    c = ramp("cloth_red")
    S.lay(p, S.polygon([(14, 4), (19, 4), (18, 20), (15, 20)]), c, mid=3)
    S.lay(p, S.disc(16.5, 25, 2.6), c, mid=3)


def arrow_rain(p):
    w, m = ramp("wood"), ramp("metal")
    for x in (8, 16, 24):
        S.lay(p, S.rect(x - 1, 4, 2, 16), w, mid=2)
        S.lay(p, S.polygon([(x - 3.5, 20), (x + 3.5, 20), (x, 27)]), m, mid=3)


def shackle(p):
    m = ramp("metal")
    S.lay(p, S.ring(11, 16, 6.5, 4), m, mid=3)
    S.lay(p, S.ring(21, 16, 6.5, 4), m, mid=3)
    S.lay(p, S.polygon([(6, 27), (16, 22), (26, 27)]), ramp("foliage"), mid=3)


def thorn_line(p):
    S.lay(p, S.rect(3, 22, 26, 6), ramp("earth"), mid=3)
    for x, h in ((8, 11), (16, 16), (24, 12)):
        S.lay(p, S.polygon([(x - 3, 23), (x + 3, 23), (x + 1, 23 - h)]), ramp("foliage"), mid=3)
        S.flat(p, S.line(x - 2, 19 - h // 3, x, 20 - h // 3), ramp("foliage")[4])


def ice_lance(p):
    _lance(p, "ice", "ice")


def earthquake(p):
    e = ramp("earth")
    S.lay(p, S.rect(3, 18, 26, 10), e, mid=3)
    crack = S.line(16, 18, 13, 22) | S.line(13, 22, 17, 25) | S.line(17, 25, 15, 28)
    S.flat(p, crack, e[0])
    for (x, y) in ((6, 13), (12, 9), (22, 11), (26, 14)):
        S.lay(p, S.disc(x, y, 2.2), ramp("stone"), mid=3)


def fire_lance(p):
    _lance(p, "fire", "fire")


def fire_rain(p):
    _drops(p, "fire", 7)


def energy_fan(p):
    e = ramp("energy")
    for (x0, y0, x1, y1) in ((6, 26, 14, 4), (6, 26, 24, 8), (6, 26, 28, 20)):
        S.flat(p, S.line(x0, y0, x1, y1), e[4])
        S.flat(p, S.line(x0 + 1, y0, x1 + 1, y1), e[3])
    S.lay(p, S.disc(6, 25, 3.5), e, mid=3)


def death_smite(p):
    d = ramp("death")
    S.lay(p, S.disc(16, 13, 8), ramp("bone"), mid=3)
    S.lay(p, S.rect(11, 19, 10, 6), ramp("bone"), mid=2)
    S.flat(p, S.disc(12.5, 13, 2.3) | S.disc(19.5, 13, 2.3), d[1])
    S.flat(p, S.rect(13, 22, 1, 3) | S.rect(16, 22, 1, 3) | S.rect(19, 22, 1, 3), d[1])


def soul_mark(p):
    d = ramp("death")
    S.lay(p, S.ring(16, 16, 10, 7.5), d, mid=3)
    S.lay(p, S.polygon([(16, 7), (20, 16), (16, 25), (12, 16)]), d, mid=4)


def _nova(p, tone, rays=8):
    """A burst all round: a bright core, a ring thrown out and rays between."""
    c = ramp(tone)
    S.lay(p, S.ring(16, 16, 12, 9), c, mid=3)
    for i in range(rays):
        a = 2 * math.pi * (i + 0.5) / rays
        S.flat(p, S.line(int(16 + math.cos(a) * 4), int(16 + math.sin(a) * 4),
                         int(16 + math.cos(a) * 8), int(16 + math.sin(a) * 8)), c[4])
    S.lay(p, S.disc(16, 16, 3.5), c, mid=4)


def fire_nova(p):
    _nova(p, "fire")


def ice_nova(p):
    _nova(p, "ice")


def energy_nova(p):
    _nova(p, "energy")


def death_nova(p):
    _nova(p, "death", rays=6)


def storm_nova(p):
    e = ramp("energy")
    S.lay(p, S.ring(16, 16, 12, 10), e, mid=3)
    for (x0, y0, x1, y1, x2, y2) in ((16, 4, 12, 12, 17, 13), (17, 13, 13, 21, 16, 28)):
        S.flat(p, S.line(x0, y0, x1, y1) | S.line(x1, y1, x2, y2), e[4])
        S.flat(p, S.line(x0 + 1, y0, x1 + 1, y1) | S.line(x1 + 1, y1, x2 + 1, y2), e[3])


def poison_storm(p):
    g = ramp("poison")
    S.lay(p, S.disc(11, 12, 5.5) | S.disc(19, 10, 6.5) | S.disc(22, 15, 4.5) | S.rect(8, 13, 17, 5), g, mid=2)
    for x, y in ((10, 21), (16, 24), (22, 21), (13, 27), (20, 27)):
        S.lay(p, S.disc(x, y, 1.6), g, mid=4)


def _beam(p, width):
    """A straight band of light from the lower left corner to the upper right one."""
    e = ramp("energy")
    for k in range(-width, width + 1):
        S.flat(p, S.line(5 + max(k, 0), 27 + min(k, 0), 27 + max(k, 0), 5 + min(k, 0)), e[3 if abs(k) == width else 4])
    S.lay(p, S.disc(6, 26, 3.5), e, mid=3)
    S.lay(p, S.disc(26, 6, 2.5), e, mid=4)


def energy_beam(p):
    _beam(p, 1)


def great_energy_beam(p):
    _beam(p, 2)


def energy_wave(p):
    e = ramp("energy")
    for r in (9, 15, 21):
        S.lay(p, S.ring(5, 27, r + 1.5, r - 0.5) & S.rect(5, 4, 24, 24), e, mid=3)
    S.lay(p, S.disc(5, 27, 3.5), e, mid=4)


def crystal_arrow(p):
    c, w = ramp("ice"), ramp("wood")
    S.lay(p, S.line(6, 26, 20, 12) | S.line(7, 26, 21, 12), w, mid=2)
    S.lay(p, S.polygon([(17, 9), (28, 4), (23, 15)]), c, mid=4)
    S.lay(p, S.polygon([(4, 22), (9, 27), (6, 28), (3, 25)]), c, mid=3)


def energy_rain(p):
    _drops(p, "energy", 7)


def death_rain(p):
    _drops(p, "death", 7)


def ice_rain(p):
    _drops(p, "ice", 7)


def _bolt(p, tone, x=16):
    S.lay(p, S.polygon([(x + 3, 3), (x - 5, 17), (x, 17), (x - 3, 29), (x + 6, 13), (x + 1, 13), (x + 5, 3)]),
          ramp(tone), mid=3)


def energy_strike(p):
    _bolt(p, "energy")
    S.lay(p, S.rect(5, 26, 22, 3), ramp("stone"), mid=2)


def soul_leech(p):
    _heart(p, 11, 20, 0.7, "blood")
    d = ramp("death")
    for i in range(6):
        x, y = 14 + i * 2.4, 16 - i * 2.0
        S.lay(p, S.disc(x, y, 1.4 + 0.25 * i), d, mid=3)


def skyrope(p):
    w = ramp("cloth_yellow")
    for i in range(8):
        y = 28 - i * 3.3
        x = 16 + (2 if i % 2 else -2)
        S.lay(p, S.disc(x, y, 2.0), w, mid=3)
    S.lay(p, S.disc(16, 4, 2.6), ramp("holy"), mid=3)


def feather_fall(p):
    f = ramp("bone")
    S.lay(p, S.polygon([(8, 26), (24, 6), (26, 8), (11, 27)]), f, mid=3)
    for i in range(5):
        x, y = 12 + i * 3, 22 - i * 3.5
        S.flat(p, S.line(int(x), int(y), int(x) - 4, int(y) - 3), f[2])
    S.flat(p, S.line(6, 30, 26, 30), ramp("ice")[3])


def gale_step(p):
    c = ramp("cloth_grey")
    S.lay(p, S.polygon([(14, 8), (20, 8), (20, 20), (26, 22), (26, 26), (12, 26), (12, 19)]), ramp("wood"), mid=3)
    for y in (9, 15, 21):
        S.flat(p, S.line(3, y, 10, y), c[4])
        S.flat(p, S.line(5, y + 2, 10, y + 2), c[3])


def daybreak(p):
    S.lay(p, S.disc(16, 22, 8) & S.rect(0, 0, 32, 22), ramp("gold"), mid=3)
    h = ramp("holy")
    for a in (-60, -30, 0, 30, 60):
        r = math.radians(a - 90)
        S.flat(p, S.line(int(16 + math.cos(r) * 10), int(22 + math.sin(r) * 10),
                         int(16 + math.cos(r) * 14), int(22 + math.sin(r) * 14)), h[4])
    S.lay(p, S.rect(3, 22, 26, 5), ramp("earth"), mid=2)


def reveal(p):
    S.lay(p, S.polygon([(3, 16), (10, 9), (22, 9), (29, 16), (22, 23), (10, 23)]), ramp("bone"), mid=3)
    S.lay(p, S.disc(16, 16, 5), ramp("energy"), mid=3)
    S.flat(p, S.disc(16, 16, 2), step("ui_panel", 0))


def imbue(p):
    S.lay(p, S.line(8, 28, 20, 10) | S.line(9, 28, 21, 10), ramp("wood"), mid=2)
    S.lay(p, S.disc(22, 8, 4.5), ramp("energy"), mid=3)
    for (x, y) in ((27, 4), (28, 13), (17, 3)):
        S.lay(p, S.disc(x, y, 1.2), ramp("holy"), mid=3)


def vanish(p):
    c = ramp("cloth_purple")
    S.lay(p, S.disc(16, 9, 4.5) | S.polygon([(9, 28), (12, 15), (20, 15), (23, 28)]), c, mid=3)
    for x in range(8, 25, 3):
        S.flat(p, S.line(x, 18, x + 1, 28), step("ui_panel", 1))


def bone_host(p):
    b = ramp("bone")
    S.lay(p, S.disc(16, 10, 6), b, mid=3)
    S.flat(p, S.disc(13.5, 10, 1.6) | S.disc(18.5, 10, 1.6), ramp("death")[1])
    S.lay(p, S.line(6, 20, 26, 28) | S.line(6, 28, 26, 20), b, mid=3)


def _arrows(p, head, shaft="wood", fletch="cloth_grey", sparkle="holy"):
    for x in (9, 15, 21):
        S.lay(p, S.rect(x - 1, 9, 2, 17), ramp(shaft), mid=2)
        S.lay(p, S.polygon([(x - 3.5, 10), (x + 3.5, 10), (x, 3)]), ramp(head), mid=3)
        S.lay(p, S.polygon([(x - 3, 28), (x + 3, 28), (x, 23)]), ramp(fletch), mid=3)
    S.lay(p, S.disc(26, 20, 2.2), ramp(sparkle), mid=3)


def _bolts(p, head):
    for x in (10, 20):
        S.lay(p, S.rect(x - 1, 11, 3, 14), ramp("wood"), mid=2)
        S.lay(p, S.polygon([(x - 3.5, 12), (x + 4.5, 12), (x + 0.5, 4)]), ramp(head), mid=3)
        S.lay(p, S.rect(x - 3, 24, 7, 3), ramp("metal"), mid=2)
    S.lay(p, S.disc(26, 20, 2.2), ramp("holy"), mid=3)


def conjure_arrows(p):
    _arrows(p, "metal")


def conjure_venom_arrows(p):
    _arrows(p, "poison", fletch="cloth_green", sparkle="poison")


def conjure_bolts(p):
    _bolts(p, "metal")


def conjure_blast_arrows(p):
    _arrows(p, "fire", fletch="cloth_yellow", sparkle="fire")


def conjure_storm_bolts(p):
    _bolts(p, "energy")


def whirlwind(p):
    m, g = ramp("metal"), ramp("cloth_grey")
    S.lay(p, S.ring(16, 17, 12, 9.5) & (S.rect(0, 0, 16, 17) | S.rect(16, 17, 16, 15)), g, mid=3)
    S.lay(p, S.polygon([(9, 25), (23, 8), (25, 10), (11, 27)]), m, mid=3)
    S.lay(p, S.rect(7, 24, 5, 5), ramp("wood"), mid=2)



def flash(p):
    """The mage gone from where it stood (its shade) and standing again two steps on, a streak of
    energy between."""
    e = ramp("energy")
    S.flat(p, S.disc(9, 10, 3) | S.polygon([(5, 27), (7, 15), (11, 15), (13, 27)]),
           step("ui_panel", 2))
    S.lay(p, S.disc(22, 9, 3.5) | S.polygon([(17, 27), (19, 14), (25, 14), (27, 27)]),
          ramp("cloth_purple"), mid=3)
    for x in range(7, 17, 3):
        S.flat(p, S.line(x, 21, x + 2, 19), e[3])
    S.lay(p, S.disc(15, 6, 1.8), e, mid=3)


SIGNS = {name: globals()[name.lower().replace(" ", "_")] for name, *_ in SPELLS}


def _tile(p, tone):
    """The icon's ground: a bevelled square of the group's ramp with rounded corners."""
    c = ramp(tone)
    for y in range(PIXELS):
        for x in range(PIXELS):
            if (x in (0, PIXELS - 1) and y in (0, 1, PIXELS - 2, PIXELS - 1)) or \
               (y in (0, PIXELS - 1) and x in (0, 1, PIXELS - 2, PIXELS - 1)):
                continue
            edge = min(x, y, PIXELS - 1 - x, PIXELS - 1 - y)
            if edge == 0:
                s = 0
            elif edge == 1:
                s = 3 if (x == 1 or y == 1) else 0
            else:
                s = 1 if (x + y) > 34 else 2 if (x + y) > 14 else 2
            p.set(x, y, c[s])


def icon(name):
    group = next(g for n, g, *_ in SPELLS if n == name)
    p = Picture(PIXELS, PIXELS)
    _tile(p, TILE[group])
    sign = Picture(PIXELS, PIXELS)
    SIGNS[name](sign)
    sign.outline(step("ui_panel", 0))
    for y in range(PIXELS):
        for x in range(PIXELS):
            c = sign.get(x, y)
            if c[3] > 0 and 2 <= x < PIXELS - 2 and 2 <= y < PIXELS - 2:
                p.set(x, y, c)
    return p


def faded(pic):
    """The off look: the icon's lightness on the panel ramp, so it reads as out of reach."""
    out = Picture(pic.w, pic.h)
    panel = ramp("ui_panel") + [step("cloth_grey", 3)]
    for y in range(pic.h):
        for x in range(pic.w):
            r, g, b, a = pic.get(x, y)
            if a == 0:
                continue
            light = (r * 30 + g * 59 + b * 11) / 25500.0
            out.set(x, y, panel[min(len(panel) - 1, int(light * len(panel)))][:3] + (a,))
    return out


def strips():
    on = Picture(PIXELS * len(SPELLS), PIXELS)
    off = Picture(PIXELS * len(SPELLS), PIXELS)
    for i, (name, *_r) in enumerate(SPELLS):
        pic = icon(name)
        on.paste(pic, i * PIXELS, 0)
        off.paste(faded(pic), i * PIXELS, 0)
    return on, off


def table():
    spells = []
    for i, (name, group, exhaust, level, mana, vocations, element, aim) in enumerate(SPELLS):
        entry = {"name": name, "group": group, "exhaust": exhaust, "magic_level": level,
                 "mana": mana, "vocations": vocations, "icon": i}
        if element:
            entry["element"] = element
        if aim:
            entry["aim"] = aim
        spells.append(entry)
    return {"pixels": PIXELS, "shown_pixels": PIXELS, "icons": FOLDER + "/icons.png",
            "icons_off": FOLDER + "/icons_off.png",
            "wand": {"vocations": CASTERS, "bare": BARE, "elements": WAND_ELEMENTS},
            "spells": spells}


def _compact(obj):
    """One spell a line, so a change reads as a change of that spell."""
    head = {k: v for k, v in obj.items() if k != "spells"}
    lines = ["{"]
    for k, v in head.items():
        lines.append("  %s: %s," % (json.dumps(k), json.dumps(v)))
    lines.append('  "spells": [')
    body = [("    " + json.dumps(s)) for s in obj["spells"]]
    lines.append(",\n".join(body))
    lines.append("  ]")
    lines.append("}")
    return "\n".join(lines) + "\n"


def problems(root):
    """The spell words that the table lacks and the table's names that no words cast."""
    with open(os.path.join(root, WORDS), encoding="utf-8") as f:
        worded = set(json.load(f)["words"].values())
    named = {n for n, *_ in SPELLS}
    out = ["the spell %s has no entry" % n for n in sorted(worded - named)]
    out += ["the spell %s has no words" % n for n in sorted(named - worded)]
    return out


def outputs():
    on, off = strips()
    files = {FOLDER + "/icons.png": on.png_bytes(), FOLDER + "/icons_off.png": off.png_bytes(),
             TABLE: _compact(table()).encode("utf-8")}
    return files
