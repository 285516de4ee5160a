#pragma once
// A look type with seven colour parts, carried by creatures, fallen bodies, character-list rows
// and task options. A plain value.

#include <array>
#include <string_view>

struct Outfit {
    static constexpr int DEFAULT_SKIN = 1;
    static constexpr int PART_COUNT = 7;
    // The colour parts' names and order: the server's colour bytes, the account site's fields.
    static constexpr std::array<std::string_view, PART_COUNT> PARTS = {
        "head", "body", "legs", "feet", "emblem", "wrist", "skin"};

    int look_type = 0;  // 0: none
    int head = 0;
    int body = 0;
    int legs = 0;
    int feet = 0;
    int emblem = 0;
    int wrist = 0;
    int skin = DEFAULT_SKIN;

    void copy_from(const Outfit& other) { *this = other; }  // look type and all seven parts
    bool same_as(const Outfit& other) const;                // look type and all seven parts equal
    std::array<int, PART_COUNT> colours() const;            // the parts in PARTS order
    int* part_named(std::string_view name);                 // the part of a PARTS name, or nullptr
};
