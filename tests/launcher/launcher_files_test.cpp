#include "launcher/launcher_files.h"
#include "launcher/launcher_install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "launcher_fixture.h"

using launcher_test::download_of;

namespace {

void put(const std::string& path, const std::string& bytes) {
    ASSERT_EQ(engine::Files::write_atomic(path, bytes), "");
}

LauncherManifest manifest_of(const std::string& engine, const std::string& game) {
    LauncherManifest m;
    m.version = "2.0";
    m.launcher = download_of("mirelands", "L");
    m.engine = download_of("game.exe", engine);
    m.game = download_of("game.pck", game);
    return m;
}

}  // namespace

TEST(LauncherFiles, NeedsFollowsTheRecordAndTheStamp) {
    TempDir dir;
    LauncherFiles files(dir.file("install/deep"));
    const auto engine = download_of("game.exe", "engine v1");
    EXPECT_TRUE(engine::Files::is_dir(dir.file("install/deep")));
    EXPECT_TRUE(files.needs(engine));  // missing
    put(files.part_path("game.exe"), "engine v1");
    ASSERT_TRUE(files.install(engine, true));
    EXPECT_FALSE(files.needs(engine));
    EXPECT_TRUE(files.trusted("game.exe"));
    struct stat st {};
    ASSERT_EQ(stat(files.path("game.exe").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    // Another digest in the manifest at the same length: needed again.
    auto changed = engine;
    changed.sha256 = std::string(64, '0');
    EXPECT_TRUE(files.needs(changed));
    // Damaged on disk at the same length: not needed by the record, but no longer trusted.
    put(files.path("game.exe"), "engine v2");
    utimbuf times{1000, 1000};
    utime(files.path("game.exe").c_str(), &times);
    EXPECT_FALSE(files.needs(engine));
    EXPECT_FALSE(files.trusted("game.exe"));
    ASSERT_TRUE(files.forget("game.exe"));
    EXPECT_TRUE(files.needs(engine));

    // The record survives a new object.
    ASSERT_TRUE(files.record("game.exe", engine.sha256));
    LauncherFiles again(dir.file("install/deep"));
    EXPECT_FALSE(again.needs(engine));
    EXPECT_TRUE(again.trusted("game.exe"));
}

TEST(LauncherFiles, PartsAndSetAsideFiles) {
    TempDir dir;
    LauncherFiles files(dir.path());
    const auto d = download_of("game.pck", std::string(100, 'p'));
    EXPECT_EQ(files.fetched(d), 0);
    put(files.part_path("game.pck"), std::string(40, 'p'));
    EXPECT_EQ(files.fetched(d), 40);
    put(files.part_path("game.pck"), std::string(120, 'p'));
    EXPECT_EQ(files.fetched(d), 0);
    EXPECT_FALSE(engine::Files::exists(files.part_path("game.pck")));

    // The launcher's own install is one rename over the file: no moment without a file.
    const auto launcher = download_of("mirelands", "new launcher");
    put(files.path("mirelands"), "old launcher");
    put(files.part_path("mirelands"), "new launcher");
    std::vector<std::string> steps;
    files.use_step_hook([&](std::string_view step, const std::string& at) {
        steps.push_back(std::string(step) + " " + engine::Files::file_name(at));
        EXPECT_TRUE(engine::Files::exists(files.path("mirelands")));
    });
    ASSERT_TRUE(files.install(launcher, true));
    EXPECT_EQ(steps, (std::vector<std::string>{"sync mirelands.part", "rename mirelands.part",
                                               "record installed.cfg"}));
    EXPECT_EQ(engine::Files::read_all(files.path("mirelands")).bytes, "new launcher");
    files.use_step_hook(nullptr);

    // A version's install sets the previous files aside; an earlier ".old" goes first.
    LauncherManifest m;
    m.version = "2.0";
    m.launcher = launcher;
    m.engine = download_of("game", "engine");
    m.game = d;
    put(files.path("game.pck"), "previous");
    put(files.path("game.pck.old"), "older");
    put(files.part_path("game.pck"), std::string(100, 'p'));
    ASSERT_TRUE(files.install_version(m, {d}));
    EXPECT_FALSE(files.pending());
    EXPECT_EQ(engine::Files::read_all(files.path("game.pck.old")).bytes, "previous");
    EXPECT_EQ(engine::Files::size(files.path("game.pck")), 100);
    EXPECT_EQ(files.installed_version(), "2.0");
    files.clear_old();
}

// A version put in place by a process killed right after the first file was set aside: the
// next start finds it pending (nothing playable, nothing set aside deleted) and finishes it
// from the part, or, with the part gone, puts the set-aside file back.
TEST(LauncherFiles, AnInterruptedVersionIsFinishedOrUndoneAtTheNextStart) {
    for (const bool part_lost : {false, true}) {
        TempDir dir;
        const LauncherManifest v1 = manifest_of("engine v1", "game v1");
        LauncherManifest v2 = manifest_of("engine two", "game two");
        v2.version = "2.1";
        {
            LauncherFiles files(dir.path());
            put(files.part_path("game.exe"), "engine v1");
            put(files.part_path("game.pck"), "game v1");
            ASSERT_TRUE(files.install_version(v1, {v1.engine, v1.game}));
            put(files.part_path("game.exe"), "engine two");
            put(files.part_path("game.pck"), "game two");
        }
        // Steps: sync, sync, record, rename game.exe aside, rename its part: killed there.
        ASSERT_TRUE(launcher_test::killed_at(5, [&](LauncherFiles::StepHook hook) {
            LauncherFiles files(dir.path());
            files.use_step_hook(std::move(hook));
            files.install_version(v2, {v2.engine, v2.game});
        }));
        LauncherFiles files(dir.path());
        EXPECT_FALSE(engine::Files::exists(files.path("game.exe")));
        EXPECT_TRUE(files.pending());
        EXPECT_EQ(files.playable(), "");
        files.clear_old();
        EXPECT_EQ(engine::Files::read_all(files.path("game.exe.old")).bytes, "engine v1");
        if (part_lost) {
            ASSERT_EQ(engine::Files::remove(files.part_path("game.pck")), "");
        }
        engine::LogCapture log;
        EXPECT_TRUE(files.recover("mirelands"));
        EXPECT_FALSE(files.pending());
        const LauncherManifest& now = part_lost ? v1 : v2;
        EXPECT_EQ(files.installed_version(), now.version) << part_lost;
        EXPECT_EQ(files.playable(), files.path("game.exe")) << part_lost;
        EXPECT_EQ(LauncherFiles::sha256_of(files.path("game.exe")), now.engine.sha256);
        EXPECT_EQ(LauncherFiles::sha256_of(files.path("game.pck")), now.game.sha256);
        EXPECT_TRUE(log.has_error_containing(part_lost ? "cannot be finished" : "was finished"));
    }
}

// What an earlier launcher's self-update left when it was cut between its two renames: the old
// launcher aside and the new one's part, no launcher. The next start puts the old one back.
TEST(LauncherFiles, AMissingLauncherComesBackFromItsSetAsideCopy) {
    TempDir dir;
    LauncherFiles files(dir.path());
    put(files.path("mirelands.old"), "old launcher");
    put(files.part_path("mirelands"), "new laun");
    engine::LogCapture log;
    EXPECT_TRUE(files.recover("mirelands"));
    EXPECT_EQ(engine::Files::read_all(files.path("mirelands")).bytes, "old launcher");
    EXPECT_FALSE(engine::Files::exists(files.path("mirelands.old")));
    EXPECT_TRUE(engine::Files::exists(files.part_path("mirelands")));  // resumed by the update
    EXPECT_TRUE(log.has_error_containing("was missing; put back from"));
    // A launcher in place is left alone, and so is its ".old" (cleared by the update).
    put(files.path("mirelands.old"), "older");
    EXPECT_TRUE(files.recover("mirelands"));
    EXPECT_EQ(engine::Files::read_all(files.path("mirelands")).bytes, "old launcher");
}

TEST(LauncherFiles, PlayableNeedsTheRecordedEngineAndItsPackage) {
    TempDir dir;
    const LauncherManifest m = manifest_of("E", "G");
    {
        LauncherFiles files(dir.path());
        EXPECT_EQ(files.playable(), "");
        put(files.part_path("game.exe"), "E");
        put(files.part_path("game.pck"), "G");
        ASSERT_TRUE(files.install(m.engine, true));
        ASSERT_TRUE(files.install(m.game));
        EXPECT_EQ(files.playable(), "");  // no game recorded yet
        ASSERT_TRUE(files.record_game(m));
        EXPECT_EQ(files.playable(), files.path("game.exe"));
        EXPECT_EQ(files.installed_version(), "2.0");
    }
    // A deleted record: every file needed again and nothing playable.
    ASSERT_EQ(engine::Files::remove(dir.file("installed.cfg")), "");
    LauncherFiles fresh(dir.path());
    EXPECT_EQ(fresh.playable(), "");
    EXPECT_TRUE(fresh.needs(m.engine));
    EXPECT_EQ(fresh.installed_version(), "");
    // An unreadable record counts as none.
    put(dir.file("installed.cfg"), "[sha256\n");
    engine::LogCapture log;
    LauncherFiles broken(dir.path());
    EXPECT_TRUE(log.has_error_containing("is unreadable; every file is checked again"));
    EXPECT_TRUE(broken.needs(m.game));
}

TEST(LauncherInstall, OptionsAndDesktopEntries) {
    LauncherOptions o = LauncherOptions::parse(
        {"--downloads=", "--screenshot=a.png", "--screenshot-when=fetching"});
    EXPECT_EQ(o.problem, "");
    EXPECT_TRUE(o.has_downloads);
    EXPECT_EQ(o.downloads, "");
    EXPECT_EQ(o.screenshot, "a.png");
    EXPECT_EQ(o.screenshot_stage, 1);
    EXPECT_EQ(LauncherOptions::parse({"--screenshot=x"}).screenshot_stage, 2);
    EXPECT_EQ(LauncherOptions::parse({"--screenshot-when=Ready"}).problem,
              "Launcher: --screenshot-when takes checking, fetching, ready, failed, not 'Ready'");
    EXPECT_EQ(LauncherOptions::parse({"--screenshot-when"}).problem,
              "Launcher: --screenshot-when takes checking, fetching, ready, failed, not ''");
    EXPECT_EQ(LauncherOptions::parse({"--fast"}).problem, "Launcher: unknown option --fast");
    EXPECT_TRUE(LauncherOptions::parse({"--play-when-ready"}).play_when_ready);
    EXPECT_FALSE(LauncherOptions::parse({}).play_when_ready);
    EXPECT_EQ(LauncherOptions::parse({"--play-when-ready=no"}).problem,
              "Launcher: unknown option --play-when-ready=no");

    EXPECT_EQ(LauncherInstall::exec_quoted("/home/o'neil/a b/$x\"%"),
              "\"/home/o'neil/a b/\\\\$x\\\\\"%%\"");
    const std::string entry =
        LauncherInstall::desktop_entry("/opt/it's here/mirelands", "/opt/it's here");
    EXPECT_NE(entry.find("Exec=\"/opt/it's here/mirelands\"\n"), std::string::npos);
    EXPECT_NE(entry.find("Path=/opt/it's here\n"), std::string::npos);

    TempDir dir;
    ASSERT_EQ(engine::Files::write_atomic(dir.file("a"), "abc"), "");
    EXPECT_EQ(LauncherInstall::sha256_of(dir.file("a")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(LauncherInstall::sha256_of(dir.file("none")), "");
    EXPECT_TRUE(LauncherInstall::same_file(
        dir.file("a"), dir.path() + "/./../" + engine::Files::file_name(dir.path()) + "//a"));
    EXPECT_FALSE(LauncherInstall::same_file(dir.file("a"), dir.file("A")));
}

// The self-install of an exported launcher, with its surroundings given: a copy in the folder
// (mode 0755, recorded), desktop entries in every given folder, the copy started with this
// process's whole command line; and each way it leaves this process going on instead.
TEST(LauncherInstall, AnExportedLauncherInstallsItselfAndStartsTheCopy) {
    TempDir dir;
    const std::string program = dir.file("downloads/" + LauncherInstall::executable());
    ASSERT_EQ(engine::Files::make_dirs(dir.file("downloads")), "");
    ASSERT_EQ(engine::Files::write_atomic(program, engine::Files::read_all("/bin/true").bytes), "");
    engine::CommandLine line;
    line.engine_args = {"--offscreen", "--user-dir=" + dir.file("user")};
    line.user_args = {"--screenshot=a.png"};
    std::vector<std::pair<std::string, engine::CommandLine>> started;
    LauncherInstall::Surroundings around;
    around.exported = true;
    around.running = program;
    around.shortcut_folders = {dir.file("applications"), dir.file("desktop")};
    bool starts = true;
    around.start = [&](const std::string& path, const engine::CommandLine& l) {
        started.emplace_back(path, l);
        return starts;
    };

    LauncherFiles files(dir.file("install"));
    const std::string copy = files.path(LauncherInstall::executable());
    LauncherInstall::Surroundings plain = around;
    plain.exported = false;
    EXPECT_TRUE(LauncherInstall::settle(files, line, plain));  // not exported: nothing to do
    EXPECT_FALSE(engine::Files::exists(copy));

    ASSERT_FALSE(LauncherInstall::settle(files, line, around));  // installed: this one quits
    EXPECT_EQ(engine::Files::read_all(copy).bytes, engine::Files::read_all(program).bytes);
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    EXPECT_EQ(files.recorded_sha256(LauncherInstall::executable()),
              LauncherInstall::sha256_of(program));
    EXPECT_EQ(LauncherFiles(dir.file("install")).recorded_sha256(LauncherInstall::executable()),
              LauncherInstall::sha256_of(program));  // the record is on disk
    for (const char* place : {"applications", "desktop"}) {
        const engine::FileRead entry = engine::Files::read_all(
            dir.file(std::string(place) + "/" + engine::Os::app_name() + ".desktop"));
        ASSERT_TRUE(entry.ok) << place;
        EXPECT_EQ(entry.bytes, LauncherInstall::desktop_entry(copy, files.folder())) << place;
    }
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].first, copy);
    EXPECT_EQ(started[0].second.engine_args, line.engine_args);
    EXPECT_EQ(started[0].second.user_args, line.user_args);

    around.running = copy;  // the installed copy itself goes on
    EXPECT_TRUE(LauncherInstall::settle(files, line, around));
    EXPECT_EQ(started.size(), 1u);

    engine::LogCapture log;
    around.running = program;
    starts = false;  // a copy that does not start: this one goes on, the copy stays
    EXPECT_TRUE(LauncherInstall::settle(files, line, around));
    EXPECT_EQ(started.size(), 2u);
    EXPECT_TRUE(engine::Files::exists(copy));

    around.running = dir.file("downloads/gone");  // unreadable: logged, nothing started
    EXPECT_TRUE(LauncherInstall::settle(files, line, around));
    EXPECT_EQ(started.size(), 2u);
    EXPECT_TRUE(log.has_error_containing("Launcher: cannot copy itself to " + copy));

    // The whole way with the real start: the copy (a program that only ends) runs.
    ASSERT_EQ(engine::Files::remove(copy), "");
    LauncherInstall::Surroundings real = LauncherInstall::Surroundings::of_this_process();
    real.exported = true;
    real.running = program;
    real.shortcut_folders = around.shortcut_folders;
    EXPECT_FALSE(LauncherInstall::settle(files, line, real));
    EXPECT_TRUE(engine::Files::exists(copy));
}
