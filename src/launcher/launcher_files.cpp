/*
 * Tracks a folder of downloaded files in a key file, so that a later run can tell what is
 * installed and what was cut short. Entries change in memory in _record and reach disk through
 * save(). A single file goes through ready_part(), one rename and record(); a game version goes
 * through ready_part() for its parts, a saved pending entry, move_in() for each part and commit().
 * recover() finds that entry at a later start and either repeats the last two steps or runs
 * undo().
 */
#include "launcher/launcher_files.h"

#include <cstdio>
#include <vector>

#include "engine/digest.h"
#include "engine/files.h"
#include "engine/log.h"

LauncherFiles::LauncherFiles(std::string folder) : _folder(std::move(folder)) {
    const std::string made = engine::Files::make_dirs(_folder);
    if (!made.empty())
        engine::Log::error("Launcher: cannot make " + _folder + " (" +
                           engine::Files::reason_of(made) + ")");
    const std::string state = path(STATE_FILE);
    if (!engine::Files::exists(state)) return;
    if (!_record.load(state).empty()) {
        engine::Log::error("Launcher: " + state + " is unreadable; every file is checked again");
        // With the record empty, recorded_sha256() gives "", so needs() is true for a download
        // that carries a digest.
        _record.clear();
    }
}

std::string LauncherFiles::path(std::string_view file) const {
    return engine::Files::join(_folder, file);
}

std::string LauncherFiles::part_path(std::string_view file) const {
    return path(std::string(file) + std::string(PART_SUFFIX));
}

std::string LauncherFiles::recorded_sha256(std::string_view file) const {
    std::string sha;
    if (!_record.get_text(STATE_SECTION, file, sha)) return "";
    return sha;
}

// Hashes nothing. For a download of 500 bytes, a file of 480 is needed at once, a file of 500 only
// if its recorded digest differs. A file changed on disk at the same length passes here and is
// left to trusted().
bool LauncherFiles::needs(const Download& download) const {
    const int64_t size = engine::Files::size(path(download.file));
    if (size < 0 || size != download.size) return true;
    return recorded_sha256(download.file) != download.sha256;
}

bool LauncherFiles::trusted(std::string_view file) const {
    if (recorded_sha256(file).empty()) return false;
    int64_t size = -1;
    int64_t modified = -1;
    if (!_record.get_int(SIZE_SECTION, file, size) ||
        !_record.get_int(TIME_SECTION, file, modified))
        return false;
    const std::string at = path(file);
    return engine::Files::size(at) == size && engine::Files::modified_unix_msec(at) == modified;
}

// For a download of 1000 bytes, a part of 400 gives 400, no part gives 0, and a part of 1200 is
// removed and gives 0. A part of exactly 1000 gives 1000, which says nothing yet about its digest.
int64_t LauncherFiles::fetched(const Download& download) {
    const std::string part = part_path(download.file);
    const int64_t size = engine::Files::size(part);
    if (size < 0) return 0;
    if (size > download.size) {
        engine::Files::remove(part);
        return 0;
    }
    return size;
}

// Must run before the part is renamed. The mode is set first, so that the file is executable from
// the moment it has its final name; without the sync, a power cut after the rename could leave
// that name on unfinished data.
bool LauncherFiles::ready_part(const std::string& name, bool executable) {
    const std::string part = part_path(name);
    if (executable && !engine::Files::set_mode(part, 0755).empty()) {
        engine::Log::error("Launcher: cannot put " + path(name) + " in place");
        return false;
    }
    step("sync", part);
    const std::string synced = engine::Files::sync(part);
    if (synced.empty()) return true;
    engine::Log::error("Launcher: cannot write " + part + " (" + engine::Files::reason_of(synced) +
                       ")");
    return false;
}

// The record is written after the rename. A kill between the two leaves the new file under the old
// digest, so needs() still asks for it; the other order would let the record vouch for bytes not
// yet in place.
bool LauncherFiles::install(const Download& download, bool executable,
                            std::string_view version) {
    const std::string file = path(download.file);
    const std::string part = part_path(download.file);
    if (!ready_part(download.file, executable)) return false;
    // One rename over the file: a kill at any moment leaves the old file or the new one there.
    step("rename", part);
    if (!engine::Files::rename(part, file).empty()) {
        engine::Log::error("Launcher: cannot put " + file + " in place");
        return false;
    }
    // Its version goes with its digest, in one write of the record; a launcher put in place
    // and not yet recorded knows its own version when it runs.
    if (!version.empty() && newer_launcher(version))
        _record.set(LAUNCHER_SECTION, "version", std::string(version));
    return record(download.file, download.sha256);
}

// A false before the pending entry is saved means that no installed file was moved. After that
// save, a false leaves the entry on disk, possibly with some parts already in place.
bool LauncherFiles::install_version(const LauncherManifest& manifest,
                                    const std::vector<Download>& parts) {
    // The whole version is fetched only once the launcher is the manifest's own.
    if (newer_launcher(manifest.version))
        _record.set(LAUNCHER_SECTION, "version", manifest.version);
    if (parts.empty()) return record_game(manifest);  // its files are all in place
    // The parts must be on disk before the intent says they can finish the version.
    for (const Download& d : parts)
        if (!ready_part(d.file, d.file == manifest.engine.file)) return false;
    // commit() and recover() walk every pending digest, so names left by an earlier attempt must
    // go before this version's are added.
    for (std::string_view section : {PENDING_SECTION, PENDING_SHA_SECTION, PENDING_SIZE_SECTION})
        _record.erase_section(section);
    _record.set(PENDING_SECTION, "version", manifest.version);
    _record.set(PENDING_SECTION, "engine", manifest.engine.file);
    for (const Download& d : parts) {
        _record.set(PENDING_SHA_SECTION, d.file, d.sha256);
        _record.set(PENDING_SIZE_SECTION, d.file, d.size);
    }
    // No file may move without a saved intent. The entry is dropped from memory too, or pending()
    // would keep playable() from offering files that were not touched.
    if (!save()) {
        for (std::string_view section :
             {PENDING_SECTION, PENDING_SHA_SECTION, PENDING_SIZE_SECTION})
            _record.erase_section(section);
        return false;
    }
    for (const Download& d : parts)
        if (!move_in(d.file)) return false;
    return commit();
}

// Can be run again after a kill, as it reads its progress from which files exist. File and part:
// both renames are due. Part alone: one rename is left. No part: done. A single rename over the
// file would leave undo() no earlier bytes to go back to.
bool LauncherFiles::move_in(const std::string& name) {
    const std::string file = path(name);
    const std::string part = part_path(name);
    if (!engine::Files::exists(part)) return true;  // in place already
    // An ".old" is removed only while the file itself is present. With the file missing, the
    // ".old" may be the last copy of the version before.
    if (engine::Files::exists(file)) {
        const std::string old = file + std::string(OLD_SUFFIX);
        if (engine::Files::exists(old)) {
            step("remove", old);
            if (!engine::Files::remove(old).empty()) {
                engine::Log::error("Launcher: cannot remove " + old);
                return false;
            }
        }
        step("rename", file);
        if (!engine::Files::rename(file, old).empty()) {
            engine::Log::error("Launcher: cannot set " + file + " aside");
            return false;
        }
    }
    step("rename", part);
    if (!engine::Files::rename(part, file).empty()) {
        engine::Log::error("Launcher: cannot put " + file + " in place");
        return false;
    }
    return true;
}

// Needs every part moved in first, because the stamps are read from the files now in place. The
// digests are copied, not computed. The installed entries and the end of the pending ones share
// one save, so the record on disk never shows half of the change.
bool LauncherFiles::commit() {
    for (const std::string& name : _record.section_keys(PENDING_SHA_SECTION)) {
        std::string sha;
        _record.get_text(PENDING_SHA_SECTION, name, sha);
        const std::string at = path(name);
        _record.set(STATE_SECTION, name, sha);
        _record.set(SIZE_SECTION, name, engine::Files::size(at));
        _record.set(TIME_SECTION, name, engine::Files::modified_unix_msec(at));
    }
    std::string version, engine_file;
    _record.get_text(PENDING_SECTION, "version", version);
    _record.get_text(PENDING_SECTION, "engine", engine_file);
    _record.set(GAME_SECTION, "version", version);
    _record.set(GAME_SECTION, "engine", engine_file);
    for (std::string_view section : {PENDING_SECTION, PENDING_SHA_SECTION, PENDING_SIZE_SECTION})
        _record.erase_section(section);
    return save();
}

bool LauncherFiles::pending() const {
    return _record.has_section(PENDING_SECTION) || _record.has_section(PENDING_SHA_SECTION);
}

bool LauncherFiles::recover(std::string_view launcher_file) {
    if (!launcher_file.empty()) {
        // A self-update of an earlier launcher cut between its two renames.
        const std::string launcher = path(launcher_file);
        const std::string old = launcher + std::string(OLD_SUFFIX);
        if (!engine::Files::exists(launcher) && engine::Files::exists(old)) {
            step("rename", old);
            if (engine::Files::rename(old, launcher).empty())
                engine::Log::warning("Launcher: " + launcher + " was missing; put back from " +
                                     old);
        }
    }
    if (!pending()) return true;
    // Each file of the version is still in its checked part, or in place already (then it is
    // hashed once more, as nothing else vouches for it).
    bool whole = true;
    for (const std::string& name : _record.section_keys(PENDING_SHA_SECTION)) {
        std::string sha;
        int64_t size = -1;
        _record.get_text(PENDING_SHA_SECTION, name, sha);
        _record.get_int(PENDING_SIZE_SECTION, name, size);
        // The names come from the record on disk and go into path() below, so each is checked
        // before it is used.
        if (!LauncherManifest::is_safe_name(name) || size < 0) {
            whole = false;
            break;
        }
        // For a pending size of 300, a part of 300 bytes is enough and is not hashed. With a part
        // of 120, the installed file must have 300 bytes and the pending digest, or the version is
        // undone.
        if (engine::Files::size(part_path(name)) == size) continue;
        if (engine::Files::size(path(name)) == size && sha256_of(path(name)) == sha) continue;
        whole = false;
    }
    std::string version;
    _record.get_text(PENDING_SECTION, "version", version);
    if (whole) {
        for (const std::string& name : _record.section_keys(PENDING_SHA_SECTION))
            if (!move_in(name)) return false;
        if (!commit()) return false;
        engine::Log::warning("Launcher: the interrupted install of version " + version +
                             " was finished");
        return true;
    }
    engine::Log::warning("Launcher: the interrupted install of version " + version +
                         " cannot be finished; the version before it is put back");
    return undo();
}

// With an ".old", the new file in place and no part, both renames are due. With an ".old" and no
// file, only the second is, which is also where an undo that was itself cut short resumes.
bool LauncherFiles::undo() {
    for (const std::string& name : _record.section_keys(PENDING_SHA_SECTION)) {
        if (!LauncherManifest::is_safe_name(name)) continue;
        const std::string file = path(name);
        const std::string old = file + std::string(OLD_SUFFIX);
        const std::string part = part_path(name);
        const bool there = engine::Files::exists(file);
        // Nothing set aside, or set aside earlier and the file not moved yet: nothing to undo.
        if (!engine::Files::exists(old) || (there && engine::Files::exists(part))) continue;
        // The new bytes go back to the part (checked again before any use), the old file back.
        if (there) {
            step("rename", file);
            if (!engine::Files::rename(file, part).empty()) return false;
        }
        step("rename", old);
        if (!engine::Files::rename(old, file).empty()) return false;
    }
    // Erased after the renames, so that a kill among them leaves the version pending. Installed
    // digests and stamps change only in commit(), and a rename keeps the modification time, so the
    // files put back match their old entries.
    for (std::string_view section : {PENDING_SECTION, PENDING_SHA_SECTION, PENDING_SIZE_SECTION})
        _record.erase_section(section);
    return save();
}

bool LauncherFiles::record(std::string_view file, std::string_view sha256) {
    const std::string at = path(file);
    _record.set(STATE_SECTION, file, std::string(sha256));
    _record.set(SIZE_SECTION, file, engine::Files::size(at));
    _record.set(TIME_SECTION, file, engine::Files::modified_unix_msec(at));
    return save();
}

bool LauncherFiles::forget(std::string_view file) {
    _record.erase(STATE_SECTION, file);
    _record.erase(SIZE_SECTION, file);
    _record.erase(TIME_SECTION, file);
    return save();
}

bool LauncherFiles::record_game(const LauncherManifest& manifest) {
    _record.set(GAME_SECTION, "version", manifest.version);
    _record.set(GAME_SECTION, "engine", manifest.engine.file);
    return save();
}

void LauncherFiles::step(std::string_view what, const std::string& at) const {
    if (_step) _step(what, at);
}

// A false leaves the changes in _record, in memory only; install_version() takes its own back for
// that reason.
bool LauncherFiles::save() {
    const std::string state = path(STATE_FILE);
    step("record", state);
    const std::string problem = _record.save(state);
    if (problem.empty()) return true;
    engine::Log::error("Launcher: cannot write " + state + " (" +
                       engine::Files::reason_of(problem) + ")");
    return false;
}

std::string LauncherFiles::playable() const {
    if (pending()) return "";  // engine and package may be of two versions
    std::string engine_file;
    if (!_record.get_text(GAME_SECTION, "engine", engine_file) ||
        !LauncherManifest::is_safe_name(engine_file))
        return "";
    const std::string package = LauncherManifest::package_for(engine_file);
    for (const std::string& file : {engine_file, package}) {
        if (!engine::Files::exists(path(file)) || !trusted(file)) return "";
    }
    return path(engine_file);
}

std::string LauncherFiles::installed_version() const {
    std::string version;
    _record.get_text(GAME_SECTION, "version", version);
    return version;
}

std::string LauncherFiles::launcher_version() const {
    std::string version;
    _record.get_text(LAUNCHER_SECTION, "version", version);
    return version;
}

// With no recorded version the answer is true; an equal version gives false.
bool LauncherFiles::newer_launcher(std::string_view version) const {
    const std::string recorded = launcher_version();
    return recorded.empty() || LauncherManifest::compare_versions(version, recorded) > 0;
}

void LauncherFiles::clear_old() {
    if (pending()) return;  // the ".old" files may be all that is left of the last version
    std::vector<engine::DirEntry> entries;
    if (!engine::Files::list(_folder, entries, nullptr)) return;
    for (const engine::DirEntry& e : entries) {
        const std::string_view name = e.name;
        // The length test comes first, because the subtraction would wrap for a name shorter than
        // the suffix and substr would throw. "a.old" is deleted; a file named just ".old" stays.
        if (!e.is_dir && name.size() > OLD_SUFFIX.size() &&
            name.substr(name.size() - OLD_SUFFIX.size()) == OLD_SUFFIX)
            engine::Files::remove(path(name));
    }
}

void LauncherFiles::discard(const Download& download) {
    const std::string part = part_path(download.file);
    if (engine::Files::exists(part)) engine::Files::remove(part);
}

// A file of 20 MiB is read as 8, 8 and 4 MiB through one buffer. fread gives 0 at the end and on
// an error alike, so ferror tells them apart, and it must be asked before fclose.
std::string LauncherFiles::sha256_of(const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return "";
    engine::Digest digest(engine::Digest::Kind::SHA256);
    std::string buffer(size_t(HASH_READ), '\0');
    size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
        digest.update(std::string_view(buffer.data(), got));
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return failed ? "" : engine::Digest::hex(digest.finish());
}
