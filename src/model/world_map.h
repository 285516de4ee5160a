#pragma once
// The tiles the client knows, by position, kept in step with three things: the creatures' places
// (each creature knows whether it is on the map and where), the minimap store, and two change
// lists that the world view takes once a frame. It also defines the awareness range: the
// positions around a centre that the server describes and the client keeps. Main thread only.
//
// Tiles that leave through clean_area are handed to the caller (to be let go on a worker) and
// also kept in the described-before record until take_described_changes; TilePtr's atomic counts
// make that double ownership safe across threads.

#include <cstdint>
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
    size_t tile_count() const { return _tiles.size(); }
    Thing get_thing(const Position& position, int stack_pos) const;

    // Changes.
    TilePtr get_or_create_tile(const Position& position);  // marks the position changed
    void put_tile(TilePtr tile);  // stores a ready tile; marks nothing, writes no minimap entry
    void clean_tile(const Position& position);  // drops the tile, releasing its creatures
    // Takes every tile of an area on several floors (floor floors[i] shifted by offsets[i]) and
    // appends it to `removed`; creatures on them go off the map.
    void clean_area(int x, int y, int width, int height, const std::vector<int>& floors,
                    const std::vector<int>& offsets, std::vector<TilePtr>& removed);
    // Puts a thing on the tile (made when missing); a creature leaves its old tile first.
    void add_thing(const Position& position, Thing thing, int stack_pos = Tile::AUTO_STACK_POS);
    bool remove_creature(const CreaturePtr& creature);         // true when its tile held it
    Thing remove_at(const Position& position, int stack_pos);  // nothing when nothing is there

    // Change lists.
    std::vector<Position> take_changes();  // positions marked changed, each once, in order
    // Positions of the areas cleaned since the last call whose stack differs from before.
    std::vector<Position> take_described_changes();

private:
    struct Stored {
        TilePtr tile;
        uint64_t order = 0;  // when the position entered the map
    };
    struct Area {
        int x, y, width, height;
        std::vector<int> floors;
        std::vector<int> offsets;
    };

    void _mark(const Position& position);
    void _release(const CreaturePtr& creature);
    void _let_go(const Tile& tile);
    void _take(const TilePtr& tile, std::vector<TilePtr>& removed);
    Thing _remove_at(const TilePtr& tile, int stack_pos);

    std::unordered_map<Position, Stored> _tiles;
    uint64_t _next_order = 0;
    std::vector<Position> _changed;
    std::unordered_set<Position> _changed_set;
    std::vector<Area> _changed_areas;
    std::unordered_map<Position, TilePtr> _described_before;
};
