/*
 * Runs the ops of a decoded message through a 256-slot table of functions that write the game
 * state and fill one Outcome. The table is filled once, in the constructor, and sits in a shared
 * Core beside the handler groups its entries call into. parse decodes a payload and passes the
 * result to apply, which runs the ops in order and stops at the first one refused.
 */
#include "protocol/reference/reference_game_parser.h"

#include <cassert>

#include "engine/log.h"
#include "engine/os.h"
#include "engine/text.h"
#include "protocol/reference/creature_handlers.h"
#include "protocol/reference/map_handlers.h"
#include "protocol/reference/parser_fields.h"
#include "protocol/reference/player_handlers.h"
#include "protocol/reference/wire_codes.h"

using engine::Text;
using Codes = ReferenceCodes;

// Everything a running apply needs, kept alive by it while a listener may drop the parser.
struct ReferenceGameParser::Core {
    Core(GameState& game_state, const ItemCatalog& item_catalog, const engine::Clock& time,
         const std::string& data_root)
        : state(game_state),
          catalog(item_catalog),
          map(game_state, time),
          creatures(game_state),
          player(game_state, time),
          containers(game_state),
          world(game_state, data_root) {}

    GameState& state;
    const ItemCatalog& catalog;
    // Lasts as long as the Core, so what the reader leaves in it is there for the next payload.
    ReferenceMessageReader::DecodeContext context;  // used by parse only
    HandlerTable table;
    ReferenceMapHandlers map;
    ReferenceCreatureHandlers creatures;
    ReferencePlayerHandlers player;
    ReferenceContainerHandlers containers;
    ReferenceWorldHandlers world;
    bool dropped = false;  // the parser was destroyed while an apply ran
};

// ---------------------------------------------------------------------------------------------
// Handler table

void ReferenceGameParser::HandlerTable::put(int opcode, Handler handler) {
    assert(opcode >= 0 && opcode < int(_handlers.size()) && "opcode outside a byte");
    assert(!_handlers[size_t(opcode)] && "an opcode is registered once");
    // With NDEBUG the asserts vanish and this test takes over: the entry is dropped, the first
    // handler of an opcode stays and the count remains true.
    if (opcode < 0 || opcode >= int(_handlers.size()) || _handlers[size_t(opcode)]) return;
    _handlers[size_t(opcode)] = std::move(handler);
    _count++;
}

const ReferenceGameParser::Handler* ReferenceGameParser::HandlerTable::find(int opcode) const {
    // An empty std::function tests false, so a slot that was never filled gives null just as -1 or
    // 256 does.
    if (opcode < 0 || opcode >= int(_handlers.size()) || !_handlers[size_t(opcode)]) return nullptr;
    return &_handlers[size_t(opcode)];
}

// ---------------------------------------------------------------------------------------------
// Construction

ReferenceGameParser::ReferenceGameParser(GameState& state, const ItemCatalog& catalog)
    : ReferenceGameParser(state, catalog, Setup()) {
}

ReferenceGameParser::ReferenceGameParser(GameState& state, const ItemCatalog& catalog,
                                         const Setup& setup)
    : _core(std::make_shared<Core>(
          state, catalog, setup.clock ? *setup.clock : engine::Clock::system(), setup.data_root)) {
    HandlerTable& table = _core->table;
    GameState* model = &state;
    // The lambda holds the model's pointer and not this, because an apply can outlast the parser
    // and a captured this would then dangle.
    table.put(Codes::ENTER_WORLD, [model](IncomingOp& op, Outcome& outcome) {
        _apply_enter_world(*model, op, outcome);
    });
    table.put(Codes::ERROR, &ReferenceGameParser::_apply_error);
    table.put(Codes::WAITING_LIST, &ReferenceGameParser::_apply_waiting_list);
    table.put(Codes::PING, &ReferenceGameParser::_apply_ping);
    // Entries made with the group form of put hold a bare group pointer, so the table and the
    // groups must live and die together, as they do inside Core.
    _core->map.register_handlers(table);
    _core->creatures.register_handlers(table);
    _core->player.register_handlers(table);
    _core->containers.register_handlers(table);
    _core->world.register_handlers(table);
}

ReferenceGameParser::~ReferenceGameParser() {
    // A running apply holds its own reference to the Core, so it sees this flag after the current
    // handler returns and ends its loop.
    _core->dropped = true;
}

bool ReferenceGameParser::handles(int opcode) const {
    return _core->table.find(opcode) != nullptr;
}

int ReferenceGameParser::handler_count() const {
    return _core->table.size();
}

// ---------------------------------------------------------------------------------------------
// Applying

ReferenceGameParser::Outcome ReferenceGameParser::apply(ReferenceMessageReader::Decoded&& decoded) {
    assert(engine::Os::is_main_thread() && "the model is written on the main thread only");
    const std::shared_ptr<Core> core = _core;  // outlives this parser if a listener drops it
    Outcome outcome;
    if (!decoded.discarded.empty()) {
        outcome.problem = "message discarded: " + decoded.discarded;
        return outcome;
    }
    bool applied = false;
    // If the second of three ops is refused, the first stays applied, the third is never tried and
    // the revision still rises by one.
    for (IncomingOp& op : decoded.ops) {
        const Handler* handler = core->table.find(op.opcode);
        if (!handler) {
            outcome.problem = Text::format("opcode 0x%02X has no handler", op.opcode & 0xFF);
            break;
        }
        (*handler)(op, outcome);
        // Read through the local pointer, since _core is gone once a listener has destroyed the
        // parser. This way out does not add the reader's problem to the outcome.
        if (core->dropped) {
            core->state.revision++;  // what was applied stands; nothing more is
            return outcome;
        }
        if (!outcome.problem.empty()) break;  // refused: it changed nothing
        applied = true;
    }
    if (applied) core->state.revision++;
    // A refused op's problem takes precedence; the reader's own is reported only when no op was
    // refused.
    if (outcome.problem.empty()) outcome.problem = std::move(decoded.problem);
    return outcome;
}

ReferenceGameParser::Outcome ReferenceGameParser::parse(std::vector<uint8_t> payload) {
    const std::shared_ptr<Core> core = _core;
    ReferenceMessageReader::Decoded decoded =
        ReferenceMessageReader::read(std::move(payload), core->catalog, core->context);
    return apply(std::move(decoded));
}

// ---------------------------------------------------------------------------------------------
// The parser's own handlers

void ReferenceGameParser::_apply_enter_world(GameState& state, IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const uint32_t id = fields.id(1, "creature id");
    const int64_t beat = fields.number(2, ParserFields::U16, "server beat");
    const bool can_report = fields.flag(3, "bug report flag");
    // The three fields are read first and the state is written only past this test. That order is
    // what lets apply count a refused op as having changed nothing.
    if (!fields.ok()) return;
    state.player.id = id;
    // Step times are rounded up to a multiple of the beat, so a beat of 0 cannot stand.
    if (beat > 0) {
        state.server_beat = beat;
    } else {
        engine::Log::warning(Text::format(
            "Reference game: server beat of 0 ms refused; keeping %d ms", state.server_beat));
    }
    state.player.can_report_bugs = can_report;
    outcome.entered_world = true;
}

void ReferenceGameParser::_apply_error(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    std::string* text = fields.take<std::string>(1, "error text");
    if (!fields.ok()) return;
    outcome.has_server_error = true;
    // The pointer is followed only after ok() has passed; the text is then moved out of the op,
    // not copied.
    outcome.server_error = std::move(*text);
}

void ReferenceGameParser::_apply_waiting_list(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    std::string* text = fields.take<std::string>(1, "waiting text");
    const int seconds = fields.small(2, ParserFields::U8, "retry seconds");
    if (!fields.ok()) return;
    // A second such op in one message overwrites the first, whereas pings add up.
    outcome.has_waiting_list = true;
    outcome.waiting_message = std::move(*text);
    outcome.waiting_seconds = seconds;
}

void ReferenceGameParser::_apply_ping(IncomingOp&, Outcome& outcome) {
    outcome.pings++;
}
