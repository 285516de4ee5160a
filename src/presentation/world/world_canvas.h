#pragma once
// The painted world as a retained tree of canvas items, so that a frame only redraws the tiles
// whose drawing changed. Each floor has one group of items in a fixed drawing order (unsent sea,
// ground, borders, prints, shadows, waves, the rest, effects, the roof shadow); ground and
// borders are merged into one item per diagonal (x + y), everything else is one item per tile.
// It caches every painted tile's record, compares a repaint by value and emits nothing when it
// is equal. It also keeps the light plan: per floor, the cached tiles' lights, shading cells,
// indoor cells and unlit cells, from which the light map is filled. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "engine/canvas.h"
#include "engine/texture.h"
#include "model/world_map.h"
#include "presentation/world/ground_details.h"
#include "presentation/world/world_painter.h"

class LightMap;

class WorldCanvas {
public:
    static constexpr int MARGIN = 4;
    static constexpr Position KEEP = {WorldPainter::CENTER.x + 1 + MARGIN,
                                      WorldPainter::CENTER.y + 2 + MARGIN, 0};
    static constexpr int MAX_Z = WorldMap::MAX_Z;
    static constexpr int WEATHER_DRAW_INDEX = MAX_Z + 1;
    static constexpr int LIGHT_DRAW_INDEX = MAX_Z + 2;
    static constexpr engine::Color UNSENT_SEA = {14, 42, 54, 255};
    static constexpr int TUFTS_BEHIND_INDEX = -1;
    static constexpr int TUFTS_AHEAD_INDEX = 65536;
    static constexpr float SUN_SHADE = 0.32f;  // opacity of a floor's piece shadows, as one
    static constexpr float SUN_MARGIN = 2.0f;
    static constexpr float FIGURE_SUN_MARGIN = 4.0f;
    static constexpr double SHADE_BLUR_PER_TILE = 0.023;  // "sigma" = 32 x render scale x this
    static constexpr engine::Vec2 CONTACT_MIDDLE = {0.03f, 0.015f};  // on-screen tiles
    static constexpr engine::Vec2 CONTACT_HALF = {0.3f, 0.1f};
    static constexpr int CONTACT_SHADE = 235;  // of 255
    static constexpr int CONTACT_CORNERS = 32;
    static constexpr const char* FIGURE_SHADE = "figure_shade";
    // How far a lying figure's shadow lies below and right of it, in on-screen tiles.
    static constexpr engine::Vec2 LAID_SHIFT = {0.03f, 0.035f};
    static constexpr float SEEN_THROUGH = 0.38f;  // opacity of a figure seen through what covers it
    // The contact ellipse under a figure's feet, about (0, 0), world px.
    static std::vector<engine::Vec2> contact_ellipse();

    // Flattened pieces that share one texture, batched into one triangle list.
    struct ModelRun {
        const engine::Texture* texture = nullptr;
        std::vector<engine::Vertex2D> vertices;
        std::vector<uint32_t> indices;
        bool swaying = false;  // its vertices carry the wind's data (WorldSway) as colours
        // The piece's points (or its shadow's) moved by the corner.
        void add(const WorldPiece& piece, engine::Vec2 corner, bool shade);
        // The points of a swaying piece, coloured with its wind data.
        void add_swaying(const WorldPiece& piece, engine::Vec2 corner);
        // One textured triangle list into the item, in the colour (a swaying run keeps its
        // own); then empty.
        void emit(engine::CanvasItem& item, engine::Color colour = {255, 255, 255, 255});
    };

    enum Dirty : uint8_t { GROUND = 1, BORDER = 2, TUFTS = 8, ALL_FLAT_LAYERS = 1 | 2 | 8 };

    using Key = std::pair<int, int>;  // (floor, diagonal number)

    // `pages` are the art's pages (page 0 the white page); the painter's pieces and further
    // pictures come from the painter.
    WorldCanvas(WorldPainter& painter, const WorldMap& map,
                std::vector<const engine::Texture*> pages, engine::CanvasItem& root);
    ~WorldCanvas();
    WorldCanvas(const WorldCanvas&) = delete;
    WorldCanvas& operator=(const WorldCanvas&) = delete;

    bool set_view(int first, int last);  // true when everything was rebuilt
    void invalidate(const Position& p);
    void invalidate_around(const Position& p);
    void animate(int64_t now_msec);
    void flush();
    void place_shadow(bool roofed);
    void place_unsent();
    void set_level(int z, double level);
    engine::CanvasItem& waves_item(int z);
    engine::CanvasItem& prints_item(int z);
    engine::CanvasItem& effects_item(int z);
    double level_of(int z) const;
    Key key_of(const Position& p) const;
    std::vector<Position> members_of(const Key& key) const;
    const TileDraw* drawing_of(const Position& p) const;
    void set_render_scale(int scale);
    // Redraws the shadows of falling and lying figures (the painter's fallen shades): a
    // standing shadow fading as the body goes down, then the body's own outline just below and
    // right of it. Called each frame while there are any, and once more when there are none.
    void place_fallen_shades(const std::vector<WorldPainter::FallenShade>& fallen);
    // Draws a diagonal's grass tufts (four floats each: foot x and y in world px, cell column,
    // cell row) into an item; the material, when given, goes on every tuft item. Without a
    // drawer the tufts of the records are kept but not drawn.
    using TuftDrawer = std::function<void(engine::CanvasItem& item, const std::vector<float>& tufts)>;
    TuftDrawer draw_tufts;
    engine::Material* tuft_material = nullptr;
    using MoreLights = std::function<void(int z, engine::Vec2 to_view)>;
    void add_lights(LightMap& light_map, const std::vector<int>& floors, const MoreLights& more);
    void mark_unlit(LightMap& light_map, const std::vector<int>& floors);
    void free_items();

    // For tests and benchmarks: how much the last flush did.
    struct Counts {
        int repainted = 0;
        int diagonals_emitted = 0;
        int rests_emitted = 0;
    };
    const Counts& counts() const { return _counts; }
    // The wind of the swaying pieces (the view gives it the scale and the time).
    WorldSway& sway() { return _sway; }
    size_t cached() const { return _cache.size(); }

private:
    struct Diagonal {
        engine::CanvasItem* ground = nullptr;
        engine::CanvasItem* border = nullptr;
        engine::CanvasItem* rest = nullptr;
        engine::CanvasItem* tufts_behind = nullptr;  // children of rest, before its tiles
        engine::CanvasItem* tufts_ahead = nullptr;   // and after them
    };
    struct FloorItems {
        engine::CanvasItem* group = nullptr;
        engine::CanvasItem* unsent = nullptr;
        engine::CanvasItem* layers[3] = {};
        engine::CanvasItem* prints = nullptr;
        engine::CanvasItem* sun = nullptr;
        engine::CanvasItem* figure_sun = nullptr;
        engine::CanvasItem* fallen_sun = nullptr;  // a child of figure_sun
        engine::CanvasItem* waves = nullptr;
        engine::CanvasItem* seen = nullptr;
        engine::CanvasItem* effects = nullptr;
        engine::CanvasItem* shadow = nullptr;
        std::map<int, Diagonal> diagonals;
        double level = -1;
    };
    struct Plan {
        std::vector<int> shading;
        std::vector<TileDraw::Light> lights;
        std::vector<int> indoor;
        std::vector<int> unlit;
    };

    FloorItems& _floor(int z);
    Diagonal& _diagonal(const Key& key);
    void _repaint(const Position& p);
    void _emit_diagonal(const Key& key, uint8_t bits);
    void _emit_rest(const Position& p);
    // A tile's rest that holds swaying pieces is drawn as a row of parts under its item, the
    // swaying runs with the sway material, so the order of what it draws is kept.
    bool _sways(const std::vector<float>& quads) const;
    void _add_quads(engine::CanvasItem& item, const std::vector<float>& quads,
                    const std::vector<TileDraw::Sheet>* sheets, bool parts = false);
    const WorldPiece* _piece_of(int page) const;
    const engine::Texture* _texture_of(int page) const;
    void _emit_shades(const Position& p, const TileDraw* record);
    // A figure's shadow laid on the ground about its feet, black at the strength.
    void _figure_shadow(engine::CanvasItem& item, const TileDraw::Cast& cast, double strength);
    bool _in_window(const Position& p) const;
    bool _in_draw_rows(const Position& p) const;
    void _let_go_far();
    void _paint_unpainted();
    void _rebuild();
    void _make_plan(LightMap& light_map);
    bool _under_roof(const Position& p) const;
    void _forget(const Position& p);

    WorldPainter& _painter;
    WorldSway _sway;
    const WorldMap& _map;
    std::vector<const engine::Texture*> _pages;
    engine::CanvasItem& _root;
    std::map<int, FloorItems> _floors;
    std::unordered_map<Position, TileDraw> _cache;
    std::map<Key, std::vector<Position>> _members;
    std::map<Key, uint8_t> _dirty;
    std::set<Position> _dirty_rests;
    std::set<Position> _stale;
    std::map<int64_t, std::set<Position>> _animated;
    std::map<int64_t, int64_t> _phase_ticks;
    std::unordered_map<Position, engine::CanvasItem*> _rest_items;
    std::unordered_map<Position, engine::CanvasItem*> _shade_items;  // in the floor's sun
    std::unordered_map<Position, engine::CanvasItem*> _figure_shade_items;  // in its figure sun
    std::unordered_map<Position, engine::CanvasItem*> _seen_items;          // in its seen
    std::unique_ptr<engine::Shader> _figure_shade_shader;
    std::unique_ptr<engine::Material> _figure_shade;
    Position _anchor;
    bool _anchored = false;
    int _first = 0;
    int _last = 0;
    int _render_scale = 1;
    bool _has_plan = false;
    Position _plan_camera;
    std::map<int, Plan> _plan;
    Counts _counts;
};
