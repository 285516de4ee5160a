#pragma once
// The server's notices written over the world: status and failure lines at the foot, look, game
// and warning texts in a column at the centre, private messages above that column. Five places
// hold at most one text each, which disappears after a time that grows with its length. It
// takes no pointer events. Texts are drawn as they are: they are never used as formats.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas.h"
#include "engine/clock.h"
#include "engine/signal.h"
#include "model/game_message.h"
#include "presentation/frame_theme.h"
#include "presentation/screen_pen.h"

class GameState;

class ScreenMessageView {
public:
    static constexpr std::array<std::string_view, 5> LABELS = {"status", "high", "middle", "low",
                                                               "private"};
    static constexpr std::array<std::string_view, 3> CENTRE = {"high", "middle", "low"};
    struct Place {
        GameMessage::Kind kind;
        std::string_view label, ink;
    };
    static constexpr std::array<Place, 8> PLACES = {{
        {GameMessage::Kind::FAILURE, "status", "text_screen_white"},
        {GameMessage::Kind::STATUS, "status", "text_screen_white"},
        {GameMessage::Kind::LOOK, "high", "text_screen_green"},
        {GameMessage::Kind::GAME, "middle", "text_screen_white"},
        {GameMessage::Kind::WARNING, "low", "text_screen_red"},
        {GameMessage::Kind::GAMEMASTER_BROADCAST, "low", "text_screen_red"},
        {GameMessage::Kind::PRIVATE, "private", "text_screen_private"},
        {GameMessage::Kind::GAMEMASTER_PRIVATE, "private", "text_screen_private"},
    }};
    static constexpr double STATUS_WRAP = 300, CENTRE_WRAP = 303, PRIVATE_WRAP = 290;
    static constexpr double ABOVE_FOOT = 7, CENTRE_GAP = 2;
    static constexpr int64_t MSEC_PER_BYTE = 50, MIN_MSEC = 4000;
    static constexpr int OUTLINE = 2;
    static constexpr std::string_view ROLE = "screen";

    struct Line {
        std::string text;
        double x, baseline;  // screen px, the view's top-left at (0, 0)
        std::string_view ink;
    };

    void setup(GameState& state, const Theme& theme, const engine::Clock& clock);
    void place(const engine::RectF& world, double scale);
    std::string text_of(std::string_view label) const;
    static int64_t visible_msec(std::string_view text);
    static std::string text_for(const GameMessage& message);
    void show_status(const std::string& text);
    // Empties the places whose time has come; true when something went.
    bool tick();

    // The text's rows at a width in screen px by the shared word wrap, at most `max_rows`.
    std::vector<std::string> wrap(std::string_view text, double width,
                                  size_t max_rows = SIZE_MAX);
    std::vector<Line> lines();  // what the view writes, in drawing order
    void draw(engine::CanvasItem& item);
    bool needs_draw() const { return _dirty; }

private:
    struct Shown {
        std::string text;
        std::string_view ink;
        int64_t until = 0;
    };
    int index_of(std::string_view label) const;
    void show(std::string_view label, std::string text, std::string_view ink);

    std::optional<ScreenPen> _pen;
    const engine::Clock* _clock = nullptr;
    engine::ScopedConnection _listening;
    engine::RectF _world{};
    std::array<std::optional<Shown>, 5> _shown;
    bool _dirty = true;
};
