#pragma once
// The bank window's logic. A locker (a DEPOT item) opened on the map opens its fixed chest in
// the same window at once and then shows the window; withdrawals and deposits between the bank
// window and the backpack window go through BankTransfer, which moves one stack at a time, paced
// and waiting for each answer; ItemSearch learns item names by quiet looks, one type at a time,
// so the window can filter its cells by a search text. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "actions/container_action.h"
#include "actions/use_actions.h"
#include "engine/signal.h"
#include "model/game_state.h"
#include "protocol/game_protocol.h"

class BankTransfer {
public:
    static constexpr int WHOLE = -1;  // every piece of the type
    static constexpr int64_t STEP_MSEC = 600;
    static constexpr int64_t ANSWER_TIMEOUT_MSEC = 900;
    static constexpr int64_t NO_TIME = -1000000;  // lets the first step go at once
    static constexpr int NO_CELL = -1;

    BankTransfer(GameState& state, GameProtocol& protocol);

    void move(int from, int to, int type_id, int amount);  // amount WHOLE or at least 1
    void sweep(int from, int to);                          // every item, last cell first
    void clear();
    void update(int64_t now_msec);  // at most one request a frame
    size_t jobs() const { return _jobs.size(); }

private:
    struct Job {
        int from = 0;
        int to = 0;
        int type_id = 0;
        int left = WHOLE;
        bool sweeping = false;
        int cursor = 0;
        uint64_t serial = 0;
    };
    int _next_cell(Job& job) const;

    GameState& _state;
    GameProtocol& _protocol;
    std::vector<Job> _jobs;
    uint64_t _next_serial = 1;
    uint64_t _asked = 0;  // serial of the asked job
    int _asked_from = -1;
    bool _asked_sweep = false;
    int64_t _asked_at = NO_TIME;
    bool _answered = true;
    engine::ScopedConnection _changes;
};

class ItemSearch {
public:
    static constexpr int64_t ANSWER_TIMEOUT_MSEC = 1000;
    static constexpr int NO_TYPE = 0;

    ItemSearch(GameState& state, GameProtocol& protocol);

    void set_text(std::string_view text);  // stripped of white space at both ends
    const std::string& text() const { return _text; }
    bool is_active() const { return !_text.empty(); }
    std::vector<int> cells(const ItemContainer& container) const;
    void update(int container_id, const ItemContainer& container, int64_t now_msec);
    const std::map<int, std::string>& names() const { return _names; }

private:
    GameState& _state;
    GameProtocol& _protocol;
    std::string _text;
    std::map<int, std::string> _names;  // an empty name: asked, and no name came
    int _asked = NO_TYPE;
    int64_t _asked_at = 0;
    engine::ScopedConnection _named;
};

class BankAction {
public:
    static constexpr int NO_WINDOW = ContainerAction::NO_WINDOW;
    static constexpr int NO_CELL = -1;
    static constexpr int ALL = BankTransfer::WHOLE;

    BankAction(GameState& state, GameProtocol& protocol, ContainerAction& containers,
               LookAction& look);

    int window = NO_WINDOW;
    int amount = 1;  // pieces per withdrawal, or ALL
    ItemSearch search;

    bool is_open() const { return _shown; }
    const ItemContainer* container() const;
    bool can_go_back() const;
    void go_back();
    void choose(int cell);
    void withdraw(int cell);
    void deposit(int cell);
    void deposit_worn(LocalPlayer::Slot slot);
    void deposit_all();
    void look_at(int cell);
    void close();
    void update(int64_t now_msec);  // while the window is shown

    engine::Signal<> opened;
    engine::Signal<> changed;
    engine::Signal<> closed;

private:
    void _on_container_changed(int64_t id);
    void _show();

    GameState& _state;
    GameProtocol& _protocol;
    ContainerAction& _containers;
    LookAction& _look;
    bool _shown = false;
    int _chest_type = 0;
    bool _locker_has_more = false;
    BankTransfer _transfer;
    engine::ScopedConnection _changes;
};
