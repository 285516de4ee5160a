#pragma once
// The minimap's look. MinimapStyle reads one look per minimap terrain ("data/ui/minimap_style.json":
// a kind and four tones, with light and dark edges) and builds the terrain shader's material:
// a 6 x 32 palette, the kind of each terrain number, the art px per tile, shadow, shore shading
// and the unseen colour. MinimapPictures builds and caches, per block, a 72 x 72 picture of the
// raw tile entries (the block and a 4-tile apron of its neighbours) that the shader colours; a
// picture is built again only when one of the nine blocks changed its terrain. Main thread only.

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

#include "content/minimap_terrain.h"
#include "engine/canvas.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/texture.h"
#include "model/minimap.h"

// Division and remainder rounded toward minus infinity, for block corners and zoom sums that
// meet negative coordinates.
struct FloorMath {
    static constexpr int div(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
    static constexpr int mod(int a, int b) { return a - div(a, b) * b; }
};

class MinimapStyle {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/ui/minimap_style.json";
    static constexpr int FORMAT_VERSION = 1;
    static constexpr int TERRAINS = 32;
    static constexpr std::array<std::string_view, 5> KINDS = {"none", "flat", "water", "raised",
                                                              "tree"};
    static constexpr std::string_view FILL = "fill";
    static constexpr int TONES = 4;
    static constexpr int LIGHT = 4;
    static constexpr int DARK = 5;
    static constexpr int COLUMNS = 6;
    static const char* const SHADER_BODY;

    std::string problem;
    int art_per_tile = 1;
    std::set<int> fills;
    std::array<int32_t, TERRAINS> kinds{};
    engine::Image palette;  // COLUMNS x TERRAINS
    float shadow = 0;
    float shore_shade = 0;
    engine::Color unseen;

    static std::unique_ptr<MinimapStyle> load_from(
        const engine::Paths& paths, std::string_view path = DEFAULT_PATH,
        std::string_view terrain_path = MinimapTerrain::DEFAULT_PATH);
    engine::Material* material() { return _material.get(); }  // null with a problem
    int art_at(double scale) const;  // the scale cut to a whole number, 1 to art_per_tile

private:
    std::unique_ptr<engine::Shader> _shader;
    std::unique_ptr<engine::Texture> _palette;
    std::unique_ptr<engine::Material> _material;
};

class MinimapPictures {
public:
    static constexpr int APRON = 4;
    static constexpr int SIDE = Minimap::BLOCK_SIZE + 2 * APRON;  // 72
    static constexpr engine::Rect BLOCK = {APRON, APRON, Minimap::BLOCK_SIZE, Minimap::BLOCK_SIZE};
    static constexpr engine::Color UNSEEN = {Minimap::NULL_FLAGS, Minimap::NULL_TERRAIN,
                                             Minimap::NULL_SPEED, 255};

    MinimapPictures(const Minimap& minimap, MinimapStyle& style) : _minimap(minimap), style(style) {}

    // The block's picture at a block corner; null without a seen block there.
    engine::Texture* picture_of(const Position& corner);
    // The block's entries as pixels (flags, terrain, speed in red, green, blue; opaque), with an
    // apron of its neighbours; terrain bytes that index no terrain (32 to 254) read as 255.
    static engine::Image tiles_image(const Minimap& minimap, const Position& corner,
                                     const std::set<int>& fills);
    size_t kept() const { return _kept.size(); }
    size_t built() const { return _built; }

private:
    struct Kept {
        std::array<int64_t, 9> revisions{};
        std::unique_ptr<engine::Texture> texture;
    };
    const Minimap& _minimap;
    std::map<Position, Kept> _kept;
    size_t _built = 0;

public:
    MinimapStyle& style;
};
