#pragma once
// A look stage for the cueing's tests: it has art for every look but "no_art", names a held
// variant after the look and its first piece ("fire:tunic"), treats "shield_blow" as a blow, and
// records every look it is asked to play with its cue and what it follows; and the effect art
// those tests cue from.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/effect_catalog.h"
#include "engine/files.h"
#include "engine/json.h"
#include "engine/png.h"
#include "presentation/world/look_stage.h"

struct Played {
    Position tile;
    std::string look;
    int64_t start = 0;
    EffectCue cue;
    LookStage::Follow follow;
};

class FakeLooks : public LookStage {
public:
    std::vector<Played> played;
    void set_up(const engine::Paths&, EffectCatalog&, SightOf) override {}
    bool has_look(const std::string& look) const override { return look != "no_art"; }
    // The variant for the first held piece is the look and that piece's name.
    std::string look_held(const std::string& look, const std::vector<std::string>& pieces) const override {
        return pieces.empty() ? look : look + ":" + pieces.front();
    }
    bool play(const Position& tile, const std::string& look, int64_t start, EffectCue* cue, Follow follow) override {
        played.push_back({tile, look, start, cue ? *cue : EffectCue{}, follow});
        return true;
    }
    bool cut(const std::string&, const Position&, int64_t) override { return false; }
    bool stands(const std::string&, const Position&) const override { return false; }
    bool hold(const std::string&, const Position&, int, int64_t) override { return false; }
    bool is_blow(const std::string& look) const override { return look == "shield_blow"; }
    bool near_a_look(const Position&) const override { return false; }
    void set_bodies(const std::vector<Body>&) override {}
    void set_density(int) override {}
    void step(const engine::RectF&, int, const OriginOf&, int64_t, engine::CanvasItem&, engine::CanvasItem&) override {}
    void add_lights(LightMap&, int, const OriginOf&, engine::Vec2, int64_t) const override {}
    // Kept looks are numbered by their place in `played` (from 1); ended ones are listed.
    std::set<uint64_t> ended;
    uint64_t keep_last() override { return played.size(); }
    bool playing(uint64_t kept) const override { return kept > 0 && kept <= played.size() && !ended.count(kept); }
    void end(uint64_t kept) override { ended.insert(kept); }
    bool plays() const override { return !played.empty(); }
    bool is_live() const override { return plays(); }
};

inline engine::Json parse(std::string_view text) { return *engine::Json::parse(text, nullptr); }

// A catalog of effect art in which every effect plays `effect_look`, every missile
// "energy_missile" and every aura "stunned", but for the entries given (by kind number), with
// the waves given and the further tables in `more` (landings, spells).
inline std::unique_ptr<EffectCatalog> catalog_with(const engine::Paths& paths, const std::map<int, std::string>& effect_entries,
                                                   const std::map<int, std::string>& aura_entries,
                                                   const std::string& waves = "{}", const std::string& effect_look = "ember",
                                                   const std::string& more = "{}") {
    engine::Json effects = engine::Json::object(), missiles = engine::Json::object(), auras = engine::Json::object();
    for (int k = 0; k < MagicEffect::COUNT; k++) {
        const auto it = effect_entries.find(k);
        effects.set(MagicEffect::name_of(MagicEffect::Kind(k)), parse(it == effect_entries.end() ? R"({"look": ")" + effect_look + R"("})" : it->second));
    }
    for (int k = 0; k < Missile::COUNT; k++) {
        missiles.set(Missile::name_of(Missile::Kind(k)), parse(R"({"look": "energy_missile", "flight_msec": 100})"));
    }
    for (int k = 0; k < CreatureAura::COUNT; k++) {
        const auto it = aura_entries.find(k);
        auras.set(CreatureAura::name_of(CreatureAura::Kind(k)), parse(it == aura_entries.end() ? R"({"look": "stunned"})" : it->second));
    }
    engine::Json root = engine::Json::object();
    root.set("format", engine::Json::integer(1));
    root.set("effects", effects);
    root.set("missiles", missiles);
    root.set("auras", auras);
    root.set("waves", parse(waves));
    const engine::Json tables = parse(more);  // landings, spells, ...
    for (const auto& [key, value] : tables.members()) root.set(key, value);
    root.set("glints", parse(R"({"loot": {"sheet": "glint", "phases": 3}})"));
    engine::Files::make_dirs(paths.data("data"));
    engine::Files::make_dirs(paths.data("assets/effects"));
    engine::Files::write_atomic(paths.data("data/effect_art.json"), root.dump());
    std::string problem;
    engine::Png::save(engine::Image::make(96, 32, engine::PixelFormat::RGBA8, {200, 90, 30, 255}),
                      paths.data("assets/effects/glint.png"), &problem);
    return EffectCatalog::load_from(paths);
}
