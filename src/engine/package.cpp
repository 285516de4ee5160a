#include "engine/package.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/digest.h"
#include "engine/files.h"
#include "engine/key_file.h"
#include "engine/log.h"
#include "engine/text.h"

namespace engine {

namespace {

constexpr const char* STAMP = ".package";  // in an unpacked folder: the package's stamp
constexpr const char* MAKING = "making-";  // an unpacking in progress: "<folder>.making-<pid>"

void put_number(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += char((v >> (8 * i)) & 0xFF);
}

bool take_number(std::string_view in, size_t& at, uint64_t& v) {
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
    return unpack_bytes(r.bytes, path, into);
}

std::string Package::unpack_bytes(std::string_view in, const std::string& path,
                                  const std::string& into) {
    const std::string_view magic = MAGIC;
    if (in.substr(0, magic.size()) != magic) return path + " is not a game package";
    if (Files::is_dir(into)) Files::remove_tree(into);
    size_t at = magic.size();
    while (at < in.size()) {
        uint64_t name_length = 0, size = 0;
        if (!take_number(in, at, name_length) || name_length > 4096 || in.size() - at < name_length)
            return path + " is damaged";
        const std::string name(in.substr(at, size_t(name_length)));
        at += size_t(name_length);
        if (!take_number(in, at, size) || in.size() - at < size) return path + " is damaged";
        if (!Files::is_safe_relative(name)) return path + " names a file outside its folder";
        const std::string target = Files::join(into, name);
        std::string problem = Files::make_dirs(Files::parent(target));
        if (problem.empty()) problem = Files::write_in_place(target, in.substr(at, size_t(size)));
        if (!problem.empty()) return problem;
        at += size_t(size);
    }
    return "";
}

std::string Package::attach(const std::string& program, const std::string& package,
                            const std::string& out) {
    FileRead p = Files::read_all(program);
    if (!p.ok) return p.error;
    FileRead k = Files::read_all(package);
    if (!k.ok) return k.error;
    if (k.bytes.compare(0, std::string_view(MAGIC).size(), MAGIC) != 0)
        return package + " is not a game package";
    std::string bytes = std::move(p.bytes);
    bytes += k.bytes;
    put_number(bytes, k.bytes.size());
    bytes += TAIL;
    return Files::write_atomic(out, bytes, 0755);
}

bool Package::unpack_again(const std::string& data_root) {
    const std::string path = Files::join(data_root, STAMP);
    const FileRead held = Files::read_all(path);
    const size_t end = held.ok ? held.bytes.find('\n') : std::string::npos;
    if (end == std::string::npos || held.bytes.compare(end + 1, 6, "files ") != 0) return false;
    // The package's stamp stays; a listing that can never match makes the folder unpacked
    // again, in its place, by the next start.
    return Files::write_atomic(path, held.bytes.substr(0, end + 1) + "files -1\n").empty();
}

std::string Package::release_version(const std::string& data_root) {
    const std::string path = Files::join(data_root, RELEASE_FILE);
    KeyFile file;
    std::string version;
    if (!Files::exists(path) || !file.load(path).empty()) return "";
    file.get_text("release", "version", version);
    return Text::trim(version);
}

std::string Package::cache_folder(std::string_view app_name) {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::string base = xdg && xdg[0] == '/' ? std::string(xdg)
                             : home && home[0]    ? Files::join(home, ".cache")
                                                  : std::string("/tmp");
    return Files::join(Files::join(base, app_name), "packages");
}

namespace {

bool whole_number(std::string_view text, int64_t& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// The stamp file of an unpacked folder: the package's stamp on its first line, then "files"
// and their count, then one line a file: its size, its modification time (Unix ms) and its
// path in the folder, as they were when it was unpacked.
std::string listing_of(const std::string& folder, const std::string& relative) {
    std::vector<DirEntry> entries;
    std::string out;
    if (!Files::list(relative.empty() ? folder : Files::join(folder, relative), entries, nullptr))
        return out;
    for (const DirEntry& e : entries) {
        const std::string child = relative.empty() ? e.name : relative + "/" + e.name;
        if (e.is_dir) {
            out += listing_of(folder, child);
        } else if (child != STAMP) {
            const std::string at = Files::join(folder, child);
            out += Text::format("%d %d ", Files::size(at), Files::modified_unix_msec(at)) + child +
                   "\n";
        }
    }
    return out;
}

std::string stamp_file(const std::string& folder, const std::string& stamp) {
    const std::string files = listing_of(folder, "");
    const size_t count = size_t(std::count(files.begin(), files.end(), '\n'));
    return stamp + "\n" + Text::format("files %d\n", int64_t(count)) + files;
}

// Whether `folder` was unpacked whole from the package whose stamp is `stamp`, by its stamp
// file alone.
bool is_current(const std::string& folder, const std::string& stamp) {
    const FileRead held = Files::read_all(Files::join(folder, STAMP));
    return held.ok && held.bytes.size() > stamp.size() &&
           held.bytes.compare(0, stamp.size(), stamp) == 0 && held.bytes[stamp.size()] == '\n';
}

// The same, and every file it lists is still there with its size and time: a file deleted,
// cut, or written since (its time moved) makes the folder unpacked again. One stat a file,
// which costs a start far less than reading the data back.
bool is_whole(const std::string& folder, const std::string& stamp) {
    const FileRead held = Files::read_all(Files::join(folder, STAMP));
    if (!held.ok || !is_current(folder, stamp)) return false;
    const std::string_view text = held.bytes;
    size_t at = stamp.size() + 1;
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return false;
    const std::string_view head = text.substr(at, end - at);
    if (head.substr(0, 6) != "files ") return false;
    int64_t wanted = 0;
    if (!whole_number(head.substr(6), wanted)) return false;
    int64_t seen = 0;
    for (at = end + 1; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string_view::npos) return false;
        const std::string_view line = text.substr(at, end - at);
        const size_t a = line.find(' ');
        const size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
        int64_t size = -1, modified = -1;
        if (b == std::string_view::npos || !whole_number(line.substr(0, a), size) ||
            !whole_number(line.substr(a + 1, b - a - 1), modified))
            return false;
        const std::string name(line.substr(b + 1));
        if (!Files::is_safe_relative(name)) return false;
        struct stat st {};
        const std::string path = Files::join(folder, name);
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || int64_t(st.st_size) != size ||
            int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000 != modified)
            return false;
        ++seen;
    }
    return seen == wanted;
}

// Keeps a shared lock on `folder`'s stamp for the rest of this process, which reads its files
// until it ends: no other process removes the folder meanwhile. False when the folder went
// before the lock was had.
bool hold(const std::string& folder, const std::string& stamp) {
    const std::string path = Files::join(folder, STAMP);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {};
    struct stat named {};
    if (::flock(fd, LOCK_SH) != 0 || ::fstat(fd, &opened) != 0 ||
        ::stat(path.c_str(), &named) != 0 || opened.st_ino != named.st_ino ||
        !is_current(folder, stamp)) {
        ::close(fd);
        return false;
    }
    return true;  // the descriptor stays open, and the lock held, until the process ends
}

// Removes the unpackings of the same source (`base`) but of other stamps that no running
// process holds, and what an unpacking cut short by a process that is gone left.
void clear_stale(const std::string& cache, const std::string& base, const std::string& keep) {
    std::vector<DirEntry> entries;
    if (!Files::list(cache, entries, nullptr)) return;
    const std::string making = std::string(".") + MAKING;
    for (const DirEntry& e : entries) {
        const std::string path = Files::join(cache, e.name);
        if (!e.is_dir || path == keep || e.name.rfind(base + "-", 0) != 0) continue;
        const size_t cut = e.name.find(making);
        if (cut != std::string::npos) {
            const std::string pid = e.name.substr(cut + making.size());
            if (!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos &&
                ::kill(pid_t(std::stol(pid)), 0) != 0 && errno == ESRCH)
                Files::remove_tree(path);
            continue;
        }
        const int fd = ::open(Files::join(path, STAMP).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            Files::remove_tree(path);
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) Files::remove_tree(path);
        ::close(fd);
    }
}

// Unpacks the package at `source` (by `unpack`, into the folder it is given) into a folder of
// the cache of its own for each stamp of `source` (its size and time), made under a passing
// name and renamed whole: a game of an earlier version still running from its folder keeps it
// while an update's game unpacks the new one, and two starts at once never write into one
// folder. The folder, or "" with `problem` set.
std::string unpacked_once(const std::string& source, const std::string& cache,
                          const std::function<std::string(const std::string&)>& unpack,
                          std::string* problem) {
    const std::string stamp =
        Text::format("%d %d", Files::size(source), Files::modified_unix_msec(source));
    const std::string base = Digest::hex(Digest::md5(Files::absolute(source)));
    const std::string into =
        Files::join(cache, base + "-" + Digest::hex(Digest::md5(stamp)).substr(0, 16));
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!is_whole(into, stamp)) {
            if (Files::is_dir(into) && is_current(into, stamp))
                Log::warning("Data: " + into +
                             " does not hold its package's files as unpacked (one is missing "
                             "or changed); it is unpacked again");
            const std::string making = Text::format("%s.%s%d", into, MAKING, int(::getpid()));
            std::string failed = unpack(making);
            if (failed.empty())
                failed = Files::write_atomic(Files::join(making, STAMP), stamp_file(making, stamp));
            if (failed.empty() && !Files::rename(making, into).empty() &&
                !is_whole(into, stamp)) {
                // A folder of that name that is not a whole unpacking: made anew.
                Files::remove_tree(into);
                failed = Files::rename(making, into);
            }
            Files::remove_tree(making);  // left only when another start was first
            if (!failed.empty()) {
                if (problem) *problem = failed;
                return "";
            }
        }
        if (hold(into, stamp)) {
            clear_stale(cache, base, into);
            return into;
        }
    }
    if (problem) *problem = "cannot keep " + into + " for this run";
    return "";
}

// The length of the package a program carries at its end (attach), read from its last bytes
// alone; 0 when it carries none.
uint64_t carried_length(const std::string& executable) {
    std::FILE* f = std::fopen(executable.c_str(), "rb");
    if (!f) return 0;
    const size_t tail = std::string_view(Package::TAIL).size();
    std::string last(8 + tail, '\0');
    const bool read = std::fseek(f, -long(last.size()), SEEK_END) == 0 &&
                      std::fread(last.data(), 1, last.size(), f) == last.size();
    std::fclose(f);
    uint64_t length = 0;
    size_t at = 0;
    if (!read || last.substr(8) != Package::TAIL || !take_number(last, at, length)) return 0;
    return length;
}

}  // namespace

std::string Package::data_root_beside(const std::string& executable, const std::string& cache,
                                      std::string* problem) {
    const std::string package = executable + ".pck";
    if (executable.empty() || cache.empty() || !Files::exists(package)) return "";
    return unpacked_once(
        package, cache, [&](const std::string& into) { return unpack(package, into); }, problem);
}

std::string Package::data_root_inside(const std::string& executable, const std::string& cache,
                                      std::string* problem) {
    if (executable.empty() || cache.empty() || carried_length(executable) == 0) return "";
    const auto unpack_carried = [&](const std::string& into) -> std::string {
        FileRead r = Files::read_all(executable);
        if (!r.ok) return r.error;
        const std::string_view bytes = r.bytes;
        const uint64_t length = carried_length(executable);
        const size_t trailer = std::string_view(TAIL).size() + 8;
        if (length == 0 || bytes.size() < trailer || length > bytes.size() - trailer)
            return executable + " carries a damaged package";
        const size_t end = bytes.size() - trailer;
        return unpack_bytes(bytes.substr(end - size_t(length), size_t(length)), executable, into);
    };
    return unpacked_once(executable, cache, unpack_carried, problem);
}

}  // namespace engine
