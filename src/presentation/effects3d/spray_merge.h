#pragma once
// Draws the particle batches and flipbook pieces of many looks with few draw calls: each frame,
// after the looks are posed, the pieces of the showing looks that share a mesh, a shader, its
// values, their own values, a render priority and a layer are copied, turned into the effect
// world, as instances of one instanced node, and the pieces themselves are kept from drawing
// (their layers are put aside; a piece whose look sets its layers again is put aside anew). Each copied particle
// carries the number of its look within the node (the last custom value), by which the shader
// finds that look's sight values among the node's arrays; a node takes at most MOST_LOOKS
// looks, more start another node. Pieces that draw only part of their mesh (a packed book's
// shown frame) are merged only with pieces drawing the same part, which the node then draws for
// all of its instances. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math3d.h"
#include "engine/scene3d.h"

class EffectLook;

class SprayMerge : public engine::Node3D {
public:
    static constexpr int MOST_LOOKS = 32;  // the sight arrays' length in the effect shaders

    // A playing look (showing or hidden) and its sight values.
    struct Shown {
        EffectLook* look = nullptr;
        bool clips = false;
        engine::Vec3 sight_at;
        std::array<int32_t, 4> low{};
        std::array<int32_t, 4> high{};
    };

    SprayMerge() : engine::Node3D("SprayMerge") {}
    // Whether a sight of eight words has every tile of its 15 x 15 in sight (bits 0 to 224
    // set), so that clipping by it hides nothing.
    static bool hides_nothing(const int32_t* words);

    // Gathers the batches of the visible ones of these looks (every playing look) into the
    // merged nodes; the layers drawn on go into `used`. A batch of a look left out of the list
    // is forgotten: it must not draw again unless it is a new node.
    void gather(const std::vector<Shown>& shown, uint32_t& used);
    // Every merged node draws nothing (no look shows).
    void clear();
    // The layers a batch draws on when it is merged (its own layers otherwise).
    uint32_t layers_of(const engine::Node3D& batch) const;
    size_t nodes_drawing() const;
    // Visits every merged node that draws.
    template <class Visit> void each(Visit&& visit) {
        for (engine::InstancedMesh3D* node : _nodes)
            if (node->layers && node->instance_count() > 0) visit(static_cast<engine::Node3D&>(*node));
    }

private:
    struct Group {
        std::shared_ptr<engine::Material> material;
        std::shared_ptr<engine::Mesh> mesh;
        engine::ShaderParams own;  // the pieces' own values but the sight ones
        int priority = 0;
        uint32_t layers = 0;
        std::vector<engine::DrawRange> ranges;  // the pieces' own (a packed frame's part of the mesh)
        std::vector<float> rows;
        std::vector<const Shown*> looks;  // in the order of their numbers
    };
    engine::InstancedMesh3D& _node(size_t i);
    void _flush(Group& g, size_t& next);

    std::unordered_map<const engine::Node3D*, uint32_t> _put_aside;  // batch to its layers
    std::vector<engine::InstancedMesh3D*> _nodes;
};
