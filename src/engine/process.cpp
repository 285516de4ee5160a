/*
 * Starts other programs with posix_spawn, either left running or waited for with their output
 * collected. Both ways check the arguments first, give the child /dev/null as standard input and
 * report a failed start as a sentence. The shell and web page calls only build an argument list
 * and hand it to one of these two.
 */
#include "engine/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/text.h"

extern char** environ;

namespace engine {

namespace {

// Programs get their arguments as C strings, which end at the first NUL, so an argument holding
// one would arrive cut short.
std::string check_args(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty()) return "cannot start a program without a name";
    for (const std::string& a : argv) {
        if (a.find('\0') != std::string::npos) {
            return Text::format("cannot start %s (an argument holds a NUL byte)", argv[0]);
        }
    }
    return "";
}

// The pointers borrow the strings of argv, which must stay alive and unchanged until the spawn
// returns. The null at the end marks the end of the list.
std::vector<char*> c_args(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    out.reserve(argv.size() + 1);
    for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Returns 0 or an error number; posix_spawn does not report through errno, so callers pass this
// value to strerror.
int spawn(pid_t* pid, const std::vector<std::string>& argv, const posix_spawn_file_actions_t* fa,
          const posix_spawnattr_t* attr) {
    std::vector<char*> args = c_args(argv);
    if (argv[0].find('/') != std::string::npos) {
        return ::posix_spawn(pid, argv[0].c_str(), fa, attr, args.data(), environ);
    }
    return ::posix_spawnp(pid, argv[0].c_str(), fa, attr, args.data(), environ);
}

// An exit with 3 gives 3; an end by SIGKILL, signal 9, gives 137.
int exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

std::string Process::start(const std::vector<std::string>& argv, int* pid) {
    std::string bad = check_args(argv);
    if (!bad.empty()) return bad;
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A new session cuts the child off from this terminal's signals, such as Ctrl-C. Its standard
    // output and error stay those of this process.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    int rc = spawn(&child, argv, &fa, &attr);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) return Text::format("cannot start %s (%s)", argv[0], std::strerror(rc));
    if (pid) *pid = int(child);
    // Collect its exit status whenever it ends, so it never lingers as a zombie.
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return "";
}

ProcessRun Process::run(const std::vector<std::string>& argv, size_t max_output) {
    ProcessRun r;
    r.problem = check_args(argv);
    if (!r.problem.empty()) return r;
    int fds[2];
    // O_CLOEXEC keeps the pipe's own descriptors out of the child; the copies made on 1 and 2 do
    // not carry the flag and stay open there.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        r.problem = Text::format("cannot start %s (%s)", argv[0], std::strerror(errno));
        return r;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 2);
    pid_t child = 0;
    int rc = spawn(&child, argv, &fa, nullptr);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        r.problem = Text::format("cannot start %s (%s)", argv[0], std::strerror(rc));
        return r;
    }
    r.started = true;
    char buf[8192];
    // Reading ends when every write end is closed, which is why this process closed its own above.
    // A process the child leaves behind with the output open keeps the loop going.
    for (;;) {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Past the bound the output is drained and dropped, so the child never blocks.
        size_t room = max_output - std::min(max_output, r.output.size());
        // With a bound of 10, 8 bytes held and 5 read, room is 2: two bytes are added and
        // output_cut is set.
        if (size_t(n) > room) r.output_cut = true;
        r.output.append(buf, std::min(room, size_t(n)));
    }
    ::close(fds[0]);
    int status = 0;
    // Waited for only after the output has ended; waiting first could hang on a child blocked by a
    // full pipe.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            status = -1;
            break;
        }
    }
    r.exit_code = status == -1 ? -1 : exit_code_of(status);
    return r;
}

ProcessRun Process::run_shell(const std::string& command, size_t max_output) {
    // A command the shell cannot find still counts as started and gives exit code 127.
    return run({"/bin/sh", "-c", command}, max_output);
}

std::string Process::open_web_page(std::string_view url) {
    std::string lower = Text::lower(url.substr(0, 8));
    bool web = lower.rfind("https://", 0) == 0 || lower.rfind("http://", 0) == 0;
    if (!web || url.size() <= 8) {
        return Text::format("cannot open %s (not a web address)", Text::quoted(url));
    }
    // Read as unsigned, so bytes from 0x80 up, as in UTF-8 text, are not taken for control
    // characters.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) {
            return Text::format("cannot open %s (not a web address)", Text::quoted(url));
        }
    }
    // Success means only that xdg-open was started, not that a page opened.
    return start({"xdg-open", std::string(url)});
}

}  // namespace engine
