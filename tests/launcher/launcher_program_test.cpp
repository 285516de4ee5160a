// The built programs end to end: the release command makes a release of a tree whose server
// configuration names a loopback downloads site and its key; the launcher, run off-screen,
// installs it from that site (itself first, then the engine and the package after its
// restart) and writes its picture; the installed engine then runs from the installed files
// alone and enters the world of the local test servers.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <thread>

#include "../session/program_run.h"
#include "download_server.h"
#include "engine/files.h"
#include "engine/process.h"
#include "engine/text.h"

namespace {

using engine::Files;
using namespace program_run;

// Leaves the leak checker of a sanitized build out of the programs started while it lives: the
// GL driver of an off-screen display leaves its own allocations at exit, in code the checker
// cannot name. The headless runs of the session's tests still check the game for leaks.
class NoLeakCheck {
public:
    NoLeakCheck() {
        const char* before = std::getenv("ASAN_OPTIONS");
        _had = before != nullptr;
        _kept = before ? before : "";
        ::setenv("ASAN_OPTIONS", (_kept + (_kept.empty() ? "" : ":") + "detect_leaks=0").c_str(),
                 1);
    }
    ~NoLeakCheck() {
        if (_had)
            ::setenv("ASAN_OPTIONS", _kept.c_str(), 1);
        else
            ::unsetenv("ASAN_OPTIONS");
    }
    NoLeakCheck(const NoLeakCheck&) = delete;
    NoLeakCheck& operator=(const NoLeakCheck&) = delete;

private:
    bool _had = false;
    std::string _kept;
};

}  // namespace

TEST(LauncherProgram, InstallsAReleaseAndTheInstalledGameRuns) {
    Peer peer(GameServer::Scenario::NORMAL);
    TempDir root;
    const std::string tree = root.file("tree");
    const std::string site = root.file("site");
    ASSERT_EQ(Files::make_dirs(site), "");
    DownloadServer server(site);
    ASSERT_TRUE(server.start());
    std::atomic<bool> serving{true};
    std::thread serve([&] { server.serve(serving); });

    const engine::ProcessRun keyed =
        engine::Process::run({RELEASE_PROGRAM, "--new-key=" + root.file("key")});
    ASSERT_TRUE(keyed.ok()) << keyed.output;
    const std::string public_key = engine::Text::trim(keyed.output);
    make_data_root(tree, server_cfg(peer.login_port()) + "downloads = \"" + server.url() +
                             "\"\nhome = \"\"\nmanifest_key = \"" + public_key + "\"\n");
    const engine::ProcessRun released = engine::Process::run(
        {RELEASE_PROGRAM, "--out=" + site, "--key=" + root.file("key"), "--tree=" + tree,
         "--launcher=" LAUNCHER_PROGRAM, "--engine=" GAME_PROGRAM,
         "--notes=" GAME_SOURCE_DIR "/tools/release/notes.json"});
    ASSERT_TRUE(released.ok()) << released.output;

    const NoLeakCheck off_screen;  // the launcher and its restarted copy draw off-screen
    // The install folder lies under the XDG data home, which the launcher's copy inherits.
    ::setenv("XDG_DATA_HOME", root.file("xdg").c_str(), 1);
    ::unsetenv("LOCALAPPDATA");
    const std::string shot = root.file("launcher.png");
    const engine::ProcessRun first =
        engine::Process::run({LAUNCHER_PROGRAM, "--offscreen", "--data-dir=" + tree, "--",
                              "--screenshot=" + shot, "--screenshot-when=ready"});
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(first.exit_code, 0) << first.output;  // it started its new copy and left
    // The restarted launcher fetches the rest, takes the picture and ends. It writes to the
    // output it inherited, which ends only once every writer has ended: so its picture's line is
    // there, and it has left, when the run returns.
    serving = false;
    serve.join();
    ASSERT_TRUE(has(first.output, "Launcher: screenshot " + shot)) << first.output;
    ASSERT_TRUE(Files::exists(shot)) << first.output;
    const std::string folder = root.file("xdg/mirelands-launcher");
    for (const char* file : {"mirelands", "mirelands-game", "mirelands-game.pck"})
        EXPECT_EQ(Files::size(Files::join(folder, file)), Files::size(Files::join(site, file)))
            << file;
    const std::vector<std::string> asked = server.requests();
    ASSERT_GE(asked.size(), 6u);
    EXPECT_EQ(asked[2], "GET /mirelands HTTP/1.1");  // the launcher before anything else

    // The installed engine, with no data folder given, runs from its package, unpacked into
    // the user's cache.
    ::setenv("XDG_CACHE_HOME", root.file("cache").c_str(), 1);
    const engine::ProcessRun game = engine::Process::run(
        {Files::join(folder, "mirelands-game"), "--headless", "--user-dir=" + root.file("user"),
         "--", "--account=100001", std::string("--password=") + PASSWORD,
         "--character=Orrin%20Vale", "--logout-after=300"});
    peer.stop();
    EXPECT_EQ(game.exit_code, 0) << game.output;
    EXPECT_TRUE(has(game.output, "Session: Logout asked")) << game.output;
    ::unsetenv("XDG_CACHE_HOME");
    EXPECT_TRUE(Files::is_dir(root.file("cache/mirelands/packages")));
    EXPECT_FALSE(Files::exists(Files::join(folder, "mirelands-game.data")));
}
