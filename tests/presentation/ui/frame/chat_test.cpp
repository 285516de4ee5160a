#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../../engine/temp_dir.h"
#include "engine/key_file.h"
#include "engine/log.h"
#include "frame_fixture.h"
#include "presentation/ui/frame/chat_input.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/frame/chat_view.h"

using frame_test::key;
using Kind = GameMessage::Kind;

namespace {

struct ChatLine_ : ::testing::Test {
    ChatInput chat;
    std::vector<std::string> said;
    std::vector<bool> switches;

    void SetUp() override {
        chat.setup(frame_test::theme(), frame_test::texts().section("chat"));
        chat.switched.connect([this](bool on) { switches.push_back(on); });
        chat.use_talk([this](std::string_view line) { said.emplace_back(line); });
    }
    void type(std::string_view s) {
        for (char c : s) chat.typed(uint8_t(c));
    }
};

TEST_F(ChatLine_, EnterSwitchesOffAndOnForOneLine) {
    EXPECT_TRUE(chat.key(key("Enter")));  // empty line, chat on: off
    EXPECT_FALSE(chat.chat_on);
    type("ab");  // nothing is typed while off
    EXPECT_EQ(chat.text(), "");
    EXPECT_TRUE(chat.key(key("Kp Enter")));  // on for one line
    EXPECT_TRUE(chat.chat_on);
    EXPECT_TRUE(chat.one_line());
    type("hi");
    EXPECT_TRUE(chat.key(key("Enter")));
    EXPECT_EQ(said, std::vector<std::string>{"hi"});
    EXPECT_FALSE(chat.chat_on);
    EXPECT_EQ(switches, (std::vector<bool>{false, true, false}));
    // Chat on for good: saying keeps it on.
    chat.switch_to(true);
    type("yo");
    chat.key(key("Enter"));
    EXPECT_TRUE(chat.chat_on);
    EXPECT_EQ(chat.text(), "");
}

TEST_F(ChatLine_, EscapeLosesTheLineAndOffPassesEverything) {
    type("lost");
    EXPECT_TRUE(chat.key(key("Escape")));
    EXPECT_FALSE(chat.chat_on);
    EXPECT_EQ(chat.text(), "");
    for (const char* k : {"Escape", "Backspace", "Home", "Ctrl+A", "W", "F1"})
        EXPECT_FALSE(chat.key(key(k))) << k;
}

TEST_F(ChatLine_, EditingKeys) {
    // Backspace with repeats; on an empty line it passes on.
    type("abc");
    EXPECT_TRUE(chat.key(key("Backspace")));
    EXPECT_TRUE(chat.key(key("Backspace", true)));
    EXPECT_EQ(chat.text(), "a");
    EXPECT_TRUE(chat.key(key("Backspace")));
    EXPECT_FALSE(chat.key(key("Backspace")));
    EXPECT_FALSE(chat.key(key("Delete")));
    // Home then typing inserts at the start; Shift+Right at the end stays at the end.
    type("xyz");
    EXPECT_TRUE(chat.key(key("Home")));
    type(">");
    EXPECT_EQ(chat.text(), ">xyz");
    EXPECT_TRUE(chat.key(key("End")));
    EXPECT_TRUE(chat.key(key("Shift+Right")));
    EXPECT_EQ(chat.cursor(), 4);
    EXPECT_TRUE(chat.key(key("Shift+Left")));
    EXPECT_TRUE(chat.key(key("Delete")));
    EXPECT_EQ(chat.text(), ">xy");
    // Plain arrows and function keys are not the line's: they walk and fire hotkeys.
    EXPECT_FALSE(chat.key(key("Left")));
    EXPECT_FALSE(chat.key(key("F3")));
    EXPECT_FALSE(chat.key(key("Shift+Home")));  // exact modifier sets only
    EXPECT_TRUE(chat.key(key("Ctrl+A")));
    EXPECT_EQ(chat.text(), "");
}

TEST_F(ChatLine_, OnlyLatin1AndAtMostTheLongestLine) {
    chat.typed(8364);  // the euro sign
    chat.typed(10);
    chat.typed(0xE9);
    EXPECT_EQ(chat.text(), "\xC3\xA9");
    for (int i = 1; i < ChatInput::MAX_LENGTH + 5; ++i) chat.typed('x');
    EXPECT_EQ(int(chat.characters().size()), ChatInput::MAX_LENGTH);
}

TEST(ChatLine, TakesNothingBeforeTheTalkAction) {
    ChatInput chat;
    chat.setup(frame_test::theme(), frame_test::texts().section("chat"));
    chat.typed('a');
    EXPECT_FALSE(chat.key(key("Enter")));
    EXPECT_EQ(chat.text(), "");
    EXPECT_TRUE(chat.chat_on);
}

TEST_F(ChatLine_, CaretBlinks) {
    type("a");
    chat.tick(0);
    EXPECT_TRUE(chat.caret_shown());
    EXPECT_FALSE(chat.tick(599));
    EXPECT_TRUE(chat.tick(600));
    EXPECT_FALSE(chat.caret_shown());
    EXPECT_TRUE(chat.tick(1200));
    EXPECT_TRUE(chat.caret_shown());
    chat.typed('b', 1300);  // a change shows the caret and restarts the timer
    EXPECT_FALSE(chat.tick(1899));
    EXPECT_TRUE(chat.tick(1900));
}

TEST(ChatLine, ScrollMovesOnlyAsFarAsNeeded) {
    struct Case {
        double scroll, caret, width, room, expected;
    } cases[] = {
        {0, 50, 80, 100, 0},       // all fits
        {0, 150, 150, 100, 50},    // caret past the right edge
        {60, 150, 200, 100, 60},   // inside: kept
        {90, 50, 200, 100, 50},    // caret left of the view
        {120, 150, 160, 100, 60},  // no empty room on the right
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ChatInput::scroll_for(c.scroll, c.caret, c.width, c.room), c.expected);
}

TEST(ChatLine, PlaceInsetsTheLineLikeTheTimes) {
    ChatInput chat;
    chat.setup(frame_test::theme(), frame_test::texts().section("chat"));
    auto record = kit_test::parse(R"({"input": [10, 200, 300, 20], "time_x": 16})");
    chat.place(record, 2.0);
    EXPECT_EQ(chat.area(), (engine::RectF{32, 400, 576, 40}));
}

// A line too narrow for the placeholder (the enlarged phone fonts) shows its start and a cut
// mark within the line; a wide line shows all of it.
TEST(ChatLine, ThePlaceholderIsCutToTheLine) {
    ChatInput chat;
    chat.setup(frame_test::theme(), frame_test::texts().section("chat"));
    const std::string whole = frame_test::texts().section("chat").text("placeholder");
    ASSERT_FALSE(whole.empty());
    chat.place(kit_test::parse(R"({"input": [0, 0, 900, 20], "time_x": 4})"), 1.0);
    EXPECT_EQ(chat.shown_placeholder(), whole);
    chat.place(kit_test::parse(R"({"input": [0, 0, 120, 20], "time_x": 4})"), 1.3);
    const std::string cut = chat.shown_placeholder();
    ASSERT_GT(cut.size(), ChatInput::CUT_MARK.size());
    EXPECT_EQ(cut.substr(cut.size() - ChatInput::CUT_MARK.size()), ChatInput::CUT_MARK);
    EXPECT_EQ(whole.rfind(cut.substr(0, cut.size() - ChatInput::CUT_MARK.size()), 0), 0u);
    ScreenPen pen(frame_test::theme());
    pen.scale = 1.3;
    EXPECT_LE(pen.text_width(cut, ChatInput::ROLE), chat.area().w - pen.line_width());
}

TEST(ChatLine, SettingsKeepTheOtherSections) {
    TempDir dir;
    const std::string path = dir.file("settings.cfg");
    engine::KeyFile file;
    file.set("options", "sound", true);
    file.set("game_console", "wasdMode", true);
    ASSERT_EQ(file.save(path), "");

    ChatInput chat;
    EXPECT_EQ(chat.load_settings(path), "");
    EXPECT_FALSE(chat.chat_on);  // wasdMode true: the game starts with the chat off
    chat.switch_to(true);
    EXPECT_EQ(chat.save_settings(path), "");
    engine::KeyFile back;
    ASSERT_EQ(back.load(path), "");
    bool value = true;
    EXPECT_TRUE(back.get_bool("game_console", "wasdMode", value));
    EXPECT_FALSE(value);
    EXPECT_TRUE(back.get_bool("options", "sound", value));

    // A missing file changes nothing and announces nothing.
    ChatInput fresh;
    int announced = 0;
    fresh.switched.connect([&](bool) { ++announced; });
    EXPECT_NE(fresh.load_settings(dir.file("none.cfg")), "");
    EXPECT_TRUE(fresh.chat_on);
    EXPECT_EQ(announced, 0);

    // A switch stored as anything but true or false starts the chat on and is logged.
    ASSERT_EQ(engine::Files::write_atomic(path, "[game_console]\nwasdMode = 1\n"), "");
    engine::LogCapture log;
    fresh.switch_to(false);
    EXPECT_EQ(fresh.load_settings(path), "");
    EXPECT_TRUE(fresh.chat_on);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0],
              "Chat line: " + path + " holds wasdMode = 1, not one of [true, false]");

    // An unreadable file is set aside before the section is written, never erased.
    ASSERT_EQ(engine::Files::write_atomic(path, "[options\nbroken"), "");
    EXPECT_NE(fresh.load_settings(path), "");
    EXPECT_EQ(fresh.save_settings(path), "");
    EXPECT_TRUE(engine::Files::exists(path + ".bad"));
}

// --- the log

GameMessage message(Kind kind, std::string author, std::string text) {
    return GameMessage(kind, std::move(author), std::move(text));
}

TEST(ChatLog, KeepsTheShownKindsWithTheirTimes) {
    std::tm moment{};
    moment.tm_year = 126, moment.tm_mon = 11, moment.tm_mday = 31;
    moment.tm_hour = 9, moment.tm_min = 5, moment.tm_isdst = -1;
    const std::time_t when = std::mktime(&moment);
    const ChatLine say = ChatView::line_of(message(Kind::SAY, "Ana", "hello"), when);
    EXPECT_EQ(say.time, "09:05");
    EXPECT_EQ(say.text, "Ana: hello");
    EXPECT_EQ(say.ink, "text_chat_speech");
    EXPECT_EQ(ChatView::line_of(message(Kind::STATUS, "", "saved"), when).text, "saved");
    for (Kind hidden : {Kind::MONSTER_SAY, Kind::CHANNEL, Kind::SPELL, Kind::FAILURE,
                        Kind::GAMEMASTER_BROADCAST, Kind::RULE_VIOLATION_ANSWER})
        EXPECT_TRUE(ChatView::line_of(message(hidden, "x", "y"), when).empty());
    for (Kind shown : {Kind::WHISPER, Kind::YELL, Kind::BLUE, Kind::PRIVATE, Kind::RED,
                       Kind::WARNING, Kind::GAME, Kind::LOGIN, Kind::LOOK, Kind::GAMEMASTER_PRIVATE})
        EXPECT_FALSE(ChatView::ink_of(shown).empty());

    ChatView log;
    log.setup(frame_test::theme());
    for (int i = 0; i < 101; ++i) log.add(message(Kind::GAME, "", std::to_string(i)), when);
    log.add(message(Kind::MONSTER_SAY, "Rat", "squeak"), when);
    ASSERT_EQ(log.lines.size(), ChatView::MAX_LINES);
    EXPECT_EQ(log.lines.front().text, "1");
    EXPECT_EQ(log.lines.back().text, "100");
}

TEST(ChatLog, WrapsAndFillsRowsBottomUp) {
    ChatView log;
    log.setup(frame_test::theme());
    // Three rows of 20 px; the text column from 20, times at 4, panel 0..200.
    log.place(kit_test::parse(R"({"rect": [0, 0, 200, 100], "lines_at": [40, 10],
        "time_x": 4, "line_height": 20, "lines": 3})"), 1.0);
    const double wrap = 200 - 4 - 40;
    const std::string longer = "a line long enough to wrap into two rows of the log";
    ASSERT_EQ(log.rows_of(longer, wrap).size(), 2u);
    log.add(message(Kind::GAME, "", "oldest"), 0);
    log.add(message(Kind::GAME, "", "older"), 0);
    log.add(message(Kind::GAME, "", longer), 0);
    const std::vector<ChatView::Piece> pieces = log.pieces();
    // Newest last row, its first row with the time above it, then the older line on top.
    ASSERT_EQ(pieces.size(), 5u);
    EXPECT_EQ(pieces[0].text, log.rows_of(longer, wrap)[1]);
    EXPECT_EQ(pieces[1].text, log.rows_of(longer, wrap)[0]);
    EXPECT_EQ(pieces[2].ink, ChatView::TIME_INK);
    EXPECT_EQ(pieces[2].top, pieces[1].top);
    EXPECT_EQ(pieces[3].text, "older");
    EXPECT_LT(pieces[3].top, pieces[1].top);
    EXPECT_LT(pieces[1].top, pieces[0].top);
    EXPECT_EQ(pieces[0].x, 40);
    EXPECT_EQ(pieces[2].x, 4);

    // A line taller than the rows left shows only its last rows, without its time.
    log.place(kit_test::parse(R"({"rect": [0, 0, 200, 100], "lines_at": [40, 10],
        "time_x": 4, "line_height": 20, "lines": 1})"), 1.0);
    const std::vector<ChatView::Piece> one = log.pieces();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].text, log.rows_of(longer, wrap)[1]);
}

// Rows lower than the font's own line height (the phone's enlarged chat font) give way to the
// font's: the rows never overlap and only as many as the laid-out room holds are shown.
TEST(ChatLog, RowsFollowATallerFont) {
    ChatView log;
    log.setup(frame_test::theme());
    log.place(kit_test::parse(R"({"rect": [0, 0, 200, 100], "lines_at": [40, 10],
        "time_x": 4, "line_height": 6, "lines": 6})"), 1.0);
    for (const char* text : {"one", "two", "three", "four", "five", "six"})
        log.add(message(Kind::GAME, "", text), 0);
    const ThemeFont& themed = frame_test::theme().font(ChatView::ROLE);
    ASSERT_TRUE(themed.font);
    const ScreenPen pen(frame_test::theme());
    const double font_h = themed.font->metrics(themed.style(float(pen.font_size(ChatView::ROLE)))).line_height;
    ASSERT_GT(font_h, 6);
    std::vector<ChatView::Piece> texts;
    for (const ChatView::Piece& p : log.pieces())
        if (p.ink != ChatView::TIME_INK) texts.push_back(p);
    ASSERT_EQ(texts.size(), size_t(std::floor(36 / font_h)));
    EXPECT_EQ(texts[0].text, "six");
    for (size_t i = 1; i < texts.size(); ++i) EXPECT_GE(texts[i - 1].top - texts[i].top, std::floor(font_h));
}

TEST(ChatLog, WrapBreaksLongWordsAndKeepsEveryCharacter) {
    ChatView log;
    log.setup(frame_test::theme());
    const std::string word(60, 'm');
    const std::vector<std::string> rows = log.rows_of("go " + word + " end", 80);
    std::string joined;
    for (const std::string& r : rows) {
        EXPECT_FALSE(r.empty());
        for (char c : r)
            if (c != ' ') joined += c;
    }
    EXPECT_GT(rows.size(), 3u);
    EXPECT_EQ(joined, "go" + word + "end");
    EXPECT_EQ(log.rows_of("", 80), std::vector<std::string>{""});
}

// The log wraps by the shared word wrap: a line break starts a row, blanks are kept as typed
// (two make an empty word), and an unbroken word of 60 kB (or a 60 kB author) keeps only the
// last rows the log has, without its time, every row within the text column.
TEST(ChatLog, SharedWrapAndHugeWordsKeepOnlyTheShownRows) {
    ChatView log;
    log.setup(frame_test::theme());
    log.place(kit_test::parse(R"({"rect": [0, 0, 200, 100], "lines_at": [40, 10],
        "time_x": 4, "line_height": 20, "lines": 3})"), 1.0);
    EXPECT_EQ(log.rows_of("one\ntwo", 150), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(log.rows_of("a  b", 150), std::vector<std::string>{"a  b"});
    EXPECT_EQ(log.rows_of("a\n\nb", 150), (std::vector<std::string>{"a", "", "b"}));

    const double wrap = 200 - 4 - 40;
    ScreenPen pen(frame_test::theme());
    for (const GameMessage& huge : {message(Kind::GAME, "", std::string(60000, 'w')),
                                    message(Kind::SAY, std::string(60000, 'N'), "hi")}) {
        log.add(huge, 0);
        const std::vector<ChatView::Piece> pieces = log.pieces();
        ASSERT_EQ(pieces.size(), 3u);
        std::string shown;
        for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) {
            EXPECT_NE(p->ink, ChatView::TIME_INK);
            EXPECT_LE(pen.text_width(p->text, ChatView::ROLE), wrap);
            shown += p->text;
        }
        std::string text = log.lines.back().text;
        std::erase(text, ' ');  // a blank where rows meet is not written
        std::erase(shown, ' ');
        ASSERT_GT(text.size(), shown.size());
        EXPECT_EQ(shown, text.substr(text.size() - shown.size()));  // the line's last rows
        EXPECT_LE(log.lines.back().rows.size(), 3u);
    }
}

}  // namespace
