/*
 * Draws creatures and outfits into a square by measuring the visible pixels of a sheet's still
 * frame, fitting a box round them and cutting the sheet's quads to that box. The two public
 * drawing calls choose the source and step down to a portrait or plain body when one is missing.
 * Measurements, item textures and portraits are cached, while atlas pieces drawn on a canvas are
 * held until that canvas is drawn with another time stamp. Still pictures use the same fit but are
 * blended pixel by pixel into an image.
 */
#include "presentation/ui/creature_figure.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "content/creature_motion.h"
#include "engine/text.h"

namespace {

CreatureMotion still_motion() {
    CreatureMotion m;
    m.direction = Creature::Direction::SOUTH;
    return m;
}

Outfit default_outfit(int look_type) {
    Outfit o;
    o.look_type = look_type;
    return o;
}

// The rows of every cell read in one pass.
void hold_cells(OutfitSheet::Picture& picture, const std::vector<OutfitSheet::Cell>& cells) {
    std::vector<engine::Rect> regions;
    for (const OutfitSheet::Cell& cell : cells) regions.push_back(cell.region);
    picture.hold(regions);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// bounds and fitting

int CreatureFigure::density_cap() const {
    // The quality option, once given, replaces the constructor's limit. The clamp applies to both,
    // so a limit of 0 acts as LOWEST.
    const int cap = _quality ? _quality->max_density() : _max_density;
    return std::clamp(cap, TextureQuality::LOWEST, TextureQuality::HIGHEST);
}

OutfitSheet* CreatureFigure::sheet_of(int look_type) const {
    // Callers without a catalog pass look type 0, which ends here as "no sheet".
    if (!_outfits || look_type <= 0) return nullptr;
    return _outfits->sheet_of(look_type);
}

// Scans the alpha of the sheet's first picture. Results are keyed by the sheet's address and never
// dropped, so a sheet must keep its address and its still frame while this object lives.
OutfitSheet::RectF CreatureFigure::bounds_of(OutfitSheet& sheet) {
    if (auto it = _bounds.find(&sheet); it != _bounds.end()) return it->second;
    OutfitSheet::RectF out{};
    if (!sheet.pictures().empty()) {
        OutfitSheet::Picture& picture = *sheet.pictures().front();
        const double density = double(std::max(picture.density(), 1));
        bool any = false;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // With the drawing point at 0, 0 the resulting bounds are offsets from it, which is what
        // fit_of needs to place that point.
        const auto cells = sheet.cells(picture, default_outfit(0), still_motion(), {0, 0}, 0);
        hold_cells(picture, cells);
        for (const OutfitSheet::Cell& cell : cells) {
            const engine::Rect r = picture.clamped(cell.region);
            const engine::Image image = picture.pixels(r);
            // Inverted extremes, so that the first visible pixel sets all four; right stays -1
            // when there is none.
            int left = r.w, top = r.h, right = -1, bottom = -1;
            for (int y = 0; y < r.h && !image.empty(); ++y)
                for (int x = 0; x < r.w; ++x)
                    if (image.pixel(x, y).a > 0) {
                        left = std::min(left, x);
                        top = std::min(top, y);
                        right = std::max(right, x);
                        bottom = std::max(bottom, y);
                    }
            if (right < 0) continue;  // a band with no visible pixel
            // The clamped region may start later than the cell's own, so that difference is added
            // back before texture px are divided down to map px.
            const double cx0 = cell.dest.x + (r.x - cell.region.x + left) / density;
            const double cy0 = cell.dest.y + (r.y - cell.region.y + top) / density;
            // The + 1 takes in the last pixel's full width. At density 2, with the destination at
            // 0 and an unclamped region, visible columns 4 to 11 give 2 to 6, four map px wide.
            const double cx1 = cell.dest.x + (r.x - cell.region.x + right + 1) / density;
            const double cy1 = cell.dest.y + (r.y - cell.region.y + bottom + 1) / density;
            // The first box is taken as it is; a union with the initial zeros would stretch the
            // bounds to the drawing point.
            if (!any) {
                x0 = cx0, y0 = cy0, x1 = cx1, y1 = cy1;
                any = true;
            } else {
                x0 = std::min(x0, cx0), y0 = std::min(y0, cy0);
                x1 = std::max(x1, cx1), y1 = std::max(y1, cy1);
            }
        }
        if (any) out = {x0, y0, x1 - x0, y1 - y0};
    }
    // Empty results are kept as well, so a sheet with nothing visible is not scanned again.
    _bounds[&sheet] = out;
    return out;
}

std::optional<CreatureFigure::Fit> CreatureFigure::fit_of(OutfitSheet& sheet) {
    const OutfitSheet::RectF b = bounds_of(sheet);
    if (b.w <= 0 || b.h <= 0) return std::nullopt;
    Fit fit;
    // The longer edge, rounded up, makes the box square. Bounds of x -10, y -20, width 30 and
    // height 41.5 give side 42 and drawing point 16, 20, so the visible pixels span 6 to 36 across
    // and 0 to 41.5 down.
    fit.side = std::ceil(std::max(b.w, b.h));
    fit.at = {std::round(fit.side / 2 - (b.x + b.w / 2)), std::round(fit.side / 2 - (b.y + b.h / 2))};
    return fit;
}

// The fit comes from the still frame whatever motion is given, so the figure keeps its scale while
// moving; anything a walking or riding frame puts outside the box is cut off.
std::vector<CreatureFigure::Part> CreatureFigure::parts(const engine::RectF& square, OutfitSheet& sheet,
                                                        const Outfit& outfit, const CreatureMotion& motion,
                                                        bool riding, int64_t now_msec) {
    std::vector<Part> out;
    SpriteAtlas* atlas = _outfits ? _outfits->atlas() : nullptr;
    const std::optional<Fit> fit = fit_of(sheet);
    if (!atlas || !fit || square.w <= 0) return out;
    const double shrink = double(square.w) / fit->side;  // screen px per map px
    // The scale asked for is a whole number of at least 1: a 42 map px box in a 100 px square
    // gives 2.38 and asks for 3, with the density cap passed beside it.
    OutfitSheet::Picture& picture =
        sheet.picture_for(std::max(1.0, std::ceil(shrink)), density_cap());
    for (OutfitSheet::Quad& q : sheet.quads(*atlas, picture, outfit, motion, fit->at, now_msec, riding)) {
        if (!q.piece || !q.piece->texture || q.dest.w <= 0 || q.dest.h <= 0) continue;
        const double x0 = std::max(q.dest.x, 0.0), y0 = std::max(q.dest.y, 0.0);
        const double x1 = std::min(q.dest.x + q.dest.w, fit->side);
        const double y1 = std::min(q.dest.y + q.dest.h, fit->side);
        if (x1 <= x0 || y1 <= y0) continue;
        // Trimming the destination trims the source in proportion. A quad at x -4, 32 wide, from a
        // 64 px region has 2 texture px per map px, so its source starts 8 px in and is 56 wide.
        // The size test above keeps these divisions from zero.
        const double per_x = q.region.w / q.dest.w, per_y = q.region.h / q.dest.h;
        Part part;
        part.dest = {float(square.x + x0 * shrink), float(square.y + y0 * shrink),
                     float((x1 - x0) * shrink), float((y1 - y0) * shrink)};
        part.source = {float(q.region.x + (x0 - q.dest.x) * per_x), float(q.region.y + (y0 - q.dest.y) * per_y),
                       float((x1 - x0) * per_x), float((y1 - y0) * per_y)};
        part.tint = q.tint;
        part.piece = std::move(q.piece);
        out.push_back(std::move(part));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// drawing

void CreatureFigure::hold(engine::CanvasItem& canvas, int64_t frame, std::vector<Part>& parts) {
    Held& held = _held[&canvas];
    // Figures drawn on one canvas with the same stamp add to one list; a new stamp releases the
    // previous pieces first. Figures painted together must therefore share a stamp, or a later one
    // lets go of what an earlier one still uses.
    if (held.frame != frame) {
        held.frame = frame;
        held.pieces.clear();
    }
    for (Part& p : parts) {
        canvas.texture_rect(*p.piece->texture, p.dest, p.source, p.tint);
        // The move comes after the drawing call, which still reads the piece's texture.
        held.pieces.push_back(std::move(p.piece));
    }
}

bool CreatureFigure::draw_sheet(engine::CanvasItem& canvas, const engine::RectF& square, const Outfit& outfit,
                                const CreatureMotion& motion, bool riding, int64_t now_msec) {
    OutfitSheet* sheet = sheet_of(_outfits ? _outfits->look_type_of(outfit) : 0);
    if (!sheet) return false;
    std::vector<Part> drawn = parts(square, *sheet, outfit, motion, riding, now_msec);
    hold(canvas, now_msec, drawn);
    // True means that a sheet was found, even if parts came back empty and nothing was painted.
    return true;
}

bool CreatureFigure::draw(engine::CanvasItem& canvas, const engine::RectF& square, const Creature& creature,
                          const GameState& state, int64_t now_msec) {
    if (creature.item_look) {
        draw_item(canvas, square, *creature.item_look);
        return false;
    }
    OutfitSheet* sheet = sheet_of(_outfits ? _outfits->look_type_of(creature.outfit) : 0);
    // A sheet can only be found through the catalog, so _outfits is not null once the first test
    // passes.
    if (!sheet || !_outfits->atlas()) {
        draw_face_or_body(canvas, square, creature.outfit);
        return false;
    }
    const CreatureMotion motion = CreatureMotion::of_creature(creature, state, now_msec);
    const bool riding = !state.riders.empty() && state.mount_of(creature.id) != 0;
    draw_sheet(canvas, square, creature.outfit, motion, riding, now_msec);
    // A sheet with a phase time keeps asking for repaints even when the creature stands still.
    return motion.walking || sheet->phase_ms() > 0;
}

void CreatureFigure::draw_dressed(engine::CanvasItem& canvas, const engine::RectF& square, const Outfit& outfit) {
    // An outfit with a 3D figure stands as the world shows it; its sheet serves while the
    // figure cannot be had.
    if (_dressed) {
        if (const std::optional<DressedFigures::Shown> shown = _dressed->dressed(outfit)) {
            draw_model(canvas, square, *shown);
            return;
        }
    }
    // The atlas is tested first because draw_sheet returns true without one, which would leave the
    // square empty instead of falling back.
    if (_outfits && _outfits->atlas() &&
        draw_sheet(canvas, square, outfit, still_motion(), false, 0))
        return;
    draw_face_or_body(canvas, square, outfit);
}

// The figure's BOX round its feet, cut from its region of the figures picture, fills the square.
void CreatureFigure::draw_model(engine::CanvasItem& canvas, const engine::RectF& square,
                                const DressedFigures::Shown& shown) {
    if (!shown.picture || shown.size.x <= 0 || shown.size.y <= 0 || square.w <= 0) return;
    // With the feet at 50, 90 in a 100 by 92 figure, the box runs from 18 to 82 across and 30 to
    // 94 down; its bottom is cut to 92, leaving the last 2 map px of the square undrawn.
    const double x0 = std::max(0.0, double(shown.stands.x - FIGURE_FEET.x));
    const double y0 = std::max(0.0, double(shown.stands.y - FIGURE_FEET.y));
    const double x1 = std::min(double(shown.size.x), double(shown.stands.x - FIGURE_FEET.x + BOX));
    const double y1 = std::min(double(shown.size.y), double(shown.stands.y - FIGURE_FEET.y + BOX));
    if (x1 <= x0 || y1 <= y0) return;
    const double per_x = shown.region.w / shown.size.x, per_y = shown.region.h / shown.size.y;
    const double shrink = double(square.w) / BOX;  // screen px per map px
    // Non-zero only where the box starts before the picture. Feet at x 20 put the box's edge at
    // -12, so drawing starts 12 map px in and the feet still land at 32.
    const double left = x0 - (shown.stands.x - FIGURE_FEET.x),
                 top = y0 - (shown.stands.y - FIGURE_FEET.y);
    const engine::RectF dest = {float(square.x + left * shrink), float(square.y + top * shrink),
                                float((x1 - x0) * shrink), float((y1 - y0) * shrink)};
    const engine::RectF source = {float(shown.region.x + x0 * per_x),
                                  float(shown.region.y + y0 * per_y), float((x1 - x0) * per_x),
                                  float((y1 - y0) * per_y)};
    canvas.texture_rect(*shown.picture, dest, source, {255, 255, 255, 255},
                        engine::TextureFilter::LINEAR);
}

void CreatureFigure::draw_item(engine::CanvasItem& canvas, const engine::RectF& square, const ItemType& type) {
    auto it = _items.find(type.id);
    if (it == _items.end()) {
        const engine::Image* picture = _pictures ? _pictures->picture_of(type.id, 1, 0) : nullptr;
        std::unique_ptr<engine::Texture> texture;
        if (picture && !picture->empty()) texture = engine::Texture::from_image(*picture);
        // A missing picture is stored as null, so it is not looked up again, even if one turns up
        // later.
        it = _items.emplace(type.id, std::move(texture)).first;
    }
    if (!it->second) {
        draw_body(canvas, square);
        return;
    }
    const engine::Texture& t = *it->second;
    const double shrink = double(square.w) / BOX;
    // Small pictures keep their size, centred; larger ones shrink to the box. A 32 px item in a
    // 128 px square gets corner 16 and is drawn 32 px in, 64 px wide.
    const double native = std::min(double(std::max(t.width(), t.height())), double(BOX));
    const double corner = (BOX - native) / 2;
    canvas.whole_texture(t, {float(square.x + corner * shrink), float(square.y + corner * shrink),
                             float(native * shrink), float(native * shrink)});
}

void CreatureFigure::draw_face_or_body(engine::CanvasItem& canvas, const engine::RectF& square,
                                       const Outfit& outfit) {
    if (const engine::Texture* face = face_of(outfit)) {
        canvas.whole_texture(*face, square, {255, 255, 255, 255}, engine::TextureFilter::LINEAR);
        return;
    }
    draw_body(canvas, square);
}

void CreatureFigure::draw_body(engine::CanvasItem& canvas, const engine::RectF& square) {
    const double shrink = double(square.w) / BOX;
    // 16 map px on either side centre a 32 px tile in the 64 px box.
    const float x = float(std::round(square.x + 16 * shrink)), y = float(std::round(square.y + 16 * shrink));
    const float side = float(std::max(1.0, std::round(TILE * shrink)));
    canvas.rect({x, y, side, side}, FIGURE_EDGE);
    // At 2 px or less the inner fill would have no area, so only the edge colour shows.
    if (side > 2) canvas.rect({x + 1, y + 1, side - 2, side - 2}, FIGURE);
}

const engine::Texture* CreatureFigure::face_of(const Outfit& outfit) {
    if (!_outfits || outfit.look_type <= 0) return nullptr;
    std::string key = std::to_string(outfit.look_type);
    // The spaces keep colours 1, 23 apart from 12, 3. Each combination gets its own entry, null
    // when there is no portrait, and entries are never dropped, so returned pointers last as long
    // as this object.
    for (int part : outfit.colours()) key += " " + std::to_string(part);
    auto it = _faces.find(key);
    if (it == _faces.end()) {
        std::unique_ptr<engine::Texture> texture;
        if (std::optional<engine::Image> face = _outfits->portrait_of(outfit); face && !face->empty())
            texture = engine::Texture::from_image(std::move(*face));
        it = _faces.emplace(key, std::move(texture)).first;
    }
    return it->second.get();
}

// ---------------------------------------------------------------------------------------------
// still pictures

std::optional<engine::Image> CreatureFigure::image_of(int look_type) {
    OutfitSheet* sheet = sheet_of(look_type);
    if (!sheet) return std::nullopt;
    const std::optional<Fit> fit = fit_of(*sheet);
    if (!fit) return std::nullopt;  // nothing visible: no picture of no area
    const int cap = density_cap();
    OutfitSheet::Picture& picture = sheet->picture_for(double(cap), cap);
    if (!picture.readable()) return std::nullopt;
    const int density = std::max(picture.density(), 1);
    // The side was rounded up to a whole number, so the cast loses nothing: 42 map px at density 3
    // make 126 px.
    const int side = int(fit->side) * density;
    engine::Image out = engine::Image::make(side, side);
    const auto cells = sheet->cells(picture, default_outfit(look_type), still_motion(), fit->at, 0);
    hold_cells(picture, cells);
    for (const OutfitSheet::Cell& cell : cells) {
        const engine::Rect r = picture.clamped(cell.region);
        const engine::Image source = picture.pixels(r);
        // floor also rounds negative positions downwards, where a plain cast would pull them
        // towards zero.
        const int ox = int(std::floor(cell.dest.x * density)) + (r.x - cell.region.x);
        const int oy = int(std::floor(cell.dest.y * density)) + (r.y - cell.region.y);
        const bool white = cell.tint.r == 255 && cell.tint.g == 255 && cell.tint.b == 255 && cell.tint.a == 255;
        for (int y = 0; y < r.h; ++y)
            for (int x = 0; x < r.w; ++x) {
                const int tx = ox + x, ty = oy + y;
                if (tx < 0 || ty < 0 || tx >= side || ty >= side) continue;
                engine::Color c = source.pixel(x, y);
                if (!white) {
                    // 255 leaves a channel unchanged: 200 under a tint of 128 becomes 100.
                    c.r = uint8_t(c.r * cell.tint.r / 255), c.g = uint8_t(c.g * cell.tint.g / 255);
                    c.b = uint8_t(c.b * cell.tint.b / 255), c.a = uint8_t(c.a * cell.tint.a / 255);
                }
                // Cells are blended in the order given, so later ones lie over earlier ones.
                if (c.a != 0) out.blend_pixel(tx, ty, c);
            }
    }
    return out;
}
