#pragma once
// The views that stand beside the session in the main screen, as the session sees them: the
// game program makes them (they live in higher layers) and the main screen hands them to its
// session, which sets them up when the content has loaded, hands them the player actions when
// the world is entered, stops their input when the connection ends and asks them a few
// questions for the scripted options and measurements. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/spell_actions.h"
#include "engine/canvas.h"
#include "model/game_state.h"
#include "platform/client_settings.h"
#include "platform/launch_options.h"

class DressedFigures;
class PlayerActions;
class SessionContent;

class SessionViews {
public:
    virtual ~SessionViews() = default;

    // Set by the session: the views' logout (the HUD's exit menu and logout keys).
    std::function<void()> logout_requested;
    // Set by the session: a figure's held piece went to the hand or to its sheathed place.
    std::function<void()> pieces_moved;
    // Set by the session: a 3D look was first shown, its age 0 at `start_msec` on the frames'
    // clock.
    std::function<void(const std::string& look_name, int64_t start_msec)> look_began;
    // Set by the session: the player confirmed a new appearance (the outfit to send).
    std::function<void(const Outfit&)> body_made;

    // The content has loaded: the world view is set up with the state and the content.
    virtual void set_up(GameState& state, const SessionContent& content,
                        const LaunchOptions& options, const ClientSettings& settings) = 0;
    // The world was entered and the actions made: the world input takes them.
    virtual void entered(PlayerActions& actions, const ClientSettings& settings, bool phone) = 0;
    virtual void connection_ended() = 0;  // no more input over the world
    virtual void focus_changed(bool focused) = 0;
    virtual void frame(int64_t now_msec) = 0;  // every frame, after the session's own step

    virtual engine::RectF world_rect() const = 0;  // the world view on screen
    // Screen px of one tile across and down as the view shows it now; (0, 0) before it is laid
    // out. A view wider or taller than the 17 by 13 tiles' shape shows fewer of them one way.
    virtual engine::Vec2 tile_on_screen() const = 0;
    virtual bool world_shown() const = 0;          // the world was drawn around the character
    // The layer dump's pictures are written into the folder; "" when done, else the problem.
    // `none` is set when there is nothing to dump (no live figure).
    virtual std::string dump_layers(const std::string& folder, bool& none) = 0;

    // Whether the world view still has 3D models queued for measuring: the session asks to enter
    // the world only once it has none.
    virtual bool measuring_figures() const { return false; }
    // The number of hotkey cells the HUD shows; 0 without a HUD (the session keeps its own).
    virtual int hotkey_cells() const { return 0; }
    // The views' own sections of the settings file: read once the world is entered and the
    // actions are handed out, written when a game ends while a game protocol exists. "" or the
    // problem.
    virtual std::string load_sections(const std::string& path) {
        (void)path;
        return "";
    }
    virtual std::string save_sections(const std::string& path) {
        (void)path;
        return "";
    }
    // The entered character's vocation (also again when the account site's details arrive).
    virtual void show_vocation(const std::string& vocation) { (void)vocation; }
    // Whether typed text goes through the HUD's chat line (then scripted typing presses keys
    // rather than saying each line itself).
    virtual bool has_chat_line() const { return false; }
    // Opens a view for a scripted option: "creature_menu" (on the character, at the world's
    // centre), "exit_menu", "hotkey_picker_spell", "hotkey_picker_item" (for the first cell),
    // "options_window". True when it opened (the session then asks no more).
    virtual bool open_scripted(std::string_view what) {
        (void)what;
        return false;
    }
    // Selects the HUD's tab of that name for --tab; false when it holds none (logged).
    virtual bool open_tab(const std::string& name) {
        (void)name;
        return false;
    }
    // The spells tab's group and hovered cell of the command line ("" and -1: not given); false
    // when they name nothing the tab shows (logged). A hovered cell waits for the vocation.
    virtual bool show_spells(const std::string& group, int cell) {
        (void)group;
        (void)cell;
        return true;
    }
    // Whether the spells table knows a spell: 1 yes, 0 no, -1 without a spells table.
    virtual int knows_spell(std::string_view name) const {
        (void)name;
        return -1;
    }
    // The spells table's aimed spells, for the spell action (empty without a table).
    virtual std::vector<SpellAim> spell_aims() const { return {}; }
    // The window that ends a stay in the world: the death card (`dead`, its countdown from the
    // time) or the connection-lost card. The player's choice comes back through
    // `respawn_chosen` or `characters_chosen`; `press_end_window` presses its button.
    virtual bool has_end_window() const { return false; }
    virtual void show_end_window(bool dead, int64_t now_msec) {
        (void)dead;
        (void)now_msec;
    }
    virtual void press_end_window() {}
    std::function<void()> respawn_chosen;
    std::function<void()> characters_chosen;
    // The ms the fall of a creature's look type takes in the world view (0: not known).
    virtual int64_t fall_msec(const Creature& creature) const {
        (void)creature;
        return 0;
    }
    // The player changed a setting in the HUD's options window: the session applies the
    // settings to the running game and writes their section of the settings file.
    std::function<void(const ClientSettings&)> settings_changed;
    // Not empty when `set_up` failed (the views have logged why): the program ends with it.
    virtual std::string set_up_problem() const { return ""; }
    // The outfits' 3D figures for the login screen's hero cards, once set up; none: the cards
    // show portraits.
    virtual DressedFigures* dressed_figures() { return nullptr; }
};
