#include "presentation/world/effect_cue.h"

namespace {

// FNV-1a over the words: stable for a run and across runs, 0 to 4294967295.
uint32_t hash_words(std::initializer_list<uint32_t> words) {
    uint32_t h = 2166136261u;
    for (uint32_t w : words) {
        for (int b = 0; b < 4; b++) {
            h ^= (w >> (8 * b)) & 0xffu;
            h *= 16777619u;
        }
    }
    return h;
}

}  // namespace

EffectCue EffectCue::on(const Position& tile) {
    EffectCue cue;
    cue.seed = hash_words({1u, uint32_t(tile.x), uint32_t(tile.y), uint32_t(tile.z)});
    return cue;
}

EffectCue EffectCue::on(uint32_t creature_id) {
    EffectCue cue;
    cue.seed = hash_words({2u, creature_id});
    return cue;
}
