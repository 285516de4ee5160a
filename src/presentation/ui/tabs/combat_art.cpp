/*
 * Loads the combat pictures, recolours them by brightness and paints the tab from the layout's
 * JSON. The loaded art stays neutral: each stance's three-tone ramp is applied when its slab is
 * composed, so one sword and one shield serve several colours. The painter asks its panel for each
 * composed slab under a key and keeps the stretched switch slabs itself until the detail changes.
 * Pictures that failed to load are left out of the drawing, while headings, labels and switches
 * are still painted.
 */
#include "presentation/ui/tabs/combat_art.h"

#include <algorithm>
#include <cmath>

#include "engine/png.h"
#include "engine/resize.h"
#include "engine/text.h"
#include "presentation/ui/tabs/tab_kit.h"

using engine::Color;
using engine::Image;
using engine::Json;
using engine::Rect;
using engine::RectF;
using engine::Vec2;
using Stance = FightModes::Stance;

namespace {

// Moves each channel from a towards b by t; the bytes are cut down, not rounded. The result has
// alpha 255 whatever the alphas of a and b.
Color mix(Color a, Color b, double t) {
    auto m = [&](uint8_t x, uint8_t y) { return (x + (y - x) * t) / 255.0; };
    return {uint8_t(std::clamp(m(a.r, b.r), 0.0, 1.0) * 255), uint8_t(std::clamp(m(a.g, b.g), 0.0, 1.0) * 255),
            uint8_t(std::clamp(m(a.b, b.b), 0.0, 1.0) * 255), 255};
}

// Column x lands in column width - 1 - x, so in a picture 60 wide column 0 goes to 59.
Image mirrored(const Image& picture) {
    Image out = Image::make(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            out.set_pixel(picture.width() - 1 - x, y, picture.pixel(x, y));
    return out;
}

// The painted bounds: every pixel with any opacity.
Image cropped_to_paint(const Image& picture) {
    // Empty bounds give an empty Image, which icon tests for before it scales or centres the
    // drawing.
    const Rect bounds = picture.alpha_bounds();
    return bounds.empty() ? Image() : picture.cropped(bounds);
}

}  // namespace

// Finds the box of the pixels whose alpha is above CUT_ALPHA: 40 does not count, 41 does. Fainter
// pixels inside that box stay as they are; only the margin around it goes.
Image CombatArt::cut(const Image& picture) {
    const Image rgba = picture.converted(engine::PixelFormat::RGBA8);
    // The bounds start inside out, so the first pixel that counts sets all four.
    int left = rgba.width(), top = rgba.height(), right = -1, bottom = -1;
    for (int y = 0; y < rgba.height(); ++y)
        for (int x = 0; x < rgba.width(); ++x)
            if (rgba.pixel(x, y).a > CUT_ALPHA) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // No pixel counted. Without this return the width below would be negative: for a picture 10
    // wide, -1 - 10 + 1 = -10.
    if (right < 0) return Image();
    // The bounds are inclusive, hence the + 1: columns 3 to 7 are 5 wide.
    return rgba.cropped({left, top, right - left + 1, bottom - top + 1});
}

// A picture that fails to load leaves its optional empty and the reading goes on; icon checks the
// sword and the shield before it uses them.
CombatArt CombatArt::load_from(const engine::Paths& paths) {
    CombatArt art;
    auto read = [&](const char* name, bool cut_it) -> std::optional<Image> {
        const std::string file = engine::Text::format("%s/%s", FOLDER, name);
        engine::PngResult png = engine::Png::load(paths.data(file));
        if (!png.ok()) {
            // Only the first failure is kept; later ones do not overwrite it.
            if (art.problem.empty()) art.problem = engine::Text::format("no picture %s", file);
            return std::nullopt;
        }
        // The sword and shield lose their margins, since icon places them by their width and
        // height. The skull keeps its full size.
        return cut_it ? cut(png.image) : png.image.converted(engine::PixelFormat::RGBA8);
    };
    art.sword = read("espada.png", true);
    art.shield = read("escudo.png", true);
    art.skull = read("caveira.png", false);
    return art;
}

// Maps each pixel's brightness onto the ramp and keeps its alpha. Brightness 0.08 and below
// becomes 0, 0.88 and above becomes 1, and 0.48 falls in the middle, at ramp[1]. The picture's own
// hue is lost, only its light and shade remain.
Image CombatArt::coloured(const Image& picture, const Ramp& ramp, bool active) {
    Image out = Image::make(picture.width(), picture.height());
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const Color p = picture.pixel(x, y);
            const double light = std::clamp(
                ((0.3 * p.r + 0.59 * p.g + 0.11 * p.b) / 255.0 - LIGHT_FLOOR) / LIGHT_SPAN, 0.0, 1.0);
            double c[3];
            // Two straight blends meet at ramp[1]. Light 0.25 lies halfway between ramp[0] and
            // ramp[1]; at 0.5 the second half starts with t = 0, so there is no step between them.
            const Color from = light < 0.5 ? ramp[0] : ramp[1];
            const Color to = light < 0.5 ? ramp[1] : ramp[2];
            const double t = light < 0.5 ? 2 * light : 2 * (light - 0.5);
            c[0] = (from.r + (to.r - from.r) * t) / 255.0;
            c[1] = (from.g + (to.g - from.g) * t) / 255.0;
            c[2] = (from.b + (to.b - from.b) * t) / 255.0;
            // An idle icon is drawn halfway towards its own grey, then darkened. For (0.8, 0.4,
            // 0.3) the grey is 0.5, the halved distances give (0.65, 0.45, 0.4), and times 0.78
            // that is about (0.51, 0.35, 0.31).
            if (!active) {
                const double grey = (c[0] + c[1] + c[2]) / 3;
                for (double& v : c) v = (grey + (v - grey) * IDLE_SATURATION) * IDLE_BRIGHTNESS;
            }
            auto byte = [](double v) { return uint8_t(std::clamp(v, 0.0, 1.0) * 255.0); };
            out.set_pixel(x, y, {byte(c[0]), byte(c[1]), byte(c[2]), p.a});
        }
    return out;
}

// Composes on a work picture of 76 + 2 * 8 = 92 px a side, so parts that reach up to 8 px past the
// icon square are not cut off. The paint is then cropped, shrunk if too high and centred on a 76
// px canvas. A stance whose picture is absent gives a transparent canvas.
Image CombatArt::icon(Stance stance, const Ramp& ramp, bool active) const {
    const int side = ICON_CANVAS + 2 * ICON_ROOM;
    Image work = Image::make(side, side);
    const int square = ICON_ROOM;  // the icon square's corner in the work picture
    auto centred_at = [&](const Image& p, int dx, int dy) {
        work.blend(p, square + (ICON_CANVAS - p.width()) / 2 + dx,
                   square + (ICON_CANVAS - p.height()) / 2 + dy);
    };
    if (stance == Stance::OFFENSIVE && sword) {
        const Image blade = coloured(*sword, ramp, active);
        centred_at(blade, -CROSSED_APART, 0);
        // The mirrored blade is blended second and so lies over the first where they cross. The
        // two are shifted 1 px left and 1 px right, which puts 2 px between their centres.
        centred_at(mirrored(blade), CROSSED_APART, 0);
    } else if (stance == Stance::BALANCED && shield) {
        const Image guard = coloured(*shield, ramp, active);
        // The shield stands right of centre, its right edge 4 px inside the square, which leaves
        // the lower left to the sword.
        work.blend(guard, square + ICON_CANVAS - SHIELD_RIGHT - guard.width(),
                   square + (ICON_CANVAS - guard.height()) / 2);
        // Without a sword the balanced icon is the shield alone; without a shield this branch is
        // not reached and the icon stays blank.
        if (sword) {
            const Image blade = coloured(*sword, ramp, active);
            // The sword is coloured at full size and then reduced: 60 px long becomes 57.
            const Image small = engine::Resize::lanczos3(
                blade, int(std::lround(blade.width() * SWORD_SHARE)),
                int(std::lround(blade.height() * SWORD_SHARE)));
            // Blended after the shield to lie on top, 2 px from the square's left and bottom
            // edges.
            work.blend(small, square + SWORD_CORNER,
                       square + ICON_CANVAS - SWORD_CORNER - small.height());
        }
    } else if (stance == Stance::DEFENSIVE && shield) {
        centred_at(coloured(*shield, ramp, active), 0, 0);
    }
    // Cropping to the paint makes the last blend centre what is visible, not the parts' positions
    // in the work picture.
    Image drawing = cropped_to_paint(work);
    Image out = Image::make(ICON_CANVAS, ICON_CANVAS);
    if (drawing.empty()) return out;
    if (drawing.height() > ICON_CANVAS) {
        // Keeps the proportions: a drawing 60 wide and 90 high becomes round(60 * 76 / 90) = 51
        // wide and 76 high. The max below keeps a very thin one from rounding to no width.
        const int w = int(std::lround(drawing.width() * double(ICON_CANVAS) / drawing.height()));
        drawing = engine::Resize::lanczos3_opacity_weighted(drawing, std::max(1, w), ICON_CANVAS);
    }
    out.blend(drawing, (ICON_CANVAS - drawing.width()) / 2, (ICON_CANVAS - drawing.height()) / 2);
    return out;
}

// The wash goes on before the icon, so it tints the slab only. The slab passed in is not changed;
// the work is done on its RGBA copy.
Image CombatArt::stance_slab(Stance stance, const Image& slab, const Ramp& ramp, bool active) const {
    Image out = slab.converted(engine::PixelFormat::RGBA8);
    if (active)
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                out.set_pixel(x, y, mix(out.pixel(x, y), ramp[1], ACTIVE_WASH));
    const Image mark = icon(stance, ramp, active);
    out.blend(mark, (out.width() - mark.width()) / 2, (out.height() - mark.height()) / 2);
    return out;
}

// The argument indexes STANCE_RAMPS and must be 0 to 2. The same number is cast to a Stance in
// paint, so the order of the names has to follow that enum.
CombatArt::Ramp CombatPainter::ramp(int stance) {
    const char* name = STANCE_RAMPS[stance];
    return {_painter.tone(name, 0), _painter.tone(name, 1), _painter.tone(name, 2)};
}

void CombatPainter::paint(const Json& combat, const FightModes& modes) {
    _panel.follow_detail();
    // The keys of _stretched hold only the size in px, but the pictures also depend on the slab
    // side and corner, which are scaled by the detail. A changed detail therefore empties the
    // cache.
    if (_stretched_detail != _painter.detail) {
        _stretched.clear();
        _stretched_detail = _painter.detail;
    }
    if (_equipment.pillar) _panel.well(combat, *_equipment.pillar);
    const Json& legend = combat["legend"];
    const std::string heading = _texts.text("legend");
    _painter.write_from(legend["centre_x"].as_real() - _painter.text_extent(heading, "legend") / 2,
                        int(legend["top"].as_int()), heading, _painter.colour_of("text_legend"),
                        "legend");
    const Json& stances = combat["stances"];
    const double size = stances["size"].as_real();
    const int px = _painter.px(size);
    const std::vector<std::string> names = _texts.list("stances");
    // The index s picks the centre, the name, the ramp and the Stance together, so the layout's
    // centres and the texts' names must be in one order.
    for (int s = 0; s < 3; ++s) {
        const bool lit = int(modes.stance) == s;
        const CombatArt::Ramp r = ramp(s);
        const Vec2 centre = TabKit::point(stances["centres"].at(size_t(s)));
        // The slab and its frame use this placed centre; the label below is centred on the
        // layout's own.
        const Vec2 at = PanelPictures::placed_centre(centre, size, _painter.detail);
        const Image* slab = nullptr;
        if (_equipment.slab) {
            // Stance and lit state are what the composed picture varies by, so both are in the
            // key; leaving one out would mix up two pictures.
            const std::string key = engine::Text::format("stance %d %d", s, int(lit));
            const Image& base = *_equipment.slab;
            slab = _panel.made(key, [&] {
                return std::optional<Image>(_art.stance_slab(FightModes::Stance(s), base, r, lit));
            }, {0, 0, px, px});
            _panel.place(slab, at);
        }
        // The frame is measured from the slab's real px size, not from the layout's. A slab 40 px
        // wide centred at 100 with out = 2 gets left = 100 - 20 - 2 = 78 and w = 44. The edge is
        // at least 1 px, so it does not vanish at low detail.
        if (lit && slab) {
            const Vec2 c = _painter.canvas_point(at);
            const int out = _painter.px(stances["edge_out"].as_real());
            const int edge = std::max(1, _painter.px(stances["edge"].as_real()));
            const int left = int(std::floor(c.x - slab->width() / 2.0)) - out;
            const int top = int(std::floor(c.y - slab->height() / 2.0)) - out;
            const int w = slab->width() + 2 * out, h = slab->height() + 2 * out;
            const Color tone = r[BASE_TONE];
            _painter.canvas.fill_rect({left, top, w, edge}, tone);
            _painter.canvas.fill_rect({left, top + h - edge, w, edge}, tone);
            _painter.canvas.fill_rect({left, top, edge, h}, tone);
            _painter.canvas.fill_rect({left + w - edge, top, edge, h}, tone);
        }
        // A text list shorter than three gives an empty label instead of an index past its end.
        const std::string name = size_t(s) < names.size() ? names[size_t(s)] : "";
        _painter.write_from(centre.x - _painter.text_extent(name, "option") / 2,
                            int(stances["label_top"].as_int()), name,
                            _painter.colour_of(lit ? "text_option" : "text_option_off"), "option");
    }
    const Json& divider = combat["divider"];
    if (divider.is_object())
        _painter.divider({divider["from"].as_real(), divider["to"].as_real(), divider["y"].as_real()});
    const Json& switches = combat["switches"];
    const Json& rects = switches["rects"];
    paint_switch(switches, TabKit::rect(rects.at(0)), _texts.text("follow_attack"), modes.chase, size);
    // This switch shows the opposite of the mode: it is on while secure is off.
    paint_switch(switches, TabKit::rect(rects.at(1)), _texts.text("attack_players"), !modes.secure,
                 size);
}

// Paints the stretched slab, the label, the toggle and its word in that order, later parts over
// earlier ones. The rect is in layout units; only the slab is made in px.
void CombatPainter::paint_switch(const Json& switches, const RectF& rect, std::string_view label,
                                 bool on, double slab_side) {
    if (_equipment.slab) {
        // Switches of equal px size share one stretched picture. An empty result is stored too, so
        // a failed stretch is not tried again at every paint.
        const Rect size = _painter.scaled(rect);
        const auto key = std::make_pair(size.w, size.h);
        auto it = _stretched.find(key);
        if (it == _stretched.end()) {
            const int side = _painter.px(slab_side);
            it = _stretched.emplace(key, _panel.stretched(*_equipment.slab, side, {0, 0, size.w, size.h},
                                                          _painter.px(switches["corner"].as_real())))
                     .first;
        }
        if (it->second) _panel.place(&*it->second, {rect.x + rect.w / 2, rect.y + rect.h / 2});
    }
    // The label, the pill and the knob are all set from this one middle line.
    const double middle = std::floor(rect.y + rect.h / 2);
    _painter.write_from(rect.x + switches["label_x"].as_real(),
                        int(middle - switches["label_rise"].as_real()), label,
                        _painter.colour_of("text_option"), "option");
    // The toggle's measures; a layout that gives only its height gets the rest in proportion.
    const Json& given = switches["switch"];
    Json toggle = given;
    // A bare number is the height, anything else that is not an object means 16. For 16 the width
    // is round(33.6) = 34, right 5, knob_in 3, text_in 4 and text_top 3.
    if (!given.is_object()) {
        const double height = given.is_number() ? given.as_real() : 16;
        toggle = Json::object();
        Json size = Json::array();
        size.push(Json::real(std::round(height * 2.1)));
        size.push(Json::real(height));
        toggle.set("size", size);
        toggle.set("right", Json::real(std::round(height / 3)));
        toggle.set("knob_in", Json::real(std::max(2.0, std::round(height / 6))));
        toggle.set("text_in", Json::real(std::round(height / 4)));
        toggle.set("text_top", Json::real(std::round(height / 5)));
    }
    const double w = toggle["size"].at(0).as_real(), h = toggle["size"].at(1).as_real();
    // Set from the right: in a rect at x 0 and 200 wide, the default pill starts at 200 - 5 - 34 =
    // 161.
    const RectF pill = {float(rect.x + rect.w - toggle["right"].as_real() - w), float(middle - h / 2),
                        float(w), float(h)};
    _painter.pill(pill, _painter.colour_of("switch"), _painter.colour_of(on ? "gold_light" : "switch_edge"));
    const double knob_in = toggle["knob_in"].as_real();
    // The knob keeps knob_in clear all round: 16 / 2 - 3 = 5. With the pill at 161 its centre is
    // 161 + 34 - 3 - 5 = 187 when on and 161 + 3 + 5 = 169 when off.
    const double radius = h / 2 - knob_in;
    const double cx = on ? pill.x + pill.w - knob_in - radius : pill.x + knob_in + radius;
    _painter.disc_at({float(cx), float(pill.y + h / 2)}, radius,
                     _painter.colour_of(on ? "gold_light" : "switch_knob"));
    const std::string word = _texts.text(on ? "on" : "off");
    const int top = int(pill.y + toggle["text_top"].as_real());
    const double text_in = toggle["text_in"].as_real();
    // The word takes the end the knob has left: the left one when on; when off it is set back by
    // its own width to end at the right.
    if (on)
        _painter.write_from(pill.x + text_in, top, word, _painter.colour_of("gold_light"), "switch");
    else
        _painter.write_from(pill.x + pill.w - text_in - _painter.text_extent(word, "switch"), top, word,
                            _painter.colour_of("text_switch_off"), "switch");
}
