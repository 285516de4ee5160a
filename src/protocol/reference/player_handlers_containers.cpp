// The container handler group: open container windows and the items in them.

#include "engine/log.h"
#include "engine/text.h"
#include "protocol/reference/parser_fields.h"
#include "protocol/reference/player_handlers.h"
#include "protocol/reference/wire_codes.h"

using engine::Log;
using engine::Text;
using Codes = ReferenceCodes;

void ReferenceContainerHandlers::register_handlers(ReferenceGameParser::HandlerTable& handlers) {
    using Self = ReferenceContainerHandlers;
    handlers.put(Codes::OPEN_CONTAINER, this, &Self::_apply_open);
    handlers.put(Codes::CLOSE_CONTAINER, this, &Self::_apply_close);
    handlers.put(Codes::ADD_CONTAINER_ITEM, this, &Self::_apply_add);
    handlers.put(Codes::UPDATE_CONTAINER_ITEM, this, &Self::_apply_update);
    handlers.put(Codes::REMOVE_CONTAINER_ITEM, this, &Self::_apply_remove);
}

ItemContainer* ReferenceContainerHandlers::_open(int64_t container_id) const {
    // find() keeps a lookup of a closed window from adding an empty entry to the map.
    auto it = _state.containers.find(container_id);
    return it == _state.containers.end() ? nullptr : it->second.get();
}

void ReferenceContainerHandlers::_apply_open(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    ContainerPtr* container = fields.take<ContainerPtr>(1, "container");
    if (!fields.ok()) return;
    const ItemContainer& c = **container;
    // The record's own numbers are checked here, as take() only showed that the pointer is not
    // null. Id, capacity and item count must each fit 0 to 255, and the container must have its
    // own item. The count is not compared with the capacity.
    if (c.id < 0 || c.id > ParserFields::U8 || c.capacity < 0 || c.capacity > ParserFields::U8 ||
        int64_t(c.items.size()) > ParserFields::U8 || !c.item)
        return fields.refuse(Text::format("container %d is malformed", c.id));
    // One null item refuses the whole container, so the windows stored by this handler start
    // without gaps.
    for (const ItemPtr& item : c.items) {
        if (!item) return fields.refuse(Text::format("container %d has an empty item", c.id));
    }
    // Copied because a listener may replace or drop the container while the signal runs.
    const int64_t id = c.id;
    // A window already open under this id is replaced.
    _state.containers[id] = std::move(*container);
    _state.container_changed.emit(id);
}

void ReferenceContainerHandlers::_apply_close(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const int64_t id = fields.number(1, ParserFields::U8, "container id");
    // The order of the two tests matters: a refused read gives id 0, and erasing first would close
    // container 0. Closing a window that is not open emits nothing.
    if (!fields.ok() || _state.containers.erase(id) == 0) return;
    _state.container_changed.emit(id);
}

void ReferenceContainerHandlers::_apply_add(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const int64_t id = fields.number(1, ParserFields::U8, "container id");
    ItemPtr* item = fields.take<ItemPtr>(2, "container item");
    if (!fields.ok()) return;
    ItemContainer* container = _open(id);
    // An item for a window that is not open is dropped quietly, and the rest of the message is
    // still parsed.
    if (!container) return;
    container->add_item(std::move(*item));
    _state.container_changed.emit(id);
}

void ReferenceContainerHandlers::_apply_update(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const int64_t id = fields.number(1, ParserFields::U8, "container id");
    const int cell = fields.small(2, ParserFields::U8, "container cell");
    ItemPtr* item = fields.take<ItemPtr>(3, "container item");
    if (!fields.ok()) return;
    ItemContainer* container = _open(id);
    if (!container) return;
    // The read above limits the cell to 0 to 255 only; the container itself says whether it has
    // that cell. A miss is logged without refusing the message, and nothing is announced.
    if (!container->update_item(cell, std::move(*item))) {
        Log::error(Text::format("Reference game: container %d has no slot %d to change", id, cell));
        return;
    }
    _state.container_changed.emit(id);
}

void ReferenceContainerHandlers::_apply_remove(IncomingOp& op, Outcome& outcome) {
    ParserFields fields(op, outcome);
    const int64_t id = fields.number(1, ParserFields::U8, "container id");
    const int cell = fields.small(2, ParserFields::U8, "container cell");
    if (!fields.ok()) return;
    ItemContainer* container = _open(id);
    if (!container) return;
    // As with an update, a cell the container lacks is logged and listeners are not told.
    if (!container->remove_item(cell)) {
        Log::error(Text::format("Reference game: container %d has no slot %d to empty", id, cell));
        return;
    }
    _state.container_changed.emit(id);
}
