/*
 * Feeds argument lists to the engine's option parser and checks the options or the exact problem
 * text that comes back. A local helper supplies the program name, so the cases list only what
 * follows it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine_options.h"
#include "engine/files.h"

using engine::EngineArgs;
using engine::EngineOptionsParse;

namespace {

// Takes the vector by value because it inserts the program name in front; the caller's list stays
// as it was.
EngineOptionsParse parse(std::vector<const char*> args) {
    args.insert(args.begin(), "game");
    return EngineArgs::parse(int(args.size()), args.data());
}

}  // namespace

TEST(EngineOptions, GoodLines) {
    EngineOptionsParse p = parse({"--headless", "--data-dir=/opt/x", "--user-dir=/home/u/x", "--",
                                  "--account=a", "--headless"});
    ASSERT_TRUE(p.ok) << p.problem;
    EXPECT_TRUE(p.options.headless);
    EXPECT_FALSE(p.options.offscreen);
    EXPECT_EQ(p.options.data_dir, "/opt/x");
    EXPECT_EQ(p.options.user_dir, "/home/u/x");
    // Everything after the first "--" is handed on untouched, even a word that is an engine option
    // before it.
    EXPECT_EQ(p.options.user_args, (std::vector<std::string>{"--account=a", "--headless"}));

    p = parse({"--offscreen"});
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(p.options.offscreen);
    EXPECT_EQ(p.options.data_dir, engine::Paths::default_data_root());
    EXPECT_EQ(p.options.user_dir, engine::Paths::default_user_dir(engine::Os::app_name()));
    EXPECT_TRUE(p.options.user_args.empty());
}

// A folder option without "=" and one with nothing after it give the same problem.
// "--data-directory=x" shows that an option must match in full and not just by its beginning.
TEST(EngineOptions, BadLinesGiveAProblem) {
    struct Case {
        std::vector<const char*> args;
        const char* problem;
    };
    const Case cases[] = {
        {{"--fullscreen"},
         "unknown engine option \"--fullscreen\" (the game's own options go after \"--\")"},
        {{"--headless", "stray"},
         "unknown engine option \"stray\" (the game's own options go after \"--\")"},
        {{"--data-dir"}, "the engine option --data-dir needs a folder (--data-dir=DIR)"},
        {{"--data-dir="}, "the engine option --data-dir needs a folder (--data-dir=DIR)"},
        {{"--user-dir"}, "the engine option --user-dir needs a folder (--user-dir=DIR)"},
        {{"--data-directory=x"},
         "unknown engine option \"--data-directory=x\" (the game's own options go after \"--\")"},
        {{"--headless", "--offscreen"},
         "the engine options --headless and --offscreen exclude each other"},
    };
    for (const Case& c : cases) {
        EngineOptionsParse p = parse(c.args);
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.problem, c.problem);
    }
}

TEST(EngineOptions, FailPrintsAndGivesExitCodeOne) {
    // The capture ends before the checks, so that their own output is not swallowed. The exit code
    // is returned, which leaves it to the caller to end the process.
    testing::internal::CaptureStderr();
    int code = EngineArgs::fail("game", "unknown engine option \"-x\"");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(err, "game: unknown engine option \"-x\"\n");
}
