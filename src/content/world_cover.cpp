/*
 * Reads the cover table and the ground table into a lookup from ground item id to tufts or prints,
 * and works out a tile's tufts from it. load_from turns a tuft material's height map into levels
 * through levels_of and files them under that material's item ids. tufts_on takes the level of the
 * tile's cell, makes a count of it and asks hash_of for one number a tuft, so no state is kept
 * between calls. A failed load is told by `problem`, and the cover may then be half filled.
 */
#include "content/world_cover.h"

#include <algorithm>
#include <cmath>

#include "content/data_files.h"
#include "content/json_numbers.h"
#include "engine/json.h"
#include "engine/png.h"
#include "engine/text.h"

using engine::Image;
using engine::Json;
using engine::PixelFormat;
using engine::Text;

namespace {

// A value that is no pair becomes 0 by 0, which load_from refuses as a table without cells.
std::pair<int, int> cell_of(const Json& v) {
    if (!JsonNumbers::is_pair(v)) return {0, 0};
    return {int(JsonNumbers::whole(v.at(0))), int(JsonNumbers::whole(v.at(1)))};
}

std::vector<int> ids_of(const Json& list) {
    std::vector<int> out;
    for (const Json& v : list.elements()) {
        if (v.is_number()) out.push_back(int(JsonNumbers::whole(v)));
    }
    return out;
}

}  // namespace

// Unsigned arithmetic wraps modulo 2^32, so negative coordinates and large products give the same
// number everywhere. The closing shifts and multiplications carry high bits down into the low
// ones, which matters because tufts_on cuts three separate bytes out of the result. Changing a
// constant here moves tufts all over the world.
uint32_t WorldCover::hash_of(const Position& position, int index) {
    uint32_t m = uint32_t(position.x) * 2376512323u + uint32_t(position.y) * 3625334849u +
                 uint32_t(position.z) * 3407524639u + uint32_t(index) * 374761393u;
    m = (m ^ (m >> 16)) * 2246822507u;
    m = (m ^ (m >> 13)) * 3266489909u;
    return m ^ (m >> 16);
}

// Adds up the brightness of each 32 px cell and divides by the brightest cell's sum, so the
// highest level is 1: sums of 200000 and 50000 give 1 and 0.25. `tufts` is changed only after the
// checks have passed.
std::string WorldCover::levels_of(const Image& height, const std::string& material, Tufts& tufts) {
    const Image grey =
        height.format() == PixelFormat::GREY8 ? height : height.converted(PixelFormat::GREY8);
    const int side = grey.width();
    // A map smaller than a cell, or not square in whole cells, has no cells to read.
    if (side < TILE || grey.height() != side || side % TILE != 0) {
        return Text::format("the ground %s has no height", material);
    }
    const int tiles = side / TILE;
    std::vector<double> sums(size_t(tiles) * size_t(tiles), 0.0);
    for (int y = 0; y < side; y++) {
        const uint8_t* row = grey.row(y);
        // In a 64 px map, which has 2 cells a side, pixel (40, 10) adds to cell (1, 0) at index 1.
        for (int x = 0; x < side; x++) sums[size_t(y / TILE) * size_t(tiles) + size_t(x / TILE)] += row[x];
    }
    const double highest = *std::max_element(sums.begin(), sums.end());
    // An all-black map would divide by zero below.
    if (highest <= 0) return Text::format("the ground %s has a flat height", material);
    tufts.tiles = tiles;
    tufts.levels.clear();
    for (double s : sums) tufts.levels.push_back(float(s / highest));
    return "";
}

WorldCover WorldCover::load_from(const engine::Paths& paths, std::string_view path_view,
                                 std::string_view ground_view) {
    WorldCover cover;
    const std::string path(path_view), ground_path(ground_view);
    std::string ignored;
    const std::optional<Json> root = Json::load_file(paths.data(path), &ignored);
    if (!root || !root->is_object() || !(*root)["format"].is_number() ||
        (*root)["format"].as_real() != FORMAT || !(*root)["tufts"].is_object() ||
        !(*root)["footprints"].is_object() || !(*root)["tile_px"].is_number() ||
        (*root)["tile_px"].as_real() != TILE) {
        cover.problem = Text::format("%s is not a cover table of format %d", path, FORMAT);
        return cover;
    }
    const std::optional<Json> ground = Json::load_file(paths.data(ground_path), &ignored);
    if (!ground || !ground->is_object() || !(*ground)["materials"].is_object()) {
        cover.problem = Text::format("%s is not a world ground table", ground_path);
        return cover;
    }
    const Json& materials = (*ground)["materials"];
    const Json& tufts = (*root)["tufts"];
    const Json& prints = (*root)["footprints"];
    const std::string folder = engine::Files::parent(path);
    const std::string ground_folder = engine::Files::parent(ground_path);

    cover.tuft_texture =
        DataFiles::texture_at(paths, DataFiles::relative_in(folder, tufts["texture"]));
    cover.print_texture =
        DataFiles::texture_at(paths, DataFiles::relative_in(folder, prints["texture"]));
    if (!cover.tuft_texture || !cover.print_texture) {
        cover.problem = Text::format("%s: a picture of its tufts or its prints is missing", path);
        return cover;
    }
    cover.tuft_cell = cell_of(tufts["cell_px"]);
    cover.print_cell = cell_of(prints["cell_px"]);
    cover.variants = int(JsonNumbers::whole(tufts["variants"]));
    if (cover.variants < 1 || cover.tuft_cell.first < 1 || cover.tuft_cell.second < 1 ||
        cover.print_cell.first < 1 || cover.print_cell.second < 1) {
        cover.problem = Text::format("%s: no cells or no variants", path);
        return cover;
    }

    for (const Json::Member& m : tufts["materials"].members()) {
        const Json& v = m.second;
        auto t = std::make_shared<Tufts>();
        t->row = int(JsonNumbers::whole(v["row"]));
        t->max_per_tile = int(JsonNumbers::whole(v["max_per_tile"]));
        t->sway_px = float(JsonNumbers::real(v["sway_px"]));
        t->bend_px = float(JsonNumbers::real(v["bend_px"]));
        t->bend_reach_tiles = float(JsonNumbers::real(v["bend_reach_tiles"]));
        const Json* material = materials.find(m.first);
        if (!material || !material->is_object()) {
            cover.problem = Text::format("tufts of %s, which is no material of the ground", m.first);
            return cover;
        }
        const std::string height = DataFiles::relative_in(ground_folder, (*material)["height"]);
        engine::PngResult read;
        if (!height.empty()) read = engine::Png::load(paths.data(height), PixelFormat::GREY8);
        if (height.empty() || !read.ok()) {
            cover.problem = Text::format("the ground %s has no height", m.first);
            return cover;
        }
        if (std::string p = levels_of(read.image, m.first, *t); !p.empty()) {
            cover.problem = p;
            return cover;
        }
        // A row past the picture's most rows would only make an endless list of empty rows.
        if (t->row < 0 || t->row >= MAX_ROWS || t->max_per_tile < 1) {
            cover.problem =
                Text::format("%s: tufts of %s without a row or a most a tile", path, m.first);
            return cover;
        }
        // The row is the index, so the list grows to row + 1: a first material of row 3 makes four
        // entries, the first three null. A later material of the same row takes the place here,
        // while both stay reachable by their item ids.
        if (cover.growing.size() <= size_t(t->row)) cover.growing.resize(size_t(t->row) + 1);
        cover.growing[size_t(t->row)] = t;
        // The items of one material share one Tufts; an id listed by two materials keeps the last
        // one read.
        for (int id : ids_of((*material)["items"])) cover._tufts[id] = t;
    }

    for (const Json::Member& m : prints["materials"].members()) {
        const Json* material = materials.find(m.first);
        Prints p;
        // The fallback of -1 makes a missing row fail the check below, where 0 would pass for the
        // first row.
        p.row = int(JsonNumbers::whole(m.second["row"], -1));
        p.seconds = JsonNumbers::real(m.second["seconds"], 0);
        if (!material || !material->is_object() || !m.second.is_object() || p.row < 0 ||
            !(p.seconds > 0)) {
            cover.problem = Text::format("%s: prints of %s, no material of %s, a row or a time",
                                         path, m.first, ground_path);
            return cover;
        }
        for (int id : ids_of((*material)["items"])) cover._prints[id] = p;
    }
    return cover;
}

const WorldCover::Tufts* WorldCover::tufts_of(int ground_id) const {
    auto found = _tufts.find(ground_id);
    return found == _tufts.end() ? nullptr : found->second.get();
}

const WorldCover::Prints* WorldCover::prints_of(int ground_id) const {
    auto found = _prints.find(ground_id);
    return found == _prints.end() ? nullptr : &found->second;
}

std::vector<float> WorldCover::tufts_on(const Position& position, const std::vector<Thing>& things,
                                        const std::function<bool(int)>& blends_away) const {
    std::vector<float> out;
    if (things.empty() || !things.front().is_item()) return out;
    const Tufts* t = tufts_of(things.front().item->type->id);
    if (!t || t->tiles < 1 || t->levels.size() != size_t(t->tiles) * size_t(t->tiles)) return out;
    // One blocking thing leaves the whole tile bare: something not walkable, a second ground, or a
    // border that the blend does not replace. Without a `blends_away` function, a border always
    // blocks.
    for (size_t i = 1; i < things.size(); i++) {
        const Thing& thing = things[i];
        if (!thing.is_item()) continue;
        const ItemType& type = *thing.item->type;
        if (type.has(ItemType::NOT_WALKABLE) || type.has(ItemType::GROUND)) return out;
        if (type.has(ItemType::GROUND_BORDER) && !(blends_away && blends_away(type.id))) return out;
    }
    // The remainder of a negative coordinate is negative, so the cell count is added before the
    // second %: x = -1 with 4 cells gives -1, then 3, a valid index.
    const int cx = ((position.x % t->tiles) + t->tiles) % t->tiles;
    const int cy = ((position.y % t->tiles) + t->tiles) % t->tiles;
    const float level = t->levels[size_t(cy) * size_t(t->tiles) + size_t(cx)];
    // A most of 6 tufts at level 0.4 gives 2.4, so 2 tufts.
    const long count = std::lround(double(t->max_per_tile) * double(level));
    struct Tuft {
        float x, y, variant;
    };
    std::vector<Tuft> tufts;
    for (long i = 0; i < count; i++) {
        const uint32_t h = hash_of(position, int(i));
        // A byte gives 0 to 31.875 px, so a tuft's point stays inside its tile; 128 gives 16.
        const float x = float(h & DRAW_BITS) * TILE / 256.0f;
        const float y = float((h >> 8) & DRAW_BITS) * TILE / 256.0f;
        const double chance = double((h >> 16) & DRAW_BITS) / 255.0;
        // Level and chance are mixed by LEVEL_SHARE: with 4 variants, level 0.5 and chance 0.6
        // give 0.55 * 4 = 2.2, variant 2. Level 1 with chance 1 gives 4, one past the last, hence
        // the clamp.
        const int variant = std::clamp(
            int((double(level) * LEVEL_SHARE + chance * (1 - LEVEL_SHARE)) * variants), 0,
            variants - 1);
        tufts.push_back({x, y, float(variant)});
    }
    // Tufts nearer the bottom right come later and so are drawn over the others. Equal sums go by
    // y, and the stable sort leaves full ties in index order, so the order does not change between
    // paints.
    std::stable_sort(tufts.begin(), tufts.end(), [](const Tuft& a, const Tuft& b) {
        if (a.x + a.y != b.x + b.y) return a.x + a.y < b.x + b.y;
        return a.y < b.y;
    });
    out.reserve(tufts.size() * TUFT_STRIDE);
    for (const Tuft& tuft : tufts) {
        out.insert(out.end(), {tuft.x, tuft.y, tuft.variant, float(t->row)});
    }
    return out;
}
