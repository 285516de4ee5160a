#pragma once
// One built copy of a look type's 3D model in a figure slot, and how it is posed from clips.
// Clips never play by themselves: every pose is a clip seeked while paused to a time that the
// creature's state and the clock give, followed by the body scaling, so a figure is a function
// of the game state and the clock. Standing and seated clips loop on the wall clock; walking
// clips are tied to the map (one cycle spans two tiles), so the feet alternate the same way on
// every tile whatever the creature did before.
//
// A model is checked when it is built: without a skeleton or a clip player, or with a bone the
// rig names missing from the skeleton, it is refused (logged) and never shown or measured. A
// clip the model lacks shows the rest pose; a clip of length 0 is shown at time 0.
//
// Sections: the posed model; step timing; posing.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/creature_motion.h"
#include "content/outfit_model.h"
#include "engine/canvas.h"
#include "engine/clip3d.h"
#include "engine/image.h"
#include "engine/json.h"
#include "engine/scene3d.h"
#include "presentation/world/figure_kite.h"

// The clips and times of one stepping pose.
struct FigureStep {
    std::string legs;  // the clip of the leg bones and the body bone
    double legs_time = 0;
    double cycle = 0;  // tiles one cycle of the clip covers
    std::string rest;  // the clip of the rest of the body
    double rest_time = 0;
};

class PosedFigure {
public:
    static constexpr double EPSILON = 1e-6;
    static constexpr int64_t CLIP_EASE_MS = 120;
    // The rig keys of the tiles one leg cycle of a kiting rig covers running and walking.
    static constexpr std::string_view RUN_STRIDE = "run_stride";
    static constexpr std::string_view WALK_STRIDE = "walk_stride";

    // Builds the posed model on a figure's root (made by the outfit figures for the walking
    // pose; owned by the caller's tree, outliving this). Null, with the reason in `problem`,
    // when the model cannot be posed.
    static std::unique_ptr<PosedFigure> build(int look_type, const OutfitModel& model,
                                              engine::Node3D* root, std::string* problem);

    engine::Node3D& root() { return *_root; }
    const engine::Node3D& root() const { return *_root; }
    engine::ClipPlayer& player() { return *_player; }
    engine::Skeleton3D& skeleton() { return *_skeleton; }
    const engine::Skeleton3D& skeleton() const { return *_skeleton; }
    const OutfitModel& model() const { return *_model; }

    int head = -1, torso = -1, body = -1, spine = -1;
    std::vector<int> twisting;                 // spine up to torso, lowest first
    engine::Vec3 upright = {0, 1, 0};          // world up in the skeleton's space
    engine::Mat4 to_root;                      // the skeleton's placement within the root
    std::vector<std::pair<int, int>> feet;     // (ankle, toe)
    std::vector<int> legs;                     // every bone from each toe up to the body
    std::vector<std::string> missing_clips;    // clips the rig names that the model lacks
    // For a rig with a "kite" table: the kiting layer and the figure's limited-turn facing.
    std::unique_ptr<FigureKite> kite;
    std::unique_ptr<FigureRun> run;
    bool lowered = false;      // a standing kiting figure has lowered its weapon
    bool kite_easing = false;  // the last frame kited with a weight above 0

    // The equipment pieces on the model and what was last applied to it (kept by the figure
    // stage's holding, painting and tucking, each of which does nothing while its inputs stay).
    struct Pieces {
        std::map<std::string, engine::Node3D*> held;      // every piece ever put on the model
        std::map<std::string, std::string> worn_files;    // the file each worn piece shows now
        std::map<std::string, engine::Node3D*> working;   // pieces playing a clip of their own
        std::map<std::string, const engine::Image*> dressed;
        std::map<std::string, std::string> placed;        // "" (in hand) or "sheathed"
        std::map<std::string, std::vector<engine::MeshInstance3D*>> tuckable;  // shape: meshes
        std::vector<engine::MeshInstance3D*> coverable;
        std::optional<std::array<engine::Color, 4>> painted;
        std::optional<std::pair<std::array<int, 4>, std::vector<std::string>>> painted_for;
        std::optional<std::string> held_for;   // the held list, palettes and bearing, as a key
        std::optional<std::string> lined;      // the inputs of the last tucking, as a key
        const engine::Json* gesture = nullptr;  // the sheathe or draw under way
        int64_t gesture_at = 0;
        std::map<std::string, std::string> swapping;  // piece: the place it goes to
        bool collected = false;  // the model's tuck shapes and coverable meshes
    } pieces;
    // Last frame's strike (its start and clip) and whether its entry was blended, for easing.
    std::optional<std::pair<int64_t, std::string>> strike_shown;
    bool blended = false, stepping = false;
    // The way to the light a fallen figure is lit from (its body's fall turned into the
    // scene's light), none while it takes the scene's light.
    std::optional<engine::Vec3> lit_toward;

    // The clip at a time, then the body scaling (a missing clip: the rest pose).
    void play(std::string_view clip, double seconds);
    // The clip at a time alone; false when the model lacks it (the pose is left as it was).
    bool seek(std::string_view clip, double seconds);
    // Every bone at rest, then the body scaling.
    void rest();
    void grow();
    // The clip's length in seconds, 0 when absent.
    double length_of(std::string_view clip) const;
    // How fast the fastest vertex of the shown meshes (the worn and held pieces among them)
    // moves while the clip plays, units a second: read from SPEED_SAMPLES poses a second of
    // the clip, once per clip and set of held pieces. The pose shown is kept.
    static constexpr double SPEED_SAMPLES = 60.0;
    double fastest_in(const std::string& clip);

    // The pose when not striking, giving its key: seated, standing by the stance's "stand",
    // the rest pose, or the step.
    std::string pose(const CreatureMotion& motion, const engine::Json& stance, int64_t now_msec);
    // Sets the legs clip's legs and body over the rest clip.
    void pose_step(const FigureStep& step);
    // The pose key of the last pose; empty when none shown since the last forget.
    const std::string& key() const { return _key; }
    void forget_shown() {
        if (run) run->forget();
        if (kite) kite->stop();
        lowered = kite_easing = false;
        _key.clear();
        _shown = false;
        _last_key.reset();
        _shown_pose.clear();
        _ease_from.clear();
        _ease_at = -1;
        strike_shown.reset();
        blended = stepping = false;
        pieces.gesture = nullptr;
        pieces.swapping.clear();
        pieces.held_for.reset();
    }
    // Eases from the pose shown last frame toward the one just posed when the pose key
    // changed: over CLIP_EASE_MS, rotations along the shorter arc, positions straight. Gives
    // whether an ease is under way.
    bool ease(int64_t now_msec);
    // The same with the strike counted this frame (none: none counted), whether its entry is
    // blended and whether the creature walks: a new strike eases even with the same clip; two
    // blended strikes in a row while standing do not.
    bool ease(int64_t now_msec, std::optional<std::pair<int64_t, std::string>> strike,
              bool blended, bool walking, bool kiting = false);
    // Poses a strike on the move: the step clip's legs and body under the strike clip's trunk.
    void strike_stepping(const FigureStep& step, std::string_view strike_clip, double struck,
                         bool backpedals);
    // Poses a sheathe or draw gesture at its share of time: over the stance's step when walking.
    std::string gesture_pose(const engine::Json& gesture, int64_t gesture_at,
                             const CreatureMotion& motion, const engine::Json& stance,
                             int64_t now_msec);
    bool easing(int64_t now_msec) const;
    // Whether an ease may run this frame: the key or the strike changed since a pose was shown,
    // or an ease under way has time left.
    bool may_ease(int64_t now_msec, const std::optional<std::pair<int64_t, std::string>>& strike) const;
    // Stores the present rotations of both hands of a grip and of their two parents in the shown
    // pose (after a regrip).
    void keep_shown_hands(const FigureGrip& grip);
    bool shown() const { return _shown; }
    bool has_shown_pose() const { return !_shown_pose.empty(); }
    void keyed(std::string key) { _key = std::move(key); }

private:
    PosedFigure() = default;
    bool _ease_to_pose(int64_t now_msec);
    engine::Node3D* _root = nullptr;
    engine::ClipPlayer* _player = nullptr;
    engine::Skeleton3D* _skeleton = nullptr;
    const OutfitModel* _model = nullptr;
    double _width = 1;
    engine::Vec3 _grow = {1, 1, 1};
    std::string _key;
    bool _shown = false;
    std::optional<std::string> _last_key;
    std::vector<engine::Transform3D> _shown_pose, _ease_from;
    int64_t _ease_at = -1;
    std::map<std::string, double> _fastest;  // clip and held pieces: units a second
};

// --- step timing (free functions: they need no model built) ---------------------------------

// The walked share of two tiles, 0 to 2: the destination's coordinate along the step, modulo 2,
// plus the part of the step walked; a run along a path counts its stride instead.
double walked_of(const CreatureMotion& motion);
bool runs(const OutfitModel& model, const CreatureMotion& motion);
std::string step_clip(const OutfitModel& model, const CreatureMotion& motion,
                      const engine::Json& stance);
FigureStep step_of(const PosedFigure& posed, const CreatureMotion& motion,
                   const engine::Json& stance);
