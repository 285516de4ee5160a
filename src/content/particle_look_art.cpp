/*
 * Turns JSON entries into particle looks and the named parameters of an impact, refusing an entry
 * whole as soon as a check fails. ParticleLookArt::from_entry reads the look's length, colours and
 * light, then its impact, then each spray, and every spray is checked against the look's length
 * and the impact read before it. Failure travels as an empty parameter map from the impact reader,
 * as a non-empty reason string from the spray helpers, and as a null pointer to the caller of
 * from_entry. The remaining methods answer from the finished look: its particle total and its
 * light at an age.
 */
#include "content/particle_look_art.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

#include "content/json_numbers.h"

using engine::Json;

namespace {

// Sums of a few reals read from the file land on a bound within rounding; such a sum counts
// as on the bound.
constexpr double SLACK = 1e-9;

std::string upper(std::string_view text) {
    std::string out(text);
    // The cast matters: toupper is undefined for a negative char, which bytes above 127 can be
    // where char is signed.
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

float real(const Json& v) {
    return float(JsonNumbers::real(v));
}

// Components is how many values make up one element: 4 for one colour, while a list of pairs
// passes 2 with all its pairs flattened. The last field is false for everything built here; only
// the mark's form sets it true.
ImpactArt::Parameter reals(std::vector<float> values, int components) {
    return {std::move(values), components, false};
}

ImpactArt::Parameter color4(const LookColor& c) {
    return reals({c.r, c.g, c.b, c.a}, 4);
}
ImpactArt::Parameter color3(const LookColor& c) {
    return reals({c.r, c.g, c.b}, 3);
}

// An object whose listed keys are numbers and whose colour keys are colours.
bool part(const Json& v, std::initializer_list<std::string_view> number_keys,
          std::initializer_list<std::string_view> color_keys) {
    if (!v.is_object()) return false;
    for (std::string_view k : number_keys) {
        if (!v[k].is_number()) return false;
    }
    for (std::string_view k : color_keys) {
        // The colour is parsed only to test it. Once this function has returned true, callers
        // parse the same keys again and dereference the result without a check.
        if (!LookEntry::color(v[k])) return false;
    }
    return true;
}

// `rows` rows of `width` numbers each, flattened.
bool rows_of(const Json& v, size_t rows, size_t width, std::vector<float>& out) {
    if (!v.is_array() || v.size() != rows) return false;
    for (const Json& row : v.elements()) {
        if (!JsonNumbers::numbers(row, width)) return false;
        for (const Json& e : row.elements()) out.push_back(real(e));
    }
    return true;
}

// The empty map is the failure signal. It can't be mistaken for a good impact, since a successful
// read always holds at least impact_ring.
ImpactArt::Parameters refuse_impact(std::string_view reason) {
    LookEntry::refuse(ImpactArt::FORM, reason);
    return {};
}

}  // namespace

// Matches in any letter case, because the name is raised to upper case first. The index in NAMES
// is cast straight to the kind, so NAMES must stay in upper case and in the order of ParticleKind.
std::optional<ParticleKind> ParticleKinds::named(std::string_view name) {
    const std::string up = upper(name);
    for (int k = 0; k < COUNT; k++) {
        if (NAMES[k] == up) return ParticleKind(k);
    }
    return std::nullopt;
}

// --- impacts -----------------------------------------------------------------------------

ImpactArt::Parameters ImpactArt::parameters_of(const Json& entry) {
    if (!entry.is_object()) return refuse_impact("not a table");
    Parameters out;

    const Json& ring = entry["ring"];
    // Only the first number may be zero; the other three must be above it. The first two are later
    // summed by ring_reach.
    if (!JsonNumbers::numbers(ring, 4) || real(ring.at(0)) < 0 || real(ring.at(1)) <= 0 ||
        real(ring.at(2)) <= 0 || real(ring.at(3)) <= 0) {
        return refuse_impact("no ring [R0, R1, E, W]");
    }
    out["impact_ring"] =
        reals({real(ring.at(0)), real(ring.at(1)), real(ring.at(2)), real(ring.at(3))}, 4);

    // The mark is optional, but once present it must be complete. Without it none of the
    // impact_mark parameters are set, so a reader of the map has to cope with their absence.
    if (const Json* mark = entry.find("mark")) {
        const MarkForm* form = nullptr;
        for (const MarkForm& f : FORMS) {
            if ((*mark)["form"].is_string() && (*mark)["form"].as_string() == f.name) form = &f;
        }
        const std::optional<LookColor> color = LookEntry::color((*mark)["color"]);
        if (!mark->is_object() || !form || !color) return refuse_impact("no mark {form, color}");
        const Json* layout = mark->find("layout");
        // A missing layout counts as 0 rows, so a form that needs none accepts an absent or an
        // empty layout, and a form that needs some refuses both.
        const size_t rows = layout ? layout->size() : 0;
        if ((layout && !layout->is_array()) || rows != size_t(form->rows)) {
            return refuse_impact("a " + std::string(form->name) + " mark without its " +
                                 std::to_string(form->rows) + " of layout");
        }
        std::vector<float> marks;
        for (size_t r = 0; r < rows; r++) {
            const Json& row = layout->at(r);
            if (!JsonNumbers::numbers(row, size_t(form->numbers))) {
                return refuse_impact("a " + std::string(form->name) + " mark's layout not of " +
                                     std::to_string(form->numbers) + " numbers each");
            }
            // Each row is padded with zeros to four values, whatever the form's own width, so that
            // all forms share one 4-component list: a row [0.5, 2] is stored as 0.5, 2, 0, 0.
            for (int i = 0; i < 4; i++)
                marks.push_back(i < form->numbers ? real(row.at(size_t(i))) : 0);
        }
        out["impact_mark_form"] = {{float(form->number)}, 1, true};
        out["impact_mark_color"] = color4(*color);
        // A form without rows leaves impact_marks out of the map rather than storing an empty
        // list.
        if (!marks.empty()) out["impact_marks"] = reals(std::move(marks), 4);
    }

    const Json& halo = entry["halo"];
    if (!part(halo, {"from", "growth", "until"}, {"color"})) {
        return refuse_impact("no halo {color, from, growth, until}");
    }
    out["impact_halo_color"] = color4(*LookEntry::color(halo["color"]));
    out["impact_halo"] = reals({real(halo["from"]), real(halo["growth"]), real(halo["until"])}, 3);

    const Json& shine = entry["shine"];
    if (!part(shine, {"radius", "until"}, {"color"})) {
        return refuse_impact("no shine {color, radius, until}");
    }
    out["impact_shine_color"] = color3(*LookEntry::color(shine["color"]));
    out["impact_shine"] = reals({real(shine["radius"]), real(shine["until"])}, 2);

    const Json& sparks = entry["sparks"];
    std::vector<float> ways;
    // The number of rows must be exactly SPARKS; a shorter list is refused, not filled up.
    if (!part(sparks, {"fall"}, {"color"}) || !rows_of(sparks["ways"], SPARKS, 2, ways)) {
        return refuse_impact("no sparks {color, fall, ways: " + std::to_string(SPARKS) +
                             " [angle, speed]}");
    }
    out["impact_spark_color"] = color3(*LookEntry::color(sparks["color"]));
    out["impact_spark_fall"] = reals({real(sparks["fall"])}, 1);
    out["impact_sparks"] = reals(std::move(ways), 2);

    // Smoke and stars are optional like the mark: absent, their parameters are simply not in the
    // map; present but malformed, they refuse the whole impact.
    if (const Json* smoke = entry.find("smoke")) {
        std::vector<float> puffs;
        if (!part(*smoke, {}, {"color"}) || !rows_of((*smoke)["puffs"], PUFFS, 3, puffs)) {
            return refuse_impact("no smoke {color, puffs: " + std::to_string(PUFFS) +
                                 " [angle, speed, size]}");
        }
        out["impact_smoke_color"] = color4(*LookEntry::color((*smoke)["color"]));
        out["impact_puffs"] = reals(std::move(puffs), 3);
    }

    if (const Json* stars = entry.find("stars")) {
        if (!part(*stars, {"clock", "size"}, {"dark", "points"})) {
            return refuse_impact("no stars {dark, points, clock, size}");
        }
        out["impact_star_color"] = color4(*LookEntry::color((*stars)["dark"]));
        out["impact_points_color"] = color4(*LookEntry::color((*stars)["points"]));
        out["impact_star_clock"] = reals({real((*stars)["clock"])}, 1);
        out["impact_star_size"] = reals({real((*stars)["size"])}, 1);
    }
    return out;
}

// The sum of the ring's first two numbers, so [0.5, 1.5, ...] reaches 2. It gives 0 for an empty
// map, which impact_rule relies on to call this before it tests for a missing impact.
double ImpactArt::ring_reach(const Parameters& parameters) {
    const auto it = parameters.find("impact_ring");
    if (it == parameters.end() || it->second.values.size() < 2) return 0;
    return double(it->second.values[0]) + double(it->second.values[1]);
}

// --- particle looks ----------------------------------------------------------------------

double ParticleLookArt::Spray::aim_turns() const {
    for (const Aim& a : AIMS) {
        if (a.name == aim) return a.turns;
    }
    // An aim that matches no entry of AIMS counts as 0 turns.
    return 0;
}

int ParticleLookArt::particles() const {
    // Summed in 64 bits and then capped, so large counts can't overflow the int returned.
    int64_t n = 0;
    for (const Spray& s : sprays) n += s.count;
    return int(std::min<int64_t>(n, INT32_MAX));
}

std::optional<LookLight> ParticleLookArt::light_at(double age_msec) const {
    if (!light || light_msec <= 0 || age_msec >= light_msec) return std::nullopt;
    // Falls in a straight line from full at age 0, and a negative age counts as 0. With intensity
    // 8 over 400 ms, age 300 leaves a share of 0.25 and an intensity of 2.
    const double share = 1.0 - std::max(age_msec, 0.0) / light_msec;
    // Kept at 1 or more until light_msec is reached: at age 390 of 400 the same light rounds to 0
    // but still gives 1. After that there is no light at all.
    const int intensity = std::max(1, int(std::round(light->intensity * share)));
    return LookLight{intensity, light->color};
}

namespace {

// Returns an empty string on success, otherwise the reason. Fields are written as they are read,
// so a spray that gave a reason is half filled and must be discarded.
std::string read_spray(const Json& entry, ParticleLookArt::Spray& s) {
    using Art = ParticleLookArt;
    if (!entry.is_object()) return "a spray not a table";
    const std::optional<ParticleKind> kind =
        entry["kind"].is_string() ? ParticleKinds::named(entry["kind"].as_string()) : std::nullopt;
    if (!kind) return "a spray of no kind";
    s.kind = *kind;
    const Json& layer = entry["layer"];
    bool on_layer = false;
    for (const Art::Layer& l : Art::LAYERS) {
        if (layer.is_string() && layer.as_string() == l.name) {
            s.layer = l.layer;
            on_layer = true;
        }
    }
    if (!on_layer) return "a spray on no layer";

    // From here the first reason found is kept: each later read runs only while reason is empty.
    // The count and the six spans are required, while spin and the three lengths are read only if
    // present and otherwise keep their defaults.
    std::string reason = LookEntry::counts(entry, {{"count", &s.count}});
    const std::pair<const char*, LookSpan*> spans[] = {
        {"birth_msec", &s.birth_msec},     {"life_msec", &s.life_msec},
        {"height_tiles", &s.height_tiles}, {"spread_tiles", &s.spread_tiles},
        {"out_tiles", &s.out_tiles},       {"up_tiles", &s.up_tiles}};
    for (auto [name, span] : spans) {
        if (reason.empty()) reason = LookEntry::span(entry, name, *span);
    }
    if (reason.empty() && entry.has("spin")) reason = LookEntry::span(entry, "spin", s.spin);
    const std::pair<const char*, double*> lengths[] = {
        {"gravity_tiles", &s.gravity_tiles}, {"stretch", &s.stretch}, {"orbit", &s.orbit}};
    for (auto [name, length] : lengths) {
        if (reason.empty() && entry.has(name)) reason = LookEntry::lengths(entry, {{name, length}});
    }
    if (!reason.empty()) return reason;
    // The smallest life is tested, not the biggest, so no particle of the span can have a life of
    // zero.
    if (s.count == 0 || s.life_msec.smallest <= 0) return "a spray of nothing";

    const Json& size = entry["size_tiles"];
    if (!JsonNumbers::is_pair(size) || size.at(0).as_real() < 0 || size.at(1).as_real() < 0) {
        return "a spray of no size_tiles [at birth, at death]";
    }
    s.size_tiles = {JsonNumbers::real(size.at(0)), JsonNumbers::real(size.at(1))};

    // Either key makes both required. The fan must lie strictly between 0 and 1, and the orbit
    // test needs s.orbit, which the lengths loop above has already filled in.
    if (entry.has("aim") || entry.has("fan_turns")) {
        const Json& aim = entry["aim"];
        const Json& fan = entry["fan_turns"];
        bool named = false;
        for (const Art::Aim& a : Art::AIMS)
            named = named || (aim.is_string() && aim.as_string() == a.name);
        if (!named || !fan.is_number() || fan.as_real() <= 0 || fan.as_real() >= 1 || s.orbit > 0) {
            return "a spray aimed at no side, or in no fan_turns between 0 and 1, or orbiting";
        }
        s.aim = aim.as_string();
        s.fan_turns = fan.as_real();
    }
    if (const Json* grounded = entry.find("grounded")) {
        if (!grounded->is_bool()) return "a spray grounded neither true nor false";
        s.grounded = grounded->as_bool();
    }
    const Json& colors = entry["colors"];
    if (!colors.is_array() || colors.size() != 2) return "a spray of no colors [one, other]";
    for (size_t i = 0; i < 2; i++) {
        const std::optional<LookColor> c = LookEntry::color(colors.at(i));
        if (!c) return "a spray of a bad colour";
        s.colors[i] = *c;
    }
    return {};
}

// A SHOCKWAVE spray is the impact's ring, an IMPACT spray its mark: one particle of the size
// the impact draws within.
std::string impact_rule(const ParticleLookArt::Spray& s, const ImpactArt::Parameters& impact) {
    double size = 0;
    if (s.kind == ParticleKind::SHOCKWAVE) {
        size = ImpactArt::ring_reach(impact);
    } else if (s.kind == ParticleKind::IMPACT) {
        size = ImpactArt::REACH_TILES;
    } else {
        return {};
    }
    if (impact.empty()) return "an impact's part without its impact";
    // The tolerance is relative because the ring's numbers went through float while the sizes are
    // doubles: 0.1 comes back as about 0.1000000015. For a size of 2 the allowed difference is
    // 0.00002.
    const auto near = [size](double v) { return std::fabs(v - size) <= 0.00001 * std::fabs(size); };
    if (s.count != 1 || !near(s.size_tiles[0]) || !near(s.size_tiles[1])) {
        return "an impact's part not one of " + LookEntry::number_text(size) + " tiles";
    }
    return {};
}

std::shared_ptr<const ParticleLookArt> refuse(std::string_view reason) {
    LookEntry::refuse(ParticleLookArt::FORM, reason);
    return nullptr;
}

}  // namespace

// A look made of particles needs no files, so this overload ignores them and gives the same result
// as the one below.
std::shared_ptr<const ParticleLookArt> ParticleLookArt::from_entry(const Json& entry, LookFiles&) {
    return from_entry(entry);
}

std::shared_ptr<const ParticleLookArt> ParticleLookArt::from_entry(const Json& entry) {
    if (!entry.is_object()) return refuse("not a table");
    auto art = std::make_shared<ParticleLookArt>();
    if (std::string r = LookEntry::counts(entry, {{"msec", &art->msec}}); !r.empty())
        return refuse(r);
    const std::pair<const char*, LookColor*> heats[] = {{"hot", &art->hot}, {"lava", &art->lava}};
    for (auto [name, color] : heats) {
        // A colour left out keeps its default; one that is present but unreadable refuses the
        // look.
        if (!entry.has(name)) continue;
        const std::optional<LookColor> c = LookEntry::color(entry[name]);
        if (!c) return refuse("no colour " + std::string(name));
        *color = *c;
    }
    if (entry.has("light")) {
        art->light = LookEntry::light(entry, "light");
        // A light fading over 0 ms would divide by nothing: it must last.
        if (!art->light || !LookEntry::counts(entry, {{"light_msec", &art->light_msec}}).empty() ||
            art->light_msec < 1 || art->light_msec > art->msec) {
            return refuse("no light with its light_msec within its msec");
        }
    }
    // Must come before the sprays, because impact_rule compares their sizes with these parameters.
    if (const Json* impact = entry.find("impact")) {
        art->impact = ImpactArt::parameters_of(*impact);
        if (art->impact.empty()) return refuse("a bad impact");
    }
    const Json& sprays = entry["sprays"];
    if (!sprays.is_array() || sprays.size() == 0) return refuse("no sprays");
    int64_t particles = 0;
    for (const Json& one : sprays.elements()) {
        Spray s;
        if (std::string r = read_spray(one, s); !r.empty()) return refuse(r);
        // The worst case is tested, the latest birth with the longest life: births up to 200 and
        // lives up to 400 just fit a look of 600 ms.
        if (s.birth_msec.biggest + s.life_msec.biggest > art->msec + SLACK) {
            return refuse("a spray past its msec");
        }
        if (s.reach_tiles() > REACH_TILES + SLACK) return refuse("a spray past its tile");
        if (std::string r = impact_rule(s, art->impact); !r.empty()) return refuse(r);
        particles += s.count;
        art->sprays.push_back(std::move(s));
    }
    // The limit is on all sprays together, so several that are fine alone can still be refused
    // here.
    if (particles > MOST_PARTICLES) {
        return refuse("more than " + std::to_string(MOST_PARTICLES) + " particles");
    }
    return art;
}
