#pragma once
// The handler group for the server's map parts: whole areas (the full map, a row or column that
// comes into view, the floors of a floor change), whole tiles, single things added, changed or
// removed, and creature moves. It turns wire creature records into the model's creatures, keeps
// the character's walk prediction in step with the server's moves and hands the tiles that leave
// the map to the outcome, to be let go on a worker. Every op is checked whole before the model
// changes; after each notification the model is looked up again, never trusted from before.

#include <optional>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "model/game_state.h"
#include "protocol/reference/incoming_ops.h"
#include "protocol/reference/reference_game_parser.h"
#include "protocol/reference/wire_things.h"

class ParserFields;

class ReferenceMapHandlers {
public:
    using Outcome = ReferenceGameParser::Outcome;
    static constexpr int MAX_AREA_SIDE = 64;  // no area the server sends is wider or higher

    ReferenceMapHandlers(GameState& state, const engine::Clock& clock)
        : _state(state), _clock(clock) {}

    void register_handlers(ReferenceGameParser::HandlerTable& handlers);  // 12 opcodes

    // Puts a wire look on a creature; announces outfit_changed when it differs.
    static void apply_look(GameState& state, const CreaturePtr& creature,
                           const ReferenceCreatureRecord::Look& look);
    static Creature::Kind kind_of(uint32_t creature_id);  // by the id ranges
    // Refuses a record whose codes index no table entry or whose values exceed their widths.
    static bool check_record(const ReferenceCreatureRecord& record, ParserFields& fields);

private:
    struct Place {
        Position position;
        int stack_pos = 0;
    };

    void _apply_map(IncomingOp& op, Outcome& outcome);
    void _apply_area_op(IncomingOp& op, Outcome& outcome);  // rows and columns
    void _apply_floor_change(IncomingOp& op, Outcome& outcome);
    void _apply_update_tile(IncomingOp& op, Outcome& outcome);
    void _apply_add_thing(IncomingOp& op, Outcome& outcome);
    void _apply_change_thing(IncomingOp& op, Outcome& outcome);
    void _apply_remove_thing(IncomingOp& op, Outcome& outcome);
    void _apply_move_creature(IncomingOp& op, Outcome& outcome);

    void _apply_area(MapArea& area, Outcome& outcome);
    void _apply_tile(const Position& position, std::vector<WireThing>& things);
    CreaturePtr _apply_creature(ReferenceCreatureRecord& record);  // null: no creature
    bool _still_known(const CreaturePtr& creature) const;  // a listener may have forgotten it
    std::optional<Place> _locate(const MappedThing& mapped) const;

    static bool _check_area(const MapArea& area, ParserFields& fields);
    // A hand-made entry's position, and its ready tile's own position and size.
    static bool _check_placement(const AreaTile& entry, ParserFields& fields);
    static bool _check_things(const std::vector<WireThing>& things, ParserFields& fields);
    static std::string _describe(const MappedThing& mapped);

    GameState& _state;
    const engine::Clock& _clock;
};
