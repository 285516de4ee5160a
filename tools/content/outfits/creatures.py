"""Creatures that are not dressed: four-legged beasts, a spider and a toad, drawn as label maps.

Each function takes the cell size, the facing, the clip and the frame and answers a label map;
the clips are those of creature_clips(): stand, walk, run, attack and the dying frames.
"""

import math

from labels import Labels


def beast_clips():
    return {"stand": 1, "walk": 4, "run": 4, "attack": 3}


def _gait(clip, frame):
    """(near front, near back, far front, far back) leg swings in px and the body bob."""
    if clip == "stand":
        return (0, 0, 0, 0), 0
    if clip in ("walk", "run"):
        s = 2 if clip == "walk" else 3
        swings = [(s, -s, -s, s), (0, 0, 0, 0), (-s, s, s, -s), (0, 0, 0, 0)][frame % 4]
        bob = [0, -1, 0, -1][frame % 4]
        if clip == "run":
            bob = [0, -2, 0, -1][frame % 4]
        return swings, bob
    return (0, 0, 0, 0), 0


def beast(shape, cell, facing, clip, frame):
    """A four-legged beast. shape: length, height (of the body), leg (leg length), head (radius),
    snout, ears ("round", "pointed" or "none"), tail ("thin", "bushy", "long"), mane (bool),
    ground (row of the hooves), hoof (bool)."""
    if facing == "west":
        return beast(shape, cell, "east", clip, frame).mirrored()
    lab = Labels(cell, cell)
    g = shape["ground"]
    cx = cell // 2
    swings, bob = _gait(clip, frame)
    lunge = 0
    jaw = False
    if clip == "attack":
        lunge, jaw, bob = [(-2, False, 0), (3, True, 1), (1, False, 0)][frame]
    L, H, leg, hr = shape["length"], shape["height"], shape["leg"], shape["head"]
    body_y = g - leg - H / 2 + bob
    foot = "hoof" if shape.get("hoof") else "paw"
    if facing == "east":
        bx = cx - 1 + lunge * 0.3
        # far legs first
        for k, off in ((2, L * 0.32), (3, -L * 0.32)):
            x = bx + off
            lab.limb(x, body_y + H * 0.2, x + swings[k] - 0.5, g - 1, 2.2, "fur_dark")
            lab.rect(int(x + swings[k]) - 1, g - 1, 3, 1, foot)
        _tail(lab, shape, bx - L / 2, body_y - H * 0.1, 1, frame)
        lab.ellipse(bx, body_y, L / 2, H / 2, "fur")
        lab.ellipse(bx + 1, body_y + H * 0.22, L / 2 - 2, H / 4, "belly")
        for k, off in ((0, L * 0.34), (1, -L * 0.3)):
            x = bx + off
            lab.limb(x, body_y + H * 0.2, x + swings[k], g - 1, 2.6, "fur")
            lab.rect(int(x + swings[k]) - 1, g - 1, 3, 1, foot)
        if shape.get("mane"):
            lab.limb(bx + L * 0.3, body_y - H * 0.5, bx + L * 0.5 + lunge, body_y - H * 0.5 - hr,
                     2.5, "mane")
        hx = bx + L / 2 + hr * 0.5 + lunge
        hy = body_y - H * 0.35 - (hr * 0.6 if shape.get("neck") else 0) + (1 if lunge > 0 else 0)
        if shape.get("neck"):
            lab.limb(bx + L * 0.35, body_y - H * 0.1, hx, hy, hr * 1.3, "fur")
            if shape.get("mane"):
                lab.limb(bx + L * 0.28, body_y - H * 0.45, hx - hr * 0.6, hy - hr * 0.7, 2, "mane")
        lab.ellipse(hx, hy, hr, hr * 0.9, "fur")
        sn = shape["snout"]
        lab.ellipse(hx + hr * 0.7 + sn * 0.4, hy + hr * 0.3, sn * 0.7 + 1, hr * 0.55, "fur")
        lab.set(int(hx + hr * 0.7 + sn * 1.0 + 0.5), int(hy + hr * 0.1), "nose")
        if jaw:
            lab.rect(int(hx + hr * 0.3), int(hy + hr * 0.8), int(sn + 2), 1, "dark")
        lab.set(int(hx + hr * 0.2), int(hy - hr * 0.2), "eye")
        _ears(lab, shape, hx - hr * 0.3, hy - hr * 0.8, 1)
    else:
        # seen along its length from above, the body stretches up the picture behind the head
        front = facing == "south"
        rx, ry = H / 2 + 0.5, max(H / 2 + 1, L * 0.32)
        by = g - leg - ry * 0.6 + bob
        near_y = by + ry * 0.55
        far_y = by - ry * 0.55
        head_y = (near_y + 1 + lunge * 0.5) if front else (far_y - hr * 0.6)
        if shape.get("neck"):
            head_y += -hr * 0.8 if front else -hr * 0.4
        # the far pair of legs first, shorter for being further up the picture
        for k, side in ((2, -1), (3, 1)):
            x = cx + side * (rx - 1.5)
            y_end = g - 3 - max(0, swings[k]) // 2
            lab.limb(x, far_y, x, y_end, 2.2, "fur_dark")
        lab.ellipse(cx, by, rx, ry, "fur")
        for k, side in ((0, -1), (1, 1)):
            x = cx + side * (rx - 1.2)
            y_end = g - 1 - max(0, swings[k]) // 2
            lab.limb(x, near_y - 1, x, y_end, 2.6, "fur")
            lab.rect(int(x) - 1, y_end, 3, 1, foot)
        if front:
            if shape.get("neck"):
                lab.limb(cx, by, cx, head_y, hr * 1.4, "fur")
            if shape.get("mane"):
                lab.limb(cx, by - ry * 0.8, cx, head_y - hr, 2.4, "mane")
            _ears(lab, shape, cx - hr * 0.7, head_y - hr * 0.8, -1)
            _ears(lab, shape, cx + hr * 0.7, head_y - hr * 0.8, 1)
            lab.ellipse(cx, head_y, hr, hr * 0.95, "fur")
            lab.ellipse(cx, head_y + hr * 0.55, hr * 0.55 + 0.3, hr * 0.45 + (1 if jaw else 0),
                        "belly")
            lab.set(int(cx - hr * 0.45), int(head_y - hr * 0.1), "eye")
            lab.set(int(cx + hr * 0.45), int(head_y - hr * 0.1), "eye")
            lab.set(int(cx), int(head_y + hr * 0.45), "nose")
            if jaw:
                lab.rect(int(cx) - 1, int(head_y + hr * 0.8), 3, 1, "dark")
        else:
            if shape.get("mane"):
                lab.limb(cx, head_y, cx, by, 2.4, "mane")
            _ears(lab, shape, cx - hr * 0.7, head_y - hr * 0.6, -1)
            _ears(lab, shape, cx + hr * 0.7, head_y - hr * 0.6, 1)
            lab.ellipse(cx, head_y, hr * 0.9, hr * 0.8, "fur")
            _tail_back(lab, shape, cx, near_y - 2, frame, over=True)
    return lab


def _ears(lab, shape, x, y, side):
    kind = shape.get("ears", "round")
    if kind == "round":
        lab.ellipse(x, y, 1.8, 1.8, "fur_dark")
        lab.set(int(x), int(y), "nose")
    elif kind == "pointed":
        lab.polygon([(x - 1.5, y + 1), (x + 1.5, y + 1), (x + side * 0.5, y - 2.5)], "fur_dark")


def _tail(lab, shape, x, y, side, frame):
    kind = shape.get("tail", "thin")
    wag = [0, 1, 0, -1][frame % 4]
    if kind == "thin":
        lab.limb(x, y + 2, x - 4, y + 1 + wag, 1, "tail")
        lab.limb(x - 4, y + 1 + wag, x - 7, y + 3, 1, "tail")
    elif kind == "bushy":
        lab.limb(x + 1, y, x - 4, y + 3 + wag, 3, "fur_dark")
    elif kind == "long":
        lab.limb(x + 1, y, x - 3, y + 6 + wag, 3, "mane")


def _tail_back(lab, shape, cx, y, frame, over=False):
    kind = shape.get("tail", "thin")
    wag = [0, 1, 0, -1][frame % 4]
    if not over:
        return
    if kind == "thin":
        lab.limb(cx, y + 2, cx + wag, y + 8, 1, "tail")
    elif kind == "bushy":
        lab.limb(cx, y, cx + wag, y + 6, 3, "fur_dark")
    elif kind == "long":
        lab.limb(cx, y, cx + wag, y + 9, 3, "mane")


def spider(shape, cell, facing, clip, frame):
    """A spider seen from above and in front: a round abdomen, a head with eyes, eight legs whose
    pairs step in turn."""
    lab = Labels(cell, cell)
    cx = cell / 2
    g = shape["ground"]
    step = 0 if clip == "stand" else (frame % 4)
    bob = [0, -1, 0, -1][step] if clip in ("walk", "run") else 0
    rear = 0
    if clip == "attack":
        rear, bob = [(2, -1), (-2, 1), (0, 0)][frame]
    dirs = {"south": (0, 1), "north": (0, -1), "east": (1, 0), "west": (-1, 0)}
    fx, fy = dirs[facing]
    by = g - 7 + bob
    head = (cx + fx * 4.5, by + fy * 3 - (rear if fx else 0))
    abdomen = (cx - fx * 3, by - fy * 2.5)
    # legs: four on each side, the alternate ones lifted while walking
    for i in range(4):
        for side in (-1, 1):
            lifted = ((i + (side > 0)) % 2 == step % 2) and clip in ("walk", "run")
            along = (i - 1.5) * 2.6
            if fy != 0:
                base = (cx + side * 2, by + along * 0.5 * fy)
                knee = (cx + side * 8, by - 4 + along * 1.1 * fy - (2 if lifted else 0))
                tip = (cx + side * 11, g - 1 + along * 0.6 * fy - (2 if lifted else 0) - 3)
            else:
                base = (cx + along * 0.5 * fx, by + side * 1.5)
                knee = (cx + along * 1.4 * fx, by - 6 + (side + 1) * 1 - (2 if lifted else 0))
                tip = (cx + along * 2.0 * fx, g - 1 - (1 if side < 0 else 0) - (2 if lifted else 0))
            part = "fur_dark" if (side < 0 and fx) or (fy < 0) else "leg"
            lab.limb(base[0], base[1], knee[0], knee[1], 1.6, part)
            lab.limb(knee[0], knee[1], tip[0], tip[1], 1.2, part)
    if fy >= 0 and fx == 0:
        lab.ellipse(abdomen[0], abdomen[1] - 1, 5.5, 4.5, "fur")
        lab.ellipse(abdomen[0], abdomen[1] - 2, 2, 1.5, "belly")
        lab.ellipse(head[0], head[1], 3.2, 2.8, "fur_dark")
        for ex in (-1.2, 1.2):
            lab.set(int(head[0] + ex), int(head[1] - 1), "eye")
        lab.set(int(head[0] - 1), int(head[1] + 2), "fang")
        lab.set(int(head[0] + 1), int(head[1] + 2 + (1 if rear < 0 else 0)), "fang")
    elif fy < 0:
        lab.ellipse(head[0], head[1], 3.2, 2.8, "fur_dark")
        lab.ellipse(abdomen[0], abdomen[1] + 1, 5.5, 5, "fur")
        lab.polygon([(abdomen[0] - 1.5, abdomen[1] - 1), (abdomen[0] + 1.5, abdomen[1] - 1),
                     (abdomen[0], abdomen[1] + 3)], "belly")
    else:
        lab.ellipse(abdomen[0], abdomen[1] - 1, 5.5, 4.5, "fur")
        lab.ellipse(abdomen[0] - fx, abdomen[1] - 3, 2, 1.2, "belly")
        lab.ellipse(head[0], head[1] - 1, 3, 2.6, "fur_dark")
        lab.set(int(head[0] + fx * 1.5), int(head[1] - 2), "eye")
        lab.set(int(head[0] + fx * 2.5), int(head[1] + 1 + (1 if rear < 0 else 0)), "fang")
    return lab


def toad(shape, cell, facing, clip, frame):
    """A squat bog toad: it hops, so its walk lifts the whole body on the passing frames."""
    if facing == "west":
        return toad(shape, cell, "east", clip, frame).mirrored()
    lab = Labels(cell, cell)
    cx = cell / 2
    g = shape["ground"]
    hop = [0, -2, -3, -1][frame % 4] if clip in ("walk", "run") else 0
    stretch = [0, 1, 2, 1][frame % 4] if clip in ("walk", "run") else 0
    tongue = clip == "attack" and frame == 1
    puff = 1 if clip == "attack" and frame == 0 else 0
    by = g - 5 + hop
    if facing == "east":
        lab.limb(cx - 4, by + 2, cx - 6 - stretch, g - 1, 3, "fur_dark")
        lab.ellipse(cx, by, 7 + puff, 5 + puff, "fur")
        lab.ellipse(cx + 1, by + 2.5, 5, 2, "belly")
        lab.limb(cx + 3, by + 2, cx + 4 + stretch, g - 1, 2, "fur")
        lab.limb(cx - 3, by + 2, cx - 5 - stretch, g - 1, 3, "fur")
        lab.rect(int(cx - 7 - stretch), g - 1, 4, 1, "fur_dark")
        lab.ellipse(cx + 4, by - 4, 2, 2, "fur")
        lab.set(int(cx + 4), int(by - 4), "eye")
        lab.rect(int(cx + 4), int(by), 3, 1, "dark")
        if tongue:
            lab.limb(cx + 6, by + 0.5, cx + 13, by + 1.5, 1, "nose")
    else:
        front = facing == "south"
        for side in (-1, 1):
            lab.limb(cx + side * 5, by + 1, cx + side * (8 + stretch), g - 1, 3, "fur_dark")
        lab.ellipse(cx, by, 7.5 + puff, 5 + puff, "fur")
        if front:
            lab.ellipse(cx, by + 2, 5, 2.5, "belly")
            lab.rect(int(cx) - 3, int(by), 7, 1, "dark")
            if tongue:
                lab.limb(cx, by + 1, cx, by + 9, 1, "nose")
        else:
            for k in range(3):
                lab.set(int(cx - 3 + k * 3), int(by - 1 + (k % 2)), "fur_dark")
        for side in (-1, 1):
            lab.ellipse(cx + side * 3.5, by - 4, 2, 2, "fur")
            if front:
                lab.set(int(cx + side * 3.5), int(by - 4), "eye")
    return lab


def dying(draw_fn, facing, frames, cell, ground):
    """Dying frames from a creature's drawing: struck, sinking, rolled over, lying still."""
    side = "west" if facing == "west" else "east"
    stand = draw_fn(side, "stand", 0)
    box = stand.bounds()
    mid = ((box[0] + box[2] + 1) / 2, (box[1] + box[3] + 1) / 2) if box else (cell / 2, cell / 2)
    out = [draw_fn(facing, "attack", 2).shifted(0, 1)]
    out.append(stand.shifted(0, 2))
    out.append(stand.turned(40, mid, (mid[0], mid[1] + 1)))
    lying = stand.turned(180, mid, mid)
    b2 = lying.bounds()
    if b2:
        lying = lying.shifted(0, ground - b2[3])
    out.append(lying)
    return out[:frames]
