/*
 * Keeps painted tile records for a window round the camera and mirrors them in a tree of canvas
 * items: a group per floor, layers in it, diagonals in these and single tiles in the top layer.
 * invalidate and animate only mark tiles stale; flush repaints them, compares the new records with
 * the cached ones and lays again just the diagonals and tiles that differ. set_view chooses the
 * floors and the anchor that the window and the diagonal keys rest on, and rebuilds everything
 * when the floors change. The light plan is gathered from the same records and dropped when a
 * tile's light changes.
 */
#include "presentation/world/world_canvas.h"

#include <algorithm>
#include <cmath>

#include "presentation/world/light_map.h"

namespace {

// Floats per quad. As read below, 0 to 3 are the target rectangle, 4 to 7 the region of the page,
// 8 to 11 the colour from 0 to 1, and 12 the page, negative for a model piece.
constexpr int STRIDE = WorldPainter::STRIDE;
enum { LAYER_GROUND = 0, LAYER_BORDER = 1, LAYER_REST = 2 };

// The figures' shadow layer, blurred by a small Gaussian of "sigma" px and drawn as a soft
// black: where shadows overlap they do not darken further.
constexpr const char* FIGURE_SHADE_BODY = R"(
uniform float sigma;
// The Gaussian's 5 x 5 weights are the products of one row's: two exponentials a px, not 25.
void main() {
    vec2 px = 1.0 / u_texture_size;
    float s = max(sigma, 0.3);
    float k = -1.0 / (2.0 * s * s);
    float g1 = exp(k), g2 = exp(4.0 * k);
    float g[5] = float[5](g2, g1, 1.0, g1, g2);
    float sum = 0.0;
    for (int y = -2; y <= 2; y++) {
        float row = 0.0;
        for (int x = -2; x <= 2; x++)
            row += g[x + 2] * canvas_texel(v_uv + vec2(float(x), float(y)) * px).a;
        sum += g[y + 2] * row;
    }
    float side = 1.0 + 2.0 * (g1 + g2);
    float a = 0.42 * sum / (side * side);
    frag_color = vec4(0.0, 0.0, 0.0, a) * v_color.a;
}
)";

// A missing record counts as different, so a tile painted for the first time gets its ground and
// border laid.
bool same_quads(const TileDraw* a, const TileDraw* b, std::vector<float> TileDraw::*list) {
    if (!a || !b) return false;
    return a->*list == b->*list;
}

}  // namespace

// Appends a piece to the run, either itself or its shadow outline, which shares the texture
// coordinates. When points and coordinates differ in number nothing is added, not even the
// texture.
void WorldCanvas::ModelRun::add(const WorldPiece& piece, engine::Vec2 corner, bool shade) {
    const std::vector<engine::Vec2>& points = shade ? piece.shade : piece.points;
    if (points.size() != piece.uvs.size()) return;
    texture = piece.texture.get();
    // A piece numbers its vertices from 0, so its indices are shifted past those already in the
    // run: with 4 vertices there, index 2 becomes 6.
    const uint32_t base = uint32_t(vertices.size());
    for (size_t i = 0; i < points.size(); i++) {
        vertices.push_back({corner.x + points[i].x, corner.y + points[i].y, piece.uvs[i].x,
                            piece.uvs[i].y, {255, 255, 255, 255}});
    }
    for (int32_t index : piece.indices) {
        if (index >= 0 && size_t(index) < points.size()) indices.push_back(base + uint32_t(index));
    }
    // A triangle cut short by a bad index is dropped whole.
    indices.resize(indices.size() - (indices.size() % 3));
}

// The vertex colours of a swaying piece carry its wind values instead of a tint. They are written
// after add() has put white there, starting at the first vertex of this piece.
void WorldCanvas::ModelRun::add_swaying(const WorldPiece& piece, engine::Vec2 corner) {
    const size_t first = vertices.size();
    add(piece, corner, false);
    swaying = true;
    if (vertices.size() == first) return;  // not laid (a broken piece)
    const std::vector<engine::Color> wind = WorldSway::colours_of(piece, corner);
    for (size_t i = 0; i < wind.size() && first + i < vertices.size(); i++) vertices[first + i].color = wind[i];
}

// Draws the run and empties it, also when there was nothing to draw. The swaying flag is left
// standing for the caller to reset.
void WorldCanvas::ModelRun::emit(engine::CanvasItem& item, engine::Color colour) {
    if (!vertices.empty() && texture) {
        // Painting a swaying run in one colour would wipe out its wind values.
        if (!swaying)
            for (engine::Vertex2D& v : vertices) v.color = colour;
        item.triangles(texture, vertices, indices, engine::TextureFilter::NEAREST);
    }
    vertices.clear();
    indices.clear();
    texture = nullptr;
}

// The painter, the map and the root are kept by reference and must outlive the canvas; the
// destructor still removes items from the root.
WorldCanvas::WorldCanvas(WorldPainter& painter, const WorldMap& map,
                         std::vector<const engine::Texture*> pages, engine::CanvasItem& root)
    : _painter(painter), _map(map), _pages(std::move(pages)), _root(root) {
    // The shader has to come first, as the material is built on it. set_render_scale at the end
    // gives sigma its first value.
    _figure_shade_shader = std::make_unique<engine::Shader>(FIGURE_SHADE, FIGURE_SHADE_BODY);
    _figure_shade = std::make_unique<engine::Material>(*_figure_shade_shader);
    _figure_shade->sample_reach = 2;  // its 5 x 5 taps
    set_render_scale(1);
}

// The blur is measured in rendered px, so sigma grows with the scale and the shadow's edge keeps
// its width relative to a tile.
void WorldCanvas::set_render_scale(int scale) {
    _render_scale = scale;
    _figure_shade->set("sigma", float(32.0 * double(scale) * SHADE_BLUR_PER_TILE));
}

// Points round the origin, with half axes measured in tiles; the caller moves them to the figure's
// feet. The vertical axis uses a tile's height in world px, which is TILE divided by DEPTH_SCALE.
std::vector<engine::Vec2> WorldCanvas::contact_ellipse() {
    const double tile_x = WorldPainter::TILE;
    const double tile_y = WorldPainter::TILE / WorldPainter::DEPTH_SCALE;
    std::vector<engine::Vec2> points;
    for (int k = 0; k < CONTACT_CORNERS; k++) {
        const double angle = 2.0 * 3.14159265358979323846 * k / CONTACT_CORNERS;
        points.push_back({float(std::cos(angle) * CONTACT_HALF.x * tile_x),
                          float(std::sin(angle) * CONTACT_HALF.y * tile_y)});
    }
    return points;
}

// Draws the figure's own picture in black, stretched over the corners the painter gives, and a
// small ellipse where it stands. Strength scales the alpha of both.
void WorldCanvas::_figure_shadow(engine::CanvasItem& item, const TileDraw::Cast& cast,
                                 double strength) {
    // The target's height and the texture's sides are divisors below.
    if (!cast.texture || cast.target.h <= 0 || cast.texture->width() <= 0 ||
        cast.texture->height() <= 0) {
        return;
    }
    const engine::RectF cut = WorldPainter::shade_rect(cast.target, cast.stands, _render_scale);
    // When the target is cut, the same share of the picture is cut: with 48 of 64 px kept, a
    // region 64 high gives 48.
    const float kept_h = cast.region.h * cut.h / cast.target.h;
    const auto corners = WorldPainter::shade_corners(cut, cast.stands);
    // These texture corners are paired by index with shade_corners, so the two must run in the
    // same order.
    const engine::Vec2 quad[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const engine::Color black = {0, 0, 0, uint8_t(std::lround(255.0 * std::clamp(strength, 0.0, 1.0)))};
    const float tw = float(cast.texture->width()), th = float(cast.texture->height());
    std::vector<engine::Vertex2D> vertices;
    for (int i = 0; i < 4; i++) {
        vertices.push_back({corners[size_t(i)].x, corners[size_t(i)].y,
                            (cast.region.x + quad[i].x * cast.region.w) / tw,
                            (cast.region.y + quad[i].y * kept_h) / th, black});
    }
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    item.triangles(cast.texture, vertices, indices, engine::TextureFilter::NEAREST);
    const engine::Vec2 middle = {
        cast.stands.x + CONTACT_MIDDLE.x * float(WorldPainter::TILE),
        cast.stands.y + CONTACT_MIDDLE.y * float(WorldPainter::TILE / WorldPainter::DEPTH_SCALE)};
    std::vector<engine::Vec2> ellipse = contact_ellipse();
    for (engine::Vec2& v : ellipse) v = {v.x + middle.x, v.y + middle.y};
    const engine::Color contact = {0, 0, 0, uint8_t(std::lround(CONTACT_SHADE * std::clamp(strength, 0.0, 1.0)))};
    item.polygon(ellipse, std::span<const engine::Color>(&contact, 1));
}

WorldCanvas::~WorldCanvas() {
    free_items();
}

// ---- items ----

WorldCanvas::FloorItems& WorldCanvas::_floor(int z) {
    // Makes a floor's items on first use. The index falls as z grows, so deeper floors lie beneath
    // the ones above them.
    FloorItems& f = _floors[z];
    if (f.group) return f;
    f.group = &_root.add_child(MAX_Z - z);
    // Attachment order is the floor's drawing order: none of these has a draw index.
    f.unsent = &f.group->add_child();
    f.layers[LAYER_GROUND] = &f.group->add_child();
    f.layers[LAYER_BORDER] = &f.group->add_child();
    f.prints = &f.group->add_child();
    f.sun = &f.group->add_child();
    // Piece shadows drawn into one layer first, so where they overlap they do not darken further.
    f.sun->set_group(true, {SUN_MARGIN, nullptr});
    // The piece shadows are drawn solid black into the group, and this opacity alone decides how
    // dark they look.
    f.sun->set_opacity(SUN_SHADE);
    f.figure_sun = &f.group->add_child();
    // The blur material works on the whole layer, so the shadows of all figures on the floor are
    // softened and darkened together.
    f.figure_sun->set_group(true, {FIGURE_SUN_MARGIN, _figure_shade.get()});
    // Being a child of figure_sun, the shadows of the fallen get the same blur;
    // place_fallen_shades can clear them without touching those of standing figures.
    f.fallen_sun = &f.figure_sun->add_child();
    f.waves = &f.group->add_child();
    f.layers[LAYER_REST] = &f.group->add_child();
    // Above the rest layer, so that the faint copies of figures show over whatever hides them.
    f.seen = &f.group->add_child();
    f.effects = &f.group->add_child();
    f.shadow = &f.group->add_child();
    return f;
}

// A diagonal has one item in each of the three layers, all with the diagonal's number as index. So
// all ground of a floor lies under all its borders, and within a layer the diagonals with higher
// numbers come later.
WorldCanvas::Diagonal& WorldCanvas::_diagonal(const Key& key) {
    FloorItems& f = _floor(key.first);
    Diagonal& d = f.diagonals[key.second];
    if (!d.ground) {
        d.ground = &f.layers[LAYER_GROUND]->add_child(key.second);
        d.border = &f.layers[LAYER_BORDER]->add_child(key.second);
        d.rest = &f.layers[LAYER_REST]->add_child(key.second);
        // The tufts share the rest item with the tiles, whose index there is their y; the two
        // fixed indices set the tufts before and after them.
        d.tufts_behind = &d.rest->add_child(TUFTS_BEHIND_INDEX);
        d.tufts_ahead = &d.rest->add_child(TUFTS_AHEAD_INDEX);
        // The material is handed over once, when the diagonal's items are made.
        if (tuft_material) {
            d.tufts_behind->set_material(tuft_material);
            d.tufts_ahead->set_material(tuft_material);
        }
    }
    return d;
}

engine::CanvasItem& WorldCanvas::waves_item(int z) {
    return *_floor(z).waves;
}
engine::CanvasItem& WorldCanvas::prints_item(int z) {
    return *_floor(z).prints;
}
engine::CanvasItem& WorldCanvas::effects_item(int z) {
    return *_floor(z).effects;
}

// A floor without items counts as level 0, the same as a hidden one.
double WorldCanvas::level_of(int z) const {
    auto it = _floors.find(z);
    return it == _floors.end() || !it->second.group ? 0.0 : std::max(0.0, it->second.level);
}

// The number of a diagonal is shifted by 2 for each floor away from the anchor: with the anchor on
// floor 7, tile 10, 5 on floor 6 gets 15 - 2 = 13. Only the anchor's z enters, so the anchor may
// move in x and y while keys stay valid, but a new z needs a rebuild.
WorldCanvas::Key WorldCanvas::key_of(const Position& p) const {
    return {p.z, p.x + p.y - 2 * (_anchor.z - p.z)};
}

std::vector<Position> WorldCanvas::members_of(const Key& key) const {
    auto it = _members.find(key);
    return it == _members.end() ? std::vector<Position>() : it->second;
}

// Points into the cache, so it must not be held across a repaint or a forgotten tile.
const TileDraw* WorldCanvas::drawing_of(const Position& p) const {
    auto it = _cache.find(p);
    return it == _cache.end() ? nullptr : &it->second;
}

void WorldCanvas::place_fallen_shades(const std::vector<WorldPainter::FallenShade>& fallen) {
    // All floors are cleared first, since a floor that had fallen figures last time may have none
    // in the new list.
    for (auto& [z, f] : _floors) {
        if (f.fallen_sun) f.fallen_sun->clear();
    }
    // One on-screen tile in world px: the picture squashes world px vertically.
    const engine::Vec2 tile = {float(WorldPainter::TILE),
                               float(WorldPainter::TILE / WorldPainter::DEPTH_SCALE)};
    for (const WorldPainter::FallenShade& shade : fallen) {
        const Position& p = shade.tile;
        auto floor = _floors.find(p.z);
        // Sun shadows need a floor at or above SEA_FLOOR and open sky. A floor that has no items
        // yet is skipped, not made.
        if (floor == _floors.end() || !floor->second.fallen_sun || p.z > WorldMap::SEA_FLOOR ||
            _under_roof(p)) {
            continue;
        }
        engine::CanvasItem& item = *floor->second.fallen_sun;
        const double laid = std::clamp(shade.laid, 0.0, 1.0);
        const double left = std::clamp(shade.left, 0.0, 1.0);
        // While a figure goes down, its standing shadow gives way to the lying one: laid at 0.25
        // gives 0.75 and 0.25 of full strength. The factor left then fades both away.
        if (laid < 1) _figure_shadow(item, shade.cast, (1 - laid) * left);
        if (laid > 0 && shade.cast.texture) {
            const engine::RectF& t = shade.cast.target;
            const engine::RectF moved = {t.x + LAID_SHIFT.x * tile.x, t.y + LAID_SHIFT.y * tile.y,
                                         t.w, t.h};
            item.texture_rect(*shade.cast.texture, moved, shade.cast.region,
                              {0, 0, 0, uint8_t(std::lround(255.0 * laid * left))});
        }
    }
}

// Tile items are taken out while the floor groups that hold them still stand, and the groups go
// last. The cached records are not touched, so _rebuild clears these itself.
void WorldCanvas::free_items() {
    for (auto& [p, item] : _rest_items) {
        if (item && item->parent()) item->parent()->remove_child(*item);
    }
    _rest_items.clear();
    for (auto& [p, item] : _shade_items) {
        if (item && item->parent()) item->parent()->remove_child(*item);
    }
    _shade_items.clear();
    for (auto& [p, item] : _figure_shade_items) {
        if (item && item->parent()) item->parent()->remove_child(*item);
    }
    _figure_shade_items.clear();
    for (auto& [p, item] : _seen_items) {
        if (item && item->parent()) item->parent()->remove_child(*item);
    }
    _seen_items.clear();
    for (auto& [z, f] : _floors) {
        if (f.group) _root.remove_child(*f.group);
    }
    _floors.clear();
}

// ---- painting ----

void WorldCanvas::invalidate(const Position& p) {
    // Only a mark: nothing is painted before flush, and a tile marked several times is painted
    // once.
    _stale.insert(p);
}

// Marks the tile and its eight neighbours on the same floor.
void WorldCanvas::invalidate_around(const Position& p) {
    for (int dy = -1; dy <= 1; dy++) {
        for (int dx = -1; dx <= 1; dx++) _stale.insert({p.x + dx, p.y + dy, p.z});
    }
}

void WorldCanvas::_forget(const Position& p) {
    auto it = _cache.find(p);
    if (it == _cache.end()) return;
    // Everything that needs the record, such as its phase and key, is done before it is erased.
    if (it->second.phase_ms > 0) _animated[it->second.phase_ms].erase(p);
    const Key key = key_of(p);
    std::vector<Position>& m = _members[key];
    m.erase(std::remove(m.begin(), m.end(), p), m.end());
    _cache.erase(it);
    // The diagonal is laid again without the tile's quads, and _emit_rest takes away the tile's
    // own items when it finds no record.
    _dirty[key] |= ALL_FLAT_LAYERS;
    _dirty_rests.insert(p);
    _has_plan = false;
}

// Paints one tile anew and marks only what differs from the cached record. Nothing is laid here;
// that is left to the emit methods called from flush.
void WorldCanvas::_repaint(const Position& p) {
    if (p.z < _first || p.z > _last) return;
    _counts.repainted++;
    std::optional<TileDraw> fresh = _painter.paint_tile(p);
    auto it = _cache.find(p);
    const TileDraw* old = it == _cache.end() ? nullptr : &it->second;
    // No drawing means there is nothing to show at this place, so an old record has to go and a
    // new one is not stored.
    if (!fresh) {
        if (old) _forget(p);
        return;
    }
    const Key key = key_of(p);
    uint8_t bits = 0;
    if (!same_quads(old, &*fresh, &TileDraw::ground)) bits |= GROUND;
    if (!same_quads(old, &*fresh, &TileDraw::border)) bits |= BORDER;
    if (!old || old->tufts != fresh->tufts) {
        // A new tile without tufts leaves the diagonal's tufts alone, where a tile that lost its
        // last one must have them laid again.
        if (old || !fresh->tufts.empty()) bits |= TUFTS;
    }
    if (!old || !old->same_light(*fresh)) {
        // The plan is dropped only when the tile bears on the light. A new tile with no shades,
        // lights or glows changes nothing in it.
        if (old || fresh->shades || !fresh->lights.empty() || !fresh->glows.empty()) {
            _has_plan = false;
        }
    }
    const bool rest_changed = !old || old->rest != fresh->rest || old->sheets != fresh->sheets ||
                              old->casts != fresh->casts;
    if (old) {
        // The phase may differ in the new record, so the tile leaves its old group before it joins
        // the new one.
        if (old->phase_ms > 0) _animated[old->phase_ms].erase(p);
    } else {
        std::vector<Position>& m = _members[key];
        // Members stay sorted by y, which fixes the order they are laid in: 6, 4 then 5, 5 then 4,
        // 6.
        auto at = std::upper_bound(m.begin(), m.end(), p,
                                   [](const Position& a, const Position& b) { return a.y < b.y; });
        m.insert(at, p);
    }
    if (fresh->phase_ms > 0) _animated[fresh->phase_ms].insert(p);
    // This overwrites the record that old points to, so every comparison has to come before it.
    _cache[p] = std::move(*fresh);
    if (bits) _dirty[key] |= bits;
    if (rest_changed) _dirty_rests.insert(p);
}

// Null for ordinary pages, without an art catalog, and for a model that is not there. A negative
// index would turn into a huge size_t and fail the range test.
const WorldPiece* WorldCanvas::_piece_of(int page) const {
    const ArtCatalog* art = _painter.art();
    if (page >= 0 || !art) return nullptr;
    const size_t i = size_t(WorldPainter::model_page(page));
    return i < art->models.size() ? art->models[i].get() : nullptr;
}

// The pages given to the constructor come first; the painter is asked for model pages and for gaps
// in the list.
const engine::Texture* WorldCanvas::_texture_of(int page) const {
    if (page >= 0 && size_t(page) < _pages.size() && _pages[size_t(page)]) {
        return _pages[size_t(page)];
    }
    return _painter.page_texture(page);
}

// Decides whether a tile needs its drawing split into parts: one swaying piece is enough.
bool WorldCanvas::_sways(const std::vector<float>& quads) const {
    for (size_t q = 0; q + STRIDE <= quads.size(); q += STRIDE) {
        const int page = int(quads[q + 12]);
        if (page >= 0) continue;
        if (const WorldPiece* piece = _piece_of(page); piece && piece->sway_px > 0) return true;
    }
    return false;
}

// Lays a list of quads with the sheets set between them. A sheet's ordinal is the number of the
// quad it goes before, and one equal to the count goes after the last. The sheets must come in
// rising ordinals, since only the next one is looked at.
void WorldCanvas::_add_quads(engine::CanvasItem& item, const std::vector<float>& quads,
                             const std::vector<TileDraw::Sheet>* sheets, bool parts) {
    // In parts: every stretch of still drawing and every swaying run is a child of its own, in
    // the order drawn; the swaying ones carry the sway material.
    engine::CanvasItem* into = &item;
    bool into_sways = false;
    int next_part = 0;
    // Opens a new child only when still changes to swaying or back, because a material belongs to
    // a whole item. The rising index keeps the children in drawing order.
    const auto part = [&](bool sways) -> engine::CanvasItem& {
        if (!parts) return item;
        if (next_part == 0 || sways != into_sways) {
            into = &item.add_child(next_part++);
            into_sways = sways;
            if (sways) into->set_material(&_sway.material());
        }
        return *into;
    };
    size_t next_sheet = 0;
    ModelRun run;
    const auto flush_run = [&] {
        // A child is asked for only when the run has something to draw, so an empty run does not
        // leave a bare item behind.
        if (!run.vertices.empty() && run.texture) run.emit(part(run.swaying));
        else run.emit(item);  // empties it
        run.swaying = false;
    };
    const size_t count = quads.size() / STRIDE;
    // One turn more than there are quads, so that sheets placed after the last one are still laid.
    for (size_t q = 0; q <= count; q++) {
        const bool sheet_here =
            sheets && next_sheet < sheets->size() && size_t((*sheets)[next_sheet].ordinal) == q;
        const int page = q < count ? int(quads[q * STRIDE + 12]) : 0;
        const WorldPiece* piece = q < count ? _piece_of(page) : nullptr;
        const bool sways = parts && piece && piece->sway_px > 0;
        // Consecutive pieces of one texture (and of one kind, swaying or still) are one list.
        if (sheet_here || !piece || (run.texture && piece->texture.get() != run.texture) ||
            (run.texture && run.swaying != sways)) {
            // The run is drawn before anything else goes in, or pieces held back would end up over
            // a later sheet or quad.
            flush_run();
        }
        // Several sheets may share an ordinal; they are laid in the order of the list.
        while (sheets && next_sheet < sheets->size() &&
               size_t((*sheets)[next_sheet].ordinal) == q) {
            const TileDraw::Sheet& s = (*sheets)[next_sheet++];
            if (s.texture) {
                part(false).texture_rect(*s.texture, s.target, s.region, s.modulate,
                                         engine::TextureFilter::NEAREST, s.transposed);
            }
        }
        if (q == count) break;
        const float* f = &quads[q * STRIDE];
        if (page < 0) {
            if (!piece) continue;
            if (sways) {
                run.add_swaying(*piece, {f[0], f[1]});
                _sway.holds(piece->sway_px);
            } else {
                run.add(*piece, {f[0], f[1]}, false);
            }
            continue;
        }
        const engine::Texture* texture = _texture_of(page);
        if (!texture) continue;
        // Adding a half rounds to the nearest byte, so 0.5 becomes 128.
        const engine::Color modulate = {
            uint8_t(f[8] * 255.0f + 0.5f), uint8_t(f[9] * 255.0f + 0.5f),
            uint8_t(f[10] * 255.0f + 0.5f), uint8_t(f[11] * 255.0f + 0.5f)};
        part(false).texture_rect(*texture, {f[0], f[1], f[2], f[3]}, {f[4], f[5], f[6], f[7]},
                                 modulate);
    }
    flush_run();
}

// Brings three things of a tile up to date: the shadows of its pieces, the faint copies of its
// figures and the shadows of these figures. A null record means the tile is gone, and its items
// are removed.
void WorldCanvas::_emit_shades(const Position& p, const TileDraw* record) {
    auto it = _shade_items.find(p);
    if (it != _shade_items.end()) it->second->clear();
    bool cast = false;
    // The sun reaches only floors at or above SEA_FLOOR, and there only tiles with nothing built
    // over them.
    if (record && p.z <= WorldMap::SEA_FLOOR && !_under_roof(p)) {
        ModelRun run;
        engine::CanvasItem* item = it != _shade_items.end() ? it->second : nullptr;
        const size_t count = record->rest.size() / STRIDE;
        for (size_t q = 0; q < count; q++) {
            const float* f = &record->rest[q * STRIDE];
            const WorldPiece* piece = _piece_of(int(f[12]));
            if (!piece || piece->shade.empty()) continue;
            if (!item) {
                item = &_floor(p.z).sun->add_child();
                _shade_items[p] = item;
            }
            // A run holds one texture, so it is drawn as soon as the next piece uses another.
            // Black at full alpha is right here, as the sun group sets the darkness.
            if (run.texture && run.texture != piece->texture.get()) run.emit(*item, {0, 0, 0, 255});
            run.add(*piece, {f[0], f[1]}, true);
            cast = true;
        }
        if (item) run.emit(*item, {0, 0, 0, 255});
    }
    // Seen-through copies: a figure covered by things of later diagonals shows through them.
    auto sit = _seen_items.find(p);
    if (record && !record->casts.empty()) {
        if (sit == _seen_items.end()) sit = _seen_items.emplace(p, &_floor(p.z).seen->add_child()).first;
        sit->second->clear();
        // The copies do not depend on the sun, so they are laid under roofs and underground as
        // well.
        const engine::Color faint = {255, 255, 255, uint8_t(std::lround(255.0f * SEEN_THROUGH))};
        for (const TileDraw::Cast& c : record->casts) {
            if (c.texture) sit->second->texture_rect(*c.texture, c.target, c.region, faint);
        }
    } else if (sit != _seen_items.end()) {
        if (sit->second->parent()) sit->second->parent()->remove_child(*sit->second);
        _seen_items.erase(sit);
    }
    // Figure shadows, in the floor's figure sun.
    auto fit = _figure_shade_items.find(p);
    if (fit != _figure_shade_items.end()) fit->second->clear();
    bool figures = false;
    // The same rule as for pieces: without open sky a figure casts no shadow, and its old item is
    // removed below.
    if (record && !record->casts.empty() && p.z <= WorldMap::SEA_FLOOR && !_under_roof(p)) {
        if (fit == _figure_shade_items.end()) {
            fit = _figure_shade_items.emplace(p, &_floor(p.z).figure_sun->add_child()).first;
        }
        for (const TileDraw::Cast& c : record->casts) _figure_shadow(*fit->second, c, 1.0);
        figures = true;
    }
    if (!figures && fit != _figure_shade_items.end()) {
        if (fit->second->parent()) fit->second->parent()->remove_child(*fit->second);
        _figure_shade_items.erase(fit);
    }
    if (!cast) {
        // Looked up again, because the item found at the start may have been missing then.
        it = _shade_items.find(p);
        if (it != _shade_items.end()) {
            if (it->second->parent()) it->second->parent()->remove_child(*it->second);
            _shade_items.erase(it);
        }
    }
}

// Lays again only the layers named in the bits, each as a whole: the quads of a diagonal share one
// item, so a single tile cannot be replaced in it.
void WorldCanvas::_emit_diagonal(const Key& key, uint8_t bits) {
    _counts.diagonals_emitted++;
    Diagonal& d = _diagonal(key);
    const std::vector<Position> members = members_of(key);
    if (bits & TUFTS) {
        d.tufts_behind->clear();
        d.tufts_ahead->clear();
        // Without a tuft drawer the old tufts are still cleared, but none are laid.
        if (draw_tufts) {
            std::vector<float> behind;
            std::vector<float> ahead;
            const size_t stride = size_t(WorldCover::TUFT_STRIDE);
            for (const Position& p : members) {
                // Each member has a record, since _repaint and _forget change both lists together.
                // Were that broken, the brackets would quietly add empty records to the cache.
                const TileDraw& record = _cache[p];
                // The first tufts_ahead tufts go to the item behind the tiles and the others to
                // the one ahead. The limits keep the split inside the list when the count is
                // negative or too large.
                const size_t split = std::min(record.tufts.size(),
                                              size_t(std::max(0, record.tufts_ahead)) * stride);
                behind.insert(behind.end(), record.tufts.begin(), record.tufts.begin() + long(split));
                ahead.insert(ahead.end(), record.tufts.begin() + long(split), record.tufts.end());
            }
            if (!behind.empty()) draw_tufts(*d.tufts_behind, behind);
            if (!ahead.empty()) draw_tufts(*d.tufts_ahead, ahead);
        }
    }
    if (bits & GROUND) {
        d.ground->clear();
        for (const Position& p : members) _add_quads(*d.ground, _cache[p].ground, nullptr);
    }
    if (bits & BORDER) {
        d.border->clear();
        for (const Position& p : members) _add_quads(*d.border, _cache[p].border, nullptr);
    }
}

void WorldCanvas::_emit_rest(const Position& p) {
    _counts.rests_emitted++;
    const TileDraw* record = drawing_of(p);
    // Done before the early return, because a tile that is gone or has an empty rest may still
    // have shadows and copies to remove.
    _emit_shades(p, record);
    auto it = _rest_items.find(p);
    if (!record || (record->rest.empty() && record->sheets.empty())) {
        if (it != _rest_items.end()) {
            if (it->second->parent()) it->second->parent()->remove_child(*it->second);
            _rest_items.erase(it);
        }
        return;
    }
    engine::CanvasItem* item = nullptr;
    if (it != _rest_items.end()) {
        item = it->second;
        item->clear();
        // clear() alone would leave the parts that _add_quads hung under the item for swaying
        // pieces.
        item->remove_children();
    } else {
        // The y as index puts the tile in its place among the others of the diagonal, whatever
        // order the tiles are laid in.
        item = &_diagonal(key_of(p)).rest->add_child(p.y);
        _rest_items[p] = item;
    }
    _add_quads(*item, record->rest, &record->sheets, _sways(record->rest));
}

void WorldCanvas::flush() {
    // The counts cover one flush, the one that starts here.
    _counts = {};
    std::set<Position> stale;
    // Each list is swapped out before it is walked, so marks made meanwhile wait for the next
    // flush. Repainting has to come first, as it fills the two dirty lists used after it.
    stale.swap(_stale);
    for (const Position& p : stale) _repaint(p);
    std::map<Key, uint8_t> dirty;
    dirty.swap(_dirty);
    for (const auto& [key, bits] : dirty) {
        // A floor outside the range is laid again only if it has items already, since
        // _emit_diagonal would otherwise make them.
        if (key.first >= _first && key.first <= _last)
            _emit_diagonal(key, bits);
        else if (_floors.count(key.first))
            _emit_diagonal(key, bits);
    }
    std::set<Position> rests;
    rests.swap(_dirty_rests);
    for (const Position& p : rests) _emit_rest(p);
}

bool WorldCanvas::_in_draw_rows(const Position& p) const {
    const Position cell = _painter.cell_of(p);
    // The rows run one further than the columns do, to DRAW_TILES.y itself.
    return cell.x >= 0 && cell.x <= WorldPainter::DRAW_TILES.x - 1 && cell.y >= 0 &&
           cell.y <= WorldPainter::DRAW_TILES.y;
}

void WorldCanvas::animate(int64_t now_msec) {
    for (auto& [step, positions] : _animated) {
        if (step <= 0 || positions.empty()) continue;
        // Whole division numbers the phases: with a step of 500, time 1499 is in phase 2 and 1500
        // starts phase 3. Tiles are marked once per phase, however often this is called.
        const int64_t tick = now_msec / step;
        auto seen = _phase_ticks.find(step);
        if (seen != _phase_ticks.end() && seen->second == tick) continue;
        _phase_ticks[step] = tick;
        for (const Position& p : positions) {
            // Tiles outside the drawn rows are passed over, and the marked ones wait for flush.
            if (_in_draw_rows(p)) _stale.insert(p);
        }
    }
}

// ---- anchoring ----

bool WorldCanvas::_in_window(const Position& p) const {
    if (p.z < _first || p.z > _last) return false;
    // Other floors are seen shifted by some rows, so the window of each floor is moved by as many.
    // _paint_unpainted walks the same window.
    const int rows = WorldPainter::floor_rows(_anchor.z - p.z);
    return std::abs(p.x - _anchor.x) <= KEEP.x && std::abs(p.y - rows - _anchor.y) <= KEEP.y;
}

void WorldCanvas::_let_go_far() {
    // Gathered first and forgotten afterwards, as _forget erases from the cache this loop walks.
    std::vector<Position> far;
    for (const auto& [p, record] : _cache) {
        if (!_in_window(p)) far.push_back(p);
    }
    for (const Position& p : far) _forget(p);
}

void WorldCanvas::_paint_unpainted() {
    for (int z = _last; z >= _first; z--) {
        const int rows = WorldPainter::floor_rows(_anchor.z - z);
        for (int y = _anchor.y + rows - KEEP.y; y <= _anchor.y + rows + KEEP.y; y++) {
            for (int x = _anchor.x - KEEP.x; x <= _anchor.x + KEEP.x; x++) {
                const Position p = {x, y, z};
                // Places with nothing to draw have no record, so they are asked for again on each
                // pass.
                if (!_cache.count(p)) _repaint(p);
            }
        }
    }
}

void WorldCanvas::_rebuild() {
    free_items();
    _cache.clear();
    _members.clear();
    _dirty.clear();
    _dirty_rests.clear();
    _stale.clear();
    _animated.clear();
    _has_plan = false;
    _plan.clear();
    // The anchor has to be set before any tile is painted, because the keys and the window depend
    // on it.
    _anchor = _painter.camera();
    _anchored = true;
    const size_t window = size_t((2 * KEEP.x + 1) * (2 * KEEP.y + 1)) * size_t(_last - _first + 1);
    // Takes the shorter way: a map with fewer tiles than the window has places is walked tile by
    // tile. With KEEP at 10 and 8, for instance, the window would have 21 x 17 = 357 places a
    // floor.
    if (_map.tile_count() < window) {
        for (const TilePtr& tile : _map.get_tiles()) {
            if (tile && _in_window(tile->position)) _repaint(tile->position);
        }
        // Painted whether or not the map lists a tile there, as are the places of things on the
        // move.
        _repaint(_painter.player_motion().position);
        for (const Position& p : _painter.moving_tiles()) _repaint(p);
    } else {
        _paint_unpainted();
    }
}

// True when everything was rebuilt and already flushed. Otherwise false, and tiles painted on the
// way still need a flush to be laid.
bool WorldCanvas::set_view(int first, int last) {
    const Position camera = _painter.camera();
    if (_anchored && camera.z == _anchor.z && first == _first && last == _last) {
        // Small camera steps cost nothing. Past MARGIN the anchor jumps to the camera, and only
        // the tiles that left or entered the window are handled.
        if (std::abs(camera.x - _anchor.x) > MARGIN || std::abs(camera.y - _anchor.y) > MARGIN) {
            _anchor = camera;
            _let_go_far();
            _paint_unpainted();
        }
        return false;
    }
    _first = first;
    _last = last;
    _rebuild();
    flush();
    return true;
}

// ---- floors, shadow, sea ----

void WorldCanvas::set_level(int z, double level) {
    // Hiding a floor that has no items would only create them.
    if (level <= 0 && !_floors.count(z)) return;
    FloorItems& f = _floor(z);
    if (f.level == level) return;
    f.level = level;
    f.group->set_visible(level > 0);
    f.group->set_opacity(float(std::clamp(level, 0.0, 1.0)));
}

void WorldCanvas::place_shadow(bool roofed) {
    for (auto& [z, f] : _floors) {
        if (f.shadow) f.shadow->clear();
    }
    // The shade is the last item of the floor below, so it darkens that floor but not the camera's
    // own.
    const int below = _painter.camera().z + 1;
    if (!roofed || below > MAX_Z) return;  // no floor lies below the deepest one
    const engine::Vec2 v = _painter.view_origin();
    _floor(below).shadow->rect({v.x, v.y, float(WorldPainter::DRAW_TILES.x * WorldPainter::TILE),
                                float(WorldPainter::DRAW_TILES.y * WorldPainter::TILE)},
                               WorldPainter::SHADOW);
}

void WorldCanvas::place_unsent() {
    // Cleared before the early return, so that old patches go when the list is empty.
    for (auto& [z, f] : _floors) {
        if (f.unsent) f.unsent->clear();
    }
    const std::vector<Position> sea = _painter.unsent_sea();
    // Patches are laid only on SEA_FLOOR and only if it has items; they lie under its ground, so a
    // painted tile covers them.
    auto seven = _floors.find(WorldMap::SEA_FLOOR);
    if (sea.empty() || seven == _floors.end() || !seven->second.unsent) return;
    for (const Position& p : sea) {
        const engine::Vec2 o = _painter.origin_of(p);
        seven->second.unsent->rect({o.x, o.y, float(WorldPainter::TILE), float(WorldPainter::TILE)},
                                   UNSENT_SEA);
    }
}

// ---- the light plan ----

bool WorldCanvas::_under_roof(const Position& p) const {
    // Looks straight up in the same column, to floor 0, and stops at the first tile with ground.
    // On floor 0 there is nothing above, so it returns false.
    for (int z = p.z - 1; z >= 0; z--) {
        const Tile* above = _map.find_tile({p.x, p.y, z});
        if (above && above->has_ground()) return true;
    }
    return false;
}

// Gathers for each floor what the drawn tiles mean for the light, in px or cells relative to the
// view. That ties the plan to one camera place, which is noted so that the callers can make it
// anew after a move.
void WorldCanvas::_make_plan(LightMap& light_map) {
    _plan.clear();
    _has_plan = true;
    _plan_camera = _painter.camera();
    const engine::Vec2 v = _painter.view_origin();
    for (const auto& [p, record] : _cache) {
        if (!record.shades && record.lights.empty() && record.glows.empty()) continue;
        if (!_in_draw_rows(p)) continue;
        Plan& plan = _plan[p.z];
        const engine::Vec2 o = _painter.origin_of(p);
        const int cell = light_map.pixel_of({o.x - v.x, o.y - v.y});
        // A cell below 0 means the place is not on the light map, so it is left out.
        if (record.shades && cell >= 0) {
            plan.shading.push_back(cell);
            if (p.z <= WorldMap::SEA_FLOOR && _under_roof(p)) plan.indoor.push_back(cell);
        }
        // Taken by value, since the shift from world to view px must not reach the cached record.
        for (TileDraw::Light l : record.lights) {
            l.x -= int(v.x);
            l.y -= int(v.y);
            plan.lights.push_back(l);
        }
        for (const engine::RectF& g : record.glows) {
            const std::vector<int> cells =
                light_map.pixels_under({g.x - v.x, g.y - v.y}, {g.w, g.h});
            plan.unlit.insert(plan.unlit.end(), cells.begin(), cells.end());
        }
    }
}

// Works through the floors in the order given, shades first and then lights. The callback, if
// there is one, runs for each floor after the creatures' lights, also on floors that have no plan.
void WorldCanvas::add_lights(LightMap& light_map, const std::vector<int>& floors,
                             const MoreLights& more) {
    if (!_has_plan || !(_plan_camera == _painter.camera())) _make_plan(light_map);
    const engine::Vec2 v = _painter.view_origin();
    for (int z : floors) {
        auto it = _plan.find(z);
        if (it != _plan.end()) {
            const Plan& plan = it->second;
            light_map.reset_shades(plan.shading);
            light_map.mark_indoor(plan.indoor);
            for (const TileDraw::Light& l : plan.lights) {
                light_map.add_light({l.x, l.y}, l.intensity, l.color, l.flickers);
            }
            light_map.mark_unlit(plan.unlit);
        }
        _painter.add_creature_lights(light_map, z, v);
        if (more) more(z, v);
    }
}

// The same pass without any lights: it resets the shaded cells and marks the unlit ones. It makes
// the plan itself when needed, so it does not depend on add_lights having run.
void WorldCanvas::mark_unlit(LightMap& light_map, const std::vector<int>& floors) {
    if (!_has_plan || !(_plan_camera == _painter.camera())) _make_plan(light_map);
    for (int z : floors) {
        auto it = _plan.find(z);
        if (it == _plan.end()) continue;
        light_map.reset_shades(it->second.shading);
        light_map.mark_unlit(it->second.unlit);
    }
}
