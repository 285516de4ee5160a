#pragma once
// The launcher's install folder: the installed files under the manifest's names, the ".part"
// files that downloads grow in, the ".old" files that installs set aside, and "installed.cfg",
// the record of what was installed. Each installed file is recorded with its digest and with
// the size and modification time it had when it was put in place, so that a file changed on
// disk afterwards is hashed again before it counts as installed. The record is written whole
// and atomically after every change. Installing is done by renames only, which lets the
// running launcher replace its own executable.
//
// The game is installed only as a whole version: the engine and the package are fetched into
// their checked parts first, then the version's intent ("pending") is recorded, the installed
// files are set aside as ".old" and the parts renamed into place, and one last write of the
// record makes the new version the installed one. A run killed anywhere in between leaves
// either the old version or a pending one that recover() completes from the parts (or, when
// that cannot be done, undoes from the ".old" files); nothing is playable while one is pending
// and no ".old" file is deleted then.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
    // The launcher's version ("version"): the newest release whose launcher was put in place.
    static constexpr std::string_view LAUNCHER_SECTION = "launcher";
    // The version being put in place ("version", "engine") and its files' digests and sizes.
    static constexpr std::string_view PENDING_SECTION = "pending";
    static constexpr std::string_view PENDING_SHA_SECTION = "pending_sha256";
    static constexpr std::string_view PENDING_SIZE_SECTION = "pending_size";
    static constexpr int64_t HASH_READ = 8 * 1024 * 1024;

    // Told before each step that changes the folder: "sync", "rename" or "record" and the path
    // it acts on. Tests end the process there to see what a kill at that point leaves.
    using StepHook = std::function<void(std::string_view step, const std::string& path)>;

    explicit LauncherFiles(std::string folder);  // makes the folder, loads the record

    const std::string& folder() const { return _folder; }
    std::string path(std::string_view file) const;       // the folder joined with the name
    std::string part_path(std::string_view file) const;  // path() of the name with ".part"

    bool needs(const Download& download) const;  // missing, another length or another digest
    // The file still has the size and modification time recorded when it was put in place;
    // a file that is not needed but not trusted must be hashed again.
    bool trusted(std::string_view file) const;
    int64_t fetched(const Download& download);  // bytes in the part; a too long part is deleted
    // Puts one checked part in place by a single rename over the file, so the file is never
    // missing, and records it; an executable gets mode 0755 first. For the launcher itself,
    // of the release `version`, which is recorded as the launcher's with its digest, so that
    // no later manifest older than it is taken.
    bool install(const Download& download, bool executable = false,
                 std::string_view version = {});
    // Makes the manifest's version the installed game: the checked parts of `parts` (some of
    // its engine and package; the others are installed already) go in place as one version,
    // the previous files set aside as ".old". False, logged, when a step failed; the version
    // then stays pending for recover().
    bool install_version(const LauncherManifest& manifest, const std::vector<Download>& parts);
    // At a start: completes a pending version from its parts, or undoes it from the ".old"
    // files when a part is gone; puts the launcher `launcher_file` back from its ".old" when
    // an interrupted self-update left none. False when a pending version is still there.
    bool recover(std::string_view launcher_file);
    bool pending() const;  // a version was being put in place and is not finished
    void use_step_hook(StepHook hook) { _step = std::move(hook); }
    bool record(std::string_view file, std::string_view sha256);  // with the file's stamp now
    bool forget(std::string_view file);  // drops a file's record, so that it is fetched again
    bool record_game(const LauncherManifest& manifest);
    std::string recorded_sha256(std::string_view file) const;  // "" without a record
    std::string playable() const;           // the engine's full path when startable, else ""
    std::string installed_version() const;  // "" when unrecorded
    std::string launcher_version() const;   // the launcher's recorded version, "" when none
    void clear_old();  // deletes every ".old" file of the folder, never while one is pending
    void discard(const Download& download);                 // deletes the file's part
    static std::string sha256_of(const std::string& path);  // "" when unreadable

private:
    bool save();
    bool newer_launcher(std::string_view version) const;  // than the recorded launcher's
    void step(std::string_view what, const std::string& path) const;
    bool ready_part(const std::string& name, bool executable);  // mode 0755 if so, synced
    bool move_in(const std::string& file);  // sets the file aside, renames its part in place
    bool commit();                          // records the pending version as the installed one
    bool undo();                            // puts the ".old" files back, drops the pending

    std::string _folder;
    engine::KeyFile _record;
    StepHook _step;
};
