/*
 * Joins the world view, its overlays and 3D figures, the HUD frame and the player's input into one
 * set of views on a shared display. set_up builds the parts from loaded content, entered later
 * ties the input to the player's actions, and frame then moves everything on by one picture. Input
 * events run through _on_event, which offers them to one handler after another until one takes
 * them. What the player decides leaves through optional callbacks, tested before they are called.
 * The HUD frame, the 3D stages and the spell table may be absent, so a null pointer here means
 * doing without that part.
 */
#include "presentation/world/game_views.h"

#include <algorithm>
#include <set>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/os.h"
#include "engine/png.h"
#include "engine/render3d.h"
#include "engine/screenshot.h"
#include "engine/text.h"
#include "platform/graphics_quality.h"
#include "presentation/ui/appearance/character_window_hud.h"
#include "presentation/ui/frame/frame_art.h"
#include "presentation/ui/frame/frame_content.h"
#include "presentation/ui/frame/frame_views.h"
#include "presentation/ui/hud_content.h"
#include "presentation/ui/tabs/tab_views.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/outfit_figures.h"
#include "presentation/world/stage_dressed_figures.h"
#include "presentation/world/world_content.h"
#include "presentation/world/world_tables.h"
#include "session/game_session.h"
#include "session/player_actions.h"
#include "session/session_content.h"

using engine::Text;

namespace {

// Translates the input's kind of click into the HUD's own type, so neither needs to know the
// other. The switch has no default, which lets a compiler warn when a kind is added but not
// mapped; an unmapped value ends as NONE.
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

// Prepares only what needs no content: the world's canvas item, a view as large as the display,
// and the event connections. Content, state and settings arrive in set_up.
GameViews::GameViews(engine::VideoDisplay& display, engine::Clock& clock, SpriteAtlas& atlas,
                     const GraphicsQuality* graphics, const TextureQuality* texture_quality)
    : _display(display), _clock(clock), _atlas(atlas), _graphics(graphics) {
    _view.texture_quality = texture_quality;
    // The root owns the new item and this is a plain pointer to it, kept so that the destructor
    // can take the item out again.
    _screen_item = &_display.canvas().root().add_child();
    _view.set_rect({0, 0, float(_display.width()), float(_display.height())});
    _connections.add(
        _display.input().event.connect([this](const engine::InputEvent& e) { _on_event(e); }));
    // The callback is looked up when the signal fires, not now, so the owner may assign
    // pieces_moved after construction or leave it empty.
    _connections.add(_view.pieces_moved.connect([this] {
        if (pieces_moved) pieces_moved();
    }));
}

GameViews::~GameViews() {
    // The connections go first, because their handlers capture this object and the frame's menus;
    // a signal arriving during the teardown would otherwise reach parts already gone.
    _connections.clear();
    // The drop sounds were built on the audio and listen to the overlays' loot signal, so they end
    // while both still exist.
    _drop_sounds.reset();
    _view.free_items();
    auto& views = _display.views3d;
    // The display's list holds plain pointers to views that the two stages provide. They are taken
    // out here because the stages themselves are destroyed after this body, and the list would
    // then keep dangling pointers. A stage that was never made, or has no view, gives null and is
    // skipped.
    for (engine::View3D* view : {_figures ? _figures->view() : nullptr,
                                 _character_stage ? _character_stage->view() : nullptr}) {
        if (view) views.erase(std::remove(views.begin(), views.end(), view), views.end());
    }
    // The item goes last, after the view has freed what it put on the canvas.
    if (_screen_item) _display.canvas().root().remove_child(*_screen_item);
}

// Registers the parts the views draw from. set_up finds them again by their type and does without
// those that are not there, so a part added here needs a matching lookup there.
void GameViews::add_content(SessionContent& content) {
    content.add_part(std::make_unique<WorldTables>());
    content.add_part(std::make_unique<HudContent>());
    content.add_part(std::make_unique<FrameContent>());
    content.add_part(std::make_unique<FrameArt>());
    content.add_part(std::make_unique<TabsContent>());
    content.add_part(std::make_unique<WorldContent>(content));
}

// Changes the HUD part inside the content, not a copy, and does nothing where the content has no
// HUD part.
void GameViews::fit_to_phone(SessionContent& content) {
    if (HudContent* hud = content.part<HudContent>()) {
        hud->apply_phone(content.paths());
        engine::Log::progress("Session: the HUD's fonts are enlarged for the phone");
    }
}

// Hands the content's tables to the view, the overlays and the HUD frame. Many are passed as plain
// pointers into the content and the state, so both must stay alive and in place as long as these
// views use them. Members of the view are filled first and _view.setup is called after them.
void GameViews::set_up(GameState& state, const SessionContent& content,
                       const LaunchOptions& options, const ClientSettings& settings) {
    _state = &state;
    _settings = settings;
    // Starting equal to the settings makes the first change in the options log only the values
    // that really differ.
    _applied = settings;
    // A missing part is no error: the view's pointers simply keep the values they had.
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
        _view.zones = tables->zones.get();
    }
    _tabs = content.part<TabsContent>();
    // The bundle's outfit table, whose sheets the shared atlas forgets as they are let go.
    _outfits = content.outfits.get();
    // A table that already has an atlas keeps it.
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
        // The overlays get the cover art only when the option is on and the art loaded without a
        // problem. The view gets its pointer in either case and is told through draw_cover whether
        // to draw it.
        if (options.cover && world->cover.problem.empty()) overlay.cover = &world->cover;
    }
    if (const HudContent* hud = content.part<HudContent>()) {
        overlay.theme = hud->theme.get();
        overlay.font = &hud->font;
    }
    // The looks are made once and kept if set_up runs again. The factory may be unset or return
    // null, and the overlays and walls are then given a null pointer.
    if (make_looks && !_looks) {
        _looks = make_looks();
        if (_looks) {
            // Passes the start of a look on to look_began, which is read at that moment and so may
            // be assigned later.
            _looks->began = [this](const std::string& look_name, int64_t start_msec) {
                if (look_began) look_began(look_name, start_msec);
            };
        }
    }
    overlay.looks = _looks.get();
    // The overlays get the time as a function, so they read this object's clock whenever they need
    // it. The view receives a plain pointer to them just below, and that pointer must be set again
    // whenever they are rebuilt.
    _overlays = std::make_unique<WorldOverlays>(state, overlay, [this] { return _clock.now_msec(); });
    _view.overlays = _overlays.get();
    if (_outfits && !_outfits->models().empty()) {
        // The 3D figures: measured at the view's set-up, drawn by the display before the canvas.
        _figure_models = std::make_unique<OutfitFigures>(content.paths());
        // The stages' callbacks capture this plain pointer, while _figure_models owns the figures.
        // The owner must therefore not be replaced while a stage that captured the old pointer is
        // still in use.
        OutfitFigures* made = _figure_models.get();
        // A display that does not draw gives the stages no canvas. They may then have no view,
        // which is why view() is tested before it is put in the display's list.
        engine::Canvas* canvas = _display.draws() ? &_display.canvas() : nullptr;
        // Without a graphics preset the figures use one row of big figures and a sharpness of 1;
        // with one, _follow_preset keeps both up to date afterwards.
        const int rows = _graphics ? _graphics->big_figure_rows() : 1;
        _view.figure_sharper = _graphics ? _graphics->figure_sharper() : 1;
        _figures = std::make_unique<FigureStage>(
            [made](const OutfitModel& model) { return made->figure(model); }, canvas, rows,
            _view.figure_sharper);
        _figures->use_pieces(made);
        if (_figures->view()) _display.views3d.push_back(_figures->view());
        _view.figures = _figures.get();
        if (_figures->view())
            _dressed = std::make_unique<StageDressedFigures>(*_figures, *_outfits);
        if (_figures->view()) {
            // Models an earlier start saw reach the picture are not drawn to be measured again.
            _measure_record =
                std::make_unique<MeasureRecord>(content.paths(), OutfitCatalog::DEFAULT_PATH);
            // A look type must be both in the outfit table and in the record to be accepted. If
            // the table holds 5 and 7 and the record 5 and 9, only 5 is accepted: 7 still has to
            // be measured, and 9 has no model here.
            for (const auto& [look_type, model] : _outfits->models())
                if (_measure_record->reached().count(look_type))
                    _figures->accept_measured(look_type, *model);
            // Connected after the accepted ones are entered. From then on the record is written
            // again whenever the view reports measured figures.
            _connections.add(_view.figures_measured.connect([this] { _keep_measured(); }));
        }
        _view.renderer3d = _display.renderer3d();
        // The appearance window's stage: a standing figure, drawn only while the window is open.
        _character_stage = std::make_unique<CharacterStage>(
            canvas, [made](const OutfitModel& model, OutfitModel::Pose pose) { return made->figure(model, pose); });
        if (_character_stage->view()) _display.views3d.push_back(_character_stage->view());
    }
    // Comes after the art, overlays, figures and renderer have been placed in the view, so that
    // its set-up finds them there.
    _view.setup(state, content.art.get(), _display.canvas(), *_screen_item);
    // The wands' elements from the spell table: a held wand shows its element's aura.
    _view.wand_elements = _tabs && _tabs->spells ? _tabs->spells->wand_elements : std::map<int, std::string>{};
    // Like the looks, the walls are made once. They come after the looks because the factory takes
    // them, possibly as null.
    if (make_walls && !_walls) _walls = make_walls(_looks.get(), content.paths());
    _view.use_walls(_walls.get(), [this] { return _clock.now_msec(); });
    // The loot sounds: heard only where the display is a window.
    _audio = engine::Audio::open(_display.name() != "window");
    // Needs the audio opened just above and, for listening, the overlays made earlier. The volume
    // is set before listening starts, so the first loot already sounds at the player's setting.
    _drop_sounds = std::make_unique<DropSounds>(*_audio, content.paths());
    _drop_sounds->set_volume(settings.loot_volume);
    _drop_sounds->listen(_overlays->loot_fell(), [this] { return _clock.now_msec(); });
    // Either the platform's own feature or the launch option turns the phone layout on, so it can
    // also be tried on a desktop.
    const bool phone = engine::Os::has_feature(GameSession::MOBILE_FEATURE) || options.phone;
    // A frame that cannot be made does not stop the set-up: the world view stays ready and the
    // reason is kept in _problem.
    if (!_set_up_frame(state, content, phone)) _problem = "the game frame cannot be painted (see the errors above)";
}

// The HUD frame around the world, when the content holds the HUD's share and the layout.
bool GameViews::_set_up_frame(GameState& state, const SessionContent& content, bool phone) {
    const HudContent* hud = content.part<HudContent>();
    const FrameContent* frame_content = content.part<FrameContent>();
    // Content without a theme or layout counts as success, with no frame at all. False is kept for
    // a frame that was wanted but failed in its own setup.
    if (!hud || !hud->theme || !frame_content || !frame_content->layout) return true;
    // The layout is copied so that the phone flag changes only this frame and not the shared
    // content. The frame gets a pointer to the copy, which must therefore outlive it.
    _layout = *frame_content->layout;
    _layout->phone = phone;
    _frame = std::make_unique<GameFrame>(_display.canvas().root());
    // With a HUD, the frame decides where the world lies and passes the rectangle back through
    // this hook. The hooks are set before the frame's setup, so a placement made during it would
    // reach the view too.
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
    in.texture_quality = _view.texture_quality;
    if (const WorldContent* world = content.part<WorldContent>()) in.pictures = world->pictures.get();
    // The tabs, the minimap and the windows, with the spell table's icons for the hotkey cells.
    if (const TabsContent* tabs = content.part<TabsContent>()) {
        in.spells = tabs->spell_looks();
        if (tabs->spells) {
            // A plain pointer to the table inside the content. The callback below keeps it and
            // works out the wand from whatever state it is given, so a changed player needs no new
            // wiring.
            const SpellsArt* art = &*tabs->spells;
            in.wand_of = [art](const GameState& s) { return art->wand_of(s.player); };
        }
        // The views keep the loaded tables, which the content holds for the whole session.
        add_tab_views(*_frame, const_cast<TabsContent&>(*tabs), state, content.paths(),
                      hud->regions.get());
    }
    // The tab views are already added here, while the HUD parts below join a frame that is set up.
    // On failure the frame is dropped, so later tests of _frame see a game without a HUD.
    if (!_frame->setup(in, {float(_display.width()), float(_display.height())})) {
        _frame.reset();
        return false;
    }
    using Layer = GameFrame::Layer;
    const FrameArt* frame_art = content.part<FrameArt>();
    // Without the frame's art _aim stays as it was, and entered sets up aimed uses only when it is
    // not null.
    if (frame_art) _aim = &frame_art->aim;
    _frame->add(std::make_unique<ConditionsHud>(frame_art ? frame_art->conditions : engine::Image()),
                Layer::OVER_WORLD);
    _frame->add(std::make_unique<DismountHud>(), Layer::OVER_WORLD);
    _frame->add(std::make_unique<ScreenMessagesHud>(_clock), Layer::OVER_WORLD);
    if (hud->regions) _frame->add(std::make_unique<RegionNameHud>(*hud->regions), Layer::OVER_WORLD);
    _frame->add(std::make_unique<WalkPadHud>(), Layer::WALK_PAD);
    // The window changes _settings in place. That is why options_changed carries no values and
    // _apply_options has to compare against _applied to find what changed.
    _frame->add(std::make_unique<OptionsHud>(_settings), Layer::WINDOWS);
    _frame->add(std::make_unique<HotkeyWindowHud>(), Layer::WINDOWS);
    _frame->add(std::make_unique<HotkeyPickerHud>(), Layer::PICKER);
    _frame->add(std::make_unique<FrameMenusHud>(), Layer::WORLD);
    // The window shows a figure on the character stage, so it exists only where 3D models were
    // loaded.
    if (_character_stage) _frame->add(std::make_unique<CharacterWindowHud>(*_character_stage), Layer::APPEARANCE);
    _wire_menus(_frame->menus());
    // The appearance the player confirmed reaches the session, which sends it to the server.
    _connections.add(_frame->menus().body_made.connect([this](const Outfit& outfit) {
        if (body_made) body_made(outfit);
    }));
    // The end window's choice reaches the session.
    if (DeathWindowHud* end = _frame->find<DeathWindowHud>()) {
        _connections.add(end->view().respawn_chosen.connect([this] {
            if (respawn_chosen) respawn_chosen();
        }));
        _connections.add(end->view().characters_chosen.connect([this] {
            if (characters_chosen) characters_chosen();
        }));
    }
    if (TabPanelHud* tabs = _frame->find<TabPanelHud>()) _wire_tab_panel(tabs->panel(), _frame->menus());
    // The battle list's rows: a right click asks for the creature's menu.
    if (BattleListHud* battle = _frame->find<BattleListHud>()) {
        // The menus belong to the frame and are captured by reference here, so these connections
        // must be cleared before the frame is destroyed; the destructor keeps that order.
        FrameMenus& menus = _frame->menus();
        _connections.add(battle->view().menu_requested.connect(
            [&menus](const Creature& creature, engine::Vec2 point) { menus.open_creature_menu(creature.id, point); }));
    }
    _connections.add(_frame->options_changed.connect([this] { _apply_options(); }));
    // The HUD's logout (the exit menu, the logout keys) reaches the session.
    _frame->use_settings(_settings);
    _connections.add(_frame->logout_requested.connect([this] {
        if (logout_requested) logout_requested();
    }));
    // Tells the HUD what the pointer is over. A null creature becomes id 0, which stands for no
    // creature, as it does for the thing menu.
    _connections.add(_input.pointed.connect([this](WorldInput::Click click, const Creature* creature) {
        if (_frame) _frame->point_at(click_of(click), creature ? creature->id : 0);
    }));
    // The pointing names what a click would do only where the world lies open under the HUD.
    _input.covered = [this](engine::Vec2 point) {
        // Without a frame nothing can cover the world, so the answer is false for any point.
        return _frame && !_frame->part_at(point).world();
    };
    return true;
}

// Every change takes effect at once: the views' own settings here, the engine's (frame rate,
// vsync, texture density, graphics preset, window mode) and the saving in the session.
void GameViews::_apply_options() {
    // Each key names a setting by a pointer to a member, either a flag or a number. The pointer is
    // tested before it is used, since the other kind is null. Switching one flag on logs a single
    // line ending in "= true", and unchanged keys log nothing.
    for (const ClientSettings::Key& key : ClientSettings::kept()) {
        const bool flag = key.flag && _settings.*(key.flag) != _applied.*(key.flag);
        const bool number = key.number && _settings.*(key.number) != _applied.*(key.number);
        if (flag || number)
            engine::Log::progress(Text::format("Options: %s = %s", key.name,
                                               key.flag ? (_settings.*(key.flag) ? "true" : "false")
                                                        : std::to_string(_settings.*(key.number))));
    }
    // Moved on only after the comparison above, so a change is logged once and the next call
    // starts from these values.
    _applied = _settings;
    _view.draw_lights = _settings.lights;
    // There are no actions before entered has run, so an options change made earlier skips the
    // walk keys.
    if (_actions) _actions->walk_keys.smart_walk = _settings.smart_walk;
    _input.apply_settings(_settings);
    if (_drop_sounds) _drop_sounds->set_volume(_settings.loot_volume);  // heard at once
    // The callback comes last, when the views here have already taken the new values.
    if (settings_changed) settings_changed(_settings);
}

// The graphics preset the options set: the figures' sharpness and big rows and the effects'
// values take the preset as it is now, so a change in the options window shows at once.
void GameViews::_follow_preset() {
    // Reads _graphics without testing it; frame calls this only when a preset exists. It runs on
    // each frame, so the costlier steps below act only on a difference.
    _view.figure_sharper = _graphics->figure_sharper();
    if (_figures && _figures->big_figure_rows() != _graphics->big_figure_rows()) {
        _figures->set_big_figure_rows(_graphics->big_figure_rows());
        engine::Log::progress(Text::format("World view: at most %d rows of big figures",
                                           _figures->big_figure_rows()));
    }
    // The four values are compared as one tuple, so a change in any of them triggers a single
    // notice to the looks.
    const std::tuple<double, double, bool, bool> effects = {
        _graphics->effects_scale(), _graphics->particle_density(), _graphics->effects_multisample(),
        _graphics->effects_float_buffer()};
    if (effects == _effects_seen) return;
    // A negative scale marks that no values were seen yet. If the first call finds scale 1.0, it
    // is stored without telling the looks; when a later call finds 0.5, the tuples differ, the old
    // scale is not negative, and quality_changed runs.
    const bool first = std::get<0>(_effects_seen) < 0;
    _effects_seen = effects;
    if (!_looks || first) return;  // the looks' set-up asked for the values itself
    _looks->quality_changed();
    engine::Log::progress(
        Text::format("World view: effects drawn at scale %.2f, particle share %.2f",
                     std::get<0>(effects), std::get<1>(effects)));
}

// The tab panel's menus and the drops out of it (hotkey cells, the world), and drags from the
// world into its bag cells and equipment slots.
void GameViews::_wire_tab_panel(TabPanelView& panel, FrameMenus& menus) {
    _connections.add(panel.item_menu_requested.connect(
        [&menus](int container, int cell, engine::Vec2 point) { menus.open_item_menu(container, cell, point); }));
    _connections.add(panel.spell_menu_requested.connect(
        [&menus](const std::string& spell, engine::Vec2 point) { menus.open_spell_menu(spell, point); }));
    // The drags out of the panel reach the menus through join_window_drops, which the trade
    // window's entering runs (it adds the trade and bank windows as drop targets); joining them
    // here as well would drop every item twice.
    FrameMenus::Hooks& hooks = menus.hooks();
    // The hooks let the menus ask the panel about a point or show the dragged icon without knowing
    // the panel. They capture it by reference, so they must not be called once the panel is gone.
    hooks.bag_cell_at = [&panel](engine::Vec2 point) { return panel.cell_at(point); };
    hooks.slot_at = [&panel](engine::Vec2 point) -> std::optional<LocalPlayer::Slot> {
        const int slot = panel.slot_at(point);
        // The panel reports a miss as a special number, the menus expect an empty optional. The
        // test must come before the cast, or the miss would pass as a real slot.
        if (slot == TabPanelView::NO_SLOT) return std::nullopt;
        return LocalPlayer::Slot(slot);
    };
    hooks.show_drag_icon = [&panel](const Item& item, engine::Vec2 point) { panel.show_drag_icon(item, point); };
    hooks.drag_over = [&panel](engine::Vec2 point) { panel.drag_over(point); };
    hooks.hide_drag_icon = [&panel] { panel.hide_drag_icon(); };
}

void GameViews::_keep_measured() {
    // Collects the look types that have a model and that the stage can show. The set is built anew
    // on each call, so the record receives all of them and not just the newest.
    if (!_measure_record || !_figures || !_outfits) return;
    std::set<int> reached;
    for (const auto& [look_type, model] : _outfits->models())
        if (_figures->shows(look_type)) reached.insert(look_type);
    _measure_record->keep(reached);
}

// Connects the world's input with the frame's menus. Creatures are passed on by id rather than by
// reference, so an open menu does not depend on the creature object staying alive.
void GameViews::_wire_menus(FrameMenus& menus) {
    FrameMenus::Hooks& hooks = menus.hooks();
    hooks.clipboard = [this](const std::string& text) { _display.set_clipboard(text); };
    _connections.add(_input.creature_menu_requested.connect(
        [&menus](const Creature& creature, engine::Vec2 point) {
            menus.open_creature_menu(creature.id, point);
        }));
    _connections.add(_input.thing_menu_requested.connect(
        [this, &menus](Position tile, const Creature* creature, engine::Vec2 point) {
            // The menu needs the use action, so it stays closed until entered has supplied the
            // actions. A tile without a creature gives id 0.
            if (_actions) menus.open_thing_menu(tile, creature ? creature->id : 0, point, _actions->use);
        }));
    // A drag on the map is reported as started, then moved, and ends as either dropped or
    // cancelled. All four are forwarded, because the menus keep the drag going between them.
    _connections.add(_input.map_drag_started.connect(
        [&menus](Position tile, engine::Vec2 point) { menus.start_map_drag(tile, point); }));
    _connections.add(
        _input.map_drag_moved.connect([&menus](engine::Vec2 point) { menus.move_map_drag(point); }));
    _connections.add(_input.map_drag_dropped.connect(
        [&menus](Position tile, engine::Vec2 point) { menus.drop_map_drag(tile, point); }));
    _connections.add(_input.map_drag_cancelled.connect([&menus] { menus.cancel_map_drag(); }));
}

// False means the spells could not be shown; a frame without a tab panel is also logged as an
// error.
bool GameViews::show_spells(const std::string& group, int cell) {
    TabPanelHud* tabs = _frame ? _frame->find<TabPanelHud>() : nullptr;
    if (!tabs) {
        engine::Log::error("Spells tab: no tab panel in this frame");
        return false;
    }
    return tabs->show_spells(group, cell);
}

bool GameViews::has_end_window() const { return _frame && _frame->find<DeathWindowHud>(); }

// Shows the same window for two endings: a death, which takes the time, or a lost connection.
// Without the window nothing happens, so a caller that depends on it can ask has_end_window first.
void GameViews::show_end_window(bool dead, int64_t now_msec) {
    DeathWindowHud* end = _frame ? _frame->find<DeathWindowHud>() : nullptr;
    if (!end) return;
    if (dead) end->view().show_death(now_msec);
    else end->view().show_connection_lost();
}

void GameViews::press_end_window() {
    if (DeathWindowHud* end = _frame ? _frame->find<DeathWindowHud>() : nullptr) end->view().press();
}

// Gives 0 for a creature without a usable look type or when no outfit table is loaded. Otherwise
// the outfit is first resolved to its look type, and the view works out the time from the table
// and the figures.
int64_t GameViews::fall_msec(const Creature& creature) const {
    if (!_outfits || creature.outfit.look_type <= 0) return 0;
    return WorldView::fall_msec_of(_outfits, _view.figures,
                                   _outfits->look_type_of(creature.outfit));
}

// Three answers: 1 for a spell in the table, 0 for one that is not, and -1 when there is no table
// to ask. A caller must not treat the result as a plain bool, since -1 would count as true.
int GameViews::knows_spell(std::string_view name) const {
    if (!_tabs || !_tabs->spells) return -1;
    return _tabs->spells->named(name) ? 1 : 0;
}

// Lists the aimed spells only. An empty list may mean that no spell is aimed or that no table is
// loaded; knows_spell can tell the two apart.
std::vector<SpellAim> GameViews::spell_aims() const {
    std::vector<SpellAim> aims;
    if (!_tabs || !_tabs->spells) return aims;
    for (const Spell& spell : _tabs->spells->spells)
        if (spell.aimed) aims.push_back({spell.name, true, spell.aimed_at_player});
    return aims;
}

void GameViews::connection_ended() {
    _input.stop();
    if (_frame) _frame->stopped();
}

// The new state is not looked at: gaining the focus resets the input and the frame just as losing
// it does.
void GameViews::focus_changed(bool) {
    _input.on_focus_changed();
    if (_frame) _frame->focus_lost();
}

void GameViews::show_vocation(const std::string& vocation) {
    if (!_frame) return;
    _frame->show_vocation(vocation);
    // The spells tab lists the vocation's spells; the frame itself tells only the hotkey bar.
    if (TabPanelHud* tabs = _frame->find<TabPanelHud>()) tabs->show_vocation(vocation);
}

std::string GameViews::load_sections(const std::string& path) {
    if (!_frame) return "";
    // Set before the file is looked for, so a missing file also counts as read and the first save
    // may create it. Without a frame the flag stays unset, as no view has taken anything in.
    _sections_loaded = true;
    if (!engine::Files::exists(path)) return "";
    if (MinimapHud* minimap = _frame->find<MinimapHud>()) minimap->view().load_settings(path);
    return _frame->chat_input().load_settings(path);
}

// Returns an empty text when nothing went wrong, including when there was nothing to save. The
// minimap and the chat write to the same file one after the other, and a problem with the minimap
// ends the save before the chat's turn.
std::string GameViews::save_sections(const std::string& path) {
    // Before the sections were read at the entering the views hold only their defaults, which
    // must not overwrite what the file keeps.
    if (!_frame || !_sections_loaded) return "";
    if (MinimapHud* minimap = _frame->find<MinimapHud>()) {
        const std::string problem = minimap->view().save_settings(path);
        if (!problem.empty()) return problem;
    }
    // A chat that has no talk is not written, so whatever the file holds for it stays as it is.
    if (!_frame->chat_input().has_talk()) return "";
    return _frame->chat_input().save_settings(path);
}

// Connects the views to the player's actions and needs set_up to have run, otherwise it returns at
// once. Pointers to the actions stay in the input, the aimed use and the key handlers, so the
// actions must live as long as these can be called.
void GameViews::entered(PlayerActions& actions, const ClientSettings& settings, bool phone) {
    if (!_state) return;
    _actions = &actions;
    _connections.add(actions.use_with.used_on_creature.connect(
        [this](uint32_t id) { _view.on_item_used_on(id); }));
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
    // The long press is recognised on a phone only; elsewhere this stays empty and _on_event skips
    // it.
    if (phone) _touch_hold.emplace();
    if (_aim) {
        // The target of an aimed use: the topmost part under the pointer decides (the battle
        // list's row, the world's tile where nothing lies over it); without a HUD the world.
        const UseWithInput::Finder finder = [this](engine::Vec2 point) {
            if (_frame) return aim_target_at(*_frame, point);
            UseWithInput::Target target;
            // A point outside the world's rectangle gives the default target, with no tile filled
            // in.
            if (!rect_holds(_view.rect(), point)) return target;
            target.view = UseWithInput::Target::View::WORLD;
            target.tile = _view.position_at(point);
            return target;
        };
        UseWithInput::Pointer shape;
        shape.picture = [this](const engine::Image& picture, engine::Vec2 hotspot) {
            _display.set_cursor(picture, int(hotspot.x), int(hotspot.y));
        };
        shape.shape = [this](bool cross) {
            _display.set_cursor(cross ? engine::SystemCursor::CROSS : engine::SystemCursor::ARROW);
        };
        // The spells table tells each aimed spell's group (its aim cursor).
        UseWithInput::SpellGroup groups;
        if (const SpellsArt* table = _tabs && _tabs->spells ? &*_tabs->spells : nullptr)
            groups = [table](std::string_view name) {
                // A name that is not in the table gives an empty group. Without a table the
                // function itself stays unset.
                const Spell* spell = table->named(name);
                return spell ? spell->group : std::string();
            };
        _use_with.setup(actions.use_with, *_state, *_aim, groups, finder, shape);
    }
    _input.use_loot(&actions.loot);
    _input.apply_settings(settings);
    if (_frame) {
        _connections.add(_frame->chat_input().switched.connect(
            [this](bool on) { _input.on_chat_switched(on); }));
        // The signal reports later switches only, so the state the chat has right now is passed on
        // by hand once.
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

// The order decides who wins: long press, aimed use, the input's first look, the HUD, the world
// view, and last the input's final look. A click the HUD takes, for example, never reaches the
// world, so a new handler has to be placed with care.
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

// Sizes and the preset are settled before the view updates, so a resized window or changed option
// already counts in this picture. The HUD and the input follow, working on a world that has moved
// on.
void GameViews::frame(int64_t now_msec) {
    const engine::RectF whole = {0, 0, float(_display.width()), float(_display.height())};
    // With a HUD the frame gets the display's size and places the world itself through
    // world_placed. Without one the world fills the display, and its rectangle is set only when it
    // differs.
    if (_frame) _frame->resize({whole.w, whole.h});
    else if (!(whole == _view.rect())) _view.set_rect(whole);
    if (_graphics) _follow_preset();  // the options may change it
    _view.update(now_msec);
    if (_dressed) _dressed->frame(_state && _state->player.has_position);
    if (_frame) _frame->frame(now_msec);
    // Unused outfit sheets are let go at intervals, counted from the last sweep. Were the interval
    // 1000, a sweep at 5000 would let a frame at 5900 pass and run again at 6000 or at the first
    // frame after it.
    if (_outfits && now_msec - _swept_msec >= OutfitCatalog::SWEEP_MSEC) {
        _swept_msec = now_msec;
        _outfits->release_unused(now_msec);
    }
    // Becomes true once the player has a place and the view is set up. It is not cleared here when
    // the position is lost later.
    if (_state && _state->player.has_position && _view.is_set_up()) _shown = true;
    const engine::Input& in = _display.input();
    // The held buttons are read from the display's current state on each frame, and before the
    // update, so the update works with what is down now.
    _input.buttons_held(in.button_held(engine::MouseButton::LEFT) ||
                        in.button_held(engine::MouseButton::RIGHT));
    _input.update(now_msec);
}

// Null when there is no figure stage with a view, so the caller has to test it.
DressedFigures* GameViews::dressed_figures() {
    return _dressed.get();
}

// Writes the player's own figure as separate pictures with a description beside them. An empty
// return with none set means there was nothing to write; an empty return without it means all
// files are written; any other text is the problem. A failure midway leaves the files written
// before it.
std::string GameViews::dump_layers(const std::string& folder, bool& none) {
    none = false;
    const CreaturePtr own = _state ? _state->get_creature(_state->player.id) : nullptr;
    std::optional<WorldView::Layers> layers = own ? _view.layers_of(*own) : std::nullopt;
    if (!layers) {
        none = true;
        return "";
    }
    // The writers' problems name the file again: only their reason is kept.
    auto failed = [](const std::string& what, const std::string& problem) {
        return Text::format("cannot write %s (%s)", what, engine::Files::reason_of(problem));
    };
    const std::string made = engine::Files::make_dirs(folder);
    if (!made.empty()) return failed(folder, made);
    auto in = [&](const char* name) { return folder + "/" + name; };
    std::string problem;
    if (!engine::Png::save(layers->world, in("world.png"), &problem))
        return failed(in("world.png"), problem);
    if (!engine::Png::save(layers->figure, in("figure.png"), &problem))
        return failed(in("figure.png"), problem);
    if (!engine::Screenshot::save(_display, in("screen.png"), &problem))
        return failed(in("screen.png"), problem);
    // Describes a picture by its size in pixels and the point of the figure's foot in it, so the
    // layers can later be laid over each other.
    auto picture = [](const engine::Image& image, engine::Vec2 foot) {
        engine::Json j = engine::Json::object();
        engine::Json size = engine::Json::array();
        size.push(engine::Json::integer(image.width()));
        size.push(engine::Json::integer(image.height()));
        engine::Json at = engine::Json::array();
        at.push(engine::Json::real(double(foot.x)));
        at.push(engine::Json::real(double(foot.y)));
        j.set("size", size);
        j.set("foot", at);
        return j;
    };
    engine::Json doc = engine::Json::object();
    engine::Json light = engine::Json::object();
    light.set("on", engine::Json::boolean(layers->light_on));
    light.set("color", engine::Json::string(layers->color));
    light.set("server_intensity", engine::Json::integer(layers->server_intensity));
    doc.set("light", light);
    doc.set("world", picture(layers->world, layers->world_foot));
    doc.set("figure", picture(layers->figure, layers->figure_foot));
    const engine::Vec2 screen_size = {float(_display.width()), float(_display.height())};
    // The screen is saved straight from the display and there is no image to measure here, so its
    // size is taken from the display instead of through the helper above.
    engine::Json screen = engine::Json::object();
    engine::Json size = engine::Json::array();
    size.push(engine::Json::integer(int64_t(screen_size.x)));
    size.push(engine::Json::integer(int64_t(screen_size.y)));
    engine::Json at = engine::Json::array();
    at.push(engine::Json::real(double(layers->screen_foot.x)));
    at.push(engine::Json::real(double(layers->screen_foot.y)));
    screen.set("size", size);
    screen.set("foot", at);
    doc.set("screen", screen);
    // Indented with tabs.
    std::string text;
    const std::string spaced = doc.dump(1) + "\n";
    // The dump indents by one space per level, so the number of leading spaces is the depth: a
    // line starting with two spaces gets two tabs. Spaces further along the line, such as those
    // inside a text, are left alone.
    for (std::string_view rest = spaced; !rest.empty();) {
        const size_t end = rest.find('\n');
        // The line keeps its newline, and a last piece without one takes the whole rest. It is
        // therefore never empty, so the loop always moves on and ends.
        std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
        rest.remove_prefix(line.size());
        size_t depth = 0;
        while (depth < line.size() && line[depth] == ' ') depth++;
        text += std::string(depth, '\t') + std::string(line.substr(depth));
    }
    // Written last, after the three pictures it describes.
    const std::string wrote = engine::Files::write_atomic(in("layers.json"), text);
    if (!wrote.empty()) return failed("layers.json in " + folder, wrote);
    return "";
}
