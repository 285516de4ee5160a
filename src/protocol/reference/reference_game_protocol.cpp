/*
 * Runs one session with the game server: it opens the transport, sends the enter request, feeds
 * received bodies to the pipeline and turns applied messages into answers, signals and phase
 * changes. The phase goes from IDLE to ENTERING to IN_WORLD and back to IDLE when the session
 * ends; player requests are sent only in the world. A signal, a send or a pipeline call may run a
 * listener that destroys this object, so methods keep a copy of _alive and test it before using a
 * member again. The owner must keep calling poll.
 */
#include "protocol/reference/reference_game_protocol.h"

#include <utility>

#include "engine/log.h"
#include "engine/text.h"
#include "protocol/reference/reference_enter_request.h"

// Index: construction and phases; connection events; applied messages; walking and fighting;
// using, looking and moving; talk, spells, NPC, tasks and ride; trade and group.

namespace {

// Counts a dispatch of the protocol for as long as the protocol lives.
class Busy {
public:
    Busy(int& counter, const std::shared_ptr<bool>& alive) : _counter(counter), _alive(alive) {
        _counter++;
    }
    ~Busy() {
        // The counter is a member of the protocol, so lowering it after the protocol's destruction
        // would write to freed memory.
        if (*_alive) _counter--;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    int& _counter;
    // Shares ownership of the flag, which keeps it readable when the protocol that created it is
    // gone.
    std::shared_ptr<bool> _alive;
};

// An empty root leaves the path relative as it stands; the root "assets" turns the words table's
// path into assets/data/reference/spell_words.json.
std::string under(const std::string& root, std::string_view path) {
    return root.empty() ? std::string(path) : root + "/" + std::string(path);
}

}  // namespace

// ---- Construction and phases ----

ReferenceGameProtocol::ReferenceGameProtocol(const ReferenceProtocolData& data,
                                             const ItemCatalog& catalog, GameState& state)
    : ReferenceGameProtocol(data, catalog, state, Setup()) {}

// Null entries of the setup fall back: the pool to the synchronous one, the clock to the system
// clock and the network clock to whichever clock was just chosen. The last fallback reads _clock,
// and members are initialised in the order of their declaration, so _clock must stay declared
// before _network_clock.
ReferenceGameProtocol::ReferenceGameProtocol(const ReferenceProtocolData& data,
                                             const ItemCatalog& catalog, GameState& state,
                                             const Setup& setup)
    : _data(data),
      _catalog(catalog),
      _state(state),
      _pool(setup.pool ? *setup.pool : *engine::WorkerPool::synchronous()),
      _clock(setup.clock ? *setup.clock : engine::Clock::system()),
      _network_clock(setup.network_clock ? *setup.network_clock : _clock),
      _data_root(setup.data_root) {
    // A table that does not load is logged by its loader; the protocol then knows no spell.
    if (auto words = ReferenceSpellWords::load_from(
            under(_data_root, ReferenceSpellWords::DEFAULT_PATH))) {
        _spell_words = std::move(*words);
    }
    if (auto choices = ReferenceSpellChoices::load_from(
            under(_data_root, ReferenceSpellChoices::DEFAULT_PATH))) {
        _spell_choices = std::move(*choices);
    }
}

// The flag goes false before anything else, so that frames of this object still on the stack,
// which hold their own copy of the pointer, return without touching a member.
ReferenceGameProtocol::~ReferenceGameProtocol() {
    *_alive = false;
    _phase = Phase::IDLE;
    // The transport and the pipeline may be on the stack of this destruction: both stop
    // touching themselves once they see they are gone.
    if (_pipeline) _pipeline->clear();
    if (_transport) _transport->close();
}

GameProtocol::Failure ReferenceGameProtocol::failure_of(Transport::CloseReason reason) {
    switch (reason) {
        case Transport::CloseReason::CONNECT_FAILED: return Failure::CONNECTION_FAILED;
        case Transport::CloseReason::TIMED_OUT: return Failure::TIMED_OUT;
        case Transport::CloseReason::CLOSED_BY_PEER: return Failure::CONNECTION_LOST;
    }
    // A value that no case covers counts as a lost connection. Leaving out a default lets
    // compilers warn when a new reason has no case.
    return Failure::CONNECTION_LOST;
}

// Starts a new session and ends an old one without a signal. The request is built before the
// transport exists, so credentials that cannot be encoded fail without any network traffic; the
// finished bytes wait in _packet until _on_connected sends them.
void ReferenceGameProtocol::enter_world(std::string_view host, int port, std::string_view account,
                                        std::string_view password,
                                        std::string_view character_name) {
    const std::shared_ptr<bool> alive = _alive;
    // Counted before cancel runs: cancel parks the old transport and pipeline, one of which may
    // have led to this call, and a nested poll must not free them.
    Busy busy(_busy, alive);
    cancel();
    // Each attempt gets its own key, made before build because the request carries it to the
    // server.
    _xtea_key = Xtea::generate_key();
    _packet = ReferenceEnterRequest::build(account, password, character_name, _xtea_key, _data);
    if (_packet.empty()) {
        // The phase is already IDLE here, so a listener may call enter_world again at once.
        // Nothing after the signal reads a member, as the listener may also have destroyed the
        // protocol.
        enter_failed.emit(Failure::INVALID_CREDENTIALS, "");
        return;
    }
    ReferenceGameParser::Setup parser_setup;
    parser_setup.clock = &_clock;
    parser_setup.data_root = _data_root;
    _pipeline = std::make_unique<ReferenceMessagePipeline>(_state, _catalog, _pool, parser_setup);
    _pipeline->message_applied.connect([this](const ReferenceMessagePipeline::Outcome& outcome) {
        _on_message_applied(outcome);
    });
    // Left over from an earlier session, this flag would make a lost connection look like a
    // finished logout.
    _logout_requested = false;
    _deferred_close.reset();
    // Set before connect_to_host, because a refusal inside that call reaches _finish_close, which
    // reports nothing while the phase is IDLE.
    _phase = Phase::ENTERING;

    _transport = std::make_unique<Transport>(_network_clock);
    Transport& t = *_transport;
    // The slots hold a bare this, which is why _park_transport disconnects them before the
    // transport is set aside.
    t.connected.connect([this] { _on_connected(); });
    t.message_received.connect([this](const std::vector<uint8_t>& body) { _on_body(body); });
    t.sealed_received.connect([this](const std::vector<uint8_t>& body) { _on_body(body); });
    t.message_discarded.connect([this](const std::string& reason) {
        const std::shared_ptr<bool> still = _alive;
        Busy inner(_busy, still);
        message_problem.emit(reason);
    });
    t.closed.connect([this](Transport::CloseReason reason) { _on_closed(reason); });
    t.connect_to_host(host, port);  // a refusal at once ends the entering inside this call
}

void ReferenceGameProtocol::poll() {
    const std::shared_ptr<bool> alive = _alive;
    // Tested before this call raises the count itself. A poll started by a listener finds the
    // count above 0 and leaves the parked objects to a later one.
    if (_busy == 0) {  // nothing parked can be on the stack now
        _parked_transports.clear();
        _parked_pipelines.clear();
    }
    Busy busy(_busy, alive);
    if (_transport) {
        _transport->poll();
        if (!*alive) return;
    }
    // Tested only now, since a signal fired by the transport's poll may have cancelled the session
    // and parked the pipeline.
    if (_pipeline) {
        // The depth tells _on_closed that the pipeline is on the stack, so a close arriving
        // meanwhile is stored and settled by _leave_pipeline. If the protocol is destroyed during
        // the drain, the depth went with it and must not be lowered.
        _pipeline_depth++;
        _pipeline->drain();
        if (!*alive) return;
        _leave_pipeline();
        if (!*alive) return;
    }
    // Ticks last, so the walk sees what this poll's messages changed.
    _state.player.walk.tick(_clock.now_msec());
}

void ReferenceGameProtocol::logout() {
    if (!_in_world("logout")) return;
    // Set before the send, because a failed write can end the connection inside it. The phase
    // stays IN_WORLD until the connection closes; _finish_close then emits logged_out instead of a
    // failure.
    _logout_requested = true;
    _send(single_byte(OPCODE_LOGOUT));
}

// Ends the session without a signal; _end and the waiting-list branch emit theirs afterwards. With
// nothing open it only resets the phase and the stored close reason, so enter_world can call it
// every time.
void ReferenceGameProtocol::cancel() {
    _phase = Phase::IDLE;
    _deferred_close.reset();
    if (_pipeline) {
        _pipeline->clear();
        _park_pipeline();
    }
    if (_transport) {
        _transport->close();
        _park_transport();
    }
}

// Takes the transport out of use without destroying it, since one of its own functions may be on
// the stack, as when its closed signal led here. Disconnecting keeps an old transport from calling
// into a later session. The move leaves _transport null, which other methods read as "no
// connection", and poll frees the parked object later.
void ReferenceGameProtocol::_park_transport() {
    _transport->connected.disconnect_all();
    _transport->message_received.disconnect_all();
    _transport->sealed_received.disconnect_all();
    _transport->message_discarded.disconnect_all();
    _transport->closed.disconnect_all();
    _parked_transports.push_back(std::move(_transport));
}

// A message handler may cancel the session from inside the pipeline, so it is parked like the
// transport. _pipeline_depth is left alone here: the frame that raised it also lowers it.
void ReferenceGameProtocol::_park_pipeline() {
    _pipeline->message_applied.disconnect_all();
    _parked_pipelines.push_back(std::move(_pipeline));
}

// The gate of the player's requests: outside the world it logs an error with the given words and
// the request is dropped, not kept for later.
bool ReferenceGameProtocol::_in_world(std::string_view words) const {
    if (_phase == Phase::IN_WORLD) return true;
    engine::Log::error(
        engine::Text::format("Reference game: %s while not in the world", std::string(words)));
    return false;
}

// After a send, true means only that this object still exists, not that the bytes went out or that
// the connection still stands. False can also come from an empty message or a missing transport
// while the object lives, so a caller that goes on must test *alive, _transport or _phase for
// itself.
bool ReferenceGameProtocol::_send(const Bytes& message) {
    if (message.empty()) return false;
    if (!_transport) {
        engine::Log::error("Reference game: a request after the connection ended is not sent");
        return false;
    }
    const std::shared_ptr<bool> alive = _alive;
    _transport->send(message);  // a failed write ends the connection inside this call
    return *alive;
}

// ---- Connection events ----

void ReferenceGameProtocol::_on_connected() {
    const std::shared_ptr<bool> alive = _alive;
    Busy busy(_busy, alive);
    // The request goes out before XTEA is switched on, because the server learns the key from this
    // very message. The second test covers a failed write, which parks the transport.
    if (!_send(_packet) || !_transport) return;
    _transport->enable_xtea(_xtea_key);
    _transport->deliver_sealed(true);
    if (_pipeline) _pipeline->set_key(_xtea_key);
}

void ReferenceGameProtocol::_on_body(const std::vector<uint8_t>& body) {
    // Without a pipeline there is no session to take the body, so it is dropped.
    if (!_pipeline) return;
    const std::shared_ptr<bool> alive = _alive;
    Busy busy(_busy, alive);
    _pipeline_depth++;
    _pipeline->push(body);
    if (!*alive) return;
    _leave_pipeline();
}

void ReferenceGameProtocol::_leave_pipeline() {
    _pipeline_depth--;
    // Only the outermost frame settles a stored close. If a ping answer fails during poll's drain,
    // the depth is 1 and _on_closed stores the reason; back here the depth is 0 and the close is
    // finished. A nested frame going from 2 to 1 leaves it alone.
    if (_pipeline_depth > 0 || !_deferred_close) return;
    const Transport::CloseReason reason = *_deferred_close;
    // Cleared before _finish_close, whose signals may lead a listener to start a new session that
    // must not inherit the reason.
    _deferred_close.reset();
    _finish_close(reason);
}

void ReferenceGameProtocol::_on_closed(Transport::CloseReason reason) {
    const std::shared_ptr<bool> alive = _alive;
    Busy busy(_busy, alive);
    // Parked first, so that code further up the stack finds _transport null and sends nothing
    // more.
    if (_transport) _park_transport();
    if (_pipeline_depth > 0) {
        // A send inside an applied message failed: the pipeline is mid-way, so the end is
        // judged once it returns, after the messages already received.
        _deferred_close = reason;
        return;
    }
    _finish_close(reason);
}

void ReferenceGameProtocol::_finish_close(Transport::CloseReason reason) {
    const std::shared_ptr<bool> alive = _alive;
    if (_pipeline) {
        _pipeline_depth++;
        // Messages that came in before the close still get their say. If one of them holds a
        // server error, _end reports it during this drain, and the listener hears the server's
        // text instead of a plain connection loss.
        _pipeline->drain(true);
        if (!*alive) return;
        _pipeline_depth--;
    }
    // The session was already ended, by a drained message or by a listener, so no second signal
    // follows.
    if (_phase == Phase::IDLE) return;
    // Once a logout has been asked for, any close counts as its success, even a time-out.
    if (_phase == Phase::IN_WORLD && _logout_requested) {
        _phase = Phase::IDLE;
        logged_out.emit();
        return;
    }
    _end(failure_of(reason), "");
}

void ReferenceGameProtocol::_end(Failure failure, const std::string& server_message) {
    // Copied because cancel sets the phase to IDLE. Cancelling before the signal lets a listener
    // call enter_world without its new session being torn down. Both tests below read the copy, so
    // at most one signal fires and no member is needed to decide the second.
    const Phase phase = _phase;
    cancel();
    if (phase == Phase::ENTERING) enter_failed.emit(failure, server_message);
    if (phase == Phase::IN_WORLD) connection_ended.emit(failure, server_message);
}

// ---- Applied messages ----

void ReferenceGameProtocol::_on_message_applied(const ReferenceMessagePipeline::Outcome& outcome) {
    const std::shared_ptr<bool> alive = _alive;
    Busy busy(_busy, alive);
    // A problem does not end the session: the ops applied before it stand, and the rest of the
    // outcome is still acted on.
    if (!outcome.problem.empty()) {
        engine::Log::warning(
            engine::Text::format("Reference game: rest of message dropped: %s", outcome.problem));
        message_problem.emit(outcome.problem);
        if (!*alive) return;
    }
    // Sends one answer for each ping. A failed write parks the transport and so ends the loop
    // through its condition, while the destruction of the protocol ends the whole method.
    for (int i = 0; i < outcome.pings && _transport; i++) {
        if (!_send(single_byte(OPCODE_PING_BACK)) && !*alive) return;
    }
    // This step and the two after it test the transport and the phase afresh, because the step
    // before may have ended either.
    if (_transport && outcome.stop_walk && _phase == Phase::IN_WORLD) {
        stop();
        if (!*alive) return;
    }
    if (_transport && outcome.cancel_attack && _phase == Phase::IN_WORLD) {
        attack(0);
        if (!*alive) return;
    }
    if (_transport && _phase == Phase::IN_WORLD) {
        _drop_gone_target();
        if (!*alive) return;
    }

    // An error outranks a waiting list or an entry in the same message, since this branch returns
    // before they are looked at.
    if (outcome.has_server_error) {
        _end(Failure::SERVER_REFUSED, outcome.server_error);
        return;
    }
    if (outcome.has_waiting_list) {
        // Cancelled before the signal, so that a listener which retries at once does not lose its
        // new session.
        cancel();
        waiting_list.emit(outcome.waiting_message, outcome.waiting_seconds);
        return;
    }
    if (outcome.entered_world && _phase == Phase::ENTERING) {
        // The phase changes first because set_fight_modes refuses to send outside the world. The
        // stored modes then reach the transport ahead of any request a listener of entered_world
        // makes.
        _phase = Phase::IN_WORLD;
        const FightModes& modes = _state.fight_modes;
        set_fight_modes(modes.stance, modes.chase, modes.secure);
        // If the session ended meanwhile, entering must not be announced.
        if (!*alive || _phase != Phase::IN_WORLD) return;
        entered_world.emit();
        if (!*alive) return;
    }
    // One message can both enter and teleport; entered_world then comes first, and the phase is
    // tested again in case its listener cancelled.
    if (outcome.teleported && _phase == Phase::IN_WORLD) teleported.emit();
}

void ReferenceGameProtocol::_drop_gone_target() {
    const CreaturePtr me = _state.get_creature(_state.player.id);
    if (!me || me->health_percent <= 0) return;  // a dead character keeps its targets
    // A creature counts as gone when the state no longer knows it, and also when it is known but
    // off the map.
    auto gone = [this](uint32_t id) {
        const CreaturePtr c = _state.get_creature(id);
        return !c || !c->is_on_map;
    };
    if (_state.targets.attacking != 0 && gone(_state.targets.attacking)) {
        // The walk is stopped before the send, since attack(0) may destroy the protocol inside the
        // call. At most one target is dropped per call, the attacked one first.
        _state.player.walk.stop_auto_walk();
        attack(0);
    } else if (_state.targets.following != 0 && gone(_state.targets.following)) {
        _state.player.walk.stop_auto_walk();
        follow(0);
    }
}

// ---- Walking and fighting ----

void ReferenceGameProtocol::walk(Direction direction) {
    // The requests below share this form: the gate is passed, then the message is built and sent
    // within the same call. A step is only asked for here; this method moves nothing in the model.
    if (_in_world("walk")) _send(walk_message(direction));
}

void ReferenceGameProtocol::auto_walk(const std::vector<Direction>& path) {
    if (_in_world("auto-walk")) _send(auto_walk_message(path));
}

void ReferenceGameProtocol::stop() {
    if (_in_world("stop")) _send(single_byte(OPCODE_STOP));
}

void ReferenceGameProtocol::turn(Direction direction) {
    if (_in_world("turn")) _send(turn_message(direction));
}

void ReferenceGameProtocol::set_fight_modes(FightModes::Stance stance, bool chase, bool secure) {
    if (!_in_world("fight modes")) return;
    // The model takes the new modes only when _send returns true, because after a false the
    // protocol, and with it _state, may be gone. Outside the world the stored modes stay as they
    // were.
    if (_send(fight_modes_message(stance, chase, secure))) {
        _state.fight_modes.set_modes(stance, chase, secure);
    }
}

// Id 0 means no target: the same message and the same setter serve to begin and to cancel an
// attack.
void ReferenceGameProtocol::attack(uint32_t creature_id) {
    if (!_in_world("attack")) return;
    if (_send(creature_message(OPCODE_ATTACK, creature_id))) {
        // The target is noted at once, without waiting for the server. If an applied message later
        // asks for a cancel, attack(0) clears it.
        _state.targets.set_attacking(creature_id);
    }
}

void ReferenceGameProtocol::follow(uint32_t creature_id) {
    if (!_in_world("follow")) return;
    if (_send(creature_message(OPCODE_FOLLOW, creature_id))) {
        _state.targets.set_following(creature_id);
    }
}

// ---- Using, looking and moving ----

void ReferenceGameProtocol::use_item(const Position& position, int item_id, int stack_pos,
                                     int window) {
    if (_in_world("use")) _send(use_message(map_position(position), item_id, stack_pos, window));
}

void ReferenceGameProtocol::use_inventory_item(Slot slot, int item_id, int window) {
    // The inventory position already names the slot, so the stack field is 0; looks, moves and
    // trade offers from the inventory do the same.
    if (_in_world("use")) _send(use_message(inventory_position(slot), item_id, 0, window));
}

void ReferenceGameProtocol::use_container_item(int container_id, int slot, int item_id,
                                               int window) {
    if (!_in_world("use")) return;
    // The slot is written twice, inside the container position and again as the stack position.
    // Looks, moves and trade offers out of a container keep this form.
    _send(use_message(container_position(container_id, slot), item_id, slot, window));
}

void ReferenceGameProtocol::use_carried_item(int item_id, int fluid) {
    // No place is named: CARRIED fills the position field, and the fluid takes the field that
    // otherwise holds the stack position.
    if (_in_world("use")) _send(use_message(CARRIED, item_id, fluid, 0));
}

void ReferenceGameProtocol::use_container_item_with(int container_id, int slot, int item_id,
                                                    const Position& position, int target_id,
                                                    int target_stack) {
    if (!_in_world("use with")) return;
    // The source comes first as position, item and stack position, then the target in the same
    // three parts.
    _send(use_with_message(container_position(container_id, slot), item_id, slot,
                           map_position(position), target_id, target_stack));
}

void ReferenceGameProtocol::use_carried_item_with(int item_id, int fluid, const Position& position,
                                                  int target_id, int target_stack) {
    if (!_in_world("use with")) return;
    _send(use_with_message(CARRIED, item_id, fluid, map_position(position), target_id,
                           target_stack));
}

void ReferenceGameProtocol::use_container_item_on_creature(int container_id, int slot,
                                                           int item_id, uint32_t creature_id) {
    if (!_in_world("use on a creature")) return;
    // The creature is named by its id, so its position is not sent and may change in the meantime.
    _send(use_on_creature_message(container_position(container_id, slot), item_id, slot,
                                  creature_id));
}

void ReferenceGameProtocol::use_carried_item_on_creature(int item_id, int fluid,
                                                         uint32_t creature_id) {
    if (_in_world("use on a creature")) {
        _send(use_on_creature_message(CARRIED, item_id, fluid, creature_id));
    }
}

void ReferenceGameProtocol::look_container_item(int container_id, int slot, int item_id) {
    if (_in_world("look")) _send(look_message(container_position(container_id, slot), item_id, slot));
}

void ReferenceGameProtocol::look_inventory_item(Slot slot, int item_id) {
    if (_in_world("look")) _send(look_message(inventory_position(slot), item_id, 0));
}

void ReferenceGameProtocol::look_map_item(const Position& position, int item_id, int stack_pos) {
    if (_in_world("look")) _send(look_message(map_position(position), item_id, stack_pos));
}

void ReferenceGameProtocol::look_map_creature(const Position& position, int stack_pos) {
    if (_in_world("look")) {
        // A creature has no item id, so a fixed id fills that field and the stack position tells
        // which thing on the tile is meant.
        _send(look_message(map_position(position), CREATURE_THING_ID, stack_pos));
    }
}

void ReferenceGameProtocol::open_parent_container(int container_id) {
    if (_in_world("up")) _send(container_message(OPCODE_UP_CONTAINER, container_id));
}

void ReferenceGameProtocol::close_container(int container_id) {
    if (_in_world("close")) _send(container_message(OPCODE_CLOSE_CONTAINER, container_id));
}

void ReferenceGameProtocol::store_container_item(int container_id, int cell, int item_id,
                                                 int count, int to_container_id) {
    if (!_in_world("move")) return;
    // The caller names no cell here, so the any-cell value takes its place; move_container_item is
    // the form with a chosen cell. The move methods change nothing in the model themselves.
    _send(move_message(container_position(container_id, cell), item_id, cell,
                       container_position(to_container_id, CONTAINER_ANY_CELL), count));
}

void ReferenceGameProtocol::equip_container_item(int container_id, int cell, int item_id,
                                                 int count, Slot slot) {
    if (!_in_world("move")) return;
    _send(move_message(container_position(container_id, cell), item_id, cell,
                       inventory_position(slot), count));
}

void ReferenceGameProtocol::store_inventory_item(Slot slot, int item_id, int count,
                                                 int container_id) {
    if (!_in_world("move")) return;
    _send(move_message(inventory_position(slot), item_id, 0,
                       container_position(container_id, CONTAINER_ANY_CELL), count));
}

void ReferenceGameProtocol::store_inventory_item_in_slot(Slot slot, int item_id, int count,
                                                         Slot to_slot) {
    if (!_in_world("move")) return;
    // Both ends are inventory positions, so no container needs to be open for this move.
    _send(move_message(inventory_position(slot), item_id, 0, inventory_position(to_slot), count));
}

void ReferenceGameProtocol::move_inventory_item(Slot slot, int item_id, int count,
                                                int container_id, int to_cell) {
    if (!_in_world("move")) return;
    _send(move_message(inventory_position(slot), item_id, 0,
                       container_position(container_id, to_cell), count));
}

void ReferenceGameProtocol::drop_inventory_item(Slot slot, int item_id, int count,
                                                const Position& position) {
    if (!_in_world("move")) return;
    // Dropping has no message of its own: it is a move whose target is a map position.
    _send(move_message(inventory_position(slot), item_id, 0, map_position(position), count));
}

void ReferenceGameProtocol::drop_container_item(int container_id, int cell, int item_id,
                                                int count, const Position& position) {
    if (!_in_world("move")) return;
    _send(move_message(container_position(container_id, cell), item_id, cell,
                       map_position(position), count));
}

void ReferenceGameProtocol::move_container_item(int container_id, int cell, int item_id, int count,
                                                int to_container_id, int to_cell) {
    if (!_in_world("move")) return;
    _send(move_message(container_position(container_id, cell), item_id, cell,
                       container_position(to_container_id, to_cell), count));
}

void ReferenceGameProtocol::store_map_item(const Position& position, int stack_pos, int item_id,
                                           int count, int container_id, int to_cell) {
    if (!_in_world("move")) return;
    // For a thing on the ground, stack_pos is its place on the tile and goes out together with the
    // item id.
    _send(move_message(map_position(position), item_id, stack_pos,
                       container_position(container_id, to_cell), count));
}

void ReferenceGameProtocol::move_map_item(const Position& position, int stack_pos, int item_id,
                                          int count, const Position& to) {
    if (!_in_world("move")) return;
    _send(move_message(map_position(position), item_id, stack_pos, map_position(to), count));
}

void ReferenceGameProtocol::equip_map_item(const Position& position, int stack_pos, int item_id,
                                           int count, Slot slot) {
    if (!_in_world("move")) return;
    _send(move_message(map_position(position), item_id, stack_pos, inventory_position(slot),
                       count));
}

// ---- Talk, spells, NPC, tasks and ride ----

void ReferenceGameProtocol::talk(GameMessage::Kind kind, std::string_view text) {
    if (_in_world("talk")) _send(talk_message(kind, text));
}

std::string ReferenceGameProtocol::_spell_words_of(std::string_view spell_name) const {
    // An empty name is not looked up but is logged like an unknown one. When the words table did
    // not load, each name ends here with empty words.
    const std::string words = spell_name.empty() ? "" : _spell_words.words_of(spell_name);
    if (words.empty()) {
        engine::Log::error(engine::Text::format("Reference game: the server has no spell %s",
                                                std::string(spell_name)));
    }
    return words;
}

// A spell is cast by saying its words, so the gate is the one inside talk. The lookup comes before
// it, and an unknown spell is therefore logged even outside the world.
void ReferenceGameProtocol::cast_spell(std::string_view spell_name, std::string_view choice) {
    const std::string words = _spell_words_of(spell_name);
    if (words.empty()) return;
    if (choice.empty()) {
        talk(GameMessage::Kind::SAY, words);
    } else {
        // The choice goes out as given; it is not compared with the list that spell_choices
        // returns.
        talk(GameMessage::Kind::SAY,
             engine::Text::format(CHOSEN_SPELL_FORMAT, words, std::string(choice)));
    }
}

void ReferenceGameProtocol::cast_spell_at(std::string_view spell_name, const Position& target) {
    const std::string words = _spell_words_of(spell_name);
    if (words.empty()) return;
    // The tile's coordinates become part of the spoken text, so an aimed spell also needs no
    // message of its own.
    talk(GameMessage::Kind::SAY,
         engine::Text::format(AIMED_SPELL_FORMAT, words, target.x, target.y, target.z));
}

// Answered from the table read at construction; nothing is sent, so it works outside the world
// too.
std::vector<SpellChoice> ReferenceGameProtocol::spell_choices(std::string_view spell_name) {
    return _spell_choices.of(spell_name);
}

void ReferenceGameProtocol::make_body(const Outfit& outfit) {
    if (_in_world("appearance")) _send(set_outfit_message(outfit));
}

void ReferenceGameProtocol::open_npc_window(uint32_t npc_id) {
    if (_in_world("NPC window")) _send(npc_window_open_message(npc_id));
}

void ReferenceGameProtocol::choose_npc_entry(uint32_t npc_id, int page, int entry, int count) {
    if (_in_world("NPC choice")) _send(npc_choice_message(npc_id, page, entry, count));
}

void ReferenceGameProtocol::ask_tasks(TasksState::Request request, int64_t target,
                                      int64_t option) {
    if (_in_world("tasks")) _send(tasks_message(request, target, option));
}

void ReferenceGameProtocol::allow_riding(uint32_t creature_id) {
    // Allowing, mounting and dismounting share one message and differ in its first argument.
    // Dismounting concerns no other creature and passes id 0.
    if (_in_world("ride")) _send(ride_message(RIDE_ALLOW, creature_id));
}

void ReferenceGameProtocol::ride(uint32_t mount_id) {
    if (_in_world("ride")) _send(ride_message(RIDE_MOUNT, mount_id));
}

void ReferenceGameProtocol::dismount() {
    if (_in_world("ride")) _send(ride_message(RIDE_DISMOUNT, 0));
}

// ---- Trade and group ----

void ReferenceGameProtocol::trade_with(uint32_t creature_id) {
    // Has the same shape as attack and follow, an opcode and a creature id, but records no target
    // in the model.
    if (_in_world("trade")) _send(creature_message(OPCODE_TRADE_WITH, creature_id));
}

void ReferenceGameProtocol::offer_container_item(int container_id, int slot, int item_id) {
    if (!_in_world("trade")) return;
    _send(trade_offer_message(container_position(container_id, slot), item_id, slot));
}

void ReferenceGameProtocol::offer_inventory_item(Slot slot, int item_id) {
    if (_in_world("trade")) _send(trade_offer_message(inventory_position(slot), item_id, 0));
}

void ReferenceGameProtocol::withdraw_trade_item(int index) {
    if (_in_world("trade")) _send(trade_withdraw_message(index));
}

void ReferenceGameProtocol::set_trade_money(int64_t gold, int64_t bank) {
    // Each call carries both amounts, so a caller that changes one must pass the other again.
    if (_in_world("trade")) _send(trade_money_message(gold, bank));
}

void ReferenceGameProtocol::accept_trade() {
    // This class keeps no trade state of its own, so it does not check whether a trade is open
    // before accepting or closing one.
    if (_in_world("trade")) _send(single_byte(OPCODE_TRADE_ACCEPT));
}

void ReferenceGameProtocol::look_trade_item(bool partners, int index) {
    if (_in_world("trade")) _send(trade_look_message(partners, index));
}

void ReferenceGameProtocol::close_trade() {
    if (_in_world("trade")) _send(single_byte(OPCODE_TRADE_CLOSE));
}

void ReferenceGameProtocol::invite_to_group(uint32_t creature_id) {
    // The group requests leave the model as it is and differ in their opcode; leaving names no
    // creature and is a single byte.
    if (_in_world("group")) _send(creature_message(OPCODE_INVITE_TO_PARTY, creature_id));
}

void ReferenceGameProtocol::join_group(uint32_t creature_id) {
    if (_in_world("group")) _send(creature_message(OPCODE_JOIN_PARTY, creature_id));
}

void ReferenceGameProtocol::revoke_group_invitation(uint32_t creature_id) {
    if (_in_world("group")) _send(creature_message(OPCODE_REVOKE_PARTY_INVITATION, creature_id));
}

void ReferenceGameProtocol::pass_group_leadership(uint32_t creature_id) {
    if (_in_world("group")) _send(creature_message(OPCODE_PASS_PARTY_LEADERSHIP, creature_id));
}

void ReferenceGameProtocol::leave_group() {
    if (_in_world("group")) _send(single_byte(OPCODE_LEAVE_PARTY));
}
