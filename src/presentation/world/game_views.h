#pragma once
// The views of one main screen that stand beside the session today: the world view, filling the
// display, and the world input, which sees every input event of the display. It follows the
// display's size, runs the view's and the input's frame steps and answers the session's
// questions. Main thread only.

#include <memory>
#include <string>

#include "engine/display_video.h"
#include "engine/frame_loop.h"
#include "engine/signal.h"
#include "content/sprite_atlas.h"
#include "engine/audio.h"
#include "presentation/audio/drop_sounds.h"
#include "presentation/world/world_overlays.h"
#include "presentation/world/world_input.h"
#include "presentation/world/world_view.h"
#include "session/session_views.h"

class GameViews : public SessionViews {
public:
    GameViews(engine::VideoDisplay& display, engine::Clock& clock, SpriteAtlas& atlas);
    ~GameViews() override;

    void set_up(GameState& state, const SessionContent& content, const LaunchOptions& options,
                const ClientSettings& settings) override;
    void entered(PlayerActions& actions, const ClientSettings& settings, bool phone) override;
    void connection_ended() override { _input.stop(); }
    void focus_changed(bool) override { _input.on_focus_changed(); }
    void frame(int64_t now_msec) override;
    engine::RectF world_rect() const override { return _view.rect(); }
    engine::Vec2 tile_on_screen() const override {
        const engine::Vec2 scale = _view.layout().view_scale;
        return {scale.x * float(WorldView::TILE), scale.y * float(WorldView::TILE)};
    }
    bool world_shown() const override { return _shown; }
    std::string dump_layers(const std::string& folder, bool& none) override;

    WorldView& view() { return _view; }
    WorldOverlays* overlays() { return _overlays.get(); }
    WorldInput& input() { return _input; }

private:
    void _on_event(const engine::InputEvent& event);

    engine::VideoDisplay& _display;
    engine::Clock& _clock;
    SpriteAtlas& _atlas;
    OutfitCatalog* _outfits = nullptr;
    int64_t _swept_msec = 0;
    engine::CanvasItem* _screen_item = nullptr;
    std::unique_ptr<WorldOverlays> _overlays;
    std::unique_ptr<engine::Audio> _audio;
    std::unique_ptr<DropSounds> _drop_sounds;
    WorldView _view;
    WorldInput _input;
    engine::ConnectionGroup _connections;
    GameState* _state = nullptr;
    bool _shown = false;
};
