"""The pony, the world's mount, as a 3D figure:

    assets/outfits/models/mobs/pony.glb  a stocky four-legged pony on its own skeleton (barrel,
        chest, neck and head, a tail, four legs jointed at the knee), a saddle cloth on its back,
        and its clips: "stand", "Walking" and "run" (diagonal pairs of legs step together, the
        knees fold as a leg swings ahead), "attack" (it rears and strikes with its forelegs) and
        "death" (it falls onto its side, legs folded).

and its entry of the "creatures" table. Used by make_outfit_figures.py.
"""

from models import quat
from models.creatures3d import BODY, FEET, HEAD, LEGS, colour, _figure, _strike
from models.mesh import MeshData
from models.rig import Clip, Skeleton

NAME = "pony"
BODY_Y = 0.26  # the barrel's height over the ground at rest
# (leg, its parent, hip place on the parent, which diagonal pair it steps with)
LEGS_OF = (("fl", "chest", (0.048, -0.05, 0.03), 1), ("fr", "chest", (-0.048, -0.05, 0.03), -1),
           ("bl", "body", (0.05, -0.03, -0.13), -1), ("br", "body", (-0.05, -0.03, -0.13), 1))
UPPER, LOWER = 0.105, 0.1  # hip to knee, knee to hoof


def skeleton():
    s = Skeleton()
    s.add("body", None, (0, BODY_Y, 0))
    s.add("chest", "body", (0, 0.02, 0.1))
    s.add("neck", "chest", (0, 0.04, 0.06))
    s.add("head", "neck", (0, 0.1, 0.05))
    s.add("tail", "body", (0, 0.035, -0.17))
    for leg, parent, at, _ in LEGS_OF:
        s.add("leg_" + leg, parent, at)
        s.add("knee_" + leg, "leg_" + leg, (0, -UPPER, 0))
        s.add("hoof_" + leg, "knee_" + leg, (0, -LOWER, 0.004))
    return s


def body(s):
    """A round barrel and chest, a tapering neck carrying a long head with ears and a pale muzzle,
    a mane and tail in the darker hair, legs tapering to dark hooves: long from the side, and
    from ahead its head over the wide chest between its legs."""
    b = s.index
    coat, mane, hoof, cloth = "earth", "wood", "stone", "cloth_blue"
    m = MeshData()
    m.ellipsoid((0.0, 0.258, -0.045), (0.078, 0.066, 0.15), colour(coat, 3), rings=5, segments=10, bone=b("body"),
                custom=BODY, tag="barrel", under=colour(coat, 2))
    m.ellipsoid((0.0, 0.27, -0.15), (0.072, 0.062, 0.065), colour(coat, 3), rings=4, segments=10, bone=b("body"),
                custom=BODY, tag="croup", under=colour(coat, 2))
    m.ellipsoid((0.0, 0.268, 0.105), (0.072, 0.068, 0.066), colour(coat, 3), rings=4, segments=10, bone=b("chest"),
                custom=BODY, tag="chest", under=colour(coat, 2))
    # The saddle cloth, the mark of a mount, draped over the back.
    m.ellipsoid((0.0, 0.27, -0.035), (0.082, 0.06, 0.062), colour(cloth, 3), rings=4, segments=10, bone=b("body"),
                custom=BODY, tag="saddle", under=colour("gold", 3))
    # The neck rising ahead, its mane along the top; the head with a pale muzzle.
    m.limb((0.0, 0.285, 0.125), (0.0, 0.405, 0.2), 0.046, 0.031, colour(coat, 3), sides=8, bone=b("neck"),
           custom=BODY, tag="neck", under=colour(coat, 2), flat=0.8)
    m.limb((0.0, 0.32, 0.1), (0.0, 0.44, 0.182), 0.016, 0.012, colour(mane, 2), bone=b("neck"), custom=HEAD,
           tag="mane", under=colour(mane, 1))
    m.limb((0.0, 0.43, 0.2), (0.0, 0.378, 0.292), 0.035, 0.026, colour(coat, 3), sides=8, bone=b("head"),
           custom=HEAD, tag="head", under=colour(coat, 2))
    m.ellipsoid((0.0, 0.372, 0.296), (0.028, 0.026, 0.024), colour("bone", 3), rings=4, segments=8, bone=b("head"),
                custom=HEAD, tag="muzzle", under=colour("bone", 2))
    for side in (1, -1):
        x0, x1 = sorted((side * 0.008, side * 0.016))
        m.box((x0, 0.372, 0.316), (x1, 0.382, 0.322), colour(hoof, 0), b("head"), HEAD, "nostril")
        x0, x1 = sorted((side * 0.028, side * 0.036))
        m.box((x0, 0.41, 0.225), (x1, 0.422, 0.24), colour(hoof, 0), b("head"), HEAD, "eye")
        m.limb((side * 0.016, 0.448, 0.2), (side * 0.026, 0.492, 0.194), 0.011, 0.003, colour(coat, 3), sides=5,
               bone=b("head"), custom=HEAD, tag="ear", under=colour(coat, 2))
    m.ellipsoid((0.0, 0.452, 0.212), (0.014, 0.012, 0.02), colour(mane, 2), rings=3, segments=6, bone=b("head"),
                custom=HEAD, tag="forelock")
    # The tail hangs from the croup.
    m.limb((0.0, 0.3, -0.2), (0.0, 0.13, -0.238), 0.02, 0.012, colour(mane, 2), bone=b("tail"), custom=BODY,
           tag="tail", under=colour(mane, 1))
    # The legs: upper leg and cannon in the coat, dark hooves.
    for leg, _, _, _ in LEGS_OF:
        hip, _ = s.global_rest("leg_" + leg)
        x, z = hip[0] * 1.1, hip[2]
        knee_y = hip[1] - UPPER
        m.limb((x, hip[1] + 0.015, z), (x, knee_y, z), 0.027, 0.017, colour(coat, 3), bone=b("leg_" + leg),
               custom=LEGS, tag="leg", under=colour(coat, 2))
        m.limb((x, knee_y + 0.005, z), (x, 0.03, z), 0.016, 0.013, colour(coat, 2), bone=b("knee_" + leg),
               custom=LEGS, tag="leg", under=colour(coat, 1))
        m.limb((x, 0.034, z + 0.002), (x, 0.002, z + 0.004), 0.017, 0.02, colour(hoof, 1), bone=b("knee_" + leg),
               custom=FEET, tag="hoof", under=colour(hoof, 0))
    return m


def _legs(c, times, swing, fold, lift):
    """Diagonal pairs swing together; a leg swinging ahead folds its knee and is lifted."""
    x = quat.about_x
    sway = [0, 1, 0, -1, 0]
    for leg, _, _, pair in LEGS_OF:
        c.rotate("leg_" + leg, [(t, x(-pair * swing * w)) for t, w in zip(times, sway)])
        # The knee folds while the leg passes forward, from its back place to its front one.
        c.rotate("knee_" + leg, [(t, x(fold if (i in (0, 4) if pair > 0 else i == 2) else 0))
                                 for i, t in enumerate(times)])
    c.move("body", [(t, (0, BODY_Y + (lift if i % 2 else 0.0), 0)) for i, t in enumerate(times)])


def clips():
    x, y, z = quat.about_x, quat.about_y, quat.about_z
    walking = Clip("Walking")
    times = [i * 0.15 for i in range(5)]
    _legs(walking, times, 22, 35, 0.006)
    walking.rotate("neck", [(t, x(6 * w)) for t, w in zip(times, [0, 1, 0, 1, 0])])
    walking.rotate("tail", [(t, y(10 * w)) for t, w in zip(times, [0, 1, 0, -1, 0])])
    run = Clip("run")
    times = [i * 0.09 for i in range(5)]
    _legs(run, times, 38, 60, 0.016)
    run.rotate("neck", [(t, x(-10 + 8 * w)) for t, w in zip(times, [0, 1, 0, 1, 0])])
    run.rotate("tail", [(t, x(-30)) for t in times])
    stand = Clip("stand")
    stand.rotate("neck", [(0.0, x(0)), (0.8, x(10)), (1.4, x(4)), (2.0, x(0))])
    stand.rotate("head", [(0.0, y(0)), (0.8, y(0)), (1.2, y(14)), (2.0, y(0))])
    stand.rotate("tail", [(0.0, y(-12)), (0.5, y(14)), (1.0, y(-12)), (2.0, y(-12))])
    stand.scale("body", [(0.0, (1, 1, 1)), (1.0, (1.03, 1.02, 1.0)), (2.0, (1, 1, 1))])
    # It rears on its hind legs and strikes down with its forelegs.
    attack = Clip("attack")
    attack.rotate("body", [(0.0, x(0)), (0.25, x(-28)), (0.4, x(6)), (0.6, x(0))])
    attack.move("body", [(0.0, (0, BODY_Y, 0)), (0.25, (0, BODY_Y + 0.04, -0.03)), (0.4, (0, BODY_Y, 0.02)),
                         (0.6, (0, BODY_Y, 0))])
    for leg in ("fl", "fr"):
        attack.rotate("leg_" + leg, [(0.0, x(0)), (0.25, x(-70)), (0.4, x(-10)), (0.6, x(0))])
        attack.rotate("knee_" + leg, [(0.0, x(0)), (0.25, x(80)), (0.4, x(10)), (0.6, x(0))])
    for leg in ("bl", "br"):
        attack.rotate("leg_" + leg, [(0.0, x(0)), (0.25, x(28)), (0.4, x(-6)), (0.6, x(0))])
    attack.rotate("neck", [(0.0, x(0)), (0.25, x(-20)), (0.4, x(15)), (0.6, x(0))])
    # It sinks, rolls onto its side and lies with its legs folded.
    death = Clip("death")
    death.rotate("body", [(0.0, z(0)), (0.4, z(40)), (0.9, z(90))])
    death.move("body", [(0.0, (0, BODY_Y, 0)), (0.4, (0, 0.18, 0)), (0.9, (0, 0.075, 0))])
    death.rotate("neck", [(0.0, x(0)), (0.9, x(40))])
    for leg, _, _, pair in LEGS_OF:
        death.rotate("knee_" + leg, [(0.0, x(0)), (0.9, x(50))])
        death.rotate("leg_" + leg, [(0.0, x(0)), (0.9, x(-pair * 15))])
    return [walking, run, stand, attack, death]


def pony():
    s = skeleton()
    return _figure(NAME, s, body(s), clips())


def rig():
    return {
        "model": NAME, "head": "head", "torso": "chest", "body": "body", "body_width": 1.0,
        "feet": [["knee_" + leg, "hoof_" + leg] for leg, _, _, _ in LEGS_OF],
        "feet_aimed": True, "run": "run", "walk": "Walking",
        "bare": {"stance": {"stand": "stand", "walk": "Walking", "run": "run"}},
        "strikes": {"attack": _strike("attack", 0.6, 600, 0.4)},
        "death": {"clip": "death", "to": 0.9, "ms": 700},
    }


FILES = {"assets/outfits/models/mobs/%s.glb" % NAME: pony}
