// The decode pipeline: what is applied at once and what waits, arrival order across batches,
// clearing from a listener, and tiles let go on workers; with the synchronous pool and a real one.

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "../../e2e/game_fixture.h"
#include "protocol/reference/decode_pipeline.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A text message whose whole body is `size` bytes (at least 4); its text says `tag`.
Bytes text_body(size_t size, char tag) {
    Bytes b = {180, 19, uint8_t(size - 4), uint8_t((size - 4) >> 8)};
    b.resize(size, uint8_t(tag));
    return b;
}

// Holds the pool's only worker until released, so that a batch stays running.
class Blocker {
public:
    explicit Blocker(engine::WorkerPool& pool) {
        std::shared_future<void> gate = _gate.get_future().share();
        _task = pool.add([gate] { gate.wait(); });
    }
    void release() { _gate.set_value(); }

private:
    std::promise<void> _gate;
    engine::WorkerPool::TaskId _task = 0;
};

class PipelineTest : public ::testing::TestWithParam<bool> {  // true: a real pool
protected:
    PipelineTest()
        : _real(GetParam() ? std::make_unique<engine::WorkerPool>(1) : nullptr),
          pool(_real ? *_real : *engine::WorkerPool::synchronous()),
          pipeline(std::make_unique<ReferenceMessagePipeline>(
              state, *game_fixture::Tables::get().catalog, pool)) {
        pipeline->message_applied.connect([this](const ReferenceMessagePipeline::Outcome& o) {
            applied.push_back(state.messages.empty() ? '-' : state.messages.back().text[0]);
            problems.push_back(o.problem);
            tiles_seen.push_back(o.left_the_model.size());
        });
    }

    std::unique_ptr<engine::WorkerPool> _real;
    engine::WorkerPool& pool;
    GameState state;
    std::unique_ptr<ReferenceMessagePipeline> pipeline;
    std::string applied;  // the tag of each applied message, in order
    std::vector<std::string> problems;
    std::vector<size_t> tiles_seen;
};

TEST_P(PipelineTest, SmallBodiesApplyInsidePushLargeOnesAtDrain) {
    pipeline->push(text_body(256, 'a'));
    EXPECT_EQ(applied, "a");
    pipeline->push(text_body(257, 'b'));
    EXPECT_EQ(applied, "a");
    EXPECT_EQ(pipeline->pending(), 1);
    pipeline->drain(true);
    EXPECT_EQ(applied, "ab");
    EXPECT_EQ(pipeline->pending(), 0);
    EXPECT_EQ(problems, (std::vector<std::string>{"", ""}));
}

TEST_P(PipelineTest, ApplicationFollowsArrivalAcrossBatches) {
    std::unique_ptr<Blocker> blocker;
    if (GetParam()) blocker = std::make_unique<Blocker>(pool);
    pipeline->push(text_body(400, 'a'));  // a batch of its own
    pipeline->push(text_body(10, 'b'));   // small, but waits behind it
    pipeline->push(text_body(300, 'c'));
    EXPECT_EQ(pipeline->pending(), 3);
    if (blocker) {
        pipeline->drain();  // the batch is still held: nothing is applied
        EXPECT_EQ(applied, "");
        blocker->release();
    }
    pipeline->drain(true);
    EXPECT_EQ(applied, "abc");
    EXPECT_EQ(pipeline->pending(), 0);
    pipeline->push(text_body(5, 'd'));  // idle again: at once
    EXPECT_EQ(applied, "abcd");
}

TEST_P(PipelineTest, AListenerThatClearsStopsTheRestOfTheBatch) {
    std::unique_ptr<Blocker> blocker;
    if (GetParam()) blocker = std::make_unique<Blocker>(pool);
    pipeline->push(text_body(400, 'a'));
    pipeline->push(text_body(400, 'b'));
    pipeline->push(text_body(400, 'c'));
    pipeline->message_applied.connect([this](const ReferenceMessagePipeline::Outcome&) {
        if (applied == "ab") pipeline->clear();
    });
    if (blocker) blocker->release();
    pipeline->drain(true);
    EXPECT_EQ(applied, "ab");
    EXPECT_EQ(pipeline->pending(), 0);
}

TEST_P(PipelineTest, AListenerMayDestroyThePipeline) {
    pipeline->push(text_body(400, 'a'));
    pipeline->push(text_body(400, 'b'));
    pipeline->message_applied.connect(
        [this](const ReferenceMessagePipeline::Outcome&) { pipeline.reset(); });
    pipeline->drain(true);  // returns without touching the destroyed pipeline
    EXPECT_EQ(applied, "a");
    EXPECT_EQ(pipeline, nullptr);
}

TEST_P(PipelineTest, TilesThatLeftTheModelAndTheRemainsOfLargeMessagesAreLetGoOnWorkers) {
    auto& t = game_fixture::Tables::get();
    GameWorld world;
    ASSERT_TRUE(world.load(std::string(GAME_SOURCE_DIR) + "/" + GameWorld::DEFAULT_PATH, nullptr));
    GameServer server(*t.private_key, *t.catalog, world);
    pipeline->push(server.map_message(Position(1010, 1010, 7)));
    pipeline->drain(true);
    const std::weak_ptr<Tile> first = state.map.get_tile(Position(1010, 1010, 7));
    ASSERT_FALSE(first.expired());
    pipeline->push(server.map_message(Position(1004, 1004, 8)));  // overlaps the view
    pipeline->push(server.map_message(Position(1010, 1010, 7)));  // and back
    pipeline->drain(true);
    ASSERT_EQ(problems, (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(tiles_seen, (std::vector<size_t>{0, 0, 0}));  // listeners never see the list
    // A task for what each of the two left behind, the second's also taking the tiles it
    // replaced where the described-before record held one already; the rest are the record's own.
    EXPECT_EQ(pipeline->running_releases(), 2);
    EXPECT_FALSE(first.expired());
    EXPECT_FALSE(state.map.take_described_changes().empty());  // as a frame does
    EXPECT_FALSE(first.expired());                             // not let go on the main thread
    pipeline->push(server.map_message(Position(1004, 1004, 8)));
    pipeline->drain(true);  // the record's tiles go with this view's, in one task
    EXPECT_EQ(pipeline->running_releases(), 1);
    pipeline->push(text_body(10, 'x'));  // a small message is let go where it was applied
    EXPECT_EQ(pipeline->running_releases(), 1);
    pipeline->drain(true);
    EXPECT_EQ(pipeline->running_releases(), 0);
    EXPECT_TRUE(first.expired());
}

TEST_P(PipelineTest, ABodyThatDoesNotOpenIsAProblem) {
    pipeline->set_key({1, 2, 3, 4});
    pipeline->push(Bytes(12, 0x5A));
    pipeline->drain(true);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("message discarded: ", 0), 0u) << problems[0];
}

std::string pool_name(const ::testing::TestParamInfo<bool>& param) {
    return param.param ? "Threads" : "Inline";
}
INSTANTIATE_TEST_SUITE_P(Pools, PipelineTest, ::testing::Values(false, true), pool_name);

}  // namespace
