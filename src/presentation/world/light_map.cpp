/*
 * Gathers a frame's ambient light, point lights and per-tile marks, then turns them into one
 * colour a tile. The ambient light is set first, because add_light drops everything while `_drawn`
 * is false. After clear, floors are fed from the lowest up: reset_shades cuts a covered tile off
 * from the lights and marks below, and later marks and lights apply on top. Cells are numbered row
 * by row, and the vectors all share that numbering. update paints from this state and keeps a copy
 * of what it painted, which later calls compare against to skip work.
 */
#include "presentation/world/light_map.h"

#include <algorithm>
#include <cmath>

LightMap::LightMap(Point map_size, int tile) : _size(map_size), _tile(tile) {
    // A negative side counts as 0, so the vectors come out empty instead of huge.
    const size_t n = size_t(std::max(0, _size.x) * std::max(0, _size.y));
    _first.assign(n, 0);
    _indoor_marks.assign(n, 0);
    _unlit.assign(n, 0);
    _cells.assign(n * 3, 0);
}

// The three base-6 digits of the colour are its red, green and blue steps, 51 apart. Colour 100
// has the digits 2, 4, 4 and gives (102, 204, 204); at brightness 0.5 that is (51, 102, 102).
engine::Color LightMap::from_8bit(int color, double brightness) {
    if (color <= 0 || color >= COLORS) return {0, 0, 0, 0};
    const int steps[3] = {color / 36 % 6, color / 6 % 6, color % 6};
    uint8_t c[3];
    for (int i = 0; i < 3; i++) {
        c[i] = uint8_t(std::clamp(int(double(steps[i] * 51) * brightness), 0, 255));
    }
    return {c[0], c[1], c[2], 255};
}

// A hash of place and tick, not a random draw: repainting within one tick gives the same flicker,
// while lights at different places vary separately. The result runs from 0 to 1, both included.
double LightMap::flicker_of(Point source, int64_t tick) {
    uint64_t h = uint64_t(uint32_t(source.x)) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(uint32_t(source.y)) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= uint64_t(tick) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return double(h % 1024u) / double(FLICKER_STEPS);
}

// `_drawn` is worked out here from `_indoor`, and set_indoor_light does not refresh it, so the
// indoor light has to be set before this call. An intensity of 249 counts as dark, 250 does not.
void LightMap::set_global_light(int64_t server_intensity, int64_t color) {
    const int64_t intensity = std::clamp<int64_t>(
        std::max<int64_t>(minimum_intensity, server_intensity), 0, int64_t(MAX_INTENSITY));
    _dark = intensity < DARK_BELOW;
    const int shown = color >= 1 && color < COLORS ? int(color) : WHITE;
    _global = from_8bit(shown, double(intensity) / MAX_INTENSITY);
    const engine::Color white = {255, 255, 255, 255};
    _drawn = _dark || !(_indoor == white);
}

void LightMap::set_indoor_light(int intensity) {
    _indoor = from_8bit(WHITE, double(std::clamp(intensity, 0, 255)) / MAX_INTENSITY);
}

// Ticks count whole flicker steps: at 2 Hz, 1700 ms is tick 3. Between ticks nothing flickers, so
// no repaint falls due.
void LightMap::set_time(int64_t msec) {
    _tick = int64_t(std::floor(double(msec) * flicker_hz / 1000.0));
}

// Only a painting that had a flickering light can go stale by time alone.
bool LightMap::flicker_due() const {
    return _painted && _painted_flicker && _tick != _painted_tick;
}

// The last painting and its remembered inputs stay, so refilling with the same lights and marks
// lets update return early. The ambient and indoor colours also stay.
void LightMap::clear() {
    _lights = {};
    std::fill(_first.begin(), _first.end(), 0);
    std::fill(_indoor_marks.begin(), _indoor_marks.end(), 0);
    std::fill(_unlit.begin(), _unlit.end(), 0);
}

void LightMap::add_light(Point center, int intensity, int color, bool flickers) {
    if (!_drawn || intensity <= 0) return;
    // Only the light added last is compared, so a run of equal lights at one spot becomes a single
    // light of the greatest intensity. Order is kept, which `_first` relies on.
    if (!_lights.empty()) {
        Light& last = _lights.back();
        if (last.center == center && last.color == color && last.flickers == flickers) {
            last.intensity = std::max(last.intensity, intensity);
            return;
        }
    }
    _lights.push_back({center, intensity, color, flickers});
}

// Stores the number of lights so far as the first light that may reach the cell. With three lights
// added, `_first` becomes 3: lights 0 to 2 skip this cell and light 3 onward reaches it. The marks
// of what lies below are dropped too, so marks for the covering floor must come after this call.
void LightMap::reset_shades(const std::vector<int>& cells) {
    for (int c : cells) {
        if (c < 0 || size_t(c) >= _first.size()) continue;
        _indoor_marks[size_t(c)] = 0;
        _unlit[size_t(c)] = 0;
        if (!_lights.empty()) _first[size_t(c)] = int(_lights.size());
    }
}

void LightMap::mark_indoor(const std::vector<int>& cells) {
    for (int c : cells) {
        if (c >= 0 && size_t(c) < _indoor_marks.size()) _indoor_marks[size_t(c)] = 1;
    }
}

void LightMap::mark_unlit(const std::vector<int>& cells) {
    for (int c : cells) {
        if (c >= 0 && size_t(c) < _unlit.size()) _unlit[size_t(c)] = 1;
    }
}

bool LightMap::unlit_mask(engine::Image& image) const {
    std::vector<uint8_t> bytes(_unlit.size() * 2);
    for (size_t i = 0; i < _unlit.size(); i++) {
        bytes[i * 2] = 255;
        bytes[i * 2 + 1] = _unlit[i] ? 0 : 255;
    }
    // The picture is kept as RGBA (white, alpha the mask): the canvas has no two-channel format.
    if (image.width() == _size.x && image.height() == _size.y &&
        image.format() == engine::PixelFormat::RGBA8) {
        // Compares before writing, so an unchanged mask leaves the picture untouched and returns
        // false.
        bool same = true;
        for (size_t i = 0; i < _unlit.size() && same; i++) {
            const engine::Color c = image.pixel(int(i) % _size.x, int(i) / _size.x);
            same = c.a == bytes[i * 2 + 1] && c.r == 255;
        }
        if (same) return false;
    } else {
        image = engine::Image::make(_size.x, _size.y, engine::PixelFormat::RGBA8);
    }
    for (size_t i = 0; i < _unlit.size(); i++) {
        image.set_pixel(int(i) % _size.x, int(i) / _size.x, {255, 255, 255, bytes[i * 2 + 1]});
    }
    return true;
}

// Picks the cells whose tile middle lies in the rectangle, edges included. With 32 px tiles, a
// span from x 20 to 52 holds only the middle at 48, so only column 1 is taken. A rectangle off the
// map leaves the ranges empty, and so the result.
std::vector<int> LightMap::pixels_under(engine::Vec2 corner, engine::Vec2 extent) const {
    const float half = float(_tile) / 2.0f;
    const int x0 = std::max(0, int(std::ceil((corner.x - half) / float(_tile))));
    const int x1 =
        std::min(_size.x - 1, int(std::floor((corner.x + extent.x - half) / float(_tile))));
    const int y0 = std::max(0, int(std::ceil((corner.y - half) / float(_tile))));
    const int y1 =
        std::min(_size.y - 1, int(std::floor((corner.y + extent.y - half) / float(_tile))));
    std::vector<int> cells;
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) cells.push_back(y * _size.x + x);
    }
    return cells;
}

int LightMap::pixel_of(engine::Vec2 point) const {
    // Negative points must be refused before the casts, which would round -0.5 to 0 and land in
    // the first cell. The -1 is skipped by the marking methods.
    if (point.x < 0 || point.y < 0 || point.x >= float(_size.x * _tile) ||
        point.y >= float(_size.y * _tile)) {
        return -1;
    }
    return int(point.y) / _tile * _size.x + int(point.x) / _tile;
}

engine::Color LightMap::cell(int index) const {
    if (index < 0 || size_t(index) * 3 >= _cells.size()) return {};
    const size_t i = size_t(index) * 3;
    return {_cells[i], _cells[i + 1], _cells[i + 2], 255};
}

bool LightMap::update(engine::Image& image) {
    if (_painted && _lights == _painted_lights && _first == _painted_first &&
        _indoor_marks == _painted_indoor && _unlit == _painted_unlit &&
        _global == _painted_global && !flicker_due()) {
        return false;
    }
    const size_t n = _first.size();
    for (size_t i = 0; i < n; i++) {
        // Every cell restarts from its base colour; otherwise the maximum taken below would keep
        // light from the previous painting.
        const engine::Color c = _indoor_marks[i] ? _indoor : _global;
        _cells[i * 3] = c.r;
        _cells[i * 3 + 1] = c.g;
        _cells[i * 3 + 2] = c.b;
    }
    bool flickered = false;
    for (size_t li = 0; li < _lights.size(); li++) {
        const Light& light = _lights[li];
        const engine::Color color = from_8bit(light.color);
        double strength = double(light.intensity);
        if (light.flickers) {
            // Flicker is taken off the strength, while the loops below still span the full
            // intensity in tiles around the light.
            strength -= flicker_reach * flicker_of(light.center, _tick);
            flickered = true;
        }
        const int cx = light.center.x / _tile;
        const int cy = light.center.y / _tile;
        for (int y = std::max(0, cy - light.intensity);
             y <= std::min(_size.y - 1, cy + light.intensity); y++) {
            for (int x = std::max(0, cx - light.intensity);
                 x <= std::min(_size.x - 1, cx + light.intensity); x++) {
                const size_t i = size_t(y * _size.x + x);
                // This light was added before ground that covers the cell.
                if (int(li) < _first[i]) continue;
                const double dx = double(x * _tile + _tile / 2 - light.center.x);
                const double dy = double(y * _tile + _tile / 2 - light.center.y);
                const double d = std::sqrt(dx * dx + dy * dy);
                if (d > strength * double(_tile)) continue;
                // Strength falls by one for each tile of distance, and five or more left means
                // full colour. A light of 7 is full up to 2 tiles away, 0.8 at 3 tiles and 0.2 at
                // 6.
                const double s = (strength - d / double(_tile)) * FADE_PER_TILE;
                if (s < MIN_INTENSITY) continue;
                const double k = std::min(s, 1.0);
                const uint8_t ch[3] = {color.r, color.g, color.b};
                for (int c = 0; c < 3; c++) {
                    const uint8_t v =
                        uint8_t(std::clamp(int(double(ch[c]) / 255.0 * k * 255.0), 0, 255));
                    // Lights do not add up: 204 over 120 stays 204. A light whose colour is
                    // outside the palette is black here and changes nothing.
                    _cells[i * 3 + size_t(c)] = std::max(_cells[i * 3 + size_t(c)], v);
                }
            }
        }
    }
    for (size_t i = 0; i < n; i++) {
        // Runs after the lights so that nothing tints these cells; multiplying by white leaves the
        // world's picture as it is.
        if (_unlit[i]) _cells[i * 3] = _cells[i * 3 + 1] = _cells[i * 3 + 2] = 255;
    }
    bool changed = false;
    if (image.width() != _size.x || image.height() != _size.y ||
        image.format() != engine::PixelFormat::RGBA8) {
        image = engine::Image::make(_size.x, _size.y, engine::PixelFormat::RGBA8);
        changed = true;
    }
    for (size_t i = 0; i < n; i++) {
        const int x = int(i) % _size.x, y = int(i) / _size.x;
        const engine::Color c = {_cells[i * 3], _cells[i * 3 + 1], _cells[i * 3 + 2], 255};
        // Once one cell differs, the rest are written without comparing; a newly made picture is
        // written in full.
        if (changed || !(image.pixel(x, y) == c)) {
            image.set_pixel(x, y, c);
            changed = true;
        }
    }
    // Remembered even when no pixel changed, so the next call with the same inputs returns at
    // once.
    _painted = true;
    _painted_lights = _lights;
    _painted_first = _first;
    _painted_indoor = _indoor_marks;
    _painted_unlit = _unlit;
    _painted_global = _global;
    _painted_tick = _tick;
    _painted_flicker = flickered;
    return changed;  // a flicker that moved no cell's colour paints nothing new
}
