#pragma once
// The trade and bank windows as frame views, and the seams that join them to the tab panel and
// the frame's drops: a bag or worn item dragged out of the tab panel is offered to the trade or
// deposited in the bank when it ends over their window (else it goes where the frame's drops
// send it: a hotkey cell, a tile of the world), and a bank item dragged out of the bank window
// carries the tab panel's drag icon and lands in the bag cell or equipment slot under the drop.
// Either window opens the bag tab when it is shown, and lets the pointer through while an item
// of the tab panel is being dragged, so the drag follows the pointer and ends where it is let go.

#include <cstdint>

#include "presentation/ui/frame/game_frame.h"
#include "presentation/ui/frame/hud_view.h"
#include "presentation/ui/tabs/bank_window_view.h"
#include "presentation/ui/tabs/trade_window_view.h"

class TradeWindowHud : public HudView {
public:
    explicit TradeWindowHud(GameState& state) : _state(state) {}
    bool setup(GameFrame& frame, engine::CanvasItem& item) override;
    void place(const FramePlacement& p) override {
        _world = p.shown;
        _view.place(p.shown, p.scale, p.window);
    }
    void entered(PlayerActions& actions) override;
    bool input(const engine::InputEvent& event, int64_t) override;
    bool holds(engine::Vec2 point) const override;  // the visible world, while shown
    TradeWindowView& view() { return _view; }

private:
    GameState& _state;
    GameFrame* _frame = nullptr;
    engine::ConnectionGroup _connections;
    engine::ConnectionGroup _drops;  // the joined drops, for the frame's life
    bool _joined = false;
    engine::RectF _world{};
    TradeWindowView _view;
};

class BankWindowHud : public HudView {
public:
    explicit BankWindowHud(GameState& state) : _state(state) {}
    bool setup(GameFrame& frame, engine::CanvasItem& item) override;
    // The screen left of the tab panel's column (the world's right edge), full height.
    void place(const FramePlacement& p) override;
    void entered(PlayerActions& actions) override;
    bool input(const engine::InputEvent& event, int64_t) override;
    bool holds(
        engine::Vec2 point) const override;  // the screen left of the tab column, while shown
    void frame(int64_t now) override { _view.update(now); }
    void focus_lost() override { _view.cancel_drag(); }
    BankWindowView& view() { return _view; }

private:
    GameState& _state;
    GameFrame* _frame = nullptr;
    engine::ConnectionGroup _connections;
    engine::RectF _area{};
    BankWindowView _view;
};

// Joins the tab panel's drags out and the bank window's drags to the frame's drops, once; the
// frame's menus view and the tab panel must be on the frame (the trade window joins them when
// the world is entered). True when joined; the connections are kept in `keep`.
bool join_window_drops(GameFrame& frame, engine::ConnectionGroup& keep);

// Adds both windows to the frame at the trade layer.
bool add_trade_bank_views(GameFrame& frame, GameState& state);
