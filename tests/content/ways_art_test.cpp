/*
 * Reads flipbook tables built in memory into the art of the four ways, of auras and of crowns, and
 * checks both the values that come out and the log lines of a refusal. The fixture first puts
 * models of six and twelve frames in place, and its helpers make entries that name them. A test
 * reads one good table, then spoiled variants of it. A refusal is an empty result plus logged
 * errors, so the log is captured around the reading.
 */
#include <gtest/gtest.h>

#include "content/ways_art.h"
#include "engine/log.h"
#include "flipbook_fixture.h"

namespace {

using engine::Json;
using Dir = Creature::Direction;

class WaysArtTest : public FlipbookFixture {
protected:
    void SetUp() override {
        frames_model("six", 6);
        frames_model("twelve", 12);
    }
    // A flipbook entry of "six" at 15 fps (400 ms) with the given aim.
    static Json book(const std::string& aim, const std::string& name = "six", int fps = 15,
                     int frames = 6) {
        Json e = entry(name, fps, frames);
        // The aim is parsed as JSON, so a named way needs quotes of its own ("\"north\"") while an
        // angle is a bare number ("0" for east, "180" for west).
        e.set("aim", json(aim));
        return e;
    }
    // The four ways, `change` given `value` in place of its own book.
    static Json ways(const std::string& change = {}, const Json& value = {}) {
        Json e = Json::object();
        e.set("north", book("\"north\""));
        e.set("east", book("0"));
        e.set("south", book("\"south\""));
        e.set("west", book("180"));
        if (!change.empty()) e.set(change, value);
        return e;
    }
};

TEST_F(WaysArtTest, WaysReadFourBooksEachAimedItsWay) {
    engine::LogCapture log;
    const auto art = WaysFlipbookArt::from_entry(ways(), files);
    ASSERT_TRUE(art) << log.errors().at(0);
    // Addresses are compared, so of() must hand out the very book it stores. The order is north,
    // east, south, west: index 1 is east, 3 is west, and both diagonals tried here fall to 2, the
    // south.
    EXPECT_EQ(&art->of(Dir::EAST), art->ways[1].get());
    EXPECT_EQ(&art->of(Dir::WEST), art->ways[3].get());
    EXPECT_EQ(&art->of(Dir::SOUTHWEST), art->ways[2].get());
    EXPECT_EQ(&art->of(Dir::NORTHEAST), art->ways[2].get());

    // A fifth way fails on the count. The renamed table below keeps four members, so it passes the
    // count and fails later, where the north is looked up.
    Json five = ways();
    five.set("up", book("90"));
    Json up = Json::object();  // "up" in place of "north"
    const Json four = ways();
    for (const auto& [k, v] : four.members()) up.set(k == "north" ? "up" : k, v);
    const struct {
        Json entry;
        std::vector<std::string> lines;
    } cases[] = {
        {json("3"), {"Ways flipbook art: not a table"}},
        {five, {"Ways flipbook art: not the 4 ways [north, east, south, west]"}},
        {up, {"Flipbook art: not a table", "Ways flipbook art: the north is no flipbook"}},
        {ways("east", book("\"north\"")), {"Ways flipbook art: the east is aimed (0, -1), not its way"}},
        {ways("west", book("\"up\"")),
         {"Flipbook art: the aim up is no way", "Ways flipbook art: the west is no flipbook"}},
    };
    for (const auto& c : cases) {
        engine::LogCapture lines;
        EXPECT_FALSE(WaysFlipbookArt::from_entry(c.entry, files)) << c.entry.dump();
        // The whole list is compared, so the book's own complaint has to come before that of the
        // ways around it.
        EXPECT_EQ(lines.errors(), c.lines);
    }
}

TEST_F(WaysArtTest, AnAuraLoopsSomeOfItsLoopsFrames) {
    Json e = Json::object();
    e.set("start", book("0"));                         // 6 frames at 15 fps: 400 ms
    e.set("loop", book("0", "twelve", 12, 12));        // 12 frames at 12 fps
    e.set("end", book("0", "six", 20, 6));             // 300 ms
    // A fraction is cut, not rounded: 6.7 gives 6 frames, which at 12 fps last 500 ms.
    e.set("loop_frames", Json::real(6.7));
    engine::LogCapture log;
    const auto art = AuraFlipbookArt::from_entry(e, files);
    ASSERT_TRUE(art) << log.errors().at(0);
    EXPECT_EQ(art->loop_frames, 6);
    EXPECT_DOUBLE_EQ(art->loop_msec(), 500);
    // 400 at the start and 300 at the end leave 1000 ms for the middle, twice the 500 of
    // loop_msec().
    EXPECT_EQ(art->own_msec(), 1700);

    const struct {
        const char* key;
        Json value;
        std::vector<std::string> lines;
    } cases[] = {
        {"loop_frames", Json::integer(0), {"Aura flipbook art: a loop of 0 frames out of its 12"}},
        {"loop_frames", Json::integer(13), {"Aura flipbook art: a loop of 13 frames out of its 12"}},
        {"loop_frames", Json::string("6"), {"Aura flipbook art: no loop_frames"}},
        {"end", Json::integer(1), {"Flipbook art: not a table", "Aura flipbook art: its end is no flipbook"}},
    };
    for (const auto& c : cases) {
        // The good table is copied for each case, so one bad value can't leak into the next.
        Json bad = e;
        bad.set(c.key, c.value);
        engine::LogCapture lines;
        EXPECT_FALSE(AuraFlipbookArt::from_entry(bad, files)) << c.key;
        EXPECT_EQ(lines.errors(), c.lines);
    }
    engine::LogCapture lines;
    EXPECT_FALSE(AuraFlipbookArt::from_entry(json("[]"), files));
    EXPECT_EQ(lines.errors(), std::vector<std::string>{"Aura flipbook art: not a table"});
}

TEST_F(WaysArtTest, CrownsHaveAnOrderForEachMark) {
    Json e = Json::object();
    Json marks = Json::array();
    marks.push(book("0"));
    marks.push(book("90"));
    e.set("marks", marks);
    e.set("orders", json("[2, 126]"));
    e.set("turned", Json::boolean(true));
    engine::LogCapture log;
    const auto art = CrownArt::from_entry(e, files);
    ASSERT_TRUE(art) << log.errors().at(0);
    EXPECT_EQ(art->orders, (std::vector<int>{2, 126}));
    EXPECT_TRUE(art->turned);
    // Two marks repeat by index: 3 gives 1, and -1 also gives 1, where a plain % would give -1.
    EXPECT_EQ(art->mark_of(3), 1u);
    EXPECT_EQ(art->mark_of(-1), 1u);

    const struct {
        const char* key;
        const char* value;
        std::string reason;
    } cases[] = {
        {"marks", "[]", "no marks"},
        {"marks", "{}", "no marks"},
        {"marks", "[3]", "a mark that is no flipbook"},
        {"orders", "[1]", "not an order for each mark"},
        {"orders", "[1.5, 2]", "the order 1.5 is no place"},
        {"orders", "[2, -1]", "the order -1 is no place"},
        // Orders past 126 would draw past the highest render priority.
        {"orders", "[127, 2]", "the order 127 is no place"},
        {"orders", "[\"1\", 2]", "the order \"1\" is no place"},
        {"turned", "\"yes\"", "no word on its turning"},
    };
    for (const auto& c : cases) {
        Json bad = e;
        bad.set(c.key, json(c.value));
        engine::LogCapture lines;
        EXPECT_FALSE(CrownArt::from_entry(bad, files)) << c.value;
        // back() on an empty list is undefined, so the test stops here if nothing was logged. The
        // last line alone is compared because a bad mark may log a reason of its own first.
        ASSERT_FALSE(lines.errors().empty());
        EXPECT_EQ(lines.errors().back(), "Crown art: " + c.reason);
    }
}

}  // namespace
