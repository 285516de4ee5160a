/*
 * Loads the table that decides which splash a hit throws, in which colours and from which point of
 * the body, and answers lookups on it. Loading checks both files' formats first, then fills the
 * maps in an order that matters: profiles come before everything that names one, and wound parts
 * before the models that use them. The first fault ends the load with its reason in `problem`, so
 * that field has to be looked at before the table is relied on. Lookups then go by name through
 * those maps; the pointers they return point into the table and last no longer than it does.
 */
#include "content/blood_splashes.h"

#include <algorithm>
#include <cmath>

#include "content/colour_text.h"
#include "content/json_numbers.h"
#include "engine/json.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

namespace {

// A decimal whole number as written in a key, up to the largest item id.
bool item_key(const std::string& key, int& out) {
    // Six digits at most keep std::stoi within an int, so it cannot throw for range; 65536 is
    // still parsed and then turned down by the last line.
    if (key.empty() || key.size() > 6) return false;
    // Signs, spaces and points are refused here, so the number is never negative and std::stoi
    // always finds digits. Leading zeros pass: "007" is item 7.
    if (!std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    out = std::stoi(key);
    return out <= 65535;
}

// Lets a message show a value of the wrong type: strings appear bare, anything else as its JSON
// text.
std::string shown(const Json& v) {
    return v.is_string() ? v.as_string() : v.dump();
}

// One profile entry by the profile rules; "" when sound, else the reason.
std::string read_profile(const std::string& name, const Json& entry, BloodSplashTable::Profile& p) {
    // On a refusal the profile may be half filled, so the caller stores it only when the reason is
    // empty.
    if (!entry.is_object()) return Text::format("profile %s is no table", name);
    p.name = name;
    const Json& draw = entry["draw"];
    int draw_index = -1;
    // The place in DRAW_NAMES is cast straight to Draw, so the two must keep the same order. The
    // entry is lowered before comparing, so its capitals do not matter, but the names in the list
    // must be lower case.
    for (int i = 0; i < int(std::size(BloodSplashTable::DRAW_NAMES)); ++i)
        if (draw.is_string() && Text::lower(draw.as_string()) == BloodSplashTable::DRAW_NAMES[i])
            draw_index = i;
    if (draw_index < 0) return Text::format("profile %s draws no %s", name, shown(draw));
    p.draw = BloodSplashTable::Draw(draw_index);

    // The numbers each profile needs, plus those of its own way of drawing: a slash must also give
    // its three, a jet its two, a pool or drip none.
    std::vector<std::string_view> numbers(std::begin(BloodSplashTable::PROFILE_NUMBERS),
                                          std::end(BloodSplashTable::PROFILE_NUMBERS));
    for (std::string_view extra : BloodSplashTable::draw_numbers(p.draw)) numbers.push_back(extra);
    // Ties keys to fields. A key that is required but has no row here, and is neither msec nor
    // count, would be checked and then not stored.
    const std::pair<std::string_view, double*> reals[] = {
        {"spread", &p.spread},         {"across", &p.across},
        {"stains", &p.stains},         {"sweep", &p.sweep},
        {"stretch", &p.stretch},       {"slash_half", &p.slash_half},
        {"slash_fall", &p.slash_fall}, {"slash_width", &p.slash_width},
        {"jet_length", &p.jet_length}, {"jet_width", &p.jet_width}};
    for (std::string_view key : numbers) {
        const Json& v = entry[key];
        // Written as "not at least 0" so that a NaN is refused along with negative numbers; a
        // plain "below 0" would let it through.
        if (!v.is_number() || !(v.as_real() >= 0))
            return Text::format("profile %s has no %s", name, key);
        const double d = JsonNumbers::real(v);
        // Whole numbers are cut, not rounded: a msec of 0.9 becomes 0 and is refused further down,
        // and a count of 2.9 becomes 2 and passes.
        if (key == "msec") p.msec = int(std::trunc(d));
        if (key == "count") p.count = int(std::trunc(d));
        for (const auto& [real_key, field] : reals)
            if (real_key == key) *field = d;
    }

    std::vector<std::pair<std::string_view, BloodSplashTable::Range*>> ranges = {
        {"speed", &p.speed}, {"rise", &p.rise}, {"radius", &p.radius}};
    // Only a pool has to give this range; for other draws it is not read and keeps its default.
    if (p.draw == BloodSplashTable::Draw::POOL) ranges.emplace_back("pool", &p.pool);
    for (const auto& [key, range] : ranges) {
        const Json& v = entry[key];
        if (!JsonNumbers::is_pair(v))
            return Text::format("profile %s has no %s [from, to]", name, key);
        *range = {JsonNumbers::real(v.at(0)), JsonNumbers::real(v.at(1))};
    }
    if (!entry["to_middle"].is_bool())
        return Text::format("profile %s does not say whether it falls to the tile's middle", name);
    p.to_middle = entry["to_middle"].as_bool();
    // Tested on the cut values, so a count of 1.9 is refused as one drop.
    if (p.msec == 0 || p.count < 2)
        return Text::format("profile %s lasts no time or has fewer than two drops", name);
    return "";
}

}  // namespace

// The reader takes its extra required keys from here, so a key added to a draw becomes compulsory
// for each profile of that draw. Fields of the other draws are not asked for and keep their
// defaults.
std::vector<std::string_view> BloodSplashTable::draw_numbers(Draw draw) {
    switch (draw) {
        case Draw::SLASH:
            return {"slash_half", "slash_fall", "slash_width"};
        case Draw::JET:
            return {"jet_length", "jet_width"};
        case Draw::POOL:
        case Draw::DRIP:
            break;
    }
    return {};
}

// The output is written only on success; text that does not parse leaves it as it was.
bool BloodSplashTable::parse_colour(std::string_view text, engine::Color& out) {
    const std::optional<ColourText::Channels> c = ColourText::channels(text);
    if (!c) return false;
    out = {(*c)[0], (*c)[1], (*c)[2], (*c)[3]};
    return true;
}

BloodSplashTable BloodSplashTable::load_from(const engine::Paths& paths, std::string_view path,
                                             std::string_view wounds_path) {
    BloodSplashTable t;
    std::string ignored;
    // The loader's own error text is dropped: a file that cannot be loaded and one of the wrong
    // format end in the same problem below.
    const std::optional<Json> main = Json::load_file(paths.data(path), &ignored);
    const std::optional<Json> wounds_file = Json::load_file(paths.data(wounds_path), &ignored);
    // The file is tested before it is dereferenced. The format is compared as a real number, so
    // 1.5 is not cut down to match a 1.
    if (!main || !main->is_object() || !(*main)["format"].is_number() ||
        (*main)["format"].as_real() != FORMAT_VERSION) {
        t.problem =
            Text::format("%s is not a blood splash table of format %d", path, FORMAT_VERSION);
        return t;
    }
    if (!wounds_file || !wounds_file->is_object() || !(*wounds_file)["format"].is_number() ||
        (*wounds_file)["format"].as_real() != WOUNDS_FORMAT_VERSION ||
        !(*wounds_file)["sheets"].is_object()) {
        t.problem = Text::format("%s is not the wounds' points of format %d", wounds_path,
                                 WOUNDS_FORMAT_VERSION);
        return t;
    }
    const Json& root = *main;
    // Asked for up front, so the loops below can walk the members of each without testing again
    // that it is a table.
    for (std::string_view key : {"bleeds", "profiles", "missiles", "families", "items", "creatures",
                                 "unarmed", "wounds"}) {
        if (!root[key].is_object()) {
            t.problem = Text::format("%s has no \"%s\" table", path, key);
            return t;
        }
    }
    // Returns the table as filled so far together with the reason; nothing already read is
    // cleared.
    const auto fail = [&](const std::string& reason) {
        t.problem = Text::format("%s: %s", path, reason);
        return t;
    };
    // Looks into the profiles read so far, so it answers false for every name until the profiles
    // loop has run.
    const auto known = [&](const Json& v) {
        return v.is_string() && t._profiles.count(v.as_string());
    };

    // Keyed by the effect's number, the same key bleed_of looks up. All four colours are needed; a
    // bleed lacking one refuses the whole table.
    for (const Json::Member& m : root["bleeds"].members()) {
        const int kind = MagicEffect::kind_named(m.first);
        if (kind < 0 || !m.second.is_object())
            return fail(
                Text::format("bleed %s is not {outline, core, edge, shine} of an effect", m.first));
        Bleed bleed;
        const std::pair<std::string_view, engine::Color*> colours[] = {{"outline", &bleed.outline},
                                                                       {"core", &bleed.core},
                                                                       {"edge", &bleed.edge},
                                                                       {"shine", &bleed.shine}};
        for (const auto& [key, colour] : colours) {
            const Json& v = m.second[key];
            if (!v.is_string() || !parse_colour(v.as_string(), *colour))
                return fail(Text::format("bleed %s has no %s colour", m.first, key));
        }
        t._bleeds[kind] = bleed;
    }
    for (const Json::Member& m : root["profiles"].members()) {
        Profile p;
        const std::string reason = read_profile(m.first, m.second, p);
        if (!reason.empty()) return fail(reason);
        t._profiles[m.first] = std::move(p);
    }
    for (const Json::Member& m : root["missiles"].members()) {
        const int kind = Missile::kind_named(m.first);
        if (kind < 0 || !known(m.second))
            return fail(Text::format("missile %s is not a missile with a splash", m.first));
        t._missiles[kind] = m.second.as_string();
    }
    for (const Json::Member& m : root["families"].members()) {
        Family family;
        // A plain string serves both grips: "cut" gives "cut" for one hand and for two. Otherwise
        // the two grips are named apart.
        if (m.second.is_string()) {
            family = {m.second.as_string(), m.second.as_string()};
        } else {
            family = {m.second["one_hand"].as_string(), m.second["two_hands"].as_string()};
        }
        // Both grips are checked, so a family found later leads to a profile whichever way the
        // piece is held.
        if (!t._profiles.count(family.one_hand) || !t._profiles.count(family.two_hands))
            return fail(Text::format("family %s throws no splash %s", m.first, shown(m.second)));
        t._families[m.first] = family;
    }
    for (const Json::Member& m : root["items"].members()) {
        int id = 0;
        // The id is parsed before it is used as a key, and the splash has to be a profile already
        // read.
        if (!item_key(m.first, id) || !known(m.second))
            return fail(Text::format("item %s throws no splash %s", m.first, shown(m.second)));
        t._items[id] = m.second.as_string();
    }
    for (const Json::Member& m : root["creatures"].members()) {
        if (!known(m.second))
            return fail(Text::format("%s throws no splash %s", m.first, shown(m.second)));
        t._creatures[m.first] = m.second.as_string();
    }
    // These two are the last resort of profile_of_bare, so both are compulsory.
    const Json& unarmed = root["unarmed"];
    if (!known(unarmed["player"]) || !known(unarmed["creature"]))
        return fail("unarmed is not {player, creature} splashes");
    t._player_unarmed = unarmed["player"].as_string();
    t._creature_unarmed = unarmed["creature"].as_string();
    // A single name, not a table, which is why it is not among the tables asked for above; a
    // missing or wrong one is caught here.
    if (!known(root["no_blow"])) return fail("no_blow is no splash");
    t._no_blow = root["no_blow"].as_string();

    const Json& wounds = root["wounds"];
    if (!wounds["parts"].is_object() || !wounds["models"].is_object())
        return fail("wounds have no parts or models");
    // Parts are read before models because each model is checked against the bones gathered here.
    for (const Json::Member& m : wounds["parts"].members()) {
        if (!m.second.is_string())
            return fail(Text::format("wound part %s is on no bone of the rig", m.first));
        t._bones[m.first] = m.second.as_string();
    }
    for (const Json::Member& m : wounds["models"].members()) {
        if (!m.second.is_string() || !t._bones.count(m.second.as_string()))
            return fail(Text::format("a model is struck on the part %s, which has no bone",
                                     shown(m.second)));
        t._models[m.first] = m.second.as_string();
    }

    for (const Json::Member& m : (*wounds_file)["sheets"].members()) {
        // The number of rows must be exact, since wound_points picks a row by its index.
        if (!m.second.is_array() || m.second.size() != ROWS)
            return fail(Text::format("the wounds of %s are not %d rows", m.first, ROWS));
        std::vector<std::vector<Point>> rows;
        for (const Json& row : m.second.elements()) {
            std::vector<Point> points;
            for (const Json& point : row.elements()) {
                if (!JsonNumbers::is_pair(point))
                    return fail(Text::format("a wound of %s is no [x, y]", m.first));
                points.push_back({JsonNumbers::real(point.at(0)), JsonNumbers::real(point.at(1))});
            }
            // With empty rows refused, an empty answer from wound_points can only mean an unknown
            // sheet or a row out of range.
            if (points.empty())
                return fail(Text::format("a row of the wounds of %s has no point", m.first));
            rows.push_back(std::move(points));
        }
        t._sheets[m.first] = std::move(rows);
    }
    return t;
}

// Null when the effect has no entry among the bleeds, so a caller has to test it.
const BloodSplashTable::Bleed* BloodSplashTable::bleed_of(MagicEffect::Kind effect) const {
    const auto it = _bleeds.find(int(effect));
    return it == _bleeds.end() ? nullptr : &it->second;
}

const BloodSplashTable::Profile* BloodSplashTable::profile(std::string_view name) const {
    const auto it = _profiles.find(name);
    return it == _profiles.end() ? nullptr : &it->second;
}

// Gives a reference in every case. Loading checks the names passed here, so the shared default
// profile stands in mainly for a table that failed to load or was never loaded.
const BloodSplashTable::Profile& BloodSplashTable::named_or_empty(const std::string& name) const {
    static const Profile none;
    const Profile* p = profile(name);
    return p ? *p : none;
}

const BloodSplashTable::Profile* BloodSplashTable::profile_of_missile(Missile::Kind missile) const {
    const auto it = _missiles.find(int(missile));
    return it == _missiles.end() ? nullptr : profile(it->second);
}

// The item's own entry wins over its family, and then the grip plays no part. A piece with neither
// gives null, unlike the bare-handed lookup below.
const BloodSplashTable::Profile* BloodSplashTable::profile_of_piece(int item_id,
                                                                    std::string_view piece_name,
                                                                    bool two_handed) const {
    if (const auto item = _items.find(item_id); item != _items.end()) return profile(item->second);
    const auto family = _families.find(piece_name);
    if (family == _families.end()) return nullptr;
    return profile(two_handed ? family->second.two_hands : family->second.one_hand);
}

// A player's outfit is not looked at. A creature's is tried by name first, and one that is not
// listed gets the general creature splash.
const BloodSplashTable::Profile& BloodSplashTable::profile_of_bare(
    bool is_player, std::string_view outfit_name) const {
    if (is_player) return named_or_empty(_player_unarmed);
    const auto it = _creatures.find(outfit_name);
    return named_or_empty(it != _creatures.end() ? it->second : _creature_unarmed);
}

const BloodSplashTable::Profile& BloodSplashTable::no_blow() const {
    return named_or_empty(_no_blow);
}

// Goes from model to part to bone. An unlisted model takes the "default" entry, but loading does
// not demand that entry, so callers must be ready for an empty name.
std::string BloodSplashTable::wound_bone(std::string_view model_name) const {
    auto model = _models.find(model_name);
    if (model == _models.end()) model = _models.find(std::string_view("default"));
    if (model == _models.end()) return "";
    const auto bone = _bones.find(model->second);
    return bone == _bones.end() ? "" : bone->second;
}

// Returns a copy, so the points may be kept after the table is gone. Rows count from 0, and a
// negative or too large one gives no points instead of reading outside the sheet.
std::vector<BloodSplashTable::Point> BloodSplashTable::wound_points(std::string_view sheet_name,
                                                                    int row) const {
    const auto it = _sheets.find(sheet_name);
    if (it == _sheets.end() || row < 0 || row >= int(it->second.size())) return {};
    return it->second[size_t(row)];
}
