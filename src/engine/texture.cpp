#include "engine/texture.h"

#include <utility>

#include "engine/bc7.h"
#include "engine/gl_calls.h"
#include "engine/gpu_tally.h"

namespace engine {

GpuObjects::~GpuObjects() {
    GpuTally::hold_texture(texture_held, 0);
    GpuTally::hold_other(other_held, 0);
    std::shared_ptr<GlGarbage> bin = garbage.lock();
    if (!bin) return;  // the renderer and its context are gone, and the names with them
    if (texture) bin->textures.push_back(texture);
    if (framebuffer) bin->framebuffers.push_back(framebuffer);
    if (vertex_array) bin->vertex_arrays.push_back(vertex_array);
    if (buffer) bin->buffers.push_back(buffer);
    if (program) bin->programs.push_back(program);
    if (query) bin->queries.push_back(query);
}

std::unique_ptr<Texture> Texture::from_image(Image image, GreyAs grey) {
    auto t = std::make_unique<Texture>(Private{});
    t->_grey = grey;
    t->replace(std::move(image));
    return t;
}

std::unique_ptr<Texture> Texture::from_blocks(std::vector<uint8_t> blocks, int w, int h,
                                              std::string* problem) {
    std::string why;
    Image picture = Bc7::decode(blocks.data(), blocks.size(), w, h, &why);
    if (picture.empty()) {
        if (problem) *problem = why;
        return nullptr;
    }
    auto t = from_image(std::move(picture));
    t->_blocks = std::move(blocks);
    t->_image = Image();  // decoded again if read: the blocks are what the GPU takes
    return t;
}

const Image& Texture::image() const {
    if (_image.empty() && !_blocks.empty()) {
        _image = Bc7::decode(_blocks.data(), _blocks.size(), _width, _height, nullptr);
        if (_image.empty()) _image = Image::make(_width, _height, PixelFormat::RGBA8);
    }
    return _image;
}

void Texture::update(const Image& part, int x, int y) {
    if (_target) return;
    image();  // the picture the part goes into
    Rect changed = Rect{x, y, part.width(), part.height()}.intersected(_image.rect());
    if (changed.empty()) return;
    if (!_blocks.empty()) {
        _blocks.clear();
        _pending = _image.rect();  // the GPU copy is sent again, uncompressed
        _gpu.width = 0;
    }
    _image.blit(part, x, y);
    _pending = _pending.united(changed);
    _version++;
}

void Texture::replace(Image image) {
    if (_target) return;
    if (image.empty()) image = Image::make(1, 1, image.format());
    _image = std::move(image);
    _blocks.clear();
    _width = _image.width();
    _height = _image.height();
    _pending = _image.rect();
    _version++;
}

std::unique_ptr<Texture> Texture::for_target(RenderTarget& target, int w, int h) {
    auto t = std::make_unique<Texture>(Private{});
    t->_target = &target;
    t->_width = w;
    t->_height = h;
    return t;
}

void Texture::resize_target(int w, int h) {
    _width = w;
    _height = h;
    _version++;
}

}  // namespace engine
