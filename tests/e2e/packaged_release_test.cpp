// A player's whole path through a release, off screen, on a clean user folder: the release
// command makes a release of the packaged builds with every shipped content cache; the
// downloads site serves it; the packaged launcher, which carries its own data, run from where it
// was downloaded, installs itself into the XDG data home with its desktop entry, starts its
// installed copy, which fetches the game and presses play; the packaged game it starts logs in by
// the remembered automatic login and lists the heroes, and closes when asked; the installed game
// then enters the world of the local test servers and leaves it. Every wait is on a line the
// programs log, bounded by a generous ceiling.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../launcher/served_release.h"
#include "engine/files.h"
#include "engine/process.h"
#include "platform/login_memory.h"

extern char** environ;

namespace {

using engine::Files;
using namespace program_run;

constexpr auto CEILING = std::chrono::minutes(4);

// Starts `argv` with standard output and errors, its own and those of every program it starts,
// appended to `log`; its process id, or -1.
int start_logged(const std::vector<std::string>& argv, const std::string& log) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? int(pid) : -1;
}

// Waits until `done` holds, or the ceiling passed; whether it held.
bool wait_for(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + CEILING;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string log_of(const std::string& path) {
    return Files::read_all(path).bytes;
}

// The process running the program file `exe`, or -1: the game the launcher started.
int process_of(const std::string& exe) {
    std::vector<engine::DirEntry> entries;
    std::string ignored;
    if (!Files::list("/proc", entries, &ignored)) return -1;
    for (const engine::DirEntry& e : entries) {
        if (e.name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (Files::real_path("/proc/" + e.name + "/exe") == exe) return std::stoi(e.name);
    }
    return -1;
}

}  // namespace

TEST(PackagedRelease, InstallsThroughTheLauncherAndThePackagedGameEntersTheWorld) {
    Peer peer(GameServer::Scenario::NORMAL);
    // The release: this tree's packaged launcher and game, the tables of a tree whose server
    // configuration names the test servers, the site and its key.
    ServedRelease release;
    ASSERT_EQ(release.make(peer.login_port()), "");
    const TempDir& root = release.root;
    const std::string& tree = release.tree;
    const std::string& site = release.site;
    EXPECT_FALSE(Files::exists(Files::join(tree, "data/art_atlas.bin")));  // the tree is kept
    EXPECT_FALSE(Files::exists(site + ".making"));

    // A clean user folder; the player has asked the game to log in by itself before.
    const std::string home = root.file("home");
    const std::string data_home = Files::join(home, ".local/share");
    ASSERT_EQ(Files::make_dirs(Files::join(home, "Desktop")), "");
    const Setting home_set("HOME", home), data_set("XDG_DATA_HOME", data_home),
        cache_set("XDG_CACHE_HOME", Files::join(home, ".cache")),
        video("SDL_VIDEODRIVER", "offscreen"), audio("SDL_AUDIODRIVER", "dummy"),
        leaks("ASAN_OPTIONS", Setting::now("ASAN_OPTIONS") +
                                  ":detect_leaks=0");  // the GL driver's own allocations at exit
    ::unsetenv("LOCALAPPDATA");
    ::unsetenv("XDG_DESKTOP_DIR");
    LoginMemory memory;
    memory.account = "100001";
    memory.password = PASSWORD;
    memory.remember = true;
    memory.auto_login = true;
    memory.last_character = "Orrin Vale";
    ASSERT_EQ(Files::make_dirs(Files::join(data_home, "mirelands")), "");
    ASSERT_EQ(memory.save(Files::join(data_home, "mirelands/login.cfg")), "");

    // The launcher as downloaded, run from the downloads folder.
    const std::string downloaded = root.file("downloads/mirelands");
    ASSERT_EQ(Files::make_dirs(root.file("downloads")), "");
    ASSERT_EQ(Files::write_atomic(downloaded, Files::read_all(Files::join(site, "mirelands")).bytes,
                                  0755),
              "");
    const std::string log = root.file("run.log");
    const int launcher = start_logged({downloaded, "--offscreen", "--", "--play-when-ready"}, log);
    ASSERT_GT(launcher, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(launcher, &status, 0), launcher);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log_of(log);

    const std::string folder = Files::join(data_home, "mirelands-launcher");
    EXPECT_TRUE(Files::exists(Files::join(folder, "mirelands")));
    for (const std::string& place :
         {Files::join(data_home, "applications"), Files::join(home, "Desktop")}) {
        const std::string entry = Files::read_all(Files::join(place, "mirelands.desktop")).bytes;
        EXPECT_TRUE(has(entry, "[Desktop Entry]\nType=Application\n")) << place;
        EXPECT_TRUE(has(entry, "Exec=\"" + Files::join(folder, "mirelands") + "\"")) << entry;
    }

    // The installed copy fetches the engine and the package, then plays: the game it starts
    // logs in at once and shows the account's heroes. Automatic login never chooses a hero by
    // itself, and the launcher starts the game with no options, so it waits there for the
    // player; it closes as by the window's close control.
    const bool listed = wait_for([&] { return has(log_of(log), "characters on the list"); });
    const std::string game_file = Files::real_path(Files::join(folder, "mirelands-game"));
    const int game = process_of(game_file);
    if (game > 0) ::kill(game, SIGTERM);
    ASSERT_TRUE(listed) << log_of(log);
    ASSERT_GT(game, 0) << log_of(log);
    EXPECT_TRUE(wait_for([&] { return process_of(game_file) < 0; })) << log_of(log);
    EXPECT_FALSE(has(log_of(log), "the game has no")) << log_of(log);

    // The installed game, as the player's shortcut of it would start it, enters the world
    // with a hero chosen on its command line and leaves it.
    const engine::ProcessRun played = engine::Process::run(
        {Files::join(folder, "mirelands-game"), "--headless", "--", "--account=100001",
         std::string("--password=") + PASSWORD, "--character=Orrin%20Vale", "--logout-after=300"});
    EXPECT_EQ(played.exit_code, 0) << played.output;
    EXPECT_TRUE(has(played.output, "Orrin Vale in the world at")) << played.output;
    EXPECT_TRUE(has(played.output, "Session: Logout asked")) << played.output;
    for (const char* file : {"mirelands", "mirelands-game", "mirelands-game.pck"})
        EXPECT_EQ(Files::size(Files::join(folder, file)), Files::size(Files::join(site, file)))
            << file;
    // The game leaves its install folder to the launcher: its package is unpacked into the
    // user's cache. A packaged game writes no content cache: the user folder holds none.
    std::vector<engine::DirEntry> installed;
    std::string problem;
    ASSERT_TRUE(Files::list(folder, installed, &problem)) << problem;
    for (const engine::DirEntry& e : installed)
        EXPECT_TRUE(!e.is_dir && (e.name == "installed.cfg" || e.name.rfind("mirelands", 0) == 0))
            << e.name;
    // The game's package, and the installed launcher's own (it carries the game's package for
    // its page, its texts and its server configuration), each unpacked once; the launcher as
    // downloaded hands over to its installed copy before it reads anything of its own.
    std::vector<engine::DirEntry> unpacked;
    ASSERT_TRUE(Files::list(Files::join(home, ".cache/mirelands/packages"), unpacked, &problem));
    EXPECT_EQ(unpacked.size(), 2u);
    for (const char* cache : {"art_atlas", "world_ground", "world_pieces"})
        EXPECT_FALSE(Files::exists(Files::join(data_home, std::string("mirelands/") + cache)))
            << cache;
    peer.stop();
}

// A packaged game copied away from its package (or whose package is gone) reads nothing of the
// tree it was built from, which a player's machine does not have: it says what it misses and
// names only its own folder.
TEST(PackagedRelease, APackagedGameWithoutItsPackageSaysSoAndNeverReadsTheBuildTree) {
    TempDir root;
    ASSERT_EQ(Files::make_dirs(root.file("home")), "");
    const std::string game = root.file("alone/mirelands-game");
    ASSERT_EQ(Files::make_dirs(root.file("alone")), "");
    ASSERT_EQ(Files::write_atomic(game, Files::read_all(GAME_PACKAGED_PROGRAM).bytes, 0755), "");
    const Setting home_set("HOME", root.file("home")),
        data_set("XDG_DATA_HOME", root.file("home/.local/share")),
        cache_set("XDG_CACHE_HOME", root.file("home/.cache"));
    const engine::ProcessRun run = engine::Process::run(
        {game, "--headless", "--", "--account=100001", std::string("--password=") + PASSWORD,
         "--character=Tessaly%20Wren", "--logout-after=100"});
    EXPECT_NE(run.exit_code, 0) << run.output;
    EXPECT_TRUE(
        has(run.output, "Data: " + game + " has no game package beside it (" + game + ".pck)"))
        << run.output;
    EXPECT_FALSE(has(run.output, GAME_SOURCE_DIR)) << run.output;
}

// The heroes' portraits of the character list come from the account site's outfits: a packaged
// game of a release draws them as a development build of the same tree does, the two heroes who
// wear an outfit standing in their wells (the third wears none).
TEST(PackagedRelease, ThePackagedGameDrawsTheHeroesPortraitsAsTheDevelopmentBuild) {
    Peer peer(GameServer::Scenario::NORMAL, false, GameWorld::DEFAULT_PATH, no_sayings, true);
    ServedRelease release;
    ASSERT_EQ(release.make(peer.login_port(), {}, peer.site_url()), "");
    const TempDir& root = release.root;
    const std::string home = root.file("home");
    const Setting home_set("HOME", home),
        data_set("XDG_DATA_HOME", Files::join(home, ".local/share")),
        cache_set("XDG_CACHE_HOME", Files::join(home, ".cache")),
        leaks("ASAN_OPTIONS", Setting::now("ASAN_OPTIONS") + ":detect_leaks=0");
    // Each enters the world, leaves it and pictures the character list it is back at.
    const auto list_of = [&](std::vector<std::string> argv, const std::string& shot) {
        for (const char* arg :
             {"--", "--account=100001", "--password=lantern-moss-7", "--character=Tessaly%20Wren",
              "--window-size=1280x720", "--weather=none", "--logout-after=4000",
              "--screenshot-after=12000", "--quit-after-screenshot"})
            argv.push_back(arg);
        argv.push_back("--screenshot=" + shot);
        const engine::ProcessRun run = engine::Process::run(argv);
        EXPECT_EQ(run.exit_code, 0) << run.output;
        EXPECT_TRUE(has(run.output, "Session: back at the character list")) << run.output;
        return load_shot(shot, 1280, 720);
    };
    const engine::PngResult packaged = list_of(
        {Files::join(release.site, "mirelands-game"), "--offscreen"}, root.file("packaged.png"));
    const engine::PngResult developed =
        list_of({GAME_PROGRAM, "--offscreen", "--data-dir=" + release.tree,
                 "--user-dir=" + root.file("user")},
                root.file("developed.png"));
    ASSERT_TRUE(packaged.ok() && developed.ok());
    // The wells' column of the list: Tessaly's blue coat in the first well, Orrin's pale robe
    // in the second (an empty well is dark, the chosen one ringed in gold).
    const auto count = [&](const engine::Rect& area, auto test) {
        return pixels_in(packaged.image, area, test);
    };
    EXPECT_GT(
        count({93, 250, 45, 100}, [](engine::Color c) { return c.b > 120 && c.b > c.r + 40; }), 30)
        << "Tessaly's portrait is empty";
    EXPECT_GT(count({93, 320, 45, 100},
                    [](engine::Color c) {
                        return std::min({c.r, c.g, c.b}) > 150;
                    }),
              20)
        << "Orrin's portrait is empty";
    const engine::Rect list{83, 250, 410, 210};
    int differ = 0;
    for (int y = list.y; y < list.y + list.h; y++) {
        for (int x = list.x; x < list.x + list.w; x++) {
            const engine::Color a = packaged.image.pixel(x, y), b = developed.image.pixel(x, y);
            differ +=
                std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 48;
        }
    }
    EXPECT_LT(differ, list.w * list.h / 50) << "the packaged game's list differs";
    peer.stop();
}
