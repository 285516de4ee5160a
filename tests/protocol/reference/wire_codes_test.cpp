// The incoming opcodes, the creature id ranges and the code tables.

#include <gtest/gtest.h>

#include "protocol/reference/wire_codes.h"

using Codes = ReferenceCodes;

TEST(WireCodes, CreatureKindsFollowFromTheId) {
    const struct {
        uint32_t id;
        Creature::Kind kind;
    } cases[] = {
        {0, Creature::Kind::NPC},
        {268435455u, Creature::Kind::NPC},
        {268435456u, Creature::Kind::PLAYER},
        {1073741823u, Creature::Kind::PLAYER},
        {1073741824u, Creature::Kind::MONSTER},
        {2147483647u, Creature::Kind::MONSTER},
        {2147483648u, Creature::Kind::NPC},
        {4294967295u, Creature::Kind::NPC},
    };
    for (const auto& c : cases) EXPECT_EQ(Codes::kind_of_id(c.id), c.kind) << c.id;
}

TEST(WireCodes, SixtyOpcodesAndNothingElse) {
    int known = 0;
    for (int code = 0; code < 256; code++) known += Codes::is_opcode(code) ? 1 : 0;
    EXPECT_EQ(known, 60);
    for (int code : {0, 9, 12, 21, 99, 115, 164, 250, 253, 255})
        EXPECT_FALSE(Codes::is_opcode(code));
    for (int code : {10, 11, 30, 100, 109, 163, 165, 251, 252}) EXPECT_TRUE(Codes::is_opcode(code));
}

TEST(WireCodes, MessageKinds) {
    const struct {
        int code;
        int kind;  // -1: not a message kind
    } cases[] = {
        {0, -1},
        {1, int(GameMessage::Kind::SAY)},
        {12, int(GameMessage::Kind::CHANNEL_HIGHLIGHT)},
        {13, -1},
        {15, -1},
        {16, int(GameMessage::Kind::MONSTER_SAY)},
        {25, int(GameMessage::Kind::RED)},
        {26, -1},
    };
    for (const auto& c : cases) {
        const auto kind = Codes::message_kind_of(c.code);
        EXPECT_EQ(kind ? int(*kind) : -1, c.kind) << c.code;
    }
    // Every kind but the client's own SPELL has exactly one code.
    for (int k = 0; k < GameMessage::COUNT; k++) {
        int codes = 0;
        for (const auto& entry : Codes::MESSAGE_KINDS) codes += int(entry.kind) == k ? 1 : 0;
        EXPECT_EQ(codes, k == int(GameMessage::Kind::SPELL) ? 0 : 1) << k;
    }
}

TEST(WireCodes, TablesFollowTheModelOrder) {
    for (size_t i = 0; i < Codes::DIRECTIONS.size(); i++)
        EXPECT_EQ(int(Codes::DIRECTIONS[i]), int(i));
    for (size_t i = 0; i < Codes::SLOTS.size(); i++) EXPECT_EQ(int(Codes::SLOTS[i]), int(i));
    EXPECT_EQ(Codes::SPELL_GROUPS[3], Cooldowns::Group::RUNE);
    EXPECT_EQ(Codes::WORN_ORDER[2], LocalPlayerBase::Slot::ARMOR);
    EXPECT_EQ(Codes::WORN_ORDER[8], LocalPlayerBase::Slot::CAPE);
    // The talk placement lists and the kinds that cannot come in a talk part cover every kind.
    int placed = 0;
    for (int k = 0; k < GameMessage::COUNT; k++) {
        const auto kind = GameMessage::Kind(k);
        placed += Codes::in(Codes::SPOKEN_AT, kind) + Codes::in(Codes::IN_CHANNEL, kind) +
                  Codes::in(Codes::WITHOUT_PLACE, kind) +
                  (kind == GameMessage::Kind::RULE_VIOLATION_CHANNEL);
    }
    EXPECT_EQ(placed, 14);
}
