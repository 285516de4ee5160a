/*
 * Paints the tasks and quests tab and, in the same pass, collects the list of spots that tie areas
 * of it to actions. paint is the entry: it stores the layout, clears the spots, draws two rows of
 * segment buttons and then hands over to the quest, weekly or daily view. The helpers read their
 * measures through the stored layout, so they work only after paint has set it. The daily and
 * weekly views stack their parts by carrying a y downwards, and each card returns its height to
 * move that y on. An image or box is painted before what lies on it, and a card's own spot is
 * added before that of its button.
 */
#include "presentation/ui/tabs/tasks_painter.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/resize.h"
#include "engine/text.h"
#include "presentation/text_wrap.h"
#include "presentation/ui/tabs/tab_kit.h"

using engine::Color;
using engine::Vec2;
using Act = TasksPanel::Act;
using TS = TasksState;

namespace {

// These names are passed both when text is measured and when it is written. A text must use the
// same role for both, or its centring, right alignment and cutting no longer fit what is drawn.
constexpr std::string_view BUTTON_ROLE = "list_title";
constexpr std::string_view LINE_ROLE = "task_text";
constexpr std::string_view KIND_ROLE = "task_kind";
constexpr std::string_view NAME_ROLE = "legend";
constexpr std::string_view HINT_ROLE = "hint";

// READY counts as done as well as CLAIMED: the work is finished even while the reward still waits.
// Card colours, full bars and the chest count all rest on this.
bool done(TS::TaskState s) {
    return s == TS::TaskState::READY || s == TS::TaskState::CLAIMED;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// class operations and texts

std::vector<const TS::Quest*> TasksPainter::listed(const TS& tasks, int filter) {
    // The result is grouped by the filter's own order of states, and inside one state it keeps the
    // order of tasks.quests. The pointers refer into tasks.quests, so they hold only while that
    // vector is left unchanged.
    std::vector<const TS::Quest*> out;
    if (filter < 0 || filter >= int(TasksPanel::FILTERS.size())) return out;
    for (TS::QuestState state : TasksPanel::FILTERS[size_t(filter)])
        for (const TS::Quest& q : tasks.quests)
            if (q.state == state) out.push_back(&q);
    return out;
}

int TasksPainter::list_rows(const engine::Json& layout) {
    const engine::RectF area = TabKit::rect(layout["area"]);
    const double top = area.y + 2 * (layout["segment"].as_real() + layout["gap"].as_real());
    const double row = layout["row"].as_real();
    // A row height of zero or less would make the division below meaningless, so no rows are
    // reported.
    if (row <= 0) return 0;
    const double room =
        area.y + area.h - (top + layout["line"].as_real() + layout["gap"].as_real());
    // An area shorter than its header gives a negative room, which becomes zero rows.
    return std::max(0, int(std::floor(room / row)));
}

// Hours and minutes, with spare seconds dropped: 3725 gives 01:02 and 59 gives 00:00. Hours do not
// wrap at a day, so 90000 gives 25:00. Negative time counts as zero.
std::string TasksPainter::clock_text(int64_t seconds) {
    seconds = std::max<int64_t>(0, seconds);
    return engine::Text::format("%02d:%02d", seconds / 3600, (seconds / 60) % 60);
}

// Whole days and the hours left over go into the text: 200000 seconds are 55 hours, so 2 days and
// 7 hours.
std::string TasksPainter::span_text(int64_t seconds) const {
    seconds = std::max<int64_t>(0, seconds);
    return _texts.fill("span", {seconds / 86400, (seconds / 3600) % 24});
}

// Hands TextWrap a measure bound to this role, so the text is shortened by the widths it will be
// drawn with.
std::string TasksPainter::cut(const std::string& text, double width, std::string_view role) {
    return TextWrap::cut(
        text, width, [this, role](std::string_view t) { return _painter.text_width(t, role); },
        ELLIPSIS);
}

// Greedy wrapping: words join the current line while the joined text still fits. Runs of spaces
// shrink to one, and empty text gives no lines. A single word wider than the width is not split
// but gets a line to itself.
std::vector<std::string> TasksPainter::wrap(const std::string& text, double width,
                                            std::string_view role) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(at, end - at);
        // Steps past the space. After the last word this is size() + 1, which ends the loop; a
        // trailing space leads to one more round with an empty word, skipped below.
        at = end + 1;
        if (word.empty()) continue;
        const std::string joined = line.empty() ? word : line + " " + word;
        // The first word of a line is taken without measuring. Otherwise an overlong word would
        // first push an empty line.
        if (line.empty() || _painter.text_width(joined, role) <= width) {
            line = joined;
        } else {
            lines.push_back(line);
            line = word;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The number itself, as decimal text, is the key in the daily or weekly section. A kind without an
// entry is logged and kept in problems, and the caller gets an empty string, so the card is still
// drawn, only without that word.
std::string TasksPainter::kind_word(int kind, bool weekly) {
    const HudTextSection table = _texts.section(weekly ? "weekly_kinds" : "daily_kinds");
    const std::string key = std::to_string(kind);
    if (table.has(key)) return table.text(key);
    const std::string problem = engine::Text::format("Tasks tab: no word for the kind %d", kind);
    // Once per kind: the tab repaints every minute and at every hover, and a log line (or a
    // record) each time would only grow without end.
    if (std::find(problems.begin(), problems.end(), problem) == problems.end()) {
        engine::Log::error(problem);
        problems.push_back(problem);
    }
    return "";
}

// ---------------------------------------------------------------------------------------------
// small pieces

double TasksPainter::num(std::string_view key) const {
    // Reads through the pointer paint stores at its start, so this and every helper that uses it
    // must run within a paint, while the caller's layout is alive.
    return (*_layout)[key].as_real();
}

// A value with two or more entries gives width and height; anything shorter is read as one number
// used for both. So a pair of 30 and 12 gives 30 by 12, and a plain 8 gives 8 by 8.
Vec2 TasksPainter::size_of(std::string_view key) const {
    const engine::Json& v = (*_layout)[key];
    if (v.size() >= 2) return {float(v.at(0).as_real()), float(v.at(1).as_real())};
    return {float(v.as_real()), float(v.as_real())};
}

// The meaning of target and option depends on the act. Segments pass their index, cards and chosen
// options pass the task slot, quest rows and quest buttons pass the quest id; option holds the
// index of a choice, or for TRACK whether the quest is tracked now.
void TasksPainter::spot(const Rect& r, Act act, int64_t target, int64_t option, std::string note) {
    TasksPanel::Spot s;
    // Spots use whole units: the origin is rounded down and the size up, each by itself, so x 10.6
    // with width 20.2 becomes 10 and 21.
    s.rect = {int(std::floor(r.x)), int(std::floor(r.y)), int(std::ceil(r.w)), int(std::ceil(r.h))};
    s.act = act;
    s.target = target;
    s.option = option;
    s.note = std::move(note);
    _spots.push_back(std::move(s));
}

// Only draws; the caller adds the matching spot with the same rectangle. Fill, edge and ink switch
// together with active.
void TasksPainter::button(const Rect& r, const std::string& label, bool active) {
    _painter.rounded(r, radius("radius_tab"), colour(active ? "bag_active" : "bag"),
                     colour(active ? "gold" : "bag_edge"));
    // The label is cut first and then measured, so the centring goes by the text really shown. The
    // 2 units held back leave one on each side.
    const std::string shown = cut(label, r.w - 2, BUTTON_ROLE);
    const double x = r.x + (r.w - _painter.text_width(shown, BUTTON_ROLE)) / 2;
    const int top = int(std::floor(r.y + (r.h - _painter.line_height(BUTTON_ROLE)) / 2));
    _painter.write_from(x, top, shown, colour(active ? "text_name" : "text_tab"), BUTTON_ROLE);
}

// Placed like button, but without an edge or an inactive look. It too leaves the spot to the
// caller.
void TasksPainter::gold_button(const Rect& r, const std::string& label) {
    _painter.rounded(r, radius("radius_tab"), colour("gold"));
    const std::string shown = cut(label, r.w - 2, BUTTON_ROLE);
    const double x = r.x + (r.w - _painter.text_width(shown, BUTTON_ROLE)) / 2;
    const int top = int(std::floor(r.y + (r.h - _painter.line_height(BUTTON_ROLE)) / 2));
    _painter.write_from(x, top, shown, colour("text_task_claim"), BUTTON_ROLE);
}

// Splits the row evenly and gives each segment a spot whose target is its index, so the order of
// the labels decides what a click means.
void TasksPainter::segments(const Rect& row, const std::vector<std::string>& labels, int active,
                            Act act) {
    const int n = int(labels.size());
    // Without labels the width below would be divided by zero.
    if (n == 0) return;
    const double gap = num("gap");
    const double w = std::floor((row.w - (n - 1) * gap) / n);
    for (int i = 0; i < n; ++i) {
        const double x = row.x + i * (w + gap);
        // Widths are rounded down, and the last segment takes what is left so that the row ends
        // flush. With a width of 101, three labels and a gap of 2, the first two are 32 wide and
        // the last starts at 68 and is 33 wide.
        const Rect r = {float(x), row.y, float(i == n - 1 ? row.x + row.w - x : w), row.h};
        button(r, labels[size_t(i)], i == active);
        spot(r, act, i);
    }
}

void TasksPainter::text_on_line(double x, double top, const std::string& text, std::string_view ink,
                                std::string_view role) {
    // Centres the role's own height in the layout's line height, so texts of different roles can
    // share one line.
    const int t = int(std::floor(top + (num("line") - _painter.line_height(role)) / 2));
    _painter.write_from(x, t, text, colour(ink), role);
}

void TasksPainter::right_on_line(double right, double top, const std::string& text,
                                 std::string_view ink, std::string_view role) {
    text_on_line(right - _painter.text_width(text, role), top, text, ink, role);
}

// Draws an edge of one unit, a track inside it and the filled part over the track. With a width of
// 52 the track is 50 wide, and a fraction of 0.25 fills round(12.5) = 13.
void TasksPainter::bar(const Rect& r, double fraction, std::string_view fill) {
    // Callers work out the width from what their texts leave over, which can be tiny or negative.
    // Then there is no room for a track and nothing is drawn.
    if (r.w <= 2) return;
    _painter.fill_rect(r, colour("task_bar_edge"));
    const Rect inset = {r.x + 1, r.y + 1, r.w - 2, std::max(0.f, r.h - 2)};
    _painter.fill_rect(inset, colour("task_bar"));
    // Fractions outside the range are pulled back, so progress beyond the total cannot run past
    // the track.
    const double f = std::clamp(fraction, 0.0, 1.0);
    const double w = std::round(inset.w * f);
    if (w > 0) _painter.fill_rect({inset.x, inset.y, float(w), inset.h}, colour(fill));
}

// Builds a polygon whose corners lie in turn on the outer radius and on inner times that radius,
// then tests each pixel around the centre against it. Centre and radius come in layout units and
// are turned into canvas pixels here.
void TasksPainter::star(Vec2 centre, double outer, int points, double inner, Color ink) {
    const double d = _painter.detail;
    std::vector<Vec2> corners;
    for (int i = 0; i < 2 * points; ++i) {
        const double r = (i % 2 == 0 ? outer : outer * inner) * d;
        // Canvas y grows downwards, so starting at minus a quarter turn puts the first tip at the
        // top. With 5 points there are 10 corners, 36 degrees apart.
        const double a = -M_PI / 2 + i * M_PI / points;
        const Vec2 c = _painter.canvas_point(centre);
        corners.push_back({float(c.x + r * std::cos(a)), float(c.y + r * std::sin(a))});
    }
    const Vec2 c = _painter.canvas_point(centre);
    // The extra pixel makes up for the centre being cut to a whole number in the loops below.
    const int r = int(std::ceil(outer * d)) + 1;
    for (int y = int(c.y) - r; y <= int(c.y) + r; ++y)
        for (int x = int(c.x) - r; x <= int(c.x) + r; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            bool in = false;
            // Even-odd rule: each polygon edge that crosses the level of the pixel centre to its
            // right flips the answer, and an odd number of flips means inside. j trails i by one
            // and starts at the last corner, which closes the outline.
            for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
                const Vec2 a = corners[i], b = corners[j];
                // The first test must come before the division: it holds only if the two ends lie
                // on different sides of py, so b.y - a.y cannot be zero there.
                if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
                    in = !in;
            }
            if (in) _painter.canvas.set_pixel(x, y, ink);
        }
}

// Lid and body share the height through LID_SHARE. The seam and the clasp come last because they
// lie over both; the clasp starts one unit above the seam.
void TasksPainter::chest_mark(const Rect& r) {
    const double lid = std::round(r.h * LID_SHARE);
    _painter.fill_rect({r.x, r.y, r.w, float(lid)}, colour("gold_light"));
    _painter.fill_rect({r.x, float(r.y + lid), r.w, float(r.h - lid)}, colour("gold"));
    _painter.fill_rect({r.x, float(r.y + lid), r.w, 1}, colour("well"));
    _painter.fill_rect({float(r.x + r.w / 2 - 1), float(r.y + lid - 1), 2, 3}, colour("well"));
}

// A positive look_type wins and the item is then ignored, even if the look has no image. When
// there is nothing to show, the method returns without drawing and the well behind it stays empty.
void TasksPainter::picture(const Rect& square, int look_type, const ItemType* item) {
    // The side is in real pixels, so a square of 20 at detail 2 asks for an image of 40. It is
    // also part of both keys below, so a change of detail gets an image of its own and not one
    // made for another size.
    const int side = std::max(1, int(std::lround(square.w * _painter.detail)));
    const Vec2 centre = {square.x + square.w / 2, square.y + square.h / 2};
    const engine::Rect size = {0, 0, side, side};
    if (look_type > 0) {
        const engine::Image* still = _figure ? _figure(look_type) : nullptr;
        if (!still || still->empty()) return;
        const std::string key = engine::Text::format("look %d %d", look_type, side);
        // The builder holds only the pointer to the still, so that image must stay alive until the
        // builder has run.
        const engine::Image* made = _panel.made(
            key,
            [still, side]() -> std::optional<engine::Image> {
                engine::Image source = still->converted(engine::PixelFormat::RGBA8);
                // A source narrower than the target is first enlarged by a whole factor, copying
                // pixels, so that the final resize shrinks and does not have to invent detail. For
                // width 32 and side 40 the factor is (40 + 31) / 32 = 2, giving 64, which is then
                // reduced to 40.
                if (source.width() < side) {
                    const int k = (side + source.width() - 1) / std::max(1, source.width());
                    engine::Image big =
                        engine::Image::make(source.width() * k, source.height() * k);
                    for (int y = 0; y < big.height(); ++y)
                        for (int x = 0; x < big.width(); ++x)
                            big.set_pixel(x, y, source.pixel(x / k, y / k));
                    source = std::move(big);
                }
                // The result is a square of this side, whatever the proportions of the source.
                return engine::Resize::lanczos3(source, side, side);
            },
            size);
        _panel.place(made, centre);
        return;
    }
    if (!item || !_pictures) return;
    const engine::Image* source = _pictures->picture_of(item->id, 1, 0);
    if (!source) return;
    _panel.place(_panel.reduced(engine::Text::format("item %d %d", item->id, side), *source, size),
                 centre);
}

// ---------------------------------------------------------------------------------------------
// the views

void TasksPainter::seals(double top, int selos) {
    // Laid out from the right edge leftwards: shop button, count, star. A longer count therefore
    // pushes the star left while the button stays put.
    const Vec2 shop = size_of("shop");
    const double right = _area.x + _area.w;
    const Rect b = {float(right - shop.x), float(top + (num("line") - shop.y) / 2), shop.x, shop.y};
    button(b, _texts.text("shop"), true);
    spot(b, Act::SHOP);
    const std::string count = std::to_string(std::max(0, selos));
    const double count_right = b.x - num("gap");
    const double count_x = count_right - _painter.text_width(count, LINE_ROLE);
    text_on_line(count_x, top, count, "text_name", LINE_ROLE);
    star({float(count_x - num("star") - 2), float(top + num("line") / 2)}, num("star"), SELO_POINTS,
         SELO_INNER, colour("gold_light"));
}

// One cell per day, with the last cell taking the rounding remainder as in segments.
void TasksPainter::days(const Rect& row, const std::vector<TS::DayState>& list) {
    const int n = int(list.size());
    if (n == 0) return;
    const double gap = num("day_gap");
    const double w = std::floor((row.w - (n - 1) * gap) / n);
    for (int i = 0; i < n; ++i) {
        const double x = row.x + i * (w + gap);
        const Rect r = {float(x), row.y, float(i == n - 1 ? row.x + row.w - x : w), row.h};
        const TS::DayState d = list[size_t(i)];
        // The last day shows a chest only while it is still ahead or is today. Once played or lost
        // it gets the check or the cross instead, so the two marks never overlap.
        const bool chest_day = i == n - 1 && (d == TS::DayState::AHEAD || d == TS::DayState::TODAY);
        std::string_view edge = d == TS::DayState::PLAYED  ? "task_done_edge"
                                : d == TS::DayState::TODAY ? "gold"
                                : d == TS::DayState::LOST  ? "task_lost"
                                                           : "box_edge";
        // Overrides the edge chosen above, so the chest day is gold even while it is still ahead.
        if (chest_day) edge = "gold";
        _painter.rounded(r, radius("radius_cell"),
                         colour(d == TS::DayState::PLAYED ? "task_done_fill" : "well"),
                         colour(edge));
        auto centred = [&](std::string_view mark, std::string_view ink) {
            const std::string m(mark);
            _painter.write_from(r.x + (r.w - _painter.text_width(m, LINE_ROLE)) / 2,
                                int(std::floor(r.y + (r.h - _painter.line_height(LINE_ROLE)) / 2)),
                                m, colour(ink), LINE_ROLE);
        };
        if (d == TS::DayState::PLAYED)
            centred(CHECK, "text_task_done");
        else if (d == TS::DayState::LOST)
            centred(CROSS, "text_task_dim");
        if (chest_day) chest_mark({float(r.x + r.w / 2 - 5), float(r.y + r.h / 2 - 4), 10, 8});
    }
}

// Works inwards from the right: the claim button or the progress text takes its room first and
// lowers limit, then the name and the bar get what lies between text_x and limit. The returned
// height lets the caller place the next card.
double TasksPainter::task_card(double top, const TS::Task& task, int slot, bool weekly,
                               int rerolls) {
    // A task still to be chosen has another layout and another height, so the caller must add up
    // the returned value and not assume the card measure.
    if (task.state == TS::TaskState::CHOOSING)
        return choosing_card(top, task, slot, rerolls, weekly);
    const double pad = num("pad"), h = num("card");
    const Rect card = {_area.x, float(top), _area.w, float(h)};
    const bool is_done = done(task.state);
    _painter.rounded(card, radius("radius_cell"), colour(is_done ? "task_done_fill" : "box"),
                     colour(is_done ? "task_done_edge" : "box_edge"));
    // The whole card carries the reward as its note; without a reward the note is empty. The claim
    // button below adds its own smaller spot afterwards.
    spot(card, Act::NOTE, slot, 0, task.reward.empty() ? "" : _texts.fill("reward", {task.reward}));
    const double icon = num("icon");
    const Rect well = {float(card.x + pad), float(top + (h - icon) / 2), float(icon), float(icon)};
    _painter.rounded(well, radius("radius_cell"), colour("well"), colour("well_edge"));
    picture({well.x + 1, well.y + 1, well.w - 2, well.h - 2}, task.look_type, task.item);
    const double text_x = well.x + well.w + pad + 1;
    double limit = card.x + card.w - pad;
    if (task.state == TS::TaskState::READY) {
        const Vec2 b = size_of("button");
        const Rect r = {float(limit - b.x), float(top + (h - b.y) / 2), b.x, b.y};
        gold_button(r, _texts.text("receive"));
        spot(r, weekly ? Act::CLAIM_WEEKLY : Act::CLAIM_DAILY, slot);
        limit = r.x - pad;
    } else {
        // A claimed task shows the check; any other state that gets here shows its counts, such as
        // 3/10.
        const std::string mark = task.state == TS::TaskState::CLAIMED
                                     ? std::string(CHECK)
                                     : engine::Text::format("%d/%d", task.current, task.total);
        const double w = _painter.text_width(mark, LINE_ROLE);
        _painter.write_from(
            limit - w, int(std::floor(top + (h - _painter.line_height(LINE_ROLE)) / 2)), mark,
            colour(task.state == TS::TaskState::CLAIMED ? "text_task_done" : "text_task"),
            LINE_ROLE);
        limit -= w + pad;
    }
    const int kind_top = int(std::floor(top + pad));
    _painter.write_from(text_x, kind_top, kind_word(task.kind, weekly), colour("text_legend"),
                        KIND_ROLE);
    const int name_top = kind_top + _painter.line_height(KIND_ROLE) - 1;
    _painter.write_from(text_x, name_top, cut(task.name, limit - text_x, NAME_ROLE),
                        colour("text_legend"), NAME_ROLE);
    const double bh = num("bar");
    // A finished task shows a full bar whatever its counts say. Otherwise 3 of 10 gives 0.3, and a
    // total of zero is divided as 1.
    const double fraction = is_done ? 1.0 : double(task.current) / std::max(1, task.total);
    bar({float(text_x), float(top + h - pad - 1 - bh), float(limit - text_x), float(bh)}, fraction,
        "task_bar_fill");
    return h;
}

// Takes rerolls before weekly, the reverse of task_card. An int and a bool convert into each other
// without an error, so swapped arguments would still compile.
double TasksPainter::choosing_card(double top, const TS::Task& task, int slot, int rerolls,
                                   bool weekly) {
    const double pad = num("pad"), gap = num("gap");
    const double kind_line = _painter.line_height(KIND_ROLE);
    // The height follows from the parts: with pad 3, a kind line of 7 and an option of 30 it is 3
    // + 7 + 1 + 30 + 3 = 44.
    const double h = pad + kind_line + 1 + num("option") + pad;
    const Rect card = {_area.x, float(top), _area.w, float(h)};
    _painter.rounded(card, radius("radius_cell"), colour("box"));
    _painter.write_from(card.x + pad, int(std::floor(top + pad)),
                        _texts.fill("choose", {kind_word(task.kind, weekly)}),
                        colour("text_legend"), KIND_ROLE);
    const std::string reroll = _texts.fill("reroll", {std::max(0, rerolls)});
    const double rw = _painter.text_width(reroll, HINT_ROLE);
    const double rx = card.x + card.w - pad - 1 - rw;
    _painter.write_from(rx, int(std::floor(top + pad)), reroll, colour("text_task_dim"), HINT_ROLE);
    // The area is larger than the text: it starts 2 units to its left, reaches the card's right
    // edge and runs from the card's top to the end of the kind line.
    spot({float(rx - 2), float(top), float(rw + 2 + pad + 1), float(kind_line + pad)}, Act::REROLL,
         slot);
    const int n = int(task.options.size());
    const double inner = card.w - 2 * pad;
    // With no options the divisor becomes 1 and the loop below draws nothing. Unlike in segments,
    // the rounding remainder is not given to the last cell but stays free at the right.
    const double w = std::floor((inner - (n - 1) * gap) / std::max(1, n));
    const double cell_top = top + pad + kind_line + 1;
    for (int i = 0; i < n; ++i) {
        const TS::Option& o = task.options[size_t(i)];
        const Rect cell = {float(card.x + pad + i * (w + gap)), float(cell_top), float(w),
                           float(num("option"))};
        _painter.rounded(cell, radius("radius_cell"), colour("well"), colour("well_edge"));
        const double side = num("option_picture");
        picture({float(cell.x + (cell.w - side) / 2), cell.y + 1, float(side), float(side)},
                o.look_type, o.item);
        const std::string name = cut(o.name, cell.w - 2, HINT_ROLE);
        _painter.write_from(cell.x + (cell.w - _painter.text_width(name, HINT_ROLE)) / 2,
                            int(std::floor(cell.y + cell.h - 1 - _painter.line_height(HINT_ROLE))),
                            name, colour("text_task"), HINT_ROLE);
        // The note carries the uncut name and the total, since the cell shows the name only as far
        // as it fits and the total not at all.
        spot(cell, Act::CHOOSE, slot, i, _texts.fill("option", {o.total, o.name}));
    }
    return h;
}

// READY gives a gold edge and the open button, OPENED gives a check. In any other state the right
// side stays empty and only the count tells the progress.
void TasksPainter::chest_row(const Rect& r, TS::ChestState chest, const std::vector<TS::Task>& list,
                             bool weekly) {
    const double pad = num("pad");
    _painter.rounded(r, radius("radius_cell"), colour("box"),
                     colour(chest == TS::ChestState::READY ? "gold" : "box_edge"));
    chest_mark({float(r.x + pad + 2), float(r.y + (r.h - 12) / 2), 16, 12});
    const int finished = int(
        std::count_if(list.begin(), list.end(), [](const TS::Task& t) { return done(t.state); }));
    const double name_h = _painter.line_height(NAME_ROLE), hint_h = _painter.line_height(HINT_ROLE);
    // Name and count are centred as one block of two lines, not each by itself.
    const double text_top = r.y + (r.h - name_h - hint_h) / 2;
    _painter.write_from(r.x + pad + 24, int(std::floor(text_top)),
                        _texts.text(weekly ? "weekly_chest" : "daily_chest"), colour("text_legend"),
                        NAME_ROLE);
    _painter.write_from(r.x + pad + 24, int(std::floor(text_top + name_h)),
                        _texts.fill("chest_done", {finished, int(list.size())}),
                        colour("text_task_dim"), HINT_ROLE);
    const double right = r.x + r.w - pad;
    if (chest == TS::ChestState::READY) {
        const Vec2 b = size_of("button");
        const Rect br = {float(right - b.x), float(r.y + (r.h - b.y) / 2), b.x, b.y};
        gold_button(br, _texts.text("open"));
        spot(br, weekly ? Act::WEEKLY_CHEST : Act::DAILY_CHEST);
    } else if (chest == TS::ChestState::OPENED) {
        const std::string m(CHECK);
        _painter.write_from(right - _painter.text_width(m, LINE_ROLE),
                            int(std::floor(r.y + (r.h - _painter.line_height(LINE_ROLE)) / 2)), m,
                            colour("text_task_done"), LINE_ROLE);
    }
}

// The bar fills the space between the label and the percentage, so both are measured before it is
// placed. The clamped percent feeds text and bar alike: 37 shows as 37% and fills 0.37.
void TasksPainter::kingdom(const Rect& r, const TS& tasks) {
    const std::string label = _texts.text("kingdom");
    text_on_line(r.x, r.y, label, "text_task", LINE_ROLE);
    const int percent = std::clamp(tasks.kingdom_percent, 0, 100);
    const std::string p = engine::Text::format("%d%%", percent);
    const double pw = _painter.text_width(p, HINT_ROLE);
    right_on_line(r.x + r.w - 1, r.y, p, "text_task_dim", HINT_ROLE);
    const double from = r.x + _painter.text_width(label, LINE_ROLE) + num("pad") + 1;
    const double to = r.x + r.w - 1 - pw - num("pad");
    const double bh = num("bar");
    bar({float(from), float(r.y + (r.h - bh) / 2), float(to - from), float(bh)}, percent / 100.0,
        "gold");
    spot(r, Act::NOTE, 0, 0, tasks.kingdom_goal);
}

// Wraps all the texts before drawing any, because the box lies behind them and its height depends
// on the number of lines.
void TasksPainter::quest_page(const TS::Quest& q, TasksPanel& panel, double top) {
    const double line = num("line"), gap = num("gap"), p = num("pad") + 1;
    text_on_line(_area.x, top, _texts.text("back"), "text_task_dim", LINE_ROLE);
    spot({_area.x, float(top), _area.w / 2, float(line)}, Act::BACK);
    const double inner = _area.w - 2 * p;
    // ink and role are views that own no text. They must name literals or constants that outlive
    // the lines, as they do here.
    struct Line {
        std::string text;
        std::string_view ink;
        std::string_view role;
    };
    std::vector<Line> steps;
    // Marks off the current step: the first unfinished one gets the normal ink and unfinished ones
    // after it are dim. Steps that are done keep their own ink wherever they stand.
    bool undone_seen = false;
    for (const TS::Step& s : q.steps) {
        std::string_view ink = s.done        ? "text_task_done"
                               : undone_seen ? "text_task_dim"
                                             : "text_task";
        if (!s.done) undone_seen = true;
        const std::string text =
            s.done ? std::string(CHECK) + " " + s.text : std::string(STEP_MARK) + s.text;
        for (std::string& l : wrap(text, inner, LINE_ROLE))
            steps.push_back({std::move(l), ink, LINE_ROLE});
    }
    std::vector<Line> rewards;
    for (std::string& l : wrap(_texts.fill("reward", {q.reward}), inner, LINE_ROLE))
        rewards.push_back({std::move(l), "text_legend", LINE_ROLE});
    std::vector<Line> footer;
    if (q.state == TS::QuestState::AVAILABLE)
        for (std::string& l : wrap(_texts.text("ask_npc"), inner, HINT_ROLE))
            footer.push_back({std::move(l), "text_task_dim", HINT_ROLE});
    const double lh = _painter.line_height(LINE_ROLE), hh = _painter.line_height(HINT_ROLE);
    const double name_h = _painter.line_height(NAME_ROLE);
    const Vec2 qb = size_of("quest_button");
    const bool active = q.state == TS::QuestState::ACTIVE;
    const double h = p + name_h + hh + 2 + steps.size() * lh + 3 + rewards.size() * lh +
                     footer.size() * hh + (active ? qb.y + p : 0) + p;
    const Rect box = {_area.x, float(top + line + gap), _area.w, float(h)};
    _painter.rounded(box, radius("radius_cell"), colour("box"), colour("gold"));
    double x = box.x + p, y = box.y + p;
    if (q.story) {
        star({float(x + num("star")), float(y + name_h / 2)}, num("star"), STAR_POINTS, STAR_INNER,
             colour("gold_light"));
        // Moves the name past the star. The cut below uses the moved x, so a story quest's name
        // gets less room.
        x += 2 * num("star") + 3;
    }
    _painter.write_from(x, int(y), cut(q.name, box.x + box.w - p - x, NAME_ROLE),
                        colour("text_name"), NAME_ROLE);
    y += name_h;
    _painter.write_from(box.x + p, int(y), _texts.fill("quest_info", {q.level, q.region}),
                        colour("text_task_dim"), HINT_ROLE);
    y += hh + 2;
    for (const auto* group : {&steps, &rewards, &footer}) {
        for (const Line& l : *group) {
            _painter.write_from(box.x + p, int(y), l.text, colour(l.ink), l.role);
            y += l.role == HINT_ROLE ? hh : lh;
        }
        // Compares addresses to find the end of the steps. The 3 units are added even when there
        // are no steps, just as in the height above.
        if (group == &steps) y += 3;
    }
    if (active) {
        y += p;
        const Rect track = {float(box.x + p), float(y), qb.x, qb.y};
        button(track, _texts.text(q.tracked ? "untrack" : "track"), q.tracked);
        // The option tells the present state, 1 for a quest that is tracked now, not the state
        // being asked for.
        spot(track, Act::TRACK, q.id, q.tracked ? 1 : 0);
        const Rect abandon = {float(track.x + track.w + gap + 1), float(y), qb.x, qb.y};
        // While panel.abandoning is set the button asks for confirmation. The spot added is the
        // same in both cases, so the flag in the panel is what tells a first click from a second.
        button(abandon, _texts.text(panel.abandoning ? "confirm" : "abandon"), panel.abandoning);
        spot(abandon, Act::ABANDON, q.id);
    }
}

// An open quest takes over the whole view. If its id is no longer among the quests, the loop finds
// nothing and the list is drawn instead.
void TasksPainter::quests(const TS& tasks, TasksPanel& panel, double top) {
    for (const TS::Quest& q : tasks.quests)
        if (q.id == panel.quest) {
            quest_page(q, panel, top);
            return;
        }
    const int finished =
        int(std::count_if(tasks.quests.begin(), tasks.quests.end(),
                          [](const TS::Quest& q) { return q.state == TS::QuestState::DONE; }));
    text_on_line(_area.x, top, _texts.fill("quest_count", {finished, int(tasks.quests.size())}),
                 "text_task", LINE_ROLE);
    const std::string story = _texts.text("story");
    const double sx = _area.x + _area.w - _painter.text_width(story, HINT_ROLE);
    text_on_line(sx, top, story, "text_task_dim", HINT_ROLE);
    star({float(sx - num("star") - 2), float(top + num("line") / 2)}, num("star"), STAR_POINTS,
         STAR_INNER, colour("gold_light"));
    const std::vector<const TS::Quest*> list = listed(tasks, panel.filter);
    const int fit = list_rows(*_layout);
    // Written back to the panel, so a scroll position left over from a longer list is corrected
    // here. With 20 quests and 8 rows the last valid start is 12; after a switch to a filter with
    // 5 quests it becomes 0.
    panel.first_row = std::clamp(panel.first_row, 0, std::max(0, int(list.size()) - fit));
    const double rows_top = top + num("line") + num("gap");
    if (list.empty()) {
        _painter.write_from(_area.x, int(rows_top + 2), _texts.text("no_quests"),
                            colour("text_task_dim"), LINE_ROLE);
        return;
    }
    const double rh = num("row"), st = num("star");
    const int shown = std::min(fit, int(list.size()) - panel.first_row);
    for (int i = 0; i < shown; ++i) {
        const int index = panel.first_row + i;
        const TS::Quest& q = *list[size_t(index)];
        const Rect row = {_area.x, float(rows_top + i * rh), _area.w, float(rh)};
        // The shade goes by the index in the list, not by the place on screen, so a quest keeps
        // its shade while the list scrolls.
        _painter.fill_rect(row, colour(index % 2 ? "row_alt" : "row"));
        if (q.tracked) _painter.fill_rect({row.x, row.y, 2, row.h}, colour("gold"));
        if (q.story)
            star({float(row.x + 3 + st), float(row.y + rh / 2)}, st, STAR_POINTS, STAR_INNER,
                 colour("gold_light"));
        const std::string level = _texts.fill("level", {q.level});
        const double lw = _painter.text_width(level, HINT_ROLE);
        const double level_x = row.x + row.w - 3 - lw;
        const int hint_top = int(std::floor(row.y + (rh - _painter.line_height(HINT_ROLE)) / 2));
        _painter.write_from(level_x, hint_top, level, colour("text_task_dim"), HINT_ROLE);
        // The right limit of the name: first the level text takes its room, then the lock, if
        // there is one.
        double name_end = level_x - 3;
        const bool locked = q.state == TS::QuestState::LOCKED;
        if (locked) {
            const double mid = row.y + rh / 2;
            const double lx = level_x - 3 - LOCK_BODY_W;
            // The ring is the shackle. The body is filled after it, so it covers the part of the
            // ring that reaches below the middle of the row.
            _painter.ring({float(lx + LOCK_BODY_W / 2.0), float(mid - 1)}, LOCK_SHACKLE, 1,
                          colour("text_task_dim"));
            _painter.fill_rect({float(lx), float(mid), float(LOCK_BODY_W), float(LOCK_BODY_H)},
                               colour("text_task_dim"));
            name_end -= 9;
        }
        // The room for a star is kept whether or not the quest has one, so all names start at the
        // same x.
        const double name_x = row.x + 6 + 2 * st;
        const std::string_view ink = locked                                 ? "text_task_dim"
                                     : q.state == TS::QuestState::AVAILABLE ? "text_name"
                                                                            : "text_task";
        _painter.write_from(name_x,
                            int(std::floor(row.y + (rh - _painter.line_height(LINE_ROLE)) / 2)),
                            cut(q.name, name_end - name_x, LINE_ROLE), colour(ink), LINE_ROLE);
        spot(row, Act::QUEST, q.id);
    }
}

// Grows upwards from the bottom edge of the area, by the number of wrapped lines: two lines of 8
// with p 4 make a box 24 high. It adds no spot, so those of the parts it covers stay in the list.
void TasksPainter::note_box(const std::string& note) {
    const double p = num("pad") + 1;
    const std::vector<std::string> lines = wrap(note, _area.w - 2 * p, LINE_ROLE);
    const double lh = _painter.line_height(LINE_ROLE);
    const double h = lines.size() * lh + 2 * p;
    const Rect box = {_area.x, float(_area.y + _area.h - h), _area.w, float(h)};
    _painter.rounded(box, radius("radius_cell"), colour("box"), colour("gold"));
    for (size_t i = 0; i < lines.size(); ++i)
        _painter.write_from(box.x + p, int(box.y + p + i * lh), lines[i], colour("text_task"),
                            LINE_ROLE);
}

// tasks may be null, which means there is no data yet: both rows of segments still work, but a
// waiting text replaces the view. The panel can be changed here, since the quest list corrects its
// scroll position. The spots are returned as a copy, so the clear at the next paint does not touch
// the caller's list.
std::vector<TasksPanel::Spot> TasksPainter::paint(const engine::Json& layout, const TS* tasks,
                                                  TasksPanel& panel, int64_t now_msec) {
    _spots.clear();
    // From here on num and size_of can be used, so this must stay ahead of the first measure read
    // below.
    _layout = &layout;
    _view = &panel;
    _now = now_msec;
    _panel.follow_detail();
    _area = TabKit::rect(layout["area"]);
    const double seg = num("segment"), gap = num("gap");
    segments({_area.x, _area.y, _area.w, float(seg)}, {_texts.text("tasks"), _texts.text("quests")},
             panel.section == TasksPanel::Section::QUESTS ? 1 : 0, Act::SECTION);
    const Rect row2 = {_area.x, float(_area.y + seg + gap), _area.w, float(seg)};
    if (panel.section == TasksPanel::Section::QUESTS) {
        std::vector<std::string> filters = _texts.list("filters");
        // Brings the labels to exactly one per filter. Missing ones become empty buttons and extra
        // ones are dropped, so a segment's index is always a valid filter.
        filters.resize(TasksPanel::FILTERS.size());
        segments(row2, filters, panel.filter, Act::FILTER);
    } else {
        std::string daily = _texts.text("daily");
        // The time left is added only once there is data; until then the button shows the bare
        // word.
        if (tasks)
            daily += " " + clock_text(panel.seconds_left(tasks->daily_reset_seconds, now_msec));
        segments(row2, {daily, _texts.text("weekly")}, panel.weekly ? 1 : 0, Act::WEEKLY);
    }
    // Below two rows of segments, each followed by a gap. list_rows repeats this sum, so the two
    // must change together.
    const double top = _area.y + 2 * (seg + gap);
    if (!tasks) {
        _painter.write_from(_area.x, int(top), _texts.text("waiting"), colour("text_task_dim"),
                            LINE_ROLE);
        return _spots;
    }
    const double line = num("line");
    if (panel.section == TasksPanel::Section::QUESTS) {
        quests(*tasks, panel, top);
    } else if (panel.weekly) {
        text_on_line(
            _area.x, top,
            _texts.fill("week_reset",
                        {span_text(panel.seconds_left(tasks->weekly_reset_seconds, now_msec))}),
            "text_task", LINE_ROLE);
        seals(top, tasks->selos);
        double y = top + line + gap;
        // Each card reports its own height, so cards of different heights stack without
        // overlapping. Weekly tasks are given no rerolls.
        for (size_t i = 0; i < tasks->weeklies.size(); ++i)
            y += task_card(y, tasks->weeklies[i], int(i), true, 0) + gap;
        chest_row({_area.x, float(y), _area.w, float(num("chest"))}, tasks->weekly_chest,
                  tasks->weeklies, true);
    } else {
        const std::string streak = _texts.fill("streak", {tasks->streak});
        text_on_line(_area.x, top, streak, "text_task", LINE_ROLE);
        // The trailing space is measured along with the streak so that the bonus starts one space
        // after it.
        if (tasks->streak_bonus > 0)
            text_on_line(_area.x + _painter.text_width(streak + " ", LINE_ROLE), top,
                         _texts.fill("bonus", {tasks->streak_bonus}), "text_task_done", LINE_ROLE);
        seals(top, tasks->selos);
        double y = top + line + gap;
        days({_area.x, float(y), _area.w, float(num("day"))}, tasks->days);
        // The row keeps its height even when the list of days is empty, so the cards below do not
        // move.
        y += num("day") + gap;
        for (size_t i = 0; i < tasks->dailies.size(); ++i)
            y += task_card(y, tasks->dailies[i], int(i), false, tasks->free_rerolls) + gap;
        chest_row({_area.x, float(y), _area.w, float(num("chest"))}, tasks->daily_chest,
                  tasks->dailies, false);
        y += num("chest") + gap;
        kingdom({_area.x, float(y), _area.w, float(line)}, *tasks);
    }
    // Comes last because the note box lies over whatever the view has drawn at the bottom.
    if (!panel.note.empty()) note_box(panel.note);
    return _spots;
}
