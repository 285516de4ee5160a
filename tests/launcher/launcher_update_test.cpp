#include "launcher/launcher_update.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <functional>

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
    void run(std::string base = "?", std::string key = launcher_test::public_hex(),
             LauncherFiles::StepHook hook = nullptr) {
        update = std::make_unique<LauncherUpdate>();
        update->use_key(std::move(key), "data/server.cfg");
        update->use_step_hook(std::move(hook));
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
        {"no key", "?", "", nullptr, "the manifest_key in data/server.cfg is not set"},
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
    rig.release.version = "1.2.1";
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
    next.version = "1.2.2";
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

// A signed manifest of an earlier release, served again by a mirror, would take the game back
// to it: it is not taken, and the installed version plays offline. The same version and a
// newer one are taken.
TEST(LauncherUpdate, AnOlderSignedManifestIsNotTaken) {
    UpdateRig rig;
    rig.release.version = "1.10.0";
    rig.release.serve(rig.server, launcher_test::secret_key());
    rig.run();
    rig.run();
    ASSERT_EQ(rig.update->stage(), Stage::READY);
    Release old = rig.release;
    old.version = "1.9.3";
    old.engine = "a known bad engine";
    old.serve(rig.server, launcher_test::secret_key());
    const size_t asked = rig.file_requests().size();
    rig.run();
    EXPECT_EQ(rig.update->stage(), Stage::READY);
    EXPECT_TRUE(rig.update->offline());
    EXPECT_FALSE(rig.update->manifest());
    EXPECT_EQ(rig.file_requests().size(), asked);
    EXPECT_EQ(rig.installed("mirelands-game"), rig.release.engine);
    EXPECT_EQ(rig.update->files()->installed_version(), "1.10.0");
    EXPECT_TRUE(
        rig.log.has_error_containing("offers version 1.9.3, older than the installed "
                                     "1.10.0; it is not taken"));

    rig.release.serve(rig.server, launcher_test::secret_key());
    rig.run();
    EXPECT_FALSE(rig.update->offline());
    Release next = rig.release;
    next.version = "1.10.1";
    next.engine = "the next engine";
    next.serve(rig.server, launcher_test::secret_key());
    rig.run();
    EXPECT_EQ(rig.update->stage(), Stage::READY);
    EXPECT_EQ(rig.installed("mirelands-game"), next.engine);
}

// A build of the installed version with other files, served as a replay or by mistake, is
// not taken either: the same version must name the same files. A pre-release is older than
// its release.
TEST(LauncherUpdate, TheInstalledVersionIsTakenOnlyWithItsOwnFiles) {
    UpdateRig rig;
    rig.release.version = "2.0.0-rc.1";
    rig.release.serve(rig.server, launcher_test::secret_key());
    rig.run();
    rig.run();
    ASSERT_EQ(rig.update->stage(), Stage::READY);
    const Release installed = rig.release;

    const struct {
        const char* what;
        std::function<void(Release&)> change;
        const char* file;
    } others[] = {
        {"another engine", [](Release& r) { r.engine = "an engine built again"; },
         "mirelands-game"},
        {"another package", [](Release& r) { r.game = "other data"; }, "mirelands-game.pck"},
        {"another launcher", [](Release& r) { r.launcher = "a launcher built again"; },
         "mirelands"},
    };
    for (const auto& o : others) {
        SCOPED_TRACE(o.what);
        Release same = installed;
        o.change(same);
        same.serve(rig.server, launcher_test::secret_key());
        const size_t asked = rig.file_requests().size();
        rig.log.clear();
        rig.run();
        EXPECT_EQ(rig.update->stage(), Stage::READY);
        EXPECT_TRUE(rig.update->offline());
        EXPECT_EQ(rig.file_requests().size(), asked);
        EXPECT_TRUE(rig.log.has_error_containing(
            std::string("offers version 2.0.0-rc.1, the installed version, but with another ") +
            o.file));
    }
    EXPECT_EQ(rig.installed("mirelands-game"), installed.engine);
    EXPECT_EQ(rig.installed("mirelands-game.pck"), installed.game);
    EXPECT_EQ(rig.installed("mirelands"), installed.launcher);

    // The release after its pre-release is newer, and taken.
    Release final = installed;
    final.version = "2.0.0";
    final.engine = "the released engine";
    final.serve(rig.server, launcher_test::secret_key());
    rig.run();
    ASSERT_EQ(rig.update->stage(), Stage::READY);
    EXPECT_FALSE(rig.update->offline());
    EXPECT_EQ(rig.installed("mirelands-game"), final.engine);
    EXPECT_EQ(rig.update->files()->installed_version(), "2.0.0");
    EXPECT_EQ(rig.update->files()->launcher_version(), "2.0.0");
    installed.serve(rig.server, launcher_test::secret_key());
    rig.run();
    EXPECT_TRUE(rig.update->offline());
    EXPECT_TRUE(rig.log.has_error_containing(
        "offers version 2.0.0-rc.1, older than the installed 2.0.0; it is not taken"));
}

// An update cut short after its new launcher went in leaves the game at the version before;
// the launcher's own version is recorded, so the earlier release served again cannot take the
// launcher back to it. A launcher that knows its own version takes nothing older either.
TEST(LauncherUpdate, ALauncherIsNeverTakenBackToAnEarlierRelease) {
    UpdateRig rig;
    rig.run();
    rig.run();
    ASSERT_EQ(rig.update->stage(), Stage::READY);
    const Release first = rig.release;

    Release second = first;
    second.version = "1.3.0";
    second.launcher = "launcher bytes v2";
    second.engine = "engine bytes v2";
    second.serve(rig.server, launcher_test::secret_key());
    rig.run();
    ASSERT_TRUE(rig.update->halted());
    EXPECT_EQ(rig.installed("mirelands"), second.launcher);
    EXPECT_EQ(rig.update->files()->launcher_version(), "1.3.0");
    EXPECT_EQ(rig.update->files()->installed_version(), "1.2.0");
    rig.server.put(second.engine_name, "not the engine the manifest names");
    rig.run();
    EXPECT_EQ(rig.update->problem(), Problem::CORRUPT);

    first.serve(rig.server, launcher_test::secret_key());
    rig.log.clear();
    rig.run();
    EXPECT_EQ(rig.update->stage(), Stage::READY);
    EXPECT_TRUE(rig.update->offline()) << "the game of 1.2.0 still plays";
    EXPECT_EQ(rig.installed("mirelands"), second.launcher);
    EXPECT_TRUE(rig.log.has_error_containing(
        "offers version 1.2.0, older than the installed launcher's 1.3.0; it is not taken"));

    // A fresh folder and a launcher of 1.3.0 that was never recorded there.
    TempDir other;
    LauncherUpdate update;
    update.use_key(launcher_test::public_hex());
    update.use_launcher_name(first.launcher_name);
    update.use_own_version("1.3.0");
    update.begin(rig.server.url(), other.file("install"));
    pump(
        rig.server, [&] { update.update(); },
        [&] { return update.stage() != Stage::CHECKING; });
    EXPECT_EQ(update.problem(), Problem::NO_SITE);
    EXPECT_TRUE(rig.log.has_error_containing(
        "offers version 1.2.0, older than this launcher's own 1.3.0; it is not taken"));
}

// What is wrong is said, and where: a refused signed manifest names its broken rule, and a
// malformed downloads key is blamed on the configuration (no manifest is asked for then).
TEST(LauncherUpdate, ARefusalSaysWhatWasWrongAndWhere) {
    // The manifest served, from the release to serve; none: the release's own.
    using Spoil = std::function<std::string(Release&)>;
    const Spoil hostile_name = [](Release& r) {
        r.engine_name = "..x";
        return r.manifest();
    };
    const Spoil bad_size = [](Release& r) {
        std::string m = r.manifest();
        const std::string engine =
            launcher_test::download_json(launcher_test::download_of(r.engine_name, r.engine));
        m.replace(m.find(engine), engine.size(),
                  engine.substr(0, engine.find("\"size\"")) + "\"size\": -3}");
        return m;
    };
    const struct {
        const char* why;
        Spoil spoil;
        std::string key;
        const char* logged;
    } cases[] = {
        {"a hostile name", hostile_name, launcher_test::public_hex(),
         "manifest.json is refused: \"engine\" has no file name of letters, digits"},
        {"a bad size", bad_size, launcher_test::public_hex(),
         "manifest.json is refused: \"engine\" has no size that is a whole number above 0"},
        {"63 digits", nullptr, launcher_test::public_hex().substr(1),
         "the manifest_key in data/server.cfg has 63 characters, not 64 hexadecimal digits"},
        {"upper case", nullptr, engine::Text::upper(launcher_test::public_hex()),
         "the manifest_key in data/server.cfg holds '"},
    };
    for (const auto& c : cases) {
        UpdateRig rig;
        rig.run();
        rig.run();
        ASSERT_EQ(rig.update->stage(), Stage::READY) << c.why;
        Release r = rig.release;
        r.version = "9.0";
        const std::string m = c.spoil ? c.spoil(r) : r.manifest();
        r.serve(rig.server, launcher_test::secret_key());
        rig.server.put("manifest.json", m);
        rig.server.put("manifest.json.sig", engine::Signature::hex(engine::Signature::sign(
                                                launcher_test::secret_key(), m)));
        rig.log.clear();
        const size_t asked = rig.server.requests().size();
        rig.run("?", c.key);
        EXPECT_TRUE(rig.update->offline()) << c.why;
        EXPECT_TRUE(rig.log.has_error_containing(c.logged)) << c.why;
        EXPECT_FALSE(rig.log.has_error_containing("no manifest from")) << c.why;
        EXPECT_FALSE(rig.log.has_error_containing("not signed by the downloads key")) << c.why;
        if (!c.spoil) {
            EXPECT_EQ(rig.server.requests().size(), asked) << c.why;
        }
    }
}

namespace {

// The release a test starts from, installed whole by two runs (the launcher, then the rest).
void install_first(UpdateRig& rig) {
    rig.run();
    rig.run();
    ASSERT_EQ(rig.update->stage(), Stage::READY);
}

// Whether the install folder holds the engine and the package of one release and records it.
bool holds_whole(const UpdateRig& rig, const Release& r) {
    return rig.installed("mirelands-game") == r.engine &&
           rig.installed("mirelands-game.pck") == r.game &&
           LauncherFiles(rig.folder()).installed_version() == r.version;
}

// One launcher run against the site, in a child process killed before its `nth` folder step.
bool update_killed_at(UpdateRig& rig, int nth) {
    return launcher_test::killed_at(nth, [&](LauncherFiles::StepHook hook) {
        rig.run("?", launcher_test::public_hex(), std::move(hook));
    });
}

}  // namespace

// An update of the engine and the package killed at each step that changes the folder: the
// next start offline plays one whole version (never the new engine on the old package) and
// keeps the old files until the new version is whole; the next start online ends in the new.
TEST(LauncherUpdate, AKillAtAnyStepOfTheGamesInstallLeavesOneWholeVersion) {
    int kills = 0;
    for (int nth = 1; nth < 40; ++nth) {
        UpdateRig rig;
        install_first(rig);
        const Release first = rig.release;
        rig.release.version = "1.3.0";
        rig.release.engine = "engine bytes v2, longer than the first one was";
        rig.release.game = "game package bytes v2";
        rig.release.serve(rig.server, launcher_test::secret_key());
        if (!update_killed_at(rig, nth)) break;
        ++kills;
        rig.run("");
        ASSERT_EQ(rig.update->stage(), Stage::READY) << "killed at step " << nth;
        EXPECT_TRUE(holds_whole(rig, first) || holds_whole(rig, rig.release))
            << "killed at step " << nth;
        EXPECT_FALSE(rig.update->files()->pending()) << "killed at step " << nth;
        rig.run();
        ASSERT_EQ(rig.update->stage(), Stage::READY) << "killed at step " << nth;
        EXPECT_FALSE(rig.update->offline()) << "killed at step " << nth;
        EXPECT_TRUE(holds_whole(rig, rig.release)) << "killed at step " << nth;
    }
    EXPECT_GE(kills, 6);  // the syncs, the intent, the renames and the last record
}

// A self-update killed at each step: a launcher is at the installed path at every moment, and
// the next start brings the new one.
TEST(LauncherUpdate, AKillAtAnyStepOfTheSelfUpdateLeavesALauncher) {
    int kills = 0;
    for (int nth = 1; nth < 20; ++nth) {
        UpdateRig rig;
        install_first(rig);
        rig.release.version = "1.3.0";
        rig.release.launcher = "launcher bytes v2";
        rig.release.serve(rig.server, launcher_test::secret_key());
        if (!update_killed_at(rig, nth)) break;
        ++kills;
        const std::string launcher = rig.installed("mirelands");
        EXPECT_TRUE(launcher == Release().launcher || launcher == rig.release.launcher)
            << "killed at step " << nth;
        rig.run("");
        EXPECT_EQ(rig.update->stage(), Stage::READY) << "killed at step " << nth;
        rig.run();
        EXPECT_EQ(rig.installed("mirelands"), rig.release.launcher) << "killed at step " << nth;
        rig.run();
        EXPECT_EQ(rig.update->stage(), Stage::READY) << "killed at step " << nth;
        EXPECT_TRUE(holds_whole(rig, rig.release)) << "killed at step " << nth;
    }
    EXPECT_GE(kills, 3);  // the sync, the rename and the record
}
