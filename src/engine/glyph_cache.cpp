/*
 * Serves glyph bitmaps from a hash map and rasterises on a miss. get() resolves the style and
 * clamps the outline before building the key, so requests that come to the same drawing share one
 * entry.
 */
#include "engine/glyph_cache.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr size_t ENTRY_OVERHEAD = 64;  // bookkeeping counted per entry, so blanks are bounded too

}  // namespace

size_t GlyphCache::KeyHash::operator()(const Key& key) const {
    uint64_t h = key.font * 0x9E3779B97F4A7C15ull;
    // Going through uint32_t keeps a negative value from spreading its sign into the upper bits.
    for (uint64_t part : {uint64_t(key.glyph), uint64_t(uint32_t(key.size_64)),
                          uint64_t(uint32_t(key.weight_64)), uint64_t(uint32_t(key.outline_px))}) {
        h ^= part + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    }
    return size_t(h);
}

GlyphCache::GlyphCache(size_t max_bytes) : _max_bytes(max_bytes) {
}

const CachedGlyph& GlyphCache::get(Font& font, uint32_t glyph, const FontStyle& style,
                                   int outline_px) {
    const FontStyle resolved = font.resolved(style);
    outline_px = std::clamp(outline_px, 0, Font::MAX_OUTLINE_PX);
    // Size 12.34 becomes 790 (789.76 rounded); sizes that round alike share the bitmap made first.
    const Key key{font.id(), glyph, int32_t(std::lround(resolved.size * 64.0f)),
                  int32_t(std::lround(resolved.weight * 64.0f)), outline_px};
    const auto found = _entries.find(key);
    if (found != _entries.end()) return found->second;
    CachedGlyph entry;
    entry.bitmap = font.rasterize(glyph, resolved, outline_px);
    entry.serial = _next_serial++;
    const size_t cost = entry.bitmap.coverage.size_bytes() + ENTRY_OVERHEAD;
    // A glyph larger than the whole bound is still kept, alone, until the next miss.
    if (!_entries.empty() && _bytes + cost > _max_bytes) clear();
    _bytes += cost;
    return _entries.emplace(key, std::move(entry)).first->second;
}

void GlyphCache::clear() {
    _entries.clear();
    _bytes = 0;
    // Serials carry on rather than restart, so an old one never matches a new entry.
    ++_generation;
}

}  // namespace engine
