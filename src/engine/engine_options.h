#pragma once
// The engine's own command-line options, the ones before "--" (the game's own come after it):
//   --headless        no display: nothing is drawn (the display's name is "headless")
//   --offscreen       everything is drawn into an off-screen picture, with no display
//   --data-dir=DIR    the root of the packaged data (the folder that holds data/ and assets/)
//   --user-dir=DIR    the user data folder
// Anything else before "--" is a problem that ends the program with exit code 1.

#include <string>
#include <vector>

#include "engine/os.h"

namespace engine {

struct EngineOptions {
    bool headless = false;
    bool offscreen = false;
    std::string data_dir;                // as given, else Paths::default_data_root()
    std::string user_dir;                // as given, else Paths::default_user_dir(Os::app_name())
    std::vector<std::string> user_args;  // the arguments after "--"
};

struct EngineOptionsParse {
    bool ok = false;
    EngineOptions options;  // when ok
    std::string problem;    // when not ok, one sentence
};

class EngineArgs {
public:
    static EngineOptionsParse parse(const CommandLine& line);
    static EngineOptionsParse parse(int argc, const char* const* argv);
    // For main(): writes "<program>: <problem>" to standard error and gives exit code 1.
    static int fail(const std::string& program, const std::string& problem);
};

}  // namespace engine
