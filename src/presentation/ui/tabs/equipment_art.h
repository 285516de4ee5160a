#pragma once
// The equipment tab's pictures and painter. EquipmentArt reads, once, the empty-slot pictures,
// the slab (the plate a worn item or a control sits on), the pillar and the 24 px button icons
// from assets/ui/equipment; the combat and skills tabs share its slab and pillar. A missing or
// mis-sized picture is the first `problem`; what is missing stays absent.
// EquipmentPainter paints the tab: the pillared well, the gilded links between slots, each slot
// empty or with its worn item on a lit slab, rarity marks and counts, and the button slabs.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/image.h"
#include "engine/json.h"
#include "model/item.h"
#include "presentation/frame_painter.h"
#include "presentation/ui/panel_pictures.h"
#include "presentation/ui/tabs/rarity_marks.h"

class EquipmentArt {
public:
    static constexpr int ICON_PIXELS = 24;
    static constexpr std::string_view FOLDER = "assets/ui/equipment";

    std::string problem;
    std::map<std::string, engine::Image> slots;  // slot name -> the empty slot's picture
    std::map<std::string, engine::Image> bare;   // slot name -> the slab at that picture's size
    std::optional<engine::Image> slab;
    std::optional<engine::Image> pillar;
    std::map<std::string, engine::Image> icons;  // button icon name -> 24 x 24 picture

    // equipment: a layout's "equipment" section (its slot names and button icon names).
    static EquipmentArt load_from(const engine::Paths& paths, const engine::Json& equipment);
};

class EquipmentPainter {
public:
    struct Band {
        double width;
        const char* colour;
    };
    static constexpr Band LINK_BANDS[] = {
        {0.5, "link_edge"}, {1.0, "link"}, {1.0, "link_light"}, {1.0, "link"}, {0.5, "link_edge"}};
    static constexpr double LINK_BEFORE = 1.5;
    static constexpr double LIGHT_REACH = 0.55;

    using Worn = std::map<std::string, const engine::Image*>;  // a null picture: none
    EquipmentPainter(FramePainter& painter, const EquipmentArt& art)
        : _painter(painter), _art(art), _panel(painter), _marks(painter) {}

    void paint(const engine::Json& equipment, const Worn& worn,
               const std::map<std::string, int64_t>& counts = {},
               const std::map<std::string, Item::Rarity>& rarities = {});
    static engine::RectF slot_rect(const engine::Json& slot);
    static engine::Vec2 centre(const engine::Json& slot);
    // The worn slab: lift, light and the rarity tint on the slab's shape, the item over all.
    engine::Image compose(const engine::Image& bare, const engine::Image& item, Item::Rarity rarity);
    const std::vector<std::string>& problems() const { return _panel.problems; }
    size_t cached() const { return _panel.cached(); }

private:
    void link(engine::Vec2 from, engine::Vec2 to);

    FramePainter& _painter;
    const EquipmentArt& _art;
    PanelPictures _panel;
    RarityMarks _marks;
};
