#pragma once
// The vital link: a druid's link to an ally. While it lasts a thread of life hangs between the
// two creatures; every tick of the link sends a drop along the thread from the druid to the ally
// and, when it arrives, a heal rises about the ally. The world view reports the link's aura
// (`linked`) and each tick (a shot from the druid to the ally, `tick`); the look stage expires
// and shows the links each frame. Each link and frame is first one block of numbers (the
// thread, its strength and pulses, up to three drops and three heals with their random draws),
// from which the overlay lays its shapes into the camera floor's items, which their owner clears
// every frame: the heals' ground rings under the figures, the thread, its glow, the drops and
// the heals over them.
// Played-out drops and heals are dropped as they end, and each heal keeps its own draws, so a
// link that lives long costs no more than a young one. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "engine/canvas.h"
#include "model/position.h"
#include "presentation/world/effect_cue.h"

class VitalLinkOverlay {
public:
    static constexpr const char* DRAWN = "vital_link";
    static constexpr int TILE = 32, TILE_MIDDLE = 16;
    static constexpr double C54 = 0.5877852522924731;
    static constexpr double DEPTH_SCALE = 0.809017;
    static constexpr double LIGA_MS = 150.0;
    static constexpr double SOLTA_MS = 350.0;
    static constexpr double GOTA_VIAJA = 420.0;
    static constexpr double GOTA_VIVE = 520.0;
    static constexpr double CURA_DUR = 900.0;
    static constexpr double ESTOURO_DUR = 260.0;
    static constexpr double CUSTO_MS = 170.0;
    static constexpr float FORCA_CURA = 0.8f;
    static constexpr int SEGMENTS = 26;
    static constexpr int LEAVES_OFF_MSEC = 500;
    static constexpr int LINK_MSEC = 5000;
    static constexpr int LINKING_MSEC = 1000;
    static constexpr int NUMBERS = 88;
    static constexpr int TICK_SLOTS = 3, HEAL_SLOTS = 3;
    static constexpr int DRAWS = 15;
    static constexpr double REACH_TILES = 1.3;
    static constexpr double BLUR_PPC = 150.0;
    static constexpr int MAX_TAPS = 31;
    static constexpr double NEVER = std::numeric_limits<double>::infinity();

    using Place = std::function<std::optional<LookPlace>()>;  // none once it is gone
    using OriginOf = std::function<engine::Vec2(const Position&)>;
    using Block = std::array<float, NUMBERS>;
    using Draws = std::array<double, DRAWS>;

    struct Heal {
        double start = 0;
        Draws draws{};
    };
    struct Link {
        uint32_t druid = 0, ally = 0;
        Place druid_place, ally_place;
        double liga = 0;
        double quebra = NEVER;
        std::vector<double> tiques;  // drop starts, in tick order
        std::vector<Heal> curas;     // heal starts with their draws, in tick order
        float forca_cura = FORCA_CURA;
        bool broken() const { return quebra != NEVER; }
        double over_msec() const;
    };
    struct Waiting {
        uint32_t creature = 0;
        double since = 0;
        double msec = 0;
    };
    // Where the picture of a block lies: world px of the view corner, px per world px.
    struct Mapping {
        engine::Vec2 corner;
        double scale = 1;
    };

    // The server's link aura on a creature of that length.
    void linked(uint32_t creature, int64_t msec, int64_t now);
    // A tick shot from the druid to the ally.
    void tick(uint32_t druid, Place druid_place, uint32_t ally, Place ally_place, int64_t now);
    // Drops played-out links, drops and heals, and auras that waited too long.
    void expire(int64_t now);
    bool is_live() const { return !_links.empty() || _shown; }

    // Lays this frame's links of floor z into the camera floor's items (world px): the ground
    // item under the figures, the air item over them. `view` is the visible area in world px.
    void show(const engine::RectF& view, int z, engine::CanvasItem& ground, engine::CanvasItem& air,
              const OriginOf& origin_of, int density, double effects_scale, int64_t now);

    // The block of a link at now, or none when nothing of it shows; positions are given.
    static std::optional<Block> frame_of(const Link& link, const Mapping& mapping, engine::Vec2 druid,
                                         engine::Vec2 ally, double now);
    // The random draws of a heal (seed: its start's whole part + 3).
    static Draws draws_of(uint64_t seed);
    // Three box passes approaching a Gaussian of that sigma.
    static std::vector<float> blur_taps(double sigma);
    // The box a block's shapes stay in, in picture px.
    static engine::RectF reach_of(const Block& block);
    static int round_half_even(double v);

    const std::vector<Link>& links() const { return _links; }
    const std::vector<Waiting>& waiting() const { return _waiting; }
    size_t triangles() const { return _triangles; }

private:
    void _draw(const Block& b, engine::CanvasItem& ground, engine::CanvasItem& air, const Mapping& m);

    std::vector<Link> _links;
    std::vector<Waiting> _waiting;
    bool _shown = false;
    size_t _triangles = 0;
    std::array<std::vector<engine::Vertex2D>, 2> _vertices;  // the air's and the ground's
    std::array<std::vector<uint32_t>, 2> _indices;
};

// The 32-bit Mersenne Twister with its reference array seeding and 53-bit reals.
class Twister {
public:
    explicit Twister(uint64_t seed);
    uint32_t next();
    double random();  // [0, 1)
    double uniform(double a, double b) { return a + (b - a) * random(); }

private:
    void _init(uint32_t s);
    std::array<uint32_t, 624> _mt{};
    int _i = 625;
};
