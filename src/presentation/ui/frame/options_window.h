#pragma once
// The modal window in which the player changes the kept settings: two tabs, General and
// Graphics, each a list of rows; a row is a switch (on or off) or a choice among a few values
// shown as pills. A click changes the setting in the edited settings object at once and
// announces `changed`; the window itself neither applies nor saves anything.

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/signal.h"
#include "platform/client_settings.h"
#include "presentation/frame_theme.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/hud_texts.h"

class OptionsWindow {
public:
    enum class Tab { GENERAL, GRAPHICS };
    static constexpr std::array<std::string_view, 6> GENERAL_ROWS = {
        "smart_walk", "loot_volume", "attack_on_click", "map_walk", "loot_key", "double_tap_use"};
    static constexpr std::array<std::string_view, 6> GRAPHICS_ROWS = {
        "graphics", "fullscreen", "vsync", "lights", "texture_quality", "fps_limit"};
    static constexpr std::array<std::string_view, 1> PHONE_ONLY = {"double_tap_use"};

    static constexpr double WIDTH = 400, PAD = 18, TABS_TOP = 42, TAB_WIDTH = 92, TAB_HEIGHT = 22,
                            TAB_GAP = 8, ROWS_TOP = 74, ROW = 28, RING_RADIUS = 6, RING_DOT = 3,
                            VALUE_WIDTH = 60, VALUE_HEIGHT = 20, VALUE_GAP = 5, FOOT = 10;

    bool on_phone = false;
    engine::Signal<> changed;

    void setup(const Theme& theme, const HudTextSection& texts);
    void open(ClientSettings& settings);
    void close();
    bool is_open() const { return _open; }
    Tab tab() const { return _tab; }
    void show_tab(Tab tab);
    void place(engine::Vec2 screen, double scale);
    double height() const;
    std::vector<const ClientSettings::Key*> rows(Tab tab) const;
    engine::Vec2 corner() const { return _corner; }  // interface px

    static engine::RectF tab_rect(int tab);
    static engine::RectF row_rect(int row);
    static engine::RectF value_rect(int row, int value, int count);

    // While open every pointer and key event is taken.
    bool pointer(const engine::InputEvent& event);
    bool key(const engine::InputEvent& event);
    void draw(engine::CanvasItem& item);
    bool needs_draw() const { return _dirty; }

private:
    void centre();
    void set(const ClientSettings::Key& key, int value);
    static int value_of(const ClientSettings& settings, const ClientSettings::Key& key);

    std::optional<ScreenPen> _pen;
    HudTextSection _texts;
    ClientSettings* _settings = nullptr;
    Tab _tab = Tab::GENERAL;
    engine::Vec2 _screen{};
    engine::Vec2 _corner{};
    bool _open = false;
    bool _dirty = true;
};
