/*
 * Checks the worker pool through what its callers can observe: task handles, waits, posts to the
 * main thread, and the wake-ups behind quiet and announced tasks. The test thread plays the main
 * thread, so posted work runs when it calls run_main_posts(). Tasks capture locals by reference,
 * so each test waits for them, or destroys the pool, before those locals go. Where a wake-up
 * itself is under test, the test waits on its own counter instead of on the pool, whose waits may
 * run queued tasks themselves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/worker_pool.h"

using engine::WorkerPool;

// One task is held on a condition variable while a second runs to its end, which shows that a
// handle reports its own task and not the state of the whole pool.
TEST(WorkerPool, HandlesTellWhenTasksAreDone) {
    WorkerPool pool(2);
    EXPECT_EQ(pool.thread_count(), 2);
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    WorkerPool::TaskId blocked = pool.add([&] {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return release; });
    });
    EXPECT_NE(blocked, 0);
    EXPECT_FALSE(pool.is_complete(blocked));
    std::atomic<int> done{0};
    WorkerPool::TaskId quick = pool.add([&] { done++; });
    EXPECT_NE(quick, blocked);
    pool.wait(quick);
    EXPECT_TRUE(pool.is_complete(quick));
    EXPECT_EQ(done.load(), 1);
    EXPECT_FALSE(pool.is_complete(blocked));
    {
        // The flag changes under the mutex the task waits with; otherwise the change could fall
        // between its check and its sleep, and the wake-up would be lost.
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    pool.wait(blocked);
    EXPECT_TRUE(pool.is_complete(blocked));
    EXPECT_TRUE(pool.is_complete(987654));  // an unknown handle counts as done
}

TEST(WorkerPool, ManyTasksAllRunAndPostsComeBackInOrder) {
    WorkerPool pool(4);
    const int COUNT = 2000;
    std::atomic<int> ran{0};
    // A plain vector is enough: workers just queue the posts, and the pushes happen on this thread
    // inside run_main_posts().
    std::vector<int> results;
    for (int i = 0; i < COUNT; i++) {
        pool.add([&, i] {
            ran++;
            // One task in 100 posts, so 2000 tasks leave 20 posts. Their order is not checked
            // here, as four workers may post in any order.
            if (i % 100 == 0) pool.post_to_main([&results, i] { results.push_back(i); });
        });
    }
    pool.wait_all();
    EXPECT_EQ(ran.load(), COUNT);
    EXPECT_EQ(pool.run_main_posts(), COUNT / 100);
    EXPECT_EQ(results.size(), size_t(COUNT / 100));
    EXPECT_EQ(pool.run_main_posts(), 0);

    // Posts from one thread keep their order; a post made while posts run waits for the next run.
    std::vector<int> order;
    pool.add([&] {
        for (int i = 0; i < 5; i++) pool.post_to_main([&order, i] { order.push_back(i); });
    });
    pool.wait_all();
    // The outer post is the sixth after the five numbers, so the first run returns 6. The inner
    // one is queued during that run and is left for the second, which returns 1 and appends 99.
    pool.post_to_main([&] { pool.post_to_main([&] { order.push_back(99); }); });
    EXPECT_EQ(pool.run_main_posts(), 6);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(pool.run_main_posts(), 1);
    EXPECT_EQ(order.back(), 99);
}

TEST(WorkerPool, DestructionFinishesQueuedTasks) {
    std::atomic<int> ran{0};
    {
        // The block ends the pool before the count is read. The 50 quiet tasks are never
        // announced, yet the destructor must run them too: 50 + 50 = 100.
        WorkerPool pool(1);
        for (int i = 0; i < 50; i++) pool.add([&] { ran++; });
        for (int i = 0; i < 50; i++) pool.add_unannounced([&] { ran++; });
    }
    EXPECT_EQ(ran.load(), 100);
}

// Waits without the pool's help, so only the pool's own wake-ups can get the tasks run.
class Latch {
public:
    void count_down() {
        std::lock_guard<std::mutex> lock(_m);
        _count++;
        _cv.notify_all();
    }
    void wait_for(int count) {
        std::unique_lock<std::mutex> lock(_m);
        // The count is compared with >=, so a waiter that comes after the last count_down()
        // returns at once.
        _cv.wait(lock, [&] { return _count >= count; });
    }

private:
    std::mutex _m;
    std::condition_variable _cv;
    int _count = 0;
};

TEST(WorkerPool, UnannouncedTasksRunOnceAnnouncedOrWithTheNextAdd) {
    WorkerPool pool(2);
    Latch latch;
    // The latch is never reset, so this is a running total: 2 and 4 in the first round, 6 and 8 in
    // the second, 80 after the last.
    int expected = 0;
    for (int round = 0; round < 20; round++) {
        pool.add_unannounced([&] { latch.count_down(); });
        pool.add_unannounced([&] { latch.count_down(); });
        pool.announce();
        expected += 2;
        latch.wait_for(expected);

        pool.add_unannounced([&] { latch.count_down(); });
        // No announce() follows the quiet task above; this add alone must get both of them run.
        pool.add([&] { latch.count_down(); });
        expected += 2;
        latch.wait_for(expected);
    }
    pool.announce();  // with nothing queued it does nothing
    pool.wait_all();
}

// Tasks that can only finish together: one announce must wake a worker for each of them.
TEST(WorkerPool, OneAnnounceWakesAWorkerForEachTask) {
    struct Case {
        int threads;
        int tasks;
    };
    // The cases cover as many tasks as workers and fewer tasks than workers, where some workers
    // may stay asleep.
    for (Case c : {Case{3, 3}, Case{4, 2}, Case{2, 2}, Case{4, 3}}) {
        SCOPED_TRACE(testing::Message() << c.threads << " workers, " << c.tasks << " tasks");
        WorkerPool pool(c.threads);
        for (int round = 0; round < 10; round++) {
            std::atomic<int> arrived{0};
            std::atomic<bool> give_up{false};
            for (int i = 0; i < c.tasks; i++) {
                // Each task holds its worker until all have arrived. With 3 tasks and just two
                // workers awake, arrived would stay at 2 and the check below would fail.
                pool.add_unannounced([&] {
                    arrived++;
                    while (arrived.load() < c.tasks && !give_up.load()) std::this_thread::yield();
                });
            }
            pool.announce();
            // A generous ceiling, so that a fault fails the test instead of hanging it (waiting
            // would announce the rest and hide the fault).
            const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (arrived.load() < c.tasks && std::chrono::steady_clock::now() < ceiling)
                std::this_thread::yield();
            EXPECT_EQ(arrived.load(), c.tasks);
            // Frees tasks still spinning after a failed round, so that wait_all() can return; it
            // must return before arrived and give_up leave scope.
            give_up = true;
            pool.wait_all();
        }
    }
}

// Nothing is announced here: first wait(id), then wait_all(), must get a quiet task run by itself.
TEST(WorkerPool, WaitingForAnUnannouncedTaskRunsIt) {
    WorkerPool pool(1);
    for (int round = 0; round < 20; round++) {
        std::atomic<int> ran{0};
        WorkerPool::TaskId id = pool.add_unannounced([&] { ran++; });
        EXPECT_NE(id, 0);
        pool.wait(id);
        EXPECT_TRUE(pool.is_complete(id));
        pool.add_unannounced([&] { ran++; });
        pool.wait_all();
        EXPECT_EQ(ran.load(), 2);
    }
}

TEST(WorkerPool, SynchronousPoolRunsTasksInsideAdd) {
    WorkerPool* pool = WorkerPool::synchronous();
    EXPECT_TRUE(pool->is_synchronous());
    std::thread::id ran_on;
    bool posted = false;
    WorkerPool::TaskId id = pool->add([&] {
        ran_on = std::this_thread::get_id();
        pool->post_to_main([&] { posted = true; });
    });
    // The task has already run on the calling thread when add() returns, so ran_on can be read
    // without a lock or a wait.
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    EXPECT_TRUE(pool->is_complete(id));
    bool quiet_ran = false;
    WorkerPool::TaskId quiet = pool->add_unannounced([&] { quiet_ran = true; });
    EXPECT_TRUE(quiet_ran);
    EXPECT_TRUE(pool->is_complete(quiet));
    pool->announce();
    pool->wait(id);
    pool->wait_all();
    EXPECT_FALSE(posted);  // posts still wait for the main thread's turn
    EXPECT_EQ(pool->run_main_posts(), 1);
    EXPECT_TRUE(posted);
}
