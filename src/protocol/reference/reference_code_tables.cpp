/*
 * Loads JSON tables and answers lookups from them: number codes to kinds of effect, missile, aura
 * and floating text, spell words to spell names and back, and spell names to their choices. Each
 * load_from goes through the shared helpers below, and a malformed entry makes it log and return
 * nothing instead of a partly filled table. The lookups answer an unknown key with a fallback
 * value. Those that take a number code also warn once per code, and remember it in a set, so they
 * change the object they are called on.
 */
#include "protocol/reference/reference_code_tables.h"

#include <climits>
#include <cmath>

#include "engine/files.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/text.h"

using engine::Json;
using engine::Log;
using engine::Text;

namespace {

// The file parsed as JSON; nothing (after logging "cannot read") when it cannot be read. A text
// that is not JSON gives null, which the callers refuse as a table without its keys.
std::optional<Json> read_json(const std::string& path, std::string_view component) {
    engine::FileRead file = engine::Files::read_all(path);
    if (!file.ok) {
        Log::error(Text::format("%s: cannot read %s (%s)", component, path,
                                engine::Files::reason_of(file.error)));
        return std::nullopt;
    }
    std::string problem;
    std::optional<Json> json = Json::parse(file.bytes, &problem);
    return json ? std::move(*json) : Json();
}

// The object `key` of the JSON file; nothing (after logging why) when the file cannot be read or
// holds no such table.
std::optional<Json> read_table(const std::string& path, std::string_view component,
                               std::string_view key) {
    const std::optional<Json> root = read_json(path, component);
    if (!root) return std::nullopt;
    const Json* table = root->find(key);
    if (!table || !table->is_object()) {
        Log::error(Text::format("%s: %s has no \"%s\" table", component, path, key));
        return std::nullopt;
    }
    // Returned as a copy, because the table is part of root, which is destroyed on return.
    return *table;
}

// A code key: an optional sign and digits, fitting an int.
bool parse_code(std::string_view key, int& out) {
    size_t i = 0;
    bool negative = false;
    if (i < key.size() && (key[i] == '+' || key[i] == '-')) negative = key[i++] == '-';
    // Refuses an empty key and a lone sign.
    if (i == key.size()) return false;
    int64_t v = 0;
    for (; i < key.size(); ++i) {
        if (key[i] < '0' || key[i] > '9') return false;
        v = v * 10 + (key[i] - '0');
        // Stopping here keeps v far from overflowing, however many digits follow. One more than
        // INT_MAX is let through because it is the size of INT_MIN.
        if (v > int64_t(INT_MAX) + 1) return false;
    }
    v = negative ? -v : v;
    // Settles the case left open above: "-2147483648" is accepted, while "2147483648" is refused.
    if (v > INT_MAX || v < INT_MIN) return false;
    out = int(v);
    return true;
}

// Reads one code -> kind map; false after logging its first bad entry.
template <typename Vocabulary>
bool read_codes(const Json& table, const std::string& path, std::string_view component,
                std::string_view word, std::map<int, int>& out) {
    for (const Json::Member& m : table.members()) {
        int code = 0;
        // A value that is not a string gets -1, so it is refused together with names that yield a
        // negative kind.
        int kind = m.second.is_string() ? Vocabulary::kind_named(m.second.as_string()) : -1;
        if (!parse_code(m.first, code) || kind < 0) {
            Log::error(
                Text::format("%s: %s has a malformed %s %s", component, path, word, m.first));
            return false;
        }
        // Different spellings of one number share an entry: "7", "+7" and "07" all set code 7, and
        // the last one read stays. After a failure the map keeps what was read so far, so the
        // callers give up their table.
        out[code] = kind;
    }
    return true;
}

constexpr std::string_view EFFECTS = "Reference effect codes";
constexpr std::string_view WORDS = "Reference spell words";
constexpr std::string_view CHOICES = "Reference spell choices";
constexpr std::string_view COLOURS = "Reference text colours";

}  // namespace

std::optional<ReferenceEffectCodes> ReferenceEffectCodes::load_from(const std::string& path) {
    // The whole file is read here, not a single table, because three tables come from it.
    std::optional<Json> root = read_json(path, EFFECTS);
    if (!root) return std::nullopt;
    const Json* effects = root->find("effects");
    const Json* missiles = root->find("missiles");
    const Json* auras = root->find("auras");
    if (!effects || !effects->is_object() || !missiles || !missiles->is_object()) {
        Log::error(
            Text::format("%s: %s has no \"effects\" and \"missiles\" tables", EFFECTS, path));
        return std::nullopt;
    }
    ReferenceEffectCodes t;
    if (!read_codes<MagicEffect>(*effects, path, EFFECTS, "effect", t._effects) ||
        !read_codes<Missile>(*missiles, path, EFFECTS, "missile", t._missiles)) {
        return std::nullopt;
    }
    // An "auras" that is not an object counts as absent: only "effects" and "missiles" must be.
    if (auras && auras->is_object() &&
        !read_codes<CreatureAura>(*auras, path, EFFECTS, "aura", t._auras)) {
        return std::nullopt;
    }
    return t;
}

int ReferenceEffectCodes::lookup(const std::map<int, int>& table, std::set<int>& warned,
                                 const char* word, int code) {
    auto it = table.find(code);
    if (it != table.end()) return it->second;
    // insert() reports true only for a code not yet in the set, so a code that keeps arriving is
    // logged once. The caller passes a set per table, so effect 5 and missile 5 each get their own
    // warning.
    if (warned.insert(code).second) {
        Log::warning(Text::format("%s: %s %d is not in %s", EFFECTS, word, code, DEFAULT_PATH));
    }
    return UNKNOWN;
}

int ReferenceEffectCodes::effect_of(int code) {
    return lookup(_effects, _warned_effects, "effect", code);
}

int ReferenceEffectCodes::missile_of(int code) {
    return lookup(_missiles, _warned_missiles, "missile", code);
}

int ReferenceEffectCodes::aura_of(int code) {
    return lookup(_auras, _warned_auras, "aura", code);
}

std::optional<ReferenceSpellWords> ReferenceSpellWords::load_from(const std::string& path) {
    const std::optional<Json> words = read_table(path, WORDS, "words");
    if (!words) return std::nullopt;
    ReferenceSpellWords t;
    for (const Json::Member& m : words->members()) {
        if (m.first.empty() || !m.second.is_string()) {
            Log::error(Text::format("%s: %s has a malformed entry %s", WORDS, path, m.first));
            return std::nullopt;
        }
        // Kept in two forms: a list that words_in and words_of walk through, and a keyed one for
        // the exact lookup in name_of.
        t._words.emplace_back(m.first, m.second.as_string());
        t._spell_of.emplace(m.first, m.second.as_string());
    }
    return t;
}

// Finds which spell words a spoken text begins with, or gives an empty string. With "ab" and "ab
// cd" in the table, the text ' AB cd "x' is trimmed and lowered to 'ab cd "x'; both entries match
// its start, the longer one wins, and the rest, ' "x', is allowed, so the result is "ab cd".
std::string ReferenceSpellWords::words_in(std::string_view text) const {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    size_t last = text.find_last_not_of(' ');
    std::string said = Text::lower(text.substr(first, last - first + 1));
    const std::string* best = nullptr;
    for (const auto& entry : _words) {
        const std::string& w = entry.first;
        // Only the text is lowered, so a table entry matches only if it is written in lower case.
        if (said.compare(0, w.size(), w) == 0 && (!best || w.size() > best->size())) best = &w;
    }
    if (!best) return "";
    std::string_view rest = std::string_view(said).substr(best->size());
    // After the words there may be nothing, or a space and a quote that open a parameter. The
    // longest match alone is tested: "ab cde" leaves "e" after "ab cd" and gives nothing, without
    // falling back to "ab".
    if (rest.empty() || rest.substr(0, 2) == " \"") return *best;
    return "";
}

std::string ReferenceSpellWords::words_of(std::string_view spell_name) const {
    // Loading accepts an empty spell name, so without this test an empty argument could match such
    // an entry.
    if (spell_name.empty()) return "";
    for (const auto& entry : _words) {
        // When several words lead to the same spell, the first in the list is returned.
        if (entry.second == spell_name) return entry.first;
    }
    return "";
}

std::string ReferenceSpellWords::name_of(std::string_view words) const {
    // The match is exact, so the words should be in the form words_in returns, with no parameter
    // after them.
    auto it = _spell_of.find(std::string(words));
    return it == _spell_of.end() ? std::string() : it->second;
}

std::optional<ReferenceSpellChoices> ReferenceSpellChoices::load_from(const std::string& path) {
    const std::optional<Json> choices = read_table(path, CHOICES, "choices");
    if (!choices) return std::nullopt;
    ReferenceSpellChoices t;
    for (const Json::Member& spell : choices->members()) {
        if (!spell.second.is_array()) {
            Log::error(Text::format("%s: %s has a malformed spell %s", CHOICES, path, spell.first));
            return std::nullopt;
        }
        std::vector<SpellChoice> list;
        for (const Json& c : spell.second.elements()) {
            const Json* name = c.find("name");
            const Json* look = c.find("look_type");
            // A look type beyond an int's range cannot be an outfit: refused like a non-number.
            bool ok = c.is_object() && name && name->is_string() && !name->as_string().empty() &&
                      look && look->is_number() && std::isfinite(look->as_real()) &&
                      std::trunc(look->as_real()) >= double(INT_MIN) &&
                      std::trunc(look->as_real()) <= double(INT_MAX);
            // One bad choice refuses the whole file, not just its spell.
            if (!ok) {
                Log::error(Text::format("%s: %s has a malformed choice %s of %s", CHOICES, path,
                                        c.dump(), spell.first));
                return std::nullopt;
            }
            // A look type with a fraction is cut towards zero, so 128.9 becomes 128. The range
            // test above has to come first, because converting a double that does not fit an int
            // is undefined.
            int look_type =
                look->is_integer() ? int(look->as_int()) : int(std::trunc(look->as_real()));
            list.emplace_back(name->as_string(), look_type);
        }
        // A spell with an empty array is stored with an empty list, which of() returns just as it
        // does for an unknown spell.
        t._choices[spell.first] = std::move(list);
    }
    return t;
}

std::vector<SpellChoice> ReferenceSpellChoices::of(std::string_view spell_name) const {
    auto it = _choices.find(spell_name);
    return it == _choices.end() ? std::vector<SpellChoice>() : it->second;
}

std::optional<ReferenceTextColors> ReferenceTextColors::load_from(const std::string& path) {
    const std::optional<Json> colours = read_table(path, COLOURS, "colours");
    if (!colours) return std::nullopt;
    ReferenceTextColors t;
    if (!read_codes<FloatingText>(*colours, path, COLOURS, "entry", t._kinds)) return std::nullopt;
    return t;
}

FloatingText::Kind ReferenceTextColors::kind_of(int color) {
    auto it = _kinds.find(color);
    // The cast undoes the storage as int; read_codes let in no negative kind.
    if (it != _kinds.end()) return FloatingText::Kind(it->second);
    // The warning appears once for a colour, but each call with it still gets PLAIN, so the text
    // can always be shown as some kind.
    if (_warned.insert(color).second) {
        Log::warning(Text::format("%s: colour %d is not in %s", COLOURS, color, DEFAULT_PATH));
    }
    return FloatingText::Kind::PLAIN;
}
