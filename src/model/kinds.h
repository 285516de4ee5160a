#pragma once
// The kinds of what the server can show or say: effects played at a tile, missiles flying between
// tiles, auras on a creature, the colours of rising texts. Each list below is the one table its
// enumeration and its names come from: a kind's ordinal is its place in the list, its name in
// data files and options is the enumerator in lower case. name_of lower-cases; kind_named
// upper-cases its argument and gives the ordinal, or -1, so lookups by name ignore case.

#include <array>
#include <string>
#include <string_view>

// clang-format off
#define GAME_MAGIC_EFFECT_KINDS(X) \
    X(BLOOD) X(MANA_LOSS) X(PUFF) X(BLOCK) X(BLAST_AREA) X(BLAST) X(FIRE_AREA) X(RINGS_YELLOW) \
    X(RINGS_GREEN) X(HIT_AREA) \
    X(TELEPORT) X(ENERGY) X(SPARKLE_BLUE) X(SPARKLE_RED) X(SPARKLE_GREEN) X(FIRE) X(POISON) \
    X(DEATH_AREA) X(SOUND_GREEN) X(SOUND_RED) \
    X(POISON_AREA) X(SOUND_YELLOW) X(SOUND_PURPLE) X(SOUND_BLUE) X(SOUND_WHITE) X(LEVEL_UP) \
    X(SKILL_UP) X(MAGIC_LEVEL_UP) X(HEAL) X(MANA_POTION) \
    X(LIFE_POTION) X(CRYSTAL_ARROW_HIT) X(ARROW_RAIN) X(ARROW_FAN_N) X(ARROW_FAN_E) \
    X(ARROW_FAN_S) X(ARROW_FAN_W) X(METEOR_RAIN) X(ROOTS_MISS) X(BLESSING) \
    X(BLESSING_TICK) X(THORNBUSH_N) X(THORNBUSH_E) X(THORNBUSH_S) X(THORNBUSH_W) \
    X(HURRICANE_END) X(HURRICANE_HIT) X(CHARGE_N) X(CHARGE_E) X(CHARGE_S) \
    X(CHARGE_W) X(CHARGE_HIT) X(EARTHQUAKE) X(RAMPART_SHOUT) X(RAMPART_TARGET) \
    X(RAMPART_REFLECT) X(HEAL_GREATER) X(HEAL_STRONG) X(CLEANSE) X(ROLL) \
    X(ROLL_LAND) X(TAUNT_TARGET) X(LANCE_ENERGY_N) X(LANCE_ENERGY_E) X(LANCE_ENERGY_S) \
    X(LANCE_ENERGY_W) X(GREAT_LANCE_ENERGY_N) X(GREAT_LANCE_ENERGY_E) X(GREAT_LANCE_ENERGY_S) \
    X(GREAT_LANCE_ENERGY_W) \
    X(FAN_ENERGY_N) X(FAN_ENERGY_E) X(FAN_ENERGY_S) X(FAN_ENERGY_W) X(GREAT_FAN_ENERGY_N) \
    X(GREAT_FAN_ENERGY_E) X(GREAT_FAN_ENERGY_S) X(GREAT_FAN_ENERGY_W) X(SMITE_ENERGY_N) \
    X(SMITE_ENERGY_E) \
    X(SMITE_ENERGY_S) X(SMITE_ENERGY_W) X(RAIN_ENERGY) X(RAIN_FIRE) X(RAIN_DEATH) X(RAIN_ICE) \
    X(LANCE_FIRE_N) X(LANCE_FIRE_E) X(LANCE_FIRE_S) X(LANCE_FIRE_W) \
    X(SMITE_FIRE_N) X(SMITE_FIRE_E) X(SMITE_FIRE_S) X(SMITE_FIRE_W) X(SMITE_ICE_N) \
    X(SMITE_ICE_E) X(SMITE_ICE_S) X(SMITE_ICE_W) X(SMITE_DEATH_N) X(SMITE_DEATH_E) \
    X(SMITE_DEATH_S) X(SMITE_DEATH_W) X(FAN_FIRE_N) X(FAN_FIRE_E) X(FAN_FIRE_S) X(FAN_FIRE_W) \
    X(ULTIMATE_PULSE_ICE) X(LANCE_DEATH_N) X(LANCE_DEATH_E) X(LANCE_DEATH_S) \
    X(LANCE_DEATH_W) X(GREAT_LANCE_FIRE_N) X(GREAT_LANCE_FIRE_E) X(GREAT_LANCE_FIRE_S) \
    X(GREAT_LANCE_FIRE_W) X(FAN_DEATH_N) X(FAN_DEATH_E) X(FAN_DEATH_S) X(FAN_DEATH_W) \
    X(ULTIMATE_PULSE_FIRE) \
    X(ULTIMATE_PULSE_ENERGY) X(MAGIC_SHIELD) X(MANASHIELD_BREAK) X(CHAIN_HIT_FIRE) \
    X(CHAIN_HIT_ENERGY) X(CHAIN_HIT_DEATH) X(CHAIN_HIT_ICE) X(FIRE_BOMB_BURST) \
    X(SOUL_LEECH_HEAL) X(ULTIMATE_PULSE_DEATH) \
    X(SOUL_LEECH_THREAD) X(SOUL_MARK) X(SOUL_MARK_BURST) X(LANCE_ICE_N) X(LANCE_ICE_E) \
    X(LANCE_ICE_S) X(LANCE_ICE_W) X(GREAT_LANCE_DEATH_N) X(GREAT_LANCE_DEATH_E) \
    X(GREAT_LANCE_DEATH_S) \
    X(GREAT_LANCE_DEATH_W) X(GREAT_LANCE_ICE_N) X(GREAT_LANCE_ICE_E) X(GREAT_LANCE_ICE_S) \
    X(GREAT_LANCE_ICE_W) X(FAN_ICE_N) X(FAN_ICE_E) X(FAN_ICE_S) X(FAN_ICE_W) \
    X(GREAT_FAN_FIRE_N) \
    X(GREAT_FAN_FIRE_E) X(GREAT_FAN_FIRE_S) X(GREAT_FAN_FIRE_W) X(GREAT_FAN_DEATH_N) \
    X(GREAT_FAN_DEATH_E) X(GREAT_FAN_DEATH_S) X(GREAT_FAN_DEATH_W) X(GREAT_FAN_ICE_N) \
    X(GREAT_FAN_ICE_E) X(GREAT_FAN_ICE_S) \
    X(GREAT_FAN_ICE_W) X(DRUID_GREEN_RINGS) X(DRUID_SHACKLE) X(DRUID_THICKET) \
    X(DRUID_BARKSKIN) X(DRUID_TAME) X(DRUID_MIMIC) X(RUNE_STATIC_HIT) X(RUNE_DOOM_HIT) \
    X(LIGHT_DART_HIT) \
    X(HEAVY_DART_HIT) X(CINDER_HIT) X(BURST_HIT) X(SOULBURN_HIT) X(QUENCH) X(CRUMBLE) \
    X(CALL_BEAST) X(FLASH_OUT) X(FLASH_IN) X(ROD_EARTH_HIT) \
    X(ROD_NATURE_HIT) X(ROD_HOLY_HIT) X(ROD_WIND_HIT)

#define GAME_MISSILE_KINDS(X) \
    X(SPEAR) X(BOLT) X(ARROW) X(FIRE) X(ENERGY) X(POISON_ARROW) X(BURST_ARROW) X(STAR) X(KNIFE) \
    X(STONE) \
    X(DEATH) X(ROCK) X(SNOWBALL) X(POWER_BOLT) X(POISON) X(MAGIC_WALL) X(CRYSTAL_ARROW) \
    X(CHAIN_BOLT) X(VITAL_THREAD) X(HURRICANE) \
    X(RAMPART_RETURN) X(CHAIN_FIRE) X(CHAIN_ENERGY) X(CHAIN_DEATH) X(CHAIN_ICE) X(RUNE_STATIC) \
    X(RUNE_DOOM) X(RUNE_WARD) X(RUNE_FIRE) X(ROD_EARTH) \
    X(ROD_NATURE) X(ROD_HOLY) X(ROD_WIND)

#define GAME_AURA_KINDS(X) \
    X(STUNNED) X(ROOTED) X(VITAL_LINK) X(AIRBORNE) X(RAMPART) X(STEADY_AIM) X(ULTIMATE_DEATH)

#define GAME_FLOATING_TEXT_KINDS(X) \
    X(PLAIN) X(PHYSICAL) X(FIRE) X(ENERGY) X(EARTH) X(UNDEAD) X(DEATH) X(MANA) X(EXPERIENCE) \
    X(TEAL) X(YELLOW)

#define GAME_MESSAGE_KINDS(X) \
    X(SAY) X(WHISPER) X(YELL) X(PRIVATE) X(CHANNEL) X(RULE_VIOLATION_CHANNEL) \
    X(RULE_VIOLATION_ANSWER) X(RULE_VIOLATION_CONTINUE) X(GAMEMASTER_BROADCAST) \
    X(GAMEMASTER_CHANNEL) X(GAMEMASTER_PRIVATE) X(CHANNEL_HIGHLIGHT) X(MONSTER_SAY) \
    X(MONSTER_YELL) X(WARNING) X(GAME) X(LOGIN) X(STATUS) X(LOOK) X(FAILURE) X(BLUE) X(RED) \
    X(SPELL)
// clang-format on

#define GAME_KIND_ENUMERATOR(name) name,
#define GAME_KIND_NAME(name) #name,

// Lookups over one kind table, whose names are the enumerators as written (upper case).
class KindTable {
public:
    static std::string lower_name(const std::string_view* names, int count, int kind);
    static int find_upper(const std::string_view* names, int count, std::string_view kind_name);
};

// Defines the vocabulary class `Class` with its enumeration `Kind` from the table `LIST`.
#define GAME_KIND_VOCABULARY(Class, LIST)                                           \
    class Class {                                                                   \
    public:                                                                         \
        enum class Kind : int { LIST(GAME_KIND_ENUMERATOR) };                       \
        static constexpr std::string_view UPPER_NAMES[] = {LIST(GAME_KIND_NAME)};   \
        static constexpr int COUNT = int(std::size(UPPER_NAMES));                   \
        /* the kind's name in lower case; empty for an ordinal outside the table */ \
        static std::string name_of(Kind kind) {                                     \
            return KindTable::lower_name(UPPER_NAMES, COUNT, int(kind));            \
        }                                                                           \
        /* the ordinal whose name equals kind_name in upper case, or -1 */          \
        static int kind_named(std::string_view kind_name) {                         \
            return KindTable::find_upper(UPPER_NAMES, COUNT, kind_name);            \
        }                                                                           \
    };

GAME_KIND_VOCABULARY(MagicEffect, GAME_MAGIC_EFFECT_KINDS)
GAME_KIND_VOCABULARY(Missile, GAME_MISSILE_KINDS)
GAME_KIND_VOCABULARY(CreatureAura, GAME_AURA_KINDS)
GAME_KIND_VOCABULARY(FloatingText, GAME_FLOATING_TEXT_KINDS)

static_assert(MagicEffect::COUNT == 183);
static_assert(Missile::COUNT == 33);
static_assert(CreatureAura::COUNT == 7);
static_assert(FloatingText::COUNT == 11);
