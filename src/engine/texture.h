#pragma once
// Textures for the canvas. A Texture keeps its picture on the CPU (an Image, which code may read
// back at any time) and the renderer mirrors it on the GPU lazily: it is uploaded when first
// drawn, and update() sends only the changed rectangle. A texture made from BPTC blocks keeps
// the blocks and decodes its picture only when it is first read (the GL takes the blocks). A render
// target's texture has no CPU picture; its pixels live on the GPU only (read them with
// RenderTarget::read_back). Sampling, nearest or linear, is chosen per draw, not per texture.
// Textures may outlive or predecease the renderer in either order.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/image.h"

namespace engine {

class RenderTarget;
struct GlGarbage;

enum class TextureFilter { NEAREST, LINEAR };

// How a grey picture reads: as an opaque grey, or as coverage (white with that alpha).
enum class GreyAs { COLOR, COVERAGE };

// GL object names owned on behalf of the renderer; given back to it when dropped.
struct GpuObjects {
    uint32_t texture = 0;
    uint32_t framebuffer = 0;
    uint32_t vertex_array = 0;
    uint32_t buffer = 0;
    uint32_t program = 0;
    uint32_t query = 0;
    int64_t drawn_frame = -1;  // the renderer's frame that last drew into `framebuffer`
    size_t buffer_bytes = 0;
    int width = 0;  // the size of the GPU storage of `texture`
    int height = 0;
    int64_t texture_held = 0;  // bytes of `texture` and of the rest in the GPU tally
    int64_t other_held = 0;
    std::weak_ptr<GlGarbage> garbage;
    GpuObjects() = default;
    GpuObjects(const GpuObjects&) = delete;
    GpuObjects& operator=(const GpuObjects&) = delete;
    ~GpuObjects();
};

class Texture {
public:
    // An empty image gives a 1 x 1 transparent texture, so a texture is never without pixels.
    static std::unique_ptr<Texture> from_image(Image image, GreyAs grey = GreyAs::COLOR);
    // A w x h texture from BPTC blocks (see Bc7): the blocks are kept, so the renderer can
    // upload them as they are where the GL reads BPTC, and the CPU copy is decoded from them
    // when image() is first asked. Null, with `problem` set, when the blocks do not decode.
    static std::unique_ptr<Texture> from_blocks(std::vector<uint8_t> blocks, int w, int h,
                                                std::string* problem);

    int width() const { return _width; }
    int height() const { return _height; }
    const Image& image() const;  // empty for a render target's texture; main thread only
    PixelFormat format() const { return _blocks.empty() ? _image.format() : PixelFormat::RGBA8; }
    bool has_picture() const { return !_image.empty(); }  // the CPU copy is decoded
    GreyAs grey_as() const { return _grey; }
    bool premultiplied() const { return _target != nullptr; }  // render targets hold premultiplied
    RenderTarget* target() const { return _target; }           // the target that draws it, or null
    uint64_t version() const { return _version; }              // changes with every update

    // Copies `part` into the picture at (x, y) (clipped; converted to this format) and marks
    // for upload the part of that rectangle whose px it changed.
    void update(const Image& part, int x, int y);
    // Replaces the whole picture, size and format included (render targets: ignored).
    void replace(Image image);
    Rect pending_rect() const { return _pending; }  // what the next upload must send
    // The BPTC blocks of the whole picture, or empty; any later change of the picture drops
    // them, so the GPU copy never differs from the CPU one.
    const std::vector<uint8_t>& blocks() const { return _blocks; }

    GpuObjects& gpu() { return _gpu; }  // for the renderer
    void uploaded() { _pending = {}; }  // for the renderer
    static std::unique_ptr<Texture> for_target(RenderTarget& target, int w, int h);
    void resize_target(int w, int h);  // for RenderTarget

private:
    struct Private {};

public:
    explicit Texture(Private) {}

private:
    Rect differing(const Image& part, int x, int y, const Rect& within) const;
    mutable Image _image;  // decoded from _blocks on first read while empty
    int _width = 0;
    int _height = 0;
    GreyAs _grey = GreyAs::COLOR;
    RenderTarget* _target = nullptr;
    uint64_t _version = 1;
    Rect _pending;
    std::vector<uint8_t> _blocks;
    GpuObjects _gpu;
};

}  // namespace engine
