#pragma once
// The game protocol of the reference game server: enters the world over one transport, decodes
// every server message through a pipeline into the model, answers pings, acts on what each
// applied message asks (errors, waiting lists, the entering, stops, gone targets) and sends the
// player's requests. Main thread only. Listeners may cancel, re-enter or destroy the protocol
// from inside any notification: a transport or pipeline let go meanwhile is parked until the
// next poll, and nothing of the protocol is touched after an emit that destroyed it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/item_catalog.h"
#include "engine/clock.h"
#include "engine/signal.h"
#include "engine/worker_pool.h"
#include "model/game_state.h"
#include "net/transport.h"
#include "net/xtea.h"
#include "protocol/game_protocol.h"
#include "protocol/reference/decode_pipeline.h"
#include "protocol/reference/outgoing_messages.h"
#include "protocol/reference/reference_code_tables.h"
#include "protocol/reference/reference_protocol_data.h"

class ReferenceGameProtocol : public GameProtocol, public ReferenceOutgoing {
public:
    using Direction = GameProtocol::Direction;
    using Slot = GameProtocol::Slot;
    // Where the protocol takes its threads, its time and its tables from.
    struct Setup {
        engine::WorkerPool* pool = nullptr;      // null: the synchronous pool (decodes inline)
        engine::Clock* clock = nullptr;          // null: the system clock
        engine::Clock* network_clock = nullptr;  // the connection's timeouts; null: `clock`
        std::string data_root;                   // "": the tables' default paths as they stand
    };

    // The data, the catalog, the model and the pool must outlive the protocol.
    ReferenceGameProtocol(const ReferenceProtocolData& data, const ItemCatalog& catalog,
                          GameState& state);
    ReferenceGameProtocol(const ReferenceProtocolData& data, const ItemCatalog& catalog,
                          GameState& state, const Setup& setup);
    ~ReferenceGameProtocol() override;  // cancels quietly
    ReferenceGameProtocol(const ReferenceGameProtocol&) = delete;
    ReferenceGameProtocol& operator=(const ReferenceGameProtocol&) = delete;

    bool is_entering() const { return _phase == Phase::ENTERING; }
    bool is_in_world() const { return _phase == Phase::IN_WORLD; }
    const ReferenceMessagePipeline* pipeline() const { return _pipeline.get(); }  // null: idle

    void enter_world(std::string_view host, int port, std::string_view account,
                     std::string_view password, std::string_view character_name) override;
    void poll() override;
    void logout() override;
    void cancel() override;

    void walk(Direction direction) override;
    void auto_walk(const std::vector<Direction>& path) override;
    void stop() override;
    void turn(Direction direction) override;
    void set_fight_modes(FightModes::Stance stance, bool chase, bool secure) override;
    void attack(uint32_t creature_id) override;
    void follow(uint32_t creature_id) override;

    void use_item(const Position& position, int item_id, int stack_pos, int window) override;
    void use_inventory_item(Slot slot, int item_id, int window) override;
    void use_container_item(int container_id, int slot, int item_id, int window) override;
    void use_container_item_with(int container_id, int slot, int item_id, const Position& position,
                                 int target_id, int target_stack) override;
    void use_container_item_on_creature(int container_id, int slot, int item_id,
                                        uint32_t creature_id) override;
    void use_carried_item(int item_id, int fluid) override;
    void use_carried_item_with(int item_id, int fluid, const Position& position, int target_id,
                               int target_stack) override;
    void use_carried_item_on_creature(int item_id, int fluid, uint32_t creature_id) override;
    void look_container_item(int container_id, int slot, int item_id) override;
    void look_inventory_item(Slot slot, int item_id) override;
    void look_map_item(const Position& position, int item_id, int stack_pos) override;
    void look_map_creature(const Position& position, int stack_pos) override;
    void open_parent_container(int container_id) override;
    void close_container(int container_id) override;

    void store_container_item(int container_id, int cell, int item_id, int count,
                              int to_container_id) override;
    void equip_container_item(int container_id, int cell, int item_id, int count,
                              Slot slot) override;
    void store_inventory_item(Slot slot, int item_id, int count, int container_id) override;
    void store_inventory_item_in_slot(Slot slot, int item_id, int count, Slot to_slot) override;
    void move_inventory_item(Slot slot, int item_id, int count, int container_id,
                             int to_cell) override;
    void drop_inventory_item(Slot slot, int item_id, int count, const Position& position) override;
    void drop_container_item(int container_id, int cell, int item_id, int count,
                             const Position& position) override;
    void move_container_item(int container_id, int cell, int item_id, int count,
                             int to_container_id, int to_cell) override;
    void store_map_item(const Position& position, int stack_pos, int item_id, int count,
                        int container_id, int to_cell) override;
    void move_map_item(const Position& position, int stack_pos, int item_id, int count,
                       const Position& to) override;
    void equip_map_item(const Position& position, int stack_pos, int item_id, int count,
                        Slot slot) override;

    void talk(GameMessage::Kind kind, std::string_view text) override;
    void cast_spell(std::string_view spell_name, std::string_view choice = "") override;
    std::vector<SpellChoice> spell_choices(std::string_view spell_name) override;
    void cast_spell_at(std::string_view spell_name, const Position& target) override;
    void make_body(const Outfit& outfit) override;

    void open_npc_window(uint32_t npc_id) override;
    void choose_npc_entry(uint32_t npc_id, int page, int entry, int count) override;
    void ask_tasks(TasksState::Request request, int64_t target, int64_t option) override;
    void allow_riding(uint32_t creature_id) override;
    void ride(uint32_t mount_id) override;
    void dismount() override;

    void trade_with(uint32_t creature_id) override;
    void offer_container_item(int container_id, int slot, int item_id) override;
    void offer_inventory_item(Slot slot, int item_id) override;
    void withdraw_trade_item(int index) override;
    void set_trade_money(int64_t gold, int64_t bank) override;
    void accept_trade() override;
    void look_trade_item(bool partners, int index) override;
    void close_trade() override;

    void invite_to_group(uint32_t creature_id) override;
    void join_group(uint32_t creature_id) override;
    void revoke_group_invitation(uint32_t creature_id) override;
    void pass_group_leadership(uint32_t creature_id) override;
    void leave_group() override;

    static Failure failure_of(Transport::CloseReason reason);

private:
    enum class Phase { IDLE, ENTERING, IN_WORLD };

    bool _in_world(std::string_view words) const;  // logs "... while not in the world"
    // Sends one built message; false when nothing was sent or the protocol died meanwhile.
    bool _send(const Bytes& message);
    std::string _spell_words_of(std::string_view spell_name) const;  // logs when none

    void _on_connected();
    void _on_body(const std::vector<uint8_t>& body);
    void _on_closed(Transport::CloseReason reason);
    void _finish_close(Transport::CloseReason reason);
    void _on_message_applied(const ReferenceMessagePipeline::Outcome& outcome);
    void _drop_gone_target();
    void _end(Failure failure, const std::string& server_message);
    void _leave_pipeline();  // runs a deferred close once no pipeline call is under way
    void _park_transport();
    void _park_pipeline();

    const ReferenceProtocolData& _data;
    const ItemCatalog& _catalog;
    GameState& _state;
    engine::WorkerPool& _pool;
    engine::Clock& _clock;
    engine::Clock& _network_clock;
    std::string _data_root;
    std::unique_ptr<Transport> _transport;
    std::unique_ptr<ReferenceMessagePipeline> _pipeline;
    std::vector<std::unique_ptr<Transport>> _parked_transports;  // let go inside a dispatch
    std::vector<std::unique_ptr<ReferenceMessagePipeline>> _parked_pipelines;
    std::vector<uint8_t> _packet;
    Xtea::Key _xtea_key;
    Phase _phase = Phase::IDLE;
    bool _logout_requested = false;
    int _pipeline_depth = 0;  // pipeline calls under way on the stack
    int _busy = 0;            // dispatches of this protocol under way on the stack
    std::optional<Transport::CloseReason> _deferred_close;
    ReferenceSpellWords _spell_words;
    ReferenceSpellChoices _spell_choices;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);  // false once destroyed
};
