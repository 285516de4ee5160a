/*
 * Keeps a fixed array of slots in one 3D scene for the wall items the painter asks about, and
 * answers each request with the region of a picture to draw. wall_of claims, builds and poses a
 * slot on the first request, update poses the used slots again and asks for a redraw of those
 * whose shown value moved, and keep_only frees slots whose item has left the map. These paths
 * share _by_tile, which has to agree with the slots' used flags, and _rendering, without which no
 * single slot is redrawn. A call to appeared has to come before the first wall_of for a wall to be
 * seen rising. Sheet walls take no slot and are answered straight from the clock.
 */
#include "presentation/effects3d/field_wall_stage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <random>

#include "engine/display_video.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/mesh3d.h"
#include "model/world_map.h"
#include "presentation/effects3d/effect_meshes.h"
#include "presentation/effects3d/effect_particles.h"
#include "presentation/effects3d/effect_shaders.h"
#include "presentation/effects3d/effect_stage.h"
#include "presentation/world/video_camera.h"

using engine::Mat4;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

namespace {

// The force box: a see-through core that pulses, bright edges, runes climbing its faces and a
// glow on the ground about its foot (the ground square is told apart by its red vertex colour).
// The record's sizes, periods and colours (in linear light, turned once on the CPU) are
// constants of the source (see `record_constants`); only the slot's place, its clock, its pulse
// and its rise are uniforms.
const char* FORCE = R"(
uniform vec3 origin;
uniform float raised;
uniform float clock;
uniform float pulse;  // 0 to 1, from the clock on the CPU
void main() {
    vec3 p = v_world - origin;
    if (v_color.r > 0.5) {
        float d = max(abs(p.x), abs(p.z)) * (1.0 / (1.2 * half_width));
        float glow = ground.a * (1.0 - ramp(0.45, 1.0, d)) * (0.55 + 0.45 * pulse) * raised;
        float ring = ramp(0.08, 0.0, abs(d - 0.86)) * raised;
        float a = clamp(glow + ring * 0.6, 0.0, 1.0);
        if (a <= 0.003) discard;
        frag_color = finish(vec4(mix(ground.rgb, edge.rgb, ring), a));
        return;
    }
    float h = max(height * raised, 0.0001);
    float y = clamp(p.y / h, 0.0, 1.0);
    vec3 n = normalize(v_normal);
    bool top = abs(n.y) > 0.5;
    float u = abs(n.x) > 0.5 ? p.z : p.x;
    float side = abs(u) * (1.0 / half_width);
    float rim = top ? ramp(0.78, 1.0, max(abs(p.x), abs(p.z)) * (1.0 / half_width))
                    : max(ramp(0.8, 1.0, side), ramp(0.92, 1.0, y));
    float climb = fract(y * 3.0 - clock * (1.0 / max(runes_period, 0.001)));
    vec2 cell = vec2(fract(u * (1.5 / half_width) + 0.5), climb);
    float mark = step(abs(cell.x - 0.5), 0.13) * step(abs(cell.y - 0.5), 0.24);
    mark *= 1.0 - step(abs(cell.x - 0.5), 0.05) * step(abs(cell.y - 0.5), 0.1);
    mark *= top ? 0.0 : ramp(0.0, 0.15, y) * ramp(1.0, 0.8, y);
    vec3 rgb = core.rgb * (0.75 + 0.35 * pulse);
    float a = core.a * (0.32 + 0.18 * pulse) * (1.0 - 0.45 * y);
    rgb = mix(rgb, edge.rgb, rim);
    a = max(a, rim * edge.a * 0.9);
    rgb = mix(rgb, rune.rgb, mark);
    a = max(a, mark * rune.a * 0.85);
    frag_color = finish(vec4(rgb * 1.2, clamp(a, 0.0, 1.0)));
}
)";

// Thorny vines: bark toward a fresh tip along each vine (v_uv.y runs along it), lit, with a
// faint venom glow that throbs; instance custom: born, grows, sinks (seconds), share. The
// record's colours (in linear light) are constants of the source; the age is a uniform.
const char* VINES = R"(
uniform float age;
void main() {
    float along = clamp(v_uv.y, 0.0, 1.0);
    float share = v_instance_custom.w;
    vec3 albedo = mix(bark.rgb, tip.rgb, ramp(0.35, 1.0, along));
    albedo = mix(albedo, dry.rgb, 0.35 * fract(share * 7.31));
    vec3 rgb = lit(albedo, normalize(v_normal)) + albedo * 0.35;
    float throb = 0.5 + 0.5 * sin(age * 3.1 + share * 6.2831853);
    rgb += venom.rgb * venom_strength * (0.6 + 0.8 * throb) * along;
    frag_color = finish(vec4(rgb, 1.0));
}
)";

// A name the record does not hold gives opaque white, so a shader constant is defined in any case.
Vec4 color_of(const FieldWallArt::Wall& wall, const char* name) {
    const auto it = wall.colors.find(name);
    return it == wall.colors.end() ? Vec4{1, 1, 1, 1} : it->second.rgba();
}

// A wall colour in linear light, its alpha as it is.
Vec4 linear_color_of(const FieldWallArt::Wall& wall, const char* name) {
    const Vec4 c = color_of(wall, name);
    return {engine::srgb_to_linear(c.x), engine::srgb_to_linear(c.y), engine::srgb_to_linear(c.z),
            c.w};
}

// A real as a GLSL float literal.
std::string glsl_float(double v) {
    char text[40];
    // Nine significant digits are enough to bring a float back unchanged. GLSL has no literal for
    // infinity or NaN, so those are written as 0.
    std::snprintf(text, sizeof text, "%.9g", std::isfinite(v) ? v : 0.0);
    std::string out = text;
    // A whole number such as 3 prints as "3", an int in GLSL, and becomes "3.0". A form such as
    // "1e-05" is already a float literal and stays as it is.
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

// The GLSL constants of a wall record: its colours (linear light) and the named reals. The
// software GL reads each uniform at every pixel as a gather of its lanes, so what stays the same
// for every slot of a record is written into the shader instead.
std::string record_constants(const FieldWallArt::Wall& wall,
                             std::initializer_list<const char*> colors,
                             std::initializer_list<std::pair<const char*, double>> reals) {
    std::string out;
    // Each name serves twice, as the key into the record's colours and as the GLSL identifier, so
    // it has to match the spelling in the shader body.
    for (const char* name : colors) {
        const Vec4 c = linear_color_of(wall, name);
        out += std::string("const vec4 ") + name + " = vec4(" + glsl_float(c.x) + ", " +
               glsl_float(c.y) + ", " + glsl_float(c.z) + ", " + glsl_float(c.w) + ");\n";
    }
    for (const auto& [name, value] : reals)
        out += std::string("const float ") + name + " = " + glsl_float(value) + ";\n";
    return out;
}

// The shader of one source, made once for the run (records with like values share it).
engine::Shader& shader_of(const char* name, const std::string& source, bool transparent) {
    // Keyed by the whole source text, constants included, so two records differing in one colour
    // get two shaders. The name and the transparent flag count only on the call that makes the
    // shader. The reference returned stays valid as the map grows, since the map holds pointers.
    static std::map<std::string, std::unique_ptr<engine::Shader>> made;
    std::unique_ptr<engine::Shader>& s = made[source];
    if (!s) {
        s = std::make_unique<engine::Shader>(name, source);
        s->transparent = transparent;
    }
    return *s;
}

engine::Shader& force_shader(const FieldWallArt::Wall& wall) {
    using S = FieldWallStage;
    // The sizes are worked out as in _force_mesh and have to stay equal to it, because the shader
    // divides positions by half_width and height to find the edges. A box one tile wide has
    // half_width 1 * 32 * 0.01 / 2 = 0.16.
    const std::string constants =
        record_constants(wall, {"core", "edge", "rune", "ground"},
                         {{"half_width", wall.width_tiles * S::TILE * S::UNIT_PER_PX / 2},
                          {"height", wall.height_tiles * S::TILE * S::UNIT_PER_PX},
                          {"runes_period", wall.runes_msec / 1000.0}});
    // The body calls ramp, and GLSL wants a function declared before its use, so the order is
    // constants, ramp source, body.
    return shader_of("field_wall_force",
                     constants + std::string(EffectShaders::ramp_source()) + FORCE, true);
}

engine::Shader& vine_shader(const FieldWallArt::Wall& wall) {
    const std::string constants = record_constants(wall, {"bark", "tip", "venom", "dry"},
                                                   {{"venom_strength", FieldWallStage::VINE_GLOW}});
    return shader_of("field_wall_vines",
                     constants + std::string(EffectShaders::ramp_source()) + VINES, false);
}

// Appends a mesh's arrays turned by a matrix.
void append(engine::MeshArrays& into, const engine::MeshArrays& part, const Mat4& m) {
    // Taken before any vertex is added: the part's own indices count from 0 and are shifted by
    // this much.
    const uint32_t base = uint32_t(into.positions.size());
    for (size_t i = 0; i < part.positions.size(); i++) {
        const Vec3 p = part.positions[i];
        into.positions.push_back(m.point(p));
        // A part without normals or uvs gets an upward normal and a zero uv, so the arrays stay
        // equally long.
        const Vec3 n = i < part.normals.size() ? part.normals[i] : Vec3{0, 1, 0};
        // Turning a normal by the matrix itself holds only for rotation and even scaling, which is
        // what vine_mesh passes. An uneven scale would need the inverse transpose.
        into.normals.push_back(m.direction(n).normalized());
        into.uvs.push_back(i < part.uvs.size() ? part.uvs[i] : engine::Vec2{0, 0});
    }
    // A part without indices is a plain list of triangles, so its vertices are numbered in order.
    if (part.indices.empty()) {
        for (size_t i = 0; i < part.positions.size(); i++) into.indices.push_back(base + uint32_t(i));
    } else {
        for (uint32_t i : part.indices) into.indices.push_back(base + i);
    }
}

// The rotation that turns the up axis onto a unit direction.
Quat up_onto(Vec3 to) {
    const Vec3 up = {0, 1, 0};
    to = to.normalized();
    const Vec3 axis = engine::cross(up, to);
    const float s = axis.length();
    // A direction along the up axis leaves no axis to turn about, so nothing is turned. The
    // callers pass directions with a positive y, so straight down does not come up.
    if (s < 1e-6f) return Quat{};
    // The length of the cross product is the sine and the dot product the cosine, so atan2 gives
    // the angle without acos losing precision near zero.
    return Quat::axis_angle(axis * (1.0f / s), std::atan2(s, engine::dot(up, to)));
}

std::shared_ptr<engine::Mesh> vine_mesh() {
    // Built on the first call and shared by the vines of every slot. The differences between vines
    // come from their instance matrices, not from the mesh.
    static const std::shared_ptr<engine::Mesh> mesh = [] {
        using S = FieldWallStage;
        engine::MeshArrays all;
        const engine::MeshArrays stem =
            EffectMeshes::tube(EffectMeshes::BRANCH_FOOT, 0, EffectMeshes::BRANCH_POINT, S::STEM_DETAIL[0], S::STEM_DETAIL[1]);
        const engine::MeshArrays twig =
            EffectMeshes::tube(EffectMeshes::BRANCH_FOOT, 0, EffectMeshes::BRANCH_POINT, S::TWIG_DETAIL[0], S::TWIG_DETAIL[1]);
        const engine::MeshArrays thorn = EffectMeshes::tube(EffectMeshes::THORN_FOOT, EffectMeshes::THORN_BEND, 0,
                                                            S::THORN_DETAIL[0], S::THORN_DETAIL[1]);
        append(all, stem, Mat4::identity());
        const double rings = EffectMeshes::SPROUT_RINGS;
        for (size_t k = 0; k < S::THORN_RINGS.size(); k++) {
            for (int s = 0; s < 2; s++) {
                // Each ring is turned 60 * 1.618, about 97 degrees, from the one below, so thorns
                // do not line up along the stem. The s term adds half a turn, giving two opposite
                // thorns a ring, twelve in all.
                const double a = 2 * engine::PI * double(k) / 6 * 1.618 + engine::PI * s;
                const Vec3 to = {float(std::cos(a)), float(S::THORN_RISE), float(std::sin(a))};
                // The ring number over the ring count is a height as a share of the stem: ring 3
                // of 6 would sit at 0.5.
                append(all, thorn,
                       Mat4::trs({0, float(S::THORN_RINGS[k] / rings), 0}, up_onto(to),
                                 Vec3{1, 1, 1} * float(S::THORN_LENGTH)));
            }
        }
        for (size_t j = 0; j < S::TWIG_RINGS.size(); j++) {
            // The two twigs point to opposite sides, at 0.7 radians and at half a turn more.
            const double a = 2 * engine::PI * double(j) / 2 + 0.7;
            const Vec3 to = {float(S::TWIG_LEAN * std::cos(a)), 1, float(S::TWIG_LEAN * std::sin(a))};
            append(all, twig,
                   Mat4::trs({0, float(S::TWIG_RINGS[j] / rings), 0}, up_onto(to), Vec3{1, 1, 1} * float(S::TWIG_LENGTH)));
        }
        engine::MeshBuilder::weld(all);
        return engine::MeshBuilder::mesh_of(std::move(all));
    }();
    return mesh;
}

// Reals in [0, 1) from a seeded generator, the same on every platform.
class Draws {
public:
    explicit Draws(uint32_t seed) : _mt(seed) {}
    // Drops 5 of the 32 bits and divides the remaining 27 by 2^27, so the result stays below 1.
    // The standard fixes the output of mt19937 but not that of its distributions, which is why the
    // scaling is done by hand.
    double next() { return double(_mt() >> 5) / 134217728.0; }
    double in(double a, double b) { return a + (b - a) * next(); }

private:
    std::mt19937 _mt;
};

}  // namespace

// --- the stage ---------------------------------------------------------------------------------

FieldWallStage::FieldWallStage(engine::Canvas* canvas, FieldWallArt art, const EffectLooks* looks)
    : _canvas(canvas), _art(std::move(art)), _looks(looks) {
    _camera = &_world.add(std::make_unique<engine::Camera3D>("WallCamera"));
    auto light = std::make_unique<engine::DirectionalLight3D>("WallLight");
    light->set_rotation(Quat::euler_degrees(EffectStage::LIGHT_ROTATION[0], EffectStage::LIGHT_ROTATION[1],
                                            EffectStage::LIGHT_ROTATION[2]));
    light->energy = EffectStage::LIGHT_ENERGY;
    _light = &_world.add(std::move(light));
    for (int i = 0; i < SLOTS; i++) {
        const Vec2 c = slot_corner(i);
        engine::Node3D& pivot = _world.add_child("slot" + std::to_string(i));
        // The pivot is the middle of the wall's tile, whose corner lies at BASE_AT within the
        // slot. Slot 7 has its corner at (96, 96), so its pivot is at pixel (144, 164), or 1.44
        // and 1.64 units. wall_of takes BASE_AT off again when it places the picture.
        pivot.set_position({float((c.x + BASE_AT.x + 16) * UNIT_PER_PX), 0,
                            float((c.y + BASE_AT.y + 16) * UNIT_PER_PX)});
        _slots[size_t(i)].pivot = &pivot;
    }
    if (_canvas) {
        _view = std::make_unique<engine::View3D>(*_canvas, 1, 1);
        _view->name = "WallModels";
        _view->scene = &_world;
        _view->camera = _camera;
        _view->light = _light;
        _view->ambient_color = {1, 1, 1};
        _view->ambient_energy = EffectStage::AMBIENT;
        _view->msaa = 0;
        // Nothing is rendered until the first slot is taken, when wall_of or update switches this
        // to ONCE.
        _view->set_update(engine::TargetUpdate::NEVER);
    }
    // set_density returns early when the density is unchanged. Zero is never a clamped density, so
    // the call below does run and gives the view its size and the camera its aim.
    _density = 0;
    set_density(1);
}

FieldWallStage::~FieldWallStage() = default;

Vec2 FieldWallStage::slot_corner(int index) {
    return {float((index % GRID_X) * SLOT_PX), float((index / GRID_X) * SLOT_PX)};
}

int64_t FieldWallStage::step_start(int64_t now, int64_t step, uint32_t phase) {
    // A step of one millisecond or less means no stepping, and leaving here also keeps zero away
    // from the divisions below.
    if (step <= 1) return now;
    const int64_t shift = int64_t(phase % uint32_t(step));
    const int64_t t = now + shift;
    // Integer division in C++ rounds toward zero, so negative times are rounded down by hand. With
    // step 66, phase 100 and now 1000, the shift is 34, t is 1034, the quotient 15, and the step
    // began at 15 * 66 - 34 = 956.
    const int64_t floor_div = t >= 0 ? t / step : -((-t + step - 1) / step);
    return floor_div * step - shift;
}

engine::Rect FieldWallStage::slot_rect(int index, int density) {
    const Vec2 c = slot_corner(index);
    const double sx = density, sy = density * DEPTH_SCALE;
    const auto at = [](double v) { return int(std::floor(v + 0.5)); };
    const int x0 = at(c.x * sx), y0 = at(c.y * sy);
    // Both edges are rounded and the size is their difference, so neighbours meet without gap or
    // overlap. At density 1 the first row of slots ends at 77.67, rounded to 78, and the second
    // runs from 78 to 155: heights of 78 and 77.
    return {x0, y0, at((c.x + SLOT_PX) * sx) - x0, at((c.y + SLOT_PX) * sy) - y0};
}

void FieldWallStage::_ask_whole() {
    if (!_view) return;
    // Notes the drawing count, so that _whole_due can tell whether this request has been drawn
    // yet. An empty region list stands for the whole picture.
    _whole_at = _view->times_drawn();
    _view->regions.clear();
    _view->draw_again();
}

bool FieldWallStage::_whole_due() const {
    // True from _ask_whole until the view next draws, when its count moves past the noted one.
    return _view && _view->due() && _view->times_drawn() == _whole_at;
}

void FieldWallStage::_ask_slot(size_t index) {
    // While a whole drawing is pending, adding a region would narrow it to that slot and leave the
    // others undrawn.
    if (!_view || !_rendering || _whole_due()) return;
    _view->regions.push_back({slot_rect(int(index), _density), _slots[index].pivot});
    _view->draw_again();
}

uint32_t FieldWallStage::tile_hash(const Position& t) {
    // Unsigned arithmetic wraps, so large or negative coordinates are well defined. The hash
    // depends on the tile alone, which gives a tile the same phase and the same vines each time.
    uint32_t h = uint32_t(t.x) * 73856093u ^ uint32_t(t.y) * 19349663u ^ uint32_t(t.z) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}

double FieldWallStage::raised_at(const Wall& wall, double msec) {
    // No rise time means the wall stands at full height at once, and the division below is
    // avoided.
    if (wall.rise_msec <= 0) return 1.0;
    const double t = std::clamp(msec / wall.rise_msec, 0.0, 1.0);
    // Rises fast and settles slowly: halfway through the time the wall is at 1 - 0.5^3 = 0.875 of
    // its height. The clamp above keeps times before the start at 0.
    return 1.0 - std::pow(1.0 - t, 3.0);
}

int FieldWallStage::loop_frame(int frames, int fps, const Position& tile, int64_t now) {
    if (frames <= 0) return 0;
    const int64_t step = int64_t(std::floor(double(now) * fps / 1000.0));
    const int64_t phase = int64_t(tile_hash(tile) % uint32_t(frames));
    // The second modulo brings a negative remainder back into range. With 8 frames at 10 fps, now
    // 1250 gives step 12, and a phase of 3 makes (12 + 3) % 8 = frame 7.
    return int(((step + phase) % frames + frames) % frames);
}

std::vector<FieldWallStage::Vine> FieldWallStage::vines_of(const Wall& wall, const Position& tile) {
    std::vector<Vine> out;
    // Seeded from the tile, so a wall that loses its slot and gets one again grows the same vines.
    // The draws are taken in a fixed order: a draw added or moved changes every value after it.
    Draws draw(tile_hash(tile) ^ 0x9e3779b9u);
    const double t = TILE * UNIT_PER_PX;
    for (int i = 0; i < wall.vines; i++) {
        Vine v;
        const double fx = draw.in(-1, 1), fz = draw.in(-1, 1);
        v.foot = {float(fx * wall.spread_tiles * t), 0, float(fz * wall.spread_tiles * t)};
        // A yaw turns the x axis to (cos, -sin) on the ground, hence the minus on z. The vine
        // leans away from the tile's middle, give or take half a radian.
        v.yaw = std::atan2(-double(v.foot.z), double(v.foot.x)) + draw.in(-0.5, 0.5);
        v.length = draw.in(wall.length_tiles.smallest, wall.length_tiles.biggest) * t;
        double tilt = draw.in(wall.tilt_degrees.smallest, wall.tilt_degrees.biggest) * engine::PI / 180.0;
        const double out_x = std::cos(v.yaw), out_z = -std::sin(v.yaw);
        // The largest sine of the tilt that keeps the tip on the tile. A vine reaches length *
        // sin(tilt) sideways, split between x and z by its direction.
        double room = 1.0;
        for (const auto& [o, f] : {std::pair{out_x, double(v.foot.x)}, std::pair{out_z, double(v.foot.z)}}) {
            // A vine hardly moving along this axis cannot leave the tile that way, and dividing by
            // its share would blow up.
            if (std::abs(o) <= 0.0001) continue;
            // Half the allowed width is 0.9 * 0.32 / 2 = 0.144. A foot at x 0.044 leaning toward
            // +x has 0.1 left, and a vine 0.2 long then gets room 0.5, a tilt of at most 30
            // degrees. A foot already past the limit leaves 0, so the vine stands upright.
            const double left = std::max(0.0, ON_ITS_TILE * t / 2 - f * (o > 0 ? 1 : -1));
            room = std::min(room, left / (v.length * std::abs(o)));
        }
        v.tilt = std::min(tilt, std::asin(std::clamp(room, 0.0, 1.0)));
        v.thickness = v.length * draw.in(VINE_THICKNESS[0], VINE_THICKNESS[1]);
        // Read from right to left: the mesh is scaled, tipped from up toward +x, turned to its yaw
        // and then moved to its foot. Another order would shear the vine or swing it about the
        // tile's middle.
        v.basis = Mat4::translation(v.foot) * Mat4::rotation(Quat::axis_angle({0, 1, 0}, float(v.yaw))) *
                  Mat4::rotation(Quat::axis_angle({0, 0, 1}, float(-v.tilt))) *
                  Mat4::scaling({float(v.thickness), float(v.length), float(v.thickness)});
        v.born = draw.in(wall.born_msec.smallest, wall.born_msec.biggest) / 1000.0;
        v.grows = draw.in(wall.grow_msec.smallest, wall.grow_msec.biggest) / 1000.0;
        out.push_back(v);
    }
    return out;
}

std::optional<WallDraw> FieldWallStage::sheet_of(const Wall& wall, const engine::Texture* sheet, const Position& tile,
                                                 int64_t now) {
    // These checks guard the divisions below. An empty answer means the stage has no picture for
    // the item.
    if (!sheet || !wall.picture || wall.grid.columns < 1 || wall.grid.rows < 1 || wall.fps < 1) return std::nullopt;
    const float size = float(wall.tiles * TILE);
    const float cw = float(wall.picture->width() / wall.grid.columns);
    const float ch = float(wall.picture->height() / wall.grid.rows);
    const int frame = loop_frame(wall.frames, wall.fps, tile, now);
    WallDraw d;
    d.size = {size, size};
    // The foot is a share of the picture that has to land on the tile's middle, pixel 16. A
    // two-tile picture is 64 px wide, so a foot of (0.5, 0.75) gives the offset (-16, -32).
    d.offset = {16 - wall.foot.x * size, 16 - wall.foot.y * size};
    // Cells run along the rows: with 4 columns, frame 5 is column 1 of row 1.
    d.region = {float(frame % wall.grid.columns) * cw, float(frame / wall.grid.columns) * ch, cw, ch};
    d.picture = sheet;
    d.frame_msec = int64_t(std::floor(1000.0 / wall.fps));
    d.glows = true;
    return d;
}

const engine::Texture* FieldWallStage::_sheet_texture(const Wall& wall) {
    if (!wall.picture) return nullptr;
    // Keyed by the record's address, so the records in _art have to stay where they are while the
    // stage lives. The texture is made on first use and kept.
    auto it = _sheets.find(&wall);
    if (it == _sheets.end()) it = _sheets.emplace(&wall, engine::Texture::from_image(*wall.picture)).first;
    return it->second.get();
}

void FieldWallStage::appeared(const Position& tile, uint32_t item_id, int64_t now) {
    if (!shows(item_id)) return;
    const Key key{tile, item_id};
    if (const auto it = _by_tile.find(key); it != _by_tile.end()) {
        Slot& slot = _slots[it->second];
        slot.since = now;  // sent again: it rises or grows anew
        // Without this _pose would return before laying the vines, and they would stay at their
        // old size.
        slot.full = false;
        _pose(slot, now);
        _ask_slot(it->second);
        _appeared.erase(key);
        return;
    }
    // No slot is taken yet: the time waits here until the painter first asks for the wall. An item
    // that never takes a slot, such as a sheet wall, keeps its note until keep_only drops it.
    _appeared[key] = now;
}

std::optional<WallDraw> FieldWallStage::wall_of(uint32_t item_id, const Position& tile, int64_t now) {
    const Wall* wall = _art.wall_of(item_id);
    if (!wall) return std::nullopt;
    if (wall->kind == "sheet") return sheet_of(*wall, _sheet_texture(*wall), tile, now);
    const Key key{tile, item_id};
    auto it = _by_tile.find(key);
    if (it == _by_tile.end()) {
        // SLOTS is one past the last index and stands for "none found".
        size_t free = SLOTS;
        for (size_t i = 0; i < _slots.size() && free == SLOTS; i++) {
            if (!_slots[i].used) free = i;
        }
        if (free == SLOTS) return std::nullopt;  // all used: the item's own art until one frees
        Slot& slot = _slots[free];
        slot.used = true;
        slot.position = tile;
        slot.item_id = item_id;
        slot.wall = wall;
        const auto note = _appeared.find(key);
        // A wall nobody announced was standing before it came into view, so its clock is set a
        // minute back and it shows risen or grown unless that takes longer than a minute.
        slot.since = note != _appeared.end() ? note->second : now - LONG_STANDING_MSEC;
        if (note != _appeared.end()) _appeared.erase(note);
        // Building comes first, because _pose picks its branch by the node that _build has hung on
        // the pivot.
        _build(slot, now);
        _pose(slot, now);
        it = _by_tile.emplace(key, free).first;
        // The first slot starts the rendering here rather than at the next update. The whole
        // picture is asked for, since what it held before no longer counts.
        if (!_rendering) {
            _rendering = true;
            if (_view) _view->set_update(engine::TargetUpdate::ONCE);
            _ask_whole();
        } else {
            _ask_slot(free);
        }
    }
    const Vec2 c = slot_corner(int(it->second));
    const float sx = float(_density), sy = float(_density * DEPTH_SCALE);
    WallDraw d;
    d.offset = {-BASE_AT.x, -BASE_AT.y};
    d.size = {float(SLOT_PX), float(SLOT_PX)};
    // The picture's rows are squeezed by DEPTH_SCALE, and drawing the region at the full 96 by 96
    // px stretches them back. Slot 7 at density 2 starts at x 192 and y 155.33.
    d.region = {c.x * sx, c.y * sy, SLOT_PX * sx, SLOT_PX * sy};
    d.picture = _view ? &_view->texture() : nullptr;  // none: slots are kept, nothing is drawn
    return d;
}

void FieldWallStage::keep_only(const WorldMap& map) {
    // Gathered first and freed after the loop, because _free erases from _by_tile and would break
    // the iteration.
    std::vector<size_t> gone;
    for (const auto& [key, index] : _by_tile) {
        // A tile the map no longer has counts as one without the item.
        const TilePtr tile = map.get_tile(key.first);
        bool there = false;
        if (tile) {
            for (const Thing& t : tile->things) there = there || (t.item && uint32_t(t.item->type->id) == key.second);
        }
        if (!there) gone.push_back(index);
    }
    for (size_t index : gone) _free(index);
    for (auto it = _appeared.begin(); it != _appeared.end();) {
        const TilePtr tile = map.get_tile(it->first.first);
        bool there = false;
        if (tile) {
            for (const Thing& t : tile->things) there = there || (t.item && uint32_t(t.item->type->id) == it->first.second);
        }
        it = there ? std::next(it) : _appeared.erase(it);
    }
}

void FieldWallStage::update(int64_t now) {
    const bool any = !_by_tile.empty();
    // Settled before the slots are posed, since _ask_slot does nothing while _rendering is false.
    // After a fresh start the whole picture is pending, so the slots' own requests are dropped.
    if (any != _rendering) {
        _rendering = any;
        if (_view) _view->set_update(any ? engine::TargetUpdate::ONCE : engine::TargetUpdate::NEVER);
        if (any) _ask_whole();
    }
    for (size_t i = 0; i < _slots.size(); i++) {
        Slot& slot = _slots[i];
        if (!slot.used) continue;
        const int64_t was = slot.shown;
        _pose(slot, now);
        // _pose writes what the slot now shows. A standing wall still within its step writes the
        // same value and costs no drawing.
        if (slot.shown != was) _ask_slot(i);
    }
}

void FieldWallStage::set_density(int density) {
    density = std::clamp(density, 1, 4);
    if (density == _density) return;
    _density = density;
    const int width = STAGE_PX * density;
    const int rows = VideoCamera::rows_of(STAGE_PX, density);
    if (_view) {
        _view->set_size(width, rows);
        // The picture takes its size now: the painter's regions are read against it before
        // the first drawing.
        _view->target().set_size(width, rows);
    }
    // The aim depends on the density, and every slot's rectangle has moved, so the whole picture
    // is drawn again.
    _aim();
    _ask_whole();
}

void FieldWallStage::_aim() {
    const int rows = VideoCamera::rows_of(STAGE_PX, _density);
    // The ground depth in pixels, worked back from the row count so that one pixel of depth takes
    // density * DEPTH_SCALE rows, the scale slot_rect and wall_of count on. The camera looks at
    // the middle of that depth.
    const double d = double(rows) / (_density * DEPTH_SCALE);
    VideoCamera::aim(*_camera, {float(STAGE_PX / 2 * UNIT_PER_PX), 0, float(d / 2 * UNIT_PER_PX)}, d);
}

std::shared_ptr<engine::Mesh> FieldWallStage::_force_mesh(const Wall& wall) {
    if (auto it = _force_meshes.find(&wall); it != _force_meshes.end()) return it->second;
    const float h = float(wall.width_tiles * TILE * UNIT_PER_PX / 2);
    const float H = float(wall.height_tiles * TILE * UNIT_PER_PX);
    engine::MeshArrays a;
    const Vec4 black = {0, 0, 0, 1}, red = {1, 0, 0, 1};
    const auto face = [&](Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n, Vec4 c) {
        // Each face has four vertices of its own, so its normal stays flat and the shader can tell
        // top from sides by it. They are split into the triangles 0, 1, 2 and 0, 2, 3.
        const uint32_t base = uint32_t(a.positions.size());
        for (Vec3 p : {p0, p1, p2, p3}) {
            a.positions.push_back(p);
            a.normals.push_back(n);
            a.colors.push_back(c);
            a.uvs.push_back({0, 0});
        }
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) a.indices.push_back(base + i);
    };
    const std::array<Vec2, 4> ground = {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}};
    for (size_t k = 0; k < 4; k++) {
        const Vec2 g0 = ground[k], g1 = ground[(k + 1) % 4];
        const Vec3 a0 = {g0.x * h, 0, g0.y * h}, a1 = {g1.x * h, 0, g1.y * h};
        // The middle of two neighbouring corners points straight out of the side between them:
        // (-1, -1) and (1, -1) give (0, 0, -1).
        const Vec3 n = Vec3{(g0.x + g1.x) / 2, 0, (g0.y + g1.y) / 2}.normalized();
        face(a0, a1, a1 + Vec3{0, H, 0}, a0 + Vec3{0, H, 0}, n, black);
    }
    face({-h, H, -h}, {h, H, -h}, {h, H, h}, {-h, H, h}, {0, 1, 0}, black);
    // The factor 1.2 has to match the one in the shader, where the distance d reaches 1 at the rim
    // of this square. The bright ring at d 0.86 then lies at 1.03 half widths, just outside the
    // box.
    const float g = 1.2f * h;
    face({-g, 0.001f, -g}, {g, 0.001f, -g}, {g, 0.001f, g}, {-g, 0.001f, g}, {0, 1, 0}, red);
    auto mesh = engine::MeshBuilder::mesh_of(std::move(a));
    _force_meshes.emplace(&wall, mesh);
    return mesh;
}

void FieldWallStage::_build(Slot& slot, int64_t) {
    const Wall& wall = *slot.wall;
    if (wall.kind == "flipbook") {
        // A missing look table, or a look that is not a flipbook, leaves no frames node. The slot
        // is still held but shows nothing.
        const std::shared_ptr<const FlipbookArt> art =
            _looks ? std::dynamic_pointer_cast<const FlipbookArt>(_looks->art_of(wall.look)) : nullptr;
        if (art) slot.frames = &slot.pivot->add(std::make_unique<FlipbookFrames>(art));
    } else if (wall.kind == "force") {
        slot.material = std::make_shared<engine::Material>(force_shader(wall));
        const Vec3 o = slot.pivot->transform().position;
        // The shader works from world positions, so each slot's material is told where its pivot
        // stands. That is why the material belongs to the slot while the mesh and the shader are
        // shared.
        slot.material->set("origin", o.x, o.y, o.z);
        auto box = std::make_unique<engine::MeshInstance3D>("force", _force_mesh(wall));
        box->set_surface_override(0, slot.material);
        slot.box = &slot.pivot->add(std::move(box));
    } else if (wall.kind == "vines") {
        slot.material = std::make_shared<engine::Material>(vine_shader(wall));
        slot.grown = vines_of(wall, slot.position);
        auto many = std::make_unique<engine::InstancedMesh3D>("vines", vine_mesh());
        many->material = slot.material;
        many->custom_aabb = EffectParticles::BOUNDS;
        // Sets the number of instances, one for each vine. The zeros are placeholders that _pose
        // overwrites through set_instance, so the buffer has to be there first.
        std::vector<float> buffer(slot.grown.size() * engine::InstancedMesh3D::FLOATS_PER_INSTANCE, 0.0f);
        many->set_buffer(buffer);
        slot.vines = &slot.pivot->add(std::move(many));
    }
}

void FieldWallStage::_pose(Slot& slot, int64_t now) {
    const Wall& wall = *slot.wall;
    const double age = double(now - slot.since);
    const uint32_t phase = tile_hash(slot.position);
    if (slot.box) {
        // Risen, the pulse and runes move on in steps; rising, every frame.
        const double raised = raised_at(wall, age);
        const int64_t clock = raised < 1.0 ? now : step_start(now, FORCE_STEP_MSEC, phase);
        // Wrapped to one hour, negative times included, so the float the shader gets keeps a
        // resolution finer than a millisecond. The pulse is computed from the same wrapped time.
        const double seconds = double(((clock % 3600000) + 3600000) % 3600000) / 1000.0;
        slot.material->set("clock", float(seconds));
        slot.material->set("pulse", float(0.5 + 0.5 * std::sin(2 * engine::PI * seconds /
                                                                std::max(wall.pulse_msec / 1000.0, 0.001))));
        slot.material->set("raised", float(raised));
        // The box rises: its height scaled (the ground glow lies flat at the foot).
        slot.box->set_scale({1, float(std::max(raised, 0.001)), 1});
        slot.shown = clock;
    } else if (slot.vines) {
        const double grown_by = [&] {
            double last = 0;
            for (const Vine& v : slot.grown) last = std::max(last, v.born + v.grows);
            return last * 1000.0;
        }();
        // Grown, only the venom throbs, in steps.
        const int64_t moment = age < grown_by ? now : std::max(step_start(now, VINE_STEP_MSEC, phase), slot.since);
        const float seconds = float(double(moment - slot.since) / 1000.0);
        slot.material->set("age", seconds);
        slot.shown = moment;
        // From here on only the age uniform changes and the instances stay as last laid. appeared
        // clears the flag to grow them anew.
        if (slot.full) return;
        slot.full = age >= grown_by;
        const size_t n = slot.grown.size();
        for (size_t i = 0; i < n; i++) {
            const Vine& v = slot.grown[i];
            // A vine with no growing time is whole at once, which also avoids dividing by zero.
            const double grown = v.grows > 0 ? std::clamp((seconds - v.born) / v.grows, 0.0, 1.0) : 1.0;
            // Grown share eases out; an unborn vine is scaled to nothing.
            const float g = float(1.0 - std::pow(1.0 - grown, 2.0));
            // The scale is applied before the basis, in the mesh's own space, so the vine grows
            // out of its foot. Half its time gives 1 - 0.5^2 = 0.75 of its size, and the small
            // floor keeps the matrix from collapsing to zero.
            const Mat4 m = v.basis * Mat4::scaling({std::max(g, 0.0001f), std::max(g, 0.0001f), std::max(g, 0.0001f)});
            slot.vines->set_instance(i, m, {1, 1, 1, 1},
                                     {float(v.born), float(v.grows), float(NEVER_SINKS), float(i) / float(n)});
        }
    } else if (slot.frames) {
        const FlipbookArt& art = slot.frames->art();
        // The frame follows the clock and the tile's phase, not the time the wall appeared, so an
        // item sent again does not restart its loop.
        const int frame = loop_frame(art.frames, art.fps, slot.position, now);
        slot.frames->show_frame(frame);
        slot.shown = frame;
    }
}

void FieldWallStage::_free(size_t index) {
    Slot& slot = _slots[index];
    while (slot.pivot->child_count() > 0) slot.pivot->remove_child(slot.pivot->child(0));
    // Has to come before the slot is reset, as the key is read from it.
    _by_tile.erase({slot.position, slot.item_id});
    engine::Node3D* pivot = slot.pivot;
    // Clears the pointers to the nodes just removed along with the used flag. The pivot belongs to
    // the scene and serves the next wall, so it is put back.
    slot = Slot{};
    slot.pivot = pivot;
    _ask_slot(index);  // its rectangle cleared
}

// --- on the display --------------------------------------------------------------------------

namespace {

engine::Canvas* canvas_of(engine::VideoDisplay* display) {
    // Without a display, or with one that does not draw, the stage gets no canvas and so makes no
    // view.
    return display && display->draws() ? &display->canvas() : nullptr;
}

}  // namespace

DisplayedWallStage::DisplayedWallStage(engine::VideoDisplay* display, FieldWallArt art, const EffectLooks* looks)
    : FieldWallStage(canvas_of(display), std::move(art), looks), _display(canvas_of(display) ? display : nullptr) {
    if (_display && view()) _display->views3d.push_back(view());
}

DisplayedWallStage::~DisplayedWallStage() {
    if (!_display) return;
    auto& views = _display->views3d;
    // Done here because the base class destroys the view after this body has run, and the display
    // would be left with a dangling pointer.
    views.erase(std::remove(views.begin(), views.end(), view()), views.end());
}

std::unique_ptr<DisplayedWallStage> DisplayedWallStage::load(engine::VideoDisplay* display, const engine::Paths& paths,
                                                             const EffectLooks* looks) {
    FieldWallArt art = FieldWallArt::load_from(paths);
    // The looks are checked only if the table itself loaded without a problem, so the first
    // problem is the one logged. A stage is returned in either case.
    if (art.problem.empty() && looks) art.check_looks(*looks);
    if (!art.problem.empty()) engine::Log::error("WorldView: " + art.problem);
    return std::make_unique<DisplayedWallStage>(display, std::move(art), looks);
}
