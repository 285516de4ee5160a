#pragma once
// What the world view's effect cueing asks of the stage that plays 3D looks: load and warm the
// look table at set-up, start a look on a tile, answer the rules' queries, and, each frame,
// expire, place and draw the looks of the camera floor and give their lights. The stage itself
// lives with the effect looks (a layer of its own); the program hands one to the views. A view
// without one shows the 2D art alone. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content/look_entry.h"
#include "engine/canvas.h"
#include "engine/files.h"
#include "engine/scene3d.h"
#include "model/position.h"
#include "model/sight.h"
#include "presentation/world/effect_cue.h"

class EffectCatalog;
class LightMap;

class LookStage {
public:
    using Follow = std::function<std::optional<LookPlace>()>;  // none once it is gone
    using OriginOf = std::function<engine::Vec2(const Position&)>;
    using SightOf = std::function<Sight::Mask(const Position&)>;

    virtual ~LookStage() = default;

    // Set by the views: a look first shown (on the first frame from its age 0 on), with the time
    // of its age 0 on the frames' clock.
    std::function<void(const std::string& look_name, int64_t start_msec)> began;

    // Reads the look table, checks it against the catalog and warms every look; problems are
    // logged after "WorldView: " and the stage plays what was read.
    virtual void set_up(const engine::Paths& paths, EffectCatalog& catalog, SightOf sight_of) = 0;
    // Whether the table has art for the look (a name with a dot: the part before it).
    virtual bool has_look(const std::string& look_name) const = 0;
    // The art the table read for the look (a name with a dot: the part before it); none when it
    // has none. The cue rules that depend on a look's art (a storm's marks) read it here.
    virtual std::shared_ptr<const LookArt> art_of(const std::string& look_name) const {
        (void)look_name;
        return nullptr;
    }
    virtual std::string look_held(const std::string& look_name,
                                  const std::vector<std::string>& pieces) const = 0;
    // Starts a look whose age 0 is `start_msec`; false when it did not start (and was not taken
    // by a playing look).
    virtual bool play(const Position& tile, const std::string& look_name, int64_t start_msec,
                      EffectCue* cue, Follow follow = {}) = 0;
    virtual bool cut(const std::string& look_name, const Position& tile, int64_t now) = 0;
    virtual bool stands(const std::string& look_name, const Position& tile) const = 0;
    virtual bool hold(const std::string& look_name, const Position& tile, int msec, int64_t now) = 0;
    // Whether the stage plays the look as a blow on another playing look (a hit on a shield),
    // told where the striker stands through the cue's caster.
    virtual bool is_blow(const std::string& look_name) const {
        (void)look_name;
        return false;
    }

    // A creature near a playing look, whose body hides the looks' pieces behind it: the figure
    // stage's shown model and its placement (`body_of` of FigureStage).
    struct Body {
        uint32_t creature_id = 0;
        Position tile;
        engine::Vec2 offset;  // map px from the tile (walk offset, lift and standing height)
        const engine::Node3D* root = nullptr;  // the posed figure; none: it hides nothing
        engine::Mat4 placement;
    };
    virtual bool near_a_look(const Position& tile) const = 0;
    // The bodies for the next step (the creatures near a look on the camera floor, seen).
    virtual void set_bodies(const std::vector<Body>& bodies) = 0;

    virtual void set_density(int density) = 0;
    // The graphics preset changed: the effects' scale, particle share and costly parts are
    // asked for again.
    virtual void quality_changed() {}
    // Expires, places and poses the looks of floor z in the view rectangle (map px) and draws
    // their pictures into that floor's ground and air items.
    virtual void step(const engine::RectF& view, int z, const OriginOf& origin, int64_t now,
                      engine::CanvasItem& ground, engine::CanvasItem& air) = 0;
    virtual void add_lights(LightMap& light_map, int z, const OriginOf& origin,
                            engine::Vec2 view_origin, int64_t now) const = 0;
    // The set-off and the ms a tile of a charge look (one whose art is a charge's); none for
    // any other look. A stage that plays no charges has none.
    struct RunTimes {
        int set_off_msec = 0;
        int tile_msec = 1;
    };
    virtual std::optional<RunTimes> charge_times(const std::string& look_name) const {
        (void)look_name;
        return std::nullopt;
    }

    // The look that the last successful `play` started, as a flight that the first shots and
    // hand shots may retime: its handle, and for a hand missile the effect kinds its landing
    // brings and its own flight in ms. Handles hold until the stage's next step. None when the
    // last play did not start a look (or a stage keeps no flights).
    struct Flight {
        uint64_t id = 0;
        bool hand = false;
        std::vector<int> hits;
        int flight_msec = 0;
    };
    virtual std::optional<Flight> last_flight() const { return std::nullopt; }
    // Moves a flight's or a kept look's age 0 to `start_msec`; false when its look no longer
    // plays.
    virtual bool restart(uint64_t /*id*/, int64_t /*start_msec*/) { return false; }
    // A hand missile: the live hand it leaves from at its first pose (unless its cue gave one)
    // and what it tells its flight in ms then; false for any other look.
    virtual bool when_lands(uint64_t /*id*/, EffectCue::Points /*hand*/, std::function<void(int)> /*lands*/) {
        return false;
    }
    // A dodge roll's shot from `start` at `destination`, shot by the first of the roller's
    // pieces (in the order of its shown slots) that the roll shot has a shaft for; false when
    // none has one or the look did not start (the missile is then shown as any other).
    virtual bool roll_shot(const Position& /*start*/, const Position& /*destination*/,
                           const std::vector<std::string>& /*pieces*/, int64_t /*now*/) {
        return false;
    }

    // A look that plays until it is ended (a wand aura): `keep_last` gives the look the last
    // successful `play` started a handle that holds while it plays (0 when that play started
    // none); `playing` tells whether a kept look still plays; `end` ends it, and the stage drops
    // it at its next expiry. A stage that keeps no looks answers 0 and false.
    virtual uint64_t keep_last() { return 0; }
    virtual bool playing(uint64_t /*kept*/) const { return false; }
    virtual void end(uint64_t /*kept*/) {}

    virtual bool plays() const = 0;
    virtual bool is_live() const = 0;
    // Whether the stage already plays as many looks as it holds: a play now starts none.
    virtual bool full() const { return false; }

    // The vital link: the link aura seen on a creature (its length in ms), and a tick shot
    // from the druid to the ally (both followed where they stand). A stage without the link
    // overlay ignores both.
    virtual void linked(uint32_t /*creature*/, int64_t /*msec*/, int64_t /*now*/) {}
    virtual void tick(uint32_t /*druid*/, Follow /*druid_place*/, uint32_t /*ally*/, Follow /*ally_place*/,
                      int64_t /*now*/) {}
};
