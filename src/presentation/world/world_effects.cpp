/*
 * Keeps the timed records of effects, waves, shots, auras, dying bodies and loot glints, and
 * answers what they show at a given time. New effects and shots go into the shown lists and also
 * into _pending and _fresh, where form_bursts and form_waves look for groups to replace by one
 * larger picture; form_waves empties those lists and the spoken words, so it has to come last.
 * hold_shot and the delay methods move starts to a later time, and release_shots brings held shots
 * back. expire drops what has run out.
 */
#include "presentation/world/world_effects.h"

#include <algorithm>
#include <cmath>

#include "model/world_map.h"

namespace {

// Truncation matters for a start slightly ahead of now: -50 / 100 is 0, so such a record shows
// phase 0 rather than -1.
int64_t div_toward_zero(int64_t a, int64_t b) {
    return a / b;
}

}  // namespace

// ---- records ----

bool WorldEffects::forward(Creature::Direction direction, Px& out) {
    switch (direction) {
        case Creature::Direction::NORTH: out = {0, -1}; return true;
        case Creature::Direction::EAST: out = {1, 0}; return true;
        case Creature::Direction::SOUTH: out = {0, 1}; return true;
        case Creature::Direction::WEST: out = {-1, 0}; return true;
        default: return false;
    }
}

WorldEffects::Px WorldEffects::pattern_cell(Creature::Direction direction) {
    switch (direction) {
        case Creature::Direction::NORTHWEST: return {0, 0};
        case Creature::Direction::NORTH: return {1, 0};
        case Creature::Direction::NORTHEAST: return {2, 0};
        case Creature::Direction::WEST: return {0, 1};
        case Creature::Direction::EAST: return {2, 1};
        case Creature::Direction::SOUTHWEST: return {0, 2};
        case Creature::Direction::SOUTH: return {1, 2};
        case Creature::Direction::SOUTHEAST: return {2, 2};
    }
    return NO_WAY;
}

int WorldEffects::Effect::phase_at(int64_t now) const {
    return int(std::min<int64_t>(div_toward_zero(now - since, PHASE_MSEC), phases - 1));
}

int WorldEffects::Wave::phase_at(int64_t now) const {
    const int phases = art ? art->phases : 1;
    return int(std::min<int64_t>(div_toward_zero(now - since, PHASE_MSEC), phases - 1));
}

// Undoes the scaling in add_missile: a delta of three times TILE rounds back to 3 tiles. The floor
// is that of the start, whatever floor the missile was aimed at.
Position WorldEffects::Shot::lands_on() const {
    return {from.x + int(std::round(delta.x / TILE)), from.y + int(std::round(delta.y / TILE)),
            from.z};
}

double WorldEffects::Shot::share_at(int64_t now) const {
    if (duration <= 0) return 1.0;
    return std::clamp(double(now - since) / duration, 0.0, 1.0);
}

engine::Vec2 WorldEffects::Shot::offset_at(int64_t now) const {
    const double s = share_at(now);
    return {float(leaves.x + (delta.x - leaves.x) * s), float(leaves.y + (delta.y - leaves.y) * s)};
}

int WorldEffects::Shot::phase_at(int64_t now, int phases) const {
    if (phases <= 0) return 0;
    const int64_t k = div_toward_zero(now - since, PHASE_MSEC);
    // The % operator keeps the sign, so a negative k needs the extra turn: for k = -1 and 4
    // phases, (-1 + 4) % 4 is 3.
    return int(((k % phases) + phases) % phases);
}

// Eases from 0 at a to 1 at b and stays flat outside; a and b must differ. A quarter of the way
// gives 3 / 16 - 2 / 64 = 0.15625.
double WorldEffects::smoothstep(double a, double b, double x) {
    const double u = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return 3 * u * u - 2 * u * u * u;
}

double WorldEffects::Aura::share_at(int64_t now) const {
    return std::clamp(double(now - since) / double(std::max<int64_t>(1, msec)), 0.0, 1.0);
}

// The product of a rise up to LIFT_RISE and a fall from LIFT_FALL to the end of the aura's time,
// so the lift is back at 0 when the aura ends.
int WorldEffects::Aura::lift_at(int64_t now, int lift_px) const {
    const double t = share_at(now);
    return int(std::round(lift_px * smoothstep(0, LIFT_RISE, t) *
                          (1 - smoothstep(LIFT_FALL, 1, t))));
}

double WorldEffects::Sink::sunk_at(int64_t now) const {
    if (lies) return 0.0;
    return std::clamp(double(now - since - fall_msec) / double(SINK_MSEC), 0.0, 1.0);
}

// The glint plays once at the head of every GLINT_CYCLE_MSEC, and -1 means none is drawn. since
// can lie ahead of now, because _take_drop staggers the starts.
int WorldEffects::Loot::glint_phase_at(int64_t now, int phases) const {
    if (now < since) return -1;
    const int64_t k = ((now - since) % GLINT_CYCLE_MSEC) / PHASE_MSEC;
    return k < phases ? int(k) : -1;
}

// A diagonal step counts as one, so offsets of 3 and 1 are 3 apart. Floors are not compared;
// callers check z themselves.
int WorldEffects::distance(const Position& a, const Position& b) {
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

// ---- adding ----

bool WorldEffects::add_effect(const Position& position, MagicEffect::Kind kind, int phases,
                              int64_t now) {
    phases = std::max(phases, 1);
    int64_t start = now;
    for (const EffectPtr& e : effects) {
        if (!(e->position == position) || e->kind != kind) continue;
        const int64_t age = now - e->since;
        // The same kind on the same tile is refused while the earlier one is young, measured by a
        // third of the new effect's phases: with 9 phases, up to three PHASE_MSEC.
        if (age <= int64_t(PHASE_MSEC) * std::max(phases / 3, 1)) return false;
        // A repeat let through may be drawn late, when the earlier effect has run a third of its
        // own duration; since stays now either way, and only drawn_from moves.
        start = now + std::max<int64_t>(0, e->duration() / 3 - age);
    }
    auto effect = std::make_shared<Effect>();
    effect->position = position;
    effect->kind = kind;
    effect->phases = phases;
    effect->since = now;
    effect->drawn_from = start;
    effects.push_front(effect);
    _pending.push_back(effect);
    return true;
}

void WorldEffects::add_spell(const Position& position, const std::string& spell) {
    for (auto& [tile, words] : _words) {
        if (tile == position) {
            words = spell;
            return;
        }
    }
    _words.emplace_back(position, spell);
}

std::string WorldEffects::spell_cast_on(const Position& position) const {
    for (const auto& [tile, words] : _words) {
        if (tile == position) return words;
    }
    return {};
}

std::optional<Position> WorldEffects::caster_of(const std::string& spell,
                                                const Position& near) const {
    std::optional<Position> best;
    int best_distance = 0;
    for (const auto& [tile, words] : _words) {
        if (words != spell || tile.z != near.z) continue;
        const int d = distance(tile, near);
        if (!best || d < best_distance) {
            best = tile;
            best_distance = d;
        }
    }
    return best;
}

WorldEffects::ShotPtr WorldEffects::add_missile(const Position& from, const Position& to,
                                                Missile::Kind kind, int64_t now, double flight,
                                                engine::Vec2 leaves) {
    // Tiles that share x and y give no flight, even on different floors; callers must be ready for
    // the null.
    if (from.x == to.x && from.y == to.y) return nullptr;
    auto shot = std::make_shared<Shot>();
    shot->from = from;
    shot->kind = kind;
    shot->since = now;
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    // A negative flight asks for the default, which grows with the square root of the distance: 4
    // tiles take twice as long as 1 tile, not four times.
    shot->duration = flight >= 0 ? flight
                                 : EffectCatalog::DEFAULT_FLIGHT_MSEC *
                                       std::sqrt(std::sqrt(dx * dx + dy * dy));
    shot->delta = {float(dx * TILE), float(dy * TILE)};
    shot->leaves = leaves;
    shot->pattern = pattern_of({to.x - from.x, to.y - from.y});
    shots.push_back(shot);
    _fresh.push_back(shot);
    return shot;
}

WorldEffects::ShotPtr WorldEffects::shot_at(const Position& from, const Position& to,
                                            int64_t since) const {
    for (auto it = shots.rbegin(); it != shots.rend(); ++it) {
        const Shot& s = **it;
        if (s.since >= since && s.from == from && s.lands_on() == to) return *it;
    }
    return nullptr;
}

void WorldEffects::add_aura(const CreaturePtr& creature, CreatureAura::Kind kind, int64_t msec,
                            int64_t now) {
    std::erase_if(auras, [&](const AuraPtr& a) { return a->creature == creature && a->kind == kind; });
    auto aura = std::make_shared<Aura>();
    aura->creature = creature;
    aura->kind = kind;
    aura->since = now;
    aura->msec = msec;
    auras.push_back(aura);
}

void WorldEffects::_take_drop(Sink& sink, const Drop& drop) {
    if (!drop.lootable) return;
    // Glints start one after another: the third item of a sink, with loot_count at 2, begins two
    // GLINT_STAGGER_MSEC after the sink's start.
    loot.push_back({drop.item, drop.position, sink.since + GLINT_STAGGER_MSEC * sink.loot_count});
    sink.loot_count++;
    loot_fell.emit(drop.item);
}

void WorldEffects::add_sink(const CreaturePtr& creature, const Position& position, int64_t now,
                            int64_t fall_msec, bool lies, bool modelled) {
    Sink sink;
    sink.creature = creature;
    sink.position = position;
    sink.since = now;
    sink.fall_msec = fall_msec;
    sink.lies = lies;
    sink.modelled = modelled;
    sinks.push_back(sink);
    // Corpse items wait while the body is shown: through the fall of one that lies, and through
    // the fall and the fading of a 3D figure (one body at a time).
    if (lies || modelled) falling[position] = now + sinks.back().duration();
    // An item may come shortly before the death it belongs to; add_drop kept it, and it is claimed
    // here by time, floor and reach. The stored sink is passed, not the local one, so that its
    // loot_count goes on growing with later drops.
    for (const Drop& drop : _drops) {
        if (now - drop.since <= WITH_DEATH_MSEC && drop.position.z == position.z &&
            distance(drop.position, position) <= DROP_REACH) {
            _take_drop(sinks.back(), drop);
        }
    }
    // Cleared whether claimed or not, so that no later death can claim the same item again.
    _drops.clear();
}

// The other half of add_sink: an item that follows a death goes to the first sink near enough in
// time and place and gives true; otherwise it waits in _drops for a death still to come.
bool WorldEffects::add_drop(const Position& position, const ItemPtr& item, bool lootable,
                            int64_t now) {
    for (Sink& sink : sinks) {
        if (now - sink.since <= WITH_DEATH_MSEC && sink.position.z == position.z &&
            distance(sink.position, position) <= DROP_REACH) {
            _take_drop(sink, {item, position, lootable, now});
            return true;
        }
    }
    std::erase_if(_drops, [&](const Drop& d) { return now - d.since > WITH_DEATH_MSEC; });
    _drops.push_back({item, position, lootable, now});
    return false;
}

// ---- forming ----

std::vector<WorldEffects::Landing> WorldEffects::landings(
    const std::vector<EffectCatalog::LandingArt>& arts, const std::vector<Flown>& flown,
    const std::vector<Arrived>& arrived) {
    std::vector<Landing> out;
    for (const Flown& f : flown) {
        for (const EffectCatalog::LandingArt& art : arts) {
            if (art.missile != f.kind) continue;
            const bool came = std::any_of(arrived.begin(), arrived.end(), [&](const Arrived& a) {
                return a.tile == f.tile && a.kind == art.with;
            });
            if (!came) continue;
            out.push_back({f.tile, art.look, f.msec});
            break;
        }
    }
    return out;
}

// _pending may still hold an effect that expire has taken out of effects, so forming asks here
// before it uses one.
bool WorldEffects::_in_effects(const EffectPtr& effect) const {
    return std::find(effects.begin(), effects.end(), effect) != effects.end();
}

void WorldEffects::_remove_effects(const std::vector<EffectPtr>& gone) {
    effects.remove_if([&](const EffectPtr& e) {
        return std::find(gone.begin(), gone.end(), e) != gone.end();
    });
    std::erase_if(_pending, [&](const EffectPtr& e) {
        return std::find(gone.begin(), gone.end(), e) != gone.end();
    });
}

// Replaces a shot and the effects around its landing by one burst, if the effects number at least
// the art's least and none lies just past its reach. It reads _fresh and _pending, so it has to
// run before form_waves. The bursts point into arts, which must outlive them.
std::vector<WorldEffects::Burst> WorldEffects::form_bursts(
    const std::vector<EffectCatalog::BurstArt>& arts) {
    std::vector<Burst> out;
    for (auto it = _fresh.begin(); it != _fresh.end();) {
        const ShotPtr shot = *it;
        const Position landing = shot->lands_on();
        bool formed = false;
        for (const EffectCatalog::BurstArt& art : arts) {
            if (art.missile != int(shot->kind)) continue;
            std::vector<EffectPtr> near;
            bool outside = false;
            for (const EffectPtr& e : _pending) {
                if (int(e->kind) != art.replaces || e->position.z != landing.z || !_in_effects(e)) {
                    continue;
                }
                const int d = distance(e->position, landing);
                if (d > art.reach + 1) continue;
                // One effect just past the reach spoils the match, as the pattern is then larger
                // than this art: with reach 1, nine effects around the landing can pass, but not
                // with a tenth at distance 2.
                if (d == art.reach + 1) outside = true;
                near.push_back(e);
            }
            if (int(near.size()) < art.least || outside) continue;
            Burst burst;
            burst.art = &art;
            burst.position = landing;
            burst.shot = shot;
            for (const EffectPtr& e : near) {
                burst.tiles.push_back({e->position.x - landing.x, e->position.y - landing.y});
            }
            // Taken out at once, so the effects are neither shown beside the burst nor counted for
            // the next shot.
            _remove_effects(near);
            std::erase(shots, shot);
            std::erase(_held, shot);
            out.push_back(std::move(burst));
            formed = true;
            break;
        }
        it = formed ? _fresh.erase(it) : it + 1;
    }
    return out;
}

std::vector<WorldEffects::ShotPtr> WorldEffects::take_looked_shots(
    const std::function<bool(Missile::Kind)>& has_look) {
    std::vector<ShotPtr> out;
    for (auto it = shots.begin(); it != shots.end();) {
        if (has_look((*it)->kind)) {
            out.push_back(*it);
            // A taken shot can no longer form a burst, so bursts have to be formed before this
            // where they are wanted.
            std::erase(_fresh, *it);
            it = shots.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

// Cone cells give steps forward in x and steps to the caster's right in y. Facing north, forward
// is {0, -1} and right is {1, 0}, so cell {2, 1} lands at x + 1, y - 2. The result keeps the
// cone's order, which form_waves needs to find a tile's cell by its index; a diagonal facing gives
// no tiles.
std::vector<Position> WorldEffects::cone_tiles(const Position& from, Creature::Direction direction,
                                               const std::vector<Px>& cone) {
    Px f;
    if (!forward(direction, f)) return {};
    const Px side = {-f.y, f.x};
    std::vector<Position> out;
    out.reserve(cone.size());
    for (const Px& c : cone) {
        out.push_back({from.x + f.x * c.x + side.x * c.y, from.y + f.y * c.x + side.y * c.y, from.z});
    }
    return out;
}

// Matches in two passes: by the words spoken on a tile, then by shape for arts without a spell.
// The waves point into arts, so those must stay in place.
int WorldEffects::form_waves(const std::vector<CreaturePtr>& creatures,
                             const std::vector<EffectCatalog::WaveArt>& arts) {
    int formed = 0;
    auto put = [&](const CreaturePtr& caster, const EffectCatalog::WaveArt& art,
                   const std::vector<EffectPtr>& replaced) {
        Wave wave;
        wave.position = caster->position;
        wave.caster = caster;
        wave.direction = caster->direction;
        wave.art = &art;
        // The wave takes over the start of the first effect it replaces, so its phases run on from
        // there; replaced must not be empty.
        wave.since = replaced.front()->since;
        waves.push_back(wave);
        _remove_effects(replaced);
        formed++;
    };
    auto stands_on = [&](const Position& tile) -> CreaturePtr {
        for (const CreaturePtr& c : creatures) {
            if (c && c->is_on_map && c->position == tile) return c;
        }
        return nullptr;
    };
    Px ignored;
    // Spell waves.
    for (const EffectCatalog::WaveArt& art : arts) {
        if (art.spell.empty()) continue;
        for (const auto& [tile, words] : _words) {
            if (words != art.spell) continue;
            const CreaturePtr caster = stands_on(tile);
            if (!caster || !forward(caster->direction, ignored)) continue;
            const std::vector<Position> covered = art.tiles_from(tile, caster->direction);
            std::vector<EffectPtr> replaced;
            for (const EffectPtr& e : _pending) {
                if (int(e->kind) == art.replaces && _in_effects(e) &&
                    std::find(covered.begin(), covered.end(), e->position) != covered.end()) {
                    replaced.push_back(e);
                }
            }
            if (!replaced.empty()) put(caster, art, replaced);
        }
    }
    // Cone waves, fewest cone tiles first.
    std::vector<const EffectCatalog::WaveArt*> cones;
    for (const EffectCatalog::WaveArt& art : arts) {
        if (art.spell.empty()) cones.push_back(&art);
    }
    // The smaller cone gets its try first, since a wide one could also cover the effects of a
    // narrow one; equal sizes keep the order of arts.
    std::stable_sort(cones.begin(), cones.end(), [](auto* a, auto* b) {
        return a->cone.size() < b->cone.size();
    });
    // Creatures that spoke are tried before silent ones, and silent players not at all, so a
    // speaker gets the wave when both would fit.
    std::vector<CreaturePtr> candidates;
    for (const CreaturePtr& c : creatures) {
        if (c && !spell_cast_on(c->position).empty()) candidates.push_back(c);
    }
    for (const CreaturePtr& c : creatures) {
        if (c && c->kind != Creature::Kind::PLAYER && spell_cast_on(c->position).empty()) {
            candidates.push_back(c);
        }
    }
    for (const EffectCatalog::WaveArt* art : cones) {
        // Gathered anew for each art, because put removes what an earlier art used, and split by
        // floor so that each floor is matched alone. Being copies, the groups are not disturbed
        // when put edits _pending.
        std::vector<std::pair<int, std::vector<EffectPtr>>> floors;
        for (const EffectPtr& e : _pending) {
            if (int(e->kind) != art->replaces || !_in_effects(e)) continue;
            auto group = std::find_if(floors.begin(), floors.end(),
                                      [&](const auto& g) { return g.first == e->position.z; });
            if (group == floors.end()) {
                floors.push_back({e->position.z, {e}});
            } else {
                group->second.push_back(e);
            }
        }
        for (const auto& [z, group] : floors) {
            for (const CreaturePtr& c : candidates) {
                if (!c->is_on_map || c->position.z != z || !forward(c->direction, ignored)) continue;
                const std::vector<Position> tiles = cone_tiles(c->position, c->direction, art->cone);
                bool all = true;
                bool far = false;
                // The whole group must lie inside the cone, and at least one effect must be
                // WAVE_REACH or more steps ahead; without the second rule a few effects close to a
                // creature would already pass for a wave.
                for (const EffectPtr& e : group) {
                    auto hit = std::find(tiles.begin(), tiles.end(), e->position);
                    if (hit == tiles.end()) {
                        all = false;
                        break;
                    }
                    if (art->cone[size_t(hit - tiles.begin())].x >= WAVE_REACH) far = true;
                }
                if (all && far) {
                    put(c, *art, group);
                    break;
                }
            }
        }
    }
    _pending.clear();
    _fresh.clear();
    _words.clear();
    return formed;
}

std::vector<WorldEffects::Wave> WorldEffects::take_looked_waves() {
    std::vector<Wave> out;
    for (auto it = waves.begin(); it != waves.end();) {
        if (it->art && !it->art->look.empty()) {
            out.push_back(*it);
            it = waves.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

std::vector<WorldEffects::EffectPtr> WorldEffects::take_looked_effects(
    const std::function<bool(MagicEffect::Kind)>& has_look, int64_t now) {
    std::vector<EffectPtr> out;
    for (auto it = effects.begin(); it != effects.end();) {
        if ((*it)->drawn_at(now) && has_look((*it)->kind)) {
            out.push_back(*it);
            std::erase(_pending, *it);
            it = effects.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

// True when something ran out; comparing the sums works because the lists only shrink here. An
// aura also ends when its creature leaves the map. Held shots are left alone until release_shots.
bool WorldEffects::expire(int64_t now) {
    const size_t before = effects.size() + waves.size() + shots.size() + auras.size() + sinks.size();
    effects.remove_if([&](const EffectPtr& e) { return now - e->since >= e->duration(); });
    std::erase_if(waves, [&](const Wave& w) { return now - w.since >= w.duration(); });
    std::erase_if(shots, [&](const ShotPtr& s) { return double(now - s->since) >= s->duration; });
    std::erase_if(auras, [&](const AuraPtr& a) {
        return now - a->since >= a->msec || !a->creature || !a->creature->is_on_map;
    });
    std::erase_if(sinks, [&](const Sink& s) { return now - s.since >= s.duration(); });
    return effects.size() + waves.size() + shots.size() + auras.size() + sinks.size() != before;
}

void WorldEffects::forget_lost_loot(const WorldMap& map) {
    std::erase_if(loot, [&](const Loot& l) {
        const Tile* tile = map.find_tile(l.position);
        if (!tile) return true;
        for (const Thing& t : tile->things) {
            // Compared by pointer, so the glint goes when that very item has left the tile, even
            // if a like one lies there.
            if (t.item && t.item == l.item) return false;
        }
        return true;
    });
}

std::vector<WorldEffects::ShotPtr> WorldEffects::release_shots(int64_t now) {
    std::vector<ShotPtr> out;
    for (auto it = _held.begin(); it != _held.end();) {
        if (now >= (*it)->since) {
            shots.push_back(*it);
            out.push_back(*it);
            it = _held.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

std::vector<Position> WorldEffects::take_landed(int64_t now) {
    std::vector<Position> out;
    for (auto it = falling.begin(); it != falling.end();) {
        if (now >= it->second) {
            out.push_back(it->first);
            it = falling.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

// ---- holding and retiming ----

void WorldEffects::hold_shot(const ShotPtr& shot, int64_t release) {
    // Only the start moves, so the flight keeps its length. Holding a shot again just gives it a
    // new release, as the check below keeps it from entering _held twice.
    std::erase(shots, shot);
    shot->since = release;
    if (std::find(_held.begin(), _held.end(), shot) == _held.end()) _held.push_back(shot);
}

// Effects on the tile that began at from_msec or later start at until instead, and drawn_from
// keeps its gap: since 1000 and drawn_from 1100, held to 1300, become 1300 and 1400.
void WorldEffects::delay_effects(const Position& position, int64_t from_msec, int64_t until) {
    for (const EffectPtr& e : effects) {
        if (e->position == position && e->since >= from_msec) {
            const int64_t moved = until - e->since;
            e->since = until;
            e->drawn_from += moved;
        }
    }
}

// Goes by the exact start, so it can move again what an earlier delay set to held and leave the
// tile's other effects alone.
void WorldEffects::retime_effects(const Position& position, int64_t held, int64_t until) {
    for (const EffectPtr& e : effects) {
        if (e->position == position && e->since == held) {
            const int64_t moved = until - e->since;
            e->since = until;
            e->drawn_from += moved;
        }
    }
}

std::vector<Position> WorldEffects::tiles_of(const std::vector<MagicEffect::Kind>& kinds,
                                             int64_t from_msec) const {
    std::vector<Position> out;
    for (const EffectPtr& e : effects) {
        if (e->since < from_msec) continue;
        if (std::find(kinds.begin(), kinds.end(), e->kind) == kinds.end()) continue;
        if (std::find(out.begin(), out.end(), e->position) == out.end()) out.push_back(e->position);
    }
    return out;
}

// Judges the whole path, not the shot's present place, by its nearest point to the tile. For a
// path from (0, 0) to (4, 0) and tile (2, 1), t is 8 / 16 = 0.5, the nearest point is (2, 0) and
// the distance 1.
void WorldEffects::cut_shots(Missile::Kind kind, const Position& position) {
    std::erase_if(shots, [&](const ShotPtr& s) {
        if (s->kind != kind || s->from.z != position.z) return false;
        const double ax = s->from.x, ay = s->from.y;
        const double bx = ax + s->delta.x / TILE, by = ay + s->delta.y / TILE;
        const double dx = bx - ax, dy = by - ay;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((position.x - ax) * dx + (position.y - ay) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double nx = ax + dx * t - position.x, ny = ay + dy * t - position.y;
        return std::sqrt(nx * nx + ny * ny) <= CUT_REACH + 1e-9;
    });
    // A cut shot must not form a burst afterwards.
    std::erase_if(_fresh, [&](const ShotPtr& s) {
        return std::find(shots.begin(), shots.end(), s) == shots.end();
    });
}

// y grows downward on the map, so it is negated for the angle, and the added 22.5 degrees centre
// each sector on its way. For {3, 1} the angle is about 341.6, shifted 364.1 and wrapped 4.1,
// which falls in the first sector, EAST, and gives cell {2, 1}.
WorldEffects::Px WorldEffects::pattern_of(Px delta) {
    if (delta.x == 0 && delta.y == 0) return NO_WAY;
    double angle = std::atan2(double(-delta.y), double(delta.x)) * 180.0 / M_PI;
    if (angle < 0) angle += 360.0;
    angle += 22.5;
    if (angle >= 360.0) angle -= 360.0;
    static constexpr Creature::Direction SECTORS[] = {
        Creature::Direction::EAST,      Creature::Direction::NORTHEAST, Creature::Direction::NORTH,
        Creature::Direction::NORTHWEST, Creature::Direction::WEST,      Creature::Direction::SOUTHWEST,
        Creature::Direction::SOUTH,     Creature::Direction::SOUTHEAST};
    const int sector = std::clamp(int(std::floor(angle / WAY_DEGREES)), 0, 7);
    return pattern_cell(SECTORS[sector]);
}
