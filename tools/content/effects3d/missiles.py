"""The default art of the missile and area looks: particle missiles, chain rays and flights, hand
missiles, novas, sky rains, the storm nova and the meteor rain. Flipbooks go under
assets/effects3d/ as frame models; every entry goes into the look file.

Flight books (chains, rods, hand missiles) are modelled in flight space: x along the flight (a
ray spans x from 0 to 1, a flight's head stands at the origin with its tail toward -x), y toward
the camera, z across; so their flat pieces lie in the x-z plane, facing the camera.
"""

import math

import books
import particles
import styles
from books import Book, disc, ease_out, gem, life, ring, spike, star, star_edges, tone
from lib import png
from particles import cube, hexc, look, spray

FIRE_L, ICE_L, ENERGY_L, DEATH_L, POISON_L = cube(5, 3, 1), cube(3, 4, 5), cube(4, 3, 5), cube(2, 1, 3), cube(2, 4, 1)
HOLY_L, EARTH_L, NATURE_L, WIND_L = cube(5, 5, 3), cube(3, 2, 1), cube(2, 4, 1), cube(4, 5, 5)

WAYS = ("north", "east", "south", "west")
STEPS = {"north": (0, -1), "east": (1, 0), "south": (0, 1), "west": (-1, 0)}


def _t(f, n):
    return f / max(1, n - 1)


# --- flight books ----------------------------------------------------------------------------

def bolt_ray(el, rng, n=8, joints=7, jag=0.12, width=0.1, forks=2):
    """A chain's ray: a jagged bolt from x 0 to 1, re-struck every other frame, with a bright
    core over a wider coloured band and small forks."""
    b = Book(n)
    for f in range(n):
        if f % 2 == 0:
            pts = [(0.0, 0.0, 0.0)]
            for k in range(1, joints):
                pts.append((k / joints, rng.between(-0.03, 0.03), rng.between(-jag, jag)))
            pts.append((1.0, 0.0, 0.0))
            fork = [(rng.randint_like(1, joints - 1), rng.between(-1, 1)) for _ in range(forks)]
        t = _t(f, n)
        a = life(t, 0.2)
        s = b.on(f, "luz")
        for k in range(len(pts) - 1):
            (ax, ay, az), (bx, by, bz) = pts[k], pts[k + 1]
            for w, c in ((width * 3.0, tone(el, 2, a * 0.5)), (width, tone(el, -1, a))):
                s.quad((ax, ay, az - w / 2), (bx, by, bz - w / 2), (bx, by, bz + w / 2), (ax, ay, az + w / 2), c)
        for (k, side) in fork:
            x, y, z = pts[k]
            spike(s, (x, y, z), (x + 0.12, y, z + side * 0.18), width * 0.8, tone(el, -1, a), tone(el, 2, a * 0.2))
        # Glows where the ray leaves and where it strikes.
        for x in (0.0, 1.0):
            disc(s, (x, 0.0, 0.0), 0.16 * (1 - 0.4 * t), tone(el, -1, a), tone(el, 2, 0.0), seg=10)
    return b


def orb_flight(el, rng, n=8, radius=0.17, tail=0.8, motes=5, second=None):
    """A flying orb: a spinning star at the head, a tapering tail toward -x and motes behind."""
    b = Book(n)
    second = second or el
    seeds = [(rng.between(0.1, 1.0), rng.between(-0.12, 0.12)) for _ in range(motes)]
    for f in range(n):
        t = f / n
        s = b.on(f, "luz")
        pulse = 1 + 0.12 * math.sin(t * 2 * math.pi * 2)
        disc(s, (0, 0, 0), radius * 2.4 * pulse, tone(second, 3, 0.55), tone(second, 1, 0.0), seg=14)
        flat_star(s, radius * 1.7 * pulse, radius * 0.55, 5, tone(el, -1), tone(el, 2, 0.6), turn=f * 0.5)
        gem(s, (0, 0, 0), radius * 0.7, tone(el, -1), tone(el, -2), tone(el, 3))
        steps = 6
        for k in range(steps):
            x0, x1 = -tail * k / steps, -tail * (k + 1) / steps
            w0, w1 = radius * (1 - k / steps), radius * (1 - (k + 1) / steps)
            wob = 0.03 * math.sin(t * 6.28 + k)
            c0, c1 = tone(second, 2, 0.8 * (1 - k / steps)), tone(second, 1, 0.8 * (1 - (k + 1) / steps))
            s.quad((x0, 0, wob - w0), (x1, 0, wob - w1), (x1, 0, wob + w1), (x0, 0, wob + w0), c0, c1, c1, c0)
        for (d, side) in seeds:
            x = -tail * ((d + t) % 1.0)
            gem(s, (x, 0.02, side), 0.03, tone(second, -1, 0.9), tone(second, 2, 0.6), tone(second, 1, 0.6))
    return b


def flat_star(s, r_out, r_in, points, c_core, c_tip, turn=0.0):
    """A star lying in the x-z plane at the origin (facing the camera in flight space)."""
    for t0, r0, t1, r1 in star_edges(r_out, r_in, points, turn):
        s.tri((0, 0, 0), (r0 * math.cos(t0), 0, r0 * math.sin(t0)), (r1 * math.cos(t1), 0, r1 * math.sin(t1)),
              c_core, c_tip if r0 == r_out else c_core, c_tip if r1 == r_out else c_core)


# --- area books ------------------------------------------------------------------------------

def falling(el, rng, n=16, reach=1.2, drops=22, height=2.2, solid=False):
    """A rain over the area: streaks falling from high up onto a glowing ground ring."""
    b = Book(n)
    seeds = [(rng.between(-reach, reach), rng.between(-reach, reach), rng.next()) for _ in range(drops)]
    for f in range(n):
        t = _t(f, n)
        a = life(t, 0.35)
        s = b.on(f, "luz")
        for (x, z, phase) in seeds:
            h = height * (1 - ((t * 2.2 + phase) % 1.0))
            spike(s, (x + 0.14, h + 0.45, z - 0.14), (x, h, z), 0.08, tone(el, 2, a * 0.3), tone(el, -1, a))
            if h < 0.35:
                ring(b.on(f, "tras"), (x, 0.01, z), 0.03, 0.09 + 0.1 * (0.35 - h), tone(el, -1, a),
                     tone(el, 2, 0.0), seg=8)
        g = ease_out(min(1.0, t * 2))
        ring(b.on(f, "tras"), (0, 0.01, 0), reach * 0.8 * g, reach * (0.85 + 0.2 * g), tone(el, 3, a * 0.7),
             tone(el, 1, 0.0), seg=24)
        if solid:
            for (x, z, phase) in seeds[::4]:
                h = height * (1 - ((t * 2.2 + phase) % 1.0))
                gem(b.on(f, "pedra", True), (x, h, z), 0.05, tone(el, 4), tone(el, 2), tone(el, 1), turn=h)
    return b


def charge(el, rng, n=10, radius=0.16, hold=True):
    """A charge at the staff tip: sparks drawn in toward a growing orb."""
    b = Book(n)
    ways = [(rng.between(0, 6.28), rng.between(-0.6, 0.8)) for _ in range(7)]
    for f in range(n):
        t = _t(f, n)
        g = ease_out(min(1.0, t * 1.4))
        a = 1.0 if hold else life(t, 0.6)
        s = b.on(f, "luz")
        r = radius * (0.3 + 0.7 * g)
        star(s, (0, 0, 0), r * 1.5, r * 0.6, 6, tone(el, -1, a), tone(el, 2, a * 0.5), turn=f * 0.4)
        gem(s, (0, 0, 0), r * 0.6, tone(el, -1, a), tone(el, -2, a), tone(el, 3, a))
        for (ang, up) in ways:
            d = 0.45 * (1 - g) + 0.08
            tip = (math.cos(ang) * d, up * d, math.sin(ang) * d)
            base = (tip[0] * 1.6, tip[1] * 1.6, tip[2] * 1.6)
            spike(s, base, tip, 0.04, tone(el, 2, a * 0.3), tone(el, -1, a))
    return b


def cell(el, rng, n=8, size=0.45, tall=0.9):
    """One tile of a nova: a flare that bursts from the ground and falls back."""
    b = Book(n)
    blades = [(2 * math.pi * k / 5 + rng.between(-0.3, 0.3), rng.between(0.7, 1.2)) for k in range(5)]
    for f in range(n):
        t = _t(f, n)
        g = ease_out(min(1.0, t * 1.8))
        a = life(t, 0.25)
        s = b.on(f, "luz")
        h = tall * g * (1 - 0.4 * t)
        for (ang, ln) in blades:
            base = (math.cos(ang) * size * 0.3, 0.02, math.sin(ang) * size * 0.3)
            tip = (math.cos(ang) * size * 0.6 * g, h * ln, math.sin(ang) * size * 0.6 * g)
            spike(s, base, tip, 0.09 * (1 - t) + 0.03, tone(el, -1, a), tone(el, 2, a * 0.2))
        star(s, (0, 0.25 * g, 0), size * 0.45 * (1 - 0.5 * t), size * 0.2, 5, tone(el, -1, a), tone(el, 2, a * 0.5),
             turn=f * 0.3)
        ring(b.on(f, "tras"), (0, 0.01, 0), size * 0.5 * g, size * (0.55 + 0.5 * g), tone(el, 3, a * 0.8),
             tone(el, 1, 0.0), seg=14)
    return b


class _Rng(books.Rng):
    def randint_like(self, lo, hi):
        return lo + int(self.next() * (hi - lo + 1)) % (hi - lo + 1)


def _rng(name):
    return _Rng(books.seed_of(name))


# --- the looks -------------------------------------------------------------------------------

CHAINS = {"chain_energy": "energy", "chain_fire": "fire", "chain_death": "death", "chain_ice": "ice"}
RODS = {"rod_earth_missile": ("earth", "nature"), "rod_nature_missile": ("nature", "earth"),
        "rod_holy_missile": ("holy", "gold"), "rod_wind_missile": ("wind", "ice")}
HANDS = {"sorc_static_missile": ("energy", "energy"), "sorc_doom_missile": ("death", "blood"),
         "sorc_ward_missile": ("holy", "ice"), "sorc_fire_missile": ("fire", "fire")}
# The effects each hand missile's landing brings (the orbs' and the runes' hits on the target),
# whose showing waits for it.
HAND_HITS = {"sorc_static_missile": ["energy", "rune_static_hit"],
             "sorc_doom_missile": ["death_area", "rune_doom_hit"],
             "sorc_ward_missile": ["sparkle_blue"], "sorc_fire_missile": ["fire"]}
NOVAS = {"ultimate_death": ("death", DEATH_L), "ultimate_energy": ("energy", ENERGY_L),
         "ultimate_fire": ("fire", FIRE_L), "ultimate_ice": ("ice", ICE_L)}
RAINS = {"rain_death": "death", "rain_energy": "energy", "rain_fire": "fire", "rain_ice": "ice"}

# The staff tip by facing, tiles from the caster's foot (x east, y up, z south).
TIPS = {"north": [0.18, 1.15, -0.12], "east": [0.22, 1.1, 0.05], "south": [-0.18, 1.1, 0.12],
        "west": [-0.22, 1.1, -0.05]}


def nova_cells(count=30, reach=4):
    """The nova's cells: the tiles nearest the caster out to `reach`, nearest first."""
    tiles = [(x, z) for x in range(-reach, reach + 1) for z in range(-reach, reach + 1)
             if (x, z) != (0, 0) and abs(x) + abs(z) <= reach and max(abs(x), abs(z)) <= reach - 1]
    tiles.sort(key=lambda p: (p[0] * p[0] + p[1] * p[1], p[1], p[0]))
    return tiles[:count]


def add(files, entries, scene_path):
    """Adds every book file to `files` and every entry to `entries`."""

    def book(file_name, made, fps, aim="south", **extra):
        files[scene_path(file_name)] = books.frame_glb(made)
        entry = {"scene": scene_path(file_name), "fps": fps, "frames": len(made.frames), "aim": aim}
        entry.update(extra)
        return entry

    for name, el in CHAINS.items():
        hops = [book("%s_%d" % (name, k), bolt_ray(el, _rng("%s_%d" % (name, k)), width=0.11 - 0.02 * k), 20)
                for k in range(2)]
        entries[name] = {"kind": "ray", "hops": hops, "tips": TIPS, "chest_tiles": 0.8}
    for name, (el, second) in RODS.items():
        entries[name] = {"kind": "flight", "hops": [book(name, orb_flight(el, _rng(name), second=second), 20)],
                         "tips": TIPS, "chest_tiles": 0.75, "tiles_per_s": 9}
    for name, (el, second) in HANDS.items():
        entries[name] = {"flight": book(name, orb_flight(el, _rng(name), radius=0.2, tail=0.9, second=second), 20),
                         "chest_tiles": 0.8, "tiles_per_s": 8, "hits": HAND_HITS[name]}
    for name, (el, light) in NOVAS.items():
        tiles = []
        for i, (x, z) in enumerate(nova_cells()):
            d = math.sqrt(x * x + z * z)
            tiles.append([x, z, (i * 7 + x * 3 + z) % 2, round(60 + d * 90)])
        variants = []
        for k in range(2):
            file_name = "%s_cell_%d" % (name, k)
            made = cell(el, _rng(file_name), size=0.4 + 0.08 * k)
            files[scene_path(file_name)] = books.frame_glb(made)  # packed for its cells by the import step
            variants.append({"scene": scene_path(file_name), "fps": 20, "frames": len(made.frames), "aim": "south"})
        entry = {"area": book("%s_area" % name, styles.rings(el, _rng(name + "_area"), n=12, count=3, reach=1.6), 20),
                 "cells": {"variants": variants, "tiles": tiles},
                 "charge": {way: book("%s_charge_%s" % (name, way), charge(el, _rng(name + "_charge"), n=8, hold=False),
                                      20, aim=way) for way in WAYS},
                 "tips": TIPS}
        if name in ("ultimate_fire", "ultimate_energy"):
            entry["target"] = {"flipbook": book("%s_target" % name,
                                                styles.burst(el, _rng(name + "_target"), size=0.35, spikes=7), 20),
                               "reach_tiles": 4, "until_msec": 1500}
        entries[name] = entry
    for name, el in RAINS.items():
        entries[name] = {
            "area": book("%s_area" % name, falling(el, _rng(name), solid=el == "ice"), 16),
            "charge": {way: book("%s_charge_%s" % (name, way), charge(el, _rng(name + "_charge")), 20, aim=way,
                                 final_msec=450) for way in WAYS},
            "tips": TIPS,
        }
    entries.update(particle_entries())
    for piece, made in (("adaga", knife), ("estrela", throwing_star), ("lanca", spear)):
        files["assets/outfits/equipment/%s.glb" % piece] = piece_glb(made())
    entries.update(THROWN)


# --- thrown pieces ---------------------------------------------------------------------------

# Each piece stands along y (its length), in vertex colours; the looks scale it to its length.
def _shaded(ramp, i):
    return tone(ramp, i)


def knife():
    s = books.Surface()
    blade, grip = tone("metal", 4), tone("metal", 2)
    s.tri((0, 0.0, 0), (0.09, 0.55, 0), (-0.09, 0.55, 0), blade, grip, grip)          # the edge to the point
    s.tri((0, 0.0, 0), (-0.09, 0.55, 0), (0.09, 0.55, 0), blade, grip, grip)
    s.quad((-0.13, 0.55, 0), (0.13, 0.55, 0), (0.13, 0.6, 0), (-0.13, 0.6, 0), tone("gold", 3))
    s.quad((0.13, 0.55, 0), (-0.13, 0.55, 0), (-0.13, 0.6, 0), (0.13, 0.6, 0), tone("gold", 3))
    s.quad((-0.05, 0.6, 0), (0.05, 0.6, 0), (0.05, 0.85, 0), (-0.05, 0.85, 0), tone("wood", 2))
    s.quad((0.05, 0.6, 0), (-0.05, 0.6, 0), (-0.05, 0.85, 0), (0.05, 0.85, 0), tone("wood", 2))
    return s


def throwing_star():
    s = books.Surface()
    for k in range(4):
        t = k * math.pi / 2
        tip = (math.cos(t) * 0.5, math.sin(t) * 0.5, 0)
        a = (math.cos(t + 0.5) * 0.14, math.sin(t + 0.5) * 0.14, 0)
        b = (math.cos(t - 0.5) * 0.14, math.sin(t - 0.5) * 0.14, 0)
        for p, q in ((a, b), (b, a)):
            s.tri((0, 0, 0), p, tip, tone("metal", 2), tone("metal", 3), tone("metal", 4))
            s.tri((0, 0, 0), tip, q, tone("metal", 2), tone("metal", 4), tone("metal", 3))
    return s


def spear():
    s = books.Surface()
    wood = tone("wood", 3)
    for side in (1, -1):
        s.quad((-0.025 * side, 0.25, 0), (0.025 * side, 0.25, 0), (0.025 * side, 1.6, 0), (-0.025 * side, 1.6, 0), wood)
        s.quad((0, 0.25, -0.025 * side), (0, 0.25, 0.025 * side), (0, 1.6, 0.025 * side), (0, 1.6, -0.025 * side), wood)
    head, edge = tone("metal", 4), tone("metal", 2)
    for (p, q) in (((0.08, 0.27, 0), (-0.08, 0.27, 0)), ((-0.08, 0.27, 0), (0.08, 0.27, 0)),
                   ((0, 0.27, 0.08), (0, 0.27, -0.08)), ((0, 0.27, -0.08), (0, 0.27, 0.08))):
        s.tri((0, 0, 0), p, q, head, edge, edge)
    return s


def colour_strip(surface):
    """The piece's colour picture: one texel a colour in order of first use, one row (colours a
    triangle blends lie side by side, so the picture read between texel middles blends as the
    vertex colours did); gives the PNG and each vertex's texture point."""
    order = []
    for c in surface.colours:
        if c not in order:
            order.append(c)
    width = len(order)
    rgba = bytearray()
    for c in order:
        rgba += bytes(max(0, min(255, int(round(v * 255)))) for v in c)
    uvs = [((order.index(c) + 0.5) / width, 0.5) for c in surface.colours]
    return png.encode_rgba(width, 1, bytes(rgba)), uvs


def _minus(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def piece_glb(surface):
    """A piece model, turned end over end so that what was drawn at y 0 (its point) is its top:
    the look hangs a piece that does not spin from its top, leading its flight. Its colours are
    a picture that its texture points read; each triangle is lit by its own face."""
    top = max(p[1] for p in surface.positions)
    positions = [(books._round(x), books._round(top - y), books._round(-z)) for x, y, z in surface.positions]
    picture, uvs = colour_strip(surface)
    normals = [(0.0, 0.0, 1.0)] * len(positions)
    for t in range(0, len(surface.indices), 3):
        tri = surface.indices[t:t + 3]
        a, b, c = (positions[i] for i in tri)
        n = _cross(_minus(b, a), _minus(c, a))
        size = math.sqrt(sum(v * v for v in n)) or 1.0
        for i in tri:
            normals[i] = tuple(books._round(v / size) for v in n)
    doc = books.Document()
    material = doc.add_material("fx_pedra_stone", albedo=doc.add_picture(picture, "piece_colours"),
                                double_sided=True)
    attrs = {"POSITION": doc._accessor(positions, "VEC3", 3, target=34962, bounds=True),
             "NORMAL": doc._accessor(normals, "VEC3", 3, target=34962),
             "TEXCOORD_0": doc._accessor(uvs, "VEC2", 2, target=34962)}
    prim = {"attributes": attrs, "mode": 4, "material": material,
            "indices": doc._accessor(list(surface.indices), "SCALAR", 1, 5123, 34963)}
    doc._list("meshes").append({"name": "piece", "primitives": [prim]})
    doc.add_root(doc.add_node("piece", mesh=len(doc.gl["meshes"]) - 1))
    return doc.bytes()


def _thrown(piece, length, spin, axis, fade, tint, streak):
    e = {"piece": piece, "length_tiles": length, "launch_tiles": 0.55, "spin_turns": spin, "fade_msec": fade,
         "colors": {"tint": tint, "streak": streak}}
    if spin > 0:
        e["spin_axis"] = axis
    return e


THROWN = {
    "thrown_knife": _thrown("adaga", 0.42, 0, None, 240, "ffffff", hexc("metal", 4, 200)),
    "thrown_star": _thrown("estrela", 0.42, 3.0, [0, 0, 1], 240, "ffffff", hexc("metal", 4, 200)),
    "thrown_spear": _thrown("lanca", 0.9, 0, None, 320, "ffffff", hexc("wood", 4, 160)),
    "thrown_rock": _thrown("rock", 0.34, 1.5, [1, 0.3, 0], 300, hexc("stone", 2), hexc("stone", 3, 140)),
    "thrown_stone": _thrown("rock", 0.2, 2.0, [0.2, 1, 0.4], 260, hexc("stone", 3), hexc("stone", 4, 140)),
    "thrown_snowball": _thrown("ball", 0.22, 0, None, 260, hexc("ice", 4), hexc("ice", 4, 200)),
}


def _part(kind, count, life_msec, size, colors, **more):
    p = {"kind": kind, "count": count, "life_msec": list(life_msec), "size_tiles": list(size),
         "colors": list(colors)}
    p.update(more)
    return p


def _flight(el, light, haze, trail_kind="EMBER"):
    parts = [
        _part("GLOW", 10, (120, 180), (0.55, 0.45), (hexc(el, 4, 230), hexc(el, 3, 200)), rides=True),
        _part("FLASH", 6, (80, 140), (0.3, 0.18), (hexc(el, 4), hexc(el, 3)), rides=True, spin=[-3, 3]),
        _part(trail_kind, 16, (200, 380), (0.08, 0.02), (hexc(el, 4), hexc(el, 2)), out_tiles=[0.1, 0.5],
              up_tiles=[0.0, 0.3], scatter_tiles=0.06, stretch=0.6),
        _part("SMOKE", 10, (300, 520), (0.16, 0.34), (hexc(haze, 2, 150), hexc(haze, 1, 60)), out_tiles=[0.0, 0.15],
              up_tiles=[0.1, 0.35], scatter_tiles=0.05),
    ]
    return {"launch_tiles": 0.7, "hot": hexc(el, 3, 255), "lava": hexc(haze, 2, 255),
            "flight_light": {"intensity": 3, "color": light}, "parts": parts}


def particle_entries():
    bolt = hexc("energy", 4)
    storm = {
        "msec": 1200, "bolts": 7, "bolt_msec": [0, 350], "bolt_life_msec": [120, 260], "bolt_tiles": 0.16,
        "bolt_reach": 0.95, "bolt_jag": 0.25, "reach_msec": [60, 600], "after_msec": [500, 800],
        "after_share": 0.35, "hot": hexc("energy", 4, 255), "light": {"intensity": 6, "color": ENERGY_L},
        "light_msec": [0, 1100], "colors": {"bolt": bolt},
        "middle": look(700, [particles.flash("energy", 0.9, 0.45), particles.arcs(10, 600),
                             particles.ground_ring("energy", 600, 0.7)]),
        "tile": look(500, [particles.flash("energy", 0.5, 0.3), particles.arcs(5, 450)]),
        "after": look(400, [spray("STAR", "air", 4, (0, 80), (150, 300), (0.2, 0.6), (0.0, 0.2), (0.0, 0.4),
                                  (0.2, 0.6), (0.09, 0.02), (hexc("energy", 4), hexc("energy", 3)))]),
    }
    meteor = {
        "land_msec": 1600, "landing_window_msec": 700, "meteors": 6, "fall_msec": [500, 800],
        "radius_tiles": 1.8, "height_tiles": 5.0, "drift": 0.6, "rock_px": [7, 11], "big_rock_px": 18,
        "crater_msec": 2200, "trail": 10, "trail_smoke": 5, "embers": 8, "debris": 6, "puffs": 3,
        "light": {"intensity": 6, "color": FIRE_L},
        "colors": {"crust": hexc("stone", 1), "lava": hexc("fire", 2), "lava_hot": hexc("fire", 4),
                   "fire": hexc("fire", 2, 230), "fire_hot": hexc("fire", 4, 255), "smoke": hexc("stone", 1, 140),
                   "ring": hexc("fire", 4, 220), "glow": hexc("fire", 3, 200), "scorch": hexc("stone", 0, 200),
                   "mark": hexc("fire", 2, 110)},
    }
    return {
        "death_missile": _flight("death", DEATH_L, "death", "DARK_STAR"),
        "energy_missile": _flight("energy", ENERGY_L, "stone"),
        "poison_missile": _flight("poison", POISON_L, "poison"),
        "storm_nova": storm,
        "meteor_rain": meteor,
    }
