// Decoding a full map description: the whole 19 x 15 view on the eight surface floors with
// realistic stacks and a dozen creatures. Reports messages per second and the decoding speed in
// MB/s, beside a plain copy of the same bytes in the same run.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "content/item_catalog.h"
#include "map_fixture.h"
#include "protocol/reference/message_reader.h"

namespace {

struct Fixture {
    std::unique_ptr<ItemCatalog> catalog = map_fixture::catalog();
    std::vector<uint8_t> map = map_fixture::map_body(7);
};

const Fixture& fixture() {
    static const Fixture FIXTURE;
    return FIXTURE;
}

void BM_DecodeMap(benchmark::State& state) {
    const Fixture& f = fixture();
    size_t tiles = 0;
    for (auto _ : state) {
        ReferenceMessageReader::DecodeContext context;
        ReferenceMessageReader::Decoded decoded =
            ReferenceMessageReader::read(f.map, *f.catalog, context);
        if (!decoded.problem.empty() || decoded.ops.size() != 1) {
            state.SkipWithError(decoded.problem.c_str());
            break;
        }
        tiles = (*decoded.ops[0].get<MapAreaPtr>(2))->tiles.size();
        benchmark::DoNotOptimize(decoded);
    }
    state.SetItemsProcessed(int64_t(state.iterations()));  // messages
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.map.size()));
    state.counters["body_bytes"] = double(f.map.size());
    state.counters["tiles"] = double(tiles);
}
BENCHMARK(BM_DecodeMap);

void BM_CopyMapBytes(benchmark::State& state) {
    const Fixture& f = fixture();
    std::vector<uint8_t> target(f.map.size());
    for (auto _ : state) {
        std::memcpy(target.data(), f.map.data(), f.map.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.map.size()));
}
BENCHMARK(BM_CopyMapBytes);

}  // namespace
