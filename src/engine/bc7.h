#pragma once
// Block compression of RGBA8 pictures in the BPTC (BC7) format: 4 x 4 pixel blocks of 16 bytes,
// rows of blocks top to bottom. The encoder writes single-subset blocks with 4-bit indices and
// 8-bit endpoints that share one low bit per endpoint (mode 6), found from the block's principal
// axis and refined by least squares; opaque blocks stay exactly opaque, and opaque blocks that
// one line of colours fits badly take two subsets of 3-bit indices (mode 1). The decoder reads
// modes 1, 4, 5 and 6, which is every block the encoder writes; blocks of the other
// modes are reported, never guessed.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/image.h"

namespace engine {

class WorkerPool;

class Bc7 {
public:
    static constexpr int BLOCK_BYTES = 16;

    // The bytes of the blocks of a w x h picture: the sides are rounded up to whole blocks.
    static size_t size_of(int w, int h);

    // The blocks of an RGBA8 picture (a grey picture is converted first). Pixels outside the
    // picture in the last row or column of blocks repeat its edge. Empty for an empty picture.
    // With a pool, bands of block rows are encoded on its workers and this call waits for
    // them (the bytes are the same either way).
    static std::vector<uint8_t> encode(const Image& picture, WorkerPool* pool = nullptr);

    // The w x h picture of `blocks`; empty, with `problem` set, when the sizes do not match or a
    // block uses a mode this decoder does not read.
    static Image decode(const uint8_t* blocks, size_t size, int w, int h, std::string* problem);

    // One block: 16 RGBA8 pixels in rows, in and out.
    static void encode_block(const Color pixels[16], uint8_t out[BLOCK_BYTES]);
    static bool decode_block(const uint8_t in[BLOCK_BYTES], Color pixels[16]);

    // Peak signal-to-noise ratio in dB over the colours, times their alpha, of two same-sized
    // pictures (alpha too when `with_alpha`); 99 when they are equal, 0 when the sizes differ.
    static double psnr(const Image& a, const Image& b, bool with_alpha = false);
};

}  // namespace engine
