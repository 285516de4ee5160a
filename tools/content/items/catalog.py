"""Which art every item type of the default world gets.

`build()` gives, per item type id, its map art ("tiles": the variants with their rule and
phases, or nothing for items that lie loose) and its item pictures ("pictures": one picture, or
pictures by least count or by fluid). Item ids and kinds follow tools/make_item_tables.py.
"""

from . import art, fields, grounds, loose, nature, objects, structures

FOLDERS = ["ground", "border", "wall", "nature", "passage", "furniture", "container", "stack",
           "fluid", "rune", "potion", "light", "corpse", "wear"]

# The fluids that fluid containers and splashes hold, by the code their count carries.
FLUIDS = loose.FLUIDS


def tiles(kind, base, variants, by="x", phases=1, phase_ms=500):
    if len(variants) == 1:
        names = ["%s/%s" % (kind, base)]
    else:
        names = ["%s/%s_%d" % (kind, base, i) for i in range(len(variants))]
    return {"variants": list(zip(names, variants)), "by": by, "phases": phases,
            "phase_ms": phase_ms}


def picture(kind, base, pic, phases=1, phase_ms=500):
    return {"kind": "picture", "entries": [(1, "%s/%s" % (kind, base), pic)], "phases": phases,
            "phase_ms": phase_ms}


def picture_of_tiles(kind, base, t):
    """The item picture of map art: its first variant, each phase fitted into one tile."""
    pic = t["variants"][0][1]
    phases = t["phases"]
    fw = pic.w // phases
    frames = [art.fit_icon(art.crop(pic, p * fw, 0, fw, pic.h)) for p in range(phases)]
    return picture(kind, base, art.strip(frames) if phases > 1 else frames[0], phases,
                   t["phase_ms"])


def drawn(kind, base, variants, by="x", phases=1, phase_ms=500):
    t = tiles(kind, base, variants, by, phases, phase_ms)
    return {"tiles": t, "pictures": picture_of_tiles(kind, base, t)}


GROUNDS = {100: "grass", 101: "meadow", 102: "earth", 103: "sand", 104: "road", 105: "planks",
           106: "flagstone", 107: "shallow_water", 108: "deep_water", 109: "bog", 110: "snow",
           111: "cave", 112: "glazed", 113: "lava", 114: "bridge"}


def _grounds(out):
    for item_id, name in GROUNDS.items():
        variants, phases, ms = grounds.material_variants(name)
        out[item_id] = drawn("ground", name, variants, "xy", phases, ms)
    out[115] = drawn("ground", "mosaic", [grounds.mosaic()])
    edges = grounds.grass_edges()
    for k, side in enumerate(("north", "east", "south", "west")):
        out[200 + k] = drawn("border", "grass_" + side, edges[k], "xy")
    out[204] = drawn("border", "sand_patches",
                     grounds.patches(grounds.sand(), 71, 0.6, art.ramp("sand")[1]), "xy")
    shores = grounds.shores()
    for k, side in enumerate(("north", "east", "south", "west")):
        out[205 + k] = drawn("border", "shore_" + side, shores[k], "xy", grounds.WATER_PHASES,
                             grounds.WATER_MS)
    out[209] = drawn("border", "snow_drift",
                     grounds.patches(grounds.snow(), 72, 0.6, art.ramp("ice")[2]), "xy")


def build():
    out = {}
    _grounds(out)
    for module in (structures, nature, objects, fields):
        for item_id, (kind, base, variants, by, phases, ms) in module.art_table().items():
            out[item_id] = drawn(kind, base, variants, by, phases, ms)
    for item_id, pictures in loose.pictures().items():
        out[item_id] = {"tiles": None, "pictures": pictures}
    return out
