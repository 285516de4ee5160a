#pragma once
// The spells tab. SpellsPanel is its live part: the vocation's spells of the chosen group in the
// bag's grid of cells, scrolling, the hovered cell and its info box, which icon each cell shows
// (the off icon below the spell's magic level, none under the info box), and the pointer over
// the grid: a click casts, Ctrl with a release asks for the spell's menu, a press moved 4 px
// starts a drag. SpellsPainter paints the tab's picture: group buttons, grid, hover and the box.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "actions/spell_actions.h"
#include "engine/input.h"
#include "engine/json.h"
#include "engine/signal.h"
#include "model/game_state.h"
#include "presentation/frame_painter.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/tabs/spells_art.h"

class SpellsPanel {
public:
    static constexpr double DRAG_START_PX = 4.0;
    static constexpr int MOUSE = -1;  // the finger of mouse events

    // One cell's icon as laid over the tab's picture.
    struct Laid {
        int cell = 0;
        const Spell* spell = nullptr;
        bool reached = true;  // false: the off icon
        engine::RectF rect;   // window px; the cooldown mark watches it too
    };
    struct Rows {
        int first = 0;
        int count = 0;
        bool operator==(const Rows&) const = default;
    };

    engine::Signal<> changed;
    engine::Signal<const std::string&, engine::Vec2> menu_requested;       // (spell, point)
    engine::Signal<const Spell&, engine::Vec2, int> dragged;              // (spell, point, finger)

    void setup(const SpellsArt& art, GameState& state);
    void use_spells(SpellAction& cast) { _cast = &cast; }
    void show_vocation(const std::string& vocation_name);
    void show_wand(const std::string& element);
    // spells: the layout's "spells" entry; origin: the tab panel's window position of the
    // layout's (0, 0), so that grid points become window px.
    void place(const engine::Json& spells, double scale, bool open,
               engine::Vec2 origin = {0, 0});
    void show_group(int index);
    bool hover(int index);
    // Pointer events over the grid in window px; true when taken.
    bool handle(const engine::InputEvent& event, int finger = MOUSE);
    void leave();         // the pointer left the grid: the hover ends
    void cancel_press();  // focus lost, or no button held any more: a started press is dropped

    const std::vector<const Spell*>& listed() const { return _listed; }
    std::vector<const Spell*> shown() const;
    Rows box_rows() const;
    const std::vector<Laid>& laid() const { return _laid; }
    int group() const { return _group; }
    int first_row() const { return _first_row; }
    int hovered() const { return _hovered; }
    bool open() const { return _open; }
    const engine::Json& layout() const { return _layout; }
    engine::RectF grid_area() const { return _grid_area; }  // window px
    int cell_at(engine::Vec2 point) const;                  // a shown cell, or -1

private:
    void make_list();
    void lay_icons();
    void set_hover(int cell);
    int columns() const;
    int rows() const;

    const SpellsArt* _art = nullptr;
    GameState* _state = nullptr;
    SpellAction* _cast = nullptr;
    engine::ConnectionGroup _connections;
    std::string _vocation;
    std::string _wand;
    int _group = -1;
    int _first_row = 0;
    int _hovered = -1;
    bool _open = false;
    engine::Json _layout = engine::Json::object();
    double _scale = 1.0;
    engine::Vec2 _origin = {0, 0};
    engine::RectF _grid_area;
    std::vector<const Spell*> _listed;
    std::vector<Laid> _laid;
    int _pressed = -1;
    engine::Vec2 _press_point = {0, 0};
    int _press_finger = MOUSE;
};

class SpellsPainter {
public:
    static constexpr std::string_view ROLE = "skill";

    SpellsPainter(FramePainter& painter, HudTextSection texts)
        : _painter(painter), _texts(std::move(texts)) {}
    void paint(const engine::Json& spells, const SpellsPanel& panel);

private:
    FramePainter& _painter;
    HudTextSection _texts;
};
