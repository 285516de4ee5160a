#pragma once
// Geometry of looks that is neither a flipbook nor a particle. `EffectMeshes` makes, once for
// the run, the solid meshes looks instance many times (a rough rock, a smooth ball and three
// bent tubes: thorn, root, branch) and reads the weapons thrown as whole pieces from the outfits'
// equipment models with their colour pictures. `EffectSketch` is a mesh of vertex-coloured
// triangles a look rebuilds each frame (ribbons, flat rings, small diamonds, free triangles and
// quads). Each mesh is in its own units: spheres of radius 1, tubes of length 1 from their foot
// at the origin. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/math3d.h"
#include "engine/mesh3d.h"
#include "engine/scene3d.h"
#include "engine/texture.h"
#include "presentation/effects3d/effect_look.h"

class EffectMeshes {
public:
    static constexpr int ROCK_SEGMENTS = 14, ROCK_RINGS = 8;
    static constexpr double ROCK_ROUGHNESS = 0.22;
    static constexpr double ROCK_BUMPS = 1.7;
    static constexpr int ROCK_SEED = 7;
    static constexpr const char* PIECES_DIR = "assets/outfits/equipment/";
    static constexpr int BALL_SEGMENTS = 12, BALL_RINGS = 6;
    static constexpr int SPROUT_SIDES = 6, SPROUT_RINGS = 7;
    static constexpr double THORN_FOOT = 0.18, THORN_BEND = 0.22;
    static constexpr double ROOT_FOOT = 0.1, ROOT_BEND = 0.6, ROOT_POINT = 0.25;
    static constexpr double BRANCH_FOOT = 0.09, BRANCH_POINT = 0.2;

    static std::shared_ptr<engine::Mesh> rock();
    static std::shared_ptr<engine::Mesh> ball();
    static std::shared_ptr<engine::Mesh> thorn();
    static std::shared_ptr<engine::Mesh> root();
    static std::shared_ptr<engine::Mesh> branch();
    // The tube rule: a centreline of length 1 bending toward x by bend x 90 degrees, its radius
    // going from the foot toward foot x tip share.
    static engine::MeshArrays tube(double foot, double bend, double tip);
    // The same rule at a chosen detail: `sides` corners round, `rings` steps along. A pointed
    // tube (tip 0) closes in a cone: its last ring's halves of no area are left out.
    static engine::MeshArrays tube(double foot, double bend, double tip, int sides, int rings);

private:
    static engine::MeshArrays tube_of(double foot, double bend, double tip, int sides, int rings, bool cone);

public:

    // Where the pieces are read from (the data root); set once by the owner of the looks.
    static void use_paths(const engine::Paths& paths);
    // The piece model "assets/outfits/equipment/<name>.glb" (centred on its bounds, or hanging
    // with its top at height 0); null after logging when the model is missing or holds no mesh.
    static std::shared_ptr<engine::Mesh> piece(const std::string& name, bool centred = false);
    static std::shared_ptr<engine::Texture> piece_colours(const std::string& name);
};

class EffectSketch {
public:
    static constexpr double NO_SIDE = 1e-09;

    explicit EffectSketch(uint32_t layer, int priority = 0, bool linear_colours = false);

    std::unique_ptr<engine::MeshInstance3D> drawn_node;  // until the owner takes it
    engine::MeshInstance3D* drawn = nullptr;

    void clear();
    void tri(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec4 ca, engine::Vec4 cb, engine::Vec4 cc);
    void quad(engine::Vec3 a, engine::Vec3 b, engine::Vec3 c, engine::Vec3 d, engine::Vec4 ca, engine::Vec4 cb,
              engine::Vec4 cc, engine::Vec4 cd);
    void ribbon(const std::vector<engine::Vec3>& points, const std::vector<float>& widths, engine::Vec4 tint,
                const std::vector<float>& alphas, engine::Vec3 up = {0, 1, 0});
    void ring(engine::Vec3 middle, float inner, float outer, engine::Vec4 tint, float inner_alpha,
              float outer_alpha, int segments);
    void grain(engine::Vec3 middle, float radius, engine::Vec4 tint, engine::Vec3 stretch = {});
    // Replaces the mesh's content with the triangles drawn since the last clear.
    void commit();
    size_t triangles() const { return _points.size() / 3; }

private:
    std::shared_ptr<engine::Mesh> _mesh;
    std::vector<engine::Vec3> _points;
    std::vector<engine::Vec4> _colours;
};
