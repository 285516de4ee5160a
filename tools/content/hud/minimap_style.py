"""The minimap's terrain style (data/ui/minimap_style.json): one look per name of the minimap
terrain table (data/minimap_terrain.json), four tones from the palette's ramps, darkest first,
and the light and dark edges the terrain shader draws along raised terrain and shores.
"""

import json

from lib.palette import ramp

TABLE = "data/ui/minimap_style.json"
TERRAINS = "data/minimap_terrain.json"


def _hex(c):
    return "#%02x%02x%02x" % tuple(c[:3])


def _tones(name, first=1):
    r = ramp(name)
    return [_hex(r[min(len(r) - 1, first + i)]) for i in range(4)]


# terrain name: (kind, ramp, first step, light ramp step or None, dark ramp step or None)
LOOKS = {
    "grass": ("flat", "grass", 1),
    "meadow": ("flat", "foliage", 1),
    "dirt": ("flat", "earth", 1),
    "sand": ("flat", "sand", 1),
    "road": ("flat", "stone", 1),
    "floor": ("flat", "wood", 1),
    "water": ("water", "water", 0),
    "swamp": ("water", "poison", 0),
    "snow": ("flat", "ice", 1),
    "cave": ("flat", "earth", 0),
    "lava": ("water", "fire", 1),
    "wall": ("raised", "stone", 0),
    "wood": ("raised", "wood", 0),
    "tree": ("tree", "foliage", 0),
    "rock": ("fill", "stone", 0),
    "bush": ("tree", "grass", 0),
    "passage": ("flat", "gold", 1),
}


def table(terrain_names):
    terrains = {}
    for name in terrain_names:
        kind, tone, first = LOOKS[name]
        look = {"kind": kind, "tones": _tones(tone, first)}
        if kind in ("raised", "fill", "tree"):
            look["light"] = _hex(ramp(tone)[-1])
            look["dark"] = _hex(ramp("ui_panel")[0])
        terrains[name] = look
    return {"format": 1, "terrains": terrains, "art_per_tile": 8, "shadow": 0.45,
            "shore_shade": 0.3, "unseen": "#100c10"}


def text(root_path):
    with open(root_path, encoding="utf-8") as f:
        names = json.load(f)["terrains"]
    t = table(names)
    lines = ["{"]
    for k in ("format", "art_per_tile", "shadow", "shore_shade", "unseen"):
        lines.append("  %s: %s," % (json.dumps(k), json.dumps(t[k])))
    lines.append('  "terrains": {')
    lines.append(",\n".join("    %s: %s" % (json.dumps(n), json.dumps(v)) for n, v in t["terrains"].items()))
    lines.append("  }")
    lines.append("}")
    return "\n".join(lines) + "\n"
