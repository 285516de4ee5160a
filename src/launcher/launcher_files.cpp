#include "launcher/launcher_files.h"

#include <vector>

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

bool LauncherFiles::install(const Download& download, bool executable) {
    const std::string file = path(download.file);
    const std::string part = part_path(download.file);
    if (executable && !engine::Files::set_mode(part, 0755).empty()) {
        engine::Log::error("Launcher: cannot put " + file + " in place");
        return false;
    }
    if (engine::Files::exists(file)) {
        const std::string old = file + std::string(OLD_SUFFIX);
        if (engine::Files::exists(old) && !engine::Files::remove(old).empty()) {
            engine::Log::error("Launcher: cannot remove " + old);
            return false;
        }
        if (!engine::Files::rename(file, old).empty()) {
            engine::Log::error("Launcher: cannot set " + file + " aside");
            return false;
        }
    }
    if (!engine::Files::rename(part, file).empty()) {
        engine::Log::error("Launcher: cannot put " + file + " in place");
        return false;
    }
    return record(download.file, download.sha256);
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

bool LauncherFiles::save() {
    const std::string state = path(STATE_FILE);
    const std::string problem = _record.save(state);
    if (problem.empty()) return true;
    engine::Log::error("Launcher: cannot write " + state + " (" +
                       engine::Files::reason_of(problem) + ")");
    return false;
}

std::string LauncherFiles::playable() const {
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

void LauncherFiles::clear_old() {
    std::vector<engine::DirEntry> entries;
    if (!engine::Files::list(_folder, entries, nullptr)) return;
    for (const engine::DirEntry& e : entries) {
        const std::string_view name = e.name;
        if (!e.is_dir && name.size() > OLD_SUFFIX.size() &&
            name.substr(name.size() - OLD_SUFFIX.size()) == OLD_SUFFIX)
            engine::Files::remove(path(name));
    }
}

void LauncherFiles::discard(const Download& download) {
    const std::string part = part_path(download.file);
    if (engine::Files::exists(part)) engine::Files::remove(part);
}
