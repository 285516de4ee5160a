"""The default art of the knight's rampart and taunt, the dodge roll and its shot, and the druid's
roots, thorn sprouts, change of shape and soul thread: their flipbook models under
assets/effects3d/ and their entries in data/effect_looks.json.

Model space as in books.py: one unit a tile, x east, y up, z south; books are modelled aimed
south unless said otherwise. A rampart plate is modelled standing on the east side of the knight
(the wall turns it into eight); a rampart block of a variant faces that variant's attacker; a
roll shot's missile and the soul thread are cards whose x runs from 0 to 1 along their ray, y up
across it. `add(files, entries)` is called by make_effects3d.py.
"""

import math

import books
import styles
from models import bow
from models import crossbow
from books import Book, disc, gem, leaf, ribbon, ring, spike, star, tone

ASSETS = "assets/effects3d"

# The rampart wall: a plate book, a ring and the flash runs of a struck plate.
PLATE_FPS, PLATE_FRAMES = 5, 20          # four seconds of wall
FLASH_FPS, FLASH_FRAMES = 20, 3          # three flash frames for each plate frame
PLATE_REACH = 0.42                       # tiles from the knight's middle
# The rampart blow: one variant for each reach offset, each a run of BLOW_EACH frames.
BLOW_REACH, BLOW_EACH, BLOW_FPS = 1, 4, 16
# Roll shots: the missile frames follow the flight's progress. A roller shoots with a piece it
# holds, so the shafts are keyed by the shipped held pieces' names (the outfit models' table):
# piece -> (kind of shaft, its element, the mouth's point when aimed south). The bow looses an
# arrow from the left hand, the crossbow a short steel bolt from before the chest; a thrown spear
# gets its line here once such a piece ships.
SHOT_PROGRESS, SHOT_FINAL = 0.2, 1.2
ROLL_SHAFTS = {
    bow.PIECE: ("bow", "metal", [0.22, 0.55, 0.3]),
    crossbow.PIECE: ("crossbow", "metal", [0.04, 0.5, 0.35]),
}
# The roots' cracks (far, near in tiles) and held roots (ms).
CRACKS = [(f, n) for f in range(1, 4) for n in range(0, f + 1)]
HOLDS = (1000, 2000, 3000, 4000, 5000)


def _t(f, n):
    return f / max(1, n - 1)


def scene(name):
    return ASSETS + "/" + name + ".glb"


def entry_of(name, book, fps, aim="south", **extra):
    e = {"scene": scene(name), "fps": fps, "frames": len(book.frames), "aim": aim}
    e.update(extra)
    return e


# --- rampart -------------------------------------------------------------------------------------

def _plate_shape(s, lift, bright=False):
    """A kite shield standing at the wall's east place, facing east, rising by `lift` (0 to 1)."""
    x = PLATE_REACH
    h = 0.62 * lift
    if h < 0.02:
        return
    y0 = -0.05 + 0.05 * lift
    top, mid, bottom = y0 + h, y0 + h * 0.55, y0
    w = 0.17
    face = [(x, top, -w), (x, top, w), (x, mid, w * 1.05), (x + 0.02, bottom, 0.0), (x, mid, -w * 1.05)]
    hub = (x + 0.03, (top + mid) / 2, 0.0)
    metal = "holy" if bright else "gold"
    for k in range(len(face)):
        a, b = face[k], face[(k + 1) % len(face)]
        lit = 4 if (a[1] + b[1]) / 2 > mid else 3
        s.tri(hub, a, b, tone(metal, lit), tone(metal, lit - 1), tone(metal, lit - 1))
    # A boss in the plate's middle catches the light.
    gem(s, (x + 0.04, (top + mid) / 2, 0.0), 0.05, tone("metal", 4), tone("metal", 3), tone("metal", 2))
    return face


def rampart_wall(rng):
    plate, ring_book, flash = Book(PLATE_FRAMES), Book(PLATE_FRAMES), Book(PLATE_FRAMES * FLASH_FRAMES)
    for f in range(PLATE_FRAMES):
        lift = min(1.0, (f + 1) / 3.0) * min(1.0, (PLATE_FRAMES - f) / 3.0)
        shimmer = 0.55 + 0.25 * math.sin(f * 1.3)
        face = _plate_shape(plate.on(f, "pedra", True), lift)
        if face:
            rim = plate.on(f, "luz")
            for k in range(len(face)):
                a, b = face[k], face[(k + 1) % len(face)]
                spike(rim, (a[0] + 0.01, a[1], a[2]), (b[0] + 0.01, b[1], b[2]), 0.03,
                      tone("gold", -1, shimmer * lift), tone("gold", -2, shimmer * lift))
        a = 0.5 + 0.2 * math.sin(f * 0.9)
        r = 0.5 * min(1.0, (f + 1) / 3.0)
        ring(ring_book.on(f, "tras"), (0, 0.01, 0), r * 0.8, r, tone("gold", -2, a * min(1.0, (PLATE_FRAMES - f) / 3.0)),
             tone("gold", 2, 0.0), seg=24)
        for k in range(FLASH_FRAMES):
            g = 1.0 - k / FLASH_FRAMES
            ff = f * FLASH_FRAMES + k
            face = _plate_shape(flash.on(ff, "pedra", True), lift, bright=True)
            if face:
                glow = flash.on(ff, "luz")
                centre = (PLATE_REACH + 0.05, 0.35 * lift, 0.0)
                star(glow, centre, 0.3 * g + 0.1, 0.08, 4, tone("holy", -1, g), tone("gold", 2, g * 0.4),
                     turn=k * 0.5, depth_axis=True)
                for j in range(5):
                    ang = 2 * math.pi * j / 5 + k
                    reach = 0.12 + 0.25 * (1 - g)
                    gem(glow, (centre[0] + 0.1 * (1 - g), centre[1] + reach * math.sin(ang),
                               reach * math.cos(ang)), 0.03, tone("gold", -1, g), tone("gold", 3, g), tone("gold", 2, g))
    return plate, ring_book, flash


def _blow_dir(e, s):
    """The unit direction (x, z) from the knight toward an offset (east, south)."""
    ln = math.hypot(e, s)
    return e / ln, s / ln


def rampart_blow(rng):
    variants = [(e, s) for e in range(1, BLOW_REACH + 1) for s in range(0, BLOW_REACH + 1)]
    block, arrow, back = (Book(len(variants) * BLOW_EACH) for _ in range(3))
    for v, (e, s) in enumerate(variants):
        dx, dz = _blow_dir(e, s)
        for k in range(BLOW_EACH):
            f = v * BLOW_EACH + k
            t = k / max(1, BLOW_EACH - 1)
            a = 1.0 - 0.7 * t
            at = (dx * 0.32, 0.42, dz * 0.32)
            for book in (block, arrow):
                glow = book.on(f, "luz")
                # A bright disc standing across the blow's way, with sparks off its face.
                side = (-dz, 0.0, dx)
                pts = []
                for j in range(12):
                    ang = 2 * math.pi * j / 12
                    r = 0.2 + 0.06 * t
                    pts.append((at[0] + side[0] * r * math.cos(ang), at[1] + r * math.sin(ang),
                                at[2] + side[2] * r * math.cos(ang)))
                for j in range(12):
                    glow.tri(at, pts[j], pts[(j + 1) % 12], tone("holy", -1, a), tone("gold", 2, a * 0.5),
                             tone("gold", 2, a * 0.5))
                for j in range(6):
                    ang = 2 * math.pi * j / 6 + 0.4
                    reach = 0.15 + 0.3 * t
                    tip = (at[0] + dx * reach + side[0] * 0.2 * math.cos(ang), at[1] + 0.2 * math.sin(ang),
                           at[2] + dz * reach + side[2] * 0.2 * math.cos(ang))
                    spike(glow, at, tip, 0.05, tone("gold", -1, a), tone("gold", 2, 0.0))
            # The arrow's block: the shaft snapped and thrown back off the shield.
            wood = arrow.on(f, "pedra", True)
            fly = 0.1 + 0.35 * t
            base = (at[0] + dx * fly, at[1] + 0.1 * t, at[2] + dz * fly)
            spike(wood, base, (base[0] + dx * 0.22 - dz * 0.08, base[1] + 0.1, base[2] + dz * 0.22 + dx * 0.08),
                  0.05, tone("wood", 2), tone("wood", 3))
            # The back: a soft glow on the knight's far side.
            disc(back.on(f, "tras"), (-dx * 0.1, 0.01, -dz * 0.1), 0.35 + 0.1 * t, tone("gold", 3, a * 0.6),
                 tone("gold", 1, 0.0), seg=14)
    ways = [(e, s) for e in range(-BLOW_REACH, BLOW_REACH + 1) for s in range(-BLOW_REACH, BLOW_REACH + 1)
            if (e, s) != (0, 0) and math.gcd(abs(e), abs(s)) == 1]
    burst = Book(len(ways) * BLOW_EACH)
    for w, (e, s) in enumerate(ways):
        dx, dz = _blow_dir(e, s)
        for k in range(BLOW_EACH):
            f = w * BLOW_EACH + k
            t = k / max(1, BLOW_EACH - 1)
            a = 1.0 - 0.75 * t
            glow = burst.on(f, "luz")
            for j in range(7):
                spread = (j - 3) * 0.18
                ux, uz = dx * math.cos(spread) - dz * math.sin(spread), dz * math.cos(spread) + dx * math.sin(spread)
                reach = 0.15 + 0.45 * t
                base = (ux * reach * 0.4, 0.45 + 0.05 * (j % 3), uz * reach * 0.4)
                spike(glow, base, (ux * reach, base[1] + 0.08, uz * reach), 0.05, tone("gold", -1, a),
                      tone("energy", 3, 0.0))
            star(glow, (0, 0.45, 0), 0.18 * a + 0.05, 0.06, 4, tone("holy", -1, a), tone("gold", 2, a * 0.4), turn=k)
    return block, arrow, back, burst, ways


# --- roll and roll shot --------------------------------------------------------------------------

def roll_card(rng):
    """Dust thrown up along a roll of up to two tiles southward."""
    n = 12
    b = Book(n)
    puffs = [(rng.between(-0.15, 0.15), rng.between(0.1, 1.7), rng.between(0.07, 0.14)) for _ in range(9)]
    for f in range(n):
        t = _t(f, n)
        s = b.on(f, "tras")
        for (x, z, r) in puffs:
            u = (t * 1.9 - z / 1.9)
            if u <= 0 or u >= 1:
                continue
            a = math.sin(u * math.pi) * 0.7
            disc(s, (x, 0.01, z), r * (0.6 + u), tone("earth", 3, a), tone("earth", 2, 0.0), seg=10)
        glow = b.on(f, "luz")
        for (x, z, r) in puffs[::2]:
            u = (t * 1.9 - z / 1.9)
            if 0 < u < 1:
                gem(glow, (x * 1.5, 0.05 + 0.25 * u, z), r * 0.4 * (1 - u), tone("earth", 4, 0.6 * (1 - u)),
                    tone("earth", 3, 0.5 * (1 - u)), tone("earth", 2, 0.3))
    return b


def shot_missile(el, kind="bow"):
    """A streak and its head along the card's x (0 at the mouth, 1 at the chest): an arrow's
    long wooden shaft, or a bolt's short steel one."""
    shaft, back = ("metal", 0.26) if kind == "crossbow" else ("wood", 0.3)  # the shaft's end behind the head
    frames = int(round(SHOT_FINAL / SHOT_PROGRESS)) + 1
    b = Book(frames)
    for f in range(frames):
        s = b.on(f, "luz")
        if f < frames - 1:
            head = min(1.0, f * SHOT_PROGRESS + 0.1)
            tail = max(0.0, head - 0.4)
            a = 1.0
        else:
            head, tail, a = 1.0, 0.7, 0.4
        pts = [(tail + (head - tail) * j / 5, 0.0, 0.0) for j in range(6)]
        ribbon(s, pts, 0.05, [tone(el, 2, a * j / 5) for j in range(6)])
        if f < frames - 1:
            spike(s, (head - 0.12, 0.0, 0.0), (head, 0.0, 0.0), 0.08, tone(el, -1, a), tone(el, -2, a))
            wood = b.on(f, "pedra", True)
            spike(wood, (max(0.0, head - back), 0.0, 0.0), (head - 0.1, 0.0, 0.0), 0.03, tone(shaft, 2),
                  tone(shaft, 3))
    return b


# --- roots ---------------------------------------------------------------------------------------

def roots_leaves(rng):
    n = 10
    b = Book(n)
    flung = [(rng.between(-0.3, 0.3), rng.between(0.4, 1.0), rng.next() * 6.28, rng.between(0.06, 0.1))
             for _ in range(8)]
    for f in range(n):
        t = _t(f, n)
        a = books.life(t, 0.3)
        s = b.on(f, "luz")
        for (x, reach, turn, size) in flung:
            z = reach * books.ease_out(t)
            leaf(s, (x * (0.4 + t), 0.35 + 0.3 * math.sin(t * math.pi) * reach, z), size, turn + t * 5,
                 tone("nature", -1, a), tone("nature", 2, a))
        disc(b.on(f, "tras"), (0, 0.01, 0.1), 0.3 + 0.2 * t, tone("nature", 3, a * 0.6), tone("nature", 1, 0.0))
    return b


def roots_crack(far, near, rng):
    """A crack on the ground from the caster's tile toward a foe far x near tiles away."""
    n = 12
    length = math.hypot(far, near)
    b = Book(n)
    bends = [rng.between(-0.08, 0.08) for _ in range(int(length * 5) + 2)]
    for f in range(n):
        t = _t(f, n)
        a = books.life(t, 0.4)
        reach = 0.25 + (length - 0.25) * books.ease_out(min(1.0, t * 1.6))
        pts = []
        steps = len(bends) - 1
        for j in range(steps + 1):
            z = 0.25 + (reach - 0.25) * j / steps
            pts.append((bends[j], 0.012, z))
        s = b.on(f, "tras")
        for j in range(len(pts) - 1):
            (ax, ay, az), (bx, by, bz) = pts[j], pts[j + 1]
            w = 0.07 * (1 - j / len(pts)) + 0.03
            s.quad((ax - w * 1.8, ay, az), (ax + w * 1.8, ay, az), (bx + w * 1.8, by, bz), (bx - w * 1.8, by, bz),
                   tone("nature", 3, 0.5 * a), tone("nature", 3, 0.5 * a), tone("nature", 3, 0.5 * a),
                   tone("nature", 3, 0.5 * a))
            s.quad((ax - w, ay + 0.002, az), (ax + w, ay + 0.002, az), (bx + w, by + 0.002, bz),
                   (bx - w, by + 0.002, bz), tone("earth", 0, a), tone("earth", 0, a), tone("earth", 0, a),
                   tone("earth", 0, a))
        glow = b.on(f, "luz")
        for j in range(0, len(pts) - 1, 2):
            x, _, z = pts[j]
            gem(glow, (x, 0.03, z), 0.04, tone("poison", -1, a), tone("nature", -1, a), tone("nature", 2, a))
    return b


def roots_held(msec, rng):
    fps = 10
    n = msec * fps // 1000
    b = Book(n)
    coils = [(2 * math.pi * k / 8 + rng.between(-0.2, 0.2), rng.between(0.8, 1.2)) for k in range(8)]
    for f in range(n):
        grow = min(1.0, (f + 1) / 4.0) * min(1.0, (n - f) / 4.0)
        if grow <= 0:
            continue
        wood = b.on(f, "pedra", True)
        for k, (ang, sz) in enumerate(coils):
            r = 0.3
            base = (r * math.cos(ang), 0.0, r * math.sin(ang))
            tip = (0.12 * math.cos(ang + 0.8), 0.68 * sz * grow, 0.12 * math.sin(ang + 0.8))
            spike(wood, base, tip, 0.18 * sz, tone("wood", 3), tone("nature", 3))
            spike(wood, base, (base[0] * 1.4, 0.08 * grow, base[2] * 1.4), 0.1 * sz, tone("wood", 1), tone("wood", 3))
            mid = ((base[0] + tip[0]) / 2, tip[1] * 0.5, (base[2] + tip[2]) / 2)
            leaf(b.on(f, "luz"), (mid[0] * 1.3, mid[1], mid[2] * 1.3), 0.06 * grow, ang + f * 0.1,
                 tone("nature", -1, 0.9), tone("nature", 2, 0.9))
        pulse = 0.6 + 0.2 * math.sin(f * 0.8)
        ring(b.on(f, "tras"), (0, 0.01, 0), 0.15, 0.5, tone("poison", -1, pulse * grow), tone("poison", 2, 0.0), seg=18)
        glow = b.on(f, "luz")
        for k in range(4):
            ang = 2 * math.pi * k / 4 + f * 0.3
            gem(glow, (0.32 * math.cos(ang), 0.15 + 0.1 * math.sin(f * 0.5 + k), 0.32 * math.sin(ang)), 0.03 * grow,
                tone("poison", -1, 0.9), tone("nature", -1, 0.8), tone("nature", 3, 0.7))
    return b


# --- soul thread ---------------------------------------------------------------------------------

def soul_thread(rng):
    n = 10
    b = Book(n)
    for f in range(n):
        t = _t(f, n)
        a = books.life(t, 0.3)
        s = b.on(f, "luz")
        for strand, (el, phase, amp) in enumerate((("blood", 0.0, 0.06), ("death", 2.0, 0.045))):
            pts = [(j / 16, amp * math.sin(j * 0.9 + phase + f * 1.1) * math.sin(math.pi * j / 16), 0.0)
                   for j in range(17)]
            ribbon(s, pts, 0.05 - 0.015 * strand, [tone(el, 2 if strand else 3, a * (0.5 + 0.5 * j / 16))
                                                    for j in range(17)])
        for k in range(3):  # drops of life travelling from the target back to the caster
            x = 1.0 - ((t * 1.6 + k / 3.0) % 1.0)
            gem(s, (x, 0.0, 0.0), 0.035, tone("blood", -1, a), tone("blood", 3, a), tone("blood", 2, a))
    return b


# --- the whole -----------------------------------------------------------------------------------

def add(files, entries):
    """Adds the models of these looks to `files` and their entries to `entries`."""
    def put(name, book, fps, aim="south", **extra):
        files[scene(name)] = books.frame_glb(book)
        return entry_of(name, book, fps, aim, **extra)

    def rng(name):
        return books.Rng(books.seed_of(name))

    entries["rampart"] = {"shout": put("rampart_shout", styles.fan("gold", rng("rampart_shout"), n=10, reach=1.0,
                                                                   spread=1.8, tongues=6), 20),
                          "dust": put("rampart_dust", styles.rings("earth", rng("rampart_dust"), n=10, count=2,
                                                                   reach=0.8), 20)}
    entries["taunt"] = {"shout": put("taunt_shout", styles.fan("blood", rng("taunt_shout"), n=10, reach=1.3,
                                                               spread=1.0, tongues=5), 20)}
    plate, ring_book, flash = rampart_wall(rng("rampart_aura"))
    entries["rampart_aura"] = {"plate": put("rampart_plate", plate, PLATE_FPS, "east"),
                               "ring": put("rampart_ring", ring_book, PLATE_FPS),
                               "flash": put("rampart_flash", flash, FLASH_FPS, "east"),
                               "flash_frames": FLASH_FRAMES}
    block, arrow, back, burst, _ = rampart_blow(rng("rampart_blow"))
    entries["rampart_blow"] = {"block": put("rampart_block", block, BLOW_FPS, "east"),
                               "block_arrow": put("rampart_block_arrow", arrow, BLOW_FPS, "east"),
                               "back": put("rampart_back", back, BLOW_FPS, "east"),
                               "burst": put("rampart_burst", burst, BLOW_FPS),
                               "reach": BLOW_REACH, "each": BLOW_EACH,
                               "arrows": ["arrow", "bolt", "poison_arrow", "burst_arrow", "power_bolt"]}
    entries["roll"] = {"head_points": 6, "head_step_msec": 40, "tumble_msec": [150, 450],
                       "cards": [put("roll_dust", roll_card(rng("roll_dust")), 20)]}
    shafts = {}
    for piece, (kind, el, mouth) in ROLL_SHAFTS.items():
        shafts[piece] = {"missile": put("roll_shot_%s" % kind, shot_missile(el, kind), 20, "east"),
                         "mouth": put("roll_shot_%s_mouth" % kind,
                                      styles.burst("gold", rng(kind + "_mouth"), n=6, size=0.18, spikes=5, y=0.0,
                                                   ground=False), 24),
                         "hit": put("roll_shot_%s_hit" % kind,
                                    styles.burst("blood", rng(kind + "_hit"), n=8, size=0.25, spikes=6, y=0.6,
                                                 ground=False), 20),
                         "mouth_south": mouth, "progress_per_frame": SHOT_PROGRESS, "final_progress": SHOT_FINAL}
    entries["roll_shot"] = {"speed_tiles": 9, "chest_tiles": 0.6, "shafts": shafts}
    entries["roots"] = {"leaves": put("roots_leaves", roots_leaves(rng("roots_leaves")), 20),
                        "cracks": {"%d_%d" % (f, n): put("roots_crack_%d_%d" % (f, n),
                                                         roots_crack(f, n, rng("roots_crack_%d_%d" % (f, n))), 20)
                                   for f, n in CRACKS},
                        "held": {str(ms): put("roots_held_%d" % ms, roots_held(ms, rng("roots_held_%d" % ms)), 10)
                                 for ms in HOLDS}}
    entries["thornbush"] = {
        "tiles": 4, "tile_msec": 120, "sway_msec": 900, "sink_msec": 350, "ends_msec": 2200,
        "dust": 5, "clods": 4, "chips": 3, "motes": 2, "sprouts": [3, 5], "length_tiles": [0.35, 0.6],
        "tilt_degrees": [8, 35], "grow_msec": [140, 260], "recede_msec": [1300, 1700], "spread_tiles": 0.32,
        "colors": {"bark": "4a3320", "tip": "9ab050", "venom": "8cff5a", "dry": "8a7448", "dust": "a08c6c",
                   "clod": "5e4630", "crack": "2a1c12"}}
    entries["shapeshift"] = {
        "swap": put("shapeshift_swap", styles.swirl("nature", rng("shapeshift_swap"), n=32, height=1.3, radius=0.4,
                                                    strands=4, motes=10, second="gold"), 20),
        "swap_msec": 420,
        "gaits": [[2.0, 1.4], [4.0, 2.4], [6.0, 3.2]],
        "wisps": [[round(2 * math.pi * k / 9, 4), round(0.28 + 0.05 * (k % 3), 4), round((k * 0.37) % 1.0, 4),
                   round(0.8 + 0.1 * (k % 4), 4)] for k in range(9)],
        "leaves": [[round(k / 6, 4), round(0.12 * (1 if k % 2 else -1), 4), 1.0, round(k * 0.9, 4), 0.35, 0.62, 0.2]
                   for k in range(6)],
        "colors": {"glow": [1.0, 0.86, 0.5], "white": [1.0, 1.0, 0.95], "green": [0.35, 0.85, 0.35],
                   "gold": [1.0, 0.78, 0.25], "lion_light": [1.0, 0.7, 0.3]}}
    entries["soul_leech_thread"] = {"thread": put("soul_thread", soul_thread(rng("soul_thread")), 20, "east"),
                                    "tips": {"north": [0.15, 0.9, -0.2], "east": [0.3, 0.9, 0.0],
                                             "south": [-0.15, 0.9, 0.25], "west": [-0.3, 0.9, 0.0]},
                                    "chest_tiles": 0.8}
