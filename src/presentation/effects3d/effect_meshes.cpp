/*
 * Builds effect geometry in two ways. The fixed shapes are made at their first request and kept in
 * function statics, while equipment pieces are read from model files and kept in maps, failed
 * reads included. A sketch instead collects triangles in its own vectors: its ribbons, rings,
 * grains and quads all come down to `tri`, and nothing reaches the mesh its node draws until
 * `commit`. A frame of a sketch therefore goes clear, draw, commit.
 */
#include "presentation/effects3d/effect_meshes.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/log.h"
#include "engine/model3d.h"
#include "engine/random.h"
#include "presentation/effects3d/effect_shaders.h"

using engine::MeshArrays;
using engine::Vec3;
using engine::Vec4;

namespace {

// Empty until `use_paths` is called; until then `piece` finds no model.
std::optional<engine::Paths> g_paths;

// Smooth seeded noise over 3D from two planes of the engine's 2D noise, in [-1, 1].
double noise3(const engine::SeededNoise& n, Vec3 p) {
    // Each plane mixes in the third axis, so the value changes along x, y and z alike; the half
    // keeps the sum of two samples within the range of one.
    return 0.5 * (n.at(p.x + 1.7 * p.z, p.y) + n.at(p.y + 3.1 * p.x, p.z - 0.6 * p.x));
}

// Triangles without shared vertices, in the index order, then smooth normals.
MeshArrays unshared(const MeshArrays& in) {
    MeshArrays out;
    // Without indices the positions already are a triangle list and are taken as they stand. Only
    // positions and normals come out; other arrays of the input are dropped.
    if (in.indices.empty()) out.positions = in.positions;
    for (uint32_t i : in.indices) out.positions.push_back(in.positions[i]);
    engine::MeshBuilder::smooth_normals(out);
    return out;
}

// A tube's mesh, its shared corners joined.
std::shared_ptr<engine::Mesh> tube_mesh(MeshArrays tube) {
    engine::MeshBuilder::weld(tube);
    return engine::MeshBuilder::mesh_of(std::move(tube));
}

}  // namespace

std::shared_ptr<engine::Mesh> EffectMeshes::rock() {
    // Built on the first call; later calls share the same mesh, so a change made through one
    // pointer shows in every look that holds it.
    static const std::shared_ptr<engine::Mesh> mesh = [] {
        MeshArrays sphere = engine::MeshBuilder::uv_sphere(1.0f, ROCK_RINGS, ROCK_SEGMENTS);
        const engine::SeededNoise noise(ROCK_SEED);
        for (Vec3& p : sphere.positions) {
            // The push depends on the place alone, so vertices at one place move together and the
            // surface does not tear. With a roughness of 0.22 the radius stays between 0.78 and
            // 1.22.
            const double n = std::clamp(noise3(noise, p * float(ROCK_BUMPS)), -1.0, 1.0);
            p = p * float(1.0 + ROCK_ROUGHNESS * n);
        }
        // Normals are worked out after the push, so they follow the bumps and not the original
        // sphere.
        return engine::MeshBuilder::mesh_of(unshared(sphere));
    }();
    return mesh;
}

std::shared_ptr<engine::Mesh> EffectMeshes::ball() {
    static const std::shared_ptr<engine::Mesh> mesh =
        engine::MeshBuilder::mesh_of(engine::MeshBuilder::uv_sphere(1.0f, BALL_RINGS, BALL_SEGMENTS));
    return mesh;
}

MeshArrays EffectMeshes::tube(double f, double b, double t) {
    return tube_of(f, b, t, SPROUT_SIDES, SPROUT_RINGS, false);
}

MeshArrays EffectMeshes::tube(double f, double b, double t, int sides, int steps) {
    return tube_of(f, b, t, sides, steps, true);
}

// Sweeps a ring of `sides` points along the centreline, then joins neighbouring rings with two
// triangles a side. The result is a plain triangle list without indices; six sides and seven steps
// give 7 x 6 x 6 = 252 vertices when nothing is left out.
MeshArrays EffectMeshes::tube_of(double f, double b, double t, int sides, int steps, bool cone) {
    MeshArrays a;
    // Fewer than three corners enclose no area, and zero steps would divide by zero below.
    sides = std::max(sides, 3);
    steps = std::max(steps, 1);
    const int rings = steps + 1;
    const double half_pi = engine::PI / 2;
    std::vector<Vec3> points, normals;
    std::vector<double> radii;
    for (int i = 0; i < rings; i++) {
        const double s = double(i) / steps;
        Vec3 centre = {0, float(s), 0};
        // A bent centreline is an arc of length 1, which fixes its radius at 1 / angle. A bend of
        // 0.6 turns 54 degrees on a radius of about 1.06 and ends near (0.44, 0.86). A bend of 0
        // has no finite radius and stays the straight line.
        if (b != 0) {
            const double r = 1.0 / (b * half_pi);
            centre = {float(r * (1 - std::cos(s / r))), float(r * std::sin(s / r)), 0};
        }
        const double angle = s * b * half_pi;
        const Vec3 heading = {float(std::sin(angle)), float(std::cos(angle)), 0};
        const Vec3 side = engine::cross(heading, {0, 0, 1}).normalized();
        // Linear taper times a slight extra narrowing that reaches 15% at the tip. The root's tip
        // is thus 0.1 x 0.25 x 0.85 = 0.021, a little under foot x tip share; a tip of 0 still
        // ends at exactly 0.
        const double radius = f * (1 + (t - 1) * s) * (1 - 0.15 * s * s);
        radii.push_back(radius);
        for (int k = 0; k < sides; k++) {
            const double c = 2 * engine::PI * k / sides;
            const Vec3 out = side * float(std::cos(c)) + Vec3{0, 0, 1} * float(std::sin(c));
            points.push_back(centre + out * float(radius));
            // Leaning the normal toward the heading by the foot radius accounts for the taper: a
            // cone of length 1 slopes inward by about that much.
            normals.push_back((out + heading * float(f)).normalized());
        }
    }
    const auto put = [&](int i, int k, int corner) {
        a.positions.push_back(points[size_t(i * sides + k)]);
        a.normals.push_back(normals[size_t(i * sides + k)]);
        a.uvs.push_back({float(corner) / float(sides), float(i) / float(steps)});
    };
    for (int i = 0; i < steps; i++) {
        // With the upper ring shrunk to a point, the first triangle of each quad has two equal
        // corners and no area; the second still reaches the point and closes the tube.
        const bool closes = cone && std::abs(radii[size_t(i + 1)]) < 1e-9;
        for (int k = 0; k < sides; k++) {
            const int next = (k + 1) % sides;
            const int next_u = next == 0 ? 0 : next;  // the closing quad's next corner has u 0
            if (!closes) put(i, k, k), put(i + 1, k, k), put(i + 1, next, next_u);
            put(i, k, k), put(i + 1, next, next_u), put(i, next, next_u);
        }
    }
    return a;
}

std::shared_ptr<engine::Mesh> EffectMeshes::thorn() {
    static const auto m = tube_mesh(tube(THORN_FOOT, THORN_BEND, 0));
    return m;
}
std::shared_ptr<engine::Mesh> EffectMeshes::root() {
    static const auto m = tube_mesh(tube(ROOT_FOOT, ROOT_BEND, ROOT_POINT));
    return m;
}
std::shared_ptr<engine::Mesh> EffectMeshes::branch() {
    static const auto m = tube_mesh(tube(BRANCH_FOOT, 0, BRANCH_POINT));
    return m;
}

// Has to come before the first `piece` call: a name asked for earlier is stored as null and is not
// read again.
void EffectMeshes::use_paths(const engine::Paths& paths) {
    g_paths = paths;
}

namespace {

std::map<std::string, std::shared_ptr<engine::Mesh>>& piece_meshes() {
    static std::map<std::string, std::shared_ptr<engine::Mesh>> m;
    return m;
}
std::map<std::string, std::shared_ptr<engine::Texture>>& piece_pictures() {
    static std::map<std::string, std::shared_ptr<engine::Texture>> m;
    return m;
}

}  // namespace

// The two placings of one model are separate meshes under separate keys. A failure is stored as
// null too, so a missing model is read and logged once per key, not on each call.
std::shared_ptr<engine::Mesh> EffectMeshes::piece(const std::string& name, bool centred) {
    const std::string key = centred ? name + " centred" : name;
    auto& meshes = piece_meshes();
    if (const auto it = meshes.find(key); it != meshes.end()) return it->second;
    std::shared_ptr<engine::Mesh> made;
    // Only a bare file name is accepted, so the path built from it stays inside the pieces folder.
    // Other names end in the same log and null as a missing model.
    const bool plain = name.find('/') == std::string::npos && name.find("..") == std::string::npos && !name.empty();
    engine::ModelResult read;
    if (plain && g_paths) read = engine::ModelFile::load(g_paths->data(std::string(PIECES_DIR) + name + ".glb"));
    const engine::Mesh* found = nullptr;
    if (read.ok()) {
        // Takes the first mesh that has a surface, and of that mesh only surface 0; further
        // surfaces are not drawn.
        for (const auto& m : read.model->meshes) {
            if (m && m->surface_count() > 0) {
                found = m.get();
                break;
            }
        }
    }
    if (!found) {
        engine::Log::error("EffectMeshes: no piece " + name);
    } else {
        const engine::Surface& first = found->surface(0);
        // A copy, because the shift below must not touch the model that was read.
        MeshArrays arrays = first.arrays;
        const engine::Aabb box = found->aabb();
        // The bounds are those of the whole mesh. Hanging moves only the height: a box from y 0.2
        // to 0.8 is shifted by -0.8, so its top lies at 0 and its bottom at -0.6.
        const Vec3 shift = centred ? (box.position + box.size * 0.5f) * -1.0f : Vec3{0, -(box.position.y + box.size.y), 0};
        for (Vec3& p : arrays.positions) p += shift;
        made = std::make_shared<engine::Mesh>();
        made->name = key;
        made->add_surface(std::move(arrays), first.material);
        // Stored under the bare name, since the picture is the same for both placings.
        if (first.material && first.material->albedo) piece_pictures()[name] = first.material->albedo;
    }
    meshes[key] = made;
    return made;
}

std::shared_ptr<engine::Texture> EffectMeshes::piece_colours(const std::string& name) {
    // Pictures are recorded as a side effect of loading, so the piece is loaded first if need be.
    // A piece that is missing or has no picture gives null.
    if (!piece_pictures().count(name)) piece(name, true);
    const auto it = piece_pictures().find(name);
    return it == piece_pictures().end() ? nullptr : it->second;
}

// --- sketches --------------------------------------------------------------------------------

EffectSketch::EffectSketch(uint32_t layer, int priority, bool linear_colours)
    : _mesh(std::make_shared<engine::Mesh>()) {
    drawn_node = std::make_unique<engine::MeshInstance3D>("sketch", _mesh);
    // Stays usable after the owner moves `drawn_node` away, for as long as the node itself lives.
    drawn = drawn_node.get();
    drawn->layers = layer;
    PieceMaterial m = EffectLook::material(EffectShaders::sketch(), priority);
    m.material->set("linear_colors", linear_colours);
    drawn->set_render_priority(m.priority);
    // An empty surface has to exist first: the override below and each `commit` address surface 0.
    _mesh->add_surface({});
    drawn->set_surface_override(0, m.material);
}

// Empties the lists only; the mesh keeps showing the last committed triangles until the next
// `commit`.
void EffectSketch::clear() {
    _points.clear();
    _colours.clear();
}

void EffectSketch::tri(Vec3 a, Vec3 b, Vec3 c, Vec4 ca, Vec4 cb, Vec4 cc) {
    _points.insert(_points.end(), {a, b, c});
    _colours.insert(_colours.end(), {ca, cb, cc});
}

// Split along the diagonal a to c, so the corners must be given in order around the rim.
void EffectSketch::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec4 ca, Vec4 cb, Vec4 cc, Vec4 cd) {
    tri(a, b, c, ca, cb, cc);
    tri(a, c, d, ca, cc, cd);
}

// Widths are measured from the centreline to the edge, so 0.1 gives a band 0.2 wide. The alpha
// comes from `alphas`, not from the tint. The shortest list sets the length, and fewer than two
// points draw nothing.
void EffectSketch::ribbon(const std::vector<Vec3>& p, const std::vector<float>& w, Vec4 tint,
                          const std::vector<float>& alphas, Vec3 up) {
    const size_t n = std::min({p.size(), w.size(), alphas.size()});
    for (size_t i = 0; i + 1 < n; i++) {
        Vec3 side = engine::cross(p[i + 1] - p[i], up);
        // A segment of no length, or one running along `up`, has no sideways direction to
        // normalize, so it is left out.
        if (side.length() < NO_SIDE) continue;
        side = side.normalized();
        const Vec4 a = {tint.x, tint.y, tint.z, alphas[i]}, b = {tint.x, tint.y, tint.z, alphas[i + 1]};
        quad(p[i] - side * w[i], p[i] + side * w[i], p[i + 1] + side * w[i + 1], p[i + 1] - side * w[i + 1], a, a, b, b);
    }
}

// Lies flat at the height of `m`, with the alpha blending from the inner edge to the outer. Zero
// segments draw nothing.
void EffectSketch::ring(Vec3 m, float inner, float outer, Vec4 tint, float inner_alpha, float outer_alpha,
                        int segments) {
    const auto at = [&m](float r, double x) { return m + Vec3{float(r * std::cos(x)), 0, float(-r * std::sin(x))}; };
    const Vec4 in = {tint.x, tint.y, tint.z, inner_alpha}, out = {tint.x, tint.y, tint.z, outer_alpha};
    for (int j = 0; j < segments; j++) {
        const double a = 2 * engine::PI * j / segments, b = 2 * engine::PI * (j + 1) / segments;
        quad(at(inner, a), at(outer, a), at(outer, b), at(inner, b), in, out, out, in);
    }
}

// An eight-faced diamond whose top and bottom are pulled apart by `s` while its waist stays. With
// r 0.1 and s (0, 0.3, 0) it stands 0.8 high instead of 0.2.
void EffectSketch::grain(Vec3 m, float r, Vec4 tint, Vec3 s) {
    const Vec3 east = m + Vec3{r, 0, 0}, west = m - Vec3{r, 0, 0}, north = m + Vec3{0, 0, -r},
               south = m + Vec3{0, 0, r}, top = m + Vec3{0, r, 0} + s, bottom = m - Vec3{0, r, 0} - s;
    const Vec3 faces[8][3] = {{east, north, top},    {north, west, top},    {west, south, top},
                              {south, east, top},    {north, east, bottom}, {west, north, bottom},
                              {south, west, bottom}, {east, south, bottom}};
    for (const auto& f : faces) tri(f[0], f[1], f[2], tint, tint, tint);
}

// Hands over copies, so `triangles` still counts after it and more can be added before another
// commit. With nothing drawn the surface becomes empty.
void EffectSketch::commit() {
    MeshArrays a;
    a.positions = _points;
    a.colors = _colours;
    _mesh->set_arrays(0, std::move(a));
}
