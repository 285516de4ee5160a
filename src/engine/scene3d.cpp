/*
 * Implements a tree of 3D nodes, in which parents own their children and world matrices are worked
 * out on demand by walking up the parents. Animation writes bone poses into a skeleton, which
 * marks its cached matrices stale; skinned meshes turn those matrices into one per joint.
 * bind_skeleton() must have matched joint names to bone indices before that, or the joints fall
 * back to the mesh's own placement. Duplicating a subtree copies node by node, then points the
 * copied meshes at the copied skeleton. The functions near the end repeat blending and skinning on
 * the CPU, to give posed vertices and bounds.
 */
#include "engine/scene3d.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/clip3d.h"

namespace engine {

// --- parameters and extras ---------------------------------------------------------------

Material::Param& ShaderParams::slot(std::string_view name) {
    for (Material::Param& p : _params)
        if (p.name == name) return p;
    _params.emplace_back();
    _params.back().name = std::string(name);
    return _params.back();
}

void ShaderParams::set_floats(std::string_view name, std::span<const float> values, int components) {
    Material::Param& p = slot(name);
    p.kind = Material::Kind::FLOAT;
    p.components = std::clamp(components, 1, 4);
    // Counts whole elements, and the cap applies to elements, not floats. Seven values with 3
    // components give n = 2, so six floats are kept and the last is dropped.
    size_t n = std::min(values.size() / size_t(p.components), Material::MAX_ARRAY);
    p.floats.assign(values.begin(), values.begin() + ptrdiff_t(n * size_t(p.components)));
    // Only the list that matches `kind` stays filled when a name changes from ints to floats;
    // set_ints() does the reverse.
    p.ints.clear();
}

void ShaderParams::set_ints(std::string_view name, std::span<const int32_t> values, int components) {
    Material::Param& p = slot(name);
    p.kind = Material::Kind::INT;
    p.components = std::clamp(components, 1, 4);
    size_t n = std::min(values.size() / size_t(p.components), Material::MAX_ARRAY);
    p.ints.assign(values.begin(), values.begin() + ptrdiff_t(n * size_t(p.components)));
    p.floats.clear();
}

const Material::Param* ShaderParams::find(std::string_view name) const {
    for (const Material::Param& p : _params)
        if (p.name == name) return &p;
    return nullptr;
}

int64_t NodeExtras::integer(std::string_view key, int64_t fallback) const {
    auto it = values.find(key);
    if (it == values.end() || it->second.kind != ExtraValue::Kind::NUMBER) return fallback;
    double v = it->second.number;
    // The limit lies just under 2^53, up to which a double holds each whole number exactly, and it
    // keeps the cast within int64_t. The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (!std::isfinite(v) || std::fabs(v) > 9.0e15) return fallback;
    return int64_t(v);
}

double NodeExtras::number(std::string_view key, double fallback) const {
    auto it = values.find(key);
    if (it == values.end() || it->second.kind != ExtraValue::Kind::NUMBER) return fallback;
    return it->second.number;
}

std::vector<double> NodeExtras::numbers(std::string_view key) const {
    auto it = values.find(key);
    if (it == values.end() || it->second.kind != ExtraValue::Kind::LIST) return {};
    return it->second.numbers;
}

std::vector<int32_t> NodeExtras::ints(std::string_view key) const {
    auto it = values.find(key);
    // A list not flagged as integral counts as missing here, so fractions are not silently cut;
    // numbers() still returns it.
    if (it == values.end() || it->second.kind != ExtraValue::Kind::LIST || !it->second.integral)
        return {};
    std::vector<int32_t> out;
    out.reserve(it->second.numbers.size());
    for (double d : it->second.numbers) out.push_back(int32_t(d));
    return out;
}

std::vector<Vec2> NodeExtras::pairs(std::string_view key) const {
    auto it = values.find(key);
    if (it == values.end() || it->second.kind != ExtraValue::Kind::PAIRS) return {};
    return it->second.pairs;
}

// --- nodes -------------------------------------------------------------------------------

Node3D::Node3D(std::string name) : _name(std::move(name)) {}
Node3D::Node3D(Kind kind, std::string name) : _kind(kind), _name(std::move(name)) {}
Node3D::~Node3D() = default;

Mat4 Node3D::global_matrix() const {
    Mat4 local = _transform.matrix();
    // The parent's matrix stands on the left, so a point goes through the local transform first.
    // Nothing is cached: each call climbs to the root, at a cost that grows with depth.
    return _parent ? _parent->global_matrix() * local : local;
}

bool Node3D::visible_in_tree() const {
    for (const Node3D* n = this; n; n = n->_parent)
        if (!n->_visible) return false;
    return true;
}

// Takes ownership and sets the back pointer in one step; `_parent` is a bare pointer that must
// match the list holding the node.
void Node3D::adopt(std::unique_ptr<Node3D> node) {
    if (!node) return;
    if (node->_parent) return;  // owned elsewhere: cannot happen through unique_ptr
    node->_parent = this;
    _children.push_back(std::move(node));
}

// Hands ownership of a direct child back to the caller, or null when `c` is not one; deeper
// descendants are not searched. Clearing the parent lets adopt() accept the node again, since it
// turns away nodes that have one.
std::unique_ptr<Node3D> Node3D::take_child(Node3D& c) {
    for (auto it = _children.begin(); it != _children.end(); ++it)
        if (it->get() == &c) {
            std::unique_ptr<Node3D> out = std::move(*it);
            _children.erase(it);
            out->_parent = nullptr;
            return out;
        }
    return nullptr;
}

// Searches depth first, this node before its children, so with duplicate names the first in that
// order wins.
Node3D* Node3D::find(std::string_view name) {
    if (_name == name) return this;
    for (auto& c : _children)
        if (Node3D* f = c->find(name)) return f;
    return nullptr;
}

const Node3D* Node3D::find(std::string_view name) const {
    // The cast adds no writing: the search only reads, and the result becomes const again on
    // return.
    return const_cast<Node3D*>(this)->find(name);
}

Skeleton3D* Node3D::find_skeleton() {
    if (_kind == Kind::SKELETON) return static_cast<Skeleton3D*>(this);
    for (auto& c : _children)
        if (Skeleton3D* s = c->find_skeleton()) return s;
    return nullptr;
}

void Node3D::each(const std::function<void(Node3D&)>& visit) {
    visit(*this);
    // By index: a visitor may add children to the node it visits.
    for (size_t i = 0; i < _children.size(); ++i) _children[i]->each(visit);
}

ClipPlayer& Node3D::set_clips(std::unique_ptr<ClipPlayer> player) {
    // Null is replaced by an empty player, so the returned reference has an object behind it.
    // take_clips() leaves the pointer null.
    _clips = player ? std::move(player) : std::make_unique<ClipPlayer>();
    return *_clips;
}

std::unique_ptr<ClipPlayer> Node3D::take_clips() {
    return std::move(_clips);
}

// Copies what node kinds share, for the clone() methods to build on. Parent, children and clip
// player are left out, so a clone starts detached; a new shared field must be added here or copies
// lose it.
void Node3D::copy_base(Node3D& to) const {
    to._name = _name;
    to._transform = _transform;
    to._visible = _visible;
    to.layers = layers;
    to.instance_params = instance_params;
    to.extras = extras;
}

std::unique_ptr<Node3D> Node3D::clone() const {
    auto n = std::make_unique<Node3D>();
    copy_base(*n);
    return n;
}

namespace {

// Copies a node through `one`, then its children in order, and records each original with its
// copy. duplicate() needs that map to translate pointers between nodes.
std::unique_ptr<Node3D> copy_tree(const Node3D& from,
                                  std::unordered_map<const Node3D*, Node3D*>& map,
                                  const std::function<std::unique_ptr<Node3D>(const Node3D&)>& one) {
    std::unique_ptr<Node3D> to = one(from);
    map[&from] = to.get();
    for (size_t i = 0; i < from.child_count(); ++i)
        to->add(copy_tree(from.child(i), map, one));
    return to;
}

}  // namespace

std::unique_ptr<Node3D> Node3D::duplicate() const {
    std::unordered_map<const Node3D*, Node3D*> map;
    std::unique_ptr<Node3D> root =
        copy_tree(*this, map, [](const Node3D& n) { return n.clone(); });
    // Skins bound inside the subtree follow the copy's skeleton; outside ones stay.
    root->each([&](Node3D& n) {
        if (MeshInstance3D* m = as_mesh(&n)) {
            auto it = map.find(m->_skeleton);
            if (m->_skeleton && it != map.end()) m->_skeleton = as_skeleton(it->second);
        }
    });
    return root;
}

// --- meshes ------------------------------------------------------------------------------

MeshInstance3D::MeshInstance3D(std::string name, std::shared_ptr<Mesh> mesh)
    : Node3D(Kind::MESH, std::move(name)) {
    set_mesh(std::move(mesh));
}

// Resizes the per-surface overrides and the blend weights to fit the new mesh. Entries at indices
// that still exist carry over, extra ones are dropped, and new ones start as no override and
// weight 0. A null mesh empties both.
void MeshInstance3D::set_mesh(std::shared_ptr<Mesh> mesh) {
    _mesh = std::move(mesh);
    size_t surfaces = _mesh ? _mesh->surface_count() : 0;
    _overrides.resize(surfaces);
    _weights.resize(_mesh ? _mesh->blend_shapes.size() : 0, 0.0f);
}

void MeshInstance3D::set_surface_override(size_t surface, std::shared_ptr<Material> material) {
    if (surface >= _overrides.size()) return;
    _overrides[surface] = std::move(material);
}

Material* MeshInstance3D::surface_override(size_t surface) const {
    return surface < _overrides.size() ? _overrides[surface].get() : nullptr;
}

// An override wins over the material of the mesh's surface. The result may be null, when neither
// is set or the index is out of range.
Material* MeshInstance3D::active_material(size_t surface) const {
    if (Material* m = surface_override(surface)) return m;
    if (_mesh && surface < _mesh->surface_count()) return _mesh->surface(surface).shader_material.get();
    return nullptr;
}

void MeshInstance3D::set_blend_weight(size_t shape, float weight) {
    if (shape < _weights.size()) _weights[shape] = weight;
}

bool MeshInstance3D::set_blend_weight(std::string_view shape, float weight) {
    if (!_mesh) return false;
    int i = _mesh->find_blend_shape(std::string(shape));
    if (i < 0) return false;
    set_blend_weight(size_t(i), weight);
    return true;
}

float MeshInstance3D::blend_weight(size_t shape) const {
    return shape < _weights.size() ? _weights[shape] : 0.0f;
}

// Looks up each joint's bone by name once, so that skinning works with indices. Returns how many
// joints found no bone; with a null skeleton that is all of them. Without a skin, the skeleton is
// stored and 0 returned.
int MeshInstance3D::bind_skeleton(Skeleton3D* skeleton) {
    _skeleton = skeleton;
    _joint_bones.clear();
    if (!_skin) return 0;
    int missing = 0;
    for (const std::string& joint : _skin->joint_names) {
        int b = skeleton ? skeleton->find_bone(joint) : -1;
        if (b < 0) missing++;
        // Missing joints are stored as -1 and not skipped, so that entry j still belongs to joint
        // j. If only the second of three joints is missing, the list might read 4, -1, 7.
        _joint_bones.push_back(b);
    }
    return missing;
}

// Writes one matrix per joint, in the skin's order, because vertices refer to joints by that
// index. The output is empty only without a skin or joints.
void MeshInstance3D::skin_matrices(std::vector<Mat4>& out) const {
    out.clear();
    if (!_skin) return;
    Mat4 base = _skeleton ? _skeleton->global_matrix() : Mat4{};
    const std::vector<Mat4>* globals = _skeleton ? &_skeleton->global_poses() : nullptr;
    for (size_t j = 0; j < _skin->joint_names.size(); ++j) {
        int b = j < _joint_bones.size() ? _joint_bones[j] : -1;
        if (!globals || b < 0 || size_t(b) >= globals->size()) {
            out.push_back(global_matrix());  // an unbound joint keeps the mesh where it stands
            continue;
        }
        const Mat4& ib = j < _skin->inverse_binds.size() ? _skin->inverse_binds[j] : Mat4{};
        // Read from right to left: the inverse bind takes a vertex from the mesh's space into the
        // bone's, the bone's pose takes it to the skeleton's space, and `base` to the world. The
        // mesh node's own transform plays no part for a bound joint.
        out.push_back(base * (*globals)[size_t(b)] * ib);
    }
}

void MeshInstance3D::set_render_priority(int p) {
    _priority = std::clamp(p, -128, 127);
}

// The mesh and override materials are shared with the original, while the weights are separate.
// The skeleton pointer still names the original's skeleton; duplicate() redirects it when that
// skeleton was copied too.
std::unique_ptr<Node3D> MeshInstance3D::clone() const {
    auto n = std::make_unique<MeshInstance3D>();
    copy_base(*n);
    n->_mesh = _mesh;
    n->_overrides = _overrides;
    n->_weights = _weights;
    n->_skin = _skin;
    n->_skeleton = _skeleton;
    n->_joint_bones = _joint_bones;
    n->_priority = _priority;
    n->draw_ranges = draw_ranges;
    return n;
}

InstancedMesh3D::InstancedMesh3D(std::string name, std::shared_ptr<Mesh> mesh)
    : Node3D(Kind::INSTANCED, std::move(name)), _mesh(std::move(mesh)) {}

void InstancedMesh3D::set_buffer(std::span<const float> buffer) {
    // Drops a trailing partial instance and whatever exceeds the maximum, so the buffer holds
    // whole instances.
    size_t n = std::min(buffer.size() / FLOATS_PER_INSTANCE, MAX_INSTANCES);
    _buffer.assign(buffer.begin(), buffer.begin() + ptrdiff_t(n * FLOATS_PER_INSTANCE));
    // Goes up with each accepted write, here and in set_instance(), so a reader can compare
    // numbers to notice new contents.
    _version++;
}

void InstancedMesh3D::set_instance(size_t i, const Mat4& t, const Vec4& color, const Vec4& custom) {
    if (i >= instance_count()) return;
    float* f = _buffer.data() + i * FLOATS_PER_INSTANCE;
    // Stores the top three rows of the matrix, row by row: row 1, column 3 lands in f[7]. The
    // fourth row is left out, then colour and custom data follow with four floats each.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) f[row * 4 + col] = t.at(row, col);
    f[12] = color.x, f[13] = color.y, f[14] = color.z, f[15] = color.w;
    f[16] = custom.x, f[17] = custom.y, f[18] = custom.z, f[19] = custom.w;
    _version++;
}

std::unique_ptr<Node3D> InstancedMesh3D::clone() const {
    auto n = std::make_unique<InstancedMesh3D>();
    copy_base(*n);
    n->_mesh = _mesh;
    n->material = material;
    n->_buffer = _buffer;
    n->custom_aabb = custom_aabb;
    n->render_priority = render_priority;
    n->draw_ranges = draw_ranges;
    return n;
}

// --- skeletons ---------------------------------------------------------------------------

Skeleton3D::Skeleton3D(std::string name) : Node3D(Kind::SKELETON, std::move(name)) {}

// Returns the new bone's index, or -1 when the skeleton is full, the parent is unknown or the name
// is taken. A parent of -1 makes a root. Since a parent must already exist, it has a lower index
// than its children, and global_poses() relies on that order.
int Skeleton3D::add_bone(const std::string& name, int parent, const Transform3D& rest) {
    if (int(_bones.size()) >= MAX_BONES) return -1;
    if (parent < -1 || parent >= int(_bones.size())) return -1;
    if (_by_name.count(name)) return -1;
    int i = int(_bones.size());
    _bones.push_back({name, parent, rest});
    _by_name.emplace(name, i);
    // Bones and poses grow together so that one index fits both; a new bone starts at rest.
    _pose.push_back(rest);
    _dirty = true;
    return i;
}

int Skeleton3D::find_bone(std::string_view name) const {
    auto it = _by_name.find(std::string(name));
    return it == _by_name.end() ? -1 : it->second;
}

const Transform3D& Skeleton3D::bone_pose(int i) const {
    // An invalid index gets a reference to this shared default transform, which outlives the call.
    static const Transform3D none;
    return valid(i) ? _pose[size_t(i)] : none;
}

void Skeleton3D::set_bone_pose(int i, const Transform3D& pose) {
    if (!valid(i)) return;
    _pose[size_t(i)] = pose;
    _dirty = true;
}

void Skeleton3D::set_bone_pose_position(int i, const Vec3& p) {
    if (!valid(i)) return;
    _pose[size_t(i)].position = p;
    _dirty = true;
}

void Skeleton3D::set_bone_pose_rotation(int i, const Quat& q) {
    if (!valid(i)) return;
    _pose[size_t(i)].rotation = q;
    _dirty = true;
}

void Skeleton3D::set_bone_pose_scale(int i, const Vec3& s) {
    if (!valid(i)) return;
    _pose[size_t(i)].scale = s;
    _dirty = true;
}

void Skeleton3D::reset_pose() {
    for (size_t i = 0; i < _bones.size(); ++i) _pose[i] = _bones[i].rest;
    _dirty = true;
}

// Poses are taken by bone index. A shorter list leaves the remaining bones as they were, and extra
// entries are ignored.
void Skeleton3D::set_pose(std::span<const Transform3D> pose) {
    size_t n = std::min(pose.size(), _pose.size());
    std::copy(pose.begin(), pose.begin() + ptrdiff_t(n), _pose.begin());
    _dirty = true;
}

const Transform3D& Skeleton3D::bone_rest(int i) const {
    static const Transform3D none;
    return valid(i) ? _bones[size_t(i)].rest : none;
}

// Recomputes the matrices, relative to the skeleton node, only after a pose or bone change. The
// result refers to the cache itself, whose contents are rewritten by the next recomputation. Each
// method that changes a pose must set `_dirty`, or stale matrices are returned.
const std::vector<Mat4>& Skeleton3D::global_poses() const {
    if (!_dirty) return _global;
    _global.resize(_bones.size());
    for (size_t i = 0; i < _bones.size(); ++i) {
        Mat4 local = _pose[i].matrix();
        int p = _bones[i].parent;
        // One forward pass is enough because parents come first. In a chain of bones 0, 1, 2, the
        // entry for bone 2 uses the finished entry for bone 1, which already includes bone 0.
        _global[i] = p >= 0 ? _global[size_t(p)] * local : local;
    }
    _dirty = false;
    return _global;
}

Mat4 Skeleton3D::bone_global_pose(int i) const {
    if (!valid(i)) return {};
    return global_poses()[size_t(i)];
}

Mat4 Skeleton3D::bone_global_rest(int i) const {
    if (!valid(i)) return {};
    Mat4 m = _bones[size_t(i)].rest.matrix();
    // Climbs from the bone to its root and puts each ancestor on the left. Rest matrices are not
    // cached, so a call costs one product per ancestor.
    for (int p = _bones[size_t(i)].parent; p >= 0; p = _bones[size_t(p)].parent)
        m = _bones[size_t(p)].rest.matrix() * m;
    return m;
}

std::unique_ptr<Node3D> Skeleton3D::clone() const {
    auto n = std::make_unique<Skeleton3D>();
    copy_base(*n);
    n->_bones = _bones;
    n->_by_name = _by_name;
    n->_pose = _pose;
    return n;
}

BoneAttachment3D::BoneAttachment3D(std::string name, std::string bone)
    : Node3D(Kind::ATTACHMENT, std::move(name)), _bone(std::move(bone)) {}

// The nearest skeleton above this node is looked up at each call, so moving the attachment
// elsewhere needs no rebinding.
Skeleton3D* BoneAttachment3D::skeleton() const {
    for (Node3D* n = parent(); n; n = n->parent())
        if (Skeleton3D* s = as_skeleton(n)) return s;
    return nullptr;
}

Mat4 BoneAttachment3D::global_matrix() const {
    Skeleton3D* s = skeleton();
    Mat4 local = transform().matrix();
    if (!s) return parent() ? parent()->global_matrix() * local : local;
    int b = s->find_bone(_bone);
    // An unknown bone counts as identity, which places the attachment relative to the skeleton's
    // origin. Without a skeleton, the branch above treats it as a plain node.
    Mat4 bone = b >= 0 ? s->bone_global_pose(b) : Mat4{};
    return s->global_matrix() * bone * local;
}

std::unique_ptr<Node3D> BoneAttachment3D::clone() const {
    auto n = std::make_unique<BoneAttachment3D>();
    copy_base(*n);
    n->_bone = _bone;
    return n;
}

// --- camera and light --------------------------------------------------------------------

Camera3D::Camera3D(std::string name) : Node3D(Kind::CAMERA, std::move(name)) {}

Mat4 Camera3D::view_matrix() const {
    return global_matrix().inverse();
}

Mat4 Camera3D::projection(float aspect) const {
    // `size` is the full height of the view, and the width follows from the aspect. Size 10 at
    // aspect 2 spans -5 to 5 vertically and -10 to 10 across; an aspect of zero or less counts as
    // 1.
    float h = size / 2, w = h * (aspect > 0 ? aspect : 1);
    return Mat4::orthographic(-w, w, -h, h, near_plane, far_plane);
}

std::unique_ptr<Node3D> Camera3D::clone() const {
    auto n = std::make_unique<Camera3D>();
    copy_base(*n);
    n->size = size, n->near_plane = near_plane, n->far_plane = far_plane, n->cull_mask = cull_mask;
    return n;
}

DirectionalLight3D::DirectionalLight3D(std::string name) : Node3D(Kind::LIGHT, std::move(name)) {}

Vec3 DirectionalLight3D::direction() const {
    // The light shines along its node's local -Z axis; normalizing removes any scale inherited
    // from its parents.
    return global_matrix().direction({0, 0, -1}).normalized();
}

std::unique_ptr<Node3D> DirectionalLight3D::clone() const {
    auto n = std::make_unique<DirectionalLight3D>();
    copy_base(*n);
    n->color = color, n->energy = energy;
    return n;
}

// Binds each skinned mesh in the subtree, its root included, to one skeleton. The returned total
// counts a joint again for each mesh that lacks it.
int bind_skins(Node3D& subtree, Skeleton3D* skeleton) {
    int missing = 0;
    subtree.each([&](Node3D& n) {
        MeshInstance3D* m = as_mesh(&n);
        if (m && m->skin()) missing += m->bind_skeleton(skeleton);
    });
    return missing;
}

// --- posing on the CPU -------------------------------------------------------------------

namespace {

// Poses the surface's `positions` (a copy of its own, at the same vertex order) and, when given,
// its `normals` in place: blend shapes weighted, then skinned or placed by the global matrix.
void pose_surface(const MeshInstance3D& mi, const Surface& s, Vec3* positions,
                  std::vector<Vec3>* normals) {
    const MeshArrays& in = s.arrays;
    const size_t n = in.vertex_count();
    // Normals that don't match the vertex count, such as an empty list, are left alone while the
    // positions are still posed.
    if (normals && normals->size() != n) normals = nullptr;
    for (size_t k = 0; k < s.morphs.size(); ++k) {
        float w = mi.blend_weight(k);
        if (w == 0) continue;
        const MorphDeltas& d = s.morphs[k];
        // Deltas are added before any matrix, since they are in the mesh's own space. A shape
        // whose delta count doesn't match the vertices is passed over.
        if (d.positions.size() == n)
            for (size_t i = 0; i < n; ++i) positions[i] += d.positions[i] * w;
        if (normals && d.normals.size() == n)
            for (size_t i = 0; i < n; ++i) (*normals)[i] += d.normals[i] * w;
    }
    std::vector<Mat4> joints;
    // `joints` stays empty unless each vertex has joint indices and weights; an empty list makes
    // the loop below use the node's placement.
    if (mi.skin() && in.joints.size() == n && in.weights.size() == n) mi.skin_matrices(joints);
    Mat4 placed = mi.global_matrix();
    Mat4 normal_of_placed = normals ? placed.inverse() : Mat4{};  // its transpose turns normals
    // Normals need the inverse transpose to stay perpendicular under uneven scale. With x doubled,
    // a slope's normal (1, 1, 0) must become (0.5, 1, 0) before normalizing; the plain matrix
    // would give (2, 1, 0).
    auto turn_normal = [](const Mat4& inv, const Vec3& v) {
        // (M^-1)^T v: the rows of the inverse as columns.
        return Vec3{inv.at(0, 0) * v.x + inv.at(1, 0) * v.y + inv.at(2, 0) * v.z,
                    inv.at(0, 1) * v.x + inv.at(1, 1) * v.y + inv.at(2, 1) * v.z,
                    inv.at(0, 2) * v.x + inv.at(1, 2) * v.y + inv.at(2, 2) * v.z}
            .normalized();
    };
    for (size_t i = 0; i < n; ++i) {
        Mat4 m = placed;
        bool own = true;
        if (!joints.empty()) {
            const Vec4& w = in.weights[i];
            const float ws[4] = {w.x, w.y, w.z, w.w};
            Mat4 sum;
            // Clears the default matrix, which would otherwise be added to the weighted sum.
            for (float& f : sum.m) f = 0;
            for (int k = 0; k < 4; ++k) {
                size_t j = in.joints[i][size_t(k)];
                if (ws[k] == 0 || j >= joints.size()) continue;
                // Blends whole matrices: weights 0.75 and 0.25 give 0.75 of the first joint's
                // matrix plus 0.25 of the second's. The weights are used as stored, without
                // normalizing.
                for (int e = 0; e < 16; ++e) sum.m[e] += joints[j].m[e] * ws[k];
            }
            m = sum;
            own = false;
        }
        positions[i] = m.point(positions[i]);
        if (normals)
            (*normals)[i] = turn_normal(own ? normal_of_placed : m.inverse(), (*normals)[i]);
    }
}

}  // namespace

MeshArrays posed_arrays(const MeshInstance3D& mi, size_t surface) {
    if (!mi.mesh() || surface >= mi.mesh()->surface_count()) return {};
    const Surface& s = mi.mesh()->surface(surface);
    // Works on a copy, so the shared mesh keeps its unposed vertices. The copy's positions, and
    // its normals if present, end up in world space.
    MeshArrays out = s.arrays;
    pose_surface(mi, s, out.positions.data(), &out.normals);
    return out;
}

void posed_positions(const MeshInstance3D& mi, size_t surface, std::vector<Vec3>& out) {
    if (!mi.mesh() || surface >= mi.mesh()->surface_count()) return;
    const Surface& s = mi.mesh()->surface(surface);
    // Appends to `out`, so several surfaces can be gathered in one list. The start is kept as an
    // index because the insert may move the storage; the pointer is taken only afterwards.
    const size_t at = out.size();
    out.insert(out.end(), s.arrays.positions.begin(), s.arrays.positions.end());
    pose_surface(mi, s, out.data() + at, nullptr);
}

// Bounds the posed vertices of visible mesh nodes in world space; instanced meshes are not
// counted. Visibility includes the ancestors of `root`, so a hidden parent above it leaves the box
// as it started.
Aabb posed_aabb(Node3D& root) {
    Aabb box;
    std::vector<Vec3> positions;
    root.each([&](Node3D& n) {
        MeshInstance3D* mi = as_mesh(&n);
        if (!mi || !mi->mesh() || !n.visible_in_tree()) return;
        for (size_t s = 0; s < mi->mesh()->surface_count(); ++s) {
            // posed_positions() appends, so the reused list must be emptied or earlier surfaces
            // would be posed again.
            positions.clear();
            posed_positions(*mi, s, positions);
            Aabb surface_box;
            for (const Vec3& p : positions) surface_box = surface_box.expanded(p);
            box = box.merged(surface_box);
        }
    });
    return box;
}

MeshInstance3D* as_mesh(Node3D* n) {
    // The cast relies on the kind tag that the class's constructor passes to Node3D, so a kind
    // must belong to one class. Null and other kinds give null, which lets callers test and cast
    // in one step.
    return n && n->kind() == Node3D::Kind::MESH ? static_cast<MeshInstance3D*>(n) : nullptr;
}
InstancedMesh3D* as_instanced(Node3D* n) {
    return n && n->kind() == Node3D::Kind::INSTANCED ? static_cast<InstancedMesh3D*>(n) : nullptr;
}
Skeleton3D* as_skeleton(Node3D* n) {
    return n && n->kind() == Node3D::Kind::SKELETON ? static_cast<Skeleton3D*>(n) : nullptr;
}
BoneAttachment3D* as_attachment(Node3D* n) {
    return n && n->kind() == Node3D::Kind::ATTACHMENT ? static_cast<BoneAttachment3D*>(n) : nullptr;
}

}  // namespace engine
