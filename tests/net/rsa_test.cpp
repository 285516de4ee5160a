/*
 * Checks the big-number arithmetic and the RSA operation built on it against worked numbers,
 * stored answers and a separate reference. Numbers are vectors of 16-bit limbs held in int64_t,
 * lowest limb first, while blocks are big-endian bytes. A key is made from decimal texts, so
 * moduli built here as bytes pass through limbs and decimal_of before they reach it. Encrypting is
 * the bare power modulo n, without added padding, so equal blocks give equal results and a block
 * must be below n to survive a round trip.
 */
#include <gtest/gtest.h>

#include "engine/bignum_reference.h"
#include "engine/log.h"
#include "net/big_uint.h"
#include "net/rsa_public_key.h"
#include "test_support.h"

namespace {

// The test servers' pair (tests/server/test_key.cfg): raising to d undoes raising to e.
const char* TEST_MODULUS =
    "1683754766611761695539093861915960433687461412414308930078078776028158787192677589338864326608"
    "0063013830592058655405512212735149148097226968301503228335809329186908941322631992102596406422"
    "7242930066107275248923409931568891057900214302406695634783502808465382869465813786182857098514"
    "065555662107695445870997279";
const char* TEST_PRIVATE =
    "1113245613806769397888284116311098792317490737466231598169175144484430907851227743467695044574"
    "0806116427260699964865286016906888440670170159810068150617496095031995249739037200349992669164"
    "6328577524814675535051761921028997944442099896339042874193609688184909849973276639756281368058"
    "252726924003446594195716465";

// The decimal text of a number, by repeated division by ten.
std::string decimal_of(const BigUint::Limbs& limbs) {
    // Digits come out lowest first and are therefore inserted at the front. For {0, 1}, which is
    // 65536, the first pass leaves 6553 and gives the digit 6. Zero gives an empty text.
    std::string decimal;
    BigUint::Limbs v = BigUint::trimmed(limbs);
    while (!(v.size() == 1 && v[0] == 0)) {
        int64_t rem = 0;
        for (size_t i = v.size(); i-- > 0;) {
            // The remainder is at most 9, so cur is at most 655359 and its tenth, at most 65535,
            // still fits one limb.
            const int64_t cur = rem * 65536 + v[i];
            v[i] = cur / 10;
            rem = cur % 10;
        }
        decimal.insert(decimal.begin(), char('0' + rem));
        // The loop ends only on a single zero limb, so the high limbs that have become zero must
        // be dropped after each pass.
        v = BigUint::trimmed(v);
    }
    return decimal;
}

}  // namespace

TEST(BigUint, DecimalBytesAndBits) {
    EXPECT_EQ(BigUint::from_decimal("007"), BigUint::Limbs{7});
    EXPECT_EQ(BigUint::from_decimal("0"), BigUint::Limbs{0});
    EXPECT_EQ(BigUint::from_decimal("65536"), (BigUint::Limbs{0, 1}));
    EXPECT_EQ(BigUint::from_decimal("4294967295"), (BigUint::Limbs{65535, 65535}));
    // A refused text gives an empty vector, which stays distinct from the number zero, {0}.
    for (const char* bad : {"", "12a", "+5", " 5", "-1"}) {
        EXPECT_TRUE(BigUint::from_decimal(bad).empty()) << bad;
    }
    // Bytes are paired from the end: a0b0 is the lowest limb, 0102 the next, and the third is
    // filled with zero.
    const BigUint::Limbs n = BigUint::from_bytes_be(hex_bytes("0102a0b0"), 3);
    EXPECT_EQ(n, (BigUint::Limbs{0xa0b0, 0x0102, 0}));
    EXPECT_EQ(to_hex(BigUint::to_bytes_be(n, 6)), "00000102a0b0");
    // With too little room the lowest bytes are kept and the high ones dropped.
    EXPECT_EQ(to_hex(BigUint::to_bytes_be(n, 1)), "b0");
    // The top byte 01 adds one bit to the 24 below it, and the zero limb above adds none. Bits
    // count from 0, so bit 24 is the highest one set.
    EXPECT_EQ(BigUint::bit_length(n), 25);
    EXPECT_EQ(BigUint::bit_length(BigUint::Limbs{0, 0}), 0);
    EXPECT_TRUE(BigUint::is_bit_set(n, 24));
    // Three limbs hold 48 bits; asking for one beyond them answers false.
    EXPECT_FALSE(BigUint::is_bit_set(n, 99));
    EXPECT_EQ(BigUint::trimmed(BigUint::Limbs{5, 0, 0}), BigUint::Limbs{5});
    EXPECT_EQ(BigUint::widened(BigUint::Limbs{5}, 3), (BigUint::Limbs{5, 0, 0}));
    // The highest limb decides: {1, 2} is 131073 and {2, 1} is 65538.
    EXPECT_EQ(BigUint::compare(BigUint::Limbs{1, 2}, BigUint::Limbs{2, 1}), 1);
    // 65536 - 1 borrows from the upper limb, and the result keeps both limbs although the upper
    // one is now zero.
    EXPECT_EQ(BigUint::subtract(BigUint::Limbs{0, 1}, BigUint::Limbs{1, 0}),
              (BigUint::Limbs{65535, 0}));
}

TEST(BigUint, MontgomeryArithmetic) {
    const BigUint::Limbs n = BigUint::from_decimal("3233");
    const int64_t factor = BigUint::montgomery_factor(n);
    // The factor is minus the inverse of the lowest limb modulo 65536, so limb times factor plus
    // one is divisible by 65536.
    EXPECT_EQ((n[0] * factor + 1) % 65536, 0);
    // 65536 squared needs 33 bits, so the product has to be formed in 64. The result here is 1155.
    EXPECT_EQ(BigUint::montgomery_r_squared(n), BigUint::Limbs{65536LL * 65536 % 3233});
    // (a R)(b R) R^-1 = a b R mod n, checked through R = 65536 mod 3233 for one limb.
    const int64_t r = 65536 % 3233;
    // With r = 876 these are 309 and 618, the forms of 100 and 200 scaled by R. Their product must
    // be 373, the scaled form of 20000 mod 3233 = 602.
    const BigUint::Limbs a{(100 * r) % 3233}, b{(200 * r) % 3233};
    EXPECT_EQ(BigUint::montgomery_multiply(a, b, n, factor),
              BigUint::Limbs{(100 * 200 % 3233) * r % 3233});
}

TEST(RsaPublicKey, SmallKeySizesAndIdentities) {
    auto small = RsaPublicKey::from_decimal("3233", "17");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->get_size(), 2u);
    // 65 to the 17th modulo 3233 is 2790, or 0x0ae6. The modulus has 12 bits, so blocks take two
    // bytes.
    EXPECT_EQ(to_hex(small->encrypt(hex_bytes("0041"))), "0ae6");

    const struct {
        int bits;
        size_t size;
    } sizes[] = {{1023, 128}, {1024, 128}, {1025, 129}};
    for (const auto& s : sizes) {
        // 2^(bits-1) + 1 is odd and has exactly that many bits.
        std::vector<uint8_t> be(size_t((s.bits + 7) / 8), 0);
        // The top bit falls at a different place in the first byte each time: 0x40 for 1023 bits,
        // 0x80 for 1024 and 0x01 for 1025.
        be[0] = uint8_t(1 << ((s.bits - 1) % 8));
        be.back() |= 1;
        const BigUint::Limbs limbs = BigUint::from_bytes_be(be, (be.size() + 1) / 2);
        const std::string decimal = decimal_of(limbs);
        auto key = RsaPublicKey::from_decimal(decimal, "1");
        ASSERT_TRUE(key);
        EXPECT_EQ(key->get_size(), s.size) << s.bits;
        std::vector<uint8_t> block(s.size, 0);
        EXPECT_EQ(key->encrypt(block), block);
        // Byte 0 stays zero, which keeps the block below the modulus; otherwise the exponent 1
        // would not give it back unchanged.
        block[1] = 0x5a;
        block.back() = 0x77;
        EXPECT_EQ(key->encrypt(block), block);  // exponent 1
    }
}

TEST(RsaPublicKey, RefusesBadTexts) {
    const struct {
        const char* modulus;
        const char* exponent;
        const char* error;
    } cases[] = {
        {"", "3", "RSA key: modulus and exponent must be decimal numbers"},
        {"12a", "3", "RSA key: modulus and exponent must be decimal numbers"},
        {"33", "+5", "RSA key: modulus and exponent must be decimal numbers"},
        {" 33", "3", "RSA key: modulus and exponent must be decimal numbers"},
        {"10", "3", "RSA key: modulus must be odd"},
        {"0", "3", "RSA key: modulus must be odd"},
        {"33", "0", "RSA key: exponent must be positive"},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        EXPECT_FALSE(RsaPublicKey::from_decimal(c.modulus, c.exponent));
        // Comparing the whole list also proves that a refusal logs exactly one error.
        EXPECT_EQ(log.errors(), std::vector<std::string>{c.error});
    }
}

TEST(RsaPublicKey, BlocksMatchTheKnownAnswers) {
    const engine::Json& answers = known_answers();
    auto key = RsaPublicKey::from_decimal(answers["rsa_public_key"]["modulus"].as_string(),
                                          answers["rsa_public_key"]["exponent"].as_string());
    ASSERT_TRUE(key);
    ASSERT_EQ(key->get_size(), 128u);
    for (const char* name : {"login_request", "enter_request"}) {
        SCOPED_TRACE(name);
        const auto plain = hex_bytes(answers[name]["rsa_block_plain"].as_string());
        EXPECT_EQ(to_hex(key->encrypt(plain)), answers[name]["rsa_block_enciphered"].as_string());
    }
}

TEST(RsaPublicKey, TestPairRoundTrips) {
    auto pub = RsaPublicKey::from_decimal(TEST_MODULUS, "65537");
    // The private exponent goes through the same encrypt call, since undoing the operation is just
    // another power modulo n.
    auto priv = RsaPublicKey::from_decimal(TEST_MODULUS, TEST_PRIVATE);
    ASSERT_TRUE(pub && priv);
    std::vector<uint8_t> block(128);
    // Starting at 1 leaves the leading byte zero, so the block is below the 1024-bit modulus and
    // can come back whole.
    for (size_t i = 1; i < block.size(); i++) block[i] = uint8_t(i * 31 + 5);
    const auto sealed = pub->encrypt(block);
    EXPECT_NE(sealed, block);
    EXPECT_EQ(priv->encrypt(sealed), block);
}

TEST(RsaPublicKey, AgreesWithTheReferenceOnModuliOfEveryWidth) {
    // Odd moduli from 17 to 2200 bits, most not a whole number of 64-bit words, with small and
    // full-width exponents: carries across the word boundaries are where wide limbs go wrong.
    uint64_t seed = 0x9e3779b97f4a7c15ull;
    // An xorshift generator with a fixed seed, so each run tests the same numbers and a failure
    // can be repeated. The state must not be zero, or it would stay zero.
    const auto next_byte = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return uint8_t(seed >> 24);
    };
    for (const int bits : {17, 63, 64, 65, 127, 128, 129, 511, 1000, 1024, 1031, 2048, 2200}) {
        SCOPED_TRACE(bits);
        const size_t size = size_t((bits + 7) / 8);
        std::vector<uint8_t> modulus(size);
        for (uint8_t& b : modulus) b = next_byte();
        const int top_bit = (bits - 1) % 8;
        // Clears what lies above the wanted top bit and sets that bit, so the modulus has exactly
        // the stated width. For 63 bits the low six bits are kept and 0x40 is set.
        modulus[0] = uint8_t((modulus[0] & ((1 << top_bit) - 1)) | (1 << top_bit));
        modulus.back() |= 1;
        // An all-ones tail stresses the carries of the reduction.
        if (bits % 2 == 0) std::fill(modulus.begin() + long(size / 2), modulus.end(), 0xff);

        const std::string decimal = decimal_of(BigUint::from_bytes_be(modulus, (size + 1) / 2));
        for (const char* exponent : {"3", "65537", "340282366920938463463374607431768211455"}) {
            auto key = RsaPublicKey::from_decimal(decimal, exponent);
            ASSERT_TRUE(key);
            ASSERT_EQ(key->get_size(), size);
            const BigUint::Limbs e = BigUint::from_decimal(exponent);
            // The reference takes the exponent as bytes without leading zeros: 65537 has 17 bits
            // and becomes 01 00 01, and the longest exponent, 128 one bits, becomes sixteen bytes
            // of ff.
            const std::vector<uint8_t> e_bytes =
                BigUint::to_bytes_be(e, size_t((BigUint::bit_length(e) + 7) / 8));
            // Made once and applied to three blocks, so anything an earlier block left behind in
            // it would show against the one-shot result.
            engine::ReferenceModExp kept(e_bytes, modulus);
            ASSERT_TRUE(kept.valid());
            for (int round = 0; round < 3; round++) {
                std::vector<uint8_t> block(size);
                for (uint8_t& b : block) b = next_byte();
                // The first byte of the modulus has its top bit set and is at least 1, so
                // subtracting one cannot wrap around.
                block[0] = round == 2 ? uint8_t(modulus[0] - 1) : 0;  // below n either way
                if (round == 0) std::fill(block.begin(), block.end(), 0);
                const std::string expected = to_hex(engine::reference_mod_exp(block, e_bytes, modulus));
                EXPECT_EQ(to_hex(key->encrypt(block)), expected) << exponent << " round " << round;
                EXPECT_EQ(to_hex(kept.apply(block)), expected) << exponent << " round " << round;
            }
        }
    }
}
