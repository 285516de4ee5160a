#pragma once
// The status block's readings (portrait, name, level, life, mana, barrier) and when they are
// painted again: on each placement and whenever one of them changes. The portrait is made once
// for the player's outfit and kept (also when there is none) until that outfit changes. The
// block's picture itself is painted by the frame painter, handed in as `Paint`.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/image.h"
#include "engine/json.h"
#include "engine/signal.h"
#include "model/outfit.h"
#include "presentation/frame_painter.h"

class GameState;


class StatusView {
public:
    using Portraits = std::function<std::optional<engine::Image>(const Outfit&)>;
    using Paint = std::function<void(const engine::Json& section, double scale,
                                     const StatusReadings& readings)>;

    void setup(GameState& state, Portraits portraits, Paint paint);
    // The layout's "status" section and the frame scale; repaints.
    void place(const engine::Json& section, double scale);

    StatusReadings readings();
    void repaint();
    int repaints() const { return _repaints; }
    int portraits_made() const { return _made; }

private:
    GameState* _state = nullptr;
    Portraits _portraits;
    Paint _paint;
    engine::Json _section;
    double _scale = 1.0;
    std::optional<engine::Image> _portrait;
    bool _has_portrait = false;  // made (perhaps as nothing) for the current outfit
    int _repaints = 0;
    int _made = 0;
    engine::ScopedConnection _health, _mana, _level, _barrier, _outfit;
};
