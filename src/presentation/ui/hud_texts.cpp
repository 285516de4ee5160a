/*
 * Reads the JSON file of screen texts and serves it by section and key. Lookups do not fail: a
 * missing or wrongly typed entry comes back as an empty text, list or section, and only a missing
 * top-level section is logged.
 */
#include "presentation/ui/hud_texts.h"

#include <optional>

#include "engine/log.h"

using engine::Json;

std::string HudTextSection::text(std::string_view key) const {
    const Json* value = _table.find(key);
    return value && value->is_string() ? value->as_string() : std::string();
}

std::string HudTextSection::fill(std::string_view key,
                                 std::initializer_list<engine::TextArg> values) const {
    return engine::Text::fill(text(key), values);
}

// Elements that are not texts are left out, so those after them move up; a caller that picks by
// index, as the launcher does with its months, needs a list of texts only.
std::vector<std::string> HudTextSection::list(std::string_view key) const {
    std::vector<std::string> out;
    const Json* value = _table.find(key);
    if (!value) return out;
    for (const Json& element : value->elements())
        if (element.is_string()) out.push_back(element.as_string());
    return out;
}

// Unlike HudTexts::section(), a missing nested section is not logged.
HudTextSection HudTextSection::section(std::string_view key) const {
    const Json* value = _table.find(key);
    return value && value->is_object() ? HudTextSection(*value) : HudTextSection();
}

// A failed load still gives an object, with `problem` set and no sections, so later lookups yield
// empty texts.
std::unique_ptr<HudTexts> HudTexts::load_from(const engine::Paths& paths, std::string_view path) {
    std::string reason;
    std::optional<Json> parsed = Json::load_file(paths.data(path), &reason);
    if (!parsed) {
        auto texts = std::make_unique<HudTexts>();
        texts->problem = engine::Text::format("%s is not a JSON object", path);
        return texts;
    }
    return from_json(*parsed, path);
}

// Takes JSON that is already parsed and makes the same object check, so both ways in report the
// same problem.
std::unique_ptr<HudTexts> HudTexts::from_json(const Json& file, std::string_view path) {
    auto texts = std::make_unique<HudTexts>();
    if (!file.is_object()) {
        texts->problem = engine::Text::format("%s is not a JSON object", path);
        return texts;
    }
    texts->_sections = file;
    return texts;
}

HudTextSection HudTexts::section(std::string_view name) const {
    const Json* value = _sections.find(name);
    if (!value || !value->is_object()) {
        engine::Log::error(engine::Text::format("HUD texts: no section %s", name));
        return HudTextSection();
    }
    return HudTextSection(*value);
}

std::vector<std::string> HudTexts::section_names() const {
    std::vector<std::string> out;
    for (const Json::Member& m : _sections.members()) out.push_back(m.first);
    return out;
}
