/*
 * Shows a running trade as a window over the world and turns clicks and keys into calls on the
 * trade action. The model's trade signal drives it: on_trade copies the amounts, updates the view
 * flags and repaints, while on_closed hides and resets it. Layout is in unscaled page units from
 * the window's corner; place sets the scale and corner that both painting and hit_at use, and both
 * take their rectangles from the same helpers and constants, so what is drawn is what is hit.
 * Accepting takes two steps, with a confirmation card between the button and the action.
 */
#include "presentation/ui/tabs/trade_window_view.h"

#include <algorithm>
#include <cmath>

#include "engine/key_names.h"
#include "engine/resize.h"
#include "presentation/frame_painter.h"

using engine::Color;
using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;
using engine::RectF;
using engine::Vec2;
using State = Trade::State;

namespace {

// The left and top edges count as inside, the right and bottom ones do not, so a point on the
// border of two touching rectangles hits just one.
bool inside(const RectF& r, Vec2 p) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

// Scales the alpha and leaves the colour alone: 255 at a share of 0.45 is 114.75, rounded to 115.
// The share has to stay within 0 to 1 for the result to fit a byte.
Color faded(Color c, double share) {
    c.a = uint8_t(std::lround(c.a * share));
    return c;
}

std::string amount_text(int64_t amount) {
    // A negative amount is raised to 0 before the cast, since as an unsigned number it would turn
    // into a huge one.
    return ScreenPen::thousands(uint64_t(std::max<int64_t>(0, amount)));
}

// Two opposed arrows, a coin and a bank front on the page ink's 24 by 24 grid.
const PageInk::StrokeIcon& arrows_icon() {
    // Built on the first call and then shared, which is why a reference can be returned.
    static const PageInk::StrokeIcon icon = {{{4, 8}, {19, 8}},
                                             {{15, 4}, {19, 8}, {15, 12}},
                                             {{20, 16}, {5, 16}},
                                             {{9, 12}, {5, 16}, {9, 20}}};
    return icon;
}
const PageInk::StrokeIcon& coin_icon() {
    static const PageInk::StrokeIcon icon = [] {
        PageInk::Stroke ring;
        // Seventeen points at steps of an eighth of pi, so the last falls on the first and closes
        // the ring. Its radius is 8 around (12, 12): step 4 is a quarter turn and gives (12, 20).
        for (int i = 0; i <= 16; ++i) {
            const double a = i * 3.14159265358979 / 8;
            ring.push_back({float(12 + 8 * std::cos(a)), float(12 + 8 * std::sin(a))});
        }
        return PageInk::StrokeIcon{ring,
                                   {{12, 7}, {12, 17}},
                                   {{14.5f, 9}, {10, 9}, {10, 12}, {14, 12}, {14, 15}, {9.5f, 15}}};
    }();
    return icon;
}
const PageInk::StrokeIcon& bank_icon() {
    // The first stroke ends where it began, which closes the gable; the others are the columns and
    // the base line.
    static const PageInk::StrokeIcon icon = {{{3, 9}, {12, 4}, {21, 9}, {3, 9}},
                                             {{6, 11}, {6, 17}},
                                             {{10, 11}, {10, 17}},
                                             {{14, 11}, {14, 17}},
                                             {{18, 11}, {18, 17}},
                                             {{3, 20}, {21, 20}}};
    return icon;
}

}  // namespace

void TradeWindowView::setup(GameState& state, const Theme& theme, const ItemPictures* pictures,
                            HudTextSection texts, engine::CanvasItem& parent) {
    _state = &state;
    // The ink must exist before anything is painted or measured; place and paint check for it, so
    // either may be called earlier without effect on the canvas.
    _ink = std::make_unique<PageInk>(theme);
    _pictures = pictures;
    _texts = std::move(texts);
    _item = &parent.add_child();
    // Stays hidden until the first trade arrives in on_trade.
    _item->set_visible(false);
    _connections.add(state.trade_changed.connect([this](const Trade& t) { on_trade(t); }));
    _connections.add(state.trade_closed.connect([this](bool) { on_closed(); }));
}

void TradeWindowView::place(const RectF& world, double scale, Vec2 screen) {
    _world = world;
    _scale = scale > 0 ? scale : 1.0;
    // The pen needs the new scale before the repaint below, because text sizes and picture sizes
    // are computed from it.
    if (_ink) _ink->pen.scale = _scale;
    // Centres the window in page units relative to the world's corner: a world 1200 px wide at
    // scale 2 is 600 units, and half of what WIDTH leaves of them goes to each side. Rounding
    // keeps the corner on whole units.
    _corner = {float(std::round((world.w / _scale - WIDTH) / 2)),
               float(std::round((world.h / _scale - HEIGHT) / 2))};
    // Kept on the screen: the corner moves so the window's screen rectangle stays inside it.
    for (int axis = 0; axis < 2; ++axis) {
        const double room = axis == 0 ? screen.x : screen.y;
        // A screen size of zero or less is taken as unknown, and the centred position stands.
        if (room <= 0) continue;
        const double origin = axis == 0 ? world.x : world.y;
        const double size = (axis == 0 ? WIDTH : HEIGHT) * _scale;
        float& c = axis == 0 ? _corner.x : _corner.y;
        // Works in screen px: with room 1000, size 960, origin 200, scale 2 and a corner of 10,
        // the wanted 220 is cut to 40 and the corner becomes -80. A negative corner is therefore
        // normal and means the window reaches beyond the world. If the window is larger than the
        // screen the upper limit is 0, so its left or top edge stays visible.
        const double at = std::clamp(origin + c * _scale, 0.0, std::max(0.0, room - size));
        c = float(std::round((at - origin) / _scale));
    }
    // The cached pictures were resized for the old scale and would be drawn at the wrong size.
    _cache.clear();
    paint();
}

// True only while the own side can still change its offer; false when there is no trade.
bool TradeWindowView::offering() const {
    return _state && _state->trade && _state->trade->own_state == State::OFFERING;
}

void TradeWindowView::on_trade(const Trade& trade) {
    const bool was_shown = _shown;
    // Without a trade action the window could not answer a click, so the update is ignored and
    // nothing is shown.
    if (!_trade) return;
    _shown = true;
    if (_item) _item->set_visible(true);
    // Each update overwrites the typed amounts with those of the model, so the fields follow the
    // trade and not the last key pressed.
    _typed_gold = std::max<int64_t>(0, trade.own_offer.gold);
    _typed_bank = std::max<int64_t>(0, trade.own_offer.bank);
    // The banner appears only when the own side had accepted and a change by the partner put it
    // back to offering. This must be read before _was_accepted is overwritten below; the update
    // after that finds the flag false and removes the banner.
    _changed_banner = _was_accepted && trade.own_state == State::OFFERING &&
                      trade.changed_by == Trade::ChangedBy::PARTNER;
    _was_accepted = trade.own_state == State::ACCEPTED;
    // A change by the partner closes the card, so the player cannot confirm an offer that differs
    // from the one it showed.
    if (trade.changed_by == Trade::ChangedBy::PARTNER) _confirming = false;
    // The button under the pointer may no longer apply; the next motion finds the hovered target
    // again.
    _hovered = {};
    paint();
    // Sent once per opening, after the window is painted, and not on later updates of the same
    // trade.
    if (!was_shown) opened.emit();
}

void TradeWindowView::on_closed() {
    _shown = false;
    if (_item) {
        _item->set_visible(false);
        _item->clear();
    }
    // Resets everything a next trade could inherit. The typed amounts need no reset, because
    // on_trade sets them before they are painted.
    _confirming = false;
    _changed_banner = false;
    _was_accepted = false;
    _focused = Field::GOLD;
    _hovered = {};
    _cache.clear();
}

// Converts the page corner and size to screen px; it may lie partly outside the world rectangle.
RectF TradeWindowView::window_on_screen() const {
    return {float(_world.x + _corner.x * _scale), float(_world.y + _corner.y * _scale),
            float(WIDTH * _scale), float(HEIGHT * _scale)};
}

bool TradeWindowView::takes(Vec2 point) const {
    // The whole window accepts a drop, not just its cells.
    return _shown && inside(window_on_screen(), point);
}

RectF TradeWindowView::cell_rect(bool partners, int cell) const {
    const double left = partners ? PARTNER_LEFT : OWN_LEFT;
    // Cells run row by row: index 0 has no offset, and index COLUMNS starts the second row, no
    // pitch to the right and one down.
    return {float(left + CELL_PITCH * (cell % COLUMNS)),
            float(CELLS_TOP + CELL_PITCH * (cell / COLUMNS)), float(CELL), float(CELL)};
}

// The amount box of a field, to the right of its label; used for drawing as well as for hits, so
// the two stay together.
RectF TradeWindowView::field_box(bool partners, Field field) const {
    const double left = partners ? PARTNER_LEFT : OWN_LEFT;
    const double top = field == Field::GOLD ? GOLD_TOP : BANK_TOP;
    return {float(left + 42), float(top + 1), 91, 22};
}

TradeWindowView::HitAt TradeWindowView::hit_at(Vec2 local) const {
    if (!_state || !_state->trade) return {};
    const Trade& trade = *_state->trade;
    // Undoes the scale and then the corner: a local x of 300 at scale 2 with a corner of 40 is
    // page x 110.
    const Vec2 p = {float(local.x / _scale - _corner.x), float(local.y / _scale - _corner.y)};
    // While the card is up only its two buttons respond; everything behind it is inert, the close
    // box included.
    if (_confirming) {
        if (inside(CONFIRM_BUTTON, p)) return {Hit::CONFIRM, 0};
        if (inside(BACK_BUTTON, p)) return {Hit::BACK, 0};
        return {};
    }
    if (inside(CLOSE_BOX, p)) return {Hit::CLOSE, 0};
    // Closing, cancelling and looking at the partner's items work in every state, but accepting
    // needs an own side that is still offering.
    if (inside(ACCEPT_BUTTON, p) && trade.own_state == State::OFFERING) return {Hit::ACCEPT, 0};
    if (inside(CANCEL_BUTTON, p)) return {Hit::CANCEL, 0};
    for (int c = 0; c < SLOTS; ++c)
        if (inside(cell_rect(true, c), p)) return {Hit::PARTNER_ITEM, c};
    // From here on the targets change the own offer, so they are out of reach once the own side
    // has accepted.
    if (trade.own_state != State::OFFERING) return {};
    for (int c = 0; c < SLOTS; ++c)
        if (inside(cell_rect(false, c), p)) return {Hit::OWN_ITEM, c};
    if (inside(field_box(false, Field::GOLD), p)) return {Hit::GOLD, 0};
    if (inside(field_box(false, Field::BANK), p)) return {Hit::BANK, 0};
    return {};
}

// Carries out a hit for the mouse and for the keys alike, so it checks state and indexes itself
// and does not rely on hit_at having done so.
void TradeWindowView::press(HitAt hit, bool shift) {
    if (!_state || !_state->trade || !_trade) return;
    const Trade& trade = *_state->trade;
    switch (hit.kind) {
        case Hit::CLOSE:
        case Hit::CANCEL:
            // Only asks for the end; the window disappears when the model reports the trade closed
            // and on_closed runs.
            _trade->close();
            break;
        case Hit::ACCEPT:
            if (trade.own_state == State::OFFERING) {
                // Opens the confirmation card and sends nothing; the action's accept is called
                // from the confirm case alone.
                _confirming = true;
                _hovered = {};
                paint();
            }
            break;
        case Hit::CONFIRM:
            // The card is gone and repainted before the call, so an update that arrives during it
            // paints last and is not overwritten by an older picture.
            _confirming = false;
            paint();
            _trade->accept();
            break;
        case Hit::BACK:
            _confirming = false;
            paint();
            break;
        case Hit::OWN_ITEM:
            // A cell can be hit without holding an item, because the grid has a fixed number of
            // cells while the list is as long as the offer. A plain click takes the item back;
            // with shift it is only looked at.
            if (hit.index >= 0 && hit.index < int(trade.own_offer.items.size()) &&
                trade.own_offer.items[size_t(hit.index)]) {
                if (shift)
                    _trade->look(false, hit.index);
                else
                    _trade->withdraw(hit.index);
            }
            break;
        case Hit::PARTNER_ITEM:
            // The partner's items can only be looked at, so shift makes no difference here.
            if (hit.index >= 0 && hit.index < int(trade.partner_offer.items.size()) &&
                trade.partner_offer.items[size_t(hit.index)])
                _trade->look(true, hit.index);
            break;
        case Hit::GOLD:
        case Hit::BANK:
            _focused = hit.kind == Hit::GOLD ? Field::GOLD : Field::BANK;
            paint();
            break;
        case Hit::NONE:
            break;
    }
}

// The upper limit for the focused field: the carried money for gold, the balance for bank. It is 0
// without a trade or when the model's figure is negative.
int64_t TradeWindowView::most() const {
    if (!_state || !_state->trade) return 0;
    return std::max<int64_t>(
        0, _focused == Field::GOLD ? _state->trade->money : _state->trade->balance);
}

void TradeWindowView::set_amount(int64_t amount) {
    (_focused == Field::GOLD ? _typed_gold : _typed_bank) = amount;
    // Both amounts go out together even though only one changed, so the other must hold its
    // current value.
    if (_trade) _trade->set_money(_typed_gold, _typed_bank);
    paint();
}

// Returns true for the keys it claims even when they do nothing at the moment, so Enter or Tab
// cannot trigger something else behind an open trade.
bool TradeWindowView::key(const InputEvent& event) {
    if (!_shown || !_state || !_state->trade || !_trade) return false;
    const std::string& k = event.key;
    const bool offer = offering();
    if (k == "Enter" || k == "Kp Enter") {
        if (_confirming)
            press({Hit::CONFIRM, 0}, false);
        else if (offer)
            press({Hit::ACCEPT, 0}, false);
        return true;
    }
    if (k == "Escape") {
        // Steps back one level at a time: the first Escape leaves the card, the next cancels the
        // trade.
        press({_confirming ? Hit::BACK : Hit::CANCEL, 0}, false);
        return true;
    }
    if (k == "Tab") {
        if (offer && !_confirming) {
            _focused = _focused == Field::GOLD ? Field::BANK : Field::GOLD;
            paint();
        }
        return true;
    }
    if (k == "Backspace") {
        if (offer && !_confirming)
            set_amount((_focused == Field::GOLD ? _typed_gold : _typed_bank) / 10);
        return true;
    }
    const int digit = engine::KeyNames::digit_of(k);
    // Other keys, and digits while the amounts are locked, are not claimed and remain available to
    // others.
    if (digit < 0 || !offer || _confirming) return false;
    const int64_t amount = _focused == Field::GOLD ? _typed_gold : _typed_bank;
    const int64_t top = most();
    // Comparing with a tenth of the limit first keeps the multiplication from overflowing. With a
    // limit of 1500 and 150 typed, a 0 gives 1500 and is taken, while a 5 would give 1505 and is
    // dropped. A refused digit still counts as handled.
    if (amount >= 0 && amount <= top / 10 && amount * 10 + digit <= top)
        set_amount(amount * 10 + digit);
    return true;
}

bool TradeWindowView::handle(const InputEvent& event) {
    if (!_shown) return false;
    if (event.type == InputType::KEY_DOWN) return key(event);
    const bool pointer = event.type == InputType::MOUSE_DOWN || event.type == InputType::MOUSE_UP ||
                         event.type == InputType::MOUSE_MOTION || event.type == InputType::WHEEL;
    if (!pointer) return false;
    const Vec2 at = {event.x, event.y};
    // Pointer events anywhere over the world are claimed, as the veil covers it; the window is
    // tested as well because place may have moved it beyond the world's edge.
    if (!inside(_world, at) && !inside(window_on_screen(), at)) {
        // Clears the highlight once when the pointer leaves, without repainting on each further
        // motion outside.
        if (event.type == InputType::MOUSE_MOTION && !(_hovered == HitAt{})) {
            _hovered = {};
            paint();
        }
        return false;
    }
    // Relative to the world's corner, as hit_at expects; negative where the window sticks out to
    // the left or top.
    const Vec2 local = {float(at.x - _world.x), float(at.y - _world.y)};
    if (event.type == InputType::MOUSE_MOTION) {
        const HitAt now = hit_at(local);
        // Repaints only when the target changes, not on each motion event.
        if (!(now == _hovered)) {
            _hovered = now;
            paint();
        }
    } else if (event.type == InputType::MOUSE_DOWN && event.button == MouseButton::LEFT) {
        press(hit_at(local), event.modifiers.shift);
    }
    return true;
}

// The non-empty pieces of an offer in a fixed order: items, gold, bank. Amounts of zero or less
// are left out, so an empty offer gives an empty list and the callers write their own word for
// nothing.
std::vector<std::string> TradeWindowView::summary_parts(const Trade::Offer& offer) const {
    std::vector<std::string> parts;
    const size_t n = offer.items.size();
    if (n == 1)
        parts.push_back(_texts.text("one_item"));
    else if (n > 1)
        parts.push_back(_texts.fill("items", {int64_t(n)}));
    if (offer.gold > 0) parts.push_back(_texts.fill("gold_amount", {amount_text(offer.gold)}));
    if (offer.bank > 0) parts.push_back(_texts.fill("bank_amount", {amount_text(offer.bank)}));
    return parts;
}

std::string TradeWindowView::summary(const Trade::Offer& offer) const {
    const std::vector<std::string> parts = summary_parts(offer);
    if (parts.empty()) return _texts.text("nothing");
    std::string line;
    for (size_t i = 0; i < parts.size(); ++i) {
        // Three parts A, B and C get a comma before B and the "and" text before C; two parts get
        // only the latter. No space is added here, so that text has to bring its own.
        if (i > 0) line += i + 1 == parts.size() ? _texts.text("and") : ", ";
        line += parts[i];
    }
    return line;
}

// ---------------------------------------------------------------------------------------------
// painting

const engine::Texture* TradeWindowView::picture(const Item& item) {
    // Null means there is no picture to draw, and paint_item then draws a diamond in its place.
    if (!_pictures || !item.type) return nullptr;
    // A count below 1 is looked up as 1.
    const engine::Image* source = _pictures->picture_of(item.type->id, std::max(1, item.count), 0);
    if (!source) return nullptr;
    // The key is the address of the source image, so items sharing a picture share one texture. It
    // relies on the picture store keeping an image at its address while the cache lives.
    auto cached = _cache.find(source);
    if (cached == _cache.end()) {
        // Resized once to the exact screen size, with at least one pixel so that a tiny scale
        // cannot ask for an empty image.
        const int side = std::max(1, _ink->pen.px(PICTURE));
        cached =
            _cache
                .emplace(source, engine::Texture::from_image(engine::Resize::lanczos3(
                                     source->converted(engine::PixelFormat::RGBA8), side, side)))
                .first;
        ++_made;
    }
    return cached->second.get();
}

// Fills a rounded box given in page units; an empty edge name means no outline, drawn with zero
// width.
void TradeWindowView::box(const RectF& page_rect, double radius, std::string_view fill,
                          std::string_view edge) {
    PageInk& ink = *_ink;
    _item->rounded_box(ink.area(page_rect), float(radius * _scale), ink.pen.colour(fill),
                       edge.empty() ? Color{} : ink.pen.colour(edge),
                       edge.empty() ? 0.f : float(ink.pen.line_width()));
}

void TradeWindowView::light(const RectF& page_rect, double radius) {
    // A white wash at alpha 18 of 255, about 7 percent, which brightens what is already painted
    // and so has to come after it.
    _item->rounded_box(_ink->area(page_rect), float(radius * _scale), {255, 255, 255, 18});
}

void TradeWindowView::paint_item(const Item& item, const RectF& cell) {
    PageInk& ink = *_ink;
    if (const engine::Texture* t = picture(item)) {
        const Vec2 at = ink.point({cell.x + 3, cell.y + 3});
        // Drawn at the texture's own size, since picture has already fitted it to the screen;
        // scaling here would apply the scale twice.
        _item->whole_texture(*t, {at.x, at.y, float(t->width()), float(t->height())});
    } else {
        ScreenPen::diamond(*_item, ink.point({cell.x + cell.w / 2, cell.y + cell.h / 2}),
                           6 * _scale, ink.pen.colour("text_page_faint"));
    }
    if (item.type && item.type->has(ItemType::STACKABLE) && item.count > 1) {
        const std::string count = FramePainter::count_text(item.count);
        const double w = ink.width(count, "count");
        // The pen measures in screen px, so the height is divided by the scale before it joins
        // page coordinates. The count then ends 3 units from the cell's right edge and 2 from its
        // bottom.
        const double cap = ink.pen.cap_height("count") / _scale;
        ink.text(cell.x + cell.w - 3 - w, cell.y + cell.h - 2 - cap, count, "count",
                 "text_page_text");
    }
}

void TradeWindowView::paint_field(const Trade& trade, bool partners, Field field) {
    PageInk& ink = *_ink;
    const double left = partners ? PARTNER_LEFT : OWN_LEFT;
    const double top = field == Field::GOLD ? GOLD_TOP : BANK_TOP;
    ink.text(left, top + 8, _texts.text(field == Field::GOLD ? "gold" : "bank"), "page_caps",
             "text_page_dim");
    const RectF b = field_box(partners, field);
    // Only the own side shows focus, and only while its amounts can be edited, which matches when
    // key takes digits.
    const bool focused = !partners && _focused == field && trade.own_state == State::OFFERING;
    const bool ok = partners && trade.partner_state == State::ACCEPTED;
    // The ring is 2 units larger on each side and must be painted before the box that covers its
    // middle.
    if (focused) box({b.x - 2, b.y - 2, b.w + 4, b.h + 4}, 6, "page_gold_ring", "");
    box(b, 4, partners ? "page_off" : "page_field",
        focused ? "gold"
        : ok    ? "page_ok_edge"
                : "page_field_edge");
    const RectF screen = ink.area(b);
    ink.icon(field == Field::GOLD ? coin_icon() : bank_icon(),
             {float(screen.x + (6 + 7) * _scale), float(screen.y + screen.h / 2)}, 14,
             partners ? "text_page_dim" : "gold", PageInk::STROKE);
    // The own side shows what is being typed, which can be ahead of the model until the next
    // update; the partner's side shows the model's offer.
    const int64_t amount =
        partners ? (field == Field::GOLD ? trade.partner_offer.gold : trade.partner_offer.bank)
                 : (field == Field::GOLD ? _typed_gold : _typed_bank);
    const std::string text = amount_text(amount);
    const std::string_view colour = partners ? "text_page_dim" : "text_page_text";
    const double cap = ink.pen.cap_height("page_note") / _scale;
    const double text_top = b.y + (b.h - cap) / 2;
    ink.text(b.x + b.w - 7 - ink.width(text, "page_note"), text_top, text, "page_note", colour);
    if (focused) {
        const RectF caret =
            ink.area({float(b.x + b.w - 7 + 1), float(b.y + (b.h - 13) / 2), 1, 13});
        // The caret is one unit wide but never thinner than one screen pixel, so it does not
        // vanish at small scales.
        _item->rect({caret.x, caret.y, std::max(1.f, caret.w), caret.h}, ink.pen.colour(colour));
    }
    if (!partners) {
        // Shows the funds the typed amount may draw on, right-aligned with the side's edge; these
        // are the figures most uses as its limit.
        const std::string of =
            _texts.fill("of", {amount_text(field == Field::GOLD ? trade.money : trade.balance)});
        ink.text(left + SIDE_WIDTH - ink.width(of, "page_hint"), top + 8, of, "page_hint",
                 "text_page_faint");
    }
}

void TradeWindowView::paint_side(const Trade& trade, bool partners) {
    PageInk& ink = *_ink;
    const double left = partners ? PARTNER_LEFT : OWN_LEFT;
    const std::string name = partners ? trade.partner_name : _state->player.name;
    ink.text(left, 80, name, "page_choice", "gold");
    if (!partners)
        ink.text(left + ink.width(name, "page_choice") + 6, 83, _texts.text("you"), "page_caps",
                 "text_page_faint");
    const Trade::Offer& offer = partners ? trade.partner_offer : trade.own_offer;
    // Limits the drawing to the cells that exist, even if an offer lists more items.
    const int offered = int(std::min<size_t>(offer.items.size(), SLOTS));
    for (int c = 0; c < SLOTS; ++c) {
        const RectF cell = cell_rect(partners, c);
        // Marks the first free cell with a plus: with 3 items offered that is index 3. A full grid
        // has no such cell, as the loop ends before it.
        if (!partners && trade.own_state == State::OFFERING && c == offered) {
            box(cell, 3, "page_gold_ring", "gold");
            ink.centred(ink.area(cell), "+", "page_choice", "text_page_cta");
        } else {
            box(cell, 3, "page_well",
                partners && trade.partner_state == State::ACCEPTED ? "page_ok_edge"
                                                                   : "page_well_edge");
        }
    }
    for (int c = 0; c < offered; ++c)
        if (offer.items[size_t(c)]) paint_item(*offer.items[size_t(c)], cell_rect(partners, c));
    paint_field(trade, partners, Field::GOLD);
    paint_field(trade, partners, Field::BANK);
}

// Joins the parts by the same rule as summary but draws them one by one, since amounts and joints
// differ in style and ink; x moves on by each piece's measured width.
void TradeWindowView::paint_summary(double left, double top, const Trade::Offer& offer) {
    PageInk& ink = *_ink;
    const std::vector<std::string> parts = summary_parts(offer);
    if (parts.empty()) {
        ink.text(left, top, _texts.text("nothing"), "page_body", "text_page_dim");
        return;
    }
    double x = left;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            const std::string joint = i + 1 == parts.size() ? _texts.text("and") : ", ";
            ink.text(x, top, joint, "page_body", "text_page_text");
            x += ink.width(joint, "page_body");
        }
        ink.text(x, top, parts[i], "page_choice", "gold");
        x += ink.width(parts[i], "page_choice");
    }
}

void TradeWindowView::paint_card(const Trade& trade) {
    PageInk& ink = *_ink;
    // Dims the window before the card is drawn on top, so that the sides behind it read as
    // inactive.
    _item->rounded_box(ink.area({0, 0, float(WIDTH), float(HEIGHT)}), float(RADIUS * _scale),
                       {4, 4, 6, 115});
    box(CARD, 6, "page_card", "page_card_edge");
    _item->rect(ink.area({CARD.x + 14, CARD.y, 272, 1}), faded(ink.pen.colour("gold"), 0.45));
    ink.text(105, 127, _texts.text("confirm_title"), "page_look_title", "gold_light");
    ink.text(105, 146.5, _texts.text("confirm_system"), "page_caps", "text_page_dim");
    ink.text(105, 172, _texts.text("give"), "page_body", "text_page_dim");
    // The own offer stands under giving and the partner's under receiving; swapping them would
    // have the player confirm the reverse of the trade.
    paint_summary(191, 172, trade.own_offer);
    ink.text(105, 194, _texts.text("receive"), "page_body", "text_page_dim");
    paint_summary(191, 194, trade.partner_offer);
    _item->rect(ink.area({105, 220, 270, 1}), faded(ink.pen.colour("text_page_text"), 0.22));
    ink.button(CONFIRM_BUTTON, _texts.text("confirm"), "page_card_cta", 5);
    box(BACK_BUTTON, 5, "page_button", "page_button_edge");
    ink.centred(ink.area(BACK_BUTTON), _texts.text("back"), "page_card_cta", "text_page_text");
    ink.text(105, 271, _texts.text("confirm_hint"), "page_hint", "text_page_faint");
}

void TradeWindowView::paint() {
    if (!_item || !_ink) return;
    // Each repaint starts from an empty item, so leaving at the next check also erases the old
    // picture.
    _item->clear();
    if (!_shown || !_state || !_state->trade) return;
    const Trade& trade = *_state->trade;
    PageInk& ink = *_ink;
    // The ink converts page units with this item and origin, so both must be set before the first
    // box or text. The origin is in page units, hence the division of the world's corner by the
    // scale.
    ink.item = _item;
    ink.origin = {float(_world.x / _scale + _corner.x), float(_world.y / _scale + _corner.y)};
    // 1. the veil over the world
    _item->rect(_world, {4, 4, 6, 97});
    // 2. the card, its title band and the rules
    const RectF window = {0, 0, float(WIDTH), float(HEIGHT)};
    box(window, RADIUS, "page_card", "page_card_edge");
    _item->rect(ink.area({14, 0, 452, 1}), faded(ink.pen.colour("gold"), 0.45));
    box({15, 13, 40, 40}, 4, "page_well", "page_well_edge");
    const RectF well = ink.area({15, 13, 40, 40});
    ink.icon(arrows_icon(), {well.x + well.w / 2, well.y + well.h / 2}, 24, "gold_light",
             PageInk::STROKE);
    ink.text(66, 20, _texts.text("title"), "page_look_title", "gold_light");
    // The caption: the template cut at its mark, never used as a format.
    const std::string system = _texts.text("system");
    // "Trade with %s now" splits into "Trade with " and " now", the 2 skipping the mark itself. A
    // text without the mark gets the partner's name at its end.
    const size_t mark = system.find("%s");
    const std::string before = mark == std::string::npos ? system + " " : system.substr(0, mark);
    const std::string after = mark == std::string::npos ? "" : system.substr(mark + 2);
    double x = 66;
    ink.text(x, 39.5, before, "page_caps", "text_page_dim");
    x += ink.width(before, "page_caps");
    ink.text(x, 39.5, trade.partner_name, "page_caps", "gold");
    x += ink.width(trade.partner_name, "page_caps");
    ink.text(x, 39.5, after, "page_caps", "text_page_dim");
    box(CLOSE_BOX, 4, "page_button", "page_button_edge");
    {
        const RectF c = ink.area(CLOSE_BOX);
        const float r = float(4 * _scale), cx = c.x + c.w / 2, cy = c.y + c.h / 2;
        // Two crossing strokes reaching 4 units from the centre of the box, at least one pixel
        // thick.
        const Vec2 a[2] = {{cx - r, cy - r}, {cx + r, cy + r}},
                   b[2] = {{cx - r, cy + r}, {cx + r, cy - r}};
        _item->polyline(a, ink.pen.colour("text_page_dim"), float(std::max(1.0, 1.5 * _scale)));
        _item->polyline(b, ink.pen.colour("text_page_dim"), float(std::max(1.0, 1.5 * _scale)));
    }
    const Color rule = faded(ink.pen.colour("text_page_text"), 0.22);
    _item->rect(ink.area({15, 64, 450, 1}), rule);
    _item->rect(ink.area({15, 343, 450, 1}), rule);
    // 3.-5. the sides
    paint_side(trade, false);
    paint_side(trade, true);
    // 6. the own side veiled once accepted
    if (trade.own_state == State::ACCEPTED)
        _item->rect(ink.area({15, 100, 193, 204}), faded(ink.pen.colour("page_card"), 0.40));
    // 7. the banner or the status lines
    if (_changed_banner) {
        // The banner takes the place of both status lines, so neither side's state is written
        // while it is up.
        box(BANNER, 5, "page_error_fill", "page_error_edge");
        const RectF dot = ink.area({BANNER.x + 10, BANNER.y + BANNER.h / 2 - 4, 8, 8});
        _item->rounded_box(dot, dot.w / 2, ink.pen.colour("text_page_error"));
        const std::string line = _texts.fill("changed", {trade.partner_name});
        const double cap = ink.pen.cap_height("page_note") / _scale;
        ink.text(BANNER.x + 26, BANNER.y + (BANNER.h - cap) / 2, line, "page_note",
                 "text_page_error");
    } else {
        for (bool partners : {false, true}) {
            const double left = partners ? PARTNER_LEFT : OWN_LEFT;
            const bool accepted =
                (partners ? trade.partner_state : trade.own_state) == State::ACCEPTED;
            if (!accepted) {
                ink.text(left, 325, _texts.text("offering"), "page_note", "text_page_dim");
                continue;
            }
            const double cap = ink.pen.cap_height("page_note") / _scale;
            // Centres a 12 unit mark on the capitals: with a cap height of 8 the text spans 325 to
            // 333 and the mark 323 to 335, both with their middle at 329.
            const RectF mark_rect = ink.area({float(left), float(325 + cap / 2 - 6), 12, 12});
            _item->rounded_box(mark_rect, mark_rect.w / 2, ink.pen.colour("text_page_ok"));
            ink.icon(PageInk::check(),
                     {mark_rect.x + mark_rect.w / 2, mark_rect.y + mark_rect.h / 2}, 10,
                     "text_page_cta", PageInk::CHECK_STROKE);
            ink.text(
                left + 16, 325,
                _texts.fill(partners ? "partner_accepted" : "you_accepted", {trade.partner_name}),
                "page_note", "text_page_ok");
        }
    }
    // 8. the buttons
    if (trade.own_state == State::OFFERING) {
        // A ring around the button shows that the partner has accepted and the trade waits for the
        // own side; it goes under the button for the same reason as the field's ring.
        if (trade.partner_state == State::ACCEPTED)
            box({ACCEPT_BUTTON.x - 2, ACCEPT_BUTTON.y - 2, ACCEPT_BUTTON.w + 4,
                 ACCEPT_BUTTON.h + 4},
                7, "page_gold_ring", "");
        ink.button(ACCEPT_BUTTON, _texts.text("accept"), "page_card_cta", 5);
    } else {
        // Drawn flat once accepted, in step with hit_at, which no longer reports this button then.
        box(ACCEPT_BUTTON, 5, "page_off", "page_button_edge");
        ink.centred(ink.area(ACCEPT_BUTTON), _texts.text("accepted"), "page_card_cta",
                    "text_page_faint");
    }
    box(CANCEL_BUTTON, 5, "page_button", "page_button_edge");
    ink.centred(ink.area(CANCEL_BUTTON), _texts.text("cancel"), "page_card_cta", "text_page_text");
    // 9. the hints
    if (trade.own_state == State::ACCEPTED)
        ink.text(15, 389, _texts.text("accepted_hint"), "page_hint", "text_page_faint");
    else if (!_changed_banner)
        ink.text(15, 389, _texts.text("hint"), "page_hint", "text_page_faint");
    const std::string bag = _texts.text("bag_hint");
    // Right-aligned at 465 by subtracting the measured width, so a longer translation grows to the
    // left.
    ink.text(465 - ink.width(bag, "page_hint"), 389, bag, "page_hint", "text_page_faint");
    // 10. the confirmation card
    if (_confirming) paint_card(trade);
    // 11. the hovered button
    switch (_hovered.kind) {
        case Hit::CLOSE:
            light(CLOSE_BOX, 4);
            break;
        case Hit::ACCEPT:
            light(ACCEPT_BUTTON, 5);
            break;
        case Hit::CANCEL:
            light(CANCEL_BUTTON, 5);
            break;
        case Hit::CONFIRM:
            light(CONFIRM_BUTTON, 5);
            break;
        case Hit::BACK:
            light(BACK_BUTTON, 5);
            break;
        default:
            break;
    }
}
