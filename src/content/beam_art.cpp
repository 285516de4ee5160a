/*
 * Reads beam and blessing entries into art objects and works out how strongly their light shows at
 * a given age. Both readers run in stages: raw values first, with the first problem stopping the
 * later reads, then the checks that compare values with one another. The two age methods lean on
 * those comparisons, since a blessing's fade divides by a gap that only its reader keeps above
 * zero. A beam also reads up to three particle parts, which have to end within the beam's own
 * time.
 */
#include "content/beam_art.h"

#include <algorithm>
#include <cmath>

using engine::Json;

namespace {

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int rounded(double v) { return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

}  // namespace

// --- beams -----------------------------------------------------------------------------------

double BeamArt::left_at(double age_msec) const {
    // With a thinning from 300 to 500, age 400 leaves 1 - 100 / 200 = 0.5; the clamp holds 1
    // before 300 and 0 after 500.
    const double span = thin_msec.biggest - thin_msec.smallest;
    // Equal ends become a step instead of a division by zero. The reader refuses such a span, so
    // this serves art filled in some other way.
    if (span <= 0) return age_msec < thin_msec.smallest ? 1.0 : 0.0;
    return 1.0 - std::clamp((age_msec - thin_msec.smallest) / span, 0.0, 1.0);
}

std::shared_ptr<const BeamArt> BeamArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = BeamArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<BeamArt>();
    // An empty problem means all is well so far. Each later read runs only while it is empty, so
    // the refusal tells of the first group that failed.
    std::string problem = LookEntry::counts(entry, {{"msec", &art->msec}, {"strands", &art->strands}});
    if (problem.empty()) {
        problem = LookEntry::lengths(entry, {{"hand_tiles", &art->hand_tiles},
                                             {"height_tiles", &art->height_tiles},
                                             {"core_share", &art->core_share},
                                             {"flow_tiles", &art->flow_tiles},
                                             {"strength", &art->strength},
                                             {"strand_tiles", &art->strand_tiles},
                                             {"stray_tiles", &art->stray_tiles}});
    }
    if (problem.empty()) problem = LookEntry::span(entry, "reach_msec", art->reach_msec);
    if (problem.empty()) problem = LookEntry::span(entry, "thin_msec", art->thin_msec);
    if (problem.empty()) problem = LookEntry::span(entry, "width_tiles", art->width_tiles);
    if (problem.empty()) problem = LookEntry::colors(entry, {"core", "body", "strand"}, art->colors);
    if (!problem.empty()) return LookEntry::refused<Self>(problem);

    // The name must match exactly, capitals included; anything but a string matches no layer.
    const Json& layer = entry["layer"];
    bool on_layer = false;
    for (const Layer& l : LAYERS) {
        if (layer.is_string() && layer.as_string() == l.name) {
            art->layer = l.layer;
            on_layer = true;
        }
    }
    if (!on_layer) return LookEntry::refused<Self>("on no layer");
    // Optional: without it the art keeps its default colour, but one that is present and
    // unreadable refuses the whole beam. The pointer is used again for the parts below.
    const Json* hot = entry.find("hot");
    if (hot) {
        const std::optional<LookColor> c = LookEntry::color(*hot);
        if (!c) return LookEntry::refused<Self>("no colour hot");
        art->hot = *c;
    }
    const std::optional<LookLight> light = LookEntry::light(entry, "light");
    if (!light) return LookEntry::refused<Self>("no light");
    art->light = *light;

    // A thinning whose ends are equal would fade over no time: it is refused with the rest.
    if (art->reach_msec.biggest > art->thin_msec.smallest || art->thin_msec.biggest > art->msec ||
        art->thin_msec.biggest <= art->thin_msec.smallest) {
        // Touching times pass: a reach ending at 200, a thinning from 200 to 500 and an end at 500
        // are in order, while a thinning from 199 is not.
        return LookEntry::refused<Self>("its reach, thinning and end out of order");
    }
    if (art->hand_tiles >= 1) return LookEntry::refused<Self>("its hand past the tile in front");
    if (art->width_tiles.smallest <= 0 || art->strength <= 0 || art->core_share > 1) {
        return LookEntry::refused<Self>("no band");
    }
    if (art->strands > MOST_STRANDS) {
        return LookEntry::refused<Self>("more than " + std::to_string(MOST_STRANDS) + " strands");
    }
    // A width of 0 is accepted as long as there are no strands to draw.
    if (art->strands > 0 && art->strand_tiles <= 0) return LookEntry::refused<Self>("strands of no width");

    // The loop below skips absent parts, so the one part that must exist is asked for first.
    if (!entry.has("tile")) return LookEntry::refused<Self>("no tile part");
    // Same order as PARTS, since one index picks both the name and the field, and index 0 means
    // the hand.
    std::shared_ptr<const ParticleLookArt>* parts[] = {&art->hand, &art->tile, &art->end};
    for (size_t i = 0; i < std::size(PARTS); i++) {
        const std::string name(PARTS[i]);
        const Json* part = entry.find(name);
        if (!part) continue;
        if (!part->is_object()) return LookEntry::refused<Self>(name + " not a table");
        // The beam's hot colour goes into a copy, because the entry itself is const.
        Json copy = *part;
        if (hot) copy.set("hot", *hot);
        auto read = ParticleLookArt::from_entry(copy, files);
        if (!read) return LookEntry::refused<Self>("no good " + name);
        // The hand part starts with the beam, the others when the front reaches the far tile. With
        // a reach ending at 200 and a beam of 600, a tile part may last 400 but a hand part 600.
        const double starts = i == 0 ? 0.0 : art->reach_msec.biggest;
        if (starts + read->msec > art->msec) return LookEntry::refused<Self>("its " + name + " past its end");
        *parts[i] = std::move(read);
    }
    return art;
}

// --- the blessing ----------------------------------------------------------------------------

int BlessingArt::intensity_at(double age_msec) const {
    // With a bloom ending at 400, a mark ending at 1000 and an intensity of 200, age 200 gives 200
    // x 0.5 x 1 = 100 and age 700 gives 200 x 1 x 0.5 = 100.
    const double bloomed = bloom_msec.biggest;
    const double up = bloomed > 0 ? std::clamp(age_msec / bloomed, 0.0, 1.0) : 1.0;
    // The divisor is above zero only because the reader refuses a mark that ends no later than the
    // bloom.
    const double left = 1.0 - std::clamp((age_msec - bloomed) / (mark_msec - bloomed), 0.0, 1.0);
    return rounded(light.intensity * up * left);
}

std::shared_ptr<const BlessingArt> BlessingArt::from_entry(const Json& entry, LookFiles&) {
    using Self = BlessingArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<BlessingArt>();
    std::string problem = LookEntry::counts(entry, {{"mark_msec", &art->mark_msec},
                                                    {"ends_msec", &art->ends_msec},
                                                    {"petals", &art->petals},
                                                    {"leaves", &art->leaves},
                                                    {"motes", &art->motes}});
    if (problem.empty()) problem = LookEntry::span(entry, "bloom_msec", art->bloom_msec);
    if (problem.empty()) problem = LookEntry::span(entry, "swirl_msec", art->swirl_msec);
    if (problem.empty()) problem = LookEntry::span(entry, "life_msec", art->life_msec);
    if (problem.empty()) problem = LookEntry::lengths(entry, {{"radius_tiles", &art->radius_tiles}});
    if (problem.empty()) {
        problem = LookEntry::colors(entry, {"mark", "glow", "petal", "leaf", "vein", "mote", "hot"},
                                    art->colors);
    }
    if (!problem.empty()) return LookEntry::refused<Self>(problem);
    const std::optional<LookLight> light = LookEntry::light(entry, "light");
    if (!light) return LookEntry::refused<Self>("no light");
    art->light = *light;
    // A leaf counts as two particles: 60 petals, 40 leaves and 10 motes make 150, which just
    // passes. The sum is taken in 64 bits so that huge counts cannot overflow and slip under the
    // limit.
    if (int64_t(art->petals) + 2 * int64_t(art->leaves) + art->motes > MOST_PARTICLES ||
        art->radius_tiles > MOST_RADIUS) {
        return LookEntry::refused<Self>("more than " + std::to_string(MOST_PARTICLES) +
                            " particles, or past the healed circle");
    }
    // A mark that ends no later than the bloom would make the light fall over no time.
    if (art->life_msec.smallest <= 0 || art->bloom_msec.biggest <= art->bloom_msec.smallest ||
        art->swirl_msec.biggest + art->life_msec.biggest > art->ends_msec ||
        art->bloom_msec.biggest > art->ends_msec || art->mark_msec > art->ends_msec ||
        art->mark_msec <= art->bloom_msec.biggest) {
        // The last swirl start plus the longest life has to fit: 800 and 400 need an end of at
        // least 1200.
        return LookEntry::refused<Self>("a part of no life, or outliving its end");
    }
    return art;
}
