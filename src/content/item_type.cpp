#include "content/item_type.h"

// The flag keys are listed by bit; check the table against the enumeration at its ends.
static_assert(ItemType::FLAG_KEYS.size() == ItemType::FLAG_COUNT);
static_assert(ItemType::HEALING_RUNE == uint64_t(1) << (ItemType::FLAG_COUNT - 1));
