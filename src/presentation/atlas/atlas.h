#pragma once
// The process-wide sprite atlas: cuts a region out of a picture, copies it into a slot of one of
// a few shared SIDE x SIDE page textures and hands back the piece (page texture and region).
// Pieces are cached per owner and region; an owner releases all of its pieces at once, and a
// slot is reused only once the cache and every user have let go of its piece. Made once at
// program start and kept until the end, so pieces and pages survive reloads of the main screen.
//
// Each slot is written with a 2 px ring that repeats the picture's edge colours, and the copy
// replaces the page's pixels (alpha included), so filtering at a piece's edge never pulls in a
// neighbour. The pages are textures updated in place: a piece is drawable from the next frame
// on. Main thread only: a request from elsewhere is refused and logged.

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "content/sprite_atlas.h"
#include "presentation/atlas/atlas_pages.h"

class Atlas final : public SpriteAtlas {
public:
    Atlas();
    ~Atlas() override;
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    Piece piece(int64_t owner, const engine::Rect& region, const Read& read) override;
    bool has_piece(int64_t owner, const engine::Rect& region) const override;
    void release(int64_t owner) override;
    int page_count() const override { return int(_page_textures.size()); }
    int64_t new_owner() override { return ++_last_owner; }

    const AtlasPages& pages() const { return *_pages; }
    // The page's texture (its CPU picture holds what was drawn), for tests and tools.
    const engine::Texture* page_texture(int page) const;

private:
    using RegionKey = std::tuple<int, int, int, int>;
    static RegionKey key_of(const engine::Rect& r) { return {r.x, r.y, r.w, r.h}; }
    void open_pages_up_to(int count);
    void draw_into(const AtlasPages::Slot& slot, const engine::Image& picture);

    std::shared_ptr<AtlasPages> _pages;
    std::vector<std::shared_ptr<engine::Texture>> _page_textures;
    std::unordered_map<int64_t, std::map<RegionKey, Piece>> _cache;
    int64_t _last_owner = 0;
};
