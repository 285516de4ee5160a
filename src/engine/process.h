#pragma once
// Starting other programs. Arguments go as a list straight to the program, never through a
// shell, so no argument is ever read as shell syntax; only run_shell uses a shell, for callers
// that deliberately hand over a whole command line they wrote themselves.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ProcessRun {
    bool started = false;     // false: the program could not be started (see problem)
    int exit_code = -1;       // the exit status; 128 + the signal's number when a signal ended it
    std::string output;       // standard output and standard error together, up to the bound
    bool output_cut = false;  // more output came than the bound allowed
    std::string problem;      // why it could not start, else ""
    bool ok() const { return started && exit_code == 0; }
};

class Process {
public:
    static constexpr size_t MAX_OUTPUT = 1u << 20;

    // Starts `argv` (argv[0] looked up in PATH unless it holds a "/") in a session of its own
    // and does not wait; it lives on after this program ends. "" on success, else the problem.
    static std::string start(const std::vector<std::string>& argv, int* pid = nullptr);
    // Runs `argv` with standard input empty, waits and collects its output.
    static ProcessRun run(const std::vector<std::string>& argv, size_t max_output = MAX_OUTPUT);
    // Runs `command` with /bin/sh -c. Only for commands written by our own code: never put
    // untrusted text into it.
    static ProcessRun run_shell(const std::string& command, size_t max_output = MAX_OUTPUT);
    // Opens an http:// or https:// address in the desktop's browser (xdg-open, no shell).
    static std::string open_web_page(std::string_view url);
};

}  // namespace engine
