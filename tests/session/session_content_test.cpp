/*
 * Loads the session's content from temporary data roots and compares the progress shares, the
 * problem text and the logged errors with expected values. The bundle's cases write a root with
 * make_data_root, some then change or remove a file, and only after that is load_parts called,
 * since loading reads what lies on disk at that moment. A LogCapture is opened before the load,
 * because problem holds just a general sentence while the log names the part that failed. The last
 * tests call LoginTexts and GameSession::start_minimap directly, without a content bundle.
 */
#include "session/session_content.h"

#include <gtest/gtest.h>

#include "engine/log.h"
#include "model/minimap.h"
#include "session/game_session.h"
#include "session/login_texts.h"
#include "session_fakes.h"

namespace {

using engine::Files;

TEST(SessionContent, LoadsEveryStepWithItsShare) {
    TempDir root;
    make_data_root(root.path(), server_cfg(7300, "http://127.0.0.1:7301/accounts/service"));
    SessionContent content(engine::Paths(root.path(), root.path()));
    std::vector<double> shares;
    engine::LogCapture log;
    // The callback reads share_done at each report, so the vector keeps the whole course and not
    // just its end. Neighbouring values may be equal: the plate table adds nothing to the 0.92 the
    // world art reached.
    content.load_parts([&] { shares.push_back(content.share_done); });
    EXPECT_EQ(content.problem, "");
    // The items, the world art, its one plate table, the HUD, the outfits, the tabs and the marks.
    EXPECT_EQ(shares, (std::vector<double>{0.02, 0.19, 0.92, 0.92, 0.96, 0.98, 1.0}));
    // A null pointer ends the test here, before the lines below go through items, texts and art.
    ASSERT_TRUE(content.protocol_data && content.items && content.texts && content.art);
    EXPECT_GE(content.art->art_of(100)->ground_page, 0);  // the world's ground is in
    EXPECT_NE(content.art->plate_at({1006, 1016, 7}), nullptr);  // and its plates
    EXPECT_GT(content.items->size(), 0);
    EXPECT_FALSE(content.texts->text("invalid_credentials").empty());
    EXPECT_EQ(content.login_host(), "127.0.0.1");
    EXPECT_EQ(content.login_port(), 7300);
    EXPECT_EQ(content.accounts_site(), "http://127.0.0.1:7301/accounts/service");
    EXPECT_TRUE(log.errors().empty());
}

TEST(SessionContent, AMissingPartFailsTheBundleAfterEveryStepRan) {
    // A null server_cfg stands for the valid configuration with port 7171, leaving the removed
    // file as the row's one defect. The last three rows remove nothing and spoil the configuration
    // instead: no port, port 70000 (above TCP's limit of 65535), and a section header that is
    // never closed.
    const struct {
        const char* remove;      // a file taken out of the data root ("" for none)
        const char* server_cfg;  // the server configuration written
        const char* logged;      // a part of the error logged
    } cases[] = {
        {"data/item_properties.json", nullptr, "Item catalog"},
        {"data/item_art.json", nullptr, "Art catalog: data/item_art.json is not item art"},
        {"data/reference/protocol.cfg", nullptr, "protocol.cfg"},
        {"data/ui/texts.json", nullptr, "HUD texts: data/ui/texts.json is not a JSON object"},
        {"data/server.cfg", nullptr, "cannot read the server configuration"},
        {"", "[login]\nhost = \"127.0.0.1\"\n", "names no login host and port"},
        {"", "[login]\nhost = \"127.0.0.1\"\nport = 70000\n", "names no login host and port"},
        {"", "[login\n", "cannot read the server configuration"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        TempDir root;
        make_data_root(root.path(), c.server_cfg ? c.server_cfg : server_cfg(7171));
        // Removal has to follow make_data_root, which would otherwise copy the file back in or,
        // for data/server.cfg, write it anew. An empty name skips the step.
        if (*c.remove) Files::remove(root.file(c.remove));
        SessionContent content(engine::Paths(root.path(), root.path()));
        engine::LogCapture log;
        content.load_parts({});
        // The sentence is the same for every row, so only the log check below tells the failures
        // apart.
        EXPECT_EQ(content.problem, "content or server address missing (see the errors above)");
        EXPECT_TRUE(log.has_error_containing(c.logged));
        // This holds in the texts.json row too, so a non-null texts does not prove that the texts
        // were read.
        EXPECT_TRUE(content.texts != nullptr);  // the steps after a failed one still ran
    }
}

// A part of a layer above the session, loaded at each stage of the bundle.
struct RecordingPart : ContentPart {
    // Points at the test's own vector, because the part itself is handed over to the content in a
    // unique_ptr.
    std::vector<Stage>* stages;
    Stage fails_at;
    bool fails;
    RecordingPart(std::vector<Stage>* s, bool f, Stage at) : stages(s), fails_at(at), fails(f) {}
    // The stage is noted before the result is chosen, so a failing call is recorded as well. An
    // empty string means success; with fails set and fails_at HUD, the three stages return "",
    // "broken" and "".
    std::string load(const engine::Paths&, Stage stage) override {
        stages->push_back(stage);
        return fails && stage == fails_at ? "broken" : "";
    }
};

// Runs once with a part that succeeds throughout and once with one that fails at HUD. TABS must
// follow HUD in both runs, and the failure must still show in problem at the end.
TEST(SessionContent, PartsLoadAtTheirStagesAndAFailedOneFailsTheBundle) {
    using Stage = ContentPart::Stage;
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        TempDir root;
        make_data_root(root.path(), server_cfg(7171));
        SessionContent content(engine::Paths(root.path(), root.path()));
        std::vector<Stage> stages;
        content.add_part(std::make_unique<RecordingPart>(&stages, fails, Stage::HUD));
        engine::LogCapture log;
        content.load_parts({});
        EXPECT_EQ(stages, (std::vector<Stage>{Stage::WORLD, Stage::HUD, Stage::TABS}));  // all ran
        EXPECT_EQ(content.problem.empty(), !fails);
        // A part that failed stays in the bundle and can still be found by its type.
        EXPECT_NE(content.part<RecordingPart>(), nullptr);
    }
}

// The outfits load after the HUD parts and the effect art last; every gesture the effects name
// must be one an outfit plays.
TEST(SessionContent, OutfitsAndEffectArtLoadAndTheEffectsGesturesArePlayed) {
    {
        TempDir root;
        make_data_root(root.path(), server_cfg(7171));
        SessionContent content(engine::Paths(root.path(), root.path()));
        engine::LogCapture log;
        content.load_parts({});
        ASSERT_EQ(content.problem, "");
        ASSERT_TRUE(content.outfits && content.effects);
        EXPECT_TRUE(content.outfits->is_mount(371));
        // Checks the shipped tables against each other: a gesture added to the effects but to no
        // outfit fails here.
        EXPECT_TRUE(SessionContent::unplayed_gestures(*content.effects, *content.outfits).empty());
    }
    const struct {
        const char* file;
        const char* text;  // written over the file; nullptr: the file is removed
        const char* problem;
        const char* logged;
    } cases[] = {
        {"data/outfits.json", nullptr, "content or server address missing (see the errors above)",
         "Outfits: data/outfits.json is not a JSON object"},
        {"data/effect_art.json", nullptr, "the effects' pictures are missing (see the errors above)",
         "Effect catalog: data/effect_art.json is not effect art format 1"},
        {"data/effect_art.json", "gesture", "an effect names a gesture no outfit plays (see the errors above)",
         "Effects: no outfit plays the gestures bow, wave_hand (data/outfits.json, \"models\" \"gestures\")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        TempDir root;
        make_data_root(root.path(), server_cfg(7171));
        const std::string path = root.file(c.file);
        // A null text removes the file. Any other value only selects the edit below and is not
        // itself written.
        if (!c.text) {
            Files::remove(path);
        } else {
            std::string reason;
            engine::Json table = *engine::Json::load_file(path, &reason);
            // The edit is stored back from the inside out, blood into effects and effects into
            // table, because only table is dumped to the file.
            engine::Json effects = table["effects"];
            engine::Json blood = effects["blood"];
            blood.set("gesture", engine::Json::string("wave_hand"));
            effects.set("blood", blood);
            table.set("effects", effects);
            // Replaces the whole gestures table. Together with blood this names wave_hand twice
            // and bow once, yet the expected error lists each a single time: "bow, wave_hand".
            engine::Json gestures = engine::Json::object();
            gestures.set("vael sa", engine::Json::string("bow"));
            gestures.set("vael sa dor", engine::Json::string("wave_hand"));
            table.set("gestures", gestures);
            ASSERT_EQ(Files::write_atomic(path, table.dump()), "");
        }
        SessionContent content(engine::Paths(root.path(), root.path()));
        engine::LogCapture log;
        content.load_parts({});
        EXPECT_EQ(content.problem, c.problem);
        EXPECT_TRUE(log.has_error_containing(c.logged)) << (log.errors().empty() ? "" : log.errors().front());
    }
}

TEST(SessionContent, BetaBuildsReadOnlyTheBetaConfiguration) {
    EXPECT_EQ(SessionContent::server_path(true), "data/server_beta.cfg");
    EXPECT_EQ(SessionContent::server_path(false), "data/server.cfg");
    TempDir root;
    make_data_root(root.path(), server_cfg(7171));
    engine::LogCapture log;
    // The root holds a valid data/server.cfg, so a failure here shows that a beta build does not
    // fall back to it.
    SessionContent without(engine::Paths(root.path(), root.path()), true);
    without.load_parts({});
    EXPECT_FALSE(without.problem.empty());
    // Port 7400 differs from the 7171 in data/server.cfg, so the port read below tells which file
    // was used.
    Files::write_atomic(root.file("data/server_beta.cfg"), server_cfg(7400));
    SessionContent beta(engine::Paths(root.path(), root.path()), true);
    beta.load_parts({});
    EXPECT_EQ(beta.problem, "");
    EXPECT_EQ(beta.login_port(), 7400);
}

// The result is the first step's share strictly above the given one: 0.5 lies between 0.19 and
// 0.92 and gives 0.92, while 0.02, itself a step, gives 0.19. At 1.0 there is nothing higher and
// it stays 1.0.
TEST(SessionContent, NextShare) {
    const double cases[][2] = {{0.0, 0.02},  {0.02, 0.19}, {0.5, 0.92}, {0.92, 0.96},
                               {0.97, 0.98}, {0.98, 1.0},  {1.0, 1.0}};
    for (const auto& c : cases) EXPECT_EQ(SessionContent::next_share(c[0]), c[1]) << c[0];
}

// Separates two outcomes: an object without the login section gives an empty table and a log line
// but no problem, whereas a file that is valid JSON of another kind, here an array, sets problem.
TEST(LoginTexts, MissingSectionIsLoggedAndEmpty) {
    TempDir root;
    Files::make_dirs(root.file("data/ui"));
    Files::write_atomic(root.file("data/ui/texts.json"), R"({"chat": {"send": "Send"}})");
    engine::LogCapture log;
    const auto texts = LoginTexts::load_from(engine::Paths(root.path(), root.path()));
    EXPECT_EQ(texts->problem, "");
    EXPECT_EQ(texts->size(), 0u);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"HUD texts: no section login"});
    Files::write_atomic(root.file("data/ui/texts.json"), "[1, 2]");
    EXPECT_EQ(LoginTexts::load_from(engine::Paths(root.path(), root.path()))->problem,
              "data/ui/texts.json is not a JSON object");
}

TEST(LoginTexts, ShippedSectionHoldsEveryFailureText) {
    // Reads the source tree itself and not a copy, so a text emptied in the shipped table fails
    // under its key.
    const auto texts = LoginTexts::load_from(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    for (const char* key :
         {"invalid_credentials", "connection_failed", "connection_lost", "timed_out",
          "malformed_reply", "free_account", "endless_premium", "premium_account"}) {
        EXPECT_FALSE(texts->text(key).empty()) << key;
    }
}

TEST(StartMinimap, ReadsTheFileOrLogsWhyNot) {
    TempDir root;
    Minimap minimap;
    engine::LogCapture log;
    GameSession::start_minimap(minimap, root.file("none.mmf"));
    EXPECT_TRUE(log.errors().empty());  // a missing file is fine outside a packaged build
    Files::write_atomic(root.file("bad.mmf"), "not a minimap");
    GameSession::start_minimap(minimap, root.file("bad.mmf"));
    EXPECT_TRUE(
        log.has_error_containing("Session: cannot read the minimap " + root.file("bad.mmf")));
    // The error about bad.mmf also contains "Session:" and would fail the next check if it stayed
    // in the log.
    log.clear();
    GameSession::start_minimap(minimap, std::string(GAME_SOURCE_DIR) + "/data/world_minimap.mmf");
    EXPECT_FALSE(log.has_error_containing("Session:"));
    // Silence in the log is not enough, as a missing file is silent too; the blocks show that the
    // map was really read.
    EXPECT_FALSE(minimap.blocks().empty());
}

}  // namespace
