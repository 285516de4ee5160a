/*
 * Loading checks the JSON table in one pass and fills maps keyed by look type or item id; the
 * first broken rule stops it and its text lands in `problem`, so callers get a catalog either way
 * and must look there. Afterwards sheets and portrait pictures are read on first request and
 * failures are remembered. An outfit whose carried look differs from its look type's own gets a
 * made number from MADE up, with a model of its own, while its name and sheet are found through
 * the table's look type. The memo of shown outfits and the made look types refer to each other, so
 * they must be changed together.
 */
#include "content/outfit_catalog.h"

#include <algorithm>

#include "content/json_numbers.h"
#include "content/outfit_palette.h"
#include "engine/log.h"
#include "engine/png.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

namespace {

// A decimal key of the table ("123"), or -1.
int id_of(const std::string& key) {
    // Nine digits at most keep std::stoi within an int: 999999999 fits, while 9999999999 would
    // make it throw.
    if (key.empty() || key.size() > 9) return -1;
    for (char c : key) {
        if (c < '0' || c > '9') return -1;
    }
    return std::stoi(key);
}

// An empty path, a missing file and a picture that fails to load all give nullopt, so callers have
// one case to test.
std::optional<engine::Image> read_picture(const std::string& path) {
    if (path.empty() || !engine::Files::exists(path)) return std::nullopt;
    engine::PngResult read = engine::Png::load(path);
    if (!read.ok()) return std::nullopt;
    // A member of a local is not moved implicitly on return; without the move the pixels would be
    // copied.
    return std::move(read.image);
}

// The words are lower case because the seat loader lowers its input before comparing.
const std::pair<std::string_view, Creature::Direction> FACINGS[] = {
    {"north", Creature::Direction::NORTH},
    {"east", Creature::Direction::EAST},
    {"south", Creature::Direction::SOUTH},
    {"west", Creature::Direction::WEST},
};

}  // namespace

// The clock is borrowed and must outlive the catalog. `_options` starts as an empty object, which
// stays in place when the table has no "looks".
OutfitCatalog::OutfitCatalog(const engine::Paths& paths, const engine::Clock* clock)
    : _files(paths),
      _clock(clock ? clock : &engine::Clock::system()),
      _release_hook(std::make_shared<OutfitSheet::ReleaseHook>()),
      _options(std::make_shared<Json>(Json::object())) {
}

// An unresolved path, unreadable JSON and a root of another type all end in the same problem text.
// The result is never null.
std::unique_ptr<OutfitCatalog> OutfitCatalog::load_from(const engine::Paths& paths,
                                                        std::string_view path,
                                                        const engine::Clock* clock) {
    const std::string where(path);
    const std::string full = DataFiles(paths).path(path);
    std::string reason;
    std::optional<Json> root = full.empty() ? std::nullopt : Json::load_file(full, &reason);
    if (!root || !root->is_object()) {
        std::unique_ptr<OutfitCatalog> catalog(new OutfitCatalog(paths, clock));
        catalog->problem = Text::format("%s is not a JSON object", where);
        return catalog;
    }
    return from_json(*root, paths, where, clock);
}

std::unique_ptr<OutfitCatalog> OutfitCatalog::from_json(const Json& root,
                                                        const engine::Paths& paths,
                                                        const std::string& where,
                                                        const engine::Clock* clock) {
    std::unique_ptr<OutfitCatalog> catalog(new OutfitCatalog(paths, clock));
    catalog->problem = catalog->_load(root, where);
    return catalog;
}

// The hook is overwritten in place because the sheets share the pointer to it: sheets read before
// the atlas was set release through it too. The lambda holds the raw atlas pointer, so call this
// with nullptr before the atlas is destroyed.
void OutfitCatalog::use_atlas(SpriteAtlas* atlas) {
    _atlas = atlas;
    if (!atlas) {
        *_release_hook = OutfitSheet::ReleaseHook();
        return;
    }
    *_release_hook = [atlas](uint64_t owner) { atlas->release(int64_t(owner)); };
}

// Swaps only the hook; `atlas()` keeps answering what `use_atlas` last set.
void OutfitCatalog::use_atlas_release(OutfitSheet::ReleaseHook hook) {
    *_release_hook = std::move(hook);
}

// ---------------------------------------------------------------------------------------------
// Loading

std::string OutfitCatalog::_load(const Json& root, const std::string& where) {
    // The order of the steps matters: names come before the mounts checked against them, equipment
    // before the covers, and the options before the look types whose looks are checked with them.
    // An empty string means success; after a failure the maps hold whatever was read up to that
    // point.
    if (!root.is_object()) return Text::format("%s is not a JSON object", where);
    const Json& look_types = root["look_types"];
    if (!look_types.is_object()) return Text::format("%s has no \"look_types\" object", where);
    const Json& sheets = root["sheets"];
    if (root.has("sheets") && !sheets.is_object()) {
        return Text::format("%s: \"sheets\" is not an object", where);
    }
    // "models" is optional, but once present it must hold a "means" object. Without it an empty
    // one is made up, so the lookups below need no special case.
    const bool has_models = root.has("models");
    Json models = has_models ? root["models"] : Json::object();
    if (!models.is_object() || (has_models && !models["means"].is_object())) {
        return "\"models\" has no \"means\" object";
    }
    if (!has_models) models.set("means", Json::object());
    // Written as !(x > 0) rather than x <= 0, the test would refuse a NaN as well as zero and
    // negative scales.
    if (const Json* grow = models.find("grow");
        grow && (!JsonNumbers::numbers(*grow, 2) || !(grow->at(0).as_real() > 0) ||
                 !(grow->at(1).as_real() > 0))) {
        return "the models' grow is the head's and the torso's scale, above 0";
    }
    if (models.has("looks"))
        _options = std::make_shared<Json>(OutfitModel::character_options(_files));
    // Kept as a copy because `look_of` and `body_as` read it long after the parsed root may be
    // gone.
    _model_data = models;

    // Every key and name is checked here, so the second pass over the look types at the end can
    // use `id_of` without meeting -1.
    std::vector<std::string> outfit_names;
    for (const auto& [key, name] : look_types.members()) {
        if (id_of(key) < 0 || !name.is_string() || name.as_string().empty()) {
            return Text::format("look type %s has no outfit name", key);
        }
        outfit_names.push_back(name.as_string());
    }
    // Mounts are kept by outfit name, not by number: each look type that bears the name counts as
    // a mount.
    for (const Json& mount : root["mounts"].elements()) {
        const std::string& name = mount.as_string();
        if (std::find(outfit_names.begin(), outfit_names.end(), name) == outfit_names.end()) {
            return Text::format("mount %s is no look type's outfit",
                                mount.is_string() ? name : mount.dump());
        }
        _mounts.push_back(name);
    }
    // For example "42": "East" is lowered to "east", matches the second facing and stores EAST for
    // item type 42.
    for (const auto& [key, facing] : models["seats"].members()) {
        const std::string word = Text::lower(facing.as_string());  // any letter case
        auto it = std::find_if(std::begin(FACINGS), std::end(FACINGS),
                               [&](const auto& f) { return f.first == word; });
        if (it == std::end(FACINGS) || id_of(key) < 0) {
            return Text::format("seat %s faces %s, not north, east, south or west", key,
                                facing.is_string() ? facing.as_string() : facing.dump());
        }
        _seats[id_of(key)] = it->second;
    }
    const Json& equipment = models["equipment"];
    // Each piece needs its model file, and each item on it a palette picture of its own. An item
    // listed under two pieces ends up on the later one, since both maps are overwritten.
    for (const auto& [piece, ids] : equipment.members()) {
        if (!_files.exists(Text::format(OutfitModel::EQUIPMENT, piece))) {
            return Text::format("no equipment model %s", piece);
        }
        for (const Json& id : ids.elements()) {
            const int64_t item = JsonNumbers::whole(id, -1);
            if (item < 0 || !_files.exists(Text::format(OutfitModel::PALETTE, piece, item))) {
                return Text::format("no palette of the item %d on %s", item, piece);
            }
            // The plate colour is read at (4, 4): a smaller picture would be read outside it.
            std::optional<engine::Image> palette =
                read_picture(_files.path(Text::format(OutfitModel::PALETTE, piece, item)));
            // A side of 5 is the least that has an index 4, so a 4 x 9 picture is refused.
            if (!palette || palette->width() < PALETTE_LEAST || palette->height() < PALETTE_LEAST) {
                return Text::format(
                    "the palette of the item %d on %s is not a picture of at least "
                    "%d x %d",
                    item, piece, PALETTE_LEAST, PALETTE_LEAST);
            }
            // The picture read for the check is kept, so `equipment_palette_of` finds it without
            // going to the disk again.
            _palettes[int(item)] = std::move(palette);
            _equipment[int(item)] = piece;
        }
    }
    // The lining is needed once a model is made; a models section that only names the gestures
    // the 2D sheets play (or the seats) needs none.
    const bool makes_models = models["means"].size() > 0 || models["bodies"].size() > 0 ||
                              models["looks"].size() > 0 || models["creatures"].size() > 0 ||
                              models.has("under");
    if (has_models && makes_models) {
        // Absent "covers" and "shoots" are checked as empty objects, while "under" is handed over
        // as it stands. All three checks run before the loop begins; the first text that isn't
        // empty is reported, in the order covers, under, shoots.
        const Json empty = Json::object();
        const Json& covers = models.has("covers") ? models["covers"] : empty;
        const Json& shoots = models.has("shoots") ? models["shoots"] : empty;
        for (std::string p : {OutfitModel::covers_problem_of(covers, equipment),
                              OutfitModel::under_problem_of(models["under"], equipment),
                              OutfitModel::shoots_problem_of(shoots, equipment, models)}) {
            if (!p.empty()) return p;
        }
    }
    // Gestures: every word a clip of its own, and every rig that strikes plays them all.
    if (models.has("gestures")) {
        const Json& table = models["gestures"];
        if (!table.is_object()) return "gestures: per gesture, the clip of its own";
        for (const auto& [word, clip] : table.members()) {
            if (word.empty() || !OutfitSheet::is_gesture(word) || !clip.is_string() ||
                clip.as_string().empty()) {
                return Text::format("gestures: %s is no gesture with a clip of its own", word);
            }
        }
        // Rigs without strikes are passed over. With gestures a and b in the table, a rig whose
        // strikes name only a is refused.
        for (const Json* rigs : {&models["rigs"], &models["bodies"]}) {
            for (const auto& [rig_name, rig] : rigs->members()) {
                const Json& strikes = rig["strikes"];
                if (strikes.size() == 0) continue;
                for (const auto& [word, clip] : table.members()) {
                    if (!strikes.has(word)) {
                        return Text::format("outfit %s: it strikes and has no %s gesture", rig_name,
                                            word);
                    }
                }
            }
        }
        // Filled only after the whole table has passed, so a refused gesture table leaves
        // `gestures` empty.
        for (const auto& [word, clip] : table.members()) gestures[word] = clip.as_string();
    }
    // Runs last, as building the models relies on `_options` and on the sections checked above.
    for (const auto& [key, name] : look_types.members()) {
        const int look_type = id_of(key);
        std::string p = _load_look_type(look_type, name.as_string(), models);
        if (!p.empty()) return p;
        const Json* entry = sheets.find(name.as_string());
        // A look type without a sheet entry is allowed; `sheet_of` then answers nullptr for it.
        if (!entry) continue;
        // The entry is copied because the sheet itself is only read on first use, when the root
        // may no longer exist.
        _sheet_entries[look_type] = *entry;
        if (const Json* death = entry->find("death_sheet")) {
            // "death_sheet" holds the name of another entry in "sheets". That name is kept along
            // with the entry, since it also picks the picture file.
            const Json* dying = death->is_string() ? sheets.find(death->as_string()) : nullptr;
            if (!dying) {
                return Text::format("outfit %s: its death sheet %s is no sheet", name.as_string(),
                                    death->is_string() ? death->as_string() : death->dump());
            }
            _death_names[look_type] = death->as_string();
            _death_entries[look_type] = *dying;
        }
    }
    return "";
}

// Picks at most one model for a look type, trying "means", then "bodies" or "looks", then
// "creatures"; a name found in both "means" and "creatures" gets the means model. A name found in
// none is no problem: it simply has no model.
std::string OutfitCatalog::_load_look_type(int look_type, const std::string& name,
                                           const Json& models) {
    _order.push_back(look_type);
    _names[look_type] = name;
    const Json& whites = models["whites"];
    const Json& contrasts = models["contrasts"];
    // Scales of 1.0 for head and torso, used by bodies and creatures when the table gives no grow.
    const Json default_grow = [] {
        Json g = Json::array();
        g.push(Json::real(1.0));
        g.push(Json::real(1.0));
        return g;
    }();
    const Json& grow = models.has("grow") ? models["grow"] : default_grow;
    // Bodies and creatures need this separate check of the paint; the means branch hands whites
    // and contrasts to its own check instead.
    auto paint_problem = [&]() -> std::string {
        if (!JsonNumbers::numbers(whites, 4) || !JsonNumbers::numbers(contrasts, 4)) {
            return "the paint needs four whites and four contrasts";
        }
        return "";
    };
    std::unique_ptr<OutfitModel> model;
    if (const Json* means = models["means"].find(name)) {
        // The conditional makes a temporary Json, and binding it to the const reference keeps it
        // alive to the end of this branch.
        const Json& rig = models["rigs"].has(name) ? models["rigs"][name] : Json::object();
        const Json& own_grow = models["grow"];  // null when absent: means outfits then fail
        std::string p =
            OutfitModel::problem_of(name, *means, whites, contrasts, rig, own_grow, _files);
        if (!p.empty()) return p;
        model = OutfitModel::from(name, *means, whites, contrasts, rig, own_grow);
    } else if (models["bodies"].has(name) || models["looks"].has(name)) {
        // A name may be a look, a bare body or both. A look "a" with "body": "b" takes the rig of
        // body b; a look without a body word, or a bare body, takes the rig under its own name.
        const Json look = models["looks"].has(name) ? models["looks"][name] : Json::object();
        const std::string body = look["body"].is_string() ? look["body"].as_string() : name;
        if (!models["bodies"].has(body)) return Text::format("look %s: no body %s", name, body);
        const Json& rig = models["bodies"][body];
        std::string p = OutfitModel::body_problem_of(body, rig, _files);
        if (p.empty() && look.size() > 0) {
            p = OutfitModel::look_problem_of(name, body, look, *_options, _files);
        }
        if (p.empty()) p = paint_problem();
        if (!p.empty()) return p;
        // Stays a null Json for a bare body, which is then built without any look.
        Json dressed;
        if (look.size() > 0) {
            Json filled = look;
            // The resolved body is written into the copy, so `CharacterLook::of` gets one even
            // when the entry leaves it out.
            filled.set("body", Json::string(body));
            dressed = CharacterLook::of(filled, _options).as_look();
        }
        model = OutfitModel::body(body, whites, contrasts, rig, grow, dressed,
                                  _options ? *_options : Json::object());
    } else if (const Json* rig = models["creatures"].find(name)) {
        std::string p = OutfitModel::creature_problem_of(name, *rig, _files);
        if (p.empty()) p = paint_problem();
        if (!p.empty()) return p;
        model = OutfitModel::creature(name, whites, contrasts, *rig, grow);
    }
    if (model) {
        // Set on every kind of model. They are shared pointers, so made look types can later point
        // at the same tables rather than copy them.
        model->covers =
            std::make_shared<Json>(models.has("covers") ? models["covers"] : Json::object());
        model->under =
            std::make_shared<Json>(models.has("under") ? models["under"] : Json::object());
        model->shoots =
            std::make_shared<Json>(models.has("shoots") ? models["shoots"] : Json::object());
        _models[look_type] = std::move(model);
    }
    return "";
}

// ---------------------------------------------------------------------------------------------
// Names, mounts, seats, equipment

std::vector<int> OutfitCatalog::look_types() const {
    return _order;
}

// A number that was not made comes back unchanged, so callers needn't ask first. If 1048576 was
// made from look type 128, it gives 128.
int OutfitCatalog::base_of(int look_type) const {
    auto it = _made_of.find(look_type);
    return it == _made_of.end() ? look_type : it->second;
}

// Going through `base_of` gives a made look type the name of its table look type, and with it the
// mount flag and portrait. An unknown number gives an empty string.
std::string OutfitCatalog::name_of(int look_type) const {
    auto it = _names.find(base_of(look_type));
    return it == _names.end() ? std::string() : it->second;
}

bool OutfitCatalog::is_mount(int look_type) const {
    const std::string name = name_of(look_type);
    return !name.empty() && std::find(_mounts.begin(), _mounts.end(), name) != _mounts.end();
}

int OutfitCatalog::seat_facing(int item_type_id) const {
    auto it = _seats.find(item_type_id);
    return it == _seats.end() ? NO_SEAT : int(it->second);
}

std::string OutfitCatalog::equipment_of(int item_type_id) const {
    auto it = _equipment.find(item_type_id);
    return it == _equipment.end() ? std::string() : it->second;
}

// The pointer leads into a std::map, whose entries don't move when others are added, so it stays
// valid as the map grows.
const engine::Image* OutfitCatalog::equipment_palette_of(int item_type_id) {
    const std::string piece = equipment_of(item_type_id);
    if (piece.empty()) return nullptr;
    auto [it, added] = _palettes.try_emplace(item_type_id);
    if (added)
        it->second =
            read_picture(_files.path(Text::format(OutfitModel::PALETTE, piece, item_type_id)));
    return it->second ? &*it->second : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Sheets

void OutfitCatalog::_sweep(int64_t now_msec) {
    // `sheet_of` calls this every time, so the work is held to once in SWEEP_MSEC. After a sweep
    // at 100000, a call at 101999 returns here; one at 102000 sweeps, with 42000 as the limit for
    // drawn pieces and 98000 for pixels.
    if (now_msec - _swept_msec < SWEEP_MSEC) return;
    _swept_msec = now_msec;
    for (auto& [look_type, sheet] : _sheets) {
        // A null entry marks a sheet that failed to read.
        if (!sheet) continue;
        sheet->release_drawn_before(now_msec - UNUSED_MSEC);
        sheet->drop_pixels_unread_before(now_msec - PIXELS_KEPT_MSEC);
    }
}

// Sweeps at once, whatever the time since the last sweep, and restarts the interval for `_sweep`.
void OutfitCatalog::release_unused(int64_t now_msec) {
    _swept_msec = now_msec;
    for (auto& [look_type, sheet] : _sheets) {
        if (!sheet) continue;
        sheet->release_drawn_before(now_msec - UNUSED_MSEC);
        sheet->drop_pixels_unread_before(now_msec - PIXELS_KEPT_MSEC);
    }
}

// Prepares one loader for each size the entry lists and lets the sheet's own check judge them. A
// failure is logged here and becomes nullptr.
std::unique_ptr<OutfitSheet> OutfitCatalog::_read_sheet(int look_type, const std::string& name,
                                                        const Json& entry) {
    std::vector<OutfitSheet::Loader> sources;
    for (const OutfitSheet::Size& size : OutfitSheet::sizes_of(entry)) {
        const std::string relative = size.density == 1
                                         ? Text::format(SHEETS, name)
                                         : Text::format(DENSE_SHEETS, name, size.density);
        if (!_files.exists(relative)) {
            // A missing file still takes its place as an empty loader, so the loaders stay in step
            // with the sizes.
            sources.emplace_back();
            continue;
        }
        const std::string path = _files.path(relative);
        // The path is captured by value because the loader can run long after this function has
        // returned. It reads only the bands asked for.
        sources.emplace_back([path](const std::vector<engine::PngBand>& bands) {
            return engine::Png::load_rows(path, bands);
        });
    }
    const std::string p = OutfitSheet::problem_of(entry, sources);
    if (!p.empty()) {
        engine::Log::error(
            Text::format("Outfit %s (look type %d): its sheet %s", name, look_type, p));
        return nullptr;
    }
    return OutfitSheet::from(entry, std::move(sources), _clock, _release_hook);
}

// Made look types share the sheet of their base. The pointer belongs to `_sheets`, which never
// drops an entry here, so later calls don't invalidate it.
OutfitSheet* OutfitCatalog::sheet_of(int look_type) {
    const int base = base_of(look_type);
    _sweep(_clock->now_msec());
    auto found = _sheets.find(base);
    // This may be the nullptr of an earlier failure: the read is not tried again and its error is
    // logged once.
    if (found != _sheets.end()) return found->second.get();
    auto entry = _sheet_entries.find(base);
    if (entry == _sheet_entries.end()) return nullptr;
    std::unique_ptr<OutfitSheet> sheet = _read_sheet(base, _names[base], entry->second);
    // A death sheet is read only when the main sheet was. It goes through the same check, so a
    // failing one logs its own line and arrives as nullptr.
    if (sheet && _death_names.count(base)) {
        sheet->set_dying(_read_sheet(base, _death_names[base], _death_entries[base]));
    }
    // Taken before the move, which leaves `sheet` empty.
    OutfitSheet* answer = sheet.get();
    _sheets[base] = std::move(sheet);
    return answer;
}

// ---------------------------------------------------------------------------------------------
// Character looks and made look types

std::optional<CharacterLook> OutfitCatalog::look_of(int look_type) const {
    const std::string name = name_of(look_type);
    const Json* entry = _model_data["looks"].find(name);
    if (name.empty() || !entry) return std::nullopt;
    Json filled = *entry;
    // Same fallback as at loading: a look that names no body uses the body called like the outfit.
    if (!filled["body"].is_string()) filled.set("body", Json::string(name));
    return CharacterLook::of(filled, _options);
}

// The look the outfit carries wins over the look type's own. Nullopt means that the look type has
// no look at all, in which case what the outfit carries isn't examined.
std::optional<CharacterLook> OutfitCatalog::chosen_of(const Outfit& outfit) const {
    std::optional<CharacterLook> own = look_of(outfit.look_type);
    if (!own) return std::nullopt;
    std::optional<CharacterLook> carried = CharacterLook::of_outfit(outfit, own->body, _options);
    return carried ? carried : own;
}

std::unique_ptr<OutfitModel> OutfitCatalog::body_as(const CharacterLook& chosen) const {
    const Json& models = _model_data;
    // Copied because it may be replaced: anything but two numbers, an absent grow included, falls
    // back to 1.0 and 1.0.
    Json grow = models["grow"];
    if (!JsonNumbers::numbers(grow, 2)) {
        grow = Json::array();
        grow.push(Json::real(1.0));
        grow.push(Json::real(1.0));
    }
    return OutfitModel::body(chosen.body, models["whites"], models["contrasts"],
                             models["bodies"][chosen.body], grow, chosen.as_look(),
                             _options ? *_options : Json::object());
}

// Answers from the memo if it can. Otherwise it compares the carried look with the look type's own
// and, when they differ, finds or makes a number for that pair of look type and look.
int OutfitCatalog::look_type_of(const Outfit& outfit) {
    const std::array<int, 8> key = {outfit.look_type, outfit.head,   outfit.body,  outfit.legs,
                                    outfit.feet,      outfit.emblem, outfit.wrist, outfit.skin};
    if (auto seen = _shown_as.find(key); seen != _shown_as.end()) {
        // Splicing moves the list node without invalidating iterators, so the one stored in
        // `_shown_as` still points to it.
        _shown_order.splice(_shown_order.begin(), _shown_order, seen->second.second);
        const int shown = seen->second.first;
        if (shown >= MADE) {  // the made look type was shown again: it goes to the front
            // A linear search, but over no more than MOST_MADE entries.
            for (auto it = _made_recency.begin(); it != _made_recency.end(); ++it) {
                if (it->look_type == shown) {
                    _made_recency.splice(_made_recency.begin(), _made_recency, it);
                    break;
                }
            }
        }
        return shown;
    }
    // Bounded: the outfit shown least recently is forgotten first (it is worked out again when
    // it comes back).
    while (_shown_as.size() >= MOST_SHOWN && !_shown_order.empty()) {
        // The map entry goes first because its key is read from the list's last node. With 4096
        // outfits remembered, one is dropped here, and the insertion at the end brings the count
        // back to 4096.
        _shown_as.erase(_shown_order.back());
        _shown_order.pop_back();
    }
    // Stands when the look type has no look, when the outfit carries none, or when the carried
    // look equals the look type's own.
    int answer = outfit.look_type;
    std::optional<CharacterLook> own = look_of(outfit.look_type);
    if (own) {
        std::optional<CharacterLook> carried =
            CharacterLook::of_outfit(outfit, own->body, _options);
        if (carried && carried->key() != own->key()) {
            // The look type is part of the key: the same look on two look types needs two numbers,
            // since name and sheet come from the base.
            const std::string made_key = Text::format("%d %s", outfit.look_type, carried->key());
            auto made = _made.find(made_key);
            if (made != _made.end()) {
                answer = made->second;
            } else {
                // Makes room before adding, so there are never more than MOST_MADE models. This
                // emits `made_forgotten` in the middle of the call, before the new number exists.
                if (_made_models.size() >= MOST_MADE) _forget_made(_made_recency.back().look_type);
                // Numbers start at 1048576 and only count up, so a forgotten one is never given to
                // another look.
                answer = _next_made++;
                std::unique_ptr<OutfitModel> model = body_as(*carried);
                if (const OutfitModel* base_model = model_of(outfit.look_type)) {
                    // `body_as` leaves these three unset, so they are shared from the base look
                    // type's model.
                    model->covers = base_model->covers;
                    model->under = base_model->under;
                    model->shoots = base_model->shoots;
                }
                _made_models[answer] = std::move(model);
                _made_of[answer] = outfit.look_type;
                _made[made_key] = answer;
                _made_recency.push_front(Made{answer, made_key});
            }
        }
    }
    // The list comes first, because the map entry stores an iterator to the new front node.
    _shown_order.push_front(key);
    _shown_as[key] = {answer, _shown_order.begin()};
    return answer;
}

// Removes every trace of a made number: its recency entry, key, model, base and the outfits
// remembered as showing it. A leftover memo entry would keep handing out a number without a model.
void OutfitCatalog::_forget_made(int look_type) {
    std::erase_if(_made_recency, [&](const Made& m) {
        if (m.look_type != look_type) return false;
        _made.erase(m.key);
        return true;
    });
    _made_models.erase(look_type);
    _made_of.erase(look_type);
    std::erase_if(_shown_as, [&](const auto& kv) {
        if (kv.second.first != look_type) return false;
        // The stored iterator removes the list node directly, without a search.
        _shown_order.erase(kv.second.second);
        return true;
    });
    // Emitted last, so listeners already get nullptr from `model_of` for this number.
    made_forgotten.emit(look_type);
}

// Covers made and table look types alike; nullptr means no model. A pointer to a made model is
// good only until `made_forgotten` names its number.
const OutfitModel* OutfitCatalog::model_of(int look_type) const {
    if (auto it = _made_models.find(look_type); it != _made_models.end()) return it->second.get();
    auto it = _models.find(look_type);
    return it == _models.end() ? nullptr : it->second.get();
}

// The map is a snapshot of borrowed pointers: don't keep it across calls to `look_type_of`, which
// may forget a made model.
std::map<int, const OutfitModel*> OutfitCatalog::models() const {
    std::map<int, const OutfitModel*> out;
    for (const auto& [look_type, model] : _models) out[look_type] = model.get();
    for (const auto& [look_type, model] : _made_models) out[look_type] = model.get();
    return out;
}

// ---------------------------------------------------------------------------------------------
// Portraits

std::optional<engine::Image> OutfitCatalog::portrait_of(const Outfit& outfit) {
    const int look_type = outfit.look_type;
    const std::string name = name_of(look_type);
    if (name.empty()) return std::nullopt;
    auto [it, added] = _portraits.try_emplace(look_type);
    // The two pictures are read once per look type. A failed read stays as an empty optional and
    // isn't repeated.
    if (added) {
        it->second.templ = read_picture(_files.path(Text::format(TEMPLATES, name)));
        it->second.parts = read_picture(_files.path(Text::format(PARTS, name)));
    }
    if (!it->second.templ || !it->second.parts) return std::nullopt;
    // Painted anew on each call, since the outfit can differ between calls for the same look type;
    // only the source pictures are cached.
    return OutfitPainter::paint(*it->second.templ, *it->second.parts, outfit);
}
