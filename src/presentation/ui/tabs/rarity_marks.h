#pragma once
// How a rarer item is set apart in the bag and equipment tabs. RarityMarks paints still marks
// into a tab's picture: a rarity-edged cell with a glow (the tint), a slot frame, corner marks,
// and one to three dots or a crown. RaritySheen is the live part over mythic and legendary
// slots: a sweep of light every 2.8 s and, for legendary items, a breathing glow. Each rarity
// has one theme colour, "rarity_%d"; common items get no mark of any kind.

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/canvas.h"
#include "engine/image.h"
#include "model/item.h"
#include "presentation/frame_painter.h"

class RarityMarks {
public:
    static constexpr double TINT_STRENGTH = 0.22;
    static constexpr double TINT_MIDDLE_X = 0.5;
    static constexpr double TINT_MIDDLE_Y = 0.6;
    static constexpr double TINT_REACH = 0.7;
    static constexpr double CORNER_ARM = 5;
    static constexpr double CORNER_INSET = 1;
    static constexpr double MARK_INSET_X = 3;
    static constexpr double MARK_INSET_Y = 3;
    static constexpr double DOT_SIDE = 2;
    static constexpr double DOT_GAP = 1;
    static constexpr double PATCH = 1;
    static constexpr const char* CROWN[3] = {"X.X.X", "XXXXX", "XXXXX"};

    explicit RarityMarks(FramePainter& painter) : _painter(painter) {}

    engine::Color colour_of(Item::Rarity rarity);  // "rarity_%d"
    void under(const engine::RectF& cell, Item::Rarity rarity);  // the backing of a bag cell
    void edge(const engine::RectF& slot, Item::Rarity rarity);   // an equipment slot's frame
    void over(const engine::RectF& slot, Item::Rarity rarity);   // corners and the mark
    // The glow at `side_w` x `side_h` canvas px (cached per size and rarity).
    const engine::Image& tint(int width, int height, Item::Rarity rarity);

private:
    FramePainter& _painter;
    std::map<std::pair<std::pair<int, int>, int>, engine::Image> _tints;
};

class RaritySheen {
public:
    static constexpr int64_t SWEEP_MS = 2800;
    static constexpr double SWEEP_WAIT = 0.55;
    static constexpr double SWEEP_WIDTH = 0.3;
    static constexpr double SWEEP_SKEW_DEGREES = 20.0;
    static constexpr double SWEEP_ALPHA = 0.55;
    static constexpr int SWEEP_SLICES = 5;
    static constexpr int64_t BREATH_MS = 2000;
    static constexpr double BREATH_REACH = 6.0 / 34.0;
    static constexpr double BREATH_ALPHA = 0.6;

    struct Slot {
        engine::RectF rect;  // window px
        Item::Rarity rarity = Item::Rarity::COMMON;
        engine::Color colour;
    };
    // One slice of the sweep: a parallelogram clipped to the slot, as a polygon.
    struct Slice {
        std::vector<engine::Vec2> points;
        double alpha = 0;
    };
    // One ring of the breath: a 1 px outline of the rectangle.
    struct Ring {
        engine::RectF rect;
        double alpha = 0;
    };

    // Keeps the mythic and legendary slots; true when per-frame drawing should run.
    bool show_slots(const std::vector<Slot>& slots);
    size_t moving() const { return _slots.size(); }
    const std::vector<Slot>& slots() const { return _slots; }
    static double sweep_at(int64_t now_msec);   // 0 to 1, or -1 while no sweep runs
    static double breath_at(int64_t now_msec);  // 0 to 1
    static std::vector<Slice> sweep(const engine::RectF& slot, double progress);
    static std::vector<Ring> breath(const engine::RectF& slot, double strength);
    // Draws the sheen of every kept slot at that time onto the item.
    void draw(engine::CanvasItem& item, int64_t now_msec) const;

private:
    std::vector<Slot> _slots;
};
