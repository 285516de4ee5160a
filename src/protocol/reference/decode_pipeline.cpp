#include "protocol/reference/decode_pipeline.h"

#include <utility>

ReferenceMessagePipeline::ReferenceMessagePipeline(GameState& state, const ItemCatalog& catalog,
                                                   engine::WorkerPool& pool,
                                                   const ReferenceGameParser::Setup& setup)
    : _catalog(catalog),
      _pool(pool),
      _parser(std::make_unique<ReferenceGameParser>(state, catalog, setup)) {
}

ReferenceMessagePipeline::~ReferenceMessagePipeline() {
    *_alive = false;
    clear();
}

void ReferenceMessagePipeline::set_key(const Xtea::Key& key) {
    _key = key;
}

int ReferenceMessagePipeline::pending() const {
    return int(_waiting.size()) + (_batch ? int(_batch->bodies.size()) : 0);
}

void ReferenceMessagePipeline::push(std::vector<uint8_t> body) {
    if (pending() == 0 && body.size() <= SMALL_MESSAGE_BYTES) {
        _apply(ReferenceMessageReader::read_sealed(body, _key, _catalog, _context), false);
        return;
    }
    _waiting.push_back(std::move(body));
    if (_batch) return;
    _start_batch();
    // One wake-up for the batch and for what earlier messages left to let go.
    _pool.announce();
}

bool ReferenceMessagePipeline::_start_batch() {
    if (_waiting.empty()) return false;
    std::vector<std::vector<uint8_t>> bodies;
    bodies.swap(_waiting);
    _batch = std::make_unique<Batch>(std::move(bodies), _key, _catalog, _context.copy());
    Batch* batch = _batch.get();  // lives until its task has said it is done with it
    _batch_done->store(false, std::memory_order_relaxed);
    _batch_task = _pool.add_unannounced([batch, done = _batch_done] {
        batch->run();
        done->store(true, std::memory_order_release);
    });
    return true;
}

void ReferenceMessagePipeline::drain(bool wait) {
    // What an earlier drain left to let go is woken for now, unless a push woke for it already;
    // what this drain leaves waits for the next push or drain, so that a message costs one
    // wake-up.
    _pool.announce();
    _drain(wait);
}

void ReferenceMessagePipeline::_drain(bool wait) {
    _reap_releases(wait);
    if (!wait && (!_batch || !_batch_done->load(std::memory_order_acquire))) return;  // a poll
    const std::shared_ptr<bool> alive = _alive;
    const uint64_t generation = _generation;
    while (_batch) {
        if (!_batch_done->load(std::memory_order_acquire)) {
            if (!wait) return;
            _pool.wait(_batch_task);
        }
        _batch_task = NO_TASK;
        std::unique_ptr<Batch> batch = std::move(_batch);
        _context = batch->context;
        for (ReferenceMessageReader::Decoded& decoded : batch->decoded) {
            if (!_apply(std::move(decoded), true)) return;  // destroyed by a listener
            if (_generation != generation) return;          // cleared by a listener: drop the rest
        }
        if (!*alive) return;
        // Only a new batch is woken for: what applying left to let go waits for the next push
        // or drain, so that a message costs one wake-up.
        if (_start_batch()) _pool.announce();
    }
}

bool ReferenceMessagePipeline::_apply(ReferenceMessageReader::Decoded decoded, bool large) {
    const std::shared_ptr<bool> alive = _alive;
    Outcome outcome = _parser->apply(std::move(decoded));
    if (!*alive) return false;  // a model listener dropped the pipeline
    // A large message leaves thousands of records behind (a map's emptied tile entries):
    // freeing them is work for a worker, as is letting go of the tiles that left the model.
    // Both go in one task: each task costs the main thread a queue entry under the pool's lock.
    const bool remains = large && !decoded.ops.empty();
    if (remains && !outcome.left_the_model.empty()) {
        _release(std::make_pair(std::move(decoded), std::move(outcome.left_the_model)));
    } else if (remains) {
        _release(std::move(decoded));
    } else if (!outcome.left_the_model.empty()) {
        _release(std::move(outcome.left_the_model));
    }
    outcome.left_the_model = {};
    message_applied.emit(outcome);
    return *alive;
}

template <typename Held>
void ReferenceMessagePipeline::_release(Held held) {
    auto kept = std::make_shared<Held>(std::move(held));
    _releases_left->fetch_add(1, std::memory_order_relaxed);
    // Announced with the next batch or at the next drain: a wake-up of its own costs the main
    // thread far more than letting the records go does. The task holds the only reference: had this
    // frame kept one, a worker that ran the task at once would leave the freeing to the main thread
    // after all.
    _releases.push_back(
        _pool.add_unannounced([kept = std::move(kept), left = _releases_left]() mutable {
            kept.reset();
            left->fetch_sub(1, std::memory_order_release);
        }));
}

void ReferenceMessagePipeline::_reap_releases(bool wait) {
    if (_releases.empty()) return;
    if (wait) {
        for (engine::WorkerPool::TaskId id : _releases) _pool.wait(id);
    } else if (_releases_left->load(std::memory_order_acquire) != 0) {
        return;  // looked at again at the next drain
    }
    _releases.clear();
}

void ReferenceMessagePipeline::clear() {
    if (_batch) _pool.wait(_batch_task);
    _batch.reset();
    _batch_task = NO_TASK;
    _waiting.clear();
    _generation++;
    _pool.announce();
    _reap_releases(true);
}
