#!/usr/bin/env python3
"""Writes the world pieces of the default world: small 3D models (.glb) of its trees, bushes,
rocks and walls in assets/world3d/pieces/, and the table assets/world3d/pieces.json that gives
each item its models by variant (the same order as its flat art) and says which models sway.

    make_pieces.py [--out DIR] [--check]

--out writes there instead (default: the repository's assets/world3d); --check only compares
what it would write with the files there, byte for byte.

Models are in tiles: x east, y up, z south; the origin is the bottom-right corner of the item's
area, so a piece of one tile stands on x and z from -1 to 0. The game flattens each model for
the world's oblique view (a point moves up and left by its height), where only the faces
looking up, south and east are seen: a model is built from boxes and only those three faces
are written, far boxes first, so that drawing the triangles in order paints them correctly.
The light is baked into each model's picture: tops lit, south faces mid, east faces in shade,
every face edged with its ramp's darker steps. Every colour comes from the master palette.
"""

import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from lib import committed, palette  # noqa: E402
from lib import png  # noqa: E402
from lib.picture import BAYER4, hash2, value_noise  # noqa: E402
from models.glb import Document  # noqa: E402
from models.mesh import MeshData  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
PATCH = 32            # px of one patch of a model's picture
COLUMNS = 4           # patches across: one column per material
FACES = ("top", "south", "east")
LIT = {"top": 1, "south": 0, "east": -1}   # steps of light each face gets


# --- the pictures --------------------------------------------------------------------------
def paint_patch(kind, face, seed):
    """PATCH x PATCH colours of one material on one face."""
    lit = LIT[face]
    out = []
    for y in range(PATCH):
        for x in range(PATCH):
            out.append(material_colour(kind, face, lit, x, y, seed))
    return out


def pick(ramp, v, x, y):
    """A ramp step for v (a step number, real), dithered between neighbours."""
    base = int(math.floor(v))
    if (v - base) * 16 > BAYER4[y % 4][x % 4]:
        base += 1
    return ramp[max(1, min(len(ramp) - 1, base))]


def material_colour(kind, face, lit, x, y, seed):
    n = value_noise(x / 5.0, y / 5.0, seed)
    fine = (hash2(x, y, seed) & 255) / 255.0
    edge = x == 0 or y == 0 or x == PATCH - 1 or y == PATCH - 1
    if kind in ("leaf", "needle", "berry"):
        ramp = palette.ramp("foliage" if kind != "needle" else "grass")
        clump = value_noise(x / 4.0, y / 4.0, seed + 7)
        v = 2.0 + lit + (clump - 0.5) * 2.2 + (fine - 0.5) * 0.6
        if kind == "needle":
            v += 0.6 * math.sin((x + 2 * y) * 0.9) - 0.4
        colour = pick(ramp, v, x, y)
        if kind == "berry" and hash2(x // 3, y // 3, seed + 3) % 9 == 0 and (x % 3) and (y % 3):
            colour = palette.step("cloth_red", 3 if (x % 3 == 1 and y % 3 == 1) else 2)
        if edge:
            colour = ramp[1] if lit < 1 else ramp[2]
        return colour + (255,)
    if kind == "bark":
        ramp = palette.ramp("wood")
        v = 2.2 + lit + 0.9 * math.sin(x * 1.3 + n * 3) * 0.6 + (fine - 0.5) * 0.5
        return (ramp[1] if edge else pick(ramp, v, x, y)) + (255,)
    if kind == "deadwood":
        ramp = palette.ramp("bone")
        v = 1.6 + lit + 0.8 * math.sin(x * 1.1 + n * 2) * 0.6 + (fine - 0.5) * 0.4
        return (ramp[1] if edge else pick(ramp, v, x, y)) + (255,)
    if kind in ("stone", "rock", "moss"):
        ramp = palette.ramp("stone")
        v = 2.4 + lit + (n - 0.5) * 1.6 + (fine - 0.5) * 0.5
        if kind == "rock" and (hash2(x // 6, y // 5, seed) % 7 == 0):
            v -= 1.0
        colour = pick(ramp, v, x, y)
        if kind == "moss" and face == "top" and value_noise(x / 6.0, y / 6.0, seed + 11) > 0.45:
            colour = pick(palette.ramp("grass"), 2.4 + (fine - 0.5), x, y)
        if edge:
            colour = ramp[1]
        return colour + (255,)
    if kind == "brick":
        ramp = palette.ramp("stone")
        row = y // 8
        shift = 8 if row % 2 else 0
        mortar = y % 8 == 7 or (x + shift) % 16 == 15
        if face == "top":
            mortar = False
        shade = (hash2((x + shift) // 16, row, seed) % 3) * 0.3
        v = 3.0 + lit + shade + (fine - 0.5) * 0.5 - (0.4 if face != "top" else 0)
        colour = ramp[1] if mortar else pick(ramp, v, x, y)
        if edge:
            colour = ramp[1]
        return colour + (255,)
    if kind == "timber":
        ramp = palette.ramp("wood")
        frame = x < 3 or x > PATCH - 4 or y < 3 or y > PATCH - 4 or abs(x - y) < 2
        plank = x % 8 == 0
        v = (2.0 if frame else 2.8) + lit + (fine - 0.5) * 0.5
        colour = ramp[1] if plank and not frame and face != "top" else pick(ramp, v, x, y)
        if face != "top" and not frame:
            colour = pick(palette.ramp("bone"), 2.4 + lit + (fine - 0.5) * 0.4, x, y)
        if edge:
            colour = ramp[1]
        return colour + (255,)
    raise ValueError(kind)


def picture(kinds, seed):
    """One column of three patches (top, south, east) per material."""
    w, h = PATCH * COLUMNS, PATCH * len(FACES)
    rgba = bytearray(w * h * 4)
    for col, kind in enumerate(kinds):
        for row, face in enumerate(FACES):
            patch = paint_patch(kind, face, seed + col * 13)
            for y in range(PATCH):
                for x in range(PATCH):
                    i = ((row * PATCH + y) * w + col * PATCH + x) * 4
                    rgba[i:i + 4] = bytes(patch[y * PATCH + x])
    return png.encode_rgba(w, h, bytes(rgba))


# --- the models ----------------------------------------------------------------------------
class Model:
    """Boxes of materials (a column of the picture each), written far first."""

    def __init__(self, kinds, seed):
        self.kinds = kinds
        self.seed = seed
        self.boxes = []

    def box(self, lo, hi, kind):
        self.boxes.append((tuple(lo), tuple(hi), self.kinds.index(kind)))
        return self

    def uv(self, column, face, w_px, h_px, salt):
        """The part of a patch that a face of w x h px shows (1:1 up to a whole patch)."""
        row = FACES.index(face)
        w, h = max(2, min(PATCH, w_px)), max(2, min(PATCH, h_px))
        ox = (hash2(salt, 1, self.seed) % (PATCH - w + 1)) if w < PATCH else 0
        oy = (hash2(salt, 2, self.seed) % (PATCH - h + 1)) if h < PATCH else 0
        W, H = PATCH * COLUMNS, PATCH * len(FACES)
        u0 = (column * PATCH + ox) / W
        v0 = (row * PATCH + oy) / H
        return u0, v0, u0 + w / W, v0 + h / H

    def mesh(self):
        m = MeshData()
        white = (1.0, 1.0, 1.0, 1.0)
        order = sorted(range(len(self.boxes)),
                       key=lambda i: (sum((a + b) / 2 for a, b in zip(self.boxes[i][0], self.boxes[i][1])), i))
        for n, i in enumerate(order):
            (x0, y0, z0), (x1, y1, z1), col = self.boxes[i]
            faces = [
                ("top", [(x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0)], (0, 1, 0),
                 (x1 - x0) * 32, (z1 - z0) * 32),
                ("south", [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], (0, 0, 1),
                 (x1 - x0) * 32, (y1 - y0) * 32),
                ("east", [(x1, y0, z0), (x1, y0, z1), (x1, y1, z1), (x1, y1, z0)], (1, 0, 0),
                 (z1 - z0) * 32, (y1 - y0) * 32),
            ]
            for f, (face, corners, normal, w_px, h_px) in enumerate(faces):
                u0, v0, u1, v1 = self.uv(col, face, int(round(w_px)), int(round(h_px)), n * 3 + f)
                start = len(m.positions)
                m.quad(corners, normal, white)
                m.uvs[start:start + 4] = [(u0, v1), (u1, v1), (u1, v0), (u0, v0)]
        return m

    def glb(self):
        doc = Document()
        texture = doc.add_picture(picture(self.kinds, self.seed), "picture")
        material = doc.add_material("piece", albedo=texture, unlit=True)
        mesh = doc.add_mesh("body", [(self.mesh(), material)])
        body = doc.add_node("body", mesh=mesh)
        doc.add_root(doc.add_node("piece", children=[body]))
        return doc.bytes()


def around(cx, cz, half, y0, y1):
    return (cx - half, y0, cz - half), (cx + half, y1, cz + half)


ROUND_FROM = 0.25   # layers at least this wide (tiles from the middle) are rounded
CORE = 0.72         # the share of a rounded layer's width that its core takes


def dome(m, cx, cz, y0, layers, kind, lumps=()):
    """A rounded crown: flat layers that widen and then narrow again as they rise, so the
    flattened crown reads as one round mass; `lumps` are smaller layers off its middle."""
    y = y0
    for radius, height in layers:
        if radius < ROUND_FROM:
            m.box((cx - radius, y, cz - radius), (cx + radius, y + height, cz + radius), kind)
        else:
            # A wide layer is a core with four arms, so that its outline is round rather than
            # square; north and west first, south and east last, as they are seen.
            a, top = radius * CORE, y + height
            m.box((cx - a, y, cz - radius), (cx + a, top, cz - a), kind)
            m.box((cx - radius, y, cz - a), (cx - a, top, cz + a), kind)
            m.box((cx - a, y, cz - a), (cx + a, top, cz + a), kind)
            m.box((cx + a, y, cz - a), (cx + radius, top, cz + a), kind)
            m.box((cx - a, y, cz + a), (cx + a, top, cz + radius), kind)
        y += height
    for lx, lz, ly, radius, height in lumps:
        m.box((lx - radius, ly, lz - radius), (lx + radius, ly + height, lz + radius), kind)


def round_layers(radius, height, count, widest=0.45, least=0.4):
    """Layers of a round crown: thin, so that the steps between them read as one curve, widest
    a little below the middle and `least` of the widest at the top and the bottom."""
    layers = []
    for i in range(count):
        t = (i + 0.5) / count
        d = (t - widest) / (1.0 - widest if t > widest else widest)
        layers.append((radius * max(least, math.sqrt(max(0.0, 1.0 - d * d))), height / count))
    return layers


def dead_tree():
    m = Model(["deadwood", "bark"], 403)
    m.box(*around(-0.5, -0.5, 0.09, 0.0, 1.05), "deadwood")
    m.box((-0.85, 0.6, -0.55), (-0.41, 0.68, -0.47), "deadwood")
    m.box((-0.59, 0.85, -0.52), (-0.2, 0.92, -0.46), "deadwood")
    m.box((-0.55, 1.05, -0.55), (-0.47, 1.3, -0.47), "deadwood")
    return m


def berry_bush():
    m = Model(["berry", "leaf"], 404)
    dome(m, -0.5, -0.5, 0.0, round_layers(0.36, 0.42, 7, widest=0.4), "berry",
         lumps=[(-0.3, -0.35, 0.0, 0.16, 0.2)])
    return m


def hedge():
    m = Model(["leaf"], 405)
    m.box((-1.0, 0.0, -0.8), (0.0, 0.62, -0.2), "leaf")
    m.box((-0.8, 0.62, -0.7), (-0.2, 0.72, -0.3), "leaf")
    return m


def boulder():
    m = Model(["rock"], 406)
    m.box((-0.85, 0.0, -0.8), (-0.15, 0.42, -0.2), "rock")
    m.box((-0.7, 0.42, -0.7), (-0.3, 0.58, -0.35), "rock")
    m.box((-0.3, 0.0, -0.45), (-0.08, 0.2, -0.15), "rock")
    return m


def mossy_stone():
    m = Model(["moss"], 407)
    m.box((-0.8, 0.0, -0.75), (-0.2, 0.24, -0.25), "moss")
    m.box((-0.65, 0.24, -0.6), (-0.35, 0.32, -0.4), "moss")
    return m


def stalagmite():
    m = Model(["stone"], 411)
    for y, half, h in ((0.0, 0.3, 0.3), (0.3, 0.2, 0.35), (0.65, 0.12, 0.35), (1.0, 0.05, 0.25)):
        m.box(*around(-0.5, -0.5, half, y, y + h), "stone")
    return m


def wall(kind, direction, seed, height=1.0, thick=0.24):
    m = Model([kind], seed)
    lo, hi = -0.5 - thick / 2, -0.5 + thick / 2
    if direction in ("ew", "corner"):
        m.box((-1.0, 0.0, lo), (0.0, height, hi), kind)
    if direction in ("ns", "corner"):
        m.box((lo, 0.0, -1.0), (hi, height, lo if direction == "corner" else 0.0), kind)
        if direction == "corner":
            m.box((lo, 0.0, hi), (hi, height, 0.0), kind)
    if direction == "pillar":
        m.box(*around(-0.5, -0.5, 0.2, 0.0, height * 1.1), kind)
    return m


def rock_face(seed):
    m = Model(["rock"], seed)
    m.box((-1.0, 0.0, -0.85), (0.0, 0.9, -0.25), "rock")
    m.box((-0.9, 0.9, -0.75), (-0.15, 1.1, -0.35), "rock")
    return m


MODELS = {
    "dead_tree": dead_tree,
    "berry_bush": berry_bush, "hedge": hedge, "boulder": boulder, "mossy_stone": mossy_stone,
    "stalagmite": stalagmite,
    "stone_ew_0": lambda: wall("brick", "ew", 300), "stone_ew_1": lambda: wall("brick", "ew", 310),
    "stone_ns_0": lambda: wall("brick", "ns", 301), "stone_ns_1": lambda: wall("brick", "ns", 311),
    "stone_corner": lambda: wall("brick", "corner", 302),
    "stone_pillar": lambda: wall("brick", "pillar", 303),
    "timber_ew_0": lambda: wall("timber", "ew", 304), "timber_ew_1": lambda: wall("timber", "ew", 314),
    "timber_ns_0": lambda: wall("timber", "ns", 305), "timber_ns_1": lambda: wall("timber", "ns", 315),
    "rock_face_0": lambda: rock_face(306), "rock_face_1": lambda: rock_face(316),
}
ITEMS = {
    "300": ["stone_ew_0", "stone_ew_1"], "301": ["stone_ns_0", "stone_ns_1"],
    "302": ["stone_corner"], "303": ["stone_pillar"],
    "304": ["timber_ew_0", "timber_ew_1"], "305": ["timber_ns_0", "timber_ns_1"],
    "306": ["rock_face_0", "rock_face_1"],
    "403": ["dead_tree"],
    "404": ["berry_bush"], "405": ["hedge"], "406": ["boulder"], "407": ["mossy_stone"],
    "411": ["stalagmite"],
}
BY = {"301": "y", "305": "y"}
SWAY = {"berry_bush": (0.6, [16, 22]), "hedge": (0.4, [16, 20])}


def model_name(name):
    return "pieces/%s.glb" % name


def build():
    files = {}
    for name, make in MODELS.items():
        files[model_name(name)] = make().glb()
    items = {}
    for item, names in ITEMS.items():
        entry = {"piece": model_name(names[0])} if len(names) == 1 else \
            {"pieces": [model_name(n) for n in names]}
        if item in BY:
            entry["by"] = BY[item]
        items[item] = entry
    table = {
        "format": 1,
        "items": items,
        "frontal": [],
        "sway": {model_name(n): {"sway": s, "pivot_px": p} for n, (s, p) in SWAY.items()},
    }
    files["pieces.json"] = (json.dumps(table, indent=2) + "\n").encode("utf-8")
    return files


def main(argv):
    return committed.check_or_write(argv, "make_pieces", os.path.join(ROOT, "assets", "world3d"), build)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
