/*
 * Turns a body's hair, beard, colours and skin into list indexes and back, through three forms: a
 * Json entry, an Outfit's fields and a text key. The lists come from the shared options and are
 * picked by the body's kind, so the body has to be set before hairs() or beards() can answer. The
 * second half reads the corpse table, stopping at the first bad row, and answers look and shade
 * queries from it.
 */
#include "content/character_look.h"

#include <algorithm>

#include "content/json_numbers.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

namespace {

// hairs() and beards() return references, so the empty answer has to outlive the call.
const std::vector<Json> NO_LIST;

// The search starts at 1 because index 0 is NONE. A name that is not text, not listed, or found
// just at index 0 comes back as NONE.
int index_in(const std::vector<Json>& list, const Json& name) {
    if (!name.is_string()) return CharacterLook::NONE;
    for (size_t i = 1; i < list.size(); ++i) {
        if (list[i].is_string() && list[i].as_string() == name.as_string()) return int(i);
    }
    return CharacterLook::NONE;
}

// Wraps both ways. With 5 entries, index 0 and step -1 give -1 % 5 = -1, which is lifted to 4. An
// empty list is answered first, as the remainder would divide by zero.
int turned(int index, int step, size_t length) {
    if (length == 0) return CharacterLook::NONE;
    const int n = int(length);
    const int m = (index + step) % n;
    return m < 0 ? m + n : m;
}

}  // namespace

// Stands in an empty object for null options, so a default-built look can still be asked for its
// lists.
const Json& CharacterLook::_options() const {
    static const Json EMPTY = Json::object();
    return options ? *options : EMPTY;
}

CharacterLook CharacterLook::of(const Json& entry, std::shared_ptr<const Json> opts) {
    CharacterLook look;
    look.options = std::move(opts);
    look.body = entry["body"].as_string();
    // index_in needs the list of this body's kind, so body and options are filled above.
    look.hair = index_in(look.hairs(), entry["hair"]);
    look.beard = index_in(look.beards(), entry["beard"]);
    look.hair_colour = int(JsonNumbers::whole(entry["hair_colour"]));
    // A beard without its own colour takes the hair's, which must therefore be read first.
    look.beard_colour = entry.has("beard_colour") ? int(JsonNumbers::whole(entry["beard_colour"]))
                                                  : look.hair_colour;
    // Tones are shifted by one to leave 0 for OWN_SKIN: tone 2 in the entry becomes skin 3.
    look.skin = entry["own_skin"].as_bool() ? OWN_SKIN : int(JsonNumbers::whole(entry["skin"])) + 1;
    return look;
}

// The inverse of as_outfit. Gives nullopt when an index falls outside this body's lists or when
// emblem or wrist is set.
std::optional<CharacterLook> CharacterLook::of_outfit(const Outfit& outfit,
                                                      const std::string& body_name,
                                                      std::shared_ptr<const Json> opts) {
    CharacterLook look;
    look.options = std::move(opts);
    look.body = body_name;
    look.hair = outfit.head;
    look.beard = outfit.body;
    look.hair_colour = outfit.legs;
    look.beard_colour = outfit.feet;
    look.skin = outfit.skin;
    if (!look.is_valid() || outfit.emblem != 0 || outfit.wrist != 0) return std::nullopt;
    return look;
}

// The text after the last underscore, so "a_b_c" gives "c"; a body without one is its own kind.
std::string CharacterLook::kind() const {
    const size_t at = body.rfind('_');
    return at == std::string::npos ? body : body.substr(at + 1);
}

const std::vector<Json>& CharacterLook::hairs() const {
    const Json* list = _options().find("hair_" + kind());
    return list ? list->elements() : NO_LIST;
}

const std::vector<Json>& CharacterLook::beards() const {
    const Json* list = _options().find("beard_" + kind());
    return list ? list->elements() : NO_LIST;
}

const std::vector<Json>& CharacterLook::hair_colours() const {
    return _options()["hair_colours"].elements();
}

// The own-skin swatch goes first so that positions here match the skin field: tone 0 sits at index
// 1.
std::vector<std::array<double, 3>> CharacterLook::skins() const {
    std::vector<std::array<double, 3>> out;
    out.push_back({OWN_SKIN_SWATCH[0], OWN_SKIN_SWATCH[1], OWN_SKIN_SWATCH[2]});
    for (const Json& tone : _options()["skin"]["tones"].elements()) {
        out.push_back({JsonNumbers::real(tone.at(0)), JsonNumbers::real(tone.at(1)),
                       JsonNumbers::real(tone.at(2))});
    }
    return out;
}

// With no beard list, beard must be 0; an empty hair list or colour list makes every look invalid.
// Skin has one value more than there are tones, so 4 tones allow 0 to 4.
bool CharacterLook::is_valid() const {
    const int hair_count = int(hairs().size());
    const int beard_count = int(beards().size());
    const int colours = int(hair_colours().size());
    const int skin_count = int(_options()["skin"]["tones"].size()) + 1;
    const bool hair_ok = hair >= 0 && hair < hair_count;
    const bool beard_ok = beard_count == 0 ? beard == 0 : beard >= 0 && beard < beard_count;
    return hair_ok && beard_ok && hair_colour >= 0 && hair_colour < colours && beard_colour >= 0 &&
           beard_colour < colours && skin >= 0 && skin < skin_count;
}

Outfit CharacterLook::as_outfit(int look_type) const {
    Outfit outfit;
    outfit.look_type = look_type;
    outfit.head = hair;
    outfit.body = beard;
    outfit.legs = hair_colour;
    outfit.feet = beard_colour;
    outfit.emblem = 0;
    outfit.wrist = 0;
    outfit.skin = skin;
    return outfit;
}

std::string CharacterLook::key() const {
    return Text::format("%s:%d:%d:%d:%d:%d", body, hair, beard, hair_colour, beard_colour, skin);
}

std::string CharacterLook::hair_piece() const {
    if (hair == NONE || hair < 0 || size_t(hair) >= hairs().size()) return "";
    return hairs()[size_t(hair)].as_string();
}

std::string CharacterLook::beard_piece() const {
    if (beard == NONE || beard < 0 || size_t(beard) >= beards().size()) return "";
    return beards()[size_t(beard)].as_string();
}

void CharacterLook::turn_hair(int step) { hair = turned(hair, step, hairs().size()); }
void CharacterLook::turn_beard(int step) { beard = turned(beard, step, beards().size()); }

// Undoes the shift made in of(): skin 3 is written as 2. Own skin is written as 0 plus the
// own_skin flag, which of() tests before the number. The colour of a NONE piece is left out, so it
// does not survive a round trip.
Json CharacterLook::as_look() const {
    Json look = Json::object();
    look.set("body", Json::string(body));
    look.set("skin", Json::integer(std::max(skin - 1, 0)));
    if (skin == OWN_SKIN) look.set("own_skin", Json::boolean(true));
    if (hair != NONE) {
        look.set("hair", Json::string(hair_piece()));
        look.set("hair_colour", Json::integer(hair_colour));
    }
    if (beard != NONE) {
        look.set("beard", Json::string(beard_piece()));
        look.set("beard_colour", Json::integer(beard_colour));
    }
    return look;
}

// ---------------------------------------------------------------------------------------------
// CorpseLooks

std::unique_ptr<CorpseLooks> CorpseLooks::load_from(const std::string& path) {
    std::string problem;
    auto root = Json::load_file(path, &problem);
    // A file that did not load goes on as an empty Json, which from_json refuses with its format
    // message.
    return from_json(root ? *root : Json(), path);
}

std::unique_ptr<CorpseLooks> CorpseLooks::from_json(const Json& root, const std::string& path) {
    auto table = std::make_unique<CorpseLooks>();
    const Json& format = root["format"];
    if (!root.is_object() || !format.is_number() || format.as_real() != FORMAT_VERSION ||
        !root["corpses"].is_object()) {
        table->problem = Text::format("%s is not a corpse table of format %d", path, FORMAT_VERSION);
        return table;
    }
    for (const auto& [key, value] : root["corpses"].members()) {
        // At most nine digits keeps std::stoi below within an int: 999999999 fits. Signs and
        // blanks fail the digit test.
        bool whole = !key.empty() && key.size() <= 9;
        for (char ch : key) whole = whole && ch >= '0' && ch <= '9';
        const bool pair = JsonNumbers::is_pair(value) && JsonNumbers::whole(value.at(0)) >= 1 &&
                          JsonNumbers::whole(value.at(1)) >= 0;
        if (!whole || !pair) {
            table->problem = Text::format("%s: corpse %s is not [look type, stage]", path, key);
            return table;
        }
        table->_looks[std::stoi(key)] =
            Look{int(JsonNumbers::whole(value.at(0))), int(JsonNumbers::whole(value.at(1)))};
    }
    return table;
}

CorpseLooks::Look CorpseLooks::look_of(int item_type_id) const {
    auto it = _looks.find(item_type_id);
    return it == _looks.end() ? Look{} : it->second;
}

double CorpseLooks::shade_of(int stage) {
    // Stage 7 is clamped to index 3 and draws at 0.4; a negative stage draws as stage 0.
    const int last = int(std::size(SHADES)) - 1;
    return SHADES[std::clamp(stage, 0, last)];
}
