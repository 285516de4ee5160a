"""The flipbook import hooks, run as a step of the 3D effect art generator.

Two hooks for flipbook model files (binary glTF). The order hook keeps every mesh's vertices and
triangles in the order in which the model file lists them: our writers already lay them out in
that order and the game's reader keeps it, so the hook has nothing to redo. The pack hook turns a
frame model (frame nodes "q<n>") into a packed flipbook scene: a node "packs" whose holders
"p%04d" each merge a window of frames into one mesh for each layer word and solidness, every
vertex marked with its frame's place in the window (plus the window's width times its arrow).

Which model gets the pack hook is this step's import settings (`PACKED_PARTS`): the falling
arrows of every arrow-rain card (merged into one long book, each arrow with its ground pivot) and
the cell variants of every look with a "cells" table (packed in the windows that its cells
need). `pack_hook` packs any other model plainly in windows of 4.

`import_step(files, entries)` runs after every other part of the generator has added its files:
each model with the pack hook that came in as a frame model is read back and written packed; a
model that already came in packed must have been packed for the data the look file now gives.
The numbers follow the game's reader (content/flipbook_art.h): what is written here is what it
reads back, and the stored "made_for" lets the arrow-rain and nova readers refuse a model packed
for other data.
"""

import json
import math
import os
import re
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.dirname(HERE))

import books  # noqa: E402
from models.glb import Document  # noqa: E402

FRAMES = 4          # frames in a window of an arrow-rain or plain pack
CELL_STRIDE = 4
GRID_SLACK = 0.000001
PACKS = "packs"
FRAME_NAME = re.compile(r"^q(\d+)(_\d+)?$")
ARROW_PARTS = ("leaves", "area", "falls")
PACKED_PARTS = ("falls",)  # the arrow-rain parts given the pack hook; the others keep the order hook
SOLID_MATERIAL = "fx_pedra"


class ImportProblem(Exception):
    """A model that this step cannot pack as the look file asks."""


def rounded(v):
    """Rounded to the nearest whole number, halves away from zero."""
    return int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)


# --- timing (as the game's FlipbookPack computes it) ------------------------------------------

def grid_start(msec, phase_msec, fps):
    """The start of the frame-grid step at or before `msec`."""
    f = 1000.0 / fps
    return phase_msec + math.floor((msec - phase_msec) / f + GRID_SLACK) * f


def shift_of(born_msec, fps, phase_msec):
    """The grid steps between a rain's start and an arrow's birth."""
    return rounded((grid_start(born_msec, phase_msec, fps) - grid_start(0, phase_msec, fps)) * fps / 1000.0)


def made_for_arrows(arrows, fps, phase_msec):
    """What an arrow rain is packed for: [fps, phase], then each arrow's first, frames, birth,
    ground east and south, and its shift."""
    out = [float(fps), float(phase_msec)]
    for a in arrows:
        ground = a["ground_tiles"]
        out += [float(a["first"]), float(a["frames"]), float(a["born_msec"]), float(ground[0]), float(ground[1]),
                float(shift_of(a["born_msec"], fps, phase_msec))]
    return out


def cell_starts(tiles, variant):
    """The start msec of every cell of a variant, in file order: the fourth element of each cell
    that is a list of four numbers whose third, cut to a whole number, is the variant."""
    out = []
    for t in tiles:
        if not isinstance(t, list) or len(t) != 4:
            continue
        if not all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in t):
            continue
        if int(t[2]) == variant:
            out.append(float(t[3]))
    return out


def firsts(frames, width=FRAMES, stride=FRAMES):
    """The first frame of every window: 10 frames give [0, 4, 8], 4 or fewer [0]."""
    out = [0]
    while out[-1] + width < frames:
        out.append(out[-1] + stride)
    return out


def cell_frame(age, fps, phase, final, frames):
    """The floor-based frame of a cell `age` ms after its start: -1 before, `frames` once over."""
    if age < phase:
        return -1
    if final > 0 and age >= final:
        return frames - 1 if age < final + 1000.0 / fps else frames
    f = int(math.floor((age - phase) * fps / 1000.0))
    return min(f, frames - 2) if final > 0 else f


def windows_of(starts, fps, phase, final, frames, stride=CELL_STRIDE):
    """(width, change ages, windows): the narrowest windows from which every cell's frames show at
    once, and the ages at which the shown window changes; None when no width fits."""
    starts = sorted(starts)
    if not starts:
        return None
    lasts = final + 1000.0 / fps if final > 0 else phase + frames * 1000.0 / fps
    last_age = int(math.ceil(starts[-1] + lasts)) + 1
    for width in range(stride, frames + stride + 1):
        count = len(firsts(frames, width, stride))
        ages, windows, previous, fails = [], [], None, False
        for age in range(0, last_age + 1):
            latest, low, high = -1, frames, -1
            for start in starts:
                if age < start:
                    break
                f = cell_frame(age - start, fps, phase, final, frames)
                latest = f
                if 0 <= f < frames:
                    low, high = min(low, f), max(high, f)
            window = -1
            if high >= 0:
                window = min(max(latest, 0) // stride, count - 1)
                if low < window * stride or high >= window * stride + width:
                    fails = True
                    break
            if window != previous:
                ages.append(age)
                windows.append(window)
                previous = window
        if not fails:
            return width, ages, windows
    return None


def cells_made_for(starts, fps, phase, final, frames, stride=CELL_STRIDE):
    return [float(stride), float(fps), float(phase), float(final), float(frames)] + [float(s) for s in sorted(starts)]


# --- reading a model back ---------------------------------------------------------------------

def _mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(4)) for j in range(4)] for i in range(4)]


IDENTITY = [[1.0 if i == j else 0.0 for j in range(4)] for i in range(4)]


def _node_matrix(node, unit_scale=False):
    if "matrix" in node:
        m = node["matrix"]  # column-major
        return [[float(m[c * 4 + r]) for c in range(4)] for r in range(4)]
    tx, ty, tz = node.get("translation", (0.0, 0.0, 0.0))
    x, y, z, w = node.get("rotation", (0.0, 0.0, 0.0, 1.0))
    sx, sy, sz = (1.0, 1.0, 1.0) if unit_scale else node.get("scale", (1.0, 1.0, 1.0))
    r = [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
         [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
         [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]
    return [[r[0][0] * sx, r[0][1] * sy, r[0][2] * sz, tx],
            [r[1][0] * sx, r[1][1] * sy, r[1][2] * sz, ty],
            [r[2][0] * sx, r[2][1] * sy, r[2][2] * sz, tz],
            [0.0, 0.0, 0.0, 1.0]]


class Model:
    """A binary glTF file read plainly: its description and the values of its accessors."""

    def __init__(self, data):
        if len(data) < 20 or data[:4] != b"glTF":
            raise ImportProblem("not a binary glTF file")
        _, _, total = struct.unpack_from("<4sII", data, 0)
        length, kind = struct.unpack_from("<I4s", data, 12)
        if kind != b"JSON" or 20 + length > len(data):
            raise ImportProblem("no description chunk")
        self.gl = json.loads(data[20:20 + length].decode("utf-8"))
        self.binary = b""
        at = 20 + length
        if at + 8 <= len(data):
            blength, bkind = struct.unpack_from("<I4s", data, at)
            if bkind == b"BIN\0":
                self.binary = data[at + 8:at + 8 + blength]

    def values(self, index):
        acc = self.gl["accessors"][index]
        view = self.gl["bufferViews"][acc["bufferView"]]
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}[acc["type"]]
        code = {5126: "f", 5125: "I", 5123: "H", 5121: "B"}[acc["componentType"]]
        n = acc["count"] * width
        flat = struct.unpack_from("<%d%s" % (n, code), self.binary, view.get("byteOffset", 0) + acc.get("byteOffset", 0))
        if acc.get("normalized") and code == "B":
            flat = [v / 255.0 for v in flat]
        return [tuple(flat[i:i + width]) for i in range(0, n, width)] if width > 1 else list(flat)

    def node(self, i):
        return self.gl["nodes"][i]


def _material_keys():
    return {name: key for key, name in books.MATERIALS.items()}


def read_frames(data):
    """A frame model's frames read back as a books.Book (every mesh node placed by the product
    of its transforms up to the model's root, each frame's own scale taken as one), or None for a
    model that already holds packs. Frames are ordered by their number."""
    model = Model(data)
    nodes = model.gl.get("nodes", [])
    roots = model.gl.get("scenes", [{}])[model.gl.get("scene", 0)].get("nodes", [])
    if any(nodes[r].get("name") == PACKS for r in roots):
        return None
    found = []  # (number, node index, transform of its parent chain)

    def walk(i, above):
        node = nodes[i]
        m = FRAME_NAME.match(node.get("name", ""))
        if m:
            found.append((int(m.group(1)), len(found), i, above))
            return
        here = _mat_mul(above, _node_matrix(node))
        for c in node.get("children", []):
            walk(c, here)

    for r in roots:
        walk(r, IDENTITY)
    found.sort()
    keys = _material_keys()
    materials = model.gl.get("materials", [])
    book = books.Book(len(found))
    for f, (_, _, i, above) in enumerate(found):
        pieces = []

        def collect(j, at):
            node = nodes[j]
            here = _mat_mul(at, _node_matrix(node, unit_scale=j == i))
            if "mesh" in node:
                pieces.append((node, here))
            for c in node.get("children", []):
                collect(c, here)

        collect(i, above)
        for node, at in pieces:
            layer = node.get("name", "").split("_")
            if len(layer) < 2 or layer[1] not in books.LAYERS:
                raise ImportProblem("a mesh on no layer, %s" % node.get("name", ""))
            for prim in model.gl["meshes"][node["mesh"]]["primitives"][:1]:
                name = materials[prim["material"]]["name"] if "material" in prim else ""
                solid = name.startswith(SOLID_MATERIAL)
                key = keys.get(name, (layer[1], solid))
                s = book.on(f, key[0], key[1])
                base = len(s.positions)
                for p in model.values(prim["attributes"]["POSITION"]):
                    s.positions.append(tuple(sum(at[r][k] * (p[k] if k < 3 else 1.0) for k in range(4))
                                             for r in range(3)) if at != IDENTITY else tuple(p))
                if "COLOR_0" in prim["attributes"]:
                    s.colours += [tuple(c) for c in model.values(prim["attributes"]["COLOR_0"])]
                else:
                    s.colours += [(1.0, 1.0, 1.0, 1.0)] * (len(s.positions) - base)
                s.indices += [base + k for k in model.values(prim["indices"])]
    return book


def read_packs(data):
    """The named values of a packed model's "packs" node, or None for a frame model."""
    model = Model(data)
    nodes = model.gl.get("nodes", [])
    for r in model.gl.get("scenes", [{}])[model.gl.get("scene", 0)].get("nodes", []):
        if nodes[r].get("name") == PACKS:
            return nodes[r].get("extras", {})
    return None


# --- packing ----------------------------------------------------------------------------------

def pack(frames, width=FRAMES, stride=FRAMES):
    """Merges frames into windows. Each frame is a list of pieces (key, surface, arrow) with key
    (layer word, solid); gives one list a window of (key, merged surface, marks), a key each in
    order of first appearance, marks (frame - first) + width x arrow."""
    assert (width == stride == FRAMES) or width >= stride >= 1, "the windows would leave frames out"
    out = []
    for first in firsts(len(frames), width, stride):
        merged, order = {}, []
        for f in range(first, min(first + width, len(frames))):
            for key, s, arrow in frames[f]:
                if not s.indices:
                    continue
                books.gather(merged, order, key, s, float(f - first + width * arrow))
        out.append([(key,) + merged[key] for key in order])
    return out


def _pieces_of(book):
    return [[(key, surfaces[key], 0) for key in sorted(surfaces)] for surfaces in book.frames]


def merge_arrows(book, arrows, fps, phase_msec):
    """The falling arrows merged into one long book: (frames of pieces, pivots)."""
    shifts = [shift_of(a["born_msec"], fps, phase_msec) for a in arrows]
    length = max([s + int(a["frames"]) for s, a in zip(shifts, arrows)] + [0])
    frames = [[] for _ in range(length)]
    for f in range(length):
        for i, a in enumerate(arrows):
            k = f - shifts[i]
            if 0 <= k < int(a["frames"]):
                source = book.frames[int(a["first"]) + k]
                frames[f] += [(key, source[key], i) for key in sorted(source)]
    pivots = [[float(a["ground_tiles"][0]), float(a["ground_tiles"][1])] for a in arrows]
    return frames, pivots


def _laid_glb(windows, values):
    """The packed form: holders "p%04d" under "packs", each with a mesh node "%s_%s" (holder,
    layer word) for each merged mesh."""
    doc = Document()
    mats = books._materials(doc)
    holders = []
    for w, window in enumerate(windows):
        children = []
        for key, into, marks in window:
            holder = "p%04d" % w
            mesh = books._add_surface_mesh(doc, "%s_%s%s" % (holder, key[0], "_solid" if key[1] else ""),
                                           into, mats[key], marks)
            children.append(doc.add_node("%s_%s" % (holder, key[0]), mesh=mesh))
        holders.append(doc.add_node("p%04d" % w, children=children))
    doc.add_root(doc.add_node(PACKS, children=holders, extras=values))
    return doc.bytes()


def plain_glb(book, arrows=None, fps=0, phase_msec=0.0):
    """A book packed plainly in windows of 4, or as an arrow rain when its arrows are given."""
    if arrows is None:
        frames, pivots, made_for = _pieces_of(book), [[0.0, 0.0]], []
    else:
        frames, pivots = merge_arrows(book, arrows, fps, phase_msec)
        made_for = made_for_arrows(arrows, fps, phase_msec)
        if len(pivots) > 32:
            raise ImportProblem("%d arrows, past the 32 pivots the packed shaders take" % len(pivots))
    return _laid_glb(pack(frames), {"pack": FRAMES, "frames": len(frames), "source_frames": len(book.frames),
                                    "pivots": pivots, "made_for": made_for})


def cells_glb(book, starts, fps, phase_msec=0.0, final_msec=0.0):
    """A cell variant packed in the windows its cells need; None when no window holds them."""
    n = len(book.frames)
    found = windows_of(starts, fps, phase_msec, final_msec, n, CELL_STRIDE)
    if found is None:
        return None
    width, ages, windows = found
    return _laid_glb(pack(_pieces_of(book), width, CELL_STRIDE),
                     {"pack": width, "stride": CELL_STRIDE, "frames": n, "source_frames": n, "pivots": [[0.0, 0.0]],
                      "made_for": cells_made_for(starts, fps, phase_msec, final_msec, n, CELL_STRIDE),
                      "windows_at": ages, "windows": windows})


def _number(entry, key):
    v = entry.get(key, 0) if isinstance(entry, dict) else 0
    return v if isinstance(v, (int, float)) and not isinstance(v, bool) else 0


def plan_of(scene, looks):
    """How the pack hook packs the model at `scene`, by the look data:
    ("arrows", card, part entry), ("plain", card, part entry), ("cells", variant entry, starts)
    or ("plain", None, None)."""
    rain = looks.get("arrow_rain") if isinstance(looks, dict) else None
    for card in (rain.get("cards", []) if isinstance(rain, dict) else []):
        parts = card.get("parts", {}) if isinstance(card, dict) else {}
        for name in ARROW_PARTS:
            part = parts.get(name) if isinstance(parts, dict) else None
            if isinstance(part, dict) and part.get("scene") == scene:
                return ("arrows" if name == "falls" else "plain"), card, part
    for entry in (looks.values() if isinstance(looks, dict) else []):
        cells = entry.get("cells") if isinstance(entry, dict) else None
        if not isinstance(cells, dict) or not isinstance(cells.get("variants"), list):
            continue
        for v, variant in enumerate(cells["variants"]):
            if isinstance(variant, dict) and variant.get("scene") == scene:
                return "cells", variant, cell_starts(cells.get("tiles", []), v)
    return "plain", None, None


def pack_hook(book, scene, looks, log=print):
    """The pack hook: the packed form of a book at `scene`, as the look data asks; a cell variant
    that no window holds comes back in the frame form, with a logged line."""
    how, entry, extra = plan_of(scene, looks)
    if how == "cells":
        fps = int(_number(entry, "fps"))
        data = cells_glb(book, extra, fps, _number(entry, "phase_msec"), _number(entry, "final_msec"))
        if data is None:
            log("Flipbook pack import: %s: no window holds its cells' frames; not packed" % scene)
            return books.frame_glb(book)
        return data
    if how == "arrows":
        return plain_glb(book, entry.get("arrows", []), int(_number(extra, "fps")), _number(entry, "phase_msec"))
    return plain_glb(book)


def wanted_made_for(scene, looks):
    """What a model with the pack hook must have been packed for, or None when nothing is asked."""
    how, entry, extra = plan_of(scene, looks)
    if how == "cells":
        n = int(_number(entry, "frames"))
        return cells_made_for(extra, int(_number(entry, "fps")), _number(entry, "phase_msec"),
                              _number(entry, "final_msec"), n)
    if how == "arrows":
        return made_for_arrows(entry.get("arrows", []), int(_number(extra, "fps")), _number(entry, "phase_msec"))
    return None


def hooked_scenes(looks):
    """The models given the pack hook by the import settings, in look order."""
    out = []
    for name in sorted(looks):
        entry = looks[name]
        if name == "arrow_rain" and isinstance(entry, dict):
            for card in entry.get("cards", []):
                for part in PACKED_PARTS:
                    scene = card.get("parts", {}).get(part, {}).get("scene")
                    if isinstance(scene, str) and scene not in out:
                        out.append(scene)
        cells = entry.get("cells") if isinstance(entry, dict) else None
        if isinstance(cells, dict):
            for variant in cells.get("variants", []):
                scene = variant.get("scene") if isinstance(variant, dict) else None
                if isinstance(scene, str) and scene not in out:
                    out.append(scene)
    return out


def _same(a, b):
    return len(a) == len(b) and all(round(x * 1000) == round(y * 1000) for x, y in zip(a, b))


def import_step(files, entries, log=print):
    """Packs every model with the pack hook that came in as a frame model; a model that came in
    packed must match what the look data asks (else ImportProblem). Gives the packed scenes."""
    packed = []
    for scene in hooked_scenes(entries):
        data = files.get(scene)
        if data is None:
            continue
        done = read_packs(data)
        if done is not None:
            wanted = wanted_made_for(scene, entries)
            if wanted is not None and not _same(done.get("made_for", []), wanted):
                raise ImportProblem("%s was packed for other data than the look file gives" % scene)
            continue
        files[scene] = pack_hook(read_frames(data), scene, entries, log)
        packed.append(scene)
    return packed
