// The figure stage's held pieces, stances and strikes: which strike entry and stance a model
// plays with what it holds, strike timing, and keeping the pieces on a posed model in step
// with the held list and the bearing (putting pieces on, the sheathe and draw gestures, the
// palettes, the pieces' own clips, tucks, covers and linings).

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "content/json_numbers.h"
#include "engine/log.h"
#include "engine/text.h"
#include "model/kinds.h"
#include "presentation/world/figure_stage.h"

using engine::Json;
using engine::Text;

namespace {

// One shared object that outlives every call, so the functions below that return a reference can
// answer "nothing" without handing out a temporary.
const Json& empty_object() {
    static const Json empty = Json::object();
    return empty;
}

// Anything that is not an object counts as empty too, so an absent entry, a null and {} all lead
// to the same fallback.
bool empty(const Json& v) { return !v.is_object() || v.size() == 0; }

bool held_has(const std::vector<FigureStage::Held>& held, std::string_view piece) {
    return std::any_of(held.begin(), held.end(), [&](const FigureStage::Held& h) { return h.piece == piece; });
}

std::string text_of(const Json& v) { return v.is_string() ? v.as_string() : std::string(); }

// The rig's "bare" holder, or null when some held piece is in hand.
const Json* bare_of(const OutfitModel& model, const std::vector<FigureStage::Held>& held,
                    FigureStage::Bearing bearing) {
    // A piece the rig has no hold for does not count as being in hand, and neither does a sheathed
    // one that has a "sheathed" place. A sheathed bearing alone is not enough: a piece without
    // such a place still rules the bare holder out.
    const Json& holds = model.rig()["holds"];
    for (const FigureStage::Held& h : held) {
        const Json* hold = holds.find(h.piece);
        if (hold && (bearing != FigureStage::Bearing::SHEATHED || !hold->has("sheathed"))) return nullptr;
    }
    return model.rig().find("bare");
}

int64_t rounded(double v) { return int64_t(std::llround(v)); }

// Clip time passed per millisecond of game time. An entry from 0.2 to 0.8 with ms 600 at speed 1
// gives 0.6 / 600 = 0.001. An ms of zero or less gives 0, which the callers take as "cannot be
// played" before they divide by it.
double pace_of(const Json& played, const CreatureStrike& strike) {
    const double from = JsonNumbers::real(played["from"]), to = JsonNumbers::real(played["to"]);
    const double ms = JsonNumbers::real(played["ms"], 1.0);
    return ms > 0 ? (to - from) / ms * strike.speed : 0.0;
}

// Tells one held list from another by its pieces, their order and the address of each palette. A
// palette whose colours change at the same address gives the same key, so a change of look has to
// come as another palette object.
std::string key_of(const std::vector<FigureStage::Held>& held) {
    std::string key;
    for (const FigureStage::Held& h : held) {
        key += h.piece;
        key += "@" + std::to_string(reinterpret_cast<uintptr_t>(h.palette)) + ";";
    }
    return key;
}

// Normalised because rounded decimals in the rig seldom give exactly unit length, and a rotation
// has to have it.
engine::Quat quat_of(const Json& v) {
    const engine::Quat q{float(JsonNumbers::real(v.at(0))), float(JsonNumbers::real(v.at(1))),
                         float(JsonNumbers::real(v.at(2))), float(JsonNumbers::real(v.at(3), 1.0))};
    return q.normalized();
}

engine::Vec3 vec_of(const Json& v, float otherwise = 0) {
    return {float(JsonNumbers::real(v.at(0), otherwise)), float(JsonNumbers::real(v.at(1), otherwise)),
            float(JsonNumbers::real(v.at(2), otherwise))};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Strikes and stances

const Json* FigureStage::held_strike(const OutfitModel& model, const CreatureStrike& strike,
                                     const std::vector<Held>& held) {
    // The pieces are asked in list order and the first that can play the strike wins. One that
    // lacks the clip, or does not shoot this missile, passes the question on to the next, and null
    // sends played_for on to the bare and the model's own strikes.
    const Json& holds = model.rig()["holds"];
    const Json& shoots = model.shoots ? *model.shoots : empty_object();
    for (const Held& h : held) {
        const Json* hold = holds.find(h.piece);
        if (!hold) continue;
        const Json* strikes = &(*hold)["strikes"];
        // The first partner found in the held list ends the search, whether or not it has the
        // clip. Its table takes the place of the piece's own just when it holds this very clip;
        // otherwise the piece's own strikes stay in use.
        for (const auto& [partner, with] : (*hold)["with"].members()) {
            if (!held_has(held, partner)) continue;
            if (with["strikes"].has(strike.clip)) strikes = &with["strikes"];
            break;
        }
        const Json* entry = strikes->find(strike.clip);
        // A shot is read as a "cast" (the shooter's missile says no more); a piece that shoots it
        // but has no cast of its own shoots with its "attack".
        if (!entry && strike.missile != CreatureStrike::NO_MISSILE) entry = strikes->find("attack");
        if (!entry) continue;
        // Without a missile the clip alone decides. With one, the piece must also list the
        // missile's kind among what it shoots.
        if (strike.missile == CreatureStrike::NO_MISSILE) return entry;
        const std::string missile = Missile::name_of(Missile::Kind(strike.missile));
        for (const Json& kind : shoots[h.piece].elements()) {
            // Just the table's word is lowered, so "Arrow" there matches a missile named "arrow".
            // The missile's own name is compared as it comes, and an empty name matches nothing.
            std::string lower = text_of(kind);
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            if (!missile.empty() && lower == missile) return entry;
        }
    }
    return nullptr;
}

const Json* FigureStage::played_for(const OutfitModel& model, const CreatureStrike* strike,
                                    const std::vector<Held>& held) {
    if (!strike) return nullptr;
    if (const Json* entry = held_strike(model, *strike, held)) return entry;
    // CALM is passed whatever the figure's real bearing, because bare_of lets sheathed pieces pass
    // only under SHEATHED. Here a piece with a hold therefore rules out the bare strikes even
    // while it is put away.
    if (const Json* bare = bare_of(model, held, Bearing::CALM)) {
        if (const Json* entry = (*bare)["strikes"].find(strike->clip)) return entry;
    }
    const Json& own = model.rig()["strikes"];
    // A cast that sends a missile prefers the model's "cast_shot" and falls back to its plain
    // "cast" below.
    if (strike->clip == "cast" && strike->missile != CreatureStrike::NO_MISSILE) {
        if (const Json* shot = own.find("cast_shot")) return shot;
    }
    return own.find(strike->clip);
}

const Json& FigureStage::stance_for(const Json& hold, Bearing bearing, const std::vector<Held>& held) {
    // Once a piece is sheathed in a place of its own, only that place's stance counts. If it has
    // none the answer is empty, not the calm or battle stance, so stance_of goes on to the next
    // piece.
    if (bearing == Bearing::SHEATHED && hold.has("sheathed")) {
        const Json& s = hold["sheathed"]["stance"];
        return empty(s) ? empty_object() : s;
    }
    // A held partner's entry replaces the hold as a whole: calm and stance are both read from it,
    // and what it leaves out is not filled in from the hold. With several partners held, the first
    // in the rig's order decides.
    const Json* posing = &hold;
    for (const auto& [partner, with] : hold["with"].members()) {
        if (held_has(held, partner)) {
            posing = &with;
            break;
        }
    }
    // The calm stance serves every bearing but BATTLE, which includes SHEATHED for a piece that
    // has no sheathed place. Without a calm stance the ordinary one is used.
    if (bearing != Bearing::BATTLE && !empty((*posing)["calm"])) return (*posing)["calm"];
    const Json& s = (*posing)["stance"];
    return empty(s) ? empty_object() : s;
}

const Json& FigureStage::stance_of(const OutfitModel& model, const std::vector<Held>& held,
                                   Bearing bearing) {
    // Pieces that are not partners are asked first, then the partners, each group in list order,
    // and the first stance that is not empty wins. With a partner listed first and a main piece
    // second, the main piece still sets the stance. The bare holder comes last.
    const Json& holds = model.rig()["holds"];
    std::vector<const Held*> order;
    for (const Held& h : held) {
        if (!model.partners().count(h.piece)) order.push_back(&h);
    }
    for (const Held& h : held) {
        if (model.partners().count(h.piece)) order.push_back(&h);
    }
    for (const Held* h : order) {
        const Json* hold = holds.find(h->piece);
        const Json& s = stance_for(hold ? *hold : empty_object(), bearing, held);
        if (!empty(s)) return s;
    }
    if (const Json* bare = bare_of(model, held, bearing); bare && !empty((*bare)["stance"])) {
        return (*bare)["stance"];
    }
    return empty_object();
}

const Json& FigureStage::run_stance(const OutfitModel& model, const std::vector<Held>& held,
                                    const CreatureMotion& motion, Bearing bearing) {
    const Json& s = stance_of(model, held, bearing);
    // A stance without a run entry gives way to the calm one when the stride is zero or more. The
    // calm stance is returned even if it has no run entry either.
    if (motion.stride >= 0 && !s.has(OutfitModel::RUN)) return stance_of(model, held, Bearing::CALM);
    return s;
}

double FigureStage::strike_time(const Json* played, const CreatureStrike& strike, int64_t now_msec) {
    // Answers the clip time to show, or -1 when the strike is not playing. With from 0.2, to 0.8
    // and a pace of 0.001, 300 ms after strike.msec gives 0.5. The end itself is excluded, so the
    // clip is over once the time reaches "to".
    if (!played || empty(*played)) return -1.0;
    const double from = JsonNumbers::real((*played)["from"]), to = JsonNumbers::real((*played)["to"]);
    const double pace = pace_of(*played, strike);
    if (!(pace > 0)) return -1.0;
    // An awaited or wound-up strike is timed from its hit instead of its start, so the clip stands
    // at "hit" exactly at hit_msec. With hit 0.5 and a pace of 0.001, 100 ms before that moment
    // shows 0.4.
    const double t = strike.awaited || strike.wound_up
                         ? JsonNumbers::real((*played)["hit"]) + double(now_msec - strike.hit_msec) * pace
                         : from + double(now_msec - strike.msec) * pace;
    return t >= from && t < to ? t : -1.0;
}

int64_t FigureStage::release_msec(const Json* played, const CreatureStrike& strike) {
    // The moment the clip reaches its hit. From 0.2 to a hit at 0.5 with a pace of 0.001 is 300 ms
    // after strike.msec. A strike that cannot be played releases at once, at strike.msec itself.
    if (!played || empty(*played)) return strike.msec;
    const double pace = pace_of(*played, strike);
    if (!(pace > 0)) return strike.msec;
    return strike.msec + rounded((JsonNumbers::real((*played)["hit"]) - JsonNumbers::real((*played)["from"])) / pace);
}

const Json* FigureStage::gesture_of(const OutfitModel& model, const Json& hold, std::string_view from,
                                    std::string_view to) {
    // Moves to the sheathed place use the sheathe gesture and moves away from it the draw gesture.
    // Any other move has none, and _hold then puts the piece in place directly.
    std::string_view word;
    if (to == SHEATHED_AT) {
        word = OutfitModel::SHEATHE;
    } else if (from == SHEATHED_AT) {
        word = OutfitModel::DRAW;
    } else {
        return nullptr;
    }
    // The piece's own gesture goes before the rig's common one, and an empty object counts as
    // having none.
    if (const Json* own = hold.find(word); own && !empty(*own)) return own;
    if (const Json* rigs = model.rig().find(word); rigs && !empty(*rigs)) return rigs;
    return nullptr;
}

int64_t FigureStage::swap_msec(const Json& gesture) {
    // Milliseconds from the gesture's start until the piece changes place. With from 0, to 1.2,
    // swap at 0.6 and ms 800 it is 0.6 / 1.2 * 800 = 400. A span of almost no length answers 0,
    // which avoids the division and swaps at once.
    const double from = JsonNumbers::real(gesture["from"]), to = JsonNumbers::real(gesture["to"]);
    if (!(to - from > PosedFigure::EPSILON)) return 0;
    return rounded((JsonNumbers::real(gesture[OutfitModel::SWAP]) - from) / (to - from) *
                   JsonNumbers::real(gesture["ms"]));
}

// ---------------------------------------------------------------------------------------------
// Pieces on a posed model

void FigureStage::_place(PosedFigure& posed, const std::string& piece, const Json& hold, std::string_view place) {
    // Does nothing for a piece without a node in held. The piece's model is child 0 of its
    // attachment, as _in_hand builds it, so nothing else may be added in front of it.
    PosedFigure::Pieces& p = posed.pieces;
    auto it = p.held.find(piece);
    if (it == p.held.end()) return;
    engine::BoneAttachment3D* hand = engine::as_attachment(it->second);
    const Json& entry = place == SHEATHED_AT ? hold["sheathed"] : hold;
    if (hand) {
        hand->set_bone_name(text_of(entry["bone"]));
        if (hand->child_count() > 0) {
            engine::Node3D& model = hand->child(0);
            model.set_rotation(quat_of(entry["rotation"]));
            model.set_scale(vec_of(entry["scale"], 1));
            model.set_position(vec_of(entry["position"]));
        }
    }
    // Recorded even when the hand is empty, since _hold compares this word with the wanted place
    // and would otherwise start the same move again on later calls.
    p.placed[piece] = std::string(place);
}

void FigureStage::_in_hand(PosedFigure& posed, const std::string& piece, const Json& hold) {
    PosedFigure::Pieces& p = posed.pieces;
    engine::Skeleton3D& sk = posed.skeleton();
    // The attachment belongs to the skeleton and held keeps a plain pointer to it. _pieces is used
    // unchecked here; _hold calls this only after testing it.
    auto& hand = sk.add(std::make_unique<engine::BoneAttachment3D>(piece + "_hand", text_of(hold["bone"])));
    p.held[piece] = &hand;
    std::unique_ptr<engine::Node3D> made = _pieces->piece(posed.model(), piece);
    if (!made) return;  // logged by the pieces; an empty hand keeps it from being tried again
    engine::Node3D& model = hand.add(std::move(made));
    if (hold.has("clip")) {
        engine::Node3D* player = nullptr;
        // The first node found with a clip player is the one that _work drives. A hold without
        // "clip" is never registered, even if its model has players.
        model.each([&](engine::Node3D& n) {
            if (!player && n.clips()) player = &n;
        });
        if (player) p.working[piece] = player;
    }
    _place(posed, piece, hold, IN_GUARD);
}

void FigureStage::_hold(PosedFigure& posed, const std::vector<Held>& held, Bearing bearing, int64_t now_msec) {
    PosedFigure::Pieces& p = posed.pieces;
    const OutfitModel& model = posed.model();
    const Json& rig = model.rig();
    const Json& holds = rig["holds"];
    const std::string key = key_of(held) + Text::format("|%d", int(bearing));
    // An unchanged list and bearing returns here, except while a gesture runs or a piece waits to
    // change place, because those move on with time and not with the key.
    if (p.held_for == key && !p.gesture && p.swapping.empty()) return;
    p.held_for = key;
    // Pieces let go are hidden, not removed, so taking one up again needs no new model.
    for (auto& [name, node] : p.held) node->set_visible(held_has(held, name));
    if (_pieces) {
        for (const Held& h : held) {
            if (rig["wears"].has(h.piece)) {
                const std::string file = OutfitFigures::worn_file(model, h.piece, held);
                auto shown = p.worn_files.find(h.piece);
                if (shown != p.worn_files.end() && shown->second == file) continue;
                if (auto old = p.held.find(h.piece); old != p.held.end()) {
                    // Its meshes must leave coverable before the node is taken off, because _tuck
                    // writes through those pointers later.
                    old->second->each([&](engine::Node3D& n) {
                        std::erase(p.coverable, engine::as_mesh(&n));
                    });
                    // Forgetting the palette makes the dressing loop further down dress the new
                    // node as well.
                    p.dressed.erase(h.piece);
                    if (engine::Node3D* parent = old->second->parent()) parent->remove_child(*old->second);
                    p.held.erase(old);
                }
                // Noted before the piece is made, so a file that fails is not asked for again
                // until worn_file names another. The piece then has no node, and the loops below
                // pass it over.
                p.worn_files[h.piece] = file;
                std::unique_ptr<engine::Node3D> made = _pieces->piece(model, file);
                if (!made) continue;
                engine::Node3D& on = OutfitFigures::put_on(std::move(made), posed.skeleton());
                on.set_name(h.piece);
                p.held[h.piece] = &on;
                on.each([&](engine::Node3D& n) {
                    engine::MeshInstance3D* mesh = engine::as_mesh(&n);
                    if (mesh && OutfitFigures::coverable(model, mesh->name())) p.coverable.push_back(mesh);
                });
            } else if (const Json* hold = holds.find(h.piece); hold && !p.held.count(h.piece)) {
                _in_hand(posed, h.piece, *hold);
            }
        }
    }
    for (const Held& h : held) {
        const Json* hold = holds.find(h.piece);
        if (!hold || rig["wears"].has(h.piece) || !p.held.count(h.piece)) continue;
        // A piece without a sheathed place stays in guard under every bearing.
        const std::string wanted(bearing == Bearing::SHEATHED && hold->has("sheathed") ? SHEATHED_AT : IN_GUARD);
        const std::string present = p.placed[h.piece];
        // Already where it belongs, either because its swap is done or because the bearing turned
        // back before it, so nothing may stay waiting.
        if (present == wanted) {
            p.swapping.erase(h.piece);
            continue;
        }
        const Json* gesture = gesture_of(model, *hold, present, wanted);
        // A negative time asks for the final state without a gesture, and a figure that has not
        // yet shown a pose has nothing to move from.
        if (now_msec < 0 || !gesture || !posed.has_shown_pose()) {
            _place(posed, h.piece, *hold, wanted);
            p.swapping.erase(h.piece);
            continue;
        }
        // A piece may join a gesture that has not reached its swap; after that a new gesture
        // starts. With a start at 1000 and the swap 400 ms in, a piece that wants to move at 1200
        // swaps along at 1400, while one that asks at 1500 restarts the gesture.
        if (!p.gesture || (!p.swapping.count(h.piece) && now_msec >= p.gesture_at + swap_msec(*p.gesture))) {
            p.gesture = gesture;
            p.gesture_at = now_msec;
        }
        p.swapping[h.piece] = wanted;
    }
    if (_pieces) {
        for (const Held& h : held) {
            auto on = p.held.find(h.piece);
            if (!h.palette || on == p.held.end()) continue;
            auto& dressed = p.dressed[h.piece];
            // Compared by address, so dressing is repeated only when the piece gets another
            // palette or a new node.
            if (dressed == h.palette) continue;
            _pieces->dress(*on->second, *h.palette);
            dressed = h.palette;
        }
    }
    std::erase_if(p.swapping, [&](const auto& s) { return !held_has(held, s.first); });
    if (!p.gesture) return;
    const int64_t swap_at = p.gesture_at + swap_msec(*p.gesture);
    if (p.swapping.empty() && now_msec >= 0 && now_msec < swap_at) {
        p.gesture = nullptr;  // the bearing went back before anything changed place
        return;
    }
    // This comes before the end of the gesture is handled, so one long frame that passes both
    // moments still moves the pieces before swapping is cleared.
    if (now_msec < 0 || now_msec >= swap_at) {
        for (const auto& [piece, place] : p.swapping) {
            if (p.placed[piece] != place) _place(posed, piece, holds[piece], place);
        }
    }
    if (now_msec < 0 || now_msec >= p.gesture_at + int64_t(JsonNumbers::real((*p.gesture)["ms"]))) {
        p.gesture = nullptr;
        p.swapping.clear();
    }
}

void FigureStage::_work(PosedFigure& posed, double time, const std::string& strike_clip) {
    const Json& holds = posed.model().rig()["holds"];
    for (auto& [piece, node] : posed.pieces.working) {
        engine::ClipPlayer* player = node->clips();
        if (!player) continue;
        const Json& hold = holds[piece];
        // The clip named for this strike goes before the piece's standing one. The fallback looks
        // at the name only: if the player lacks the clip that was named, the piece keeps the pose
        // it has.
        std::string clip = text_of(hold[OutfitModel::PIECE_CLIPS][strike_clip]);
        if (clip.empty()) clip = text_of(hold["clip"]);
        if (!player->has(clip)) continue;
        if (player->current_name() != clip) player->set_current(clip);
        // Clamped to the clip, so a negative time, such as strike_time's -1, shows its first pose
        // and a late one its last.
        player->seek(*node, float(std::min(std::max(time, 0.0), double(player->length_of(clip)))));
    }
}

void FigureStage::_tuck(PosedFigure& posed, const std::vector<Held>& held) {
    PosedFigure::Pieces& p = posed.pieces;
    const OutfitModel& model = posed.model();
    // The key covers the worn files and the nodes as well as the held list, since a worn file can
    // be replaced, or a node be made, without the list itself changing.
    std::string key = key_of(held) + "|";
    for (const auto& [piece, file] : p.worn_files) key += piece + "=" + file + ";";
    key += "|";
    for (const auto& [piece, node] : p.held) key += piece + ";";
    if (p.lined == key) return;
    if (!p.collected) {
        // The shapes the rig tucks and the meshes some piece can hide, of the model itself.
        p.collected = true;
        posed.root().each([&](engine::Node3D& n) {
            engine::MeshInstance3D* mesh = engine::as_mesh(&n);
            if (!mesh) return;
            for (const auto& [shape, pieces] : model.rig()["tucks"].members()) {
                // Setting the weight to 0 also serves as the test: only meshes that answer true
                // are kept for the shape.
                if (mesh->set_blend_weight(shape, 0.0f)) p.tuckable[shape].push_back(mesh);
            }
            // _hold may have listed a worn piece's meshes already, so the search keeps a mesh from
            // being entered twice.
            if (OutfitFigures::coverable(model, mesh->name()) &&
                std::find(p.coverable.begin(), p.coverable.end(), mesh) == p.coverable.end()) {
                p.coverable.push_back(mesh);
            }
        });
        for (const auto& [shape, pieces] : model.rig()["tucks"].members()) {
            if (!p.tuckable.count(shape)) {
                engine::Log::error(Text::format("FigureStage: no mesh of the model has the shape %s its rig tucks", shape));
                p.tuckable[shape];  // logged once
            }
        }
    }
    p.lined = key;
    const std::vector<std::string> tucked = OutfitFigures::tucked(model, held);
    for (auto& [shape, meshes] : p.tuckable) {
        // Shapes that are no longer tucked are written back to 0, so letting a piece go undoes its
        // tuck.
        const bool on = std::find(tucked.begin(), tucked.end(), shape) != tucked.end();
        for (engine::MeshInstance3D* mesh : meshes) mesh->set_blend_weight(shape, on ? 1.0f : 0.0f);
    }
    const std::vector<std::string> covered = OutfitFigures::covered_by(model, held);
    for (engine::MeshInstance3D* mesh : p.coverable) {
        mesh->set_visible(std::find(covered.begin(), covered.end(), mesh->name()) == covered.end());
    }
    OutfitFigures::line(posed.root(), OutfitFigures::skin_under(model, held), OutfitFigures::linings(model, held));
}

std::map<std::string, std::string> FigureStage::places_of(uint32_t creature_id) const {
    const PosedFigure* posed = _shown(slot_index(creature_id));
    if (!posed) return {};
    std::map<std::string, std::string> out;
    // Only visible pieces with a recorded place are listed. Worn pieces are never placed, so they
    // do not appear, and a creature without a shown figure gives an empty map.
    for (const auto& [piece, node] : posed->pieces.held) {
        if (node->visible() && posed->pieces.placed.count(piece)) out[piece] = posed->pieces.placed.at(piece);
    }
    return out;
}
