"""The default art of the arrow rain: its entry of data/effect_looks.json and its models under
assets/effects3d/.

A card for each straight way, modelled aimed south and turned: the leaves (a volley loosed up
and ahead from the caster's hands), the area (a ring of marks on the ground where the rain
falls, shared by every card, never turned) and the rain (every arrow falling onto its own
ground point: a streaking shaft, its landing with a puff of dust, the shaft left standing a
moment). The rain is written already packed the way the game packs it, four frames a window,
every vertex marked with its frame's place in the window plus four times its arrow, with the
record of the arrows it was packed for, so the game takes it as it stands.
"""

import math

import books
from books import Book, Rng, disc, gem, ring, spike, star, tone
from lib import palette
from models.glb import Document
from models.mesh import linear

FPS = 20
PHASE_MSEC = 0
ARROWS = 32
ARROW_FRAMES = 7      # four falling, the landing, two standing
FALL_FRAMES = 4
AREA_TILES = 1.35     # how far from the look's tile middle the arrows land
HEIGHT = 3.0          # tiles above the ground an arrow's fall starts
BEHIND = 1.2          # tiles back along the aim it starts
LENGTH = 0.55         # an arrow's length in tiles
FIRST_BORN_MSEC = 350
BORN_EVERY_MSEC = 22
CARDS = (("south", 270, (0, 1)), ("east", 0, (1, 0)), ("north", 90, (0, -1)), ("west", 180, (-1, 0)))


def _round4(v):
    return round(v, 4) + 0.0


def _rounded(v):
    """Halves away from zero."""
    return int(math.floor(abs(v) + 0.5)) * (1 if v >= 0 else -1)


def grid_start(msec, phase=PHASE_MSEC, fps=FPS):
    f = 1000.0 / fps
    return phase + math.floor((msec - phase) / f + 0.000001) * f


def shift_of(born_msec):
    return _rounded((grid_start(born_msec) - grid_start(0)) * FPS / 1000.0)


# --- the pieces -------------------------------------------------------------------------------

def _feather(i):
    return linear(palette.step("cloth_red", i), 1.0)


def shaft(s, tail, tip):
    """A shaded arrow from tail to tip: a four-sided wooden shaft lit on its upper faces, an iron
    head, and red fletching at the tail."""
    dx, dy, dz = (tip[i] - tail[i] for i in range(3))
    length = math.sqrt(dx * dx + dy * dy + dz * dz) or 1.0
    d = (dx / length, dy / length, dz / length)
    side = (-d[2], 0.0, d[0])
    sl = math.hypot(side[0], side[2]) or 1.0
    side = (side[0] / sl, 0.0, side[2] / sl)
    up = (d[1] * side[2] - d[2] * side[1], d[2] * side[0] - d[0] * side[2], d[0] * side[1] - d[1] * side[0])
    if up[1] < 0:
        up = tuple(-v for v in up)
    w = 0.03
    head = 0.13

    def at(p, a, b):
        return (p[0] + side[0] * a + up[0] * b, p[1] + side[1] * a + up[1] * b, p[2] + side[2] * a + up[2] * b)

    neck = tuple(tip[i] - d[i] * head for i in range(3))
    corners = [(w, w), (-w, w), (-w, -w), (w, -w)]
    shades = [tone("wood", 4), tone("wood", 3), tone("wood", 1), tone("wood", 2)]
    for k in range(4):
        a, b = corners[k], corners[(k + 1) % 4]
        s.quad(at(tail, *a), at(tail, *b), at(neck, *b), at(neck, *a), shades[k])
    # The head: a four-sided point, its lit faces bright iron.
    hw = 0.06
    heads = [tone("metal", 4), tone("metal", 3), tone("metal", 1), tone("metal", 2)]
    hc = [(hw, 0), (0, hw), (-hw, 0), (0, -hw)]
    for k in range(4):
        a, b = hc[k], hc[(k + 1) % 4]
        s.tri(at(neck, *a), at(neck, *b), tip, heads[k], heads[k], tone("metal", 4))
    # Fletching: two crossed vanes a little ahead of the tail.
    back = tuple(tail[i] + d[i] * 0.02 for i in range(3))
    front = tuple(tail[i] + d[i] * 0.13 for i in range(3))
    for a, b in (((0.06, 0), (0, 0)), ((0, 0.06), (0, 0))):
        s.tri(at(back, *a), at(front, *b), at(back, -a[0], -a[1]), _feather(3), _feather(2), _feather(1))


def _arrow_book(ground, rng):
    """One arrow's frames, aimed south: the fall onto `ground` (x east, z south, in tiles), the
    landing and the shaft left standing."""
    gx, gz = ground
    b = Book(ARROW_FRAMES)
    start = (gx, HEIGHT, gz - BEHIND)
    d = (0.0, -HEIGHT, BEHIND)
    dl = math.sqrt(d[1] * d[1] + d[2] * d[2])
    d = (0.0, d[1] / dl, d[2] / dl)
    lean = rng.between(-0.08, 0.08)
    for f in range(ARROW_FRAMES):
        solid = b.on(f, "pedra", True)
        if f < FALL_FRAMES:
            t = ((f + 1) / FALL_FRAMES) ** 1.3
            tip = (start[0] + (gx - start[0]) * t, start[1] * (1 - t) + 0.02, start[2] + (gz - start[2]) * t)
            if f == FALL_FRAMES - 1:
                tip = (gx, 0.08, gz - 0.03)
            tail = (tip[0] - d[0] * LENGTH + lean * 0.1, tip[1] - d[1] * LENGTH, tip[2] - d[2] * LENGTH)
            shaft(solid, tail, tip)
            glow = b.on(f, "luz")
            streak = 0.5 + 0.2 * f
            far = (tail[0], tail[1] - d[1] * streak, tail[2] - d[2] * streak)
            spike(glow, far, tail, 0.07, tone("metal", 2, 0.0), tone("metal", 4, 0.55))
            continue
        # Landed: the tip sunk in the ground, the shaft leaning back the way it came.
        tip = (gx, -0.06, gz)
        tail = (gx + lean * 0.2, -0.06 + 0.8 * LENGTH, gz - 0.6 * LENGTH)
        shaft(solid, tail, tip)
        k = f - FALL_FRAMES
        fade = 1.0 - k / 3.0
        ground_glow = b.on(f, "tras")
        disc(ground_glow, (gx, 0.012, gz), 0.12 + 0.06 * k, tone("earth", 3, 0.5 * fade), tone("earth", 2, 0.0), seg=10)
        ring(ground_glow, (gx, 0.014, gz), 0.1 + 0.08 * k, 0.16 + 0.1 * k, tone("bone", 3, 0.45 * fade),
             tone("bone", 2, 0.0), seg=12)
        if k == 0:
            star(b.on(f, "luz"), (gx, 0.1, gz + 0.02), 0.16, 0.05, 4, tone("metal", 4, 0.8), tone("metal", 3, 0.0),
                 turn=rng.between(0, 1))
        for j in range(3):
            a = rng.between(0, 2 * math.pi)
            r = 0.08 + 0.07 * k + 0.03 * j
            gem(solid, (gx + r * math.cos(a), 0.03 + 0.05 * (2 - k) * (j % 2), gz + r * math.sin(a)),
                0.025, tone("earth", 3), tone("earth", 2), tone("earth", 1))
    return b


def _leaves_book(rng, n=8):
    """The volley loosed: arrows rising up and ahead from the hands, streaks behind them, a flash
    and a ring of wind at the release."""
    b = Book(n)
    for f in range(n):
        t = f / (n - 1)
        a = books.life(t, 0.25)
        glow = b.on(f, "luz")
        for k in range(5):
            ang = -0.45 + 0.9 * k / 4
            rise = 0.25 + 2.4 * books.ease_out(t)
            ahead = 0.3 + 0.9 * books.ease_out(t)
            dx, dz = math.sin(ang) * ahead, math.cos(ang) * ahead
            tip = (dx, 0.55 + rise, dz)
            tail = (dx * 0.8, 0.55 + rise - 0.4, dz * 0.8 - 0.05)
            if t < 0.85:
                shaft(b.on(f, "pedra", True), tail, tip)
            spike(glow, (dx * 0.3, 0.5, dz * 0.3), tail, 0.08, tone("metal", 2, 0.0), tone("metal", 4, 0.6 * a))
        if f < 3:
            star(glow, (0.0, 0.55, 0.25), 0.22 - 0.05 * f, 0.07, 5, tone("holy", -1, 0.9), tone("holy", 2, 0.0),
                 turn=rng.between(0, 1))
        ring(b.on(f, "tras"), (0.0, 0.01, 0.1), 0.15 + 0.35 * t, 0.25 + 0.45 * t, tone("bone", 3, 0.5 * (1 - t)),
             tone("bone", 1, 0.0), seg=16)
    return b


def _area_book(n=26):
    """Where the rain falls: a ring of dashes about the area, closing in and slowly turning, and
    a shadow over the ground under it."""
    b = Book(n)
    for f in range(n):
        t = f / (n - 1)
        a = min(1.0, t * 5) * min(1.0, (1 - t) * 4)
        s = b.on(f, "tras")
        r = AREA_TILES + 0.25 - 0.15 * books.ease_out(t)
        for k in range(12):
            a0 = 2 * math.pi * k / 12 + t * 0.6
            ring(s, (0.0, 0.01, 0.0), r - 0.07, r + 0.05, tone("bone", 4, 0.55 * a), tone("bone", 2, 0.2 * a),
                 seg=2, a0=a0, a1=a0 + 0.32)
        disc(s, (0.0, 0.008, 0.0), r - 0.1, tone("stone", 2, 0.25 * a), tone("stone", 1, 0.05 * a), seg=20)
    return b


# --- the packed rain --------------------------------------------------------------------------

def rain_glb(arrow_books, arrows, made_for):
    """The rain packed as the game packs it: windows of four frames, each a mesh for every layer
    word and solidness, each vertex marked (frame - window's first) + 4 x its arrow."""
    shifts = [a["shift"] for a in arrows]
    count = max(s + len(bk.frames) for s, bk in zip(shifts, arrow_books))
    firsts = [0]
    while firsts[-1] + 4 < count:
        firsts.append(firsts[-1] + 4)
    doc = Document()
    mats = books._materials(doc)
    holders = []
    for w, first in enumerate(firsts):
        merged, order = {}, []
        for f in range(first, min(first + 4, count)):
            for i, bk in enumerate(arrow_books):
                k = f - shifts[i]
                if k < 0 or k >= len(bk.frames):
                    continue
                for key in sorted(bk.frames[k]):
                    s = bk.frames[k][key]
                    if not s.indices:
                        continue
                    books.gather(merged, order, key, s, float(f - first + 4 * i))
        children = []
        for key in order:
            into, marks = merged[key]
            mesh = books._add_surface_mesh(doc, "p%04d_%s%s" % (w, key[0], "_solid" if key[1] else ""), into,
                                           mats[key], marks)
            children.append(doc.add_node("p%04d_%s" % (w, key[0]), mesh=mesh))
        holders.append(doc.add_node("p%04d" % w, children=children))
    packs = doc.add_node("packs", children=holders,
                         extras={"pack": 4, "stride": 4, "frames": count, "source_frames": ARROWS * ARROW_FRAMES,
                                 "pivots": [list(a["ground_tiles"]) for a in arrows], "made_for": made_for})
    doc.add_root(packs)
    return doc.bytes()


def _grounds(rng):
    """Landing points spread evenly over the area (a sunflower spiral, jittered), in tiles."""
    out = []
    golden = math.pi * (3 - math.sqrt(5))
    for i in range(ARROWS):
        r = AREA_TILES * math.sqrt((i + 0.5) / ARROWS)
        a = i * golden + rng.between(-0.2, 0.2)
        out.append((r * math.cos(a) + rng.between(-0.05, 0.05), r * math.sin(a) + rng.between(-0.05, 0.05)))
    return out


def add(files, entries, scene_path):
    """Adds the arrow rain's models to `files` and its entry to `entries`."""
    rng = Rng(books.seed_of("arrow_rain"))
    grounds = _grounds(rng)
    borns = [FIRST_BORN_MSEC + i * BORN_EVERY_MSEC + int(rng.between(0, 15)) for i in range(ARROWS)]
    south_books = [_arrow_book(g, rng) for g in grounds]
    leaves = _leaves_book(rng)
    area = _area_book()
    files[scene_path("arrow_rain_area")] = books.frame_glb(area)
    area_entry = {"scene": scene_path("arrow_rain_area"), "fps": FPS, "frames": len(area.frames)}
    cards = []
    for way, degrees, (dx, dz) in CARDS:
        turned = (lambda bk: bk) if way == "south" else (lambda bk: bk.turned(dx, dz))
        arrows = []
        for i, (gx, gz) in enumerate(grounds):
            # The ground turned as Book.turned turns positions.
            east, south = (gx, gz) if way == "south" else (gx * dz + gz * dx, -gx * dx + gz * dz)
            arrows.append({"born_msec": borns[i], "first": i * ARROW_FRAMES, "frames": ARROW_FRAMES,
                           "ground_tiles": [_round4(east), _round4(south)], "shift": shift_of(borns[i])})
        made_for = [float(FPS), float(PHASE_MSEC)]
        for a in arrows:
            made_for += [float(a["first"]), float(a["frames"]), float(a["born_msec"]), a["ground_tiles"][0],
                         a["ground_tiles"][1], float(a["shift"])]
        leaves_name, rain_name = "arrow_rain_%s_leaves" % way, "arrow_rain_%s_rain" % way
        files[scene_path(leaves_name)] = books.frame_glb(turned(leaves))
        files[scene_path(rain_name)] = rain_glb([turned(b) for b in south_books], arrows, made_for)
        parts = {"leaves": {"scene": scene_path(leaves_name), "fps": FPS, "frames": len(leaves.frames)},
                 "area": dict(area_entry, aim="south"),
                 "falls": {"scene": scene_path(rain_name), "fps": FPS, "frames": ARROWS * ARROW_FRAMES}}
        for a in arrows:
            del a["shift"]
        cards.append({"aim_degrees": degrees, "phase_msec": PHASE_MSEC, "parts": parts, "arrows": arrows})
    entries["arrow_rain"] = {"cards": cards}
