/*
 * Builds the aiming pointer from a JSON file: two cross pictures and a map from rune item id to
 * kind. load_from checks the file step by step and stops at the first fault, leaving the reason in
 * `problem`; cross and fill then paint the pictures. KIND_NAMES ties it together, as the same
 * names are the keys of the colours and runes and the spell groups that kind_of_spell matches.
 * After loading, the lookups only read.
 */
#include "presentation/ui/frame/aim_cursor.h"

#include <optional>
#include <vector>

#include "engine/json.h"
#include "engine/text.h"
#include "presentation/frame_theme.h"

using engine::Color;
using engine::Image;
using engine::Json;

namespace {

struct Bar {
    int x, y, w, h;
};

// Pixels outside the image are skipped, so a bar may hang over an edge.
void fill(Image& image, const Bar& bar, Color colour) {
    for (int y = bar.y; y < bar.y + bar.h; ++y)
        for (int x = bar.x; x < bar.x + bar.w; ++x)
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
                image.set_pixel(x, y, colour);
}

// A value of the wrong type gives nullopt, which load_from tells apart from a number before it
// reads the value.
std::optional<int> whole(const Json& file, std::string_view key) {
    const Json& v = file[key];
    if (v.is_null()) return 0;  // absent: 0, refused by the test of the numbers
    if (!v.is_number() || !v.is_whole()) return std::nullopt;
    return int(v.as_int());
}

}  // namespace

// With size 31, arm 8, gap 3 and width 3 the middle is 15 and the centre square covers 14 to 16.
// near is 5, so the right arm covers 20 to 27 and the left one 3 to 10, with 3 px between each arm
// and the square. The outline takes one px from both ends of that gap.
Image AimCursor::cross(int size, int arm, int gap, int width, Color colour, Color outline) {
    Image image = Image::make(size, size, engine::PixelFormat::RGBA8, Color{0, 0, 0, 0});
    if (image.empty()) return image;
    const int m = size / 2, h = width / 2;
    std::vector<Bar> parts = {{m - h, m - h, width, width}};
    const int near = gap + h + 1;                    // the first px of an arm from the middle
    parts.push_back({m + near, m - h, arm, width});  // right
    parts.push_back({m - near - arm + 1, m - h, arm, width});  // left
    parts.push_back({m - h, m + near, width, arm});            // down
    parts.push_back({m - h, m - near - arm + 1, width, arm});  // up
    // All outlines go down before any colour. Painted bar by bar, with a gap of 0 an arm's outline
    // would cover the edge of the centre square.
    for (const Bar& b : parts) fill(image, {b.x - 1, b.y - 1, b.w + 2, b.h + 2}, outline);
    for (const Bar& b : parts) fill(image, b, colour);
    return image;
}

AimCursor AimCursor::load_from(const engine::Paths& paths, std::string_view path) {
    AimCursor out;
    const std::string full = paths.data(path);
    std::string ignored;
    std::optional<Json> file;
    if (engine::Files::exists(full)) file = Json::load_file(full, &ignored);
    if (!file || !file->is_object() || !(*file)["colours"].is_object() ||
        !(*file)["runes"].is_object()) {
        out.problem =
            engine::Text::format("%s is not a JSON object with its colours and runes", path);
        return out;
    }
    const std::optional<int> size = whole(*file, "size"), arm = whole(*file, "arm"),
                             gap = whole(*file, "gap"), width = whole(*file, "width");
    // The optionals are tested before they are read. Odd sizes give a true middle px, and gap
    // alone may be 0, which is also how an absent gap reads. The last test is strict: with size
    // 31, gap 3 and width 3, an arm of 9 passes (14.5 < 15.5) and an arm of 10 does not, so a
    // blank px stays outside the outline.
    const bool numbers = size && arm && gap && width && *size % 2 == 1 && *arm > 0 && *gap >= 0 &&
                         *width > 0 && *width % 2 == 1 && *size <= Image::MAX_SIDE &&
                         *gap + *width / 2.0 + *arm + 1 < *size / 2.0;
    if (!numbers) {
        out.problem = engine::Text::format(
            "%s: an odd size, odd width and an arm and gap inside the picture with room for the "
            "outline",
            path);
        return out;
    }
    const Json& colours = (*file)["colours"];
    Color outline;
    if (!FrameTheme::parse_colour(colours["outline"].as_string(), outline)) {
        out.problem = engine::Text::format("%s has no outline colour", path);
        return out;
    }
    // A fault in the second kind returns with the first one's picture and runes already filled in,
    // so callers must go by `problem`. An id listed under both kinds ends as HEALING, the later
    // one.
    for (const auto& [kind, name] : KIND_NAMES) {
        Color colour;
        const Json& runes = (*file)["runes"][name];
        if (!FrameTheme::parse_colour(colours[name].as_string(), colour) || !runes.is_array()) {
            out.problem = engine::Text::format("%s has no %s colour or runes", path, name);
            return out;
        }
        (kind == Kind::ATTACK ? out._attack : out._healing) =
            cross(*size, *arm, *gap, *width, colour, outline);
        for (const Json& id : runes.elements())
            if (id.is_number() && id.is_whole()) out._runes[int(id.as_int())] = kind;
    }
    // The same middle px that cross draws around: 15 for a size of 31.
    out.hotspot = {float(*size / 2), float(*size / 2)};
    return out;
}

AimCursor::Kind AimCursor::kind_of_item(int item_id) const {
    auto it = _runes.find(item_id);
    return it == _runes.end() ? Kind::OTHER : it->second;
}

AimCursor::Kind AimCursor::kind_of_spell(std::string_view group) {
    for (const auto& [kind, name] : KIND_NAMES)
        if (group == name) return kind;
    return Kind::OTHER;
}

// The reference points into this cursor and is valid only as long as the cursor lives.
const Image& AimCursor::picture(Kind kind) const {
    switch (kind) {
        case Kind::ATTACK:
            return _attack;
        case Kind::HEALING:
            return _healing;
        default:
            return _none;
    }
}
