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
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../launcher/served_release.h"
#include "engine/digest.h"
#include "engine/files.h"
#include "engine/key_file.h"
#include "engine/package.h"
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
        // As on a player's machine: no library is found but by the system's own search.
        libraries("LD_LIBRARY_PATH", ""),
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
    // The programs as installed need only the libraries every player's desktop has (none of
    // the build machine's development libraries, no run path into the build tree), and come
    // without their debug information, which the operator keeps beside the site, named by the
    // programs' debug links.
    std::vector<std::string> check = {"/bin/bash", SHIPPED_LIBRARIES_CHECK};
#if defined(__SANITIZE_ADDRESS__)
    check.push_back("--sanitized");  // a sanitizer build's programs need its runtimes too
#endif
    check.push_back(Files::join(folder, "mirelands-game"));
    check.push_back(Files::join(folder, "mirelands"));
    const engine::ProcessRun needs = engine::Process::run(check);
    EXPECT_TRUE(needs.ok()) << needs.output;
    for (const char* file : {"mirelands", "mirelands-game"}) {
        const engine::ProcessRun sections =
            engine::Process::run({"/usr/bin/readelf", "-S", "-W", Files::join(folder, file)});
        EXPECT_TRUE(sections.ok()) << sections.output;
        EXPECT_FALSE(has(sections.output, ".debug_info")) << file;
        EXPECT_TRUE(has(sections.output, ".gnu_debuglink")) << file;
        const std::string symbols = site + ".symbols/0.1.0/" + file + ".debug";
        const engine::ProcessRun kept =
            engine::Process::run({"/usr/bin/readelf", "-S", "-W", symbols});
        EXPECT_TRUE(has(kept.output, ".debug_info")) << symbols << kept.output;
    }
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

    // The next release: the installed launcher takes its new self first, restarts, fetches
    // the new package and shows the new version; its picture is taken once it is ready.
    auto recorded = [&](const char* section) {
        engine::KeyFile record;
        std::string version;
        record.load(Files::join(folder, "installed.cfg"));
        record.get_text(section, "version", version);
        return version;
    };
    EXPECT_EQ(recorded("game"), "0.1.0");
    const std::string first_manifest = Files::read_all(Files::join(site, "manifest.json")).bytes;
    const std::string first_signature =
        Files::read_all(Files::join(site, "manifest.json.sig")).bytes;
    EXPECT_TRUE(has(release.again("0.1.0"), "holds a release of version 0.1.0 already"));
    ASSERT_EQ(release.again("0.1.1"), "");
    auto pictures = [&] {
        const std::string text = log_of(log);
        size_t count = 0;
        for (size_t at = text.find("Launcher: screenshot"); at != std::string::npos;
             at = text.find("Launcher: screenshot", at + 1))
            ++count;
        return count;
    };
    const std::string launcher_file = Files::join(folder, "mirelands");
    const int updating = start_logged(
        {launcher_file, "--offscreen", "--", "--screenshot=" + root.file("ready.png")}, log);
    ASSERT_GT(updating, 0);
    ASSERT_EQ(::waitpid(updating, &status, 0), updating);
    ASSERT_TRUE(wait_for([&] { return pictures() == 1; })) << log_of(log);
    EXPECT_EQ(recorded("game"), "0.1.1") << log_of(log);
    EXPECT_EQ(recorded("launcher"), "0.1.1");
    for (const char* file : {"mirelands", "mirelands-game.pck"})
        EXPECT_EQ(Files::read_all(Files::join(folder, file)).bytes,
                  Files::read_all(Files::join(site, file)).bytes)
            << file;
    const engine::ProcessRun updated = engine::Process::run(
        {Files::join(folder, "mirelands-game"), "--headless", "--", "--account=100001",
         std::string("--password=") + PASSWORD, "--character=Orrin%20Vale", "--logout-after=300"});
    EXPECT_EQ(updated.exit_code, 0) << updated.output;
    EXPECT_TRUE(has(updated.output, "Orrin Vale in the world at")) << updated.output;

    // A file of the unpacked package damaged: written over, the next start unpacks it again;
    // rotten with its size and time kept, the start that finds it says so and the one after
    // it plays.
    const std::string packages = Files::join(home, ".cache/mirelands/packages");
    const std::string own = engine::Digest::hex(
        engine::Digest::md5(Files::absolute(Files::join(folder, "mirelands-game.pck"))));
    std::string atlas;
    std::vector<engine::DirEntry> folders;
    ASSERT_TRUE(Files::list(packages, folders, &problem)) << problem;
    for (const engine::DirEntry& e : folders)
        if (e.name.rfind(own + "-", 0) == 0) atlas = Files::join(packages, e.name + "/data/art_atlas.bin");
    ASSERT_TRUE(Files::exists(atlas)) << atlas;
    const std::vector<std::string> play = {Files::join(folder, "mirelands-game"), "--headless",
                                           "--", "--account=100001",
                                           std::string("--password=") + PASSWORD,
                                           "--character=Orrin%20Vale", "--logout-after=300"};
    const std::string whole = Files::read_all(atlas).bytes;
    std::string damaged = whole;
    damaged[damaged.size() / 2] ^= 0x20;
    ASSERT_EQ(Files::write_in_place(atlas, damaged), "");
    const engine::ProcessRun repaired = engine::Process::run(play);
    EXPECT_EQ(repaired.exit_code, 0) << repaired.output;
    EXPECT_TRUE(has(repaired.output, "it is unpacked again")) << repaired.output;
    EXPECT_EQ(Files::read_all(atlas).bytes, whole);
    const int64_t when = Files::modified_unix_msec(atlas);
    ASSERT_EQ(Files::write_in_place(atlas, damaged), "");
    const timespec times[2] = {{when / 1000, (when % 1000) * 1000000},
                               {when / 1000, (when % 1000) * 1000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, atlas.c_str(), times, 0), 0);
    const engine::ProcessRun found = engine::Process::run(play);
    EXPECT_EQ(found.exit_code, 1) << found.output;
    EXPECT_TRUE(has(found.output, "are unpacked again from its package at the next start"))
        << found.output;
    const engine::ProcessRun after = engine::Process::run(play);
    EXPECT_EQ(after.exit_code, 0) << after.output;
    EXPECT_TRUE(has(after.output, "Orrin Vale in the world at")) << after.output;
    EXPECT_EQ(Files::read_all(atlas).bytes, whole);
    // The game shows the release's version, as the launcher does.
    EXPECT_EQ(engine::Package::release_version(Files::parent(Files::parent(atlas))), "0.1.1");

    // The first release's signed manifest served again is not taken: the update stays.
    ASSERT_EQ(Files::write_atomic(Files::join(site, "manifest.json"), first_manifest), "");
    ASSERT_EQ(Files::write_atomic(Files::join(site, "manifest.json.sig"), first_signature), "");
    const int replayed = start_logged(
        {launcher_file, "--offscreen", "--", "--screenshot=" + root.file("replayed.png")}, log);
    ASSERT_GT(replayed, 0);
    ASSERT_EQ(::waitpid(replayed, &status, 0), replayed);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log_of(log);
    EXPECT_EQ(pictures(), 2u);
    EXPECT_TRUE(has(log_of(log), "offers version 0.1.0, older than the installed 0.1.1"))
        << log_of(log);
    EXPECT_EQ(recorded("game"), "0.1.1");
    EXPECT_EQ(Files::read_all(launcher_file).bytes,
              Files::read_all(Files::join(site, "mirelands")).bytes);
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
    // Each enters the world, leaves it and pictures the character list it is back at (the
    // moment "listed"), as soon as the list is drawn with every hero's figure standing in its
    // picture and the account site's answer taken: the game waits for each, not the clock.
    const auto list_of = [&](std::vector<std::string> argv, const std::string& shot) {
        for (const char* arg :
             {"--", "--account=100001", "--password=lantern-moss-7", "--character=Tessaly%20Wren",
              "--window-size=1280x720", "--weather=none", "--logout-after=4000",
              "--screenshot-on=listed", "--screenshot-after=0", "--quit-after-screenshot"})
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

// A release whose launcher could never update, or that would share a version with another, is
// refused before anything is made, with what is wrong and where to mend it.
TEST(PackagedRelease, TheReleaseRefusesWhatCouldNeverUpdate) {
    TempDir root;
    const engine::ProcessRun keyed =
        engine::Process::run({RELEASE_PROGRAM, "--new-key=" + root.file("key")});
    ASSERT_TRUE(keyed.ok()) << keyed.output;
    const std::string key = engine::Text::trim(keyed.output);
    const std::string other(64, 'a');
    const std::string tree = root.file("tree");
    const struct {
        std::string site;  // the [site] lines of the tree's server configuration
        std::string version;  // its data/release.cfg; "-" for none
        std::vector<std::string> options;
        std::string said;
    } cases[] = {
        {"downloads = \"\"\nmanifest_key = \"" + key + "\"\n", "0.2.0", {},
         "names no downloads site ([site] downloads)"},
        {"downloads = \"http://127.0.0.1:8080/\"\n", "0.2.0", {}, "has no [site] manifest_key"},
        {"downloads = \"http://127.0.0.1:8080/\"\nmanifest_key = \"" + other + "\"\n", "0.2.0",
         {}, "has another [site] manifest_key (" + other + ") than the signing key's " + key},
        {"downloads = \"http://downloads.example.com/\"\nmanifest_key = \"" + key + "\"\n",
         "0.2.0", {}, "is plain http:// to another machine"},
        {"downloads = \"https://downloads.example.com\"\nmanifest_key = \"" + key + "\"\n",
         "0.2.0", {}, "is not an http:// or https:// address ending in \"/\""},
        {"downloads = \"https://downloads.example.com/\"\nmanifest_key = \"" + key + "\"\n", "-",
         {}, "names no version (data/release.cfg, [release] version)"},
        {"downloads = \"https://downloads.example.com/\"\nmanifest_key = \"" + key + "\"\n",
         "0.2", {}, "the version \"0.2\" is not a semantic version"},
        {"downloads = \"https://downloads.example.com/\"\nmanifest_key = \"" + key + "\"\n",
         "0.2.0", {"--version=1.0.0-rc.01"}, "the version \"1.0.0-rc.01\" is not"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        make_data_root(tree, server_cfg(7171) + c.site);
        const std::string release_file = Files::join(tree, "data/release.cfg");
        ASSERT_EQ(c.version == "-" ? Files::remove(release_file)
                                   : Files::write_atomic(release_file, "[release]\nversion = \"" +
                                                                           c.version + "\"\n"),
                  "");
        std::vector<std::string> argv = {RELEASE_PROGRAM, "--out=" + root.file("site"),
                                         "--key=" + root.file("key"), "--tree=" + tree};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        const engine::ProcessRun made = engine::Process::run(argv);
        EXPECT_FALSE(made.ok());
        EXPECT_TRUE(has(made.output, c.said)) << made.output;
        EXPECT_FALSE(Files::exists(root.file("site/manifest.json")));
    }
}
