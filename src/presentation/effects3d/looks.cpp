#include "presentation/effects3d/looks.h"

#include <cmath>

// --- particle looks ------------------------------------------------------------------------

ParticleLook::ParticleLook(std::shared_ptr<const ParticleLookArt> art, const EffectCue& cue)
    : EffectLook("ParticleLook"), _art(std::move(art)), _sprays(*_art, cue.seed, {0}, 0, cue.facing) {
    for (auto& node : _sprays.build()) add(std::move(node));
    duration_msec = _art->msec;
}

void ParticleLook::pose(int age_msec) { _sprays.set_age(age_msec); }

std::vector<EffectLight> ParticleLook::lights_at(int age_msec) const {
    const std::optional<LookLight> light = _art->light_at(age_msec);
    if (!light) return {};
    return {{{0, 0}, light->intensity, light->color}};
}

StrikeLook::StrikeLook(std::shared_ptr<const ParticleLookArt> art, const EffectCue& cue)
    : ParticleLook(std::move(art), cue) {
    if (cue.tiles.empty()) return;
    _ahead = {float(cue.tiles.front().x * 32), float(cue.tiles.front().y * 32)};
    for (size_t i = 0; i < child_count(); i++) child(i).set_position(units_of(_ahead));
}

std::vector<EffectLight> StrikeLook::lights_at(int age_msec) const {
    std::vector<EffectLight> lights = ParticleLook::lights_at(age_msec);
    for (EffectLight& l : lights) l.offset = {l.offset.x + _ahead.x, l.offset.y + _ahead.y};
    return lights;
}

// --- the classes ---------------------------------------------------------------------------

namespace {

template <class Look, class Art>
EffectStage::Factory factory() {
    return [](const EffectStage::Art& art, const EffectCue& cue) -> std::unique_ptr<EffectLook> {
        std::shared_ptr<const Art> typed = std::dynamic_pointer_cast<const Art>(art);
        if (!typed) return nullptr;
        return std::make_unique<Look>(std::move(typed), cue);
    };
}

}  // namespace

std::map<std::string, EffectStage::Factory, std::less<>> built_look_classes() {
    return {
        {"ParticleLook", factory<ParticleLook, ParticleLookArt>()},
        {"StrikeLook", factory<StrikeLook, ParticleLookArt>()},
    };
}
