// The frame painter's HUD pieces: the frame picture behind every HUD part (desktop, or laid
// over the world on a phone), the status block, tab rows, bag buttons and grid, counts, the
// capacity line, the drawer, the neutral item square and the small pictures of key labels and
// key captions. Every position comes from a layout record, in interface px.

#include <algorithm>
#include <cmath>

#include "engine/text.h"
#include "presentation/frame_painter.h"

using engine::Color;
using engine::Image;
using engine::Json;
using engine::Rect;
using engine::RectF;
using engine::Vec2;

namespace {

// Reads a record's four-number array as x, y, width and height, in that order, narrowed to float.
RectF rect_of(const Json& a) {
    return {float(a.at(0).as_real()), float(a.at(1).as_real()), float(a.at(2).as_real()),
            float(a.at(3).as_real())};
}

Vec2 point_of(const Json& a) { return {float(a.at(0).as_real()), float(a.at(1).as_real())}; }

// Moves each side outward by `by`, so both sizes change by twice that; a negative value insets.
// {0, 0, 800, 600} grown by -2 gives {2, 2, 796, 596}.
RectF grown(const RectF& r, double by) {
    return {float(r.x - by), float(r.y - by), float(r.w + 2 * by), float(r.h + 2 * by)};
}

int round_half_away(double v) { return int(std::round(v)); }

}  // namespace

// ---- the frame picture ----

const Image& FramePainter::paint(const Json& layout, double at_detail) {
    // An open region would leave its own picture as the canvas, so it is closed first and its
    // result dropped; the frame picture is then the one painted.
    if (_in_region) finish();
    // Zero, a negative or NaN all fail the comparison and give 1, so the size worked out next is
    // never scaled by such a value.
    detail = at_detail > 0 ? at_detail : 1.0;
    const Vec2 size = point_of(layout["size"]);
    const Rect whole = scaled({0, 0, size.x, size.y});
    start_frame(std::max(0, whole.w), std::max(0, whole.h), detail);
    // Without a frame picture nothing below has a surface to paint on, so the canvas is returned
    // as it stands.
    if (!_has_frame) return canvas;
    // The phone layout shares no step with the desktop painting below: no background, frame line,
    // chat or cached column.
    if (layout["over_world"].as_bool()) {
        paint_phone(layout);
        return canvas;
    }
    const RectF screen{0, 0, size.x, size.y};
    // A picture of unchanged size keeps its old pixels, so the gradient has to span the whole
    // screen before anything else is painted.
    gradient(screen, colour_of("frame_top"), colour_of("frame_bottom"));
    // The frame line with a diamond on each of its corners.
    const RectF line = grown(screen, -FRAME_LINE);
    outline(line, colour_of("groove_gold"));
    outline(grown(line, -1), colour_of("groove_dark"));
    const double half = theme_constant("world_diamond") / 2.0;
    const Color gold = colour_of("gold");
    const float right = line.x + line.w, bottom = line.y + line.h;
    // The far corners step back by 1 so that the diamonds centre on the last pixel of the line,
    // not just past it: with a line from x 2 and 796 wide, the right-hand centre is 797.
    for (Vec2 corner : {Vec2{line.x, line.y}, Vec2{right - 1, line.y}, Vec2{line.x, bottom - 1},
                        Vec2{right - 1, bottom - 1}})
        diamond(corner, half, gold);
    fill_rect(rect_of(layout["block"]), colour_of("inside"));
    const double panel_radius = theme_constant("radius_panel");
    for (const Json& bar : layout["hotkeys"]["bars"].elements())
        rounded(rect_of(bar), panel_radius, colour_of("bar"));
    // The world's solid gold edge and its corner diamonds (on the corners themselves).
    const int edge = theme_constant("world_edge");
    const RectF outside = grown(rect_of(layout["world"]), edge);
    // Builds the edge from nested rectangles, each one interface px further in. With an edge of 3
    // they lie 3, 2 and 1 px outside the world's rect, so the rect itself is not outlined.
    for (int k = 0; k < edge; ++k) outline(grown(outside, -k), gold);
    const float oright = outside.x + outside.w, obottom = outside.y + outside.h;
    for (Vec2 corner : {Vec2{outside.x, outside.y}, Vec2{oright, outside.y}, Vec2{outside.x, obottom},
                        Vec2{oright, obottom}})
        diamond(corner, half, gold);
    paint_chat(layout["chat"]);
    // Must run before the hotkey cells, portrait and divider: the column is copied from, or set
    // back onto, the canvas as one block of pixels, which would otherwise cover or capture them.
    paint_column(layout);
    const double cell_radius = theme_constant("radius_cell");
    for (const Json& cell : layout["hotkeys"]["cells"].elements())
        rounded(rect_of(cell), cell_radius, colour_of("hotkey_fill"), colour_of("hotkey_edge"));
    const Json& portrait = layout["status"]["portrait"];
    const Vec2 centre = point_of(portrait["centre"]);
    // Only the empty box and its gold ring belong to the frame picture; paint_status lays the
    // portrait itself inside the ring later.
    disc(centre, portrait["radius"].as_real(), colour_of("box"));
    ring(centre, portrait["radius"].as_real(), portrait["ring"].as_real(), gold);
    const Json& d = layout["status_divider"];
    divider({d["from"].as_real(), d["to"].as_real(), d["y"].as_real()});
    return canvas;
}

void FramePainter::paint_chat(const Json& chat) {
    const RectF panel = rect_of(chat["rect"]);
    rounded(panel, theme_constant("radius_panel"), colour_of("chat"));
    groove(panel);
    const Json& tabs = chat["tabs"];
    const RectF row = rect_of(tabs["rect"]);
    const double pad = tabs["pad"].as_real(), gap = tabs["gap"].as_real();
    const int active = int(tabs["active"].as_int());
    const double tab_radius = theme_constant("radius_tab");
    // Tabs have no stored rects; they are laid left to right from the row's start, each as wide as
    // its label needs. A 30 px label with pad 8 and gap 4 makes a 46 px tab, and the next one
    // starts 50 px further on.
    double x = row.x;
    const Json& labels = tabs["labels"];
    for (size_t i = 0; i < labels.size(); ++i) {
        const std::string& label = labels.at(i).as_string();
        const double w = text_width(label, "label") + 2 * pad;
        // An active index outside the list, such as -1, matches no tab and leaves them all in the
        // plain colours.
        const bool on = int(i) == active;
        rounded({float(x), row.y, float(w), row.h}, tab_radius, colour_of(on ? "tab_active" : "tab"),
                colour_of(on ? "tab_active_edge" : "tab_edge"));
        // Centres the line of text in whole px; the integer division drops the half, so a 22 px
        // row with a 13 px line starts the text 4 px down.
        const int top = int(row.y) + (int(row.h) - line_height("label")) / 2;
        write({float(x + pad), float(top)}, label, colour_of(on ? "text_tab_active" : "text_tab"),
              "label");
        x += w + gap;
    }
    rounded(rect_of(chat["input"]), tab_radius, colour_of("input"), colour_of("input_edge"));
}

void FramePainter::paint_column(const Json& layout) {
    const RectF column = rect_of(layout["column"]);
    const Vec2 size = point_of(layout["size"]);
    // The area reaches 3 px past the column on each side so that a border around it is cached too,
    // and is cut to the canvas so that the copy stays within the picture.
    const Rect area = scaled(grown(column, GROOVE_LIGHT)).intersected(canvas.rect());
    // The cache is used only when screen size, detail and pixel area all equal those of the last
    // painting. The starting values of -1 match no real paint, since paint keeps the detail above
    // zero.
    if (_column_size == size && _column_detail == detail && area == _column_area &&
        !_column_cache.empty()) {
        canvas.blit(_column_cache, area.x, area.y);
        return;
    }
    ++_column_paints;
    gradient(column, colour_of("panel_top"), colour_of("panel_bottom"));
    groove(column);
    // The minimap is optional; a record without it gets a column with just its panel and footer
    // buttons.
    if (const Json* minimap = layout.find("minimap")) {
        const RectF map = rect_of((*minimap)["map"]);
        const int g = theme_constant("minimap_rim_gold"), p = theme_constant("minimap_rim_gap");
        const int e = theme_constant("minimap_rim_edge");
        // The rims are full rectangles laid largest first, each covering the middle of the one
        // before; another order would hide the inner ones. With widths gold 2, gap 1 and edge 1,
        // the map is grown by 4, 3, 2 and 0, leaving bands of 1, 1 and 2 px.
        fill_rect(grown(map, g + p + e), colour_of("groove_gold"));
        fill_rect(grown(map, g + p), colour_of("groove_dark"));
        fill_rect(grown(map, g), colour_of("gold"));
        fill_rect(map, colour_of("well"));
        const Json& buttons = (*minimap)["buttons"];
        const double r = buttons["radius"].as_real();
        for (const Json& c : buttons["centres"].elements()) {
            disc(point_of(c), r, colour_of("box"));
            ring(point_of(c), r, 1, colour_of("gold"));
        }
    }
    const Json& footer = layout["tabs_bottom"];
    const int active = int(footer["active"].as_int());
    for (size_t i = 0; i < footer["buttons"].size(); ++i)
        pill(rect_of(footer["buttons"].at(i)), colour_of("pill"),
             colour_of(int(i) == active ? "gold_light" : "pill_edge"));
    // Taken once the column is complete, and straight from the canvas, so the copy also holds the
    // background in the margin around the column.
    _column_cache = Image::make(area.w, area.h);
    if (!area.empty()) _column_cache.blit(canvas, area, 0, 0);
    // These three are the key for the copy just made and must change together with it, or a later
    // paint would set back pixels that belong to another size.
    _column_area = area;
    _column_size = size;
    _column_detail = detail;
}

void FramePainter::paint_phone(const Json& layout) {
    // A reused picture still holds the last paint, so it is cleared to full transparency; wherever
    // nothing is painted below, the world stays visible.
    canvas.fill({0, 0, 0, 0});
    for (const Json& band : layout["bands"].elements())
        gradient(rect_of(band), colour_of("panel_top"), colour_of("panel_bottom"));
    rounded(rect_of(layout["status_box"]), theme_constant("radius_panel"), colour_of("box"),
            colour_of("box_edge"));
    const Json& portrait = layout["status"]["portrait"];
    const Vec2 centre = point_of(portrait["centre"]);
    disc(centre, portrait["radius"].as_real(), colour_of("box"));
    ring(centre, portrait["radius"].as_real(), portrait["ring"].as_real(), colour_of("gold"));
    const double tab_radius = theme_constant("radius_tab");
    const Json& footer = layout["tabs_bottom"];
    const int active = int(footer["active"].as_int());
    for (size_t i = 0; i < footer["buttons"].size(); ++i)
        rounded(rect_of(footer["buttons"].at(i)), tab_radius, colour_of("box"),
                colour_of(int(i) == active ? "gold_light" : "box_edge"));
    // The battle key, like the loot and attack buttons further down, is painted only if the record
    // has it.
    if (const Json* key = layout.find("battle_key"))
        rounded(rect_of(*key), tab_radius, colour_of("box"), colour_of("box_edge"));
    const double cell_radius = theme_constant("radius_cell");
    for (const Json& cell : layout["hotkeys"]["cells"].elements())
        rounded(rect_of(cell), cell_radius, colour_of("hotkey_fill"), colour_of("hotkey_edge"));
    for (std::string_view key : {"loot", "attack"})
        if (const Json* k = layout.find(key))
            rounded(rect_of((*k)["rect"]), cell_radius, colour_of("hotkey_fill"),
                    colour_of("hotkey_edge"));
}

// ---- the status block ----

double FramePainter::barrier_fill(double width, double height, int percent) {
    if (percent <= 0) return 0;
    // The fill is at least as wide as it is high, which leaves room for a pill's round ends. For a
    // 200 x 8 bar, 3 percent gives 6 and is raised to 8, 50 percent gives 100, and anything over
    // 100 percent stays at 200.
    return std::max(height, std::round(width * std::min(percent, 100) / 100.0));
}

void FramePainter::vital_bar(const RectF& bar, std::string_view ramp, int64_t current,
                             int64_t most, double outline_width) {
    // The outline is a larger pill underneath: the empty track covers its middle and leaves a rim
    // of outline_width showing.
    pill(grown(bar, outline_width), colour_of("bar_outline"));
    pill(bar, tone("empty", 1), tone("empty", 0));
    // A maximum of zero or less counts as empty instead of being divided by, and readings below
    // zero or above the maximum are held to the ends of the bar.
    const double share = most > 0 ? std::clamp(double(current) / double(most), 0.0, 1.0) : 0.0;
    // Rounded up, and never under MIN_FILL, so even an empty bar shows a 12 px stub. A 150 px bar
    // at 1 of 100 gives 2 and is raised to 12; at half it gives 75.
    const double w = std::max<double>(MIN_FILL, std::ceil(bar.w * share));
    // Rounding up can pass a fractional bar width, so the fill is cut back to the bar: a full bar
    // of 100.5 px gives 101 and is painted 100.5 wide. A bar narrower than MIN_FILL still gets the
    // full 12.
    pill({bar.x, bar.y, float(std::min<double>(w, std::max<float>(bar.w, MIN_FILL))), bar.h},
         tone(ramp, FILL_TONE), tone(ramp, 0));
}

Image FramePainter::paint_status(const Json& status, const StatusReadings& readings) {
    // The region starts as a copy of the frame picture, so the box and portrait ring that paint
    // put there show behind the readings. If no region can be opened, the result is an empty
    // picture.
    if (!begin(rect_of(status["rect"]))) return {};
    const Json& portrait = status["portrait"];
    // The radius is reduced by the ring's width so that the portrait fills the inside and leaves
    // the gold ring visible.
    if (readings.portrait && !readings.portrait->empty())
        picture_disc(point_of(portrait["centre"]),
                     portrait["radius"].as_real() - portrait["ring"].as_real(), *readings.portrait);
    write(point_of(status["name_at"]), readings.name, colour_of("text_name"), "name");
    const Json& level = status["level"];
    const Vec2 lc = point_of(level["centre"]);
    const double lr = level["radius"].as_real();
    // Painted after the portrait, so the level badge lies on top where the two overlap.
    disc(lc, lr, colour_of("box"));
    ring(lc, lr, 1, colour_of("gold"));
    const std::string level_text = std::to_string(readings.level);
    write({float(round_half_away(lc.x) - text_width(level_text, "label") / 2),
           float(round_half_away(lc.y) - line_height("label") / 2)},
          level_text, colour_of("text_number"), "label");
    for (const Json& row : status["rows"].elements()) {
        const std::string& kind = row["kind"].as_string();
        const RectF bar = rect_of(row["bar"]);
        // The kind serves twice: it picks the readings, with anything but "mana" reading life, and
        // it names the colour ramp handed to vital_bar.
        const bool mana = kind == "mana";
        const int64_t current = mana ? readings.mana : readings.life;
        const int64_t most = mana ? readings.most_mana : readings.most_life;
        vital_bar(bar, kind, current, most, row["outline"].as_real());
        const std::string text = engine::Text::format("%d / %d", int(current), int(most));
        write({float(int(bar.x) + (int(bar.w) - text_width(text, "value")) / 2),
               float(int(bar.y) + (int(bar.h) - line_height("value")) / 2)},
              text, colour_of("text_vital"), "value");
    }
    // At 0 the empty track is left out as well, so the block shows no barrier bar at all.
    if (readings.barrier > 0) {
        const RectF barrier = rect_of(status["barrier"]);
        pill(barrier, tone("empty", 1));
        const double w = barrier_fill(barrier.w, barrier.h, readings.barrier);
        pill({barrier.x, barrier.y, float(w), barrier.h}, tone("barrier", FILL_TONE));
    }
    return finish();
}

// ---- rows, grids and counts ----

void FramePainter::paint_tab_row(const Json& tabs, int active) {
    // The active tab comes from the caller here, not from the record as in paint_buttons, so a
    // change of tab needs no new layout.
    const double radius = theme_constant("radius_tab");
    for (size_t i = 0; i < tabs["buttons"].size(); ++i)
        rounded(rect_of(tabs["buttons"].at(i)), radius, colour_of("box"),
                colour_of(int(i) == active ? "gold_light" : "box_edge"));
}

void FramePainter::paint_bag(const Json& layout) {
    paint_buttons(layout["bags"]);
    paint_grid(layout["inventory"]);
}

void FramePainter::paint_buttons(const Json& row) {
    const double radius = theme_constant("radius_tab");
    const int active = int(row["active"].as_int());
    for (size_t i = 0; i < row["buttons"].size(); ++i) {
        const RectF b = rect_of(row["buttons"].at(i));
        const bool on = int(i) == active;
        rounded(b, radius, colour_of(on ? "bag_active" : "bag"), colour_of(on ? "gold" : "bag_edge"));
        // Labels and buttons are matched by index, so the record's two lists must run in step; an
        // empty label leaves a blank button.
        const std::string& label = row["labels"].at(i).as_string();
        if (label.empty()) continue;
        write({float(int(b.x) + (int(b.w) - text_width(label, "label")) / 2),
               float(int(b.y) + (int(b.h) - line_height("label")) / 2)},
              label, colour_of(on ? "text_name" : "text_tab"), "label");
    }
}

RectF FramePainter::cell_rect(const Json& grid, int index) {
    // At least one column, so that the remainder and division below never divide by zero.
    const int c = std::max<int>(1, int(grid["columns"].as_int()));
    const Vec2 at = point_of(grid["at"]), pitch = point_of(grid["pitch"]), cell = point_of(grid["cell"]);
    // Cells run left to right, then down, and the pitch is the step between cell starts, gap
    // included. With 4 columns, index 6 is column 2 of row 1; from (10, 20) at a pitch of 36 it
    // starts at (82, 56).
    return {at.x + float(index % c) * pitch.x, at.y + float(index / c) * pitch.y, cell.x, cell.y};
}

void FramePainter::paint_grid(const Json& grid) {
    const int n = int(grid["rows"].as_int() * grid["columns"].as_int());
    for (int i = 0; i < n; ++i) paint_cell(grid, i, "well_edge");
}

void FramePainter::paint_cell(const Json& grid, int index, std::string_view edge) {
    // Fills the whole cell again, so anything already drawn in it is covered; a caller marking one
    // cell with another edge colour must paint its contents afterwards.
    rounded(cell_rect(grid, index), theme_constant("radius_cell"), colour_of("well"), colour_of(edge));
}

void FramePainter::paint_capacity(const Json& capacity, int64_t free_capacity) {
    const RectF r = rect_of(capacity["rect"]);
    const int top = int(r.y) + (int(r.h) - line_height("small")) / 2;
    const std::string number = std::to_string(free_capacity);
    // The line is set from the right: the number ends at the rect's right edge and the label ends
    // where the number starts, its trailing space being the gap. In a rect from 100 to 220, a 30
    // px number starts at 190 and a 52 px label at 138.
    const double number_x = r.x + r.w - text_width(number, "small");
    write({float(number_x), float(top)}, number, colour_of("text_name"), "small");
    const std::string label = std::string(CAPACITY_LABEL) + " ";
    write({float(number_x - text_width(label, "small")), float(top)}, label, colour_of("text_tab"),
          "small");
}

void FramePainter::paint_drawer(const Json& drawer) {
    const RectF r = rect_of(drawer);
    gradient(r, colour_of("panel_top"), colour_of("panel_bottom"));
    outline(r, colour_of("groove_gold"));
}

std::string FramePainter::count_text(int64_t count) {
    if (count < THOUSAND) return std::to_string(count);
    // Whole thousands only, the rest cut off and not rounded: 999 stays "999", 1999 becomes "1k"
    // and 1500000 becomes "1500k".
    return std::to_string(count / THOUSAND) + "k";
}

void FramePainter::paint_count(const RectF& cell, int64_t count) {
    // A single item carries no number, and neither does a zero or negative count.
    if (count <= 1) return;
    const std::string text = count_text(count);
    write({float(cell.x + cell.w - COUNT_INSET.x - text_width(text, "count")),
           float(cell.y + cell.h - COUNT_INSET.y - line_height("count"))},
          text, colour_of("text_number"), "count");
}

void FramePainter::paint_neutral(Vec2 centre) {
    const float half = NEUTRAL_SIDE / 2.0f;
    // The corner is rounded to whole interface px, halves away from zero: a centre at (50.5, 40)
    // puts it at (39, 28).
    const RectF square{float(std::round(centre.x - half)), float(std::round(centre.y - half)),
                       float(NEUTRAL_SIDE), float(NEUTRAL_SIDE)};
    fill_rect(square, {80, 80, 80, 255});
    // Covers all but 1 px on each side, so the darker square beneath remains as a rim around a 22
    // px middle.
    fill_rect(grown(square, -1), {156, 156, 156, 255});
}

// ---- key labels and captions ----

Image FramePainter::cell_text(const RectF& cell, double x, double top, std::string_view text,
                              std::string_view role) {
    if (!begin(cell)) return {};
    // The region opens with the frame picture's pixels in it; clearing them leaves only the text
    // on a transparent ground, so the small picture can be laid over whatever the cell shows.
    canvas.fill({0, 0, 0, 0});
    write({float(x), float(top)}, text, colour_of("text_hotkey"), role);
    return finish();
}

Image FramePainter::hotkey_label(const RectF& cell, std::string_view text) {
    return cell_text(cell, cell.x + NUMBER_AT.x, cell.y + NUMBER_AT.y, text, "number");
}

Image FramePainter::key_caption(const RectF& cell, std::string_view text) {
    // Centred with integer division, so an odd remainder goes to the right: a 40 px cell and a 21
    // px text give an inset of 9.
    const double x = cell.x + (int(cell.w) - text_width(text, "key_caption")) / 2;
    // Measured up from the cell's foot: a cell at y 100, 40 high, with a 10 px line puts the top
    // at 124.
    const double top = cell.y + cell.h - CAPTION_FOOT - line_height("key_caption");
    return cell_text(cell, x, top, text, "key_caption");
}
