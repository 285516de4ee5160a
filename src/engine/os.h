#pragma once
// Operating-system services and the build's own facts (name, version, features).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Os {
public:
    static std::string app_name();          // the short name, used for the user data folder
    static std::string app_display_name();  // the name players see
    static std::string app_version();       // "major.minor.patch"
    static bool has_feature(std::string_view name);  // "mobile", "beta" or "template"
    static std::string source_root();       // the source tree this build was made from
    static int process_id();
    static bool process_runs(int pid);      // a process of that id runs (ours or another user's);
                                            // one that ended and waits to be reaped does not
    static std::string executable_path();   // "" when unknown
    static std::string machine_id();        // /etc/machine-id, trimmed; "" when unreadable
    static int64_t resident_memory_bytes();  // -1 when unknown
    static bool is_main_thread();           // true on the thread that first called this
    static void mark_main_thread();         // call first thing in main()
};

// The command line split at the first "--": engine options before it, the game's after it.
struct CommandLine {
    std::vector<std::string> engine_args;  // before "--" (without the program name)
    std::vector<std::string> user_args;    // after "--"
    static CommandLine split(int argc, const char* const* argv);
};

}  // namespace engine
