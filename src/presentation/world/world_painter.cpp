/*
 * Turns the tiles of the map into draw lists: quads for ground, borders and everything else, plus
 * sheets, lights, glows and tufts gathered in a TileDraw. `begin` has to run first in a frame,
 * because it fixes the camera and the time and works out the creature motions, seats and fallen
 * bodies that the tile painting reads. `paint_tile` then builds one tile from the bottom up,
 * sending its items through `_paint_item`, which tries several kinds of art and ends at a plain
 * coloured box. Plate, blending and material state is kept in members while a tile is painted, so
 * tiles are painted one after another. Records of lying corpses outlive the frame and link a
 * creature's death clip to the corpse item that replaces it.
 */
#include "presentation/world/world_painter.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/text.h"
#include "model/step_duration.h"
#include "presentation/world/effect_painter.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/ground_details.h"
#include "presentation/world/light_map.h"
#include "presentation/world/outfit_figures.h"
#include "presentation/world/wall_stage.h"
#include "presentation/world/world_sight.h"

// The world painter: its frame, and the tiles it paints from the map (ground, items, walls and
// their art). The creatures it places on those tiles are in world_painter_creatures.cpp.

namespace {

constexpr engine::Color WHITE = {255, 255, 255, 255};

// True when the type has at least one of the given flags, so it can be asked about a whole mask
// such as BELOW_COMMON or STACK_ROLES.
bool has(const ItemType& type, uint64_t flags) {
    return (type.flags & flags) != 0;
}

// A neutral drawing takes the colour its type shows on the minimap, when it has one, so that
// grounds, walls and plants read apart before their art exists.
engine::Color tinted(const ItemType& type, engine::Color fallback, double shade) {
    // The fallback is returned as it is, without the shade; only a minimap colour is darkened. A
    // red of 200 with shade 0.5 becomes 100. The shade must stay within 0 and 1, as the result is
    // cut to eight bits.
    if (!type.has(ItemType::MINIMAP_COLOR)) return fallback;
    const engine::Color c = LightMap::from_8bit(type.minimap_color);
    if (c.a == 0) return fallback;
    return {uint8_t(double(c.r) * shade), uint8_t(double(c.g) * shade),
            uint8_t(double(c.b) * shade), 255};
}

}  // namespace

WorldPainter::WorldPainter(const GameState& state, const ArtCatalog* art)
    : _state(state), _art(art) {
    // The catalogue may be null. The page list is then empty, and the item code falls through to
    // pictures and neutral boxes.
    if (_art) {
        _white = _art->white_region;
        _pages = _art->page_rids();
    }
}

int WorldPainter::rise_of(double height_px) {
    return int(std::round(height_px * RISE_PER_HEIGHT));
}

int WorldPainter::floor_rows(int floors) {
    return int(std::round(double(floor_rise(floors)) / double(TILE)));
}

engine::Vec2 WorldPainter::on_whole_px(engine::Vec2 corner, engine::Vec2 offset, int density) {
    const double sx = double(density);
    const double sy = double(density) * DEPTH_SCALE;
    return {float(double(offset.x) + std::round(double(corner.x - offset.x) * sx) / sx),
            float(double(offset.y) + std::round(double(corner.y - offset.y) * sy) / sy)};
}

// Appends one quad as a fixed run of 13 floats: target, region, colour from 0 to 1, and page.
// Ordinals elsewhere are found by dividing a list's length by STRIDE, so a float added here has to
// be matched there.
void WorldPainter::add_quad(std::vector<float>& list, const engine::RectF& rect,
                            const engine::RectF& region, engine::Color colour, int page) {
    list.insert(list.end(), {rect.x, rect.y, rect.w, rect.h, region.x, region.y, region.w, region.h,
                             float(colour.r) / 255.0f, float(colour.g) / 255.0f,
                             float(colour.b) / 255.0f, float(colour.a) / 255.0f, float(page)});
}

// World pixels of the tile's top-left corner. The floor difference is taken from y, so with the
// camera on floor 7 a tile on floor 5 is shifted by the rise of two floors, and one on a deeper
// floor is shifted the other way.
engine::Vec2 WorldPainter::origin_of(const Position& p) const {
    return {float(p.x * TILE), float(p.y * TILE - floor_rise(_camera.z - p.z))};
}

engine::Vec2 WorldPainter::view_origin() const {
    return {float((_camera.x - CENTER.x) * TILE), float((_camera.y - CENTER.y) * TILE)};
}

engine::Vec2 WorldPainter::corner_in_view(const Position& p) const {
    const engine::Vec2 o = origin_of(p);
    const engine::Vec2 v = view_origin();
    return {o.x - v.x, o.y - v.y};
}

// Gives the view cell where the tile appears after its floor shift, which can differ from its map
// column and row. `floor` is used because truncation would put a corner at -0.5 tiles in cell 0
// instead of -1. The floor number is passed through.
Position WorldPainter::cell_of(const Position& p) const {
    const engine::Vec2 c = corner_in_view(p);
    return {int(std::floor(c.x / float(TILE))), int(std::floor(c.y / float(TILE))), p.z};
}

// The player's walk offset is part of the result, so the view glides with a step instead of
// jumping by a tile.
engine::Vec2 WorldPainter::draw_offset() const {
    const engine::Vec2 v = view_origin();
    return {v.x + float(TILE) + float(_player_motion.walk_offset.x),
            v.y + float(TILE) + float(_player_motion.walk_offset.y)};
}

int WorldPainter::elevation_of(const Position& p) const {
    const Tile* tile = _state.map.find_tile(p);
    return tile ? tile->draw_elevation() : 0;
}

// ---- the frame ----

double WorldPainter::laid_at(double dead_msec) {
    // Grows evenly from 0 at LAID_FROM_MSEC to 1 at LAID_FROM_MSEC + LAID_MSEC and is held at
    // those ends. Halfway through LAID_MSEC it gives 0.5.
    return std::clamp((dead_msec - LAID_FROM_MSEC) / LAID_MSEC, 0.0, 1.0);
}

// Trims the part of a figure's rectangle that lies too far below the point it stands on.
// `shade_corners` folds that part upwards, and the cut limits the fold to SHADE_CUT pixels at the
// given render scale. A scale below 1 counts as 1, which avoids dividing by zero, and the height
// never goes negative.
engine::RectF WorldPainter::shade_rect(const engine::RectF& rect, engine::Vec2 stands,
                                       int render_scale) {
    const double cut =
        double(stands.y) + SHADE_CUT / (SHADE_DOWN * DEPTH_SCALE * double(std::max(1, render_scale)));
    const double bottom = std::min(double(rect.y + rect.h), cut);
    return {rect.x, rect.y, rect.w, float(std::max(0.0, bottom - double(rect.y)))};
}

// Projects the rectangle onto the ground about the point where the figure stands. A corner 10
// above that point has dy = -10 and lands 10 * SHADE_DOWN below it, moved sideways by 10 *
// SHADE_ACROSS * DEPTH_SCALE. Corners run top left, top right, bottom right, bottom left, so the
// result keeps the order of the picture's own corners.
std::array<engine::Vec2, 4> WorldPainter::shade_corners(const engine::RectF& rect,
                                                        engine::Vec2 stands) {
    const engine::Vec2 corners[4] = {
        {rect.x, rect.y}, {rect.x + rect.w, rect.y}, {rect.x + rect.w, rect.y + rect.h},
        {rect.x, rect.y + rect.h}};
    std::array<engine::Vec2, 4> laid;
    for (int i = 0; i < 4; i++) {
        const double dx = double(corners[i].x - stands.x);
        const double dy = double(corners[i].y - stands.y);
        laid[size_t(i)] = {float(double(stands.x) + dx - SHADE_ACROSS * DEPTH_SCALE * dy),
                           float(double(stands.y) - SHADE_DOWN * dy)};
    }
    return laid;
}

// Prepares the state that the rest of the frame reads. The camera and time come first because the
// body poses and positions below depend on them, and the per-frame motion maps are emptied because
// they hold raw creature pointers and old steps.
void WorldPainter::begin(const Position& camera, int64_t now_msec) {
    _camera = camera;
    _now = now_msec;
    _motions.clear();
    _walking_on.clear();
    _lights_gathered = false;
    _player_motion = CreatureMotion::of_player(_state, now_msec);
    // An entry ends at its own time: one set to 1000 is still there at 999 and gone at 1000.
    std::erase_if(unseen, [now_msec](const auto& kv) { return kv.second <= now_msec; });
    if (strikes) _fights.note(strikes->strikes, _state, now_msec);
    std::erase_if(_places_told,
                  [this](const auto& kv) { return !_state.creatures.count(kv.first); });
    // Tells the figure stage which ids are still in use: the creatures in the state, the lying
    // corpses, and the bodies still sinking. An id left out here would lose its figure while it is
    // still drawn.
    if (figures) {
        std::set<uint32_t> shown;
        for (const auto& [id, creature] : _state.creatures) shown.insert(id);
        std::vector<uint32_t> fallen;
        // A lying corpse is forgotten once its tile no longer holds it.
        for (auto it = _lying.begin(); it != _lying.end();) {
            // The map is keyed by the item's address, and the weak pointer shows whether that item
            // still exists. Dropping dead entries keeps a new item at the same address from
            // inheriting the old corpse's pose. An item moved to another tile is dropped too and
            // gets a new entry when it is next painted.
            const std::shared_ptr<const Item> item = it->second.item.lock();
            const Tile* tile = item ? _state.map.find_tile(it->second.tile) : nullptr;
            const bool held = tile && std::any_of(tile->things.begin(), tile->things.end(),
                                                  [&](const Thing& t) { return t.item == item; });
            if (!held) {
                it = _lying.erase(it);
                continue;
            }
            fallen.push_back(it->second.id);
            ++it;
        }
        // A body that a lying corpse took over gives its figure's slot back.
        if (sinking) {
            for (const WorldEffects::Sink& sink : *sinking) {
                if (sink.modelled && sink.creature && !_handed_over(sink)) fallen.push_back(sink.creature->id);
            }
        }
        figures->keep_only(shown, fallen);
    }
    // Runs after the clean-up of `_lying`, since `_handed_over` reads that map to decide which
    // bodies still need a pose.
    _pose_fallen();
    for (const auto& [id, creature] : _state.creatures) {
        // Creatures that are off the map get no motion, so the seat pass below passes over them as
        // well.
        if (!creature || !creature->is_on_map) continue;
        CreatureMotion m = id == _state.player.id
                               ? _player_motion
                               : CreatureMotion::of_creature(*creature, _state, now_msec);
        _carry(*creature, m);
        // `_carry` may have changed the motion, so the player's copy is written back.
        // `draw_offset` and `paint_tile` read that copy, and the view would otherwise part from
        // the figure.
        if (id == _state.player.id) _player_motion = m;
        // A moving creature is filed under the tile it is walking over. `paint_tile` looks there,
        // so the creature is painted on that tile even where the map has no tile.
        if (m.moves()) _walking_on[m.walking_tile].push_back(creature.get());
        _motions.emplace(id, m);
    }
    // A rider takes its mount's motion (motion_of). Then whoever stands still on a seat, rides
    // nothing and carries no rider, and whose figure can sit, sits facing the seat's way.
    for (const auto& [id, creature] : _state.creatures) {
        // This is a second pass because it needs the motions of the first one to be complete.
        auto it = _motions.find(id);
        if (it == _motions.end() || it->second.moves() || _state.riders.count(id) > 0) continue;
        const int facing = _seat_facing(*creature);
        if (facing == OutfitCatalog::NO_SEAT) continue;
        it->second.seated = true;
        it->second.direction = Creature::Direction(facing);
        if (id == _state.player.id) _player_motion = it->second;
    }
}

int WorldPainter::_seat_facing(const Creature& creature) const {
    // Without an outfit catalogue the tile is treated as missing, so this one check covers both
    // cases.
    const Tile* tile = outfits ? _state.map.find_tile(creature.position) : nullptr;
    if (!tile) return OutfitCatalog::NO_SEAT;
    int facing = OutfitCatalog::NO_SEAT;  // of the topmost seat
    for (auto it = tile->things.rbegin(); it != tile->things.rend(); ++it) {
        if (it->item && it->item->type) facing = outfits->seat_facing(it->item->type->id);
        if (facing != OutfitCatalog::NO_SEAT) break;
    }
    if (facing == OutfitCatalog::NO_SEAT) return facing;
    const OutfitModel* model = _figure_model(creature);  // none for a rider
    // A seat alone is not enough: the figure's rig must name a sitting clip as a string. Otherwise
    // the creature keeps its standing pose and its own direction.
    return model && model->rig()[OutfitModel::SIT].is_string() ? facing : OutfitCatalog::NO_SEAT;
}

// Lists the sea-floor positions around the camera that lie outside what the camera is aware of.
// The result is empty when the camera is at the sea floor or deeper.
std::vector<Position> WorldPainter::unsent_sea() const {
    std::vector<Position> sea;
    if (_camera.z >= WorldMap::SEA_FLOOR) return sea;
    const int n = WorldMap::SEA_FLOOR - _camera.z;
    // A deeper floor is drawn further down the view, so its tiles leave a strip empty at the top.
    // Starting `floor_rows(n)` rows earlier fills it: a camera two floors above the sea starts
    // floor_rows(2) rows further north.
    for (int y = _camera.y - 8 - floor_rows(n); y <= _camera.y + 9; y++) {
        for (int x = _camera.x - 9; x <= _camera.x + 10; x++) {
            const Position p = {x, y, WorldMap::SEA_FLOOR};
            if (!WorldMap::is_aware_of(_camera, p)) sea.push_back(p);
        }
    }
    return sea;
}

// ---- tiles ----

void WorldPainter::_box(std::vector<float>& list, const engine::RectF& r, engine::Color edge,
                        engine::Color fill) const {
    // The edge is painted as a full rectangle and the fill covers all but a rim one unit wide, so
    // the order of these two quads matters.
    add_quad(list, r, _white, edge);
    add_quad(list, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, _white, fill);
}

void WorldPainter::_outline(std::vector<float>& list, const engine::RectF& r, engine::Color c,
                            float width) const {
    add_quad(list, {r.x, r.y, r.w, width}, _white, c);
    add_quad(list, {r.x, r.y + r.h - width, r.w, width}, _white, c);
    // The upright strips leave out the corners that the level strips already cover, so a
    // translucent colour is not laid twice there.
    add_quad(list, {r.x, r.y + width, width, r.h - 2 * width}, _white, c);
    add_quad(list, {r.x + r.w - width, r.y + width, width, r.h - 2 * width}, _white, c);
}

// The last resort for an item without any drawing. The first matching role decides, so a type that
// is both ground and border is drawn as ground. Borders and on-top items get only an outline,
// which leaves what is under them visible. Where a minimap colour exists the box edge is a darker
// form of it: 200 gives an edge of 100 at shade 0.5.
void WorldPainter::_neutral(const ItemType& type, engine::Vec2 corner,
                            std::vector<float>& list) const {
    const engine::RectF cell = {corner.x, corner.y, float(type.size.x * TILE),
                                float(type.size.y * TILE)};
    if (type.has(ItemType::GROUND)) {
        _box(list, cell, tinted(type, NEUTRAL_GROUND_EDGE, 0.8), tinted(type, NEUTRAL_GROUND, 1.0));
    } else if (type.has(ItemType::GROUND_BORDER)) {
        _outline(list,
                 {cell.x + BORDER_INSET, cell.y + BORDER_INSET, cell.w - 2 * BORDER_INSET,
                  cell.h - 2 * BORDER_INSET},
                 tinted(type, NEUTRAL_BORDER_EDGE, 1.0), 1);
    } else if (type.has(ItemType::ON_BOTTOM)) {
        _box(list, cell, tinted(type, NEUTRAL_BOTTOM_EDGE, 0.5), tinted(type, NEUTRAL_BOTTOM, 1.0));
    } else if (type.has(ItemType::ON_TOP)) {
        _outline(list, cell, tinted(type, NEUTRAL_TOP_EDGE, 1.0), 1);
    } else {
        _box(list,
             {cell.x + COMMON_INSET, cell.y + COMMON_INSET, cell.w - 2 * COMMON_INSET,
              cell.h - 2 * COMMON_INSET},
             tinted(type, NEUTRAL_COMMON_EDGE, 0.5), tinted(type, NEUTRAL_COMMON, 1.0));
    }
}

// The map holds the time at which the fall on a tile ends. The end itself no longer counts, so an
// end of 1000 hides the corpse at 999 and lets it be drawn at 1000.
bool WorldPainter::_fall_shown(const Position& position) const {
    if (!falling) return false;
    auto it = falling->find(position);
    return it != falling->end() && _now < it->second;
}

bool WorldPainter::_clip_shown(const Position& position) const {
    if (!sinking) return false;
    return std::any_of(sinking->begin(), sinking->end(), [&](const WorldEffects::Sink& sink) {
        // Counts bodies that lie or are drawn as models, and only until their fall time has run
        // out. Other sinks do not hold back a corpse through this check.
        return (sink.lies || sink.modelled) && sink.position == position &&
               _now < sink.since + sink.fall_msec;
    });
}

// A modelled body gives way when its clip has ended and a corpse on the same tile has really been
// drawn. `drawn` is filled in by `_paint_lying`, so until the corpse has a figure the body goes on
// being shown and no gap opens between them.
bool WorldPainter::_handed_over(const WorldEffects::Sink& sink) const {
    if (!sink.modelled || _now < sink.since + sink.fall_msec) return false;
    return std::any_of(_lying.begin(), _lying.end(), [&](const auto& kv) {
        return kv.second.tile == sink.position && kv.second.drawn.has_value();
    });
}

void WorldPainter::_paint_sinks(const Position& position, TileDraw& record) const {
    if (!sinking) return;
    for (const WorldEffects::Sink& sink : *sinking) {
        if (!(sink.position == position) || _handed_over(sink)) continue;
        // A dead body keeps the place of its tile in the drawing order, under what stands there.
        const int ordinal = int(record.rest.size() / STRIDE);
        for (EffectPainter::SinkQuad& q : EffectPainter::sink_quads(sink, *this, _now)) {
            record.sheets.push_back({ordinal, q.texture, q.rect, q.region, q.colour, false});
            // The record takes over the atlas piece, because its sheet entry holds just a pointer
            // to the texture.
            if (q.piece) record.pieces.push_back(std::move(q.piece));
        }
        record.offer_phase(LIVE_CLIP_MS);  // it falls and fades frame by frame
    }
}

// Page numbers have separate ranges. The catalogue's pages start at 0, and pages added while
// painting start at `_first_extra()`. A number between the two, below zero or past the end gives
// null, which callers must expect.
const engine::Texture* WorldPainter::page_texture(int page) const {
    if (page < 0) return nullptr;
    if (size_t(page) < _pages.size()) return _pages[size_t(page)];
    if (size_t(page) < _first_extra()) return nullptr;
    const size_t extra = size_t(page) - _first_extra();
    return extra < _extra_pages.size() ? _extra_pages[extra] : nullptr;
}

// The material of a tile is the art of its bottom item, provided that art has a rank of 0 or more.
// Null stands for all other cases: no catalogue, no tile, an empty tile, or a bottom thing that is
// not an item.
const ArtCatalog::ItemArt* WorldPainter::_material_of(const Tile* tile) const {
    if (!_art || !tile || tile->things.empty() || !tile->things.front().item) return nullptr;
    const ItemType& type = *tile->things.front().item->type;
    const ArtCatalog::ItemArt* art = _art->art_of(type);
    return art && art->ground_rank >= 0 ? art : nullptr;
}

// Tells whether the ground already shows this item, so that drawing it again would double it. It
// reads `_plate`, `_blended` and `_on_material`, which `paint_tile` must have set for this same
// tile.
bool WorldPainter::_gone_under_ground(const ItemType& type, const Position& position) const {
    // A plate with a page of its own decides alone. A plate without a page decides just for the
    // items it draws, and the others go on to the blending rules below.
    if (_plate && (_plate->page >= 0 || _plate->draws_item(position, type.id))) {
        return _plate->draws_item(position, type.id);
    }
    const ArtCatalog::ItemArt* art = _art ? _art->art_of(type) : nullptr;
    if (!art) return false;
    if (type.has(ItemType::GROUND_BORDER) && art->blends_away && _blended) return true;
    return art->covered && _on_material;
}

// Lets neighbouring materials of higher rank spread over this tile's edge: rank 5 grows onto rank
// 3, not the other way. Sides 0 to 3 are north, south, west and east, followed by the corners and
// then the turn pieces. It leaves in `_blended` whether materials met, which later decides if
// border items are skipped.
void WorldPainter::_add_fringes(const Position& position, const Tile* tile, engine::Vec2 corner,
                                TileDraw& record) {
    const ArtCatalog::ItemArt* own = _material_of(tile);
    const int rank = own ? own->ground_rank : -1;
    if (!own) {
        bool blending_border = false;
        if (tile && _art) {
            for (const Thing& t : tile->things) {
                if (!t.item || !t.item->type->has(ItemType::GROUND_BORDER)) continue;
                const ArtCatalog::ItemArt* a = _art->art_of(*t.item->type);
                if (a && a->blends_away) blending_border = true;
            }
        }
        // A tile without a material is left alone unless it holds a border that blends away. If it
        // does, its rank is -1 and any ranked neighbour with a fringe can grow onto it.
        if (!blending_border) return;
    }
    using G = WorldGround;
    // Two tiles have the same material art only when their bottom items are of one type,
    // which is one item art.
    const ArtCatalog::ItemArt* grows[G::FIRST_TURN] = {};
    std::vector<std::pair<int, int>> queue;  // (rank, side)
    bool met = false;
    for (int side = 0; side < G::FIRST_TURN; side++) {
        const Position np = {position.x + G::SIDES[size_t(side)].x,
                             position.y + G::SIDES[size_t(side)].y, position.z};
        const ArtCatalog::ItemArt* other = _material_of(_state.map.find_tile(np));
        bool grow = other && other->ground_rank > rank && other->fringe_page >= 0;
        // `hard_ranks` is a bit set over the ranks: rank 5 is tested with 1 << 5. The check for 32
        // keeps the shift within the width of the set, so higher ranks cannot have a hard joint.
        if (grow && own && other->ground_rank < 32 &&
            (own->hard_ranks & (1u << unsigned(other->ground_rank))) != 0) {
            grow = false;
            if (side < G::FIRST_CORNER) {
                // A joint along the edge, inside the tile: drawn once, on the lower rank.
                const float t = float(TILE);
                const float j = float(JOINT_PX);
                const engine::RectF strips[4] = {
                    {0, 0, t, j}, {0, t - j, t, j}, {0, 0, j, t}, {t - j, 0, j, t}};
                const engine::RectF& s = strips[side];
                add_quad(record.border, {corner.x + s.x, corner.y + s.y, s.w, s.h}, _white,
                         JOINT_COLOUR);
            }
        }
        // Judged before corner pieces are dropped below, so a neighbour met at a corner counts
        // even when its piece is not drawn. A hard joint counts too, since the ranks differ.
        if (grow || (own && other && other->ground_rank != rank)) met = true;
        if (grow && side >= G::FIRST_CORNER) {
            const int upright = side < G::FIRST_CORNER + 2 ? 0 : 1;     // north or south
            const int level = (side - G::FIRST_CORNER) % 2 == 0 ? 2 : 3;  // west or east
            // The edge fringe of the same material already reaches into this corner, so a corner
            // piece would cover it twice. This works because the edges come before the corners in
            // the loop.
            if (grows[upright] == other || grows[level] == other) grow = false;
        }
        if (grow) {
            grows[side] = other;
            queue.push_back({other->ground_rank, side});
        }
    }
    // Turn pieces: one material along both edges that meet at a corner.
    float trim_start[G::FIRST_CORNER] = {};
    float trim_end[G::FIRST_CORNER] = {};
    const ArtCatalog::ItemArt* turns[4] = {};
    for (int turn = G::FIRST_TURN; turn < G::FIRST_TURN + 4; turn++) {
        const int k = turn - G::FIRST_TURN;
        const int upright = k < 2 ? 0 : 1;
        const int level = k % 2 == 0 ? 2 : 3;
        const bool west = level == 2;
        const bool north = upright == 0;
        // A turn needs the same material on both edges. Comparing pointers is enough, and the
        // first test keeps two empty edges from matching.
        if (!grows[upright] || grows[upright] != grows[level]) continue;
        const ArtCatalog::ItemArt* art = grows[upright];
        const float reach = float(art->fringe_reach);
        turns[k] = art;
        queue.push_back({art->ground_rank, turn});
        (west ? trim_start[upright] : trim_end[upright]) = reach;
        (north ? trim_start[level] : trim_end[level]) = reach;
    }
    // Lower ranks are painted first, so the highest lies on top. Equal ranks go by side number,
    // which puts the turn pieces after the edges.
    std::sort(queue.begin(), queue.end());
    for (const auto& [r, side] : queue) {
        const ArtCatalog::ItemArt* art =
            side < G::FIRST_TURN ? grows[side] : turns[side - G::FIRST_TURN];
        const int reach = art->fringe_reach;
        const engine::Rect region = art->fringe_at(position, side);
        const G::Step place = G::fringe_place(side, reach);
        engine::RectF from = {float(region.x), float(region.y), float(region.w), float(region.h)};
        engine::RectF to = {corner.x + float(place.x), corner.y + float(place.y), from.w, from.h};
        if (side < 2) {
            // The turn pieces cover the ends of the edge strip, so those ends are cut off. Source
            // and target are cut alike, which keeps the picture from sliding or stretching. With a
            // reach of 12 at both ends, a strip 32 wide starts at 12 and is 8 wide.
            from.x += trim_start[side];
            to.x += trim_start[side];
            from.w -= trim_start[side] + trim_end[side];
            to.w = from.w;
        } else if (side < G::FIRST_CORNER) {
            from.y += trim_start[side];
            to.y += trim_start[side];
            from.h -= trim_start[side] + trim_end[side];
            to.h = from.h;
        }
        // Two turns can use up the whole strip, as a reach of 16 at both ends does for a width of
        // 32.
        if (from.w <= 0 || from.h <= 0) continue;
        add_quad(record.border, to, from, WHITE, art->fringe_page);
    }
    _blended = met;
}

// Adds the plate's standing pieces that belong to the things now on the tile. `_plate` is used
// without a check, so the caller makes sure it is set. A piece's foot goes 16 right and 16 down
// from the tile's corner: a foot at (20, 60) puts its top left at (-4, -44) from there.
void WorldPainter::_add_plate_pieces(const Position& position, const std::vector<Thing>& things,
                                     engine::Vec2 corner, TileDraw& record) const {
    auto it = _plate->pieces.find(position);
    if (it == _plate->pieces.end()) return;
    for (const WorldPlates::Piece& piece : it->second) {
        if (!piece.shown_among(things)) continue;
        add_quad(record.rest,
                 {corner.x + 16 - piece.foot.x, corner.y + 16 - piece.foot.y, piece.size.x,
                  piece.size.y},
                 piece.region, WHITE, piece.page);
    }
}

void WorldPainter::_add_item_lights(const Position& position, const std::vector<Thing>& things,
                                    engine::Vec2 corner, TileDraw& record) const {
    int e = 0;
    for (const Thing& t : things) {
        if (!t.item) continue;
        const ItemType& type = *t.item->type;
        if (type.has(ItemType::LIGHT) && type.light_intensity > 0) {
            const ArtCatalog::ItemArt* art = _art ? _art->art_of(type) : nullptr;
            // The art can name its own light point for this position and moment. Without art the
            // light sits in the middle of the item's whole area.
            const engine::Vec2 point =
                art ? art->light_point_at(position, _now)
                    : engine::Vec2{float(type.size.x * TILE) / 2, float(type.size.y * TILE) / 2};
            const engine::Vec2 lift = lifted_by(e);
            const float x = corner.x + lift.x - float(type.displacement.x) -
                            float((type.size.x - 1) * TILE) + point.x;
            const float y = corner.y + lift.y - float(type.displacement.y) -
                            float((type.size.y - 1) * TILE) + point.y;
            record.lights.push_back({int(std::trunc(x)), int(std::trunc(y)),
                                     type.light_intensity, type.light_color,
                                     art && flickering.count(art) > 0});
        }
        e = std::min(e + type.elevation, Tile::MAX_DRAW_ELEVATION);
    }
}

// Places the tile's tufts and counts how many come before the first one past the tile's diagonal.
// `cover` must be set. If the third tuft is the first with x + y above TILE, `tufts_ahead` is 2;
// if there is none, it equals the full count.
void WorldPainter::_add_tufts(const Position& position, const std::vector<Thing>& things,
                              engine::Vec2 corner, TileDraw& record) const {
    record.tufts = cover->tufts_on(position, things, [this](int id) {
        const ArtCatalog::ItemArt* a = _art ? _art->art_of(id) : nullptr;
        return a && a->blends_away;
    });
    const size_t stride = size_t(WorldCover::TUFT_STRIDE);
    const size_t count = record.tufts.size() / stride;
    record.tufts_ahead = int(count);
    for (size_t i = 0; i < count; i++) {
        float* tuft = &record.tufts[i * stride];
        // The test needs tile coordinates, so it comes before the corner is added. Comparing with
        // the full count makes just the first match set the value.
        if (record.tufts_ahead == int(count) && tuft[0] + tuft[1] > float(TILE)) {
            record.tufts_ahead = int(i);
        }
        tuft[0] += corner.x;
        tuft[1] += corner.y;
    }
}

// Draws one item and returns the height on which the next one stands. That height is returned on
// every path, even when the item itself is hidden, so that the things above it do not drop. An
// item's own elevation lifts what follows, not itself.
int WorldPainter::_paint_item(const Item& item, const Position& position, engine::Vec2 corner,
                              int elevation, TileDraw& record) const {
    const ItemType& type = *item.type;
    const int next = std::min(elevation + type.elevation, Tile::MAX_DRAW_ELEVATION);
    if (_gone_under_ground(type, position)) return next;
    const bool one_tile = type.size.x == 1 && type.size.y == 1;
    std::vector<float>* list = &record.rest;
    // Only one-tile grounds and borders go into their own lists. Larger ones stay in `rest`, with
    // the things that stand on the tiles.
    if (one_tile && type.has(ItemType::GROUND)) list = &record.ground;
    if (one_tile && type.has(ItemType::GROUND_BORDER)) list = &record.border;
    const engine::Vec2 lift = lifted_by(elevation);
    const engine::Vec2 d = {corner.x + lift.x, corner.y + lift.y};
    // The order of these tests matters, because each stops the ones after it. If a clip or fall is
    // running, nothing is drawn here; if no test holds, the corpse goes on to the ordinary item
    // art below.
    if (item.fallen && list == &record.rest) {
        // A player's corpse waits while a death clip plays on its tile; then, lying as the 3D
        // figure, it takes the body over, and drawn otherwise it waits until the body is gone.
        if (_clip_shown(position) || _paint_lying(item, position, d, record) ||
            _fall_shown(position) || _paint_fallen(item, d, record)) {
            return next;
        }
    }
    const float bob = list == &record.rest ? _float_rare(item, d, *list, record) : 0.0f;
    // An item larger than a tile is anchored by its bottom-right tile and grows left and up. One
    // that is two tiles wide starts one TILE to the left.
    const engine::Vec2 at = {d.x - float(type.displacement.x) - float((type.size.x - 1) * TILE),
                             d.y - float(type.displacement.y) - float((type.size.y - 1) * TILE) - bob};
    if (corpses && _fall_shown(position) && corpses->look_of(type.id).look_type > 0) return next;
    // Counts the quads before this item adds its own. After `_add_art` the number is therefore the
    // index of the item's quad, which the halo needs.
    const int ordinal = int(list->size() / STRIDE);
    if (walls && list == &record.rest && walls->shows(uint32_t(type.id))) {
        // A wall is placed from `d` with its own offset and size, so the type's displacement and
        // tile size play no part.
        if (const std::optional<WallDraw> wall = walls->wall_of(uint32_t(type.id), position, _now)) {
            const engine::RectF target = {d.x + wall->offset.x, d.y + wall->offset.y, wall->size.x, wall->size.y};
            record.sheets.push_back({ordinal, wall->picture, target, wall->region});
            if (wall->glows) record.glows.push_back(target);
            record.offer_phase(wall->frame_msec);
            return next;
        }
    }
    // From here each way of drawing returns false when it has nothing to show, and the next one is
    // tried, down to the neutral box.
    if (_add_art(type, position, at, *list, record)) {
        if (list == &record.rest) _halo_quad(item, ordinal, record);
        return next;
    }
    if (list == &record.rest && floor_pictures &&
        _paint_floor_picture(item, {d.x - float(type.displacement.x), d.y - float(type.displacement.y) - bob},
                             record)) {
        return next;
    }
    if (_paint_picture(item, at, *list, record)) return next;
    if (list == &record.rest && _paint_corpse(type, d, record)) return next;
    _neutral(type, at, *list);
    return next;
}

// Adds the catalogue's art for the type, or returns false so that the caller can try something
// else. Ground art fills the tile and ends there, while land art goes beneath and the item's own
// picture is still looked for.
bool WorldPainter::_add_art(const ItemType& type, const Position& position, engine::Vec2 at,
                            std::vector<float>& list, TileDraw& record) const {
    const ArtCatalog::ItemArt* art = _art ? _art->art_of(type) : nullptr;
    if (!art) return false;
    if (art->ground_page >= 0) {
        add_quad(list, {at.x, at.y, float(TILE), float(TILE)}, art->ground_at(position), WHITE,
                 art->ground_page);
        return true;
    }
    if (art->land_page >= 0) {
        add_quad(record.ground, {at.x, at.y, float(TILE), float(TILE)}, art->ground_at(position),
                 WHITE, art->land_page);
    }
    if (const WorldPiece* piece = art->model_at(position, _now)) {
        if (piece->index < 0) return false;
        if (art->animated()) record.offer_phase(art->phase_ms);
        // The piece's rectangle is measured from the bottom-right corner of the item's area, hence
        // the full size added to `at`. Negative offsets reach up and left from there.
        add_quad(list,
                 {at.x + float(type.size.x * TILE) + piece->rect.x,
                  at.y + float(type.size.y * TILE) + piece->rect.y, piece->rect.w, piece->rect.h},
                 piece->region, WHITE, model_page(piece->index));
        return true;
    }
    const int index = art->index_at(position, _now);
    // Regions and pages are separate lists, so the index is checked against both.
    if (index < 0 || size_t(index) >= art->regions.size() || size_t(index) >= art->pages.size()) {
        return false;
    }
    const int page = art->pages[size_t(index)];
    if (!page_texture(page)) return false;
    if (art->animated()) record.offer_phase(art->phase_ms);
    const engine::RectF& region = art->regions[size_t(index)];
    add_quad(list, {at.x, at.y, region.w, region.h}, region, WHITE, page);
    return true;
}

// Draws the type's picture through the sprite atlas. Things in `rest` become sheets, while ground
// and borders become quads, so that they stay in their own lists.
bool WorldPainter::_paint_picture(const Item& item, engine::Vec2 at, std::vector<float>& list,
                                  TileDraw& record) const {
    if (!pictures || !atlas) return false;
    const ItemType& type = *item.type;
    const int64_t count = type.has(ItemType::STACKABLE) || type.has(ItemType::FLUID_CONTAINER) ||
                                  type.has(ItemType::SPLASH)
                              ? std::max<int64_t>(1, item.count)
                              : 1;
    const engine::Image* picture = pictures->picture_of(type.id, count, _now);
    if (!picture || picture->empty()) return false;
    auto [owner, fresh] = _picture_owners.try_emplace(picture, 0);
    // An atlas owner is created the first time a picture is seen and reused afterwards, so later
    // frames ask for the same piece under the same owner.
    if (fresh) owner->second = atlas->new_owner();
    SpriteAtlas::Piece piece =
        atlas->piece(owner->second, {0, 0, picture->width(), picture->height()},
                     [picture](const engine::Rect& cut) { return picture->cropped(cut); });
    if (!piece || !piece->texture) return false;
    // Drawn to fill the item's tiles, its bottom-right corner on the tile's.
    const engine::RectF target = {at.x, at.y, float(type.size.x * TILE),
                                  float(type.size.y * TILE)};
    if (&list == &record.rest) {
        // The halo is added before the picture's own sheet, and the ordinal is counted again
        // afterwards, in case the halo changed the list.
        _halo_rare(item, piece->texture.get(), piece->region, target,
                   int(record.rest.size() / STRIDE), record);
        record.sheets.push_back({int(record.rest.size() / STRIDE), piece->texture.get(), target,
                                 piece->region, WHITE, false});
    } else {
        // Ground and borders are drawn as quads: the picture's atlas page joins the pages.
        const engine::Texture* texture = piece->texture.get();
        auto [slot, added] =
            _extra_index.try_emplace(texture, int(_first_extra() + _extra_pages.size()));
        // Each texture gets one number, and its place in `_extra_pages` must match that number
        // less `_first_extra()`, as `page_texture` reads it back that way. Both are therefore
        // extended together.
        if (added) _extra_pages.push_back(texture);
        add_quad(list, target, piece->region, WHITE, slot->second);
    }
    // Moving the piece empties the local one, so this comes after its last use above.
    record.pieces.push_back(std::move(piece));
    record.offer_phase(pictures->phase_ms_of(type.id));
    return true;
}

bool WorldPainter::_paint_floor_picture(const Item& item, engine::Vec2 at, TileDraw& record) const {
    const ItemType& type = *item.type;
    const int64_t count = type.has(ItemType::STACKABLE) || type.has(ItemType::FLUID_CONTAINER) ||
                                  type.has(ItemType::SPLASH)
                              ? std::max<int64_t>(1, item.count)
                              : 1;
    const std::optional<FloorPictures::Placed> placed =
        floor_pictures->placed(type.id, count, _now, density);
    if (!placed || !placed->texture) return false;
    const engine::RectF target = {at.x + placed->rect.x, at.y + placed->rect.y, placed->rect.w,
                                  placed->rect.h};
    const engine::RectF whole = {0, 0, float(placed->texture->width()), float(placed->texture->height())};
    const int ordinal = int(record.rest.size() / STRIDE);
    _halo_rare(item, placed->texture, whole, target, ordinal, record);
    record.sheets.push_back({ordinal, placed->texture, target, whole, WHITE, false});
    record.offer_phase(floor_pictures->phase_ms_of(type.id));
    return true;
}

// Draws a player's corpse from the dying sheet of the outfit it fell in. It returns false for a
// corpse without a usable look or a look without a dying sheet, and the item is then drawn as its
// type.
bool WorldPainter::_paint_fallen(const Item& item, engine::Vec2 p, TileDraw& record) const {
    if (!outfits || !atlas || !item.fallen || item.fallen->look_type <= 0) return false;
    OutfitSheet* sheet = outfits->sheet_of(outfits->look_type_of(*item.fallen));
    if (!sheet || !sheet->dying()) return false;
    OutfitSheet& dead = sheet->dead_sheet();
    OutfitSheet::Picture& picture = dead.picture_for(double(density), max_density);
    // Died at 0 and seen at the end of the dying clip: its last frame.
    const std::vector<OutfitSheet::Cell> cells =
        dead.died_cells(picture, *item.fallen, item.fallen_direction,
                        {double(p.x), double(p.y)}, 0, dead.death_msec());
    return _add_cells(picture, cells, 1.0, false, record);
}

// Draws a player's corpse as the 3D figure in the last pose of its death. The first call makes a
// record for the item, and later frames reuse it, so the figure keeps its id and the pieces it
// holds.
bool WorldPainter::_paint_lying(const Item& item, const Position& position, engine::Vec2 p,
                                TileDraw& record) const {
    const engine::Texture* picture = figures ? figures->texture() : nullptr;
    if (!picture || !outfits || !item.fallen || item.fallen->look_type <= 0) return false;
    const int look = outfits->look_type_of(*item.fallen);
    if (!WorldSight::falls_as_model(outfits, figures, look)) return false;
    const OutfitModel* model = outfits->model_of(look);
    auto it = _lying.find(&item);
    if (it == _lying.end()) {
        const Tile* tile = _state.map.find_tile(position);
        if (!tile) return false;
        Lying lying;
        for (const Thing& t : tile->things) {
            // The item arrives as a reference, so its owning pointer is looked up on the tile. If
            // it is not there, no record is made, as nothing could tell later when the item has
            // gone.
            if (t.item.get() == &item) lying.item = t.item;
        }
        if (lying.item.expired()) return false;
        lying.id = _next_laid_id--;
        lying.tile = position;
        // Without a known fall the corpse counts as long laid: this start time makes `laid_at`
        // return exactly 1. With a matching sink the creature's own start replaces it, so the
        // shade carries on from where the body left it.
        lying.since = _now - int64_t(LAID_FROM_MSEC + LAID_MSEC);
        // The creature that fell here lends the corpse its pieces and the time of its fall.
        if (sinking) {
            for (const WorldEffects::Sink& sink : *sinking) {
                if (!sink.modelled || !sink.creature || !(sink.position == position)) continue;
                lying.held = held_of(*sink.creature);
                lying.since = sink.since;
            }
        }
        it = _lying.emplace(&item, std::move(lying)).first;
    }
    Lying& lying = it->second;
    const FigureStage::Figure f = figures->fallen_figure_of(
        lying.id, look, *model, item.fallen_direction, model->death_msec(), lying.held);
    if (!f.shown) return false;
    figures->paint(lying.id, OutfitFigures::colours_of(*model, *item.fallen, lying.held));
    const engine::RectF target = {p.x + float(f.placed.x), p.y + float(f.placed.y), float(f.size.x),
                                  float(f.size.y)};
    const engine::RectF region = {float(f.region.x), float(f.region.y), float(f.region.w),
                                  float(f.region.h)};
    record.sheets.push_back(
        {int(record.rest.size() / STRIDE), picture, target, region, {255, 255, 255, 255}, false});
    // Setting this is what lets `_handed_over` retire the sinking body and lets `fallen_shades`
    // give the corpse a shade.
    lying.drawn = TileDraw::Cast{
        picture, target, region, {target.x + float(f.stands.x), target.y + float(f.stands.y)}};
    return true;
}

// Poses the modelled bodies that are still falling and stores where each is drawn, by creature id.
// It needs `_camera` and `_now`, and it starts from an empty map so that finished bodies
// disappear.
void WorldPainter::_pose_fallen() const {
    _fallen.clear();
    // Noted before the early return, so that `_fallen_now` does not pose again on each call when
    // there is nothing to pose.
    _fallen_density = figures ? figures->density() : 0;
    const engine::Texture* picture = figures ? figures->texture() : nullptr;
    if (!picture || !outfits || !sinking) return;
    for (const WorldEffects::Sink& sink : *sinking) {
        if (!sink.modelled || !sink.creature || _handed_over(sink)) continue;
        const Creature& c = *sink.creature;
        // The look its death was counted for: a rider drawn from its sheet falls as its figure.
        const int look = outfits->look_type_of(c.outfit);
        const OutfitModel* model = outfits->model_of(look);
        if (!model) continue;
        const std::vector<FigureStage::Held> held = held_of(c);
        // The pose is picked by the time since the fall began, unlike a lying corpse, which is
        // held at the end of the clip.
        const FigureStage::Figure f =
            figures->fallen_figure_of(c.id, look, *model, c.direction, _now - sink.since, held, bearing_of(c));
        if (!f.shown) continue;
        figures->paint(c.id, OutfitFigures::colours_of(*model, c.outfit, held));
        const engine::Vec2 o = origin_of(sink.position);
        const engine::RectF target = {o.x + float(f.placed.x), o.y + float(f.placed.y),
                                      float(f.size.x), float(f.size.y)};
        const engine::RectF region = {float(f.region.x), float(f.region.y), float(f.region.w),
                                      float(f.region.h)};
        _fallen[c.id] = {
            picture, target, region, {target.x + float(f.stands.x), target.y + float(f.stands.y)}};
    }
}

const std::map<uint32_t, TileDraw::Cast>& WorldPainter::_fallen_now() const {
    // The picture's density changed since `begin` (a new zoom): the regions are read again.
    if (figures && figures->density() != _fallen_density) _pose_fallen();
    return _fallen;
}

std::optional<TileDraw::Cast> WorldPainter::fallen_figure(const WorldEffects::Sink& sink) const {
    // No figure is returned for a body that is not modelled, has no creature, or was not posed,
    // for example because a corpse took over.
    if (!sink.modelled || !sink.creature) return std::nullopt;
    const std::map<uint32_t, TileDraw::Cast>& fallen = _fallen_now();
    auto it = fallen.find(sink.creature->id);
    if (it == fallen.end()) return std::nullopt;
    return it->second;
}

// Collects the shades of falling bodies and of lying corpses. A falling body's shade weakens as it
// sinks: at 0.25 sunk it has strength 0.75. A lying corpse keeps full strength. Both use
// `laid_at`, so the shade turns from a standing to a lying one over the same span.
std::vector<WorldPainter::FallenShade> WorldPainter::fallen_shades() const {
    std::vector<FallenShade> shades;
    if (sinking) {
        for (const WorldEffects::Sink& sink : *sinking) {
            if (!sink.creature || !sink.creature->can_be_seen()) continue;
            const std::optional<TileDraw::Cast> figure = fallen_figure(sink);
            if (!figure) continue;
            shades.push_back({*figure, sink.position, laid_at(double(_now - sink.since)),
                              1.0 - sink.sunk_at(_now)});
        }
    }
    for (const auto& [item, lying] : _lying) {
        if (lying.drawn)
            shades.push_back({*lying.drawn, lying.tile, laid_at(double(_now - lying.since)), 1.0});
    }
    return shades;
}

// Draws a corpse item from the look of the creature kind it belongs to, shaded by its stage of
// decay. A kind with a model and a dying sheet uses the end of that clip; any other is its
// south-facing standing frame, transposed so that it lies.
bool WorldPainter::_paint_corpse(const ItemType& type, engine::Vec2 p, TileDraw& record) const {
    if (!corpses || !outfits || !atlas) return false;
    const CorpseLooks::Look look = corpses->look_of(type.id);
    if (look.look_type <= 0) return false;
    Outfit outfit;
    outfit.look_type = look.look_type;
    const int look_type = outfits->look_type_of(outfit);
    OutfitSheet* sheet = outfits->sheet_of(look_type);
    if (!sheet) return false;
    const double shade = CorpseLooks::shade_of(look.stage);
    OutfitSheet* dead = sheet->dying();
    if (dead && outfits->model_of(look_type)) {
        // A modelled kind's sheets are filmed from its figure: its corpse lies as the figure's
        // death ends, the dying sheet's last frame, not its standing frame laid on its side.
        OutfitSheet::Picture& picture = dead->picture_for(double(density), max_density);
        const std::vector<OutfitSheet::Cell> cells =
            dead->died_cells(picture, outfit, Creature::Direction::SOUTH,
                             {double(p.x), double(p.y)}, 0, dead->death_msec());
        return _add_cells(picture, cells, shade, false, record);
    }
    OutfitSheet::Picture& picture = sheet->picture_for(double(density), max_density);
    CreatureMotion still;
    still.direction = Creature::Direction::SOUTH;
    const std::vector<OutfitSheet::Cell> cells =
        sheet->cells(picture, outfit, still, {double(p.x), double(p.y)}, 0);
    return _add_cells(picture, cells, shade, true, record);
}

// Adds all the cells of one figure under a single ordinal, so no quad of the tile can come between
// them. The shade darkens the colour and leaves alpha alone: 200 at 0.5 becomes 100. The result is
// true if at least one cell had a texture, and callers use false to fall back.
bool WorldPainter::_add_cells(OutfitSheet::Picture& picture,
                              const std::vector<OutfitSheet::Cell>& cells, double shade,
                              bool transposed, TileDraw& record) const {
    if (cells.empty()) return false;
    const int ordinal = int(record.rest.size() / STRIDE);
    bool any = false;
    for (OutfitSheet::Quad& quad : OutfitSheet::on_atlas(picture, cells, *atlas)) {
        if (!quad.piece || !quad.piece->texture) continue;
        const engine::Color tint = {uint8_t(std::lround(double(quad.tint.r) * shade)),
                                    uint8_t(std::lround(double(quad.tint.g) * shade)),
                                    uint8_t(std::lround(double(quad.tint.b) * shade)),
                                    quad.tint.a};
        record.sheets.push_back({ordinal, quad.piece->texture.get(),
                                 {float(quad.dest.x), float(quad.dest.y), float(quad.dest.w),
                                  float(quad.dest.h)},
                                 quad.region, tint, transposed});
        record.pieces.push_back(std::move(quad.piece));
        any = true;
    }
    return any;
}

// Paints one tile in layers: ground, fringes, items below the common ones, plate pieces, common
// items, dead bodies, creatures, then items on top. `begin` must have run for this frame. A
// position with no tile is still painted if a creature walks over it or the player is there;
// otherwise there is no record.
std::optional<TileDraw> WorldPainter::paint_tile(const Position& position) {
    const Tile* tile = _state.map.find_tile(position);
    const bool walked_on = _walking_on.count(position) > 0;
    const bool player_here = _player_motion.position == position;
    if (!tile && !walked_on && !player_here) return std::nullopt;
    TileDraw record;
    const engine::Vec2 corner = origin_of(position);
    // A static empty list gives the reference something lasting to bind to when the map has no
    // tile here.
    static const std::vector<Thing> NONE;
    const std::vector<Thing>& things = tile ? tile->things : NONE;

    // These three members describe the current tile to `_gone_under_ground`. They are set before
    // the first item is painted, since a value left from the tile before would hide or double its
    // ground.
    _plate = _art ? _art->plate_at(position) : nullptr;
    _blended = false;
    _on_material = false;
    // A plate with a page already shows the finished ground with its blends, so no fringes are
    // added.
    if (_plate && _plate->page >= 0) {
        const engine::Rect r = _plate->region_of(position);
        add_quad(record.ground, {corner.x, corner.y, float(TILE), float(TILE)},
                 {float(r.x), float(r.y), float(r.w), float(r.h)}, WHITE, _plate->page);
    } else {
        _on_material = _material_of(tile) != nullptr;
        _add_fringes(position, tile, corner, record);
    }

    bool any_creature = false;
    uint64_t flags = 0;
    for (const Thing& t : things) {
        if (t.creature) any_creature = true;
        if (t.item) flags |= t.item->type->flags;
    }
    int elevation = 0;
    size_t i = 0;
    // Goes up from the bottom and stops at the first creature or item of another role, so common
    // items are left for the pass below.
    for (; i < things.size(); i++) {
        const Thing& t = things[i];
        if (!t.item || !has(*t.item->type, BELOW_COMMON)) break;
        elevation = _paint_item(*t.item, position, corner, elevation, record);
    }
    // Placed between the two item passes, so common items are drawn over the plate's pieces.
    if (_plate) _add_plate_pieces(position, things, corner, record);
    if (position == destination) {
        _outline(record.rest, {corner.x, corner.y, float(TILE), float(TILE)}, DESTINATION,
                 SQUARE_WIDTH);
    }
    // Common items are stored with the upper ones first, so they are drawn from the end of the
    // list. With three things the indices run 2, 1, 0; the test comes before the decrement, which
    // lets an unsigned counter stop at zero. The elevation carries on from the pass before.
    for (size_t k = things.size(); k-- > 0;) {
        const Thing& t = things[k];
        if (!t.item || has(*t.item->type, STACK_ROLES)) continue;
        elevation = _paint_item(*t.item, position, corner, elevation, record);
    }
    _paint_sinks(position, record);
    if (any_creature || walked_on || player_here) {
        // Creatures stand on the height that the items have built up, which is why they come after
        // both item passes.
        for (const Placed& placed : _placed_on(position, tile, corner, elevation)) {
            _paint_creature(placed, record);
        }
    }
    if (flags & ItemType::ON_TOP) {
        // On-top items start again from height 0, so a pile on the tile does not lift them, and
        // they are drawn over the creatures.
        int top = 0;
        for (const Thing& t : things) {
            if (t.item && t.item->type->has(ItemType::ON_TOP)) {
                top = _paint_item(*t.item, position, corner, top, record);
            }
        }
    }
    if (flags & ItemType::LIGHT) _add_item_lights(position, things, corner, record);
    record.shades = (flags & ItemType::FULL_GROUND) != 0 || (tile && tile->has_top_ground());
    if (cover && tile && !(_plate && _plate->page >= 0)) _add_tufts(position, things, corner, record);
    // The pointer is meant for this one tile, so it is cleared before the record is returned.
    _plate = nullptr;
    return record;
}
