#pragma once
// The one-line chat entry under the chat log, and the chat switch. With the chat on, typed
// characters go into the line and Enter says it; with the chat off the line is hidden and the
// letter keys are free for walking. The switch is kept in the player's settings file. The line
// draws itself on the screen's canvas in screen px and lets the mouse through.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/json.h"
#include "engine/signal.h"
#include "presentation/frame_theme.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/hud_texts.h"

class TalkAction;

class ChatInput {
public:
    static constexpr std::string_view ROLE = "chat_input";
    static constexpr std::string_view TEXT_INK = "text_chat_typed";
    static constexpr std::string_view PLACEHOLDER_INK = "text_chat_placeholder";
    static constexpr std::string_view CUT_MARK = "\u2026";  // ends a placeholder cut to the line
    static constexpr int MAX_LENGTH = 255;  // characters
    static constexpr int BLINK_MSEC = 600;
    static constexpr std::string_view SETTINGS_SECTION = "game_console";
    static constexpr std::string_view SETTINGS_WASD = "wasdMode";

    using Say = std::function<void(std::string_view)>;

    bool chat_on = true;
    engine::Signal<bool> switched;  // every switch, with the new state

    void setup(const Theme& theme, const HudTextSection& chat_texts);
    void use_talk(TalkAction& talk);
    void use_talk(Say say);  // the same with any sayer (tests, scripted play)
    bool has_talk() const { return bool(_say); }

    // Sets the state, forgets the one-line mark, empties the line and announces it. (The word
    // "switch" is taken by the language.)
    void switch_to(bool on);

    // "" when the file was read and the state set from it; else the problem, nothing changed.
    std::string load_settings(const std::string& path);
    // Writes this section through the settings file's safe update: "" or the error text.
    std::string save_settings(const std::string& path) const;

    void place(const engine::Json& chat, double scale);
    const engine::RectF& area() const { return _area; }
    // The placeholder as an empty line shows it: cut with CUT_MARK to the line's room.
    std::string shown_placeholder() const;

    // A key press (repeats included) that no other HUD part took: true when the line took it.
    bool key(const engine::InputEvent& event, int64_t now_msec = 0);
    // A typed character: inserted while the chat is on; never taken, so it goes on.
    void typed(uint32_t code_point, int64_t now_msec = 0);
    bool typeable(uint32_t code_point) const;

    // The blink timer: call once a frame; true when the caret's look changed.
    bool tick(int64_t now_msec);
    bool caret_shown() const { return _caret_shown; }

    std::string text() const;  // UTF-8
    const std::u32string& characters() const { return _text; }
    int cursor() const { return _cursor; }
    bool one_line() const { return _one_line; }
    double scroll() const { return _scroll; }

    // Redraws the line on the item (nothing while the chat is off); the item is cleared first.
    void draw(engine::CanvasItem& item);
    bool needs_draw() const { return _dirty; }

    // The scroll that keeps the caret inside `room` and leaves no empty room on the right that
    // the text could fill.
    static double scroll_for(double scroll, double caret_x, double text_width, double room);

private:
    void changed(int64_t now_msec);
    std::string utf8(size_t count) const;

    std::optional<ScreenPen> _pen;
    std::string _placeholder;
    Say _say;
    std::u32string _text;
    int _cursor = 0;
    bool _one_line = false;
    bool _caret_shown = false;
    int64_t _blink_at = 0;  // when the caret next toggles
    double _scroll = 0;
    engine::RectF _area{};
    bool _dirty = true;
};
