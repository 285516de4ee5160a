#pragma once
// The player's item bank while the bank action has it open: a search field, a scrolling grid of
// the bank container's cells, the withdraw amount (1, 5, 10, a typed number or all), a button
// that deposits the whole bag, a button back to the containing container, and drags of bank
// items out onto the bag or the equipment. It sends nothing itself: every choice is a request of
// the bank action, which paces the moves. Drawn with a screen pen at the frame scale on a
// desktop and a scale of its own on a phone; measures are interface px from the window's corner.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "actions/bank_action.h"
#include "content/item_pictures.h"
#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/signal.h"
#include "engine/texture.h"
#include "model/game_state.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/login_field.h"

class BankWindowView {
public:
    struct Metrics {
        int cell, columns, rows, pad, across, header, bar_top, bar_height, grid_gap, foot_gap,
            button_height, button_least, bottom;
    };
    static constexpr Metrics DESKTOP = {50, 8, 4, 24, 76, 40, 10, 26, 8, 10, 26, 30, 20};
    static constexpr Metrics PHONE = {44, 10, 3, 16, 44, 30, 5, 32, 5, 6, 32, 38, 10};
    static constexpr int AMOUNTS[] = {1, 5, 10};
    static constexpr int AMOUNT_X = 3;
    static constexpr int AMOUNT_ALL = 4;
    static constexpr int AMOUNT_BUTTONS = 5;
    static constexpr int AMOUNT_DIGITS = 6;
    static constexpr int NO_CELL = BankAction::NO_CELL;
    static constexpr double PHONE_HEIGHT = 360;
    static constexpr double DRAG_PX = 4, SWIPE_PX = 15;
    static constexpr double PHONE_CLOSE = 32;

    enum class Hit { NONE, CLOSE, BACK, CELL, AMOUNT, DEPOSIT_ALL };
    struct HitAt {
        Hit kind = Hit::NONE;
        int index = 0;  // the container cell for CELL, the button for AMOUNT
        bool operator==(const HitAt&) const = default;
    };
    enum class Focus { NONE, SEARCH, AMOUNT };

    engine::Signal<> opened;
    engine::Signal<const Item&, engine::Vec2> drag_started;  // frame px
    engine::Signal<engine::Vec2> drag_moved;
    engine::Signal<int, engine::Vec2> drag_dropped;  // (the bank cell it came from, point)

    // parent: the canvas item the window draws under (at the window's origin). `pictures` may be
    // absent: items then show as small diamonds.
    void setup(GameState& state, const Theme& theme, const ItemPictures* pictures,
               HudTextSection texts, engine::CanvasItem& parent);
    void use_bank(BankAction& bank);
    void place(const engine::RectF& area, double scale, bool phone);  // screen px

    bool shown() const { return _shown; }
    bool takes(engine::Vec2 point) const;  // frame px: over the shown window
    void search_for(const std::string& text);
    HitAt hit_at(engine::Vec2 local) const;  // view-local screen px
    void press(HitAt hit, bool shift, bool alternate);
    bool handle(const engine::InputEvent& event);  // pointer, keys and typing; true when taken
    void update(int64_t now_msec);                 // once a frame
    void cancel_drag();                            // focus lost: a drag ends unsent

    // Applies a typed amount as the amount field does when it gives up its focus.
    void apply_amount(const std::string& text);
    static int64_t read_number(const std::string& text);  // digits, a sign, up to a decimal point

    // What the grid shows: container cells per slot (from the first slot), and its rows.
    std::vector<int> shown_cells() const;
    int slot_count() const;
    int last_row() const;
    int first_row() const { return _first_row; }
    int64_t typed_amount() const { return _typed; }
    std::string amount_label(int button) const;
    bool amount_chosen(int button) const;
    Focus focus() const { return _focus; }
    const LoginField& search_field() const { return _search; }
    const LoginField& amount_field() const { return _amount; }
    bool dragging() const { return _dragging; }
    bool swiping() const { return _swiping; }
    int pressed_cell() const { return _pressed; }
    const Metrics& metrics() const { return _m; }
    double pen_scale() const { return _pen ? _pen->scale : 1.0; }
    engine::Vec2 corner() const { return _corner; }  // interface px inside the view
    engine::Vec2 size() const;                       // the window, interface px
    // Window interface px: the grid, a shown slot, an amount button, the other buttons, the knob.
    engine::RectF grid_rect() const;
    engine::RectF slot_rect(int slot) const;
    engine::RectF amount_rect(int button) const;
    engine::RectF amount_field_rect() const;  // the typed amount's field, over buttons 3 and 4
    engine::RectF deposit_rect() const;
    engine::RectF back_rect() const;
    engine::RectF search_rect() const;
    engine::RectF close_hit_rect() const;
    std::optional<engine::RectF> knob_rect() const;
    size_t pictures_made() const { return _made; }

private:
    void on_opened();
    void on_changed();
    void on_closed();
    void set_focus(Focus focus);
    void searched();
    void scroll_to(int row);
    double button_width(const std::string& label) const;
    double bar_top() const { return _m.header + _m.bar_top; }
    double foot_top() const;
    const engine::Texture* picture(const Item& item, int side);
    void paint();
    void paint_button(const engine::RectF& r, const std::string& label, bool chosen, bool hovered);
    void paint_field(const engine::RectF& r, const LoginField& field,
                     const std::string& placeholder, bool focused);
    engine::Vec2 local_of(const engine::InputEvent& event) const;

    GameState* _state = nullptr;
    std::unique_ptr<ScreenPen> _pen;
    const ItemPictures* _pictures = nullptr;
    HudTextSection _texts;
    BankAction* _bank = nullptr;
    engine::CanvasItem* _item = nullptr;
    engine::ConnectionGroup _connections;
    Metrics _m = DESKTOP;
    bool _phone = false;
    engine::RectF _area;
    engine::Vec2 _corner = {0, 0};
    bool _shown = false;
    LoginField _search;
    LoginField _amount;
    bool _amount_shown = false;
    Focus _focus = Focus::NONE;
    int64_t _typed = 0;
    int _first_row = 0;
    HitAt _hovered;
    int _pressed = NO_CELL;
    engine::Vec2 _press_point = {0, 0};
    int _press_row = 0;
    bool _dragging = false;
    bool _swiping = false;
    bool _left_held = false;
    std::map<const engine::Image*, std::unique_ptr<engine::Texture>> _cache;
    size_t _made = 0;
};
