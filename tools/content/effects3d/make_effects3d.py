#!/usr/bin/env python3
"""Writes the default 3D effect art: the flipbook models of the flipbook, ways, crown and aura
looks under assets/effects3d/ (frame models, and a few long books in the packed form), the
particle sheet assets/effects3d/particles.png, and those looks' entries with the particle looks'
entries in data/effect_looks.json.

    python3 tools/content/effects3d/make_effects3d.py            writes them
    python3 tools/content/effects3d/make_effects3d.py --check    writes nothing; fails when a
                                                                  committed file differs from
                                                                  what the generator makes

The look file is one JSON object: {"format": 1, "looks": {look name: entry, sorted by name},
"held": {...}}. Entries of looks this generator does not make are kept as the file has them, so
other generators and hands may add their own; "held" is the file's with the held looks of
looks.py put over it. Run from anywhere; the same bytes
come out every run.
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

import auras  # noqa: E402
import beams  # noqa: E402
import books  # noqa: E402
import field_walls  # noqa: E402
import flipbook_import  # noqa: E402
import looks  # noqa: E402
import missiles  # noqa: E402
import particles  # noqa: E402
from lib import committed, png  # noqa: E402

ASSETS = "assets/effects3d"
TABLE = "data/effect_looks.json"
FORMAT = 1


def scene_path(file_name):
    return ASSETS + "/" + file_name + ".glb"


def made_book(name, recipe, way=None):
    """The book of a recipe, turned to a way when one is given."""
    book = looks.build(recipe, books.Rng(books.seed_of(name)))
    if way and way != "south":
        book = book.turned(*looks.STEPS[way])
    return book


def book_entry(file_name, recipe, book, aim="south"):
    entry = {"scene": scene_path(file_name), "fps": recipe["fps"], "frames": len(book.frames), "aim": aim}
    entry.update(recipe["entry"])
    return entry


def outputs():
    """Every file the generator makes: {relative path: bytes}, and the entries it owns."""
    files = {}
    entries = {}

    def add_book(file_name, recipe, book, packed=False):
        files[scene_path(file_name)] = flipbook_import.plain_glb(book) if packed else books.frame_glb(book)

    for name, recipe in looks.FLIPBOOKS.items():
        book = made_book(name, recipe)
        add_book(name, recipe, book, name in looks.PACKED)
        entries[name] = book_entry(name, recipe, book)
    for name, recipe in looks.WAYS_LOOKS.items():
        entry = {}
        for way in looks.WAYS:
            book = made_book(name, recipe, way)
            file_name = "%s_%s" % (name, way)
            add_book(file_name, recipe, book)
            entry[way] = book_entry(file_name, recipe, book, way)
        entries[name] = entry
    for name, crown in looks.CROWNS.items():
        marks = []
        for i, recipe in enumerate(crown["marks"]):
            book = made_book("%s_%d" % (name, i), recipe)
            file_name = "%s_%d" % (name, i)
            add_book(file_name, recipe, book)
            marks.append(book_entry(file_name, recipe, book))
        entries[name] = {"marks": marks, "orders": crown["orders"], "turned": crown["turned"]}
    for name, aura in looks.AURAS.items():
        entry = {}
        for part in ("start", "loop", "end"):
            recipe = aura[part]
            book = made_book("%s_%s" % (name, part), recipe)
            file_name = "%s_%s" % (name, part)
            add_book(file_name, recipe, book)
            entry[part] = book_entry(file_name, recipe, book)
        entry["loop_frames"] = aura["loop_frames"]
        entries[name] = entry
    auras.add(files, entries, scene_path)
    __import__("knight_druid_looks").add(files, entries)  # ramparts, taunts, rolls, roots, sprouts, shapes
    entries.update(particles.particle_looks())
    missiles.add(files, entries, scene_path)
    beams.add(files, entries, scene_path)
    __import__("arrow_rain").add(files, entries, scene_path)  # the arrow rain's cards

    sheet = particles.particle_sheet()
    files[ASSETS + "/particles.png"] = png.encode_rgba(sheet.w, sheet.h, bytes(c for p in sheet.px for c in p))
    files.update(field_walls.files())
    flipbook_import.import_step(files, entries)  # packs the arrow rains' and cells' models
    return files, entries


def table_text(entries, existing):
    """The look file: the existing file's other looks and held looks kept, ours replaced."""
    looks_out = dict(existing.get("looks", {})) if isinstance(existing.get("looks"), dict) else {}
    looks_out.update(entries)
    table = {"format": FORMAT, "looks": {k: looks_out[k] for k in sorted(looks_out)}}
    held = dict(existing["held"]) if isinstance(existing.get("held"), dict) else {}
    for look, pieces in looks.HELD.items():
        held[look] = dict(held.get(look, {}) if isinstance(held.get(look), dict) else {}, **pieces)
    if held:
        table["held"] = {k: held[k] for k in sorted(held)}
    return json.dumps(table, indent=1, sort_keys=False) + "\n"


def read_existing():
    try:
        with open(os.path.join(ROOT, TABLE), encoding="utf-8") as f:
            data = json.load(f)
        return data if isinstance(data, dict) else {}
    except (OSError, ValueError):
        return {}


def main(argv):
    check = "--check" in argv[1:]
    files, entries = outputs()
    files[TABLE] = table_text(entries, read_existing()).encode("utf-8")
    if check:
        stale = sorted(committed.stale(files, ROOT))
        ours = set(files)
        for name in sorted(os.listdir(os.path.join(ROOT, ASSETS))) if os.path.isdir(os.path.join(ROOT, ASSETS)) else []:
            if ASSETS + "/" + name not in ours:
                stale.append(ASSETS + "/" + name + " (made by no look)")
        if stale:
            print("make_effects3d: these files differ from what the generator makes:", file=sys.stderr)
            for path in stale:
                print("  " + path, file=sys.stderr)
            return 1
        print("make_effects3d: %d files reproduced" % len(files))
        return 0
    committed.write(files, ROOT)
    print("make_effects3d: %d files, %d looks" % (len(files), len(entries)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
