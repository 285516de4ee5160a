/*
 * Applies the decoded map ops to the game state: whole areas, single tiles, and things added,
 * changed, removed or moved. Each handler reads its fields through ParserFields and checks them
 * before it changes the model, so a refused op leaves the model as it was. Area ops run through
 * _apply_area to _apply_tile, which uses _apply_creature for creature records; ops on one mapped
 * thing first find its place with _locate. Applying a creature emits signals whose listeners may
 * change the model, so the handlers ask _still_known, or locate the place again, before they go
 * on. Objects that leave during an area op are collected in outcome.left_the_model.
 */
#include "protocol/reference/map_handlers.h"

#include <algorithm>
#include <cstdlib>

#include "engine/log.h"
#include "engine/text.h"
#include "protocol/reference/parser_fields.h"
#include "protocol/reference/wire_codes.h"

using engine::Log;
using engine::Text;
using Codes = ReferenceCodes;
using Record = ReferenceCreatureRecord;

// ---------------------------------------------------------------------------------------------
// Registration and class-level helpers

void ReferenceMapHandlers::register_handlers(ReferenceGameParser::HandlerTable& handlers) {
    // The four edge ops share one handler because their fields have the same order, and the two
    // floor ops wrap that handler. The table is given `this`, so this object has to stay alive for
    // as long as the table may call it.
    handlers.put(Codes::MAP, this, &ReferenceMapHandlers::_apply_map);
    handlers.put(Codes::MAP_NORTH, this, &ReferenceMapHandlers::_apply_area_op);
    handlers.put(Codes::MAP_EAST, this, &ReferenceMapHandlers::_apply_area_op);
    handlers.put(Codes::MAP_SOUTH, this, &ReferenceMapHandlers::_apply_area_op);
    handlers.put(Codes::MAP_WEST, this, &ReferenceMapHandlers::_apply_area_op);
    handlers.put(Codes::FLOOR_UP, this, &ReferenceMapHandlers::_apply_floor_change);
    handlers.put(Codes::FLOOR_DOWN, this, &ReferenceMapHandlers::_apply_floor_change);
    handlers.put(Codes::UPDATE_TILE, this, &ReferenceMapHandlers::_apply_update_tile);
    handlers.put(Codes::ADD_THING, this, &ReferenceMapHandlers::_apply_add_thing);
    handlers.put(Codes::CHANGE_THING, this, &ReferenceMapHandlers::_apply_change_thing);
    handlers.put(Codes::REMOVE_THING, this, &ReferenceMapHandlers::_apply_remove_thing);
    handlers.put(Codes::MOVE_CREATURE, this, &ReferenceMapHandlers::_apply_move_creature);
}

Creature::Kind ReferenceMapHandlers::kind_of(uint32_t creature_id) {
    return Codes::kind_of_id(creature_id);
}

void ReferenceMapHandlers::apply_look(GameState& state, const CreaturePtr& target,
                                      const Record::Look& look) {
    const CreaturePtr creature = target;  // the caller's reference may be a slot a listener frees
    // Compared before the writes below, as afterwards the two sides would be equal. A look that
    // repeats the current one is still written but emits nothing.
    const bool unchanged = creature->outfit.same_as(look.outfit) &&
                           creature->invisible == look.invisible &&
                           creature->item_look == look.item_look;
    creature->invisible = look.invisible;
    creature->item_look = look.item_look;
    creature->outfit.copy_from(look.outfit);
    if (!unchanged) state.outfit_changed.emit(creature);
}

bool ReferenceMapHandlers::check_record(const Record& record, ParserFields& fields) {
    // Direction, skull and shield codes are later used as indices into the Codes tables without
    // another test, so their limit is the table size less one: a table of four entries allows at
    // most 3. A new code field used as an index needs a row here.
    const ParserFields::Bound ranges[] = {
        {record.health_percent, ParserFields::U8, "health percent"},
        {record.direction, int64_t(Codes::DIRECTIONS.size()) - 1, "direction code"},
        {record.light_intensity, ParserFields::U8, "light intensity"},
        {record.light_color, ParserFields::U8, "light colour"},
        {record.speed, ParserFields::U16, "speed"},
        {record.skull, int64_t(Codes::SKULLS.size()) - 1, "skull code"},
        {record.shield, int64_t(Codes::SHIELDS.size()) - 1, "shield code"},
    };
    if (const ParserFields::Bound* r = ParserFields::first_out_of_range(ranges)) {
        fields.refuse(
            Text::format("creature %d: %s %d out of range", record.id, r->field, r->value));
        return false;
    }
    return true;
}

bool ReferenceMapHandlers::_check_things(const std::vector<WireThing>& things,
                                         ParserFields& fields) {
    // An entry that is neither creature nor item refuses the whole list, so a tile is not half
    // applied.
    for (const WireThing& thing : things) {
        if (thing.is_creature()) {
            if (!check_record(*thing.creature, fields)) return false;
        } else if (!thing.is_item()) {
            fields.refuse("empty thing in a tile");
            return false;
        }
    }
    return true;
}

bool ReferenceMapHandlers::_check_placement(const AreaTile& entry, ParserFields& fields) {
    const Position& at = entry.position;
    if (!ParserFields::valid(at)) {
        fields.refuse(Text::format("map area tile (%d, %d, %d) is off the map", at.x, at.y, at.z));
        return false;
    }
    // An entry without a ready tile carries loose things, so its position is all there is to check
    // here. A ready tile also holds its own position, which must agree with the entry, or it would
    // be stored in one place and claim another.
    if (!entry.tile) return true;
    if (entry.tile->position != at) {
        const Position& own = entry.tile->position;
        fields.refuse(Text::format("map area tile (%d, %d, %d) is listed at (%d, %d, %d)", own.x,
                                   own.y, own.z, at.x, at.y, at.z));
        return false;
    }
    if (int(entry.tile->things.size()) > Tile::MAX_THINGS) {
        fields.refuse("map area tile holds too many things");
        return false;
    }
    return true;
}

bool ReferenceMapHandlers::_check_area(const MapArea& area, ParserFields& fields) {
    // floors and offsets are parallel lists read with the same index below, so their lengths must
    // match. A width or height of 0 is accepted, and there can be no more floors than the map has
    // levels.
    if (area.width < 0 || area.height < 0 || area.width > MAX_AREA_SIDE ||
        area.height > MAX_AREA_SIDE || area.floors.size() != area.offsets.size() ||
        area.floors.size() > size_t(WorldMap::MAX_Z) + 1) {
        fields.refuse(Text::format("map area %dx%d on %d floors is malformed", area.width,
                                   area.height, int64_t(area.floors.size())));
        return false;
    }
    for (size_t i = 0; i < area.floors.size(); i++) {
        if (area.floors[i] < 0 || area.floors[i] > WorldMap::MAX_Z ||
            std::abs(area.offsets[i]) > MAX_AREA_SIDE) {
            fields.refuse(Text::format("map area floor %d offset %d out of range", area.floors[i],
                                       area.offsets[i]));
            return false;
        }
    }
    // Both flags are needed for the short way: without tiles_checked the loop further down looks
    // at every entry and its placement.
    if (area.layout.ready && area.tiles_checked) {
        // Only the entries left out of the layout hold things that were not checked on reading.
        for (uint32_t k : area.layout.left) {
            if (k >= area.tiles.size() || !_check_things(area.tiles[k].things, fields))
                return false;
        }
        return true;
    }
    for (const AreaTile& entry : area.tiles) {
        if (!area.tiles_checked && !_check_placement(entry, fields)) return false;
        // A ready tile has no loose records to test; an entry without one still holds creature
        // records that _apply_tile will use.
        if (!entry.tile && !_check_things(entry.things, fields)) return false;
    }
    return true;
}

std::string ReferenceMapHandlers::_describe(const MappedThing& mapped) {
    if (mapped.by_creature_id) return Text::format("creature %d", mapped.creature_id);
    return Text::format("(%d, %d, %d) stackpos %d", mapped.position.x, mapped.position.y,
                        mapped.position.z, mapped.stack_pos);
}

// ---------------------------------------------------------------------------------------------
// Areas

void ReferenceMapHandlers::_apply_map(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const Position center = fields.position(1, "map centre");
    MapAreaPtr* area = fields.take<MapAreaPtr>(2, "map area");
    if (!fields.ok() || !_check_area(**area, fields)) return;
    // The centre becomes the server position only while the player has none; a later full map
    // leaves server_position alone here.
    if (!_state.player.has_position) {
        _state.player.server_position = center;
        _state.player.has_position = true;
    }
    _apply_area(**area, outcome);
    // Runs after the area is in, when the creatures it lists have been put on their tiles.
    _state.forget_unaware_creatures(center);
    outcome.teleported = true;
}

void ReferenceMapHandlers::_apply_area_op(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    // The slots are the other way round than in MAP: the area comes first and the centre second.
    MapAreaPtr* area = fields.take<MapAreaPtr>(1, "map area");
    const Position center = fields.position(2, "moved centre");
    if (!fields.ok() || !_check_area(**area, fields)) return;
    _apply_area(**area, outcome);
    _state.forget_unaware_creatures(center);
}

void ReferenceMapHandlers::_apply_floor_change(IncomingOp& op, Outcome& outcome) {
    // _apply_area_op returns nothing, so outcome.problem tells whether it refused the op;
    // teleported is set only when no problem was recorded.
    _apply_area_op(op, outcome);
    if (outcome.problem.empty()) outcome.teleported = true;
}

void ReferenceMapHandlers::_apply_area(MapArea& area, Outcome& outcome) {
    if (area.layout.ready) {
        // The ready tiles swap in by chunk; the entries with creatures are applied in between.
        _state.map.describe_area(area.layout, outcome.left_the_model, [&](size_t k) {
            // k counts through layout.left, which holds indices into area.tiles. With left = {4,
            // 9}, k = 1 means area.tiles[9].
            AreaTile& entry = area.tiles[area.layout.left[k]];
            _apply_tile(entry.position, entry.things);
        });
        _state.map.minimap.put(area.minimap);
        return;
    }
    _state.map.take_let_go(outcome.left_the_model);
    // Cleaning has to come before the new tiles are stored; afterwards it would act on those same
    // tiles.
    _state.map.clean_area(area.x, area.y, area.width, area.height, area.floors, area.offsets,
                          outcome.left_the_model);
    // Runs of ready tiles are stored in one go; a tile with creatures is applied on its own.
    auto entry = area.tiles.begin();
    // With entries ready, ready, loose, ready, the first round stores two tiles and applies the
    // third entry, and the second round stores the last and leaves the loop. A loose entry in
    // first place just gives an empty run. The test for the end must stand before run_end is
    // dereferenced.
    while (entry != area.tiles.end()) {
        auto run_end =
            std::find_if(entry, area.tiles.end(), [](const AreaTile& e) { return !e.tile; });
        _state.map.put_item_tiles(entry, run_end);
        if (run_end == area.tiles.end()) break;
        _apply_tile(run_end->position, run_end->things);
        entry = run_end + 1;
    }
    _state.map.minimap.put(area.minimap);
}

void ReferenceMapHandlers::_apply_tile(const Position& position, std::vector<WireThing>& things) {
    // The op gives the full content of the tile, so the old content goes first and the list is
    // then added in its own order.
    _state.map.clean_tile(position);
    for (size_t index = 0; index < things.size(); index++) {
        WireThing& thing = things[index];
        if (thing.is_item()) {
            // Items keep the server's order: no priority insertion, no notification.
            const TilePtr tile = _state.map.get_or_create_tile(position);
            // The tile is looked up again for each item because a creature earlier in the list may
            // have run listeners that changed the map. Items beyond MAX_THINGS are dropped.
            if (int(tile->things.size()) < Tile::MAX_THINGS)
                tile->things.emplace_back(std::move(thing.item));
            continue;
        }
        if (!thing.is_creature()) continue;
        const CreaturePtr creature = _apply_creature(*thing.creature);
        // Null means an unknown creature, already logged. The second test covers a creature that a
        // listener made the state forget; adding it would put an object on the map that the state
        // no longer knows.
        if (!creature || !_still_known(creature)) continue;
        // index is the place in the server's list and counts skipped entries too, so the creature
        // is asked for at the stack position the server gave it.
        _state.add_thing(position, creature, int(index));
        // While player.id is 0 no creature counts as the player's own. A tile that places the own
        // creature sets its position outright, so steps predicted earlier no longer apply.
        if (_state.player.id != 0 && creature->id == _state.player.id)
            _state.player.walk.reset_predictions();
    }
}

// ---------------------------------------------------------------------------------------------
// Creatures

bool ReferenceMapHandlers::_still_known(const CreaturePtr& creature) const {
    // Compares the objects and not just the ids: a creature forgotten and then created again under
    // the same id is a different object and gives false.
    return _state.get_creature(creature->id) == creature;
}

// Updates or creates the creature a record describes and returns it, or null when a TURN or KNOWN
// record names one the state lacks. The record must have passed check_record, as its codes index
// tables here. Listeners run before the return, so callers test the result with _still_known
// before they place it.
CreaturePtr ReferenceMapHandlers::_apply_creature(Record& record) {
    CreaturePtr creature;
    switch (record.kind) {
        case Record::Kind::TURN:
            creature = _state.get_creature(record.id);
            if (!creature) {
                Log::warning(
                    Text::format("Reference game: turn of unknown creature %d", record.id));
                return nullptr;
            }
            // A turn record changes the direction alone and returns early, so neither the look nor
            // creature_changed is touched.
            creature->direction = Codes::DIRECTIONS[size_t(record.direction)];
            return creature;
        case Record::Kind::NEW:
            // Forgetting comes before the lookup. When both ids are the same the creature is kept
            // and updated; forgetting it would replace the object that others may still hold.
            if (record.removed_id != record.id) _state.forget_creature(record.removed_id);
            creature = _state.get_or_add_creature(record.id);
            creature->name = record.name;
            creature->kind = kind_of(record.id);
            break;
        case Record::Kind::KNOWN:
            creature = _state.get_creature(record.id);
            if (!creature) {
                Log::warning(Text::format(
                    "Reference game: server said creature %d is known, but it is not", record.id));
                return nullptr;
            }
            break;
    }
    creature->health_percent = record.health_percent;
    creature->direction = Codes::DIRECTIONS[size_t(record.direction)];
    apply_look(_state, creature, record.look);
    // The look's listeners ran: what follows writes to the creature object held here only.
    creature->light_intensity = record.light_intensity;
    creature->light_color = record.light_color;
    creature->speed = record.speed;
    creature->skull = Codes::SKULLS[size_t(record.skull)];
    creature->shield = Codes::SHIELDS[size_t(record.shield)];
    // Emitted after the last field is written, so its listeners see the whole record, whereas
    // those of outfit_changed ran while light, speed and marks were still old.
    _state.creature_changed.emit(creature);
    return creature;
}

// ---------------------------------------------------------------------------------------------
// Tiles and things

void ReferenceMapHandlers::_apply_update_tile(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const Position position = fields.position(1, "tile position");
    ThingList* things = fields.take<ThingList>(2, "tile things");
    if (!fields.ok() || !_check_things(*things, fields)) return;
    bool has_item = false;
    // Asked before _apply_tile, because that call moves the items out of the list. An update with
    // no item in it leaves the minimap as it is.
    for (const WireThing& thing : *things) has_item = has_item || thing.is_item();
    _apply_tile(position, *things);
    if (has_item) _state.map.minimap.update_tile(position, _state.map.find_tile(position));
}

void ReferenceMapHandlers::_apply_add_thing(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const Position position = fields.position(1, "thing position");
    WireThing* wire = fields.take<WireThing>(2, "thing");
    if (!fields.ok()) return;
    if (!wire->is_item() && !wire->is_creature()) return fields.refuse("thing missing");
    // The record is checked before _apply_creature, which may already forget another creature or
    // create this one.
    if (wire->is_creature() && !check_record(*wire->creature, fields)) return;
    if (wire->is_item()) {
        _state.add_thing(position, std::move(wire->item));
        return;
    }
    const CreaturePtr creature = _apply_creature(*wire->creature);
    // No stack position is passed here, since the op carries none; a change passes the old one.
    if (creature && _still_known(creature)) _state.add_thing(position, creature);
}

// Turns a mapped thing into a position and stack index that hold something now, or none. A
// creature id goes through the position the model has for that creature and its index on that
// tile; otherwise the position and stack index from the op are used if a thing is there.
std::optional<ReferenceMapHandlers::Place> ReferenceMapHandlers::_locate(
    const MappedThing& mapped) const {
    if (mapped.by_creature_id) {
        const CreaturePtr creature = _state.get_creature(mapped.creature_id);
        if (!creature || !creature->is_on_map) return std::nullopt;
        const Tile* tile = _state.map.find_tile(creature->position);
        const int index = tile ? tile->index_of(creature.get()) : -1;
        if (index < 0) return std::nullopt;
        return Place{creature->position, index};
    }
    if (!_state.map.get_thing(mapped.position, mapped.stack_pos)) return std::nullopt;
    return Place{mapped.position, mapped.stack_pos};
}

void ReferenceMapHandlers::_apply_change_thing(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const MappedThing* mapped = fields.take<MappedThing>(1, "changed thing");
    WireThing* wire = fields.take<WireThing>(2, "new thing");
    if (!fields.ok()) return;
    if (!wire->is_item() && !wire->is_creature()) return fields.refuse("new thing missing");
    if (wire->is_creature() && !check_record(*wire->creature, fields)) return;
    // Remembered before the new creature is applied. If the place was empty then, it is not
    // searched again, so a thing that appeared through a listener is not replaced by mistake.
    const bool was_there = _locate(*mapped).has_value();
    Thing replacement;
    if (wire->is_creature()) {
        // The record is applied even when the old thing is missing, so the creature's data stays
        // up to date though it is not placed. The result may be empty for an unknown creature.
        replacement = Thing(_apply_creature(*wire->creature));
    } else {
        replacement = Thing(std::move(wire->item));
    }
    // The creature's listeners may have changed the map: the place is taken as it is now.
    const std::optional<Place> place = was_there ? _locate(*mapped) : std::nullopt;
    if (!place) {
        Log::warning(Text::format("Reference game: change of a thing that is not there (%s)",
                                  _describe(*mapped)));
        return;
    }
    // The old thing leaves first, so its stack position is free for the new one. A creature that
    // turns at stack position 2 gets its direction, is taken from 2 and is put back at 2.
    _state.map.remove_at(place->position, place->stack_pos);
    if (replacement.creature && !_still_known(replacement.creature)) return;
    // An empty replacement, from a creature the state does not know, adds nothing, so the op then
    // amounts to a removal.
    if (replacement) _state.add_thing(place->position, std::move(replacement), place->stack_pos);
}

void ReferenceMapHandlers::_apply_remove_thing(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const MappedThing* mapped = fields.take<MappedThing>(1, "removed thing");
    if (!fields.ok()) return;
    const std::optional<Place> place = _locate(*mapped);
    if (!place) {
        Log::warning(Text::format("Reference game: removal of a thing that is not there (%s)",
                                  _describe(*mapped)));
        return;
    }
    // Goes through the state, whereas change and move take the thing from the map directly because
    // they go on to place something afterwards.
    _state.remove_at(place->position, place->stack_pos);
}

void ReferenceMapHandlers::_apply_move_creature(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const MappedThing* mapped = fields.take<MappedThing>(1, "moved creature");
    const Position to = fields.position(2, "destination");
    if (!fields.ok()) return;
    const std::optional<Place> place = _locate(*mapped);
    // A position and stack index may point at an item, so the kind is tested as well; a missing
    // place gives an empty Thing and ends in the same warning.
    const Thing thing = place ? _state.map.get_thing(place->position, place->stack_pos) : Thing();
    if (!thing.is_creature()) {
        Log::warning(Text::format("Reference game: no creature to move (%s)", _describe(*mapped)));
        return;
    }
    // Held here so that the object outlives its removal from the tile below.
    const CreaturePtr creature = thing.creature;
    const Position from = place->position;
    _state.map.remove_at(from, place->stack_pos);
    if (!_still_known(creature)) return;
    _state.add_thing(to, creature);
    const int64_t now = _clock.now_msec();
    // A step stays on the floor and changes x and y by at most one, diagonals included. From (100,
    // 100, 7), (101, 99, 7) is a step, while (102, 100, 7) and (100, 100, 6) are not.
    const bool step =
        to.z == from.z && std::abs(to.x - from.x) <= 1 && std::abs(to.y - from.y) <= 1;
    const bool own = _state.player.id != 0 && creature->id == _state.player.id;
    if (own) {
        // A longer move of the own creature changes neither its direction nor the walk state here.
        // For a step, walk gets both positions and the time, and start_step is left to other
        // creatures.
        if (!step) return;
        creature->direction = Creature::direction_of(to - from);
        _state.player.walk.server_step(from, to, now);
    } else if (step) {
        creature->start_step(from, to, now);
    } else {
        // After a jump a step begun earlier no longer fits the new position, so it is ended.
        creature->stop_step();
    }
}
