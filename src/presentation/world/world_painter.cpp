#include "presentation/world/world_painter.h"

#include <algorithm>
#include <cmath>

#include "model/step_duration.h"
#include "presentation/world/light_map.h"

namespace {

constexpr engine::Color WHITE = {255, 255, 255, 255};

bool has(const ItemType& type, uint64_t flags) {
    return (type.flags & flags) != 0;
}

// A neutral drawing takes the colour its type shows on the minimap, when it has one, so that
// grounds, walls and plants read apart before their art exists.
engine::Color tinted(const ItemType& type, engine::Color fallback, double shade) {
    if (!type.has(ItemType::MINIMAP_COLOR)) return fallback;
    const engine::Color c = LightMap::from_8bit(type.minimap_color);
    if (c.a == 0) return fallback;
    return {uint8_t(double(c.r) * shade), uint8_t(double(c.g) * shade),
            uint8_t(double(c.b) * shade), 255};
}

}  // namespace

WorldPainter::WorldPainter(const GameState& state, const WorldArt* art) : _state(state), _art(art) {
    if (_art) _white = _art->white_region();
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

void WorldPainter::add_quad(std::vector<float>& list, const engine::RectF& rect,
                            const engine::RectF& region, engine::Color colour, int page) {
    list.insert(list.end(), {rect.x, rect.y, rect.w, rect.h, region.x, region.y, region.w, region.h,
                             float(colour.r) / 255.0f, float(colour.g) / 255.0f,
                             float(colour.b) / 255.0f, float(colour.a) / 255.0f, float(page)});
}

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

Position WorldPainter::cell_of(const Position& p) const {
    const engine::Vec2 c = corner_in_view(p);
    return {int(std::floor(c.x / float(TILE))), int(std::floor(c.y / float(TILE))), p.z};
}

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

void WorldPainter::begin(const Position& camera, int64_t now_msec) {
    _camera = camera;
    _now = now_msec;
    _motions.clear();
    _walking_on.clear();
    _lights_gathered = false;
    _player_motion = CreatureMotion::of_player(_state, now_msec);
    for (const auto& [id, creature] : _state.creatures) {
        if (!creature || !creature->is_on_map) continue;
        CreatureMotion m = id == _state.player.id
                               ? _player_motion
                               : CreatureMotion::of_creature(*creature, _state, now_msec);
        if (m.moves()) _walking_on[m.walking_tile].push_back(creature.get());
        _motions.emplace(id, m);
    }
}

std::vector<Position> WorldPainter::unsent_sea() const {
    std::vector<Position> sea;
    if (_camera.z >= WorldMap::SEA_FLOOR) return sea;
    const int n = WorldMap::SEA_FLOOR - _camera.z;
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
    add_quad(list, r, _white, edge);
    add_quad(list, {r.x + 1, r.y + 1, r.w - 2, r.h - 2}, _white, fill);
}

void WorldPainter::_outline(std::vector<float>& list, const engine::RectF& r, engine::Color c,
                            float width) const {
    add_quad(list, {r.x, r.y, r.w, width}, _white, c);
    add_quad(list, {r.x, r.y + r.h - width, r.w, width}, _white, c);
    add_quad(list, {r.x, r.y + width, width, r.h - 2 * width}, _white, c);
    add_quad(list, {r.x + r.w - width, r.y + width, width, r.h - 2 * width}, _white, c);
}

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

int WorldPainter::_paint_item(const Item& item, const Position& position, engine::Vec2 corner,
                              int elevation, TileDraw& record) const {
    const ItemType& type = *item.type;
    const int next = std::min(elevation + type.elevation, Tile::MAX_DRAW_ELEVATION);
    const bool one_tile = type.size.x == 1 && type.size.y == 1;
    std::vector<float>* list = &record.rest;
    if (one_tile && type.has(ItemType::GROUND)) list = &record.ground;
    if (one_tile && type.has(ItemType::GROUND_BORDER)) list = &record.border;
    const engine::Vec2 lift = lifted_by(elevation);
    const engine::Vec2 d = {corner.x + lift.x, corner.y + lift.y};
    const float bob = list == &record.rest ? _float_rare(item, d, *list, record) : 0.0f;
    const engine::Vec2 at = {d.x - float(type.displacement.x) - float((type.size.x - 1) * TILE),
                             d.y - float(type.displacement.y) - float((type.size.y - 1) * TILE) - bob};
    if (item.fallen && list == &record.rest && _paint_fallen(item, d, record)) return next;
    WorldArt::Drawing drawing;
    if (_art && _art->drawing_of(type, position, int(item.count), _now, drawing)) {
        record.offer_phase(drawing.phase_ms);
        if (drawing.ground) {
            add_quad(*list, {at.x, at.y, float(TILE), float(TILE)}, drawing.region, WHITE,
                     drawing.page);
        } else {
            const int ordinal = int(list->size() / STRIDE);
            add_quad(*list, {at.x, at.y, drawing.size.x, drawing.size.y}, drawing.region, WHITE,
                     drawing.page);
            if (list == &record.rest && drawing.page >= 0 && size_t(drawing.page) < _art->pages().size()) {
                _halo_rare(item, _art->pages()[size_t(drawing.page)], drawing.region,
                           {at.x, at.y, drawing.size.x, drawing.size.y}, ordinal, record);
            }
        }
        return next;
    }
    if (list == &record.rest && _paint_picture(item, at, record)) return next;
    if (list == &record.rest && _paint_corpse(type, d, record)) return next;
    _neutral(type, at, *list);
    return next;
}

bool WorldPainter::_paint_picture(const Item& item, engine::Vec2 at, TileDraw& record) const {
    if (!pictures || !atlas) return false;
    const ItemType& type = *item.type;
    const int64_t count = type.has(ItemType::STACKABLE) || type.has(ItemType::FLUID_CONTAINER) ||
                                  type.has(ItemType::SPLASH)
                              ? std::max<int64_t>(1, item.count)
                              : 1;
    const engine::Image* picture = pictures->picture_of(type.id, count, _now);
    if (!picture || picture->empty()) return false;
    auto [owner, fresh] = _picture_owners.try_emplace(picture, 0);
    if (fresh) owner->second = atlas->new_owner();
    SpriteAtlas::Piece piece = atlas->piece(owner->second, {0, 0, picture->width(), picture->height()},
                                            [picture]() { return *picture; });
    if (!piece || !piece->texture) return false;
    // Drawn to fill the item's tiles, its bottom-right corner on the tile's.
    const float w = float(type.size.x * TILE);
    const float h = float(type.size.y * TILE);
    _halo_rare(item, piece->texture.get(), piece->region, {at.x, at.y, w, h},
               int(record.rest.size() / STRIDE), record);
    record.sheets.push_back({int(record.rest.size() / STRIDE), piece->texture.get(),
                             {at.x, at.y, w, h}, piece->region, WHITE, false});
    record.pieces.push_back(std::move(piece));
    record.offer_phase(pictures->phase_ms_of(type.id));
    return true;
}

bool WorldPainter::_paint_fallen(const Item& item, engine::Vec2 p, TileDraw& record) const {
    if (!outfits || !atlas || !item.fallen || item.fallen->look_type <= 0) return false;
    OutfitSheet* sheet = outfits->sheet_of(outfits->look_type_of(*item.fallen));
    if (!sheet || !sheet->dying()) return false;
    OutfitSheet& dead = sheet->dead_sheet();
    OutfitSheet::Picture& picture = dead.picture_for(double(density));
    // Died at 0 and seen at the end of the dying clip: its last frame.
    const std::vector<OutfitSheet::Cell> cells =
        dead.died_cells(picture, *item.fallen, item.fallen_direction,
                        {double(p.x), double(p.y)}, 0, dead.death_msec());
    return _add_cells(picture, cells, 1.0, false, record);
}

bool WorldPainter::_paint_corpse(const ItemType& type, engine::Vec2 p, TileDraw& record) const {
    if (!corpses || !outfits || !atlas) return false;
    const CorpseLooks::Look look = corpses->look_of(type.id);
    if (look.look_type <= 0) return false;
    Outfit outfit;
    outfit.look_type = look.look_type;
    OutfitSheet* sheet = outfits->sheet_of(outfits->look_type_of(outfit));
    if (!sheet) return false;
    OutfitSheet::Picture& picture = sheet->picture_for(double(density));
    CreatureMotion still;
    still.direction = Creature::Direction::SOUTH;
    const std::vector<OutfitSheet::Cell> cells =
        sheet->cells(picture, outfit, still, {double(p.x), double(p.y)}, 0);
    return _add_cells(picture, cells, CorpseLooks::shade_of(look.stage), true, record);
}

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

std::optional<TileDraw> WorldPainter::paint_tile(const Position& position) {
    const Tile* tile = _state.map.find_tile(position);
    const bool walked_on = _walking_on.count(position) > 0;
    const bool player_here = _player_motion.position == position;
    if (!tile && !walked_on && !player_here) return std::nullopt;
    TileDraw record;
    const engine::Vec2 corner = origin_of(position);
    static const std::vector<Thing> NONE;
    const std::vector<Thing>& things = tile ? tile->things : NONE;

    bool any_creature = false;
    uint64_t flags = 0;
    for (const Thing& t : things) {
        if (t.creature) any_creature = true;
        if (t.item) flags |= t.item->type->flags;
    }
    int elevation = 0;
    size_t i = 0;
    for (; i < things.size(); i++) {
        const Thing& t = things[i];
        if (!t.item || !has(*t.item->type, BELOW_COMMON)) break;
        elevation = _paint_item(*t.item, position, corner, elevation, record);
    }
    if (position == destination) {
        _outline(record.rest, {corner.x, corner.y, float(TILE), float(TILE)}, DESTINATION,
                 SQUARE_WIDTH);
    }
    for (size_t k = things.size(); k-- > 0;) {
        const Thing& t = things[k];
        if (!t.item || has(*t.item->type, STACK_ROLES)) continue;
        elevation = _paint_item(*t.item, position, corner, elevation, record);
    }
    if (any_creature || walked_on || player_here) {
        for (const Placed& placed : _placed_on(position, tile, corner, elevation)) {
            _paint_creature(placed, record);
        }
    }
    if (flags & ItemType::ON_TOP) {
        int top = 0;
        for (const Thing& t : things) {
            if (t.item && t.item->type->has(ItemType::ON_TOP)) {
                top = _paint_item(*t.item, position, corner, top, record);
            }
        }
    }
    if (flags & ItemType::LIGHT) {
        int e = 0;
        for (const Thing& t : things) {
            if (!t.item) continue;
            const ItemType& type = *t.item->type;
            if (type.has(ItemType::LIGHT) && type.light_intensity > 0) {
                engine::Vec2 point = {float(type.size.x * TILE) / 2, float(type.size.y * TILE) / 2};
                WorldArt::Drawing drawing;
                if (_art && _art->drawing_of(type, position, int(t.item->count), _now, drawing)) {
                    point = drawing.light_point;
                }
                const engine::Vec2 lift = lifted_by(e);
                const float x = corner.x + lift.x - float(type.displacement.x) -
                                float((type.size.x - 1) * TILE) + point.x;
                const float y = corner.y + lift.y - float(type.displacement.y) -
                                float((type.size.y - 1) * TILE) + point.y;
                record.lights.push_back({int(std::trunc(x)), int(std::trunc(y)),
                                         type.light_intensity, type.light_color, false});
            }
            e = std::min(e + type.elevation, Tile::MAX_DRAW_ELEVATION);
        }
    }
    record.shades = (flags & ItemType::FULL_GROUND) != 0 || (tile && tile->has_top_ground());
    return record;
}

// ---- creatures ----

std::vector<WorldPainter::Placed> WorldPainter::_placed_on(const Position& position,
                                                           const Tile* tile, engine::Vec2 corner,
                                                           int elevation) const {
    std::vector<Placed> placed;
    std::vector<Placed> riders;
    const engine::Vec2 lift = lifted_by(elevation);
    const engine::Vec2 standing = {corner.x + lift.x, corner.y + lift.y};
    bool player_placed = false;
    if (tile) {
        for (const Thing& t : tile->things) {
            if (!t.creature) continue;
            const Creature& c = *t.creature;
            const CreatureMotion* m = motion_of(c);
            if (!m || m->moves()) continue;
            if (c.id == _state.player.id) {
                if (!(_player_motion.position == position)) continue;
                player_placed = true;
            }
            const bool rides = !_state.riders.empty() && _state.mount_of(c.id) != 0;
            (rides ? riders : placed).push_back({&c, m, standing});
        }
    }
    placed.insert(placed.end(), riders.begin(), riders.end());
    if (auto it = _walking_on.find(position); it != _walking_on.end()) {
        for (const Creature* c : it->second) {
            const CreatureMotion* m = motion_of(*c);
            if (!m) continue;
            const engine::Vec2 o = origin_of(m->position);
            const engine::Vec2 l = lifted_by(m->draw_elevation(_state.map));
            placed.push_back({c, m, {o.x + l.x, o.y + l.y}});
            if (c->id == _state.player.id) player_placed = true;
        }
    }
    if (!player_placed && !_player_motion.moves() && _player_motion.position == position) {
        const CreaturePtr own = _state.get_creature(_state.player.id);
        if (own && own->is_on_map) placed.push_back({own.get(), &_player_motion, standing});
    }
    return placed;
}

void WorldPainter::_paint_creature(const Placed& placed, TileDraw& record) const {
    const Creature& c = *placed.creature;
    if (!c.can_be_seen()) return;
    const engine::Vec2 a = {
        placed.point.x + float(placed.motion->walk_offset.x + placed.motion->lift.x),
        placed.point.y + float(placed.motion->walk_offset.y + placed.motion->lift.y)};
    engine::Vec2 shift = FIGURE_DISPLACEMENT;
    if (c.item_look) {
        shift = {float(c.item_look->displacement.x), float(c.item_look->displacement.y)};
    }
    if (auto mark = marks.find(c.id); mark != marks.end()) {
        _outline(record.rest, {a.x - shift.x, a.y - shift.y, float(TILE), float(TILE)},
                 mark->second, SQUARE_WIDTH);
    }
    if (c.item_look) {
        Item shown(*c.item_look);
        _paint_item(shown, placed.motion->position, a, 0, record);
        return;
    }
    if (_paint_sheet(c, *placed.motion, a, record)) return;
    // The grey figure: a body box and a mark on the side it faces.
    const engine::RectF body = {a.x, a.y - 4, 16, 26};
    _box(record.rest, body, FIGURE_EDGE, FIGURE);
    using D = Creature::Direction;
    const float cx = body.x + body.w / 2;
    engine::RectF mark;
    switch (placed.motion->direction) {
        case D::NORTH:
            mark = {cx - 3, body.y + 1, 6, 4};
            break;
        case D::SOUTH:
            mark = {cx - 3, body.y + body.h - 5, 6, 4};
            break;
        case D::EAST:
        case D::NORTHEAST:
        case D::SOUTHEAST:
            mark = {body.x + body.w - 5, body.y + 5, 4, 6};
            break;
        default:
            mark = {body.x + 1, body.y + 5, 4, 6};
            break;
    }
    add_quad(record.rest, mark, _white, FIGURE_EDGE);
    if (placed.motion->moves()) record.offer_phase(16);
}

OutfitSheet* WorldPainter::_sheet_of(const Creature& creature) const {
    if (!outfits || !atlas || creature.outfit.look_type <= 0) return nullptr;
    return outfits->sheet_of(outfits->look_type_of(creature.outfit));
}

bool WorldPainter::_paint_sheet(const Creature& creature, const CreatureMotion& motion,
                                engine::Vec2 a, TileDraw& record) const {
    OutfitSheet* sheet = _sheet_of(creature);
    if (!sheet) return false;
    OutfitSheet::Picture& picture = sheet->picture_for(double(density));
    const bool rides = !_state.riders.empty() && _state.mount_of(creature.id) != 0;
    const std::vector<OutfitSheet::Cell> cells =
        sheet->cells(picture, creature.outfit, motion, {double(a.x), double(a.y)}, _now, rides);
    if (cells.empty()) return false;
    const int ordinal = int(record.rest.size() / STRIDE);
    bool any = false;
    for (OutfitSheet::Quad& quad : OutfitSheet::on_atlas(picture, cells, *atlas)) {
        if (!quad.piece || !quad.piece->texture) continue;
        record.sheets.push_back({ordinal, quad.piece->texture.get(),
                                 {float(quad.dest.x), float(quad.dest.y), float(quad.dest.w),
                                  float(quad.dest.h)},
                                 quad.region, quad.tint, false});
        record.pieces.push_back(std::move(quad.piece));
        any = true;
    }
    if (!any) return false;
    record.offer_phase(sheet->phase_ms());
    if (motion.moves()) record.offer_phase(16);
    return true;
}

bool WorldPainter::_sheet_covers(const Creature& creature, const CreatureMotion& motion,
                                 engine::Vec2 a, engine::Vec2 pixel) const {
    OutfitSheet* sheet = _sheet_of(creature);
    if (!sheet) return false;
    OutfitSheet::Picture& picture = sheet->picture_for(double(density));
    const bool rides = !_state.riders.empty() && _state.mount_of(creature.id) != 0;
    const std::vector<OutfitSheet::Cell> cells =
        sheet->cells(picture, creature.outfit, motion, {double(a.x), double(a.y)}, _now, rides);
    return !cells.empty() && sheet->covers(picture, cells, {double(pixel.x), double(pixel.y)});
}

const CreatureMotion* WorldPainter::motion_of(const Creature& creature) const {
    const uint32_t mount = _state.riders.empty() ? 0 : _state.mount_of(creature.id);
    auto it = _motions.find(mount != 0 ? mount : creature.id);
    return it == _motions.end() ? nullptr : &it->second;
}

const Creature* WorldPainter::walking_creature_on(const Position& p) const {
    auto it = _walking_on.find(p);
    return it == _walking_on.end() || it->second.empty() ? nullptr : it->second.back();
}

std::vector<Position> WorldPainter::walking_tiles() const {
    std::vector<Position> tiles;
    for (const auto& [p, list] : _walking_on) tiles.push_back(p);
    return tiles;
}

std::vector<Position> WorldPainter::moving_tiles() const {
    std::vector<Position> tiles;
    for (const auto& [p, list] : _walking_on) {
        tiles.push_back(p);
        for (const Creature* c : list) {
            tiles.push_back(c->position);
            if (c->id == _state.player.id)
                tiles.push_back(_state.player.walk.step_from());
            else
                tiles.push_back(c->step_from);
        }
    }
    return tiles;
}

void WorldPainter::_gather_lights() {
    _creature_lights.clear();
    _lights_gathered = true;
    for (const auto& [id, creature] : _state.creatures) {
        auto it = _motions.find(id);
        if (!creature || it == _motions.end()) continue;
        const CreatureMotion& m = it->second;
        int intensity = 0;
        int color = NO_LIGHT_COLOR;
        if (creature->item_look && creature->item_look->has(ItemType::LIGHT)) {
            intensity = creature->item_look->light_intensity;
            color = creature->item_look->light_color;
        }
        if (creature->light_color > 0 && creature->light_intensity >= intensity) {
            intensity = creature->light_intensity;
            color = creature->light_color;
        }
        if (id == _state.player.id && (_state.world_light_intensity < PLAYER_LIGHT_BELOW ||
                                       m.position.z > WorldMap::SEA_FLOOR)) {
            if (intensity == 0)
                intensity = PLAYER_MIN_LIGHT;
            else if (color == 0 || color >= LightMap::COLORS)
                color = PLAYER_LIGHT_COLOR;
        }
        if (intensity <= 0) continue;
        const engine::Vec2 o = origin_of(m.position);
        const engine::Vec2 l = lifted_by(elevation_of(m.moves() ? m.walking_tile : m.position));
        _creature_lights[m.position.z].push_back({int(o.x + l.x + m.walk_offset.x + 16),
                                                  int(o.y + l.y + m.walk_offset.y + 16), intensity,
                                                  color, false});
    }
}

void WorldPainter::add_creature_lights(LightMap& light_map, int z, engine::Vec2 to_view) {
    if (!_lights_gathered) _gather_lights();
    auto it = _creature_lights.find(z);
    if (it == _creature_lights.end()) return;
    for (const TileDraw::Light& l : it->second) {
        light_map.add_light({l.x - int(to_view.x), l.y - int(to_view.y)}, l.intensity, l.color,
                            l.flickers);
    }
}

const Creature* WorldPainter::creature_under(engine::Vec2 pixel) const {
    std::vector<Position> tiles;
    for (const auto& [id, m] : _motions) {
        const Position p = m.moves() ? m.walking_tile : m.position;
        if (p.z == _camera.z && std::find(tiles.begin(), tiles.end(), p) == tiles.end()) {
            tiles.push_back(p);
        }
    }
    std::sort(tiles.begin(), tiles.end(), [](const Position& a, const Position& b) {
        if (a.x + a.y != b.x + b.y) return a.x + a.y < b.x + b.y;
        return a.y < b.y;
    });
    const Creature* found = nullptr;
    for (const Position& p : tiles) {
        const Tile* tile = _state.map.find_tile(p);
        for (const Placed& placed : _placed_on(p, tile, origin_of(p), elevation_of(p))) {
            const Creature& c = *placed.creature;
            if (c.id == _state.player.id || !c.can_be_seen() || c.item_look) continue;
            const float ax = placed.point.x + float(placed.motion->walk_offset.x);
            const float ay = placed.point.y + float(placed.motion->walk_offset.y);
            if (_sheet_of(c)) {
                if (_sheet_covers(c, *placed.motion, {ax, ay}, pixel)) found = &c;
                continue;
            }
            // The grey figure's body, widened to its tile's column.
            const engine::RectF box = {
                ax - FIGURE_DISPLACEMENT.x, ay - 4, float(TILE),
                float(TILE) - (ay - 4 - (placed.point.y - FIGURE_DISPLACEMENT.y)) + 4};
            if (pixel.x >= box.x && pixel.x < box.x + box.w && pixel.y >= box.y &&
                pixel.y < ay + 26) {
                found = &c;
            }
        }
    }
    return found;
}
