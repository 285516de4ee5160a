#pragma once
// The open trade between the player and another player: both offers side by side (up to twelve
// items each, gold and bank gold), each side's acceptance, typed amounts and a confirmation card
// that sums up what is given and received before the acceptance is sent. Every click and key
// becomes a request of the trade action; the window shows what the server last described and
// changes nothing of the model itself. Drawn with a page ink at the frame scale over the visible
// world; measures are interface px from the window's corner.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "actions/npc_trade_actions.h"
#include "content/item_pictures.h"
#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/signal.h"
#include "engine/texture.h"
#include "model/game_state.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/page_ink.h"

class TradeWindowView {
public:
    static constexpr double WIDTH = 480, HEIGHT = 402, RADIUS = 6;
    static constexpr int SLOTS = TradeAction::OFFER_SLOTS;
    static constexpr int COLUMNS = 4;
    static constexpr double OWN_LEFT = 15, PARTNER_LEFT = 272, SIDE_WIDTH = 193;
    static constexpr double CELL = 46, CELL_PITCH = 49, CELLS_TOP = 100, PICTURE = 40;
    static constexpr double GOLD_TOP = 250, BANK_TOP = 280;
    static constexpr engine::RectF CLOSE_BOX = {447, 13, 20, 20};
    static constexpr engine::RectF ACCEPT_BUTTON = {15, 353, 131, 28};
    static constexpr engine::RectF CANCEL_BUTTON = {154, 353, 131, 28};
    static constexpr engine::RectF CARD = {90, 108, 300, 186};
    static constexpr engine::RectF CONFIRM_BUTTON = {105, 230, 131, 28};
    static constexpr engine::RectF BACK_BUTTON = {244, 230, 131, 28};
    static constexpr engine::RectF BANNER = {15, 315, 450, 26};

    enum class Field { GOLD, BANK };
    enum class Hit {
        NONE,
        CLOSE,
        ACCEPT,
        CANCEL,
        OWN_ITEM,
        PARTNER_ITEM,
        GOLD,
        BANK,
        CONFIRM,
        BACK
    };
    struct HitAt {
        Hit kind = Hit::NONE;
        int index = 0;  // the cell for the item kinds
        bool operator==(const HitAt&) const = default;
    };

    engine::Signal<> opened;  // shown for a trade: the frame opens the bag tab

    // parent: the canvas item the window draws under (at the window's origin). `pictures` may be
    // absent: items then show as small diamonds.
    void setup(GameState& state, const Theme& theme, const ItemPictures* pictures,
               HudTextSection texts, engine::CanvasItem& parent);
    void use_trade(TradeAction& trade) { _trade = &trade; }
    // The visible world, screen px; a window larger than the world stays on the screen
    // (`screen`, when given) rather than leaving its title and close box off its edge.
    void place(const engine::RectF& world, double scale, engine::Vec2 screen = {0, 0});

    bool shown() const { return _shown; }
    bool takes(engine::Vec2 point) const;    // frame px: over the shown window
    HitAt hit_at(engine::Vec2 local) const;  // view-local screen px
    void press(HitAt hit, bool shift);
    bool handle(const engine::InputEvent& event);  // pointer and keys; true when taken

    // The parts of an offer's summary ("one_item", "items", "gold_amount", "bank_amount" filled),
    // and the whole line as the card writes it ("nothing" when there are none).
    std::vector<std::string> summary_parts(const Trade::Offer& offer) const;
    std::string summary(const Trade::Offer& offer) const;

    bool confirming() const { return _confirming; }
    Field focused() const { return _focused; }
    bool changed_banner() const { return _changed_banner; }
    int64_t typed_gold() const { return _typed_gold; }
    int64_t typed_bank() const { return _typed_bank; }
    HitAt hovered() const { return _hovered; }
    engine::Vec2 corner() const { return _corner; }          // interface px inside the view
    engine::RectF cell_rect(bool partners, int cell) const;  // window interface px
    engine::RectF field_box(bool partners, Field field) const;
    size_t pictures_made() const { return _made; }

private:
    void on_trade(const Trade& trade);
    void on_closed();
    bool key(const engine::InputEvent& event);
    void set_amount(int64_t amount);
    int64_t most() const;  // what the focused field may hold
    bool offering() const;
    const engine::Texture* picture(const Item& item);
    void paint();
    void paint_side(const Trade& trade, bool partners);
    void paint_item(const Item& item, const engine::RectF& cell);
    void paint_field(const Trade& trade, bool partners, Field field);
    void paint_card(const Trade& trade);
    void paint_summary(double left, double top, const Trade::Offer& offer);
    void box(const engine::RectF& page_rect, double radius, std::string_view fill,
             std::string_view edge);
    void light(const engine::RectF& page_rect, double radius);

    GameState* _state = nullptr;
    std::unique_ptr<PageInk> _ink;
    const ItemPictures* _pictures = nullptr;
    HudTextSection _texts;
    TradeAction* _trade = nullptr;
    engine::CanvasItem* _item = nullptr;
    engine::ConnectionGroup _connections;
    engine::RectF _world;
    engine::RectF window_on_screen() const;
    double _scale = 1.0;
    engine::Vec2 _corner = {0, 0};
    bool _shown = false;
    bool _confirming = false;
    Field _focused = Field::GOLD;
    bool _changed_banner = false;
    int64_t _typed_gold = 0;
    int64_t _typed_bank = 0;
    bool _was_accepted = false;
    HitAt _hovered;
    std::map<const engine::Image*, std::unique_ptr<engine::Texture>> _cache;
    size_t _made = 0;
};
