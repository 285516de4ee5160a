// Cache records: every kind survives a round trip, damaged bytes are refused without reading
// past them, keys follow their sources, and writing goes through a part file of this process.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "../engine/crash_point.h"
#include "content/content_copy.h"
#include "content_fixture.h"
#include "engine/bc7.h"
#include "engine/block_file.h"
#include "engine/log.h"
#include "engine/os.h"
#include "engine/record_file.h"
#include "engine/text.h"

namespace {

CopyValue sample() {
    CopyValue m = CopyValue::map();
    m.set("int", CopyValue::integer(-1234567890123));
    m.set("real", CopyValue::real(0.25));
    m.set("text", CopyValue::text("grass"));
    m.set("bytes", CopyValue::bytes(std::string("\0\1\2\xff", 4)));
    m.set("list", CopyValue::list({CopyValue::integer(1), CopyValue::text("two")}));
    m.set("rect", CopyValue::rect({1.5f, 2, 3, 4}));
    m.set("irect", CopyValue::irect({-1, 2, 30, 40}));
    m.set("pair", CopyValue::pair(64, 32));
    m.set("points", CopyValue::points({{0.5f, 1}, {-2, 3.25f}}));
    m.set("ints", CopyValue::ints({0, 1, 2, -7}));
    CopyValue inner = CopyValue::map();
    inner.set("none", CopyValue());
    m.set("map", std::move(inner));
    return m;
}

}  // namespace

TEST(CopyValue, EveryKindSurvivesARoundTrip) {
    const CopyValue v = sample();
    std::string problem;
    std::optional<CopyValue> back = CopyValue::decode(v.encode(), &problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(*back, v);
    EXPECT_EQ(back->find("pair")->as_pair(), (std::pair<int, int>{64, 32}));
}

TEST(CopyValue, RefusesEveryTruncationAndCountsThatRunPastTheEnd) {
    const std::string bytes = sample().encode();
    for (size_t n = 0; n < bytes.size(); n++) {
        std::string problem;
        EXPECT_FALSE(CopyValue::decode(bytes.substr(0, n), &problem)) << n;
        EXPECT_FALSE(problem.empty());
    }
    std::string problem;
    EXPECT_FALSE(CopyValue::decode(bytes + "x", &problem));
    EXPECT_EQ(problem, "bytes follow its end");

    // A byte array that claims more bytes than follow, a list of 2^60 items, an unknown kind.
    std::string huge_bytes(1, char(CopyValue::Kind::BYTES));
    huge_bytes += std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8) + "abc";
    std::string huge_list(1, char(CopyValue::Kind::LIST));
    huge_list += std::string("\0\0\0\0\0\0\0\x10", 8);
    std::string huge_ints(1, char(CopyValue::Kind::INTS));
    huge_ints += std::string("\x02\0\0\0\0\0\0\0", 8) + "1234";
    for (const std::string& bad : {huge_bytes, huge_list, huge_ints, std::string("\x63")}) {
        EXPECT_FALSE(CopyValue::decode(bad, &problem));
    }
    // Nesting past the limit is refused rather than followed down the stack.
    std::string deep;
    for (int i = 0; i < 100; i++) deep += std::string(1, char(CopyValue::Kind::LIST)) + std::string("\1\0\0\0\0\0\0\0", 8);
    deep += std::string(1, char(CopyValue::Kind::NONE));
    EXPECT_FALSE(CopyValue::decode(deep, &problem));
    EXPECT_EQ(problem, "it nests too deep");
}

// A forged count of tiny values (a value takes ~200 bytes of memory, a NONE value 1 byte of
// record) is refused instead of asking for far more memory than the record's size; the same
// number of values that are written at their true size still read.
TEST(CopyValue, ValuesMayTakeNoMoreMemoryThanTheirRecordsSizeAllows) {
    const auto u64 = [](uint64_t n) { return std::string(reinterpret_cast<const char*>(&n), 8); };
    const size_t n = size_t(1) << 20;
    const std::string nones = std::string(1, char(CopyValue::Kind::LIST)) + u64(n) +
                              std::string(n, char(CopyValue::Kind::NONE));
    std::string problem;
    EXPECT_FALSE(CopyValue::decode(nones, &problem));
    EXPECT_EQ(problem, "its values would take more memory than its size allows");

    const size_t few = size_t(1) << 14;
    std::string members = std::string(1, char(CopyValue::Kind::MAP)) + u64(few);
    for (size_t i = 0; i < few; i++) members += u64(0) + char(CopyValue::Kind::NONE);
    EXPECT_TRUE(CopyValue::decode(members, &problem)) << problem;  // 9 bytes a member: fine

    CopyValue ints = CopyValue::list();
    for (int i = 0; i < 20000; i++) ints.push(CopyValue::integer(i));
    const std::optional<CopyValue> back = CopyValue::decode(ints.encode(), &problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(*back, ints);
}

TEST(CopyValue, AKeyGivenTwiceKeepsItsFirstPlaceAndItsLastValue) {
    // encode never writes a key twice, but a forged record may: it reads as set() leaves it.
    const auto u64 = [](uint64_t n) { return std::string(reinterpret_cast<const char*>(&n), 8); };
    const std::pair<const char*, int> given[] = {{"b", 1}, {"a", 2}, {"b", 3}, {"c", 4}, {"a", 5}};
    std::string bytes(1, char(CopyValue::Kind::MAP));
    bytes += u64(std::size(given));
    CopyValue expected = CopyValue::map();
    for (const auto& [key, value] : given) {
        bytes += u64(std::strlen(key)) + key + CopyValue::integer(value).encode();
        expected.set(key, CopyValue::integer(value));
    }
    std::string problem;
    std::optional<CopyValue> back = CopyValue::decode(bytes, &problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(*back, expected);
    ASSERT_EQ(back->members().size(), 3u);
    EXPECT_EQ(back->members()[0].first, "b");
    EXPECT_EQ(back->find("b")->as_int(), 3);
    EXPECT_EQ(back->find("a")->as_int(), 5);
}

using ContentCopyTest = ContentFixture;

TEST_F(ContentCopyTest, ReadsBackWhatItWroteUnderItsFormatAndKey) {
    const std::string file = ContentCopy::file_of(paths, "art_atlas/", "data/item_art.json");
    EXPECT_EQ(engine::Files::parent(file), paths.user("art_atlas"));
    EXPECT_EQ(engine::Files::file_name(file).size(), 32u + 4u);
    ASSERT_TRUE(ContentCopy::write(file, 4, "0123456789abcdef0123456789abcdef", sample()));

    CopyRead ok = ContentCopy::read(file, 4, "0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(ok.ok()) << ok.problem;
    EXPECT_EQ(*ok.record.find("text"), CopyValue::text("grass"));
    EXPECT_EQ(ok.record.find("format")->as_int(), 4);

    EXPECT_TRUE(ContentCopy::read(file, 4, "").ok());  // the shipped way: any key
    EXPECT_EQ(ContentCopy::read(file, 3, "").status, CopyRead::Status::OUTDATED);
    EXPECT_EQ(ContentCopy::read(file, 4, "ffffffffffffffffffffffffffffffff").status,
              CopyRead::Status::OUTDATED);
    EXPECT_EQ(ContentCopy::read(file + ".none", 4, "").status, CopyRead::Status::MISSING);

    // A file that is not a record, and a record that holds no map.
    ASSERT_EQ(engine::Files::write_atomic(file, "garbage"), "");
    EXPECT_EQ(ContentCopy::read(file, 4, "").status, CopyRead::Status::UNUSABLE);
    ASSERT_EQ(engine::RecordFile::write(file, CopyValue::integer(4).encode()), "");
    EXPECT_EQ(ContentCopy::read(file, 4, "").status, CopyRead::Status::UNUSABLE);
    // Nothing of this process's part file is left behind.
    EXPECT_FALSE(engine::Files::exists(
        engine::Text::format("%s.%d.part", file, engine::Os::process_id())));
}

TEST_F(ContentCopyTest, ABlockCacheReadsBackUnderItsFormatAndKeyAndRefusesOlderCaches) {
    const std::string file = ContentCopy::file_of(paths, "art_atlas/", "data/item_art.json");
    const std::string key = "0123456789abcdef0123456789abcdef";
    const std::string content = "some content\0with zero bytes";
    ASSERT_TRUE(ContentCopy::write_block(file, 5, key, content));
    BlockCopy ok = ContentCopy::read_block(file, 5, key);
    ASSERT_TRUE(ok.ok()) << ok.problem;
    EXPECT_EQ(ok.content, content);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ok.content.data()) % 8, 0u);
    const BlockCopy moved = std::move(ok);
    EXPECT_EQ(moved.content, content);

    using S = CopyRead::Status;
    EXPECT_TRUE(ContentCopy::read_block(file, 5, "").ok());  // the shipped way: any key
    EXPECT_EQ(ContentCopy::read_block(file, 4, "").status, S::OUTDATED);
    EXPECT_EQ(ContentCopy::read_block(file, 5, "ffffffffffffffffffffffffffffffff").status,
              S::OUTDATED);
    EXPECT_EQ(ContentCopy::read_block(file + ".none", 5, "").status, S::MISSING);
    EXPECT_FALSE(engine::Files::exists(
        engine::Text::format("%s.%d.part", file, engine::Os::process_id())));

    // A cache of the older kind (a record file) is outdated; anything else is unusable.
    ASSERT_TRUE(ContentCopy::write(file, 4, key, sample()));
    const BlockCopy older = ContentCopy::read_block(file, 5, key);
    EXPECT_EQ(older.status, S::OUTDATED);
    EXPECT_EQ(older.problem, file + " is a cache of an older format");
    ASSERT_EQ(engine::Files::write_atomic(file, "garbage"), "");
    EXPECT_EQ(ContentCopy::read_block(file, 5, "").status, S::UNUSABLE);
    // A block whose head is cut short: its key's length runs past it.
    ASSERT_EQ(engine::Files::write_atomic(file, engine::BlockFile::encode(std::string("\5\0\0\0\xff\0\0\0", 8))), "");
    const BlockCopy cut = ContentCopy::read_block(file, 5, "");
    EXPECT_EQ(cut.status, S::UNUSABLE);
    EXPECT_NE(cut.problem.find("its head is cut short"), std::string::npos);
}

// Two processes writing one cache at once leave a whole cache of one or the other, and a
// reader meanwhile finds a whole one (or none) each time, never a torn file.
TEST_F(ContentCopyTest, TwoProcessesWritingOneCacheAtOnceLeaveAWholeOne) {
    const std::string file = ContentCopy::file_of(paths, "art_atlas/", "data/item_art.json");
    const std::string mine(300000, 'p'), theirs(200000, 'c');
    ASSERT_TRUE(ContentCopy::write_block(file, 5, "k", mine));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool all = true;
        for (int i = 0; i < 40; i++) all = ContentCopy::write_block(file, 5, "k", theirs) && all;
        ::_exit(all ? 0 : 1);
    }
    int whole = 0;
    for (int i = 0; i < 40; i++) {
        EXPECT_TRUE(ContentCopy::write_block(file, 5, "k", mine));
        const BlockCopy read = ContentCopy::read_block(file, 5, "k");
        ASSERT_TRUE(read.ok()) << read.problem;
        EXPECT_TRUE(read.content == mine || read.content == theirs);
        whole++;
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const BlockCopy last = ContentCopy::read_block(file, 5, "k");
    ASSERT_TRUE(last.ok()) << last.problem;
    EXPECT_TRUE(last.content == mine || last.content == theirs);
    EXPECT_EQ(whole, 40);
    std::vector<engine::DirEntry> left;
    std::string error;
    ASSERT_TRUE(engine::Files::list(engine::Files::parent(file), left, &error)) << error;
    EXPECT_EQ(left.size(), 1u);  // no part file of either process is left behind
}

TEST_F(ContentCopyTest, AFailedRenameWarnsAndLeavesNoPartFile) {
    const std::string file = ContentCopy::file_of(paths, "art_atlas/", "data/item_art.json");
    // A folder that holds something cannot be replaced by a file.
    ASSERT_EQ(engine::Files::make_dirs(file + "/inside"), "");
    engine::LogCapture log;
    EXPECT_FALSE(ContentCopy::write(file, 4, "k", sample()));
    EXPECT_TRUE(log.has_error_containing("Content copy: cannot keep " + file + " ("));
    EXPECT_FALSE(engine::Files::exists(
        engine::Text::format("%s.%d.part", file, engine::Os::process_id())));
}

// A cache write killed before its part file is renamed leaves the old cache whole and the
// part file beside it; the next write of that cache, by a later process, removes it, so
// crashes do not pile part files up.
TEST_F(ContentCopyTest, PartFilesOfKilledWritesGoWithTheNextWrite) {
    const std::string file = ContentCopy::file_of(paths, "art_atlas/", "data/item_art.json");
    const std::string old(1000, 'o'), fresh(2000, 'f');
    ASSERT_TRUE(ContentCopy::write_block(file, 5, "k", old));
    for (int crash = 0; crash < 3; crash++) {
        const engine::WriteStep step =
            crash ? engine::WriteStep::SYNCED : engine::WriteStep::WRITTEN;
        ASSERT_TRUE(
            crash_point::crash_at(step, [&] { ContentCopy::write_block(file, 5, "k", fresh); }));
    }
    std::vector<engine::DirEntry> left;
    ASSERT_TRUE(engine::Files::list(engine::Files::parent(file), left, nullptr));
    EXPECT_EQ(left.size(), 4u);  // the cache and three part files
    const BlockCopy read = ContentCopy::read_block(file, 5, "k");
    ASSERT_TRUE(read.ok()) << read.problem;
    EXPECT_EQ(read.content, old);
    ASSERT_TRUE(ContentCopy::write_block(file, 5, "k", fresh));
    ASSERT_TRUE(engine::Files::list(engine::Files::parent(file), left, nullptr));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].name, engine::Files::file_name(file));
    const BlockCopy now = ContentCopy::read_block(file, 5, "k");
    EXPECT_EQ(now.content, fresh);
}

TEST_F(ContentCopyTest, TheKeyFollowsTheTableTheFolderTimesAndNothingElse) {
    write("data/item_art.json", "{}");
    write("assets/tiles/grass.png", "a");
    const std::vector<std::string> written = {"assets/tiles", "assets/world3d/pieces.json"};
    const std::string first = ContentCopy::key_of(paths, "data/item_art.json", written);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The order of the listed paths does not matter.
    EXPECT_EQ(ContentCopy::key_of(paths, "data/item_art.json",
                                  {"assets/world3d/pieces.json", "assets/tiles"}),
              first);

    // Rewriting a picture in place keeps every folder time, and so the key.
    ASSERT_EQ(engine::Files::write_in_place(paths.data("assets/tiles/grass.png"), "b"), "");
    EXPECT_EQ(ContentCopy::key_of(paths, "data/item_art.json", written), first);

    // Adding a picture changes the folder's time (set back a second to be sure it differs).
    const int64_t before = engine::Files::modified_unix_msec(paths.data("assets/tiles"));
    write("assets/tiles/sand.png", "c");
    if (engine::Files::modified_unix_msec(paths.data("assets/tiles")) == before) {
        GTEST_SKIP() << "this file system keeps no finer folder times";
    }
    const std::string added = ContentCopy::key_of(paths, "data/item_art.json", written);
    EXPECT_NE(added, first);

    write("data/item_art.json", "{ }");
    EXPECT_NE(ContentCopy::key_of(paths, "data/item_art.json", written), added);
}

namespace {

// A sprite page: a few outlined shapes on transparency, with a lone pixel at the very end.
engine::Image sprite_page(int w, int h) {
    engine::Image page = engine::Image::make(w, h);
    page.fill_rect({2, 2, 4, 4}, {255, 255, 255, 255});
    page.fill_rect({9, 3, 20, 7}, {30, 90, 40, 255});
    page.fill_rect({12, 5, 5, 2}, {140, 200, 90, 128});
    page.fill_rect({40, 1, 3, 9}, {200, 30, 30, 255});  // 11 px after the last: a span of its own
    page.set_pixel(w - 1, h - 1, {1, 0, 0, 0});          // not all zero: kept
    return page;
}

TEST(StoredPicture, EveryPixelFormatSurvivesARoundTrip) {
    const engine::Image page = sprite_page(64, 12);
    for (int format : {ContentCopy::PIXELS_RGBA8, ContentCopy::PIXELS_RGBA8_SPANS,
                       ContentCopy::PIXELS_BC7}) {
        SCOPED_TRACE(format);
        // Through the bytes of a record, as a cache file holds it.
        std::string problem;
        std::optional<CopyValue> value =
            CopyValue::decode(ContentCopy::picture_value(page, format).encode(), &problem);
        ASSERT_TRUE(value) << problem;
        const auto stored = ContentCopy::stored_picture(*value, 4096, &problem);
        ASSERT_TRUE(stored) << problem;
        EXPECT_EQ(stored->format, format);
        const engine::Image back = ContentCopy::image_of(*stored, &problem);
        ASSERT_FALSE(back.empty()) << problem;
        if (format == ContentCopy::PIXELS_BC7) {
            EXPECT_EQ(stored->data.size(), engine::Bc7::size_of(64, 12));
            EXPECT_GT(engine::Bc7::psnr(page, back, true), 35.0);
        } else {
            EXPECT_EQ(back, page);
        }
    }
    // Spans keep only the drawn part of a mostly empty page.
    CopyValue spans = ContentCopy::picture_value(engine::Image::make(1024, 1024),
                                                 ContentCopy::PIXELS_RGBA8_SPANS);
    EXPECT_TRUE(spans.as_list()[2].as_text().empty());
}

// Spans are laid onto storage that is not cleared first: the gaps between them and the rest
// after the last must still come out transparent, whatever that memory held before.
TEST(StoredPicture, SpansClearWhatLiesBetweenThem) {
    engine::Image page = sprite_page(256, 64);
    page.set_pixel(255, 63, {});  // nothing drawn after the red bar's last row
    std::string problem;
    std::optional<CopyValue> value = CopyValue::decode(
        ContentCopy::picture_value(page, ContentCopy::PIXELS_RGBA8_SPANS).encode(), &problem);
    ASSERT_TRUE(value) << problem;
    const auto stored = ContentCopy::stored_picture(*value, 4096, &problem);
    ASSERT_TRUE(stored) << problem;
    for (int round = 0; round < 3; ++round) {
        {
            // A picture of the same size, all bytes set, given back just before.
            const engine::Image dirty = engine::Image::make(256, 64, engine::PixelFormat::RGBA8,
                                                            {171, 171, 171, 171});
            ASSERT_EQ(dirty.pixel(0, 0).a, 171);
        }
        const engine::Image back = ContentCopy::image_of(*stored, &problem);
        ASSERT_EQ(back, page) << "round " << round;
        {
            const engine::Image dirty = engine::Image::make(256, 64, engine::PixelFormat::RGBA8,
                                                            {171, 171, 171, 171});
            ASSERT_EQ(dirty.pixel(0, 0).a, 171);
        }
        const std::vector<uint8_t> zeros(page.size_bytes(), 0);
        EXPECT_EQ(engine::Image::make(256, 64),  // a made picture is cleared all the same
                  engine::Image::from_bytes(256, 64, engine::PixelFormat::RGBA8, zeros.data(),
                                            zeros.size()));
    }
}

TEST(StoredPicture, RefusesDataThatDoesNotFitItsPicture) {
    const engine::Image page = sprite_page(64, 12);
    const auto put_u32 = [](std::string& s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) s[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
    };
    struct Case {
        const char* what;
        int format;
        std::function<void(CopyValue::List&)> spoil;
    } cases[] = {
        {"rgba short", ContentCopy::PIXELS_RGBA8,
         [](CopyValue::List& f) { f[2].bytes_ref().pop_back(); }},
        {"rgba of a taller picture", ContentCopy::PIXELS_RGBA8,
         [](CopyValue::List& f) { f[1] = CopyValue::integer(13); }},
        {"bc7 short", ContentCopy::PIXELS_BC7,
         [](CopyValue::List& f) { f[2].bytes_ref().resize(f[2].as_text().size() - 16); }},
        {"too wide", ContentCopy::PIXELS_RGBA8,
         [](CopyValue::List& f) { f[0] = CopyValue::integer(5000); }},
        {"no height", ContentCopy::PIXELS_RGBA8,
         [](CopyValue::List& f) { f[1] = CopyValue::integer(0); }},
        {"unknown format", ContentCopy::PIXELS_RGBA8,
         [](CopyValue::List& f) { f[3] = CopyValue::integer(9); }},
        {"pixels of the wrong kind", ContentCopy::PIXELS_RGBA8,
         [](CopyValue::List& f) { f[2] = CopyValue::text("x"); }},
        {"span cut short", ContentCopy::PIXELS_RGBA8_SPANS,
         [](CopyValue::List& f) { f[2].bytes_ref().pop_back(); }},
        {"span head cut short", ContentCopy::PIXELS_RGBA8_SPANS,
         [](CopyValue::List& f) { f[2].bytes_ref() += std::string(5, '\0'); }},
        {"span past the picture", ContentCopy::PIXELS_RGBA8_SPANS,
         [&](CopyValue::List& f) { put_u32(f[2].bytes_ref(), 0, 64 * 12 - 1); }},
        {"span starting beyond the picture", ContentCopy::PIXELS_RGBA8_SPANS,
         [&](CopyValue::List& f) {
             std::string& d = f[2].bytes_ref();
             d = d.substr(0, 12);
             put_u32(d, 0, 64 * 12 + 5);
             put_u32(d, 4, 1);
         }},
        {"span of a huge length", ContentCopy::PIXELS_RGBA8_SPANS,
         [&](CopyValue::List& f) { put_u32(f[2].bytes_ref(), 4, 0xffffffffu); }},
        {"span of no pixel", ContentCopy::PIXELS_RGBA8_SPANS,
         [&](CopyValue::List& f) {
             std::string& d = f[2].bytes_ref();
             d = d.substr(0, 8);
             put_u32(d, 4, 0);
         }},
        {"spans overlapping", ContentCopy::PIXELS_RGBA8_SPANS,
         [](CopyValue::List& f) {
             std::string& d = f[2].bytes_ref();
             d += d.substr(0, 12);  // the first span again, after the last
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CopyValue value = ContentCopy::picture_value(page, c.format);
        c.spoil(value.list_ref());
        std::string problem;
        const auto stored = ContentCopy::stored_picture(value, 4096, &problem);
        if (stored) {
            EXPECT_TRUE(ContentCopy::image_of(*stored, &problem).empty());
        }
        EXPECT_FALSE(problem.empty());
    }
}

// A read that borrows its big byte arrays gives the same record and pictures as one that
// copies them, also after the read has been moved (as readers pass it on).
TEST_F(ContentCopyTest, ABorrowingReadGivesWhatACopyingReadGives) {
    engine::Image page = sprite_page(256, 128);
    page.fill_rect({0, 20, 256, 100}, {90, 60, 30, 255});  // spans well past BORROW_FROM
    CopyValue record = CopyValue::map();
    record.set("pages", CopyValue::list({ContentCopy::picture_value(
                            page, ContentCopy::PIXELS_RGBA8_SPANS)}));
    record.set("small", CopyValue::bytes("abc"));
    const std::string file = ContentCopy::file_of(paths, "art_atlas/", "data/item_art.json");
    ASSERT_TRUE(ContentCopy::write(file, 4, "k", record));

    const CopyRead copied = ContentCopy::read(file, 4, "k");
    CopyRead first = ContentCopy::read(file, 4, "k", true);
    ASSERT_TRUE(first.ok()) << first.problem;
    CopyRead borrowed = std::move(first);
    CopyValue& stored_page = borrowed.record.find("pages")->list_ref()[0];
    ASSERT_GE(stored_page.as_list()[2].bytes_view().size(), CopyValue::BORROW_FROM);
    EXPECT_TRUE(stored_page.as_list()[2].borrowed());
    EXPECT_FALSE(borrowed.record.find("small")->borrowed());  // small ones are copied
    EXPECT_EQ(borrowed.record, copied.record);
    EXPECT_EQ(borrowed.record.encode(), copied.record.encode());

    std::string problem;
    const auto stored = ContentCopy::stored_picture(stored_page, 4096, &problem);
    ASSERT_TRUE(stored) << problem;
    EXPECT_TRUE(stored->is_borrowed);
    EXPECT_EQ(ContentCopy::image_of(*stored, &problem), page) << problem;
}

}  // namespace
