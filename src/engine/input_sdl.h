#pragma once
// Turns the platform's events into InputEvents (engine sources only): key names from the fixed
// table, code points from typed UTF-8, finger ids into small finger indices, touch positions
// into window pixels, and touch-made mouse events marked as such.

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <vector>

#include "engine/input.h"

namespace engine {

class SdlInputTranslator {
public:
    static constexpr size_t MAX_FINGERS = 16;
    // Appends what `e` means (nothing for events that are not input); window size for touches.
    void translate(const SDL_Event& e, int window_w, int window_h, const Input& state,
                   std::vector<InputEvent>& out);

    // The reverse, for tests of the whole path: the platform event that means `e`; false for
    // gestures (they are derived, never sent by the platform).
    static bool to_platform(const InputEvent& e, int window_w, int window_h, uint32_t window_id,
                            SDL_Event& out);

private:
    int finger_index(SDL_FingerID id, bool allocate);
    void release(SDL_FingerID id);
    std::vector<std::pair<SDL_FingerID, int>> _fingers;
};

}  // namespace engine
