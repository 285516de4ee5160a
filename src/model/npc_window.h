#pragma once
// An NPC's window of travel destinations, shop goods, bank, services or missions, as the server
// sent it whole.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "content/item_type.h"

class NpcWindow {
public:
    enum class Kind : uint8_t { TRAVEL = 1, SHOP = 2, BANK = 3, SERVICE = 4, MISSION = 5 };

    struct Entry {
        int id = 0;
        std::string name;
        int64_t price = 0;
        const ItemType* item = nullptr;
    };
    struct Page {
        std::string name;
        std::vector<Entry> entries;
    };

    NpcWindow(uint32_t npc, Kind window_kind, std::string window_title, int64_t gold,
              int64_t bank_balance)
        : npc_id(npc),
          kind(window_kind),
          title(std::move(window_title)),
          money(gold),
          balance(bank_balance) {}

    uint32_t npc_id = 0;
    Kind kind = Kind::TRAVEL;
    std::string title;
    int64_t money = 0;    // the player's gold at hand
    int64_t balance = 0;  // the player's bank balance
    std::vector<Page> pages;

    // The kind of a wire code 1 to 5; false for any other code.
    static bool kind_of_wire_code(int code, Kind& out);
};
