#pragma once
// The effect stage as the world view's effect cueing sees it: the look table read at every
// set-up, the stage's two views drawn by the display before its canvas, and the frame's steps
// in the stage's order (warm-up frames, expiry, showing, the pictures into the camera floor).

#include <functional>
#include <map>
#include <memory>

#include "content/effect_looks.h"
#include "engine/display_video.h"
#include "presentation/effects3d/effect_stage.h"
#include "presentation/effects3d/vital_link_overlay.h"
#include "presentation/world/look_stage.h"

class WorldLookStage : public LookStage {
public:
    // `display` null, or one that does not draw: looks play and light, nothing is drawn.
    explicit WorldLookStage(engine::VideoDisplay* display, const EffectStage::Quality& quality = {});
    ~WorldLookStage() override;

    void set_up(const engine::Paths& paths, EffectCatalog& catalog, SightOf sight_of) override;
    bool has_look(const std::string& look_name) const override;
    std::shared_ptr<const LookArt> art_of(const std::string& look_name) const override {
        return _looks.art_of(look_name);
    }
    std::string look_held(const std::string& look_name,
                          const std::vector<std::string>& pieces) const override;
    bool play(const Position& tile, const std::string& look_name, int64_t start_msec,
              EffectCue* cue, Follow follow) override;
    bool cut(const std::string& look_name, const Position& tile, int64_t now) override;
    bool stands(const std::string& look_name, const Position& tile) const override;
    bool hold(const std::string& look_name, const Position& tile, int msec, int64_t now) override;
    bool is_blow(const std::string& look_name) const override { return EffectStage::BLOWS().count(look_name) > 0; }
    bool near_a_look(const Position& tile) const override { return _stage.near_a_look(tile); }
    void set_bodies(const std::vector<Body>& bodies) override;
    void set_density(int density) override { _stage.set_density(density); }
    void step(const engine::RectF& view, int z, const OriginOf& origin, int64_t now,
              engine::CanvasItem& ground, engine::CanvasItem& air) override;
    void add_lights(LightMap& light_map, int z, const OriginOf& origin, engine::Vec2 view_origin,
                    int64_t now) const override;
    std::optional<RunTimes> charge_times(const std::string& look_name) const override;
    std::optional<Flight> last_flight() const override;
    bool restart(uint64_t id, int64_t start_msec) override;
    bool when_lands(uint64_t id, EffectCue::Points hand, std::function<void(int)> lands) override;
    bool roll_shot(const Position& start, const Position& destination, const std::vector<std::string>& pieces,
                   int64_t now) override;
    uint64_t keep_last() override;
    bool playing(uint64_t kept) const override;
    void end(uint64_t kept) override;
    bool plays() const override { return _stage.plays(); }
    bool is_live() const override { return _stage.is_live() || _stage.is_warming() || _links.is_live(); }
    void linked(uint32_t creature, int64_t msec, int64_t now) override { _links.linked(creature, msec, now); }
    void tick(uint32_t druid, Follow druid_place, uint32_t ally, Follow ally_place, int64_t now) override {
        _links.tick(druid, std::move(druid_place), ally, std::move(ally_place), now);
    }
    const VitalLinkOverlay& links() const { return _links; }

    // Asked at every set-up and whenever the preset changes: the graphics preset's effect values.
    std::function<EffectStage::Quality()> quality_of;
    void quality_changed() override {
        if (quality_of) _stage.set_quality(quality_of());
    }

    EffectStage& stage() { return _stage; }
    const EffectLooks& looks() const { return _looks; }

private:
    engine::VideoDisplay* _display;
    EffectStage _stage;
    EffectLooks _looks;
    VitalLinkOverlay _links;
    // The looks started since the last step, by handle; the last play's.
    EffectStage::Played* _flight(uint64_t id) const;
    std::map<uint64_t, const EffectLook*> _flights;
    uint64_t _last_flight = 0;
    // The looks kept until they are ended, by handle; a handle is forgotten once its look is
    // dropped (before any later play could take its place).
    std::map<uint64_t, const EffectLook*> _kept;
    uint64_t _next_flight = 1;
};
