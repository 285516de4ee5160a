/*
 * Compares outfits and reaches colour parts as a list or by name.
 */
#include "model/outfit.h"

bool Outfit::same_as(const Outfit& other) const {
    return look_type == other.look_type && colours() == other.colours();
}

std::array<int, Outfit::PART_COUNT> Outfit::colours() const {
    return {head, body, legs, feet, emblem, wrist, skin};
}

int* Outfit::part_named(std::string_view part_name) {
    // Must keep the order of PARTS, because the index of the matching name picks the pointer.
    int* parts[PART_COUNT] = {&head, &body, &legs, &feet, &emblem, &wrist, &skin};
    for (int i = 0; i < PART_COUNT; i++) {
        if (PARTS[size_t(i)] == part_name) return parts[i];
    }
    return nullptr;
}
