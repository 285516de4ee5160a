/*
 * Checks which creature rigs are refused at load and which colours a dressed body's look carries.
 * The rig cases each add keys to one good base rig, parse the result and compare the problem text,
 * where an empty text means the rig is accepted. They need the model file that the fixture writes
 * first. The look test reads no file: it hands parsed JSON straight to OutfitModel::body and
 * inspects the look that comes back.
 */
#include <gtest/gtest.h>

#include "../engine/json_text.h"
#include "content/outfit_model.h"
#include "content_fixture.h"

namespace {

using engine::Json;

using json_text::parse;

class OutfitModelTest : public ContentFixture {
protected:
    // The base rig names this model, so without the file even the case that adds nothing would be
    // refused. Four bytes are enough, as the rules tested here don't need a readable model.
    void SetUp() override { write("assets/outfits/models/mobs/wolf.glb", "glTF"); }

    // A creature rig with `more` keys added to its good base.
    std::string problem_of(const std::string& more) {
        // Added keys come after the base's own, so a case may repeat one: "body_width": 0 follows
        // the good 0.5 and is the value that gets judged.
        const std::string rig =
            R"({"model": "wolf", "head": "Head", "torso": "Chest", "body": "Body",
            "feet": "Feet", "body_width": 0.5)" +
            (more.empty() ? "" : ", " + more) + "}";
        return OutfitModel::creature_problem_of("wolf", parse(rig), DataFiles(paths));
    }
};

// Rigs whose numbers would later divide by zero or play nothing are refused at load.
TEST_F(OutfitModelTest, RigRulesRefuseWhatWouldDivideByZero) {
    // A good strike without its closing brace: it lands at 0.5, inside the 0.2 to 0.8 that it
    // plays.
    const std::string strike = R"("clip": "Bite", "from": 0.2, "to": 0.8, "ms": 500, "hit": 0.5)";
    // The first three cases are accepted; each later one breaks a single rule, so the text names
    // that rule alone. The ends matter: a sheathe from 0.5 to 0.5 plays a span of zero, and a
    // strike that hits at 0.8 when its clip stops at 0.8 already counts as outside. Whole texts
    // are compared, including whether they open with "outfit wolf" or just "wolf".
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {R"("strikes": {"attack": {)" + strike + "}}", ""},
        {R"("walk_stride": 1.5, "run_stride": 2, "kite": {"walk": {"Trot": [90, 1.2]}})", ""},
        {R"("sheathe": {"clip": "Stow", "from": 0.5, "to": 0.5, "ms": 300, "swap": 0.5})",
         "outfit wolf: its sheathe plays nothing: its to is not after its from"},
        {R"("draw": {"clip": "Draw", "from": 0.6, "to": 0.2, "ms": 300, "swap": 0.4})",
         "outfit wolf: its draw plays nothing: its to is not after its from"},
        {R"("draw": {"clip": "Draw", "from": 0.2, "to": 0.6, "ms": 300, "swap": 0.7})",
         "outfit wolf: its draw swaps outside what it plays"},
        {R"("draw": {"clip": "Draw", "from": 0.2, "to": 0.6, "ms": 0, "swap": 0.4})",
         "outfit wolf: its draw needs clip, from, to, swap and ms up to 500"},
        {R"("walk_stride": 0)",
         "outfit wolf: its walk_stride is the tiles one cycle covers, above 0"},
        {R"("run_stride": -1)",
         "outfit wolf: its run_stride is the tiles one cycle covers, above 0"},
        {R"("kite": {"run": {"Lope": [90, 0]}})",
         "outfit wolf: its kite run clip Lope needs a bearing and a stride above 0"},
        {R"("strikes": {"attack": {"clip": "Bite", "from": 0.2, "to": 0.8, "ms": 500, "hit": 0.8}})",
         "outfit wolf: its attack strike lands outside what it plays"},
        {R"("strikes": {"attack": {"clip": "Bite", "from": 0.2, "to": 0.8, "ms": 0, "hit": 0.5}})",
         "outfit wolf: its attack strike needs clip, from, to, ms and hit"},
        {R"("death": {"clip": "Die", "to": 1.0, "ms": 0})",
         "wolf: its death needs clip, to and ms"},
        {R"("slot": {"tiles": 5, "stands_at": [60, 100]})",
         "wolf: its slot's tiles is one of [4, 8]"},
        {R"("body_width": 0)", "outfit wolf: its body_width is the body's scale, above 0"},
        {R"("grow": [1.2, -0.5])", "outfit wolf: its grow scales the head and the torso, above 0"},
    };
    for (const auto& [more, problem] : cases) {
        EXPECT_EQ(problem_of(more), problem) << more;
    }
    // A model name that climbs out of the data root names no file.
    write("wolf.glb", "glTF");
    // The other keys repeat the good base, which leaves the model name as the one thing to refuse.
    const Json outside = parse(R"({"model": "../../../wolf", "head": "Head", "torso": "Chest",
        "body": "Body", "feet": "Feet", "body_width": 0.5})");
    EXPECT_EQ(OutfitModel::creature_problem_of("wolf", outside, DataFiles(paths)),
              "creature wolf: no model ../../../wolf");
}

}  // namespace

// A dressed body keeps its look's skin tone and piece colours as colours read from the
// character options, not as indexes (a shader reading an index as a colour would show black);
// an index outside its list gives white.
TEST(OutfitModelLook, ABodysLookCarriesItsColoursFromTheOptions) {
    // Both lists hold two different entries and the look below picks index 1, so a body that took
    // the first entry or kept the bare index would fail.
    const Json options = parse(R"({"hair_colours": [[0.1, 0.2, 0.3], [0.4, 0.5, 0.6]],
                                   "skin": {"tones": [[0.9, 0.7, 0.5], [0.3, 0.2, 0.1]]}})");
    const Json rig = parse(R"({"head": "head", "torso": "chest", "body": "hips", "body_width": 1,
                               "feet": [["foot", "toe"]]})");
    const Json grow = parse("[1, 1]");
    auto body =
        OutfitModel::body("corpo_male", parse("[1, 1, 1, 1]"), parse("[1, 1, 1, 1]"), rig, grow,
                          parse(R"({"body": "corpo_male", "skin": 1, "hair": "h", "hair_colour": 1,
                                            "beard": "b"})"),
                          options);
    // Compared as dumped text, so the way numbers are written counts too: tone 1 must come out as
    // exactly these three values.
    EXPECT_EQ(body->look["skin"].dump(), "[0.3,0.2,0.1]");
    EXPECT_FALSE(body->look["own_skin"].as_bool());
    EXPECT_EQ(body->look["hair_colour"].dump(), "[0.4,0.5,0.6]");
    EXPECT_EQ(body->look["beard_colour"].dump(), "[0.4,0.5,0.6]");  // the hair's when it has none
    EXPECT_EQ(body->look["hair"].as_string(), "h");
    // With two entries in each list, 9 lies past the end and -1 before the start; both ends must
    // fall back to white instead of reading outside the list.
    auto odd =
        OutfitModel::body("corpo_male", parse("[1, 1, 1, 1]"), parse("[1, 1, 1, 1]"), rig, grow,
                          parse(R"({"skin": 9, "hair": "h", "hair_colour": -1})"), options);
    EXPECT_EQ(odd->look["skin"].dump(), "[1.0,1.0,1.0]");
    EXPECT_EQ(odd->look["hair_colour"].dump(), "[1.0,1.0,1.0]");
}
