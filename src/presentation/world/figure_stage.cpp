#include "presentation/world/figure_stage.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "content/json_numbers.h"
#include "engine/log.h"
#include "engine/text.h"
#include "presentation/world/ground_details.h"
#include "presentation/world/outfit_figures.h"

// The figure stage: its set-up and sizes, its slots and the figures they pose. Measuring a look
// type's figure and the points read from shown figures are in figure_stage_points.cpp, the
// facing and turning rules in figure_stage_facing.cpp. What is left is one concern, a slot's
// life from its placing to its pose, kept whole on purpose: its steps share the slot's state and
// read best in order.

using engine::Json;
using engine::Text;

namespace {

// An outline around the figures' pixels: the greatest alpha within the rectangle of `reach` px
// to each side (x, y) of a px, laid under the picture. One axis at a time (the rows, then the
// columns of that) it outlines by the greatest alpha of the square around each px, exactly so
// where the figures' alpha is whole, as the scene's is; a square of 1 px is drawn in one pass.
// The pass keeps its source's size, so each px reads its own texel and its neighbours unfiltered;
// the reach is written into the source, as the software GL runs a loop over uniform bounds at
// several times the cost of the same fetches laid out.
std::string outline_source(int reach_x, int reach_y) {
    return Text::format(R"(
const ivec2 REACH = ivec2(%d, %d);
void main() {
    ivec2 at = ivec2(gl_FragCoord.xy);
    ivec2 last = textureSize(u_texture, 0) - 1;
    vec4 c = texelFetch(u_texture, at, 0);
    float near = c.a;
    for (int y = -REACH.y; y <= REACH.y; ++y) {
        for (int x = -REACH.x; x <= REACH.x; ++x) {
            if (x != 0 || y != 0) near = max(near, texelFetch(u_texture, clamp(at + ivec2(x, y), ivec2(0), last), 0).a);
        }
    }
    frag_color = c + vec4(0.09, 0.07, 0.10, 1.0) * near * (1.0 - c.a);
}
)",
                        reach_x, reach_y);
}

// A float as a GLSL literal that reads back as the same float.
std::string float_literal(float v) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof(text), v);
    std::string out(text, ec == std::errc() ? end : text);
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

// A one-axis reduction along `axis` by `step` px to one: a two-lobed windowed sine over the
// source px that fall under one output px, its taps (source px -4..4 with a weight that is not
// 0; the weights sum to one) written into the source, laid out.
std::string reduction_source(int step) {
    constexpr double PI = 3.14159265358979323846;
    auto lanczos = [](double x) {
        if (std::abs(x) < 1e-4) return 1.0;
        if (std::abs(x) >= 2.0) return 0.0;
        const double p = PI * x;
        return 2.0 * std::sin(p) * std::sin(p / 2.0) / (p * p);
    };
    step = std::max(step, 1);
    double total = 0;
    for (int k = -4; k <= 4; ++k) total += lanczos(double(k) / step);
    std::string taps;
    for (int k = -4; k <= 4; ++k) {
        const double w = lanczos(double(k) / step);
        if (std::abs(w) < 1e-9) continue;
        taps += Text::format("    sum += %s * texture(u_texture, v_uv + axis * %s / u_texture_size);\n",
                             float_literal(float(w / total)), float_literal(float(k)));
    }
    return R"(
uniform vec2 axis;
void main() {
    vec4 sum = vec4(0.0);
)" + taps + R"(    vec4 c = max(sum, vec4(0.0));
    frag_color = vec4(min(c.rgb, vec3(c.a)), min(c.a, 1.0));
}
)";
}

int round_half_away(double v) { return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Set-up and sizes

FigureStage::FigureStage(Builder builder, engine::Canvas* canvas, int big_figure_rows,
                         int sharper)
    : _builder(std::move(builder)),
      _canvas(canvas),
      _big_figure_rows(std::clamp(big_figure_rows, 1, BIG_ROWS)),
      _wanted_sharper(std::clamp(sharper, 1, MOST_SHARPER)) {
    _camera = &_world.add(std::make_unique<engine::Camera3D>("FigureCamera"));
    _light = &_world.add(std::make_unique<engine::DirectionalLight3D>("FigureLight"));
    _light->set_rotation(
        engine::Quat::euler_degrees(LIGHT_ROTATION[0], LIGHT_ROTATION[1], LIGHT_ROTATION[2]));
    _light->energy = LIGHT_ENERGY;
    for (int i = 0; i < SLOTS; ++i) {
        Slot& s = _slots[size_t(i)];
        if (i < SMALL_SLOTS) {
            s.tiles = SLOT_TILES;
            s.corner = {128.0 * (i % GRID_COLUMNS), 128.0 * (i / GRID_COLUMNS)};
        } else {
            const int j = i - FIRST_BIG;
            s.tiles = BIG_SLOT_TILES;
            s.corner = {256.0 * (j % big_per_row()), 512.0 + 256.0 * (j / big_per_row())};
        }
        s.pivot = &_world.add_child(Text::format("slot_%d", i));
        _stand_at(s, STANDS_AT);
    }
    if (_canvas) {
        _view = std::make_unique<engine::View3D>(*_canvas, 1, 1);
        _view->name = "FigureModels";
        _view->scene = &_world;
        _view->camera = _camera;
        _view->light = _light;
        _view->ambient_energy = AMBIENT;
        _view->set_update(engine::TargetUpdate::ONCE);
    }
    _resize();
}

FigureStage::~FigureStage() = default;

FigureStage::Size FigureStage::picture_size(int rows) {
    return {GRID_COLUMNS * SLOT_TILES * TILE, (GRID_ROWS * SLOT_TILES + BIG_SLOT_TILES * rows) * TILE};
}

FigureStage::Size FigureStage::picture_px(int rows, int density) {
    const Size map = picture_size(rows);
    return {map.w * density, VideoCamera::rows_of(map.h, density)};
}

std::vector<engine::PicturePass> FigureStage::_outline_passes() {
    const int width = outline_width(_density * _sharper);
    // At 1 px a second pass costs the software GL more than the fetches it saves.
    if (width == 1) return {{&_pass({1, 1}), 0, 0}};
    return {{&_pass({width, 0}), 0, 0}, {&_pass({0, width}), 0, 0}};
}

// The chain's passes by key: an outline's reach {x, y}, or {-1, step} for a reduction across
// (its material down, on the same program, is {-2, step}: see _reduction). Made on
// first use and kept, so a density or sharpness seen before finds its programs built.
engine::Material& FigureStage::_pass(std::array<int, 2> key) {
    Pass& p = _passes[key];
    if (!p.material) {
        if (key[0] >= 0) {
            p.shader = std::make_unique<engine::Shader>(Text::format("figure_outline_%d_%d", key[0], key[1]),
                                                        outline_source(key[0], key[1]));
        } else {
            p.shader = std::make_unique<engine::Shader>(Text::format("lanczos_pass_%d", key[1]),
                                                        reduction_source(key[1]));
        }
        p.material = std::make_unique<engine::Material>(*p.shader);
        if (key[0] < 0) p.material->set("axis", engine::Vec2{1, 0});
    }
    return *p.material;
}

engine::Material& FigureStage::_reduction(int step, bool down) {
    engine::Material& across = _pass({-1, step});
    if (!down) return across;
    Pass& p = _passes[{-2, step}];
    if (!p.material) {  // the program of the rows' reduction, along the columns
        p.material = std::make_unique<engine::Material>(across.shader());
        p.material->set("axis", engine::Vec2{0, 1});
    }
    return *p.material;
}

int FigureStage::outline_width(int n) {
    return std::max(1, round_half_away(OUTLINE_PER_TILE * TILE * n));
}

std::pair<int, FigureStage::Point> FigureStage::slot_of(const OutfitModel& model) {
    const Json& slot = model.rig()["slot"];
    if (slot.size() == 0) return {SLOT_TILES, STANDS_AT};
    const Json& at = slot["stands_at"];
    return {int(JsonNumbers::whole(slot["tiles"], SLOT_TILES)),
            {JsonNumbers::real(at.at(0)), JsonNumbers::real(at.at(1))}};
}

void FigureStage::set_density(int scale) {
    scale = std::clamp(scale, 1, 4);
    if (scale == _density) return;
    _density = scale;
    _resize();
}

void FigureStage::set_sharper(int times) {
    times = std::clamp(times, 1, MOST_SHARPER);
    if (times == _wanted_sharper) return;
    _wanted_sharper = times;
    _resize();
}

// The most big rows the renderer's side limit leaves room for at this density and a sharpness.
int FigureStage::_most_rows(int sharper) const {
    int rows = BIG_ROWS;
    while (rows > 0 && picture_px(rows, _density).h * sharper > engine::View3D::MAX_SIDE) rows--;
    return rows;
}

void FigureStage::_resize() {
    // Within the renderer's limit: first a lower sharpness, then fewer big rows (fit_rows).
    _rows = std::min(_rows, _most_rows(1));
    _sharper = _wanted_sharper;
    while (_sharper > 1 && picture_px(_rows, _density).h * _sharper > engine::View3D::MAX_SIDE) _sharper--;
    if ((_sharper != _wanted_sharper || _rows_cut) && !_warned_limit) {
        _warned_limit = true;
        engine::Log::warning(Text::format(
            "FigureStage: the figures picture at density %d is kept within the renderer's %d px: "
            "sharpness %d, at most %d big rows",
            _density, engine::View3D::MAX_SIDE, _sharper, _most_rows(1)));
    }
    _size = picture_px(_rows, _density);
    const double depth = double(_size.h) / (double(_density) * VideoCamera::DEPTH_SCALE);
    VideoCamera::aim(*_camera, {float(384 * UNIT_PER_PX), 0, float(depth / 2 * UNIT_PER_PX)}, depth);
    if (_view) {
        _view->set_size(_size.w * _sharper, _size.h * _sharper);
        _view->passes = _outline_passes();
        if (_sharper > 1) {
            _view->passes.push_back({&_reduction(_sharper, false), _size.w, _size.h * _sharper});
            _view->passes.push_back({&_reduction(_sharper, true), _size.w, _size.h});
        }
        // The picture takes its new size at once, not at its next drawing: the painter lays a
        // figure's quad against the picture's size when it paints the creature, which for a
        // new density is before the picture is drawn again.
        _view->target().set_size(_view->output_width(), _view->output_height());
    }
    _ask_redraw();
}

// ---------------------------------------------------------------------------------------------
// Slots and figures

void FigureStage::_stand_at(Slot& s, Point at) {
    s.stands = at;
    s.pivot->set_position({float((s.corner.x + at.x) * UNIT_PER_PX), 0,
                           float((s.corner.y + at.y) * UNIT_PER_PX)});
}

void FigureStage::_turn(Slot& s, double degrees) {
    s.pivot->set_rotation(engine::Quat::axis_angle({0, 1, 0}, engine::radians(float(degrees))));
}

bool FigureStage::_measuring_on(int slot) const {
    if (_measure_wait == 0 || _to_measure.empty()) return false;
    auto it = _measure_models.find(_to_measure.front());
    if (it == _measure_models.end()) return false;
    const int first = slot_of(*it->second).first == BIG_SLOT_TILES ? FIRST_BIG : FIRST_BIG - 4;
    return slot >= first && slot < first + 4;
}

void FigureStage::_fit_rows() {
    int rows = 0;
    for (int lt : _to_measure) {
        auto it = _measure_models.find(lt);
        if (it != _measure_models.end() && slot_of(*it->second).first == BIG_SLOT_TILES) rows = 2;
    }
    for (int i = FIRST_BIG; i < SLOTS; ++i) {
        if (_slots[size_t(i)].creature_id != 0) rows = std::max(rows, (i - FIRST_BIG) / big_per_row() + 1);
    }
    _rows_cut = rows > _most_rows(1);
    rows = std::min(rows, _most_rows(1));
    if (rows != _rows || (_rows_cut && !_warned_limit)) {
        _rows = rows;
        _resize();
    }
}

int FigureStage::_take_slot(uint32_t creature_id, int look_type, const OutfitModel& model) {
    if (_broken.count(look_type)) return -1;
    if (!shows(look_type)) {
        measure(look_type, model);
        return -1;
    }
    const int tiles = slot_of(model).first;
    if (auto it = _slot_of.find(creature_id); it != _slot_of.end()) {
        if (_slots[size_t(it->second)].tiles == tiles) return it->second;
        _give_back(it->second);
    }
    std::vector<int> order;
    if (tiles == SLOT_TILES) {
        for (int i = 0; i < FIRST_BIG - 4; ++i) order.push_back(i);
    } else {
        // Big slots 24 to 27 are where big models are measured: creatures get them last.
        const int last = std::min(FIRST_BIG + big_per_row() * std::min(_big_figure_rows, _most_rows(1)), SLOTS);
        for (int i = FIRST_BIG + 4; i < last; ++i) order.push_back(i);
        for (int i = FIRST_BIG; i < std::min(FIRST_BIG + 4, last); ++i) order.push_back(i);
    }
    for (int i : order) {
        Slot& s = _slots[size_t(i)];
        if (s.tiles != tiles || s.creature_id != 0 || _measuring_on(i)) continue;
        s.creature_id = creature_id;
        _slot_of[creature_id] = i;
        for (auto& [lt, posed] : s.posed) posed->forget_shown();
        _fit_rows();
        return i;
    }
    return -1;
}

void FigureStage::_hide(Slot& s) {
    if (auto it = s.posed.find(s.look_type); it != s.posed.end()) {
        it->second->root().set_visible(false);
        it->second->forget_shown();
    }
}

void FigureStage::_give_back(int i) {
    Slot& s = _slots[size_t(i)];
    _slot_of.erase(s.creature_id);
    _turns.erase(s.creature_id);
    _eased_at.erase(s.creature_id);
    _standing_steps.erase(s.creature_id);
    s.creature_id = 0;
    if (auto it = s.posed.find(s.look_type); it != s.posed.end()) it->second->root().set_visible(false);
    _ask_region(i);
    _fit_rows();
}

PosedFigure* FigureStage::_show(int i, int look_type, const OutfitModel& model) {
    Slot& s = _slots[size_t(i)];
    if (s.look_type != look_type) {
        _hide(s);
        s.look_type = look_type;
    }
    auto it = s.posed.find(look_type);
    if (it == s.posed.end()) {
        // The slot keeps a few built figures: the least recently shown other one goes first.
        while (s.posed.size() >= POSED_KEPT && !s.shown_order.empty())
            _drop_posed(s, s.shown_order.back());
        std::unique_ptr<engine::Node3D> made = _builder ? _builder(model) : nullptr;
        std::string problem = Text::format("FigureStage: look type %d's model could not be built", look_type);
        std::unique_ptr<PosedFigure> posed;
        engine::Node3D* hung = made ? &s.pivot->add(std::move(made)) : nullptr;
        if (hung) posed = PosedFigure::build(look_type, model, hung, &problem);
        if (!posed) {
            if (hung) s.pivot->remove_child(*hung);
            engine::Log::error(problem);
            _broken.insert(look_type);
            s.look_type = -1;
            return nullptr;
        }
        // How far the meshes reach past the bones, at rest: the figure's drawn part is its
        // bones' place widened by that.
        const engine::Aabb meshes = engine::posed_aabb(posed->root());
        engine::Aabb bones;
        const engine::Mat4 to_world = posed->skeleton().global_matrix();
        for (const engine::Mat4& pose : posed->skeleton().global_poses()) bones = bones.expanded((to_world * pose).origin());
        std::array<double, 3> margin = {0, 0, 0};
        if (!meshes.empty() && !bones.empty()) {
            // A little more than at rest, for what a clip swings out.
            const engine::Vec3 under = bones.position - meshes.position, over = meshes.end() - bones.end();
            margin = {std::max({0.0, double(under.x), double(under.z), double(over.x), double(over.z)}) + 0.02,
                      std::max(0.0, double(under.y)) + 0.02, std::max(0.0, double(over.y)) + 0.02};
        }
        s.margins[look_type] = margin;
        it = s.posed.emplace(look_type, std::move(posed)).first;
    }
    std::erase(s.shown_order, look_type);
    s.shown_order.insert(s.shown_order.begin(), look_type);
    it->second->root().set_visible(true);
    return it->second.get();
}

void FigureStage::_drop_posed(Slot& s, int look_type) {
    std::erase(s.shown_order, look_type);
    s.margins.erase(look_type);
    auto it = s.posed.find(look_type);
    if (it == s.posed.end()) return;
    engine::Node3D* root = &it->second->root();  // the pivot's child, which owns it
    _painted.erase(root);
    s.posed.erase(it);
    if (root->parent() == s.pivot) s.pivot->remove_child(*root);
}

void FigureStage::forget_look(int look_type) {
    for (size_t i = 0; i < _slots.size(); ++i) {
        Slot& s = _slots[i];
        if (s.look_type == look_type) {
            if (s.creature_id != 0) _give_back(int(i));
            s.look_type = -1;
            _ask_region(int(i));
        }
        _drop_posed(s, look_type);
    }
    const bool measuring_it = !_to_measure.empty() && _to_measure.front() == look_type;
    if (measuring_it) {
        _leave_queue(false);
    } else {
        std::erase(_to_measure, look_type);
        _measure_models.erase(look_type);
    }
    std::erase(_to_measure, look_type);
    std::erase(_measured, look_type);
    _broken.erase(look_type);
    std::erase_if(held_looks, [look_type](const auto& kv) { return kv.second == look_type; });
}

void FigureStage::_ask_redraw() {
    _redraw = true;
    if (!_view) return;
    _whole_at = _view->times_drawn();
    _view->regions.clear();
    _view->draw_again();
    for (int i = 0; i < SLOTS; ++i) {
        Slot& s = _slots[size_t(i)];
        s.drawn = region_of(i);
        s.asked++;
        s.asked_at = _whole_at;
    }
}

bool FigureStage::_whole_due() const {
    return _view && _view->due() && _view->times_drawn() == _whole_at;
}

engine::Rect FigureStage::_bounds_of(int i) const {
    const Slot& s = _slots[size_t(i)];
    auto it = s.posed.find(s.look_type);
    if (it == s.posed.end() || !it->second->root().visible()) return {};
    const engine::Skeleton3D& sk = it->second->skeleton();
    const engine::Mat4 to_world = sk.global_matrix();
    const std::vector<engine::Mat4>& poses = sk.global_poses();
    auto m = s.margins.find(s.look_type);
    if (poses.empty() || m == s.margins.end()) return region_of(i);
    engine::Aabb bones;
    for (const engine::Mat4& pose : poses) bones = bones.expanded((to_world * pose).origin());
    // The bones' box widened by the meshes' reach, seen from the camera.
    const float across = float(m->second[0]), below = float(m->second[1]), above = float(m->second[2]);
    engine::Vec3 low = bones.position - engine::Vec3{across, below, across};
    engine::Vec3 high = bones.end() + engine::Vec3{across, above, across};
    // Held and worn pieces reach past the model's own meshes (a blade ahead of the hand).
    for (const auto& [piece, node] : it->second->pieces.held) {
        if (!node->visible()) continue;
        const engine::Aabb box = engine::posed_aabb(*node);
        if (box.empty()) continue;
        low = {std::min(low.x, box.position.x), std::min(low.y, box.position.y), std::min(low.z, box.position.z)};
        high = {std::max(high.x, box.end().x), std::max(high.y, box.end().y), std::max(high.z, box.end().z)};
    }
    double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
    for (int c = 0; c < 8; ++c) {
        const Point seen = VideoCamera::seen({c & 1 ? high.x : low.x, c & 2 ? high.y : low.y, c & 4 ? high.z : low.z});
        x0 = std::min(x0, seen.x), x1 = std::max(x1, seen.x);
        y0 = std::min(y0, seen.y), y1 = std::max(y1, seen.y);
    }
    const double sx = _density, sy = _density * VideoCamera::DEPTH_SCALE;
    const int pad = outline_width(_density * _sharper) / _sharper + 3;  // the outline and reduction
    const int left = int(std::floor(x0 * sx)) - pad, top = int(std::floor(y0 * sy)) - pad;
    const int right = int(std::ceil(x1 * sx)) + pad, bottom = int(std::ceil(y1 * sy)) + pad;
    return engine::Rect{left, top, right - left, bottom - top}.intersected(region_of(i));
}

void FigureStage::_ask_region(int i) {
    _redraw = true;
    if (!_view) return;
    Slot& s = _slots[size_t(i)];
    s.asked++;
    s.asked_at = _view->times_drawn();
    if (_whole_due()) {
        s.drawn = region_of(i);
        return;
    }
    const engine::Rect now = _bounds_of(i);
    const engine::Rect r = now.united(s.drawn).intersected(region_of(i));
    s.drawn = now;
    if (r.empty()) return;
    _view->regions.push_back({r, s.pivot});
    _view->draw_again();
}

engine::Rect FigureStage::region_of(int i) const {
    const Slot& s = _slots[size_t(i)];
    const double sx = _density, sy = _density * VideoCamera::DEPTH_SCALE;
    const double side = s.tiles * TILE;
    return {round_half_away(s.corner.x * sx), round_half_away(s.corner.y * sy),
            round_half_away(side * sx), round_half_away(side * sy)};
}

FigureStage::Figure FigureStage::_figure(int i) const {
    const Slot& s = _slots[size_t(i)];
    const double sx = _density, sy = _density * VideoCamera::DEPTH_SCALE;
    const engine::Rect r = region_of(i);
    const Point cut = {r.x / sx, r.y / sy};
    Figure f;
    f.region = r;
    f.stands = {s.stands.x + s.corner.x - cut.x, s.stands.y + s.corner.y - cut.y};
    f.placed = {16 - f.stands.x, 16 - f.stands.y};
    f.size = {r.w / sx, r.h / sy};
    f.shown = true;
    return f;
}

void FigureStage::keep_only(const std::set<uint32_t>& shown, const std::vector<uint32_t>& fallen) {
    std::vector<int> gone;
    for (const auto& [id, slot] : _slot_of) {
        if (!shown.count(id) && std::find(fallen.begin(), fallen.end(), id) == fallen.end()) {
            gone.push_back(slot);
        }
    }
    for (int slot : gone) _give_back(slot);
}

FigureStage::Figure FigureStage::figure_of(uint32_t creature_id, int look_type,
                                           const OutfitModel& model, const CreatureMotion& motion,
                                           int64_t now_msec, const Json& stance,
                                           std::optional<std::pair<int, int>> toward) {
    return _live(creature_id, look_type, model, motion, now_msec, &stance, toward, Doing{});
}

FigureStage::Figure FigureStage::figure_of(uint32_t creature_id, int look_type,
                                           const OutfitModel& model, const CreatureMotion& motion,
                                           int64_t now_msec, const Doing& doing) {
    return _live(creature_id, look_type, model, motion, now_msec, nullptr,
                 toward_of(motion, doing.strike, doing.struck, now_msec), doing);
}

namespace {

// The heading of a direction's step, 0 to 360.
double bearing_of(Creature::Direction d) {
    const auto [dx, dy] = FigureStage::step_offset(d);
    return FigureStage::heading_of(dx, dy);
}

// A strike aims on the floor when its target is on the creature's floor and not its own tile.
bool aims_on_floor(const CreatureMotion& motion, const CreatureStrike* strike) {
    return strike && strike->target.z == motion.position.z &&
           !(strike->target.x == motion.position.x && strike->target.y == motion.position.y);
}

// The heading toward the strike's target in steps of 45 degrees.
double aim_of(const CreatureMotion& motion, const CreatureStrike& strike) {
    const double h = FigureStage::heading_of(strike.target.x - motion.position.x, strike.target.y - motion.position.y);
    const double snapped = std::round(h / 45.0) * 45.0;
    return snapped >= 360.0 ? snapped - 360.0 : snapped;
}

}  // namespace

void FigureStage::_twist(PosedFigure& posed, double radians) {
    if (std::abs(radians) < 1e-9 || posed.twisting.empty()) return;
    engine::Skeleton3D& sk = posed.skeleton();
    const float share = float(radians / double(posed.twisting.size()));
    for (int b : posed.twisting) {
        const int parent = sk.bone_parent(b);
        const engine::Quat p = parent >= 0 ? engine::Transform3D::from_matrix(sk.bone_global_pose(parent)).rotation.normalized()
                                           : engine::Quat{};
        const engine::Vec3 axis = p.inverse().rotate(posed.upright).normalized();
        const engine::Quat q = engine::Quat::axis_angle(axis, share);
        sk.set_bone_pose_rotation(b, (q * sk.bone_pose(b).rotation).normalized());
    }
}

FigureStage::Figure FigureStage::_live(uint32_t creature_id, int look_type, const OutfitModel& model,
                                       const CreatureMotion& motion, int64_t now_msec,
                                       const Json* given_stance,
                                       std::optional<std::pair<int, int>> toward, const Doing& doing) {
    const int i = _take_slot(creature_id, look_type, model);
    if (i < 0) return {};
    PosedFigure* posed = _show(i, look_type, model);
    if (!posed) {
        _give_back(i);
        return {};
    }
    Slot& s = _slots[size_t(i)];
    _stand_at(s, slot_of(model).second);
    double turn =
        motion.carried ? motion.yaw
                       : TURNS[size_t(row_of(facing_of(motion.direction, toward)))] + aim_turn(toward);
    // A strike the model does not play is not shown.
    const Json* played = played_for(model, doing.strike, doing.held);
    const double struck = played ? doing.struck : -1.0;
    // While striking every change of place happens at once, without a gesture.
    _hold(*posed, doing.held, doing.bearing, struck < 0 ? now_msec : -1);
    const Json* stance = given_stance ? given_stance : &run_stance(model, doing.held, motion, doing.bearing);
    // The kiting layer's weight, and whether it still lets a planted foot go.
    FigureKite* kite = posed->kite.get();
    const bool on_floor = aims_on_floor(motion, doing.strike);
    double weight = 0;
    if (kite && doing.strike && motion.walking && !motion.carried && !posed->legs.empty() &&
        !FigureKite::whole(model, doing.strike) && on_floor) {
        weight = FigureKite::weight(played, *doing.strike, now_msec);
        weight = kite->guard(weight, doing.guarded, now_msec);
        weight = kite->weigh(weight, doing.strike->msec);
    }
    const bool letting_go = kite && weight <= 0 && kite->holding() && doing.strike && motion.walking && !motion.carried;
    const FigureRun::Ground ground = {motion.position.x + motion.walk_offset.x / 32.0,
                                      motion.position.y + motion.walk_offset.y / 32.0};
    bool turning = false;
    if (posed->run && !motion.carried) {
        const double to = toward ? turn : bearing_of(motion.direction);
        turn = posed->run->face(to, struck >= 0, ground, now_msec);
        turning = std::abs(angle_between(to, turn)) > 1e-9;
    }
    // A standing kiting figure turned away from its target lowers its weapon.
    if (kite && !motion.walking && !motion.carried && doing.strike && on_floor) {
        const double off = std::abs(angle_between(turn, aim_of(motion, *doing.strike)));
        if (off > LOWERED_FROM) posed->lowered = true;
        else if (off <= RAISED_WITHIN) posed->lowered = false;
    } else {
        posed->lowered = false;
    }
    if (posed->lowered && stance_of(model, doing.held, Bearing::CALM).has("stand")) {
        stance = &stance_of(model, doing.held, Bearing::CALM);
    }
    std::string strike_clip;
    bool blended = false;
    int64_t step_msec = 0;
    if (played) strike_clip = (*played)["clip"].is_string() ? (*played)["clip"].as_string() : std::string();
    if (kite && (weight > 0 || letting_go)) {
        const FigureStep step = step_of(*posed, motion, *stance);
        FigureKite::Frame frame;
        frame.step = &step;
        frame.blow = strike_clip;
        frame.blow_time = FigureKite::strike_clip_time(played, *doing.strike, now_msec);
        frame.weight = weight;
        frame.left_ms = FigureKite::left_ms(played, *doing.strike, now_msec);
        frame.running = runs(model, motion);
        frame.going = bearing_of(motion.direction);
        frame.aim = aim_of(motion, *doing.strike);
        frame.ground = ground;
        frame.now_msec = now_msec;
        engine::Skeleton3D& sk = posed->skeleton();
        frame.both_fists_of = [&]() { return both_fists(sk, model, doing.held); };
        frame.regrip = [&](const FigureGrip& grip) { regrip(sk, grip); };
        turn = kite->pose(*posed, *posed->run, frame);
        posed->run->faced(turn);
        posed->keyed(step.rest + "+" + strike_clip);
    } else if (struck < 0 && posed->pieces.gesture) {
        posed->gesture_pose(*posed->pieces.gesture, posed->pieces.gesture_at, motion, *stance, now_msec);
    } else if (struck < 0) {
        // Standing in a clip, on its own, the figure is posed at whole steps of the clock.
        const std::string stand =
            (*stance)["stand"].is_string() ? (*stance)["stand"].as_string() : "";
        if (steps_standing && !motion.walking && !motion.seated && !motion.carried && !turning &&
            !stand.empty() && !posed->easing(now_msec)) {
            const int64_t needed = stand_step_msec(*posed, stand);
            _standing_steps[creature_id] = needed;
            step_msec = SwayClock::on_grid(needed, step_grid_msec);
        }
        posed->pose(motion, *stance,
                    step_msec > 0 ? SwayClock::shown_msec(now_msec, step_msec) : now_msec);
    } else {
        blended = (*played)["blended"].is_bool() && (*played)["blended"].as_bool();
        if (motion.walking && !posed->legs.empty() && !kite) {
            const FigureStep step = step_of(*posed, motion, *stance);
            posed->strike_stepping(step, strike_clip, struck, backpedals(motion, doing.strike, struck));
            posed->keyed(step.rest + "+" + strike_clip);
        } else {
            posed->play(strike_clip, struck);
            posed->keyed(strike_clip);
            if (kite && motion.walking && on_floor) turn = aim_of(motion, *doing.strike);
        }
    }
    _turn(s, turn);
    _turns[creature_id] = turn;
    if (!kite && struck >= 0) _twist(*posed, trunk_turn(motion, doing.strike, struck));
    if (kite && weight <= 0 && !letting_go) kite->stop();
    // The grip is found while an ease may run, and put back after it.
    const bool kiting = weight > 0 || (kite && kite->kiting());
    std::optional<FigureGrip> grip;
    std::optional<std::pair<int64_t, std::string>> counted;
    if ((struck >= 0 || weight > 0) && doing.strike) counted = std::pair{doing.strike->msec, doing.strike->clip};
    if (posed->may_ease(now_msec, counted)) grip = both_fists(posed->skeleton(), model, doing.held);
    const bool eased = posed->ease(now_msec, counted, blended, motion.walking, kiting);
    if (eased && grip) {
        regrip(posed->skeleton(), *grip);
        posed->keep_shown_hands(*grip);
    }
    posed->kite_easing = weight > 0;
    _eased_at[creature_id] = now_msec;
    if (step_msec == 0) _standing_steps.erase(creature_id);
    _work(*posed, struck >= 0 ? struck : 0.0, strike_clip);
    _tuck(*posed, doing.held);
    _light_as_standing(*posed, false);
    _ask_region(i);
    Figure f = _figure(i);
    s.placed = f.placed;
    if (!eased) f.step_msec = step_msec;
    return f;
}

int64_t FigureStage::stand_step_msec(PosedFigure& posed, const std::string& clip) const {
    const double px_per_second = posed.fastest_in(clip) / UNIT_PER_PX * double(_density);
    return SwayClock::step_msec(px_per_second);
}

int64_t FigureStage::finest_standing_step() const {
    int64_t finest = SwayClock::LONGEST_STEP_MSEC;
    for (const auto& [id, step] : _standing_steps) finest = std::min(finest, step);
    return finest;
}

FigureStage::Figure FigureStage::fallen_figure_of(uint32_t creature_id, int look_type,
                                                  const OutfitModel& model,
                                                  Creature::Direction direction, int64_t msec,
                                                  const std::vector<Held>& held, Bearing bearing) {
    const Json& death = model.rig()["death"];
    const int i = _take_slot(creature_id, look_type, model);
    if (i < 0) return {};
    PosedFigure* posed = _show(i, look_type, model);
    if (!posed) {
        _give_back(i);
        return {};
    }
    Slot& s = _slots[size_t(i)];
    _stand_at(s, slot_of(model).second);
    // A creature seen alive falls the way its figure last faced (an aim, or a kiting figure's
    // limited turn, can leave it facing other than its direction); a corpse met lying, its way.
    const auto shown = _turns.find(creature_id);
    const double turn = shown != _turns.end() ? shown->second : TURNS[size_t(row_of(direction))];
    _turn(s, turn);
    _turns[creature_id] = turn;
    const double to = JsonNumbers::real(death["to"]);
    const double ms = JsonNumbers::real(death["ms"]);
    const double at = ms > PosedFigure::EPSILON ? std::min(double(std::max<int64_t>(msec, 0)) * to / ms, to) : to;
    const std::string clip = death["clip"].is_string() ? death["clip"].as_string() : std::string();
    posed->forget_shown();  // no ease runs from a fallen pose
    _hold(*posed, held, bearing, -1);
    posed->play(clip, at);
    _tuck(*posed, held);
    _light_as_standing(*posed, true);
    _ask_region(i);
    Figure f = _figure(i);
    s.placed = f.placed;
    return f;
}

void FigureStage::_light_as_standing(PosedFigure& posed, bool fallen) {
    std::optional<engine::Vec3> toward;
    if (fallen && posed.body >= 0) {
        // The body bone's turn from its rest, in the scene's space: a surface the fall turned
        // meets the light turned the same way as it met the light standing.
        const engine::Skeleton3D& skeleton = posed.skeleton();
        const engine::Mat4 world = skeleton.global_matrix();
        const engine::Mat4 fall = world * skeleton.bone_global_pose(posed.body) *
                                  skeleton.bone_global_rest(posed.body).inverse() * world.inverse();
        toward = fall.direction(-_light->direction()).normalized();
    }
    if (!toward && !posed.lit_toward) return;  // a fallen figure's new pieces are lit too
    posed.lit_toward = toward;
    OutfitFigures::light(posed.root(), toward);
}

int FigureStage::slot_index(uint32_t creature_id) const {
    auto it = _slot_of.find(creature_id);
    return it == _slot_of.end() ? -1 : it->second;
}

int FigureStage::shown_look(uint32_t creature_id) const {
    const int i = slot_index(creature_id);
    return i < 0 ? -1 : _slots[size_t(i)].look_type;
}

bool FigureStage::easing(uint32_t creature_id) const {
    const int i = slot_index(creature_id);
    if (i < 0) return false;
    const Slot& s = _slots[size_t(i)];
    auto it = s.posed.find(s.look_type);
    auto at = _eased_at.find(creature_id);
    return it != s.posed.end() && at != _eased_at.end() &&
           (it->second->easing(at->second) || it->second->pieces.gesture || it->second->kite_easing);
}

double FigureStage::turn_of(uint32_t creature_id) const {
    auto it = _turns.find(creature_id);
    return it == _turns.end() ? 0.0 : it->second;
}

engine::Node3D* FigureStage::shown_root(uint32_t creature_id) {
    const int i = slot_index(creature_id);
    if (i < 0) return nullptr;
    Slot& s = _slots[size_t(i)];
    auto it = s.posed.find(s.look_type);
    return it == s.posed.end() ? nullptr : &it->second->root();
}

void FigureStage::paint(uint32_t creature_id, const std::array<engine::Color, 4>& tints) {
    engine::Node3D* root = shown_root(creature_id);
    if (!root) return;
    auto it = _painted.find(root);
    if (it != _painted.end() && it->second == tints) return;
    OutfitFigures::paint(*root, tints);
    _painted[root] = tints;
    _ask_region(slot_index(creature_id));
}

std::optional<FigureStage::Body> FigureStage::body_of(uint32_t creature_id) const {
    const int i = slot_index(creature_id);
    if (i < 0) return std::nullopt;
    const Slot& s = _slots[size_t(i)];
    auto it = s.posed.find(s.look_type);
    if (it == s.posed.end()) return std::nullopt;
    const engine::Node3D& root = it->second->root();
    engine::Transform3D turn = s.pivot->transform();
    turn.position = {0, 0, 0};
    return Body{&root, turn.matrix() * root.transform().matrix()};
}

std::optional<FigureStage::Outlined> FigureStage::outlined_of(uint32_t creature_id,
                                                              engine::Renderer3D* renderer) {
    const int i = slot_index(creature_id);
    if (i < 0 || !_view || !renderer) return std::nullopt;
    const std::vector<engine::PicturePass> chain = _view->passes;
    _view->passes = _outline_passes();
    _view->regions.clear();
    renderer->render_now(*_view);
    const engine::Rect r = region_of(i);
    const engine::Rect cut = {round_half_away(r.x * _sharper), round_half_away(r.y * _sharper),
                              round_half_away(r.w * _sharper), round_half_away(r.h * _sharper)};
    Outlined out;
    out.picture = renderer->read_back(*_view, cut);
    _view->passes = chain;
    _ask_redraw();
    const Figure f = _figure(i);
    out.foot = {f.stands.x * _density * _sharper, f.stands.y * _density * VideoCamera::DEPTH_SCALE * _sharper};
    out.placed = _slots[size_t(i)].placed;
    if (out.picture.empty()) return std::nullopt;
    return out;
}

bool FigureStage::covers(uint32_t creature_id, Point at, Point pixel) const {
    const int i = slot_index(creature_id);
    if (i < 0) return false;
    if (_renderer && _view) {
        // An answer read after the figure's last ask was drawn, or before any drawing since.
        const Slot& slot = _slots[size_t(i)];
        const int64_t drawings = _view->times_drawn();
        std::erase_if(_cover_answers, [&](const CoverAnswer& a) {
            const Slot& of = _slots[size_t(a.slot)];
            return a.asked != of.asked || (a.drawings <= of.asked_at && a.drawings != drawings);
        });
        for (const CoverAnswer& a : _cover_answers)
            if (a.creature_id == creature_id && a.slot == i && a.at.x == at.x && a.at.y == at.y &&
                a.pixel.x == pixel.x && a.pixel.y == pixel.y)
                return a.covered;
        const bool covered = _drawn_near(i, at, pixel);
        if (_cover_answers.size() >= MOST_COVER_ANSWERS) _cover_answers.erase(_cover_answers.begin());
        _cover_answers.push_back({creature_id, i, at, pixel, covered, slot.asked, drawings});
        return covered;
    }
    const Slot& s = _slots[size_t(i)];
    return pixel.x >= at.x && pixel.x < at.x + TILE && pixel.y >= at.y + s.placed.y &&
           pixel.y < at.y + TILE;
}

bool FigureStage::_drawn_near(int i, Point at, Point pixel) const {
    const Figure f = _figure(i);
    const double left = at.x + f.placed.x, top = at.y + f.placed.y;
    const double reach = COVER_REACH;
    if (f.size.x <= 0 || f.size.y <= 0 || pixel.x < left - reach || pixel.x >= left + f.size.x + reach ||
        pixel.y < top - reach || pixel.y >= top + f.size.y + reach) {
        return false;
    }
    // The picture holds the region at `sharper` times its px; the slot's own part of it only.
    const double sx = f.region.w * _sharper / f.size.x, sy = f.region.h * _sharper / f.size.y;
    const engine::Rect own = {f.region.x * _sharper, f.region.y * _sharper, f.region.w * _sharper,
                              f.region.h * _sharper};
    const auto picture_px = [&](double x, double y) {
        return engine::Vec2{float(own.x + std::floor((x - left) * sx)), float(own.y + std::floor((y - top) * sy))};
    };
    const engine::Vec2 a = picture_px(pixel.x - reach, pixel.y - reach);
    const engine::Vec2 b = picture_px(pixel.x + reach, pixel.y + reach);
    const int x0 = std::max(own.x, int(a.x)), y0 = std::max(own.y, int(a.y));
    const int x1 = std::min(own.x + own.w, int(b.x) + 1), y1 = std::min(own.y + own.h, int(b.y) + 1);
    if (x1 <= x0 || y1 <= y0) return false;
    const engine::Image near = _renderer->read_back(*_view, {x0, y0, x1 - x0, y1 - y0});
    _cover_reads++;
    // The pixel and its eight neighbours 2 map px away, as a sheet is hit.
    for (const double dx : {0.0, -reach, reach}) {
        for (const double dy : {0.0, -reach, reach}) {
            const engine::Vec2 p = picture_px(pixel.x + dx, pixel.y + dy);
            if (p.x < float(own.x) || p.y < float(own.y) || p.x >= float(own.x + own.w) || p.y >= float(own.y + own.h)) {
                continue;
            }
            if (near.pixel(int(p.x) - x0, int(p.y) - y0).a >= COVER_ALPHA) return true;
        }
    }
    return false;
}
