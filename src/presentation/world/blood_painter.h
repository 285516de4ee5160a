#pragma once
// Turns each blood splash into drawing: a band of blood (a slash cut along the struck body or
// a jet spurting from the wound), drops flying from the wound under gravity with a shadow
// under them and stains where they land, or a spreading pool; the splash darkens as it dries
// and fades out at its end. The drops are made once per splash from its seed; the looks of a
// drop, its shine, its shadow and two stain shapes come from one small picture per bleed
// colour set, made once for the run.
//
// Coordinates are world px; a splash is drawn around the middle of its effect's tile. Heights
// are px above the ground, drawn 0.726543 px higher on the screen per px (LEAN). Main thread.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "content/blood_splashes.h"
#include "engine/canvas.h"
#include "engine/texture.h"
#include "presentation/world/blood_splashes.h"

class WorldPainter;

class BloodSplashPainter {
public:
    static constexpr engine::Vec2 LEAN = {0.0f, 0.726543f};
    static constexpr double WOUND_LOWEST = 6.0;
    static constexpr double TUNED_WOUND = 11.0;
    static constexpr double GRAVITY = 800.0;
    static constexpr double MSEC_PER_SEC = 1000.0;
    static constexpr double DRY_FROM = 0.45;
    static constexpr double DRY_DARK = 0.5;
    static constexpr double VANISH_FROM = 0.9;
    static constexpr double TAIL_SEC = 0.05;
    static constexpr double TAIL_MAX = 10.0;
    static constexpr double SHADOW_SIZE = 0.9;
    static constexpr double SIZE_SKEW = 2.5;
    static constexpr double SHINE_FROM = 1.2;
    static constexpr double STAIN_RADII[2] = {3.0, 2.2};
    static constexpr double STAIN_FROM = 0.5;
    static constexpr double STAIN_SPREAD_SEC = 0.05;
    static constexpr double STAIN_TURNS_FROM = 5.0;
    static constexpr int CELL = 32;
    static constexpr int CELLS = 5;
    static constexpr int DROP_CELL = 0, PLAIN_CELL = 1, SHADOW_CELL = 2;
    static constexpr int STAIN_CELLS[2] = {3, 4};
    static constexpr double RIM = 0.74;
    static constexpr double EDGE_FROM = 0.25;
    static constexpr double SHINE_AT[2] = {-0.3, -0.34};
    static constexpr double SHINE_SIZE = 0.24;
    static constexpr double SMOOTH = 0.08;
    static constexpr double SHADOW_DARK = 0.3;
    static constexpr double STAIN_RADIUS = 0.6;
    static constexpr double STAIN_RIM = 0.13;
    static constexpr float NO_STAIN = -1.0f;
    static constexpr double SLASH_TURN = 0.78539816339744831;  // a quarter of a half turn
    static constexpr double SLASH_BOW = 2.5;
    static constexpr double SLASH_DRAWN = 0.14;
    static constexpr double SLASH_LASTS = 0.45;
    static constexpr int SPINE_POINTS = 9;
    static constexpr double STRIP_END = 0.15;
    static constexpr double STRIP_RIM = 0.5;
    static constexpr double STRIP_CORE = 0.45;
    static constexpr double JET_LASTS = 0.45;
    static constexpr double JET_PULSES = 2.0;
    static constexpr double JET_DROOP = 0.25;
    static constexpr double POOL_GROWS = 0.3;
    static constexpr int DROP_NUMBERS = 10;

    // What one painting lays out, for tests: the band's spine and width, and every quad.
    struct Quad {
        engine::Vec2 centre, a, b;  // middle and half axes
        int cell = 0;
        engine::Color colour;
    };
    struct Layout {
        std::vector<engine::Vec2> spine;
        float band_width = 0;
        std::vector<Quad> shadows, lying, flying;
    };

    void draw(engine::CanvasItem& item, int z, BloodSplashes& splashes, const WorldPainter& painter,
              int64_t now);
    void paint(engine::CanvasItem& item, BloodSplashes::Splash& splash, engine::Vec2 middle,
               int64_t now);
    static Layout layout_of(BloodSplashes::Splash& splash, engine::Vec2 middle, int64_t now);
    static void dry(BloodSplashes& splashes, int64_t now);
    static engine::Color dried(double done);
    static double height_of(engine::Vec2 wound);
    static engine::Vec2 ground_under(engine::Vec2 wound);
    static std::vector<float> drops_of(const BloodSplashes::Splash& splash);
    // The drop picture of a bleed colour set, made on first use and kept with the painter.
    const engine::Texture& drop_picture(const BloodSplashTable::Bleed& bleed);
    static engine::Image drop_image(const BloodSplashTable::Bleed& bleed);
    size_t pictures_made() const { return _pictures.size(); }

private:
    std::map<std::vector<uint8_t>, std::unique_ptr<engine::Texture>> _pictures;
    std::vector<uint32_t> _indices;  // two triangles a quad, grown as needed
};
