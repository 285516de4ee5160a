#pragma once
// The spell-group and multi-use cooldowns the server imposes. A running block is replaced only by
// one that lasts longer than what is left of it. Times are monotonic milliseconds.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

class ItemType;

class Cooldowns {
public:
    // The server's group codes 1 to 4 map to these in order.
    enum class Group : uint8_t { ATTACK, HEALING, SUPPORT, RUNE };
    static constexpr int GROUP_COUNT = 4;
    static constexpr std::array<std::string_view, GROUP_COUNT> GROUP_NAMES = {"attack", "healing",
                                                                              "support", "rune"};

    struct Block {
        Block(int64_t start, int64_t msec) : ends_at(start + msec), duration(msec) {}
        int64_t ends_at;
        int64_t duration;
        int64_t left(int64_t now) const;      // ends_at - now, never below 0
        double part_left(int64_t now) const;  // left / duration; 0 when duration <= 0
    };

    void block_group(Group group, int64_t msec, int64_t now);  // unless the running lasts longer
    void block_multi_use(int64_t msec, int64_t now);           // the same rule
    std::optional<Block> of_group(Group group, int64_t now) const;  // while time is left
    std::optional<Block> of_potion(int64_t now) const;              // the multi-use block
    // Healing rune: the healing group; rune: the rune group; potion: multi-use; else nothing.
    std::optional<Block> of_item(const ItemType* item_type, int64_t now) const;

    static int group_named(std::string_view name);  // the ordinal of a GROUP_NAMES name, or -1

private:
    static bool _replaces(const std::optional<Block>& running, int64_t msec, int64_t now);
    static std::optional<Block> _running(const std::optional<Block>& block, int64_t now);

    std::map<Group, Block> _groups;
    std::optional<Block> _multi_use;
};
