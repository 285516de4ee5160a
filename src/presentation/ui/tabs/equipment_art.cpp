/*
 * Loads the slot, slab, pillar and button pictures named by the layout and paints the equipment
 * tab from them. Loading also prepares a bare slab for each slot, the ground on which a worn item
 * is composed with its light and rarity tint. Painting goes from back to front: pillar, links,
 * slots with their marks and counts, then the button slabs. A missing picture leaves its own part
 * out, and the first problem is kept as text.
 */
#include "presentation/ui/tabs/equipment_art.h"

#include <algorithm>
#include <cmath>

#include "engine/png.h"
#include "engine/resize.h"
#include "engine/text.h"
#include "presentation/ui/tabs/tab_kit.h"

using engine::Color;
using engine::Image;
using engine::Json;
using engine::RectF;
using engine::Vec2;

namespace {

// Gives nothing both for a path that is_safe_relative refuses, which is never opened, and for a
// picture that fails to load. Slot and icon names come from the layout's JSON, so the check comes
// first.
std::optional<Image> read(const engine::Paths& paths, const std::string& file) {
    if (!engine::Files::is_safe_relative(file)) return std::nullopt;
    engine::PngResult png = engine::Png::load(paths.data(file));
    if (!png.ok()) return std::nullopt;
    return std::move(png.image);
}

// Source-over of one colour on the pixels where the slab is not transparent.
void lay_on_shape(Image& slab, const Image& shape, Color colour, double alpha) {
    if (alpha <= 0) return;
    Color c = colour;
    // The strength replaces the colour's own alpha: 0.5 gives 128. One that rounds to 0, such as
    // 0.001, draws nothing.
    c.a = uint8_t(std::clamp(std::lround(alpha * 255.0), 0l, 255l));
    if (c.a == 0) return;
    // The shape is read at the slab's coordinates, so it must be at least as large as the slab.
    for (int y = 0; y < slab.height(); ++y)
        for (int x = 0; x < slab.width(); ++x)
            if (shape.pixel(x, y).a > 0) slab.blend_pixel(x, y, c);
}

}  // namespace

// Missing slots, slab or pillar do not stop the loading, but the button icons are read only while
// no problem is recorded.
EquipmentArt EquipmentArt::load_from(const engine::Paths& paths, const Json& equipment) {
    EquipmentArt art;
    auto missing = [&](const std::string& file) {
        if (art.problem.empty()) art.problem = engine::Text::format("no picture %s", file);
    };
    for (const Json::Member& slot : equipment["slots"].members()) {
        const std::string file = engine::Text::format("%s/slots/%s.png", FOLDER, slot.first);
        std::optional<Image> picture = read(paths, file);
        if (picture) art.slots[slot.first] = std::move(*picture);
        else missing(file);
    }
    const std::string slab_file = engine::Text::format("%s/slab.png", FOLDER);
    art.slab = read(paths, slab_file);
    if (!art.slab) missing(slab_file);
    // The slab is resized to each slot picture's own size, so this has to follow the loading of
    // both. A slot without a picture gets no bare slab either.
    if (art.slab)
        for (const auto& [name, picture] : art.slots)
            art.bare[name] = engine::Resize::lanczos3(*art.slab, picture.width(), picture.height());
    const std::string pillar_file = engine::Text::format("%s/pillar.png", FOLDER);
    art.pillar = read(paths, pillar_file);
    if (!art.pillar) missing(pillar_file);
    for (const Json& name_value : equipment["buttons"]["icons"].elements()) {
        // A problem from the slots, slab or pillar also ends this loop, before its first icon.
        if (!art.problem.empty()) break;
        const std::string& name = name_value.as_string();
        // An empty name is passed over without counting as a problem.
        if (name.empty()) continue;
        const std::string file = engine::Text::format("%s/buttons/%s.png", FOLDER, name);
        std::optional<Image> picture = read(paths, file);
        if (!picture) {
            art.problem = engine::Text::format("no icon %s", file);
        } else if (picture->width() != ICON_PIXELS || picture->height() != ICON_PIXELS) {
            // An icon of another size is reported and not kept; it is not resized.
            art.problem = engine::Text::format(
                "%s is %s, not %d px square", file,
                engine::Text::format("(%d, %d)", picture->width(), picture->height()), ICON_PIXELS);
        } else {
            art.icons[name] = std::move(*picture);
        }
    }
    return art;
}

// The corner is floored to a whole unit: centre 50 and side 33 give 33.5, so 33.
RectF EquipmentPainter::slot_rect(const Json& slot) {
    const double side = slot["size"].as_real();
    const Vec2 c = centre(slot);
    return {float(std::floor(c.x - side / 2)), float(std::floor(c.y - side / 2)), float(side),
            float(side)};
}

Vec2 EquipmentPainter::centre(const Json& slot) { return TabKit::point(slot["centre"]); }

// Builds the picture from the bottom up: bare slab, lift, light, rarity tint, item. The item comes
// last, so none of the tints colour it. The bare slab serves as the mask throughout, which keeps
// its transparent pixels free of tint.
Image EquipmentPainter::compose(const Image& bare, const Image& item, Item::Rarity rarity) {
    // The item must have the slab's size, as it is blended at 0, 0; another size is stretched to
    // fit.
    const Image sized = (item.width() == bare.width() && item.height() == bare.height())
                            ? item.converted(engine::PixelFormat::RGBA8)
                            : engine::Resize::lanczos3(item.converted(engine::PixelFormat::RGBA8),
                                                       bare.width(), bare.height());
    Image out = bare;
    const Color lift = _painter.colour_of("worn_lift");
    lay_on_shape(out, bare, lift, lift.a / 255.0);
    const Color light = _painter.colour_of("worn_light");
    const double cx = bare.width() / 2.0, cy = bare.height() / 2.0;
    const double reach = LIGHT_REACH * bare.width();
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            if (bare.pixel(x, y).a == 0) continue;
            // Distance is taken from the pixel's middle, hence the 0.5. The fade is squared below,
            // so the light falls off quickly: halfway to the reach it is 0.5 * 0.5, a quarter of
            // its alpha, and from the reach on nothing.
            const double fade = std::max(0.0, 1.0 - std::hypot(x + 0.5 - cx, y + 0.5 - cy) / reach);
            Color c = light;
            c.a = uint8_t(std::lround(light.a * fade * fade));
            if (c.a > 0) out.blend_pixel(x, y, c);
        }
    if (rarity != Item::Rarity::COMMON) {
        // The tint is asked for at the slab's size, so both are read at the same x and y.
        const Image& glow = _marks.tint(out.width(), out.height(), rarity);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                if (bare.pixel(x, y).a > 0) out.blend_pixel(x, y, glow.pixel(x, y));
    }
    out.blend(sized, 0, 0);
    return out;
}

// Draws the bands side by side along a straight link. Ends with equal x make it vertical; any
// other pair is drawn level at the height of from, so linked slots need to share an x or a y.
void EquipmentPainter::link(Vec2 from, Vec2 to) {
    const bool vertical = from.x == to.x;
    double offset = -LINK_BEFORE * _painter.detail;
    const Vec2 a = _painter.canvas_point(from), b = _painter.canvas_point(to);
    for (const Band& band : LINK_BANDS) {
        const int width = std::max(1, int(std::lround(band.width * _painter.detail)));
        const Color colour = _painter.colour_of(band.colour);
        if (vertical) {
            const int x = int(std::lround(a.x + offset));
            // The smaller end is the start, so the two slots may be named in either order.
            const int top = int(std::lround(std::min(a.y, b.y)));
            _painter.canvas.fill_rect({x, top, width, int(std::lround(std::abs(b.y - a.y)))}, colour);
        } else {
            const int y = int(std::lround(a.y + offset));
            const int left = int(std::lround(std::min(a.x, b.x)));
            _painter.canvas.fill_rect({left, y, int(std::lround(std::abs(b.x - a.x))), width}, colour);
        }
        // Moves on by the rounded width that was drawn, so the bands touch without gaps. A band 1
        // wide at detail 1.5 is drawn 2 px wide and the next starts 2 px on.
        offset += width;
    }
}

void EquipmentPainter::paint(const Json& equipment, const Worn& worn,
                             const std::map<std::string, int64_t>& counts,
                             const std::map<std::string, Item::Rarity>& rarities) {
    _panel.follow_detail();
    if (_art.pillar) _panel.well(equipment, *_art.pillar);
    const Json& slots = equipment["slots"];
    // Links run from centre to centre and are painted before the slots, which then cover their
    // ends. A pair naming a slot that is not in the layout is skipped.
    for (const Json& pair : equipment["links"].elements()) {
        const Json* a = slots.find(pair.at(0).as_string());
        const Json* b = slots.find(pair.at(1).as_string());
        if (a && b) link(centre(*a), centre(*b));
    }
    for (const Json::Member& member : slots.members()) {
        const std::string& name = member.first;
        const Json& slot = member.second;
        const double side = slot["size"].as_real();
        const int px = _painter.px(side);
        const Vec2 at = PanelPictures::placed_centre(centre(slot), side, _painter.detail);
        const auto rarity_it = rarities.find(name);
        const Item::Rarity rarity =
            rarity_it == rarities.end() ? Item::Rarity::COMMON : rarity_it->second;
        // Three cases follow: no entry in worn means an empty slot, an entry with a null picture
        // means something is worn but has no picture to show, and otherwise the item is composed.
        const auto worn_it = worn.find(name);
        const auto bare_it = _art.bare.find(name);
        if (worn_it == worn.end()) {
            const auto empty = _art.slots.find(name);
            if (empty != _art.slots.end())
                _panel.place(_panel.reduced("slot " + name, empty->second, {0, 0, px, px}), at);
        } else if (!worn_it->second) {
            if (bare_it != _art.bare.end())
                _panel.place(_panel.reduced("bare " + name, bare_it->second, {0, 0, px, px}), at);
            _painter.paint_neutral(centre(slot));
        } else if (bare_it != _art.bare.end()) {
            const Image* item = worn_it->second;
            // The key identifies the item by its picture's address, so a picture repainted in
            // place would keep its old key. Rarity is part of it because compose tints by it.
            const std::string key = engine::Text::format(
                "worn %s %d %d", name, int64_t(reinterpret_cast<uintptr_t>(item) & 0x7fffffffffffll),
                int(rarity));
            const Image& bare = bare_it->second;
            _panel.place(_panel.made(key, [&] { return std::optional<Image>(compose(bare, *item, rarity)); },
                                     {0, 0, px, px}),
                         at);
        }
        // Edge, overlay and count go over the slot's picture, for empty slots too; a slot without
        // a rarity entry counts as COMMON.
        const RectF r = slot_rect(slot);
        _marks.edge(r, rarity);
        _marks.over(r, rarity);
        const auto count = counts.find(name);
        if (count != counts.end()) _painter.paint_count(r, count->second);
    }
    // The buttons consist of the slab alone here; the loaded icons are not drawn by this method.
    if (!_art.slab) return;
    const Json& buttons = equipment["buttons"];
    const double side = buttons["size"].as_real();
    const int px = _painter.px(side);
    // Reduced once and placed at every centre, since all buttons share one size.
    const Image* slab = _panel.reduced("button slab", *_art.slab, {0, 0, px, px});
    for (const Json& c : buttons["centres"].elements())
        _panel.place(slab, PanelPictures::placed_centre(TabKit::point(c), side, _painter.detail));
}
