#!/usr/bin/env python3
"""Checks the committed item art.

    check_item_art.py reproduces  runs the generator into a temporary folder and compares every
                                  file with the committed one, byte for byte (and finds
                                  committed pictures that the generator no longer makes)
    check_item_art.py covers      checks the tables against data/item_properties.json: every
                                  item type has an item picture, every fixed thing has map art,
                                  and every entry names pictures that exist, measure what the
                                  item's size and phases say and carry their import settings

Exit status 0 when all is well; every fault is printed, one a line.
"""

import json
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from lib import committed, png  # noqa: E402
from items import catalog, make_item_art  # noqa: E402

ROOT = make_item_art.ROOT
# Flags of things that are carried or lie loose: the world draws their item picture.
LOOSE = {"pickupable", "stackable", "fluid_container", "splash"}


def reproduces(root=ROOT):
    faults = []
    tmp = tempfile.mkdtemp(prefix="item_art_")
    try:
        written = make_item_art.write_all(tmp)
        for rel in written:
            made = committed.held(os.path.join(tmp, rel))
            kept = committed.held(os.path.join(root, rel))
            if kept is None:
                faults.append("%s is made but not committed" % rel)
                continue
            if made != kept:
                faults.append("%s differs from what the generator makes" % rel)
        made_set = set(written)
        for top in (make_item_art.TILES, make_item_art.ITEMS):
            for sub in catalog.FOLDERS:
                folder = os.path.join(root, top, sub)
                if not os.path.isdir(folder):
                    continue
                for name in os.listdir(folder):
                    rel = "%s/%s/%s" % (top, sub, name)
                    if rel not in made_set:
                        faults.append("%s is committed but no longer made" % rel)
    finally:
        shutil.rmtree(tmp)
    return faults


def _size(path):
    with open(path, "rb") as f:
        data = f.read(32)
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


def _safe(name):
    return isinstance(name, str) and name and not name.startswith("/") and \
        ".." not in name.split("/") and "\\" not in name


def covers(root=ROOT):
    faults = []

    def load(rel):
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            return json.load(f)
    types = load("data/item_properties.json")["items"]
    art = load("data/item_art.json")
    pictures = load("data/item_pictures.json")
    if art.get("format") != 1 or not isinstance(art.get("items"), dict):
        return ["data/item_art.json is not item art format 1"]
    if pictures.get("format") != 2 or not isinstance(pictures.get("items"), dict):
        return ["data/item_pictures.json is not item pictures format 2"]

    for key, props in types.items():
        flags = set(props.get("flags", []))
        if key not in pictures["items"]:
            faults.append("item %s has no item picture" % key)
        if not flags & LOOSE and key not in art["items"]:
            faults.append("item %s is fixed in the world but has no map art" % key)

    for key, entry in art["items"].items():
        if key not in types:
            faults.append("map art of %s names no item type" % key)
            continue
        w, h = types[key].get("size", [1, 1])
        phases = entry.get("phases", 1)
        if not isinstance(phases, int) or phases < 1 or entry.get("phase_ms", 500) < 1:
            faults.append("map art of %s has bad phases" % key)
            continue
        if "piece" in entry:
            names = [entry["piece"]]
        else:
            names = entry.get("pieces", [])
            if entry.get("by") not in ("x", "y", "xy") or not names:
                faults.append("map art of %s has pieces without a rule" % key)
            if entry.get("by") == "xy" and len(names) != 4:
                faults.append("map art of %s is by xy without 4 pieces" % key)
        for name in names:
            if not _safe(name):
                faults.append("map art of %s names the piece %r" % (key, name))
                continue
            path = os.path.join(root, "assets/tiles", name + ".png")
            size = _size(path) if os.path.exists(path) else None
            if size is None:
                faults.append("map art of %s: no piece %s" % (key, name))
            elif size != (w * 32 * phases, h * 32):
                faults.append("map art of %s: piece %s is %d x %d, not %d phases of %d x %d" %
                              (key, name, size[0], size[1], phases, w * 32, h * 32))
            if not os.path.exists(path + ".import"):
                faults.append("map art of %s: piece %s has no import settings" % (key, name))

    for key, entry in pictures["items"].items():
        if key not in types:
            faults.append("item picture of %s names no item type" % key)
            continue
        phases = 1
        if isinstance(entry, str):
            names = {"1": entry}
        else:
            phases = entry.get("phases", 1)
            names = entry.get("by_count") or entry.get("by_fluid") or \
                {"1": entry.get("picture")}
            if "by_count" in entry and "1" not in names:
                faults.append("item picture of %s has no least count 1" % key)
        for count, name in names.items():
            if not _safe(name):
                faults.append("item picture of %s names %r" % (key, name))
                continue
            path = os.path.join(root, "assets/items", name + ".png")
            size = _size(path) if os.path.exists(path) else None
            if size is None:
                faults.append("item picture of %s: no picture %s" % (key, name))
            elif size != (32 * phases, 32):
                faults.append("item picture of %s: %s is %d x %d, not %d phases of 32 px" %
                              (key, name, size[0], size[1], phases))
    return faults


def main(argv):
    checks = {"reproduces": reproduces, "covers": covers}
    if len(argv) != 2 or argv[1] not in checks:
        print("use: check_item_art.py reproduces|covers", file=sys.stderr)
        return 2
    faults = checks[argv[1]]()
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
