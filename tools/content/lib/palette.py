"""The master palette: every colour a generator may use, in ramps from dark to light.

Ramps shift hue as they go: darks lean towards blue or purple, lights towards yellow. The first
step of a ramp is its outline colour. No pure black and no pure white appear anywhere.

Use ramp(name) for the list of steps, or step(name, i) for one colour; colours are (r, g, b)
tuples. Noise and shading pick a step of a ramp, never a new colour.
"""

RAMPS = {
    # nature
    "grass":   [(22, 38, 44), (36, 74, 48), (58, 112, 52), (96, 150, 60), (150, 188, 84)],
    "foliage": [(18, 30, 40), (28, 58, 46), (42, 90, 50), (70, 124, 56), (118, 160, 72)],
    "earth":   [(36, 26, 38), (70, 46, 42), (108, 72, 50), (146, 104, 66), (184, 144, 96)],
    "sand":    [(74, 58, 60), (138, 110, 84), (188, 158, 104), (218, 192, 132), (240, 222, 170)],
    "wood":    [(40, 26, 36), (78, 48, 40), (116, 74, 48), (156, 106, 62), (196, 146, 90)],
    "stone":   [(30, 30, 44), (62, 62, 76), (96, 96, 106), (134, 132, 136), (178, 174, 166)],
    "water":   [(16, 28, 62), (26, 58, 110), (40, 96, 158), (74, 142, 196), (140, 196, 224)],
    # skin, three tones
    "skin_light":  [(74, 42, 48), (160, 100, 86), (214, 150, 120), (240, 196, 160)],
    "skin_medium": [(56, 32, 40), (122, 72, 58), (170, 112, 78), (206, 154, 108)],
    "skin_dark":   [(34, 22, 34), (74, 44, 44), (112, 72, 56), (150, 106, 78)],
    # cloth
    "cloth_red":    [(46, 18, 38), (104, 30, 44), (160, 48, 48), (206, 86, 64), (236, 138, 96)],
    "cloth_blue":   [(20, 22, 54), (34, 48, 104), (52, 82, 158), (86, 126, 200), (142, 178, 230)],
    "cloth_green":  [(18, 36, 38), (30, 74, 50), (48, 116, 60), (90, 160, 80), (150, 200, 110)],
    "cloth_yellow": [(62, 44, 34), (142, 104, 38), (200, 156, 48), (232, 200, 84), (248, 232, 150)],
    "cloth_purple": [(30, 18, 46), (64, 34, 86), (102, 56, 132), (144, 92, 176), (192, 146, 214)],
    "cloth_grey":   [(34, 34, 46), (70, 70, 82), (110, 108, 116), (152, 150, 150), (200, 196, 186)],
    # materials
    "metal": [(28, 32, 48), (66, 74, 92), (112, 122, 138), (164, 172, 180), (218, 222, 218)],
    "gold":  [(62, 36, 30), (134, 86, 34), (196, 142, 46), (234, 196, 84), (250, 234, 160)],
    "bone":  [(60, 50, 56), (128, 114, 104), (184, 172, 150), (222, 214, 190), (244, 240, 222)],
    "blood": [(38, 10, 26), (82, 16, 30), (128, 24, 34), (172, 40, 40)],
    # elements
    "fire":   [(72, 20, 30), (160, 40, 30), (222, 94, 32), (248, 164, 52), (252, 226, 132)],
    "ice":    [(30, 46, 94), (58, 104, 168), (108, 166, 214), (174, 214, 238), (232, 246, 250)],
    "energy": [(34, 18, 74), (78, 40, 150), (134, 84, 214), (188, 146, 246), (236, 222, 252)],
    "poison": [(26, 40, 30), (54, 92, 34), (104, 150, 40), (168, 204, 62), (222, 240, 130)],
    "holy":   [(92, 72, 52), (176, 144, 70), (230, 200, 100), (248, 234, 160), (252, 250, 226)],
    "death":  [(14, 10, 24), (38, 22, 52), (72, 40, 92), (114, 72, 136), (164, 124, 180)],
    # interface
    "ui_panel": [(16, 12, 16), (34, 26, 28), (52, 40, 38), (74, 58, 50), (98, 80, 66)],
    "ui_text":  [(120, 108, 92), (176, 164, 140), (226, 214, 186), (246, 238, 214)],
}


def ramp(name):
    """The steps of one ramp, darkest (the outline) first."""
    return RAMPS[name]


def step(name, i):
    """Step i of a ramp, clamped to its ends."""
    r = RAMPS[name]
    return r[max(0, min(len(r) - 1, i))]


def outline(name):
    """The outline colour of a ramp: its darkest step."""
    return RAMPS[name][0]


def all_colours():
    """Every colour of the palette once, in ramp order."""
    seen = []
    for r in RAMPS.values():
        for c in r:
            if c not in seen:
                seen.append(c)
    return seen
