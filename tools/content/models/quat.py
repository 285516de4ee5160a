"""Rotations as unit quaternions (x, y, z, w), the order glTF stores them in."""

import math

IDENTITY = (0.0, 0.0, 0.0, 1.0)


def axis_angle(axis, degrees):
    """A turn of `degrees` about `axis` (any length but zero), right-handed."""
    x, y, z = axis
    n = math.sqrt(x * x + y * y + z * z)
    half = math.radians(degrees) / 2
    s = math.sin(half) / n
    return (x * s, y * s, z * s, math.cos(half))


def about_x(degrees):
    return axis_angle((1, 0, 0), degrees)


def about_y(degrees):
    return axis_angle((0, 1, 0), degrees)


def about_z(degrees):
    return axis_angle((0, 0, 1), degrees)


def multiply(a, b):
    """The rotation b, then a."""
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def rotate(q, v):
    """The point v turned by q."""
    x, y, z, w = q
    vx, vy, vz = v
    tx = 2 * (y * vz - z * vy)
    ty = 2 * (z * vx - x * vz)
    tz = 2 * (x * vy - y * vx)
    return (vx + w * tx + (y * tz - z * ty),
            vy + w * ty + (z * tx - x * tz),
            vz + w * tz + (x * ty - y * tx))
