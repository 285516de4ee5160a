#pragma once
// The action text over the world: what a click at the pointer would do ("Attack" and the
// creature's name, with how many further choices its menu holds), as coloured spans written one
// after the other with an outline, at a fixed place over the world area.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/canvas.h"
#include "presentation/frame_theme.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/hud_texts.h"

struct ActionSpan {
    std::string text;
    std::string ink;  // theme colour name
    bool operator==(const ActionSpan&) const = default;
};
using ActionSpans = std::vector<ActionSpan>;

class ActionText {
public:
    // What a click on the world does, as the world input reports it.
    enum class Click { NONE, TALK, ATTACK, USE, WALK, BANK, TAKE };
    struct Target {
        uint32_t id = 0;
        std::string name;
    };
    // `options`: the entries of the pointed creature's menu, separators not counted; 0 with no
    // creature. The count text is filled by the template filling, never used as a format.
    static ActionSpans spans(Click click, const std::optional<Target>& creature,
                             uint32_t attacking, int options, const HudTextSection& texts);
};

class ActionTextView {
public:
    static constexpr std::string_view ROLE = "chat";
    static constexpr int OUTLINE = 2;  // px at every scale

    void setup(const Theme& theme);
    // The shown world area (screen px), the frame scale and the anchor (interface px from the
    // world area's top-left: the top of the text).
    void place(const engine::RectF& world, double scale, engine::Vec2 at);
    // False (and nothing to redraw) when the spans equal those shown.
    bool show_spans(const ActionSpans& spans);
    const ActionSpans& shown() const { return _spans; }
    bool needs_draw() const { return _dirty; }
    // Where each span starts (screen px, the baseline's left end).
    std::vector<engine::Vec2> pens();
    void draw(engine::CanvasItem& item);

private:
    std::optional<ScreenPen> _pen;
    engine::RectF _world{};
    engine::Vec2 _at{};
    ActionSpans _spans;
    bool _dirty = true;
};
