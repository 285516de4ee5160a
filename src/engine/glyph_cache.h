#pragma once
// Rasterised glyphs kept per font, size, weight, glyph and outline width, so each is drawn by
// FreeType once. Every entry has a serial number (new entries get higher ones), which lets a
// GPU atlas upload just the entries it has not seen. The cache is bounded in bytes: when a new
// entry would pass the bound, everything is dropped first and generation() changes, so holders
// of serials know to start again. Pointers from get() stay valid until the next get() or clear().
// Use from one thread.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "engine/font.h"

namespace engine {

struct CachedGlyph {
    GlyphBitmap bitmap;
    uint64_t serial = 0;
};

class GlyphCache {
public:
    explicit GlyphCache(size_t max_bytes = 32u << 20);
    const CachedGlyph& get(Font& font, uint32_t glyph, const FontStyle& style, int outline_px = 0);
    size_t count() const { return _entries.size(); }
    size_t bytes() const { return _bytes; }              // pixel bytes held
    uint64_t generation() const { return _generation; }  // changes whenever entries are dropped
    uint64_t last_serial() const { return _next_serial - 1; }  // 0 when none was ever made
    void clear();

private:
    struct Key {
        uint64_t font;
        uint32_t glyph;
        int32_t size_64;    // size in 1/64 px
        int32_t weight_64;  // weight in 1/64 units
        int32_t outline_px;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    std::unordered_map<Key, CachedGlyph, KeyHash> _entries;
    size_t _max_bytes;
    size_t _bytes = 0;
    uint64_t _generation = 1;
    uint64_t _next_serial = 1;
};

}  // namespace engine
