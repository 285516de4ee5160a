/*
 * Turns the ground table and its pictures into art pages and marks on the items, keeping the
 * finished pictures compressed in a stored copy. load_into checks the table, takes the stored
 * pictures, makes the missing ones with lit and fringe, writes them back and fills the catalog
 * last. lit shades a material by its height; fringe builds the sheet of strips with which a
 * material grows over its neighbours, using outline_levels and the two lookup tables.
 * fringe_region fixes the layout of that sheet, so code that draws from it needs the same tile
 * count and reach.
 */
#include "content/world_ground.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "content/art_catalog.h"
#include "content/data_files.h"
#include "content/json_numbers.h"
#include "content/world_piece.h"
#include "engine/bc7.h"
#include "engine/json.h"
#include "engine/png.h"
#include "engine/text.h"
#include "engine/texture.h"
#include "engine/worker_pool.h"

using engine::Color;
using engine::Image;
using engine::Json;
using engine::PixelFormat;
using engine::Rect;
using engine::Text;

namespace {

// The sun's ground offset per unit of height (the same sun the world pieces' shadows fall by).
constexpr double SUN_X = 0.55;
// lit divides both by their joint length, so only the direction counts there, about (0.88, 0.48).
constexpr double SUN_Y = 0.3;

int round_away(double v) { return int(std::lround(v)); }

// Needs a < b, as equal ends would divide by zero. A quarter of the way gives 0.0625 * 2.5 =
// 0.15625, and the curve is level at both ends.
double smoothstep(double a, double b, double g) {
    const double t = std::clamp((g - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

}  // namespace

// --- the cache record ---------------------------------------------------------------------

std::string WorldGroundCopy::file_of(const engine::Paths& paths, std::string_view path) {
    return ContentCopy::file_of(paths, DIR, path);
}

// from_record reads the list by index as width, height, pixel kind and blocks, so a change of
// order here needs the same change there.
CopyValue WorldGroundCopy::to_record(const Pictures& pictures) {
    CopyValue stored = CopyValue::map();
    for (const auto& [name, picture] : pictures) {
        stored.set(name, CopyValue::list({CopyValue::integer(picture.width),
                                          CopyValue::integer(picture.height),
                                          CopyValue::integer(ContentCopy::PIXELS_BC7),
                                          CopyValue::bytes(std::string(
                                              reinterpret_cast<const char*>(picture.blocks.data()),
                                              picture.blocks.size()))}));
    }
    CopyValue record = CopyValue::map();
    record.set("pictures", std::move(stored));
    return record;
}

// An entry that fails a check is skipped without a word: load_into then finds that picture missing
// and makes it again.
WorldGroundCopy::Pictures WorldGroundCopy::from_record(CopyValue& record) {
    Pictures out;
    CopyValue* stored = record.find("pictures");
    if (!stored || !stored->is(CopyValue::Kind::MAP)) return out;
    for (const CopyValue::Member& m : stored->members()) {
        const CopyValue::List& l = m.second.as_list();
        if (!m.second.is(CopyValue::Kind::LIST) || l.size() != 4 ||
            !l[0].is(CopyValue::Kind::INT) || !l[1].is(CopyValue::Kind::INT) ||
            l[2].as_int() != ContentCopy::PIXELS_BC7 || !l[3].is(CopyValue::Kind::BYTES)) {
            continue;
        }
        const int64_t w = l[0].as_int(), h = l[1].as_int();
        if (w < 1 || h < 1 || w > Image::MAX_SIDE || h > Image::MAX_SIDE) continue;
        const std::string& bytes = l[3].as_text();
        // The byte count has to fit the stated size, since decompression goes by width and height.
        if (bytes.size() != engine::Bc7::size_of(int(w), int(h))) continue;
        Picture p;
        p.width = int(w);
        p.height = int(h);
        p.blocks.assign(bytes.begin(), bytes.end());
        out.emplace(m.first, std::move(p));
    }
    return out;
}

WorldGroundCopy::Pictures WorldGroundCopy::read(const engine::Paths& paths,
                                                std::string_view path, std::string_view key) {
    CopyRead read = ContentCopy::read(file_of(paths, path), FORMAT_VERSION, key);
    if (!read.ok()) return {};
    return from_record(read.record);
}

WorldGroundCopy::Pictures WorldGroundCopy::read_packaged(const engine::Paths& paths) {
    CopyRead read = ContentCopy::read(paths.data(SHIPPED_PATH), FORMAT_VERSION, "");
    if (!read.ok()) return {};
    return from_record(read.record);
}

bool WorldGroundCopy::write(const engine::Paths& paths, const Pictures& pictures,
                            std::string_view path, std::string_view key) {
    return ContentCopy::write(file_of(paths, path), FORMAT_VERSION, key, to_record(pictures));
}

// --- its pictures ---------------------------------------------------------------------------

Image WorldGround::lit(const Image& picture, const Image& height) {
    const int w = picture.width(), h = picture.height();
    Image out = Image::make(w, h);
    if (w == 0 || h == 0 || height.width() != w || height.height() != h) return out;
    const double length = std::hypot(SUN_X, SUN_Y);
    // The height differences below span two pixels, hence the 0.5, and 255 brings grey steps to a
    // range of 0 to 1.
    const double ax = SUN_X / length * RELIEF * 0.5 / 255;
    const double ay = SUN_Y / length * RELIEF * 0.5 / 255;
    const Image grey = height.format() == PixelFormat::GREY8 ? height
                                                             : height.converted(PixelFormat::GREY8);
    const Image colour =
        picture.format() == PixelFormat::RGBA8 ? picture : picture.converted(PixelFormat::RGBA8);
    for (int y = 0; y < h; y++) {
        // Neighbours wrap round at the edges, so above row 0 lies row h - 1. The picture repeats
        // over the map, and without the wrap its shading would show a seam at each repeat.
        const uint8_t* up = grey.row((y + h - 1) % h);
        const uint8_t* here = grey.row(y);
        const uint8_t* down = grey.row((y + 1) % h);
        const uint8_t* src = colour.row(y);
        uint8_t* dst = out.row(y);
        for (int x = 0; x < w; x++) {
            const int east = int(here[(x + 1) % w]) - int(here[(x + w - 1) % w]);
            const int south = int(down[x]) - int(up[x]);
            // Ground that rises to the east or south gets lighter and ground that falls that way
            // darker. The clamp keeps steep steps in the height from going black or glaring.
            const double light = std::clamp(1 + east * ax + south * ay, LIT_LEAST, LIT_MOST);
            for (int c = 0; c < 3; c++) {
                // Rounds to the nearest step and caps: a light of 1.2 takes 200 to 240, and 230 to
                // 276, which becomes 255.
                dst[4 * x + c] = uint8_t(std::min(255.0, std::floor(src[4 * x + c] * light + 0.5)));
            }
            dst[4 * x + 3] = 255;
        }
    }
    return out;
}

// Mixes the raw height with a blurred copy stretched to full contrast, so that a fringe's outline
// follows broad waves as well as single pixels. The blur keeps plain sums, because the ratio taken
// at the end cancels the number of pixels.
Image WorldGround::outline_levels(const Image& height) {
    const int w = height.width(), h = height.height();
    const Image grey =
        height.format() == PixelFormat::GREY8 ? height : height.converted(PixelFormat::GREY8);
    Image out = Image::make(w, h, PixelFormat::GREY8);
    if (w == 0 || h == 0) return out;
    const int r = WAVE_PX;
    // Running sums: across each row over x - r .. x + r, then down each column of those.
    std::vector<int32_t> across(size_t(w) * size_t(h));
    for (int y = 0; y < h; y++) {
        const uint8_t* row = grey.row(y);
        int32_t sum = 0;
        // k starts below zero, hence the extra + w. A row of 1 2 3 4 with r = 1 starts at 4 + 1 +
        // 2 = 7; the next step adds 3 and drops 4, which gives 6, the sum of 1, 2 and 3.
        for (int k = -r; k <= r; k++) sum += row[((k % w) + w) % w];
        for (int x = 0; x < w; x++) {
            across[size_t(y) * size_t(w) + size_t(x)] = sum;
            sum += row[(x + r + 1) % w];
            sum -= row[((x - r) % w + w) % w];
        }
    }
    // A sum reaches at most 255 * (2r + 1)^2, which fits an int32_t up to r = 1450.
    std::vector<int32_t> box(across.size());
    for (int x = 0; x < w; x++) {
        int32_t sum = 0;
        for (int k = -r; k <= r; k++) sum += across[size_t(((k % h) + h) % h) * size_t(w) + size_t(x)];
        for (int y = 0; y < h; y++) {
            box[size_t(y) * size_t(w) + size_t(x)] = sum;
            sum += across[size_t((y + r + 1) % h) * size_t(w) + size_t(x)];
            sum -= across[size_t(((y - r) % h + h) % h) * size_t(w) + size_t(x)];
        }
    }
    double total = 0, squares = 0;
    for (int32_t a : box) {
        total += a;
        squares += double(a) * double(a);
    }
    const double n = double(box.size());
    const double mean = total / n;
    // Rounding can push the variance of a flat map just below zero, and the square root would then
    // be no number.
    const double variance = std::max(0.0, squares / n - mean * mean);
    const double span = 2 * WAVE_SPREAD * std::sqrt(variance);
    // A blur this flat has no waves to stretch, and dividing by its span would blow up tiny
    // differences, so the plain grey is returned.
    if (span < 1) return grey;
    const double lowest = mean - span / 2;
    for (int y = 0; y < h; y++) {
        const uint8_t* raw = grey.row(y);
        uint8_t* dst = out.row(y);
        for (int x = 0; x < w; x++) {
            const double a = box[size_t(y) * size_t(w) + size_t(x)];
            // With a lowest of 800 and a span of 400, a sum of 1100 counts as 0.75. Sums beyond
            // half a span from the mean are cut to 0 or 1.
            const double level = (1 - WAVES) * raw[x] +
                                 WAVES * 255 * std::clamp((a - lowest) / span, 0.0, 1.0);
            dst[x] = uint8_t(std::clamp(round_away(level), 0, 255));
        }
    }
    return out;
}

// Works out the ramp in even steps of g from OPACITY_FROM, so that fringe looks a pixel up instead
// of calling smoothstep for it. Both ends have an entry, hence the + 1. `band` must be above 0,
// since the ramp is 2 * band wide.
std::vector<int> WorldGround::opacity_table(double band) {
    std::vector<int> out(size_t(OPACITY_STEPS) + 1);
    for (int step = 0; step <= OPACITY_STEPS; step++) {
        const double g = OPACITY_FROM + step / OPACITY_PER_ONE;
        out[size_t(step)] = round_away(smoothstep(0.5 - band, 0.5 + band, g) * 255);
    }
    return out;
}

// The rim reaches its full strength at g = 0.5 - band, just where opacity_table leaves 0, so it
// shows right outside the growing material. Further in, fringe fades it by what the material
// covers. The index means the same g in both tables.
std::vector<int> WorldGround::rim_table(double band) {
    std::vector<int> out(size_t(OPACITY_STEPS) + 1);
    for (int step = 0; step <= OPACITY_STEPS; step++) {
        const double g = OPACITY_FROM + step / OPACITY_PER_ONE;
        out[size_t(step)] =
            round_away(smoothstep(0.5 - band - RIM, 0.5 - band, g) * RIM_SHADE * 255);
    }
    return out;
}

// Sides 0 and 1 lie at the top left as strips of 32 by reach, 2 and 3 to their right as strips of
// reach by 32, and the eight corners below in two rows of four. With 2 tiles and a reach of 8,
// side 3 of tile (1, 0) begins at x = 64 + 16 + 8 = 88, y = 0.
Rect WorldGround::fringe_region(int side, int tile_x, int tile_y, int tiles, int reach) {
    const int across = tiles * TILE, down = tiles * reach;
    if (side <= 1) return {tile_x * TILE, side * down + tile_y * reach, TILE, reach};
    if (side <= 3) return {across + (side - 2) * down + tile_x * reach, tile_y * TILE, reach, TILE};
    const int c = (side - 4) % 4, r = (side - 4) / 4;
    return {c * down + tile_x * reach, across + r * down + tile_y * reach, reach, reach};
}

// Gives the strip's top-left corner within its tile: a side towards +x or +y lies at the far edge,
// at 24 for a reach of 8. The clamp keeps any `side` inside the table.
WorldGround::Step WorldGround::fringe_place(int side, int reach) {
    const Step s = SIDES[size_t(std::clamp(side, 0, 11))];
    return {s.x > 0 ? TILE - reach : 0, s.y > 0 ? TILE - reach : 0};
}

Image WorldGround::fringe(const Image& shown, const Image& height, int reach, double band) {
    const int size = shown.width();
    const int tiles = size / TILE;
    const int across = tiles * TILE, down = tiles * reach;
    Image out = Image::make(across + 2 * down, across + 2 * down);
    // Past half a tile the areas of fringe_region would overlap, and a reach of 0 would divide by
    // zero below. The sheet then comes back undrawn.
    if (tiles < 1 || reach < 1 || reach > TILE / 2 || shown.height() != size ||
        height.width() != size || height.height() != size) {
        return out;
    }
    const Image colour =
        shown.format() == PixelFormat::RGBA8 ? shown : shown.converted(PixelFormat::RGBA8);
    const Image levels = outline_levels(height);
    const std::vector<int> opacity = opacity_table(band);
    const std::vector<int> rim = rim_table(band);
    // The weight of one grey level, in opacity steps. `near` takes half of TUFTS off again, so a
    // middle grey leaves the outline where distance alone puts it.
    const double per_level = TUFTS / 255 * OPACITY_PER_ONE;
    for (int side = 0; side < int(SIDES.size()); side++) {
        const Step place = fringe_place(side, reach);
        const Step step = SIDES[size_t(side)];
        const Rect first = fringe_region(side, 0, 0, tiles, reach);
        const int sw = first.w, sh = first.h;
        // How near each strip pixel lies to the growing material, in opacity steps.
        std::vector<double> near(size_t(sw) * size_t(sh));
        for (int y = 0; y < sh; y++) {
            for (int x = 0; x < sw; x++) {
                // Measured from pixel centres to the shared edge: with a reach of 8 and a step of
                // +1 in x, strip column 7 lies at 31.5, half a px away, and column 0 lies 7.5
                // away.
                const double px = place.x + x + 0.5, py = place.y + y + 0.5;
                const double dx = step.x == 0 ? 0 : step.x < 0 ? px : TILE - px;
                const double dy = step.y == 0 ? 0 : step.y < 0 ? py : TILE - py;
                double f;
                // A straight side has one distance of 0, so the larger one counts. From
                // FIRST_CORNER on, f is the distance to the tile's corner, which gives a rounded
                // patch there. From FIRST_TURN on, it is measured back from the strip's inner
                // corner: 0 or less along both edges and `reach` at that inner corner, so the
                // growth covers both edges and bends between them.
                if (side < FIRST_CORNER) {
                    f = std::max(dx, dy);
                } else if (side < FIRST_TURN) {
                    f = std::hypot(dx, dy);
                } else {
                    f = reach - std::hypot(reach - dx, reach - dy);
                }
                near[size_t(y) * size_t(sw) + size_t(x)] =
                    (1 - f / reach - 0.5 * TUFTS + 1) * OPACITY_PER_ONE;
            }
        }
        for (int ty = 0; ty < tiles; ty++) {
            for (int tx = 0; tx < tiles; tx++) {
                const Rect at = fringe_region(side, tx, ty, tiles, reach);
                for (int y = 0; y < sh; y++) {
                    // Colour and height come from the same place in the tile where the strip lies,
                    // so the material's pattern runs on instead of starting anew in the fringe.
                    const int gy = ty * TILE + place.y + y;
                    const uint8_t* src = colour.row(gy);
                    const uint8_t* level = levels.row(gy);
                    uint8_t* dst = out.row(at.y + y);
                    for (int x = 0; x < sw; x++) {
                        const int gx = tx * TILE + place.x + x;
                        // The clamp is needed because a negative f or a strong height can lead
                        // past either end of the tables.
                        const int s = std::clamp(
                            int(near[size_t(y) * size_t(sw) + size_t(x)] + level[gx] * per_level),
                            0, OPACITY_STEPS);
                        const int own = opacity[size_t(s)];
                        // The rim only fills what the material leaves open, so the two never pass
                        // 255 together: own 100 with a rim of 51 gives 51 * 155 / 255 = 31, an
                        // alpha of 131.
                        const int under = rim[size_t(s)] * (255 - own) / 255;
                        uint8_t* p = dst + 4 * (at.x + x);
                        const uint8_t* c = src + 4 * gx;
                        p[3] = uint8_t(own + under);
                        if (under > 0) {
                            const uint8_t rim_rgb[3] = {RIM_COLOUR.r, RIM_COLOUR.g, RIM_COLOUR.b};
                            for (int k = 0; k < 3; k++) {
                                // Colours are weighted by their part of the alpha: 200 over a rim
                                // of 20, at 100 and 31, gives (20000 + 620) / 131 = 157.
                                p[k] = uint8_t((c[k] * own + rim_rgb[k] * under) / (own + under));
                            }
                        } else {
                            // Also covers pixels where both parts are 0, which the division above
                            // could not take.
                            p[0] = c[0];
                            p[1] = c[1];
                            p[2] = c[2];
                        }
                    }
                }
            }
        }
    }
    return out;
}

// --- the ground -----------------------------------------------------------------------------

namespace {

struct Material {
    std::string name;
    std::string texture;  // relative to the data root; "" when unsafe or missing
    std::string height;
    std::vector<int> items;
    std::vector<int> lands;
    // The place in the blend's order; -1 for a material that the order does not name.
    int rank = -1;
};

// The whole numbers of a list of item ids; nothing when it is not a list of numbers.
std::optional<std::vector<int>> ids_of(const Json* list) {
    std::vector<int> out;
    // An absent list counts as an empty one, so a material may leave out its items or its lands.
    if (!list) return out;
    if (!list->is_array()) return std::nullopt;
    for (const Json& v : list->elements()) {
        if (!v.is_number()) return std::nullopt;
        out.push_back(int(JsonNumbers::whole(v)));
    }
    return out;
}

}  // namespace

// Marks as it goes, so an id listed twice is refused the second time. load_into marks a material's
// items first, so an id that is both its item and its land fails here as well.
std::string WorldGround::give_lands(ArtCatalog& art, const std::vector<int>& lands, int page,
                                    int tiles) {
    for (int id : lands) {
        ArtCatalog::ItemArt* a = art.art_for(id);
        if (!a || a->ground_page >= 0 || a->land_page >= 0) {
            return Text::format("bank %d has no art, a ground or two lands", id);
        }
        a->land_page = page;
        a->ground_tiles = tiles;
    }
    return "";
}

// Returns the first problem, or "" when all is loaded. The catalog is not touched until the table
// is checked and the pictures are ready, so a problem up to there leaves it as it was; one found
// while marking leaves the earlier pages and marks in place.
std::string WorldGround::load_into(ArtCatalog& art, const ItemCatalog& items,
                                   const engine::Paths& paths, const Options& options) {
    (void)items;
    const std::string path(options.path);
    std::string ignored;
    const std::optional<Json> root = Json::load_file(paths.data(path), &ignored);
    // A picture side that is no whole number of tiles (or none at all) would leave no tiling
    // cell to draw from, so it is refused with the table.
    const auto bad_table = [&] { return Text::format("%s is not a world ground table of %d px tiles", path, TILE); };
    if (!root || !root->is_object() || !root->has("tile_px") || !root->has("size_px") ||
        !(*root)["materials"].is_object() || !(*root)["tile_px"].is_number() ||
        (*root)["tile_px"].as_real() != TILE || !(*root)["size_px"].is_whole()) {
        return bad_table();
    }
    const int64_t size_px = (*root)["size_px"].as_int();
    if (size_px < TILE || size_px % TILE != 0 || size_px > MAX_SIZE_PX) return bad_table();
    const int size = int(size_px), tiles = size / TILE;

    // The blend.
    const Json& blend = (*root)["blend"];
    // Ranks become bits of a uint32_t in hard_ranks below, so MAX_RANKS must not go past 32.
    if (!blend.is_object() || !blend["order"].is_array() || !blend["borders"].is_array() ||
        !blend["covered"].is_array() || blend["order"].size() > size_t(MAX_RANKS)) {
        return Text::format("%s has no blend of its materials", path);
    }
    const double reach_tiles = JsonNumbers::real(blend["reach_tiles"], 0);
    // A reach of 0.25 tiles is 8 px and 0.5 is 16, the most allowed; 0.01 rounds to 0 and is
    // refused.
    const int reach = round_away(reach_tiles * TILE);
    const double band = JsonNumbers::real(blend["band"], 0);
    if (!blend["reach_tiles"].is_number() || reach < 1 || reach > TILE / 2 ||
        !blend["band"].is_number() || !(band > 0)) {
        return Text::format("bad reach or band in the blend of %s", path);
    }
    const std::string folder = engine::Files::parent(path);
    std::vector<Material> materials;
    std::map<std::string, size_t> by_name;
    for (const Json::Member& m : (*root)["materials"].members()) {
        Material mat;
        mat.name = m.first;
        if (m.second.is_object()) {
            mat.texture = DataFiles::relative_in(folder, m.second["texture"]);
            mat.height = DataFiles::relative_in(folder, m.second["height"]);
        }
        std::optional<std::vector<int>> its = ids_of(m.second.find("items"));
        std::optional<std::vector<int>> lands = ids_of(m.second.find("lands"));
        if (!m.second.is_object() || !its || !lands) {
            return Text::format("material %s of %s has no item list", mat.name, path);
        }
        mat.items = std::move(*its);
        mat.lands = std::move(*lands);
        // Kept as an index, because the vector may move its materials while it grows.
        by_name[mat.name] = materials.size();
        materials.push_back(std::move(mat));
    }
    std::vector<size_t> order;
    for (const Json& v : blend["order"].elements()) {
        auto found = v.is_string() ? by_name.find(v.as_string()) : by_name.end();
        if (found == by_name.end()) {
            return Text::format("the blend of %s orders no material %s", path,
                                v.is_string() ? v.as_string() : v.dump());
        }
        // The rank is the place in the order, and only ranks from 1 up get a fringe.
        materials[found->second].rank = int(order.size());
        order.push_back(found->second);
    }
    std::vector<std::pair<size_t, size_t>> hard;
    if (const Json* pairs = blend.find("hard")) {
        if (!pairs->is_array()) return Text::format("bad hard pair in the blend of %s", path);
        for (const Json& p : pairs->elements()) {
            const auto a = p.at(0).is_string() ? by_name.find(p.at(0).as_string()) : by_name.end();
            const auto b = p.at(1).is_string() ? by_name.find(p.at(1).as_string()) : by_name.end();
            // Both materials need a rank, since the marks at the end shift a bit by it and a shift
            // by -1 is undefined.
            if (!p.is_array() || p.size() != 2 || a == by_name.end() || b == by_name.end() ||
                materials[a->second].rank < 0 || materials[b->second].rank < 0) {
                return Text::format("bad hard pair in the blend of %s", path);
            }
            hard.emplace_back(a->second, b->second);
        }
    }
    std::optional<std::vector<int>> borders = ids_of(&blend["borders"]);
    std::optional<std::vector<int>> covered = ids_of(&blend["covered"]);
    if (!borders || !covered) return Text::format("%s has no blend of its materials", path);

    // The pictures: the shipped set, or the cache of this table and its folder.
    WorldGroundCopy::Pictures pictures;
    std::string key;
    if (options.packaged) {
        pictures = WorldGroundCopy::read_packaged(paths);
    } else {
        key = ContentCopy::key_of(paths, path, {folder});
        // When shipping, nothing stored is read, so the pictures are all made anew from their
        // sources.
        if (!options.ship) pictures = WorldGroundCopy::read(paths, path, key);
    }
    // A stored picture of another size than the table asks is made again.
    const int fringe_side = size + 2 * tiles * reach;
    for (auto it = pictures.begin(); it != pictures.end();) {
        const bool is_fringe = it->first.rfind(FRINGE_OF, 0) == 0;
        const int side = is_fringe ? fringe_side : size;
        it = it->second.width != side || it->second.height != side ? pictures.erase(it)
                                                                    : std::next(it);
    }

    // The pictures compress and decompress on workers (most of a start's work), made only
    // when needed.
    std::unique_ptr<engine::WorkerPool> own_pool;
    const auto pool = [&]() -> engine::WorkerPool* {
        if (options.pool) return options.pool;
        if (!own_pool) {
            // One thread is left for the caller. hardware_concurrency may return 0 when it cannot
            // tell, and the clamp then still gives one worker.
            own_pool = std::make_unique<engine::WorkerPool>(
                std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, MAX_WORKERS));
        }
        return own_pool.get();
    };
    std::map<std::string, std::shared_ptr<engine::Texture>> textures;
    {
        // Every stored picture decompressed at once, one task each.
        std::vector<std::pair<const std::string*, const WorldGroundCopy::Picture*>> stored;
        for (const auto& [name, picture] : pictures) stored.emplace_back(&name, &picture);
        std::vector<std::shared_ptr<engine::Texture>> made(stored.size());
        if (stored.size() > 1) {
            engine::WorkerPool* workers = pool();
            for (size_t i = 0; i < stored.size(); i++) {
                // A task writes only its own entry of `made`, so no lock is needed, but wait_all
                // must return before `made` is read or `pictures` changes. A picture that fails
                // stays null, and texture_of tries it again.
                workers->add([&, i] {
                    std::string ignored_problem;
                    made[i] = std::shared_ptr<engine::Texture>(engine::Texture::from_blocks(
                        stored[i].second->blocks, stored[i].second->width,
                        stored[i].second->height, &ignored_problem));
                });
            }
            workers->wait_all();
        }
        for (size_t i = 0; i < stored.size(); i++) {
            if (made[i]) textures[*stored[i].first] = made[i];
        }
    }
    // Null means that the picture has to be made: it is not stored, or does not decompress.
    const auto texture_of = [&](const std::string& name,
                                std::string* problem) -> std::shared_ptr<engine::Texture> {
        auto found = textures.find(name);
        if (found != textures.end()) return found->second;
        auto stored = pictures.find(name);
        if (stored == pictures.end()) return nullptr;
        std::shared_ptr<engine::Texture> t(engine::Texture::from_blocks(
            stored->second.blocks, stored->second.width, stored->second.height, problem));
        if (t) textures[name] = t;
        return t;
    };
    bool made_any = false;
    // Compresses a new picture and builds its texture from those blocks, so this start draws what
    // a later one will read back. It fills `textures` for the pages and `pictures` for the write
    // below.
    const auto keep = [&](const std::string& name, const Image& picture) -> std::string {
        WorldGroundCopy::Picture p;
        p.width = picture.width();
        p.height = picture.height();
        p.blocks = engine::Bc7::encode(picture, pool());
        std::string problem;
        std::shared_ptr<engine::Texture> t;
        if (!p.blocks.empty()) {
            t = std::shared_ptr<engine::Texture>(
                engine::Texture::from_blocks(p.blocks, p.width, p.height, &problem));
        } else {
            problem = "the picture is empty";
        }
        if (!t) return Text::format("the picture %s of %s does not compress: %s", name, path, problem);
        textures[name] = t;
        pictures[name] = std::move(p);
        made_any = true;
        return "";
    };
    for (const Material& mat : materials) {
        const std::string fringe_name = std::string(FRINGE_OF) + mat.name;
        std::string problem;
        std::shared_ptr<engine::Texture> shown = texture_of(mat.name, &problem);
        // The lowest rank grows over nothing and an unranked material does not blend, so neither
        // needs a fringe.
        const bool needs_fringe = mat.rank >= 1 && !texture_of(fringe_name, &problem);
        if (shown && !needs_fringe) continue;
        const auto bad_pictures = [&] {
            return Text::format("material %s of %s has no picture and height of %d px", mat.name,
                                path, size);
        };
        if (mat.texture.empty() || mat.height.empty()) return bad_pictures();
        const engine::PngResult height = engine::Png::load(paths.data(mat.height), PixelFormat::GREY8);
        if (!height.ok() || height.image.width() != size || height.image.height() != size) {
            return bad_pictures();
        }
        Image lit_picture;
        if (!shown) {
            const engine::PngResult colour = engine::Png::load(paths.data(mat.texture));
            if (!colour.ok() || colour.image.width() != size || colour.image.height() != size) {
                return bad_pictures();
            }
            lit_picture = lit(colour.image, height.image);
            if (std::string p = keep(mat.name, lit_picture); !p.empty()) return p;
        } else {
            // Only the fringe is missing here. The stored picture is already lit, and lighting it
            // again would double the shading.
            lit_picture = shown->image();
        }
        if (needs_fringe) {
            if (std::string p = keep(fringe_name, fringe(lit_picture, height.image, reach, band));
                !p.empty()) {
                return p;
            }
        }
    }
    if (options.ship) {
        if (!ContentCopy::write(paths.data(WorldGroundCopy::SHIPPED_PATH),
                                WorldGroundCopy::FORMAT_VERSION, key,
                                WorldGroundCopy::to_record(pictures))) {
            return Text::format("cannot write %s", WorldGroundCopy::SHIPPED_PATH);
        }
    } else if (made_any && !options.packaged) {
        // The result is not looked at: the textures are already in memory, so a failed write only
        // means making them again next time. A shipped set that cannot be written is a problem.
        WorldGroundCopy::write(paths, pictures, path, key);
    }

    // The pages and the marks.
    std::vector<int> page_of(materials.size(), -1);
    for (size_t i = 0; i < materials.size(); i++) {
        const Material& mat = materials[i];
        // at() finds the texture, since the loop over the materials either left one for the name
        // or returned.
        art.pages.push_back(textures.at(mat.name));
        const int page = int(art.pages.size()) - 1;
        page_of[i] = page;
        for (int id : mat.items) {
            ArtCatalog::ItemArt* a = art.art_for(id);
            if (!a || a->ground_page >= 0) {
                return Text::format("item %d of material %s in %s has no art, or two materials",
                                    id, mat.name, path);
            }
            a->ground_page = page;
            a->ground_tiles = tiles;
        }
        if (std::string p = give_lands(art, mat.lands, page, tiles); !p.empty()) {
            return Text::format("%s, of material %s in %s", p, mat.name, path);
        }
    }
    for (size_t rank = 0; rank < order.size(); rank++) {
        const Material& mat = materials[order[rank]];
        int fringe_page = -1;
        if (rank >= 1) {
            art.pages.push_back(textures.at(std::string(FRINGE_OF) + mat.name));
            fringe_page = int(art.pages.size()) - 1;
        }
        for (int id : mat.items) {
            ArtCatalog::ItemArt* a = art.art_for(id);
            // No check for null here, because the pass above has already returned if one of these
            // ids had no art.
            a->ground_rank = int(rank);
            a->fringe_page = fringe_page;
            a->fringe_reach = reach;
        }
    }
    // A hard pair goes both ways: for ranks 2 and 5, the items of the first get bit 5 (32) and
    // those of the second bit 2 (4).
    for (const auto& [a, b] : hard) {
        for (int id : materials[a].items) {
            art.art_for(id)->hard_ranks |= uint32_t(1) << materials[b].rank;
        }
        for (int id : materials[b].items) {
            art.art_for(id)->hard_ranks |= uint32_t(1) << materials[a].rank;
        }
    }
    // Unlike a material's items, ids without art are passed over here and in the next loop.
    for (int id : *borders) {
        if (ArtCatalog::ItemArt* a = art.art_for(id)) a->blends_away = true;
    }
    for (int id : *covered) {
        if (ArtCatalog::ItemArt* a = art.art_for(id)) a->covered = true;
    }
    return "";
}
