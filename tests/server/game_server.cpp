/*
 * Plays the server side of the game protocol against a small world read from a text file, so that
 * a client can enter, walk, talk, fight, trade and move items. GameWorld::load fills the tiles,
 * creatures and containers; GameServer takes that world over and keeps one Session for each
 * connection. poll() drives everything: it runs the delayed actions in _later, hands a
 * connection's first frame to _enter, which takes the session key from it, and passes later
 * frames, once opened with that key, to _handle, which branches on the opcode. Sessions share the
 * one _world, so a change made through one of them appears in maps written afterwards for the
 * others. _send drops whatever is sent to a session marked as closing, so a last message has to go
 * out before that mark is set.
 */
#include "game_server.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/files.h"
#include "engine/text.h"
#include "net/input_message.h"
#include "net/output_message.h"
#include "net/transport.h"

// Index: the world file; wire records; entering; messages in the world; the connection loop.

namespace {

// The two directions of the protocol number their messages separately: 10 is also S_ENTER_WORLD,
// and 240 is both S_NPC_WINDOW and C_NPC_WINDOW. A code therefore means something only together
// with its direction, which the S_ and C_ prefixes carry.
constexpr int OP_ENTER_GAME = 10;
// Server to client.
constexpr int S_MAGIC_EFFECT = 131, S_ANIMATED_TEXT = 132, S_MISSILE = 133, S_CREATURE_HEALTH = 140;
constexpr int BLOOD_EFFECT = 1, ARROW_MISSILE = 3, PHYSICAL_TEXT = 180,
              EXPERIENCE_TEXT = 210;  // data/reference codes
// A crossbow (item type of tools/make_item_tables.py) held in the right hand shoots bolts; every
// other shot from afar is an arrow.
constexpr int CROSSBOW = 923, BOLT_MISSILE = 2, SHOOTING_HAND = 5;
// Callers pass the item type found in SHOOTING_HAND, or 0 when nothing is held there, so an empty
// hand shoots arrows: 923 gives missile 2, while 0 gives missile 3.
int missile_of(int right_hand_item) {
    return right_hand_item == CROSSBOW ? BOLT_MISSILE : ARROW_MISSILE;
}
constexpr int S_MULTI_USE_COOLDOWN = 166;
constexpr int S_CREATURE_AURA = 246, S_CREATURE_WORN = 252;
constexpr int S_CONDITIONS = 162, IN_FIGHT_BIT = 128;  // the conditions byte's in-fight bit

// What a spell's words bring back: effects (by data/reference code) on tiles ahead of the caster
// ((ahead, side) in tiles, (0, 0) its own tile), a missile to the farthest of them, and an
// aura on the nearest monster within AURA_REACH tiles.
struct SpellAnswer {
    // Has to be written in lower case here: _cast_back lowers the spoken text but compares it with
    // these words as they stand. A line matches when it equals the words or begins with them
    // followed by a blank.
    const char* words;
    int effect;
    // The order matters for an answer with a missile, because _cast_back flies it to the last tile
    // listed; the farthest tile has to stand last. A positive side lies to the caster's right, a
    // negative one to its left.
    std::vector<std::pair<int, int>> tiles;
    // -1 stands for none, here and in aura, own_effect and tiles_effect; _cast_back tests each of
    // them before it writes the matching record.
    int missile = -1;
    int aura = -1;
    // Sent as a 16-bit number, so 65535 milliseconds is the longest time that fits.
    int aura_msec = 0;
    bool aura_on_caster = false;  // the aura goes to the caster, not to a monster
    bool wayed = false;           // `effect` is the kind of a caster facing north; the caster's
                                  // facing (north, east, south, west) is added to it
    int own_effect = -1;          // an effect on the caster's own tile besides
    int tiles_effect = -1;        // a second effect on each of the tiles, after the first
};
// An answer whose effect comes in four ways, one for each facing of its caster.
SpellAnswer wayed(const char* words, int north_effect, std::vector<std::pair<int, int>> tiles) {
    // The effect given has to be the first of four consecutive codes in the order north, east,
    // south, west. With 87, a caster facing east shows 88, one facing south 89 and one facing west
    // 90.
    SpellAnswer a{words, north_effect, std::move(tiles)};
    a.wayed = true;
    return a;
}
// An answer that also shows an effect on its caster.
SpellAnswer with_own(SpellAnswer a, int own_effect) {
    a.own_effect = own_effect;
    return a;
}
// An answer that also sets its tiles alight.
SpellAnswer burning(SpellAnswer a) {
    a.tiles_effect = 16;  // fire
    return a;
}
constexpr int SPARKLE_BLUE = 13;  // the sparkle the spells of light, sight and making show
constexpr int AURA_REACH = 4;
// The tiles of a nova or storm round its caster: every tile within three steps.
const std::vector<std::pair<int, int>> NOVA_TILES = [] {
    // The test on the sum of both distances cuts a diamond out of the 7 by 7 square: 1 + 4 + 8 +
    // 12 = 25 tiles, the caster's own (0, 0) among them. Being symmetric, it covers the same tiles
    // whichever way the caster faces.
    std::vector<std::pair<int, int>> tiles;
    for (int a = -3; a <= 3; a++)
        for (int b = -3; b <= 3; b++)
            if (std::abs(a) + std::abs(b) <= 3) tiles.push_back({a, b});
    return tiles;
}();
const std::vector<std::pair<int, int>> LINE_TILES = {{1, 0}, {2, 0}, {3, 0}};
const std::vector<std::pair<int, int>> FAN_TILES = {{1, 0}, {2, -1}, {2, 0}, {2, 1}};
const std::vector<std::pair<int, int>> GREAT_FAN_TILES = {{1, 0},  {2, -1}, {2, 0}, {2, 1},
                                                          {3, -1}, {3, 0},  {3, 1}};
// The energy lances' lines ahead and the energy waves' fan, widening to five tiles.
const std::vector<std::pair<int, int>> BEAM_TILES = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}};
const std::vector<std::pair<int, int>> GREAT_BEAM_TILES = {{1, 0}, {2, 0}, {3, 0},
                                                           {4, 0}, {5, 0}, {6, 0}};
const std::vector<std::pair<int, int>> WAVE_TILES = {{1, 0},  {2, -1}, {2, 0}, {2, 1},
                                                     {3, -1}, {3, 0},  {3, 1}, {4, -2},
                                                     {4, -1}, {4, 0},  {4, 1}, {4, 2}};
// Built once, on the first call, and shared by later ones. Where one entry's words begin
// another's, the longer entry has to come later, because _cast_back keeps the last match it finds:
// "lume sa dor" also matches "lume sa", and wins only by standing below it. The same holds for
// "vael sa dor", for the quoted forms of "tesh wenna" and for the blow of "dran hok".
const std::vector<SpellAnswer>& spell_answers() {
    static const std::vector<SpellAnswer> answers = {
        burning(wayed("ashk vir", 87, LINE_TILES)),  // a lance of fire, its tiles alight
        wayed("hrim vir", 134, LINE_TILES),          // a lance of ice
        wayed("tesh wenna", 71, FAN_TILES),          // a fan of energy
        // Words no spell owns: lances, fans and smites of each element, as a creature casts them.
        wayed("mor vir", 108, LINE_TILES),                           // a lance of death
        wayed("ashk wenna", 103, FAN_TILES),                         // a fan of fire
        wayed("hrim wenna", 146, FAN_TILES),                         // a fan of ice
        wayed("mor wenna", 116, FAN_TILES),                          // a fan of death
        wayed("ashk ombra", 150, GREAT_FAN_TILES),                   // a great fan of fire
        wayed("hrim ombra", 158, GREAT_FAN_TILES),                   // a great fan of ice
        wayed("mor ombra", 154, GREAT_FAN_TILES),                    // a great fan of death
        wayed("ashk valor", 112, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}),  // a great lance of fire
        wayed("hrim valor", 142, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}),  // a great lance of ice
        wayed("mor valor", 138, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}),   // a great lance of death
        wayed("ashk sigra", 91, {{1, 0}}),           // a smite of fire on the foe ahead
        wayed("hrim sigra", 95, {{1, 0}}),           // a smite of ice
        wayed("mor sigra", 99, {{1, 0}}),            // a smite of death
        wayed("tesh sigra", 79, {{1, 0}}),           // a smite of energy
        wayed("fell wenna", 34, {{0, 0}}),           // a fan of arrows loosed by the caster
        {"brae vira", 56, {{0, 0}}},                 // a shot turned by the rampart
        {"tesh kaal", 12, {{1, 0}}},                 // an energy strike ahead
        with_own({"mor vael", 131, {{2, 0}}}, 129),  // a soul leeched from a foe
        {"kest ulva", 177, {{1, 0}}},                // a familiar called ahead
        {"dran vanta", 10, {{0, 0}}},                // a blade swept round the caster
        // Spells of light, sight, travel and making: a sparkle on the caster.
        {"orra tal", SPARKLE_BLUE, {{0, 0}}},
        {"brenn tha", SPARKLE_BLUE, {{0, 0}}},
        {"fenn ulta", SPARKLE_BLUE, {{0, 0}}},
        {"fenn lio", SPARKLE_BLUE, {{0, 0}}},
        {"fenn wenna", SPARKLE_BLUE, {{0, 0}}},
        {"lume ulta", SPARKLE_BLUE, {{0, 0}}},
        {"orra lume", SPARKLE_BLUE, {{0, 0}}},
        {"ashk imra", SPARKLE_BLUE, {{0, 0}}},
        {"orra vanta", SPARKLE_BLUE, {{0, 0}}},
        {"mor ulva", SPARKLE_BLUE, {{0, 0}}},
        {"fell forja", SPARKLE_BLUE, {{0, 0}}},
        {"fell venn", SPARKLE_BLUE, {{0, 0}}},
        {"fell bolta", SPARKLE_BLUE, {{0, 0}}},
        {"fell ashk", SPARKLE_BLUE, {{0, 0}}},
        {"fell tesh", SPARKLE_BLUE, {{0, 0}}},
        {"ashk lorren", 7, {{3, 0}}, 4},                         // a fire ball and its blast
        {"orun grom", 53, {{0, 0}}},                             // the ground shakes
        {"orun hald", 165, {{0, 0}}},                            // bark grows over the caster
        {"lume sa", 13, {{0, 0}}},                               // a light
        {"vael sa", 15, {{0, 0}}},                               // a heal
        {"brae ashen", 122, {{0, 0}}},                           // a mana shield rises
        {"orun kett", 163, {{1, 0}}, -1, 2, 3000},               // a shackle roots a monster
        {"brae tull", 2, {{0, 0}}},                              // a blow on the shield
        {"brae vesk", 123, {{0, 0}}},                            // the shield breaks
        {"vael sa dor", 58, {{0, 0}}},                           // a column of healing light
        with_own({"fenn kai", 46, {{3, 0}}, 20}, SPARKLE_BLUE),  // a hurricane walks three tiles
        {"lume sa dor", 13, {{0, 0}}, -1, 1, 4000},              // a blinding light stuns a monster
        {"tesh kell", 125, {{3, 0}}, 23},                        // a chain of energy
        {"ashk kell", 124, {{3, 0}}, 22},                        // a chain of fire
        {"mor kell", 126, {{3, 0}}, 24},                         // a chain of death
        {"hrim kell", 127, {{3, 0}}, 25},                        // a chain of ice
        {"orun pil", 180, {{3, 0}}, 30},                         // a rod's earth missile
        {"ulva pil", 181, {{3, 0}}, 31},                         // a rod's nature missile
        {"lume pil", 182, {{3, 0}}, 32},                         // a rod's holy missile
        {"fenn pil", 183, {{3, 0}}, 33},                         // a rod's wind missile
        {"tesh orb", 12, {{3, 0}}, 26},                          // a static orb from the hand
        {"mor orb", 18, {{3, 0}}, 27},                           // a doom orb from the hand
        {"brae orb", 13, {{3, 0}}, 28},                          // a ward orb from the hand
        {"ashk orb", 16, {{3, 0}}, 29},                          // a fire orb from the hand
        {"tesh sen", 12, {{3, 0}}, 5},                           // an energy missile
        {"mor sen", 18, {{3, 0}}, 11},                           // a death missile
        {"venn sen", 17, {{3, 0}}, 15},                          // a poison missile
        {"tesh lorren", 83, {{3, 0}}},                           // a rain of energy
        {"mor lorren", 85, {{3, 0}}},                            // a rain of death
        {"hrim lorren", 86, {{3, 0}}},                           // a rain of ice
        {"ashk sorren", 84, {{3, 0}}},                           // a rain of fire
        {"ashk grom", 38, {{2, 0}}},                             // meteors fall
        {"fell lanca", 3, {{3, 0}}, 1},                          // a thrown spear
        {"fell adaga", 3, {{3, 0}}, 9},                          // a thrown knife
        {"fell estrela", 3, {{3, 0}}, 8},                        // a thrown star
        {"fell pedra", 3, {{3, 0}}, 12},                         // a thrown rock
        {"brae dran", 54, {{0, 0}}, -1, 5, 6000, true},     // a rampart stands round the caster
        with_own({"dran yel", 62, {{1, 0}}}, 20),           // a taunt shouted at the foe ahead
        wayed("tesh wenna \"beam", 63, BEAM_TILES),         // an energy lance
        wayed("tesh wenna \"great", 67, GREAT_BEAM_TILES),  // a great one
        wayed("tesh wenna \"wave", 75, WAVE_TILES),         // a great fan
        {"lume vael", 40, {{0, 0}}},                        // a blessing
        {"dran hok", 49, {{0, 0}}},                         // a charge sets off east
        {"dran hok \"hit", 52, {{2, 0}}},                   // a charge's blow alone
        {"kiru vael", 32, {{3, 0}}, 17, 1, 2000},           // a crystal arrow, its hit and stun
        {"fell lorren", 33, {{3, 0}}},                      // arrows rain three tiles ahead
        {"ashk tor", 120, NOVA_TILES},                      // a nova of fire round the caster
        {"hrim tor", 107, NOVA_TILES},                      // a nova of ice
        {"tesh tor", 121, NOVA_TILES},                      // a nova of energy
        {"mor tor", 174, NOVA_TILES},                       // a nova of death
        {"tesh vanta", 121, NOVA_TILES},                    // a storm of bolts round the caster
        {"venn tor", 9, NOVA_TILES},                        // a blight storm round the caster
        wayed("tesh vir", 63, BEAM_TILES),                  // an energy beam
        wayed("tesh valor", 67, GREAT_BEAM_TILES),          // a great one
        wayed("tesh ombra", 75, WAVE_TILES),                // an energy wave
        {"mor kaal", 18, {{3, 0}}, 27},                     // Death Smite: a doom orb from the hand
    };
    return answers;
}
// Words that lay field walls on a row across, two tiles ahead of the speaker ((ahead, side) in
// tiles, item type id of tools/make_item_tables.py): fire, energy and poison fields, vines and a
// force wall, each drawn by the world's field wall stage.
constexpr const char* FIELD_WORDS = "ashk valla";
struct FieldWall {
    int ahead, side, item;
};
// Both numbers are relative to the speaker's facing. For a speaker at (100, 100) facing north, {2,
// -2} lands on (98, 98) and {2, 2} on (102, 98); facing east, the same two land on (102, 98) and
// (102, 102).
constexpr FieldWall FIELD_WALLS[] = {
    {2, -2, 1000}, {2, -1, 1002}, {2, 0, 1003}, {2, 1, 1004}, {2, 2, 1005}};
constexpr int S_ADD_THING = 106;
// Words that link the speaker as a druid to the nearest townsperson within AURA_REACH tiles: the
// link's aura on the speaker, then a tick of the link shot from the speaker to the ally.
constexpr const char* LINK_WORDS = "vael lenna";
constexpr int VITAL_LINK_AURA = 3, VITAL_THREAD_MISSILE = 19, VITAL_LINK_MSEC = 20000;
constexpr int C_ATTACK = 161;
// The rampart's words also bring a blow against it: a moment after the wall stands, the nearest
// monster within AURA_REACH tiles shoots an arrow at the caster and the rampart returns it.
constexpr const char* RAMPART_WORDS = "brae dran";
constexpr int RAMPART_RETURN_MISSILE = 21, RAMPART_BLOW_MSEC = 700;
// The words of the beast shape, whatever beast they name, turn the speaker into the test world's
// beast (the field rat's look) with the beast call's effect on its tile.
// The words of the thorn line: thorns break out of the ground in a row ahead of the speaker (the
// thornbush effect of its facing on its own tile, 42 to 45 for north, east, south and west).
constexpr const char* SPROUT_WORDS = "orun vess";
constexpr int THORNBUSH_NORTH = 42;
constexpr const char* SHAPE_WORDS = "mira ulva";
// Fire Rain's words aimed at a tile (as the client casts an aimed spell: the words, a blank, a
// double quote and the tile's x,y,z) bring a rain of fire down on that tile, within
// AIMED_REACH tiles of the speaker on its floor; spoken plain they bring the fire ball ahead.
constexpr const char* AIMED_RAIN_WORDS = "ashk lorren \"";
// Flash's words: the speaker blinks up to FLASH_REACH tiles the way it faces, as far as the way
// is free, all in one message: the going effect on the tile it leaves, its steps, the coming
// effect where it lands.
constexpr const char* FLASH_WORDS = "fenn tesh";
constexpr int FLASH_OUT = 178, FLASH_IN = 179, FLASH_REACH = 2;
constexpr int RAIN_OF_FIRE = 84, AIMED_REACH = 7;
constexpr int BEAST_EFFECT = 177, SHAPE_LOOK = 21;
constexpr int S_ITEM_NAMES = 251;
// A creature is told apart by its id alone: a monster's lies from MONSTER_IDS up to but not
// including NPC_IDS, a townsperson's from NPC_IDS up, and the characters' start far below both at
// FIRST_PLAYER_ID. The ids given in the world file have to follow this, or attacks, auras and
// links pass the creature by.
constexpr uint32_t MONSTER_IDS = 0x40000000u, NPC_IDS = 0x80000000u;  // the ids' kinds
constexpr int S_ENTER_WORLD = 10, S_ERROR = 20, S_WAITING_LIST = 22, S_PING = 30, S_MAP = 100,
              S_MAP_NORTH = 101, S_MAP_EAST = 102, S_MAP_SOUTH = 103, S_MAP_WEST = 104,
              S_CHANGE_THING = 107, S_REMOVE_THING = 108, S_MOVE_CREATURE = 109,
              S_OPEN_CONTAINER = 110, S_CLOSE_CONTAINER = 111, S_SET_INVENTORY = 120,
              S_WORLD_LIGHT = 130, S_STATS = 160, S_CREATURE_SHIELD = 145, S_TALK = 170,
              S_TEXT_MESSAGE = 180, S_CANCEL_WALK = 181, S_NPC_WINDOW = 240, S_TRADE_STATE = 244,
              S_TRADE_CLOSE = 245;
constexpr int S_TASKS_STATE = 248, C_TASKS = 250;
// The tasks requests' codes, and what a trade says the player holds.
constexpr int TASKS_CLAIM = 3, TASKS_TRACK = 4, TASKS_UNTRACK = 5, TASKS_ABANDON = 6;
constexpr int TRADE_MONEY = 1250, TRADE_BALANCE = 20000;
constexpr const char* DEATH_WORDS = "farewell";  // said: the character dies
constexpr const char* MIRROR_WORDS = "mirror";   // said: the appearance window opens
// Said, optionally with a byte count ("flood 20000"): one notice of kind 19 and one thing said
// aloud by a nearby voice, each a single unbroken word of that many bytes (60000 without one).
constexpr const char* FLOOD_WORDS = "flood";
constexpr size_t FLOOD_BYTES = 60000;
constexpr int GAME_KIND = 19;  // message kind of a game notice
constexpr int S_CREATURE_OUTFIT = 142, S_OUTFIT_WINDOW = 200, C_SET_OUTFIT = 211;
constexpr int OUTFITS_FIRST = 128, OUTFITS_LAST = 400;  // the outfit window's two numbers
// Client to server.
constexpr int C_LOGOUT = 20, C_AUTO_WALK = 100, C_TURN_FIRST = 111, C_TURN_LAST = 114, C_USE = 130,
              C_CLOSE_CONTAINER = 135, C_LOOK = 140, C_TALK = 150, C_INVITE = 163, C_JOIN = 164,
              C_NPC_WINDOW = 240, C_TRADE_WITH = 243, C_TRADE_OFFER = 244, C_TRADE_ACCEPT = 247,
              C_TRADE_CLOSE = 249;
constexpr int C_USE_ON_CREATURE = 132;
// A rune used on a monster flies to it as the static rune's missile and strikes with its hit.
constexpr int RUNE_MISSILE = 26, RUNE_HIT_EFFECT = 168, RUNE_REACH = 7;
constexpr int LOOK_KIND = 22;  // message kind of a look answer
constexpr int SHOP_WINDOW = 2;
constexpr int TRADE_OFFERING = 1, TRADE_ACCEPTED = 2;
constexpr int SHIELD_WHITE_BLUE = 2, SHIELD_BLUE = 3, SHIELD_YELLOW = 4;
// A `shield` line of the world file asking for a higher code is lowered to this one.
constexpr int MAX_SHIELD = 4;
constexpr int BACKPACK_SLOT_CODE = 3;
// As an x coordinate this says that the place is not on the map. Then y names a worn slot, or an
// open container window when CONTAINER_FLAG is set in it, and z is the cell inside that window.
constexpr int OFF_MAP = 65535;
// The bits below the flag hold the window number, so y = 66 means window 2 (66 & 63). Slot codes
// run from 1 to 12 and never reach this bit, which keeps the two readings of y apart.
constexpr int CONTAINER_FLAG = 64;
constexpr int CREATURE_THING = 99;
constexpr uint32_t FIRST_PLAYER_ID = 0x10000001u;
constexpr int PLAYER_LOOK = 302;  // every character wears the adventurer's outfit, a 3D figure
// The character stands in the middle: 9 + 1 + 9 = 19 columns and 7 + 1 + 7 = 15 rows. _step relies
// on this symmetry when it adds VIEW_LEFT or VIEW_TOP to find the column or row at the far edge;
// uneven margins would need values of their own there.
constexpr int VIEW_LEFT = 9, VIEW_TOP = 7, VIEW_WIDTH = 19, VIEW_HEIGHT = 15;

// Wire direction codes: north, east, south, west, south-west, south-east, north-west, north-east.
constexpr int DX[8] = {0, 1, 0, -1, -1, 1, -1, 1};
// Read together with DX at the same index: code 7, north-east, is DX 1 and DY -1. North is toward
// smaller y. The first four codes double as a creature's facing.
constexpr int DY[8] = {-1, 0, 1, 0, 1, 1, -1, -1};
// 101 to 104 map straight to 0 to 3, while the diagonal opcodes 106 to 109 run clockwise from
// north-east and so need the codes 7, 5, 4 and 6. 105 is no step and falls to the default.
int step_direction(int opcode) {  // a step opcode to the wire direction code, -1 for none
    switch (opcode) {
        case 101:
            return 0;
        case 102:
            return 1;
        case 103:
            return 2;
        case 104:
            return 3;
        case 106:
            return 7;
        case 107:
            return 5;
        case 108:
            return 4;
        case 109:
            return 6;
        default:
            return -1;
    }
}
int auto_walk_direction(int code) {  // east 1 .. south-east 8, counter-clockwise from east
    // Index 0 is a filler, so the client's codes index the table directly: 2, north-east, gives
    // the wire code 7, and 7, south, gives 2. Codes outside 1 to 8 give -1, which the caller
    // skips.
    static constexpr int BY_CODE[9] = {-1, 1, 7, 0, 6, 3, 4, 2, 5};
    return code >= 1 && code <= 8 ? BY_CODE[code] : -1;
}

// Splits a line into words; a text in double quotes is one word.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            i++;
            continue;
        }
        // A # starts a comment only where a word could start; inside a word, as in a#b, it is an
        // ordinary character, and inside double quotes too.
        if (line[i] == '#') break;
        if (line[i] == '"') {
            // A quote that is not closed takes the rest of the line as its word, since a count of
            // npos reaches to the end of the string. An empty pair of quotes still yields a word,
            // an empty one, so the words after it keep their places.
            const size_t end = line.find('"', i + 1);
            words.push_back(line.substr(i + 1, end == std::string::npos ? end : end - i - 1));
            i = end == std::string::npos ? line.size() : end + 1;
            continue;
        }
        size_t end = i;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
            end++;
        words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

// Accepts decimal digits alone, so no value is negative, and ten of them at most, which keeps the
// sum far from the limits of int64_t. On failure `out` may hold the digits read so far; callers go
// by the return value.
bool number(const std::string& word, int64_t& out) {
    if (word.empty() || word.size() > 10) return false;
    out = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

// A slot code a character wears an item in besides its backpack.
bool worn_slot(int64_t code) {
    // The backpack's slot is left out because the `backpack` command fills it with an item that
    // opens a container, whereas worn items carry none.
    return code >= 1 && code <= 12 && code != BACKPACK_SLOT_CODE;
}

// The slot codes of the worn-items message, in its order: head, necklace, armor, right hand,
// left hand, legs, feet, gloves, cape.
constexpr int SHOWN_SLOTS[9] = {1, 2, 4, 5, 6, 7, 8, 11, 12};
bool shown_slot(int64_t code) {
    for (int shown : SHOWN_SLOTS) {
        if (shown == code) return true;
    }
    return false;
}

// The lower the rank, the nearer to the ground a thing lies. An item carrying several of the flags
// takes the lowest rank, as they are tested in that order. 4 is not returned, so `< 4` elsewhere
// means below the creatures and `== 5` means a common thing. An item type the catalog does not
// know counts as common.
int stack_rank(const ItemType* type) {
    if (!type) return 5;
    if (type->has(ItemType::GROUND)) return 0;
    if (type->has(ItemType::GROUND_BORDER)) return 1;
    if (type->has(ItemType::ON_BOTTOM)) return 2;
    if (type->has(ItemType::ON_TOP)) return 3;
    return 5;  // common items; creatures rank 4
}

// The length of the record depends on the type's flags, and the reader finds its end by the same
// flags, so the order of these parts must not change. An item whose type is unknown is written as
// its bare id. Rarity comes before the count, and a type has either a 32-bit count or a single
// byte, not both.
void write_item(OutputMessage& out, const ItemCatalog& catalog, const GameWorld::Item& item) {
    out.add_u16(item.id);
    const ItemType* type = catalog.get_type(item.id);
    if (!type) return;
    if (type->has(ItemType::PLAYER_CORPSE)) {
        out.add_u16(item.fallen_look);
        for (int part : item.fallen_colours) out.add_u8(part);
        out.add_u8(item.fallen_direction);
    }
    if (type->has(ItemType::RARITY)) out.add_u8(item.rarity);
    if (type->has(ItemType::STACKABLE)) {
        // Items laid by `fill`, by `lay` or by `put` without a count are stored with count 0; a
        // stack is still shown as at least one piece.
        out.add_u32(std::max<int64_t>(1, item.count));
    } else if (type->has(ItemType::FLUID_CONTAINER) || type->has(ItemType::SPLASH)) {
        out.add_u8(item.count);
    }
}

// Each creature is written in full each time it comes up, so the server needs no record of which
// creatures a client has already met. The colour parts follow the look type directly, one byte
// each.
void write_creature(OutputMessage& out, const GameWorld::Creature& c) {
    out.add_u16(97);    // a creature the client does not know yet
    out.add_u32(c.id);  // forget nobody
    out.add_u32(c.id);
    out.add_string(c.name);
    out.add_u8(c.health);
    out.add_u8(c.direction);
    out.add_u16(c.look_type);
    for (int part : c.colours) out.add_u8(part);
    out.add_u8(0);
    out.add_u8(0);
    out.add_u16(c.speed);
    out.add_u8(0);
    out.add_u8(c.shield);
}

// The character's stats: health (of FULL_HEALTH), capacity, experience, level, mana, magic
// level and soul.
constexpr int FULL_HEALTH = 150;
// Health is the one value that varies; the rest is the same for each character. _enter passes
// FULL_HEALTH, and the death in _talk_back passes 0.
void write_stats(OutputMessage& out, int health) {
    out.add_u8(S_STATS);
    for (int64_t v : {int64_t(health), int64_t(FULL_HEALTH), int64_t(400)}) out.add_u16(v);
    out.add_u32(1200);
    out.add_u16(8);
    out.add_u8(40);
    out.add_u16(60);
    out.add_u16(60);
    out.add_u8(3);
    out.add_u8(10);
    out.add_u8(100);
}

void write_position(OutputMessage& out, const Position& p) {
    out.add_u16(p.x);
    out.add_u16(p.y);
    out.add_u8(p.z);
}

// The order is the order of the wire, so it must not be sorted. On the surface, z up to 7, the
// floors run from 7 up to 0 whatever z is; below it, two floors either way, stopping at 15: z = 9
// gives 7 to 11, z = 14 gives 12 to 15. _sees uses the same list, so what is updated matches what
// was sent.
std::vector<int> floors_for(int z) {
    std::vector<int> floors;
    if (z <= 7) {
        for (int f = 7; f >= 0; f--) floors.push_back(f);
    } else {
        for (int f = z - 2; f <= std::min(z + 2, 15); f++) floors.push_back(f);
    }
    return floors;
}

}  // namespace

std::string GameServer::spaced_hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    // Room for a blank, two hex digits and the closing zero, the longest piece written in one go.
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof(buf), out.empty() ? "%02x" : " %02x", b);
        out += buf;
    }
    return out;
}

// ---- The world file ----

bool GameWorld::load(const std::string& path, std::string* problem) {
    const engine::FileRead file = engine::Files::read_all(path);
    if (!file.ok) {
        if (problem) *problem = file.error;
        return false;
    }
    const std::string& text = file.bytes;
    int line_number = 0;
    // An index, not a pointer, because `containers` grows while the file is read and may move its
    // elements. It names the container opened last, by `container`, `backpack` or `inner`; `holds`
    // and `inner` put things into that one.
    int last_container = -1;
    Npc* last_shop = nullptr;
    size_t at = 0;
    // The comparison includes the size itself, so that the end of a text without a final newline
    // is still handled; an empty text runs the loop once, with a line of no words.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::vector<std::string> w = words_of(text.substr(at, end - at));
        at = end + 1;
        line_number++;
        if (w.empty()) continue;
        // Runs parallel to the words: n[i] is the number read from w[i], so both share one index
        // in the commands below. Words that were not read as numbers leave 0 in their place.
        std::vector<int64_t> n(w.size(), 0);
        // Checks and converts in one go: true means that n holds those words. Too few words or one
        // that is not a number makes the command's condition false, and the line then falls
        // through the remaining commands to the last branch, "not a world command". Extra words at
        // the end are not counted.
        auto numbers = [&](size_t first, size_t count) {
            if (w.size() < first + count) return false;
            for (size_t i = first; i < first + count; i++) {
                if (!number(w[i], n[i])) return false;
            }
            return true;
        };
        // Returns false so that a command can leave with `return fail(...)`. Whatever earlier
        // lines put into the world stays in it, so a world whose load failed is only partly
        // filled.
        auto fail = [&](const char* what) {
            if (problem) {
                *problem = engine::Text::format("%s:%d: %s", path, line_number, std::string(what));
            }
            return false;
        };
        const std::string& c = w[0];
        if (c == "start" && numbers(1, 3)) {
            this->start = Position(int(n[1]), int(n[2]), int(n[3]));
        } else if (c == "name" && w.size() >= 3 && numbers(1, 1)) {
            names[int(n[1])] = w[2];
        } else if (c == "fill" && numbers(1, 6)) {
            if (n[5] < n[3] || n[6] < n[4] || (n[5] - n[3]) * (n[6] - n[4]) > 4096) {
                return fail("the rectangle is empty or too large");
            }
            // Both corners belong to the rectangle: x from 10 to 12 and y from 5 to 6 lays six
            // tiles. The words come as floor, item type, then the two corners, unlike `start`,
            // which gives x, y, floor. Each tile gets one more item on its stack and is created if
            // it was not there.
            for (int64_t x = n[3]; x <= n[5]; x++) {
                for (int64_t y = n[4]; y <= n[6]; y++) {
                    tiles[Position(int(x), int(y), int(n[1]))].push_back({int(n[2]), 0, -1});
                }
            }
        } else if (c == "light" && numbers(1, 2)) {
            if (n[1] > 255 || n[2] > 255) return fail("the light is not two numbers up to 255");
            light_intensity = int(n[1]);
            light_color = int(n[2]);
        } else if (c == "lay" && numbers(1, 6)) {
            if (n[5] < n[3] || n[6] < n[4] || (n[5] - n[3]) * (n[6] - n[4]) > 4096) {
                return fail("the rectangle is empty or too large");
            }
            for (int64_t x = n[3]; x <= n[5]; x++) {
                for (int64_t y = n[4]; y <= n[6]; y++) {
                    // Where `fill` adds, `lay` swaps the item at the front of the stack, the one
                    // put there first, and keeps what lies above it. Ground can thus be changed
                    // after things were put on it. An empty or new tile simply gets the item.
                    std::vector<Item>& stack = tiles[Position(int(x), int(y), int(n[1]))];
                    if (stack.empty())
                        stack.push_back({int(n[2]), 0, -1});
                    else
                        stack.front() = {int(n[2]), 0, -1};
                }
            }
        } else if (c == "put" && numbers(1, 4)) {
            // The count is optional: `put 7 100 32 40` lays an item of type 100 on tile (32, 40,
            // 7) with count 0, and a fifth number after it sets the count.
            int64_t count = 0;
            if (w.size() > 5 && !number(w[5], count)) return fail("the count is not a number");
            tiles[Position(int(n[3]), int(n[4]), int(n[1]))].push_back({int(n[2]), count, -1});
        } else if (c == "rare" && numbers(1, 5)) {
            if (n[5] > 4) return fail("the grade is not 0 (common) to 4 (legendary)");
            // The item's fourth field is its rarity, written to the client only when the type
            // carries the RARITY flag.
            tiles[Position(int(n[3]), int(n[4]), int(n[1]))].push_back(
                {int(n[2]), 0, -1, int(n[5])});
        } else if (c == "says" && w.size() >= 3 && numbers(1, 1)) {
            // Creates the entry if the NPC has none yet, so `says`, `greets` and `shop` may come
            // in any order and before the creature's own line. The words take effect through a
            // creature with this id.
            npcs[uint32_t(n[1])].saying = w[2];
        } else if (c == "container" && w.size() >= 7 && numbers(1, 5)) {
            // The item on the tile refers to its container by index, and -1 means that it is none.
            // The box is appended first so that this index exists before the item using it.
            containers.push_back({w[6], int(n[5]), {}});
            last_container = int(containers.size()) - 1;
            tiles[Position(int(n[3]), int(n[4]), int(n[1]))].push_back(
                {int(n[2]), 0, last_container});
        } else if (c == "backpack" && w.size() >= 4 && numbers(1, 2)) {
            containers.push_back({w[3], int(n[2]), {}});
            // Sets both at once, so the `holds` lines that follow fill the backpack. `backpack`
            // stays at this index when later containers move last_container on.
            last_container = backpack = int(containers.size()) - 1;
            backpack_item = int(n[1]);
        } else if (c == "wears" && w.size() >= 3 && numbers(1, 2)) {
            if (!worn_slot(n[1])) return fail("the slot is not 1 to 12 besides the backpack's 3");
            // Worn by each character that enters, while `wields` names one character; _enter
            // applies `wields` afterwards, so it wins for the same slot.
            worn[int(n[1])] = int(n[2]);
        } else if (c == "wields" && w.size() >= 4 && numbers(2, 2)) {
            if (n[2] < 1 || n[2] > 12 || n[2] == BACKPACK_SLOT_CODE) {
                return fail("the slot is not 1 to 12 besides the backpack's 3");
            }
            wields[w[1]][int(n[2])] = int(n[3]);
        } else if (c == "enters" && w.size() >= 5 && numbers(2, 3)) {
            enters[w[1]] = Position(int(n[2]), int(n[3]), int(n[4]));
        } else if (c == "shows" && numbers(1, 3)) {
            bool found = false;
            // Creatures are looked up among those read so far, so the `creature` line has to come
            // before its `shows`, as it does before `stunts`, `mortal`, `shield` and `faces`.
            for (const Creature& creature : creatures)
                found = found || creature.id == uint32_t(n[1]);
            if (!found) return fail("shows of no creature");
            if (!shown_slot(n[2])) return fail("the slot is not one a creature shows");
            if (n[3] < 1 || n[3] > 65535) return fail("the item type is not 1 to 65535");
            shows[uint32_t(n[1])][int(n[2])] = int(n[3]);
        } else if (c == "holds" && numbers(1, 1)) {
            int64_t count = 0;
            if (w.size() > 2 && !number(w[2], count)) return fail("the count is not a number");
            if (last_container < 0) return fail("holds without a container");
            containers[size_t(last_container)].items.push_back({int(n[1]), count, -1});
        } else if (c == "stair" && numbers(1, 6)) {
            // Leads one way: arriving on the first position puts a character on the second. A way
            // back needs a line of its own.
            stairs.push_back({Position(int(n[1]), int(n[2]), int(n[3])),
                              Position(int(n[4]), int(n[5]), int(n[6]))});
        } else if (c == "creature" && w.size() >= 8 && numbers(1, 6)) {
            Creature creature;
            creature.id = uint32_t(n[1]);
            creature.position = Position(int(n[2]), int(n[3]), int(n[4]));
            // Health is a percentage, not points; a higher number is lowered to 100.
            creature.health = int(std::min<int64_t>(n[5], 100));
            creature.look_type = int(n[6]);
            creature.name = w[7];
            creatures.push_back(creature);
        } else if (c == "looks" && w.size() >= 8 && numbers(2, 6)) {
            Look look;
            look.look_type = int(n[2]);
            // The line gives five colour parts after the look type; the fifth and sixth places of
            // the seven are fixed at 0, and the last number of the line goes to the seventh.
            look.colours = {int(n[3]), int(n[4]), int(n[5]), int(n[6]), 0, 0, int(n[7])};
            for (int part : look.colours) {
                if (part > 255) return fail("a colour part is not a byte");
            }
            looks[w[1]] = look;
        } else if (c == "stunts" && numbers(1, 1)) {
            bool found = false;
            for (const Creature& creature : creatures)
                found = found || creature.id == uint32_t(n[1]);
            if (!found) return fail("stunts of no creature");
            stunts.insert(uint32_t(n[1]));
        } else if (c == "mortal" && numbers(1, 1)) {
            bool found = false;
            for (const Creature& creature : creatures)
                found = found || creature.id == uint32_t(n[1]);
            if (!found) return fail("mortal of no creature");
            mortals.insert(uint32_t(n[1]));
        } else if (c == "corpse" && numbers(1, 2)) {
            // `corpse` and `rewards` have to follow the creature's `mortal` line, as they are used
            // only when a creature dies.
            if (!mortals.count(uint32_t(n[1]))) return fail("corpse of no mortal creature");
            corpses[uint32_t(n[1])] = int(n[2]);
        } else if (c == "rewards" && numbers(1, 2)) {
            if (!mortals.count(uint32_t(n[1]))) return fail("rewards of no mortal creature");
            rewards[uint32_t(n[1])] = int(std::min<int64_t>(n[2], 1000000));
        } else if (c == "exhausts" && numbers(1, 1)) {
            // Kept within 32 bits, because _enter sends it as such. 0 means that no cooldown is
            // sent.
            exhausts_msec = std::min<int64_t>(n[1], 0xffffffffLL);
        } else if (c == "shield" && numbers(1, 2)) {
            bool found = false;
            for (Creature& creature : creatures) {
                if (creature.id == uint32_t(n[1])) {
                    creature.shield = int(std::min<int64_t>(n[2], MAX_SHIELD));
                    found = true;
                }
            }
            if (!found) return fail("shield of no creature");
        } else if (c == "faces" && numbers(1, 2)) {
            if (n[2] < 0 || n[2] > 3)
                return fail("a creature faces north, east, south or west (0 to 3)");
            bool found = false;
            for (Creature& creature : creatures) {
                if (creature.id == uint32_t(n[1])) {
                    creature.direction = int(n[2]);
                    found = true;
                }
            }
            if (!found) return fail("faces of no creature");
        } else if (c == "inner" && w.size() >= 4 && numbers(1, 2)) {
            if (last_container < 0) return fail("inner without a container");
            containers.push_back({w[3], int(n[2]), {}});
            const int inner = int(containers.size()) - 1;
            // The inner container's item goes into the one opened before it, and later `holds`
            // lines fill the inner one. No command leads back out, so the things lying directly in
            // the outer container have to be listed before its `inner` line. The outer one is
            // found again by index, since appending the new container may have moved it.
            containers[size_t(last_container)].items.push_back({int(n[1]), 0, inner});
            last_container = inner;
        } else if (c == "greets" && w.size() >= 3 && numbers(1, 1)) {
            npcs[uint32_t(n[1])].greeting = w[2];
        } else if (c == "shop" && w.size() >= 3 && numbers(1, 1)) {
            last_shop = &npcs[uint32_t(n[1])];
            last_shop->shop_title = w[2];
        } else if (c == "page" && w.size() >= 2) {
            if (!last_shop) return fail("page without a shop");
            // Pages belong to the shop opened last, and `sells` adds to the last page of that
            // shop, so the lines have to come in the order shop, page, sells.
            last_shop->pages.push_back({w[1], {}});
        } else if (c == "sells" && w.size() >= 4 && numbers(1, 2)) {
            if (!last_shop || last_shop->pages.empty()) return fail("sells without a page");
            last_shop->pages.back().entries.push_back({int(n[1]), n[2], w[3]});
        } else {
            return fail("not a world command");
        }
    }
    // Checked after the last line, so that `start` may stand above the ground it names. It only
    // asks that the tile exists with something laid on it by an earlier or later line.
    if (tiles.find(start) == tiles.end()) {
        if (problem) *problem = path + ": the start tile has no ground";
        return false;
    }
    return true;
}

// ---- Wire records ----

namespace {

struct TileView {                               // one tile as the client sees it
    // Pointers into the tile's own stack in the world, so a view may be used only until that stack
    // changes. The creatures beside them are copies and outlive such a change.
    std::vector<const GameWorld::Item*> items;  // by stack rank
    std::vector<GameWorld::Creature> creatures;
    // Equals the number of items that lie below the creatures. On a tile with ground, one thing of
    // rank 3 and a coin it is 2: the first creature is at stack position 2, the next at 3 and the
    // coin above them.
    int creature_index = 0;  // stack position of the first creature
};

}  // namespace

static TileView view_of(const GameWorld& world, const ItemCatalog& catalog,
                        const std::vector<GameWorld::Creature>& walkers, const Position& p) {
    // Builds the order in which the client stacks a tile. The sort is stable, so items of equal
    // rank keep the order of the world's stack. The world's creatures come before the characters
    // in `walkers`; callers that pass no walkers use this to place a character behind the world's
    // creatures.
    TileView view;
    auto it = world.tiles.find(p);
    if (it != world.tiles.end()) {
        for (const GameWorld::Item& item : it->second) view.items.push_back(&item);
        std::stable_sort(view.items.begin(), view.items.end(),
                         [&](const GameWorld::Item* a, const GameWorld::Item* b) {
                             return stack_rank(catalog.get_type(a->id)) <
                                    stack_rank(catalog.get_type(b->id));
                         });
    }
    for (const GameWorld::Creature& c : world.creatures) {
        if (c.position == p) view.creatures.push_back(c);
    }
    for (const GameWorld::Creature& c : walkers) {
        if (c.position == p) view.creatures.push_back(c);
    }
    for (const GameWorld::Item* item : view.items) {
        if (stack_rank(catalog.get_type(item->id)) < 4) view.creature_index++;
    }
    return view;
}

// The position of a thing on the wire is its place in this sequence: items below the creatures,
// creatures, common items. _stack_pos and the index sums in _step, _hit and _move_monster count
// the same way; a change here has to be made there too.
static void write_tile(OutputMessage& out, const ItemCatalog& catalog, const TileView& view) {
    size_t i = 0;
    for (; i < view.items.size() && int(i) < view.creature_index; i++) {
        write_item(out, catalog, *view.items[i]);
    }
    for (const GameWorld::Creature& c : view.creatures) write_creature(out, c);
    for (; i < view.items.size(); i++) write_item(out, catalog, *view.items[i]);
}

// The tiles of an area on every floor the client sees from floor z, column after column, each
// run of empty tiles folded into the end marker of the tile before it.
static void write_area(OutputMessage& out, const GameWorld& world, const ItemCatalog& catalog,
                       const std::vector<GameWorld::Creature>& walkers, int x, int y, int z,
                       int width, int height) {
    // The views are gathered first and written afterwards, because a marker has to tell how many
    // empty tiles follow, and such a run may cross columns and floors.
    std::vector<TileView> views;
    for (int f : floors_for(z)) {
        // A floor is seen shifted by its distance from the viewer's: from z = 7, floor 5 is read
        // two tiles further along both x and y. _sees undoes the same shift.
        const int offset = z - f;
        for (int dx = 0; dx < width; dx++) {
            for (int dy = 0; dy < height; dy++) {
                views.push_back(view_of(world, catalog, walkers,
                                        Position(x + dx + offset, y + dy + offset, f)));
            }
        }
    }
    auto empty = [](const TileView& v) { return v.items.empty() && v.creatures.empty(); };
    size_t i = 0;
    while (i < views.size()) {
        // An empty tile writes nothing here, which matters when an area starts with one or when a
        // run is longer than one marker can hold.
        write_tile(out, catalog, views[i]);
        int skip = 0;
        // The count is a single byte, so it stops at 255. A tile followed by 4 empty ones is
        // closed with 0xFF04 and the loop moves on by 5. With 600 empty ones after it, the first
        // marker is 0xFFFF; the next turn then starts on an empty tile, which gets a marker of its
        // own.
        while (skip < 255 && i + 1 + size_t(skip) < views.size() &&
               empty(views[i + 1 + size_t(skip)])) {
            skip++;
        }
        out.add_u16(0xFF00 | skip);
        i += 1 + size_t(skip);
    }
}

// ---- The server ----

std::unique_ptr<ItemCatalog> GameServer::load_catalog() {
    return ItemCatalog::load_from(engine::Paths(GAME_SOURCE_DIR, GAME_SOURCE_DIR));
}

GameServer::GameServer(RsaPublicKey private_key, const ItemCatalog& catalog, GameWorld world,
                       int port, engine::Clock& clock)
    : _private_key(std::move(private_key)),
      _catalog(catalog),
      _world(std::move(world)),
      _wanted_port(port),
      _clock(clock) {
}

bool GameServer::start(std::string* problem) {
    if (_listener.listen("127.0.0.1", _wanted_port)) return true;
    if (problem) *problem = "cannot listen on 127.0.0.1 (" + _listener.error() + ")";
    return false;
}

void GameServer::stop() {
    // Dropping the sessions ends their connections at once, without waiting for queued bytes as
    // poll() does for a closing session.
    _sessions.clear();
    _listener.close();
}

// Connections that have not finished entering, or were refused, are not counted.
size_t GameServer::players() const {
    size_t n = 0;
    for (const auto& s : _sessions) n += s->entered ? 1 : 0;
    return n;
}

std::vector<int> GameServer::received_opcodes() const {
    std::vector<int> codes;
    for (const Received& r : _received) codes.push_back(r.opcode);
    return codes;
}

std::optional<Position> GameServer::position_of(const std::string& character) const {
    for (const auto& s : _sessions) {
        if (s->entered && s->character == character) return s->position;
    }
    return std::nullopt;
}

void GameServer::_note(const std::string& line) {
    _log.push_back(line);
    if (_echo_log) std::printf("%s\n", line.c_str());
}

void GameServer::_send(Session& s, const std::vector<uint8_t>& payload) {
    // After `closing` is set nothing more reaches the client, so error and farewell messages are
    // sent first and the mark is set after them. What was written before stays queued, and poll()
    // keeps the connection until it has gone out.
    if (s.closing) return;
    // The payload is sealed with the session's key and then framed, the reverse of what poll()
    // does with incoming frames: take the frame, then open it. The key must have been read, which
    // _enter does before it sends anything.
    const std::vector<uint8_t> frame = FrameReader::encode(Transport::seal(payload, s.key));
    s.socket->write(frame.data(), frame.size());
}

void GameServer::send_to_all(const std::vector<uint8_t>& payload) {
    for (auto& s : _sessions) {
        if (s->entered) _send(*s, payload);
    }
}

void GameServer::ping_all() {
    send_to_all({uint8_t(S_PING)});
}

void GameServer::close_all() {
    _sessions.clear();
}

void GameServer::put_on_waiting_list() {
    OutputMessage wait;
    wait.add_u8(S_WAITING_LIST);
    wait.add_string(WAITING_TEXT);
    wait.add_u8(WAITING_SECONDS);
    for (auto& s : _sessions) {
        if (!s->entered) continue;
        _note("Game server: " + s->character + " is put on the waiting list");
        // Sent while the session is still open, then marked closing; the other way round _send
        // would drop the message.
        _send(*s, wait.get_bytes());
        s->closing = true;
    }
}

std::vector<GameWorld::Creature> GameServer::_walkers() const {
    std::vector<GameWorld::Creature> walkers;
    for (const auto& s : _sessions) {
        // The characters live in the sessions and not in _world.creatures, so they are turned into
        // creatures anew for each map. Whoever needs a character at its new place has to change
        // the session's position before this is called.
        if (s->entered) walkers.push_back(_walker(*s));
    }
    return walkers;
}

// The centre goes out as it is, while the area starts at its upper left corner, 9 columns and 7
// rows before it. Characters that have entered are included, the receiver's own among them.
std::vector<uint8_t> GameServer::map_message(const Position& center) const {
    const std::vector<GameWorld::Creature> walkers = _walkers();
    OutputMessage out;
    out.add_u8(S_MAP);
    write_position(out, center);
    write_area(out, _world, _catalog, walkers, center.x - VIEW_LEFT, center.y - VIEW_TOP, center.z,
               VIEW_WIDTH, VIEW_HEIGHT);
    return out.get_bytes();
}

// ---- Entering ----

void GameServer::_enter(Session& s, const std::vector<uint8_t>& body) {
    // The encrypted block is as long as the key. The whole request is one opcode byte, two 16-bit
    // numbers and that block, hence 5 + size below; a body of another length is refused before it
    // is decrypted.
    const size_t size = _private_key.get_size();
    InputMessage in(body);
    if (in.get_u8() != OP_ENTER_GAME || body.size() != 5 + size) {
        _note("Game server: not an enter request: " + spaced_hex(body));
        s.closing = true;
        return;
    }
    in.get_u16();
    in.get_u16();
    // RSA uses the same operation in both directions, with a different exponent, so `encrypt` with
    // the private key's numbers turns the client's block back into plain bytes. The first byte of
    // the result is skipped.
    InputMessage block(_private_key.encrypt(in.get_bytes(int64_t(size))));
    block.get_u8();
    // Once the key has words in it, poll() takes later frames as sealed ones instead of enter
    // requests, so this also marks the handshake as done.
    for (size_t i = 0; i < Xtea::KEY_WORDS; i++) s.key.push_back(uint32_t(block.get_u32()));
    block.get_u8();  // gamemaster flag
    const uint32_t account = uint32_t(block.get_u32());
    const std::string name = block.get_string();
    const std::string password = block.get_string();

    // The id is found by counting the characters of the account list that stand before the one
    // asked for. If the first account has two characters, the first of the second account gets
    // FIRST_PLAYER_ID + 2. The same character thus gets the same id each time it enters, as long
    // as the list stays the same.
    uint32_t id = FIRST_PLAYER_ID;
    bool found = false;
    for (const LoginServer::Account& a : _accounts) {
        for (const LoginServer::Character& c : a.characters) {
            if (!found && a.number == account && a.password == password && c.name == name) {
                found = true;
            } else if (!found) {
                id++;
            }
        }
    }
    _note(engine::Text::format("Game server: enter request for %s", name));
    // The key is set but `entered` is not, so the connection stays up while poll() reads and drops
    // what follows.
    if (_scenario == Scenario::SILENT) return;
    // An unknown character, a wrong account and a wrong password get the same answer. A character
    // that was found is turned away with REFUSAL in the refusing scenario.
    if (!found || _scenario == Scenario::REFUSE) {
        OutputMessage error;
        error.add_u8(S_ERROR);
        error.add_string(found ? REFUSAL : "Your character could not be found.");
        _send(s, error.get_bytes());
        s.closing = true;
        return;
    }
    if (_scenario == Scenario::WAITING_LIST) {
        OutputMessage wait;
        wait.add_u8(S_WAITING_LIST);
        wait.add_string(WAITING_TEXT);
        wait.add_u8(WAITING_SECONDS);
        _send(s, wait.get_bytes());
        s.closing = true;
        return;
    }
    // Set before the map is written below: map_message lists only sessions that have entered, and
    // without this the character would be missing from its own first view.
    s.entered = true;
    s.creature_id = id;
    s.character = name;
    if (auto own = _world.looks.find(name); own != _world.looks.end())
        s.look = own->second;
    else
        s.look.look_type = PLAYER_LOOK;
    auto entry = _world.enters.find(name);
    s.position = entry != _world.enters.end() ? entry->second : _world.start;
    // Counted as if a ping had just been sent, so the first one follows a full PING_EVERY_MSEC
    // after entering.
    s.last_ping_msec = _clock.now_msec();

    // The whole entry, from the id and the map down to the inventory and the worn items, is
    // collected in one message and sent as one frame.
    OutputMessage out;
    out.add_u8(S_ENTER_WORLD);
    out.add_u32(id);
    out.add_u16(SERVER_BEAT);
    out.add_u8(0);
    out.add_bytes(map_message(s.position));
    out.add_u8(S_WORLD_LIGHT);
    out.add_u8(uint8_t(_world.light_intensity));
    out.add_u8(uint8_t(_world.light_color));
    write_stats(out, FULL_HEALTH);
    // The names of the item types that carry a rarity, which the client shows over them.
    std::vector<std::pair<int, std::string>> rare_names;
    for (const auto& [type_id, type_name] : _world.names) {
        const ItemType* type = _catalog.get_type(type_id);
        if (type && type->has(ItemType::RARITY)) rare_names.emplace_back(type_id, type_name);
    }
    // No names, no message: the list is left out instead of being sent with a count of 0.
    if (!rare_names.empty()) {
        out.add_u8(S_ITEM_NAMES);
        out.add_u16(int64_t(rare_names.size()));
        for (const auto& [type_id, type_name] : rare_names) {
            out.add_u16(type_id);
            out.add_string(type_name);
        }
    }
    // Filled in three layers, each replacing what an earlier one put in the same slot: the
    // backpack, what everybody wears, what this character wields. The backpack cannot be replaced,
    // as the world file refuses its slot for the other two.
    s.inventory.clear();
    if (_world.backpack >= 0)
        s.inventory[BACKPACK_SLOT_CODE] = {_world.backpack_item, 0, _world.backpack};
    for (const auto& [slot, type_id] : _world.worn) s.inventory[slot] = {type_id, 0, -1};
    if (auto own = _world.wields.find(name); own != _world.wields.end()) {
        for (const auto& [slot, type_id] : own->second) s.inventory[slot] = {type_id, 0, -1};
    }
    for (const auto& [slot, item] : s.inventory) {
        out.add_u8(S_SET_INVENTORY);
        out.add_u8(slot);
        write_item(out, _catalog, item);
    }
    // What the creatures in view show in their hands and on their bodies.
    for (const GameWorld::Creature& c : _world.creatures) {
        auto shown = _world.shows.find(c.id);
        // One tile of margin beyond the view on each side, so a creature standing just outside is
        // announced as well. Creatures on other floors are left out.
        if (shown == _world.shows.end() || c.position.z != s.position.z ||
            std::abs(c.position.x - s.position.x) > VIEW_LEFT + 1 ||
            std::abs(c.position.y - s.position.y) > VIEW_TOP + 1) {
            continue;
        }
        out.add_u8(S_CREATURE_WORN);
        out.add_u32(c.id);
        // Writes one number for each of the nine slots, with 0 for a bare one, because the message
        // carries no count or slot codes and the order alone tells them apart.
        for (int slot : SHOWN_SLOTS) {
            auto item = shown->second.find(slot);
            out.add_u16(item == shown->second.end() ? 0 : item->second);
        }
    }
    if (_world.exhausts_msec > 0) {
        out.add_u8(S_MULTI_USE_COOLDOWN);
        out.add_u32(_world.exhausts_msec);
    }
    _send(s, out.get_bytes());
    // The entry message is already queued, so the client receives it in full before the connection
    // ends.
    if (_scenario == Scenario::CLOSE_IN_GAME) s.closing = true;
}

// ---- Messages in the world ----

void GameServer::_step(Session& s, int direction, bool from_auto_walk, bool& blocked,
                       OutputMessage* into) {
    const Position to(s.position.x + DX[direction], s.position.y + DY[direction], s.position.z);
    // Starts as true so that a place without a tile refuses the step. An existing tile is free
    // unless an item on it, a creature or another character is in the way; the walker itself is
    // not counted. The caller reads the result to end a longer walk.
    blocked = true;
    auto tile = _world.tiles.find(to);
    if (tile != _world.tiles.end()) {
        blocked = false;
        for (const GameWorld::Item& item : tile->second) {
            const ItemType* type = _catalog.get_type(item.id);
            if (type && type->has(ItemType::NOT_WALKABLE)) blocked = true;
        }
        for (const GameWorld::Creature& c : _world.creatures) blocked = blocked || c.position == to;
        for (const auto& other : _sessions) {
            blocked = blocked || (other->entered && other.get() != &s && other->position == to);
        }
    }
    // With `into` the caller is collecting one message, and a blocked step adds nothing to it and
    // sends no refusal.
    if (blocked && into) return;
    if (blocked) {
        OutputMessage refusal;
        refusal.add_u8(S_CANCEL_WALK);
        // The facing sent back is the old one, since a refused step does not turn the character.
        refusal.add_u8(s.direction);
        _send(s, refusal.get_bytes());
        return;
    }
    (void)from_auto_walk;
    s.direction = direction;
    // Checked after the blocking test, so the stair's own tile has to exist and be walkable. The
    // character appears at once at the far end: the client gets a whole map and no move record.
    for (const GameWorld::Stair& stair : _world.stairs) {
        if (stair.from == to) {  // a floor change: a whole new view
            s.position = stair.to;
            if (into) {
                into->add_bytes(map_message(s.position));
            } else {
                _send(s, map_message(s.position));
            }
            return;
        }
    }
    // Taken before the position changes, as the move record names the tile being left and the
    // stack position there. No walkers are passed, so the sum below puts the character right
    // behind the tile's world creatures.
    const TileView view = view_of(_world, _catalog, {}, s.position);
    OutputMessage out;
    out.add_u8(S_MOVE_CREATURE);
    write_position(out, s.position);
    out.add_u8(int64_t(view.creature_index + int(view.creatures.size())));  // after the others
    write_position(out, to);
    const Position from = s.position;
    // Moved before the characters are gathered, so that the new strips are written with this one
    // at its new place.
    s.position = to;
    const std::vector<GameWorld::Creature> walkers = _walkers();
    // The row or column that comes into view, one part per axis moved.
    Position c = from;
    // The strips follow one axis at a time, and `c` carries the first shift into the second. A
    // step from (100, 100) to (101, 99) sends the row y = 92 for x 91 to 109, around the old x,
    // and then the column x = 110 for y 92 to 106, around the new y. Together they cover the edge,
    // corner included.
    if (to.y < from.y) {
        c.y--;
        out.add_u8(S_MAP_NORTH);
        write_area(out, _world, _catalog, walkers, c.x - VIEW_LEFT, c.y - VIEW_TOP, c.z, VIEW_WIDTH,
                   1);
    } else if (to.y > from.y) {
        c.y++;
        out.add_u8(S_MAP_SOUTH);
        write_area(out, _world, _catalog, walkers, c.x - VIEW_LEFT, c.y + VIEW_TOP, c.z, VIEW_WIDTH,
                   1);
    }
    if (to.x > from.x) {
        c.x++;
        out.add_u8(S_MAP_EAST);
        write_area(out, _world, _catalog, walkers, c.x + VIEW_LEFT, c.y - VIEW_TOP, c.z, 1,
                   VIEW_HEIGHT);
    } else if (to.x < from.x) {
        c.x--;
        out.add_u8(S_MAP_WEST);
        write_area(out, _world, _catalog, walkers, c.x - VIEW_LEFT, c.y - VIEW_TOP, c.z, 1,
                   VIEW_HEIGHT);
    }
    if (into) {
        into->add_bytes(out.get_bytes());
        return;
    }
    _send(s, out.get_bytes());
}

void GameServer::_open(Session& s, int container, int window, int item_id) {
    // A reference into the world, so opening a container shows what it holds now, including what
    // other sessions moved into it.
    const GameWorld::Container& box = _world.containers[size_t(container)];
    OutputMessage out;
    out.add_u8(S_OPEN_CONTAINER);
    out.add_u8(window);
    write_item(out, _catalog, {item_id, 0, container});
    out.add_string(box.name);
    out.add_u8(box.capacity);
    out.add_u8(0);
    out.add_u8(int64_t(box.items.size()));
    for (const GameWorld::Item& item : box.items) write_item(out, _catalog, item);
    // Ties the client's window number to the container. Later references to the window are
    // resolved through this map, and _to_windows uses it to find who has to hear about a change.
    // Opening into a window already in use replaces what it showed.
    s.windows[window] = container;
    _send(s, out.get_bytes());
}

// The partner's half of the record is fixed: it is offering, and its list is empty. The player's
// half comes from s.trade_partner and s.offered, so both must still be filled when this is called.
void GameServer::_send_trade(Session& s, int own_state) {
    OutputMessage out;
    out.add_u8(S_TRADE_STATE);
    out.add_string(s.trade_partner);
    out.add_u8(own_state);
    out.add_u8(TRADE_OFFERING);             // the partner's state
    out.add_u8(s.offered.empty() ? 0 : 1);  // changed by: nobody or the player
    out.add_u32(TRADE_MONEY);
    out.add_u32(TRADE_BALANCE);
    out.add_u8(int64_t(s.offered.size()));
    for (const GameWorld::Item& item : s.offered) write_item(out, _catalog, item);
    out.add_u32(0);
    out.add_u32(0);
    out.add_u8(0);  // the partner offers nothing
    out.add_u32(0);
    out.add_u32(0);
    _send(s, out.get_bytes());
}

// The tasks tab's state: a daily view with three tasks (one ready, one under way, one to choose),
// the chests, a weekly task and three quests; claims, tracking and abandoning change it.
void GameServer::_send_tasks(Session& s) {
    // The whole state goes out again after each request. Three fields of the session change it:
    // daily_claimed, tracked_quest and abandoned; the remaining numbers and texts are constant.
    OutputMessage out;
    out.add_u8(S_TASKS_STATE);
    out.add_u32(5 * 3600 + 125);                            // to the daily reset
    out.add_u32(3 * 86400 + 4 * 3600);                      // to the weekly reset
    out.add_u8(4);                                          // streak
    out.add_u8(10);                                         // streak bonus
    out.add_u8(1);                                          // shields
    out.add_u32(12);                                        // seals
    for (int day : {1, 3, 1, 2, 0, 0, 0}) out.add_u8(day);  // played, lost, played, today, ahead
    out.add_u8(40);
    out.add_string("Rebuild the mill bridge");
    out.add_u8(2);  // free rerolls
    out.add_u8(3);
    out.add_u8(0);  // a hunt, ready unless claimed
    out.add_u8(s.daily_claimed ? 3 : 2);
    out.add_u16(21);  // the rat's look
    out.add_u16(0);
    out.add_string("Rats in the cellar");
    out.add_u32(10);
    out.add_u32(10);
    out.add_string("50 copper coins");
    out.add_u8(1);  // gathering, under way
    out.add_u8(1);
    out.add_u16(0);
    out.add_u16(780);
    out.add_string("Red potions");
    out.add_u32(3);
    out.add_u32(8);
    out.add_string("a spark rune");
    out.add_u8(2);  // a delivery to choose
    out.add_u8(0);
    out.add_u8(2);
    out.add_u16(0);
    out.add_u16(900);
    out.add_string("Caps");
    out.add_u32(5);
    out.add_u16(0);
    out.add_u16(700);
    out.add_string("Flasks");
    out.add_u32(3);
    out.add_u8(s.daily_claimed ? 1 : 0);  // the daily chest: ready once every task is done
    out.add_u8(1);
    out.add_u8(0);
    out.add_u8(1);
    out.add_u16(0);
    out.add_string("Hunt in the cellar");
    out.add_u32(12);
    out.add_u32(40);
    out.add_string("a leather cap");
    out.add_u8(0);
    struct Quest {
        int id;
        const char* name;
        int level;
        int state;
        bool story;
    };
    const Quest quests[] = {{1, "The miller's well", 3, 2, true},
                            {2, "Lost satchel", 2, 1, false},
                            {3, "Under the hamlet", 8, 0, false}};
    int listed = 0;
    // The count goes ahead of the entries and has to use the same test as the loop below. With one
    // quest abandoned it is 2, and two records follow.
    for (const Quest& q : quests) listed += s.abandoned.count(q.id) ? 0 : 1;
    out.add_u16(listed);
    for (const Quest& q : quests) {
        if (s.abandoned.count(q.id)) continue;
        out.add_u16(q.id);
        out.add_string(q.name);
        out.add_u16(q.level);
        out.add_string("Fernhollow");
        out.add_u8(q.state);
        out.add_u8(q.story ? 1 : 0);
        out.add_u8(s.tracked_quest == q.id ? 1 : 0);
        out.add_u8(2);
        out.add_string("Find the old well");
        out.add_u8(1);
        out.add_string("Speak to Marl the Miller");
        out.add_u8(0);
        out.add_string("100 copper coins");
    }
    _send(s, out.get_bytes());
}

// Told to this one session. The shield kept in the session or in the world's creature is not
// touched here; callers change it themselves where it should last.
void GameServer::_send_shield(Session& s, uint32_t creature_id, int shield) {
    OutputMessage out;
    out.add_u8(S_CREATURE_SHIELD);
    out.add_u32(creature_id);
    out.add_u8(shield);
    _send(s, out.get_bytes());
}

// Dresses a session as a creature for maps: full health, a fixed speed of 220 and the session's
// own look, facing and shield. The initializer follows the order of Creature's fields, so a field
// added among them has to be added here.
GameWorld::Creature GameServer::_walker(const Session& s) const {
    GameWorld::Creature c{s.creature_id,    s.character, s.position, 100,
                          s.look.look_type, s.direction, 220,        s.shield};
    c.colours = s.look.colours;
    return c;
}

void GameServer::_send_outfit_window(Session& s) {
    OutputMessage out;
    out.add_u8(S_OUTFIT_WINDOW);
    out.add_u16(s.look.look_type);
    for (int part : s.look.colours) out.add_u8(part);
    out.add_u16(OUTFITS_FIRST);
    out.add_u16(OUTFITS_LAST);
    _send(s, out.get_bytes());
    _note(engine::Text::format("Game server: %s may choose an appearance", s.character));
}

void GameServer::_wear_outfit(Session& s, InputMessage& in) {
    // Read into a look of its own and taken over only when the message was complete, so a short
    // one leaves the present look as it was. Look type 0 is ignored in the same way, without an
    // answer.
    GameWorld::Look look;
    look.look_type = int(in.get_u16());
    for (int& part : look.colours) part = int(in.get_u8());
    if (in.has_error() || look.look_type == 0) return;
    s.look = look;
    _note(engine::Text::format("Game server: %s wears look %d (%d %d %d %d %d %d %d)", s.character,
                               look.look_type, look.colours[0], look.colours[1], look.colours[2],
                               look.colours[3], look.colours[4], look.colours[5], look.colours[6]));
    OutputMessage out;
    out.add_u8(S_CREATURE_OUTFIT);
    out.add_u32(s.creature_id);
    out.add_u16(look.look_type);
    for (int part : look.colours) out.add_u8(part);
    // Goes to each character in the world, the wearer included; maps written later show the new
    // look too, through s.look.
    send_to_all(out.get_bytes());
}

void GameServer::_talk_back(Session& s, const std::string& text) {
    std::string lower;
    // Lowers the letters A to Z and leaves other bytes alone, so names and accents in other
    // encodings pass unchanged.
    for (char c : text) lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == MIRROR_WORDS) {
        _send_outfit_window(s);
        return;
    }
    if (lower == DEATH_WORDS) {
        // A death: the character's health drops to nothing and the world lets it go. Entering
        // again is the way back: the character stands at the start, whole.
        OutputMessage out;
        // The zero health is queued before the session is marked closing, and the connection ends
        // once it has gone out. Nothing about the death is kept, so entering again makes a fresh
        // session at full health.
        write_stats(out, 0);
        out.add_u8(S_CREATURE_HEALTH);
        out.add_u32(s.creature_id);
        out.add_u8(0);
        _send(s, out.get_bytes());
        _note("Game server: " + s.character + " died");
        s.closing = true;
        return;
    }
    if (lower == FLOOD_WORDS || lower.rfind(std::string(FLOOD_WORDS) + " ", 0) == 0) {
        size_t bytes = FLOOD_BYTES;
        // A longer line has a blank after the word, as the condition above requires, so the count
        // starts one character further on.
        if (lower.size() > std::string_view(FLOOD_WORDS).size()) {
            const std::string count = lower.substr(std::string_view(FLOOD_WORDS).size() + 1);
            // "flood 20000" gives 20000 and "flood 99999" is lowered to 60000. Text that is no
            // number reads as 0 and is raised to 1, so neither message is empty.
            bytes = std::clamp<size_t>(size_t(std::strtoul(count.c_str(), nullptr, 10)), 1, FLOOD_BYTES);
        }
        OutputMessage notice;
        notice.add_u8(S_TEXT_MESSAGE);
        notice.add_u8(GAME_KIND);
        notice.add_string(std::string(bytes, 'W'));
        _send(s, notice.get_bytes());
        OutputMessage said;  // a frame of its own: the two would pass a frame's size
        said.add_u8(S_TALK);
        said.add_u32(0);
        said.add_string("Brisa The Peddler");
        said.add_u8(1);  // said
        write_position(said, {s.position.x + 1, s.position.y, s.position.z});
        said.add_string(std::string(bytes, 'w'));
        _send(s, said.get_bytes());
        _note("Game server: " + s.character + " is sent " + std::to_string(bytes) + "-byte words");
        return;
    }
    if (lower != "hi" && lower != "hello") return;
    // Each NPC that has a greeting and stands within range on the same floor answers, so two of
    // them close together both speak. The distance is the larger of the two axis distances, which
    // makes the range a square.
    for (const GameWorld::Creature& c : _world.creatures) {
        auto npc = _world.npcs.find(c.id);
        if (npc == _world.npcs.end() || npc->second.greeting.empty() ||
            c.position.z != s.position.z ||
            std::max(std::abs(c.position.x - s.position.x), std::abs(c.position.y - s.position.y)) >
                GameWorld::GREET_RANGE) {
            continue;
        }
        OutputMessage out;
        out.add_u8(S_TALK);
        out.add_u32(0);
        out.add_string(c.name);
        out.add_u8(1);  // said
        write_position(out, c.position);
        out.add_string(npc->second.greeting);
        _send(s, out.get_bytes());
    }
}

void GameServer::_cast_back(Session& s, const std::string& text) {
    std::string lower;
    for (char c : text) lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const SpellAnswer* answer = nullptr;
    // Runs through the whole table without stopping, so the last match stands. `tesh wenna "beam`
    // first matches "tesh wenna" and later its own, longer entry. The blank asked for after the
    // words keeps "tesh wennas" from counting as "tesh wenna".
    for (const SpellAnswer& a : spell_answers()) {
        // An aimed spell names its target after its words.
        if (lower == a.words || lower.rfind(std::string(a.words) + " ", 0) == 0) answer = &a;
    }
    static constexpr int AHEAD[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};  // N E S W
    // After a diagonal step the direction is 4 to 7, beyond this table of four, so it is held
    // within 0 to 3 before it is used as an index.
    const int* ahead = AHEAD[std::clamp(s.direction, 0, 3)];
    // The forward step turned a quarter to the right: facing north, ahead is (0, -1) and side is
    // (1, 0); facing east, they are (1, 0) and (0, 1).
    const int side[2] = {-ahead[1], ahead[0]};
    // The words with an answer of their own are handled from here down, before the table's answer
    // is used, and each of these branches returns.
    if (lower == FIELD_WORDS) {
        OutputMessage walls;
        for (const FieldWall& w : FIELD_WALLS) {
            const Position at = {s.position.x + ahead[0] * w.ahead + side[0] * w.side,
                                 s.position.y + ahead[1] * w.ahead + side[1] * w.side,
                                 s.position.z};
            // The field becomes part of the world, so maps written later show it and saying the
            // words again adds another layer. A place that had no tile gets one. The record that
            // announces it goes to the speaker.
            _world.tiles[at].push_back({w.item});
            walls.add_u8(S_ADD_THING);
            write_position(walls, at);
            write_item(walls, _catalog, {w.item});
        }
        _send(s, walls.get_bytes());
        return;
    }
    if (lower == FLASH_WORDS) {
        OutputMessage blink;
        blink.add_u8(S_MAGIC_EFFECT);
        write_position(blink, s.position);
        blink.add_u8(FLASH_OUT);
        // _step sets this, and the loop ends on the first blocked step, so one free tile gives a
        // blink of one. If the first is blocked, the going and the coming effect fall on the same
        // tile. The landing position is read after the loop because _step moves the session.
        bool blocked = false;
        for (int i = 0; i < FLASH_REACH && !blocked; i++)
            _step(s, std::clamp(s.direction, 0, 3), false, blocked, &blink);
        blink.add_u8(S_MAGIC_EFFECT);
        write_position(blink, s.position);
        blink.add_u8(FLASH_IN);
        _send(s, blink.get_bytes());
        return;
    }
    if (lower == SPROUT_WORDS) {
        OutputMessage thorns;
        thorns.add_u8(S_MAGIC_EFFECT);
        write_position(thorns, s.position);
        // One effect on the speaker's own tile stands for the whole line: 42 facing north, 43
        // east, 44 south, 45 west.
        thorns.add_u8(THORNBUSH_NORTH + std::clamp(s.direction, 0, 3));
        _send(s, thorns.get_bytes());
        return;
    }
    if (lower == SHAPE_WORDS || lower.rfind(std::string(SHAPE_WORDS) + " ", 0) == 0) {
        OutputMessage shape;
        // Only this client is shown the beast. s.look keeps the character's own look, which is
        // what maps go on describing.
        shape.add_u8(S_MAGIC_EFFECT);
        write_position(shape, s.position);
        shape.add_u8(BEAST_EFFECT);
        shape.add_u8(S_CREATURE_OUTFIT);
        shape.add_u32(s.creature_id);
        shape.add_u16(SHAPE_LOOK);
        for (int part = 0; part < 6; part++) shape.add_u8(0);
        shape.add_u8(1);  // skin
        _send(s, shape.get_bytes());
        return;
    }
    if (lower == LINK_WORDS) {
        const GameWorld::Creature* ally = nullptr;
        // Starting one beyond the reach folds two tests into one: `d < nearest` is false for
        // whoever is too far and for whoever is no nearer than the ally found so far. Of two at
        // the same distance the one listed first in the world is kept.
        int nearest = AURA_REACH + 1;
        for (const GameWorld::Creature& c : _world.creatures) {
            const int d = std::max(std::abs(c.position.x - s.position.x),
                                   std::abs(c.position.y - s.position.y));
            if (c.id >= NPC_IDS && c.position.z == s.position.z && d < nearest)
                ally = &c, nearest = d;
        }
        if (!ally) return;
        OutputMessage link;
        link.add_u8(S_CREATURE_AURA);
        link.add_u32(s.creature_id);
        link.add_u8(VITAL_LINK_AURA);
        link.add_u16(VITAL_LINK_MSEC);
        link.add_u8(S_MISSILE);
        write_position(link, s.position);
        write_position(link, ally->position);
        link.add_u8(VITAL_THREAD_MISSILE);
        _send(s, link.get_bytes());
        return;
    }
    if (lower.rfind(AIMED_RAIN_WORDS, 0) == 0) {
        Position at;
        char rest = 0;
        const std::string aim = lower.substr(std::string(AIMED_RAIN_WORDS).size());
        // The extra %c catches anything behind the third number: `100,98,7` fills three fields and
        // passes, while `100,98,7x` fills four and does not.
        if (std::sscanf(aim.c_str(), "%d,%d,%d%c", &at.x, &at.y, &at.z, &rest) == 3 &&
            at.z == s.position.z &&
            std::max(std::abs(at.x - s.position.x), std::abs(at.y - s.position.y)) <= AIMED_REACH) {
            OutputMessage rain;
            rain.add_u8(S_MAGIC_EFFECT);
            write_position(rain, at);
            rain.add_u8(RAIN_OF_FIRE);
            _send(s, rain.get_bytes());
        }
        // Leaves also when the tile is out of reach, on another floor or not readable. Without
        // this the aimed words would go on to the plain fire ball, whose words they begin with.
        return;
    }
    if (!answer) return;
    if (lower == RAMPART_WORDS) _rampart_blow(s);
    OutputMessage out;
    // Ends as the position of the last tile in the list, the missile's goal. "ashk lorren" said at
    // (100, 100) facing east has the one tile {3, 0}, so missile 4 flies to (103, 100) and effect
    // 7 shows there. The missile is written ahead of the effects.
    Position last = s.position;
    for (const auto& [a, b] : answer->tiles) {
        last = {s.position.x + ahead[0] * a + side[0] * b,
                s.position.y + ahead[1] * a + side[1] * b, s.position.z};
    }
    if (answer->missile >= 0) {
        out.add_u8(S_MISSILE);
        write_position(out, s.position);
        write_position(out, last);
        out.add_u8(answer->missile);
    }
    const int effect = answer->effect + (answer->wayed ? std::clamp(s.direction, 0, 3) : 0);
    for (const auto& [a, b] : answer->tiles) {
        const Position at = {s.position.x + ahead[0] * a + side[0] * b,
                             s.position.y + ahead[1] * a + side[1] * b, s.position.z};
        // Both effects of a tile are written before the next tile's, the spell's own first. -1 in
        // the second place is skipped.
        for (int shown : {effect, answer->tiles_effect}) {
            if (shown < 0) continue;
            out.add_u8(S_MAGIC_EFFECT);
            write_position(out, at);
            out.add_u8(shown);
        }
    }
    if (answer->own_effect >= 0) {
        out.add_u8(S_MAGIC_EFFECT);
        write_position(out, s.position);
        out.add_u8(answer->own_effect);
    }
    if (answer->aura >= 0 && answer->aura_on_caster) {
        out.add_u8(S_CREATURE_AURA);
        out.add_u32(s.creature_id);
        out.add_u8(answer->aura);
        out.add_u16(answer->aura_msec);
    }
    if (answer->aura >= 0 && !answer->aura_on_caster) {
        for (const GameWorld::Creature& c : _world.creatures) {
            if (c.id < MONSTER_IDS || c.id >= NPC_IDS || c.position.z != s.position.z ||
                std::max(std::abs(c.position.x - s.position.x),
                         std::abs(c.position.y - s.position.y)) > AURA_REACH) {
                continue;
            }
            out.add_u8(S_CREATURE_AURA);
            out.add_u32(c.id);
            out.add_u8(answer->aura);
            out.add_u16(answer->aura_msec);
            // Stops at the first monster that passes the test, so a single one receives the aura.
            // If none is near, the rest of the answer is sent without it.
            break;
        }
    }
    _send(s, out.get_bytes());
}

void GameServer::_rampart_blow(Session& s) {
    const GameWorld::Creature* foe = nullptr;
    for (const GameWorld::Creature& c : _world.creatures) {
        if (c.id < MONSTER_IDS || c.id >= NPC_IDS || c.position.z != s.position.z ||
            std::max(std::abs(c.position.x - s.position.x), std::abs(c.position.y - s.position.y)) >
                AURA_REACH) {
            continue;
        }
        foe = &c;
        break;
    }
    if (!foe) return;
    // The id and the name are copied for the delayed action, since the creature may have died and
    // the session may be gone by the time it runs. The action looks both up again and does nothing
    // if either is missing.
    const uint32_t id = foe->id;
    const std::string character = s.character;
    _later.push_back({_clock.now_msec() + RAMPART_BLOW_MSEC, [this, id, character] {
                          const GameWorld::Creature* shooter = nullptr;
                          for (const GameWorld::Creature& c : _world.creatures) {
                              if (c.id == id) shooter = &c;
                          }
                          for (const auto& session : _sessions) {
                              if (!shooter || session->character != character ||
                                  !session->entered || session->closing)
                                  continue;
                              OutputMessage out;
                              // The arrow and its return travel in one message, the arrow first,
                              // between the places where the two stand when the action runs, not
                              // where they stood when the words were said.
                              out.add_u8(S_MISSILE);
                              write_position(out, shooter->position);
                              write_position(out, session->position);
                              out.add_u8(ARROW_MISSILE);
                              out.add_u8(S_MISSILE);
                              write_position(out, session->position);
                              write_position(out, shooter->position);
                              out.add_u8(RAMPART_RETURN_MISSILE);
                              _send(*session, out.get_bytes());
                              _fought(*session, _clock.now_msec());
                          }
                      }});
}

namespace {

// The place of a thing a request names: x, y and floor (or a container's codes).
Position read_place(InputMessage& in) {
    Position p;
    p.x = int(in.get_u16());
    p.y = int(in.get_u16());
    p.z = int(in.get_u8());
    return p;
}

// A blow from `from` on the tile `to`: the missile flying there (none on one's own tile), the
// effect on it and the damage floating over it.
void write_blow(OutputMessage& out, const Position& from, const Position& to, int missile,
                int effect, const std::string& damage) {
    // A missile needs two different tiles; a blow on one's own tile keeps its effect and its
    // damage text.
    if (!(to == from)) {
        out.add_u8(S_MISSILE);
        write_position(out, from);
        write_position(out, to);
        out.add_u8(missile);
    }
    out.add_u8(S_MAGIC_EFFECT);
    write_position(out, to);
    out.add_u8(effect);
    out.add_u8(S_ANIMATED_TEXT);
    write_position(out, to);
    out.add_u8(PHYSICAL_TEXT);
    out.add_string(damage);
}

}  // namespace

void GameServer::_fought(Session& s, int64_t now) {
    // A negative time means not in a fight, so the condition is sent when a fight begins and not
    // again with each blow. Each blow pushes the end further away; poll() clears the condition and
    // sets the time back to -1 once it has passed.
    if (s.fought_until_msec < 0) _send(s, {uint8_t(S_CONDITIONS), uint8_t(IN_FIGHT_BIT)});
    s.fought_until_msec = now + GameWorld::IN_FIGHT_MSEC;
}

void GameServer::_hit(Session& s, int64_t now) {
    GameWorld::Creature* target = nullptr;
    for (GameWorld::Creature& c : _world.creatures) {
        if (c.id == s.attacking) target = &c;
    }
    // A target that has left the world or changed floor ends the attack. There is no limit on the
    // distance within one floor.
    if (!target || target->position.z != s.position.z) {
        s.attacking = 0;
        return;
    }
    // Sets the pace for poll(), which strikes again once this time has come. An attack request
    // calls _hit directly, so its first blow falls at once.
    s.next_hit_msec = now + GameWorld::HIT_EVERY_MSEC;
    s.hits++;
    _fought(s, now);
    // A mortal creature dies at the first blow. Others lose HIT_PERCENT each time but stop at
    // LEAST_HEALTH, so they can be struck without end.
    const bool dies = _world.mortals.count(target->id) > 0;
    target->health =
        dies ? 0 : std::max(GameWorld::LEAST_HEALTH, target->health - GameWorld::HIT_PERCENT);
    OutputMessage out;
    const auto hand = s.inventory.find(SHOOTING_HAND);
    // The damage is only a text and varies with the count of hits without a random number: the
    // first shows 9 + 5 % 11 = 14, the second 9 + 10 % 11 = 19, the third 9 + 15 % 11 = 13. It
    // stays between 9 and 19.
    write_blow(out, s.position, target->position,
               missile_of(hand != s.inventory.end() ? hand->second.id : 0), BLOOD_EFFECT,
               std::to_string(9 + (s.hits * 5) % 11));
    out.add_u8(S_CREATURE_HEALTH);
    out.add_u32(target->id);
    out.add_u8(target->health);
    if (dies) {
        // The dead leave their tile, and the world.
        const TileView view = view_of(_world, _catalog, {}, target->position);
        int index = view.creature_index;
        for (const GameWorld::Creature& c : view.creatures) {
            if (c.id == target->id) break;
            index++;
        }
        // The removal is written ahead of the corpse, as the client applies the records in order
        // and the position just worked out belongs to the tile without the corpse.
        out.add_u8(S_REMOVE_THING);
        write_position(out, target->position);
        out.add_u8(index);
        _note("Game server: " + target->name + " died");
        if (auto corpse = _world.corpses.find(target->id); corpse != _world.corpses.end()) {
            // Its corpse lies where it fell, lowest among the tile's common things.
            GameWorld::Item body{corpse->second};
            const ItemType* type = _catalog.get_type(body.id);
            if (type && type->has(ItemType::PLAYER_CORPSE)) {
                // A fallen body of this kind keeps the look, colours and facing of the one that
                // died; write_item sends them for types with that flag.
                body.fallen_look = target->look_type;
                body.fallen_colours = target->colours;
                body.fallen_direction = target->direction;
            }
            std::vector<GameWorld::Item>& stack = _world.tiles[target->position];
            // The first common thing of the stack, or the end if there is none. Putting the body
            // before it makes it the lowest of the common things both in the world and on the
            // wire.
            const auto at = std::find_if(stack.begin(), stack.end(), [&](const GameWorld::Item& i) {
                return stack_rank(_catalog.get_type(i.id)) == 5;
            });
            stack.insert(at, body);
            out.add_u8(S_ADD_THING);
            write_position(out, target->position);
            write_item(out, _catalog, body);
        }
        if (auto reward = _world.rewards.find(target->id); reward != _world.rewards.end()) {
            out.add_u8(S_ANIMATED_TEXT);
            write_position(out, s.position);
            out.add_u8(EXPERIENCE_TEXT);
            out.add_string(std::to_string(reward->second));
        }
        // Copied because erasing moves the creatures behind it, after which `target` may point at
        // another one. The corpse and the reward are looked up before this, and `target` is
        // cleared afterwards so that the code below cannot use it.
        const uint32_t id = target->id;
        std::erase_if(_world.creatures, [id](const GameWorld::Creature& c) { return c.id == id; });
        for (const std::unique_ptr<Session>& other : _sessions) {
            // Frees whoever was attacking the dead creature, this session included, so that poll()
            // does not strike at it again.
            if (other && other->attacking == id) other->attacking = 0;
        }
        target = nullptr;
    }
    _send(s, out.get_bytes());
    if (!target) return;
    // An archer that does stunts, hit from afar, rolls aside a moment later and shoots back as it
    // rolls.
    constexpr int64_t DODGE_MSEC = 900;
    // The monster has to be marked for stunts, show something it holds or wears, and stand on
    // another tile than the attacker. One that died was already sorted out above.
    if (_world.stunts.count(target->id) && _world.shows.count(target->id) &&
        !(target->position == s.position)) {
        const uint32_t id = target->id;
        const std::string character = s.character;
        // The due time is also handed to _roll as its `now`, so the roll's own delays count from
        // the planned moment and not from the poll() that happens to run it.
        const int64_t at = now + DODGE_MSEC;
        _later.push_back({at, [this, id, character, at] { _roll(id, character, at); }});
    }
}

// ---- Monsters that roll and charge ----

namespace {

// CHARGE_EFFECT_N is the first of four codes in the order north, east, south, west: a charge to
// the west shows 48 + 3 = 51.
constexpr int ROLL_EFFECT = 60, ROLL_LAND_EFFECT = 61, CHARGE_EFFECT_N = 48, CHARGE_HIT_EFFECT = 52;
constexpr const char* ROLL_WORDS = "kai rho";
constexpr const char* CHARGE_WORDS = "dran hok";
constexpr const char* LEAP_WORDS = "orun grom";  // the ground shakes where a leaper lands
constexpr int EARTHQUAKE_EFFECT = 53;
constexpr int STUNT_REACH = 8;  // tiles: the monsters in sight
constexpr int ROLL_TILES = 2, CHARGE_TILES = 4;
constexpr int64_t ROLL_MOVE_MSEC = 100;  // the roller moves this long after
constexpr int64_t ROLL_SHOT_MSEC = 250;  // and one that shows something shoots
constexpr int ROLL_SHOT_DAMAGE = 7;
constexpr int64_t CHARGE_SET_OFF_MSEC = 100, CHARGE_TILE_MSEC = 120;  // as the charge look's

int chebyshev(const Position& a, const Position& b) {
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

}  // namespace

// The tile has to exist, carry nothing unwalkable and hold neither creature nor character. Unlike
// the test in _step it excludes nobody, as it is asked for monsters, which are not on the tiles
// they ask about.
bool GameServer::_free_tile(const Position& p) const {
    auto tile = _world.tiles.find(p);
    if (tile == _world.tiles.end()) return false;
    for (const GameWorld::Item& item : tile->second) {
        const ItemType* type = _catalog.get_type(item.id);
        if (type && type->has(ItemType::NOT_WALKABLE)) return false;
    }
    for (const GameWorld::Creature& c : _world.creatures) {
        if (c.position == p) return false;
    }
    for (const auto& other : _sessions) {
        if (other->entered && other->position == p) return false;
    }
    return true;
}

void GameServer::_move_monster(uint32_t id, const Position& to) {
    for (GameWorld::Creature& c : _world.creatures) {
        if (c.id != id) continue;
        // The stack position is taken when the move is carried out, because other things may have
        // come or gone on the tile since the move was planned. A monster that has died meanwhile
        // is not found, and nothing is sent.
        const TileView view = view_of(_world, _catalog, {}, c.position);
        int index = view.creature_index;
        for (const GameWorld::Creature& here : view.creatures) {
            if (here.id == id) break;
            index++;
        }
        OutputMessage out;
        out.add_u8(S_MOVE_CREATURE);
        write_position(out, c.position);
        out.add_u8(index);
        write_position(out, to);
        // Changed after the record is written, as that names both the tile left and the one
        // reached. Characters already in the world are told of the move, wherever they stand.
        c.position = to;
        for (const auto& session : _sessions) {
            if (session->entered && !session->closing) _send(*session, out.get_bytes());
        }
        return;
    }
}

void GameServer::_stunt_back(Session& s, const std::string& text) {
    std::string lower;
    for (char c : text) lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // "dran hok" and "orun grom" are also spells in the table, so _handle lets _cast_back show the
    // character's own effect first and then a monster near by follows suit here.
    const bool rolls = lower == ROLL_WORDS, charges = lower == CHARGE_WORDS,
               leaps = lower == LEAP_WORDS;
    if (!rolls && !charges && !leaps) return;
    const GameWorld::Creature* monster = nullptr;
    for (const GameWorld::Creature& c : _world.creatures) {
        if (!_world.stunts.count(c.id) || c.position.z != s.position.z ||
            chebyshev(c.position, s.position) > STUNT_REACH) {
            continue;
        }
        // Keeps the nearest monster that does stunts, within STUNT_REACH on the same floor; at
        // equal distance the one listed first stays.
        if (!monster ||
            chebyshev(c.position, s.position) < chebyshev(monster->position, s.position)) {
            monster = &c;
        }
    }
    if (!monster) return;
    const uint32_t id = monster->id;
    const Position from = monster->position;
    const int64_t now = _clock.now_msec();
    // Captures nothing but the server, so a copy of it can be kept inside a delayed action, as the
    // charge does for its blow.
    const auto show = [this](const Position& at, int effect) {
        OutputMessage out;
        out.add_u8(S_MAGIC_EFFECT);
        write_position(out, at);
        out.add_u8(effect);
        for (const auto& session : _sessions) {
            if (session->entered && !session->closing) _send(*session, out.get_bytes());
        }
    };
    if (leaps) {
        // Two tiles toward the character, or as near as is free, landing with a quake.
        const int sx = (s.position.x > from.x) - (s.position.x < from.x);
        const int sy = (s.position.y > from.y) - (s.position.y < from.y);
        // Tries two tiles and then one. A monster at (100, 100) with the character at (105, 98)
        // heads for (102, 98), and for (101, 99) if that is taken. The tile leapt over is not
        // tested. Standing on the character's own tile it has no direction, and nothing happens.
        for (int tiles = ROLL_TILES; tiles >= 1; tiles--) {
            const Position to(from.x + tiles * sx, from.y + tiles * sy, from.z);
            if (to == from || !_free_tile(to)) continue;
            _move_monster(id, to);
            show(to, EARTHQUAKE_EFFECT);
            _note(engine::Text::format("Game server: %d leaps", int64_t(id)));
            return;
        }
        return;
    }
    if (rolls) {
        _roll(id, s.character, now);
        return;
    }
    // The charge: straight at the character, one tile after another, and a blow on arrival.
    const int dx = s.position.x - from.x, dy = s.position.y - from.y;
    // The longer axis decides, the horizontal one when both are equal: dx = -3 and dy = 2 gives 3,
    // west. This chooses the look of the charge, while the path below may run diagonally.
    const int way = std::abs(dx) >= std::abs(dy) ? (dx > 0 ? 1 : 3) : (dy > 0 ? 2 : 0);  // N E S W
    show(from, CHARGE_EFFECT_N + way);
    Position at = from;
    // The path is planned now and carried out step by step by poll(). After the set-off the tiles
    // are reached at 220, 340, 460 and 580 milliseconds; planning ends early next to the character
    // or before a tile that is not free.
    int64_t due = now + CHARGE_SET_OFF_MSEC;
    for (int i = 0; i < CHARGE_TILES && chebyshev(at, s.position) > 1; i++) {
        const Position next(at.x + (s.position.x > at.x) - (s.position.x < at.x),
                            at.y + (s.position.y > at.y) - (s.position.y < at.y), at.z);
        if (!_free_tile(next)) break;
        due += CHARGE_TILE_MSEC;
        _later.push_back({due, [this, id, next] { _move_monster(id, next); }});
        at = next;
    }
    const std::string character = s.character;
    // Due together with the last move and queued after it. poll() keeps the order of the queue
    // among due actions, so the monster arrives before the blow shows. When no tile was run, the
    // blow follows 100 milliseconds after the words.
    _later.push_back({due, [this, character, show] {
                          for (const auto& session : _sessions) {
                              if (session->character != character || !session->entered) continue;
                              show(session->position, CHARGE_HIT_EFFECT);
                              show(session->position, BLOOD_EFFECT);
                              if (!session->closing) _fought(*session, _clock.now_msec());
                          }
                      }});
    _note(engine::Text::format("Game server: %d charges", int64_t(id)));
}

bool GameServer::_roll(uint32_t id, const std::string& character, int64_t now) {
    const GameWorld::Creature* roller = nullptr;
    for (const GameWorld::Creature& c : _world.creatures) {
        if (c.id == id) roller = &c;
    }
    if (!roller) return false;
    const Position from = roller->position;
    const auto show = [this](const Position& at, int effect) {
        OutputMessage out;
        out.add_u8(S_MAGIC_EFFECT);
        write_position(out, at);
        out.add_u8(effect);
        for (const auto& session : _sessions) {
            if (session->entered && !session->closing) _send(*session, out.get_bytes());
        }
    };
    // Two tiles aside: east, west, south or north, the first way whose tiles are free; after a
    // roll the way back comes first, so a monster rolls to and fro.
    static constexpr int WAYS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    auto last = _rolled.find(id);
    // The ways are paired as opposites, 0 with 1 and 2 with 3, so flipping the lowest bit gives
    // the way back. After a roll east (0) the search starts at 1, west, and goes on with south,
    // north and east.
    const int first = last == _rolled.end() ? 0 : (last->second ^ 1);
    for (int k = 0; k < 4; k++) {
        const int way_index = (first + k) % 4;
        const auto& w = WAYS[way_index];
        const Position step(from.x + w[0], from.y + w[1], from.z);
        const Position to(from.x + ROLL_TILES * w[0], from.y + ROLL_TILES * w[1], from.z);
        // Both the tile passed over and the one reached have to be free. If no way has such a
        // pair, the monster stays where it is, nothing is shown and the result is false.
        if (!_free_tile(step) || !_free_tile(to)) continue;
        show(from, ROLL_EFFECT);
        show(to, ROLL_LAND_EFFECT);
        // The effects above are sent at once on both tiles, while the monster itself moves 100
        // milliseconds after `now`, between them and the shot.
        _later.push_back({now + ROLL_MOVE_MSEC, [this, id, to] { _move_monster(id, to); }});
        if (const auto shown = _world.shows.find(id); shown != _world.shows.end()) {
            // The shot leaves from where the roll began, with its damage on the character.
            const auto hand = shown->second.find(SHOOTING_HAND);
            const int missile = missile_of(hand != shown->second.end() ? hand->second : 0);
            // Takes the start tile by value, as the monster will have moved by then. The character
            // is looked up again by name, and its present position is where the shot flies. A
            // monster that shows nothing rolls without shooting.
            _later.push_back({now + ROLL_SHOT_MSEC, [this, from, character, missile] {
                                  for (const auto& session : _sessions) {
                                      if (session->character != character || !session->entered ||
                                          session->closing)
                                          continue;
                                      OutputMessage out;
                                      out.add_u8(S_MISSILE);
                                      write_position(out, from);
                                      write_position(out, session->position);
                                      out.add_u8(missile);
                                      out.add_u8(S_ANIMATED_TEXT);
                                      write_position(out, session->position);
                                      out.add_u8(PHYSICAL_TEXT);
                                      out.add_string(std::to_string(ROLL_SHOT_DAMAGE));
                                      _send(*session, out.get_bytes());
                                      _fought(*session, _clock.now_msec());
                                  }
                                  _note("Game server: a roll shot at " + character);
                              }});
        }
        _rolled[id] = way_index;
        _note(engine::Text::format("Game server: %d rolls", int64_t(id)));
        return true;
    }
    return false;
}

void GameServer::_npcs_say(int64_t now) {
    if (now < _next_say_msec) return;
    // Limits how often the creatures and sessions are gone through at all; the times kept in each
    // session below decide who hears the words.
    _next_say_msec = now + SAY_LOOK_MSEC;
    for (const GameWorld::Creature& c : _world.creatures) {
        auto npc = _world.npcs.find(c.id);
        if (npc == _world.npcs.end() || npc->second.saying.empty()) continue;
        for (const auto& session : _sessions) {
            Session& s = *session;
            if (!s.entered || s.closing || c.position.z != s.position.z ||
                std::max(std::abs(c.position.x - s.position.x),
                         std::abs(c.position.y - s.position.y)) > GameWorld::SAY_RANGE) {
                continue;
            }
            // Each character near hears the words once it comes and then once a while, not
            // each time the NPC looks around.
            auto next = s.next_saying_msec.find(c.id);
            // Kept for each character and NPC. Someone who has not heard this NPC has no entry and
            // hears it on the next look; after that the wait is SAY_EVERY_MSEC, and walking away
            // and back does not shorten it.
            if (next != s.next_saying_msec.end() && now < next->second) continue;
            s.next_saying_msec[c.id] = now + GameWorld::SAY_EVERY_MSEC;
            OutputMessage out;
            out.add_u8(S_TALK);
            out.add_u32(0);
            out.add_string(c.name);
            out.add_u8(1);  // said
            write_position(out, c.position);
            out.add_string(npc->second.saying);
            _send(s, out.get_bytes());
        }
    }
}

void GameServer::_open_shop(Session& s, uint32_t npc_id) {
    auto npc = _world.npcs.find(npc_id);
    // An NPC may have an entry because of its greeting or saying alone; the empty title shows that
    // it keeps no shop. The request is then noted and not answered.
    if (npc == _world.npcs.end() || npc->second.shop_title.empty()) {
        _note(engine::Text::format("Game server: %d keeps no shop", int64_t(npc_id)));
        return;
    }
    OutputMessage out;
    out.add_u8(S_NPC_WINDOW);
    out.add_u32(npc_id);
    out.add_u8(SHOP_WINDOW);
    out.add_string(npc->second.shop_title);
    out.add_u32(12);  // the character's coins at hand
    out.add_u32(0);
    out.add_u8(int64_t(npc->second.pages.size()));
    for (const GameWorld::ShopPage& page : npc->second.pages) {
        out.add_string(page.name);
        out.add_u16(int64_t(page.entries.size()));
        for (const GameWorld::ShopEntry& entry : page.entries) {
            out.add_u16(entry.item);
            out.add_string(entry.name);
            out.add_u32(entry.price);
            out.add_u16(entry.item);
        }
    }
    _send(s, out.get_bytes());
}

// The item of an open window's cell that a client's reference names, or nothing.
void GameServer::_use_on_creature(Session& s, const Position& place, int item_id, uint32_t id) {
    // The rune has to lie in a container the client has open, at the cell it names; a rune in a
    // hand or on the ground is not found. `type` stays null when there is no item, so the one test
    // below covers that too.
    const GameWorld::Item* item = _held_item(s, place, item_id);
    const ItemType* type = item ? _catalog.get_type(item->id) : nullptr;
    const GameWorld::Creature* target = nullptr;
    for (const GameWorld::Creature& c : _world.creatures) {
        if (c.id == id && id >= MONSTER_IDS && id < NPC_IDS) target = &c;  // monsters only
    }
    if (!type || !type->has(ItemType::RUNE) || !target || target->position.z != s.position.z ||
        std::max(std::abs(target->position.x - s.position.x),
                 std::abs(target->position.y - s.position.y)) > RUNE_REACH) {
        _note(engine::Text::format("Game server: no rune of %d to use on %u", item_id, id));
        return;
    }
    OutputMessage out;
    // The blow is for show: the damage text is fixed at 12, the target keeps its health and the
    // rune stays in its cell.
    write_blow(out, s.position, target->position, RUNE_MISSILE, RUNE_HIT_EFFECT, "12");
    _send(s, out.get_bytes());
    _fought(s, _clock.now_msec());
    _note("Game server: " + s.character + " used a rune on " + target->name);
}

const GameWorld::Item* GameServer::_held_item(Session& s, const Position& place,
                                              int item_id) const {
    // The client's reference is checked step by step: off the map, a window, that window open, the
    // cell filled, the item type as the client believes. y = 65 and z = 3 mean the fourth cell of
    // window 1. Null covers each mismatch, so a client with an outdated view cannot name the wrong
    // item.
    if (place.x != OFF_MAP || (place.y & CONTAINER_FLAG) == 0) return nullptr;
    auto open = s.windows.find(place.y & (CONTAINER_FLAG - 1));
    if (open == s.windows.end()) return nullptr;
    const auto& items = _world.containers[size_t(open->second)].items;
    if (size_t(place.z) >= items.size() || items[size_t(place.z)].id != item_id) return nullptr;
    return &items[size_t(place.z)];
}

// ---- Item moves ----

struct GameServer::Place {
    enum class Kind { TILE, SLOT, CELL };
    // Tells which of the fields below count: `tile` for TILE, `slot` for SLOT, `container` and
    // `cell` for CELL. The others keep their defaults and must not be read.
    Kind kind = Kind::TILE;
    Position tile;       // a tile's
    int slot = 0;        // a worn slot's code
    int container = -1;  // a cell's container (an index into the world's containers)
    int cell = 0;
};

namespace {

constexpr int C_MOVE = 120, C_REVOKE = 165, C_LEAVE = 167;
constexpr int S_ADD_CONTAINER_ITEM = 112, S_UPDATE_CONTAINER_ITEM = 113,
              S_REMOVE_CONTAINER_ITEM = 114, S_CLEAR_INVENTORY = 121;
constexpr int FAILURE_KIND = 23;  // message kind of a refusal
constexpr const char* MOVE_REFUSAL = "That cannot be moved there.";
// A thing is picked up from the character's own tile or one beside it, and thrown as far as
// the character sees on its floor.
constexpr int PICK_REACH = 1, THROW_REACH = 7;
// Slots that hold any item: the two hands and the ammunition's.
constexpr int RIGHT_HAND_CODE = 5, LEFT_HAND_CODE = 6, AMMO_CODE = 10;
// Set by _destination when something is dropped on a worn container, where the client names no
// cell.
constexpr int ANY_CELL = 255;

int chebyshev_apart(const Position& a, const Position& b) {
    return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

std::string place_text(const Position& p) {
    return engine::Text::format("(%d, %d, %d)", p.x, p.y, p.z);
}

}  // namespace

// Turns the coordinates of a request into a Place. An empty string means success, otherwise it is
// the reason for the log, the convention _destination and _move share. Whether the tile exists or
// the cell is filled is left to the functions that look there.
std::string GameServer::_place_of(const Session& s, const Position& p, Place& place) const {
    if (p.x != OFF_MAP) {
        place.kind = Place::Kind::TILE;
        place.tile = p;
        return "";
    }
    if ((p.y & CONTAINER_FLAG) != 0) {
        auto open = s.windows.find(p.y & (CONTAINER_FLAG - 1));
        if (open == s.windows.end()) return "no such container is open";
        place.kind = Place::Kind::CELL;
        place.container = open->second;
        place.cell = p.z;
        return "";
    }
    if (p.y < 1 || p.y > 12) return "not a place of the world";
    place.kind = Place::Kind::SLOT;
    place.slot = p.y;
    return "";
}

int GameServer::_stack_pos(const Position& p, const GameWorld::Item* item) const {
    // Here the characters are included, as other clients see them on the tile, so a common item
    // counts behind them as well. With one ground, one character and a coin, the coin is at 2.
    const TileView view = view_of(_world, _catalog, _walkers(), p);
    int index = 0;
    for (size_t i = 0; i < view.items.size(); i++) {
        if (int(i) == view.creature_index) index += int(view.creatures.size());
        // Compares addresses, so the pointer has to come from the world's own stack; a copy of the
        // item would give -1.
        if (view.items[i] == item) return index;
        index++;
    }
    return -1;
}

GameWorld::Item* GameServer::_item_at(Session& s, const Place& place, int item_id, int stack_pos) {
    GameWorld::Item* item = nullptr;
    if (place.kind == Place::Kind::TILE) {
        auto tile = _world.tiles.find(place.tile);
        if (tile == _world.tiles.end()) return nullptr;
        for (GameWorld::Item& candidate : tile->second) {
            // The stack position picks the item on a tile, where several of one type may lie. A
            // slot or a cell holds one item, and there the position is not used.
            if (_stack_pos(place.tile, &candidate) == stack_pos) item = &candidate;
        }
    } else if (place.kind == Place::Kind::SLOT) {
        auto worn = s.inventory.find(place.slot);
        if (worn != s.inventory.end()) item = &worn->second;
    } else {
        auto& items = _world.containers[size_t(place.container)].items;
        if (place.cell >= 0 && size_t(place.cell) < items.size()) item = &items[size_t(place.cell)];
    }
    // The type has to agree as well; otherwise the client's picture is out of date and the move is
    // refused. The pointer returned leads into the world or the session, so changes through it
    // last, and it ends with the next change to that stack, list or slot.
    return item && item->id == item_id ? item : nullptr;
}

bool GameServer::_holds(int outer, int inner, int depth) const {
    // Without this, two containers holding each other would recurse forever. A nesting without
    // loops cannot be deeper than the number of containers, so a true answer is not lost.
    if (depth > int(_world.containers.size())) return false;  // a loop in the world file
    for (const GameWorld::Item& item : _world.containers[size_t(outer)].items) {
        if (item.container >= 0 &&
            (item.container == inner || _holds(item.container, inner, depth + 1)))
            return true;
    }
    return false;
}

std::string GameServer::_destination(const Session& s, const GameWorld::Item& item,
                                     const Place& from, Place& to) const {
    if (to.kind == Place::Kind::TILE) {
        auto tile = _world.tiles.find(to.tile);
        if (tile == _world.tiles.end()) return "no tile is there";
        if (to.tile.z != s.position.z || chebyshev_apart(to.tile, s.position) > THROW_REACH)
            return "the tile is too far";
        for (const GameWorld::Item& there : tile->second) {
            const ItemType* type = _catalog.get_type(there.id);
            if (type && type->has(ItemType::NOT_WALKABLE)) return "the tile is blocked";
        }
        return "";
    }
    if (to.kind == Place::Kind::SLOT) {
        auto worn = s.inventory.find(to.slot);
        // A container worn in the slot, such as the backpack, takes the item in instead of
        // refusing it: `to` is rewritten as a cell and falls through to the container checks
        // below. The caller uses the changed `to` afterwards.
        if (worn != s.inventory.end() && worn->second.container >= 0) {
            to.kind = Place::Kind::CELL;  // into the worn container
            to.container = worn->second.container;
            to.cell = ANY_CELL;
        } else if (worn != s.inventory.end()) {
            return "the slot is taken";
        } else {
            const ItemType* type = _catalog.get_type(item.id);
            const bool any =
                to.slot == RIGHT_HAND_CODE || to.slot == LEFT_HAND_CODE || to.slot == AMMO_CODE;
            // The hands and the ammunition slot take anything; another slot needs a type made for
            // it, so a type the catalog does not know is refused there.
            return any || (type && type->cloth_slot == to.slot) ? "" : "it is not worn there";
        }
    }
    const auto& items = _world.containers[size_t(to.container)].items;
    // Dropping onto a cell that holds a container means putting the item inside it. The item
    // itself is excepted: dropped on its own cell it stays in the present container instead of
    // being sent into itself.
    if (to.cell >= 0 && size_t(to.cell) < items.size() && items[size_t(to.cell)].container >= 0 &&
        &items[size_t(to.cell)] != &item) {
        to.container = items[size_t(to.cell)].container;  // into the container in that cell
    }
    // Refuses both the direct case and the nested one, a bag into a pouch that lies somewhere
    // inside that bag; either would cut the contents off from the world.
    if (item.container >= 0 &&
        (item.container == to.container || _holds(item.container, to.container)))
        return "a container cannot go into itself";
    const GameWorld::Container& box = _world.containers[size_t(to.container)];
    const bool from_here = from.kind == Place::Kind::CELL && from.container == to.container;
    // An item moved within its own container leaves a place free. A box of 8 with 8 items can be
    // rearranged, as 8 - 1 is below 8, while an item from elsewhere is refused.
    if (int(box.items.size()) - (from_here ? 1 : 0) >= box.capacity) return "the container is full";
    return "";
}

// Answers whether a map sent to this session would contain the tile, by undoing the shift of
// write_area. For a viewer at (100, 100, 7) a tile on floor 5 has offset 2: x = 111 gives 111 - 2
// - 91 = 18, the last column, and x = 112 gives 19, outside.
bool GameServer::_sees(const Session& s, const Position& p) const {
    const std::vector<int> floors = floors_for(s.position.z);
    if (std::find(floors.begin(), floors.end(), p.z) == floors.end()) return false;
    const int offset = s.position.z - p.z;  // a floor's tiles are seen shifted by its distance
    const int dx = p.x - offset - (s.position.x - VIEW_LEFT);
    const int dy = p.y - offset - (s.position.y - VIEW_TOP);
    return dx >= 0 && dx < VIEW_WIDTH && dy >= 0 && dy < VIEW_HEIGHT;
}

void GameServer::_to_seers(const Position& p, const std::vector<uint8_t>& payload) {
    for (auto& other : _sessions) {
        if (other->entered && _sees(*other, p)) _send(*other, payload);
    }
}

// A client may show the same container in several windows, so `part` is called for each of them
// and adds one record each time. The records go out in one message, and a client that does not
// show the container gets none.
void GameServer::_to_windows(int container, const std::function<void(OutputMessage&, int)>& part) {
    for (auto& other : _sessions) {
        if (!other->entered) continue;
        OutputMessage out;
        for (const auto& [window, shown] : other->windows) {
            if (shown == container) part(out, window);
        }
        if (!out.get_bytes().empty()) _send(*other, out.get_bytes());
    }
}

void GameServer::_move(Session& s, InputMessage& in) {
    const Position from_p = read_place(in);
    const int item_id = int(in.get_u16());
    const int stack_pos = int(in.get_u8());
    const Position to_p = read_place(in);
    const int64_t count = in.get_u32();
    if (in.has_error()) return;
    Place from, to;
    // Carries the first reason found. Each later check asks whether it is still empty, so the
    // checks after a failure are skipped and may rely on what the earlier ones proved, such as
    // `item` being set.
    std::string why = _place_of(s, from_p, from);
    if (why.empty()) why = _place_of(s, to_p, to);
    GameWorld::Item* item = why.empty() ? _item_at(s, from, item_id, stack_pos) : nullptr;
    const ItemType* type = item ? _catalog.get_type(item->id) : nullptr;
    if (why.empty() && !item) why = "nothing of that type is there";
    if (why.empty() && (!type || type->has(ItemType::NOT_MOVEABLE))) why = "it cannot be moved";
    if (why.empty() && from.kind == Place::Kind::TILE &&
        (from.tile.z != s.position.z || chebyshev_apart(from.tile, s.position) > PICK_REACH))
        why = "it is out of reach";
    if (why.empty() && from.kind == Place::Kind::TILE && to.kind == Place::Kind::TILE &&
        from.tile == to.tile)
        return;  // it stays where it lies
    // Comes last because it may rewrite `to`, sending the item into a container found in the slot
    // or cell named. From here on `to` is the real destination.
    if (why.empty()) why = _destination(s, *item, from, to);
    if (!why.empty()) {
        // The log gets the exact reason, while the player gets the same general sentence for each
        // of them.
        _note(
            engine::Text::format("Game server: %s cannot move %d: %s", s.character, item_id, why));
        OutputMessage out;
        out.add_u8(S_TEXT_MESSAGE);
        out.add_u8(FAILURE_KIND);
        out.add_string(MOVE_REFUSAL);
        _send(s, out.get_bytes());
        return;
    }
    // A stack moves whole unless fewer pieces are asked for; the rest stays.
    GameWorld::Item moved = *item;
    // Of a stack of 10, asking for 3 moves 3 and leaves 7; asking for 0, 10 or more moves the
    // whole stack. The count is ignored for types that do not stack.
    const bool splits = type->has(ItemType::STACKABLE) && count >= 1 && count < item->count;
    if (splits) {
        moved.count = count;
        item->count -= count;
    }
    const GameWorld::Item left = *item;
    if (from.kind == Place::Kind::TILE) {
        OutputMessage out;
        out.add_u8(splits ? S_CHANGE_THING : S_REMOVE_THING);
        write_position(out, from.tile);
        // Worked out while the item still lies on the tile; after the erase below, the pointer
        // would no longer name it.
        out.add_u8(_stack_pos(from.tile, item));
        if (splits) write_item(out, _catalog, left);
        if (!splits) {
            std::vector<GameWorld::Item>& stack = _world.tiles[from.tile];
            // The pointer difference is the item's index in the tile's stack, which is in world
            // order and not in the order of _stack_pos.
            stack.erase(stack.begin() + (item - stack.data()));
        }
        _to_seers(from.tile, out.get_bytes());
    } else if (from.kind == Place::Kind::SLOT) {
        OutputMessage out;
        out.add_u8(splits ? S_SET_INVENTORY : S_CLEAR_INVENTORY);
        out.add_u8(from.slot);
        if (splits)
            write_item(out, _catalog, left);
        else
            s.inventory.erase(from.slot);
        _send(s, out.get_bytes());
    } else {
        auto& items = _world.containers[size_t(from.container)].items;
        // The item leaves before it is added anywhere. When source and destination are the same
        // container, the cell number in the removal is still the old one, and the insertion at the
        // front follows on the shortened list. The clients receive the two records in that order.
        if (!splits) items.erase(items.begin() + from.cell);
        _to_windows(from.container, [&](OutputMessage& out, int window) {
            out.add_u8(splits ? S_UPDATE_CONTAINER_ITEM : S_REMOVE_CONTAINER_ITEM);
            out.add_u8(window);
            out.add_u8(from.cell);
            if (splits) write_item(out, _catalog, left);
        });
    }
    if (to.kind == Place::Kind::TILE) {
        // A common thing lies lowest among the common things of its tile, any other highest
        // among those of its kind, as the client stacks a thing added to a tile.
        std::vector<GameWorld::Item>& stack = _world.tiles[to.tile];
        // Any other thing goes to the end, where the stable sort in view_of makes it the highest
        // of its rank. An added thing is sent without a stack position, so the world has to place
        // it by the client's own rule or later positions would disagree.
        auto at = stack.end();
        if (stack_rank(type) == 5) {
            at = std::find_if(stack.begin(), stack.end(), [&](const GameWorld::Item& i) {
                return stack_rank(_catalog.get_type(i.id)) == 5;
            });
        }
        stack.insert(at, moved);
        OutputMessage out;
        out.add_u8(S_ADD_THING);
        write_position(out, to.tile);
        write_item(out, _catalog, moved);
        _to_seers(to.tile, out.get_bytes());
    } else if (to.kind == Place::Kind::SLOT) {
        s.inventory[to.slot] = moved;
        OutputMessage out;
        out.add_u8(S_SET_INVENTORY);
        out.add_u8(to.slot);
        write_item(out, _catalog, moved);
        _send(s, out.get_bytes());
    } else {
        auto& items = _world.containers[size_t(to.container)].items;
        // New items go to the front, and the record below carries no cell, so the client has to
        // expect them there. Each item already in the container moves one cell on.
        items.insert(items.begin(), moved);
        _to_windows(to.container, [&](OutputMessage& out, int window) {
            out.add_u8(S_ADD_CONTAINER_ITEM);
            out.add_u8(window);
            write_item(out, _catalog, moved);
        });
    }
    auto where = [](const Place& p) {
        if (p.kind == Place::Kind::TILE) return place_text(p.tile);
        if (p.kind == Place::Kind::SLOT) return engine::Text::format("slot %d", p.slot);
        return engine::Text::format("container %d", p.container);
    };
    _note(engine::Text::format("Game server: %s moved %d x%d from %s to %s", s.character, item_id,
                               splits || type->has(ItemType::STACKABLE) ? moved.count : int64_t(1),
                               where(from), where(to)));
}

// ---- The group ----

void GameServer::_group(Session& s, int opcode, InputMessage& in) {
    // Leaving carries no id; the session knows its leader. Both shields are taken away on the
    // client, and without a leader the request is ignored.
    if (opcode == C_LEAVE) {
        if (!s.leader) return;
        const uint32_t leader = s.leader;
        s.leader = 0;
        s.shield = 0;
        _send_shield(s, s.creature_id, 0);
        _send_shield(s, leader, 0);
        _note("Game server: " + s.character + " left the group");
        return;
    }
    const uint32_t id = uint32_t(in.get_u32());
    if (in.has_error()) return;
    const GameWorld::Creature* other = nullptr;
    for (const GameWorld::Creature& c : _world.creatures) {
        if (c.id == id) other = &c;
    }
    // A received invitation is declined (the creature asked the player in), a sent one revoked;
    // either way the creature's shield ends it.
    if (!other || s.leader == id) return;
    // Remembered so that a later C_JOIN for this creature is ignored in _handle, although the
    // creature's own shield in the world still shows the invitation.
    s.declined.insert(id);
    _send_shield(s, id, 0);
    _note("Game server: " + s.character + " ended the invitation of " + other->name);
}

void GameServer::_handle(Session& s, const std::vector<uint8_t>& payload) {
    if (payload.empty()) return;
    const int opcode = payload[0];
    // Recorded before anything is interpreted, so received_opcodes() also lists requests that turn
    // out short, refused or unknown. An opcode that none of the branches below takes ends here
    // without an answer.
    _received.push_back({s.character, opcode, payload});
    _note(engine::Text::format("Game server: %s sent %d: %s", s.character, opcode,
                               spaced_hex(payload)));
    InputMessage in(std::vector<uint8_t>(payload.begin() + 1, payload.end()));

    if (opcode == C_LOGOUT) {
        if (_scenario != Scenario::DEAF_TO_LOGOUT) s.closing = true;
        return;
    }
    bool blocked = false;
    if (const int direction = step_direction(opcode); direction >= 0) {
        _step(s, direction, false, blocked);
        return;
    }
    if (opcode == C_AUTO_WALK) {
        const int64_t steps = in.get_u8();
        // The whole walk is carried out within this one request, each step sending its own record.
        // It ends at the first blocked step or when the message runs out; a code that is no
        // direction is skipped.
        for (int64_t i = 0; i < steps && !in.has_error() && !blocked; i++) {
            const int direction = auto_walk_direction(int(in.get_u8()));
            if (direction >= 0) _step(s, direction, true, blocked);
        }
        return;
    }
    if (opcode >= C_TURN_FIRST && opcode <= C_TURN_LAST) {
        const TileView view = view_of(_world, _catalog, {}, s.position);
        // Turning moves nothing, so the character is named by its tile and stack position, worked
        // out as in _step, behind the world's creatures. The new facing goes into the record
        // below.
        s.direction = opcode - C_TURN_FIRST;
        OutputMessage out;
        out.add_u8(S_CHANGE_THING);
        write_position(out, s.position);
        out.add_u8(int64_t(view.creature_index + int(view.creatures.size())));
        out.add_u16(CREATURE_THING);
        out.add_u32(s.creature_id);
        out.add_u8(s.direction);
        _send(s, out.get_bytes());
        return;
    }
    if (opcode == C_TALK) {
        const int64_t kind = in.get_u8();
        const std::string text = in.get_string();
        if (in.has_error()) return;
        OutputMessage out;
        out.add_u8(S_TALK);
        out.add_u32(0);
        out.add_string(s.character);
        out.add_u8(kind);
        write_position(out, s.position);
        out.add_string(text);
        // The client's own words come back before the reactions, so what was said shows first.
        // Then each of the three tests the text by itself, and one line may set off more than one
        // of them.
        _send(s, out.get_bytes());
        _talk_back(s, text);
        _cast_back(s, text);
        _stunt_back(s, text);
        return;
    }
    if (opcode == C_ATTACK) {
        const uint32_t id = uint32_t(in.get_u32());
        if (in.has_error()) return;
        // Clears the old target first: an id that is no monster in the world, such as 0, thereby
        // ends the attack. A valid one is struck at once.
        s.attacking = 0;
        for (const GameWorld::Creature& c : _world.creatures) {
            if (c.id == id && id >= MONSTER_IDS && id < NPC_IDS) s.attacking = id;  // monsters only
        }
        if (s.attacking) _hit(s, _clock.now_msec());
        return;
    }
    if (opcode == C_SET_OUTFIT) {
        _wear_outfit(s, in);
        return;
    }
    if (opcode == C_NPC_WINDOW) {
        const uint32_t id = uint32_t(in.get_u32());
        if (!in.has_error()) _open_shop(s, id);
        return;
    }
    if (opcode == C_MOVE) {
        _move(s, in);
        return;
    }
    if (opcode == C_REVOKE || opcode == C_LEAVE) {
        _group(s, opcode, in);
        return;
    }
    if (opcode == C_INVITE || opcode == C_JOIN) {
        const uint32_t id = uint32_t(in.get_u32());
        const GameWorld::Creature* other = nullptr;
        for (const GameWorld::Creature& c : _world.creatures) {
            if (c.id == id) other = &c;
        }
        if (in.has_error() || !other) return;
        if (opcode == C_INVITE) {
            _send_shield(s, id, SHIELD_WHITE_BLUE);
        } else if (other->shield == 1 && !s.declined.count(id)) {
            // It asked the player in: the player is a member now.
            s.shield = SHIELD_BLUE;
            s.leader = id;
            _send_shield(s, s.creature_id, SHIELD_BLUE);
            _send_shield(s, id, SHIELD_YELLOW);
        }
        return;
    }
    if (opcode == C_TRADE_OFFER) {
        const Position p = read_place(in);
        const int item_id = int(in.get_u16());
        in.get_u8();
        const GameWorld::Item* item = in.has_error() ? nullptr : _held_item(s, p, item_id);
        if (s.trade_partner.empty() || !item) return;
        // Copied into the offer; the item also stays in its container, where it can still be used
        // or moved.
        s.offered.push_back(*item);
        _send_trade(s, TRADE_OFFERING);
        return;
    }
    if (opcode == C_TRADE_ACCEPT) {
        if (s.trade_partner.empty()) return;
        // Sent before the partner and the offer are cleared, because _send_trade writes both of
        // them. The closing record ends with 1 for a trade done, and with 0 when the player closes
        // it in C_TRADE_CLOSE.
        _send_trade(s, TRADE_ACCEPTED);
        // The partner accepts whatever is offered: the trade is done.
        s.trade_partner.clear();
        s.offered.clear();
        _send(s, {uint8_t(S_TRADE_CLOSE), 1});
        return;
    }
    if (opcode == C_LOOK || opcode == C_USE) {
        Position p;
        p.x = int(in.get_u16());
        p.y = int(in.get_u16());
        p.z = int(in.get_u8());
        const int item_id = int(in.get_u16());
        const int64_t stack_pos = in.get_u8();
        // The use request has one byte more than the look request, the window to open a container
        // in; for a look it stays 0 and is not read.
        const int64_t window = opcode == C_USE ? in.get_u8() : 0;
        if (in.has_error()) return;
        int container = -1;
        std::string seen;
        // Three kinds of place follow: a worn slot, a tile and a cell of an open window. Each sets
        // `container` if the item there is of the type named and opens, and `seen` if there is a
        // name of its own to tell, as for a worn container or a creature.
        if (p.x == OFF_MAP && (p.y & CONTAINER_FLAG) == 0) {  // a worn item
            auto worn = s.inventory.find(p.y);
            if (worn != s.inventory.end() && worn->second.id == item_id) {
                container = worn->second.container;
                if (container >= 0) seen = _world.containers[size_t(container)].name;
            }
        } else if (p.x != OFF_MAP) {
            const TileView view = view_of(_world, _catalog, {}, p);
            if (item_id == CREATURE_THING) {
                for (const GameWorld::Creature& c : _world.creatures) {
                    if (c.position == p) seen = c.name;
                }
            } else {
                int index = 0;
                // Counts stack positions as _stack_pos does, leaving room for the creatures
                // between the lower and the common items, so the position sent by the client finds
                // the same item.
                for (size_t i = 0; i < view.items.size(); i++) {
                    if (int(i) == view.creature_index) index += int(view.creatures.size());
                    if (index == stack_pos && view.items[i]->id == item_id) {
                        container = view.items[i]->container;
                    }
                    index++;
                }
            }
        } else if ((p.y & CONTAINER_FLAG) != 0) {
            auto open = s.windows.find(p.y & (CONTAINER_FLAG - 1));
            if (open != s.windows.end()) {
                const auto& items = _world.containers[size_t(open->second)].items;
                if (size_t(p.z) < items.size() && items[size_t(p.z)].id == item_id) {
                    container = items[size_t(p.z)].container;
                }
            }
        }
        if (opcode == C_USE) {
            if (container >= 0) {
                _open(s, container, int(window), item_id);
            } else {
                _note(engine::Text::format("Game server: nothing to open at (%d, %d, %d)", p.x, p.y,
                                           p.z));
            }
            return;
        }
        // Without a name of its own the thing is called by the world file's name for its type; a
        // type without one is "something".
        if (seen.empty()) {
            auto name = _world.names.find(item_id);
            seen = name != _world.names.end() ? name->second : "something";
        }
        OutputMessage out;
        out.add_u8(S_TEXT_MESSAGE);
        out.add_u8(LOOK_KIND);
        out.add_string("You see " + seen + ".");
        _send(s, out.get_bytes());
        return;
    }
    if (opcode == C_USE_ON_CREATURE) {
        const Position p = read_place(in);
        const int item_id = int(in.get_u16());
        in.get_u8();
        const uint32_t id = uint32_t(in.get_u32());
        if (!in.has_error()) _use_on_creature(s, p, item_id, id);
        return;
    }
    if (opcode == C_CLOSE_CONTAINER) {
        const int64_t window = in.get_u8();
        // Erasing tells whether the window was open. One that was not is left without an answer,
        // and an open one is forgotten here before the client is told.
        if (in.has_error() || !s.windows.erase(int(window))) return;
        _send(s, {uint8_t(S_CLOSE_CONTAINER), uint8_t(window)});
        return;
    }
    if (opcode == C_TRADE_WITH) {
        const uint32_t id = uint32_t(in.get_u32());
        std::string partner;
        for (const GameWorld::Creature& c : _world.creatures) {
            if (c.id == id) partner = c.name;
        }
        if (partner.empty()) return;
        // A new partner starts with an empty offer, so things offered to the one before are not
        // carried over.
        s.trade_partner = partner;
        s.offered.clear();
        _send_trade(s, TRADE_OFFERING);
        return;
    }
    if (opcode == C_TASKS) {
        const int64_t request = in.get_u8();
        if (in.has_error()) return;
        if (request == TASKS_CLAIM) {
            const int64_t what = in.get_u8();
            if (!in.has_error() && what == 0) s.daily_claimed = true;
        } else if (request == TASKS_TRACK || request == TASKS_ABANDON) {
            const int64_t quest = in.get_u16();
            if (in.has_error()) return;
            if (request == TASKS_TRACK)
                s.tracked_quest = int(quest);
            else
                s.abandoned.insert(int(quest));
        } else if (request == TASKS_UNTRACK) {
            s.tracked_quest = 0;
        }
        // The state goes out whether or not the request changed it, so a code that is not handled
        // above simply refreshes it. Only a message that ends too early for its code or its quest
        // returns before this.
        _send_tasks(s);
        return;
    }
    if (opcode == C_TRADE_CLOSE) {
        s.trade_partner.clear();
        s.offered.clear();
        _send(s, {uint8_t(S_TRADE_CLOSE), 0});
        return;
    }
}

// ---- The connection loop ----

void GameServer::poll() {
    if (_scenario != Scenario::SILENT) _npcs_say(_clock.now_msec());
    while (std::unique_ptr<engine::TcpClient> socket = _listener.accept()) {
        auto s = std::make_unique<Session>();
        s->socket = std::move(socket);
        _sessions.push_back(std::move(s));
    }
    const int64_t now = _clock.now_msec();
    // Due actions are taken out of _later before they run, because running one may add new ones,
    // as a roll does, and that would upset the loop over the same list. What they add waits for
    // the next poll(), even with a time already past. They run in the order they were queued.
    std::vector<Later> due;
    for (auto it = _later.begin(); it != _later.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = _later.erase(it);
        } else {
            ++it;
        }
    }
    for (const Later& later : due) later.run();
    // Goes by index, as sessions are erased along the way: the index moves on only when the
    // session is kept, since erasing brings the next one to the same place.
    for (size_t i = 0; i < _sessions.size();) {
        Session& s = *_sessions[i];
        bool keep = s.socket->poll() == engine::TcpClient::Status::CONNECTED;
        std::vector<uint8_t> bytes;
        if (keep && s.socket->read_available(bytes) != engine::TcpClient::ReadResult::OK) {
            keep = false;
        }
        if (keep && !bytes.empty()) s.reader.append(bytes);
        // A read may bring several frames or part of one, so the reader collects the bytes and
        // gives out whole frames. `closing` is asked again each time, so nothing behind a logout
        // or a refused entry is handled.
        while (keep && !s.closing && s.reader.has_frame()) {
            const std::vector<uint8_t> body = s.reader.take_frame();
            // An empty key means that the enter request is still to come. After _enter has stored
            // the key, the next frame in the same read is already opened with it.
            if (s.key.empty()) {
                _enter(s, body);
                continue;
            }
            if (!s.entered) continue;  // a silent scenario reads and drops
            const Transport::Opened opened = Transport::open_sealed(body, s.key);
            // A frame that cannot be opened is noted and dropped; the connection stays, and the
            // next frame is tried as usual.
            if (!opened.error.empty()) {
                _note("Game server: a frame did not open: " + opened.error);
                continue;
            }
            _handle(s, opened.payload);
        }
        // Runs after the frames, so an attack ordered in this round has already struck and set
        // next_hit_msec, and is not struck twice.
        if (keep && s.entered && !s.closing && s.attacking && _scenario != Scenario::SILENT &&
            now >= s.next_hit_msec) {
            _hit(s, now);
        }
        // The one place where a fight ends. -1 makes the next blow announce it anew through
        // _fought.
        if (keep && s.entered && !s.closing && s.fought_until_msec >= 0 &&
            now >= s.fought_until_msec) {
            s.fought_until_msec = -1;
            _send(s, {uint8_t(S_CONDITIONS), 0});
        }
        if (keep && s.entered && !s.closing && _scenario != Scenario::SILENT &&
            now - s.last_ping_msec >= PING_EVERY_MSEC) {
            s.last_ping_msec = now;
            _send(s, {uint8_t(S_PING)});
        }
        // A closing session lives on until its queue is empty, so that the last message reaches
        // the client. A lost connection ends at once, whatever is queued.
        if (keep && s.closing && s.socket->queued_bytes() == 0) keep = false;
        if (keep) {
            i++;
        } else {
            // Noted for characters that were in the world; a refused or unfinished connection goes
            // without a word.
            if (s.entered) _note("Game server: " + s.character + " left");
            _sessions.erase(_sessions.begin() + long(i));
        }
    }
}
