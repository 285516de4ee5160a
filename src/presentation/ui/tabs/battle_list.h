#pragma once
// Which creatures the battle list shows and in which order. A plain object over the game state:
// the model's creature notifications only note which creatures were touched, and `refresh`
// works the list out from them (scanning the 19 x 15 tiles around the player only when the
// listing restarts). Each listed creature keeps its listing number, the age its order by age
// follows, until it stops fitting. The order is kept between refreshes: a refresh places again
// only the creatures whose key or visibility changed, so its cost grows with the list's length,
// not faster. Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "engine/signal.h"
#include "model/game_state.h"

class BattleList {
public:
    enum Sort : int {
        NO_SORT = -1,
        ASC_AGE,
        DESC_AGE,
        ASC_DISTANCE,
        DESC_DISTANCE,
        ASC_HEALTH,
        DESC_HEALTH,
        ASC_NAME,
        DESC_NAME,
    };
    static constexpr std::array<std::string_view, 7> FILTERS = {
        "players", "summons", "npcs", "monsters", "skulls", "group", "guild"};
    static constexpr Position AWARE_BEFORE = {9, 7, 0};
    static constexpr Position AWARE_AFTER = {9, 7, 0};
    static constexpr Position VISIBLE = {8, 6, 0};
    static constexpr Position NO_CAMERA = {-1, -1, -1};

    using Key = std::variant<int64_t, std::string>;
    struct Record {
        bool shown = false;
        std::string name;
        int health_percent = 0;
        Creature::Skull skull = Creature::Skull::NONE;
        Key key;
        bool operator==(const Record&) const = default;
    };

    engine::Signal<> changed;

    explicit BattleList(GameState& state);

    void toggle_filter(std::string_view filter);
    void choose_sort(int mode);
    void refresh();
    std::vector<CreaturePtr> rows() const { return _rows; }
    const std::vector<CreaturePtr>& shown_rows() const { return _rows; }
    int sort() const { return _sort; }
    bool hidden(std::string_view filter) const;
    static int distance(const Position& from, const Position& to);

private:
    bool fits(const Creature& creature, bool listed, const Position& camera) const;
    std::optional<Record> record_of(uint32_t id, const Position& camera) const;
    bool update();  // true when the rows changed
    void restart();
    void resort(const std::vector<uint32_t>& moved);  // moved: ids whose place may have changed
    void sort_all();

    using Entry = std::pair<Key, uint32_t>;  // a shown record's place: its key, then its id

    GameState& _state;
    engine::ConnectionGroup _connections;
    std::map<std::string, bool, std::less<>> _hidden;
    int _sort = ASC_AGE;
    std::unordered_map<uint32_t, int64_t> _numbers;
    int64_t _counter = 0;
    Position _camera = NO_CAMERA;
    std::unordered_set<uint32_t> _touched;
    std::unordered_map<uint32_t, Record> _records;
    std::vector<Entry> _order;  // the shown records, ascending by key and id
    std::vector<CreaturePtr> _rows;
};
