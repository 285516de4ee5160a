#pragma once
// Files of the packaged data named by the tables themselves. A table may put any text into a
// file name, so every relative path is checked before it is joined to the data root: a path
// that is absolute or climbs out with ".." names no file at all.

#include <string>
#include <string_view>

#include "engine/files.h"

class DataFiles {
public:
    explicit DataFiles(engine::Paths paths) : _paths(std::move(paths)) {}

    const engine::Paths& paths() const { return _paths; }
    static bool is_safe(std::string_view relative) {
        return engine::Files::is_safe_relative(relative);
    }
    // The full path of a safe relative path, or "" for one that would leave the data root.
    std::string path(std::string_view relative) const {
        return is_safe(relative) ? _paths.data(relative) : std::string();
    }
    bool exists(std::string_view relative) const {
        const std::string full = path(relative);
        return !full.empty() && engine::Files::exists(full);
    }

private:
    engine::Paths _paths;
};
