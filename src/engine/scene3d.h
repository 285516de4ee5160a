#pragma once
// The 3D scene, kept on the CPU so that posing and effect logic run and are tested without a
// GPU: a tree of named nodes with local transforms and visibility. Kinds of node: plain groups,
// mesh instances (per-surface material overrides, blend-shape weights, a skin bound to a
// skeleton), instanced meshes (one flat buffer of 20 floats per instance), skeletons (bones with
// rest, local and global poses), bone attachments (follow a bone), cameras and directional
// lights. Any node may carry per-node shader parameters, cull layers and "extras" read from its
// model file, and a clip player that poses its subtree. The renderer only reads it.
//
// Sections: parameters and extras · nodes · meshes · skeletons · camera and light · posing on
// the CPU

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/canvas.h"
#include "engine/math3d.h"
#include "engine/mesh3d.h"

namespace engine {

class ClipPlayer;
class Skeleton3D;

// --- parameters and extras ---------------------------------------------------------------

// Named shader parameter values of one node ("instance" uniforms): set on every surface the
// node draws, after its material's own. Same kinds as Material's.
class ShaderParams {
public:
    void set(std::string_view name, float v) { set_floats(name, {&v, 1}, 1); }
    void set(std::string_view name, int32_t v) { set_ints(name, {&v, 1}, 1); }
    void set(std::string_view name, bool v) { set(name, int32_t(v ? 1 : 0)); }
    void set(std::string_view name, const Vec3& v) { set_floats(name, {&v.x, 3}, 3); }
    void set(std::string_view name, const Vec4& v) { set_floats(name, {&v.x, 4}, 4); }
    void set_floats(std::string_view name, std::span<const float> values, int components);
    void set_ints(std::string_view name, std::span<const int32_t> values, int components);
    const Material::Param* find(std::string_view name) const;
    const std::vector<Material::Param>& params() const { return _params; }
    bool empty() const { return _params.empty(); }

private:
    Material::Param& slot(std::string_view name);
    std::vector<Material::Param> _params;
};

// One value of a node's "extras": a number, a string, a list of numbers or a list of pairs.
struct ExtraValue {
    enum class Kind { NUMBER, TEXT, LIST, PAIRS };
    Kind kind = Kind::NUMBER;
    double number = 0;
    bool integral = false;        // NUMBER / LIST: every number is a whole int32
    std::string text;
    std::vector<double> numbers;  // LIST
    std::vector<Vec2> pairs;      // PAIRS: lists of two numbers
};

class NodeExtras {
public:
    std::map<std::string, ExtraValue, std::less<>> values;
    bool has(std::string_view key) const { return values.find(key) != values.end(); }
    int64_t integer(std::string_view key, int64_t fallback = 0) const;
    double number(std::string_view key, double fallback = 0) const;
    std::vector<double> numbers(std::string_view key) const;  // empty unless a LIST
    std::vector<int32_t> ints(std::string_view key) const;    // empty unless an integral LIST
    std::vector<Vec2> pairs(std::string_view key) const;      // empty unless PAIRS
};

// --- nodes -------------------------------------------------------------------------------

class Node3D {
public:
    enum class Kind { PLAIN, MESH, INSTANCED, SKELETON, ATTACHMENT, CAMERA, LIGHT };
    static constexpr uint32_t ALL_LAYERS = 0xffffffffu;

    explicit Node3D(std::string name = {});
    virtual ~Node3D();
    Node3D(const Node3D&) = delete;
    Node3D& operator=(const Node3D&) = delete;
    Kind kind() const { return _kind; }

    const std::string& name() const { return _name; }
    void set_name(std::string name) { _name = std::move(name); }

    // Transform, relative to the parent.
    const Transform3D& transform() const { return _transform; }
    void set_transform(const Transform3D& t) { _transform = t; }
    void set_position(const Vec3& p) { _transform.position = p; }
    void set_rotation(const Quat& q) { _transform.rotation = q; }
    void set_scale(const Vec3& s) { _transform.scale = s; }
    // Where this node is in the space of the tree's root (bone attachments follow their bone).
    virtual Mat4 global_matrix() const;

    void set_visible(bool visible) { _visible = visible; }
    bool visible() const { return _visible; }
    bool visible_in_tree() const;  // this and every ancestor visible

    // Tree. Children are owned; a taken child keeps its own subtree.
    Node3D* parent() const { return _parent; }
    size_t child_count() const { return _children.size(); }
    Node3D& child(size_t i) const { return *_children[i]; }
    template <class T>
    T& add(std::unique_ptr<T> node) {
        T& ref = *node;
        adopt(std::move(node));
        return ref;
    }
    Node3D& add_child(std::string name = {}) { return add(std::make_unique<Node3D>(std::move(name))); }
    std::unique_ptr<Node3D> take_child(Node3D& child);  // null when not a child
    void remove_child(Node3D& child) { take_child(child); }
    Node3D* find(std::string_view name);  // this node or the first below, depth first
    const Node3D* find(std::string_view name) const;
    Skeleton3D* find_skeleton();                 // the first skeleton at or below this node
    void each(const std::function<void(Node3D&)>& visit);  // this and every descendant

    // A deep copy of this subtree without its clip players; skins and attachments that refer
    // to a skeleton inside the subtree refer to the copy's.
    std::unique_ptr<Node3D> duplicate() const;

    uint32_t layers = 1;  // cull layers: drawn by cameras whose mask shares a bit
    ShaderParams instance_params;
    NodeExtras extras;

    // The clip player posing this subtree, if any (a model's root carries its file's clips).
    ClipPlayer* clips() const { return _clips.get(); }
    ClipPlayer& set_clips(std::unique_ptr<ClipPlayer> player);
    std::unique_ptr<ClipPlayer> take_clips();

protected:
    Node3D(Kind kind, std::string name);
    // A copy of this node alone (no children), of the same kind.
    virtual std::unique_ptr<Node3D> clone() const;
    void copy_base(Node3D& to) const;

private:
    void adopt(std::unique_ptr<Node3D> node);
    Kind _kind = Kind::PLAIN;
    std::string _name;
    Transform3D _transform;
    bool _visible = true;
    Node3D* _parent = nullptr;
    std::vector<std::unique_ptr<Node3D>> _children;
    std::unique_ptr<ClipPlayer> _clips;
};

// --- meshes ------------------------------------------------------------------------------

// One part of a mesh node's drawing: `count` indices from `first` of each surface (vertices when
// the surface has no indices), and of an instanced mesh `instances` instances from
// `first_instance`; both cut to what the surface and the buffer hold. A node with parts draws
// only those, one draw each (a packed mesh showing one of its frames, or each run of instances
// showing one frame, skips the vertices of the rest).
struct DrawRange {
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t first_instance = 0;
    uint32_t instances = UINT32_MAX;
    bool operator==(const DrawRange&) const = default;
};

class MeshInstance3D : public Node3D {
public:
    explicit MeshInstance3D(std::string name = {}, std::shared_ptr<Mesh> mesh = {});
    const std::shared_ptr<Mesh>& mesh() const { return _mesh; }
    void set_mesh(std::shared_ptr<Mesh> mesh);

    // A material for surface i that replaces the surface's own (null: the surface's own).
    void set_surface_override(size_t surface, std::shared_ptr<Material> material);
    Material* surface_override(size_t surface) const;
    // The material drawing surface i: the override, else the surface's shader material; null
    // means the surface's standard material.
    Material* active_material(size_t surface) const;

    // Blend-shape weights, one per blend shape of the mesh (0 at first).
    void set_blend_weight(size_t shape, float weight);
    bool set_blend_weight(std::string_view shape, float weight);  // false: no such shape
    float blend_weight(size_t shape) const;
    const std::vector<float>& blend_weights() const { return _weights; }

    // Skinning: the skin names the joints; binding finds each by name among a skeleton's
    // bones. Gives the number of joints the skeleton lacks (they stay at the mesh's rest).
    void set_skin(std::shared_ptr<const Skin> skin) { _skin = std::move(skin); }
    const std::shared_ptr<const Skin>& skin() const { return _skin; }
    int bind_skeleton(Skeleton3D* skeleton);
    Skeleton3D* skeleton() const { return _skeleton; }
    const std::vector<int>& joint_bones() const { return _joint_bones; }
    // The joint matrices for skinning, in the space of the skeleton's parent chain up to the
    // root: skeleton global * bone global pose * inverse bind; identity for unbound joints.
    void skin_matrices(std::vector<Mat4>& out) const;

    int render_priority() const { return _priority; }
    void set_render_priority(int p);  // clamped to -128..127; orders transparent draws
    std::vector<DrawRange> draw_ranges;  // empty: every index of every surface

protected:
    std::unique_ptr<Node3D> clone() const override;

private:
    friend class Node3D;
    std::shared_ptr<Mesh> _mesh;
    std::vector<std::shared_ptr<Material>> _overrides;
    std::vector<float> _weights;
    std::shared_ptr<const Skin> _skin;
    Skeleton3D* _skeleton = nullptr;
    std::vector<int> _joint_bones;
    int _priority = 0;
};

// Many copies of one mesh drawn at once. Each instance is 20 floats of one flat buffer: a 3 x 4
// transform by rows (x axis, y axis, z axis, origin as the fourth column of each row), an RGBA
// colour and 4 custom floats, all read by the shader as data. Drawn without culling inside
// its own bounding box.
class InstancedMesh3D : public Node3D {
public:
    static constexpr size_t FLOATS_PER_INSTANCE = 20;
    static constexpr size_t MAX_INSTANCES = 1 << 16;

    explicit InstancedMesh3D(std::string name = {}, std::shared_ptr<Mesh> mesh = {});
    const std::shared_ptr<Mesh>& mesh() const { return _mesh; }
    void set_mesh(std::shared_ptr<Mesh> mesh) { _mesh = std::move(mesh); }
    std::shared_ptr<Material> material;  // draws every surface; null: the surfaces' own

    // The instances: buffer.size() / 20 of them (a partial tail and any past MAX_INSTANCES are
    // dropped).
    void set_buffer(std::span<const float> buffer);
    const std::vector<float>& buffer() const { return _buffer; }
    size_t instance_count() const { return _buffer.size() / FLOATS_PER_INSTANCE; }
    uint64_t buffer_version() const { return _version; }
    // Writes one instance (ignored out of range).
    void set_instance(size_t i, const Mat4& transform, const Vec4& color, const Vec4& custom);
    Aabb custom_aabb;  // the box the instances stay in

    GpuObjects& gpu() { return _gpu; }  // for the renderer: the instance buffer
    uint64_t uploaded_version = 0;      // for the renderer
    int render_priority = 0;
    std::vector<DrawRange> draw_ranges;  // empty: the whole mesh for every instance

protected:
    std::unique_ptr<Node3D> clone() const override;

private:
    std::shared_ptr<Mesh> _mesh;
    std::vector<float> _buffer;
    uint64_t _version = 1;
    GpuObjects _gpu;
};

// --- skeletons ---------------------------------------------------------------------------

// Bones by name and parent (a parent comes before its children), each with a rest pose and a
// local pose relative to its parent bone. Global poses, in the skeleton node's space, are
// computed on demand once after any local pose changed.
class Skeleton3D : public Node3D {
public:
    static constexpr int MAX_BONES = 256;
    struct Bone {
        std::string name;
        int parent = -1;
        Transform3D rest;
    };

    explicit Skeleton3D(std::string name = {});
    // Adds a bone; -1 when the parent is not an earlier bone, the name is taken or the
    // skeleton is full.
    int add_bone(const std::string& name, int parent, const Transform3D& rest);
    int bone_count() const { return int(_bones.size()); }
    const Bone& bone(int i) const { return _bones[size_t(i)]; }
    int find_bone(std::string_view name) const;  // -1 when absent
    int bone_parent(int i) const { return valid(i) ? _bones[size_t(i)].parent : -1; }

    const Transform3D& bone_pose(int i) const;  // the rest for a bone out of range
    void set_bone_pose(int i, const Transform3D& pose);
    void set_bone_pose_position(int i, const Vec3& p);
    void set_bone_pose_rotation(int i, const Quat& q);
    void set_bone_pose_scale(int i, const Vec3& s);
    void reset_pose();  // every bone to its rest
    const std::vector<Transform3D>& pose() const { return _pose; }  // every local pose
    // Sets every local pose at once (from a sampled or blended pose); extra entries are
    // ignored, missing ones leave their bones as they were.
    void set_pose(std::span<const Transform3D> pose);
    const Transform3D& bone_rest(int i) const;
    Mat4 bone_global_pose(int i) const;  // in skeleton space
    Mat4 bone_global_rest(int i) const;
    const std::vector<Mat4>& global_poses() const;  // all of them, computed at once

protected:
    std::unique_ptr<Node3D> clone() const override;

private:
    bool valid(int i) const { return i >= 0 && i < int(_bones.size()); }
    std::vector<Bone> _bones;
    std::unordered_map<std::string, int> _by_name;
    std::vector<Transform3D> _pose;
    mutable std::vector<Mat4> _global;
    mutable bool _dirty = true;
};

// A node that follows one bone of the skeleton it hangs under (at any depth), with its own
// transform as a placement relative to the bone.
class BoneAttachment3D : public Node3D {
public:
    explicit BoneAttachment3D(std::string name = {}, std::string bone = {});
    const std::string& bone_name() const { return _bone; }
    void set_bone_name(std::string bone) { _bone = std::move(bone); }
    Skeleton3D* skeleton() const;  // the nearest skeleton above
    Mat4 global_matrix() const override;

protected:
    std::unique_ptr<Node3D> clone() const override;

private:
    std::string _bone;
};

// --- camera and light --------------------------------------------------------------------

// An orthographic camera looking along its -z axis: `size` is the picture's vertical extent in
// scene units; the width follows the aspect ratio of the picture it renders.
class Camera3D : public Node3D {
public:
    explicit Camera3D(std::string name = {});
    float size = 2;
    float near_plane = 0.05f;
    float far_plane = 40;
    uint32_t cull_mask = ALL_LAYERS;
    Mat4 view_matrix() const;  // the inverse of its global matrix
    Mat4 projection(float aspect) const;

protected:
    std::unique_ptr<Node3D> clone() const override;
};

// A directional light shining along its -z axis.
class DirectionalLight3D : public Node3D {
public:
    explicit DirectionalLight3D(std::string name = {});
    Vec3 color = {1, 1, 1};
    float energy = 1;
    Vec3 direction() const;  // where the light goes, in root space

protected:
    std::unique_ptr<Node3D> clone() const override;
};

// Binds every skinned mesh instance at or below `subtree` to `skeleton` by bone name (a worn
// piece put on a figure: skinned meshes follow their skeleton wherever they hang in the tree).
// Gives the number of joints the skeleton lacks, over all of them.
int bind_skins(Node3D& subtree, Skeleton3D* skeleton);

// --- posing on the CPU -------------------------------------------------------------------

// A surface as it is drawn now, computed on the CPU (no GPU needed): blend shapes weighted,
// then skinned by its skeleton's pose or placed by the node's global matrix, positions and
// normals in the space of the tree's root; every other channel copied. Empty out of range.
MeshArrays posed_arrays(const MeshInstance3D& mesh, size_t surface);
// The positions alone of posed_arrays (the same values), appended to `out`: nothing else of the
// surface is copied. Nothing out of range.
void posed_positions(const MeshInstance3D& mesh, size_t surface, std::vector<Vec3>& out);
// The box around every posed vertex of the visible mesh instances at or below `root`, in the
// space of the tree's root (empty when there are none).
Aabb posed_aabb(Node3D& root);

// Casts without checks beyond the kind (null when the kind differs).
MeshInstance3D* as_mesh(Node3D* node);
InstancedMesh3D* as_instanced(Node3D* node);
Skeleton3D* as_skeleton(Node3D* node);
BoneAttachment3D* as_attachment(Node3D* node);

}  // namespace engine
