// world_sheet: draws a patch of the default world from its world art, on the CPU and without
// a GPU: the material ground of every tile, the fringes where a higher material meets a lower
// one, the grass tufts, and trees, rocks and walls flattened from their models with their
// shadows; below it every flattened piece alone on a plain ground. Writes one PNG.
//
//   world_sheet [OUT.png] [--data DIR]      (default OUT: world_sheet.png; DIR: the source tree)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/art_catalog.h"
#include "content/item_catalog.h"
#include "content/world_cover.h"
#include "content/world_ground.h"
#include "content/world_piece.h"
#include "engine/image.h"
#include "engine/png.h"

using namespace engine;

namespace {

// Pixels along one side of a map tile, used for the patch and for the marker tiles below it.
constexpr int TILE = 32;

// Source-over of one colour with coverage a (0..1).
void blend(Image& out, int x, int y, Color c, float a) {
    // The colour goes in opaque, so its own alpha counts only through a; callers with a
    // translucent pixel pass alpha / 255.
    if (a <= 0) return;
    out.mix_pixel(x, y, Color{c.r, c.g, c.b, 255}, std::min(1.0f, a));
}

// Calls visit(x, y, w0, w1, w2) for each pixel whose centre lies in the triangle a b c placed at
// (ox, oy), with its weights of the three corners; `slack` lets a centre lie that far outside.
template <typename Visit>
void each_pixel_of(Vec2 a, Vec2 b, Vec2 c, float ox, float oy, float slack, const Visit& visit) {
    // Twice the signed area. Dividing by it makes the weights positive inside the triangle
    // whichever way its corners turn. For (0,0), (4,0), (0,4) it is 16, and the pixel centre (0.5,
    // 0.5) gets the weights 0.75, 0.125 and 0.125.
    const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    // A triangle squashed to a line covers no pixel centre worth drawing and would divide by
    // almost zero.
    if (std::fabs(area) < 1e-6f) return;
    const int x0 = int(std::floor(std::min({a.x, b.x, c.x}) + ox));
    const int x1 = int(std::ceil(std::max({a.x, b.x, c.x}) + ox));
    const int y0 = int(std::floor(std::min({a.y, b.y, c.y}) + oy));
    const int y1 = int(std::ceil(std::max({a.y, b.y, c.y}) + oy));
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            // The pixel's centre moved back into the triangle's own coordinates, so the corners
            // need no offset.
            const float px = float(x) + 0.5f - ox, py = float(y) + 0.5f - oy;
            const float w0 = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
            const float w1 = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
            const float w2 = 1 - w0 - w1;
            // The slack is compared with weights, so it is a fraction of the triangle and not a
            // distance in pixels.
            if (w0 < -slack || w1 < -slack || w2 < -slack) continue;
            visit(x, y, w0, w1, w2);
        }
    }
}

// Draws textured triangles with nearest sampling, placed with their rect's corner at (ox, oy).
void draw_piece(Image& out, const WorldPiece& p, float ox, float oy) {
    // Points, uvs and indices work together: each three indices make a triangle, and one index
    // picks both a point and its uv.
    const Image& tex = p.texture->image();
    for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
        const Vec2 a = p.points[size_t(p.indices[t])], b = p.points[size_t(p.indices[t + 1])],
                   c = p.points[size_t(p.indices[t + 2])];
        const Vec2 ua = p.uvs[size_t(p.indices[t])], ub = p.uvs[size_t(p.indices[t + 1])],
                   uc = p.uvs[size_t(p.indices[t + 2])];
        // The small slack keeps a centre on the edge shared by two triangles from being lost to
        // rounding in both, which would leave a pinhole.
        each_pixel_of(a, b, c, ox, oy, 1e-4f, [&](int x, int y, float w0, float w1, float w2) {
            const float u = w0 * ua.x + w1 * ub.x + w2 * uc.x;
            const float v = w0 * ua.y + w1 * ub.y + w2 * uc.y;
            // A uv of 1 lands one past the last texel, and the slack can push it slightly below 0
            // or above 1. With a width of 64, u = 1 gives 64, which is clamped to 63.
            const int tx = std::clamp(int(u * float(tex.width())), 0, tex.width() - 1);
            const int ty = std::clamp(int(v * float(tex.height())), 0, tex.height() - 1);
            const Color s = tex.pixel(tx, ty);
            blend(out, x, y, s, float(s.a) / 255.0f);
        });
    }
}

// The shadow triangles, united into one mask and laid once at half alpha.
void draw_shadow(Image& out, const WorldPiece& p, float ox, float oy) {
    // Shade holds the shadow's corners and is read with the piece's own indices, so when not empty
    // it needs a point for each index used.
    if (p.shade.empty()) return;
    // The mask is as large as the canvas, so both share the same coordinates. Marking a pixel
    // twice changes nothing, whereas blending overlapping triangles directly would darken it
    // twice: two layers at 0.4 cover 0.64.
    Image mask = Image::make(out.width(), out.height(), PixelFormat::GREY8);
    for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
        const Vec2 a = p.shade[size_t(p.indices[t])], b = p.shade[size_t(p.indices[t + 1])],
                   c = p.shade[size_t(p.indices[t + 2])];
        each_pixel_of(a, b, c, ox, oy, 0.0f,
                      [&](int x, int y, float, float, float) { mask.set_grey(x, y, 255); });
    }
    for (int y = 0; y < out.height(); y++)
        for (int x = 0; x < out.width(); x++)
            if (mask.grey(x, y)) blend(out, x, y, Color{20, 16, 30, 255}, 0.4f);
}

// Lays the part `from` of a page with its top left corner at (dx, dy). Each pixel is blended by
// its own alpha, so the clear parts of fringes and tufts leave the ground below visible.
void blit_region(Image& out, const Image& page, const Rect& from, int dx, int dy) {
    for (int y = 0; y < from.h; y++) {
        for (int x = 0; x < from.w; x++) {
            const Color s = page.pixel(from.x + x, from.y + y);
            blend(out, dx + x, dy + y, s, float(s.a) / 255.0f);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string out_path = "world_sheet.png";
    std::string data = GAME_SOURCE_DIR;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else {
            out_path = a;
        }
    }
    const std::string user = (std::filesystem::temp_directory_path() / "world_sheet_user").string();
    const Paths paths(data, user);
    std::unique_ptr<ItemCatalog> items = ItemCatalog::load_from(paths);
    if (!items) return 1;
    std::unique_ptr<ArtCatalog> art = ArtCatalog::load_world_without_plates(*items, paths, {});
    if (!art) return 1;
    WorldCover cover = WorldCover::load_from(paths);
    if (!cover.problem.empty()) std::fprintf(stderr, "cover: %s\n", cover.problem.c_str());

    // The patch: ground ids by tile, and pieces (item id) standing on some tiles.
    const char* rows[] = {
        "gggggggggmmmmmssss",  //
        "gggggggggmmmmsssss",  //
        "ggggeeeggmmmssssww",  //
        "gggeeeeegggsssswWW",  //
        "gggeeeeggggsssswWW",  //
        "ggggeegggggssssswW",  //
        "gggggggbbbggssssww",  //
        "ggggggbbbbbgggssss",  //
        "cccccgggbbggggssss",  //
        "cccccggggggggsssss",  //
    };
    // Each letter used in the rows must have an entry here, since the lookup by at() throws for a
    // missing one.
    const std::map<char, int> ground = {{'g', 100}, {'m', 101}, {'e', 102}, {'s', 103},
                                        {'w', 107}, {'W', 108}, {'b', 109}, {'c', 111}};
    // The width is taken from the first row alone, so all rows must be equally long. The patch is
    // 18 by 10 tiles, or 576 by 320 pixels.
    const int W = int(std::strlen(rows[0])), H = int(std::size(rows));
    std::vector<std::pair<Position, int>> standing = {
        {{2, 1, 7}, 400},  {{6, 1, 7}, 402}, {{7, 2, 7}, 402},  {{1, 5, 7}, 401}, {{12, 1, 7}, 406},
        {{14, 5, 7}, 407}, {{9, 5, 7}, 404}, {{10, 8, 7}, 403}, {{4, 6, 7}, 405}, {{5, 6, 7}, 405},
        {{0, 7, 7}, 300},  {{1, 7, 7}, 300}, {{2, 7, 7}, 300},  {{3, 7, 7}, 302}, {{3, 8, 7}, 301},
        {{3, 9, 7}, 301},  {{8, 9, 7}, 411}, {{16, 8, 7}, 406}, {{12, 7, 7}, 404}};
    const int sheet_w = W * TILE;
    std::vector<const ArtCatalog::ItemArt*> modelled;
    for (const ArtCatalog::ItemArt* a : art->all_art())
        if (!a->models.empty()) modelled.push_back(a);
    // Each piece below the patch gets a cell of 96 by 112 pixels, so 576 pixels hold 6 in a row.
    // The row count is rounded up: 7 pieces give (7 + 5) / 6 = 2 rows.
    const int per_row = sheet_w / 96;
    const int strip_rows = int((modelled.size() + size_t(per_row) - 1) / size_t(per_row));
    Image out = Image::make(sheet_w, H * TILE + strip_rows * 112 + 8, PixelFormat::RGBA8,
                            Color{34, 26, 28, 255});

    // Places outside the patch repeat its nearest edge tile. An edge tile thus meets its own
    // material beyond the border and gets no straight fringe there.
    auto id_at = [&](int x, int y) {
        x = std::clamp(x, 0, W - 1);
        y = std::clamp(y, 0, H - 1);
        return ground.at(rows[y][x]);
    };
    // Ground, then fringes of higher neighbours.
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            const ArtCatalog::ItemArt* g = art->art_of(id_at(x, y));
            // Only the corner of the returned place on the page is used; the size is fixed at one
            // tile.
            const RectF r = g->ground_at({x, y, 7});
            blit_region(out, art->pages[size_t(g->ground_page)]->image(),
                        Rect{int(r.x), int(r.y), 32, 32}, x * TILE, y * TILE);
        }
    }
    // A second pass over the whole patch, because a fringe may only be laid on ground that is
    // already there.
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            const ArtCatalog::ItemArt* here = art->art_of(id_at(x, y));
            // The neighbour's art if its fringe should spread onto this tile, else null: it must
            // rank strictly higher and have a fringe page. Two tiles of equal rank therefore leave
            // each other alone.
            auto higher = [&](int dx, int dy) -> const ArtCatalog::ItemArt* {
                const ArtCatalog::ItemArt* n = art->art_of(id_at(x + dx, y + dy));
                if (n->ground_rank <= here->ground_rank || n->fringe_page < 0) return nullptr;
                // A set bit n in hard_ranks means that ground of rank n meets this one with a hard
                // edge; rank 3 is tested with the mask 8.
                if (here->hard_ranks & (1u << n->ground_rank)) return nullptr;
                return n;
            };
            // The fringe is cut from the higher neighbour's page but lies at an offset from this
            // tile's corner, which depends on the side and on how far that fringe reaches.
            auto draw = [&](const ArtCatalog::ItemArt* n, int side) {
                const Rect strip = n->fringe_at({x, y, 7}, side);
                const WorldGround::Step place = WorldGround::fringe_place(side, n->fringe_reach);
                blit_region(out, art->pages[size_t(n->fringe_page)]->image(), strip,
                            x * TILE + place.x, y * TILE + place.y);
            };
            for (int side = 0; side < WorldGround::FIRST_CORNER; side++) {
                const auto s = WorldGround::SIDES[size_t(side)];
                if (const ArtCatalog::ItemArt* n = higher(s.x, s.y)) draw(n, side);
            }
            // A corner depends on the two straight neighbours beside it, compared by art pointer,
            // so another higher material does not count as the same. If both match the diagonal
            // one, their fringes meet in an inner corner; if neither does, only the tip is drawn.
            // With just one match nothing is added, as that side already has its straight fringe.
            for (int side = WorldGround::FIRST_CORNER; side < WorldGround::FIRST_TURN; side++) {
                const auto s = WorldGround::SIDES[size_t(side)];
                const ArtCatalog::ItemArt* n = higher(s.x, s.y);
                if (!n) continue;
                const bool a = higher(s.x, 0) == n, b = higher(0, s.y) == n;
                if (a && b) {
                    draw(n, side + 4);  // the inner corner of two straight fringes
                } else if (!a && !b) {
                    draw(n, side);
                }
            }
        }
    }
    // Tufts on the tiles that grow them, then the pieces with their shadows.
    const std::vector<Thing> none;
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            // Without a loaded cover there are no tufts to draw; the rest of the sheet is still
            // made.
            if (!cover.problem.empty()) break;
            Item ground_item(*items->get_type(id_at(x, y)));
            // The stack holds the ground alone, so the pieces standing on the patch are not passed
            // to the tuft choice.
            std::vector<Thing> stack = {Thing(std::make_shared<Item>(ground_item))};
            const std::vector<float> tufts = cover.tufts_on({x, y, 7}, stack, [&](int id) {
                const ArtCatalog::ItemArt* a = art->art_of(id);
                return a && a->blends_away;
            });
            const Image& sheet = cover.tuft_texture->image();
            const int cw = cover.tuft_cell.first, ch = cover.tuft_cell.second;
            // Tufts come as four numbers each: x and y within the tile, then the column and row of
            // the picture in the tuft sheet. The picture is centred on x and its bottom edge lies
            // 2 pixels below y.
            for (size_t i = 0; i + 3 < tufts.size(); i += 4) {
                const int px = x * TILE + int(tufts[i]) - cw / 2;
                const int py = y * TILE + int(tufts[i + 1]) - ch + 2;
                blit_region(out, sheet,
                            Rect{int(tufts[i + 2]) * cw, int(tufts[i + 3]) * ch, cw, ch}, px, py);
            }
        }
    }
    // Pieces further down and to the right come later and cover those behind them: the one at (7,
    // 2), with sum 9, is drawn after the one at (6, 1), with sum 7.
    std::sort(standing.begin(), standing.end(), [](const auto& a, const auto& b) {
        return a.first.x + a.first.y < b.first.x + b.first.y;
    });
    // All shadows are laid before any piece, so that a shadow falls on the ground and never
    // darkens a neighbouring piece.
    for (const auto& [pos, id] : standing) {
        const WorldPiece* p = art->art_of(id)->model_at(pos);
        if (!p) continue;
        // A piece's rect is measured from the bottom right corner of its tile, hence the + 1 on
        // both axes.
        const float ox = float((pos.x + 1) * TILE) + p->rect.x;
        const float oy = float((pos.y + 1) * TILE) + p->rect.y;
        draw_shadow(out, *p, ox, oy);
    }
    for (const auto& [pos, id] : standing) {
        const WorldPiece* p = art->art_of(id)->model_at(pos);
        if (!p) continue;
        draw_piece(out, *p, float((pos.x + 1) * TILE) + p->rect.x,
                   float((pos.y + 1) * TILE) + p->rect.y);
    }
    // Every piece alone, on a plain sand-coloured ground, origin marked by its tile.
    int i = 0;
    for (const ArtCatalog::ItemArt* a : modelled) {
        // There is a first model, because only art with a non-empty list was gathered in modelled.
        const WorldPiece& p = *a->models.front();
        const int cx = (i % per_row) * 96, cy = H * TILE + 8 + (i / per_row) * 112;
        // The ground fills 92 by 104 pixels of the cell, which leaves gaps of 4 and 8 pixels to
        // the next ones.
        for (int y = 0; y < 104; y++)
            for (int x = 0; x < 92; x++) out.set_pixel(cx + x, cy + y, Color{96, 88, 72, 255});
        // The marker tile sits low and to the right, ending at 88 by 96 within the cell, so most
        // of the room is above and to the left of the piece's origin.
        const int tx = cx + 56, ty = cy + 64;
        for (int y = 0; y < TILE; y++)
            for (int x = 0; x < TILE; x++) blend(out, tx + x, ty + y, Color{120, 110, 90, 255}, 1);
        draw_shadow(out, p, float(tx + TILE) + p.rect.x, float(ty + TILE) + p.rect.y);
        draw_piece(out, p, float(tx + TILE) + p.rect.x, float(ty + TILE) + p.rect.y);
        i++;
    }
    std::string error;
    if (!Png::save(out, out_path, &error)) {
        std::fprintf(stderr, "world_sheet: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", out_path.c_str());
    return 0;
}
