#pragma once
// The answer to a look as a small card beside the pointer: for an item its picture, name,
// category, stat wells, requirements, lore, weight and place; for a player the name, vocation,
// level and the rest of the text. When the server also sends the item's own card lines with
// its rarity, the card switches to those lines and takes the rarity's colour (a common item
// keeps the plain card's edge and gold title). It closes at the next mouse press, when the
// text's reading time has passed, or at a new layout. Every pointer event passes through it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/item_pictures.h"
#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/texture.h"
#include "model/game_state.h"
#include "model/item.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/page_ink.h"

class LookCardView {
public:
    static constexpr double WIDTH = 268;
    static constexpr double PADDING_X = 14, PADDING_Y = 12, PADDING_BOTTOM = 11;
    static constexpr double RADIUS = 6, GAP = 9, BESIDE = 16, MARGIN = 4;
    static constexpr double PICTURE = 52, PICTURE_INNER = 44, PICTURE_RADIUS = 4;
    static constexpr double TITLE_GAP = 11, TITLE_TOP = 13, KIND_TOP = 33;
    static constexpr double COUNT_INSET = 3;
    static constexpr double WELL_HEIGHT = 44, WELL_GAP = 6, WELL_RADIUS = 4;
    static constexpr double WELL_LABEL_X = 8, WELL_LABEL_Y = 7, WELL_VALUE_TOP = 21;
    static constexpr double NEED_HEIGHT = 12, NEED_LABEL_GAP = 6;
    static constexpr double LORE_LINE = 17, LOOK_LINE = 17, FOOT_HEIGHT = 11, UNIQUE_GAP = 4;
    static constexpr double RULE_ALPHA = 0.45;
    static constexpr int64_t FADE_MSEC = 100;
    static constexpr int64_t READ_MSEC_PER_BYTE = 50;
    static constexpr int64_t READ_LEAST_MSEC = 4000;
    static constexpr std::string_view ELLIPSIS = "\u2026";  // ends a text cut to the card

    struct Stat {
        std::string label;
        std::string value;
        std::string ink;
    };
    struct Line {
        std::string text;
        std::string ink;
        bool unique = false;
    };
    struct Foot {
        std::string weight;
        std::string place;
    };

    void setup(GameState& state, const Theme& theme, const ItemPictures& pictures,
               HudTextSection texts, engine::CanvasItem& parent);
    void place(engine::Vec2 screen, double scale);
    // Every pointer event is seen here first; a press records its point and closes the card.
    // Never takes the event.
    bool handle(const engine::InputEvent& event);
    void open(const LookDescription& description, engine::Vec2 point, std::string_view text);
    void update(int64_t now_msec);
    void set_clock(int64_t now_msec) { _now = now_msec; }
    bool shown() const { return _shown.has_value(); }
    bool rarity_form() const { return _rarity_look.has_value(); }
    engine::Vec2 corner() const { return _corner; }
    int64_t hide_at() const { return _hide_at; }

    double width_of(const LookDescription& d);
    double height_of(const LookDescription& d);
    std::string title_of(const LookDescription& d) const;
    std::string subtitle_of(const LookDescription& d) const;
    std::string kind_of(const LookDescription& d) const;
    std::vector<Stat> stats_of(const LookDescription& d) const;
    std::string need_of(const LookDescription& d) const;
    std::string need_ink(const LookDescription& d) const;
    std::optional<Foot> foot_of(const LookDescription& d) const;
    std::vector<Line> body_lines(const LookDescription& d);
    std::vector<std::string> lore_lines(const LookDescription& d);
    // The card's edge and title colour: the rarity's from uncommon up, else the plain card's.
    engine::Color edge_colour() const;
    engine::Color title_colour() const;
    static std::string title_case(std::string_view words);
    static int64_t reading_msec(std::string_view text);

private:
    // The card is no wider than the screen, no taller in lines of lore than it, and every
    // text on it is cut to its room.
    double widest() const;
    size_t most_lines() const;
    std::string fitted(std::string_view text, std::string_view role, double room) const;
    std::string shown_title(const LookDescription& d) const;
    void settle();
    void paint();
    void fade_to(double opacity);
    bool rare() const;

    GameState* _state = nullptr;
    std::unique_ptr<PageInk> _ink;
    const ItemPictures* _pictures = nullptr;
    HudTextSection _texts;
    engine::CanvasItem* _item = nullptr;
    engine::ConnectionGroup _connections;
    std::optional<LookDescription> _shown;
    std::optional<ItemLook> _rarity_look;
    std::unique_ptr<engine::Texture> _picture;
    engine::Vec2 _screen = {0, 0};
    double _scale = 1.0;
    engine::Vec2 _press = {0, 0};
    engine::Vec2 _opened_at = {0, 0};
    engine::Vec2 _corner = {0, 0};
    int64_t _now = 0;
    int64_t _hide_at = 0;
    double _opacity = 0, _fade_from = 0, _fade_to = 0;
    int64_t _fade_start = 0;
};
