// Texts over the world: floating numbers (merging with checked sums, stacking, holding), speech
// bubbles (their stay, grouping and wrapping), and the name plates (colours, bars, placing at
// the map's edges, the name pictures and their bounded cache).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>
#include <memory>

#include "engine/log.h"
#include "model/game_state.h"
#include "presentation/bitmap_font.h"
#include "presentation/frame_theme.h"
#include "presentation/world/floating_texts.h"
#include "presentation/world/name_plates.h"
#include "presentation/world/speech_view.h"
#include "presentation/world/world_painter.h"

namespace {

using FKind = FloatingText::Kind;
constexpr Position AT = {10, 10, 7};

TEST(FloatingTexts, NumbersOfOneKindMergeWhileYoungAndStackOtherwise) {
    AnimatedTexts t;
    t.add(AT, FKind::PHYSICAL, "12", 0);
    t.add(AT, FKind::PHYSICAL, "7", 300);
    ASSERT_EQ(t.texts.size(), 1u);
    EXPECT_EQ(t.texts[0].text, "19");
    t.add(AT, FKind::PHYSICAL, "5", 450);  // too old to take it in
    ASSERT_EQ(t.texts.size(), 2u);
    EXPECT_EQ(t.texts[1].offset, 0);  // the last one is 450 ms old: no stacking
    // A word and a number, or numbers of other kinds, never merge.
    AnimatedTexts u;
    u.add(AT, FKind::PHYSICAL, "12", 0);
    u.add(AT, FKind::FIRE, "3", 100);
    u.add(AT, FKind::PHYSICAL, "miss", 100);
    ASSERT_EQ(u.texts.size(), 3u);
    EXPECT_EQ(u.texts[1].offset, 7);   // floor(12 - 4.8)
    EXPECT_EQ(u.texts[2].offset, 12);  // capped
}

TEST(FloatingTexts, SumsAreCheckedAndNeverOverflow) {
    const struct {
        const char* a;
        const char* b;
        const char* shown_first;  // what the first text shows afterwards
        size_t texts;
    } cases[] = {
        {"9223372036854775800", "7", "9223372036854775807", 1},
        {"9223372036854775800", "8", "9223372036854775800", 2},   // would overflow: no merge
        {"-9223372036854775808", "-1", "-9223372036854775808", 2},
        {"99999999999999999999999", "1", "99999999999999999999999", 2},  // not a 64-bit number
        {"+5", "-7", "-2", 1},
        {"-", "3", "-", 2},
    };
    for (const auto& c : cases) {
        AnimatedTexts t;
        t.add(AT, FKind::PHYSICAL, c.a, 0);
        t.add(AT, FKind::PHYSICAL, c.b, 10);
        EXPECT_EQ(t.texts.size(), c.texts) << c.a << " + " << c.b;
        EXPECT_EQ(t.texts[0].text, c.shown_first) << c.a << " + " << c.b;
    }
    EXPECT_EQ(AnimatedTexts::whole_number("-9223372036854775808"),
              std::numeric_limits<int64_t>::min());
    EXPECT_FALSE(AnimatedTexts::whole_number("9223372036854775808").has_value());
}

TEST(FloatingTexts, HeldTextsShowLaterAndFadeAtTheEnd) {
    AnimatedTexts t;
    t.add(AT, FKind::PHYSICAL, "4", 0);
    EXPECT_DOUBLE_EQ(t.texts[0].alpha_at(833), 1.0);
    EXPECT_NEAR(t.texts[0].alpha_at(917), 0.5, 0.01);
    t.delay(AT, 0, 400);
    EXPECT_FALSE(t.texts[0].is_drawn_at(399));
    EXPECT_FALSE(t.expire(1399));
    t.retime(AT, 123, 2000);  // no text started then
    EXPECT_EQ(t.texts[0].since, 400);
    EXPECT_TRUE(t.expire(1400));
    EXPECT_TRUE(t.texts.empty());
}

TEST(Speech, MessagesStayByTheirLengthAndShareABubble) {
    EXPECT_EQ(SpeechTexts::visible_msec("hi"), 3000);
    EXPECT_EQ(SpeechTexts::visible_msec(std::string(80, 'a')), 4800);
    SpeechTexts s;
    GameMessage say(GameMessage::Kind::SAY, "Marl", std::string(100, 'a'));
    say.position = AT;
    EXPECT_TRUE(s.add(say, 0));
    say.text = "short";
    EXPECT_TRUE(s.add(say, 1000));
    GameMessage yell(GameMessage::Kind::YELL, "Marl", "hey");
    yell.position = AT;
    s.add(yell, 1000);
    EXPECT_FALSE(s.add(GameMessage(GameMessage::Kind::LOOK, "", "You see"), 0));
    ASSERT_EQ(s.speeches.size(), 2u);
    EXPECT_EQ(s.speeches[0].lines(),
              (std::vector<std::string>{"Marl says:", std::string(100, 'a'), "short"}));
    s.expire(5999);
    EXPECT_EQ(s.speeches[0].messages.size(), 2u);  // the short one waits for the long one
    s.expire(6000);
    EXPECT_TRUE(s.speeches.empty());
    SpeechTexts::Speech monster;
    monster.kind = GameMessage::Kind::MONSTER_SAY;
    monster.author = "a rat";
    monster.messages = {"squeak"};
    EXPECT_EQ(monster.lines(), std::vector<std::string>{"squeak"});  // no title line
}

TEST(Speech, WrapBreaksLongWordsAndJoinsWhatFits) {
    const auto measure = [](std::string_view t) { return float(t.size()); };  // 1 a character
    const struct {
        std::string text;
        float width;
        std::vector<std::string> rows;
    } cases[] = {
        {"aa bb cc", 5, {"aa bb", "cc"}},
        {"abcdefgh ij", 3, {"abc", "def", "gh", "ij"}},
        {"abcdefg h", 3, {"abc", "def", "g h"}},
        {"one\n\ntwo", 10, {"one", "", "two"}},
        {"a  b", 10, {"a  b"}},
        {"", 10, {""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextWrap::rows(c.text, c.width, measure), c.rows) << c.text;
    }
}

// The wrap as its rule reads, measuring every candidate row whole: the reference that the
// shared wrap, which adds the characters' widths and confirms, must agree with.
std::vector<std::string> reference_rows(const std::string& text, double width,
                                        const TextWrap::Measure& measure) {
    std::vector<std::string> out;
    size_t line_start = 0;
    while (true) {
        const size_t line_end = std::min(text.find('\n', line_start), text.size());
        const std::string line = text.substr(line_start, line_end - line_start);
        std::string row;
        size_t word_start = 0;
        while (true) {
            const size_t word_end = std::min(line.find(' ', word_start), line.size());
            const std::string word = line.substr(word_start, word_end - word_start);
            const std::string joined = row.empty() ? word : row + " " + word;
            if (measure(joined) <= width) {
                row = joined;
            } else {
                if (!row.empty()) out.push_back(row);
                row.clear();
                for (size_t at = 0; at < word.size();) {
                    const size_t from = at;
                    BitmapFont::next_character(word, at);
                    const std::string letter = word.substr(from, at - from);
                    if (!row.empty() && measure(row + letter) > width) {
                        out.push_back(row);
                        row.clear();
                    }
                    row += letter;
                }
            }
            if (word_end >= line.size()) break;
            word_start = word_end + 1;
        }
        out.push_back(row);
        if (line_end >= text.size()) break;
        line_start = line_end + 1;
    }
    return out;
}

// A measure like a real font's: characters of different widths, a spacing between any two,
// one pair drawn closer, and two-byte characters.
double font_like(std::string_view t) {
    double w = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        const unsigned char c = uint8_t(t[i]);
        if ((c & 0xC0) == 0x80) continue;
        w += c == ' ' ? 3 : double(c % 5 + 2) + (i > 0 ? 1 : 0);
        if (i > 0 && t[i - 1] == 'A' && c == 'V') w -= 1.5;
    }
    return w;
}

TEST(TextWrap, AgreesWithTheRuleOnManyTexts) {
    const std::string pieces[] = {"a", "V", "A", "mm", " ", " ", "  ", "\n", "\xC3\xA9", "word",
                                  "AVAVAV", "x"};
    uint32_t seed = 7;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (int n = 0; n < 400; ++n) {
        std::string text;
        const int count = int(next() % 40);
        for (int i = 0; i < count; ++i) text += pieces[next() % std::size(pieces)];
        const double width = double(next() % 60);
        EXPECT_EQ(TextWrap::rows(text, width, font_like), reference_rows(text, width, font_like))
            << "'" << text << "' at " << width;
    }
}

// The cost of a wrap grows with the text, not its square: the bytes handed to the measure for
// twice the text are about twice as many (one unbroken word, many short words, characters
// without width), and the rows laid out stop at the bound asked for.
TEST(TextWrap, MeasuresInProportionToTheTextAndStopsAtTheRowsAsked) {
    size_t measured = 0;
    const TextWrap::Measure counting = [&measured](std::string_view t) {
        measured += t.size();
        return font_like(t);
    };
    const TextWrap::Measure no_width = [&measured](std::string_view t) {
        measured += t.size();
        return 0.0;
    };
    const auto word = [](size_t n) { return std::string(n, 'w'); };
    const auto words = [](size_t n) {
        std::string text;
        while (text.size() < n) text += "ab ";
        return text;
    };
    const struct {
        std::function<std::string(size_t)> text;
        const TextWrap::Measure* measure;
    } cases[] = {{word, &counting}, {words, &counting}, {word, &no_width}};
    for (const auto& c : cases) {
        size_t cost[2] = {};
        for (size_t i = 0; i < 2; ++i) {
            const std::string text = c.text(30000 * (i + 1));
            measured = 0;
            const std::vector<std::string> rows = TextWrap::rows(text, 300, *c.measure);
            cost[i] = measured;
            std::string back;
            for (const std::string& r : rows) {
                EXPECT_LE((*c.measure)(r), 300);
                EXPECT_LE(r.size(), TextWrap::MAX_ROW_BYTES);
                back += r;
            }
            if (text[1] == 'w') {
                EXPECT_EQ(back, text);  // nothing lost between the rows
            }
        }
        EXPECT_LT(double(cost[1]), 2.2 * double(cost[0]));
        EXPECT_LT(cost[1], 60000u * 80);
        const std::string text = c.text(60000);
        measured = 0;
        EXPECT_EQ(TextWrap::rows(text, 300, *c.measure, 12).size(), 12u);
        EXPECT_LT(measured, 60000u);
        measured = 0;
        if (c.measure == &counting) {
            const std::string cut = TextWrap::cut(text, 300, *c.measure, "...");
            EXPECT_LE(font_like(cut), 300);
            EXPECT_TRUE(cut.ends_with("..."));
            EXPECT_LT(measured, 3u * 60000);
        }
    }
}

TEST(TextWrap, CutsToTheWidthWithAMark) {
    const auto measure = [](std::string_view t) { return double(t.size()); };
    const struct {
        std::string text;
        double width;
        std::string cut;
    } cases[] = {
        {"Brisa", 5, "Brisa"},
        {"Brisa The Peddler", 10, "Brisa Th.."},
        {"Brisa", 2, ".."},
        {"Brisa", 1, ".."},  // only the mark when nothing fits beside it
        {"", 0, ""},
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 5, "\xC3\xA9.."},  // whole characters only
    };
    for (const auto& c : cases) EXPECT_EQ(TextWrap::cut(c.text, c.width, measure, ".."), c.cut) << c.text;
}

TEST(NamePlates, ColoursBarsAndMarks) {
    const struct {
        int percent;
        engine::Color colour;
    } healths[] = {{93, {0, 188, 0, 255}},  {92, {80, 161, 80, 255}}, {61, {80, 161, 80, 255}},
                   {60, {161, 161, 0, 255}}, {3, {133, 12, 12, 255}}};
    for (const auto& h : healths) EXPECT_EQ(CreatureInformation::health_color(h.percent), h.colour);
    const engine::RectF bar = {0, 0, 42, 5};
    EXPECT_EQ(HealthBar::fill_of(bar, 1).w, 5);
    EXPECT_EQ(HealthBar::fill_of(bar, 50).w, 21);
    EXPECT_EQ(HealthBar::fill_of(bar, 150).w, 42);
    EXPECT_EQ(HealthBar::fill_of(bar, 0).w, 0);
    CombatTargets targets;
    targets.attacking = 5;
    targets.following = 5;
    EXPECT_EQ(CreatureMarks::colour_of(5, targets, 5), (engine::Color{0xFF, 0x88, 0x88, 255}));
    EXPECT_EQ(CreatureMarks::squares(targets, 0).size(), 1u);
    EXPECT_FALSE(CreatureMarks::is_marked(0, targets, 0));
    PlayerStats stats;
    stats.mana = 30;
    stats.max_mana = 0;
    EXPECT_EQ(CreatureInformation::mana_percent(stats), 100);
    // bind: a rectangle wider than its parent ends at the parent's right edge.
    const engine::RectF bound = CreatureInformation::bind({-5, 90, 120, 20}, {0, 0, 100, 100});
    EXPECT_EQ(bound, (engine::RectF{-20, 80, 120, 20}));
}

struct PlateWorld {
    static constexpr Position CAMERA = {100, 100, 7};
    ItemType grass;
    GameState state;
    PlateWorld() {
        grass.id = 100;
        grass.flags = ItemType::GROUND;
        for (int y = 90; y <= 110; y++) {
            for (int x = 88; x <= 112; x++) {
                state.map.add_thing({x, y, 7}, Thing(std::make_shared<Item>(grass, 0)));
            }
        }
        state.player.id = 7;
        state.player.server_position = CAMERA;
        state.player.has_position = true;
        state.player.stats.mana = 50;
        state.player.stats.max_mana = 100;
        add(7, CAMERA, Creature::Kind::PLAYER, "Tessaly");
    }
    CreaturePtr add(uint32_t id, const Position& p, Creature::Kind kind, const std::string& name) {
        auto c = std::make_shared<Creature>(id);
        c->kind = kind;
        c->name = name;
        c->health_percent = 80;
        c->position = p;
        state.creatures[id] = c;
        state.map.add_thing(p, Thing(c));
        c->is_on_map = true;
        return c;
    }
};

TEST(NamePlates, PlatesStandOverCreaturesAndStayInsideTheMap) {
    PlateWorld w;
    w.add(8, {101, 100, 7}, Creature::Kind::NPC, "Marl");
    w.add(9, {100, 94, 7}, Creature::Kind::MONSTER, "a rat");  // the top row in view
    WorldPainter painter(w.state, nullptr);
    painter.begin(PlateWorld::CAMERA, 0);
    const engine::RectF map = {0, 0, 544, 416};
    const engine::Vec2 offset = {32, 32};  // the shown area from the draw area's corner
    const auto size = [](const std::string& t) { return engine::Vec2{float(t.size() * 5 + 2), 9}; };
    const auto colour = [](Creature::Kind k) -> std::optional<engine::Color> {
        if (k == Creature::Kind::PLAYER) return engine::Color{1, 2, 3, 255};
        return std::nullopt;
    };
    const std::vector<CreatureInformation::Plate> plates =
        CreatureInformation::plates(w.state, painter, 0, map, {1, 1}, offset, size, colour);
    ASSERT_EQ(plates.size(), 3u);
    const auto of = [&](uint32_t id) {
        for (const auto& p : plates) {
            if (p.creature_id == id) return p;
        }
        return CreatureInformation::Plate{};
    };
    const CreatureInformation::Plate me = of(7), npc = of(8), rat = of(9);
    // The character: feet at (9 * 32 - 32 + 16, 7 * 32 - 32 + 16); the bar 35 px above them,
    // lifted by the mana bar's 4 rows.
    EXPECT_EQ(me.color, (engine::Color{1, 2, 3, 255}));
    EXPECT_FLOAT_EQ(me.bar.x, 272 - 21);
    EXPECT_NEAR(me.bar.y + me.bar.h, 208 - 34.874064 - 4, 1e-3);
    EXPECT_FLOAT_EQ(me.mana.y, me.bar.y + me.bar.h - 1);
    EXPECT_EQ(me.mana_percent, 50);
    EXPECT_FLOAT_EQ(me.name_rect.y + me.name_rect.h, me.bar.y - 1);
    // The NPC talks: no health bar, the talk mark.
    EXPECT_FALSE(npc.health_shown);
    EXPECT_TRUE(npc.talk);
    EXPECT_EQ(npc.color, CreatureInformation::health_color(80));
    // At the map's top the name stays inside and the bar goes below it; the mark goes left.
    EXPECT_FLOAT_EQ(rat.name_rect.y, 0);
    EXPECT_FLOAT_EQ(rat.bar.y, rat.name_rect.h + 1);
    EXPECT_FLOAT_EQ(rat.skull_at.x, rat.name_rect.x - 16);
}

TEST(NamePlates, NamePicturesAreBoundAndMissingLettersLoggedPrintably) {
    const BitmapFont font = BitmapFont::load_from(std::string(GAME_SOURCE_DIR) + "/data/ui/font.json");
    ASSERT_EQ(font.problem, "");
    CreatureName names(font);
    engine::LogCapture log;
    for (size_t i = 0; i < CreatureName::KEPT_PICTURES + 40; i++) {
        ASSERT_NE(names.picture_of("Rat " + std::to_string(i), {255, 0, 0, 255}), nullptr);
    }
    EXPECT_EQ(names.kept(), CreatureName::KEPT_PICTURES);
    CreatureName::Picture first = names.picture_of("Marl", {1, 1, 1, 255});
    EXPECT_EQ(names.picture_of("Marl", {1, 1, 1, 255}), first);  // kept while in use
    const engine::Vec2 size = names.size_of("Marl");
    EXPECT_EQ(size.x, float(font.width("Marl") + 2));
    EXPECT_EQ(size.y, float(font.height + 2));
    names.picture_of("Bad\x01Name", {255, 255, 255, 255});
    names.picture_of("Bad\x01Name", {0, 0, 0, 255});
    ASSERT_EQ(log.errors().size(), 1u);  // once per text
    EXPECT_NE(log.errors()[0].find("\\x01"), std::string::npos) << log.errors()[0];
    EXPECT_EQ(log.errors()[0].find('\x01'), std::string::npos);
}

// A name of 60 kB makes a plate no wider than the widest name, cut with its mark; one of 60 kB
// of characters the font lacks logs each of those it looked at once, quoting only the name's
// start.
TEST(NamePlates, AHugeNameMakesABoundPlate) {
    const BitmapFont font = BitmapFont::load_from(std::string(GAME_SOURCE_DIR) + "/data/ui/font.json");
    ASSERT_EQ(font.problem, "");
    CreatureName names(font);
    engine::LogCapture log;
    const std::string name(60000, 'N');
    const engine::Vec2 size = names.size_of(name);
    EXPECT_LE(size.x, float(CreatureName::MAX_WIDTH + 2));
    EXPECT_GT(size.x, float(CreatureName::MAX_WIDTH - 20));
    const CreatureName::Picture picture = names.picture_of(name, {255, 255, 255, 255});
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(float(picture->width()), size.x);
    std::string strange;
    for (char32_t c = 0x4E00; strange.size() < 60000; ++c)  // letters of a script the font lacks
        strange += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
    // Only the mark is left of it: what follows lies past what a plate shows.
    EXPECT_EQ(names.size_of(strange + "Rat").x, float(font.width("...") + 2));
    EXPECT_LE(log.errors().size(), 4 * CreatureName::MAX_CHARACTERS);
    for (const std::string& e : log.errors()) EXPECT_LT(e.size(), 200u);
}

// A picture someone holds (a plate that draws it) outlives any number of later names, and the
// cache still keeps no more than its bound of the pictures no one holds; the shown texts it
// keeps beside them are bound too.
TEST(NamePlates, AHeldNamePictureIsNeverDroppedAndTheRestStayBound) {
    const BitmapFont font =
        BitmapFont::load_from(std::string(GAME_SOURCE_DIR) + "/data/ui/font.json");
    ASSERT_EQ(font.problem, "");
    CreatureName names(font);
    const CreatureName::Picture held = names.picture_of("Warden", {0, 188, 0, 255});
    ASSERT_NE(held, nullptr);
    const engine::Image before = held->image();
    for (size_t i = 0; i < CreatureName::KEPT_TEXTS + 40; i++) {
        ASSERT_NE(names.picture_of("Passer " + std::to_string(i), {255, 0, 0, 255}), nullptr);
        ASSERT_LE(names.kept(), CreatureName::KEPT_PICTURES + 1);
        ASSERT_LE(names.kept_texts(), CreatureName::KEPT_TEXTS);
    }
    EXPECT_EQ(names.kept(), CreatureName::KEPT_PICTURES + 1);
    EXPECT_EQ(names.picture_of("Warden", {0, 188, 0, 255}), held);  // the same picture, kept
    EXPECT_TRUE(held->image() == before);
}

}  // namespace
