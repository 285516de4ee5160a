#pragma once
// The rectangle of the main screen in which the world around the character is shown. It owns
// what draws the world: the painter, the retained world canvas, the light map and the floor
// fade, and the picture chain: the world is drawn off screen at a whole-number render scale
// ("MapPicture", one world px as (s, s * 0.809017) px) and resampled to the view's exact size
// in two one-dimensional passes. Once a frame (update) it brings every part up to date in one
// fixed order, redrawing only from comparisons with what it drew last: camera tile, model
// revision, moving tiles, squares, destination, draw offset, size and zoom, light colour.
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/texture_quality.h"
#include "content/world_cover.h"
#include "content/world_motion.h"
#include "content/world_spots.h"
#include "engine/canvas.h"
#include "engine/clock.h"
#include "engine/input.h"
#include "engine/render_target.h"
#include "engine/signal.h"
#include "engine/texture.h"
#include "model/game_state.h"
#include "presentation/world/ground_details.h"
#include "presentation/world/light_map.h"
#include "presentation/world/visible_floors.h"
#include "presentation/world/world_canvas.h"
#include "presentation/world/world_painter.h"
#include "presentation/world/world_sight.h"

class FigureStage;
class WallStage;
class WorldOverlays;
namespace engine {
class Renderer3D;
}

class WorldView final : public WorldSight {
public:
    static constexpr int TILE = WorldPainter::TILE;
    static constexpr engine::Vec2 SEEN_PER_WORLD_PX = {1.0f, float(WorldPainter::DEPTH_SCALE)};
    static constexpr Position NOWHERE = {-1, -1, -1};
    static constexpr std::array<double, 6> ZOOMS = {1.0, 1.25, 1.5, 2.0, 2.5, 3.0};
    static constexpr int MAX_RENDER_SCALE = 4;
    static constexpr double PINCH_STEP = 0.15;
    static constexpr engine::Vec2 VIEW_ORIGIN = {32, 32};
    static constexpr const char* LANCZOS_PASS = "lanczos_pass";
    // One axis of a cubic (Catmull-Rom) resampling by `step` source px a target px: the taps
    // that step needs, counted when the program is built (a software GL runs every branch
    // and loop of a shader for every px it shades).
    static std::string lanczos_body(float step);
    // The vignette, an item of its own over the whole view: the picture darkens softly toward
    // its corners, by at most VIGNETTE_DEPTH, from VIGNETTE_FROM of the way from the middle to
    // a side, and stays opaque.
    static constexpr const char* VIGNETTE = "video_vignette";
    static const char* const VIGNETTE_BODY;
    static constexpr float VIGNETTE_DEPTH = 0.12f;
    static constexpr float VIGNETTE_FROM = 0.55f;

    using Layout = WorldLayout;
    static Layout layout_for(engine::Vec2 view_size, double zoom);
    int64_t fall_msec(int look_type) const { return fall_msec_of(outfits, figures, look_type); }

    WorldView();
    ~WorldView();
    WorldView(const WorldView&) = delete;
    WorldView& operator=(const WorldView&) = delete;

    // Settings, set before setup.
    bool draw_lights = true;
    int ambient_light = -1;  // -1: the least-light table; 0..100: that percent everywhere
    bool draw_cover = true;  // false: no grass tufts
    int forced_weather = -1;  // -1: the weather table's; 0..3 a kind shown at full strength
    uint32_t hovered_creature = 0;
    // Item type id to the element of a wand of that type (the spell table's), read every frame
    // for the wand auras; empty: no wand auras.
    std::map<int, std::string> wand_elements;
    const std::map<int, std::string>& wand_elements_shown() const override { return wand_elements; }
    // The creature's tiles are painted again this frame (called before the invalidation).
    void touch(uint32_t creature_id) override { _touch(creature_id); }
    // The character used an item on a creature, now (the use-with action's notice): the strike
    // reading notes it, so the character's figure plays the item's gesture.
    void on_item_used_on(uint32_t creature_id);
    // The least light (percent of full) on the surface, underground and under a roof: the
    // least-light table when ambient_light is -1. Without a table nothing darkens indoors.
    MinimumLight least_light = {"", 0, 0, 100};
    const WeatherAreas* weather = nullptr;   // the weather table; none: no weather
    const ProtectionZones* zones = nullptr;  // the protected tiles; none: no tile is
    const engine::Clock* clock = nullptr;    // the weather's Unix time; none: the system's
    const WorldMotion* motion = nullptr;     // the flicker rate and reach; none: no flicker
    const std::set<const ArtCatalog::ItemArt*>* flickering = nullptr;
    const WorldCover* cover = nullptr;       // the ground cover; none (or a problem): no tufts
    OutfitCatalog* outfits = nullptr;  // creatures' 2D sheets; none: grey figures
    SpriteAtlas* atlas = nullptr;
    const ItemPictures* pictures = nullptr;  // items without art of their own
    const CorpseLooks* corpses = nullptr;    // corpse items drawn from their look's sheet
    WorldOverlays* overlays = nullptr;       // effects, weather, plates, speech, texts; may be none
    // The figure stage: creatures whose look has a 3D model are drawn from it once measured;
    // none: every creature stays on its sheet. Its renderer measures (none: nothing is).
    FigureStage* figures = nullptr;
    engine::Renderer3D* renderer3d = nullptr;
    int figure_sharper = 1;  // the figures' render sharpness, 1 or 2
    // The cap on the 2D sheets' density (the texture quality), read every frame; none: the
    // densest.
    const TextureQuality* texture_quality = nullptr;

    // The layer dump of a creature shown as a live figure: the world picture cut to the shown
    // part with the creature's foot in it, its outlined figure with its foot, its foot on the
    // screen and the light; none without a motion or an outlined figure.
    struct Layers {
        engine::Image world;
        engine::Vec2 world_foot;
        engine::Image figure;
        engine::Vec2 figure_foot;
        engine::Vec2 screen_foot;
        bool light_on = false;
        std::string color;  // the world light's colour, six hexadecimal digits
        int64_t server_intensity = 0;
    };
    std::optional<Layers> layers_of(const Creature& creature);

    // Announced once the figure stage has no more 3D models queued for measuring.
    engine::Signal<> figures_measured;
    // A figure's held piece went to the hand or to its sheathed place.
    engine::Signal<> pieces_moved;
    bool measuring_figures() const;

    // The art may be null (item pictures and neutral drawings). The parent is the screen item
    // the view lives in.
    void setup(GameState& state, const ArtCatalog* art, engine::Canvas& canvas,
               engine::CanvasItem& parent);
    bool is_set_up() const { return _state != nullptr; }
    // After setup: field walls are drawn by that stage (told of every item added to the map at
    // `now`'s moment); null: every item keeps its own art.
    void use_walls(WallStage* stage, std::function<int64_t()> now);
    WallStage* walls() const { return _walls; }
    void set_rect(const engine::RectF& rect);  // on screen
    const engine::RectF& rect() const override { return _rect; }
    void update(int64_t now_msec);
    bool on_input(const engine::InputEvent& event);  // true when consumed (wheel, pinch)

    double zoom() const { return ZOOMS[size_t(_zoom_step)]; }
    int zoom_step() const { return _zoom_step; }
    void zoom_by(int steps);
    Position position_at(engine::Vec2 point) const;
    const Creature* creature_at(const Position& position) const override;
    const Creature* creature_under(engine::Vec2 point) const;

    // For the session, tests and benchmarks.
    WorldPainter* painter() override { return _painter.get(); }
    WorldCanvas* world_canvas() override { return _canvas.get(); }
    LightMap& light_map() override { return _light; }
    engine::RenderTarget* map_picture() { return _map_picture.get(); }
    engine::RenderTarget* kept_view_picture() { return _down.get(); }  // the pass down's
    engine::CanvasItem* world_root() override { return _world_root; }
    engine::CanvasItem* map_area() override { return _map_area; }
    engine::CanvasItem* weather_root() override { return _weather_root; }
    engine::CanvasItem* vignette_item() { return _vignette_item; }
    const Layout& layout() const override { return _layout; }
    bool lights_on() const override { return _lights_on; }
    int first_visible() const override { return _first_visible; }
    int first_drawn() const override { return _first_drawn; }
    int last_visible() const override { return _last_visible; }
    const std::vector<int>& shown_floors() const override { return _shown; }
    bool changed_last_frame() const { return _changed; }
    // The weather of this frame: outdoors the forced kind at full strength, else the table's
    // kind at the camera and its strength now; indoors, under a roof or underground none.
    WeatherAreas::Kind weather_kind() const override { return _weather_kind; }
    double weather_strength() const override { return _weather_strength; }
    void free_items();

private:
    void _relayout();
    void _lay_shown_picture();
    void _set_floors(const Position& camera, int64_t now_msec);
    bool _invalidate(const std::vector<Position>& moving);
    void _apply_fade(int64_t now_msec);
    void _update_light(bool moved, int64_t now_msec);
    void _update_weather();
    void _touch(uint32_t creature_id) { _touched.insert(creature_id); }

    GameState* _state = nullptr;
    const ArtCatalog* _art = nullptr;
    engine::Canvas* _screen = nullptr;
    std::unique_ptr<engine::Texture> _white_page;
    std::unique_ptr<FloorPictures> _floor_pictures;  // before the painter and canvas: outlives them
    std::unique_ptr<GroundTufts> _tufts;             // the canvas's tuft drawer and material
    std::unique_ptr<WorldPainter> _painter;
    std::unique_ptr<WorldCanvas> _canvas;
    LightMap _light{{WorldPainter::DRAW_TILES.x, WorldPainter::DRAW_TILES.y}, TILE};
    FloorFade _fade;
    engine::ConnectionGroup _connections;

    // The picture chain.
    engine::CanvasItem* _map_area = nullptr;
    std::unique_ptr<engine::RenderTarget> _map_picture;
    // The resampling: across into `_across` (view width x picture height), then down. While the
    // map picture is drawn whole, frame after frame, the pass down writes to the screen; once it
    // stood or changed only in part it writes into `_down` (the view's size), which the screen
    // shows px for px, so a frame in which only what lies over the world changed resamples
    // nothing. Each pass runs only where the picture it reads changed.
    std::map<int, std::unique_ptr<engine::Shader>> _lanczos;  // by the taps of a step
    engine::Shader& _lanczos_for(float step);
    void _pass_material(std::unique_ptr<engine::Material>& pass, float step);
    void _lay_vignette();
    std::unique_ptr<engine::Material> _across_pass;
    std::unique_ptr<engine::Material> _down_pass;
    std::unique_ptr<engine::RenderTarget> _across;
    std::unique_ptr<engine::RenderTarget> _down;
    engine::CanvasItem* _across_item = nullptr;
    engine::CanvasItem* _down_item = nullptr;
    bool _down_kept = false;     // the screen shows `_down`
    int64_t _map_drawings = -1;  // the map picture's drawings at the last update
    // Frames in a row in which the map picture was drawn whole, or in part (or not at all): so
    // many of one kind choose the way the pass down is shown.
    static constexpr int WAY_FRAMES = 2;
    int _map_whole_frames = 0, _map_part_frames = 0;
    engine::CanvasItem* _world_root = nullptr;
    engine::CanvasItem* _picture_item = nullptr;
    engine::CanvasItem* _weather_root = nullptr;  // world px over the resampled picture
    engine::CanvasItem* _vignette_item = nullptr;
    std::unique_ptr<engine::Texture> _white;
    std::unique_ptr<engine::Shader> _vignette_shader;
    std::unique_ptr<engine::Material> _vignette;
    engine::CanvasItem* _light_item = nullptr;
    engine::Image _light_image;
    std::unique_ptr<engine::Texture> _light_texture;

    engine::RectF _rect;
    int _zoom_step = 0;
    double _pinch = 1.0;
    Layout _layout;
    bool _had_fallen = false;  // fallen shades were placed last frame
    engine::Vec2 _laid_size = {-1, -1};
    int _laid_zoom = -1;

    // What was drawn last.
    bool _first_frame = true;
    Position _camera_drawn;
    int64_t _revision_drawn = -1;
    int _first_visible = 0;
    int _first_drawn = 0;
    int _last_visible = 7;
    Position _player_tile_drawn = NOWHERE;
    int64_t _player_step_drawn = -2;
    std::set<Position> _moving_drawn;
    std::map<uint32_t, engine::Color> _squares_drawn;
    Position _destination_drawn = NOWHERE;
    engine::Vec2 _offset_drawn = {-1e9f, -1e9f};
    std::set<uint32_t> _touched;
    std::vector<int> _shown;
    bool _lights_on = false;
    bool _lights_were_on = false;
    int64_t _light_color_drawn = -1;
    engine::Vec2 _light_origin_drawn = {-1e9f, -1e9f};
    bool _changed = false;
    int _figures_sharper = 0;
    WeatherAreas::Kind _weather_kind = WeatherAreas::Kind::NONE;
    double _weather_strength = 0.0;
    WallStage* _walls = nullptr;
    engine::ConnectionGroup _wall_connections;
};
