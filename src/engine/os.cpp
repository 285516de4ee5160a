/*
 * Answers questions about the process and its machine from build macros, POSIX calls and text
 * files under /proc and /etc, and splits the command line. The one state kept between calls is the
 * main thread's id. An explicit mark sets it, or the first query if no mark came before, so
 * marking belongs ahead of starting other threads.
 */
#include "engine/os.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <thread>

#include "engine/files.h"
#include "engine/text.h"

namespace engine {

namespace {
// Set with release order after the id is written; a reader that sees true with acquire order also
// sees the id.
std::atomic<bool> g_main_marked{false};
std::thread::id g_main_id;
}  // namespace

std::string Os::app_name() { return GAME_APP_NAME; }
std::string Os::app_display_name() { return GAME_APP_DISPLAY_NAME; }
std::string Os::app_version() { return GAME_APP_VERSION; }

std::string Os::source_root() { return GAME_SOURCE_ROOT; }

int Os::process_id() { return int(::getpid()); }

bool Os::process_runs(int pid) {
    // To kill(), zero and negative ids mean process groups, not one process.
    if (pid <= 0) return false;
    // Signal 0 delivers nothing and only checks the target; EPERM means it exists under another
    // user.
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM) return false;
    // A process that ended but whose parent has not reaped it still answers: its state, the
    // first field after the name's closing parenthesis in /proc/<pid>/stat, tells ("Z", "X").
    const FileRead stat = Files::read_all(Text::format("/proc/%d/stat", pid));
    // Unreadable: it ended meanwhile, or there is no /proc to ask (then its answer stands).
    if (!stat.ok) return !Files::exists("/proc/self/stat");
    // The name may itself hold ")", so the last one counts: in "7 (a) b) S 1" the state is "S",
    // two past it.
    const size_t named = stat.bytes.rfind(')');
    if (named == std::string::npos || named + 2 >= stat.bytes.size()) return true;
    const char state = stat.bytes[named + 2];
    return state != 'Z' && state != 'X';
}

std::string Os::executable_path() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    return std::string(buf, size_t(n));
}

std::string Os::machine_id() {
    FileRead r = Files::read_all("/etc/machine-id");
    if (!r.ok) r = Files::read_all("/var/lib/dbus/machine-id");
    if (!r.ok) return "";
    return Text::trim(r.bytes);
}

int64_t Os::resident_memory_bytes() {
    FileRead r = Files::read_all("/proc/self/statm");
    if (!r.ok) return -1;
    long long pages_total = 0;
    long long pages_resident = 0;
    if (std::sscanf(r.bytes.c_str(), "%lld %lld", &pages_total, &pages_resident) != 2) return -1;
    return int64_t(pages_resident) * int64_t(::sysconf(_SC_PAGESIZE));
}

void Os::mark_main_thread() {
    g_main_id = std::this_thread::get_id();
    g_main_marked.store(true, std::memory_order_release);
}

bool Os::is_main_thread() {
    if (!g_main_marked.load(std::memory_order_acquire)) {
        static std::atomic<bool> claiming{false};
        bool expected = false;
        // One thread wins the exchange and marks itself; others spin until the id is published.
        if (claiming.compare_exchange_strong(expected, true)) mark_main_thread();
        while (!g_main_marked.load(std::memory_order_acquire)) {
        }
    }
    return std::this_thread::get_id() == g_main_id;
}

CommandLine CommandLine::split(int argc, const char* const* argv) {
    CommandLine c;
    bool user = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i] ? argv[i] : "";
        // Only the first "--" is dropped: "-v -- a -- b" gives the game "a", "--", "b".
        if (!user && a == "--") {
            user = true;
            continue;
        }
        (user ? c.user_args : c.engine_args).push_back(std::move(a));
    }
    return c;
}

}  // namespace engine
