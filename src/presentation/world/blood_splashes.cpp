/*
 * Gathers bleeding effects and shots in two queues, and take_blows then pairs each effect with its
 * cause: a shot that ended on its tile, else an attack aimed at that tile, else the table's
 * profile for no blow. The resulting splash keeps its profile, colours, way, seed and wound, so
 * the striker is not needed afterwards. Each take_blows empties both queues, so effects and shots
 * must be added before the call that is to match them. Expire later removes the splashes that are
 * over.
 */
#include "presentation/world/blood_splashes.h"

#include <algorithm>
#include <cmath>

#include "content/outfit_sheet.h"
#include "engine/log.h"
#include "model/local_player.h"
#include "presentation/world/world_painter.h"

double BloodSplashes::Splash::share_at(int64_t now) const {
    const double msec = profile ? double(profile->msec) : 0.0;
    // Without a profile or a length the splash counts as over, so expire removes it. Before the
    // start the share is negative and is left so, as the painter uses that to skip it.
    if (msec <= 0) return 1.0;
    return std::min(double(now - start()) / msec, 1.0);
}

void BloodSplashes::add_effect(const WorldEffects::EffectPtr& effect) {
    if (effect && bleeds(effect->kind)) _queued.push_back(effect);
}

void BloodSplashes::add_shot(const Position& from, const Position& to, Missile::Kind kind) {
    _shots.push_back({from, to, kind});
}

engine::Vec2 BloodSplashes::way_between(const Position& from, const Position& to) {
    const double dx = to.x - from.x, dy = to.y - from.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Both ends on one tile give no direction, so the way points down the screen.
    if (len <= 0) return {0, 1};
    return {float(dx / len), float(dy / len)};
}

// Depends only on the tile and the start time, so equal ones give the same seed and with it the
// same random draws.
uint32_t BloodSplashes::seed_of(const Position& tile, int64_t since) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (int64_t v : {int64_t(tile.x), int64_t(tile.y), int64_t(tile.z), since}) {
        h ^= uint64_t(v);
        h *= 0x100000001B3ull;
        h ^= h >> 29;
    }
    // Folds the upper half into the lower, so the bits cut off still affect the seed.
    return uint32_t(h ^ (h >> 32));
}

const BloodSplashTable::Profile* BloodSplashes::profile_of_striker(const Creature& striker, OutfitCatalog* outfits,
                                                                   const LocalPlayer* player) const {
    // The right hand goes first. An empty hand, or a piece the table has no profile for, passes
    // the choice on to the left, and after that to the bare profile.
    for (LocalPlayerBase::Slot slot : {LocalPlayerBase::Slot::RIGHT_HAND,
                                       LocalPlayerBase::Slot::LEFT_HAND}) {
        const ItemType* shown = player ? player->shown_in(striker, slot) : striker.worn_in(slot);
        if (!shown || !outfits) continue;
        const ItemType& type = *shown;
        if (const BloodSplashTable::Profile* p = _table.profile_of_piece(
                type.id, outfits->equipment_of(type.id), type.has(ItemType::TWO_HANDED))) {
            return p;
        }
    }
    const std::string outfit = outfits ? outfits->name_of(striker.outfit.look_type) : "";
    return &_table.profile_of_bare(striker.kind == Creature::Kind::PLAYER, outfit);
}

std::string BloodSplashes::wound_bone_of(const OutfitModel& model,
                                         const std::string& model_name) const {
    const engine::Json& rig = model.rig();
    // The table gives a key into the rig, and the rig gives the bone's name. Without such an entry
    // the torso serves; an empty result sends wound_on to the table's points.
    const engine::Json& named = rig[_table.wound_bone(model_name)];
    if (named.is_string()) return named.as_string();
    return rig["torso"].is_string() ? rig["torso"].as_string() : std::string();
}

engine::Vec2 BloodSplashes::wound_on(const Creature& creature, Creature::Direction direction,
                                     OutfitCatalog* outfits, uint32_t pick,
                                     const FigureStage* figures) const {
    // A bone's place on a shown figure comes first, since it follows the figure itself; each step
    // that fails falls through to the outfit's points and then to a fixed spot.
    if (outfits && figures && !creature.item_look && creature.outfit.look_type > 0) {
        const int look = figures->shown_look(creature.id);
        const OutfitModel* model =
            look > 0 && figures->shows(look) ? outfits->model_of(look) : nullptr;
        const std::string bone =
            model ? wound_bone_of(*model, outfits->name_of(look)) : std::string();
        if (!bone.empty()) {
            if (const std::optional<FigureStage::Point> at = figures->bone_at(creature.id, bone)) {
                return {float(at->x), float(at->y)};
            }
        }
    }
    if (outfits && !creature.item_look) {
        const std::string name = outfits->name_of(creature.outfit.look_type);
        const int row = OutfitSheet::DIRECTION_ROWS[size_t(direction)];
        const std::vector<BloodSplashTable::Point> points = _table.wound_points(name, row);
        if (!points.empty()) {
            // The remainder keeps any pick in range: pick 7 among 3 points takes index 1.
            const BloodSplashTable::Point& p = points[pick % points.size()];
            return {float(p.x), float(p.y)};
        }
    }
    return {8, 9};
}

void BloodSplashes::take_blows(const std::vector<Blow>& blows, OutfitCatalog* outfits,
                               const WoundAt& wound_at, const LocalPlayer* player) {
    for (const WorldEffects::EffectPtr& effect : _queued) {
        const BloodSplashTable::Profile* profile = nullptr;
        engine::Vec2 way = {0, 1};
        for (const Shot& s : _shots) {
            // Shots are tried in the order they were added, and one whose missile has no profile
            // is passed over, so a later shot or a blow can still match.
            if (!(s.to == effect->position)) continue;
            if (const BloodSplashTable::Profile* p = _table.profile_of_missile(s.kind)) {
                profile = p;
                way = way_between(s.from, s.to);
                break;
            }
        }
        if (!profile) {
            for (const Blow& b : blows) {
                if (!b.creature || b.strike.clip != OutfitSheet::ATTACK ||
                    !(b.strike.target == effect->position)) {
                    continue;
                }
                profile = profile_of_striker(*b.creature, outfits, player);
                // The first matching blow decides, and the way runs from where the striker stands
                // at this call.
                way = way_between(b.creature->position, effect->position);
                break;
            }
        }
        if (!profile) profile = &_table.no_blow();
        // A table that loaded with a problem may lack the profile asked for: no splash then.
        if (profile->msec <= 0 || profile->name.empty()) {
            const std::string key = profile->name.empty() ? "(unnamed)" : profile->name;
            // The insert succeeds only for a new name, so a profile is logged once and not at
            // every hit.
            if (_missing_logged.insert(key).second) {
                engine::Log::error("BloodSplashes: no usable splash profile for " +
                                   MagicEffect::name_of(effect->kind) + "; those hits throw no blood");
            }
            continue;
        }
        const BloodSplashTable::Bleed* bleed = _table.bleed_of(effect->kind);
        if (!bleed) continue;
        Splash splash;
        splash.effect = effect;
        splash.profile = profile;
        splash.bleed = *bleed;
        splash.way = way;
        splash.seed = seed_of(effect->position, effect->since);
        // The wound lookup may be empty; the spot used then is read by the painter as about 11 px
        // above the ground.
        splash.wound = wound_at ? wound_at(effect->position, splash.seed) : engine::Vec2{0, -7.99f};
        splashes.push_back(std::move(splash));
    }
    _queued.clear();
    _shots.clear();
}

bool BloodSplashes::expire(int64_t now) {
    const size_t before = splashes.size();
    // The share is capped at exactly 1, so this holds from the splash's end onwards.
    std::erase_if(splashes, [&](const Splash& s) { return s.share_at(now) >= 1.0; });
    return splashes.size() != before;
}
