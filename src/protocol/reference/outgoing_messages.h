#pragma once
// The bodies of every request the client sends to the game server once in the world: opcodes,
// places, item references and one builder per message. Builders are pure and usable without a
// connection. A value that does not fit its field (a window number of 256, a negative count, a
// container id that cannot be or-ed into a place) is never cut: the builder logs why and gives
// an empty message, and nothing is sent.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/creature.h"
#include "model/fight_modes.h"
#include "model/game_message.h"
#include "model/local_player_base.h"
#include "model/outfit.h"
#include "model/position.h"
#include "model/tasks_state.h"

class ReferenceOutgoing {
public:
    using Bytes = std::vector<uint8_t>;
    using Direction = Creature::Direction;
    using Slot = LocalPlayerBase::Slot;

    // Outgoing opcodes.
    static constexpr int OPCODE_LOGOUT = 20;
    static constexpr int OPCODE_PING_BACK = 30;
    static constexpr int OPCODE_AUTO_WALK = 100;
    static constexpr int OPCODE_STOP = 105;
    static constexpr int OPCODE_MOVE = 120;
    static constexpr int OPCODE_USE_ITEM = 130;
    static constexpr int OPCODE_USE_ITEM_WITH = 131;
    static constexpr int OPCODE_USE_ON_CREATURE = 132;
    static constexpr int OPCODE_CLOSE_CONTAINER = 135;
    static constexpr int OPCODE_UP_CONTAINER = 136;
    static constexpr int OPCODE_LOOK = 140;
    static constexpr int OPCODE_TALK = 150;
    static constexpr int OPCODE_FIGHT_MODES = 160;
    static constexpr int OPCODE_ATTACK = 161;
    static constexpr int OPCODE_FOLLOW = 162;
    static constexpr int OPCODE_INVITE_TO_PARTY = 163;
    static constexpr int OPCODE_JOIN_PARTY = 164;
    static constexpr int OPCODE_REVOKE_PARTY_INVITATION = 165;
    static constexpr int OPCODE_PASS_PARTY_LEADERSHIP = 166;
    static constexpr int OPCODE_LEAVE_PARTY = 167;
    static constexpr int OPCODE_SET_OUTFIT = 211;
    static constexpr int OPCODE_NPC_WINDOW_OPEN = 240;
    static constexpr int OPCODE_NPC_WINDOW_CHOICE = 241;
    static constexpr int OPCODE_RIDE = 242;
    static constexpr int OPCODE_TRADE_WITH = 243;
    static constexpr int OPCODE_TRADE_OFFER = 244;
    static constexpr int OPCODE_TRADE_WITHDRAW = 245;
    static constexpr int OPCODE_TRADE_MONEY = 246;
    static constexpr int OPCODE_TRADE_ACCEPT = 247;
    static constexpr int OPCODE_TRADE_LOOK = 248;
    static constexpr int OPCODE_TRADE_CLOSE = 249;
    static constexpr int OPCODE_TASKS = 250;

    // By Direction ordinal (north, east, south, west, south-west, south-east, north-west,
    // north-east); 0 where a direction has no code.
    static constexpr std::array<int, 8> WALK_OPCODES = {101, 102, 103, 104, 108, 107, 109, 106};
    static constexpr std::array<int, 8> TURN_OPCODES = {111, 112, 113, 114, 0, 0, 0, 0};
    static constexpr std::array<int, 8> AUTO_WALK_CODES = {3, 1, 7, 5, 6, 8, 4, 2};
    static constexpr std::array<int, 3> STANCE_CODES = {1, 2, 3};  // by Stance ordinal
    static constexpr int MAX_AUTO_WALK_STEPS = 127;

    static constexpr int CREATURE_THING_ID = 99;
    static constexpr int OFF_MAP_X = 65535;
    static constexpr int CONTAINER_FLAG = 64;
    static constexpr int CONTAINER_ANY_CELL = 255;
    static constexpr int MAX_PLACE_CONTAINER_ID = CONTAINER_FLAG - 1;  // or-ing keeps its bits

    static constexpr int TALK_MAX_BYTES = 255;
    static constexpr std::array<GameMessage::Kind, 3> TALK_KINDS = {
        GameMessage::Kind::SAY, GameMessage::Kind::WHISPER, GameMessage::Kind::YELL};
    static constexpr std::string_view CHOSEN_SPELL_FORMAT = "%s \"%s";
    static constexpr std::string_view AIMED_SPELL_FORMAT = "%s \"%d,%d,%d";

    static constexpr int RIDE_ALLOW = 1;
    static constexpr int RIDE_MOUNT = 2;
    static constexpr int RIDE_DISMOUNT = 3;
    static constexpr int TASKS_OPEN = 0;
    static constexpr int TASKS_CHOOSE = 1;
    static constexpr int TASKS_REROLL = 2;
    static constexpr int TASKS_CLAIM = 3;
    static constexpr int TASKS_TRACK = 4;
    static constexpr int TASKS_UNTRACK = 5;
    static constexpr int TASKS_ABANDON = 6;
    static constexpr int TASKS_SHOP = 7;
    static constexpr int TASKS_FIRST_WEEKLY = 3;
    static constexpr int TASKS_DAILY_CHEST = 6;
    static constexpr int TASKS_WEEKLY_CHEST = 7;

    // A place of an item on the wire: a map tile, an inventory slot, a container cell or the
    // carried item. `valid` is false for a container id that no place can hold.
    struct Place {
        int64_t x = 0;
        int64_t y = 0;
        int64_t z = 0;
        bool valid = true;
    };
    static constexpr Place CARRIED = {OFF_MAP_X, 0, 0, true};

    static Place map_position(const Position& position);
    static Place inventory_position(Slot slot);
    static Place container_position(int64_t container_id, int64_t cell);

    // Builders: the message, or empty after logging why it was refused.
    static Bytes walk_message(Direction direction);
    static Bytes auto_walk_message(const std::vector<Direction>& path);  // first 127 steps
    static Bytes turn_message(Direction direction);  // empty, unlogged, for a diagonal
    static Bytes fight_modes_message(FightModes::Stance stance, bool chase, bool secure);
    static Bytes creature_message(int opcode, int64_t creature_id);  // u8 opcode, u32 id
    static Bytes use_message(const Place& place, int64_t item_id, int64_t stack_pos,
                             int64_t window);
    static Bytes use_with_message(const Place& place, int64_t item_id, int64_t stack_pos,
                                  const Place& target, int64_t target_id, int64_t target_stack);
    static Bytes use_on_creature_message(const Place& place, int64_t item_id, int64_t stack_pos,
                                         int64_t creature_id);
    static Bytes look_message(const Place& place, int64_t item_id, int64_t stack_pos);
    static Bytes container_message(int opcode, int64_t container_id);  // close and up
    static Bytes move_message(const Place& from, int64_t item_id, int64_t stack_pos,
                              const Place& to, int64_t count);
    static Bytes talk_message(GameMessage::Kind kind, std::string_view text);
    static Bytes set_outfit_message(const Outfit& outfit);
    static Bytes npc_window_open_message(int64_t npc_id);
    static Bytes npc_choice_message(int64_t npc_id, int64_t page, int64_t entry, int64_t count);
    static Bytes tasks_message(TasksState::Request request, int64_t target, int64_t option);
    static Bytes ride_message(int action, int64_t creature_id);
    static Bytes trade_offer_message(const Place& place, int64_t item_id, int64_t stack_pos);
    static Bytes trade_withdraw_message(int64_t index);
    static Bytes trade_money_message(int64_t gold, int64_t bank);
    static Bytes trade_look_message(bool partners, int64_t index);
    static Bytes single_byte(int opcode);

    static int slot_code(Slot slot);  // 1 head to 12 cape
};
