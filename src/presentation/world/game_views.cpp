#include "presentation/world/game_views.h"

#include "engine/files.h"
#include "engine/os.h"
#include "presentation/ui/frame/frame_art.h"
#include "presentation/ui/frame/frame_content.h"
#include "presentation/ui/frame/frame_views.h"
#include "presentation/ui/hud_content.h"
#include "presentation/ui/tabs/tab_views.h"
#include "presentation/world/world_content.h"
#include "presentation/world/world_tables.h"
#include "session/game_session.h"
#include "session/player_actions.h"
#include "session/session_content.h"

namespace {

ActionText::Click click_of(WorldInput::Click click) {
    switch (click) {
        case WorldInput::Click::TALK: return ActionText::Click::TALK;
        case WorldInput::Click::ATTACK: return ActionText::Click::ATTACK;
        case WorldInput::Click::USE: return ActionText::Click::USE;
        case WorldInput::Click::WALK: return ActionText::Click::WALK;
        case WorldInput::Click::BANK: return ActionText::Click::BANK;
        case WorldInput::Click::TAKE: return ActionText::Click::TAKE;
        case WorldInput::Click::NONE: break;
    }
    return ActionText::Click::NONE;
}

}  // namespace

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
    _settings = settings;
    if (const WorldContent* world = content.part<WorldContent>()) {
        _view.pictures = world->pictures.get();
        _view.corpses = world->corpses.get();
        _view.motion = &world->motion;
        _view.flickering = &world->flickering;
        _view.cover = &world->cover;
    }
    if (const WorldTables* tables = content.part<WorldTables>()) {
        _view.least_light = tables->least_light_with(options.ambient_light);
        _view.weather = &tables->weather;
    }
    // The bundle's outfit table, whose sheets the shared atlas forgets as they are let go.
    _outfits = content.outfits.get();
    if (_outfits && !_outfits->atlas()) _outfits->use_atlas(&_atlas);
    _view.outfits = _outfits;
    _view.atlas = &_atlas;
    _view.draw_lights = settings.lights;
    _view.ambient_light = options.ambient_light;
    _view.forced_weather = options.weather;
    _view.draw_cover = options.cover;
    _view.clock = &_clock;
    _view.zoom_by(options.zoom_steps);
    WorldOverlays::Content overlay;
    overlay.effects = content.effects.get();
    overlay.outfits = _outfits;
    overlay.paths = &content.paths();
    if (const WorldTables* tables = content.part<WorldTables>()) {
        overlay.blood = &tables->blood;
        overlay.weather = &tables->weather;
    }
    if (const WorldContent* world = content.part<WorldContent>()) {
        if (options.cover && world->cover.problem.empty()) overlay.cover = &world->cover;
    }
    if (const HudContent* hud = content.part<HudContent>()) {
        overlay.theme = hud->theme.get();
        overlay.font = &hud->font;
    }
    _overlays = std::make_unique<WorldOverlays>(state, overlay, [this] { return _clock.now_msec(); });
    _view.overlays = _overlays.get();
    _view.setup(state, content.art.get(), _display.canvas(), *_screen_item);
    // The loot sounds: heard only where the display is a window.
    _audio = engine::Audio::open(_display.name() != "window");
    _drop_sounds = std::make_unique<DropSounds>(*_audio, content.paths());
    _drop_sounds->set_volume(settings.loot_volume);
    _drop_sounds->listen(_overlays->loot_fell(), [this] { return _clock.now_msec(); });
    const bool phone = engine::Os::has_feature(GameSession::MOBILE_FEATURE) || options.phone;
    if (!_set_up_frame(state, content, phone)) _problem = "the game frame cannot be painted (see the errors above)";
}

// The HUD frame around the world, when the content holds the HUD's share and the layout.
bool GameViews::_set_up_frame(GameState& state, const SessionContent& content, bool phone) {
    const HudContent* hud = content.part<HudContent>();
    const FrameContent* frame_content = content.part<FrameContent>();
    if (!hud || !hud->theme || !frame_content || !frame_content->layout) return true;
    _layout = *frame_content->layout;
    _layout->phone = phone;
    _frame = std::make_unique<GameFrame>(_display.canvas().root());
    _frame->world_placed = [this](const engine::RectF& world) { _view.set_rect(world); };
    _frame->position_at = [this](engine::Vec2 point) { return _view.position_at(point); };
    _frame->hover_creature = [this](uint32_t id) { _view.hovered_creature = id; };
    GameFrame::Inputs in;
    in.theme = hud->theme.get();
    in.layout = &*_layout;
    in.icons = hud->icons.get();
    in.state = &state;
    in.outfits = _outfits;
    in.texts = hud->texts.get();
    in.paths = &content.paths();
    if (const WorldContent* world = content.part<WorldContent>()) in.pictures = world->pictures.get();
    // The tabs, the minimap and the windows, with the spell table's icons for the hotkey cells.
    if (const TabsContent* tabs = content.part<TabsContent>()) {
        in.spells = tabs->spell_looks();
        if (tabs->spells) {
            const SpellsArt* art = &*tabs->spells;
            in.wand_of = [art](const GameState& s) { return art->wand_of(s.player); };
        }
        // The views keep the loaded tables, which the content holds for the whole session.
        add_tab_views(*_frame, const_cast<TabsContent&>(*tabs), state, content.paths(),
                      hud->regions.get());
    }
    if (!_frame->setup(in, {float(_display.width()), float(_display.height())})) {
        _frame.reset();
        return false;
    }
    using Layer = GameFrame::Layer;
    const FrameArt* frame_art = content.part<FrameArt>();
    if (frame_art) _aim = &frame_art->aim;
    _frame->add(std::make_unique<ConditionsHud>(frame_art ? frame_art->conditions : engine::Image()),
                Layer::OVER_WORLD);
    _frame->add(std::make_unique<DismountHud>(), Layer::OVER_WORLD);
    _frame->add(std::make_unique<ScreenMessagesHud>(_clock), Layer::OVER_WORLD);
    if (hud->regions) _frame->add(std::make_unique<RegionNameHud>(*hud->regions), Layer::OVER_WORLD);
    _frame->add(std::make_unique<WalkPadHud>(), Layer::WALK_PAD);
    _frame->add(std::make_unique<OptionsHud>(_settings), Layer::WINDOWS);
    _frame->add(std::make_unique<HotkeyWindowHud>(), Layer::WINDOWS);
    _frame->add(std::make_unique<HotkeyPickerHud>(), Layer::PICKER);
    _frame->add(std::make_unique<FrameMenusHud>(), Layer::WORLD);
    _wire_menus(_frame->menus());
    _connections.add(_frame->options_changed.connect([this] {
        _input.apply_settings(_settings);
        if (_drop_sounds) _drop_sounds->set_volume(_settings.loot_volume);  // heard at once
        if (settings_changed) settings_changed(_settings);
    }));
    // The HUD's logout (the exit menu, the logout keys) reaches the session.
    _frame->use_settings(_settings);
    _connections.add(_frame->logout_requested.connect([this] {
        if (logout_requested) logout_requested();
    }));
    _connections.add(_input.pointed.connect([this](WorldInput::Click click, const Creature* creature) {
        if (_frame) _frame->point_at(click_of(click), creature ? creature->id : 0);
    }));
    return true;
}

void GameViews::_wire_menus(FrameMenus& menus) {
    FrameMenus::Hooks& hooks = menus.hooks();
    hooks.clipboard = [this](const std::string& text) { _display.set_clipboard(text); };
    _connections.add(_input.creature_menu_requested.connect(
        [&menus](const Creature& creature, engine::Vec2 point) {
            menus.open_creature_menu(creature.id, point);
        }));
    _connections.add(_input.thing_menu_requested.connect(
        [this, &menus](Position tile, const Creature* creature, engine::Vec2 point) {
            if (_actions) menus.open_thing_menu(tile, creature ? creature->id : 0, point, _actions->use);
        }));
    _connections.add(_input.map_drag_started.connect(
        [&menus](Position tile, engine::Vec2 point) { menus.start_map_drag(tile, point); }));
    _connections.add(
        _input.map_drag_moved.connect([&menus](engine::Vec2 point) { menus.move_map_drag(point); }));
    _connections.add(_input.map_drag_dropped.connect(
        [&menus](Position tile, engine::Vec2 point) { menus.drop_map_drag(tile, point); }));
    _connections.add(_input.map_drag_cancelled.connect([&menus] { menus.cancel_map_drag(); }));
}

void GameViews::connection_ended() {
    _input.stop();
    if (_frame) _frame->stopped();
}

void GameViews::focus_changed(bool) {
    _input.on_focus_changed();
    if (_frame) _frame->focus_lost();
}

void GameViews::show_vocation(const std::string& vocation) {
    if (_frame) _frame->show_vocation(vocation);
}

std::string GameViews::load_sections(const std::string& path) {
    if (!_frame || !engine::Files::exists(path)) return "";
    return _frame->chat_input().load_settings(path);
}

std::string GameViews::save_sections(const std::string& path) {
    if (!_frame || !_frame->chat_input().has_talk()) return "";
    return _frame->chat_input().save_settings(path);
}

void GameViews::entered(PlayerActions& actions, const ClientSettings& settings, bool phone) {
    if (!_state) return;
    _actions = &actions;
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
    if (phone) _touch_hold.emplace();
    if (_aim) {
        // The target of an aimed use: the world's tile under the pointer where no HUD part
        // lies over the world (the battle list joins with its rows as it lands).
        const UseWithInput::Finder finder = [this](engine::Vec2 point) {
            UseWithInput::Target target;
            const engine::RectF world = _frame ? _frame->shown() : _view.rect();
            const bool in_world = point.x >= world.x && point.y >= world.y &&
                                  point.x < world.x + world.w && point.y < world.y + world.h;
            const DismountHud* dismount = _frame ? _frame->find<DismountHud>() : nullptr;
            const bool covered = dismount && dismount->button.visible() &&
                                 point.x >= dismount->button.area().x &&
                                 point.y >= dismount->button.area().y &&
                                 point.x < dismount->button.area().x + dismount->button.area().w &&
                                 point.y < dismount->button.area().y + dismount->button.area().h;
            if (in_world && !covered) {
                target.view = UseWithInput::Target::View::WORLD;
                target.tile = _view.position_at(point);
            }
            return target;
        };
        UseWithInput::Pointer shape;
        shape.picture = [this](const engine::Image& picture, engine::Vec2 hotspot) {
            _display.set_cursor(picture, int(hotspot.x), int(hotspot.y));
        };
        shape.shape = [this](bool cross) {
            _display.set_cursor(cross ? engine::SystemCursor::CROSS : engine::SystemCursor::ARROW);
        };
        // seam: the spells table tells each aimed spell's group as it lands.
        _use_with.setup(actions.use_with, *_state, *_aim, nullptr, finder, shape);
    }
    _input.use_loot(&actions.loot);
    _input.apply_settings(settings);
    if (_frame) {
        _connections.add(_frame->chat_input().switched.connect(
            [this](bool on) { _input.on_chat_switched(on); }));
        _input.on_chat_switched(_frame->chat_input().chat_on);
        // The phone's keys: looting, and attacking the nearest creature.
        LootAction* loot = &actions.loot;
        AttackAction* attack = &actions.attack;
        engine::Clock* clock = &_clock;
        _connections.add(_frame->loot_key().pressed.connect([loot, clock] { loot->loot(clock->now_msec()); }));
        _connections.add(_frame->attack_key().pressed.connect([attack] { attack->attack_nearest(); }));
        _frame->entered(actions);
    }
}

void GameViews::_on_event(const engine::InputEvent& event) {
    const int64_t now = _clock.now_msec();
    if (_touch_hold && _touch_hold->see(event, now)) {
        // A long still press: its release is dropped and a Ctrl right click follows.
        for (engine::InputEvent& e : _touch_hold->take_injected()) _display.input().inject(e);
        return;
    }
    if (_use_with.see(event)) return;  // an aimed use takes the pointer first
    if (_input.first_look(event, now)) return;
    if (_frame && _frame->input(event, now)) return;
    if (_view.on_input(event)) return;
    _input.last_look(event, now);
}

void GameViews::frame(int64_t now_msec) {
    const engine::RectF whole = {0, 0, float(_display.width()), float(_display.height())};
    if (_frame) _frame->resize({whole.w, whole.h});
    else if (!(whole == _view.rect())) _view.set_rect(whole);
    _view.update(now_msec);
    if (_frame) _frame->frame(now_msec);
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
