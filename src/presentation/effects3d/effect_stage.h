#pragma once
// The effect stage plays the 3D spell looks of the world around the character: one effect
// world in which every playing look stands, and two off-screen views of it, the ground view
// (drawn under the figures) and the air view (drawn over them). Each frame it places and poses
// the looks of the camera floor around the middle of the visible area, clips them to their
// sight, lets copies of nearby creature bodies hide what stands behind them, renders both views
// and hands their pictures to the world canvas; it also gives the looks' lights to the light
// map. New looks meet the looks already playing through fixed rules (a blow a look shows
// itself, a blow on a shield, a break that ends a shield, a side told to an aura, a chain's
// hops). At most MOST_LOOKS looks play at once, and one name starts once on one tile per
// moment, so a flood of effects costs a bounded time. Without a canvas nothing is drawn, but
// looks play, age and light alike. Main thread only.
//
// Sections: constants and records · set-up · playing · showing · rules and queries

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/effect_looks.h"
#include "engine/canvas.h"
#include "engine/render3d.h"
#include "engine/scene3d.h"
#include "model/position.h"
#include "model/sight.h"
#include "presentation/effects3d/depth_bodies.h"
#include "presentation/effects3d/effect_look.h"
#include "presentation/effects3d/spray_merge.h"
#include "presentation/world/effect_cue.h"

class LightMap;

class EffectStage {
public:
    // --- constants and records
    static constexpr int TILE = 32;
    static constexpr int TILE_MIDDLE = 16;
    static constexpr int WARM_TILES = 11;
    static constexpr int WARM_FRAMES = 2;
    static constexpr int OCCLUDING_TILES = 3;
    static constexpr int HOP_MSEC = 400;
    static constexpr size_t MOST_LOOKS = 256;
    static constexpr engine::Vec2 VIEW_PX = {544, 416};
    static constexpr double DEPTH_SCALE = 0.809017;
    static constexpr std::array<float, 3> LIGHT_ROTATION = {-75, -135, 0};
    static constexpr float LIGHT_ENERGY = 2.8f;
    static constexpr float AMBIENT = 0.2f;

    using Place = LookPlace;  // what a followed look follows
    using Follow = std::function<std::optional<Place>()>;  // none once it is gone
    using Mask = ::Sight::Mask;
    using SightOf = std::function<Mask(const Position&)>;
    using OriginOf = std::function<engine::Vec2(const Position&)>;
    using Art = EffectLooks::Art;
    using Factory = std::function<std::unique_ptr<EffectLook>(const Art&, const EffectCue&)>;

    struct Played {
        EffectLook* look = nullptr;
        std::string look_name;
        Position position;
        engine::Vec2 from;
        engine::Vec2 offset;
        int64_t start_msec = 0;
        Follow follow;
        Mask sight{};
        Position sight_from = {-1, -1, -1};
        bool shown = false;  // shown on some frame yet
    };
    // A creature body near a look, as the world view hands it.
    struct Body {
        uint32_t creature_id = 0;
        const engine::Node3D* source = nullptr;
        engine::Mat4 transform;
        Position tile;
        engine::Vec2 offset;
    };
    // The costly parts of the pictures, which the graphics presets can turn off.
    struct Quality {
        double effects_scale = 1.0;     // (0, 1]
        double particle_density = 1.0;  // (0, 1]
        bool multisample = true;
        bool float_buffer = true;
    };

    // Look name to the name of the class that plays it (190 rows, in warm-up order).
    static const std::vector<std::pair<std::string_view, std::string_view>>& LOOKS();
    static std::string_view class_of(std::string_view look_name);  // "" for none
    static const std::map<std::string_view, std::string_view>& STRUCK();
    static const std::map<std::string_view, std::string_view>& BLOWS();
    static const std::map<std::string_view, std::string_view>& ENDS();
    static const std::map<std::string_view, std::string_view>& TELLS();
    static const std::vector<std::string_view>& HOPS();

    // The size of a picture of a view of that size at a density and scale; never 0.
    static std::pair<int, int> picture_size(engine::Vec2 view, int density, double scale);

    // --- set-up
    // `canvas` null: nothing is drawn.
    explicit EffectStage(engine::Canvas* canvas);
    ~EffectStage();
    EffectStage(const EffectStage&) = delete;
    EffectStage& operator=(const EffectStage&) = delete;

    int density = 1;  // picture px per map px, 1 to 4
    SightOf sight_of;  // none: looks are not clipped
    // Called when a look first shows (on the first frame its age 0 has come, on its floor, seen),
    // from `show`; the played look's start is its age 0.
    std::function<void(const Played&)> began;
    Quality quality;
    // The look classes built, by class name; a look whose class is missing does not play.
    std::map<std::string, Factory, std::less<>> classes;

    void set_density(int d) { density = d < 1 ? 1 : d > 4 ? 4 : d; }
    void set_quality(const Quality& q);
    engine::Node3D& world() { return _world; }
    engine::View3D* ground_view() { return _ground.get(); }
    engine::View3D* air_view() { return _air.get(); }

    // Builds, renders once and frees every look class that has art.
    void warm_up(const EffectLooks& looks);
    bool is_warming() const { return !_warm.empty(); }
    // The stage's own step of each frame (the warm-up's frames).
    void frame();

    // --- playing
    // Starts a look, or hands back a playing one that takes it; none when the name has no class
    // or no art, or the stage is full. The record lives until an expire frees it.
    Played* add(const Position& tile, const std::string& look_name, const Art& art, int64_t now,
                EffectCue* cue = nullptr, Follow follow = {});
    void expire(int64_t now);
    bool plays() const { return !_played.empty(); }
    bool is_live() const { return plays() || _shown; }
    size_t count() const { return _played.size(); }
    const std::list<Played>& played() const { return _played; }
    // The record of a playing look; null once it has been freed.
    Played* played_of(const EffectLook* look) const;
    bool near_a_look(const Position& tile) const;

    // --- showing
    void set_bodies(std::vector<Body> bodies) { _bodies = std::move(bodies); }
    // Places and poses the looks of floor z around the view's middle and readies both pictures.
    void show(const engine::RectF& view, int z, const OriginOf& origin, int64_t now);
    // Draws the pictures of the last show, each over the view rectangle, into the camera
    // floor's items (the ground under its creatures, the air over them); nothing when idle.
    void draw_pictures(engine::CanvasItem& ground, engine::CanvasItem& air) const;
    bool shown() const { return _shown; }
    uint32_t layers_used() const { return _used; }
    void add_lights(LightMap& light_map, int z, const OriginOf& origin, engine::Vec2 view_origin,
                    int64_t now) const;
    const DepthBodies& bodies() const { return *_depth; }
    // The particle batches of the showing looks, drawn merged by shader, values and layer.
    const SprayMerge& merged() const { return *_merge; }

    // --- rules and queries
    bool cut(const std::string& look_name, const Position& tile, int64_t now);
    bool stands(const std::string& look_name, const Position& tile) const;
    bool hold(const std::string& look_name, const Position& tile, int msec, int64_t now);

private:
    Position _place_of(const Played& p) const;
    Played* _apply_rules(const Position& tile, const std::string& name, int64_t now, EffectCue* cue);
    void _clip(Played& p, const engine::Vec3& middle);
    void _aim(double depth_px);
    // The rectangle of a view's picture that its layer's showing pieces cover; empty for none.
    engine::Rect _covered(uint32_t layer, engine::Camera3D& camera, int w, int h) const;

    engine::Canvas* _canvas;
    engine::Node3D _world{"EffectWorld"};
    engine::Camera3D* _ground_camera = nullptr;
    engine::Camera3D* _air_camera = nullptr;
    engine::DirectionalLight3D* _light = nullptr;
    DepthBodies* _depth = nullptr;
    SprayMerge* _merge = nullptr;
    std::unique_ptr<engine::View3D> _ground;
    std::unique_ptr<engine::View3D> _air;
    std::list<Played> _played;
    std::vector<Body> _bodies;
    void _warm_sightless(EffectLook& look);
    void _dress_sight(engine::Node3D& piece, bool clips);
    // The sightless twins worn by pieces, to the materials they stand for.
    std::unordered_map<const engine::Material*, std::weak_ptr<engine::Material>> _twin_of;
    std::set<const engine::Shader*> _warmed_twins;  // built by this warm-up already
    std::vector<EffectLook*> _warm;
    int _warm_frames = 0;
    bool _shown = false;
    bool _warned_full = false;
    engine::RectF _view_rect;
    bool _nearest = true;
    uint32_t _used = 0;  // the layers some showing piece draws on
    // What each view's pieces covered at the last show (ground, air): a new show draws anew only
    // there and where its pieces are now, since the rest of the picture stays clear.
    std::array<engine::Rect, 2> _drawn_at{};
    // The warm-up's looks were drawn into the pictures and no region holds them: the first show
    // after it draws each picture whole, or what they left would stay on screen.
    bool _whole_after_warm = false;
};
