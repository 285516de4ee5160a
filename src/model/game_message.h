#pragma once
// One message the server said or the client made: its kind, author and text, with the place,
// channel and report age for the kinds that carry them, and the read look for a look answer.

#include <optional>
#include <string>
#include <utility>

#include "model/item.h"
#include "model/kinds.h"
#include "model/position.h"

class GameMessage {
public:
    // SPELL is the client's own kind (a said spell's words), never sent as such.
    enum class Kind : int { GAME_MESSAGE_KINDS(GAME_KIND_ENUMERATOR) };
    static constexpr std::string_view UPPER_NAMES[] = {GAME_MESSAGE_KINDS(GAME_KIND_NAME)};
    static constexpr int COUNT = int(std::size(UPPER_NAMES));

    GameMessage(Kind message_kind, std::string message_author, std::string message_text)
        : kind(message_kind), author(std::move(message_author)), text(std::move(message_text)) {}

    Kind kind;
    std::string author;  // empty for messages that have none
    std::string text;
    Position position;                    // where a spoken message was said
    int channel_id = 0;                   // for channel kinds
    int report_age = 0;                   // for rule-violation kinds
    std::optional<LookDescription> look;  // a look answer that opens the look card

    static std::string name_of(Kind message_kind) {  // lower case
        return KindTable::lower_name(UPPER_NAMES, COUNT, int(message_kind));
    }
    static int kind_named(std::string_view kind_name) {  // ignores case; -1 for none
        return KindTable::find_upper(UPPER_NAMES, COUNT, kind_name);
    }
};

static_assert(GameMessage::COUNT == 23);
