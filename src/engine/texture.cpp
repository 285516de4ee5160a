/*
 * Keeps a texture's CPU picture, its optional compressed blocks and the rectangle awaiting upload
 * in step with each other. replace() and update() change the picture, drop blocks that no longer
 * match, extend or reset _pending and raise _version, while image() decodes the blocks on demand.
 * Textures made for a render target carry only a size here, and both changing methods ignore them.
 */
#include "engine/texture.h"

#include <cstring>
#include <utility>

#include "engine/bc7.h"
#include "engine/gl_calls.h"
#include "engine/gpu_tally.h"

namespace engine {

// Makes no GL call: the names are queued by kind in the shared bin. A name of 0 means that there
// is no such object.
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
    // Must follow from_image(), whose replace() clears _blocks. The size and pending rectangle set
    // there stay valid.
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
    // Called for its effect: it decodes the blocks if need be, so that _image has its real size
    // and pixels below.
    image();  // the picture the part goes into
    // A 10 x 10 part at (-4, 0) on a 64 x 64 picture leaves columns 0 to 5.
    Rect changed = Rect{x, y, part.width(), part.height()}.intersected(_image.rect());
    if (changed.empty()) return;
    if (!_blocks.empty()) {
        _blocks.clear();
        _pending = _image.rect();  // the GPU copy is sent again, uncompressed
        _gpu.width = 0;
    } else if (part.format() == _image.format()) {
        // differing() compares raw bytes, which means something only when both formats agree;
        // otherwise the whole clipped rectangle counts as changed.
        changed = differing(part, x, y, changed);  // px given again as they were are not sent
    }
    if (!changed.empty()) _image.blit(part, x, y);
    _pending = _pending.united(changed);
    _version++;
}

// The smallest rectangle of `within` (in this picture) where `part`, laid at (x, y), differs
// from the picture; empty where it is the same.
Rect Texture::differing(const Image& part, int x, int y, const Rect& within) const {
    const size_t n = size_t(_image.channels());
    // The bounds start inside out, so the first differing row sets them; if none differs they stay
    // so and the result is empty.
    int x0 = within.right(), x1 = within.x, y0 = within.bottom(), y1 = within.y;
    for (int row = within.y; row < within.bottom(); ++row) {
        const uint8_t* a = _image.row(row) + size_t(within.x) * n;
        const uint8_t* b = part.row(row - y) + size_t(within.x - x) * n;
        const size_t bytes = size_t(within.w) * n;
        if (std::memcmp(a, b, bytes) == 0) continue;
        // memcmp() found a difference, so both scans stop within the row without a bounds test.
        size_t first = 0, last = bytes;
        while (a[first] == b[first]) first++;
        while (a[last - 1] == b[last - 1]) last--;
        // Byte offsets become columns: with 4 channels, first = 9 and last = 14 give columns 2 and
        // 3.
        x0 = std::min(x0, within.x + int(first / n));
        x1 = std::max(x1, within.x + int((last - 1) / n) + 1);
        y0 = std::min(y0, row);
        y1 = row + 1;
    }
    return x1 > x0 && y1 > y0 ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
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

// Holds a plain pointer to the target, not ownership, and leaves _pending empty as there is no CPU
// picture to send.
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
