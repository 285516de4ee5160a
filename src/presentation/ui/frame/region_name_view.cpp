/*
 * Follows the player's position from region to region and runs a short timed banner for each named
 * one entered. `update` decides which name is current and how opaque it is, `name_rect` measures
 * the banner, and `draw` rebuilds it from that state, with the dirty flag telling the owner when a
 * redraw is due. `setup` has to come before `place`, because the scale is stored in the pen that
 * `setup` creates and is dropped when there is none.
 */
#include "presentation/ui/frame/region_name_view.h"

#include <cmath>
#include <vector>

#include "model/game_state.h"

using engine::Color;
using engine::RectF;
using engine::Vec2;

namespace {

// Scales the alpha the colour already has instead of replacing it: 0.62 on an alpha of 255 gives
// 158. The clamp keeps the result within the byte.
Color with_alpha(Color c, double alpha) {
    c.a = uint8_t(std::lround(std::clamp(alpha, 0.0, 1.0) * c.a));
    return c;
}

}  // namespace

void RegionNameView::setup(const GameState& state, const MapRegions& regions, const Theme& theme) {
    _state = &state;
    _regions = &regions;
    _pen.emplace(theme);
    // The old pointer may belong to another region table, so it must not survive into the next
    // `place_after` call.
    _current = nullptr;
    _name.clear();
    _opacity = 0;
}

void RegionNameView::place(const RectF& world, double scale) {
    _world = world;
    if (_pen) _pen->scale = scale > 0 ? scale : 1.0;
    _dirty = true;
}

void RegionNameView::update(double seconds) {
    if (!_state || !_regions) return;
    // While the position is unknown the last region is kept, and a banner already running goes on
    // fading.
    if (_state->player.has_position) {
        const MapRegions::Region* now =
            _regions->place_after(_current, _state->player.server_position);
        // Regions are compared by address, not by name, so two regions that share a name each
        // start a banner. Leaving all regions gives a null `now` and an empty name, which cuts a
        // running banner off at once.
        if (now != _current) {
            _current = now;
            _name = now ? now->name : std::string();
            _age = 0;
            _opacity = 0;
            _dirty = true;
            // This frame's time is not counted, so the fade-in starts from age 0 at the next
            // update.
            return;
        }
    }
    if (_name.empty()) return;
    _age += seconds;
    // With 0.4 s in, 2.0 s of stay and 0.8 s out, an age of 0.1 gives 0.25, an age of 2.8 gives
    // about 0.5, and from 3.2 on the name is dropped.
    double o;
    if (_age < FADE_IN)
        o = _age / FADE_IN;
    else if (_age < FADE_IN + STAY)
        o = 1;
    else if (_age < FADE_IN + STAY + FADE_OUT)
        o = 1 - (_age - FADE_IN - STAY) / FADE_OUT;
    else {
        _name.clear();
        o = 0;
    }
    // During the stay the opacity remains 1 and no redraw is asked for. The test for an empty name
    // guarantees one last draw that wipes the banner.
    if (o != _opacity || _name.empty()) _dirty = true;
    _opacity = o;
}

RectF RegionNameView::name_rect() {
    if (_name.empty() || !_pen) return {};
    ScreenPen& pen = *_pen;
    // `REACH` is added on both sides to leave room for the ornaments: at scale 1 a flourish ends 8
    // + 38 = 46 px beyond the name, within the 54 given here.
    const double w = pen.text_width(_name, ROLE) + 2 * pen.px(REACH);
    const double h = pen.px(TOP_GAP) + pen.px(RULE_GAP) + pen.px(STAR_ARM) + pen.cap_height(ROLE);
    return {float(std::round(_world.x + (_world.w - w) / 2)), _world.y, float(std::round(w)),
            float(h)};
}

void RegionNameView::draw(engine::CanvasItem& item) {
    item.clear();
    // The banner is a fresh child at each draw, so without this the old ones would pile up under
    // it. Clearing comes before the early return so that an ended banner disappears too.
    item.remove_children();
    _dirty = false;
    if (_name.empty() || !_pen || _opacity <= 0) return;
    ScreenPen& pen = *_pen;
    engine::CanvasItem& banner = item.add_child();
    // The opacity is set on the child, so all the parts fade together and the colours below need
    // only their own alpha.
    banner.set_opacity(float(_opacity));
    const RectF area = name_rect();
    const double cap = pen.cap_height(ROLE);
    const double cap_top = _world.y + pen.px(TOP_GAP);
    const double baseline = cap_top + cap;
    const double rule_y = baseline + pen.px(RULE_GAP);
    const double mid = area.x + area.w / 2;
    const double name_w = pen.text_width(_name, ROLE);

    // The dark band, strongest in its middle, fading to nothing at both ends.
    const Color shade = pen.colour(OUTLINE_INK);
    const double band_top = cap_top - pen.px(BAND_MARGIN),
                 band_bottom = rule_y + pen.px(BAND_MARGIN);
    // Colours belong to corners, so the band is made of two quads that meet at `mid`: the full
    // shade sits on the shared edge and alpha 0 on the outer one. A single quad from end to end
    // would have no corner in the middle to carry the peak.
    for (int side : {-1, 1}) {
        const Vec2 pts[4] = {{float(mid), float(band_top)},
                             {float(mid + side * area.w / 2), float(band_top)},
                             {float(mid + side * area.w / 2), float(band_bottom)},
                             {float(mid), float(band_bottom)}};
        const Color cols[4] = {with_alpha(shade, BAND_ALPHA), with_alpha(shade, 0),
                               with_alpha(shade, 0), with_alpha(shade, BAND_ALPHA)};
        banner.polygon(pts, cols);
    }
    // The rule from the middle to both ends, fading outwards.
    const Color gold = pen.colour(RULE_INK);
    const float lw = float(pen.line_width());
    for (int side : {-1, 1}) {
        const Vec2 pts[4] = {{float(mid), float(rule_y)},
                             {float(mid + side * area.w / 2), float(rule_y)},
                             {float(mid + side * area.w / 2), float(rule_y + lw)},
                             {float(mid), float(rule_y + lw)}};
        const Color cols[4] = {gold, with_alpha(gold, 0), with_alpha(gold, 0), gold};
        banner.polygon(pts, cols);
    }
    // A four-pointed star at the rule's middle.
    const float arm = float(pen.px(STAR_ARM)), waist = float(std::max(1.0, STAR_WAIST * pen.scale));
    const float cy = float(rule_y + lw / 2);
    // Tips and waist points alternate around the centre, starting at the top; the order matters
    // because it is the outline of the polygon.
    const Vec2 star[8] = {{float(mid), cy - arm}, {float(mid) + waist, cy - waist},
                          {float(mid) + arm, cy}, {float(mid) + waist, cy + waist},
                          {float(mid), cy + arm}, {float(mid) - waist, cy + waist},
                          {float(mid) - arm, cy}, {float(mid) - waist, cy - waist}};
    const Color light = pen.colour(INK);
    banner.polygon(star, std::span<const Color>(&light, 1));
    // A diamond beside each end of the name with a stroke tapering outwards.
    const double dy = cap_top + cap / 2;
    for (int side : {-1, 1}) {
        const double dx = mid + side * (name_w / 2 + pen.px(FLOURISH_GAP));
        ScreenPen::diamond(banner, {float(dx), float(dy)}, pen.px(DIAMOND), gold);
        // Both ends are measured from the diamond's centre, so the stroke starts at the diamond's
        // tip and is 38 - 3 = 35 px long at scale 1.
        const double from = dx + side * pen.px(DIAMOND), to = dx + side * pen.px(FLOURISH);
        const float half = float(std::max(0.5, pen.scale * 0.75));
        const Vec2 pts[3] = {{float(from), float(dy) - half},
                             {float(to), float(dy)},
                             {float(from), float(dy) + half}};
        const Color cols[3] = {gold, with_alpha(gold, 0), gold};
        banner.polygon(pts, cols);
    }
    // The name over its outline.
    const ThemeFont& font = pen.font(ROLE);
    if (!font.font) return;
    const engine::FontStyle style = font.style(float(pen.font_size(ROLE)));
    const engine::ShapedText shaped = font.font->shape(_name, style);
    engine::CanvasInk ink;
    ink.color = light;
    ink.outline_px = OUTLINE;
    ink.outline_color = shade;
    ink.extra_per_space = font.word_gap;
    // The left edge is rounded to a whole px, while the baseline is passed on as computed.
    banner.text(*font.font, shaped, float(std::round(mid - name_w / 2)), float(baseline), ink);
}
