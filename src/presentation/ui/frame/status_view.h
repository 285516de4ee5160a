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

class GameState;

struct StatusReadings {
    int64_t life = 0, most_life = 0;
    int64_t mana = 0, most_mana = 0;
    int barrier = 0;  // percent; 0 without the player's creature
    int64_t level = 0;
    std::string name;
    const engine::Image* portrait = nullptr;  // nothing: no portrait shown
};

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
