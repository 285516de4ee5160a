#pragma once
// Files and folders. Every failure comes back as a text that ends with the system's own error
// text in parentheses; nothing throws. Whole-file writes are atomic: the bytes go to a temporary
// file in the same folder, are flushed to disk and then renamed over the target, so a crash
// leaves either the old file or the new one, never half of one. What a crash leaves besides,
// the temporary itself, is removed by the next write of that file from any later process.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/byte_buffer.h"

namespace engine {

struct FileRead {
    bool ok = false;
    std::string bytes;  // the whole file when ok
    std::string error;  // e.g. "cannot read data/x.json (No such file or directory)"
};

// A whole file read into a buffer that is not cleared first.
struct FileBytes {
    bool ok = false;
    ByteBuffer bytes;        // the whole file when ok
    std::string error;       // as FileRead's
    bool missing = false;    // it does not exist
    bool too_large = false;  // it holds more than was allowed
};

// The points of a write at which a crash is tested (see Files::set_step_hook).
enum class WriteStep {
    WRITTEN,  // the bytes are in the (temporary) file, not yet flushed to disk
    SYNCED,   // flushed and closed, not yet renamed into place
    RENAMED,  // write_atomic only: renamed into place, the folder not yet flushed
};

struct DirEntry {
    std::string name;  // the entry's name within the folder
    bool is_dir = false;
};

class Files {
public:
    static FileRead read_all(const std::string& path);
    // The whole file, read with as few calls as it takes, when it holds at most max_bytes.
    static FileBytes read_bytes(const std::string& path, size_t max_bytes);
    // Writes the whole file atomically; gives "" on success, else the problem text. The
    // temporary is `path` + ".tmp-" + this process's id + "-" + 12 random hex digits; once
    // the write succeeded, the temporaries of `path` that dead processes left are removed.
    static std::string write_atomic(const std::string& path, std::string_view bytes,
                                    int mode = 0644);
    // Removes the files beside `path` named `path` + `infix` + a process id + `suffix` whose
    // process no longer runs: what a crash between making and renaming a temporary left. A
    // '?' in `suffix` stands for one lower-case hex digit. Temporaries of running processes,
    // this one's included, stay. Gives how many were removed.
    static int remove_dead_temporaries(const std::string& path, std::string_view infix,
                                       std::string_view suffix);
    static int remove_dead_temporaries(const std::string& path);  // write_atomic's own
    // Test seam: when set, called at each WriteStep of write_atomic and write_in_place with
    // the file being written, so that a forked test process can end itself (_exit) exactly
    // there. Null (the default) calls nothing.
    using StepHook = void (*)(WriteStep step, const std::string& written);
    static void set_step_hook(StepHook hook);
    static bool exists(const std::string& path);
    static bool is_dir(const std::string& path);
    static std::string make_dirs(const std::string& path);  // with parents; "" on success
    static std::string rename(const std::string& from, const std::string& to);  // replaces `to`
    static std::string remove(const std::string& path);              // a file or an empty folder
    static std::string set_mode(const std::string& path, int mode);  // chmod; "" on success
    // The path with every link and "." or ".." part resolved; "" when it does not exist.
    static std::string real_path(const std::string& path);
    static std::string remove_tree(const std::string& path);  // a folder and all it holds
    static bool list(const std::string& dir, std::vector<DirEntry>& out, std::string* error);
    static int64_t modified_unix_msec(const std::string& path);       // -1 when missing
    static int64_t size(const std::string& path);                     // -1 when missing
    static std::string join(std::string_view a, std::string_view b);  // a "/" b
    static std::string parent(std::string_view path);     // the folder part ("" for none)
    static std::string file_name(std::string_view path);  // the last part
    // The system's text of a problem above: "cannot read x (Disk full)" gives "Disk full"; a
    // text without it stands as it is.
    static std::string reason_of(const std::string& problem);
    // True when `relative` is a plain relative path that cannot leave the folder it is
    // joined to (no leading "/", no ".." part, no empty part).
    static bool is_safe_relative(std::string_view relative);
    // Writes the whole file in place (created or truncated) and flushes it to disk; "" on
    // success, else the problem. For callers that rename the file into place themselves.
    static std::string write_in_place(const std::string& path, std::string_view bytes,
                                      int mode = 0644);
    // Flushes a file written by other means, and its folder's entry, to disk; "" on success.
    static std::string sync(const std::string& path);
    // The path made absolute against the working folder, its "." parts and doubled slashes
    // removed (links are not followed, so it works for paths that do not exist yet).
    static std::string absolute(std::string_view path);
};

// An exclusive advisory lock on a file or folder, held until the object is dropped or the
// process ends, and never handed down to the programs this process starts: one process at a
// time works in a place that two would spoil.
class FileLock {
public:
    // The lock on `path`, waiting up to `wait_msec` for another holder to let go; null when it
    // could not be had (`problem` says why, "held" when another process holds it).
    static std::unique_ptr<FileLock> take(const std::string& path, int wait_msec,
                                          std::string* problem = nullptr);
    explicit FileLock(int fd) : _fd(fd) {}  // takes a descriptor that holds the lock
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int _fd;
};

// Where the game's packaged data and the user's files live. One object, made at start-up.
class Paths {
public:
    Paths(std::string data_root, std::string user_dir)
        : _data_root(std::move(data_root)), _user_dir(std::move(user_dir)) {}
    const std::string& data_root() const { return _data_root; }  // holds data/ and assets/
    const std::string& user_dir() const { return _user_dir; }
    std::string data(std::string_view relative) const { return Files::join(_data_root, relative); }
    std::string user(std::string_view relative) const { return Files::join(_user_dir, relative); }

    static std::string default_user_dir(std::string_view app_name);  // $XDG_DATA_HOME/<app>
    static std::string default_data_root();  // beside the executable, else the source tree

private:
    std::string _data_root;
    std::string _user_dir;
};

}  // namespace engine
