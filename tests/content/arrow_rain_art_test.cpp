// The arrow rain reader: cards and arrows read, an unpacked falls model composed into the rain
// window by window (with its one warning), a packed one taken only when packed for the entry's
// arrows, and the entries it refuses.

#include <gtest/gtest.h>

#include "content/arrow_rain_art.h"
#include "content/effect_looks.h"
#include "engine/log.h"
#include "flipbook_fixture.h"

namespace {

using engine::Json;

// Writes entries as JSON text, so that a test can leave out or misspell any member. The frame
// counts given to the models in SetUp are repeated in card(), and the two have to agree.
class ArrowRainArtTest : public FlipbookFixture {
protected:
    void SetUp() override {
        frames_model("leaves", 4);
        frames_model("area", 6);
        frames_model("falls", 12);
    }
    // At 20 fps a frame lasts 50 ms, the grid on which the arrows' births are placed.
    static std::string book(const std::string& name, int frames) {
        return R"({"scene": "assets/effects3d/)" + name + R"(.gltf", "fps": 20, "frames": )" +
               std::to_string(frames) + "}";
    }
    // A card of the given aim and phase whose arrows are the given JSON list.
    static std::string card(int degrees, const std::string& arrows, int phase = 0) {
        // The three parts are always good here, so a refused card() entry is refused for its
        // arrows. The arrows text goes in as it is, brackets included.
        return R"({"aim_degrees": )" + std::to_string(degrees) + R"(, "phase_msec": )" +
               std::to_string(phase) + R"(, "parts": {"leaves": )" + book("leaves", 4) +
               R"(, "area": )" + book("area", 6) + R"(, "falls": )" + book("falls", 12) +
               R"(}, "arrows": )" + arrows + "}";
    }
    // Takes first and frames as doubles, so that a test can write fractions for the reader to cut.
    static std::string arrow(double born, double first, double frames, double east = 0.5,
                             double south = -1) {
        return R"({"born_msec": )" + LookEntry::number_text(born) + R"(, "first": )" +
               LookEntry::number_text(first) + R"(, "frames": )" + LookEntry::number_text(frames) +
               R"(, "ground_tiles": [)" + LookEntry::number_text(east) + ", " +
               LookEntry::number_text(south) + "]}";
    }
};

}  // namespace

TEST_F(ArrowRainArtTest, UnpackedFallsAreComposedIntoOnePackedRain) {
    engine::LogCapture log;
    // Born at 0, 49 and 50 ms on a 20 fps grid: shifts 0, 0 and 1.
    const std::string arrows = "[" + arrow(0, 0, 4) + ", " + arrow(49, 4, 4, 1, 1) + ", " +
                               arrow(50, 8, 4, -1, 0) + "]";
    // The three arrows use frames 0-3, 4-7 and 8-11, which is all 12 of the falls model.
    const auto art = ArrowRainArt::from_entry(json(R"({"cards": [)" + card(270, arrows) + "]}"), files);
    ASSERT_TRUE(art);
    // The unpacked model is reported once for the whole read, and the art is still made.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0], "Arrow rain art: its arrows' glb came in unpacked "
                               "(assets/effects3d/falls.gltf): packed now, reading its meshes back");
    const ArrowRainArt::Card& c = art->cards[0];
    EXPECT_NEAR(c.aim.y, 1.0, 1e-6);  // 270 degrees: south
    ASSERT_EQ(c.arrows.size(), 3u);
    // A birth is rounded down to its frame: 49 / 50 gives 0, 50 / 50 gives 1.
    EXPECT_EQ(ArrowRainArt::shift_of(c, c.arrows[1]), 0);
    EXPECT_EQ(ArrowRainArt::shift_of(c, c.arrows[2]), 1);
    const FlipbookArt& rain = *c.rain;
    EXPECT_EQ(rain.frames, 5);  // the last arrow's shift 1 + its 4 frames
    // A window holds 4 frames, so the 5 frames of the rain need two.
    EXPECT_EQ(rain.pack, 4);
    EXPECT_EQ(rain.stride, 4);
    EXPECT_EQ(rain.source_frames, 12);
    // 5 frames of 50 ms, longer than the 200 ms of a single arrow because of the last one's shift.
    EXPECT_EQ(rain.msec, 250);
    ASSERT_EQ(rain.pieces.size(), 2u);  // windows of frames 0-3 and 4
    ASSERT_EQ(rain.pieces[0].size(), 1u);  // every glowing piece of a window in one mesh
    // The first window shows the third arrow in rain frames 1 to 3 only. Its fourth frame falls
    // into rain frame 4, the second window.
    const engine::MeshArrays& merged = rain.pieces[0][0].mesh->surface(0).arrays;
    // Four frames of the first two arrows, three of the third: one triangle each.
    EXPECT_EQ(merged.positions.size(), size_t(3 * (4 + 4 + 3)));
    // Each vertex carries its frame within the window plus 4 times its arrow's index, one number
    // from which both can be told.
    EXPECT_FLOAT_EQ(merged.custom.back(), float(3 + 4 * 2));  // frame 3 of arrow 2
    ASSERT_EQ(rain.pivots.size(), 3u);
    // The pivot is the arrow's ground_tiles, here 1 tile east.
    EXPECT_FLOAT_EQ(rain.pivots[1].x, 1);
    EXPECT_EQ(rain.made_for, ArrowRainArt::made_for(c));
    // The record of what a rain was composed from: 2 numbers for the card and 6 for each arrow, so
    // 20 here. A packed model is matched against it later.
    EXPECT_EQ(rain.made_for.size(), size_t(2 + 3 * 6));
    EXPECT_TRUE(c.falls->pieces.empty());  // only the rain draws
}

TEST_F(ArrowRainArtTest, CardsAreChosenByTheNearestAimAndFramesCutToWholeNumbers) {
    engine::LogCapture log;
    // Both numbers are cut and not rounded, 2.7 to 2 and 4.9 to 4; rounding would give 3 and 5.
    const std::string arrows = "[" + arrow(0, 2.7, 4.9) + "]";
    const auto art = ArrowRainArt::from_entry(
        json(R"({"cards": [)" + card(0, arrows) + ", " + card(90, arrows) + ", " + card(180, arrows) + "]}"),
        files);
    ASSERT_TRUE(art);
    EXPECT_EQ(art->cards[0].arrows[0].first, 2);
    EXPECT_EQ(art->cards[0].arrows[0].frames, 4);
    // The cards aim east, north and west, and none aims south. South-east is 45 degrees from east
    // and 135 from the other two. The cards hold equal arrows, so their addresses are compared.
    EXPECT_EQ(&art->card_for({0.7071f, 0.7071f}), &art->cards[0]);  // south-east: east is nearest
    EXPECT_EQ(&art->card_for({0, -1}), &art->cards[1]);
    // The direction need not have length 1.
    EXPECT_EQ(&art->card_for({-1, 1}), &art->cards[2]);  // south-west: west
}

TEST_F(ArrowRainArtTest, BadEntriesAreRefusedWithTheirProblem) {
    const std::string good = arrow(0, 0, 4);
    // Entries are text, so that members can be missing or of the wrong type. Frames 10 to 14 run
    // past the 12 of the falls, and an arrow of 0 frames gets the same message. Where area and
    // falls are both wrong, area is the one named.
    const struct {
        std::string entry, problem;
    } cases[] = {
        {"[]", "Arrow rain art: not a table"},
        {R"({"cards": []})", "Arrow rain art: no cards"},
        {R"({"cards": [{"aim_degrees": 0}]})", "Arrow rain art: a card with no aim_degrees or phase_msec"},
        {R"({"cards": [{"aim_degrees": 0, "phase_msec": 0, "parts": 3}]})", "Arrow rain art: no parts"},
        {R"({"cards": [{"aim_degrees": 0, "phase_msec": 0, "parts": {"leaves": )" + book("leaves", 4) +
             R"(, "area": 1, "falls": 2}, "arrows": []}]})",
         "Arrow rain art: the part area is no flipbook"},
        {R"({"cards": [)" + card(0, "[]") + "]}", "Arrow rain art: no arrows"},
        {R"({"cards": [)" + card(0, R"([{"born_msec": 0, "first": 0}])") + "]}",
         "Arrow rain art: an arrow with no born_msec, first or frames"},
        {R"({"cards": [)" + card(0, R"([{"born_msec": 0, "first": 0, "frames": 2, "ground_tiles": [1]}])") + "]}",
         "Arrow rain art: an arrow with no ground_tiles [east, south]"},
        {R"({"cards": [)" + card(0, "[" + good + ", " + arrow(0, 10, 4) + "]") + "]}",
         "Arrow rain art: an arrow's frames 10 to 14, past the 12 of its falls"},
        {R"({"cards": [)" + card(0, "[" + arrow(0, 0, 0) + "]") + "]}",
         "Arrow rain art: an arrow's frames 0 to 0, past the 12 of its falls"},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        EXPECT_FALSE(ArrowRainArt::from_entry(json(c.entry), files)) << c.entry;
        // Ends the test here if nothing was logged, as back() on an empty list is undefined.
        ASSERT_FALSE(log.errors().empty()) << c.entry;
        EXPECT_EQ(log.errors().back(), c.problem) << c.entry;
    }
}

TEST(ArrowRainShipped, PackedFallsAreTakenOnlyForTheArrowsTheyWerePackedFor) {
    // Reads the game's own looks and models from the source tree, so a change to the shipped
    // arrows without a new packing fails here.
    const engine::Paths shipped(GAME_SOURCE_DIR, "/tmp");
    LookFiles files(shipped);
    std::string ignored;
    const std::optional<Json> root = Json::load_file(shipped.data(std::string(EffectLooks::DEFAULT_PATH)), &ignored);
    ASSERT_TRUE(root);
    const Json& entry = (*root)["looks"]["arrow_rain"];
    engine::LogCapture log;
    const auto art = ArrowRainArt::from_entry(entry, files);
    ASSERT_TRUE(art);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
    for (const ArrowRainArt::Card& c : art->cards) {
        // The same pointer: nothing is composed, and the falls keep their pieces, unlike those of
        // an unpacked model.
        EXPECT_EQ(c.rain, c.falls);  // packed ahead: the rain as it stands
        EXPECT_GT(c.rain->pack, 0);
        EXPECT_EQ(c.rain->pivots.size(), c.arrows.size());
    }
    // Within 0.0001 of the record is the same arrow; one more arrow is another rain.
    Json nudged = entry;
    // Builds the list of cards anew with the first arrow of each one moved, as elements() is read
    // from a const entry.
    Json cards = Json::array();
    for (const Json& c : entry["cards"].elements()) {
        Json card = c;
        Json arrows = c["arrows"];
        Json first = arrows.at(0);
        // 0.00005 is half the tolerance, so the packed model still counts as made for these
        // arrows.
        first.set("born_msec", Json::real(first["born_msec"].as_real() + 0.00005));
        Json kept = Json::array();
        kept.push(first);
        for (size_t i = 1; i < arrows.size(); i++) kept.push(arrows.at(i));
        card.set("arrows", kept);
        cards.push(card);
    }
    nudged.set("cards", cards);
    EXPECT_TRUE(ArrowRainArt::from_entry(nudged, files));
    Json more = entry;
    Json card = entry["cards"].at(0);
    Json arrows = card["arrows"];
    // Repeats a valid arrow, so its frames are in range and only the record of the packing can
    // refuse it.
    arrows.push(arrows.at(0));
    card.set("arrows", arrows);
    // Only the first card is kept, and the message below names the model packed for it. Another
    // order of the shipped cards changes that path.
    Json one = Json::array();
    one.push(card);
    more.set("cards", one);
    EXPECT_FALSE(ArrowRainArt::from_entry(more, files));
    ASSERT_FALSE(log.errors().empty());
    // The same capture has run since the first read, so only its last line is compared.
    EXPECT_EQ(log.errors().back(), "Arrow rain art: its arrows' glb was packed for other arrows "
                                   "(assets/effects3d/arrow_rain_south_rain.glb): reimport it");
}
