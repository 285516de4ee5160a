/*
 * Lays a flipbook's frames into reusable mesh slots and hands out the cached materials they wear.
 * show_frame turns an index into a piece list, _lay walks the slots and _place fills one of them;
 * for packed art _draw_mark then narrows the slot to one frame's triangles. _laid points at the
 * pieces last placed, inside lists that _art keeps alive, and both _place and hide_copies depend
 * on those pointers to see what changed or to lay a slot again.
 */
#include "presentation/effects3d/flipbook_frames.h"

#include <algorithm>

#include "engine/log.h"
#include "presentation/effects3d/effect_shaders.h"
#include "presentation/effects3d/pack_ranges.h"

namespace {

// A word that is not found gets index 0, so it shares cache entries with the first layer name.
int layer_index(const std::string& layer) {
    for (int i = 0; i < 3; i++) {
        if (FlipbookArt::LAYER_NAMES[i] == layer) return i;
    }
    return 0;
}

// Multiplied on the left of a piece's matrix, this scales its offset as well as its size from
// tiles to look units.
const engine::Mat4& units() {
    static const engine::Mat4 m = engine::Mat4::scaling({FlipbookFrames::TILE, FlipbookFrames::TILE, FlipbookFrames::TILE});
    return m;
}

}  // namespace

uint32_t FlipbookFrames::layer_of(const std::string& layer) {
    return layer == "tras" ? EffectLook::GROUND : EffectLook::AIR;
}

// Orders run from 0 to 126, so the other layers take priorities -127 to -1 and stay below "pedra",
// which starts at 0.
int FlipbookFrames::base_of(const std::string& layer) { return layer == "pedra" ? 0 : -127; }

bool FlipbookFrames::pivoted(const std::vector<engine::Vec2>& pivots) {
    return pivots.size() > 1 || (pivots.size() == 1 && !(pivots.front() == engine::Vec2{}));
}

const PieceMaterial* FlipbookFrames::material_of(const std::string& layer, int order, bool solid,
                                                 bool one_render, bool shown_colors, bool packed,
                                                 const std::vector<engine::Vec2>& pivots) {
    if (order < 0 || order >= MOST_PARTS || (solid && one_render && packed)) return nullptr;
    if (packed && !(solid && one_render) && pivoted(pivots)) {
        // The recursive call passes no pivots, so it falls through to the plain packed material
        // that the copy is made from.
        const PieceMaterial* base = material_of(layer, order, solid, one_render, shown_colors, true);
        if (!base) return nullptr;
        // Pivots past the shaders' arrays are not read (the art refuses more at read).
        std::vector<float> flat;
        // Two pivots become four floats, x before y, and pivot_count is then 4 / 2 = 2.
        for (size_t i = 0; i < pivots.size() && i < size_t(FlipbookArt::MOST_PIVOTS); i++) {
            flat.push_back(pivots[i].x);
            flat.push_back(pivots[i].y);
        }
        // The base's address can serve as a key because std::map does not move its entries. For
        // the same reason the pointers returned from these caches stay valid as more materials are
        // added.
        static std::map<std::pair<const PieceMaterial*, std::vector<float>>, PieceMaterial> pivoted_copies;
        auto it = pivoted_copies.find({base, flat});
        if (it == pivoted_copies.end()) {
            PieceMaterial m = EffectLook::material(base->material->shader(), base->priority);
            // Float and int parameters are carried over from the base, then the pivots are set on
            // top.
            for (const engine::Material::Param& p : base->material->params()) {
                if (p.kind == engine::Material::Kind::FLOAT) m.material->set_floats(p.name, p.floats, p.components);
                if (p.kind == engine::Material::Kind::INT) m.material->set_ints(p.name, p.ints, p.components);
            }
            m.material->set_floats("pivots", flat, 2);
            m.material->set("pivot_count", int32_t(flat.size() / 2));
            it = pivoted_copies.emplace(std::pair{base, flat}, m).first;
        }
        return &it->second;
    }
    static std::map<std::tuple<int, int, int, int>, PieceMaterial> plain;
    static std::map<int, PieceMaterial> opaque;
    // Layer and order do not enter this key: opaque one-render pieces share priority 0 and differ
    // by shown_colors alone.
    if (solid && one_render) {
        auto it = opaque.find(int(shown_colors));
        if (it == opaque.end()) {
            PieceMaterial m = EffectLook::material(EffectShaders::flipbook_opaque(), 0);
            m.material->set("shown_colors", shown_colors);
            it = opaque.emplace(int(shown_colors), m).first;
        }
        return &it->second;
    }
    // The last number holds two flags: shown_colors adds 1 and packed adds 2, so a packed piece
    // without shown colours gives 2 and one with them gives 3.
    const std::tuple<int, int, int, int> key = {layer_index(layer), order, int(solid), int(shown_colors) + 2 * int(packed)};
    auto it = plain.find(key);
    if (it == plain.end()) {
        engine::Shader& shader = packed ? (solid ? EffectShaders::flipbook_solid_packed() : EffectShaders::flipbook_packed())
                                        : (solid ? EffectShaders::flipbook_solid() : EffectShaders::flipbook());
        // A solid piece ignores its layer's base: order 5 gives priority 5 when solid, but -122 on
        // a layer whose base is -127.
        PieceMaterial m = EffectLook::material(shader, (solid ? 0 : base_of(layer)) + order);
        m.material->set("shown_colors", shown_colors);
        it = plain.emplace(key, m).first;
    }
    return &it->second;
}

FlipbookFrames::FlipbookFrames(std::shared_ptr<const FlipbookArt> art, int order,
                               std::vector<engine::Mat4> turns, bool under)
    : engine::Node3D("FlipbookFrames"), _art(std::move(art)), _order(std::clamp(order, 0, MOST_PARTS - 1)),
      _turns(std::move(turns)), _under(under || _art->under_figures) {
    // There is a slot for the largest frame, so showing a frame creates no nodes. The slot's kind
    // is settled here by whether turns were given, and _place relies on that to choose its branch.
    for (int i = 0; i < _art->most_pieces; i++) {
        std::unique_ptr<engine::Node3D> slot;
        if (_turns.empty()) slot = std::make_unique<engine::MeshInstance3D>("slot");
        else slot = std::make_unique<engine::InstancedMesh3D>("slot");
        slot->set_visible(false);
        _slots.push_back(&add(std::move(slot)));
    }
    _laid.assign(_slots.size(), nullptr);
}

void FlipbookFrames::show_frame(int index) {
    const int count = _art->pack > 0 ? _art->frames : int(_art->pieces.size());
    // An index out of range becomes -1, which hides the slots.
    if (index < 0 || index >= count) index = -1;
    if (index == _shown) return;
    // With a pack of 4, frame 6 lies in list 1 at mark 2. Going on to frame 7 keeps list 1, so the
    // meshes stay and just the mark changes.
    const int list = index < 0 ? -1 : _art->pack > 0 ? index / _art->pack : index;
    if (list != _held) {
        _lay(list);
        _held = list;
    }
    if (_art->pack > 0 && index >= 0) {
        const int mark = index % _art->pack;
        for (size_t i = 0; i < _slots.size(); i++) {
            if (!_slots[i]->visible()) continue;
            _slots[i]->instance_params.set("frame_in_pack", int32_t(mark));
            _slots[i]->instance_params.set("pack_width", int32_t(_art->pack));
            _draw_mark(i, mark);
        }
    }
    _shown = index;
}

void FlipbookFrames::_lay(int list) {
    static const std::vector<FlipbookArt::Piece> none;
    const std::vector<FlipbookArt::Piece>& pieces =
        list >= 0 && list < int(_art->pieces.size()) ? _art->pieces[size_t(list)] : none;
    // A hidden slot keeps its _laid entry, so when it is shown again _place can still skip a
    // material that has not changed.
    for (size_t i = 0; i < _slots.size(); i++) {
        if (i >= pieces.size()) {
            if (_slots[i]->visible()) _slots[i]->set_visible(false);
            continue;
        }
        _slots[i]->set_visible(true);
        _place(i, pieces[i]);
    }
}

void FlipbookFrames::_place(size_t i, const FlipbookArt::Piece& piece) {
    const FlipbookArt::Piece* before = _laid[i];
    engine::Node3D& slot = *_slots[i];
    if (engine::MeshInstance3D* mesh = engine::as_mesh(&slot)) {
        mesh->set_mesh(piece.mesh);
        if (!before || !(before->at == piece.at)) {
            slot.set_transform(engine::Transform3D::from_matrix(units() * piece.at));
        }
    } else if (engine::InstancedMesh3D* many = engine::as_instanced(&slot)) {
        many->set_mesh(piece.mesh);
        std::vector<float> buffer(_turns.size() * engine::InstancedMesh3D::FLOATS_PER_INSTANCE, 0.0f);
        many->set_buffer(buffer);
        // Copies are rewritten at each placing, since _hidden may have changed while the piece did
        // not. A hidden copy is scaled to nothing rather than removed, which keeps the numbering
        // of the others.
        for (size_t k = 0; k < _turns.size(); k++) {
            const bool hidden = std::find(_hidden.begin(), _hidden.end(), int(k)) != _hidden.end();
            const engine::Mat4 m = hidden ? engine::Mat4::scaling({0, 0, 0}) * units() * piece.at
                                          : _turns[k] * units() * piece.at;
            many->set_instance(k, m, {1, 1, 1, 1}, {0, 0, 0, 0});
        }
        many->custom_aabb = {{-12, -1, -12}, {24, 14, 24}};
    }
    // The other arguments of material_of are fixed for this node's life, so layer and solid are
    // enough to tell when to dress again.
    if (!before || before->layer != piece.layer || before->solid != piece.solid) {
        const PieceMaterial* m = material_of(piece.layer, _order, piece.solid, _art->one_render,
                                             _art->shown_colors, _art->pack > 0, _art->pivots);
        if (m) EffectLook::dress(slot, *m);
        slot.layers = _under ? EffectLook::GROUND : layer_of(piece.layer);
    }
    _laid[i] = &piece;
}

// Only the shown frame's triangles are drawn (the shaders still drop any other frame's).
void FlipbookFrames::_draw_mark(size_t i, int mark) {
    if (!_laid[i]) return;
    const std::vector<engine::DrawRange>& marks = PackRanges::of(_laid[i]->mesh, _art->pack);
    std::vector<engine::DrawRange> ranges;
    // Without marks the slot receives an empty list, which also clears ranges left by its previous
    // mesh.
    if (!marks.empty()) ranges.push_back(PackRanges::spanning(marks, mark, mark));
    if (engine::MeshInstance3D* mesh = engine::as_mesh(_slots[i])) mesh->draw_ranges = std::move(ranges);
    else if (engine::InstancedMesh3D* many = engine::as_instanced(_slots[i])) many->draw_ranges = std::move(ranges);
}

void FlipbookFrames::hide_copies(const std::vector<int>& copies) {
    if (copies == _hidden) return;
    // The new list must be stored before the loop, because _place reads _hidden. Slots hidden now
    // pick it up when they are next laid.
    _hidden = copies;
    for (size_t i = 0; i < _slots.size(); i++) {
        if (_laid[i] && _slots[i]->visible()) _place(i, *_laid[i]);
    }
}
