#pragma once
// Reads the server's English look text ("You see ...") into a LookDescription: an item's name,
// category, combat values, wielders and weight, or a player's name, level and vocation. Server
// text may run to 64 KiB, so every pattern is a hand-written scanner: none recurses, each looks at
// a character a bounded number of times, and a number too large for an int simply does not match.
// Keeps no state; one instance may serve any number of reads.

#include <optional>
#include <string>
#include <string_view>

#include "model/item.h"

class ReferenceLookText {
public:
    static constexpr std::string_view OPENING = "You see ";
    static constexpr std::string_view OWN = "yourself.";

    // The description, or none when the text does not begin with OPENING. A subject with a
    // creature is read as a player, any other as an item.
    std::optional<LookDescription> read(std::string_view text, const LookSubject& subject) const;
};
