#include "presentation/ui/frame/game_frame.h"

#include <algorithm>
#include <cmath>

#include "content/item_pictures.h"
#include "content/outfit_catalog.h"
#include "engine/log.h"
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

bool is_pointer(const InputEvent& e) {
    switch (e.type) {
        case InputType::MOUSE_DOWN:
        case InputType::MOUSE_UP:
        case InputType::MOUSE_MOTION:
        case InputType::WHEEL: return true;
        default: return false;
    }
}

RectF window_rect(const engine::Rect& r) { return {float(r.x), float(r.y), float(r.w), float(r.h)}; }

RectF cut(const RectF& a, const RectF& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

}  // namespace

// ---- making and setting up ----

GameFrame::GameFrame(engine::CanvasItem& parent) : _parent(parent) {}

GameFrame::~GameFrame() {
    _connections.clear();
    _added.clear();
    for (engine::CanvasItem* item : _items) _parent.remove_child(*item);
}

engine::CanvasItem& GameFrame::item_at(Layer layer) {
    engine::CanvasItem& item = _parent.add_child(int32_t(layer));
    _items.push_back(&item);
    return item;
}

HudTextSection GameFrame::texts(std::string_view section) const {
    return _in.texts ? _in.texts->section(section) : HudTextSection();
}

bool GameFrame::setup(const Inputs& inputs, Vec2 window) {
    if (_set_up || !inputs.theme || !inputs.layout || !inputs.state) return false;
    _in = inputs;
    _window = window;
    const Theme& theme = *_in.theme;
    GameState& state = *_in.state;
    _painter = std::make_unique<FramePainter>(theme);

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
    if (pictures)
        picture_of = [pictures](int id, int64_t count) { return pictures->picture_of(id, count); };
    _hotkeys.setup(*_painter, _in.spells, std::move(picture_of), state);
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
            if (!_painter->has_frame() || !section.is_object()) return;
            const engine::Rect at = _painter->scaled(FrameLayout::rect(section["rect"]));
            show_picture(*_status_item, _status_picture, _painter->paint_status(section, readings),
                         {float(at.x), float(at.y)});
        });

    _menu.setup(theme, MenuView::Measures::from(_in.layout->battle["menu"]));
    _tooltip.setup(theme, TooltipView::Measures::from(_in.layout->battle["tooltip"]));
    _action_text.setup(theme);
    _connections.add(state.targets.attacking_changed.connect(
        [this](uint32_t, uint32_t) { refresh_action_text(); }));
    const HudTextSection hotkey_texts = texts("hotkeys");
    _loot_key.setup(*_painter, hotkey_texts.text("loot"));
    _attack_key.setup(*_painter, hotkey_texts.text("attack"));
    _chat_view.setup(state, theme);
    _chat_input.setup(theme, texts("chat"));
    _connections.add(_chat_input.switched.connect([this](bool on) { _hotkeys.chat_on = on; }));
    _hotkeys.chat_on = _chat_input.chat_on;

    // Bands: a drag's start keeps the height it starts from; moves are gathered per frame.
    _connections.add(_chat_band.started.connect([this] { _chat_shift_start = _chat_shift; }));
    _connections.add(_chat_band.moved.connect([this](double rise) { band_moved(true, rise); }));
    _connections.add(_battle_band.started.connect([this] { _battle_raise_start = _battle_raise; }));
    _connections.add(_battle_band.moved.connect([this](double rise) { band_moved(false, rise); }));

    // The exit button opens the exit menu; the battle key shows and hides the battle list.
    _connections.add(_exit_button.clicked.connect([this](Vec2 at) { open_exit_menu(at); }));
    _connections.add(_battle_key.clicked.connect([this](Vec2) { _battle_open = !_battle_open; }));
    scripted["exit_menu"] = [this] {
        if (!_actions) return false;
        open_exit_menu(exit_button_centre());
        return _menu.is_open();
    };

    _set_up = true;
    for (Added& a : _added) {
        if (!a.view->setup(*this, *a.item)) {
            _set_up = false;
            return false;
        }
    }
    const bool placed = place();
    if (!placed) _set_up = false;
    return placed;
}

// ---- views beside the frame's own ----

bool GameFrame::add(std::unique_ptr<HudView> view, Layer layer) {
    if (!view) return false;
    engine::CanvasItem& item = item_at(layer);
    // Kept from the top layer down, the later of one layer first: the order input goes in.
    auto at = std::find_if(_added.begin(), _added.end(),
                           [layer](const Added& a) { return int(a.layer) <= int(layer); });
    at = _added.insert(at, Added{std::move(view), layer, &item});
    if (!_set_up) return true;
    if (!at->view->setup(*this, item)) return false;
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

bool GameFrame::place() {
    if (!_set_up) return false;
    if (_window.x < 1 || _window.y < 1) return true;  // laid out at the first real size
    const FrameLayout& layout = *_in.layout;
    const double scale = layout.scale_for(_window);
    const Vec2 units = layout.size_for(_window, scale);
    const int proposed = layout.opening_chat(units);
    const auto [chat_least, chat_most] = layout.chat_heights(units);
    const auto [battle_least, battle_most] = layout.battle_heights(units);
    const int chat = std::clamp(proposed + _chat_shift, chat_least, chat_most);
    const int battle = std::clamp(battle_most - _battle_raise, battle_least, battle_most);
    const bool units_changed = !(units == frame_size) || scale != frame_scale;
    if (!units_changed && chat == chat_height && battle == battle_height) return true;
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
    _shown = cut(world, {0, 0, _window.x, _window.y});

    _chat_band.place(window_rect(FrameLayout::on_window(FrameLayout::rect(_record["splitter"]), scale)));
    _battle_band.place(
        window_rect(FrameLayout::on_window(FrameLayout::rect(_record["battle_band"]), scale)));
    std::vector<RectF> cells;
    for (const Json& c : _record["hotkeys"]["cells"].elements()) cells.push_back(FrameLayout::rect(c));
    _hotkeys.place(std::move(cells), scale);
    _loot_key.place(_record.has("loot") ? _record["loot"] : Json::object(), scale);
    _attack_key.place(_record.has("attack") ? _record["attack"] : Json::object(), scale);
    _chat_view.place(_record["chat"], scale);
    _chat_input.place(_record["chat"], scale);
    if (units_changed) {
        _status.place(_record["status"], scale);
        place_icons();
    }
    _battle_key.place(_record.has("battle_key")
                          ? window_rect(FrameLayout::on_window(FrameLayout::rect(_record["battle_key"]), scale))
                          : RectF{});
    _action_text.place(_shown, scale, FrameLayout::point(_record["action_at"]));
    const FramePlacement p{_record, scale, units, _window, _shown, units_changed};
    for (Added& a : _added) a.view->place(p);

    _menu.close();
    _tooltip.hide_hint(0);
    draw_hotkeys();
    _loot_key.draw(*_loot_item);
    _attack_key.draw(*_attack_item);
    return _painter->problems.empty();
}

void GameFrame::place_icons() {
    _icons_item->clear();
    _exit_button.place({});
    _map_key.place({});
    if (!_in.icons) return;
    const bool map_key = !_record.has("minimap");
    for (const HudIcons::Place& place : _in.icons->places(_record)) {
        if (!place.texture) continue;
        auto found = _icon_pictures.find(place.name);
        if (found == _icon_pictures.end())
            found = _icon_pictures.emplace(place.name, engine::Texture::from_image(*place.texture)).first;
        _icons_item->whole_texture(*found->second, _in.icons->on_screen(place, frame_scale));
    }
    // The footer's exit button and (without a minimap) the map key lie on their icons' places.
    for (const HudIcons::Place& place : _in.icons->places(_record)) {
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
    auto found = scripted.find(what);
    return found != scripted.end() && found->second && found->second();
}

void GameFrame::open_exit_menu(Vec2 point) {
    if (!_actions) return;
    const HudTextSection words = texts("exit_menu");
    MenuView::Entries entries;
    entries.push_back(MenuView::Option(words.text("options"), [this] {
        if (open_options) open_options();
    }));
    entries.push_back(MenuView::Option(words.text("logout"), [this] { logout_requested.emit(); }));
    open_menu(std::move(entries), point, false);
}

void GameFrame::show_picture(engine::CanvasItem& holder, std::unique_ptr<engine::Texture>& texture,
                             engine::Image picture, Vec2 at) {
    holder.clear();
    if (texture) texture->replace(std::move(picture));
    else texture = engine::Texture::from_image(std::move(picture));
    holder.whole_texture(*texture, {at.x, at.y, float(texture->width()), float(texture->height())});
}

void GameFrame::band_moved(bool chat, double rise) {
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
    _actions = &actions;
    _stopped = false;
    _chat_input.use_talk(actions.talk);
    _hotkeys.use_hotkeys(actions.hotkeys);
    _connections.add(actions.hotkeys.changed.connect([this](int) { draw_hotkeys(); }));
    for (Added& a : _added) a.view->entered(actions);
    draw_hotkeys();
}

void GameFrame::stopped() {
    _stopped = true;
    _menu.close();
    for (Added& a : _added) a.view->stopped();
}

void GameFrame::show_vocation(const std::string& vocation) {
    _vocation = vocation;
    _hotkeys.show_vocation(vocation);
    draw_hotkeys();
}

void GameFrame::point_at(ActionText::Click click, const std::optional<ActionText::Target>& creature,
                         int options) {
    _pointed_click = click;
    _pointed_creature = creature;
    _pointed_options = options;
    refresh_action_text();
}

void GameFrame::refresh_action_text() {
    const uint32_t attacking = _in.state ? _in.state->targets.attacking : 0;
    _action_text.show_spans(ActionText::spans(_pointed_click, _pointed_creature, attacking,
                                              _pointed_options, texts("action_text")));
}

void GameFrame::open_menu(MenuView::Entries entries, Vec2 point, bool zoomed) {
    _tooltip.hide_hint(0);
    _menu.open(std::move(entries), point, _window, frame_scale * (zoomed ? _menu_zoom : 1.0));
}

// ---- input ----

bool GameFrame::input(const InputEvent& event, int64_t now_msec) {
    if (!_set_up) return false;
    const bool pointer = is_pointer(event);
    if (event.type == InputType::MOUSE_MOTION) _tooltip.follow({event.x, event.y});
    // The menu, while open, takes every pointer event and Escape.
    if (_menu.is_open()) {
        if (pointer) return _menu.pointer(event, true);
        if (_menu.key(event)) return true;
    }
    for (Added& a : _added) {
        if (int(a.layer) < int(Layer::BANDS)) break;
        if (a.view->input(event, now_msec)) return true;
    }
    if (_stopped) return false;
    if (pointer && (_chat_band.pointer(event) || _battle_band.pointer(event))) return true;
    if (event.type == InputType::TEXT) _chat_input.typed(event.code_point, now_msec);
    if (_chat_input.key(event, now_msec)) return true;
    for (Added& a : _added) {
        if (int(a.layer) >= int(Layer::BANDS)) continue;
        if (a.view->input(event, now_msec)) return true;
    }
    if (pointer && (_exit_button.handle(event) || _battle_key.handle(event) || _map_key.handle(event)))
        return true;
    if (_loot_key.input(event) || _attack_key.input(event)) return true;
    if (pointer && _hotkeys.pointer(event)) return true;
    if (event.type == InputType::KEY_DOWN && _hotkeys.key(event)) return true;
    // The logout keys, once the world is entered.
    if (event.type == InputType::KEY_DOWN && !event.repeat && _actions) {
        const std::string combo = HotkeyKeys::combo_of(event);
        for (std::string_view logout : LOGOUT_KEYS) {
            if (combo == logout) {
                logout_requested.emit();
                return true;
            }
        }
    }
    return false;
}

void GameFrame::focus_lost() {
    _chat_band.focus_lost();
    _battle_band.focus_lost();
    _menu.cancel_press();
    _hotkeys.cancel_press();
    for (Added& a : _added) a.view->focus_lost();
}

// ---- the frame step ----

void GameFrame::frame(int64_t now_msec) {
    if (!_set_up) return;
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
    for (Added& a : _added) a.view->frame(now_msec);
    _hotkeys.frame(now_msec);
    if (_chat_view.needs_draw()) _chat_view.draw(*_chat_item);
    if (_chat_input.needs_draw()) _chat_input.draw(*_chat_line_item);
    if (_action_text.needs_draw()) _action_text.draw(*_action_item);
    if (_menu.needs_draw()) _menu.draw(*_menu_item);
    if (_tooltip.needs_draw()) _tooltip.draw(*_tooltip_item);
}

void GameFrame::draw_hotkeys() {
    if (_hotkeys_item) _hotkeys.draw(*_hotkeys_item);
}
