"""MeshData: the vertices and triangles of one surface, built from simple solids.

Each solid gets one vertex colour (linear 0..1 from a palette colour), an optional bone (every
vertex weighted 1 to it) and a value of the custom channel. Boxes, cylinders and spheres have
flat faces (split corners) and keep their hard edges; ellipsoids and limbs share their corners
so that the light runs smoothly round heads, bodies and limbs. Blend shapes are added afterwards as offsets per vertex.
"""

import math

from lib import palette


def linear(colour, alpha=1.0):
    """A palette colour (r, g, b bytes, sRGB) as linear 0..1 floats with alpha."""
    def one(c):
        c = c / 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    return (one(colour[0]), one(colour[1]), one(colour[2]), alpha)


def _unit(v):
    n = math.sqrt(sum(c * c for c in v)) or 1.0
    return tuple(c / n for c in v)


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _turned(q, v):
    x, y, z, w = q
    vx, vy, vz = v
    tx, ty, tz = 2 * (y * vz - z * vy), 2 * (z * vx - x * vz), 2 * (x * vy - y * vx)
    return (vx + w * tx + (y * tz - z * ty), vy + w * ty + (z * tx - x * tz), vz + w * tz + (x * ty - y * tx))


def colour(ramp, step):
    """The linear colour of one step of a master-palette ramp."""
    return linear(palette.step(ramp, step))


class MeshData:
    def __init__(self):
        self.positions = []
        self.normals = []
        self.uvs = []
        self.colours = []
        self.custom = []
        self.joints = []
        self.weights = []
        self.indices = []
        self.shapes = []  # (name, [offset per vertex])
        self.part_of = []  # the tag each vertex was added with, for blend shapes
        # The part of the picture that texture coordinates of the next solids fall in:
        # (u0, v0, u1, v1), so that one picture serves several solids of one surface.
        self.region = (0.0, 0.0, 1.0, 1.0)

    # --- building -------------------------------------------------------------------------

    def _vertex(self, p, n, uv, colour, bone, custom, tag):
        u0, v0, u1, v1 = self.region
        self.positions.append(tuple(float(c) for c in p))
        self.normals.append(tuple(float(c) for c in n))
        self.uvs.append((u0 + uv[0] * (u1 - u0), v0 + uv[1] * (v1 - v0)))
        self.colours.append(colour)
        self.custom.append(float(custom))
        self.joints.append((bone if bone is not None else 0, 0, 0, 0))
        self.weights.append((1.0, 0.0, 0.0, 0.0))
        self.part_of.append(tag)
        return len(self.positions) - 1

    def in_region(self, u0, v0, u1, v1):
        """Texture coordinates of the solids added next fall in this part of the picture."""
        self.region = (float(u0), float(v0), float(u1), float(v1))
        return self

    def quad(self, corners, normal, colour, bone=None, custom=0.0, tag=None, uvs=None):
        """Four corners counter-clockwise seen from the side the normal points to; the texture
        coordinates go (0, 1), (1, 1), (1, 0), (0, 0) round them unless given."""
        uvs = uvs or [(0.0, 1.0), (1.0, 1.0), (1.0, 0.0), (0.0, 0.0)]
        first = [self._vertex(c, normal, uvs[i], colour, bone, custom, tag) for i, c in enumerate(corners)]
        a, b, c, d = first
        self.indices += [a, b, c, a, c, d]

    def box(self, lo, hi, colour, bone=None, custom=0.0, tag=None, top=None, bottom=None):
        """An axis-aligned box from lo to hi; `top` and `bottom` colour those faces."""
        x0, y0, z0 = lo
        x1, y1, z1 = hi
        faces = [
            ((x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1), (1, 0, 0), colour),
            ((x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (x0, y0, z0), (-1, 0, 0), colour),
            ((x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (x0, y1, z0), (0, 1, 0), top or colour),
            ((x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1), (0, -1, 0), bottom or colour),
            ((x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1), (0, 0, 1), colour),
            ((x1, y0, z0), (x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (0, 0, -1), colour),
        ]
        for a, b, c, d, n, col in faces:
            self.quad((a, b, c, d), n, col, bone, custom, tag)

    def cylinder(self, base, radius, height, colour, sides=8, bone=None, custom=0.0, tag=None):
        """An upright capped cylinder standing on `base`."""
        bx, by, bz = base
        ring = [(bx + radius * math.sin(2 * math.pi * i / sides), bz + radius * math.cos(2 * math.pi * i / sides))
                for i in range(sides)]
        for i in range(sides):
            (ax, az), (cx, cz) = ring[i], ring[(i + 1) % sides]
            mid = 2 * math.pi * (i + 0.5) / sides
            n = (math.sin(mid), 0.0, math.cos(mid))
            self.quad(((ax, by, az), (cx, by, cz), (cx, by + height, cz), (ax, by + height, az)), n, colour,
                      bone, custom, tag)
        for y, n, order in ((by + height, (0, 1, 0), 1), (by, (0, -1, 0), -1)):
            centre = self._vertex((bx, y, bz), n, (0.5, 0.5), colour, bone, custom, tag)
            pts = [self._vertex((x, y, z), n, (0.5, 0.5), colour, bone, custom, tag) for x, z in ring]
            for i in range(sides):
                a, b = pts[i], pts[(i + 1) % sides]
                self.indices += [centre, a, b] if order > 0 else [centre, b, a]

    def frustum(self, base, radius, top_radius, height, colour, sides=8, bone=None, custom=0.0, tag=None,
                caps=True, lid=None):
        """An upright cut cone standing on `base` (top_radius 0: a cone). The picture wraps once
        round the side (u along the ring, v = 1 at the bottom); the caps map the ring onto the
        disc inside `lid`, a region (u0, v0, u1, v1), or the current region when none."""
        bx, by, bz = base
        angles = [2 * math.pi * i / sides for i in range(sides + 1)]
        slope = (radius - top_radius) / height if height else 0.0
        for i in range(sides):
            a0, a1 = angles[i], angles[i + 1]
            mid = (a0 + a1) / 2
            n = (math.sin(mid), slope, math.cos(mid))
            length = math.sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])
            n = tuple(c / length for c in n)
            corners = ((bx + radius * math.sin(a0), by, bz + radius * math.cos(a0)),
                       (bx + radius * math.sin(a1), by, bz + radius * math.cos(a1)),
                       (bx + top_radius * math.sin(a1), by + height, bz + top_radius * math.cos(a1)),
                       (bx + top_radius * math.sin(a0), by + height, bz + top_radius * math.cos(a0)))
            u0, u1 = i / sides, (i + 1) / sides
            self.quad(corners, n, colour, bone, custom, tag, uvs=[(u0, 1.0), (u1, 1.0), (u1, 0.0), (u0, 0.0)])
        if not caps:
            return
        side_region = self.region
        if lid is not None:
            self.region = tuple(float(c) for c in lid)
        for y, r, n, order in ((by + height, top_radius, (0, 1, 0), 1), (by, radius, (0, -1, 0), -1)):
            if r <= 0:
                continue
            centre = self._vertex((bx, y, bz), n, (0.5, 0.5), colour, bone, custom, tag)
            pts = [self._vertex((bx + r * math.sin(a), y, bz + r * math.cos(a)), n,
                                (0.5 + 0.5 * math.sin(a), 0.5 + 0.5 * math.cos(a)), colour, bone, custom, tag)
                   for a in angles[:-1]]
            for i in range(sides):
                a, b = pts[i], pts[(i + 1) % sides]
                self.indices += [centre, a, b] if order > 0 else [centre, b, a]
        self.region = side_region

    def sphere(self, centre, radius, colour, rings=6, segments=8, bone=None, custom=0.0, tag=None):
        """A sphere of flat facets."""
        cx, cy, cz = centre

        def point(r, s):
            phi = math.pi * r / rings
            theta = 2 * math.pi * s / segments
            return (cx + radius * math.sin(phi) * math.sin(theta), cy + radius * math.cos(phi),
                    cz + radius * math.sin(phi) * math.cos(theta))

        for r in range(rings):
            for s in range(segments):
                a, b, c, d = point(r + 1, s), point(r + 1, s + 1), point(r, s + 1), point(r, s)
                mid = point(r + 0.5, s + 0.5)
                n = tuple((mid[k] - centre[k]) / radius for k in range(3))
                self.quad((a, b, c, d), n, colour, bone, custom, tag)

    # --- rounded solids: shared corners, so the light runs smoothly over them ----------------

    def _rings(self, rings, colour, bone, custom, tag, under=None, ends=(None, None)):
        """Joins rings of (point, normal) pairs, each of the same count and closed round, with
        shared corners; `ends` closes the first and last ring with a point each (point, normal),
        or leaves it open. Corners whose normal points down more than a little take `under`."""
        def pick(n):
            return under if under is not None and n[1] < -0.35 else colour
        count = len(rings[0])
        rows = []
        for r, ring in enumerate(rings):
            v = r / max(1, len(rings) - 1)
            # Each ring repeats its first corner so that the picture's u runs 0 to 1 round it.
            rows.append([self._vertex(p, n, (i / count, v), pick(n), bone, custom, tag)
                         for i, (p, n) in enumerate(ring + ring[:1])])
        for a, b in zip(rows, rows[1:]):
            for i in range(count):
                self.indices += [a[i], b[i], b[i + 1], a[i], b[i + 1], a[i + 1]]
        for end, row, first in ((ends[0], rows[0], True), (ends[1], rows[-1], False)):
            if end is None:
                continue
            centre = self._vertex(end[0], end[1], (0.5, 0.0 if first else 1.0), pick(end[1]), bone, custom, tag)
            for i in range(count):
                self.indices += [centre, row[i], row[i + 1]] if first else [centre, row[i + 1], row[i]]

    def ellipsoid(self, centre, radii, colour, rings=5, segments=8, bone=None, custom=0.0, tag=None,
                  under=None, turn=None):
        """A smooth ellipsoid of `radii` (x, y, z) round `centre`, turned by the quaternion
        `turn`."""
        cx, cy, cz = centre
        rx, ry, rz = radii
        q = turn or (0.0, 0.0, 0.0, 1.0)

        def at(phi, theta):
            sx, sy, sz = math.sin(phi) * math.sin(theta), math.cos(phi), math.sin(phi) * math.cos(theta)
            p = _turned(q, (rx * sx, ry * sy, rz * sz))
            n = _unit(_turned(q, (sx / rx, sy / ry, sz / rz)))
            return (cx + p[0], cy + p[1], cz + p[2]), n

        ring_list = [[at(math.pi * r / rings, 2 * math.pi * s / segments) for s in range(segments)]
                     for r in range(1, rings)]
        top = at(0.0, 0.0)
        bottom = at(math.pi, 0.0)
        self._rings(ring_list, colour, bone, custom, tag, under, ends=(top, bottom))

    def limb(self, a, b, radius_a, radius_b, colour, sides=6, bone=None, custom=0.0, tag=None,
             under=None, flat=1.0, caps=True):
        """A tapered round limb from the point a (radius_a) to b (radius_b), `flat` squeezing it
        front to back; its ends are closed by a domed point just beyond each, or only those that
        `caps` (a pair for a and b) asks for: an end hidden inside another part stays open."""
        d = tuple(bb - aa for aa, bb in zip(a, b))
        length = math.sqrt(sum(c * c for c in d))
        axis = tuple(c / length for c in d)
        # Two ways across the limb: `side` level where it can be, `front` the third.
        helper = (0.0, 0.0, 1.0) if abs(axis[2]) < 0.9 else (0.0, 1.0, 0.0)
        side = _unit(_cross(helper, axis))
        front = _cross(axis, side)
        slope = (radius_a - radius_b) / length

        def ring(centre, r):
            out = []
            for i in range(sides):
                t = -2 * math.pi * i / sides  # the same way round as an ellipsoid's rings
                c, s = math.cos(t), math.sin(t)
                p = tuple(centre[k] + r * (c * side[k] + flat * s * front[k]) for k in range(3))
                n = _unit(tuple(c * side[k] + s * front[k] / max(flat, 0.2) + slope * axis[k] for k in range(3)))
                out.append((p, n))
            return out

        first, last = caps if isinstance(caps, tuple) else (caps, caps)
        ends = ((tuple(a[k] - axis[k] * radius_a * 0.5 for k in range(3)), tuple(-c for c in axis)) if first else None,
                (tuple(b[k] + axis[k] * radius_b * 0.5 for k in range(3)), axis) if last else None)
        self._rings([ring(a, radius_a), ring(b, radius_b)], colour, bone, custom, tag, under, ends)

    # --- blend shapes ---------------------------------------------------------------------

    def add_shape(self, name, offset):
        """A blend shape: offset(position, tag) gives each vertex's move (dx, dy, dz)."""
        self.shapes.append((name, [tuple(float(c) for c in offset(p, t))
                                   for p, t in zip(self.positions, self.part_of)]))

    def bounds(self):
        lo = tuple(min(p[k] for p in self.positions) for k in range(3))
        hi = tuple(max(p[k] for p in self.positions) for k in range(3))
        return lo, hi
