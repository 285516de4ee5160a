#pragma once
// One creature the client knows: a player, a monster or an NPC, with what the server told about
// it and where it stands. Shared as a CreaturePtr because the decoder builds creatures on worker
// tasks; only the main thread changes a creature that is in the model.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "content/item_type.h"
#include "model/local_player_base.h"
#include "model/outfit.h"
#include "model/position.h"

class Creature {
public:
    // The ordinal is the direction's wire code.
    enum class Direction : uint8_t {
        NORTH,
        EAST,
        SOUTH,
        WEST,
        SOUTHWEST,
        SOUTHEAST,
        NORTHWEST,
        NORTHEAST,
    };
    static constexpr int DIRECTION_COUNT = 8;
    enum class Skull : uint8_t { NONE, YELLOW, GREEN, WHITE, RED };  // ordinal: wire code
    enum class Shield : uint8_t { NONE, WHITE_YELLOW, WHITE_BLUE, BLUE, YELLOW };  // the same
    enum class Kind : uint8_t { PLAYER, MONSTER, NPC };
    static constexpr int64_t NEVER = -1;

    struct Offset {
        Direction direction;
        Position delta;  // x east, y south
    };
    // North, east, south, west, north-east, south-east, south-west, north-west.
    static constexpr std::array<Offset, DIRECTION_COUNT> OFFSETS = {{
        {Direction::NORTH, {0, -1, 0}},
        {Direction::EAST, {1, 0, 0}},
        {Direction::SOUTH, {0, 1, 0}},
        {Direction::WEST, {-1, 0, 0}},
        {Direction::NORTHEAST, {1, -1, 0}},
        {Direction::SOUTHEAST, {1, 1, 0}},
        {Direction::SOUTHWEST, {-1, 1, 0}},
        {Direction::NORTHWEST, {-1, -1, 0}},
    }};

    explicit Creature(uint32_t creature_id) : id(creature_id) {}

    uint32_t id = 0;
    Kind kind = Kind::MONSTER;
    std::string name;
    int health_percent = 0;  // 0 to 100; 0 or less: dead
    Direction direction = Direction::SOUTH;
    int light_intensity = 0;
    int light_color = 0;
    int speed = 0;
    bool hasted = false;  // read by creature motion; nothing sets it
    Skull skull = Skull::NONE;
    Shield shield = Shield::NONE;
    int barrier = 0;
    int barrier_percent = 0;
    std::map<LocalPlayerBase::Slot, const ItemType*> worn;  // what others see it wear
    const ItemType* worn_in(LocalPlayerBase::Slot slot) const;  // null when nothing is told there
    bool invisible = false;
    const ItemType* item_look = nullptr;  // shown as this item when set
    Outfit outfit;
    Position position;  // kept when it leaves the map
    bool is_on_map = false;
    Position step_from;
    Position step_to;
    int64_t step_started_msec = NEVER;

    bool can_be_seen() const { return !invisible || kind == Kind::PLAYER; }
    bool is_dead() const { return health_percent <= 0; }
    // Records a one-tile step and turns toward it; nothing when from equals to.
    void start_step(const Position& from, const Position& to, int64_t now_msec);
    void stop_step() { step_started_msec = NEVER; }

    // The direction of (sign dx, sign dy), z ignored, searched in OFFSETS order; SOUTH for none.
    static Direction direction_of(const Position& delta);
    static Position offset_of(Direction direction);  // the step offset of a direction
};

using CreaturePtr = std::shared_ptr<Creature>;
