#pragma once
// The HUD's minimap: a square of the explored map around the player, block by block from the
// shared block pictures through the terrain shader, with a white cross on the player's tile. It
// follows the player, zooms in powers of two (levels -5 to 5), is dragged to look around, shows
// other floors, walks the player to a clicked tile, and asks for the map window from its globe.
// A drag ends on its release, on focus loss or when no button is held any more.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "actions/auto_walk_action.h"
#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/json.h"
#include "engine/signal.h"
#include "model/game_state.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/tabs/minimap_pictures.h"

class MinimapView {
public:
    static constexpr int MIN_ZOOM = -5;
    static constexpr int MAX_ZOOM = 5;
    static constexpr double MAX_WALK_DISTANCE = 250.0;
    static constexpr double DRAG_START = 4.0;
    static constexpr int GLOBE = 2;
    static constexpr std::string_view NORTH = "N";
    static constexpr std::string_view SETTINGS_SECTION = "minimap";
    static constexpr std::string_view SETTINGS_ZOOM = "zoom";
    static constexpr Position NO_CAMERA = {-1, -1, -1};

    // The tiles shown: corner and size.
    struct TileRect {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const TileRect&) const = default;
    };

    engine::Signal<> out_of_range;
    engine::Signal<> map_requested;

    // parent: the canvas item the minimap's items are made under.
    void setup(GameState& state, MinimapPictures& pictures, const Theme& theme,
               engine::CanvasItem& parent);
    void use_auto_walk(AutoWalkAction& auto_walk) { _walk = &auto_walk; }
    void place(const engine::Json& minimap, double scale);
    bool set_zoom(int level);
    bool zoom_in() { return set_zoom(_zoom + 1); }
    bool zoom_out() { return set_zoom(_zoom - 1); }
    void reset();
    bool floor_up();
    bool floor_down();
    Position camera() const { return _has_camera ? _camera : NO_CAMERA; }
    int zoom() const { return _zoom; }
    void load_settings(const std::string& path);
    std::string save_settings(const std::string& path) const;  // "" or the problem
    void update(int64_t now_msec);  // once a frame
    // Pointer events in window px; true when taken.
    bool handle(const engine::InputEvent& event, int64_t now_msec);
    void cancel_drag();  // focus lost, or no button held any more
    bool holds(engine::Vec2 point) const;  // the map square or a button area

    static double scale_of(int level);
    static TileRect map_rect(int side, Position camera, double scale);
    static engine::Vec2 overflow(int side, const TileRect& rect, double scale);
    static engine::Vec2 tile_point(Position position, int side, Position camera, double scale);
    static Position tile_position(engine::Vec2 point, int side, Position camera, double scale);

    const engine::RectF& map_area() const { return _map_area; }  // window px
    size_t blocks_drawn() const { return _blocks_drawn; }

private:
    void paint_map();
    void paint_marks();
    void paint_north();
    bool on(const engine::RectF& area, engine::Vec2 p) const;

    GameState* _state = nullptr;
    MinimapPictures* _pictures = nullptr;
    std::unique_ptr<ScreenPen> _pen;
    AutoWalkAction* _walk = nullptr;
    engine::CanvasItem* _map = nullptr;
    engine::CanvasItem* _marks = nullptr;
    engine::CanvasItem* _north = nullptr;
    std::unique_ptr<engine::Material> _material;
    int _zoom = 0;
    Position _camera;
    bool _has_camera = false;
    Position _followed;
    bool _has_followed = false;
    bool _pressed = false;
    bool _dragging = false;
    engine::Vec2 _reference = {0, 0};
    engine::Vec2 _last = {0, 0};
    Position _drag_camera;
    int64_t _painted_revision = -1;
    int _side = 0;
    double _frame_scale = 1.0;
    engine::RectF _map_area;
    engine::RectF _north_area;
    std::array<engine::RectF, 3> _buttons{};  // zoom in, zoom out, reset
    engine::RectF _globe;
    size_t _blocks_drawn = 0;
};
