/*
 * Feeds manifest text, file names, signatures and version strings held in memory to
 * LauncherManifest's static functions, with no server or install folder involved. The parsing
 * tests take either the complete Release from the fixture or a minimal manifest built by with(),
 * in which one top-level key is swapped, usually for a text from download(). The signature test
 * signs a Release with the fixture's fixed key and then alters one input at a time. No state is
 * shared between the tests, so they can run in any order.
 */
#include "launcher/launcher_manifest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include "engine/signature.h"
#include "launcher_fixture.h"

using launcher_test::Release;

namespace {

// The unchanged text must itself be accepted, or a refusal would say nothing about the replaced
// key. The engine's size is written 12.0 on purpose: a whole number in decimal form has to be read
// as valid, while 1.5 is refused below.
std::string with(const std::string& key, const std::string& value) {
    // A manifest of good downloads with one top-level key replaced.
    std::map<std::string, std::string> keys = {
        {"version", "\"1.0\""},
        {"launcher",
         R"({"file": "mirelands", "size": 12, "sha256": ")" + std::string(64, 'a') + "\"}"},
        {"engine",
         R"({"file": "game.exe", "size": 12.0, "sha256": ")" + std::string(64, 'b') + "\"}"},
        {"game", R"({"file": "game.pck", "size": 3, "sha256": ")" + std::string(64, 'c') + "\"}"},
    };
    // An empty value drops the key altogether. To keep the key with an empty JSON string, pass the
    // two quote characters instead, as the "empty version" case does.
    if (value.empty())
        keys.erase(key);
    else
        keys[key] = value;
    std::string out = "{";
    // The length is 1 while only the brace is there, so the first key gets no comma and each later
    // one does. Keys come out in map order, which puts "engine" first.
    for (const auto& [k, v] : keys) out += (out.size() > 1 ? ", \"" : "\"") + k + "\": " + v;
    return out + "}";
}

// The size goes in as raw JSON, so a case can pass 1.5 or a quoted "12". Nothing is escaped: a
// backslash in the name must arrive already doubled for JSON, hence four of them in the C++
// literal.
std::string download(const std::string& file, const std::string& size, const std::string& sha) {
    return "{\"file\": \"" + file + "\", \"size\": " + size + ", \"sha256\": \"" + sha + "\"}";
}

}  // namespace

TEST(LauncherManifest, ReadsAReleaseWithItsNotes) {
    Release r;
    std::optional<LauncherManifest> m = LauncherManifest::read(r.manifest());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->version, "1.2.0");
    EXPECT_EQ(m->launcher.file, "mirelands");
    EXPECT_EQ(m->engine.size, int64_t(r.engine.size()));
    EXPECT_EQ(m->game.file, "mirelands-game.pck");
    ASSERT_EQ(m->notes.size(), 1u);
    EXPECT_EQ(m->notes[0].date, "2024-03-09");
    EXPECT_EQ(m->notes[0].title, "Spring");
    // The base manifest has no notes, so erasing that key changes nothing. This shows that notes
    // are optional and read as an empty list.
    EXPECT_TRUE(LauncherManifest::read(with("notes", "")));
    EXPECT_EQ(LauncherManifest::read(with("notes", ""))->notes.size(), 0u);
}

TEST(LauncherManifest, RefusesEveryBrokenRule) {
    const std::string a64(64, 'a');
    const struct {
        const char* why;
        std::string key;
        std::string value;
    } cases[] = {
        {"size 1.5", "engine", download("game.exe", "1.5", a64)},
        {"size 0", "engine", download("game.exe", "0", a64)},
        {"size -4", "engine", download("game.exe", "-4", a64)},
        {"size as text", "engine", download("game.exe", "\"12\"", a64)},
        {"upper-case digest", "engine", download("game.exe", "12", std::string(63, 'a') + "A")},
        {"63 digits", "engine", download("game.exe", "12", std::string(63, 'a'))},
        {"65 digits", "engine", download("game.exe", "12", std::string(65, 'a'))},
        {"folder part", "game", download("data/game.pck", "3", a64)},
        {"backslash", "game", download("data\\\\game.pck", "3", a64)},
        {"other package", "game", download("other.pck", "3", a64)},
        {"package not .pck", "game", download("game.zip", "3", a64)},
        {"same name twice", "launcher", download("game.exe", "3", a64)},
        {"empty version", "version", "\"\""},
        {"no version", "version", ""},
        {"notes as object", "notes", "{}"},
        {"month 13", "notes",
         R"([{"date": "2024-13-01", "version": "", "title": "", "text": ""}])"},
        {"short year", "notes",
         R"([{"date": "24-01-01", "version": "", "title": "", "text": ""}])"},
        {"short month", "notes",
         R"([{"date": "2024-1-01", "version": "", "title": "", "text": ""}])"},
        {"note lacks text", "notes", R"([{"date": "2024-01-01", "version": "", "title": ""}])"},
        {"no engine", "engine", ""},
    };
    // Only the refusal is checked here, not which rule caused it; the texts are compared in the
    // last test.
    for (const auto& c : cases) EXPECT_FALSE(LauncherManifest::read(with(c.key, c.value))) << c.why;
    // The day is not checked against the length of its month, so 31 February passes although month
    // 13 does not. Empty note fields pass too, as long as the keys are there.
    EXPECT_TRUE(LauncherManifest::read(
        with("notes", R"([{"date": "2024-02-31", "version": "", "title": "", "text": ""}])")));
    EXPECT_FALSE(LauncherManifest::read("[1, 2]"));
    EXPECT_FALSE(LauncherManifest::read("{\"version\": "));
}

// Besides path parts and odd characters, this refuses names that the install folder uses itself:
// installed.cfg, and the endings .part and .old. A download with such a name could overwrite the
// record or a set-aside file.
TEST(LauncherManifest, NamesOfTheSafeShapeOnly) {
    const struct {
        const char* name;
        bool safe;
    } cases[] = {
        {"mirelands", true},
        {"game-1.2_x.pck", true},
        {"A", true},
        {"", false},
        {".", false},
        {"..", false},
        {".hidden", false},
        {"installed.cfg", false},
        {"game.pck.part", false},
        {"game.old", false},
        {"a=b", false},
        {"a\"b", false},
        {"a'b", false},
        {"a b", false},
        {"a\nb", false},
        {"C:x", false},
        {"a/b", false},
        {"a\\b", false},
        {"-rf", false},
    };
    for (const auto& c : cases) EXPECT_EQ(LauncherManifest::is_safe_name(c.name), c.safe) << c.name;
    // The explicit length keeps the zero byte inside the string; built from the plain literal it
    // would end at "a".
    EXPECT_FALSE(LauncherManifest::is_safe_name(std::string("a\0b", 3)));
    EXPECT_TRUE(LauncherManifest::is_safe_name(std::string(128, 'x')));
    EXPECT_FALSE(LauncherManifest::is_safe_name(std::string(129, 'x')));
}

TEST(LauncherManifest, SignatureCoversTheExactBytes) {
    const std::string secret = launcher_test::secret_key();
    const std::string key = launcher_test::public_hex();
    const std::string bytes = Release().manifest();
    const std::string sig = engine::Signature::hex(engine::Signature::sign(secret, bytes));
    ASSERT_EQ(sig.size(), 128u);
    EXPECT_TRUE(LauncherManifest::is_signed(bytes, sig, key));
    // Surrounding white space is ignored, which matters because Release::serve ends the signature
    // file with a newline.
    EXPECT_TRUE(LauncherManifest::is_signed(bytes, "  " + sig + "\r\n", key));
    EXPECT_FALSE(LauncherManifest::is_signed(bytes, "", key));
    EXPECT_FALSE(LauncherManifest::is_signed(bytes, sig, ""));
    std::string flipped = bytes;
    // Byte 10 is the colon after "version", which becomes a semicolon: one bit differs and the
    // length stays the same.
    flipped[10] ^= 1;
    EXPECT_FALSE(LauncherManifest::is_signed(flipped, sig, key));
    // A well-formed key from another secret, so the refusal comes from the signature check and not
    // from the key's format.
    const std::string other =
        engine::Signature::hex(engine::Signature::public_of(std::string(32, '\x11')));
    EXPECT_FALSE(LauncherManifest::is_signed(bytes, sig, other));
    std::string upper = sig;
    for (char& c : upper) c = char(std::toupper(c));
    EXPECT_FALSE(LauncherManifest::is_signed(bytes, upper, key));
}

// Missing number parts count as zero, so 1.2 equals 1.2.0 but 1.0 is below 1.0.0.1. The 30-digit
// pair would overflow a 64-bit integer, so such parts must still compare exactly.
TEST(LauncherManifest, VersionsCompareAsSemanticVersions) {
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"1.0.1", "1.0.0", 1},
        {"1.0.0", "1.0.1", -1},
        {"1.10.0", "1.9.9", 1},
        {"1.2", "1.2.0", 0},
        {"01.2", "1.2", 0},
        {"2", "1.99.99", 1},
        {"1.0.0b", "1.0.0a", 1},
        {"1.0", "1.0.0.1", -1},
        {"123456789012345678901234567890", "123456789012345678901234567889", 1},
        // A pre-release comes before its release, and after the release before it.
        {"2.0.0", "2.0.0-rc1", 1},
        {"2.0.0-rc1", "1.9.9", 1},
        {"1.2-rc1", "1.2.0-rc1", 0},
        // Pre-releases by their dotted identifiers: numbers by value and below words, and a
        // shorter list below a longer one that it begins.
        {"1.0.0-alpha", "1.0.0-alpha.1", -1},
        {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},
        {"1.0.0-alpha.beta", "1.0.0-beta", -1},
        {"1.0.0-beta.2", "1.0.0-beta.11", -1},
        {"1.0.0-beta.11", "1.0.0-rc.1", -1},
        {"1.0.0-rc.1", "1.0.0", -1},
        // Build data does not count.
        {"1.0.0+build.5", "1.0.0", 0},
        {"1.0.0-rc.1+7", "1.0.0-rc.1+8", 0},
        {"1.0.1+1", "1.0.0+9", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LauncherManifest::compare_versions(c.a, c.b), c.order) << c.a << " " << c.b;
        // Swapping the arguments must flip the sign, and equal versions must give 0 both ways. The
        // result has to be exactly -1, 0 or 1, not just any negative or positive number.
        EXPECT_EQ(LauncherManifest::compare_versions(c.b, c.a), -c.order) << c.a << " " << c.b;
    }
}

TEST(LauncherManifest, ARefusalNamesTheRuleAndADownloadsKeyItsFault) {
    std::string why;
    EXPECT_FALSE(LauncherManifest::read("[1]", why));
    EXPECT_EQ(why, "it is not a JSON object");
    EXPECT_FALSE(LauncherManifest::read(with("game", download("game.pck", "3", "x")), why));
    EXPECT_EQ(why, "\"game\" has no sha256 of 64 lower-case hexadecimal digits");
    // The digest is valid here, so the name rule is reached: the package takes the engine's name
    // with .pck in place of .exe.
    EXPECT_FALSE(LauncherManifest::read(
        with("game", download("other.pck", "3", std::string(64, 'c'))), why));
    EXPECT_EQ(why, "its game package is not named game.pck");
    EXPECT_EQ(LauncherManifest::key_problem(std::string(64, 'a')), "");
    EXPECT_EQ(LauncherManifest::key_problem(""), "is not set");
    EXPECT_EQ(LauncherManifest::key_problem(std::string(63, 'a')),
              "has 63 characters, not 64 hexadecimal digits");
    // The length is right at 64, so the character check decides, and it quotes the offending
    // character.
    EXPECT_EQ(LauncherManifest::key_problem(std::string(63, 'a') + "A"),
              "holds 'A', not only the digits 0-9 and a-f");
}
