"""A piece held in both hands: the woodcutter's axe ("machado"), held by the right hand with the
left below it on the haft, and the clips that hold it so.

The axe's haft runs along its own vertical (y) axis, the grip at the origin, the head on top
with its blade ahead (+z). In the right hand it turns so that the haft stands across the fist.
Each key of its clips places the right arm and solves the left arm (shoulder to fist, two bones)
so that the left fist lies on the haft, LEFT_BELOW under the right one: the figure stage finds
the grip in those poses and keeps the left hand on the haft between keys and through blends.

Used by make_outfit_figures.py.
"""

import math

from models import quat
from models.rig import Clip

PIECE = "machado"
ITEM = 908
LEFT_BELOW = 0.06           # units down the haft from the right fist to the left
HOLD_AT = (0.0, -0.035, 0.0)  # the grip's place in the right hand
HOLD_TURN = quat.about_x(90)  # the haft across the fist
FIST = (0.0, -0.03, 0.0)      # the left hand's grip point, in the hand (along its bone)
ELBOW_OUT = (1.0, -1.0, -0.4)  # the side the left elbow bends to

# Keys of the clips: (seconds, the right fist's place, the haft's way up, the blade's way). The
# guard holds the axe before the chest, its head up and ahead; the chop raises it over the right
# shoulder, brings it down ahead and returns.
GUARD = [(0.0, (0.0, 0.42, 0.08), (-0.3, 1.0, 0.4), (0.0, 0.0, 1.0)),
         (0.8, (0.0, 0.415, 0.08), (-0.3, 1.0, 0.45), (0.0, 0.0, 1.0)),
         (1.6, (0.0, 0.42, 0.08), (-0.3, 1.0, 0.4), (0.0, 0.0, 1.0))]
CHOP = [(0.0, (0.0, 0.42, 0.08), (-0.3, 1.0, 0.4), (0.0, 0.0, 1.0)),
        (0.1, (-0.02, 0.45, 0.08), (-0.2, 1.0, 0.0), (0.0, 0.3, 1.0)),
        (0.2, (-0.025, 0.49, 0.05), (-0.15, 0.8, -0.6), (0.0, 1.0, 0.3)),
        (0.28, (-0.02, 0.46, 0.09), (-0.1, 1.0, 0.3), (0.0, 0.2, 1.0)),
        (0.34, (-0.02, 0.40, 0.09), (0.0, 0.4, 1.0), (0.0, -1.0, 0.4)),
        (0.45, (-0.01, 0.41, 0.085), (-0.15, 0.8, 0.8), (0.0, -0.5, 1.0)),
        (0.6, (0.0, 0.42, 0.08), (-0.3, 1.0, 0.4), (0.0, 0.0, 1.0))]


def _add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _scale(a, k):
    return (a[0] * k, a[1] * k, a[2] * k)


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _length(a):
    return math.sqrt(_dot(a, a))


def _unit(a):
    n = _length(a)
    return _scale(a, 1.0 / n) if n > 1e-12 else a


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _inverse(q):
    return (-q[0], -q[1], -q[2], q[3])


def _from_to(a, b):
    """The shortest rotation taking direction a onto b."""
    u, v = _unit(a), _unit(b)
    d = _dot(u, v)
    if d > 1 - 1e-12:
        return quat.IDENTITY
    c = _cross(u, v)
    q = (c[0], c[1], c[2], 1.0 + d)
    n = math.sqrt(sum(x * x for x in q))
    return tuple(x / n for x in q)


def globals_of(s, local):
    """Each bone's (position, rotation) in model space with the local rotations given (others at
    rest)."""
    out = {}
    for b in s.bones:
        rot = local.get(b.name, b.rotation)
        if b.parent is None:
            out[b.name] = (b.position, rot)
        else:
            pp, pr = out[b.parent]
            out[b.name] = (_add(pp, quat.rotate(pr, b.position)), quat.multiply(pr, rot))
    return out


def _basis(up, ahead):
    """The rotation whose y axis is `up` and whose z axis lies toward `ahead`."""
    y = _unit(up)
    z = _unit(_sub(ahead, _scale(y, _dot(ahead, y))))
    x = _cross(y, z)
    m = ((x[0], y[0], z[0]), (x[1], y[1], z[1]), (x[2], y[2], z[2]))
    trace = m[0][0] + m[1][1] + m[2][2]
    if trace > 0:
        k = 0.5 / math.sqrt(trace + 1.0)
        q = ((m[2][1] - m[1][2]) * k, (m[0][2] - m[2][0]) * k, (m[1][0] - m[0][1]) * k, 0.25 / k)
    elif m[0][0] > m[1][1] and m[0][0] > m[2][2]:
        k = 2.0 * math.sqrt(1.0 + m[0][0] - m[1][1] - m[2][2])
        q = (0.25 * k, (m[0][1] + m[1][0]) / k, (m[0][2] + m[2][0]) / k, (m[2][1] - m[1][2]) / k)
    elif m[1][1] > m[2][2]:
        k = 2.0 * math.sqrt(1.0 + m[1][1] - m[0][0] - m[2][2])
        q = ((m[0][1] + m[1][0]) / k, 0.25 * k, (m[1][2] + m[2][1]) / k, (m[0][2] - m[2][0]) / k)
    else:
        k = 2.0 * math.sqrt(1.0 + m[2][2] - m[0][0] - m[1][1])
        q = ((m[0][2] + m[2][0]) / k, (m[1][2] + m[2][1]) / k, 0.25 * k, (m[1][0] - m[0][1]) / k)
    n = math.sqrt(sum(c * c for c in q))
    return tuple(c / n for c in q)


def _arm(s, local, side, target, reach_extra, elbow_out):
    """Solves arm_<side> and forearm_<side> (two bones, rest pointing down) so that the point
    `reach_extra` past the hand's origin along the forearm reaches `target`; gives their local
    rotations and the forearm's global rotation."""
    g = globals_of(s, local)
    shoulder, chest_r = g["arm_" + side][0], g["chest"][1]
    upper = _length(s.bones[s.index("forearm_" + side)].position)
    lower = _length(s.bones[s.index("hand_" + side)].position) + reach_extra
    to = _sub(target, shoulder)
    reach = min(max(_length(to), abs(upper - lower) + 1e-5), upper + lower - 1e-5)
    along = _unit(to)
    bend = _unit(_sub(elbow_out, _scale(along, _dot(elbow_out, along))))
    cosine = (upper * upper + reach * reach - lower * lower) / (2 * upper * reach)
    sine = math.sqrt(max(0.0, 1 - cosine * cosine))
    elbow = _add(shoulder, _add(_scale(along, upper * cosine), _scale(bend, upper * sine)))
    arm_g = _from_to((0.0, -1.0, 0.0), _sub(elbow, shoulder))
    fore_g = _from_to((0.0, -1.0, 0.0), _sub(target, elbow))
    return quat.multiply(_inverse(chest_r), arm_g), quat.multiply(_inverse(arm_g), fore_g), fore_g


def pose_of(s, grip, up, ahead, turn=HOLD_TURN, left_along=-LEFT_BELOW):
    """The local rotations of both arms and hands holding the axe with the right fist at
    `grip`, the haft toward `up` and the blade toward `ahead`. Another piece held the same way
    gives its own turn in the fist and where the left fist lies along its vertical axis."""
    frame = _basis(up, ahead)
    hand_r = quat.multiply(frame, _inverse(turn))
    wrist = _sub(grip, quat.rotate(hand_r, HOLD_AT))
    local = {}
    arm, fore, fore_g = _arm(s, local, "r", wrist, 0.0, (-1.0, -1.0, -0.4))
    local.update({"arm_r": arm, "forearm_r": fore, "hand_r": quat.multiply(_inverse(fore_g), hand_r)})
    left = _add(grip, _scale(_unit(up), left_along))
    arm, fore, _ = _arm(s, local, "l", left, _length(FIST), ELBOW_OUT)
    local.update({"arm_l": arm, "forearm_l": fore, "hand_l": quat.IDENTITY})
    return local


def both_arms(name, s, keys, **held):
    """A clip of both arms through the keys (seconds, grip, up, ahead) of `pose_of`."""
    c = Clip(name)
    tracks = {}
    for t, grip, up, ahead in keys:
        for bone, q in pose_of(s, grip, up, ahead, **held).items():
            tracks.setdefault(bone, []).append((t, q))
    for bone in ("arm_r", "forearm_r", "hand_r", "arm_l", "forearm_l", "hand_l"):
        c.rotate(bone, tracks[bone])
    return c


def clips(s):
    """The guard with the axe raised before the chest, and the chop: raised high, brought down
    ahead, and back to the guard."""
    return [both_arms("axe_guard", s, GUARD), both_arms("chop", s, CHOP)]


def hold(place, strike):
    h = place("hand_r", HOLD_AT, HOLD_TURN)
    h["strikes"] = {"attack": strike("chop", 0.6, 650, 0.34)}
    h["stance"] = {"stand": "axe_guard", "walk": "Walking", "run": "run"}
    h["calm"] = {"stand": "axe_guard"}
    return h


def axe(m, metal_region, grip_region, light, shade, custom):
    """The haft along y (grip at the origin), the head on top with its edge ahead."""
    m.in_region(*grip_region)
    m.box((-0.006, -0.12, -0.006), (0.006, 0.13, 0.006), light, custom=custom, top=light, bottom=shade)
    m.box((-0.008, -0.135, -0.008), (0.008, -0.12, 0.008), shade, custom=custom)
    m.in_region(*metal_region)
    m.box((-0.004, 0.085, 0.006), (0.004, 0.13, 0.03), light, custom=custom, top=light)
    m.box((-0.002, 0.075, 0.03), (0.002, 0.14, 0.045), light, custom=custom, top=light, bottom=shade)
    m.box((-0.005, 0.095, -0.03), (0.005, 0.12, -0.006), shade, custom=custom)
