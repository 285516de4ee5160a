/*
 * Keeps a row of icons in step with the player's condition bits. shown() is the one list that
 * fit(), pointer() and draw() index alike, so an icon's place, hint and picture agree. A change
 * signal runs changed(), which drops the hint, refits the area and marks the view dirty until
 * draw() runs. place() refits it in the same way when the world area moves.
 */
#include "presentation/ui/frame/conditions_view.h"

#include <cmath>

#include "engine/png.h"
#include "presentation/ui/frame/tooltip_view.h"

using engine::RectF;

// The out image is written only when the picture is at least 384 by 48 px, so a failed load leaves
// the caller's image as it was.
std::string ConditionsView::load_strip(const engine::Paths& paths, engine::Image& out) {
    engine::PngResult loaded = engine::Png::load(paths.data(PICTURE));
    if (!loaded.ok()) return std::string(PICTURE) + ": " + loaded.error;
    if (loaded.image.height() < PIXELS || loaded.image.width() < PIXELS * 8)
        return std::string(PICTURE) + " holds fewer than eight icons of " +
               std::to_string(PIXELS) + " px";
    out = std::move(loaded.image);
    return "";
}

void ConditionsView::setup(LocalPlayer& player, const HudTextSection& texts,
                           TooltipView& tooltip, const engine::Paths& paths) {
    engine::Image strip;
    problem = load_strip(paths, strip);
    setup(player, texts, tooltip, std::move(strip));
}

void ConditionsView::setup(LocalPlayer& player, const HudTextSection& texts,
                           TooltipView& tooltip, engine::Image strip) {
    _player = &player;
    _texts = texts;
    _tooltip = &tooltip;
    _strip.reset();
    if (!strip.empty()) _strip = engine::Texture::from_image(std::move(strip));
    _listening = player.conditions_changed.connect([this] { changed(); });
    // The signal tells of later changes only, so the present bits are read once here.
    changed();
}

std::vector<ConditionsView::Entry> ConditionsView::shown() const {
    std::vector<Entry> out;
    if (!_player) return out;
    for (const Entry& e : ORDER)
        if (_player->conditions() & e.bit) out.push_back(e);
    return out;
}

// Size and gap are rounded apart, so the icons keep one whole size: at scale 1.5 they are 33 px
// with a step of 33 + 5 = 38, and index 2 starts at 76.
RectF ConditionsView::icon_area(int index) const {
    const double s = std::lround(SHOWN * _scale);
    const double step = s + std::lround(GAP * _scale);
    return {float(index * step), 0, float(s), float(s)};
}

void ConditionsView::place(const RectF& world, double scale) {
    _world = world;
    _scale = scale > 0 ? scale : 1.0;
    fit();
}

// The right end stays fixed and the width comes from the last icon: three icons at scale 1 end at
// 50 + 22 = 72, so in a world 800 wide from 0 the row starts at 800 - 72 - 6 = 722.
void ConditionsView::fit() {
    const int n = int(shown().size());
    if (n == 0) {
        _area = {};
    } else {
        const RectF last = icon_area(n - 1);
        const float w = last.x + last.w, h = last.h;
        _area = {float(std::lround(_world.x + _world.w - w - FROM_EDGE * _scale)),
                 float(std::lround(_world.y + FROM_EDGE * _scale)), w, h};
    }
    _dirty = true;
}

// Uses the time of the last pointer event, since a condition change brings none.
void ConditionsView::hide_hint() {
    if (_hinted >= 0 && _tooltip) _tooltip->hide_hint(_now);
    _hinted = -1;
}

void ConditionsView::changed() {
    // The hinted index belongs to the old list, so it must go before the row is refitted.
    hide_hint();
    _visible = _player && _player->conditions() != 0;
    fit();
}

void ConditionsView::pointer(const engine::InputEvent& event, engine::Vec2 screen,
                             int64_t now_msec) {
    _now = now_msec;
    if (event.type != engine::InputType::MOUSE_MOTION) return;
    const bool inside = _visible && event.x >= _area.x && event.y >= _area.y &&
                        event.x < _area.x + _area.w && event.y < _area.y + _area.h;
    int under = -1;
    if (inside) {
        const std::vector<Entry> entries = shown();
        for (int i = 0; i < int(entries.size()); ++i) {
            const RectF a = icon_area(i);
            // A pointer in the gap between two icons leaves under at -1 and so hides the hint.
            const float x = event.x - _area.x, y = event.y - _area.y;
            if (x >= a.x && y >= a.y && x < a.x + a.w && y < a.y + a.h) under = i;
        }
        if (under >= 0 && under != _hinted && _tooltip) {
            _hinted = under;
            _tooltip->show_hint(_texts.text(entries[size_t(under)].key), {event.x, event.y}, screen,
                                _scale, now_msec);
            return;
        }
    }
    if (under < 0) {
        hide_hint();
    } else if (_tooltip) {
        _tooltip->follow({event.x, event.y});
    }
}

void ConditionsView::draw(engine::CanvasItem& item) {
    item.clear();
    _dirty = false;
    if (!_visible) return;
    const std::vector<Entry> entries = shown();
    for (int i = 0; i < int(entries.size()); ++i) {
        const RectF a = icon_area(i);
        const RectF at{_area.x + a.x, _area.y + a.y, a.w, a.h};
        item.rect({at.x - 1, at.y - 1, at.w + 2, at.h + 2}, EDGE);
        if (_strip)
            item.texture_rect(*_strip, at,
                              {float(entries[size_t(i)].icon * PIXELS), 0, PIXELS, PIXELS},
                              {255, 255, 255, 255}, engine::TextureFilter::LINEAR);
    }
}
