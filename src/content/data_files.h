#pragma once
// Files of the packaged data named by the tables themselves. A table may put any text into a
// file name, so every relative path is checked before it is joined to the data root: a path
// that is absolute or climbs out with ".." names no file at all.

#include <memory>
#include <string>
#include <string_view>

#include "engine/files.h"

namespace engine {
class Json;
class Texture;
}  // namespace engine

class DataFiles {
public:
    explicit DataFiles(engine::Paths paths) : _paths(std::move(paths)) {}

    const engine::Paths& paths() const { return _paths; }
    static bool is_safe(std::string_view relative) {
        return engine::Files::is_safe_relative(relative);
    }
    // A table's file name `v` below `folder` (a folder relative to the data root, or ""): "" when
    // `v` is no text, is empty or would leave the data root.
    static std::string relative_in(const std::string& folder, const engine::Json& v);
    // The picture at a path relative to the data root as a texture; null for "" or a picture
    // that cannot be read.
    static std::shared_ptr<engine::Texture> texture_at(const engine::Paths& paths,
                                                       const std::string& relative);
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
