/*
 * Keeps the running blocks of groups and of multi-use, with every time passed in as now. A new
 * block replaces a running one only if it lasts longer. Queries hide blocks that have run out, so
 * ended ones may stay stored until replaced.
 */
#include "model/cooldowns.h"

#include "content/item_type.h"

int64_t Cooldowns::Block::left(int64_t now) const {
    return ends_at > now ? ends_at - now : 0;
}

double Cooldowns::Block::part_left(int64_t now) const {
    // Keeps a block without a length from dividing by zero.
    if (duration <= 0) return 0.0;
    return double(left(now)) / double(duration);
}

bool Cooldowns::_replaces(const std::optional<Block>& running, int64_t msec, int64_t now) {
    // With 800 left, a block of 1000 takes over but one of 500 does not, so a short block cannot
    // cut a longer one.
    return !running || running->left(now) < msec;
}

std::optional<Cooldowns::Block> Cooldowns::_running(const std::optional<Block>& block,
                                                    int64_t now) {
    if (block && block->left(now) > 0) return block;
    return std::nullopt;
}

void Cooldowns::block_group(Group group, int64_t msec, int64_t now) {
    auto found = _groups.find(group);
    std::optional<Block> running;
    if (found != _groups.end()) running = found->second;
    if (!_replaces(running, msec, now)) return;
    _groups.insert_or_assign(group, Block(now, msec));
}

void Cooldowns::block_multi_use(int64_t msec, int64_t now) {
    if (_replaces(_multi_use, msec, now)) _multi_use = Block(now, msec);
}

std::optional<Cooldowns::Block> Cooldowns::of_group(Group group, int64_t now) const {
    auto found = _groups.find(group);
    if (found == _groups.end()) return std::nullopt;
    return _running(found->second, now);
}

std::optional<Cooldowns::Block> Cooldowns::of_potion(int64_t now) const {
    return _running(_multi_use, now);
}

std::optional<Cooldowns::Block> Cooldowns::of_item(const ItemType* item_type, int64_t now) const {
    if (!item_type) return std::nullopt;
    // Tested before RUNE, so an item with both flags follows the healing group.
    if (item_type->has(ItemType::HEALING_RUNE)) return of_group(Group::HEALING, now);
    if (item_type->has(ItemType::RUNE)) return of_group(Group::RUNE, now);
    if (item_type->has(ItemType::POTION)) return of_potion(now);
    return std::nullopt;
}

int Cooldowns::group_named(std::string_view name) {
    for (int i = 0; i < GROUP_COUNT; i++) {
        if (GROUP_NAMES[size_t(i)] == name) return i;
    }
    // No group has this name, so callers must test before using the result as an index.
    return -1;
}
