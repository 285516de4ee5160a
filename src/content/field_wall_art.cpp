/*
 * Turns parsed JSON into a map from item type id to a shared, read-only wall. A load resolves and
 * parses the path, then `read` takes the walls one after another, picks the reader by kind and
 * files the finished wall under its item ids. The kind readers share one convention: an empty
 * string means success, other text is the reason, which `_fail` turns into the table's problem
 * while emptying it. A flipbook wall holds just the name of its look, so `check_looks` has to run
 * once the look table is read.
 */
#include "content/field_wall_art.h"

#include <algorithm>
#include <cmath>

#include "content/effect_looks.h"
#include "content/flipbook_art.h"
#include "content/json_numbers.h"
#include "engine/png.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

namespace {

using Wall = FieldWallArt::Wall;

std::string kinds_text() {
    std::string text = "[";
    for (size_t i = 0; i < FieldWallArt::KINDS.size(); i++) {
        text += (i ? ", " : "") + std::string(FieldWallArt::KINDS[i]);
    }
    return text + "]";
}

// Asks for one name at a time, so the colours gather in the same `wall.colors` and the first name
// that fails ends the reading with its own reason. The array length is a template parameter so
// that every kind can bring its own list of names.
template <size_t N>
std::string read_colors(const Json& entry, const std::array<std::string_view, N>& names, Wall& wall) {
    for (std::string_view name : names) {
        const std::string why = LookEntry::colors(entry, {name}, wall.colors);
        if (!why.empty()) return why;
    }
    return {};
}

std::string read_force(const Json& entry, Wall& w) {
    std::string why = LookEntry::lengths(entry, {{"width_tiles", &w.width_tiles}, {"height_tiles", &w.height_tiles}});
    if (why.empty()) {
        why = LookEntry::counts(entry, {{"rise_msec", &w.rise_msec}, {"pulse_msec", &w.pulse_msec},
                                        {"runes_msec", &w.runes_msec}});
    }
    if (why.empty()) why = read_colors(entry, FieldWallArt::FORCE_COLORS, w);
    if (!why.empty()) return why;
    // Written as a negated "is within range" so that a NaN, for which every comparison is false,
    // is refused too. A box 0.8 wide and 2.0 high passes; one 1.2 wide does not fit its tile.
    if (!(w.width_tiles > 0 && w.width_tiles <= 1 && w.height_tiles > 0 &&
          w.height_tiles <= FieldWallArt::MOST_HEIGHT)) {
        return "not within its tile, or higher than " + LookEntry::number_text(FieldWallArt::MOST_HEIGHT) + " tiles";
    }
    if (w.pulse_msec <= 0 || w.runes_msec <= 0) return "a pulse or runes that never come round";
    return {};
}

std::string read_vines(const Json& entry, Wall& w) {
    std::string why = LookEntry::counts(entry, {{"vines", &w.vines}, {"close_msec", &w.close_msec}});
    if (why.empty()) why = LookEntry::span(entry, "length_tiles", w.length_tiles);
    if (why.empty()) why = LookEntry::span(entry, "tilt_degrees", w.tilt_degrees);
    if (why.empty()) why = LookEntry::span(entry, "born_msec", w.born_msec);
    if (why.empty()) why = LookEntry::span(entry, "grow_msec", w.grow_msec);
    if (why.empty()) why = LookEntry::lengths(entry, {{"spread_tiles", &w.spread_tiles}});
    if (why.empty()) why = read_colors(entry, FieldWallArt::VINE_COLORS, w);
    if (!why.empty()) return why;
    if (w.vines < 1 || w.vines > FieldWallArt::MOST_VINES) {
        return Text::format("not between 1 and %d vines", FieldWallArt::MOST_VINES);
    }
    // One reason covers four limits: the spread of the feet, a tilt of 90 degrees or more, a
    // shortest vine without length, and a longest one above MOST_HEIGHT.
    if (w.spread_tiles > FieldWallArt::MOST_SPREAD || w.tilt_degrees.biggest >= 90 ||
        w.length_tiles.smallest <= 0 || w.length_tiles.biggest > FieldWallArt::MOST_HEIGHT) {
        return "feet off their tile, vines lying flat, of no length or past the slot";
    }
    // The vine born last may also be the slowest to grow, so the biggest values of both spans are
    // added. Births up to 300 ms and growth up to 500 ms need a close_msec of at least 800, and
    // 1500 is the most allowed.
    if (w.close_msec < w.born_msec.biggest + w.grow_msec.biggest || w.close_msec > FieldWallArt::MOST_CLOSE_MSEC ||
        w.grow_msec.smallest <= 0 || w.born_msec.smallest < 0) {
        return Text::format("not closed by its close_msec, or that past %d ms", FieldWallArt::MOST_CLOSE_MSEC);
    }
    return {};
}

// Fills the wall as it goes, so a failure can leave it half filled, picture included; `read` files
// a wall only after an empty reason, and the half-filled one is dropped.
std::string read_sheet(const Json& entry, Wall& w, const DataFiles& files) {
    std::string why = LookEntry::counts(entry, {{"frames", &w.frames}, {"fps", &w.fps}});
    if (why.empty()) why = LookEntry::lengths(entry, {{"tiles", &w.tiles}});
    if (!why.empty()) return why;
    const Json& sheet = entry["sheet"];
    w.sheet = sheet.is_string() ? sheet.as_string() : std::string();
    const std::string full = files.path(w.sheet);  // "" for a path leaving the data root
    engine::PngResult read;
    if (!full.empty() && !w.sheet.empty()) read = engine::Png::load(full);
    // A path that is refused, a missing name, a failed decode and an empty picture all end in the
    // same reason. A value that is not a string is printed as its JSON text.
    if (full.empty() || w.sheet.empty() || !read.ok() || read.image.empty()) {
        return "the sheet " + (sheet.is_string() ? sheet.as_string() : sheet.dump()) + " cannot be read";
    }
    w.picture = std::make_shared<const engine::Image>(std::move(read.image));
    const Json& grid = entry["grid"];
    const Json& foot = entry["foot"];
    if (!JsonNumbers::is_pair(grid) || !JsonNumbers::is_pair(foot)) return "no grid or foot of two numbers";
    const int64_t columns = JsonNumbers::whole(grid.at(0)), rows = JsonNumbers::whole(grid.at(1));
    const std::string grid_text = FieldWallArt::list_text({double(columns), double(rows)});
    // The product is taken in 64 bits. A grid of [4, 2] has 8 cells: 7 frames pass and leave one
    // cell unused, 9 are refused. Refusing columns and rows below 1 here also keeps the remainders
    // further down from dividing by zero.
    if (columns < 1 || rows < 1 || w.frames < 1 || w.frames > columns * rows || w.fps < 1) {
        return Text::format("%d frames that are not on its grid %s, or no fps", w.frames, grid_text);
    }
    w.grid = {int(columns), int(rows)};
    const int width = w.picture->width(), height = w.picture->height();
    // Cells must be whole pixels: 4 columns cut a width of 256 into cells of 64, while a width of
    // 250 leaves 2 over. A grid with more columns than the picture has pixels across fails here as
    // well.
    if (width % columns != 0 || height % rows != 0) {
        return Text::format("a sheet of %dx%d that its grid %s does not cut", width, height, grid_text);
    }
    w.foot = {float(JsonNumbers::real(foot.at(0))), float(JsonNumbers::real(foot.at(1)))};
    // The foot is a fraction of the frame, 0 to 1 on both axes. The size test is negated for the
    // same reason as in `read_force`: a NaN must not pass.
    if (!(w.tiles > 0 && w.tiles <= FieldWallArt::MOST_HEIGHT) || w.foot.x < 0 || w.foot.x > 1 || w.foot.y < 0 ||
        w.foot.y > 1) {
        return "a frame of no size or past " + LookEntry::number_text(FieldWallArt::MOST_HEIGHT) + " tiles, or a foot off it";
    }
    return {};
}

}  // namespace

std::string FieldWallArt::list_text(std::initializer_list<double> values) {
    std::string text = "[";
    bool first = true;
    for (double v : values) {
        text += (first ? "" : ", ") + LookEntry::number_text(v);
        first = false;
    }
    return text + "]";
}

// Drops the walls already read as well, so one bad wall costs the whole table. Callers return
// right after it, which is what keeps the first problem from being overwritten.
void FieldWallArt::_fail(std::string_view wall, std::string_view reason) {
    problem = Text::format("field wall %s: %s", wall, reason);
    walls.clear();
    _in_order.clear();
}

FieldWallArt FieldWallArt::load_from(const engine::Paths& paths, std::string_view path) {
    const DataFiles files(paths);
    FieldWallArt art;
    const std::string full = files.path(path);
    std::string why;
    // A path that does not resolve opens no file and leaves `why` empty, so the problem then
    // carries no bracketed detail.
    std::optional<Json> root = full.empty() ? std::nullopt : Json::load_file(full, &why);
    if (!root) {
        art.problem = Text::format("%s is not field walls format %d", path, FORMAT_VERSION);
        if (!why.empty()) art.problem += " (" + why + ")";
        return art;
    }
    return read(*root, path, files);
}

FieldWallArt FieldWallArt::read(const Json& root, std::string_view path, const DataFiles& files) {
    FieldWallArt art;
    const Json& format = root["format"];
    if (!root.is_object() || !format.is_number() || format.as_real() != FORMAT_VERSION || !root["walls"].is_object()) {
        art.problem = Text::format("%s is not field walls format %d", path, FORMAT_VERSION);
        return art;
    }
    for (const auto& [name, entry] : root["walls"].members()) {
        auto wall = std::make_shared<Wall>();
        wall->name = name;
        if (!entry.is_object()) {
            art._fail(name, "not a table");
            return art;
        }
        wall->kind = entry["kind"].as_string();
        // Tested before the branches below, which lets the last of them take "flipbook" without
        // naming it.
        if (std::find(KINDS.begin(), KINDS.end(), wall->kind) == KINDS.end()) {
            art._fail(name, "no kind of " + kinds_text());
            return art;
        }
        std::string why;
        if (wall->kind == "force") {
            why = read_force(entry, *wall);
        } else if (wall->kind == "vines") {
            why = read_vines(entry, *wall);
        } else if (wall->kind == "sheet") {
            why = read_sheet(entry, *wall, files);
        } else {
            wall->look = entry["look"].as_string();
            if (wall->look.empty()) why = "no look";
        }
        if (!why.empty()) {
            art._fail(name, why);
            return art;
        }
        const Json& items = entry["items"];
        if (!items.is_array() || items.size() == 0) {
            art._fail(name, "no items");
            return art;
        }
        // All items of a wall point to this one object, so a sheet's picture is held once however
        // many ids are listed.
        std::shared_ptr<const Wall> shared = wall;
        art._in_order.push_back(shared);
        for (const Json& item : items.elements()) {
            // Ids past what a map's item carries would never match: refused like a repeat.
            const double id = item.is_number() ? std::trunc(JsonNumbers::real(item)) : 0;
            // The order of the tests matters: casting a double outside the range of uint32_t is
            // undefined, so the range is tested before the lookup casts. Fractions are cut off, so
            // 101.7 counts as 101 and 0.9 is refused as 0. The lookup covers the walls read
            // earlier too, so an id can belong to one wall only.
            if (!item.is_number() || id < 1 || id > double(MOST_ITEM_ID) || art.walls.count(uint32_t(id))) {
                art._fail(name, "bad or repeated item " + item.dump());
                return art;
            }
            art.walls[uint32_t(id)] = shared;
        }
    }
    return art;
}

// The table owns the wall; do not hold the pointer past a `check_looks` that fails or past the
// table's life.
const FieldWallArt::Wall* FieldWallArt::wall_of(uint32_t item_id) const {
    const auto it = walls.find(item_id);
    return it == walls.end() ? nullptr : it->second.get();
}

void FieldWallArt::check_looks(const EffectLooks& looks) {
    for (const std::shared_ptr<const Wall>& wall : _in_order) {
        if (wall->kind != "flipbook") continue;
        // The cast gives null both for a look that is missing and for one whose art is of another
        // type. The lookup uses the part of the name before its first ".", so "fire.big" is
        // checked as "fire".
        if (!looks.art_as<FlipbookArt>(wall->look)) {
            const std::string name = wall->name, look = wall->look;
            problem = Text::format("field wall %s: %s is no flipbook look", name, look);
            walls.clear();
            _in_order.clear();
            // Returning at once is required: the list being looped over has just been emptied.
            return;
        }
    }
}
