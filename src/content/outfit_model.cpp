/*
 * Checks the JSON that describes figures (outfits, bodies and creatures, their rigs, looks and
 * worn pieces) and builds OutfitModel objects from it. The check functions return an empty string
 * when they find nothing wrong, or else one sentence about the first problem, and the larger
 * checks pass on the first sentence their helpers give. The functions that make models report no
 * problems themselves, so the matching checks belong before them. Each maker hands its rig to
 * set_rig, which keeps it and derives two lookup sets from it. Looks arrive holding indexes into
 * the character options, and dressed_look swaps those for colours before the model stores them.
 */
#include "content/outfit_model.h"

#include <algorithm>

#include "content/json_numbers.h"
#include "engine/files.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

namespace {

// Returns the first absent key in the order given, or nullptr when all are there, so the result
// works directly as an if condition. It tests presence only: a key with a value of the wrong type
// still counts as there.
const char* missing_of(const Json& obj, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (!obj.has(key)) return key;
    }
    return nullptr;
}

double num(const Json& v) {
    return JsonNumbers::real(v);
}

// Writes the words as a bracketed list for a problem text, with the comma put before every word
// but the first; no words give "[]".
std::string list_text(std::initializer_list<std::string_view> words) {
    std::string out = "[";
    bool first = true;
    for (std::string_view w : words) {
        if (!first) out += ", ";
        out += Text::quoted(w);
        first = false;
    }
    return out + "]";
}

// Builds its list from SKIN_ZONES itself, so the message names the same zones that
// under_problem_of tests against.
std::string zones_text() {
    std::string out = "[";
    for (size_t i = 0; i < OutfitModel::SKIN_ZONES.size(); ++i) {
        if (i) out += ", ";
        out += Text::quoted(OutfitModel::SKIN_ZONES[i]);
    }
    return out + "]";
}

// A sheathe or draw gesture: its clip plays from "from" to "to", which must lie after it, since
// the swap's time is a share of that span.
std::string gesture_problem(const std::string& name, std::string_view word, const Json& g) {
    // The key test comes first and the rest is short-circuited, so the values are read only once
    // all five keys are known to be there. The clip is tested for presence only, while ms has to
    // lie from 1 to GESTURE_MOST_MS.
    if (!g.is_object() || missing_of(g, {"clip", "from", "to", "ms", "swap"}) ||
        !g["from"].is_number() || !g["to"].is_number() || !g["swap"].is_number() ||
        !g["ms"].is_number() || num(g["ms"]) < 1 || num(g["ms"]) > OutfitModel::GESTURE_MOST_MS) {
        return Text::format("outfit %s: its %s needs clip, from, to, swap and ms up to %d", name,
                            word, OutfitModel::GESTURE_MOST_MS);
    }
    const double from = num(g["from"]);
    const double to = num(g["to"]);
    const double swap = num(g["swap"]);
    // Equal ends are refused along with reversed ones, since the span would be 0. The negated form
    // also refuses NaN, for which no comparison holds.
    if (!(to > from)) {
        return Text::format("outfit %s: its %s plays nothing: its to is not after its from", name,
                            word);
    }
    // Both ends are allowed: for a gesture from 1.0 to 2.0, a swap at 1.0 or 2.0 passes and one at
    // 2.1 does not.
    if (swap < from || swap > to) {
        return Text::format("outfit %s: its %s swaps outside what it plays", name, word);
    }
    return "";
}

// Checks one strike, wherever it is declared; name and word serve only the message. Unlike a
// gesture's, its ms has a lower bound of 1 and no upper one.
std::string strike_problem(const std::string& name, const std::string& word, const Json& s) {
    if (!s.is_object() || missing_of(s, {"clip", "from", "to", "ms", "hit"}) ||
        !s["from"].is_number() || !s["to"].is_number() || !s["hit"].is_number() ||
        !s["ms"].is_number() || num(s["ms"]) < 1) {
        return Text::format("outfit %s: its %s strike needs clip, from, to, ms and hit", name,
                            word);
    }
    const double hit = num(s["hit"]);
    // The hit may fall on from but not on to. This also refuses an empty or reversed span without
    // a test of its own: with from and to both 2, a hit of 2 fails as not below to, and any lower
    // one fails as before from.
    if (hit < num(s["from"]) || hit >= num(s["to"])) {
        return Text::format("outfit %s: its %s strike lands outside what it plays", name, word);
    }
    // Both keys are optional, and only their types are checked; whether the rig has a bone of that
    // name is not looked at here.
    if ((s.has("blended") && !s["blended"].is_bool()) ||
        (s.has("hand") && !s["hand"].is_string())) {
        return Text::format(
            "outfit %s: its %s strike's blended is not true or false, or its hand not a bone's "
            "name",
            name, word);
    }
    // The optional ground is a list of shares that may stay level but never fall. Starting before
    // at 0 makes the first comparison refuse negative shares: [0, 0.4, 0.4, 1] passes, [0.5, 0.4]
    // fails at its second entry, and [0.5] is too short.
    if (const Json* ground = s.find("ground")) {
        bool good = ground->is_array() && ground->size() >= 2;
        double before = 0.0;
        for (const Json& share : ground->elements()) {
            if (!good) break;
            good = share.is_number() && num(share) >= before && num(share) <= 1.0;
            before = num(share);
        }
        if (!good) {
            return Text::format(
                "outfit %s: its %s strike's ground is not two shares or more from 0 "
                "to 1, none less than the one before",
                name, word);
        }
    }
    return "";
}

// Checks whatever can carry gestures and strikes: a rig, a held piece, or a piece held together
// with a partner. Gestures sit directly on the holder under their own words, while strikes sit in
// a table under "strikes".
std::string strikes_problem(const std::string& name, const Json& holder) {
    for (std::string_view word : OutfitModel::GESTURES) {
        if (const Json* g = holder.find(word)) {
            std::string p = gesture_problem(name, word, *g);
            if (!p.empty()) return p;
        }
    }
    for (const auto& [word, strike] : holder["strikes"].members()) {
        std::string p = strike_problem(name, word, strike);
        if (!p.empty()) return p;
    }
    // The bare entry has the same form as its holder, so the same check runs on it, and on any
    // bare nested within it.
    if (const Json* bare = holder.find("bare")) return strikes_problem(name, *bare);
    return "";
}

// A death is optional, so a rig without one passes. An ms below 1 is refused, which leaves the 0
// from death_msec to mean that there is no death.
std::string death_problem(const std::string& name, const Json& rig) {
    const Json* death = rig.find("death");
    if (!death) return "";
    if (!death->is_object() || missing_of(*death, {"clip", "to", "ms"}) ||
        !(*death)["ms"].is_number() || num((*death)["ms"]) < 1) {
        return Text::format("%s: its death needs clip, to and ms", name);
    }
    return "";
}

// The slot is optional, but once given it needs both an accepted tile count and a standing point
// inside the square those tiles cover.
std::string slot_problem(const std::string& name, const Json& rig) {
    const Json* slot = rig.find("slot");
    if (!slot) return "";
    const Json& tiles = (*slot)["tiles"];
    const int64_t n = JsonNumbers::whole(tiles);
    // Comparing the whole number with the real one refuses fractions: a tiles of 2.5 can't equal
    // any whole number, so it fails before its size is compared with the two accepted ones.
    if (!slot->is_object() || !tiles.is_number() || double(n) != num(tiles) ||
        (n != OutfitModel::SLOT_TILES && n != OutfitModel::BIG_SLOT_TILES)) {
        return Text::format("%s: its slot's tiles is one of [%d, %d]", name,
                            OutfitModel::SLOT_TILES, OutfitModel::BIG_SLOT_TILES);
    }
    // A tile is 32 map px wide, so 2 tiles would give a side of 64, and both coordinates of
    // stands_at would have to lie strictly between 0 and 64. Points on the edge are refused.
    const int side = int(n) * 32;
    const Json& at = (*slot)["stands_at"];
    if (!JsonNumbers::numbers(at, 2) || num(at.at(0)) <= 0 || num(at.at(0)) >= side ||
        num(at.at(1)) <= 0 || num(at.at(1)) >= side) {
        return Text::format("%s: its slot stands the figure at two map px inside its %d", name,
                            side);
    }
    return "";
}

// Strides divide the distance walked into leg cycles: one of 0 would never end a cycle.
std::string stride_problem(const std::string& name, const Json& rig) {
    // Both strides are optional here; only one that is given has to be a number above 0.
    for (const char* key : {"run_stride", "walk_stride"}) {
        if (const Json* stride = rig.find(key);
            stride && (!stride->is_number() || num(*stride) <= 0)) {
            return Text::format("outfit %s: its %s is the tiles one cycle covers, above 0", name,
                                key);
        }
    }
    // Each kite entry is a pair of bearing and stride, per clip. Only the stride is held above 0,
    // as the bearing can be any number.
    const Json& kite = rig["kite"];
    for (const char* table : {"walk", "run"}) {
        for (const auto& [clip, entry] : kite[table].members()) {
            if (!JsonNumbers::numbers(entry, 2) || num(entry.at(1)) <= 0) {
                return Text::format(
                    "outfit %s: its kite %s clip %s needs a bearing and a stride "
                    "above 0",
                    name, table, clip);
            }
        }
    }
    return "";
}

// The body's width and the grow divide the head's scale: none may be 0 or less.
std::string shape_problem(const std::string& name, const Json& rig) {
    const Json& width = rig["body_width"];
    // Written as a negated "above 0" so that NaN is refused along with 0 and negative numbers.
    if (rig.has("body_width") && (!width.is_number() || !(num(width) > 0))) {
        return Text::format("outfit %s: its body_width is the body's scale, above 0", name);
    }
    const Json& grow = rig["grow"];
    // A grow that is not two numbers is passed over here, because this check is about range only.
    // The outfit and body checks refuse the wrong form before they get here, and grow_of falls
    // back to the models' grow.
    if (JsonNumbers::numbers(grow, 2) && (!(num(grow.at(0)) > 0) || !(num(grow.at(1)) > 0))) {
        return Text::format("outfit %s: its grow scales the head and the torso, above 0", name);
    }
    return "";
}

// Returns false at the first word outside STANCE_WORDS and leaves that word in bad for the
// caller's message; bad is untouched when all words are known. The clips behind the words are not
// examined.
bool stance_words_only(const Json& stance, std::string& bad) {
    for (const auto& [word, clip] : stance.members()) {
        if (std::find(OutfitModel::STANCE_WORDS.begin(), OutfitModel::STANCE_WORDS.end(), word) ==
            OutfitModel::STANCE_WORDS.end()) {
            bad = word;
            return false;
        }
    }
    return true;
}

// Checks every piece the rig can hold: where it is fixed, its model file, its own strikes, its
// sheathed place, its clips, its partners and its stances. A rig without a holds table passes at
// once, and so skips the test for holder strikes at the end.
std::string holds_problem(const std::string& name, const Json& rig, const DataFiles& files) {
    const Json* holds = rig.find("holds");
    if (!holds) return "";
    for (const auto& [piece, hold] : holds->members()) {
        if (!hold.is_object() || missing_of(hold, {"bone", "position", "rotation", "scale"})) {
            return Text::format("outfit %s: holding %s needs bone, position, rotation and scale",
                                name, piece);
        }
        if (!files.exists(Text::format(OutfitModel::EQUIPMENT, piece))) {
            return Text::format("outfit %s: no equipment model %s", name, piece);
        }
        // A held piece can bring gestures, strikes and a bare entry of its own, in the same form
        // as the rig's, so the rig's check is used again.
        std::string p = strikes_problem(name, hold);
        if (!p.empty()) return p;
        if (const Json* sheathed = hold.find("sheathed");
            sheathed && (!sheathed->is_object() ||
                         missing_of(*sheathed, {"bone", "position", "rotation", "scale"}))) {
            return Text::format("outfit %s: %s sheathed needs bone, position, rotation and scale",
                                name, piece);
        }
        if (const Json* clips = hold.find(OutfitModel::PIECE_CLIPS)) {
            // The table maps a clip of the figure to a clip of the piece. An empty table is
            // accepted alone, but one with entries needs the hold's own "clip" too, and each entry
            // has to be a string.
            bool good = clips->is_object() && (clips->size() == 0 || hold.has("clip"));
            for (const auto& [figure_clip, piece_clip] : clips->members()) {
                good = good && piece_clip.is_string();
            }
            if (!good) {
                return Text::format(
                    "outfit %s: %s clips needs its clip, and a clip's name for each "
                    "figure's clip",
                    name, piece);
            }
        }
        // All partner models are looked up before any partner's strikes are checked, so a missing
        // model is reported ahead of a bad strike.
        for (const auto& [partner, with] : hold["with"].members()) {
            if (!files.exists(Text::format(OutfitModel::EQUIPMENT, partner))) {
                return Text::format("outfit %s: holding %s, no equipment model %s", name, piece,
                                    partner);
            }
        }
        for (const auto& [partner, with] : hold["with"].members()) {
            p = strikes_problem(name, with);
            if (!p.empty()) return p;
        }
        // Gathers every stance table of this piece, so that one loop can test their words: the
        // normal and calm ones, the sheathed one, and the normal and calm ones for each partner. A
        // new place for stances has to be added here, or its words go unchecked.
        std::vector<const Json*> stances = {&hold["stance"], &hold["calm"],
                                            &hold["sheathed"]["stance"]};
        for (const auto& [partner, with] : hold["with"].members()) {
            stances.push_back(&with["stance"]);
            stances.push_back(&with["calm"]);
        }
        for (const Json* stance : stances) {
            std::string bad;
            if (!stance_words_only(*stance, bad)) {
                return Text::format(
                    "outfit %s: holding %s, its stances have stand, walk and run, "
                    "not %s",
                    name, piece, bad);
            }
        }
    }
    // Runs once for the whole rig, after the pieces. It applies as soon as the rig has a holds
    // table, even an empty one, and looks only at the rig's own strikes, not at those of its
    // pieces.
    for (std::string_view word : OutfitModel::HOLDER_STRIKES) {
        if (!rig["strikes"].has(word)) {
            return Text::format("outfit %s: it holds pieces and has no %s strike of its own", name,
                                word);
        }
    }
    return "";
}

// Checks two linked tables. "wears" maps a piece to the file used for it, and "over" gives another
// file for when that piece is worn over a second one.
std::string wears_problem(const std::string& name, const Json& rig, const DataFiles& files) {
    if (const Json* wears = rig.find("wears")) {
        if (!wears->is_object()) {
            return Text::format("%s: its wears maps each equipment model to its file", name);
        }
        for (const auto& [piece, file] : wears->members()) {
            if (!file.is_string() ||
                !files.exists(Text::format(OutfitModel::EQUIPMENT, file.as_string()))) {
                return Text::format("%s: no equipment file %s to wear %s", name, file.as_string(),
                                    piece);
            }
        }
    }
    if (const Json* over = rig.find("over")) {
        if (!over->is_object()) {
            return Text::format(
                "%s: its over maps each worn piece to the file it wears over each "
                "other",
                name);
        }
        const Json& wears = rig["wears"];
        for (const auto& [piece, others] : over->members()) {
            // Both pieces of an over entry have to be in wears. With over {"a": {"b": "f"}}, wears
            // must have a and b, and f must be an existing equipment file.
            if (!wears.has(piece) || !others.is_object()) {
                return Text::format("%s: it wears %s over others, and does not wear it", name,
                                    piece);
            }
            for (const auto& [other, file] : others.members()) {
                if (!wears.has(other)) {
                    return Text::format("%s: it wears %s over %s, which it does not wear", name,
                                        piece, other);
                }
                if (!file.is_string() ||
                    !files.exists(Text::format(OutfitModel::EQUIPMENT, file.as_string()))) {
                    return Text::format("%s: no equipment file %s to wear %s over %s", name,
                                        file.as_string(), piece, other);
                }
            }
        }
    }
    return "";
}

// Checks that each shape lists at least one piece, and that each piece is one the rig wears or
// holds. set_rig later pools these names into _tucking.
std::string tucks_problem(const std::string& name, const Json& rig) {
    const Json* tucks = rig.find("tucks");
    if (!tucks) return "";
    if (!tucks->is_object()) {
        return Text::format("%s: its tucks are, per shape, the pieces it tucks it under", name);
    }
    for (const auto& [shape, pieces] : tucks->members()) {
        if (!pieces.is_array() || pieces.size() == 0) {
            return Text::format("%s: its shape %s tucks it under no piece", name, shape);
        }
        for (const Json& piece : pieces.elements()) {
            const std::string& p = piece.as_string();
            if (!rig["wears"].has(p) && !rig["holds"].has(p)) {
                return Text::format(
                    "%s: its shape %s tucks it under %s, which it neither wears nor "
                    "holds",
                    name, shape, p);
            }
        }
    }
    return "";
}

// Takes the rig's own grow when it is two numbers, then the models' grow, then 1 and 1. The pair
// is taken whole: with [1.2, 1] in the rig and [1.1, 1.1] for the models, the result is 1.2 and 1,
// never a mix.
std::array<double, 2> grow_of(const Json& rig, const Json& models_grow) {
    const Json& g = JsonNumbers::numbers(rig["grow"], 2) ? rig["grow"] : models_grow;
    if (!JsonNumbers::numbers(g, 2)) return {1.0, 1.0};
    return {num(g.at(0)), num(g.at(1))};
}

// Reads entries 0 to 3 without testing the list, so v has to hold four numbers already. problem_of
// makes that test for the whites, the contrasts and each pose's means.
OutfitModel::Four four_of(const Json& v) {
    OutfitModel::Four out{};
    for (size_t i = 0; i < 4; ++i) out[i] = num(v.at(i));
    return out;
}

}  // namespace

// Takes the rig over and rebuilds both sets from it. The move has to come first, because the loops
// read _rig; from then on the parameter must not be used. Clearing the sets keeps names from an
// earlier rig out of them.
void OutfitModel::set_rig(Json rig) {
    _rig = std::move(rig);
    _tucking.clear();
    _partners.clear();
    // The pieces of all shapes go into one set, so _tucking tells that a piece tucks something but
    // not which shape.
    for (const auto& [shape, pieces] : _rig["tucks"].members()) {
        for (const Json& p : pieces.elements()) _tucking.insert(p.as_string());
    }
    for (const auto& [piece, hold] : _rig["holds"].members()) {
        // Collects the partners, not the pieces that name them: if a is held with b, b goes in,
        // and a does so only if another piece lists it.
        for (const auto& [partner, with] : hold["with"].members()) _partners.insert(partner);
    }
}

// Gives 0 for a rig without a death, so callers can tell the two apart without a separate test.
int64_t OutfitModel::death_msec() const {
    const Json* death = _rig.find("death");
    return death ? JsonNumbers::whole((*death)["ms"]) : 0;
}

// Looks only in the rig's own strikes, not in those of held pieces or of bare. The pointer leads
// into _rig, so it must not be kept across a set_rig; nullptr means there is no such strike.
const Json* OutfitModel::strike_of(std::string_view clip_word) const {
    return _rig["strikes"].find(clip_word);
}

// An empty b selects the form with one argument, so a template with two places needs a b that is
// not empty. A path that DataFiles::is_safe refuses comes back as an empty string, which callers
// have to test for.
std::string OutfitModel::file_of(std::string_view templ, std::string_view a, std::string_view b) {
    const std::string path = b.empty() ? Text::format(templ, a) : Text::format(templ, a, b);
    return DataFiles::is_safe(path) ? path : std::string();
}

// ---------------------------------------------------------------------------------------------
// Checks

std::string OutfitModel::problem_of(const std::string& name, const Json& means, const Json& whites,
                                    const Json& contrasts, const Json& rig, const Json& grow,
                                    const DataFiles& files) {
    // The paint and the models' grow are shared by all outfits, so they are checked first and
    // their messages carry no outfit name.
    if (!JsonNumbers::numbers(whites, 4) || !JsonNumbers::numbers(contrasts, 4)) {
        return "the paint needs four whites and four contrasts";
    }
    if (!JsonNumbers::numbers(grow, 2) || !(num(grow.at(0)) > 0) || !(num(grow.at(1)) > 0)) {
        return "the models' grow is the head's and the torso's scale, above 0";
    }
    if (rig.has("grow") && !JsonNumbers::numbers(rig["grow"], 2)) {
        return Text::format("outfit %s: its own grow is the head's and the torso's scale", name);
    }
    // These keys are required of every outfit rig, and testing them here lets the message name the
    // first one that is absent.
    if (const char* key = missing_of(rig, {"head", "torso", "body", "feet", "body_width"})) {
        return Text::format("outfit %s: its rig lacks %s", name, key);
    }
    // The braced list is built in full before the loop starts, so every check runs even when an
    // earlier one has found a problem. Each therefore has to cope with a rig that another would
    // refuse. The order in the list decides which message is returned.
    for (std::string p :
         {strikes_problem(name, rig), death_problem(name, rig), holds_problem(name, rig, files),
          wears_problem(name, rig, files), tucks_problem(name, rig), slot_problem(name, rig),
          stride_problem(name, rig), shape_problem(name, rig)}) {
        if (!p.empty()) return p;
    }
    // Each pose needs its scene, its mask and four means. from() later reads the means without
    // testing them.
    for (std::string_view pose : POSE_FILES) {
        const std::string scene = Text::format(SCENES, name, pose);
        const std::string mask = Text::format(MASKS, name, pose);
        if (!files.exists(scene) || !files.exists(mask)) {
            return Text::format("outfit %s lacks its %s model (%s, %s)", name, pose, scene, mask);
        }
        if (!JsonNumbers::numbers(means[pose], 4)) {
            return Text::format("outfit %s: its %s model needs four means (head, body, legs, feet)",
                                name, pose);
        }
    }
    return "";
}

// A body is a single model under BODIES, the same path that body() stores in whole, so no scenes,
// masks or means per pose are asked for. The looks drawn on it are checked apart, in
// look_problem_of.
std::string OutfitModel::body_problem_of(const std::string& name, const Json& rig,
                                         const DataFiles& files) {
    if (const char* key = missing_of(rig, {"head", "torso", "body", "feet", "body_width"})) {
        return Text::format("body %s: its rig lacks %s", name, key);
    }
    if (rig.has("grow") && !JsonNumbers::numbers(rig["grow"], 2)) {
        return Text::format("body %s: its own grow is the head's and the torso's scale", name);
    }
    const std::string model = Text::format(BODIES, name);
    if (!files.exists(model)) return Text::format("body %s: no model %s", name, model);
    for (std::string p :
         {slot_problem(name, rig), death_problem(name, rig), wears_problem(name, rig, files),
          holds_problem(name, rig, files), strikes_problem(name, rig), stride_problem(name, rig),
          shape_problem(name, rig)}) {
        if (!p.empty()) return p;
    }
    return "";
}

// The model's file is named by the rig's "model" key, not by the creature's name, so several
// creatures can share one model. creature() builds its path from the same key.
std::string OutfitModel::creature_problem_of(const std::string& name, const Json& rig,
                                             const DataFiles& files) {
    if (const char* key =
            missing_of(rig, {"model", "head", "torso", "body", "feet", "body_width"})) {
        return Text::format("creature %s: its model lacks %s", name, key);
    }
    const std::string model = rig["model"].as_string();
    if (!files.exists(Text::format(CREATURES, model))) {
        return Text::format("creature %s: no model %s", name, model);
    }
    for (std::string p :
         {slot_problem(name, rig), death_problem(name, rig), strikes_problem(name, rig),
          stride_problem(name, rig), shape_problem(name, rig)}) {
        if (!p.empty()) return p;
    }
    return "";
}

// Every piece listed has to be a key of pieces and hide at least one named surface. An empty
// covers table passes, meaning that nothing is hidden.
std::string OutfitModel::covers_problem_of(const Json& covers, const Json& pieces) {
    if (!covers.is_object()) return "covers is, per equipment model, the surfaces it hides";
    for (const auto& [piece, surfaces] : covers.members()) {
        if (!pieces.has(piece)) return Text::format("covers: no equipment model %s", piece);
        if (!surfaces.is_array() || surfaces.size() == 0) {
            return Text::format("covers: %s hides no surface", piece);
        }
        for (const Json& s : surfaces.elements()) {
            if (!s.is_string() || s.as_string().empty()) {
                return Text::format("covers: %s hides a surface with no name", piece);
            }
        }
    }
    return "";
}

// Unlike covers, an empty table is refused: the colour and at least one piece with parts are
// required, and only skin may be left out. The colour's three numbers are not held to a range.
std::string OutfitModel::under_problem_of(const Json& under, const Json& pieces) {
    if (!under.is_object() || under.size() == 0) {
        return "under is the lining's \"colour\" and, per equipment model, the \"parts\" it covers";
    }
    if (!JsonNumbers::numbers(under["colour"], 3)) return "under: the lining's colour is [r, g, b]";
    const Json& parts = under["parts"];
    if (!parts.is_object() || parts.size() == 0) return "under: no piece covers a part";
    // These words serve only the message. The test below goes by PARTS, so a change to the parts
    // has to be made in both places.
    const std::string part_list = list_text({"head", "body", "legs", "feet"});
    for (const auto& [piece, covered] : parts.members()) {
        if (!pieces.has(piece)) return Text::format("under: no equipment model %s", piece);
        if (!covered.is_array() || covered.size() == 0) {
            return Text::format("under: %s covers no part", piece);
        }
        for (const Json& part : covered.elements()) {
            if (std::find(PARTS.begin(), PARTS.end(), part.as_string()) == PARTS.end()) {
                return Text::format("under: %s covers %s, not one of %s", piece, part.dump(),
                                    part_list);
            }
        }
    }
    const Json* skin = under.find("skin");
    if (!skin) return "";
    if (!skin->is_object())
        return "under: skin is, per equipment model, the zones of skin it covers";
    for (const auto& [piece, zones] : skin->members()) {
        if (!pieces.has(piece)) return Text::format("under: no equipment model %s", piece);
        if (!zones.is_array() || zones.size() == 0) {
            return Text::format("under: %s covers no skin", piece);
        }
        for (const Json& zone : zones.elements()) {
            if (std::find(SKIN_ZONES.begin(), SKIN_ZONES.end(), zone.as_string()) ==
                SKIN_ZONES.end()) {
                return Text::format("under: %s covers the skin of %s, not one of %s", piece,
                                    zone.dump(), zones_text());
            }
        }
    }
    return "";
}

// Works in two directions: every piece in shoots has to be known and name real missile kinds, and
// then every held piece with a cast strike of its own has to appear in shoots.
std::string OutfitModel::shoots_problem_of(const Json& shoots, const Json& pieces,
                                           const Json& holders) {
    if (!shoots.is_object())
        return "shoots is, per equipment model, the missiles its shot flies as";
    for (const auto& [piece, kinds] : shoots.members()) {
        if (!pieces.has(piece)) return Text::format("shoots: no equipment model %s", piece);
        if (!kinds.is_array() || kinds.size() == 0) {
            return Text::format("shoots: %s shoots no missile", piece);
        }
        for (const Json& kind : kinds.elements()) {
            // kind_named gives a number below 0 for a name it does not know, which is what refuses
            // a misspelt kind.
            if (!kind.is_string() || Missile::kind_named(kind.as_string()) < 0) {
                return Text::format("shoots: %s shoots %s, no missile kind", piece,
                                    kind.is_string() ? kind.as_string() : kind.dump());
            }
        }
    }
    // Goes through the outfits' rigs and the bodies alike. Only the strikes directly on a hold
    // count, not those under its bare or its partners.
    for (const Json* rigs : {&holders["rigs"], &holders["bodies"]}) {
        for (const auto& [rig_name, rig] : rigs->members()) {
            for (const auto& [piece, hold] : rig["holds"].members()) {
                if (hold["strikes"].has("cast") && !shoots.has(piece)) {
                    return Text::format(
                        "shoots: %s casts with a strike of its own and shoots no "
                        "missile",
                        piece);
                }
            }
        }
    }
    return "";
}

// Checks a look while its skin and colours are still indexes into the options, so it has to run on
// the look as loaded, before dressed_look replaces them.
std::string OutfitModel::look_problem_of(const std::string& name, const std::string& body_name,
                                         const Json& look, const Json& options,
                                         const DataFiles& files) {
    const std::string mask = Text::format(SKINS, body_name);
    if (!files.exists(mask)) return Text::format("look %s: no skin mask %s", name, mask);
    const int64_t tones = int64_t(options["skin"]["tones"].size());
    const Json& skin = look["skin"];
    // With 5 tones the accepted indexes are 0 to 4; with none, every look is refused.
    if (!skin.is_number() || JsonNumbers::whole(skin) < 0 || JsonNumbers::whole(skin) >= tones) {
        return Text::format("look %s: its skin is one of the %d tones", name, tones);
    }
    if (look.has("own_skin") && !look["own_skin"].is_bool()) {
        return Text::format("look %s: own_skin is true or false", name);
    }
    for (std::string_view choice : HEAD_CHOICES) {
        const Json* piece = look.find(choice);
        if (!piece) continue;
        if (!piece->is_string() || !files.exists(Text::format(HEAD_PIECES, piece->as_string()))) {
            return Text::format("look %s: no %s %s", name, choice,
                                piece->is_string() ? piece->as_string() : piece->dump());
        }
    }
    const int64_t colours = int64_t(options["hair_colours"].size());
    auto colour_ok = [&](const Json& c) {
        return c.is_number() && JsonNumbers::whole(c) >= 0 && JsonNumbers::whole(c) < colours;
    };
    // A beard alone also calls for a hair colour, even when the look gives a beard_colour, which
    // is tested separately below.
    if ((look.has("hair") || look.has("beard")) && !colour_ok(look["hair_colour"])) {
        return Text::format("look %s: its hair colour is one of the %d colours", name, colours);
    }
    if (look.has("beard_colour") && !colour_ok(look["beard_colour"])) {
        return Text::format("look %s: its beard colour is one of the %d colours", name, colours);
    }
    return "";
}

// A path that is not found, a file that does not load and JSON that is not an object all give an
// empty object. Callers need no null test, but can't tell these cases apart.
Json OutfitModel::character_options(const DataFiles& files) {
    std::string problem;
    const std::string path = files.path(CHARACTER_OPTIONS);
    if (path.empty()) return Json::object();
    auto json = Json::load_file(path, &problem);
    if (!json || !json->is_object()) return Json::object();
    return *json;
}

// ---------------------------------------------------------------------------------------------
// Making models

std::unique_ptr<OutfitModel> OutfitModel::from(const std::string& name, const Json& means,
                                               const Json& whites, const Json& contrasts,
                                               const Json& rig, const Json& grow) {
    auto model = std::make_unique<OutfitModel>();
    model->name = name;
    model->set_rig(rig);
    model->grow = grow_of(rig, grow);
    // The order is fixed: the first four means belong to the standing model and the second four to
    // the walk model.
    model->means = {four_of(means["standing"]), four_of(means["walk"])};
    model->whites = four_of(whites);
    model->contrasts = four_of(contrasts);
    return model;
}

// Turns the indexes of a look into the colours themselves. It must run only once per look: in the
// result skin is a list and no longer an index, so a second run would turn it white.
Json OutfitModel::dressed_look(const Json& look, const Json& options) {
    // An empty look is handed back unchanged, so it stays recognisable as empty instead of gaining
    // a white skin.
    if (!look.is_object() || look.size() == 0) return look;
    // Gives the colour at index, or white for an index that is no number or out of range, or for
    // an entry that is not three numbers. With 3 colours, index 2 gives the last one and index 3
    // gives white.
    auto colour_at = [](const Json& list, const Json& index) {
        const int64_t i = index.is_number() ? JsonNumbers::whole(index) : -1;
        if (i >= 0 && i < int64_t(list.size()) && JsonNumbers::numbers(list.at(size_t(i)), 3))
            return list.at(size_t(i));
        Json white = Json::array();
        for (int k = 0; k < 3; ++k) white.push(Json::real(1.0));
        return white;
    };
    Json out = look;
    out.set("skin", colour_at(options["skin"]["tones"], look["skin"]));
    // Written in every case, so a dressed look has a true or false here even when the key was
    // absent.
    out.set("own_skin", Json::boolean(look["own_skin"].is_bool() && look["own_skin"].as_bool()));
    const Json& colours = options["hair_colours"];
    if (look.has("hair")) out.set("hair_colour", colour_at(colours, look["hair_colour"]));
    if (look.has("beard")) {
        // The fallback reads look and not out, because out's hair_colour may already have been
        // replaced by a colour, while look still holds the index.
        out.set("beard_colour", colour_at(colours, look.has("beard_colour") ? look["beard_colour"]
                                                                            : look["hair_colour"]));
    }
    return out;
}

// The look is dressed here, so callers pass it with its indexes. Filling whole marks out the
// single model file; means is left as the constructor made it, since a body has no models per
// pose.
std::unique_ptr<OutfitModel> OutfitModel::body(const std::string& name, const Json& whites,
                                               const Json& contrasts, const Json& rig,
                                               const Json& grow, const Json& look,
                                               const Json& options) {
    auto model = std::make_unique<OutfitModel>();
    model->name = name;
    model->whole = Text::format(BODIES, name);
    model->set_rig(rig);
    model->grow = grow_of(rig, grow);
    model->whites = four_of(whites);
    model->contrasts = four_of(contrasts);
    model->look = dressed_look(look, options);
    return model;
}

// Works like body() but without a look, and takes its file from the rig's "model" key, so the rig
// has to have passed creature_problem_of.
std::unique_ptr<OutfitModel> OutfitModel::creature(const std::string& name, const Json& whites,
                                                   const Json& contrasts, const Json& rig,
                                                   const Json& grow) {
    auto model = std::make_unique<OutfitModel>();
    model->name = name;
    model->whole = Text::format(CREATURES, rig["model"].as_string());
    model->set_rig(rig);
    model->grow = grow_of(rig, grow);
    model->whites = four_of(whites);
    model->contrasts = four_of(contrasts);
    return model;
}
