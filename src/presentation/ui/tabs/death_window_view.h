#pragma once
// The modal card that ends a stay in the world: the death card, with a 15-second countdown and
// a button to rise again (left alone, it leads to the character list), or the connection-lost
// card with a button back to the character list. While shown it takes every pointer and key
// event, so nothing beneath it reacts.

#include <cstdint>
#include <memory>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/signal.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/page_ink.h"

class DeathWindowView {
public:
    static constexpr int64_t COUNTDOWN_MSEC = 15000;
    static constexpr double WIDTH = 340, HEIGHT = 150, RADIUS = 6;
    static constexpr engine::RectF BUTTON = {70, 92, 200, 36};
    static constexpr double TITLE_TOP = 26, NOTE_TOP = 62;

    bool dead = false;
    engine::Signal<> respawn_chosen;
    engine::Signal<> characters_chosen;

    void setup(const Theme& theme, HudTextSection texts, engine::CanvasItem& parent);
    void place(const engine::RectF& area, double scale);
    void show_death(int64_t now_msec);
    void show_connection_lost();
    int seconds_left(int64_t now_msec) const;
    void tick(int64_t now_msec);
    void press();
    bool handle(const engine::InputEvent& event);  // every event while shown; true when taken
    bool shown() const { return _shown; }
    int seconds_shown() const { return _seconds; }

private:
    void hide();
    void paint();

    std::unique_ptr<PageInk> _ink;
    HudTextSection _texts;
    engine::CanvasItem* _item = nullptr;
    engine::RectF _area;
    double _scale = 1.0;
    engine::Vec2 _corner = {0, 0};  // interface px
    int64_t _opened = -1;
    int _seconds = -1;
    bool _shown = false;
};
