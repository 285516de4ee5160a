/*
 * Gives looks their do-nothing defaults, and puts a shader on a piece in two steps: `material`
 * pairs a new material with a priority, `dress` sets both on the node.
 */
#include "presentation/effects3d/effect_look.h"

#include <algorithm>

#include "engine/log.h"

void EffectLook::pose(int) {
    engine::Log::error("EffectLook: " + class_name() + " does not pose");
}

std::vector<EffectLight> EffectLook::lights_at(int) const { return {}; }

bool EffectLook::cut(engine::Vec2, int) { return false; }

bool EffectLook::hold(engine::Vec2, int, int) { return false; }

PieceMaterial EffectLook::material(engine::Shader& shader, int priority) {
    // An out-of-range priority is pulled to the nearest end: 200 becomes 127.
    return {std::make_shared<engine::Material>(shader),
            std::clamp(priority, LOWEST_PRIORITY, HIGHEST_PRIORITY)};
}

void EffectLook::dress(engine::Node3D& piece, const PieceMaterial& material) {
    if (engine::MeshInstance3D* mesh = engine::as_mesh(&piece)) {
        // A node without a mesh counts as one surface, so override 0 is set even then.
        const size_t surfaces = mesh->mesh() ? mesh->mesh()->surface_count() : 1;
        for (size_t s = 0; s < std::max<size_t>(surfaces, 1); s++) {
            mesh->set_surface_override(s, material.material);
        }
        mesh->set_render_priority(material.priority);
    } else if (engine::InstancedMesh3D* many = engine::as_instanced(&piece)) {
        many->material = material.material;
        many->render_priority = material.priority;
    }
}
