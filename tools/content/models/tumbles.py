"""The clips and strike entries of figures that roll and leap: a forward tumble over the body,
the legs tucked in, with the share of the way the figure covers every 40 ms; and a leap's
gesture, whose body bone rises while the figure is in the air.

Used by make_outfit_figures.py: the rat and the player's outfit roll and leap.
"""

from models import quat
from models.rig import Clip

ROLL_MSEC = 600
GROUND_STEP_MSEC = 40


def _smooth(t):
    return t * t * (3.0 - 2.0 * t)


def ground_shares():
    """The share of the roll's way covered at 0, 40, 80 ... 600 ms: slow off, quick through the
    tumble, settling on the landing."""
    steps = ROLL_MSEC // GROUND_STEP_MSEC
    return [round(_smooth(i / steps), 4) for i in range(steps + 1)]


def roll_strike():
    seconds = ROLL_MSEC / 1000.0
    return {"clip": "roll", "from": 0.0, "to": seconds, "ms": ROLL_MSEC, "hit": seconds / 2,
            "ground": ground_shares()}


def rat_roll():
    """The rat tumbles once over its head: the body turns a whole round about its cross axis
    and hops, the legs fold in while it is over."""
    x = quat.about_x
    seconds = ROLL_MSEC / 1000.0
    times = [seconds * i / 6 for i in range(7)]
    c = Clip("roll")
    c.rotate("body", [(t, x(60 * i)) for i, t in enumerate(times)])
    hop = [0.0, 0.03, 0.055, 0.06, 0.05, 0.025, 0.0]
    c.move("body", [(t, (0, 0.065 + h, -0.03)) for t, h in zip(times, hop)])
    fold = [0, 35, 55, 60, 55, 30, 0]
    for leg in ("leg_fl", "leg_fr", "leg_bl", "leg_br"):
        sign = 1 if leg.startswith("leg_f") else -1
        c.rotate(leg, [(t, x(sign * f)) for t, f in zip(times, fold)])
    c.rotate("tail", [(t, x(-f * 0.8)) for t, f in zip(times, fold)])
    return c



# --- leaps -----------------------------------------------------------------------------------
# A leap's gesture: a crouch, the spring (the body rises from 250 ms and comes down by 520 ms,
# the part of the clip the figure spends in the air) and the landing's give.

LEAP = "leap"
LEAP_MSEC = 600


def leap_strike():
    seconds = LEAP_MSEC / 1000.0
    return {"clip": LEAP, "from": 0.0, "to": seconds, "ms": LEAP_MSEC, "hit": 0.52}


def _leap_heights(rest, crouch, top):
    """(seconds, height) of the body bone: down, up through the air, down and back to rest."""
    return [(0.0, rest), (0.2, rest - crouch), (0.25, rest - crouch * 0.5), (0.385, rest + top),
            (0.52, rest - crouch * 0.3), (0.6, rest)]


def rat_leap():
    x = quat.about_x
    c = Clip(LEAP)
    c.move("body", [(t, (0, h, -0.03)) for t, h in _leap_heights(0.065, 0.02, 0.09)])
    c.rotate("body", [(0.0, x(0)), (0.2, x(8)), (0.3, x(-20)), (0.45, x(15)), (0.6, x(0))])
    for leg in ("leg_fl", "leg_fr"):
        c.rotate(leg, [(0.0, x(0)), (0.3, x(-50)), (0.45, x(30)), (0.6, x(0))])
    for leg in ("leg_bl", "leg_br"):
        c.rotate(leg, [(0.0, x(0)), (0.3, x(50)), (0.45, x(-20)), (0.6, x(0))])
    return c


def human_leap():
    x = quat.about_x
    c = Clip(LEAP)
    c.move("hips", [(t, (0, h, 0)) for t, h in _leap_heights(0.25, 0.05, 0.16)])
    for thigh in ("thigh_l", "thigh_r"):
        c.rotate(thigh, [(0.0, x(0)), (0.2, x(35)), (0.3, x(-10)), (0.45, x(45)), (0.6, x(0))])
    for arm in ("arm_l", "arm_r"):
        c.rotate(arm, [(0.0, x(0)), (0.2, x(-30)), (0.35, x(150)), (0.52, x(60)), (0.6, x(0))])
    return c


def human_roll():
    """A dodge roll over the shoulder: the figure ducks, the hips turn a whole round about the
    cross axis low over the ground with knees and arms tucked in, and it comes up on its feet."""
    x = quat.about_x
    seconds = ROLL_MSEC / 1000.0
    times = [seconds * i / 6 for i in range(7)]
    c = Clip("roll")
    c.rotate("hips", [(t, x(60 * i)) for i, t in enumerate(times)])
    heights = [0.25, 0.17, 0.13, 0.12, 0.13, 0.17, 0.25]
    c.move("hips", [(t, (0, h, 0)) for t, h in zip(times, heights)])
    tuck = [0, 55, 95, 110, 95, 55, 0]
    for thigh in ("thigh_l", "thigh_r"):
        c.rotate(thigh, [(t, x(f)) for t, f in zip(times, tuck)])
    c.rotate("spine", [(t, x(f * 0.35)) for t, f in zip(times, tuck)])
    c.rotate("head", [(t, x(f * 0.3)) for t, f in zip(times, tuck)])
    for arm in ("arm_l", "arm_r"):
        c.rotate(arm, [(t, x(f * 0.6)) for t, f in zip(times, tuck)])
    return c


def rat_clips():
    return [rat_roll(), rat_leap()]


def human_clips():
    return [human_leap(), human_roll()]


GESTURES = {LEAP: LEAP}  # gesture word: clip
