#include "actions/auto_walk_action.h"

#include <chrono>
#include <thread>

#include "action_fixture.h"
#include "actions/walk_action.h"

namespace {

using Status = PathSearch::Status;

struct AutoWorld : ActionWorld {
    AutoWorld(engine::WorkerPool& pool = *engine::WorkerPool::synchronous())
        : auto_walk(state, protocol, pool) {
        auto_walk.failed.connect([this](Status s) { failures.push_back(s); });
        auto_walk.walking.connect([this] { walking++; });
    }
    PlayerWalk& walk() { return state.player.walk; }
    AutoWalkAction auto_walk;
    std::vector<Status> failures;
    int walking = 0;
};

TEST(AutoWalk, SendsThePathAndShowsTheFirstStepFromRest) {
    AutoWorld w;
    w.auto_walk.walk_to({103, 100, 7}, 1000);
    EXPECT_TRUE(w.walk().is_locked(1249));  // a fresh request locks walking
    EXPECT_TRUE(w.walk().is_auto_walking());
    w.auto_walk.update(1000);
    EXPECT_EQ(w.protocol.take(), (std::vector<std::string>{"auto_walk 3 EAST EAST EAST"}));
    EXPECT_EQ(w.walk().predicted, (std::vector<Position>{{101, 100, 7}}));
    EXPECT_EQ(w.walking, 1);
    // The server's first step confirms the shown one; the next ones are server steps.
    w.walk().server_step(HOME, {101, 100, 7}, 1100);
    EXPECT_FALSE(w.walk().is_predicting());
    EXPECT_TRUE(w.walk().is_auto_walking());
}

TEST(AutoWalk, FirstStepIsNotShownWhilePredictionsAreOutstanding) {
    AutoWorld w;
    w.walk().pre_walk(w.state, {100, 101, 7}, 0);  // a key step the server has not confirmed
    w.auto_walk.walk_to({103, 101, 7}, 800);
    w.auto_walk.update(800);
    EXPECT_EQ(w.protocol.take(), (std::vector<std::string>{"auto_walk 3 EAST EAST EAST"}));
    EXPECT_EQ(w.walk().predicted, (std::vector<Position>{{100, 101, 7}}));
}

TEST(AutoWalk, RequestsThatStartNothing) {
    {
        AutoWorld w;  // the own tile stops a running auto-walk
        w.walk().start_auto_walk({104, 100, 7});
        w.auto_walk.walk_to(HOME, 0);
        EXPECT_FALSE(w.walk().is_auto_walking());
        EXPECT_EQ(w.auto_walk.searches_started(), 0);
    }
    {
        AutoWorld w;  // riding: nothing at all
        w.state.riders[9] = ActionWorld::OWN_ID;
        w.walk().start_auto_walk({104, 100, 7});
        w.auto_walk.walk_to({103, 100, 7}, 0);
        EXPECT_TRUE(w.walk().is_auto_walking());
        EXPECT_FALSE(w.walk().is_locked(0));
        EXPECT_EQ(w.auto_walk.searches_started(), 0);
    }
    {
        AutoWorld w;  // dead: nothing is sent, the auto-walk stays under way
        w.auto_walk.walk_to({103, 100, 7}, 0);
        w.own->health_percent = 0;
        w.auto_walk.update(0);
        EXPECT_TRUE(w.protocol.calls.empty());
        EXPECT_TRUE(w.walk().is_auto_walking());
    }
}

TEST(AutoWalk, LongPathsAreCutAndUnknownTilesEndThePath) {
    AutoWorld w;
    for (int x = 108; x <= 320; x++) w.put({x, 100, 7}, w.item(ActionTypes::GROUND));
    w.auto_walk.walk_to({320, 100, 7}, 0);
    w.auto_walk.update(0);
    ASSERT_EQ(w.protocol.paths.size(), 1u);
    EXPECT_EQ(w.protocol.paths[0].size(), size_t(AutoWalkAction::MAX_PATH));

    AutoWorld far;  // beyond the known field the path ends at its last known tile
    far.auto_walk.walk_to({130, 100, 7}, 0);
    far.auto_walk.update(0);
    ASSERT_EQ(far.protocol.paths.size(), 1u);
    EXPECT_EQ(far.protocol.paths[0].size(), 7u);
}

TEST(AutoWalk, OnlyTheNewestSearchIsActedOn) {
    AutoWorld w;
    w.auto_walk.walk_to({103, 100, 7}, 0);
    w.auto_walk.walk_to({100, 103, 7}, 10);  // the first search is stale now
    w.auto_walk.update(20);
    EXPECT_EQ(w.protocol.take(), (std::vector<std::string>{"auto_walk 3 SOUTH SOUTH SOUTH"}));
    EXPECT_EQ(w.auto_walk.searches_started(), 2);

    AutoWorld same;  // a second click on the same tile takes no second snapshot
    same.auto_walk.walk_to({103, 100, 7}, 0);
    same.auto_walk.walk_to({103, 100, 7}, 10);
    same.auto_walk.update(20);
    EXPECT_EQ(same.protocol.calls.size(), 1u);
    EXPECT_EQ(same.auto_walk.searches_started(), 1);
}

TEST(AutoWalk, FailuresAndRetriesOnATimeline) {
    AutoWorld fresh;  // a fresh request whose search fails fails at once
    fresh.put({103, 100, 7}, fresh.item(ActionTypes::WALL));
    fresh.auto_walk.walk_to({103, 100, 7}, 0);
    fresh.auto_walk.update(0);
    EXPECT_EQ(fresh.failures, (std::vector<Status>{Status::NO_WAY}));
    EXPECT_FALSE(fresh.walk().is_auto_walking());

    AutoWorld w;
    w.auto_walk.walk_to({103, 100, 7}, 0);
    w.auto_walk.update(0);
    w.put({103, 100, 7}, w.item(ActionTypes::WALL));
    EXPECT_EQ(w.walk().cancel(1000), PlayerWalk::Refusal::RETRY);  // retry due at 1200
    // Frames every 10 ms; a synchronous search is read on the frame after it started. Each
    // failing retry search waits 200 + count x 100 ms and uses up one retry.
    std::vector<int64_t> started;
    int64_t failed_at = -1;
    for (int64_t now = 1000; now <= 5000; now += 10) {
        const int64_t before = w.auto_walk.searches_started();
        w.auto_walk.update(now);
        if (w.auto_walk.searches_started() != before) started.push_back(now);
        if (failed_at < 0 && !w.failures.empty()) failed_at = now;
    }
    EXPECT_EQ(started, (std::vector<int64_t>{1200, 1510, 1920, 2430}));
    EXPECT_EQ(failed_at, 2440);
    EXPECT_EQ(w.failures, (std::vector<Status>{Status::NO_WAY}));
    EXPECT_FALSE(w.walk().is_locked(1250));  // retries do not lock beyond the refusal's 250 ms
    EXPECT_EQ(w.protocol.calls.size(), 1u);
}

TEST(AutoWalk, RunsOnARealPool) {
    engine::WorkerPool pool(2);
    AutoWorld w(pool);
    w.auto_walk.walk_to({106, 104, 7}, 0);
    for (int i = 0; i < 5000 && w.auto_walk.is_searching(); i++) {
        w.auto_walk.update(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(w.protocol.paths.size(), 1u);
    w.auto_walk.walk_to({93, 93, 7}, 10);
    w.auto_walk.finish();  // waits; nothing is acted on
    w.auto_walk.update(20);
    EXPECT_EQ(w.protocol.paths.size(), 1u);
}

TEST(AutoWalk, WalkKeysRightAfterARequestAreLocked) {
    AutoWorld w;
    WalkAction walk(w.state, w.protocol);
    w.auto_walk.walk_to({103, 100, 7}, 0);
    EXPECT_EQ(walk.walk(Creature::Direction::EAST, 100), WalkAction::Result::LOCKED);
}

}  // namespace
