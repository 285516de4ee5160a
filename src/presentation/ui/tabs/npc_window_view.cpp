/*
 * Runs the modal NPC window: it keeps a copy of the announced window, tracks page, scroll,
 * selection and count, and repaints its canvas item as these change. setup comes before place,
 * since place hands the scale to the pen made there. open then shows the window, handle turns
 * clicks and keys into calls such as show_page and set_count, and choose passes page, entry index
 * and count to the NpcAction. Painting and hit testing share the same rectangles in interface px
 * from _corner, so what is drawn and what reacts stay together.
 */
#include "presentation/ui/tabs/npc_window_view.h"

#include <algorithm>
#include <cmath>

#include "engine/key_names.h"
#include "engine/resize.h"
#include "presentation/ui/window_chrome.h"

using engine::Color;
using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;
using engine::RectF;
using engine::Vec2;
using Kind = NpcWindow::Kind;

namespace {

// The right and bottom edges are left out, so a point on the border of two touching rectangles
// belongs to just one of them.
bool inside(const RectF& r, Vec2 p) {
    return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h;
}

}  // namespace

// The pictures and the parent's child item are held by plain pointer, so both must outlive the
// view. The item stays hidden until open shows it.
void NpcWindowView::setup(const Theme& theme, const ItemPictures& pictures, HudTextSection texts,
                          engine::CanvasItem& parent) {
    _pen = std::make_unique<ScreenPen>(theme);
    _pictures = &pictures;
    _texts = std::move(texts);
    _item = &parent.add_child();
    _item->set_visible(false);
}

// The page number is clamped on reading, so the result is null only without a window or without
// pages.
const NpcWindow::Page* NpcWindowView::shown_page() const {
    if (!_window || _window->pages.empty()) return nullptr;
    return &_window->pages[size_t(std::clamp(_page, 0, int(_window->pages.size()) - 1))];
}

int NpcWindowView::entries() const {
    const NpcWindow::Page* page = shown_page();
    return page ? int(page->entries.size()) : 0;
}

bool NpcWindowView::counting() const {
    return _window && (_window->kind == Kind::SHOP || _window->kind == Kind::BANK);
}

// The upper limit for the count. A bank's first page is limited by the money carried, its other
// pages by the balance. A negative amount counts as 0, which keeps the range in set_count valid.
int64_t NpcWindowView::most() const {
    if (!counting()) return 0;
    if (_window->kind == Kind::SHOP) return NpcAction::MAX_SHOP_COUNT;
    return std::max<int64_t>(0, _page == 0 ? _window->money : _window->balance);
}

int64_t NpcWindowView::step() const { return _window && _window->kind == Kind::BANK ? BANK_STEP : 1; }

// Needs a selected entry and, where a count applies, one from 1 to most(). A bank page with
// nothing to move has a limit of 0 and so can't be chosen from.
bool NpcWindowView::choosable() const {
    if (_selected < 0 || _selected >= entries()) return false;
    return !counting() || (_count >= 1 && _count <= most());
}

// Serves both a new window and an update of the one already open. An update from the same NPC
// keeps page, scroll and selection where they still fit, so the player doesn't lose their place
// after a trade.
void NpcWindowView::open(const NpcWindow& window) {
    // Decided before the copy below, because _window points into _shown_window and would already
    // show the new id afterwards.
    const bool refresh = _open && _window && _window->npc_id == window.npc_id;
    _shown_window = window;
    _window = &*_shown_window;
    if (!refresh) {
        _pictures_cache.clear();
        _page = 0;
        _scroll = 0;
        _selected = -1;
        _count = window.kind == Kind::BANK ? 0 : 1;
        _fresh_count = true;
    } else if (window.kind == Kind::BANK) {
        _count = 0;
        _fresh_count = true;
    }
    // The page is settled first because entries() depends on it. If an update shrinks the page to
    // 5 entries, a selection of 6 is dropped and the scroll returns to 0.
    _page = window.pages.empty() ? 0 : std::clamp(_page, 0, int(window.pages.size()) - 1);
    if (_selected >= entries()) _selected = -1;
    _scroll = std::clamp(_scroll, 0, std::max(entries() - ROWS, 0));
    // Must be set before paint(), which draws nothing for a closed window.
    _open = true;
    if (_item) _item->set_visible(true);
    paint();
}

void NpcWindowView::on_closed(uint32_t npc_id) {
    if (_open && _window && _window->npc_id == npc_id) close();
}

// Only hides the item. The kept window stays in place, so other methods rely on _open, not on
// _window, to tell whether it is showing.
void NpcWindowView::close() {
    _open = false;
    if (_item) _item->set_visible(false);
}

// Centres the window, rounding the corner down to whole interface px. With a screen 1280 wide at
// scale 2 the corner is at (640 - 300) / 2 = 170.
void NpcWindowView::place(Vec2 screen, double scale) {
    _screen = screen;
    if (_pen) _pen->scale = scale;
    _corner = {float(std::floor((screen.x / scale - WIDTH) / 2)),
               float(std::floor((screen.y / scale - HEIGHT) / 2))};
    // Cached pictures were resized for the previous scale, so they have to be made again.
    _pictures_cache.clear();
    paint();
}

// A window with NPC id 0 is exempt from the reach check and stays until it is closed some other
// way.
void NpcWindowView::update() {
    if (!_open || !_window || !_npc || _window->npc_id == 0) return;
    if (!_npc->window_in_reach(_window->npc_id)) close();
}

// The one path for steps, digits and Backspace, so the count stays between 0 and most(). At a bank
// with 1000 carried, a step up from 950 gives 1000, and a step down from 50 gives 0. It also ends
// the fresh state, so later digits are appended.
void NpcWindowView::set_count(int64_t count) {
    _count = std::clamp<int64_t>(count, 0, most());
    _fresh_count = false;
    paint();
}

void NpcWindowView::show_page(int page) {
    // The page already shown is ignored too, so clicking its tab keeps the selection and the
    // count.
    if (!_window || page == _page || page < 0 || page >= int(_window->pages.size())) return;
    _page = page;
    _scroll = 0;
    _selected = -1;
    // A bank's limit differs by page, so a count typed on one page isn't carried to the next. A
    // shop keeps its count.
    if (_window->kind == Kind::BANK) {
        _count = 0;
        _fresh_count = true;
    }
    paint();
}

// Checks choosable() itself, because Enter and a click on the greyed button both arrive here. The
// window stays open afterwards.
void NpcWindowView::choose() {
    if (!choosable() || !_npc) return;
    _npc->choose(_page, _selected, _count);
}

void NpcWindowView::type_digit(int digit) {
    if (!counting()) return;
    if (_fresh_count) {
        set_count(digit);
        return;
    }
    // Stops before the multiplication can pass the limit by far or overflow. With a limit of 250,
    // a 3 typed after 30 is ignored, while after 25 it makes 253, which set_count cuts to 250.
    if (_count > most() / 10) return;
    set_count(_count * 10 + digit);
}

// With nothing selected, either arrow picks the first entry. After that the selection stops at
// both ends and doesn't wrap.
void NpcWindowView::select_by_key(int delta) {
    const int n = entries();
    if (n == 0) return;
    _selected = _selected < 0 ? 0 : std::clamp(_selected + delta, 0, n - 1);
    // Scrolls just far enough to keep the selection among the 7 visible rows: selecting entry 9
    // from scroll 0 gives scroll 3, which shows entries 3 to 9.
    _scroll = std::clamp(_scroll, _selected - (ROWS - 1), _selected);
    paint();
}

// Tabs are as wide as their names, so a tab's left edge comes from adding up those before it. The
// pen measures text in screen px, hence the division by the scale. page must be a valid index.
RectF NpcWindowView::tab_rect(int page) {
    double x = TAB_X;
    for (int i = 0; i < page; ++i)
        x += _pen->text_width(_window->pages[size_t(i)].name, "list_title") / _pen->scale + 2 * TAB_PAD + TAB_GAP;
    const double w = _pen->text_width(_window->pages[size_t(page)].name, "list_title") / _pen->scale + 2 * TAB_PAD;
    return {float(x), float(TAB_Y), float(w), float(TAB_HEIGHT)};
}

// Converts the screen point to interface px from the window's corner, then tests the controls in
// turn. The count controls react only where a count is used.
NpcWindowView::HitAt NpcWindowView::hit_at(Vec2 screen_point) {
    if (!_window || !_pen) return {};
    const Vec2 p = {float(screen_point.x / _pen->scale - _corner.x),
                    float(screen_point.y / _pen->scale - _corner.y)};
    if (inside(WindowChrome::close_rect(WIDTH), p)) return {Hit::CLOSE, 0};
    if (inside(BUTTON, p)) return {Hit::ACTION, 0};
    if (counting()) {
        if (inside(MINUS, p)) return {Hit::MINUS, 0};
        if (inside(PLUS, p)) return {Hit::PLUS, 0};
        if (inside(FIELD, p)) return {Hit::FIELD, 0};
    }
    for (int i = 0; i < int(_window->pages.size()); ++i)
        if (inside(tab_rect(i), p)) return {Hit::TAB, i};
    if (inside(LIST, p)) {
        // At scroll 3, a point at y 100 gives (100 - 63) / 18, so row 2 and entry 5. Rounding down
        // matters on the line above the first row, where the result is -1 and is rejected below.
        const int k = int(std::floor((p.y - (LIST.y + 1)) / ROW_HEIGHT));
        // A row ends at x 281, where the scroll bar's track begins, so a click on the track
        // selects nothing.
        const RectF row = {LIST.x + 1, float(LIST.y + 1 + k * ROW_HEIGHT), 266, float(ROW_HEIGHT)};
        if (k >= 0 && k < ROWS && _scroll + k < entries() && inside(row, p)) return {Hit::ROW, _scroll + k};
    }
    return {};
}

// While open the window takes whatever event it gets, even those it has no use for, so nothing
// behind it reacts. When closed it lets them pass.
bool NpcWindowView::handle(const InputEvent& event) {
    if (!_open) return false;
    switch (event.type) {
        case InputType::MOUSE_DOWN: {
            // Wheel turns are handled as button presses and move the list one row each, only with
            // the pointer over it.
            if (event.button == MouseButton::WHEEL_UP || event.button == MouseButton::WHEEL_DOWN) {
                const Vec2 p = {float(event.x / _pen->scale - _corner.x),
                                float(event.y / _pen->scale - _corner.y)};
                if (inside(LIST, p)) {
                    _scroll = std::clamp(_scroll + (event.button == MouseButton::WHEEL_DOWN ? 1 : -1), 0,
                                         std::max(entries() - ROWS, 0));
                    paint();
                }
                return true;
            }
            if (event.button != MouseButton::LEFT) return true;
            const HitAt hit = hit_at({event.x, event.y});
            switch (hit.hit) {
                case Hit::CLOSE: close(); break;
                case Hit::ACTION: choose(); break;
                case Hit::TAB: show_page(hit.index); break;
                case Hit::ROW:
                    _selected = hit.index;
                    paint();
                    break;
                case Hit::MINUS: set_count(_count - step()); break;
                case Hit::PLUS: set_count(_count + step()); break;
                default: break;
            }
            return true;
        }
        case InputType::KEY_DOWN: {
            const std::string& key = event.key;
            if (key == "Escape") close();
            else if (key == "Enter" || key == "Kp Enter") choose();
            else if (key == "Up") select_by_key(-1);
            else if (key == "Down") select_by_key(1);
            else if (key == "Backspace" && counting()) set_count(_count / 10);
            else if (const int d = engine::KeyNames::digit_of(key); d >= 0)
                type_digit(d);
            return true;
        }
        case InputType::KEY_UP:
        case InputType::TEXT:
        case InputType::MOUSE_UP:
        case InputType::MOUSE_MOTION:
        case InputType::WHEEL:
            return true;
        default:
            return true;
    }
}

// A price of zero or less reads as free.
std::string NpcWindowView::price_text(int64_t price) const {
    return price > 0 ? _texts.fill("price", {ScreenPen::thousands(uint64_t(price))}) : _texts.text("free");
}

std::string NpcWindowView::button_label() const {
    if (!_window) return "";
    switch (_window->kind) {
        case Kind::TRAVEL: return _texts.text("travel");
        case Kind::SERVICE: return _texts.text("accept");
        // Shops and banks use the page's own name as the button's label, so it changes with the
        // tab.
        default: {
            const NpcWindow::Page* page = shown_page();
            return page ? page->name : "";
        }
    }
}

// A bank shows its balance whatever is selected. Elsewhere the line is empty until an entry is
// selected; a shop then shows the total, so 4 at a price of 250 give 1000, and other kinds show
// the entry's price.
std::string NpcWindowView::footer_line() const {
    if (!_window) return "";
    if (_window->kind == Kind::BANK)
        return _texts.fill("balance", {ScreenPen::thousands(uint64_t(std::max<int64_t>(0, _window->balance)))});
    const NpcWindow::Page* page = shown_page();
    if (!page || _selected < 0 || _selected >= int(page->entries.size())) return "";
    const int64_t price = page->entries[size_t(_selected)].price;
    if (_window->kind == Kind::SHOP)
        return _texts.fill("total", {ScreenPen::thousands(uint64_t(std::max<int64_t>(0, price) * _count))});
    return price_text(price);
}

// Redraws everything from the current state. The item is cleared before the check for a closed
// window, so no old drawing stays behind.
void NpcWindowView::paint() {
    if (!_item || !_pen) return;
    _item->clear();
    if (!_window || !_open) return;
    ScreenPen& pen = *_pen;
    const double s = pen.scale;
    auto at = [&](const RectF& r) {
        return pen.rect(_corner.x + r.x, _corner.y + r.y, r.w, r.h);
    };
    WindowChrome::draw_window(*_item, pen, _screen, _corner, {float(WIDTH), float(HEIGHT)}, _window->title);
    for (int i = 0; i < int(_window->pages.size()); ++i) {
        const bool shown = i == _page;
        const RectF r = at(tab_rect(i));
        pen.round_box(*_item, r, shown ? "tab_active" : "tab", shown ? "tab_active_edge" : "tab_edge", pen.px(3));
        const std::string& name = _window->pages[size_t(i)].name;
        const double w = pen.text_width(name, "list_title");
        pen.write(*_item, r.x + (r.w - w) / 2, int(r.y + (r.h - pen.cap_height("list_title")) / 2), name,
                  "list_title", pen.colour(shown ? "text_tab_active" : "text_tab"));
    }
    const RectF well = at(LIST);
    pen.round_box(*_item, well, "well", "well_edge", pen.px(3));
    const NpcWindow::Page* page = shown_page();
    if (!page || page->entries.empty()) {
        const std::string nothing = _texts.text("nothing");
        pen.write(*_item, well.x + (well.w - pen.text_width(nothing, "label")) / 2,
                  int(well.y + (well.h - pen.cap_height("label")) / 2), nothing, "label",
                  pen.colour("text_option_off"));
    } else {
        const int n = int(page->entries.size());
        for (int k = 0; k < ROWS && _scroll + k < n; ++k) {
            const int index = _scroll + k;
            const NpcWindow::Entry& entry = page->entries[size_t(index)];
            const RectF row = at({LIST.x + 1, float(LIST.y + 1 + k * ROW_HEIGHT), 266, float(ROW_HEIGHT)});
            const bool chosen = index == _selected;
            if (chosen) pen.round_box(*_item, row, "tab_active", "gold_light", pen.px(3));
            if (entry.item && _pictures) {
                auto cached = _pictures_cache.find(entry.item->id);
                // An item without a picture is cached as a null texture, so the lookup isn't
                // repeated on each repaint.
                if (cached == _pictures_cache.end()) {
                    std::unique_ptr<engine::Texture> texture;
                    if (const engine::Image* picture = _pictures->picture_of(entry.item->id, 1, 0)) {
                        const int side = std::max(1, pen.px(14));
                        texture = engine::Texture::from_image(engine::Resize::lanczos3(
                            picture->converted(engine::PixelFormat::RGBA8), side, side));
                    }
                    cached = _pictures_cache.emplace(entry.item->id, std::move(texture)).first;
                }
                if (cached->second) {
                    const float side = float(cached->second->width());
                    _item->whole_texture(*cached->second,
                                         {float(std::round(row.x + 5 * s)),
                                          float(std::round(row.y + (row.h - side) / 2)), side, side});
                }
            }
            pen.write(*_item, row.x + 24 * s, int(row.y + (row.h - pen.cap_height("list_name")) / 2), entry.name,
                      "list_name", pen.colour(chosen ? "text_name" : "text_option"));
            const std::string price = price_text(entry.price);
            pen.write(*_item, row.x + row.w - 5 * s - pen.text_width(price, "small"),
                      int(row.y + (row.h - pen.cap_height("small")) / 2), price, "small",
                      pen.colour(chosen ? "gold_light" : "text_legend"));
        }
        // A bar appears only when entries overflow the list, which also keeps the division by n -
        // ROWS away from zero. With 14 entries the thumb is half the track and reaches its end at
        // scroll 7.
        if (n > ROWS) {
            const RectF track = {float(well.x + well.w - 2 * s - 3 * s), float(well.y + 2 * s), float(3 * s),
                                 float(well.h - 4 * s)};
            _item->rect(track, pen.colour("groove_dark"));
            const float thumb = track.h * ROWS / n;
            _item->rect({track.x, track.y + (track.h - thumb) * _scroll / (n - ROWS), track.w, thumb},
                        pen.colour("gold"));
        }
    }
    const std::string gold =
        _texts.fill("gold", {ScreenPen::thousands(uint64_t(std::max<int64_t>(0, _window->money)))});
    pen.write(*_item, (_corner.x + 14) * s, pen.px(_corner.y + 199), gold, "label", pen.colour("text_legend"));
    const std::string second = footer_line();
    if (!second.empty())
        pen.write(*_item, (_corner.x + 14) * s, pen.px(_corner.y + 212), second, "label", pen.colour("text_option"));
    if (counting()) {
        for (const RectF& step_rect : {MINUS, PLUS}) {
            const RectF r = at(step_rect);
            pen.round_box(*_item, r, "box", "box_edge", int(r.h / 2));
            const float cx = r.x + r.w / 2, cy = r.y + r.h / 2, reach = r.w * 0.22f;
            const float width = float(pen.line_width() * 1.5);
            const Vec2 across[2] = {{cx - reach, cy}, {cx + reach, cy}};
            _item->polyline(across, pen.colour("text_tab"), width);
            // Both boxes get the horizontal stroke; the upright one that makes a plus is added
            // only for the box at PLUS's x.
            if (step_rect.x == PLUS.x) {
                const Vec2 down[2] = {{cx, cy - reach}, {cx, cy + reach}};
                _item->polyline(down, pen.colour("text_tab"), width);
            }
        }
        const RectF field = at(FIELD);
        pen.round_box(*_item, field, "input", "input_edge", pen.px(2));
        const std::string number = ScreenPen::thousands(uint64_t(_count));
        pen.write(*_item, field.x + field.w - 4 * s - pen.text_width(number, "list_title"),
                  int(field.y + (field.h - pen.cap_height("list_title")) / 2), number, "list_title",
                  pen.colour("text_name"));
    }
    // The same test that choose() applies, so the button looks active exactly when pressing it
    // would act.
    const bool on = choosable();
    WindowChrome::draw_button(*_item, pen, at(BUTTON), button_label(), on ? "tab_active" : "pill",
                              on ? "gold" : "box_edge", on ? "text_name" : "text_option_off");
}
