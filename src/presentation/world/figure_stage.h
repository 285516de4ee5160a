#pragma once
// The figure stage: every creature that has a 3D outfit model stands, posed for the frame, in a
// slot of one fixed grid in a 3D world of the stage's own; one orthographic camera films the
// grid, and the picture goes through an outline (along the rows, then the columns) and two
// one-axis reduction passes into the figures picture, from which the world painter cuts each
// creature's region and draws it at the creature's place like any other picture region.
//
// Grid: 24 small slots (4 tiles a side) in 6 columns and 4 rows, then up to 8 rows of 3 big
// slots (8 tiles a side) below. Small slots 20 to 23 serve only measuring; big slots 24 to 27
// serve measuring too, so creatures are given them last. A look type is shown only once it is
// measured: built in the four measuring slots, turned to the four facings and seen to put pixels
// into the picture at each.
//
// Without a canvas (a run without a display) nothing is drawn: measuring empties its queue at
// the first frame and no creature ever gets a figure. Main thread only.
//
// Sections: constants and types; set-up and sizes; slots and figures; measuring; points.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/creature_motion.h"
#include "content/creature_strike.h"
#include "content/outfit_model.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/render3d.h"
#include "engine/scene3d.h"
#include "engine/signal.h"
#include "presentation/world/figure_posing.h"
#include "presentation/world/outfit_figures.h"
#include "presentation/world/video_camera.h"

class FigureStage {
public:
    // --- constants and types
    static constexpr int TILE = 32;
    static constexpr int GRID_COLUMNS = 6;
    static constexpr int GRID_ROWS = 4;
    static constexpr int SLOT_TILES = 4;
    static constexpr int BIG_SLOT_TILES = 8;
    static constexpr int BIG_ROWS = 8;
    static constexpr int SMALL_SLOTS = GRID_COLUMNS * GRID_ROWS;  // 24
    static constexpr int SLOTS = SMALL_SLOTS + 3 * BIG_ROWS;       // 48
    static constexpr int FIRST_BIG = SMALL_SLOTS;
    static constexpr double UNIT_PER_PX = VideoCamera::UNIT_PER_PX;
    static constexpr VideoCamera::Point STANDS_AT = {64.0, 76.0};
    static constexpr double OUTLINE_PER_TILE = 5.0 / 300.0;
    static constexpr int MOST_SHARPER = 2;
    static constexpr std::array<float, 3> LIGHT_ROTATION = {-75, -135, 0};
    static constexpr float LIGHT_ENERGY = 2.8f;
    static constexpr float AMBIENT = 0.2f;
    static constexpr std::array<double, 4> TURNS = {180.0, 90.0, 0.0, 270.0};  // N, E, S, W
    static int row_of(Creature::Direction d);  // the entry of TURNS a direction faces
    static constexpr int MEASURE_FRAMES = 3;
    static constexpr int MEASURE_TRIES = 40;
    static constexpr std::string_view TIP = "ponta";
    static constexpr double AIM_STEP = 45.0;
    static constexpr int64_t FACES_STRUCK_MS = 2500;
    static constexpr std::string_view IN_GUARD = "";       // the place of a piece in the hand
    static constexpr std::string_view SHEATHED_AT = "sheathed";
    static constexpr double FIRST_SHOT_SPEED = 2.5;
    // Built figures a slot keeps of the look types it showed, the shown one among them: one
    // more is built only after the least recently shown is let go.
    static constexpr size_t POSED_KEPT = 4;

    // How a creature carries what it holds: sheathed (pieces that have a sheathed place rest
    // there, and the creature stands bare-handed), calm (in hand, the calm stance when there is
    // one) or in battle (in hand, the battle stance).
    enum class Bearing { SHEATHED, CALM, BATTLE };
    using Held = OutfitFigures::Held;
    // What a live creature does this frame besides its motion: the strike it shows (null: none)
    // and the strike clip's time now (below 0: outside its clip), the pieces it holds and wears
    // with their palettes, its bearing and whether its rhythm expects another strike soon.
    struct Doing {
        const CreatureStrike* strike = nullptr;
        double struck = -1.0;
        std::vector<Held> held;
        Bearing bearing = Bearing::CALM;
        bool guarded = false;
    };

    using Point = VideoCamera::Point;
    struct Size {
        int w = 0;
        int h = 0;
        bool operator==(const Size&) const = default;
    };
    // What a shown figure hands the painter; empty when the creature is drawn in 2D.
    struct Figure {
        Point placed;          // from the drawing corner of the creature's tile to the region
        Point size;            // map px the region is drawn at
        engine::Rect region;   // of the figures picture, picture px
        Point stands;          // the feet point from the region's corner, map px
        bool shown = false;
        // A figure standing in its stand clip is posed at whole steps of this many ms of the
        // clock, which move no point by more than half a px of the picture; 0: posed live.
        int64_t step_msec = 0;
    };
    struct Slot {
        engine::Node3D* pivot = nullptr;
        uint32_t creature_id = 0;
        int look_type = -1;
        std::map<int, std::unique_ptr<PosedFigure>> posed;
        std::vector<int> shown_order;  // the look types of `posed`, most recently shown first
        Point placed;
        int tiles = SLOT_TILES;
        Point corner;
        Point stands = STANDS_AT;
        // Look type to how far its meshes reach past its bones at rest, in units: across (x and
        // z, whatever the turn), below and above.
        std::map<int, std::array<double, 3>> margins;
        engine::Rect drawn;             // what the picture may hold of it, picture px
        int64_t asked = 0;      // the times it was asked to be drawn again
        int64_t asked_at = -1;  // the picture's drawings at the last of them
    };
    // Makes the 3D figure of a model (the walking pose), or null.
    using Builder = std::function<std::unique_ptr<engine::Node3D>(const OutfitModel&)>;

    // --- set-up and sizes
    // `canvas` null: no display. `big_figure_rows` 1 to 8.
    FigureStage(Builder builder, engine::Canvas* canvas, int big_figure_rows = 1,
                int sharper = MOST_SHARPER);
    ~FigureStage();
    FigureStage(const FigureStage&) = delete;
    FigureStage& operator=(const FigureStage&) = delete;

    static constexpr int big_per_row() { return SMALL_SLOTS / BIG_SLOT_TILES; }
    static Size picture_size(int rows);
    static Size picture_px(int rows, int density);
    static int outline_width(int drawn_per_map_px);
    static std::pair<int, Point> slot_of(const OutfitModel& model);  // tiles, stands

    void set_density(int scale);
    void set_sharper(int times);
    // The most rows of big figures creatures are given (1 to 8); figures already in a row above
    // keep it until their creatures go.
    void set_big_figure_rows(int rows) { _big_figure_rows = std::clamp(rows, 1, BIG_ROWS); }
    int big_figure_rows() const { return _big_figure_rows; }
    int density() const { return _density; }
    int sharper() const { return _sharper; }          // in use (the chain may lower it)
    int rows() const { return _rows; }                // big rows shown
    Size figures_size() const { return _size; }       // the figures picture
    engine::View3D* view() { return _view.get(); }    // null without a display
    engine::Node3D& world() { return _world; }
    bool redraw_asked() const { return _redraw; }

    // --- slots and figures
    // Every creature holding a slot that is neither shown nor fallen gives it back.
    void keep_only(const std::set<uint32_t>& shown, const std::vector<uint32_t>& fallen = {});
    // `toward`: the tile offset (east, south) of the target the creature faces while it
    // strikes; none: it faces its own way.
    Figure figure_of(uint32_t creature_id, int look_type, const OutfitModel& model,
                     const CreatureMotion& motion, int64_t now_msec,
                     const engine::Json& stance = engine::Json::object(),
                     std::optional<std::pair<int, int>> toward = std::nullopt);
    // The figure of a live creature doing what `doing` says: turned toward its strike's target,
    // holding its pieces for its bearing, in the stance they give, playing its strike (alone or
    // over its step), a sheathe or draw gesture, or its stance.
    Figure figure_of(uint32_t creature_id, int look_type, const OutfitModel& model,
                     const CreatureMotion& motion, int64_t now_msec, const Doing& doing);
    // The turn toward a strike's target: none without a strike, while walking outside the
    // strike's clip or FACES_STRUCK_MS after it began, across floors, or at the own tile.
    static std::optional<std::pair<int, int>> toward_of(const CreatureMotion& motion,
                                                        const CreatureStrike* strike,
                                                        double struck, int64_t now_msec);
    static constexpr double TRUNK_TURN_MAX = 90.0;
    // A standing kiting figure lowers its weapon when turned more than LOWERED_FROM degrees from
    // its target, and raises it again within RAISED_WITHIN.
    static constexpr double LOWERED_FROM = 45.0;
    static constexpr double RAISED_WITHIN = 30.0;
    // How near (units) the left grip point must lie to a held piece's own vertical axis for a
    // two-handed grip, and the share of the left arm's length the regrip lets it stretch to.
    static constexpr double BOTH_FISTS_OFF_AXIS = 0.0069;
    static constexpr double REACH_KEPT = 0.995;
    // The two-handed grip of the pieces held (none without the rig's "left_fist" or a piece whose
    // vertical axis passes through it), and putting the left hand back on it.
    static std::optional<FigureGrip> both_fists(const engine::Skeleton3D& skeleton, const OutfitModel& model,
                                                const std::vector<Held>& held);
    static void regrip(engine::Skeleton3D& skeleton, const FigureGrip& grip);
    // A walking striker turns its trunk toward a target on its floor by the heading toward it
    // less its step's turn (radians, -pi to pi); beyond TRUNK_TURN_MAX it backpedals, facing
    // backward with the trunk turned the other way about.
    static double trunk_turn(const CreatureMotion& motion, const CreatureStrike* strike, double struck);
    static bool backpedals(const CreatureMotion& motion, const CreatureStrike* strike, double struck);
    static std::pair<int, int> step_offset(Creature::Direction direction);
    // The pieces that make an equipment piece's model and dress it (none: no piece is shown).
    void use_pieces(OutfitFigures* pieces) { _pieces = pieces; }

    // --- held pieces, stances and strikes
    // The strike entry a model plays for a strike with the pieces held (null: none).
    static const engine::Json* played_for(const OutfitModel& model, const CreatureStrike* strike,
                                          const std::vector<Held>& held);
    static const engine::Json* held_strike(const OutfitModel& model, const CreatureStrike& strike,
                                           const std::vector<Held>& held);
    // Stances: objects of "stand", "walk" and "run" clips (empty: none).
    static const engine::Json& stance_of(const OutfitModel& model, const std::vector<Held>& held,
                                         Bearing bearing = Bearing::CALM);
    static const engine::Json& stance_for(const engine::Json& hold, Bearing bearing,
                                          const std::vector<Held>& held = {});
    static const engine::Json& run_stance(const OutfitModel& model, const std::vector<Held>& held,
                                          const CreatureMotion& motion, Bearing bearing);
    // The strike clip's time now, -1 outside its played span; the clock time of its hit.
    static double strike_time(const engine::Json* played, const CreatureStrike& strike,
                              int64_t now_msec);
    static int64_t release_msec(const engine::Json* played, const CreatureStrike& strike);
    // The sheathe (to "sheathed") or draw (from "sheathed") gesture of a hold, else the rig's;
    // null for none. The gesture's swap moment in ms from its start.
    static const engine::Json* gesture_of(const OutfitModel& model, const engine::Json& hold,
                                          std::string_view from, std::string_view to);
    static int64_t swap_msec(const engine::Json& gesture);
    // Where each held piece is now ("" in hand, "sheathed"), for tests and the layer dump.
    std::map<std::string, std::string> places_of(uint32_t creature_id) const;

    // The yaw toward a tile offset, 0 to 360 (0 south, 90 east).
    static double heading_of(int dx, int dy);
    // The facing row toward a target: east or west when |dx| >= |dy|, else south or north.
    static Creature::Direction facing_of(Creature::Direction own, std::optional<std::pair<int, int>> toward);
    // The heading toward the target in steps of AIM_STEP, less the facing's turn, -180 to 180.
    static double aim_turn(std::optional<std::pair<int, int>> toward);
    // A fallen figure: the rig's death clip from 0 to its "to" over its "ms", then held; turned as
    // the creature's figure was last shown, or to its direction when it was never shown.
    // Its held pieces stay where `bearing` bears them (a sheathed blade stays at the hip).
    Figure fallen_figure_of(uint32_t creature_id, int look_type, const OutfitModel& model,
                            Creature::Direction direction, int64_t msec,
                            const std::vector<Held>& held = {}, Bearing bearing = Bearing::CALM);
    int shown_look(uint32_t creature_id) const;
    // Looks held for creatures whose outfit changed but who still show their former body (a
    // shapeshift until its swap): creature id to the look type drawn instead of its outfit's.
    std::map<uint32_t, int> held_looks;
    int slot_index(uint32_t creature_id) const;  // -1 without one
    const Slot& slot(int i) const { return _slots[size_t(i)]; }
    engine::Rect region_of(int slot) const;
    // Whether the creature's figure, drawn from the drawing corner `at` (map px), covers the map
    // px `pixel`: a drawn pixel of its region of the last figures picture within 2 map px of it
    // (the picture read back from the display's renderer); without a display, the column of
    // its tile up to the region's top. An answer stands until the figure is drawn again (its
    // region asked again and drawn): the same question asked again reads nothing back.
    bool covers(uint32_t creature_id, Point at, Point pixel) const;
    int64_t cover_reads() const { return _cover_reads; }  // read-backs covers() made so far
    static constexpr int COVER_REACH = 2;     // map px around the pointer that still hit
    static constexpr uint8_t COVER_ALPHA = 32;  // least alpha of a drawn pixel

    // Lets go of everything built, measured or held for a look type whose model is gone (a
    // made look type the catalog forgot): its figures, the slots showing it and its queue place.
    void forget_look(int look_type);

    // --- measuring
    void measure(int look_type, const OutfitModel& model);
    bool shows(int look_type) const;
    bool measuring() const { return !_to_measure.empty(); }
    // Takes a look type as measured without rendering it: for models already known to reach the
    // picture (a stage that draws nothing, the appearance window's own figure).
    void accept_measured(int look_type, const OutfitModel& model);
    // The stage's own step of each frame, after the world view's. `renderer` null: no display.
    void frame(engine::Renderer3D* renderer);
    engine::Signal<> measured;

    // --- points (empty when the creature has no slot or the model lacks the point)
    std::optional<Point> bone_at(uint32_t creature_id, std::string_view bone) const;
    // The tip of the held piece: of the pieces hanging on the figure's attachments, shown and held
    // by the rig, in order, the first "ponta" node inside one, else the first piece whose hold
    // strikes; in map px from the tile's drawing corner, or in tiles from the feet (with the
    // figure's turn). The right hand's bone (the "espada_longa" hold's), in tiles from the feet.
    std::optional<Point> tip_of(uint32_t creature_id, const OutfitModel& model) const;
    std::optional<engine::Vec3> tip_3d_of(uint32_t creature_id, const OutfitModel& model) const;
    std::optional<engine::Vec3> hand_3d_of(uint32_t creature_id, const OutfitModel& model) const;
    // A point's place at each clip time, in 3D units from the feet, without the figure's turn.
    std::vector<engine::Vec3> points_in(uint32_t creature_id, std::string_view clip,
                                        const std::vector<double>& times,
                                        std::string_view point);

    // The shown model of the creature's slot; null without a slot or model.
    engine::Node3D* shown_root(uint32_t creature_id);
    // Sets the shown model's four part tints (the outfit's colours) when they differ from what
    // it was last given; a change asks a redraw.
    void paint(uint32_t creature_id, const std::array<engine::Color, 4>& tints);
    // The shown model's root and its placement relative to the feet (the pivot's turn without
    // its position, times the root's own transform), for depth bodies; none without a slot or
    // model.
    struct Body {
        const engine::Node3D* root = nullptr;
        engine::Mat4 placement;
    };
    std::optional<Body> body_of(uint32_t creature_id) const;
    // The creature's figure as the outline pass drew it (before the reductions), cut to its
    // slot's region at the outline's scale, with the feet point in that picture (picture px)
    // and where the region is placed from the tile's drawing corner; none without a slot or a
    // display. The picture is drawn whole again afterwards. Serves the layer dump.
    struct Outlined {
        engine::Image picture;
        Point foot;
        Point placed;
    };
    std::optional<Outlined> outlined_of(uint32_t creature_id, engine::Renderer3D* renderer);
    // The figures picture (null without a display).
    const engine::Texture* texture() const { return _view ? &_view->texture() : nullptr; }

    // Whether the creature's figure still moves without new input (an ease under way): the
    // painter keeps repainting it.
    bool easing(uint32_t creature_id) const;
    // Whether standing figures are posed at whole steps (false: at every frame's own time).
    bool steps_standing = true;
    // The step at which a stand clip may be posed: its fastest point at this stage's density
    // moves at most SwayClock::STEP_PX a step.
    int64_t stand_step_msec(PosedFigure& posed, const std::string& clip) const;
    // The finest step any creature standing in its clip needs now (LONGEST_STEP_MSEC when none
    // does), and the grid the view lays every step of a standing world on (0: none): each
    // standing figure is posed at a whole number of grid steps.
    int64_t finest_standing_step() const;
    int64_t step_grid_msec = 0;
    // Posing turns the pivot; exposed for tests and the painter's shadows.
    double turn_of(uint32_t creature_id) const;

private:
    void _resize();
    void _ask_redraw();           // the whole picture
    void _ask_region(int slot);   // the slot's figure only: what it held and what it holds now
    bool _whole_due() const;
    engine::Rect _bounds_of(int slot) const;
    void _leave_queue(bool keep_model);
    void _fit_rows();
    bool _measuring_on(int slot) const;
    int _take_slot(uint32_t creature_id, int look_type, const OutfitModel& model);
    void _give_back(int slot);
    PosedFigure* _show(int slot, int look_type, const OutfitModel& model);
    void _hide(Slot& s);
    void _drop_posed(Slot& s, int look_type);  // its built figure of the look type, if any
    void _stand_at(Slot& s, Point at);
    void _turn(Slot& s, double degrees);
    Figure _figure(int slot) const;
    Figure _live(uint32_t creature_id, int look_type, const OutfitModel& model,
                 const CreatureMotion& motion, int64_t now_msec, const engine::Json* stance,
                 std::optional<std::pair<int, int>> toward, const Doing& doing);
    // Holding, painting, the pieces' clips and tucking (each does nothing while its inputs stay).
    void _hold(PosedFigure& posed, const std::vector<Held>& held, Bearing bearing, int64_t now_msec);
    void _in_hand(PosedFigure& posed, const std::string& piece, const engine::Json& hold);
    void _place(PosedFigure& posed, const std::string& piece, const engine::Json& hold,
                std::string_view place);
    void _work(PosedFigure& posed, double time, const std::string& strike_clip);
    void _tuck(PosedFigure& posed, const std::vector<Held>& held);
    // A fallen figure is lit as it was standing: the scene's light turned by its body's fall,
    // so a body lying face up under the high light is shaded as its standing front was.
    void _light_as_standing(PosedFigure& posed, bool fallen);
    void _twist(PosedFigure& posed, double radians);
    int _most_rows(int sharper) const;
    // The outline: the rows, then the columns (one square pass when it is 1 px wide).
    std::vector<engine::PicturePass> _outline_passes();
    engine::Material& _pass(std::array<int, 2> key);
    engine::Material& _reduction(int step, bool down);  // across, or down
    bool _read_measure(engine::Renderer3D& renderer);
    bool _drawn_near(int slot, Point at, Point pixel) const;
    const PosedFigure* _shown(int slot) const;
    std::optional<engine::Vec3> _tip(int slot, const OutfitModel& model) const;  // world
    Point _map_px(int slot, const engine::Vec3& world) const;
    engine::Vec3 _tiles(int slot, const engine::Vec3& world) const;

    Builder _builder;
    OutfitFigures* _pieces = nullptr;
    engine::Canvas* _canvas;
    int _big_figure_rows;
    int _wanted_sharper;
    int _sharper = 1;
    int _density = 1;
    engine::Renderer3D* _renderer = nullptr;  // the display's, as the last frame gave it
    int _rows = 0;
    Size _size;
    bool _redraw = true;
    int64_t _whole_at = -1;  // the drawing count at which a whole drawing was last asked
    bool _warned_limit = false;
    bool _rows_cut = false;  // more big rows were wanted than the renderer holds
    engine::Node3D _world{"FigureModels"};
    engine::Camera3D* _camera = nullptr;
    engine::DirectionalLight3D* _light = nullptr;
    std::array<Slot, SLOTS> _slots;
    std::map<uint32_t, int> _slot_of;
    std::map<uint32_t, double> _turns;
    std::map<uint32_t, int64_t> _eased_at;
    std::map<uint32_t, int64_t> _standing_steps;  // creature: the step its stand clip needs
    std::set<int> _broken;  // look types whose model cannot be posed
    std::map<const engine::Node3D*, std::array<engine::Color, 4>> _painted;
    // measuring
    std::vector<int> _measured;
    std::vector<int> _to_measure;
    std::map<int, const OutfitModel*> _measure_models;
    int _measure_wait = 0;
    int _measure_tries = 0;
    // the chain
    struct Pass {
        std::unique_ptr<engine::Shader> shader;  // null: another pass's program
        std::unique_ptr<engine::Material> material;
    };
    std::map<std::array<int, 2>, Pass> _passes;
    std::unique_ptr<engine::View3D> _view;
    // covers(): the last answers read back, with the slot's asks and the picture's drawings then.
    struct CoverAnswer {
        uint32_t creature_id = 0;
        int slot = -1;
        Point at, pixel;
        bool covered = false;
        int64_t asked = 0;
        int64_t drawings = 0;
    };
    static constexpr size_t MOST_COVER_ANSWERS = 16;
    mutable std::vector<CoverAnswer> _cover_answers;
    mutable int64_t _cover_reads = 0;
};
