"""What every default flipbook, ways, crown and aura look is made of: for each look name its style
(styles.py), element and options, its rate, and what its entry says beside its scene.
"""

import styles
from models import crossbow

# name: (style, element, options, entry extras). 20 frames a second unless "fps" is given.
F = lambda style, el, fps=20, entry=None, **opts: {"style": style, "el": el, "fps": fps,  # noqa: E731
                                                  "entry": entry or {}, "opts": opts}

PACKED = {"earthquake", "whirlwind", "ultimate_pulse_death", "util_daybreak", "druid_green_rings",
          "mend_greater"}

# The looks played instead when the caster holds a piece (the outfit models' piece names): a fan
# shot from the crossbow looses its bolts.
HELD = {"arrow_fan": {crossbow.PIECE: "arrow_fan_crossbow"}}

FLIPBOOKS = {
    "arrow_fan": F("arrows", "metal", count=5, shaft="wood"),
    "arrow_fan_crossbow": F("arrows", "metal", count=3, spread=0.5, shaft="metal", bolt=True),
    "chain_hit_death": F("burst", "death", spikes=8),
    "chain_hit_energy": F("burst", "energy", spikes=10),
    "chain_hit_fire": F("burst", "fire", spikes=9),
    "chain_hit_ice": F("burst", "ice", spikes=7),
    "cleanse": F("swirl", "water", second="holy", n=12),
    "conjure_blast_arrows": F("conjure", "fire", item="arrow"),
    "conjure_forge_arrows": F("conjure", "gold", item="arrow"),
    "conjure_forge_bolts": F("conjure", "gold", item="bolt", shaft="metal"),
    "conjure_storm_bolts": F("conjure", "energy", item="bolt", shaft="metal"),
    "conjure_venom_arrows": F("conjure", "poison", item="arrow"),
    "druid_barkskin": F("shell", "nature", solid="wood"),
    "druid_bone_host": F("rise", "death", solid="bone", shape="thorn", count=8, reach=0.7),
    "druid_call_beast": F("swirl", "nature", second="earth", strands=2, motes=8),
    "druid_green_rings": F("rings", "nature", n=12, count=3, reach=0.9),
    "druid_mimic": F("swirl", "nature", second="wind", n=10),
    "druid_ration": F("conjure", "nature", item="bolt", shaft="wood", count=3),
    "druid_shackle": F("rise", "nature", solid="wood", shape="thorn", count=6, reach=0.4, dust=False),
    "druid_tame": F("swirl", "nature", second="holy", strands=2, height=0.8),
    "druid_thicket": F("rise", "nature", solid="wood", shape="thorn", count=10, reach=0.9, n=12),
    "earthquake": F("quake", "earth", n=12),
    "field_energy": F("field", "energy", fps=10, kind="arcs"),
    "field_poison": F("field", "poison", fps=8, kind="bubbles"),
    "fire_bomb_burst": F("burst", "fire", n=10, size=0.7, spikes=12),
    "mend": F("swirl", "holy", second="nature", n=12),
    "mend_greater": F("swirl", "holy", second="nature", n=16, strands=4, motes=10, height=1.4),
    "rod_earth_hit": F("burst", "earth", spikes=7, tips="nature"),
    "rod_holy_hit": F("burst", "holy", spikes=8),
    "rod_nature_hit": F("burst", "nature", spikes=8),
    "rod_wind_hit": F("burst", "wind", spikes=10),
    "sorc_burst_hit": F("burst", "energy", size=0.55, spikes=12),
    "sorc_cinder_hit": F("burst", "fire", size=0.35, spikes=6),
    "sorc_crumble": F("rise", "earth", solid="stone", count=6, reach=0.5),
    "sorc_doom_hit": F("burst", "death", size=0.55, spikes=10),
    "sorc_heavy_dart_hit": F("burst", "energy", size=0.45, spikes=6),
    "sorc_imbue": F("swirl", "energy", strands=2, motes=8, height=0.9),
    "sorc_light_dart_hit": F("burst", "holy", size=0.3, spikes=5),
    "sorc_quench": F("swirl", "water", second="ice", strands=3, height=0.9),
    "sorc_reveal": F("rings", "holy", count=2, reach=1.2),
    "sorc_soulburn_hit": F("burst", "death", spikes=9, tips="fire"),
    "sorc_static_hit": F("burst", "energy", spikes=14, size=0.4),
    "sorc_vanish": F("flash", "death", kind="out"),
    "soul_leech_heal": F("swirl", "blood", second="death", strands=2),
    "soul_mark": F("mark", "blood", runes=5, entry={"under_figures": True}),
    "soul_mark_burst": F("burst", "blood", spikes=9, tips="death"),
    "steady_aim_aura": F("mark", "gold", runes=4, entry={"under_figures": True}),
    "ultimate_pulse_death": F("rings", "death", n=12, count=3, reach=1.6),
    "util_bright_glow": F("pillar", "holy", height=1.2, radius=0.3),
    "util_daybreak": F("pillar", "holy", n=12, height=2.2, radius=0.35),
    "util_float": F("swirl", "wind", strands=2, height=0.7, ground=True),
    "util_gale_step": F("fan", "wind", reach=0.8, spread=1.6, tongues=5),
    "util_glow": F("pillar", "holy", height=0.9, radius=0.2),
    "util_seek": F("rings", "energy", count=2, reach=1.3),
    "util_skyrope": F("pillar", "wind", height=2.4, radius=0.12),
    "util_swift_step": F("fan", "wind", reach=0.6, spread=2.2, tongues=4),
    "whirlwind": F("whirl", "wind", n=12),
}

ELEMENTS4 = ("death", "energy", "fire", "ice")
WAYS = ("north", "east", "south", "west")
STEPS = {"north": (0, -1), "east": (1, 0), "south": (0, 1), "west": (-1, 0)}

WAYS_LOOKS = {}
for el in ELEMENTS4:
    WAYS_LOOKS["smite_" + el] = F("smite", el)
    WAYS_LOOKS["fan_" + el] = F("fan", el, reach=1.6, spread=1.1)
    WAYS_LOOKS["great_fan_" + el] = F("fan", el, n=12, reach=2.5, spread=1.3, tongues=10)
    WAYS_LOOKS["lance_" + el] = F("lance", el, length=2.2)
    WAYS_LOOKS["great_lance_" + el] = F("lance", el, n=12, length=3.6, width=0.22)
WAYS_LOOKS["fan_ice"]["opts"]["solid"] = "ice"
WAYS_LOOKS["great_fan_ice"]["opts"]["solid"] = "ice"
for sex, scale in (("male", 1.0), ("female", 0.92)):
    WAYS_LOOKS["flash_gesture_" + sex] = F("flash", "energy", kind="gesture", scale=scale)
    WAYS_LOOKS["flash_out_" + sex] = F("flash", "energy", kind="out", scale=scale)
    WAYS_LOOKS["flash_in_" + sex] = F("flash", "energy", kind="in", scale=scale)
for i, length in ((1, 0.6), (2, 0.9), (3, 1.2)):
    WAYS_LOOKS["flash_tear_%d" % i] = F("flash", "energy", kind="tear", length=length, n=6 + i)
WAYS_LOOKS["manashield_break"] = F("shatter", "water")
for el in ("death", "earth", "energy", "fire", "holy", "ice", "nature", "wind"):
    WAYS_LOOKS["wand_aura_" + el] = F("wand", el, fps=12)

# Crowns: marks over a struck creature, with their orders and whether they turn to the caster.
CROWNS = {
    "poison_storm_target": {"marks": [F("mark", "poison", y=1.05, radius=0.22, runes=3, ground=False, layer="luz"),
                                      F("mark", "poison", y=1.1, radius=0.18, runes=4, ground=False, layer="luz")],
                            "orders": [3, 3], "turned": False},
    "poison_storm_tick": {"marks": [F("burst", "poison", size=0.25, spikes=5, y=0.9, ground=False)],
                          "orders": [4], "turned": False},
    "rampart_target": {"marks": [F("mark", "gold", y=1.1, radius=0.2, runes=4, ground=False, layer="luz")],
                       "orders": [2], "turned": True},
    "taunt_target": {"marks": [F("burst", "blood", size=0.22, spikes=4, y=1.05, ground=False),
                               F("burst", "fire", size=0.2, spikes=3, y=1.1, ground=False)],
                     "orders": [5, 5], "turned": True},
}

AURAS = {
    "druid_vital_leaves": {"start": F("leaves", "nature", n=6, mode="start"),
                           "loop": F("leaves", "nature", n=8, fps=12, mode="loop"),
                           "end": F("leaves", "nature", n=6, mode="end"),
                           "loop_frames": 8},
}


def build(recipe, rng):
    """The book of one recipe."""
    return getattr(styles, recipe["style"])(recipe["el"], rng, **recipe["opts"])
