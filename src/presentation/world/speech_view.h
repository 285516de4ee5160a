#pragma once
// What is said aloud in the world, shown as text over the tile where it was said.
//   SpeechTexts    keeps the spoken messages grouped by speaker, tile and kind, and lets each
//                  go after a time that grows with its length;
//   SpeechPainter  wraps and draws the bubbles as outlined text, kept inside the map.
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas.h"
#include "model/game_message.h"
#include "presentation/frame_theme.h"
#include "presentation/text_wrap.h"
#include "presentation/world/world_text.h"

class WorldPainter;

class SpeechTexts {
public:
    static constexpr int64_t MSEC_PER_CHARACTER = 60;
    static constexpr int64_t MIN_MSEC = 3000;

    struct Speech {
        Position position;
        std::string author;
        GameMessage::Kind kind = GameMessage::Kind::SAY;
        std::vector<std::string> messages;
        std::vector<int64_t> until;
        std::vector<std::string> lines() const;
    };

    std::vector<Speech> speeches;

    static const char* title_of(GameMessage::Kind kind);  // null: not spoken over the world
    bool add(const GameMessage& message, int64_t now);
    bool expire(int64_t now);
    static int64_t visible_msec(const std::string& text);
};

class SpeechPainter {
public:
    static constexpr engine::Vec2 AT = {20, 5};
    static constexpr float WRAP = 275.0f;
    static constexpr std::string_view ROLE = "speech";
    static constexpr int OUTLINE = 2;

    explicit SpeechPainter(const Theme& theme);
    // The bubble's rows after wrapping, at most `max_rows` of them (the first).
    std::vector<std::string> rows_of(const SpeechTexts::Speech& speech,
                                     size_t max_rows = TextWrap::ALL_ROWS) const;
    void draw(engine::CanvasItem& item, const SpeechTexts& speeches, const WorldPainter& painter,
              const engine::RectF& map_rect, engine::Vec2 scale, engine::Vec2 view_offset) const;

private:
    WorldFont _font;
    engine::Color _said, _monster;
};
