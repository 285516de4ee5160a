/*
 * Wires the appearance window to the frame's menus in both directions: the menus open it and ask
 * whether it is open through hooks, the confirmed look goes back to them, and the game state's
 * request for a body reaches them too.
 */
#include "presentation/ui/appearance/character_window_hud.h"

#include "content/outfit_catalog.h"
#include "model/game_state.h"
#include "presentation/ui/frame/game_frame.h"

bool CharacterWindowHud::setup(GameFrame& frame, engine::CanvasItem& item) {
    OutfitCatalog* outfits = frame.inputs().outfits;
    // A missing outfit table still counts as success, with hooks and signals left as they were.
    if (!outfits) return true;
    _window.setup(frame.theme(), frame.texts("character_window"), *outfits, _stage, item);
    FrameMenus& menus = frame.menus();
    FrameMenus::Hooks& hooks = menus.hooks();
    hooks.chosen_of = [outfits](const Outfit& outfit) { return outfits->chosen_of(outfit); };
    hooks.character_window_open = [this] { return _window.is_open(); };
    hooks.open_character_window = [this](const CharacterLook& look) { _window.open(look); };
    _connections.add(_window.confirmed.connect([&menus](const CharacterLook& look) { menus.look_confirmed(look); }));
    if (GameState* state = frame.inputs().state) {
        _connections.add(state->body_asked.connect([&menus](const Outfit& outfit) { menus.on_body_asked(outfit); }));
    }
    return true;
}
