/*
 * Checks, measures, reworks and generates the vertex arrays that surfaces are made of. The
 * generators return plain arrays, which a mesh then takes over as surfaces; replacing a surface's
 * arrays raises its version so that the change is noticed. The normal and welding helpers walk
 * triangles corner by corner through one pair of functions, so indexed and unindexed arrays go the
 * same way. The normal helpers index positions without checking, so arrays from outside must pass
 * the consistency check first, while welding runs that check itself.
 */
#include "engine/mesh3d.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace engine {

// --- arrays ------------------------------------------------------------------------------

std::string MeshArrays::problem() const {
    // Optional channels may be empty, but one that is present needs an entry per position. Arrays
    // with nothing in them count as sound.
    size_t n = positions.size();
    if (!normals.empty() && normals.size() != n) return "the normals do not match the positions";
    if (!uvs.empty() && uvs.size() != n) return "the texture coordinates do not match the positions";
    if (!colors.empty() && colors.size() != n) return "the colours do not match the positions";
    if (!custom.empty() && custom.size() != n) return "the custom channel does not match the positions";
    // Joints and weights are compared with each other first, so having one without the other is
    // reported even though each is optional.
    if (joints.size() != weights.size() || (!joints.empty() && joints.size() != n))
        return "the skin joints and weights do not match the positions";
    if (indices.size() % 3 != 0) return "the indices are not whole triangles";
    for (uint32_t i : indices)
        if (i >= n) return "an index is past the last vertex";
    // Only matters without indices, where each three vertices in a row form a triangle; with
    // indices, spare vertices are allowed.
    if (indices.empty() && n % 3 != 0) return "the vertices are not whole triangles";
    return {};
}

Aabb MeshArrays::aabb() const {
    Aabb box;
    for (const Vec3& p : positions) box = box.expanded(p);
    return box;
}

// --- meshes ------------------------------------------------------------------------------

Surface& Mesh::add_surface(MeshArrays arrays, std::shared_ptr<StandardMaterial> material) {
    auto s = std::make_unique<Surface>();
    s->arrays = std::move(arrays);
    s->material = std::move(material);
    // Gives the surface one empty delta set per blend shape known now, so the mesh's shape names
    // need to be filled in before its surfaces are added.
    s->morphs.resize(blend_shapes.size());
    _surfaces.push_back(std::move(s));
    // Surfaces are held by pointer, so this reference stays valid while more are added;
    // clear_surfaces() ends it.
    return *_surfaces.back();
}

void Mesh::set_arrays(size_t surface, MeshArrays arrays) {
    if (surface >= _surfaces.size()) return;
    _surfaces[surface]->arrays = std::move(arrays);
    // The version must rise with the arrays, or a renderer comparing versions would go on drawing
    // the old ones. Material and morphs stay as they were.
    _surfaces[surface]->changed();
}

int Mesh::find_blend_shape(const std::string& shape) const {
    for (size_t i = 0; i < blend_shapes.size(); ++i)
        if (blend_shapes[i] == shape) return int(i);
    return -1;
}

Aabb Mesh::aabb() const {
    Aabb box;
    for (const auto& s : _surfaces) box = box.merged(s->arrays.aabb());
    return box;
}

// --- building ----------------------------------------------------------------------------

namespace {

// Turns a corner's place in the triangle list into a vertex number; without indices the two are
// the same.
uint32_t corner(const MeshArrays& a, size_t i) {
    return a.indices.empty() ? uint32_t(i) : a.indices[i];
}

size_t corner_count(const MeshArrays& a) {
    return a.indices.empty() ? a.positions.size() : a.indices.size();
}

}  // namespace

void MeshBuilder::smooth_normals(MeshArrays& a) {
    // Points are matched by exact position: seams split for texture coordinates or colours
    // have bit-identical positions, and the average must not depend on the order of the sums.
    std::map<std::tuple<float, float, float>, Vec3> sums;
    size_t n = corner_count(a);
    // The bound t + 2 < n leaves out an incomplete triangle at the end.
    for (size_t t = 0; t + 2 < n; t += 3) {
        Vec3 p0 = a.positions[corner(a, t)], p1 = a.positions[corner(a, t + 1)],
             p2 = a.positions[corner(a, t + 2)];
        // A triangle without area has a zero cross product, which stays zero when normalised and
        // so adds nothing to the sums.
        Vec3 face = cross(p1 - p0, p2 - p0).normalized();
        // Weighted by the triangle's angle at each corner, so a face counts the same however
        // it is cut into triangles.
        const Vec3 ps[3] = {p0, p1, p2};
        for (int k = 0; k < 3; ++k) {
            Vec3 e1 = (ps[(k + 1) % 3] - ps[k]).normalized(), e2 = (ps[(k + 2) % 3] - ps[k]).normalized();
            // Rounding can push the dot product of two unit vectors slightly past 1, where acos
            // would return NaN; one NaN would spoil the sum for that point.
            float angle = std::acos(std::clamp(dot(e1, e2), -1.0f, 1.0f));
            const Vec3& p = ps[k];
            sums[{p.x, p.y, p.z}] += face * angle;
        }
    }
    // Up is the fallback for vertices that no triangle uses and for points whose face normals
    // cancel out.
    a.normals.assign(a.positions.size(), Vec3{0, 1, 0});
    for (size_t i = 0; i < a.positions.size(); ++i) {
        const Vec3& p = a.positions[i];
        auto it = sums.find({p.x, p.y, p.z});
        if (it != sums.end() && it->second.length() > 0) a.normals[i] = it->second.normalized();
    }
}

void MeshBuilder::face_normals(MeshArrays& a) {
    a.normals.assign(a.positions.size(), Vec3{0, 1, 0});
    size_t n = corner_count(a);
    for (size_t t = 0; t + 2 < n; t += 3) {
        uint32_t i0 = corner(a, t), i1 = corner(a, t + 1), i2 = corner(a, t + 2);
        Vec3 f = cross(a.positions[i1] - a.positions[i0], a.positions[i2] - a.positions[i0]);
        // A vertex shared by several triangles keeps the normal of the last one, so flat shading
        // needs separate vertices per face, as box() makes them.
        a.normals[i0] = a.normals[i1] = a.normals[i2] = f.normalized();
    }
}

void MeshBuilder::weld(MeshArrays& a) {
    // Everything below indexes the channels by vertex without checks, so unsound arrays are left
    // untouched.
    if (!a.problem().empty()) return;
    const size_t n = corner_count(a);
    const size_t count = a.positions.size();
    // A vertex's key: the bytes of every attribute it has, in a fixed order.
    const auto key_of = [&](uint32_t v) {
        std::string key;
        // Bytes are compared, not values, so 0.0 and -0.0 count as different here, while the map
        // in smooth_normals treats them as equal.
        const auto put = [&key](const auto& x) { key.append(reinterpret_cast<const char*>(&x), sizeof(x)); };
        put(a.positions[v]);
        if (!a.normals.empty()) put(a.normals[v]);
        if (!a.uvs.empty()) put(a.uvs[v]);
        if (!a.colors.empty()) put(a.colors[v]);
        if (!a.custom.empty()) put(a.custom[v]);
        if (!a.joints.empty()) put(a.joints[v]);
        if (!a.weights.empty()) put(a.weights[v]);
        return key;
    };
    std::map<std::string, uint32_t> seen;
    std::vector<uint32_t> kept;  // the old vertex of each new one
    // UINT32_MAX marks an old vertex not met yet; once it is mapped, its key is not built again.
    std::vector<uint32_t> remap(count, UINT32_MAX);
    std::vector<uint32_t> indices;
    indices.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t v = corner(a, i);
        if (remap[v] == UINT32_MAX) {
            // emplace leaves an existing entry alone and returns it, so the first vertex with a
            // key sets the new number. If of six corners 3 equals 0 and 4 equals 2, kept becomes
            // 0, 1, 2, 5 and the indices 0, 1, 2, 0, 2, 3.
            const auto [it, fresh] = seen.emplace(key_of(v), uint32_t(kept.size()));
            if (fresh) kept.push_back(v);
            remap[v] = it->second;
        }
        indices.push_back(remap[v]);
    }
    // Picks the kept vertices out of a channel in their new order. Vertices that no corner used
    // are dropped, and an absent channel stays absent.
    const auto gather = [&kept](auto& values) {
        if (values.empty()) return;
        std::remove_reference_t<decltype(values)> out;
        out.reserve(kept.size());
        for (uint32_t v : kept) out.push_back(values[v]);
        values = std::move(out);
    };
    gather(a.positions);
    gather(a.normals);
    gather(a.uvs);
    gather(a.colors);
    gather(a.custom);
    gather(a.joints);
    gather(a.weights);
    a.indices = std::move(indices);
}

MeshArrays MeshBuilder::uv_sphere(float radius, int rings, int segments) {
    rings = std::clamp(rings, 2, 256);
    segments = std::clamp(segments, 3, 256);
    MeshArrays a;
    for (int r = 0; r <= rings; ++r) {
        float v = float(r) / float(rings);
        float phi = v * PI;
        // The last column repeats the first one's positions with u = 1 instead of 0; sharing them
        // would squeeze the whole texture backwards into the last segment. The defaults of 16 and
        // 24 give 17 * 25 = 425 vertices.
        for (int s = 0; s <= segments; ++s) {
            float u = float(s) / float(segments);
            float theta = u * 2 * PI;
            // phi runs from the +y pole down, so v = 0 is the top, and u = 0 faces +z.
            Vec3 n{std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta)};
            a.positions.push_back(n * radius);
            a.normals.push_back(n);
            a.uvs.push_back({u, v});
        }
    }
    uint32_t row = uint32_t(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            uint32_t i = uint32_t(r) * row + uint32_t(s);
            // Both triangles run counter-clockwise seen from outside. In the top and bottom bands
            // one of the two shrinks to nothing at the pole.
            a.indices.insert(a.indices.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
        }
    return a;
}

MeshArrays MeshBuilder::open_cylinder(float radius, float height, int sides) {
    sides = std::clamp(sides, 3, 256);
    MeshArrays a;
    for (int s = 0; s <= sides; ++s) {
        float u = float(s) / float(sides);
        float theta = u * 2 * PI;
        Vec3 n{std::sin(theta), 0, std::cos(theta)};
        // Vertices come in pairs, bottom then top, so side s starts at index 2s and its neighbour
        // at 2s + 2.
        for (int k = 0; k < 2; ++k) {
            a.positions.push_back({n.x * radius, k ? height : 0.0f, n.z * radius});
            a.normals.push_back(n);
            a.uvs.push_back({u, k ? 0.0f : 1.0f});
        }
    }
    for (uint32_t s = 0; s < uint32_t(sides); ++s) {
        uint32_t i = s * 2;
        a.indices.insert(a.indices.end(), {i, i + 2, i + 1, i + 1, i + 2, i + 3});
    }
    return a;
}

MeshArrays MeshBuilder::subdivided_square(float size, int subdivisions) {
    // Between 1 and 1024 cells a side, so a negative count still gives one cell and the largest
    // square has 1025 * 1025 vertices.
    int cells = std::clamp(subdivisions, 0, 1023) + 1;
    MeshArrays a;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x) {
            float u = float(x) / float(cells), v = float(z) / float(cells);
            a.positions.push_back({(u - 0.5f) * size, 0, (v - 0.5f) * size});
            a.normals.push_back({0, 1, 0});
            a.uvs.push_back({u, v});
        }
    uint32_t row = uint32_t(cells + 1);
    for (uint32_t z = 0; z < uint32_t(cells); ++z)
        for (uint32_t x = 0; x < uint32_t(cells); ++x) {
            uint32_t i = z * row + x;
            a.indices.insert(a.indices.end(), {i, i + row, i + 1, i + 1, i + row, i + row + 1});
        }
    return a;
}

MeshArrays MeshBuilder::box(const Vec3& lo, const Vec3& hi) {
    MeshArrays a;
    // Each face: its normal axis, sign, and two in-plane axes.
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            Vec3 c[4];
            for (int k = 0; k < 4; ++k) {
                float p[3];
                int u = (axis + 1) % 3, v = (axis + 2) % 3;
                const float* l = &lo.x;
                const float* h = &hi.x;
                p[axis] = side ? h[axis] : l[axis];
                // The corners go round the face in the order (0,0), (1,0), (1,1), (0,1). Swapping
                // the two axes on the low side reverses that direction, so both sides wind
                // outwards and face_normals gets the right sign.
                bool bu = k == 1 || k == 2, bv = k >= 2;
                if (!side) std::swap(bu, bv);
                p[u] = bu ? h[u] : l[u];
                p[v] = bv ? h[v] : l[v];
                c[k] = {p[0], p[1], p[2]};
            }
            uint32_t base = uint32_t(a.positions.size());
            for (int k = 0; k < 4; ++k) {
                a.positions.push_back(c[k]);
                a.uvs.push_back({float(k == 1 || k == 2), float(k >= 2)});
            }
            a.indices.insert(a.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    // The four vertices of a face belong to it alone, 24 in all, so each face gets its own flat
    // normal.
    face_normals(a);
    return a;
}

MeshArrays MeshBuilder::quad(float w, float h) {
    MeshArrays a;
    a.positions = {{-w / 2, -h / 2, 0}, {w / 2, -h / 2, 0}, {w / 2, h / 2, 0}, {-w / 2, h / 2, 0}};
    a.normals.assign(4, {0, 0, 1});
    // v runs downwards, so the top edge of the quad shows the first row of the texture.
    a.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    a.indices = {0, 1, 2, 0, 2, 3};
    return a;
}

std::shared_ptr<Mesh> MeshBuilder::mesh_of(MeshArrays arrays, std::shared_ptr<StandardMaterial> m) {
    auto mesh = std::make_shared<Mesh>();
    mesh->add_surface(std::move(arrays), std::move(m));
    return mesh;
}

}  // namespace engine
