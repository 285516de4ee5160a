/*
 * Looks a glyph up by font, glyph index, size, weight and outline, and on a miss copies its bitmap
 * into a page and remembers the place. Each page belongs to one face key and fills in shelves,
 * left to right and then downwards. Dropping the pages also empties the lookup table and raises
 * the generation, so places held from before are stale.
 */
#include "engine/canvas_text.h"

#include <cmath>

namespace engine {

size_t CanvasGlyphAtlas::KeyHash::operator()(const Key& k) const {
    uint64_t h = k.font * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t(k.glyph) << 32 | uint32_t(k.size_64)) + 0x632BE59BD9B4E019ull + (h << 6);
    h ^= (uint64_t(uint32_t(k.weight_64)) << 8 | uint32_t(k.outline)) + (h >> 2);
    return size_t(h);
}

CanvasGlyphAtlas::Page* CanvasGlyphAtlas::page_with_room(uint64_t face_key, int w, int h) {
    for (Page& p : _pages) {
        if (p.face_key != face_key) continue;
        if (p.shelf_x + w > PAGE_SIDE) {  // next shelf
            p.shelf_y += p.shelf_h;
            p.shelf_x = 0;
            p.shelf_h = 0;
        }
        if (p.shelf_y + h <= PAGE_SIDE && p.shelf_x + w <= PAGE_SIDE) return &p;
    }
    // Only the last dropped set of textures stays alive; the set before it is freed here, so items
    // must be rebuilt before a second drop.
    if (_pages.size() >= MAX_PAGES) {
        // Built items may still point at the old pages: keep them alive, but bounded.
        _retired.clear();
        for (Page& p : _pages) _retired.push_back(std::move(p.texture));
        _pages.clear();
        _placed.clear();
        _generation++;
    }
    Page page;
    page.face_key = face_key;
    page.texture = Texture::from_image(Image::make(PAGE_SIDE, PAGE_SIDE, PixelFormat::GREY8),
                                       GreyAs::COVERAGE);
    _pages.push_back(std::move(page));
    return &_pages.back();
}

const CanvasGlyphAtlas::Placed& CanvasGlyphAtlas::glyph(Font& font, uint32_t glyph,
                                                        const FontStyle& style, int outline_px) {
    // Size and weight are keyed in 64ths, so 16.5 becomes 1056 and sizes that round alike share
    // one bitmap.
    Key key{font.id(), glyph, int32_t(std::lround(style.size * 64)),
            int32_t(std::lround(style.weight * 64)), outline_px};
    auto found = _placed.find(key);
    if (found != _placed.end()) return found->second;

    const GlyphBitmap& bm = _cache.get(font, glyph, style, outline_px).bitmap;
    Placed placed;
    placed.left = bm.left;
    placed.top = bm.top;
    int w = bm.coverage.width(), h = bm.coverage.height();
    if (w > 0 && h > 0 && w + 2 <= PAGE_SIDE && h + 2 <= PAGE_SIDE) {
        uint64_t face_key = font.id() * 1000003ull ^ uint64_t(key.size_64) * 65537ull ^
                            uint64_t(uint32_t(key.weight_64));
        // One texel of empty border so linear sampling never bleeds a neighbour in.
        Page* p = page_with_room(face_key, w + 2, h + 2);
        int x = p->shelf_x + 1, y = p->shelf_y + 1;
        p->texture->update(bm.coverage, x, y);
        p->shelf_x += w + 2;
        p->shelf_h = std::max(p->shelf_h, h + 2);
        placed.page = p->texture.get();
        placed.texels = Rect{x, y, w, h};
    }
    // Inserted only now because page_with_room may have cleared the table. The reference holds
    // until the next clear.
    return _placed.emplace(key, placed).first->second;
}

}  // namespace engine
