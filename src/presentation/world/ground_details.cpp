/*
 * Turns ground content into textures, vertex lists and shader values. The two wind materials take
 * their scale through view, report their fastest tip through tip_speed, and SwayClock turns that
 * speed into a time step for the times handed to tick. Before the first view the scale is zero, so
 * the speed is zero and the step is the longest one. Vertex colours carry wind data instead of
 * tint, so the code that fills them and the shader that reads them must change together. For
 * footprints, track tells which tile was left, step stamps it into the ring, and live and draw
 * read the ring without changing it.
 */
#include "presentation/world/ground_details.h"

#include <algorithm>
#include <cmath>

#include "engine/resize.h"

// ---- floor pictures ----

std::pair<engine::Vec2, engine::RectF> FloorPictures::fit(int width, int height, int density) {
    // Shrinks to fit a square and never enlarges; one factor for both sides keeps the proportions.
    // A 64 x 32 picture at density 1 becomes 32 x 16 px and lies at (0, 8) in the tile; at density
    // 2 it keeps 64 x 32 px but covers the same 32 x 16 world px.
    const auto shrunk = [width, height](double side) -> engine::Vec2 {
        double w = width, h = height;
        if (w > side || h > side) {
            const double factor = std::min(side / w, side / h);
            // A very thin picture would round to no pixels: 200 x 2 shrunk to 32 gives a height of
            // 0.32, which is held at 1.
            w = std::max(std::round(w * factor), 1.0);
            h = std::max(std::round(h * factor), 1.0);
        }
        return {float(w), float(h)};
    };
    // The picture keeps up to a tile's worth of px at the density; in the world it covers what
    // it covers at one px a world px, at most a tile, so a higher density only sharpens it.
    const engine::Vec2 px = shrunk(double(TILE) * std::max(density, 1));
    // Density plays no part here, so the place in the world stays the same when the sharpness
    // changes.
    const engine::Vec2 world = shrunk(double(TILE));
    return {px, {(TILE - world.x) / 2, (TILE - world.y) / 2, world.x, world.y}};
}

// Gives nothing when the item has no picture or an empty one. The texture in the result belongs to
// the _fitted map, so callers must not keep it beyond this object.
std::optional<FloorPictures::Placed> FloorPictures::placed(int item_type, int64_t count,
                                                           int64_t now_msec, int density) {
    const engine::Image* picture = _pictures.picture_of(item_type, count, now_msec);
    if (!picture || picture->empty()) return std::nullopt;
    // The picture's address stands for its content, so each picture is resized once per density
    // and found again on later frames.
    const auto key = std::make_pair(picture, density);
    auto it = _fitted.find(key);
    if (it == _fitted.end()) {
        const auto [px, rect] = fit(picture->width(), picture->height(), density);
        // A picture that already fits is copied as it is, which spares it the blur of a
        // resampling.
        engine::Image image = int(px.x) == picture->width() && int(px.y) == picture->height()
                                  ? *picture
                                  : engine::Resize::lanczos3(*picture, int(px.x), int(px.y));
        it = _fitted.emplace(key, std::make_pair(engine::Texture::from_image(std::move(image)), rect))
                 .first;
    }
    return Placed{it->second.first.get(), it->second.second};
}

// ---- the wind's clock ----

int64_t SwayClock::step_msec(double px_per_second) {
    // Written as a negated test so that a NaN speed also takes the longest step, not just zero and
    // negative speeds.
    if (!(px_per_second > 0)) return LONGEST_STEP_MSEC;
    const double step = STEP_PX * 1000.0 / px_per_second;
    // The cap of 1e9 comes before the cast, because a tiny speed gives a step too large for an
    // integer. At 10 px a second the step is 0.5 * 1000 / 10 = 50 ms.
    return std::clamp(int64_t(std::min(step, 1e9)), int64_t(1), LONGEST_STEP_MSEC);
}

// Rounds down for negative times as well, where plain division would round towards zero: -5 with a
// step of 50 gives -50, not 0. Without this the step around zero would last twice as long.
int64_t SwayClock::shown_msec(int64_t now_msec, int64_t step_msec) {
    step_msec = std::max(step_msec, int64_t(1));
    const int64_t q = now_msec / step_msec - (now_msec % step_msec < 0 ? 1 : 0);
    return q * step_msec;
}

// Rounds down, never up, so the tips still move no further than the step allowed: 50 on a grid of
// 16 becomes 48, while 10 on that grid stays 10.
int64_t SwayClock::on_grid(int64_t step_msec, int64_t grid_msec) {
    if (grid_msec <= 0 || step_msec <= grid_msec) return step_msec;
    return step_msec / grid_msec * grid_msec;
}

// ---- ground tufts ----

namespace {

// The tufts' wind (TUFT_VERTEX) changes by at most 0.7 * 1.7 + 0.3 * 2.9 a second; a tip moves
// that many times its row's sway.
constexpr double TUFT_WIND_RATE = 0.7 * 1.7 + 0.3 * 2.9;

// The tufts lean with the wind, their tips most, each place a little out of step with the next;
// within a row's reach of a foot they bend away from it and bow a little.
constexpr const char* TUFT_VERTEX = R"(
uniform float seconds;
uniform vec2 world_scale;
uniform vec2 world_offset;
uniform float sway_px[8];
uniform float bend_px[8];
uniform float bend_reach_tiles[8];
uniform vec2 cell_px;
uniform vec2 figures[16];
uniform int figure_count;
void main() {
    vec2 scale = max(world_scale, vec2(0.0001));
    vec2 world = a_pos / scale + world_offset;
    float tip = a_color.r;
    int row = clamp(int(a_color.b * 255.0 + 0.5), 0, 7);
    vec2 foot = world + vec2((0.5 - a_color.g) * cell_px.x, tip * cell_px.y);
    float phase = (foot.x * 0.045 + foot.y * 0.028) * 6.2831853;
    float wind = 0.7 * sin(seconds * 1.7 + phase) + 0.3 * sin(seconds * 2.9 + phase * 1.7);
    vec2 shift = vec2(wind * sway_px[row], 0.0);
    float reach = bend_reach_tiles[row] * 32.0;
    for (int i = 0; i < 16; i++) {
        if (i >= figure_count) break;
        vec2 away = foot - figures[i];
        float near = reach > 0.0 ? 1.0 - length(away) / reach : 0.0;
        if (near <= 0.0) continue;
        float side = away.x >= 0.0 ? 1.0 : -1.0;
        shift += vec2(side * bend_px[row] * near, bend_px[row] * near * 0.35);
    }
    world += shift * tip;
    vec2 pos = (world - world_offset) * scale;
    gl_Position = canvas_position(pos);
    v_uv = a_uv;
    v_color = vec4(1.0, 1.0, 1.0, a_color.a);
    v_pos = pos;
}
)";

// Used by both wind materials. Only the alpha of the vertex colour counts here, since the vertex
// shaders have already used up red, green and blue as wind data and pass on white.
constexpr const char* TUFT_FRAGMENT = R"(
void main() {
    frag_color = canvas_texel(v_uv) * v_color.a;
}
)";

}  // namespace

// A tuft's material row is its cell row in the cover's picture. Rows without an entry keep zeros
// and stand still, and rows from the ninth on are not read.
GroundTufts::GroundTufts(const WorldCover& cover)
    : _cover(cover), _shader(std::string(SHADER), TUFT_FRAGMENT, TUFT_VERTEX), _material(_shader) {
    std::array<float, MAX_ROWS> sway{}, bend{}, reach{};
    for (size_t row = 0; row < size_t(MAX_ROWS) && row < cover.growing.size(); row++) {
        if (const WorldCover::Tufts* t = cover.growing[row].get()) {
            sway[row] = t->sway_px;
            // Absolute values, because a row may lean against the wind with a negative sway and
            // still needs the same room and time step.
            _largest_sway = std::max(_largest_sway, std::abs(t->sway_px));
            _largest_bend = std::max(_largest_bend, std::abs(t->bend_px));
            bend[row] = t->bend_px;
            reach[row] = t->bend_reach_tiles;
        }
    }
    _material.set_floats("sway_px", sway, 1);
    _material.set_floats("bend_px", bend, 1);
    _material.set_floats("bend_reach_tiles", reach, 1);
    _material.set("cell_px", engine::Vec2{float(cover.tuft_cell.first), float(cover.tuft_cell.second)});
    _material.set("figure_count", int32_t(0));
    _material.set("world_scale", engine::Vec2{1, 1});
    _material.set("world_offset", engine::Vec2{0, 0});
    _material.set("seconds", 0.0f);
}

// Relies on the caller's order, nearest first, since whatever comes after the sixteenth is
// dropped. When the kept feet are unchanged it returns before touching the material.
void GroundTufts::follow(const std::vector<engine::Vec2>& feet) {
    const size_t n = std::min(feet.size(), size_t(MAX_FIGURES));
    if (n == _followed.size() && std::equal(feet.begin(), feet.begin() + long(n), _followed.begin()))
        return;
    _followed.assign(feet.begin(), feet.begin() + long(n));
    // Unused slots stay zero; the shader stops at figure_count and so does not bend tufts around
    // the world's origin.
    std::array<float, 2 * MAX_FIGURES> points{};
    for (size_t i = 0; i < n; i++) {
        points[2 * i] = _followed[i].x;
        points[2 * i + 1] = _followed[i].y;
    }
    _material.set_floats("figures", points, 2);
    _material.set("figure_count", int32_t(n));
    // The number of figures enters the reach, so it has to be worked out again after each change.
    reach();
}

// The stored scale starts at zero, so the first real mapping counts as a change and sets the
// vertex reach, even if it equals the material's defaults.
void GroundTufts::view(engine::Vec2 scale, engine::Vec2 offset) {
    if (scale == _scale && offset == _offset) return;
    _scale = scale;
    _offset = offset;
    _material.set("world_scale", scale);
    _material.set("world_offset", offset);
    reach();
}

// A tip moves at most its row's sway with the wind and a bend for each figure it follows.
void GroundTufts::reach() {
    // Bends from several figures can add up, so the largest one is counted once per figure: sway
    // 2, bend 3 and four figures give 14 world px, or 28 target px at scale 2.
    const float most = _largest_sway + _largest_bend * float(_followed.size());
    _material.vertex_reach = most * std::max(std::abs(_scale.x), std::abs(_scale.y));
}

void GroundTufts::tick(int64_t now_msec) {
    // Seconds within a long loop, so the wind keeps its precision in a float.
    _material.set("seconds", float(double(now_msec % 3600000) / 1000.0));
}

// Only the horizontal scale counts, as the wind pushes sideways. The bend is left out because it
// depends on the feet and not on time. The rate is 2.06, so a sway of 2 at scale 2 gives 8.24 px a
// second and a clock step of 60 ms.
double GroundTufts::tip_speed() const {
    return TUFT_WIND_RATE * double(_largest_sway) * std::abs(double(_scale.x));
}

void GroundTufts::add(engine::CanvasItem& item, const std::vector<float>& tufts) const {
    const engine::Texture* texture = _cover.tuft_texture.get();
    // The texture's size is a divisor below, so an empty texture has to be turned away here.
    if (tufts.empty() || !texture || texture->width() <= 0 || texture->height() <= 0) return;
    const float w = float(_cover.tuft_cell.first), h = float(_cover.tuft_cell.second);
    const float tw = float(texture->width()), th = float(texture->height());
    std::vector<engine::Vertex2D> vertices;
    std::vector<uint32_t> indices;
    const size_t stride = size_t(WorldCover::TUFT_STRIDE);
    vertices.reserve(tufts.size() / stride * 4);
    indices.reserve(tufts.size() / stride * 6);
    // A group of floats cut short at the end of the list is ignored.
    for (size_t i = 0; i + stride <= tufts.size(); i += stride) {
        // The foot is the middle of the cell's bottom edge. The shader works back to that point
        // from every corner by the red and green values, so all four corners share one wind phase
        // and one bend and the tuft does not tear.
        const float x = tufts[i] - w / 2, y = tufts[i + 1] - h;
        const float u0 = tufts[i + 2] * w / tw, v0 = tufts[i + 3] * h / th;
        const float u1 = u0 + w / tw, v1 = v0 + h / th;
        // The row travels as a plain byte and the shader multiplies by 255 to get it back; there
        // it is held to 0..7, the size of the row arrays.
        const uint8_t row = uint8_t(std::clamp(tufts[i + 3], 0.0f, ROW_SCALE));
        const uint32_t base = uint32_t(vertices.size());
        // The corners run clockwise from the top left. Red is 255 on the upper two, which move in
        // full, and 0 on the lower two, which stay planted.
        vertices.push_back({x, y, u0, v0, {255, 0, row, 255}});
        vertices.push_back({x + w, y, u1, v0, {255, 255, row, 255}});
        vertices.push_back({x + w, y + h, u1, v1, {0, 255, row, 255}});
        vertices.push_back({x, y + h, u0, v1, {0, 0, row, 255}});
        // Indices count from this tuft's first vertex: the second tuft has base 4 and gives 4, 5,
        // 6, 4, 6, 7.
        for (uint32_t k : QUAD_INDICES) indices.push_back(base + k);
    }
    item.triangles(texture, vertices, indices);
}

// ---- swaying pieces ----

namespace {

// The pieces' lean (SWAY_VERTEX) changes by at most 0.75 * 1.3 + 0.25 * 2.3 a second.
constexpr double PIECE_WIND_RATE = 0.75 * 1.3 + 0.25 * 2.3;

// The second wave takes the phase a whole two times, so phases 0 and 1 give the same lean and
// there is no seam where the green byte wraps. The two weights add up to 1, so a point never leans
// further than its sway.
constexpr const char* SWAY_VERTEX = R"(
uniform float seconds;
uniform vec2 world_scale;
void main() {
    float share = a_color.r;
    float wave = a_color.g * 6.2831853;
    float sway = a_color.b * 8.0;
    float lean = 0.75 * sin(seconds * 1.3 + wave) + 0.25 * sin(seconds * 2.3 + wave * 2.0);
    vec2 pos = a_pos + vec2(lean * sway * share * world_scale.x, 0.0);
    gl_Position = canvas_position(pos);
    v_uv = a_uv;
    v_color = vec4(1.0, 1.0, 1.0, a_color.a);
    v_pos = pos;
}
)";

}  // namespace

WorldSway::WorldSway() : _shader(std::string(SHADER), TUFT_FRAGMENT, SWAY_VERTEX), _material(_shader) {
    _material.set("world_scale", engine::Vec2{1, 1});
    _material.set("seconds", 0.0f);
}

// The phase comes from the piece's foot, not from each point, so the whole piece leans as one and
// neighbours follow a little out of step.
std::vector<engine::Color> WorldSway::colours_of(const WorldPiece& piece, engine::Vec2 corner) {
    const double two_pi = 2 * 3.14159265358979323846;
    const engine::Vec2 foot = {corner.x + piece.foot.x, corner.y + piece.foot.y};
    const double wave =
        std::fmod(double(foot.x) * WIND_WAVE.x + double(foot.y) * WIND_WAVE.y, two_pi);
    // fmod keeps the sign, so a foot at negative coordinates gets one turn added. A foot at (100,
    // 50) gives 4.5 + 1.4 = 5.9 radians, 0.939 of a turn, byte 239.
    const double share_of_turn = (wave < 0 ? wave + two_pi : wave) / two_pi;
    const auto byte = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    std::vector<engine::Color> out;
    out.reserve(piece.points.size());
    for (size_t i = 0; i < piece.points.size(); i++) {
        // A point without a height counts as part of the foot and does not move.
        const double height = i < piece.heights.size() ? piece.heights[i] : 0.0;
        // A sway of 2 px is stored as 64, and anything above 8 px is held at 255.
        out.push_back({byte(height), byte(share_of_turn), byte(piece.sway_px / SWAY_SCALE), 255});
    }
    return out;
}

void WorldSway::view(engine::Vec2 scale) {
    if (scale == _scale) return;
    _scale = scale;
    _material.set("world_scale", scale);
    _material.vertex_reach = _largest_sway * std::abs(scale.x);
}

void WorldSway::tick(int64_t now_msec) {
    _material.set("seconds", float(double(now_msec % 3600000) / 1000.0));
}

void WorldSway::holds(float sway_px) {
    // The shader reads the sway from a colour byte of sway / SWAY_SCALE.
    _largest_sway = std::max(_largest_sway, std::clamp(sway_px, 0.0f, SWAY_SCALE));
    // Both this method and view set the reach, so they may be called in either order.
    _material.vertex_reach = _largest_sway * std::abs(_scale.x);
}

// The rate is 1.55, so a sway of 8 px at scale 1 moves at most 12.4 px a second, which makes a
// clock step of 40 ms.
double WorldSway::tip_speed() const {
    return PIECE_WIND_RATE * double(_largest_sway) * std::abs(double(_scale.x));
}

// ---- footprints ----

Position Footprints::track(uint32_t creature_id, const Position& position) {
    // Returns the tile just left when the creature moved to one of the eight neighbours on the
    // same floor, otherwise NO_STEP. From (10, 10) to (11, 11) it returns (10, 10); a jump on to
    // (13, 11) returns NO_STEP.
    auto it = _last.find(creature_id);
    if (it == _last.end()) {
        _last[creature_id] = position;
        return NO_STEP;
    }
    const Position before = it->second;
    // Stored before the checks, so after a jump or a change of floor the next step is measured
    // from the landing place.
    it->second = position;
    if (before == position || before.z != position.z || std::abs(before.x - position.x) > 1 ||
        std::abs(before.y - position.y) > 1) {
        return NO_STEP;
    }
    return before;
}

// Drops the memory of creatures not in the list; one that comes back counts as newly seen and
// starts on its left foot. Prints already in the ring stay and fade out by themselves.
void Footprints::keep_only(const std::vector<uint32_t>& kept) {
    for (auto it = _last.begin(); it != _last.end();) {
        it = std::find(kept.begin(), kept.end(), it->first) == kept.end() ? _last.erase(it) : ++it;
    }
    for (auto it = _foot.begin(); it != _foot.end();) {
        it = std::find(kept.begin(), kept.end(), it->first) == kept.end() ? _foot.erase(it) : ++it;
    }
}

void Footprints::step(uint32_t creature_id, const Position& tile, const Position& to,
                      int ground_id, int64_t now) {
    const WorldCover::Prints* prints = _cover.prints_of(ground_id);
    // Leaving here keeps the foot as it was, and it keeps zero seconds out of the ring, which
    // opacity_of divides by.
    if (!prints || prints->seconds <= 0) return;
    int& foot = _foot.try_emplace(creature_id, LEFT).first->second;
    Stamp s;
    s.tile = tile;
    s.towards_x = std::clamp(to.x - tile.x, -1, 1);
    s.towards_y = std::clamp(to.y - tile.y, -1, 1);
    s.foot = foot;
    s.row = prints->row;
    s.seconds = prints->seconds;
    s.since = now;
    // The foot is a reference into the map, so this switches it for the creature's next print.
    foot = foot == LEFT ? RIGHT : LEFT;
    if (_ring.size() < size_t(RING)) {
        _ring.push_back(s);
    } else {
        _ring[_next] = s;
    }
    // Advances while the ring still fills too, so after the 96th print it is back at 0, the oldest
    // entry and the next to be overwritten.
    _next = (_next + 1) % size_t(RING);
}

// Fades in a straight line: a print of 4 seconds is at 0.75 after one second. A time before the
// stamp gives full opacity.
double Footprints::opacity_of(const Stamp& stamp, int64_t now) {
    return std::clamp(1.0 - double(now - stamp.since) / (stamp.seconds * 1000.0), 0.0, 1.0);
}

engine::Vec2 Footprints::offset_of(const Stamp& stamp) {
    const double len = std::hypot(double(stamp.towards_x), double(stamp.towards_y));
    if (len <= 0) return {0, 0};
    // Brought to length 1, so a diagonal step puts the print as far from the middle line as a
    // straight one. Going north, (0, -1), the left foot lands at (-3, 0), to the west.
    const double gx = stamp.towards_x / len, gy = stamp.towards_y / len;
    const double side = stamp.foot == LEFT ? SIDE_PX : -SIDE_PX;  // left is (g y, -g x)
    return {float(gy * side), float(-gx * side)};
}

// The clockwise turn from north with y pointing down: north gives 0, east a quarter turn, south a
// half. The picture's prints therefore have to point up.
double Footprints::angle_of(const Stamp& stamp) {
    return std::atan2(double(stamp.towards_x), double(-stamp.towards_y));
}

std::vector<Footprints::Stamp> Footprints::live(int64_t now) const {
    std::vector<Stamp> out;
    const size_t n = _ring.size();
    // Starts at the oldest print, so the list runs in the order of stepping and newer prints are
    // drawn over older ones.
    const size_t first = n < size_t(RING) ? 0 : _next;
    for (size_t i = 0; i < n; i++) {
        const Stamp& s = _ring[(first + i) % n];
        // Each one is tested, because grounds differ in how long prints last and a newer print may
        // be gone before an older one.
        if (opacity_of(s, now) > 0) out.push_back(s);
    }
    return out;
}

// Returns whether anything was drawn. origin_of has to give a tile's corner in the item's own
// coordinates, at one unit a world px.
bool Footprints::draw(engine::CanvasItem& item, int z, int64_t now,
                      const std::function<engine::Vec2(const Position&)>& origin_of) const {
    const engine::Texture* picture = _cover.print_texture.get();
    if (!picture) return false;
    const float cw = float(_cover.print_cell.first), ch = float(_cover.print_cell.second);
    std::vector<engine::Vertex2D> v;
    std::vector<uint32_t> indices;
    for (const Stamp& s : live(now)) {
        if (s.tile.z != z) continue;
        const engine::Vec2 o = origin_of(s.tile);
        const engine::Vec2 off = offset_of(s);
        const engine::Vec2 c = {o.x + 16 + off.x, o.y + 16 + off.y};
        const double a = angle_of(s), ca = std::cos(a), sa = std::sin(a);
        // The age goes into the vertex colour, so prints of different ages share one triangle
        // list.
        const engine::Color colour = {255, 255, 255, uint8_t(std::lround(opacity_of(s, now) * 255))};
        const float u0 = s.foot * cw / float(picture->width()), v0 = s.row * ch / float(picture->height());
        const float u1 = u0 + cw / float(picture->width()), v1 = v0 + ch / float(picture->height());
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const float uv[4][2] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        const uint32_t base = uint32_t(v.size());
        for (int k = 0; k < 4; k++) {
            // Corners are measured from the cell's centre, so the print turns about its own
            // middle.
            const double x = (corners[k][0] - 0.5) * cw, y = (corners[k][1] - 0.5) * ch;
            v.push_back({float(c.x + x * ca - y * sa), float(c.y + x * sa + y * ca), uv[k][0],
                         uv[k][1], colour});
        }
        for (uint32_t i : QUAD_INDICES) indices.push_back(base + i);
    }
    if (v.empty()) return false;
    // Diagonal steps turn the cell by 45 degrees, off the texel grid, where linear filtering keeps
    // the edges smooth.
    item.triangles(picture, v, indices, engine::TextureFilter::LINEAR);
    return true;
}
