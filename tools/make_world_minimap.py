#!/usr/bin/env python3
"""Writes data/world_minimap.mmf, the minimap of the default world around the start area, in the
minimap file format of version 2.

Run from anywhere: python3 tools/make_world_minimap.py. The output is committed; edit this file and
run it again rather than editing the file by hand. Terrain classes are looked up by name in
data/minimap_terrain.json and step speeds from the ground items in data/item_properties.json, so
the file follows those tables when they change.

The area: Fenwick, a village at the crossing of two roads on a meadow, with the start at
(1000, 1000, 7). North-west of it lies Reedmere, a lake with a sandy shore; south-east the Sallow
Mire, a swamp; woods of trees and bushes in the north-east and south-west; a rocky ridge in the far
east; under the village square a cellar and the Glowworm Cave on floor 8, reached by stairs.

File layout (all numbers little-endian): a 22-byte header (the signature bytes 4F 54 4D 4D, the
offset of the first record, version 2, four reserved bytes, the description's length and the
eight description bytes 4F 54 4D 4D 20 32 2E 30), then one record per 64 x 64 block (u16 x, u16 y, u8 z of its corner, u16 length, the
block's 12288 tile bytes deflated as a zlib stream), and the end record 65535, 65535, 255. A tile
is three bytes: flags (1 seen, 2 not pathable, 4 not walkable), terrain class, speed (the ground
speed / 10, rounded up).
"""

import json
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data")
OUT = os.path.join(DATA, "world_minimap.mmf")

START = (1000, 1000, 7)
BLOCK = 64
SURFACE_BLOCKS = [(x, y) for y in (896, 960, 1024) for x in (896, 960, 1024)]
CAVE_BLOCKS = [(960, 960)]

WAS_SEEN, NOT_PATHABLE, NOT_WALKABLE = 1, 2, 4
BLOCKING = NOT_PATHABLE | NOT_WALKABLE

# The ground item of each terrain, for its step speed; None: the speed of a tile without ground.
GROUND_OF = {
    "grass": 100, "meadow": 101, "dirt": 102, "sand": 103, "road": 104, "floor": 105,
    "water": 107, "swamp": 109, "snow": 110, "cave": 111, "lava": 113, "wood": 114,
    "wall": 105, "tree": 100, "rock": 111, "bush": 100, "passage": 105,
}
BLOCKING_TERRAINS = {"water", "wall", "tree", "rock", "lava"}


def load_tables():
    with open(os.path.join(DATA, "minimap_terrain.json"), encoding="utf-8") as f:
        terrains = json.load(f)["terrains"]
    with open(os.path.join(DATA, "item_properties.json"), encoding="utf-8") as f:
        items = json.load(f)["items"]
    classes = {}
    for index, name in enumerate(terrains):
        classes.setdefault(name, index + 1)
    missing = [name for name in GROUND_OF if name not in classes]
    if missing:
        raise SystemExit("make_world_minimap: terrains missing from the table: %s" % missing)
    speeds = {}
    for name, item_id in GROUND_OF.items():
        ground = items.get(str(item_id))
        if ground is None or "ground" not in ground["flags"]:
            raise SystemExit("make_world_minimap: item %d is not a ground" % item_id)
        speeds[name] = min(255, math.ceil(ground.get("ground_speed", 0) / 10))
    return classes, speeds


def noise(x, y, seed):
    """A fixed hash of a position to [0, 1)."""
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0


def smooth(x, y, seed, scale):
    """Value noise on a grid of `scale` tiles, blended between the corners."""
    gx, gy = x // scale, y // scale
    fx, fy = (x % scale) / scale, (y % scale) / scale
    a, b = noise(gx, gy, seed), noise(gx + 1, gy, seed)
    c, d = noise(gx, gy + 1, seed), noise(gx + 1, gy + 1, seed)
    top = a + (b - a) * fx
    bottom = c + (d - c) * fx
    return top + (bottom - top) * fy


# Houses of the village: (x0, y0, x1, y1) wall outlines with a door, floors inside.
HOUSES = [(988, 986, 995, 993), (1005, 986, 1013, 994), (986, 1006, 994, 1012),
          (1007, 1006, 1014, 1014), (1020, 995, 1026, 1003)]
DOORS = {(991, 993), (1009, 994), (990, 1006), (1010, 1006), (1020, 999)}
STAIRS = (1000, 1003)


def surface(x, y):
    """The terrain of a surface tile."""
    sx, sy, _ = START
    for x0, y0, x1, y1 in HOUSES:
        if x0 <= x <= x1 and y0 <= y <= y1:
            if (x, y) in DOORS:
                return "floor"
            return "wall" if x in (x0, x1) or y in (y0, y1) else "floor"
    if (x, y) == STAIRS:
        return "passage"
    if abs(x - sx) <= 3 and abs(y - sy) <= 3:
        return "road"  # the village square
    if abs(y - sy) <= 1 or abs(x - sx) <= 1:
        return "road"
    lake = math.hypot((x - 935) / 34.0, (y - 930) / 24.0) + 0.25 * smooth(x, y, 3, 8)
    if lake < 1.0:
        return "water"
    if lake < 1.18:
        return "sand"
    mire = math.hypot((x - 1052) / 30.0, (y - 1050) / 26.0) + 0.3 * smooth(x, y, 5, 6)
    if mire < 1.0:
        return "water" if noise(x, y, 6) < 0.12 else "swamp"
    if x > 1072 and smooth(x, y, 7, 10) > 0.45:
        return "rock"
    wood = smooth(x, y, 11, 12)
    in_wood = (x > 1020 and y < 975) or (x < 975 and y > 1025)
    if in_wood and wood > 0.35:
        r = noise(x, y, 12)
        if r < 0.45:
            return "tree"
        if r < 0.55:
            return "bush"
    if abs(x - sx) <= 3 or abs(y - sy) <= 3:
        return "dirt"  # worn verges along the roads
    return "meadow" if smooth(x, y, 13, 9) > 0.62 else "grass"


def cave(x, y):
    """The terrain of a tile on floor 8 (None: never seen)."""
    if (x, y) == STAIRS:
        return "passage"
    if 995 <= x <= 1005 and 1000 <= y <= 1006:
        return "floor"  # the cellar under the square
    tunnel = abs(y - 1003 - 6 * math.sin(x / 9.0)) <= 1.5 and 1005 < x < 1015
    room = math.hypot((x - 990) / 8.0, (y - 1012) / 6.0) + 0.4 * smooth(x, y, 17, 4) < 1.0
    passage = abs(x - 996) <= 1 and 1006 < y < 1010
    chamber = math.hypot((x - 1018) / 6.0, (y - 1000) / 5.0) < 1.0
    if tunnel or room or passage or chamber:
        return "lava" if chamber and noise(x, y, 18) < 0.1 else "cave"
    if 975 <= x <= 1030 and 990 <= y <= 1025:
        return "rock"
    return None


def block_bytes(cx, cy, terrain_at, classes, speeds):
    out = bytearray()
    for y in range(cy, cy + BLOCK):
        for x in range(cx, cx + BLOCK):
            name = terrain_at(x, y)
            if name is None:
                out += bytes((0, 255, 10))
                continue
            flags = WAS_SEEN | (BLOCKING if name in BLOCKING_TERRAINS else 0)
            out += bytes((flags, classes[name], speeds[name]))
    assert len(out) == BLOCK * BLOCK * 3
    return bytes(out)


def main():
    classes, speeds = load_tables()
    description = bytes((0x4F, 0x54, 0x4D, 0x4D, 0x20, 0x32, 0x2E, 0x30))
    out = bytearray(description[:4])
    out += struct.pack("<HHIH", 14 + len(description), 2, 0, len(description))
    out += description
    layers = [(7, SURFACE_BLOCKS, surface), (8, CAVE_BLOCKS, cave)]
    count = 0
    for z, corners, terrain_at in layers:
        for cx, cy in corners:
            packed = zlib.compress(block_bytes(cx, cy, terrain_at, classes, speeds), 9)
            out += struct.pack("<HHBH", cx, cy, z, len(packed)) + packed
            count += 1
    out += struct.pack("<HHB", 0xFFFF, 0xFFFF, 0xFF)
    with open(OUT + ".tmp", "wb") as f:
        f.write(out)
    os.replace(OUT + ".tmp", OUT)
    print("make_world_minimap: wrote %s (%d blocks, %d bytes)" % (OUT, count, len(out)))


if __name__ == "__main__":
    main()
