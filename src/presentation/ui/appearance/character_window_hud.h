#pragma once
// The appearance window in the game frame: when the server asks for the character's appearance
// the frame's menus open it on the outfit's chosen look (FrameMenus::on_body_asked); the look
// confirmed goes back through the menus' `body_made`. It covers the whole screen at the frame's
// top layer. Without an outfit table it stays out of the frame.

#include <memory>

#include "engine/signal.h"
#include "presentation/ui/appearance/character_window.h"
#include "presentation/ui/frame/hud_view.h"

class CharacterWindowHud : public HudView {
public:
    // The stage is the game views' (its picture is drawn by the display before the canvas).
    explicit CharacterWindowHud(CharacterStage& stage) : _stage(stage) {}
    bool setup(GameFrame& frame, engine::CanvasItem& item) override;
    void place(const FramePlacement& p) override { _window.place(p.window, p.scale); }
    bool input(const engine::InputEvent& event, int64_t) override { return _window.handle(event); }
    bool holds(engine::Vec2) const override { return _window.is_open(); }  // over the whole screen
    void frame(int64_t now_msec) override { _window.frame(now_msec); }
    CharacterWindow& window() { return _window; }

private:
    CharacterStage& _stage;
    CharacterWindow _window;
    engine::ConnectionGroup _connections;
};
