"""What the player's outfit needs to strike on the move and to hold a piece in both hands:

- knees and forearms: `joint` puts a shin between each thigh and its foot and a forearm between
  each arm and its hand, halfway down, so a leg can reach a planted foot and an arm a grip;
- the locomotion clips of its kite: stepping ahead, to either side and backward, one cycle of
  each covering a tile, the swinging foot lifted by a bent knee and the hips dropping as the
  feet spread;
- the rig's "kite" table and its "left_fist", where the left hand grips a piece held in both.

Used by make_outfit_figures.py.
"""

import math

from models import quat
from models.rig import Clip, Skeleton

# (new bone, between parent, and child): halfway down the child's offset
JOINTS = (("forearm_l", "arm_l", "hand_l"), ("forearm_r", "arm_r", "hand_r"),
          ("shin_l", "thigh_l", "foot_l"), ("shin_r", "thigh_r", "foot_r"))

LOCO_SECONDS = 0.8   # one cycle of a locomotion clip
LOCO_STRIDE = 1.0    # tiles one cycle covers: two steps of a thigh swinging SWING either way
RUN_STRIDE = 1.7     # tiles one cycle of the run clip covers
SWING = 24.0         # degrees a thigh swings either way
KNEE = 34.0          # degrees a swinging knee bends at most
LEG = 0.20           # hip to ankle, units
KEYS = 8


def joint(s):
    """A copy of the skeleton with the JOINTS put in: each child hangs from its new joint, which
    takes half of the child's offset."""
    out = Skeleton()
    halves = {child: (name, parent) for name, parent, child in JOINTS}
    for b in s.bones:
        if b.name in halves:
            name, parent = halves[b.name]
            half = tuple(c / 2 for c in b.position)
            out.add(name, parent, half)
            out.add(b.name, name, half, b.rotation)
        else:
            out.add(b.name, b.parent, b.position, b.rotation)
    return out


def _travel(bearing):
    """The way of travel in the body's frame (its front +z, its right -x) for a bearing."""
    r = math.radians(bearing)
    return (-math.sin(r), 0.0, math.cos(r))


def loco_clip(name, bearing):
    """One cycle of stepping toward `bearing` from the body's front: each thigh swings along the
    way, the leg that comes forward lifts its foot by bending its knee, and the hips drop as the
    feet spread apart."""
    dx, _, dz = _travel(bearing)
    # A turn about (dz, 0, -dx) moves a hanging foot toward the travel.
    axis = (dz, 0.0, -dx)
    c = Clip(name)
    times = [LOCO_SECONDS * i / KEYS for i in range(KEYS + 1)]
    for side, thigh, shin in ((1, "thigh_l", "shin_l"), (-1, "thigh_r", "shin_r")):
        swings, knees = [], []
        for t in times:
            phase = 2 * math.pi * t / LOCO_SECONDS
            swing = side * SWING * math.sin(phase)
            coming = side * math.cos(phase)  # the foot moves along the travel
            swings.append((t, quat.axis_angle(axis, -swing) if swing else quat.IDENTITY))
            knees.append((t, quat.about_x(KNEE * max(0.0, coming))))
        c.rotate(thigh, swings)
        c.rotate(shin, knees)
    drop = [(t, (0.0, 0.25 - LEG * (1 - math.cos(math.radians(SWING * math.sin(2 * math.pi * t / LOCO_SECONDS)))),
                 0.0)) for t in times]
    c.move("hips", drop)
    return c


# name -> bearing: the kite's walking table
WALKS = (("stride_ahead", 0.0), ("step_right", 90.0), ("step_left", -90.0), ("backpedal", 180.0))


def clips():
    return [loco_clip(name, bearing) for name, bearing in WALKS]


def kite():
    return {
        "spine": ["spine", "chest"],
        "shoulders": ["arm_l", "arm_r"],
        "walk": {name: [bearing, LOCO_STRIDE] for name, bearing in WALKS},
        "run": {"run": [0.0, RUN_STRIDE]},
        "whole": ["leap", "roll"],
    }


def left_fist():
    """The left hand's grip point: in the palm, where a hilt held in both hands passes."""
    return {"bone": "hand_l", "position": [0.0, -0.03, 0.0], "rotation": [0.0, 0.0, 0.0, 1.0],
            "scale": [1.0, 1.0, 1.0]}
