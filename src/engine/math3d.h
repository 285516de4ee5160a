#pragma once
// Small value types of 3D math for scenes, skeletons and clips: vectors, unit quaternions,
// column-major 4 x 4 matrices (the layout GL reads), a position-rotation-scale transform and an
// axis-aligned box. Plain floats, no hidden state; every operation is a pure function.

#include <cstddef>

namespace engine {

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator*(const Vec3& o) const { return {x * o.x, y * o.y, z * o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
    constexpr bool operator==(const Vec3&) const = default;
    float length() const;
    Vec3 normalized() const;  // the zero vector stays zero
};
constexpr float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 lerp(const Vec3& a, const Vec3& b, float t);

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const Vec4&) const = default;
};

// A rotation as a unit quaternion (x, y, z, w).
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    static Quat axis_angle(const Vec3& axis, float radians);
    // Degrees about x, then y, then z, each about the fixed axes (R = Rz * Ry * Rx).
    static Quat euler_degrees(float x, float y, float z);
    Quat operator*(const Quat& o) const;  // applies o first, then this
    Quat inverse() const;                 // the conjugate (unit quaternions)
    Quat normalized() const;              // a zero quaternion becomes the identity
    Vec3 rotate(const Vec3& v) const;
    constexpr bool operator==(const Quat&) const = default;
};
Quat slerp(const Quat& a, const Quat& b, float t);  // the shorter way round
Quat nlerp(const Quat& a, const Quat& b, float t);

// Column-major: m[column * 4 + row]. Points are columns; a * b applies b first.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Mat4 identity() { return {}; }
    static Mat4 translation(const Vec3& t);
    static Mat4 rotation(const Quat& q);
    static Mat4 scaling(const Vec3& s);
    static Mat4 trs(const Vec3& t, const Quat& r, const Vec3& s);
    // Right-handed orthographic projection of the box [l, r] x [b, t] x [-near, -far] in view space.
    static Mat4 orthographic(float l, float r, float b, float t, float near_plane, float far_plane);
    float& at(int row, int column) { return m[column * 4 + row]; }
    float at(int row, int column) const { return m[column * 4 + row]; }
    Mat4 operator*(const Mat4& o) const;
    Vec3 point(const Vec3& p) const;      // with translation (no perspective divide)
    Vec3 direction(const Vec3& d) const;  // without translation
    Vec3 origin() const { return {m[12], m[13], m[14]}; }
    Mat4 inverse() const;  // general inverse; a singular matrix gives the identity
    bool operator==(const Mat4&) const = default;
};

// Position, rotation and non-uniform scale: M = T * R * S.
struct Transform3D {
    Vec3 position;
    Quat rotation;
    Vec3 scale = {1, 1, 1};
    Mat4 matrix() const { return Mat4::trs(position, rotation, scale); }
    // Splits a matrix without shear back into its parts (a mirror as a negative x scale).
    static Transform3D from_matrix(const Mat4& m);
    bool operator==(const Transform3D&) const = default;
};

// An axis-aligned box; `size` negative on any axis means no box at all.
struct Aabb {
    Vec3 position;
    Vec3 size = {-1, -1, -1};
    bool empty() const { return size.x < 0 || size.y < 0 || size.z < 0; }
    Vec3 end() const { return position + size; }
    Aabb expanded(const Vec3& p) const;  // the smallest box holding this one and p
    Aabb merged(const Aabb& o) const;
    Aabb transformed(const Mat4& m) const;  // the box around the eight moved corners
    bool operator==(const Aabb&) const = default;
};

constexpr float PI = 3.14159265358979323846f;
constexpr float radians(float degrees) { return degrees * PI / 180.0f; }

}  // namespace engine
