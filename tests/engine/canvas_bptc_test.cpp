// Textures sent to the GPU as BPTC blocks: the GL's own decoding must give exactly the
// picture that our decoder gives, since the CPU copy is what read-backs and tests see.
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "engine/bc7.h"
#include "engine/canvas.h"
#include "engine/canvas_renderer.h"
#include "engine/random.h"

using namespace engine;
using test_display::open_offscreen;
using test_display::show;

namespace {

// Sent as blocks (where the GL reads them) or decoded for the upload, the picture is our
// decoder's, and decoding for the upload keeps no CPU copy of the picture.
TEST(CanvasBptc, TheGpuDecodesOurBlocksLikeOurDecoder) {
    auto d = open_offscreen(32, 32);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->sends_bptc_blocks(),
              d->reads_bptc() && !CanvasRenderer::is_software_gl(d->gl_renderer()));
    for (bool blocks : {false, true}) {
        if (blocks && !d->reads_bptc()) continue;
        SCOPED_TRACE(blocks ? "sent compressed" : "sent as RGBA8");
        d->send_bptc_blocks(blocks);
        Image pic = Image::make(32, 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                pic.set_pixel(x, y,
                              Color{uint8_t(x * 8), uint8_t((x * y) & 255), uint8_t(y * 8), 255});
        std::string problem;
        auto tex = Texture::from_blocks(Bc7::encode(pic), 32, 32, &problem);
        ASSERT_TRUE(tex) << problem;
        ASSERT_FALSE(tex->blocks().empty());
        d->canvas().root().add_child().whole_texture(
            *tex, {0, 0, 32, 32}, Color{255, 255, 255, 255}, TextureFilter::NEAREST);
        Image shot = d->screenshot();
        EXPECT_FALSE(tex->has_picture());  // the CPU copy is made only when read
        int off = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (!test_display::near(shot.pixel(x, y), tex->image().pixel(x, y), 0)) {
                    if (off++ < 4)
                        ADD_FAILURE() << x << "," << y << ": " << show(shot.pixel(x, y)) << " not "
                                      << show(tex->image().pixel(x, y));
                }
        EXPECT_EQ(off, 0);

        // A change of the picture drops the blocks and sends the new pixels.
        tex->update(Image::make(4, 4, PixelFormat::RGBA8, Color{0, 0, 255, 255}), 0, 0);
        EXPECT_TRUE(tex->blocks().empty());
        shot = d->screenshot();
        EXPECT_PIXEL(shot, 1, 1, (Color{0, 0, 255, 255}));
        EXPECT_PIXEL(shot, 20, 20, tex->image().pixel(20, 20));
        d->canvas().root().remove_children();
    }
}

TEST(CanvasBptc, EveryShapeAndModeWeReadDecodesLikeTheGpu) {
    // Random blocks of every mode the decoder reads, every two-subset shape among them: the
    // GL's decoding is the reference for our tables of shapes and anchors.
    constexpr int COLUMNS = 64, ROWS = 4;  // one row of blocks a mode
    auto d = open_offscreen(COLUMNS * 4, ROWS * 4);
    ASSERT_TRUE(d);
    SeededRandom random(99);
    std::vector<uint8_t> blocks(size_t(COLUMNS) * ROWS * 16);
    const int modes[ROWS] = {1, 4, 5, 6};
    for (int row = 0; row < ROWS; ++row) {
        for (int column = 0; column < COLUMNS; ++column) {
            uint8_t* b = blocks.data() + (size_t(row) * COLUMNS + column) * 16;
            for (int i = 0; i < 16; ++i) b[i] = uint8_t(random.next_u32());
            int mode = modes[row];
            b[0] = uint8_t((b[0] & ~((2u << mode) - 1)) | (1u << mode));
            if (mode == 1) b[0] = uint8_t((b[0] & 0x03) | (column << 2));  // shape = column
        }
    }
    std::string problem;
    auto tex = Texture::from_blocks(blocks, COLUMNS * 4, ROWS * 4, &problem);
    ASSERT_TRUE(tex) << problem;
    if (!d->reads_bptc()) GTEST_SKIP() << "this GL does not read BPTC";
    d->send_bptc_blocks(true);  // the GL's own decoding is what is checked
    CanvasItem& item = d->canvas().root().add_child();
    item.set_blend(BlendMode::REPLACE);
    item.whole_texture(*tex, {0, 0, COLUMNS * 4.0f, ROWS * 4.0f}, Color{255, 255, 255, 255},
                       TextureFilter::NEAREST);
    Image shot = d->screenshot();
    // The GL took the blocks: no CPU copy was decoded for the drawing; reading makes it.
    EXPECT_FALSE(tex->has_picture());
    ASSERT_EQ(tex->image().width(), COLUMNS * 4);
    int off = 0;
    for (int y = 0; y < ROWS * 4; ++y)
        for (int x = 0; x < COLUMNS * 4; ++x) {
            Color want = tex->image().pixel(x, y);
            Color got = shot.pixel(x, y);
            // The screenshot keeps colours times alpha: compare them so.
            auto times_alpha = [](Color c) {
                auto m = [&](uint8_t v) { return uint8_t((v * c.a + 127) / 255); };
                return Color{m(c.r), m(c.g), m(c.b), c.a};
            };
            bool same = test_display::near(times_alpha(got), times_alpha(want), 1);
            if (!same && off++ < 4)
                ADD_FAILURE() << "mode " << modes[y / 4] << " block " << x / 4 << " pixel " << x % 4
                              << "," << y % 4 << ": " << show(got) << " not " << show(want);
        }
    EXPECT_EQ(off, 0);
    d->canvas().root().remove_children();
}

TEST(CanvasBptc, SoftwareGlsAreToldByTheirRendererName) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanvasRenderer::is_software_gl(c.renderer), c.software) << c.renderer;
}

TEST(CanvasBptc, BlocksThatDoNotDecodeMakeNoTexture) {
    std::string problem;
    EXPECT_FALSE(Texture::from_blocks(std::vector<uint8_t>(15), 4, 4, &problem));
    EXPECT_FALSE(problem.empty());
}

}  // namespace
