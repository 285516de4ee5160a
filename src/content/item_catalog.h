#pragma once
// Every item type by id, read once at start-up from the item properties table, each with its
// minimap terrain class. Read-only after loading and free of caches, so the main thread and the
// decoder's worker tasks share it without locks; a `const ItemType*` it gives stays valid for the
// catalog's life.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/item_type.h"
#include "content/minimap_terrain.h"
#include "engine/files.h"

class ItemCatalog {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/item_properties.json";
    static constexpr int FORMAT_VERSION = 3;
    static constexpr int MAX_ITEM_ID = 65535;

    std::string problem;  // always empty in a catalog that load_from gives

    // Reads the table at `path` under the data root and classifies its types with the terrain
    // table at `terrain_path`; nothing after logging "Item catalog: <problem>".
    static std::unique_ptr<ItemCatalog> load_from(
        const engine::Paths& paths, std::string_view path = DEFAULT_PATH,
        std::string_view terrain_path = MinimapTerrain::DEFAULT_PATH);
    // A catalog of the given types, keyed by their ids (0 to MAX_ITEM_ID; others are left out),
    // without terrain classes: for tests and tools that need no data file.
    static std::unique_ptr<ItemCatalog> from_types(const std::vector<ItemType>& types);

    const ItemType* get_type(int item_id) const;  // nothing for an unknown id
    const std::vector<const ItemType*>& get_types_by_id() const { return _types; }  // null: none
    const std::vector<uint8_t>& get_count_bytes_by_id() const { return _count_bytes; }
    int size() const { return _size; }  // the number of distinct ids defined

private:
    void _put(int id, std::unique_ptr<ItemType> item_type);

    std::vector<std::unique_ptr<ItemType>> _owned;  // by id; owns what _types points at
    std::vector<const ItemType*> _types;
    std::vector<uint8_t> _count_bytes;
    int _size = 0;
};
