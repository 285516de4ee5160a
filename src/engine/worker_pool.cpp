#include "engine/worker_pool.h"

#include <algorithm>

namespace engine {

WorkerPool::WorkerPool(int threads) {
    if (threads <= 0) {
        int cores = int(std::thread::hardware_concurrency());
        threads = std::max(1, cores - 1);
    }
    _threads.reserve(size_t(threads));
    for (int i = 0; i < threads; i++) _threads.emplace_back([this] { worker_loop(); });
}

WorkerPool::WorkerPool(SyncTag) : _sync(true) {
}

WorkerPool* WorkerPool::synchronous() {
    static WorkerPool pool{SyncTag{}};
    return &pool;
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (std::thread& t : _threads) t.join();
}

WorkerPool::TaskId WorkerPool::add(Task task) {
    return _enqueue(std::move(task), true);
}

WorkerPool::TaskId WorkerPool::add_unannounced(Task task) {
    return _enqueue(std::move(task), false);
}

WorkerPool::TaskId WorkerPool::_enqueue(Task task, bool wake) {
    TaskId id = 0;
    if (_sync) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            id = _next_id++;
        }
        task();
        return id;
    }
    std::unique_lock<std::mutex> lock(_mutex);
    id = _next_id++;
    _pending.insert(id);
    _queue.emplace_back(id, std::move(task));
    _unannounced++;
    if (wake) _announce_locked(lock);
    return id;
}

void WorkerPool::announce() {
    // Read unlocked: a task queued unannounced meanwhile is seen to by whoever comes next.
    if (_unannounced.load(std::memory_order_relaxed) == 0) return;
    std::unique_lock<std::mutex> lock(_mutex);
    _announce_locked(lock);
}

void WorkerPool::_announce_locked(std::unique_lock<std::mutex>& lock) {
    // One wake-up per queued task, no more than there are workers asleep: workers that are awake
    // look at the queue again before they sleep, so they take their share without a call.
    const int wanted = std::min(int(_queue.size()), _sleeping);
    const bool everyone = wanted >= int(_threads.size());
    _unannounced = 0;
    lock.unlock();
    if (wanted <= 0) return;
    if (everyone) {
        _wake.notify_all();  // one call wakes them all
        return;
    }
    for (int i = 0; i < wanted; i++) _wake.notify_one();
}

bool WorkerPool::is_complete(TaskId id) const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _pending.count(id) == 0;
}

void WorkerPool::wait(TaskId id) {
    std::unique_lock<std::mutex> lock(_mutex);
    if (_pending.count(id) == 0) return;
    if (_unannounced > 0) {
        _announce_locked(lock);  // the task may be among the unannounced ones
        lock.lock();
    }
    _done.wait(lock, [&] { return _pending.count(id) == 0; });
}

void WorkerPool::wait_all() {
    std::unique_lock<std::mutex> lock(_mutex);
    if (_unannounced > 0) {
        _announce_locked(lock);
        lock.lock();
    }
    _done.wait(lock, [&] { return _pending.empty(); });
}

void WorkerPool::post_to_main(Task call) {
    std::lock_guard<std::mutex> lock(_posts_mutex);
    _posts.push_back(std::move(call));
}

int WorkerPool::run_main_posts() {
    std::vector<Task> now;
    {
        std::lock_guard<std::mutex> lock(_posts_mutex);
        now.swap(_posts);
    }
    for (Task& t : now) t();
    return int(now.size());
}

void WorkerPool::worker_loop() {
    for (;;) {
        std::pair<TaskId, Task> job;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            if (!_stopping && _queue.empty()) {
                _sleeping++;
                _wake.wait(lock, [&] { return _stopping || !_queue.empty(); });
                _sleeping--;
            }
            if (_queue.empty()) return;  // stopping with nothing left
            job = std::move(_queue.front());
            _queue.pop_front();
        }
        job.second();
        job.second = nullptr;  // release what the task held before it counts as done
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _pending.erase(job.first);
        }
        _done.notify_all();
    }
}

}  // namespace engine
