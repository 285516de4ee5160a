"""MeshData: the vertices and triangles of one surface, built from simple solids.

Each solid gets one vertex colour (linear 0..1 from a palette colour), an optional bone (every
vertex weighted 1 to it) and a value of the custom channel. Faces are flat (split corners) so
that boxes keep their hard edges. Blend shapes are added afterwards as offsets per vertex.
"""

import math

from lib import palette


def linear(colour, alpha=1.0):
    """A palette colour (r, g, b bytes, sRGB) as linear 0..1 floats with alpha."""
    def one(c):
        c = c / 255.0
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    return (one(colour[0]), one(colour[1]), one(colour[2]), alpha)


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

    # --- blend shapes ---------------------------------------------------------------------

    def add_shape(self, name, offset):
        """A blend shape: offset(position, tag) gives each vertex's move (dx, dy, dz)."""
        self.shapes.append((name, [tuple(float(c) for c in offset(p, t))
                                   for p, t in zip(self.positions, self.part_of)]))

    def bounds(self):
        lo = tuple(min(p[k] for p in self.positions) for k in range(3))
        hi = tuple(max(p[k] for p in self.positions) for k in range(3))
        return lo, hi
