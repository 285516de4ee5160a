"""The clips and strike entries of creatures that dodge by rolling: a forward tumble over the
body, the legs tucked in, with the share of the way the figure covers every 40 ms.

Used by make_outfit_figures.py for the rat.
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


def rat_clips():
    return [rat_roll()]
