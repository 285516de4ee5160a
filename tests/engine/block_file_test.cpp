// Block files: a block comes back as it was written, aligned for use in place; a truncated,
// damaged, foreign or oversized file is refused with a problem that names it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "engine/block_file.h"
#include "engine/files.h"
#include "temp_dir.h"

using engine::BlockFile;
using engine::BlockRead;

TEST(BlockFile, ReadsBackWhatItWroteAndRefusesWhatWasSpoiled) {
    TempDir dir;
    const std::string path = dir.file("cache.bin");
    std::string block;
    // The shifted term keeps the pattern from repeating every 256 bytes: byte 0 is 0 and byte 256
    // is 32. Bytes 0 and 64 differ as well (0 and 72), so the word swap below really changes the
    // file.
    for (int i = 0; i < 1000; i++) block.push_back(char(i * 37 + (i >> 3)));
    ASSERT_EQ(engine::Files::write_atomic(path, BlockFile::encode(block)), "");

    // The limit is inclusive: a block of exactly the allowed size is read, while the limit of 0
    // below refuses it.
    BlockRead ok = BlockFile::read(path, block.size());
    ASSERT_TRUE(ok.ok()) << ok.problem;
    EXPECT_EQ(ok.block(), block);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ok.block().data()) % 16, 0u);
    EXPECT_TRUE(BlockFile::read(path, 0).status == BlockRead::Status::TOO_LARGE);
    EXPECT_EQ(BlockFile::read(dir.file("none.bin"), 1 << 20).status, BlockRead::Status::MISSING);

    using S = BlockRead::Status;
    struct Case {
        const char* what;
        S status;
        std::function<void(std::string&)> spoil;
    } cases[] = {
        {"cut short", S::DAMAGED, [](std::string& f) { f.resize(f.size() - 1); }},
        {"a byte more", S::DAMAGED, [](std::string& f) { f.push_back('x'); }},
        {"a flipped bit", S::DAMAGED, [](std::string& f) { f[BlockFile::HEAD_BYTES + 500] ^= 4; }},
        {"a flipped bit in the tail", S::DAMAGED, [](std::string& f) { f.back() ^= 1; }},
        {"two words swapped", S::DAMAGED,
         [](std::string& f) {
             // Exchanges bytes 0 to 7 of the block with 64 to 71. The same bytes remain in another
             // order, so a plain sum would not notice.
             for (int i = 0; i < 8; i++) std::swap(f[BlockFile::HEAD_BYTES + i], f[BlockFile::HEAD_BYTES + 64 + i]);
         }},
        {"no head", S::FOREIGN, [](std::string& f) { f.resize(10); }},
        {"another mark", S::FOREIGN, [](std::string& f) { f[0] = 'X'; }},
        {"another version", S::FOREIGN, [](std::string& f) { f[4] = 9; }},
        {"a forged length", S::TOO_LARGE, [](std::string& f) { f[15] = 0x7f; }},
    };
    const std::string good = BlockFile::encode(block);
    for (const Case& c : cases) {
        // Each case spoils its own copy, so damage does not add up from one case to the next.
        std::string file = good;
        c.spoil(file);
        // The limit of 1048576 is far above the 1000 bytes of the block, so only the forged length
        // can exceed it.
        BlockRead r = BlockFile::decode(engine::ByteBuffer(file), 1 << 20, "cache.bin");
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_NE(r.problem.find("cache.bin"), std::string::npos) << c.what;
    }
    // An empty block is a block.
    BlockRead empty = BlockFile::decode(engine::ByteBuffer(BlockFile::encode("")), 0, "e");
    // Zero bytes fit a limit of zero, so emptiness alone must not be reported as a problem.
    EXPECT_TRUE(empty.ok()) << empty.problem;
    EXPECT_TRUE(empty.block().empty());
}
