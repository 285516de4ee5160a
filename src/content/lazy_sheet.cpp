#include "content/lazy_sheet.h"

#include "engine/log.h"
#include "engine/png.h"
#include "engine/text.h"

LazySheet::LazySheet(SpriteAtlas& atlas, std::string path, int width, int height,
                     const engine::Clock& clock)
    : _atlas(&atlas),
      _clock(&clock),
      _path(std::move(path)),
      _width(width),
      _height(height),
      _owner(atlas.new_owner()) {}

LazySheet::~LazySheet() { _atlas->release(_owner); }

std::unique_ptr<LazySheet> LazySheet::open(SpriteAtlas& atlas, const std::string& path,
                                           std::string* problem, const engine::Clock& clock) {
    const engine::PngRows read = engine::Png::load_rows(path, {});
    if (!read.ok()) {
        if (problem) *problem = read.error;
        return nullptr;
    }
    return std::make_unique<LazySheet>(atlas, path, read.width, read.height, clock);
}

const engine::Image* LazySheet::held_picture() {
    if (_picture.empty()) {
        engine::PngResult read = engine::Png::load(_path);
        if (!read.ok()) {
            engine::Log::error(engine::Text::format("LazySheet: %s can no longer be read", _path));
            return nullptr;
        }
        // The frames were checked against the picture it was made from: one of another size
        // now would hand out frames that are not there.
        if (read.image.width() != _width || read.image.height() != _height) {
            engine::Log::error(engine::Text::format(
                "LazySheet: %s is now %d x %d px, not the %d x %d it was made from", _path,
                read.image.width(), read.image.height(), _width, _height));
            return nullptr;
        }
        _picture = std::move(read.image);
    }
    return &_picture;
}

SpriteAtlas::Piece LazySheet::piece(const engine::Rect& frame) {
    _used_msec = _clock->now_msec();
    return _atlas->piece(_owner, frame, [this](const engine::Rect& cut) {
        const engine::Image* picture = held_picture();
        return picture ? picture->cropped(cut) : engine::Image();
    });
}

void LazySheet::release_if_unused(int64_t before_msec) {
    if (_picture.empty() || _used_msec >= before_msec) return;
    _picture = engine::Image();
    _atlas->release(_owner);
}

LazyTexture::LazyTexture(std::string path, const engine::Clock& clock)
    : _clock(&clock), _path(std::move(path)) {}

std::shared_ptr<engine::Texture> LazyTexture::texture() {
    _used_msec = _clock->now_msec();
    if (!_texture) {
        engine::PngResult read = engine::Png::load(_path);
        if (!read.ok()) {
            engine::Log::error(
                engine::Text::format("LazyTexture: %s can no longer be read", _path));
            return nullptr;
        }
        _texture = std::shared_ptr<engine::Texture>(engine::Texture::from_image(std::move(read.image)));
    }
    return _texture;
}

void LazyTexture::release_if_unused(int64_t before_msec) {
    if (_texture && _used_msec < before_msec) _texture.reset();
}
