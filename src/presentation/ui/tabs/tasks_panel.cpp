/*
 * Turns pointer events and model updates into the quest tab's view state and into requests to the
 * tasks action. A pointer event goes through handle, which converts it to layout units, finds the
 * painted spot under it with spot_at and lets act carry that spot out; a spot's index is only
 * meaningful against the current spots list. Changes a painter must show end in the changed
 * signal. The clock comes from tick alone: the arrival stamp, the countdowns and the once-a-second
 * check all rest on the time it last stored.
 */
#include "presentation/ui/tabs/tasks_panel.h"

#include <algorithm>

#include "presentation/ui/tabs/tab_kit.h"
#include "presentation/ui/tabs/tasks_painter.h"

using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;
using engine::Vec2;
using Request = TasksState::Request;

void TasksPanel::setup(GameState& state) {
    _state = &state;
    _connections.add(state.tasks_changed.connect([this](const TasksState&) {
        // Stamps when the reset seconds arrived, since seconds_left counts down from this moment.
        // An armed abandon and the note are dropped because they belonged to the previous state.
        _arrived = _now;
        abandoning = false;
        note.clear();
        changed.emit();
    }));
}

void TasksPanel::use_tasks(TasksAction& tasks) {
    _tasks = &tasks;
    // Covers the order in which the tab is already open before the action is supplied; place
    // covers the other order, so the opening request goes out either way.
    if (_shown) ask(Request::OPEN);
}

void TasksPanel::place(const engine::Json& tasks_layout, double scale, bool open) {
    _layout = tasks_layout;
    _scale = scale > 0 ? scale : 1.0;
    // Asks only on the step from hidden to shown, so placing an open panel again, say after a
    // resize, sends no second request. It must run before _shown is overwritten.
    if (open && !_shown && _tasks) ask(Request::OPEN);
    _shown = open;
    if (_shown) {
        _next_tick = _now + MSEC_PER_SECOND;
    } else {
        _next_tick = -1;
        note.clear();
    }
}

int64_t TasksPanel::seconds_left(int64_t seconds, int64_t now_msec) const {
    // Whole seconds since arrival: 90 seconds received at 10000 ms and read at 12500 ms gives 2
    // elapsed and 88 left. Neither the elapsed time nor the result falls below zero.
    const int64_t elapsed = std::max<int64_t>(0, now_msec - _arrived) / MSEC_PER_SECOND;
    return std::max<int64_t>(0, seconds - elapsed);
}

int TasksPanel::spot_at(Vec2 p) const {
    // Searches from the back, so where spots overlap the one added later wins.
    for (int i = int(spots.size()) - 1; i >= 0; --i) {
        const engine::Rect& r = spots[size_t(i)].rect;
        if (p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h) return i;
    }
    return NO_SPOT;
}

void TasksPanel::ask(Request request, int64_t target, int64_t option) {
    if (_tasks) _tasks->ask(request, target, option);
}

void TasksPanel::act(int index) {
    if (index < 0 || index >= int(spots.size())) return;
    // A copy, so the spot stays valid even if the list is replaced while the request below runs.
    const Spot spot = spots[size_t(index)];
    switch (spot.act) {
        case Act::SECTION:
            section = spot.target == 1 ? Section::QUESTS : Section::TASKS;
            quest = NO_QUEST;
            break;
        case Act::WEEKLY:
            weekly = spot.target == 1;
            break;
        case Act::FILTER:
            // Keeps the filter a valid index into FILTERS whatever the spot carries; the list then
            // starts at its top, as the old row may not exist in the new list.
            filter = int(std::clamp<int64_t>(spot.target, 0, int64_t(FILTERS.size()) - 1));
            first_row = 0;
            break;
        case Act::QUEST:
            quest = spot.target;
            abandoning = false;
            break;
        case Act::BACK:
            quest = NO_QUEST;
            break;
        case Act::ABANDON:
            // Takes two presses: the first only arms the abandon, the second sends the request and
            // disarms it. Opening a quest or receiving new tasks also disarms it.
            if (abandoning) ask(Request::ABANDON, spot.target);
            abandoning = !abandoning;
            break;
        case Act::SHOP:
            ask(Request::SHOP);
            break;
        case Act::CLAIM_DAILY:
            ask(Request::CLAIM_DAILY, spot.target);
            break;
        case Act::CLAIM_WEEKLY:
            ask(Request::CLAIM_WEEKLY, spot.target);
            break;
        case Act::CHOOSE:
            ask(Request::CHOOSE, spot.target, spot.option);
            break;
        case Act::REROLL:
            ask(Request::REROLL, spot.target);
            break;
        case Act::DAILY_CHEST:
            ask(Request::OPEN_DAILY_CHEST);
            break;
        case Act::WEEKLY_CHEST:
            ask(Request::OPEN_WEEKLY_CHEST);
            break;
        case Act::TRACK:
            // An option of 1 marks a quest that is tracked already, so the press undoes the
            // tracking.
            ask(spot.option == 1 ? Request::UNTRACK : Request::TRACK, spot.target);
            break;
        case Act::NOTE:
            return;
    }
    changed.emit();
}

void TasksPanel::set_note(const std::string& text) {
    if (text == note) return;
    note = text;
    changed.emit();
}

void TasksPanel::leave() {
    set_note("");
}

void TasksPanel::scroll(int rows) {
    if (section != Section::QUESTS || quest != NO_QUEST || !_state || !_state->tasks) return;
    const int listed = int(TasksPainter::listed(*_state->tasks, filter).size());
    // The last permitted first row: 12 quests with 8 visible rows give 4, and a list shorter than
    // the view gives 0, which pins it to the top.
    const int last = std::max(0, listed - TasksPainter::list_rows(_layout));
    const int row = std::clamp(first_row + rows, 0, last);
    if (row == first_row) return;
    first_row = row;
    changed.emit();
}

Vec2 TasksPanel::layout_point(const InputEvent& event) const {
    // The panel covers its area at the scale: local / scale + the area's corner is window / scale.
    return {float(event.x / _scale), float(event.y / _scale)};
}

bool TasksPanel::handle(const InputEvent& event) {
    if (!_shown) return false;
    const bool pointer = event.type == InputType::MOUSE_DOWN || event.type == InputType::MOUSE_UP ||
                         event.type == InputType::MOUSE_MOTION || event.type == InputType::WHEEL;
    if (!pointer) return false;
    const engine::RectF area = TabKit::rect(_layout["area"]);
    const Vec2 p = layout_point(event);
    const bool over =
        p.x >= area.x && p.x < area.x + area.w && p.y >= area.y && p.y < area.y + area.h;
    // Outside the area the event is left to others, but a left release still forgets the press, so
    // a later release inside cannot complete it.
    if (!over) {
        if (event.type == InputType::MOUSE_MOTION) leave();
        if (event.type == InputType::MOUSE_UP && event.button == MouseButton::LEFT)
            _pressed = NO_SPOT;
        return false;
    }
    switch (event.type) {
        case InputType::MOUSE_DOWN:
            if (event.button == MouseButton::WHEEL_DOWN)
                scroll(1);
            else if (event.button == MouseButton::WHEEL_UP)
                scroll(-1);
            else if (event.button == MouseButton::LEFT)
                _pressed = spot_at(p);
            break;
        case InputType::MOUSE_UP:
            if (event.button == MouseButton::LEFT) {
                const int now = spot_at(p);
                // The press is taken and cleared before act runs; a spot fires only when press and
                // release fall on the same index.
                const int pressed = _pressed;
                _pressed = NO_SPOT;
                if (now != NO_SPOT && now == pressed) act(now);
            }
            break;
        case InputType::MOUSE_MOTION: {
            const int at = spot_at(p);
            set_note(at == NO_SPOT ? std::string() : spots[size_t(at)].note);
            break;
        }
        default:
            break;
    }
    return true;
}

void TasksPanel::tick(int64_t now_msec) {
    // Stored even while hidden, so that tasks arriving then still get a correct arrival stamp.
    _now = now_msec;
    if (!_shown || _next_tick < 0 || now_msec < _next_tick) return;
    _next_tick = now_msec + MSEC_PER_SECOND;
    if (!_state || !_state->tasks) return;
    const TasksState& t = *_state->tasks;
    // Compares whole minutes so that a repaint is asked for only when one of them changes: 125 and
    // 121 seconds both give 2, while 119 gives 1.
    const std::pair<int64_t, int64_t> minutes = {
        seconds_left(t.daily_reset_seconds, now_msec) / SECONDS_PER_MINUTE,
        seconds_left(t.weekly_reset_seconds, now_msec) / SECONDS_PER_MINUTE};
    if (minutes == _minutes) return;
    _minutes = minutes;
    changed.emit();
}
