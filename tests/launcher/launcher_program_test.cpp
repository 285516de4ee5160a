// The built programs end to end: the release command makes a release of a tree whose server
// configuration names a loopback downloads site and its key; the launcher, run off-screen,
// installs it from that site (itself first, then the engine and the package after its
// restart) and writes its picture; the installed engine then runs from the installed files
// alone and enters the world of the local test servers.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>

#include <string>
#include <vector>

#include "served_release.h"

using namespace program_run;

TEST(LauncherProgram, InstallsAReleaseAndTheInstalledGameRuns) {
    Peer peer(GameServer::Scenario::NORMAL);
    ServedRelease release;
    ASSERT_EQ(
        release.make(peer.login_port(), {"--launcher=" LAUNCHER_PROGRAM, "--engine=" GAME_PROGRAM}),
        "");
    const TempDir& root = release.root;
    const std::string& tree = release.tree;
    const std::string& site = release.site;

    // The launcher and its restarted copies draw off-screen: the GL driver's own allocations
    // at exit are left out of a sanitized build's leak check.
    const Setting leaks("ASAN_OPTIONS", Setting::now("ASAN_OPTIONS") + ":detect_leaks=0");
    const std::string shot = root.file("launcher.png");
    {
        // The install folder lies under the XDG data home, which the launcher's copy inherits.
        const Setting data_home("XDG_DATA_HOME", root.file("xdg"));
        ::unsetenv("LOCALAPPDATA");
        // The copies it starts write into the same output, so the run ends when the last of
        // them has: the restarted launcher fetches the rest, takes the picture and says so.
        const engine::ProcessRun first =
            engine::Process::run({LAUNCHER_PROGRAM, "--offscreen", "--data-dir=" + tree, "--",
                                  "--screenshot=" + shot, "--screenshot-when=ready"});
        EXPECT_EQ(first.exit_code, 0) << first.output;  // it started its new copy and left
        ASSERT_TRUE(has(first.output, "Launcher: screenshot " + shot)) << first.output;
    }
    release.stop();
    ASSERT_TRUE(Files::exists(shot));
    const std::string folder = root.file("xdg/mirelands-launcher");
    for (const char* file : {"mirelands", "mirelands-game", "mirelands-game.pck"})
        EXPECT_EQ(Files::size(Files::join(folder, file)), Files::size(Files::join(site, file)))
            << file;
    const std::vector<std::string> asked = release.server.requests();
    ASSERT_GE(asked.size(), 6u);
    EXPECT_EQ(asked[2], "GET /mirelands HTTP/1.1");  // the launcher before anything else

    // The installed engine, with no data folder given, runs from its package, unpacked into
    // the user's cache.
    const Setting cache_home("XDG_CACHE_HOME", root.file("cache"));
    const engine::ProcessRun game = engine::Process::run(
        {Files::join(folder, "mirelands-game"), "--headless", "--user-dir=" + root.file("user"),
         "--", "--account=100001", std::string("--password=") + PASSWORD,
         "--character=Orrin%20Vale", "--logout-after=300"});
    peer.stop();
    EXPECT_EQ(game.exit_code, 0) << game.output;
    EXPECT_TRUE(has(game.output, "Session: Logout asked")) << game.output;
    EXPECT_TRUE(Files::is_dir(root.file("cache/mirelands/packages")));
    EXPECT_FALSE(Files::exists(Files::join(folder, "mirelands-game.data")));
}

// A second launcher started while one works in the install folder leaves the folder to the
// first and says so, without a window of its own; once the first has gone, a launcher runs
// there as before.
TEST(LauncherProgram, ASecondLauncherLeavesTheInstallFolderToTheFirst) {
    TempDir root;
    const Setting data_home("XDG_DATA_HOME", root.file("xdg"));
    ::unsetenv("LOCALAPPDATA");
    const Setting leaks("ASAN_OPTIONS", Setting::now("ASAN_OPTIONS") + ":detect_leaks=0");
    const std::string folder = root.file("xdg/mirelands-launcher");
    // No site and nothing installed: each launcher stops on its failure page, and a launcher
    // asked for its picture there leaves once it has taken it.
    std::vector<std::string> launcher = {LAUNCHER_PROGRAM, "--offscreen",
                                         "--data-dir=" GAME_SOURCE_DIR, "--", "--downloads="};
    auto with_picture = [&](const std::string& shot) {
        std::vector<std::string> argv = launcher;
        argv.push_back("--screenshot=" + shot);
        argv.push_back("--screenshot-when=failed");
        return argv;
    };
    int first = -1;
    ASSERT_EQ(engine::Process::start(launcher, &first), "");
    ASSERT_GT(first, 0);
    // The first is at work once the folder's lock is its.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!Files::is_dir(folder) || engine::FileLock::take(folder, 0))
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the first launcher never began";

    const std::string second_shot = root.file("second.png");
    const engine::ProcessRun second = engine::Process::run(with_picture(second_shot));
    EXPECT_EQ(second.exit_code, 0) << second.output;
    EXPECT_TRUE(has(second.output, "Launcher: another launcher is running in " + folder))
        << second.output;
    EXPECT_FALSE(Files::exists(second_shot));

    ::kill(first, SIGKILL);
    EXPECT_TRUE(engine::FileLock::take(folder, 60000)) << "the lock goes with its process";
    const std::string third_shot = root.file("third.png");
    const engine::ProcessRun third = engine::Process::run(with_picture(third_shot));
    EXPECT_EQ(third.exit_code, 0) << third.output;
    EXPECT_TRUE(has(third.output, "Launcher: screenshot " + third_shot)) << third.output;
}
