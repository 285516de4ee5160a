/*
 * Holds the lookup data for decoding a message: is_opcode tells whether a byte starts a known
 * part, and the tables translate the codes inside it. Dense codes are translated by array
 * position, so the order of the entries is part of the protocol; message kinds have gaps and are
 * searched by code instead. The arrays do not check an index, so a code has to be bounded before
 * it is used on one. The kind lists at the end group talk parts by the data that follows.
 */
#pragma once
// The game server's vocabulary: the one-byte opcode of every incoming message part, the creature
// id ranges that tell a creature's kind, and the tables that turn the small codes inside messages
// into the model's enumerations. Constants only: immutable, no instances, safe on every thread.
// Outgoing opcodes live with the game protocol; several numbers mean other things going out.

#include <array>
#include <cstdint>
#include <optional>

#include "model/cooldowns.h"
#include "model/creature.h"
#include "model/game_message.h"
#include "model/local_player_base.h"

class ReferenceCodes {
public:
    // Incoming opcodes.
    static constexpr int ENTER_WORLD = 10;
    static constexpr int GAMEMASTER_ACTIONS = 11;
    // The login server's reply numbers its items differently: there 10 is the error, 20 the
    // message of the day and 100 the character list, so the two sets of opcodes must not be mixed.
    static constexpr int ERROR = 20;
    static constexpr int WAITING_LIST = 22;
    static constexpr int PING = 30;
    static constexpr int MAP = 100;
    static constexpr int MAP_NORTH = 101;
    static constexpr int MAP_EAST = 102;
    static constexpr int MAP_SOUTH = 103;
    static constexpr int MAP_WEST = 104;
    static constexpr int UPDATE_TILE = 105;
    static constexpr int ADD_THING = 106;
    static constexpr int CHANGE_THING = 107;
    static constexpr int REMOVE_THING = 108;
    static constexpr int MOVE_CREATURE = 109;
    static constexpr int OPEN_CONTAINER = 110;
    static constexpr int CLOSE_CONTAINER = 111;
    static constexpr int ADD_CONTAINER_ITEM = 112;
    static constexpr int UPDATE_CONTAINER_ITEM = 113;
    static constexpr int REMOVE_CONTAINER_ITEM = 114;
    static constexpr int SET_INVENTORY = 120;
    static constexpr int CLEAR_INVENTORY = 121;
    static constexpr int WORLD_LIGHT = 130;
    static constexpr int MAGIC_EFFECT = 131;
    static constexpr int ANIMATED_TEXT = 132;
    static constexpr int MISSILE = 133;
    static constexpr int CREATURE_MARK = 134;
    static constexpr int CREATURE_HEALTH = 140;
    static constexpr int CREATURE_LIGHT = 141;
    static constexpr int CREATURE_OUTFIT = 142;
    static constexpr int CREATURE_SPEED = 143;
    static constexpr int CREATURE_SKULL = 144;
    static constexpr int CREATURE_SHIELD = 145;
    static constexpr int STATS = 160;
    static constexpr int SKILLS = 161;
    static constexpr int CONDITIONS = 162;
    static constexpr int CLEAR_TARGET = 163;
    static constexpr int SPELL_GROUP_COOLDOWN = 165;
    static constexpr int MULTI_USE_COOLDOWN = 166;
    static constexpr int TALK = 170;
    static constexpr int TEXT_MESSAGE = 180;
    static constexpr int CANCEL_WALK = 181;
    static constexpr int FLOOR_UP = 190;
    static constexpr int FLOOR_DOWN = 191;
    static constexpr int OUTFIT_WINDOW = 200;
    static constexpr int VIP_ADD = 210;
    static constexpr int VIP_ONLINE = 211;
    static constexpr int VIP_OFFLINE = 212;
    static constexpr int NPC_WINDOW = 240;
    static constexpr int NPC_WINDOW_CLOSE = 241;
    static constexpr int RIDE = 242;
    static constexpr int CREATURE_BARRIER = 243;
    static constexpr int TRADE_STATE = 244;
    static constexpr int TRADE_CLOSE = 245;
    static constexpr int CREATURE_AURA = 246;
    static constexpr int ATTACK_SWITCHED = 247;
    static constexpr int TASKS_STATE = 248;
    static constexpr int ITEM_LOOK = 249;
    static constexpr int ITEM_NAMES = 251;
    static constexpr int CREATURE_WORN = 252;

    // Must equal the number of entries below. A larger count would compile and fill the rest with
    // zeros, making is_opcode(0) true; a smaller one fails to compile. A new opcode needs its
    // constant, its entry and this count changed together.
    static constexpr int OPCODE_COUNT = 60;
    static constexpr std::array<uint8_t, OPCODE_COUNT> OPCODES = {
        10,  11,  20,  22,  30,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109,
        110, 111, 112, 113, 114, 120, 121, 130, 131, 132, 133, 134, 140, 141, 142,
        143, 144, 145, 160, 161, 162, 163, 165, 166, 170, 180, 181, 190, 191, 200,
        210, 211, 212, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 251, 252};
    static bool is_opcode(int code);  // one of OPCODES

    // Creature ids (unsigned 32 bits); the kind follows from the id alone.
    static constexpr uint32_t PLAYER_START_ID = 0x10000000u;
    static constexpr uint32_t MONSTER_START_ID = 0x40000000u;
    static constexpr uint32_t NPC_START_ID = 0x80000000u;
    // Each range includes its start and excludes the next one: 0x3FFFFFFF is a player and
    // 0x40000000 a monster. NPC is the fallback, so it also covers ids below PLAYER_START_ID, 0
    // among them.
    static constexpr Creature::Kind kind_of_id(uint32_t id) {
        if (id >= PLAYER_START_ID && id < MONSTER_START_ID) return Creature::Kind::PLAYER;
        if (id >= MONSTER_START_ID && id < NPC_START_ID) return Creature::Kind::MONSTER;
        return Creature::Kind::NPC;
    }

    // Code tables, indexed by the wire code.
    using Direction = Creature::Direction;
    using Skull = Creature::Skull;
    using Shield = Creature::Shield;
    using Slot = LocalPlayerBase::Slot;
    using Skill = LocalPlayerBase::Skill;
    using Group = Cooldowns::Group;
    using MessageKind = GameMessage::Kind;

    // The straight directions come first, then the diagonals from southwest: code 4 is SOUTHWEST
    // and 7 is NORTHEAST. ReferenceThingReader admits codes below its own limit of 8, so a change
    // in length must be made in both places.
    static constexpr std::array<Direction, 8> DIRECTIONS = {
        Direction::NORTH,     Direction::EAST,      Direction::SOUTH,     Direction::WEST,
        Direction::SOUTHWEST, Direction::SOUTHEAST, Direction::NORTHWEST, Direction::NORTHEAST};
    // The lengths of this table and of SHIELDS match the limits of 5 used when creature records
    // are read; codes 0 to 4 are valid and 0 is NONE.
    static constexpr std::array<Skull, 5> SKULLS = {Skull::NONE, Skull::YELLOW, Skull::GREEN,
                                                    Skull::WHITE, Skull::RED};
    static constexpr std::array<Shield, 5> SHIELDS = {
        Shield::NONE, Shield::WHITE_YELLOW, Shield::WHITE_BLUE, Shield::BLUE, Shield::YELLOW};
    // Slot codes start at 1, so the index into SLOTS is the code less this value: code 1 is HEAD
    // at index 0 and code 12 is CAPE at index 11. Code 0 has no entry.
    static constexpr int FIRST_SLOT_CODE = 1;
    static constexpr std::array<Slot, 12> SLOTS = {
        Slot::HEAD, Slot::NECKLACE, Slot::BACKPACK, Slot::ARMOR, Slot::RIGHT_HAND, Slot::LEFT_HAND,
        Slot::LEGS, Slot::FEET,     Slot::RING,     Slot::AMMO,  Slot::GLOVES,     Slot::CAPE};
    // Nine of the twelve slots, without BACKPACK, RING and AMMO. A position here is not a slot
    // code: index 2 is ARMOR, while index 2 of SLOTS is BACKPACK.
    static constexpr std::array<Slot, 9> WORN_ORDER = {
        Slot::HEAD, Slot::NECKLACE, Slot::ARMOR,  Slot::RIGHT_HAND, Slot::LEFT_HAND,
        Slot::LEGS, Slot::FEET,     Slot::GLOVES, Slot::CAPE};
    static constexpr std::array<Skill, 7> SKILL_ORDER = {
        Skill::FIST,     Skill::CLUB,      Skill::SWORD,  Skill::AXE,
        Skill::DISTANCE, Skill::SHIELDING, Skill::FISHING};
    // Each bit of the condition byte is the LocalPlayerBase::Condition of the same value.
    static constexpr std::array<int, 8> CONDITION_BITS = {1, 2, 4, 8, 16, 32, 64, 128};
    static constexpr std::array<Group, 4> SPELL_GROUPS = {Group::ATTACK, Group::HEALING,
                                                          Group::SUPPORT, Group::RUNE};

    struct MessageCode {
        int code;
        MessageKind kind;
    };
    // Codes 13 to 15 are not used, hence the explicit code in each row. The count has to match the
    // rows: a spare row would be zero-filled and make code 0 resolve to a kind.
    static constexpr std::array<MessageCode, 22> MESSAGE_KINDS = {{
        {1, MessageKind::SAY},
        {2, MessageKind::WHISPER},
        {3, MessageKind::YELL},
        {4, MessageKind::PRIVATE},
        {5, MessageKind::CHANNEL},
        {6, MessageKind::RULE_VIOLATION_CHANNEL},
        {7, MessageKind::RULE_VIOLATION_ANSWER},
        {8, MessageKind::RULE_VIOLATION_CONTINUE},
        {9, MessageKind::GAMEMASTER_BROADCAST},
        {10, MessageKind::GAMEMASTER_CHANNEL},
        {11, MessageKind::GAMEMASTER_PRIVATE},
        {12, MessageKind::CHANNEL_HIGHLIGHT},
        {16, MessageKind::MONSTER_SAY},
        {17, MessageKind::MONSTER_YELL},
        {18, MessageKind::WARNING},
        {19, MessageKind::GAME},
        {20, MessageKind::LOGIN},
        {21, MessageKind::STATUS},
        {22, MessageKind::LOOK},
        {23, MessageKind::FAILURE},
        {24, MessageKind::BLUE},
        {25, MessageKind::RED},
    }};
    static std::optional<MessageKind> message_kind_of(int code);  // none for a code not listed

    // What follows the kind in a talk part.
    static constexpr std::array<MessageKind, 5> SPOKEN_AT = {
        MessageKind::SAY, MessageKind::WHISPER, MessageKind::YELL, MessageKind::MONSTER_SAY,
        MessageKind::MONSTER_YELL};
    // No kind is in more than one of the three lists, so they can be tested in any order.
    // RULE_VIOLATION_CHANNEL, code 6, is in none of them.
    static constexpr std::array<MessageKind, 3> IN_CHANNEL = {
        MessageKind::CHANNEL, MessageKind::CHANNEL_HIGHLIGHT, MessageKind::GAMEMASTER_CHANNEL};
    static constexpr std::array<MessageKind, 5> WITHOUT_PLACE = {
        MessageKind::PRIVATE, MessageKind::GAMEMASTER_BROADCAST, MessageKind::GAMEMASTER_PRIVATE,
        MessageKind::RULE_VIOLATION_ANSWER, MessageKind::RULE_VIOLATION_CONTINUE};
    // N is deduced from the list, so one function serves lists of three and of five kinds, at
    // compile time as well.
    template <size_t N>
    static constexpr bool in(const std::array<MessageKind, N>& list, MessageKind kind) {
        for (MessageKind k : list) {
            if (k == kind) return true;
        }
        return false;
    }
};
