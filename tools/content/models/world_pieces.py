"""Small world pieces: 3D models that the world flattens into 2D textured triangles.

Each piece is one node "body" holding a mesh of one surface, whose material has an albedo
picture (procedural pixel art from the master palette, shaded and outlined, nearest sampled).
Units are tiles: x east, y up, z south; the piece stands on the tile whose bottom-right corner
is the model's origin, so its footprint lies within x and z from -1 to 0.

    barrel  a hooped barrel with a lid
    crate   a braced plank crate
    tree    a small fir on a trunk (a swaying piece)
"""

import math

from lib import palette
from lib import picture
from models.glb import Document
from models.mesh import MeshData

WHITE = (1.0, 1.0, 1.0, 1.0)


def _paint(w, h, colour_at):
    rgba = bytearray()
    for y in range(h):
        for x in range(w):
            r, g, b = colour_at(x, y)[:3]
            rgba += bytes((r, g, b, 255))
    return rgba


def _png(w, h, rgba):
    from lib import png
    return png.encode_rgba(w, h, bytes(rgba))


# --- pictures --------------------------------------------------------------------------------

def staves_and_lid():
    """64 x 32: the barrel's side (staves with two hoops) on the left, its lid on the right."""
    wood = palette.ramp("wood")
    metal = palette.ramp("metal")

    def at(x, y):
        if x < 32:
            stave = x // 4
            if x % 4 == 0:
                return wood[0]  # the joint between staves
            if 5 <= y <= 7 or 24 <= y <= 26:
                shade = 3 if y in (5, 24) else 1 if y in (7, 26) else 2
                return metal[shade]
            grain = picture.fractal_noise(x * 0.35, y * 0.12 + stave * 3.1, 7)
            bulge = 1.0 - abs(y - 15.5) / 20.0  # the belly catches more light
            return picture.pick_step(wood[1:], 0.25 + 0.45 * grain * bulge + 0.15 * (x % 4 == 1), x, y)
        lx, ly = x - 32, y
        d = math.hypot(lx - 15.5, ly - 15.5)
        if d > 15.5:
            return wood[0]
        if d > 13.5:
            return metal[2] if ly < 16 else metal[1]
        if lx % 8 == 0:
            return wood[1]
        grain = picture.fractal_noise(lx * 0.12, ly * 0.4, 11)
        return picture.pick_step(wood[2:], 0.3 + 0.5 * grain, lx, ly)
    return _png(64, 32, _paint(64, 32, at))


def planks():
    """32 x 32: a crate side of three planks in a frame, braced corner to corner."""
    wood = palette.ramp("wood")

    def at(x, y):
        if x in (0, 31) or y in (0, 31):
            return wood[0]
        if x <= 3 or x >= 28 or y <= 3 or y >= 28:
            light = x <= 3 and y < 28 or y <= 3
            return wood[4] if light and (x in (1,) or y in (1,)) else wood[3] if light else wood[2]
        if abs(x - y) <= 2:
            return wood[0] if abs(x - y) == 2 and x > y else wood[3]
        if (y - 4) % 8 == 7:
            return wood[1]
        grain = picture.fractal_noise(x * 0.1, y * 0.5, 3)
        return picture.pick_step(wood[1:4], 0.35 + 0.5 * grain, x, y)
    return _png(32, 32, _paint(32, 32, at))


def bark_and_needles():
    """64 x 32: bark on the left, fir needles on the right (lighter towards the top)."""
    wood = palette.ramp("wood")
    leaves = palette.ramp("foliage")

    def at(x, y):
        if x < 32:
            streak = picture.fractal_noise(x * 0.6, y * 0.08, 5)
            return picture.pick_step(wood[:4], 0.2 + 0.6 * streak, x, y)
        lx = x - 32
        tuft = picture.fractal_noise(lx * 0.3, y * 0.3, 9, octaves=2)
        light = 1.0 - y / 31.0
        if (lx + y * 3) % 11 == 0 and y % 4 == 1:
            return leaves[4]  # needle tips
        return picture.pick_step(leaves, 0.1 + 0.5 * light + 0.35 * tuft, lx, y)
    return _png(64, 32, _paint(64, 32, at))


# --- pieces ----------------------------------------------------------------------------------

def _piece(name, mesh_data, picture_bytes):
    doc = Document()
    pic = doc.add_picture(picture_bytes, name)
    mat = doc.add_material(name, albedo=pic)
    mesh = doc.add_mesh(name, [(mesh_data, mat)])
    body = doc.add_node("body", mesh=mesh)
    doc.add_root(doc.add_node(name, children=[body]))
    return doc.bytes()


def barrel():
    m = MeshData().in_region(0.0, 0.0, 0.5, 1.0)
    m.frustum((-0.5, 0.0, -0.5), 0.28, 0.28, 0.62, WHITE, sides=12, lid=(0.5, 0.0, 1.0, 1.0))
    return _piece("barrel", m, staves_and_lid())


def crate():
    m = MeshData()
    m.box((-0.86, 0.0, -0.86), (-0.14, 0.64, -0.14), WHITE)
    return _piece("crate", m, planks())


def tree():
    m = MeshData().in_region(0.0, 0.0, 0.5, 1.0)
    m.frustum((-0.5, 0.0, -0.5), 0.09, 0.07, 0.45, WHITE, sides=6)
    m.in_region(0.5, 0.0, 1.0, 1.0)
    for base, radius, height in ((0.3, 0.42, 0.55), (0.62, 0.33, 0.5), (0.92, 0.22, 0.45)):
        m.frustum((-0.5, base, -0.5), radius, 0.0, height, WHITE, sides=8)
    return _piece("tree", m, bark_and_needles())


PIECES = {"world/barrel.glb": barrel, "world/crate.glb": crate, "world/tree.glb": tree}
