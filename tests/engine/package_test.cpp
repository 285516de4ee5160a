#include "engine/package.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/files.h"
#include "engine/log.h"
#include "temp_dir.h"

using engine::Files;
using engine::Package;

namespace {

std::string entry(const std::string& name, const std::string& bytes) {
    std::string out;
    auto number = [&out](uint64_t v) {
        for (int i = 0; i < 8; ++i) out += char((v >> (8 * i)) & 0xFF);
    };
    number(name.size());
    out += name;
    number(bytes.size());
    return out + bytes;
}

}  // namespace

TEST(Package, WritesAndUnpacksFoldersWhole) {
    TempDir dir;
    ASSERT_EQ(Files::make_dirs(dir.file("tree/data/ui")), "");
    ASSERT_EQ(Files::write_atomic(dir.file("tree/data/ui/texts.json"), "{}"), "");
    ASSERT_EQ(Files::write_atomic(dir.file("tree/data/server.cfg"), "[site]\n"), "");
    ASSERT_EQ(Package::write(dir.file("tree"), {"data"}, dir.file("game.pck")), "");
    ASSERT_EQ(Package::unpack(dir.file("game.pck"), dir.file("out")), "");
    EXPECT_EQ(Files::read_all(dir.file("out/data/ui/texts.json")).bytes, "{}");
    EXPECT_EQ(Files::read_all(dir.file("out/data/server.cfg")).bytes, "[site]\n");

    // Beside an engine: unpacked once into a folder of the cache, none in the engine's folder.
    ASSERT_EQ(Files::make_dirs(dir.file("install")), "");
    ASSERT_EQ(Files::rename(dir.file("game.pck"), dir.file("install/game-engine.pck")), "");
    const std::string root =
        Package::data_root_beside(dir.file("install/game-engine"), dir.file("cache"));
    ASSERT_EQ(Files::parent(root), dir.file("cache"));
    EXPECT_EQ(Files::read_all(Files::join(root, "data/server.cfg")).bytes, "[site]\n");
    std::vector<engine::DirEntry> installed;
    std::string problem;
    ASSERT_TRUE(Files::list(dir.file("install"), installed, &problem)) << problem;
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0].name, "game-engine.pck");
    EXPECT_EQ(Package::data_root_beside(dir.file("install/game-engine"), dir.file("cache")), root);
    EXPECT_EQ(Package::data_root_beside(dir.file("no-engine"), dir.file("cache")), "");
}

TEST(Package, AProgramCarriesItsPackageAtItsEnd) {
    TempDir dir;
    ASSERT_EQ(Files::make_dirs(dir.file("tree/data")), "");
    ASSERT_EQ(Files::write_atomic(dir.file("tree/data/server.cfg"), "[site]\n"), "");
    ASSERT_EQ(Package::write(dir.file("tree"), {"data"}, dir.file("game.pck")), "");
    ASSERT_EQ(Files::write_atomic(dir.file("program"),
                                  "\x7f"
                                  "ELF program bytes"),
              "");
    ASSERT_EQ(Package::attach(dir.file("program"), dir.file("game.pck"), dir.file("launcher")), "");
    EXPECT_EQ(Files::read_all(dir.file("launcher"))
                  .bytes.rfind("\x7f"
                               "ELF program bytes",
                               0),
              0u);

    const std::string root = Package::data_root_inside(dir.file("launcher"), dir.file("cache"));
    ASSERT_NE(root, "");
    EXPECT_EQ(Files::read_all(Files::join(root, "data/server.cfg")).bytes, "[site]\n");
    // A plain program, or one whose carried length runs past its start, carries nothing.
    EXPECT_EQ(Package::data_root_inside(dir.file("program"), dir.file("cache")), "");
    std::string bytes = "short";
    for (int i = 0; i < 8; ++i) bytes += char(0x7f);
    ASSERT_EQ(Files::write_atomic(dir.file("damaged"), bytes + Package::TAIL), "");
    EXPECT_EQ(Package::data_root_inside(dir.file("damaged"), dir.file("cache")), "");
    EXPECT_NE(Package::attach(dir.file("program"), dir.file("program"), dir.file("x")), "");
}

TEST(Package, RefusesPathsOutOfItsFolderAndDamage) {
    TempDir dir;
    const struct {
        const char* why;
        std::string bytes;
    } cases[] = {
        {"a parent part", std::string(Package::MAGIC) + entry("../escaped", "x")},
        {"an absolute path", std::string(Package::MAGIC) + entry("/tmp/escaped", "x")},
        {"cut short", std::string(Package::MAGIC) + entry("data/a", "xyz").substr(0, 20)},
        {"no magic", entry("data/a", "x")},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Files::write_atomic(dir.file("bad.pck"), c.bytes), "");
        EXPECT_NE(Package::unpack(dir.file("bad.pck"), dir.file("out/inner")), "") << c.why;
        EXPECT_FALSE(Files::exists(dir.file("out/escaped"))) << c.why;
    }
}

// An update replaces the package beside an engine while a game of the earlier version still
// runs from its unpacked folder: the new version gets a folder of its own, the running one
// keeps its files, and folders of versions no process runs from any more are removed.
TEST(Package, EachVersionBesideAnEngineHasItsOwnFolderWhileInUse) {
    TempDir dir;
    ASSERT_EQ(Files::make_dirs(dir.file("install")), "");
    const std::string engine_path = dir.file("install/game-engine");
    const std::string cache = dir.file("cache");
    // Each version's package differs in length, so its stamp differs whatever the clock.
    auto publish = [&](const std::string& text) {
        ASSERT_EQ(Files::make_dirs(dir.file("tree/data")), "");
        ASSERT_EQ(Files::write_atomic(dir.file("tree/data/version.txt"), text), "");
        ASSERT_EQ(Package::write(dir.file("tree"), {"data"}, engine_path + ".pck"), "");
    };
    auto version_in = [](const std::string& root) {
        return Files::read_all(Files::join(root, "data/version.txt")).bytes;
    };

    // A run of the first version that has ended: its folder is held by no process.
    publish("one");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(Package::data_root_beside(engine_path, cache).empty() ? 1 : 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<engine::DirEntry> folders;
    ASSERT_TRUE(Files::list(cache, folders, nullptr));
    ASSERT_EQ(folders.size(), 1u);
    const std::string ended = Files::join(cache, folders[0].name);

    // This process runs the second version, then the third is installed and started.
    publish("second");
    const std::string second = Package::data_root_beside(engine_path, cache);
    ASSERT_NE(second, "");
    EXPECT_NE(second, ended);
    EXPECT_FALSE(Files::exists(ended)) << "no process runs from it";
    publish("the third");
    const std::string third = Package::data_root_beside(engine_path, cache);
    ASSERT_NE(third, "");
    EXPECT_NE(third, second);
    EXPECT_EQ(version_in(second), "second") << "the running version's files are kept";
    EXPECT_EQ(version_in(third), "the third");
    EXPECT_EQ(Package::data_root_beside(engine_path, cache), third);
    folders.clear();
    ASSERT_TRUE(Files::list(cache, folders, nullptr));
    EXPECT_EQ(folders.size(), 2u) << "no unpacking left half made";

    // A package that cannot be unpacked says why.
    ASSERT_EQ(Files::write_atomic(engine_path + ".pck", "not a package"), "");
    std::string problem;
    EXPECT_EQ(Package::data_root_beside(engine_path, cache, &problem), "");
    EXPECT_NE(problem.find("is not a game package"), std::string::npos) << problem;
}

// A file of an unpacked folder deleted, cut or written over after the unpacking makes the next
// start unpack the package again, into the same folder; a folder as unpacked is taken as it
// is, by its sizes and times alone.
TEST(Package, AnUnpackedFolderWhoseFilesChangedIsUnpackedAgain) {
    TempDir dir;
    ASSERT_EQ(Files::make_dirs(dir.file("tree/data/ui")), "");
    ASSERT_EQ(Files::write_atomic(dir.file("tree/data/art_atlas.bin"), std::string(4096, 'a')), "");
    ASSERT_EQ(Files::write_atomic(dir.file("tree/data/ui/texts.json"), "{\"words\": 1}"), "");
    ASSERT_EQ(Files::make_dirs(dir.file("install")), "");
    const std::string engine_path = dir.file("install/game-engine");
    ASSERT_EQ(Package::write(dir.file("tree"), {"data"}, engine_path + ".pck"), "");
    const std::string cache = dir.file("cache");
    const std::string root = Package::data_root_beside(engine_path, cache);
    ASSERT_NE(root, "");
    const std::string atlas = Files::join(root, "data/art_atlas.bin");
    const std::string texts = Files::join(root, "data/ui/texts.json");

    const struct {
        const char* what;
        std::function<void()> damage;
    } damages[] = {
        {"bytes flipped in place",
         [&] {
             std::string bytes = Files::read_all(atlas).bytes;
             bytes[100] ^= 0x5a;
             ASSERT_EQ(Files::write_in_place(atlas, bytes), "");
         }},
        {"deleted", [&] { ASSERT_EQ(Files::remove(texts), ""); }},
        {"cut short", [&] { ASSERT_EQ(Files::write_in_place(atlas, "aaa"), ""); }},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        // A time of its own for the damage, as any later write has.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        d.damage();
        engine::LogCapture log;
        EXPECT_EQ(Package::data_root_beside(engine_path, cache), root);
        EXPECT_EQ(Files::read_all(atlas).bytes, std::string(4096, 'a'));
        EXPECT_EQ(Files::read_all(texts).bytes, "{\"words\": 1}");
        EXPECT_TRUE(log.has_error_containing("it is unpacked again"));
    }
    // Whole again: taken as it is, nothing unpacked.
    engine::LogCapture log;
    const int64_t before = Files::modified_unix_msec(atlas);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Package::data_root_beside(engine_path, cache), root);
    EXPECT_EQ(Files::modified_unix_msec(atlas), before);
    EXPECT_FALSE(log.has_error_containing("unpacked again"));

    // Damage that keeps the size and the time is found only by the game that reads the file;
    // once it says so, the next start unpacks the package again.
    std::string rotten = Files::read_all(atlas).bytes;
    rotten[7] ^= 1;
    ASSERT_EQ(Files::write_in_place(atlas, rotten), "");
    const timespec times[2] = {{before / 1000, (before % 1000) * 1000000},
                               {before / 1000, (before % 1000) * 1000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, atlas.c_str(), times, 0), 0);
    EXPECT_EQ(Package::data_root_beside(engine_path, cache), root);
    EXPECT_EQ(Files::read_all(atlas).bytes, rotten);
    EXPECT_TRUE(Package::unpack_again(root));
    EXPECT_EQ(Package::data_root_beside(engine_path, cache), root);
    EXPECT_EQ(Files::read_all(atlas).bytes, std::string(4096, 'a'));
    EXPECT_FALSE(Package::unpack_again(dir.file("tree"))) << "no unpacked folder";
}
