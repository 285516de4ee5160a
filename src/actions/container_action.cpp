/*
 * Sends the requests that open, use and leave containers, and asks for the backpack again whenever
 * its window or its slot changes. Both signals first end a pending wait and then call
 * keep_backpack_open, which does nothing if the window is open. The wait flag and the model's
 * awaited_container_id are set and cleared together, and update must run for the time limit to
 * take effect.
 */
#include "actions/container_action.h"

#include "actions/action_rules.h"

ContainerAction::ContainerAction(GameState& state, GameProtocol& protocol)
    : _state(state), _protocol(protocol) {
    _connections.add(_state.container_changed.connect([this](int64_t id) {
        if (id != backpack_window) return;
        // The wait has to end first, or keep_backpack_open would return at once. It then asks
        // again only if this change was the window closing.
        _stop_waiting();
        keep_backpack_open();
    }));
    _connections.add(_state.player.inventory_changed.connect([this](LocalPlayer::Slot slot) {
        if (slot != LocalPlayer::Slot::BACKPACK) return;
        _stop_waiting();
        keep_backpack_open();
    }));
}

void ContainerAction::keep_backpack_open() {
    if (_waiting || _state.containers.count(backpack_window) > 0) return;
    auto worn = _state.player.inventory.find(LocalPlayer::Slot::BACKPACK);
    if (worn == _state.player.inventory.end() || !worn->second ||
        !worn->second->type->has(ItemType::CONTAINER) || !ActionRules::can_act(_state))
        return;
    const int64_t window = ActionRules::free_window(_state);
    if (window < 0) return;
    backpack_window = int(window);
    _state.awaited_container_id = window;
    _waiting = true;
    // No clock is passed in here, so the first update stamps the time. A stamp of 1000 lets the
    // wait end at 6000.
    _waiting_since = NO_TIME;
    _protocol.use_inventory_item(LocalPlayer::Slot::BACKPACK, worn->second->type->id,
                                 backpack_window);
}

bool ContainerAction::use_in(int container_id, int slot) {
    const ItemPtr item = _state.container_item(container_id, slot);
    if (!item || !ActionRules::can_act(_state) || item->type->has(ItemType::MULTI_USE))
        return false;
    // A container opens in the window it lies in: a bag in window 2 is asked for in window 2 and
    // replaces what was shown. Other items get a free number, and with none free nothing is sent.
    const int64_t window =
        item->type->has(ItemType::CONTAINER) ? container_id : ActionRules::free_window(_state);
    if (window < 0) return false;
    _protocol.use_container_item(container_id, slot, item->type->id, int(window));
    return true;
}

bool ContainerAction::open_in(int container_id, int slot) {
    const ItemPtr item = _state.container_item(container_id, slot);
    // Tested before use_in, which would otherwise use an item that is no container.
    if (!item || !item->type->has(ItemType::CONTAINER)) return false;
    return use_in(container_id, slot);
}

bool ContainerAction::up(int container_id) {
    auto it = _state.containers.find(container_id);
    if (it == _state.containers.end() || !it->second || !it->second->has_parent ||
        !ActionRules::can_act(_state))
        return false;
    _protocol.open_parent_container(container_id);
    return true;
}

void ContainerAction::update(int64_t now_msec) {
    if (!_waiting) return;
    if (_waiting_since == NO_TIME) _waiting_since = now_msec;
    // The timeout just frees the number; asking again takes another change or another call to
    // keep_backpack_open.
    if (now_msec - _waiting_since >= AWAIT_TIMEOUT_MSEC) _stop_waiting();
}

void ContainerAction::_stop_waiting() {
    _waiting = false;
    _waiting_since = NO_TIME;
    _state.awaited_container_id = GameState::NO_CONTAINER;
}
