/*
 * Loads, checks and saves the player's options by walking one table, kept(), that ties a name in
 * the file to a member of ClientSettings and to the values it may hold. load_from starts from the
 * defaults and takes over what passes the table's check; save writes every row back. override_with
 * lays command-line values over those already in the object, so it has to come after load_from,
 * and apply_to_engine hands the result to the targets.
 */
#include "platform/client_settings.h"

#include <algorithm>

#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/key_file.h"
#include "engine/log.h"
#include "engine/text.h"
#include "platform/graphics_quality.h"
#include "platform/settings_file.h"

namespace {

std::vector<int> values_of(const int* values, size_t count) {
    return std::vector<int>(values, values + count);
}

std::string allowed_text(const ClientSettings::Key& key) {
    if (key.flag) return "[true, false]";
    std::string out = "[";
    for (size_t i = 0; i < key.allowed.size(); i++) {
        if (i) out += ", ";
        out += std::to_string(key.allowed[i]);
    }
    return out + "]";
}

}  // namespace

const std::vector<ClientSettings::Key>& ClientSettings::kept() {
    using C = ClientSettings;
    // A row sets exactly one of the two member pointers: save takes a row without a flag as a
    // number and would otherwise follow a null pointer. A new option needs a row here to be loaded
    // or saved at all.
    static const std::vector<Key> KEPT = {
        {"smart_walk", &C::smart_walk, nullptr, {}},
        {"texture_quality", nullptr, &C::texture_quality, {LOW, MEDIUM, HIGH}},
        {"fps_limit", nullptr, &C::fps_limit, values_of(FPS_LIMITS, std::size(FPS_LIMITS))},
        {"vsync", &C::vsync, nullptr, {}},
        {"lights", &C::lights, nullptr, {}},
        {"fullscreen", &C::fullscreen, nullptr, {}},
        {"loot_volume", nullptr, &C::loot_volume, values_of(LOOT_VOLUMES, std::size(LOOT_VOLUMES))},
        {"double_tap_use", &C::double_tap_use, nullptr, {}},
        {"attack_on_click", &C::attack_on_click, nullptr, {}},
        {"loot_key", nullptr, &C::loot_key, values_of(LOOT_KEYS, std::size(LOOT_KEYS))},
        {"map_walk", &C::map_walk, nullptr, {}},
        {"graphics", nullptr, &C::graphics, {LOW, MEDIUM, HIGH}},
    };
    return KEPT;
}

ClientSettings ClientSettings::load_from(const std::string& path) {
    ClientSettings settings;
    // A kill in the middle of a save leaves its temporary beside the file: it goes at the start,
    // not only at the next save (which a game that only reads may never make).
    engine::Files::remove_dead_temporaries(path);
    if (!engine::Files::exists(path)) return settings;  // no file: the defaults, silently
    engine::KeyFile file;
    int left_out = 0;
    const std::string reason = SettingsFile::read(path, file, &left_out);
    if (!reason.empty() && file.empty() && left_out == 0) return settings;  // unreadable
    // A file that does not parse: the options that still read count, the others keep their
    // defaults.
    if (!reason.empty())
        engine::Log::error(engine::Text::format(
            "Client settings: %s cannot be read whole (%s); lines left out: %d", path, reason,
            left_out));
    // The table drives the walk, so a name in the file that has no row is passed over without a
    // log line.
    for (const Key& key : kept()) {
        const engine::KeyValue* value = file.get(SECTION, key.name);
        if (!value) continue;
        if (key.flag && value->is_bool()) {
            settings.*(key.flag) = value->as_bool();
            continue;
        }
        // The value must match the list before it is cast to int, so nothing is narrowed
        // unchecked. A kept fps_limit of 45 is logged and leaves the default of 60.
        if (key.number && value->is_int() &&
            std::find(key.allowed.begin(), key.allowed.end(), value->as_int()) !=
                key.allowed.end()) {
            settings.*(key.number) = int(value->as_int());
            continue;
        }
        engine::Log::error(engine::Text::format("Client settings: %s holds %s = %s, not one of %s",
                                                path, key.name, value->write(), allowed_text(key)));
    }
    return settings;
}

// Writes the current values, so whatever override_with has put in goes to the file too.
std::string ClientSettings::save(const std::string& path) const {
    return SettingsFile::update(path, [this](engine::KeyFile& file) {
        for (const Key& key : kept()) {
            if (key.flag) {
                file.set(SECTION, key.name, this->*(key.flag));
            } else {
                file.set(SECTION, key.name, this->*(key.number));
            }
        }
    });
}

void ClientSettings::override_with(const LaunchOptions& options,
                                   const std::vector<std::string>& arguments) {
    // The record has a value for each of these options whether or not it was given, so the
    // arguments are searched for the names. Without that, a plain start would replace the loaded
    // vsync with the launch default.
    for (const std::string& argument : arguments) {
        const std::string_view name = std::string_view(argument).substr(0, argument.find('='));
        if (name == "--smart-walk") smart_walk = options.smart_walk;
        if (name == "--vsync") vsync = options.vsync;
        if (name == "--lights") lights = options.lights;
        if (name == "--graphics") graphics = options.graphics;
    }
    // Lifts the player's cap for a frame-rate log; max_fps still holds an unfocused window to 15.
    if (!options.fps_log.empty()) fps_limit = UNLIMITED_FPS;
}

// The two arrays are paired by index. This checks their lengths; their order has to be kept in
// step by hand.
static_assert(std::size(ClientSettings::LOOT_KEYS) == std::size(ClientSettings::LOOT_KEY_NAMES));

std::string_view ClientSettings::loot_key_name(int kept) {
    for (size_t i = 0; i < std::size(LOOT_KEYS); ++i)
        if (LOOT_KEYS[i] == kept) return LOOT_KEY_NAMES[i];
    return "";
}

int ClientSettings::max_fps(bool focused) const {
    if (focused) return fps_limit;
    // UNLIMITED_FPS is 0, so std::min would choose it over 15 and leave the background window
    // uncapped. A limit of 30 gives 15 through the line below.
    if (fps_limit == UNLIMITED_FPS) return UNFOCUSED_FPS;
    return std::min(fps_limit, UNFOCUSED_FPS);
}

void ClientSettings::apply_to_engine(bool focused, const SettingsTargets& targets) const {
    if (targets.loop) targets.loop->set_fps_cap(max_fps(focused));
    if (targets.set_vsync) targets.set_vsync(vsync);
    if (targets.set_texture_density) targets.set_texture_density(texture_quality);
    // set_preset reads the presets file on each call, so every apply with this target costs a file
    // read.
    if (targets.graphics) targets.graphics->set_preset(graphics);
    if (targets.set_fullscreen) targets.set_fullscreen(fullscreen);
}
