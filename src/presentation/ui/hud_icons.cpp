/*
 * Loads square icon pictures named by a JSON file and matches them to the button rectangles of a
 * layout. load_from() checks and stores the pictures and keeps the file's places; places() then
 * pairs names with rectangles in order, and on_screen() turns a place into screen px. Places point
 * into the loaded pictures, so the HudIcons object must outlive them.
 */
#include "presentation/ui/hud_icons.h"

#include <cmath>
#include <optional>

#include "engine/png.h"
#include "engine/text.h"

using engine::Json;
using engine::RectF;
using engine::Vec2;

namespace {

// Reads four elements without checking; both callers first make sure that there are that many.
RectF rect_of(const Json& quad) {
    return {float(quad.at(0).as_real()), float(quad.at(1).as_real()), float(quad.at(2).as_real()),
            float(quad.at(3).as_real())};
}

// A malformed rectangle gives an empty list, so its place shows no icon.
std::vector<RectF> one_rect(const Json& quad) {
    if (quad.is_array() && quad.size() >= 4) return {rect_of(quad)};
    return {};
}

std::vector<RectF> rects_of(const Json& list) {
    std::vector<RectF> out;
    for (const Json& quad : list.elements())
        if (quad.is_array() && quad.size() >= 4) out.push_back(rect_of(quad));
    return out;
}

}  // namespace

// The result is not null even on failure: `problem` tells, and the object may then hold only part
// of the pictures.
std::unique_ptr<HudIcons> HudIcons::load_from(const engine::Paths& paths, std::string_view path) {
    auto icons = std::make_unique<HudIcons>();
    std::string reason;
    std::optional<Json> parsed = Json::load_file(paths.data(path), &reason);
    if (!parsed || !parsed->is_object()) {
        icons->problem = engine::Text::format("%s is not a JSON object", path);
        return icons;
    }
    const Json& file = *parsed;
    const std::string& folder = file["folder"].as_string();
    const Json& pixels = file["pixels"];
    if (!pixels.is_whole() || pixels.as_int() < 1 || pixels.as_int() > 256) {
        icons->problem = engine::Text::format("%s: \"pixels\" must be a whole number from 1 to 256",
                                              path);
        return icons;
    }
    if (folder.empty() || !engine::Files::is_safe_relative(folder)) {
        icons->problem =
            engine::Text::format("%s: \"folder\" must be a folder inside the game's data", path);
        return icons;
    }
    if (!file["places"].is_object()) {
        icons->problem = engine::Text::format("%s: \"places\" must be an object", path);
        return icons;
    }
    icons->pixels = int(pixels.as_int());
    icons->_places = file["places"];
    for (const Json::Member& place : icons->_places.members()) {
        for (std::string_view list : {"icons", "phone_icons"}) {
            for (const Json& name_value : place.second[list].elements()) {
                const std::string& name = name_value.as_string();
                const std::string file_name = engine::Text::format("%s/%s.png", folder, name);
                // A name used in several places, or in both lists, is loaded once and shared.
                if (icons->_pictures.count(name)) continue;
                if (name.empty() || !engine::Files::is_safe_relative(file_name)) {
                    icons->problem = engine::Text::format("no icon %s", file_name);
                    return icons;
                }
                engine::PngResult png = engine::Png::load(paths.data(file_name));
                if (!png.ok()) {
                    icons->problem = engine::Text::format("no icon %s", file_name);
                    return icons;
                }
                // on_screen() takes `pixels` as the side of whatever icon it is given, so a
                // picture of another size would be placed and scaled wrongly.
                if (png.image.width() != icons->pixels || png.image.height() != icons->pixels) {
                    icons->problem = engine::Text::format(
                        "%s is (%d, %d), not %d px square", file_name, png.image.width(),
                        png.image.height(), icons->pixels);
                    return icons;
                }
                icons->_pictures.emplace(name, std::move(png.image));
            }
        }
    }
    return icons;
}

std::vector<HudIcons::Place> HudIcons::places(const Json& layout) const {
    std::vector<std::pair<std::string_view, std::vector<RectF>>> rects;
    rects.emplace_back("tabs", rects_of(layout["tabs_top"]["buttons"]));
    if (const Json* minimap = layout.find("minimap")) {
        const Json& buttons = (*minimap)["buttons"];
        const double r = buttons["radius"].as_real();
        std::vector<RectF> squares;
        // The centre px and `r` px on either side make a square of 2r + 1: centre 20 with radius 9
        // starts at 11 and is 19 wide.
        for (const Json& c : buttons["centres"].elements())
            squares.push_back({float(c.at(0).as_real() - r), float(c.at(1).as_real() - r),
                               float(2 * r + 1), float(2 * r + 1)});
        // The first half of the centres belongs to the marks and the rest to the zoom buttons, so
        // their order in the layout matters; of five, two would be marks and three zoom.
        const size_t marks = squares.size() / 2;
        rects.emplace_back("minimap_marks",
                           std::vector<RectF>(squares.begin(), squares.begin() + long(marks)));
        rects.emplace_back("minimap_zoom",
                           std::vector<RectF>(squares.begin() + long(marks), squares.end()));
    }
    rects.emplace_back("footer", rects_of(layout["tabs_bottom"]["buttons"]));
    // The attack place is read only when the layout also has a loot entry.
    if (const Json* loot = layout.find("loot")) {
        rects.emplace_back("loot", one_rect((*loot)["icon"]));
        rects.emplace_back("attack", one_rect(layout["attack"]["icon"]));
    }
    if (const Json* key = layout.find("battle_key"))
        rects.emplace_back("battle_key", one_rect(*key));

    // The "over_world" key marks a phone layout. Names and size fall back to the ordinary ones
    // separately, so an entry may override just one of them.
    const bool phone = layout.has("over_world");
    std::vector<Place> out;
    for (const auto& [place_name, place_rects] : rects) {
        const Json* entry = _places.find(place_name);
        if (!entry) continue;  // the data files are expected to agree; a lacking place shows none
        const Json& names = phone && entry->has("phone_icons") ? (*entry)["phone_icons"]
                                                               : (*entry)["icons"];
        const Json& size = phone && entry->has("phone_size") ? (*entry)["phone_size"]
                                                             : (*entry)["size"];
        // Names and rectangles are paired by index and the surplus of either is dropped: three
        // names and five rectangles give three places.
        for (size_t i = 0; i < names.size() && i < place_rects.size(); ++i) {
            Place p;
            p.name = names.at(i).as_string();
            // A borrowed pointer; map entries do not move, so it stays good as long as this object
            // keeps its pictures.
            p.texture = texture_of(p.name);
            p.rect = place_rects[i];
            p.size = int(size.as_int());
            out.push_back(std::move(p));
        }
    }
    return out;
}

RectF HudIcons::on_screen(const Place& place, double scale) const {
    const Vec2 centre = {place.rect.x + place.rect.w / 2, place.rect.y + place.rect.h / 2};
    return centred(pixels, place.size, centre, scale);
}

// `size` over `side` is the interface px that one picture px should cover; a side of zero falls
// back to 1 to avoid the division.
RectF HudIcons::centred(int side, double size, Vec2 centre, double scale) {
    return pixel_art({float(side), float(side)}, side > 0 ? size / side : 1.0, centre, scale);
}

RectF HudIcons::pixel_art(Vec2 picture_size, double per_picture_px, Vec2 centre, double scale) {
    // Rounds down to a whole factor, so icons may show smaller than asked, but never below 1. A 16
    // px picture wanted at 20 with scale 2 gives 2.5, so 2, and shows at 32 px, not 40. The tiny
    // addition keeps a product just under a whole number from losing a step.
    const double factor = std::max(1.0, std::floor(per_picture_px * scale + 1e-9));
    const double w = picture_size.x * factor, h = picture_size.y * factor;
    // Centred on the scaled point and then rounded, so the picture starts on a whole px: centre 50
    // at scale 2 with width 32 starts at 84.
    return {float(std::lround(centre.x * scale - w / 2)), float(std::lround(centre.y * scale - h / 2)),
            float(w), float(h)};
}

const engine::Image* HudIcons::texture_of(std::string_view name) const {
    auto it = _pictures.find(name);
    return it == _pictures.end() ? nullptr : &it->second;
}
