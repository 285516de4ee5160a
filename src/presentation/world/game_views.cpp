#include "presentation/world/game_views.h"

#include "presentation/ui/hud_content.h"
#include "presentation/world/world_content.h"
#include "presentation/world/world_tables.h"
#include "session/player_actions.h"
#include "session/session_content.h"

GameViews::GameViews(engine::VideoDisplay& display, engine::Clock& clock, SpriteAtlas& atlas)
    : _display(display), _clock(clock), _atlas(atlas) {
    _screen_item = &_display.canvas().root().add_child();
    _view.set_rect({0, 0, float(_display.width()), float(_display.height())});
    _connections.add(
        _display.input().event.connect([this](const engine::InputEvent& e) { _on_event(e); }));
}

GameViews::~GameViews() {
    _connections.clear();
    _drop_sounds.reset();
    _view.free_items();
    if (_screen_item) _display.canvas().root().remove_child(*_screen_item);
}

void GameViews::set_up(GameState& state, const SessionContent& content,
                       const LaunchOptions& options, const ClientSettings& settings) {
    _state = &state;
    const WorldArt* art = nullptr;
    if (const WorldContent* world = content.part<WorldContent>()) {
        art = world->art.get();
        _view.pictures = world->pictures.get();
        _view.corpses = world->corpses.get();
    }
    // The bundle's outfit table, whose sheets the shared atlas forgets as they are let go.
    _outfits = content.outfits.get();
    if (_outfits && !_outfits->atlas()) _outfits->use_atlas(&_atlas);
    _view.outfits = _outfits;
    _view.atlas = &_atlas;
    _view.draw_lights = settings.lights;
    _view.ambient_light = options.ambient_light;
    _view.forced_weather = options.weather;
    _view.zoom_by(options.zoom_steps);
    WorldOverlays::Content overlay;
    overlay.effects = content.effects.get();
    overlay.outfits = _outfits;
    overlay.paths = &content.paths();
    if (const WorldTables* tables = content.part<WorldTables>()) {
        overlay.blood = &tables->blood;
        overlay.weather = &tables->weather;
    }
    if (const HudContent* hud = content.part<HudContent>()) {
        overlay.theme = hud->theme.get();
        overlay.font = &hud->font;
    }
    _overlays = std::make_unique<WorldOverlays>(state, overlay, [this] { return _clock.now_msec(); });
    _view.overlays = _overlays.get();
    _view.setup(state, art, _display.canvas(), *_screen_item);
    // The loot sounds: heard only where the display is a window.
    _audio = engine::Audio::open(_display.name() != "window");
    _drop_sounds = std::make_unique<DropSounds>(*_audio, content.paths());
    _drop_sounds->set_volume(settings.loot_volume);
    _drop_sounds->listen(_overlays->loot_fell(), [this] { return _clock.now_msec(); });
}

void GameViews::entered(PlayerActions& actions, const ClientSettings& settings, bool phone) {
    if (!_state) return;
    WorldInput::Actions a;
    a.walk_keys = &actions.walk_keys;
    a.auto_walk = &actions.auto_walk;
    a.attack = &actions.attack;
    a.use = &actions.use;
    a.fight_modes = &actions.fight_modes;
    a.npc = &actions.npc;
    a.look = &actions.look;
    _input.setup(_view, a, *_state);
    _input.on_phone = phone;
    _input.use_loot(&actions.loot);
    _input.apply_settings(settings);
}

void GameViews::_on_event(const engine::InputEvent& event) {
    const int64_t now = _clock.now_msec();
    if (_input.first_look(event, now)) return;
    if (_view.on_input(event)) return;
    _input.last_look(event, now);
}

void GameViews::frame(int64_t now_msec) {
    const engine::RectF whole = {0, 0, float(_display.width()), float(_display.height())};
    if (!(whole == _view.rect())) _view.set_rect(whole);
    _view.update(now_msec);
    if (_outfits && now_msec - _swept_msec >= OutfitCatalog::SWEEP_MSEC) {
        _swept_msec = now_msec;
        _outfits->release_unused(now_msec);
    }
    if (_state && _state->player.has_position && _view.is_set_up()) _shown = true;
    const engine::Input& in = _display.input();
    _input.buttons_held(in.button_held(engine::MouseButton::LEFT) ||
                        in.button_held(engine::MouseButton::RIGHT));
    _input.update(now_msec);
}

std::string GameViews::dump_layers(const std::string&, bool& none) {
    none = true;  // creatures are drawn from sheets and grey figures: no live 3D figure exists
    return "";
}
