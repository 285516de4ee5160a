#include "presentation/effects3d/spray_merge.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_set>

#include "presentation/effects3d/effect_look.h"
#include "presentation/effects3d/effect_particles.h"
#include "presentation/effects3d/effect_shaders.h"
#include "presentation/effects3d/flipbook_frames.h"

namespace {

// What tells apart the batches that one node can draw: the shader and its values, the render
// priority and the layers.
void add_bytes(std::string& key, const void* p, size_t n) { key.append(static_cast<const char*>(p), n); }

void add_params(std::string& key, const std::vector<engine::Material::Param>& params, bool sight_too) {
    for (const engine::Material::Param& p : params) {
        if (!sight_too && p.name.rfind("sight_", 0) == 0) continue;
        key += p.name;
        key += char(int(p.kind) + 1);
        add_bytes(key, p.floats.data(), p.floats.size() * sizeof(float));
        add_bytes(key, p.ints.data(), p.ints.size() * sizeof(int32_t));
        add_bytes(key, &p.texture, sizeof p.texture);
    }
}

// What tells apart the pieces that one node can draw: the mesh, the shader and its values, the
// piece's own values but the sight ones, the render priority and the layers.
std::string key_of(const engine::Mesh* mesh, const engine::Material& m, const engine::ShaderParams& own,
                   int priority, uint32_t layers, const std::vector<engine::DrawRange>& ranges) {
    std::string key;
    const engine::Shader* shader = &m.shader();
    add_bytes(key, &mesh, sizeof mesh);
    for (const engine::DrawRange& r : ranges) {
        add_bytes(key, &r.first, sizeof r.first);
        add_bytes(key, &r.count, sizeof r.count);
    }
    key += '/';
    add_bytes(key, &shader, sizeof shader);
    add_bytes(key, &priority, sizeof priority);
    add_bytes(key, &layers, sizeof layers);
    add_params(key, m.params(), true);
    key += '|';
    add_params(key, own.params(), false);
    return key;
}

// Whether every draw range of a piece covers all its instances (the merge joins instances).
bool every_instance(const std::vector<engine::DrawRange>& ranges) {
    for (const engine::DrawRange& r : ranges)
        if (r.first_instance != 0 || r.instances != UINT32_MAX) return false;
    return true;
}

// A piece the merge draws: a particle batch, or a flipbook's slot of one surface drawn by a
// shader material (an instanced slot, with copies, too).
bool mergeable(engine::Node3D& n) {
    if (EffectParticles::is_batch(n)) return true;
    if (!dynamic_cast<const FlipbookFrames*>(n.parent())) return false;
    if (engine::InstancedMesh3D* many = engine::as_instanced(&n))
        return many->material && many->mesh() && every_instance(many->draw_ranges);
    engine::MeshInstance3D* one = engine::as_mesh(&n);
    return one && one->mesh() && one->mesh()->surface_count() == 1 && one->active_material(0) && !one->skin();
}

}  // namespace

bool SprayMerge::hides_nothing(const int32_t* words) {
    for (int w = 0; w < 7; w++)
        if (words[w] != -1) return false;
    return (words[7] & 1) != 0;
}

engine::InstancedMesh3D& SprayMerge::_node(size_t i) {
    while (_nodes.size() <= i) {
        auto node = std::make_unique<engine::InstancedMesh3D>("merged pieces", EffectParticles::quad());
        node->custom_aabb = EffectParticles::BOUNDS;
        _nodes.push_back(&add(std::move(node)));
    }
    return *_nodes[i];
}

uint32_t SprayMerge::layers_of(const engine::Node3D& batch) const {
    if (batch.layers) return batch.layers;
    const auto found = _put_aside.find(&batch);
    return found == _put_aside.end() ? 0 : found->second;
}

size_t SprayMerge::nodes_drawing() const {
    size_t n = 0;
    for (const engine::InstancedMesh3D* node : _nodes) n += node->layers && node->instance_count() > 0;
    return n;
}

void SprayMerge::clear() {
    for (engine::InstancedMesh3D* node : _nodes) {
        node->layers = 0;
        node->set_buffer({});
        node->material.reset();
    }
}

void SprayMerge::_flush(Group& g, size_t& next) {
    if (g.rows.empty()) {
        g.looks.clear();
        return;
    }
    engine::InstancedMesh3D& node = _node(next++);
    node.layers = g.layers;
    node.material = g.material;
    node.set_mesh(g.mesh);
    node.render_priority = g.priority;
    node.draw_ranges = g.ranges;
    node.instance_params = g.own;
    node.set_buffer(g.rows);
    const size_t n = g.looks.size();
    std::vector<float> ats(n * 3);
    std::vector<int32_t> lows(n * 4), highs(n * 4);
    bool clips = false;
    for (size_t i = 0; i < n; i++) {
        const Shown& s = *g.looks[i];
        int32_t words[8];
        std::copy(s.low.begin(), s.low.end(), words);
        std::copy(s.high.begin(), s.high.end(), words + 4);
        clips = clips || (s.clips && !hides_nothing(words));
        ats[i * 3] = s.sight_at.x, ats[i * 3 + 1] = s.sight_at.y, ats[i * 3 + 2] = s.sight_at.z;
        for (int w = 0; w < 4; w++) {
            // A look that is not clipped sees every tile.
            lows[i * 4 + w] = s.clips ? s.low[w] : -1;
            highs[i * 4 + w] = s.clips ? s.high[w] : -1;
        }
    }
    // When no look of the node is clipped, its shader's sightless twin draws the same picture
    // without running the sight test at every pixel.
    if (!clips) node.material = EffectShaders::sightless(g.material);
    node.instance_params.set("sight_clips", int32_t(clips ? 1 : 0));
    node.instance_params.set("sight_many", int32_t(1));
    node.instance_params.set("sight_at", engine::Vec3{});
    node.instance_params.set_floats("sight_ats", ats, 3);
    node.instance_params.set_ints("sight_lows", lows, 4);
    node.instance_params.set_ints("sight_highs", highs, 4);
    g.rows.clear();
    g.looks.clear();
}

void SprayMerge::gather(const std::vector<Shown>& shown, uint32_t& used) {
    std::map<std::string, Group> groups;
    std::vector<std::string> order;  // first seen first, so the draw order is stable
    std::unordered_set<const engine::Node3D*> seen;
    size_t next = 0;
    for (const Shown& s : shown) {
        s.look->each([&](engine::Node3D& n) {
            if (!mergeable(n)) return;
            if (n.layers) _put_aside[&n] = n.layers, n.layers = 0;
            seen.insert(&n);
            if (!n.visible_in_tree()) return;
            engine::InstancedMesh3D* many = engine::as_instanced(&n);
            engine::MeshInstance3D* one = engine::as_mesh(&n);
            if (many && many->instance_count() == 0) return;
            // The material of a slot is shared by the flipbooks for the run and lives while the
            // slot does; the node drops it again before the slot could go.
            std::shared_ptr<engine::Material> material =
                many ? many->material : std::shared_ptr<engine::Material>(std::shared_ptr<engine::Material>(), one->active_material(0));
            const std::shared_ptr<engine::Mesh>& mesh = many ? many->mesh() : one->mesh();
            const int priority = many ? many->render_priority : one->render_priority();
            const uint32_t layers = _put_aside[&n];
            const std::vector<engine::DrawRange>& ranges = many ? many->draw_ranges : one->draw_ranges;
            std::string key = key_of(mesh.get(), *material, n.instance_params, priority, layers, ranges);
            auto [it, fresh] = groups.try_emplace(key);
            Group& g = it->second;
            if (fresh) {
                g.material = std::move(material);
                g.mesh = mesh;
                g.priority = priority;
                g.layers = layers;
                g.ranges = ranges;
                g.own = engine::ShaderParams{};
                for (const engine::Material::Param& p : n.instance_params.params()) {
                    if (p.name.rfind("sight_", 0) == 0) continue;
                    if (p.kind == engine::Material::Kind::INT) g.own.set_ints(p.name, p.ints, p.components);
                    else if (p.kind == engine::Material::Kind::FLOAT) g.own.set_floats(p.name, p.floats, p.components);
                }
                order.push_back(key);
            }
            if (g.looks.empty() || g.looks.back() != &s) {
                if (int(g.looks.size()) == MOST_LOOKS) _flush(g, next);
                g.looks.push_back(&s);
            }
            const float number = float(g.looks.size() - 1);
            const engine::Mat4 to_world = n.global_matrix();
            if (one) {
                const engine::Mat4& m = to_world;
                const float row[20] = {m.at(0, 0), m.at(0, 1), m.at(0, 2), m.at(0, 3),
                                       m.at(1, 0), m.at(1, 1), m.at(1, 2), m.at(1, 3),
                                       m.at(2, 0), m.at(2, 1), m.at(2, 2), m.at(2, 3),
                                       1, 1, 1, 1, 0, 0, 0, number};
                g.rows.insert(g.rows.end(), std::begin(row), std::end(row));
            } else {
                const std::vector<float>& rows = many->buffer();
                const size_t stride = engine::InstancedMesh3D::FLOATS_PER_INSTANCE;
                for (size_t i = 0; i + stride <= rows.size(); i += stride) {
                    const float* r = &rows[i];
                    // The instance's axes and origin, by rows, taken into the effect world.
                    const engine::Vec3 x = to_world.direction({r[0], r[4], r[8]});
                    const engine::Vec3 y = to_world.direction({r[1], r[5], r[9]});
                    const engine::Vec3 z = to_world.direction({r[2], r[6], r[10]});
                    const engine::Vec3 o = to_world.point({r[3], r[7], r[11]});
                    const float row[20] = {x.x, y.x, z.x, o.x, x.y, y.y, z.y, o.y, x.z, y.z, z.z, o.z,
                                           r[12], r[13], r[14], r[15], r[16], r[17], r[18], number};
                    g.rows.insert(g.rows.end(), std::begin(row), std::end(row));
                }
            }
            used |= layers;
        });
    }
    for (const std::string& key : order) _flush(groups[key], next);
    for (size_t i = next; i < _nodes.size(); i++) {
        _nodes[i]->layers = 0;
        _nodes[i]->set_buffer({});
        _nodes[i]->material.reset();
    }
    // Batches of freed looks are forgotten; those of looks that only hide stay put aside.
    for (auto it = _put_aside.begin(); it != _put_aside.end();) {
        it = seen.count(it->first) ? std::next(it) : _put_aside.erase(it);
    }
}
