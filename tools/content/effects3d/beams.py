"""The default art of the beams, the blessing, the fire orb, the charge and the crystal arrow:
their entries of data/effect_looks.json, and the flipbook models of the charge's runs and the
crystal arrow's cards under assets/effects3d/.

Every particle part keeps the particle looks' bounds (particles.py); every time and count keeps
the bounds the look readers check: a beam's reach before its thinning, and its thinning over
some time before its end; a blessing's bloom before its mark's end; a fire orb's tongues and
scorches within its end; a charge's runs on one frame grid and aim; a crystal arrow's tail long
enough for its longest reach.
"""

import math

import books
import particles
import styles
from books import Book, disc, gem, ring, spike, star, tone
from particles import hexc, look, spray

FPS = 20


# --- beams ------------------------------------------------------------------------------------
def _beam_parts(el, hand=True, end=True, tile_msec=560, big=False):
    """The hand, tile and end sprays of a beam of one element."""
    parts = {}
    if hand:
        parts["hand"] = look(500, [
            spray("GLOW", "air", 1, (0, 0), (420, 420), (0.35, 0.35), (0, 0), (0, 0), (0, 0),
                  (0.5 if big else 0.4, 0.2), (hexc(el, 4, 220), hexc(el, 3, 160))),
            spray("ARC", "air", 6, (0, 200), (80, 180), (0.25, 0.5), (0.05, 0.25), (0.0, 0.3), (0.0, 0.3),
                  (0.16, 0.08), (hexc(el, 4), hexc(el, 3)), spin=[-3, 3])])
    parts["tile"] = look(tile_msec, [
        spray("ARC", "air", 5, (0, 120), (90, 220), (0.2, 0.55), (0.05, 0.3), (0.0, 0.35), (0.0, 0.4),
              (0.18, 0.08), (hexc(el, 4), hexc(el, 2)), spin=[-3, 3]),
        spray("EMBER", "air", 6, (0, 160), (200, tile_msec - 200), (0.25, 0.5), (0.0, 0.2), (0.3, 0.9),
              (0.2, 0.9), (0.06, 0.02), (hexc(el, 4), hexc(el, 3)), gravity_tiles=1.5, stretch=0.5),
        spray("RING", "ground", 1, (0, 0), (tile_msec - 100, tile_msec - 100), (0.01, 0.01), (0, 0), (0, 0),
              (0, 0), (0.2, 0.6), (hexc(el, 3, 150), hexc(el, 2, 0)), grounded=True),
        spray("SCORCH", "ground", 1, (0, 0), (tile_msec, tile_msec), (0.01, 0.01), (0, 0), (0, 0), (0, 0),
              (0.45, 0.5), (hexc(el, 1, 90), hexc(el, 0, 0)), grounded=True)],
        light=(3, particles.ENERGY_L), light_msec=300)
    if end:
        parts["end"] = look(tile_msec, [
            spray("FLASH", "air", 1, (0, 0), (160, 220), (0.35, 0.35), (0, 0), (0, 0), (0, 0),
                  (0.8 if big else 0.6, 0.1), (hexc(el, 4), hexc(el, 3))),
            spray("STAR", "air", 8, (0, 120), (200, tile_msec - 160), (0.2, 0.5), (0.0, 0.2), (0.2, 0.6),
                  (0.2, 0.8), (0.08, 0.02), (hexc(el, 4), hexc(el, 3)), spin=[-2, 2])])
    return parts


def _beam(msec, reach, thin, width, strands, strength, core, el="energy", hand_tiles=0.45, height=0.35,
          big=False, **parts):
    e = {"msec": msec, "strands": strands, "hand_tiles": hand_tiles, "height_tiles": height,
         "core_share": core, "flow_tiles": 2.5, "strength": strength, "strand_tiles": 0.09 if strands else 0,
         "stray_tiles": 0.14, "reach_msec": list(reach), "thin_msec": list(thin), "width_tiles": list(width),
         "colors": {"core": hexc(el, 4), "body": hexc(el, 2), "strand": hexc(el, 2)},
         "layer": "air", "hot": hexc(el, 4), "light": {"intensity": 6 if big else 5, "color": particles.ENERGY_L}}
    e.update(_beam_parts(el, big=big, **parts))
    assert reach[1] <= thin[0] < thin[1] <= msec
    for name, start in (("hand", 0), ("tile", reach[1]), ("end", reach[1])):
        if name in e:
            assert start + e[name]["msec"] <= msec, name
    return e


def beam_looks():
    return {
        "energy_beam": _beam(900, (40, 200), (560, 860), (0.6, 0.9), 3, 2.6, 0.22),
        "great_energy_beam": _beam(1100, (40, 240), (720, 1060), (0.8, 1.2), 4, 3.0, 0.24, big=True),
        "energy_wave": _beam(850, (30, 260), (520, 820), (0.8, 2.6), 4, 1.4, 0.2, hand_tiles=0.3, height=0.2,
                             end=False),
    }


# --- the blessing -----------------------------------------------------------------------------
def blessing_look():
    return {"radius_tiles": 1.5, "mark_msec": 1500, "ends_msec": 2100, "petals": 12, "leaves": 26, "motes": 30,
            "bloom_msec": [120, 560], "swirl_msec": [100, 760], "life_msec": [650, 1200],
            "colors": {"mark": hexc("holy", 3, 220), "glow": hexc("holy", 4, 255), "petal": hexc("holy", 4, 230),
                       "leaf": hexc("foliage", 3), "vein": hexc("grass", 4), "mote": hexc("holy", 3),
                       "hot": hexc("holy", 4)},
            "light": {"intensity": 7, "color": particles.HOLY_L}}


# --- the fire orb -----------------------------------------------------------------------------
def fire_orb_look():
    return {"head_px": 9, "launch_tiles": 0.9, "trail": 18, "trail_smoke": 8, "trail_embers": 10,
            "flash_msec": 260, "swell_msec": 320, "burst_fire": 14, "tongues": 4, "embers": 16, "smoke": 8,
            "scorch_msec": 1500, "ends_msec": 1700, "tongue_msec": [40, 380],
            "colors": {"fire": hexc("fire", 3), "fire_hot": hexc("fire", 4), "glow": hexc("fire", 2, 200),
                       "ring": hexc("fire", 3, 220), "ember": hexc("fire", 4), "smoke": hexc("stone", 1, 170),
                       "scorch": hexc("earth", 0, 200)},
            "flight_light": {"intensity": 5, "color": particles.FIRE_L},
            "burst_light": {"intensity": 8, "color": particles.FIRE_L}}


# --- the charge -------------------------------------------------------------------------------
SET_OFF_MSEC = 100
TILE_MSEC = 120


def _frames_until(msec):
    return int(math.ceil(msec * FPS / 1000.0))


def _charge_run(tiles, rng):
    """The five books of a run over `tiles` tiles, all aimed south (+z)."""
    moved = _frames_until(SET_OFF_MSEC + tiles * TILE_MSEC)
    n = moved + 6
    leaving = styles.burst("earth", rng, n=8, size=0.3, spikes=6, y=0.1)
    dust = styles.rise("earth", rng, n=10, count=4, reach=0.4, solid="earth", size=0.08)
    trail = Book(n)
    body = Book(n)
    blow = Book(n + 8)
    hit = styles.burst("metal", rng, n=8, size=0.45, spikes=9, y=0.45, tips="blood")
    for f in range(n):
        t = min(1.0, max(0.0, (f * 1000.0 / FPS - SET_OFF_MSEC) / (tiles * TILE_MSEC)))
        z = t * tiles * 0.32 / 0.32  # in tiles; the flipbook's model space is a tile a unit
        a = 1.0 - f / n
        # The trail: a dusty streak behind the runner, from where he set off to where he is.
        if z <= 0.05:
            disc(trail.on(f, "tras"), (0.0, 0.01, 0.0), 0.12, tone("earth", 2, 0.2), tone("earth", 1, 0.0))
        else:
            s = trail.on(f, "tras")
            for k in range(5):
                zz = z * k / 4
                disc(s, (0.0, 0.01, zz), 0.24 + 0.05 * k, tone("earth", -1, 0.75 * a), tone("earth", 1, 0.0))
            spike(trail.on(f, "luz"), (0.0, 0.4, max(0.0, z - 0.8)), (0.0, 0.4, z), 0.2, tone("wind", 1, 0.0),
                  tone("wind", 3, 0.5 * a))
        # The body: a rush of wind wrapped round the runner, standing on the run's origin (the look
        # slides it along the run).
        s = body.on(f, "luz")
        for k in range(3):
            turn = f * 0.9 + k * 2.1
            pts = [(0.3 * math.sin(turn + j * 0.5), 0.15 + j * 0.12, -0.1 - 0.07 * j) for j in range(6)]
            books.ribbon(s, pts, 0.14, [tone("gold", -1, 0.9 * a * (1 - j / 6)) for j in range(6)])
        # A bow wave of air ahead of the runner, bright at its edge.
        for k in range(7):
            t0, t1 = -1.1 + k * 0.31, -1.1 + (k + 1) * 0.31
            spike(s, (0.42 * math.sin(t0), 0.45, 0.18 + 0.42 * math.cos(t0)),
                  (0.42 * math.sin(t1), 0.45, 0.18 + 0.42 * math.cos(t1)), 0.12, tone("gold", 2, 0.7 * a),
                  tone("metal", -1, 0.9 * a))
        star(s, (0.0, 0.5, 0.45), 0.26 * a + 0.06, 0.08, 4, tone("metal", -1, 0.9 * a), tone("gold", 2, 0.3 * a))
        disc(body.on(f, "tras"), (0.0, 0.01, 0.0), 0.34, tone("earth", 3, 0.6 * a), tone("earth", 1, 0.0))
    # The blow: dust gathering on the struck tile while the runner comes, then the hit.
    lands = moved
    for f in range(n + 8):
        if f < lands:
            g = (f + 1) / float(lands)
            disc(blow.on(f, "tras"), (0.0, 0.01, 0.0), 0.1 + 0.2 * g, tone("earth", 2, 0.25 * g),
                 tone("earth", 1, 0.0))
            continue
        for key, s in hit.frames[min(f - lands, len(hit.frames) - 1)].items():
            into = blow.on(f, *key)
            base = len(into.positions)
            into.positions += s.positions
            into.colours += s.colours
            into.indices += [base + i for i in s.indices]
    return {"leaving": leaving, "trail": trail, "body": body, "dust": dust, "blow": blow}


# --- the crystal arrow ------------------------------------------------------------------------
TAIL_STEP = 0.25
TAIL_MOST = 1.5


def _arrow_card(rng):
    """The books of one card, aimed south (+z): the arrow flies toward +z."""
    leaves = styles.burst("ice", rng, n=8, size=0.28, spikes=6, y=0.45, ground=False)
    flies = Book(8)
    for f in range(8):
        s = flies.on(f, "luz")
        spin = f * math.pi / 4
        gem(s, (0.0, 0.45, 0.0), 0.09, tone("ice", -1), tone("ice", 2), tone("ice", 3), height=2.6, turn=spin)
        spike(s, (0.0, 0.45, -0.05), (0.0, 0.45, 0.22), 0.07, tone("ice", 2, 0.8), tone("ice", -1))
        star(s, (0.0, 0.45, 0.05), 0.14, 0.05, 4, tone("ice", -1, 0.9), tone("ice", 2, 0.3), turn=spin)
        disc(flies.on(f, "tras"), (0.0, 0.01, 0.0), 0.16, tone("ice", 2, 0.4), tone("ice", 1, 0.0))
    frames = int(round(TAIL_MOST / TAIL_STEP)) + 2
    tail = Book(frames)
    for f in range(frames):
        length = f * TAIL_STEP
        if length <= 0:
            disc(tail.on(f, "tras"), (0.0, 0.01, 0.0), 0.05, tone("ice", 2, 0.2), tone("ice", 1, 0.0))
            continue
        s = tail.on(f, "luz")
        spike(s, (0.0, 0.45, -length), (0.0, 0.45, 0.0), 0.1, tone("ice", 1, 0.0), tone("ice", 3, 0.8))
        pts = [(0.04 * math.sin(j * 1.3), 0.45 + 0.03 * math.cos(j), -length * j / 6) for j in range(7)]
        books.ribbon(s, pts, 0.05, [tone("ice", -1, 0.9 * (1 - j / 7)) for j in range(7)])
    strike = styles.burst("ice", rng, n=10, size=0.45, spikes=9, y=0.45)
    held = Book(9)
    for f in range(9):
        turn = f * 2 * math.pi / 8
        s = held.on(f, "luz")
        for k in range(6):
            a = turn + k * math.pi / 3
            gem(s, (0.3 * math.cos(a), 0.25 + 0.15 * ((k + f) % 3), 0.3 * math.sin(a)), 0.07, tone("ice", -1),
                tone("ice", 2), tone("ice", 3), height=2.0, turn=a)
        ring(held.on(f, "tras"), (0.0, 0.01, 0.0), 0.3, 0.42, tone("ice", 3, 0.6), tone("ice", 1, 0.0), seg=18)
    miss = styles.rise("ice", rng, n=10, count=5, reach=0.35, solid="ice", size=0.07)
    trails = []
    for k in range(2):
        t = Book(10)
        for f in range(10):
            a = books.life(f / 9.0, 0.2)
            disc(t.on(f, "tras"), (0.08 * (k * 2 - 1), 0.01, 0.0), 0.2 + 0.03 * f, tone("ice", 3, 0.6 * a),
                 tone("ice", 1, 0.0))
            star(t.on(f, "tras"), (0.0, 0.012, 0.0), 0.12, 0.04, 6, tone("ice", -1, 0.6 * a), tone("ice", 2, 0.0),
                 turn=f * 0.1 + k, depth_axis=False)
        trails.append(t)
    return {"leaves": leaves, "flies": flies, "tail": tail, "strike": strike, "held": held, "miss": miss}, trails


# --- the whole ----------------------------------------------------------------------------------
def add(files, entries, scene_path):
    """Adds these looks' models to `files` and their entries to `entries`."""
    def entry_of(file_name, book):
        files[scene_path(file_name)] = books.frame_glb(book)
        return {"scene": scene_path(file_name), "fps": FPS, "frames": len(book.frames), "aim": "south"}

    entries.update(beam_looks())
    entries["blessing"] = blessing_look()
    entries["fire_orb"] = fire_orb_look()

    rng = books.Rng(books.seed_of("charge"))
    runs = []
    for tiles in range(1, 5):
        run = _charge_run(tiles, rng)
        runs.append({part: entry_of("charge_%d_%s" % (tiles, part), run[part])
                     for part in ("leaving", "trail", "body", "dust", "blow")})
    entries["charge"] = {"set_off_msec": SET_OFF_MSEC, "tile_msec": TILE_MSEC, "runs": runs}

    rng = books.Rng(books.seed_of("crystal_arrow"))
    parts, trails = _arrow_card(rng)
    card_parts = {name: entry_of("crystal_arrow_%s" % name, book) for name, book in parts.items()}
    card_parts["trails"] = [entry_of("crystal_arrow_trail_%d" % i, t) for i, t in enumerate(trails)]
    for part in card_parts.values():
        for e in part if isinstance(part, list) else [part]:
            del e["aim"]  # the card gives its aim and phase
    entries["crystal_arrow"] = {"release_msec": 120, "tip_ahead_tiles": 0.3, "tail_step_tiles": TAIL_STEP,
                                "tail_most_tiles": TAIL_MOST, "trail_every_tiles": 1.0, "strike_msec": 350,
                                "tip_from_tiles": [0.3, 0.45, 0.1],
                                "cards": [{"aim_degrees": 270, "phase_msec": 0, "parts": card_parts}]}
