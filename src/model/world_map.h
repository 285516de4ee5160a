#pragma once
// The tiles the client knows, by position, kept in step with three things: the creatures' places
// (each creature knows whether it is on the map and where), the minimap store, and two change
// lists that the world view takes once a frame. It also defines the awareness range: the
// positions around a centre that the server describes and the client keeps. Main thread only.
//
// Tiles that leave through clean_area are handed to the caller (to be let go on a worker) and
// also kept in the described-before record until take_described_changes; TilePtr's atomic counts
// make that double ownership safe across threads. describe_area, the main path of a described
// area, moves what it takes into the record instead (the only reference) and hands each tile the
// record let go to the caller with the next described area.
//
// Positions are stored in chunks of 16 x 16 of one floor, so that a described area is a run of
// array writes rather than one hash entry per tile. The map knows which stored stacks may hold
// creatures (those it placed one on, those put with one, those handed out by get_or_create_tile),
// so cleaning an area of items only reads none of its tiles: change a stored stack through the
// map, or through get_or_create_tile, never through get_tile or get_tiles.

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/signal.h"
#include "model/minimap.h"
#include "model/position.h"
#include "model/tile.h"

class WorldMap {
public:
    static constexpr int AWARE_LEFT = 9;
    static constexpr int AWARE_RIGHT = 9;
    static constexpr int AWARE_TOP = 7;
    static constexpr int AWARE_BOTTOM = 7;
    static constexpr int SEA_FLOOR = 7;  // the ground floor; a greater z is underground
    static constexpr int AWARE_UNDERGROUND_RANGE = 2;
    static constexpr int MAX_Z = 15;

    Minimap minimap;

    // A creature was placed on a tile or taken off the map; read is_on_map and position.
    engine::Signal<const CreaturePtr&> creature_moved;

    // Whether `position` lies in the range kept around `center` (floors, then a window shifted
    // one tile east and south per floor above the centre).
    static bool is_aware_of(const Position& center, const Position& position);

    // Queries.
    TilePtr get_tile(const Position& position) const;       // nothing when there is none
    const Tile* find_tile(const Position& position) const;  // the same, without a new reference
    std::vector<TilePtr> get_tiles() const;  // in the order their positions entered the map
    size_t tile_count() const { return _tile_count; }
    Thing get_thing(const Position& position, int stack_pos) const;

    // Changes.
    TilePtr get_or_create_tile(const Position& position);  // marks the position changed
    void put_tile(TilePtr tile);  // stores a ready tile; marks nothing, writes no minimap entry
    // put_tile for each entry of a range (anything with `position` and `tile`), in order: tiles
    // of items only, each standing at its entry's position, moved from and not read.
    template <typename It>
    void put_item_tiles(It first, It last);
    void clean_tile(const Position& position);  // drops the tile, releasing its creatures
    // Takes every tile of an area on several floors (floor floors[i] shifted by offsets[i]) and
    // appends it to `removed`; creatures on them go off the map.
    void clean_area(int x, int y, int width, int height, const std::vector<int>& floors,
                    const std::vector<int>& offsets, std::vector<TilePtr>& removed);
    // Puts a thing on the tile (made when missing); a creature leaves its old tile first.
    void add_thing(const Position& position, Thing thing, int stack_pos = Tile::AUTO_STACK_POS);
    bool remove_creature(const CreaturePtr& creature);         // true when its tile held it
    Thing remove_at(const Position& position, int stack_pos);  // nothing when nothing is there

    // The chunks an area covers on its floors: floor after floor, each floor's chunks row by row
    // (the pieces of a layout), and where each position of the area lies among them.
    struct AreaGrid {
        struct Floor {
            int left, top;         // the area's north-west corner on this floor
            int chunk_x, chunk_y;  // the first chunk's corner, in chunks
            int columns, rows;     // chunks across and down
            size_t first;          // its first piece
        };
        int width = 0, height = 0;
        std::vector<Floor> floors;
        size_t pieces = 0;
        // Empty when a floor is listed twice or the sizes are off.
        static AreaGrid of(int x, int y, int width, int height, const std::vector<int>& floors,
                           const std::vector<int>& offsets);
        bool empty() const { return pieces == 0; }
        // The piece of a position of floor `f` and its slot there; false outside the area.
        bool locate(size_t f, const Position& p, size_t& piece, uint32_t& slot) const;
    };
    // The ready tiles of a described area, laid out on a worker by the chunks they fall in (see
    // lay_out), so that describe_area swaps them into the map's slots on the main thread.
    struct AreaLayout {
        struct Laid {
            TilePtr tile;
            uint32_t rank = 0;  // the entry's index in the area's list
            uint32_t slot = 0;  // its slot in its chunk
        };
        bool ready = false;  // false: the area is applied entry by entry
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<int> floors, offsets;
        AreaGrid grid;
        std::vector<Laid> laid;           // piece after piece, each row by row
        std::vector<uint32_t> piece_end;  // per piece (see AreaGrid), its end in `laid`
        std::vector<uint32_t> left;       // entries without a ready tile, for the caller
        uint32_t entries = 0;
    };
    // Lays out the entries of an area (anything with `position` and `tile`; a null tile is left to
    // the caller) without changing them: each ready tile is shared, never moved. Not ready when a
    // floor is listed twice, the area is empty or too large, an entry lies outside it, or a
    // floor's entries are not listed column by column as an area is read. Safe on any thread:
    // it reads no map.
    template <typename It>
    static AreaLayout lay_out(int x, int y, int width, int height, const std::vector<int>& floors,
                              const std::vector<int>& offsets, It first, It last);
    // clean_area of the layout's area, then its tiles laid in (a tile's place in get_tiles is its
    // entry's), then `apply_left(k)` for each of layout.left in order, numbered from 0, with
    // the order of the positions it fills at that entry's. The creatures released by the cleaning
    // are announced before the first apply_left. A taken tile goes into the described-before
    // record without another reference when the record has none there, else into `removed`; the
    // tiles the record let go since the last call are appended to `removed` first.
    // The layout must be ready; its area's floors and offsets move into the change record.
    template <typename ApplyLeft>
    void describe_area(AreaLayout& layout, std::vector<TilePtr>& removed, ApplyLeft&& apply_left);

    // Appends the tiles the described-before record let go (at take_described_changes) and may
    // hold the only reference to, so that the caller lets them go on a worker.
    void take_let_go(std::vector<TilePtr>& out);

    // Change lists.
    std::vector<Position> take_changes();  // positions marked changed, each once, in order
    // Positions of the areas cleaned since the last call whose stack differs from before.
    std::vector<Position> take_described_changes();

private:
    static constexpr int CHUNK_SHIFT = 4;
    static constexpr int CHUNK_SIDE = 1 << CHUNK_SHIFT;
    static constexpr int CHUNK_SLOTS = CHUNK_SIDE * CHUNK_SIDE;
    static constexpr size_t SPARE_CHUNKS = 32;  // emptied chunks kept for reuse
    // Recently used chunks, by a hash of the corner: more than a whole view's chunks on all the
    // floors it covers, so that describing one finds each of them here.
    static constexpr size_t CHUNK_CACHE = 256;

    // One position: its tile and its described-before entry.
    struct Slot {
        TilePtr tile;
        TilePtr before;      // the first tile clean_area took here since take_described_changes
        uint64_t order = 0;  // when the position entered the map
        bool may_hold_creatures = false;  // false: the stored stack holds no creature
    };
    struct Chunk {
        std::array<Slot, CHUNK_SLOTS> slots;
        int used = 0;  // slots holding a tile or a described-before entry
    };
    struct Area {
        int x, y, width, height;
        std::vector<int> floors;
        std::vector<int> offsets;
    };

    static Position _corner_of(const Position& position);
    static size_t _index_of(const Position& position);
    static size_t _cache_index(const Position& corner);
    const Slot* _find(const Position& position) const;  // null without a chunk
    Slot* _find(const Position& position);              // the same, through the chunk cache
    Chunk& _chunk_of(const Position& position);         // made when missing
    Chunk* _chunk(const Position& corner, bool make);   // through the cache
    Chunk* _chunk_uncached(const Position& corner, bool make);
    void _drop_chunk_if_unused(const Position& position);
    void _store(Chunk& chunk, Slot& slot, TilePtr&& tile);
    TilePtr _unstore(Chunk& chunk, Slot& slot);  // the chunk may be dropped after this
    Slot& _get_or_create(const Position& position);

    void _mark(const Position& position);
    void _release(const CreaturePtr& creature);
    void _let_go(const Tile& tile);
    void _take(const TilePtr& tile, std::vector<TilePtr>& removed);
    // describe_area's part up to the left entries: gives the order of the area's first entry.
    uint64_t _describe(AreaLayout& layout, std::vector<TilePtr>& removed);
    Thing _remove_at(const TilePtr& tile, int stack_pos);
    // Calls visit(chunk, slot, position) for each position of the area that lies in a stored
    // chunk, in the order the area lists them; visit must not drop chunks.
    template <typename Visit>
    void _walk_area(const Area& area, Visit&& visit);

    std::unordered_map<Position, std::unique_ptr<Chunk>> _chunks;  // by corner
    std::vector<std::unique_ptr<Chunk>> _spare_chunks;
    struct CachedChunk {
        Position corner;
        Chunk* chunk = nullptr;  // null: the entry is free
    };
    std::array<CachedChunk, CHUNK_CACHE> _cache;  // non-const lookups only; dropped chunks leave
    size_t _tile_count = 0;
    uint64_t _next_order = 0;
    std::vector<Position> _changed;
    std::unordered_set<Position> _changed_set;
    std::vector<Area> _changed_areas;
    std::vector<Slot*> _walk;       // clean_area's scratch list, not kept across a notification
    std::vector<TilePtr> _dropped;  // let go by the described-before record; see describe_area
    std::vector<std::pair<uint64_t, CreaturePtr>> _leaving;  // describe_area's, by release order
};

// What an area description runs through for each of its tiles, kept inline.

inline Position WorldMap::_corner_of(const Position& position) {
    return {position.x & ~(CHUNK_SIDE - 1), position.y & ~(CHUNK_SIDE - 1), position.z};
}

inline size_t WorldMap::_index_of(const Position& position) {
    return size_t((position.y & (CHUNK_SIDE - 1)) * CHUNK_SIDE + (position.x & (CHUNK_SIDE - 1)));
}

inline size_t WorldMap::_cache_index(const Position& corner) {
    // Neighbouring chunks and floors spread over the whole cache (a multiplicative hash).
    static_assert((CHUNK_CACHE & (CHUNK_CACHE - 1)) == 0 && CHUNK_CACHE <= 65536);
    const uint32_t key = uint32_t(corner.x >> CHUNK_SHIFT) * 0x9E3779B1u ^
                         uint32_t(corner.y >> CHUNK_SHIFT) * 0x85EBCA77u ^
                         uint32_t(corner.z) * 0xC2B2AE3Du;
    return size_t((key * 0x27D4EB2Fu) >> (32 - std::countr_zero(CHUNK_CACHE)));
}

inline WorldMap::Chunk* WorldMap::_chunk(const Position& corner, bool make) {
    const CachedChunk& cached = _cache[_cache_index(corner)];
    if (cached.chunk && cached.corner == corner) [[likely]]
        return cached.chunk;
    return _chunk_uncached(corner, make);
}

template <typename It>
WorldMap::AreaLayout WorldMap::lay_out(int x, int y, int width, int height,
                                       const std::vector<int>& floors,
                                       const std::vector<int>& offsets, It first, It last) {
    AreaLayout layout;
    const AreaGrid grid = AreaGrid::of(x, y, width, height, floors, offsets);
    if (grid.empty()) return layout;
    layout.x = x;
    layout.y = y;
    layout.width = width;
    layout.height = height;
    // Counted per row of each piece first, then placed: a floor's entries come column by
    // column, so each row's run lists them west to east and each piece row by row.
    struct Place {
        uint32_t row, slot;
    };
    std::vector<Place> places;
    places.reserve(size_t(last - first));
    std::vector<uint32_t> counts(grid.pieces * CHUNK_SIDE + 1, 0);
    for (It it = first; it != last; ++it) {
        const Position& p = it->position;
        size_t f = 0;
        while (f < floors.size() && floors[f] != p.z) f++;
        size_t piece = 0;
        uint32_t slot = 0;
        if (f == floors.size() || !grid.locate(f, p, piece, slot)) return layout;
        if (it->tile && !(it->tile->position == p)) return layout;
        const uint32_t row = uint32_t(piece * CHUNK_SIDE) + (slot >> CHUNK_SHIFT);
        places.push_back({row, slot});
        if (it->tile) counts[row + 1]++;
    }
    for (size_t i = 1; i < counts.size(); i++) counts[i] += counts[i - 1];
    layout.laid.resize(counts.back());
    uint32_t rank = 0;
    for (It it = first; it != last; ++it, ++rank) {
        if (!it->tile) {
            layout.left.push_back(rank);
            continue;
        }
        const Place& place = places[rank];
        AreaLayout::Laid& laid = layout.laid[counts[place.row]++];
        laid.tile = it->tile;
        laid.rank = rank;
        laid.slot = place.slot;
    }
    // counts[i] now ends row i: a piece ends with its last row. Entries that did not come west
    // to east in a row (or came twice) are left to the plain way.
    for (size_t row = 0, begin = 0; row + 1 < counts.size(); begin = counts[row++]) {
        for (size_t i = begin + 1; i < counts[row]; i++) {
            if (layout.laid[i].slot <= layout.laid[i - 1].slot) return AreaLayout();
        }
    }
    layout.piece_end.resize(grid.pieces);
    for (size_t piece = 0; piece < grid.pieces; piece++)
        layout.piece_end[piece] = counts[piece * CHUNK_SIDE + CHUNK_SIDE - 1];
    layout.entries = rank;
    layout.floors = floors;
    layout.offsets = offsets;
    layout.grid = grid;
    layout.ready = true;
    return layout;
}

template <typename ApplyLeft>
void WorldMap::describe_area(AreaLayout& layout, std::vector<TilePtr>& removed,
                             ApplyLeft&& apply_left) {
    const uint64_t base = _describe(layout, removed);
    for (size_t k = 0; k < layout.left.size(); k++) {
        _next_order = std::max(_next_order, base + layout.left[k]);
        apply_left(k);
    }
    _next_order = std::max(_next_order, base + layout.entries);
}

template <typename It>
void WorldMap::put_item_tiles(It first, It last) {
    // The counters stay local and a chunk is looked up once per run of entries inside it.
    Position corner;
    Chunk* chunk = nullptr;
    uint64_t order = _next_order;
    size_t count = _tile_count;
    for (; first != last; ++first) {
        TilePtr& tile = first->tile;
        const Position& position = first->position;
        assert((!tile || tile->position == position) && "a tile is stored at its own position");
        if (!tile) continue;
        const Position at = _corner_of(position);
        if (!chunk || !(at == corner)) {
            corner = at;
            chunk = _chunk(corner, true);
        }
        Slot& slot = chunk->slots[_index_of(position)];
        if (!slot.tile) {
            if (!slot.before) chunk->used++;
            slot.order = order++;
            count++;
        }
        slot.tile.swap(tile);  // the replaced tile, if any, goes with the caller's reference
        slot.may_hold_creatures = false;
    }
    _next_order = order;
    _tile_count = count;
}
