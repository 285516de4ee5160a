/*
 * Builds the frame out of canvas items on layers and runs it. Setup makes the items, wires the
 * parts together with signals and hooks, sets up the added views and ends in place, which lays
 * everything out from one layout record. Input walks the parts from the top down until one takes
 * the event, and part_at follows a matching order to tell what lies under a point. A band drag
 * merely notes the height it wants, and the next frame step applies it through place. Setup has to
 * succeed before input, placement or the frame step do anything.
 */
#include "presentation/ui/frame/game_frame.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "content/item_pictures.h"
#include "content/outfit_catalog.h"
#include "engine/log.h"
#include "engine/png.h"
#include "engine/text.h"
#include "model/game_state.h"
#include "presentation/ui/frame/hotkey_keys.h"
#include "session/player_actions.h"

// Sections: making and setting up · views beside the frame's own · placement · world calls ·
// input · the frame step

using engine::InputEvent;
using engine::InputType;
using engine::Json;
using engine::RectF;
using engine::Vec2;

namespace {

// Counts the wheel as a pointer event, so an open menu or a running drag gets it before the views
// beneath.
bool is_pointer(const InputEvent& e) {
    switch (e.type) {
        case InputType::MOUSE_DOWN:
        case InputType::MOUSE_UP:
        case InputType::MOUSE_MOTION:
        case InputType::WHEEL: return true;
        default: return false;
    }
}

// A picture "%s/%s.png" of the folder and the name, a square of `side`; none (logged) when
// missing or of another size.
std::optional<engine::Image> battle_picture(const engine::Paths& paths, const std::string& folder,
                                            const std::string& name, int side) {
    const std::string path = engine::Text::format("%s/%s.png", folder, name);
    // A path that is refused, a file that does not load and a wrong size all fall through to the
    // one error below.
    if (engine::Files::is_safe_relative(path)) {
        engine::PngResult png = engine::Png::load(paths.data(path));
        // The image is a member of a local object, so it would be copied without the explicit
        // move.
        if (png.ok() && png.image.width() == side && png.image.height() == side) return std::move(png.image);
    }
    engine::Log::error(engine::Text::format("Game frame: battle picture %s missing or not %d px square",
                                            path, side));
    return std::nullopt;
}

// One picture a name of the list, with a prefix; false when any fails.
bool load_group(GameFrame::Pictures& out, const engine::Paths& paths, const std::string& folder,
                const Json& names, const std::string& prefix, int side) {
    // A failed picture does not end the loop, so one run logs all that are missing. Those that did
    // load stay in `out` even when the result is false.
    bool all = true;
    for (const Json& name : names.elements()) {
        const std::string file = prefix + name.as_string();
        std::optional<engine::Image> picture = battle_picture(paths, folder, file, side);
        if (picture) out.emplace(file, std::move(*picture));
        else all = false;
    }
    return all;
}

RectF window_rect(const engine::Rect& r) { return {float(r.x), float(r.y), float(r.w), float(r.h)}; }

// The overlap of two rectangles: {0, 0, 100, 100} and {80, -20, 50, 60} give {80, 0, 20, 40}.
// Rectangles that lie apart give a width or height of 0, not a negative one.
RectF cut(const RectF& a, const RectF& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

// ---- making and setting up ----

GameFrame::GameFrame(engine::CanvasItem& parent) : _parent(parent) {}

// The order matters: connections go first so that no signal calls into a frame being taken down,
// then the views, which keep pointers to their canvas items, and the items last.
GameFrame::~GameFrame() {
    _connections.clear();
    _added.clear();
    for (engine::CanvasItem* item : _items) _parent.remove_child(*item);
}

// Each call makes a new item, even for a layer that has one, and notes it so that the destructor
// can take it off the parent.
engine::CanvasItem& GameFrame::item_at(Layer layer) {
    engine::CanvasItem& item = _parent.add_child(int32_t(layer));
    _items.push_back(&item);
    return item;
}

// Made at the first call and shared by all later ones.
engine::CanvasItem& GameFrame::drag_item() {
    if (!_drag_item) _drag_item = &item_at(Layer::DRAG);
    return *_drag_item;
}

HudTextSection GameFrame::texts(std::string_view section) const {
    return _in.texts ? _in.texts->section(section) : HudTextSection();
}

bool GameFrame::setup(const Inputs& inputs, Vec2 window) {
    // Theme, layout and state are required; the other inputs may be null and are checked where
    // they are used. A frame that is already set up refuses a second setup.
    if (_set_up || !inputs.theme || !inputs.layout || !inputs.state) return false;
    _in = inputs;
    _window = window;
    const Theme& theme = *_in.theme;
    GameState& state = *_in.state;
    _painter = std::make_unique<FramePainter>(theme);

    // The battle list's filter icons and mark pictures.
    if (_in.paths) {
        // Without paths the frame goes on with no battle pictures. With paths a single missing one
        // ends the setup, since mark_pictures empties its result on any failure.
        const Json& filters = _in.layout->battle["filters"];
        const bool icons_loaded =
            load_group(_filter_icons, *_in.paths, filters["folder"].as_string(), filters["names"], "",
                       int(filters["pixels"].as_int()));
        _marks = mark_pictures(*_in.layout, *_in.paths);
        if (!icons_loaded || _filter_icons.empty() || _marks.empty()) return false;
    }

    // A first choice of layer; place sets the draw index again from the record of each layout.
    _picture_item = &item_at(phone() ? Layer::OVER_WORLD_PICTURE : Layer::UNDER_WORLD);
    _hotkeys_item = &item_at(Layer::HOTKEYS);
    _status_item = &item_at(Layer::STATUS);
    _icons_item = &item_at(Layer::ICONS);
    _loot_item = &item_at(Layer::KEYS);
    _attack_item = &item_at(Layer::KEYS);
    _chat_item = &item_at(Layer::CHAT);
    _chat_line_item = &item_at(Layer::CHAT);
    _action_item = &item_at(Layer::OVER_WORLD);
    _menu_item = &item_at(Layer::MENU);
    _tooltip_item = &item_at(Layer::TOOLTIP);

    // Hotkey bar: every cell has a menu on a phone.
    const ItemPictures* pictures = _in.pictures;
    ItemPictureOf picture_of;
    // Left empty without pictures, so the hotkey bar receives an empty function and not one that
    // would reach through a null pointer.
    if (pictures)
        picture_of = [pictures](int id, int64_t count) { return pictures->picture_of(id, count); };
    _hotkeys.setup(*_painter, _in.spells, std::move(picture_of), state);
    // The wand's element, now and at every change of what the player holds.
    auto wand_changed = [this] {
        if (!_in.wand_of) return;
        const std::string element = _in.wand_of(*_in.state);
        // Most inventory changes leave the wand's element as it was; returning here spares a
        // redraw of the whole bar.
        if (element == _wand) return;
        _wand = element;
        _hotkeys.show_wand(element);
        draw_hotkeys();
    };
    // The handler holds its own copy of wand_changed, because the local one ends with setup while
    // the connection lives on.
    _connections.add(state.player.inventory_changed.connect([wand_changed](LocalPlayerBase::Slot) {
        wand_changed();
    }));
    // The signal reports later changes, so what the player already holds is read once here.
    wand_changed();
    _hotkeys.every_cell_has_a_menu = phone();

    // Status block: the portrait from the outfits, the block from the painter.
    OutfitCatalog* outfits = _in.outfits;
    _status.setup(
        state,
        [outfits](const Outfit& outfit) -> std::optional<engine::Image> {
            if (!outfits) return std::nullopt;
            return outfits->portrait_of(outfit);
        },
        [this](const Json& section, double, const StatusReadings& readings) {
            // Nothing can be drawn before the painter has a painted frame; place therefore paints
            // first and places the status block afterwards.
            if (!_painter->has_frame() || !section.is_object()) return;
            const engine::Rect at = _painter->scaled(FrameLayout::rect(section["rect"]));
            show_picture(*_status_item, _status_picture, _painter->paint_status(section, readings),
                         {float(at.x), float(at.y)});
        });

    _menu.setup(theme, MenuView::Measures::from(_in.layout->battle["menu"]));
    _tooltip.setup(theme, TooltipView::Measures::from(_in.layout->battle["tooltip"]));
    _action_text.setup(theme);
    const HudTextSection hotkey_texts = texts("hotkeys");
    _loot_key.setup(*_painter, hotkey_texts.text("loot"));
    _attack_key.setup(*_painter, hotkey_texts.text("attack"));
    _chat_view.setup(state, theme);
    _chat_input.setup(theme, texts("chat"));
    _connections.add(_chat_input.switched.connect([this](bool on) { _hotkeys.chat_on = on; }));
    // The signal above tells of later switches alone, so the present state is copied once.
    _hotkeys.chat_on = _chat_input.chat_on;

    // Bands: a drag's start keeps the height it starts from; moves are gathered per frame.
    _connections.add(_chat_band.started.connect([this] { _chat_shift_start = _chat_shift; }));
    _connections.add(_chat_band.moved.connect([this](double rise) { band_moved(true, rise); }));
    _connections.add(_battle_band.started.connect([this] { _battle_raise_start = _battle_raise; }));
    _connections.add(_battle_band.moved.connect([this](double rise) { band_moved(false, rise); }));

    // The menus: the hotkey bar's right clicks, the exit button's exit menu, the pointing that
    // the action text shows (refreshed as the attacked creature changes) and the logout keys.
    static const HudTexts no_texts;
    FrameMenus::Parts parts;
    parts.menu = &_menu;
    parts.action_text = &_action_text;
    FrameMenus::Hooks hooks;
    hooks.hotkey_cell_at = [this](Vec2 p) { return _hotkeys.cell_at(p); };
    hooks.tile_at = [this](Vec2 p) -> std::optional<Position> {
        // A tile is given when the world itself is what lies under the point, so a drop on a
        // window, the menu or the chat does not hit the tile behind it.
        if (!position_at || !part_at(p).world()) return std::nullopt;
        const Position at = position_at(p);
        if (at == Position{-1, -1, -1}) return std::nullopt;  // no tile there
        return at;
    };
    // A spell choice shows the still figure of its look, made once per look type.
    if (OutfitCatalog* catalog = _in.outfits) {
        // The cache sits behind a shared pointer because a std::function can be copied, and all
        // copies of the hook should use the same pictures.
        auto made = std::make_shared<std::map<int, FrameMenus::Picture>>();
        hooks.figure_of = [catalog, made](int look_type) -> FrameMenus::Picture {
            auto found = made->find(look_type);
            if (found != made->end()) return found->second;
            Outfit outfit;
            outfit.look_type = look_type;
            std::optional<engine::Image> still = catalog->portrait_of(outfit);
            FrameMenus::Picture picture =
                still ? FrameMenus::Picture(engine::Texture::from_image(std::move(*still))) : nullptr;
            // A look without a picture is stored as null, so the catalog is not asked for it
            // again.
            made->emplace(look_type, picture);
            return picture;
        };
    }
    // The menus hold their texts by pointer, which is why the empty texts used when none were
    // given are static and not an ordinary local.
    _menus.setup(state, _in.texts ? *_in.texts : no_texts, parts, std::move(hooks));
    _connections.add(_menus.logout_requested.connect([this] { logout_requested.emit(); }));
    _connections.add(_hotkeys.menu_requested.connect(
        [this](int cell, Vec2 point) { _menus.open_hotkey_menu(cell, point); }));

    // The exit button opens the exit menu; the battle key shows and hides the battle list.
    _connections.add(_exit_button.clicked.connect([this](Vec2 at) { open_exit_menu(at); }));
    _connections.add(_battle_key.clicked.connect([this](Vec2) { _battle_open = !_battle_open; }));
    scripted["exit_menu"] = [this] {
        open_exit_menu(exit_button_centre());
        return _menu.is_open();
    };

    // Set before the views and the first layout, because place returns false while the flag is
    // down. Each failure below takes it back.
    _set_up = true;
    for (Added& a : _added) {
        // Views are set up from the top layer down, and the first that fails ends the whole setup.
        if (!a.view->setup(*this, *a.item)) {
            _set_up = false;
            return false;
        }
    }
    const bool placed = place();
    if (!placed) _set_up = false;
    return placed;
}

// All or nothing: one missing skull, shield or talk picture empties the result, so a caller needs
// to check nothing but whether it is empty.
GameFrame::Pictures GameFrame::mark_pictures(const FrameLayout& layout, const engine::Paths& paths) {
    const Json& battle = layout.battle;
    const std::string folder = battle["filters"]["folder"].as_string();
    Pictures out;
    bool all = load_group(out, paths, folder, battle["rows"]["skull"]["names"], "skull_",
                          int(battle["rows"]["skull"]["pixels"].as_int()));
    // The load stands before `&& all` so that the shields are tried, and their missing files
    // logged, even when a skull has already failed.
    all = load_group(out, paths, folder, battle["shields"]["names"], "shield_",
                     int(battle["shields"]["pixels"].as_int())) && all;
    std::optional<engine::Image> talk =
        battle_picture(paths, folder, std::string(TALK_MARK), int(battle["talk"]["pixels"].as_int()));
    if (talk) out.emplace(std::string(TALK_MARK), std::move(*talk));
    if (!all || !talk) out.clear();
    return out;
}

// The names stand in the order of the enum's values, so a new value needs its name at the same
// index. Index 4 gives "red"; 5 and above fall back to "none".
std::string GameFrame::skull_name(Creature::Skull skull) {
    static constexpr const char* NAMES[] = {"none", "yellow", "green", "white", "red"};
    const size_t i = size_t(skull);
    return engine::Text::format(SKULL_FILE, i < std::size(NAMES) ? NAMES[i] : "none");
}

// Follows the same rule as the skulls: the table's order must match the enum, and a value outside
// it becomes "none".
std::string GameFrame::shield_name(Creature::Shield shield) {
    static constexpr const char* NAMES[] = {"none", "white_yellow", "white_blue", "blue", "yellow"};
    const size_t i = size_t(shield);
    return engine::Text::format(SHIELD_FILE, i < std::size(NAMES) ? NAMES[i] : "none");
}

// ---- views beside the frame's own ----

bool GameFrame::add(std::unique_ptr<HudView> view, Layer layer) {
    if (!view) return false;
    engine::CanvasItem& item = item_at(layer);
    // Kept from the top layer down, the later of one layer first: the order input goes in.
    auto at = std::find_if(_added.begin(), _added.end(),
                           [layer](const Added& a) { return int(a.layer) <= int(layer); });
    // Goes in before the first view of the same or a lower layer: adding layer 5 to 9, 5, 2 gives
    // 9, new 5, 5, 2. The insert makes older iterators invalid, so its result is taken.
    at = _added.insert(at, Added{std::move(view), layer, &item});
    // Before setup the view is just kept; setup and entered will reach it with the others.
    if (!_set_up) return true;
    if (!at->view->setup(*this, item)) return false;
    // A view that joins late catches up with what the others have had: its setup, the current
    // placement if there is one, and the player actions if the world was entered. The placement
    // says that the size changed, since this view has seen none yet.
    if (!_record.is_null() && !_record.has("error")) {
        const FramePlacement p{_record, frame_scale, frame_size, _window, _shown, true};
        at->view->place(p);
    }
    if (_actions) at->view->entered(*_actions);
    return true;
}

// ---- placement ----

bool GameFrame::resize(Vec2 window) {
    if (window == _window) return true;
    _window = window;
    return place();
}

// Works out scale, size and the two movable heights, builds the record, paints it and then hands
// every part its place. Returns true without work when nothing differs from the layout in force,
// and false when the layout does not fit or the painter reports a problem.
bool GameFrame::place() {
    if (!_set_up) return false;
    if (_window.x < 1 || _window.y < 1) return true;  // laid out at the first real size
    const FrameLayout& layout = *_in.layout;
    const double scale = layout.scale_for(_window);
    const Vec2 units = layout.size_for(_window, scale);
    const int proposed = layout.opening_chat(units);
    const auto [chat_least, chat_most] = layout.chat_heights(units);
    const auto [battle_least, battle_most] = layout.battle_heights(units);
    // The chat height is kept as a shift from the proposed height, and the battle list's as a
    // distance below its greatest. With 150 proposed, a shift of 40 and a range of 100 to 170, the
    // chat gets 170.
    const int chat = std::clamp(proposed + _chat_shift, chat_least, chat_most);
    const int battle = std::clamp(battle_most - _battle_raise, battle_least, battle_most);
    const bool units_changed = !(units == frame_size) || scale != frame_scale;
    if (!units_changed && chat == chat_height && battle == battle_height) return true;
    // The shifts are brought back to what was really applied, 20 in that example, so a later drag
    // starts from the visible height and not from one beyond the limit.
    _chat_shift = _chat_shift_wanted = chat - proposed;
    _battle_raise = _battle_raise_wanted = battle_most - battle;

    Json record = layout.at(units, chat, battle);
    if (record.has("error")) {
        engine::Log::error(engine::Text::format("Game frame: (%d, %d) does not fit: %s", int(units.x),
                                                int(units.y), record["error"].as_string()));
        return false;
    }
    const engine::Image& painted = _painter->paint(record, scale);
    if (!_painter->problems.empty()) return false;
    // The new layout counts from here on. Record, scale and heights change after both the layout
    // and the painting succeeded, so a failed attempt leaves the earlier ones in place.
    ++_placements;
    frame_scale = scale;
    frame_size = units;
    chat_height = chat;
    battle_height = battle;
    _record = std::move(record);
    show_picture(*_picture_item, _picture, painted, {0, 0});

    const RectF world = window_rect(FrameLayout::on_window(FrameLayout::rect(_record["world"]), scale));
    if (world_placed) world_placed(world);
    _picture_item->set_draw_index(int32_t(_record["over_world"].as_bool() ? Layer::OVER_WORLD_PICTURE
                                                                          : Layer::UNDER_WORLD));
    _menu_zoom = _record.has("menu_zoom") ? _record["menu_zoom"].as_real() : 1.0;
    _menus.place(phone(), scale, _menu_zoom, _window);
    // The world's rectangle may reach past the window, so views over the world are placed by the
    // part that can be seen.
    _shown = cut(world, {0, 0, _window.x, _window.y});

    _chat_band.place(window_rect(FrameLayout::on_window(FrameLayout::rect(_record["splitter"]), scale)));
    _battle_band.place(
        window_rect(FrameLayout::on_window(FrameLayout::rect(_record["battle_band"]), scale)));
    std::vector<RectF> cells;
    for (const Json& c : _record["hotkeys"]["cells"].elements()) cells.push_back(FrameLayout::rect(c));
    _hotkeys.place(std::move(cells), scale);
    // A record without this section passes an empty object, so the key does not stay where an
    // earlier layout had it.
    _loot_key.place(_record.has("loot") ? _record["loot"] : Json::object(), scale);
    _attack_key.place(_record.has("attack") ? _record["attack"] : Json::object(), scale);
    _chat_view.place(_record["chat"], scale);
    _chat_input.place(_record["chat"], scale);
    // A band drag changes heights but neither size nor scale, so the status block and icons are
    // left as they are then.
    if (units_changed) {
        _status.place(_record["status"], scale);
        place_icons();
    }
    _battle_key.place(_record.has("battle_key")
                          ? window_rect(FrameLayout::on_window(FrameLayout::rect(_record["battle_key"]), scale))
                          : RectF{});
    _action_text.place(_shown, scale, FrameLayout::point(_record["action_at"]));
    const FramePlacement p{_record, scale, units, _window, _shown, units_changed};
    // The views come after the frame's own parts and get the record just stored.
    for (Added& a : _added) a.view->place(p);

    // An open menu or hint was positioned for the old layout, so both are dropped.
    _menu.close();
    _tooltip.hide_hint(0);
    draw_hotkeys();
    _loot_key.draw(*_loot_item);
    _attack_key.draw(*_attack_item);
    // Asked a second time because the status block, hotkey bar and action keys use the painter
    // after the first check.
    return _painter->problems.empty();
}

void GameFrame::place_icons() {
    _icons_item->clear();
    // Both buttons lose their areas first, so an icon that the new layout lacks leaves no place to
    // click. This also holds when there are no icons at all.
    _exit_button.place({});
    _map_key.place({});
    if (!_in.icons) return;
    const bool map_key = !_record.has("minimap");
    for (const HudIcons::Place& place : _in.icons->places(_record)) {
        if (!place.texture) continue;
        auto found = _icon_pictures.find(place.name);
        // Textures are kept by icon name and used again by later layouts, so two pictures must not
        // share a name.
        if (found == _icon_pictures.end())
            found = _icon_pictures.emplace(place.name, engine::Texture::from_image(*place.texture)).first;
        _icons_item->whole_texture(*found->second, _in.icons->on_screen(place, frame_scale));
    }
    // The footer's exit button and (without a minimap) the map key lie on their icons' places.
    for (const HudIcons::Place& place : _in.icons->places(_record)) {
        // This pass does not look at textures, so a button gets its click area even if its icon
        // has no picture.
        const RectF on_window = window_rect(FrameLayout::on_window(place.rect, frame_scale));
        if (place.name == EXIT_ICON) _exit_button.place(on_window);
        else if (place.name == MAP_ICON && map_key) _map_key.place(on_window);
    }
}

Vec2 GameFrame::exit_button_centre() const {
    const RectF& a = _exit_button.area();
    return {a.x + a.w / 2, a.y + a.h / 2};
}

bool GameFrame::open_scripted(std::string_view what) {
    // An unknown name, an empty function and an opener that failed all answer false.
    auto found = scripted.find(what);
    return found != scripted.end() && found->second && found->second();
}

void GameFrame::add_tab(std::string name, std::function<bool()> select) {
    _tabs.emplace_back(std::move(name), std::move(select));
}

bool GameFrame::open_tab(std::string_view name) {
    std::string listed;
    for (const auto& [tab, select] : _tabs) {
        // The first tab of that name decides; a later one with the same name is not reached. The
        // names passed on the way are gathered for the error below.
        if (tab == name) return select && select();
        listed += (listed.empty() ? "" : ", ") + tab;
    }
    engine::Log::error(engine::Text::format("Game frame: no tab %s (the tabs: %s)", name, listed));
    return false;
}

void GameFrame::show_picture(engine::CanvasItem& holder, std::unique_ptr<engine::Texture>& texture,
                             engine::Image picture, Vec2 at) {
    // The drawn commands refer to the texture, so they are cleared before its picture is replaced.
    holder.clear();
    if (texture) texture->replace(std::move(picture));
    else texture = engine::Texture::from_image(std::move(picture));
    // The size is read from the texture, as the picture has been moved away by now.
    holder.whole_texture(*texture, {at.x, at.y, float(texture->width()), float(texture->height())});
}

// The rise is the whole way since the drag began, in window pixels, so it is added to the height
// at the start and not to the last one. At scale 1.5 a rise of 45 gives 30 units: the chat grows
// by 30 and the battle list shrinks by 30, each within its limits.
void GameFrame::band_moved(bool chat, double rise) {
    // Before the first layout there is no scale to divide by.
    if (frame_scale <= 0) return;
    const FrameLayout& layout = *_in.layout;
    const int steps = int(std::round(rise / frame_scale));
    if (chat) {
        const int proposed = layout.opening_chat(frame_size);
        const auto [least, most] = layout.chat_heights(frame_size);
        _chat_shift_wanted = std::clamp(proposed + _chat_shift_start + steps, least, most) - proposed;
    } else {
        const auto [least, most] = layout.battle_heights(frame_size);
        _battle_raise_wanted = most - std::clamp(most - _battle_raise_start - steps, least, most);
    }
    _band_moved = true;
}

// ---- world calls ----

int GameFrame::hotkey_cells() const { return _in.layout ? _in.layout->cell_count() : 0; }

void GameFrame::entered(PlayerActions& actions) {
    // Kept so that add can hand the actions to a view that joins later; they must outlive the
    // frame's use of them.
    _actions = &actions;
    _stopped = false;
    FrameMenus::Actions& handed = _menus.actions();
    handed.look = &actions.look;
    handed.containers = &actions.containers;
    handed.use_with = &actions.use_with;
    handed.move = &actions.move;
    handed.bank = &actions.bank;
    handed.hotkeys = &actions.hotkeys;
    _menus.use_combat(actions.attack, actions.ride, actions.group, actions.trade);
    // A spell or hotkey that needs a choice opens the choice picker; a hotkey's pick is kept in
    // its cell and the cell is used.
    SpellAction* spells = &actions.spells;
    HotkeyAction* hotkeys = &actions.hotkeys;
    // The name is copied into the callback, since the player picks a choice long after this
    // handler has returned.
    _connections.add(spells->choice_wanted.connect([this, spells](const std::string& name) {
        _menus.open_choice_picker(spells->choices_of(name), [spells, name](const std::string& choice) {
            spells->cast(name, choice);
        });
    }));
    _connections.add(hotkeys->choice_wanted.connect([this, hotkeys](int cell) {
        _menus.open_choice_picker(hotkeys->choices_in(cell), [hotkeys, cell](const std::string& choice) {
            // The choice is stored before the use, so that the use finds it in the cell.
            hotkeys->set_choice(cell, choice);
            hotkeys->use(cell);
        });
    }));
    _chat_input.use_talk(actions.talk);
    _hotkeys.use_hotkeys(actions.hotkeys);
    _connections.add(actions.hotkeys.changed.connect([this](int) { draw_hotkeys(); }));
    for (Added& a : _added) a.view->entered(actions);
    draw_hotkeys();
}

void GameFrame::stopped() {
    // From now on input stops after the upper views, until entered clears the flag.
    _stopped = true;
    _menu.close();
    for (Added& a : _added) a.view->stopped();
}

void GameFrame::show_vocation(const std::string& vocation) {
    _vocation = vocation;
    _hotkeys.show_vocation(vocation);
    draw_hotkeys();
}

void GameFrame::open_menu(MenuView::Entries entries, Vec2 point, bool zoomed) {
    _tooltip.hide_hint(0);
    // The zoom multiplies the frame's scale: 1.5 with a zoom of 1.2 opens the menu at 1.8.
    _menu.open(std::move(entries), point, _window, frame_scale * (zoomed ? _menu_zoom : 1.0));
}

// ---- input ----

bool GameFrame::input(const InputEvent& event, int64_t now_msec) {
    if (!_set_up) return false;
    const bool pointer = is_pointer(event);
    // Done before any part can take the event, so the tooltip knows where the pointer is even
    // under a menu or a modal window.
    if (event.type == InputType::MOUSE_MOTION) _tooltip.follow({event.x, event.y});
    // A drag under way (an item, worn item or spell of the tab panel) sees its pointer events
    // before every part above it, so no view under the pointer keeps it from ending where it is
    // let go.
    HudView* dragging = nullptr;
    if (pointer) {
        for (Added& a : _added)
            if (a.view->drag_runs()) {
                dragging = a.view.get();
                break;
            }
    }
    // If the dragging view declines the event, the walk goes on, and the loops below skip that
    // view so that it does not see the event twice.
    if (dragging && dragging->input(event, now_msec)) return true;
    // The menu, while open, takes every pointer event and Escape.
    if (_menu.is_open()) {
        // The menu's answer is final for pointer events; a key it declines goes on to the parts
        // beneath.
        if (pointer) return _menu.pointer(event, true);
        if (_menu.key(event)) return true;
    }
    for (Added& a : _added) {
        // The list runs from the top layer down, so the first view below the bands ends this pass.
        // The rest get their turn after the bands and the chat line.
        if (int(a.layer) < int(Layer::BANDS)) break;
        if (a.view.get() != dragging && a.view->input(event, now_msec)) return true;
    }
    // Once the game has stopped, the menu and the views from the bands' layer up still work, so
    // dialogs can be used, while the chat line, hotkeys and logout keys are out of reach.
    if (_stopped) return false;
    if (pointer && (_chat_band.pointer(event) || _battle_band.pointer(event))) return true;
    // A typed character does not end the walk here; the key call below decides whether the event
    // goes on.
    if (event.type == InputType::TEXT) _chat_input.typed(event.code_point, now_msec);
    if (_chat_input.key(event, now_msec)) return true;
    for (Added& a : _added) {
        if (int(a.layer) >= int(Layer::BANDS)) continue;
        if (a.view.get() != dragging && a.view->input(event, now_msec)) return true;
    }
    if (pointer && (_exit_button.handle(event) || _battle_key.handle(event) || _map_key.handle(event)))
        return true;
    if (_loot_key.input(event) || _attack_key.input(event)) return true;
    if (pointer && _hotkeys.pointer(event)) return true;
    // Stands after the chat line, so a key that the chat line takes does not fire a hotkey as
    // well.
    if (event.type == InputType::KEY_DOWN && _hotkeys.key(event)) return true;
    // The logout keys, once the world is entered.
    return _menus.key(event);
}

// Names the view at a point, marks it as the frame's own, or returns an empty answer for the
// world. The order of the tests follows input, and a part added to one must be added to the other,
// or a click and a drop at the same point would go to different parts.
GameFrame::PartAt GameFrame::part_at(Vec2 p) const {
    if (!_set_up) return {};
    const PartAt own{nullptr, true};
    if (_menu.is_open()) return own;  // over the whole screen
    for (const Added& a : _added) {
        if (int(a.layer) < int(Layer::BANDS)) break;
        if (a.view->holds(p)) return {a.view.get(), false};
    }
    if (rect_holds(_chat_band.area(), p) || rect_holds(_battle_band.area(), p)) return own;
    // The whole chat area counts as the frame's own, so that neither the lower views nor the world
    // are found through it. Before the first layout the record has no chat and the test is
    // skipped.
    if (_record.has("chat") && rect_holds(window_rect(FrameLayout::on_window(
                                              FrameLayout::rect(_record["chat"]["rect"]), frame_scale)),
                                          p))
        return own;
    for (const Added& a : _added) {
        if (int(a.layer) >= int(Layer::BANDS)) continue;
        if (a.view->holds(p)) return {a.view.get(), false};
    }
    for (const HudButton* button : {&_exit_button, &_battle_key, &_map_key})
        if (rect_holds(button->area(), p)) return own;
    for (const ActionKeyView* key : {&_loot_key, &_attack_key}) {
        const engine::Rect& a = key->area();
        if (key->shown() && rect_holds(window_rect(a), p)) return own;
    }
    if (_hotkeys.cell_at(p) >= 0) return own;
    // Outside the world the frame's own picture lies under the pointer.
    return rect_holds(_shown, p) ? PartAt{} : own;
}

// The release of a held button may go to another window, so every part drops its press or drag now
// and does not wait for it.
void GameFrame::focus_lost() {
    _chat_band.focus_lost();
    _battle_band.focus_lost();
    _menus.focus_lost();
    _hotkeys.cancel_press();
    for (Added& a : _added) a.view->focus_lost();
}

// ---- the frame step ----

void GameFrame::frame(int64_t now_msec) {
    if (!_set_up) return;
    // However many moves arrived since the last step, they cost one layout, and none if the height
    // ended where it was.
    if (_band_moved) {
        _band_moved = false;
        if (_chat_shift_wanted != _chat_shift || _battle_raise_wanted != _battle_raise) {
            _chat_shift = _chat_shift_wanted;
            _battle_raise = _battle_raise_wanted;
            place();
        }
    }
    _chat_input.tick(now_msec);
    _tooltip.tick(now_msec);
    // Views and hotkeys step before the frame's own parts are drawn, so a change they make to the
    // chat, menu, action text or tooltip shows in the same step.
    for (Added& a : _added) a.view->frame(now_msec);
    _hotkeys.frame(now_msec);
    if (_chat_view.needs_draw()) _chat_view.draw(*_chat_item);
    if (_chat_input.needs_draw()) _chat_input.draw(*_chat_line_item);
    if (_action_text.needs_draw()) _action_text.draw(*_action_item);
    if (_menu.needs_draw()) _menu.draw(*_menu_item);
    if (_tooltip.needs_draw()) _tooltip.draw(*_tooltip_item);
}

void GameFrame::draw_hotkeys() {
    // The item is made in setup, and a vocation may be shown before that; the bar is then drawn at
    // the first layout.
    if (_hotkeys_item) _hotkeys.draw(*_hotkeys_item);
}
