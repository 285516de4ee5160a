/*
 * Tests the hotkey cells: how spells, items and keys are assigned, what using a cell sends, and
 * how cells survive a settings file. Using a cell passes through the spell and aiming actions,
 * which share one state and one recording protocol, so an aimed entry leaves no call behind until
 * a target is chosen. The file tests write raw text, load or save it, and compare the entries and
 * the captured log lines.
 */
#include "../engine/temp_dir.h"
#include "action_fixture.h"
#include "actions/spell_actions.h"
#include "engine/files.h"
#include "engine/key_file.h"
#include "engine/log.h"

namespace {

using T = ActionTypes;
using Calls = std::vector<std::string>;

// use_with and spells must be declared before hotkeys, whose constructor takes references to both.
struct HotkeyWorld : ActionWorld {
    HotkeyWorld(int cells = 10)
        : use_with(state, protocol),
          spells(state, protocol),
          hotkeys(state, protocol, spells, use_with, *catalog, cells) {
        // Fire Rain and Heal Friend are registered as spells to aim through use_with, while Haste
        // is not.
        spells.aim_through(
            use_with,
            {{"Fire Rain", true, false}, {"Heal Friend", true, true}, {"Haste", false, false}});
        hotkeys.changed.connect([this](int c) { changed.push_back(c); });
    }
    UseWithAction use_with;
    SpellAction spells;
    HotkeyAction hotkeys;
    std::vector<int> changed;
};

std::string scratch(const char* name) {
    // The directory is made on the first call and shared by later ones, so leftovers under the
    // same name are deleted, including the ".bad" copy that saving a damaged file creates.
    static const TempDir dir;  // this process's own, removed with all it holds at the end
    const std::string path = dir.file(name);
    engine::Files::remove(path);
    engine::Files::remove(path + ".bad");
    return path;
}

TEST(Hotkeys, CellsFillReplaceAndRebind) {
    HotkeyWorld w;
    // The returned number is the cell used. F1 takes cell 0, Ctrl+F2 the next free cell 1, and F1
    // again finds cell 0 through its key.
    EXPECT_EQ(w.hotkeys.set_spell("Haste", "F1"), 0);
    EXPECT_EQ(w.hotkeys.set_item(*w.catalog->get_type(T::POTION), 0, "Ctrl+F2"), 1);
    w.hotkeys.set_choice(0, "x");
    EXPECT_EQ(w.hotkeys.set_spell("Light", "F1"), 0);  // replaces the whole entry
    EXPECT_EQ(w.hotkeys.choice_in(0), "");
    EXPECT_EQ(w.hotkeys.entry(1).count("fluid"), 0u);  // fluid 0 is not stored
    w.changed.clear();
    w.hotkeys.set_key(4, "F1");  // moves the binding; cell 0 keeps its spell
    // Both the cell that lost the key and the one that gained it are announced.
    EXPECT_EQ(w.changed, (std::vector<int>{0, 4}));
    EXPECT_EQ(w.hotkeys.spell_in(0), "Light");
    EXPECT_EQ(w.hotkeys.key_in(0), "");
    EXPECT_EQ(w.hotkeys.cell_of_key("F1"), 4);
    // Cell 0 now has no key, yet an empty key must not find it.
    EXPECT_EQ(w.hotkeys.cell_of_key(""), -1);

    // With both cells filled and F3 bound to neither, there is no place left and the result is -1.
    HotkeyWorld full(2);
    full.hotkeys.set_spell("Haste", "F1");
    full.hotkeys.set_spell("Light", "F2");
    EXPECT_EQ(full.hotkeys.set_spell("Heal Self", "F3"), -1);
}

TEST(Hotkeys, UsingCells) {
    HotkeyWorld w;
    // As long as the protocol offers choices for the spell, a cell without a stored choice casts
    // nothing and asks for one through choice_wanted.
    w.protocol.choices = {SpellChoice("Marsh Wolf", 27)};
    w.hotkeys.set_spell("Call Familiar", "F1");
    std::vector<int> wanted;
    w.hotkeys.choice_wanted.connect([&](int c) { wanted.push_back(c); });
    EXPECT_FALSE(w.hotkeys.use_key("F1"));
    EXPECT_EQ(wanted, (std::vector<int>{0}));
    w.hotkeys.set_choice(0, "Marsh Wolf");
    EXPECT_TRUE(w.hotkeys.use(0));
    w.protocol.choices.clear();

    w.hotkeys.set_item(*w.catalog->get_type(T::RUNE), 0, "F2");
    EXPECT_TRUE(w.hotkeys.use(1));  // a rune is aimed
    EXPECT_TRUE(w.use_with.is_aiming());
    w.use_with.stop();
    w.hotkeys.set_item(*w.catalog->get_type(T::POTION), 0, "F3");
    EXPECT_TRUE(w.hotkeys.use(2));
    w.hotkeys.set_spell("Fire Rain", "F4");
    EXPECT_TRUE(w.hotkeys.use(3));  // aimed: nothing sent yet
    w.hotkeys.set_key(5, "F9");
    EXPECT_FALSE(w.hotkeys.use(5));  // a key alone does nothing
    // Five cells were used, but just the chosen spell and the potion reach the protocol; aiming
    // and the bare key add nothing.
    EXPECT_EQ(w.protocol.take(),
              (Calls{"cast_spell \"Call Familiar\" \"Marsh Wolf\"", "use_carried_item 420 0"}));
    EXPECT_EQ(HotkeyAction::shown_count(*w.catalog->get_type(T::POTION), 6), 6);
    EXPECT_EQ(HotkeyAction::shown_count(*w.catalog->get_type(T::RUNE), 6), 1);
}

TEST(Hotkeys, SavedCellsLoadBackWithOtherSectionsKept) {
    const std::string path = scratch("settings.cfg");
    engine::Files::write_atomic(path, "[options]\nfps_limit = 30\n[minimap]\nzoom = 2\n");
    HotkeyWorld w;
    w.hotkeys.set_spell("Haste", "F1");
    w.hotkeys.set_key(1, "Shift+F2");  // a key binding alone
    w.hotkeys.set_item(*w.catalog->get_type(T::POTION), 3, "F3");
    EXPECT_EQ(w.hotkeys.save_settings(path), "");

    // The file is read back independently of HotkeyAction to show that saving kept the sections it
    // does not own.
    engine::KeyFile file;
    ASSERT_EQ(file.load(path), "");
    int64_t fps = 0, zoom = 0;
    EXPECT_TRUE(file.get_int("options", "fps_limit", fps));
    EXPECT_TRUE(file.get_int("minimap", "zoom", zoom));

    engine::LogCapture log;
    HotkeyWorld back;
    back.hotkeys.load_settings(path);
    EXPECT_TRUE(log.errors().empty());
    // The comparison covers the empty cells too, so a cell that came back with extra fields would
    // fail.
    for (int c = 0; c < 10; c++) EXPECT_EQ(back.hotkeys.entry(c), w.hotkeys.entry(c)) << c;
}

TEST(Hotkeys, LoadingRefusesBadEntriesOneByOne) {
    const std::string path = scratch("bad_cells.cfg");
    // Twelve cells are stored for a world of ten. Type 9999 is unknown, 5 is no object and the key
    // 3 is no string; each is refused alone while its neighbours load.
    engine::Files::write_atomic(path,
                                "[hotkeys]\ncells = [{\"key\": \"F1\", \"item\": 9999}, "
                                "{\"key\": \"F2\", \"spell\": \"Haste\", \"use\": true}, 5, "
                                "{\"key\": 3}, {}, {\"key\": \"F6\", \"item\": 410}, "
                                "{\"key\": \"F7\"}, {}, {}, {}, {\"key\": \"F11\"}, {}]\n");
    engine::LogCapture log;
    HotkeyWorld w;
    w.hotkeys.load_settings(path);
    // Messages count cells from 1, so index 0 is reported as cell 1. The unknown "use" field of
    // index 1 is dropped without a message.
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{
                  "Hotkeys: cell 1 of " + path + " holds {\"item\": 9999, \"key\": \"F1\"}",
                  "Hotkeys: cell 3 of " + path + " holds 5",
                  "Hotkeys: cell 4 of " + path + " holds {\"key\": 3}"}));
    EXPECT_EQ(w.hotkeys.spell_in(1), "Haste");
    EXPECT_EQ(w.hotkeys.entry(1).count("use"), 0u);
    EXPECT_EQ(w.hotkeys.item_in(5)->id, T::RUNE);
    EXPECT_EQ(w.hotkeys.key_in(6), "F7");
    EXPECT_EQ(w.hotkeys.cell_count(), 10);  // stored cells beyond the count are not read

    engine::Files::write_atomic(path, "[hotkeys]\ncells = \"F1\"\n");
    log.clear();
    w.hotkeys.load_settings(path);
    EXPECT_EQ(log.errors(),
              (std::vector<std::string>{"Hotkeys: " + path + " keeps no list of cells"}));
}

TEST(Hotkeys, ADamagedSettingsFileIsSetAsideBeforeSaving) {
    const std::string path = scratch("damaged.cfg");
    engine::Files::write_atomic(path, "[options\nbroken");
    engine::LogCapture log;
    HotkeyWorld w;
    w.hotkeys.set_spell("Haste", "F1");
    EXPECT_EQ(w.hotkeys.save_settings(path), "");
    // The unreadable bytes must survive unchanged, since the save writes a new file at the old
    // path.
    EXPECT_EQ(engine::Files::read_all(path + ".bad").bytes, "[options\nbroken");
}

TEST(Hotkeys, ShippedDefaultsLoad) {
    // The shipped cells name types of the shipped item table.
    std::unique_ptr<ItemCatalog> shipped =
        ItemCatalog::load_from(engine::Paths(GAME_SOURCE_DIR, GAME_SOURCE_DIR));
    // Stops here on failure, because the catalog is dereferenced below.
    ASSERT_NE(shipped, nullptr);
    GameState state;
    RecordingProtocol protocol;
    UseWithAction use_with(state, protocol);
    SpellAction spells(state, protocol);
    // Built by hand because HotkeyWorld uses the fixture's catalog. Twelve cells let the check
    // reach index 11, the F12 cell.
    HotkeyAction hotkeys(state, protocol, spells, use_with, *shipped, 12);
    engine::LogCapture log;
    hotkeys.load_settings(std::string(GAME_SOURCE_DIR) + "/" +
                          std::string(HotkeyAction::DEFAULTS_PATH));
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(hotkeys.spell_in(0), "Heal Self");
    EXPECT_NE(hotkeys.item_in(2), nullptr);
    EXPECT_EQ(hotkeys.key_in(11), "F12");
}

}  // namespace
