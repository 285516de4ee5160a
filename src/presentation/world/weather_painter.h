#pragma once
// Rain, snow and fog over the world while the character stands outdoors, and each shown kind's
// tint over the draw area. The looks come from the "looks" object of the weather table; they
// are checked when read, so a look with a speed of 0, fog steps of 1 or less, or a field or
// picture side of 0 or less is refused (with its problem) instead of giving endless loops or
// divisions by zero. Raindrops, flakes and fog pictures are made once and placed each frame
// from the time alone; kinds fade in and out over FADE_SEC. World px; main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/world_spots.h"
#include "engine/canvas.h"
#include "engine/json.h"
#include "engine/texture.h"

class WeatherPainter {
public:
    using Kind = WeatherAreas::Kind;
    static constexpr double FADE_SEC = 0.8;
    static constexpr float MARGIN = 16.0f;
    static constexpr Kind KINDS[] = {Kind::RAIN, Kind::SNOW, Kind::FOG};
    static constexpr const char* LOOK_NAMES[] = {"rain", "snow", "fog"};
    static constexpr int FALL_STREAM = 1, SPEED_STREAM = 2, PHASE_STREAM = 3, X_STREAM = 4,
                         Y_STREAM = 5, SIZE_STREAM = 6;
    static constexpr int64_t LIFE_STRIDE = 7919;
    static constexpr double RAIN_SPEEDS[2] = {0.85, 1.15};
    static constexpr double SNOW_SPEEDS[2] = {0.7, 1.3};
    static constexpr uint32_t FOG_SEED = 7;
    static constexpr double FOG_FREQUENCY = 0.06;
    static constexpr int MAX_COUNT = 20000;    // particles of one look, at most
    static constexpr int MAX_TEXTURE = 512;    // px side of a fog picture, at most
    static constexpr int MAX_FRAMES = 32;      // fog pictures, at most
    static constexpr int MAX_STEPS = 256;

    struct Layer {
        double scale = 1;
        double speed[2] = {0, 0};
        double alpha = 1;
    };
    struct Look {
        int count = 0;
        double speed = 1;
        double fall[2] = {0, 0};
        double splash_msec = 0;
        double length[2] = {1, 1};
        engine::Color colour, splash_colour, shadow, tint;
        double alpha = 1;
        double field = 1;
        double wind = 0;
        double tint_alpha = 0;
        double big = 0, sway = 0, sway_hz = 0, melt = 1;  // snow
        int texture = 0, steps = 2, frames = 1;             // fog
        double breath_sec = 1;
        std::vector<Layer> layers;
    };
    struct Looks {
        std::array<std::optional<Look>, 3> by_kind;  // RAIN, SNOW, FOG
        std::string problem;                         // the first refused look, empty if none
    };
    // The looks of the table's "looks" object; a look with a problem is left out.
    static Looks read(const engine::Json& looks);

    struct Particle {
        int index = 0;
        double fall = 0, speed = 0, life = 1, phase = 0, size = 1, sway_phase = 0;
        int64_t life_number = -1;
        engine::Vec2 base;
    };

    explicit WeatherPainter(const Looks& looks);
    explicit WeatherPainter(const engine::Json& looks) : WeatherPainter(read(looks)) {}

    void step(Kind kind, double strength, double delta);
    double shown(Kind kind) const;
    bool is_showing() const;
    bool has_look(Kind kind) const { return slot_of(kind) >= 0 && _looks[size_t(slot_of(kind))]; }
    // The shown kinds' tint over the area through the mask; laid again only when the area, the
    // mask or a tint changed (true then).
    bool draw_tint(engine::CanvasItem& item, const engine::RectF& area, const engine::Texture& mask);
    // Everything the weather shows in one item: the fog, then the rain and the snow.
    void draw(engine::CanvasItem& item, const engine::RectF& view, int64_t msec);
    // The fog alone, laid again only when a layer moved by a px, turned a frame or changed
    // its strength (true then): it drifts slowly, so a picture holding it mostly stands.
    bool draw_fog(engine::CanvasItem& item, const engine::RectF& view, int64_t msec);
    // The light at a world point: each raindrop's and flake's colour is taken times it.
    using Shade = std::function<engine::Color(engine::Vec2 point)>;
    // The items the tint and the fog were laid in were cleared: the next draws lay them anew.
    void forget_laid() { _tint_laid = _fog_laid = false; }
    // The rain and snow alone, which move every frame; with a shade, lit by it.
    void draw_falling(engine::CanvasItem& item, const engine::RectF& view, int64_t msec,
                      const Shade& shade = {});

    // For tests: the age of a particle at a time (its life restarts at a new base point).
    double age_of(Particle& p, const Look& look, double t) const;
    std::vector<Particle>& particles(Kind kind) { return _particles[size_t(slot_of(kind))]; }
    const engine::Image* fog_picture(int frame) const;
    // Whether the look of snow fades a flake out at this share of its life (opacity).
    static double melt_opacity(double age, double life, double melt);
    static int slot_of(Kind kind);
    size_t drawn_quads() const { return _quads; }

private:
    void _rain(std::vector<engine::Vertex2D>& v, const engine::RectF& view, double t, double shown);
    void _snow(std::vector<engine::Vertex2D>& v, const engine::RectF& view, double t, double shown);
    struct FogPiece {
        int frame = 0;
        engine::RectF rect;
        engine::Color colour;
        bool operator==(const FogPiece& o) const {
            return frame == o.frame && rect.x == o.rect.x && rect.y == o.rect.y &&
                   rect.w == o.rect.w && rect.h == o.rect.h && colour == o.colour;
        }
    };
    void _fog(std::vector<FogPiece>& out, const engine::RectF& view, double t, double shown) const;
    void _lay_fog(engine::CanvasItem& item, const std::vector<FogPiece>& pieces) const;
    void _lay_falling(engine::CanvasItem& item, const engine::RectF& view, double t,
                      const Shade& shade);
    template <typename F>
    void _copies(engine::Vec2 point, const engine::RectF& view, double field, F&& each) const;

    std::array<std::optional<Look>, 3> _looks;
    std::array<double, 3> _shown = {0, 0, 0};
    std::array<std::vector<Particle>, 3> _particles;
    std::vector<std::unique_ptr<engine::Texture>> _fog_pictures;
    std::vector<uint32_t> _indices;
    size_t _quads = 0;
    bool _tint_laid = false;
    const engine::Texture* _tint_mask = nullptr;
    engine::RectF _tint_area;
    std::vector<engine::Color> _tints;
    bool _fog_laid = false;
    std::vector<FogPiece> _fog_drawn;
};
