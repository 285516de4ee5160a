#pragma once
// The picture of every item type as the HUD shows it (and as the world draws items without art
// of their own): by the stack's count, by the fluid's code, and animated in phases held side by
// side. Loaded once from "data/item_pictures.json"; a picture is read and cut into its phase
// frames on first use and kept for the whole process. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/item_catalog.h"
#include "engine/files.h"
#include "engine/image.h"

class ItemPictures {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/item_pictures.json";
    static constexpr std::string_view DEFAULT_PICTURES_DIR = "assets/items";
    static constexpr int FORMAT_VERSION = 2;
    static constexpr std::string_view BY_COUNT = "by_count";
    static constexpr std::string_view BY_FLUID = "by_fluid";
    static constexpr std::string_view PICTURE = "picture";
    static constexpr std::string_view PHASES = "phases";
    static constexpr std::string_view PHASE_MS = "phase_ms";
    static constexpr int DEFAULT_PHASE_MS = 500;
    static constexpr int MAX_PHASES = 1024;

    struct Look {
        std::vector<int64_t> least_counts;  // ascending; fluid codes when by_fluid
        bool by_fluid = false;
        std::vector<std::string> files;  // the picture file of each least count, same order
        int phases = 1;
        int phase_ms = DEFAULT_PHASE_MS;
    };

    std::string problem;  // empty when loading went well

    static std::unique_ptr<ItemPictures> load_from(
        const ItemCatalog& items, const engine::Paths& paths,
        std::string_view path = DEFAULT_PATH,
        std::string_view pictures_dir = DEFAULT_PICTURES_DIR);

    // The picture for that count (or fluid code) at that time; null for an item without an
    // entry, a fluid without a picture, or a picture that cannot be read or cut.
    const engine::Image* picture_of(int item_id, int64_t count = 1, int64_t now_msec = 0) const;
    bool animated(int item_id) const;
    int phase_ms_of(int item_id) const;  // its phase_ms when animated, else 0
    int phase_of(int item_id, int64_t now_msec) const;
    const Look* look_of(int item_id) const;
    size_t size() const { return _looks.size(); }

private:
    struct Frames {
        bool tried = false;
        std::vector<engine::Image> frames;
    };
    const engine::Image* frame_of(const std::string& file, int phases, int64_t phase) const;

    std::map<int, Look> _looks;
    std::string _data_root;
    mutable std::map<std::string, Frames> _frames;  // by file, cut on first use
};
