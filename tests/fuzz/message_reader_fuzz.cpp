// Fuzz target of the game message reader and the look-text reader: any bytes must end in op
// arrays or a problem text, never in a crash, an out-of-bounds read, a hang or unbounded memory.
//
// Input: one mode byte, then the payload. Mode bits 0-1: 0 a plain payload on a fresh context,
// 1 on a context centred on the surface, 2 on a context whose floor is the payload's first byte
// mod 16, 3 a sealed body opened with a fixed key. Mode bit 2: the payload is also read as a
// look text, as an item's and as a player's.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "../protocol/reference/incoming_fixture.h"
#include "content/item_catalog.h"
#include "protocol/reference/look_text.h"
#include "protocol/reference/message_reader.h"

namespace {

// The item types the corpus uses (ids 97 to 111): the reader tests' catalog, one of each kind
// of wire layout.
const ItemCatalog& catalog() {
    static const std::unique_ptr<ItemCatalog> CATALOG = incoming_fixture::catalog();
    return *CATALOG;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int mode = data[0];
    std::vector<uint8_t> payload(data + 1, data + size);
    ReferenceMessageReader::DecodeContext context;
    if ((mode & 3) == 1 || (mode & 3) == 2) {
        context.known = true;
        const int z = (mode & 3) == 2 && !payload.empty() ? payload[0] % 16 : 7;
        context.center = Position(1000, 1000, z);
    }
    ReferenceMessageReader::Decoded decoded;
    if ((mode & 3) == 3) {
        static const Xtea::Key KEY = {0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u};
        decoded = ReferenceMessageReader::read_sealed(payload, KEY, catalog(), context);
    } else {
        decoded = ReferenceMessageReader::read(payload, catalog(), context);
    }
    // Touch every op so that a dangling record would show.
    size_t fields = 0;
    for (const IncomingOp& op : decoded.ops) fields += size_t(op.field_count);
    if (fields > payload.size() * 3 + 3) __builtin_trap();  // each field costs at least a byte
    if (mode & 4) {
        const std::string_view text(reinterpret_cast<const char*>(payload.data()), payload.size());
        static const ReferenceLookText LOOK;
        ItemType type;
        type.id = 100;
        static const ItemType ITEM_TYPE = type;
        const LookSubject item =
            LookSubject::of_item(std::make_shared<Item>(ITEM_TYPE), LookSubject::Place::GROUND);
        const LookSubject player = LookSubject::of_creature(std::make_shared<Creature>(5));
        (void)LOOK.read(text, item);
        (void)LOOK.read(text, player);
    }
    return 0;
}
