/*
 * Keeps floating texts by tile and start time, and draws those that have started. add() merges or
 * stacks a new text, delay() and retime() shift start times, and expire() drops texts that have
 * run out. Rise, fade and expiry all follow from `since`, so moving that one value shifts a text's
 * whole life. A start in the future is valid and keeps the text undrawn until then.
 */
#include "presentation/world/floating_texts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "presentation/world/name_plates.h"
#include "presentation/world/world_painter.h"

// ---- texts ----

double AnimatedTexts::Text::alpha_at(int64_t now) const {
    // Full until FADE_FROM, about 833 ms, then linear down to 0 at 1000 ms: at 900 ms it is 0.6.
    const double age = double(now - since);
    if (age <= FADE_FROM) return 1.0;
    return std::clamp(1.0 - (age - FADE_FROM) / (DURATION_MSEC - FADE_FROM), 0.0, 1.0);
}

// The whole string must be a number: "+5" gives 5, while "", "-" and "5 " give none.
std::optional<int64_t> AnimatedTexts::whole_number(std::string_view text) {
    size_t at = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        at = 1;
    }
    if (at >= text.size()) return std::nullopt;
    // Accumulate as a negative number so that the least 64-bit value fits too.
    int64_t value = 0;
    for (; at < text.size(); at++) {
        const char c = text[at];
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        // Tests before multiplying, as signed overflow is undefined. The division rounds toward
        // zero, which makes the limit exact: after -922337203685477580 a digit 8 still fits and a
        // 9 does not.
        if (value < (std::numeric_limits<int64_t>::min() + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative) return value;
    // The least value has no positive counterpart, so its digits are accepted only with a minus
    // sign.
    if (value == std::numeric_limits<int64_t>::min()) return std::nullopt;
    return -value;
}

std::optional<int64_t> AnimatedTexts::checked_sum(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
    return sum;
}

// A merged number keeps the old text's start, so it does not rise afresh: "30" at 1000 and "12" at
// 1400 become "42" from 1000, but at 1401 the "12" stands alone. Held texts have a negative age
// and still merge.
void AnimatedTexts::add(const Position& position, FloatingText::Kind kind, const std::string& text,
                        int64_t now) {
    const std::optional<int64_t> number = whole_number(text);
    const Text* last = nullptr;
    for (Text& t : texts) {
        if (!(t.position == position)) continue;
        // Ends as the latest added text on this tile, of whatever kind, since new ones go to the
        // back.
        last = &t;
        if (number && t.kind == kind && now - t.since <= MERGE_MSEC) {
            if (const std::optional<int64_t> old = whole_number(t.text)) {
                // A sum that does not fit is no merge: the new number stands on its own.
                if (const std::optional<int64_t> sum = checked_sum(*old, *number)) {
                    t.text = std::to_string(*sum);
                    return;
                }
            }
        }
    }
    Text fresh;
    fresh.position = position;
    fresh.kind = kind;
    fresh.text = text;
    fresh.since = now;
    if (last) {
        int offset = last->offset;
        const int64_t age = now - last->since;
        // Fills the gap the last text has not yet risen clear of: at age 100 it has risen 4.8, so
        // floor(12 - 4.8) adds 7. At 250 ms the rise reaches STACK and nothing need be added. The
        // clamp also bounds the large values that held texts give.
        if (age < STACK_MSEC) offset += int(std::floor(STACK - RISE * double(age) / DURATION_MSEC));
        fresh.offset = std::clamp(offset, 0, STACK);
    }
    texts.push_back(std::move(fresh));
}

void AnimatedTexts::delay(const Position& position, int64_t from_msec, int64_t until) {
    for (Text& t : texts) {
        if (t.position == position && t.since >= from_msec) t.since = until;
    }
}

// Moves only texts whose start equals `held` exactly, so others on the tile keep their time.
void AnimatedTexts::retime(const Position& position, int64_t held, int64_t until) {
    for (Text& t : texts) {
        if (t.position == position && t.since == held) t.since = until;
    }
}

bool AnimatedTexts::expire(int64_t now) {
    const size_t before = texts.size();
    // Held texts have a negative age and so survive.
    std::erase_if(texts, [&](const Text& t) { return now - t.since >= DURATION_MSEC; });
    return texts.size() != before;
}

// ---- painter ----

AnimatedTextPainter::AnimatedTextPainter(const Theme& theme) : _font(theme, ROLE) {
    for (int k = 0; k < FloatingText::COUNT; k++) {
        _colours[size_t(k)] = theme.colour(FrameTheme::floating_ink(FloatingText::Kind(k)));
    }
}

// Centres the text and snaps it to whole pixels. For a corner at (100, 200), a width of 30, age
// 250 and no offset, x is 100 + 24 - 15 = 109 and y is 200 + 8 - 12 = 196.
engine::RectF AnimatedTextPainter::place(const AnimatedTexts::Text& text, engine::Vec2 corner,
                                         int64_t now) const {
    const float w = _font.width(text.text);
    const float h = _font.line_height();
    return {std::floor(corner.x + AT.x - w / 2),
            std::floor(corner.y + AT.y - float(text.rise_at(now)) + float(text.offset)), w, h};
}

void AnimatedTextPainter::draw(engine::CanvasItem& item, const AnimatedTexts& texts,
                               const WorldPainter& painter, const engine::RectF& map_rect,
                               engine::Vec2 scale, engine::Vec2 view_offset, int64_t now) const {
    const Position camera = painter.camera();
    for (const AnimatedTexts::Text& t : texts.texts) {
        if (!t.is_drawn_at(now) || !CreatureInformation::in_range(t.position, camera)) continue;
        const engine::Vec2 in_view = painter.corner_in_view(t.position);
        // Only the tile's corner is scaled; text size, rise and offset stay the same at any map
        // scale.
        const engine::Vec2 corner = {map_rect.x + (in_view.x - view_offset.x) * scale.x,
                                     map_rect.y + (in_view.y - view_offset.y) * scale.y};
        const engine::RectF r = place(t, corner, now);
        // A text that would cross the map's edge is left out whole, not clipped.
        if (r.x < map_rect.x || r.y < map_rect.y || r.x + r.w > map_rect.x + map_rect.w ||
            r.y + r.h > map_rect.y + map_rect.h) {
            continue;
        }
        _font.draw(item, t.text, r.x, r.y + _font.ascent(), colour_of(t.kind), OUTLINE,
                   float(t.alpha_at(now)));
    }
}
