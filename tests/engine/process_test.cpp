/*
 * Runs small Unix programs to check how arguments, output, exit codes and failures to start are
 * reported. Running waits for the program and collects its output, while starting returns at once
 * with an empty string on success.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/files.h"
#include "engine/process.h"
#include "temp_dir.h"

using engine::Process;
using engine::ProcessRun;

TEST(Process, RunCollectsOutputAndExitCode) {
    ProcessRun r = Process::run({"printf", "%s|", "a b", "$HOME", "; rm -rf x", "`id`"});
    ASSERT_TRUE(r.started) << r.problem;
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "a b|$HOME|; rm -rf x|`id`|");  // no shell read any of it

    // Both output streams land in one string, in the order written; a non-zero exit still counts
    // as started.
    r = Process::run({"sh", "-c", "echo out; echo err >&2; exit 3"});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.output, "out\nerr\n");

    // The shell kills itself, and death by signal 9 is reported the way shells do, as 137.
    r = Process::run({"sh", "-c", "kill -9 $$"});
    EXPECT_EQ(r.exit_code, 128 + 9);

    r = Process::run({"head", "-c", "100000", "/dev/zero"}, 1000);
    EXPECT_EQ(r.exit_code, 0);
    // Output past the limit is dropped, yet the program still ends normally with code 0.
    EXPECT_EQ(r.output.size(), 1000u);
    EXPECT_TRUE(r.output_cut);

    r = Process::run({"cat"});  // standard input is empty, so it ends at once
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "");
}

TEST(Process, ProgramsThatCannotStart) {
    // The last case holds a zero byte, which would cut the argument to "a" because program
    // arguments end at the first zero.
    for (auto argv : {std::vector<std::string>{}, std::vector<std::string>{""},
                      std::vector<std::string>{"/no/such/program"},
                      std::vector<std::string>{"no-such-program-anywhere-here"},
                      std::vector<std::string>{"echo", std::string("a\0b", 3)}}) {
        ProcessRun r = Process::run(argv);
        EXPECT_FALSE(r.started);
        EXPECT_FALSE(r.problem.empty());
        EXPECT_NE(Process::start(argv), "");
    }
}

TEST(Process, ShellOnlyWhenAskedAndDetachedStart) {
    ProcessRun r = Process::run_shell("echo $((6 * 7))");
    EXPECT_EQ(r.output, "42\n");
    TempDir dir;
    std::string flag = dir.file("started");
    int pid = 0;
    ASSERT_EQ(Process::start({"touch", flag}, &pid), "");
    EXPECT_GT(pid, 0);
    // Wait for the child by asking a second program to wait for the first one's file.
    r = Process::run({"sh", "-c",
                      "for i in $(seq 1 500); do [ -e \"$1\" ] && exit 0; sleep 0.01; "
                      "done; exit 1",
                      "sh", flag});
    // The waiting script checks up to 500 times, 0.01 s apart, and exits with 1 if the file never
    // appears.
    EXPECT_EQ(r.exit_code, 0);
}

TEST(Process, OnlyWebAddressesAreOpened) {
    for (const char* bad : {"", "file:///etc/passwd", "--help", "javascript:alert(1)", "http://",
                            "https://a b", "https://x\n--y", "ftp://x"}) {
        // Matching the message shows the address itself was refused, not that a browser failed to
        // open.
        EXPECT_NE(Process::open_web_page(bad).find("not a web address"), std::string::npos) << bad;
    }
}
