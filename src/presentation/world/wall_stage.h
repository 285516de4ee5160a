#pragma once
// What the world view and its painter ask of the stage that draws field walls (fire, energy and
// poison fields, vines, force walls) instead of their items' own art: told of items added to the
// map, trimmed to the map and posed once a frame, and asked, for each item painted, for the
// picture to draw. The stage lives with the effect looks (a layer above the world view); the
// program hands one to the views. Without one every item keeps its own art. Main thread only.

#include <cstdint>
#include <optional>

#include "engine/canvas.h"
#include "engine/texture.h"
#include "model/position.h"

class WorldMap;

// One wall as the painter draws it: the region of the picture laid into the rectangle at the
// item's drawing corner + offset, of that size (world px).
struct WallDraw {
    engine::Vec2 offset;
    engine::Vec2 size;
    engine::RectF region;
    const engine::Texture* picture = nullptr;
    int64_t frame_msec = 0;  // above 0: the tile is repainted at least that often
    bool glows = false;      // the light map does not darken it
};

class WallStage {
public:
    virtual ~WallStage() = default;

    virtual bool shows(uint32_t item_id) const = 0;
    // An item was added to the map at that moment: a wall there rises or grows anew.
    virtual void appeared(const Position& tile, uint32_t item_id, int64_t now) = 0;
    // The wall that replaces the item's art on that tile now, or none.
    virtual std::optional<WallDraw> wall_of(uint32_t item_id, const Position& tile, int64_t now) = 0;
    // Frees the walls whose item left its tile.
    virtual void keep_only(const WorldMap& map) = 0;
    // Poses every shown wall at now (and renders while any is shown).
    virtual void update(int64_t now) = 0;
    // The world picture's render scale.
    virtual void set_density(int density) = 0;
};
