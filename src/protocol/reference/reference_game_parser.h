#pragma once
// Applies decoded game-server messages to the model. Each op of a message goes, in order, to the
// handler that the table holds for its opcode; the model's revision rises once per message that
// held ops; the returned Outcome says what the game protocol must do once the message is applied.
// Four handlers are the parser's own (entering, server error, waiting list, ping); five handler
// groups, built and kept by the parser, own the others. Main thread only, asserted at every apply.
//
// Refusals: an op whose fields are missing, of the wrong type or outside their wire width is not
// applied; the outcome's problem names it and the rest of the message is dropped, as after a
// decode problem.
//
// Re-entrancy: handlers fire the model's notifications synchronously, and a listener may drop the
// protocol and with it this parser. The table and the groups then live on until the running
// apply returns; it applies no further op, leaves the revision alone and returns what it has.
// The caller guarantees that the GameState and the ItemCatalog outlive the parser and every apply
// in progress, and checks its own liveness before touching itself after apply returns (a
// listener of the model may have destroyed it).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/item_catalog.h"
#include "engine/clock.h"
#include "model/game_state.h"
#include "model/tile.h"
#include "protocol/reference/incoming_ops.h"
#include "protocol/reference/message_reader.h"

class ReferenceGameParser {
public:
    // The record of one applied message, filled by the handlers.
    struct Outcome {
        bool entered_world = false;
        bool teleported = false;     // a full map or a floor change
        int pings = 0;               // one per ping part
        bool stop_walk = false;      // the protocol is to send a stop
        bool cancel_attack = false;  // the protocol is to send an attack on creature 0
        bool has_server_error = false;
        std::string server_error;
        bool has_waiting_list = false;
        std::string waiting_message;
        int waiting_seconds = 0;
        std::string problem;  // the reader's, a refused op's, or "message discarded: " and why
        std::vector<TilePtr> left_the_model;  // tiles taken out of the map; let go on a worker
    };

    // One handler: applies one op (whose records it may move out) and fills the outcome. It
    // refuses a malformed op by writing the outcome's problem, which ends the message.
    using Handler = std::function<void(IncomingOp& op, Outcome& outcome)>;

    // Opcode to handler; each opcode at most once.
    class HandlerTable {
    public:
        void put(int opcode, Handler handler);  // a second entry for an opcode is a bug (asserted)
        // The handler that calls `method` of `group`, a handler group's own member function.
        template <typename Group>
        void put(int opcode, Group* group, void (Group::*method)(IncomingOp&, Outcome&)) {
            put(opcode, [group, method](IncomingOp& op, Outcome& outcome) {
                (group->*method)(op, outcome);
            });
        }
        const Handler* find(int opcode) const;  // null when the opcode has none
        int size() const { return _count; }

    private:
        std::array<Handler, 256> _handlers;
        int _count = 0;
    };

    // Where the handlers take the time and the world group its tables from.
    struct Setup {
        const engine::Clock* clock = nullptr;  // null: the system clock
        std::string data_root;  // "" : the tables' default paths as they stand (relative)
    };

    ReferenceGameParser(GameState& state, const ItemCatalog& catalog);
    ReferenceGameParser(GameState& state, const ItemCatalog& catalog, const Setup& setup);
    ~ReferenceGameParser();
    ReferenceGameParser(const ReferenceGameParser&) = delete;
    ReferenceGameParser& operator=(const ReferenceGameParser&) = delete;

    // One decoded message; what the handlers leave of it stays with the caller, to be let go
    // wherever suits.
    Outcome apply(ReferenceMessageReader::Decoded&& decoded);
    Outcome parse(std::vector<uint8_t> payload);  // decodes a plain payload, then applies it
    bool handles(int opcode) const;               // the table has an entry for it
    int handler_count() const;                    // 59

private:
    struct Core;

    static void _apply_enter_world(GameState& state, IncomingOp& op, Outcome& outcome);
    static void _apply_error(IncomingOp& op, Outcome& outcome);
    static void _apply_waiting_list(IncomingOp& op, Outcome& outcome);
    static void _apply_ping(IncomingOp& op, Outcome& outcome);

    std::shared_ptr<Core> _core;  // shared only with a running apply, as its keep-alive
};
