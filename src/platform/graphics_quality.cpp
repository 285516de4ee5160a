/*
 * Reads one graphics preset from a JSON file and publishes its values through the getters.
 * set_preset checks the file's format and the whole entry into locals before it touches a member,
 * then switches the costly effect parts off if the renderer's name matches the file's list.
 * use_renderer stores that name and, once a preset has been set, runs set_preset again with the
 * remembered number and path, so the two may be called in either order.
 */
#include "platform/graphics_quality.h"

#include <cmath>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/text.h"

// The numbers match ClientSettings::Quality. The names are the keys looked up under "presets" in
// the file, so the two have to be renamed together.
const std::map<int, std::string>& GraphicsQuality::names() {
    static const std::map<int, std::string> NAMES = {{1, "low"}, {2, "medium"}, {3, "high"}};
    return NAMES;
}

namespace {

std::string map_text(const std::map<int, std::string>& map) {
    std::string out = "{";
    for (const auto& [number, name] : map) {
        // The opening brace alone has length 1; anything longer means an entry already stands and
        // needs a comma.
        if (out.size() > 1) out += ", ";
        out += std::to_string(number) + ": " + engine::Text::quoted(name);
    }
    return out + "}";
}

bool share(const engine::Json& entry, std::string_view key, double& out) {
    const engine::Json* value = entry.find(key);
    if (!value || !value->is_number()) return false;
    out = value->as_real();
    // NaN fails both comparisons. A value out of range has already been written to `out`, so
    // callers must pass a local and drop it on false.
    return out > 0 && out <= 1;
}

// A count's whole part within [1, most]; the fraction is dropped first.
bool count(const engine::Json& entry, std::string_view key, int most, int& out) {
    const engine::Json* value = entry.find(key);
    if (!value || !value->is_number()) return false;
    const double whole = std::trunc(value->as_real());
    // Checked as a double, since casting a number too big for int is undefined; the negated form
    // also refuses NaN. With `most` 8, 8.9 gives 8, while 0.9 becomes 0 and is refused.
    if (!(whole >= 1 && whole <= most)) return false;
    out = int(whole);
    return true;
}

// An optional yes or no: absent keeps `out` (true).
bool switch_of(const engine::Json& entry, std::string_view key, bool& out) {
    const engine::Json* value = entry.find(key);
    if (!value) return true;
    // A value that is there but is no boolean fails the whole preset, unlike an absent one.
    if (!value->is_bool()) return false;
    out = value->as_bool();
    return true;
}

// Whether `renderer` holds one of the words the presets file lists as software renderers.
bool software_renderer(const engine::Json& root, const std::string& renderer) {
    const engine::Json* names = root.find("software_renderers");
    if (renderer.empty() || !names || !names->is_array()) return false;
    const std::string lower = engine::Text::lower(renderer);
    for (const engine::Json& name : names->elements()) {
        // An empty word would be found in every name and make each renderer count as software, so
        // it is skipped.
        if (name.is_string() && !name.as_string().empty() &&
            lower.find(engine::Text::lower(name.as_string())) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

void GraphicsQuality::use_renderer(std::string_view renderer) {
    _renderer = std::string(renderer);
    // Before the first preset there is nothing to redo: the name waits for set_preset to read it.
    if (_preset != 0) set_preset(_preset, _path);
}

void GraphicsQuality::set_preset(int chosen, std::string_view path) {
    const auto found = names().find(chosen);
    if (found == names().end()) {
        engine::Log::error(
            engine::Text::format("GraphicsQuality: no preset %d (%s)", chosen, map_text(names())));
        return;
    }
    // When use_renderer calls, `path` is a view of _path; the copy gives the messages and the
    // assignment at the end a text of their own.
    const std::string shown(path);
    std::string problem;
    const std::optional<engine::Json> root = engine::Json::load_file(_paths.data(path), &problem);
    const engine::Json* version =
        root && root->is_object() ? root->find("format_version") : nullptr;
    // A missing or non-numeric version becomes 0, which differs from FORMAT_VERSION and is refused
    // below.
    const double format = version && version->is_number() ? version->as_real() : 0;
    if (!root || !root->is_object() || format != FORMAT_VERSION) {
        engine::Log::error(
            engine::Text::format("GraphicsQuality: %s is not format %d", shown, FORMAT_VERSION));
        return;
    }
    const engine::Json& entry = (*root)["presets"][found->second];
    double effects = 0;
    double particles = 0;
    int rows = 0;
    int sharper = 0;
    bool multisample = true;
    bool float_buffer = true;
    if (!entry.is_object() || !share(entry, "effects_scale", effects) ||
        !switch_of(entry, "effects_multisample", multisample) ||
        !switch_of(entry, "effects_float_buffer", float_buffer) ||
        !share(entry, "particle_density", particles) ||
        !count(entry, "big_figure_rows", BIG_ROWS, rows) ||
        !count(entry, "figure_sharper", MOST_SHARPER, sharper)) {
        engine::Log::error(engine::Text::format("GraphicsQuality: %s holds no whole preset %s",
                                                shown, found->second));
        return;
    }
    _effects_scale = effects;
    _particle_density = particles;
    _big_figure_rows = rows;
    _figure_sharper = sharper;
    const bool software = software_renderer(*root, _renderer);
    // Logged only on the change to software, so choosing another preset on the same renderer does
    // not repeat the line. The comparison needs the old _software, which is replaced after it.
    if (software && !_software) {
        engine::Log::progress(engine::Text::format(
            "GraphicsQuality: %s draws the effects without multisampling or the float buffer",
            _renderer));
    }
    _software = software;
    _effects_multisample = multisample && !software;
    _effects_float_buffer = float_buffer && !software;
    // Reached only on success, so use_renderer repeats the last preset that was read whole.
    _preset = chosen;
    _path = shown;
}
