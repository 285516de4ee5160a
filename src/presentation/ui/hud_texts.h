#pragma once
// The words of every screen ("data/ui/texts.json"), one section a screen; views take their
// section once at setup and look their words up by key. Texts with holes ("%s", "%d") are
// filled by the engine's template filling, never used as a format: a text with fewer holes
// than values fills what it has and ignores the rest, one with more keeps the unfilled holes.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files.h"
#include "engine/json.h"
#include "engine/text.h"

// One section: texts, lists of texts and nested sections, as the file holds them.
class HudTextSection {
public:
    HudTextSection() : _table(engine::Json::object()) {}
    explicit HudTextSection(engine::Json table) : _table(std::move(table)) {}

    std::string text(std::string_view key) const;  // "" when the key holds no text
    bool has(std::string_view key) const { return _table.has(key); }
    // The text of the key with its holes filled by the values.
    std::string fill(std::string_view key, std::initializer_list<engine::TextArg> values) const;
    std::vector<std::string> list(std::string_view key) const;  // the texts of a list
    HudTextSection section(std::string_view key) const;         // a nested object, or empty
    const engine::Json& json() const { return _table; }
    size_t size() const { return _table.size(); }

private:
    engine::Json _table;
};

class HudTexts {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/ui/texts.json";

    std::string problem;  // the file is missing or not a JSON object

    static std::unique_ptr<HudTexts> load_from(const engine::Paths& paths,
                                               std::string_view path = DEFAULT_PATH);
    static std::unique_ptr<HudTexts> from_json(const engine::Json& file, std::string_view path);
    // The section; a name the file lacks logs "HUD texts: no section %s" and gives an empty one.
    HudTextSection section(std::string_view name) const;
    std::vector<std::string> section_names() const;

private:
    engine::Json _sections = engine::Json::object();
};
