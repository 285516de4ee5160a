#pragma once
// Where the launcher keeps the game and what its own file is called; the self-install of an
// exported launcher run from elsewhere (copy itself into the install folder, record the copy's
// digest, make the desktop entries, start the copy and leave); starting programs; hashing files.
// On this system the install folder is LOCALAPPDATA joined with the application's name when
// that variable is set, else a folder of its own under the XDG data home, apart from the game's
// user data folder.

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

    static std::string folder();
    static std::string executable();  // the application's name, no extension
    // Installs an exported launcher that runs from elsewhere: true when this process goes on,
    // false when the installed copy was started and this process must quit. `line` is this
    // process's own command line, handed on to the copy.
    static bool settle(LauncherFiles& files, const engine::CommandLine& line);
    // Starts `path` with the options of `line` (those before "--", then "--" and the rest);
    // false with "Launcher: cannot start %s" logged when it cannot be started.
    static bool start(const std::string& path, const engine::CommandLine& line);
    static std::string sha256_of(const std::string& file);  // "" when unreadable
    // The desktop entries' folders and text; made by settle().
    static std::vector<std::string> shortcut_folders();
    static std::string desktop_entry(const std::string& target, const std::string& folder);
    static bool make_shortcuts(const std::string& target, const std::string& folder);
    static std::string exec_quoted(std::string_view path);  // an Exec argument, quoted
    // The same file, by real paths, letter case kept.
    static bool same_file(const std::string& a, const std::string& b);
};

// The launcher's own options, those after "--".
struct LauncherOptions {
    static constexpr const char* STAGE_NAMES = "checking, fetching, ready, failed";
    bool has_downloads = false;
    std::string downloads;     // replaces the configured address when has_downloads
    std::string screenshot;    // a PNG to write, "" for none
    int screenshot_stage = 2;  // an index of checking, fetching, ready, failed
    std::string problem;       // the logged line of a bad option, "" when all are good

    static LauncherOptions parse(const std::vector<std::string>& args);
};
