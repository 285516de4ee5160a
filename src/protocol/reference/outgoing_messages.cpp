/*
 * Turns each request into bytes by writing the opcode and then the fields in wire order through a
 * chained Writer, whose finish gives the bytes or an empty vector. Requests about items take a
 * Place, made beforehand from a tile, a slot or a container cell; one that cannot be expressed is
 * marked invalid and refused only when it is written. Limits that no field width expresses, such
 * as an empty path or the length of speech, are checked by the builder itself. Walking and turning
 * send a bare opcode and bypass the Writer. Nothing is kept between calls, so a caller only has to
 * test for an empty result before sending.
 */
#include "protocol/reference/outgoing_messages.h"

#include "engine/log.h"
#include "engine/text.h"
#include "net/latin1.h"
#include "net/output_message.h"
#include "protocol/reference/wire_codes.h"

namespace {

// An OutputMessage that also keeps a refusal of its own (a place no field can hold).
class Writer {
public:
    explicit Writer(int opcode) { _out.add_u8(opcode); }
    // The comma expression adds the value and then returns the Writer, so that calls can be
    // chained. A value that does not fit is not reported here: the chain runs on and finish finds
    // the error in _out.
    Writer& u8(int64_t v) { return _out.add_u8(v), *this; }
    Writer& u16(int64_t v) { return _out.add_u16(v), *this; }
    Writer& u32(int64_t v) { return _out.add_u32(v), *this; }
    Writer& place(const ReferenceOutgoing::Place& p) {
        // Only the first such problem is kept. The place is still written, so the chain needs no
        // special path, and finish throws those bytes away.
        if (!p.valid && _problem.empty()) _problem = "the container id does not fit in a place";
        return u16(p.x).u16(p.y).u8(p.z);
    }
    // The 7-byte item reference: place, item type id, stack position.
    Writer& reference(const ReferenceOutgoing::Place& p, int64_t item_id, int64_t stack_pos) {
        return place(p).u16(item_id).u8(stack_pos);
    }
    Writer& bytes(const std::vector<uint8_t>& b) { return _out.add_bytes(b), *this; }

    std::vector<uint8_t> finish(std::string_view name) const {
        // A problem with a place goes before one from _out, so the log gives the container id as
        // the reason even if another field failed as well.
        const std::string& problem = _problem.empty() ? _out.get_error() : _problem;
        if (problem.empty()) return _out.get_bytes();
        engine::Log::error(
            engine::Text::format("Reference game: the %s request is refused: %s", name, problem));
        return {};
    }

private:
    OutputMessage _out;
    std::string _problem;
};

}  // namespace

// Coordinates are not checked here. They meet their limits when written: 16 bits for x and y, 8
// bits for z.
ReferenceOutgoing::Place ReferenceOutgoing::map_position(const Position& position) {
    return {position.x, position.y, position.z, true};
}

// The code is the slot's index in SLOTS plus FIRST_SLOT_CODE, so the order of that table is part
// of the protocol and moving an entry changes what is sent.
int ReferenceOutgoing::slot_code(Slot slot) {
    for (size_t i = 0; i < ReferenceCodes::SLOTS.size(); i++) {
        if (ReferenceCodes::SLOTS[i] == slot) return int(i) + ReferenceCodes::FIRST_SLOT_CODE;
    }
    return ReferenceCodes::FIRST_SLOT_CODE;  // every slot is listed
}

// An x of 65535 says that the place is not on the map, and y then holds the slot code. Slot codes
// end at 12, below CONTAINER_FLAG, so a slot cannot be taken for a container.
ReferenceOutgoing::Place ReferenceOutgoing::inventory_position(Slot slot) {
    return {OFF_MAP_X, slot_code(slot), 0, true};
}

ReferenceOutgoing::Place ReferenceOutgoing::container_position(int64_t container_id,
                                                               int64_t cell) {
    // An id of 64 or more would share bits with the flag and name another window.
    const bool valid = container_id >= 0 && container_id <= MAX_PLACE_CONTAINER_ID;
    // Container 3, cell 5 becomes x 65535, y 64 | 3 = 67, z 5. With an invalid id, y is just the
    // flag, which would read as container 0, so `valid` must travel with the place.
    return {OFF_MAP_X, CONTAINER_FLAG | (valid ? container_id : 0), cell, valid};
}

// The cast does no range check and nothing is logged, so the opcode must lie between 0 and 255.
ReferenceOutgoing::Bytes ReferenceOutgoing::single_byte(int opcode) {
    return {uint8_t(opcode)};
}

ReferenceOutgoing::Bytes ReferenceOutgoing::walk_message(Direction direction) {
    // The table is indexed by the Direction ordinal: south-west is 4 and gives 108. Reordering the
    // enum means reordering all three direction tables.
    return single_byte(WALK_OPCODES[size_t(direction)]);
}

ReferenceOutgoing::Bytes ReferenceOutgoing::auto_walk_message(const std::vector<Direction>& path) {
    if (path.empty()) {
        engine::Log::error("Reference game: the auto-walk request is refused: the path is empty");
        return {};
    }
    // A longer path is shortened, not refused: of 200 steps the first 127 are sent and the rest
    // are dropped without a log. The count byte and the loop both use `steps`, so they cannot
    // disagree. North then east gives 100, 2, 3, 1.
    const size_t steps = std::min(path.size(), size_t(MAX_AUTO_WALK_STEPS));
    Writer w(OPCODE_AUTO_WALK);
    w.u8(int64_t(steps));
    for (size_t i = 0; i < steps; i++) w.u8(AUTO_WALK_CODES[size_t(path[i])]);
    return w.finish("auto-walk");
}

ReferenceOutgoing::Bytes ReferenceOutgoing::turn_message(Direction direction) {
    const int code = TURN_OPCODES[size_t(direction)];
    // Diagonals have 0 in the table; without this check they would go out as a message with opcode
    // 0.
    if (code == 0) return {};
    return single_byte(code);
}

ReferenceOutgoing::Bytes ReferenceOutgoing::fight_modes_message(FightModes::Stance stance,
                                                                bool chase, bool secure) {
    return Writer(OPCODE_FIGHT_MODES)
        .u8(STANCE_CODES[size_t(stance)])
        .u8(chase ? 1 : 0)
        .u8(secure ? 1 : 0)
        .finish("fight modes");
}

// Serves every request that is an opcode and a creature id, such as attack and follow. The log
// calls them all "creature", so a refusal there does not tell which one it was.
ReferenceOutgoing::Bytes ReferenceOutgoing::creature_message(int opcode, int64_t creature_id) {
    return Writer(opcode).u32(creature_id).finish("creature");
}

ReferenceOutgoing::Bytes ReferenceOutgoing::use_message(const Place& place, int64_t item_id,
                                                        int64_t stack_pos, int64_t window) {
    return Writer(OPCODE_USE_ITEM).reference(place, item_id, stack_pos).u8(window).finish("use");
}

ReferenceOutgoing::Bytes ReferenceOutgoing::use_with_message(const Place& place, int64_t item_id,
                                                             int64_t stack_pos, const Place& target,
                                                             int64_t target_id,
                                                             int64_t target_stack) {
    return Writer(OPCODE_USE_ITEM_WITH)
        .reference(place, item_id, stack_pos)
        .reference(target, target_id, target_stack)
        .finish("use with");
}

ReferenceOutgoing::Bytes ReferenceOutgoing::use_on_creature_message(const Place& place,
                                                                    int64_t item_id,
                                                                    int64_t stack_pos,
                                                                    int64_t creature_id) {
    return Writer(OPCODE_USE_ON_CREATURE)
        .reference(place, item_id, stack_pos)
        .u32(creature_id)
        .finish("use on a creature");
}

ReferenceOutgoing::Bytes ReferenceOutgoing::look_message(const Place& place, int64_t item_id,
                                                         int64_t stack_pos) {
    return Writer(OPCODE_LOOK).reference(place, item_id, stack_pos).finish("look");
}

ReferenceOutgoing::Bytes ReferenceOutgoing::container_message(int opcode, int64_t container_id) {
    return Writer(opcode).u8(container_id).finish("container");
}

// The item is described in full only at its source; the destination is a bare place without item
// id or stack position.
ReferenceOutgoing::Bytes ReferenceOutgoing::move_message(const Place& from, int64_t item_id,
                                                         int64_t stack_pos, const Place& to,
                                                         int64_t count) {
    return Writer(OPCODE_MOVE).reference(from, item_id, stack_pos).place(to).u32(count).finish(
        "move");
}

ReferenceOutgoing::Bytes ReferenceOutgoing::talk_message(GameMessage::Kind kind,
                                                         std::string_view text) {
    int code = 0;
    // The code stays 0 for kinds outside TALK_KINDS, even if MESSAGE_KINDS lists them. Since 0
    // stands for "not found", a kind that can be spoken must not have 0 as its wire code.
    for (GameMessage::Kind k : TALK_KINDS) {
        if (k != kind) continue;
        for (const ReferenceCodes::MessageCode& m : ReferenceCodes::MESSAGE_KINDS) {
            if (m.kind == kind) code = m.code;
        }
    }
    if (code == 0) {
        engine::Log::error(engine::Text::format("Reference game: %s is not said aloud",
                                                GameMessage::UPPER_NAMES[size_t(kind)]));
        return {};
    }
    // This must come before the encoding, so that encode only gets text it can represent.
    if (!Latin1::can_encode(text)) {
        engine::Log::error("Reference game: the speech has a character outside ISO-8859-1");
        return {};
    }
    const std::vector<uint8_t> bytes = Latin1::encode(text);
    // The limit applies to the encoded bytes, not to the length of `text`. From 1 to 255 bytes are
    // sent; empty speech and 256 bytes are refused.
    if (bytes.empty() || bytes.size() > size_t(TALK_MAX_BYTES)) {
        engine::Log::error(
            engine::Text::format("Reference game: cannot say %d bytes", int64_t(bytes.size())));
        return {};
    }
    return Writer(OPCODE_TALK).u8(code).u16(int64_t(bytes.size())).bytes(bytes).finish("talk");
}

// The message is always 10 bytes: the opcode, a two-byte look type and seven one-byte parts in
// this fixed order.
ReferenceOutgoing::Bytes ReferenceOutgoing::set_outfit_message(const Outfit& outfit) {
    return Writer(OPCODE_SET_OUTFIT)
        .u16(outfit.look_type)
        .u8(outfit.head)
        .u8(outfit.body)
        .u8(outfit.legs)
        .u8(outfit.feet)
        .u8(outfit.emblem)
        .u8(outfit.wrist)
        .u8(outfit.skin)
        .finish("appearance");
}

ReferenceOutgoing::Bytes ReferenceOutgoing::npc_window_open_message(int64_t npc_id) {
    return Writer(OPCODE_NPC_WINDOW_OPEN).u32(npc_id).finish("NPC window");
}

ReferenceOutgoing::Bytes ReferenceOutgoing::npc_choice_message(int64_t npc_id, int64_t page,
                                                               int64_t entry, int64_t count) {
    return Writer(OPCODE_NPC_WINDOW_CHOICE).u32(npc_id).u8(page).u16(entry).u32(count).finish(
        "NPC choice");
}

ReferenceOutgoing::Bytes ReferenceOutgoing::tasks_message(TasksState::Request request,
                                                          int64_t target, int64_t option) {
    using R = TasksState::Request;
    // The opcode is written before the request is known. Each case adds an action byte and only
    // the arguments that action has, so `target` and `option` are ignored where they are not
    // written.
    Writer w(OPCODE_TASKS);
    switch (request) {
        case R::OPEN: w.u8(TASKS_OPEN); break;
        case R::CHOOSE: w.u8(TASKS_CHOOSE).u8(target).u8(option); break;
        case R::REROLL: w.u8(TASKS_REROLL).u8(target); break;
        // All claims share one range of numbers: 0 to 2 for daily tasks, 3 to 5 for weekly ones, 6
        // and 7 for the chests. Weekly target 1 is sent as 3 + 1 = 4. Targets of either kind must
        // therefore stay below 3, as the next numbers belong to another group.
        case R::CLAIM_DAILY: w.u8(TASKS_CLAIM).u8(target); break;
        // A negative target must not slip into range by the addition.
        case R::CLAIM_WEEKLY: w.u8(TASKS_CLAIM).u8(target < 0 ? target : TASKS_FIRST_WEEKLY + target); break;
        case R::OPEN_DAILY_CHEST: w.u8(TASKS_CLAIM).u8(TASKS_DAILY_CHEST); break;
        case R::OPEN_WEEKLY_CHEST: w.u8(TASKS_CLAIM).u8(TASKS_WEEKLY_CHEST); break;
        // Tracking and abandoning take a two-byte target, the width in which _read_tasks reads
        // quest ids.
        case R::TRACK: w.u8(TASKS_TRACK).u16(target); break;
        case R::UNTRACK: w.u8(TASKS_UNTRACK); break;
        case R::ABANDON: w.u8(TASKS_ABANDON).u16(target); break;
        case R::SHOP: w.u8(TASKS_SHOP); break;
        default:
            engine::Log::error(
                engine::Text::format("Reference game: tasks request %d unknown", int(request)));
            return {};
    }
    return w.finish("tasks");
}

// The creature id is written for every action, dismounting included, so the layout does not depend
// on `action`.
ReferenceOutgoing::Bytes ReferenceOutgoing::ride_message(int action, int64_t creature_id) {
    return Writer(OPCODE_RIDE).u8(action).u32(creature_id).finish("ride");
}

ReferenceOutgoing::Bytes ReferenceOutgoing::trade_offer_message(const Place& place,
                                                                int64_t item_id,
                                                                int64_t stack_pos) {
    return Writer(OPCODE_TRADE_OFFER).reference(place, item_id, stack_pos).finish("trade offer");
}

ReferenceOutgoing::Bytes ReferenceOutgoing::trade_withdraw_message(int64_t index) {
    return Writer(OPCODE_TRADE_WITHDRAW).u8(index).finish("trade withdraw");
}

// Both amounts are written each time, even when one is 0, since the message has no way to leave
// one out.
ReferenceOutgoing::Bytes ReferenceOutgoing::trade_money_message(int64_t gold, int64_t bank) {
    return Writer(OPCODE_TRADE_MONEY).u32(gold).u32(bank).finish("trade money");
}

// The index alone would fit either offer, so the byte before it says whose list is meant: 1 for
// the partner's, 0 for the player's own.
ReferenceOutgoing::Bytes ReferenceOutgoing::trade_look_message(bool partners, int64_t index) {
    return Writer(OPCODE_TRADE_LOOK).u8(partners ? 1 : 0).u8(index).finish("trade look");
}
