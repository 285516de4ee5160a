// The parts that are not about the map: payloads in, op arrays or problem texts out.

#include <gtest/gtest.h>

#include "incoming_fixture.h"

using namespace incoming_fixture;
using Decoded = ReferenceMessageReader::Decoded;

// Opcode 11 takes 32 bytes and adds nothing to the ops, so the opcode 30 behind it shows that
// exactly that many were consumed. With 31 bytes the read fails at byte 1. For opcode 10, any flag
// byte other than 0 counts as true, as the 2 shows.
TEST(IncomingPlayer, EnteringRefusalsAndPlainParts) {
    check({
        {"enter with a flag byte of 2", Bytes().u8(10).u32(0x10000009).u16(50).u8(2),
         "[10, 268435465, 50, true]"},
        {"enter without bug reports", Bytes().u8(10).u32(1).u16(0).u8(0), "[10, 1, 0, false]"},
        {"gamemaster actions give no op", Bytes().u8(11).raw(std::vector<uint8_t>(32, 7)).u8(30),
         "[30]"},
        {"gamemaster actions cut short", Bytes().u8(11).raw(std::vector<uint8_t>(31, 7)),
         "! opcode 0x0B: read of 32 bytes at byte 1 passes the end (32 bytes); previous opcode "
         "0xFF"},
        {"error", Bytes().u8(20).str("Go away."), "[20, \"Go away.\"]"},
        {"waiting list", Bytes().u8(22).str("Full.").u8(15), "[22, \"Full.\", 15]"},
        {"ping, clear target", Bytes().u8(30).u8(163), "[30] [163]"},
        {"attack switched, ride", Bytes().u8(247).u32(8).u8(242).u32(5).u32(0),
         "[247, 8] [242, 5, 0]"},
        {"latin-1 text becomes UTF-8", Bytes().u8(20).str("\xE9t\xE9"),
         "[20, \"\xC3\xA9t\xC3\xA9\"]"},
    });
}

// Items here are read without the creature markers of a tile, so id 97 inside a container is the
// plain item type LOW_PLAIN. An unknown id among the contents drops the whole container, including
// the coins already read.
TEST(IncomingPlayer, ContainersAndInventory) {
    // Inventory codes on the wire start at 1 and the ops hold code - 1: code 1 gives slot 0 and
    // code 12 gives slot 11. Codes 0 and 13 are the nearest values outside that range and are
    // refused right after the slot byte.
    check({
        {"open a container",
         Bytes().u8(110).u8(3).u16(SATCHEL).str("satchel").u8(8).u8(1).u8(2).u16(COINS).u32(40).u16(
             LOW_PLAIN),
         "[110, container{3 item 109 \"satchel\" 8 parent [item 104 x40, item 97]}]"},
        {"an item inside that is unknown",
         Bytes().u8(110).u8(3).u16(SATCHEL).str("s").u8(8).u8(0).u8(2).u16(COINS).u32(4).u16(3),
         "! opcode 0x6E: unknown item id 3 at byte 18; previous opcode 0xFF"},
        {"close, add, update, remove",
         Bytes()
             .u8(111)
             .u8(3)
             .u8(112)
             .u8(3)
             .u16(BLADE)
             .u8(1)
             .u8(113)
             .u8(3)
             .u8(4)
             .u16(FLASK)
             .u8(2)
             .u8(114)
             .u8(3)
             .u8(0),
         "[111, 3] [112, 3, item 108 rarity1] [113, 3, 4, item 105 x2] [114, 3, 0]"},
        {"set and clear the inventory", Bytes().u8(120).u8(1).u16(CLOAK).u8(121).u8(12),
         "[120, slot:0, item 110] [121, slot:11]"},
        {"slot code 0", Bytes().u8(121).u8(0),
         "! opcode 0x79: inventory slot 0 at byte 2; previous opcode 0xFF"},
        {"slot code 13", Bytes().u8(120).u8(13).u16(CLOAK),
         "! opcode 0x78: inventory slot 13 at byte 2; previous opcode 0xFF"},
    });
}

// The stats values mix one, two and four bytes, and distinct numbers make a wrong width or a
// swapped pair visible in the text. Skills arrive as seven interleaved pairs and are split into
// two arrays, so the bytes 10, 1, 11, 2 become [10, 11, ...] and [1, 2, ...].
TEST(IncomingPlayer, CharacterParts) {
    // Spell group codes 1 to 4 map to groups 0 to 3. The payload for code 5 ends right after it,
    // so the expected text also shows that the code is checked before the four-byte time is read.
    check({
        {"stats",
         Bytes()
             .u8(160)
             .u16(150)
             .u16(185)
             .u16(400)
             .u32(98765)
             .u16(12)
             .u8(40)
             .u16(60)
             .u16(90)
             .u8(4)
             .u8(70)
             .u8(100),
         "[160, stats{150 185 400 98765 12 40 60 90 4 70 100}]"},
        {"skills",
         Bytes()
             .u8(161)
             .u8(10)
             .u8(1)
             .u8(11)
             .u8(2)
             .u8(12)
             .u8(3)
             .u8(13)
             .u8(4)
             .u8(14)
             .u8(5)
             .u8(15)
             .u8(6)
             .u8(16)
             .u8(7),
         "[161, [10, 11, 12, 13, 14, 15, 16], [1, 2, 3, 4, 5, 6, 7]]"},
        {"conditions 0x41: poisoned and hasted", Bytes().u8(162).u8(0x41), "[162, 65]"},
        {"all conditions", Bytes().u8(162).u8(255), "[162, 255]"},
        {"spell group 4 is the rune group", Bytes().u8(165).u8(4).u32(2000),
         "[165, group:3, 2000]"},
        {"spell group 0", Bytes().u8(165).u8(0).u32(2000),
         "! opcode 0xA5: spell group code 0 at byte 2; previous opcode 0xFF"},
        {"spell group 5", Bytes().u8(165).u8(5),
         "! opcode 0xA5: spell group code 5 at byte 2; previous opcode 0xFF"},
        {"multi-use cooldown", Bytes().u8(166).u32(1000), "[166, 1000]"},
        {"outfit window", Bytes().u8(200).outfit(128).u16(3).u16(9),
         "[200, outfit 128 1 2 3 4 5 6 7, 3, 9]"},
    });
}

// In opcode 170 the kind byte decides what stands between it and the text: a position for 1, a
// channel id for 5, a four-byte age for 6 and nothing for 4. Fields that a kind does not carry
// stay zero. The author's name gets capitals, the text does not.
TEST(IncomingPlayer, TalkAndTexts) {
    // Kind 19 is a known message kind but is refused for talk, while 13 is no kind at all, hence
    // the two different texts at the same byte. The offset is opcode 1 + number 4 + name 3 + kind
    // 1 = 9.
    check({
        {"said at a place", Bytes().u8(170).u32(1).str("old moss").u8(1).pos(7, 8, 7).str("hi"),
         "[170, message{SAY \"Old Moss\" \"hi\" (7, 8, 7) ch0 age0}]"},
        {"in a channel", Bytes().u8(170).u32(1).str("ann").u8(5).u16(9).str("yo"),
         "[170, message{CHANNEL \"Ann\" \"yo\" (0, 0, 0) ch9 age0}]"},
        {"private has nothing before the text", Bytes().u8(170).u32(1).str("b").u8(4).str("psst"),
         "[170, message{PRIVATE \"B\" \"psst\" (0, 0, 0) ch0 age0}]"},
        {"a report with its age", Bytes().u8(170).u32(1).str("c").u8(6).u32(300).str("help"),
         "[170, message{RULE_VIOLATION_CHANNEL \"C\" \"help\" (0, 0, 0) ch0 age300}]"},
        {"a report age that does not fit", Bytes().u8(170).u32(1).str("c").u8(6).u32(0xFFFFFFFF),
         "! opcode 0xAA: report age 4294967295 too large at byte 13; previous opcode 0xFF"},
        {"talk of a game kind", Bytes().u8(170).u32(1).str("d").u8(19).str("x"),
         "! opcode 0xAA: talk of kind GAME at byte 9; previous opcode 0xFF"},
        {"talk with an unknown kind", Bytes().u8(170).u32(1).str("d").u8(13).str("x"),
         "! opcode 0xAA: message code 13 at byte 9; previous opcode 0xFF"},
        {"a text message has no author", Bytes().u8(180).u8(1).str("plain"),
         "[180, message{SAY \"\" \"plain\" (0, 0, 0) ch0 age0}]"},
        {"kind 25 is red, 26 nothing", Bytes().u8(180).u8(25).str("r").u8(180).u8(26),
         "[180, message{RED \"\" \"r\" (0, 0, 0) ch0 age0}] ! opcode 0xB4: message code 26 at byte "
         "7; previous opcode 0xB4"},
    });
}

// Ids, counts and codes are checked as they are read, so the short payloads stop right behind the
// bad byte. An item id of 0 in a shop entry means no item, but any other id has to be in the
// catalog for item looks and names.
TEST(IncomingPlayer, VipsNpcWindowsTradeAndLooks) {
    // The shop claiming 65535 entries has no bytes for the first one, so it must fail on that
    // entry's first read at byte 21 and not trust the count. In the trade, the coins carry their
    // four-byte count between the item id and the two numbers that close the first side.
    check({
        {"vip add, online, offline",
         Bytes().u8(210).u32(0x10000001).str("reed walker").u8(1).u8(211).u32(4).u8(212).u32(4),
         "[210, vip{268435457 \"Reed Walker\" online}] [211, 4] [212, 4]"},
        {"an NPC shop with an entry without item",
         Bytes()
             .u8(240)
             .u32(0x80000001)
             .u8(2)
             .str("Wares")
             .u32(100)
             .u32(2000)
             .u8(1)
             .str("Food")
             .u16(2)
             .u16(1)
             .str("bread")
             .u32(5)
             .u16(0)
             .u16(2)
             .str("coins")
             .u32(1)
             .u16(COINS),
         "[240, npc{2147483649 kind2 \"Wares\" 100 2000 [\"Food\"[1 \"bread\" 5 0, 2 \"coins\" 1 "
         "104]]}]"},
        {"NPC window kind 0", Bytes().u8(240).u32(1).u8(0),
         "! opcode 0xF0: NPC window of unknown kind 0 at byte 6; previous opcode 0xFF"},
        {"NPC window kind 6", Bytes().u8(240).u32(1).u8(6),
         "! opcode 0xF0: NPC window of unknown kind 6 at byte 6; previous opcode 0xFF"},
        {"NPC window with a hostile entry count stops at the end",
         Bytes().u8(240).u32(1).u8(1).str("").u32(0).u32(0).u8(255).str("").u16(65535),
         "! opcode 0xF0: read of u16 at byte 21 passes the end (21 bytes); previous opcode 0xFF"},
        {"trade",
         Bytes()
             .u8(244)
             .str("ann")
             .u8(1)
             .u8(2)
             .u8(2)
             .u32(10)
             .u32(20)
             .u8(1)
             .u16(COINS)
             .u32(3)
             .u32(4)
             .u32(5)
             .u8(0)
             .u32(0)
             .u32(6),
         "[244, trade{\"ann\" 1 2 by2 10 20 [item 104 x3] 4 5 / [] 0 6}]"},
        {"trade changed by 3", Bytes().u8(244).str("ann").u8(1).u8(1).u8(3),
         "! opcode 0xF4: trade changed by unknown side 3 at byte 9; previous opcode 0xFF"},
        {"trade state 4", Bytes().u8(244).str("ann").u8(4).u8(1).u8(1),
         "! opcode 0xF4: trade state unknown 4 at byte 7; previous opcode 0xFF"},
        {"trade closed", Bytes().u8(245).u8(1), "[245, true]"},
        {"item look", Bytes().u8(249).u16(BLADE).u8(3).u8(2).u8(0).str("Blade").u8(2).str("Atk 5"),
         "[249, look{108 rarity3 [0 \"Blade\", 2 \"Atk 5\"]}]"},
        {"item look rarity 5", Bytes().u8(249).u16(BLADE).u8(5),
         "! opcode 0xF9: item look: rarity 5 unknown at byte 4; previous opcode 0xFF"},
        {"item look line kind 4", Bytes().u8(249).u16(BLADE).u8(0).u8(1).u8(4).str("x"),
         "! opcode 0xF9: item look: line kind 4 unknown at byte 6; previous opcode 0xFF"},
        {"item look of an unknown type", Bytes().u8(249).u16(7).u8(0).u8(0),
         "! opcode 0xF9: unknown item id 7 at byte 3; previous opcode 0xFF"},
        {"item names, a later entry replaces",
         Bytes().u8(251).u16(3).u16(COINS).str("a").u16(BLADE).str("b").u16(COINS).str("c"),
         "[251, {104: \"c\", 108: \"b\"}]"},
        {"item names of an unknown type", Bytes().u8(251).u16(1).u16(4000).str("a"),
         "! opcode 0xFB: unknown item id 4000 at byte 5; previous opcode 0xFF"},
    });
}

namespace {

// Tasks with one choosing daily (two options), one active daily, one choosing weekly and
// `quests` quests of one step each.
Bytes tasks_payload(int quests, int day_state = 2) {
    // The order of the writes is the wire format, and nothing marks the fields, so one value added
    // or widened here shifts all that follow. The two parameters reach the quest count at the end
    // and the last of the seven days.
    Bytes b;
    b.u8(248).u32(3600).u32(86400).u8(3).u8(1).u8(2).u32(500);
    // The first six days get code 1; the seventh, ending at byte 23, gets `day_state`, where 2
    // reads as TODAY.
    for (int d = 0; d < 7; d++) b.u8(d == 6 ? day_state : 1);
    b.u8(40).str("Rebuild the mill").u8(2);
    b.u8(2);
    // The second byte is the state, 0 for choosing, followed by two options. The first has a look
    // and item id 0, the second look 0 and an item.
    b.u8(1).u8(0).u8(2).u16(21).u16(0).str("rats").u32(10).u16(0).u16(COINS).str("coins").u32(500);
    // State 1 is active: a single look, item and name come with current 3, total 8 and a reward
    // text instead of options.
    b.u8(2).u8(1).u16(35).u16(BLADE).str("bandits").u32(3).u32(8).str("a blade");
    b.u8(1);
    b.u8(1);
    // Unlike a daily, a weekly in the choosing state still carries its look, name, progress and
    // reward.
    b.u8(5).u8(0).u16(40).str("wolves").u32(0).u32(20).str("gold");
    b.u8(0);
    // The quest count takes two bytes, and so does each quest's id.
    b.u16(quests);
    for (int q = 0; q < quests; q++) {
        b.u16(q).str("q").u16(5).str("north").u8(2).u8(1).u8(0).u8(1).str("go").u8(1).str("r");
    }
    return b;
}

}  // namespace

TEST(IncomingPlayer, TasksState) {
    // 300 quests do not fit a one-byte count, which would give 300 - 256 = 44, so this size proves
    // that both the count and the ids are read as u16.
    const Decoded decoded = decode(tasks_payload(300));
    ASSERT_EQ(decoded.problem, "");
    ASSERT_EQ(decoded.ops.size(), 1u);
    const TasksState& t = **decoded.ops[0].get<TasksPtr>(1);
    EXPECT_EQ(t.daily_reset_seconds, 3600);
    EXPECT_EQ(t.selos, 500);
    ASSERT_EQ(t.days.size(), 7u);
    EXPECT_EQ(t.days[6], TasksState::DayState::TODAY);
    EXPECT_EQ(t.kingdom_goal, "Rebuild the mill");
    ASSERT_EQ(t.dailies.size(), 2u);
    ASSERT_EQ(t.dailies[0].options.size(), 2u);
    EXPECT_EQ(t.dailies[0].options[1].item->id, COINS);
    // Item id 0 gives a null item, so code that shows an option has to test the pointer first.
    EXPECT_EQ(t.dailies[0].options[0].item, nullptr);
    EXPECT_EQ(t.dailies[0].name, "");  // a choosing daily carries no progress
    EXPECT_EQ(t.dailies[1].item->id, BLADE);
    EXPECT_EQ(t.dailies[1].current, 3);
    EXPECT_EQ(t.dailies[1].reward, "a blade");
    EXPECT_EQ(t.daily_chest, TasksState::ChestState::READY);
    ASSERT_EQ(t.weeklies.size(), 1u);
    EXPECT_EQ(t.weeklies[0].state, TasksState::TaskState::CHOOSING);
    EXPECT_EQ(t.weeklies[0].look_type, 40);
    EXPECT_EQ(t.weeklies[0].total, 20);
    ASSERT_EQ(t.quests.size(), 300u);
    EXPECT_EQ(t.quests[299].id, 299);
    EXPECT_EQ(t.quests[0].state, TasksState::QuestState::ACTIVE);
    EXPECT_TRUE(t.quests[0].story);
    ASSERT_EQ(t.quests[0].steps.size(), 1u);
    EXPECT_TRUE(t.quests[0].steps[0].done);
    EXPECT_EQ(t.quests[0].reward, "r");

    // Without quests the payload is shorter, but the bad day code stops the decoding long before
    // that part.
    EXPECT_EQ(decode(tasks_payload(0, 4)).problem,
              "opcode 0xF8: tasks: day state 4 unknown at byte 23; previous opcode 0xFF");
    Bytes big;
    // 0x80000000 is 2147483648, one more than a signed 32-bit int can hold. The message ends with
    // it, so the refusal at byte 16 comes from the value and not from a later read.
    big.u8(248).u32(0).u32(0).u8(0).u8(0).u8(0).u32(0x80000000);
    EXPECT_EQ(decode(big).problem,
              "opcode 0xF8: tasks: selos 2147483648 too large at byte 16; previous opcode 0xFF");
}
