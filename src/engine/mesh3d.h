#pragma once
// Meshes of the 3D scene: surfaces of vertex arrays (positions, normals, texture coordinates,
// colours, one custom float channel, skin joints and weights) with their blend-shape deltas and
// their material, plus helpers that build arrays at run time (spheres, cylinders, squares,
// smooth normals). Meshes live on the CPU; the 3D renderer mirrors a surface on the GPU when it
// first draws it and again whenever its version changes, so a mesh rebuilt every frame is just
// a mesh whose arrays are set every frame. Meshes are shared by the instances that show them.
//
// Sections: arrays · materials · meshes · building

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/math3d.h"
#include "engine/texture.h"

namespace engine {

// --- arrays ------------------------------------------------------------------------------

// One surface's vertices. Every non-empty channel has one entry per position; indices, when
// present, are triangles into them, in the order given (never re-sorted).
struct MeshArrays {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Vec4> colors;   // linear 0..1, straight alpha
    std::vector<float> custom;  // one free float per vertex (packing marks, ages...)
    std::vector<std::array<uint16_t, 4>> joints;  // skin joints, indices into the skin
    std::vector<Vec4> weights;                    // their weights
    std::vector<uint32_t> indices;                // empty: every three vertices are a triangle

    size_t vertex_count() const { return positions.size(); }
    // The first inconsistency ("the normals do not match the positions"...); "" when sound.
    std::string problem() const;
    Aabb aabb() const;
};

// The position and normal offsets of one blend shape over one surface (empty: no change).
struct MorphDeltas {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
};

// --- materials ---------------------------------------------------------------------------

// The lit material a model file gives a surface: colours in linear light.
struct StandardMaterial {
    std::string name;
    Vec4 base_color = {1, 1, 1, 1};
    std::shared_ptr<Texture> albedo;  // null: white
    std::shared_ptr<Texture> normal;
    std::shared_ptr<Texture> emission;
    TextureFilter filter = TextureFilter::LINEAR;  // how its pictures are sampled
    Vec3 emissive;                 // emission colour (linear)
    float emissive_strength = 1;   // multiplies `emissive`
    bool transparent = false;      // blended, drawn after the solid surfaces
    bool double_sided = false;
    bool unshaded = false;         // the base colour as is, no light
};

// --- meshes ------------------------------------------------------------------------------

class Surface {
public:
    MeshArrays arrays;
    std::vector<MorphDeltas> morphs;               // one per blend shape of the mesh
    std::shared_ptr<StandardMaterial> material;    // null: plain white lit
    std::shared_ptr<Material> shader_material;     // replaces `material` when set

    uint64_t version() const { return _version; }
    void changed() { _version++; }  // arrays or morphs were edited in place
    GpuObjects& gpu() { return _gpu; }              // for the renderer: vertices
    GpuObjects& gpu_indices() { return _gpu_indices; }  // for the renderer: indices
    uint64_t uploaded_version = 0;                  // for the renderer
    bool one_joint = false;  // for the renderer: as uploaded, each vertex weighs its first joint only

private:
    uint64_t _version = 1;
    GpuObjects _gpu;
    GpuObjects _gpu_indices;
};

class Mesh {
public:
    static constexpr size_t MAX_BLEND_SHAPES = 4;  // what the renderer morphs on the GPU

    std::string name;
    std::vector<std::string> blend_shapes;  // names; each surface has deltas for each

    size_t surface_count() const { return _surfaces.size(); }
    Surface& surface(size_t i) { return *_surfaces[i]; }
    const Surface& surface(size_t i) const { return *_surfaces[i]; }
    Surface& add_surface(MeshArrays arrays, std::shared_ptr<StandardMaterial> material = {});
    // Replaces a surface's arrays (a dynamic mesh rebuilt each frame); out of range: ignored.
    void set_arrays(size_t surface, MeshArrays arrays);
    void clear_surfaces() { _surfaces.clear(); }
    int find_blend_shape(const std::string& name) const;  // -1 when absent
    Aabb aabb() const;  // of every surface's positions

private:
    std::vector<std::unique_ptr<Surface>> _surfaces;
};

// A skin: the joints a skinned surface's `joints` index, by bone name, each with the inverse of
// its bind pose (from mesh space to the joint's space).
struct Skin {
    std::vector<std::string> joint_names;
    std::vector<Mat4> inverse_binds;
};

// --- building ----------------------------------------------------------------------------

class MeshBuilder {
public:
    // Normals averaged over every triangle at the same point (vertices sharing a position share
    // one normal), so split seams still shade smoothly.
    static void smooth_normals(MeshArrays& arrays);
    // Flat normals, one per triangle's corner.
    static void face_normals(MeshArrays& arrays);
    // Joins the corners whose every attribute is bit-identical into one indexed vertex (first
    // seen first), the triangles unchanged: the same shape with fewer vertices to shade.
    static void weld(MeshArrays& arrays);
    // A sphere of `rings` bands and `segments` columns around +y, with texture coordinates.
    static MeshArrays uv_sphere(float radius, int rings = 16, int segments = 24);
    // The side of a cylinder around +y from y = 0 to `height`, without caps.
    static MeshArrays open_cylinder(float radius, float height, int sides = 24);
    // A square of `size` in the x-z plane centred on the origin, facing +y, cut into
    // (subdivisions + 1)^2 cells.
    static MeshArrays subdivided_square(float size, int subdivisions = 8);
    // A box from `low` to `high` with flat normals.
    static MeshArrays box(const Vec3& low, const Vec3& high);
    // A quad of 2 x 2 in the x-y plane facing +z (the shared quad of instanced looks).
    static MeshArrays quad(float width = 2, float height = 2);
    static std::shared_ptr<Mesh> mesh_of(MeshArrays arrays, std::shared_ptr<StandardMaterial> m = {});
};

}  // namespace engine
