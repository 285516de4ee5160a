#pragma once
// The game package: the packaged data (data/ and assets/) in one file beside the engine, so
// that an installed engine runs from its installed files alone. A package is "PCK1\n" followed
// by entries of a path (a safe relative path), its length and its bytes, each framed by
// lengths; unpacking refuses any path that could leave the target folder.

#include <string>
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
    // The data root for an engine at `executable`: the unpacked package beside it when there
    // is one ("<executable>.pck" unpacked once into "<executable>.data"), else "".
    static std::string data_root_beside(const std::string& executable);
};

}  // namespace engine
