/*
 * Reads the arguments before "--" into an EngineOptions, or into one sentence that says what is
 * wrong. Reading stops at the first argument that does not fit, and ok is set as the last step, so
 * a result without it carries a problem instead of usable options. Folders left unsaid get their
 * defaults once the whole line has been accepted.
 */
#include "engine/engine_options.h"

#include <cstdio>
#include <string_view>

#include "engine/files.h"
#include "engine/text.h"

namespace engine {

namespace {

// True when `arg` is `--name=VALUE` or the bare `--name`; `value` gets what follows "=".
bool takes_value(std::string_view arg, std::string_view name, std::string& value, bool& given) {
    // A longer name that merely starts alike is turned down below: "--data-dirs=x" leaves "s=x",
    // which does not begin with "=".
    if (arg.substr(0, name.size()) != name) return false;
    std::string_view rest = arg.substr(name.size());
    if (rest.empty()) {
        given = false;
        return true;
    }
    if (rest.front() != '=') return false;
    value = std::string(rest.substr(1));
    // "--data-dir=" counts as not given, so it ends in the same problem as the bare option.
    given = !value.empty();
    return true;
}

}  // namespace

EngineOptionsParse EngineArgs::parse(const CommandLine& line) {
    EngineOptionsParse r;
    EngineOptions& o = r.options;
    bool data_given = false;
    bool user_given = false;
    for (const std::string& arg : line.engine_args) {
        bool given = false;
        std::string value;
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--offscreen") {
            o.offscreen = true;
        } else if (takes_value(arg, "--data-dir", value, given) ||
                   takes_value(arg, "--user-dir", value, given)) {
            bool data = arg.rfind("--data-dir", 0) == 0;
            const char* name = data ? "--data-dir" : "--user-dir";
            if (!given) {
                r.problem =
                    Text::format("the engine option %s needs a folder (%s=DIR)", name, name);
                return r;
            }
            (data ? o.data_dir : o.user_dir) = value;
            (data ? data_given : user_given) = true;
        } else {
            r.problem =
                Text::format("unknown engine option %s (the game's own options go after \"--\")",
                             Text::quoted(arg));
            return r;
        }
    }
    if (o.headless && o.offscreen) {
        r.problem = "the engine options --headless and --offscreen exclude each other";
        return r;
    }
    // The defaults wait until here because looking for the data root can involve a game package
    // and log errors; with --data-dir that search is not run at all.
    if (!data_given) o.data_dir = Paths::default_data_root();
    if (!user_given) o.user_dir = Paths::default_user_dir(Os::app_name());
    o.user_args = line.user_args;
    r.ok = true;
    return r;
}

EngineOptionsParse EngineArgs::parse(int argc, const char* const* argv) {
    return parse(CommandLine::split(argc, argv));
}

int EngineArgs::fail(const std::string& program, const std::string& problem) {
    std::string line = program.empty() ? problem : program + ": " + problem;
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    return 1;
}

}  // namespace engine
