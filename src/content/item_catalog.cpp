/*
 * Builds the table of item types by id and answers lookups in it. Loading parses the whole JSON
 * file, turns each entry into a type, stores it under its id and classifies the terrain last, over
 * the finished table. One bad entry or a failed classification gives up the whole catalog, so a
 * caller gets a complete one or null. Both ways of building go through `_put`, which keeps the
 * three by-id vectors the same length.
 */
#include "content/item_catalog.h"

#include <cmath>
#include <optional>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

namespace {

// Ties a JSON key to the int member it fills, so a further plain number needs only a row in
// VALUES.
struct ValueKey {
    std::string_view key;
    int ItemType::*field;
};
constexpr ValueKey VALUES[] = {
    {"ground_speed", &ItemType::ground_speed},
    {"max_text_length", &ItemType::max_text_length},
    {"light_intensity", &ItemType::light_intensity},
    {"light_color", &ItemType::light_color},
    {"elevation", &ItemType::elevation},
    {"minimap_color", &ItemType::minimap_color},
    {"cloth_slot", &ItemType::cloth_slot},
};
// The order matters: parse_type takes the first as `size` and the second as `displacement`.
constexpr std::string_view PAIRS[] = {"size", "displacement"};

void fail(const std::string& problem) {
    engine::Log::error("Item catalog: " + problem);
}

// The system's error text of a failed read, or why the text is empty.
std::string read_error_of(const engine::FileRead& read) {
    return read.ok ? "the file is empty" : engine::Files::reason_of(read.error);
}

// The id of an entry's key: a decimal whole number (leading zeros allowed), else -1.
int id_of_key(std::string_view key) {
    if (key.empty()) return -1;
    int64_t id = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return -1;
        id = id * 10 + (c - '0');
        // Stopping at the first value past the limit keeps a long run of digits from overflowing;
        // "70000" gives 65536, which load_from refuses. "007" gives 7, the same id as "7".
        if (id > ItemCatalog::MAX_ITEM_ID) return int(ItemCatalog::MAX_ITEM_ID) + 1;
    }
    return int(id);
}

// A number cut toward zero; nothing for a text, a boolean or a number outside 32 bits.
std::optional<int> value_of(const Json& value) {
    if (!value.is_number()) return std::nullopt;
    const double cut = std::trunc(value.as_real());
    // Whole numbers are range-checked as 64-bit integers, without going through a double.
    if (value.is_integer()) {
        const int64_t whole = value.as_int();
        if (whole < INT32_MIN || whole > INT32_MAX) return std::nullopt;
        return int(whole);
    }
    // Written as a negated range test so that a NaN, which fails every comparison, is refused too.
    // The cut comes first: 2147483647.5 passes as 2147483647, and -3.9 gives -3.
    if (!(cut >= double(INT32_MIN) && cut <= double(INT32_MAX))) return std::nullopt;
    return int(cut);
}

int* value_field(ItemType& type, std::string_view key) {
    for (const ValueKey& value : VALUES) {
        if (value.key == key) return &(type.*value.field);
    }
    return nullptr;
}

// Reads one entry; gives "" or why the entry is bad.
std::string parse_type(const Json& entry, ItemType& type) {
    if (!entry.is_object()) return "the entry is not an object";
    const Json* flags = entry.find("flags");
    if (!flags || !flags->is_array()) return "\"flags\" must be a list of flag names";
    for (const Json& flag : flags->elements()) {
        // 0 stands for both a non-text element and an unknown name, so either one ends the entry
        // with the same message.
        const uint64_t bit = flag.is_string() ? ItemType::flag_of_key(flag.as_string()) : 0;
        if (bit == 0) return Text::format("%s is not a flag name", flag.dump());
        type.flags |= bit;
    }
    for (const Json::Member& member : entry.members()) {
        const std::string& key = member.first;
        if (key == "flags") continue;
        if (int* field = value_field(type, key)) {
            std::optional<int> value = value_of(member.second);
            if (!value) {
                return member.second.is_number()
                           ? Text::format("\"%s\" is out of the 32-bit range", key)
                           : Text::format("\"%s\" must be a number", key);
            }
            *field = *value;
            continue;
        }
        // A key that is neither "flags", a VALUES key nor one of the two pairs makes the entry
        // bad, so a misspelt key is reported instead of dropped.
        ItemType::Pair* pair = key == PAIRS[0]   ? &type.size
                               : key == PAIRS[1] ? &type.displacement
                                                 : nullptr;
        if (!pair) return Text::format("%s is not a key of an item entry", Text::quoted(key));
        const Json& list = member.second;
        // Both halves must pass value_of before the pair is written: [1.9, -1.9] gives {1, -1},
        // while a list of one or three numbers is refused.
        std::optional<int> x =
            list.is_array() && list.size() == 2 ? value_of(list.at(0)) : std::nullopt;
        std::optional<int> y =
            list.is_array() && list.size() == 2 ? value_of(list.at(1)) : std::nullopt;
        if (!x || !y) return Text::format("\"%s\" must be a list of two numbers", key);
        *pair = {*x, *y};
    }
    return "";
}

}  // namespace

std::unique_ptr<ItemCatalog> ItemCatalog::load_from(const engine::Paths& paths,
                                                    std::string_view path,
                                                    std::string_view terrain_path) {
    const std::string full = paths.data(path);
    const engine::FileRead read = engine::Files::read_all(full);
    if (!read.ok || read.bytes.empty()) {
        fail(Text::format("cannot read %s (%s)", full, read_error_of(read)));
        return nullptr;
    }
    std::string problem;
    std::optional<Json> root = Json::parse(read.bytes, &problem);
    if (!root || !root->is_object() || !engine::JsonRead::format(*root, FORMAT_VERSION, problem) ||
        !(*root)["items"].is_object()) {
        fail(Text::format("%s is not item properties format %d", full, FORMAT_VERSION));
        return nullptr;
    }

    auto catalog = std::make_unique<ItemCatalog>();
    for (const Json::Member& member : (*root)["items"].members()) {
        auto type = std::make_unique<ItemType>();
        const std::string why = parse_type(member.second, *type);
        const int id = id_of_key(member.first);
        // When both the entry and its key are bad, the entry's own reason is the one logged.
        if (id < 0 || id > MAX_ITEM_ID || !why.empty()) {
            const std::string reason =
                why.empty() ? "the key is not an item id from 0 to 65535" : why;
            fail(Text::format("bad entry %s in %s: %s", member.first, full, reason));
            return nullptr;
        }
        catalog->_put(id, std::move(type));
    }

    // One slot for each id up to the highest, with null where no entry defined the id.
    std::vector<ItemType*> types;
    types.reserve(catalog->_owned.size());
    for (const std::unique_ptr<ItemType>& type : catalog->_owned) types.push_back(type.get());
    if (!MinimapTerrain::classify(types, paths, terrain_path)) return nullptr;
    return catalog;
}

std::unique_ptr<ItemCatalog> ItemCatalog::from_types(const std::vector<ItemType>& types) {
    auto catalog = std::make_unique<ItemCatalog>();
    for (const ItemType& t : types) {
        if (t.id < 0 || t.id > MAX_ITEM_ID) continue;
        catalog->_put(t.id, std::make_unique<ItemType>(t));
    }
    return catalog;
}

const ItemType* ItemCatalog::get_type(int item_id) const {
    // The vector ends at the highest id stored, so larger ids are turned away here, while a gap
    // below it gives the null already in its slot.
    if (item_id < 0 || item_id >= int(_types.size())) return nullptr;
    return _types[size_t(item_id)];
}

// Takes ownership of the type and stores it under `id`, which the callers have checked to be from
// 0 to MAX_ITEM_ID. A second type for the same id replaces and destroys the first.
void ItemCatalog::_put(int id, std::unique_ptr<ItemType> item_type) {
    // A first id of 100 makes 101 slots. Growing moves only the owning pointers, not the types, so
    // the raw pointers in `_types` stay valid.
    if (id >= int(_types.size())) {
        _owned.resize(size_t(id) + 1);
        _types.resize(size_t(id) + 1, nullptr);
        _count_bytes.resize(size_t(id) + 1, 0);
    }
    // Must run before the slot is filled, so that a replaced id is counted once.
    if (!_owned[size_t(id)]) _size++;
    item_type->id = id;
    // Worked out once here, so the type's flags and values must be final before it is stored.
    _count_bytes[size_t(id)] = uint8_t(item_type->count_bytes());
    // The raw pointer is taken before the move below empties `item_type`.
    _types[size_t(id)] = item_type.get();
    _owned[size_t(id)] = std::move(item_type);
}
