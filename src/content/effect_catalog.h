#pragma once
// The effect art table of the game, read once per process from "data/effect_art.json": for every
// effect, missile and aura kind the server names, whether it is drawn as frames of a 2D sprite
// sheet or played as a named 3D look; the loot glint; and, read in the same pass, the spell
// shapes (spell cones, novas and waves that take over one effect kind), the bursts and landings
// of missiles, and the gesture each spell makes its caster play.
//
// Sheets are checked whole at load time and then kept only as a path and a size (LazySheet);
// their pictures are read again on first use and released once not drawn for UNUSED_MSEC, by a
// sweep that the lookups run at most every SWEEP_MSEC. Entries naming one picture share one
// sheet, so a picture is read and cut into the atlas once. Loading stops at the first problem,
// logs it and gives nothing. Main thread only.
//
// Sections: constants and records; loading; lookups; spell shapes; sheets.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/data_files.h"
#include "content/lazy_sheet.h"
#include "content/outfit_catalog.h"
#include "content/sprite_atlas.h"
#include "engine/clock.h"
#include "engine/image.h"
#include "engine/json.h"
#include "model/creature.h"
#include "model/kinds.h"
#include "model/position.h"

class EffectCatalog {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/effect_art.json";
    static constexpr std::string_view EFFECTS_DIR = "assets/effects/";
    static constexpr std::string_view MISSILES_DIR = "assets/missiles/";
    static constexpr int FORMAT_VERSION = 1;
    static constexpr int FRAME = 32;
    static constexpr int WAYS = 3;
    static constexpr int DEFAULT_FLIGHT_MSEC = 150;
    static constexpr int FRAME_MSEC = 75;
    // The sheets live and are swept as the outfit catalog's.
    static constexpr int64_t UNUSED_MSEC = OutfitCatalog::UNUSED_MSEC;
    static constexpr int64_t SWEEP_MSEC = OutfitCatalog::SWEEP_MSEC;
    static constexpr int LIGHT_COLORS = 216;
    static constexpr Creature::Direction FACINGS[] = {
        Creature::Direction::NORTH, Creature::Direction::EAST, Creature::Direction::SOUTH,
        Creature::Direction::WEST};

    struct Px {  // whole px, or whole tiles where said
        int x = 0;
        int y = 0;
        bool operator==(const Px&) const = default;
    };
    struct Light {
        int intensity = 1;
        int color = 0;
        std::vector<Px> centers;  // one a frame, in the sheet's frame order
    };

    struct EffectArt {
        std::shared_ptr<LazySheet> sheet;  // none in a look form
        int phases = 0;
        Px size{FRAME, FRAME};
        Px offset;
        std::optional<Light> light;
        int row = 0;
        std::string look;
        int facing = -1;  // -1, or a Direction of FACINGS
        std::string gesture;
        std::string shielded;
        std::vector<std::string> shields;
        std::string cast_by;
        bool follows = false;
        bool leaps = false;
        std::string blow_of;

        engine::Rect frame(int phase) const {
            return {phase * size.x, row * size.y, size.x, size.y};
        }
        SpriteAtlas::Piece picture(int phase) const {
            return sheet ? sheet->piece(frame(phase)) : nullptr;
        }
    };

    struct MissileArt {
        std::shared_ptr<LazySheet> sheet;
        int phases = 0;
        Px size{FRAME, FRAME};
        Px offset;
        std::optional<Light> light;
        int flight_msec = DEFAULT_FLIGHT_MSEC;
        int total_msec = 0;
        std::string drawn;
        std::string look;
        int cut_by = -1;
        int ended_by = -1;
        bool answers = false;

        double flight_of(Px delta) const;
        // pattern: the way's column and row, 0 to 2 each.
        engine::Rect frame(Px pattern, int phase) const;
        int frame_index(Px pattern, int phase) const {
            return (pattern.y * WAYS + pattern.x) * std::max(phases, 1) + phase;
        }
        SpriteAtlas::Piece picture(Px pattern, int phase) const {
            return sheet ? sheet->piece(frame(pattern, phase)) : nullptr;
        }
    };

    struct AuraPart {
        std::shared_ptr<LazySheet> sheet;
        int first = 0;
        int count = 0;
    };
    struct AuraFrame {
        LazySheet* sheet = nullptr;
        engine::Rect rect;
    };
    struct AuraArt {
        std::string look;
        std::string held_in;
        std::string cast_by;
        Px size{FRAME, FRAME};
        Px offset;
        std::optional<AuraPart> start;
        std::optional<AuraPart> loop;
        std::optional<AuraPart> end;
        int lift = 0;

        // The frame shown `elapsed` ms into an aura lasting `msec` ms; none between start and end
        // without a loop part, and none for a look form.
        std::optional<AuraFrame> picture_at(int64_t elapsed, int64_t msec) const;
    };

    struct WaveArt {
        std::shared_ptr<LazySheet> sheet;
        int phases = 0;
        Px size{FRAME, FRAME};
        int replaces = -1;     // an effect kind
        std::vector<Px> cone;  // (ahead, side) tiles, or (x, y) offsets for a nova
        std::string spell;
        bool around = false;
        std::map<Creature::Direction, int> rows;
        std::map<Creature::Direction, Px> offsets;
        std::optional<Light> light;
        std::string look;
        std::string gesture;
        bool follows = false;

        engine::Rect frame(Creature::Direction direction, int phase) const;
        int frame_index(Creature::Direction direction, int phase) const;
        SpriteAtlas::Piece picture(Creature::Direction direction, int phase) const {
            return sheet ? sheet->piece(frame(direction, phase)) : nullptr;
        }
        int64_t duration() const { return int64_t(FRAME_MSEC) * phases; }
        // The tiles a wave cast from `from` facing one of the four ways covers, on from's floor,
        // in the order of the pairs; nothing for a cone facing a diagonal way.
        std::vector<Position> tiles_from(const Position& from, Creature::Direction direction) const;
    };

    struct BurstArt {
        std::string look;
        int missile = -1;
        int replaces = -1;
        int reach = 1;
        int least = 1;
    };
    struct LandingArt {
        std::string look;
        int missile = -1;
        int with = -1;
    };

    // --- loading
    // The catalog, or nothing after logging the first problem. The sheets are drawn from
    // `atlas`, which may be given later (use_atlas); without one they give no pieces.
    static std::unique_ptr<EffectCatalog> load_from(const engine::Paths& paths,
                                                    SpriteAtlas* atlas = nullptr,
                                                    std::string_view path = DEFAULT_PATH,
                                                    const engine::Clock* clock = nullptr);
    ~EffectCatalog();
    EffectCatalog(const EffectCatalog&) = delete;
    EffectCatalog& operator=(const EffectCatalog&) = delete;

    void use_atlas(SpriteAtlas* atlas);

    // --- lookups; each first runs the sweep. Every kind has an art; a number outside the
    // kinds gives an empty one.
    const EffectArt& effect_art(int kind);
    const MissileArt& missile_art(int kind);
    const AuraArt& aura_art(int kind);
    const EffectArt& loot_glint();
    int missile_cut_by(int effect_kind) const;
    int missile_ended_by(int effect_kind) const;
    void release_unused(int64_t now_msec);

    // --- spell shapes
    const std::vector<WaveArt>& wave_arts();
    std::string gesture_of(const std::string& spell_name) const;
    std::vector<std::string> gestures_named() const;
    const std::vector<BurstArt>& burst_arts() const { return _bursts; }
    const std::vector<LandingArt>& landing_arts() const { return _landings; }
    bool is_formed(int effect_kind) const;
    bool bursts_from(int missile_kind) const;

    // --- sheets
    const std::vector<std::shared_ptr<LazySheet>>& sheets() const { return _sheets; }

private:
    class Seam;
    class Reader;
    EffectCatalog(const engine::Paths& paths, SpriteAtlas* atlas, const engine::Clock* clock);
    void _sweep();
    void _gather_sheets();

    std::unique_ptr<Seam> _seam;  // first: the sheets hold it until they are gone
    DataFiles _files;
    const engine::Clock* _clock;
    std::vector<EffectArt> _effects;
    std::vector<MissileArt> _missiles;
    std::vector<AuraArt> _auras;
    EffectArt _glint;
    std::vector<WaveArt> _waves;
    std::vector<BurstArt> _bursts;
    std::vector<LandingArt> _landings;
    std::vector<std::pair<std::string, std::string>> _spell_gestures;  // in the order read
    std::vector<std::shared_ptr<LazySheet>> _sheets;
    int64_t _swept_msec = 0;
};
