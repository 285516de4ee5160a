/*
 * Builds minimap files byte by byte, feeds them to Minimap and checks the entries, revisions and
 * read results that come back. Small writers make the header, the records and the end record; load
 * puts the bytes into a file of the test's own and reads it into the fixture's minimap. That map
 * is shared by all loads of one test, so a test that reads several files has to clean it in
 * between if it wants to see what one file alone brought in. Other tests need no hand-made file
 * and fill the map from tiles or from a batch of writes.
 */
#include "model/minimap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "engine/compression.h"
#include "engine/files.h"
#include "engine/log.h"
#include "world_fixture.h"

namespace {

class MinimapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time in separate
        // processes off each other's file.
        _path = engine::Files::join(
            ::testing::TempDir(),
            "minimap_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".mmf");
    }
    void TearDown() override { engine::Files::remove(_path); }

    // Writes the low byte first whatever the byte order of the host: 22 becomes 0x16 0x00. Bits
    // above the lower 16 are dropped.
    static void u16(std::string& s, int v) {
        s.push_back(char(v & 0xFF));
        s.push_back(char((v >> 8) & 0xFF));
    }
    // The parts add up to 22 bytes (4 + 2 + 2 + 4 + 2 + 8). That is the number written after the
    // signature, and the offset at which the first record starts.
    static std::string header(int version = 2) {
        const std::string signature(reinterpret_cast<const char*>(Minimap::FILE_DESCRIPTION.data()),
                                    4);
        std::string s = signature;
        u16(s, 22);
        u16(s, version);
        s += std::string(4, '\0');
        // The length of the text appended next, so the two must change together.
        u16(s, 8);
        s.append(reinterpret_cast<const char*>(Minimap::FILE_DESCRIPTION.data()), 8);
        return s;
    }
    // Seven bytes precede the packed data: x, y, one byte of floor and the packed size. Nothing is
    // checked here, which lets a test write a floor that is out of range.
    static std::string record(int x, int y, int z, const std::string& packed) {
        std::string s;
        u16(s, x);
        u16(s, y);
        s.push_back(char(z));
        u16(s, int(packed.size()));
        return s + packed;
    }
    static std::string tiles(char fill) { return std::string(Minimap::BLOCK_BYTES, fill); }
    // Reads as x and y of 0xFFFF on floor 0xFF; no size or data follows.
    static std::string end_record() { return std::string("\xFF\xFF\xFF\xFF\xFF", 5); }

    Minimap::FileResult load(const std::string& bytes) {
        EXPECT_EQ(engine::Files::write_atomic(_path, bytes), "");
        return minimap.load_file(_path);
    }

    Minimap minimap;
    WorldTypes types;
    std::string _path;
};

TEST_F(MinimapTest, EntriesOfTiles) {
    // 255 << 8 is 65280 and 10 << 16 is 655360, together 720640: terrain 255 and no flags.
    EXPECT_EQ(Minimap::UNSEEN_ENTRY, 720640);
    EXPECT_EQ(Minimap::entry_of(nullptr), 6 | 255 << 8 | 10 << 16);
    auto bare = tile_of(Position(0, 0, 7), {item_of(types.common)});
    EXPECT_EQ(Minimap::entry_of(bare.get()), (1 | 4) | 255 << 8 | 10 << 16);
    auto grass = tile_of(Position(0, 0, 7), {item_of(types.ground)});
    EXPECT_EQ(Minimap::entry_of(grass.get()), 1 | 1 << 8 | 15 << 16);
    ItemType fast = WorldTypes::make(1, ItemType::GROUND, 2541);
    auto road = tile_of(Position(0, 0, 7), {item_of(fast)});
    // A ground speed of 2541 ends up as 255, the most that one byte can hold.
    EXPECT_EQ(Minimap::entry_of(road.get()) >> 16, 255);
}

TEST_F(MinimapTest, RevisionsRiseOnlyWhenTerrainChanges) {
    const Position p(130, 70, 7);
    auto grass = tile_of(p, {item_of(types.ground)});
    minimap.update_tile(p, grass.get());
    // (128, 64) lies in the same block as (130, 70). The pointer is read again after the second
    // update, so updating a block must not move it.
    const Minimap::Block* block = minimap.block_at(Position(128, 64, 7));
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->was_seen);
    EXPECT_EQ(block->revision, 1);
    EXPECT_EQ(minimap.revision, 1);
    EXPECT_EQ(minimap.get_tile(p), (Minimap::Entry{1, 1, 15}));

    auto blocked = tile_of(p, {item_of(types.ground), item_of(types.thicket)});
    minimap.update_tile(p, blocked.get());  // flags change, terrain stays
    EXPECT_EQ(minimap.get_tile(p).flags, 1 | 2);
    EXPECT_EQ(block->revision, 1);
    EXPECT_EQ(minimap.revision, 1);
    EXPECT_EQ(minimap.get_tile(Position(5, 5, 7)), Minimap::Entry{});
}

TEST_F(MinimapTest, SaveAndLoadRoundTrip) {
    EXPECT_TRUE(minimap.save_file(_path).ok());
    EXPECT_EQ(engine::Files::size(_path), 27);  // the header and the end record

    auto wall = tile_of(Position(70, 3, 6), {item_of(types.ground), item_of(types.wall)});
    minimap.update_tile(wall->position, wall.get());
    ASSERT_TRUE(minimap.save_file(_path).ok());
    Minimap copy;
    const Minimap::FileResult read = copy.load_file(_path);
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(read.blocks, 1);
    EXPECT_FALSE(read.stopped_early);
    EXPECT_EQ(copy.get_tile(wall->position), minimap.get_tile(wall->position));
    EXPECT_EQ(copy.block_at(Position(64, 0, 6))->revision, 1);
}

TEST_F(MinimapTest, UnreadableFilesAreErrors) {
    EXPECT_EQ(minimap.load_file(_path + ".missing").error, Minimap::FileResult::Error::CANNOT_OPEN);
    // Eleven bytes are half a header; the next two cases have a full one with a wrong signature or
    // version.
    EXPECT_EQ(load(header().substr(0, 11)).error, Minimap::FileResult::Error::UNRECOGNISED);
    EXPECT_EQ(load("XXXX" + header().substr(4)).error, Minimap::FileResult::Error::UNRECOGNISED);
    EXPECT_EQ(load(header(3) + end_record()).error, Minimap::FileResult::Error::UNRECOGNISED);
}

// Each case puts one good record before a damaged tail. The read still counts as ok, keeps the
// good block, leaves no block for the damaged record and logs a single error that names the file
// and the offset.
TEST_F(MinimapTest, DamagedRecordsStopTheReadingAndKeepEarlierBlocks) {
    const std::string good = record(0, 0, 7, engine::Deflate::compress(tiles('\x01')));
    const std::string short_block = engine::Deflate::compress(std::string(100, '\x01'));
    // A megabyte of zeros packs into few bytes, so the size in the record gives no hint of how
    // much comes out.
    const std::string bomb = engine::Deflate::compress(std::string(1 << 20, '\0'));
    const std::string big = record(64, 0, 7, engine::Deflate::compress(tiles('\x02')));
    struct Case {
        const char* what;
        std::string tail;
    };
    // The last three cases cut the file: ten bytes short of the announced data, after one of the
    // two size bytes, and right where the next record would start.
    const Case cases[] = {
        {"floor 16", record(64, 0, 16, "") + end_record()},
        {"too few tile bytes", record(64, 0, 7, short_block) + end_record()},
        {"unbounded unpacking", record(64, 0, 7, bomb) + end_record()},
        {"corrupt data", record(64, 0, 7, "garbage") + end_record()},
        {"data cut short", big.substr(0, big.size() - 10)},
        {"length cut off", big.substr(0, 6)},
        {"no end record", ""},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        // Without this the block kept from the previous case would satisfy the checks of the next
        // one.
        minimap.clean();
        const Minimap::FileResult read = load(header() + good + c.tail);
        EXPECT_TRUE(read.ok()) << c.what;
        EXPECT_TRUE(read.stopped_early) << c.what;
        // The offset is where the bad record begins, not the byte inside it at which reading
        // failed.
        EXPECT_EQ(read.stopped_at, int64_t(22 + good.size())) << c.what;
        EXPECT_EQ(read.blocks, 1) << c.what;
        EXPECT_TRUE(minimap.block_at(Position(0, 0, 7))) << c.what;
        EXPECT_FALSE(minimap.block_at(Position(64, 0, 7))) << c.what;
        ASSERT_EQ(log.errors().size(), 1u) << c.what;
        EXPECT_NE(log.errors()[0].find(_path), std::string::npos) << log.errors()[0];
        const std::string at = "stopped early at byte " + std::to_string(22 + good.size());
        EXPECT_NE(log.errors()[0].find(at), std::string::npos) << log.errors()[0];
    }
}

TEST_F(MinimapTest, WritesBatchSkipsTheUnseenEntry) {
    Minimap::Writes writes;
    writes.add(Position(1, 1, 7), Minimap::UNSEEN_ENTRY);
    EXPECT_TRUE(writes.by_block.empty());
    writes.add(Position(1, 1, 7), 1 | 3 << 8 | 12 << 16);
    // x = 1 and x = 65 fall in different blocks; the two writes together bring the map's revision
    // to 2.
    writes.add(Position(65, 1, 7), 1 | 3 << 8 | 12 << 16);
    minimap.put(writes);
    EXPECT_EQ(minimap.revision, 2);
    EXPECT_EQ(minimap.get_tile(Position(65, 1, 7)), (Minimap::Entry{1, 3, 12}));
}

TEST_F(MinimapTest, TheShippedWorldMinimapReadsWhole) {
    // Has to exist before the load, or errors logged while reading would not be captured.
    engine::LogCapture log;
    const Minimap::FileResult read =
        minimap.load_file(engine::Files::join(GAME_SOURCE_DIR, "data/world_minimap.mmf"));
    ASSERT_TRUE(read.ok()) << read.text;
    EXPECT_FALSE(read.stopped_early);
    EXPECT_GT(read.blocks, 0);
    EXPECT_TRUE(log.errors().empty());
    const Minimap::Entry start = minimap.get_tile(Position(1000, 1000, 7));  // the village square
    EXPECT_EQ(start.flags, Minimap::WAS_SEEN);
    EXPECT_NE(start.terrain, Minimap::NULL_TERRAIN);
}

}  // namespace
