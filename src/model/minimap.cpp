/*
 * Keeps seen tiles in blocks found by their corner, and reads and writes those blocks as a file. A
 * tile becomes a packed integer through entry_of, is gathered in Writes and reaches the store
 * through put, either as plain pairs or as runs prepared by pack. corner_of and byte_of together
 * turn a position into a block and an offset, and both writing and lookup rely on them. Revisions
 * of the store and of its blocks rise on terrain changes, so flags or speed alone leave them as
 * they were.
 */
#include "model/minimap.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/compression.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/text.h"
#include "model/step_duration.h"
#include "model/tile.h"

namespace {

// Signature 4, record offset 2, version 2 and one more 4-byte field. Checking this size first
// keeps the fixed header reads in load_file within the bytes.
constexpr size_t HEADER_MIN_BYTES = 12;
constexpr size_t RECORD_HEAD_BYTES = 5;  // x, y, z

// The % operator keeps the sign of v, so -1 % 64 is -1; adding m and reducing again gives 63.
int floor_mod(int v, int m) {
    return ((v % m) + m) % m;
}

// Low byte first. The cast through uint8_t stops a signed char from spreading its sign into the
// upper bits. The caller checks that both bytes exist.
uint32_t read_u16(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}

uint32_t read_u32(std::string_view b, size_t at) {
    return read_u16(b, at) | read_u16(b, at + 2) << 16;
}

void put_u16(std::string& out, uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void put_u32(std::string& out, uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entries and blocks

Minimap::Block::Block() {
    for (size_t i = 0; i < tiles.size(); i += TILE_BYTES) {
        tiles[i] = uint8_t(NULL_FLAGS);
        tiles[i + 1] = uint8_t(NULL_TERRAIN);
        tiles[i + 2] = uint8_t(NULL_SPEED);
    }
}

bool Minimap::Block::put(const std::vector<std::pair<int, int>>& pairs) {
    bool changed = false;
    uint8_t* const data = tiles.data();
    for (const auto& [offset, entry] : pairs) {
        // The last offset that leaves room for three bytes is 12285; pairs outside the block are
        // skipped.
        if (offset < 0 || offset > BLOCK_BYTES - TILE_BYTES) continue;
        uint8_t* const at = data + offset;
        const uint8_t terrain = uint8_t((entry >> 8) & 0xFF);
        // Gathered over all pairs and measured against the byte held at that moment, so a terrain
        // changed and then changed back in one list still counts.
        changed |= at[1] != terrain;
        at[0] = uint8_t(entry & 0xFF);
        at[1] = terrain;
        at[2] = uint8_t((entry >> 16) & 0xFF);
    }
    was_seen = true;
    if (changed) revision++;
    return changed;
}

void Minimap::Writes::add(const Position& position, int entry) {
    // A missing tile is not dropped here: entry_of gives it the two blocking flags, which differ
    // from the unseen entry, so it overwrites what was remembered.
    if (entry == UNSEEN_ENTRY) return;
    by_block[corner_of(position)].emplace_back(byte_of(position), entry);
}

void Minimap::Writes::pack() {
    for (auto& [corner, pairs] : by_block) {
        // The sort must be stable: writes to one offset stay in the order added, so skipping all
        // but the last of them below keeps the latest.
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        Packed block;
        block.corner = corner;
        block.bytes.reserve(pairs.size() * TILE_BYTES);
        for (size_t i = 0; i < pairs.size(); i++) {
            const auto& [offset, entry] = pairs[i];
            if (i + 1 < pairs.size() && pairs[i + 1].first == offset) continue;  // written again
            if (offset < 0 || offset > BLOCK_BYTES - TILE_BYTES) continue;
            Run* run = block.runs.empty() ? nullptr : &block.runs.back();
            // A run grows only while entries touch. One at offset 0 with 2 entries ends at 6, so
            // offset 6 extends it and offset 9 would start another.
            if (!run || run->offset + run->count * TILE_BYTES != offset) {
                block.runs.push_back({offset, 0, block.bytes.size()});
                run = &block.runs.back();
            }
            run->count++;
            block.bytes.push_back(uint8_t(entry & 0xFF));
            block.bytes.push_back(uint8_t((entry >> 8) & 0xFF));
            block.bytes.push_back(uint8_t((entry >> 16) & 0xFF));
        }
        packed.push_back(std::move(block));
    }
    // Without this, put would apply the same writes a second time from the lists and size would
    // count them twice.
    by_block.clear();
}

// Repeated writes to one entry count separately until pack has merged them, so the number can fall
// after packing.
size_t Minimap::Writes::size() const {
    size_t n = 0;
    for (const auto& [corner, pairs] : by_block) n += pairs.size();
    for (const Packed& p : packed) {
        for (const Run& r : p.runs) n += size_t(r.count);
    }
    return n;
}

Position Minimap::corner_of(const Position& position) {
    // Rounds down on both sides of zero: x 130 gives 128 and x -1 gives -64. The floor is kept as
    // it is.
    return {position.x - floor_mod(position.x, BLOCK_SIZE),
            position.y - floor_mod(position.y, BLOCK_SIZE), position.z};
}

int Minimap::byte_of(const Position& position) {
    // Row first, then column: x 1, y 2 within a block is entry 2 * 64 + 1 = 129, at byte 387.
    return (floor_mod(position.y, BLOCK_SIZE) * BLOCK_SIZE + floor_mod(position.x, BLOCK_SIZE)) *
           TILE_BYTES;
}

int Minimap::entry_of(const Tile* tile) {
    if (!tile) return (NOT_WALKABLE | NOT_PATHABLE) | NULL_TERRAIN << 8 | NULL_SPEED << 16;
    int flags = WAS_SEEN;
    if (!tile->is_walkable(true)) flags |= NOT_WALKABLE;
    if (!tile->is_pathable()) flags |= NOT_PATHABLE;
    const int terrain = tile->minimap_terrain_byte() & 0xFF;
    // Speed is stored in units of ten, rounded up and capped to fit a byte: 150 becomes 15, 155
    // becomes 16, and 2541 or more becomes 255. Negative speeds count as 0.
    const int64_t ground = std::max<int64_t>(0, StepDuration::ground_speed_of(tile));
    const int64_t unit = int64_t(SPEED_UNIT);
    const int speed = int(std::min<int64_t>((ground + unit - 1) / unit, MAX_SPEED));
    return flags | terrain << 8 | speed << 16;
}

// ---------------------------------------------------------------------------------------------
// Store

const Minimap::Block* Minimap::block_at(const Position& corner) const {
    auto it = _blocks.find(corner);
    return it == _blocks.end() ? nullptr : it->second.get();
}

Minimap::Block& Minimap::_block(const Position& corner) {
    std::unique_ptr<Block>& slot = _blocks[corner];
    if (!slot) slot = std::make_unique<Block>();
    return *slot;
}

void Minimap::clean() {
    _blocks.clear();
    // The store's revision goes on rising instead of restarting, so a reader comparing it notices
    // that the blocks are gone.
    revision++;
}

Minimap::Entry Minimap::get_tile(const Position& position) const {
    const Block* block = block_at(corner_of(position));
    if (!block) return {};
    const size_t at = size_t(byte_of(position));
    return {block->tiles[at], block->tiles[at + 1], block->tiles[at + 2]};
}

void Minimap::update_tile(const Position& position, const Tile* tile) {
    Writes one;
    one.add(position, entry_of(tile));
    put(one);
}

bool Minimap::_put_packed(Block& block, const Writes::Packed& packed) {
    bool changed = false;
    uint8_t* const data = block.tiles.data();
    const size_t size = packed.bytes.size();
    for (const Writes::Run& run : packed.runs) {
        const size_t bytes = size_t(run.count) * TILE_BYTES;
        // The test of run.at comes before size - run.at, which would otherwise wrap around as an
        // unsigned value. A run that fails is skipped whole and the others still apply.
        if (run.offset < 0 || run.count <= 0 || size_t(run.offset) + bytes > size_t(BLOCK_BYTES) ||
            run.at > size || bytes > size - run.at)
            continue;
        uint8_t* const at = data + run.offset;
        const uint8_t* const from = packed.bytes.data() + run.at;
        // Mostly the run holds what the block holds already: compared whole first, terrain byte
        // by terrain byte only when something differs.
        if (!changed && std::memcmp(at, from, bytes) != 0) {
            for (size_t i = 1; i < bytes && !changed; i += TILE_BYTES) changed = at[i] != from[i];
        }
        std::memcpy(at, from, bytes);
    }
    block.was_seen = true;
    if (changed) block.revision++;
    return changed;
}

void Minimap::put(const Writes& writes) {
    // Packed parts go first: pairs still in by_block were added after the last pack, so they must
    // win over packed entries for the same tile.
    for (const Writes::Packed& packed : writes.packed) {
        if (_put_packed(_block(packed.corner), packed)) revision++;
    }
    for (const auto& [corner, pairs] : writes.by_block) {
        if (_block(corner).put(pairs)) revision++;
    }
}

// ---------------------------------------------------------------------------------------------
// File

Minimap::FileResult Minimap::load_file(const std::string& path) {
    FileResult result;
    const engine::FileRead read = engine::Files::read_all(path);
    if (!read.ok) {
        result.error = FileResult::Error::CANNOT_OPEN;
        result.text = read.error;
        return result;
    }
    const std::string_view bytes = read.bytes;
    if (bytes.size() < HEADER_MIN_BYTES || read_u32(bytes, 0) != FILE_SIGNATURE ||
        read_u16(bytes, 6) != uint32_t(FILE_VERSION)) {
        result.error = FileResult::Error::UNRECOGNISED;
        result.text = "not a minimap file of version 2";
        return result;
    }
    // The header says where the records start, so a description of another length is stepped over.
    size_t at = read_u16(bytes, 4);
    std::string why;
    bool ended = false;
    while (at + RECORD_HEAD_BYTES <= bytes.size()) {
        const int x = int(read_u16(bytes, at));
        const int y = int(read_u16(bytes, at + 2));
        const int z = uint8_t(bytes[at + 4]);
        // Tested before the floor check, which would reject the end record because its z of 255 is
        // above MAX_Z.
        if (x == END_XY && y == END_XY && z == END_Z) {
            ended = true;
            break;
        }
        if (z > MAX_Z) {
            why = engine::Text::format("a block on floor %d", z);
            break;
        }
        // The length and the data must both be there before they are read.
        if (at + RECORD_HEAD_BYTES + 2 > bytes.size()) {
            why = "a block without its length";
            break;
        }
        const size_t length = read_u16(bytes, at + RECORD_HEAD_BYTES);
        const size_t data_at = at + RECORD_HEAD_BYTES + 2;
        if (data_at + length > bytes.size()) {
            why = engine::Text::format("a block of %d bytes with %d left", int64_t(length),
                                       int64_t(bytes.size() - data_at));
            break;
        }
        const engine::Unpacked tiles =
            engine::Deflate::inflate(bytes.substr(data_at, length), size_t(BLOCK_BYTES));
        // The copy below writes as many bytes as were unpacked, so only an exact block may pass;
        // this also keeps a bad record from changing the store.
        if (!tiles.ok() || tiles.bytes.size() != size_t(BLOCK_BYTES)) {
            why = tiles.ok() ? engine::Text::format("a block of %d tile bytes",
                                                    int64_t(tiles.bytes.size()))
                             : "a block that does not unpack to 12288 tile bytes";
            break;
        }
        // The corner is rounded to the block grid, and a block already held there is overwritten
        // whole, not merged.
        Block& block = _block(corner_of(Position(x, y, z)));
        std::copy(tiles.bytes.begin(), tiles.bytes.end(), block.tiles.begin());
        block.was_seen = true;
        block.revision++;
        revision++;
        result.blocks++;
        at = data_at + length;
    }
    if (!ended) {
        // No reason was set, so the loop ran out with fewer than five bytes left for another
        // record head.
        if (why.empty()) why = "the file ends without its end record";
        result.stopped_early = true;
        result.stopped_at = int64_t(at);
        engine::Log::warning(engine::Text::format(
            "Minimap: %s stopped early at byte %d (%s); the %d blocks before it are kept", path,
            int64_t(at), why, result.blocks));
    }
    return result;
}

Minimap::FileResult Minimap::save_file(const std::string& path) const {
    FileResult result;
    std::string out;
    put_u32(out, FILE_SIGNATURE);
    // Holds the place of the record offset, which is known only once the description is written.
    // With its 8 bytes the header is 22 long, so bytes 4 and 5 become 22 and 0.
    put_u16(out, 0);
    put_u16(out, uint32_t(FILE_VERSION));
    put_u32(out, 0);
    put_u16(out, uint32_t(FILE_DESCRIPTION.size()));
    out.append(reinterpret_cast<const char*>(FILE_DESCRIPTION.data()), FILE_DESCRIPTION.size());
    const uint32_t first = uint32_t(out.size());
    out[4] = char(first & 0xFF);
    out[5] = char(first >> 8);
    for (const auto& [corner, block] : _blocks) {
        if (!block->was_seen) continue;
        // A corner that the record cannot hold is left out rather than written wrapped.
        if (corner.x < 0 || corner.x > 0xFFFF || corner.y < 0 || corner.y > 0xFFFF ||
            corner.z < 0 || corner.z > MAX_Z)
            continue;
        const std::string packed = engine::Deflate::compress(std::string_view(
            reinterpret_cast<const char*>(block->tiles.data()), block->tiles.size()));
        // The record's length field has 16 bits, so a longer block is left out.
        if (packed.size() > 0xFFFF) continue;
        put_u16(out, uint32_t(corner.x));
        put_u16(out, uint32_t(corner.y));
        out.push_back(char(corner.z));
        put_u16(out, uint32_t(packed.size()));
        out += packed;
        result.blocks++;
    }
    // load_file needs this record to tell a complete file from one that broke off.
    put_u16(out, uint32_t(END_XY));
    put_u16(out, uint32_t(END_XY));
    out.push_back(char(END_Z));
    const std::string problem = engine::Files::write_atomic(path, out);
    // After a failed write, blocks still holds the number of blocks packed, so callers must look
    // at the error.
    if (!problem.empty()) {
        result.error = FileResult::Error::CANNOT_WRITE;
        result.text = problem;
    }
    return result;
}
