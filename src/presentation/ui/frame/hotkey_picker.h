#pragma once
// The modal panel of pictures from which the player picks one thing with a tap or click (a
// spell or an item for a hotkey cell, a spell's choice). A pick hides the panel and runs the
// choice's operation; a press outside the panel hides it without a pick. Dragging to scroll
// never picks.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/texture.h"
#include "presentation/frame_theme.h"
#include "presentation/screen_pen.h"

class HotkeyPicker {
public:
    static constexpr int COLUMNS = 8;
    static constexpr double CELL = 68, GAP = 8, PAD = 14, TITLE_HEIGHT = 34;  // interface px
    static constexpr double HEIGHT_SHARE = 0.8, LABEL_HEIGHT = 0.3;
    static constexpr double SCROLL_STEP = 40;  // interface px a wheel step
    static constexpr std::string_view ROLE = "legend";
    static constexpr engine::Color DIM = {0, 0, 0, 153};  // black at 60%

    struct Choice {
        std::shared_ptr<const engine::Texture> icon;  // none: an empty cell
        engine::TextureFilter filter = engine::TextureFilter::NEAREST;
        std::function<void()> pick;
        std::string label;
    };

    void setup(const Theme& theme);
    void open(std::string title, std::vector<Choice> choices, engine::Vec2 area, double scale);
    void hide();
    bool visible() const { return _visible; }
    const std::string& title() const { return _title; }
    const std::vector<Choice>& choices() const { return _choices; }

    engine::RectF panel() const { return _panel; }        // screen px
    engine::RectF scroller() const { return _scroller; }  // screen px
    double scroll() const { return _scroll; }
    double most_scroll() const;
    int rows() const;
    engine::RectF cell_rect(int index) const;  // screen px, scrolled
    int cell_at(engine::Vec2 point) const;     // -1 for none
    // The label's font size in px for a choice (smaller when the label is wider than a cell).
    int label_size(int index) const;

    // While shown every pointer event is taken. A motion with no button held forgets the
    // press, so a release lost off the window never picks later. A left press on the pictures
    // dragged 15 px or more scrolls them with the pointer (a finger's swipe) and picks nothing.
    bool pointer(const engine::InputEvent& event, bool any_button_held = true);
    // Focus lost: a press in progress is forgotten.
    void cancel_press() {
        _pressed = -1;
        _held = false;
    }
    void draw(engine::CanvasItem& item);
    bool needs_draw() const { return _dirty; }

private:
    double side() const;
    double cell_height() const;
    double step() const;

    std::optional<ScreenPen> _pen;
    std::string _title;
    std::vector<Choice> _choices;
    engine::Vec2 _area{};
    engine::RectF _panel{}, _scroller{};
    double _scroll = 0;
    int _pressed = -1;
    engine::Vec2 _press_at{};
    bool _held = false;  // the left button went down on the pictures and is still down
    bool _swiping = false;
    double _scroll_at_press = 0;
    bool _visible = false;
    bool _dirty = true;
};
