#pragma once
// Turns what the player does over the world into player actions, menus and drags: keys for
// walking, turning and looting (through a software key repeat), clicks and taps on the world's
// tiles, drags that start on a tile, and a hint of what a click would do where the pointer
// rests. Every input event is seen twice: first, before any HUD part, for the pointer and map
// drags; last, only the key and button events no HUD part consumed. Until set up it ignores all
// input. Main thread only.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/signal.h"
#include "model/game_state.h"
#include "platform/client_settings.h"
#include "platform/key_repeat.h"
#include "presentation/ui/frame/finger_mouse.h"

class WorldView;
class WalkKeysAction;
class AutoWalkAction;
class AttackAction;
class UseAction;
class FightModesAction;
class NpcAction;
class LookAction;
class LootAction;

class WorldInput {
public:
    enum class Click { NONE, TALK, ATTACK, USE, WALK, BANK, TAKE };
    static const char* name_of(Click click);

    static constexpr float DRAG_START_PX = 4.0f;
    static constexpr float PHONE_DRAG_START_PX = 15.0f;
    static constexpr int64_t DOUBLE_TAP_MSEC = 200;
    static constexpr float DOUBLE_TAP_PX = 30.0f;
    static constexpr int64_t NEVER = -1;
    static constexpr int64_t AUTO_REPEAT_DELAY_MSEC = 200;
    static constexpr int64_t WALK_KEY_DELAY_MSEC = 1;

    struct Actions {
        WalkKeysAction* walk_keys = nullptr;
        AutoWalkAction* auto_walk = nullptr;
        AttackAction* attack = nullptr;
        UseAction* use = nullptr;
        FightModesAction* fight_modes = nullptr;
        NpcAction* npc = nullptr;
        LookAction* look = nullptr;
    };

    void setup(WorldView& view, const Actions& actions, GameState& state);
    bool is_set_up() const { return _view != nullptr; }
    void use_loot(LootAction* loot) { _loot = loot; }
    void apply_settings(const ClientSettings& settings);
    void on_chat_switched(bool chat_on) { _chat_on = chat_on; }
    void stop() { _stopped = true; }  // the connection ended: no more input is taken

    // Whether a HUD part lies over the world at a screen point: there a click never reaches the
    // world, so the pointing names nothing. Unset: the world lies open everywhere.
    std::function<bool(engine::Vec2)> covered;

    bool on_phone = false;
    bool attack_on_click = false;
    bool map_walk = true;
    bool double_tap_use = false;
    int32_t loot_key = 0;  // the engine's key code of the settings' loot key; 0: none

    // The two looks at every event; each gives true when it consumed the event.
    bool first_look(const engine::InputEvent& event, int64_t now_msec);
    bool last_look(const engine::InputEvent& event, int64_t now_msec);
    void on_focus_changed();
    void update(int64_t now_msec);  // held keys, due walk events, the pointing
    // The buttons the platform says are held, after each frame's events: a drag whose release
    // never came (outside the window) ends when no button is held any more.
    void buttons_held(bool any_held);

    engine::Signal<const Creature&, engine::Vec2> creature_menu_requested;
    engine::Signal<Position, const Creature*, engine::Vec2> thing_menu_requested;
    engine::Signal<Position, engine::Vec2> map_drag_started;
    engine::Signal<engine::Vec2> map_drag_moved;
    engine::Signal<Position, engine::Vec2> map_drag_dropped;
    engine::Signal<> map_drag_cancelled;
    engine::Signal<Click, const Creature*> pointed;

    Click click_kind(const Position& destination, const Creature* creature, bool left) const;
    bool dragging() const { return _dragging; }
    const KeyRepeat& keys() const { return _keys; }

private:
    bool _click(engine::Vec2 point, bool left, int64_t now_msec);
    void _cancel_drag();
    void _key_down(int32_t key);
    void _key_press(int32_t key, int64_t since_msec);
    void _key_up(int32_t key);
    bool _walk_bound(int32_t key, int& direction) const;
    bool _turn_bound(int32_t key, int& direction) const;
    const Creature* _creature_for(engine::Vec2 point, const Position& destination) const;

    WorldView* _view = nullptr;
    Actions _actions;
    LootAction* _loot = nullptr;
    GameState* _state = nullptr;
    KeyRepeat _keys;
    engine::ConnectionGroup _connections;
    bool _chat_on = true;
    bool _stopped = false;
    int64_t _now = 0;

    int64_t _last_tap_msec = NEVER;
    engine::Vec2 _last_tap;
    bool _double_tap = false;
    bool _release_may_act = false;
    engine::Vec2 _press;
    Position _press_tile = {-1, -1, -1};
    bool _left_held = false;
    bool _dragging = false;
    engine::Vec2 _pointer = {-1, -1};
    Click _pointed = Click::NONE;
    uint32_t _pointed_id = 0;
};
