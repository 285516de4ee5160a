// The map handlers: areas, tiles, things added, changed, removed and moved.

#include "parser_fixture.h"

namespace {

// Builds the map data that the tests send. An area's tiles come in two forms: ready ones carry a
// finished Tile with items, and described ones carry wire things that the handler itself has to
// turn into items and creatures.
class MapHandlers : public ParserTest {
protected:
    // Lies in the id range of players; the test of creature kinds shows 0x10000000 giving PLAYER.
    static constexpr uint32_t OWN = 0x10000001;

    // The corner is the north-west one: x 91, y 93, 19 by 15 covers x 91 to 109 and y 93 to 107.
    // The area has one floor, and floors and offsets must stay equally long, or the handler
    // refuses the area as malformed.
    static MapAreaPtr area(int x, int y, int width, int height, int z) {
        auto a = std::make_unique<MapArea>();
        a->x = x;
        a->y = y;
        a->width = width;
        a->height = height;
        a->floors = {z};
        a->offsets = {0};
        return a;
    }
    // Fills the stack directly, in the order given, without going through the map, so nothing is
    // sorted or announced here.
    void add_ready(MapArea& a, Position p, std::vector<int> ids) const {
        AreaTile entry;
        entry.tile = std::make_shared<Tile>(p);
        for (int id : ids) entry.tile->things.emplace_back(item(id));
        entry.position = p;
        a.tiles.push_back(std::move(entry));
    }
    // Leaves entry.tile unset, which is what tells a described tile from a ready one.
    static void add_described(MapArea& a, Position p, std::vector<WireThing> things) {
        AreaTile entry;
        entry.position = p;
        entry.things = std::move(things);
        a.tiles.push_back(std::move(entry));
    }
    std::vector<WireThing> items(int count, int id = 140) const {
        std::vector<WireThing> list;
        for (int i = 0; i < count; i++) list.push_back(item_thing(id));
        return list;
    }
    // Gives the type ids from the bottom of the stack up, with -1 for a thing that holds no item,
    // as a creature does. A missing tile and an empty one both give an empty list, so tests that
    // care call find_tile as well.
    std::vector<int> stack_types(Position p) const {
        std::vector<int> out;
        if (const Tile* t = state.map.find_tile(p)) {
            for (const Thing& thing : t->things)
                out.push_back(thing.item ? thing.item->type->id : -1);
        }
        return out;
    }
    // The character on the map at (100, 100, 7) with a predicted step north.
    CreaturePtr own_with_prediction() {
        // The id is set first, which makes the creature placed next the player's own.
        state.player.id = OWN;
        CreaturePtr own = place(OWN, {100, 100, 7});
        own->speed = 200;
        state.player.server_position = {100, 100, 7};
        state.player.has_position = true;
        // From here on the two positions differ: the server has confirmed (100, 100, 7), while the
        // step to (100, 99, 7) is only predicted until a move message arrives. A smaller y is
        // further north.
        state.player.walk.pre_walk(state, {100, 99, 7}, clock.now_msec());
        return own;
    }
};

TEST_F(MapHandlers, FullMapSetsTheFirstPositionAppliesTheAreaAndForgetsTheUnaware) {
    ModelEvents events(state);
    // Far outside the area sent below, so the creature must leave the map although no message
    // names it.
    CreaturePtr far = place(9, {200, 200, 7});
    state.map.add_thing({95, 95, 7}, item(140));  // inside the area: taken out
    // Throws away what the set-up announced, so that only the map message is compared.
    events.take();
    // The position (100, 100) is column 9 and row 7 of the area, counted from 0: 91 + 9 and 93 +
    // 7.
    MapAreaPtr a = area(91, 93, 19, 15, 7);
    add_ready(*a, {91, 93, 7}, {100, 140});
    std::vector<WireThing> things;
    things.push_back(item_thing(100));
    things.push_back(creature_thing(new_record(0x40000007, "Rat")));
    add_described(*a, {92, 93, 7}, std::move(things));
    // The area brings its own minimap entries, and the handler has to carry them over into the
    // map's minimap, where the terrain is read back below.
    a->minimap.add({91, 93, 7}, 0x0A0101);
    Outcome outcome = apply(op_of(Codes::MAP, Position(100, 100, 7), std::move(a)));
    EXPECT_EQ(outcome.problem, "");
    EXPECT_TRUE(outcome.teleported);
    EXPECT_TRUE(state.player.has_position);
    EXPECT_EQ(state.player.server_position, Position(100, 100, 7));
    // Things swept out by the new area are handed to the caller in the outcome and keep their old
    // position, so the caller can still tell where they were.
    ASSERT_EQ(outcome.left_the_model.size(), 1u);
    EXPECT_EQ(outcome.left_the_model[0]->position, Position(95, 95, 7));
    // The area covers this position but has no tile for it, so the old tile is gone, not merely
    // emptied.
    EXPECT_EQ(state.map.find_tile({95, 95, 7}), nullptr);
    EXPECT_EQ(stack_types({91, 93, 7}), (std::vector<int>{100, 140}));
    EXPECT_EQ(stack_types({92, 93, 7}), (std::vector<int>{100, -1}));
    const CreaturePtr rat = state.get_creature(0x40000007);
    ASSERT_TRUE(rat);
    EXPECT_EQ(rat->name, "Rat");
    EXPECT_EQ(rat->kind, Creature::Kind::MONSTER);
    EXPECT_TRUE(rat->is_on_map);
    EXPECT_FALSE(far->is_on_map);
    EXPECT_TRUE(state.get_creature(9));  // still known
    EXPECT_EQ(state.map.minimap.get_tile({91, 93, 7}).terrain, 1);
    // No item_added for described items; the new creature is announced changed.
    EXPECT_EQ(events.take(), (std::vector<std::string>{"outfit_changed 1073741831",
                                                       "creature_changed 1073741831"}));

    // A later full map leaves the position to the character's placement; a row is no teleport.
    MapAreaPtr later = area(291, 293, 19, 15, 7);
    // The message still counts as a teleport, although server_position stays at (100, 100, 7)
    // because a position was set before.
    EXPECT_TRUE(apply(op_of(Codes::MAP, Position(300, 300, 7), std::move(later))).teleported);
    EXPECT_EQ(state.player.server_position, Position(100, 100, 7));
    // One step north needs just the new northern edge: a single row at y 299 - 7 = 292.
    MapAreaPtr row = area(291, 292, 19, 1, 7);
    outcome = apply(op_of(Codes::MAP_NORTH, std::move(row), Position(300, 299, 7)));
    EXPECT_FALSE(outcome.teleported);
    EXPECT_EQ(outcome.problem, "");
    // Unlike a row, a change of floor is reported as a teleport.
    MapAreaPtr floors = area(291, 292, 19, 15, 6);
    EXPECT_TRUE(apply(op_of(Codes::FLOOR_UP, std::move(floors), Position(301, 300, 6))).teleported);
}

// The stack is cut after ten things in the order sent. With the creature at index 3, three items,
// the creature and six more items remain; at index 10 it is the eleventh thing, so it becomes
// known but is not on the map. All cases update the same tile, which each message replaces.
TEST_F(MapHandlers, DescribedTileKeepsTheServerOrderUpToTheStackLimit) {
    struct Case {
        const char* name;
        int creature_at;  // index in the list, -1 for none
        std::vector<int> stack;
        bool creature_on_map;
    };
    const Case cases[] = {
        {"twelve items keep the first ten", -1, std::vector<int>(10, 140), false},
        {"creature after ten items falls off", 10, std::vector<int>(10, 140), false},
        {"creature fourth", 3, {140, 140, 140, -1, 140, 140, 140, 140, 140, 140}, true},
    };
    uint32_t id = 0x40000100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WireThing> things = items(12);
        // The id is raised before use, so each creature case brings a new creature and the lookup
        // below finds that one.
        if (c.creature_at >= 0)
            things.insert(things.begin() + c.creature_at, creature_thing(new_record(++id)));
        EXPECT_EQ(apply(op_of(Codes::UPDATE_TILE, Position(10, 10, 7), std::move(things))).problem,
                  "");
        EXPECT_EQ(stack_types({10, 10, 7}), c.stack);
        if (c.creature_at >= 0) {
            EXPECT_EQ(state.get_creature(id)->is_on_map, c.creature_on_map);
        }
    }
}

// A tile description is the server's full word on who stands there, so it ends the prediction,
// while a single added thing leaves it running. The add has to be tested first, as nothing would
// be left to keep after the update.
TEST_F(MapHandlers, DescribedOwnCreatureDropsPredictionsButAnAddedOneDoesNot) {
    own_with_prediction();
    std::vector<WireThing> things;
    things.push_back(creature_thing(known_record(OWN)));
    apply(op_of(Codes::ADD_THING, Position(100, 100, 7), creature_thing(known_record(OWN))));
    EXPECT_TRUE(state.player.walk.is_predicting());
    apply(op_of(Codes::UPDATE_TILE, Position(100, 100, 7), std::move(things)));
    EXPECT_FALSE(state.player.walk.is_predicting());
}

TEST_F(MapHandlers, ItemsAnnounceOnlyWhenAddedSingly) {
    ModelEvents events(state);
    apply(op_of(Codes::ADD_THING, Position(5, 5, 7), item_thing(140)));
    EXPECT_EQ(events.take(), std::vector<std::string>{"item_added (5, 5, 7) 140"});
    // Two items arrive in a tile description and both end up on the stack, yet neither is
    // announced.
    apply(op_of(Codes::UPDATE_TILE, Position(6, 5, 7), items(2)));
    EXPECT_EQ(events.take(), std::vector<std::string>{});
    EXPECT_EQ(stack_types({6, 5, 7}), (std::vector<int>{140, 140}));
    // The mask leaves the other flags open; only the seen mark is required.
    EXPECT_EQ(state.map.minimap.get_tile({6, 5, 7}).flags & Minimap::WAS_SEEN, Minimap::WAS_SEEN);
}

TEST_F(MapHandlers, EmptyTileUpdateClearsTheTileAndMarksOnlyANewEmptyPosition) {
    state.map.add_thing({7, 7, 7}, item(100));
    // Kept whole, so that the comparison below notices a change in any part of the entry.
    const Minimap::Entry before = state.map.minimap.get_tile({7, 7, 7});
    apply(op_of(Codes::UPDATE_TILE, Position(7, 7, 7), ThingList()));
    EXPECT_EQ(state.map.find_tile({7, 7, 7}), nullptr);
    EXPECT_EQ(state.map.minimap.get_tile({7, 7, 7}), before);  // a tile was there: no entry
    // No tile ever stood here, so the empty update records the position as blocked, with exactly
    // these two flags.
    apply(op_of(Codes::UPDATE_TILE, Position(8, 7, 7), ThingList()));
    EXPECT_EQ(state.map.minimap.get_tile({8, 7, 7}).flags,
              Minimap::NOT_WALKABLE | Minimap::NOT_PATHABLE);
}

TEST_F(MapHandlers, CreatureRecordsAndKinds) {
    ModelEvents events(state);
    engine::LogCapture log;
    // Here to be forgotten later: the record for creature 11 names 3 as the id it replaces.
    place(3, {1, 1, 7});
    struct Kind {
        uint32_t id;
        Creature::Kind kind;
    };
    // The kind follows from the id alone, and ids on either side of the player and monster values
    // give an NPC.
    const Kind kinds[] = {{5, Creature::Kind::NPC},
                          {0x10000000, Creature::Kind::PLAYER},
                          {0x40000000, Creature::Kind::MONSTER},
                          {0x80000000, Creature::Kind::NPC}};
    for (const Kind& k : kinds) {
        apply(op_of(Codes::ADD_THING, Position(2, 2, 7), creature_thing(new_record(k.id))));
        EXPECT_EQ(state.get_creature(k.id)->kind, k.kind) << k.id;
    }
    events.take();
    // A new record with another removed id forgets that creature first.
    apply(op_of(Codes::ADD_THING, Position(2, 3, 7), creature_thing(new_record(11, "Ana", 3))));
    EXPECT_FALSE(state.get_creature(3));
    EXPECT_EQ(events.take(), (std::vector<std::string>{"creature_forgotten 3", "outfit_changed 11",
                                                       "creature_changed 11"}));
    // Known and turn records of unknown creatures give none; nothing is placed.
    auto turn = known_record(77);
    turn->kind = Record::Kind::TURN;
    apply(op_of(Codes::ADD_THING, Position(2, 4, 7), creature_thing(std::move(turn))),
          op_of(Codes::ADD_THING, Position(2, 4, 7), creature_thing(known_record(78))));
    // Without a creature there is nothing to place, and not even an empty tile may be created.
    EXPECT_EQ(state.map.find_tile({2, 4, 7}), nullptr);
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{
                  "Reference game: turn of unknown creature 77",
                  "Reference game: server said creature 78 is known, but it is not"}));
    // A turn only turns; a known record with the same look announces no outfit change.
    auto turn_known = known_record(11);
    turn_known->kind = Record::Kind::TURN;
    turn_known->direction = 3;
    // A turn record must ignore this value: the health stays 100, while direction code 3 becomes
    // WEST.
    turn_known->health_percent = 1;
    apply(op_of(Codes::ADD_THING, Position(2, 3, 7), creature_thing(std::move(turn_known))));
    EXPECT_EQ(state.get_creature(11)->direction, Creature::Direction::WEST);
    EXPECT_EQ(state.get_creature(11)->health_percent, 100);
    // A full known record does apply its values: skull code 4 becomes RED and shield code 3 BLUE.
    // The single event checked below also shows that the turn before it announced nothing.
    auto again = known_record(11, 60);
    again->skull = 4;
    again->shield = 3;
    apply(op_of(Codes::ADD_THING, Position(2, 3, 7), creature_thing(std::move(again))));
    EXPECT_EQ(events.take(), std::vector<std::string>{"creature_changed 11"});
    EXPECT_EQ(state.get_creature(11)->skull, Creature::Skull::RED);
    EXPECT_EQ(state.get_creature(11)->shield, Creature::Shield::BLUE);
}

// A listener to outfit_changed still sees the old values of everything else. Here it reads speed
// 10, and the record's 220 is set only afterwards.
TEST_F(MapHandlers, LookChangeIsAnnouncedBeforeTheOtherValues) {
    CreaturePtr c = place(4, {1, 1, 7});
    c->speed = 10;
    // Stays -1 if the signal never comes, which tells a missing event from a wrong speed.
    int speed_seen = -1;
    engine::ScopedConnection probe =
        state.outfit_changed.connect([&](const CreaturePtr& x) { speed_seen = x->speed; });
    apply(op_of(Codes::ADD_THING, Position(1, 2, 7), creature_thing(known_record(4))));
    EXPECT_EQ(speed_seen, 10);
    EXPECT_EQ(c->speed, 220);
    EXPECT_EQ(c->position, Position(1, 2, 7));
}

TEST_F(MapHandlers, ChangeAndRemoveOfThings) {
    ModelEvents events(state);
    engine::LogCapture log;
    state.map.add_thing({3, 3, 7}, item(100));
    state.map.add_thing({3, 3, 7}, item(140));
    // The last argument is the health, so this creature is already dead. It is added last but
    // takes its place between the ground and the item.
    place(21, {3, 3, 7}, 0);
    events.take();
    // The stack is ground, creature 21, item 140. Change the item into another.
    WireThing replacement = item_thing(141);
    // A thing can be named by position and stack index, as here, or by creature id, as in the next
    // change.
    apply(op_of(Codes::CHANGE_THING, at({3, 3, 7}, 2), std::move(replacement)));
    EXPECT_EQ(stack_types({3, 3, 7}), (std::vector<int>{100, -1, 141}));
    // Changing the dead creature into a new one announces no death.
    apply(op_of(Codes::CHANGE_THING, creature_ref(21), creature_thing(new_record(22))));
    EXPECT_EQ(events.take(),
              (std::vector<std::string>{"item_added (3, 3, 7) 141", "outfit_changed 22",
                                        "creature_changed 22"}));
    // The replaced creature leaves the map but stays known, and the new one takes over its
    // position.
    EXPECT_FALSE(state.get_creature(21)->is_on_map);
    EXPECT_EQ(state.get_creature(22)->position, Position(3, 3, 7));
    // Removing a creature at health 0 announces its death where it stood.
    state.get_creature(22)->health_percent = 0;
    // Index 1 is creature 22 now, since it took the place of 21.
    apply(op_of(Codes::REMOVE_THING, at({3, 3, 7}, 1)));
    EXPECT_EQ(events.take(), std::vector<std::string>{"creature_died 22 (3, 3, 7)"});
    // A known record at a place that holds nothing is still applied, then warned about.
    apply(op_of(Codes::CHANGE_THING, at({9, 9, 7}, 0), creature_thing(known_record(22, 50))),
          op_of(Codes::REMOVE_THING, creature_ref(22)),
          op_of(Codes::REMOVE_THING, at({3, 3, 7}, 5)));
    EXPECT_EQ(events.take(), std::vector<std::string>{"creature_changed 22"});
    EXPECT_EQ(state.get_creature(22)->health_percent, 50);
    EXPECT_EQ(state.map.find_tile({9, 9, 7}), nullptr);
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{
                  "Reference game: change of a thing that is not there ((9, 9, 7) stackpos 0)",
                  "Reference game: removal of a thing that is not there (creature 22)",
                  "Reference game: removal of a thing that is not there ((3, 3, 7) stackpos 5)"}));
}

TEST_F(MapHandlers, MovesOfOtherCreaturesStartOrStopTheirShownStep) {
    struct Case {
        const char* name;
        Position to;
        bool stepping;
    };
    // Only a move to a neighbouring tile on the same floor, diagonals included, is shown as a
    // step. Anything else puts the creature at its new place at once.
    const Case cases[] = {
        {"diagonal step", {11, 11, 7}, true},
        {"two tiles", {12, 10, 7}, false},
        {"other floor", {10, 10, 6}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CreaturePtr walker = place(30, {10, 10, 7});
        // Stands for an older step, so that a handler leaving the value alone fails in all three
        // cases.
        walker->step_started_msec = 5;
        apply(op_of(Codes::MOVE_CREATURE, at({10, 10, 7}, 0), c.to));
        EXPECT_EQ(walker->position, c.to);
        EXPECT_TRUE(walker->is_on_map);
        EXPECT_EQ(walker->step_started_msec, c.stepping ? clock.now_msec() : Creature::NEVER);
        if (c.stepping) {
            EXPECT_EQ(walker->direction, Creature::Direction::SOUTHEAST);
        }
        // Clears the way for the next case, which places id 30 at the start again.
        state.map.remove_creature(walker);
    }
    engine::LogCapture log;
    state.map.add_thing({40, 40, 7}, item(100));
    // Index 0 holds the ground item, which cannot be moved this way, and creature 999 is unknown.
    apply(op_of(Codes::MOVE_CREATURE, at({40, 40, 7}, 0), Position(41, 40, 7)),
          op_of(Codes::MOVE_CREATURE, creature_ref(999), Position(41, 40, 7)));
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "Reference game: no creature to move ((40, 40, 7) stackpos 0)",
                                "Reference game: no creature to move (creature 999)"}));
}

TEST_F(MapHandlers, OwnStepConfirmsThePredictionAndAJumpDoesNothingMore) {
    CreaturePtr own = own_with_prediction();
    // Turned away by hand, so that the NORTH expected below can only come from the confirmed step.
    own->direction = Creature::Direction::SOUTH;
    apply(op_of(Codes::MOVE_CREATURE, creature_ref(OWN), Position(100, 99, 7)));
    EXPECT_FALSE(state.player.walk.is_predicting());
    EXPECT_EQ(state.player.server_position, Position(100, 99, 7));
    EXPECT_EQ(own->direction, Creature::Direction::NORTH);

    state.player.walk.pre_walk(state, {100, 98, 7}, clock.now_msec());
    own->direction = Creature::Direction::SOUTH;
    // Three tiles are no step: the server position follows, but neither the facing nor the waiting
    // prediction is touched.
    apply(op_of(Codes::MOVE_CREATURE, creature_ref(OWN), Position(103, 99, 7)));
    EXPECT_EQ(state.player.server_position, Position(103, 99, 7));
    EXPECT_EQ(own->direction, Creature::Direction::SOUTH);
    EXPECT_TRUE(state.player.walk.is_predicting());  // no server_step was made
}

// Sends raw bytes through parse, so decoding and handling are tested together. Numbers are
// little-endian: 01 00 00 10 is 0x10000001, the OWN id, and 65535 where an x would stand marks
// that an id follows.
TEST_F(MapHandlers, WireBytesOfAMoveConfirmThePredictedStep) {
    own_with_prediction();
    // 0x6D, the creature named by id (65535 then the u32 id), the destination (100, 99, 7).
    const std::vector<uint8_t> payload = {0x6D, 0xFF, 0xFF, 0x01, 0x00, 0x00,
                                          0x10, 100,  0,    99,   0,    7};
    const Outcome outcome = parser->parse(payload);
    EXPECT_EQ(outcome.problem, "");
    EXPECT_FALSE(state.player.walk.is_predicting());
    EXPECT_EQ(state.player.server_position, Position(100, 99, 7));
}

// A message is checked in full before anything is applied, and the reason comes back in the
// outcome's problem together with the opcode.
TEST_F(MapHandlers, MalformedMapOpsAreRefusedBeforeAnyChange) {
    struct Case {
        const char* name;
        std::function<IncomingOp()> make;
        std::string problem;
    };
    const Case cases[] = {
        {"bad direction code",
         [] {
             auto r = new_record(50);
             r->direction = 8;
             return op_of(Codes::ADD_THING, Position(1, 1, 7), creature_thing(std::move(r)));
         },
         "opcode 0x6A: creature 50: direction code 8 out of range"},
        {"skull code in a tile",
         [this] {
             auto r = new_record(51);
             // The bad record follows a valid item, so a handler that applied things while
             // checking them would already have changed the tile.
             r->skull = -1;
             std::vector<WireThing> list;
             list.push_back(item_thing(100));
             list.push_back(creature_thing(std::move(r)));
             return op_of(Codes::UPDATE_TILE, Position(1, 1, 7), std::move(list));
         },
         "opcode 0x69: creature 51: skull code -1 out of range"},
        {"area floors without offsets",
         [] {
             MapAreaPtr a = area(0, 0, 19, 15, 7);
             // One floor is left with no offset, and the two lists have to match in length.
             a->offsets.clear();
             return op_of(Codes::MAP, Position(9, 7, 7), std::move(a));
         },
         "opcode 0x64: map area 19x15 on 1 floors is malformed"},
        {"area tile off the map",
         [this] {
             MapAreaPtr a = area(0, 0, 19, 15, 7);
             // Column and row lie inside the area; only floor 20 is off the map.
             add_ready(*a, {1, 1, 20}, {100});
             return op_of(Codes::MAP, Position(9, 7, 7), std::move(a));
         },
         "opcode 0x64: map area tile (1, 1, 20) is off the map"},
        {"no area", [] { return op_of(Codes::MAP, Position(9, 7, 7), MapAreaPtr()); },
         "opcode 0x64: map area missing"},
        {"empty thing", [] { return op_of(Codes::ADD_THING, Position(1, 1, 7), WireThing()); },
         "opcode 0x6A: thing missing"},
    };
    // Most cases aim at this position, so one remaining item of type 140 proves that the tile was
    // neither replaced nor added to.
    state.map.add_thing({1, 1, 7}, item(140));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(apply(c.make()).problem, c.problem);
        EXPECT_EQ(stack_types({1, 1, 7}), std::vector<int>{140});
        // Shows that the refused map messages stopped before the first position was set.
        EXPECT_FALSE(state.player.has_position);
    }
}

}  // namespace
