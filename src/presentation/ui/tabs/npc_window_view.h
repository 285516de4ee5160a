#pragma once
// The modal window in which the player deals with an NPC: the server's window (title, one tab a
// page, the page's entries with picture, name and price, the money and the bank balance), an
// entry and, at a shop or bank, a count chosen with the steps, the keys or typed digits, and the
// choice handed to the NPC action. A fresh count is replaced by the first digit typed (so a shop
// that opens at 1 reads 100 after 1, 0, 0). A window without pages shows "nothing" and offers no
// action. Drawn with a screen pen at the frame scale; measures are interface px from the
// window's corner.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "actions/npc_trade_actions.h"
#include "content/item_pictures.h"
#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/texture.h"
#include "model/npc_window.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/hud_texts.h"

class NpcWindowView {
public:
    static constexpr double WIDTH = 300;
    static constexpr double HEIGHT = 244;
    static constexpr engine::RectF LIST = {14, 62, 272, 126};
    static constexpr int ROWS = 7;
    static constexpr double ROW_HEIGHT = 18;
    static constexpr engine::RectF BUTTON = {216, 208, 70, 20};
    static constexpr engine::RectF FIELD = {152, 211, 40, 14};
    static constexpr double STEP = 14;
    static constexpr engine::RectF MINUS = {136, 211, STEP, STEP};
    static constexpr engine::RectF PLUS = {194, 211, STEP, STEP};
    static constexpr int64_t BANK_STEP = 100;
    static constexpr double TAB_X = 14, TAB_Y = 40, TAB_HEIGHT = 16, TAB_PAD = 9, TAB_GAP = 4;

    enum class Hit { NONE, CLOSE, TAB, ROW, MINUS, PLUS, FIELD, ACTION };
    struct HitAt {
        Hit hit = Hit::NONE;
        int index = 0;
        bool operator==(const HitAt&) const = default;
    };

    // parent: the canvas item the window draws under (it covers the whole screen).
    void setup(const Theme& theme, const ItemPictures& pictures, HudTextSection texts,
               engine::CanvasItem& parent);
    void use_npc(NpcAction& npc) { _npc = &npc; }
    void open(const NpcWindow& window);
    void on_closed(uint32_t npc_id);
    void close();
    bool is_open() const { return _open; }
    void place(engine::Vec2 screen, double scale);
    void update();  // once a frame: closes when the NPC left reach
    bool handle(const engine::InputEvent& event);  // pointer and keys; true when taken
    HitAt hit_at(engine::Vec2 screen_point);

    int page() const { return _page; }
    int scroll() const { return _scroll; }
    int selected() const { return _selected; }
    int64_t count() const { return _count; }
    bool counting() const;
    int64_t most() const;
    bool choosable() const;
    void set_count(int64_t count);
    void show_page(int page);
    void choose();
    const engine::Vec2& corner() const { return _corner; }
    std::string button_label() const;
    std::string footer_line() const;  // the second footer line

private:
    const NpcWindow::Page* shown_page() const;  // null without pages
    int entries() const;
    int64_t step() const;
    void type_digit(int digit);
    void select_by_key(int delta);
    engine::RectF tab_rect(int page);
    void paint();
    std::string price_text(int64_t price) const;

    std::unique_ptr<ScreenPen> _pen;
    const ItemPictures* _pictures = nullptr;
    HudTextSection _texts;
    engine::CanvasItem* _item = nullptr;
    NpcAction* _npc = nullptr;
    // The window as announced, kept whole: the announcement's window may not outlive it.
    std::optional<NpcWindow> _shown_window;
    const NpcWindow* _window = nullptr;  // the kept window; null before the first
    bool _open = false;
    int _page = 0;
    int _scroll = 0;
    int _selected = -1;
    int64_t _count = 0;
    bool _fresh_count = true;  // the next digit typed replaces the count
    engine::Vec2 _screen = {0, 0};
    engine::Vec2 _corner = {0, 0};
    std::map<int, std::unique_ptr<engine::Texture>> _pictures_cache;
};
