#pragma once
// What belongs to the ground, beside the painter and the canvas:
//   FloorPictures  fits an item's inventory picture into a tile for items without world art;
//   GroundTufts    draws the grass tufts with a material that sways them in the wind and bends
//                  them away from the feet nearby;
//   Footprints     a ring of fading footprints that creatures leave on soft ground;
//   WorldSway      the wind's material for swaying 3D pieces and their per-vertex wind data;
//   SwayClock      the time both are given, in steps that move no tip by a whole picture px.
// Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "content/item_pictures.h"
#include "content/world_cover.h"
#include "content/world_piece.h"
#include "engine/canvas.h"
#include "engine/texture.h"
#include "model/position.h"

class FloorPictures {
public:
    static constexpr int TILE = 32;

    struct Placed {
        const engine::Texture* texture = nullptr;
        engine::RectF rect;  // world px from the tile's corner
    };

    explicit FloorPictures(const ItemPictures& pictures) : _pictures(pictures) {}
    std::optional<Placed> placed(int item_type, int64_t count, int64_t now_msec, int density);
    int phase_ms_of(int item_type) const { return _pictures.phase_ms_of(item_type); }
    // The fitting of a picture of that size at a density: its size in picture px and its
    // rectangle in world px from the tile's corner.
    static std::pair<engine::Vec2, engine::RectF> fit(int width, int height, int density);

private:
    const ItemPictures& _pictures;
    std::map<std::pair<const engine::Image*, int>, std::pair<std::unique_ptr<engine::Texture>,
                                                             engine::RectF>>
        _fitted;
};

// The wind's time as the swaying shaders see it: the run's time cut down to whole steps, each
// short enough that no tip moves by more than STEP_PX px from one to the next (picture px of a
// figure; world px, texels of its art, for the wind). Between steps the materials keep their
// values, so a picture in which nothing else moved stands.
class SwayClock {
public:
    static constexpr double STEP_PX = 0.5;
    static constexpr int64_t LONGEST_STEP_MSEC = 1000;  // also when nothing sways
    // The step for tips that move at most `px_per_second` px a second (at least 1 ms).
    static int64_t step_msec(double px_per_second);
    // `now_msec` cut down to a whole step.
    static int64_t shown_msec(int64_t now_msec, int64_t step_msec);
    // A step cut down to a whole number of grid steps (the grid's step at least; a step finer
    // than the grid, or a grid of 0, keeps the step), so that whatever steps on one grid steps
    // on the frames of its fastest member.
    static int64_t on_grid(int64_t step_msec, int64_t grid_msec);
};

class GroundTufts {
public:
    static constexpr int MAX_FIGURES = 16;
    static constexpr int MAX_ROWS = 8;
    static constexpr float ROW_SCALE = 255.0f;
    static constexpr uint32_t QUAD_INDICES[6] = {0, 1, 2, 0, 2, 3};
    static constexpr std::string_view SHADER = "ground_tuft";

    // Makes the material and sets the rows' sway, bend and reach and the cell size from the
    // cover table.
    explicit GroundTufts(const WorldCover& cover);
    engine::Material& material() { return _material; }
    // The first 16 feet (world px, nearest first) become the shader's figures when they differ
    // from those followed last.
    void follow(const std::vector<engine::Vec2>& feet);
    const std::vector<engine::Vec2>& followed() const { return _followed; }
    // The world picture's mapping (target px = (world px - offset) x scale) and the time.
    void view(engine::Vec2 scale, engine::Vec2 offset);
    void tick(int64_t now_msec);
    // How fast the tips move at most in the wind, picture px a second, at the mapping viewed.
    double tip_speed() const;
    // Draws tufts (four floats each: foot x and y in world px, cell column, cell row) into an
    // item as one triangle list. Red is 1 at a tuft's tips and 0 at its foot, green 0 on its
    // left and 1 on its right, blue its material row / 255.
    void add(engine::CanvasItem& item, const std::vector<float>& tufts) const;

private:
    const WorldCover& _cover;
    engine::Shader _shader;
    engine::Material _material;
    std::vector<engine::Vec2> _followed;
    void reach();  // the material's vertex reach, from the sway, bend, figures and scale
    engine::Vec2 _scale{0, 0}, _offset{0, 0};
    float _largest_sway = 0;  // world px, of every row
    float _largest_bend = 0;
};

class WorldSway {
public:
    static constexpr engine::Vec2 WIND_WAVE = {0.045f, 0.028f};  // per world px of the foot
    static constexpr float SWAY_SCALE = 8.0f;                    // sway px are passed / 8
    static constexpr std::string_view SHADER = "world_sway";

    WorldSway();
    engine::Material& material() { return _material; }
    // The vertex colours of a swaying piece laid at a corner (world px), one per point: red its
    // height share (0 at the foot, 1 at the top), green the wind's phase at its foot (0..1),
    // blue its sway px / 8.
    static std::vector<engine::Color> colours_of(const WorldPiece& piece, engine::Vec2 corner);
    void view(engine::Vec2 scale);  // target px per world px
    void tick(int64_t now_msec);
    void holds(float sway_px);  // a piece of that sway is laid (the tip speed follows the largest)
    double tip_speed() const;   // picture px a second at most, at the scale viewed

private:
    engine::Shader _shader;
    engine::Material _material;
    engine::Vec2 _scale{0, 0};
    float _largest_sway = 0;
};

class Footprints {
public:
    static constexpr int RING = 96;
    static constexpr float SIDE_PX = 3.0f;
    static constexpr int LEFT = 0, RIGHT = 1;
    static constexpr uint32_t QUAD_INDICES[6] = {0, 1, 2, 0, 2, 3};
    static constexpr Position NO_STEP = {-1, -1, -1};

    struct Stamp {
        Position tile;
        int towards_x = 0, towards_y = 0;
        int foot = LEFT;
        int row = 0;
        double seconds = 1;
        int64_t since = 0;
    };

    explicit Footprints(const WorldCover& cover) : _cover(cover) {}
    Position track(uint32_t creature_id, const Position& position);
    void keep_only(const std::vector<uint32_t>& kept);
    void step(uint32_t creature_id, const Position& tile, const Position& to, int ground_id,
              int64_t now);
    std::vector<Stamp> live(int64_t now) const;
    static double opacity_of(const Stamp& stamp, int64_t now);
    static engine::Vec2 offset_of(const Stamp& stamp);
    static double angle_of(const Stamp& stamp);
    bool is_due(int64_t now) const { return _shown || !live(now).empty(); }
    bool draw(engine::CanvasItem& item, int z, int64_t now,
              const std::function<engine::Vec2(const Position&)>& origin_of) const;
    void set_shown(bool shown) { _shown = shown; }

private:
    const WorldCover& _cover;
    std::vector<Stamp> _ring;
    size_t _next = 0;
    std::map<uint32_t, Position> _last;
    std::map<uint32_t, int> _foot;
    bool _shown = false;
};
