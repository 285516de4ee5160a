"""3D figures of the world's creatures beyond the rat:

    assets/outfits/models/mobs/cave_spider.glb  eight thin jointed legs arching out of a small
        thorax, a round abdomen behind; its legs step in two alternating sets of four.
    assets/outfits/models/mobs/marsh_troll.glb  a big hunched troll on the player's skeleton, its
        head thrust ahead of its shoulders and its fists hanging by its knees; twice the player's
        size, so it stands in a big slot (8 tiles a side).
    assets/outfits/models/mobs/citizen_male.glb, citizen_female.glb, peddler_female.glb  the
        hamlet's people on the player's skeleton, each in their own clothes.

and their entries of the "creatures" table. Used by make_outfit_figures.py.
"""

import math

from models import quat
from models.glb import Document
from models.mesh import MeshData, colour
from models.rig import Clip, Skeleton
from models import shapes

HEAD, BODY, LEGS, FEET = 0.0, 1.0, 2.0, 3.0


def _figure(name, skeleton, mesh, clips, scale=None):
    doc = Document()
    mat = doc.add_material(name + "_skin")
    bones, roots = doc.add_skeleton(skeleton)
    skin = doc.add_skin(skeleton, bones, name + "_skin")
    m = doc.add_mesh(name + "_body", [(mesh, mat)], skinned=True, custom=True)
    node = doc.add_node(name + "_body", mesh=m, skin=skin)
    doc.add_root(doc.add_node(name, children=roots + [node], scale=scale))
    targets = dict(bones)
    for clip in clips:
        doc.add_clip(clip, targets)
    return doc.bytes()


def _strike(clip, to, ms, hit):
    return {"clip": clip, "from": 0.0, "to": to, "ms": ms, "hit": hit}


# --- the cave spider ------------------------------------------------------------------------

# (name, side, z of the hip on the body, the leg's spread in degrees about y)
SPIDER_LEGS = [("l%d" % i, 1, z, a) for i, (z, a) in enumerate(((0.035, 35), (0.012, 75), (-0.012, 105), (-0.035, 145)))]
SPIDER_LEGS += [("r%d" % i, -1, z, a) for i, (z, a) in enumerate(((0.035, 35), (0.012, 75), (-0.012, 105), (-0.035, 145)))]
# the first set steps while the second stands
SPIDER_SETS = {"l0": 1, "r1": 1, "l2": 1, "r3": 1, "r0": -1, "l1": -1, "r2": -1, "l3": -1}


def spider_skeleton():
    s = Skeleton()
    s.add("body", None, (0, 0.07, 0))
    s.add("thorax", "body", (0, 0.0, 0.02))
    s.add("head", "thorax", (0, 0.0, 0.04))
    s.add("abdomen", "body", (0, 0.01, -0.03))
    for name, side, z, spread in SPIDER_LEGS:
        out = _outward(side, spread)
        # Each leg reaches out and up to its knee, then down to its tip.
        s.add("leg_" + name, "thorax", (side * 0.025, 0.0, z - 0.02))
        s.add("knee_" + name, "leg_" + name, (out[0] * 0.05, 0.03, out[2] * 0.05))
        s.add("tip_" + name, "knee_" + name, (out[0] * 0.035, -0.1, out[2] * 0.035))
    return s


def _outward(side, spread):
    """The horizontal way a leg reaches: `spread` degrees from straight ahead, to its side."""
    r = math.radians(spread)
    return (side * math.sin(r), 0.0, math.cos(r))


def _lift(side, spread, degrees):
    """A turn raising the leg's far end by `degrees` (about the horizontal across it)."""
    dx, _, dz = _outward(side, spread)
    return quat.axis_angle((-dz, 0.0, dx), degrees)


def spider_body(s):
    """A round abdomen behind a smaller thorax and head, a cluster of red eyes and two fangs,
    and eight thin legs that rise to a knee and bend down to a fine tip: from ahead its legs
    arch out to both sides over a low body, from the side the abdomen hangs behind."""
    b = s.index
    shell, belly, leg = "death", "blood", "stone"
    m = MeshData()
    m.ellipsoid((0.0, 0.092, -0.062), (0.044, 0.038, 0.052), colour(shell, 2), rings=6, segments=12,
                bone=b("abdomen"), custom=BODY, tag="abdomen", under=colour(shell, 1))
    m.ellipsoid((0.0, 0.116, -0.066), (0.018, 0.012, 0.03), colour(belly, 2), rings=3, segments=8,
                bone=b("abdomen"), custom=BODY, tag="mark")
    m.ellipsoid((0.0, 0.078, 0.008), (0.031, 0.022, 0.034), colour(shell, 2), rings=4, segments=10,
                bone=b("thorax"), custom=BODY, tag="thorax", under=colour(shell, 1))
    m.ellipsoid((0.0, 0.076, 0.05), (0.021, 0.018, 0.02), colour(shell, 1), rings=4, segments=8,
                bone=b("head"), custom=HEAD, tag="head", under=colour(shell, 0))
    for side in (1, -1):
        for x, y, r in ((0.007, 0.09, 0.0045), (0.015, 0.086, 0.0035)):
            m.ellipsoid((side * x, y, 0.066), (r, r, r), colour("fire", 3), rings=3, segments=6,
                        bone=b("head"), custom=HEAD, tag="eye")
        m.limb((side * 0.008, 0.066, 0.064), (side * 0.006, 0.048, 0.076), 0.005, 0.0015, colour(belly, 1),
               bone=b("head"), custom=HEAD, tag="fang")
    for name, side, z, spread in SPIDER_LEGS:
        hip, _ = s.global_rest("leg_" + name)
        knee, _ = s.global_rest("knee_" + name)
        tip, _ = s.global_rest("tip_" + name)
        m.limb(hip, knee, 0.0075, 0.0062, colour(leg, 2), sides=6, bone=b("leg_" + name), custom=LEGS,
               tag="leg", under=colour(leg, 1), caps=(False, True))
        m.limb(knee, tip, 0.006, 0.0018, colour(leg, 1), sides=6, bone=b("knee_" + name), custom=LEGS,
               tag="leg", under=colour(leg, 0), caps=(False, True))
    return m


def spider_clips():
    y, z = quat.about_y, quat.about_z
    clips = []
    for name, step, swing, lift in (("Walking", 0.1, 22, 14), ("run", 0.07, 30, 18)):
        c = Clip(name)
        times = [i * step for i in range(5)]
        sway = [0, 1, 0, -1, 0]
        for leg, side, _, spread in SPIDER_LEGS:
            sign = SPIDER_SETS[leg]
            keys = []
            for i, (t, w) in enumerate(zip(times, sway)):
                lifted = (i in (0, 4)) if sign > 0 else i == 2  # the set passing forward
                keys.append((t, quat.multiply(y(sign * swing * w), _lift(side, spread, lift if lifted else 0))))
            c.rotate("leg_" + leg, keys)
        c.move("body", [(t, (0, 0.07 + (0.004 if i % 2 else 0.0), 0)) for i, t in enumerate(times)])
        clips.append(c)
    stand = Clip("stand")
    stand.move("body", [(0.0, (0, 0.07, 0)), (0.6, (0, 0.064, 0)), (1.2, (0, 0.07, 0))])
    stand.rotate("abdomen", [(0.0, quat.IDENTITY), (0.6, quat.about_x(-6)), (1.2, quat.IDENTITY)])
    attack = Clip("attack")
    attack.rotate("thorax", [(0.0, quat.IDENTITY), (0.15, quat.about_x(-25)), (0.3, quat.about_x(15)),
                             (0.5, quat.IDENTITY)])
    for leg, side, _, spread in SPIDER_LEGS[:1] + SPIDER_LEGS[4:5]:
        attack.rotate("leg_" + leg, [(0.0, quat.IDENTITY), (0.15, _lift(side, spread, 40)),
                                     (0.3, _lift(side, spread, -10)), (0.5, quat.IDENTITY)])
    death = Clip("death")
    death.rotate("body", [(0.0, quat.IDENTITY), (0.4, z(90)), (0.8, z(180))])
    death.move("body", [(0.0, (0, 0.07, 0)), (0.4, (0, 0.1, 0)), (0.8, (0, 0.11, 0))])
    for leg, side, _, spread in SPIDER_LEGS:
        death.rotate("knee_" + leg, [(0.0, quat.IDENTITY), (0.8, _lift(side, spread, -60))])
    return clips + [stand, attack, death]


def spider():
    return _figure("cave_spider", spider_skeleton(), spider_body(spider_skeleton()), spider_clips())


def spider_rig():
    return {
        "model": "cave_spider", "head": "head", "torso": "thorax", "body": "body", "body_width": 1.0,
        "feet": [["knee_" + n, "tip_" + n] for n, _, _, _ in SPIDER_LEGS[:2] + SPIDER_LEGS[4:6]],
        "feet_aimed": True, "run": "run", "walk": "Walking",
        "bare": {"stance": {"stand": "stand", "walk": "Walking", "run": "run"}},
        "strikes": {"attack": _strike("attack", 0.5, 500, 0.3)},
        "death": {"clip": "death", "to": 0.8, "ms": 600},
    }


# --- the marsh troll ------------------------------------------------------------------------

TROLL_SCALE = 2.0


def troll_body(s):
    """A hunched troll: a heavy chest and shoulders with a hump, a round belly over a mossy
    loincloth, long thick arms whose fists hang by its knees, short bowed legs on broad feet and a
    big-nosed head thrust forward of the shoulders with its ears, tusks and glowing eyes."""
    b = s.index
    hide, belly, moss = "foliage", "bone", "earth"
    m = MeshData()
    for side, thigh, shin, foot in ((1, "thigh_l", "shin_l", "foot_l"), (-1, "thigh_r", "shin_r", "foot_r")):
        m.limb((side * 0.045, 0.235, 0.0), (side * 0.058, 0.13, 0.008), 0.04, 0.03, colour(hide, 2),
               bone=b(thigh), custom=LEGS, tag="leg", under=colour(hide, 1), caps=(False, True))
        m.limb((side * 0.058, 0.13, 0.008), (side * 0.055, 0.035, 0.0), 0.03, 0.026, colour(hide, 2),
               bone=b(shin), custom=LEGS, tag="leg", under=colour(hide, 1), caps=(False, False))
        m.ellipsoid((side * 0.056, 0.022, 0.024), (0.034, 0.022, 0.055), colour(hide, 1), rings=4, segments=10,
                    bone=b(foot), custom=FEET, tag="foot", under=colour(hide, 0))
    m.ellipsoid((0.0, 0.25, 0.0), (0.085, 0.05, 0.062), colour(moss, 2), rings=4, segments=12, bone=b("hips"),
                custom=BODY, tag="waist", under=colour(moss, 1))
    m.ellipsoid((0.0, 0.315, 0.022), (0.088, 0.065, 0.072), colour(belly, 2), rings=5, segments=12,
                bone=b("spine"), custom=BODY, tag="belly", under=colour(belly, 1))
    m.ellipsoid((0.0, 0.405, -0.012), (0.118, 0.066, 0.072), colour(hide, 2), rings=5, segments=14,
                bone=b("chest"), custom=BODY, tag="chest", under=colour(hide, 1))
    m.ellipsoid((0.0, 0.448, -0.05), (0.072, 0.042, 0.048), colour(hide, 3), rings=4, segments=10,
                bone=b("chest"), custom=BODY, tag="hump", under=colour(hide, 2))
    for side, arm, fore, hand in ((1, "arm_l", "forearm_l", "hand_l"), (-1, "arm_r", "forearm_r", "hand_r")):
        m.ellipsoid((side * 0.118, 0.44, -0.005), (0.042, 0.04, 0.042), colour(hide, 3), rings=4, segments=8,
                    bone=b(arm), custom=BODY, tag="shoulder", under=colour(hide, 2))
        m.limb((side * 0.125, 0.43, 0.0), (side * 0.132, 0.34, 0.012), 0.033, 0.027, colour(hide, 2),
               bone=b(arm), custom=BODY, tag="arm", under=colour(hide, 1), caps=(False, False))
        m.limb((side * 0.132, 0.34, 0.012), (side * 0.13, 0.235, 0.024), 0.028, 0.033, colour(hide, 2),
               bone=b(fore), custom=BODY, tag="arm", under=colour(hide, 1), caps=(False, False))
        m.ellipsoid((side * 0.13, 0.212, 0.028), (0.036, 0.034, 0.036), colour(hide, 1), rings=4, segments=8,
                    bone=b(hand), custom=BODY, tag="fist", under=colour(hide, 0))
    # The head, low and ahead of the shoulders.
    m.ellipsoid((0.0, 0.468, 0.062), (0.046, 0.042, 0.046), colour(hide, 3), rings=5, segments=10,
                bone=b("head"), custom=HEAD, tag="head", under=colour(hide, 2))
    m.ellipsoid((0.0, 0.44, 0.082), (0.038, 0.02, 0.032), colour(hide, 2), rings=3, segments=8,
                bone=b("head"), custom=HEAD, tag="jaw", under=colour(hide, 1))
    m.limb((0.0, 0.475, 0.1), (0.0, 0.456, 0.13), 0.014, 0.007, colour(hide, 3), bone=b("head"), custom=HEAD,
           tag="nose", under=colour(hide, 2))
    m.ellipsoid((0.0, 0.498, 0.085), (0.04, 0.01, 0.014), colour(hide, 1), rings=3, segments=8,
                bone=b("head"), custom=HEAD, tag="brow")
    for side in (1, -1):
        m.ellipsoid((side * 0.019, 0.486, 0.1), (0.008, 0.006, 0.005), colour("fire", 3), rings=3, segments=6,
                    bone=b("head"), custom=HEAD, tag="eye")
        m.limb((side * 0.04, 0.48, 0.05), (side * 0.082, 0.5, 0.036), 0.011, 0.002, colour(hide, 3),
               bone=b("head"), custom=HEAD, tag="ear", under=colour(hide, 2), caps=(False, True))
        m.limb((side * 0.02, 0.446, 0.108), (side * 0.026, 0.474, 0.116), 0.0055, 0.0012, colour("bone", 3),
               bone=b("head"), custom=HEAD, tag="tusk", caps=(False, True))
    return m


def troll_clips(human_clips):
    """The player's walk, run, stand and death, and a two-fisted smash."""
    x = quat.about_x
    keep = [c for c in human_clips if c.name in ("Walking", "run", "stand", "death")]
    smash = Clip("attack")
    for arm in ("arm_l", "arm_r"):
        smash.rotate(arm, [(0.0, x(0)), (0.3, x(-160)), (0.45, x(-40)), (0.8, x(0))])
    smash.rotate("chest", [(0.0, x(0)), (0.3, x(-12)), (0.45, x(20)), (0.8, x(0))])
    return keep + [smash]


def troll(skeleton, human_clips):
    return _figure("marsh_troll", skeleton, troll_body(skeleton), troll_clips(human_clips),
                   scale=(TROLL_SCALE, TROLL_SCALE, TROLL_SCALE))


def troll_rig():
    return {
        "model": "marsh_troll", "head": "head", "torso": "chest", "body": "hips", "body_width": 1.0,
        "feet": [["foot_l", "toe_l"], ["foot_r", "toe_r"]], "run": "run", "walk": "Walking",
        "slot": {"tiles": 8, "stands_at": [128.0, 200.0]},
        "bare": {"stance": {"stand": "stand", "walk": "Walking", "run": "run"}},
        "strikes": {"attack": _strike("attack", 0.8, 800, 0.45)},
        "death": {"clip": "death", "to": 1.0, "ms": 800},
    }


# --- the hamlet's people --------------------------------------------------------------------

# name -> (look, clothes): the coat, the legs (trousers, or a long skirt when `skirt`), the hair
# and an apron or a pack
PEOPLE = {
    "citizen_male": {"coat": "cloth_green", "legs": "earth", "hair": "wood", "skin": "skin_medium",
                     "skirt": False, "apron": "bone", "pack": None},
    "citizen_female": {"coat": "cloth_red", "legs": "cloth_red", "hair": "gold", "skin": "skin_light",
                       "skirt": True, "apron": None, "pack": None},
    "peddler_female": {"coat": "cloth_purple", "legs": "cloth_grey", "hair": "earth", "skin": "skin_dark",
                       "skirt": True, "apron": None, "pack": "wood"},
}


def person_body(s, look):
    """One of the hamlet's people on the player's skeleton, in their own colours, a step lighter
    than their 2D ramps where the stage's light reaches little (the fronts)."""
    b = s.index
    coat, legs, hair, skin = look["coat"], look["legs"], look["hair"], look["skin"]
    m = MeshData()
    shapes.legs(m, b, colour(legs, 2), colour(legs, 1), colour("wood", 2), colour("wood", 1), LEGS, FEET)
    if look["skirt"]:
        m.limb((0.0, 0.3, 0.0), (0.0, 0.1, 0.0), 0.066, 0.09, colour(legs, 3), sides=10, bone=b("hips"),
               custom=BODY, tag="skirt", under=colour(legs, 2), flat=0.75)
    shapes.body(m, b, colour(coat, 3), colour(coat, 3), colour(coat, 3), colour(coat, 2), BODY, chest_tag="coat",
                waist_tag="coat")
    if look["apron"]:
        m.ellipsoid((0.0, 0.3, 0.037), (0.052, 0.1, 0.014), colour(look["apron"], 3), rings=3, segments=8,
                    bone=b("spine"), custom=BODY, tag="apron", under=colour(look["apron"], 2))
    if look["pack"]:
        m.ellipsoid((0.0, 0.39, -0.072), (0.056, 0.07, 0.03), colour(look["pack"], 3), rings=3, segments=8,
                    bone=b("chest"), custom=BODY, tag="pack", under=colour(look["pack"], 2))
    shapes.arms(m, b, colour(coat, 3), colour(coat, 2), BODY)
    shapes.hands(m, b, colour(skin, 3), colour(skin, 2), BODY)
    shapes.head(m, b, colour(skin, 3), colour(skin, 2), colour("stone", 0), HEAD)
    shapes.cap(m, b, colour(hair, 3), colour(hair, 2), HEAD)
    if look["skirt"]:  # long hair down the back
        m.ellipsoid((0.0, 0.46, -0.045), (0.048, 0.07, 0.024), colour(hair, 2), rings=3, segments=8, bone=b("head"),
                    custom=HEAD, tag="hair")
    return m


def person(name, skeleton, human_clips):
    keep = [c for c in human_clips if c.name in ("Walking", "run", "stand", "sit", "attack", "death")]
    return _figure(name, skeleton, person_body(skeleton, PEOPLE[name]), keep)


def person_rig(name):
    return {
        "model": name, "head": "head", "torso": "chest", "body": "hips", "body_width": 1.0,
        "feet": [["foot_l", "toe_l"], ["foot_r", "toe_r"]], "run": "run", "walk": "Walking", "sit": "sit",
        "bare": {"stance": {"stand": "stand", "walk": "Walking", "run": "run"}},
        "strikes": {"attack": _strike("attack", 0.6, 600, 0.35)},
        "death": {"clip": "death", "to": 1.0, "ms": 700},
    }
