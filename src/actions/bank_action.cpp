/*
 * Runs the bank window from container changes reported by the model and from the player's choices.
 * Withdrawals and most deposits become jobs in BankTransfer, whose update sends one request and
 * then waits for a change in the source window or a timeout. ItemSearch works in a similar
 * ask-and-wait way for names, sharing the model's look_asked with other looks. BankAction::update
 * drives both, and only while the window is shown; when the window goes away, the waiting jobs and
 * the search text are cleared.
 */
#include "actions/bank_action.h"

#include <algorithm>
#include <cctype>

#include "actions/action_rules.h"
#include "actions/move_action.h"
#include "engine/text.h"

// ---------------------------------------------------------------------------------------------
// BankTransfer

BankTransfer::BankTransfer(GameState& state, GameProtocol& protocol)
    : _state(state), _protocol(protocol) {
    // Any change of the window the item was asked from counts as the answer; the change is not
    // compared with the item or count requested.
    _changes = _state.container_changed.connect([this](int64_t id) {
        if (!_answered && id == _asked_from) _answered = true;
    });
}

void BankTransfer::move(int from, int to, int type_id, int amount) {
    Job job;
    job.from = from;
    job.to = to;
    job.type_id = type_id;
    job.left = amount;
    // The serial identifies a job after others were erased, when its position in _jobs no longer
    // does.
    job.serial = _next_serial++;
    _jobs.push_back(job);
}

void BankTransfer::sweep(int from, int to) {
    auto it = _state.containers.find(from);
    if (it == _state.containers.end() || !it->second) return;
    Job job;
    job.from = from;
    job.to = to;
    job.sweeping = true;
    // Five cells start the cursor at 4. An empty container gives -1, and the job is dropped when
    // its turn comes.
    job.cursor = int(it->second->items.size()) - 1;
    job.serial = _next_serial++;
    _jobs.push_back(job);
}

void BankTransfer::clear() {
    // _asked_at is left as it was, so jobs queued right after a clear still keep the pause since
    // the last request.
    _jobs.clear();
    _asked = 0;
    _answered = true;
}

int BankTransfer::_next_cell(Job& job) const {
    // Both windows must be open when this is called, as at() throws for a missing key; update
    // checks that first.
    const ItemContainer& from = *_state.containers.at(job.from);
    const int last = int(from.items.size()) - 1;
    // The container may have shrunk since the last step: cursor 6 with 4 cells left gives cell 3.
    // With no cells, last is -1, which equals NO_CELL and ends the sweep.
    if (job.sweeping) return job.cursor < 0 ? NO_CELL : std::min(job.cursor, last);
    // Searched afresh for each step, because cells can shift when a stack leaves.
    for (size_t cell = 0; cell < from.items.size(); cell++) {
        if (from.items[cell] && from.items[cell]->type->id == job.type_id) return int(cell);
    }
    return NO_CELL;
}

void BankTransfer::update(int64_t now_msec) {
    if (!_answered) {
        if (now_msec - _asked_at < ANSWER_TIMEOUT_MSEC) return;
        _answered = true;
        // After a timeout a job for one type is dropped, since it would pick the same item again.
        // A sweep goes on, its cursor having already passed the unanswered cell.
        if (!_asked_sweep) {
            _jobs.erase(std::remove_if(_jobs.begin(), _jobs.end(),
                                       [this](const Job& j) { return j.serial == _asked; }),
                        _jobs.end());
        }
    }
    // An answer after 50 ms does not speed things up; the next request still waits until 600 ms
    // after the last one.
    if (now_msec - _asked_at < STEP_MSEC) return;
    // Finished or impossible jobs are discarded in the same call until one sends a request or none
    // is left.
    while (!_jobs.empty()) {
        Job& job = _jobs.front();
        const bool open = _state.containers.count(job.from) && _state.containers.count(job.to);
        const int cell = open ? _next_cell(job) : NO_CELL;
        if (cell == NO_CELL) {
            _jobs.erase(_jobs.begin());
            continue;
        }
        const ItemPtr item = _state.container_item(job.from, cell);
        if (!item) {  // a sweep's cursor past an emptied cell
            if (job.sweeping) job.cursor = cell - 1;
            if (!job.sweeping) _jobs.erase(_jobs.begin());
            continue;
        }
        int count = MoveAction::count_of(*item);
        // Moved on before the answer comes, so each request of a sweep goes to a lower cell than
        // the one before.
        if (job.sweeping) job.cursor = cell - 1;
        // With 150 left and a stack of 100, this step asks for 100 and leaves 50, and the next
        // asks for at most 50. WHOLE is never counted down; such a job ends when no cell holds the
        // type.
        if (!job.sweeping && job.left != WHOLE) {
            count = std::min(count, job.left);
            job.left -= count;
        }
        _protocol.store_container_item(job.from, cell, item->type->id, count, job.to);
        // Copied before the erase below, which would leave job referring to a removed element.
        _asked = job.serial;
        _asked_from = job.from;
        _asked_sweep = job.sweeping;
        _asked_at = now_msec;
        _answered = false;
        if (!job.sweeping && job.left == 0) _jobs.erase(_jobs.begin());
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// ItemSearch

namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast matters: std::tolower is undefined for negative values, which a plain char can hold
    // for bytes above 127.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

ItemSearch::ItemSearch(GameState& state, GameProtocol& protocol)
    : _state(state), _protocol(protocol) {
    _named = _state.item_named.connect([this](const ItemPtr& item, const std::string& name) {
        if (!item) return;
        // Names are learned from every item_named signal, including looks this class did not ask
        // for. Only the type being asked for ends the wait.
        _names[item->type->id] = name;
        if (item->type->id == _asked) _asked = NO_TYPE;
    });
}

void ItemSearch::set_text(std::string_view text) {
    _text = engine::Text::trim(text);
}

std::vector<int> ItemSearch::cells(const ItemContainer& container) const {
    std::vector<int> out;
    const std::string wanted = lower(_text);
    for (size_t cell = 0; cell < container.items.size(); cell++) {
        const ItemPtr& item = container.items[cell];
        // Without a search text every cell is listed, empty ones too. With one, empty cells and
        // items whose name is still unknown are left out.
        if (!is_active()) {
            out.push_back(int(cell));
            continue;
        }
        if (!item) continue;
        auto name = _names.find(item->type->id);
        if (name != _names.end() && lower(name->second).find(wanted) != std::string::npos)
            out.push_back(int(cell));
    }
    return out;
}

void ItemSearch::update(int container_id, const ItemContainer& container, int64_t now_msec) {
    if (_asked != NO_TYPE) {
        if (now_msec - _asked_at < ANSWER_TIMEOUT_MSEC) return;
        // The empty entry keeps this type from being asked again; a name that arrives late still
        // replaces it.
        _names[_asked] = "";
        _asked = NO_TYPE;
        _state.look_asked.reset();
    }
    // Another look awaiting its answer holds look_asked, so this one waits for a later frame
    // instead of overwriting it.
    if (!is_active() || _state.look_asked) return;
    for (size_t cell = 0; cell < container.items.size(); cell++) {
        const ItemPtr& item = container.items[cell];
        if (!item || _names.count(item->type->id)) continue;
        LookSubject subject = LookSubject::of_item(item, LookSubject::Place::CONTAINER);
        subject.quiet = true;
        _state.look_asked = subject;
        _asked = item->type->id;
        _asked_at = now_msec;
        _protocol.look_container_item(container_id, int(cell), item->type->id);
        return;
    }
}

// ---------------------------------------------------------------------------------------------
// BankAction

BankAction::BankAction(GameState& state, GameProtocol& protocol, ContainerAction& containers,
                       LookAction& look)
    : search(state, protocol),
      _state(state),
      _protocol(protocol),
      _containers(containers),
      _look(look),
      _transfer(state, protocol) {
    _changes = _state.container_changed.connect([this](int64_t id) { _on_container_changed(id); });
}

const ItemContainer* BankAction::container() const {
    if (!_shown) return nullptr;
    auto it = _state.containers.find(window);
    return it == _state.containers.end() ? nullptr : it->second.get();
}

bool BankAction::can_go_back() const {
    const ItemContainer* shown = container();
    if (!shown || !shown->has_parent) return false;
    // Going up from the chest leads to the locker, which is worth showing only if it held more
    // than the chest. Containers deeper inside have another type than the chest and can go back.
    return _locker_has_more || !shown->item || shown->item->type->id != _chest_type;
}

void BankAction::go_back() {
    if (can_go_back()) _containers.up(window);
}

void BankAction::choose(int cell) {
    // open_in also returns false when it refuses to send, so withdraw makes its own checks.
    if (!_containers.open_in(window, cell)) withdraw(cell);
}

void BankAction::withdraw(int cell) {
    const ItemPtr item = _state.container_item(window, cell);
    if (!item || !ActionRules::can_act(_state)) return;
    // ALL equals BankTransfer::WHOLE, so the amount passes through without conversion.
    _transfer.move(window, _containers.backpack_window, item->type->id, amount);
}

void BankAction::deposit(int cell) {
    const ItemPtr item = _state.container_item(_containers.backpack_window, cell);
    if (!item || !ActionRules::can_act(_state)) return;
    // The job keeps type and count, not the cell. Choosing 30 pieces in cell 5 while cell 2 holds
    // 100 of the same type takes the 30 from cell 2.
    _transfer.move(_containers.backpack_window, window, item->type->id,
                   MoveAction::count_of(*item));
}

void BankAction::deposit_worn(LocalPlayer::Slot slot) {
    auto it = _state.player.inventory.find(slot);
    if (it == _state.player.inventory.end() || !it->second || !ActionRules::can_act(_state)) return;
    // Worn items skip the queue: this goes out at once, without the pacing or the wait for an
    // answer.
    _protocol.store_inventory_item(slot, it->second->type->id, MoveAction::count_of(*it->second),
                                   window);
}

void BankAction::deposit_all() {
    if (ActionRules::can_act(_state)) _transfer.sweep(_containers.backpack_window, window);
}

void BankAction::look_at(int cell) {
    _look.look_in(window, cell);
}

void BankAction::close() {
    // Only asks. The window's state is reset when the model reports the container gone.
    if (window != NO_WINDOW) _protocol.close_container(window);
}

void BankAction::update(int64_t now_msec) {
    const ItemContainer* shown = container();
    if (!shown) return;
    _transfer.update(now_msec);
    shown = container();  // a request does not change the model, but stay safe
    if (shown) search.update(window, *shown, now_msec);
}

void BankAction::_show() {
    _shown = true;
    opened.emit();
}

// Three stages: with no window, a depot container is adopted; with a window not yet shown, the
// chest is awaited; once shown, changes are passed on until the container disappears.
void BankAction::_on_container_changed(int64_t id) {
    auto it = _state.containers.find(id);
    const ItemContainer* now = it == _state.containers.end() ? nullptr : it->second.get();
    if (window == NO_WINDOW) {
        if (!now || !now->item || !now->item->type->has(ItemType::DEPOT)) return;
        window = int(id);
        // Noted now, because the chest opens in this same window and takes the place of the
        // locker's contents.
        _locker_has_more = now->items.size() > 1;
        _chest_type = 0;
        int chest = NO_CELL;
        for (size_t cell = 0; cell < now->items.size(); cell++) {
            const ItemPtr& item = now->items[cell];
            if (item && item->type->has(ItemType::CONTAINER) &&
                item->type->has(ItemType::NOT_MOVEABLE)) {
                chest = int(cell);
                break;
            }
        }
        const int chest_type = chest == NO_CELL ? 0 : now->items[size_t(chest)]->type->id;
        // Without a chest, or when the request to open it is refused, the locker itself becomes
        // the bank window.
        if (chest == NO_CELL || !_containers.use_in(window, chest)) {
            _show();
            return;
        }
        _chest_type = chest_type;
        return;
    }
    if (id != window) return;
    if (!now) {
        const bool was_shown = _shown;
        window = NO_WINDOW;
        // All state is reset before closed is emitted, so listeners already find the bank closed.
        // A window that vanished before it was shown emits nothing.
        _shown = false;
        _transfer.clear();
        search.set_text("");
        if (was_shown) closed.emit();
        return;
    }
    if (_shown) {
        changed.emit();
        return;
    }
    // The locker's own updates while the chest is awaited don't show the window; the first content
    // that isn't a depot does.
    if (!now->item || !now->item->type->has(ItemType::DEPOT)) _show();
}
