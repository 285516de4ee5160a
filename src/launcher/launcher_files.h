#pragma once
// The launcher's install folder: the installed files under the manifest's names, the ".part"
// files that downloads grow in, the ".old" files that installs set aside, and "installed.cfg",
// the record of what was installed. Each installed file is recorded with its digest and with
// the size and modification time it had when it was put in place, so that a file changed on
// disk afterwards is hashed again before it counts as installed. The record is written whole
// and atomically after every change. Installing is done by renames only, which lets the
// running launcher replace its own executable.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/key_file.h"
#include "launcher/launcher_manifest.h"

class LauncherFiles {
public:
    using Download = LauncherManifest::Download;

    static constexpr std::string_view PART_SUFFIX = ".part";
    static constexpr std::string_view OLD_SUFFIX = ".old";
    static constexpr std::string_view STATE_FILE = "installed.cfg";
    static constexpr std::string_view STATE_SECTION = "sha256";
    static constexpr std::string_view SIZE_SECTION = "size";
    static constexpr std::string_view TIME_SECTION = "modified";  // Unix milliseconds
    static constexpr std::string_view GAME_SECTION = "game";

    explicit LauncherFiles(std::string folder);  // makes the folder, loads the record

    const std::string& folder() const { return _folder; }
    std::string path(std::string_view file) const;       // the folder joined with the name
    std::string part_path(std::string_view file) const;  // path() of the name with ".part"

    bool needs(const Download& download) const;  // missing, another length or another digest
    // The file still has the size and modification time recorded when it was put in place;
    // a file that is not needed but not trusted must be hashed again.
    bool trusted(std::string_view file) const;
    int64_t fetched(const Download& download);  // bytes in the part; a too long part is deleted
    // Puts the checked part in place and records it; an executable gets mode 0755 first.
    bool install(const Download& download, bool executable = false);
    bool record(std::string_view file, std::string_view sha256);  // with the file's stamp now
    bool forget(std::string_view file);  // drops a file's record, so that it is fetched again
    bool record_game(const LauncherManifest& manifest);
    std::string recorded_sha256(std::string_view file) const;  // "" without a record
    std::string playable() const;            // the engine's full path when startable, else ""
    std::string installed_version() const;   // "" when unrecorded
    void clear_old();                        // deletes every ".old" file of the folder
    void discard(const Download& download);  // deletes the file's part

private:
    bool save();

    std::string _folder;
    engine::KeyFile _record;
};
