// The parts that are not about the map: entering, refusals, pings, containers, the inventory,
// the character, cooldowns, talk, VIPs, the outfit window, NPC windows, rides, trade, tasks and
// item inspections. Every counted loop stops at the first error, so a hostile count costs no
// more than the bytes that back it.

#include <climits>

#include "engine/text.h"
#include "protocol/reference/message_reader_parts.h"
#include "protocol/reference/wire_codes.h"

using engine::Text;

namespace {

using Codes = ReferenceCodes;

// Each constant is the number of codes accepted, so the highest valid code is one less: with 4,
// codes 0 to 3 pass and 4 marks an error. The checks run before a code is cast to its enum, so a
// new wire code is refused until its constant is raised.
constexpr int TASK_STATES = 4;
constexpr int DAY_STATES = 4;
constexpr int QUEST_STATES = 4;
constexpr int CHEST_STATES = 3;
constexpr int TRADE_STATES = 4;
constexpr int TRADE_SIDES = 3;
constexpr int RARITIES = 5;
constexpr int LOOK_LINE_KINDS = 4;

}  // namespace

// True means that the opcode belongs to this part, not that the body was read well; failures are
// kept in _in. A failed read can leave op partly filled, so op counts for nothing until _in has
// been checked for an error. False comes back before a byte is read, which leaves the opcode free
// for another reader.
bool ReferencePartReader::read_player_part(int opcode, IncomingOp& op) {
    switch (opcode) {
        case Codes::ENTER_WORLD: {
            const int64_t id = _in.get_u32();
            const int64_t beat = _in.get_u16();
            op.add(id).add(beat).add(_in.get_u8() > 0);
            return true;
        }
        case Codes::GAMEMASTER_ACTIONS:
            // The bytes are read and dropped: they must still be consumed, or whatever follows
            // would be read from the wrong place.
            _in.get_bytes(ReferenceMessageReader::GAMEMASTER_ACTION_COUNT);
            return true;
        case Codes::ERROR:
            op.add(_in.get_string());
            return true;
        case Codes::WAITING_LIST: {
            std::string text = _in.get_string();
            op.add(std::move(text)).add(_in.get_u8());
            return true;
        }
        case Codes::PING:
        // These two have no body, so op gets no values and the opcode alone is the message.
        case Codes::CLEAR_TARGET:
            return true;
        case Codes::ATTACK_SWITCHED:
        case Codes::VIP_ONLINE:
        case Codes::VIP_OFFLINE:
        case Codes::NPC_WINDOW_CLOSE:
        case Codes::MULTI_USE_COOLDOWN:
            op.add(_in.get_u32());
            return true;
        case Codes::RIDE: {
            const int64_t mount = _in.get_u32();
            op.add(mount).add(_in.get_u32());
            return true;
        }
        case Codes::OPEN_CONTAINER:
            _read_container(op);
            return true;
        case Codes::CLOSE_CONTAINER:
            op.add(_in.get_u8());
            return true;
        case Codes::ADD_CONTAINER_ITEM: {
            const int64_t id = _in.get_u8();
            op.add(id).add(_things.read_item());
            return true;
        }
        case Codes::UPDATE_CONTAINER_ITEM: {
            const int64_t id = _in.get_u8();
            const int64_t cell = _in.get_u8();
            op.add(id).add(cell).add(_things.read_item());
            return true;
        }
        case Codes::REMOVE_CONTAINER_ITEM: {
            const int64_t id = _in.get_u8();
            op.add(id).add(_in.get_u8());
            return true;
        }
        case Codes::SET_INVENTORY: {
            const LocalPlayerBase::Slot slot = _read_slot();
            // Without this check a bad slot code would go on as HEAD, the placeholder _read_slot
            // returns, and an item would be read for it.
            if (_in.has_error()) return true;
            op.add(slot).add(_things.read_item());
            return true;
        }
        case Codes::CLEAR_INVENTORY:
            op.add(_read_slot());
            return true;
        case Codes::STATS: {
            // The order of these statements is the wire layout, 20 bytes in all. Moving one, or
            // changing its width, shifts every field after it.
            auto stats = std::make_unique<PlayerStats>();
            stats->health = _in.get_u16();
            stats->max_health = _in.get_u16();
            stats->free_capacity = _in.get_u16();
            stats->experience = _in.get_u32();
            stats->level = _in.get_u16();
            stats->level_percent = _in.get_u8();
            stats->mana = _in.get_u16();
            stats->max_mana = _in.get_u16();
            stats->magic_level = _in.get_u8();
            stats->magic_level_percent = _in.get_u8();
            stats->soul = _in.get_u8();
            op.add(std::move(stats));
            return true;
        }
        case Codes::SKILLS: {
            // The wire sends level and percent pairs in SKILL_ORDER, but both lists are indexed by
            // the Skill ordinal. If the first skill in the order has ordinal 2, the first two
            // bytes land in levels[2] and percents[2]. The lists are as long as SKILL_ORDER, so
            // every ordinal in it must be below its size.
            IntList levels(Codes::SKILL_ORDER.size());
            IntList percents(Codes::SKILL_ORDER.size());
            for (LocalPlayerBase::Skill skill : Codes::SKILL_ORDER) {
                levels[size_t(skill)] = _in.get_u8();
                percents[size_t(skill)] = _in.get_u8();
            }
            op.add(std::move(levels)).add(std::move(percents));
            return true;
        }
        case Codes::CONDITIONS: {
            const int64_t bits = _in.get_u8();
            int64_t conditions = 0;
            // Only bits listed in CONDITION_BITS are passed on. If the list held just 1 and 4, a
            // byte of 7 would give 5.
            for (int bit : Codes::CONDITION_BITS) {
                if (bits & bit) conditions |= bit;
            }
            op.add(conditions);
            return true;
        }
        case Codes::SPELL_GROUP_COOLDOWN: {
            const int64_t code = _in.get_u8();
            if (_in.has_error()) return true;
            // Codes start at 1 and the table at 0, so code 1 picks SPELL_GROUPS[0]. Code 0 has to
            // be refused here, since code - 1 would wrap to a huge index.
            if (code < 1 || code > int64_t(Codes::SPELL_GROUPS.size())) {
                _in.mark_error(Text::format("spell group code %d", code));
                return true;
            }
            op.add(Codes::SPELL_GROUPS[size_t(code - 1)]).add(_in.get_u32());
            return true;
        }
        case Codes::OUTFIT_WINDOW: {
            CreatureLook look = _things.read_look();
            const int64_t first = _in.get_u16();
            op.add(std::move(look)).add(first).add(_in.get_u16());
            return true;
        }
        case Codes::TALK:
            _read_talk(op);
            return true;
        case Codes::TEXT_MESSAGE: {
            const int64_t code = _in.get_u8();
            if (_in.has_error()) return true;
            // Any kind with a wire code is accepted here, with an empty author and no place.
            // _read_talk is stricter, because there the kind also decides which fields follow.
            const std::optional<GameMessage::Kind> kind = Codes::message_kind_of(int(code));
            if (!kind) {
                _in.mark_error(Text::format("message code %d", code));
                return true;
            }
            op.add(std::make_unique<GameMessage>(*kind, "", _in.get_string()));
            return true;
        }
        case Codes::VIP_ADD: {
            // The fields go into locals one by one because C++ does not fix the order in which the
            // arguments of one call are evaluated. Reads placed inside the make_unique call could
            // take their bytes in the wrong order.
            const int64_t id = _in.get_u32();
            std::string name = _things.read_creature_name();
            const bool online = _in.get_u8() != 0;
            op.add(std::make_unique<VipEntry>(uint32_t(id), std::move(name), online));
            return true;
        }
        case Codes::NPC_WINDOW:
            _read_npc_window(op);
            return true;
        case Codes::TRADE_STATE:
            _read_trade(op);
            return true;
        case Codes::TRADE_CLOSE:
            op.add(_in.get_u8() != 0);
            return true;
        case Codes::TASKS_STATE:
            _read_tasks(op);
            return true;
        case Codes::ITEM_LOOK:
            _read_item_look(op);
            return true;
        case Codes::ITEM_NAMES:
            _read_item_names(op);
            return true;
        default:
            return false;
    }
}

// Returns HEAD when the read fails or the code is unknown, so the result alone cannot show a
// failure. A caller that goes on reading must check _in first.
LocalPlayerBase::Slot ReferencePartReader::_read_slot() {
    const int64_t code = _in.get_u8();
    LocalPlayerBase::Slot slot = LocalPlayerBase::Slot::HEAD;
    if (!_in.has_error() && !LocalPlayerBase::slot_of_wire_code(int(code), slot)) {
        _in.mark_error(Text::format("inventory slot %d", code));
    }
    return slot;
}

// Id 0 is a valid way to say that there is no item and marks no error. A failed read gives nullptr
// too, so only _in tells the two apart.
const ItemType* ReferencePartReader::_read_type_or_none() {
    const int64_t id = _in.get_u16();
    if (_in.has_error() || id == 0) return nullptr;
    return _things.type_of(id);
}

// Reads one state byte and accepts 0 to count - 1. On any error it returns 0, so that the enum
// casts in _read_tasks never see a code out of range; `field` only names the state in the error
// text.
int ReferencePartReader::_read_state(int count, const char* field) {
    const int code = int(_in.get_u8());
    if (!_in.has_error() && code >= count) {
        _in.mark_error(Text::format("tasks: %s state %d unknown", field, code));
    }
    return _in.has_error() ? 0 : code;
}

// Narrows a 32-bit wire value to int: 2147483647 passes, while 2147483648 marks an error and gives
// 0 instead of turning negative. Only the upper bound is tested, because the callers pass what
// get_u32 returned.
int ReferencePartReader::_fit(int64_t value, const char* field) {
    if (value > INT_MAX) {
        _in.mark_error(Text::format("%s %d too large", field, value));
        return 0;
    }
    return int(value);
}

void ReferencePartReader::_read_container(IncomingOp& op) {
    const int64_t id = _in.get_u8();
    ItemPtr item = _things.read_item();
    std::string name = _in.get_string();
    const int64_t capacity = _in.get_u8();
    const bool has_parent = _in.get_u8() != 0;
    const int64_t count = _in.get_u8();
    std::vector<ItemPtr> items;
    for (int64_t i = 0; i < count && !_in.has_error(); i++) {
        ItemPtr next = _things.read_item();
        // A null item ends the loop, so the container's list never holds a null pointer.
        if (!next) break;
        items.push_back(std::move(next));
    }
    // The container is built only after the last read succeeded, so op never receives one with
    // part of its items.
    if (_in.has_error()) return;
    op.add(std::make_unique<ItemContainer>(int(id), std::move(item), std::move(name), int(capacity),
                                           has_parent, std::move(items)));
}

// The fields between the code and the text depend on the message kind, so the kind must be known
// before the text can be found.
void ReferencePartReader::_read_talk(IncomingOp& op) {
    // The four bytes still have to be consumed, or the author's name would be read from them.
    _in.get_u32();  // carries nothing the client uses
    std::string author = _things.read_creature_name();
    const int64_t code = _in.get_u8();
    if (_in.has_error()) return;
    const std::optional<GameMessage::Kind> kind = Codes::message_kind_of(int(code));
    if (!kind) {
        _in.mark_error(Text::format("message code %d", code));
        return;
    }
    auto message = std::make_unique<GameMessage>(*kind, std::move(author), "");
    // One branch runs for each kind: a position for kinds spoken at a place, a u16 for channels, a
    // u32 age for the rule violation channel, and nothing for the kinds in WITHOUT_PLACE. A kind
    // that gains a wire code must also get a branch or a list here.
    if (Codes::in(Codes::SPOKEN_AT, *kind)) {
        message->position = _things.read_position();
    } else if (Codes::in(Codes::IN_CHANNEL, *kind)) {
        message->channel_id = int(_in.get_u16());
    } else if (*kind == GameMessage::Kind::RULE_VIOLATION_CHANNEL) {
        message->report_age = _fit(_in.get_u32(), "report age");
    } else if (!Codes::in(Codes::WITHOUT_PLACE, *kind)) {
        // The code is known but the kind is in none of the lists, so it is unclear how many bytes
        // come before the text. Reading on would take the text from a guessed position.
        _in.mark_error(Text::format("talk of kind %s", GameMessage::UPPER_NAMES[size_t(*kind)]));
        return;
    }
    message->text = _in.get_string();
    if (_in.has_error()) return;
    op.add(std::move(message));
}

void ReferencePartReader::_read_npc_window(IncomingOp& op) {
    const int64_t npc = _in.get_u32();
    const int64_t code = _in.get_u8();
    if (_in.has_error()) return;
    // TRAVEL is only a starting value for the out parameter; if the lookup fails, the method
    // returns without using it.
    NpcWindow::Kind kind = NpcWindow::Kind::TRAVEL;
    if (!NpcWindow::kind_of_wire_code(int(code), kind)) {
        _in.mark_error(Text::format("NPC window of unknown kind %d", code));
        return;
    }
    std::string title = _in.get_string();
    const int64_t money = _in.get_u32();
    const int64_t balance = _in.get_u32();
    auto window =
        std::make_unique<NpcWindow>(uint32_t(npc), kind, std::move(title), money, balance);
    const int64_t pages = _in.get_u8();
    // Page count is one byte and entry count two. A page cut short by an error is still pushed,
    // which does no harm because the whole window is dropped after the loops.
    for (int64_t p = 0; p < pages && !_in.has_error(); p++) {
        NpcWindow::Page page;
        page.name = _in.get_string();
        const int64_t entries = _in.get_u16();
        for (int64_t e = 0; e < entries && !_in.has_error(); e++) {
            NpcWindow::Entry entry;
            entry.id = int(_in.get_u16());
            entry.name = _in.get_string();
            entry.price = _in.get_u32();
            // A type id of 0 leaves the entry without an item, so code that uses entries must
            // expect a null `item`.
            entry.item = _read_type_or_none();
            page.entries.push_back(std::move(entry));
        }
        window->pages.push_back(std::move(page));
    }
    if (_in.has_error()) return;
    op.add(std::move(window));
}

// Reads one side's items, then its gold and bank amounts. It returns nothing about failure: the
// amounts are read even after an item failed, and _read_trade checks _in once both offers are
// done.
void ReferencePartReader::_read_offer(Trade::Offer& offer) {
    const int64_t count = _in.get_u8();
    for (int64_t i = 0; i < count && !_in.has_error(); i++) {
        ItemPtr item = _things.read_item();
        if (!item) break;
        offer.items.push_back(std::move(item));
    }
    offer.gold = _in.get_u32();
    offer.bank = _in.get_u32();
}

void ReferencePartReader::_read_trade(IncomingOp& op) {
    auto trade = std::make_unique<Trade>(_in.get_string());
    const int64_t own = _in.get_u8();
    // Each of the three checks is skipped once an error is set, so the first bad byte is the one
    // reported and a failed read is not blamed on an unknown state.
    if (!_in.has_error() && own >= TRADE_STATES) {
        _in.mark_error(Text::format("trade state unknown %d", own));
    }
    const int64_t partner = _in.get_u8();
    if (!_in.has_error() && partner >= TRADE_STATES) {
        _in.mark_error(Text::format("trade state unknown %d", partner));
    }
    const int64_t changed_by = _in.get_u8();
    if (!_in.has_error() && changed_by >= TRADE_SIDES) {
        _in.mark_error(Text::format("trade changed by unknown side %d", changed_by));
    }
    // The casts below rely on this return: past it, both states are below TRADE_STATES and
    // changed_by is below TRADE_SIDES.
    if (_in.has_error()) return;
    trade->own_state = Trade::State(own);
    trade->partner_state = Trade::State(partner);
    trade->changed_by = Trade::ChangedBy(changed_by);
    trade->money = _in.get_u32();
    trade->balance = _in.get_u32();
    // The player's own offer comes first on the wire. Both have the same layout, so swapping these
    // calls would exchange the two sides without any error.
    _read_offer(trade->own_offer);
    _read_offer(trade->partner_offer);
    if (_in.has_error()) return;
    op.add(std::move(trade));
}

// Reads the part that weekly tasks share with daily tasks already chosen. Options still to be
// chosen do not use it, as they carry a name and a total but no progress or reward.
void ReferencePartReader::_read_progress(TasksState::Task& task) {
    task.name = _in.get_string();
    task.current = _fit(_in.get_u32(), "tasks: progress");
    task.total = _fit(_in.get_u32(), "tasks: total");
    task.reward = _in.get_string();
}

// Reads one long message with no markers between its sections, so the order of reads is the only
// thing that keeps them apart. Everything is collected in `tasks` and handed over at the end, or
// dropped as a whole.
void ReferencePartReader::_read_tasks(IncomingOp& op) {
    auto tasks = std::make_unique<TasksState>();
    tasks->daily_reset_seconds = _in.get_u32();
    tasks->weekly_reset_seconds = _in.get_u32();
    tasks->streak = int(_in.get_u8());
    tasks->streak_bonus = int(_in.get_u8());
    tasks->shields = int(_in.get_u8());
    tasks->selos = _fit(_in.get_u32(), "tasks: selos");
    // No count is sent for the days: the number is fixed at TASKS_DAYS, and both ends must agree
    // on it.
    for (int d = 0; d < ReferenceMessageReader::TASKS_DAYS && !_in.has_error(); d++) {
        tasks->days.push_back(TasksState::DayState(_read_state(DAY_STATES, "day")));
    }
    tasks->kingdom_percent = int(_in.get_u8());
    tasks->kingdom_goal = _in.get_string();
    tasks->free_rerolls = int(_in.get_u8());
    const int64_t dailies = _in.get_u8();
    for (int64_t i = 0; i < dailies && !_in.has_error(); i++) {
        const int kind = int(_in.get_u8());
        TasksState::Task task(kind, TasksState::TaskState(_read_state(TASK_STATES, "task")));
        // A failed state comes back as 0, which must not be used to pick one of the two layouts
        // below.
        if (_in.has_error()) break;
        // The state decides the layout. A task in CHOOSING carries a counted list of options, each
        // with look, item, name and total; in any other state it carries one look and item,
        // followed by its progress.
        if (task.state == TasksState::TaskState::CHOOSING) {
            const int64_t options = _in.get_u8();
            for (int64_t o = 0; o < options && !_in.has_error(); o++) {
                const int look_type = int(_in.get_u16());
                const ItemType* item = _read_type_or_none();
                std::string name = _in.get_string();
                const int total = _fit(_in.get_u32(), "tasks: total");
                task.options.emplace_back(look_type, item, std::move(name), total);
            }
        } else {
            task.look_type = int(_in.get_u16());
            task.item = _read_type_or_none();
            _read_progress(task);
        }
        tasks->dailies.push_back(std::move(task));
    }
    tasks->daily_chest = TasksState::ChestState(_read_state(CHEST_STATES, "chest"));
    const int64_t weeklies = _in.get_u8();
    for (int64_t i = 0; i < weeklies && !_in.has_error(); i++) {
        const int kind = int(_in.get_u8());
        // Weekly tasks have the same layout in every state, with no item and no options, so no
        // check is needed between the state and the fields after it.
        TasksState::Task task(kind, TasksState::TaskState(_read_state(TASK_STATES, "task")));
        task.look_type = int(_in.get_u16());
        _read_progress(task);
        tasks->weeklies.push_back(std::move(task));
    }
    tasks->weekly_chest = TasksState::ChestState(_read_state(CHEST_STATES, "chest"));
    // The quest count takes two bytes, while the task and step counts take one.
    const int64_t quests = _in.get_u16();
    for (int64_t i = 0; i < quests && !_in.has_error(); i++) {
        const int id = int(_in.get_u16());
        std::string name = _in.get_string();
        const int level = int(_in.get_u16());
        std::string region = _in.get_string();
        const auto state = TasksState::QuestState(_read_state(QUEST_STATES, "quest"));
        const bool story = _in.get_u8() != 0;
        const bool tracked = _in.get_u8() != 0;
        TasksState::Quest quest(id, std::move(name), level, std::move(region), state, story,
                                tracked);
        const int64_t steps = _in.get_u8();
        for (int64_t s = 0; s < steps && !_in.has_error(); s++) {
            std::string text = _in.get_string();
            // The text is read in a statement of its own, so that it is taken before the flag
            // whatever order the arguments are evaluated in.
            quest.steps.emplace_back(std::move(text), _in.get_u8() != 0);
        }
        // The reward follows the steps on the wire, so it can only be set once the step loop is
        // done.
        quest.reward = _in.get_string();
        tasks->quests.push_back(std::move(quest));
    }
    if (_in.has_error()) return;
    op.add(std::move(tasks));
}

void ReferencePartReader::_read_item_look(IncomingOp& op) {
    const int64_t id = _in.get_u16();
    if (_in.has_error()) return;
    auto look = std::make_unique<ItemLook>();
    look->type = _things.type_of(id);
    // Without a type nothing is added to op, and the rarity and lines stay unread.
    if (!look->type) return;
    const int64_t rarity = _in.get_u8();
    if (!_in.has_error() && rarity >= RARITIES) {
        _in.mark_error(Text::format("item look: rarity %d unknown", rarity));
        return;
    }
    look->rarity = Item::Rarity(rarity);
    const int64_t lines = _in.get_u8();
    for (int64_t i = 0; i < lines && !_in.has_error(); i++) {
        const int64_t kind = _in.get_u8();
        // The kind is checked before the cast and before the text is read. A single unknown kind
        // drops the whole look, including the lines read before it.
        if (!_in.has_error() && kind >= LOOK_LINE_KINDS) {
            _in.mark_error(Text::format("item look: line kind %d unknown", kind));
            return;
        }
        ItemLook::Line line;
        line.kind = ItemLook::Kind(kind);
        line.text = _in.get_string();
        look->lines.push_back(std::move(line));
    }
    if (_in.has_error()) return;
    op.add(std::move(look));
}

void ReferencePartReader::_read_item_names(IncomingOp& op) {
    const int64_t count = _in.get_u16();
    ItemNames names;
    for (int64_t i = 0; i < count && !_in.has_error(); i++) {
        const int64_t id = _in.get_u16();
        if (_in.has_error()) return;
        // One id without a type gives up the whole list, so op receives either all the names or
        // none.
        if (!_things.type_of(id)) return;
        // If an id comes twice, the later name replaces the earlier one.
        names[int(id)] = _in.get_string();
    }
    if (_in.has_error()) return;
    op.add(std::move(names));
}
