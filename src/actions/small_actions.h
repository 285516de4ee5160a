#pragma once
// Four small actions: GroupAction tells which group request makes sense towards a creature from
// the shields the server shows and sends it; RideAction lets another player ride the character,
// mounts a creature and dismounts; TasksAction forwards the tasks window's requests; TalkAction
// says a line of the chat. Main thread only.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "model/game_state.h"
#include "protocol/game_protocol.h"

class GroupAction {
public:
    enum class Choice { INVITE, JOIN, REVOKE, PASS_LEADERSHIP, LEAVE, DECLINE };

    GroupAction(GameState& state, GameProtocol& protocol);

    std::vector<Choice> choices(const Creature& creature) const;  // at most one
    void ask(Choice choice, uint32_t creature_id);                // sends without checks

private:
    GameState& _state;
    GameProtocol& _protocol;
};

class RideAction {
public:
    using IsMount = std::function<bool(int look_type)>;  // the outfit catalog's answer

    RideAction(GameState& state, GameProtocol& protocol, IsMount is_mount);

    bool can_allow(const Creature& creature) const;
    bool can_ride(const Creature& creature) const;
    void allow(uint32_t creature_id) { _protocol.allow_riding(creature_id); }
    void ride(uint32_t mount_id) { _protocol.ride(mount_id); }
    void dismount();

private:
    bool _is_mount(const Creature& c) const {
        return _is_mount_fn && _is_mount_fn(c.outfit.look_type);
    }

    GameState& _state;
    GameProtocol& _protocol;
    IsMount _is_mount_fn;
};

class TasksAction {
public:
    explicit TasksAction(GameProtocol& protocol) : _protocol(protocol) {}
    void ask(TasksState::Request request, int64_t target = 0, int64_t option = 0) {
        _protocol.ask_tasks(request, target, option);
    }

private:
    GameProtocol& _protocol;
};

class TalkAction {
public:
    TalkAction(GameState& state, GameProtocol& protocol);
    bool say(std::string_view line);  // leading blanks and tabs go; an empty rest says nothing

private:
    GameState& _state;
    GameProtocol& _protocol;
};
