/*
 * Compares digests with known values, first for whole messages and then for a long message fed
 * piece by piece. Digests come back as raw bytes, so each one passes through Digest::hex before it
 * is compared with the text form. The second test also depends on finish leaving the object ready
 * for a new message.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/digest.h"

using engine::Digest;

// Published vectors: RFC 1321 (MD5) and FIPS 180-2 (SHA-256).
TEST(Digest, PublishedVectors) {
    struct Case {
        std::string message;
        const char* md5;
        const char* sha256;
    };
    // 56 bytes, or 448 bits: with the padding byte and the eight length bytes it no longer fits
    // one 64-byte block, so the padding spills into a second.
    const std::string m448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0",
         "f7846f55cf23e14eebeab5b4e1550cad5b509e3348fbc4efa3a1413d393cb650"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a",
         "f371bc4a311f2b009eef952dd83ca80e2b60026c8e935592d0f9c308453c813e"},
        {m448, "8215ef0796a20bcaaae116d3876c664a",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Digest::hex(Digest::md5(c.message)), c.md5) << c.message;
        EXPECT_EQ(Digest::hex(Digest::sha256(c.message)), c.sha256) << c.message;
    }
}

TEST(Digest, MillionAsFedInSlicesAndReuseAfterFinish) {
    Digest sha(Digest::Kind::SHA256);
    Digest md5(Digest::Kind::MD5);
    const std::string slice(997, 'a');  // slices that do not line up with the block size
    size_t left = 1000000;
    while (left > 0) {
        // 1003 full slices make 999991 bytes, so the last round feeds only the 9 that remain.
        size_t n = std::min(left, slice.size());
        sha.update(std::string_view(slice).substr(0, n));
        md5.update(std::string_view(slice).substr(0, n));
        left -= n;
    }
    EXPECT_EQ(Digest::hex(sha.finish()),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    EXPECT_EQ(Digest::hex(md5.finish()), "7707d6ae4e027c70eea2a935c2296f21");
    sha.update("abc");  // a finished digest starts anew
    EXPECT_EQ(Digest::hex(sha.finish()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once. The result keeps both digits of small bytes and shows 0xff without sign extension.
    EXPECT_EQ(Digest::hex(std::string("\x00\xff\x10", 3)), "00ff10");
}
