/*
 * Turns a spell name or a hotkey cell into a protocol message, the start of an aim, or a question
 * to listeners through choice_wanted. A cell is a key-value map whose readers take a missing or
 * mistyped value as empty text, 0 or null. Cells change in _put, which stores a complete new map
 * and then emits changed. A key press runs from use_key through cell_of_key to use, which hands
 * spells to SpellAction::cast and multi-use items to UseWithAction. Spells are aimed only after
 * aim_through has supplied the table of aimed names.
 */
#include "actions/spell_actions.h"

#include "actions/action_rules.h"
#include "engine/log.h"
#include "engine/text.h"
#include "platform/settings_file.h"

// ---------------------------------------------------------------------------------------------
// SpellAction

SpellAction::SpellAction(GameState& state, GameProtocol& protocol)
    : _state(state), _protocol(protocol) {
}

// Keeps the address of use_with, so that object must outlive the casts made here. The table is
// rebuilt on each call and holds aimed spells only: a name missing from it is cast without an aim.
void SpellAction::aim_through(UseWithAction& use_with, const std::vector<SpellAim>& spells) {
    _use_with = &use_with;
    _aimed.clear();
    for (const SpellAim& spell : spells) {
        if (spell.aimed) _aimed[spell.name] = spell.at_player;
    }
}

bool SpellAction::cast(std::string_view spell_name, std::string_view choice) {
    if (!ActionRules::can_act(_state)) return false;
    auto aimed = _aimed.find(spell_name);
    // This comes before the choice check, so an aimed spell emits no choice_wanted here. True then
    // means that the aim started, not that a cast was sent.
    if (aimed != _aimed.end() && _use_with)
        return _use_with->start_spell(spell_name, aimed->second);
    // False here means a question was asked. A listener can call cast again with the answer, and
    // the non-empty choice then skips this branch.
    if (choice.empty() && !choices_of(spell_name).empty()) {
        choice_wanted.emit(std::string(spell_name));
        return false;
    }
    _protocol.cast_spell(spell_name, choice);
    return true;
}

std::vector<SpellChoice> SpellAction::choices_of(std::string_view spell_name) const {
    return _protocol.spell_choices(spell_name);
}

// ---------------------------------------------------------------------------------------------
// HotkeyAction

namespace {

// Returns a reference to avoid a copy, so it is good only while the entry keeps that value. NONE
// is static so that the fallback can be returned the same way.
const std::string& text_of(const HotkeyAction::Entry& entry, std::string_view key) {
    static const std::string NONE;
    auto it = entry.find(key);
    return it != entry.end() && it->second.is_text() ? it->second.as_text() : NONE;
}

// Lives as long as the program, so entry() can return a reference for a cell out of range and the
// readers treat it like an empty cell.
const HotkeyAction::Entry EMPTY_ENTRY;

}  // namespace

// A negative cell_count becomes 0 before the cast, since -1 cast straight to size_t would be the
// largest size there is.
HotkeyAction::HotkeyAction(GameState& state, GameProtocol& protocol, SpellAction& spells,
                           UseWithAction& use_with, const ItemCatalog& catalog, int cell_count)
    : _state(state),
      _protocol(protocol),
      _spells(spells),
      _use_with(use_with),
      _catalog(catalog),
      _cells(size_t(cell_count > 0 ? cell_count : 0)) {
}

const HotkeyAction::Entry& HotkeyAction::entry(int cell) const {
    return _valid(cell) ? _cells[size_t(cell)] : EMPTY_ENTRY;
}

std::string HotkeyAction::spell_in(int cell) const {
    return text_of(entry(cell), SPELL);
}

const ItemType* HotkeyAction::item_in(int cell) const {
    const engine::KeyValue* id =
        entry(cell).count(ITEM) ? &entry(cell).at(std::string(ITEM)) : nullptr;
    // The range is checked before the cast to int, so a number outside 0 to MAX_ITEM_ID is never
    // narrowed into some other id and looked up.
    if (!id || !id->is_int() || id->as_int() < 0 || id->as_int() > ItemCatalog::MAX_ITEM_ID)
        return nullptr;
    return _catalog.get_type(int(id->as_int()));
}

// 0 stands for no fluid, which matches _item_entry: it leaves FLUID out when the value is 0.
int HotkeyAction::fluid_in(int cell) const {
    auto it = entry(cell).find(FLUID);
    return it != entry(cell).end() && it->second.is_int() ? int(it->second.as_int()) : 0;
}

std::string HotkeyAction::choice_in(int cell) const {
    return text_of(entry(cell), CHOICE);
}

std::vector<SpellChoice> HotkeyAction::choices_in(int cell) const {
    const std::string spell = spell_in(cell);
    return spell.empty() ? std::vector<SpellChoice>{} : _spells.choices_of(spell);
}

std::string HotkeyAction::key_in(int cell) const {
    return text_of(entry(cell), KEY);
}

// For a fluid container the fluid value takes the place of a count: fluid 7 gives 7, while an item
// of another kind gives 1 whatever the fluid.
int HotkeyAction::shown_count(const ItemType& item_type, int fluid) {
    return item_type.has(ItemType::FLUID_CONTAINER) ? fluid : 1;
}

int HotkeyAction::cell_of_key(std::string_view combo) const {
    // Unbound cells read as an empty key, so without this check an empty combo would match the
    // first of them.
    if (combo.empty()) return -1;
    for (int i = 0; i < cell_count(); i++) {
        if (key_in(i) == combo) return i;
    }
    return -1;
}

// The cell already bound to combo wins, so setting the same key again overwrites its cell and does
// not take a second one. With F1 in cell 0 and cell 1 empty, F1 gives 0 and F2 gives 1. A cell
// that holds just a key is not empty and is passed over.
int HotkeyAction::cell_for(std::string_view combo) const {
    const int bound = cell_of_key(combo);
    if (bound >= 0) return bound;
    for (int i = 0; i < cell_count(); i++) {
        if (_cells[size_t(i)].empty()) return i;
    }
    return -1;
}

HotkeyAction::Entry HotkeyAction::_item_entry(const ItemType& item_type, int fluid,
                                              std::string_view combo) const {
    Entry e;
    e[std::string(ITEM)] = item_type.id;
    e[std::string(KEY)] = std::string(combo);
    if (fluid != 0) e[std::string(FLUID)] = fluid;
    return e;
}

int HotkeyAction::set_spell(std::string_view spell_name, std::string_view combo) {
    const int cell = cell_for(combo);
    if (cell < 0) return -1;
    Entry e;
    e[std::string(SPELL)] = std::string(spell_name);
    e[std::string(KEY)] = std::string(combo);
    // The new entry replaces the old one whole, so an item, fluid or choice kept in that cell goes
    // with it.
    _put(cell, std::move(e));
    return cell;
}

int HotkeyAction::set_item(const ItemType& item_type, int fluid, std::string_view combo) {
    const int cell = cell_for(combo);
    if (cell < 0) return -1;
    _put(cell, _item_entry(item_type, fluid, combo));
    return cell;
}

// Keeps the cell's key but drops its choice, which belonged to the former spell. For an unbound
// cell key_in gives empty text, which is stored all the same because _entry_valid wants a KEY
// beside a spell.
void HotkeyAction::put_spell(int cell, std::string_view spell_name) {
    if (!_valid(cell)) return;
    Entry e;
    e[std::string(SPELL)] = std::string(spell_name);
    e[std::string(KEY)] = key_in(cell);
    _put(cell, std::move(e));
}

void HotkeyAction::put_item(int cell, const ItemType& item_type, int fluid) {
    if (!_valid(cell)) return;
    _put(cell, _item_entry(item_type, fluid, key_in(cell)));
}

void HotkeyAction::set_choice(int cell, std::string_view choice) {
    if (!_valid(cell)) return;
    Entry e = _cells[size_t(cell)];
    e[std::string(CHOICE)] = std::string(choice);
    _put(cell, std::move(e));
}

void HotkeyAction::set_key(int cell, std::string_view combo) {
    if (!_valid(cell)) return;
    // The former holder of the combo gives it up before this cell takes it. Moving F1 from cell 0
    // to cell 2 emits changed(0), then changed(2). An empty combo finds no former holder, so only
    // this cell changes.
    const int other = cell_of_key(combo);
    if (other >= 0 && other != cell) {
        Entry e = _cells[size_t(other)];
        e.erase(std::string(KEY));
        _put(other, std::move(e));
    }
    Entry e = _cells[size_t(cell)];
    e[std::string(KEY)] = std::string(combo);
    _put(cell, std::move(e));
}

void HotkeyAction::clear(int cell) {
    // Clearing an empty cell emits nothing.
    if (!_valid(cell) || _cells[size_t(cell)].empty()) return;
    _put(cell, Entry());
}

// Stores before it emits, so a listener that reads the cell sees the new content. The index is not
// checked here; callers must pass a valid one.
void HotkeyAction::_put(int cell, Entry entry) {
    _cells[size_t(cell)] = std::move(entry);
    changed.emit(cell);
}

bool HotkeyAction::use_key(std::string_view combo) {
    const int cell = cell_of_key(combo);
    return cell >= 0 && use(cell);
}

// A spell takes precedence over an item in the same cell. The choice question is asked here, ahead
// of cast, because this signal carries the cell number while SpellAction's carries only the name.
bool HotkeyAction::use(int cell) {
    const std::string spell = spell_in(cell);
    if (!spell.empty()) {
        const std::string choice = choice_in(cell);
        if (choice.empty() && !_spells.choices_of(spell).empty()) {
            choice_wanted.emit(cell);
            return false;
        }
        return _spells.cast(spell, choice);
    }
    const ItemType* type = item_in(cell);
    if (!type) return false;
    // Starts an aim and sends nothing yet; the message follows with the click on a target.
    // start_carried does its own can_act check.
    if (type->has(ItemType::MULTI_USE)) return _use_with.start_carried(*type, fluid_in(cell));
    if (!ActionRules::can_act(_state)) return false;
    _protocol.use_carried_item(type->id, fluid_in(cell));
    return true;
}

// Accepts an empty cell, a key alone, or a key with a spell or a known item. Thus {key: "F1"}
// passes and {key: "F1", item: -1} fails. A text spell settles it before the item is looked at,
// just as use prefers the spell.
bool HotkeyAction::_entry_valid(const Entry& entry) const {
    if (entry.empty()) return true;
    auto key = entry.find(KEY);
    if (key == entry.end() || !key->second.is_text()) return false;
    if (entry.size() == 1) return true;  // a key binding alone
    auto choice = entry.find(CHOICE);
    if (choice != entry.end() && !choice->second.is_text()) return false;
    auto fluid = entry.find(FLUID);
    if (fluid != entry.end() && !fluid->second.is_int()) return false;
    auto spell = entry.find(SPELL);
    if (spell != entry.end() && spell->second.is_text()) return true;
    auto item = entry.find(ITEM);
    return item != entry.end() && item->second.is_int() && item->second.as_int() >= 0 &&
           item->second.as_int() <= ItemCatalog::MAX_ITEM_ID &&
           _catalog.get_type(int(item->second.as_int())) != nullptr;
}

void HotkeyAction::load_settings(const std::string& path) {
    engine::KeyFile file;
    // When load reports an error the cells stay as they are.
    if (!file.load(path).empty()) return;
    const engine::KeyValue* cells = file.get(SETTINGS_SECTION, SETTINGS_CELLS);
    if (!cells) return;
    if (!cells->is_list()) {
        engine::Log::error(engine::Text::format("Hotkeys: %s keeps no list of cells", path));
        return;
    }
    const engine::KeyValue::List& list = cells->as_list();
    // List position is the cell index. With 3 cells, a list of 5 has its last two entries ignored,
    // and a list of 2 leaves cell 2 unchanged.
    for (size_t i = 0; i < list.size() && i < _cells.size(); i++) {
        Entry entry = list[i].as_map();
        // Removed before the check, because a cell with KEY and this leftover would otherwise fail
        // the test for a key alone.
        entry.erase(std::string(RETIRED_USE));
        if (!list[i].is_map() || !_entry_valid(entry)) {
            engine::Log::error(engine::Text::format("Hotkeys: cell %d of %s holds %s", int(i) + 1,
                                                    path, list[i].write()));
            // A bad entry costs only its own cell, which keeps its former content; the loop goes
            // on with the next.
            continue;
        }
        _put(int(i), std::move(entry));
    }
}

std::string HotkeyAction::save_settings(const std::string& path) const {
    engine::KeyValue::List list;
    // Empty cells are written too, so that each entry's place in the list still gives its cell
    // when it is loaded.
    for (const Entry& e : _cells) list.emplace_back(e);
    return SettingsFile::update(path, [&](engine::KeyFile& file) {
        file.set(SETTINGS_SECTION, SETTINGS_CELLS, engine::KeyValue(std::move(list)));
    });
}
