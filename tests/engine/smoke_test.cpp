/*
 * Runs one small example each through the signal, text, digest and JSON code, as a quick sign that
 * they build and work together.
 */
#include <gtest/gtest.h>

#include "engine/digest.h"
#include "engine/json.h"
#include "engine/signal.h"
#include "engine/text.h"

TEST(EngineSmoke, PiecesFitTogether) {
    engine::Signal<int> s;
    int sum = 0;
    engine::Connection c = s.connect([&](int v) { sum += v; });
    s.emit(2);
    c.disconnect();
    s.emit(5);
    EXPECT_EQ(sum, 2);
    EXPECT_EQ(engine::Text::format("%s=%d", "a", 7), "a=7");
    EXPECT_EQ(engine::Digest::hex(engine::Digest::md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
    std::string problem;
    auto j = engine::Json::parse(R"({"format":3,"b":[1,2.5,"x"]})", &problem);
    ASSERT_TRUE(j);
    // The dump must match the input exactly, with "format" still ahead of "b".
    EXPECT_EQ(j->dump(), R"({"format":3,"b":[1,2.5,"x"]})");
}
