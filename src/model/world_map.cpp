/*
 * Stores tiles in square chunks of slots, found by corner position through a small cache, and
 * records what changes. A slot holds the current tile and, after an area was cleaned or described,
 * the tile that stood there before; a chunk's use count is the number of slots holding either, and
 * a chunk at zero can be dropped. Single changes go through _mark and whole areas into
 * _changed_areas, and two separate calls hand them out. Creatures that leave are announced by
 * signal, and listeners may change the map, so slot pointers must not be used across an emit.
 */
#include "model/world_map.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

// ---------------------------------------------------------------------------------------------
// Awareness

bool WorldMap::is_aware_of(const Position& center, const Position& position) {
    // From the sea floor upward the floors 0 to SEA_FLOOR are known; below it, a band around the
    // centre's own floor, cut off at MAX_Z.
    int low = 0;
    int high = SEA_FLOOR;
    if (center.z > SEA_FLOOR) {
        low = center.z - AWARE_UNDERGROUND_RANGE;
        high = std::min(center.z + AWARE_UNDERGROUND_RANGE, MAX_Z);
    }
    if (position.z < low || position.z > high) return false;
    // Floors are displaced diagonally, one square per level. From centre (100, 100, 7), position
    // (102, 102, 5) has shift -2 and is tested as (100, 100). The 64-bit sums cannot overflow.
    const int64_t shift = int64_t(position.z) - center.z;
    const int64_t x = position.x + shift;
    const int64_t y = position.y + shift;
    return x >= int64_t(center.x) - AWARE_LEFT && x <= int64_t(center.x) + AWARE_RIGHT &&
           y >= int64_t(center.y) - AWARE_TOP && y <= int64_t(center.y) + AWARE_BOTTOM;
}

// ---------------------------------------------------------------------------------------------
// Storage

const WorldMap::Slot* WorldMap::_find(const Position& position) const {
    auto it = _chunks.find(_corner_of(position));
    // A slot comes back even when it holds no tile, so callers test the tile as well.
    return it == _chunks.end() ? nullptr : &it->second->slots[_index_of(position)];
}

WorldMap::Slot* WorldMap::_find(const Position& position) {
    Chunk* chunk = _chunk(_corner_of(position), false);
    return chunk ? &chunk->slots[_index_of(position)] : nullptr;
}

WorldMap::Chunk& WorldMap::_chunk_of(const Position& position) {
    return *_chunk(_corner_of(position), true);
}

// Null comes back only when the chunk is absent and make is false; such a miss is not cached.
WorldMap::Chunk* WorldMap::_chunk_uncached(const Position& corner, bool make) {
    auto it = _chunks.find(corner);
    if (it == _chunks.end()) {
        if (!make) return nullptr;
        std::unique_ptr<Chunk> chunk;
        if (_spare_chunks.empty()) {
            chunk = std::make_unique<Chunk>();
        } else {
            // A spare chunk was put aside at use count zero, so its slots hold neither a tile nor
            // a described-before entry and need no reset.
            chunk = std::move(_spare_chunks.back());
            _spare_chunks.pop_back();
        }
        it = _chunks.emplace(corner, std::move(chunk)).first;
    }
    // Replaces whatever chunk had this cache place; that chunk stays in the map and is found again
    // by the slower lookup.
    _cache[_cache_index(corner)] = {corner, it->second.get()};
    return it->second.get();
}

void WorldMap::_drop_chunk_if_unused(const Position& position) {
    const Position corner = _corner_of(position);
    auto it = _chunks.find(corner);
    if (it == _chunks.end() || it->second->used > 0) return;
    CachedChunk& cached = _cache[_cache_index(corner)];
    // The cache entry must go before the chunk does, or a later lookup would write into a spare or
    // freed chunk.
    if (cached.chunk == it->second.get()) cached.chunk = nullptr;
    // Beyond SPARE_CHUNKS the chunk is freed by the erase that follows.
    if (_spare_chunks.size() < SPARE_CHUNKS) _spare_chunks.push_back(std::move(it->second));
    _chunks.erase(it);
}

void WorldMap::_store(Chunk& chunk, Slot& slot, TilePtr&& tile) {
    // Replacing a tile keeps the slot's order and the counts; filling an empty slot takes a new
    // order number. A slot that still has its described-before entry is already in the use count.
    if (!slot.tile) {
        if (!slot.before) chunk.used++;
        slot.order = _next_order++;
        _tile_count++;
    }
    slot.tile = std::move(tile);
}

// Undoes _store, but leaves the slot counted while a described-before entry remains. The use count
// may reach zero here, and dropping the chunk is left to the caller.
TilePtr WorldMap::_unstore(Chunk& chunk, Slot& slot) {
    TilePtr tile = std::move(slot.tile);
    slot.tile = nullptr;
    slot.may_hold_creatures = false;
    if (tile) {
        _tile_count--;
        if (!slot.before) chunk.used--;
    }
    return tile;
}

WorldMap::Slot& WorldMap::_get_or_create(const Position& position) {
    // Marked even when the tile already exists, since callers ask for it in order to change it.
    _mark(position);
    Chunk& chunk = _chunk_of(position);
    Slot& slot = chunk.slots[_index_of(position)];
    if (!slot.tile) _store(chunk, slot, std::make_shared<Tile>(position));
    return slot;
}

// ---------------------------------------------------------------------------------------------
// Queries

TilePtr WorldMap::get_tile(const Position& position) const {
    // The result shares ownership and outlives a removal from the map; the plain pointer of
    // find_tile does not add an owner.
    const Slot* slot = _find(position);
    return slot ? slot->tile : nullptr;
}

const Tile* WorldMap::find_tile(const Position& position) const {
    const Slot* slot = _find(position);
    return slot ? slot->tile.get() : nullptr;
}

std::vector<TilePtr> WorldMap::get_tiles() const {
    std::vector<const Slot*> stored;
    stored.reserve(_tile_count);
    for (const auto& [corner, chunk] : _chunks) {
        for (const Slot& slot : chunk->slots) {
            if (slot.tile) stored.push_back(&slot);
        }
    }
    // Chunks are visited in the container's order, so sorting by slot order brings back the order
    // in which positions were filled.
    std::sort(stored.begin(), stored.end(),
              [](const Slot* a, const Slot* b) { return a->order < b->order; });
    std::vector<TilePtr> tiles;
    tiles.reserve(stored.size());
    for (const Slot* s : stored) tiles.push_back(s->tile);
    return tiles;
}

Thing WorldMap::get_thing(const Position& position, int stack_pos) const {
    const Tile* tile = find_tile(position);
    return tile ? tile->get_thing(stack_pos) : Thing();
}

// ---------------------------------------------------------------------------------------------
// Changes

void WorldMap::_mark(const Position& position) {
    // The set keeps a position from being listed twice; the vector keeps the order of first
    // changes.
    if (_changed_set.insert(position).second) _changed.push_back(position);
}

void WorldMap::_release(const CreaturePtr& creature) {
    // Cleared before the signal, so listeners see the creature as gone. Its position is left as it
    // was.
    creature->is_on_map = false;
    creature_moved.emit(creature);
}

void WorldMap::_let_go(const Tile& tile) {
    // Copy the creatures first: a listener may change the map while they are announced.
    std::vector<CreaturePtr> creatures;
    for (const Thing& t : tile.things) {
        if (t.creature) creatures.push_back(t.creature);
    }
    for (const CreaturePtr& c : creatures) _release(c);
}

TilePtr WorldMap::get_or_create_tile(const Position& position) {
    Slot& slot = _get_or_create(position);
    // A raised flag only costs a look through the tile; a creature under a lowered flag would
    // leave with its area unannounced.
    slot.may_hold_creatures = true;  // the caller may put anything on it
    return slot.tile;
}

void WorldMap::put_tile(TilePtr tile) {
    if (!tile) return;
    // The position and the creature test are read before the tile is moved away. This call adds
    // nothing to the change lists and emits no signal.
    const Position position = tile->position;
    const bool creatures = std::any_of(tile->things.begin(), tile->things.end(),
                                       [](const Thing& t) { return t.creature != nullptr; });
    Chunk& chunk = _chunk_of(position);
    Slot& slot = chunk.slots[_index_of(position)];
    _store(chunk, slot, std::move(tile));
    slot.may_hold_creatures = creatures;
}

void WorldMap::clean_tile(const Position& position) {
    _mark(position);
    Chunk* chunk = _chunk(_corner_of(position), false);
    Slot* slot = chunk ? &chunk->slots[_index_of(position)] : nullptr;
    if (!slot || !slot->tile) {
        // Nothing was stored, but the minimap is still told that the position is empty.
        minimap.update_tile(position, nullptr);
        return;
    }
    // The local reference keeps the tile alive for the listeners. The chunk may go in the next
    // call, so neither chunk nor slot is used after it.
    const TilePtr tile = _unstore(*chunk, *slot);
    _drop_chunk_if_unused(position);
    _let_go(*tile);
}

void WorldMap::_take(const TilePtr& tile, std::vector<TilePtr>& removed) {
    const Position position = tile->position;
    // Looked up afresh for each tile, because listeners called for an earlier one may have dropped
    // or remade the chunk.
    Chunk& chunk = _chunk_of(position);
    Slot& slot = chunk.slots[_index_of(position)];
    // The first tile taken since the changes were last collected is the one kept as the earlier
    // state; later ones go to the removed list alone.
    if (!slot.before) {
        // If a listener emptied the slot meanwhile, the new entry has to be counted here. With a
        // tile present the slot is counted already, and _unstore leaves that count to the entry.
        if (!slot.tile) chunk.used++;
        slot.before = tile;
    }
    _unstore(chunk, slot);
    _let_go(*tile);
    removed.push_back(tile);
}

void WorldMap::clean_area(int x, int y, int width, int height, const std::vector<int>& floors,
                          const std::vector<int>& offsets, std::vector<TilePtr>& removed) {
    // Recorded before the early return, so an area with nothing to take is still compared when the
    // changes are collected.
    _changed_areas.push_back({x, y, width, height, floors, offsets});
    const size_t floor_count = std::min(floors.size(), offsets.size());
    if (_tile_count == 0 || floor_count == 0 || width <= 0 || height <= 0) return;
    const int64_t area_positions = int64_t(width) * height * int64_t(floor_count);
    _walk.clear();
    // Takes the shorter way: 300 tiles against 18 by 14 by 8, or 2016 positions, means going
    // through the stored chunks instead of the positions.
    if (int64_t(_tile_count) <= area_positions) {
        for (auto& [corner, chunk] : _chunks) {
            const auto floor = std::find(floors.begin(), floors.begin() + floor_count, corner.z);
            if (floor == floors.begin() + floor_count) continue;
            const int offset = offsets[size_t(floor - floors.begin())];
            // A chunk wholly outside the area on its floor has nothing to take.
            const int64_t left = int64_t(x) + offset, top = int64_t(y) + offset;
            if (corner.x + CHUNK_SIDE <= left || corner.x >= left + width ||
                corner.y + CHUNK_SIDE <= top || corner.y >= top + height)
                continue;
            for (size_t i = 0; i < chunk->slots.size(); i++) {
                Slot& slot = chunk->slots[i];
                if (!slot.tile) continue;
                // Slots lie row by row, so the remainder is the column and the quotient the row.
                // With x 100 and offset 1, a tile at 105 gets nx 4.
                const int64_t nx = int64_t(corner.x) + int64_t(i % CHUNK_SIDE) - x - offset;
                const int64_t ny = int64_t(corner.y) + int64_t(i / CHUNK_SIDE) - y - offset;
                if (nx >= 0 && nx < width && ny >= 0 && ny < height) _walk.push_back(&slot);
            }
        }
        // Gives the tiles the order in which their positions were filled; the other branch yields
        // column order.
        std::sort(_walk.begin(), _walk.end(),
                  [](const Slot* a, const Slot* b) { return a->order < b->order; });
    } else {
        // Each column of a floor is walked a chunk's run at a time, a row of slots apart.
        for (size_t i = 0; i < floor_count; i++) {
            for (int nx = 0; nx < width; nx++) {
                for (int ny = 0; ny < height;) {
                    const Position p(x + nx + offsets[i], y + ny + offsets[i], floors[i]);
                    // The run ends at the chunk's lower edge or the area's. If the side were 16, y
                    // 30 would leave 2 rows. The mask needs a side that is a power of two.
                    const int run = std::min(height - ny, CHUNK_SIDE - (p.y & (CHUNK_SIDE - 1)));
                    // Advanced before the chunk test, so a missing chunk skips its whole run and
                    // the loop still moves on.
                    ny += run;
                    Chunk* chunk = _chunk(_corner_of(p), false);
                    if (!chunk) continue;
                    Slot* slot = &chunk->slots[_index_of(p)];
                    for (int k = 0; k < run; k++, slot += CHUNK_SIDE) {
                        if (slot->tile) _walk.push_back(slot);
                    }
                }
            }
        }
    }
    // A floor listed twice may walk a position twice, which takes its tile twice.
    bool repeated = false;
    for (size_t i = 0; i < floor_count && !repeated; i++)
        repeated = std::find(floors.begin(), floors.begin() + i, floors[i]) != floors.begin() + i;
    // One raised flag is enough to send the whole area down the slower way.
    const bool quiet = !repeated && std::none_of(_walk.begin(), _walk.end(), [](const Slot* s) {
        return s->may_hold_creatures;
    });
    const size_t needed = removed.size() + _walk.size();
    // Growing at least twofold keeps repeated calls from reallocating each time: capacity 100 with
    // 110 needed reserves 200.
    if (removed.capacity() < needed) removed.reserve(std::max(needed, 2 * removed.capacity()));
    if (quiet) {
        // No creature to release, so no listener runs: the slots found stay valid throughout,
        // and no taken tile needs to be read.
        for (Slot* slot : _walk) {
            // The record shares the tile with the removed list. An older entry stays, as it shows
            // the state before the first change.
            if (!slot->before) slot->before = slot->tile;  // the chunk's use count stays
            removed.push_back(std::move(slot->tile));
            slot->tile = nullptr;
        }
        _tile_count -= _walk.size();
        _walk.clear();
        return;
    }
    std::vector<TilePtr> taken;
    taken.reserve(_walk.size());
    // Holds the tiles themselves, since a listener run by _take can make the slot pointers
    // invalid.
    for (const Slot* slot : _walk) taken.push_back(slot->tile);
    // Emptied before listeners run, because one of them may clean another area and use this member
    // again.
    _walk.clear();
    for (const TilePtr& tile : taken) _take(tile, removed);
}

// ---------------------------------------------------------------------------------------------
// Described areas

WorldMap::AreaGrid WorldMap::AreaGrid::of(int x, int y, int width, int height,
                                          const std::vector<int>& floors,
                                          const std::vector<int>& offsets) {
    // Far beyond any described area; keeps every sum below in range.
    constexpr int MAX_SIDE = 1024;
    constexpr int MAX_COORDINATE = 1 << 24;
    // Returned as it is, it has no floors, which marks a refused area: locate then fails for any
    // floor index.
    AreaGrid grid;
    if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE || floors.empty() ||
        floors.size() != offsets.size() || floors.size() > size_t(MAX_Z) + 1 ||
        std::abs(x) > MAX_COORDINATE || std::abs(y) > MAX_COORDINATE)
        return grid;
    grid.width = width;
    grid.height = height;
    size_t pieces = 0;
    for (size_t i = 0; i < floors.size(); i++) {
        // A repeated floor would give one position two pieces. The grid may be partly filled by
        // now, so a fresh empty one is returned.
        if (std::find(floors.begin(), floors.begin() + std::ptrdiff_t(i), floors[i]) !=
                floors.begin() + std::ptrdiff_t(i) ||
            std::abs(offsets[i]) > MAX_SIDE)
            return {};
        Floor f;
        f.left = x + offsets[i];
        f.top = y + offsets[i];
        f.chunk_x = f.left >> CHUNK_SHIFT;
        f.chunk_y = f.top >> CHUNK_SHIFT;
        // Counts the chunks touched, not width divided by side. With a shift of 4, left 30 and
        // width 20 cover columns 1 to 3, so 3.
        f.columns = ((f.left + width - 1) >> CHUNK_SHIFT) - f.chunk_x + 1;
        f.rows = ((f.top + height - 1) >> CHUNK_SHIFT) - f.chunk_y + 1;
        // The number of pieces on the floors before this one, which makes piece numbers run on
        // from floor to floor.
        f.first = pieces;
        pieces += size_t(f.columns) * size_t(f.rows);
        grid.floors.push_back(f);
    }
    grid.pieces = pieces;
    return grid;
}

// Turns a position into its piece and its slot there. The floor is chosen by f and p.z is not
// compared, so the caller must pass an index that fits the position.
bool WorldMap::AreaGrid::locate(size_t f, const Position& p, size_t& piece, uint32_t& slot) const {
    if (f >= floors.size()) return false;
    const Floor& floor = floors[f];
    if (p.x < floor.left || p.y < floor.top || p.x - floor.left >= width ||
        p.y - floor.top >= height)
        return false;
    // Pieces are numbered by floor, row, then column, the order in which _describe counts them.
    // With first 6 and 3 columns, row 1 and column 2 give 6 + 3 + 2 = 11.
    piece = floor.first + size_t((p.y >> CHUNK_SHIFT) - floor.chunk_y) * size_t(floor.columns) +
            size_t((p.x >> CHUNK_SHIFT) - floor.chunk_x);
    slot = uint32_t(_index_of(p));
    return true;
}

void WorldMap::take_let_go(std::vector<TilePtr>& out) {
    if (_dropped.empty()) return;
    if (out.empty()) {
        // An empty receiver gets the whole buffer without moving single pointers, and its own
        // capacity is kept here for later use.
        out.swap(_dropped);
        return;
    }
    out.insert(out.end(), std::make_move_iterator(_dropped.begin()),
               std::make_move_iterator(_dropped.end()));
    _dropped.clear();
}

// Replaces an area in one pass: in each slot the old tile goes out and the laid one, if there is
// one, comes in. The laid tiles must be grouped by piece and rise by slot index within it, because
// a single cursor follows them. Returns the base to which their ranks were added.
uint64_t WorldMap::_describe(AreaLayout& layout, std::vector<TilePtr>& removed) {
    assert(layout.ready && layout.piece_end.size() == layout.grid.pieces);
    take_let_go(removed);
    const AreaGrid& grid = layout.grid;
    const int64_t area_positions = int64_t(grid.width) * grid.height * int64_t(grid.floors.size());
    // Creatures leave in the order a plain cleaning takes their tiles: by when their positions
    // entered the map when the area holds more positions than the map tiles, else column by
    // column.
    const bool by_order = int64_t(_tile_count) <= area_positions;
    const uint64_t base = _next_order;
    // Worked on as a local and written back after the loops; no listener runs in between that
    // could see the old count.
    size_t count = _tile_count;
    _leaving.clear();
    AreaLayout::Laid* const laid = layout.laid.data();
    size_t piece = 0;
    for (size_t f = 0; f < grid.floors.size(); f++) {
        const AreaGrid::Floor& floor = grid.floors[f];
        const int z = layout.floors[f];
        for (int row = 0; row < floor.rows; row++) {
            for (int column = 0; column < floor.columns; column++, piece++) {
                // A piece's entries run from the previous end to its own. Ends 5, 5, 9 leave piece
                // 1 empty and give piece 2 the entries 5 to 8.
                AreaLayout::Laid* next = laid + (piece ? layout.piece_end[piece - 1] : 0);
                const AreaLayout::Laid* const end = laid + layout.piece_end[piece];
                const Position corner((floor.chunk_x + column) << CHUNK_SHIFT,
                                      (floor.chunk_y + row) << CHUNK_SHIFT, z);
                // A missing chunk is made only when this piece has tiles to lay.
                Chunk* chunk = _chunk(corner, next != end);
                if (!chunk) continue;  // nothing stored and nothing to lay
                // Cuts the area to this chunk, in slot coordinates. If the side were 16, an area
                // from 30 to 49 would use columns 14 and 15 of the chunk at 16.
                const int x0 = std::max(floor.left, corner.x) - corner.x;
                const int x1 = std::min(floor.left + grid.width, corner.x + CHUNK_SIDE) - corner.x;
                const int y0 = std::max(floor.top, corner.y) - corner.y;
                const int y1 = std::min(floor.top + grid.height, corner.y + CHUNK_SIDE) - corner.y;
                int used = chunk->used;
                // Row by row, as the layout lists its tiles. A slot that held a tile holds at
                // least its described-before entry afterwards, so only an empty slot that gains
                // a tile changes the chunk's use count.
                const int across = x1 - x0;
                for (int sy = y0; sy < y1; sy++) {
                    uint32_t index = uint32_t(sy * CHUNK_SIDE + x0);
                    Slot* slot = &chunk->slots[index];
                    // Mostly every slot of the row gains a tile (a row's entries rise).
                    const bool full = end - next >= across && next->slot == index &&
                                      next[across - 1].slot == index + uint32_t(across - 1);
                    // Since slots rise strictly, fitting first and last entries prove the ones
                    // between: slots 20 and 23, three entries apart, must enclose 21 and 22. A
                    // full row therefore needs no test per slot.
                    for (int sx = x0; sx < x1; sx++, index++, slot++) {
                        TilePtr& tile = slot->tile;
                        if (full && tile && !slot->before && !slot->may_hold_creatures) {
                            // The common case of a view moving over known ground, without the
                            // general case's tests: the tile moves into the record, the laid
                            // one takes its place.
                            slot->before.swap(tile);
                            // The record was empty, so the first swap left the slot empty and this
                            // one leaves the layout's pointer empty. Tile count and use count both
                            // stay as they were.
                            tile.swap(next->tile);
                            slot->order = base + next->rank;
                            ++next;
                            continue;
                        }
                        if (tile) {
                            // The tile leaves the map: its creatures are noted and it moves into
                            // the described-before record, or to `removed` when the record holds
                            // one there.
                            count--;
                            if (slot->may_hold_creatures) [[unlikely]] {
                                slot->may_hold_creatures = false;
                                // Read before the slot's order is overwritten below. In column
                                // order, with width 18 and height 14, floor 1, column 2 and row 3
                                // give (18 + 2) * 14 + 3 = 283.
                                const uint64_t key = by_order
                                                         ? slot->order
                                                         : (uint64_t(f) * uint64_t(grid.width) +
                                                            uint64_t(corner.x + sx - floor.left)) *
                                                                   uint64_t(grid.height) +
                                                               uint64_t(corner.y + sy - floor.top);
                                for (const Thing& t : tile->things) {
                                    if (t.creature) _leaving.emplace_back(key, t.creature);
                                }
                            }
                            if (!slot->before) {
                                slot->before.swap(tile);  // the record's own from now on
                            } else {
                                if (removed.size() == removed.capacity())
                                    removed.reserve(removed.size() + size_t(area_positions));
                                // Swapping with a new empty pointer moves the tile without
                                // touching its atomic count.
                                removed.emplace_back().swap(tile);
                            }
                        }
                        if (full || (next != end && next->slot == index)) {
                            // An entry in the record means the slot is counted already, either
                            // from earlier or because its tile just moved there.
                            if (!slot->before) used++;
                            tile.swap(next->tile);  // the slot is empty here
                            slot->order = base + next->rank;
                            count++;
                            ++next;
                        }
                    }
                }
                chunk->used = used;
                // The count only rises in these loops, so zero means the chunk held nothing when
                // it was reached and gained nothing.
                if (used == 0) _drop_chunk_if_unused(corner);
            }
        }
    }
    _tile_count = count;
    // The floor lists are moved out, so the layout cannot be described again as it stands.
    // Recording comes before the signals, so a listener collecting changes finds this area.
    _changed_areas.push_back({layout.x, layout.y, layout.width, layout.height,
                              std::move(layout.floors), std::move(layout.offsets)});
    if (!_leaving.empty()) {
        // Announced once the map is consistent again; a listener may describe another area.
        std::vector<std::pair<uint64_t, CreaturePtr>> leaving;
        leaving.swap(_leaving);
        // Creatures of one tile share a key, and the stable sort keeps them bottom first.
        std::stable_sort(leaving.begin(), leaving.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [key, creature] : leaving) _release(creature);
        leaving.clear();
        // Gives the larger buffer back for the next call; both lists are empty here, so only
        // capacity changes hands.
        if (_leaving.capacity() < leaving.capacity()) _leaving.swap(leaving);
    }
    return base;
}

void WorldMap::add_thing(const Position& position, Thing thing, int stack_pos) {
    if (!thing) return;
    // Must come before the slot is fetched: removal can drop a chunk and runs listeners, either of
    // which could leave the reference dangling.
    if (thing.creature && thing.creature->is_on_map) remove_creature(thing.creature);
    Slot& slot = _get_or_create(position);
    // A reference of its own, so the tile outlives whatever the listeners do to the map.
    const TilePtr tile = slot.tile;
    const CreaturePtr creature = thing.creature;
    if (creature) slot.may_hold_creatures = true;
    const Thing dropped = tile->add_thing(std::move(thing), stack_pos);
    if (creature) {
        creature->position = position;
        creature->is_on_map = true;
        creature_moved.emit(creature);
    } else {
        minimap.update_tile(position, tile.get());
    }
    // Released last, because the dropped creature can be the one just added: placed on top of ten
    // things, it is announced as on the map and then as gone.
    if (dropped.creature) _release(dropped.creature);
}

bool WorldMap::remove_creature(const CreaturePtr& creature) {
    if (!creature || !creature->is_on_map) return false;
    // Cleared first, so a listener that calls this again for the same creature gets false at once.
    creature->is_on_map = false;
    const Slot* slot = _find(creature->position);
    const int index = slot && slot->tile ? slot->tile->index_of(creature.get()) : -1;
    if (index < 0) {
        // The creature was not on the tile at its position, but its flag did change, so listeners
        // are still told.
        creature_moved.emit(creature);
        return false;
    }
    const TilePtr tile = slot->tile;
    _remove_at(tile, index);
    return true;
}

Thing WorldMap::remove_at(const Position& position, int stack_pos) {
    const Slot* slot = _find(position);
    if (!slot || !slot->tile) return {};
    const TilePtr tile = slot->tile;
    // Checked before _remove_at marks the position, so a request outside the stack leaves no
    // change behind.
    if (!tile->get_thing(stack_pos)) return {};
    return _remove_at(tile, stack_pos);
}

Thing WorldMap::_remove_at(const TilePtr& tile, int stack_pos) {
    _mark(tile->position);
    Thing removed = tile->remove_at(stack_pos);
    // A tile with nothing left on it is not kept in the map. The caller's reference keeps it valid
    // for the minimap call below.
    if (tile->things.empty()) {
        Chunk* chunk = _chunk(_corner_of(tile->position), false);
        Slot* slot = chunk ? &chunk->slots[_index_of(tile->position)] : nullptr;
        // Takes out only this very tile, not another one stored at the position.
        if (slot && slot->tile == tile) {
            _unstore(*chunk, *slot);
            _drop_chunk_if_unused(tile->position);
        }
    }
    // Signals come after storage is settled, so listeners find the thing gone and the counts
    // right.
    if (removed.creature) {
        _release(removed.creature);
    } else if (removed.item) {
        minimap.update_tile(tile->position, tile.get());
    }
    return removed;
}

// ---------------------------------------------------------------------------------------------
// Change lists

std::vector<Position> WorldMap::take_changes() {
    std::vector<Position> changes;
    changes.swap(_changed);
    // Must be emptied with the list; a position left in the set would not be listed again at its
    // next change.
    _changed_set.clear();
    return changes;
}

// Calls visit for the slots of existing chunks, including those that hold nothing. The visitor
// must not drop the chunk, since the slot pointer goes on through the rest of the run.
template <typename Visit>
void WorldMap::_walk_area(const Area& area, Visit&& visit) {
    // Column by column, each column a chunk's run at a time, a row of slots apart: one chunk
    // lookup per run instead of one per position.
    const size_t floor_count = std::min(area.floors.size(), area.offsets.size());
    for (size_t i = 0; i < floor_count; i++) {
        for (int nx = 0; nx < area.width; nx++) {
            for (int ny = 0; ny < area.height;) {
                const Position first(area.x + nx + area.offsets[i], area.y + ny + area.offsets[i],
                                     area.floors[i]);
                const int run =
                    std::min(area.height - ny, CHUNK_SIDE - (first.y & (CHUNK_SIDE - 1)));
                ny += run;
                Chunk* chunk = _chunk(_corner_of(first), false);
                if (!chunk) continue;  // neither a tile now nor one before
                Slot* slot = &chunk->slots[_index_of(first)];
                for (int k = 0; k < run; k++, slot += CHUNK_SIDE) {
                    visit(*chunk, *slot, Position(first.x, first.y + k, first.z));
                }
            }
        }
    }
}

std::vector<Position> WorldMap::take_described_changes() {
    std::vector<Position> changes;
    // Entries stay in place during this pass because areas may overlap: emptied for the first
    // area, they would make the same tiles look new in the second. A changed position inside two
    // areas is listed twice.
    for (const Area& area : _changed_areas) {
        _walk_area(area, [&](Chunk&, Slot& slot, const Position& p) {
            const Tile* now = slot.tile.get();
            const Tile* before = slot.before.get();
            // Stacks are compared only where the stored tile object changed.
            if (now != before && (!now || !before || !now->same_things(*before)))
                changes.push_back(p);
        });
    }
    // Every described-before entry lies in one of the areas: walk them again to empty them. A
    // chunk left unused is dropped only after its runs are walked.
    std::vector<Position> unused;
    for (const Area& area : _changed_areas) {
        _walk_area(area, [&](Chunk& chunk, Slot& slot, const Position& p) {
            if (!slot.before) return;
            // It may hold the only reference: let go with the next described area, on a worker.
            _dropped.emplace_back().swap(slot.before);
            // The count falls only when the slot has no tile either. A chunk whose one counted
            // slot held just an entry goes from 1 to 0 and is noted; a slot with a tile remains
            // counted.
            if (!slot.tile && --chunk.used == 0) unused.push_back(p);
        });
        // Dropped between areas, when no walk is using the chunk; a later area that covers it
        // finds no chunk and skips the run.
        for (const Position& p : unused) _drop_chunk_if_unused(p);
        unused.clear();
    }
    _changed_areas.clear();
    return changes;
}
