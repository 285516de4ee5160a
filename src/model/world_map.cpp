#include "model/world_map.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// Awareness

bool WorldMap::is_aware_of(const Position& center, const Position& position) {
    int low = 0;
    int high = SEA_FLOOR;
    if (center.z > SEA_FLOOR) {
        low = center.z - AWARE_UNDERGROUND_RANGE;
        high = std::min(center.z + AWARE_UNDERGROUND_RANGE, MAX_Z);
    }
    if (position.z < low || position.z > high) return false;
    const int64_t shift = int64_t(position.z) - center.z;
    const int64_t x = position.x + shift;
    const int64_t y = position.y + shift;
    return x >= int64_t(center.x) - AWARE_LEFT && x <= int64_t(center.x) + AWARE_RIGHT &&
           y >= int64_t(center.y) - AWARE_TOP && y <= int64_t(center.y) + AWARE_BOTTOM;
}

// ---------------------------------------------------------------------------------------------
// Queries

TilePtr WorldMap::get_tile(const Position& position) const {
    auto it = _tiles.find(position);
    return it == _tiles.end() ? nullptr : it->second.tile;
}

const Tile* WorldMap::find_tile(const Position& position) const {
    auto it = _tiles.find(position);
    return it == _tiles.end() ? nullptr : it->second.tile.get();
}

std::vector<TilePtr> WorldMap::get_tiles() const {
    std::vector<const Stored*> stored;
    stored.reserve(_tiles.size());
    for (const auto& [position, s] : _tiles) stored.push_back(&s);
    std::sort(stored.begin(), stored.end(),
              [](const Stored* a, const Stored* b) { return a->order < b->order; });
    std::vector<TilePtr> tiles;
    tiles.reserve(stored.size());
    for (const Stored* s : stored) tiles.push_back(s->tile);
    return tiles;
}

Thing WorldMap::get_thing(const Position& position, int stack_pos) const {
    const Tile* tile = find_tile(position);
    return tile ? tile->get_thing(stack_pos) : Thing();
}

// ---------------------------------------------------------------------------------------------
// Changes

void WorldMap::_mark(const Position& position) {
    if (_changed_set.insert(position).second) _changed.push_back(position);
}

void WorldMap::_release(const CreaturePtr& creature) {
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
    _mark(position);
    auto [it, inserted] = _tiles.try_emplace(position);
    if (inserted) {
        it->second.tile = std::make_shared<Tile>(position);
        it->second.order = _next_order++;
    }
    return it->second.tile;
}

void WorldMap::put_tile(TilePtr tile) {
    if (!tile) return;
    auto [it, inserted] = _tiles.try_emplace(tile->position);
    if (inserted) it->second.order = _next_order++;
    it->second.tile = std::move(tile);
}

void WorldMap::clean_tile(const Position& position) {
    _mark(position);
    auto it = _tiles.find(position);
    if (it == _tiles.end()) {
        minimap.update_tile(position, nullptr);
        return;
    }
    const TilePtr tile = std::move(it->second.tile);
    _tiles.erase(it);
    _let_go(*tile);
}

void WorldMap::_take(const TilePtr& tile, std::vector<TilePtr>& removed) {
    _described_before.try_emplace(tile->position, tile);
    _tiles.erase(tile->position);
    _let_go(*tile);
    removed.push_back(tile);
}

void WorldMap::clean_area(int x, int y, int width, int height, const std::vector<int>& floors,
                          const std::vector<int>& offsets, std::vector<TilePtr>& removed) {
    _changed_areas.push_back({x, y, width, height, floors, offsets});
    const size_t floor_count = std::min(floors.size(), offsets.size());
    if (_tiles.empty() || floor_count == 0 || width <= 0 || height <= 0) return;
    const int64_t area_positions = int64_t(width) * height * int64_t(floor_count);
    std::vector<TilePtr> taken;
    if (int64_t(_tiles.size()) <= area_positions) {
        std::vector<const Stored*> inside;
        for (const auto& [position, stored] : _tiles) {
            const auto floor = std::find(floors.begin(), floors.begin() + floor_count, position.z);
            if (floor == floors.begin() + floor_count) continue;
            const int offset = offsets[size_t(floor - floors.begin())];
            const int64_t nx = int64_t(position.x) - x - offset;
            const int64_t ny = int64_t(position.y) - y - offset;
            if (nx >= 0 && nx < width && ny >= 0 && ny < height) inside.push_back(&stored);
        }
        std::sort(inside.begin(), inside.end(),
                  [](const Stored* a, const Stored* b) { return a->order < b->order; });
        for (const Stored* s : inside) taken.push_back(s->tile);
    } else {
        for (size_t i = 0; i < floor_count; i++) {
            for (int nx = 0; nx < width; nx++) {
                for (int ny = 0; ny < height; ny++) {
                    const Position p(x + nx + offsets[i], y + ny + offsets[i], floors[i]);
                    auto it = _tiles.find(p);
                    if (it != _tiles.end()) taken.push_back(it->second.tile);
                }
            }
        }
    }
    for (const TilePtr& tile : taken) _take(tile, removed);
}

void WorldMap::add_thing(const Position& position, Thing thing, int stack_pos) {
    if (!thing) return;
    if (thing.creature && thing.creature->is_on_map) remove_creature(thing.creature);
    const TilePtr tile = get_or_create_tile(position);
    const CreaturePtr creature = thing.creature;
    const Thing dropped = tile->add_thing(std::move(thing), stack_pos);
    if (creature) {
        creature->position = position;
        creature->is_on_map = true;
        creature_moved.emit(creature);
    } else {
        minimap.update_tile(position, tile.get());
    }
    if (dropped.creature) _release(dropped.creature);
}

bool WorldMap::remove_creature(const CreaturePtr& creature) {
    if (!creature || !creature->is_on_map) return false;
    creature->is_on_map = false;
    auto it = _tiles.find(creature->position);
    const int index = it == _tiles.end() ? -1 : it->second.tile->index_of(creature.get());
    if (index < 0) {
        creature_moved.emit(creature);
        return false;
    }
    const TilePtr tile = it->second.tile;
    _remove_at(tile, index);
    return true;
}

Thing WorldMap::remove_at(const Position& position, int stack_pos) {
    auto it = _tiles.find(position);
    if (it == _tiles.end()) return {};
    const TilePtr tile = it->second.tile;
    if (!tile->get_thing(stack_pos)) return {};
    return _remove_at(tile, stack_pos);
}

Thing WorldMap::_remove_at(const TilePtr& tile, int stack_pos) {
    _mark(tile->position);
    Thing removed = tile->remove_at(stack_pos);
    if (tile->things.empty()) {
        auto it = _tiles.find(tile->position);
        if (it != _tiles.end() && it->second.tile == tile) _tiles.erase(it);
    }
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
    _changed_set.clear();
    return changes;
}

std::vector<Position> WorldMap::take_described_changes() {
    std::vector<Position> changes;
    for (const Area& area : _changed_areas) {
        const size_t floor_count = std::min(area.floors.size(), area.offsets.size());
        for (size_t i = 0; i < floor_count; i++) {
            for (int nx = 0; nx < area.width; nx++) {
                for (int ny = 0; ny < area.height; ny++) {
                    const Position p(area.x + nx + area.offsets[i], area.y + ny + area.offsets[i],
                                     area.floors[i]);
                    const Tile* now = find_tile(p);
                    auto before_it = _described_before.find(p);
                    const Tile* before =
                        before_it == _described_before.end() ? nullptr : before_it->second.get();
                    if (now == before) continue;
                    // Stacks are compared only where the stored tile object changed.
                    if (!now || !before || !now->same_things(*before)) changes.push_back(p);
                }
            }
        }
    }
    _changed_areas.clear();
    _described_before.clear();
    return changes;
}
