/*
 * Turns a table of item models into flat textured triangles with shadows and hands them to the art
 * catalog. The table is checked in full first; then the pieces come from one of three sources: the
 * shipped record, the cache record, or flattening the model files. Both records share one layout,
 * written and read back by the two record functions, and an empty set of pieces stands for a miss
 * throughout. Sway is laid over the pieces afterwards, and only the last step links them to the
 * catalog, so an error before it leaves no piece linked.
 */
#include "content/world_pieces.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "content/art_catalog.h"
#include "content/data_files.h"
#include "content/json_numbers.h"
#include "engine/json.h"
#include "engine/mesh3d.h"
#include "engine/model3d.h"
#include "engine/scene3d.h"
#include "engine/text.h"

using engine::Json;
using engine::RectF;
using engine::Text;
using engine::Vec2;

// --- the cache record ---------------------------------------------------------------------

std::string WorldPiecesCopy::file_of(const engine::Paths& paths, std::string_view path) {
    return ContentCopy::file_of(paths, DIR, path);
}

// Each piece becomes a list of seven values whose order from_record repeats by position, so a
// change here needs the same change there and a new FORMAT_VERSION. Sway, foot, heights and index
// are left out, because load_into sets them on each load.
CopyValue WorldPiecesCopy::to_record(const Pieces& pieces) {
    // The models carry their pictures inside them, so the record keeps the pictures' pixels
    // (each once) rather than paths to read them from.
    std::map<const engine::Texture*, int> index_of;
    CopyValue pages = CopyValue::list();
    CopyValue stored = CopyValue::map();
    for (const auto& [name, piece] : pieces) {
        // Pictures are told apart by the address of their texture object, so pieces that share one
        // texture share one page, while equal pixels in two texture objects make two pages.
        const engine::Texture* t = piece->texture.get();
        auto found = index_of.find(t);
        if (found == index_of.end()) {
            // One pixel format for all pages lets the reader work out the expected byte count from
            // width and height alone.
            const engine::Image rgba = t->image().converted(engine::PixelFormat::RGBA8);
            pages.push(CopyValue::list(
                {CopyValue::integer(rgba.width()), CopyValue::integer(rgba.height()),
                 CopyValue::integer(ContentCopy::PIXELS_RGBA8),
                 CopyValue::bytes(std::string(reinterpret_cast<const char*>(rgba.data()),
                                              rgba.size_bytes()))}));
            // The map's size before the insertion equals the position of the page just pushed: the
            // first picture gets 0, the next new one 1.
            found = index_of.emplace(t, int(index_of.size())).first;
        }
        stored.set(name, CopyValue::list({CopyValue::integer(found->second),
                                          CopyValue::rect(piece->rect),
                                          CopyValue::rect(piece->region),
                                          CopyValue::points(piece->points),
                                          CopyValue::points(piece->uvs),
                                          CopyValue::ints(piece->indices),
                                          CopyValue::points(piece->shade)}));
    }
    CopyValue record = CopyValue::map();
    record.set("pages", std::move(pages));
    record.set("pieces", std::move(stored));
    return record;
}

// The result is all or nothing: one bad page or piece discards the whole record, so a caller gets
// either the full stored set or an empty map. Pages are rebuilt first because each piece refers to
// its texture by page number.
WorldPiecesCopy::Pieces WorldPiecesCopy::from_record(CopyValue& record) {
    using Kind = CopyValue::Kind;
    CopyValue* pages = record.find("pages");
    const CopyValue* stored = record.find("pieces");
    if (!pages || !pages->is(Kind::LIST) || !stored || !stored->is(Kind::MAP)) return {};
    std::vector<std::shared_ptr<engine::Texture>> textures;
    for (CopyValue& page : pages->list_ref()) {
        const CopyValue::List& l = page.as_list();
        if (l.size() != 4 || !l[0].is(Kind::INT) || !l[1].is(Kind::INT) ||
            l[2].as_int() != ContentCopy::PIXELS_RGBA8 || !l[3].is(Kind::BYTES)) {
            return {};
        }
        const int64_t w = l[0].as_int(), h = l[1].as_int();
        const std::string& bytes = l[3].as_text();
        // The sides are bounded before they are multiplied, which keeps the product from
        // overflowing. Four bytes per pixel are expected, so a page of 16 by 8 must carry exactly
        // 512 bytes.
        if (w < 1 || h < 1 || w > engine::Image::MAX_SIDE || h > engine::Image::MAX_SIDE ||
            bytes.size() != size_t(w) * size_t(h) * 4) {
            return {};
        }
        textures.push_back(std::shared_ptr<engine::Texture>(engine::Texture::from_image(
            engine::Image::from_bytes(int(w), int(h), engine::PixelFormat::RGBA8,
                                      reinterpret_cast<const uint8_t*>(bytes.data()),
                                      bytes.size()))));
    }
    Pieces out;
    for (const CopyValue::Member& m : stored->members()) {
        const CopyValue::List& l = m.second.as_list();
        if (l.size() != 7 || !l[0].is(Kind::INT) || !l[1].is(Kind::RECT) ||
            !l[2].is(Kind::RECT) || !l[3].is(Kind::POINTS) || !l[4].is(Kind::POINTS) ||
            !l[5].is(Kind::INTS) || !l[6].is(Kind::POINTS)) {
            return {};
        }
        const int64_t texture = l[0].as_int();
        const auto& points = l[3].as_points();
        const auto& indices = l[5].as_ints();
        const auto& shade = l[6].as_points();
        // Points and uvs run in parallel, one uv per point, and a shadow has either no points or
        // one for each point, since the same indices serve both shapes. Indices come in threes, so
        // a count such as 7 is refused.
        if (texture < 0 || size_t(texture) >= textures.size() || points.empty() ||
            l[4].as_points().size() != points.size() || indices.size() % 3 != 0 ||
            (!shade.empty() && shade.size() != points.size())) {
            return {};
        }
        // With 4 points only the indices 0 to 3 pass, so code that draws the piece can look up
        // points, uvs and shade without testing again.
        for (int32_t i : indices) {
            if (i < 0 || size_t(i) >= points.size()) return {};
        }
        auto piece = std::make_shared<WorldPiece>();
        // Pieces with the same page number share one texture object again, as they did when the
        // record was made.
        piece->texture = textures[size_t(texture)];
        piece->rect = l[1].as_rect();
        piece->region = l[2].as_rect();
        piece->points = points;
        piece->uvs = l[4].as_points();
        piece->indices = indices;
        piece->shade = shade;
        out.emplace(m.first, std::move(piece));
    }
    return out;
}

// A copy that cannot be read and one whose parts disagree both come back empty, which load_into
// answers by flattening the models again.
WorldPiecesCopy::Pieces WorldPiecesCopy::read(const engine::Paths& paths, std::string_view path,
                                              std::string_view key) {
    CopyRead read = ContentCopy::read(file_of(paths, path), FORMAT_VERSION, key);
    if (!read.ok()) return {};
    return from_record(read.record);
}

// Nothing is flattened in place of a failed read here: load_into reports an empty result as an
// error.
WorldPiecesCopy::Pieces WorldPiecesCopy::read_packaged(const engine::Paths& paths) {
    CopyRead read = ContentCopy::read(paths.data(SHIPPED_PATH), FORMAT_VERSION, "");
    if (!read.ok()) return {};
    return from_record(read.record);
}

// The return value tells whether the copy was written. load_into does not look at it, since the
// pieces are already in memory and a lost cache costs only another flattening.
bool WorldPiecesCopy::write(const engine::Paths& paths, const Pieces& pieces,
                            std::string_view path, std::string_view key) {
    return ContentCopy::write(file_of(paths, path), FORMAT_VERSION, key, to_record(pieces));
}

// --- the pieces -----------------------------------------------------------------------------

namespace {

// An empty result means the name cannot be used: it is empty or DataFiles::is_safe refuses it.
// Both the flattening and the list of files for the cache key go through this, so they agree on
// which names have a file.
std::string model_path(std::string_view name) {
    if (name.empty() || !DataFiles::is_safe(name)) return "";
    return std::string(WorldPieces::MODELS_DIR) + std::string(name);
}

// Grows a rectangle from its first point to hold every point.
RectF bounds_of(const std::vector<Vec2>& points) {
    // Without points there is no first point to start from, so a default rectangle is returned.
    if (points.empty()) return {};
    float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (const Vec2& p : points) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // The far corner is turned into a size: points (-16, 8) and (16, 40) give x -16, y 8, width 32
    // and height 32.
    return {x0, y0, x1 - x0, y1 - y0};
}

// One checked line of the table, held back until the pieces exist. The art pointer belongs to the
// catalog, so the entry must not outlive it.
struct TableEntry {
    std::string key;
    ArtCatalog::ItemArt* art = nullptr;
    std::vector<std::string> models;  // variant by variant, phase by phase
};

// The model names of one entry when it mirrors its item art; nothing otherwise.
std::optional<std::vector<std::string>> models_of(const Json& v, const ArtCatalog::ItemArt& art) {
    if (!v.is_object()) return std::nullopt;
    using By = ArtCatalog::ItemArt::By;
    // An entry without "by" counts as "x", and must then match an art that also varies by x.
    By by = By::X;
    if (const Json* b = v.find("by")) {
        if (!b->is_string()) return std::nullopt;
        const std::string& s = b->as_string();
        if (s == "x") {
            by = By::X;
        } else if (s == "y") {
            by = By::Y;
        } else if (s == "xy") {
            by = By::XY;
        } else {
            return std::nullopt;
        }
    }
    // The names are later matched to the flat art by position alone, so a different way of
    // choosing variants would show the wrong model.
    if (by != art.by) return std::nullopt;
    // The phase time may be left out, but when given it has to equal the art's own.
    if (const Json* ms = v.find("phase_ms")) {
        if (!ms->is_number() || ms->as_real() != art.phase_ms) return std::nullopt;
    }
    std::vector<Json> variants;
    // "piece" is the short form for a single variant and wins when both keys are present.
    if (const Json* one = v.find("piece")) {
        variants.push_back(*one);
    } else if (const Json* many = v.find("pieces")) {
        if (!many->is_array()) return std::nullopt;
        variants = many->elements();
    } else {
        return std::nullopt;
    }
    if (int(variants.size()) != art.variants()) return std::nullopt;
    std::vector<std::string> out;
    for (const Json& variant : variants) {
        // A bare name will do for a variant when the art has one phase; otherwise the variant must
        // be an array with exactly one name per phase. Two variants of three phases give six
        // names, with variant 1, phase 2 at position 1 * 3 + 2 = 5.
        if (variant.is_string() && art.phases == 1) {
            out.push_back(variant.as_string());
            continue;
        }
        if (!variant.is_array() || int(variant.size()) != art.phases) return std::nullopt;
        for (const Json& name : variant.elements()) {
            if (!name.is_string()) return std::nullopt;
            out.push_back(name.as_string());
        }
    }
    return out;
}

}  // namespace

// A table that does not load or has no "items" object gives an empty set. The format number is not
// looked at.
std::set<std::string> WorldPieces::items_of(const engine::Paths& paths, std::string_view path) {
    std::set<std::string> out;
    std::string ignored;
    const std::optional<Json> table = Json::load_file(paths.data(path), &ignored);
    if (!table || !table->is_object() || !(*table)["items"].is_object()) return out;
    for (const Json::Member& m : (*table)["items"].members()) out.insert(m.first);
    return out;
}

// Each requirement that fails gives null, so the caller decides whether a missing piece is an
// error. The model must have a mesh node found under BODY with exactly one surface, because a
// piece has room for one texture, and one uv per position.
std::shared_ptr<WorldPiece> WorldPieces::piece_of(const engine::Paths& paths,
                                                  std::string_view model_name, bool frontal) {
    const std::string relative = model_path(model_name);
    if (relative.empty()) return nullptr;
    const std::string file = paths.data(relative);
    if (!engine::Files::exists(file)) return nullptr;
    engine::ModelResult read = engine::ModelFile::load(file);
    if (!read.ok() || !read.model->root) return nullptr;
    const engine::Node3D* body = read.model->root->find(BODY);
    // The kind test is what makes the cast below valid.
    if (!body || body->kind() != engine::Node3D::Kind::MESH) return nullptr;
    const auto* instance = static_cast<const engine::MeshInstance3D*>(body);
    const std::shared_ptr<engine::Mesh>& mesh = instance->mesh();
    if (!mesh || mesh->surface_count() != 1) return nullptr;
    const engine::Surface& surface = mesh->surface(0);
    const engine::MeshArrays& arrays = surface.arrays;
    if (!surface.material || !surface.material->albedo || arrays.positions.empty() ||
        arrays.uvs.size() != arrays.positions.size() || !arrays.problem().empty()) {
        return nullptr;
    }
    auto piece = std::make_shared<WorldPiece>();
    // The piece shares ownership of the picture, which therefore stays alive after the loaded
    // model is gone.
    piece->texture = surface.material->albedo;
    for (const auto& uv : arrays.uvs) piece->uvs.push_back({uv.x, uv.y});
    // A mesh without indices lists its corners triangle by triangle, so consecutive threes are
    // numbered here. Leftover corners make no triangle: 7 positions give two triangles.
    if (arrays.indices.empty()) {
        for (size_t i = 0; i + 2 < arrays.positions.size(); i += 3) {
            piece->indices.insert(piece->indices.end(),
                                  {int32_t(i), int32_t(i + 1), int32_t(i + 2)});
        }
    } else {
        for (uint32_t i : arrays.indices) {
            if (i >= arrays.positions.size()) return nullptr;
            piece->indices.push_back(int32_t(i));
        }
    }
    bool stands = false;
    for (const engine::Vec3& v : arrays.positions) {
        // Height moves a point left and up by the same amount, which gives the oblique view. A
        // corner at x 1, y 0.5, z 1 lands on (0.5 * 32, 0.5 * 32) = (16, 16).
        piece->points.push_back({(v.x - v.y) * TILE, (v.z - v.y) * TILE});
        // As a float, 0.05 is slightly more than the double 0.05, so without the cast a corner
        // exactly at that height would count as standing.
        if (v.y > float(LYING)) stands = true;  // in the model's own precision
    }
    // The bounds have to be taken before the shift below, and the shadow needs them too. They
    // cover the figure's points alone, so shadow points may lie outside the rectangle or have
    // negative coordinates.
    piece->rect = bounds_of(piece->points);
    for (Vec2& p : piece->points) {
        p.x -= piece->rect.x;
        p.y -= piece->rect.y;
    }
    if (stands) {
        // The shadow of a corner slides along the ground in proportion to its height. With x 1, z
        // 1 and height 0.5, it falls at ((1 + 0.55 * 0.5) * 32, (1 + 0.3 * 0.5) * 32) = (40.8,
        // 36.8) before the shift. For a frontal model the lean is taken off first, so x becomes (1
        // - 0.45 * 0.5) * 32 = 24.8 and y stays the same.
        const double fall_x = frontal ? SUN_X - FRONTAL_LEAN_X : SUN_X;
        const double fall_y = frontal ? SUN_Y - FRONTAL_LEAN_Y : SUN_Y;
        for (const engine::Vec3& v : arrays.positions) {
            piece->shade.push_back({float((v.x + fall_x * v.y) * TILE) - piece->rect.x,
                                    float((v.z + fall_y * v.y) * TILE) - piece->rect.y});
        }
    }
    std::vector<Vec2> uvs = piece->uvs;
    const RectF uv_bounds = bounds_of(uvs);
    const float tw = float(piece->texture->width()), th = float(piece->texture->height());
    // Uvs are fractions of the picture, so they are scaled to pixels: u from 0.25 to 0.75 on a
    // picture 64 wide gives x 16 and width 32.
    piece->region = {uv_bounds.x * tw, uv_bounds.y * th, uv_bounds.w * tw, uv_bounds.h * th};
    return piece;
}

std::string WorldPieces::load_into(ArtCatalog& art, const ItemCatalog& items,
                                   const engine::Paths& paths, const Options& options) {
    (void)items;
    const std::string path(options.path);
    std::string ignored;
    const std::optional<Json> root = Json::load_file(paths.data(path), &ignored);
    // The format must be right before anything else is read, since the meaning of the other keys
    // depends on it.
    if (!root || !root->is_object() || !(*root)["format"].is_number() ||
        (*root)["format"].as_real() != FORMAT_VERSION || !(*root)["items"].is_object()) {
        return Text::format("%s is not world pieces format %d", path, FORMAT_VERSION);
    }
    // Models listed here get the frontal shadow. The list may be absent, and elements that are not
    // strings are passed over.
    std::set<std::string> frontal;
    if (const Json* f = root->find("frontal")) {
        if (!f->is_array()) return Text::format("bad frontal list in %s", path);
        for (const Json& name : f->elements()) {
            if (name.is_string()) frontal.insert(name.as_string());
        }
    }

    std::vector<TableEntry> entries;
    std::vector<std::string> names;  // every model once, in the order first listed
    std::set<std::string> listed;
    for (const Json::Member& m : (*root)["items"].members()) {
        TableEntry entry;
        entry.key = m.first;
        char* end = nullptr;
        // The whole key must be a number from 0 to 65535. "1234" passes; "12a" stops at the
        // letter, an empty key has no digits, and "70000" is out of range. A number too big for
        // long is clamped by strtol and fails the range too.
        const long id = std::strtol(m.first.c_str(), &end, 10);
        const bool whole = !m.first.empty() && end && *end == '\0' && id >= 0 && id <= 65535;
        entry.art = whole ? art.art_for(int(id)) : nullptr;
        std::optional<std::vector<std::string>> models;
        // An art that already has models is refused, so a catalog whose arts were filled by an
        // earlier load cannot be filled twice.
        if (entry.art && entry.art->models.empty()) models = models_of(m.second, *entry.art);
        if (!models) return Text::format("bad entry %s in %s", m.first, path);
        entry.models = std::move(*models);
        for (const std::string& name : entry.models) {
            if (listed.insert(name).second) names.push_back(name);
        }
        entries.push_back(std::move(entry));
    }

    WorldPiecesCopy::Pieces pieces;
    if (options.packaged) {
        pieces = WorldPiecesCopy::read_packaged(paths);
        if (pieces.empty()) return Text::format("the game has no %s", WorldPiecesCopy::SHIPPED_PATH);
    } else {
        // Names without a usable path are left out of the key; they fail later, when the model is
        // flattened or linked.
        std::vector<std::string> written;
        for (const std::string& name : names) {
            const std::string file = model_path(name);
            if (!file.empty()) written.push_back(file);
        }
        const std::string key = ContentCopy::key_of(paths, path, written);
        // Shipping skips the cache, which leaves the set empty and so forces the flattening below.
        if (!options.ship) pieces = WorldPiecesCopy::read(paths, path, key);
        // A set that lacks a listed model was built from another table: flatten again.
        for (const std::string& name : names) {
            if (!pieces.count(name)) {
                pieces.clear();
                break;
            }
        }
        if (pieces.empty()) {
            // Outside shipping a model that fails does not stop the others, but the incomplete set
            // is not cached, so the next load tries again. The linking step at the end then
            // reports the missing name.
            bool every = true;
            for (const std::string& name : names) {
                std::shared_ptr<WorldPiece> p = piece_of(paths, name, frontal.count(name) > 0);
                if (p) {
                    pieces[name] = std::move(p);
                } else if (options.ship) {
                    return Text::format("the model %s of %s does not flatten", name, path);
                } else {
                    every = false;
                }
            }
            if (options.ship) {
                if (pieces.empty()) return Text::format("%s lists no model to ship", path);
                if (!ContentCopy::write(paths.data(WorldPiecesCopy::SHIPPED_PATH),
                                        WorldPiecesCopy::FORMAT_VERSION, key,
                                        WorldPiecesCopy::to_record(pieces))) {
                    return Text::format("cannot write %s", WorldPiecesCopy::SHIPPED_PATH);
                }
            } else if (every && !pieces.empty()) {
                WorldPiecesCopy::write(paths, pieces, path, key);
            }
        }
    }

    // The sway of swaying models, set after the cache so that it is never stored.
    if (const Json* sway = root->find("sway")) {
        if (!sway->is_object()) return Text::format("%s in %s", std::string("bad sway table"), path);
        for (const Json::Member& m : sway->members()) {
            auto found = pieces.find(m.first);
            // Sway may be given only to a model that has a piece, so a misspelt name is reported
            // rather than ignored.
            if (found == pieces.end()) {
                return Text::format("%s in %s", Text::format("sway of %s, no piece", m.first), path);
            }
            const Json& v = m.second;
            if (!v.is_object() || !v["sway"].is_number() || !(v["sway"].as_real() >= 0) ||
                !JsonNumbers::is_pair(v["pivot_px"])) {
                return Text::format("%s in %s", Text::format("bad sway of %s", m.first), path);
            }
            WorldPiece& p = *found->second;
            p.sway_px = float(JsonNumbers::real(v["sway"]));
            // The pivot is measured from a point one tile left of and above the pieces' origin,
            // hence the TILE taken off before moving to the piece's own corner. A pivot of (40,
            // 60) with the rectangle at (-8, -12) gives a foot at (16, 40).
            p.foot = {float(JsonNumbers::real(v["pivot_px"].at(0))) - TILE - p.rect.x,
                      float(JsonNumbers::real(v["pivot_px"].at(1))) - TILE - p.rect.y};
            p.heights.clear();
            // The share falls evenly from 1 at the top edge to 0 at the foot: with the foot at 40,
            // a point at 10 gets 0.75. Points below the foot are clamped to 0 and stay still, and
            // a foot at or above the top edge gives 0 throughout, which also avoids dividing by 0.
            for (const Vec2& point : p.points) {
                p.heights.push_back(p.foot.y > 0 ? std::clamp(1 - point.y / p.foot.y, 0.0f, 1.0f)
                                                 : 0.0f);
            }
        }
    }

    for (TableEntry& entry : entries) {
        for (const std::string& name : entry.models) {
            auto found = pieces.find(name);
            if (found == pieces.end()) {
                return Text::format("no model %s of entry %s in %s", name, entry.key, path);
            }
            // A piece named by several entries joins the catalog's list once, at its first use,
            // and keeps that index. Each art still gets a pointer for every variant and phase,
            // repeats included, so positions match its flat art.
            if (found->second->index < 0) {
                found->second->index = int(art.models.size());
                art.models.push_back(found->second);
            }
            entry.art->models.push_back(found->second);
        }
    }
    return "";
}
