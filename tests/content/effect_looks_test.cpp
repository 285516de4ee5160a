// The look table: its format, skipping bad entries, art under dotted names, the held
// replacements and the check against the effect art catalog.

#include <gtest/gtest.h>

#include "content/effect_catalog.h"
#include "content/effect_looks.h"
#include "content/particle_look_art.h"
#include "content_fixture.h"
#include "engine/log.h"

using engine::Json;

namespace {

// EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
// function that returns one. Bad text therefore marks the test as failed, and the caller goes on
// with a default Json.
Json parse(std::string_view text) {
    std::string problem;
    std::optional<Json> j = Json::parse(text, &problem);
    EXPECT_TRUE(j) << problem << " in " << text;
    return j ? *j : Json();
}

// A class of its own, so that art_as can tell this art from a real ParticleLookArt.
struct TimedArt : LookArt {
    int msec = 0;
};

// A stand-in reader for the particle looks: an object with a whole "msec".
EffectLooks::Readers timed_readers() {
    EffectLooks::Readers r;
    // Registered under the name that READERS gives for looks such as "fire", so these entries
    // reach this function instead of the real reader.
    r["ParticleLookArt"] = [](const Json& e, LookFiles&) -> EffectLooks::Art {
        // The object test comes first so that "msec" is looked up in a table. Fractions pass: 2.9
        // is taken and cut to 2 below, while -1 is refused with a null art.
        if (!e.is_object() || !e["msec"].is_number() || e["msec"].as_real() < 0) {
            engine::Log::error("Particle look art: no count msec");
            return nullptr;
        }
        auto art = std::make_shared<TimedArt>();
        art->msec = int(e["msec"].as_real());
        return art;
    };
    return r;
}

EffectLooks read(std::string_view text) {
    const EffectLooks::Readers readers = timed_readers();
    LookFiles files(engine::Paths(GAME_SOURCE_DIR, "/tmp"));
    // The text is parsed from memory; the path passed along is the name that the problem messages
    // begin with.
    return EffectLooks::read(parse(text), "data/effect_looks.json", files, &readers);
}

}  // namespace

TEST(EffectLooks, ReadersCoverEveryLookName) {
    // Many names share a reader, hence 190 names but 34 classes. A new look changes the first
    // number, and a look with a new reader changes both and also needs a row in MESSAGE_FORMS.
    EXPECT_EQ(EffectLooks::READERS().size(), 190u);
    std::set<std::string_view> readers;
    for (const auto& [name, reader] : EffectLooks::READERS()) readers.insert(reader);
    EXPECT_EQ(readers.size(), 34u);
    for (std::string_view r : readers) EXPECT_TRUE(EffectLooks::MESSAGE_FORMS().count(r)) << r;
    EXPECT_EQ(EffectLooks::READERS().at("fire"), "ParticleLookArt");
    EXPECT_EQ(EffectLooks::READERS().at("druid_vital_leaves"), "AuraFlipbookArt");
    EXPECT_FALSE(EffectLooks::READERS().count("charge.hit"));
}

TEST(EffectLooks, FormatProblemsLeaveTheTableEmpty) {
    // In turn: the root is no table, the format is a string, the format is another number, and the
    // looks are a list. The four share one message.
    for (const char* text : {R"([1])", R"({"format": "1", "looks": {}})", R"({"format": 2, "looks": {}})",
                             R"({"format": 1, "looks": []})"}) {
        const EffectLooks t = read(text);
        EXPECT_EQ(t.problem, "data/effect_looks.json is not effect look format 1") << text;
        EXPECT_EQ(t.size(), 0u);
    }
}

TEST(EffectLooks, ABadEntryIsSkippedAndTheRestIsRead) {
    // The capture has to exist before the table is read, or the reader's line would be missed.
    engine::LogCapture log;
    const EffectLooks t = read(R"({"format": 1, "looks": {
        "fire": {"msec": 600}, "blood": {"msec": 2.9}, "puff": {"msec": -1},
        "charge.hit": {"msec": 1}, "energy": {"msec": 400}},
        "held": {"fire": {"ignis_staff": "energy"}}})");
    // Two entries are bad, "puff" by its value and "charge.hit" by having no reader. The problem
    // names just the first of them, while skipped lists both and order keeps the good ones as they
    // stand in the file.
    EXPECT_EQ(t.problem, "data/effect_looks.json has no good look puff");
    EXPECT_EQ(t.skipped, (std::vector<std::string>{"puff", "charge.hit"}));
    EXPECT_EQ(t.order, (std::vector<std::string>{"fire", "blood", "energy"}));
    ASSERT_TRUE(t.art_as<TimedArt>("blood"));
    EXPECT_EQ(t.art_as<TimedArt>("blood")->msec, 2);
    // The reader's own line comes first; a name with no reader logs nothing of a reader's.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0], "Particle look art: no count msec");
    // Held replacements are read past the bad entry.
    EXPECT_EQ(t.look_held("fire", {"ignis_staff"}), "energy");
}

TEST(EffectLooks, ArtOfDottedNamesAndMissingNames) {
    const EffectLooks t = read(R"({"format": 1, "looks": {"fire": {"msec": 600}}})");
    EXPECT_TRUE(t.problem.empty()) << t.problem;
    EXPECT_TRUE(t.art_of("fire.flight") == t.art_of("fire"));
    // Everything after the first dot is dropped; cutting once at the last dot would look for
    // "fire.a" and find nothing.
    EXPECT_TRUE(t.art_of("fire.a.b") == t.art_of("fire"));
    // "blast" is a name with a reader, but this table has no entry for it.
    EXPECT_FALSE(t.art_of("blast"));
    EXPECT_FALSE(t.art_as<ParticleLookArt>("fire"));  // an art of another class is none of this one
}

TEST(EffectLooks, HeldReplacements) {
    const char* looks = R"("looks": {"fire": {"msec": 1}, "energy": {"msec": 1}, "blast": {"msec": 1}})";
    const EffectLooks t = read(std::string(R"({"format": 1, )") + looks +
                               R"(, "held": {"fire": {"rod": "energy", "wand": "blast"}}})");
    EXPECT_EQ(t.look_held("fire", {"wand", "rod"}), "blast");  // the caster's order counts
    EXPECT_EQ(t.look_held("fire", {"rod", "wand"}), "energy");
    // An item without a row leaves the look as it is, and so does a look that has no held rows at
    // all, as "energy" shows next.
    EXPECT_EQ(t.look_held("fire", {"shield"}), "fire");
    EXPECT_EQ(t.look_held("energy", {"rod"}), "energy");
    // An empty row for "fire" gets the same message as a row for the absent "puff", so a look that
    // exists must still list a replacement. Likewise a replacement that is absent and one that is
    // the number 3 are reported alike.
    const struct {
        const char* held;
        const char* problem;
    } cases[] = {
        {R"({"fire": {}})", "data/effect_looks.json: held names fire, no look with pieces"},
        {R"({"puff": {"rod": "fire"}})", "data/effect_looks.json: held names puff, no look with pieces"},
        {R"({"fire": {"rod": "puff"}})", "data/effect_looks.json: the look fire held with rod is no look"},
        {R"({"fire": {"rod": 3}})", "data/effect_looks.json: the look fire held with rod is no look"},
        {R"([])", "data/effect_looks.json: held is not a table"},
    };
    for (const auto& c : cases) {
        const EffectLooks bad =
            read(std::string(R"({"format": 1, )") + looks + R"(, "held": )" + c.held + "}");
        EXPECT_EQ(bad.problem, c.problem) << c.held;
        // A bad held table sets the problem but costs none of the three looks.
        EXPECT_EQ(bad.size(), 3u);
    }
}

class EffectLooksCheck : public ContentFixture {};

TEST_F(EffectLooksCheck, EffectsComeBeforeMissiles) {
    Json effects = Json::object(), missiles = Json::object(), auras = Json::object();
    // Each kind of effect, missile and aura gets an entry, with one shared look per group, so the
    // look table alone decides which group is complained about.
    for (int k = 0; k < MagicEffect::COUNT; k++) {
        effects.set(MagicEffect::name_of(MagicEffect::Kind(k)), parse(R"({"look": "fire"})"));
    }
    for (int k = 0; k < Missile::COUNT; k++) {
        missiles.set(Missile::name_of(Missile::Kind(k)), parse(R"({"look": "energy_missile", "flight_msec": 100})"));
    }
    for (int k = 0; k < CreatureAura::COUNT; k++) {
        auras.set(CreatureAura::name_of(CreatureAura::Kind(k)), parse(R"({"look": "stunned"})"));
    }
    Json root = Json::object();
    root.set("format", Json::integer(1));
    root.set("effects", effects);
    root.set("missiles", missiles);
    root.set("auras", auras);
    root.set("glints", parse(R"({"loot": {"sheet": "glint", "phases": 3}})"));
    // The 96x32 picture divides into three squares of 32, in line with the 3 phases above.
    picture("assets/effects/glint.png", engine::Image::make(96, 32, engine::PixelFormat::RGBA8, {200, 90, 30, 255}));
    write("data/effect_art.json", root.dump());
    engine::LogCapture log;
    std::unique_ptr<EffectCatalog> catalog = EffectCatalog::load_from(paths);
    ASSERT_TRUE(catalog) << (log.errors().empty() ? "" : log.errors()[0]);
    // An empty table lacks the looks of all three groups, yet the answer is about an effect. Once
    // "fire" is present the effects pass and a missile is named, although the auras' "stunned" is
    // missing as well.
    EXPECT_EQ(read(R"({"format": 1, "looks": {}})").check(*catalog),
              "the effect blood names the look fire, which data/effect_looks.json lacks");
    EXPECT_EQ(read(R"({"format": 1, "looks": {"fire": {"msec": 1}}})").check(*catalog),
              "the missile spear names the look energy_missile, which data/effect_looks.json lacks");
}
