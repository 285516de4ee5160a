/*
 * Decides how long a former look stays. changed() and swap_on() gather a frame's events, settle()
 * matches them by tile and empties both lists, and release_due() ends holds by time. The held map
 * belongs to the caller.
 */
#include "presentation/world/outfit_holds.h"

#include <algorithm>


bool OutfitHolds::changed(uint32_t creature_id, int new_look, int shown, Held& held) {
    // While a look is held, a further change does not replace it, so the oldest look stays.
    if (shown <= 0 || shown == new_look || held.count(creature_id)) return false;
    held[creature_id] = shown;
    if (std::find(_changed.begin(), _changed.end(), creature_id) == _changed.end()) _changed.push_back(creature_id);
    return true;
}

void OutfitHolds::swap_on(const Position& tile, int64_t swap_at) { _swaps.push_back({tile, swap_at}); }

std::vector<uint32_t> OutfitHolds::settle(const PlaceOf& place_of, Held& held) {
    std::vector<uint32_t> gone;
    for (uint32_t id : _changed) {
        const std::optional<Position> at = place_of ? place_of(id) : std::nullopt;
        auto swap = std::find_if(_swaps.begin(), _swaps.end(), [&](const auto& s) { return at && s.first == *at; });
        if (swap != _swaps.end()) {
            // A new swap overwrites an earlier end time.
            _ends[id] = swap->second;
        } else if (!_ends.count(id)) {
            // Without a swap now or pending, the hold ends.
            held.erase(id);
            gone.push_back(id);
        }
    }
    _changed.clear();
    _swaps.clear();
    return gone;
}

std::vector<uint32_t> OutfitHolds::release_due(int64_t now, Held& held) {
    std::vector<uint32_t> gone;
    for (auto it = _ends.begin(); it != _ends.end();) {
        if (it->second <= now) {
            held.erase(it->first);
            gone.push_back(it->first);
            it = _ends.erase(it);
        } else {
            ++it;
        }
    }
    return gone;
}
