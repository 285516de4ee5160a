// The build's features, compiled once per kind of program: the development programs take the
// build's options; the packaged ones are compiled with the "template" feature on.

#include "engine/os.h"

namespace engine {

bool Os::has_feature(std::string_view name) {
    if (name == "mobile") return GAME_FEATURE_MOBILE;
    if (name == "beta") return GAME_FEATURE_BETA;
    if (name == "template") return GAME_FEATURE_TEMPLATE;
    return false;
}

}  // namespace engine
