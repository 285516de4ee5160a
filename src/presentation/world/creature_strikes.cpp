/*
 * Works out who struck whom from the loose signs the server sends, and foresees the next blow of a
 * steady series. StrikeReading collects marks, shots, spells, uses and effects until read() turns
 * them into blows and clears most of them. WorldStrikes::read drops gestures that cannot be
 * played, stores the remaining blows in strikes and feeds each to its creature's StrikeRhythm.
 * WorldStrikes::await then asks the rhythms for awaited strikes, shows them ahead of time and
 * takes them back when they lapse. It belongs after read, which empties the repaint list that
 * await and expect add to. FightMemory keeps from the same strikes who was lately in a fight.
 */
#include "presentation/world/creature_strikes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "content/outfit_sheet.h"
#include "model/game_state.h"

namespace {

// The first creature in the model's table standing on the map at the tile that is not the
// character.
CreaturePtr first_at(const GameState& state, const Position& tile) {
    for (const auto& [id, c] : state.creatures) {
        if (id != state.player.id && c->is_on_map && c->position == tile) return c;
    }
    return nullptr;
}

// Tells whether the strike on show is still the awaited one that was given. The fields hit_msec
// and wound_up are not compared.
bool same_strike(const CreatureStrike& a, const CreatureStrike& b) {
    return a.msec == b.msec && a.clip == b.clip && a.target == b.target &&
           a.awaited == b.awaited && a.missile == b.missile;
}

// Rounds halves away from zero on both sides, 2.5 to 3 and -2.5 to -3, where floor(v + 0.5) alone
// would turn -2.5 into -2.
int round_half_away(double v) { return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// StrikeReading

int StrikeReading::distance(const Position& a, const Position& b) {
    // Another floor counts as out of reach, however close the tiles lie on the map.
    if (a.z != b.z) return FAR;
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

void StrikeReading::add_struck(const CreaturePtr& creature, int64_t msec) {
    if (creature) _marks.push_back(Mark{creature, msec});
}

void StrikeReading::add_shot(const Position& from, const Position& to, int64_t msec, int kind) {
    _shots.push_back(Shot{from, to, msec, kind});
}

void StrikeReading::add_spell(const Position& caster_at, int64_t msec, const std::string& gesture,
                              const std::string& spell) {
    // The spell is kept even without a gesture: read() needs it to rule out a melee blow of the
    // character and to find casters who ran to their foe.
    _spells.push_back(Said{caster_at, spell, msec});
    if (!gesture.empty()) _spell_gestures.push_back(Gesture{caster_at, msec, gesture, true});
}

void StrikeReading::add_use(uint32_t creature_id, int64_t msec) {
    _uses.push_back(Use{creature_id, msec});
}

void StrikeReading::add_effect(const Position& tile, int64_t msec, const std::string& gesture,
                               const std::string& blow_of) {
    _effect_tiles.push_back(tile);
    if (!blow_of.empty()) _run_blows.push_back(Said{tile, blow_of, msec});
    if (!gesture.empty()) _effect_gestures.push_back(Gesture{tile, msec, gesture, false});
    // Keeps the time of the first effect since the last read, which becomes the time of the
    // character's melee blow; a negative value means none has come yet.
    if (_first_effect_msec < 0) _first_effect_msec = msec;
}

// Guesses where a spell was aimed from the mean of its effect tiles, leaving out the caster's own.
// With the caster at (10, 10) and effects at (13, 10) and (14, 11) the mean rounds to (14, 11).
// Effects in an even ring average back to the caster, and so does a mean nearer than AIMED_FROM:
// the spell then counts as not aimed.
Position StrikeReading::_effects_fall(const Position& caster) const {
    double sx = 0.0;
    double sy = 0.0;
    int n = 0;
    for (const Position& e : _effect_tiles) {
        if (e.z != caster.z || e == caster) continue;
        sx += e.x;
        sy += e.y;
        ++n;
    }
    if (n == 0) return caster;
    const Position mean(round_half_away(sx / n), round_half_away(sy / n), caster.z);
    return distance(mean, caster) < AIMED_FROM ? caster : mean;
}

std::vector<Blow> StrikeReading::read(const GameState& state) {
    std::vector<Blow> blows;
    // Creatures that already have a blow in this read. Run, shot and mark blows respect it, so the
    // order of the steps decides which reading wins; gesture blows do not ask it and may come on
    // top of a melee or run blow.
    std::set<uint32_t> served;
    const Position c = state.player.server_position;
    const CreaturePtr own = state.get_creature(state.player.id);
    auto serve = [&](const CreaturePtr& who, CreatureStrike strike) {
        served.insert(who->id);
        blows.push_back(Blow{who, std::move(strike)});
    };

    // 1. The character's own melee blow.
    if (own) {
        const CreaturePtr attacked =
            state.targets.attacking ? state.get_creature(state.targets.attacking) : nullptr;
        std::optional<Position> struck;
        if (attacked && attacked->is_on_map) {
            struck = attacked->position;
        } else if (_attacked_known) {
            // When the attacked creature is no longer there, for instance because this blow killed
            // it, the tile remembered at the end of the last read stands in for it.
            struck = _attacked_tile;
        }
        // An effect on the struck tile counts as a melee blow only if the character neither shot
        // nor cast from its own tile in the same read, as either could have caused that effect.
        if (struck && distance(*struck, c) <= MELEE_REACH &&
            std::find(_effect_tiles.begin(), _effect_tiles.end(), *struck) !=
                _effect_tiles.end() &&
            std::none_of(_shots.begin(), _shots.end(),
                         [&](const Shot& s) { return s.from == c; }) &&
            std::none_of(_spells.begin(), _spells.end(),
                         [&](const Said& s) { return s.tile == c; })) {
            serve(own, CreatureStrike(_first_effect_msec, "attack", *struck));
        }
    }

    // 2. Run blows: a caster who ran to its foe strikes the tile at the end of its run.
    for (const Said& said : _spells) {
        const CreaturePtr caster = said.tile == c ? own : first_at(state, said.tile);
        // Runners outlive this read, because the effect of the blow may come some reads after the
        // spell that began the run.
        if (caster) _runners.push_back(Runner{caster->id, said.spell, said.msec});
    }
    for (const Said& effect : _run_blows) {
        // Searches from the newest runner back, so that a creature's latest cast of the spell is
        // matched first.
        for (auto it = _runners.rbegin(); it != _runners.rend(); ++it) {
            const CreaturePtr runner = state.get_creature(it->creature_id);
            if (!runner || !runner->is_on_map || it->spell != effect.spell ||
                effect.msec - it->msec > RUN_KEPT_MS) {
                continue;
            }
            const Position at = runner->id == state.player.id ? c : runner->position;
            // The distance must be exact: an effect on the runner's own tile is no blow at a foe.
            if (distance(at, effect.tile) != MELEE_REACH) continue;
            if (!served.count(runner->id)) {
                serve(runner, CreatureStrike(effect.msec, "attack", effect.tile));
            }
            // Turns the reverse iterator into the forward one for the same element, since base()
            // alone points one past it. The erase makes the loop's iterator unusable, so the break
            // must follow. The runner is used up even if it was already served.
            _runners.erase(std::next(it).base());
            break;
        }
    }
    // No clock is passed in, so age is measured against the latest time known here, from the
    // effects or from the runners themselves.
    int64_t newest = _first_effect_msec;
    for (const Runner& r : _runners) newest = std::max(newest, r.msec);
    std::erase_if(_runners, [&](const Runner& r) { return newest - r.msec > RUN_KEPT_MS; });

    // 3. Gesture blows: spell gestures, then effect gestures, each in arrival order.
    std::set<uint32_t> gestured;
    std::vector<const Gesture*> gestures;
    for (const Gesture& g : _spell_gestures) gestures.push_back(&g);
    for (const Gesture& g : _effect_gestures) gestures.push_back(&g);
    // The caster is found in one of three ways: on the character's tile it is the character; a
    // spell elsewhere belongs to the creature standing there; an effect elsewhere counts only if
    // the character lately used something on the creature at that tile.
    for (const Gesture* g : gestures) {
        bool on_other = false;
        CreaturePtr caster;
        if (g->tile == c) {
            caster = own;
        } else if (!g->from_spell) {
            // Uses are kept across reads, so old ones are dropped here, judged by the time of this
            // gesture.
            std::erase_if(_uses, [&](const Use& u) { return g->msec - u.msec > USE_KEPT_MS; });
            for (auto u = _uses.begin(); u != _uses.end(); ++u) {
                const CreaturePtr used_on = state.get_creature(u->creature_id);
                if (u->msec > g->msec || !used_on || used_on->id == state.player.id ||
                    !used_on->is_on_map || !(used_on->position == g->tile)) {
                    continue;
                }
                // One use explains one gesture, so it is removed; otherwise a later effect on the
                // same creature would be read as a second use.
                _uses.erase(u);
                on_other = true;
                caster = own;
                break;
            }
            if (!on_other) continue;
        } else {
            caster = first_at(state, g->tile);
        }
        if (!caster || gestured.count(caster->id)) continue;
        const auto shot_from_tile =
            std::find_if(_shots.begin(), _shots.end(), [&](const Shot& s) { return s.from == g->tile; });
        // An effect gesture on a tile from which a shot left is passed over, and the shot itself
        // can give the blow in the next step. A spell gesture is kept and aimed at the shot's end
        // instead.
        if (!g->from_spell && shot_from_tile != _shots.end()) continue;
        // For a use on another creature this is already that creature's tile; for other effect
        // gestures it is the caster's own tile.
        Position target = g->tile;
        if (shot_from_tile != _shots.end()) {
            target = shot_from_tile->to;
        } else if (g->from_spell) {
            target = _effects_fall(g->tile);
        }
        gestured.insert(caster->id);
        serve(caster,
              CreatureStrike(g->msec, on_other ? std::string(OutfitSheet::RUNE) : g->word, target));
    }

    // 4. Shot blows.
    for (const Shot& s : _shots) {
        const CreaturePtr shooter = s.from == c ? own : first_at(state, s.from);
        // Serving the shooter makes this test skip its further shots, so several missiles sent at
        // once from one tile give a single blow.
        if (!shooter || served.count(shooter->id)) continue;
        CreatureStrike strike(s.msec, "cast", s.to);
        strike.missile = s.kind;
        serve(shooter, strike);
    }

    // 5. Mark blows: a bite when the marked creature stands beside the character and no effect
    // near it says it cast instead. Marks serve nobody: two marks give two blows.
    for (const Mark& m : _marks) {
        if (served.count(m.creature->id)) continue;
        const Position at = m.creature->position;
        const bool beside = distance(at, c) <= MELEE_REACH;
        // Effects on the marked creature's tile or on the character's do not count here; one on
        // another tile within WAVE_BESIDE speaks for a cast.
        const bool wave_near = std::any_of(_effect_tiles.begin(), _effect_tiles.end(),
                                           [&](const Position& e) {
                                               return !(e == at) && !(e == c) &&
                                                      distance(e, at) <= WAVE_BESIDE;
                                           });
        const bool bite = beside && !wave_near;
        blows.push_back(Blow{m.creature, CreatureStrike(m.msec, bite ? "attack" : "cast", c)});
    }

    // 6. What stays across reads.
    _marks.clear();
    _shots.clear();
    _effect_tiles.clear();
    _spell_gestures.clear();
    _effect_gestures.clear();
    _spells.clear();
    _run_blows.clear();
    _first_effect_msec = -1;
    const CreaturePtr attacked =
        state.targets.attacking ? state.get_creature(state.targets.attacking) : nullptr;
    // Remembered for the next read, in which the attacked creature may already be gone when its
    // struck tile is looked for.
    _attacked_known = attacked && attacked->is_on_map;
    if (_attacked_known) _attacked_tile = attacked->position;
    return blows;
}

// ---------------------------------------------------------------------------------------------
// StrikeRhythm

void StrikeRhythm::blow(const CreatureStrike& strike, const Creature* target) {
    // The target counts as struck only if it stands on the tile that was hit; 0 means nobody
    // known, and such a blow always starts a new series.
    const uint32_t struck = target && target->position == strike.target ? target->id : 0;
    const int64_t since = strike.msec - _last;
    // Before a pace is known any gap up to MAX_PACE_MS may continue the series; afterwards a blow
    // may be at most LATE_MS late.
    const int64_t longest = _pace == 0 ? MAX_PACE_MS : _pace + LATE_MS;
    if (struck == 0 || struck != _struck || strike.clip != _clip || strike.missile != _missile ||
        since < MIN_PACE_MS || since > longest) {
        _first = strike.msec;
        _count = 0;
    }
    ++_count;
    _last = strike.msec;
    // The pace is the mean gap since the first blow of the series, which evens out jitter between
    // messages. Blows at 1000, 3000 and 5100 give (5100 - 1000) / 2 = 2050. One blow has no gap,
    // so the pace stays 0.
    _pace = _count < 2 ? 0 : (_last - _first) / (_count - 1);
    _clip = strike.clip;
    _missile = strike.missile;
    _struck = struck;
}

// A further blow is expected while it is not overdue by more than LATE_MS and the same creature is
// still on the map. A melee series also needs it within reach, any other series just nearer than
// FAR, which rules out another floor.
bool StrikeRhythm::_awaits(int64_t pace, const Creature* target, const Position& from,
                           int64_t now_msec) const {
    if (now_msec > _last + pace + LATE_MS) return false;
    if (!target || target->id != _struck || !target->is_on_map) return false;
    const int d = StrikeReading::distance(from, target->position);
    return _clip == OutfitSheet::ATTACK ? d <= StrikeReading::MELEE_REACH
                                        : d < StrikeReading::FAR;
}

std::optional<CreatureStrike> StrikeRhythm::next(const Creature* target, const Position& from,
                                                 int64_t now_msec) {
    // Nothing is given in the first half of the pace, so the last blow has time to be seen. With
    // the last blow at 5100 and a pace of 2050, the strike for 7150 is given from 6125 on.
    if (_pace == 0 || now_msec < _last + _pace / 2) return std::nullopt;
    if (!_awaits(_pace, target, from, now_msec)) {
        // Clearing the pace stops the forecast, so a target that comes back into reach does not
        // revive it; a further blow has to set the pace again.
        _pace = 0;
        return std::nullopt;
    }
    CreatureStrike strike(_last + _pace, _clip, target->position);
    strike.awaited = true;
    strike.missile = _missile;
    return strike;
}

bool StrikeRhythm::guards(const Creature* target, const Position& from, int64_t now_msec) const {
    // After a single blow there is no measured pace, so FIRST_PACE_MS is used as a guess. Later
    // the guard begins GUARD_MS before next() starts to give the strike.
    if (_count == 1) return _awaits(FIRST_PACE_MS, target, from, now_msec);
    return _pace > 0 && _awaits(_pace, target, from, now_msec) &&
           _last + _pace / 2 - now_msec <= GUARD_MS;
}

// ---------------------------------------------------------------------------------------------
// FightMemory

void FightMemory::note(const std::map<uint32_t, CreatureStrike>& strikes, const GameState& state,
                       int64_t now_msec) {
    std::erase_if(_last, [&](const auto& kv) { return now_msec - kv.second >= BATTLE_MS; });
    auto take = [&](uint32_t id, int64_t msec) {
        // Keeps the latest time for each creature; an older strike noted afterwards must not
        // shorten the fight.
        auto [it, added] = _last.emplace(id, msec);
        if (!added && msec > it->second) it->second = msec;
    };
    for (const auto& [id, strike] : strikes) {
        take(id, strike.msec);
        // Whoever stands on the struck tile is in the fight too, not just the striker.
        for (const auto& [other_id, c] : state.creatures) {
            if (c->is_on_map && c->position == strike.target) take(other_id, strike.msec);
        }
    }
}

bool FightMemory::fighting(uint32_t creature_id, const GameState& state, int64_t now_msec) const {
    // The character's state comes from the conditions the server sends, not from this memory. The
    // test for 0 keeps an unset player id from matching.
    if (creature_id == state.player.id && creature_id != 0) {
        return (state.player.conditions() & LocalPlayerBase::IN_FIGHT) != 0;
    }
    auto it = _last.find(creature_id);
    // The age is tested again here, since entries are dropped only when note() runs.
    return it != _last.end() && now_msec - it->second < BATTLE_MS;
}

// ---------------------------------------------------------------------------------------------
// WorldStrikes

const Creature* WorldStrikes::_struck_by(const Creature& striker, const std::string& clip,
                                         const GameState& state) const {
    if (striker.id == state.player.id) {
        const CreaturePtr attacked =
            state.targets.attacking ? state.get_creature(state.targets.attacking) : nullptr;
        return attacked.get();
    }
    // Another creature's melee blow is taken to be aimed at the character. Its casts have no known
    // target, so they build no rhythm.
    if (clip != OutfitSheet::ATTACK) return nullptr;
    return state.get_creature(state.player.id).get();
}

const StrikeRhythm* WorldStrikes::rhythm_of(uint32_t creature_id) const {
    auto it = _rhythms.find(creature_id);
    return it == _rhythms.end() ? nullptr : &it->second;
}

std::vector<Blow> WorldStrikes::read(StrikeReading& reading, const GameState& state,
                                     int64_t now_msec) {
    repaint.clear();
    std::vector<Blow> blows = reading.read(state);
    striker_at.clear();
    // Filled before the filter below, so a blow whose gesture cannot be played still tells where
    // its striker stood. If two blows hit one tile, the later in the list wins.
    for (const Blow& b : blows) striker_at[b.strike.target] = b.creature->position;
    std::erase_if(blows, [&](const Blow& b) {
        if (!OutfitSheet::is_gesture(b.strike.clip)) return false;
        return !_hooks.plays_gesture || !_hooks.plays_gesture(*b.creature, b.strike.clip);
    });
    if (_hooks.took_blows) _hooks.took_blows(blows);
    for (Blow& b : blows) {
        const uint32_t id = b.creature->id;
        auto given = _given.find(id);
        auto shown = strikes.find(id);
        // The awaited strike is still on show and the real blow has the same clip, so the swing
        // already under way is carried on instead of started anew. The hit is never later than
        // foretold: awaited for 7150 and seen at 7250, it keeps 7150; seen at 7100, it takes 7100.
        if (given != _given.end() && shown != strikes.end() && given->second.clip == b.strike.clip &&
            same_strike(given->second, shown->second)) {
            b.strike.wound_up = true;
            b.strike.hit_msec = std::min(b.strike.msec, given->second.msec);
        }
        // Runs before the rhythm takes the blow, so the pace is measured from the times as the
        // hook leaves them.
        if (_hooks.time_blow) _hooks.time_blow(b);
        StrikeRhythm& rhythm = _rhythms[id];
        rhythm.blow(b.strike, _struck_by(*b.creature, b.strike.clip, state));
        if (rhythm.began_run() && _hooks.began_series) _hooks.began_series(b);
        std::erase_if(strikes, [&](const auto& kv) {
            return kv.second.msec < now_msec - STRIKE_KEPT_MS;
        });
        // Replaces an awaited strike that was on show. Its entry in _given stays until await()
        // clears it, which then finds a different strike shown and leaves this one alone.
        strikes[id] = b.strike;
        repaint.push_back(id);
    }
    return blows;
}

void WorldStrikes::await(const GameState& state, int64_t now_msec) {
    guarded.clear();
    for (auto it = _rhythms.begin(); it != _rhythms.end();) {
        const uint32_t id = it->first;
        // While a creature runs a charge its rhythm is left as it is, so no awaited strike is
        // given or taken back under the run.
        if (_hooks.runs && _hooks.runs(id)) {
            ++it;
            continue;
        }
        const CreaturePtr striker = state.get_creature(id);
        const bool present = striker && striker->is_on_map;
        std::optional<CreatureStrike> awaited;
        if (present) {
            // The attack clip is passed whatever the rhythm holds. For other creatures this gives
            // the character as target; a series of their casts recorded no struck creature, so it
            // still awaits nothing.
            const Creature* struck = _struck_by(*striker, OutfitSheet::ATTACK.data(), state);
            if (it->second.guards(struck, striker->position, now_msec)) guarded.insert(id);
            awaited = it->second.next(struck, striker->position, now_msec);
        }
        auto given = _given.find(id);
        if (!awaited) {
            if (given != _given.end()) {
                auto shown = strikes.find(id);
                // Takes the strike off the screen only if it is still the one given here; a real
                // blow that has replaced it must go on.
                if (shown != strikes.end() && same_strike(shown->second, given->second)) {
                    strikes.erase(shown);
                    repaint.push_back(id);
                }
                _given.erase(given);
            }
            if (!present) {
                it = _rhythms.erase(it);
                continue;
            }
        } else if (given == _given.end() || given->second.msec != awaited->msec) {
            _given[id] = *awaited;
            strikes[id] = *awaited;
            repaint.push_back(id);
        }
        ++it;
    }
    // An awaited strike given without a rhythm (a charge run's blow) lapses as a rhythm's does,
    // once its run is over and LATE_MS have passed: kept, it would wind up a later blow of the
    // same word long after, whose swing would then never show.
    for (auto it = _given.begin(); it != _given.end();) {
        const uint32_t id = it->first;
        // Entries with a rhythm were dealt with in the loop above.
        if (_rhythms.count(id) || (_hooks.runs && _hooks.runs(id)) ||
            now_msec <= it->second.msec + StrikeRhythm::LATE_MS) {
            ++it;
            continue;
        }
        auto shown = strikes.find(id);
        if (shown != strikes.end() && same_strike(shown->second, it->second)) {
            strikes.erase(shown);
            repaint.push_back(id);
        }
        it = _given.erase(it);
    }
}

// Shows an awaited strike that comes from no rhythm, replacing whatever the creature showed.
// Entering it in both maps lets read() recognise the real blow as its continuation and lets
// await() take it back if none comes.
void WorldStrikes::expect(uint32_t creature_id, const CreatureStrike& strike) {
    _given[creature_id] = strike;
    strikes[creature_id] = strike;
    repaint.push_back(creature_id);
}
