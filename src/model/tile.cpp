/*
 * Keeps one square's stack ordered and reads it back by item type flags. Adding ranks a thing by
 * priority, while the look, use, move and multi-use rules scan from the bottom for the first thing
 * that qualifies and fall back to less fitting ones. Since the newest creature or common item is
 * put lowest in its class, those upward scans meet it first. The predicates are plain scans of the
 * same vector, so their answers follow any direct change to it.
 */
#include "model/tile.h"

#include <algorithm>

#include "model/minimap.h"

namespace {

constexpr uint64_t LOWER_LAYERS =
    ItemType::GROUND | ItemType::GROUND_BORDER | ItemType::ON_BOTTOM | ItemType::ON_TOP;

// Tests several flags at once, where Thing::has takes one; a creature has no item and gives false.
bool has_any(const Thing& thing, uint64_t flags) {
    return thing.item && (thing.item->type->flags & flags) != 0;
}

// The first common item from the bottom, or the thing under it when that item has `flag` and is
// not the bottom; null when the stack holds no common item.
const Thing* first_common_or_under(const std::vector<Thing>& things, ItemType::Flag flag) {
    for (size_t i = 0; i < things.size(); i++) {
        const Thing& t = things[i];
        if (!t.item || !Tile::is_common(*t.item->type)) continue;
        // With ground at 0 and a flagged common item at 1, the ground is returned. The pointer
        // leads into the vector and lasts until the stack changes.
        if (t.has(flag) && i > 0) return &things[i - 1];
        return &t;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Stack

Tile::Priority Tile::priority_of(const Thing& thing) {
    if (thing.creature) return Priority::CREATURE;
    if (!thing.item) return Priority::COMMON;
    const ItemType& type = *thing.item->type;
    // A splash is placed with the ground, yet is_common looks at the four layer flags alone, so
    // the top rules may still treat a splash as a common item.
    if (type.has(ItemType::GROUND) || type.has(ItemType::SPLASH)) return Priority::GROUND;
    if (type.has(ItemType::GROUND_BORDER)) return Priority::GROUND_BORDER;
    if (type.has(ItemType::ON_BOTTOM)) return Priority::ON_BOTTOM;
    if (type.has(ItemType::ON_TOP)) return Priority::ON_TOP;
    return Priority::COMMON;
}

bool Tile::is_common(const ItemType& item_type) {
    return (item_type.flags & LOWER_LAYERS) == 0;
}

Thing Tile::add_thing(Thing thing, int stack_pos) {
    size_t at = things.size();
    if (stack_pos >= 0) {
        // A place beyond the top is clamped: 7 in a stack of three inserts at 3.
        at = std::min(size_t(stack_pos), things.size());
    } else {
        // The lower layers go above their own class (the newest highest); creatures and common
        // items below their own class (the newest lowest), so the top rules find the newest.
        const Priority p = priority_of(thing);
        const bool above_own = p < Priority::CREATURE;
        for (size_t i = 0; i < things.size(); i++) {
            const Priority q = priority_of(things[i]);
            // In ground, border, creature, item, a new creature stops at the old one and goes in
            // at 2; a new border passes its equal and also goes in at 2.
            if (above_own ? q > p : q >= p) {
                at = i;
                break;
            }
        }
    }
    things.insert(things.begin() + std::ptrdiff_t(at), std::move(thing));
    if (things.size() <= size_t(MAX_THINGS)) return {};
    // A full stack of ten has eleven things here and loses index 10, the top. That can be the
    // thing just added, so the caller has to look at what comes back.
    Thing dropped = std::move(things[MAX_THINGS]);
    things.erase(things.begin() + MAX_THINGS);
    return dropped;
}

Thing Tile::get_thing(int stack_pos) const {
    if (stack_pos < 0 || size_t(stack_pos) >= things.size()) return {};
    return things[size_t(stack_pos)];
}

Thing Tile::remove_at(int stack_pos) {
    if (stack_pos < 0 || size_t(stack_pos) >= things.size()) return {};
    Thing removed = std::move(things[size_t(stack_pos)]);
    things.erase(things.begin() + stack_pos);
    return removed;
}

int Tile::index_of(const Thing& thing) const {
    for (size_t i = 0; i < things.size(); i++) {
        // Compares pointers, so two items of the same type and count are still different things.
        if (things[i] == thing) return int(i);
    }
    return -1;
}

int Tile::index_of(const Creature* creature) const {
    for (size_t i = 0; i < things.size(); i++) {
        // The null test matters: an item's creature pointer is null too and would match a null
        // argument.
        if (creature && things[i].creature.get() == creature) return int(i);
    }
    return -1;
}

bool Tile::same_things(const Tile& other) const {
    if (things.size() != other.things.size()) return false;
    for (size_t i = 0; i < things.size(); i++) {
        const Thing& a = things[i];
        const Thing& b = other.things[i];
        if (a == b) continue;
        if (!a.item || !b.item) return false;  // a creature matches only itself
        const Item& x = *a.item;
        const Item& y = *b.item;
        if (x.type->id != y.type->id || x.count != y.count || x.rarity != y.rarity ||
            x.fallen_direction != y.fallen_direction ||
            x.fallen.has_value() != y.fallen.has_value())
            return false;
        // Both sides are known to agree on having a value, so the other one can be dereferenced.
        if (x.fallen && !x.fallen->same_as(*y.fallen)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Top-thing rules

Thing Tile::top_creature(uint32_t own_id) const {
    Thing own;
    for (const Thing& t : things) {
        if (!t.creature) continue;
        if (t.creature->id != own_id) return t;
        // The own creature is kept as a last resort: own, A, B gives A, and own by itself gives
        // own.
        if (!own) own = t;
    }
    return own;
}

Thing Tile::top_look_thing() const {
    for (const Thing& t : things) {
        if (t.creature) return t;
        if (!has_any(t, LOWER_LAYERS | ItemType::IGNORE_LOOK)) return t;
    }
    return things.empty() ? Thing() : things.front();
}

Thing Tile::top_use_thing() const {
    for (const Thing& t : things) {
        if (!t.item) continue;
        // A forced-use item wins from a lower layer too, if the scan reaches it before an ordinary
        // item. Creatures are passed over.
        if (t.has(ItemType::FORCE_USE) || !has_any(t, LOWER_LAYERS | ItemType::SPLASH)) return t;
    }
    // Runs from the top down to index 1; the bottom is left to the fallback below. An empty stack
    // fails the first test before the index is used.
    for (size_t i = things.size(); i-- > 1;) {
        if (things[i].item && !things[i].has(ItemType::SPLASH)) return things[i];
    }
    return things.empty() ? Thing() : things.front();
}

Thing Tile::top_move_thing() const {
    // An unmovable common item gives way to what lies under it, and creatures are considered only
    // when the stack has no common item.
    if (const Thing* t = first_common_or_under(things, ItemType::NOT_MOVEABLE)) return *t;
    for (const Thing& t : things) {
        if (t.creature) return t;
    }
    return things.empty() ? Thing() : things.front();
}

Thing Tile::top_multi_use_thing(uint32_t own_id) const {
    // Any creature comes before the items, even the own one when no other stands here.
    if (Thing creature = top_creature(own_id)) return creature;
    for (const Thing& t : things) {
        if (t.has(ItemType::FORCE_USE)) return t;
    }
    if (const Thing* t = first_common_or_under(things, ItemType::SPLASH)) return *t;
    // No common item is left at this point, so what passes this test is an ON_BOTTOM item.
    for (const Thing& t : things) {
        if (t.item && !has_any(t, ItemType::GROUND | ItemType::GROUND_BORDER | ItemType::ON_TOP))
            return t;
    }
    return things.empty() ? Thing() : things.front();
}

// ---------------------------------------------------------------------------------------------
// Predicates

bool Tile::_any(ItemType::Flag flag) const {
    for (const Thing& t : things) {
        if (t.has(flag)) return true;
    }
    return false;
}

bool Tile::has_ground() const {
    return !things.empty() && things.front().has(ItemType::GROUND);
}

bool Tile::is_full_ground() const {
    return _any(ItemType::FULL_GROUND);
}

bool Tile::has_top_ground() const {
    for (const Thing& t : things) {
        if (!has_any(t, ItemType::GROUND | ItemType::GROUND_BORDER)) continue;
        const ItemType& type = *t.item->type;
        // The sum is what counts: 2 by 2 and 1 by 3 both make 4.
        if (type.size.x + type.size.y == TOP_GROUND_DIMENSION) return true;
    }
    return false;
}

bool Tile::is_walkable(bool ignore_creatures) const {
    if (!has_ground()) return false;
    for (const Thing& t : things) {
        if (t.has(ItemType::NOT_WALKABLE)) return false;
        // A creature that cannot be seen does not block, whatever the argument.
        if (!ignore_creatures && t.creature && t.creature->can_be_seen()) return false;
    }
    return true;
}

bool Tile::is_pathable() const {
    return !_any(ItemType::NOT_PATHABLE);
}

bool Tile::is_look_possible() const {
    return !_any(ItemType::BLOCK_PROJECTILE);
}

bool Tile::limits_floors_view(bool free_view) const {
    for (const Thing& t : things) {
        if (!t.item) continue;
        const ItemType& type = *t.item->type;
        // Common items lie above the layers that can hide floors, so the scan ends at the first
        // one.
        if (is_common(type)) return false;
        if (type.has(ItemType::DONT_HIDE)) continue;
        if (type.has(ItemType::GROUND)) return true;
        if (type.has(ItemType::ON_BOTTOM) && (free_view || type.has(ItemType::BLOCK_PROJECTILE)))
            return true;
    }
    return false;
}

int Tile::elevation() const {
    int count = 0;
    for (const Thing& t : things) count += t.has(ItemType::ELEVATION) ? 1 : 0;
    return count;
}

int Tile::draw_elevation() const {
    int64_t sum = 0;
    for (const Thing& t : things) {
        if (!t.item) continue;
        // Capped at each step: elevations 16 and 12 give 24, not 28.
        sum = std::min<int64_t>(sum + t.item->type->elevation, MAX_DRAW_ELEVATION);
    }
    return int(sum);
}

bool Tile::has_floor_change() const {
    return _any(ItemType::FLOOR_CHANGE);
}

int Tile::minimap_terrain_byte() const {
    // Goes from the top down so that the uppermost item with a terrain class decides.
    for (size_t i = things.size(); i-- > 0;) {
        const Thing& t = things[i];
        if (t.item && t.item->type->minimap_terrain != ItemType::NO_TERRAIN)
            return t.item->type->minimap_terrain;
    }
    return Minimap::NULL_TERRAIN;
}
