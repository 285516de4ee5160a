#include "launcher/launcher_files.h"
#include "launcher/launcher_install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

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

    // Installing over a file sets it aside; an earlier ".old" goes first.
    put(files.path("game.pck"), "previous");
    put(files.path("game.pck.old"), "older");
    put(files.part_path("game.pck"), std::string(100, 'p'));
    ASSERT_TRUE(files.install(d));
    EXPECT_EQ(engine::Files::read_all(files.path("game.pck.old")).bytes, "previous");
    EXPECT_EQ(engine::Files::size(files.path("game.pck")), 100);
    // A failed rename keeps the previous version aside and reports false.
    EXPECT_FALSE(files.install(d));
    EXPECT_EQ(engine::Files::size(files.path("game.pck.old")), 100);
    EXPECT_FALSE(engine::Files::exists(files.path("game.pck")));
    files.clear_old();
    EXPECT_FALSE(engine::Files::exists(files.path("game.pck.old")));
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
