/*
 * Stands in for the network side in action tests: an override passes its arguments to _add, which
 * formats a line and appends it to calls. A test runs an action and then compares calls, or the
 * result of take(), with the lines it expects, so both the wording and the order of calls matter.
 * Enums go through name helpers or int(), and free text is quoted. When a GameState is given,
 * set_fight_modes, attack and follow also write to it, so that code reading the model afterwards
 * finds the new target or modes. Answers flow back only through choices, which the test fills in
 * beforehand.
 */
#pragma once
// A game protocol that sends nothing: it records every call with its arguments as one line of
// text ("walk NORTH", "equip_container_item 0 2 300 1 LEFT_HAND"), so a test compares what an
// action asked for. Like the real protocol it records targets and fight modes in the model as
// it "sends" them, when given the model.

#include <sstream>
#include <string>
#include <vector>

#include "model/game_state.h"
#include "protocol/game_protocol.h"

// The enum's value is the index, so the order here must match Creature::Direction: 0 gives NORTH,
// 4 gives SOUTHWEST. A new enumerator needs its name added in the same place, as there is no range
// check.
inline const char* direction_name(Creature::Direction d) {
    static const char* names[] = {"NORTH",     "EAST",      "SOUTH",     "WEST",
                                  "SOUTHWEST", "SOUTHEAST", "NORTHWEST", "NORTHEAST"};
    return names[int(d)];
}
// Indexed like direction_name: the twelve names follow the values of LocalPlayerBase::Slot from 0
// for HEAD to 11 for CAPE. Reordering them changes the text that tests compare.
inline const char* slot_name(LocalPlayerBase::Slot s) {
    static const char* names[] = {"HEAD",       "NECKLACE",  "BACKPACK", "ARMOR",
                                  "RIGHT_HAND", "LEFT_HAND", "LEGS",     "FEET",
                                  "RING",       "AMMO",      "GLOVES",   "CAPE"};
    return names[int(s)];
}
// Lets _add stream a position like any other argument. The spaces after the commas stay in the
// recorded line, as in "use_item (101, 100, 7) ...".
inline std::ostream& operator<<(std::ostream& os, const Position& p) {
    return os << "(" << p.x << ", " << p.y << ", " << p.z << ")";
}

class RecordingProtocol : public GameProtocol {
public:
    // The state is optional and not owned, so it must outlive the protocol. With null the calls
    // are still recorded and only the updates of the model are left out.
    explicit RecordingProtocol(GameState* state = nullptr) : _state(state) {}

    // Oldest first. Tests read it directly when one comparison at the end is enough, and use
    // take() when they check in stages.
    std::vector<std::string> calls;
    std::vector<SpellChoice> choices;           // what spell_choices answers for every spell
    // Grows with every auto_walk and is not emptied by take(), so an index counts from the start
    // of the test.
    std::vector<std::vector<Direction>> paths;  // every auto_walk path, whole

    std::vector<std::string> take() {  // the calls so far, then forgets them
        std::vector<std::string> out;
        // Swapping with the empty local hands over the lines and leaves calls empty in one step,
        // so the next take() returns only what was recorded after this one.
        out.swap(calls);
        return out;
    }

    void enter_world(std::string_view, int, std::string_view, std::string_view,
                     std::string_view) override {
        // Only the name is recorded. The arguments are dropped, so a test can tell that the world
        // was entered but not with what.
        _add("enter_world");
    }
    // Records nothing and delivers nothing: a test that needs a change from the server makes it in
    // the model itself.
    void poll() override {}

    void walk(Direction d) override { _add("walk", direction_name(d)); }
    void auto_walk(const std::vector<Direction>& path) override {
        paths.push_back(path);
        std::ostringstream os;
        // Built by hand because the path has any length while _add takes a fixed list of
        // arguments. The count comes first: EAST, EAST, NORTH gives "auto_walk 3 EAST EAST NORTH",
        // and an empty path gives "auto_walk 0".
        os << "auto_walk " << path.size();
        for (Direction d : path) os << " " << direction_name(d);
        calls.push_back(os.str());
    }
    void stop() override { _add("stop"); }
    void turn(Direction d) override { _add("turn", direction_name(d)); }
    void set_fight_modes(FightModes::Stance stance, bool chase, bool secure) override {
        // The stance is written as its number and the two flags as true or false, so a line looks
        // like "set_fight_modes 1 true false".
        _add("set_fight_modes", int(stance), chase, secure);
        if (_state) _state->fight_modes.set_modes(stance, chase, secure);
    }
    void attack(uint32_t id) override {
        _add("attack", id);
        // Setting the target here lets an action that reads state.targets after attacking see it
        // at once, with no answer from a server. The id is passed on as it is, whatever its value.
        if (_state) _state->targets.set_attacking(id);
    }
    void follow(uint32_t id) override {
        _add("follow", id);
        if (_state) _state->targets.set_following(id);
    }

    void use_item(const Position& p, int item, int stack, int window) override {
        _add("use_item", p, item, stack, window);
    }
    void use_inventory_item(Slot slot, int item, int window) override {
        _add("use_inventory_item", slot_name(slot), item, window);
    }
    void use_container_item(int c, int cell, int item, int window) override {
        _add("use_container_item", c, cell, item, window);
    }
    void use_container_item_with(int c, int cell, int item, const Position& p, int target,
                                 int stack) override {
        _add("use_container_item_with", c, cell, item, p, target, stack);
    }
    void use_container_item_on_creature(int c, int cell, int item, uint32_t id) override {
        _add("use_container_item_on_creature", c, cell, item, id);
    }
    void use_carried_item(int item, int fluid) override { _add("use_carried_item", item, fluid); }
    void use_carried_item_with(int item, int fluid, const Position& p, int target,
                               int stack) override {
        _add("use_carried_item_with", item, fluid, p, target, stack);
    }
    void use_carried_item_on_creature(int item, int fluid, uint32_t id) override {
        _add("use_carried_item_on_creature", item, fluid, id);
    }
    void look_container_item(int c, int cell, int item) override {
        _add("look_container_item", c, cell, item);
    }
    void look_inventory_item(Slot slot, int item) override {
        _add("look_inventory_item", slot_name(slot), item);
    }
    void look_map_item(const Position& p, int item, int stack) override {
        _add("look_map_item", p, item, stack);
    }
    void look_map_creature(const Position& p, int stack) override {
        _add("look_map_creature", p, stack);
    }
    void open_parent_container(int c) override { _add("open_parent_container", c); }
    void close_container(int c) override { _add("close_container", c); }

    // The destination is just a container number here, while move_container_item also records the
    // cell in it. The two names keep such requests apart in a comparison.
    void store_container_item(int c, int cell, int item, int count, int to) override {
        _add("store_container_item", c, cell, item, count, to);
    }
    void equip_container_item(int c, int cell, int item, int count, Slot slot) override {
        _add("equip_container_item", c, cell, item, count, slot_name(slot));
    }
    void store_inventory_item(Slot slot, int item, int count, int c) override {
        _add("store_inventory_item", slot_name(slot), item, count, c);
    }
    void store_inventory_item_in_slot(Slot slot, int item, int count, Slot to) override {
        // Both slots are written by name, the source first and the destination last, with item and
        // count between them.
        _add("store_inventory_item_in_slot", slot_name(slot), item, count, slot_name(to));
    }
    void move_inventory_item(Slot slot, int item, int count, int c, int cell) override {
        _add("move_inventory_item", slot_name(slot), item, count, c, cell);
    }
    void drop_inventory_item(Slot slot, int item, int count, const Position& p) override {
        _add("drop_inventory_item", slot_name(slot), item, count, p);
    }
    void drop_container_item(int c, int cell, int item, int count, const Position& p) override {
        _add("drop_container_item", c, cell, item, count, p);
    }
    void move_container_item(int c, int cell, int item, int count, int to, int to_cell) override {
        _add("move_container_item", c, cell, item, count, to, to_cell);
    }
    // Map sources put the stack position before the item, unlike use_item and look_map_item, which
    // record the item first. Expected lines in tests have to follow the order of each method.
    void store_map_item(const Position& p, int stack, int item, int count, int c,
                        int cell) override {
        _add("store_map_item", p, stack, item, count, c, cell);
    }
    void move_map_item(const Position& p, int stack, int item, int count,
                       const Position& to) override {
        _add("move_map_item", p, stack, item, count, to);
    }
    void equip_map_item(const Position& p, int stack, int item, int count, Slot slot) override {
        _add("equip_map_item", p, stack, item, count, slot_name(slot));
    }

    void talk(GameMessage::Kind kind, std::string_view text) override {
        // The quotes make spaces at either end of the text visible in a comparison. The view is
        // copied into a std::string because a string_view can't be joined to a literal with +.
        _add("talk", GameMessage::name_of(kind), "\"" + std::string(text) + "\"");
    }
    void cast_spell(std::string_view spell, std::string_view choice) override {
        // The quotes also keep an empty choice visible: it is recorded as "" instead of vanishing
        // at the end of the line.
        _add("cast_spell", "\"" + std::string(spell) + "\"", "\"" + std::string(choice) + "\"");
    }
    // A query, not a request, so it leaves no line in calls. The spell's name is ignored and the
    // caller gets a copy of the list.
    std::vector<SpellChoice> spell_choices(std::string_view) override { return choices; }
    void cast_spell_at(std::string_view spell, const Position& p) override {
        _add("cast_spell_at", "\"" + std::string(spell) + "\"", p);
    }
    // The outfit is not recorded, so two calls with different outfits give the same line.
    void make_body(const Outfit&) override { _add("make_body"); }

    void open_npc_window(uint32_t id) override { _add("open_npc_window", id); }
    void choose_npc_entry(uint32_t id, int page, int entry, int count) override {
        _add("choose_npc_entry", id, page, entry, count);
    }
    void ask_tasks(TasksState::Request r, int64_t target, int64_t option) override {
        // The request kind is written as its number, so expected lines depend on the enumerators'
        // values.
        _add("ask_tasks", int(r), target, option);
    }
    void allow_riding(uint32_t id) override { _add("allow_riding", id); }
    void ride(uint32_t id) override { _add("ride", id); }
    void dismount() override { _add("dismount"); }

    void trade_with(uint32_t id) override { _add("trade_with", id); }
    void offer_container_item(int c, int cell, int item) override {
        _add("offer_container_item", c, cell, item);
    }
    void offer_inventory_item(Slot slot, int item) override {
        _add("offer_inventory_item", slot_name(slot), item);
    }
    void withdraw_trade_item(int index) override { _add("withdraw_trade_item", index); }
    void set_trade_money(int64_t gold, int64_t bank) override {
        _add("set_trade_money", gold, bank);
    }
    void accept_trade() override { _add("accept_trade"); }
    void look_trade_item(bool partners, int index) override {
        // The flag is written as true or false, which tells the partner's offer from the own one
        // at the same index.
        _add("look_trade_item", partners, index);
    }
    void close_trade() override { _add("close_trade"); }

    void invite_to_group(uint32_t id) override { _add("invite_to_group", id); }
    void join_group(uint32_t id) override { _add("join_group", id); }
    void revoke_group_invitation(uint32_t id) override { _add("revoke_group_invitation", id); }
    void pass_group_leadership(uint32_t id) override { _add("pass_group_leadership", id); }
    void leave_group() override { _add("leave_group"); }

    void logout() override { _add("logout"); }
    void cancel() override { _add("cancel"); }

private:
    // Takes any mix of streamable arguments. The fold puts one space before each of them, so a
    // call without arguments leaves just the name, with no space after it.
    template <typename... Args>
    void _add(const char* name, const Args&... args) {
        // A new stream for each call, with boolalpha set before the arguments, since bools would
        // otherwise come out as 1 and 0.
        std::ostringstream os;
        os << std::boolalpha << name;
        ((os << " " << args), ...);
        calls.push_back(os.str());
    }

    // May be null, so each use is guarded.
    GameState* _state;
};
