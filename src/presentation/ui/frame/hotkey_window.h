#pragma once
// The small modal window that asks for the key combo of a hotkey: it shows the combo pressed
// so far, warns when the combo is the game's own, held by another cell or has no free cell,
// and hands the combo to the caller's operation when the player confirms.

#include <functional>
#include <optional>
#include <string>

#include "engine/canvas.h"
#include "engine/input.h"
#include "presentation/frame_theme.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/hud_texts.h"

class HotkeyAction;

class HotkeyWindow {
public:
    static constexpr int NO_CELL = -1;
    static constexpr double WIDTH = 320, HEIGHT = 172, PAD = 18, QUESTION_TOP = 46, WELL_X = 18,
                            WELL_Y = 64, WELL_WIDTH = 284, WELL_HEIGHT = 32, WARNING_TOP = 106,
                            BUTTON_WIDTH = 84, BUTTON_HEIGHT = 24, BUTTONS_TOP = 132,
                            BUTTON_GAP = 8;
    enum class Hit { NONE, CLOSE, CANCEL, OK };
    using Put = std::function<void(const std::string& combo)>;

    void setup(const Theme& theme, const HudTextSection& texts);
    void use_hotkeys(HotkeyAction& hotkeys) { _hotkeys = &hotkeys; }
    void open(Put put, int cell = NO_CELL);
    void close();
    bool is_open() const { return _open; }
    const std::string& combo() const { return _combo; }
    int cell() const { return _cell; }
    bool can_put() const;
    // The key of the warning shown ("blocked", "taken", "full"), "" for none.
    std::string warning() const;
    void place(engine::Vec2 screen, double scale);
    engine::Vec2 corner() const { return _corner; }    // interface px
    static engine::RectF button_rect(int from_right);  // window units: 0 OK, 1 Cancel
    Hit hit(engine::Vec2 at) const;                    // window units

    // While open every pointer and key event is taken.
    bool key(const engine::InputEvent& event);
    bool pointer(const engine::InputEvent& event);
    void draw(engine::CanvasItem& item);
    bool needs_draw() const { return _dirty; }

private:
    void confirm();
    void centre();

    std::optional<ScreenPen> _pen;
    HudTextSection _texts;
    HotkeyAction* _hotkeys = nullptr;
    Put _put;
    std::string _combo;
    int _cell = NO_CELL;
    engine::Vec2 _screen{};
    engine::Vec2 _corner{};
    bool _open = false;
    bool _dirty = true;
};
