/*
 * Loads the look of the minimap terrains from JSON into a palette and a shader material, and turns
 * map blocks into textures whose texels are raw tile entries, not colours. load_from makes the
 * shader and material last, so a style with a problem has no material. picture_of compares the
 * revisions of nine blocks and, on a change, has tiles_image build new pixels to upload. Both
 * halves meet in the shader, which takes the terrain number from green and uses it as palette row
 * and index into kinds.
 */
#include "presentation/ui/tabs/minimap_pictures.h"

#include <algorithm>
#include <cmath>

#include "engine/json.h"
#include "engine/text.h"
#include "presentation/frame_theme.h"

using engine::Color;
using engine::Image;
using engine::Json;

// The terrain shader: each block picture texel is one tile's raw entry. A tile is cut into
// `art` x `art` art px; each art px takes one of the terrain's four tones from a fixed hash, a
// raised, filled or tree terrain is lit on the edges it shares with other terrain above and to
// its left and darkened on those below and to its right, water is shaded along its shores, and
// tiles below and to the right of raised terrain fall in its shadow.
const char* const MinimapStyle::SHADER_BODY = R"(
uniform sampler2D palette;
uniform int kinds[32];
uniform float art;
uniform float shadow;
uniform float shore_shade;
uniform vec4 unseen;

int terrain_at(ivec2 c) {
    ivec2 size = ivec2(u_texture_size);
    c = clamp(c, ivec2(0), size - 1);
    int t = int(texelFetch(u_texture, c, 0).g * 255.0 + 0.5);
    return t >= 32 ? 255 : t;
}
vec4 tone(int t, int column) { return texelFetch(palette, ivec2(column, t), 0); }
float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }

void main() {
    vec2 texel = v_uv * u_texture_size;
    ivec2 cell = ivec2(floor(texel));
    int t = terrain_at(cell);
    if (t == 255) { frag_color = vec4(unseen.rgb * unseen.a, unseen.a) * v_color.a; return; }
    vec2 sub = floor(fract(texel) * art);
    float a = max(art, 1.0);
    int kind = kinds[t];
    float h = hash(vec2(cell) * a + sub);
    int column = kind == 1 ? (h < 0.55 ? 1 : (h < 0.85 ? 2 : (h < 0.95 ? 0 : 3)))
               : kind == 2 ? (h < 0.6 ? 1 : 2) : (h < 0.5 ? 1 : 2);
    vec4 colour = tone(t, column);
    bool first_x = sub.x < 0.5, first_y = sub.y < 0.5;
    bool last_x = sub.x > a - 1.5, last_y = sub.y > a - 1.5;
    if (kind >= 3) {
        if ((first_y && terrain_at(cell + ivec2(0, -1)) != t) ||
            (first_x && terrain_at(cell + ivec2(-1, 0)) != t)) colour = tone(t, 4);
        else if ((last_y && terrain_at(cell + ivec2(0, 1)) != t) ||
                 (last_x && terrain_at(cell + ivec2(1, 0)) != t)) colour = tone(t, 5);
    } else {
        if (kind == 2) {
            bool shore = terrain_at(cell + ivec2(0, -1)) != t || terrain_at(cell + ivec2(-1, 0)) != t ||
                         terrain_at(cell + ivec2(0, 1)) != t || terrain_at(cell + ivec2(1, 0)) != t;
            if (shore) colour.rgb *= 1.0 - shore_shade;
        }
        int above = terrain_at(cell + ivec2(-1, -1));
        if (above != 255 && kinds[above] >= 3) colour.rgb *= 1.0 - shadow;
    }
    frag_color = vec4(colour.rgb, 1.0) * v_color.a;
}
)";

namespace {

// Takes colours with or without the leading '#': "a0b0c0" and "#a0b0c0" reach parse_colour as the
// same text. An empty string goes on without a prefix, for parse_colour to judge.
bool colour_text(const Json& value, Color& out) {
    if (!value.is_string()) return false;
    std::string text = value.as_string();
    if (!text.empty() && text[0] != '#') text = "#" + text;
    return FrameTheme::parse_colour(text, out);
}

}  // namespace

// The result is never null: failure shows as a filled problem and a null material. An early return
// can leave palette, kinds and fills partly filled, so test one of those two before using them.
std::unique_ptr<MinimapStyle> MinimapStyle::load_from(const engine::Paths& paths,
                                                      std::string_view path,
                                                      std::string_view terrain_path) {
    auto style = std::make_unique<MinimapStyle>();
    const std::vector<std::string> names = MinimapTerrain::names(paths, terrain_path);
    // Terrain numbers start at 1 and must stay below 32, the length of the shader's kinds array
    // and the height of the palette, so at most 31 names fit.
    if (names.empty() || names.size() >= size_t(TERRAINS)) {
        style->problem = engine::Text::format("%s does not list 1 to %d terrains", terrain_path,
                                              TERRAINS - 1);
        return style;
    }
    std::string reason;
    std::optional<Json> parsed = Json::load_file(paths.data(path), &reason);
    if (!parsed || !parsed->is_object() || !(*parsed)["format"].is_number() ||
        (*parsed)["format"].as_real() != FORMAT_VERSION || !(*parsed)["terrains"].is_object()) {
        style->problem = engine::Text::format("%s is not minimap style format %d", path,
                                              FORMAT_VERSION);
        return style;
    }
    const Json& file = *parsed;
    style->palette = Image::make(COLUMNS, TERRAINS);
    for (size_t i = 0; i < names.size(); ++i) {
        // names[0] becomes terrain 1 and names[30] terrain 31; number 0 belongs to no name, and
        // kinds[0] keeps its initial 0.
        const int number = int(i) + 1;
        const Json* look = file["terrains"].find(names[i]);
        const std::string kind = look && look->is_object() ? (*look)["kind"].as_string() : "";
        const auto named = std::find(KINDS.begin(), KINDS.end(), kind);
        const Json& tones = look ? (*look)["tones"] : Json();
        Color colours[COLUMNS];
        // FILL is not in KINDS and needs its own test. A missing look leaves kind empty, which
        // matches neither, and the tone loop is then skipped.
        bool sound = look && look->is_object() && (named != KINDS.end() || kind == FILL) &&
                     tones.is_array() && tones.size() == size_t(TONES);
        for (int t = 0; sound && t < TONES; ++t) sound = colour_text(tones.at(size_t(t)), colours[t]);
        if (sound) {
            // The edges default to the end tones, light to tone 3 and dark to tone 0, so a look
            // names them only to override that.
            colours[LIGHT] = colours[TONES - 1];
            colours[DARK] = colours[0];
            if (look->has("light")) sound = colour_text((*look)["light"], colours[LIGHT]);
            if (sound && look->has("dark")) sound = colour_text((*look)["dark"], colours[DARK]);
        }
        if (!sound) {
            style->problem = engine::Text::format(
                "the minimap style has no look of %d tones for '%s'", TONES, names[i]);
            return style;
        }
        if (kind == FILL) style->fills.insert(number);
        // The index in KINDS is the number the shader tests (1 flat, 2 water, 3 and up with lit
        // edges), so reordering KINDS changes the drawing. A fill terrain is drawn as raised, 3,
        // and differs only by its entry in fills.
        style->kinds[size_t(number)] = kind == FILL ? 3 : int(named - KINDS.begin());
        for (int c = 0; c < COLUMNS; ++c) style->palette.set_pixel(c, number, colours[c]);
    }
    style->art_per_tile = int(std::max<int64_t>(1, file["art_per_tile"].as_int()));
    style->shadow = float(file["shadow"].as_real());
    style->shore_shade = float(file["shore_shade"].as_real());
    if (!colour_text(file["unseen"], style->unseen)) {
        style->problem = engine::Text::format("%s has no unseen colour", path);
        return style;
    }
    // Built after the last check. Members are destroyed in reverse order of declaration, so the
    // material goes before the shader and palette texture it was given.
    style->_shader = std::make_unique<engine::Shader>("minimap terrain", SHADER_BODY);
    style->_palette = engine::Texture::from_image(style->palette);
    style->_material = std::make_unique<engine::Material>(*style->_shader);
    engine::Material& m = *style->_material;
    m.set("palette", *style->_palette, engine::TextureFilter::NEAREST);
    m.set_ints("kinds", style->kinds, 1);
    m.set("art", float(style->art_per_tile));
    m.set("shadow", style->shadow);
    m.set("shore_shade", style->shore_shade);
    m.set("unseen", style->unseen);
    return style;
}

// With art_per_tile 16, a scale of 0.5 cuts to 0 and is raised to 1, 8 stays 8, and 32 is held at
// 16. The inner max keeps the upper bound from falling below the lower, which std::clamp forbids.
int MinimapStyle::art_at(double scale) const {
    return std::clamp(int(scale), 1, std::max(1, art_per_tile));
}

Image MinimapPictures::tiles_image(const Minimap& minimap, const Position& corner,
                                   const std::set<int>& fills) {
    const int n = Minimap::BLOCK_SIZE;
    Image picture = Image::make(SIDE, SIDE, engine::PixelFormat::RGBA8, UNSEEN);
    for (int by = -1; by <= 1; ++by)
        for (int bx = -1; bx <= 1; ++bx) {
            const Minimap::Block* block =
                minimap.block_at({corner.x + bx * n, corner.y + by * n, corner.z});
            // The pixels of an absent block keep UNSEEN from the initial fill.
            if (!block) continue;
            // The part of this block within the apron: rows and columns in block coordinates.
            const int x0 = bx < 0 ? n - APRON : 0, x1 = bx > 0 ? APRON : n;
            // The upper neighbour gives its rows 60 to 63, which land at pixels 0 to 3; the block
            // itself fills 4 to 67, and the lower neighbour's rows 0 to 3 land at 68 to 71.
            // Columns work the same way.
            const int y0 = by < 0 ? n - APRON : 0, y1 = by > 0 ? APRON : n;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const uint8_t* e = &block->tiles[size_t((y * n + x) * Minimap::TILE_BYTES)];
                    const uint8_t terrain = e[1] >= MinimapStyle::TERRAINS ? Minimap::NULL_TERRAIN : e[1];
                    picture.set_pixel(APRON + bx * n + x, APRON + by * n + y, {e[0], terrain, e[2], 255});
                }
        }
    if (fills.empty()) return picture;
    const Image before = picture;
    auto terrain = [&](int x, int y) { return int(before.pixel(x, y).g); };
    for (int y = 0; y < SIDE; ++y)
        for (int x = 0; x < SIDE; ++x) {
            // A fill tile stays only if one of its eight neighbours is a known terrain outside
            // fills. A solid mass thus shows as a rim one tile deep, and its inside reads as
            // unseen.
            if (!fills.count(terrain(x, y))) continue;
            bool beside_other = false;
            for (int dy = -1; dy <= 1 && !beside_other; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // Tiles on the picture's outer ring are judged by fewer neighbours. That does
                    // not reach the block: its first tile, at 4, makes the shader look at 3, which
                    // was judged from 2 to 4. An apron under 2 would break this.
                    if ((dx == 0 && dy == 0) || x + dx < 0 || y + dy < 0 || x + dx >= SIDE ||
                        y + dy >= SIDE)
                        continue;
                    const int t = terrain(x + dx, y + dy);
                    if (t != Minimap::NULL_TERRAIN && !fills.count(t)) {
                        beside_other = true;
                        break;
                    }
                }
            if (!beside_other) picture.set_pixel(x, y, UNSEEN);
        }
    return picture;
}

// A neighbour's change rebuilds this picture too, because its border tiles lie in the apron.
// style.fills is not part of the comparison, so it must be final before the first picture is
// built.
engine::Texture* MinimapPictures::picture_of(const Position& corner) {
    const Minimap::Block* centre = _minimap.block_at(corner);
    if (!centre || !centre->was_seen) return nullptr;
    std::array<int64_t, 9> revisions{};
    const int n = Minimap::BLOCK_SIZE;
    int i = 0;
    for (int by = -1; by <= 1; ++by)
        for (int bx = -1; bx <= 1; ++bx) {
            const Minimap::Block* b = _minimap.block_at({corner.x + bx * n, corner.y + by * n, corner.z});
            // -1 marks an absent block. The fixed loop order keeps each neighbour at the same
            // index, so the arrays can be compared whole.
            revisions[size_t(i++)] = b ? b->revision : -1;
        }
    auto found = _kept.find(corner);
    if (found != _kept.end() && found->second.revisions == revisions) return found->second.texture.get();
    Kept& kept = _kept[corner];
    kept.revisions = revisions;
    Image picture = tiles_image(_minimap, corner, style.fills);
    if (kept.texture) kept.texture->replace(std::move(picture));  // callers' pointers stay good
    else kept.texture = engine::Texture::from_image(std::move(picture));
    ++_built;
    return kept.texture.get();
}
