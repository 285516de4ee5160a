/*
 * Checks the frame's JSON file and works out from it where each part of the screen lies.
 * load_from() runs check() before the constructor, which reads the values without testing them.
 * With a window size, scale_for() gives the scale, size_for() the screen in interface px, and at()
 * a JSON object of rects and points, or one with just "error". at() places the desktop and hands
 * over to at_phone() when phone is set; both share chat_rule() for the chat and column_rule() for
 * the character column. on_window() turns an area into window pixels.
 */
#include "presentation/ui/frame/frame_layout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/text.h"
#include "presentation/ui/frame/frame_layout_json.h"

// Sections: checking the file · reading · scale and heights · desktop · chat and column · phone
// (the JSON helpers every section shares are in frame_layout_json.h)

using engine::Json;
using engine::RectF;
using engine::Vec2;
using namespace frame_layout_json;

namespace {

// ---- checking the file ----

// Walks the file's keys; the first problem is kept and later reads give null values.
class Checker {
public:
    // Empty while all is well. The readers test it first, so check() can run straight through the
    // file without leaving early, and the first message stands.
    std::string problem;

    // A value of the wrong kind comes back as null, not as itself; reads below it then stop in
    // get(), because the problem is set.
    const Json& object(const Json& parent, const std::string& where, std::string_view key) {
        const Json& value = get(parent, where, key);
        if (problem.empty() && !value.is_object()) fail(where, key, "an object");
        return problem.empty() ? value : null();
    }
    int64_t whole(const Json& parent, const std::string& where, std::string_view key,
                  int64_t lo = INT_MIN, int64_t hi = INT_MAX) {
        const Json& value = get(parent, where, key);
        // On a problem the answer is lo, so the caller gets a number inside the range even then.
        if (!problem.empty()) return lo;
        // The kind is tested before as_int(), so a text or a fraction is refused before it is read
        // as a whole number. The default bounds are those of int, which lets later code narrow the
        // value.
        if (!value.is_number() || !value.is_whole() || value.as_int() < lo || value.as_int() > hi)
            fail(where, key, range_text("a whole number", lo, hi));
        return problem.empty() ? value.as_int() : lo;
    }
    double number(const Json& parent, const std::string& where, std::string_view key, double lo) {
        const Json& value = get(parent, where, key);
        if (!problem.empty()) return lo;
        // Infinity and NaN need their own test, as the comparison with lo would let both through.
        if (!value.is_number() || !std::isfinite(value.as_real()) || value.as_real() < lo)
            fail(where, key, engine::Text::format("a number of at least %g", lo));
        return problem.empty() ? value.as_real() : lo;
    }
    // An array of `count` whole numbers (any count when 0), each at least `lo`.
    const Json& wholes(const Json& parent, const std::string& where, std::string_view key,
                       size_t count, int64_t lo = INT_MIN) {
        const Json& value = get(parent, where, key);
        if (!problem.empty()) return null();
        bool good = value.is_array() && (count == 0 || value.size() == count);
        // The lower bound, INT_MIN or more, is tested before std::abs, which has no answer for the
        // smallest 64-bit number. The cap of INT_MAX / 4 leaves room to add a few such values in
        // an int.
        for (const Json& e : value.elements())
            good = good && e.is_number() && e.is_whole() && e.as_int() >= lo &&
                   std::abs(e.as_int()) <= INT_MAX / 4;
        if (!good) {
            // For two numbers with a lower bound of 1 the message reads "2 whole numbers of at
            // least 1".
            const std::string what = count ? engine::Text::format("%d whole numbers", int(count))
                                           : std::string("a list of whole numbers");
            fail(where, key, lo == INT_MIN ? what : engine::Text::format("%s of at least %d",
                                                                        what, int(lo)));
        }
        return problem.empty() ? value : null();
    }
    const Json& names(const Json& parent, const std::string& where, std::string_view key,
                      bool least_one = false) {
        const Json& value = get(parent, where, key);
        if (!problem.empty()) return null();
        // An empty list passes unless least_one is set.
        bool good = value.is_array() && (!least_one || value.size() > 0);
        for (const Json& e : value.elements()) good = good && e.is_string();
        if (!good) fail(where, key, least_one ? "a list of one text or more" : "a list of texts");
        return problem.empty() ? value : null();
    }
    // "width", "height", "gap" and the count ("count", else "labels", else "names").
    void button_row(const Json& parent, const std::string& where, std::string_view key) {
        const Json& row = object(parent, where, key);
        const std::string at = path(where, key);
        whole(row, at, "width", 1, 4096);
        whole(row, at, "height", 1, 4096);
        whole(row, at, "gap", 0, 4096);
        // The count may come from three places, so names is demanded only when the row has neither
        // count nor labels.
        if (row.has("count")) whole(row, at, "count", 0, 256);
        else if (row.has("labels")) names(row, at, "labels");
        else names(row, at, "names");
        // A row that has a count may still carry labels, and they must be texts too.
        if (row.has("labels")) names(row, at, "labels");
    }
    static std::string path(const std::string& where, std::string_view key) {
        const std::string quoted = engine::Text::format("\"%s\"", std::string(key));
        // The where part already carries its quotes, so "hotkeys" with the key bar gives
        // "hotkeys"."bar"; a key at the top level stands alone.
        return where.empty() ? quoted : where + "." + quoted;
    }

private:
    static const Json& null() {
        // Static, so the references the readers hand out stay valid after the call.
        static const Json none;
        return none;
    }
    const Json& get(const Json& parent, const std::string& where, std::string_view key) {
        if (!problem.empty()) return null();
        // A missing key gets a message of its own, beginning with "no", so it is not mistaken for
        // a value of the wrong kind.
        const Json* value = parent.find(key);
        if (!value) {
            problem = "no " + path(where, key);
            return null();
        }
        return *value;
    }
    void fail(const std::string& where, std::string_view key, const std::string& what) {
        if (problem.empty()) problem = path(where, key) + " must be " + what;
    }
    static std::string range_text(const std::string& what, int64_t lo, int64_t hi) {
        // Names only the bounds that matter: 1 to 64 reads "a whole number from 1 to 64", while
        // the full range of int adds nothing.
        if (lo == INT_MIN && hi == INT_MAX) return what;
        if (hi == INT_MAX) return engine::Text::format("%s of at least %d", what, int(lo));
        return engine::Text::format("%s from %d to %d", what, int(lo), int(hi));
    }
};

}  // namespace

// ---- reading ----

std::string FrameLayout::check(const Json& f) {
    // Runs through the file in one pass and returns the first problem, or "" when none is found.
    // The layout methods read the file without tests, so a key they start to use needs its check
    // here, with a range that suits their divisions and sizes.
    Checker c;
    if (!f.is_object()) return "not a JSON object";
    // Both sizes start at 1, since fit_scale() divides by them.
    c.wholes(f, "", "smallest_screen", 2, 1);
    c.whole(f, "", "column", 1, BIG);
    // The width made from this is a divisor in opening_chat(), so zero is refused.
    c.wholes(f, "", "world_tiles", 2, 1);
    const Json& hot = c.object(f, "", "hotkeys");
    c.whole(hot, "\"hotkeys\"", "cells", 1, 64);
    c.whole(hot, "\"hotkeys\"", "bar", 1, BIG);
    c.whole(hot, "\"hotkeys\"", "cell", 1, BIG);

    const Json& battle = c.object(f, "", "battle");
    c.whole(battle, "\"battle\"", "width", 1, BIG);
    c.whole(battle, "\"battle\"", "least_height", 0, BIG);
    const Json& filters = c.object(battle, "\"battle\"", "filters");
    if (c.problem.empty() && !filters["folder"].is_string()) c.problem = "\"battle\".\"filters\".\"folder\" must be a text";
    c.names(filters, "\"battle\".\"filters\"", "names");
    c.whole(filters, "\"battle\".\"filters\"", "pixels", 1, 1024);
    const Json& rows = c.object(battle, "\"battle\"", "rows");
    const Json& skull = c.object(rows, "\"battle\".\"rows\"", "skull");
    c.names(skull, "\"battle\".\"rows\".\"skull\"", "names");
    c.whole(skull, "\"battle\".\"rows\".\"skull\"", "pixels", 1, 1024);
    const Json& shields = c.object(battle, "\"battle\"", "shields");
    c.names(shields, "\"battle\".\"shields\"", "names");
    c.whole(shields, "\"battle\".\"shields\"", "pixels", 1, 1024);
    c.whole(c.object(battle, "\"battle\"", "talk"), "\"battle\".\"talk\"", "pixels", 1, 1024);
    // Only the kind of these two is tested; their contents go out with the battle object as they
    // stand.
    c.object(battle, "\"battle\"", "menu");
    c.object(battle, "\"battle\"", "tooltip");

    const Json& chat = c.object(f, "", "chat");
    c.whole(chat, "\"chat\"", "least", 1, BIG);
    c.whole(chat, "\"chat\"", "map_least", 0, BIG);
    const Json& lines = c.object(chat, "\"chat\"", "lines");
    for (std::string_view k : {"top", "x", "time_x"}) c.whole(lines, "\"chat\".\"lines\"", k, 0, BIG);
    c.whole(lines, "\"chat\".\"lines\"", "height", 1, BIG);
    const Json& tabs = c.object(chat, "\"chat\"", "tabs");
    for (std::string_view k : {"top", "height", "pad", "gap"}) c.whole(tabs, "\"chat\".\"tabs\"", k, 0, BIG);
    c.names(tabs, "\"chat\".\"tabs\"", "labels");
    c.whole(tabs, "\"chat\".\"tabs\"", "active", -1, 256);
    const Json& input = c.object(chat, "\"chat\"", "input");
    c.whole(input, "\"chat\".\"input\"", "margin", 0, BIG);
    c.whole(input, "\"chat\".\"input\"", "height", 1, BIG);

    // No lower bound here, so the point may have negative coordinates.
    c.wholes(f, "", "action_at", 2);
    c.button_row(f, "", "footer");
    const Json& footer = f["footer"];
    c.whole(footer, "\"footer\"", "bottom", 0, BIG);
    // Demanded outright, though button_row() would be content with labels or names: at_phone()
    // adds this count to size its button grid.
    c.whole(footer, "\"footer\"", "count", 0, 256);

    const Json& vitals = c.object(f, "", "vitals");
    for (std::string_view k : {"x", "width", "height", "outline"}) c.whole(vitals, "\"vitals\"", k, 0, BIG);
    const Json& vital_rows = c.object(vitals, "\"vitals\"", "rows");
    // The row names are free. column_rule() passes each one on as the row's kind, so the check
    // walks what the file has instead of a fixed list.
    for (const Json::Member& m : vital_rows.members()) c.whole(vital_rows, "\"vitals\".\"rows\"", m.first, 0, BIG);
    const Json& barrier = c.object(vitals, "\"vitals\"", "barrier");
    c.whole(barrier, "\"vitals\".\"barrier\"", "y", 0, BIG);
    c.whole(barrier, "\"vitals\".\"barrier\"", "height", 0, BIG);

    const Json& minimap = c.object(f, "", "minimap");
    c.wholes(minimap, "\"minimap\"", "map", 4, 0);
    c.wholes(minimap, "\"minimap\"", "north", 4, 0);
    const Json& buttons = c.object(minimap, "\"minimap\"", "buttons");
    c.whole(buttons, "\"minimap\".\"buttons\"", "x", 0, BIG);
    c.wholes(buttons, "\"minimap\".\"buttons\"", "y", 0, 0);
    c.whole(buttons, "\"minimap\".\"buttons\"", "radius", 0, BIG);

    const Json& portrait = c.object(f, "", "portrait");
    c.wholes(portrait, "\"portrait\"", "centre", 2, 0);
    c.whole(portrait, "\"portrait\"", "radius", 0, BIG);
    c.whole(portrait, "\"portrait\"", "ring", 0, BIG);
    c.wholes(portrait, "\"portrait\"", "name_at", 2, 0);
    c.whole(portrait, "\"portrait\"", "name_height", 0, BIG);
    const Json& level = c.object(portrait, "\"portrait\"", "level");
    c.wholes(level, "\"portrait\".\"level\"", "centre", 2, 0);
    c.whole(level, "\"portrait\".\"level\"", "radius", 0, BIG);
    const Json& divider = c.object(f, "", "status_divider");
    c.whole(divider, "\"status_divider\"", "y", 0, BIG);
    c.wholes(divider, "\"status_divider\"", "x", 2, 0);

    c.button_row(f, "", "tabs");
    const Json& tab_row = f["tabs"];
    c.whole(tab_row, "\"tabs\"", "y", 0, BIG);
    // button_row() accepts a row with just a count, but both layouts hand out the names and
    // at_phone() makes one button for each, so there must be one or more.
    c.names(tab_row, "\"tabs\"", "names", true);
    c.whole(tab_row, "\"tabs\"", "active", -1, 256);
    c.button_row(f, "", "bags");
    c.whole(f["bags"], "\"bags\"", "y", 0, BIG);
    c.whole(f["bags"], "\"bags\"", "active", -1, 256);
    const Json& inventory = c.object(f, "", "inventory");
    c.whole(inventory, "\"inventory\"", "columns", 1, 256);
    c.whole(inventory, "\"inventory\"", "rows", 1, 256);
    c.wholes(inventory, "\"inventory\"", "cell", 2, 1);
    c.wholes(inventory, "\"inventory\"", "pitch", 2, 0);
    c.whole(inventory, "\"inventory\"", "y", 0, BIG);
    c.whole(inventory, "\"inventory\"", "item", 1, BIG);
    const Json& capacity = c.object(f, "", "capacity");
    c.whole(capacity, "\"capacity\"", "y", 0, BIG);
    c.whole(capacity, "\"capacity\"", "height", 0, BIG);

    const Json& eq = c.object(f, "", "equipment");
    c.whole(eq, "\"equipment\"", "centre_x", 0, BIG);
    const Json& slots = c.object(eq, "\"equipment\"", "slots");
    // Slot names are free too; only "body" gets a size of its own in column_rule().
    for (const Json::Member& m : slots.members()) c.wholes(slots, "\"equipment\".\"slots\"", m.first, 2);
    c.whole(eq, "\"equipment\"", "body", 0, BIG);
    c.whole(eq, "\"equipment\"", "slot", 0, BIG);
    const Json& pillars = c.object(eq, "\"equipment\"", "pillars");
    c.whole(pillars, "\"equipment\".\"pillars\"", "width", 0, BIG);
    c.whole(pillars, "\"equipment\".\"pillars\"", "top", 0, BIG);
    c.whole(pillars, "\"equipment\".\"pillars\"", "base", 0, BIG);
    // column_rule() takes the space between the first two pillars as the back of three tabs, so
    // one pillar is not enough. The size is read only without an earlier problem, when pillar_x is
    // the real list and not null.
    const Json& pillar_x = c.wholes(pillars, "\"equipment\".\"pillars\"", "x", 0);
    if (c.problem.empty() && pillar_x.size() < 2)
        c.problem = "\"equipment\".\"pillars\".\"x\" must hold two numbers or more";
    // The value is passed on as it is, so only the key must exist.
    if (c.problem.empty() && !eq.has("links")) c.problem = "no \"equipment\".\"links\"";
    const Json& eq_buttons = c.object(eq, "\"equipment\"", "buttons");
    c.wholes(eq_buttons, "\"equipment\".\"buttons\"", "x", 0);
    c.whole(eq_buttons, "\"equipment\".\"buttons\"", "y", 0, BIG);
    c.whole(eq_buttons, "\"equipment\".\"buttons\"", "size", 0, BIG);
    c.names(eq_buttons, "\"equipment\".\"buttons\"", "icons");
    const Json& eq_capacity = c.object(eq, "\"equipment\"", "capacity");
    c.whole(eq_capacity, "\"equipment\".\"capacity\"", "y", 0, BIG);
    c.whole(eq_capacity, "\"equipment\".\"capacity\"", "right", 0, BIG);

    const Json& combat = c.object(f, "", "combat");
    c.whole(combat, "\"combat\"", "centre_x", 0, BIG);
    const Json& stances = c.object(combat, "\"combat\"", "stances");
    c.wholes(stances, "\"combat\".\"stances\"", "x", 0);
    for (std::string_view k : {"y", "size", "label_top", "edge", "edge_out"})
        c.whole(stances, "\"combat\".\"stances\"", k, 0, BIG);
    const Json& switches = c.object(combat, "\"combat\"", "switches");
    c.whole(switches, "\"combat\".\"switches\"", "x", 0, BIG);
    c.wholes(switches, "\"combat\".\"switches\"", "y", 0);
    c.wholes(switches, "\"combat\".\"switches\"", "size", 2, 0);
    // The lower bound of INT_MIN / 4 lets these offsets be negative and still leaves room to add
    // them up in an int.
    for (std::string_view k : {"corner", "icon", "icon_x", "label_x", "label_rise", "switch"})
        c.whole(switches, "\"combat\".\"switches\"", k, INT_MIN / 4, BIG);
    const Json& combat_divider = c.object(combat, "\"combat\"", "divider");
    c.whole(combat_divider, "\"combat\".\"divider\"", "y", 0, BIG);
    c.wholes(combat_divider, "\"combat\".\"divider\"", "x", 2);
    const Json& legend = c.object(combat, "\"combat\"", "legend");
    c.whole(legend, "\"combat\".\"legend\"", "centre_x", 0, BIG);
    c.whole(legend, "\"combat\".\"legend\"", "top", 0, BIG);

    const Json& skills = c.object(f, "", "skills");
    for (std::string_view k : {"inset", "gap", "corner", "icon", "icon_x", "name_x", "level_x",
                               "label_gap"})
        c.whole(skills, "\"skills\"", k, 0, BIG);
    c.button_row(f, "", "spells");
    const Json& spells = f["spells"];
    c.whole(spells, "\"spells\"", "y", 0, BIG);
    c.whole(spells, "\"spells\"", "active", -1, 256);
    c.names(spells, "\"spells\"", "groups");
    c.whole(spells, "\"spells\"", "icon", 1, BIG);
    c.whole(spells, "\"spells\"", "info_rows", 0, 256);
    c.whole(spells, "\"spells\"", "info_pad", 0, BIG);
    const Json& tasks = c.object(f, "", "tasks");
    for (std::string_view k : {"x", "width", "y", "bottom"}) c.whole(tasks, "\"tasks\"", k, 0, BIG);

    const Json& p = c.object(f, "", "phone");
    c.whole(p, "\"phone\"", "least_width", 1, BIG);
    c.whole(p, "\"phone\"", "height", 1, BIG);
    // at_phone() divides the screen's height by this, so zero is refused.
    c.whole(p, "\"phone\"", "rows", 1, 1024);
    c.whole(p, "\"phone\"", "margin", 0, BIG);
    const Json& ph = c.object(p, "\"phone\"", "hotkeys");
    c.whole(ph, "\"phone\".\"hotkeys\"", "left", 0, 64);
    c.whole(ph, "\"phone\".\"hotkeys\"", "right", 0, 64);
    c.whole(ph, "\"phone\".\"hotkeys\"", "column", 1, BIG);
    c.whole(ph, "\"phone\".\"hotkeys\"", "gap", 0, BIG);
    c.whole(ph, "\"phone\".\"hotkeys\"", "top", 0, BIG);
    const Json& pc = c.object(p, "\"phone\"", "chat");
    c.whole(pc, "\"phone\".\"chat\"", "gap", 0, BIG);
    c.whole(pc, "\"phone\".\"chat\"", "width", 1, BIG);
    c.whole(pc, "\"phone\".\"chat\"", "lines", 1, 256);
    const Json& text = c.object(pc, "\"phone\".\"chat\"", "text");
    // The phone's text measures are laid over the desktop's chat lines, so the check walks those
    // that are given. Of these only the line height must be above zero.
    for (const Json::Member& m : text.members()) {
        const int64_t least = m.first == "height" ? 1 : 0;
        c.whole(text, "\"phone\".\"chat\".\"text\"", m.first, least, BIG);
    }
    c.whole(pc, "\"phone\".\"chat\"", "veil_pad", 0, BIG);
    const Json& pb = c.wholes(p, "\"phone\"", "battle", 2, 0);
    // battle_heights() and at_phone() take the top from the bottom to get the height, so a smaller
    // bottom would turn it negative; equal values pass and give 0.
    if (c.problem.empty() && pb.at(1).as_int() < pb.at(0).as_int())
        c.problem = "\"phone\".\"battle\" must end below its top";
    c.number(p, "\"phone\"", "menu_zoom", 0.1);
    const Json& key = c.object(p, "\"phone\"", "key");
    c.whole(key, "\"phone\".\"key\"", "icon", 0, BIG);
    c.whole(key, "\"phone\".\"key\"", "icon_top", 0, BIG);
    c.whole(p, "\"phone\"", "drawer_gap", 0, BIG);
    c.whole(p, "\"phone\"", "drawer_pad", 0, BIG);
    c.wholes(p, "\"phone\"", "status", 2);
    c.object(p, "\"phone\"", "vitals");
    c.whole(p, "\"phone\"", "status_pad", 0, BIG);
    const Json& grid = c.object(p, "\"phone\"", "buttons");
    c.whole(grid, "\"phone\".\"buttons\"", "gap", 0, BIG);
    // The side plus the gap divides the column's width in at_phone(), and std::clamp there needs
    // an upper limit of at least 1, so both values start at 1.
    c.whole(grid, "\"phone\".\"buttons\"", "side", 1, BIG);
    c.whole(grid, "\"phone\".\"buttons\"", "columns", 1, 256);
    // Merging needs both sets of vitals to be sound, so it waits until the rest has passed.
    if (c.problem.empty()) {
        // The phone's vitals lie over the desktop's: the result must hold whole measures too.
        Checker again;
        const Json merged = overlaid(f["vitals"], p["vitals"]);
        for (std::string_view k : {"x", "width", "height", "outline"})
            again.whole(merged, "\"phone\".\"vitals\"", k, 0, BIG);
        for (const Json::Member& m : merged["rows"].members())
            again.whole(merged["rows"], "\"phone\".\"vitals\".\"rows\"", m.first, 0, BIG);
        again.whole(merged["barrier"], "\"phone\".\"vitals\".\"barrier\"", "y", 0, BIG);
        again.whole(merged["barrier"], "\"phone\".\"vitals\".\"barrier\"", "height", 0, BIG);
        // c.problem is empty at this point, so no earlier message is lost.
        c.problem = again.problem;
    }
    return c.problem;
}

std::optional<FrameLayout> FrameLayout::load_from(const std::string& path, std::string* problem) {
    // The one way out for failures: the text goes to the log and, when the caller gave a place for
    // it, to problem as well.
    auto failed = [&](const std::string& text) -> std::optional<FrameLayout> {
        engine::Log::error("Frame layout: " + text);
        if (problem) *problem = text;
        return std::nullopt;
    };
    if (!engine::Files::exists(path)) return failed(engine::Text::format("no %s", path));
    std::string read_problem;
    std::optional<Json> file = Json::load_file(path, &read_problem);
    if (!file) return failed(engine::Text::format("%s is not a JSON object (%s)", path, read_problem));
    if (!file->is_object()) return failed(engine::Text::format("%s is not a JSON object", path));
    // Must come before the constructor, which reads by key and index without asking whether they
    // are there.
    const std::string bad = check(*file);
    if (!bad.empty()) return failed(engine::Text::format("%s: %s", path, bad));
    return FrameLayout(std::move(*file));
}

FrameLayout::FrameLayout(Json file) : _file(std::move(file)) {
    smallest_size = point(_file["smallest_screen"]);
    column = as_int(_file["column"]);
    const Vec2 tiles = point(_file["world_tiles"]);
    // Only the height takes DEPTH_SCALE, so the world's proportions do not follow from the tile
    // counts alone. opening_chat() and at_phone() work from this size.
    world_size = {float(std::round(tiles.x * TILE)),
                  float(std::round(tiles.y * TILE * DEPTH_SCALE))};
    hotkey_cells = as_int(_file["hotkeys"]["cells"]);
    bar_width = as_int(_file["hotkeys"]["bar"]);
    cell_size = as_int(_file["hotkeys"]["cell"]);
    battle = _file["battle"];
    _phone = _file["phone"];
}

// ---- scale and heights ----

double FrameLayout::fit_scale(Vec2 room, Vec2 content) {
    // Content without a size has no ratio; 1.0 avoids a division by zero.
    if (content.x <= 0 || content.y <= 0) return 1.0;
    // The smaller ratio makes the content fit both ways: a room of 1600 by 900 for 1000 by 600
    // gives 1.6 and 1.5, so the scale is 1.5.
    return std::min(double(room.x) / content.x, double(room.y) / content.y);
}

double FrameLayout::scale_for(Vec2 window) const {
    // The phone's scale has no upper limit, so its layout grows with the window as well as
    // shrinking with it.
    if (phone) {
        const Vec2 least{float(_phone["least_width"].as_int()), float(_phone["height"].as_int())};
        return fit_scale(window, least);
    }
    // The desktop only shrinks: in a larger window the scale stays at 1, and size_for() gives the
    // extra space to the layout instead.
    return std::min(1.0, fit_scale(window, smallest_size));
}

Vec2 FrameLayout::size_for(Vec2 window, double scale) const {
    const Vec2 least = phone ? Vec2{float(_phone["least_width"].as_int()),
                                    float(_phone["height"].as_int())}
                             : smallest_size;
    if (scale <= 0) return least;
    // Rounding up covers the window to its last pixel. The small amount taken off first keeps
    // division noise from adding one more: 600.0000000001 must give 600, not 601. The least size
    // wins over a smaller window.
    return {std::max(least.x, float(std::ceil(window.x / scale - 1e-9))),
            std::max(least.y, float(std::ceil(window.y / scale - 1e-9)))};
}

int FrameLayout::cell_count() const {
    // Must equal the number of cells that at() puts out. The phone's two groups may differ in
    // size, while the desktop's two bars hold the same number.
    if (phone) return as_int(_phone["hotkeys"]["left"]) + as_int(_phone["hotkeys"]["right"]);
    return 2 * hotkey_cells;
}

int FrameLayout::phone_chat_height() const {
    const Json& chat = _file["chat"];
    // Only the line height is taken from the merged measures. With a top of 30, 5 lines of 16, an
    // input of 24 and a margin of 4 the height is 30 + 80 + 24 + 8 = 142.
    const Json lines = overlaid(chat["lines"], _phone["chat"]["text"]);
    return as_int(chat["lines"]["top"]) + as_int(_phone["chat"]["lines"]) * as_int(lines["height"]) +
           as_int(chat["input"]["height"]) + 2 * as_int(chat["input"]["margin"]);
}

int FrameLayout::opening_chat(Vec2 size) const {
    if (phone) return phone_chat_height();
    // Starts from the least chat and adds the height the world cannot use. Here across and down
    // are the world's width and height as at() would place it with the least chat, so the sums in
    // both methods must change together. If 900 across needs 600 down and 700 are there, the chat
    // gets 100 more; with 600 or less it stays at its least.
    const int least = as_int(_file["chat"]["least"]);
    const int bars = 2 * (SPACING + bar_width + SPACING);
    const int across = int(size.x) - COLUMN_MARGIN - column - SIDE_GAP -
                       (EDGE + WORLD_ROOM + as_int(battle["width"]) + SIDE_GAP) - bars;
    const int down = int(size.y) - EDGE - least - GAP - WORLD_ROOM - (EDGE + WORLD_ROOM);
    return least + std::max(0, down - round_half_away(double(across) * world_size.y / world_size.x));
}

std::pair<int, int> FrameLayout::chat_heights(Vec2 size) const {
    if (phone) return {phone_chat_height(), phone_chat_height()};
    const int least = as_int(_file["chat"]["least"]);
    // The most is what leaves map_least above the chat, but on a low screen it is raised to the
    // least, so the pair stays in order.
    return {least, std::max(least, int(size.y) - EDGE - GAP - as_int(_file["chat"]["map_least"]))};
}

std::pair<int, int> FrameLayout::battle_heights(Vec2 size) const {
    // The phone's list has a fixed place in the file, so least and most are the same.
    if (phone) {
        const int h = as_int(_phone["battle"].at(1)) - as_int(_phone["battle"].at(0));
        return {h, h};
    }
    const int most = int(size.y) - EDGE - (EDGE + WORLD_ROOM);
    // On a low screen the least gives way to the most, the reverse of the chat's rule, so the list
    // does not ask for more than there is.
    return {std::min(as_int(battle["least_height"]), most), most};
}

engine::Rect FrameLayout::on_window(const RectF& area, double scale) {
    // Edges are rounded, not sizes, so neighbours meet without a seam: at scale 1.5 an area from 0
    // to 15 ends at 23, and the next, from 15 to 30, starts at 23 and is 22 wide.
    const int x0 = round_half_away(area.x * scale), y0 = round_half_away(area.y * scale);
    const int x1 = round_half_away((double(area.x) + area.w) * scale);
    const int y1 = round_half_away((double(area.y) + area.h) * scale);
    return {x0, y0, x1 - x0, y1 - y0};
}

RectF FrameLayout::rect(const Json& a) {
    return {float(std::round(a.at(0).as_real())), float(std::round(a.at(1).as_real())),
            float(std::round(a.at(2).as_real())), float(std::round(a.at(3).as_real()))};
}

Vec2 FrameLayout::point(const Json& a) {
    return {float(std::round(a.at(0).as_real())), float(std::round(a.at(1).as_real()))};
}

// ---- desktop ----

Json FrameLayout::at(Vec2 size, int chat_high, int battle_high) const {
    // The phone ignores both heights, which are fixed there. On the desktop a negative height asks
    // for the default: the opening chat, or the tallest battle list.
    if (phone) return at_phone(size);
    const int W = int(size.x), H = int(size.y);
    const int h = chat_high < 0 ? opening_chat(size) : chat_high;
    const int b = battle_high < 0 ? battle_heights(size).second : battle_high;
    const int x0 = W - COLUMN_MARGIN - column;
    const int s = EDGE + WORLD_ROOM;
    const int bw = as_int(battle["width"]);
    const RectF battle_rect{float(s), float(s), float(bw), float(b)};
    // The world block lies between the battle list and the column. Each hotkey bar takes its own
    // width and SPACING on both sides out of the block, and the world gets the rest.
    const int left = s + bw + SIDE_GAP, right = x0 - SIDE_GAP;
    const int chat_top = H - EDGE - h;
    const int bottom = chat_top - GAP - WORLD_ROOM;
    const int bars = 2 * (SPACING + bar_width + SPACING);
    const RectF block{float(left), float(s), float(right - left), float(bottom - s)};
    const RectF world{float(left + SPACING + bar_width + SPACING), float(s), block.w - bars, block.h};

    const RectF panel{float(left - PANEL_OUTSET), float(chat_top),
                      float(right - left + 2 * PANEL_OUTSET), float(h)};
    // The chat is worked out early because its line count helps decide whether there is a layout
    // at all.
    Json chat = Json::object();
    chat_rule(chat, panel, _file["chat"]["lines"], _file["chat"]);

    std::vector<std::string> problems;
    // Both tests run, so one message can name both problems. The answer then holds "error" and
    // nothing else, and a caller must look for it before reading a rect.
    if (world.w < 1 || world.h < 1) problems.push_back("no room for the world");
    if (chat["lines"].as_int() < 1) problems.push_back("the chat has no room for a line");
    if (!problems.empty()) {
        std::string joined;
        for (const std::string& p : problems) joined += (joined.empty() ? "" : "; ") + p;
        Json error = Json::object();
        error.set("error", Json::string(joined));
        return error;
    }

    Json out = Json::object();
    out.set("size", point_json(W, H));
    out.set("block", rect_json(block));
    out.set("world", rect_json(world));
    Json hotkeys = Json::object();
    Json bar_list = Json::array(), cells = Json::array();
    const int bar_h = int(world.h) - 2 * SPACING;
    // The left bar starts at the block's edge and the right one just past the world, each after
    // SPACING.
    const int bar_xs[2] = {left + SPACING, int(world.x + world.w) + SPACING};
    const int n = hotkey_cells;
    for (int bar_x : bar_xs) bar_list.push(rect_json(bar_x, s + SPACING, bar_width, bar_h));
    // The left bar's cells come first, so index n is the top cell of the right bar.
    for (int bar_x : bar_xs) {
        for (int i = 0; i < n; ++i) {
            const int x = bar_x + (bar_width - cell_size) / 2;
            // The height left over by the cells is shared by n + 1 gaps, above, between and below
            // them. Multiplying before dividing spreads the remainder: 102 px with 3 cells of 20
            // leave 42, and the cells start at 10, 21 + 20 = 41 and 31 + 40 = 71.
            const int y = s + SPACING + (i + 1) * (bar_h - n * cell_size) / (n + 1) + i * cell_size;
            cells.push(rect_json(x, y, cell_size, cell_size));
        }
    }
    hotkeys.set("bars", std::move(bar_list));
    hotkeys.set("cells", std::move(cells));
    out.set("hotkeys", std::move(hotkeys));
    out.set("column", rect_json(x0, 0, column, H));
    out.set("action_at", _file["action_at"]);
    out.set("chat", std::move(chat));
    // Fills the GAP right above the chat, as wide as the panel, so its bottom is the chat's top.
    out.set("splitter", rect_json(panel.x, chat_top - GAP, panel.w, GAP));
    Json battle_out = battle;
    battle_out.set("rect", rect_json(battle_rect));
    out.set("battle", std::move(battle_out));
    out.set("battle_band", rect_json(s, s + b, bw, GAP));
    // The footer is measured up from the screen's bottom, so it follows the window's height, while
    // the column's other rows keep the y of the file.
    const int footer_y = H - as_int(_file["footer"]["bottom"]) - as_int(_file["footer"]["height"]);
    // On the desktop the column, the status block and the tab contents share one left edge, so x0
    // is given for all three.
    column_rule(out, x0, {float(x0), 0}, x0, footer_y, _file["vitals"]);
    // Comes after the last rect is set, so the whole result passes through it.
    clamp_rects(out, size);
    return out;
}

// ---- chat and column ----

void FrameLayout::chat_rule(Json& out, const RectF& panel, const Json& lines, const Json& chat) {
    // The lines are handed in apart from the chat, as the phone lays its own text measures over
    // the file's. The tabs are measured from the panel's top and the input line from its bottom,
    // and the log gets what lies between.
    const Json& tabs = chat["tabs"];
    const int t = as_int(tabs["top"]);
    Json tab_out = Json::object();
    tab_out.set("rect", rect_json(panel.x + t, panel.y + t, panel.w - 2 * t, tabs["height"].as_int()));
    for (std::string_view k : {"labels", "active", "pad", "gap"}) tab_out.set(std::string(k), tabs[k]);
    out.set("tabs", std::move(tab_out));
    const int m = as_int(chat["input"]["margin"]);
    const int ih = as_int(chat["input"]["height"]);
    const RectF input{panel.x + m, panel.y + panel.h - m - ih, panel.w - 2 * m, float(ih)};
    out.set("input", rect_json(input));
    const double lines_y = panel.y + lines["top"].as_real();
    out.set("lines_at", point_json(panel.x + lines["x"].as_real(), lines_y));
    out.set("time_x", number(panel.x + lines["time_x"].as_real()));
    // At least 1, because it is a divisor just below.
    const int line_height = std::max<int>(1, as_int(lines["height"]));
    out.set("line_height", Json::integer(line_height));
    out.set("lines", Json::integer(int(input.y - lines_y) / line_height));
    out.set("rect", rect_json(panel));
}

// Places the column's parts from three origins: the minimap, the tab row and the footer from x0,
// the status block from o, and the tab contents from panel_x with dy added to their y. The desktop
// lets the three fall together; the phone sets them apart, with the status block at the left and
// the contents in a drawer.
void FrameLayout::column_rule(Json& out, int x0, Vec2 o, int panel_x, int footer_y,
                              const Json& vitals, double dy) const {
    const Json& f = _file;
    // 1. minimap
    {
        const Json& mm = f["minimap"];
        // Only x moves; the minimap's y values already count from the screen's top.
        auto moved = [&](const Json& r) {
            return rect_json(r.at(0).as_real() + x0, r.at(1).as_real(), r.at(2).as_real(),
                             r.at(3).as_real());
        };
        Json buttons = Json::object(), centres = Json::array();
        for (const Json& y : mm["buttons"]["y"].elements())
            centres.push(point_json(x0 + mm["buttons"]["x"].as_real(), y.as_real()));
        buttons.set("centres", std::move(centres));
        buttons.set("radius", mm["buttons"]["radius"]);
        Json minimap = Json::object();
        minimap.set("map", moved(mm["map"]));
        minimap.set("north", moved(mm["north"]));
        minimap.set("buttons", std::move(buttons));
        out.set("minimap", std::move(minimap));
    }
    // 2. status
    {
        const Json& portrait = f["portrait"];
        const Vec2 pc{o.x + float(portrait["centre"].at(0).as_real()),
                      o.y + float(portrait["centre"].at(1).as_real())};
        const Vec2 lc{o.x + float(portrait["level"]["centre"].at(0).as_real()),
                      o.y + float(portrait["level"]["centre"].at(1).as_real())};
        const Vec2 name_at{o.x + float(portrait["name_at"].at(0).as_real()),
                           o.y + float(portrait["name_at"].at(1).as_real())};
        const double pr = portrait["radius"].as_real(), lr = portrait["level"]["radius"].as_real();
        const double vx = o.x + vitals["x"].as_real(), vw = vitals["width"].as_real();
        const double vh = vitals["height"].as_real(), outline = vitals["outline"].as_real();
        // The block's rect starts as the name's box and is widened over the level badge, the
        // portrait and each bar with its outline, so it follows when one of them moves in the
        // file.
        RectF united_rect{name_at.x, name_at.y, float(vw), float(portrait["name_height"].as_real())};
        // A circle of radius r spans 2r + 1 pixels, its centre pixel included: centre 50 and
        // radius 20 reach from 30 over 41 px to 70.
        united_rect = united(united_rect, {float(lc.x - lr), float(lc.y - lr), float(2 * lr + 1),
                                           float(2 * lr + 1)});
        united_rect = united(united_rect, {float(pc.x - pr), float(pc.y - pr), float(2 * pr + 1),
                                           float(2 * pr + 1)});
        Json rows = Json::array();
        for (const Json::Member& m : vitals["rows"].members()) {
            const RectF bar{float(vx), float(o.y + m.second.as_real()), float(vw), float(vh)};
            united_rect = united(united_rect, grown(bar, outline));
            Json row = Json::object();
            row.set("kind", Json::string(m.first));
            row.set("bar", rect_json(bar));
            row.set("outline", vitals["outline"]);
            rows.push(std::move(row));
        }
        Json status = Json::object();
        status.set("rect", rect_json(united_rect));
        status.set("rows", std::move(rows));
        status.set("barrier", rect_json(vx, o.y + vitals["barrier"]["y"].as_real(), vw,
                                        vitals["barrier"]["height"].as_real()));
        status.set("name_at", point_json(name_at.x, name_at.y));
        Json p = Json::object();
        p.set("centre", point_json(pc.x, pc.y));
        p.set("radius", portrait["radius"]);
        p.set("ring", portrait["ring"]);
        status.set("portrait", std::move(p));
        Json level = Json::object();
        level.set("centre", point_json(lc.x, lc.y));
        level.set("radius", portrait["level"]["radius"]);
        status.set("level", std::move(level));
        out.set("status", std::move(status));
        // 3. divider
        const Json& d = f["status_divider"];
        Json divider = Json::object();
        // The divider goes with the status block's origin, so neither x0 nor dy moves it.
        divider.set("y", number(o.y + d["y"].as_real()));
        divider.set("from", number(o.x + d["x"].at(0).as_real()));
        divider.set("to", number(o.x + d["x"].at(1).as_real()));
        out.set("status_divider", std::move(divider));
    }
    // 4. inventory and the bag's capacity line
    const Json& inv = f["inventory"];
    const int columns = as_int(inv["columns"]);
    // The pitch runs from one cell's left edge to the next, so the last cell adds its own width: 4
    // columns with a pitch of 36 and cells of 32 give 3 * 36 + 32 = 140. In a column of 200 the
    // grid then starts 30 px in.
    const int grid_w = (columns - 1) * as_int(inv["pitch"].at(0)) + as_int(inv["cell"].at(0));
    const int grid_x = panel_x + (column - grid_w) / 2;
    Json inventory = Json::object();
    inventory.set("at", point_json(grid_x, inv["y"].as_real() + dy));
    for (std::string_view k : {"cell", "pitch", "columns", "rows", "item"})
        inventory.set(std::string(k), inv[k]);
    const int cap_h = as_int(f["capacity"]["height"]);
    const double cap_y = f["capacity"]["y"].as_real() + dy;
    Json capacity = Json::object();
    capacity.set("rect", rect_json(grid_x, cap_y, grid_w, cap_h));
    // 5. equipment
    const Json& eq = f["equipment"];
    // The file writes these x values around centre_x, and the shift brings that centre to the
    // middle of the panel. With panel_x 1000, a column of 200 and centre_x 90 it is 1010, so a
    // slot at 90 lands on 1100.
    const double shift = panel_x + column / 2 - eq["centre_x"].as_real();
    Json slots = Json::object();
    for (const Json::Member& m : eq["slots"].members()) {
        Json slot = Json::object();
        slot.set("centre", point_json(m.second.at(0).as_real() + shift, m.second.at(1).as_real() + dy));
        slot.set("size", m.first == "body" ? eq["body"] : eq["slot"]);
        slots.set(m.first, std::move(slot));
    }
    const Json& pl = eq["pillars"];
    const double pw = pl["width"].as_real(), top = pl["top"].as_real() + dy;
    // The base is the pillar's last row, not the one after it, hence the 1: from 100 to 250 is 151
    // px.
    const double ph = pl["base"].as_real() - pl["top"].as_real() + 1;
    Json pillars = Json::array();
    for (const Json& x : pl["x"].elements()) pillars.push(rect_json(x.as_real() + shift, top, pw, ph));
    // The back fills the space from the first pillar's right side to the second's left. Further
    // pillars are put out but do not change it. Combat and skills use the same back.
    const double inner = pl["x"].at(0).as_real() + shift + pw;
    const RectF back{float(inner), float(top), float(pl["x"].at(1).as_real() + shift - inner), float(ph)};
    Json eq_buttons = Json::object(), eq_centres = Json::array();
    for (const Json& x : eq["buttons"]["x"].elements())
        eq_centres.push(point_json(x.as_real() + shift, eq["buttons"]["y"].as_real() + dy));
    eq_buttons.set("centres", std::move(eq_centres));
    eq_buttons.set("size", eq["buttons"]["size"]);
    eq_buttons.set("icons", eq["buttons"]["icons"]);
    Json eq_capacity = Json::object();
    // The file's y is the middle of the line, so half the height is taken off, cut to whole
    // pixels.
    const double ecy = eq["capacity"]["y"].as_real() + dy - cap_h / 2;
    eq_capacity.set("rect", rect_json(inner, ecy, eq["capacity"]["right"].as_real() + shift - inner,
                                      cap_h));
    Json equipment = Json::object();
    equipment.set("slots", std::move(slots));
    // Copied, not moved, because combat and skills need the pillars again below.
    equipment.set("pillars", pillars);
    equipment.set("back", rect_json(back));
    equipment.set("buttons", std::move(eq_buttons));
    equipment.set("capacity", std::move(eq_capacity));
    equipment.set("links", eq["links"]);
    // 6. combat
    const Json& cb = f["combat"];
    // Combat has a centre of its own in the file, so its shift may differ from the equipment's.
    const double cshift = panel_x + column / 2 - cb["centre_x"].as_real();
    Json stances = Json::object(), stance_centres = Json::array();
    for (const Json& x : cb["stances"]["x"].elements())
        stance_centres.push(point_json(x.as_real() + cshift, cb["stances"]["y"].as_real() + dy));
    stances.set("centres", std::move(stance_centres));
    for (std::string_view k : {"size", "edge", "edge_out"}) stances.set(std::string(k), cb["stances"][k]);
    stances.set("label_top", number(cb["stances"]["label_top"].as_real() + dy));
    const Json& sw = cb["switches"];
    Json switches = Json::object(), switch_rects = Json::array();
    const double sw_w = sw["size"].at(0).as_real(), sw_h = sw["size"].at(1).as_real();
    // Each y is the middle of a switch. Half the height is cut to a whole number, so a height of
    // 25 puts the top 12 px above it.
    for (const Json& y : sw["y"].elements())
        switch_rects.push(rect_json(sw["x"].as_real() + cshift, y.as_real() + dy - int(sw_h) / 2, sw_w, sw_h));
    switches.set("rects", std::move(switch_rects));
    for (std::string_view k : {"corner", "icon", "icon_x", "label_x", "label_rise", "switch"})
        switches.set(std::string(k), sw[k]);
    Json cdiv = Json::object();
    cdiv.set("y", number(cb["divider"]["y"].as_real() + dy));
    cdiv.set("from", number(cb["divider"]["x"].at(0).as_real() + cshift));
    cdiv.set("to", number(cb["divider"]["x"].at(1).as_real() + cshift));
    Json legend = Json::object();
    legend.set("centre_x", number(cb["legend"]["centre_x"].as_real() + cshift));
    legend.set("top", number(cb["legend"]["top"].as_real() + dy));
    Json combat = Json::object();
    combat.set("stances", std::move(stances));
    combat.set("switches", std::move(switches));
    combat.set("divider", std::move(cdiv));
    combat.set("legend", std::move(legend));
    combat.set("back", rect_json(back));
    combat.set("pillars", pillars);
    // 7. skills
    const Json& sk = f["skills"];
    const double inset = sk["inset"].as_real();
    Json skills = Json::object();
    skills.set("back", rect_json(back));
    skills.set("pillars", pillars);
    skills.set("rows", rect_json(back.x + inset, back.y + inset, back.w - 2 * inset, back.h - 2 * inset));
    // The skills take the stances' size for their slab, so a change to the stances in the file
    // changes both tabs.
    skills.set("slab", cb["stances"]["size"]);
    for (std::string_view k : {"gap", "corner", "icon", "icon_x", "name_x", "level_x", "label_gap"})
        skills.set(std::string(k), sk[k]);
    // 8. spells
    const Json& sp = f["spells"];
    Json spell_buttons = row_at(sp, centred_x(sp, panel_x, column), sp["y"].as_real() + dy,
                                as_int(sp["active"]));
    spell_buttons.set("groups", sp["groups"]);
    Json spells = Json::object();
    spells.set("buttons", std::move(spell_buttons));
    // The spells share the bag's grid. The inventory is copied here and may be moved into the
    // result only afterwards.
    spells.set("grid", inventory);
    for (std::string_view k : {"icon", "info_rows", "info_pad"}) spells.set(std::string(k), sp[k]);
    // 9. tasks
    const Json& tk = f["tasks"];
    Json tasks = Json::object();
    // The four measures left out here become the area rect below; the file's other task values go
    // through under their own names.
    for (const Json::Member& m : tk.members())
        if (m.first != "x" && m.first != "width" && m.first != "y" && m.first != "bottom")
            tasks.set(m.first, m.second);
    tasks.set("area", rect_json(panel_x + tk["x"].as_real(), tk["y"].as_real() + dy, tk["width"].as_real(),
                                tk["bottom"].as_real() - tk["y"].as_real()));
    // 10. rows
    const Json& tabs = f["tabs"];
    // The tab row stays with the column at x0 and takes no dy, while the bags' row further down
    // moves with the panel.
    Json tabs_top = row_at(tabs, centred_x(tabs, x0, column), tabs["y"].as_real(), as_int(tabs["active"]));
    tabs_top.set("names", tabs["names"]);
    const Json& bag_row = f["bags"];
    Json bags = row_at(bag_row, centred_x(bag_row, panel_x, column), bag_row["y"].as_real() + dy,
                       as_int(bag_row["active"]));
    const Json& footer = f["footer"];
    Json tabs_bottom = row_at(footer, centred_x(footer, x0, column), footer_y, -1);
    // 11. the tab panel
    const double cap_bottom = cap_y + cap_h;
    const double back_bottom = back.y + back.h;
    // The panel reaches down to whichever ends lower, the capacity line or the pillars' back.
    const double panel_bottom = std::max(cap_bottom, back_bottom);
    // With panel_x at x0, as on the desktop, the panel includes the tab row. The phone has its
    // tabs in the button grid, so its panel starts below the row's place in the file, at the top
    // that drawer_span() gives, moved by dy.
    const double panel_top = (panel_x == x0 ? tabs["y"].as_real()
                                            : tabs["y"].as_real() + tabs["height"].as_real()) + dy;
    Json tab_panel = Json::object();
    tab_panel.set("rect", rect_json(panel_x, panel_top, column, panel_bottom - panel_top));

    out.set("tabs_top", std::move(tabs_top));
    out.set("tabs_bottom", std::move(tabs_bottom));
    out.set("tab_panel", std::move(tab_panel));
    out.set("bags", std::move(bags));
    out.set("inventory", std::move(inventory));
    out.set("capacity", std::move(capacity));
    out.set("equipment", std::move(equipment));
    out.set("combat", std::move(combat));
    out.set("skills", std::move(skills));
    out.set("spells", std::move(spells));
    out.set("tasks", std::move(tasks));
}

// ---- phone ----

std::pair<double, double> FrameLayout::drawer_span() const {
    // Gives the top and bottom the drawer would have without a shift, worked out before
    // column_rule() runs because dy depends on them. It repeats that method's sums for the panel
    // and adds the padding, so a change to one belongs in both. The 1 counts the pillar's last
    // row.
    const Json& f = _file;
    const double top = f["tabs"]["y"].as_real() + f["tabs"]["height"].as_real();
    const double capacity = f["capacity"]["y"].as_real() + f["capacity"]["height"].as_real();
    const double back = f["equipment"]["pillars"]["base"].as_real() + 1;
    return {top, std::max(capacity, back) + _phone["drawer_pad"].as_real()};
}

// Puts the world in the middle, the walk pad, cells and keys in the bands beside it, and the chat
// and battle list over it. Each section builds on numbers from those before: the band's width
// gives the cell size, the pad's bottom places the right cells and the keys, the button grid goes
// above the keys, and the drawer takes its height from the grid.
Json FrameLayout::at_phone(Vec2 size) const {
    const Json& p = _phone;
    const int W = int(size.x), H = int(size.y);
    const int margin = as_int(p["margin"]);
    // 1. the world area, centred
    const double cover = double(H) / (as_int(p["rows"]) * TILE);
    const int shown_w = round_half_away(world_size.x * cover);
    const int shown_h = round_half_away(world_size.y * cover);
    // 2. the side bands' column: never below its least width while the screen has room for
    // both bands; the world gives way, keeping its height.
    const Json& hk = p["hotkeys"];
    const int gap = as_int(hk["gap"]);
    const int most = as_int(hk["column"]);
    const int least = std::min(most, PHONE_LEAST_COLUMN);
    // The larger of the centred margin and the band's least width, which is itself held to half
    // the screen so that the world's width cannot fall below zero. With 900 across, a world of
    // 800, a least column of 100 and margins of 10, the bands are max(50, 120) = 120 and the world
    // is cut to 660.
    const int world_x =
        std::max((W - shown_w) / 2, std::max(0, std::min(least + 2 * margin, W / 2)));
    const RectF world{float(world_x), float((H - shown_h) / 2),
                      float(std::min(shown_w, W - 2 * world_x)), float(shown_h)};
    const int world_right = int(world.x + world.w);
    // Bands of 120 with margins of 10 give a column of 100, if the file allows that much, and two
    // cells with a gap of 8 are then 46 each. The limits at zero keep a narrow screen from giving
    // negative sizes.
    const int w = std::max(0, std::min(most, world_x - 2 * margin));
    const int c = std::max(0, (w - gap) / 2);
    // The column is centred in its band, and the right one keeps the same distance from the
    // world's edge.
    const int left_x = (world_x - w) / 2;
    const int right_x = world_right + left_x;
    // 3. the walk pad
    const int left_end = as_int(hk["top"]) + 2 * c + gap;
    const RectF pad{float(left_x), float((left_end + H - w) / 2), float(w), float(w)};
    const int pad_bottom = int(pad.y + pad.h);
    // 4. the cells
    Json cells = Json::array();
    const int left_n = as_int(hk["left"]), right_n = as_int(hk["right"]);
    // Two cells to a row: index 3 is the right cell of the second row.
    for (int i = 0; i < left_n; ++i)
        cells.push(rect_json(left_x + (i % 2) * (c + gap), as_int(hk["top"]) + (i / 2) * (c + gap), c, c));
    // The right cells are set from below, so that an even number of them ends level with the pad:
    // 4 cells of 46 with a gap of 8 start 2 * 54 - 8 = 100 px above its bottom.
    const int right_top = pad_bottom - (right_n / 2) * (c + gap) + gap;
    for (int i = 0; i < right_n; ++i)
        cells.push(rect_json(right_x + (i % 2) * (c + gap), right_top + (i / 2) * (c + gap), c, c));
    // 5. the loot and attack keys
    const int keys_top = pad_bottom - 3 * c - 2 * gap;
    const int icon = as_int(p["key"]["icon"]);
    auto key_at = [&](int x) {
        Json key = Json::object();
        key.set("rect", rect_json(x, keys_top, c, c));
        // The icon is centred across the key, but its distance from the key's top comes from the
        // file.
        key.set("icon", rect_json(x + (c - icon) / 2, keys_top + as_int(p["key"]["icon_top"]), icon, icon));
        return key;
    };
    // 6. the chat
    const Json& chat_file = _file["chat"];
    const int h = phone_chat_height();
    const RectF panel{float(world_x + as_int(p["chat"]["gap"])), float(H - margin - h),
                      float(as_int(p["chat"]["width"])), float(h)};
    Json chat = Json::object();
    chat_rule(chat, panel, overlaid(chat_file["lines"], p["chat"]["text"]), chat_file);
    const int veil_pad = as_int(p["chat"]["veil_pad"]);
    // The veil reaches down over the chat line too, so its placeholder and the typed text read
    // over the world as well as the log.
    const double veil_top = chat["lines_at"].at(1).as_real() - veil_pad;
    // Read back from what chat_rule() set, so the veil follows the input line without repeating
    // its sums.
    const RectF input = rect(chat["input"]);
    chat.set("veil", rect_json(panel.x, veil_top, panel.w, input.y + input.h + veil_pad - veil_top));
    // 7. the battle list and bands
    const int battle_top = as_int(p["battle"].at(0)), battle_bottom = as_int(p["battle"].at(1));
    Json battle_out = battle;
    battle_out.set("rect", rect_json(world_x + as_int(p["chat"]["gap"]), battle_top,
                                     as_int(battle["width"]), battle_bottom - battle_top));

    Json out = Json::object();
    out.set("size", point_json(W, H));
    out.set("over_world", Json::boolean(true));
    out.set("menu_zoom", p["menu_zoom"]);
    out.set("block", rect_json(world));
    out.set("world", rect_json(world));
    Json hotkeys = Json::object();
    hotkeys.set("bars", Json::array());
    hotkeys.set("cells", std::move(cells));
    out.set("hotkeys", std::move(hotkeys));
    out.set("action_at", _file["action_at"]);
    out.set("chat", std::move(chat));
    // The phone's chat and battle heights are fixed, so there is nothing to resize; this key and
    // the battle band stay in the result with empty rects.
    out.set("splitter", rect_json(0, 0, 0, 0));
    out.set("battle", std::move(battle_out));
    out.set("battle_band", rect_json(0, 0, 0, 0));
    out.set("pad", rect_json(pad));
    Json bands = Json::array();
    bands.push(rect_json(0, 0, std::max(0, world_x), H));
    bands.push(rect_json(world_right, 0, std::max(0, W - world_right), H));
    out.set("bands", std::move(bands));
    out.set("loot", key_at(right_x));
    out.set("attack", key_at(right_x + c + gap));
    // 8. the column's contents in the drawer
    const int x0 = W - margin - column;
    // The file's status position holds for a column that starts at the margin. When the column
    // sits further in, the block moves along with it.
    const Vec2 origin{float(p["status"].at(0).as_real() + left_x - margin), float(p["status"].at(1).as_real())};
    // The drawer lies to the left of the right-hand column, and the gap keeps it off the buttons.
    const int panel_x = right_x - as_int(p["drawer_gap"]) - column;
    // The file places the tab contents under the desktop's minimap and status block; the
    // drawer is moved up to stand level with the button grid's top (section 9), as far as the
    // screen's height lets it, so that it ends on the screen.
    const auto [drawer_top, drawer_bottom] = drawer_span();
    const Json& grid = p["buttons"];
    const int g = as_int(grid["gap"]);
    const Json& names = _file["tabs"]["names"];
    // One button for each tab, one for the battle list and then the footer's count; section 9
    // hands them out in this order.
    const int count = int(names.size()) + 1 + as_int(_file["footer"]["count"]);
    // One gap is added to the width because the last button needs none after it: (100 + 8) / (46 +
    // 8) = 2 columns. One column is kept even when none fits.
    const int columns = std::clamp((w + g) / (as_int(grid["side"]) + g), 1, as_int(grid["columns"]));
    // Rounds up, so 9 buttons in 2 columns take 5 lines.
    const int lines = (count + columns - 1) / columns;
    // The side is the smallest of the file's own, what the column's width allows and what the
    // height above the keys allows. With keys_top 300, a margin of 10, a gap of 8 and 5 lines the
    // height gives 288 / 5 - 8 = 49 and the width 108 / 2 - 8 = 46, so it is 46 at most.
    const int side = std::max(0, std::min({as_int(grid["side"]), (w + g) / columns - g,
                                           (keys_top - 2 * margin + g) / lines - g}));
    // Centres the grid between the screen's top and the keys: 5 lines of 46 with their gaps are
    // 262 high, so above keys at 300 they start at 19.
    const int gy = (keys_top - (lines * (side + g) - g)) / 2;
    const int drawer_h = int(std::ceil(drawer_bottom - drawer_top));
    // Level with the grid unless the drawer would then run past the bottom margin, and not above
    // the top margin in either case. On a screen 720 high with a margin of 10, a drawer of 695
    // moves from the grid's 19 up to 15.
    const int wanted_top = std::max(margin, std::min(gy, H - margin - drawer_h));
    // Added to the file's y values by column_rule(), this brings the drawer's top to wanted_top.
    const double dy = wanted_top - drawer_top;
    // The footer's y can be 0 here, because section 9 replaces both button rows that this call
    // sets.
    column_rule(out, x0, origin, panel_x, 0, overlaid(_file["vitals"], p["vitals"]), dy);
    Json trimmed = Json::object();
    // column_rule() sets the minimap and the status divider for both layouts; the phone's result
    // is copied without them.
    for (const Json::Member& m : out.members())
        if (m.first != "minimap" && m.first != "status_divider") trimmed.set(m.first, m.second);
    out = std::move(trimmed);
    const double status_pad = p["status_pad"].as_real();
    out.set("status_box", rect_json(grown(rect(out["status"]["rect"]), status_pad)));
    // 9. the button grid above the keys
    const int gx = right_x + (w - columns * (side + g) + g) / 2;
    std::vector<Json> buttons;
    for (int i = 0; i < count; ++i)
        buttons.push_back(rect_json(gx + (i % columns) * (side + g), gy + (i / columns) * (side + g), side, side));
    Json tabs_top = Json::object(), top_buttons = Json::array();
    // The indices follow the sum in count: the tabs from 0, the battle key at names.size() and the
    // footer's buttons after it. The battle key therefore exists even when the footer's count is
    // 0.
    for (size_t i = 0; i < names.size(); ++i) top_buttons.push(buttons[i]);
    tabs_top.set("buttons", std::move(top_buttons));
    tabs_top.set("labels", Json::array());
    tabs_top.set("active", _file["tabs"]["active"]);
    tabs_top.set("names", names);
    tabs_top.set("closable", Json::boolean(true));
    out.set("tabs_top", std::move(tabs_top));
    out.set("battle_key", buttons[names.size()]);
    Json tabs_bottom = Json::object(), bottom_buttons = Json::array();
    for (size_t i = names.size() + 1; i < buttons.size(); ++i) bottom_buttons.push(buttons[i]);
    tabs_bottom.set("buttons", std::move(bottom_buttons));
    tabs_bottom.set("labels", Json::array());
    tabs_bottom.set("active", Json::integer(-1));
    out.set("tabs_bottom", std::move(tabs_bottom));
    // 10. the drawer
    RectF drawer = rect(out["tab_panel"]["rect"]);
    drawer.h += float(as_int(p["drawer_pad"]));
    Json tab_panel = Json::object();
    tab_panel.set("rect", rect_json(drawer));
    out.set("tab_panel", std::move(tab_panel));
    out.set("drawer", rect_json(drawer));
    // Must stay behind the last rect that is set, the drawer's, so that it covers them all.
    clamp_rects(out, size);
    return out;
}
