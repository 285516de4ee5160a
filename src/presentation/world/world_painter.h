#pragma once
// Turns one tile of the game model into a drawing record (TileDraw) and owns the geometry of the
// world picture that every part drawing into the world shares. It draws nothing itself: a
// record is plain lists of numbers in world px, which the world canvas caches per tile, compares
// by value and turns into retained drawing commands only where something changed. A record
// depends only on the model, the painter's inputs and the frame's camera and time, so painting
// an unchanged tile again gives an equal record.
//
// World px: a tile's top-left corner is (x * 32, y * 32 - the rise of the floors between it and
// the camera floor); the vertical squash of the finished picture is applied by the view.
// Main thread only.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "content/art_catalog.h"
#include "content/character_look.h"
#include "content/creature_motion.h"
#include "content/item_pictures.h"
#include "content/outfit_catalog.h"
#include "content/sprite_atlas.h"
#include "content/world_cover.h"
#include "content/world_spots.h"
#include "engine/canvas.h"
#include "engine/texture.h"
#include "model/game_state.h"
#include "model/position.h"
#include "presentation/world/charge_runs.h"
#include "presentation/world/creature_strikes.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/rolls_leaps.h"
#include "presentation/world/world_effects.h"

class FloorPictures;
class GroundRarity;
class LightMap;
class WallStage;

// One tile's drawing. A quad is 13 floats: target x, y, w, h (world px), source x, y, w, h (px
// of the page), modulation r, g, b, a (0..1), page. A page of 0 or more is a page of the art
// (or a picture the painter added after them, see page_texture); a negative page p names the
// flattened piece -1 - p of the art's models, laid with its rectangle's corner at x, y.
struct TileDraw {
    struct Sheet {
        int ordinal = 0;  // drawn just before the rest quad of this index
        const engine::Texture* texture = nullptr;
        engine::RectF target;
        engine::RectF region;
        engine::Color modulate = {255, 255, 255, 255};
        bool transposed = false;
        bool operator==(const Sheet&) const = default;
    };
    struct Light {
        int x = 0;
        int y = 0;
        int intensity = 0;
        int color = 0;
        bool flickers = false;
        bool operator==(const Light&) const = default;
    };

    // A live figure drawn from the figures picture: where, which region of it, and the point
    // between its feet (world px), from which its shadow is laid on the ground.
    struct Cast {
        const engine::Texture* texture = nullptr;
        engine::RectF target;
        engine::RectF region;
        engine::Vec2 stands;
        bool operator==(const Cast&) const = default;
    };

    std::vector<float> ground;
    std::vector<float> border;
    std::vector<float> rest;
    std::vector<Sheet> sheets;
    std::vector<Cast> casts;
    std::vector<std::shared_ptr<const void>> pieces;  // atlas space held while drawn
    std::vector<Light> lights;
    std::vector<engine::RectF> glows;
    std::vector<float> tufts;
    int tufts_ahead = 0;
    bool shades = false;
    int64_t phase_ms = 0;

    void offer_phase(int64_t step_ms) {
        if (step_ms > 0) phase_ms = phase_ms == 0 ? step_ms : std::min(phase_ms, step_ms);
    }
    bool same_light(const TileDraw& o) const {
        return shades == o.shades && lights == o.lights && glows == o.glows;
    }
};

class WorldPainter {
public:
    static constexpr int TILE = 32;
    static constexpr double DEPTH_SCALE = 0.809017;
    static constexpr double RISE_PER_HEIGHT = 0.726543;
    static constexpr double FLOOR_HEIGHT = 2.0;
    static constexpr Position VISIBLE_TILES = {17, 13, 0};
    static constexpr Position DRAW_TILES = {20, 16, 0};
    static constexpr Position CENTER = {9, 7, 0};
    static constexpr int STRIDE = 13;
    static constexpr int JOINT_PX = 2;
    static constexpr int SQUARE_WIDTH = 2;
    static constexpr engine::Color DESTINATION = {242, 204, 111, 255};
    static constexpr engine::Color SHADOW = {0, 0, 0, 179};
    static constexpr int BORDER_INSET = 2;
    static constexpr int COMMON_INSET = 4;
    static constexpr engine::Color NEUTRAL_GROUND = {92, 92, 92, 255};
    static constexpr engine::Color NEUTRAL_GROUND_EDGE = {70, 70, 70, 255};
    static constexpr engine::Color NEUTRAL_BORDER_EDGE = {128, 128, 128, 255};
    static constexpr engine::Color NEUTRAL_BOTTOM = {124, 124, 124, 255};
    static constexpr engine::Color NEUTRAL_BOTTOM_EDGE = {51, 51, 51, 255};
    static constexpr engine::Color NEUTRAL_TOP_EDGE = {196, 196, 196, 255};
    static constexpr engine::Color NEUTRAL_COMMON = {156, 156, 156, 255};
    static constexpr engine::Color NEUTRAL_COMMON_EDGE = {80, 80, 80, 255};
    static constexpr engine::Vec2 FIGURE_DISPLACEMENT = {8, 8};
    static constexpr engine::Color FIGURE = {184, 184, 184, 255};
    static constexpr engine::Color FIGURE_EDGE = {42, 42, 42, 255};
    static constexpr int PLAYER_LIGHT_BELOW = 64;
    static constexpr int PLAYER_MIN_LIGHT = 2;
    static constexpr int PLAYER_LIGHT_COLOR = 215;
    static constexpr int NO_LIGHT_COLOR = 215;
    static constexpr uint64_t BELOW_COMMON =
        ItemType::GROUND | ItemType::GROUND_BORDER | ItemType::ON_BOTTOM;
    static constexpr uint64_t STACK_ROLES = BELOW_COMMON | ItemType::ON_TOP;
    static constexpr engine::Color JOINT_COLOUR = {24, 20, 14, 200};
    static constexpr double SHADE_ACROSS = 1.402;  // the slant of a figure's shadow
    static constexpr double SHADE_DOWN = 0.972;
    static constexpr double SHADE_CUT = 3.0;  // screen px of a figure kept below its feet
    static constexpr double LAID_FROM_MSEC = 600;  // a dead figure's shadow lies down then
    static constexpr double LAID_MSEC = 350;

    // A falling or lying figure's shadow: what the figure draws (its cast), its tile, how far it
    // lies (0 standing to 1 lying) and what is left of it (1 down to 0 as the body fades).
    struct FallenShade {
        TileDraw::Cast cast;
        Position tile;
        double laid = 0;
        double left = 1;
    };

    // The art may be null: every item then gets its item picture or a neutral drawing.
    WorldPainter(const GameState& state, const ArtCatalog* art);

    // Geometry.
    static int rise_of(double height_px);
    static engine::Vec2 lifted_by(double height_px) { return {0, -float(rise_of(height_px))}; }
    static int floor_rise(int floors) { return rise_of(floors * FLOOR_HEIGHT * TILE); }
    static int floor_rows(int floors);
    static engine::Vec2 on_whole_px(engine::Vec2 corner, engine::Vec2 offset, int density);
    static void add_quad(std::vector<float>& list, const engine::RectF& rect,
                         const engine::RectF& region, engine::Color colour, int page = 0);
    static int model_page(int i) { return -1 - i; }  // and back: model_page(model_page(i)) == i

    // The texture a quad's page draws from: the art's pages, then the pictures that stand in
    // for ground and border items without art; null for a page it does not know.
    const engine::Texture* page_texture(int page) const;
    const ArtCatalog* art() const { return _art; }

    engine::Vec2 origin_of(const Position& p) const;
    engine::Vec2 view_origin() const;
    engine::Vec2 corner_in_view(const Position& p) const;
    Position cell_of(const Position& p) const;  // z unused
    engine::Vec2 draw_offset() const;
    const Position& camera() const { return _camera; }
    int64_t now_msec() const { return _now; }
    int elevation_of(const Position& p) const;

    // Inputs set by the view.
    Position destination = {-1, -1, -1};
    std::map<uint32_t, engine::Color> marks;  // creature id -> square colour
    int density = 1;
    int max_density = 3;               // the texture quality's cap on the 2D sheets' density
    // Called at each move of a figure's held piece between the hand and its sheathed place.
    std::function<void()> pieces_moved;
    OutfitCatalog* outfits = nullptr;  // the 2D sheets; none: grey figures
    SpriteAtlas* atlas = nullptr;      // where sheet cells are cut into; none: grey figures
    const ItemPictures* pictures = nullptr;  // stand in for items without art of their own
    // Those pictures fitted into a tile, for every item but ground and borders (which fill
    // their tile from the pictures above); none: the pictures fill the item's tiles.
    FloorPictures* floor_pictures = nullptr;
    const CorpseLooks* corpses = nullptr;    // corpse items without art: drawn from a sheet
    // The protected tiles, where figures bear their weapons sheathed; none: no tile is.
    const ProtectionZones* zones = nullptr;
    const WorldCover* cover = nullptr;       // set only when ground cover is drawn: tufts
    std::set<const ArtCatalog::ItemArt*> flickering;  // item art whose light flickers
    // Tile to the time until which a death fall is shown on it (the dying creature's own
    // figure is drawn by the effects then): corpses on it wait. Null: no falls.
    const std::map<Position, int64_t>* falling = nullptr;
    // The sinks of dead creatures (the 2D effects' own): a modelled one falls as its creature's
    // 3D figure, posed at `begin`, and gives a lying corpse on its tile its pieces and time.
    // Null: no fallen figures.
    const std::vector<WorldEffects::Sink>* sinking = nullptr;
    GroundRarity* rarity = nullptr;  // rare items float and glow; none: drawn as the others
    // Creatures whose look has a measured 3D model are posed there and drawn from the figures
    // picture; none (or no outfits): every creature is drawn from its sheet.
    FigureStage* figures = nullptr;
    // The shown strikes (the figures play them, turned toward their targets); none: no figure
    // strikes.
    const WorldStrikes* strikes = nullptr;
    static constexpr int64_t LIVE_CLIP_MS = 16;
    // The carriers' records, read at `begin` (none: nobody is carried that way): a roll goes
    // before a leap, and a leap before a charge run of the same creature.
    const std::map<uint32_t, CreatureRoll>* rolls = nullptr;
    const std::map<uint32_t, CreatureLeap>* leaps = nullptr;
    const std::map<uint32_t, CreatureRun>* runs = nullptr;
    // Creatures whose figure is not drawn until a clock ms (a blinking mage just landed); the
    // painter forgets an entry once its time has come.
    std::map<uint32_t, int64_t> unseen;
    // Field walls drawn as their wall's picture instead of their item art; none: item art.
    WallStage* walls = nullptr;

    // The frame.
    void begin(const Position& camera, int64_t now_msec);
    std::optional<TileDraw> paint_tile(const Position& position);
    std::vector<Position> unsent_sea() const;

    // Creatures.
    const CreatureMotion* motion_of(const Creature& creature) const;
    const CreatureMotion& player_motion() const { return _player_motion; }
    // Carries a creature this frame (after `begin`): its motion is raised by a lift (screen px,
    // upward negative) and turned to a heading, its walk offset kept. False without a motion.
    bool lift(const Creature& creature, CreatureMotion::Px lift, double yaw);
    const Creature* walking_creature_on(const Position& p) const;
    std::vector<Position> walking_tiles() const;
    std::vector<Position> moving_tiles() const;
    void add_creature_lights(LightMap& light_map, int z, engine::Vec2 to_view);
    const Creature* creature_under(engine::Vec2 pixel) const;
    // The feet of the seen creatures (a rider and its mount both), nearest the camera first.
    std::vector<engine::Vec2> feet() const;
    // The look type drawn for the creature: its outfit's (a figure stage keeps an old look
    // while a change is held; none exists yet).
    int look_of(const Creature& creature) const { return creature.outfit.look_type; }

    // Figure shadows: how far a dead figure's shadow lies (0 standing, 1 lying), the figure's
    // rectangle cut a little below its feet, and its corners laid on the ground about them
    // (top-left, top-right, bottom-right, bottom-left).
    static double laid_at(double dead_msec);
    static engine::RectF shade_rect(const engine::RectF& rect, engine::Vec2 stands,
                                    int render_scale);
    static std::array<engine::Vec2, 4> shade_corners(const engine::RectF& rect,
                                                     engine::Vec2 stands);

    // The pose of a dying 3D-modelled creature of a modelled sink at `begin`'s time: the target,
    // figures picture, region and feet point; none when the stage shows nothing for it.
    std::optional<TileDraw::Cast> fallen_figure(const WorldEffects::Sink& sink) const;
    // The shadows of the falling figures of the seen modelled sinks and of the lying corpses
    // drawn so far.
    std::vector<FallenShade> fallen_shades() const;
    // Made creature ids that pose lying corpses count down from here (as unsigned ids).
    static constexpr uint32_t FIRST_LAID_ID = 0xFFFFFFFFu;

    // The pieces a creature's figure shows, in the order the figures take them (right hand, left
    // hand, head, necklace, armor, legs, feet, gloves, cape), with each item's palette: the
    // character's own inventory, else what others see it wear.
    std::vector<FigureStage::Held> held_of(const Creature& creature) const;
    // How the creature bears what it holds: sheathed inside a protection zone, else in battle
    // while it fights (the character: while the server says so; others: a strike of or at it
    // lately), else sheathed.
    FigureStage::Bearing bearing_of(const Creature& creature) const;
    // The strike a carried figure plays while its roll ("roll") or leap (its gesture word) is
    // under way, from the carrier's start and aimed at its landing; none for any other.
    std::optional<CreatureStrike> carried_strike(uint32_t creature_id) const;

private:
    struct Placed {
        const Creature* creature;
        const CreatureMotion* motion;
        engine::Vec2 point;
    };
    OutfitSheet* _sheet_of(const Creature& creature) const;
    bool _fall_shown(const Position& position) const;
    const ArtCatalog::ItemArt* _material_of(const Tile* tile) const;
    void _add_fringes(const Position& position, const Tile* tile, engine::Vec2 corner,
                      TileDraw& record);
    bool _gone_under_ground(const ItemType& type, const Position& position) const;
    void _add_plate_pieces(const Position& position, const std::vector<Thing>& things,
                           engine::Vec2 corner, TileDraw& record) const;
    void _add_item_lights(const Position& position, const std::vector<Thing>& things,
                          engine::Vec2 corner, TileDraw& record) const;
    void _add_tufts(const Position& position, const std::vector<Thing>& things,
                    engine::Vec2 corner, TileDraw& record) const;
    // The item's own art at the drawing corner; false when it has no frame to draw.
    bool _add_art(const ItemType& type, const Position& position, engine::Vec2 at,
                  std::vector<float>& list, TileDraw& record) const;
    bool _paint_picture(const Item& item, engine::Vec2 at, std::vector<float>& list,
                        TileDraw& record) const;
    // The item's picture fitted into its tile, from the drawing point less the displacement.
    bool _paint_floor_picture(const Item& item, engine::Vec2 at, TileDraw& record) const;
    // A player's corpse: the last frame of its look's dying sheet at the drawing point p.
    bool _paint_fallen(const Item& item, engine::Vec2 p, TileDraw& record) const;
    // Whether a death clip (of a sink that lies or is modelled) plays on the tile now.
    bool _clip_shown(const Position& position) const;
    // Whether a modelled sink's fall is over and a lying corpse on its tile took its body over.
    bool _handed_over(const WorldEffects::Sink& sink) const;
    // The bodies of the tile's sinks, falling and fading, in the tile's own drawing order.
    void _paint_sinks(const Position& position, TileDraw& record) const;
    // A player's corpse whose look falls as a 3D model: its figure lying, posed at the end of its
    // death clip; false when the stage poses nothing.
    bool _paint_lying(const Item& item, const Position& position, engine::Vec2 p,
                      TileDraw& record) const;
    // The modelled sinks' fallen figures of this frame (at `begin`), by creature id.
    void _pose_fallen() const;
    // A corpse of the corpse table: its look's standing frame laid on its side, darkened by
    // its decay stage.
    bool _paint_corpse(const ItemType& type, engine::Vec2 p, TileDraw& record) const;
    bool _add_cells(OutfitSheet::Picture& picture, const std::vector<OutfitSheet::Cell>& cells,
                    double shade, bool transposed, TileDraw& record) const;
    bool _paint_sheet(const Creature& creature, const CreatureMotion& motion, engine::Vec2 a,
                      TileDraw& record) const;
    bool _sheet_covers(const Creature& creature, const CreatureMotion& motion, engine::Vec2 a,
                       engine::Vec2 pixel) const;
    std::vector<Placed> _placed_on(const Position& position, const Tile* tile, engine::Vec2 corner,
                                   int elevation) const;
    int _paint_item(const Item& item, const Position& position, engine::Vec2 corner, int elevation,
                    TileDraw& record) const;
    void _neutral(const ItemType& type, engine::Vec2 corner, std::vector<float>& list) const;
    // An item whose type carries a rarity floats over its shadow (ground_rarity_paint.cpp): the
    // shadow goes into the list and the lift in px is answered; 0 for other items.
    float _float_rare(const Item& item, engine::Vec2 corner, std::vector<float>& list,
                      TileDraw& record) const;
    // The halo under a rare item drawn from `region` of `texture` into `target`.
    void _halo_rare(const Item& item, const engine::Texture* texture, const engine::RectF& region,
                    const engine::RectF& target, int ordinal, TileDraw& record) const;
    // The same for the item's art quad at that index of the record's rest list.
    void _halo_quad(const Item& item, int ordinal, TileDraw& record) const;
    void _paint_creature(const Placed& placed, TileDraw& record) const;
    // The creature as a live figure cut from the figures picture; false when it has none now.
    bool _add_live_figure(const Creature& creature, const CreatureMotion& motion, engine::Vec2 a,
                          TileDraw& record) const;
    const OutfitModel* _figure_model(const Creature& creature, int* look_type = nullptr) const;
    // The facing of the seat the creature stands on when its figure can sit there, else NO_SEAT.
    int _seat_facing(const Creature& creature) const;
    void _carry(const Creature& creature, CreatureMotion& motion) const;  // by a carrier
    void _box(std::vector<float>& list, const engine::RectF& r, engine::Color edge,
              engine::Color fill) const;
    void _outline(std::vector<float>& list, const engine::RectF& r, engine::Color c,
                  float width) const;
    void _gather_lights();

    const GameState& _state;
    const ArtCatalog* _art;
    std::vector<const engine::Texture*> _pages;  // the art's
    mutable std::vector<const engine::Texture*> _extra_pages;  // pictures in ground lists
    mutable std::map<const engine::Texture*, int> _extra_index;
    // Page 0 is the white page even without art (the view then makes one).
    size_t _first_extra() const { return std::max<size_t>(_pages.size(), 1); }
    // The tile being painted: its plate, whether its ground met another material, whether it
    // stands on a ground material.
    const WorldPlates::Plate* _plate = nullptr;
    bool _blended = false;
    bool _on_material = false;
    engine::RectF _white = {1, 1, 2, 2};
    Position _camera;
    int64_t _now = 0;
    FightMemory _fights;  // who fought lately: their figures bear their weapons in hand
    // Where each figure's held pieces were last told to be ("" in hand, "sheathed"), by creature.
    mutable std::map<uint32_t, std::map<std::string, std::string>> _places_told;
    void _tell_places(const Creature& creature) const;
    mutable std::map<const engine::Image*, int64_t> _picture_owners;  // atlas owner a picture
    std::map<uint32_t, CreatureMotion> _motions;
    CreatureMotion _player_motion;
    bool _player_placed = false;
    std::map<Position, std::vector<const Creature*>> _walking_on;
    std::map<int, std::vector<TileDraw::Light>> _creature_lights;
    // Lying corpses: by corpse item, the creature made to pose it, its tile, the time it lies
    // since and what was drawn of it last.
    struct Lying {
        std::weak_ptr<const Item> item;  // the key's own item, while it lives
        uint32_t id = 0;
        Position tile;
        int64_t since = 0;
        std::vector<FigureStage::Held> held;
        std::optional<TileDraw::Cast> drawn;
    };
    mutable std::map<const Item*, Lying> _lying;
    mutable uint32_t _next_laid_id = FIRST_LAID_ID;
    // This frame's fallen figures by creature id, posed at the figure stage's density then.
    mutable std::map<uint32_t, TileDraw::Cast> _fallen;
    mutable int _fallen_density = 0;
    const std::map<uint32_t, TileDraw::Cast>& _fallen_now() const;
    bool _lights_gathered = false;
};
