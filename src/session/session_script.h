#pragma once
// Scripted play: the command line's options that drive a game without a person (equip, use,
// cast, attack, typing, riding, the group, trading, the NPC window, the scripted logout). Each is
// a check the session runs every frame: it waits for its condition, acts through the player
// actions as a player would, prints one progress line and marks itself done; casts repeat as
// scripted. The progress lives for one main screen. Main thread only.
//
// The options that need the views (menus, the pointer and clicks, windows, the hotkey picker)
// are not carried out here; the session names them as unsupported at start.

#include <cstdint>
#include <functional>
#include <string>

#include "actions/scripted_play.h"
#include "engine/clock.h"
#include "model/game_state.h"
#include "platform/launch_options.h"
#include "session/player_actions.h"

class SessionScript {
public:
    static constexpr int64_t TYPE_EVERY_MSEC = ScriptedPlay::TYPE_EVERY_MSEC;
    static constexpr int64_t RIDE_ASK_EVERY_MSEC = ScriptedPlay::RIDE_ASK_EVERY_MSEC;
    static constexpr int64_t ITEMS_WAIT_MSEC = MoveAction::MOVE_INTERVAL_MSEC;  // equip and use

    SessionScript(const LaunchOptions& options, GameState& state, engine::Clock& clock);

    // The world was entered and the actions made: the fight modes, the NPC window, the typing.
    // The typed lines are said in the run's first game only: a character entering again after
    // the end window (a scripted death's way back) would say them again and never stop dying.
    void entered(PlayerActions& actions, int64_t now_msec, bool first_game = true);
    bool wants_first_drawing() const;  // the character has a position, the drawing not noted
    void world_drawn(int64_t now_msec);
    int64_t world_drawn_msec() const { return _drawn_msec; }

    // The checks of one frame, in their order: equip, then (after the first drawing was looked
    // at) use and cast, then the others; `logout` asks for the scripted logout.
    void step_equip(int64_t now_msec);
    void step_use_and_cast(int64_t now_msec);
    void step_others(int64_t now_msec, bool first_game, const std::function<void()>& logout);
    void cancel_attack();  // the scripted attack ends with the run (fps log, logout)
    // With a chat line, --type presses keys (a line feed as Enter) and the chat line says the
    // typed lines; without one the typed lines are said at each line feed.
    std::function<void(char c)> press_key;
    // A moment --screenshot-on may wait for: the world drawn, a cast asked, the typing done.
    std::function<void(LaunchOptions::ShotEvent event)> noted;
    bool logout_asked() const { return _logout_asked; }

private:
    bool _acting_now(int64_t now_msec) const;  // --act-at and --act-after allow it
    int64_t _since_entered(int64_t now_msec) const { return now_msec - _entered_msec; }
    void _cast(int64_t now_msec);
    bool _aim_cast();
    void _attack(int64_t now_msec);
    void _ride(int64_t now_msec);
    void _social();
    void _type(int64_t now_msec);
    CreaturePtr _named(const std::string& name, bool last) const;  // on the map

    const LaunchOptions& _options;
    GameState& _state;
    engine::Clock& _clock;
    PlayerActions* _actions = nullptr;
    int64_t _entered_msec = -1;
    int64_t _drawn_msec = -1;

    int _equip = -1;  // still to equip, -1 when done
    int _use = -1;    // still to use, -1 when done
    int _casts = 0;
    int64_t _last_cast_msec = -1;
    uint32_t _attacked = 0;
    int64_t _attacked_msec = -1;
    bool _logout_asked = false;
    bool _ride_allowed = false;
    int64_t _ride_asked_msec = -1;
    bool _invited = false;
    bool _joined = false;
    bool _trade_asked = false;
    bool _offered = false;
    bool _accepted = false;
    size_t _typed = 0;  // characters of --type typed so far
    int64_t _type_next_msec = -1;
    std::string _typed_line;  // typed and not yet sent with Enter
};
