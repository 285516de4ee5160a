#pragma once
// The player's options, kept in the "options" section of the settings file: walking, picture
// quality, frame rate, vsync, lights, full screen, loot sound and key, touch and click
// behaviour, graphics preset. Loading never fails: a bad value is logged and keeps its default.
// Saving follows the settings file's rule (only this section changes, atomically).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/launch_options.h"

namespace engine {
class FrameLoop;
}
class GraphicsQuality;

// What the applied settings reach: the loop, the graphics preset, the window's vsync and full
// screen and the texture quality cap. A target left unset (no window, a window whose size the
// command line gives) is skipped.
struct SettingsTargets {
    engine::FrameLoop* loop = nullptr;
    GraphicsQuality* graphics = nullptr;
    std::function<void(bool)> set_vsync;
    std::function<void(int)> set_texture_density;
    std::function<void(bool)> set_fullscreen;  // full screen, else a maximised window
};

class ClientSettings {
public:
    enum Quality { LOW = 1, MEDIUM = 2, HIGH = 3 };

    static constexpr std::string_view SECTION = "options";
    static constexpr int DEFAULT_FPS = 60;
    static constexpr int UNLIMITED_FPS = 0;
    static constexpr int FPS_LIMITS[] = {30, 60, 120, UNLIMITED_FPS};
    static constexpr int UNFOCUSED_FPS = 15;
    static constexpr int LOOT_VOLUMES[] = {0, 25, 50, 100};
    // No key, Space, Tab (the engine's key code for it) and G, as the settings file keeps them:
    // G is kept as 71, its capital letter, while a key event carries the key's own code, so a
    // kept loot key is compared with the keys by its name (`loot_key_name`).
    static constexpr int TAB_KEY_CODE = 9;
    static constexpr int LOOT_KEYS[] = {0, 32, TAB_KEY_CODE, 71};
    static constexpr std::string_view LOOT_KEY_NAMES[] = {"", "Space", "Tab", "G"};
    // The key name of a kept loot key ("" for no key or a value that is none of LOOT_KEYS).
    static std::string_view loot_key_name(int kept);
    static constexpr std::string_view OVERRIDES[] = {"--smart-walk", "--vsync", "--lights",
                                                     "--graphics"};

    // One kept key: its name and, for an integer key, the values it may hold.
    struct Key {
        std::string_view name;
        bool ClientSettings::*flag = nullptr;   // a boolean key
        int ClientSettings::*number = nullptr;  // an integer key
        std::vector<int> allowed;
    };
    static const std::vector<Key>& kept();  // in the order of writing

    bool smart_walk = false;
    int texture_quality = HIGH;
    int fps_limit = DEFAULT_FPS;
    bool vsync = false;
    bool lights = true;
    bool fullscreen = false;
    int loot_volume = 100;
    bool double_tap_use = false;
    bool attack_on_click = false;
    int loot_key = 0;
    bool map_walk = true;
    int graphics = MEDIUM;

    static ClientSettings load_from(const std::string& path);
    std::string save(const std::string& path) const;  // "" or the system's error text
    void override_with(const LaunchOptions& options, const std::vector<std::string>& arguments);
    int max_fps(bool focused) const;
    void apply_to_engine(bool focused, const SettingsTargets& targets) const;
};
