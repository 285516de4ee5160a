#pragma once
// The light of the world as one colour a tile of the draw area, written into a small picture
// that the world view stretches over the draw area and multiplies onto the world. Cells start
// from the ambient colour (or the indoor colour under a roof); point lights brighten them, the
// brightest winning per channel; cells under self-lit pictures stay white. Ground on a higher
// floor hides the lights added for floors below it (reset_shades). It paints again only when
// its inputs changed or a flickering light moved on. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/canvas.h"
#include "engine/image.h"

class LightMap {
public:
    static constexpr int DARK_BELOW = 250;
    static constexpr double MAX_INTENSITY = 255.0;
    static constexpr int COLORS = 216;
    static constexpr int WHITE = COLORS - 1;
    static constexpr double FADE_PER_TILE = 0.2;
    static constexpr double MIN_INTENSITY = 0.01;
    static constexpr int FLICKER_STEPS = 1023;

    struct Point {
        int x = 0;
        int y = 0;
        bool operator==(const Point&) const = default;
    };
    struct Light {
        Point center;  // whole px of the draw area
        int intensity = 0;
        int color = 0;
        bool flickers = false;
        bool operator==(const Light&) const = default;
    };

    LightMap(Point map_size, int tile);

    // The palette: 1..215 are the 6x6x6 cube; anything else is no colour (transparent black).
    static engine::Color from_8bit(int color, double brightness = 1.0);
    static double flicker_of(Point source, int64_t tick);

    int minimum_intensity = 0;
    double flicker_reach = 0.0;
    double flicker_hz = 1.0;

    // An ambient colour outside the palette (0 from the server, say) would black out every
    // cell; it is taken as white, as the player's own light does.
    void set_global_light(int64_t server_intensity, int64_t color);
    void set_indoor_light(int intensity);
    void set_time(int64_t msec);
    bool flicker_due() const;
    void clear();
    void add_light(Point center, int intensity, int color, bool flickers = false);
    void reset_shades(const std::vector<int>& cells);
    void mark_indoor(const std::vector<int>& cells);
    void mark_unlit(const std::vector<int>& cells);
    bool unlit_mask(engine::Image& image) const;  // true when the picture changed
    std::vector<int> pixels_under(engine::Vec2 corner, engine::Vec2 extent) const;
    int pixel_of(engine::Vec2 point) const;
    bool update(engine::Image& image);  // true when the picture changed

    bool drawn() const { return _drawn; }
    bool is_dark() const { return _dark; }
    engine::Color global_color() const { return _global; }
    engine::Color indoor_color() const { return _indoor; }
    const std::vector<Light>& lights() const { return _lights; }
    Point size() const { return _size; }
    engine::Color cell(int index) const;  // of the last painting

private:
    Point _size;
    int _tile;
    engine::Color _global = {255, 255, 255, 255};
    engine::Color _indoor = {255, 255, 255, 255};
    bool _dark = false;
    bool _drawn = false;
    int64_t _tick = 0;
    std::vector<Light> _lights;
    std::vector<int> _first;
    std::vector<uint8_t> _indoor_marks;
    std::vector<uint8_t> _unlit;

    bool _painted = false;
    std::vector<Light> _painted_lights;
    std::vector<int> _painted_first;
    std::vector<uint8_t> _painted_indoor;
    std::vector<uint8_t> _painted_unlit;
    engine::Color _painted_global;
    int64_t _painted_tick = 0;
    bool _painted_flicker = false;
    std::vector<uint8_t> _cells;  // RGB of the last painting
};
