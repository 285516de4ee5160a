/*
 * Turns one section of the HUD texts file into a key-to-text table. A caller gets a table object
 * back even when loading fails, and looks the words up in it later.
 */
#include "session/login_texts.h"

#include "engine/json.h"
#include "engine/log.h"
#include "engine/text.h"

std::unique_ptr<LoginTexts> LoginTexts::load_from(const engine::Paths& paths,
                                                  std::string_view path) {
    auto texts = std::make_unique<LoginTexts>();
    std::string problem;
    const std::optional<engine::Json> root = engine::Json::load_file(paths.data(path), &problem);
    if (!root || !root->is_object()) {
        texts->problem = engine::Text::format("%s is not a JSON object", path);
        return texts;
    }
    const engine::Json* section = root->find(SECTION);
    // A missing section leaves `problem` empty, so a caller that tests only `problem` carries on
    // with no texts.
    if (!section || !section->is_object()) {
        engine::Log::error(engine::Text::format("HUD texts: no section %s", SECTION));
        return texts;
    }
    for (const engine::Json::Member& member : section->members()) {
        if (member.second.is_string()) texts->_texts[member.first] = member.second.as_string();
    }
    return texts;
}

// An empty result can also mean a text stored as empty; has() tells the two apart.
std::string LoginTexts::text(std::string_view key) const {
    const auto found = _texts.find(std::string(key));
    return found == _texts.end() ? std::string() : found->second;
}
