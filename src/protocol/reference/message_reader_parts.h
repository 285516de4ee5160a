#pragma once
// The part layouts of the message reader, one family per source file: the map and creature
// parts, and the player, container, trade, task, NPC and text parts. Used only by the reader's
// loop, which makes one instance per message.

#include "protocol/reference/incoming_ops.h"
#include "protocol/reference/message_reader.h"
#include "protocol/reference/wire_things.h"

class ReferencePartReader {
public:
    ReferencePartReader(ReferenceThingReader& thing_reader,
                        ReferenceMessageReader::DecodeContext& decode_context)
        : _things(thing_reader), _in(thing_reader.message), _context(decode_context) {}

    // Each reads the part of `opcode` after its opcode byte into `op`; false when the opcode is
    // not of its family. A failure is the message's error; the op is then not to be used.
    bool read_map_part(int opcode, IncomingOp& op);
    bool read_player_part(int opcode, IncomingOp& op);

private:
    void _read_map(IncomingOp& op);
    void _read_row(int opcode, IncomingOp& op);
    void _read_floor_change(int opcode, IncomingOp& op);
    void _read_worn(IncomingOp& op);

    void _read_container(IncomingOp& op);
    void _read_talk(IncomingOp& op);
    void _read_npc_window(IncomingOp& op);
    void _read_trade(IncomingOp& op);
    void _read_offer(Trade::Offer& offer);
    void _read_tasks(IncomingOp& op);
    void _read_progress(TasksState::Task& task);
    void _read_item_look(IncomingOp& op);
    void _read_item_names(IncomingOp& op);
    LocalPlayerBase::Slot _read_slot();
    const ItemType* _read_type_or_none();           // u16 0 for none, else a catalog type
    int _read_state(int count, const char* field);  // "tasks: %s state %d unknown"
    int _fit(int64_t value, const char* field);     // above INT_MAX: "%s %d too large"

    ReferenceThingReader& _things;
    InputMessage& _in;
    ReferenceMessageReader::DecodeContext& _context;
};
