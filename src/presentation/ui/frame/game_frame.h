#pragma once
// The HUD's root around the world view. Set up once per main screen, it builds the HUD parts
// (the frame picture, hotkey bar, status block, phone keys, chat log and chat line, the chat
// and battle bands, the action text, menu and tooltip, and every view added beside them),
// wires them to the game model and, once the world is entered, to the player actions, and
// places them from the frame layout whenever the frame's size changes or the player drags the
// chat's or the battle list's height. The world view stands under the frame's parts; the frame
// only tells it where the world area lies (`world_placed`) and moves its own picture under the
// world (desktop) or over it (phone).
//
// The frame's menus, pickers, drops, pointing and logout keys are its FrameMenus (`menus()`): the
// exit button, the hotkey bar's right clicks and the keys no part took go to them, and their
// logout request is the frame's own.
//
// Input: `input` offers an event to the frame's parts from the top of the stack down and gives
// true when one took it; the world input sees what is left. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/files.h"
#include "engine/image.h"
#include "model/creature.h"
#include "model/position.h"
#include "engine/input.h"
#include "engine/json.h"
#include "engine/signal.h"
#include "engine/texture.h"
#include "presentation/frame_painter.h"
#include "presentation/frame_theme.h"
#include "presentation/ui/frame/action_key_view.h"
#include "presentation/ui/frame/action_text.h"
#include "presentation/ui/frame/chat_input.h"
#include "presentation/ui/frame/chat_view.h"
#include "presentation/ui/frame/frame_layout.h"
#include "presentation/ui/frame/frame_menus.h"
#include "presentation/ui/frame/hotkey_bar_view.h"
#include "presentation/ui/frame/hotkey_keys.h"
#include "presentation/ui/frame/hud_view.h"
#include "presentation/ui/frame/menu_view.h"
#include "presentation/ui/frame/status_view.h"
#include "presentation/ui/frame/tooltip_view.h"
#include "presentation/ui/hud_icons.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/window_chrome.h"

class ClientSettings;
class GameState;
class ItemPictures;
class OutfitCatalog;
class PlayerActions;
class TextureQuality;

class GameFrame {
public:
    // The frame's stack, bottom to top: a part higher up is drawn over the lower ones and is
    // offered input first. The world view stands at WORLD; the frame picture goes under it on a
    // desktop and just over it on a phone.
    enum class Layer : int {
        UNDER_WORLD = -10,
        WORLD = 0,
        OVER_WORLD_PICTURE = 5,
        HOTKEYS = 10,
        STATUS = 20,
        TABS = 30,
        ICONS = 40,
        WALK_PAD = 50,
        KEYS = 60,
        MINIMAP = 70,
        BATTLE = 80,
        CHAT = 90,
        BANDS = 100,
        OVER_WORLD = 110,  // conditions, messages, region name, action text, dismount button
        WINDOWS = 120,     // map, NPC, hotkey and options windows
        BUTTONS = 130,     // exit button, battle key, map key
        TRADE = 140,       // trade and bank windows, look and group cards
        PICKER = 150,
        MENU = 160,
        TOOLTIP = 170,
        APPEARANCE = 175,  // the appearance (character) window
        TOP = 180,         // the death window
        DRAG = 190,        // the picture of a dragged item or spell, above the whole HUD
    };

    static constexpr std::string_view FOLLOW_ICON = "centrar";
    static constexpr std::string_view EXIT_ICON = "sair";
    static constexpr std::string_view MAP_ICON = "globo";
    static constexpr std::string_view SKULL_FILE = "skull_%s";
    static constexpr std::string_view SHIELD_FILE = "shield_%s";
    static constexpr std::string_view TALK_MARK = "talk";
    static constexpr auto LOGOUT_KEYS = HotkeyKeys::LOGOUT_KEYS;  // answered by the menus

    struct Inputs {
        const Theme* theme = nullptr;
        FrameLayout* layout = nullptr;  // its `phone` already set
        const HudIcons* icons = nullptr;
        GameState* state = nullptr;
        OutfitCatalog* outfits = nullptr;     // none: no portrait
        const ItemPictures* pictures = nullptr;  // none: hotkey items show no picture
        // The HUD figures' density cap; none: the densest.
        const TextureQuality* texture_quality = nullptr;
        SpellLooks spells;                   // none until a spell table exists
        const HudTexts* texts = nullptr;
        const engine::Paths* paths = nullptr;  // the battle list's pictures; none: not loaded
        // The element of the wand the player holds (none until a spell table exists).
        std::function<std::string(const GameState&)> wand_of;
    };
    using Pictures = std::map<std::string, engine::Image, std::less<>>;

    // Public state, as last placed.
    double frame_scale = 0;
    engine::Vec2 frame_size{};
    int chat_height = 0;
    int battle_height = 0;

    // The world area on the window at every placement (screen px).
    std::function<void(const engine::RectF&)> world_placed;
    // The world's seams, set by the main screen: the tile under a screen point (x -1 when none)
    // and the creature the pointer hovers in a HUD list (0 for none).
    std::function<Position(engine::Vec2)> position_at;
    std::function<void(uint32_t)> hover_creature;
    engine::Signal<> logout_requested;
    engine::Signal<> options_changed;

    // The frame's items are made under `parent`, beside the world view's item.
    explicit GameFrame(engine::CanvasItem& parent);
    ~GameFrame();
    GameFrame(const GameFrame&) = delete;
    GameFrame& operator=(const GameFrame&) = delete;

    // Builds and paints the frame for the window size; false when a part cannot be built or
    // the frame cannot be painted (logged).
    bool setup(const Inputs& inputs, engine::Vec2 window);
    bool is_set_up() const { return _set_up; }
    // Adds a view at a layer; after setup it is set up at once. False when its setup failed.
    bool add(std::unique_ptr<HudView> view, Layer layer);
    template <class View>
    View* find() const {
        for (const Added& a : _added)
            if (auto* v = dynamic_cast<View*>(a.view.get())) return v;
        return nullptr;
    }

    // The window's size changed (or not): places the frame when needed.
    bool resize(engine::Vec2 window);
    bool place();  // places at the kept window size; false when it does not fit or paint

    // World calls, once the actions are made.
    void entered(PlayerActions& actions);
    void stopped();  // the connection ended
    int hotkey_cells() const;  // the layout's cell count
    void show_vocation(const std::string& vocation);
    const std::string& vocation() const { return _vocation; }
    // The settings the options window edits (kept from the session).
    void use_settings(ClientSettings& settings) { _menus.use_settings(settings); }

    bool input(const engine::InputEvent& event, int64_t now_msec);
    // The topmost shown part that takes pointer events under a screen point, searched in the
    // order input goes: a view beside the frame's own (`view`), or one of the frame's own parts
    // or its picture outside the world (`own`); neither: the world lies open there.
    struct PartAt {
        HudView* view = nullptr;
        bool own = false;
        bool world() const { return !view && !own; }
    };
    PartAt part_at(engine::Vec2 point) const;
    void focus_lost();
    void frame(int64_t now_msec);  // per-frame steps, then the redraws that are due
    // The world input's pointing: what a click would do on the creature under the pointer
    // (0: none); the action text counts that creature's menu entries.
    void point_at(ActionText::Click click, uint32_t creature_id) { _menus.point_at(click, creature_id); }

    // The frame's own views.
    FramePainter& painter() { return *_painter; }
    const Theme& theme() const { return *_in.theme; }
    const FrameLayout& layout() const { return *_in.layout; }
    const engine::Json& record() const { return _record; }  // the last placed layout record
    const Inputs& inputs() const { return _in; }
    HudTextSection texts(std::string_view section) const;
    ChatInput& chat_input() { return _chat_input; }
    ChatView& chat_view() { return _chat_view; }
    HotkeyBarView& hotkey_bar() { return _hotkeys; }
    StatusView& status() { return _status; }
    MenuView& menu() { return _menu; }
    TooltipView& tooltip() { return _tooltip; }
    FrameMenus& menus() { return _menus; }
    ActionTextView& action_text() { return _action_text; }
    ActionKeyView& loot_key() { return _loot_key; }
    ActionKeyView& attack_key() { return _attack_key; }
    PlayerActions* actions() const { return _actions; }
    engine::Vec2 window() const { return _window; }
    const engine::RectF& shown() const { return _shown; }
    const engine::Texture* frame_picture() const { return _picture.get(); }
    // The item of the drag picture, above every other part of the HUD (made at the first ask).
    engine::CanvasItem& drag_item();
    bool phone() const { return _in.layout && _in.layout->phone; }
    int placements() const { return _placements; }

    // The battle list's mark pictures (skulls, shields, the talk mark), keyed by file name;
    // empty when any group fails (logged per picture).
    static Pictures mark_pictures(const FrameLayout& layout, const engine::Paths& paths);
    static std::string skull_name(Creature::Skull skull);
    static std::string shield_name(Creature::Shield shield);
    const Pictures& filter_icons() const { return _filter_icons; }
    const Pictures& marks() const { return _marks; }
    const std::string& wand() const { return _wand; }

    // Opens a menu at a screen point over the whole window at the frame's scale and zoom
    // (`zoomed` false: at the frame's scale only).
    void open_menu(MenuView::Entries entries, engine::Vec2 point, bool zoomed = true);
    // The exit menu ("options", "logout") at a screen point; nothing before the world is
    // entered.
    void open_exit_menu(engine::Vec2 point) { _menus.open_exit_menu(point); }
    engine::Vec2 exit_button_centre() const;
    // The openers of the command line's views by name ("exit_menu", "creature_menu",
    // "hotkey_picker_spell", "hotkey_picker_item", "options_window"); each gives true when it
    // opened. The views that own them add them at their setup.
    std::map<std::string, std::function<bool()>, std::less<>> scripted;
    bool open_scripted(std::string_view what);
    // The tabs by name, in their order, each with what selects it (the tab views add them at
    // their setup); open_tab selects one, false after logging "Game frame: no tab ...".
    void add_tab(std::string name, std::function<bool()> select);
    bool open_tab(std::string_view name);
    // The battle list's toggle (phone): shown while toggled open or when there is no key.
    bool battle_shown() const { return _battle_open || !_record.has("battle_key"); }
    // Shows a painted picture in a holder as a new picture, drawn nearest-pixel at its size.
    static void show_picture(engine::CanvasItem& holder, std::unique_ptr<engine::Texture>& texture,
                             engine::Image picture, engine::Vec2 at);

private:
    std::vector<std::pair<std::string, std::function<bool()>>> _tabs;
    struct Added {
        std::unique_ptr<HudView> view;
        Layer layer;
        engine::CanvasItem* item;
    };
    engine::CanvasItem& item_at(Layer layer);
    void band_moved(bool chat, double rise);
    void draw_hotkeys();
    void place_icons();

    engine::CanvasItem& _parent;
    std::vector<engine::CanvasItem*> _items;  // the frame's own items, removed at the end
    Inputs _in;
    bool _set_up = false;
    std::unique_ptr<FramePainter> _painter;
    engine::Json _record;
    engine::Vec2 _window{};
    engine::RectF _shown{};
    int _placements = 0;

    // The heights as shifts from the proposed chat and from the most battle height.
    int _chat_shift = 0, _chat_shift_start = 0, _chat_shift_wanted = 0;
    int _battle_raise = 0, _battle_raise_start = 0, _battle_raise_wanted = 0;
    bool _band_moved = false;
    double _menu_zoom = 1;

    std::unique_ptr<engine::Texture> _picture;
    engine::CanvasItem* _picture_item = nullptr;
    HotkeyBarView _hotkeys;
    engine::CanvasItem* _hotkeys_item = nullptr;
    StatusView _status;
    engine::CanvasItem* _status_item = nullptr;
    std::unique_ptr<engine::Texture> _status_picture;
    ActionKeyView _loot_key, _attack_key;
    engine::CanvasItem* _loot_item = nullptr;
    engine::CanvasItem* _attack_item = nullptr;
    ChatView _chat_view;
    ChatInput _chat_input;
    engine::CanvasItem* _chat_item = nullptr;
    engine::CanvasItem* _chat_line_item = nullptr;
    ResizeBand _chat_band, _battle_band;
    ActionTextView _action_text;
    engine::CanvasItem* _action_item = nullptr;
    MenuView _menu;
    engine::CanvasItem* _menu_item = nullptr;
    TooltipView _tooltip;
    engine::CanvasItem* _tooltip_item = nullptr;
    engine::CanvasItem* _drag_item = nullptr;
    FrameMenus _menus;
    std::vector<Added> _added;
    engine::CanvasItem* _icons_item = nullptr;
    std::map<std::string, std::unique_ptr<engine::Texture>, std::less<>> _icon_pictures;
    HudButton _exit_button, _battle_key, _map_key;
    bool _battle_open = false;

    Pictures _filter_icons, _marks;
    std::string _wand;
    PlayerActions* _actions = nullptr;
    std::string _vocation;
    bool _stopped = false;
    engine::ConnectionGroup _connections;
};
