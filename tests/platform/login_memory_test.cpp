/*
 * Saves and loads the login memory through a real sealed file and checks what reaches the disk and
 * what comes back. Each fixture test works in a folder of its own, made before it and removed
 * after it, and opens the file with the phrase it was sealed under unless a refusal is wanted.
 * Saves report trouble as a text, empty on success, while loads report it through the log and fall
 * back to an empty memory. Some tests go around the class and read or write the file directly, to
 * see or plant contents that a plain round trip would hide.
 */
#include "platform/login_memory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../engine/crash_point.h"
#include "engine/files.h"
#include "engine/key_file.h"
#include "engine/log.h"

namespace {

constexpr int FAST = 10000;  // the fewest rounds the sealed key file takes
constexpr std::string_view PHRASE = "this machine";

class LoginMemoryTest : public ::testing::Test {
protected:
    // The process id and test name keep tests that run at the same time out of each other's
    // folder. The folder has to exist before the first save, because a save does not create
    // missing folders.
    void SetUp() override {
        _dir = std::filesystem::temp_directory_path() /
               ("login_memory_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_dir);
        path = (_dir / "login.cfg").string();
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }
    std::string path;

    // The files beside the login memory, itself left out.
    std::vector<std::string> beside() const {
        // The order of directory entries is unspecified, so callers check that there is exactly
        // one name before they look at the first.
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(_dir))
            if (entry.path().filename() != "login.cfg") out.push_back(entry.path().filename());
        return out;
    }

private:
    std::filesystem::path _dir;
};

// Both flags are on and account and password are filled, so this memory also meets the conditions
// of logs_in_at_once().
LoginMemory remembered() {
    LoginMemory m;
    m.account = "hero@example.org";
    m.password = "s3cret Pass";
    m.remember = true;
    m.auto_login = true;
    m.last_character = "Aldo";
    m.last_world = "Mirelands";
    return m;
}

TEST_F(LoginMemoryTest, RoundTripKeepsEveryFieldAndWritesAPrivateSealedFile) {
    const LoginMemory saved = remembered();
    ASSERT_EQ(saved.save(path, PHRASE, FAST), "");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask strips the file type bits from st_mode; 0600 leaves reading and writing to the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string bytes = engine::Files::read_all(path).bytes;
    // Without this check an unread file would pass the two searches below, since nothing is found
    // in an empty text.
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
    EXPECT_EQ(bytes.find("hero@"), std::string::npos);
    EXPECT_EQ(LoginMemory::load_from(path, PHRASE), saved);
    EXPECT_TRUE(saved.logs_in_at_once());
    // Nothing is left beside it.
    size_t files = 0;
    // This count includes login.cfg itself, so 1 means the save left only its result.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(path).parent_path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

// A save killed before its rename leaves a sealed temporary holding the password; the next
// start removes it, whether or not the player still wants to be remembered, and a save that
// forgets the password leaves nothing beside the file either.
TEST_F(LoginMemoryTest, TheTemporaryOfAKilledSaveGoesAtTheNextStartOrSave) {
    // The file that stands first holds no password. If a load after a killed save returned one, it
    // could only have come from the temporary.
    LoginMemory forgotten = remembered();
    forgotten.remember = false;
    ASSERT_EQ(forgotten.save(path, PHRASE, FAST), "");
    for (const engine::WriteStep step : {engine::WriteStep::WRITTEN, engine::WriteStep::SYNCED}) {
        ASSERT_TRUE(crash_point::crash_at(step, [&] { remembered().save(path, PHRASE, FAST); }));
        ASSERT_EQ(beside().size(), 1u);
        // A reverse search that starts at position 0 can match only there, so this asks whether
        // the name begins with the prefix.
        EXPECT_EQ(beside()[0].rfind("login.cfg.tmp-", 0), 0u);
        const LoginMemory loaded = LoginMemory::load_from(path, PHRASE);  // the next start
        // Loading does the removal itself: no save has run since the crash.
        EXPECT_TRUE(beside().empty());
        EXPECT_TRUE(loaded.password.empty());  // the old file stands
        EXPECT_EQ(loaded.last_character, "Aldo");
    }
    // This time no load comes between the crash and the next save, so the removal has to be the
    // work of save().
    ASSERT_TRUE(crash_point::crash_at(engine::WriteStep::SYNCED,
                                      [&] { remembered().save(path, PHRASE, FAST); }));
    ASSERT_EQ(beside().size(), 1u);
    ASSERT_EQ(forgotten.save(path, PHRASE, FAST), "");  // "remember" turned off
    EXPECT_TRUE(beside().empty());
}

TEST_F(LoginMemoryTest, NotRememberedKeepsOnlyTheLastCharacterAndWorld) {
    LoginMemory saved = remembered();
    saved.remember = false;
    ASSERT_EQ(saved.save(path, PHRASE, FAST), "");
    // The stored keys are read directly, because a load that merely dropped the account would look
    // the same as a save that never wrote it.
    engine::KeyFile file;
    ASSERT_EQ(file.load_encrypted(path, PHRASE), "");
    EXPECT_EQ(file.section_keys("entergame"),
              (std::vector<std::string>{"remember", "last_character", "last_world"}));
    const LoginMemory loaded = LoginMemory::load_from(path, PHRASE);
    EXPECT_EQ(loaded.account, "");
    EXPECT_EQ(loaded.password, "");
    EXPECT_FALSE(loaded.auto_login);
    EXPECT_EQ(loaded.last_character, "Aldo");
    EXPECT_EQ(loaded.last_world, "Mirelands");
}

TEST_F(LoginMemoryTest, AFileThatRemembersNothingLoadsWithoutItsAccount) {
    // Written key by key, since save() leaves out the account and password when remember is off
    // and could not produce this file.
    engine::KeyFile file;
    file.set("entergame", "remember", false);
    file.set("entergame", "account", "123");
    file.set("entergame", "password", "pw");
    file.set("entergame", "auto_login", true);
    ASSERT_EQ(file.save_encrypted(path, PHRASE, FAST), "");
    const LoginMemory loaded = LoginMemory::load_from(path, PHRASE);
    // Comparing with a fresh memory covers auto_login too: the stored true must not survive.
    EXPECT_EQ(loaded, LoginMemory());
}

TEST_F(LoginMemoryTest, RefusalsGiveTheEmptyMemory) {
    {  // no file: silent
        // Each block has its own capture, so the errors of one case are not counted in the next.
        engine::LogCapture log;
        EXPECT_EQ(LoginMemory::load_from(path, PHRASE), LoginMemory());
        EXPECT_TRUE(log.errors().empty());
    }
    ASSERT_EQ(remembered().save(path, PHRASE, FAST), "");
    {  // another machine's file
        engine::LogCapture log;
        EXPECT_EQ(LoginMemory::load_from(path, "another machine"), LoginMemory());
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("cannot be read on this machine; starting empty"),
                  std::string::npos);
    }
    {  // damaged
        std::string bytes = engine::Files::read_all(path).bytes;
        ASSERT_FALSE(bytes.empty());
        // XOR with a nonzero value always changes the byte, so the file surely differs from what
        // was sealed. The length stays the same.
        bytes[bytes.size() / 2] ^= 0x55;
        ASSERT_EQ(engine::Files::write_atomic(path, bytes), "");
        engine::LogCapture log;
        EXPECT_EQ(LoginMemory::load_from(path, PHRASE), LoginMemory());
        EXPECT_EQ(log.errors().size(), 1u);
    }
    // A save into a folder that does not exist fails with the reason and changes nothing.
    const LoginMemory kept = remembered();
    // Appending to the file's path names a folder login.cfg.d that nothing creates.
    const std::string problem = kept.save(path + ".d/none/login.cfg", PHRASE, FAST);
    EXPECT_FALSE(problem.empty());
    // The reason may end up in front of a reader, so it must not quote the password.
    EXPECT_EQ(problem.find("s3cret"), std::string::npos);
    EXPECT_EQ(kept, remembered());
}

TEST(LoginMemory, LogsInAtOnceOnlyWithEverythingGiven) {
    struct Case {
        bool remember, auto_login;
        const char* account;
        const char* password;
        bool at_once;
    };
    // Only the first row has all four conditions; each later row takes away exactly one, so no
    // condition can go unchecked.
    const Case cases[] = {{true, true, "1", "p", true},
                          {true, true, "1", "", false},
                          {true, true, "", "p", false},
                          {false, true, "1", "p", false},
                          {true, false, "1", "p", false}};
    for (const Case& c : cases) {
        LoginMemory m;
        m.remember = c.remember;
        m.auto_login = c.auto_login;
        m.account = c.account;
        m.password = c.password;
        EXPECT_EQ(m.logs_in_at_once(), c.at_once) << c.account << "/" << c.password;
    }
}

}  // namespace
