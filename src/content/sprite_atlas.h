#pragma once
// The face of the shared sprite atlas that content code sees. The atlas itself (pages, slot
// allocator) stands among the views; catalogs below them hold sheets that ask it for pieces
// through this interface, wired once at start-up. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/texture.h"

// One picture placed for drawing: the texture to draw from and the picture's area in it. Shared
// by reference between the atlas's cache and its users; when the last holder lets go, the slot
// it occupies goes back to the atlas (a picture of its own has no slot).
struct AtlasPiece {
    std::shared_ptr<engine::Texture> texture;  // the page, or a texture of the picture's own
    engine::RectF region;                      // the picture's area in `texture`, in px
    int page = -1;                             // the page index; -1 for a texture of its own
    std::function<void()> give_back;           // returns the slot; empty without one

    AtlasPiece() = default;
    AtlasPiece(const AtlasPiece&) = delete;
    AtlasPiece& operator=(const AtlasPiece&) = delete;
    ~AtlasPiece() {
        if (give_back) give_back();
    }
};

class SpriteAtlas {
public:
    using Piece = std::shared_ptr<const AtlasPiece>;
    // The pixels of a region of the source picture, cut by its holder (so no copy of the whole
    // picture is made for a piece); empty when unreadable, smaller when the region leaves it.
    using Read = std::function<engine::Image(const engine::Rect& region)>;

    virtual ~SpriteAtlas() = default;
    // The cached piece of (owner, region), or a new one cut from what `read` gives; nothing
    // when asked off the main thread or when the picture cannot be read (both logged).
    virtual Piece piece(int64_t owner, const engine::Rect& region, const Read& read) = 0;
    virtual bool has_piece(int64_t owner, const engine::Rect& region) const = 0;
    // Forgets every piece of the owner; pieces already handed out stay drawable while held.
    virtual void release(int64_t owner) = 0;
    virtual int page_count() const = 0;
    // A fresh owner number, for each object that holds a source picture.
    virtual int64_t new_owner() = 0;
};
