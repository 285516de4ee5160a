#pragma once
// What the world view shows, as the parts it drives read it (the overlays and the carriers): the
// painter and the world canvas with its items, the layout, the floors shown and lit, the light
// map, this frame's weather and wand elements, and a way to have a creature's tiles painted again.
// The world view is one; the parts take it as this, so they never include the view. Every answer
// is the view's own at the moment it is asked. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/world_spots.h"
#include "engine/canvas.h"
#include "model/position.h"

class Creature;
class FigureStage;
class LightMap;
class OutfitCatalog;
class WorldCanvas;
class WorldPainter;

// The layout of one view size and zoom (all in the view's own px unless said).
struct WorldLayout {
    engine::Vec2 size;         // the view's size
    engine::Vec2 shown;        // world px shown
    engine::Vec2 crop_corner;  // world px of the visible area
    engine::Vec2 view_scale;   // screen px per world px
    int render_scale = 1;
    engine::Vec2 picture_size;  // MapPicture px
    engine::RectF shown_rect;   // in MapPicture px
    engine::Vec2 step;          // MapPicture px per screen px
    bool operator==(const WorldLayout&) const = default;
};

class WorldSight {
public:
    static constexpr int NAMES_DRAW_INDEX = 1;     // under the map area: the names and plates
    static constexpr int FLOATING_DRAW_INDEX = 2;  // under the map area: the floating texts
    static constexpr engine::Vec2 VISIBLE_PX = {544, 416};
    static constexpr engine::Vec2 DRAW_PX = {640, 512};

    // Whether a creature of the look type (as the outfits map it) falls as its 3D figure: the
    // look's model has a death clip longer than 0 ms and the figure stage shows the look.
    static bool falls_as_model(OutfitCatalog* outfits, const FigureStage* figures, int look_type);
    // How long a creature of the look type takes to fall when it dies: the model's death clip
    // when it falls as a model, else its 2D sheet's death time, else 0.
    static int64_t fall_msec_of(OutfitCatalog* outfits, const FigureStage* figures, int look_type);

    virtual WorldPainter* painter() = 0;
    virtual WorldCanvas* world_canvas() = 0;
    virtual LightMap& light_map() = 0;
    virtual engine::CanvasItem* world_root() = 0;   // world px, follows the camera
    virtual engine::CanvasItem* map_area() = 0;     // screen px of the view
    // World px like the world root, but drawn over the resampled picture at the screen's own
    // density: for what moves every frame (rain and snow), so that the map picture stands.
    virtual engine::CanvasItem* weather_root() = 0;
    virtual const engine::RectF& rect() const = 0;  // on screen
    virtual const WorldLayout& layout() const = 0;
    virtual bool lights_on() const = 0;
    virtual int first_visible() const = 0;
    virtual int first_drawn() const = 0;
    virtual int last_visible() const = 0;
    virtual const std::vector<int>& shown_floors() const = 0;
    // The weather of this frame (none indoors, under a roof or underground) and its strength.
    virtual WeatherAreas::Kind weather_kind() const = 0;
    virtual double weather_strength() const = 0;
    // Item type id to the element of a wand of that type; empty: no wand auras.
    virtual const std::map<int, std::string>& wand_elements_shown() const = 0;
    virtual const Creature* creature_at(const Position& position) const = 0;
    // The creature's tiles are painted again this frame (called before the invalidation).
    virtual void touch(uint32_t creature_id) = 0;

protected:
    WorldSight() = default;
    ~WorldSight() = default;
};
