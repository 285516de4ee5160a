#pragma once
// The game model's memory of the world's tiles for the minimap and the map window: three bytes
// per tile position ever described or loaded (flags, terrain class, speed), in blocks of 64 x 64
// tiles of one floor. The store is used on the main thread; entry_of and Writes may be used on
// worker tasks for tiles of their own, and the batch is put into the store on the main thread.
// Reading a minimap file never reads past its end and never unpacks a block beyond its size.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/position.h"

class Tile;

class Minimap {
public:
    static constexpr int BLOCK_SIZE = 64;  // tiles a side
    static constexpr int TILE_BYTES = 3;
    static constexpr int BLOCK_BYTES = BLOCK_SIZE * BLOCK_SIZE * TILE_BYTES;  // 12288
    static constexpr int NULL_FLAGS = 0;
    static constexpr int NULL_TERRAIN = 255;
    static constexpr int NULL_SPEED = 10;
    static constexpr double SPEED_UNIT = 10.0;
    static constexpr int MAX_SPEED = 255;
    static constexpr int MAX_Z = 15;
    static constexpr uint32_t FILE_SIGNATURE = 1296913487;  // the bytes 4F 54 4D 4D
    static constexpr int FILE_VERSION = 2;
    static constexpr std::array<uint8_t, 8> FILE_DESCRIPTION = {0x4F, 0x54, 0x4D, 0x4D,
                                                                0x20, 0x32, 0x2E, 0x30};
    static constexpr int END_XY = 65535;
    static constexpr int END_Z = 255;

    enum Flag : int { WAS_SEEN = 1, NOT_PATHABLE = 2, NOT_WALKABLE = 4, EMPTY = 8 };
    // An entry as one integer: flags | terrain << 8 | speed << 16.
    static constexpr int UNSEEN_ENTRY = NULL_FLAGS | NULL_TERRAIN << 8 | NULL_SPEED << 16;

    struct Entry {
        int flags = NULL_FLAGS;
        int terrain = NULL_TERRAIN;
        int speed = NULL_SPEED;
        bool operator==(const Entry&) const = default;
    };

    // 64 x 64 tiles of one floor, rows north to south, each entry 3 bytes (flags, terrain, speed).
    struct Block {
        Block();  // unseen everywhere
        std::array<uint8_t, BLOCK_BYTES> tiles;
        bool was_seen = false;
        int64_t revision = 0;  // raised when a terrain byte changes or the block is loaded
        // Writes (byte offset, entry) pairs in order; true when some terrain byte changed.
        bool put(const std::vector<std::pair<int, int>>& pairs);
    };

    // A batch of writes, grouped by block corner, each list in the order added. pack (on a
    // worker) turns the lists into runs of entries as the block lays them out, so that putting
    // them copies bytes.
    struct Writes {
        struct Run {
            int offset = 0;  // in the block
            int count = 0;   // entries, TILE_BYTES each
            size_t at = 0;   // in `bytes`
        };
        struct Packed {
            Position corner;
            std::vector<Run> runs;  // by offset, none overlapping
            std::vector<uint8_t> bytes;
        };
        std::map<Position, std::vector<std::pair<int, int>>> by_block;
        std::vector<Packed> packed;
        void add(const Position& position, int entry);  // the unseen entry is never recorded
        void pack();          // by_block into packed; of two writes to one entry the later stays
        size_t size() const;  // the entries written, in either form
    };

    // What reading or writing a file came to. `text` is the system's error text or a sentence.
    struct FileResult {
        enum class Error { NONE, CANNOT_OPEN, UNRECOGNISED, CANNOT_WRITE };
        Error error = Error::NONE;
        std::string text;
        int blocks = 0;              // blocks read or written
        bool stopped_early = false;  // reading: the records broke off before the end record
        int64_t stopped_at = -1;     // reading: the byte offset where they broke off
        bool ok() const { return error == Error::NONE; }
    };

    int64_t revision = 0;  // raised by clean, each loaded block and each changing batch part

    static Position corner_of(const Position& position);  // the corner of its block
    static int byte_of(const Position& position);         // the offset of its entry in its block
    static int entry_of(const Tile* tile);                // the entry for a tile (none: cleared)

    const Block* block_at(const Position& corner) const;  // nothing when never written
    const std::map<Position, std::unique_ptr<Block>>& blocks() const { return _blocks; }
    void clean();                                    // drops every block
    Entry get_tile(const Position& position) const;  // the unseen entry without a block
    void update_tile(const Position& position, const Tile* tile);  // writes entry_of(tile)
    void put(const Writes& writes);

    // Adds the blocks of a minimap file; answers success also when the records broke off (the
    // blocks read so far stay, and a warning names the file and the offset).
    FileResult load_file(const std::string& path);
    FileResult save_file(const std::string& path) const;  // every seen block, atomically

private:
    Block& _block(const Position& corner);                                // made when missing
    static bool _put_packed(Block& block, const Writes::Packed& packed);  // as Block::put

    std::map<Position, std::unique_ptr<Block>> _blocks;  // by corner
};
