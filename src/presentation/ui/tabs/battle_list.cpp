/*
 * Turns the creatures around the player into sorted rows in four stages that must stay in step:
 * _numbers holds who is listed, _records the last values seen for them, _order the sorted keys of
 * those in view, and _rows the creatures in display order. The update step compares fresh records
 * with the stored ones and passes the ids that need a new place to resort, which rebuilds _rows. A
 * change of filter or sort forgets the camera, so that the following update starts again from the
 * map. The changed signal goes out after the rows are rebuilt, so a listener can read them at
 * once.
 */
#include "presentation/ui/tabs/battle_list.h"

#include <algorithm>
#include <cstdlib>

#include "engine/log.h"
#include "engine/text.h"

BattleList::BattleList(GameState& state) : _state(state) {
    for (std::string_view name : FILTERS) _hidden[std::string(name)] = false;
    auto touch = [this](const CreaturePtr& c) {
        if (c) _touched.insert(c->id);
    };
    _connections.add(state.creature_changed.connect(touch));
    _connections.add(state.outfit_changed.connect(touch));
    _connections.add(state.map.creature_moved.connect(touch));
}

int BattleList::distance(const Position& from, const Position& to) {
    // Counts the tiles between two positions, summed over both axes: from (100, 100) to (103, 101)
    // gives 2 + 0 = 2, and a neighbouring tile, diagonal or not, gives 0. The floor is ignored.
    return std::max(std::abs(from.x - to.x) - 1, 0) + std::max(std::abs(from.y - to.y) - 1, 0);
}

bool BattleList::hidden(std::string_view filter) const {
    auto it = _hidden.find(filter);
    return it != _hidden.end() && it->second;
}

void BattleList::toggle_filter(std::string_view filter) {
    auto it = _hidden.find(filter);
    if (it == _hidden.end()) {
        engine::Log::error(engine::Text::format("Battle list: no filter %s", filter));
        return;
    }
    it->second = !it->second;
    restart();
}

void BattleList::choose_sort(int mode) {
    // Choosing the current mode again switches to NO_SORT, which record_of keys by name and resort
    // lists ascending.
    _sort = mode == _sort ? NO_SORT : mode;
    restart();
}

void BattleList::refresh() {
    if (update()) changed.emit();
}

void BattleList::restart() {
    // NO_CAMERA has floor -1, so update sees a change of floor and rescans. The signal is sent
    // even if the rows come out the same.
    _camera = NO_CAMERA;
    update();
    changed.emit();
}

bool BattleList::fits(const Creature& creature, bool listed, const Position& camera) const {
    if (creature.id == _state.player.id) return false;
    if (!creature.is_on_map || creature.position.z != camera.z || !creature.can_be_seen())
        return false;
    // A creature that dies while listed keeps its row; one that is already dead is not taken in.
    if (creature.is_dead() && !listed) return false;
    using Kind = Creature::Kind;
    if (hidden("players") && creature.kind == Kind::PLAYER) return false;
    if (hidden("npcs") && creature.kind == Kind::NPC) return false;
    if (hidden("monsters") && creature.kind == Kind::MONSTER) return false;
    // Hides the players without a skull, whereas the three filters above hide the kind they name.
    if (hidden("skulls") && creature.kind == Kind::PLAYER && creature.skull == Creature::Skull::NONE)
        return false;
    if (hidden("group") && creature.kind == Kind::PLAYER &&
        (creature.shield == Creature::Shield::YELLOW || creature.shield == Creature::Shield::BLUE))
        return false;
    return true;
}

std::optional<BattleList::Record> BattleList::record_of(uint32_t id, const Position& camera) const {
    auto number = _numbers.find(id);
    if (number == _numbers.end()) return std::nullopt;
    const CreaturePtr c = _state.get_creature(id);
    if (!c) return std::nullopt;
    Record r;
    // The distance limit affects visibility alone: fits has none, so a creature that walks out of
    // this window keeps its number and returns to its old place by age.
    r.shown = c->can_be_seen() && c->position.z == camera.z &&
              std::abs(c->position.x - camera.x) <= VISIBLE.x &&
              std::abs(c->position.y - camera.y) <= VISIBLE.y;
    r.name = c->name;
    r.health_percent = c->health_percent;
    r.skull = c->skull;
    switch (_sort) {
        case ASC_AGE:
        case DESC_AGE: r.key = number->second; break;
        case ASC_DISTANCE:
        case DESC_DISTANCE: r.key = int64_t(distance(camera, c->position)); break;
        case ASC_HEALTH:
        case DESC_HEALTH: r.key = int64_t(c->health_percent); break;
        default: r.key = engine::Text::lower(c->name); break;
    }
    return r;
}

bool BattleList::update() {
    const Position camera = _state.player_position();
    std::vector<uint32_t> compare;
    bool restarted = false, redraw_due = false;
    // Numbers and records belong to one floor. _counter runs on, so new numbers stay above the old
    // ones.
    if (camera.z != _camera.z) {
        _numbers.clear();
        _records.clear();
        for (int y = camera.y - AWARE_BEFORE.y; y <= camera.y + AWARE_AFTER.y; ++y)
            for (int x = camera.x - AWARE_BEFORE.x; x <= camera.x + AWARE_AFTER.x; ++x) {
                const Tile* tile = _state.map.find_tile({x, y, camera.z});
                if (!tile) continue;
                for (const Thing& thing : tile->things) {
                    if (!thing.creature || _numbers.count(thing.creature->id)) continue;
                    if (fits(*thing.creature, false, camera))
                        _numbers[thing.creature->id] = _counter++;
                }
            }
        for (const auto& [id, number] : _numbers) compare.push_back(id);
        restarted = true;
    } else {
        // A step on the same floor changes distances and the visible window, so untouched
        // creatures are compared too. An id may then occur twice in the list; the second pass
        // finds its record already up to date and does nothing.
        if (!(camera == _camera))
            for (const auto& [id, number] : _numbers) compare.push_back(id);
        for (uint32_t id : _touched) {
            const CreaturePtr c = _state.get_creature(id);
            const bool listed = _numbers.count(id) > 0;
            if (listed && (!c || !fits(*c, true, camera))) _numbers.erase(id);
            else if (!listed && c && fits(*c, false, camera)) _numbers[id] = _counter++;
            compare.push_back(id);
        }
    }
    _touched.clear();
    _camera = camera;
    std::vector<uint32_t> moved;
    for (uint32_t id : compare) {
        std::optional<Record> fresh = record_of(id, camera);
        auto stored = _records.find(id);
        const bool had = stored != _records.end();
        if (had && fresh && *fresh == stored->second) continue;
        const bool was_shown = had && stored->second.shown;
        // A new place is needed when visibility or key changed, and matters if the creature was or
        // is now shown. Other changes, such as health under a sort by name, leave the order alone
        // and just ask for a redraw.
        if (!had || !fresh || fresh->shown != stored->second.shown || fresh->key != stored->second.key) {
            if (was_shown || (fresh && fresh->shown)) moved.push_back(id);
        } else if (fresh->shown) {
            redraw_due = true;
        }
        if (fresh) _records[id] = std::move(*fresh);
        else if (had) _records.erase(stored);
    }
    if (restarted) {
        sort_all();
        return true;
    }
    if (!moved.empty()) resort(moved);
    return !moved.empty() || redraw_due;
}

void BattleList::sort_all() {
    _order.clear();
    for (const auto& [id, record] : _records)
        if (record.shown) _order.emplace_back(record.key, id);
    std::sort(_order.begin(), _order.end());
    resort({});
}

void BattleList::resort(const std::vector<uint32_t>& moved) {
    if (!moved.empty()) {
        // Many moved (a step of the player re-keys every distance): sorting afresh is cheaper.
        if (moved.size() * 8 > _order.size()) return sort_all();
        // The moved leave their places; their new places are sorted among themselves and
        // merged back, one pass over the list.
        const std::unordered_set<uint32_t> leaving(moved.begin(), moved.end());
        // Entries are matched by id because _order still holds the old keys while _records already
        // has the new ones.
        std::erase_if(_order, [&](const Entry& e) { return leaving.count(e.second) > 0; });
        const size_t kept = _order.size();
        for (uint32_t id : leaving) {
            auto record = _records.find(id);
            if (record != _records.end() && record->second.shown)
                _order.emplace_back(record->second.key, id);
        }
        std::sort(_order.begin() + long(kept), _order.end());
        // Both halves must be sorted ascending here, which is why a descending mode is not applied
        // to _order itself.
        std::inplace_merge(_order.begin(), _order.begin() + long(kept), _order.end());
    }
    const bool descending =
        _sort == DESC_AGE || _sort == DESC_DISTANCE || _sort == DESC_HEALTH || _sort == DESC_NAME;
    _rows.clear();
    _rows.reserve(_order.size());
    auto add = [this](const Entry& e) {
        if (CreaturePtr c = _state.get_creature(e.second)) _rows.push_back(std::move(c));
    };
    // Walking backwards reverses ties as well: equal keys come out by descending id.
    if (descending) std::for_each(_order.rbegin(), _order.rend(), add);
    else std::for_each(_order.begin(), _order.end(), add);
}
