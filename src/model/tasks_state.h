#pragma once
// The daily and weekly tasks, their chests, the play streak and the quests, as the server sent
// them whole. The state ordinals are the wire codes; Request names the task requests the client
// sends.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "content/item_type.h"

class TasksState {
public:
    enum class Request : uint8_t {
        OPEN,
        CHOOSE,
        REROLL,
        CLAIM_DAILY,
        CLAIM_WEEKLY,
        OPEN_DAILY_CHEST,
        OPEN_WEEKLY_CHEST,
        TRACK,
        UNTRACK,
        ABANDON,
        SHOP,
    };
    enum class TaskState : uint8_t { CHOOSING, ACTIVE, READY, CLAIMED };
    enum class ChestState : uint8_t { CLOSED, READY, OPENED };
    enum class DayState : uint8_t { AHEAD, PLAYED, TODAY, LOST };
    enum class QuestState : uint8_t { LOCKED, AVAILABLE, ACTIVE, DONE };

    // One choice of a daily task being chosen.
    struct Option {
        Option(int look, const ItemType* item_type, std::string option_name, int how_many)
            : look_type(look), item(item_type), name(std::move(option_name)), total(how_many) {}
        int look_type = 0;  // an outfit to show
        const ItemType* item = nullptr;
        std::string name;
        int total = 0;  // how many to do
    };

    struct Task {
        Task(int task_kind, TaskState task_state) : kind(task_kind), state(task_state) {}
        int kind = 0;
        TaskState state = TaskState::CHOOSING;
        std::vector<Option> options;  // only while choosing
        int look_type = 0;
        const ItemType* item = nullptr;
        std::string name;
        int current = 0;
        int total = 0;
        std::string reward;
    };

    struct Step {
        Step(std::string step_text, bool is_done) : text(std::move(step_text)), done(is_done) {}
        std::string text;
        bool done = false;
    };

    struct Quest {
        Quest(int quest_id, std::string quest_name, int quest_level, std::string quest_region,
              QuestState quest_state, bool in_story, bool is_tracked)
            : id(quest_id),
              name(std::move(quest_name)),
              level(quest_level),
              region(std::move(quest_region)),
              state(quest_state),
              story(in_story),
              tracked(is_tracked) {}
        int id = 0;
        std::string name;
        int level = 0;
        std::string region;
        QuestState state = QuestState::LOCKED;
        bool story = false;  // part of the story line
        bool tracked = false;
        std::vector<Step> steps;
        std::string reward;
    };

    int64_t daily_reset_seconds = 0;   // until the daily reset
    int64_t weekly_reset_seconds = 0;  // until the weekly reset
    int streak = 0;
    int streak_bonus = 0;
    int shields = 0;
    int selos = 0;
    std::vector<DayState> days;
    int kingdom_percent = 0;
    std::string kingdom_goal;
    int free_rerolls = 0;
    std::vector<Task> dailies;
    ChestState daily_chest = ChestState::CLOSED;
    std::vector<Task> weeklies;
    ChestState weekly_chest = ChestState::CLOSED;
    std::vector<Quest> quests;
};
