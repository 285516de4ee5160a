"""Pixel-art pictures of a 3D figure as the figure stage films it, for the 2D sheets.

A figure (a skeleton, its mesh, its clips and the scale of its root) is posed at a moment of a
clip, turned to a facing and projected as the world's camera does (0.01 units a map px, tilted
54 degrees down toward north: a point lands at x / 0.01, (z - 0.726543 y) / 0.01 from the feet).
Each px takes the colour of the solid nearest the camera there: its master-palette ramp and
step, moved up the ramp where the stage's light (from the north-west and above) falls full on it
and down where it reaches little, as the stage's light and its outline shader show the figure. Empty px
beside the figure take the darkest step of the ramp they border (left out on the lit top and
left edges where the px beside is light), and the figure casts its soft shadow down and right.

Nothing here is random: the same figure, clip and moment give the same px.
"""

import math

from lib import palette
from lib.picture import Picture
from models import quat

UNIT_PER_PX = 0.01
RISE_PER_HEIGHT = 0.726543  # the cotangent of the camera's tilt
TOWARD_CAMERA = (0.0, 0.809017, 0.587785)  # depth grows toward the camera
# The stage's light, turned by (-75, -135, 0) degrees (z, then y, then x): the way to it.
_LIGHT = quat.multiply(quat.about_y(-135), quat.about_x(-75))
TOWARD_LIGHT = tuple(-c for c in quat.rotate(_LIGHT, (0.0, 0.0, -1.0)))
TURNS = {"north": 180.0, "east": 90.0, "south": 0.0, "west": 270.0}
SUB = 3          # samples a px each way
COVERED = 3      # samples of SUB * SUB a px needs to be drawn
SHADOW = (20, 16, 30)


class Figure:
    def __init__(self, skeleton, mesh, clips, scale=1.0):
        self.skeleton = skeleton
        self.mesh = mesh
        self.clips = {c.name: c for c in clips}
        self.scale = scale
        self._rest_inverse = [_inverse(m) for m in self._globals({})]
        self._steps = [_step_of(c) for c in mesh.colours]

    # --- posing -------------------------------------------------------------------------------

    def _globals(self, local):
        """Model-space matrices of every bone; `local` maps a bone index to (t, r, s)."""
        out = []
        for i, b in enumerate(self.skeleton.bones):
            t, r, s = local.get(i, (b.position, b.rotation, (1.0, 1.0, 1.0)))
            m = _trs(t, r, s)
            if b.parent:
                m = _mul(out[self.skeleton.index(b.parent)], m)
            out.append(m)
        return out

    def posed(self, clip, seconds):
        """Every vertex's place and normal in model space at `seconds` of the clip (None: rest)."""
        local = {}
        if clip is not None:
            for target, path, interpolation, keys in self.clips[clip].tracks:
                i = self.skeleton.index(target)
                if i < 0:
                    continue
                b = self.skeleton.bones[i]
                t, r, s = local.get(i, (b.position, b.rotation, (1.0, 1.0, 1.0)))
                v = _sample(keys, seconds, interpolation, path == "rotation")
                if path == "translation":
                    t = v
                elif path == "rotation":
                    r = v
                elif path == "scale":
                    s = v
                local[i] = (t, r, s)
        skins = [_mul(g, inv) for g, inv in zip(self._globals(local), self._rest_inverse)]
        places, normals = [], []
        k = self.scale
        for p, n, j in zip(self.mesh.positions, self.mesh.normals, self.mesh.joints):
            m = skins[j[0]]
            q = _apply(m, p)
            places.append((q[0] * k, q[1] * k, q[2] * k))
            normals.append(_unit(_apply3(m, n)))
        return places, normals

    # --- seeing -------------------------------------------------------------------------------

    def seen(self, clip, seconds, facing):
        """The px of the figure: {(x, y): (ramp, step)} with x, y from the feet, lit."""
        places, normals = self.posed(clip, seconds)
        turn = quat.about_y(TURNS[facing])
        places = [quat.rotate(turn, p) for p in places]
        normals = [quat.rotate(turn, n) for n in normals]
        screen = [(p[0] / UNIT_PER_PX * SUB, (p[2] - RISE_PER_HEIGHT * p[1]) / UNIT_PER_PX * SUB,
                   p[1] * TOWARD_CAMERA[1] + p[2] * TOWARD_CAMERA[2]) for p in places]
        nearest = {}  # sample -> (depth, triangle's first corner, the nearest corner)
        idx = self.mesh.indices
        for t in range(0, len(idx), 3):
            a, b, c = idx[t], idx[t + 1], idx[t + 2]
            _fill(screen[a], screen[b], screen[c], (a, b, c), nearest)
        px = {}
        for (sx, sy), (depth, corner) in nearest.items():
            key = (math.floor(sx / SUB), math.floor(sy / SUB))
            px.setdefault(key, []).append((depth, corner))
        out = {}
        for key, hits in px.items():
            if len(hits) < COVERED:
                continue
            hits.sort(reverse=True)
            corner = hits[len(hits) // 3][1]
            ramp, step = self._steps[corner]
            out[key] = (ramp, step + _shade(normals[corner]))
        return out


def picture_of(seen, w, h, feet, shadow=None):
    """A w x h Picture of seen px with the feet at `feet`, outlined; with `shadow`, a soft
    shadow of (rx, ry) lies under the feet, down and to the right."""
    pic = Picture(w, h)
    fx, fy = feet
    if shadow is not None:
        rx, ry = shadow
        cx, cy = fx + 0.5 + rx * 0.2, fy + 0.5 + ry * 0.3
        for yy in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for xx in range(int(cx - rx) - 1, int(cx + rx) + 2):
                dx, dy = (xx + 0.5 - cx) / rx, (yy + 0.5 - cy) / ry
                d = dx * dx + dy * dy
                if d <= 1.0:
                    pic.set(xx, yy, SHADOW + (int(0.35 * 255 * (1.0 - 0.4 * d)),))
    drawn = {}
    for (x, y), (ramp, step) in seen.items():
        if 0 <= x + fx < w and 0 <= y + fy < h:
            drawn[(x + fx, y + fy)] = (ramp, step)
    for (x, y), (ramp, step) in drawn.items():
        r = palette.ramp(ramp)
        pic.set(x, y, r[max(1, min(len(r) - 1, step))])
    for y in range(h):
        for x in range(w):
            if (x, y) in drawn:
                continue
            right, down = drawn.get((x + 1, y)), drawn.get((x, y + 1))
            left, up = drawn.get((x - 1, y)), drawn.get((x, y - 1))
            near = right or down or left or up
            if near is None:
                continue
            if (right or down) and not (left or up):
                n = right or down
                if n[1] >= len(palette.ramp(n[0])) - 1:
                    continue  # the lit side of a light edge
            pic.set(x, y, palette.outline(near[0]))
    return pic


def bounds(seen):
    """(left, top, right, bottom) of seen px from the feet, inclusive; None when empty."""
    if not seen:
        return None
    xs = [x for x, _ in seen]
    ys = [y for _, y in seen]
    return min(xs), min(ys), max(xs), max(ys)


# --- the light --------------------------------------------------------------------------------

def _shade(normal):
    """How many steps the light moves a surface's colour: one up where it meets the light fully
    (the stage's strong light pales what faces it), none where it meets it aslant, one down where
    it turns aside and two where it faces away."""
    d = sum(a * b for a, b in zip(normal, TOWARD_LIGHT))
    if d > 0.75:
        return 1
    if d > 0.3:
        return 0
    if d > -0.2:
        return -1
    return -2


_STEPS = {}


def _step_of(colour):
    """The ramp and step whose linear colour a vertex carries (the nearest when none is)."""
    if not _STEPS:
        from models.mesh import linear
        for name, ramp in palette.RAMPS.items():
            if name.startswith("ui_"):
                continue
            for i, c in enumerate(ramp):
                _STEPS.setdefault(tuple(round(v, 6) for v in linear(c)[:3]), (name, i))
    key = tuple(round(v, 6) for v in colour[:3])
    if key in _STEPS:
        return _STEPS[key]
    return min(_STEPS.items(), key=lambda kv: sum((a - b) ** 2 for a, b in zip(kv[0], key)))[1]


# --- raster -----------------------------------------------------------------------------------

def _fill(a, b, c, corners, nearest):
    """Lays one triangle's samples (sample centres at whole + 0.5) into `nearest`."""
    area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
    if abs(area) < 1e-9:
        return
    x0 = max(math.floor(min(a[0], b[0], c[0])), -10000)
    x1 = math.ceil(max(a[0], b[0], c[0]))
    y0 = math.floor(min(a[1], b[1], c[1]))
    y1 = math.ceil(max(a[1], b[1], c[1]))
    inv = 1.0 / area
    for sy in range(y0, y1 + 1):
        py = sy + 0.5
        for sx in range(x0, x1 + 1):
            px = sx + 0.5
            w0 = ((b[0] - px) * (c[1] - py) - (b[1] - py) * (c[0] - px)) * inv
            w1 = ((c[0] - px) * (a[1] - py) - (c[1] - py) * (a[0] - px)) * inv
            w2 = 1.0 - w0 - w1
            if w0 < 0 or w1 < 0 or w2 < 0:
                continue
            depth = w0 * a[2] + w1 * b[2] + w2 * c[2]
            key = (sx, sy)
            old = nearest.get(key)
            if old is None or depth > old[0]:
                best = corners[0] if w0 >= w1 and w0 >= w2 else corners[1] if w1 >= w2 else corners[2]
                nearest[key] = (depth, best)


# --- small maths ------------------------------------------------------------------------------

def _sample(keys, t, interpolation, rotation):
    if t <= keys[0][0]:
        return keys[0][1]
    for (t0, v0), (t1, v1) in zip(keys, keys[1:]):
        if t0 <= t <= t1:
            if interpolation == "STEP" or t1 <= t0:
                return v0
            k = (t - t0) / (t1 - t0)
            if rotation:
                return _slerp(v0, v1, k)
            return tuple(x + (y - x) * k for x, y in zip(v0, v1))
    return keys[-1][1]


def _slerp(a, b, k):
    d = sum(x * y for x, y in zip(a, b))
    if d < 0:
        b, d = tuple(-c for c in b), -d
    if d > 0.9995:
        q = tuple(x + (y - x) * k for x, y in zip(a, b))
    else:
        th = math.acos(min(1.0, d))
        s = math.sin(th)
        wa, wb = math.sin((1 - k) * th) / s, math.sin(k * th) / s
        q = tuple(wa * x + wb * y for x, y in zip(a, b))
    n = math.sqrt(sum(c * c for c in q))
    return tuple(c / n for c in q)


def _trs(t, r, s):
    x, y, z, w = r
    m = [[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
         [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
         [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]]
    return [[m[i][0] * s[0], m[i][1] * s[1], m[i][2] * s[2], t[i]] for i in range(3)]


def _mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) + (a[i][3] if j == 3 else 0.0) for j in range(4)]
            for i in range(3)]


def _inverse(m):
    a = [row[:3] for row in m]
    det = (a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]))
    inv = [[(a[(j + 1) % 3][(i + 1) % 3] * a[(j + 2) % 3][(i + 2) % 3] -
             a[(j + 1) % 3][(i + 2) % 3] * a[(j + 2) % 3][(i + 1) % 3]) / det for j in range(3)] for i in range(3)]
    t = [-sum(inv[i][k] * m[k][3] for k in range(3)) for i in range(3)]
    return [inv[i] + [t[i]] for i in range(3)]


def _apply(m, p):
    return tuple(m[i][0] * p[0] + m[i][1] * p[1] + m[i][2] * p[2] + m[i][3] for i in range(3))


def _apply3(m, n):
    return tuple(m[i][0] * n[0] + m[i][1] * n[1] + m[i][2] * n[2] for i in range(3))


def _unit(v):
    n = math.sqrt(sum(c * c for c in v)) or 1.0
    return tuple(c / n for c in v)
