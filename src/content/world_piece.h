#pragma once
// One flattened piece of the world: the triangles of a 3D model (or the quad of a standing
// figure) as they appear in the world's oblique view, with the shadow they cast and how they
// sway. One object per model, shared by every item and variant that names it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/canvas.h"
#include "engine/texture.h"

struct WorldPiece {
    int index = -1;                           // its place in the art catalog's models
    std::shared_ptr<engine::Texture> texture;  // the picture its triangles draw from
    engine::RectF rect;                        // bounds of the triangles, px from the origin
    engine::RectF region;                      // the part of texture its uvs cover, px
    std::vector<engine::Vec2> points;          // relative to rect's top-left corner
    std::vector<engine::Vec2> uvs;             // 0 to 1
    std::vector<int32_t> indices;              // three per triangle
    std::vector<engine::Vec2> shade;           // the shadow's points; empty when lying
    float sway_px = 0;                         // 0: it does not sway
    engine::Vec2 foot;                         // sway pivot, relative to rect's top-left
    std::vector<float> heights;                // per point, its share of the sway
};
