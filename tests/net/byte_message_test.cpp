/*
 * Checks how message bodies are read and written byte by byte, mostly through tables that pair hex
 * bodies with the value or error text expected. Numbers are little-endian, and a string is a u16
 * byte count followed by ISO-8859-1 bytes, handed to the program as UTF-8. Reader and writer both
 * keep their first error but differ afterwards: a failed read moves to the end so that later reads
 * give zero, while a refused write appends nothing and later writes still go out.
 */
#include <gtest/gtest.h>

#include "net/input_message.h"
#include "net/latin1.h"
#include "net/output_message.h"
#include "test_support.h"

TEST(InputMessage, ReadsLittleEndianFieldsAndStrings) {
    // The string's count is 3, yet the text has five bytes, because each e9 becomes the two UTF-8
    // bytes c3 a9.
    InputMessage in(hex_bytes("07 3412 78563412 0300 e974e9 ffffffff"));
    EXPECT_EQ(in.get_u8(), 7);
    // Peeking must not move the position, so the get that follows sees the same two bytes.
    EXPECT_EQ(in.peek_u16(), 0x1234);
    EXPECT_EQ(in.get_u16(), 0x1234);
    EXPECT_EQ(in.get_u32(), 0x12345678);
    EXPECT_EQ(in.get_string(), "\xc3\xa9t\xc3\xa9");  // é t é
    EXPECT_EQ(in.get_u32(), 4294967295);
    EXPECT_TRUE(in.eof());
    EXPECT_FALSE(in.has_error());
}

TEST(InputMessage, FirstFailureIsKeptAndLaterReadsGiveZero) {
    struct Case {
        std::string body;
        int skip;  // bytes read with get_u8 before the failing read
        int read;  // 0 u8, 1 u16, 2 u32, 3 peek_u16, 4 string, 5 bytes(4)
        std::string error;
    };
    // A string can fail in two places. With "0500616263" the count 5 is read, only three bytes
    // remain, and the error names byte 2, where the text starts. With "01" the count itself cannot
    // be read, so the error speaks of a u16.
    const Case cases[] = {
        {"", 0, 0, "read of u8 at byte 0 passes the end (0 bytes)"},
        {"0001020304050607", 5, 2, "read of u32 at byte 5 passes the end (8 bytes)"},
        {"00", 0, 3, "read of u16 at byte 0 passes the end (1 bytes)"},
        {"0001", 1, 1, "read of u16 at byte 1 passes the end (2 bytes)"},
        {"0500616263", 0, 4, "read of string of 5 bytes at byte 2 passes the end (5 bytes)"},
        {"01", 0, 4, "read of u16 at byte 0 passes the end (1 bytes)"},
        {"010203", 0, 5, "read of 4 bytes at byte 0 passes the end (3 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        InputMessage in(hex_bytes(c.body));
        for (int i = 0; i < c.skip; i++) in.get_u8();
        // Starts at -1 so that the zero expected below has to come from the failed read.
        int64_t value = -1;
        switch (c.read) {
            case 0: value = in.get_u8(); break;
            case 1: value = in.get_u16(); break;
            case 2: value = in.get_u32(); break;
            case 3: value = in.peek_u16(); break;
            // A failed string or byte run must come back empty, not cut down to the bytes that
            // were there.
            case 4: value = int64_t(in.get_string().size()); break;
            case 5: value = int64_t(in.get_bytes(4).size()); break;
        }
        EXPECT_EQ(value, 0);
        EXPECT_EQ(in.get_error(), c.error);
        EXPECT_EQ(in.get_position(), int64_t(in.get_data().size()));
        EXPECT_EQ(in.get_u8(), 0);
        in.mark_error("late");
        EXPECT_EQ(in.get_error(), c.error);
    }
}

TEST(InputMessage, MarkErrorSeekAndEmptyString) {
    InputMessage in(hex_bytes("0000 2a 2b"));
    EXPECT_EQ(in.get_string(), "");
    EXPECT_FALSE(in.has_error());
    // Positions are clamped to the body: -5 becomes 0, and 99 becomes 4, the body's size.
    in.seek(-5);
    EXPECT_EQ(in.get_position(), 0);
    in.seek(99);
    EXPECT_EQ(in.get_position(), 4);
    in.seek(2);
    // The position is written into the error before the reader jumps to the end, hence "at byte 2"
    // although eof holds right after.
    in.mark_error("unknown item 42");
    EXPECT_EQ(in.get_error(), "unknown item 42 at byte 2");
    EXPECT_TRUE(in.eof());
    // Going back does not clear the error.
    in.seek(0);
    EXPECT_TRUE(in.has_error());
    EXPECT_EQ(in.get_u8(), 0);
}

TEST(OutputMessage, WritesAndRefusesOutOfRangeValues) {
    struct Case {
        int width;  // 8, 16, 32
        // Held in 64 bits so that -1 and 4294967296 reach the range check without being narrowed
        // first.
        int64_t value;
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {8, 255, "ff", ""},
        {8, -1, "", "-1 does not fit in u8"},
        {16, 65535, "ffff", ""},
        {16, 65536, "", "65536 does not fit in u16"},
        {32, 4294967295, "ffffffff", ""},
        {32, 4294967296, "", "4294967296 does not fit in u32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        OutputMessage out;
        if (c.width == 8) out.add_u8(c.value);
        if (c.width == 16) out.add_u16(c.value);
        if (c.width == 32) out.add_u32(c.value);
        EXPECT_EQ(to_hex(out.get_bytes()), c.bytes);
        EXPECT_EQ(out.get_error(), c.error);
    }
}

TEST(OutputMessage, StringsAreLatin1OrRefusedWhole) {
    struct Case {
        std::string text;
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"", "0000", ""},
        {"\xc3\xa9", "0100e9", ""},                                          // é
        {"\xe2\x82\xac", "", "string has a character outside ISO-8859-1"},  // €
        {"\xc3", "", "string has a character outside ISO-8859-1"},          // broken UTF-8
        {std::string(65536, 'a'), "", "65536 does not fit in u16"},
    };
    for (const Case& c : cases) {
        OutputMessage out;
        out.add_string(c.text);
        // A refused string leaves no bytes at all, not even its count, so the output never holds
        // half a field.
        EXPECT_EQ(to_hex(out.get_bytes()), c.bytes);
        EXPECT_EQ(out.get_error(), c.error);
    }
    OutputMessage out;
    out.add_u8(300);
    out.add_string("\xe2\x82\xac");
    out.add_u8(1);
    EXPECT_EQ(out.get_error(), "300 does not fit in u8");  // the first failure stays
    EXPECT_EQ(to_hex(out.get_bytes()), "01");             // later writes still append
}

TEST(Latin1, DecodesEveryByteAndEncodesBack) {
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; i++) all[size_t(i)] = uint8_t(i);
    const std::string text = Latin1::decode(all);
    EXPECT_TRUE(Latin1::can_encode(text));
    EXPECT_EQ(Latin1::encode(text), all);
    EXPECT_FALSE(Latin1::can_encode("\xe2\x82\xac"));
    // These two bytes would decode to character 0, which is in range, so a check of the character
    // value alone would accept them.
    EXPECT_FALSE(Latin1::can_encode("\xc0\x80"));  // overlong
}
