// Enciphering one 128-byte block with a 1024-bit key: the system's own Montgomery code against
// the crypto library's modular exponentiation on the same numbers, in the same run. The library
// is measured twice: with its Montgomery set-up and working context kept between blocks, as our
// key keeps its own (the fair comparison), and made afresh for every block.

#include <benchmark/benchmark.h>

#include "engine/bignum_reference.h"
#include "net/big_uint.h"
#include "net/rsa_public_key.h"

namespace {

const char* MODULUS =
    "168375476661176169553909386191596043368746141241430893007807877602815878719267758933886432"
    "660800630138305920586554055122127351491480972269683015032283358093291869089413226319921025"
    "964064227242930066107275248923409931568891057900214302406695634783502808465382869465813786"
    "182857098514065555662107695445870997279";

std::vector<uint8_t> sample_block() {
    std::vector<uint8_t> block(128);
    for (size_t i = 1; i < block.size(); i++) block[i] = uint8_t(i * 37 + 11);
    return block;
}

void own_montgomery(benchmark::State& state) {
    const auto key = RsaPublicKey::from_decimal(MODULUS, "65537");
    const std::vector<uint8_t> block = sample_block();
    for (auto _ : state) benchmark::DoNotOptimize(key->encrypt(block));
}

void library_mod_exp_kept(benchmark::State& state) {
    const auto key = RsaPublicKey::from_decimal(MODULUS, "65537");
    const std::vector<uint8_t> modulus = BigUint::to_bytes_be(key->modulus(), key->get_size());
    const std::vector<uint8_t> block = sample_block();
    engine::ReferenceModExp reference({0x01, 0x00, 0x01}, modulus);
    if (!reference.valid() || reference.apply(block) != key->encrypt(block)) {
        state.SkipWithError("the two disagree");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(reference.apply(block));
}

void library_mod_exp_afresh(benchmark::State& state) {
    const auto key = RsaPublicKey::from_decimal(MODULUS, "65537");
    const std::vector<uint8_t> modulus = BigUint::to_bytes_be(key->modulus(), key->get_size());
    const std::vector<uint8_t> exponent = {0x01, 0x00, 0x01};
    const std::vector<uint8_t> block = sample_block();
    if (engine::reference_mod_exp(block, exponent, modulus) != key->encrypt(block)) {
        state.SkipWithError("the two disagree");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(engine::reference_mod_exp(block, exponent, modulus));
}

}  // namespace

BENCHMARK(own_montgomery);
BENCHMARK(library_mod_exp_kept);
BENCHMARK(library_mod_exp_afresh);
