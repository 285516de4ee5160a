// Applying whole messages: the outcome, the revision, refusals, and listeners that drop the
// parser while it applies.

#include <set>
#include <thread>

#include "engine/os.h"

#include "parser_fixture.h"

namespace {

using Parser = ParserTest;

// The loop covers the whole range of one byte, so a handler for an unlisted code fails as surely
// as a listed code without one. The fixed count adds what the loop can't see: an opcode put into
// both the list and the table would pass the loop, but needs 59 raised.
TEST_F(Parser, TableHoldsEveryOpcodeTheReaderYieldsAndNoOther) {
    EXPECT_EQ(parser->handler_count(), 59);
    const std::set<int> listed(Codes::OPCODES.begin(), Codes::OPCODES.end());
    for (int code = 0; code < 256; code++) {
        // The game-master code is listed, since the reader knows it, yet must have no handler.
        const bool expected = listed.count(code) > 0 && code != Codes::GAMEMASTER_ACTIONS;
        EXPECT_EQ(parser->handles(code), expected) << code;
    }
}

// One row: the decoded message given to the parser, then what apply must return and how far the
// revision moves.
struct MessageCase {
    const char* name;
    std::vector<int> ops;  // opcodes of ops without fields, or the fixed ops below
    // Becomes Decoded::problem: the ops read before the failure are still applied.
    std::string reader_problem;
    // Becomes Decoded::discarded: when set, none of the ops may be applied.
    std::string discarded;
    int pings;
    bool server_error;
    std::string problem;
    // Counts messages that applied something, not ops: two pings and an error still make 1.
    int revision_step;
};

// The discarded row carries a ping but expects 0 pings and no step, which shows that discarding
// wins over ops already decoded. The two failed rows differ only in whether ops came before the
// failure: two pings give a step of 1, none gives 0.
TEST_F(Parser, OutcomesAndRevisionOfWholeMessages) {
    const MessageCase cases[] = {
        {"one ping", {Codes::PING}, "", "", 1, false, "", 1},
        {"two pings and an error",
         {Codes::PING, Codes::ERROR, Codes::PING},
         "",
         "",
         2,
         true,
         "",
         1},
        {"discarded",
         {Codes::PING},
         "",
         "bad padding",
         0,
         false,
         "message discarded: bad padding",
         0},
        {"third part failed",
         {Codes::PING, Codes::PING},
         "opcode 0x1E: too short",
         "",
         2,
         false,
         "opcode 0x1E: too short",
         1},
        {"first part failed",
         {},
         "opcode 0x64: too short",
         "",
         0,
         false,
         "opcode 0x64: too short",
         0},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReferenceMessageReader::Decoded decoded;
        for (int code : c.ops) {
            // An error op without its text would be refused and end the message there, so the
            // second ping of that row would be lost.
            decoded.ops.push_back(code == Codes::ERROR ? op_of(code, std::string("Go away"))
                                                       : op_of(code));
        }
        decoded.problem = c.reader_problem;
        decoded.discarded = c.discarded;
        // All rows run on the same model, so only the difference in revision means anything.
        const int64_t before = state.revision;
        const Outcome outcome = parser->apply(std::move(decoded));
        EXPECT_EQ(outcome.pings, c.pings);
        EXPECT_EQ(outcome.has_server_error, c.server_error);
        EXPECT_EQ(outcome.server_error, c.server_error ? "Go away" : "");
        EXPECT_EQ(outcome.problem, c.problem);
        EXPECT_FALSE(outcome.entered_world || outcome.teleported || outcome.stop_walk ||
                     outcome.cancel_attack || outcome.has_waiting_list);
        EXPECT_EQ(state.revision - before, c.revision_step);
    }
}

// Repeated ops in one message overwrite each other: of two errors the text "last" stays, and of
// two waiting lists the second one's message and its 12 seconds.
TEST_F(Parser, EnterWorldErrorAndWaitingListFillTheOutcome) {
    const Outcome outcome =
        apply(op_of(Codes::ENTER_WORLD, n(0x10000005), n(40), true),
              op_of(Codes::WAITING_LIST, std::string("Full"), n(9)),
              op_of(Codes::ERROR, std::string("first")), op_of(Codes::ERROR, std::string("last")),
              op_of(Codes::WAITING_LIST, std::string("Still full"), n(12)));
    EXPECT_TRUE(outcome.entered_world);
    EXPECT_EQ(state.player.id, 0x10000005u);
    EXPECT_EQ(state.server_beat, 40);
    EXPECT_TRUE(state.player.can_report_bugs);
    EXPECT_TRUE(outcome.has_server_error);
    EXPECT_EQ(outcome.server_error, "last");
    EXPECT_TRUE(outcome.has_waiting_list);
    EXPECT_EQ(outcome.waiting_message, "Still full");
    EXPECT_EQ(outcome.waiting_seconds, 12);
}

TEST_F(Parser, ServerBeatOfZeroIsRefusedAndTheOldBeatKept) {
    // Must exist before the message is applied, or the refusal would be logged unseen.
    engine::LogCapture log;
    const Outcome outcome = apply(op_of(Codes::ENTER_WORLD, n(7), n(0), false));
    // Only the beat is refused. The op itself still counts, so the player enters the world with
    // the 50 ms the model already had.
    EXPECT_TRUE(outcome.entered_world);
    EXPECT_EQ(state.server_beat, 50);
    EXPECT_EQ(log.errors(), std::vector<std::string>{
                                "Reference game: server beat of 0 ms refused; keeping 50 ms"});
}

// Each bad op sits between two pings. The first ping must count and the second must not, so a
// refusal keeps what was applied before it and stops everything after it.
TEST_F(Parser, MalformedOpDropsTheRestOfTheMessage) {
    struct Case {
        const char* name;
        IncomingOp bad;
        std::string problem;
    };
    // The numeric rows sit just outside their ranges: 1 << 32 is 4294967296, one more than 32 bits
    // hold, and 256 is one more than 8 bits hold. A field of the wrong type and a null record are
    // both reported as missing, like an absent field. Opcode 77 is printed in hex as 0x4D.
    Case cases[] = {
        {"id beyond 32 bits", op_of(Codes::CREATURE_HEALTH, n(int64_t(1) << 32), n(5)),
         "opcode 0x8C: creature id 4294967296 does not fit 32 bits"},
        {"negative value", op_of(Codes::CREATURE_SPEED, n(1), n(-1)),
         "opcode 0x8F: speed -1 does not fit 16 bits"},
        {"u8 overflow", op_of(Codes::WORLD_LIGHT, n(256), n(1)),
         "opcode 0x82: light intensity 256 does not fit 8 bits"},
        {"missing field", op_of(Codes::ERROR), "opcode 0x14: error text missing"},
        {"wrong field type", op_of(Codes::CLOSE_CONTAINER, std::string("3")),
         "opcode 0x6F: container id missing"},
        {"empty record", op_of(Codes::STATS, StatsPtr()), "opcode 0xA0: stats missing"},
        {"position off the map", op_of(Codes::MAGIC_EFFECT, Position(1, 2, 16), n(1)),
         "opcode 0x83: effect position (1, 2, 16) is off the map"},
        {"unknown opcode", op_of(77), "opcode 0x4D has no handler"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<IncomingOp> ops;
        ops.push_back(op_of(Codes::PING));
        ops.push_back(std::move(c.bad));
        ops.push_back(op_of(Codes::PING));
        const int64_t before = state.revision;
        // The reader's own problem is passed in too, and the refused op's problem must replace it
        // in the outcome.
        const Outcome outcome = apply_list(std::move(ops), "later problem");
        EXPECT_EQ(outcome.pings, 1);
        EXPECT_EQ(outcome.problem, c.problem);
        EXPECT_EQ(state.revision, before + 1);
        // Matters for the light row: the refused intensity must not reach the model, not even cut
        // down to 8 bits.
        EXPECT_EQ(state.world_light_intensity, 0);
    }
    // A refused first op applies nothing, so the revision stays.
    const int64_t before = state.revision;
    // The first field is valid and only the second is refused. That no rider is stored shows the
    // handler checks both fields before it writes.
    EXPECT_EQ(apply(op_of(Codes::RIDE, n(1), n(-2))).problem,
              "opcode 0xF2: rider id -2 does not fit 32 bits");
    EXPECT_EQ(state.revision, before);
    EXPECT_TRUE(state.riders.empty());
}

TEST_F(Parser, ParseDecodesAPayloadWithItsOwnContext) {
    // A game-master actions part (32 bytes) reaches no handler; the ping after it does.
    std::vector<uint8_t> payload = {uint8_t(Codes::GAMEMASTER_ACTIONS)};
    // One opcode byte and the zeroed action bytes. The length must be exact, or the reader would
    // take the next opcode from the wrong place.
    payload.resize(1 + ReferenceMessageReader::GAMEMASTER_ACTION_COUNT, 0);
    payload.push_back(uint8_t(Codes::PING));
    const int64_t before = state.revision;
    Outcome outcome = parser->parse(payload);
    EXPECT_EQ(outcome.pings, 1);
    EXPECT_EQ(outcome.problem, "");
    EXPECT_EQ(state.revision, before + 1);
    // A row before any map is the reader's problem; the parser's context has no map yet.
    outcome = parser->parse({uint8_t(Codes::MAP_NORTH)});
    // Searches for a part of the text, so the wording around it may change.
    EXPECT_NE(outcome.problem.find("map row before any map"), std::string::npos);
    // Still one step, from the first payload: the second applied nothing.
    EXPECT_EQ(state.revision, before + 1);
}

// The health op notifies the listener, which destroys the parser while its apply is still running.
// The call must then return normally without running the speed op or the ping.
TEST_F(Parser, ListenerThatDropsTheParserEndsTheMessageSafely) {
    place(5, Position(100, 100, 7));
    engine::ScopedConnection drop =
        state.creature_changed.connect([this](const CreaturePtr&) { parser.reset(); });
    const int64_t before = state.revision;
    std::vector<IncomingOp> ops;
    ops.push_back(op_of(Codes::CREATURE_HEALTH, n(5), n(40)));
    ops.push_back(op_of(Codes::CREATURE_SPEED, n(5), n(999)));
    ops.push_back(op_of(Codes::PING));
    ReferenceMessageReader::Decoded decoded;
    decoded.ops = std::move(ops);
    // The listener empties the fixture's pointer during the call. This raw pointer dangles once
    // apply returns and must not be used again.
    ReferenceGameParser* running = parser.get();
    const Outcome outcome = running->apply(std::move(decoded));
    EXPECT_EQ(parser, nullptr);
    // The model belongs to the fixture, not to the parser, so it can still be read here; the
    // health was written before the notification.
    EXPECT_EQ(state.get_creature(5)->health_percent, 40);
    EXPECT_EQ(state.get_creature(5)->speed, 0);  // the later ops never ran
    EXPECT_EQ(outcome.pings, 0);
    // The message counts as one revision even though the parser went away halfway.
    EXPECT_EQ(state.revision, before + 1);
}

#ifndef NDEBUG
TEST_F(Parser, ApplyOffTheMainThreadIsStopped) {
    // Without this the other thread would prove nothing, as the check compares against the main
    // thread.
    ASSERT_TRUE(engine::Os::is_main_thread());
    // The statement runs in a child process, so the stop ends that process and not the test run;
    // the text is matched against its error output.
    EXPECT_DEATH(
        {
            std::thread other([this] { parser->apply({}); });
            other.join();
        },
        "the model is written on the main thread only");
}
#endif

}  // namespace
