/*
 * Checks the sectioned key file: setting and reading typed values, parsing and writing its text,
 * and saving it plain or sealed under a pass phrase. Calls that can fail return an empty string on
 * success and the problem otherwise, so most checks compare a string with "". One file built with
 * every kind of value feeds the plain round trip, the sealed round trip and the random damage
 * test. A refused parse or sealed load must also leave the target empty, which is why some tests
 * fill it beforehand.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/key_file.h"
#include "engine/random.h"
#include "engine/record_file.h"
#include "temp_dir.h"

using engine::Files;
using engine::KeyFile;
using engine::KeyValue;

namespace {

// The values sit where writing to text could lose something: both ends of int64_t, the smallest
// positive double, signed zero and the infinities. Add new value kinds here and the tests that use
// this file cover them too.
KeyFile every_kind() {
    KeyFile f;
    f.set("numbers", "zero", 0);
    f.set("numbers", "negative", -860);
    f.set("numbers", "max", std::numeric_limits<int64_t>::max());
    f.set("numbers", "min", std::numeric_limits<int64_t>::min());
    // A whole real has to be written so that it reads back as a real; as plain 860 it would return
    // as an integer and the files would differ.
    f.set("reals", "whole", 860.0);
    f.set("reals", "tenth", 0.1);
    f.set("reals", "negative_zero", -0.0);
    f.set("reals", "huge", 1e300);
    f.set("reals", "tiny", 5e-324);
    f.set("reals", "up", std::numeric_limits<double>::infinity());
    f.set("reals", "down", -std::numeric_limits<double>::infinity());
    // NaN is unequal to itself under the plain double comparison, so the round trips pass only if
    // comparing key files counts two NaNs as the same value.
    f.set("reals", "nan", std::nan(""));
    f.set("texts", "empty", "");
    // This text and the next look like an integer and a flag, so they keep their kind only if they
    // are written in quotes.
    f.set("texts", "digits", "860");
    f.set("texts", "word", "true");
    // Holds quotes, a backslash, control bytes, and the signs that start a comment or a section
    // outside a text.
    f.set("texts", "escapes", "say \"hi\"\\ \n\t\r end \x01\x7f ;# [x] {y}");
    f.set("texts", "utf8", "Fjörð ∑");
    // The explicit length of 3 keeps the bytes after the NUL; built from the bare literal the text
    // would stop at "a".
    f.set("texts", "nul", std::string("a\0b", 3));
    f.set("flags", "on", true);
    f.set("flags", "off", false);
    KeyValue::Map cell;
    cell["key"] = "Ctrl+F1";
    cell["spell"] = "mend";
    KeyValue::Map item_cell{{"key", ""}, {"item", 3031}, {"fluid", 2}};
    f.set("hotkeys", "cells", KeyValue::List{cell, KeyValue::Map{}, item_cell});
    f.set("nested", "deep",
          KeyValue::List{KeyValue::List{}, KeyValue::List{1, 2.5, "x", false},
                         KeyValue::Map{{"inner", KeyValue::List{KeyValue::Map{{"a b", 1}}}}}});
    f.set("names", "process/fix_alpha_border", true);
    f.set("names", "game-0.1.tar.zst", "ab12");
    // The equals sign and the quotes belong to the key, so the written form must keep them apart
    // from the separator that follows.
    f.set("names", "with space = and \"quote\"", 1);
    f.set("a section with spaces", "k", 1);
    return f;
}

}  // namespace

TEST(KeyFile, EveryValueKindSurvivesARoundTrip) {
    KeyFile f = every_kind();
    KeyFile back;
    ASSERT_EQ(back.parse(f.text()), "") << f.text();
    EXPECT_TRUE(back == f) << f.text() << "\n---\n" << back.text();
    // Writing what was read must give the same bytes, so loading and saving a file does not
    // reshuffle it.
    EXPECT_EQ(back.text(), f.text());
    EXPECT_EQ(back.section_names(), f.section_names());
    EXPECT_EQ(back.section_keys("numbers"),
              (std::vector<std::string>{"zero", "negative", "max", "min"}));
    // Starts at 1 so that a value left unset cannot pass. The sign is tested on its own because
    // -0.0 == 0.0 holds.
    double z = 1;
    ASSERT_TRUE(back.get_real("reals", "negative_zero", z));
    EXPECT_TRUE(std::signbit(z));

    TempDir dir;
    ASSERT_EQ(f.save(dir.file("settings.cfg")), "");
    KeyFile loaded;
    ASSERT_EQ(loaded.load(dir.file("settings.cfg")), "");
    EXPECT_TRUE(loaded == f);
}

TEST(KeyFile, ReadsHandWrittenFiles) {
    // Mixes forms the writer need not produce: a byte order mark, CRLF beside LF, comments after
    // values, map keys without quotes, a list over several lines, commas before a closing bracket
    // and a section opened twice.
    const char* text =
        "\xEF\xBB\xBF; a comment\r\n"
        "[login]  # another\r\n"
        "  protocol_version = 860   ; trailing comment\r\n"
        "host=\"example.invalid\"\n"
        "\n"
        "[hotkeys]\n"
        "cells = [\n"
        "   {\"key\": \"F1\", spell: \"mend\"},  ; first cell\n"
        "   {},\n"
        "   {key: \"F3\", \"item\": 3031, \"fluid\": 2,},\n"
        "]\n"
        "[login]\n"
        "protocol_version = 861\n"
        "ratio = +1.5e3\n";
    KeyFile f;
    ASSERT_EQ(f.parse(text), "");
    int64_t v = 0;
    ASSERT_TRUE(f.get_int("login", "protocol_version", v));
    EXPECT_EQ(v, 861);  // the last one counts; the repeated section joins the first
    EXPECT_EQ(f.section_names(), (std::vector<std::string>{"login", "hotkeys"}));
    double r = 0;
    ASSERT_TRUE(f.get_real("login", "ratio", r));
    EXPECT_EQ(r, 1500.0);
    KeyValue::List cells;
    ASSERT_TRUE(f.get_list("hotkeys", "cells", cells));
    // The comma after the last cell does not add a fourth, while the empty map in the middle does
    // count as a cell.
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].find("spell")->as_text(), "mend");
    EXPECT_TRUE(cells[1].is_map() && cells[1].as_map().empty());
    EXPECT_EQ(cells[2].find("item")->as_int(), 3031);
    // A key the map lacks gives a null pointer, not an empty value.
    EXPECT_EQ(cells[2].find("use"), nullptr);
}

TEST(KeyFile, TypeQueriesAreStrict) {
    struct Case {
        const char* value;
        bool is_int, is_real, is_text, is_bool, is_list, is_map;
    };
    // The written form decides the kind, not the value: 860 is an integer, while 860.0 and 8.6e2
    // are reals of the same size. Only get_number accepts both.
    const Case cases[] = {
        {"860", true, false, false, false, false, false},
        {"-860", true, false, false, false, false, false},
        {"860.0", false, true, false, false, false, false},
        {"8.6e2", false, true, false, false, false, false},
        {"\"860\"", false, false, true, false, false, false},
        {"true", false, false, false, true, false, false},
        {"\"true\"", false, false, true, false, false, false},
        {"[860]", false, false, false, false, true, false},
        {"{}", false, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        KeyFile f;
        ASSERT_EQ(f.parse(std::string("[s]\nk = ") + c.value + "\n"), "") << c.value;
        int64_t i = 0;
        double d = 0;
        std::string t;
        bool b = false;
        KeyValue::List l;
        KeyValue::Map m;
        EXPECT_EQ(f.get_int("s", "k", i), c.is_int) << c.value;
        EXPECT_EQ(f.get_real("s", "k", d), c.is_real) << c.value;
        EXPECT_EQ(f.get_number("s", "k", d), c.is_int || c.is_real) << c.value;
        EXPECT_EQ(f.get_text("s", "k", t), c.is_text) << c.value;
        EXPECT_EQ(f.get_bool("s", "k", b), c.is_bool) << c.value;
        EXPECT_EQ(f.get_list("s", "k", l), c.is_list) << c.value;
        EXPECT_EQ(f.get_map("s", "k", m), c.is_map) << c.value;
        // An absent key and an absent section are both a plain false, the same answer as a wrong
        // type.
        EXPECT_FALSE(f.get_int("s", "missing", i));
        EXPECT_FALSE(f.get_int("missing", "k", i));
    }
}

TEST(KeyFile, BadFilesNameTheLine) {
    using namespace std::string_literals;
    struct Case {
        // A std::string, not a pointer, because the last case holds a NUL byte; a C string would
        // end before it and leave a valid file.
        std::string text;
        const char* problem_start;
    };
    const Case cases[] = {
        {"key = 1\n", "line 1: the key \"key\" comes before any [section]"},
        {"[s]\nk = 1\nk2 = hello\n", "line 3: \"hello\" is not a value"},
        {"[s]\n\nk =\n", "line 3: the key \"k\" has no value"},
        {"[s]\nk 1\n", "line 2: the key \"k\" lacks its \"=\""},
        {"[s\nk = 1\n", "line 1: the section name lacks its \"]\""},
        {"[]\n", "line 1: a section name is missing"},
        {"[s]\nk = \"open\n", "line 2: a text lacks its closing quote"},
        {"[s]\nk = \"bad \\q\"\n", "line 2: unknown escape \\q"},
        {"[s]\nk = \"\\x4\"\n", "line 2: \\x needs two hex digits"},
        {"[s]\nk = 99999999999999999999\n", "line 2: the whole number"},
        {"[s]\nk = 1e999\n", "line 2: the real 1e999 is out of range"},
        {"[s]\nk = 1.2.3\n", "line 2: \"1.2.3\" is not a value"},
        {"[s]\nk = 0x10\n", "line 2: \"0x10\" is not a value"},
        {"[s]\nk = 1 2\n", "line 2: unexpected"},
        {"[s]\nk = [1,\n2,\n", "line 4: a list lacks its closing"},
        {"[s]\nk = [1 2]\n", "line 2: a list holds"},
        {"[s]\nk = {\"a\" 1}\n", "line 2: the map key \"a\" lacks its \":\""},
        {"[s]\nk = {\"a\": 1\n", "line 3: a map lacks its closing"},
        {"[s]\nk = ]\n", "line 2:"},
        {"[s]\nk\x01 = 1\n", "line 2: a key cannot hold byte 0x01"},
        {"[s]\nk = 1\n\0 = 2\n"s, "line 3: a key cannot hold byte 0x00"},
    };
    for (const Case& c : cases) {
        KeyFile f;
        // The old value shows that a failed parse clears what was there before, as well as
        // whatever it had read by then.
        f.set("old", "value", 1);
        std::string problem = f.parse(c.text);
        EXPECT_EQ(problem.rfind(c.problem_start, 0), 0u) << c.text << " gave: " << problem;
        EXPECT_TRUE(f.empty()) << "a refused text leaves nothing behind";
    }
}

TEST(KeyFile, DeepNestingIsRefusedWithoutCrashing) {
    // The brackets are never closed either, so the depth problem must be found on the way in,
    // before the end of the text is reached.
    std::string deep = "[s]\nk = " + std::string(100000, '[') + "\n";
    KeyFile f;
    EXPECT_EQ(f.parse(deep).rfind("line 2: lists and maps nest too deeply", 0), 0u);
    // Exactly MAX_DEPTH nested lists are still accepted, so the limit is inclusive.
    std::string ok = "[s]\nk = " + std::string(KeyFile::MAX_DEPTH, '[') +
                     std::string(KeyFile::MAX_DEPTH, ']') + "\n";
    EXPECT_EQ(f.parse(ok), "");
}

TEST(KeyFile, LoadReportsTheFileAndTheCause) {
    TempDir dir;
    KeyFile f;
    std::string reason;
    // The returned problem carries the path for display; the optional second string gets the bare
    // cause without it.
    std::string problem = f.load(dir.file("absent.cfg"), &reason);
    EXPECT_EQ(problem, "cannot read " + dir.file("absent.cfg") + " (No such file or directory)");
    EXPECT_EQ(reason, "No such file or directory");
    ASSERT_EQ(Files::write_atomic(dir.file("bad.cfg"), "[s]\nk = oops\n"), "");
    problem = f.load(dir.file("bad.cfg"), &reason);
    EXPECT_EQ(problem.rfind(dir.file("bad.cfg") + ": line 2: ", 0), 0u) << problem;
    EXPECT_EQ(reason.rfind("line 2: ", 0), 0u);
}

TEST(KeyFile, SetEraseAndKeysKeepTheirOrder) {
    KeyFile f;
    f.set("s", "b", 1);
    f.set("s", "a", 2);
    // Setting an existing key replaces its value, even with another kind, but keeps its place: b,
    // a, b leaves the order b, a.
    f.set("s", "b", "now a text");
    EXPECT_EQ(f.section_keys("s"), (std::vector<std::string>{"b", "a"}));
    std::string t;
    EXPECT_TRUE(f.get_text("s", "b", t));
    EXPECT_TRUE(f.erase("s", "b"));
    EXPECT_FALSE(f.erase("s", "b"));
    EXPECT_FALSE(f.has_key("s", "b"));
    EXPECT_TRUE(f.has_section("s"));
    EXPECT_TRUE(f.erase_section("s"));
    EXPECT_FALSE(f.has_section("s"));
}

TEST(KeyFileSealed, RoundTripWrongPhraseAndDamage) {
    TempDir dir;
    std::string path = dir.file("login.cfg");
    KeyFile f = every_kind();
    f.set("entergame", "password", "hunter2 \"quoted\"");
    // The round count is given here but not to load_encrypted, which has to open the file from the
    // path and the phrase alone.
    ASSERT_EQ(f.save_encrypted(path, "a pass phrase", 10000), "");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type and leaves the permission bits: reading and writing for the
    // owner, nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    engine::FileRead raw = Files::read_all(path);
    ASSERT_TRUE(raw.ok);
    // Neither a value nor a section name may be readable in the sealed bytes.
    EXPECT_EQ(raw.bytes.find("hunter2"), std::string::npos);
    EXPECT_EQ(raw.bytes.find("entergame"), std::string::npos);

    KeyFile back;
    ASSERT_EQ(back.load_encrypted(path, "a pass phrase"), "");
    EXPECT_TRUE(back == f);

    back.set("x", "y", 1);
    // Only the case of the last letter differs. The reason cannot tell a wrong phrase from damage,
    // so it names both.
    std::string wrong = back.load_encrypted(path, "a pass phrasE");
    EXPECT_NE(wrong.find("a wrong pass phrase or a damaged file"), std::string::npos) << wrong;
    EXPECT_TRUE(back.empty());

    // A flipped bit anywhere (head, salt, nonce, body or tag) is refused.
    for (size_t at : {size_t(5), size_t(9), size_t(30), size_t(40), raw.bytes.size() - 1}) {
        // Each pass starts again from the intact bytes, so exactly one bit is wrong at a time.
        std::string damaged = raw.bytes;
        damaged[at] = char(damaged[at] ^ 0x04);
        ASSERT_EQ(Files::write_atomic(path, damaged), "");
        std::string problem = back.load_encrypted(path, "a pass phrase");
        EXPECT_FALSE(problem.empty()) << at;
        EXPECT_TRUE(back.empty());
    }
    // An empty file, the first 20 bytes of a sealed one and a plain key file are refused for their
    // form, with a different problem from the one for a wrong phrase.
    for (std::string cut : {std::string(), raw.bytes.substr(0, 20), std::string("[s]\nk = 1\n")}) {
        ASSERT_EQ(Files::write_atomic(path, cut), "");
        EXPECT_NE(back.load_encrypted(path, "a pass phrase").find("is not a sealed key file"),
                  std::string::npos);
    }
}

TEST(KeyFileSealed, DefaultRoundsAndAnEmptyPhrase) {
    TempDir dir;
    KeyFile f;
    f.set("s", "k", "v");
    // An empty phrase is allowed, and leaving out the last argument uses the default round count.
    ASSERT_EQ(f.save_encrypted(dir.file("a.cfg"), ""), "");
    KeyFile back;
    EXPECT_EQ(back.load_encrypted(dir.file("a.cfg"), ""), "");
    EXPECT_TRUE(back == f);
    EXPECT_NE(f.save_encrypted(dir.file("b.cfg"), "p", 10), "");  // too few rounds to be safe
}

TEST(KeyFile, DamagedTextsAreReadOrRefusedNeverCrash) {
    const std::string good = every_kind().text();
    const std::string sealed = engine::RecordFile::encode(good);
    // The fixed seed repeats the same damage on each run, so a failure can be reproduced.
    engine::SeededRandom random(42);
    for (int round = 0; round < 3000; round++) {
        std::string text = good;
        int edits = random.next_int(1, 4);
        for (int e = 0; e < edits; e++) {
            // Four edits of at most 20 erased bytes remove no more than 80, far less than the text
            // holds, so there is still a byte to pick.
            size_t at = size_t(random.next_int(0, int(text.size()) - 1));
            switch (random.next_int(0, 2)) {
                case 0:
                    text[at] = char(random.next_u32());
                    break;
                case 1:
                    text.erase(at, size_t(random.next_int(1, 20)));
                    break;
                default:
                    // The literal has ten characters, so index 10 is its closing NUL, which is
                    // still inside the array and a useful byte to insert.
                    text.insert(at, 1, "[]{}\",:=\n#"[random.next_int(0, 10)]);
            }
        }
        KeyFile f;
        std::string problem = f.parse(text);
        // Some edits leave a valid text, so success is allowed; a refusal must name a line and
        // leave the file empty.
        if (!problem.empty()) {
            EXPECT_EQ(problem.rfind("line ", 0), 0u) << problem;
            EXPECT_TRUE(f.empty());
        }
        std::string record = sealed;
        // The mask runs from 1 to 255 and is never 0, so the chosen byte really changes.
        record[size_t(random.next_int(0, int(record.size()) - 1))] ^=
            char(1 + random.next_int(0, 254));
        engine::RecordRead r = engine::RecordFile::decode(record, 1 << 20, "r");
        // A damaged record may be refused or still yield the original bytes, but altered bytes
        // must not come back as a success.
        EXPECT_TRUE(!r.ok() || r.bytes == good);
    }
}
