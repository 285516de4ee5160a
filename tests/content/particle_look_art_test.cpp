/*
 * Checks how JSON entries become particle looks and impact parameters, and with which reason bad
 * ones are refused. The helpers spray, sprays, look and impact compose a good entry; a case then
 * spoils a part of it and compares the captured log with the lines expected.
 * ParticleLookArt::from_entry reads the look and its sprays, and an "impact" part is also judged
 * by the rules of ImpactArt, whose log line comes before the look's own. Each case has its own
 * LogCapture, so one entry's errors cannot count for the next.
 */
#include <gtest/gtest.h>

#include "../engine/json_text.h"
#include "content/particle_look_art.h"
#include "engine/log.h"

namespace {

using engine::Json;

using json_text::parse;

// A good spray: born within [0, 200] ms, living [100, 500], reaching 0.25 + 1 x 0.5 = 0.75.
const char* SPRAY = R"({"kind": "ember", "layer": "air", "count": 10,
    "birth_msec": [0, 200], "life_msec": [100, 500], "height_tiles": [0, 0.5],
    "spread_tiles": [0, 0.25], "out_tiles": [0, 1], "up_tiles": [0.5, 1],
    "size_tiles": [0.1, 0.02], "colors": ["ff8000", "#ffd040c0"]})";

// The value is JSON text, so a word must bring its own quotes, as "\"Smoke\"" does. An empty key
// leaves the good spray unchanged.
Json spray(const std::string& key = {}, const std::string& value = {}) {
    Json s = parse(SPRAY);
    if (!key.empty()) s.set(key, parse(value));
    return s;
}

// 700 ms is exactly what SPRAY needs: born by 200 and living up to 500, so one more on either runs
// past the look's end. The extra text is pasted in as further members and must not start with a
// comma.
Json look(Json sprays, const std::string& extra = {}) {
    Json entry = parse("{\"msec\": 700" + (extra.empty() ? "" : ", " + extra) + "}");
    entry.set("sprays", sprays);
    return entry;
}

Json sprays(std::initializer_list<Json> list) {
    Json a = Json::array();
    for (const Json& s : list) a.push(s);
    return a;
}

// An impact with every part; its ring reaches 0.4 + 0.8 = 1.2 tiles.
std::string impact(const std::string& change = {}) {
    std::string ways = "[", puffs = "[";
    // Sparks and smoke each need exactly twelve rows; the angles run from 0 to 330 in steps of 30.
    for (int i = 0; i < 12; i++) {
        ways += std::string(i ? ", " : "") + "[" + std::to_string(i * 30) + ", 2]";
        puffs += std::string(i ? ", " : "") + "[" + std::to_string(i * 30) + ", 1, 0.3]";
    }
    ways += "]";
    puffs += "]";
    std::string dust = "[";
    for (int i = 0; i < 10; i++) dust += std::string(i ? ", " : "") + "[0.1, 0.2, 0.3]";
    dust += "]";
    Json e = parse(R"({"ring": [0.4, 0.8, 2, 0.1],
        "mark": {"form": "dust", "color": "5a4a3a", "layout": )" +
                   dust + R"(},
        "halo": {"color": "fff0c080", "from": 0, "growth": 3, "until": 0.4},
        "shine": {"color": "fff", "radius": 0.5, "until": 0.2},
        "sparks": {"color": "ffd080", "fall": 4, "ways": )" +
                   ways + R"(},
        "smoke": {"color": "40404080", "puffs": )" +
                   puffs + R"(},
        "stars": {"dark": "000a", "points": "fffc", "clock": 0.5, "size": 0.2}})");
    if (!change.empty()) {
        const Json c = parse(change);
        for (const auto& [k, v] : c.members()) {
            if (v.is_null()) {
                // A part is taken out by copying the others into a new object. e is assigned only
                // after the loop over its own members has ended.
                Json kept = Json::object();
                for (const auto& [k2, v2] : e.members()) {
                    if (k2 != k) kept.set(k2, v2);
                }
                e = kept;
            } else {
                e.set(k, v);
            }
        }
    }
    return e.dump();
}

// Fills in the optional fields that SPRAY lacks. Gravity and the fan do not count towards the
// reach, which stays at 0.75.
TEST(ParticleLookArtTest, AGoodLookReadsEveryField) {
    engine::LogCapture log;
    Json s = spray("spin", "[-1, 1]");
    s.set("gravity_tiles", Json::real(2.5));
    s.set("aim", Json::string("left"));
    s.set("fan_turns", Json::real(0.25));
    s.set("grounded", Json::boolean(true));
    const auto art = ParticleLookArt::from_entry(
        look(sprays({s, spray("kind", "\"Smoke\"")}),
             R"("hot": "f80", "light": {"intensity": 6, "color": 198}, "light_msec": 400)"));
    ASSERT_TRUE(art) << (log.errors().empty() ? "" : log.errors()[0]);
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(art->msec, 700);
    EXPECT_EQ(art->particles(), 20);
    // A short colour doubles each digit, so f80 is ff8800 with full alpha. The lava colour is
    // absent from the entry and reads as alpha 0.
    EXPECT_EQ(art->hot, (LookColor{1, 0x88 / 255.0f, 0, 1}));
    EXPECT_EQ(art->lava.a, 0);
    EXPECT_EQ(art->light, (LookLight{6, 198}));
    const ParticleLookArt::Spray& first = art->sprays[0];
    EXPECT_EQ(first.kind, ParticleKind::EMBER);
    EXPECT_EQ(first.layer, ParticleLookArt::AIR);
    EXPECT_EQ(first.life_msec, (LookSpan{100, 500}));
    EXPECT_EQ(first.spin, (LookSpan{-1, 1}));
    EXPECT_DOUBLE_EQ(first.gravity_tiles, 2.5);
    EXPECT_DOUBLE_EQ(first.aim_turns(), -0.25);
    EXPECT_DOUBLE_EQ(first.fan_turns, 0.25);
    EXPECT_TRUE(first.grounded);
    EXPECT_DOUBLE_EQ(first.reach_tiles(), 0.75);
    // The entry says "Smoke", so the case of a kind's letters does not matter. A layer is
    // stricter: "Air" is refused in the next test.
    EXPECT_EQ(art->sprays[1].kind, ParticleKind::SMOKE);
    EXPECT_FALSE(ParticleKinds::glows(ParticleKind::SMOKE));
    EXPECT_TRUE(ParticleKinds::glows(ParticleKind::ARC));
    // The light fades from 6 to at least 1 over 400 ms, then is gone.
    EXPECT_EQ(art->light_at(0), (LookLight{6, 198}));
    // 6 x (1 - 200 / 400) = 3. At 399 the fade alone would give 6 x 1 / 400 = 0.015, which is
    // raised to 1.
    EXPECT_EQ(art->light_at(200), (LookLight{3, 198}));
    EXPECT_EQ(art->light_at(399), (LookLight{1, 198}));
    EXPECT_EQ(art->light_at(400), std::nullopt);
}

// Reading ends at the first fault: an entry must give no art and exactly one log line, so a second
// complaint fails the test too.
TEST(ParticleLookArtTest, BadEntriesAreRefusedWithTheirReason) {
    struct Case {
        Json entry;
        const char* reason;
    };
    const Json one = sprays({spray()});
    // Several limits are passed by the smallest step: light_msec 701 of 700, birth 201 + life 500
    // = 701, and a spread of 0.2501 + 0.5 = 0.7501 where 0.75 is still good. Three sprays of 15
    // make 45 particles, more than the 40 allowed. A count of -2 is no count, while 0.7 is read
    // but makes no whole particle, so it is told as a spray of nothing. A life of [0, 300] gets
    // the same reason for its smallest value.
    std::vector<Case> cases = {
        {parse("[1]"), "not a table"},
        {parse(R"({"msec": -1})"), "no count msec"},
        {look(one, R"("lava": "molten")"), "no colour lava"},
        {look(one, R"("light": {"intensity": 2, "color": 3})"),
         "no light with its light_msec within its msec"},
        {look(one, R"("light": {"intensity": 2, "color": 3}, "light_msec": 701)"),
         "no light with its light_msec within its msec"},
        // A light fading over no time at all would divide by zero.
        {look(one, R"("light": {"intensity": 2, "color": 3}, "light_msec": 0)"),
         "no light with its light_msec within its msec"},
        {look(one, R"("light": {"intensity": 0.5, "color": 3}, "light_msec": 10)"),
         "no light with its light_msec within its msec"},
        {look(Json::array()), "no sprays"},
        {look(sprays({parse("3")})), "a spray not a table"},
        {look(sprays({spray("kind", "\"sparkle\"")})), "a spray of no kind"},
        {look(sprays({spray("layer", "\"Air\"")})), "a spray on no layer"},
        {look(sprays({spray("count", "-2")})), "no count count"},
        {look(sprays({spray("life_msec", "[300, 100]")})), "no life_msec [smallest, biggest]"},
        {look(sprays({spray("spin", "[1]")})), "no spin [smallest, biggest]"},
        {look(sprays({spray("orbit", "-1")})), "no length orbit"},
        {look(sprays({spray("life_msec", "[0, 300]")})), "a spray of nothing"},
        {look(sprays({spray("count", "0.7")})), "a spray of nothing"},
        {look(sprays({spray("size_tiles", "[0.1, -0.1]")})),
         "a spray of no size_tiles [at birth, at death]"},
        {look(sprays({spray("aim", "\"ahead\"")})),
         "a spray aimed at no side, or in no fan_turns between 0 and 1, or orbiting"},
        {look(sprays({spray("fan_turns", "1")})),
         "a spray aimed at no side, or in no fan_turns between 0 and 1, or orbiting"},
        {look(sprays({spray("grounded", "1")})), "a spray grounded neither true nor false"},
        {look(sprays({spray("colors", R"(["fff"])")})), "a spray of no colors [one, other]"},
        {look(sprays({spray("colors", R"(["fff", "white"])")})), "a spray of a bad colour"},
        {look(sprays({spray("birth_msec", "[0, 201]")})), "a spray past its msec"},
        {look(sprays({spray("life_msec", "[100, 501]"), spray()}), R"("light_msec": 3)"),
         "a spray past its msec"},
        {look(sprays({spray("spread_tiles", "[0, 0.2501]")})), "a spray past its tile"},
        {look(sprays({spray("count", "15"), spray("count", "15"), spray("count", "15")})),
         "more than 40 particles"},
    };
    // Aimed and orbiting at once.
    Json orbiting = spray("aim", "\"behind\"");
    // The fan of 0.5 lies between 0 and 1, so it is not the cause of the refusal.
    orbiting.set("fan_turns", Json::real(0.5));
    orbiting.set("orbit", Json::real(1));
    cases.push_back({look(sprays({orbiting})),
                     "a spray aimed at no side, or in no fan_turns between 0 and 1, or orbiting"});
    for (const Case& c : cases) {
        engine::LogCapture log;
        EXPECT_FALSE(ParticleLookArt::from_entry(c.entry)) << c.reason;
        EXPECT_EQ(log.errors(),
                  std::vector<std::string>{std::string("Particle look art: ") + c.reason})
            << c.entry.dump();
    }
}

TEST(ParticleLookArtTest, ImpactPartsMatchTheirImpact) {
    Json ring = spray("kind", "\"shockwave\"");
    ring.set("count", Json::integer(1));
    ring.set("size_tiles", parse("[1.2, 1.2]"));
    Json mark = spray("kind", "\"IMPACT\"");
    mark.set("count", Json::integer(1));
    mark.set("size_tiles", parse("[1.6, 1.6]"));
    mark.set("spread_tiles", parse("[0, 0]"));
    {
        engine::LogCapture log;
        const auto art = ParticleLookArt::from_entry(
            look(sprays({ring, mark, spray()}), "\"impact\": " + impact()));
        ASSERT_TRUE(art) << (log.errors().empty() ? "" : log.errors()[0]);
        // Compared with a tolerance, because 0.4 and 0.8 have no exact binary form.
        EXPECT_NEAR(ImpactArt::ring_reach(art->impact), 1.2, 1e-6);
    }
    Json short_mark = mark;
    short_mark.set("size_tiles", parse("[1.6, 1.5]"));
    Json two_rings = ring;
    two_rings.set("count", Json::integer(2));
    // The first two break the rule by the size at death and by the count, and get the same
    // wording. The last has neither a ring nor a mark spray and is still refused, since an impact
    // that is given must be good in itself; its own reason is logged before the look's.
    const struct {
        Json entry;
        std::vector<std::string> lines;
    } cases[] = {
        {look(sprays({short_mark}), "\"impact\": " + impact()),
         {"Particle look art: an impact's part not one of 1.6 tiles"}},
        {look(sprays({two_rings}), "\"impact\": " + impact()),
         {"Particle look art: an impact's part not one of 1.2 tiles"}},
        {look(sprays({mark})), {"Particle look art: an impact's part without its impact"}},
        {look(sprays({spray()}), "\"impact\": " + impact(R"({"halo": null})")),
         {"Impact art: no halo {color, from, growth, until}", "Particle look art: a bad impact"}},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        EXPECT_FALSE(ParticleLookArt::from_entry(c.entry));
        EXPECT_EQ(log.errors(), c.lines);
    }
}

// Here values is the length of the flat list and components the numbers in a row: impact_marks has
// 40 / 4 = 10 rows, impact_sparks 24 / 2 = 12 and impact_puffs 36 / 3 = 12.
TEST(ParticleLookArtTest, ImpactParametersHaveTheirShaderSizes) {
    engine::LogCapture log;
    const ImpactArt::Parameters p = ImpactArt::parameters_of(parse(impact()));
    // GoogleTest evaluates the message after << only on failure, so the empty error list is not
    // indexed when the impact is good.
    ASSERT_FALSE(p.empty()) << log.errors()[0];
    const struct {
        const char* name;
        size_t values;
        int components;
    } sizes[] = {
        {"impact_ring", 4, 4},        {"impact_mark_form", 1, 1},  {"impact_mark_color", 4, 4},
        {"impact_marks", 40, 4},      {"impact_halo_color", 4, 4}, {"impact_halo", 3, 3},
        {"impact_shine_color", 3, 3}, {"impact_shine", 2, 2},      {"impact_spark_color", 3, 3},
        {"impact_spark_fall", 1, 1},  {"impact_sparks", 24, 2},    {"impact_smoke_color", 4, 4},
        {"impact_puffs", 36, 3},      {"impact_star_color", 4, 4}, {"impact_points_color", 4, 4},
        {"impact_star_clock", 1, 1},  {"impact_star_size", 1, 1},
    };
    // Equal counts, together with the lookup of each name below, rule out an extra parameter.
    EXPECT_EQ(p.size(), std::size(sizes));
    for (const auto& s : sizes) {
        ASSERT_TRUE(p.count(s.name)) << s.name;
        EXPECT_EQ(p.at(s.name).values.size(), s.values) << s.name;
        EXPECT_EQ(p.at(s.name).components, s.components) << s.name;
    }
    EXPECT_TRUE(p.at("impact_mark_form").whole);
    EXPECT_EQ(p.at("impact_mark_form").values[0], 4);
    // A dust row of three becomes (a, b, c, 0).
    EXPECT_EQ(std::vector<float>(p.at("impact_marks").values.begin(),
                                 p.at("impact_marks").values.begin() + 4),
              (std::vector<float>{0.1f, 0.2f, 0.3f, 0}));

    const ImpactArt::Parameters bare =
        ImpactArt::parameters_of(parse(impact(R"({"mark": null, "smoke": null, "stars": null})")));
    // The mark brings 3 parameters, the smoke 2 and the stars 4, so 17 - 9 = 8 are left. These
    // three parts may be missing, while a missing halo is refused.
    EXPECT_EQ(bare.size(), 8u);
    EXPECT_FALSE(bare.count("impact_puffs"));
}

// An empty result is the sign of refusal. Each entry gives one reason only, that of the first part
// found bad.
TEST(ParticleLookArtTest, BadImpactsAreRefusedInPartOrder) {
    std::string cracks = "[";
    // The list is left without its closing bracket, so that a case can add one more row before
    // closing it.
    for (int i = 0; i < 28; i++) cracks += std::string(i ? ", " : "") + "[1, 2]";
    // Adding [1] makes 29 rows, which fail by their number before the short row matters. The next
    // case cuts the last 8 characters, ", [1, 2]", and adds [1, 2, 3]: the number is 28 again, so
    // only the width of the last row is wrong. A scorch mark takes no rows, so even one is too
    // many.
    const struct {
        std::string change;
        const char* reason;
    } cases[] = {
        {R"({"ring": [-0.1, 0.8, 2, 0.1]})", "no ring [R0, R1, E, W]"},
        {R"({"ring": [0, 0.8, 0, 0.1]})", "no ring [R0, R1, E, W]"},
        {R"({"mark": {"form": "crater", "color": "fff"}})", "no mark {form, color}"},
        {R"({"mark": {"form": "cracks", "color": "fff"}})",
         "a cracks mark without its 28 of layout"},
        {R"({"mark": {"form": "cracks", "color": "fff", "layout": )" + cracks + R"(, [1]]}})",
         "a cracks mark without its 28 of layout"},
        {R"({"mark": {"form": "cracks", "color": "fff", "layout": )" +
             cracks.substr(0, cracks.size() - 8) + R"(, [1, 2, 3]]}})",
         "a cracks mark's layout not of 2 numbers each"},
        {R"({"mark": {"form": "scorch", "color": "fff", "layout": [[1]]}})",
         "a scorch mark without its 0 of layout"},
        // The first missing part is told, whatever follows.
        {R"({"halo": null, "shine": 3})", "no halo {color, from, growth, until}"},
        {R"({"shine": {"color": "fff", "radius": 1}})", "no shine {color, radius, until}"},
        {R"({"sparks": {"color": "fff", "fall": 1, "ways": [[1, 2]]}})",
         "no sparks {color, fall, ways: 12 [angle, speed]}"},
        {R"({"smoke": {"color": "fff"}})", "no smoke {color, puffs: 12 [angle, speed, size]}"},
        {R"({"stars": {"dark": "000", "points": "fff", "clock": 1}})",
         "no stars {dark, points, clock, size}"},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        EXPECT_TRUE(ImpactArt::parameters_of(parse(impact(c.change))).empty()) << c.change;
        EXPECT_EQ(log.errors(), std::vector<std::string>{std::string("Impact art: ") + c.reason})
            << c.change;
    }
    engine::LogCapture log;
    // A form whose layout has 0 rows may leave the "layout" key out, as here, whereas cracks
    // without one is refused above.
    const ImpactArt::Parameters scorch =
        ImpactArt::parameters_of(parse(impact(R"({"mark": {"form": "scorch", "color": "fff"}})")));
    EXPECT_TRUE(scorch.count("impact_mark_form"));
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
