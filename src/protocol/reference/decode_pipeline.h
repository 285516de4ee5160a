#pragma once
// Carries every game-server message of one connection from the transport to the model: a small
// body with nothing ahead of it is opened, decoded and applied at once; the rest are decoded on
// the worker pool, one batch at a time, and applied on the main thread in arrival order. Tiles
// that left the model, and what applying leaves of each decoded message, are let go on worker
// tasks, woken with the next batch or at the next drain, so that a message costs one wake-up. The
// main thread's polls read flags that the tasks set and take none of the pool's locks. Listeners of
// message_applied may clear or destroy the pipeline: nothing of it is touched after an emit that
// did so.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "content/item_catalog.h"
#include "engine/signal.h"
#include "engine/worker_pool.h"
#include "model/game_state.h"
#include "net/xtea.h"
#include "protocol/reference/message_reader.h"
#include "protocol/reference/reference_game_parser.h"

class ReferenceMessagePipeline {
public:
    using Outcome = ReferenceGameParser::Outcome;
    static constexpr size_t SMALL_MESSAGE_BYTES = 256;
    static constexpr engine::WorkerPool::TaskId NO_TASK = -1;

    // The model and the catalog must outlive the pipeline; so must the pool.
    ReferenceMessagePipeline(GameState& state, const ItemCatalog& catalog, engine::WorkerPool& pool,
                             const ReferenceGameParser::Setup& setup = {});
    ~ReferenceMessagePipeline();  // waits for its running tasks
    ReferenceMessagePipeline(const ReferenceMessagePipeline&) = delete;
    ReferenceMessagePipeline& operator=(const ReferenceMessagePipeline&) = delete;

    engine::Signal<const Outcome&> message_applied;  // once per applied message, main thread

    void set_key(const Xtea::Key& key);    // bodies decoded from now on are opened with it
    void push(std::vector<uint8_t> body);  // applied inside when small and nothing is pending
    void drain(bool wait = false);  // applies finished batches; all pushed bodies when waiting
    int pending() const;            // bodies in the running batch plus those waiting
    void clear();                   // forgets what is unapplied; waits for every task
    int running_releases() const { return int(_releases.size()); }  // not yet seen finished

private:
    using Batch = ReferenceMessageReader::Batch;

    bool _start_batch();  // false when nothing waits
    void _drain(bool wait);
    void _reap_releases(bool wait);
    template <typename Held>
    void _release(Held held);  // lets `held` go on a worker
    // Applies one decoded message and announces it; false when the pipeline died meanwhile. A
    // large message's remains are let go on a worker.
    bool _apply(ReferenceMessageReader::Decoded decoded, bool large);

    const ItemCatalog& _catalog;
    engine::WorkerPool& _pool;
    std::unique_ptr<ReferenceGameParser> _parser;
    Xtea::Key _key;
    ReferenceMessageReader::DecodeContext _context;
    std::unique_ptr<Batch> _batch;
    engine::WorkerPool::TaskId _batch_task = NO_TASK;
    // Set by the batch's task once it no longer touches the batch.
    std::shared_ptr<std::atomic<bool>> _batch_done = std::make_shared<std::atomic<bool>>(false);
    // Release tasks queued and not yet finished; their ids are kept for waiting.
    std::shared_ptr<std::atomic<int>> _releases_left = std::make_shared<std::atomic<int>>(0);
    std::vector<std::vector<uint8_t>> _waiting;
    uint64_t _generation = 0;
    std::vector<engine::WorkerPool::TaskId> _releases;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);  // false once destroyed
};
