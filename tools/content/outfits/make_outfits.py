#!/usr/bin/env python3
"""Writes the outfit sheets, their dying sheets and portraits, with data/outfits.json and
data/corpses.json.

    python3 tools/content/outfits/make_outfits.py [repository root]
    python3 tools/content/outfits/make_outfits.py --check [repository root]

--check writes everything into a folder of its own and names each file that the repository
does not hold as made (missing or other bytes); it ends 1 when there is any.

Every picture is drawn here from label maps (labels.py), but the sheets of the creatures that
have a 3D figure, which are filmed from it (modelled.py); the same run gives the same bytes.
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

from lib import palette  # noqa: E402
from lib.picture import Picture, write_if_changed  # noqa: E402

import creatures  # noqa: E402
import humanoid  # noqa: E402
import modelled  # noqa: E402
import portraits  # noqa: E402
from models.make_outfit_figures import table as figure_table  # noqa: E402
from labels import Style, render, shadow_cell  # noqa: E402

FACINGS = ["north", "east", "south", "west"]

HUMAN_CLIPS = [  # name, extra keys of the clip object
    ("stand", {}),
    ("walk", {"clock": True}),
    ("run", {"clock": True}),
    ("ride", {}),
    ("ride_walk", {"clock": True}),
    ("attack", {"frame_ms": 100, "hit": 0, "walking": True}),
    ("cast", {"frame_ms": 100, "hit": 0}),
    ("cast_shot", {"frame_ms": 100, "hit": 0}),
    ("cast_rune", {"frame_ms": 100, "hit": 0}),
    ("shout", {"frame_ms": 110, "hit": 0}),
]
BEAST_CLIPS = [
    ("stand", {}),
    ("walk", {"clock": True}),
    ("run", {"clock": True}),
    ("attack", {"frame_ms": 110, "hit": 0}),
]
DEATH_FRAMES = 4
DEATH_MS = 150


def ramp(name, base):
    return (palette.ramp(name), base)


def single(colour):
    return ([colour], 0)


# Untinted parts of dressed figures: belt, tools, eyes.
DRESS = Style({
    "belt": ramp("wood", 2), "hilt": ramp("wood", 2), "blade": ramp("metal", 3),
    "rune": ramp("stone", 3), "eye": single(palette.step("cloth_grey", 0)),
    "dark": single(palette.step("blood", 1)),
})

SKELETON = Style({
    "head": ramp("bone", 3), "skin": ramp("bone", 3), "body": ramp("bone", 2),
    "legs": ramp("bone", 3), "feet": ramp("bone", 2), "wrist": ramp("bone", 2),
    "emblem": ramp("bone", 2), "belt": ramp("earth", 2), "hilt": ramp("wood", 2),
    "blade": ramp("metal", 2), "rune": ramp("stone", 3), "eye": single(palette.step("death", 0)),
    "dark": single(palette.step("death", 1)),
}, tinted=False, outline=palette.step("death", 0))

TROLL = Style({
    "head": ramp("foliage", 1), "skin": ramp("grass", 2), "body": ramp("earth", 2),
    "legs": ramp("grass", 2), "feet": ramp("grass", 1), "wrist": ramp("earth", 1),
    "emblem": ramp("earth", 1), "belt": ramp("wood", 1), "hilt": ramp("wood", 2),
    "blade": ramp("stone", 3), "rune": ramp("stone", 3), "eye": single(palette.step("fire", 4)),
    "dark": single(palette.step("blood", 0)),
}, tinted=False, outline=palette.step("foliage", 0))


def beast_style(fur, fur_base, belly, belly_base, extra=None):
    ramps = {
        "fur": ramp(fur, fur_base), "fur_dark": ramp(fur, max(1, fur_base - 1)),
        "belly": ramp(belly, belly_base), "eye": single(palette.step("cloth_grey", 0)),
        "nose": ramp("skin_light", 2), "dark": single(palette.step("blood", 0)),
        "tail": ramp("skin_light", 1), "paw": ramp(fur, max(1, fur_base - 1)),
        "hoof": ramp("stone", 1), "mane": ramp(fur, 1), "leg": ramp(fur, fur_base),
        "fang": ramp("bone", 3),
    }
    ramps.update(extra or {})
    return Style(ramps, tinted=False, outline=palette.step(fur, 0))


RAT = {"length": 13, "height": 7, "leg": 3, "head": 3.2, "snout": 3, "ears": "round",
       "tail": "thin", "ground": 29}
WOLF = {"length": 17, "height": 8, "leg": 6, "head": 3.8, "snout": 3.5, "ears": "pointed",
        "tail": "bushy", "ground": 29}
PONY = {"length": 24, "height": 10, "leg": 9, "head": 4, "snout": 4, "ears": "pointed",
        "tail": "long", "mane": True, "neck": True, "hoof": True, "ground": 45}

# name, look types, what it is, its look or shape, style, bands, cell
OUTFITS = [
    ("citizen_male", [128], "human", {"hair": "short", "beard": True}, DRESS, 8, 48),
    ("peddler_female", [130], "human", {"hair": "hat", "skirt": True}, DRESS, 8, 48),
    ("citizen_female", [136], "human", {"hair": "long", "skirt": True}, DRESS, 8, 48),
    ("adventurer_male", [302], "human", {"hair": "short", "emblem": True, "wide": 1}, DRESS, 8, 48),
    ("wanderer_male", [304], "human", {"hair": "short", "beard": True}, DRESS, 8, 48),
    ("adventurer_female", [303], "human", {"hair": "bun", "emblem": True}, DRESS, 8, 48),
    ("skeleton", [33], "human", {"hair": "bald", "bones": True}, SKELETON, 1, 48),
    ("marsh_troll", [15], "human", {"hair": "bald", "wide": 1}, TROLL, 1, 48),
    ("rat", [21], "beast", RAT, beast_style("stone", 2, "sand", 2), 1, 32),
    ("wolf", [27], "beast", WOLF, beast_style("stone", 3, "bone", 2), 1, 32),
    ("pony", [371], "beast", PONY, beast_style("wood", 3, "sand", 3,
                                               {"mane": ramp("earth", 1)}), 1, 48),
    ("cave_spider", [38], "spider", {"ground": 29},
     beast_style("death", 2, "blood", 2, {"leg": ramp("death", 1), "eye": ramp("fire", 3)}), 1, 32),
    ("bog_toad", [45], "toad", {"ground": 29},
     beast_style("poison", 2, "sand", 3, {"nose": ramp("cloth_red", 3)}), 1, 32),
]
MOUNTS = ["pony"]
MODELLED = modelled.modelled()

# Corpse items and the look type whose sheet draws them (with the decay stage).
CORPSES = {850: (128, 0), 851: (21, 0), 852: (27, 0), 853: (45, 0), 854: (33, 1), 855: (15, 0)}


def drawer(kind, shape, cell):
    """A function (facing, clip, frame) -> label map for the outfit."""
    if kind == "human":
        poses = humanoid.clip_poses()
        return lambda facing, clip, frame: humanoid.draw(shape, facing, poses[clip][frame])
    fn = {"beast": creatures.beast, "spider": creatures.spider, "toad": creatures.toad}[kind]
    return lambda facing, clip, frame: fn(shape, cell, facing, clip, frame)


def frames_of(kind, clip):
    if kind == "human":
        return len(humanoid.clip_poses()[clip])
    return creatures.beast_clips()[clip]


def ground_of(kind, shape, cell):
    return humanoid.GROUND + humanoid.ORIGIN[1] if kind == "human" else shape["ground"]


class Sheet:
    """The bands of one sheet picture, filled cell by cell."""

    def __init__(self, cell, band_rows, columns, bands):
        self.cell = cell
        self.band_rows = band_rows
        self.bands = bands
        self.pic = Picture(columns * cell, band_rows * cell * bands)

    def put(self, row, frame, band_pictures, shadow=None):
        for b, pic in enumerate(band_pictures):
            ox, oy = frame * self.cell, (b * self.band_rows + row) * self.cell
            if b == 0 and shadow is not None:
                self.pic.paste(shadow, ox, oy)
            self.pic.paste(pic, ox, oy)


def make_outfit(root, name, kind, shape, style, bands, cell):
    draw = drawer(kind, shape, cell)
    if name in MODELLED:
        # Its sheets are filmed from its 3D figure; the portrait stays drawn.
        portraits.write(root, name, kind, draw, style, bands, shape)
        return modelled.make(root, name, Sheet)
    clips = HUMAN_CLIPS if kind == "human" else BEAST_CLIPS
    ground = ground_of(kind, shape, cell)
    columns = max(frames_of(kind, c) for c, _ in clips)
    sheet = Sheet(cell, 4 * len(clips), columns, bands)
    animations = {}
    shadow = shadow_cell(cell, cell, cell / 2 + 2, ground + 0.5, cell / 4.5, 2.2)
    for i, (clip, keys) in enumerate(clips):
        n = frames_of(kind, clip)
        entry = {"row": 4 * i, "frames": n}
        entry.update(keys)
        animations[clip] = entry
        for d, facing in enumerate(FACINGS):
            for f in range(n):
                labels = draw(facing, clip, f)
                seated = clip.startswith("ride")
                sheet.put(4 * i + d, f, render(labels, style, bands), None if seated else shadow)
    sheet.pic.save(os.path.join(root, "assets", "outfits", name + ".png"))
    dying = Sheet(cell, 4, DEATH_FRAMES, bands)
    for d, facing in enumerate(FACINGS):
        if kind == "human":
            frames = [humanoid.dying_labels(shape, facing, f) for f in range(DEATH_FRAMES)]
        else:
            frames = creatures.dying(lambda fa, c, f: draw(fa, c, f), facing, DEATH_FRAMES, cell,
                                     ground)
        for f, labels in enumerate(frames):
            dying.put(d, f, render(labels, style, bands))
    dying.pic.save(os.path.join(root, "assets", "outfits", name + "_dying.png"))
    anchor = [(cell - 32) // 2, cell - 32]
    base = {"cell": cell, "anchor": anchor, "on_tile": [0, 0]}
    if bands != 5:
        base["bands"] = bands
    live = dict(base, band_rows=4 * len(clips), animations=animations, death_sheet=name + "_dying")
    dead = dict(base, band_rows=4,
                animations={"death": {"row": 0, "frames": DEATH_FRAMES, "frame_ms": DEATH_MS}})
    portraits.write(root, name, kind, draw, style, bands, shape)
    return live, dead


def sheet_key_order(entry):
    order = ["cell", "anchor", "on_tile", "band_rows", "bands", "death_sheet", "animations"]
    return {k: entry[k] for k in order if k in entry}


def dumps(value):
    """JSON with one outfit, sheet or clip a line: short enough to read, stable to diff."""
    def inline(v):
        return json.dumps(v, separators=(", ", ": "))
    lines = ["{"]
    top = list(value.items())
    for ti, (key, v) in enumerate(top):
        end = "," if ti + 1 < len(top) else ""
        if isinstance(v, dict) and v and any(isinstance(x, dict) for x in v.values()):
            lines.append("  %s: {" % json.dumps(key))
            items = list(v.items())
            for i, (k, x) in enumerate(items):
                e = "," if i + 1 < len(items) else ""
                if isinstance(x, dict) and "animations" in x:
                    head = {a: b for a, b in x.items() if a != "animations"}
                    lines.append("    %s: %s, \"animations\": {" % (json.dumps(k), inline(head)[:-1]))
                    anims = list(x["animations"].items())
                    for j, (an, av) in enumerate(anims):
                        lines.append("      %s: %s%s" % (json.dumps(an), inline(av),
                                                        "," if j + 1 < len(anims) else ""))
                    lines.append("    }}%s" % e)
                else:
                    lines.append("    %s: %s%s" % (json.dumps(k), inline(x), e))
            lines.append("  }" + end)
        else:
            lines.append("  %s: %s%s" % (json.dumps(key), inline(v), end))
    lines.append("}")
    return "\n".join(lines) + "\n"


def check(repository):
    """Makes every file into a folder of its own and names those the repository lacks or holds
    other bytes of; 1 when there is any."""
    import tempfile
    from lib import committed
    with tempfile.TemporaryDirectory() as out:
        for folder in (("assets", "outfits"), ("data",)):
            os.makedirs(os.path.join(out, *folder))
        write_all(out)
        made = {}
        for folder, _, names in os.walk(out):
            for name in names:
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    made[os.path.relpath(path, out)] = f.read()
    faults = committed.faults(made, repository)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def main():
    args = sys.argv[1:]
    repository = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
    if args and args[0] == "--check":
        return check(args[1] if len(args) > 1 else repository)
    write_all(args[0] if args else repository)
    return 0


def write_all(root):
    look_types, sheets = {}, {}
    for name, types, kind, shape, style, bands, cell in OUTFITS:
        live, dead = make_outfit(root, name, kind, shape, style, bands, cell)
        for t in types:
            look_types[str(t)] = name
        sheets[name] = sheet_key_order(live)
        sheets[name + "_dying"] = sheet_key_order(dead)
    look_types = dict(sorted(look_types.items(), key=lambda kv: int(kv[0])))
    table = {"look_types": look_types, "mounts": MOUNTS, "sheets": sheets, "models": figure_table()}
    write_if_changed(os.path.join(root, "data", "outfits.json"), dumps(table))
    corpses = {"format": 1, "corpses": {str(k): list(v) for k, v in sorted(CORPSES.items())}}
    write_if_changed(os.path.join(root, "data", "corpses.json"), dumps(corpses))


if __name__ == "__main__":
    sys.exit(main())
