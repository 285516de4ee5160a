#pragma once
// The character's conditions (poisoned, burning, in a fight...) as a row of small framed icons
// in the top-right corner of the world area, growing to the left; the condition under the
// pointer is named in the hint box. It follows the character's condition bits, sees pointer
// motion and lets every event through.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas.h"
#include "engine/files.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/signal.h"
#include "engine/texture.h"
#include "model/local_player.h"
#include "presentation/ui/hud_texts.h"

class TooltipView;

class ConditionsView {
public:
    static constexpr std::string_view PICTURE = "assets/ui/conditions/conditions.png";
    static constexpr int PIXELS = 48;
    static constexpr double SHOWN = 22.0, GAP = 3.0, FROM_EDGE = 6.0;  // interface px
    static constexpr engine::Color EDGE = {0, 0, 0, 217};              // black at 0.85

    struct Entry {
        LocalPlayer::Condition bit;
        int icon;  // its place in the strip
        std::string_view key;
    };
    static constexpr std::array<Entry, 8> ORDER = {{
        {LocalPlayer::POISONED, 0, "poisoned"},
        {LocalPlayer::BURNING, 1, "burning"},
        {LocalPlayer::PARALYZED, 2, "paralyzed"},
        {LocalPlayer::ELECTRIFIED, 3, "electrified"},
        {LocalPlayer::DRUNK, 4, "drunk"},
        {LocalPlayer::MANA_SHIELD, 6, "mana_shield"},
        {LocalPlayer::HASTED, 7, "hasted"},
        {LocalPlayer::IN_FIGHT, 5, "in_fight"},
    }};

    // Loads the strip (a missing strip draws the frames only and gives the problem in
    // `problem`) and follows the player's conditions.
    void setup(LocalPlayer& player, const HudTextSection& texts, TooltipView& tooltip,
               const engine::Paths& paths);
    // The same with the strip already read (an empty picture draws the frames only).
    void setup(LocalPlayer& player, const HudTextSection& texts, TooltipView& tooltip,
               engine::Image strip);
    // Reads the strip; the problem, or "" when it is whole.
    static std::string load_strip(const engine::Paths& paths, engine::Image& out);
    void place(const engine::RectF& world, double scale);  // world area in screen px

    std::vector<Entry> shown() const;
    engine::RectF icon_area(int index) const;            // within the view
    const engine::RectF& area() const { return _area; }  // screen px; empty with none shown
    bool visible() const { return _visible; }
    int hinted() const { return _hinted; }

    // Sees motion for the hints; never takes an event.
    void pointer(const engine::InputEvent& event, engine::Vec2 screen, int64_t now_msec);
    void draw(engine::CanvasItem& item);
    bool needs_draw() const { return _dirty; }

    std::string problem;

private:
    void changed();
    void fit();
    void hide_hint();

    LocalPlayer* _player = nullptr;
    HudTextSection _texts;
    TooltipView* _tooltip = nullptr;
    std::unique_ptr<engine::Texture> _strip;
    engine::ScopedConnection _listening;
    double _scale = 1.0;
    engine::RectF _world{};
    engine::RectF _area{};
    bool _visible = false;
    int _hinted = -1;
    int64_t _now = 0;
    bool _dirty = true;
};
