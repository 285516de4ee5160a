#include "content/effect_catalog.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "content/json_numbers.h"
#include "engine/log.h"
#include "engine/png.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

// ---------------------------------------------------------------------------------------------
// The atlas the sheets are made with: it hands their requests to the atlas given with use_atlas,
// so the catalog can be read before the views have made theirs. Owner numbers come from that
// atlas when it is given at load; otherwise they start far above the atlas's own.

class EffectCatalog::Seam final : public SpriteAtlas {
public:
    explicit Seam(SpriteAtlas* atlas) : _atlas(atlas) {}
    void use(SpriteAtlas* atlas) { _atlas = atlas; }
    Piece piece(int64_t owner, const engine::Rect& region, const Read& read) override {
        return _atlas ? _atlas->piece(owner, region, read) : nullptr;
    }
    bool has_piece(int64_t owner, const engine::Rect& region) const override {
        return _atlas && _atlas->has_piece(owner, region);
    }
    void release(int64_t owner) override {
        if (_atlas) _atlas->release(owner);
    }
    int page_count() const override { return _atlas ? _atlas->page_count() : 0; }
    int64_t new_owner() override { return _atlas ? _atlas->new_owner() : ++_own_owner; }

private:
    SpriteAtlas* _atlas;
    int64_t _own_owner = int64_t(1) << 40;
};

namespace {

using Px = EffectCatalog::Px;
using Direction = Creature::Direction;

std::string lower(std::string_view s) { return Text::lower(s); }

bool is_text(const Json* v) { return v && v->is_string() && !v->as_string().empty(); }

bool is_gesture_word(const Json& v) {
    if (!v.is_string()) return false;
    const std::string& w = v.as_string();
    return !w.empty() && w != "attack" && w != "cast";
}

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

bool only_keys(const Json& entry, std::initializer_list<std::string_view> allowed) {
    for (const auto& [key, value] : entry.members()) {
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) return false;
    }
    return true;
}

// An object's members by lower-cased key; the first of equal keys wins.
std::map<std::string, const Json*> by_lower_key(const Json& object) {
    std::map<std::string, const Json*> out;
    for (const auto& [key, value] : object.members()) out.try_emplace(lower(key), &value);
    return out;
}

// The middle of the smallest rectangle of the frame that holds every pixel not fully
// transparent, relative to the frame; the frame's middle when it has none. The frame lies in the
// picture (its size was checked).
Px center_of(const engine::Image& picture, const engine::Rect& frame) {
    const engine::Rect inside = frame.intersected(picture.rect());
    int x0 = frame.w, y0 = frame.h, x1 = -1, y1 = -1;
    const bool rgba = picture.format() == engine::PixelFormat::RGBA8;
    for (int y = inside.y; y < inside.bottom(); y++) {
        const uint8_t* row = picture.row(y);
        for (int x = inside.x; x < inside.right(); x++) {
            const uint8_t alpha = rgba ? row[size_t(x) * 4 + 3] : 255;
            if (alpha == 0) continue;
            x0 = std::min(x0, x - frame.x);
            x1 = std::max(x1, x - frame.x);
            y0 = std::min(y0, y - frame.y);
            y1 = std::max(y1, y - frame.y);
        }
    }
    if (x1 < 0) return {(frame.w - 1) / 2, (frame.h - 1) / 2};
    return {(2 * x0 + (x1 - x0 + 1) - 1) / 2, (2 * y0 + (y1 - y0 + 1) - 1) / 2};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Records

double EffectCatalog::MissileArt::flight_of(Px delta) const {
    if (total_msec > 0) return total_msec;
    return flight_msec * std::sqrt(double(delta.x) * delta.x + double(delta.y) * delta.y);
}

engine::Rect EffectCatalog::MissileArt::frame(Px pattern, int phase) const {
    if (phases == 0) return {pattern.x * size.x, pattern.y * size.y, size.x, size.y};
    return {phase * size.x, (pattern.y * WAYS + pattern.x) * size.y, size.x, size.y};
}

std::optional<EffectCatalog::AuraFrame> EffectCatalog::AuraArt::picture_at(int64_t elapsed,
                                                                           int64_t msec) const {
    if (elapsed < 0) return std::nullopt;
    const AuraPart* part = nullptr;
    int64_t index = 0;
    if (start && elapsed < int64_t(start->count) * FRAME_MSEC) {
        part = &*start;
        index = elapsed / FRAME_MSEC;
    } else if (end && msec - elapsed <= int64_t(end->count) * FRAME_MSEC) {
        part = &*end;
        index = std::min<int64_t>((elapsed - msec + int64_t(end->count) * FRAME_MSEC) / FRAME_MSEC,
                                  end->count - 1);
        index = std::max<int64_t>(index, 0);
    } else if (loop) {
        part = &*loop;
        index = (elapsed / FRAME_MSEC) % loop->count;
    }
    if (!part || !part->sheet) return std::nullopt;
    return AuraFrame{part->sheet.get(),
                     {int(part->first + index) * size.x, 0, size.x, size.y}};
}

engine::Rect EffectCatalog::WaveArt::frame(Direction direction, int phase) const {
    auto it = rows.find(direction);
    const int row = it == rows.end() ? 0 : it->second;
    return {phase * size.x, row * size.y, size.x, size.y};
}

int EffectCatalog::WaveArt::frame_index(Direction direction, int phase) const {
    auto it = rows.find(direction);
    return (it == rows.end() ? 0 : it->second) * phases + phase;
}

std::vector<Position> EffectCatalog::WaveArt::tiles_from(const Position& from,
                                                         Direction direction) const {
    std::vector<Position> tiles;
    tiles.reserve(cone.size());
    if (around) {
        for (const Px& p : cone) tiles.push_back({from.x + p.x, from.y + p.y, from.z});
        return tiles;
    }
    Px forward;
    switch (direction) {
        case Direction::NORTH: forward = {0, -1}; break;
        case Direction::EAST: forward = {1, 0}; break;
        case Direction::SOUTH: forward = {0, 1}; break;
        case Direction::WEST: forward = {-1, 0}; break;
        default: return tiles;
    }
    const Px right{-forward.y, forward.x};
    for (const Px& p : cone) {
        tiles.push_back({from.x + forward.x * p.x + right.x * p.y,
                         from.y + forward.y * p.x + right.y * p.y, from.z});
    }
    return tiles;
}

// ---------------------------------------------------------------------------------------------
// Loading

class EffectCatalog::Reader {
public:
    Reader(EffectCatalog& catalog, std::string where) : _c(catalog), _where(std::move(where)) {}

    std::string read(const Json& root);

private:
    std::string fail(std::string_view what, std::string_view name = {}) const {
        return name.empty() ? Text::format("Effect catalog: %s %s", _where, what)
                            : Text::format("Effect catalog: %s %s %s", _where, what, name);
    }
    bool size_and_anchor(const Json* entry, Px& size, Px& offset) const;
    // The sheet of the entry's "sheet" in the folder when its picture measures exactly w x h.
    std::shared_ptr<LazySheet> sheet(const Json& entry, std::string_view folder, int w, int h,
                                     const engine::Image** picture);
    std::shared_ptr<LazySheet> sheet_named(const std::string& name, std::string_view folder,
                                           int w, int h, const engine::Image** picture);
    // false for a bad light; `light` stays empty without one. `base` stands in for a missing
    // "light" key (the light of a replaced effect).
    bool light(const Json& entry, const engine::Image& picture,
               const std::vector<engine::Rect>& frames, std::optional<Light>& light,
               const std::optional<Light>* base = nullptr) const;
    bool flight(const Json& entry, MissileArt& art) const;
    std::string effect(int kind, const Json* entry);
    std::string missile(int kind, const Json* entry);
    bool aura(const Json* entry, AuraArt& art);
    bool aura_part(const Json& entry, const Px& size, AuraPart& part);
    bool glint(const Json* entry);
    bool wave(const Json& entry, bool around, bool named, WaveArt& art);
    std::string shapes(const Json& root);

    EffectCatalog& _c;
    std::string _where;
    struct Read {
        engine::Image picture;
        std::shared_ptr<LazySheet> sheet;
    };
    std::map<std::string, Read> _read;  // by path: each picture read once
    // Light centres already found, by picture and frame: entries sharing a sheet share them.
    mutable std::map<std::tuple<const engine::Image*, int, int, int, int>, Px> _centers;
};

bool EffectCatalog::Reader::size_and_anchor(const Json* entry, Px& size, Px& offset) const {
    size = {FRAME, FRAME};
    offset = {0, 0};
    if (!entry || !entry->is_object() || (!entry->has("size") && !entry->has("anchor"))) {
        return true;
    }
    size = pair_of(entry->find("size"));
    const Px anchor = pair_of(entry->find("anchor"));
    if (size.x < FRAME || size.y < FRAME) return false;
    if (anchor.x < 0 || anchor.y < 0 || anchor.x >= size.x || anchor.y >= size.y) return false;
    offset = {FRAME / 2 - anchor.x, FRAME / 2 - anchor.y};
    return true;
}

std::shared_ptr<LazySheet> EffectCatalog::Reader::sheet_named(const std::string& name,
                                                              std::string_view folder, int w,
                                                              int h,
                                                              const engine::Image** picture) {
    if (w <= 0 || h <= 0 || name.empty()) return nullptr;
    const std::string relative = std::string(folder) + name + ".png";
    const std::string path = _c._files.path(relative);  // "" for a name leaving the data root
    if (path.empty()) return nullptr;
    auto found = _read.find(path);
    if (found == _read.end()) {
        Read read;
        if (engine::Files::exists(path)) {
            engine::PngResult png = engine::Png::load(path);
            if (png.ok()) {
                read.picture = std::move(png.image);
                read.sheet = std::make_shared<LazySheet>(*_c._seam, path, read.picture.width(),
                                                         read.picture.height(), *_c._clock);
            }
        }
        found = _read.emplace(path, std::move(read)).first;
    }
    const Read& read = found->second;
    if (!read.sheet || read.picture.width() != w || read.picture.height() != h) return nullptr;
    if (picture) *picture = &read.picture;
    return read.sheet;
}

std::shared_ptr<LazySheet> EffectCatalog::Reader::sheet(const Json& entry,
                                                        std::string_view folder, int w, int h,
                                                        const engine::Image** picture) {
    if (!entry.is_object()) return nullptr;
    const Json* name = entry.find("sheet");
    if (!name || !name->is_string()) return nullptr;
    return sheet_named(name->as_string(), folder, w, h, picture);
}

bool EffectCatalog::Reader::light(const Json& entry, const engine::Image& picture,
                                  const std::vector<engine::Rect>& frames,
                                  std::optional<Light>& out, const std::optional<Light>* base) const {
    const Json* v = entry.find("light");
    Light light;
    if (!v || v->is_null()) {
        if (!base || !*base) return true;
        light.intensity = (*base)->intensity;
        light.color = (*base)->color;
    } else {
        if (!v->is_object()) return false;
        const Json* intensity = v->find("intensity");
        const Json* color = v->find("color");
        if (!intensity || !intensity->is_number() || intensity->as_real() < 1) return false;
        if (!color || !color->is_number() || color->as_real() < 0 ||
            color->as_real() >= LIGHT_COLORS) {
            return false;
        }
        light.intensity = int(JsonNumbers::whole(*intensity));
        light.color = int(JsonNumbers::whole(*color));
    }
    light.centers.reserve(frames.size());
    for (const engine::Rect& frame : frames) {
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
    if (object && entry->has("gesture")) {
        if (!is_gesture_word((*entry)["gesture"])) return fail("has a bad gesture for the effect", name);
        art.gesture = (*entry)["gesture"].as_string();
    }
    if (object && entry->has("look")) {
        const Json& e = *entry;
        const bool bad =
            !is_text(e.find("look")) ||
            !only_keys(e, {"look", "gesture", "facing", "shielded", "shields", "cast_by",
                           "follows", "leaps", "blow_of"}) ||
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
    if (!size_and_anchor(entry, art.size, art.offset)) return fail("has a wrong size for the effect", name);
    const Json empty = Json::object();
    const Json& e = object ? *entry : empty;
    const int64_t phases = JsonNumbers::whole(e["phases"], 0);
    const int64_t rows = JsonNumbers::whole(e["rows"], 1);
    const int64_t row = JsonNumbers::whole(e["row"], 0);
    const engine::Image* picture = nullptr;
    if (phases < 1 || rows < 1 || row < 0 || row >= rows ||
        phases * art.size.x > engine::Image::MAX_SIDE || rows * art.size.y > engine::Image::MAX_SIDE) {
        return fail("has no good entry for the effect", name);
    }
    art.sheet = sheet(e, EFFECTS_DIR, int(phases) * art.size.x, int(rows) * art.size.y, &picture);
    if (!art.sheet) return fail("has no good entry for the effect", name);
    art.phases = int(phases);
    art.row = int(row);
    std::vector<engine::Rect> frames;
    for (int p = 0; p < art.phases; p++) frames.push_back(art.frame(p));
    if (!light(e, *picture, frames, art.light)) return fail("has a wrong light for the effect", name);
    return "";
}

bool EffectCatalog::Reader::flight(const Json& e, MissileArt& art) const {
    if (e.has("answers") && !e["answers"].is_bool()) return false;
    if (e.has("flight_msec") && !e["flight_msec"].is_number()) return false;
    if (e.has("total_msec") && !e["total_msec"].is_number()) return false;
    art.flight_msec = int(JsonNumbers::whole(e["flight_msec"], DEFAULT_FLIGHT_MSEC));
    art.total_msec = int(JsonNumbers::whole(e["total_msec"], 0));
    art.answers = e["answers"].as_bool();
    if (art.flight_msec <= 0 || art.total_msec < 0) return false;
    if (e.has("cut_by")) {
        art.cut_by = effect_kind(e.find("cut_by"));
        if (art.cut_by < 0) return false;
    }
    if (e.has("ended_by")) {
        art.ended_by = effect_kind(e.find("ended_by"));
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
    art.phases = int(std::clamp<int64_t>(phases, -1, engine::Image::MAX_SIDE));
    if (!size_and_anchor(entry, art.size, art.offset)) return fail("has a wrong size for the missile", name);
    if (e.has("drawn")) {
        art.drawn = e["drawn"].is_string() ? e["drawn"].as_string() : e["drawn"].dump();
        art.total_msec = int(JsonNumbers::whole(e["total_msec"], 0));
        return "";
    }
    if (e.has("look")) {
        if (!is_text(e.find("look")) || !flight(e, art)) return fail("has a bad look for the missile", name);
        art.look = e["look"].as_string();
        return "";
    }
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
    for (int row = 0; row < WAYS; row++) {
        for (int column = 0; column < WAYS; column++) {
            for (int p = 0; p < std::max(art.phases, 1); p++) frames.push_back(art.frame({column, row}, p));
        }
    }
    if (!light(e, *picture, frames, art.light)) return fail("has a wrong light for the missile", name);
    return "";
}

bool EffectCatalog::Reader::aura_part(const Json& e, const Px& size, AuraPart& part) {
    if (!e.is_object() || !e["phases"].is_number()) return false;
    part.count = int(std::clamp<int64_t>(JsonNumbers::whole(e["phases"]), -1, engine::Image::MAX_SIDE));
    part.first = int(std::clamp<int64_t>(JsonNumbers::whole(e["first"], 0), -1, engine::Image::MAX_SIDE));
    const int64_t of = JsonNumbers::whole(e["of"], part.count);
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
    if (art.size.x < FRAME || art.size.y < 1 || anchor.x < 0 || anchor.y < 0 ||
        anchor.x >= art.size.x || anchor.y >= art.size.y) {
        return false;
    }
    art.offset = {FRAME / 2 - anchor.x, FRAME / 2 - anchor.y};
    for (auto [key, part] : {std::pair{"start", &art.start}, std::pair{"loop", &art.loop},
                             std::pair{"end", &art.end}}) {
        if (!e.has(key)) continue;
        AuraPart read;
        if (!aura_part(e[key], art.size, read)) return false;
        *part = std::move(read);
    }
    return true;
}

bool EffectCatalog::Reader::glint(const Json* entry) {
    if (!entry || !entry->is_object()) return false;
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
        return Text::format("Effect catalog: %s is not effect art format %d", _where, FORMAT_VERSION);
    }
    _c._effects.assign(MagicEffect::COUNT, EffectArt());
    _c._missiles.assign(Missile::COUNT, MissileArt());
    _c._auras.assign(CreatureAura::COUNT, AuraArt());
    const auto effects = by_lower_key(root["effects"]);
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
    return shapes(root);
}

// ---------------------------------------------------------------------------------------------
// Spell shapes, gestures, bursts and landings

bool EffectCatalog::Reader::wave(const Json& e, bool around, bool named, WaveArt& art) {
    const char* tiles_key = around ? "area" : "cone";
    if (!e.is_object() || !e[tiles_key].is_array()) return false;
    art.replaces = effect_kind(e.find("replaces"));
    if (art.replaces < 0) return false;
    art.around = around;
    for (const Json& tile : e[tiles_key].elements()) {
        if (!JsonNumbers::is_pair(tile)) return false;
        const Px p = pair_of(&tile);
        if (!around && p.x < 1) return false;
        art.cone.push_back(p);
    }
    if (art.cone.empty()) return false;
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
    if (!rows.is_array() || rows.size() != 4 || !anchors.is_object()) return false;
    for (int row = 0; row < 4; row++) {
        const Json& way = rows.at(size_t(row));
        const int facing = facing_named(way);
        if (facing < 0 || art.rows.count(Direction(facing))) return false;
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
            frames.push_back({p * art.size.x, row * art.size.y, art.size.x, art.size.y});
        }
    }
    return light(e, *picture, frames, art.light, &_c._effects[size_t(art.replaces)].light);
}

std::string EffectCatalog::Reader::shapes(const Json& root) {
    const Json empty = Json::object();
    auto section = [&](const char* key) -> const Json* {
        const Json* v = root.find(key);
        if (!v) return &empty;
        return v->is_object() ? v : nullptr;
    };
    const Json* spells = section("spells");
    const Json* novas = section("novas");
    const Json* waves = section("waves");
    if (!spells || !novas || !waves) return fail("has a bad table of spells, novas or waves");
    for (auto [table, around] : {std::pair{spells, false}, std::pair{novas, true}}) {
        for (const auto& [label, entry] : table->members()) {
            WaveArt art;
            if (!wave(entry, around, true, art)) return fail("has a bad entry for the spell", label);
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
    for (const WaveArt& art : _c._waves) {
        if (art.spell.empty() || art.gesture.empty()) continue;
        if (!_c.gesture_of(art.spell).empty()) return fail("has a bad table of gestures");
        _c._spell_gestures.emplace_back(art.spell, art.gesture);
    }

    const Json* bursts = section("bursts");
    if (!bursts) return fail("has a bad table of bursts");
    for (const auto& [label, e] : bursts->members()) {
        BurstArt art;
        const bool shaped = e.is_object() && e["look"].is_string() && e["reach"].is_number() &&
                            e["least"].is_number();
        if (shaped) {
            art.look = e["look"].as_string();
            art.missile = missile_kind(e.find("missile"));
            art.replaces = effect_kind(e.find("replaces"));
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

// ---------------------------------------------------------------------------------------------
// The catalog

EffectCatalog::EffectCatalog(const engine::Paths& paths, SpriteAtlas* atlas,
                             const engine::Clock* clock)
    : _seam(std::make_unique<Seam>(atlas)),
      _files(paths),
      _clock(clock ? clock : &engine::Clock::system()) {}

EffectCatalog::~EffectCatalog() {
    // The sheets let go of their pieces through the seam, which must outlive them.
    _effects.clear();
    _missiles.clear();
    _auras.clear();
    _glint = EffectArt();
    _waves.clear();
    _sheets.clear();
}

std::unique_ptr<EffectCatalog> EffectCatalog::load_from(const engine::Paths& paths,
                                                        SpriteAtlas* atlas, std::string_view path,
                                                        const engine::Clock* clock) {
    std::unique_ptr<EffectCatalog> catalog(new EffectCatalog(paths, atlas, clock));
    const std::string where(path);
    const std::string full = catalog->_files.path(path);
    std::string reason;
    std::optional<Json> root = full.empty() ? std::nullopt : Json::load_file(full, &reason);
    const std::string problem =
        root ? Reader(*catalog, where).read(*root)
             : Text::format("Effect catalog: %s is not effect art format %d", where, FORMAT_VERSION);
    if (!problem.empty()) {
        engine::Log::error(problem);
        return nullptr;
    }
    catalog->_gather_sheets();
    return catalog;
}

void EffectCatalog::use_atlas(SpriteAtlas* atlas) {
    // Pieces cut into the former atlas belong to it: let them go first.
    for (const auto& sheet : _sheets) sheet->release_if_unused(INT64_MAX);
    _seam->use(atlas);
}

void EffectCatalog::_gather_sheets() {
    std::set<const LazySheet*> seen;
    auto keep = [&](const std::shared_ptr<LazySheet>& sheet) {
        if (sheet && seen.insert(sheet.get()).second) _sheets.push_back(sheet);
    };
    for (const EffectArt& art : _effects) keep(art.sheet);
    for (const MissileArt& art : _missiles) keep(art.sheet);
    for (const WaveArt& art : _waves) keep(art.sheet);
    keep(_glint.sheet);
    for (const AuraArt& art : _auras) {
        for (const auto* part : {&art.start, &art.loop, &art.end}) {
            if (*part) keep((*part)->sheet);
        }
    }
}

void EffectCatalog::_sweep() {
    const int64_t now = _clock->now_msec();
    if (now - _swept_msec < SWEEP_MSEC) return;
    release_unused(now);
}

void EffectCatalog::release_unused(int64_t now_msec) {
    _swept_msec = now_msec;
    for (const auto& sheet : _sheets) sheet->release_if_unused(now_msec - UNUSED_MSEC);
}

const EffectCatalog::EffectArt& EffectCatalog::effect_art(int kind) {
    static const EffectArt NONE;
    _sweep();
    return kind >= 0 && kind < int(_effects.size()) ? _effects[size_t(kind)] : NONE;
}

const EffectCatalog::MissileArt& EffectCatalog::missile_art(int kind) {
    static const MissileArt NONE;
    _sweep();
    return kind >= 0 && kind < int(_missiles.size()) ? _missiles[size_t(kind)] : NONE;
}

const EffectCatalog::AuraArt& EffectCatalog::aura_art(int kind) {
    static const AuraArt NONE;
    _sweep();
    return kind >= 0 && kind < int(_auras.size()) ? _auras[size_t(kind)] : NONE;
}

const EffectCatalog::EffectArt& EffectCatalog::loot_glint() {
    _sweep();
    return _glint;
}

int EffectCatalog::missile_cut_by(int effect_kind) const {
    for (size_t i = 0; i < _missiles.size(); i++) {
        if (effect_kind >= 0 && _missiles[i].cut_by == effect_kind) return int(i);
    }
    return -1;
}

int EffectCatalog::missile_ended_by(int effect_kind) const {
    for (size_t i = 0; i < _missiles.size(); i++) {
        if (effect_kind >= 0 && _missiles[i].ended_by == effect_kind) return int(i);
    }
    return -1;
}

const std::vector<EffectCatalog::WaveArt>& EffectCatalog::wave_arts() {
    _sweep();
    return _waves;
}

std::string EffectCatalog::gesture_of(const std::string& spell_name) const {
    for (const auto& [spell, word] : _spell_gestures) {
        if (spell == spell_name) return word;
    }
    return "";
}

std::vector<std::string> EffectCatalog::gestures_named() const {
    std::vector<std::string> words;
    auto add = [&](const std::string& word) {
        if (!word.empty() && std::find(words.begin(), words.end(), word) == words.end()) {
            words.push_back(word);
        }
    };
    for (const auto& [spell, word] : _spell_gestures) add(word);
    for (const EffectArt& art : _effects) add(art.gesture);
    for (const WaveArt& art : _waves) add(art.gesture);
    return words;
}

bool EffectCatalog::is_formed(int effect_kind) const {
    if (effect_kind < 0) return false;
    for (const BurstArt& b : _bursts) {
        if (b.replaces == effect_kind) return true;
    }
    for (const WaveArt& w : _waves) {
        if (w.replaces == effect_kind) return true;
    }
    return false;
}

bool EffectCatalog::bursts_from(int missile_kind) const {
    if (missile_kind < 0) return false;
    for (const BurstArt& b : _bursts) {
        if (b.missile == missile_kind) return true;
    }
    return false;
}
