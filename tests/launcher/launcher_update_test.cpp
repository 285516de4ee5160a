#include "launcher/launcher_update.h"

#include <gtest/gtest.h>
#include <utime.h>

#include "engine/files.h"
#include "engine/log.h"
#include "launcher_fixture.h"

using launcher_test::pump;
using launcher_test::Release;
using Stage = LauncherUpdate::Stage;
using Problem = LauncherUpdate::Problem;

namespace {

struct UpdateRig {
    TempDir dir;
    DownloadServer server;
    Release release;
    engine::LogCapture log;
    std::unique_ptr<LauncherUpdate> update;
    int restarts = 0;

    UpdateRig() {
        EXPECT_TRUE(server.start());
        release.serve(server, launcher_test::secret_key());
    }
    std::string folder() const { return dir.file("install"); }
    // A new launcher run: begins an update and waits until it leaves CHECKING and FETCHING.
    void run(std::string base = "?", std::string key = launcher_test::public_hex()) {
        update = std::make_unique<LauncherUpdate>();
        update->use_key(std::move(key));
        update->use_launcher_name(release.launcher_name);
        update->restart_needed.connect([this] { ++restarts; });
        update->begin(base == "?" ? server.url() : base, folder());
        pump(
            server, [&] { update->update(); },
            [&] {
                return update->stage() == Stage::READY || update->stage() == Stage::FAILED ||
                       update->halted();
            });
    }
    std::string installed(const std::string& file) const {
        return engine::Files::read_all(engine::Files::join(folder(), file)).bytes;
    }
    std::vector<std::string> file_requests() const {
        std::vector<std::string> out;
        for (const std::string& r : server.requests())
            if (r.find("manifest.json") == std::string::npos) out.push_back(r);
        return out;
    }
};

}  // namespace

TEST(LauncherUpdate, ANewLauncherFirstThenTheRest) {
    UpdateRig rig;
    rig.run();
    EXPECT_EQ(rig.update->stage(), Stage::FETCHING);
    EXPECT_EQ(rig.restarts, 1);
    EXPECT_EQ(rig.file_requests(), std::vector<std::string>{"GET /mirelands HTTP/1.1"});
    EXPECT_EQ(rig.installed("mirelands"), rig.release.launcher);

    // A new launcher that cannot be started ends in FAILED with a retry, not in FETCHING.
    rig.update->restart_failed();
    EXPECT_EQ(rig.update->stage(), Stage::FAILED);
    EXPECT_EQ(rig.update->problem(), Problem::NO_START);

    rig.run();  // the restarted launcher
    ASSERT_EQ(rig.update->stage(), Stage::READY);
    EXPECT_FALSE(rig.update->offline());
    EXPECT_EQ(rig.installed("mirelands-game"), rig.release.engine);
    EXPECT_EQ(rig.installed("mirelands-game.pck"), rig.release.game);
    EXPECT_EQ(rig.update->total(), int64_t(rig.release.engine.size() + rig.release.game.size()));
    EXPECT_EQ(rig.update->done(), rig.update->total());
    EXPECT_EQ(rig.update->playable(), engine::Files::join(rig.folder(), "mirelands-game"));
    EXPECT_EQ(rig.update->files()->installed_version(), "1.2.0");
    ASSERT_TRUE(rig.update->manifest());
    EXPECT_EQ(rig.update->manifest()->notes.size(), 1u);

    // All current: nothing fetched, total 0, READY again.
    const size_t asked = rig.file_requests().size();
    rig.run();
    EXPECT_EQ(rig.update->stage(), Stage::READY);
    EXPECT_EQ(rig.update->total(), 0);
    EXPECT_EQ(rig.file_requests().size(), asked);
}

TEST(LauncherUpdate, WithoutASiteOrATrustedManifest) {
    UpdateRig rig;
    rig.run("");
    EXPECT_EQ(rig.update->stage(), Stage::FAILED);
    EXPECT_EQ(rig.update->problem(), Problem::NO_SITE);
    rig.run();
    rig.run();
    ASSERT_EQ(rig.update->stage(), Stage::READY);
    const size_t asked = rig.server.requests().size();

    // A playable install: no site, a plain-http site elsewhere, a missing, wrong or unkeyed
    // signature, a refused manifest and a 404 all play offline, and drop the manifest.
    const struct {
        const char* why;
        std::string base;
        std::string key;
        std::function<void(DownloadServer&)> spoil;
        const char* logged;
    } cases[] = {
        {"no site", "", launcher_test::public_hex(), nullptr, ""},
        {"plain http elsewhere", "http://downloads.example.com/", launcher_test::public_hex(),
         nullptr, "Launcher: cannot fetch from http://downloads.example.com/"},
        {"no key", "?", "", nullptr, "is not signed by the downloads key"},
        {"wrong key", "?",
         engine::Signature::hex(engine::Signature::public_of(std::string(32, '\x11'))), nullptr,
         "is not signed by the downloads key"},
        {"no signature", "?", launcher_test::public_hex(),
         [](DownloadServer& s) { s.put("manifest.json.sig", ""); },
         "is not signed by the downloads key"},
        {"a flipped byte", "?", launcher_test::public_hex(),
         [](DownloadServer& s) {
             std::string m = Release().manifest();
             m[m.size() - 2] = ' ';
             s.put("manifest.json", m);
         },
         "is not signed by the downloads key"},
        {"404", "?", launcher_test::public_hex(),
         [](DownloadServer& s) { s.set_fault(DownloadServer::Fault::STATUS, 0, 404); },
         "(result 0, HTTP 404)"},
    };
    for (const auto& c : cases) {
        Release().serve(rig.server, launcher_test::secret_key());
        rig.server.set_fault(DownloadServer::Fault::NONE);
        if (c.spoil) c.spoil(rig.server);
        rig.log.clear();
        rig.run(c.base, c.key);
        EXPECT_EQ(rig.update->stage(), Stage::READY) << c.why;
        EXPECT_TRUE(rig.update->offline()) << c.why;
        EXPECT_FALSE(rig.update->manifest()) << c.why;
        EXPECT_FALSE(rig.update->playable().empty()) << c.why;
        if (*c.logged) {
            EXPECT_TRUE(rig.log.has_error_containing(c.logged)) << c.why;
        }
    }
    EXPECT_EQ(rig.file_requests().size(), 3u);  // nothing fetched by any of them
    (void)asked;
}

TEST(LauncherUpdate, ResumesAPartAndRetriesAfterCorrupt) {
    UpdateRig rig;
    rig.run();
    rig.run();
    ASSERT_EQ(rig.update->stage(), Stage::READY);
    // A new engine, its part left half-way by an earlier run.
    rig.release.engine = std::string(1000, 'E');
    rig.release.serve(rig.server, launcher_test::secret_key());
    ASSERT_EQ(engine::Files::write_atomic(engine::Files::join(rig.folder(), "mirelands-game.part"),
                                          std::string(400, 'E')),
              "");
    rig.run();
    ASSERT_EQ(rig.update->stage(), Stage::READY);
    EXPECT_EQ(rig.file_requests().back(), "GET /mirelands-game HTTP/1.1 bytes=400-");
    EXPECT_EQ(rig.installed("mirelands-game"), rig.release.engine);
    EXPECT_EQ(rig.installed("mirelands-game.old"), Release().engine);  // until the next run

    // The site's file is not the one the manifest names: CORRUPT, then a retry from byte 0.
    Release next = rig.release;
    next.game = std::string(64, 'G');
    next.serve(rig.server, launcher_test::secret_key());
    rig.server.put("mirelands-game.pck", std::string(64, 'X'));
    rig.run();
    EXPECT_FALSE(engine::Files::exists(engine::Files::join(rig.folder(), "mirelands-game.old")));
    ASSERT_EQ(rig.update->stage(), Stage::FAILED);
    EXPECT_EQ(rig.update->problem(), Problem::CORRUPT);
    EXPECT_EQ(rig.update->playable(), "");
    rig.server.put("mirelands-game.pck", next.game);
    rig.update->check();
    pump(
        rig.server, [&] { rig.update->update(); },
        [&] {
            return rig.update->stage() == Stage::READY || rig.update->stage() == Stage::FAILED;
        });
    EXPECT_EQ(rig.update->stage(), Stage::READY);
    EXPECT_EQ(rig.file_requests().back(), "GET /mirelands-game.pck HTTP/1.1");
}

TEST(LauncherUpdate, AFileDamagedOnDiskIsHashedAndFetchedAgain) {
    UpdateRig rig;
    rig.run();
    rig.run();
    ASSERT_EQ(rig.update->stage(), Stage::READY);
    // Same length, other bytes, another time: no longer playable offline, and repaired online.
    std::string damaged = rig.release.game;
    damaged[0] ^= 1;
    const std::string path = engine::Files::join(rig.folder(), "mirelands-game.pck");
    ASSERT_EQ(engine::Files::write_atomic(path, damaged), "");
    utimbuf times{1000, 1000};
    ASSERT_EQ(utime(path.c_str(), &times), 0);
    rig.run("");
    EXPECT_EQ(rig.update->problem(), Problem::NO_SITE);
    rig.run();
    ASSERT_EQ(rig.update->stage(), Stage::READY);
    EXPECT_EQ(rig.installed("mirelands-game.pck"), rig.release.game);
    EXPECT_TRUE(rig.log.has_error_containing("mirelands-game.pck changed on disk"));
}

TEST(LauncherUpdate, AManifestForAnotherLauncherIsNotAccepted) {
    UpdateRig rig;
    rig.release.launcher_name = "other-launcher";
    rig.release.serve(rig.server, launcher_test::secret_key());
    rig.update = std::make_unique<LauncherUpdate>();
    rig.update->use_key(launcher_test::public_hex());
    rig.update->use_launcher_name("mirelands");
    rig.update->begin(rig.server.url(), rig.folder());
    pump(
        rig.server, [&] { rig.update->update(); },
        [&] { return rig.update->stage() != Stage::CHECKING; });
    EXPECT_EQ(rig.update->problem(), Problem::NO_SITE);
    EXPECT_TRUE(
        rig.log.has_error_containing("Launcher: the manifest names the launcher other-launcher"));
}
