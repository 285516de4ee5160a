/*
 * Builds the art of particle flights, chains, hand missiles and thrown pieces from JSON entries.
 * Each from_entry fills a fresh object field by field and, at the first problem, returns through
 * LookEntry::refused with a reason. The reading helpers report that reason as a string, where
 * empty means success. Chains do extra work while loading: hops with a thinness other than 1 get
 * their own reshaped meshes, and tips are stored in the order of FlipbookArt::AIMS for the later
 * lookup by direction.
 */
#include "content/missile_art.h"

#include <cmath>
#include <map>

#include "content/json_numbers.h"
#include "engine/text.h"
#include "model/kinds.h"

using engine::Json;
using engine::Vec3;

namespace {

// The span under `field` when present; [0, 0] when absent.
std::string optional_span(const Json& entry, std::string_view field, LookSpan& span) {
    // An absent field is no problem and leaves `span` as the caller had it.
    if (!entry.find(field)) return {};
    return LookEntry::span(entry, field, span);
}

// Absence leaves `value` untouched, so the caller's default stands; a field that is present must
// pass LookEntry::lengths.
std::string optional_length(const Json& entry, std::string_view field, double& value) {
    if (!entry.find(field)) return {};
    return LookEntry::lengths(entry, {{field, &value}});
}

}  // namespace

// --- flights -------------------------------------------------------------------------------

int MissileFlightArt::particles() const {
    // The sum over all parts, which from_entry holds against MOST_PARTICLES.
    int n = 0;
    for (const Part& p : parts) n += p.count;
    return n;
}

namespace {

// One part of a missile flight; the reason of its first problem, or empty.
std::string read_part(const Json& entry, MissileFlightArt::Part& part) {
    if (!entry.is_object()) return "a part not a table";
    const Json& kind = entry["kind"];
    // A kind that is not a string and a name that is unknown both end up empty here and share one
    // message.
    const std::optional<ParticleKind> k =
        kind.is_string() ? ParticleKinds::named(kind.as_string()) : std::nullopt;
    if (!k) return "a part of no kind";
    part.kind = *k;
    if (std::string r = LookEntry::counts(entry, {{"count", &part.count}}); !r.empty()) return r;
    if (std::string r = LookEntry::span(entry, "life_msec", part.life_msec); !r.empty()) return r;
    // The pair is a start and an end, not a range, so the second number may be smaller: [0.5, 0.1]
    // is a particle that shrinks. Zero is allowed, a negative size is not.
    const Json& size = entry["size_tiles"];
    if (!JsonNumbers::is_pair(size) || size.at(0).as_real() < 0 || size.at(1).as_real() < 0) {
        return "a part of no size_tiles [at birth, at death]";
    }
    part.size_tiles = {JsonNumbers::real(size.at(0)), JsonNumbers::real(size.at(1))};
    // Each row ties a field name to the member it fills. Only the first row has to spell out the
    // pair type.
    for (auto [name, span] : {std::pair<std::string_view, LookSpan*>{"spin", &part.spin},
                              {"out_tiles", &part.out_tiles},
                              {"up_tiles", &part.up_tiles}}) {
        if (std::string r = optional_span(entry, name, *span); !r.empty()) return r;
    }
    for (auto [name, value] : {std::pair<std::string_view, double*>{"stretch", &part.stretch},
                               {"scatter_tiles", &part.scatter_tiles},
                               {"gravity_tiles", &part.gravity_tiles}}) {
        if (std::string r = optional_length(entry, name, *value); !r.empty()) return r;
    }
    // Testing the smallest life is enough to keep every life in the span above zero.
    if (part.count == 0 || part.life_msec.smallest <= 0) return "a part of nothing";
    for (auto [name, flag] : {std::pair<std::string_view, bool*>{"rides", &part.rides},
                              {"grounded", &part.grounded}}) {
        // An absent flag keeps its default, while a present one must be a real boolean: 0 or
        // "true" is refused.
        if (const Json* v = entry.find(name)) {
            if (!v->is_bool()) return "a part " + std::string(name) + " neither true nor false";
            *flag = v->as_bool();
        }
    }
    // Exactly two colours are required, since the loop below fills both slots of `part.colors`.
    const Json& colors = entry["colors"];
    if (!colors.is_array() || colors.size() != 2) return "a part of no colors [one, other]";
    for (size_t i = 0; i < 2; i++) {
        const std::optional<LookColor> c = LookEntry::color(colors.at(i));
        if (!c) return "a part of a bad colour";
        part.colors[i] = *c;
    }
    return {};
}

}  // namespace

std::shared_ptr<const MissileFlightArt> MissileFlightArt::from_entry(const Json& entry,
                                                                     LookFiles&) {
    using Self = MissileFlightArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<MissileFlightArt>();
    if (std::string r = LookEntry::lengths(entry, {{"launch_tiles", &art->launch_tiles}});
        !r.empty()) {
        return LookEntry::refused<Self>(r);
    }
    // Both colours are optional and keep their defaults when absent, but a present one that cannot
    // be read refuses the entry.
    for (auto [name, color] : {std::pair<std::string_view, LookColor*>{"hot", &art->hot},
                               {"lava", &art->lava}}) {
        if (const Json* v = entry.find(name)) {
            const std::optional<LookColor> c = LookEntry::color(*v);
            if (!c) return LookEntry::refused<Self>("no colour " + std::string(name));
            *color = *c;
        }
    }
    // The light is empty both when the field is missing and when it cannot be read, so the
    // presence test is what tells the two apart.
    if (entry.find("flight_light")) {
        art->flight_light = LookEntry::light(entry, "flight_light");
        if (!art->flight_light) return LookEntry::refused<Self>("a bad flight_light");
    }
    const Json& parts = entry["parts"];
    if (!parts.is_array() || parts.size() == 0) return LookEntry::refused<Self>("no parts");
    for (const Json& p : parts.elements()) {
        Part part;
        if (std::string r = read_part(p, part); !r.empty()) return LookEntry::refused<Self>(r);
        art->parts.push_back(part);
    }
    // The limit applies to the whole flight, so it waits until all parts are read: parts of 30 and
    // 50 count as 80.
    if (art->particles() > MOST_PARTICLES) {
        return LookEntry::refused<Self>("more than " + std::to_string(MOST_PARTICLES) + " particles");
    }
    return art;
}

// --- chains --------------------------------------------------------------------------------

Vec3 ChainMissileArt::tip_of(Creature::Direction facing) const {
    // `tips` runs parallel to AIMS, so the index of the matching aim is also the index of its tip.
    for (size_t i = 0; i < std::size(FlipbookArt::AIMS); i++) {
        if (FlipbookArt::AIMS[i].direction == facing) return tips[i];
    }
    // A facing that is not among the aims falls back to the third tip.
    return tips[2];
}

// Hops past the end repeat the last book: with three hops, hop 5 gives index 2, and hop -1 gives
// index 0. There must be at least one hop, which from_entry ensures. The reference is into this
// object and lives no longer than it.
const std::shared_ptr<const FlipbookArt>& ChainMissileArt::hop_art(int hop) const {
    const int last = int(hops.size()) - 1;
    return hops[size_t(std::clamp(hop, 0, std::max(last, 0)))];
}

// Returns a copy of the book whose meshes are reshaped by `width`. The source book keeps its own
// meshes, because the vertices are changed in new ones.
std::shared_ptr<FlipbookArt> ChainMissileArt::thinned(const FlipbookArt& book, double width) {
    auto copy = std::make_shared<FlipbookArt>(book);
    // How far the centre line itself is scaled, more gently than the thickness: width 1 gives 1,
    // and width 0.5 gives 1.0 / 1.2, about 0.83.
    const double swing = (0.8 + 0.4 * width) / 1.2;
    // Maps each source mesh to its thinned one, so a mesh used by several frames is reshaped once
    // and stays shared. The addresses remain good as keys because `book` still holds the source
    // meshes.
    std::map<const engine::Mesh*, std::shared_ptr<engine::Mesh>> made;
    for (std::vector<FlipbookArt::Piece>& frame : copy->pieces) {
        for (FlipbookArt::Piece& piece : frame) {
            if (!piece.mesh) continue;
            // The slot is taken by reference: it is empty on first sight, and filling it below
            // also fills the map.
            auto& thin = made[piece.mesh.get()];
            if (!thin) {
                thin = std::make_shared<engine::Mesh>();
                thin->name = piece.mesh->name;
                thin->blend_shapes = piece.mesh->blend_shapes;
                for (size_t s = 0; s < piece.mesh->surface_count(); s++) {
                    const engine::Surface& from = piece.mesh->surface(s);
                    engine::MeshArrays arrays = from.arrays;
                    // Without one uv per vertex there is no centre to scale around, so such a
                    // surface keeps its positions.
                    if (arrays.uvs.size() == arrays.positions.size()) {
                        for (size_t v = 0; v < arrays.positions.size(); v++) {
                            Vec3& p = arrays.positions[v];
                            const engine::Vec2 uv = arrays.uvs[v];
                            // The uv serves as the vertex's centre, uv.y for y and uv.x for z. The
                            // centre is scaled by `swing` and the offset from it by `width`; x
                            // stays. With width 0.5, y 2.2 and uv.y 2 give 1.67 + 0.1 = 1.77.
                            p = {p.x, float(uv.y * swing + (p.y - uv.y) * width),
                                 float(uv.x * swing + (p.z - uv.x) * width)};
                        }
                    }
                    engine::Surface& to = thin->add_surface(std::move(arrays), from.material);
                    // add_surface is given only the arrays and the material, so the morphs and the
                    // shader material are carried over separately.
                    to.morphs = from.morphs;
                    to.shader_material = from.shader_material;
                }
            }
            piece.mesh = thin;
        }
    }
    return copy;
}

std::shared_ptr<const ChainMissileArt> ChainMissileArt::from_entry(const Json& entry,
                                                                   LookFiles& files) {
    using Self = ChainMissileArt;
    if (!entry.is_object() || !entry["hops"].is_array() || !entry["tips"].is_object()) {
        return LookEntry::refused<Self>("no hops or tips");
    }
    auto art = std::make_shared<ChainMissileArt>();
    if (const Json* kind = entry.find("kind")) {
        const std::string text = kind->is_string() ? kind->as_string() : kind->dump();
        if (text != KINDS[0] && text != KINDS[1]) return LookEntry::refused<Self>("the kind " + text);
        art->kind = text;
    }
    const Json& hops = entry["hops"];
    if (const Json* thin = entry.find("thin")) {
        // An empty list means the same as no list; any other must have one number for each hop, as
        // the loop over the hops indexes it by hop.
        if (!thin->is_array() || (thin->size() != 0 && thin->size() != hops.size())) {
            return LookEntry::refused<Self>("a thinness not one a hop");
        }
        for (const Json& t : thin->elements()) {
            // Zero would press each vertex onto its centre line, and a negative width would mirror
            // it.
            if (!t.is_number() || t.as_real() <= 0) return LookEntry::refused<Self>("a thinness not one a hop");
            art->thin.push_back(JsonNumbers::real(t));
        }
    }
    for (size_t i = 0; i < hops.size(); i++) {
        std::shared_ptr<const FlipbookArt> book = FlipbookArt::from_entry(hops.at(i), files);
        if (!book) return LookEntry::refused<Self>("a hop that is no flipbook");
        const double width = art->thin.empty() ? 1.0 : art->thin[i];
        // At width 1 the reshaping would change nothing, so the loaded book is used as it is and
        // no meshes are copied.
        if (width != 1.0) book = thinned(*book, width);
        art->hops.push_back(std::move(book));
    }
    // An empty hops list gets past the first check and is refused here; hop_art depends on that.
    if (art->hops.empty()) return LookEntry::refused<Self>("no hop");
    const Json& tips = entry["tips"];
    // Every aim needs a tip under its own name. Storing by AIMS index is what tip_of expects.
    for (size_t i = 0; i < std::size(FlipbookArt::AIMS); i++) {
        const std::string way(FlipbookArt::AIMS[i].name);
        const std::optional<Vec3> tip = LookEntry::point(tips[way]);
        if (!tip) return LookEntry::refused<Self>("the " + way + "'s tip is not [x, y, z]");
        art->tips[i] = *tip;
    }
    if (const Json* chest = entry.find("chest_tiles")) {
        if (!chest->is_number()) return LookEntry::refused<Self>("no length chest_tiles");
        art->chest_tiles = JsonNumbers::real(*chest);
    }
    if (const Json* speed = entry.find("tiles_per_s")) {
        if (!speed->is_number()) return LookEntry::refused<Self>("a flight with no speed");
        art->tiles_per_s = JsonNumbers::real(*speed);
    }
    // Tested after the optional field is read, so it covers the default speed as well. A chain
    // that does not fly may have any speed.
    if (art->flies() && art->tiles_per_s <= 0) return LookEntry::refused<Self>("a flight with no speed");
    return art;
}

// --- hand missiles -------------------------------------------------------------------------

std::shared_ptr<const HandMissileArt> HandMissileArt::from_entry(const Json& entry,
                                                                 LookFiles& files) {
    using Self = HandMissileArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<HandMissileArt>();
    art->flight = FlipbookArt::from_entry(entry["flight"], files);
    if (!art->flight) return LookEntry::refused<Self>("a flight that is no flipbook");
    if (std::string r = LookEntry::lengths(
            entry, {{"chest_tiles", &art->chest_tiles}, {"tiles_per_s", &art->tiles_per_s}});
        !r.empty()) {
        return LookEntry::refused<Self>(r);
    }
    // Both values must be strictly above zero, so a zero is refused here even if it was read
    // without a problem.
    if (art->chest_tiles <= 0 || art->tiles_per_s <= 0) return LookEntry::refused<Self>("no chest or no speed");
    // The list must be there but may be empty, which leaves the missile without hits.
    const Json& hits = entry["hits"];
    if (!hits.is_array()) return LookEntry::refused<Self>("no hits");
    for (const Json& hit : hits.elements()) {
        // Names are upper-cased before the lookup, so their case in the data does not matter. A
        // value that is not a string becomes -1 and is refused like an unknown name.
        const int kind = hit.is_string() ? MagicEffect::kind_named(engine::Text::upper(hit.as_string())) : -1;
        if (kind < 0) {
            return LookEntry::refused<Self>("the hit " + (hit.is_string() ? hit.as_string() : hit.dump()) +
                                " is no effect");
        }
        art->hits.push_back(kind);
    }
    return art;
}

// --- thrown pieces -------------------------------------------------------------------------

std::shared_ptr<const ThrownArt> ThrownArt::from_entry(const Json& entry, LookFiles&) {
    using Self = ThrownArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<ThrownArt>();
    // Read as a real first: a fraction below 1 is cut to 0 and refused below.
    if (std::string r = LookEntry::counts(entry, {{"fade_msec", &art->fade_msec}}); !r.empty()) {
        return LookEntry::refused<Self>(r);
    }
    if (std::string r = LookEntry::lengths(entry, {{"length_tiles", &art->length_tiles},
                                                   {"launch_tiles", &art->launch_tiles},
                                                   {"spin_turns", &art->spin_turns}});
        !r.empty()) {
        return LookEntry::refused<Self>(r);
    }
    if (std::string r = LookEntry::colors(entry, {COLOR_NAMES[0], COLOR_NAMES[1]}, art->colors);
        !r.empty()) {
        return LookEntry::refused<Self>(r);
    }
    const Json& piece = entry["piece"];
    bool known = false;
    for (std::string_view p : PIECES) known = known || (piece.is_string() && piece.as_string() == p);
    if (!known) {
        std::string list = "[";
        // The opening bracket already makes the size 1, so the comma starts with the second name
        // and the message reads like [a, b].
        for (std::string_view p : PIECES) list += (list.size() > 1 ? ", " : "") + std::string(p);
        return LookEntry::refused<Self>("no piece of " + list + "]");
    }
    art->piece = piece.as_string();
    // The axis is read only for a piece that turns; otherwise the entry may leave it out and
    // `spin_axis` keeps its default.
    if (art->spin_turns > 0) {
        const std::optional<Vec3> axis = LookEntry::point(entry["spin_axis"]);
        // An axis of almost no length has no usable direction, and normalizing it would divide by
        // nearly zero.
        if (!axis || axis->length() < 1e-6f) {
            return LookEntry::refused<Self>("a turning with no axis [x, y, z]");
        }
        art->spin_axis = axis->normalized();
    }
    // A fade of 0.5 has been cut to 0 by now and is caught by the test for less than 1.
    if (art->length_tiles <= 0 || art->fade_msec < 1) {
        return LookEntry::refused<Self>("no length, or a piece that never shows");
    }
    return art;
}
