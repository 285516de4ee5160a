#pragma once
// Kill tests of the files layer: a forked process runs a write and ends itself (_exit, as a
// kill would: no destructors, no flush) exactly at one step of it, through the files' step
// hook. The parent then finds what such a crash leaves on disk.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "engine/files.h"

namespace crash_point {

inline constexpr int CRASHED = 77;  // the exit code of a process ended at its step

inline engine::WriteStep& chosen() {
    static engine::WriteStep step = engine::WriteStep::WRITTEN;
    return step;
}

// Runs `write` in a child that ends at the first `step` it reaches; true when it ended there
// (false when the write never reached it or the child failed otherwise).
inline bool crash_at(engine::WriteStep step, const std::function<void()>& write) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        chosen() = step;
        engine::Files::set_step_hook([](engine::WriteStep at, const std::string&) {
            if (at == chosen()) ::_exit(CRASHED);
        });
        write();
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return false;  // reaped: its id is free again
    return WIFEXITED(status) && WEXITSTATUS(status) == CRASHED;
}

}  // namespace crash_point
