#pragma once
// Numbers and short words that the server shows at a tile (damage, healing, mana, experience)
// rising from the tile and fading within one second. AnimatedTexts keeps them: it adds up
// whole numbers of one kind arriving at one tile close together, stacks a new text below one
// that has only just started, and lets the strike drivers hold texts back until a blow lands.
// AnimatedTextPainter draws them as outlined text in the colour of their kind. Main thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas.h"
#include "model/kinds.h"
#include "model/position.h"
#include "presentation/frame_theme.h"
#include "presentation/world/world_text.h"

class WorldPainter;

class AnimatedTexts {
public:
    static constexpr int64_t DURATION_MSEC = 1000;
    static constexpr double RISE = 48.0;
    static constexpr int STACK = 12;
    static constexpr int64_t MERGE_MSEC = 400;
    static constexpr int64_t STACK_MSEC = 250;
    static constexpr double FADE_FROM = 1000.0 / 1.2;

    struct Text {
        Position position;
        FloatingText::Kind kind = FloatingText::Kind::PLAIN;
        std::string text;
        int64_t since = 0;
        int offset = 0;

        bool is_drawn_at(int64_t now) const { return now >= since; }
        double rise_at(int64_t now) const { return RISE * double(now - since) / DURATION_MSEC; }
        double alpha_at(int64_t now) const;
    };

    std::vector<Text> texts;

    void add(const Position& position, FloatingText::Kind kind, const std::string& text,
             int64_t now);
    void delay(const Position& position, int64_t from_msec, int64_t until);
    void retime(const Position& position, int64_t held, int64_t until);
    bool expire(int64_t now);

    // A whole number (digits with an optional sign) that fits 64 bits; none otherwise.
    static std::optional<int64_t> whole_number(std::string_view text);
    // The sum of two such numbers; none when it does not fit 64 bits.
    static std::optional<int64_t> checked_sum(int64_t a, int64_t b);
};

class AnimatedTextPainter {
public:
    static constexpr engine::Vec2 AT = {24, 8};
    static constexpr std::string_view ROLE = "floating";
    static constexpr int OUTLINE = 4;

    explicit AnimatedTextPainter(const Theme& theme);

    engine::RectF place(const AnimatedTexts::Text& text, engine::Vec2 corner, int64_t now) const;
    void draw(engine::CanvasItem& item, const AnimatedTexts& texts, const WorldPainter& painter,
              const engine::RectF& map_rect, engine::Vec2 scale, engine::Vec2 view_offset,
              int64_t now) const;
    engine::Color colour_of(FloatingText::Kind kind) const { return _colours[size_t(kind)]; }
    const WorldFont& font() const { return _font; }

private:
    WorldFont _font;
    std::array<engine::Color, FloatingText::COUNT> _colours{};
};
