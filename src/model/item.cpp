/*
 * Implements the item records: flag tests on an item's type, edits to a container's cells, and
 * building a look subject.
 */
#include "model/item.h"

bool Item::is_loot() const {
    return type->has(ItemType::PICKUPABLE) && !type->has(ItemType::CONTAINER);
}

int Item::fluid() const {
    return type->has(ItemType::FLUID_CONTAINER) ? count : 0;
}

// New items go to the front and push the rest back: with capacity 3, adding d to a, b, c leaves d,
// a, b.
void ItemContainer::add_item(ItemPtr new_item) {
    // Drop only while there is an item to drop: a capacity of 0 still takes the new one.
    if (!items.empty() && int(items.size()) >= capacity) items.pop_back();
    items.insert(items.begin(), std::move(new_item));
}

bool ItemContainer::update_item(int cell, ItemPtr new_item) {
    if (cell < 0 || cell >= int(items.size())) return false;
    items[size_t(cell)] = std::move(new_item);
    return true;
}

bool ItemContainer::remove_item(int cell) {
    if (cell < 0 || cell >= int(items.size())) return false;
    // Later items move down one cell, so cell numbers above this one change.
    items.erase(items.begin() + cell);
    return true;
}

LookSubject LookSubject::of_item(ItemPtr looked_at, Place where) {
    LookSubject subject;
    subject.item = std::move(looked_at);
    subject.place = where;
    return subject;
}

LookSubject LookSubject::of_creature(CreaturePtr looked_at) {
    LookSubject subject;
    subject.creature = std::move(looked_at);
    return subject;
}

bool LookSubject::wants_card() const {
    // The creature decides alone when set, so a monster or NPC gets no card whatever the item is.
    if (creature) return creature->kind == Creature::Kind::PLAYER;
    if (item) return item->type->has(ItemType::PICKUPABLE);
    return false;
}
