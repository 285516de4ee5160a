/*
 * Keeps a camera tile and a zoom level, and paints the block pictures around that tile into a
 * square with a cross for the player. setup must run before place, which uses the pen and canvas
 * items made there; update then follows the player each frame, and handle turns pointer events
 * into zooming, floor changes, drags and walks. Painting and clicking share the geometry of
 * map_rect and overflow, so a change to one of these moves both.
 */
#include "presentation/ui/tabs/minimap_view.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/text.h"
#include "platform/settings_file.h"
#include "presentation/ui/tabs/tab_kit.h"

using engine::Color;
using engine::InputEvent;
using engine::InputType;
using engine::MouseButton;
using engine::RectF;
using engine::Vec2;

namespace {
// Each ink bar is its outline bar inset by 1 px, which leaves a black rim. The ink covers px 7 and
// 8 of the mark, and CROSS_CENTRE puts the first of them on the tile's point.
constexpr engine::Rect CROSS_OUTLINE[2] = {{6, 2, 4, 12}, {2, 6, 12, 4}};
constexpr engine::Rect CROSS_INK[2] = {{7, 3, 2, 10}, {3, 7, 10, 2}};
constexpr int CROSS_CENTRE = 7;
}  // namespace

// Level 0 is 1 px per tile, 3 is 8 px, and -5 is 1/32 px, so 32 tiles share a pixel.
double MinimapView::scale_of(int level) { return std::ldexp(1.0, level); }

// The width rounds down and the height up. A side of 100 at scale 8 is 12.5 tiles, giving w 12 and
// h 13, with the corner 5 tiles left of the camera and 6 above it.
MinimapView::TileRect MinimapView::map_rect(int side, Position camera, double scale) {
    const double tiles = side / scale;
    const int w = int(tiles), h = int(std::ceil(tiles));
    return {camera.x - (w - 1) / 2, camera.y - (h - 1) / 2, w, h};
}

// Half of what the whole tiles exceed the square by, negative where they fall short. For 12 x 13
// tiles at scale 8 in 100 px, that is (96 - 100) / 2 = -2 across and (104 - 100) / 2 = 2 down.
Vec2 MinimapView::overflow(int side, const TileRect& rect, double scale) {
    return {float(int(int(rect.w * scale) - side) / 2), float(int(int(rect.h * scale) - side) / 2)};
}

// Gives the middle of a tile in px from the square's corner. In the same 100 px example the
// camera's tile is at 5 * 8 + 2 + 4 = 46 across and 6 * 8 - 2 + 4 = 50 down. Below scale 2 the
// half tile is 0.
Vec2 MinimapView::tile_point(Position position, int side, Position camera, double scale) {
    const TileRect r = map_rect(side, camera, scale);
    const Vec2 o = overflow(side, r, scale);
    const float half = float(int(scale) / 2);
    return {float(int((position.x - r.x) * scale)) - o.x + half,
            float(int((position.y - r.y) * scale)) - o.y + half};
}

// The inverse of tile_point: 46 px across gives (46 - 2) / 8 = 5.5, floored to 5, which is the
// camera's column again. The floor is the camera's, as a point carries none.
Position MinimapView::tile_position(Vec2 point, int side, Position camera, double scale) {
    const TileRect r = map_rect(side, camera, scale);
    const Vec2 o = overflow(side, r, scale);
    // Rounded toward minus infinity: a point left of the overflow lies in the tile before.
    return {int(std::floor((point.x + o.x) / scale)) + r.x,
            int(std::floor((point.y + o.y) / scale)) + r.y, camera.z};
}

// The state, pictures and canvas items are kept as plain pointers, so they must outlive their use
// here.
void MinimapView::setup(GameState& state, MinimapPictures& pictures, const Theme& theme,
                        engine::CanvasItem& parent) {
    _state = &state;
    _pictures = &pictures;
    _pen = std::make_unique<ScreenPen>(theme);
    _map = &parent.add_child();
    _marks = &parent.add_child();
    _north = &parent.add_child();
    // The view sets art on its own material, so its zoom does not touch the one held by the style.
    if (engine::Material* style = pictures.style.material())
        _material = std::make_unique<engine::Material>(*style);
    if (_material) {
        // A zoom set before setup found no material to update, so art is set from the stored level
        // here.
        _material->set("art", float(pictures.style.art_at(scale_of(_zoom))));
        _map->set_material(_material.get());
    }
}

void MinimapView::place(const engine::Json& minimap, double scale) {
    _frame_scale = scale;
    _pen->scale = scale;
    const RectF map = TabKit::rect(minimap["map"]);
    // The layout's map width alone sets the side; its height is not used.
    _side = _pen->px(map.w);
    _map_area = {float(_pen->px(map.x)), float(_pen->px(map.y)), float(_side), float(_side)};
    const RectF north = TabKit::rect(minimap["north"]);
    _north_area = _pen->rect(north.x, north.y, north.w, north.h);
    const engine::Json& centres = minimap["buttons"]["centres"];
    const double radius = minimap["buttons"]["radius"].as_real();
    auto square = [&](const engine::Json& c) {
        const Vec2 p = TabKit::point(c);
        return _pen->rect(p.x - radius - 0.5, p.y - radius - 0.5, 2 * radius + 1, 2 * radius + 1);
    };
    const size_t n = centres.size();
    // The last three centres are zoom in, zoom out and reset, while the globe has a fixed index.
    // With 8 centres these are 5, 6, 7 and 2. Too short a list leaves empty areas, which on()
    // refuses.
    for (size_t i = 0; i < 3; ++i) _buttons[i] = n >= 3 ? square(centres.at(n - 3 + i)) : RectF{};
    _globe = n > size_t(GLOBE) ? square(centres.at(GLOBE)) : RectF{};
    _map->set_position(_map_area.x, _map_area.y);
    // Blocks at the border start outside the square, at negative positions, and the clip cuts them
    // off.
    _map->set_clip({0, 0, float(_side), float(_side)});
    _marks->set_position(_map_area.x, _map_area.y);
    _marks->set_clip({0, 0, float(_side), float(_side)});
    paint_map();
    paint_marks();
    paint_north();
}

// A level out of range changes nothing and returns false, which also stops zoom_in and zoom_out at
// the ends. It may run before setup: the level is stored and the paint calls return at once.
bool MinimapView::set_zoom(int level) {
    if (level < MIN_ZOOM || level > MAX_ZOOM) return false;
    _zoom = level;
    if (_material && _pictures)
        _material->set("art", float(_pictures->style.art_at(scale_of(level))));
    paint_map();
    paint_marks();
    return true;
}

void MinimapView::reset() {
    if (!_state || !_state->player.has_position) return;
    _camera = _state->player_position();
    _has_camera = true;
    paint_map();
    paint_marks();
}

// Floors count downwards, so up means a smaller z and 0 is the topmost.
bool MinimapView::floor_up() {
    if (!_has_camera || _camera.z <= 0) return false;
    --_camera.z;
    paint_map();
    paint_marks();
    return true;
}

bool MinimapView::floor_down() {
    if (!_has_camera || _camera.z >= Minimap::MAX_Z) return false;
    ++_camera.z;
    paint_map();
    paint_marks();
    return true;
}

void MinimapView::load_settings(const std::string& path) {
    engine::KeyFile file;
    if (!file.load(path).empty()) return;
    const engine::KeyValue* stored = file.get(SETTINGS_SECTION, SETTINGS_ZOOM);
    if (!stored) return;
    // The range is checked before the cast to int, so a huge stored number cannot narrow into a
    // valid level.
    if (stored->is_int() && stored->as_int() >= MIN_ZOOM && stored->as_int() <= MAX_ZOOM) {
        set_zoom(int(stored->as_int()));
        return;
    }
    // A value the view cannot take keeps the zoom, and says so.
    engine::Log::error(
        engine::Text::format("Minimap: %s holds %s = %s, not a whole number from %d to %d", path,
                             SETTINGS_ZOOM, stored->write(), MIN_ZOOM, MAX_ZOOM));
}

std::string MinimapView::save_settings(const std::string& path) const {
    const int zoom = _zoom;
    return SettingsFile::update(path, [zoom](engine::KeyFile& file) {
        file.set(SETTINGS_SECTION, SETTINGS_ZOOM, zoom);
    });
}

void MinimapView::update(int64_t) {
    if (!_state) return;
    if (_state->player.has_position) {
        const Position at = _state->player_position();
        // _has_followed makes the first known position count as a move, even if it equals the
        // initial value of _followed.
        if (!_has_followed || !(at == _followed)) {
            _followed = at;
            _has_followed = true;
            // During a drag the camera stays with the pointer and only the cross moves. After the
            // drag, the camera returns to the player at the next step or on reset.
            if (!_dragging) {
                _camera = at;
                _has_camera = true;
                paint_map();
            }
            paint_marks();
        }
    }
    // paint_map records the revision it painted, so a repaint made above is not repeated here.
    if (_state->map.minimap.revision != _painted_revision) paint_map();
}

void MinimapView::paint_map() {
    if (!_map || !_state) return;
    _painted_revision = _state->map.minimap.revision;
    _map->clear();
    _blocks_drawn = 0;
    _map->rect({0, 0, float(_side), float(_side)}, {0, 0, 0, 255});
    if (!_has_camera || _side <= 0) return;
    const double k = scale_of(_zoom);
    const TileRect r = map_rect(_side, _camera, k);
    const Vec2 o = overflow(_side, r, k);
    const Position corner = Minimap::corner_of({r.x, r.y, _camera.z});
    const int pitch = int(Minimap::BLOCK_SIZE * k);
    // A pitch of 0 would keep the loops below from ever ending. At the allowed levels it runs from
    // 2 px to 2048 px.
    if (pitch <= 0) return;
    // The first block starts left of the square by the part of it that is not shown. If the view
    // begins 36 tiles into the block at scale 2 without overflow, first_x is -72; with a pitch of
    // 128 the next block starts at 56.
    const float first_x = -float(int((r.x - corner.x) * k)) - o.x;
    const float first_y = -float(int((r.y - corner.y) * k)) - o.y;
    for (int by = 0; first_y + by * pitch < _side; ++by)
        for (int bx = 0; first_x + bx * pitch < _side; ++bx) {
            const Position block = {corner.x + bx * Minimap::BLOCK_SIZE,
                                    corner.y + by * Minimap::BLOCK_SIZE, _camera.z};
            engine::Texture* picture = _pictures->picture_of(block);
            if (!picture) continue;
            const engine::Rect b = MinimapPictures::BLOCK;
            // Only the inner 64 x 64 texels are drawn. The apron stays in the texture for the
            // shader, which looks at tiles across the block's border.
            _map->texture_rect(*picture,
                               {first_x + bx * pitch, first_y + by * pitch, float(pitch), float(pitch)},
                               {float(b.x), float(b.y), float(b.w), float(b.h)});
            ++_blocks_drawn;
        }
}

void MinimapView::paint_marks() {
    if (!_marks) return;
    _marks->clear();
    if (!_has_camera || !_has_followed) return;
    // Only x and y place the cross, so it keeps its spot when another floor is viewed.
    const Vec2 p = tile_point(_followed, _side, _camera, scale_of(_zoom));
    const float left = p.x - CROSS_CENTRE, top = p.y - CROSS_CENTRE;
    for (const engine::Rect& r : CROSS_OUTLINE)
        _marks->rect({left + r.x, top + r.y, float(r.w), float(r.h)}, {0, 0, 0, 255});
    for (const engine::Rect& r : CROSS_INK)
        _marks->rect({left + r.x, top + r.y, float(r.w), float(r.h)}, {255, 255, 255, 255});
}

void MinimapView::paint_north() {
    if (!_north || !_pen) return;
    _north->clear();
    if (_north_area.empty()) return;
    _north->rounded_box(_north_area, float(_pen->constant("radius_tab")), _pen->colour("box"),
                        _pen->colour("gold"), float(_pen->line_width()));
    const double w = _pen->text_width(NORTH, "label");
    const int top = int(_north_area.y + (_north_area.h - _pen->cap_height("label")) / 2);
    _pen->write(*_north, _north_area.x + (_north_area.w - w) / 2, top, NORTH, "label",
                _pen->colour("text_number"));
}

// The right and bottom edges are outside: an area at 10 with width 20 holds 10 up to just under
// 30.
bool MinimapView::on(const RectF& area, Vec2 p) const {
    return !area.empty() && p.x >= area.x && p.x < area.x + area.w && p.y >= area.y &&
           p.y < area.y + area.h;
}

bool MinimapView::holds(Vec2 p) const {
    if (on(_map_area, p) || on(_globe, p)) return true;
    for (const engine::RectF& button : _buttons)
        if (on(button, p)) return true;
    return false;
}

// The camera stays where the drag left it. With _pressed cleared, a release that comes later does
// not start a walk.
void MinimapView::cancel_drag() {
    _pressed = false;
    _dragging = false;
}

bool MinimapView::handle(const InputEvent& event, int64_t now_msec) {
    const Vec2 p = {event.x, event.y};
    // Buttons act on release, wherever the press began, and are tested before the map, so they win
    // where they overlap it. Ending the drag first keeps later motion from moving the camera back
    // to the drag's path.
    if (event.type == InputType::MOUSE_UP && event.button == MouseButton::LEFT) {
        for (size_t i = 0; i < 3; ++i)
            if (on(_buttons[i], p)) {
                cancel_drag();
                if (i == 0) zoom_in();
                else if (i == 1) zoom_out();
                else reset();
                return true;
            }
        if (on(_globe, p)) {
            cancel_drag();
            map_requested.emit();
            return true;
        }
    }
    const bool over_map = on(_map_area, p);
    // A press that began on the map keeps receiving events outside it, so a drag can leave the
    // square.
    if (!over_map && !_pressed) {
        return (event.type == InputType::MOUSE_DOWN || event.type == InputType::MOUSE_UP) &&
               (std::any_of(_buttons.begin(), _buttons.end(), [&](const RectF& b) { return on(b, p); }) ||
                on(_globe, p));
    }
    const engine::Modifiers& m = event.modifiers;
    const bool none = !m.ctrl && !m.alt && !m.shift && !m.meta;
    const bool ctrl_only = m.ctrl && !m.alt && !m.shift && !m.meta;
    switch (event.type) {
        case InputType::MOUSE_DOWN:
            if (event.button == MouseButton::WHEEL_UP) {
                if (none) zoom_in();
                else if (ctrl_only) floor_down();
            } else if (event.button == MouseButton::WHEEL_DOWN) {
                if (none) zoom_out();
                else if (ctrl_only) floor_up();
            } else if (event.button == MouseButton::LEFT) {
                _pressed = true;
                _dragging = false;
                _reference = p;
                _last = p;
            }
            return true;
        case InputType::MOUSE_MOTION: {
            if (_pressed) {
                if (!_dragging) {
                    if (std::hypot(p.x - _reference.x, p.y - _reference.y) >= DRAG_START) {
                        _dragging = true;
                        // The drag counts from the previous pointer position, so the map does not
                        // jump by the threshold. Pressed at 100 and moved to 103, then 105, it
                        // starts at 5 px but shifts by only 2.
                        _reference = _last;
                        _drag_camera = _camera;
                    }
                }
                if (_dragging) {
                    const double k = scale_of(_zoom);
                    // Measured from the start of the drag, not step by step, so cut fractions do
                    // not add up: at scale 8, three moves of 3 px give 9 px and one tile, where
                    // each alone would give none.
                    _camera = {_drag_camera.x + int((_reference.x - p.x) / k),
                               _drag_camera.y + int((_reference.y - p.y) / k), _drag_camera.z};
                    paint_map();
                    paint_marks();
                }
                _last = p;
            }
            return true;
        }
        case InputType::MOUSE_UP: {
            if (event.button != MouseButton::LEFT) return true;
            // Saved first, because cancel_drag clears both flags and the test below needs them.
            const bool was_drag = _dragging, was_pressed = _pressed;
            cancel_drag();
            if (was_drag || !was_pressed || !_has_camera || !over_map) return true;
            const Vec2 local = {std::floor(p.x - _map_area.x), std::floor(p.y - _map_area.y)};
            Position target = tile_position(local, _side, _camera, scale_of(_zoom));
            const Position from = _state->player_position();
            // The distance is a straight line that ignores floors. 150 by 200 tiles is exactly 250
            // and still walks; 151 by 200 emits out_of_range instead.
            if (std::hypot(double(target.x - from.x), double(target.y - from.y)) > MAX_WALK_DISTANCE) {
                out_of_range.emit();
            } else if (_walk) {
                _walk->walk_to(target, now_msec);
            }
            return true;
        }
        default:
            return over_map;
    }
}
