#include "engine/package.h"

#include <cstdint>
#include <cstdlib>
#include <functional>

#include "engine/digest.h"
#include "engine/files.h"
#include "engine/text.h"

namespace engine {

namespace {

void put_number(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += char((v >> (8 * i)) & 0xFF);
}

bool take_number(const std::string& in, size_t& at, uint64_t& v) {
    if (in.size() - at < 8) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(uint8_t(in[at + size_t(i)])) << (8 * i);
    at += 8;
    return true;
}

bool gather(const std::string& root, const std::string& relative, std::string& out,
            std::string& problem) {
    std::vector<DirEntry> entries;
    if (!Files::list(Files::join(root, relative), entries, &problem)) return false;
    for (const DirEntry& e : entries) {
        const std::string child = relative + "/" + e.name;
        if (e.is_dir) {
            if (!gather(root, child, out, problem)) return false;
            continue;
        }
        FileRead r = Files::read_all(Files::join(root, child));
        if (!r.ok) {
            problem = r.error;
            return false;
        }
        put_number(out, child.size());
        out += child;
        put_number(out, r.bytes.size());
        out += r.bytes;
    }
    return true;
}

}  // namespace

std::string Package::write(const std::string& root, const std::vector<std::string>& folders,
                           const std::string& path) {
    std::string out = MAGIC;
    std::string problem;
    for (const std::string& folder : folders)
        if (!gather(root, folder, out, problem)) return problem;
    return Files::write_atomic(path, out);
}

std::string Package::unpack(const std::string& path, const std::string& into) {
    FileRead r = Files::read_all(path);
    if (!r.ok) return r.error;
    const std::string& in = r.bytes;
    const std::string magic = MAGIC;
    if (in.compare(0, magic.size(), magic) != 0) return path + " is not a game package";
    if (Files::is_dir(into)) Files::remove_tree(into);
    size_t at = magic.size();
    while (at < in.size()) {
        uint64_t name_length = 0, size = 0;
        if (!take_number(in, at, name_length) || name_length > 4096 || in.size() - at < name_length)
            return path + " is damaged";
        const std::string name = in.substr(at, size_t(name_length));
        at += size_t(name_length);
        if (!take_number(in, at, size) || in.size() - at < size) return path + " is damaged";
        if (!Files::is_safe_relative(name)) return path + " names a file outside its folder";
        const std::string target = Files::join(into, name);
        std::string problem = Files::make_dirs(Files::parent(target));
        if (problem.empty())
            problem = Files::write_in_place(target, std::string_view(in).substr(at, size_t(size)));
        if (!problem.empty()) return problem;
        at += size_t(size);
    }
    return "";
}

std::string Package::cache_folder(std::string_view app_name) {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::string base = xdg && xdg[0] == '/' ? std::string(xdg)
                             : home && home[0]    ? Files::join(home, ".cache")
                                                  : std::string("/tmp");
    return Files::join(Files::join(base, app_name), "packages");
}

std::string Package::data_root_beside(const std::string& executable, const std::string& cache) {
    const std::string package = executable + ".pck";
    if (executable.empty() || cache.empty() || !Files::exists(package)) return "";
    const std::string into = Files::join(cache, Digest::hex(Digest::md5(Files::absolute(package))));
    // Unpacked once per package: the stamp names the package's size and time.
    const std::string stamp =
        Text::format("%d %d", Files::size(package), Files::modified_unix_msec(package));
    const std::string stamp_path = Files::join(into, ".package");
    FileRead held = Files::read_all(stamp_path);
    if (held.ok && held.bytes == stamp) return into;
    if (!unpack(package, into).empty()) return "";
    Files::write_atomic(stamp_path, stamp);
    return into;
}

}  // namespace engine
