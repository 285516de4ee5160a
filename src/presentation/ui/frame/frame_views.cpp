/*
 * Ties each view to the game frame. Setup takes the theme, texts and state out of the frame and
 * keeps the canvas item, and a false answer there makes the frame's own setup fail. Input sorts
 * events by kind before a view sees them, and its result decides whether the parts beneath still
 * get the event. The frame step advances what depends on time and redraws a view that reports a
 * change. FrameMenusHud draws nothing; it finds the other added views by type and fills the menus'
 * parts and hooks from them.
 */
#include "presentation/ui/frame/frame_views.h"

#include "content/item_pictures.h"
#include "content/item_type.h"
#include "model/game_state.h"
#include "presentation/ui/frame/frame_layout.h"
#include "presentation/ui/frame/game_frame.h"
#include "session/player_actions.h"

using engine::InputEvent;
using engine::InputType;

namespace {
// Leaves the wheel out, unlike the test of the same name in game_frame.cpp, so an open window here
// swallows a wheel turn without being asked.
bool is_pointer(const InputEvent& e) {
    return e.type == InputType::MOUSE_DOWN || e.type == InputType::MOUSE_UP ||
           e.type == InputType::MOUSE_MOTION;
}
bool is_touch(const InputEvent& e) {
    return e.type == InputType::TOUCH_DOWN || e.type == InputType::TOUCH_UP ||
           e.type == InputType::TOUCH_MOTION;
}
}  // namespace

// --- condition icons

bool ConditionsHud::setup(GameFrame& frame, engine::CanvasItem& item) {
    if (!frame.inputs().state) return false;
    _frame = &frame;
    _item = &item;
    // The strip is given up to the view here, so a later setup cannot count on it.
    view.setup(frame.inputs().state->player, frame.texts("conditions"), frame.tooltip(),
               std::move(_strip));
    return true;
}

bool ConditionsHud::input(const InputEvent& event, int64_t now_msec) {
    if (_frame) view.pointer(event, _frame->window(), now_msec);
    return false;  // it only looks
}

void ConditionsHud::frame(int64_t) {
    if (_item && view.needs_draw()) view.draw(*_item);
}

// --- dismount button

bool DismountHud::setup(GameFrame& frame, engine::CanvasItem& item) {
    if (!frame.inputs().state) return false;
    _item = &item;
    button.setup(*frame.inputs().state, frame.theme(), frame.texts("dismount"));
    return true;
}

void DismountHud::entered(PlayerActions& actions) {
    button.use_ride(actions.ride);
}

void DismountHud::frame(int64_t) {
    if (_item && button.needs_draw()) button.draw(*_item);
}

// --- messages over the world

bool ScreenMessagesHud::setup(GameFrame& frame, engine::CanvasItem& item) {
    if (!frame.inputs().state) return false;
    _item = &item;
    view.setup(*frame.inputs().state, frame.theme(), _clock);
    return true;
}

void ScreenMessagesHud::frame(int64_t) {
    // The tick comes before the draw check, so a change it makes is drawn in the same step.
    view.tick();
    if (_item && view.needs_draw()) view.draw(*_item);
}

// --- region name

bool RegionNameHud::setup(GameFrame& frame, engine::CanvasItem& item) {
    if (!frame.inputs().state) return false;
    _item = &item;
    view.setup(*frame.inputs().state, _regions, frame.theme());
    return true;
}

void RegionNameHud::frame(int64_t now_msec) {
    // The first step has no earlier time (-1) and counts as 0 seconds; after that milliseconds
    // become seconds, so a step from 5000 to 5016 passes 0.016.
    view.update(_last < 0 ? 0.0 : double(now_msec - _last) / 1000.0);
    _last = now_msec;
    if (_item && view.needs_draw()) view.draw(*_item);
}

// --- walk pad

bool WalkPadHud::setup(GameFrame& frame, engine::CanvasItem& item) {
    _item = &item;
    pad.setup(frame.theme());
    return true;
}

void WalkPadHud::place(const FramePlacement& p) {
    // A layout without a pad rectangle gives an empty one, which replaces the place from an
    // earlier layout.
    const engine::Json& square = p.layout["pad"];
    pad.place(square.is_array() ? FrameLayout::rect(square) : engine::RectF{}, p.scale);
}

void WalkPadHud::entered(PlayerActions& actions) {
    WalkKeysAction* keys = &actions.walk_keys;
    // The step carries _now because the signal brings a direction but no time. The connection
    // holds the address of the walk keys, so the actions must live as long as the pad can step.
    _stepping =
        pad.stepped.connect([this, keys](Creature::Direction d) { keys->walk_key_press(d, _now); });
}

bool WalkPadHud::input(const InputEvent& event, int64_t now_msec) {
    // Set before the pad sees the event, so that a step made during this call gets this event's
    // time and not that of the last frame.
    _now = now_msec;
    if (!is_pointer(event) && !is_touch(event)) return false;
    return pad.pointer(event, now_msec);
}

void WalkPadHud::frame(int64_t now_msec) {
    _now = now_msec;
    // Steps that fall due between two events are made here, again with _now already up to date.
    pad.step_when_due(now_msec);
    if (_item && pad.needs_draw()) pad.draw(*_item);
}

// --- options window

bool OptionsHud::setup(GameFrame& frame, engine::CanvasItem& item) {
    _item = &item;
    window.setup(frame.theme(), frame.texts("options_window"));
    // Read once at setup; a later change of the frame's layout kind would not reach the window.
    window.on_phone = frame.phone();
    _changed = window.changed.connect([&frame] { frame.options_changed.emit(); });
    // The answer is whether the window really opened, which open_scripted passes on to its caller.
    frame.scripted["options_window"] = [this] {
        window.open(_settings);
        return window.is_open();
    };
    return true;
}

bool OptionsHud::input(const InputEvent& event, int64_t) {
    // Closed, the window lets everything through. Open, it answers itself for pointer, key and
    // text events, and other kinds such as the wheel or a touch end at the last line.
    if (!window.is_open()) return false;
    if (is_pointer(event)) return window.pointer(event);
    if (event.type == InputType::KEY_DOWN || event.type == InputType::KEY_UP ||
        event.type == InputType::TEXT)
        return window.key(event);
    return true;
}

void OptionsHud::frame(int64_t) {
    if (_item && window.needs_draw()) window.draw(*_item);
}

// --- hotkey window

bool HotkeyWindowHud::setup(GameFrame& frame, engine::CanvasItem& item) {
    _item = &item;
    window.setup(frame.theme(), frame.texts("hotkey_window"));
    return true;
}

void HotkeyWindowHud::entered(PlayerActions& actions) {
    window.use_hotkeys(actions.hotkeys);
}

bool HotkeyWindowHud::input(const InputEvent& event, int64_t) {
    if (!window.is_open()) return false;
    if (is_pointer(event)) return window.pointer(event);
    // Key releases are not handed to the window but still stop at the line below.
    if (event.type == InputType::KEY_DOWN) return window.key(event);
    return true;  // modal: nothing beneath sees a key or a typed character
}

void HotkeyWindowHud::frame(int64_t) {
    if (_item && window.needs_draw()) window.draw(*_item);
}

// --- hotkey picker

bool HotkeyPickerHud::setup(GameFrame& frame, engine::CanvasItem& item) {
    _item = &item;
    picker.setup(frame.theme());
    return true;
}

bool HotkeyPickerHud::input(const InputEvent& event, int64_t) {
    // Keys and wheel turns pass on to the parts beneath even while the picker is shown.
    return is_pointer(event) && picker.pointer(event);
}

void HotkeyPickerHud::frame(int64_t) {
    if (_item && picker.needs_draw()) picker.draw(*_item);
}

// --- menus, pickers and drops

bool FrameMenusHud::setup(GameFrame& frame, engine::CanvasItem&) {
    if (!frame.inputs().state || !frame.inputs().texts) return false;
    FrameMenus& menus = frame.menus();
    FrameMenus::Parts& parts = menus.parts();
    // A view that was not added leaves its part null. The parts point into views the frame owns,
    // and a view added after this setup has run is not picked up.
    if (auto* p = frame.find<HotkeyPickerHud>()) parts.picker = &p->picker;
    if (auto* w = frame.find<HotkeyWindowHud>()) parts.hotkey_window = &w->window;
    if (auto* o = frame.find<OptionsHud>()) {
        parts.options = &o->window;
        menus.use_settings(o->settings());
    }
    FrameMenus::Hooks& hooks = menus.hooks();
    if (const ItemPictures* pictures = frame.inputs().pictures)
        hooks.item_picture = [pictures](const ItemType& type, int count) -> FrameMenus::Picture {
            // The texture is made anew at each call and shared with the caller; nothing is cached
            // here. No picture for the type and count gives null.
            const engine::Image* picture = pictures->picture_of(type.id, count);
            if (!picture) return nullptr;
            return FrameMenus::Picture(engine::Texture::from_image(*picture));
        };
    // The picker lists the spells of the vocation and wand the frame holds, so their icons are
    // asked for with the same.
    if (SpellLooks spells = frame.inputs().spells)
        hooks.spell_icon = [spells, &frame](const std::string& name) -> FrameMenus::Picture {
            // Vocation and wand are read at the call and not at setup, so a picker opened after a
            // change of wand gets icons for the new one.
            const std::optional<SpellLook> look = spells(name, frame.vocation(), frame.wand());
            if (!look || !look->icon) return nullptr;
            return FrameMenus::Picture(engine::Texture::from_image(*look->icon));
        };
    GameState& state = *frame.inputs().state;
    frame.scripted["creature_menu"] = [&menus, &frame, &state] {
        // Opens the player's own menu at the middle of the visible world: an area at (100, 50) of
        // 800 by 600 gives the point (500, 350).
        const engine::RectF w = frame.shown();
        menus.open_creature_menu(state.player.id, {w.x + w.w / 2, w.y + w.h / 2});
        return frame.menu().is_open();
    };
    frame.scripted["hotkey_picker_spell"] = [&menus, &frame] {
        menus.open_spell_picker(0);
        // Looked up again at each call, so a frame without the picker answers false.
        const auto* p = frame.find<HotkeyPickerHud>();
        return p && p->picker.visible();
    };
    frame.scripted["hotkey_picker_item"] = [&menus, &frame] {
        menus.open_item_picker(0);
        const auto* p = frame.find<HotkeyPickerHud>();
        return p && p->picker.visible();
    };
    return true;
}
