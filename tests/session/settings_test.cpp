/*
 * Checks the trip of player settings between the [options] section of a settings file, the command
 * line and the engine, and how little is lost when input is bad. Loading starts from defaults and
 * takes over just the values it accepts; command line options can then be laid on top, and
 * applying hands the result to the frame loop, the graphics presets and a texture density
 * callback. Saving shares its file with other writers, so their sections and any damaged text must
 * survive it. Writers and file readers report failure by a returned text that is empty on success,
 * while refused values and presets go to the log, which is why a LogCapture has to exist before
 * the call it watches.
 */
#include <gtest/gtest.h>

#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/key_file.h"
#include "engine/key_names.h"
#include "engine/log.h"
#include "engine/os.h"
#include "engine/text.h"
#include "platform/client_settings.h"
#include "platform/graphics_quality.h"
#include "platform/settings_file.h"
#include "../engine/crash_point.h"
#include "session_fakes.h"

namespace {

using engine::Files;

// Replaces the whole settings file on each call, so a value from an earlier call cannot leak into
// the next load. The file name matters to callers, since refusals quote the full path.
ClientSettings loaded(const TempDir& dir, const std::string& options_section) {
    Files::write_atomic(dir.file("settings.cfg"), "[options]\n" + options_section);
    return ClientSettings::load_from(dir.file("settings.cfg"));
}

TEST(ClientSettings, LoadsKeptValuesAndRefusesOthers) {
    TempDir dir;
    engine::LogCapture log;
    ClientSettings s = loaded(dir,
                              "smart_walk = true\nfps_limit = 120\nloot_key = 9\ngraphics = 3\n"
                              "map_walk = false\nloot_volume = 25\n");
    EXPECT_TRUE(s.smart_walk);
    EXPECT_EQ(s.fps_limit, 120);
    EXPECT_EQ(s.loot_key, 9);
    EXPECT_EQ(s.graphics, 3);
    EXPECT_FALSE(s.map_walk);
    EXPECT_EQ(s.loot_volume, 25);
    EXPECT_TRUE(log.errors().empty());

    // Values are refused for their type as well as their range: 1 does not pass for true, and 2.0
    // is refused although 2 is in the list. The logged text repeats the value as the file spells
    // it, quotes and decimals included.
    const struct {
        const char* line;
        const char* logged;
    } bad[] = {
        {"fps_limit = 45", "fps_limit = 45, not one of [30, 60, 120, 0]"},
        {"lights = 1", "lights = 1, not one of [true, false]"},
        {"graphics = \"high\"", "graphics = \"high\", not one of [1, 2, 3]"},
        {"loot_key = 103", "loot_key = 103, not one of [0, 32, 9, 71]"},
        {"texture_quality = 2.0", "texture_quality = 2.0, not one of [1, 2, 3]"},
    };
    for (const auto& c : bad) {
        // Without this the count below would include the refusals of earlier rows.
        log.clear();
        const ClientSettings d = loaded(dir, std::string(c.line) + "\n");
        // Stops the test here if nothing was logged, because the next check reads the first entry.
        ASSERT_EQ(log.errors().size(), 1u) << c.line;
        EXPECT_EQ(log.errors()[0],
                  "Client settings: " + dir.file("settings.cfg") + " holds " + c.logged);
        // A refused value falls back to its default and does not disturb the others. The same
        // three defaults are checked for all rows, so the fps_limit row shows 45 turning into 60,
        // and the loot_key row shows the three left alone.
        EXPECT_EQ(d.fps_limit, 60);
        EXPECT_TRUE(d.lights);
        EXPECT_EQ(d.graphics, 2);
    }
    // An unreadable file keeps every default, silently.
    log.clear();
    const ClientSettings none = ClientSettings::load_from(dir.file("missing.cfg"));
    EXPECT_EQ(none.texture_quality, 3);
    EXPECT_TRUE(log.errors().empty());
}

TEST(ClientSettings, TabLootKeyIsTheEnginesCode) {
    EXPECT_EQ(ClientSettings::TAB_KEY_CODE, engine::KeyNames::code_of("Tab"));
    // 32 is also one of the codes that loading accepts for loot_key, so a change of the engine's
    // code for Space would make that stored choice mean another key.
    EXPECT_EQ(engine::KeyNames::code_of("Space"), 32);
}

// With focus the cap is the chosen limit itself, and 0 is passed on as 0, meaning uncapped.
// Without focus it is 15 whatever was chosen. The 0 row guards against taking the smaller of the
// two numbers: min(0, 15) would leave an unfocused client uncapped.
TEST(ClientSettings, FrameRateCap) {
    const struct {
        int limit;
        int focused;
        int unfocused;
    } cases[] = {{120, 120, 15}, {30, 30, 15}, {0, 0, 15}, {60, 60, 15}};
    for (const auto& c : cases) {
        ClientSettings s;
        s.fps_limit = c.limit;
        EXPECT_EQ(s.max_fps(true), c.focused);
        EXPECT_EQ(s.max_fps(false), c.unfocused);
    }
}

TEST(ClientSettings, CommandLineOverridesOnlyWhatIsGiven) {
    ClientSettings s;
    s.graphics = 2;
    s.lights = false;
    const std::vector<std::string> none;
    // The raw arguments go in beside the parsed options because the parsed ones hold a value even
    // for an option nobody gave; the settings changed above must come through an empty command
    // line untouched.
    s.override_with(LaunchOptions::read(none), none);
    EXPECT_EQ(s.graphics, 2);  // the command line's own default (high) never reaches it
    EXPECT_FALSE(s.lights);

    const std::vector<std::string> args = {"--graphics=low", "--lights=on", "--vsync=on",
                                           "--smart-walk=on", "--fps-log=x.csv"};
    // No frame limit is given here, yet the limit ends at 0: asking for the fps log is enough to
    // lift it from its default of 60.
    s.override_with(LaunchOptions::read(args), args);
    EXPECT_EQ(s.graphics, 1);
    EXPECT_TRUE(s.lights && s.vsync && s.smart_walk);
    EXPECT_EQ(s.fps_limit, 0);  // the fps log measures the uncapped rate
}

TEST(ClientSettings, SaveKeepsOtherSectionsAndWritesEveryKey) {
    TempDir dir;
    const std::string path = dir.file("settings.cfg");
    // The file starts with sections that ClientSettings does not own, plus an fps_limit that
    // differs from the one to be saved, so that both keeping and replacing can be seen.
    Files::write_atomic(
        path,
        "[hotkeys]\ncells = [{\"key\": \"F1\"}]\n\n[game_console]\nwasdMode = true\n"
        "\n[minimap]\nzoom = 2\n\n[options]\nfps_limit = 30\nold_key = 1\n");
    ClientSettings s;
    s.fps_limit = 120;
    ASSERT_EQ(s.save(path), "");
    engine::KeyFile file;
    ASSERT_EQ(file.load(path), "");
    // Both variables start at values other than the stored ones, so a getter that reports success
    // without filling its result still fails the checks.
    bool wasd = false;
    int64_t zoom = 0;
    EXPECT_TRUE(file.get_bool("game_console", "wasdMode", wasd) && wasd);
    EXPECT_TRUE(file.get_int("minimap", "zoom", zoom) && zoom == 2);
    EXPECT_TRUE(file.has_key("hotkeys", "cells"));
    std::vector<std::string> keys = file.section_keys("options");
    // The section held two keys before the save, so a dozen or more shows that settings missing
    // from the file were written too, not just those already there.
    ASSERT_GE(keys.size(), 12u);
    int64_t fps = 0;
    EXPECT_TRUE(file.get_int("options", "fps_limit", fps) && fps == 120);
    EXPECT_EQ(ClientSettings::load_from(path).fps_limit, 120);
}

// A save killed between writing its temporary and putting it in place leaves the temporary:
// the next start's reading takes it away, though that start may never write the file, and a
// running writer's temporary (this process's) stays.
TEST(ClientSettings, AStartRemovesTheTemporaryAKilledSaveLeft) {
    TempDir dir;
    const std::string path = dir.file("settings.cfg");
    ClientSettings kept;
    kept.fps_limit = 30;
    ASSERT_EQ(kept.save(path), "");
    ClientSettings changed = kept;
    changed.fps_limit = 120;
    // The file in place still says 30 and the abandoned temporary says 120, which lets the load
    // below tell which of the two was read.
    ASSERT_TRUE(crash_point::crash_at(engine::WriteStep::WRITTEN, [&] { changed.save(path); }));
    // Lists the folder afresh on each call. rfind with position 0 matches only at the start of the
    // name, so settings.cfg itself is not counted, and each match adds 1.
    const auto temporaries = [&] {
        std::vector<engine::DirEntry> entries;
        Files::list(dir.path(), entries, nullptr);
        int n = 0;
        for (const engine::DirEntry& e : entries) n += e.name.rfind("settings.cfg.tmp-", 0) == 0;
        return n;
    };
    ASSERT_EQ(temporaries(), 1);
    // The process id in the name is what ties a temporary to its writer. Using this process's own
    // id makes the file look like a save still under way, which the cleanup must leave alone.
    const std::string running = engine::Text::format("%s.tmp-%d-0123456789ab", path,
                                                     engine::Os::process_id());
    ASSERT_EQ(Files::write_atomic(running, "x"), "");
    // Loading does the cleanup as a side effect. It yields 30, so the temporary's 120 is dropped
    // and not put in place.
    EXPECT_EQ(ClientSettings::load_from(path).fps_limit, 30);
    // Two temporaries went in and one is left; the next check shows that the survivor is the
    // running writer's.
    EXPECT_EQ(temporaries(), 1);
    EXPECT_TRUE(Files::exists(running));
}

// A settings file that exists but does not parse is set aside before a new one is written, so
// the other writers' sections can still be recovered from it.
TEST(SettingsFile, DamagedFileIsSetAsideNotOverwritten) {
    TempDir dir;
    const std::string path = dir.file("settings.cfg");
    // Neither the list nor the [options line is closed, so the text fails to parse in two places.
    const std::string damaged = "[hotkeys]\ncells = [{\"key\": \"F1\"\n[options\n";
    Files::write_atomic(path, damaged);
    engine::LogCapture log;
    ClientSettings s;
    ASSERT_EQ(s.save(path), "");
    // The save succeeds and still logs one error, so the user learns where the old text went.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("kept as " + path + ".bad"), std::string::npos);
    EXPECT_EQ(Files::read_all(path + ".bad").bytes, damaged);
    engine::KeyFile file;
    EXPECT_EQ(file.load(path), "");
    EXPECT_TRUE(file.has_key("options", "graphics"));
}

// What still reads of a file that does not parse: each line on its own, under the last section
// line that reads; a broken section line loses the lines under it, not those of the next one.
TEST(SettingsFile, ADamagedFileKeepsTheLinesThatStillRead) {
    struct Case {
        const char* text;
        const char* kept;  // the salvage as written back
        int left_out;
    };
    // Row by row: "lights = dim" is no readable value, so 1 line is lost. The broken [options line
    // takes vsync with it, making 2, and [minimap] starts afresh. A key before any section and an
    // unclosed list make 2 again; the note is dropped as well but is not counted.
    const Case cases[] = {
        {"[options]\nvsync = true\nlights = dim\nmap_walk = false\n",
         "[options]\nvsync = true\nmap_walk = false\n", 1},
        {"[options\nvsync = true\n[minimap]\nzoom = 2\n", "[minimap]\nzoom = 2\n", 2},
        {"stray = 1\n; a note\n[minimap]\nzoom = 2\nzoom = [\n", "[minimap]\nzoom = 2\n", 2},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.file("settings.cfg");
        Files::write_atomic(path, c.text);
        engine::KeyFile file;
        int left_out = 0;
        // The reason is non-empty even though the salvage is filled in, so a caller must not take
        // a failure to mean that there is nothing to use. This has to run before repair, after
        // which the file parses.
        EXPECT_NE(SettingsFile::read(path, file, &left_out), "") << c.text;
        EXPECT_EQ(file.text(), c.kept) << c.text;
        EXPECT_EQ(left_out, c.left_out) << c.text;
        engine::LogCapture log;
        ASSERT_EQ(SettingsFile::repair(path), "");
        // The original goes to the .bad file byte for byte, which also shows that the read above
        // changed nothing on disk.
        EXPECT_EQ(Files::read_all(path + ".bad").bytes, c.text);
        EXPECT_EQ(Files::read_all(path).bytes, c.kept);
    }
    // A whole file is left as it is.
    TempDir dir;
    Files::write_atomic(dir.file("settings.cfg"), "[minimap]\nzoom = 2\n");
    EXPECT_EQ(SettingsFile::repair(dir.file("settings.cfg")), "");
    EXPECT_FALSE(Files::exists(dir.file("settings.cfg.bad")));
}

TEST(SettingsFile, MissingFileIsEmptyAndFailuresGiveTheSystemsText) {
    TempDir dir;
    engine::KeyFile file;
    // A file that does not exist counts as an empty one and not as a failure; otherwise a first
    // save could never create it.
    EXPECT_EQ(SettingsFile::load_for_update(dir.file("none.cfg"), file), "");
    EXPECT_TRUE(file.empty());
    ClientSettings s;
    EXPECT_EQ(s.save(dir.file("no/such/folder/settings.cfg")), "No such file or directory");
    // Takes the part in the parentheses, so a message can be wrapped again without nesting one
    // "cannot write" in another.
    EXPECT_EQ(SettingsFile::reason_of("cannot write x (Disk full)"), "Disk full");
}

// ---- graphics presets ----

const char* PRESETS = R"({"format_version": 1, "presets": {
  "low": {"effects_scale": 0.5, "particle_density": 0.25, "big_figure_rows": 2.9, "figure_sharper": 1},
  "medium": {"effects_scale": 0.5, "particle_density": 0, "big_figure_rows": 4, "figure_sharper": 1},
  "high": {"effects_scale": 1, "particle_density": 1, "big_figure_rows": 9, "figure_sharper": 2}}})";

TEST(GraphicsQuality, SetsWholePresetsAndKeepsValuesOnEveryFailure) {
    TempDir dir;
    Files::make_dirs(dir.file("data"));
    Files::write_atomic(dir.file("data/graphics_presets.json"), PRESETS);
    GraphicsQuality q(engine::Paths(dir.path(), dir.path()));
    engine::LogCapture log;
    // This success sets the baseline: the failures below must leave its 0.25 and 2 in force.
    q.set_preset(1);
    EXPECT_EQ(q.effects_scale(), 0.5);
    EXPECT_EQ(q.particle_density(), 0.25);
    EXPECT_EQ(q.big_figure_rows(), 2);  // 2.9 counts as 2
    EXPECT_EQ(q.figure_sharper(), 1);
    EXPECT_TRUE(log.errors().empty());

    // The high preset here matches the one accepted in the last test except for 9 rows in place of
    // 8, so one value is enough to refuse a whole preset. A missing file is reported just like one
    // of the wrong format.
    const struct {
        int chosen;
        const char* path;
        const char* logged;
    } failures[] = {
        {2, "data/graphics_presets.json",
         "GraphicsQuality: data/graphics_presets.json holds no whole preset medium"},
        {3, "data/graphics_presets.json",
         "GraphicsQuality: data/graphics_presets.json holds no whole preset high"},
        {4, "data/graphics_presets.json",
         "GraphicsQuality: no preset 4 ({1: \"low\", 2: \"medium\", 3: \"high\"})"},
        {1, "data/none.json", "GraphicsQuality: data/none.json is not format 1"},
    };
    // The same object runs through all rows, so a value that slipped in from one failed preset
    // would still show in the rows after it.
    for (const auto& f : failures) {
        log.clear();
        q.set_preset(f.chosen, f.path);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_EQ(log.errors()[0], f.logged);
        EXPECT_EQ(q.particle_density(), 0.25);
        EXPECT_EQ(q.big_figure_rows(), 2);
    }
    // The format must be exactly 1; a newer number is refused before its presets matter.
    Files::write_atomic(dir.file("data/old.json"), R"({"format_version": 2, "presets": {}})");
    log.clear();
    q.set_preset(1, "data/old.json");
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{"GraphicsQuality: data/old.json is not format 1"});
}

TEST(GraphicsQuality, ShippedPresetsAreWholeAndSettingsApplyThem) {
    GraphicsQuality q(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    EXPECT_EQ(q.big_figure_rows(), GraphicsQuality::BIG_ROWS);  // before any preset
    engine::LogCapture log;
    engine::FakeClock clock;
    engine::FrameLoop loop(clock, std::make_unique<engine::HeadlessDisplay>());
    ClientSettings s;
    s.graphics = ClientSettings::LOW;
    s.fps_limit = 30;
    int density = 0;
    // The targets only point at the loop, the presets and the local density, so these must outlive
    // the call to apply_to_engine.
    SettingsTargets targets;
    targets.loop = &loop;
    targets.graphics = &q;
    targets.set_texture_density = [&density](int d) { density = d; };
    // The first argument says whether the window has focus. With false the loop gets 15, not the
    // chosen 30; the density of 3 is the default texture quality, and LOW arrives as preset 1.
    s.apply_to_engine(false, targets);
    EXPECT_EQ(loop.fps_cap(), 15);
    EXPECT_EQ(density, 3);
    EXPECT_EQ(q.preset(), 1);
    // The low preset spares software drivers the effects' multisampling and float buffer.
    EXPECT_FALSE(q.effects_multisample());
    EXPECT_FALSE(q.effects_float_buffer());
    // Ends on the high preset, so the checks below also show that the two effect switches come
    // back on after low had turned them off.
    for (int preset = 1; preset <= 3; preset++) q.set_preset(preset);
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(q.preset(), 3);
    EXPECT_TRUE(q.effects_multisample());
    EXPECT_TRUE(q.effects_float_buffer());
}

// The game tells the presets its renderer: a software one keeps the effects' costly parts off in
// every preset, a hardware one keeps what the preset says; a later preset keeps the choice.
TEST(GraphicsQuality, SoftwareRenderersDrawEffectsWithoutTheCostlyParts) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"LLVMPIPE", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.renderer);
        // A fresh object for each row, since the renderer choice outlasts later presets and would
        // carry over from the row before.
        GraphicsQuality q(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
        engine::LogCapture log;
        q.set_preset(ClientSettings::HIGH);
        q.use_renderer(c.renderer);  // after a preset: set again
        EXPECT_EQ(q.software(), c.software);
        EXPECT_EQ(q.effects_multisample(), !c.software);
        EXPECT_EQ(q.effects_float_buffer(), !c.software);
        EXPECT_EQ(q.effects_scale(), 1.0);  // the rest of the preset stands
        // Switching presets must not undo the choice: on llvmpipe both switches stay off, while on
        // the hardware renderer medium has them on.
        q.set_preset(ClientSettings::MEDIUM);
        EXPECT_EQ(q.preset(), ClientSettings::MEDIUM);
        EXPECT_EQ(q.effects_multisample(), !c.software);
        EXPECT_EQ(q.effects_float_buffer(), !c.software);
        EXPECT_TRUE(log.errors().empty());
    }
    // A presets file without the list, or with a damaged one, knows no software renderer.
    TempDir dir;
    Files::make_dirs(dir.file("data"));
    const std::string whole =
        R"({"effects_scale": 1, "particle_density": 1, "big_figure_rows": 8, "figure_sharper": 2})";
    // The list is absent, a plain string, or an array with wrong entries. None of these may cost
    // the presets themselves: high still loads and draws with multisampling, even for llvmpipe.
    for (const std::string list :
         {"", R"("software_renderers": "llvmpipe",)", R"("software_renderers": [3, ""],)"}) {
        Files::write_atomic(
            dir.file("data/graphics_presets.json"),
            "{\"format_version\": 1, " + list + "\"presets\": {\"high\": " + whole + "}}");
        GraphicsQuality q(engine::Paths(dir.path(), dir.path()));
        // Here the renderer is told before any preset, in the loop above after one; both orders
        // have to work.
        q.use_renderer("llvmpipe");
        q.set_preset(ClientSettings::HIGH);
        EXPECT_EQ(q.preset(), ClientSettings::HIGH);
        EXPECT_FALSE(q.software()) << list;
        EXPECT_TRUE(q.effects_multisample()) << list;
    }
}

}  // namespace
