/*
 * Turns the click the pointer would make into coloured spans and writes them in a row over the
 * world. ActionText::spans only picks the wording; ActionTextView keeps the last spans it was
 * given and sets them from one anchor. place and a changed show_spans mark the view dirty, and
 * draw clears the mark. Call setup before place: the scale is stored in the pen and is dropped
 * while there is none.
 */
#include "presentation/ui/frame/action_text.h"

#include <cmath>

ActionSpans ActionText::spans(Click click, const std::optional<Target>& creature,
                              uint32_t attacking, int options, const HudTextSection& texts) {
    std::string words;
    bool named = false;
    switch (click) {
        case Click::TALK:
            words = "talk";
            named = true;
            break;
        case Click::ATTACK:
            words = creature && creature->id == attacking ? "stop_attack" : "attack";
            named = true;
            --options;  // the menu's attack entry is this very click
            break;
        case Click::WALK: words = "walk"; break;
        case Click::BANK: words = "bank"; break;
        case Click::TAKE: words = "take"; break;
        default: return {};
    }
    ActionSpans out{{texts.text(words), "text_action"}};
    // The blank is part of the name's span, so the pen advance in pens() includes it.
    if (named && creature) out.push_back({" " + creature->name, "text_target"});
    // An attack with 3 menu entries counts 2 here and fills "more" with 2; with 1 entry it counts
    // 0 and adds nothing.
    if (options == 1)
        out.push_back({texts.text("one_more"), "text_action"});
    else if (options > 1)
        out.push_back({texts.fill("more", {options}), "text_action"});
    return out;
}

void ActionTextView::setup(const Theme& theme) { _pen.emplace(theme); }

void ActionTextView::place(const engine::RectF& world, double scale, engine::Vec2 at) {
    _world = world;
    _at = at;
    if (_pen) _pen->scale = scale;
    _dirty = true;
}

bool ActionTextView::show_spans(const ActionSpans& spans) {
    if (spans == _spans) return false;
    _spans = spans;
    _dirty = true;
    return true;
}

// Gives one pen for each span, or none without a pen or font. draw makes the same two tests before
// it indexes the result.
std::vector<engine::Vec2> ActionTextView::pens() {
    std::vector<engine::Vec2> out;
    if (!_pen) return out;
    const ThemeFont& themed = _pen->font(ROLE);
    if (!themed.font) return out;
    const engine::FontStyle style = themed.style(float(_pen->font_size(ROLE)));
    float x = _world.x + float(_pen->px(_at.x));
    // The anchor is the top of the text, so the ascent is added to reach the baseline.
    const float baseline = _world.y + float(_pen->px(_at.y)) + themed.font->metrics(style).ascent;
    for (const ActionSpan& span : _spans) {
        out.push_back({x, baseline});
        x += float(_pen->text_width(span.text, ROLE));
    }
    return out;
}

void ActionTextView::draw(engine::CanvasItem& item) {
    item.clear();
    _dirty = false;
    if (!_pen || _spans.empty()) return;
    const ThemeFont& themed = _pen->font(ROLE);
    if (!themed.font) return;
    const engine::FontStyle style = themed.style(float(_pen->font_size(ROLE)));
    const std::vector<engine::Vec2> at = pens();
    for (size_t i = 0; i < _spans.size(); ++i) {
        engine::CanvasInk ink;
        ink.color = _pen->colour(_spans[i].ink);
        ink.outline_px = OUTLINE;
        ink.outline_color = _pen->colour("text_shadow");
        ink.extra_per_space = themed.word_gap;
        item.text(*themed.font, themed.font->shape(_spans[i].text, style), at[i].x, at[i].y, ink);
    }
}
