/*
 * Draws a large map over the world view and turns mouse and key events into panning, zooming and
 * floor changes. What is shown follows from _camera (the tile at the middle of the map area) and
 * _zoom; shift() and point_of() turn these into pixels for blocks, names and the player mark
 * alike. Methods that change the view while the window is open end in paint(), which redraws the
 * three canvas items from scratch, while update() repaints when the minimap's revision has moved
 * on. setup() must run before place(), which sets the scale and corner that both painting and
 * hit_at() measure from.
 */
#include "presentation/ui/tabs/map_window.h"

#include <algorithm>
#include <cmath>

#include "presentation/ui/tabs/minimap_view.h"

using engine::Color;
using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;
using engine::RectF;
using engine::Vec2;

namespace {

// Puts a space between neighbouring characters and raises a to z, so "Rook" gives "R O O K". A
// space in the name gets one on either side, so "Ab C" becomes "A B   C", with a wide gap between
// the words.
std::string spaced_capitals(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (!out.empty()) out += ' ';
        out += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return out;
}

}  // namespace

// The state, pictures, regions and icons are kept as pointers, so they must outlive this window.
// Regions and icons may be null: the places that use them test for it first.
void MapWindow::setup(const Theme& theme, GameState& state, MinimapPictures& pictures,
                      const MapRegions* regions, const HudIcons* icons, HudTextSection texts,
                      engine::CanvasItem& parent) {
    _pen = std::make_unique<ScreenPen>(theme);
    _state = &state;
    _pictures = &pictures;
    _regions = regions;
    _icons = icons;
    _texts = std::move(texts);
    // The frame's dim fill and panel also cover the map area, so the map and the overlay are added
    // after it.
    _frame = &parent.add_child();
    _map = &parent.add_child();
    _overlay = &parent.add_child();
    if (engine::Material* style = pictures.style.material()) {
        // The window takes its own copy of the style's material, because "art" follows this
        // window's zoom. With no material in the style, _material stays null and set_zoom() skips
        // it.
        _material = std::make_unique<engine::Material>(*style);
        _material->set("unseen", theme.colour("well"));
        _material->set("art", float(pictures.style.art_at(k())));
        _map->set_material(_material.get());
    }
    for (engine::CanvasItem* item : {_frame, _map, _overlay}) item->set_visible(false);
}

double MapWindow::k() const {
    return MinimapView::scale_of(_zoom);
}

// _open is set before reset(), since reset() paints only an open window. Opening therefore centres
// on the player again, whatever was panned to before; the zoom is kept.
void MapWindow::open() {
    _open = true;
    for (engine::CanvasItem* item : {_frame, _map, _overlay}) item->set_visible(true);
    reset();
}

void MapWindow::close() {
    _open = false;
    // Without this, a press still held when the window closes would carry on as a drag after it is
    // opened again.
    cancel_drag();
    for (engine::CanvasItem* item : {_frame, _map, _overlay}) item->set_visible(false);
}

// Takes the world view in screen px and centres the window in it. The corner is in interface px: a
// world 1000 px wide at scale 2 is 500 wide, so the corner is at (500 - 436) / 2 = 32.
void MapWindow::place(const RectF& world, double scale) {
    _world = world;
    _pen->scale = scale;
    _corner = {float(std::floor((world.w / scale - WIDTH) / 2)),
               float(std::floor((world.h / scale - HEIGHT) / 2))};
    const RectF area = _pen->rect(_corner.x + MAP.x, _corner.y + MAP.y, MAP.w, MAP.h);
    // The map and overlay items start at the map area's own corner and are clipped to it, so
    // drawing on them leaves out _corner, while drawing on _frame has to add it.
    for (engine::CanvasItem* item : {_map, _overlay}) {
        item->set_position(world.x + area.x, world.y + area.y);
        item->set_clip({0, 0, area.w, area.h});
    }
    _frame->set_position(world.x, world.y);
    if (_open) paint();
}

// A level out of range changes nothing and returns false: from the starting level 1, two steps in
// reach 3 and a third is refused. The camera is untouched, so the middle tile stays in the middle.
bool MapWindow::set_zoom(int level) {
    if (level < MIN_ZOOM || level > MAX_ZOOM) return false;
    _zoom = level;
    // The material's "art" value depends on k(), so it has to be set anew before the repaint.
    if (_material) _material->set("art", float(_pictures->style.art_at(k())));
    if (_open) paint();
    return true;
}

// While the player has no position the camera stays where it is, but an open window is still
// painted.
void MapWindow::reset() {
    if (_state && _state->player.has_position) _camera = _state->player_position();
    if (_open) paint();
}

// Floors are numbered downwards, so going up lowers z and 0 is the top.
bool MapWindow::floor_up() {
    if (_camera.z <= 0) return false;
    --_camera.z;
    if (_open) paint();
    return true;
}

bool MapWindow::floor_down() {
    if (_camera.z >= Minimap::MAX_Z) return false;
    ++_camera.z;
    if (_open) paint();
    return true;
}

std::string MapWindow::hints() const {
    return _texts.text(touch ? "touch_hints" : "hints");
}

// The floor is told relative to GROUND_FLOOR (7): z 5 fills "floor_up" with 2 and z 9 fills
// "floor_down" with 2. With no city near the camera, or no regions at all, the floor text stands
// alone.
std::string MapWindow::place_text() const {
    std::string floor;
    if (_camera.z == GROUND_FLOOR)
        floor = _texts.text("ground_floor");
    else if (_camera.z < GROUND_FLOOR)
        floor = _texts.fill("floor_up", {GROUND_FLOOR - _camera.z});
    else
        floor = _texts.fill("floor_down", {_camera.z - GROUND_FLOOR});
    const MapRegions::Region* city = _regions ? _regions->city_near(_camera) : nullptr;
    return city ? _texts.fill("place", {city->name, floor}) : floor;
}

// The map pixel that falls on the area's top left corner when the middle of the camera's tile is
// at the area's middle. With 4 px a tile, an area 418 px wide and camera x 100 it is 400 + 2 - 209
// = 193. Rounding keeps the origin on a whole pixel.
Vec2 MapWindow::shift() const {
    const double s = k();
    const double w = std::round(MAP.w * _pen->scale), h = std::round(MAP.h * _pen->scale);
    return {float(std::round(_camera.x * s + s / 2 - w / 2)),
            float(std::round(_camera.y * s + s / 2 - h / 2))};
}

// Gives the top left corner of the tile, not its middle; callers that want the middle add k() / 2.
// The point may lie outside the map area.
Vec2 MapWindow::point_of(const Position& p) const {
    const Vec2 sh = shift();
    return {float(std::round(p.x * k() - sh.x)), float(std::round(p.y * k() - sh.y))};
}

// Picks the shortest step count whose bar reaches the least length. With 4 px a tile and a least
// length of 30 px, 5 steps make 20 px and fall short, so 10 steps (40 px) are taken. If none
// reaches it, the last entry is used.
int MapWindow::scale_steps() const {
    const int least = _pen->px(SCALE_BAR_MIN);
    for (int steps : SCALE_STEPS)
        if (steps * k() >= least) return steps;
    return SCALE_STEPS.back();
}

MapWindow::Hit MapWindow::hit_at(Vec2 sp) const {
    // Undoes place(): screen px become interface px from the window's corner. With the world at
    // (0, 0), scale 2 and the corner at (32, 20), a click at (906, 66) becomes (421, 13), the
    // middle of the close button.
    const Vec2 p = {float((sp.x - _world.x) / _pen->scale - _corner.x),
                    float((sp.y - _world.y) / _pen->scale - _corner.y)};
    auto near = [&](Vec2 c, double r) { return std::hypot(p.x - c.x, p.y - c.y) <= r; };
    if (near(CLOSE_CENTRE, CLOSE_RADIUS)) return Hit::CLOSE;
    // The order must match BUTTON_HEIGHTS and the button loop in paint(). The fifth place is the
    // floor number, which is no button, so a click there falls through to the map.
    const Hit buttons[6] = {Hit::ZOOM_IN,  Hit::ZOOM_OUT, Hit::CENTRE,
                            Hit::FLOOR_UP, Hit::NONE,     Hit::FLOOR_DOWN};
    for (size_t i = 0; i < 6; ++i) {
        if (buttons[i] == Hit::NONE) continue;
        const Vec2 c = {float(MAP.x + MAP.w - BUTTON_IN), float(MAP.y + BUTTON_HEIGHTS[i])};
        if (near(c, BUTTON_RADIUS)) return buttons[i];
    }
    // Tested after the buttons because they lie inside the map area; tested first, it would
    // swallow their clicks.
    if (p.x >= MAP.x && p.x < MAP.x + MAP.w && p.y >= MAP.y && p.y < MAP.y + MAP.h) return Hit::MAP;
    return Hit::NONE;
}

void MapWindow::cancel_drag() {
    _pressed = false;
    _dragging = false;
}

// A closed window takes nothing. An open one takes mouse events even outside its panel, but leaves
// keys other than Escape to others.
bool MapWindow::handle(const InputEvent& event) {
    if (!_open) return false;
    const Vec2 p = {event.x, event.y};
    switch (event.type) {
        case InputType::KEY_DOWN:
            if (event.key == "Escape") {
                close();
                return true;
            }
            return false;
        case InputType::MOUSE_DOWN: {
            const Hit hit = hit_at(p);
            // The wheel arrives as a button press. It zooms over the map area alone, yet is taken
            // everywhere while the window is open.
            if (event.button == MouseButton::WHEEL_UP || event.button == MouseButton::WHEEL_DOWN) {
                if (hit == Hit::MAP) event.button == MouseButton::WHEEL_UP ? zoom_in() : zoom_out();
                return true;
            }
            if (event.button != MouseButton::LEFT) return true;
            switch (hit) {
                case Hit::CLOSE:
                    close();
                    break;
                case Hit::ZOOM_IN:
                    zoom_in();
                    break;
                case Hit::ZOOM_OUT:
                    zoom_out();
                    break;
                case Hit::CENTRE:
                    reset();
                    break;
                case Hit::FLOOR_UP:
                    floor_up();
                    break;
                case Hit::FLOOR_DOWN:
                    floor_down();
                    break;
                case Hit::MAP:
                    // A press only arms the drag; the map moves once the pointer has gone
                    // DRAG_START screen px from here, so a click with a slight tremble leaves the
                    // view alone. An offset of (3, 2) is about 3.6 px and does not start it, (3,
                    // 3) is about 4.2 px and does.
                    _pressed = true;
                    _dragging = false;
                    _press = _last = p;
                    break;
                default:
                    break;
            }
            return true;
        }
        case InputType::MOUSE_UP:
            if (event.button == MouseButton::LEFT) cancel_drag();
            return true;
        case InputType::MOUSE_MOTION:
            if (_pressed) {
                if (!_dragging && std::hypot(p.x - _press.x, p.y - _press.y) >= DRAG_START) {
                    _dragging = true;
                    // The drag is measured from the last point before the threshold was crossed,
                    // not from the press, so the map does not jump by the slack already travelled.
                    _reference = _last;
                    _drag_camera = _camera;
                }
                if (_dragging) {
                    // The camera is worked out from the start of the drag each time, not from the
                    // previous motion, so the fractions lost by the cast to whole tiles do not add
                    // up. At 4 px a tile, 10 px to the left moves the camera 2 tiles to higher x.
                    _camera = {_drag_camera.x + int((_reference.x - p.x) / k()),
                               _drag_camera.y + int((_reference.y - p.y) / k()), _drag_camera.z};
                    paint();
                }
                _last = p;
            }
            return true;
        default:
            return true;
    }
}

// Keeps an open map current as the minimap changes, without painting on frames where its revision
// is the same.
void MapWindow::update() {
    if (_open && _state && _state->map.minimap.revision != _painted_revision) paint();
}

void MapWindow::paint_map() {
    _painted_revision = _state->map.minimap.revision;
    _map->clear();
    const float w = float(std::round(MAP.w * _pen->scale)),
                h = float(std::round(MAP.h * _pen->scale));
    // The black ground stays visible wherever a block has no picture.
    _map->rect({0, 0, w, h}, {0, 0, 0, 255});
    const double s = k();
    const Vec2 sh = shift();
    // Starts at the corner of the block holding the area's top left tile. That corner usually lies
    // outside the area, and the item's clip cuts off the surplus. Rounding down, not towards zero,
    // also finds the right tile when the shift is negative.
    const Position first =
        Minimap::corner_of({int(std::floor(sh.x / s)), int(std::floor(sh.y / s)), _camera.z});
    const float side = float(Minimap::BLOCK_SIZE * s);
    for (int y = first.y; y * s - sh.y < h; y += Minimap::BLOCK_SIZE)
        for (int x = first.x; x * s - sh.x < w; x += Minimap::BLOCK_SIZE) {
            engine::Texture* picture = _pictures->picture_of({x, y, _camera.z});
            if (!picture) continue;
            const engine::Rect b = MinimapPictures::BLOCK;
            _map->texture_rect(*picture, {float(x * s - sh.x), float(y * s - sh.y), side, side},
                               {float(b.x), float(b.y), float(b.w), float(b.h)});
        }
}

// Writes text on the overlay with its middle at (cx, cy), judging height by the capitals.
void MapWindow::label(double cx, double cy, const std::string& text, std::string_view role,
                      std::string_view ink) {
    ScreenPen& pen = *_pen;
    const double left = cx - pen.text_width(text, role) / 2;
    const int top = int(std::round(cy - pen.cap_height(role) / 2.0));
    // At least 1, because the loops below step by this amount and would never end with 0.
    const int o = std::max(1, pen.px(1));
    // The shadow ring around the letters: eight copies one step out in each direction.
    for (int dy = -o; dy <= o; dy += o)
        for (int dx = -o; dx <= o; dx += o)
            if (dx || dy)
                pen.write(*_overlay, left + dx, top + dy, text, role, pen.colour("text_shadow"));
    pen.write(*_overlay, left, top, text, role, pen.colour(ink));
}

void MapWindow::label_regions(const std::vector<RectF>& kept) {
    if (!_regions) return;
    ScreenPen& pen = *_pen;
    const double s = pen.scale;
    const RectF area = {0, 0, float(MAP.w * s), float(MAP.h * s)};
    std::vector<const MapRegions::Region*> regions = _regions->on_floor(_camera.z);
    // Names placed earlier keep later ones out, so this order decides who wins a crowded spot:
    // cities, then other areas, then waters. The stable sort keeps the given order within each
    // kind.
    auto rank = [](const MapRegions::Region* r) { return r->kind == "city" ? 0 : r->kind == "water" ? 2 : 1; };
    std::stable_sort(regions.begin(), regions.end(),
                     [&](const MapRegions::Region* a, const MapRegions::Region* b) { return rank(a) < rank(b); });
    _labels.clear();
    // Starting from the kept boxes lets one overlap test cover both the fixed marks and the names
    // already placed. Boxes that merely touch do not count as overlapping.
    std::vector<RectF> taken = kept;
    auto overlaps = [](const RectF& a, const RectF& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    for (const MapRegions::Region* region : regions) {
        const bool city = region->kind == "city";
        const std::string text = city ? spaced_capitals(region->name) : region->name;
        const std::string_view role = city ? "map_city" : "list_title";
        const Vec2 at = point_of(region->at);
        // The letters with their outline and a little air: the box no other name may enter.
        const float air = float(3 * s);
        // The box height is also the unit of the shifts tried below: at 20 px high a name is tried
        // in place, then 20 up, 20 down, 30 up, 30 down, 40 up and 40 down. If none is free, the
        // name is left out.
        const float w = float(pen.text_width(text, role)) + 2 * air, h = float(pen.cap_height(role)) + 2 * air;
        // At its name point, else a little above or below it, nearest first: never cut by the
        // area's edge.
        for (const float dy : {0.0f, -h, h, -1.5f * h, 1.5f * h, -2 * h, 2 * h}) {
            const RectF box = {at.x - w / 2, at.y + dy - h / 2, w, h};
            const bool inside = box.x >= 0 && box.y >= 0 && box.x + box.w <= area.w && box.y + box.h <= area.h;
            if (!inside || std::any_of(taken.begin(), taken.end(), [&](const RectF& t) { return overlaps(box, t); }))
                continue;
            taken.push_back(box);
            // The name is recorded as the region has it, not in the spaced capitals drawn for a
            // city.
            _labels.emplace_back(region->name, box);
            label(at.x, at.y + dy, text, role,
                  city ? "gold_light" : region->kind == "water" ? "text_map_water" : "text_map_area");
            break;
        }
    }
}

void MapWindow::paint() {
    if (!_pen || !_state) return;
    ScreenPen& pen = *_pen;
    const double s = pen.scale;
    _frame->clear();
    _frame->rect({0, 0, _world.w, _world.h}, DIM);
    pen.panel(*_frame, _corner.x, _corner.y, WIDTH, HEIGHT);  // interface px: the pen scales it
    // Gives the top for text whose capitals should be centred on a height in the window, so roles
    // of different sizes line up. With the corner at 20, middle 13, scale 2 and capitals 14 px
    // high it is 33 * 2 - 7 = 59.
    auto line_top = [&](double middle, std::string_view role) {
        return int(std::round((_corner.y + middle) * s - pen.cap_height(role) / 2.0));
    };
    pen.write(*_frame, (_corner.x + PAD + 1) * s, line_top(TITLE_MIDDLE, "map_title"),
              _texts.text("title"), "map_title", pen.colour("gold_light"));
    const std::string place = place_text();
    pen.write(*_frame, (_corner.x + PLACE_MIDDLE_X) * s - pen.text_width(place, "option") / 2,
              line_top(TITLE_MIDDLE, "option"), place, "option", pen.colour("text_option"));
    const Vec2 close = {float((_corner.x + CLOSE_CENTRE.x) * s),
                        float((_corner.y + CLOSE_CENTRE.y) * s)};
    const float cr = float(CLOSE_RADIUS * s);
    _frame->arc(close, cr + float(pen.line_width()), 0, 6.2832f, pen.colour("groove_dark"), 0);
    _frame->arc(close, cr, 0, 6.2832f, pen.colour("pill"), 0);
    _frame->arc(close, cr - float(pen.line_width()), 0, 6.2832f, pen.colour("gold"),
                float(pen.line_width()));
    const float x = cr * 0.4f;
    const Vec2 a[2] = {{close.x - x, close.y - x}, {close.x + x, close.y + x}};
    const Vec2 b[2] = {{close.x - x, close.y + x}, {close.x + x, close.y - x}};
    _frame->polyline(a, pen.colour("gold_light"), float(pen.line_width() * 1.5));
    _frame->polyline(b, pen.colour("gold_light"), float(pen.line_width() * 1.5));
    const RectF area = pen.rect(_corner.x + MAP.x, _corner.y + MAP.y, MAP.w, MAP.h);
    // The edge is drawn one line width outside the area, where the map item's black ground cannot
    // cover it.
    ScreenPen::frame(*_frame,
                     {area.x - pen.line_width(), area.y - pen.line_width(),
                      area.w + 2 * pen.line_width(), area.h + 2 * pen.line_width()},
                     pen.colour("well_edge"), pen.line_width());
    pen.write(*_frame, (_corner.x + PAD + 1) * s, line_top(HINT_MIDDLE, "chat"), hints(), "chat",
              pen.colour("text_option_off"));
    paint_map();

    // The overlay, in the map area's own px.
    _overlay->clear();
    const double ks = k();
    const int steps = scale_steps();
    const float bar = float(steps * ks), lw = float(pen.line_width());
    const float by = float(area.h - 15 * s), bx = float(SCALE_BAR * s);
    // The mark is shown only on the player's own floor. The same test decides whether room is kept
    // for it, so names may use that room on other floors.
    const bool player_here = _state->player.has_position && _state->player_position().z == _camera.z;
    // What the region names leave free: the player's ring and cross, the compass, the button
    // column and the scale bar with its text.
    std::vector<RectF> kept;
    if (player_here) {
        const Vec2 p = point_of(_state->player_position());
        const float reach = float((PLAYER_RING + 2) * s);
        kept.push_back({float(p.x + ks / 2) - reach, float(p.y + ks / 2) - reach, 2 * reach, 2 * reach});
    }
    // At scale 1 this spans y 4 to 34, which takes in the letter at 13 and the arrow down to 30.
    kept.push_back({float((COMPASS.x - 9) * s), float((COMPASS.y - 9) * s), float(18 * s), float(30 * s)});
    // Runs from the top of the area to just below the last button and out to the right edge: at
    // scale 1, x 386 to 418 and y 0 to 166.
    kept.push_back({float((MAP.w - BUTTON_IN - BUTTON_RADIUS - 3) * s), 0,
                    float((BUTTON_IN + BUTTON_RADIUS + 3) * s),
                    float((BUTTON_HEIGHTS.back() + BUTTON_RADIUS + 3) * s)});
    kept.push_back({0, float(by - 10 * s),
                    float(bx + bar + 8 * s + pen.text_width(_texts.fill("steps", {steps}), "small")), float(20 * s)});
    label_regions(kept);
    if (player_here) {
        const Vec2 p = point_of(_state->player_position());
        const Vec2 c = {float(p.x + ks / 2), float(p.y + ks / 2)};
        const float r = float(PLAYER_RING * s);
        _overlay->arc(c, r, 0, 6.2832f, pen.colour("groove_dark"), float(pen.line_width() * 3));
        _overlay->arc(c, r, 0, 6.2832f, pen.colour("gold_light"), float(pen.line_width() * 1.5));
        // The cross keeps its size in screen px while the ring grows with the scale. Each white
        // bar is 2 px shorter and thinner than its black one, which leaves a 1 px outline.
        const float l = std::floor(c.x - 7), t = std::floor(c.y - 7);
        _overlay->rect({l + 6, t + 2, 4, 12}, {0, 0, 0, 255});
        _overlay->rect({l + 2, t + 6, 12, 4}, {0, 0, 0, 255});
        _overlay->rect({l + 7, t + 3, 2, 10}, {255, 255, 255, 255});
        _overlay->rect({l + 3, t + 7, 10, 2}, {255, 255, 255, 255});
    }
    // The compass.
    const Vec2 compass = {float(COMPASS.x * s), float(COMPASS.y * s)};
    label(compass.x, compass.y, "N", "map_title", "gold_light");
    const Vec2 arrow[3] = {{compass.x, compass.y + float(8 * s)},
                           {compass.x + float(5 * s), compass.y + float(17 * s)},
                           {compass.x - float(5 * s), compass.y + float(17 * s)}};
    const Color gold = pen.colour("gold_light");
    _overlay->polygon(arrow, std::span<const Color>(&gold, 1));
    const Vec2 rim[3] = {arrow[0], arrow[1], arrow[2]};
    _overlay->polyline(rim, pen.colour("groove_dark"), float(pen.line_width()), true);
    // The scale bar.
    _overlay->rect({bx - lw, by - lw - lw, bar + 2 * lw, 2 * lw + 2 * lw},
                   pen.colour("groove_dark"));
    _overlay->rect({bx, by - lw, bar, 2 * lw}, gold);
    // label() centres its text, so half the text's width is added to make it begin 5 interface px
    // after the bar.
    label(bx + bar + 5 * s + pen.text_width(_texts.fill("steps", {steps}), "small") / 2, by,
          _texts.fill("steps", {steps}), "small", "text_option");
    // The buttons.
    for (size_t i = 0; i < BUTTON_HEIGHTS.size(); ++i) {
        const Vec2 c = {float((MAP.w - BUTTON_IN) * s), float(BUTTON_HEIGHTS[i] * s)};
        // The fifth place shows the camera's z itself, not the floor counted from the ground as in
        // place_text().
        if (i == 4) {
            label(c.x, c.y, std::to_string(_camera.z), "map_title", "gold_light");
            continue;
        }
        const float r = float(BUTTON_RADIUS * s);
        _overlay->arc(c, r + lw, 0, 6.2832f, pen.colour("groove_dark"), 0);
        _overlay->arc(c, r, 0, 6.2832f, pen.colour("pill"), 0);
        _overlay->arc(c, r - lw, 0, 6.2832f, pen.colour("gold"), lw);
        if (i < 3 && _icons) {
            if (const engine::Image* icon = _icons->texture_of(ZOOM_ICONS[i])) {
                // The texture is made at the first painting and reused afterwards. The key is the
                // image's address, so the icon images must stay in place as long as this window is
                // used.
                auto& t = _icon_textures[icon];
                if (!t) t = engine::Texture::from_image(*icon);
                _overlay->whole_texture(
                    *t, HudIcons::centred(icon->width(), 16, {float(c.x / s), float(c.y / s)}, s));
            }
        } else {
            // The sign turns the triangle: -1 for the floor up button puts the tip above the
            // middle, since y grows downwards, and 1 puts it below.
            const float d = float(5 * s), up = i == 3 ? -1.0f : 1.0f;
            const Vec2 tri[3] = {{c.x, c.y + up * d},
                                 {c.x + d, c.y - up * d * 0.6f},
                                 {c.x - d, c.y - up * d * 0.6f}};
            _overlay->polygon(tri, std::span<const Color>(&gold, 1));
        }
    }
}
