#pragma once
// Spells and hotkeys. SpellAction casts a spell by name: an aimed spell starts the use-with aim
// instead, and a spell that offers choices asks for one first. HotkeyAction keeps the hotkey
// cells (each empty, a spell with an optional choice, an item type with an optional fluid, and
// each optionally bound to a key combination), uses them, and stores them in the "hotkeys"
// section of the settings file. A cell that holds only a key binding is kept across a restart
// like any other. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "actions/use_actions.h"
#include "content/item_catalog.h"
#include "engine/key_file.h"
#include "engine/signal.h"
#include "model/game_state.h"
#include "protocol/game_protocol.h"

// One spell of the HUD's spells table as far as aiming goes.
struct SpellAim {
    std::string name;
    bool aimed = false;      // the next click names the target
    bool at_player = false;  // the target is a creature (its name), not a tile
};

class SpellAction {
public:
    SpellAction(GameState& state, GameProtocol& protocol);

    void aim_through(UseWithAction& use_with, const std::vector<SpellAim>& spells);
    bool cast(std::string_view spell_name, std::string_view choice = "");
    std::vector<SpellChoice> choices_of(std::string_view spell_name) const;

    engine::Signal<const std::string&> choice_wanted;  // (spell_name)

private:
    GameState& _state;
    GameProtocol& _protocol;
    UseWithAction* _use_with = nullptr;
    std::map<std::string, bool, std::less<>> _aimed;  // name -> aimed at a player
};

class HotkeyAction {
public:
    static constexpr std::string_view SETTINGS_SECTION = "hotkeys";
    static constexpr std::string_view SETTINGS_CELLS = "cells";
    static constexpr std::string_view SPELL = "spell";
    static constexpr std::string_view ITEM = "item";
    static constexpr std::string_view KEY = "key";
    static constexpr std::string_view CHOICE = "choice";
    static constexpr std::string_view FLUID = "fluid";
    static constexpr std::string_view RETIRED_USE = "use";
    // The cells a new player starts with, in the settings file's own form.
    static constexpr std::string_view DEFAULTS_PATH = "data/hotkey_defaults.cfg";

    using Entry = engine::KeyValue::Map;

    HotkeyAction(GameState& state, GameProtocol& protocol, SpellAction& spells,
                 UseWithAction& use_with, const ItemCatalog& catalog, int cell_count);

    // Queries.
    int cell_count() const { return int(_cells.size()); }
    std::string spell_in(int cell) const;
    const ItemType* item_in(int cell) const;  // nothing for no item or an unknown type
    int fluid_in(int cell) const;
    std::string choice_in(int cell) const;
    std::vector<SpellChoice> choices_in(int cell) const;
    std::string key_in(int cell) const;
    const Entry& entry(int cell) const;  // an empty entry outside the cells
    static int shown_count(const ItemType& item_type, int fluid);

    // Finding cells.
    int cell_of_key(std::string_view combo) const;  // -1 for none or an empty combo
    int cell_for(std::string_view combo) const;     // its cell, else the first empty, else -1

    // Changes; each announces `changed` for every cell it changed.
    int set_spell(std::string_view spell_name, std::string_view combo);
    int set_item(const ItemType& item_type, int fluid, std::string_view combo);
    void put_spell(int cell, std::string_view spell_name);
    void put_item(int cell, const ItemType& item_type, int fluid);
    void set_choice(int cell, std::string_view choice);
    void set_key(int cell, std::string_view combo);
    void clear(int cell);

    // Use and storage.
    bool use_key(std::string_view combo);
    bool use(int cell);
    void load_settings(const std::string& path);  // the defaults file reads the same way
    std::string save_settings(const std::string& path) const;  // "" or the system's error text

    engine::Signal<int> changed;        // (cell)
    engine::Signal<int> choice_wanted;  // (cell)

private:
    bool _valid(int cell) const { return cell >= 0 && cell < int(_cells.size()); }
    bool _entry_valid(const Entry& entry) const;
    Entry _item_entry(const ItemType& item_type, int fluid, std::string_view combo) const;
    void _put(int cell, Entry entry);

    GameState& _state;
    GameProtocol& _protocol;
    SpellAction& _spells;
    UseWithAction& _use_with;
    const ItemCatalog& _catalog;
    std::vector<Entry> _cells;
};
