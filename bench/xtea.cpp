// Sealing and opening 64 KiB frames, beside a plain copy of the same bytes in the same run.

#include <benchmark/benchmark.h>

#include <cstring>

#include "net/transport.h"
#include "net/xtea.h"

namespace {

constexpr size_t PAYLOAD = 65526;  // the largest payload one frame can seal
const Xtea::Key KEY = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

// Byte i is i * 131 + 7 cut to 8 bits: 7, 138, then 269 becomes 13. The pattern repeats after 256
// bytes, and each run gets the same input.
std::vector<uint8_t> sample() {
    std::vector<uint8_t> bytes(PAYLOAD);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = uint8_t(i * 131 + 7);
    return bytes;
}

void seal(benchmark::State& state) {
    const auto payload = sample();
    // The payload is built before the loop, so its cost stays out of the timing. DoNotOptimize
    // makes the result count as used, or the compiler could drop the call.
    for (auto _ : state) benchmark::DoNotOptimize(Transport::seal(payload, KEY));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(PAYLOAD));
}

void open(benchmark::State& state) {
    // Sealed once, outside the timed loop; every iteration opens this same body.
    const auto body = Transport::seal(sample(), KEY);
    for (auto _ : state) benchmark::DoNotOptimize(Transport::open_sealed(body, KEY));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(PAYLOAD));
}

void plain_copy(benchmark::State& state) {
    const auto payload = sample();
    std::vector<uint8_t> out(payload.size());
    for (auto _ : state) {
        std::memcpy(out.data(), payload.data(), payload.size());
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler assume the written bytes are read, so the repeated memcpy can't be
        // removed.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(PAYLOAD));
}

}  // namespace

BENCHMARK(seal);
BENCHMARK(open);
BENCHMARK(plain_copy);
