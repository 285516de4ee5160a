#pragma once
// The packed item atlas as it is kept in its content cache: the page pictures, the white
// region, and per piece its region and page (packed pieces only), the drawn part of each phase
// and the size of its whole picture (every piece). Reading checks every field against the
// others, so a damaged or forged record is refused instead of being read out of bounds.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/content_copy.h"
#include "engine/canvas.h"
#include "engine/files.h"
#include "engine/image.h"

class ArtAtlas {
public:
    static constexpr std::string_view DIR = "art_atlas/";
    static constexpr int FORMAT_VERSION = 4;
    static constexpr std::string_view SHIPPED_PATH = "data/art_atlas.bin";
    static constexpr int MAX_PAGES = 64;
    static constexpr int PAGE_SIDE = 4096;

    std::vector<engine::Image> pages;  // RGBA8
    engine::RectF white_region;
    std::map<std::string, engine::RectF> regions;
    std::map<std::string, int> page_of;
    std::map<std::string, std::vector<engine::Rect>> drawn;
    std::map<std::string, std::pair<int, int>> sizes;

    // The record of the table `path` in the user data folder, when its key is `key`; nothing,
    // with the reason in *problem (empty for a plain miss), otherwise.
    static std::optional<ArtAtlas> read(const engine::Paths& paths, std::string_view path,
                                        std::string_view key, std::string* problem);
    // The shipped record, whatever its key.
    static std::optional<ArtAtlas> read_packaged(const engine::Paths& paths,
                                                 std::string* problem);
    // Stores this atlas for the table `path` under `key`; failures are warnings only.
    bool write(const engine::Paths& paths, std::string_view path, std::string_view key) const;
    static std::string file_of(const engine::Paths& paths, std::string_view path);

    CopyValue to_record() const;
    // Checks and takes the record's fields (the page bytes and the piece names are moved out
    // of `record`).
    static std::optional<ArtAtlas> from_record(CopyValue& record, std::string* problem);
};
