"""Humanoid figures in a 32 px cell: head, body, legs and feet as distinct areas, four facings and
the poses of every clip, drawn as label maps (labels.py).

The figure is drawn in a 32 px box, its feet on row 29, its head (9 px of 27) on rows 3 to 11;
the box sits in a 48 px cell so that raised arms, swords and a rider's head have room.
South is the front, north the back, east the right side; west is east mirrored.
"""

from labels import Labels

CELL = 48          # the cell of the sheet: the 32 px figure box with room above and beside it
BOX = 32
ORIGIN = (8, 16)   # where the figure box lies in the cell
GROUND = 29


class Pose:
    """Where the limbs are in one frame, relative to the standing figure.

    bob lifts the upper body (negative is up); lean moves head and torso along the facing;
    feet are (forward, lift) of the near/right foot and the far/left foot in px; hands are
    (forward, up) of the right and left hand from their hanging place; tool is a held thing
    ("sword", "rune" or None) in the right hand with its angle in degrees (0 points down,
    90 ahead, 180 up); sit draws the legs astride and lifts the figure onto a mount.
    """

    def __init__(self, bob=0, lean=0, feet=((0, 0), (0, 0)), hands=((0, 0), (0, 0)), tool=None,
                 tool_angle=0, sit=False, mouth=False, look_up=0):
        self.bob = bob
        self.lean = lean
        self.feet = feet
        self.hands = hands
        self.tool = tool
        self.tool_angle = tool_angle
        self.sit = sit
        self.mouth = mouth
        self.look_up = look_up


def _walk(stride, bob, swing):
    # contact, passing, contact with the other foot, passing: the body is lowest at the contacts
    return [Pose(bob=0, feet=((stride, 0), (-stride, 1)), hands=((-swing, 0), (swing, 0))),
            Pose(bob=-bob, feet=((0, 1), (0, 0)), hands=((0, 0), (0, 0))),
            Pose(bob=0, feet=((-stride, 1), (stride, 0)), hands=((swing, 0), (-swing, 0))),
            Pose(bob=-bob, feet=((0, 0), (0, 1)), hands=((0, 0), (0, 0)))]


def clip_poses():
    """Clip name to its list of poses (frames), for the live sheet."""
    run = _walk(4, 1, 3)
    for p in run:
        p.lean = 1
        p.hands = ((p.hands[0][0], 2), (p.hands[1][0], 2))
        p.feet = ((p.feet[0][0], p.feet[0][1] * 2), (p.feet[1][0], p.feet[1][1] * 2))
    return {
        "stand": [Pose()],
        "walk": _walk(2, 1, 2),
        "run": run,
        "ride": [Pose(sit=True)],
        "ride_walk": [Pose(sit=True), Pose(sit=True, bob=-1)],
        # wind-up, hit, recovery
        "attack": [Pose(lean=-1, hands=((-2, 9), (1, 1)), tool="sword", tool_angle=160),
                   Pose(lean=1, feet=((2, 0), (-1, 0)), hands=((5, 5), (-1, 0)), tool="sword",
                        tool_angle=80),
                   Pose(hands=((2, 1), (0, 0)), tool="sword", tool_angle=30)],
        "cast": [Pose(hands=((1, 5), (1, 5))),
                 Pose(bob=-1, hands=((1, 11), (1, 11)), look_up=1),
                 Pose(hands=((2, 4), (2, 4)))],
        "cast_shot": [Pose(lean=-1, hands=((-1, 4), (0, 1))),
                      Pose(lean=1, feet=((2, 0), (-1, 0)), hands=((7, 7), (-1, 1))),
                      Pose(hands=((4, 4), (0, 0)))],
        "cast_rune": [Pose(hands=((2, 3), (0, 0)), tool="rune"),
                      Pose(lean=1, hands=((6, 6), (0, 0)), tool="rune"),
                      Pose(hands=((3, 3), (0, 0)))],
        "shout": [Pose(hands=((0, 3), (0, 3)), look_up=1),
                  Pose(bob=-1, hands=((-1, 9), (-1, 9)), mouth=True, look_up=1),
                  Pose(hands=((0, 4), (0, 4)), mouth=True)],
    }


def draw(look, facing, pose):
    """The label map of a humanoid `look` (a dict, below) facing "north", "east", "south" or
    "west" in `pose`.

    look keys: "hair" ("short", "long", "bald", "hood", "hat", "bun"), "skirt" (bool), "beard"
    (bool), "wide" (0 or 1: a broader build), "emblem" (bool), "bones" (a skeleton: ribs and a
    skull instead of clothes).
    """
    if facing == "west":
        return draw(look, "east", pose).mirrored()
    lab = Labels(CELL, CELL, ORIGIN[0], ORIGIN[1])
    if facing == "east":
        _side(lab, look, pose)
    else:
        _front(lab, look, pose, facing == "south")
    return lab


def _front(lab, look, p, front):
    b = p.bob
    wide = look.get("wide", 0)
    lift = -7 if p.sit else 0
    y0 = b + lift                     # upper body shift
    cx = 16
    sign = 1 if front else -1         # the right hand is on the viewer's left when seen from the front
    # legs and feet
    if p.sit:
        for side in (-1, 1):
            hip = (cx + side * 2, 21 + lift)
            knee = (cx + side * 6, 22 + lift)
            lab.limb(hip[0], hip[1], knee[0], knee[1], 3, "legs")
            lab.limb(knee[0], knee[1], knee[0], knee[1] + 4, 3, "legs")
            lab.rect(knee[0] - 1, knee[1] + 4, 3, 2, "feet")
    else:
        for i, side in enumerate((-1, 1)):
            fwd, up = p.feet[0] if side == -sign else p.feet[1]
            # seen from the front a foot put forward reaches lower on the picture, the one behind
            # is lifted and shorter
            dy = 0
            if fwd > 0:
                dy = 1 if front else -1
            elif fwd < 0:
                dy = -2 if front else 1
            top = 20 + b
            bottom = GROUND - 2 - up + dy
            x = cx + side * 2 - (1 if side < 0 else 0)
            lab.rect(x - 1, top, 3, bottom - top + 1, "legs")
            lab.rect(x - 1 - (1 if side < 0 else 0), bottom, 4, 2, "feet")
        if look.get("skirt"):
            lab.polygon([(11.5 - wide, 19 + b), (20.5 + wide, 19 + b), (22 + wide, 25 + b),
                         (10 - wide, 25 + b)], "legs")
    # arms behind the body when seen from the back are drawn first
    hands = []
    for side in (-1, 1):
        is_right = (side == -sign)
        fwd, up = p.hands[0] if is_right else p.hands[1]
        sx, sy = cx + side * (6 + wide), 13 + y0
        hx = sx + side * (1 if up < 6 else 0) - side * max(0, up - 6) // 3
        hy = 19 + y0 - up + (fwd // 2 if front else -fwd // 2)
        if fwd > 0:
            hy += 0 if front else 0
        hands.append((side, is_right, sx, sy, hx, hy, fwd))
    for side, is_right, sx, sy, hx, hy, fwd in hands:
        if not front and fwd > 2:
            continue  # an arm reaching forward is hidden by the back
        lab.limb(sx, sy, hx, hy - 1, 3, "body")
    # torso
    lab.polygon([(11.5 - wide, 12 + y0), (20.5 + wide, 12 + y0), (19.8 + wide, 20.5 + y0),
                 (12.2 - wide, 20.5 + y0)], "body")
    lab.rect(12 - wide, 19 + y0, 8 + 2 * wide, 1, "belt")
    if look.get("bones"):
        for r in (14, 16, 18):
            lab.rect(13, r + y0, 6, 1, "dark")
        lab.rect(15, 13 + y0, 2, 7, "body")
    elif look.get("emblem") and front:
        lab.rect(14, 15 + y0, 3, 2, "emblem")
    for side, is_right, sx, sy, hx, hy, fwd in hands:
        if front and fwd > 2:
            # reaching towards the viewer: the forearm comes over the chest
            lab.limb(sx, sy, cx + side * 3, 16 + y0 - min(fwd, 4), 3, "body")
            hx, hy = cx + side * 3, 17 + y0 - min(fwd, 4)
        elif not front and fwd > 2:
            continue
        lab.rect(hx - 1, hy - 1, 3, 1, "wrist")
        lab.rect(hx - 1, hy, 3, 2, "skin")
        if is_right and p.tool:
            _tool(lab, p.tool, hx, hy, p.tool_angle if front else 180 - p.tool_angle, side)
    # head
    hy = 7.5 + y0 - 0 * p.look_up
    lab.ellipse(cx, hy, 4.6, 4.6, "skin")
    hair = look.get("hair", "short")
    if look.get("bones"):
        lab.ellipse(cx, hy, 4.6, 4.6, "skin")
        if front:
            lab.rect(13, int(hy), 2, 2, "dark")
            lab.rect(17, int(hy), 2, 2, "dark")
            lab.rect(14, int(hy) + 3, 4, 1, "dark")
        return
    if not front:
        lab.ellipse(cx, hy, 4.6, 4.6, "head")
        if hair == "long":
            lab.rect(12, int(hy) + 2, 8, 6, "head")
        if hair == "bun":
            lab.ellipse(cx, hy - 4, 2, 1.6, "head")
        if hair == "bald":
            lab.ellipse(cx, hy, 4.6, 4.6, "skin")
    else:
        top = int(hy)
        if hair in ("short", "long", "bun", "hood", "hat"):
            lab.ellipse(cx, hy, 4.6, 4.6, "head", keep=lambda x, y: y < top - 1 or
                        (y < top + 1 and (x < 13 or x > 18)))
        if hair == "long":
            lab.rect(11, top, 2, 7, "head")
            lab.rect(19, top, 2, 7, "head")
        if hair == "bun":
            lab.ellipse(cx, hy - 4.5, 2, 1.6, "head")
        if hair == "hood":
            lab.rect(11, top - 1, 2, 6, "head")
            lab.rect(19, top - 1, 2, 6, "head")
        eye_y = top + 1 - p.look_up
        lab.set(14, eye_y, "eye")
        lab.set(17, eye_y, "eye")
        if p.mouth:
            lab.rect(15, eye_y + 2, 2, 1, "dark")
        if look.get("beard"):
            lab.rect(13, eye_y + 2, 6, 2, "head")
            lab.rect(14, eye_y + 4, 4, 1, "head")
            if p.mouth:
                lab.rect(15, eye_y + 2, 2, 1, "dark")
    if hair == "hat":
        lab.ellipse(cx, hy - 2.5, 7, 1.7, "head")
        lab.polygon([(12.5, hy - 3), (19.5, hy - 3), (18, hy - 8), (14, hy - 8)], "head")
        lab.rect(13, int(hy - 4), 7, 1, "belt")


def _side(lab, look, p):
    b = p.bob
    wide = look.get("wide", 0)
    lift = -7 if p.sit else 0
    y0 = b + lift
    cx = 16 + p.lean
    # the far leg, then the far arm, go behind the body
    if p.sit:
        lab.limb(15, 21 + lift, 19, 22 + lift, 3, "legs")
        lab.limb(19, 22 + lift, 19, 26 + lift, 3, "legs")
        lab.rect(18, 26 + lift, 4, 2, "feet")
    else:
        for i in (1, 0):
            fwd, up = p.feet[i]
            hip = (16, 20 + b)
            ankle = (16 + fwd, GROUND - 2 - up)
            lab.limb(hip[0], hip[1], ankle[0], ankle[1] - 1, 3, "legs")
            lab.rect(ankle[0] - 1, ankle[1], 4, 2, "feet")
        if look.get("skirt"):
            lab.polygon([(12.5, 19 + b), (19.5, 19 + b), (21, 25 + b), (11, 25 + b)], "legs")
    fwd, up = p.hands[1]
    sx, sy = cx, 13 + y0
    lab.limb(sx, sy, cx + fwd - (1 if up > 6 else 0), 19 + y0 - up, 3, "body")
    # torso
    lab.polygon([(cx - 3.5 - wide * 0.5, 12 + y0), (cx + 3.5 + wide * 0.5, 12 + y0),
                 (cx + 3 + wide * 0.5, 20.5 + y0), (cx - 3 - wide * 0.5, 20.5 + y0)], "body")
    lab.rect(cx - 3, 19 + y0, 7, 1, "belt")
    if look.get("bones"):
        for r in (14, 16, 18):
            lab.rect(cx - 1, r + y0, 4, 1, "dark")
    # head
    hy = 7.5 + y0
    lab.ellipse(cx, hy, 4.6, 4.6, "skin")
    hair = look.get("hair", "short")
    top = int(hy)
    if not look.get("bones"):
        if hair in ("short", "long", "bun", "hood", "hat"):
            lab.ellipse(cx, hy, 4.6, 4.6, "head", keep=lambda x, y: y < top - 1 or x < cx - 1)
        if hair == "long":
            lab.rect(cx - 4, top, 4, 7, "head")
        if hair == "bun":
            lab.ellipse(cx - 4, hy - 2, 1.8, 1.8, "head")
        if hair == "hood":
            lab.rect(cx - 4, top, 3, 6, "head")
        lab.set(cx + 2, top + 1 - p.look_up, "eye")
        if p.mouth:
            lab.set(cx + 3, top + 3, "dark")
        if look.get("beard"):
            lab.rect(cx + 1, top + 2, 3, 3, "head")
    else:
        lab.rect(cx + 1, top, 2, 2, "dark")
        lab.rect(cx + 2, top + 3, 2, 1, "dark")
    if hair == "hat":
        lab.ellipse(cx, hy - 2.5, 7, 1.7, "head")
        lab.polygon([(cx - 3.5, hy - 3), (cx + 3.5, hy - 3), (cx + 2, hy - 8), (cx - 2, hy - 8)],
                    "head")
        lab.rect(cx - 3, int(hy - 4), 7, 1, "belt")
    # the near arm over the body
    fwd, up = p.hands[0]
    hx = cx + fwd - (1 if up > 6 else 0)
    hyy = 19 + y0 - up
    lab.limb(sx, sy, hx, hyy - 1, 3, "body")
    lab.rect(hx - 1, hyy - 1, 3, 1, "wrist")
    lab.rect(hx - 1, hyy, 3, 2, "skin")
    if p.tool:
        _tool(lab, p.tool, hx, hyy, p.tool_angle, 1)


def _tool(lab, tool, hx, hy, angle, side):
    import math
    if tool == "rune":
        lab.rect(hx - 1, hy - 3, 3, 3, "rune")
        return
    a = math.radians(angle)
    dx, dy = math.sin(a) * side, math.cos(a)
    # hilt across the hand, then the blade
    lab.limb(hx - dy * 1.5 + 0.5, hy + dx * 1.5 + 0.5, hx + dy * 1.5 + 0.5, hy - dx * 1.5 + 0.5,
             1, "hilt")
    lab.limb(hx + 0.5 + dx, hy + 0.5 + dy, hx + 0.5 + dx * 9, hy + 0.5 + dy * 9, 1.6, "blade")


def dying_labels(look, facing, frame):
    """The label map of dying frame 0 to 3: struck, on the knees, falling, lying as the corpse."""
    stand = draw(look, "south" if facing in ("south", "north") else facing, Pose())
    if facing == "north":
        stand = draw(look, "north", Pose())
    pivot = (16, GROUND + 1)
    if frame == 0:
        return draw(look, facing, Pose(lean=-1, hands=((-1, 3), (-1, 3)), look_up=1))
    # falling away from the facing: to the left for east, right for west, sideways otherwise
    sign = -1 if facing == "east" else 1
    if frame == 1:
        knees = stand.shifted(0, 4)
        return knees.turned(sign * 20, (16, GROUND + 1), (16, GROUND + 1))
    if frame == 2:
        return stand.turned(sign * 55, pivot, (16 + sign * 1, GROUND + 1))
    lying = stand.turned(sign * 90, pivot, (16 - sign * 0, GROUND - 1))
    box = lying.bounds()
    if box:
        # centre the body along the tile and let it rest on the ground
        dx = 16 - (box[0] + box[2] + 1) // 2
        dy = (GROUND + 1) - box[3] - 1
        lying = lying.shifted(dx, dy)
    return lying
