// The message reader's machinery and the map and creature parts: payloads in, op arrays or
// problem texts out.

#include <gtest/gtest.h>

#include "incoming_fixture.h"
#include "net/transport.h"
#include "protocol/reference/wire_codes.h"

using namespace incoming_fixture;
using Context = ReferenceMessageReader::DecodeContext;
using Decoded = ReferenceMessageReader::Decoded;

namespace {

// Gives a context as it stands once a map centred on (x, y, z) has been read, so row and
// floor-change payloads can be decoded without a whole map in front of them. `known` must be set
// along with the centre, because the reader refuses rows and floor changes on a context that has
// seen no map.
Context known_at(int x, int y, int z) {
    Context context;
    context.center = Position(x, y, z);
    context.known = true;
    return context;
}

// A map area of `tiles` positions that are all empty, with one marker per 256.
Bytes& skip_tiles(Bytes& b, int tiles) {
    // One marker ends its own tile and skips up to 255 after it, so it covers at most 256 tiles.
    // For 285 * 8 = 2280 tiles the loop writes eight markers of 0xFFFF (2048 tiles) and one of
    // 0xFFE7 for the last 232.
    while (tiles > 0) {
        const int run = std::min(tiles, 256);
        // The marker's low byte counts the tiles after the one it ends, hence run - 1. If things
        // were written just before the call, the first marker closes their tile, so `tiles` has to
        // count that tile too.
        b.end_tile(run - 1);
        tiles -= run;
    }
    return b;
}

}  // namespace

// Extra bytes follow an item id according to the type's flags: four for a stackable count, one for
// a fluid, splash or rarity, and ten for a corpse (a nine-byte outfit and a direction). RELIC has
// three of these flags and so fixes their order as corpse, rarity, count. Reading one of them at
// the wrong width would shift every later id on the tile, which is why most good cases put another
// thing or the end marker right behind.
TEST(IncomingMap, ThingsOnATile) {
    // Offsets in the problem texts count from the opcode. A refused value is reported at the byte
    // after it: opcode 1 + position 5 + id 2 gives byte 8 for thing id 0, and the rarity byte
    // behind BLADE gives 9. A read that passes the end is reported where it starts, so the
    // four-byte count after COINS fails at byte 8 although two of its bytes are there.
    check({
        {"plain items carry no count", Bytes().u8(105).pos(5, 6, 7).u16(GRASS).u16(WALL).end_tile(),
         "[105, (5, 6, 7), [item 100, item 102]]"},
        {"stackable count is four bytes, fluid and splash one",
         Bytes()
             .u8(105)
             .pos(5, 6, 7)
             .u16(COINS)
             .u32(70000)
             .u16(FLASK)
             .u8(3)
             .u16(PUDDLE)
             .u8(9)
             .end_tile(),
         "[105, (5, 6, 7), [item 104 x70000, item 105 x3, item 106 x9]]"},
        {"corpse with a fallen look and a rarity",
         Bytes().u8(105).pos(1, 1, 7).u16(BODY).outfit(130).u8(3).u16(BLADE).u8(2).end_tile(),
         "[105, (1, 1, 7), [item 107 fallen 130 dir3, item 108 rarity2]]"},
        {"corpse whose look type is 0 consumes its ten bytes and has no fallen creature",
         Bytes()
             .u8(105)
             .pos(1, 1, 7)
             .u16(BODY)
             .u16(0)
             .u8(9)
             .u8(9)
             .u8(9)
             .u8(9)
             .u8(9)
             .u8(9)
             .u8(9)
             .u8(0)
             .u16(GRASS)
             .end_tile(),
         "[105, (1, 1, 7), [item 107, item 100]]"},
        {"corpse, rarity and count in that order",
         Bytes().u8(105).pos(1, 1, 7).u16(RELIC).outfit(9).u8(1).u8(4).u32(12).end_tile(),
         "[105, (1, 1, 7), [item 111 x12 rarity4 fallen 9 dir1]]"},
        {"new, known and turned creatures",
         Bytes()
             .u8(105)
             .pos(2, 2, 7)
             .u16(97)
             .u32(0)
             .u32(0x40000001)
             .str("cave rat")
             .u8(80)
             .u8(1)
             .outfit(21)
             .u8(2)
             .u8(215)
             .u16(110)
             .u8(4)
             .u8(3)
             .known(0x10000001)
             .u16(99)
             .u32(0x80000002)
             .u8(7)
             .end_tile(),
         "[105, (2, 2, 7), [NEW 1073741825 gone 0 \"Cave Rat\" hp80 dir1 outfit 21 1 2 3 4 5 "
         "6 7 light2/215 speed110 skull4 shield3, KNOWN 268435457 hp100 dir2 outfit 128 1 2 3 4 "
         "5 6 7 light0/0 speed220 skull0 shield0, TURN 2147483650 dir7]]"},
        {"the skip of an update's end marker means nothing",
         Bytes().u8(105).pos(5, 6, 7).end_tile(9), "[105, (5, 6, 7), []]"},
        {"a thing id 0", Bytes().u8(105).pos(5, 6, 7).u16(0).end_tile(),
         "! opcode 0x69: thing id 0 at byte 8; previous opcode 0xFF"},
        {"an unknown item id", Bytes().u8(105).pos(5, 6, 7).u16(GRASS).u16(4242).end_tile(),
         "! opcode 0x69: unknown item id 4242 at byte 10; previous opcode 0xFF"},
        {"a rarity code out of range", Bytes().u8(105).pos(5, 6, 7).u16(BLADE).u8(5).end_tile(),
         "! opcode 0x69: rarity code 5 at byte 9; previous opcode 0xFF"},
        {"a creature direction out of range",
         Bytes().u8(105).pos(5, 6, 7).u16(99).u32(7).u8(8).end_tile(),
         "! opcode 0x69: direction code 8 at byte 13; previous opcode 0xFF"},
        {"a skull code out of range",
         Bytes()
             .u8(105)
             .pos(5, 6, 7)
             .u16(98)
             .u32(7)
             .u8(1)
             .u8(1)
             .outfit(5)
             .u8(0)
             .u8(0)
             .u16(1)
             .u8(5)
             .u8(0)
             .end_tile(),
         "! opcode 0x69: skull code 5 at byte 28; previous opcode 0xFF"},
        {"a stackable count that does not fit an int is refused",
         Bytes().u8(105).pos(5, 6, 7).u16(COINS).u32(0x80000000).end_tile(),
         "! opcode 0x69: item count 2147483648 too large at byte 12; previous opcode 0xFF"},
        {"a count cut short by the end", Bytes().u8(105).pos(5, 6, 7).u16(COINS).u16(1),
         "! opcode 0x69: read of 4 bytes at byte 8 passes the end (10 bytes); previous opcode "
         "0xFF"},
        {"a tile without its marker", Bytes().u8(105).pos(5, 6, 7).u16(GRASS),
         "! opcode 0x69: read of u16 at byte 8 passes the end (8 bytes); previous opcode 0xFF"},
    });
}

// Opcodes 106 and 107 carry a single thing with no end marker, so its own bytes alone decide where
// the part stops. In 107, 108 and 109 a first u16 of 65535 means that a creature id follows
// instead of a position.
TEST(IncomingMap, AThingOnItsOwnAndMappedThings) {
    // The removal case sits on that boundary: x = 65534 is still read as a place, with y, z and a
    // stack index, while 65535 is followed by a four-byte id. Either form takes six bytes, so the
    // second opcode 108 is found at the right spot.
    check({
        {"add an item", Bytes().u8(106).pos(3, 4, 7).u16(COINS).u32(5),
         "[106, (3, 4, 7), item 104 x5]"},
        {"add a known creature", Bytes().u8(106).pos(3, 4, 7).known(9),
         "[106, (3, 4, 7), KNOWN 9 hp100 dir2 outfit 128 1 2 3 4 5 6 7 light0/0 speed220 skull0 "
         "shield0]"},
        {"change the thing at a place", Bytes().u8(107).pos(3, 4, 7).u8(2).u16(FLASK).u8(1),
         "[107, at (3, 4, 7) #2, item 105 x1]"},
        {"turn a creature given by id", Bytes().u8(107).u16(65535).u32(77).u16(99).u32(77).u8(3),
         "[107, creature 77, TURN 77 dir3]"},
        {"remove by place then by creature id; both are six bytes",
         Bytes().u8(108).pos(65534, 9, 7).u8(1).u8(108).u16(65535).u32(5),
         "[108, at (65534, 9, 7) #1] [108, creature 5]"},
        {"move a creature", Bytes().u8(109).u16(65535).u32(5).pos(10, 11, 7),
         "[109, creature 5, (10, 11, 7)]"},
        {"an item type 97 cannot come as a thing", Bytes().u8(106).pos(3, 4, 7).u16(0).u16(0),
         "! opcode 0x6A: thing id 0 at byte 8; previous opcode 0xFF"},
    });
}

// These parts have fixed layouts apart from strings and looks. A look type of 0 is followed by a
// two-byte item id in place of the seven outfit bytes, and id 0 there gives the invisible look. An
// unknown id in a look yields no look, whereas an unknown id among worn items is a problem.
TEST(IncomingMap, CreatureAndWorldParts) {
    // The mark case adds opcode 30 at the end to prove that the dropped byte 215 was consumed;
    // left unread, it would be taken for the next opcode. Worn items are nine u16 ids whose places
    // map to slots with gaps: the first goes to slot 0, the fourth to slot 4 and the ninth to slot
    // 11. That is why the cases fill up to 18 bytes even when nothing is worn.
    check({
        {"world light", Bytes().u8(130).u8(40).u8(215), "[130, 40, 215]"},
        {"an effect code stays raw", Bytes().u8(131).pos(1, 2, 7).u8(250), "[131, (1, 2, 7), 250]"},
        {"animated text", Bytes().u8(132).pos(1, 2, 7).u8(180).str("-12"),
         "[132, (1, 2, 7), 180, \"-12\"]"},
        {"missile", Bytes().u8(133).pos(1, 2, 7).pos(4, 5, 7).u8(3),
         "[133, (1, 2, 7), (4, 5, 7), 3]"},
        {"mark drops its second byte", Bytes().u8(134).u32(66).u8(215).u8(30), "[134, 66] [30]"},
        {"health", Bytes().u8(140).u32(66).u8(45), "[140, 66, 45]"},
        {"light", Bytes().u8(141).u32(66).u8(3).u8(215), "[141, 66, 3, 215]"},
        {"outfit", Bytes().u8(142).u32(66).outfit(75), "[142, 66, outfit 75 1 2 3 4 5 6 7]"},
        {"outfit as an item", Bytes().u8(142).u32(66).u16(0).u16(COINS),
         "[142, 66, item-look 104]"},
        {"an invisible look", Bytes().u8(142).u32(66).u16(0).u16(0), "[142, 66, invisible]"},
        {"a look of an unknown item type is no error", Bytes().u8(142).u32(66).u16(0).u16(999),
         "[142, 66, no look]"},
        {"speed", Bytes().u8(143).u32(66).u16(440), "[143, 66, 440]"},
        {"skull", Bytes().u8(144).u32(66).u8(4), "[144, 66, skull:4]"},
        {"shield out of range", Bytes().u8(145).u32(66).u8(5),
         "! opcode 0x91: shield code 5 at byte 6; previous opcode 0xFF"},
        {"cancel walk", Bytes().u8(181).u8(6), "[181, dir:6]"},
        {"barrier", Bytes().u8(243).u32(66).u16(300).u8(50), "[243, 66, 300, 50]"},
        {"aura code stays raw", Bytes().u8(246).u32(66).u8(200).u16(1500), "[246, 66, 200, 1500]"},
        {"worn items leave out the zeros",
         Bytes()
             .u8(252)
             .u32(66)
             .u16(CLOAK)
             .u16(0)
             .u16(0)
             .u16(BLADE)
             .u16(0)
             .u16(0)
             .u16(0)
             .u16(0)
             .u16(CLOAK),
         "[252, 66, {slot:0=110, slot:4=108, slot:11=110}]"},
        {"nothing worn", Bytes().u8(252).u32(66).raw(std::vector<uint8_t>(18, 0)), "[252, 66, {}]"},
        {"worn unknown item", Bytes().u8(252).u32(66).u16(5).raw(std::vector<uint8_t>(16, 0)),
         "! opcode 0xFC: unknown item id 5 at byte 7; previous opcode 0xFF"},
    });
}

// Parts decoded before a problem are kept, and the failing part and all that follows are given up.
// The previous opcode reads 0xFF while no part has been completed, so the first opcode of a
// payload is reported that way.
TEST(IncomingMap, MessageLoopProblems) {
    const Case cases[] = {
        {"an unknown opcode first names previous FF and at most 32 bytes",
         Bytes().u8(0x05).raw(std::vector<uint8_t>(40, 0xAB)),
         "! unhandled opcode 0x05 with 40 unread bytes; previous opcode 0xFF; next bytes: "
         "abababababababababababababababababababababababababababababababab"},
        {"the good part before an unknown opcode stays",
         Bytes().u8(140).u32(7).u8(50).u8(0xFD).u8(1),
         "[140, 7, 50] ! unhandled opcode 0xFD with 1 unread bytes; previous opcode 0x8C; next "
         "bytes: 01"},
        {"a part cut short is dropped with the rest", Bytes().u8(30).u8(140).u32(7),
         "[30] ! opcode 0x8C: read of u8 at byte 6 passes the end (6 bytes); previous opcode "
         "0x1E"},
        {"an empty payload gives nothing", Bytes(), ""},
        {"a row before any map", Bytes().u8(104),
         "! opcode 0x68: map row before any map at byte 1; previous opcode 0xFF"},
        {"a floor change before any map", Bytes().u8(190),
         "! opcode 0xBE: floor change before any map at byte 1; previous opcode 0xFF"},
        {"a map above the deepest floor", Bytes().u8(100).pos(100, 100, 16),
         "! opcode 0x64: floor 16 above 15 at byte 6; previous opcode 0xFF"},
    };
    // The loop is written out here instead of calling check(), since the context has to be
    // inspected after each decode.
    for (const Case& c : cases) {
        Context context;
        EXPECT_EQ(render(decode(c.payload, &context)), c.expected) << c.name;
        // None of these payloads completes a map, so the context must stay unknown. This includes
        // the map on floor 16, which is refused after its position has already been read.
        EXPECT_FALSE(context.known) << c.name;
    }
}

// Tiles run floor by floor, and within a floor column by column with 15 rows each. Index 142 is 9
// * 15 + 7, so column 9 and row 7 from the corner (91, 93) give the centre (100, 100). The corner
// itself lies 9 to the west and 7 to the north of the centre.
TEST(IncomingMap, MapDescriptionFloorsAndSkips) {
    // Surface map at (100, 100, 7): floor 7's first tile has eleven items (ten kept), its
    // tile at index 142 (the centre) a creature and eleven items (all kept), and a skip from
    // floor 7's last tile runs into floor 6, whose tile 3 holds a ground.
    Bytes b;
    b.u8(100).pos(100, 100, 7);
    for (int i = 0; i < 11; i++) b.u16(GRASS);
    b.end_tile(140);  // tiles 1..140 empty
    b.end_tile(0);    // tile 141 empty
    b.known(0x10000005);
    for (int i = 0; i < 11; i++) b.u16(WALL);
    b.end_tile(141);             // tiles 143..283 empty
    b.end_tile(3);               // tile 284, the last of floor 7, skips into floor 6
    b.u16(GRASS).end_tile(255);  // floor 6's tile 3, at index 288
    // The marker at index 288 also covers 289..543, so 544 of the 2280 tiles are used up. The
    // remaining 1736 must be filled exactly, as too few would cut the map short and too many would
    // leave bytes to be read as opcodes.
    skip_tiles(b, 285 * 8 - 544);
    Context context;
    const Decoded decoded = decode(b, &context);
    ASSERT_EQ(decoded.problem, "");
    ASSERT_EQ(decoded.ops.size(), 1u);
    const IncomingOp& op = decoded.ops[0];
    EXPECT_EQ(op.opcode, 100);
    EXPECT_EQ(*op.get<Position>(1), Position(100, 100, 7));
    // The first star opens the pointer that get() returns, the second the MapAreaPtr it points to.
    const MapArea& area = **op.get<MapAreaPtr>(2);
    EXPECT_EQ(area.x, 91);
    EXPECT_EQ(area.y, 93);
    EXPECT_EQ(area.floors, (std::vector<int>{7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_EQ(area.offsets, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Empty tiles leave no entry, so the 2280 positions come down to the three that hold things.
    ASSERT_EQ(area.tiles.size(), 3u);
    EXPECT_EQ(area.tiles[0].position, Position(91, 93, 7));
    ASSERT_TRUE(area.tiles[0].tile);
    // The eleventh ground is consumed from the payload but not kept.
    EXPECT_EQ(area.tiles[0].tile->things.size(), 10u);
    EXPECT_EQ(area.tiles[1].position, Position(100, 100, 7));
    // A tile with a creature has no ready-made `tile`; its things stand in the entry's own list,
    // in wire order and without the limit of ten: one creature and eleven walls make twelve.
    EXPECT_FALSE(area.tiles[1].tile);
    EXPECT_EQ(area.tiles[1].things.size(), 12u);
    EXPECT_TRUE(area.tiles[1].things[0].is_creature());
    // Floor 6, index 3: column 0, row 3, shifted by one.
    EXPECT_EQ(area.tiles[2].position, Position(92, 97, 6));
    // One minimap write per tile; the creature tile's entry comes from its first ten items.
    const size_t writes = area.minimap.size();
    EXPECT_EQ(writes, 3u);
    Minimap minimap;
    minimap.put(area.minimap);
    // The walls stand behind the creature in the payload, so this flag shows that the creature
    // does not hide the items from the minimap.
    EXPECT_TRUE(minimap.get_tile(Position(100, 100, 7)).flags & Minimap::NOT_WALKABLE);
    EXPECT_FALSE(minimap.get_tile(Position(91, 93, 7)).flags & Minimap::NOT_WALKABLE);
    EXPECT_TRUE(context.known);
    EXPECT_EQ(context.center, Position(100, 100, 7));
}

// A stack read ends by itself after 256 things, without an end marker. The next u16 then belongs
// to the following tile, so the arch lands on index 1, one row south of the corner at (91, 94).
TEST(IncomingMap, StackReadsEndAfter256Things) {
    Bytes b;
    b.u8(100).pos(100, 100, 7);
    for (int i = 0; i < 256; i++) b.u16(GRASS);
    b.u16(ARCH).end_tile(255);  // tile 1 holds the arch; its marker skips 2..256
    // Index 0 has no marker, and the arch's marker covers indexes 1 to 256, so 257 tiles are done
    // and 2023 remain.
    skip_tiles(b, 285 * 8 - 257);
    const Decoded decoded = decode(b);
    ASSERT_EQ(decoded.problem, "");
    const MapArea& area = **decoded.ops[0].get<MapAreaPtr>(2);
    ASSERT_EQ(area.tiles.size(), 2u);
    EXPECT_EQ(area.tiles[1].position, Position(91, 94, 7));
    EXPECT_EQ(area.tiles[1].tile->things[0].item->type->id, ARCH);
}

// Rows move the centre by one tile and place their strip at the edge of the new area: going east
// from x = 100 the centre becomes 101 and the column 101 + 9 = 110. Floor changes move it
// diagonally, up by (+1, +1, -1) and down by (-1, -1, +1), but their area keeps the old corner.
TEST(IncomingMap, RowsAndFloorChangesMoveTheCentre) {
    struct Row {
        const char* name;
        Context start;
        std::vector<uint8_t> payload;
        const char* area;  // the area's head: corner, size, floors and offsets
        Position moved;
    };
    // Builds an area part of `tiles` empty positions. The count has to equal columns * rows *
    // floors of the row under test, for example 15 * 8 for a column on eight floors; any other
    // count would end in a problem.
    const auto empty_area = [](int opcode, int tiles) {
        Bytes b;
        b.u8(opcode);
        skip_tiles(b, tiles);
        return std::vector<uint8_t>(b);
    };
    // An offset is the centre's floor minus the floor read, and for floor changes the old centre
    // counts. From floor 8 up to 7, floors 5..0 get 8 - 5 = 3 up to 8. From 10 down to 11, only
    // floor 13 is new and gets 10 - 13 = -3. From 13 down to 14 the next floor would be 16, beyond
    // the deepest, so nothing is read.
    const Row rows[] = {
        {"east column",
         known_at(100, 100, 7),
         empty_area(102, 15 * 8),
         "area (110, 93) 1x15 floors [7, 6, 5, 4, 3, 2, 1, 0] offsets [0, 1, 2, 3, 4, 5, 6, 7]",
         {101, 100, 7}},
        {"north row",
         known_at(100, 100, 7),
         empty_area(101, 19 * 8),
         "area (91, 92) 19x1 floors [7, 6, 5, 4, 3, 2, 1, 0] offsets [0, 1, 2, 3, 4, 5, 6, 7]",
         {100, 99, 7}},
        {"south row underground",
         known_at(100, 100, 14),
         empty_area(103, 19 * 4),
         "area (91, 108) 19x1 floors [12, 13, 14, 15] offsets [2, 1, 0, -1]",
         {100, 101, 14}},
        {"west column",
         known_at(100, 100, 15),
         empty_area(104, 15 * 3),
         "area (90, 93) 1x15 floors [13, 14, 15] offsets [2, 1, 0]",
         {99, 100, 15}},
        {"up to the surface",
         known_at(100, 100, 8),
         empty_area(190, 285 * 6),
         "area (91, 93) 19x15 floors [5, 4, 3, 2, 1, 0] offsets [3, 4, 5, 6, 7, 8]",
         {101, 101, 7}},
        {"up underground",
         known_at(100, 100, 12),
         empty_area(190, 285),
         "area (91, 93) 19x15 floors [9] offsets [3]",
         {101, 101, 11}},
        {"up on the surface reads nothing",
         known_at(100, 100, 6),
         Bytes().u8(190),
         "area (91, 93) 19x15 floors [] offsets []",
         {101, 101, 5}},
        {"down from the surface",
         known_at(100, 100, 7),
         empty_area(191, 285 * 3),
         "area (91, 93) 19x15 floors [8, 9, 10] offsets [-1, -2, -3]",
         {99, 99, 8}},
        {"down underground",
         known_at(100, 100, 10),
         empty_area(191, 285),
         "area (91, 93) 19x15 floors [13] offsets [-3]",
         {99, 99, 11}},
        {"down to floor 14 reads nothing",
         known_at(100, 100, 13),
         Bytes().u8(191),
         "area (91, 93) 19x15 floors [] offsets []",
         {99, 99, 14}},
    };
    for (const Row& row : rows) {
        Context context = row.start;
        const Decoded decoded = decode(row.payload, &context);
        ASSERT_EQ(decoded.problem, "") << row.name;
        ASSERT_EQ(decoded.ops.size(), 1u) << row.name;
        const std::string text = render(decoded.ops[0]);
        EXPECT_NE(text.find(row.area), std::string::npos) << row.name << ": " << text;
        EXPECT_EQ(*decoded.ops[0].get<Position>(2), row.moved) << row.name;
        // The op and the context must agree, since the next row or floor change starts from the
        // context.
        EXPECT_EQ(context.center, row.moved) << row.name;
    }
}

// Each start lies on a border, so a single step gives floor -1, floor 16 or x = -1.
TEST(IncomingMap, CentreMovesBeyondTheWireAreRefused) {
    const struct {
        Context start;
        int opcode;
        const char* problem;
    } cases[] = {
        {known_at(100, 100, 0), 190,
         "opcode 0xBE: floor change moves the centre to (101, 101, -1) at byte 1; previous "
         "opcode 0xFF"},
        {known_at(100, 100, 15), 191,
         "opcode 0xBF: floor change moves the centre to (99, 99, 16) at byte 1; previous opcode "
         "0xFF"},
        {known_at(0, 100, 7), 104,
         "opcode 0x68: map row moves the centre to (-1, 100, 7) at byte 1; previous opcode 0xFF"},
    };
    for (const auto& c : cases) {
        Context context = c.start;
        // The payload is the bare opcode. A problem at byte 1 that names the centre, not a short
        // read, shows that the move is checked before any tile is read.
        EXPECT_EQ(decode(Bytes().u8(c.opcode), &context).problem, c.problem);
        EXPECT_EQ(context.center, c.start.center);
    }
}

// The column would move the centre to x = 101, but its only tile has no end marker. The centre may
// change only once the whole part has been read; a half-applied move would misplace every later
// row.
TEST(IncomingMap, AFailedPartLeavesTheContext) {
    Context context = known_at(100, 100, 7);
    const Decoded decoded = decode(Bytes().u8(102).u16(GRASS), &context);
    EXPECT_NE(decoded.problem, "");
    EXPECT_TRUE(decoded.ops.empty());
    EXPECT_EQ(context.center, Position(100, 100, 7));
}

TEST(IncomingMap, EveryTruncationEndsInAProblem) {
    // A message holding one part of each map and creature family; every shorter prefix must
    // give fewer complete parts and a problem, never a crash.
    Bytes b;
    b.u8(100).pos(100, 100, 7).u16(GRASS).u16(COINS).u32(3).known(0x10000001);
    // 2280 tiles include the first one, which already holds the ground, the coins and the
    // creature.
    skip_tiles(b, 285 * 8);  // its first marker ends the first tile
    // This column needs a known centre, which the map earlier in the same payload provides.
    b.u8(102);
    skip_tiles(b, 15 * 8);
    b.u8(105).pos(5, 6, 7).u16(BODY).outfit(3).u8(1).u16(BLADE).u8(1).end_tile();
    b.u8(106)
        .pos(3, 4, 7)
        .u16(97)
        .u32(0)
        .u32(9)
        .str("x")
        .u8(1)
        .u8(1)
        .u16(0)
        .u16(0)
        .u8(0)
        .u8(0)
        .u16(0)
        .u8(0)
        .u8(0);
    b.u8(109).u16(65535).u32(9).pos(1, 1, 7).u8(132).pos(1, 1, 7).u8(1).str("hi");
    b.u8(252).u32(66).raw(std::vector<uint8_t>(18, 0));
    const std::vector<uint8_t> full = b;
    const size_t parts = decode(full).ops.size();
    ASSERT_EQ(decode(full).problem, "");
    ASSERT_EQ(parts, 7u);
    // Starts at 1 because an empty payload gives neither ops nor a problem and would fail the
    // check for a whole part below.
    for (size_t cut = 1; cut < full.size(); cut++) {
        const Decoded d = decode(std::vector<uint8_t>(full.begin(), full.begin() + long(cut)));
        EXPECT_LT(d.ops.size(), parts) << cut;
        if (d.problem.empty()) {
            // Only a cut right after a whole part can end without a problem.
            EXPECT_GT(d.ops.size(), 0u) << cut;
        } else {
            // The full message is valid, so a prefix can fail in one way only, by running out of
            // bytes. Any other problem text would mean that the reader had judged a value it had
            // not fully read.
            EXPECT_NE(d.problem.find("passes the end"), std::string::npos) << cut << d.problem;
        }
    }
}

TEST(IncomingMap, SealedBodiesAndBatches) {
    const std::unique_ptr<ItemCatalog> items = catalog();
    const Xtea::Key key = {1, 2, 3, 4};
    Context context;
    // A body that cannot be opened is reported in `discarded` and yields no ops, apart from the
    // `problem` text of a message that was opened but not decoded.
    const Decoded bad =
        ReferenceMessageReader::read_sealed(std::vector<uint8_t>(12, 0), key, *items, context);
    EXPECT_TRUE(bad.ops.empty());
    EXPECT_NE(bad.discarded, "");

    // A batch carries its own context from the map to the row after it.
    Bytes map;
    map.u8(100).pos(100, 100, 7);
    skip_tiles(map, 285 * 8);
    Bytes row;
    row.u8(103);
    skip_tiles(row, 19 * 8);
    // The row would be refused on an unknown context, so its success depends on the batch decoding
    // in the given order with one context. The batch gets a copy, which leaves the caller's object
    // as it was.
    ReferenceMessageReader::Batch batch({Transport::seal(map, key), Transport::seal(row, key)}, key,
                                        *items, context.copy());
    batch.run();
    ASSERT_EQ(batch.decoded.size(), 2u);
    EXPECT_EQ(batch.decoded[0].problem, "");
    EXPECT_EQ(batch.decoded[1].problem, "");
    EXPECT_EQ(batch.decoded[1].ops[0].opcode, 103);
    EXPECT_EQ(batch.context.center, Position(100, 101, 7));
    EXPECT_FALSE(context.known);  // the caller's context is untouched
}
