#pragma once
// The decoded form of one incoming message part: an op array, its opcode and at most three
// fields in a fixed order per opcode. Records inside are new objects owned by the op until a
// handler moves them into the model. Cheap to build and move: no allocation of its own, large
// records boxed; move-only.
//
// Slot numbering: slot 0 is the opcode, slots 1 to 3 the fields (op.get<T>(1) is the first).
// clang-format off
// Field types per opcode (int = int64_t; every record is complete when the op exists):
//   10  ENTER_WORLD            [int creature id, int server beat (raw, may be 0), bool bugs ok]
//   11  GAMEMASTER_ACTIONS     makes no op
//   20  ERROR                  [string text]
//   22  WAITING_LIST           [string text, int seconds]
//   30  PING                   []
//   100 MAP                    [Position centre, MapAreaPtr]
//   101..104 MAP_NORTH/EAST/SOUTH/WEST  [MapAreaPtr, Position moved centre]
//   105 UPDATE_TILE            [Position, ThingList (items and creature records, wire order)]
//   106 ADD_THING              [Position, WireThing]
//   107 CHANGE_THING           [MappedThing (the old thing), WireThing (the new one)]
//   108 REMOVE_THING           [MappedThing]
//   109 MOVE_CREATURE          [MappedThing (the creature's place), Position destination]
//   110 OPEN_CONTAINER         [ContainerPtr]
//   111 CLOSE_CONTAINER        [int container id]
//   112 ADD_CONTAINER_ITEM     [int container id, ItemPtr]
//   113 UPDATE_CONTAINER_ITEM  [int container id, int cell, ItemPtr]
//   114 REMOVE_CONTAINER_ITEM  [int container id, int cell]
//   120 SET_INVENTORY          [Slot, ItemPtr]
//   121 CLEAR_INVENTORY        [Slot]
//   130 WORLD_LIGHT            [int intensity, int colour]
//   131 MAGIC_EFFECT           [Position, int effect code (raw)]
//   132 ANIMATED_TEXT          [Position, int colour code (raw), string text]
//   133 MISSILE                [Position from, Position to, int missile code (raw)]
//   134 CREATURE_MARK          [int creature id]
//   140 CREATURE_HEALTH        [int creature id, int health percent]
//   141 CREATURE_LIGHT         [int creature id, int intensity, int colour]
//   142 CREATURE_OUTFIT        [int creature id, CreatureLook]
//   143 CREATURE_SPEED         [int creature id, int speed]
//   144 CREATURE_SKULL         [int creature id, Creature::Skull]
//   145 CREATURE_SHIELD        [int creature id, Creature::Shield]
//   160 STATS                  [StatsPtr]
//   161 SKILLS                 [IntList levels, IntList percents] (7 each, by LocalPlayer::Skill)
//   162 CONDITIONS             [int condition bits (LocalPlayer::Condition values, or-ed)]
//   163 CLEAR_TARGET           []
//   165 SPELL_GROUP_COOLDOWN   [Cooldowns::Group, int duration msec]
//   166 MULTI_USE_COOLDOWN     [int duration msec]
//   170 TALK                   [MessagePtr]
//   180 TEXT_MESSAGE           [MessagePtr]
//   181 CANCEL_WALK            [Creature::Direction]
//   190, 191 FLOOR_UP/DOWN     [MapAreaPtr, Position moved centre]
//   200 OUTFIT_WINDOW          [CreatureLook, int first, int second number]
//   210 VIP_ADD                [VipPtr]
//   211, 212 VIP_ONLINE/OFFLINE [int VIP id]
//   240 NPC_WINDOW             [NpcWindowPtr]
//   241 NPC_WINDOW_CLOSE       [int NPC id]
//   242 RIDE                   [int mount id, int rider id (0: none)]
//   243 CREATURE_BARRIER       [int creature id, int barrier, int barrier percent]
//   244 TRADE_STATE            [TradePtr]
//   245 TRADE_CLOSE            [bool completed]
//   246 CREATURE_AURA          [int creature id, int aura code (raw), int duration msec]
//   247 ATTACK_SWITCHED        [int creature id]
//   248 TASKS_STATE            [TasksPtr]
//   249 ITEM_LOOK              [ItemLookPtr]
//   251 ITEM_NAMES             [ItemNames (item type id -> name)]
//   252 CREATURE_WORN          [int creature id, WornItems (only the worn slots)]
// clang-format on

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "model/character_list.h"
#include "model/cooldowns.h"
#include "model/creature.h"
#include "model/game_message.h"
#include "model/item.h"
#include "model/local_player.h"
#include "model/npc_window.h"
#include "model/position.h"
#include "model/tasks_state.h"
#include "model/trade.h"
#include "protocol/reference/wire_things.h"

using CreatureLook = ReferenceCreatureRecord::Look;
using MapAreaPtr = std::unique_ptr<MapArea>;
using ThingList = std::vector<WireThing>;
using IntList = std::vector<int64_t>;
using ContainerPtr = std::unique_ptr<ItemContainer>;
using StatsPtr = std::unique_ptr<PlayerStats>;
using MessagePtr = std::unique_ptr<GameMessage>;
using VipPtr = std::unique_ptr<VipEntry>;
using NpcWindowPtr = std::unique_ptr<NpcWindow>;
using TradePtr = std::unique_ptr<Trade>;
using TasksPtr = std::unique_ptr<TasksState>;
using ItemLookPtr = std::unique_ptr<ItemLook>;
using ItemNames = std::map<int, std::string>;
using WornItems = std::map<LocalPlayerBase::Slot, const ItemType*>;

using OpField =
    std::variant<std::monostate, int64_t, bool, std::string, Position, ItemPtr, WireThing,
                 ThingList, MappedThing, CreatureLook, MapAreaPtr, IntList, Creature::Direction,
                 Creature::Skull, Creature::Shield, LocalPlayerBase::Slot, Cooldowns::Group,
                 ContainerPtr, StatsPtr, MessagePtr, VipPtr, NpcWindowPtr, TradePtr, TasksPtr,
                 ItemLookPtr, ItemNames, WornItems>;

struct IncomingOp {
    static constexpr int MAX_FIELDS = 3;

    int opcode = 0;
    int field_count = 0;
    std::array<OpField, MAX_FIELDS> fields;  // fields[0] is slot 1

    IncomingOp() = default;
    explicit IncomingOp(int code) : opcode(code) {}
    IncomingOp(IncomingOp&&) = default;
    IncomingOp& operator=(IncomingOp&&) = default;

    // Appends the next slot; a call beyond MAX_FIELDS is a programming error and is ignored.
    template <typename T>
    IncomingOp& add(T&& value) {
        if (field_count < MAX_FIELDS) fields[size_t(field_count++)] = std::forward<T>(value);
        return *this;
    }
    // The field in `slot` (1 to field_count) when it holds a T, else null.
    template <typename T>
    T* get(int slot) {
        if (slot < 1 || slot > field_count) return nullptr;
        return std::get_if<T>(&fields[size_t(slot - 1)]);
    }
    template <typename T>
    const T* get(int slot) const {
        if (slot < 1 || slot > field_count) return nullptr;
        return std::get_if<T>(&fields[size_t(slot - 1)]);
    }
    int64_t integer(int slot) const {  // an int or bool slot; 0 otherwise
        if (const int64_t* v = get<int64_t>(slot)) return *v;
        if (const bool* b = get<bool>(slot)) return *b ? 1 : 0;
        return 0;
    }
};
