#pragma once
// The artwork the tab painters place on their panels (slabs, pillars, item and figure
// pictures): reduced to the size a place asks at the painter's detail, stretched in nine
// pieces, cached until the detail changes, and placed on whole canvas px. A picture too small
// for its place is never enlarged: it is a recorded problem (once per key and detail) and is
// not drawn.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/json.h"
#include "presentation/frame_painter.h"

class PanelPictures {
public:
    using Maker = std::function<std::optional<engine::Image>()>;

    std::vector<std::string> problems;

    explicit PanelPictures(FramePainter& painter) : _painter(painter) {}

    void follow_detail();  // empties the cache when the painter's detail changed
    // The picture at exactly `size` canvas px, cached under the key; none when it is smaller.
    const engine::Image* reduced(std::string_view key, const engine::Image& picture, engine::Rect size);
    const engine::Image* made(std::string_view key, const Maker& maker, engine::Rect size);
    // A nine-piece stretch of a square slab to `size`, corners `corner` canvas px.
    std::optional<engine::Image> stretched(const engine::Image& slab, int side, engine::Rect size,
                                           int corner);
    static engine::Vec2 placed_centre(engine::Vec2 centre, double side, double detail);
    void place(const engine::Image* picture, engine::Vec2 centre);
    // The section's "back" filled with "well", the pillar picture centred in each "pillars".
    void well(const engine::Json& section, const engine::Image& pillar);

    size_t cached() const { return _cache.size(); }

private:
    FramePainter& _painter;
    double _detail = 0;
    std::map<std::string, std::optional<engine::Image>, std::less<>> _cache;
};
