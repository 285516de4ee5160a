#pragma once
// The game package: the packaged data (data/ and assets/) in one file beside the engine, so
// that an installed engine runs from its installed files alone. A package is "PCK1\n" followed
// by entries of a path (a safe relative path), its length and its bytes, each framed by
// lengths; unpacking refuses any path that could leave the target folder.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Package {
public:
    static constexpr const char* MAGIC = "PCK1\n";
    // Writes the files under `root`'s `folders` into `path` atomically; "" or the problem.
    static std::string write(const std::string& root, const std::vector<std::string>& folders,
                             const std::string& path);
    // Unpacks `path` into the folder `into` (made anew); "" or the problem.
    static std::string unpack(const std::string& path, const std::string& into);
    // The data root for an engine at `executable`: its package "<executable>.pck" when there
    // is one, unpacked once into a folder of its own under `cache` (named by the package's
    // path), else "". The engine's own folder is never written: an installed game leaves its
    // install folder to the launcher.
    static std::string data_root_beside(const std::string& executable, const std::string& cache);
    // Where installed engines' packages are unpacked: $XDG_CACHE_HOME/<app>/packages, else
    // ~/.cache/<app>/packages.
    static std::string cache_folder(std::string_view app_name);
};

}  // namespace engine
