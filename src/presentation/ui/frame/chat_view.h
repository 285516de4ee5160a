#pragma once
// The chat log: keeps the last MAX_LINES messages of the kinds it shows and draws the newest of
// them bottom-up in the chat panel, each with the time it arrived. Drawn on the screen's canvas
// in screen px; it lets the mouse through.

#include <ctime>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas.h"
#include "engine/json.h"
#include "engine/signal.h"
#include "model/game_message.h"
#include "presentation/frame_theme.h"
#include "presentation/screen_pen.h"

class GameState;

struct ChatLine {
    std::string time;  // "14:05"
    std::string text;  // "author: text" when the message has an author
    std::string ink;   // theme colour name; empty for a message the log does not show
    bool empty() const { return ink.empty(); }
    // The last rows as last wrapped (no more than the log has), whether the first rows were
    // left out, and the width, scale and row count they were wrapped for.
    std::vector<std::string> rows;
    bool rows_cut = false;
    double wrapped_width = -1;
    double wrapped_scale = -1;
    int wrapped_room = -1;
};

class ChatView {
public:
    static constexpr size_t MAX_LINES = 100;
    static constexpr std::string_view ROLE = "chat";
    static constexpr std::string_view TIME_INK = "text_chat_time";
    static constexpr std::string_view VEIL_INK = "chat_veil";

    // One text to set: screen px, the top of its capitals at `top`.
    struct Piece {
        double x = 0;
        int top = 0;
        std::string text;
        std::string ink;
    };

    std::deque<ChatLine> lines;  // oldest first

    void setup(GameState& state, const Theme& theme);
    void setup(const Theme& theme);  // without a state: lines come through add
    void place(const engine::Json& chat, double scale);
    bool placed() const { return _chat.is_object(); }

    // The colour of a kind, or "" for the kinds kept out of the log.
    static std::string_view ink_of(GameMessage::Kind kind);
    static ChatLine line_of(const GameMessage& message, std::time_t when);
    static ChatLine line_of(const GameMessage& message) { return line_of(message, std::time(nullptr)); }

    void add(const GameMessage& message, std::time_t when);
    void add(const GameMessage& message) { add(message, std::time(nullptr)); }

    // The text wrapped to a width in screen px by the shared word wrap, in role "chat".
    std::vector<std::string> rows_of(std::string_view text, double width);

    // What the log sets, newest row first (the veil is drawn first, behind them).
    std::vector<Piece> pieces();
    std::optional<engine::RectF> veil() const;
    void draw(engine::CanvasItem& item);
    bool needs_draw() const { return _dirty; }

private:
    double font_line_height() const;  // interface px; 0 without a font

    std::optional<ScreenPen> _pen;
    engine::Json _chat;
    engine::ScopedConnection _listening;
    bool _dirty = true;
};
