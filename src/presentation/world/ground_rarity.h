#pragma once
// Items whose type can carry a rarity, set apart on the ground and marked over the world.
//   GroundRarity       the grade colours (theme "rarity_0".."rarity_4"), the bobbing of a
//                      floating item, its soft shadow rows and the halo pictures around items
//                      above the common grade;
//   GroundRarityMarks  finds such items around the camera and draws a widening ring for rare
//                      items, a light beam for mythic ones, a taller breathing beam with rising
//                      sparks for legendary ones, and each item's name in its grade's colour.
// Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/canvas.h"
#include "engine/texture.h"
#include "model/game_state.h"
#include "model/item.h"
#include "presentation/frame_theme.h"

class CreatureName;
class WorldPainter;

class GroundRarity {
public:
    static constexpr int FLOAT_PX = 3;
    static constexpr int64_t FLOAT_MS = 2200;
    static constexpr int64_t FLOAT_STEP_MS = 110;
    static constexpr std::pair<int, double> SHADOW_ROWS[] = {{14, 0.22}, {20, 0.32}, {14, 0.22}};
    static constexpr int SHADOW_BOTTOM = 3;
    static constexpr double SHADOW_FADE = 0.12;
    static constexpr int GLOW_REACH = 2;
    static constexpr double GLOW_ALPHA = 0.55;

    struct Row {
        engine::RectF rect;
        engine::Color colour;
    };

    explicit GroundRarity(const Theme& theme);
    engine::Color colour_of(Item::Rarity rarity) const { return _colours[size_t(rarity)]; }
    static int lift_at(int64_t now_msec);
    static std::vector<Row> shadow_of(engine::Vec2 corner, int lift);
    static int reach_of(Item::Rarity rarity);
    // The halo of the region of a texture at `scale` texture px a world px; null for COMMON.
    const engine::Texture* halo_of(const engine::Texture& texture, const engine::RectF& region,
                                   Item::Rarity rarity, int scale);
    static engine::Image halo_image(const engine::Image& source, const engine::Rect& region,
                                    Item::Rarity rarity, int scale, engine::Color colour);

private:
    std::array<engine::Color, 5> _colours{};
    std::map<std::tuple<const engine::Texture*, int, int, int, int, int, int>,
             std::unique_ptr<engine::Texture>>
        _halos;
};

class GroundRarityMarks {
public:
    static constexpr engine::Vec2 FOOT = {16.0f, 27.0f};
    static constexpr float NAME_GAP = 2.0f;
    static constexpr float NAME_SPACING = 1.0f;
    static constexpr int64_t RING_MS = 1600;
    static constexpr double RING_FROM = 5.0, RING_TO = 15.0, RING_FLAT = 0.4, RING_ALPHA = 0.8;
    static constexpr int RING_POINTS = 24;
    static constexpr double BEAM_HALF = 5.0, BEAM_MYTHIC = 26.0, BEAM_LEGENDARY = 64.0;
    static constexpr double BEAM_ALPHA = 0.45, CORE_HALF = 1.0, CORE_ALPHA = 0.7;
    static constexpr int64_t BREATH_MS = 1800;
    static constexpr double BREATH_DEPTH = 0.35;
    static constexpr int SPARKS = 5;
    static constexpr int64_t SPARK_MS = 1400;
    static constexpr double SPARK_RISE = 44.0, SPARK_SWAY = 5.0, SPARK_SIDE = 2.0;

    struct Mark {
        engine::Vec2 foot;
        Item::Rarity rarity = Item::Rarity::COMMON;
        std::string name;
    };

    GroundRarityMarks(GroundRarity& rarity, CreatureName& names) : _rarity(rarity), _names(names) {}

    static std::vector<Mark> marks_of(const GameState& state, const WorldPainter& painter,
                                      const engine::RectF& map_rect, engine::Vec2 scale,
                                      engine::Vec2 view_offset);
    // Draws into children of `item` (one a mark, the names in the last), clearing them first;
    // `item`'s own commands are left as they are. The name pictures drawn are held until the
    // next draw into the same item.
    void draw(engine::CanvasItem& item, const std::vector<Mark>& marks, float scale,
              int64_t now_msec);
    static double ring_at(int64_t now_msec);
    static double breath_at(int64_t now_msec);
    static engine::RectF name_rect(const Mark& mark, engine::Vec2 size, float scale);
    static std::vector<engine::RectF> stacked_names(const std::vector<engine::RectF>& rects);
    static std::string title_case(const std::string& text);

private:
    GroundRarity& _rarity;
    CreatureName& _names;
    std::vector<std::shared_ptr<const engine::Texture>> _drawn;  // the names of the last draw
};
