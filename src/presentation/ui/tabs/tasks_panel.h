#pragma once
// The quests tab's state and input: which section (tasks or quests), the daily or weekly view,
// the quest filter, the chosen quest, the first listed row, a pending abandon and the note under
// the pointer. Presses on the painted spots become changes of that state or requests of the
// tasks action; the reset countdowns are kept current by a clock that announces a change once a
// minute. It paints nothing: the tab panel paints it with the tasks painter and stores the
// spots here. It reads the model's tasks state and never writes it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "actions/small_actions.h"
#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/json.h"
#include "engine/signal.h"
#include "model/game_state.h"

class TasksPanel {
public:
    enum class Section { TASKS = 0, QUESTS = 1 };
    enum class Act {
        SECTION,
        WEEKLY,
        FILTER,
        SHOP,
        CLAIM_DAILY,
        CLAIM_WEEKLY,
        CHOOSE,
        REROLL,
        DAILY_CHEST,
        WEEKLY_CHEST,
        QUEST,
        BACK,
        TRACK,
        ABANDON,
        NOTE
    };
    struct Spot {
        engine::Rect rect;  // interface px of the frame layout
        Act act = Act::NOTE;
        int64_t target = 0;
        int64_t option = 0;
        std::string note;
    };
    using QS = TasksState::QuestState;
    static inline const std::array<std::vector<QS>, 3> FILTERS = {
        std::vector<QS>{QS::ACTIVE}, std::vector<QS>{QS::AVAILABLE, QS::LOCKED},
        std::vector<QS>{QS::DONE}};
    static constexpr int NO_QUEST = -1;
    static constexpr int NO_SPOT = -1;
    static constexpr int SECONDS_PER_MINUTE = 60;
    static constexpr int MSEC_PER_SECOND = 1000;

    engine::Signal<> changed;

    Section section = Section::TASKS;
    bool weekly = false;
    int filter = 0;
    int64_t quest = NO_QUEST;
    int first_row = 0;
    bool abandoning = false;
    std::string note;
    std::vector<Spot> spots;

    void setup(GameState& state);
    void use_tasks(TasksAction& tasks);
    // The layout's "tasks" entry and the frame scale; shown exactly when `open`.
    void place(const engine::Json& tasks_layout, double scale, bool open);
    bool shown() const { return _shown; }
    int64_t seconds_left(int64_t seconds, int64_t now_msec) const;
    int spot_at(engine::Vec2 point) const;  // layout interface px
    void act(int index);
    // Pointer events over the panel (window px); true when taken.
    bool handle(const engine::InputEvent& event);
    void tick(int64_t now_msec);  // once a frame: the clock, once a second
    void leave();                 // the pointer left the panel: the note clears
    void scroll(int rows);
    const engine::Json& layout() const { return _layout; }
    int64_t now() const { return _now; }

private:
    void ask(TasksState::Request request, int64_t target = 0, int64_t option = 0);
    void set_note(const std::string& text);
    engine::Vec2 layout_point(const engine::InputEvent& event) const;

    GameState* _state = nullptr;
    TasksAction* _tasks = nullptr;
    engine::ConnectionGroup _connections;
    engine::Json _layout = engine::Json::object();
    double _scale = 1.0;
    bool _shown = false;
    int64_t _now = 0;
    int64_t _arrived = 0;
    int _pressed = NO_SPOT;
    std::pair<int64_t, int64_t> _minutes = {-1, -1};
    int64_t _next_tick = -1;
};
