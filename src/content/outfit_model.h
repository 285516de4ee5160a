#pragma once
// The 3D look of a look type: which model file or files make it, the numbers its surfaces are
// painted with, and its rig, the rules read from the outfit table that name its bones and say
// which clips it plays for strikes, gestures, dying, running and sitting, which equipment pieces
// it holds and wears, which shapes tuck under pieces and where it stands in a figure slot.
// Static functions check entries (each gives "" or its first problem) and make models.
//
// Sections: constants; model fields; checks; making models.

#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "content/data_files.h"
#include "engine/json.h"
#include "model/kinds.h"

class OutfitModel {
public:
    enum class Pose { STANDING, WALKING };

    static constexpr std::string_view SCENES = "assets/outfits/models/%s_%s.glb";
    static constexpr std::string_view MASKS = "assets/outfits/models/%s_%s_parts.png";
    static constexpr std::array<std::string_view, 4> PARTS = {"head", "body", "legs", "feet"};
    static constexpr std::array<std::string_view, 2> POSE_FILES = {"standing", "walk"};
    static constexpr std::string_view WALK = "Walking";
    static constexpr std::string_view STAND = "stand";
    static constexpr std::string_view STEP = "walk";
    static constexpr std::string_view RUN = "run";
    static constexpr std::array<std::string_view, 3> STANCE_WORDS = {"stand", "walk", "run"};
    static constexpr std::string_view SIT = "sit";
    static constexpr std::string_view BLENDED = "blended";
    static constexpr std::string_view GROUND = "ground";
    static constexpr std::string_view HAND = "hand";
    static constexpr std::string_view SHEATHE = "sheathe";
    static constexpr std::string_view DRAW = "draw";
    static constexpr std::array<std::string_view, 2> GESTURES = {"sheathe", "draw"};
    static constexpr std::string_view SWAP = "swap";
    static constexpr std::string_view PIECE_CLIPS = "clips";
    static constexpr int GESTURE_MOST_MS = 500;
    static constexpr std::string_view RIGHT_FIST = "espada_longa";
    static constexpr std::array<std::string_view, 2> HOLDER_STRIKES = {"attack", "cast"};
    static constexpr std::string_view CREATURES = "assets/outfits/models/mobs/%s.glb";
    static constexpr std::string_view BODIES = "assets/outfits/models/corpo/%s.glb";
    static constexpr std::string_view SKINS = "assets/outfits/models/corpo/%s_pele.png";
    static constexpr std::string_view ZONES = "assets/outfits/models/corpo/%s_zonas.png";
    static constexpr std::array<std::string_view, 7> SKIN_ZONES = {
        "body", "arms", "hands", "legs", "shin", "feet", "neck"};
    static constexpr std::string_view HEAD_PIECES = "assets/outfits/models/corpo/%s.glb";
    static constexpr std::string_view CHARACTER_OPTIONS =
        "assets/outfits/models/corpo/personagem_opcoes.json";
    static constexpr std::array<std::string_view, 2> HEAD_CHOICES = {"hair", "beard"};
    static constexpr std::string_view EQUIPMENT = "assets/outfits/equipment/%s.glb";
    static constexpr std::string_view PALETTE = "assets/outfits/equipment/palettes/%s/%d.png";
    static constexpr int SLOT_TILES = 4;
    static constexpr int BIG_SLOT_TILES = 8;

    using Four = std::array<double, 4>;

    std::string name;   // outfit, body or creature name
    std::string whole;  // the model file of a body or creature; empty for a means outfit
    std::array<Four, 2> means{{{1, 1, 1, 1}, {1, 1, 1, 1}}};  // by Pose
    Four whites{};
    Four contrasts{};
    std::array<double, 2> grow{1.0, 1.0};
    engine::Json look;  // a dressed body's look entry; null otherwise
    std::shared_ptr<const engine::Json> covers;
    std::shared_ptr<const engine::Json> under;
    std::shared_ptr<const engine::Json> shoots;

    const engine::Json& rig() const { return _rig; }
    void set_rig(engine::Json rig);  // recomputes tucking and partners
    const std::set<std::string>& tucking() const { return _tucking; }
    const std::set<std::string>& partners() const { return _partners; }
    // The rig's "death" "ms", or 0 without one: a model falls as a figure only above 0.
    int64_t death_msec() const;
    // The strike of a clip word that the bare rig plays, or nullptr.
    const engine::Json* strike_of(std::string_view clip_word) const;

    // --- checks
    static std::string problem_of(const std::string& name, const engine::Json& means,
                                  const engine::Json& whites, const engine::Json& contrasts,
                                  const engine::Json& rig, const engine::Json& grow,
                                  const DataFiles& files);
    static std::string body_problem_of(const std::string& name, const engine::Json& rig,
                                       const DataFiles& files);
    static std::string creature_problem_of(const std::string& name, const engine::Json& rig,
                                           const DataFiles& files);
    static std::string covers_problem_of(const engine::Json& covers, const engine::Json& pieces);
    static std::string under_problem_of(const engine::Json& under, const engine::Json& pieces);
    static std::string shoots_problem_of(const engine::Json& shoots, const engine::Json& pieces,
                                         const engine::Json& holders);
    // The check of a "looks" entry against the body's files and the character options.
    static std::string look_problem_of(const std::string& name, const std::string& body_name,
                                       const engine::Json& look, const engine::Json& options,
                                       const DataFiles& files);
    static engine::Json character_options(const DataFiles& files);

    // --- making models
    static std::unique_ptr<OutfitModel> from(const std::string& name, const engine::Json& means,
                                             const engine::Json& whites,
                                             const engine::Json& contrasts,
                                             const engine::Json& rig, const engine::Json& grow);
    // `look` is a look entry (indexes into the character options); the model keeps it with its
    // skin tone and piece colours read out of `options` ("skin", "hair_colour", "beard_colour"
    // as colours of three numbers; an index outside its list gives white).
    static std::unique_ptr<OutfitModel> body(const std::string& name, const engine::Json& whites,
                                             const engine::Json& contrasts,
                                             const engine::Json& rig, const engine::Json& grow,
                                             const engine::Json& look = engine::Json(),
                                             const engine::Json& options = engine::Json());
    static engine::Json dressed_look(const engine::Json& look, const engine::Json& options);
    static std::unique_ptr<OutfitModel> creature(const std::string& name,
                                                 const engine::Json& whites,
                                                 const engine::Json& contrasts,
                                                 const engine::Json& rig,
                                                 const engine::Json& grow);

    // The file of a template and one or two names, or "" when a name would leave the data root.
    static std::string file_of(std::string_view templ, std::string_view a,
                               std::string_view b = {});

private:
    engine::Json _rig;
    std::set<std::string> _tucking;
    std::set<std::string> _partners;
};
