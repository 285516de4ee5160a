/*
 * Prepares artwork at the exact pixel size a place needs and keeps the results in a cache keyed by
 * name. follow_detail() has to run before pictures are fetched in a paint, because sizes depend on
 * the painter's detail. Pointers handed out refer to cache entries: adding entries leaves them
 * valid, but emptying the cache ends them. Failures are cached too, as empty entries, so a bad
 * picture is not tried again until the detail changes.
 */
#include "presentation/ui/panel_pictures.h"

#include <cmath>

#include "engine/log.h"
#include "engine/resize.h"
#include "engine/text.h"

using engine::Image;
using engine::Rect;
using engine::Vec2;

namespace {

std::string size_text(int w, int h) { return engine::Text::format("(%d, %d)", w, h); }

engine::RectF rect_of(const engine::Json& quad) {
    return {float(quad.at(0).as_real()), float(quad.at(1).as_real()), float(quad.at(2).as_real()),
            float(quad.at(3).as_real())};
}

}  // namespace

void PanelPictures::follow_detail() {
    if (_painter.detail == _detail) return;
    _detail = _painter.detail;
    _cache.clear();
}

// The size is not part of the key. A key must stand for one picture at one size as long as the
// detail holds, or the first result is returned for all later sizes.
const Image* PanelPictures::reduced(std::string_view key, const Image& picture, Rect size) {
    auto it = _cache.find(key);
    if (it != _cache.end()) return it->second ? &*it->second : nullptr;
    std::optional<Image> entry;
    if (size.w <= 0 || size.h <= 0 || picture.width() < size.w || picture.height() < size.h) {
        const std::string problem = engine::Text::format(
            "%s is %s px, smaller than the %s px its place asks at %.2f px per interface px", key,
            size_text(picture.width(), picture.height()), size_text(size.w, size.h),
            _painter.detail);
        engine::Log::error("Panel pictures: " + problem);
        problems.push_back(problem);
    } else {
        const Image rgba = picture.converted(engine::PixelFormat::RGBA8);
        // A picture that already fits is kept as it is, without a pass through the filter that
        // could soften it.
        entry = (rgba.width() == size.w && rgba.height() == size.h)
                    ? rgba
                    : engine::Resize::lanczos3(rgba, size.w, size.h);
    }
    auto placed = _cache.emplace(std::string(key), std::move(entry)).first;
    return placed->second ? &*placed->second : nullptr;
}

const Image* PanelPictures::made(std::string_view key, const Maker& maker, Rect size) {
    auto it = _cache.find(key);
    if (it != _cache.end()) return it->second ? &*it->second : nullptr;
    // The maker runs only when the key is not cached yet. One that is missing or yields nothing
    // leaves an empty entry and, unlike a picture that is too small, records no problem.
    std::optional<Image> picture = maker ? maker() : std::nullopt;
    if (!picture) {
        _cache.emplace(std::string(key), std::nullopt);
        return nullptr;
    }
    return reduced(key, *picture, size);
}

std::optional<Image> PanelPictures::stretched(const Image& slab, int side, Rect size, int corner) {
    // The key is fixed, so one object serves a single slab at a single side until its cache is
    // emptied.
    const Image* reduced_slab = reduced("slab", slab, {0, 0, side, side});
    if (!reduced_slab || size.w <= 0 || size.h <= 0) return std::nullopt;
    const int s = side, c = std::clamp(corner, 0, side / 2);
    // Cut lines in the slab and in the result. With side 64, corner 16 and a target of 200 by 100
    // they are 0, 16, 48, 64 in the slab, 0, 16, 184, 200 across and 0, 16, 84, 100 down. Corners
    // stay 16 by 16 while the 32 by 32 middle is resized to 168 by 68.
    const int from[4] = {0, c, s - c, s};
    const int across[4] = {0, c, size.w - c, size.w};
    const int down[4] = {0, c, size.h - c, size.h};
    Image out = Image::make(size.w, size.h);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const Rect source = {from[col], from[row], from[col + 1] - from[col],
                                 from[row + 1] - from[row]};
            const int w = across[col + 1] - across[col], h = down[row + 1] - down[row];
            if (source.empty() || w <= 0 || h <= 0) continue;
            Image piece = reduced_slab->cropped(source);
            if (piece.width() != w || piece.height() != h)
                piece = engine::Resize::lanczos3(piece, w, h);
            out.blit(piece, across[col], down[row]);
        }
    return out;
}

// Moves a centre so that the picture's left and top edges fall on whole pixels. Side 32 at detail
// 1.25 is 40 px, half 20; a centre at 30.5 is 38.125 px, its edge 18.125 drops to 18, and the
// centre returned is 30.4.
Vec2 PanelPictures::placed_centre(Vec2 centre, double side, double detail) {
    const double h = std::lround(side * detail) / 2.0;
    return {float((std::floor(centre.x * detail - h) + h) / detail),
            float((std::floor(centre.y * detail - h) + h) / detail)};
}

void PanelPictures::place(const Image* picture, Vec2 centre) {
    // Null is accepted so that the result of reduced() or made() can be passed on unchecked.
    if (!picture) return;
    const Vec2 c = _painter.canvas_point(centre);
    _painter.canvas.blend(*picture, int(std::floor(c.x - picture->width() / 2.0)),
                          int(std::floor(c.y - picture->height() / 2.0)));
}

void PanelPictures::well(const engine::Json& section, const Image& pillar) {
    _painter.fill_rect(rect_of(section["back"]), _painter.colour_of("well"));
    const engine::Json& pillars = section["pillars"];
    if (pillars.size() == 0) return;
    // The first pillar sets the size for all of them; the others contribute only their centres.
    const Rect first = _painter.scaled(rect_of(pillars.at(0)));
    const Image* reduced_pillar = reduced("pillar", pillar, {0, 0, first.w, first.h});
    for (const engine::Json& quad : pillars.elements()) {
        const engine::RectF r = rect_of(quad);
        place(reduced_pillar, {r.x + r.w / 2, r.y + r.h / 2});
    }
}
