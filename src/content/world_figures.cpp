/*
 * Fills the item art catalog with figures and plates read from JSON tables and their pictures. A
 * figure becomes a quad hung from its foot point, listed both among the catalog's models and at
 * its item. Plates go through tables_of, which lists the tables, and load_plate, which checks one
 * table and hands over a finished Plate; the short Plate and Piece methods then answer what
 * belongs on a tile. Problems come back as text, empty for success, and the first one ends the
 * load, while what was added before it stays in the catalog.
 */
#include "content/world_figures.h"

#include <cmath>
#include <optional>

#include "content/art_catalog.h"
#include "content/data_files.h"
#include "content/json_numbers.h"
#include "engine/json.h"
#include "engine/png.h"
#include "engine/text.h"
#include "engine/texture.h"

using engine::Json;
using engine::Text;
using engine::Vec2;

namespace {

// Takes the whole key or nothing: "12a" is refused because the number ends early, "70000" because
// of the range. A number too long for strtol comes back as the largest or smallest long and fails
// the range check too.
std::optional<int> item_key(const std::string& key) {
    char* end = nullptr;
    const long id = std::strtol(key.c_str(), &end, 10);
    if (key.empty() || !end || *end != '\0' || id < 0 || id > 65535) return std::nullopt;
    return int(id);
}

// Entries that are no numbers are left out, and repeated ids count once.
std::set<int> ids_of(const Json& list) {
    std::set<int> out;
    for (const Json& v : list.elements()) {
        if (v.is_number()) out.insert(int(JsonNumbers::whole(v)));
    }
    return out;
}

bool is_position(const Json& v) {
    return v.is_array() && v.size() == 3 && v.at(0).is_number() && v.at(1).is_number() &&
           v.at(2).is_number();
}

// Reads three entries without checking them, so is_position has to be asked first.
Position position_of(const Json& v) {
    return {int(JsonNumbers::whole(v.at(0))), int(JsonNumbers::whole(v.at(1))),
            int(JsonNumbers::whole(v.at(2)))};
}

}  // namespace

// --- figures --------------------------------------------------------------------------------

std::shared_ptr<WorldPiece> WorldFigures::piece_of(std::shared_ptr<engine::Texture> texture,
                                                   Vec2 foot, float scale) {
    auto piece = std::make_shared<WorldPiece>();
    // The texture is read here, so it must not be null.
    const float w = float(texture->width()), h = float(texture->height());
    piece->region = {0, 0, w, h};
    const float half = TILE / 2.0f;
    // The foot lands at (-16, -16) whatever the picture's size: 64 by 96 px with foot (32, 90) at
    // scale 0.5 gives x = -16 - 16 = -32, y = -16 - 45 = -61 and a size of 32 by 48.
    piece->rect = {-half - foot.x * scale, -half - foot.y * scale, w * scale, h * scale};
    // Corners count from the rect's own top-left corner and run in the same order as the uvs, so
    // QUAD makes the triangles 0-1-2 and 0-2-3, which share a diagonal.
    piece->points = {{0, 0}, {piece->rect.w, 0}, {piece->rect.w, piece->rect.h}, {0, piece->rect.h}};
    piece->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    piece->indices.assign(std::begin(QUAD), std::end(QUAD));
    piece->texture = std::move(texture);
    return piece;
}

std::string WorldFigures::load_into(ArtCatalog& art, const ItemCatalog& items,
                                    const engine::Paths& paths, std::string_view path_view) {
    (void)items;
    const std::string path(path_view);
    std::string ignored;
    const std::optional<Json> root = Json::load_file(paths.data(path), &ignored);
    // A px_per_tile of 0 or less (or beyond any picture) gives no scale: refused with the table.
    const double px_per_tile = root && root->is_object() ? JsonNumbers::real((*root)["px_per_tile"]) : 0;
    if (!root || !root->is_object() || !(*root)["format"].is_number() ||
        (*root)["format"].as_real() != FORMAT || !(*root)["px_per_tile"].is_number() ||
        !(*root)["items"].is_object() || !(px_per_tile > 0) ||
        px_per_tile > WorldPlates::MAX_PX_PER_TILE) {
        return Text::format("%s is not a world figures table of format %d", path, FORMAT);
    }
    // World px for one picture px: a table of 128 px a tile gives 0.25.
    const float scale = float(TILE / px_per_tile);
    const std::string folder = engine::Files::parent(path);
    for (const Json::Member& m : (*root)["items"].members()) {
        const std::optional<int> id = item_key(m.first);
        ArtCatalog::ItemArt* a = id ? art.art_for(*id) : nullptr;
        const Json& v = m.second;
        // An item that already has a model is refused, which also catches two keys of one id, such
        // as "5" and "05".
        if (!a || !a->models.empty() || !v.is_object() || !v["picture"].is_string() ||
            !JsonNumbers::is_pair(v["foot_px"])) {
            return Text::format("bad figure %s in %s", m.first, path);
        }
        std::shared_ptr<engine::Texture> texture =
            DataFiles::texture_at(paths, DataFiles::relative_in(folder, v["picture"]));
        if (!texture) return Text::format("the figure %s in %s cannot be read", m.first, path);
        const Vec2 foot{float(JsonNumbers::real(v["foot_px"].at(0))),
                        float(JsonNumbers::real(v["foot_px"].at(1)))};
        std::shared_ptr<WorldPiece> piece = piece_of(std::move(texture), foot, scale);
        // Taken before the push, so the index is the piece's own place in art.models.
        piece->index = int(art.models.size());
        art.models.push_back(piece);
        a->models.push_back(piece);
    }
    return "";
}

// --- plates ---------------------------------------------------------------------------------

bool WorldPlates::Piece::shown_among(const std::vector<Thing>& things) const {
    if (shows_with.empty()) return true;
    for (const Thing& t : things) {
        if (t.is_item() && shows_with.count(t.item->type->id)) return true;
    }
    return false;
}

bool WorldPlates::Plate::holds(const Position& position) const {
    return position.z == z && tiles.contains(position.x, position.y);
}

// An id in `draws` counts at any position, one in `hides` only at its own tile. Whether the plate
// holds the position is not asked here.
bool WorldPlates::Plate::draws_item(const Position& position, int item_id) const {
    if (draws.count(item_id)) return true;
    auto found = hides.find(position);
    return found != hides.end() && found->second.count(item_id);
}

// Gives the tile's square in the plate picture, in picture px: with tiles from x 100 and 64 px a
// tile, x 102 begins at 128. A position off the plate gives a square off the picture, so holds
// comes first.
engine::Rect WorldPlates::Plate::region_of(const Position& position) const {
    return {(position.x - tiles.x) * px_per_tile, (position.y - tiles.y) * px_per_tile,
            px_per_tile, px_per_tile};
}

// An unusable list and one without entries both come back empty, and load_into reports either as a
// bad table.
std::vector<std::string> WorldPlates::tables_of(const engine::Paths& paths,
                                                std::string_view path_view) {
    std::vector<std::string> out;
    const std::string path(path_view);
    std::string ignored;
    const std::optional<Json> root = Json::load_file(paths.data(path), &ignored);
    if (!root || !root->is_object() || !(*root)["format"].is_number() ||
        (*root)["format"].as_real() != FORMAT || !(*root)["plates"].is_array()) {
        return out;
    }
    const std::string folder = engine::Files::parent(path);
    for (const Json& v : (*root)["plates"].elements()) {
        // An entry that would leave the data root names a table that is not there.
        const std::string table = DataFiles::relative_in(folder, v);
        // The refused entry stays in the list, marked, so that a message can name it; dropping it
        // would load the other plates as if nothing were wrong.
        out.push_back(table.empty() ? (v.is_string() ? v.as_string() : v.dump()) + " (refused)"
                                    : table);
    }
    return out;
}

// Builds the plate aside and gives it to the catalog last, so a failure leaves no half-read plate
// there, though pages pushed before the failure stay.
std::string WorldPlates::load_plate(ArtCatalog& art, const engine::Paths& paths,
                                    const std::string& path) {
    std::string ignored;
    const std::optional<Json> root =
        DataFiles::is_safe(path) ? Json::load_file(paths.data(path), &ignored) : std::nullopt;
    const auto bad = [&] { return Text::format("%s is not a world plate of format %d", path, FORMAT); };
    if (!root || !root->is_object() || !(*root)["format"].is_number() ||
        (*root)["format"].as_real() != FORMAT || !root->has("region") ||
        !root->has("px_per_tile") || !root->has("draws") || !root->has("pieces")) {
        return bad();
    }
    const Json& region = (*root)["region"];
    if (!region.is_array() || region.size() != size_t(REGION_KEYS)) return bad();
    for (const Json& v : region.elements()) {
        if (!v.is_number()) return bad();
    }
    // The region's numbers are x0, y0, x1, y1 and z. The ends are held in 64 bits so that the
    // sides are measured before anything is narrowed to int.
    const int64_t x0 = JsonNumbers::whole(region.at(0)), y0 = JsonNumbers::whole(region.at(1));
    const int64_t x1 = JsonNumbers::whole(region.at(2)), y1 = JsonNumbers::whole(region.at(3));
    const int64_t px = JsonNumbers::whole((*root)["px_per_tile"]);
    // Reversed ends, a plate wider than any map or no px a tile would make no plate to draw.
    if (x1 < x0 || y1 < y0 || x1 - x0 >= MAX_SIDE_TILES || y1 - y0 >= MAX_SIDE_TILES || px < 1 ||
        px > MAX_PX_PER_TILE || !(*root)["draws"].is_array() || !(*root)["pieces"].is_array()) {
        return bad();
    }
    auto plate = std::make_shared<Plate>();
    // Both ends belong to the plate, so x from 100 to 103 is 4 tiles.
    plate->tiles = {int(x0), int(y0), int(x1 - x0 + 1), int(y1 - y0 + 1)};
    plate->z = int(JsonNumbers::whole(region.at(4)));
    plate->px_per_tile = int(px);
    const std::string folder = engine::Files::parent(path);
    // A plate may go without a picture, and its page then stays -1. One that is given must fit
    // exactly, 256 px for 4 tiles of 64, because region_of cuts it by px_per_tile.
    if (const Json* picture = root->find("picture")) {
        std::shared_ptr<engine::Texture> texture =
            DataFiles::texture_at(paths, DataFiles::relative_in(folder, *picture));
        if (!texture || int64_t(texture->width()) != int64_t(plate->tiles.w) * px ||
            int64_t(texture->height()) != int64_t(plate->tiles.h) * px) {
            return Text::format("%s: its picture is not %d px a tile over its region", path,
                                plate->px_per_tile);
        }
        art.pages.push_back(std::move(texture));
        plate->page = int(art.pages.size()) - 1;
    }
    plate->draws = ids_of((*root)["draws"]);
    const float scale = float(TILE) / float(px);
    for (const Json& entry : (*root)["pieces"].elements()) {
        // Fetched before the checks so that their message can tell which piece failed.
        const std::string picture_name =
            entry["picture"].is_string() ? entry["picture"].as_string() : std::string("?");
        if (!entry.is_object() || !entry["picture"].is_string() || !is_position(entry["foot"]) ||
            !JsonNumbers::is_pair(entry["foot_px"]) || !entry["hides"].is_array()) {
            return Text::format("%s: the piece %s has no picture, foot, foot px or hides", path,
                                picture_name);
        }
        std::shared_ptr<engine::Texture> texture =
            DataFiles::texture_at(paths, DataFiles::relative_in(folder, entry["picture"]));
        const Position foot = position_of(entry["foot"]);
        if (!texture || !plate->holds(foot)) {
            return Text::format("%s: the piece %s cannot be read or stands outside the plate",
                                path, picture_name);
        }
        Piece piece;
        piece.region = {0, 0, float(texture->width()), float(texture->height())};
        // Brought from picture px to world px: at 64 px a tile, a picture 96 px wide is 48 wide in
        // the world.
        piece.size = {float(texture->width()) * scale, float(texture->height()) * scale};
        piece.foot = {float(JsonNumbers::real(entry["foot_px"].at(0))) * scale,
                      float(JsonNumbers::real(entry["foot_px"].at(1))) * scale};
        piece.shows_with = ids_of(entry["shows_with"]);
        art.pages.push_back(std::move(texture));
        piece.page = int(art.pages.size()) - 1;
        // Pieces that share a foot tile keep the table's order.
        plate->pieces[foot].push_back(std::move(piece));
        for (const Json& hide : entry["hides"].elements()) {
            if (!hide.is_object() || !is_position(hide["tile"]) || !hide["ids"].is_array()) {
                return Text::format("%s: the piece %s has no picture, foot, foot px or hides",
                                    path, picture_name);
            }
            const std::set<int> ids = ids_of(hide["ids"]);
            // Several pieces may hide things on the same tile, so their ids are joined instead of
            // replaced.
            plate->hides[position_of(hide["tile"])].insert(ids.begin(), ids.end());
        }
    }
    art.add_plate(std::move(plate));
    return "";
}

std::string WorldPlates::load_into(ArtCatalog& art, const engine::Paths& paths,
                                   std::string_view path) {
    const std::vector<std::string> tables = tables_of(paths, path);
    if (tables.empty()) {
        return Text::format("%s is not a world plates table of format %d", std::string(path), FORMAT);
    }
    for (const std::string& table : tables) {
        if (std::string problem = load_plate(art, paths, table); !problem.empty()) return problem;
    }
    return "";
}
