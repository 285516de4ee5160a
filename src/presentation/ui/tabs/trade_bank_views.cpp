/*
 * Adapts the trade and bank windows to the frame and wires their item drags to the tab panel and
 * the frame's menus. Setup hands each view its state, theme and texts, entered supplies the player
 * action, and events then pass to the view unless a tab panel drag claims them. Entering the world
 * through the trade window also calls join_window_drops, which needs the tab panel to be on the
 * frame.
 */
#include "presentation/ui/tabs/trade_bank_views.h"

#include "presentation/ui/frame/frame_views.h"
#include "presentation/ui/tabs/tab_views.h"
#include "session/player_actions.h"

namespace {

// Does nothing without a frame or a tab panel, so a window can open on a frame that has neither.
void open_bag_tab(GameFrame* frame) {
    if (!frame) return;
    if (auto* tabs = frame->find<TabPanelHud>()) tabs->select(std::string(TabPanelView::BAG));
}

// An item, worn item or spell of the tab panel is being dragged: its motion and release belong
// to the tab panel, which then offers the drop (to the trade or the bank among others).
bool tab_drag_under_way(GameFrame* frame, const engine::InputEvent& event) {
    using engine::InputType;
    // Only motion and release are let through during a drag; a press or a wheel turn still reaches
    // the window.
    if (event.type != InputType::MOUSE_MOTION && event.type != InputType::MOUSE_UP) return false;
    TabPanelHud* tabs = frame ? frame->find<TabPanelHud>() : nullptr;
    return tabs && tabs->panel().dragging();
}

}  // namespace

bool TradeWindowHud::input(const engine::InputEvent& event, int64_t) {
    return !tab_drag_under_way(_frame, event) && _view.handle(event);
}

bool BankWindowHud::input(const engine::InputEvent& event, int64_t) {
    return !tab_drag_under_way(_frame, event) && _view.handle(event);
}

bool TradeWindowHud::holds(engine::Vec2 point) const {
    // Claims the whole visible world, not just the window's own rectangle.
    return _view.shown() && rect_holds(_world, point);
}

bool BankWindowHud::holds(engine::Vec2 point) const {
    return _view.shown() && rect_holds(_area, point);
}

bool TradeWindowHud::setup(GameFrame& frame, engine::CanvasItem& item) {
    _frame = &frame;
    _view.setup(_state, frame.theme(), frame.inputs().pictures, frame.texts("trade_window"), item);
    _connections.add(_view.opened.connect([this] { open_bag_tab(_frame); }));
    return true;
}

void TradeWindowHud::entered(PlayerActions& actions) {
    _view.use_trade(actions.trade);
    // The guard matters because joining connects signals without checking for earlier connections:
    // a second join would deliver each drop twice. If the join fails, the flag stays false and the
    // next entry tries again.
    if (_frame && !_joined) _joined = join_window_drops(*_frame, _drops);
}

bool BankWindowHud::setup(GameFrame& frame, engine::CanvasItem& item) {
    _frame = &frame;
    _view.setup(_state, frame.theme(), frame.inputs().pictures, frame.texts("bank_window"), item);
    _connections.add(_view.opened.connect([this] { open_bag_tab(_frame); }));
    // Lets others ask by name whether the bank is open; the lambda captures this view, so it must
    // not be called after the view is gone.
    frame.scripted["bank_window"] = [this] { return _view.shown(); };
    return true;
}

void BankWindowHud::place(const FramePlacement& p) {
    // A world shown at x 200 with width 800 ends at 1000, which becomes the bank's right edge.
    // With no visible world the whole window width is used.
    const float right = p.shown.w > 0 ? p.shown.x + p.shown.w : p.window.x;
    _area = {0, 0, right, p.window.y};
    _view.place(_area, p.scale, _frame && _frame->phone());
}

void BankWindowHud::entered(PlayerActions& actions) {
    _view.use_bank(actions.bank);
}

bool join_window_drops(GameFrame& frame, engine::ConnectionGroup& c) {
    auto* tabs = frame.find<TabPanelHud>();
    // Leaves before anything is hooked or connected, so a failed call can be repeated without
    // leftovers.
    if (!tabs) return false;
    FrameMenus& menus = frame.menus();
    TabPanelView& panel = tabs->panel();
    FrameMenus::Hooks& hooks = menus.hooks();
    TradeWindowHud* trade = frame.find<TradeWindowHud>();
    BankWindowHud* bank = frame.find<BankWindowHud>();
    // Each hook is filled only while empty, so one set earlier keeps its place. The lambdas hold
    // plain pointers and references to the views, which therefore have to outlive the hooks.
    if (trade && !hooks.trade_takes)
        hooks.trade_takes = [trade](engine::Vec2 p) { return trade->view().takes(p); };
    if (bank && !hooks.bank_takes)
        hooks.bank_takes = [bank](engine::Vec2 p) { return bank->view().takes(p); };
    if (!hooks.bag_cell_at)
        hooks.bag_cell_at = [&panel](engine::Vec2 p) { return panel.cell_at(p); };
    if (!hooks.slot_at)
        hooks.slot_at = [&panel](engine::Vec2 p) -> std::optional<LocalPlayer::Slot> {
            const int slot = panel.slot_at(p);
            // Translates the panel's marker for no slot into an empty optional, so it is never
            // cast to a slot.
            if (slot == TabPanelView::NO_SLOT) return std::nullopt;
            return LocalPlayer::Slot(slot);
        };
    if (!hooks.show_drag_icon)
        hooks.show_drag_icon = [&panel](const Item& item, engine::Vec2 p) {
            panel.show_drag_icon(item, p);
        };
    if (!hooks.drag_over) hooks.drag_over = [&panel](engine::Vec2 p) { panel.drag_over(p); };
    if (!hooks.hide_drag_icon) hooks.hide_drag_icon = [&panel] { panel.hide_drag_icon(); };
    c.add(panel.item_dragged_out.connect([&menus](int container, int cell, engine::Vec2 p) {
        menus.item_dragged_out(container, cell, p);
    }));
    c.add(panel.worn_dragged_out.connect(
        [&menus](LocalPlayer::Slot slot, engine::Vec2 p) { menus.worn_dragged_out(slot, p); }));
    c.add(panel.spell_dragged_out.connect(
        [&menus](const std::string& name, engine::Vec2 p) { menus.spell_dragged_out(name, p); }));
    if (bank) {
        BankWindowView& view = bank->view();
        c.add(view.drag_started.connect(
            [&panel](const Item& item, engine::Vec2 p) { panel.show_drag_icon(item, p); }));
        c.add(view.drag_moved.connect([&panel](engine::Vec2 p) { panel.drag_over(p); }));
        c.add(view.drag_dropped.connect([&menus, &panel](int cell, engine::Vec2 p) {
            // Hides the icon first and whatever the outcome, so a drag that ends without a cell
            // leaves no icon behind.
            panel.hide_drag_icon();
            if (cell != BankWindowView::NO_CELL) menus.bank_drag_dropped(cell, p);
        }));
    }
    return true;
}

bool add_trade_bank_views(GameFrame& frame, GameState& state) {
    bool ok = frame.add(std::make_unique<TradeWindowHud>(state), GameFrame::Layer::TRADE);
    // The add stands before the && so that the bank is added even when the trade window failed;
    // the result is true only if both succeeded.
    return frame.add(std::make_unique<BankWindowHud>(state), GameFrame::Layer::TRADE) && ok;
}
