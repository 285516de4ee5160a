#pragma once
// The views of one main screen that stand beside the session: the world view, the HUD frame
// around it (when the content holds the HUD's share) and the world input. Every input event of
// the display goes first to the world input's first look, then to the HUD, then to the world
// view and last to the world input. It follows the display's size, runs the frame steps and
// answers the session's questions. Without the HUD's content the world view fills the
// display. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "engine/display_video.h"
#include "engine/frame_loop.h"
#include "engine/signal.h"
#include "content/sprite_atlas.h"
#include "engine/audio.h"
#include "presentation/audio/drop_sounds.h"
#include "presentation/ui/frame/frame_layout.h"
#include "presentation/ui/frame/game_frame.h"
#include "presentation/ui/frame/use_with_input.h"
#include "presentation/ui/frame/walk_pad_view.h"
#include "presentation/world/world_overlays.h"
#include "presentation/world/measure_record.h"
#include "presentation/world/world_input.h"
#include "presentation/world/wall_stage.h"
#include "presentation/world/world_view.h"
#include "session/session_views.h"

class CharacterStage;
class FigureStage;
class FrameMenus;
class GraphicsQuality;
class OutfitFigures;
class PlayerActions;
class StageDressedFigures;
class TabPanelView;
class TabsContent;
class TextureQuality;

class GameViews : public SessionViews {
public:
    // `graphics`: the preset's big figure rows and figure sharpness; none: one row, sharpness 1.
    // `texture_quality`: the cap on the 2D sheets' density; none: the densest.
    GameViews(engine::VideoDisplay& display, engine::Clock& clock, SpriteAtlas& atlas,
              const GraphicsQuality* graphics = nullptr,
              const TextureQuality* texture_quality = nullptr);
    ~GameViews() override;
    // Adds every part of the content the views read: the world's tables and art, the HUD's, the
    // frame's, its pictures and the tabs'.
    static void add_content(SessionContent& content);
    // Enlarges the HUD theme's fonts for the phone (once a process: the theme is kept).
    static void fit_to_phone(SessionContent& content);

    void set_up(GameState& state, const SessionContent& content, const LaunchOptions& options,
                const ClientSettings& settings) override;
    void entered(PlayerActions& actions, const ClientSettings& settings, bool phone) override;
    void connection_ended() override;
    void focus_changed(bool focused) override;
    void frame(int64_t now_msec) override;
    engine::RectF world_rect() const override { return _view.rect(); }
    engine::Vec2 tile_on_screen() const override {
        const engine::Vec2 scale = _view.layout().view_scale;
        return {scale.x * float(WorldView::TILE), scale.y * float(WorldView::TILE)};
    }
    bool world_shown() const override { return _shown; }
    bool measuring_figures() const override { return _view.measuring_figures(); }
    std::string dump_layers(const std::string& folder, bool& none) override;
    int hotkey_cells() const override { return _frame ? _frame->hotkey_cells() : 0; }
    std::string load_sections(const std::string& path) override;
    void show_vocation(const std::string& vocation) override;
    std::string save_sections(const std::string& path) override;
    bool has_chat_line() const override { return _frame != nullptr; }
    bool open_scripted(std::string_view what) override {
        return _frame && _frame->open_scripted(what);
    }
    bool open_tab(const std::string& name) override { return _frame && _frame->open_tab(name); }
    std::string set_up_problem() const override { return _problem; }
    DressedFigures* dressed_figures() override;
    bool show_spells(const std::string& group, int cell) override;
    bool has_end_window() const override;
    void show_end_window(bool dead, int64_t now_msec) override;
    void press_end_window() override;
    int64_t fall_msec(const Creature& creature) const override;
    int knows_spell(std::string_view name) const override;
    std::vector<SpellAim> spell_aims() const override;

    WorldView& view() { return _view; }
    FigureStage* figures() { return _figures.get(); }
    // Makes the stage that plays 3D looks, once, at the first set-up; none: 2D art only.
    std::function<std::unique_ptr<LookStage>()> make_looks;
    // Makes the stage that draws field walls, once, after the looks are read; none: item art.
    std::function<std::unique_ptr<WallStage>(LookStage* looks, const engine::Paths& paths)> make_walls;
    WorldOverlays* overlays() { return _overlays.get(); }
    WorldInput& input() { return _input; }
    GameFrame* frame() { return _frame.get(); }  // none without the HUD's content

private:
    void _on_event(const engine::InputEvent& event);
    bool _set_up_frame(GameState& state, const SessionContent& content, bool phone);
    void _keep_measured();  // the look types whose figures were seen, for the next start
    void _wire_menus(FrameMenus& menus);  // the world input's menus and drags
    void _wire_tab_panel(TabPanelView& panel, FrameMenus& menus);  // the tab panel's menus and drags
    void _apply_options();  // the options window changed the settings: what the views read
    void _follow_preset();  // every frame: what the graphics preset sets, as it is now

    engine::VideoDisplay& _display;
    engine::Clock& _clock;
    SpriteAtlas& _atlas;
    const GraphicsQuality* _graphics = nullptr;
    std::unique_ptr<OutfitFigures> _figure_models;
    std::unique_ptr<FigureStage> _figures;
    std::unique_ptr<StageDressedFigures> _dressed;   // the hero cards'; goes before the stage
    std::unique_ptr<MeasureRecord> _measure_record;  // with a display only
    std::unique_ptr<CharacterStage> _character_stage;  // the appearance window's; outlives the frame
    OutfitCatalog* _outfits = nullptr;
    const TabsContent* _tabs = nullptr;  // the content's spells table, skills and combat art
    int64_t _swept_msec = 0;
    engine::CanvasItem* _screen_item = nullptr;
    std::unique_ptr<LookStage> _looks;  // before the overlays, which use it
    std::unique_ptr<WallStage> _walls;  // after the looks, whose table it reads
    std::unique_ptr<WorldOverlays> _overlays;
    std::unique_ptr<engine::Audio> _audio;
    std::unique_ptr<DropSounds> _drop_sounds;
    WorldView _view;
    WorldInput _input;
    engine::ConnectionGroup _connections;
    GameState* _state = nullptr;
    bool _shown = false;
    bool _sections_loaded = false;       // the settings' view sections were read at the entering
    std::optional<FrameLayout> _layout;  // the content's, with its phone flag
    std::unique_ptr<GameFrame> _frame;
    const AimCursor* _aim = nullptr;  // the content's
    UseWithInput _use_with;
    std::optional<TouchHold> _touch_hold;  // in phone mode: a long press opens the menus
    PlayerActions* _actions = nullptr;
    ClientSettings _settings;         // what the options window edits
    ClientSettings _applied;          // the settings the views last took
    // The preset's effect values the looks were last given (scale, particle share, costly parts).
    std::tuple<double, double, bool, bool> _effects_seen{-1.0, -1.0, false, false};
    std::string _problem;
};
