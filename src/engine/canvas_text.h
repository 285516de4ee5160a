#pragma once
// Glyph bitmaps for text on the canvas, packed into coverage textures ("pages") by face, size
// and weight, so one line of text draws from one or two textures. Glyphs are rasterised once
// through the GlyphCache and copied into a page on first use; pages are 1024 x 1024 and a face
// gets a new page when its last one is full. Bounded: past MAX_PAGES everything is dropped
// and packing starts again (items already built keep drawing what they had until rebuilt).

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/font.h"
#include "engine/glyph_cache.h"
#include "engine/texture.h"

namespace engine {

class CanvasGlyphAtlas {
public:
    static constexpr int PAGE_SIDE = 1024;
    static constexpr size_t MAX_PAGES = 32;

    struct Placed {
        const Texture* page = nullptr;  // null for blank glyphs
        Rect texels;                    // where the coverage lies in the page
        int left = 0;                   // from the pen, as GlyphBitmap
        int top = 0;
    };

    explicit CanvasGlyphAtlas(GlyphCache& cache) : _cache(cache) {}
    const Placed& glyph(Font& font, uint32_t glyph, const FontStyle& style, int outline_px);
    size_t page_count() const { return _pages.size(); }
    const Texture& page(size_t i) const { return *_pages[i].texture; }
    uint64_t generation() const { return _generation; }  // changes when pages are dropped

private:
    struct Key {
        uint64_t font;
        uint32_t glyph;
        int32_t size_64;
        int32_t weight_64;
        int32_t outline;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Page {
        uint64_t face_key = 0;  // font, size and weight
        std::unique_ptr<Texture> texture;
        int shelf_x = 0, shelf_y = 0, shelf_h = 0;
    };
    Page* page_with_room(uint64_t face_key, int w, int h);

    GlyphCache& _cache;
    std::vector<Page> _pages;
    std::vector<std::unique_ptr<Texture>> _retired;  // kept so built items never dangle
    std::unordered_map<Key, Placed, KeyHash> _placed;
    uint64_t _generation = 1;
};

}  // namespace engine
