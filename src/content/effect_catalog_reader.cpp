/*
 * Checks the parsed effect art table and writes it into the catalog's records, stopping at the
 * first problem. `read` tests the format, makes one record a kind, fills effects, missiles, auras
 * and the loot glint, and goes on to `shapes` for waves, gestures, bursts and landings. That order
 * matters: a wave may borrow the light of an effect read before it. The steps report either by
 * text, where "" means success, or by a bool that the caller turns into text. Sheets come through
 * `sheet_named`, which keeps each picture it read, so that entries can share it and `light` can
 * measure its frames.
 */
#include "content/effect_catalog_reader.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "content/json_numbers.h"
#include "engine/log.h"
#include "engine/png.h"

using engine::Json;
using engine::Text;

// ---------------------------------------------------------------------------------------------
// Small readers of the table's values

namespace {

using Px = EffectCatalog::Px;
using Direction = Creature::Direction;

std::string lower(std::string_view s) {
    return Text::lower(s);
}

// Null, a value of another type and "" all count as no text, so results of `find` can be passed in
// unchecked.
bool is_text(const Json* v) {
    return v && v->is_string() && !v->as_string().empty();
}

// "attack" and "cast" are refused as words here. So is "", which in the records means no gesture.
bool is_gesture_word(const Json& v) {
    if (!v.is_string()) return false;
    const std::string& w = v.as_string();
    return !w.empty() && w != "attack" && w != "cast";
}

// The fallback of (-1, -1) fails the range tests for sizes and anchors, so callers treat a missing
// pair and a malformed one alike.
Px pair_of(const Json* v, Px fallback = {-1, -1}) {
    if (!v || !JsonNumbers::is_pair(*v)) return fallback;
    return {int(JsonNumbers::whole(v->at(0))), int(JsonNumbers::whole(v->at(1)))};
}

int facing_named(const Json& v) {
    if (!v.is_string()) return -1;
    const std::string word = lower(v.as_string());
    static const char* const NAMES[] = {"north", "east", "south", "west"};
    for (int i = 0; i < 4; i++) {
        if (word == NAMES[i]) return int(EffectCatalog::FACINGS[i]);
    }
    return -1;
}

int effect_kind(const Json* v) {
    return v && v->is_string() ? MagicEffect::kind_named(v->as_string()) : -1;
}
int missile_kind(const Json* v) {
    return v && v->is_string() ? Missile::kind_named(v->as_string()) : -1;
}

// Used for look entries, so a misspelt or misplaced key fails the load instead of being passed
// over.
bool only_keys(const Json& entry, std::initializer_list<std::string_view> allowed) {
    for (const auto& [key, value] : entry.members()) {
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) return false;
    }
    return true;
}

// An object's members by lower-cased key; the first of equal keys wins.
std::map<std::string, const Json*> by_lower_key(const Json& object) {
    // The map points at values inside `object`, which must outlive it.
    std::map<std::string, const Json*> out;
    for (const auto& [key, value] : object.members()) out.try_emplace(lower(key), &value);
    return out;
}

// The middle of the smallest rectangle of the frame that holds every pixel not fully
// transparent, relative to the frame; the frame's middle when it has none. The frame lies in the
// picture (its size was checked).
Px center_of(const engine::Image& picture, const engine::Rect& frame) {
    const engine::Rect inside = frame.intersected(picture.rect());
    // The bounds start inside out, so the first visible pixel sets all four; x1 still at -1
    // afterward means there was none.
    int x0 = frame.w, y0 = frame.h, x1 = -1, y1 = -1;
    const bool rgba = picture.format() == engine::PixelFormat::RGBA8;
    for (int y = inside.y; y < inside.bottom(); y++) {
        const uint8_t* row = picture.row(y);
        for (int x = inside.x; x < inside.right(); x++) {
            // A picture without an alpha channel counts as opaque throughout, which puts the
            // center in the frame's middle.
            const uint8_t alpha = rgba ? row[size_t(x) * 4 + 3] : 255;
            if (alpha == 0) continue;
            x0 = std::min(x0, x - frame.x);
            x1 = std::max(x1, x - frame.x);
            y0 = std::min(y0, y - frame.y);
            y1 = std::max(y1, y - frame.y);
        }
    }
    if (x1 < 0) return {(frame.w - 1) / 2, (frame.h - 1) / 2};
    // The middle is rounded down: columns 4 to 9 give (8 + 6 - 1) / 2 = 6.
    return {(2 * x0 + (x1 - x0 + 1) - 1) / 2, (2 * y0 + (y1 - y0 + 1) - 1) / 2};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Effects, missiles, auras and the loot glint

bool EffectCatalog::Reader::size_and_anchor(const Json* entry, Px& size, Px& offset) const {
    size = {FRAME, FRAME};
    offset = {0, 0};
    // Giving either key makes both necessary: the absent one reads as (-1, -1) and fails below.
    // With neither, the picture is one plain tile with no offset.
    if (!entry || !entry->is_object() || (!entry->has("size") && !entry->has("anchor"))) {
        return true;
    }
    size = pair_of(entry->find("size"));
    const Px anchor = pair_of(entry->find("anchor"));
    if (size.x < FRAME || size.y < FRAME) return false;
    if (anchor.x < 0 || anchor.y < 0 || anchor.x >= size.x || anchor.y >= size.y) return false;
    // Moves the picture so that its anchor pixel falls on (16, 16) of the tile: an anchor of (32,
    // 48) gives the offset (-16, -32).
    offset = {FRAME / 2 - anchor.x, FRAME / 2 - anchor.y};
    return true;
}

std::shared_ptr<LazySheet> EffectCatalog::Reader::sheet_named(const std::string& name,
                                                              std::string_view folder, int w, int h,
                                                              const engine::Image** picture) {
    if (w <= 0 || h <= 0 || name.empty()) return nullptr;
    const std::string relative = std::string(folder) + name + ".png";
    const std::string path = _c._files.path(relative);  // "" for a name leaving the data root
    if (path.empty()) return nullptr;
    // A failed read is kept too, as an entry without a sheet, so a missing or broken file named by
    // many entries is tried once.
    auto found = _read.find(path);
    if (found == _read.end()) {
        Read read;
        if (engine::Files::exists(path)) {
            engine::PngResult png = engine::Png::load(path);
            if (png.ok()) {
                read.picture = std::move(png.image);
                // The width and height come from `read.picture`, which is why the image is moved
                // in first.
                read.sheet = std::make_shared<LazySheet>(*_c._seam, path, read.picture.width(),
                                                         read.picture.height(), *_c._clock);
            }
        }
        found = _read.emplace(path, std::move(read)).first;
    }
    const Read& read = found->second;
    // The size is tested on every call, not just when the file is read: two entries may share a
    // picture only if both work out to its exact size.
    if (!read.sheet || read.picture.width() != w || read.picture.height() != h) return nullptr;
    // Points at the kept picture, not a copy. `light` uses this address as part of its key, so
    // entries sharing a picture share measured centers.
    if (picture) *picture = &read.picture;
    return read.sheet;
}

std::shared_ptr<LazySheet> EffectCatalog::Reader::sheet(const Json& entry, std::string_view folder,
                                                        int w, int h,
                                                        const engine::Image** picture) {
    if (!entry.is_object()) return nullptr;
    const Json* name = entry.find("sheet");
    if (!name || !name->is_string()) return nullptr;
    return sheet_named(name->as_string(), folder, w, h, picture);
}

bool EffectCatalog::Reader::light(const Json& entry, const engine::Image& picture,
                                  const std::vector<engine::Rect>& frames,
                                  std::optional<Light>& out,
                                  const std::optional<Light>* base) const {
    const Json* v = entry.find("light");
    Light light;
    // No light of its own is no error: `out` stays as it was unless a base light exists. From the
    // base come intensity and color alone; the centers are measured anew, since these frames
    // differ from the base's.
    if (!v || v->is_null()) {
        if (!base || !*base) return true;
        light.intensity = (*base)->intensity;
        light.color = (*base)->color;
    } else {
        if (!v->is_object()) return false;
        const Json* intensity = v->find("intensity");
        const Json* color = v->find("color");
        if (!intensity || !intensity->is_number() || intensity->as_real() < 1) return false;
        // The range is tested on the real value before it becomes an int, so a color runs from 0
        // to 215.
        if (!color || !color->is_number() || color->as_real() < 0 ||
            color->as_real() >= LIGHT_COLORS) {
            return false;
        }
        light.intensity = int(JsonNumbers::whole(*intensity));
        light.color = int(JsonNumbers::whole(*color));
    }
    light.centers.reserve(frames.size());
    for (const engine::Rect& frame : frames) {
        // Measuring visits every pixel of a frame, so the result is kept by picture and rectangle
        // for other entries that use the same frame.
        const auto key = std::make_tuple(&picture, frame.x, frame.y, frame.w, frame.h);
        auto found = _centers.find(key);
        if (found == _centers.end()) found = _centers.emplace(key, center_of(picture, frame)).first;
        light.centers.push_back(found->second);
    }
    out = std::move(light);
    return true;
}

std::string EffectCatalog::Reader::effect(int kind, const Json* entry) {
    const std::string name = MagicEffect::name_of(MagicEffect::Kind(kind));
    EffectArt& art = _c._effects[size_t(kind)];
    const bool object = entry && entry->is_object();
    // The gesture is read ahead of the split because both forms, look and sheet, may carry one.
    if (object && entry->has("gesture")) {
        if (!is_gesture_word((*entry)["gesture"]))
            return fail("has a bad gesture for the effect", name);
        art.gesture = (*entry)["gesture"].as_string();
    }
    // A look form returns from this block without a sheet, phases or light, so `picture` gives
    // null for it.
    if (object && entry->has("look")) {
        const Json& e = *entry;
        // `shielded` and `shields` must come together. `follows` and `leaps` may be given only as
        // true, which is why the mere presence of the key sets them further down.
        const bool bad =
            !is_text(e.find("look")) ||
            !only_keys(e, {"look", "gesture", "facing", "shielded", "shields", "cast_by", "follows",
                           "leaps", "blow_of"}) ||
            e.has("shielded") != e.has("shields") ||
            (e.has("facing") && facing_named(e["facing"]) < 0) ||
            (e.has("shielded") && !is_text(e.find("shielded"))) ||
            (e.has("cast_by") && !is_text(e.find("cast_by"))) ||
            (e.has("blow_of") && !is_text(e.find("blow_of"))) ||
            (e.has("follows") && !(e["follows"].is_bool() && e["follows"].as_bool())) ||
            (e.has("leaps") && !(e["leaps"].is_bool() && e["leaps"].as_bool()));
        bool shields_bad = false;
        if (e.has("shields")) {
            const Json& shields = e["shields"];
            shields_bad = !shields.is_array() || shields.size() == 0;
            for (const Json& s : shields.elements()) shields_bad = shields_bad || !is_text(&s);
        }
        if (bad || shields_bad) return fail("has a bad look for the effect", name);
        art.look = e["look"].as_string();
        art.facing = e.has("facing") ? facing_named(e["facing"]) : -1;
        art.shielded = e["shielded"].as_string();
        for (const Json& s : e["shields"].elements()) art.shields.push_back(s.as_string());
        art.cast_by = e["cast_by"].as_string();
        art.blow_of = e["blow_of"].as_string();
        art.follows = e.has("follows");
        art.leaps = e.has("leaps");
        return "";
    }
    if (!size_and_anchor(entry, art.size, art.offset))
        return fail("has a wrong size for the effect", name);
    // A missing entry is read as an empty object. It then has 0 phases and fails below, so every
    // effect kind needs an entry.
    const Json empty = Json::object();
    const Json& e = object ? *entry : empty;
    const int64_t phases = JsonNumbers::whole(e["phases"], 0);
    const int64_t rows = JsonNumbers::whole(e["rows"], 1);
    const int64_t row = JsonNumbers::whole(e["row"], 0);
    const engine::Image* picture = nullptr;
    // `rows` is how many strips the sheet has and `row` the one this effect plays. With 8 phases,
    // 3 rows and 32 px frames the picture must be 256 by 96, and row 1 starts at y = 32. The
    // limits are tested in 64 bits, before the values are narrowed to int.
    if (phases < 1 || rows < 1 || row < 0 || row >= rows ||
        phases * art.size.x > engine::Image::MAX_SIDE ||
        rows * art.size.y > engine::Image::MAX_SIDE) {
        return fail("has no good entry for the effect", name);
    }
    art.sheet = sheet(e, EFFECTS_DIR, int(phases) * art.size.x, int(rows) * art.size.y, &picture);
    if (!art.sheet) return fail("has no good entry for the effect", name);
    art.phases = int(phases);
    art.row = int(row);
    std::vector<engine::Rect> frames;
    // `frame` works from the art's size and row, so both must be set by now.
    for (int p = 0; p < art.phases; p++) frames.push_back(art.frame(p));
    if (!light(e, *picture, frames, art.light))
        return fail("has a wrong light for the effect", name);
    return "";
}

bool EffectCatalog::Reader::flight(const Json& e, MissileArt& art) const {
    // A value that is present but of the wrong type fails the entry here, before any default can
    // take its place.
    if (e.has("answers") && !e["answers"].is_bool()) return false;
    if (e.has("flight_msec") && !e["flight_msec"].is_number()) return false;
    if (e.has("total_msec") && !e["total_msec"].is_number()) return false;
    art.flight_msec = int(JsonNumbers::whole(e["flight_msec"], DEFAULT_FLIGHT_MSEC));
    art.total_msec = int(JsonNumbers::whole(e["total_msec"], 0));
    art.answers = e["answers"].as_bool();
    // The time per unit of distance must be above 0, while a total of 0 is allowed and means that
    // `flight_of` goes by distance.
    if (art.flight_msec <= 0 || art.total_msec < 0) return false;
    if (e.has("cut_by")) {
        art.cut_by = effect_kind(e.find("cut_by"));
        if (art.cut_by < 0) return false;
    }
    if (e.has("ended_by")) {
        art.ended_by = effect_kind(e.find("ended_by"));
        // Only a missile with a look may name an effect that ends it; `cut_by` has no such
        // condition.
        if (art.ended_by < 0 || !e.has("look")) return false;
    }
    return true;
}

std::string EffectCatalog::Reader::missile(int kind, const Json* entry) {
    const std::string name = Missile::name_of(Missile::Kind(kind));
    MissileArt& art = _c._missiles[size_t(kind)];
    const Json empty = Json::object();
    const Json& e = entry && entry->is_object() ? *entry : empty;
    const int64_t phases = JsonNumbers::whole(e["phases"], 0);
    // Clamped before narrowing, so a huge number can't wrap; a negative one stays negative and is
    // refused when a sheet is needed.
    art.phases = int(std::clamp<int64_t>(phases, -1, engine::Image::MAX_SIDE));
    if (!size_and_anchor(entry, art.size, art.offset))
        return fail("has a wrong size for the missile", name);
    // This form is tested first and wins over a look or a sheet. Beyond size and phases it takes
    // only the total time, and a value that isn't a string is kept as its JSON text.
    if (e.has("drawn")) {
        art.drawn = e["drawn"].is_string() ? e["drawn"].as_string() : e["drawn"].dump();
        art.total_msec = int(JsonNumbers::whole(e["total_msec"], 0));
        return "";
    }
    if (e.has("look")) {
        if (!is_text(e.find("look")) || !flight(e, art))
            return fail("has a bad look for the missile", name);
        art.look = e["look"].as_string();
        return "";
    }
    // Without phases the sheet is 3 by 3 stills, 96 by 96 at 32 px. With 4 phases it is 4 columns
    // by 9 rows, one row a way, so 128 by 288.
    const int ways = art.phases == 0 ? WAYS : int(phases);
    const int rows = art.phases == 0 ? WAYS : WAYS * WAYS;
    const engine::Image* picture = nullptr;
    if (phases >= 0 && int64_t(ways) * art.size.x <= engine::Image::MAX_SIDE &&
        int64_t(rows) * art.size.y <= engine::Image::MAX_SIDE) {
        art.sheet = sheet(e, MISSILES_DIR, ways * art.size.x, rows * art.size.y, &picture);
    }
    if (!art.sheet) return fail("has no good entry for the missile", name);
    if (!flight(e, art)) return fail("has a wrong flight for the missile", name);
    std::vector<engine::Rect> frames;
    // Row, then column, then phase is the order that `MissileArt::frame_index` counts in, so its
    // result picks the right light center. With 4 phases, column 1 of row 2 at phase 3 is (2 * 3 +
    // 1) * 4 + 3 = 31. A still missile has one frame a way.
    for (int row = 0; row < WAYS; row++) {
        for (int column = 0; column < WAYS; column++) {
            for (int p = 0; p < std::max(art.phases, 1); p++)
                frames.push_back(art.frame({column, row}, p));
        }
    }
    if (!light(e, *picture, frames, art.light))
        return fail("has a wrong light for the missile", name);
    return "";
}

bool EffectCatalog::Reader::aura_part(const Json& e, const Px& size, AuraPart& part) {
    if (!e.is_object() || !e["phases"].is_number()) return false;
    part.count =
        int(std::clamp<int64_t>(JsonNumbers::whole(e["phases"]), -1, engine::Image::MAX_SIDE));
    part.first =
        int(std::clamp<int64_t>(JsonNumbers::whole(e["first"], 0), -1, engine::Image::MAX_SIDE));
    // `of` is the number of frames in the whole strip, of which this part plays `count` from
    // `first`. One strip of 12 can serve start (0, 4), loop (4, 6) and end (10, 2), if each part
    // says `of` 12. Left out, it equals `count`, so such a part must begin at 0.
    const int64_t of = JsonNumbers::whole(e["of"], part.count);
    // The slice must lie inside the strip, or `picture_at` would give rectangles beyond the sheet.
    if (part.count <= 0 || part.first < 0 || part.first + part.count > of ||
        of * size.x > engine::Image::MAX_SIDE) {
        return false;
    }
    part.sheet = sheet(e, EFFECTS_DIR, int(of) * size.x, size.y, nullptr);
    return part.sheet != nullptr;
}

bool EffectCatalog::Reader::aura(const Json* entry, AuraArt& art) {
    if (!entry || !entry->is_object()) return false;
    const Json& e = *entry;
    // The lift is read before the split, as both forms may have one.
    art.lift = int(JsonNumbers::whole(e["lift"], 0));
    if (e.has("look")) {
        if (!is_text(e.find("look")) || (e.has("held_in") && !is_text(e.find("held_in"))) ||
            (e.has("cast_by") && !is_text(e.find("cast_by"))) ||
            !only_keys(e, {"look", "lift", "held_in", "cast_by"})) {
            return false;
        }
        art.look = e["look"].as_string();
        art.held_in = e["held_in"].as_string();
        art.cast_by = e["cast_by"].as_string();
        return true;
    }
    art.size = pair_of(e.find("size"));
    const Px anchor = pair_of(e.find("anchor"));
    // Unlike effects, an aura drawn from sheets has no default size or anchor, so leaving either
    // out fails. Its height may be less than a tile, down to 1.
    if (art.size.x < FRAME || art.size.y < 1 || anchor.x < 0 || anchor.y < 0 ||
        anchor.x >= art.size.x || anchor.y >= art.size.y) {
        return false;
    }
    art.offset = {FRAME / 2 - anchor.x, FRAME / 2 - anchor.y};
    for (auto [key, part] : {std::pair{"start", &art.start}, std::pair{"loop", &art.loop},
                             std::pair{"end", &art.end}}) {
        // Any of the parts may be left out, and `picture_at` then shows nothing in its time unless
        // another part covers it. A part that is present must be good.
        if (!e.has(key)) continue;
        AuraPart read;
        if (!aura_part(e[key], art.size, read)) return false;
        *part = std::move(read);
    }
    return true;
}

bool EffectCatalog::Reader::glint(const Json* entry) {
    if (!entry || !entry->is_object()) return false;
    // The glint is one row of plain 32 px frames; size and offset keep their defaults and no light
    // is read.
    const int64_t phases = JsonNumbers::whole((*entry)["phases"], 0);
    if (phases < 1 || phases * FRAME > engine::Image::MAX_SIDE) return false;
    EffectArt& art = _c._glint;
    art.sheet = sheet(*entry, EFFECTS_DIR, int(phases) * FRAME, FRAME, nullptr);
    art.phases = int(phases);
    return art.sheet != nullptr;
}

std::string EffectCatalog::Reader::read(const Json& root) {
    if (!root.is_object() || !root["format"].is_number() ||
        root["format"].as_real() != FORMAT_VERSION || !root["effects"].is_object() ||
        !root["missiles"].is_object()) {
        return Text::format("Effect catalog: %s is not effect art format %d", _where,
                            FORMAT_VERSION);
    }
    // One record for each kind, so a kind number is an index. The tables get their full size
    // before any entry is read, and the steps below write into their slots.
    _c._effects.assign(MagicEffect::COUNT, EffectArt());
    _c._missiles.assign(Missile::COUNT, MissileArt());
    _c._auras.assign(CreatureAura::COUNT, AuraArt());
    const auto effects = by_lower_key(root["effects"]);
    // The loop goes over the kinds, not over the entries: a kind without an entry arrives as null
    // and fails the load, while an entry whose key names no kind is never looked at.
    for (int kind = 0; kind < MagicEffect::COUNT; kind++) {
        auto it = effects.find(MagicEffect::name_of(MagicEffect::Kind(kind)));
        std::string p = effect(kind, it == effects.end() ? nullptr : it->second);
        if (!p.empty()) return p;
    }
    const auto missiles = by_lower_key(root["missiles"]);
    for (int kind = 0; kind < Missile::COUNT; kind++) {
        auto it = missiles.find(Missile::name_of(Missile::Kind(kind)));
        std::string p = missile(kind, it == missiles.end() ? nullptr : it->second);
        if (!p.empty()) return p;
    }
    const auto auras = by_lower_key(root["auras"]);  // none unless an object
    for (int kind = 0; kind < CreatureAura::COUNT; kind++) {
        auto it = auras.find(CreatureAura::name_of(CreatureAura::Kind(kind)));
        if (!aura(it == auras.end() ? nullptr : it->second, _c._auras[size_t(kind)])) {
            return fail("has no good entry for the aura",
                        CreatureAura::name_of(CreatureAura::Kind(kind)));
        }
    }
    if (!glint(root["glints"].find("loot"))) return fail("has no good entry for the loot glint");
    // Must come after the effects, because `wave` falls back on the light of the effect it
    // replaces.
    return shapes(root);
}

// ---------------------------------------------------------------------------------------------
// Spell shapes, gestures, bursts and landings

bool EffectCatalog::Reader::wave(const Json& e, bool around, bool named, WaveArt& art) {
    const char* tiles_key = around ? "area" : "cone";
    if (!e.is_object() || !e[tiles_key].is_array()) return false;
    art.replaces = effect_kind(e.find("replaces"));
    // The kind must be known before anything else, as it is also the index into the effects for
    // the borrowed light.
    if (art.replaces < 0) return false;
    art.around = around;
    for (const Json& tile : e[tiles_key].elements()) {
        // Tested apart from `pair_of`, since its fallback (-1, -1) would pass for a real offset in
        // a nova.
        if (!JsonNumbers::is_pair(tile)) return false;
        const Px p = pair_of(&tile);
        // A cone's first number is the distance ahead. From 1 up, it keeps the cone off the
        // caster's own tile and the tiles behind.
        if (!around && p.x < 1) return false;
        art.cone.push_back(p);
    }
    if (art.cone.empty()) return false;
    // Entries of spells and novas must name their spell; those of the waves table are read without
    // one.
    if (named) {
        if (!is_text(e.find("spell"))) return false;
        art.spell = e["spell"].as_string();
    }
    if (e.has("look")) {
        if (!is_text(e.find("look")) ||
            !only_keys(e, {tiles_key, "replaces", "look", "gesture", "spell", "follows"}) ||
            (e.has("gesture") && !is_gesture_word(e["gesture"])) ||
            (e.has("follows") && !e["follows"].is_bool())) {
            return false;
        }
        art.look = e["look"].as_string();
        art.gesture = e["gesture"].as_string();
        art.follows = e["follows"].as_bool();
        return true;
    }
    // Novas exist only in look form, so one without a look ends here; sheets hold one row for each
    // of four facings, which suits cones alone.
    if (around || !e["phases"].is_number()) return false;
    const int64_t phases = JsonNumbers::whole(e["phases"]);
    art.size = pair_of(e.find("size"));
    if (phases < 1 || art.size.x < FRAME || art.size.y < FRAME ||
        phases * art.size.x > engine::Image::MAX_SIDE ||
        int64_t(4) * art.size.y > engine::Image::MAX_SIDE) {
        return false;
    }
    art.phases = int(phases);
    const Json& rows = e["rows"];
    const Json& anchors = e["anchors"];
    // `rows` tells from top to bottom which facing each row of the sheet shows, and `anchors`
    // holds one anchor for each of those words.
    if (!rows.is_array() || rows.size() != 4 || !anchors.is_object()) return false;
    for (int row = 0; row < 4; row++) {
        const Json& way = rows.at(size_t(row));
        const int facing = facing_named(way);
        // Four rows with no facing repeated means that all four straight ways are covered, so
        // `frame` finds a row for each of them.
        if (facing < 0 || art.rows.count(Direction(facing))) return false;
        // The anchor is looked up by the word just as `rows` spells it. Facings are read in any
        // case, but the two spellings must match.
        const Px anchor = pair_of(anchors.find(way.as_string()));
        if (anchor.x < 0 || anchor.y < 0 || anchor.x >= art.size.x || anchor.y >= art.size.y) {
            return false;
        }
        art.rows[Direction(facing)] = row;
        art.offsets[Direction(facing)] = {FRAME / 2 - anchor.x, FRAME / 2 - anchor.y};
    }
    const engine::Image* picture = nullptr;
    art.sheet = sheet(e, EFFECTS_DIR, art.phases * art.size.x, 4 * art.size.y, &picture);
    if (!art.sheet) return false;
    std::vector<engine::Rect> frames;
    for (int row = 0; row < 4; row++) {
        for (int p = 0; p < art.phases; p++) {
            // Built from the row number itself, in the order of `WaveArt::frame_index`: row 2 at
            // phase 3 of 5 is center 2 * 5 + 3 = 13.
            frames.push_back({p * art.size.x, row * art.size.y, art.size.x, art.size.y});
        }
    }
    // Without a light of its own the wave glows like the effect it replaces. If that effect has
    // none, as in a look form, the wave has none either.
    return light(e, *picture, frames, art.light, &_c._effects[size_t(art.replaces)].light);
}

// Reads the optional sections. Entries are added as they are read, and after a problem `load_from`
// drops the whole catalog, so nothing is undone here.
std::string EffectCatalog::Reader::shapes(const Json& root) {
    const Json empty = Json::object();
    // A section left out reads as an empty table, while one of the wrong type gives null and fails
    // the load. `empty` is declared outside because the pointers returned here are used to the end
    // of the method.
    auto section = [&](const char* key) -> const Json* {
        const Json* v = root.find(key);
        if (!v) return &empty;
        return v->is_object() ? v : nullptr;
    };
    const Json* spells = section("spells");
    const Json* novas = section("novas");
    const Json* waves = section("waves");
    if (!spells || !novas || !waves) return fail("has a bad table of spells, novas or waves");
    // Cones and novas go into the same list as the waves below, told apart by `around`; a wave
    // from the waves table has an empty `spell`.
    for (auto [table, around] : {std::pair{spells, false}, std::pair{novas, true}}) {
        for (const auto& [label, entry] : table->members()) {
            WaveArt art;
            if (!wave(entry, around, true, art))
                return fail("has a bad entry for the spell", label);
            _c._waves.push_back(std::move(art));
        }
    }
    for (const auto& [label, entry] : waves->members()) {
        WaveArt art;
        if (!wave(entry, false, false, art)) return fail("has a bad entry for the wave", label);
        _c._waves.push_back(std::move(art));
    }

    const Json* gestures = section("gestures");
    if (!gestures) return fail("has a bad table of gestures");
    for (const auto& [spell, word] : gestures->members()) {
        if (spell.empty() || !is_gesture_word(word)) return fail("has a bad table of gestures");
        _c._spell_gestures.emplace_back(spell, word.as_string());
    }
    // Gestures written on the waves join the list after the gestures table, so that `gesture_of`
    // has one place to search.
    for (const WaveArt& art : _c._waves) {
        if (art.spell.empty() || art.gesture.empty()) continue;
        // `gesture_of` already sees the pairs added in this loop, so a spell is refused both when
        // the table names it too and when two waves give it a gesture.
        if (!_c.gesture_of(art.spell).empty()) return fail("has a bad table of gestures");
        _c._spell_gestures.emplace_back(art.spell, art.gesture);
    }

    const Json* bursts = section("bursts");
    if (!bursts) return fail("has a bad table of bursts");
    for (const auto& [label, e] : bursts->members()) {
        BurstArt art;
        // The types are settled before any value is taken; an entry of the wrong shape skips the
        // reading and fails in the test after it.
        const bool shaped = e.is_object() && e["look"].is_string() && e["reach"].is_number() &&
                            e["least"].is_number();
        if (shaped) {
            art.look = e["look"].as_string();
            art.missile = missile_kind(e.find("missile"));
            art.replaces = effect_kind(e.find("replaces"));
            // The clamp keeps huge numbers within int and turns negative ones into 0, which still
            // fails the test for at least 1: -5 is refused and 5000000 becomes 1048576.
            art.reach = int(std::clamp<int64_t>(JsonNumbers::whole(e["reach"]), 0, 1 << 20));
            art.least = int(std::clamp<int64_t>(JsonNumbers::whole(e["least"]), 0, 1 << 20));
        }
        if (!shaped || art.look.empty() || art.missile < 0 || art.replaces < 0 || art.reach < 1 ||
            art.least < 1) {
            return fail("has a bad entry for the burst", label);
        }
        _c._bursts.push_back(std::move(art));
    }

    const Json* landings = section("landings");
    if (!landings) return fail("has a bad table of landings");
    for (const auto& [label, e] : landings->members()) {
        LandingArt art;
        // Anything but an object leaves the defaults, an empty look and kinds of -1, which the
        // next test refuses. Unknown names are caught there too, so one test covers every case.
        if (e.is_object()) {
            art.look = e["look"].as_string();
            art.missile = missile_kind(e.find("missile"));
            art.with = effect_kind(e.find("with"));
        }
        if (art.look.empty() || art.missile < 0 || art.with < 0) {
            return fail("has a bad entry for the landing", label);
        }
        _c._landings.push_back(std::move(art));
    }
    return "";
}
