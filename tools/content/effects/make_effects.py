#!/usr/bin/env python3
"""Writes the effect and missile sheets with data/effect_art.json: sprite-sheet art for every
effect kind, missile kind and aura kind the server names, and the loot glint.

    python3 tools/content/effects/make_effects.py            writes assets/effects/*.png,
                                                              assets/missiles/*.png and
                                                              data/effect_art.json
    python3 tools/content/effects/make_effects.py --check    writes nothing; fails when a
                                                              committed file differs from what
                                                              the generator makes, or when the
                                                              table misses a kind or a picture
                                                              does not measure what its entry says

Run from anywhere; paths are taken from the repository root. The same bytes come out every run.
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

import drawn  # noqa: E402
import missiles  # noqa: E402
import motifs  # noqa: E402
from fx import WAYS, seed_of  # noqa: E402
from lib import committed  # noqa: E402
from lib.picture import Picture  # noqa: E402

EFFECTS_DIR = "assets/effects"
MISSILES_DIR = "assets/missiles"
TABLE = "data/effect_art.json"
KINDS = "data/reference/effects.json"


def cube(r, g, b):
    """A light colour of the 216-colour cube from six steps (0 to 5) a channel."""
    return 36 * r + 6 * g + b


FIRE, ICE, ENERGY, POISON = cube(5, 3, 0), cube(3, 4, 5), cube(4, 2, 5), cube(2, 5, 1)
HOLY, DEATH, GREEN, MANA = cube(5, 5, 3), cube(3, 1, 4), cube(1, 5, 2), cube(1, 3, 5)
RED, GOLD = cube(5, 1, 1), cube(5, 4, 1)

TALL = ([32, 48], [16, 32])       # rises a tile above its own
SKY = ([32, 64], [16, 48])        # falls from the sky onto the tile
WIDE = ([64, 64], [32, 32])       # spreads over the tiles around
HUGE = ([96, 96], [48, 48])       # a pulse reaching two tiles out


def E(motif, frames=8, shape=None, light=None, **options):
    """One effect: its motif and options, frames, (size, anchor) and light (intensity, colour)."""
    return {"motif": motif, "frames": frames, "shape": shape, "light": light, "options": options}


ELEMENTS = {  # element -> ramp, light colour
    "fire": ("fire", FIRE), "ice": ("ice", ICE), "energy": ("energy", ENERGY),
    "death": ("death", DEATH),
}

EFFECTS = {
    "blood": E("splash", 8),
    "mana_loss": E("sparkle", 7, ramp="water", count=5, spread=9, size=3),
    "puff": E("puff", 7),
    "block": E("shield", 6, glow="cloth_yellow"),
    "blast_area": E("burst", 9, WIDE, (4, FIRE), radius=19, smoke="stone", count=9),
    "blast": E("burst", 8, None, (3, FIRE), radius=9, smoke="cloth_grey"),
    "fire_area": E("flames", 9, None, (3, FIRE), tongues=6, spread=11),
    "rings_yellow": E("rings", 8, ramp="cloth_yellow"),
    "rings_green": E("rings", 8, ramp="cloth_green"),
    "hit_area": E("burst", 7, ramp="sand", radius=8, shards="stone"),
    "teleport": E("swirl", 10, TALL, (3, ENERGY), ramp="energy", cy=26, reach=13),
    "energy": E("crackle", 8, None, (3, ENERGY)),
    "sparkle_blue": E("sparkle", 8, ramp="ice"),
    "sparkle_red": E("sparkle", 8, ramp="cloth_red"),
    "sparkle_green": E("sparkle", 8, ramp="poison"),
    "fire": E("flames", 8, None, (3, FIRE)),
    "poison": E("bubbles", 8, None, (2, POISON)),
    "death_area": E("wisps", 9, None, (2, DEATH)),
    "sound_green": E("notes", 8, ramp="cloth_green"),
    "sound_red": E("notes", 8, ramp="cloth_red"),
    "poison_area": E("bubbles", 9, None, (2, POISON), count=7, spread=11),
    "sound_yellow": E("notes", 8, ramp="cloth_yellow"),
    "sound_purple": E("notes", 8, ramp="cloth_purple"),
    "sound_blue": E("notes", 8, ramp="cloth_blue"),
    "sound_white": E("notes", 8, ramp="bone"),
    "level_up": E("rise", 12, TALL, (4, HOLY), ramp="gold", symbol="star", glow="holy", cy=32,
                  count=5, height=30),
    "skill_up": E("rise", 10, TALL, None, ramp="cloth_blue", symbol="up", glow="ice", cy=32,
                  height=26),
    "magic_level_up": E("rise", 12, TALL, (4, ENERGY), ramp="energy", symbol="star",
                        glow="energy", cy=32, count=5, height=30),
    "heal": E("rise", 9, None, (2, HOLY), ramp="holy", symbol="cross", glow="holy"),
    "mana_potion": E("rise", 8, None, None, ramp="water", symbol="drop", glow="water"),
    "life_potion": E("rise", 8, None, None, ramp="cloth_red", symbol="heart", glow="cloth_red"),
    "crystal_arrow_hit": E("shards", 8, None, (3, ICE), glow="ice"),
    "arrow_rain": E("arrows", 9, SKY, None, falling=True, count=4, cy=48),
    "meteor_rain": E("rain", 9, SKY, (3, FIRE), ramp="fire", thing="rock", cy=48),
    "roots_miss": E("vines", 7, shrink=True),
    "blessing": E("column", 10, SKY, (4, HOLY), cy=48),
    "blessing_tick": E("sparkle", 6, None, (2, HOLY), ramp="holy", count=3, rise=8),
    "hurricane_end": E("swirl", 8, None, None, ramp="cloth_grey", inward=True),
    "hurricane_hit": E("swirl", 6, None, None, ramp="ice", reach=9, turns=1.0),
    "charge_hit": E("burst", 7, ramp="gold", radius=8, shards="metal", count=6),
    "earthquake": E("quake", 10),
    "rampart_shout": E("shield", 9, None, (3, GOLD), ramp="gold", trim="metal", glow="gold",
                       rings_ramp=True),
    "rampart_target": E("shield", 8, None, None, glow="holy"),
    "rampart_reflect": E("shield", 7, None, (2, ENERGY), glow="energy"),
    "heal_greater": E("rise", 10, None, (3, HOLY), ramp="holy", symbol="cross", glow="holy",
                      count=4),
    "heal_strong": E("rise", 11, TALL, (4, HOLY), ramp="holy", symbol="cross", glow="gold",
                     count=5, size=3.0, cy=32, height=24),
    "cleanse": E("sparkle", 9, None, (2, ICE), ramp="ice", count=6, rise=10),
    "roll": E("puff", 6, ramp="sand", spread=6, count=4),
    "roll_land": E("puff", 7, ramp="sand", spread=10, count=6),
    "taunt_target": E("taunt", 8, TALL, cy=32),
    "rain_energy": E("rain", 9, SKY, (3, ENERGY), ramp="energy", cy=48),
    "rain_fire": E("rain", 9, SKY, (3, FIRE), ramp="fire", cy=48),
    "rain_death": E("rain", 9, SKY, (2, DEATH), ramp="death", cy=48),
    "rain_ice": E("rain", 9, SKY, (3, ICE), ramp="ice", thing="shard", cy=48),
    "magic_shield": E("bubble", 8, TALL, (2, MANA), ramp="water", cy=22),
    "manashield_break": E("shards", 8, None, (2, MANA), ramp="water", glow="water"),
    "chain_hit_fire": E("burst", 7, None, (2, FIRE), radius=7, count=5),
    "chain_hit_energy": E("crackle", 6, None, (2, ENERGY), reach=9, glow=5),
    "chain_hit_death": E("burst", 7, None, (2, DEATH), ramp="death", radius=7, count=5),
    "chain_hit_ice": E("shards", 7, None, (2, ICE), glow="ice", count=5, reach=10),
    "fire_bomb_burst": E("burst", 10, WIDE, (4, FIRE), radius=18, smoke="stone", count=10,
                         shards="fire"),
    "soul_leech_heal": E("rise", 9, None, (2, DEATH), ramp="blood", symbol="heart", glow="death"),
    "soul_leech_thread": E("swirl", 8, None, (2, DEATH), ramp="death", inward=True, reach=11),
    "soul_mark": E("swirl", 10, None, (2, DEATH), ramp="death", arms=4, reach=10, turns=0.8,
                   squash=0.5),
    "soul_mark_burst": E("burst", 9, WIDE, (3, DEATH), ramp="death", radius=12, smoke="cloth_purple"),
    "druid_green_rings": E("rings", 9, None, (2, GREEN), ramp="cloth_green", count=3, sparks=4),
    "druid_shackle": E("vines", 8, wrap=True, count=3),
    "druid_thicket": E("vines", 9, count=7, reach=14),
    "druid_barkskin": E("shield", 8, ramp="wood", trim="foliage", glow="poison"),
    "druid_tame": E("rise", 9, None, (2, GREEN), ramp="cloth_red", symbol="heart", glow="poison"),
    "druid_mimic": E("swirl", 9, None, (2, GREEN), ramp="poison"),
    "rune_static_hit": E("crackle", 7, None, (3, ENERGY), bolts=4),
    "rune_doom_hit": E("burst", 8, None, (3, DEATH), ramp="death", radius=9, smoke="cloth_purple"),
    "light_dart_hit": E("burst", 6, None, (2, HOLY), ramp="holy", radius=6, count=5),
    "heavy_dart_hit": E("burst", 7, None, (3, HOLY), ramp="holy", radius=9, shards="gold"),
    "cinder_hit": E("burst", 7, None, (2, FIRE), radius=6, count=5, shards="fire"),
    "burst_hit": E("burst", 8, None, (3, FIRE), radius=10, smoke="cloth_grey"),
    "soulburn_hit": E("flames", 8, None, (3, DEATH), ramp="death", tongues=7, spread=8,
                      height=21),
    "quench": E("splash", 8, ramp="water", drops=8),
    "crumble": E("shards", 8, ramp="stone", glow="sand", count=6),
    "call_beast": E("burst", 9, None, (2, GREEN), ramp="sand", radius=9, smoke="earth",
                    shards="grass", count=6),
    "flash_out": E("column", 7, SKY, (4, HOLY), ramp="ice", reverse=True, cy=48),
    "flash_in": E("column", 7, SKY, (4, HOLY), ramp="ice", cy=48),
    "rod_earth_hit": E("burst", 7, ramp="sand", radius=8, shards="earth", count=6),
    "rod_nature_hit": E("burst", 7, None, (2, GREEN), ramp="poison", radius=8, shards="foliage"),
    "rod_holy_hit": E("column", 7, TALL, (3, HOLY), cy=32, width=4, flare=8),
    "rod_wind_hit": E("swirl", 6, None, None, ramp="cloth_grey", reach=9, turns=1.2),
}

FACING_NAMES = {"n": "north", "e": "east", "s": "south", "w": "west"}

# Effects that come in four ways (kind name + "_n", "_e", "_s", "_w"): one sheet, a row a way.
WAYED = {
    "arrow_fan": E("arrows", 7),
    "thornbush": E("vines", 8, count=5),
    "charge": E("streaks", 7),
}
for element, (ramp, light) in ELEMENTS.items():
    WAYED["lance_" + element] = E("lance", 8, None, (3, light), ramp=ramp)
    WAYED["great_lance_" + element] = E("lance", 9, None, (4, light), ramp=ramp, great=True)
    WAYED["fan_" + element] = E("fan", 8, None, (2, light), ramp=ramp)
    WAYED["great_fan_" + element] = E("fan", 9, None, (3, light), ramp=ramp, great=True)
    WAYED["smite_" + element] = E("smite", 8, TALL, (3, light),
                                  ramp=ramp if element != "energy" else "energy", cy=32)
    EFFECTS["ultimate_pulse_" + element] = E("rings", 10, HUGE, (5, light), ramp=ramp, count=3,
                                             reach=42, glow=1.0, thick=3.0, sparks=6)

# name, draw kind, phases, light, options
MISSILES = [
    ("spear", "shaft", 0, None, {"length": 22, "head_len": 6, "fletch": None, "shaft": "wood"}),
    ("bolt", "shaft", 0, None, {"length": 14, "head_len": 4, "fletch": "cloth_grey"}),
    ("arrow", "shaft", 0, None, {}),
    ("fire", "orb", 4, (3, FIRE), {"ramp": "fire"}),
    ("energy", "orb", 4, (3, ENERGY), {"ramp": "energy"}),
    ("poison_arrow", "shaft", 0, None, {"head": "poison", "fletch": "cloth_green",
                                        "glow": "poison"}),
    ("burst_arrow", "shaft", 0, (2, FIRE), {"head": "fire", "fletch": "cloth_yellow",
                                            "glow": "fire"}),
    ("star", "thrown", 4, None, {"kind": "star", "ramp": "metal", "base": 3}),
    ("knife", "shaft", 0, None, {"length": 12, "head_len": 7, "fletch": None, "shaft": "wood",
                                 "thick": 1.0}),
    ("stone", "thrown", 4, None, {"kind": "rock", "ramp": "stone", "size": 3.6}),
    ("death", "orb", 4, (2, DEATH), {"ramp": "death", "core": "cloth_purple"}),
    ("rock", "thrown", 4, None, {"kind": "rock", "ramp": "stone", "size": 5.0}),
    ("snowball", "thrown", 4, None, {"kind": "ball", "ramp": "ice", "size": 3.5, "base": 3,
                                     "trail": "ice"}),
    ("power_bolt", "shaft", 0, (2, ENERGY), {"length": 16, "head_len": 5, "fletch": "cloth_blue",
                                             "glow": "energy"}),
    ("poison", "orb", 4, (2, POISON), {"ramp": "poison"}),
    ("magic_wall", "thrown", 4, (2, ENERGY), {"kind": "rune", "ramp": "stone", "size": 4.0,
                                              "glyph": "energy", "trail": "energy"}),
    ("crystal_arrow", "shaft", 0, (2, ICE), {"shaft": "ice", "head": "ice", "fletch": "water",
                                             "glow": "ice"}),
    ("chain_bolt", "orb", 4, (3, ENERGY), {"ramp": "energy", "radius": 3.5, "trail": 12}),
    ("vital_thread", "thread", 4, (2, RED), {}),
    ("hurricane", "gust", 4, None, {}),
    ("rampart_return", "thrown", 4, (2, GOLD), {"kind": "shield", "ramp": "metal", "size": 5.0,
                                                "trail": "gold"}),
    ("chain_fire", "orb", 4, (3, FIRE), {"ramp": "fire", "radius": 3.5, "trail": 12}),
    ("chain_energy", "orb", 4, (3, ENERGY), {"ramp": "energy", "radius": 3.5, "trail": 12}),
    ("chain_death", "orb", 4, (2, DEATH), {"ramp": "death", "radius": 3.5, "trail": 12}),
    ("chain_ice", "orb", 4, (3, ICE), {"ramp": "ice", "radius": 3.5, "trail": 12}),
    ("rune_static", "thrown", 4, (2, ENERGY), {"kind": "rune", "ramp": "stone", "size": 3.5,
                                               "glyph": "energy", "trail": "energy"}),
    ("rune_doom", "thrown", 4, (2, DEATH), {"kind": "rune", "ramp": "stone", "size": 3.5,
                                            "glyph": "death", "trail": "death"}),
    ("rune_ward", "thrown", 4, (2, HOLY), {"kind": "rune", "ramp": "stone", "size": 3.5,
                                           "glyph": "holy", "trail": "holy"}),
    ("rune_fire", "thrown", 4, (2, FIRE), {"kind": "rune", "ramp": "stone", "size": 3.5,
                                           "glyph": "fire", "trail": "fire"}),
    ("rod_earth", "orb", 4, None, {"ramp": "earth", "radius": 4.0}),
    ("rod_nature", "orb", 4, (2, GREEN), {"ramp": "grass", "radius": 4.0}),
    ("rod_holy", "orb", 4, (3, HOLY), {"ramp": "holy", "radius": 4.0}),
    ("rod_wind", "gust", 4, None, {"ramp": "ice"}),
]

# Auras: name -> (size, anchor, lift, frames of start, loop and end, draw options)
AURAS = {
    "stunned": ([48, 48], [24, 40], 0, (2, 8, 2), {"what": "stars"}),
    "rooted": ([48, 32], [24, 18], 0, (3, 6, 3), {"what": "roots"}),
    "vital_link": ([48, 48], [24, 40], 0, (2, 8, 2), {"what": "pulse"}),
    "airborne": ([48, 32], [24, 14], 10, (2, 6, 2), {"what": "wind"}),
    "rampart": ([48, 64], [24, 52], 0, (3, 8, 3), {"what": "dome"}),
    "steady_aim": ([48, 48], [24, 40], 0, (2, 8, 2), {"what": "reticle"}),
    "ultimate_death": ([48, 64], [24, 52], 0, (3, 8, 3), {"what": "shroud"}),
}
GLINT_FRAMES = 8

# Spell cones played as one look at the caster's tile, facing the caster's way: spell name ->
# (label, effect family taken over (its kinds without the way), cone of (ahead, side) tiles, look).
LINE = [[a, 0] for a in range(1, 6)]
LONG_LINE = [[a, 0] for a in range(1, 7)]
FAN = [[1, 0]] + [[2, s] for s in (-1, 0, 1)] + [[3, s] for s in (-2, -1, 0, 1, 2)]
GREAT_FAN = [[1, 0], [2, -1], [2, 0], [2, 1], [3, -1], [3, 0], [3, 1], [4, -2], [4, -1], [4, 0], [4, 1],
             [4, 2]]
SPELLS = [
    ("Fire Lance", "fire_lance", "lance_fire", LINE, "lance_fire"),
    ("Ice Lance", "ice_lance", "lance_ice", LINE, "lance_ice"),
    ("Energy Fan", "energy_fan", "fan_energy", FAN, "fan_energy"),
    ("Energy Beam", "energy_beam", "lance_energy", LINE, "energy_beam"),
    ("Great Energy Beam", "great_energy_beam", "great_lance_energy", LONG_LINE, "great_energy_beam"),
    ("Energy Wave", "energy_wave", "great_fan_energy", GREAT_FAN, "energy_wave"),
    # A strike of energy on the one tile ahead, played from the caster's tile.
    ("Energy Strike", "energy_strike", None, [[1, 0]], "energy_strike"),
]


# The effect kinds that play their 3D look (data/effect_looks.json names a look for each) in
# place of their sheet; their sheets are still drawn, for a build that plays no 3D looks.
LOOKED = (
    "blood",
    "mana_loss",
    "puff",
    "block",
    "blast_area",
    "blast",
    "fire_area",
    "rings_yellow",
    "hit_area",
    "teleport",
    "energy",
    "sparkle_blue",
    "sparkle_red",
    "sparkle_green",
    "fire",
    "poison",
    "death_area",
    "sound_green",
    "sound_red",
    "poison_area",
    "sound_yellow",
    "sound_purple",
    "sound_blue",
    "sound_white",
    "level_up",
    "skill_up",
    "magic_level_up",
    "mana_potion",
    "life_potion",
    "blessing",
    "blessing_tick",
    "earthquake",
    "rampart_target",
    "cleanse",
    "taunt_target",
    "manashield_break",
    "chain_hit_fire",
    "chain_hit_energy",
    "chain_hit_death",
    "chain_hit_ice",
    "fire_bomb_burst",
    "soul_leech_heal",
    "ultimate_pulse_death",
    "soul_mark",
    "soul_mark_burst",
    "druid_green_rings",
    "druid_shackle",
    "druid_thicket",
    "druid_barkskin",
    "druid_tame",
    "druid_mimic",
    "rod_earth_hit",
    "rod_nature_hit",
    "rod_holy_hit",
    "rod_wind_hit",
    "rain_energy",
    "rain_fire",
    "rain_death",
    "rain_ice",
    "meteor_rain",
    "roll",
)

# Aura kinds drawn as a 3D look: kind -> its look entry.
AURA_LOOKS = {
    # A crystal arrow's strike holds the stun of the creature it struck; else the stars play.
    "stunned": {"look": "stunned", "held_in": "crystal_arrow"},
    "rampart": {"look": "rampart_aura"},
    "rooted": {"look": "roots"},
    "vital_link": {"look": "druid_vital_leaves"},
    "steady_aim": {"look": "steady_aim_aura"},
}


# Looked effect kinds whose creature leaps onto the effect's tile, by the gesture word it leaps
# with (a gesture of the outfit table).
LEAPING = {
    "earthquake": "leap",
}


# Effect kinds that play a look of another name or say more than its name (the entry as written;
# the shield follows its bearer, the strong heal plays the mend's column of light), missiles flown
# as looks, auras played as looks, and the energy beams: waves without a spell name, each taking
# over one way's effects. The looked kinds' sheets are still drawn, for a build without looks.
LOOKED_AS = {
    "magic_shield": {"look": "magic_shield", "follows": True},
    "heal_strong": {"look": "restoration"},
    "charge_n": {"look": "charge", "facing": "north"},
    "charge_e": {"look": "charge", "facing": "east"},
    "charge_s": {"look": "charge", "facing": "south"},
    "charge_w": {"look": "charge", "facing": "west"},
    "charge_hit": {"look": "charge.hit"},
    "thornbush_n": {"look": "thornbush", "facing": "north"},
    "thornbush_e": {"look": "thornbush", "facing": "east"},
    "thornbush_s": {"look": "thornbush", "facing": "south"},
    "thornbush_w": {"look": "thornbush", "facing": "west"},
    "flash_out": {"look": "flash_out_male"},
    "flash_in": {"look": "flash_in_male"},
    "arrow_rain": {"look": "arrow_rain", "cast_by": "Arrow Rain"},
    # The sky rains' charge glows at their caster's staff tip, so each rain is told who cast it.
    "rain_fire": {"look": "rain_fire", "cast_by": "Fire Rain"},
    "rain_ice": {"look": "rain_ice", "cast_by": "Ice Rain"},
    "rain_energy": {"look": "rain_energy", "cast_by": "Energy Rain"},
    "rain_death": {"look": "rain_death", "cast_by": "Death Rain"},
    # The hits of the sorcerer's runes and darts, and his quench and crumble. A rune's hit on a
    # creature the character used it on plays the character's rune gesture.
    "rune_static_hit": {"look": "sorc_static_hit", "gesture": "cast_rune"},
    "rune_doom_hit": {"look": "sorc_doom_hit", "gesture": "cast_rune"},
    "light_dart_hit": {"look": "sorc_light_dart_hit"},
    "heavy_dart_hit": {"look": "sorc_heavy_dart_hit"},
    "cinder_hit": {"look": "sorc_cinder_hit"},
    "burst_hit": {"look": "sorc_burst_hit"},
    "soulburn_hit": {"look": "sorc_soulburn_hit"},
    "quench": {"look": "sorc_quench"},
    "crumble": {"look": "sorc_crumble"},
    "call_beast": {"look": "druid_call_beast"},
    "heal": {"look": "mend"},
    "heal_greater": {"look": "mend_greater"},
    # The knight's shout raises the rampart; a shot it turns throws sparks off the shield.
    "rampart_shout": {"look": "rampart"},
    "rampart_reflect": {"look": "shield_sparks"},
    # Ground hits of the four elements: the pulses of a nova that no nova look took, the crystal
    # arrow's hit that no arrow look took, the blight's rings.
    "ultimate_pulse_ice": {"look": "frost_impact"},
    "crystal_arrow_hit": {"look": "frost_impact"},
    "ultimate_pulse_fire": {"look": "fire_impact"},
    "ultimate_pulse_energy": {"look": "energy_impact"},
    "rings_green": {"look": "poison_impact"},
    # The thread runs from the caster's staff tip to the leeched creature.
    "soul_leech_thread": {"look": "soul_leech_thread", "cast_by": "Soul Leech"},
}
# Effects of one caster's facing, shown on one tile: the look faces that way.
for _way in WAYS:
    LOOKED_AS["arrow_fan_" + _way] = {"look": "arrow_fan", "facing": FACING_NAMES[_way]}
    for _element in ELEMENTS:
        LOOKED_AS["smite_%s_%s" % (_element, _way)] = {"look": "smite_" + _element,
                                                       "facing": FACING_NAMES[_way]}
MISSILE_LOOKS = {
    "chain_fire": {"look": "chain_fire"}, "chain_energy": {"look": "chain_energy"},
    "chain_death": {"look": "chain_death"}, "chain_ice": {"look": "chain_ice"},
    "rod_earth": {"look": "rod_earth_missile"}, "rod_nature": {"look": "rod_nature_missile"},
    "rod_holy": {"look": "rod_holy_missile"}, "rod_wind": {"look": "rod_wind_missile"},
    "rune_static": {"look": "sorc_static_missile"}, "rune_doom": {"look": "sorc_doom_missile"},
    "rune_ward": {"look": "sorc_ward_missile"}, "rune_fire": {"look": "sorc_fire_missile"},
    "energy": {"look": "energy_missile"}, "death": {"look": "death_missile"},
    "poison": {"look": "poison_missile"},
    "knife": {"look": "thrown_knife"}, "star": {"look": "thrown_star"}, "spear": {"look": "thrown_spear"},
    "rock": {"look": "thrown_rock"}, "stone": {"look": "thrown_stone"}, "snowball": {"look": "thrown_snowball"},
    "crystal_arrow": {"look": "crystal_arrow", "cut_by": "crystal_arrow_hit"},
    # The flight alone: the orb's burst plays only where a burst takes over the fire it lays.
    "fire": {"look": "fire_orb.flight"},
    "hurricane": {"look": "hurricane", "cut_by": "hurricane_hit", "ended_by": "hurricane_end"},
    "rampart_return": {"look": "rampart_blow", "answers": True},  # the rampart's answer to a shot
}
# Cones without a spell name (a creature's cast, or words the spell words do not know): each
# element's lances and fans, taking over one way's effects of their family, played from the
# caster's tile as the ways look of that family.
WAVE_CONES = {"lance": LINE, "great_lance": LONG_LINE, "fan": FAN, "great_fan": GREAT_FAN}


# Novas and storms cast round the caster, formed from the spell's words and the effects it
# brings on the tiles round him: look -> (spell, the effect kind it takes over).
NOVAS = {
    "ultimate_fire": ("Fire Nova", "ultimate_pulse_fire"),
    "ultimate_ice": ("Ice Nova", "ultimate_pulse_ice"),
    "ultimate_energy": ("Energy Nova", "ultimate_pulse_energy"),
    "ultimate_death": ("Death Nova", "soulburn_hit"),
    "storm_nova": ("Storm Nova", "ultimate_pulse_energy"),
    "poison_storm": ("Poison Storm", "rings_green"),
}
NOVA_AREA = [[x, y] for y in range(-3, 4) for x in range(-3, 4) if abs(x) + abs(y) <= 3]


def nova_table():
    return {look: {"area": NOVA_AREA, "replaces": kind, "spell": spell, "look": look}
            for look, (spell, kind) in NOVAS.items()}


# Spell waves around the caster played as a look: the beast shape takes over the beast call's
# effect on the caster's own tile and plays the shapeshift, following its caster.
# Missiles whose landing takes over the effects round it: the fire orb bursts over the fire
# the server shows on the tiles it strikes, which its look then scorches and sets alight.
BURSTS = {
    "fire_orb": {"look": "fire_orb", "missile": "fire", "replaces": "fire_area", "reach": 1, "least": 1},
}

LOOKED_NOVAS = {
    "beast_shape": {"area": [[0, 0]], "replaces": "call_beast", "spell": "Beast Shape", "look": "shapeshift",
                    "follows": True},
}
# Spells that show a sparkle on their caster, played as the spell's own look there: spell -> look.
SPARKLED = {
    "Light": "util_glow",
    "Great Light": "util_bright_glow",
    "Find Person": "util_seek",
    "Haste": "util_swift_step",
    "Skyrope": "util_skyrope",
    "Feather Fall": "util_float",
    "Gale Step": "util_gale_step",
    "Daybreak": "util_daybreak",
    "Reveal": "sorc_reveal",
    "Imbue": "sorc_imbue",
    "Vanish": "sorc_vanish",
    "Bake Bread": "druid_ration",
    "Bone Host": "druid_bone_host",
    "Conjure Arrows": "conjure_forge_arrows",
    "Conjure Venom Arrows": "conjure_venom_arrows",
    "Conjure Bolts": "conjure_forge_bolts",
    "Conjure Blast Arrows": "conjure_blast_arrows",
    "Conjure Storm Bolts": "conjure_storm_bolts",
}
for _spell, _look in SPARKLED.items():
    LOOKED_NOVAS[_look] = {"area": [[0, 0]], "replaces": "sparkle_blue", "spell": _spell, "look": _look,
                           "follows": True}
# The knight's whirlwind: the blow the server shows on his own tile is his blade's sweep round him.
LOOKED_NOVAS["whirlwind"] = {"area": [[0, 0]], "replaces": "hit_area", "spell": "Whirlwind", "look": "whirlwind"}
# The knight's taunt: the shout the server shows on him is his taunt, facing his way.
LOOKED_NOVAS["taunt"] = {"area": [[0, 0]], "replaces": "sound_red", "spell": "Taunt", "look": "taunt"}


def looked_waves():
    return {"%s_%s_%s" % (family, element, FACING_NAMES[way]): {
        "cone": cone, "replaces": "%s_%s_%s" % (family, element, way), "look": "%s_%s" % (family, element)}
        for family, cone in WAVE_CONES.items() for element in ELEMENTS for way in WAYS}


def spell_cones():
    out = {}
    for spell, label, family, cone, look in SPELLS:
        if not family:
            out[label] = {"cone": cone, "replaces": "energy", "spell": spell, "look": look}
            continue
        for way in WAYS:
            out["%s_%s" % (label, FACING_NAMES[way])] = {"cone": cone, "replaces": "%s_%s" % (family, way),
                                                         "spell": spell, "look": look}
    return out


def kind_names():
    with open(os.path.join(ROOT, KINDS), encoding="utf-8") as f:
        table = json.load(f)

    def ordered(section):
        return [name for _, name in sorted(table[section].items(), key=lambda kv: int(kv[0]))]
    return ordered("effects"), ordered("missiles"), ordered("auras")


def effect_frames(name, look, way=None):
    size, anchor = look["shape"] or ([32, 32], [16, 16])
    options = dict(look["options"])
    options.setdefault("cx", anchor[0] + 0.0)
    options.setdefault("cy", anchor[1] + 0.0)
    if way:
        options["way"] = way
    return motifs.draw(look["motif"], size[0], size[1], look["frames"], seed_of(name), **options)


def effect_entry(sheet, look, rows=1, row=0):
    entry = {"sheet": sheet, "phases": look["frames"]}
    if look["shape"]:
        entry["size"], entry["anchor"] = look["shape"]
    if rows != 1:
        entry["rows"], entry["row"] = rows, row
    if look["light"]:
        entry["light"] = {"intensity": look["light"][0], "color": look["light"][1]}
    return entry


# --- auras -------------------------------------------------------------------------------------
def aura_frames(name, size, anchor, frames, what):
    """Every frame of an aura: its start (growing in), loop and end (fading out) in one strip."""
    import math
    from fx import Field, Mask, over, rotate
    from lib import palette

    w, h = size
    cx, cy = anchor
    start, loop, end = frames
    pics = []
    total = start + loop + end
    for i in range(total):
        if i < start:
            k, u = (i + 1) / float(start + 1), i / float(loop)
        elif i < start + loop:
            k, u = 1.0, (i - start) / float(loop)
        else:
            k, u = 1 - (i - start - loop + 1) / float(end + 1), (i - start - loop) / float(loop)
        a = 2 * math.pi * u
        if what == "stars":
            m = Mask(w, h)
            g = Field(w, h)
            for s in range(3):
                b = a + s * 2 * math.pi / 3
                x, y = cx + math.cos(b) * 11 * k, cy - 28 + math.sin(b) * 4 * k
                r = 3.6 * (0.6 + 0.4 * k) * (0.8 + 0.2 * math.sin(b))
                pts = []
                for j in range(10):
                    aa = -math.pi / 2 + j * math.pi / 5 + a * 0.5
                    rr = r if j % 2 == 0 else r * 0.45
                    pts.append((x + math.cos(aa) * rr, y + math.sin(aa) * rr))
                m.polygon(pts)
                g.blob(x, y, 4, 0.6 * k)
            pics.append(over(g.picture(palette.ramp("cloth_yellow"), start=0.3, top=1.0, skip=2,
                                       outline=False), m.shaded(palette.ramp("gold"), base=3)))
        elif what == "roots":
            m, leaves = Mask(w, h), Mask(w, h)
            for s in range(4):
                b = s * math.pi / 2 + 0.4 + 0.1 * math.sin(a + s)
                pts = []
                for j in range(7):
                    v = j / 6.0 * k
                    ang = b + v * 2.6
                    pts.append((cx + math.cos(ang) * (8 - 2 * v), cy + 1 - v * 11 +
                                math.sin(ang) * 3))
                for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
                    m.thick_line(x0, y0, x1, y1, 1.1)
                x, y = pts[len(pts) // 2]
                leaves.polygon([(x, y), (x + 3, y - 2), (x + 1, y + 1)])
            pics.append(over(m.shaded(palette.ramp("wood"), base=2),
                             leaves.shaded(palette.ramp("foliage"), base=3)))
        elif what == "pulse":
            g = Field(w, h)
            beat = 0.5 + 0.5 * math.cos(a * 2)
            g.ring(cx, cy - 14, 7 + 3 * beat, 1.6, 1.2 * k, squash=1.2)
            g.blob(cx, cy - 14, 4 + 2 * beat, 0.8 * k)
            m = Mask(w, h)
            s = 2.2 + 0.8 * beat
            m.ellipse(cx - s * 0.5, cy - 30 - s * 0.2, s * 0.6, s * 0.6)
            m.ellipse(cx + s * 0.5, cy - 30 - s * 0.2, s * 0.6, s * 0.6)
            m.polygon([(cx - s * 1.05, cy - 30), (cx + s * 1.05, cy - 30), (cx, cy - 30 + s * 1.1)])
            parts = [g.picture(palette.ramp("cloth_red"), start=0.28, top=1.2)]
            if k > 0.3:
                parts.append(m.shaded(palette.ramp("blood"), base=2))
            pics.append(over(*parts))
        elif what == "wind":
            g = Field(w, h)
            for s in range(3):
                b = a + s * 2 * math.pi / 3
                pts = [(cx + math.cos(b + v * 2) * (5 + 9 * v), cy + 2 + math.sin(b + v * 2) *
                        (2 + 3 * v)) for v in [j / 6.0 for j in range(7)]]
                for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
                    g.stroke(x0, y0, x1, y1, 1.5, 1.1 * k)
            pics.append(g.picture(palette.ramp("ice"), start=0.25, top=1.1))
        elif what == "dome":
            g = Field(w, h)
            g.ring(cx, cy, 17, 1.8, 1.0 * k, squash=2.1, arc=(math.pi, 2 * math.pi))
            g.ring(cx, cy, 17, 1.8, 0.9 * k, squash=0.45)
            for s in range(3):
                b = a + s * 2 * math.pi / 3
                x = cx + math.cos(b) * 15
                if math.sin(b) > -0.2:
                    g.blob(x, cy - 16 - 6 * math.sin(b * 2), 2.4, 1.3 * k)
            pics.append(g.picture(palette.ramp("gold"), start=0.3, top=1.2))
        elif what == "reticle":
            g = Field(w, h)
            y = cy - 29
            g.ring(cx, y, 5, 1.2, 1.2 * k)
            m = Mask(w, h)
            for s in range(4):
                b = a * 0.25 + s * math.pi / 2
                m.polygon(rotate([(6, -1), (9, -1), (9, 1), (6, 1)], b, cx, y))
            pics.append(over(g.picture(palette.ramp("cloth_red"), start=0.3, top=1.1),
                             m.shaded(palette.ramp("cloth_red"), base=3)))
        elif what == "shroud":
            g = Field(w, h)
            for s in range(10):
                b = s / 10.0
                v = (u + b * 0.7 + (s % 2) * 0.35) % 1.0
                side = -1 if s % 2 else 1
                x = cx + side * (9 + 3 * math.sin(2 * math.pi * b)) + math.sin(v * 6 + s) * 2
                g.blob(x, cy - 2 - v * 40, 6 * (1 - 0.5 * v), 1.2 * k * (1 - v * 0.5))
            g.blob(cx, cy, 15, 0.9 * k, squash=0.35)
            pics.append(g.picture(palette.ramp("death"), start=0.28, top=1.5, grain=0.4, seed=71,
                                  scale=2.5, drift=(0, 4.0 * i)))
    return pics


# --- glint -------------------------------------------------------------------------------------
def glint_frames():
    return motifs.draw("sparkle", 32, 32, GLINT_FRAMES, seed_of("loot_glint"), ramp="gold",
                       count=3, spread=7, size=4)


# --- the whole output --------------------------------------------------------------------------
def outputs():
    """Every file this generator owns: repository path -> bytes."""
    effect_kinds, missile_kinds, aura_kinds = kind_names()
    files = {}
    effects = {}
    for name, look in EFFECTS.items():
        files["%s/%s.png" % (EFFECTS_DIR, name)] = motifs.strip([effect_frames(name, look)]).png_bytes()
    for family, look in WAYED.items():
        rows = [effect_frames(family + "_" + way, look, way) for way in WAYS]
        files["%s/%s.png" % (EFFECTS_DIR, family)] = motifs.strip(rows).png_bytes()
    for kind in effect_kinds:
        if kind in LOOKED_AS:
            effects[kind] = dict(LOOKED_AS[kind])
            continue
        if kind in LOOKED:
            effects[kind] = {"look": kind}
            if kind in LEAPING:
                effects[kind].update({"gesture": LEAPING[kind], "leaps": True})
            continue
        if kind in EFFECTS:
            effects[kind] = effect_entry(kind, EFFECTS[kind])
            continue
        family, _, way = kind.rpartition("_")
        if family in WAYED and way in WAYS:
            effects[kind] = effect_entry(family, WAYED[family], 4, WAYS.index(way))
            continue
        raise SystemExit("no art for the effect %s" % kind)
    missile_table = {}
    made = {m[0]: m for m in MISSILES}
    for kind in missile_kinds:
        if kind not in made:
            raise SystemExit("no art for the missile %s" % kind)
        _, draw, phases, light, options = made[kind]
        pic = missiles.sheet(draw, phases, seed_of(kind), **options)
        files["%s/%s.png" % (MISSILES_DIR, kind)] = pic.png_bytes()
        entry = {"sheet": kind}
        if phases:
            entry["phases"] = phases
        if light:
            entry["light"] = {"intensity": light[0], "color": light[1]}
        if kind in drawn.DRAWN:
            entry["drawn"] = drawn.DRAWN[kind]
        missile_table[kind] = dict(MISSILE_LOOKS[kind]) if kind in MISSILE_LOOKS else entry
    auras = {}
    for kind in aura_kinds:
        size, anchor, lift, frames, options = AURAS[kind]
        pics = aura_frames(kind, size, anchor, frames, options["what"])
        sheet = "aura_" + kind
        files["%s/%s.png" % (EFFECTS_DIR, sheet)] = motifs.strip([pics]).png_bytes()
        total = sum(frames)
        if kind in AURA_LOOKS:
            auras[kind] = dict(AURA_LOOKS[kind])
            continue
        entry = {"size": size, "anchor": anchor}
        if lift:
            entry["lift"] = lift
        first = 0
        for part, count in zip(("start", "loop", "end"), frames):
            entry[part] = {"sheet": sheet, "phases": count, "first": first, "of": total}
            first += count
        auras[kind] = dict(AURA_LOOKS[kind]) if kind in AURA_LOOKS else entry
    files["%s/loot_glint.png" % EFFECTS_DIR] = motifs.strip([glint_frames()]).png_bytes()
    table = {"format": 1, "effects": effects, "missiles": missile_table, "auras": auras,
             "glints": {"loot": {"sheet": "loot_glint", "phases": GLINT_FRAMES}},
             "spells": spell_cones(), "novas": dict(nova_table(), **LOOKED_NOVAS), "waves": looked_waves(),
             "bursts": BURSTS}
    files[TABLE] = dumps(table).encode("utf-8")
    return files


def dumps(table):
    """JSON with one kind a line: short enough to read, stable to diff."""
    lines = ["{", '  "format": %d,' % table["format"]]
    sections = [k for k in table if k != "format"]
    for si, key in enumerate(sections):
        lines.append("  %s: {" % json.dumps(key))
        items = list(table[key].items())
        for i, (name, entry) in enumerate(items):
            lines.append("    %s: %s%s" % (json.dumps(name), json.dumps(entry, separators=(", ", ": ")),
                                           "," if i + 1 < len(items) else ""))
        lines.append("  }" + ("," if si + 1 < len(sections) else ""))
    lines.append("}")
    return "\n".join(lines) + "\n"


# --- checks ------------------------------------------------------------------------------------
def problems(table, picture_size):
    """What is wrong with a table against the kind lists and the pictures' sizes."""
    out = []
    effect_kinds, missile_kinds, aura_kinds = kind_names()
    if table.get("format") != 1:
        out.append("format is not 1")

    def measure(folder, sheet, want, what):
        size = picture_size("%s/%s.png" % (folder, sheet))
        if size is None:
            out.append("%s: no picture %s" % (what, sheet))
        elif tuple(size) != tuple(want):
            out.append("%s: %s measures %dx%d, not %dx%d" % ((what, sheet) + tuple(size) +
                                                            tuple(want)))

    for kind in effect_kinds:
        e = table.get("effects", {}).get(kind)
        if kind in LOOKED and isinstance(e, dict) and e.get("look") == kind:
            continue
        if kind in LOOKED_AS and e == LOOKED_AS[kind]:
            continue
        if not isinstance(e, dict) or "sheet" not in e or e.get("phases", 0) < 1:
            out.append("effect %s has no sheet entry" % kind)
            continue
        w, h = e.get("size", [32, 32])
        rows, row = e.get("rows", 1), e.get("row", 0)
        ax, ay = e.get("anchor", [0, 0])
        if w < 32 or h < 32 or not (0 <= ax < w and 0 <= ay < h) or not 0 <= row < rows:
            out.append("effect %s has a wrong size, anchor or row" % kind)
        measure(EFFECTS_DIR, e["sheet"], (e["phases"] * w, rows * h), "effect " + kind)
    for kind in missile_kinds:
        m = table.get("missiles", {}).get(kind)
        if kind in MISSILE_LOOKS and m == MISSILE_LOOKS[kind]:
            continue
        if not isinstance(m, dict) or "sheet" not in m:
            out.append("missile %s has no sheet entry" % kind)
            continue
        phases = m.get("phases", 0)
        want = (96, 96) if phases == 0 else (phases * 32, 9 * 32)
        measure(MISSILES_DIR, m["sheet"], want, "missile " + kind)
    for kind in aura_kinds:
        a = table.get("auras", {}).get(kind)
        if kind in AURA_LOOKS and a == AURA_LOOKS[kind]:
            continue
        if not isinstance(a, dict) or "size" not in a:
            out.append("aura %s has no sheet entry" % kind)
            continue
        w, h = a["size"]
        for part in ("start", "loop", "end"):
            p = a.get(part)
            if p is None:
                continue
            if p["phases"] < 1 or p.get("first", 0) + p["phases"] > p.get("of", p["phases"]):
                out.append("aura %s: its %s runs past its picture" % (kind, part))
            measure(EFFECTS_DIR, p["sheet"], (p.get("of", p["phases"]) * w, h), "aura " + kind)
    glint = table.get("glints", {}).get("loot")
    if not isinstance(glint, dict):
        out.append("no loot glint")
    else:
        measure(EFFECTS_DIR, glint["sheet"], (glint["phases"] * 32, 32), "loot glint")
    for key in table.get("effects", {}):
        if key not in effect_kinds:
            out.append("effect %s is no effect kind" % key)
    for label, wave in table.get("spells", {}).items():
        cone = wave.get("cone", [])
        if not cone or any(len(p) != 2 or p[0] < 1 for p in cone):
            out.append("spell %s has a bad cone" % label)
        if wave.get("replaces") not in effect_kinds or not wave.get("spell") or not wave.get("look"):
            out.append("spell %s replaces no effect kind or names no spell or look" % label)
    return out


def png_size(data):
    import struct
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", data[16:24])


def main(argv):
    check = "--check" in argv[1:]
    files = outputs()
    if not check:
        committed.write(files, ROOT)
        return 0
    failed = committed.faults(files, ROOT) + committed.strangers(files, ROOT, (EFFECTS_DIR, MISSILES_DIR))

    def picture_size(path):
        try:
            with open(os.path.join(ROOT, path), "rb") as f:
                return png_size(f.read(24))
        except OSError:
            return None
    try:
        with open(os.path.join(ROOT, TABLE), encoding="utf-8") as f:
            held_table = json.load(f)
    except (OSError, ValueError) as e:
        failed.append("%s cannot be read: %s" % (TABLE, e))
    else:
        failed += ["%s: %s" % (TABLE, p) for p in problems(held_table, picture_size)]
    for line in failed:
        print(line, file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
