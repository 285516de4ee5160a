/*
 * Turns the terrain table and its passages file into one class number per item type. read_table
 * parses and checks the table for both public functions; names returns its terrain list, while
 * classify goes on to build lookup maps from colours and item ids. classify finishes every check
 * before it writes to the first type, so a failure leaves the types as they were. Problems are
 * logged where they are found and travel up as false or an empty list.
 */
#include "content/minimap_terrain.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "content/item_type.h"
#include "engine/json.h"
#include "engine/log.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

namespace {

// What a read terrain table holds; the tables point into `root`.
struct TerrainTable {
    Json root;
    std::string path;
    std::vector<std::string> terrains;
    // The terrain name given to passages and to types flagged FLOOR_CHANGE; classify checks that
    // it is listed.
    std::string floor_change;
    // Path of the passages file, relative to the folder of the terrain table.
    std::string passages;
    const Json* items = nullptr;
    const Json* tables[3] = {nullptr, nullptr, nullptr};  // in MinimapTerrain::TABLES order
};

void fail(const std::string& problem) {
    engine::Log::error("Minimap terrain: " + problem);
}

// The system's error text of a failed read, or why the text is empty.
std::string read_error_of(const engine::FileRead& read) {
    // Meant for a read that failed or gave no bytes: a read that went well is reported as empty
    // without looking at it.
    return read.ok ? "the file is empty" : engine::Files::reason_of(read.error);
}

// A whole number written in decimal, with an optional minus sign; nothing for any other text.
std::optional<int> whole_number_of(std::string_view text) {
    const bool negative = !text.empty() && text[0] == '-';
    // With the sign cut off, a lone "-" leaves an empty text and is refused below.
    if (negative) text.remove_prefix(1);
    // Ten digits reach at most 9999999999, so the int64_t sum below cannot overflow. Leading zeros
    // count towards the ten.
    if (text.empty() || text.size() > 10) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // The limit is tested before the sign is applied, so the range is symmetric: -2147483647
    // passes and -2147483648 does not.
    if (value > INT32_MAX) return std::nullopt;
    return int(negative ? -value : value);
}

// An item id in a list: a whole number from 0 to 65535.
std::optional<int> item_id_of(const Json& value) {
    if (!value.is_number() || !value.is_whole()) return std::nullopt;
    const int64_t id = value.as_int();
    if (id < 0 || id > 65535) return std::nullopt;
    return int(id);
}

// Fills `table` step by step and stops at the first problem, so after false its contents may be
// partial and the callers drop it.
bool read_table(const engine::Paths& paths, std::string_view relative, TerrainTable& table) {
    table.path = paths.data(relative);
    const engine::FileRead read = engine::Files::read_all(table.path);
    if (!read.ok || read.bytes.empty()) {
        fail(Text::format("cannot read %s (%s)", table.path, read_error_of(read)));
        return false;
    }
    std::string problem;
    std::optional<Json> root = Json::parse(read.bytes, &problem);
    bool good = root && root->is_object() &&
                engine::JsonRead::format(*root, MinimapTerrain::FORMAT_VERSION, problem);
    // The fields are looked up only once the root is known to be an object of the right format;
    // `root` may be empty before that.
    if (good) {
        const Json& terrains = (*root)["terrains"];
        good = terrains.is_array() && (*root)["floor_change"].is_string() &&
               (*root)["passages"].is_string() && (*root)["items"].is_object();
        for (const Json& name : terrains.elements()) good = good && name.is_string();
    }
    if (!good) {
        fail(Text::format("%s is not minimap terrain format %d", table.path,
                          MinimapTerrain::FORMAT_VERSION));
        return false;
    }
    // The tree moves to its final place before any pointer into it is taken, because the local
    // `root` ends with this function.
    table.root = std::move(*root);
    for (const Json& name : table.root["terrains"].elements()) {
        table.terrains.push_back(name.as_string());
    }
    table.floor_change = table.root["floor_change"].as_string();
    table.passages = table.root["passages"].as_string();
    table.items = table.root.find("items");
    // Slot i belongs to name i of TABLES. classify picks a table by these positions, so the order
    // there and here must agree.
    for (size_t i = 0; i < MinimapTerrain::TABLES.size(); i++) {
        const Json* colours = table.root.find(MinimapTerrain::TABLES[i]);
        if (!colours || !colours->is_object()) {
            fail(Text::format("%s has no table '%s'", table.path, MinimapTerrain::TABLES[i]));
            return false;
        }
        table.tables[i] = colours;
    }
    return true;
}

// The class of a terrain name: its first place in the list plus one; 0 when not listed.
int class_of(const TerrainTable& table, std::string_view name) {
    // With the terrains "grass" and "water", "water" gives 2. Classes start at 1, which keeps 0
    // free for a name that is not listed.
    for (size_t i = 0; i < table.terrains.size(); i++) {
        if (table.terrains[i] == name) return int(i) + 1;
    }
    return ItemType::NO_TERRAIN;
}

// Gathers the ids of all kinds into one set; the kind names serve only the messages. After false
// the set may already hold some ids.
bool read_passages(const TerrainTable& table, std::unordered_set<int>& passages) {
    // The path comes from a data file, so it is checked before it is joined to the table's folder.
    if (!engine::Files::is_safe_relative(table.passages)) {
        fail(Text::format("the passages file '%s' of %s is not a plain relative path",
                          table.passages, table.path));
        return false;
    }
    const std::string path = engine::Files::join(engine::Files::parent(table.path), table.passages);
    const engine::FileRead read = engine::Files::read_all(path);
    if (!read.ok || read.bytes.empty()) {
        fail(Text::format("cannot read %s (%s)", path, read_error_of(read)));
        return false;
    }
    std::string problem;
    std::optional<Json> root = Json::parse(read.bytes, &problem);
    if (!root || !root->is_object() ||
        !engine::JsonRead::format(*root, MinimapTerrain::PASSAGES_FORMAT_VERSION, problem) ||
        !(*root)["passages"].is_object()) {
        fail(Text::format("%s is not minimap passages format %d", path,
                          MinimapTerrain::PASSAGES_FORMAT_VERSION));
        return false;
    }
    for (const Json::Member& kind : (*root)["passages"].members()) {
        if (!kind.second.is_array()) {
            fail(Text::format("the passages '%s' in %s are not a list of item ids", kind.first,
                              path));
            return false;
        }
        for (const Json& value : kind.second.elements()) {
            std::optional<int> id = item_id_of(value);
            if (!id) {
                fail(Text::format("the passages '%s' in %s list %s, which is not an item id",
                                  kind.first, path, value.dump()));
                return false;
            }
            passages.insert(*id);
        }
    }
    // A single empty kind is accepted, but the file as a whole must name at least one id.
    if (passages.empty()) {
        fail(Text::format("%s lists no passage", path));
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> MinimapTerrain::names(const engine::Paths& paths, std::string_view path) {
    TerrainTable table;
    // Only the table's own checks run here: the passages file is not opened, and the colour
    // entries are not looked at.
    if (!read_table(paths, path, table)) return {};
    return table.terrains;
}

bool MinimapTerrain::classify(const std::vector<ItemType*>& types, const engine::Paths& paths,
                              std::string_view path) {
    TerrainTable table;
    if (!read_table(paths, path, table)) return false;

    // Colour tables: colour number -> class, one map per table.
    std::unordered_map<int, int> colour_classes[3];
    for (size_t t = 0; t < TABLES.size(); t++) {
        for (const Json::Member& entry : table.tables[t]->members()) {
            // JSON keys are text, so the colour number has to be parsed from the key.
            std::optional<int> colour = whole_number_of(entry.first);
            // A value that is not a string gets 0, the same as an unlisted name, and the check
            // below refuses both.
            const int terrain =
                entry.second.is_string() ? class_of(table, entry.second.as_string()) : 0;
            if (!colour || terrain == ItemType::NO_TERRAIN) {
                fail(
                    Text::format("bad entry %s of '%s' in %s", entry.first, TABLES[t], table.path));
                return false;
            }
            // Different keys can mean one number: "7" and "07" are both colour 7, and the one
            // visited later wins.
            colour_classes[t][*colour] = terrain;
        }
    }

    const int floor_change = class_of(table, table.floor_change);
    if (floor_change == ItemType::NO_TERRAIN) {
        fail(Text::format("the floor change's terrain '%s' is not listed in %s", table.floor_change,
                          table.path));
        return false;
    }

    std::unordered_map<int, int> item_classes;
    for (const Json::Member& entry : table.items->members()) {
        const int terrain = class_of(table, entry.first);
        if (terrain == ItemType::NO_TERRAIN) {
            fail(Text::format("the items' terrain '%s' is not listed in %s", entry.first,
                              table.path));
            return false;
        }
        if (!entry.second.is_array()) {
            fail(Text::format("the items of terrain '%s' in %s are not a list of item ids",
                              entry.first, table.path));
            return false;
        }
        for (const Json& value : entry.second.elements()) {
            std::optional<int> id = item_id_of(value);
            if (!id) {
                fail(
                    Text::format("the items of terrain '%s' in %s list %s, which is not an "
                                 "item id",
                                 entry.first, table.path, value.dump()));
                return false;
            }
            // An id listed under two terrains keeps the one visited later.
            item_classes[*id] = terrain;
        }
    }

    std::unordered_set<int> passages;
    // This is the last step that can fail; everything after it only assigns.
    if (!read_passages(table, passages)) return false;

    constexpr uint64_t LAYERED =
        ItemType::GROUND | ItemType::GROUND_BORDER | ItemType::ON_BOTTOM | ItemType::ON_TOP;
    for (ItemType* type : types) {
        if (!type) continue;
        // The order of the branches is the precedence: an id listed by hand beats passages and
        // floor changes, and these beat the colour.
        if (auto listed = item_classes.find(type->id); listed != item_classes.end()) {
            type->minimap_terrain = listed->second;
        } else if (passages.count(type->id) || type->has(ItemType::FLOOR_CHANGE)) {
            type->minimap_terrain = floor_change;
        } else if (!type->has(ItemType::MINIMAP_COLOR)) {
            // A type without a colour is set too, so a class from an earlier call does not linger.
            type->minimap_terrain = ItemType::NO_TERRAIN;
        } else {
            // The index follows TABLES: 0 ground, 1 standing, 2 loose. GROUND is tested first, so
            // a type that is both ground and ON_TOP uses the ground table, and the GROUND bit in
            // LAYERED decides nothing here.
            const size_t t = type->has(ItemType::GROUND) ? 0 : (type->flags & LAYERED) ? 1 : 2;
            // A colour missing from the chosen table is no error: the type just gets no terrain.
            // With "24" as the second terrain in the ground table, a ground type of colour 24 gets
            // class 2.
            auto found = colour_classes[t].find(type->minimap_color);
            type->minimap_terrain =
                found != colour_classes[t].end() ? found->second : ItemType::NO_TERRAIN;
        }
    }
    return true;
}
