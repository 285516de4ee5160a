"""The particle looks of the default content (their entries of data/effect_looks.json) and the
particle picture sheet the particle shaders may sample: one 32 x 32 cell a particle kind, in kind
order, drawn in near-white with alpha so that each particle's tint colours it.

Every look keeps the bounds the look reader checks: at most 40 particles, no spray past its
look's time, none reaching farther than 0.75 tile from the tile's middle.
"""

import math

from lib import palette
from lib.picture import Picture, fractal_noise

KINDS = ["FIRE", "GLOW", "FLASH", "RING", "EMBER", "MARK", "STAR", "NOTE", "ARC",
         "SMOKE", "DEBRIS", "SCORCH", "DARK_STAR", "SHOCKWAVE", "IMPACT"]
CELL = 32


def cube(r, g, b):
    """A light colour of the 216-colour cube from six steps (0 to 5) a channel."""
    return 36 * r + 6 * g + b


def hexc(ramp, i, alpha=None):
    r, g, b = palette.step(ramp, i)
    return "%02x%02x%02x" % (r, g, b) + ("" if alpha is None else "%02x" % alpha)


def spray(kind, layer, count, birth, life, height, spread, out, up, size, colors, **more):
    assert birth[0] <= birth[1] and 0 < life[0] <= life[1], (kind, birth, life)
    s = {"kind": kind, "layer": layer, "count": count, "birth_msec": list(birth), "life_msec": list(life),
         "height_tiles": list(height), "spread_tiles": list(spread), "out_tiles": list(out),
         "up_tiles": list(up), "size_tiles": list(size), "colors": list(colors)}
    s.update(more)
    reach = spread[1] + out[1] * life[1] / 1000.0
    assert reach <= 0.75 + 1e-9, (kind, reach)
    return s


def look(msec, sprays, light=None, light_msec=None, **more):
    e = {"msec": msec, "sprays": sprays}
    if light:
        e["light"] = {"intensity": light[0], "color": light[1]}
        e["light_msec"] = light_msec or msec
    e.update(more)
    n = sum(s["count"] for s in sprays)
    assert n <= 40, n
    for s in sprays:
        assert s["birth_msec"][1] + s["life_msec"][1] <= msec, s
    return e


def glow(ramp, msec=400, size=0.5, height=0.35, alpha=200):
    return spray("GLOW", "air", 1, (0, 0), (msec * 0.8, msec * 0.8), (height, height), (0, 0), (0, 0), (0, 0),
                 (size, size * 0.4), (hexc(ramp, 4, alpha), hexc(ramp, 3, alpha)))


def flash(ramp, size=0.6, height=0.35):
    return spray("FLASH", "air", 1, (0, 0), (160, 200), (height, height), (0, 0), (0, 0), (0, 0), (size, 0.1),
                 (hexc(ramp, 4), hexc(ramp, 3)))


def sparks(ramp, count=8, kind="EMBER", msec=500, up=(0.3, 1.0), gravity=2.0, size=(0.06, 0.02)):
    life = msec - 100
    fastest = round(min(1.3, 0.6 / (life / 1000.0)), 3)  # no farther than 0.7 tile
    return spray(kind, "air", count, (0, 60), (life * 0.5, life), (0.2, 0.45), (0.0, 0.1), (0.4, fastest), up, size,
                 (hexc(ramp, 4), hexc(ramp, 2)), gravity_tiles=gravity, stretch=0.6)


def smoke(ramp, count=6, msec=700, i=(1, 2), alpha=150):
    return spray("SMOKE", "air", count, (40, 160), (300, msec - 160), (0.1, 0.4), (0.0, 0.2), (0.1, 0.5),
                 (0.3, 0.8), (0.12, 0.3), (hexc(ramp, i[0], alpha), hexc(ramp, i[1], alpha // 2)),
                 spin=[-1.5, 1.5])


def rising(ramp, count=10, kind="STAR", msec=900, spread=(0.1, 0.4), size=(0.07, 0.02)):
    longest = msec - 300
    return spray(kind, "air", count, (0, 300), (min(300, longest * 0.6), longest), (0.0, 0.3), spread, (0.0, 0.15),
                 (0.5, 1.2),
                 size, (hexc(ramp, 4), hexc(ramp, 3)), spin=[-2, 2])


def ground_ring(ramp, msec=600, size=0.7, kind="RING", birth=0, alpha=220):
    return spray(kind, "ground", 1, (birth, birth), (msec - birth, msec - birth), (0.01, 0.01), (0, 0), (0, 0),
                 (0, 0), (0.1, size), (hexc(ramp, 4, alpha), hexc(ramp, 2, 0)), grounded=True)


def fire(count=12, msec=700):
    return spray("FIRE", "air", count, (0, 200), (250, msec - 200), (0.0, 0.15), (0.0, 0.3), (0.0, 0.2),
                 (0.5, 1.1), (0.14, 0.04), (hexc("fire", 4), hexc("fire", 1)), spin=[-1, 1])


def arcs(count=6, msec=400):
    return spray("ARC", "air", count, (0, 150), (80, 200), (0.2, 0.6), (0.05, 0.35), (0.0, 0.3), (0.0, 0.3),
                 (0.2, 0.1), (hexc("energy", 4), hexc("energy", 3)), spin=[-3, 3])


def twelve(f):
    return [f(k) for k in range(12)]


def impact(el, form, layout=None, smoke_colour=None, stars=None, ring=(0.2, 0.5, 2.0, 0.08)):
    e = {"ring": list(ring),
         "halo": {"color": hexc(el, 3, 160), "from": 0.0, "growth": 2.5, "until": 0.35},
         "shine": {"color": hexc(el, 4), "radius": 0.45, "until": 0.18},
         "sparks": {"color": hexc(el, 4), "fall": 3.0,
                    "ways": twelve(lambda k: [round(k * 30 + (k * 7) % 11, 1), round(1.2 + (k % 3) * 0.35, 2)])}}
    mark = {"form": form, "color": hexc(el, 1, 200)}
    if layout:
        mark["layout"] = layout
    e["mark"] = mark
    if smoke_colour:
        e["smoke"] = {"color": smoke_colour,
                      "puffs": twelve(lambda k: [k * 30 + 15, round(0.4 + (k % 4) * 0.1, 2),
                                                 round(0.25 + (k % 3) * 0.08, 2)])}
    if stars:
        e["stars"] = {"dark": stars[0], "points": stars[1], "clock": 0.6, "size": 0.18}
    return e


def impact_parts(ring=(0.2, 0.5, 2.0, 0.08), msec=700):
    r = round(ring[0] + ring[1], 6)
    return [spray("SHOCKWAVE", "ground", 1, (0, 0), (msec * 0.6, msec * 0.6), (0.01, 0.01), (0, 0), (0, 0), (0, 0),
                  (r, r), (hexc("bone", 4), hexc("bone", 4)), grounded=True),
            spray("IMPACT", "ground", 1, (0, 0), (msec, msec), (0.01, 0.01), (0, 0), (0, 0), (0, 0), (1.6, 1.6),
                  (hexc("bone", 4), hexc("bone", 4)), grounded=True)]


FIRE_L, ICE_L, ENERGY_L, POISON_L = cube(5, 3, 0), cube(3, 4, 5), cube(4, 2, 5), cube(2, 5, 1)
HOLY_L, DEATH_L, BLOOD_L, GOLD_L, MANA_L = cube(5, 5, 3), cube(3, 1, 4), cube(5, 1, 1), cube(5, 4, 1), cube(1, 3, 5)

SOUNDS = {"blue": "cloth_blue", "green": "cloth_green", "purple": "cloth_purple", "red": "cloth_red",
          "white": "bone", "yellow": "cloth_yellow"}
SPARKLES = {"blue": ("cloth_blue", MANA_L), "green": ("cloth_green", POISON_L), "red": ("cloth_red", BLOOD_L)}


def particle_looks():
    cracks = [[round(k * 12.86, 2), round(0.3 + (k * 5 % 7) * 0.08, 2)] for k in range(28)]
    puddle = [[round(k * 60.0, 1), round(0.2 + (k % 2) * 0.12, 2)] for k in range(6)]
    dust = [[round(k * 36.0, 1), round(0.25 + (k % 3) * 0.1, 2), round(0.1 + (k % 2) * 0.05, 2)] for k in range(10)]
    out = {
        "blast": look(600, [flash("fire"), sparks("fire", 12), smoke("stone", 6, 600)], (5, FIRE_L), 400,
                      hot=hexc("fire", 3, 255)),
        "blast_area": look(800, [ground_ring("fire", 700, 0.7, "SCORCH"), fire(12, 800), sparks("fire", 8, msec=700),
                                 smoke("stone", 8, 800)], (6, FIRE_L), 600, hot=hexc("fire", 3, 255)),
        "blessing_tick": look(900, [glow("holy", 600), rising("holy", 10, "STAR", 900)], (3, HOLY_L), 600),
        "block": look(400, [flash("metal", 0.4, 0.45),
                            spray("EMBER", "air", 10, (0, 40), (120, 300), (0.35, 0.55), (0.05, 0.15), (0.6, 1.5),
                                  (0.2, 0.8), (0.05, 0.015), (hexc("gold", 4), hexc("metal", 3)),
                                  aim="ahead", fan_turns=0.4, gravity_tiles=3.0, stretch=0.8)]),
        "blood": look(700, [spray("DEBRIS", "air", 14, (0, 60), (250, 520), (0.3, 0.5), (0.0, 0.1), (0.3, 1.1),
                                  (0.4, 1.2), (0.09, 0.05), (hexc("blood", 3), hexc("blood", 1)), gravity_tiles=5.0),
                            spray("SCORCH", "ground", 1, (100, 100), (600, 600), (0.01, 0.01), (0, 0), (0, 0), (0, 0),
                                  (0.2, 0.5), (hexc("blood", 2, 230), hexc("blood", 1, 90)), grounded=True)]),
        "death_area": look(900, [spray("DARK_STAR", "air", 6, (0, 300), (300, 600), (0.2, 0.6), (0.1, 0.4),
                                       (0.0, 0.2), (0.1, 0.4), (0.12, 0.04), (hexc("death", 1), hexc("death", 3)),
                                       spin=[-2, 2]),
                                 smoke("death", 10, 900, (2, 3)), glow("death", 700, 0.7, 0.3)], (4, DEATH_L), 700,
                           lava=hexc("death", 2, 255)),
        "energy": look(500, [flash("energy"), arcs(6, 500), rising("energy", 6, "STAR", 500)], (5, ENERGY_L), 400,
                       hot=hexc("energy", 3, 255)),
        "energy_impact": look(700, impact_parts() + [arcs(8, 700), flash("energy")], (6, ENERGY_L), 500,
                              impact=impact("energy", "cracks", cracks,
                                            stars=(hexc("energy", 0, 200), hexc("energy", 4, 255))),
                              hot=hexc("energy", 3, 255)),
        "energy_strike": look(500, [flash("energy", 0.8, 0.5), arcs(10, 500),
                                    ground_ring("energy", 400, 0.6)], (7, ENERGY_L), 400,
                              hot=hexc("energy", 3, 255)),
        "fire": look(800, [fire(14, 800), sparks("fire", 8, msec=700), smoke("stone", 4, 800)], (5, FIRE_L), 700,
                     hot=hexc("fire", 3, 255)),
        "fire_area": look(900, [ground_ring("fire", 900, 0.7, "SCORCH"), fire(16, 900), sparks("fire", 8, msec=800),
                                smoke("stone", 6, 900)], (6, FIRE_L), 800, hot=hexc("fire", 3, 255)),
        "fire_impact": look(700, impact_parts() + [fire(10, 700), sparks("fire", 8, msec=600)], (7, FIRE_L), 600,
                            impact=impact("fire", "scorch", smoke_colour=hexc("stone", 1, 140)),
                            hot=hexc("fire", 3, 255)),
        "frost_impact": look(700, impact_parts() + [
            rising("ice", 8, "STAR", 700),
            spray("DEBRIS", "air", 8, (0, 50), (300, 600), (0.2, 0.4), (0.0, 0.1), (0.3, 1.0), (0.5, 1.2),
                  (0.06, 0.03), (hexc("ice", 4), hexc("ice", 2)), gravity_tiles=4.0, spin=[-4, 4])], (5, ICE_L), 500,
            impact=impact("ice", "dust", dust, stars=(hexc("ice", 1, 200), hexc("ice", 4, 255)))),
        "hit_area": look(600, [ground_ring("earth", 500, 0.7),
                               spray("DEBRIS", "air", 8, (0, 40), (250, 500), (0.05, 0.2), (0.1, 0.3), (0.2, 0.8),
                                     (0.6, 1.2), (0.06, 0.04), (hexc("earth", 3), hexc("stone", 2)), gravity_tiles=5.0),
                               smoke("sand", 6, 600, (2, 3))]),
        "level_up": look(1200, [ground_ring("gold", 900, 0.7), ground_ring("gold", 1200, 0.6, birth=300),
                                rising("gold", 14, "STAR", 1200), glow("holy", 1000, 0.6)], (6, GOLD_L), 1000),
        "life_potion": look(900, [glow("cloth_red", 600, 0.4), rising("cloth_red", 10, "GLOW", 900, size=(0.06, 0.02)),
                                  ground_ring("cloth_red", 700, 0.5)], (3, BLOOD_L), 600),
        "magic_level_up": look(1200, [ground_ring("energy", 900, 0.7), ground_ring("cloth_blue", 1200, 0.6, birth=300),
                                      rising("energy", 14, "STAR", 1200), glow("energy", 1000, 0.6)], (6, ENERGY_L),
                               1000),
        "mana_loss": look(700, [spray("EMBER", "air", 12, (0, 200), (250, 480), (0.6, 0.9), (0.0, 0.35), (0.0, 0.3),
                                      (-0.4, 0.0), (0.06, 0.02), (hexc("cloth_blue", 4), hexc("cloth_blue", 2)),
                                      gravity_tiles=1.5),
                                smoke("cloth_blue", 4, 700, (2, 3), 120)]),
        "mana_potion": look(900, [glow("cloth_blue", 600, 0.4),
                                  rising("cloth_blue", 10, "GLOW", 900, size=(0.06, 0.02)),
                                  ground_ring("cloth_blue", 700, 0.5)], (3, MANA_L), 600),
        "poison": look(900, [smoke("poison", 10, 900, (2, 3)), glow("poison", 600, 0.45),
                             spray("EMBER", "air", 6, (0, 300), (300, 500), (0.0, 0.2), (0.1, 0.35), (0.0, 0.2),
                                   (0.3, 0.7), (0.05, 0.08), (hexc("poison", 4), hexc("poison", 3)))],
                       lava=hexc("poison", 2, 255)),
        "poison_area": look(1000, [ground_ring("poison", 900, 0.7, "SCORCH"), smoke("poison", 12, 1000, (2, 3)),
                                   spray("EMBER", "air", 8, (0, 400), (300, 600), (0.0, 0.1), (0.1, 0.45), (0.0, 0.2),
                                         (0.3, 0.6), (0.05, 0.08), (hexc("poison", 4), hexc("poison", 3)))],
                            lava=hexc("poison", 2, 255)),
        "poison_impact": look(800, impact_parts(msec=800) + [
            smoke("poison", 8, 800, (2, 3)),
            spray("EMBER", "air", 6, (0, 200), (300, 500), (0.0, 0.2), (0.1, 0.35), (0.0, 0.3), (0.3, 0.8),
                  (0.05, 0.08), (hexc("poison", 4), hexc("poison", 3)))], (4, POISON_L), 500,
            impact=impact("poison", "puddle", puddle, smoke_colour=hexc("poison", 2, 150)),
            lava=hexc("poison", 2, 255)),
        "puff": look(600, [smoke("stone", 8, 600, (3, 4), 170)]),
        "rings_yellow": look(900, [ground_ring("cloth_yellow", 600, 0.6), ground_ring("cloth_yellow", 750, 0.6, birth=150),
                                   ground_ring("cloth_yellow", 900, 0.6, birth=300)], (3, GOLD_L), 600),
        "shield_sparks": look(500, [flash("gold", 0.35, 0.45), sparks("gold", 12, msec=500, gravity=3.0)]),
        "skill_up": look(1000, [rising("bone", 10, "STAR", 1000), ground_ring("gold", 800, 0.55)], (3, HOLY_L), 700),
        "teleport": look(1000, [ground_ring("energy", 800, 0.7), ground_ring("energy", 1000, 0.5, birth=200),
                                rising("energy", 16, "STAR", 1000, spread=(0.05, 0.3)), flash("energy", 0.7, 0.5),
                                glow("energy", 800, 0.7, 0.6)], (6, ENERGY_L), 800, hot=hexc("energy", 3, 255)),
    }
    for colour, ramp in SOUNDS.items():
        out["sound_" + colour] = look(1000, [
            spray("NOTE", "air", 5, (0, 400), (400, 600), (0.3, 0.6), (0.05, 0.3), (0.0, 0.2), (0.4, 0.8),
                  (0.12, 0.1), (hexc(ramp, 4), hexc(ramp, 3)), spin=[-0.8, 0.8]),
            glow(ramp, 500, 0.35, 0.5, 160)])
    for colour, (ramp, light) in SPARKLES.items():
        out["sparkle_" + colour] = look(800, [rising(ramp, 10, "STAR", 800), glow(ramp, 500, 0.4)], (3, light), 500)
    return out


# --- the particle sheet --------------------------------------------------------------------------

WHITE = palette.step("bone", 4)


def _soft(pic, ox, value_of):
    for y in range(CELL):
        for x in range(CELL):
            v = value_of((x + 0.5) / CELL * 2 - 1, (y + 0.5) / CELL * 2 - 1, x, y)
            if v > 0.004:
                pic.set(ox + x, y, WHITE + (int(round(min(1.0, v) * 255)),))


def particle_sheet():
    pic = Picture(CELL * len(KINDS), CELL)

    def cell(kind):
        return KINDS.index(kind) * CELL

    def falloff(d, edge=1.0):
        return max(0.0, 1 - d / edge)

    _soft(pic, cell("FIRE"), lambda u, v, x, y: min(1.0, 1.6 * falloff(math.hypot(u * (2.2 + 1.2 * v), (v - 0.25) * 0.75))
                                                      * (0.7 + 0.3 * fractal_noise(x, y, 11, 3))))
    _soft(pic, cell("GLOW"), lambda u, v, x, y: falloff(math.hypot(u, v)) ** 2)
    _soft(pic, cell("FLASH"), lambda u, v, x, y: max(falloff(math.hypot(u, v), 0.5) ** 1.5,
                                                       falloff(abs(u) * 8 + abs(v)) ** 2,
                                                       falloff(abs(v) * 8 + abs(u)) ** 2))
    _soft(pic, cell("RING"), lambda u, v, x, y: falloff(abs(math.hypot(u, v) - 0.75), 0.2) ** 1.5)
    _soft(pic, cell("EMBER"), lambda u, v, x, y: falloff(math.hypot(u, v * 1.8), 0.45) ** 1.2)
    _soft(pic, cell("MARK"), lambda u, v, x, y: max(falloff(abs(math.hypot(u, v) - 0.7), 0.12),
                                                      falloff(abs(u), 0.1) * (abs(v) < 0.6),
                                                      falloff(abs(v + 0.2), 0.1) * (abs(u) < 0.4)))

    def star(u, v, points=5, inner=0.4):
        a = math.atan2(v, u) + math.pi / 2
        k = math.cos(points * a) * 0.5 + 0.5
        return falloff(math.hypot(u, v) / (inner + (1 - inner) * k ** 3), 0.95)

    _soft(pic, cell("STAR"), lambda u, v, x, y: star(u, v) ** 0.8)
    _soft(pic, cell("DARK_STAR"), lambda u, v, x, y: star(u, v, 4, 0.3) ** 0.8)

    def note(u, v):
        head = falloff(math.hypot((u + 0.25) * 1.0, (v - 0.45) * 1.4), 0.32)
        stem = (0.0 <= u + 0.02 <= 0.14) * (-0.8 <= v <= 0.45)
        flag = (u > 0.0) * (u < 0.5) * (abs(v + 0.65 - u * 0.5) < 0.12)
        return max(head * 2, stem, flag)

    _soft(pic, cell("NOTE"), lambda u, v, x, y: min(1.0, note(u, v)))

    def arc(u, v):
        path = 0.25 * math.sin(u * 7.0) * math.cos(u * 3.0)
        return falloff(abs(v - path), 0.12) * falloff(abs(u), 1.0) ** 0.3

    _soft(pic, cell("ARC"), lambda u, v, x, y: arc(u, v))
    _soft(pic, cell("SMOKE"), lambda u, v, x, y: falloff(math.hypot(u, v)) ** 1.2
          * (0.45 + 0.55 * fractal_noise(x, y, 23, 3)) * 0.9)
    # Debris: a shaded chip lit from the top left, with its outline.
    ox = cell("DEBRIS")
    stone = palette.ramp("stone")
    for y in range(CELL):
        for x in range(CELL):
            u, v = (x + 0.5) / CELL * 2 - 1, (y + 0.5) / CELL * 2 - 1
            d = abs(u) * 1.1 + abs(v) * 0.9 + 0.15 * (u * v)
            if d < 0.8:
                lit = 4 if u + v < -0.3 else 3 if u + v < 0.4 else 2
                pic.set(ox + x, y, stone[1] if d > 0.68 else stone[lit])
    _soft(pic, cell("SCORCH"), lambda u, v, x, y: falloff(math.hypot(u, v) / (0.7 + 0.3 * fractal_noise(x, y, 5, 2)))
          ** 0.7)
    _soft(pic, cell("SHOCKWAVE"), lambda u, v, x, y: falloff(abs(math.hypot(u, v) - 0.85), 0.12) ** 1.2)

    def cracks(u, v):
        a = math.atan2(v, u)
        r = math.hypot(u, v)
        k = (a / (2 * math.pi) * 7) % 1.0
        line = falloff(abs(k - 0.5 - 0.1 * math.sin(r * 9)) * r * 7, 0.5)
        return line * falloff(r, 0.95) + falloff(r, 0.25)

    _soft(pic, cell("IMPACT"), lambda u, v, x, y: min(1.0, cracks(u, v)))
    return pic
