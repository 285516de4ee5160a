#pragma once
// The skills tab. SkillsArt is the table of its rows ("data/ui/skills.json": a name, an icon and
// where the row's level comes from), read once at start-up; loading stops at the first problem
// and keeps the rows read before it. SkillsPainter paints the rows into the tab panel's picture
// (the tab panel lays the row icons over them).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/files.h"
#include "engine/image.h"
#include "engine/json.h"
#include "model/local_player.h"
#include "presentation/frame_painter.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/panel_pictures.h"
#include "presentation/ui/tabs/equipment_art.h"

class SkillsArt {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/ui/skills.json";
    static constexpr std::string_view MAGIC = "magic";

    struct Row {
        std::string name;    // the key of the shown name
        engine::Image icon;
        std::string source;  // "", "magic" or a server skill's name
    };

    std::string problem;
    std::vector<Row> rows;

    static SkillsArt load_from(const engine::Paths& paths, std::string_view path = DEFAULT_PATH);
    static int64_t level_of(const Row& row, const LocalPlayer& player);  // -1: no level
    static engine::RectF row_rect(const engine::Json& skills, int index, int count);
    static engine::Vec2 row_icon_centre(const engine::Json& skills, int index, int count);
    // The server skill of a source in any letter case; false for none.
    static bool skill_named(std::string_view source, LocalPlayer::Skill& out);
};

class SkillsPainter {
public:
    static constexpr std::string_view ROLE = "skill";

    SkillsPainter(FramePainter& painter, const EquipmentArt& art, const SkillsArt& skills,
                  HudTextSection texts)
        : _painter(painter), _art(art), _skills(skills), _texts(std::move(texts)), _panel(painter) {}

    void paint(const engine::Json& skills, const LocalPlayer& player);
    const std::vector<std::string>& problems() const { return _panel.problems; }

private:
    FramePainter& _painter;
    const EquipmentArt& _art;
    const SkillsArt& _skills;
    HudTextSection _texts;
    PanelPictures _panel;
    std::map<std::pair<int, int>, std::optional<engine::Image>> _slabs;  // stretched per size
    double _slab_detail = 0;
};
