/*
 * Exercises file writing, clean-up, paths and record files on real temporary folders. The atomic
 * write is driven into failures and killed at each step, and each time the folder listing shows
 * whether the old or new file is whole and whether a temporary remains. The clean-up tests then
 * settle which temporaries may go, judged by the process id in their names. The record tests build
 * damaged files by changing bytes at fixed offsets, so they depend on the header's layout.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "crash_point.h"
#include "engine/compression.h"
#include "engine/digest.h"
#include "engine/files.h"
#include "engine/os.h"
#include "engine/record_file.h"
#include "engine/text.h"
#include "temp_dir.h"

using engine::Files;
using engine::RecordFile;
using engine::RecordRead;
using engine::Text;

namespace {

// Drops the listing's result and problem text, so a failure is not reported here. The names come
// in the order the listing gives them.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<engine::DirEntry> entries;
    std::vector<std::string> out;
    Files::list(dir, entries, nullptr);
    for (const auto& e : entries) out.push_back(e.name);
    return out;
}

// Drops the read's status; a check against non-empty text therefore also shows that the file could
// be read.
std::string content_of(const std::string& path) {
    return Files::read_all(path).bytes;
}

}  // namespace

TEST(Files, AtomicWriteReplacesAndSetsTheMode) {
    TempDir dir;
    std::string path = dir.file("a.cfg");
    ASSERT_EQ(Files::write_atomic(path, "old"), "");
    ASSERT_EQ(Files::write_atomic(path, "new", 0600), "");
    EXPECT_EQ(content_of(path), "new");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask leaves the permission bits and removes the file type, which st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.cfg"});
}

TEST(Files, AtomicWriteThatCannotRenameKeepsTheOldAndLeavesNoTemporaryFile) {
    TempDir dir;
    // The target is a folder with content: no rename can put a file in its place.
    std::string target = dir.file("settings.cfg");
    ASSERT_EQ(Files::make_dirs(target), "");
    ASSERT_EQ(Files::write_atomic(Files::join(target, "inner"), "old content"), "");
    std::string problem = Files::write_atomic(target, "new content");
    // A search from the back limited to position 0 tests for a prefix. The system's reason, which
    // follows the bracket, is left open.
    EXPECT_EQ(problem.rfind("cannot write " + target + " (", 0), 0u) << problem;
    EXPECT_EQ(content_of(Files::join(target, "inner")), "old content");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"settings.cfg"});
}

TEST(Files, AtomicWriteThatFailsHalfWayKeepsTheOldFileWhole) {
    TempDir dir;
    std::string path = dir.file("installed.cfg");
    std::string old(1000, 'o');
    ASSERT_EQ(Files::write_atomic(path, old), "");
    // A file-size limit makes the write fail part way through, even for a privileged user.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the code can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered; the hard one stays, so the old value can be restored without
    // privileges. The 100000 new bytes are far beyond 4096.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string problem = Files::write_atomic(path, std::string(100000, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit and the signal setting hold for the whole process, so both are restored before any
    // check of the outcome.
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(problem.rfind("cannot write " + path + " (File too large)", 0), 0u) << problem;
    EXPECT_EQ(content_of(path), old);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"installed.cfg"});
}

TEST(Files, AtomicWriteIntoAMissingOrUnwritableFolderFailsCleanly) {
    TempDir dir;
    EXPECT_NE(Files::write_atomic(dir.file("no/such/folder/x"), "x"), "");
    ASSERT_EQ(Files::write_atomic(dir.file("plain"), "x"), "");
    // The parent here is a plain file, which cannot hold another one.
    EXPECT_NE(Files::write_atomic(dir.file("plain/x"), "x"), "");
    // The failed write into no/such/folder did not create any part of that path either.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"plain"});
}

// A write killed at each of its steps leaves the old file or the new one whole, and the
// temporary it made (holding the new bytes) goes with the next write of that file.
TEST(Files, AWriteKilledAtEachStepLeavesAWholeFileAndItsTemporaryGoesNextTime) {
    // After the rename the temporary has become the file itself, so no extra name is left in the
    // last case.
    const struct {
        engine::WriteStep step;
        const char* left;  // the file's bytes after the crash
        size_t temporaries;
    } cases[] = {
        {engine::WriteStep::WRITTEN, "old", 1},
        {engine::WriteStep::SYNCED, "old", 1},
        {engine::WriteStep::RENAMED, "new", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.step));
        TempDir dir;
        const std::string path = dir.file("login.cfg");
        ASSERT_EQ(Files::write_atomic(path, "old"), "");
        // The step hook is set in the forked child only, so the parent's writes run to their end.
        // True means that the child really ended at this step.
        ASSERT_TRUE(crash_point::crash_at(c.step, [&] { Files::write_atomic(path, "new"); }));
        EXPECT_EQ(content_of(path), c.left);
        const std::vector<std::string> left = names_in(dir.path());
        ASSERT_EQ(left.size(), 1 + c.temporaries);
        for (const std::string& name : left) {
            if (name == "login.cfg") continue;
            EXPECT_EQ(name.rfind("login.cfg.tmp-", 0), 0u) << name;
            EXPECT_EQ(content_of(dir.file(name)), "new");
        }
        // The crashed child was already reaped, so its process id no longer runs and its temporary
        // counts as dead.
        ASSERT_EQ(Files::write_atomic(path, "third"), "");
        EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"login.cfg"});
        EXPECT_EQ(content_of(path), "third");
    }
}

// Only temporaries of processes that are gone are removed: a running writer's (this one's)
// stays, and so do other files that merely look alike.
TEST(Files, DeadTemporariesGoAndEveryOtherFileStays) {
    TempDir dir;
    const std::string path = dir.file("a.cfg");
    // The name is the file's own, then ".tmp-", the process id, a dash and twelve lower-case hex
    // digits. This one carries the id of the running test.
    const std::string mine = Text::format("a.cfg.tmp-%d-0123456789ab", int(::getpid()));
    // A process id no process has: beyond the kernel's largest (4194304).
    const std::vector<std::string> dead = {"a.cfg.tmp-99999999-0123456789ab",
                                           "a.cfg.tmp-99999998-ffffffffffff"};
    const std::vector<std::string> others = {
        mine,
        "a.cfg.tmp-99999999-0123456789a",   // a digit short
        "a.cfg.tmp-99999999-0123456789AB",  // upper case: not ours
        "a.cfg.tmp--0123456789ab",          // no process id
        "b.cfg.tmp-99999999-0123456789ab",  // another file's
        "a.cfg.old",
    };
    for (const auto& name : dead) ASSERT_EQ(Files::write_atomic(dir.file(name), "x"), "");
    for (const auto& name : others) ASSERT_EQ(Files::write_atomic(dir.file(name), "x"), "");
    // a.cfg itself is never written in this test; the clean-up needs only its name to find what
    // belongs to it.
    EXPECT_EQ(Files::remove_dead_temporaries(path), 2);
    // Both lists are sorted, so the comparison is about which files remain and not about their
    // order.
    std::vector<std::string> left = names_in(dir.path());
    std::sort(left.begin(), left.end());
    std::vector<std::string> kept = others;
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left, kept);
    // The part files of another naming go by their own pattern.
    ASSERT_EQ(Files::write_atomic(dir.file("a.cfg.99999999.part"), "x"), "");
    // The two extra arguments stand before and after the process id: "a.cfg", ".", "99999999",
    // ".part".
    EXPECT_EQ(Files::remove_dead_temporaries(path, ".", ".part"), 1);
    // A folder that does not exist counts as nothing removed.
    EXPECT_EQ(Files::remove_dead_temporaries(dir.file("missing/a.cfg")), 0);
}

// A writer killed and not yet reaped by its parent is a zombie: it still answers a signal
// check, but it writes nothing more, so its temporary goes as a dead one's does.
TEST(Files, AZombieWritersTemporaryGoes) {
    TempDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit keeps the child from running the rest of the test or any destructor, since its copy of
    // dir names the folder the parent still uses.
    if (child == 0) ::_exit(0);
    siginfo_t info{};
    // Waits until it has ended, leaving it unreaped.
    ASSERT_EQ(::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(engine::Os::process_runs(int(child)));
    EXPECT_TRUE(engine::Os::process_runs(engine::Os::process_id()));
    const std::string path = dir.file("a.cfg");
    const std::string zombie = Text::format("a.cfg.tmp-%d-0123456789ab", int(child));
    ASSERT_EQ(Files::write_atomic(dir.file(zombie), "x"), "");
    EXPECT_EQ(Files::remove_dead_temporaries(path), 1);
    EXPECT_FALSE(Files::exists(dir.file(zombie)));
    ::waitpid(child, nullptr, 0);
    // Once reaped, the process is gone altogether, and the answer is the same as for the zombie.
    EXPECT_FALSE(engine::Os::process_runs(int(child)));
}

TEST(Files, PathHelpers) {
    EXPECT_EQ(Files::join("a", "b"), "a/b");
    EXPECT_EQ(Files::join("a/", "b"), "a/b");
    // An absolute second part replaces the first.
    EXPECT_EQ(Files::join("a", "/abs"), "/abs");
    EXPECT_EQ(Files::parent("a/b/c"), "a/b");
    EXPECT_EQ(Files::parent("/c"), "/");
    // A bare name has no folder part, so the result is empty and not ".".
    EXPECT_EQ(Files::parent("c"), "");
    EXPECT_EQ(Files::file_name("a/b/c.txt"), "c.txt");
    // Refused are the empty path, absolute paths, any ".." part, even one that follows a folder,
    // and empty parts from a double or trailing slash.
    for (const char* bad : {"", "/etc/passwd", "../x", "a/../../x", "a//b", "a/", ".."}) {
        EXPECT_FALSE(Files::is_safe_relative(bad)) << bad;
    }
    // "...x" is an ordinary name: only a part that is exactly ".." climbs.
    for (const char* good : {"data/items.json", "a", "a/b.c/d", "...x"}) {
        EXPECT_TRUE(Files::is_safe_relative(good)) << good;
    }
}

TEST(Files, FoldersAreMadeListedAndRemoved) {
    TempDir dir;
    std::string deep = dir.file("a/b/c");
    ASSERT_EQ(Files::make_dirs(deep), "");
    ASSERT_EQ(Files::write_atomic(Files::join(deep, "f"), "1"), "");
    ASSERT_EQ(Files::write_atomic(dir.file("a/z"), "1"), "");
    std::vector<engine::DirEntry> entries;
    ASSERT_TRUE(Files::list(dir.file("a"), entries, nullptr));
    // The listing covers one level: b and z are there, while c and the file inside it are not.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "b");
    EXPECT_TRUE(entries[0].is_dir);
    EXPECT_FALSE(entries[1].is_dir);
    EXPECT_EQ(Files::size(dir.file("a/z")), 1);
    EXPECT_GT(Files::modified_unix_msec(dir.file("a/z")), 0);
    EXPECT_EQ(Files::remove_tree(dir.file("a")), "");
    EXPECT_FALSE(Files::exists(dir.file("a")));
    std::string err;
    EXPECT_FALSE(Files::list(dir.file("a"), entries, &err));
    EXPECT_NE(err.find("No such file or directory"), std::string::npos);
}

TEST(RecordFile, RoundTripAndBounds) {
    TempDir dir;
    std::string path = dir.file("cache.rec");
    std::string record;
    // Gives the same varied digits on each run: 0, 919, 838 and so on. The largest product is
    // under 40 million, well within an int.
    for (int i = 0; i < 5000; i++) record += std::to_string(i * 7919 % 1000) + ",";
    ASSERT_EQ(RecordFile::write(path, record), "");
    // The bound applies to the unpacked record and is inclusive: exactly its size passes, and one
    // byte less is refused with no partial bytes.
    RecordRead r = RecordFile::read(path, record.size());
    ASSERT_TRUE(r.ok()) << r.problem;
    EXPECT_EQ(r.bytes, record);
    r = RecordFile::read(path, record.size() - 1);
    EXPECT_EQ(r.status, RecordRead::Status::TOO_LARGE);
    EXPECT_TRUE(r.bytes.empty());

    ASSERT_EQ(RecordFile::write(path, ""), "");
    // An empty record is valid and fits even a bound of zero.
    r = RecordFile::read(path, 0);
    EXPECT_TRUE(r.ok()) << r.problem;
    EXPECT_EQ(r.bytes, "");
}

TEST(RecordFile, ForeignDamagedAndMissingFilesAreRefused) {
    using S = RecordRead::Status;
    // The header takes 24 bytes: four of magic, four of version from offset 4, eight of length
    // from offset 8 and eight of digest from offset 16. The compressed frame follows.
    std::string good = RecordFile::encode(std::string(3000, 'r') + "tail");
    std::string other_version = good;
    other_version[4] = 3;
    std::string flipped = good;
    // Flips one bit inside the compressed frame and leaves the header as it was.
    flipped[good.size() - 6] = char(flipped[good.size() - 6] ^ 0x10);
    std::string wrong_digest = good;
    wrong_digest[17] = char(wrong_digest[17] ^ 1);
    std::string longer = good;
    // The record is 3004 bytes, 0x0BBC, so the lowest length byte goes from 0xBC to 0xBD without a
    // carry and the header claims 3005.
    longer[8] = char(longer[8] + 1);  // claims one byte more than the frame holds
    struct Case {
        std::string bytes;
        S status;
        const char* words;
    };
    // The cut to 24 bytes keeps the whole header and no frame at all, while the cut by five bytes
    // leaves an incomplete frame.
    const Case cases[] = {
        {"", S::FOREIGN, "is not a record file"},
        {"{\"json\": true}", S::FOREIGN, "is not a record file"},
        {other_version, S::FOREIGN, "of version 3, not 2"},
        {good.substr(0, good.size() - 5), S::DAMAGED, "is damaged"},
        {good.substr(0, 24), S::DAMAGED, "is damaged"},
        {flipped, S::DAMAGED, "is damaged"},
        {wrong_digest, S::DAMAGED, "its digest is wrong"},
        {longer, S::DAMAGED, "is damaged"},
    };
    for (const Case& c : cases) {
        RecordRead r = RecordFile::decode(c.bytes, 1 << 20, "x.rec");
        EXPECT_EQ(r.status, c.status) << c.words << ": " << r.problem;
        EXPECT_NE(r.problem.find(c.words), std::string::npos) << r.problem;
        // The name passed to decode opens each problem text.
        EXPECT_EQ(r.problem.rfind("x.rec ", 0), 0u);
    }
    TempDir dir;
    RecordRead r = RecordFile::read(dir.file("absent.rec"), 100);
    EXPECT_EQ(r.status, S::MISSING);
    EXPECT_NE(r.problem.find("No such file or directory"), std::string::npos);
    // These bytes are not a record, yet the answer is TOO_LARGE and not FOREIGN: the file's size
    // is judged before its format.
    ASSERT_EQ(Files::write_atomic(dir.file("big.rec"), std::string(100000, 'x')), "");
    EXPECT_EQ(RecordFile::read(dir.file("big.rec"), 100).status, S::TOO_LARGE);
}

TEST(RecordFile, FilesOfTheFirstVersionDigestTheRecordAndAreStillRead) {
    const std::string record = std::string(70000, 'r') + "tail";  // more than one output step
    std::string file = "RECZ";
    // The length is given because the version bytes contain zeros, which would end a plain C
    // string early.
    file += std::string("\x01\x00\x00\x00", 4);
    // Writes the length with its lowest byte first: 70004 is 0x11174, so the bytes are 74 11 01
    // and then five zeros.
    for (int i = 0; i < 8; i++) file.push_back(char((record.size() >> (8 * i)) & 0xff));
    // The first eight raw bytes of the digest, taken over the unpacked record.
    file += engine::Digest::sha256(record).substr(0, 8);
    file += engine::Zstd::compress(record);
    RecordRead r = RecordFile::decode(file, 1 << 20, "old.rec");
    ASSERT_TRUE(r.ok()) << r.problem;
    EXPECT_EQ(r.bytes, record);
    // Offset 17 is the second digest byte, so the frame still unpacks and only the digest check
    // can fail.
    file[17] = char(file[17] ^ 1);
    EXPECT_EQ(RecordFile::decode(file, 1 << 20, "old.rec").problem,
              "old.rec is damaged (its digest is wrong)");
    // The version written now digests the frame, and a record of a forged length is refused.
    std::string now = RecordFile::encode(record);
    EXPECT_EQ(now[4], char(RecordFile::VERSION));
    // With both low bytes at 0xff the claimed length becomes 0x1FFFF, or 131071. That is still
    // under the bound of 1048576, so the refusal comes from the mismatch and not from the size
    // limit.
    now[8] = char(0xff);
    now[9] = char(0xff);  // claims 65535 + more bytes
    EXPECT_EQ(RecordFile::decode(now, 1 << 20, "x.rec").status, RecordRead::Status::DAMAGED);
}
