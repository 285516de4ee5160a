"""Field walls as plain item art: the pictures the world shows where no field wall stage draws
them (no display, or every wall slot taken) and the item pictures of look cards. Fire fields
burn, the energy field crackles, the poison field bubbles, vines stand thorny and the force wall
glows as a pane; the animated ones loop over FLAME_PHASES phases."""

import math

from lib.picture import Picture
from . import art
from .objects import FLAME_MS, FLAME_PHASES, flame, glow


def fire_field(phase, big=False):
    pic = Picture(32, 32)
    glow(pic, 16, 20, 15, art.ramp("fire"), 70)
    xs = (9, 16, 23) if not big else (7, 12, 17, 22, 26)
    for k, x in enumerate(xs):
        flame(pic, x, 27, 13 + (k % 2) * 5, 3.2, (phase + k) % FLAME_PHASES, 131 + k)
    return pic


def burning_field(phase):
    return fire_field(phase, True)


def _bubbles(pic, ramp_name, phase, seed, sparks=False):
    steps = art.ramp(ramp_name)
    art.ellipse_shaded(pic, 16, 22, 12, 6, steps[1:], texture=art.wrap_field(seed, 64, 4, 2))
    for k in range(5):
        a = 2 * math.pi * (k / 5 + phase / FLAME_PHASES / 5)
        x = 16 + 8 * math.cos(a)
        y = 21 + 3.5 * math.sin(a) - (phase + k) % FLAME_PHASES
        if sparks:
            for i in range(4):
                pic.set(int(x) + (i % 2), int(y) - i, steps[4 - i % 2])
        else:
            art.ellipse_shaded(pic, x, y, 1.8, 1.6, steps[2:])
    art.outline(pic)
    return pic


def energy_field(phase):
    pic = Picture(32, 32)
    glow(pic, 16, 20, 15, art.ramp("energy"), 80)
    return _bubbles(pic, "energy", phase, 141, sparks=True)


def poison_field(phase):
    return _bubbles(Picture(32, 32), "poison", phase, 143)


def vines():
    pic = Picture(32, 32)
    art.soft_shadow(pic, 16, 27, 11, 3)
    bark = art.ramp("foliage")
    for k in range(7):
        x0 = 7 + k * 3
        lean = (k - 3) * 0.35
        top = 9 + (k * 5) % 7
        for y in range(top, 28):
            x = int(round(x0 + lean * (28 - y) / 3))
            pic.set(x, y, bark[3] if y < top + 3 else bark[2])
            pic.set(x + 1, y, bark[1])
            if (y + k) % 5 == 0:  # a thorn
                pic.set(x + 2, y - 1, art.ramp("bone")[3])
    art.outline(pic)
    return pic


def force_wall(phase):
    pic = Picture(32, 32)
    ice = art.ramp("ice")
    glow(pic, 16, 16, 15, ice, 60 + 10 * phase)
    for y in range(4, 28):
        for x in range(7, 25):
            edge = x in (7, 24) or y in (4, 27)
            rune = (x - 9) % 5 == 0 and (y + phase * 2) % 6 < 3 and 6 < y < 26
            pic.set(x, y, ice[4] if edge else ice[3] if rune else ice[1] + (150,))
    art.outline(pic)
    return pic


def art_table():
    loop = lambda make: [art.strip([make(p) for p in range(FLAME_PHASES)])]
    return {
        1000: ("field", "fire_field", loop(fire_field), "x", FLAME_PHASES, FLAME_MS),
        1001: ("field", "burning_field", loop(burning_field), "x", FLAME_PHASES, FLAME_MS),
        1002: ("field", "energy_field", loop(energy_field), "x", FLAME_PHASES, FLAME_MS),
        1003: ("field", "poison_field", loop(poison_field), "x", FLAME_PHASES, 260),
        1004: ("field", "thorny_vines", [vines()], "x", 1, 500),
        1005: ("field", "force_wall", loop(force_wall), "x", FLAME_PHASES, 260),
    }
