/*
 * Wraps the POSIX file calls so that failures come back as values, mostly a sentence ending in the
 * system's reason in brackets, with an empty string for success. Both ways of writing a file share
 * one helper that writes, flushes and closes; the atomic one runs it on a temporary beside the
 * target, renames that over the target, flushes the folder and then clears temporaries left by
 * processes that have ended. A file lock lives as long as its object, and the default folders are
 * worked out from the environment, the executable's place and the build's features.
 */
#include "engine/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/log.h"
#include "engine/os.h"
#include "engine/package.h"
#include "engine/random.h"
#include "engine/text.h"

namespace engine {

namespace {

std::string sys_error(int err) {
    return std::strerror(err);
}

// Files::reason_of takes this shape, "what path (reason)", apart again, so the two must change
// together.
std::string problem(std::string_view what, const std::string& path, int err) {
    return Text::format("%s %s (%s)", what, path, sys_error(err));
}

// Atomic, so that a hook can be set while another thread writes; null means that no step is
// announced.
std::atomic<Files::StepHook> g_step_hook{nullptr};

void reached(WriteStep step, const std::string& written) {
    if (const Files::StepHook hook = g_step_hook.load()) hook(step, written);
}

// Writes all of `bytes` to `fd`, announces the step WRITTEN of `written`, flushes them to the disk
// and closes `fd` whatever happens; 0 when all went through, the errno of the first failure else.
int write_synced_and_close(int fd, std::string_view bytes, const std::string& written) {
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may accept fewer bytes than asked, so the loop goes on from `done`; an
        // interrupted call is repeated from the same place.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept before close, which may overwrite errno.
            int err = errno;
            ::close(fd);
            return err;
        }
        done += size_t(n);
    }
    reached(WriteStep::WRITTEN, written);
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        return err;
    }
    if (::close(fd) != 0) return errno;
    return 0;
}

constexpr std::string_view TEMPORARY_INFIX = ".tmp-";
constexpr std::string_view TEMPORARY_SUFFIX = "-????????????";  // the 6 bytes of salt

// The process id at the start of `rest` followed by exactly `suffix` ('?' a lower-case hex
// digit); 0 when it does not read so.
int pid_before(std::string_view rest, std::string_view suffix) {
    size_t digits = 0;
    int64_t pid = 0;
    // Ten digits are enough for INT32_MAX (2147483647), and an int64_t holds any ten-digit number,
    // so the sum cannot overflow before the range check below.
    while (digits < rest.size() && digits < 10 && rest[digits] >= '0' && rest[digits] <= '9') {
        pid = pid * 10 + (rest[digits] - '0');
        digits++;
    }
    if (digits == 0 || pid > INT32_MAX || rest.substr(digits).size() != suffix.size()) return 0;
    const std::string_view tail = rest.substr(digits);
    for (size_t i = 0; i < suffix.size(); i++) {
        const char c = tail[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (suffix[i] == '?' ? !hex : c != suffix[i]) return 0;
    }
    return int(pid);
}

}  // namespace

FileRead Files::read_all(const std::string& path) {
    FileRead r;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        r.error = problem("cannot read", path, errno);
        return r;
    }
    struct stat st {};
    // Opening a folder read-only succeeds, so it has to be told apart here.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        r.error = problem("cannot read", path, EISDIR);
        return r;
    }
    // The size is a hint for the reservation; the loop reads to the end of the file, so one that
    // reports 0 bytes yet has content is still read whole.
    if (st.st_size > 0) r.bytes.reserve(size_t(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.error = problem("cannot read", path, errno);
            ::close(fd);
            // A failed read hands out no partial content.
            r.bytes.clear();
            return r;
        }
        if (n == 0) break;
        r.bytes.append(buf, size_t(n));
    }
    ::close(fd);
    r.ok = true;
    return r;
}

// Unlike read_all, this refuses a file above `max_bytes` and tells a missing file (ENOENT) from
// other failures to open.
FileBytes Files::read_bytes(const std::string& path, size_t max_bytes) {
    FileBytes r;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        r.missing = errno == ENOENT;
        r.error = problem("cannot read", path, errno);
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // `st` starts zeroed, so when fstat itself failed the folder test is false and errno is
        // the reason given.
        r.error = problem("cannot read", path, S_ISDIR(st.st_mode) ? EISDIR : errno);
        ::close(fd);
        return r;
    }
    // Checked before the buffer is made, so an oversized file costs no memory.
    if (st.st_size < 0 || uint64_t(st.st_size) > max_bytes) {
        r.too_large = true;
        r.error = Text::format("%s is larger than the %d bytes allowed", path, max_bytes);
        ::close(fd);
        return r;
    }
    // One byte more than its size, so that a file that grew meanwhile is noticed.
    const size_t want = size_t(st.st_size);
    ByteBuffer buffer = ByteBuffer::for_overwrite(want + 1);
    size_t got = 0;
    // For a file of 100 bytes the buffer holds 101: the loop ends at the end of the file or once
    // got is 101, and the latter means that it grew.
    while (got <= want) {
        const ssize_t n = ::read(fd, buffer.data() + got, want + 1 - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.error = problem("cannot read", path, errno);
            ::close(fd);
            return r;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got > want) {
        r.error = Text::format("cannot read %s (it changed while it was read)", path);
        return r;
    }
    buffer.resize(got);
    r.bytes = std::move(buffer);
    r.ok = true;
    return r;
}

// Readers of `path` see either the old content or the whole new one, since the bytes go to a
// temporary in the same folder, and so on the same file system, where rename replaces the target
// in one step.
std::string Files::write_atomic(const std::string& path, std::string_view bytes, int mode) {
    std::string dir = parent(path);
    uint8_t salt[6];
    SecureRandom::fill(salt, sizeof salt);
    std::string tmp =
        Text::format("%s.tmp-%d-%02x%02x%02x%02x%02x%02x", path, Os::process_id(), int(salt[0]),
                     int(salt[1]), int(salt[2]), int(salt[3]), int(salt[4]), int(salt[5]));
    // O_EXCL refuses a name that already exists instead of writing into it. The umask can narrow
    // the mode given here, so fchmod sets it again in full.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) return problem("cannot write", path, errno);
    ::fchmod(fd, mode_t(mode));
    if (const int err = write_synced_and_close(fd, bytes, tmp)) {
        ::unlink(tmp.c_str());
        return problem("cannot write", path, err);
    }
    reached(WriteStep::SYNCED, tmp);
    // This must follow the flush: renamed earlier, the target could name content that has not
    // reached the disk when the power fails.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return problem("cannot write", path, err);
    }
    reached(WriteStep::RENAMED, path);
    // Make the rename itself durable.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is passed over: the new content is already in place, so the
    // write still counts as done.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    remove_dead_temporaries(path);
    return "";
}

int Files::remove_dead_temporaries(const std::string& path) {
    return remove_dead_temporaries(path, TEMPORARY_INFIX, TEMPORARY_SUFFIX);
}

// Looks for names made of the file's name, `infix`, a process id and `suffix`, and deletes those
// whose process no longer runs. Temporaries of running processes, this one included, stay, as a
// write may be under way. For "save.dat" and the default infix the prefix is "save.dat.tmp-".
int Files::remove_dead_temporaries(const std::string& path, std::string_view infix,
                                   std::string_view suffix) {
    const std::string dir = parent(path).empty() ? "." : parent(path);
    const std::string prefix = file_name(path) + std::string(infix);
    // Names only, no stat of each entry: a big folder costs one pass of reading.
    std::vector<std::string> dead;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const struct dirent* e = ::readdir(d)) {
            const std::string_view name = e->d_name;
            if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
            const int pid = pid_before(name.substr(prefix.size()), suffix);
            if (pid != 0 && !Os::process_runs(pid)) dead.emplace_back(name);
        }
        ::closedir(d);
    }
    int removed = 0;
    // Deleting starts after the folder has been read and closed, so the listing is not disturbed.
    // A file that cannot be deleted, perhaps because another process was quicker, is just not
    // counted.
    for (const std::string& name : dead) removed += ::unlink(join(dir, name).c_str()) == 0;
    return removed;
}

void Files::set_step_hook(StepHook hook) {
    g_step_hook.store(hook);
}

bool Files::exists(const std::string& path) {
    // stat follows symbolic links, so a link whose target is gone does not exist here.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool Files::is_dir(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Files::make_dirs(const std::string& path) {
    if (path.empty() || is_dir(path)) return "";
    std::string partial;
    size_t i = 0;
    // Makes each level in turn: "/a/b" gives "" (skipped), "/a" and "/a/b".
    while (i <= path.size()) {
        size_t slash = path.find('/', i);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        if (!partial.empty() && !is_dir(partial)) {
            // EEXIST is no failure yet, as another process may have made the folder since the
            // test; if a plain file stands there, the last check reports ENOTDIR.
            if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
                return problem("cannot make the folder", path, errno);
            }
        }
        i = slash + 1;
    }
    return is_dir(path) ? "" : problem("cannot make the folder", path, ENOTDIR);
}

std::string Files::rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return Text::format("cannot rename %s to %s (%s)", from, to, sys_error(errno));
    }
    return "";
}

// Flushes the content first, then the folder that holds the name, so that a new or renamed entry
// lasts too.
std::string Files::sync(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return problem("cannot sync", path, errno);
    const int failed = ::fsync(fd) != 0 ? errno : 0;
    ::close(fd);
    if (failed) return problem("cannot sync", path, failed);
    const std::string dir = parent(path);
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return "";
}

std::string Files::set_mode(const std::string& path, int mode) {
    if (::chmod(path.c_str(), mode_t(mode)) != 0)
        return problem("cannot change the mode of", path, errno);
    return "";
}

std::string Files::real_path(const std::string& path) {
    // Given null, realpath allocates the result, which is freed here once copied; a path that does
    // not resolve gives "".
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return "";
    std::string out(resolved);
    std::free(resolved);
    return out;
}

std::string Files::remove(const std::string& path) {
    if (::remove(path.c_str()) != 0) return problem("cannot delete", path, errno);
    return "";
}

std::string Files::remove_tree(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a folder is deleted itself and the
    // folder's content is left alone.
    if (::lstat(path.c_str(), &st) != 0) return problem("cannot delete", path, errno);
    if (S_ISDIR(st.st_mode)) {
        std::vector<DirEntry> entries;
        std::string err;
        if (!list(path, entries, &err)) return err;
        for (const DirEntry& e : entries) {
            // The first failure ends the work, and what was deleted before it stays deleted. The
            // entries go first because a folder must be empty to be removed.
            std::string sub = remove_tree(join(path, e.name));
            if (!sub.empty()) return sub;
        }
    }
    return remove(path);
}

bool Files::list(const std::string& dir, std::vector<DirEntry>& out, std::string* error) {
    out.clear();
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        if (error) *error = problem("cannot list", dir, errno);
        return false;
    }
    while (struct dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        // is_dir follows links, so a link to a folder is listed as a folder.
        out.push_back({name, is_dir(join(dir, name))});
    }
    ::closedir(d);
    // readdir promises no order; sorting by name gives the same list on every machine.
    std::sort(out.begin(), out.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return true;
}

int64_t Files::modified_unix_msec(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    // 12 s and 345678901 ns give 12345.
    return int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

int64_t Files::size(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return int64_t(st.st_size);
}

std::string Files::join(std::string_view a, std::string_view b) {
    if (a.empty()) return std::string(b);
    if (b.empty()) return std::string(a);
    // An absolute `b` replaces `a`: "x" and "/y" give "/y", while "x" and "y" give "x/y".
    if (b.front() == '/') return std::string(b);
    std::string out(a);
    if (out.back() != '/') out.push_back('/');
    out.append(b);
    return out;
}

std::string Files::parent(std::string_view path) {
    size_t slash = path.rfind('/');
    // "a.txt" gives "", which callers that open the folder turn into "."; "/a" gives "/" and
    // "/a/b" gives "/a".
    if (slash == std::string_view::npos) return "";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string Files::file_name(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Files::reason_of(const std::string& problem) {
    if (problem.empty() || problem.back() != ')') return problem;
    // The last " (" is taken, so brackets within the path do no harm: "cannot read a (1) (Is a
    // directory)" gives "Is a directory". The 3 leaves out " (" and the closing bracket.
    const size_t open = problem.rfind(" (");
    if (open == std::string::npos) return problem;
    return problem.substr(open + 2, problem.size() - open - 3);
}

bool Files::is_safe_relative(std::string_view relative) {
    if (relative.empty() || relative.front() == '/') return false;
    size_t i = 0;
    // Running up to and including the size makes a trailing slash yield an empty last part, so
    // "a/" is refused just as "a//b" is.
    while (i <= relative.size()) {
        size_t slash = relative.find('/', i);
        if (slash == std::string_view::npos) slash = relative.size();
        std::string_view part = relative.substr(i, slash - i);
        if (part.empty() || part == "..") return false;
        // A NUL would end the path early once it is passed on as a C string.
        if (part.find('\0') != std::string_view::npos) return false;
        i = slash + 1;
    }
    return true;
}

std::string Files::write_in_place(const std::string& path, std::string_view bytes, int mode) {
    // The old content is gone from here on, so a failure can leave the file empty or cut short.
    // `mode` matters when the file is created; an existing one keeps its own.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return problem("cannot write", path, errno);
    if (const int err = write_synced_and_close(fd, bytes, path))
        return problem("cannot write", path, err);
    reached(WriteStep::SYNCED, path);
    return "";
}

std::string Files::absolute(std::string_view path) {
    std::string full;
    if (path.empty() || path.front() != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd)) full = cwd;
        full += '/';
    }
    full += path;
    std::string out;
    size_t i = 0;
    while (i < full.size()) {
        size_t slash = full.find('/', i);
        if (slash == std::string::npos) slash = full.size();
        std::string_view part(full.data() + i, slash - i);
        // Drops empty and "." parts but keeps "..", as the work is on text alone: "a/./b//c" in /w
        // becomes "/w/a/b/c".
        if (!part.empty() && part != ".") {
            out += '/';
            out += part;
        }
        i = slash + 1;
    }
    return out.empty() ? "/" : out;
}

std::unique_ptr<FileLock> FileLock::take(const std::string& path, int wait_msec,
                                         std::string* problem) {
    // Without O_CREAT the file must already exist. O_CLOEXEC keeps a program started later from
    // inheriting the descriptor and holding the lock on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (problem) *problem = Text::format("cannot open %s (%s)", path, sys_error(errno));
        return nullptr;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_msec);
    // Tries without blocking, about every 50 ms, so the wait can end: with wait_msec 120 the tries
    // come at about 0, 50, 100 and 150 ms, and with 0 there is one.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            if (problem) *problem = Text::format("cannot lock %s (%s)", path, sys_error(errno));
            ::close(fd);
            return nullptr;
        }
        if (std::chrono::steady_clock::now() >= until) {
            // The bare word, without a path, lets a caller tell a lock held elsewhere from a real
            // failure.
            if (problem) *problem = "held";
            ::close(fd);
            return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::make_unique<FileLock>(fd);
}

FileLock::~FileLock() {
    ::close(_fd);  // lets go of the lock
}

std::string Paths::default_user_dir(std::string_view app_name) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, since it would depend on the current folder.
    if (xdg && xdg[0] == '/') return Files::join(xdg, app_name);
    const char* home = std::getenv("HOME");
    // With HOME=/home/u the base is /home/u/.local/share; without a HOME it is /tmp.
    std::string base = (home && home[0]) ? Files::join(home, ".local/share") : "/tmp";
    return Files::join(base, app_name);
}

std::string Paths::default_data_root() {
    const std::string executable = Os::executable_path();
    const std::string cache = Package::cache_folder(Os::app_name());
    const bool packaged = Os::has_feature("template");
    std::string problem;
    // An engine installed by the launcher runs from its game package, unpacked into the cache.
    const std::string unpacked = Package::data_root_beside(executable, cache, &problem);
    // A package that was found but failed leaves its reason in `problem`; that skips the search
    // inside the executable, is logged below, and the plain folders are tried next.
    if (!unpacked.empty()) return unpacked;
    // A released launcher (a packaged build) carries the game's package at the end of its file.
    if (packaged && problem.empty()) {
        const std::string carried = Package::data_root_inside(executable, cache, &problem);
        if (!carried.empty()) return carried;
    }
    if (!problem.empty()) Log::error("Data: the game package cannot be used (" + problem + ")");
    std::string exe_dir = Files::parent(executable);
    // An installed game keeps data/ beside the executable; a build tree uses the sources.
    if (!exe_dir.empty() && Files::is_dir(Files::join(exe_dir, "data"))) return exe_dir;
    // A packaged build never reads the tree it was built from: a player's machine has none.
    if (packaged) {
        // Stays quiet when a package problem has been logged already.
        if (problem.empty())
            Log::error("Data: " + executable + " has no game package beside it (" + executable +
                       ".pck) and no data/ folder");
        return exe_dir;
    }
    return Os::source_root();
}

}  // namespace engine
