#pragma once
// A trade with another player under way, as the server last sent it whole. The ordinals of State
// and ChangedBy are their wire codes.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/item.h"

class Trade {
public:
    enum class State : uint8_t { NONE, OFFERING, ACCEPTED, TRANSFER };
    enum class ChangedBy : uint8_t { NOBODY, YOU, PARTNER };  // who changed an offer last

    struct Offer {
        std::vector<ItemPtr> items;
        int64_t gold = 0;  // gold offered
        int64_t bank = 0;  // bank money offered
    };

    explicit Trade(std::string partner) : partner_name(std::move(partner)) {}

    std::string partner_name;
    State own_state = State::OFFERING;
    State partner_state = State::OFFERING;
    ChangedBy changed_by = ChangedBy::NOBODY;
    int64_t money = 0;    // the player's gold at hand
    int64_t balance = 0;  // the player's bank balance
    Offer own_offer;
    Offer partner_offer;

    // The cells of the container that hold the player's offered items, in the offer's order:
    // for each offered item the first cell not yet listed with the same type id and count.
    std::vector<int> offered_cells(const ItemContainer& container) const;
};
