#pragma once
// The ground of the world: ground items of one material share one large tiling picture of it,
// lit from its height map, and where a material of a higher rank meets a lower one, the higher
// one grows over the edge of the lower tile as a soft fringe whose outline follows the height
// map. The loader makes the material and fringe pictures (or takes them from the ground
// pictures cache), appends them as pages of the item art catalog and marks the item arts of
// the ground items with their page, rank, fringe and flags.
//
// Sections: the cache record · the ground · its pictures

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "content/content_copy.h"
#include "engine/files.h"
#include "engine/image.h"

class ArtCatalog;
class ItemCatalog;

namespace engine {
class WorkerPool;
}

// --- the cache record ---------------------------------------------------------------------

// The ground pictures as kept in their content cache: by picture name (a material, or
// "fringe:" and a material) its size and its BPTC blocks (compressed from sRGB colours).
class WorldGroundCopy {
public:
    static constexpr std::string_view DIR = "world_ground/";
    static constexpr int FORMAT_VERSION = 4;
    static constexpr std::string_view SHIPPED_PATH = "data/world_ground.bin";

    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> blocks;
    };
    using Pictures = std::map<std::string, Picture>;

    // The set stored for the table `path` under `key`; empty on a miss. Pictures whose sizes
    // and bytes disagree are left out (they are made again).
    static Pictures read(const engine::Paths& paths, std::string_view path, std::string_view key);
    static Pictures read_packaged(const engine::Paths& paths);  // whatever its key
    static bool write(const engine::Paths& paths, const Pictures& pictures, std::string_view path,
                      std::string_view key);
    static std::string file_of(const engine::Paths& paths, std::string_view path);

    static CopyValue to_record(const Pictures& pictures);
    static Pictures from_record(CopyValue& record);
};

// --- the ground ---------------------------------------------------------------------------

class WorldGround {
public:
    static constexpr std::string_view DEFAULT_PATH = "assets/world3d/ground/ground.json";
    static constexpr int TILE = 32;
    static constexpr int MAX_SIZE_PX = 4096;  // the largest material picture read
    static constexpr double RELIEF = 1.6;
    static constexpr double LIT_LEAST = 0.62;
    static constexpr double LIT_MOST = 1.3;
    struct Step {
        int x, y;
    };
    static constexpr std::array<Step, 12> SIDES = {{{0, -1},
                                                    {0, 1},
                                                    {-1, 0},
                                                    {1, 0},
                                                    {-1, -1},
                                                    {1, -1},
                                                    {-1, 1},
                                                    {1, 1},
                                                    {-1, -1},
                                                    {1, -1},
                                                    {-1, 1},
                                                    {1, 1}}};
    static constexpr int FIRST_CORNER = 4;
    static constexpr int FIRST_TURN = 8;
    static constexpr double TUFTS = 0.8;
    static constexpr int WAVE_PX = 6;
    static constexpr double WAVES = 0.75;
    static constexpr double WAVE_SPREAD = 1.5;
    static constexpr double OPACITY_FROM = -1.0;
    static constexpr double OPACITY_PER_ONE = 256.0;
    static constexpr int OPACITY_STEPS = 768;
    static constexpr std::string_view FRINGE_OF = "fringe:";
    static constexpr double RIM = 0.16;
    static constexpr double RIM_SHADE = 0.3;
    static constexpr engine::Color RIM_COLOUR = {26, 22, 16, 255};
    static constexpr int MAX_RANKS = 32;
    static constexpr int MAX_WORKERS = 8;  // the bits of ItemArt::hard_ranks

    struct Options {
        bool packaged = false;  // read only the shipped pictures, write nothing
        // Make every picture, whatever the cache holds, and write the set as the shipped file
        // (SHIPPED_PATH under the data root). For the release, never for a run.
        bool ship = false;
        std::string_view path = DEFAULT_PATH;
        engine::WorkerPool* pool = nullptr;  // else a pool of its own when it compresses
    };

    // Reads the table, gets the pictures, appends the pages and marks the item arts; the
    // problem, or "" when all went well.
    static std::string load_into(ArtCatalog& art, const ItemCatalog& items,
                                 const engine::Paths& paths, const Options& options);
    static std::string load_into(ArtCatalog& art, const ItemCatalog& items,
                                 const engine::Paths& paths) {
        return load_into(art, items, paths, Options{});
    }
    // Marks bank items drawn on top of the material of `page`; the problem or "".
    static std::string give_lands(ArtCatalog& art, const std::vector<int>& lands, int page,
                                  int tiles);

    // Where the strip of `side` for the tiling cell (tile_x, tile_y) lies in a fringe picture.
    static engine::Rect fringe_region(int side, int tile_x, int tile_y, int tiles, int reach);
    // Where that strip lies inside its 32 px tile.
    static Step fringe_place(int side, int reach);

    // The lit colour picture of a material (RGBA8); `height` is 8-bit grey of the same size.
    static engine::Image lit(const engine::Image& picture, const engine::Image& height);
    // The fringe picture of a material from its lit picture and its height map.
    static engine::Image fringe(const engine::Image& shown, const engine::Image& height, int reach,
                                double band);
    // The outline levels of a height map (grey, the same size): its 13 px box average spread
    // over the mean plus and minus 1.5 standard deviations, mixed with the raw height.
    static engine::Image outline_levels(const engine::Image& height);
    // The opacity and rim tables of steps 0 to OPACITY_STEPS.
    static std::vector<int> opacity_table(double band);
    static std::vector<int> rim_table(double band);
};
