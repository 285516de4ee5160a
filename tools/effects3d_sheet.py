#!/usr/bin/env python3
"""Draws the default 3D effect looks onto contact sheets, so their art can be judged at a glance.

    python3 tools/effects3d_sheet.py [OUT_DIR] [--frames 4] [--only NAME,NAME] [--by-kind]

Reads data/effect_looks.json and the flipbook models it names (frame form and packed form alike,
as the game reads them), and draws each look's frames as the game's camera sees them (tilted 54
degrees, a tile 32 px, shown at 2x) over a dark checked ground with the look's tile outlined:
glowing pieces add their light, solid pieces cover. Ways looks show their east and south books,
crowns their marks, the aura its start, loop and end. Particle looks are drawn from their sprays
at a few ages (each particle where its spans' middle values put it), and the particle sheet is
shown at 4x. Sheets: OUT_DIR/effects3d_flipbooks.png, effects3d_ways.png, effects3d_more.png
(crowns, aura, particle looks and the particle sheet). OUT_DIR defaults to build/contact_sheet.

With --by-kind the sheet is laid out as the game starts the looks: one row for each effect kind,
missile, aura, spell cone, nova, wave and burst of data/effect_art.json that plays a look,
labelled "what -> look" and drawn as that entry starts it (a ways look shows the book of the
facing the entry gives, or of the east and south facings the caster may face), in
OUT_DIR/effects3d_by_kind.png. Looks of kinds this script cannot draw (missiles, rains, charges
and the other looks built in code) are listed by name on standard output.
"""

import argparse
import json
import math
import os
import struct
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools", "content"))

from lib import palette, png  # noqa: E402
from lib.picture import Picture  # noqa: E402

SIN_TILT, COS_TILT = 0.809017, 0.587785
TILE = 32
SCALE = 2
CELL_TILES = (3.0, 2.6)
LABEL_H = 12

# --- reading the models ---------------------------------------------------------------------------


def read_glb(path):
    with open(path, "rb") as f:
        data = f.read()
    n = struct.unpack_from("<I", data, 12)[0]
    gl = json.loads(data[20:20 + n].decode("ascii"))
    binary = data[20 + n + 8:]
    return gl, binary


def accessor(gl, binary, i):
    a = gl["accessors"][i]
    v = gl["bufferViews"][a["bufferView"]]
    width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}[a["type"]]
    fmt = {5126: "f", 5125: "I", 5123: "H", 5121: "B"}[a["componentType"]]
    count = a["count"] * width
    values = struct.unpack_from("<%d%s" % (count, fmt), binary, v.get("byteOffset", 0) + a.get("byteOffset", 0))
    if a.get("normalized"):
        values = [x / 255.0 for x in values]
    return [tuple(values[k:k + width]) for k in range(0, count, width)]


def surfaces_of(gl, binary, mesh_index):
    out = []
    for prim in gl["meshes"][mesh_index]["primitives"]:
        pos = accessor(gl, binary, prim["attributes"]["POSITION"])
        col = accessor(gl, binary, prim["attributes"]["COLOR_0"])
        marks = accessor(gl, binary, prim["attributes"]["_MARK"]) if "_MARK" in prim["attributes"] else None
        idx = [i[0] for i in accessor(gl, binary, prim["indices"])]
        name = gl["materials"][prim["material"]]["name"]
        out.append((pos, col, marks, idx, name.startswith("fx_pedra")))
    return out


def frames_of(path, count):
    """[frame] of [(positions, colours, indices, solid)], from either form."""
    gl, binary = read_glb(path)
    nodes = gl["nodes"]
    roots = gl["scenes"][0]["nodes"]
    packs = [i for i in roots if nodes[i]["name"] == "packs"]
    frames = [[] for _ in range(count)]
    if packs:
        p = nodes[packs[0]]
        width = p["extras"]["pack"]
        stride = p["extras"].get("stride", width)
        for w, h in enumerate(p.get("children", [])):
            for c in nodes[h].get("children", []):
                for pos, col, marks, idx, solid in surfaces_of(gl, binary, nodes[c]["mesh"]):
                    for f in range(width):
                        frame = w * stride + f
                        if frame >= count:
                            continue
                        keep = [idx[k:k + 3] for k in range(0, len(idx), 3) if marks[idx[k]][0] == f]
                        frames[frame].append((pos, col, [i for t in keep for i in t], solid))
        return frames
    for i in roots:
        name = nodes[i]["name"]
        if not name.startswith("q"):
            continue
        f = int(name[1:].split("_")[0])
        for c in nodes[i].get("children", []):
            for pos, col, _, idx, solid in surfaces_of(gl, binary, nodes[c]["mesh"]):
                frames[f].append((pos, col, idx, solid))
    return frames


# --- drawing -------------------------------------------------------------------------------------

def to_srgb(c):
    c = max(0.0, min(1.0, c))
    return 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055


def to_linear(c):
    c = c / 255.0
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


class Cell:
    """A linear-light picture of one frame over the ground."""

    def __init__(self, w, h, origin):
        self.w, self.h = w, h
        self.ox, self.oy = origin
        dark, mid = palette.step("grass", 0), palette.step("grass", 1)
        self.px = []
        for y in range(h):
            for x in range(w):
                gx = int(math.floor((x - self.ox) / (TILE * SCALE) + 0.5))
                gy = int(math.floor((y - self.oy) / (TILE * SCALE * SIN_TILT) + 0.5))
                c = dark if (gx + gy) % 2 else mid
                edge = (gx == 0 and gy == 0 and
                        (abs((x - self.ox) / (TILE * SCALE)) > 0.47 or
                         abs((y - self.oy) / (TILE * SCALE * SIN_TILT)) > 0.47))
                if edge:
                    c = palette.step("stone", 3)
                self.px.append([to_linear(c[0]), to_linear(c[1]), to_linear(c[2])])

    def screen(self, p):
        x, y, z = p
        return (self.ox + x * TILE * SCALE, self.oy + (z * SIN_TILT - y * COS_TILT) * TILE * SCALE)

    def triangle(self, pts, cols, solid):
        (ax, ay), (bx, by), (cx, cy) = pts
        area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax)
        if abs(area) < 1e-9:
            return
        x0, x1 = max(0, int(min(ax, bx, cx))), min(self.w - 1, int(max(ax, bx, cx)) + 1)
        y0, y1 = max(0, int(min(ay, by, cy))), min(self.h - 1, int(max(ay, by, cy)) + 1)
        for y in range(y0, y1 + 1):
            py = y + 0.5
            for x in range(x0, x1 + 1):
                px = x + 0.5
                w0 = ((bx - px) * (cy - py) - (by - py) * (cx - px)) / area
                w1 = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) / area
                w2 = 1 - w0 - w1
                if w0 < 0 or w1 < 0 or w2 < 0:
                    continue
                c = [w0 * cols[0][k] + w1 * cols[1][k] + w2 * cols[2][k] for k in range(4)]
                d = self.px[y * self.w + x]
                if solid:
                    for k in range(3):
                        d[k] = d[k] * (1 - c[3]) + c[k] * c[3]
                else:
                    for k in range(3):
                        d[k] += c[k] * c[3] * 1.2

    def draw(self, surfaces):
        tris = []
        for pos, col, idx, solid in surfaces:
            for k in range(0, len(idx), 3):
                t = idx[k:k + 3]
                depth = sum(-SIN_TILT * pos[i][1] - COS_TILT * pos[i][2] for i in t) / 3
                tris.append((solid, -depth if solid else 0, [pos[i] for i in t], [col[i] for i in t]))
        # Solid pieces far to near, then the glow added over them.
        tris.sort(key=lambda t: (not t[0], t[1]))
        for solid, _, pts, cols in tris:
            self.triangle([self.screen(p) for p in pts], cols, solid)

    def disc(self, p, radius, colour, alpha, add=True):
        sx, sy = self.screen(p)
        r = max(1.0, radius * TILE * SCALE)
        for y in range(max(0, int(sy - r)), min(self.h, int(sy + r) + 1)):
            for x in range(max(0, int(sx - r)), min(self.w, int(sx + r) + 1)):
                d = math.hypot(x + 0.5 - sx, y + 0.5 - sy) / r
                if d < 1:
                    px = self.px[y * self.w + x]
                    a = alpha * (1 - d) ** 1.5
                    for k in range(3):
                        px[k] = px[k] + colour[k] * a if add else px[k] * (1 - a) + colour[k] * a

    def onto(self, pic, x0, y0):
        for y in range(self.h):
            for x in range(self.w):
                c = self.px[y * self.w + x]
                pic.set(x0 + x, y0 + y, tuple(int(round(to_srgb(v) * 255)) for v in c) + (255,))


def cell_size():
    return int(CELL_TILES[0] * TILE * SCALE), int(CELL_TILES[1] * TILE * SCALE)


def frame_cell(surfaces):
    w, h = cell_size()
    cell = Cell(w, h, (w / 2, h * 0.62))
    cell.draw(surfaces)
    return cell


# --- particle looks ------------------------------------------------------------------------------

def hex_colour(text):
    t = text.lstrip("#")
    if len(t) in (3, 4):
        t = "".join(ch * 2 for ch in t)
    v = [int(t[k:k + 2], 16) for k in range(0, len(t), 2)]
    return [to_linear(v[0]), to_linear(v[1]), to_linear(v[2])], (v[3] / 255.0 if len(v) > 3 else 1.0)


def particle_cell(entry, age):
    w, h = cell_size()
    cell = Cell(w, h, (w / 2, h * 0.62))
    for s in entry["sprays"]:
        if s["kind"] in ("SHOCKWAVE", "IMPACT"):
            continue  # drawn by the shaders from the impact's parameters
        mid = lambda k: (s[k][0] + s[k][1]) / 2  # noqa: E731
        for i in range(s["count"]):
            u = (i + 0.5) / s["count"]
            birth = s["birth_msec"][0] + (s["birth_msec"][1] - s["birth_msec"][0]) * ((i * 0.618) % 1)
            lifetime = s["life_msec"][0] + (s["life_msec"][1] - s["life_msec"][0]) * ((i * 0.381) % 1)
            t = (age - birth) / 1000.0
            if t < 0 or t * 1000 > lifetime:
                continue
            k = t * 1000 / lifetime
            ang = 2 * math.pi * u
            r = mid("spread_tiles") + mid("out_tiles") * t
            y = mid("height_tiles") + mid("up_tiles") * t - 0.5 * s.get("gravity_tiles", 0) * t * t
            if s.get("grounded"):
                y = 0.01
            size = s["size_tiles"][0] + (s["size_tiles"][1] - s["size_tiles"][0]) * k
            c0, a0 = hex_colour(s["colors"][0])
            c1, a1 = hex_colour(s["colors"][1])
            col = [c0[j] * (1 - u) + c1[j] * u for j in range(3)]
            alpha = (a0 * (1 - u) + a1 * u) * (1 - k * 0.7)
            haze = s["kind"] in ("SMOKE", "DEBRIS", "SCORCH", "DARK_STAR")
            cell.disc((r * math.sin(ang), max(0.0, y), r * math.cos(ang)), size / 2, col, min(1.0, alpha * 1.5),
                      add=not haze)
    return cell


# --- sheets --------------------------------------------------------------------------------------

def label(pic, x, y, text):
    """Tiny labels: 3 x 5 px block letters would need a font; a strip of marks per character of
    the name is enough to find a look, and the name is printed to standard output in sheet order."""
    for k, ch in enumerate(text[:40]):
        shade = palette.step("ui_text", 3 if ch.isalpha() else 1)
        for dy in range(2, 8 - (ord(ch) % 3)):
            pic.set(x + 2 + k * 3, y + dy, shade)


def sheet(rows, path, columns):
    """rows: [(name, [cells])]; laid `columns` looks a line."""
    w, h = cell_size()
    per = max(len(c) for _, c in rows)
    block_w = per * (w + 2) + 8
    lines = (len(rows) + columns - 1) // columns
    pic = Picture(columns * block_w, lines * (h + LABEL_H + 4), palette.step("ui_panel", 0) + (255,))
    for n, (name, cells) in enumerate(rows):
        bx = (n % columns) * block_w
        by = (n // columns) * (h + LABEL_H + 4)
        label(pic, bx, by, name)
        for k, cell in enumerate(cells):
            cell.onto(pic, bx + k * (w + 2), by + LABEL_H)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png.encode_rgba(pic.w, pic.h, bytes(c for p in pic.px for c in p)))
    print("%s: %s" % (path, ", ".join(name for name, _ in rows)))


def picks(count, frames):
    if frames >= count:
        return list(range(count))
    return [int(round((k + 0.5) * count / frames - 0.5)) for k in range(frames)]


def book_cells(entry, frames):
    got = frames_of(os.path.join(ROOT, entry["scene"]), entry["frames"])
    return [frame_cell(got[f]) for f in picks(len(got), frames)]


def spray_msec(entry):
    """How long a particle look plays: its own length, or for a look that grows in stages (the
    restoration column) the moment its last stage ends; None when it names neither."""
    return entry.get("msec", entry.get("ends_msec")) if "sprays" in entry else None


def can_draw(entry):
    """Whether look_cells draws the look: a flipbook, ways, crown, aura or particle look."""
    return any(k in entry for k in ("scene", "north", "marks", "loop_frames", "shout")) or (
        spray_msec(entry) is not None)


def look_cells(entry, frames, facing=None):
    """A look's cells as drawn above, or None for a look this script cannot draw."""
    if "scene" in entry:
        return book_cells(entry, frames)
    if "north" in entry:
        if facing:
            return book_cells(entry[facing], frames)
        return book_cells(entry["east"], frames // 2) + book_cells(entry["south"], frames // 2)
    if "marks" in entry:
        return book_cells(entry["marks"][0], frames)
    if "shout" in entry:  # the taunt's and the rampart's shout
        return book_cells(entry["shout"], frames)
    if "loop_frames" in entry:
        return [c for part in ("start", "loop", "end") for c in book_cells(entry[part], 2)][:frames + 2]
    if spray_msec(entry) is not None:
        return [particle_cell(entry, spray_msec(entry) * (k + 0.5) / frames) for k in range(frames)]
    return None


def starts(art):
    """(what, look, facing) for every entry of the effect art that plays a look, in file order."""
    out = []
    for section, what in (("effects", "effect"), ("missiles", "missile"), ("auras", "aura"),
                          ("spells", "spell"), ("novas", "nova"), ("waves", "wave"), ("bursts", "burst"),
                          ("landings", "landing")):
        for key, entry in art.get(section, {}).items():
            if isinstance(entry, dict) and entry.get("look"):
                label = entry.get("spell", key) if section in ("spells", "novas") else key
                facing = entry.get("facing")
                if section in ("spells", "waves"):
                    facing = key.rpartition("_")[2] if key.rpartition("_")[2] in ("north", "east", "south",
                                                                                   "west") else None
                out.append(("%s %s" % (what, label), entry["look"], facing))
    return out


def by_kind(table, out_dir, frames, only, page=24):
    """The sheets of looks as the effect art starts them, `page` rows a sheet (the cells of a
    page are freed before the next is drawn)."""
    with open(os.path.join(ROOT, "data", "effect_art.json")) as f:
        art = json.load(f)
    drawable, undrawn = [], []
    for what, look, facing in starts(art):
        if only and look not in only:
            continue
        entry = table.get(look.split(".")[0])
        if entry is None or not can_draw(entry):
            undrawn.append("%s -> %s" % (what, look))
        else:
            drawable.append((what, look, facing, entry))
    for n in range(0, len(drawable), page):
        rows = [("%s -> %s" % (what, look), look_cells(entry, frames, facing))
                for what, look, facing, entry in drawable[n:n + page]]
        sheet(rows, os.path.join(out_dir, "effects3d_by_kind_%d.png" % (n // page + 1)), 3)
    print("built in code, not drawn here: " + ", ".join(undrawn))
    return 0


def main(argv):
    ap = argparse.ArgumentParser()
    ap.add_argument("out", nargs="?", default=os.path.join(ROOT, "build", "contact_sheet"))
    ap.add_argument("--frames", type=int, default=4)
    ap.add_argument("--only", default="")
    ap.add_argument("--by-kind", action="store_true")
    args = ap.parse_args(argv[1:])
    with open(os.path.join(ROOT, "data", "effect_looks.json")) as f:
        table = json.load(f)["looks"]
    only = set(n for n in args.only.split(",") if n)
    if args.by_kind:
        return by_kind(table, args.out, args.frames, only)
    flip, ways, more = [], [], []
    for name, entry in table.items():
        if only and name not in only:
            continue
        if "scene" in entry:
            flip.append((name, book_cells(entry, args.frames)))
        elif "north" in entry:
            ways.append((name, book_cells(entry["east"], args.frames // 2) + book_cells(entry["south"], args.frames // 2)))
        elif "marks" in entry:
            cells = []
            for m in entry["marks"]:
                cells += book_cells(m, max(1, args.frames // len(entry["marks"])))
            more.append((name, cells))
        elif "loop_frames" in entry:
            more.append((name, [c for part in ("start", "loop", "end") for c in book_cells(entry[part], 2)][:args.frames + 2]))
        elif spray_msec(entry) is not None:
            more.append((name, look_cells(entry, args.frames)))
    if flip:
        sheet(flip, os.path.join(args.out, "effects3d_flipbooks.png"), 3)
    if ways:
        sheet(ways, os.path.join(args.out, "effects3d_ways.png"), 3)
    if more:
        sheet(more, os.path.join(args.out, "effects3d_more.png"), 3)
    # The particle sheet at 4x.
    with open(os.path.join(ROOT, "assets", "effects3d", "particles.png"), "rb") as f:
        w, h, data = png.decode(f.read())
    big = Picture(w * 4, h * 4, palette.step("ui_panel", 1) + (255,))
    for y in range(h * 4):
        for x in range(w * 4):
            i = ((y // 4) * w + x // 4) * 4
            a = data[i + 3] / 255.0
            bg = big.get(x, y)
            big.set(x, y, tuple(int(bg[k] * (1 - a) + data[i + k] * a) for k in range(3)) + (255,))
    path = os.path.join(args.out, "effects3d_particles.png")
    with open(path, "wb") as f:
        f.write(png.encode_rgba(big.w, big.h, bytes(c for p in big.px for c in p)))
    print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
