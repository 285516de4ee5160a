#pragma once
// Sprite sheets that are not held in memory until a frame of them is needed. A LazySheet gives
// its frames as sprite atlas pieces and reads its picture again after it was dropped; a
// LazyTexture does the same for one whole texture without the atlas. Their holders sweep them
// (release_if_unused) to drop what was not asked for lately. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "content/sprite_atlas.h"
#include "engine/clock.h"
#include "engine/image.h"
#include "engine/texture.h"

class LazySheet {
public:
    // A sheet whose picture (width x height px) was read from `path`; only the path and the
    // size are kept.
    LazySheet(SpriteAtlas& atlas, std::string path, int width, int height,
              const engine::Clock& clock = engine::Clock::system());
    ~LazySheet();
    LazySheet(const LazySheet&) = delete;
    LazySheet& operator=(const LazySheet&) = delete;

    // Reads the picture's header to learn its size; nothing (and *problem set) when it does not
    // load.
    static std::unique_ptr<LazySheet> open(SpriteAtlas& atlas, const std::string& path,
                                           std::string* problem,
                                           const engine::Clock& clock = engine::Clock::system());

    // The frame (a rectangle of the sheet) as an atlas piece; nothing when it cannot be had.
    SpriteAtlas::Piece piece(const engine::Rect& frame);
    // Drops the held picture and the owner's pieces when the last frame was asked for before
    // `before_msec`; pieces already handed out stay drawable while held.
    void release_if_unused(int64_t before_msec);
    bool is_loaded() const { return !_picture.empty(); }

    const std::string& path() const { return _path; }
    int width() const { return _width; }
    int height() const { return _height; }
    int64_t used_msec() const { return _used_msec; }
    int64_t owner() const { return _owner; }

private:
    const engine::Image* held_picture();  // null when it cannot be read

    SpriteAtlas* _atlas;
    const engine::Clock* _clock;
    std::string _path;
    int _width = 0;
    int _height = 0;
    int64_t _owner = 0;
    int64_t _used_msec = 0;
    engine::Image _picture;
};

class LazyTexture {
public:
    explicit LazyTexture(std::string path, const engine::Clock& clock = engine::Clock::system());

    // The texture, read from the path when none is held; null when it cannot be read (logged).
    std::shared_ptr<engine::Texture> texture();
    void release_if_unused(int64_t before_msec);
    bool is_loaded() const { return _texture != nullptr; }
    const std::string& path() const { return _path; }
    int64_t used_msec() const { return _used_msec; }

private:
    const engine::Clock* _clock;
    std::string _path;
    int64_t _used_msec = 0;
    std::shared_ptr<engine::Texture> _texture;
};
