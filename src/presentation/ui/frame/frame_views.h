#pragma once
// The frame's views over the world and its dialogs as the game frame holds them: each joins the
// frame with one line, `frame.add(std::make_unique<...>(), layer)`, is set up from the frame's
// theme, texts and state, placed at every placement, handed the player actions when the world
// is entered, offered the input from the top of the frame's stack down and drawn when it
// changed. FrameMenusHud joins last: it hands the picker, hotkey window and options window
// among the added views, and the item and spell pictures, to the frame's menus, and opens the
// command line's creature menu and pickers.

#include <cstdint>
#include <memory>

#include "engine/clock.h"
#include "engine/image.h"
#include "platform/client_settings.h"
#include "presentation/ui/frame/aim_cursor.h"
#include "presentation/ui/frame/conditions_view.h"
#include "presentation/ui/frame/dismount_button.h"
#include "presentation/ui/frame/frame_menus.h"
#include "presentation/ui/frame/hotkey_picker.h"
#include "presentation/ui/frame/hotkey_window.h"
#include "presentation/ui/frame/hud_view.h"
#include "presentation/ui/frame/options_window.h"
#include "presentation/ui/frame/region_name_view.h"
#include "presentation/ui/frame/screen_message_view.h"
#include "presentation/ui/frame/walk_pad_view.h"

class MapRegions;

// The condition icons in the world's top-right corner (layer OVER_WORLD).
class ConditionsHud : public HudView {
public:
    explicit ConditionsHud(engine::Image strip) : _strip(std::move(strip)) {}
    bool setup(GameFrame& frame, engine::CanvasItem& item) override;
    void place(const FramePlacement& p) override { view.place(p.shown, p.scale); }
    bool input(const engine::InputEvent& event, int64_t now_msec) override;
    void frame(int64_t now_msec) override;
    ConditionsView view;

private:
    engine::Image _strip;
    GameFrame* _frame = nullptr;
    engine::CanvasItem* _item = nullptr;
};

// The dismount button, laid over the condition icons (layer OVER_WORLD, added after them).
class DismountHud : public HudView {
public:
    bool setup(GameFrame& frame, engine::CanvasItem& item) override;
    void place(const FramePlacement& p) override { button.place(p.shown, p.scale); }
    void entered(PlayerActions& actions) override;
    bool input(const engine::InputEvent& event, int64_t) override { return button.pointer(event); }
    bool holds(engine::Vec2 point) const override {
        return button.visible() && rect_holds(button.area(), point);
    }
    void frame(int64_t now_msec) override;
    DismountButton button;

private:
    engine::CanvasItem* _item = nullptr;
};

// The server's notices over the world (layer OVER_WORLD); they take no input.
class ScreenMessagesHud : public HudView {
public:
    explicit ScreenMessagesHud(const engine::Clock& clock) : _clock(clock) {}
    bool setup(GameFrame& frame, engine::CanvasItem& item) override;
    void place(const FramePlacement& p) override { view.place(p.shown, p.scale); }
    void frame(int64_t now_msec) override;
    ScreenMessageView view;

private:
    const engine::Clock& _clock;
    engine::CanvasItem* _item = nullptr;
};

// The region name banner at the top of the world (layer OVER_WORLD).
class RegionNameHud : public HudView {
public:
    explicit RegionNameHud(const MapRegions& regions) : _regions(regions) {}
    bool setup(GameFrame& frame, engine::CanvasItem& item) override;
    void place(const FramePlacement& p) override { view.place(p.shown, p.scale); }
    void frame(int64_t now_msec) override;
    RegionNameView view;

private:
    const MapRegions& _regions;
    engine::CanvasItem* _item = nullptr;
    int64_t _last = -1;
};

// The phone's walk pad (layer WALK_PAD); its steps become walk key presses.
class WalkPadHud : public HudView {
public:
    bool setup(GameFrame& frame, engine::CanvasItem& item) override;
    void place(const FramePlacement& p) override;
    void entered(PlayerActions& actions) override;
    void stopped() override { pad.release(); }
    bool input(const engine::InputEvent& event, int64_t now_msec) override;
    bool holds(engine::Vec2 point) const override {
        return pad.visible() && rect_holds(pad.area(), point);
    }
    void frame(int64_t now_msec) override;
    void focus_lost() override { pad.release(); }
    WalkPadView pad;

private:
    engine::CanvasItem* _item = nullptr;
    engine::ScopedConnection _stepping;
    int64_t _now = 0;
};

// The options window (layer WINDOWS): modal while open; it edits the settings object given.
class OptionsHud : public HudView {
public:
    explicit OptionsHud(ClientSettings& settings) : _settings(settings) {}
    bool setup(GameFrame& frame, engine::CanvasItem& item) override;
    void place(const FramePlacement& p) override { window.place(p.window, p.scale); }
    bool input(const engine::InputEvent& event, int64_t now_msec) override;
    bool holds(engine::Vec2) const override { return window.is_open(); }  // modal over the screen
    void frame(int64_t now_msec) override;
    OptionsWindow window;
    ClientSettings& settings() { return _settings; }

private:
    ClientSettings& _settings;
    engine::CanvasItem* _item = nullptr;
    engine::ScopedConnection _changed;
};

// The hotkey window (layer WINDOWS): modal while open.
class HotkeyWindowHud : public HudView {
public:
    bool setup(GameFrame& frame, engine::CanvasItem& item) override;
    void place(const FramePlacement& p) override { window.place(p.window, p.scale); }
    void entered(PlayerActions& actions) override;
    void stopped() override { window.close(); }
    bool input(const engine::InputEvent& event, int64_t now_msec) override;
    bool holds(engine::Vec2) const override { return window.is_open(); }  // modal over the screen
    void frame(int64_t now_msec) override;
    HotkeyWindow window;

private:
    engine::CanvasItem* _item = nullptr;
};

// The hotkey picker (layer PICKER): takes every pointer event while shown.
class HotkeyPickerHud : public HudView {
public:
    bool setup(GameFrame& frame, engine::CanvasItem& item) override;
    void place(const FramePlacement&) override { picker.hide(); }
    void stopped() override { picker.hide(); }
    bool input(const engine::InputEvent& event, int64_t now_msec) override;
    bool holds(engine::Vec2) const override { return picker.visible(); }  // over the whole screen
    void frame(int64_t now_msec) override;
    void focus_lost() override { picker.cancel_press(); }
    HotkeyPicker picker;

private:
    engine::CanvasItem* _item = nullptr;
};

// Joins the picker, the hotkey window and the options window to the frame's menus (draws
// nothing; layer WORLD). Added after them.
class FrameMenusHud : public HudView {
public:
    bool setup(GameFrame& frame, engine::CanvasItem& item) override;
    void place(const FramePlacement&) override {}
};
