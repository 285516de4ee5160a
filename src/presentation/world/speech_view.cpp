/*
 * Gathers spoken messages into timed bubbles and paints them over the map. A message enters
 * through add, which files it in a bubble with its own end time; expire takes ended messages out,
 * and draw wraps, places and paints whatever is still there. Draw never looks at the clock, so a
 * bubble stays on screen until expire has run. Within a bubble, messages and until run in
 * parallel, and each change must touch both.
 */
#include "presentation/world/speech_view.h"

#include <algorithm>
#include <cmath>

#include "engine/text.h"
#include "presentation/bitmap_font.h"
#include "presentation/world/name_plates.h"
#include "presentation/world/world_painter.h"

// ---- texts ----

const char* SpeechTexts::title_of(GameMessage::Kind kind) {
    // Null and empty differ: null makes add refuse the message, while the empty title of the
    // monster kinds lets it in and makes lines() leave out the title row.
    switch (kind) {
        case GameMessage::Kind::SAY: return "%s says:";
        case GameMessage::Kind::WHISPER: return "%s whispers:";
        case GameMessage::Kind::YELL: return "%s yells:";
        case GameMessage::Kind::MONSTER_SAY:
        case GameMessage::Kind::MONSTER_YELL: return "";
        default: return nullptr;
    }
}

std::vector<std::string> SpeechTexts::Speech::lines() const {
    std::vector<std::string> out;
    const char* title = title_of(kind);
    if (title && *title) out.push_back(engine::Text::format(title, author));
    out.insert(out.end(), messages.begin(), messages.end());
    return out;
}

// Counts the steps of next_character, not bytes. Up to 50 characters the minimum of 3000 ms holds;
// 80 characters give 80 * 60 = 4800 ms.
int64_t SpeechTexts::visible_msec(const std::string& text) {
    size_t characters = 0;
    for (size_t at = 0; at < text.size();) {
        BitmapFont::next_character(text, at);
        characters++;
    }
    return std::max<int64_t>(int64_t(characters) * MSEC_PER_CHARACTER, MIN_MSEC);
}

bool SpeechTexts::add(const GameMessage& message, int64_t now) {
    if (!title_of(message.kind)) return false;
    Speech* bubble = nullptr;
    // Tile, author and kind must all match, so a speaker who has moved on or begins to yell gets a
    // second bubble.
    for (Speech& s : speeches) {
        if (s.position == message.position && s.author == message.author &&
            s.kind == message.kind) {
            bubble = &s;
            break;
        }
    }
    if (!bubble) {
        speeches.push_back({message.position, message.author, message.kind, {}, {}});
        bubble = &speeches.back();
    }
    bubble->messages.push_back(message.text);
    bubble->until.push_back(now + visible_msec(message.text));
    return true;
}

bool SpeechTexts::expire(int64_t now) {
    bool changed = false;
    for (Speech& s : speeches) {
        // Counts from the front and stops at the first message still running, so messages leave in
        // the order they came. If one runs until 6000 and a later, shorter one until 4000, both go
        // at 6000.
        size_t gone = 0;
        while (gone < s.until.size() && s.until[gone] <= now) gone++;
        if (gone > 0) {
            s.messages.erase(s.messages.begin(), s.messages.begin() + long(gone));
            s.until.erase(s.until.begin(), s.until.begin() + long(gone));
            changed = true;
        }
    }
    std::erase_if(speeches, [](const Speech& s) { return s.messages.empty(); });
    return changed;
}

// ---- painter ----

SpeechPainter::SpeechPainter(const Theme& theme)
    : _font(theme, ROLE),
      _said(theme.colour("text_speech")),
      _monster(theme.colour("text_speech_monster")) {}

std::vector<std::string> SpeechPainter::rows_of(const SpeechTexts::Speech& speech,
                                                size_t max_rows) const {
    std::vector<std::string> out;
    const TextWrap::Measure measure = [this](std::string_view t) { return _font.width(t); };
    for (const std::string& line : speech.lines()) {
        // This check also keeps max_rows - out.size() at 1 or more; the subtraction is unsigned.
        if (out.size() >= max_rows) break;
        for (std::string& row : TextWrap::rows(line, WRAP, measure, max_rows - out.size()))
            out.push_back(std::move(row));
    }
    return out;
}

void SpeechPainter::draw(engine::CanvasItem& item, const SpeechTexts& speeches,
                         const WorldPainter& painter, const engine::RectF& map_rect,
                         engine::Vec2 scale, engine::Vec2 view_offset) const {
    if (!_font.usable()) return;
    const Position camera = painter.camera();
    for (const SpeechTexts::Speech& s : speeches.speeches) {
        if (!CreatureInformation::in_range(s.position, camera)) continue;
        // No more rows than the map can show: a bubble is kept inside it.
        const size_t room = size_t(std::max(1.0f, map_rect.h / std::max(1.0f, _font.line_height())));
        const std::vector<std::string> rows = rows_of(s, room);
        float width = 0;
        for (const std::string& r : rows) width = std::max(width, _font.width(r));
        const float height = float(rows.size()) * _font.line_height();
        const engine::Vec2 in_view = painter.corner_in_view(s.position);
        // The anchor is the middle of the bubble's bottom edge before bind. AT is added after
        // scaling, so it stays 20 and 5 at every zoom: a corner 100 px into the view at scale 2
        // gives x = map_rect.x + 220.
        const engine::Vec2 anchor = {map_rect.x + (in_view.x - view_offset.x) * scale.x + AT.x,
                                     map_rect.y + (in_view.y - view_offset.y) * scale.y + AT.y};
        const engine::RectF box = CreatureInformation::bind(
            {anchor.x - width / 2, anchor.y - height, width, height}, map_rect);
        const bool monster = s.kind == GameMessage::Kind::MONSTER_SAY ||
                             s.kind == GameMessage::Kind::MONSTER_YELL;
        // Keeps its fraction from row to row and is rounded only for drawing, so rounding errors
        // do not add up down the bubble.
        float baseline = box.y + _font.ascent();
        for (const std::string& r : rows) {
            const float x = std::round(box.x + (box.w - _font.width(r)) / 2);
            _font.draw(item, r, x, std::round(baseline), monster ? _monster : _said, OUTLINE);
            baseline += _font.line_height();
        }
    }
}
