#pragma once
// The records of things the player can see and ask about: an Item (one thing on a tile, in a
// container or worn), an ItemContainer (one open container window), an ItemLook (the server's
// description lines of an item), a LookSubject (what the player asked to look at) and a
// LookDescription (what the client read from the server's look text). Items are shared as
// ItemPtr because the decoder builds them on worker tasks; only the main thread changes an item
// that is in the model.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/item_type.h"
#include "model/creature.h"
#include "model/outfit.h"

class Item {
public:
    // The ordinal is the wire code; views compare rarities by this order.
    enum class Rarity : uint8_t { COMMON, UNCOMMON, RARE, MYTHIC, LEGENDARY };

    explicit Item(const ItemType& item_type, int item_count = 0)
        : type(&item_type), count(item_count) {}

    const ItemType* type;  // never null
    int count = 0;         // pieces of a stackable, the fluid of a fluid container or splash
    std::optional<Outfit> fallen;  // a player's corpse: the fallen character's look
    Creature::Direction fallen_direction = Creature::Direction::SOUTH;
    Rarity rarity = Rarity::COMMON;

    bool is_loot() const;  // pickupable and not a container
    int fluid() const;     // count for a fluid container, else 0
};

using ItemPtr = std::shared_ptr<Item>;

// One open container window. Cell 0 is the first item.
class ItemContainer {
public:
    ItemContainer(int container_id, ItemPtr opened, std::string container_name, int cells,
                  bool inside_another, std::vector<ItemPtr> contents = {})
        : id(container_id),
          item(std::move(opened)),
          name(std::move(container_name)),
          capacity(cells),
          has_parent(inside_another),
          items(std::move(contents)) {}

    int id = 0;    // the window number, 0 to 255 on the wire
    ItemPtr item;  // the item that was opened
    std::string name;
    int capacity = 0;         // number of cells
    bool has_parent = false;  // lies inside another container, so "up" is possible
    std::vector<ItemPtr> items;

    // Inserts at cell 0; when already full, first drops the last item (if there is one).
    void add_item(ItemPtr new_item);
    bool update_item(int cell, ItemPtr new_item);  // false for a cell outside the list
    bool remove_item(int cell);                    // false for a cell outside the list
};

// The server's description lines of an item, shown by kind on the look card.
struct ItemLook {
    enum class Kind : uint8_t { NAME, DETAIL, STAT, UNIQUE };  // ordinal: wire code
    struct Line {
        Kind kind = Kind::DETAIL;
        std::string text;
    };

    const ItemType* type = nullptr;
    Item::Rarity rarity = Item::Rarity::COMMON;
    std::vector<Line> lines;  // in the server's order
};

// What the player asked to look at: an item at a place, or a creature.
struct LookSubject {
    enum class Place : uint8_t { GROUND, CONTAINER, WORN };

    ItemPtr item;
    CreaturePtr creature;
    Place place = Place::GROUND;
    bool quiet = false;  // true: the answer is reported as GameState.item_named, not a message

    static LookSubject of_item(ItemPtr looked_at, Place where);
    static LookSubject of_creature(CreaturePtr looked_at);
    // A player, or a pickupable item: the answer opens the look card.
    bool wants_card() const;
};

// What the client read from the server's look text.
struct LookDescription {
    enum class Category : uint8_t { NONE, WEAPON, SHIELD, ARMOR, RUNE, CONTAINER };
    static constexpr int UNSAID = -1;  // a number the text did not state

    LookSubject subject;
    std::string name;
    Category category = Category::NONE;
    int attack = UNSAID;
    int defense = UNSAID;
    int armor = UNSAID;
    int magic_bonus = 0;
    int charges = UNSAID;
    int volume = UNSAID;
    int level = UNSAID;
    int magic_level = UNSAID;
    std::string vocations;  // empty: every vocation
    std::string vocation;   // a looked-at player's vocation
    double weight = -1.0;   // UNSAID as a real
    std::string lore;
};
