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
    static constexpr const char* TAIL = "PCK1TAIL";  // ends a program that carries a package
    // Unpacks `path` into the folder `into` (made anew); "" or the problem.
    static std::string unpack(const std::string& path, const std::string& into);
    // The same from the bytes of a package; `path` names it in problems.
    static std::string unpack_bytes(std::string_view bytes, const std::string& path,
                                    const std::string& into);
    // Writes `out` (mode 0755): the program at `program` carrying the package at `package`
    // after its own bytes, then the package's length (8 bytes) and TAIL. The program runs as
    // before; a launcher made so carries the data it needs wherever it is copied.
    static std::string attach(const std::string& program, const std::string& package,
                              const std::string& out);
    // The data root for an engine at `executable`: its package "<executable>.pck" when there
    // is one, unpacked once into a folder of its own under `cache` (named by the package's
    // path and stamp), else "" (with `problem` set when there is a package that cannot be
    // unpacked). The engine's own folder is never written: an installed game leaves its
    // install folder to the launcher. The folder is kept for this process while it runs;
    // folders of other versions of the package that no process keeps are removed.
    static std::string data_root_beside(const std::string& executable, const std::string& cache,
                                        std::string* problem = nullptr);
    // The data root for a program that carries its package (attach), unpacked as above; ""
    // when it carries none.
    static std::string data_root_inside(const std::string& executable, const std::string& cache,
                                        std::string* problem = nullptr);
    // For a data root unpacked from a package (above) whose files the game found damaged in a
    // way its sizes and times do not show: the next start unpacks the package again. False
    // when `data_root` is no such folder or cannot be marked.
    static bool unpack_again(const std::string& data_root);
    // The release a data root belongs to: "data/release.cfg" of the root, key "version" of
    // its section "release"; "" when it names none. A release writes it into its package, so
    // that the game and the launcher of one release show the one version.
    static constexpr const char* RELEASE_FILE = "data/release.cfg";
    static std::string release_version(const std::string& data_root);
    // Where installed engines' packages are unpacked: $XDG_CACHE_HOME/<app>/packages, else
    // ~/.cache/<app>/packages.
    static std::string cache_folder(std::string_view app_name);
};

}  // namespace engine
