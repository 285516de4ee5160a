/*
 * Does the arithmetic behind placing and posing things in 3D: blending and composing rotations,
 * building and inverting matrices, and bounding boxes that grow. Rotations are kept as unit
 * quaternions; the functions that build or blend them normalise their results, and rotating a
 * vector or filling a matrix relies on that without checking. Translation, rotation and scale meet
 * in one matrix builder, and the decomposition further down undoes it. Degenerate input such as a
 * zero length, a singular matrix or an empty box gets a fixed fallback value instead of a division
 * by zero.
 */
#include "engine/math3d.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Vec3::length() const {
    return std::sqrt(dot(*this, *this));
}

// The test l > 0 is also false when the length is NaN, so such a vector comes back as zero too.
Vec3 Vec3::normalized() const {
    float l = length();
    return l > 0 ? *this * (1.0f / l) : Vec3{};
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}

// --- quaternions -------------------------------------------------------------------------

Quat Quat::axis_angle(const Vec3& axis, float angle) {
    // The result has unit length only if the axis has, hence the normalisation. Half the angle
    // goes in because rotate() applies the quaternion on both sides: a quarter turn about y gives
    // about (0, 0.707, 0, 0.707).
    Vec3 a = axis.normalized();
    float s = std::sin(angle * 0.5f);
    return {a.x * s, a.y * s, a.z * s, std::cos(angle * 0.5f)};
}

Quat Quat::euler_degrees(float x, float y, float z) {
    return axis_angle({0, 0, 1}, radians(z)) * axis_angle({0, 1, 0}, radians(y)) *
           axis_angle({1, 0, 0}, radians(x));
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Quat Quat::inverse() const {
    return {-x, -y, -z, w};
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    // Written as a negation so that a NaN length also ends in the identity.
    if (!(l > 0)) return {};
    float s = 1.0f / l;
    return {x * s, y * s, z * s, w * s};
}

// Equals q * v * inverse(q), reduced to two cross products, which holds only for a unit
// quaternion. A quarter turn about z on (1, 0, 0): u = (0, 0, 0.707), t = (0, 1.414, 0), t * w =
// (0, 1, 0) and cross(u, t) = (-1, 0, 0), which sum to (0, 1, 0).
Vec3 Quat::rotate(const Vec3& v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

Quat nlerp(const Quat& a, const Quat& b, float t) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation, so b is negated when it lies in the opposite half; otherwise
    // the blend would go the long way round. The straight-line mix is shorter than 1 in between,
    // hence the normalisation at the end.
    float s = d < 0 ? -1.0f : 1.0f;
    return Quat{a.x + (s * b.x - a.x) * t, a.y + (s * b.y - a.y) * t, a.z + (s * b.z - a.z) * t,
                a.w + (s * b.w - a.w) * t}
        .normalized();
}

Quat slerp(const Quat& a, const Quat& b_in, float t) {
    Quat b = b_in;
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (d < 0) {
        d = -d;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    // This branch also keeps the division by sin(theta) below away from zero: at the limit of
    // 0.9995 theta is still about 0.032 radians.
    if (d > 0.9995f) return nlerp(a, b, t);  // nearly the same: the arc is a line
    float theta = std::acos(std::min(d, 1.0f));
    float s = std::sin(theta);
    // The weights move along the arc at an even speed. With theta at 90 degrees and t = 0.5, both
    // are sin(45 degrees) / 1, about 0.707.
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

// --- matrices ----------------------------------------------------------------------------

Mat4 Mat4::translation(const Vec3& t) {
    // A new Mat4 is the identity, so only the cells that differ are set; 12 to 14 are the top of
    // the last column.
    Mat4 r;
    r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
    return r;
}

Mat4 Mat4::rotation(const Quat& q) {
    return trs({}, q, {1, 1, 1});
}

Mat4 Mat4::scaling(const Vec3& s) {
    Mat4 r;
    r.m[0] = s.x, r.m[5] = s.y, r.m[10] = s.z;
    return r;
}

// Each of the first three columns is a rotated axis times one scale factor, so scale acts first,
// along the object's own axes, then rotation, then translation. The formulas assume a unit
// quaternion; from_matrix depends on this column layout.
Mat4 Mat4::trs(const Vec3& t, const Quat& q, const Vec3& s) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    Mat4 r;
    r.m[0] = (1 - 2 * (y * y + z * z)) * s.x;
    r.m[1] = (2 * (x * y + z * w)) * s.x;
    r.m[2] = (2 * (x * z - y * w)) * s.x;
    r.m[4] = (2 * (x * y - z * w)) * s.y;
    r.m[5] = (1 - 2 * (x * x + z * z)) * s.y;
    r.m[6] = (2 * (y * z + x * w)) * s.y;
    r.m[8] = (2 * (x * z + y * w)) * s.z;
    r.m[9] = (2 * (y * z - x * w)) * s.z;
    r.m[10] = (1 - 2 * (x * x + y * y)) * s.z;
    r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
    return r;
}

// Maps the box to -1..1 on each axis, with z = -n going to -1 and z = -f to 1. For n = 1 and f =
// 3, m[10] is -1 and m[14] is -2, so z = -3 becomes 3 - 2 = 1. The two bounds of each pair must
// differ, since their difference is a divisor.
Mat4 Mat4::orthographic(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    o.m[0] = 2 / (r - l);
    o.m[5] = 2 / (t - b);
    o.m[10] = -2 / (f - n);
    o.m[12] = -(r + l) / (r - l);
    o.m[13] = -(t + b) / (t - b);
    o.m[14] = -(f + n) / (f - n);
    return o;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            r.m[c * 4 + row] = m[row] * o.m[c * 4] + m[4 + row] * o.m[c * 4 + 1] +
                               m[8 + row] * o.m[c * 4 + 2] + m[12 + row] * o.m[c * 4 + 3];
    return r;
}

Vec3 Mat4::point(const Vec3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::direction(const Vec3& d) const {
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z,
            m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

// Builds the adjugate (the transposed cofactors) and divides it by the determinant, so it works
// for matrices with shear or projection as well as for those from trs().
Mat4 Mat4::inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] +
             a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] +
             a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] -
              a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] +
              a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // The first row of the adjugate times the first column of the matrix is the determinant, so
    // the cofactors above are used again.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Only an exact zero, an overflow or a NaN counts as singular; a nearly singular matrix is
    // still inverted and gives very large entries.
    if (det == 0 || !std::isfinite(det)) return {};
    Mat4 r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

Transform3D Transform3D::from_matrix(const Mat4& m) {
    Transform3D t;
    t.position = m.origin();
    Vec3 cx{m.m[0], m.m[1], m.m[2]}, cy{m.m[4], m.m[5], m.m[6]}, cz{m.m[8], m.m[9], m.m[10]};
    // In a matrix from trs() the length of each column is that axis's scale, because the rotated
    // axes themselves have length 1.
    t.scale = {cx.length(), cy.length(), cz.length()};
    // An axis scaled to zero has no direction left, so its column stays zero instead of being
    // divided by zero.
    if (t.scale.x > 0) cx = cx * (1 / t.scale.x);
    if (t.scale.y > 0) cy = cy * (1 / t.scale.y);
    if (t.scale.z > 0) cz = cz * (1 / t.scale.z);
    // A mirror is kept as a negative x scale, so the rest is a rotation.
    if (dot(cross(cx, cy), cz) < 0) {
        // Scale and column change sign together, so their product stays the same. Which axis was
        // mirrored cannot be told from the matrix: a scale of (1, -1, 1) comes back as (-1, 1, 1)
        // with a half turn about z.
        t.scale.x = -t.scale.x;
        cx = -cx;
    }
    // The rotation matrix to a quaternion (Shepperd's method: the largest diagonal term first).
    float trace = cx.x + cy.y + cz.z;
    Quat q;
    if (trace > 0) {
        // Here s is 4w, because the trace plus 1 equals 4w squared. The identity has a trace of 3,
        // so s = 4 and w = 1. The other branches do the same with x, y or z, which keeps the
        // divisor well away from zero.
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(cy.z - cz.y) / s, (cz.x - cx.z) / s, (cx.y - cy.x) / s, 0.25f * s};
    } else if (cx.x > cy.y && cx.x > cz.z) {
        float s = std::sqrt(1.0f + cx.x - cy.y - cz.z) * 2;
        q = {0.25f * s, (cy.x + cx.y) / s, (cz.x + cx.z) / s, (cy.z - cz.y) / s};
    } else if (cy.y > cz.z) {
        float s = std::sqrt(1.0f + cy.y - cx.x - cz.z) * 2;
        q = {(cy.x + cx.y) / s, 0.25f * s, (cz.y + cy.z) / s, (cz.x - cx.z) / s};
    } else {
        float s = std::sqrt(1.0f + cz.z - cx.x - cy.y) * 2;
        q = {(cz.x + cx.z) / s, (cz.y + cy.z) / s, 0.25f * s, (cx.y - cy.x) / s};
    }
    t.rotation = q.normalized();
    return t;
}

// --- boxes -------------------------------------------------------------------------------

Aabb Aabb::expanded(const Vec3& p) const {
    // A box of zero size is not empty, so the first point turns an empty box into one holding just
    // that point.
    if (empty()) return {p, {0, 0, 0}};
    Vec3 lo{std::min(position.x, p.x), std::min(position.y, p.y), std::min(position.z, p.z)};
    Vec3 e = end();
    Vec3 hi{std::max(e.x, p.x), std::max(e.y, p.y), std::max(e.z, p.z)};
    return {lo, hi - lo};
}

Aabb Aabb::merged(const Aabb& o) const {
    if (o.empty()) return *this;
    // The two opposite corners are enough to cover an aligned box. If this box is empty, the first
    // call starts it at the other's corner and the result is the other box.
    return expanded(o.position).expanded(o.end());
}

Aabb Aabb::transformed(const Mat4& m) const {
    // Without this test the corners of an empty box, whose size is negative, would be gathered
    // into a real one.
    if (empty()) return *this;
    Aabb r;
    Vec3 e = end();
    // The low three bits of i choose start or end on x, y and z: i = 5 takes the end of x, the
    // start of y and the end of z. The result can be larger than the shape inside, as a unit
    // square turned 45 degrees becomes about 1.414 wide.
    for (int i = 0; i < 8; ++i)
        r = r.expanded(m.point({i & 1 ? e.x : position.x, i & 2 ? e.y : position.y,
                                i & 4 ? e.z : position.z}));
    return r;
}

}  // namespace engine
