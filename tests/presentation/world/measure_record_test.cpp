/*
 * Checks that measured outfit ids survive on disk until one of the inputs they were measured from
 * changes. Each test fills temporary data and user folders, stores a set through one record object
 * and reads it back through another, so the answer has to come from the user folder. Changed
 * inputs and a damaged record must both read as an empty set.
 */
#include "presentation/world/measure_record.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../../engine/temp_dir.h"
#include "engine/files.h"

namespace {

struct Folders {
    // Declared before paths, which is built from both folders' paths; members initialise in
    // declaration order.
    TempDir data, user;
    engine::Paths paths{data.path(), user.path()};
    Folders() {
        put("data/outfits.json", "{}");
        put("assets/outfits/models/rat.glb", "rat");
        put("assets/outfits/models/mobs/pony.glb", "pony");
    }
    // A failed assertion here returns from put only, so the calling test runs on.
    void put(const std::string& relative, const std::string& bytes) {
        const std::string path = data.file(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_EQ(engine::Files::write_atomic(path, bytes), "");
    }
    MeasureRecord record() const { return MeasureRecord(paths, "data/outfits.json"); }
};

}  // namespace

TEST(MeasureRecord, KeepsWhatWasMeasuredUntilATableOrModelChanges) {
    Folders f;
    EXPECT_TRUE(f.record().reached().empty());  // no record yet
    ASSERT_TRUE(f.record().keep({128, 371}));
    EXPECT_EQ(f.record().reached(), (std::set<int>{128, 371}));

    // A model rewritten in a folder below, the table changed, a model added: measured again.
    const struct {
        const char* path;
        const char* bytes;
    } changes[] = {{"assets/outfits/models/mobs/pony.glb", "a new pony"},
                   {"data/outfits.json", "{\"a\": 1}"},
                   {"assets/outfits/models/wolf.glb", "wolf"}};
    for (const auto& c : changes) {
        SCOPED_TRACE(c.path);
        // Modification times are kept to the millisecond: let the clock move past the last write.
        const int64_t before = engine::Files::modified_unix_msec(f.data.file(c.path));
        do {
            f.put(c.path, c.bytes);
        } while (engine::Files::modified_unix_msec(f.data.file(c.path)) == before);
        EXPECT_TRUE(f.record().reached().empty());
        // Keeping again gives the next change a valid record to invalidate. The result is {128},
        // not {128, 371}: the outdated set is replaced, not merged.
        ASSERT_TRUE(f.record().keep({128}));
        EXPECT_EQ(f.record().reached(), (std::set<int>{128}));
    }
}

TEST(MeasureRecord, ADamagedRecordReadsAsNone) {
    Folders f;
    ASSERT_TRUE(f.record().keep({128}));
    std::vector<engine::DirEntry> entries;
    ASSERT_TRUE(
        engine::Files::list(f.user.file(std::string(MeasureRecord::DIR)), entries, nullptr));
    ASSERT_EQ(entries.size(), 1u);
    // The name is appended without a separator, so DIR must end in one.
    const std::string file = f.user.file(std::string(MeasureRecord::DIR) + entries[0].name);
    for (const char* bytes : {"", "not a record", "\x28\xb5\x2f\xfd garbage"}) {
        ASSERT_EQ(engine::Files::write_atomic(file, bytes), "");
        EXPECT_TRUE(f.record().reached().empty()) << bytes;
    }
}
