#pragma once
// The HUD panel of the battle list: a title, a sort button, a grid of filter buttons, a divider
// and a scrolling list of rows, one per shown creature, each with its small figure, its skull or
// talk mark, its name and its health bar. Hovering a row marks the creature in the world, a left
// click attacks it (or stops the attack), a right click asks for its context menu; the release
// that follows a press on a row acts on that creature wherever the pointer is then. The list is
// refreshed at most once a frame, when the model's revision or the player's position changed.
// Drawing and pointer events are in the frame's screen px; the layout's lengths are interface
// px turned to screen px by the pen. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/attack_action.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/json.h"
#include "engine/signal.h"
#include "engine/texture.h"
#include "model/game_state.h"
#include "presentation/creature_marks.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/creature_figure.h"
#include "presentation/ui/frame/menu_view.h"
#include "presentation/ui/frame/tooltip_view.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/tabs/battle_list.h"

class BattleListView {
public:
    static constexpr double GROOVE = 3;  // interface px the drawing reaches outside the panel
    static constexpr uint8_t HOVER_ALPHA = 204;
    static constexpr std::string_view ELLIPSIS = "\u2026";  // ends a name cut to its room
    using Pictures = std::map<std::string, engine::Image, std::less<>>;

    // The layout's "battle" table in interface px.
    struct Measures {
        engine::RectF rect{};
        double title_top = 4;
        std::vector<std::string> filters;
        int per_row = 7;
        double cell = 18, gap = 2, filters_top = 20;
        int pixels = 16;
        double divider_below = 4, divider_inset = 6;
        double rows_top = 4, rows_bottom = 4, first = 2, pitch = 24, outfit = 20, left = 6, spacer = 4;
        double bar_right = 4, bar_height = 4, skull_side = 12, skull_after = 3;
        double scroll_right = 3, scroll_width = 5, min_thumb = 12, step = 24;
        double sort_size = 14, sort_right = 6, sort_top = 3;
        // A missing number keeps its default.
        static Measures from(const engine::Json& battle);
    };

    engine::Signal<uint32_t> hovered_changed;  // 0 when no row is hovered
    engine::Signal<const Creature&, engine::Vec2> menu_requested;  // at the release point
    double menu_zoom = 1;
    engine::Vec2 screen{};  // the window's size, for the sort menu

    void setup(GameState& state, BattleList& list, const Theme& theme, const Pictures& filters,
               const Pictures& marks, HudTextSection texts, MenuView& menu, TooltipView& tooltip,
               CreatureFigure& figure, engine::CanvasItem& parent);
    void use_attack(AttackAction& attack) { _attack = &attack; }
    void place(const engine::Json& battle, double scale);
    void hide();  // not in the layout (the phone's toggle closed it)
    bool shown() const { return _placed; }
    // The creature of the row under a point in the view's own (screen) coordinates.
    CreaturePtr creature_at(engine::Vec2 point) const;
    bool contains(engine::Vec2 point) const { return _placed && inside(to_interface(point)); }
    void update(int64_t now_msec);  // once a frame
    // A pointer event (screen px); true when taken. Every button and wheel event over the panel
    // is taken, and every event after a press on a row or the thumb until its release.
    bool handle(const engine::InputEvent& event, int64_t now_msec);
    void cancel_press();  // focus lost

    // --- state, for the tests
    const std::vector<CreaturePtr>& rows() const { return _rows; }
    double scroll() const { return _scroll; }
    double greatest_scroll() const;
    uint32_t hovered() const { return _hovered; }
    int hovered_filter() const { return _hovered_filter; }
    engine::RectF list_area() const;    // interface px
    engine::RectF thumb() const;        // interface px
    engine::RectF filter_cell(int i) const;  // interface px
    engine::RectF sort_button() const;  // interface px
    engine::RectF row_square(size_t i) const;  // interface px: the figure square of row i
    // The name row i writes: cut to end where the health bar ends, with ELLIPSIS when longer.
    std::string row_name(size_t i) const;
    double name_right() const;  // interface px: where the names and the health bars end
    bool figures_move() const { return _moving; }

private:
    void on_changed();
    void paint_panel();
    void paint_rows(int64_t now_msec);
    void set_hovered(uint32_t id);
    void set_hovered_filter(int index, engine::Vec2 pointer, int64_t now_msec);
    void open_sort_menu();
    int filter_at(engine::Vec2 p) const;  // interface px; -1 for none
    int row_at(engine::Vec2 p) const;     // interface px; -1 for none
    bool inside(engine::Vec2 p) const;    // interface px, in the panel
    double divider_y() const;
    double list_top() const { return divider_y() + _measures.rows_top; }
    double list_bottom() const { return _measures.rect.y + _measures.rect.h - _measures.rows_bottom; }
    double scroll_space() const { return _measures.scroll_right + _measures.scroll_width; }
    engine::RectF track() const;
    double travel() const;
    void scroll_to(double offset);
    engine::Vec2 to_interface(engine::Vec2 screen_point) const;
    const engine::Texture* picture(std::map<std::string, std::unique_ptr<engine::Texture>, std::less<>>& cache,
                                   const Pictures& from, const std::string& name);

    GameState* _state = nullptr;
    BattleList* _list = nullptr;
    std::unique_ptr<ScreenPen> _pen;
    std::unique_ptr<HealthBar> _bar;
    const Pictures* _filter_pictures = nullptr;
    const Pictures* _mark_pictures = nullptr;
    std::map<std::string, std::unique_ptr<engine::Texture>, std::less<>> _filter_textures, _mark_textures;
    HudTextSection _texts;
    MenuView* _menu = nullptr;
    TooltipView* _tooltip = nullptr;
    CreatureFigure* _figure = nullptr;
    int _figure_cap = 0;  // the density cap the rows were painted at
    AttackAction* _attack = nullptr;
    engine::CanvasItem* _panel_item = nullptr;
    engine::CanvasItem* _rows_item = nullptr;
    engine::ConnectionGroup _connections;

    Measures _measures;
    bool _placed = false;
    std::vector<CreaturePtr> _rows;
    double _scroll = 0;
    uint32_t _hovered = 0;
    int _hovered_filter = -1;
    std::optional<uint32_t> _pressed_row;
    int _pressed_filter = -1;
    bool _pressed_sort = false;
    std::optional<std::pair<double, double>> _thumb_drag;  // start pointer y, start scroll
    bool _left_held = false, _right_held = false;
    bool _moving = false;
    bool _rows_due = false;
    int64_t _seen_revision = -1;
    Position _seen_position{-1, -1, -1};
    bool _seen_any = false;
    int64_t _now = 0;
};
