/*
 * Runs the file fetch against a download server inside the test, both driven by polling from one
 * thread. A typical case lays down a part file, sets a fault on the server, runs the fetch until
 * its finished signal, then checks the failure, the part left on disk, the requests seen and the
 * log. The part on disk is the state that carries over from one attempt to the next: its length
 * decides the range asked for, and its content is covered by the final check. Time comes from a
 * fake clock, so a stall needs no real waiting.
 */
#include "launcher/file_fetch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/files.h"
#include "engine/log.h"
#include "launcher_fixture.h"

using launcher_test::download_of;
using launcher_test::pump;
using Fault = DownloadServer::Fault;
using Failure = FileFetch::Failure;

namespace {

// Everything one fetch needs, for a file of 100 bytes. The order of the members matters: files is
// built from dir, and fetch from clock, so each must come after what it uses.
struct FetchRig {
    TempDir dir;
    DownloadServer server;
    LauncherFiles files{dir.path()};
    engine::FakeClock clock;
    FileFetch fetch{clock};
    int ends = 0;
    bool ok = false;
    std::string bytes = std::string(100, '\0');
    LauncherManifest::Download d;

    FetchRig() {
        // The alphabet repeated: byte 0 is 'a', byte 26 is 'a' again and byte 99 is 'v'. The bytes
        // must be filled in before the download is described from them.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char('a' + i % 26);
        d = download_of("game.pck", bytes);
        EXPECT_TRUE(server.start());
        server.put("game.pck", bytes);
        // Counting the ends, not just noting one, lets a test prove that a fetch ended once and
        // lets run() be used repeatedly on one rig.
        fetch.finished.connect([this](bool result) {
            ++ends;
            ok = result;
        });
    }
    // Puts down a part as an earlier attempt would have left it.
    void part(const std::string& held) {
        ASSERT_EQ(engine::Files::write_atomic(files.part_path("game.pck"), held), "");
    }
    std::string held() const { return engine::Files::read_all(files.part_path("game.pck")).bytes; }
    // Tells whether the fetch ended, not whether it succeeded; that is in ok. The count is taken
    // before start(), because a fetch can end inside that call.
    bool run(const std::string& base = "") {
        const int before = ends;
        fetch.start(base.empty() ? server.url() : base, d, files);
        return pump(
            server, [&] { fetch.poll(); }, [&] { return ends > before; });
    }
    // A request is recorded as its request line, followed by the range if one was asked for, as in
    // "GET /game.pck HTTP/1.1 bytes=40-".
    std::string last_request() const {
        auto r = server.requests();
        return r.empty() ? "" : r.back();
    }
};

}  // namespace

TEST(FileFetch, DownloadsChecksAndLeavesThePart) {
    FetchRig rig;
    ASSERT_TRUE(rig.run());
    EXPECT_TRUE(rig.ok);
    EXPECT_EQ(rig.ends, 1);
    EXPECT_EQ(rig.fetch.fetched(), 100);
    EXPECT_EQ(rig.held(), rig.bytes);
    EXPECT_EQ(rig.last_request(), "GET /game.pck HTTP/1.1");
}

TEST(FileFetch, AWholePartIsCheckedWithoutAConnection) {
    FetchRig rig;
    // The part already has all 100 bytes, so nothing is left to ask for and just the check
    // remains.
    rig.part(rig.bytes);
    ASSERT_TRUE(rig.run());
    EXPECT_TRUE(rig.ok);
    EXPECT_TRUE(rig.server.requests().empty());

    // The whole size but the wrong bytes: CORRUPT, the part gone, the next try from byte 0.
    std::string wrong = rig.bytes;
    // One byte changes but the length stays 100, so it is the digest that must tell the
    // difference.
    wrong[50] = '!';
    rig.part(wrong);
    engine::LogCapture log;
    ASSERT_TRUE(rig.run());
    EXPECT_FALSE(rig.ok);
    EXPECT_EQ(rig.fetch.failure(), Failure::CORRUPT);
    EXPECT_EQ(rig.fetch.fetched(), 0);
    EXPECT_FALSE(engine::Files::exists(rig.files.part_path("game.pck")));
    EXPECT_TRUE(log.has_error_containing("Launcher: game.pck is not the file the manifest names"));
    ASSERT_TRUE(rig.run());
    EXPECT_TRUE(rig.ok);
    // No range in the request: the corrupt part was removed, so the file is fetched from its
    // start.
    EXPECT_EQ(rig.last_request(), "GET /game.pck HTTP/1.1");
}

TEST(FileFetch, ResumesAPartWithARange) {
    const struct {
        Fault fault;
        const char* why;
    } cases[] = {
        {Fault::NONE, "206 completes the file"},
        {Fault::IGNORE_RANGE, "200 starts the part over"},
        {Fault::WRONG_RANGE, "a range from elsewhere starts the part over"},
    };
    for (const auto& c : cases) {
        FetchRig rig;
        rig.server.set_fault(c.fault);
        // 40 of the 100 bytes are held, so the first request must ask for byte 40 onwards,
        // whatever the server then makes of it.
        rig.part(rig.bytes.substr(0, 40));
        ASSERT_TRUE(rig.run()) << c.why;
        EXPECT_TRUE(rig.ok) << c.why;
        EXPECT_EQ(rig.held(), rig.bytes) << c.why;
        EXPECT_EQ(rig.server.requests().front(), "GET /game.pck HTTP/1.1 bytes=40-") << c.why;
    }
}

// The check reads the part from disk, the part kept from earlier included: a damaged one fails
// although the rest arrives sound. A part whose length changes while its range is asked for is
// started over instead of spliced.
TEST(FileFetch, TheResumedPartOnDiskIsWhatIsChecked) {
    {
        FetchRig rig;
        std::string damaged = rig.bytes.substr(0, 40);
        // The length is still 40, so the fetch resumes as usual and the damage shows in the check
        // at the end.
        damaged[7] = '!';
        rig.part(damaged);
        engine::LogCapture log;
        ASSERT_TRUE(rig.run());
        EXPECT_FALSE(rig.ok);
        EXPECT_EQ(rig.fetch.failure(), Failure::CORRUPT);
        EXPECT_EQ(rig.server.requests().front(), "GET /game.pck HTTP/1.1 bytes=40-");
        EXPECT_FALSE(engine::Files::exists(rig.files.part_path("game.pck")));
        EXPECT_TRUE(
            log.has_error_containing("Launcher: game.pck is not the file the manifest names"));
        ASSERT_TRUE(rig.run());  // the next try fetches it whole
        EXPECT_TRUE(rig.ok);
    }
    FetchRig rig;
    rig.part(rig.bytes.substr(0, 40));
    // start() has noted a part of 40 bytes by now. Cutting it to 20 before the first poll means
    // that an answer from byte 40 would leave a gap of 20 bytes.
    rig.fetch.start(rig.server.url(), rig.d, rig.files);  // the range is asked for
    rig.part(rig.bytes.substr(0, 20));                    // before the answer is read
    ASSERT_TRUE(pump(
        rig.server, [&] { rig.fetch.poll(); }, [&] { return rig.ends > 0; }));
    EXPECT_TRUE(rig.ok);
    EXPECT_EQ(rig.held(), rig.bytes);
    // The last request carries no range, which shows the file was fetched again whole.
    EXPECT_EQ(rig.last_request(), "GET /game.pck HTTP/1.1");
}

// A file of several write blocks resumed from a part that ends inside one: the kept bytes and
// the new ones make one digest; a byte damaged deep in the kept part is found all the same.
TEST(FileFetch, ALongFileResumedAcrossItsBlocks) {
    for (const bool damaged : {false, true}) {
        FetchRig rig;
        rig.bytes.resize(2 * FileFetch::WRITE_BLOCK + 12345);
        for (size_t i = 0; i < rig.bytes.size(); ++i) rig.bytes[i] = char((i * 7919) >> 5);
        rig.d = download_of("game.pck", rig.bytes);
        rig.server.put("game.pck", rig.bytes);
        // The kept part ends one byte into the second block, so the resumed data does not begin on
        // a block boundary.
        std::string kept = rig.bytes.substr(0, FileFetch::WRITE_BLOCK + 1);
        // Flipping one bit always changes the byte, whatever its value; this one lies near the end
        // of the first block.
        if (damaged) kept[FileFetch::WRITE_BLOCK - 3] ^= 1;
        rig.part(kept);
        engine::LogCapture log;
        ASSERT_TRUE(rig.run()) << damaged;
        EXPECT_EQ(rig.ok, !damaged);
        EXPECT_EQ(rig.server.requests().front(),
                  "GET /game.pck HTTP/1.1 bytes=" + std::to_string(kept.size()) + "-");
        if (!damaged) {
            EXPECT_EQ(rig.held(), rig.bytes);
        }
        // A sound part stays for its later use, while a corrupt one is removed.
        EXPECT_EQ(engine::Files::exists(rig.files.part_path("game.pck")), !damaged);
    }
}

TEST(FileFetch, FailuresKeepOrDropThePartAndSayWhy) {
    // Each case starts from a part of 40 bytes. An answer that is refused leaves it at 40; a
    // connection cut after 30 more leaves 40 + 30 = 70 to resume from; a 200 without a body has
    // already restarted the part and leaves 0; too many bytes remove it.
    const struct {
        Fault fault;
        // How many bytes of the body are sent before the server hangs up, for CUT.
        int64_t cut;
        // The HTTP status to answer with, for STATUS.
        int status;
        Failure failure;
        int64_t part_after;  // -1: no part
        const char* logged;
        const char* why;
    } cases[] = {
        {Fault::REFUSE_RANGE, 0, 0, Failure::REFUSED, 40, "game.pck answered HTTP 416",
         "416 to the range"},
        {Fault::CUT, 30, 0, Failure::STALLED, 70, "ended after 70 of its 100 bytes",
         "closed after 30 of 60"},
        {Fault::OVERLONG, 0, 0, Failure::CORRUPT, -1, "game.pck is longer than the manifest says",
         "a chunk past the size"},
        {Fault::EMPTY, 0, 0, Failure::STALLED, 0, "ended after 0 of its 100 bytes",
         "200 without a body empties the part"},
        {Fault::STATUS, 0, 301, Failure::REFUSED, 40, "game.pck answered HTTP 301",
         "a redirect is not followed"},
        {Fault::STATUS, 0, 404, Failure::REFUSED, 40, "game.pck answered HTTP 404", "404"},
    };
    for (const auto& c : cases) {
        FetchRig rig;
        rig.server.set_fault(c.fault, c.cut, c.status);
        rig.part(rig.bytes.substr(0, 40));
        engine::LogCapture log;
        ASSERT_TRUE(rig.run()) << c.why;
        EXPECT_EQ(rig.fetch.failure(), c.failure) << c.why;
        // The size of a file that does not exist is -1, so this one comparison covers both a kept
        // part and a dropped one.
        EXPECT_EQ(engine::Files::size(rig.files.part_path("game.pck")), c.part_after) << c.why;
        EXPECT_TRUE(log.has_error_containing(c.logged)) << c.why;
    }
    // The next attempt after a cut asks for the rest.
    FetchRig rig;
    // The first attempt stops at 40 + 30 = 70 bytes, so the second, with the fault lifted, has to
    // ask from byte 70.
    rig.server.set_fault(Fault::CUT, 30);
    rig.part(rig.bytes.substr(0, 40));
    ASSERT_TRUE(rig.run());
    rig.server.set_fault(Fault::NONE);
    ASSERT_TRUE(rig.run());
    EXPECT_TRUE(rig.ok);
    EXPECT_EQ(rig.last_request(), "GET /game.pck HTTP/1.1 bytes=70-");
}

// A disk that takes no more bytes: DISK, with the system's reason and the part's path.
TEST(FileFetch, APartThatCannotBeWrittenEndsWithDisk) {
    FetchRig rig;
    rig.bytes.resize(3 * FileFetch::WRITE_BLOCK);
    rig.d = download_of("game.pck", rig.bytes);
    rig.server.put("game.pck", rig.bytes);
    // On Linux, writes to /dev/full fail with "No space left on device", so a link in the part's
    // place acts as a full disk without filling one.
    ASSERT_EQ(::symlink("/dev/full", rig.files.part_path("game.pck").c_str()), 0);
    engine::LogCapture log;
    ASSERT_TRUE(rig.run());
    EXPECT_EQ(rig.fetch.failure(), Failure::DISK);
    EXPECT_TRUE(log.has_error_containing("Launcher: cannot write " +
                                         rig.files.part_path("game.pck") + " (No space left"));
}

TEST(FileFetch, AnAnswerPastTheSizeIsCorrupt) {
    FetchRig rig;
    // The server now holds 104 bytes, while the download still names 100.
    rig.server.put("game.pck", rig.bytes + "tail");  // the site's file is longer than named
    engine::LogCapture log;
    ASSERT_TRUE(rig.run());
    EXPECT_EQ(rig.fetch.failure(), Failure::CORRUPT);
    EXPECT_FALSE(engine::Files::exists(rig.files.part_path("game.pck")));
}

// A site sends its folder's files straight from the file: a client that hangs up with much of
// the file still to come (an answer past the size) leaves the site serving, not ended by the
// broken pipe, and the connection is dropped.
TEST(FileFetch, AFolderSiteOutlivesAClientThatHangsUpMidFile) {
    FetchRig rig;
    const std::string site = rig.dir.file("site");
    ASSERT_EQ(engine::Files::make_dirs(site), "");
    // The 16 MiB behind the named 100 bytes are far more than is normally in flight on a
    // connection, so the server is still sending when the client hangs up.
    ASSERT_EQ(engine::Files::write_atomic(site + "/game.pck",
                                          rig.bytes + std::string(16 * 1024 * 1024, 'x')),
              "");
    ASSERT_EQ(engine::Files::write_atomic(site + "/right.pck", rig.bytes), "");
    // A second server, which serves the folder; the rig's own one takes no part in this test.
    DownloadServer folder(site);
    ASSERT_TRUE(folder.start());
    engine::LogCapture log;
    rig.fetch.start(folder.url(), rig.d, rig.files);
    ASSERT_TRUE(pump(
        folder, [&] { rig.fetch.poll(); }, [&] { return rig.ends > 0; }, 20000));
    EXPECT_EQ(rig.fetch.failure(), Failure::CORRUPT);
    // The fetch is over, so just the server is polled here, until it has noticed the hang-up and
    // let the connection go.
    EXPECT_TRUE(pump(
        folder, [] {}, [&] { return folder.open_connections() == 0; }, 20000));
    rig.d = download_of("right.pck", rig.bytes);
    rig.fetch.start(folder.url(), rig.d, rig.files);
    // ends is already 1 from the first fetch, so the second is over when it passes 1.
    ASSERT_TRUE(pump(
        folder, [&] { rig.fetch.poll(); }, [&] { return rig.ends > 1; }, 20000));
    EXPECT_TRUE(rig.ok);
}

TEST(FileFetch, StallsAfterTwentySecondsWithoutAByte) {
    FetchRig rig;
    rig.server.set_fault(Fault::SILENT);
    rig.fetch.start(rig.server.url(), rig.d, rig.files);
    // These rounds let the connection and the request go through while the fake clock stands
    // still, so none of them counts towards the stall.
    for (int i = 0; i < 20; ++i) {
        rig.server.poll();
        rig.fetch.poll();
    }
    // The limit itself does not yet count as a stall: at 20000 ms the fetch goes on, at 20001 ms
    // it ends.
    rig.clock.advance_msec(FileFetch::STALL_MSEC);
    rig.fetch.poll();
    EXPECT_EQ(rig.ends, 0);  // exactly 20000 ms is still waited out
    rig.clock.advance_msec(1);
    engine::LogCapture log;
    rig.fetch.poll();
    EXPECT_EQ(rig.ends, 1);
    EXPECT_EQ(rig.fetch.failure(), Failure::STALLED);
    EXPECT_TRUE(log.has_error_containing("Launcher: game.pck from " + rig.server.url() +
                                         "game.pck stalled: no byte for 20 s, after 0 of its "
                                         "100 bytes"));
}

TEST(FileFetch, AddressesThatCannotBeUsed) {
    // In order: no closing slash, a scheme other than http or https, a port that is not a number,
    // no scheme, no host, and plain http to a host that is not loopback.
    const char* bad[] = {"http://127.0.0.1", "ftp://127.0.0.1/", "http://127.0.0.1:x/",
                         "127.0.0.1/",       "http:///",         "http://example.com/"};
    for (const char* base : bad) {
        FetchRig rig;
        engine::LogCapture log;
        rig.fetch.start(base, rig.d, rig.files);
        // Nothing is polled here, so the refusal must already be reported inside start().
        EXPECT_EQ(rig.ends, 1) << base;
        EXPECT_EQ(rig.fetch.failure(), Failure::CONNECTION) << base;
        EXPECT_TRUE(log.has_error_containing(std::string("Launcher: cannot fetch from ") + base));
        EXPECT_TRUE(rig.server.requests().empty());
    }
    // Encoding goes byte by byte: the é is two bytes in UTF-8 and becomes %C3%A9, while letters
    // and the dot stay as they are.
    EXPECT_EQ(FileFetch::encode("a b+é.pck"), "a%20b%2B%C3%A9.pck");
    auto a = FileFetch::parse_address("https://downloads.example.com:8443/game/");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->tls);
    EXPECT_EQ(a->host, "downloads.example.com");
    EXPECT_EQ(a->port, 8443);
    // The path is kept without its leading slash but with its closing one, so a file name can
    // follow directly.
    EXPECT_EQ(a->path, "game/");
    EXPECT_TRUE(FileFetch::is_loopback("127.2.3.4"));
    EXPECT_TRUE(FileFetch::is_loopback("[::1]"));
    EXPECT_FALSE(FileFetch::is_loopback("128.0.0.1"));
    EXPECT_FALSE(FileFetch::is_loopback("127.0.0.1.example.com"));
}
