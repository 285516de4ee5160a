#pragma once
// The combat tab. CombatArt reads its pictures once (a sword, a shield and a skull under
// assets/ui/combat) and composes the stance icons from the sword and shield, coloured by a theme
// ramp: two crossed swords for offensive, sword over shield for balanced, the shield alone for
// defensive. CombatPainter paints the tab: three stance slabs with the current one lit and
// framed, and the chase and attack-players switches.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/files.h"
#include "engine/image.h"
#include "engine/json.h"
#include "model/fight_modes.h"
#include "presentation/frame_painter.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/panel_pictures.h"
#include "presentation/ui/tabs/equipment_art.h"

class CombatArt {
public:
    static constexpr std::string_view FOLDER = "assets/ui/combat";
    static constexpr int ICON_CANVAS = 76;
    static constexpr int ICON_ROOM = 8;
    static constexpr int CUT_ALPHA = 40;
    static constexpr double LIGHT_FLOOR = 0.08;
    static constexpr double LIGHT_SPAN = 0.8;
    static constexpr double IDLE_SATURATION = 0.5;
    static constexpr double IDLE_BRIGHTNESS = 0.78;
    static constexpr double ACTIVE_WASH = 0.16;
    static constexpr int CROSSED_APART = 1;
    static constexpr int SHIELD_RIGHT = 4;
    static constexpr double SWORD_SHARE = 0.95;
    static constexpr int SWORD_CORNER = 2;
    static constexpr double SKULL_PIXEL = 1.5;

    // The first three tones of a theme ramp, darkest first.
    using Ramp = std::array<engine::Color, 3>;

    std::string problem;
    std::optional<engine::Image> sword;
    std::optional<engine::Image> shield;
    std::optional<engine::Image> skull;

    static CombatArt load_from(const engine::Paths& paths);
    static engine::Image cut(const engine::Image& picture);  // to the bounds of opacity > 40
    static engine::Image coloured(const engine::Image& picture, const Ramp& ramp, bool active);
    engine::Image icon(FightModes::Stance stance, const Ramp& ramp, bool active) const;
    engine::Image stance_slab(FightModes::Stance stance, const engine::Image& slab,
                              const Ramp& ramp, bool active) const;
};

class CombatPainter {
public:
    static constexpr const char* STANCE_RAMPS[3] = {"offensive", "balanced", "defensive"};
    static constexpr int BASE_TONE = 1;

    CombatPainter(FramePainter& painter, const EquipmentArt& equipment, const CombatArt& art,
                  HudTextSection texts)
        : _painter(painter), _equipment(equipment), _art(art), _texts(std::move(texts)),
          _panel(painter) {}

    void paint(const engine::Json& combat, const FightModes& modes);
    const std::vector<std::string>& problems() const { return _panel.problems; }

private:
    CombatArt::Ramp ramp(int stance);
    void paint_switch(const engine::Json& switches, const engine::RectF& rect,
                      std::string_view label, bool on, double slab_side);

    FramePainter& _painter;
    const EquipmentArt& _equipment;
    const CombatArt& _art;
    HudTextSection _texts;
    PanelPictures _panel;
    std::map<std::pair<int, int>, std::optional<engine::Image>> _stretched;
    double _stretched_detail = 0;
};
