"""Flipbooks: frames of vertex-coloured meshes, built from a few shaded primitives, and written as
binary glTF in the frame form that the game's flipbook reader takes (the packed form is written by
flipbook_import.py).

Model space: one unit a tile, x east, y up, z south; a book is modelled facing south (+z) unless
it is turned. Each frame holds up to one surface for each layer word and solidness:
    "luz"   glowing pieces drawn over the figures (additive look; material "fx_luz"),
    "pedra" solid pieces (material "fx_pedra_stone"), lit and outlined by the stage,
    "tras"  glowing pieces on the ground under the figures (material "fx_tras").
Every primitive takes palette colours (sRGB bytes) and an alpha, and writes linear colours.
"""

import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from lib import palette  # noqa: E402
from models.glb import Document  # noqa: E402
from models.mesh import linear  # noqa: E402

LAYERS = ("luz", "pedra", "tras")
MATERIALS = {("luz", False): "fx_luz", ("tras", False): "fx_tras", ("pedra", True): "fx_pedra_stone",
             ("luz", True): "fx_pedra_glass", ("tras", True): "fx_pedra_ground"}

# Element ramps, darkest first: the palette's own, and two mixed from its steps.
ELEMENTS = {
    "fire": palette.ramp("fire"), "ice": palette.ramp("ice"), "energy": palette.ramp("energy"),
    "poison": palette.ramp("poison"), "holy": palette.ramp("holy"), "death": palette.ramp("death"),
    "blood": palette.ramp("blood") + [palette.step("cloth_red", 4)], "earth": palette.ramp("earth"),
    "water": palette.ramp("water"), "nature": palette.ramp("grass"),
    "wind": [palette.step("stone", 1), palette.step("stone", 3), palette.step("ice", 2),
             palette.step("ice", 3), palette.step("ice", 4)],
    "metal": palette.ramp("metal"), "bone": palette.ramp("bone"), "wood": palette.ramp("wood"),
    "stone": palette.ramp("stone"),
    "gold": palette.ramp("gold"),
}


def tone(element, i, alpha=1.0):
    """Step i of an element's ramp (negative counts from the light end) as linear RGBA."""
    r = ELEMENTS[element]
    if element == "death" and i < 0:
        i -= 1  # death glows dim: its light steps are the violet ones, never the pale
    return linear(r[max(-len(r), min(len(r) - 1, i))], max(0.0, min(1.0, alpha)))


class Rng:
    """A small deterministic generator (an LCG), so the same book comes out on every machine."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 12345) & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0

    def between(self, a, b):
        return a + (b - a) * self.next()


def seed_of(name):
    h = 2166136261
    for ch in name.encode("ascii"):
        h = ((h ^ ch) * 16777619) & 0xFFFFFFFF
    return h


class Surface:
    def __init__(self):
        self.positions = []
        self.colours = []
        self.indices = []

    def vertex(self, p, c):
        self.positions.append((float(p[0]), float(p[1]), float(p[2])))
        self.colours.append(tuple(float(v) for v in c))
        return len(self.positions) - 1

    def tri(self, a, b, c, ca, cb=None, cc=None):
        i = self.vertex(a, ca)
        j = self.vertex(b, cb or ca)
        k = self.vertex(c, cc or cb or ca)
        self.indices += [i, j, k]

    def quad(self, a, b, c, d, ca, cb=None, cc=None, cd=None):
        cb = cb or ca
        cc = cc or cb
        cd = cd or cc
        i = [self.vertex(a, ca), self.vertex(b, cb), self.vertex(c, cc), self.vertex(d, cd)]
        self.indices += [i[0], i[1], i[2], i[0], i[2], i[3]]


def gather(merged, order, key, s, mark):
    """Appends surface s to the surface of key in merged ({key: (Surface, marks)}), each of its
    vertices marked with mark; a key met for the first time joins order."""
    if key not in merged:
        merged[key] = (Surface(), [])
        order.append(key)
    into, marks = merged[key]
    base = len(into.positions)
    into.positions += s.positions
    into.colours += s.colours
    marks += [mark] * len(s.positions)
    into.indices += [base + i for i in s.indices]


class Book:
    """A flipbook in the making: `frames` frames of surfaces keyed by (layer word, solid)."""

    def __init__(self, frames):
        self.frames = [dict() for _ in range(frames)]

    def on(self, f, layer="luz", solid=False):
        return self.frames[f].setdefault((layer, solid), Surface())

    def turned(self, dx, dz):
        """A copy turned so that south (+z) points along (dx, dz)."""
        out = Book(len(self.frames))
        for f, surfaces in enumerate(self.frames):
            for key, s in surfaces.items():
                t = out.frames[f].setdefault(key, Surface())
                t.positions = [(x * dz + z * dx, y, -x * dx + z * dz) for x, y, z in s.positions]
                t.colours = list(s.colours)
                t.indices = list(s.indices)
        return out

    def triangles(self):
        return sum(len(s.indices) // 3 for fr in self.frames for s in fr.values())


# --- primitives ----------------------------------------------------------------------------------

def ease_out(t):
    return 1 - (1 - t) * (1 - t)


def life(t, peak=0.3):
    """0 to 1 by `peak`, then back to 0 at 1: how bright a piece is over its book."""
    if t < peak:
        return 0.35 + 0.65 * t / peak
    return max(0.0, 1 - (t - peak) / (1 - peak))


def disc(s, centre, radius, c_in, c_out, seg=12, y_up=True, a0=0.0, a1=2 * math.pi):
    """A flat disc (or sector) on the ground (y_up) or standing facing south."""
    cx, cy, cz = centre
    for k in range(seg):
        t0 = a0 + (a1 - a0) * k / seg
        t1 = a0 + (a1 - a0) * (k + 1) / seg
        if y_up:
            p0 = (cx + radius * math.sin(t0), cy, cz + radius * math.cos(t0))
            p1 = (cx + radius * math.sin(t1), cy, cz + radius * math.cos(t1))
        else:
            p0 = (cx + radius * math.cos(t0), cy + radius * math.sin(t0), cz)
            p1 = (cx + radius * math.cos(t1), cy + radius * math.sin(t1), cz)
        s.tri(centre, p0, p1, c_in, c_out, c_out)


def ring(s, centre, r0, r1, c_in, c_out, seg=16, y_up=True, a0=0.0, a1=2 * math.pi):
    """A flat ring from radius r0 to r1 (a sector of it from angle a0 to a1)."""
    cx, cy, cz = centre
    for k in range(seg):
        pts = []
        for t in (a0 + (a1 - a0) * k / seg, a0 + (a1 - a0) * (k + 1) / seg):
            for r in (r0, r1):
                if y_up:
                    pts.append((cx + r * math.sin(t), cy, cz + r * math.cos(t)))
                else:
                    pts.append((cx + r * math.cos(t), cy + r * math.sin(t), cz))
        s.quad(pts[0], pts[2], pts[3], pts[1], c_in, c_in, c_out, c_out)


def star_edges(r_out, r_in, points, turn=0.0):
    """(t0, r0, t1, r1) of each edge of a star's outline, the angle and radius of its two ends:
    points tips at r_out between notches at r_in, the first tip at the angle turn."""
    n = points * 2
    for k in range(n):
        yield (turn + 2 * math.pi * k / n, r_out if k % 2 == 0 else r_in,
               turn + 2 * math.pi * (k + 1) / n, r_in if k % 2 == 0 else r_out)


def star(s, centre, r_out, r_in, points, c_core, c_tip, turn=0.0, depth_axis=False):
    """A flat star standing facing south (or facing east with depth_axis) with a bright core."""
    cx, cy, cz = centre
    for t0, r0, t1, r1 in star_edges(r_out, r_in, points, turn):
        if depth_axis:
            p0 = (cx, cy + r0 * math.sin(t0), cz + r0 * math.cos(t0))
            p1 = (cx, cy + r1 * math.sin(t1), cz + r1 * math.cos(t1))
        else:
            p0 = (cx + r0 * math.cos(t0), cy + r0 * math.sin(t0), cz)
            p1 = (cx + r1 * math.cos(t1), cy + r1 * math.sin(t1), cz)
        s.tri(centre, p0, p1, c_core, c_tip if r0 == r_out else c_core, c_tip if r1 == r_out else c_core)


def spike(s, base, tip, width, c_base, c_tip):
    """A thin blade from base to tip, as two crossed triangles so it shows from any side."""
    bx, by, bz = base
    tx, ty, tz = tip
    dx, dy, dz = tx - bx, ty - by, tz - bz
    length = math.sqrt(dx * dx + dy * dy + dz * dz) or 1.0
    # Two sideways axes across the blade.
    ax = (-dz / length, 0.0, dx / length) if abs(dy) < 0.99 * length else (1.0, 0.0, 0.0)
    bxv = (dy * ax[2] - dz * ax[1], dz * ax[0] - dx * ax[2], dx * ax[1] - dy * ax[0])
    bl = math.sqrt(sum(v * v for v in bxv)) or 1.0
    bxv = tuple(v / bl for v in bxv)
    for side in (ax, bxv):
        w = width / 2
        s.tri((bx - side[0] * w, by - side[1] * w, bz - side[2] * w),
              (bx + side[0] * w, by + side[1] * w, bz + side[2] * w), tip, c_base, c_base, c_tip)


def gem(s, centre, r, c_top, c_side, c_bottom, height=1.0, turn=0.0):
    """An octahedron: a glowing ball, a rock chip or a mote."""
    cx, cy, cz = centre
    top = (cx, cy + r * height, cz)
    bottom = (cx, cy - r * height, cz)
    ring_pts = [(cx + r * math.cos(turn + k * math.pi / 2), cy, cz + r * math.sin(turn + k * math.pi / 2))
                for k in range(4)]
    for k in range(4):
        a, b = ring_pts[k], ring_pts[(k + 1) % 4]
        s.tri(top, a, b, c_top, c_side, c_side)
        s.tri(bottom, b, a, c_bottom, c_side, c_side)


def rock(s, centre, r, element, rng, lift=1.0):
    """A shaded rock: an octahedron squashed and jittered, lit from the top left."""
    cx, cy, cz = centre
    pts = []
    for k in range(5):
        t = 2 * math.pi * k / 5 + rng.between(-0.3, 0.3)
        rr = r * rng.between(0.75, 1.1)
        pts.append((cx + rr * math.cos(t), cy + r * 0.15 * rng.between(-1, 1), cz + rr * math.sin(t)))
    top = (cx + rng.between(-0.2, 0.2) * r, cy + r * lift * rng.between(0.9, 1.3), cz)
    bottom = (cx, cy - r * 0.6, cz)
    for k in range(5):
        a, b = pts[k], pts[(k + 1) % 5]
        lit = 3 if (a[0] + b[0]) / 2 < cx or (a[2] + b[2]) / 2 < cz else 2
        s.tri(top, b, a, tone(element, 4 if lit == 3 else 3), tone(element, lit), tone(element, lit))
        s.tri(bottom, a, b, tone(element, 1), tone(element, 1), tone(element, 1))


def column(s, base, radius, height, c_bottom, c_top, sides=8, top_radius=None):
    bx, by, bz = base
    top_radius = radius if top_radius is None else top_radius
    for k in range(sides):
        t0 = 2 * math.pi * k / sides
        t1 = 2 * math.pi * (k + 1) / sides
        a = (bx + radius * math.cos(t0), by, bz + radius * math.sin(t0))
        b = (bx + radius * math.cos(t1), by, bz + radius * math.sin(t1))
        c = (bx + top_radius * math.cos(t1), by + height, bz + top_radius * math.sin(t1))
        d = (bx + top_radius * math.cos(t0), by + height, bz + top_radius * math.sin(t0))
        s.quad(a, b, c, d, c_bottom, c_bottom, c_top, c_top)


def ribbon(s, points, width, colours):
    """A strip through points, widened upward (so it faces the tilted camera)."""
    for k in range(len(points) - 1):
        (ax, ay, az), (bx, by, bz) = points[k], points[k + 1]
        wa = width * (k / max(1, len(points) - 1) * 0.6 + 0.4)
        wb = width * ((k + 1) / max(1, len(points) - 1) * 0.6 + 0.4)
        s.quad((ax, ay - wa / 2, az), (bx, by - wb / 2, bz), (bx, by + wb / 2, bz), (ax, ay + wa / 2, az),
               colours[k], colours[k + 1], colours[k + 1], colours[k])


def leaf(s, centre, size, turn, c_light, c_dark):
    """A leaf: a diamond with a lit and a shaded half."""
    cx, cy, cz = centre
    ux, uz = math.cos(turn), math.sin(turn)
    tip = (cx + ux * size, cy + size * 0.3, cz + uz * size)
    back = (cx - ux * size, cy - size * 0.3, cz - uz * size)
    side_a = (cx - uz * size * 0.4, cy + size * 0.2, cz + ux * size * 0.4)
    side_b = (cx + uz * size * 0.4, cy - size * 0.2, cz - ux * size * 0.4)
    s.tri(back, tip, side_a, c_light, c_light, c_light)
    s.tri(back, side_b, tip, c_dark, c_dark, c_dark)


# --- writing -------------------------------------------------------------------------------------

def _round(v):
    return float("%.5g" % v)


def _add_surface_mesh(doc, name, s, material, marks=None):
    """One mesh of one surface: positions, colours as normalised bytes, the frame marks when
    given; vertices that agree in every channel are shared."""
    index = {}
    positions, colours, kept_marks, indices = [], [], [], []
    for i, p in enumerate(s.positions):
        pos = tuple(_round(c) for c in p)
        col = tuple(max(0, min(255, int(round(c * 255)))) for c in s.colours[i])
        key = (pos, col, marks[i] if marks is not None else 0.0)
        if key not in index:
            index[key] = len(positions)
            positions.append(pos)
            colours.append(col)
            kept_marks.append(key[2])
        indices.append(index[key])
    remap = [indices[i] for i in s.indices]
    attrs = {"POSITION": doc._accessor(positions, "VEC3", 3, target=34962, bounds=True),
             "COLOR_0": doc._accessor(colours, "VEC4", 4, component=5121, target=34962, normalized=True)}
    if marks is not None:
        attrs["_MARK"] = doc._accessor(kept_marks, "SCALAR", 1, target=34962)
    component = 5125 if len(positions) > 65535 else 5123
    prim = {"attributes": attrs, "mode": 4, "material": material,
            "indices": doc._accessor(remap, "SCALAR", 1, component, 34963)}
    meshes = doc._list("meshes")
    meshes.append({"name": name, "primitives": [prim]})
    return len(meshes) - 1


def _materials(doc):
    out = {}
    for key, name in MATERIALS.items():
        glow = name != "fx_pedra_stone"
        out[key] = doc.add_material(name, base_colour=(1, 1, 1, 1), blend=glow, double_sided=True, unlit=glow)
    return out


def frame_glb(book):
    """The frame form: frame nodes "q0".."q<n-1>" (all but the first hidden by a zero scale),
    each holding a mesh node "f<i>_<layer word>" for each of its surfaces."""
    doc = Document()
    mats = _materials(doc)
    for f, surfaces in enumerate(book.frames):
        children = []
        for key in sorted(surfaces):
            layer, solid = key
            s = surfaces[key]
            if not s.indices:
                continue
            mesh = _add_surface_mesh(doc, "f%d_%s%s" % (f, layer, "_solid" if solid else ""), s, mats[key])
            children.append(doc.add_node("f%d_%s" % (f, layer), mesh=mesh))
        frame = doc.add_node("q%d" % f, scale=None if f == 0 else (0, 0, 0), children=children)
        doc.add_root(frame)
    return doc.bytes()
