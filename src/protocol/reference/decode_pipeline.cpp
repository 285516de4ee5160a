#include "protocol/reference/decode_pipeline.h"

#include <utility>

ReferenceMessagePipeline::ReferenceMessagePipeline(GameState& state, const ItemCatalog& catalog,
                                                   engine::WorkerPool& pool,
                                                   const ReferenceGameParser::Setup& setup)
    : _catalog(catalog),
      _pool(pool),
      _parser(std::make_unique<ReferenceGameParser>(state, catalog, setup)) {}

ReferenceMessagePipeline::~ReferenceMessagePipeline() {
    *_alive = false;
    clear();
}

void ReferenceMessagePipeline::set_key(const Xtea::Key& key) { _key = key; }

int ReferenceMessagePipeline::pending() const {
    return int(_waiting.size()) + (_batch ? int(_batch->bodies.size()) : 0);
}

void ReferenceMessagePipeline::push(std::vector<uint8_t> body) {
    if (pending() == 0 && body.size() <= SMALL_MESSAGE_BYTES) {
        _apply(ReferenceMessageReader::read_sealed(body, _key, _catalog, _context));
        return;
    }
    _waiting.push_back(std::move(body));
    if (!_batch) _start_batch();
}

void ReferenceMessagePipeline::_start_batch() {
    if (_waiting.empty()) return;
    std::vector<std::vector<uint8_t>> bodies;
    bodies.swap(_waiting);
    _batch = std::make_unique<Batch>(std::move(bodies), _key, _catalog, _context.copy());
    Batch* batch = _batch.get();  // lives until its task has been waited for
    _batch_task = _pool.add([batch] { batch->run(); });
}

void ReferenceMessagePipeline::drain(bool wait) {
    engine::WorkerPool& pool = _pool;  // outlives the pipeline, which a listener may destroy
    _drain(wait);
    pool.announce();
}

void ReferenceMessagePipeline::_drain(bool wait) {
    _reap_releases(wait);
    const std::shared_ptr<bool> alive = _alive;
    const uint64_t generation = _generation;
    while (_batch) {
        if (!wait && !_pool.is_complete(_batch_task)) return;
        _pool.wait(_batch_task);
        _batch_task = NO_TASK;
        std::unique_ptr<Batch> batch = std::move(_batch);
        _context = batch->context;
        for (ReferenceMessageReader::Decoded& decoded : batch->decoded) {
            if (!_apply(std::move(decoded))) return;  // destroyed by a listener
            if (_generation != generation) return;    // cleared by a listener: drop the rest
        }
        if (!*alive) return;
        _start_batch();
    }
}

bool ReferenceMessagePipeline::_apply(ReferenceMessageReader::Decoded decoded) {
    const std::shared_ptr<bool> alive = _alive;
    Outcome outcome = _parser->apply(std::move(decoded));
    if (!*alive) return false;  // a model listener dropped the pipeline
    if (!outcome.left_the_model.empty()) {
        auto tiles = std::make_shared<std::vector<TilePtr>>(std::move(outcome.left_the_model));
        outcome.left_the_model = {};
        // Announced once per drain (or by the next add): a wake-up per message costs the main
        // thread far more than letting the tiles go does.
        _releases.push_back(_pool.add_unannounced([tiles] { tiles->clear(); }));
    }
    message_applied.emit(outcome);
    return *alive;
}

void ReferenceMessagePipeline::_reap_releases(bool wait) {
    std::vector<engine::WorkerPool::TaskId> running;
    for (engine::WorkerPool::TaskId id : _releases) {
        if (wait || _pool.is_complete(id)) {
            _pool.wait(id);
        } else {
            running.push_back(id);
        }
    }
    _releases.swap(running);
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
