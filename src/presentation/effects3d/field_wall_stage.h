#pragma once
// The field wall stage: draws the field wall items of the map (Field wall art) as animated
// pictures instead of their item art. The three 3D kinds (force boxes, growing vines, looping
// flipbooks) stand in the 36 slots of one 3D picture, a 6 by 6 grid of slots of 3 by 3 tiles,
// rendered once a frame while any slot is used and never otherwise; each wall item the painter
// asks for takes a slot on its first paint and keeps it until its item leaves the tile, and
// the painter draws the slot's region of the live picture, so a 3D wall never needs its tile
// repainted. Sheet walls loop a 2D sheet and answer their current cell. Slots are keyed by tile
// and item, so two wall items on one tile each hold their own slot. Meshes are made once (the
// force box per wall record, the vine for the run). The vertex stage is fixed, so a wall's rise
// and a vine's growth are laid on the CPU as scales; the shaders colour, pulse and glow.
// Only the slots whose picture changed are drawn anew each frame: a rising wall or a growing
// vine every frame, a flipbook when its frame turns, a standing force wall's pulse and runes
// every FORCE_STEP_MSEC and a grown vine's venom throb every VINE_STEP_MSEC (each slot at its
// own tile's phase, so the slots do not all turn on one frame).
// Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "content/effect_looks.h"
#include "content/field_wall_art.h"
#include "engine/canvas.h"
#include "engine/render3d.h"
#include "engine/scene3d.h"
#include "engine/texture.h"
#include "presentation/effects3d/flipbook_frames.h"
#include "presentation/world/wall_stage.h"

namespace engine {
class VideoDisplay;
}

class FieldWallStage : public WallStage {
public:
    static constexpr int TILE = 32;
    static constexpr double UNIT_PER_PX = 0.01;
    static constexpr int GRID_X = 6, GRID_Y = 6;
    static constexpr int SLOTS = GRID_X * GRID_Y;
    static constexpr int SLOT_TILES = 3;
    static constexpr int SLOT_PX = SLOT_TILES * TILE;
    static constexpr int STAGE_PX = GRID_X * SLOT_PX;  // 576
    static constexpr engine::Vec2 BASE_AT = {32.0f, 52.0f};
    static constexpr int64_t LONG_STANDING_MSEC = 60000;
    static constexpr double NEVER_SINKS = 1000000.0;
    static constexpr float VINE_GLOW = 0.1f;
    static constexpr double VINE_THICKNESS[2] = {0.85, 1.2};
    static constexpr double THORN_LENGTH = 0.16;
    static constexpr double THORN_RISE = 0.35;
    static constexpr std::array<int, 6> THORN_RINGS = {1, 2, 3, 4, 5, 6};
    static constexpr std::array<int, 2> TWIG_RINGS = {3, 5};
    static constexpr double TWIG_LENGTH = 0.35;
    static constexpr double TWIG_LEAN = 0.6;
    // A vine stands some 20 px tall at 32 px a tile: its stem, twigs and thorns are made at
    // that detail ({sides, steps along}), a thorn a three-sided cone.
    static constexpr std::array<int, 2> STEM_DETAIL = {3, 3};
    static constexpr std::array<int, 2> TWIG_DETAIL = {3, 1};
    static constexpr std::array<int, 2> THORN_DETAIL = {3, 1};
    static constexpr double ON_ITS_TILE = 0.9;
    static constexpr double DEPTH_SCALE = 0.809017;
    static constexpr int64_t FORCE_STEP_MSEC = 66;
    static constexpr int64_t VINE_STEP_MSEC = 200;

    using Wall = FieldWallArt::Wall;

    struct Vine {
        engine::Vec3 foot;  // units from the tile's middle
        double yaw = 0;
        double length = 0;  // units
        double tilt = 0;    // radians
        double thickness = 0;
        double born = 0;   // seconds
        double grows = 0;  // seconds
        engine::Mat4 basis;  // grown whole, at its foot
    };

    struct Slot {
        engine::Node3D* pivot = nullptr;
        Position position;
        uint32_t item_id = 0;
        bool used = false;
        int64_t since = 0;
        const Wall* wall = nullptr;
        std::shared_ptr<engine::Material> material;
        FlipbookFrames* frames = nullptr;
        engine::MeshInstance3D* box = nullptr;
        engine::InstancedMesh3D* vines = nullptr;
        std::vector<Vine> grown;
        bool full = false;      // every vine laid fully grown
        int64_t shown = -1;     // what the slot's picture shows (a frame, a step, a moment)
    };

    // `canvas` null: slots are kept but nothing is drawn (no picture). The look table serves
    // the flipbook walls and must outlive the stage (null: no flipbook wall draws).
    FieldWallStage(engine::Canvas* canvas, FieldWallArt art, const EffectLooks* looks);
    ~FieldWallStage() override;
    FieldWallStage(const FieldWallStage&) = delete;
    FieldWallStage& operator=(const FieldWallStage&) = delete;

    // The wall stage interface.
    bool shows(uint32_t item_id) const override { return _art.wall_of(item_id) != nullptr; }
    void appeared(const Position& tile, uint32_t item_id, int64_t now) override;
    std::optional<WallDraw> wall_of(uint32_t item_id, const Position& tile, int64_t now) override;
    void keep_only(const WorldMap& map) override;
    void update(int64_t now) override;
    void set_density(int density) override;

    // The answer for a sheet wall.
    static std::optional<WallDraw> sheet_of(const Wall& wall, const engine::Texture* sheet, const Position& tile,
                                            int64_t now);
    static double raised_at(const Wall& wall, double msec);
    static int loop_frame(int frames, int fps, const Position& tile, int64_t now);
    static std::vector<Vine> vines_of(const Wall& wall, const Position& tile);
    static engine::Vec2 slot_corner(int index);
    // The start of the step of `step` msec that `now` falls in, the steps shifted by `phase`.
    static int64_t step_start(int64_t now, int64_t step, uint32_t phase);
    // The slot's rectangle of the picture at a density (slots next to each other share no row).
    static engine::Rect slot_rect(int index, int density);
    static uint32_t tile_hash(const Position& tile);

    const FieldWallArt& art() const { return _art; }
    int density() const { return _density; }
    engine::View3D* view() { return _view.get(); }
    const std::array<Slot, SLOTS>& slots() const { return _slots; }
    size_t used() const { return _by_tile.size(); }
    bool renders() const { return _rendering; }
    engine::Node3D& world() { return _world; }

private:
    using Key = std::pair<Position, uint32_t>;
    void _build(Slot& slot, int64_t now);
    void _pose(Slot& slot, int64_t now);
    void _free(size_t index);
    void _aim();
    void _ask_whole();
    bool _whole_due() const;
    void _ask_slot(size_t index);
    std::shared_ptr<engine::Mesh> _force_mesh(const Wall& wall);
    const engine::Texture* _sheet_texture(const Wall& wall);

    engine::Canvas* _canvas;
    FieldWallArt _art;
    const EffectLooks* _looks;
    int _density = 1;
    engine::Node3D _world{"WallModels"};
    engine::Camera3D* _camera = nullptr;
    engine::DirectionalLight3D* _light = nullptr;
    std::unique_ptr<engine::View3D> _view;
    std::array<Slot, SLOTS> _slots;
    std::map<Key, size_t> _by_tile;          // (tile, item) to its slot
    std::map<Key, int64_t> _appeared;        // (tile, item) to when it was added in view
    std::map<const Wall*, std::shared_ptr<engine::Mesh>> _force_meshes;
    std::map<const Wall*, std::unique_ptr<engine::Texture>> _sheets;
    bool _rendering = false;
    int64_t _whole_at = -1;  // the drawing count at which the whole picture was asked for
};

// The stage as the game's display draws it: its view drawn before the canvas, taken out again
// when the stage goes.
class DisplayedWallStage : public FieldWallStage {
public:
    DisplayedWallStage(engine::VideoDisplay* display, FieldWallArt art, const EffectLooks* looks);
    ~DisplayedWallStage() override;

    // The stage for the world view: the wall table read from the data root and checked against
    // the look table; a problem is logged after "WorldView: " and no item has a wall then.
    static std::unique_ptr<DisplayedWallStage> load(engine::VideoDisplay* display, const engine::Paths& paths,
                                                    const EffectLooks* looks);

private:
    engine::VideoDisplay* _display;
};
