#pragma once
// The packed item atlas as it is kept in its content cache: the page pictures, the white
// region, and per piece its region and page (packed pieces only), the drawn part of each phase
// and the size of its whole picture (every piece). The cache is a block cache (see
// ContentCopy::read_block) laid out to be read in place: fixed-size tables with offsets, the
// names, then each page's pixels as RGBA8 spans ready to be laid into the page. Reading checks
// every field against the others and the pages' memory against a bound, so a damaged or forged
// cache is refused instead of being read out of bounds.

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
    static constexpr int FORMAT_VERSION = 5;  // 4 and older: record files, refused as outdated
    static constexpr std::string_view SHIPPED_PATH = "data/art_atlas.bin";
    static constexpr int MAX_PAGES = 64;
    static constexpr int PAGE_SIDE = 4096;
    static constexpr size_t MAX_PAGE_BYTES = size_t(1) << 30;  // all pages together, at most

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
    bool write_file(const std::string& file, std::string_view key) const;
    static std::string file_of(const engine::Paths& paths, std::string_view path);

    // The cache's content (pieces without a size are left out); and the atlas it holds,
    // checked, or nothing with *problem set.
    std::string to_block() const;
    static std::optional<ArtAtlas> from_block(std::string_view content, std::string* problem);
};
