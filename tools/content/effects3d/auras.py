"""The looks that stay a while with a creature or a place: the stun aura (particles only), the
poison storm (a swirling middle, a stain and thorny vines on the struck tiles), the hurricane (a
funnel that leaves its caster, walks its line and stops on the struck tile, with scuffs and
struck marks on the tiles it passes), the mana shield (a dome that rises, shimmers and flares on
the side of each blow) and the mend (a column of light, read from numbers alone).

`add(files, entries, scene_path)` puts the models and the look entries beside the others.
"""

import math

import books
import particles
import styles
from books import Book, disc, ease_out, gem, life, ribbon, ring, spike, star, tone

STEPS = {"north": (0, -1), "east": (1, 0), "south": (0, 1), "west": (-1, 0)}
WAYS = ("north", "east", "south", "west")


def _t(f, n):
    return f / max(1, n - 1)


# --- poison storm ----------------------------------------------------------------------------------
STORM_FRAMES, STORM_CYCLE, STORM_RING = 24, 8, 16


def storm_middle(rng, n=STORM_FRAMES, cycle=STORM_CYCLE):
    """A cloud of poison that gathers over the caster, then turns in a seamless loop of `cycle`."""
    b = Book(n)
    grow = n - cycle
    bubbles = [(rng.next(), rng.between(0.15, 0.5), rng.between(0.02, 0.05)) for _ in range(10)]
    for f in range(n):
        # Gathering frames ease in; the cycle's frames turn through one whole phase.
        g = ease_out(min(1.0, f / max(1, grow - 1)))
        phase = (f - grow) / cycle if f >= grow else f / cycle
        s = b.on(f, "luz")
        for k in range(4):
            pts, cols = [], []
            for j in range(12):
                u = j / 11
                ang = 2 * math.pi * (k / 4 + u * 1.2 + phase)
                h = 0.08 + 0.9 * u * g
                rr = (0.25 + 0.45 * u) * (0.5 + 0.5 * g)
                pts.append((rr * math.cos(ang), h, rr * math.sin(ang)))
                el = "poison" if k % 2 == 0 else "death"
                cols.append(tone(el, -1 - (j % 2), g * (0.55 + 0.45 * (1 - u))))
            ribbon(s, pts, 0.12, cols)
        for (p, r0, size) in bubbles:
            h = ((p + phase) % 1.0) * 0.9 * g
            ang = 2 * math.pi * (p * 5 + phase)
            gem(s, (r0 * math.cos(ang), h + 0.05, r0 * math.sin(ang)), size, tone("poison", -1, 0.9 * g),
                tone("poison", 2, 0.8 * g), tone("poison", 1, 0.7 * g))
    return b


def storm_stain(rng, n=18):
    """A green-black stain that spreads under the caster and dries away."""
    b = Book(n)
    lobes = [rng.between(0.8, 1.15) for _ in range(9)]
    for f in range(n):
        t = _t(f, n)
        g = ease_out(min(1.0, t * 2.5))
        a = 1.0 - max(0.0, (t - 0.6) / 0.4)
        s = b.on(f, "tras")
        for k, lobe in enumerate(lobes):
            a0 = 2 * math.pi * k / len(lobes)
            a1 = 2 * math.pi * (k + 1) / len(lobes)
            disc(s, (0, 0.01, 0), 0.7 * g * lobe, tone("poison", 1, 0.75 * a), tone("death", 0, 0.0), seg=3,
                 a0=a0, a1=a1)
        ring(s, (0, 0.012, 0), 0.55 * g, 0.75 * g, tone("poison", 3, 0.6 * a), tone("poison", 1, 0.0), seg=18)
    return b


def storm_vine(rng, n=14):
    """Thorns of a poisoned vine that burst from the ground, with a drip of venom round them."""
    b = styles.rise("poison", rng, n=n, count=5, reach=0.34, solid="death", shape="thorn", size=0.15, dust=False)
    for f in range(n):
        t = _t(f, n)
        a = life(t, 0.3)
        ring(b.on(f, "tras"), (0, 0.01, 0), 0.1, 0.2 + 0.25 * ease_out(t), tone("poison", -1, 0.85 * a),
             tone("poison", 1, 0.0), seg=14)
    return b


# Struck tiles around the caster: the storm reaches two tiles every way, and its nova's points
# three tiles north, east, south and west.
STORM_REACH = 2
STORM_POINTS = 3


def storm_entry(add_book):
    middle = storm_middle(books.Rng(books.seed_of("poison_storm_middle")))
    stain = storm_stain(books.Rng(books.seed_of("poison_storm_stain")))
    vines = {}
    for v in range(3):
        book = storm_vine(books.Rng(books.seed_of("poison_storm_vine_%d" % v)))
        vines[v] = add_book("poison_storm_vine_%d" % v, book, 20)
    entry = {"middle": add_book("poison_storm_middle", middle, 16),
             "stain": add_book("poison_storm_stain", stain, 16),
             "msec": 2400, "cycle_frames": STORM_CYCLE, "ring_from": STORM_RING,
             "front_from_msec": 150, "front_msec": 450, "front_tiles": STORM_REACH,
             "target_look": "poison_storm_target", "tick_look": "poison_storm_tick", "tick_on": "poison",
             "hits": 4, "tick_msec": 2000}
    table = {}
    for dy in range(-STORM_POINTS, STORM_POINTS + 1):
        for dx in range(-STORM_POINTS, STORM_POINTS + 1):
            if dx == 0 and dy == 0:
                continue
            if max(abs(dx), abs(dy)) > STORM_REACH and abs(dx) + abs(dy) > STORM_POINTS:
                continue
            e = dict(vines[(dx * 7 + dy * 3) % 3])
            # The vines come up with the storm's front, the farther the later.
            e["phase_msec"] = 150 + 450 * min(1.0, math.hypot(dx, dy) / STORM_REACH)
            table["%d_%d" % (dx, dy)] = e
    entry["vines"] = table
    return entry


# --- hurricane -------------------------------------------------------------------------------------
HURRICANE_TILES = 7
RELEASE_MSEC, TILE_MSEC = 150, 110


def funnel(rng, n=20, collapse=0, height=1.3):
    """A funnel of wind, narrow at its foot, whirling dust and leaves; the last `collapse` frames
    spin it apart."""
    b = Book(n)
    motes = [(rng.next(), rng.between(0.2, 1.0)) for _ in range(12)]
    for f in range(n):
        t = f / max(1, n - 1)
        grow = ease_out(min(1.0, f / 4.0))
        fade = 1.0
        if collapse and f >= n - collapse:
            fade = 1.0 - (f - (n - collapse) + 1) / (collapse + 1)
        spin = f * 0.35
        for k in range(7):
            # Dust-laden bands (solid, lit) between bright gusts, so the funnel reads on any ground.
            dusty = k % 2 == 1
            s = b.on(f, "pedra", True) if dusty else b.on(f, "luz")
            pts, cols = [], []
            for j in range(12):
                u = j / 11
                ang = 2 * math.pi * (k / 7 + u * 1.6) + spin
                rr = (0.07 + 0.42 * u * u) * (0.6 + 0.4 * grow) * (1 + 0.6 * (1 - fade))
                pts.append((rr * math.cos(ang), u * height * grow, rr * math.sin(ang)))
                if dusty:
                    cols.append(tone("stone" if j % 2 else "earth", 2 + (j % 2), fade))
                else:
                    cols.append(tone("ice", -1 - (j % 2), fade * (0.6 + 0.4 * u)))
            ribbon(s, pts, 0.12 if dusty else 0.1, cols)
        for (p, h) in motes:
            ang = 2 * math.pi * p * 9 + spin * 1.5
            rr = 0.08 + 0.36 * h * h
            gem(b.on(f, "pedra", True), (rr * math.cos(ang), h * height * grow, rr * math.sin(ang)),
                0.045, tone("earth", 3), tone("earth", 2), tone("earth", 0), turn=t * 6)
        ring(b.on(f, "tras"), (0, 0.01, 0), 0.12, 0.34, tone("wind", 2, 0.55 * fade), tone("wind", 0, 0.0), seg=16)
    return b


def leaving(rng, n=8):
    """A puff of dust and a gust ring where the funnel leaves its caster."""
    b = Book(n)
    for f in range(n):
        t = _t(f, n)
        a = life(t, 0.2)
        r = 0.15 + 0.45 * ease_out(t)
        ring(b.on(f, "tras"), (0, 0.01, 0), r * 0.7, r, tone("wind", 3, 0.8 * a), tone("wind", 0, 0.0), seg=18)
        for k in range(6):
            ang = 2 * math.pi * k / 6 + t
            gem(b.on(f, "luz"), (r * math.cos(ang), 0.08 + 0.2 * t, r * math.sin(ang)), 0.05 * (1 - t) + 0.01,
                tone("wind", -1, a), tone("wind", 2, a), tone("wind", 1, a))
    return b


def scuff(rng, n=12):
    """The track the funnel leaves on a tile it passes: a swirl of scratches that fades."""
    b = Book(n)
    arms = [rng.between(0, 2 * math.pi) for _ in range(4)]
    for f in range(n):
        t = _t(f, n)
        a = life(t, 0.15)
        s = b.on(f, "tras")
        for a0 in arms:
            ring(s, (0, 0.01, 0), 0.18, 0.26, tone("earth", 2, 0.6 * a), tone("earth", 1, 0.1 * a), seg=6,
                 a0=a0 + t, a1=a0 + t + 1.4)
    return b


def gust_hit(rng, n=10):
    """A creature struck by the funnel: a white gust star and blades of wind."""
    return styles.burst("wind", rng, n=n, size=0.4, spikes=8, y=0.45)


def hurricane_entry(add_book):
    walk = add_book("hurricane_funnel", funnel(books.Rng(books.seed_of("hurricane_funnel")), n=22), 20)
    stop = add_book("hurricane_stop", funnel(books.Rng(books.seed_of("hurricane_stop")), n=34, collapse=10), 20)
    leave = add_book("hurricane_leaving", leaving(books.Rng(books.seed_of("hurricane_leaving"))), 20)
    mark = add_book("hurricane_mark", scuff(books.Rng(books.seed_of("hurricane_mark"))), 16)
    hit = add_book("hurricane_struck", gust_hit(books.Rng(books.seed_of("hurricane_struck"))), 20)
    # The funnel is round: one model serves every way.
    entry = {"release_msec": RELEASE_MSEC, "tile_msec": TILE_MSEC, "least_tiles": 1,
             "leavings": {w: leave for w in WAYS}, "funnels": {w: walk for w in WAYS},
             "swaps_msec": {}, "stops": {}, "marks": [], "struck": []}
    for k in range(1, HURRICANE_TILES + 1):
        reach = RELEASE_MSEC + (k - 1) * TILE_MSEC  # when the funnel reaches the k-th tile
        entry["swaps_msec"][str(k)] = reach
        for w in WAYS:
            entry["stops"]["%s_%d" % (w, k)] = stop
        entry["marks"].append(dict(mark, phase_msec=reach))
        entry["struck"].append(dict(hit, phase_msec=reach))
    return entry


# --- mana shield -----------------------------------------------------------------------------------
def dome(s, radius, rise, shimmer, alpha, bands=6, seg=20, tall=2.5):
    """A tall dome over a figure, risen to `rise` (0 to 1) of its height: a faint skin with
    bright seams along its bands and ribs, so it reads as a shell and not as a fog."""
    def p(lat, a, grow=1.0):
        return (radius * grow * math.cos(lat) * math.cos(a), 0.03 + radius * tall * math.sin(lat),
                radius * grow * math.cos(lat) * math.sin(a))
    shown = int(math.ceil(bands * rise))
    for k in range(shown):
        lat0 = (math.pi / 2) * k / bands
        lat1 = (math.pi / 2) * (k + 1) / bands
        for j in range(seg):
            a0 = 2 * math.pi * j / seg
            a1 = 2 * math.pi * (j + 1) / seg
            glint = 0.5 + 0.5 * math.sin(a0 * 3 + shimmer + k)
            c_low = tone("water", -1 - (k % 2), alpha * (0.18 + 0.17 * glint))
            c_high = tone("energy", -2, alpha * (0.12 + 0.12 * glint))
            s.quad(p(lat0, a0), p(lat0, a1), p(lat1, a1), p(lat1, a0), c_low, c_low, c_high, c_high)
            # The band's seam: a thin bright strip at its lower edge.
            lift = 0.035
            seam = tone("ice", -1, alpha * (0.75 + 0.25 * glint))
            q0, q1 = p(lat0, a0, 1.01), p(lat0, a1, 1.01)
            s.quad(q0, q1, (q1[0], q1[1] + lift, q1[2]), (q0[0], q0[1] + lift, q0[2]), seam, seam,
                   tone("energy", -1, 0.0), tone("energy", -1, 0.0))
            if j % 4 == 0:
                # A rib climbing the band, drifting round with the shimmer.
                a = a0 + shimmer * 0.15
                r0, r1 = p(lat0, a, 1.01), p(lat1, a, 1.01)
                w = 0.028
                rib = tone("ice", -1, alpha * (0.7 + 0.3 * glint))
                s.quad((r0[0] - w, r0[1], r0[2]), (r0[0] + w, r0[1], r0[2]), (r1[0] + w, r1[1], r1[2]),
                       (r1[0] - w, r1[1], r1[2]), rib, rib, rib, rib)


def shield_rise(rng, n=14):
    b = Book(n)
    for f in range(n):
        t = _t(f, n)
        rise = ease_out(t)
        dome(b.on(f, "luz"), 0.46, rise, t * 4, 1.0)
        ring(b.on(f, "tras"), (0, 0.01, 0), 0.3, 0.48, tone("water", 3, 0.8), tone("water", 1, 0.0), seg=20)
        for k in range(6):
            ang = 2 * math.pi * k / 6 + t * 2
            gem(b.on(f, "luz"), (0.46 * math.cos(ang), 0.05 + 1.1 * rise, 0.46 * math.sin(ang)), 0.045,
                tone("energy", -1), tone("water", 3), tone("water", 2))
    return b


def shield_loop(rng, n=12):
    b = Book(n)
    for f in range(n):
        phase = 2 * math.pi * f / n  # one whole turn over the loop, so it repeats seamlessly
        dome(b.on(f, "luz"), 0.46, 1.0, phase, 0.9)
        ring(b.on(f, "tras"), (0, 0.01, 0), 0.34, 0.46, tone("water", 3, 0.45 + 0.15 * math.sin(phase)),
             tone("water", 1, 0.0), seg=20)
        for k in range(3):
            ang = phase + 2 * math.pi * k / 3
            gem(b.on(f, "luz"), (0.44 * math.cos(ang), 0.6 + 0.2 * math.sin(phase * 2 + k), 0.44 * math.sin(ang)),
                0.035, tone("energy", -1), tone("water", 3), tone("water", 2))
    return b


def shield_blow(rng, n=8):
    """A blow on the shield's south side: a flare on the dome and cracks of light round it."""
    b = Book(n)
    for f in range(n):
        t = _t(f, n)
        a = life(t, 0.15)
        at = (0, 0.6, 0.44)
        r = 0.12 + 0.18 * ease_out(t)
        s = b.on(f, "luz")
        star(s, at, r, r * 0.35, 6, tone("energy", -1, a), tone("water", 3, a * 0.6), turn=t, depth_axis=True)
        for k in range(5):
            ang = 2 * math.pi * k / 5 + 0.4
            tip = (at[0] + 0.3 * math.cos(ang) * (0.5 + t), at[1] + 0.3 * math.sin(ang) * (0.5 + t), at[2] - 0.02)
            spike(s, at, tip, 0.03, tone("water", -1, a), tone("water", 2, 0.0))
    return b


def shield_entry(add_book, add_turned):
    rise = add_book("magic_shield_rise", shield_rise(books.Rng(books.seed_of("magic_shield_rise"))), 20)
    loop = add_book("magic_shield_loop", shield_loop(books.Rng(books.seed_of("magic_shield_loop"))), 24)
    blow = shield_blow(books.Rng(books.seed_of("magic_shield_blow")))
    blows = {w: add_turned("magic_shield_blow_" + w, blow, w, 20) for w in WAYS}
    return {"rise": {w: rise for w in WAYS}, "loop": loop, "loop_from_msec": 700, "blow": blows}


# --- mend and stun ---------------------------------------------------------------------------------
def mend_entry():
    sparks = particles.spray("STAR", "air", 8, (250, 700), (300, 500), (0.3, 1.6), (0.1, 0.35), (0, 0.1),
                             (0.2, 0.6), (0.07, 0.02), (particles.hexc("holy", 4), particles.hexc("grass", 4)))
    return {"ring_msec": 300, "rise_msec": [300, 650], "thin_msec": [1000, 1400], "ends_msec": 1600,
            "radius_tiles": 0.34, "height_tiles": 2.4, "strength": 2.2, "motes": 16,
            "colors": {"light": "c8ffb8e0", "heart": "fffbe8", "ring": "e0ffc0", "mote": "fffff0"},
            "light": {"intensity": 5, "color": particles.cube(3, 5, 2)}, "sprays": [sparks]}


def stun_entry():
    """Stars and birds of light turning over a dazed head; the beat lays the same round again each second, so it turns on seamlessly."""
    gold = particles.hexc("gold", 4)
    pale = particles.hexc("holy", 4)
    beat = particles.look(1000, [
        particles.spray("STAR", "air", 5, (0, 0), (1000, 1000), (1.0, 1.1), (0.3, 0.34), (0, 0), (0, 0.02),
                        (0.34, 0.3), (gold, pale), orbit=0.8),
        particles.spray("GLOW", "air", 4, (0, 300), (600, 700), (1.05, 1.15), (0.0, 0.3), (0, 0), (0, 0),
                        (0.26, 0.12), (pale, gold), orbit=0.5)])
    start = particles.look(300, [particles.spray("FLASH", "air", 1, (0, 0), (250, 300), (1.2, 1.2), (0, 0), (0, 0),
                                                 (0, 0), (0.5, 0.1), (pale, gold))])
    end = particles.look(400, [particles.spray("STAR", "air", 6, (0, 100), (250, 300), (1.1, 1.3), (0.15, 0.25),
                                               (0.5, 0.8), (0.2, 0.5), (0.1, 0.02), (gold, pale), gravity_tiles=2.0)])
    return {"every_msec": 1000, "hot": "fff4c0", "start": start, "beat": beat, "end": end}


# --- the whole -------------------------------------------------------------------------------------
def add(files, entries, scene_path):
    """Adds the models to `files` and the look entries to `entries`."""

    def add_book(file_name, book, fps, aim="south"):
        files[scene_path(file_name)] = books.frame_glb(book)
        return {"scene": scene_path(file_name), "fps": fps, "frames": len(book.frames), "aim": aim}

    def add_turned(file_name, book, way, fps):
        turned = book if way == "south" else book.turned(*STEPS[way])
        return add_book(file_name, turned, fps, way)

    entries["poison_storm"] = storm_entry(add_book)
    entries["hurricane"] = hurricane_entry(add_book)
    entries["magic_shield"] = shield_entry(add_book, add_turned)
    entries["restoration"] = mend_entry()
    entries["stunned"] = stun_entry()
