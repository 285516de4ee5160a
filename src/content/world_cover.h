#pragma once
// The world's ground cover: grass tufts that grow on some ground materials, denser where the
// material's height map is high, and footprints that creatures leave on some materials and that
// fade after a time. Read from the cover table together with the ground table (whose materials
// give the ground item ids and the height maps); for a tile it answers where its tufts stand and
// which picture cell each shows, the same on every paint and every machine.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/world_ground.h"
#include "engine/files.h"
#include "engine/texture.h"
#include "model/position.h"
#include "model/tile.h"

class WorldCover {
public:
    static constexpr std::string_view DEFAULT_PATH = "assets/world3d/cover/cover.json";
    static constexpr int FORMAT = 1;
    static constexpr int TILE = 32;
    static constexpr int TUFT_STRIDE = 4;  // numbers per tuft in tufts_on
    static constexpr double LEVEL_SHARE = 0.5;
    static constexpr uint32_t HASH_BITS = 4294967295u;
    static constexpr uint32_t DRAW_BITS = 255;
    static constexpr int MAX_ROWS = 256;  // the most rows a cover picture is read with

    // The tufts of one material.
    struct Tufts {
        int row = 0;
        int max_per_tile = 0;
        float sway_px = 0;
        float bend_px = 0;
        float bend_reach_tiles = 0;
        std::vector<float> levels;  // per tiling cell, at cell y * tiles + cell x
        int tiles = 1;
    };
    // The footprints of one material.
    struct Prints {
        int row = 0;
        double seconds = 0;
    };

    std::string problem;  // empty when it loaded
    std::shared_ptr<engine::Texture> tuft_texture;
    std::pair<int, int> tuft_cell;
    int variants = 0;
    std::shared_ptr<engine::Texture> print_texture;
    std::pair<int, int> print_cell;
    std::vector<std::shared_ptr<const Tufts>> growing;  // by row; null where no material grows

    static WorldCover load_from(const engine::Paths& paths, std::string_view path = DEFAULT_PATH,
                                std::string_view ground_path = WorldGround::DEFAULT_PATH);

    const Tufts* tufts_of(int ground_id) const;
    const Prints* prints_of(int ground_id) const;
    // Four numbers a tuft (x and y px from the tile's top-left corner, variant, row), in drawing
    // order. `things` is the tile's stack, bottom first; `blends_away` tells for an item type id
    // whether the blended ground replaces it.
    std::vector<float> tufts_on(const Position& position, const std::vector<Thing>& things,
                                const std::function<bool(int)>& blends_away) const;
    static uint32_t hash_of(const Position& position, int index);

    // The height levels of a material's map (8-bit grey or RGBA, square, 32 px cells); "" or
    // the problem, named after `material`.
    static std::string levels_of(const engine::Image& height, const std::string& material,
                                 Tufts& tufts);

private:
    std::map<int, std::shared_ptr<const Tufts>> _tufts;
    std::map<int, Prints> _prints;
};
