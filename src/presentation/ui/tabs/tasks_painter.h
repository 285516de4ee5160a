#pragma once
// Paints the quests tab into the frame painter's open picture and returns the spots the tasks
// panel hit-tests: the tasks section (the daily view with the streak, the days, the daily tasks,
// the chest and the kingdom bar; the weekly view) and the quests section (a filtered, scrolled
// quest list or one quest's page), from the model's tasks state and the panel's view state. It
// keeps nothing between paints but its picture cache and its problems.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "content/item_pictures.h"
#include "engine/image.h"
#include "engine/json.h"
#include "model/tasks_state.h"
#include "presentation/frame_painter.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/panel_pictures.h"
#include "presentation/ui/tabs/tasks_panel.h"

class TasksPainter {
public:
    static constexpr int STAR_POINTS = 5;
    static constexpr double STAR_INNER = 0.45;
    static constexpr int SELO_POINTS = 4;
    static constexpr double SELO_INNER = 0.35;
    static constexpr std::string_view ELLIPSIS = "\u2026";
    static constexpr std::string_view CHECK = "\u2713";
    static constexpr std::string_view CROSS = "\u2717";
    static constexpr std::string_view STEP_MARK = "\u00b7 ";
    static constexpr double LID_SHARE = 0.4;
    static constexpr int LOCK_BODY_W = 6, LOCK_BODY_H = 5, LOCK_SHACKLE = 3;

    // The still picture of a creature look (none: the square stays empty).
    using FigureOf = std::function<const engine::Image*(int look_type)>;

    std::vector<std::string> problems;

    TasksPainter(FramePainter& painter, const ItemPictures* pictures, FigureOf figure,
                 HudTextSection texts)
        : _painter(painter),
          _pictures(pictures),
          _figure(std::move(figure)),
          _texts(std::move(texts)),
          _panel(painter) {}

    static std::vector<const TasksState::Quest*> listed(const TasksState& tasks, int filter);
    static int list_rows(const engine::Json& layout);
    // `tasks` may be null (none arrived yet); writes the panel's first row back, clamped.
    std::vector<TasksPanel::Spot> paint(const engine::Json& layout, const TasksState* tasks,
                                        TasksPanel& panel, int64_t now_msec);

    static std::string clock_text(int64_t seconds);  // "%02d:%02d", hours not wrapped at 24
    std::string span_text(int64_t seconds) const;
    std::string cut(const std::string& text, double width, std::string_view role);
    std::vector<std::string> wrap(const std::string& text, double width, std::string_view role);
    const std::vector<std::string>& picture_problems() const { return _panel.problems; }

private:
    using Rect = engine::RectF;
    engine::Color colour(std::string_view name) { return _painter.colour_of(name); }
    int radius(std::string_view name) { return _painter.theme_constant(name); }
    void segments(const Rect& row, const std::vector<std::string>& labels, int active,
                  TasksPanel::Act act);
    void button(const Rect& r, const std::string& label, bool active);
    void gold_button(const Rect& r, const std::string& label);
    void text_on_line(double x, double top, const std::string& text, std::string_view ink,
                      std::string_view role);
    void right_on_line(double right, double top, const std::string& text, std::string_view ink,
                       std::string_view role);
    void seals(double top, int selos);
    void days(const Rect& row, const std::vector<TasksState::DayState>& days);
    double task_card(double top, const TasksState::Task& task, int slot, bool weekly, int rerolls);
    double choosing_card(double top, const TasksState::Task& task, int slot, int rerolls,
                         bool weekly);
    void chest_row(const Rect& r, TasksState::ChestState chest,
                   const std::vector<TasksState::Task>& list, bool weekly);
    void kingdom(const Rect& r, const TasksState& tasks);
    void quests(const TasksState& tasks, TasksPanel& panel, double top);
    void quest_page(const TasksState::Quest& quest, TasksPanel& panel, double top);
    void note_box(const std::string& note);
    void picture(const Rect& square, int look_type, const ItemType* item);
    void bar(const Rect& r, double fraction, std::string_view fill);
    void star(engine::Vec2 centre, double outer, int points, double inner, engine::Color ink);
    void chest_mark(const Rect& r);
    std::string kind_word(int kind, bool weekly);

    FramePainter& _painter;
    const ItemPictures* _pictures;
    FigureOf _figure;
    HudTextSection _texts;
    PanelPictures _panel;
    const engine::Json* _layout = nullptr;
    Rect _area;
    std::vector<TasksPanel::Spot> _spots;
    int64_t _now = 0;
    TasksPanel* _view = nullptr;
    double num(std::string_view key) const;
    engine::Vec2 size_of(std::string_view key) const;
    void spot(const Rect& r, TasksPanel::Act act, int64_t target = 0, int64_t option = 0,
              std::string note = "");
};
