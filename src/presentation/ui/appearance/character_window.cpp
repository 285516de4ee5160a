/*
 * Lets the user choose hair, beard, colours and skin for a figure, and asks once more before
 * handing the choice over. The rect functions give places in interface px from the window's
 * corner; _paint and _click share them, so what is drawn is also what is hit. _at carries such
 * places to screen px, and _units carries the pointer back. A choice changes _look, then _rebuild
 * remakes the figure and _paint redraws the controls. setup has to come before open and place,
 * which do nothing without it; _answer_yes closes the window and emits _look.
 */
#include "presentation/ui/appearance/character_window.h"

#include <cmath>

#include "content/json_numbers.h"
#include "content/outfit_catalog.h"
#include "engine/log.h"
#include "presentation/ui/window_chrome.h"

using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;
using engine::RectF;
using engine::Vec2;

namespace {

// The right and bottom edges are outside, so of two rectangles that touch only one takes a point
// on the shared edge.
bool inside(const RectF& r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

engine::Color byte_colour(const std::array<double, 3>& c) {
    // Clamped before scaling, so a channel outside 0 to 1 cannot wrap around in the byte: 1.2
    // gives 255, and 0.5 gives 127.5, rounded to 128.
    auto b = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return {b(c[0]), b(c[1]), b(c[2]), 255};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Places

RectF CharacterWindow::caption_rect(int row) { return {24, float(HAIR_TOP + ROW_PITCH * row), 178, 12}; }
RectF CharacterWindow::value_rect(int row) { return {54, float(81 + ROW_PITCH * row), 118, 28}; }

// With the value box the row runs without overlap: left arrow 24 to 50, value 54 to 172, right
// arrow 176 to 202.
RectF CharacterWindow::arrow_rect(int row, int step) {
    return {step < 0 ? 24.0f : 176.0f, float(81 + ROW_PITCH * row), 26, 28};
}

double CharacterWindow::group_after(double top, int swatches) {
    // Rounded up, so a part-filled row counts as a whole one. Below the caption, one row takes 24
    // + 10 = 34 and two rows take 48 + 6 + 10 = 64, the last 10 being the gap before the next
    // group.
    const int rows = (swatches + SWATCHES_PER_ROW - 1) / SWATCHES_PER_ROW;
    return top + CAPTION + 24.0 * rows + 6.0 * (rows - 1) + 10;
}

RectF CharacterWindow::swatch_rect(double top, int index) {
    // The row pitch of 30 is the swatch's 24 and the gap of 6 that group_after counts; change them
    // together or the groups below will overlap or drift.
    return {float(438 + 37 * (index % SWATCHES_PER_ROW)), float(top + CAPTION + 30 * (index / SWATCHES_PER_ROW)),
            30, 24};
}

RectF CharacterWindow::hair_colour_rect(int index) { return swatch_rect(HAIR_TOP, index); }

RectF CharacterWindow::beard_colour_rect(int index, int hair_colours) {
    return swatch_rect(group_after(HAIR_TOP, hair_colours), index);
}

RectF CharacterWindow::skin_rect(int index, int hair_colours, int beard_colours) {
    double top = group_after(HAIR_TOP, hair_colours);
    // Without beard colours the skin group moves up into the beard's place. _paint steps its own
    // top in the same way, and the two must agree for clicks to land on the drawn swatches.
    if (beard_colours > 0) top = group_after(top, beard_colours);
    return swatch_rect(top, index);
}

RectF CharacterWindow::turn_rect(int step) { return {step < 0 ? 224.0f : 388.0f, 356, float(TURN), float(TURN)}; }
RectF CharacterWindow::ask_rect(bool yes) { return {yes ? 326.0f : 204.0f, 243, 110, 28}; }

std::vector<CharacterWindow::Choice> CharacterWindow::choices() const {
    // The position in this list is the row number for both painting and clicks, so hair is row 0
    // and beard, when there is one, row 1.
    std::vector<Choice> rows = {Choice::HAIR};
    if (_has_beards()) rows.push_back(Choice::BEARD);
    return rows;
}

std::vector<std::array<double, 3>> CharacterWindow::_hair_colours() const {
    std::vector<std::array<double, 3>> out;
    for (const engine::Json& c : _look.hair_colours()) {
        out.push_back({JsonNumbers::real(c.at(0)), JsonNumbers::real(c.at(1)), JsonNumbers::real(c.at(2))});
    }
    return out;
}

Vec2 CharacterWindow::_units(float x, float y) const {
    // The inverse of _at, apart from its rounding: at scale 2 with the corner at x 100, a pointer
    // at 300 px is 300 / 2 - 100 = 50 in the window.
    return {float(x / _scale - _corner.x), float(y / _scale - _corner.y)};
}

RectF CharacterWindow::_at(const RectF& r) const {
    return _pen->rect(_corner.x + r.x, _corner.y + r.y, r.w, r.h);
}

// ---------------------------------------------------------------------------------------------
// Set-up, opening and placing

void CharacterWindow::setup(const Theme& theme, HudTextSection texts, const OutfitCatalog& outfits,
                            CharacterStage& stage, engine::CanvasItem& parent) {
    _pen = std::make_unique<ScreenPen>(theme);
    _texts = std::move(texts);
    _outfits = &outfits;
    _stage = &stage;
    _item = &parent.add_child();
    _picture = &_item->add_child();
    // The figure's picture has an item of its own above the controls; the question is later drawn
    // on it too, so that it covers the figure.
    _picture->set_draw_index(1);
    _item->set_visible(false);
}

void CharacterWindow::open(const CharacterLook& chosen) {
    if (!_item) return;
    _look = chosen;
    _asking = false;
    _turning = false;
    _open = true;
    // The figure is made before the stage begins to draw, and face_front drops the turn and zoom
    // left from an earlier opening, which show_model would keep.
    _rebuild();
    _stage->face_front();
    _stage->draw_while(true);
    _item->set_visible(true);
    _paint();
}

void CharacterWindow::place(Vec2 screen, double scale) {
    if (!_pen) return;
    _screen = screen;
    // A scale of zero or less becomes 1, as the lines below and _units divide by it.
    _scale = scale > 0 ? scale : 1;
    _pen->scale = _scale;
    // Floored to whole interface px. On a screen smaller than the window the corner turns negative
    // and the window hangs over both sides about equally.
    _corner = {float(std::floor((screen.x / _scale - WIDTH) / 2)), float(std::floor((screen.y / _scale - HEIGHT) / 2))};
    const RectF figure = _at(FIGURE);
    // The edges are already rounded to whole px, so the casts lose nothing and the 3D picture has
    // just the size of the area it is drawn into.
    _stage->set_size(int(figure.w), int(figure.h));
    _paint();
}

void CharacterWindow::_rebuild() {
    std::unique_ptr<OutfitModel> model = _outfits->body_as(_look);
    // When there is no model, show_model is not reached and the former figure stays; when
    // show_model fails, the stage is empty. Either way the error is logged and the window goes on
    // working.
    if (!model || !_stage->show_model(*model)) {
        engine::Log::error("CharacterWindow: the body " + _look.body + " cannot be shown");
    }
    _rebuilt++;
}

void CharacterWindow::frame(int64_t now_msec) {
    // The time is noted even while the window is closed, so the first frame after opening steps by
    // one frame's time and not by the whole time since the last closing. A clock that stands still
    // or runs back gives no step.
    if (_open && _last_msec >= 0 && now_msec > _last_msec) _stage->step(double(now_msec - _last_msec) / 1000.0);
    _last_msec = now_msec;
    if (_open && _picture) _picture->touch();
}

// ---------------------------------------------------------------------------------------------
// Input

bool CharacterWindow::handle(const InputEvent& event) {
    // While open, every event is reported as handled, even those nothing here reacts to, so the
    // window behaves as modal.
    if (!_open) return false;
    switch (event.type) {
        case InputType::KEY_DOWN:
            // A held Enter must not count twice: its repeats would otherwise answer yes to the
            // question its first press had just opened.
            if (event.repeat) return true;
            if (event.key == "Enter" || event.key == "Kp Enter") {
                if (_asking) _answer_yes();
                else {
                    _asking = true;
                    // Ends a drag still under way, or the mouse would go on turning the figure
                    // behind the question.
                    _turning = false;
                    _paint();
                }
            } else if (event.key == "Escape" && _asking) {
                _asking = false;
                _paint();
            }
            return true;
        case InputType::MOUSE_MOTION:
            // Needs no _paint, since only the stage's picture changes: a move of 100 px to the
            // right turns by 60 degrees.
            if (_turning) _stage->turn(CharacterStage::TURN_PER_PX * event.dx);
            return true;
        case InputType::MOUSE_UP:
            // Not tied to a place, so a drag also ends when the button is let go outside the
            // stage.
            if (event.button == MouseButton::LEFT) _turning = false;
            return true;
        case InputType::MOUSE_DOWN:
            if (event.button == MouseButton::LEFT) _click(_units(event.x, event.y));
            return true;
        case InputType::WHEEL:
            if (!_asking && event.dy != 0 && inside(STAGE, _units(event.x, event.y))) {
                _stage->zoom(event.dy > 0 ? 1 : -1);
            }
            return true;
        default:
            return true;
    }
}

void CharacterWindow::_click(Vec2 at) {
    // While the question is up only its two buttons react; a click elsewhere is dropped and does
    // not reach the controls beneath.
    if (_asking) {
        if (inside(ask_rect(false), at)) {
            _asking = false;
            _paint();
        } else if (inside(ask_rect(true), at)) {
            _answer_yes();
        }
        return;
    }
    if (inside(CONFIRM, at)) {
        _asking = true;
        _turning = false;
        _paint();
        return;
    }
    const std::vector<Choice> rows = choices();
    // -1 is the left arrow and 1 the right one, for the figure's turn by 45 degrees as well as for
    // the choice rows.
    for (int step : {-1, 1}) {
        if (inside(turn_rect(step), at)) {
            _stage->turn(step * CharacterStage::TURN_STEP);
            return;
        }
        for (int r = 0; r < int(rows.size()); ++r) {
            if (!inside(arrow_rect(r, step), at)) continue;
            if (rows[size_t(r)] == Choice::HAIR) _look.turn_hair(step);
            else _look.turn_beard(step);
            _rebuild();
            _paint();
            return;
        }
    }
    const int colours = int(_look.hair_colours().size());
    // The beard uses the hair's palette, so it has as many swatches; 0 skips the beard loop and
    // moves the skin swatches up in skin_rect.
    const int beard_colours = _has_beards() ? colours : 0;
    const int skins = int(_look.skins().size());
    for (int i = 0; i < colours; ++i) {
        if (!inside(hair_colour_rect(i), at)) continue;
        // A click on the swatch already chosen is still used up, but spares building the same
        // figure again.
        if (i != _look.hair_colour) {
            _look.hair_colour = i;
            _rebuild();
            _paint();
        }
        return;
    }
    for (int i = 0; i < beard_colours; ++i) {
        if (!inside(beard_colour_rect(i, colours), at)) continue;
        if (i != _look.beard_colour) {
            _look.beard_colour = i;
            _rebuild();
            _paint();
        }
        return;
    }
    for (int i = 0; i < skins; ++i) {
        if (!inside(skin_rect(i, colours, beard_colours), at)) continue;
        if (i != _look.skin) {
            _look.skin = i;
            _rebuild();
            _paint();
        }
        return;
    }
    // Tested last, so a press on any control above never starts a drag.
    if (inside(STAGE, at)) _turning = true;
}

void CharacterWindow::_answer_yes() {
    _asking = false;
    _open = false;
    _turning = false;
    _item->set_visible(false);
    _stage->draw_while(false);
    // Emitted last, when the window is already closed and the stage has stopped drawing, so a
    // listener may open it again without that being undone here.
    confirmed.emit(_look);
}

// ---------------------------------------------------------------------------------------------
// Painting

void CharacterWindow::_arrow(const RectF& r, int step) {
    ScreenPen& pen = *_pen;
    const RectF box = _at(r);
    pen.round_box(*_item, box, "box", "box_edge", pen.px(3));
    const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    const float half_h = float(pen.px(10)) / 2, half_w = float(pen.px(5)) / 2;
    // The tip lies on the side the arrow points to: with the centre at 100 and a width of 5 px,
    // step -1 puts the tip at 97.5 and the back at 102.5.
    const float tip = step < 0 ? cx - half_w : cx + half_w, back = step < 0 ? cx + half_w : cx - half_w;
    const Vec2 points[3] = {{tip, cy}, {back, cy - half_h}, {back, cy + half_h}};
    const engine::Color ink[1] = {pen.colour("gold_light")};
    _item->polygon(points, ink);
}

void CharacterWindow::_swatches(double top, const std::vector<std::array<double, 3>>& colours, int chosen,
                                const std::string& caption) {
    ScreenPen& pen = *_pen;
    const RectF band = _at({438, float(top), 178, 12});
    // write takes the top of the capitals, so half the spare height goes above them: 8 px capitals
    // in a 12 px band start 2 px down.
    pen.write(*_item, band.x, int(band.y + (band.h - pen.cap_height("window_note")) / 2), caption, "window_note",
              pen.colour("text_option_off"));
    const int line = pen.line_width();
    for (int i = 0; i < int(colours.size()); ++i) {
        const RectF r = _at(swatch_rect(top, i));
        const bool on = i == chosen;
        const int edge = on ? 2 * line : line;
        // The frame's area is grown by its own line width, so the thicker mark of the chosen
        // swatch leaves the colour's size alone. With 1 px lines a 30 x 24 swatch gets an area of
        // 34 x 28 when chosen and 32 x 26 otherwise; inside it a black rim leaves 28 x 22 of
        // colour.
        ScreenPen::frame(*_item, {r.x - float(edge), r.y - float(edge), r.w + 2.0f * float(edge), r.h + 2.0f * float(edge)},
                         pen.colour(on ? "gold_light" : "box_edge"), edge);
        _item->rect(r, {0, 0, 0, 255});
        _item->rect({r.x + float(line), r.y + float(line), r.w - 2.0f * float(line), r.h - 2.0f * float(line)},
                    byte_colour(colours[size_t(i)]));
    }
}

void CharacterWindow::_paint() {
    if (!_item || !_pen) return;
    // Both items are emptied before the test for being open, so a paint while closed leaves
    // nothing behind.
    _item->clear();
    _picture->clear();
    if (!_open || !_look.options) return;
    ScreenPen& pen = *_pen;
    auto centred = [&](const RectF& units, const std::string& text, std::string_view role, std::string_view ink) {
        const RectF r = _at(units);
        pen.write(*_item, r.x + (r.w - pen.text_width(text, role)) / 2, int(r.y + (r.h - pen.cap_height(role)) / 2),
                  text, role, pen.colour(ink));
    };
    // The window over the dimmed screen, with no close control.
    WindowChrome::draw_window(*_item, pen, _screen, _corner, {float(WIDTH), float(HEIGHT)}, _texts.text("title"),
                              "window_title", false);
    // The left column: a row per choice.
    centred(DESIGN_HEADING, _texts.text("design"), "window_section", "gold_light");
    const HudTextSection names = _texts.section("names");
    const std::vector<Choice> rows = choices();
    for (int r = 0; r < int(rows.size()); ++r) {
        const bool hair = rows[size_t(r)] == Choice::HAIR;
        const RectF caption = _at(caption_rect(r));
        pen.write(*_item, caption.x, int(caption.y + (caption.h - pen.cap_height("window_note")) / 2),
                  _texts.text(hair ? "hair" : "beard"), "window_note", pen.colour("text_option_off"));
        _arrow(arrow_rect(r, -1), -1);
        _arrow(arrow_rect(r, 1), 1);
        pen.round_box(*_item, _at(value_rect(r)), "well", "well_edge", pen.px(3));
        const std::string piece = hair ? _look.hair_piece() : _look.beard_piece();
        // An empty piece means no hair or no beard and has a word of its own; a piece whose text
        // comes out empty is shown by its own name.
        std::string shown = piece.empty() ? _texts.text(hair ? "bald" : "none") : names.text(piece);
        if (shown.empty()) shown = piece;
        centred(value_rect(r), shown, "window_note", "text_option");
    }
    // The stage: its well, the figure's picture, the hint and the turn arrows.
    pen.round_box(*_item, _at(STAGE), "well", "well_edge", pen.px(3));
    // Without a view the well stays empty, and the rest of the window is painted as usual.
    if (engine::View3D* view = _stage->view()) {
        _picture->whole_texture(view->texture(), _at(FIGURE), {255, 255, 255, 255}, engine::TextureFilter::LINEAR);
    }
    centred(HINT, _texts.text("hint"), "window_hint", "text_option_off");
    _arrow(turn_rect(-1), -1);
    _arrow(turn_rect(1), 1);
    // The right column: the colour swatches.
    centred(COLOUR_HEADING, _texts.text("colour"), "window_section", "gold_light");
    const std::vector<std::array<double, 3>> hair_colours = _hair_colours();
    _swatches(HAIR_TOP, hair_colours, _look.hair_colour, _texts.text("hair"));
    // From here top follows the same steps as beard_colour_rect and skin_rect, which _click uses.
    double top = group_after(HAIR_TOP, int(hair_colours.size()));
    if (_has_beards()) {
        _swatches(top, hair_colours, _look.beard_colour, _texts.text("beard"));
        top = group_after(top, int(hair_colours.size()));
    }
    _swatches(top, _look.skins(), _look.skin, _texts.text("skin"));
    WindowChrome::draw_button(*_item, pen, _at(CONFIRM), _texts.text("confirm"), "box", "gold", "gold_light");
    if (!_asking) return;
    // The question, over a dark veil on the window.
    engine::CanvasItem& over = *_picture;  // drawn above the stage's picture
    const RectF window = _at({0, 0, float(WIDTH), float(HEIGHT)});
    over.rect(window, {0, 0, 0, uint8_t(std::lround(255 * VEIL))});
    engine::CanvasItem* below = _item;
    // The helper centred draws through _item, so _item points to the upper item while the question
    // is painted. It has to be put back before leaving, or the next paint would clear and fill the
    // wrong item.
    _item = &over;
    pen.panel(over, _corner.x + ASK.x, _corner.y + ASK.y, ASK.w, ASK.h);
    const std::vector<std::string> lines = _texts.list("ask");
    for (int i = 0; i < int(lines.size()); ++i) {
        // The first line of the question stands out in the colour for names; the others follow
        // below it, ASK_LINE apart.
        centred({ASK.x, float(ASK_LINES_TOP + ASK_LINE * i), ASK.w, float(ASK_LINE)}, lines[size_t(i)], "window_note",
                i == 0 ? "text_name" : "text_option");
    }
    WindowChrome::draw_button(over, pen, _at(ask_rect(false)), _texts.text("back"), "box", "box_edge", "text_option");
    WindowChrome::draw_button(over, pen, _at(ask_rect(true)), _texts.text("yes"), "box", "gold", "gold_light");
    _item = below;
}
