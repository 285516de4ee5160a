#pragma once
// A game server on 127.0.0.1 for tests and local play. It serves a small world read from a text
// file (see world/README), enters characters of the login server's accounts (the enter
// request's RSA block deciphered with the test key pair's private exponent), pings, confirms or
// refuses steps and auto-walks, turns, echoes speech, answers looks, opens containers (a locker's
// chest too), moves items between tiles, worn slots and containers, lets NPCs greet and show
// their shop windows, carries a trade with a player who accepts whatever is offered, forms a
// group (invitations can be declined and a group left), serves the tasks tab (claims, tracking and
// abandoning change it), keeps a character that hits or is hit in a fight (the in-fight
// condition, cleared after a quiet while), lets a character die when it says "farewell"
// (entering again brings it back whole) and closes the connection on a logout. It logs every
// message a client sent in the world, one line each, and can play scripted scenarios against a
// client. Polled on non-blocking sockets, without threads.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/item_catalog.h"
#include "engine/clock.h"
#include "engine/tcp_server.h"
#include "login_server.h"
#include "model/position.h"
#include "net/frame_reader.h"
#include "net/input_message.h"
#include "net/rsa_public_key.h"
#include "net/xtea.h"

class OutputMessage;

// The served world: tiles of items, containers, creatures and stairs.
class GameWorld {
public:
    static constexpr const char* DEFAULT_PATH = "tests/server/world/hamlet.world";  // from the root

    struct Item {
        int id = 0;
        int64_t count = 0;   // stack size or fluid; 0 for other items
        int container = -1;  // index into containers, -1: not a container
        int rarity = 0;      // the wire grade of an item whose type can carry one (0 common)
        // A player's corpse: the fallen creature's look type (0: none), colour parts and the
        // wire direction it fell facing.
        int fallen_look = 0;
        std::array<int, 7> fallen_colours = {0, 0, 0, 0, 0, 0, 0};
        int fallen_direction = 2;
    };
    struct Container {
        std::string name;
        int capacity = 0;
        std::vector<Item> items;
    };
    struct Creature {
        uint32_t id = 0;
        std::string name;
        Position position;
        int health = 100;
        int look_type = 0;
        int direction = 2;  // wire direction code
        int speed = 220;
        int shield = 0;  // wire shield code
        // The colour parts head, body, legs, feet, emblem, wrist and skin.
        std::array<int, 7> colours = {0, 10, 20, 30, 40, 50, 1};
    };
    // A character's own look: its look type and colour parts (a body's chosen look carries
    // hair, beard, hair colour, beard colour, emblem 0, wrist 0 and skin).
    struct Look {
        int look_type = 0;
        std::array<int, 7> colours = {0, 10, 20, 30, 40, 50, 1};
    };
    struct ShopEntry {
        int item = 0;
        int64_t price = 0;
        std::string name;
    };
    struct ShopPage {
        std::string name;
        std::vector<ShopEntry> entries;
    };
    struct Npc {               // what an NPC says and sells
        std::string greeting;  // said back to "hi" or "hello" within GREET_RANGE
        std::string saying;    // said aloud to a character within SAY_RANGE when it comes near,
                               // then again every SAY_EVERY_MSEC while it stays
        std::string shop_title;
        std::vector<ShopPage> pages;
    };
    static constexpr int GREET_RANGE = 3;
    static constexpr int SAY_RANGE = 7;
    static constexpr int64_t SAY_EVERY_MSEC = 60000;
    // An attacked monster is hit at once and then every HIT_EVERY_MSEC: an arrow (from a crossbow
    // a bolt) flies from the character to it, blood shows on its tile with the damage, and it
    // loses HIT_PERCENT of its health (never below LEAST_HEALTH: creatures of the test world do
    // not die, but for the world's mortal ones, which die at the first hit and leave the world).
    static constexpr int64_t HIT_EVERY_MSEC = 1500;
    static constexpr int HIT_PERCENT = 7;
    static constexpr int LEAST_HEALTH = 10;
    // A character that hits or is hit is in a fight (the in-fight condition is sent) until
    // IN_FIGHT_MSEC pass without a blow (the condition is cleared).
    static constexpr int64_t IN_FIGHT_MSEC = 60000;
    struct Stair {
        Position from;
        Position to;
    };

    // Reads a world file; false with a problem naming the line.
    bool load(const std::string& path, std::string* problem);

    std::map<Position, std::vector<Item>> tiles;  // in stack order after sorting by kind
    std::vector<Container> containers;
    std::vector<Creature> creatures;
    std::vector<Stair> stairs;
    std::map<uint32_t, Npc> npcs;      // by creature id
    std::set<uint32_t> stunts;         // creatures that roll and charge when bidden
    std::set<uint32_t> mortals;        // creatures that die at the first hit
    // By mortal creature id: the corpse item it leaves on its tile; a player's corpse type
    // carries the creature's look and facing.
    std::map<uint32_t, int> corpses;
    // By mortal creature id: the experience its killer gains, floated over the killer.
    std::map<uint32_t, int> rewards;
    // A multi-use cooldown of this many ms sent to every character as it enters (0: none).
    int64_t exhausts_msec = 0;
    std::map<int, std::string> names;  // what a look at an item type says
    Position start{1010, 1010, 7};
    int light_intensity = 200;  // the world light every character sees
    int light_color = 215;
    int backpack = -1;      // the container worn in the backpack slot, -1: none
    int backpack_item = 0;  // its item type
    std::map<int, int>
        worn;  // what every character wears besides its backpack: slot code, item type
    std::map<std::string, Look> looks;  // by character name; the others wear the adventurer's
    std::map<std::string, std::map<int, int>>
        wields;                              // by character name: slot code, item type, over `worn`
    std::map<std::string, Position> enters;  // by character name: where it enters (else start)
    // By creature id: slot code -> item type it shows; a roller that shows one shoots as it rolls.
    std::map<uint32_t, std::map<int, int>> shows;
};

class GameServer {
public:
    enum class Scenario {
        NORMAL,
        REFUSE,         // answers the enter request with an error text, then closes
        WAITING_LIST,   // answers the enter request with a waiting list, then closes
        CLOSE_IN_GAME,  // enters the character, then closes at once
        SILENT,         // reads the enter request and never sends a byte
        DEAF_TO_LOGOUT,  // enters the character and plays as usual, but a logout is not heard:
                         // the connection stays open and the pings go on
    };
    struct Received {  // one message a client sent in the world
        std::string character;
        int opcode = 0;
        std::vector<uint8_t> payload;
    };

    static constexpr int64_t PING_EVERY_MSEC = 10000;
    static constexpr int64_t SAY_LOOK_MSEC = 500;  // how often the NPCs look who is near
    static constexpr int SERVER_BEAT = 50;
    static constexpr int WAITING_SECONDS = 12;
    static constexpr const char* REFUSAL = "The world is closed for maintenance.";
    static constexpr const char* WAITING_TEXT = "Too many players are online.";

    GameServer(RsaPublicKey private_key, const ItemCatalog& catalog, GameWorld world, int port = 0,
               engine::Clock& clock = engine::Clock::system());
    bool start(std::string* problem = nullptr);
    void stop();
    void poll();  // accepts, reads, answers, pings; never blocks
    int port() const { return _listener.port(); }

    void set_scenario(Scenario scenario) { _scenario = scenario; }
    void set_accounts(std::vector<LoginServer::Account> accounts) {
        _accounts = std::move(accounts);
    }
    void set_echo_log(bool on) { _echo_log = on; }  // also print each log line on stdout

    void send_to_all(const std::vector<uint8_t>& payload);  // one sealed frame to each player
    void ping_all();
    void close_all();        // closes every connection at once
    // Puts every character in the world on the waiting list (WAITING_TEXT, WAITING_SECONDS),
    // as a full server does, and closes their connections once that is sent.
    void put_on_waiting_list();
    size_t players() const;  // connections that entered the world
    size_t open_connections() const { return _sessions.size(); }
    const std::vector<Received>& received() const { return _received; }
    const std::vector<std::string>& log_lines() const { return _log; }
    static std::string spaced_hex(const std::vector<uint8_t>& bytes);  // "96 01", as logged
    std::vector<int> received_opcodes() const;
    const GameWorld& world() const { return _world; }
    std::optional<Position> position_of(const std::string& character) const;

    std::vector<uint8_t> map_message(const Position& center) const;  // a whole view, as sent
    static std::unique_ptr<ItemCatalog> load_catalog();  // the item table of the source tree

private:
    struct Session {
        std::unique_ptr<engine::TcpClient> socket;
        FrameReader reader;
        Xtea::Key key;
        bool entered = false;
        bool closing = false;  // closed once its queued bytes went out
        uint32_t creature_id = 0;
        std::string character;
        Position position;
        int direction = 2;
        int64_t last_ping_msec = 0;
        std::map<int, int> windows;  // open window number -> container index
        std::string trade_partner;   // empty: no trade
        std::vector<GameWorld::Item> offered;
        int shield = 0;
        GameWorld::Look look;    // what the character wears (set at entering, changed by 211)
        uint32_t attacking = 0;  // the attacked creature's id, 0 for none
        int64_t next_hit_msec = 0;
        int64_t fought_until_msec = -1;  // in a fight until then; -1: not in a fight
        int hits = 0;
        bool daily_claimed = false;                    // the tasks tab's ready hunt was claimed
        std::map<uint32_t, int64_t> next_saying_msec;  // NPC id -> when it may say its words again
        int tracked_quest = 1;
        std::set<int> abandoned;
        std::map<int, GameWorld::Item> inventory;  // by slot code: the backpack and what it wears
        std::set<uint32_t> declined;               // creatures whose invitation the player declined
        uint32_t leader = 0;                       // the group the player joined, 0 for none
    };
    struct Place;  // where a move takes a thing from or puts it

    void _note(const std::string& line);  // a log line, also printed when echoing
    void _enter(Session& s, const std::vector<uint8_t>& body);
    void _handle(Session& s, const std::vector<uint8_t>& payload);
    void _send(Session& s, const std::vector<uint8_t>& payload);
    // A step of the character; with `into` its messages are added there (a refused step adds
    // nothing) rather than sent.
    void _step(Session& s, int direction, bool from_auto_walk, bool& blocked,
               OutputMessage* into = nullptr);
    void _open(Session& s, int container, int window, int item_id);
    void _send_trade(Session& s, int own_state);
    void _send_shield(Session& s, uint32_t creature_id, int shield);
    void _send_tasks(Session& s);
    // Said words answered: the greetings of NPCs near, the mirror, the death words and the
    // flood words (a notice and a thing said of one huge word, for trying hostile texts).
    void _talk_back(Session& s, const std::string& text);
    GameWorld::Creature _walker(const Session& s) const;  // the character as a creature record
    // The appearance: the mirror words open the client's appearance window on the worn look;
    // the outfit the client sends back is worn and shown to every session.
    void _send_outfit_window(Session& s);
    void _wear_outfit(Session& s, InputMessage& in);
    // Spoken spell words are answered with the spell's effects, missiles and auras.
    void _cast_back(Session& s, const std::string& text);
    // A rampart's blow: a monster near the caster shoots at it and the rampart returns the shot.
    void _rampart_blow(Session& s);
    // The words of a dodge roll, a charge or a quake make the nearest creature in sight that does
    // stunts (the world's "stunts" lines) do it: it rolls two tiles aside, charges up to four
    // tiles toward the character and strikes it, or leaps two tiles toward it and lands with a
    // quake; its moves follow over the next moments, sent to every session. A roller that shows
    // something (the world's "shows" lines) shoots an arrow at the character from where its roll
    // began while it rolls (a bolt when it shows a crossbow).
    void _stunt_back(Session& s, const std::string& text);
    // The creature `id` rolls two tiles aside (false when it cannot); one that shows something
    // shoots an arrow at `character` from where the roll began. An archer that does stunts
    // rolls so 900 ms after each hit from afar (once the hit has landed).
    bool _roll(uint32_t id, const std::string& character, int64_t now);
    void _move_monster(uint32_t id, const Position& to);
    bool _free_tile(const Position& p) const;
    void _open_shop(Session& s, uint32_t npc_id);
    void _hit(Session& s, int64_t now);
    // A blow by or at the character: in a fight from now on, for IN_FIGHT_MSEC more.
    void _fought(Session& s, int64_t now);
    // A rune of an open container used on a monster within reach flies to it and strikes it.
    void _use_on_creature(Session& s, const Position& place, int item_id, uint32_t id);
    void _npcs_say(int64_t now);
    const GameWorld::Item* _held_item(Session& s, const Position& place, int item_id) const;
    // A move (request 120): a thing from a tile, a worn slot or an open container's cell to
    // another of them. The server checks it, changes its world and tells every client that sees
    // a change: the tile messages to those in sight of the tile, the container messages to every
    // window that shows the container, the inventory messages to the wearer. A refused move
    // changes nothing and tells the mover in a text message.
    void _move(Session& s, InputMessage& in);
    std::string _place_of(const Session& s, const Position& p, Place& place) const;
    GameWorld::Item* _item_at(Session& s, const Place& place, int item_id, int stack_pos);
    std::string _destination(const Session& s, const GameWorld::Item& item, const Place& from,
                             Place& to) const;
    bool _holds(int outer, int inner, int depth = 0) const;  // `outer` holds `inner`, deep
    int _stack_pos(const Position& p, const GameWorld::Item* item) const;  // -1: not there
    bool _sees(const Session& s, const Position& p) const;
    void _to_seers(const Position& p, const std::vector<uint8_t>& payload);
    // One message part for every window of every session that shows `container`.
    void _to_windows(int container, const std::function<void(OutputMessage&, int)>& part);
    // The group requests besides inviting and joining: declining or revoking an invitation, and
    // leaving the group.
    void _group(Session& s, int opcode, InputMessage& in);
    std::vector<GameWorld::Creature> _walkers() const;  // the characters in the world

    RsaPublicKey _private_key;
    const ItemCatalog& _catalog;
    GameWorld _world;
    int _wanted_port;
    engine::Clock& _clock;
    engine::TcpServer _listener;
    Scenario _scenario = Scenario::NORMAL;
    bool _echo_log = false;
    std::vector<LoginServer::Account> _accounts = LoginServer::default_accounts();
    std::vector<std::unique_ptr<Session>> _sessions;
    int64_t _next_say_msec = 0;  // when the NPCs next look who is near
    struct Later {
        int64_t due = 0;
        std::function<void()> run;
    };
    std::vector<Later> _later;        // world changes waiting for their moment
    std::map<uint32_t, int> _rolled;  // a monster's last roll's way (index of the ways)
    std::vector<Received> _received;
    std::vector<std::string> _log;
};
