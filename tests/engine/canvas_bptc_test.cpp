// Textures sent to the GPU as BPTC blocks: the GL's own decoding must give exactly the
// picture that our decoder gives, since the CPU copy is what read-backs and tests see.
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "engine/bc7.h"
#include "engine/canvas.h"

using namespace engine;
using test_display::open_offscreen;
using test_display::show;

namespace {

TEST(CanvasBptc, TheGpuDecodesOurBlocksLikeOurDecoder) {
    auto d = open_offscreen(32, 32);
    ASSERT_TRUE(d);
    Image pic = Image::make(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            pic.set_pixel(x, y, Color{uint8_t(x * 8), uint8_t((x * y) & 255), uint8_t(y * 8), 255});
    std::string problem;
    auto tex = Texture::from_blocks(Bc7::encode(pic), 32, 32, &problem);
    ASSERT_TRUE(tex) << problem;
    ASSERT_FALSE(tex->blocks().empty());
    d->canvas().root().add_child().whole_texture(*tex, {0, 0, 32, 32}, Color{255, 255, 255, 255},
                                                 TextureFilter::NEAREST);
    Image shot = d->screenshot();
    int off = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (!test_display::near(shot.pixel(x, y), tex->image().pixel(x, y), 0)) {
                if (off++ < 4)
                    ADD_FAILURE() << x << "," << y << ": " << show(shot.pixel(x, y)) << " not "
                                  << show(tex->image().pixel(x, y));
            }
    EXPECT_EQ(off, 0) << (d->reads_bptc() ? "sent compressed" : "sent as RGBA8");

    // A change of the picture drops the blocks and sends the new pixels.
    tex->update(Image::make(4, 4, PixelFormat::RGBA8, Color{0, 0, 255, 255}), 0, 0);
    EXPECT_TRUE(tex->blocks().empty());
    shot = d->screenshot();
    EXPECT_PIXEL(shot, 1, 1, (Color{0, 0, 255, 255}));
    EXPECT_PIXEL(shot, 20, 20, tex->image().pixel(20, 20));
    d->canvas().root().remove_children();
}

TEST(CanvasBptc, BlocksThatDoNotDecodeMakeNoTexture) {
    std::string problem;
    EXPECT_FALSE(Texture::from_blocks(std::vector<uint8_t>(15), 4, 4, &problem));
    EXPECT_FALSE(problem.empty());
}

}  // namespace
