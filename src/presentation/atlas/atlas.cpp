/*
 * Serves pieces of pictures from shared page textures, with a cache by owner and region in front.
 * A request that misses the cache reads the region, checks its size, converts it to RGBA8 and then
 * either takes a slot from AtlasPages and draws into that page, or makes a texture of its own when
 * the size does not fit. Page numbers of AtlasPages index _page_textures, so both must grow
 * together. Failed requests are logged and not cached, so a later request reads again.
 */
#include "presentation/atlas/atlas.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/os.h"
#include "engine/text.h"

// The allocator is shared so that pieces can watch it through a weak pointer.
Atlas::Atlas() : _pages(std::make_shared<AtlasPages>()) {}

Atlas::~Atlas() = default;

const engine::Texture* Atlas::page_texture(int page) const {
    if (page < 0 || page >= int(_page_textures.size())) return nullptr;
    return _page_textures[size_t(page)].get();
}

bool Atlas::has_piece(int64_t owner, const engine::Rect& region) const {
    auto found = _cache.find(owner);
    return found != _cache.end() && found->second.count(key_of(region)) > 0;
}

// Drops only the cache's hold; a piece still in use elsewhere lives on and keeps its slot.
void Atlas::release(int64_t owner) { _cache.erase(owner); }

void Atlas::open_pages_up_to(int count) {
    while (int(_page_textures.size()) < count) {
        std::unique_ptr<engine::Texture> page = engine::Texture::from_image(
            engine::Image::make(AtlasPages::SIDE, AtlasPages::SIDE, engine::PixelFormat::RGBA8));
        _page_textures.push_back(std::shared_ptr<engine::Texture>(std::move(page)));
    }
}

// The picture grown by PADDING on every side, each ring pixel repeating the nearest edge pixel,
// copied over the page's pixels in one update.
void Atlas::draw_into(const AtlasPages::Slot& slot, const engine::Image& picture) {
    // The picture must be RGBA8 and not empty: pixels are copied as 4 bytes, and the clamps need
    // an upper bound of at least 0. At width 16 the padded copy is 20 wide; columns 0 and 1 repeat
    // source column 0, and columns 18 and 19 repeat column 15.
    const int p = AtlasPages::PADDING;
    const int w = picture.width();
    const int h = picture.height();
    engine::Image padded = engine::Image::make(w + 2 * p, h + 2 * p, engine::PixelFormat::RGBA8);
    for (int y = 0; y < h + 2 * p; y++) {
        const uint8_t* src = picture.row(std::clamp(y - p, 0, h - 1));
        uint8_t* dst = padded.row(y);
        for (int x = 0; x < w + 2 * p; x++) {
            const int sx = std::clamp(x - p, 0, w - 1);
            std::copy(src + sx * 4, src + sx * 4 + 4, dst + x * 4);
        }
    }
    _page_textures[size_t(slot.page)]->update(padded, slot.rect.x - p, slot.rect.y - p);
}

SpriteAtlas::Piece Atlas::piece(int64_t owner, const engine::Rect& region, const Read& read) {
    if (!engine::Os::is_main_thread()) {
        engine::Log::error(engine::Text::format(
            "Atlas: a piece is asked for off the main thread (owner %d)", owner));
        return nullptr;
    }
    // This creates the owner's entry even before anything is read, which is why the failure paths
    // below erase it when it is still empty. The reference survives the adding of other owners but
    // not the erasing of this one.
    auto& owned = _cache[owner];
    auto found = owned.find(key_of(region));
    if (found != owned.end()) return found->second;

    // An empty region is not read at all and falls through to the region error further down.
    engine::Image cut = read && !region.empty() ? read(region) : engine::Image();
    if (cut.empty() && !region.empty()) {
        engine::Log::error(
            engine::Text::format("Atlas: the image of owner %d cannot be read", owner));
        if (owned.empty()) _cache.erase(owner);
        return nullptr;
    }
    // A region that leaves the picture would cut less than asked; refuse it rather than hand
    // out a piece of the wrong size.
    if (region.empty() || region.x < 0 || region.y < 0 || cut.width() != region.w ||
        cut.height() != region.h) {
        engine::Log::error(
            engine::Text::format("Atlas: the image of owner %d holds no region (%d, %d, %d, %d)",
                                 owner, region.x, region.y, region.w, region.h));
        if (owned.empty()) _cache.erase(owner);
        return nullptr;
    }
    if (cut.format() != engine::PixelFormat::RGBA8) cut = cut.converted(engine::PixelFormat::RGBA8);

    auto made = std::make_shared<AtlasPiece>();
    if (AtlasPages::fits(region.w, region.h)) {
        // take may have opened a new page, so its texture has to exist before draw_into indexes
        // it.
        const AtlasPages::Slot slot = _pages->take(region.w, region.h);
        open_pages_up_to(_pages->page_count());
        draw_into(slot, cut);
        made->texture = _page_textures[size_t(slot.page)];
        made->region = engine::RectF{float(slot.rect.x), float(slot.rect.y), float(slot.rect.w),
                                     float(slot.rect.h)};
        made->page = slot.page;
        // A piece can outlive the atlas; the weak pointer then makes the return of its slot do
        // nothing, while the shared texture stays valid.
        std::weak_ptr<AtlasPages> pages = _pages;
        made->give_back = [pages, slot] {
            if (auto alive = pages.lock()) alive->give_back(slot);
        };
    } else {
        // Too large for a page: the piece owns the whole texture and has no slot to return.
        made->texture = std::shared_ptr<engine::Texture>(engine::Texture::from_image(std::move(cut)));
        made->region = engine::RectF{0, 0, float(region.w), float(region.h)};
    }
    Piece result = made;
    owned.emplace(key_of(region), result);
    return result;
}
