/*
 * Decodes a message body into a list of ops by reading an opcode byte, handing the bytes after it
 * to the part reader of the matching family, and repeating until the payload ends or an error
 * stops it. The parts share one input message, whose error flag is tested after every part, so a
 * reader can return early and leave its op half filled. Row and floor-change parts carry no
 * position of their own: they work from the centre in the DecodeContext, which a map part has to
 * set first. Bodies must therefore be decoded in order of arrival with the same context.
 */
#include "protocol/reference/message_reader.h"

#include <algorithm>

#include "engine/text.h"
#include "net/transport.h"
#include "protocol/reference/message_reader_parts.h"
#include "protocol/reference/wire_codes.h"

using engine::Text;

namespace {

using Codes = ReferenceCodes;
using Things = ReferenceThingReader;
using Reader = ReferenceMessageReader;

// The largest value 16 bits hold; centres derived by stepping are checked against it.
constexpr int MAX_COORDINATE = 65535;

// Writes two lower-case digits per byte with no separator, so the bytes 10 and 255 give "0aff".
// The end is clamped to the data, so asking for more bytes than are left gives a shorter text, and
// starting at the end gives an empty one.
std::string hex_preview(const std::vector<uint8_t>& data, size_t from, size_t count) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    const size_t end = std::min(data.size(), from + count);
    for (size_t i = from; i < end; i++) {
        out += DIGITS[data[i] >> 4];
        out += DIGITS[data[i] & 0xF];
    }
    return out;
}

}  // namespace

// The bodies and key are moved in and the context is copied, but the catalog is held by reference
// and must outlive the batch. Since run() moves only this copy of the context, the next batch has
// to be given the context this one ended with.
ReferenceMessageReader::Batch::Batch(std::vector<std::vector<uint8_t>> batch_bodies,
                                     Xtea::Key batch_key, const ItemCatalog& batch_catalog,
                                     DecodeContext batch_context)
    : bodies(std::move(batch_bodies)),
      key(std::move(batch_key)),
      catalog(batch_catalog),
      context(batch_context) {
}

// One context passes through all the bodies, so a row in the second body is placed from the centre
// the first one left. Results are appended, so a second run would add to the earlier ones.
void ReferenceMessageReader::Batch::run() {
    decoded.reserve(bodies.size());
    for (const std::vector<uint8_t>& body : bodies) {
        decoded.push_back(read_sealed(body, key, catalog, context));
    }
}

// A body that does not open yields no ops, only the reason in `discarded`, and the context stays
// as it was.
ReferenceMessageReader::Decoded ReferenceMessageReader::read_sealed(
    const std::vector<uint8_t>& body, const Xtea::Key& key, const ItemCatalog& catalog,
    DecodeContext& context) {
    if (key.empty()) return read(body, catalog, context);
    Transport::Opened opened = Transport::open_sealed(body, key);
    if (!opened.error.empty()) {
        Decoded decoded;
        decoded.discarded = std::move(opened.error);
        return decoded;
    }
    return read(std::move(opened.payload), catalog, context);
}

ReferenceMessageReader::Decoded ReferenceMessageReader::read(std::vector<uint8_t> payload,
                                                             const ItemCatalog& catalog,
                                                             DecodeContext& context) {
    Decoded decoded;
    InputMessage message(std::move(payload));
    ReferenceThingReader things(message, catalog);
    ReferencePartReader parts(things, context);
    // Stands for "no previous opcode"; the & 0xFF in the texts below prints it as 0xFF.
    int previous = -1;
    while (!message.eof()) {
        const int opcode = int(message.get_u8());
        // The length of an unknown part can't be told, so there is no way to find the next opcode
        // and the rest of the message is dropped.
        if (!Codes::is_opcode(opcode)) {
            const int64_t unread = message.get_unread_size();
            decoded.problem = Text::format(
                "unhandled opcode 0x%02X with %d unread bytes; previous opcode 0x%02X; next "
                "bytes: %s",
                opcode, unread, previous & 0xFF,
                hex_preview(message.get_data(), size_t(message.get_position()), PREVIEW_BYTES));
            break;
        }
        IncomingOp op(opcode);
        if (!parts.read_map_part(opcode, op)) parts.read_player_part(opcode, op);
        // One test covers the whole part, since readers record errors in the message instead of
        // returning them. The failed op is dropped; ops already listed stay, and so does the
        // centre they moved, which keeps the two in step.
        if (message.has_error()) {
            decoded.problem = Text::format("opcode 0x%02X: %s; previous opcode 0x%02X", opcode,
                                           message.get_error(), previous & 0xFF);
            break;
        }
        // This part is still read in full, so that the next opcode is found, but its op is not
        // passed on.
        if (opcode != Codes::GAMEMASTER_ACTIONS) decoded.ops.push_back(std::move(op));
        previous = opcode;
    }
    return decoded;
}

// ---- Map and creature parts ----

bool ReferencePartReader::read_map_part(int opcode, IncomingOp& op) {
    switch (opcode) {
        case Codes::MAP:
            _read_map(op);
            return true;
        case Codes::MAP_NORTH:
        case Codes::MAP_EAST:
        case Codes::MAP_SOUTH:
        case Codes::MAP_WEST:
            _read_row(opcode, op);
            return true;
        case Codes::FLOOR_UP:
        case Codes::FLOOR_DOWN:
            _read_floor_change(opcode, op);
            return true;
        case Codes::UPDATE_TILE: {
            // Here and below, earlier fields go into locals before the chained add calls. That
            // fixes the order of the reads; before C++17 the arguments of such a chain could be
            // evaluated in another order and take each other's bytes.
            const Position position = _things.read_position();
            ThingList list;
            _things.read_tile(list);  // the skip of its end marker means nothing here
            op.add(position).add(std::move(list));
            return true;
        }
        case Codes::ADD_THING: {
            const Position position = _things.read_position();
            op.add(position).add(_things.read_thing());
            return true;
        }
        case Codes::CHANGE_THING: {
            const MappedThing mapped = _things.read_mapped();
            op.add(mapped).add(_things.read_thing());
            return true;
        }
        case Codes::REMOVE_THING:
            op.add(_things.read_mapped());
            return true;
        case Codes::MOVE_CREATURE: {
            const MappedThing mapped = _things.read_mapped();
            op.add(mapped).add(_things.read_position());
            return true;
        }
        case Codes::WORLD_LIGHT: {
            const int64_t intensity = _in.get_u8();
            op.add(intensity).add(_in.get_u8());
            return true;
        }
        case Codes::MAGIC_EFFECT: {
            const Position position = _things.read_position();
            op.add(position).add(_in.get_u8());
            return true;
        }
        case Codes::ANIMATED_TEXT: {
            const Position position = _things.read_position();
            const int64_t colour = _in.get_u8();
            op.add(position).add(colour).add(_in.get_string());
            return true;
        }
        case Codes::MISSILE: {
            const Position from = _things.read_position();
            const Position to = _things.read_position();
            op.add(from).add(to).add(_in.get_u8());
            return true;
        }
        case Codes::CREATURE_MARK:
            op.add(_in.get_u32());
            // The byte must be consumed all the same, or the loop would take it for the next
            // opcode.
            _in.get_u8();  // carries nothing the client uses
            return true;
        case Codes::CREATURE_HEALTH:
        case Codes::CREATURE_SPEED: {
            const int64_t id = _in.get_u32();
            // Health is one byte and speed two; only the chosen read runs, so the position
            // advances by the right width.
            op.add(id).add(opcode == Codes::CREATURE_HEALTH ? _in.get_u8() : _in.get_u16());
            return true;
        }
        case Codes::CREATURE_LIGHT: {
            const int64_t id = _in.get_u32();
            const int64_t intensity = _in.get_u8();
            op.add(id).add(intensity).add(_in.get_u8());
            return true;
        }
        case Codes::CREATURE_OUTFIT: {
            const int64_t id = _in.get_u32();
            op.add(id).add(_things.read_look());
            return true;
        }
        case Codes::CREATURE_SKULL: {
            const int64_t id = _in.get_u32();
            const int code = _things.read_code(int(Codes::SKULLS.size()), "skull");
            op.add(id);
            // The code serves as an index only while the message has no error. After a failure the
            // op holds just the id, and the read loop drops it.
            if (!_in.has_error()) op.add(Codes::SKULLS[size_t(code)]);
            return true;
        }
        case Codes::CREATURE_SHIELD: {
            const int64_t id = _in.get_u32();
            const int code = _things.read_code(int(Codes::SHIELDS.size()), "shield");
            op.add(id);
            if (!_in.has_error()) op.add(Codes::SHIELDS[size_t(code)]);
            return true;
        }
        case Codes::CANCEL_WALK: {
            const int code = _things.read_code(int(Codes::DIRECTIONS.size()), "direction");
            if (!_in.has_error()) op.add(Codes::DIRECTIONS[size_t(code)]);
            return true;
        }
        case Codes::CREATURE_BARRIER: {
            const int64_t id = _in.get_u32();
            const int64_t barrier = _in.get_u16();
            op.add(id).add(barrier).add(_in.get_u8());
            return true;
        }
        case Codes::CREATURE_AURA: {
            const int64_t id = _in.get_u32();
            const int64_t aura = _in.get_u8();
            op.add(id).add(aura).add(_in.get_u16());
            return true;
        }
        case Codes::CREATURE_WORN:
            _read_worn(op);
            return true;
        default:
            // Nothing has been read at this point, so the player family starts at the same byte.
            return false;
    }
}

// The view reaches equally far to both sides of the centre: 9 + 1 + 9 columns and 7 + 1 + 7 rows.
// For a centre of (100, 100, 7) it covers x 91 to 109 and y 93 to 107.
void ReferencePartReader::_read_map(IncomingOp& op) {
    const Position center = _things.read_position();
    if (_in.has_error()) return;
    auto area = std::make_unique<MapArea>(
        _things.read_map_area(center.x - Reader::VIEW_LEFT, center.y - Reader::VIEW_TOP, center.z,
                              Reader::VIEW_WIDTH, Reader::VIEW_HEIGHT));
    if (_in.has_error()) return;
    // Set only once the whole area has decoded, so a broken map leaves the previous centre in
    // force.
    _context.center = center;
    _context.known = true;
    op.add(center).add(std::move(area));
}

// Moves the centre one step and reads the single row or column this brings into view. From (100,
// 100, 7), north gives the centre (100, 99, 7) and a 19 by 1 area at x 91, y 92.
void ReferencePartReader::_read_row(int opcode, IncomingOp& op) {
    if (!_context.known) {
        _in.mark_error("map row before any map");
        return;
    }
    // A copy; the context takes it over only after the area has been read without error.
    Position moved = _context.center;
    int x = 0, y = 0, width = Reader::VIEW_WIDTH, height = Reader::VIEW_HEIGHT;
    switch (opcode) {
        case Codes::MAP_NORTH:
            moved.y -= 1;
            x = moved.x - Reader::VIEW_LEFT;
            y = moved.y - Reader::VIEW_TOP;
            height = 1;
            break;
        case Codes::MAP_EAST:
            moved.x += 1;
            // VIEW_LEFT serves for the right edge too, as the view is symmetrical. A step east
            // from x 100 moves the centre to 101 and reads column 110.
            x = moved.x + Reader::VIEW_LEFT;
            y = moved.y - Reader::VIEW_TOP;
            width = 1;
            break;
        case Codes::MAP_SOUTH:
            moved.y += 1;
            x = moved.x - Reader::VIEW_LEFT;
            y = moved.y + Reader::VIEW_TOP;
            height = 1;
            break;
        default:  // MAP_WEST
            moved.x -= 1;
            x = moved.x - Reader::VIEW_LEFT;
            y = moved.y - Reader::VIEW_TOP;
            width = 1;
            break;
    }
    // A centre the wire could not state is refused rather than carried on.
    if (moved.x < 0 || moved.y < 0 || moved.x > MAX_COORDINATE || moved.y > MAX_COORDINATE) {
        _in.mark_error(
            Text::format("map row moves the centre to (%d, %d, %d)", moved.x, moved.y, moved.z));
        return;
    }
    auto area = std::make_unique<MapArea>(_things.read_map_area(x, y, moved.z, width, height));
    if (_in.has_error()) return;
    _context.center = moved;
    // The area comes before the centre here and in a floor change, the reverse of a full map;
    // whoever takes the ops apart depends on that order.
    op.add(std::move(area)).add(moved);
}

// Changing floor also shifts the centre diagonally: up from (100, 100, 8) leads to (101, 101, 7),
// and down from there leads back. The new centre is checked before a tile is read.
void ReferencePartReader::_read_floor_change(int opcode, IncomingOp& op) {
    if (!_context.known) {
        _in.mark_error("floor change before any map");
        return;
    }
    const Position center = _context.center;
    const bool up = opcode == Codes::FLOOR_UP;
    const Position moved = up ? Position(center.x + 1, center.y + 1, center.z - 1)
                              : Position(center.x - 1, center.y - 1, center.z + 1);
    if (moved.z < 0 || moved.z > Things::MAX_FLOOR || moved.x < 0 || moved.y < 0 ||
        moved.x > MAX_COORDINATE || moved.y > MAX_COORDINATE) {
        _in.mark_error(Text::format("floor change moves the centre to (%d, %d, %d)", moved.x,
                                    moved.y, moved.z));
        return;
    }
    // The two lists run in parallel, one offset per floor. Both stay empty when no further floor
    // comes into view, as on going up to a floor numbered below SEA_FLOOR; the centre moves even
    // then.
    std::vector<int> floors;
    std::vector<int> offsets;
    const int z = moved.z;
    if (up) {
        if (z == Things::SEA_FLOOR) {
            // Arriving at SEA_FLOOR from below brings in a run of floors ending at 0. The offset
            // grows by one with each floor up, reaching 8 at floor 0.
            for (int floor = Things::SEA_FLOOR - Things::UNDERGROUND_RANGE; floor >= 0; floor--) {
                floors.push_back(floor);
                offsets.push_back(Reader::SURFACE_SHIFT - floor);
            }
        } else if (z > Things::SEA_FLOOR) {
            floors.push_back(z - Things::UNDERGROUND_RANGE);
            offsets.push_back(Reader::FLOOR_CHANGE_SHIFT);
        }
    } else {
        if (z == Things::UNDERGROUND_FLOOR) {
            // Going down to UNDERGROUND_FLOOR brings in that floor and the UNDERGROUND_RANGE
            // floors beneath it, with the offset falling by one per floor.
            for (int floor = z; floor <= z + Things::UNDERGROUND_RANGE; floor++) {
                floors.push_back(floor);
                offsets.push_back(Things::SEA_FLOOR - floor);
            }
        } else if (z > Things::UNDERGROUND_FLOOR &&
                   z <= Things::MAX_FLOOR - Things::UNDERGROUND_RANGE) {
            // The upper bound on z keeps this floor number within MAX_FLOOR; nearer the bottom
            // there is no deeper floor to add.
            floors.push_back(z + Things::UNDERGROUND_RANGE);
            offsets.push_back(-Reader::FLOOR_CHANGE_SHIFT);
        }
    }
    auto area = std::make_unique<MapArea>(
        _things.read_floors(center.x - Reader::VIEW_LEFT, center.y - Reader::VIEW_TOP,
                            Reader::VIEW_WIDTH, Reader::VIEW_HEIGHT, floors, offsets));
    if (_in.has_error()) return;
    _context.center = moved;
    op.add(std::move(area)).add(moved);
}

// Reads one u16 item id per slot, in the order of WORN_ORDER. The op is filled only at the end, so
// an early return leaves it empty.
void ReferencePartReader::_read_worn(IncomingOp& op) {
    const int64_t id = _in.get_u32();
    WornItems worn;
    for (LocalPlayerBase::Slot slot : Codes::WORN_ORDER) {
        const int64_t item_id = _in.get_u16();
        if (_in.has_error()) return;
        // Zero means nothing is worn there; the slot is passed over without a catalog lookup.
        if (item_id == 0) continue;
        const ItemType* type = _things.type_of(item_id);
        if (!type) return;
        worn[slot] = type;
    }
    op.add(id).add(std::move(worn));
}
