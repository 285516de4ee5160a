/*
 * Icons are sized, loaded and matched to the buttons of a layout, and the interface texts are
 * read, filled and checked key by key. The tests write small icon folders or parse short JSON to
 * reach single rules, then load the shipped files to see that they keep them. Both loaders give
 * back an object even on failure, with the reason in its problem text, so that text is checked
 * before anything else is read.
 */
#include "presentation/ui/hud_icons.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../../engine/temp_dir.h"
#include "../kit_fixture.h"
#include "engine/log.h"
#include "engine/png.h"
#include "presentation/ui/hud_texts.h"

namespace {

using engine::RectF;

TEST(HudIcons, PixelArtKeepsEveryPicturePxTheSameWholeNumberOfScreenPx) {
    const struct {
        double scale;
        // A 16 px picture in a box of 20: at scale 2.0 the box is 40 screen px and holds it twice,
        // side 32. At 0.5 the box is 10 px, less than one picture, yet the side stays 16.
        float side;
    } cases[] = {{1.0, 16}, {2.0, 32}, {0.5, 16}, {1.6, 32}};
    for (const auto& c : cases) {
        const RectF r = HudIcons::centred(16, 20, {50, 50}, c.scale);
        EXPECT_EQ(r.w, c.side) << c.scale;
        EXPECT_EQ(r.h, c.side) << c.scale;
        // The corner is a whole number of screen px: at scale 1.6 the centre is at 80, and 80 - 16
        // = 64.
        EXPECT_EQ(r.x, std::lround(50 * c.scale - c.side / 2)) << c.scale;
    }
    // Two px at scale 1.5 make 3 screen px for each picture px, so 10 by 6 becomes 30 by 18. The
    // centre lies at 0.75, and 0.75 - 15 = -14.25 and 0.75 - 9 = -8.25 round to -14 and -8.
    EXPECT_EQ(HudIcons::pixel_art({10, 6}, 2, {0.5f, 0.5f}, 1.5), (RectF{-14, -8, 30, 18}));
}

// A folder of icons and a file naming them.
struct IconFiles {
    TempDir dir;
    // Built from the folder's path, so it has to be declared after the folder.
    engine::Paths paths{dir.path(), dir.path()};
    IconFiles(const std::string& places, int odd_height = 16) {
        engine::Files::make_dirs(dir.file("data/ui"));
        engine::Files::make_dirs(dir.file("art"));
        for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) {
            // Only "g" takes the odd height, so a wrong size matters just to a test that names
            // "g".
            const int h = std::string(name) == "g" ? odd_height : 16;
            // The red value is the letter's own code, which lets a test tell from one pixel which
            // file a texture came from.
            engine::Png::save(engine::Image::make(16, h, engine::PixelFormat::RGBA8,
                                                  {uint8_t(name[0]), 0, 0, 255}),
                              dir.file(std::string("art/") + name + ".png"));
        }
        // The places go in as raw JSON, so a test can also pass a value of the wrong type.
        engine::Files::write_atomic(dir.file("data/ui/icons.json"),
                                    "{\"folder\": \"art\", \"pixels\": 16, \"places\": " + places +
                                        "}");
    }
};

const char* PLACES = R"({
    "tabs": {"icons": ["a", "b"], "size": 16, "phone_size": 24},
    "minimap_marks": {"icons": ["c", "d"], "size": 14},
    "minimap_zoom": {"icons": ["e", "f", "a"], "size": 14},
    "footer": {"icons": ["a", "b"], "phone_icons": ["c", "d"], "size": 16},
    "loot": {"icons": ["e"], "size": 32}, "attack": {"icons": ["f"], "size": 32},
    "battle_key": {"icons": ["a"], "size": 30}})";

TEST(HudIcons, PlacesFollowTheLayoutInTheirOrder) {
    IconFiles files(PLACES);
    auto icons = HudIcons::load_from(files.paths);
    ASSERT_EQ(icons->problem, "");
    // Icons named in several places count once, and "g" is in the folder but named nowhere, so a
    // to f make six.
    EXPECT_EQ(icons->icon_count(), 6u);
    EXPECT_EQ(icons->texture_of("c")->pixel(0, 0).r, 'c');
    EXPECT_EQ(icons->texture_of("zz"), nullptr);

    const engine::Json desktop = kit_test::parse(R"({
        "tabs_top": {"buttons": [[0, 0, 20, 20], [20, 0, 20, 20]]},
        "minimap": {"buttons": {"radius": 10, "centres": [[100, 10], [100, 40], [100, 70],
                                                          [100, 100], [100, 130]]}},
        "tabs_bottom": {"buttons": [[0, 300, 20, 20], [20, 300, 20, 20]]}})");
    std::vector<HudIcons::Place> places = icons->places(desktop);
    std::vector<std::string> names;
    for (const auto& p : places) names.push_back(p.name);
    // 5 centres: 2 marks and 3 zoom buttons, squares of side 21.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "a", "a", "b"}));
    // Radius 10 gives a side of 2 * 10 + 1 = 21 with the corner at centre minus radius: (100, 10)
    // becomes (90, 0). The third centre, (100, 70), is the first zoom button and becomes (90, 60).
    EXPECT_EQ(places[2].rect, (RectF{90, 0, 21, 21}));
    EXPECT_EQ(places[4].rect, (RectF{90, 60, 21, 21}));
    EXPECT_EQ(places[2].size, 14);
    EXPECT_EQ(places[0].texture, icons->texture_of("a"));
    // The 20 px button covers 40 screen px at scale 2 and the icon 32, which leaves 4 on each
    // side.
    EXPECT_EQ(icons->on_screen(places[0], 2.0), (RectF{4, 4, 32, 32}));

    const engine::Json phone = kit_test::parse(R"({"over_world": true,
        "tabs_top": {"buttons": [[0, 0, 20, 20]]},
        "tabs_bottom": {"buttons": [[0, 300, 20, 20], [20, 300, 20, 20]]},
        "loot": {"icon": [0, 400, 40, 40]}, "attack": {"icon": [50, 400, 40, 40]},
        "battle_key": [100, 400, 40, 40]})");
    places = icons->places(phone);
    names.clear();
    for (const auto& p : places) names.push_back(p.name + ":" + std::to_string(p.size));
    // The one top button takes just the first tab icon, at its phone size 24. The footer changes
    // to its phone icons but has no phone size, so it keeps 16. This layout has no minimap, so the
    // minimap icons are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"a:24", "c:16", "d:16", "e:32", "f:32", "a:30"}));
}

TEST(HudIcons, LoadingStopsAtTheFirstProblem) {
    const struct {
        std::string places;
        int odd_height;
        const char* problem;
    } cases[] = {
        {R"({"tabs": {"icons": ["a", "nothing"]}})", 16, "no icon art/nothing.png"},
        {R"({"tabs": {"icons": ["../x"]}})", 16, "no icon art/../x.png"},
        // A picture of the wrong size fails even where it is never shown.
        {R"({"tabs": {"icons": ["a"], "phone_icons": ["g"]}})", 17,
         "art/g.png is (16, 17), not 16 px square"},
        {"[]", 16, "data/ui/icons.json: \"places\" must be an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        // A fresh folder for each case, removed again before the next one.
        IconFiles files(c.places, c.odd_height);
        EXPECT_EQ(HudIcons::load_from(files.paths)->problem, c.problem);
    }
    TempDir empty;
    // A missing file gives the same problem as one that holds something other than an object.
    EXPECT_EQ(HudIcons::load_from(engine::Paths(empty.path(), empty.path()))->problem,
              "data/ui/icons.json is not a JSON object");
}

TEST(HudIcons, TheShippedIconsLoadForEveryPlace) {
    auto icons = HudIcons::load_from(kit_test::source_paths());
    ASSERT_EQ(icons->problem, "");
    EXPECT_EQ(icons->pixels, 16);
    for (const char* name : {"centrar", "sair", "globo", "mais", "menos", "bag", "loot"})
        EXPECT_NE(icons->texture_of(name), nullptr) << name;
}

TEST(HudTexts, SectionsAndTemplatesFilledSafely) {
    auto texts = HudTexts::from_json(kit_test::parse(R"({"shop": {"price": "%s costs %d gold",
        "evil": "%n%s%x", "rows": ["one", 2, "three"], "inner": {"word": "deep"}}})"),
                                     "texts.json");
    ASSERT_EQ(texts->problem, "");
    const HudTextSection shop = texts->section("shop");
    EXPECT_EQ(shop.fill("price", {"A sword", 40}), "A sword costs 40 gold");
    EXPECT_EQ(shop.fill("price", {"A sword"}), "A sword costs %d gold");  // too few: kept holes
    EXPECT_EQ(shop.fill("price", {"A", 1, "extra", 9}), "A costs 1 gold");  // too many: ignored
    // "%n" is no hole and stays, "%s" takes the first value and "%x" the 7. The "%s%n" that was
    // put in is not searched again, or it would have used up the 7.
    EXPECT_EQ(shop.fill("evil", {"%s%n", 7}), "%n%s%n7");  // a data text is never a format
    // The number 2 in the list is left out, not turned into text.
    EXPECT_EQ(shop.list("rows"), (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(shop.section("inner").text("word"), "deep");
    // A key holding something other than a text reads as empty, the same as a key that is absent.
    EXPECT_EQ(shop.text("rows"), "");
    EXPECT_EQ(shop.text("missing"), "");

    // Capturing starts here, so the list below holds just what the two lookups of the absent
    // section log.
    engine::LogCapture log;
    EXPECT_EQ(texts->section("nowhere").size(), 0u);
    texts->section("nowhere");
    // Each lookup logs again, and the caller still gets an empty section to work with.
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"HUD texts: no section nowhere",
                                                      "HUD texts: no section nowhere"}));
    EXPECT_EQ(HudTexts::from_json(kit_test::parse("[1]"), "texts.json")->problem,
              "texts.json is not a JSON object");
    TempDir empty;
    EXPECT_EQ(HudTexts::load_from(engine::Paths(empty.path(), empty.path()))->problem,
              "data/ui/texts.json is not a JSON object");
}

}  // namespace

namespace {

// Every text of a table, with its key path.
void all_texts(const engine::Json& table, const std::string& path,
               std::vector<std::pair<std::string, std::string>>& out) {
    // A number or a boolean adds nothing. With the "shop" table above, the rows would give
    // "shop.rows.0" and "shop.rows.2", with no entry for the 2 between them.
    if (table.is_string()) out.emplace_back(path, table.as_string());
    for (const engine::Json::Member& m : table.members()) all_texts(m.second, path + "." + m.first, out);
    // The array check keeps an object, whose members were walked above, from being read by index.
    for (size_t i = 0; i < table.size() && table.is_array(); ++i)
        all_texts(table.at(i), path + "." + std::to_string(i), out);
}

TEST(HudTexts, TheShippedTextsHoldTheKeysTheirReadersAskWithOnlySimpleHoles) {
    auto texts = HudTexts::load_from(kit_test::source_paths());
    ASSERT_EQ(texts->problem, "");
    const struct {
        const char* section;
        std::vector<const char*> keys;
    } wanted[] = {
        {"chat", {"placeholder"}},
        {"item_menu", {"look", "open", "use", "use_with", "use_on_self"}},
        {"creature_menu",
         {"attack", "stop_attack", "follow", "stop_follow", "allow_riding", "ride", "trade_with",
          "copy_name", "invite_to_group", "join_group", "revoke_group_invitation",
          "pass_group_leadership", "leave_group"}},
        {"action_text", {"talk", "attack", "stop_attack", "walk", "bank", "take", "one_more", "more"}},
        {"conditions",
         {"poisoned", "burning", "paralyzed", "electrified", "drunk", "mana_shield", "hasted",
          "in_fight"}},
        {"hotkeys", {"set_to", "pick_spell", "pick_item", "clear", "choose"}},
        {"exit_menu", {"options", "logout"}},
        {"dismount", {"label"}},
        {"hotkey_window",
         {"title", "question", "waiting", "blocked", "taken", "full", "cancel", "ok"}},
        {"options_window", {"title"}},
        {"login",
         {"login_heading", "signup_heading", "email", "signup_email", "password", "create_cta"}},
    };
    // An absent key reads as an empty text, so this one check finds both missing and blank
    // entries.
    for (const auto& w : wanted)
        for (const char* key : w.keys)
            EXPECT_NE(texts->section(w.section).text(key), "") << w.section << "." << key;
    EXPECT_EQ(texts->section("creature_menu").fill("trade_with", {"Old Sven"}), "Trade with Old Sven");
    // The text itself begins with a space, so it can be joined to the end of another.
    EXPECT_EQ(texts->section("action_text").fill("more", {3}), " (3 more choices)");
    // A hole is "%s" or "%d" (or a written "%%"): nothing a format would read otherwise.
    std::vector<std::pair<std::string, std::string>> every;
    for (const std::string& name : texts->section_names())
        all_texts(texts->section(name).json(), name, every);
    // Without a lower bound the loop below would pass on an empty list.
    EXPECT_GT(every.size(), 100u);
    // The search goes on two characters later, past the sign and its letter. In "%%s" the first
    // two make a pair and the "s" is plain text. A "%" at the very end fails the length test
    // before the character after it is read.
    for (const auto& [path, text] : every)
        for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at + 2))
            EXPECT_TRUE(at + 1 < text.size() && std::string("sd%").find(text[at + 1]) != std::string::npos)
                << path << ": " << text;
}

}  // namespace
