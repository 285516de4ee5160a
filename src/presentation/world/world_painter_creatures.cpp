/*
 * Painting and pointer tests both start from _placed_on, which lists one tile's creatures in the
 * order they are drawn, so a later one lies above an earlier one. _paint_creature then tries the
 * item look, the live figure, the sheet and last the plain grey figure, and stops at the first
 * that works. The results go into a TileDraw record, together with the time after which it wants
 * to be painted again. All of it reads the motions in _motions and the shared clock _now, so both
 * must be up to date before a call. A rider has no say over its own place: motion_of gives it the
 * motion of its mount.
 */
#include "presentation/world/world_painter.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/text.h"
#include "model/step_duration.h"
#include "presentation/world/effect_painter.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/light_map.h"
#include "presentation/world/outfit_figures.h"
#include "presentation/world/world_sight.h"

// The world painter's creatures: where each stands on its tile, drawn as a 3D figure of the
// figure stage or from its 2D sheet, carried while it walks, its lights, and which is under a
// pointer.

std::vector<WorldPainter::Placed> WorldPainter::_placed_on(const Position& position,
                                                           const Tile* tile, engine::Vec2 corner,
                                                           int elevation) const {
    std::vector<Placed> placed;
    // Riders are kept apart and appended after the others standing here, so that a rider is drawn
    // above its mount whatever order the tile lists them in.
    std::vector<Placed> riders;
    const engine::Vec2 lift = lifted_by(elevation);
    const engine::Vec2 standing = {corner.x + lift.x, corner.y + lift.y};
    bool player_placed = false;
    if (tile) {
        for (const Thing& t : tile->things) {
            if (!t.creature) continue;
            const Creature& c = *t.creature;
            const CreatureMotion* m = motion_of(c);
            // Walkers are left out here because the _walking_on pass below adds them; taking them
            // in both places would draw them twice.
            if (!m || m->moves()) continue;
            if (c.id == _state.player.id) {
                // The player stands where _player_motion says, which can differ from the tile that
                // lists it. On any other tile the entry is dropped, so the player is not shown
                // twice.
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
            // A walker may be drawn with a tile other than the one of its motion, so its point
            // comes from its own position and its own elevation, not from the corner and elevation
            // passed in.
            const engine::Vec2 o = origin_of(m->position);
            const engine::Vec2 l = lifted_by(m->draw_elevation(_state.map));
            placed.push_back({c, m, {o.x + l.x, o.y + l.y}});
            if (c->id == _state.player.id) player_placed = true;
        }
    }
    // Catches the player standing here by its own motion while this tile does not list it, or
    // while there is no tile at all. Without this the player would vanish until the map agrees.
    if (!player_placed && !_player_motion.moves() && _player_motion.position == position) {
        const CreaturePtr own = _state.get_creature(_state.player.id);
        if (own && own->is_on_map) placed.push_back({own.get(), &_player_motion, standing});
    }
    return placed;
}

// Paints one creature into the record. The two attempts below, figure and sheet, return false only
// before they have added anything to the record, so the next one can start without undoing.
void WorldPainter::_paint_creature(const Placed& placed, TileDraw& record) const {
    const Creature& c = *placed.creature;
    if (!c.can_be_seen()) return;
    if (auto hidden = unseen.find(c.id); hidden != unseen.end() && _now < hidden->second) {
        record.offer_phase(LIVE_CLIP_MS);  // painted again once it shows
        return;
    }
    // Here walk_offset carries the step between tiles and lift the rise or shift of a carried
    // move; the sum is the anchor that every way of painting below uses.
    const engine::Vec2 a = {
        placed.point.x + float(placed.motion->walk_offset.x + placed.motion->lift.x),
        placed.point.y + float(placed.motion->walk_offset.y + placed.motion->lift.y)};
    engine::Vec2 shift = FIGURE_DISPLACEMENT;
    if (c.item_look) {
        shift = {float(c.item_look->displacement.x), float(c.item_look->displacement.y)};
    }
    // The mark goes into record.rest before the creature itself. The displacement is taken off
    // again so that the square frames the tile rather than the shifted picture.
    if (auto mark = marks.find(c.id); mark != marks.end()) {
        _outline(record.rest, {a.x - shift.x, a.y - shift.y, float(TILE), float(TILE)},
                 mark->second, SQUARE_WIDTH);
    }
    if (c.item_look) {
        // The look is copied into a local Item for painting, so the creature's own look is not
        // touched.
        Item shown(*c.item_look);
        _paint_item(shown, placed.motion->position, a, 0, record);
        return;
    }
    if (_add_live_figure(c, *placed.motion, a, record)) return;
    if (_paint_sheet(c, *placed.motion, a, record)) return;
    // The grey figure: a body box and a mark on the side it faces.
    const engine::RectF body = {a.x, a.y - 4, 16, 26};
    _box(record.rest, body, FIGURE_EDGE, FIGURE);
    using D = Creature::Direction;
    // The mark lies just inside the edge the figure faces. With a.y = 100 the body spans 96 to
    // 122, and the south mark starts at 96 + 26 - 5 = 117 and ends at 121, one px above the lower
    // edge. Diagonals to the east count as east; the remaining directions fall to the default and
    // count as west.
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

// Returns null when the creature cannot be a live figure, which sends the caller on to the 2D
// sheet. On the early returns look_type is left unwritten, so a caller must set it beforehand or
// look at the result first.
const OutfitModel* WorldPainter::_figure_model(const Creature& creature, int* look_type) const {
    if (!figures || !outfits || creature.outfit.look_type <= 0) return nullptr;
    // Riders are never live figures; they are painted from the sheet, which is told that they
    // ride.
    if (!_state.riders.empty() && _state.mount_of(creature.id) != 0) return nullptr;
    int look = outfits->look_type_of(creature.outfit);
    // A look held for this creature id wins over the one from its outfit.
    if (auto held = figures->held_looks.find(creature.id); held != figures->held_looks.end()) look = held->second;
    if (look_type) *look_type = look;
    return outfits->model_of(look);
}

// Gathers what the creature is doing, has the stage make its figure, and adds that figure as a
// sheet and as a shadow cast. Returning false leaves the record as it was.
bool WorldPainter::_add_live_figure(const Creature& creature, const CreatureMotion& motion,
                                    engine::Vec2 a, TileDraw& record) const {
    int look = 0;
    const OutfitModel* model = _figure_model(creature, &look);
    const engine::Texture* picture = figures ? figures->texture() : nullptr;
    if (!model || !picture) return false;
    FigureStage::Doing doing;
    doing.held = held_of(creature);
    doing.bearing = bearing_of(creature);
    const bool protected_tile = zones && zones->covers(motion.position);
    // A roll or leap under way plays its own clip over any shown strike.
    const std::optional<CreatureStrike> carried = carried_strike(creature.id);
    if (carried) {
        // The carried move is taken only if the model has a clip for it with these held pieces. If
        // not, doing.strike stays empty and the strike shown for the creature can still be used
        // below.
        if (const engine::Json* played = FigureStage::played_for(*model, &*carried, doing.held)) {
            doing.strike = &*carried;
            doing.struck = FigureStage::strike_time(played, *carried, _now);
        }
    }
    if (strikes) {
        auto it = strikes->strikes.find(creature.id);
        if (!doing.strike && it != strikes->strikes.end()) {
            doing.strike = &it->second;
            doing.struck = FigureStage::strike_time(FigureStage::played_for(*model, doing.strike, doing.held),
                                                    it->second, _now);
        }
        doing.guarded = strikes->guarded.count(creature.id) > 0;
        // A creature striking now fights, whatever the server said last.
        if (doing.struck >= 0 && !carried && !protected_tile)
            doing.bearing = FigureStage::Bearing::BATTLE;
    }
    const FigureStage::Figure f = figures->figure_of(creature.id, look, *model, motion, _now, doing);
    if (!f.shown) return false;
    if (!doing.held.empty()) _tell_places(creature);
    figures->paint(creature.id, OutfitFigures::colours_of(*model, creature.outfit, doing.held));
    const engine::Json& stance = FigureStage::run_stance(*model, doing.held, motion, doing.bearing);
    // The corner is put on whole pixels at the figures' density, since a picture drawn between
    // pixels would be smeared. The foot point of the cast starts from the same corner, so shadow
    // and figure stay together.
    const engine::Vec2 corner = on_whole_px({a.x + float(f.placed.x), a.y + float(f.placed.y)},
                                            draw_offset(), figures->density());
    const engine::RectF target = {corner.x, corner.y, float(f.size.x), float(f.size.y)};
    const engine::RectF region = {float(f.region.x), float(f.region.y), float(f.region.w),
                                  float(f.region.h)};
    // The first field is the size of record.rest so far, which fixes where this picture falls
    // among the quads: over those already there and under those added later.
    record.sheets.push_back({int(record.rest.size() / STRIDE), picture, target, region,
                             {255, 255, 255, 255}, false});
    record.casts.push_back({picture, target, region,
                            {corner.x + float(f.stands.x), corner.y + float(f.stands.y)}});
    // A figure that moves without new input is painted again at the live step; one standing in
    // its clip at the figure's own step, when a px of it may move.
    const bool stands_in_clip = !motion.moves() && stance["stand"].is_string();
    // The strike test runs one live step beyond FACES_STRUCK_MS, so a record painted at the very
    // end of that time still asks for another painting, in which the figure can turn back.
    if (motion.moves() || motion.carried || motion.seated || doing.struck >= 0 ||
        figures->easing(creature.id) ||
        (doing.strike && _now - doing.strike->msec < FigureStage::FACES_STRUCK_MS + LIVE_CLIP_MS)) {
        record.offer_phase(LIVE_CLIP_MS);
    } else if (stands_in_clip) {
        // A step of 0 or less gives no usable wait, so the live step stands in for it.
        record.offer_phase(f.step_msec > 0 ? f.step_msec : LIVE_CLIP_MS);
    }
    return true;
}

// Each move of a held piece between the hand and its sheathed place is logged once, so that a
// run tells how its figures bore their weapons.
void WorldPainter::_tell_places(const Creature& creature) const {
    std::map<std::string, std::string> places = figures->places_of(creature.id);
    // The first call for a creature makes an empty entry, so every piece it then has is logged. As
    // the whole map is replaced at the end, a piece that goes and comes back is logged again even
    // in the same place.
    std::map<std::string, std::string>& told = _places_told[creature.id];
    if (places == told) return;
    for (const auto& [piece, place] : places) {
        auto it = told.find(piece);
        if (it != told.end() && it->second == place) continue;
        engine::Log::progress(engine::Text::format(place == FigureStage::SHEATHED_AT
                                                       ? "World view: %s bears the %s sheathed"
                                                       : "World view: %s holds the %s in hand",
                                                   creature.name, piece));
        if (pieces_moved) pieces_moved();
    }
    told = std::move(places);
}

// The zone is asked first, so weapons are sheathed on a covered tile even during a fight. The
// player's fight is read from its own conditions, that of others from _fights. Without a motion
// the creature's map position serves for the zone test.
FigureStage::Bearing WorldPainter::bearing_of(const Creature& creature) const {
    const CreatureMotion* motion = motion_of(creature);
    if (zones && zones->covers(motion ? motion->position : creature.position))
        return FigureStage::Bearing::SHEATHED;
    const bool player = creature.id == _state.player.id;
    const bool fights = player ? (_state.player.conditions() & LocalPlayer::IN_FIGHT) != 0
                               : _fights.fighting(creature.id, _state, _now);
    return fights ? FigureStage::Bearing::BATTLE : FigureStage::Bearing::SHEATHED;
}

std::vector<FigureStage::Held> WorldPainter::held_of(const Creature& creature) const {
    std::vector<FigureStage::Held> held;
    if (!outfits) return held;
    using Slot = LocalPlayer::Slot;
    // The pieces come out in this slot order. Empty slots and items without a piece in the outfits
    // are skipped, so an index in the result does not tell the slot.
    static constexpr Slot SHOWN[] = {Slot::RIGHT_HAND, Slot::LEFT_HAND, Slot::HEAD,  Slot::NECKLACE, Slot::ARMOR,
                                     Slot::LEGS,       Slot::FEET,      Slot::GLOVES, Slot::CAPE};
    for (Slot slot : SHOWN) {
        const ItemType* shown = _state.player.shown_in(creature, slot);
        const int type_id = shown ? shown->id : 0;
        if (type_id <= 0) continue;
        std::string piece = outfits->equipment_of(type_id);
        if (piece.empty()) continue;
        held.push_back({std::move(piece), outfits->equipment_palette_of(type_id)});
    }
    return held;
}

// Turns a roll or leap into a strike, so that the figure can play it like any other clip. A roll
// wins over a leap, the same order as in _carry. A leap without a gesture gives nothing here,
// though _carry still moves the creature.
std::optional<CreatureStrike> WorldPainter::carried_strike(uint32_t creature_id) const {
    if (rolls) {
        if (auto it = rolls->find(creature_id); it != rolls->end()) {
            return CreatureStrike(it->second.since, WorldRolls::GESTURE, it->second.to);
        }
    }
    if (leaps) {
        if (auto it = leaps->find(creature_id); it != leaps->end() && !it->second.gesture.empty()) {
            return CreatureStrike(it->second.since, it->second.gesture, it->second.to);
        }
    }
    return std::nullopt;
}

// Unlike _figure_model this also serves riders and ignores held looks.
OutfitSheet* WorldPainter::_sheet_of(const Creature& creature) const {
    if (!outfits || !atlas || creature.outfit.look_type <= 0) return nullptr;
    return outfits->sheet_of(outfits->look_type_of(creature.outfit));
}

bool WorldPainter::_paint_sheet(const Creature& creature, const CreatureMotion& motion,
                                engine::Vec2 a, TileDraw& record) const {
    OutfitSheet* sheet = _sheet_of(creature);
    if (!sheet) return false;
    OutfitSheet::Picture& picture = sheet->picture_for(double(density), max_density);
    const bool rides = !_state.riders.empty() && _state.mount_of(creature.id) != 0;
    const std::vector<OutfitSheet::Cell> cells =
        sheet->cells(picture, creature.outfit, motion, {double(a.x), double(a.y)}, _now, rides);
    if (cells.empty()) return false;
    // Taken once before the loop, so all layers of the creature share one place in the draw order
    // and lie over each other in the order they were added.
    const int ordinal = int(record.rest.size() / STRIDE);
    bool any = false;
    for (OutfitSheet::Quad& quad : OutfitSheet::on_atlas(picture, cells, *atlas)) {
        // A quad whose picture is not there is left out and the rest are still drawn. Only when
        // none is left does the caller fall back to the grey figure.
        if (!quad.piece || !quad.piece->texture) continue;
        record.sheets.push_back({ordinal, quad.piece->texture.get(),
                                 {float(quad.dest.x), float(quad.dest.y), float(quad.dest.w),
                                  float(quad.dest.h)},
                                 quad.region, quad.tint, false});
        // The sheet entry above holds a bare texture pointer, so the piece it came from is handed
        // to the record too. This must come after that entry is made, as the move empties
        // quad.piece.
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
    OutfitSheet::Picture& picture = sheet->picture_for(double(density), max_density);
    const bool rides = !_state.riders.empty() && _state.mount_of(creature.id) != 0;
    // Asks for the cells with the same picture, clock and riding flag as _paint_sheet, so that the
    // test runs against the pose on the screen.
    const std::vector<OutfitSheet::Cell> cells =
        sheet->cells(picture, creature.outfit, motion, {double(a.x), double(a.y)}, _now, rides);
    return !cells.empty() && sheet->covers(picture, cells, {double(pixel.x), double(pixel.y)});
}

// Rider and mount share the mount's motion and so cannot drift apart. The result points into
// _motions, or is null if there is no entry; callers must check it and not keep it beyond changes
// to that map.
const CreatureMotion* WorldPainter::motion_of(const Creature& creature) const {
    const uint32_t mount = _state.riders.empty() ? 0 : _state.mount_of(creature.id);
    auto it = _motions.find(mount != 0 ? mount : creature.id);
    return it == _motions.end() ? nullptr : &it->second;
}

// Applies at most one carried move, in the order roll, leap, run. The early returns matter:
// without them a second move would be applied on top of the first.
void WorldPainter::_carry(const Creature& creature, CreatureMotion& motion) const {
    const uint32_t id = creature.id;
    if (rolls) {
        if (auto it = rolls->find(id); it != rolls->end()) {
            WorldRolls::carry(it->second, motion.position, _now, motion);
            return;
        }
    }
    if (leaps) {
        if (auto it = leaps->find(id); it != leaps->end()) {
            WorldLeaps::carry(it->second, motion.position, _now, motion);
            return;
        }
    }
    if (runs) {
        if (auto it = runs->find(id); it != runs->end()) {
            WorldRuns::carry(it->second, motion.position, _now, motion);
        }
    }
}

bool WorldPainter::lift(const Creature& creature, CreatureMotion::Px lift, double yaw) {
    // motion_of is const for the painting code; this method is not, and the entry belongs to this
    // painter's own _motions, so it may be written here. For a rider it is the mount's motion that
    // changes, so both are lifted.
    CreatureMotion* motion = const_cast<CreatureMotion*>(motion_of(creature));
    if (!motion) return false;
    // The player has a second motion, which _placed_on uses when the tile does not list the
    // player. Both get the same values, or the lift would be lost in that case. The values replace
    // the former lift and yaw and are not added to them.
    for (CreatureMotion* m : {motion, creature.id == _state.player.id ? &_player_motion : nullptr}) {
        if (!m) continue;
        m->lift = lift;
        m->yaw = yaw;
        m->carried = true;
    }
    return true;
}

const Creature* WorldPainter::walking_creature_on(const Position& p) const {
    auto it = _walking_on.find(p);
    // The last of the list is the one _placed_on draws on top.
    return it == _walking_on.end() || it->second.empty() ? nullptr : it->second.back();
}

std::vector<Position> WorldPainter::walking_tiles() const {
    std::vector<Position> tiles;
    for (const auto& [p, list] : _walking_on) tiles.push_back(p);
    return tiles;
}

// Gives the tiles a walk can touch: the one the walkers are drawn with, and for each walker its
// present tile and the one it steps from. Repeats are not removed: two walkers drawn with one tile
// give 1 + 2 * 2 = 5 entries.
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

// Collects the lights of all floors in one pass, keyed by floor, so that add_creature_lights only
// looks up its own. The list is kept as long as _lights_gathered stays true, and motions changed
// meanwhile do not show in it.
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
        // The creature's own light wins a tie: with item light 5 and own light 5 the own colour is
        // used, with 6 and 5 the item's. An own colour of 0 means that its light is not
        // considered.
        if (creature->light_color > 0 && creature->light_intensity >= intensity) {
            intensity = creature->light_intensity;
            color = creature->light_color;
        }
        // In the dark or below the sea floor the player is never without light. With no light it
        // gets the minimum in the colour already set; with a light whose colour is 0 or out of
        // range only the colour is replaced.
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
        // The gathered places are in world px, so the view's origin is taken off here; one
        // gathering can thus serve different views.
        light_map.add_light({l.x - int(to_view.x), l.y - int(to_view.y)}, l.intensity, l.color,
                            l.flickers);
    }
}

// Gives the foot points of the creatures that can be seen, nearest to the middle of the camera's
// tile first, so a caller with limited room can take them from the front.
std::vector<engine::Vec2> WorldPainter::feet() const {
    std::vector<std::pair<double, engine::Vec2>> found;
    const double cx = double(_camera.x * TILE + TILE / 2);
    const double cy = double(_camera.y * TILE + TILE / 2);
    for (const auto& [id, creature] : _state.creatures) {
        if (!creature || !creature->can_be_seen()) continue;
        const CreatureMotion* m = motion_of(*creature);
        if (!m) continue;
        const engine::Vec2 o = origin_of(m->position);
        const engine::Vec2 l = lifted_by(m->draw_elevation(_state.map));
        const engine::Vec2 foot = {o.x + l.x + float(m->walk_offset.x + m->lift.x) + 16,
                                   o.y + l.y + float(m->walk_offset.y + m->lift.y) + 16};
        const double dx = double(foot.x) - cx;
        const double dy = double(foot.y) - cy;
        // The squared distance is enough for sorting: a foot 30 px right and 40 px down gives
        // 2500. The stable sort keeps equal distances in the order of the creature map.
        found.push_back({dx * dx + dy * dy, foot});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<engine::Vec2> out;
    for (const auto& [d, foot] : found) out.push_back(foot);
    return out;
}

const Creature* WorldPainter::creature_under(engine::Vec2 pixel) const {
    std::vector<Position> tiles;
    for (const auto& [id, m] : _motions) {
        const Position p = m.moves() ? m.walking_tile : m.position;
        // Several creatures can share a tile, and _placed_on lists them all at once, so each tile
        // is taken only once and only on the camera's floor.
        if (p.z == _camera.z && std::find(tiles.begin(), tiles.end(), p) == tiles.end()) {
            tiles.push_back(p);
        }
    }
    std::sort(tiles.begin(), tiles.end(), [](const Position& a, const Position& b) {
        // Back to front by diagonal, then by y: (1,3) with sum 4 comes before (3,2) and (2,3) with
        // sum 5, and of those two (3,2) is first for its smaller y.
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
            if (_figure_model(c, nullptr) && figures->slot_index(c.id) >= 0) {
                const FigureStage::Point at = {ax + placed.motion->lift.x, ay + placed.motion->lift.y};
                if (figures->covers(c.id, at, {pixel.x, pixel.y})) {
                    // The search goes on after a hit, because a creature met later is drawn in
                    // front and must take its place.
                    found = &c;
                    continue;
                }
            }
            if (_sheet_of(c)) {
                if (_sheet_covers(c, *placed.motion, {ax, ay}, pixel)) found = &c;
                // With a sheet its pixels alone decide, so a pointer on a clear part does not
                // count and the wider box below is not tried.
                continue;
            }
            // The grey figure's body, widened to its tile's column.
            const engine::RectF box = {
                ax - FIGURE_DISPLACEMENT.x, ay - 4, float(TILE),
                float(TILE) - (ay - 4 - (placed.point.y - FIGURE_DISPLACEMENT.y)) + 4};
            // The lower and left ends count and the upper ones do not, so neighbouring columns
            // never share a pixel. With ay = 100 the rows from 96 up to but not including 126 are
            // hit.
            if (pixel.x >= box.x && pixel.x < box.x + box.w && pixel.y >= box.y &&
                pixel.y < ay + 26) {
                found = &c;
            }
        }
    }
    return found;
}
