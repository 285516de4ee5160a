#pragma once
// Everything the world view lays over and into the painted world besides the tiles: the 2D
// effects (sprite effects, waves, sprite missiles, auras, sinking dead and loot glints) with
// the blood splashes, the strike reading that tells blows apart, the weather, the name plates,
// the speech, the rarity marks of rare ground items and the floating texts. It listens to the
// model's notifications between frames and does its share of the view's frame in two steps:
// `effects_step` (cueing, forming, expiring and drawing the 2D effects, before the light is
// gathered, so that effects give light in the same frame) and `overlay_step` (weather, plates,
// speech, rarity marks and floating texts). Effects whose art is a 3D look without sprite art
// have no stage to play on yet: such a kind is logged once and left out.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/blood_splashes.h"
#include "content/effect_catalog.h"
#include "content/outfit_catalog.h"
#include "content/world_spots.h"
#include "engine/canvas.h"
#include "engine/signal.h"
#include "engine/texture.h"
#include "model/game_state.h"
#include "presentation/bitmap_font.h"
#include "presentation/frame_theme.h"
#include "presentation/world/blight_marks.h"
#include "presentation/world/blood_painter.h"
#include "presentation/world/blood_splashes.h"
#include "presentation/world/creature_strikes.h"
#include "presentation/world/effect_painter.h"
#include "presentation/world/floating_texts.h"
#include "presentation/world/look_cues.h"
#include "presentation/world/look_stage.h"
#include "presentation/world/ground_details.h"
#include "presentation/world/ground_rarity.h"
#include "presentation/world/name_plates.h"
#include "presentation/world/outfit_holds.h"
#include "presentation/world/speech_view.h"
#include "presentation/world/weather_painter.h"
#include "presentation/world/world_carriers.h"
#include "presentation/world/world_effects.h"

class LightMap;
class WorldSight;

class WorldOverlays {
public:
    static constexpr int RARITY_DRAW_INDEX = 0;  // inside the names item
    static constexpr int64_t ANSWER_MS = 50;  // how recent a 2D shot must be for a missile to answer it
    static constexpr int64_t WAVE_FOLLOW_MSEC = 60000;  // a followed wave look's longest follow
    static constexpr int PLATES_DRAW_INDEX = 1;
    static constexpr int SPEECH_DRAW_INDEX = 2;

    // What the overlays draw from; any of it may be missing, and what it gives is left out.
    struct Content {
        EffectCatalog* effects = nullptr;
        const BloodSplashTable* blood = nullptr;
        const Theme* theme = nullptr;
        const BitmapFont* font = nullptr;
        const WeatherAreas* weather = nullptr;
        OutfitCatalog* outfits = nullptr;
        const engine::Paths* paths = nullptr;  // where the plates' mark pictures lie
        const WorldCover* cover = nullptr;     // footprints on soft ground; none: no footprints
        LookStage* looks = nullptr;            // plays 3D looks; none: looks are not shown
        FigureStage* figures = nullptr;        // the 3D figures' gestures and points; none: the painter's
    };
    static constexpr std::string_view MARKS_DIR = "assets/ui/battle/";

    WorldOverlays(GameState& state, const Content& content, std::function<int64_t()> clock);
    ~WorldOverlays();
    WorldOverlays(const WorldOverlays&) = delete;
    WorldOverlays& operator=(const WorldOverlays&) = delete;

    // Makes the overlay items in the view's picture (the view must be set up).
    void setup(WorldSight& view);
    // Raises the creatures that wear a lifting aura (right after the painter's `begin`): the
    // lift rises over the first fifth of the aura and comes down over its last 22 %, and the
    // creature turns once around over the aura's time.
    void lift_step(WorldSight& view, int64_t now);
    // Ends and starts rolls, leaps and charge runs (right before the painter's `begin`, which
    // carries their figures).
    void carry_step(WorldSight& view, int64_t now) { _carriers.begin(view, now); }
    void effects_step(WorldSight& view, int64_t now);
    // The character used an item on the creature now: the reading plays its gesture (a rune's).
    void item_used_on(uint32_t creature_id) {
        _reading.add_use(creature_id, _clock ? _clock() : 0);
    }
    // The looks the frame brings at its effects step, in this order: landings of missiles on
    // the effects they bring to their landing tiles, bursts, then looked shots (2D shots whose
    // missile has a look and formed no burst), the effects' looks that waited for this step (in
    // the order they came: the character's own from the release of the gesture its figure plays,
    // each told its number among looks of its name, the frame's spell on its tile, its caster and
    // the caster's staff tip, the creature it follows and its armed variant), then the auras cast
    // by a spell, told their caster. Run before the 2D effects form waves.
    void start_looks(int64_t now);
    // Forms the 2D effects into waves; each wave whose art names a look is taken and plays it on
    // the caster's tile from the release of the gesture the caster's figure plays for it (a
    // blight storm marking the creatures on its tiles); then the looks of 2D effects start.
    void wave_step(int64_t now);
    // The looks of 2D effects: the formed and bleeding effects whose art names a look, once the
    // waves are formed, each taken from the 2D effects and played from its draw time (a hit on a
    // shield bearer plays the shielded look, a blow on a shield knows its striker, and a blighted
    // creature's tick plays the storm's tick look). The frame's waiting effect looks, started by
    // `start_looks`, obey the same hit rules.
    void start_looked_effects(int64_t now);
    // The wand auras (after the looks of 2D effects): a creature shown as a 3D figure whose
    // right or left hand holds a wand of an element (`elements`: item type id to element) plays
    // that element's endless aura at its live staff tip by its live facing; the aura ends when
    // the creature is gone or holds no wand of that element any more (one of another element
    // starts that element's aura).
    void wand_aura_step(const std::map<int, std::string>& elements, int64_t now);
    // A first blow, first shot or hand missile holds the looks waiting on its target tile: they
    // start no sooner than `until` (the striker's release, or its missile's landing); those a
    // hand missile holds are kept to be moved once it tells its real flight.
    void delay_waiting(const Position& tile, int64_t until, bool by_hand = false);
    // The frame's hand missiles start at their casters' release; the effects, texts and looks
    // of their hits wait for their landing.
    void hand_shots(const std::vector<Blow>& blows);
    void overlay_step(WorldSight& view, int64_t now);
    // Whether effects give light now or gave it last frame (the light is gathered again then).
    bool lights_due() const {
        return _lights_now || _lights_before || (_content.looks && _content.looks->plays());
    }
    void add_lights(LightMap& light_map, int z, engine::Vec2 to_view, const WorldSight& view);

    // The world px offset of the shown area's corner within the draw area.
    static engine::Vec2 view_offset_of(const WorldSight& view);
    // Whether a blow of the clip word plays on the striker: a word other than a gesture always;
    // a gesture only when the look type the figure stage shows for the striker has a 3D model
    // that the stage shows and whose rig lists the word under "strikes".
    static bool played(OutfitCatalog* outfits, const FigureStage* figures, const Creature& striker,
                       const std::string& clip_word);

    WorldEffects& effects() { return _effects; }
    AnimatedTexts& texts() { return _texts; }
    SpeechTexts& speech() { return _speech; }
    BloodSplashes* splashes() { return _splashes.get(); }
    WeatherPainter* weather() { return _weather.get(); }
    // The light picture's colour at a world point, as the light item shows it over the draw
    // area from `origin` (one cell a tile, filtered linearly between the cells' middles).
    static engine::Color light_at(const LightMap& light, engine::Vec2 origin, engine::Vec2 point);
    GroundRarity* rarity() { return _rarity.get(); }
    Footprints* footprints() { return _footprints.get(); }
    WorldStrikes& strikes() { return _strikes; }
    WorldCarriers& carriers() { return _carriers; }
    const std::vector<CreatureInformation::Plate>& plates() const { return _plates_drawn; }
    engine::Signal<const ItemPtr&>& loot_fell() { return _effects.loot_fell; }

    // A blight storm of that look cast from `caster` over `tiles` from `start`: the creatures on
    // its tiles are marked and their target looks start as its front reaches them; a later
    // effect of its tick kind on a marked creature shows its tick look. Nothing without the
    // storm's art.
    std::vector<BlightMarks::Target> blight_storm(const std::string& look, const Position& caster,
                                                  const std::vector<Position>& tiles, int64_t start);

private:
    bool _blight_tick(const Position& tile, MagicEffect::Kind kind, int64_t now);
    bool _creature_on(const Position& tile) const;
    void _connect();
    void _effect_shown(const Position& position, MagicEffect::Kind kind);
    void _missile_shot(const Position& from, const Position& to, Missile::Kind kind);
    void _creature_died(const CreaturePtr& creature, const Position& position);
    void _log_unshown(const std::string& what);
    // The look branch of effect cueing: true when the look started (or a playing look took it).
    // `start_msec` none: now.
    bool _play_look(const Position& tile, const std::string& look, EffectCue& cue,
                    LookStage::Follow follow = {}, std::optional<int64_t> start_msec = {});
    // A creature's drawn place from its tile in map px: walk offset, lift and the rise of what
    // it stands on, as the painter places its figure.
    engine::Vec2 _drawn_offset(const CreatureMotion& motion) const;
    LookStage::Follow _follow(const CreaturePtr& creature, int64_t until) const;
    // A vital link tick: the creatures standing on the shot's two tiles, followed a while.
    void _vital_tick(const Position& from, const Position& to, int64_t now);
    static constexpr int64_t VITAL_FOLLOW_MSEC = 60000;
    // The cue of a 2D shot's look at its landing (bursts and looked shots).
    EffectCue _shot_cue(const WorldEffects::Shot& shot, int64_t now) const;
    CreaturePtr _creature_at(const Position& tile) const;
    // The item type a creature shows in a slot (0: none): the character's own from its
    // inventory, another's from what the server says it wears.
    int _shown_type(const Creature& creature, LocalPlayerBase::Slot slot) const;
    // The equipment pieces a creature shows, in the order of the shown slots.
    std::vector<std::string> _held_by(const Creature& creature) const;
    // The 3D figures: the stage, a creature's shown model (null when drawn in 2D) and the
    // pieces it holds.
    FigureStage* _figures() const;
    const OutfitModel* _shown_model(const Creature& creature) const;
    std::vector<FigureStage::Held> _held_of(const Creature& creature) const;
    // The gesture lead of the creature standing on `tile` (0 without one).
    int64_t _lead(const Position& tile, const std::string& gesture, int64_t start) const;
    // Telling the caster: the nearest tile the spell was cast on this frame, and its staff tip.
    void _tell_caster(EffectCue& cue, const std::string& spell, const Position& tile) const;
    // Where a shot from the tile leaves the first figure there holding a tipped piece.
    engine::Vec2 _leaving_point(const Position& from) const;
    // The hit rules of an effect's look: a shield bearer's shielded look, a blow's striker.
    void _hit_rules(const Position& tile, const EffectCatalog::EffectArt& art, std::string& look,
                    EffectCue& cue) const;
    void _start_waiting();
    // The element of the first wand in the creature's right, then left hand; empty without one
    // or when its look has no 3D model.
    std::string _wand_element(const Creature& creature, const std::map<int, std::string>& elements) const;
    struct WandShown {  // a creature's wand aura: its element and the kept look
        std::string element;
        uint64_t look = 0;
    };
    std::map<uint32_t, WandShown> _wands;
    struct Waiting {  // an effect's look awaiting its start in the effects step
        Position tile;
        MagicEffect::Kind kind = MagicEffect::Kind::BLOOD;
        int64_t start_msec = 0;
        engine::Vec2 way;  // a leap's way
        bool by_hand = false;  // held until a hand missile lands
    };
    std::vector<Waiting> _waiting;
    struct HeldHit {  // a started look of a hit held for a hand missile, and its start
        Position tile;
        int64_t start_msec = 0;
        uint64_t kept = 0;
    };
    std::vector<HeldHit> _held_hits;
    void _retime_held(const Position& tile, int64_t held, int64_t lands);
    struct AuraWaiting {  // an aura cast by a spell, awaiting its caster
        CreaturePtr creature;
        CreatureAura::Kind kind = CreatureAura::Kind::STUNNED;
        int64_t msec = 0;
        int64_t start_msec = 0;
    };
    std::vector<AuraWaiting> _auras_waiting;
    void _aura_shown(const CreaturePtr& creature, CreatureAura::Kind kind, int64_t msec);
    std::vector<WorldEffects::Flown> _flown;      // missiles shot since the last step
    std::vector<WorldEffects::Arrived> _arrived;  // effects shown since the last step
    void _looks_step(WorldSight& view, int64_t now);
    // The blink's looks queued since the last frame, played with their landing found.
    void _play_flashes(WorldSight& view, int64_t now);
    // The mage standing on a blink's landing is not drawn until `until`.
    void _hide_landed(WorldSight& view, const Position& tile, int64_t until);
    std::optional<FlashLooks::Mage> _mage_at(const Position& tile) const;
    engine::Vec2 _wound_at(const Position& tile, uint32_t pick) const;
    void _draw_effects(WorldSight& view, int64_t now);
    void _cover_step(WorldSight& view, int64_t now);
    void _weather_step(WorldSight& view, int64_t now);
    void _names_step(WorldSight& view, int64_t now);
    // A plate's mark picture ("skull_red", "shield_blue", "talk"); null when it cannot be read.
    const engine::Texture* _mark(const std::string& name);

    GameState& _state;
    Content _content;
    std::function<int64_t()> _clock;
    engine::ConnectionGroup _connections;
    const WorldPainter* _painter = nullptr;
    OutfitHolds _holds;  // a shapeshift's caster keeps its former body until the swap

    WorldEffects _effects;
    std::unique_ptr<EffectPainter> _effect_painter;
    std::vector<EffectCatalog::WaveArt> _sprite_waves;
    std::unique_ptr<BloodSplashes> _splashes;
    BloodSplashPainter _blood_painter;
    StrikeReading _reading;
    WorldStrikes _strikes;
    WorldCarriers _carriers;
    AnimatedTexts _texts;
    std::unique_ptr<AnimatedTextPainter> _text_painter;
    SpeechTexts _speech;
    std::unique_ptr<SpeechPainter> _speech_painter;
    std::unique_ptr<CreatureName> _names;
    std::unique_ptr<HealthBar> _bars;
    std::unique_ptr<GroundRarity> _rarity;
    std::unique_ptr<GroundRarityMarks> _marks;
    std::unique_ptr<WeatherPainter> _weather;
    std::unique_ptr<Footprints> _footprints;
    std::set<std::string> _unshown_logged;
    BlightMarks _blights;  // the creatures a blight storm marked
    std::set<uint32_t> _lifted;  // by an aura last frame
    struct QueuedFlash {
        Position tile;
        std::string look;
        EffectCue cue;
    };
    std::vector<QueuedFlash> _flashes;
    std::optional<engine::Color> _player_name, _monster_name;
    std::map<std::string, std::unique_ptr<engine::Texture>> _marks_read;

    // Items.
    engine::CanvasItem* _tint_item = nullptr;
    engine::CanvasItem* _fog_item = nullptr;      // under the world root, with the tint
    engine::CanvasItem* _weather_item = nullptr;  // rain and snow, over the resampled picture
    engine::CanvasItem* _names_item = nullptr;
    engine::CanvasItem* _rarity_item = nullptr;
    engine::CanvasItem* _plates_item = nullptr;
    engine::CanvasItem* _speech_item = nullptr;
    engine::CanvasItem* _floating_item = nullptr;
    struct PlateItem {  // a creature's plate item and the name picture it draws
        engine::CanvasItem* item = nullptr;
        CreatureName::Picture name;
    };
    std::map<uint32_t, PlateItem> _plate_items;
    std::vector<CreatureInformation::Plate> _plates_drawn;
    engine::Image _mask_image;
    std::unique_ptr<engine::Texture> _mask;

    // What was drawn last.
    bool _effects_were_live = false;
    bool _lights_now = false;
    bool _lights_before = false;
    bool _weather_shown = false;
    bool _marks_shown = false;
    bool _texts_shown = false;
    bool _speech_changed = true;
    int64_t _last_frame = -1;
    int _drawn_first = WorldMap::MAX_Z + 1, _drawn_last = -1;  // none drawn yet
};
