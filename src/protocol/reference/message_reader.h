#pragma once
// Turns the body of one game-server message into its op arrays (see incoming_ops.h for the
// format of each), in message order, and a problem text when the rest had to be dropped. Pure:
// it reads the item catalog read-only and changes nothing but the DecodeContext it is handed
// (where the map's centre is), so a message decodes on the main thread or on a worker alike.
// Hostile input ends in a problem text, never in a crash, a read outside the body, an endless
// loop or memory beyond a bounded multiple of the body's size.

#include <cstdint>
#include <string>
#include <vector>

#include "content/item_catalog.h"
#include "model/position.h"
#include "net/xtea.h"
#include "protocol/reference/incoming_ops.h"

class ReferenceMessageReader {
public:
    static constexpr int GAMEMASTER_ACTION_COUNT = 32;
    static constexpr int PREVIEW_BYTES = 32;
    static constexpr int VIEW_LEFT = 9;
    static constexpr int VIEW_TOP = 7;
    static constexpr int VIEW_WIDTH = 19;
    static constexpr int VIEW_HEIGHT = 15;
    static constexpr int TASKS_DAYS = 7;
    static constexpr int SURFACE_SHIFT = 8;
    static constexpr int FLOOR_CHANGE_SHIFT = 3;

    // The result of one message.
    struct Decoded {
        std::vector<IncomingOp> ops;  // in message order; those before a problem stay
        std::string problem;          // empty, or why the rest of the message was dropped
        std::string discarded;        // empty, or why the whole body did not open (no ops)
    };

    // What the decoder remembers between messages; its owner keeps one per connection.
    struct DecodeContext {
        Position center;     // the map's centre, (0, 0, 0) at first
        bool known = false;  // a MAP part has been decoded without error
        DecodeContext copy() const { return *this; }
    };

    // One unit of work for a worker task: it owns everything it touches but the catalog.
    struct Batch {
        Batch(std::vector<std::vector<uint8_t>> batch_bodies, Xtea::Key batch_key,
              const ItemCatalog& batch_catalog, DecodeContext batch_context);
        void run();  // read_sealed of each body in order, carrying the context

        std::vector<std::vector<uint8_t>> bodies;
        Xtea::Key key;  // empty: plain bodies
        const ItemCatalog& catalog;
        DecodeContext context;
        std::vector<Decoded> decoded;  // one per body, in order
    };

    // Opens a sealed body with `key` (plain when the key is empty), then reads it.
    static Decoded read_sealed(const std::vector<uint8_t>& body, const Xtea::Key& key,
                               const ItemCatalog& catalog, DecodeContext& context);
    // Decodes every part of a payload, moving the context as map parts are read.
    static Decoded read(std::vector<uint8_t> payload, const ItemCatalog& catalog,
                        DecodeContext& context);
};
