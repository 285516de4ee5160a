#pragma once
// Where the launcher keeps the game and what its own file is called; the self-install of an
// exported launcher run from elsewhere (copy itself into the install folder, record the copy's
// digest, make the desktop entries, start the copy and leave); starting programs; hashing files.
// On this system the install folder is LOCALAPPDATA joined with the application's name when
// that variable is set, else a folder of its own under the XDG data home, apart from the game's
// user data folder.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/os.h"
#include "launcher/launcher_files.h"

class LauncherInstall {
public:
    static constexpr std::string_view FOLDER_VARIABLE = "LOCALAPPDATA";
    static constexpr std::string_view EXPORTED_FEATURE = "template";
    static constexpr int64_t HASH_SLICE = 8 * 1024 * 1024;
    // How long a launcher waits for the one before it to leave the install folder: a launcher
    // that restarts itself after a self-update, or that hands over to its installed copy,
    // quits a moment after starting the next.
    static constexpr int FOLDER_WAIT_MSEC = 10000;

    // What the self-install takes from its surroundings: of_this_process() gives the build's
    // own (its "template" feature, the running executable, the desktop entries' folders and
    // start()); tests give their own.
    struct Surroundings {
        bool exported = false;  // an exported build, which installs itself
        std::string running;    // the running program's file ("" when unknown)
        std::vector<std::string> shortcut_folders;
        std::function<bool(const std::string&, const engine::CommandLine&)> start;
        static Surroundings of_this_process();
    };

    static std::string folder();
    static std::string executable();  // the application's name, no extension
    // Installs an exported launcher that runs from elsewhere: copies it into the folder (mode
    // 0755), records the copy's digest, makes the desktop entries and starts the copy with
    // this process's own command line `line`. True when this process goes on (not exported,
    // already the installed copy, or a step failed, logged), false when the copy was started
    // and this process must quit.
    static bool settle(LauncherFiles& files, const engine::CommandLine& line,
                       const Surroundings& around = Surroundings::of_this_process());
    // Starts `path` with the options of `line` (those before "--", then "--" and the rest);
    // false with "Launcher: cannot start %s" logged when it cannot be started.
    static bool start(const std::string& path, const engine::CommandLine& line);
    static std::string sha256_of(const std::string& file);  // "" when unreadable
    // The desktop entries' folders and text; made by settle().
    static std::vector<std::string> shortcut_folders();
    static std::string desktop_entry(const std::string& target, const std::string& folder);
    static bool make_shortcuts(const std::string& target, const std::string& folder,
                               const std::vector<std::string>& places = shortcut_folders());
    static std::string exec_quoted(std::string_view path);  // an Exec argument, quoted
    // The same file, by real paths, letter case kept.
    static bool same_file(const std::string& a, const std::string& b);
};

// The launcher's own options, those after "--".
struct LauncherOptions {
    static constexpr const char* STAGE_NAMES = "checking, fetching, ready, failed";
    bool has_downloads = false;
    std::string downloads;         // replaces the configured address when has_downloads
    std::string screenshot;        // a PNG to write, "" for none
    int screenshot_stage = 2;      // an index of checking, fetching, ready, failed
    bool play_when_ready = false;  // scripted: press play once the update is ready
    std::string problem;           // the logged line of a bad option, "" when all are good

    static LauncherOptions parse(const std::vector<std::string>& args);
};
