/*
 * Checks the XTEA cipher and the sealing built on it against stored answers, so that an error made
 * alike in both directions cannot cancel out. Sealing puts a two-byte length before the payload,
 * fills to a multiple of 8 and enciphers the result; FrameReader then adds the outer length.
 * Opening runs the same path backwards and reports an error text for a body it cannot accept.
 */
#include <gtest/gtest.h>

#include "net/frame_reader.h"
#include "net/transport.h"
#include "net/xtea.h"
#include "test_support.h"

namespace {

const Xtea::Key KEY = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};

}  // namespace

TEST(Xtea, MatchesTheKnownAnswers) {
    const engine::Json& answers = known_answers();
    // The stored ciphers belong to this key, so a mismatch ends the test before it turns into a
    // row of misleading failures.
    ASSERT_EQ(known_xtea_key(answers["xtea_key_words"]), KEY);
    for (const char* name : {"xtea_8", "xtea_16", "xtea_24"}) {
        SCOPED_TRACE(name);
        const auto plain = hex_bytes(answers[name]["plain"].as_string());
        const auto cipher = hex_bytes(answers[name]["cipher"].as_string());
        // Two empty byte lists would compare equal and prove nothing.
        ASSERT_FALSE(plain.empty());
        EXPECT_EQ(Xtea::encrypt(plain, KEY), cipher);
        EXPECT_EQ(Xtea::decrypt(cipher, KEY), plain);
    }
    const engine::Json& published = answers["xtea_published"];
    const Xtea::Key published_key = known_xtea_key(published["key_words"]);
    EXPECT_EQ(to_hex(Xtea::encrypt(hex_bytes(published["plain"].as_string()), published_key)),
              published["cipher"].as_string());
    EXPECT_EQ(to_hex(Xtea::encrypt(std::vector<uint8_t>(8, 0), {0, 0, 0, 0})),
              published["zero_key_zero_block_cipher"].as_string());
}

TEST(Xtea, SealedFramesMatchTheKnownAnswers) {
    const engine::Json& frames = known_answers()["sealed_frames"];
    // Without members the loop would pass without checking a single frame.
    ASSERT_FALSE(frames.members().empty());
    for (const auto& member : frames.members()) {
        SCOPED_TRACE(member.first);
        const auto payload = hex_bytes(member.second["payload"].as_string());
        const auto frame = hex_bytes(member.second["frame"].as_string());
        EXPECT_EQ(FrameReader::encode(Transport::seal(payload, KEY)), frame);
        FrameReader reader;
        reader.append(frame);
        ASSERT_TRUE(reader.has_frame());
        // take_frame has already removed the outer length, so only the enciphered body is opened.
        const Transport::Opened opened = Transport::open_sealed(reader.take_frame(), KEY);
        EXPECT_EQ(opened.error, "");
        EXPECT_EQ(opened.payload, payload);
    }
}

TEST(Xtea, SealedSizes) {
    const struct {
        size_t payload;
        // Sealed size is payload plus 2, rounded up to 8: 6 gives 8, but 7 gives 9 and so 16.
        // 65528 is the largest multiple of 8 that the outer u16 length can state.
        size_t sealed;
    } cases[] = {{0, 8}, {6, 8}, {7, 16}, {14, 16}, {65526, 65528}};
    for (const auto& c : cases) {
        const auto sealed = Transport::seal(std::vector<uint8_t>(c.payload, 0xAB), KEY);
        EXPECT_EQ(sealed.size(), c.sealed) << c.payload;
        EXPECT_EQ(Transport::open_sealed(sealed, KEY).payload.size(), c.payload);
    }
}

TEST(Xtea, OpeningFailures) {
    // A plain body of 8 bytes whose inner length is 7 or 6, enciphered.
    auto body_with_length = [](uint8_t length) {
        // An 8-byte body has room for six payload bytes after its length, so 6 is the last value
        // accepted and 7 the first refused.
        std::vector<uint8_t> plain = {length, 0, 1, 2, 3, 4, 5, 6};
        return Xtea::encrypt(plain, KEY);
    };
    EXPECT_EQ(Transport::open_sealed(std::vector<uint8_t>(12, 0), KEY).error,
              "encrypted body of 12 bytes is not a multiple of 8");
    EXPECT_EQ(Transport::open_sealed(body_with_length(7), KEY).error,
              "decrypted length 7 passes the 8-byte body");
    const Transport::Opened six = Transport::open_sealed(body_with_length(6), KEY);
    EXPECT_EQ(six.error, "");
    EXPECT_EQ(six.payload, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));

    // Fill that is not zero, and more than seven bytes of it, is ignored.
    std::vector<uint8_t> plain = {1, 0, 0x42};
    // Two length bytes, one payload byte and 21 bytes of fill; only the inner length decides where
    // the payload ends.
    plain.resize(24, 0x99);
    const Transport::Opened padded = Transport::open_sealed(Xtea::encrypt(plain, KEY), KEY);
    EXPECT_EQ(padded.error, "");
    EXPECT_EQ(padded.payload, (std::vector<uint8_t>{0x42}));
}

TEST(Xtea, RoundTripsAndFreshKeys) {
    // 64 bytes are eight whole blocks, as the bare cipher adds no fill of its own.
    std::vector<uint8_t> data(64);
    for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i * 7);
    const Xtea::Key key = Xtea::generate_key();
    ASSERT_EQ(key.size(), Xtea::KEY_WORDS);
    // Without this check, a cipher that changed nothing would pass the round trip below.
    EXPECT_NE(Xtea::encrypt(data, key), data);
    EXPECT_EQ(Xtea::decrypt(Xtea::encrypt(data, key), key), data);
    EXPECT_NE(Xtea::generate_key(), key);
}
