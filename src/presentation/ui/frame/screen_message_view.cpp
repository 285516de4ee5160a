/*
 * Turns game messages into short-lived texts over the world and lays them out anew for each draw.
 * A message arriving through the signal is matched to a place, formatted and stored with its end
 * time; `tick` removes it when that time has come. `lines` computes positions relative to the
 * view, and `draw` shifts them by the world rectangle's corner. The slots of `_shown` follow the
 * order of `LABELS`, which the layout relies on when it reads slots 0 and 4 directly. `setup` goes
 * before `place`, since the scale is kept in the pen.
 */
#include "presentation/ui/frame/screen_message_view.h"

#include <algorithm>
#include <cmath>

#include "engine/text.h"
#include "model/game_state.h"
#include "presentation/text_wrap.h"

void ScreenMessageView::setup(GameState& state, const Theme& theme, const engine::Clock& clock) {
    _pen.emplace(theme);
    _clock = &clock;
    for (auto& s : _shown) s.reset();
    // The handler captures `this`, so the view must stay at the same address while it is
    // connected.
    _listening = state.message_added.connect([this](const GameMessage& message) {
        if (message.look) return;  // the look card shows it
        // The first entry with the message's kind wins, and a kind that `PLACES` does not list is
        // not shown.
        for (const Place& p : PLACES)
            if (p.kind == message.kind) return show(p.label, text_for(message), p.ink);
    });
}

void ScreenMessageView::place(const engine::RectF& world, double scale) {
    _world = world;
    if (_pen) _pen->scale = scale > 0 ? scale : 1.0;
    _dirty = true;
}

// The result is also the slot in `_shown`; -1 means an unknown label and must be checked before it
// is used as an index.
int ScreenMessageView::index_of(std::string_view label) const {
    for (size_t i = 0; i < LABELS.size(); ++i)
        if (LABELS[i] == label) return int(i);
    return -1;
}

std::string ScreenMessageView::text_of(std::string_view label) const {
    const int i = index_of(label);
    return i >= 0 && _shown[size_t(i)] ? _shown[size_t(i)]->text : std::string();
}

int64_t ScreenMessageView::visible_msec(std::string_view text) {
    // The length is counted in bytes, so a character of several bytes adds more time. Texts up to
    // 80 bytes stay for the minimum of 4000 ms; one of 100 bytes stays 5000 ms.
    return std::max(int64_t(text.size()) * MSEC_PER_BYTE, MIN_MSEC);
}

std::string ScreenMessageView::text_for(const GameMessage& m) {
    using K = GameMessage::Kind;
    // The template filling puts the texts in: a "%" in them stays a plain character.
    if (m.kind == K::GAMEMASTER_BROADCAST) return engine::Text::format("%s: %s", m.author, m.text);
    if (m.kind == K::PRIVATE || m.kind == K::GAMEMASTER_PRIVATE)
        return engine::Text::format("%s:\n%s", m.author, m.text);
    return m.text;
}

// A new text replaces the one in its place at once and starts its own time; nothing is queued.
void ScreenMessageView::show(std::string_view label, std::string text, std::string_view ink) {
    const int i = index_of(label);
    if (i < 0) return;
    const int64_t now = _clock ? _clock->now_msec() : 0;
    // The end time has to be taken before the next line moves the text away.
    const int64_t until = now + visible_msec(text);
    _shown[size_t(i)] = Shown{std::move(text), ink, until};
    _dirty = true;
}

// Shares its place with the `FAILURE` and `STATUS` messages, so whichever comes last is the one
// seen.
void ScreenMessageView::show_status(const std::string& text) {
    show("status", text, "text_screen_white");
}

bool ScreenMessageView::tick() {
    // Without a clock the time stands at 0, and since an end time is at least 4000 no text runs
    // out.
    const int64_t now = _clock ? _clock->now_msec() : 0;
    bool gone = false;
    for (auto& s : _shown)
        if (s && now >= s->until) {
            s.reset();
            gone = true;
        }
    if (gone) _dirty = true;
    return gone;
}

std::vector<std::string> ScreenMessageView::wrap(std::string_view text, double width,
                                                 size_t max_rows) {
    // With no pen there is no font to measure with, so every piece counts as 0 wide.
    if (!_pen) return TextWrap::rows(text, width, [](std::string_view) { return 0.0; }, max_rows);
    ScreenPen& pen = *_pen;
    return TextWrap::rows(
        text, width, [&pen](std::string_view t) { return pen.text_width(t, ROLE); }, max_rows);
}

std::vector<ScreenMessageView::Line> ScreenMessageView::lines() {
    std::vector<Line> out;
    if (!_pen) return out;
    ScreenPen& pen = *_pen;
    const ThemeFont& font = pen.font(ROLE);
    // These estimates serve only when the role has no font; otherwise the font's own metrics
    // replace them.
    double line_height = pen.font_size(ROLE), ascent = line_height * 0.8;
    if (font.font) {
        const engine::FontStyle style = font.style(float(pen.font_size(ROLE)));
        const engine::FontMetrics m = font.font->metrics(style);
        line_height = std::ceil(m.ascent + m.descent);
        ascent = m.ascent;
    }
    const double w = _world.w, h = _world.h;
    // A text lays out no more rows than the view can show.
    const size_t room = size_t(std::max(1.0, std::floor(h / std::max(1.0, line_height))));
    auto add = [&](const std::vector<std::string>& rows, double first_baseline, double wrap_w,
                   std::string_view ink) {
        double baseline = first_baseline;
        // The wrapped block is centred in the view and each row in the block. With a view of 480,
        // a wrap of 300 and a row of 100 this is 90 + 100 = 190.
        const double left = (w - wrap_w) / 2;
        for (const std::string& r : rows) {
            const double rw = pen.text_width(r, ROLE);
            out.push_back({r, std::round(left + (wrap_w - rw) / 2), baseline, ink});
            baseline += line_height;
        }
    };
    const double k = pen.scale;
    if (const auto& s = _shown[0]) {
        const double wrap_w = STATUS_WRAP * k;
        const std::vector<std::string> rows = wrap(s->text, wrap_w, room);
        // The last row is held above the foot and further rows push the text upwards. For a height
        // of 352, three rows of 14 and scale 1, the first baseline is 352 - 7 - 28 = 317 and the
        // last is 345.
        add(rows, h - ABOVE_FOOT * k - double(rows.size() - 1) * line_height, wrap_w, s->ink);
    }
    struct Block {
        std::vector<std::string> rows;
        std::string_view ink;
    };
    std::vector<Block> column;
    double sum = 0;
    for (std::string_view label : CENTRE) {
        // The index needs no check because each label in `CENTRE` is also in `LABELS`; a label
        // added to only one of them would break this.
        const auto& s = _shown[size_t(index_of(label))];
        if (!s) continue;
        column.push_back({wrap(s->text, CENTRE_WRAP * k, room), s->ink});
        // A gap is counted after the last block as well, so two rows of 14 make a sum of 30, and
        // in a height of 352 the column starts at 161.
        sum += double(column.back().rows.size()) * line_height + CENTRE_GAP * k;
    }
    // With an empty column the middle of the view stands in for its top, which the private text
    // below still needs.
    const double column_top = column.empty() ? std::round(h / 2) : std::round((h - sum) / 2);
    double top = column_top;
    for (const Block& b : column) {
        add(b.rows, top + ascent, CENTRE_WRAP * k, b.ink);
        top += double(b.rows.size()) * line_height + CENTRE_GAP * k;
    }
    // Slot 4 is "private". Its text is centred between the view's top and the column: with the
    // column at 161, one row of 14 starts at round(73.5) = 74, and the ascent leads from there to
    // the baseline.
    if (const auto& s = _shown[4]) {
        const double wrap_w = PRIVATE_WRAP * k;
        const std::vector<std::string> rows = wrap(s->text, wrap_w, room);
        add(rows, std::round((column_top - double(rows.size()) * line_height) / 2) + ascent, wrap_w,
            s->ink);
    }
    return out;
}

void ScreenMessageView::draw(engine::CanvasItem& item) {
    item.clear();
    _dirty = false;
    if (!_pen) return;
    ScreenPen& pen = *_pen;
    const ThemeFont& font = pen.font(ROLE);
    if (!font.font) return;
    const engine::FontStyle style = font.style(float(pen.font_size(ROLE)));
    for (const Line& l : lines()) {
        const engine::ShapedText shaped = font.font->shape(l.text, style);
        engine::CanvasInk ink;
        ink.color = pen.colour(l.ink);
        ink.outline_px = OUTLINE;
        ink.outline_color = pen.colour("text_shadow");
        ink.extra_per_space = font.word_gap;
        // Only here do the positions become screen px, by adding the world's corner.
        item.text(*font.font, shaped, float(_world.x + l.x), float(_world.y + l.baseline), ink);
    }
}
