/*
 * Shows one of two cards over a dimmed area and turns its outcome into a signal. The flag dead
 * picks the texts, whether tick counts down, and which signal the button sends. The caller's clock
 * drives the countdown: show_death notes the start, and tick compares against it and ends the stay
 * at zero. setup has to come before place, which uses the ink it makes.
 */
#include "presentation/ui/tabs/death_window_view.h"

#include <cmath>

using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;
using engine::RectF;

namespace {

// The right and bottom edges are outside: a box at 0 and 10 wide holds 0 up to just under 10.
bool inside(const RectF& r, engine::Vec2 p) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

}  // namespace


void DeathWindowView::setup(const Theme& theme, HudTextSection texts, engine::CanvasItem& parent) {
    _ink = std::make_unique<PageInk>(theme);
    _texts = std::move(texts);
    _item = &parent.add_child();
    _item->set_visible(false);
}

void DeathWindowView::place(const RectF& area, double scale) {
    _area = area;
    _scale = scale;
    _ink->pen.scale = scale;
    // Centres the card in interface px, rounded to whole ones. An area 1000 px wide at scale 2 is
    // 500 interface px, so x = (500 - 340) / 2 = 80.
    _corner = {float(std::round((area.w / scale - WIDTH) / 2)), float(std::round((area.h / scale - HEIGHT) / 2))};
    paint();
}

void DeathWindowView::show_death(int64_t now_msec) {
    dead = true;
    _opened = now_msec;
    // Set here so the first paint already reads 15; tick then repaints only when the number
    // changes.
    _seconds = int(COUNTDOWN_MSEC / 1000);
    _shown = true;
    if (_item) _item->set_visible(true);
    paint();
}

void DeathWindowView::show_connection_lost() {
    dead = false;
    _shown = true;
    if (_item) _item->set_visible(true);
    paint();
}

int DeathWindowView::seconds_left(int64_t now_msec) const {
    const int64_t left = COUNTDOWN_MSEC - (now_msec - _opened);
    // Rounds up, so a second counts until it is fully over: 14999 ms left reads 15 and 1 ms left
    // reads 1. Zero comes only when the time is up.
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

void DeathWindowView::hide() {
    _shown = false;
    if (_item) _item->set_visible(false);
}

void DeathWindowView::tick(int64_t now_msec) {
    if (!_shown || !dead) return;
    const int s = seconds_left(now_msec);
    if (s == 0) {
        // Hidden before the signal goes out, so a listener may show a card again without this call
        // closing it, and the next tick does not emit twice.
        hide();
        characters_chosen.emit();
        return;
    }
    if (s != _seconds) {
        _seconds = s;
        paint();
    }
}

void DeathWindowView::press() {
    // Hiding leaves dead untouched, so it can still choose the signal.
    hide();
    if (dead) respawn_chosen.emit();
    else characters_chosen.emit();
}

bool DeathWindowView::handle(const InputEvent& event) {
    if (!_shown) return false;
    if (event.type == InputType::KEY_DOWN) {
        // The repeats of a held Enter do not press the button, but they are taken like every other
        // key.
        if ((event.key == "Enter" || event.key == "Kp Enter") && !event.repeat) press();
        return true;
    }
    if (event.type == InputType::KEY_UP || event.type == InputType::TEXT) return true;
    if (event.type == InputType::MOUSE_DOWN && event.button == MouseButton::LEFT) {
        // The button's place goes from interface px to px within the area, and the pointer has the
        // area's corner taken off to match. With the corner at 80 and scale 2 the button starts at
        // (80 + 70) * 2 = 300.
        const RectF button = {float((_corner.x + BUTTON.x) * _scale), float((_corner.y + BUTTON.y) * _scale),
                              float(BUTTON.w * _scale), float(BUTTON.h * _scale)};
        if (inside(button, {event.x - _area.x, event.y - _area.y})) press();
    }
    return true;
}

void DeathWindowView::paint() {
    // The show methods may run before setup; they then only record the state, and the paint in
    // place draws it.
    if (!_item || !_ink) return;
    _item->clear();
    if (!_shown) return;
    PageInk& ink = *_ink;
    ink.item = _item;
    // The dimming covers the whole area and is drawn first, beneath the card.
    _item->rect({0, 0, _area.w, _area.h}, {10, 7, 9, 140});
    // The card's coordinates below start at 0, 0, so the origin must be the corner before any of
    // them is used.
    ink.origin = _corner;
    _item->rounded_box(ink.area({0, 0, float(WIDTH), float(HEIGHT)}), float(RADIUS * _scale),
                       ink.pen.colour("page_card"), ink.pen.colour("page_button_edge"), float(ink.pen.line_width()));
    const std::string title = _texts.text(dead ? "title" : "lost_title");
    const std::string note = dead ? _texts.fill("countdown", {_seconds}) : _texts.text("lost_note");
    ink.text((WIDTH - ink.width(title, "page_card_title")) / 2, TITLE_TOP, title, "page_card_title", "text_page_text");
    ink.text((WIDTH - ink.width(note, "page_body")) / 2, NOTE_TOP, note, "page_body", "text_page_text");
    ink.button(BUTTON, _texts.text(dead ? "respawn" : "back"), "page_card_cta");
}
