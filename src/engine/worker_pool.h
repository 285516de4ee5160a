#pragma once
// A pool of worker threads sized to the machine. Tasks get handles that the main thread can ask
// (is_complete) or wait for; a task hands results back to the main thread with post_to_main, and
// the main thread runs those posts once a frame with run_main_posts. add_unannounced queues a task
// without waking a worker, so a burst costs one wake-up (announce); such work is never stranded:
// the next add, announce, wait or the destructor sees to it. A pool made with synchronous() runs
// every task inside add() or add_unannounced(), for tests that want no threads.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <vector>

namespace engine {

class WorkerPool {
public:
    using TaskId = int64_t;
    using Task = std::function<void()>;

    explicit WorkerPool(int threads = 0);  // 0: the machine's cores less one (at least 1)
    static WorkerPool* synchronous();      // a process-wide pool that runs tasks at once
    ~WorkerPool();                         // finishes the queued tasks, then joins
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    TaskId add(Task task);              // queues a task; its handle is never 0
    TaskId add_unannounced(Task task);  // queues a task without waking a worker
    // Wakes a sleeping worker for each task queued unannounced (all of them with one call when
    // the tasks are as many as the workers); takes no lock when nothing was queued.
    void announce();
    bool is_complete(TaskId id) const;  // true once the task has run (or for an unknown id)
    void wait(TaskId id);               // blocks until the task has run
    void wait_all();                    // blocks until every queued task has run
    void post_to_main(Task call);       // any thread: run `call` on the main thread later
    int run_main_posts();               // main thread: runs the posts so far; gives how many
    int thread_count() const { return int(_threads.size()); }
    bool is_synchronous() const { return _sync; }

private:
    struct SyncTag {};
    explicit WorkerPool(SyncTag);
    void worker_loop();
    TaskId _enqueue(Task task, bool wake);
    void _announce_locked(std::unique_lock<std::mutex>& lock);  // unlocks before it wakes

    bool _sync = false;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _done;
    std::deque<std::pair<TaskId, Task>> _queue;
    std::unordered_set<TaskId> _pending;  // queued or running
    TaskId _next_id = 1;
    std::atomic<int> _unannounced = 0;  // tasks queued since the last wake-up; written locked
    bool _stopping = false;
    int _sleeping = 0;  // workers waiting for a wake-up; written locked
    std::vector<std::thread> _threads;

    std::mutex _posts_mutex;
    std::vector<Task> _posts;
};

}  // namespace engine
