/*
 * Keeps recent game messages as lines and lays them out from the bottom of the chat panel upwards.
 * Messages arrive through the state's signal or add, and line_of turns them into a time, a text
 * and a colour name; an empty colour name means the message is dropped. pieces wraps the lines and
 * gives them screen positions, and draw writes the result over the veil. setup must come before
 * place, since the scale is kept in the pen.
 */
#include "presentation/ui/frame/chat_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/game_state.h"
#include "presentation/text_wrap.h"

using Kind = GameMessage::Kind;

std::string_view ChatView::ink_of(Kind kind) {
    switch (kind) {
        case Kind::SAY:
        case Kind::WHISPER:
        case Kind::YELL:
        case Kind::BLUE: return "text_chat_speech";
        case Kind::PRIVATE:
        case Kind::GAMEMASTER_PRIVATE: return "text_chat_private";
        case Kind::RED:
        case Kind::WARNING: return "text_chat_warning";
        case Kind::GAME: return "text_chat_event";
        case Kind::LOGIN:
        case Kind::STATUS: return "text_chat_system";
        case Kind::LOOK: return "text_chat_look";
        // Kinds that reach this default are kept out of the log, because ChatLine::empty looks at
        // the ink alone.
        default: return "";
    }
}

ChatLine ChatView::line_of(const GameMessage& message, std::time_t when) {
    const std::string_view ink = ink_of(message.kind);
    if (ink.empty()) return {};
    std::tm local{};
    localtime_r(&when, &local);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d", local.tm_hour, local.tm_min);
    ChatLine line;
    line.time = time;
    line.text = message.author.empty() ? message.text : message.author + ": " + message.text;
    line.ink = std::string(ink);
    return line;
}

void ChatView::setup(const Theme& theme) { _pen.emplace(theme); }

void ChatView::setup(GameState& state, const Theme& theme) {
    setup(theme);
    // The callback holds `this`, so the view must stay at the same address while it is connected.
    _listening = state.message_added.connect([this](const GameMessage& m) { add(m); });
}

void ChatView::place(const engine::Json& chat, double scale) {
    _chat = chat;
    if (_pen) _pen->scale = scale;
    _dirty = true;
}

void ChatView::add(const GameMessage& message, std::time_t when) {
    ChatLine line = line_of(message, when);
    if (line.empty()) return;
    lines.push_back(std::move(line));
    while (lines.size() > MAX_LINES) lines.pop_front();
    _dirty = true;
}

std::vector<std::string> ChatView::rows_of(std::string_view text, double width) {
    if (!_pen) return {std::string(text)};
    ScreenPen& pen = *_pen;
    return TextWrap::rows(text, width, [&pen](std::string_view t) { return pen.text_width(t, ROLE); });
}

// Reads _pen unchecked; pieces has tested it before the call. Metrics are in screen px, so a line
// height of 36 at scale 2 gives 18. The 0 for a missing font lets the layout's height win in the
// max there.
double ChatView::font_line_height() const {
    const ThemeFont& themed = _pen->font(ROLE);
    const int size = _pen->font_size(ROLE);
    if (!themed.font || size <= 0 || _pen->scale <= 0) return 0;
    return themed.font->metrics(themed.style(float(size))).line_height / _pen->scale;
}

std::optional<engine::RectF> ChatView::veil() const {
    const engine::Json* v = _chat.find("veil");
    if (!v || !_pen) return std::nullopt;
    return _pen->rect(v->at(0).as_real(), v->at(1).as_real(), v->at(2).as_real(),
                      v->at(3).as_real());
}

std::vector<ChatView::Piece> ChatView::pieces() {
    std::vector<Piece> out;
    if (!_pen || !placed()) return out;
    ScreenPen& pen = *_pen;
    const engine::Json& panel = _chat["rect"];
    const double panel_left = panel.at(0).as_real();
    const double panel_right = panel_left + panel.at(2).as_real();
    const double text_x = _chat["lines_at"].at(0).as_real();
    const double lines_y = _chat["lines_at"].at(1).as_real();
    const double time_x = _chat["time_x"].as_real();
    // A row is the layout's line height, or the font's own when that is taller (the fonts
    // are enlarged on a phone): rows never overlap, and as many as the room holds are shown.
    const double laid = _chat["line_height"].as_real();
    const double h = std::max(laid, font_line_height());
    // Ten lines of 14 make a room of 140, which holds 7 rows when the font needs 20. The small
    // addition stops a quotient such as 9.9999999999 from losing a row.
    const int row_count = int(std::floor(double(_chat["lines"].as_int()) * laid / h + 1e-9));
    // The margin left of the time is repeated on the right: a panel at 0, 300 wide, with time_x 6
    // and text_x 40 wraps at 254 before scaling.
    const double wrap = pen.px(panel_right - (time_x - panel_left) - text_x);
    const double cap = pen.cap_height(ROLE) / pen.scale;
    auto top_of = [&](int row) { return pen.px(lines_y + row * h + (h - cap) / 2); };
    int row = row_count - 1;
    // Goes from the newest line to the oldest while row counts up the panel from the bottom, and
    // stops once the top row is used.
    for (auto line = lines.rbegin(); line != lines.rend() && row >= 0; ++line) {
        // Each line is wrapped once per width and scale, not at every redraw.
        // Only the last rows that the log can show are kept.
        if (line->wrapped_width != wrap || line->wrapped_scale != pen.scale ||
            line->wrapped_room != row_count) {
            // The text is not among the values compared above, so a line whose text is changed in
            // place would keep its old rows.
            line->rows = rows_of(line->text, wrap);
            // A message of 12 rows in a room of 7 keeps its last 7. The flag records that rows[0]
            // is then not the message's first row.
            line->rows_cut = line->rows.size() > size_t(std::max(0, row_count));
            if (line->rows_cut)
                line->rows.erase(line->rows.begin(),
                                 line->rows.end() - std::max(0, row_count));
            line->wrapped_width = wrap;
            line->wrapped_scale = pen.scale;
            line->wrapped_room = row_count;
        }
        const std::vector<std::string>& rows = line->rows;
        // r is unsigned, so it is tested before it is lowered; the body runs from the last row
        // down to 0. The time goes beside the message's true first row only, so a message cut off
        // at the top of the panel shows none.
        for (size_t r = rows.size(); r-- > 0 && row >= 0; --row) {
            out.push_back({double(pen.px(text_x)), top_of(row), rows[r], line->ink});
            if (r == 0 && !line->rows_cut)
                out.push_back({double(pen.px(time_x)), top_of(row), line->time,
                               std::string(TIME_INK)});
        }
    }
    return out;
}

void ChatView::draw(engine::CanvasItem& item) {
    item.clear();
    // Cleared before the early return, so a view that is not placed yet does not ask for a redraw
    // every frame; place sets the mark again.
    _dirty = false;
    if (!_pen || !placed()) return;
    if (auto v = veil()) item.rect(*v, _pen->colour(VEIL_INK));
    for (const Piece& piece : pieces())
        _pen->write(item, piece.x, piece.top, piece.text, ROLE, _pen->colour(piece.ink));
}
