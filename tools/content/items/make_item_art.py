#!/usr/bin/env python3
"""Writes the item art of the default world:

    assets/tiles/<kind>/<name>.png (+ .png.import)  the map pictures that data/item_art.json names
    assets/items/<kind>/<name>.png                   the item pictures that data/item_pictures.json
                                                     names (bags, equipment, look card, and the
                                                     map for items without map art)
    data/item_art.json                               format 1
    data/item_pictures.json                          format 2

Run: python3 tools/content/items/make_item_art.py [--root DIR]. With --root the files are
written under DIR instead of the repository (the reproduction test uses that). The output is
committed; edit the generators and run again rather than editing pictures or tables by hand.
Everything is deterministic: the same source gives the same bytes on every run.

Map pictures measure the item type's size in tiles times 32 px, all phases side by side. Items
that lie loose (stackables, fluids, runes, potions, wearables and other carried things) have no
map art: the world draws their item picture, which follows the stack's count or the fluid.
"""

import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from lib.picture import write_if_changed  # noqa: E402
from items import catalog  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
TILES = "assets/tiles"
ITEMS = "assets/items"
IMPORT = "[params]\nprocess/fix_alpha_border = true\n"


def _entry_json(value):
    return json.dumps(value, separators=(", ", ": "))


def write_all(root):
    """Writes every picture and both tables under root; returns the relative paths written."""
    built = catalog.build()
    written = []

    def put(rel, data):
        write_if_changed(os.path.join(root, rel), data)
        written.append(rel)

    art_lines = []
    picture_lines = []
    for item_id in sorted(built):
        entry = built[item_id]
        tiles = entry.get("tiles")
        if tiles:
            for name, pic in tiles["variants"]:
                put("%s/%s.png" % (TILES, name), pic.png_bytes())
                put("%s/%s.png.import" % (TILES, name), IMPORT)
            names = [name for name, _ in tiles["variants"]]
            value = {"piece": names[0]} if len(names) == 1 else \
                {"pieces": names, "by": tiles["by"]}
            if tiles["phases"] > 1:
                value["phases"] = tiles["phases"]
                value["phase_ms"] = tiles["phase_ms"]
            art_lines.append('  "%d": %s' % (item_id, _entry_json(value)))
        pictures = entry["pictures"]
        for _, name, pic in pictures["entries"]:
            put("%s/%s.png" % (ITEMS, name), pic.png_bytes())
        if pictures["kind"] == "picture" and pictures["phases"] == 1:
            value = pictures["entries"][0][1]
        else:
            value = {}
            if pictures["kind"] == "picture":
                value["picture"] = pictures["entries"][0][1]
            else:
                value[pictures["kind"]] = {str(k): n for k, n, _ in pictures["entries"]}
            if pictures["phases"] > 1:
                value["phases"] = pictures["phases"]
                value["phase_ms"] = pictures["phase_ms"]
        picture_lines.append('  "%d": %s' % (item_id, _entry_json(value)))

    put("data/item_art.json",
        '{\n "format": 1,\n "items": {\n' + ",\n".join(art_lines) + "\n }\n}\n")
    put("data/item_pictures.json",
        '{\n "format": 2,\n "items": {\n' + ",\n".join(picture_lines) + "\n }\n}\n")
    return written


def remove_stale(root, written):
    """Deletes pictures of earlier runs that this run no longer makes (only in our folders)."""
    keep = {os.path.normpath(os.path.join(root, rel)) for rel in written}
    for top in (TILES, ITEMS):
        base = os.path.join(root, top)
        for sub in catalog.FOLDERS:
            folder = os.path.join(base, sub)
            if not os.path.isdir(folder):
                continue
            for name in sorted(os.listdir(folder)):
                path = os.path.normpath(os.path.join(folder, name))
                if path not in keep and (name.endswith(".png") or name.endswith(".import")):
                    os.remove(path)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=ROOT, help="folder to write into (the repository)")
    args = parser.parse_args(argv)
    written = write_all(args.root)
    remove_stale(args.root, written)
    print("item art: %d files under %s" % (len(written), args.root))
    return 0


if __name__ == "__main__":
    sys.exit(main())
