/*
 * Lays three flipbooks once, the leaves at the caster and the area and arrows on the look's tile,
 * and then only changes their shown frames. The constructor picks a card by the way from caster to
 * tile and turns leaves and arrows by what that card's aim still lacks; the area stays unturned.
 * All three run on one clock from age 0.
 */
#include "presentation/effects3d/arrow_rain_look.h"

#include <algorithm>
#include <cmath>

#include "presentation/effects3d/looks.h"
#include "presentation/world/world_effects.h"

namespace {

// A flipbook's end: its grid start at age 0 plus its frames' time.
double ends_of(const FlipbookArt& book, double born_msec, int frames) {
    return book.grid_start(born_msec) + frames * 1000.0 / book.fps;
}

}  // namespace

engine::Vec2 ArrowRain::way_of(const EffectCue& cue) {
    const double length = std::hypot(cue.caster.x, cue.caster.y);
    // The caster's place is counted from the look's tile, so its negative points at the tile:
    // (-64, 0) gives (1, 0).
    if (length > 0) return {float(-cue.caster.x / length), float(-cue.caster.y / length)};
    WorldEffects::Px step;
    if (!WorldEffects::forward(cue.facing, step)) return {0, 1};
    return {float(step.x), float(step.y)};
}

ArrowRain::ArrowRain(std::shared_ptr<const ArrowRainArt> art, const EffectCue& cue)
    : EffectLook("ArrowRain"), _art(std::move(art)) {
    const engine::Vec2 way = way_of(cue);
    _card = &_art->card_for(way);
    _turn = Flipbook::turn_to(_card->aim, way);
    const engine::Quat turned = Flipbook::about_up(_turn);
    _leaves = &add(std::make_unique<FlipbookFrames>(_card->leaves, LEAVES_ORDER));
    _leaves->set_rotation(turned);
    _leaves->set_position(units_of(cue.caster));
    _area = &add(std::make_unique<FlipbookFrames>(_card->area, AREA_ORDER));
    _arrows = &add(std::make_unique<FlipbookFrames>(_card->rain, ARROWS_ORDER));
    _arrows->set_rotation(turned);
    double ends = std::max(ends_of(*_card->leaves, 0, _card->leaves->frames),
                           ends_of(*_card->area, 0, _card->area->frames));
    // Arrows are born at their own times, so a late one can outlast both books.
    for (const ArrowRainArt::Arrow& a : _card->arrows) {
        ends = std::max(ends, ends_of(*_card->falls, a.born_msec, a.frames));
    }
    duration_msec = int(std::ceil(std::clamp(ends, 0.0, 1e9) - 1e-9));
}

void ArrowRain::pose(int age_msec) {
    for (FlipbookFrames* f : {_leaves, _area, _arrows}) f->show_frame(f->art().frame_on_grid(age_msec, 0));
}
