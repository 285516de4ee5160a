#include "presentation/world/world_view.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "engine/log.h"
#include "engine/text.h"
#include "presentation/creature_marks.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/wall_stage.h"
#include "presentation/world/world_overlays.h"

namespace {

int round_half_away(double v) {
    return int(std::round(v));
}

}  // namespace

void WorldView::on_item_used_on(uint32_t creature_id) {
    if (overlays) overlays->item_used_on(creature_id);
}

// u_axis: (1, 0) across or (0, 1) down; u_step: source px per target px along it. A cubic
// kernel (Catmull-Rom: as sharp as the picture's px allow, little ringing, weights from a few
// multiplications instead of sines): four taps when the picture is enlarged; when it is made
// smaller the kernel widens with the step, so no source px is skipped. Taps are read at whole
// texel coordinates, clamped to the picture's edge as the sampler would. The program holds only
// the way its step needs, the taps of a smaller picture counted in (2 x RADIUS of them).
namespace {

const char* const LANCZOS_HEAD = R"(
uniform vec2 u_axis;
uniform float u_step;
float cubic(float x) {
    x = abs(x);
    if (x < 1.0) return (1.5 * x - 2.5) * x * x + 1.0;
    if (x < 2.0) return ((-0.5 * x + 2.5) * x - 4.0) * x + 2.0;
    return 0.0;
}
ivec2 g_along;
ivec2 g_fixed;
int g_last;
vec4 texel_at(int t) {
    vec4 c = texelFetch(u_texture, g_fixed + g_along * clamp(t, 0, g_last), 0);
    return u_premultiplied ? c : vec4(c.rgb * c.a, c.a);
}
void main() {
    vec2 src = v_uv * u_texture_size;
    ivec2 size = ivec2(u_texture_size);
    g_along = u_axis.x > 0.5 ? ivec2(1, 0) : ivec2(0, 1);
    g_last = (u_axis.x > 0.5 ? size.x : size.y) - 1;
    g_fixed = clamp(ivec2(floor(src)), ivec2(0), size - 1) * (ivec2(1) - g_along);
    float centre = dot(src, u_axis) - 0.5;
    float base = floor(centre);
    int b = int(base);
    vec4 c;
)";

// Enlarging: taps at b - 1 .. b + 2, the weights of Catmull-Rom at d + 1, d, 1 - d and 2 - d,
// which sum to one.
const char* const LANCZOS_ENLARGING = R"(
    float d = centre - base;
    float d2 = d * d, d3 = d2 * d;
    float w0 = -0.5 * d3 + d2 - 0.5 * d;
    float w1 = 1.5 * d3 - 2.5 * d2 + 1.0;
    float w2 = -1.5 * d3 + 2.0 * d2 + 0.5 * d;
    float w3 = 0.5 * d3 - 0.5 * d2;
    c = w0 * texel_at(b - 1) + w1 * texel_at(b) + w2 * texel_at(b + 1) + w3 * texel_at(b + 2);
)";

// Making smaller: the kernel widens with the step, so no source px is skipped.
const char* const LANCZOS_REDUCING = R"(
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int i = 1 - RADIUS; i <= RADIUS; i++) {
        float w = cubic((centre - base - float(i)) / u_step);
        sum += w * texel_at(b + i);
        total += w;
    }
    c = total > 0.0 ? sum / total : vec4(0.0);
)";

const char* const LANCZOS_TAIL = R"(
    c = clamp(c, 0.0, 1.0);
    c.rgb = min(c.rgb, vec3(c.a));
    c *= v_color;
    frag_color = c;
}
)";

// 0 when enlarging, else the kernel's reach in source px.
int lanczos_radius(float step) {
    return step <= 1.0f ? 0 : int(std::ceil(2.0f * step));
}

}  // namespace

std::string WorldView::lanczos_body(float step) {
    const int radius = lanczos_radius(step);
    if (radius == 0) return std::string(LANCZOS_HEAD) + LANCZOS_ENLARGING + LANCZOS_TAIL;
    return "const int RADIUS = " + std::to_string(radius) + ";" + LANCZOS_HEAD +
           LANCZOS_REDUCING + LANCZOS_TAIL;
}

engine::Shader& WorldView::_lanczos_for(float step) {
    std::unique_ptr<engine::Shader>& made = _lanczos[lanczos_radius(step)];
    if (!made) made = std::make_unique<engine::Shader>(LANCZOS_PASS, lanczos_body(step));
    return *made;
}

// A pass's material on the program of its step (a new material when the program changes).
void WorldView::_pass_material(std::unique_ptr<engine::Material>& pass, float step) {
    engine::Shader& shader = _lanczos_for(step);
    if (!pass || &pass->shader() != &shader) pass = std::make_unique<engine::Material>(shader);
}

// Black over the view, of a strength that grows smoothly from u_from of the way out to its
// corners, at most u_depth; drawn over a white picture spanning the view (its uv 0 to 1), so
// the world under it darkens and stays opaque.
const char* const WorldView::VIGNETTE_BODY = R"(
uniform float u_depth;
uniform float u_from;
void main() {
    vec2 d = (v_uv - 0.5) * 2.0;
    frag_color = vec4(0.0, 0.0, 0.0, u_depth * smoothstep(u_from, 1.4142136, length(d)));
}
)";

WorldView::WorldView() = default;

WorldView::~WorldView() {
    free_items();
}

void WorldView::free_items() {
    _connections.clear();
    if (_canvas) _canvas->free_items();
    _canvas.reset();
    if (_map_area && _map_area->parent()) _map_area->parent()->remove_child(*_map_area);
    _map_area = nullptr;
    _picture_item = nullptr;
    _weather_root = nullptr;
    _vignette_item = nullptr;
    _across_item = nullptr;
    _down_item = nullptr;
    _down.reset();
    _across.reset();
    _world_root = nullptr;
    _light_item = nullptr;
    _map_picture.reset();
}

// ---- layout ----

WorldView::Layout WorldView::layout_for(engine::Vec2 view_size, double zoom) {
    Layout l;
    l.size = view_size;
    const double seen_w = VISIBLE_PX.x * SEEN_PER_WORLD_PX.x;
    const double seen_h = VISIBLE_PX.y * SEEN_PER_WORLD_PX.y;
    const double w = std::max(1.0, double(view_size.x));
    const double h = std::max(1.0, double(view_size.y));
    const double fit = std::min(seen_w / w, seen_h / h);
    const double whole_w = w * fit;
    const double whole_h = h * fit;
    l.shown = {float(std::min(double(VISIBLE_PX.x),
                              double(round_half_away(whole_w / zoom / SEEN_PER_WORLD_PX.x)))),
               float(std::min(double(VISIBLE_PX.y),
                              double(round_half_away(whole_h / zoom / SEEN_PER_WORLD_PX.y))))};
    l.shown.x = std::max(1.0f, l.shown.x);
    l.shown.y = std::max(1.0f, l.shown.y);
    l.crop_corner = {float(int((VISIBLE_PX.x - l.shown.x) / 2)),
                     float(int((VISIBLE_PX.y - l.shown.y) / 2))};
    l.view_scale = {float(w / l.shown.x), float(h / l.shown.y)};
    l.render_scale =
        std::clamp(round_half_away(std::min(double(l.view_scale.x),
                                            double(l.view_scale.y) / WorldPainter::DEPTH_SCALE)),
                   1, MAX_RENDER_SCALE);
    const double psx = l.render_scale;
    const double psy = l.render_scale * WorldPainter::DEPTH_SCALE;
    l.picture_size = {float(std::ceil(VISIBLE_PX.x * psx - 1e-6)),
                      float(std::ceil(VISIBLE_PX.y * psy - 1e-6))};
    l.shown_rect = {float(l.crop_corner.x * psx), float(l.crop_corner.y * psy),
                    float(l.shown.x * psx), float(l.shown.y * psy)};
    l.step = {float(l.shown_rect.w / w), float(l.shown_rect.h / h)};
    return l;
}

void WorldView::zoom_by(int steps) {
    _zoom_step = std::clamp(_zoom_step + steps, 0, int(ZOOMS.size()) - 1);
}

void WorldView::set_rect(const engine::RectF& rect) {
    _rect = rect;
    if (_map_area) {
        _map_area->set_position(rect.x, rect.y);
        _map_area->set_clip({0, 0, rect.w, rect.h});
    }
}

void WorldView::_relayout() {
    _layout = layout_for({_rect.w, _rect.h}, zoom());
    _laid_size = {_rect.w, _rect.h};
    _laid_zoom = _zoom_step;
    _canvas->set_render_scale(_layout.render_scale);
    _painter->density = _layout.render_scale;
    _map_picture->set_size(int(_layout.picture_size.x), int(_layout.picture_size.y));
    // Two one-dimensional passes from the picture's shown part to the view's exact size.
    const int across_w = std::max(1, int(std::lround(_rect.w)));
    const int down_h = std::max(1, int(std::lround(_rect.h)));
    _across->set_size(across_w, int(_layout.picture_size.y));
    _down->set_size(across_w, down_h);
    const float across_step = _layout.shown_rect.w / float(across_w);
    const float down_step = _layout.shown_rect.h / float(down_h);
    _pass_material(_across_pass, across_step);
    _pass_material(_down_pass, down_step);
    _across_item->set_material(_across_pass.get());
    _down_item->set_material(_down_pass.get());
    _across_item->clear();
    _across_item->texture_rect(_map_picture->texture(),
                               {0, 0, float(across_w), _layout.picture_size.y},
                               {_layout.shown_rect.x, 0, _layout.shown_rect.w,
                                _layout.picture_size.y},
                               {255, 255, 255, 255}, engine::TextureFilter::NEAREST);
    // A px of a pass reads the picture's px up to twice its step away (at least two).
    const auto support = [](float step) { return std::ceil(2.0f * std::max(step, 1.0f)); };
    _across_pass->set("u_axis", engine::Vec2{1, 0});
    _across_pass->set("u_step", across_step);
    _across_pass->sample_reach = support(across_step);
    _down_item->clear();
    _down_item->texture_rect(_across->texture(), {0, 0, float(across_w), float(down_h)},
                             {0, _layout.shown_rect.y, float(across_w), _layout.shown_rect.h},
                             {255, 255, 255, 255}, engine::TextureFilter::NEAREST);
    _down_pass->set("u_axis", engine::Vec2{0, 1});
    _down_pass->set("u_step", down_step);
    _down_pass->sample_reach = support(down_step);
    _lay_shown_picture();
    _lay_vignette();
    _map_area->set_clip({0, 0, _rect.w, _rect.h});
    _offset_drawn = {-1e9f, -1e9f};  // the root's transform follows the new scale
    engine::Log::progress(engine::Text::format(
        "World view: %dx%d at zoom %.2f shows %dx%d world px at render scale %d (picture %dx%d)",
        across_w, down_h, zoom(), int(_layout.shown.x), int(_layout.shown.y), _layout.render_scale,
        _map_picture->width(), _map_picture->height()));
}

// The vignette leaves the px within VIGNETTE_FROM of the middle as they are: it is drawn only
// around them, in rectangles of whole px (each px in one of them, its uv where it lies in the
// view): above and below the round middle, and beside it in bands of rows.
void WorldView::_lay_vignette() {
    _vignette_item->clear();
    const int w = std::max(1, int(std::lround(_rect.w))), h = std::max(1, int(std::lround(_rect.h)));
    const auto part = [&](int x0, int y0, int x1, int y1) {
        if (x1 <= x0 || y1 <= y0) return;
        const float sx = float(_white->width()) / _rect.w, sy = float(_white->height()) / _rect.h;
        _vignette_item->texture_rect(*_white, {float(x0), float(y0), float(x1 - x0), float(y1 - y0)},
                                     {float(x0) * sx, float(y0) * sy, float(x1 - x0) * sx,
                                      float(y1 - y0) * sy});
    };
    // A px is untouched when its middle lies within the circle the shader measures: uv from the
    // view's middle, times 2, shorter than VIGNETTE_FROM (a hair within, for rounding).
    const double r = VIGNETTE_FROM * 0.999;
    const auto d = [](int px, float side) { return ((double(px) + 0.5) / side - 0.5) * 2.0; };
    const auto row_inside = [&](int y) { return std::abs(d(y, _rect.h)) < r; };
    int top = 0;
    while (top < h && !row_inside(top)) top++;
    int bottom = h;
    while (bottom > top && !row_inside(bottom - 1)) bottom--;
    part(0, 0, w, top);
    part(0, bottom, w, h);
    constexpr int BANDS = 12;
    for (int i = 0; i < BANDS; i++) {
        const int y0 = top + (bottom - top) * i / BANDS, y1 = top + (bottom - top) * (i + 1) / BANDS;
        if (y1 <= y0) continue;
        // The band's row farthest from the middle bounds the px left alone in all its rows.
        const double dy = std::max(std::abs(d(y0, _rect.h)), std::abs(d(y1 - 1, _rect.h)));
        const double half = std::sqrt(std::max(0.0, r * r - dy * dy));
        int x0 = 0;
        while (x0 < w && d(x0, _rect.w) <= -half) x0++;
        int x1 = w;
        while (x1 > x0 && d(x1 - 1, _rect.w) >= half) x1--;
        if (x1 <= x0) {
            part(0, y0, w, y1);
            continue;
        }
        part(0, y0, x0, y1);
        part(x1, y0, w, y1);
    }
}

// The same px either way: the pass down over the view's rectangle, or its kept picture px for
// px. The kept picture is drawn only while it is shown.
void WorldView::_lay_shown_picture() {
    _picture_item->clear();
    if (_down_kept) {
        _picture_item->set_material(nullptr);
        _picture_item->texture_rect(_down->texture(), {0, 0, _rect.w, _rect.h},
                                    {0, 0, float(_down->width()), float(_down->height())},
                                    {255, 255, 255, 255}, engine::TextureFilter::NEAREST);
        _down->set_update(engine::TargetUpdate::CHANGED);
    } else {
        _picture_item->set_material(_down_pass.get());
        _picture_item->texture_rect(
            _across->texture(), {0, 0, _rect.w, _rect.h},
            {0, _layout.shown_rect.y, float(_across->width()), _layout.shown_rect.h},
            {255, 255, 255, 255}, engine::TextureFilter::NEAREST);
        _down->set_update(engine::TargetUpdate::NEVER);
    }
}

// ---- setup ----

void WorldView::setup(GameState& state, const ArtCatalog* art, engine::Canvas& canvas,
                      engine::CanvasItem& parent) {
    _state = &state;
    _art = art;
    _screen = &canvas;
    std::vector<const engine::Texture*> pages;
    if (art) {
        pages = art->page_rids();
    } else {
        _white_page = engine::Texture::from_image(
            engine::Image::make(4, 4, engine::PixelFormat::RGBA8, {255, 255, 255, 255}));
        pages.push_back(_white_page.get());
    }
    _painter = std::make_unique<WorldPainter>(state, art);
    _painter->pieces_moved = [this] { pieces_moved.emit(); };
    _painter->outfits = outfits;
    _painter->atlas = atlas;
    _painter->pictures = pictures;
    if (pictures) {
        _floor_pictures = std::make_unique<FloorPictures>(*pictures);
        _painter->floor_pictures = _floor_pictures.get();
    }
    _painter->corpses = corpses;
    _painter->zones = zones;
    if (draw_cover && cover && cover->problem.empty()) _painter->cover = cover;
    if (flickering) _painter->flickering = *flickering;
    if (motion && motion->problem.empty()) {
        _light.flicker_hz = motion->flicker_hz;
        _light.flicker_reach = motion->flicker_reach;
    }
    if (ambient_light >= 0) least_light = MinimumLight::everywhere(ambient_light);
    _light_image = engine::Image::make(WorldPainter::DRAW_TILES.x, WorldPainter::DRAW_TILES.y,
                                       engine::PixelFormat::RGBA8, {255, 255, 255, 255});
    _light_texture = engine::Texture::from_image(_light_image);

    _map_area = &parent.add_child();
    _map_area->set_position(_rect.x, _rect.y);
    _map_picture = std::make_unique<engine::RenderTarget>(
        canvas, int(VISIBLE_PX.x), int(std::ceil(VISIBLE_PX.y * WorldPainter::DEPTH_SCALE)));
    // Drawn, and resampled, only in frames in which something in it changed.
    _map_picture->set_update(engine::TargetUpdate::CHANGED);
    _map_picture->clear_color = {0, 0, 0, 255};
    _map_picture->name = "MapPicture";
    _world_root = &_map_picture->root().add_child();
    _pass_material(_across_pass, 1.0f);
    _pass_material(_down_pass, 1.0f);
    _across = std::make_unique<engine::RenderTarget>(canvas, int(VISIBLE_PX.x),
                                                     int(_map_picture->height()));
    _across->set_update(engine::TargetUpdate::CHANGED);
    _across->clear_color = {0, 0, 0, 255};
    _across->name = "MapAcross";
    _across_item = &_across->root().add_child();
    _across_item->set_material(_across_pass.get());
    _down = std::make_unique<engine::RenderTarget>(canvas, std::max(1, int(std::lround(_rect.w))),
                                                   std::max(1, int(std::lround(_rect.h))));
    _down->set_update(engine::TargetUpdate::NEVER);
    _down->clear_color = {0, 0, 0, 255};
    _down->name = "MapDown";
    _down_item = &_down->root().add_child();
    _down_item->set_material(_down_pass.get());
    _down_kept = false;
    _map_drawings = -1;
    _map_whole_frames = _map_part_frames = 0;
    _picture_item = &_map_area->add_child();
    // Over the resampled picture: what moves every frame (the weather, in world px through
    // the view's scale, so the map picture and its passes stand while it moves), then the
    // vignette over everything the world shows.
    _weather_root = &_picture_item->add_child();
    _white = engine::Texture::from_image(
        engine::Image::make(4, 4, engine::PixelFormat::RGBA8, {255, 255, 255, 255}));
    _vignette_shader = std::make_unique<engine::Shader>(VIGNETTE, VIGNETTE_BODY);
    _vignette = std::make_unique<engine::Material>(*_vignette_shader);
    _vignette->set("u_depth", VIGNETTE_DEPTH);
    _vignette->set("u_from", VIGNETTE_FROM);
    _vignette_item = &_picture_item->add_child();
    _vignette_item->set_material(_vignette.get());
    // Both passes and the picture shown cover their whole picture with opaque colour: nothing
    // under them shows.
    _across_item->set_blend(engine::BlendMode::REPLACE);
    _down_item->set_blend(engine::BlendMode::REPLACE);
    _picture_item->set_blend(engine::BlendMode::REPLACE);
    _light_item = &_world_root->add_child(WorldCanvas::LIGHT_DRAW_INDEX);
    _light_item->set_blend(engine::BlendMode::MULTIPLY);
    _light_item->set_visible(false);
    _canvas = std::make_unique<WorldCanvas>(*_painter, state.map, pages, *_world_root);
    if (_painter->cover && _painter->cover->tuft_texture) {
        // The tufts sway and bend away from feet, one triangle list a diagonal.
        _tufts = std::make_unique<GroundTufts>(*_painter->cover);
        GroundTufts* tufts = _tufts.get();
        _canvas->tuft_material = &tufts->material();
        _canvas->draw_tufts = [tufts](engine::CanvasItem& item, const std::vector<float>& drawn) {
            tufts->add(item, drawn);
        };
    }

    if (overlays) overlays->setup(*this);
    if (overlays) _painter->strikes = &overlays->strikes();
    if (figures && outfits) {
        _painter->figures = figures;
        // A model measured: every creature is painted again, so those of its look take it up.
        _connections.add(figures->measured.connect([this] {
            for (const auto& [id, c] : _state->creatures) _touch(id);
            if (!figures->measuring()) figures_measured.emit();
        }));
        for (const auto& [look_type, model] : outfits->models()) figures->measure(look_type, *model);
        // A made look the catalog forgets takes its built figures with it.
        FigureStage* stage = figures;
        _connections.add(outfits->made_forgotten.connect(
            [stage](int look_type) { stage->forget_look(look_type); }));
    }
    _connections.add(state.outfit_changed.connect([this](const CreaturePtr& c) { _touch(c->id); }));
    _connections.add(state.worn_changed.connect([this](const CreaturePtr& c) { _touch(c->id); }));
    // The character's figure shows what it holds, in hand while it fights.
    _connections.add(state.player.inventory_changed.connect([this](LocalPlayer::Slot) { _touch(_state->player.id); }));
    _connections.add(state.player.conditions_changed.connect([this] { _touch(_state->player.id); }));
    _connections.add(state.ride_changed.connect([this](uint32_t mount, uint32_t rider) {
        _touch(mount);
        _touch(rider);
    }));
}

// ---- questions ----

std::optional<WorldView::Layers> WorldView::layers_of(const Creature& creature) {
    if (!_state || !_painter || !_painter->figures || !_map_picture) return std::nullopt;
    const CreatureMotion* m = _painter->motion_of(creature);
    if (!m) return std::nullopt;
    std::optional<FigureStage::Outlined> outlined = _painter->figures->outlined_of(creature.id, renderer3d);
    if (!outlined) return std::nullopt;
    const Position drawn = m->moves() ? m->walking_tile : m->position;
    const engine::Vec2 origin = _painter->origin_of(m->moves() ? m->position : drawn);
    const engine::Vec2 lift = WorldPainter::lifted_by(m->draw_elevation(_state->map));
    const engine::Vec2 corner = {origin.x + lift.x + float(m->walk_offset.x + m->lift.x),
                                 origin.y + lift.y + float(m->walk_offset.y + m->lift.y)};
    const engine::Vec2 offset = _painter->draw_offset();
    const engine::Vec2 placed = {float(outlined->placed.x), float(outlined->placed.y)};
    const engine::Vec2 quad = WorldPainter::on_whole_px({corner.x + placed.x, corner.y + placed.y}, offset,
                                                        _painter->figures->density());
    const engine::Vec2 foot = {quad.x - offset.x - _layout.crop_corner.x + 16 - placed.x,
                               quad.y - offset.y - _layout.crop_corner.y + 16 - placed.y};
    const double psx = _layout.render_scale, psy = _layout.render_scale * WorldPainter::DEPTH_SCALE;
    const engine::Rect cut = {int(std::lround(_layout.crop_corner.x * psx)), int(std::lround(_layout.crop_corner.y * psy)),
                              int(std::lround(_layout.shown.x * psx)), int(std::lround(_layout.shown.y * psy))};
    Layers l;
    engine::Image whole = _map_picture->read_back();
    whole.unpremultiply();
    l.world = engine::Image::make(std::max(1, cut.w), std::max(1, cut.h));
    for (int y = 0; y < cut.h; ++y)
        for (int x = 0; x < cut.w; ++x) l.world.set_pixel(x, y, whole.pixel(cut.x + x, cut.y + y));
    l.world_foot = {float((foot.x + _layout.crop_corner.x) * psx - cut.x),
                    float((foot.y + _layout.crop_corner.y) * psy - cut.y)};
    l.figure = std::move(outlined->picture);
    l.figure_foot = {float(outlined->foot.x), float(outlined->foot.y)};
    l.screen_foot = {_rect.x + foot.x * _layout.view_scale.x, _rect.y + foot.y * _layout.view_scale.y};
    l.light_on = _lights_on;
    const engine::Color c = _light.global_color();
    l.color = engine::Text::format("%02x%02x%02x", int(c.r), int(c.g), int(c.b));
    l.server_intensity = _state->world_light_intensity;
    return l;
}

bool WorldView::measuring_figures() const {
    return figures && _painter && _painter->figures && figures->measuring();
}

Position WorldView::position_at(engine::Vec2 point) const {
    if (!_state || !_state->player.has_position || !_painter || _layout.view_scale.x <= 0) {
        return NOWHERE;
    }
    const float lx = point.x - _rect.x;
    const float ly = point.y - _rect.y;
    if (lx < 0 || ly < 0 || lx >= _rect.w || ly >= _rect.h) return NOWHERE;
    const engine::Vec2 offset = _painter->draw_offset();
    const float wx = std::trunc(lx / _layout.view_scale.x) + _layout.crop_corner.x + offset.x;
    const float wy = std::trunc(ly / _layout.view_scale.y) + _layout.crop_corner.y + offset.y;
    return {int(std::floor(wx / float(TILE))), int(std::floor(wy / float(TILE))),
            _painter->camera().z};
}

const Creature* WorldView::creature_at(const Position& position) const {
    if (!_state) return nullptr;
    if (const Tile* tile = _state->map.find_tile(position)) {
        const Thing top = tile->top_creature(_state->player.id);
        if (top.creature) return top.creature.get();
    }
    return _painter ? _painter->walking_creature_on(position) : nullptr;
}

const Creature* WorldView::creature_under(engine::Vec2 point) const {
    if (!_state || !_state->player.has_position || !_painter) return nullptr;
    const float lx = point.x - _rect.x;
    const float ly = point.y - _rect.y;
    if (lx < 0 || ly < 0 || lx >= _rect.w || ly >= _rect.h) return nullptr;
    const engine::Vec2 offset = _painter->draw_offset();
    return _painter->creature_under({lx / _layout.view_scale.x + _layout.crop_corner.x + offset.x,
                                     ly / _layout.view_scale.y + _layout.crop_corner.y + offset.y});
}

bool WorldView::on_input(const engine::InputEvent& event) {
    if (event.type == engine::InputType::MOUSE_DOWN) {
        if (event.button == engine::MouseButton::WHEEL_UP) {
            zoom_by(1);
            return true;
        }
        if (event.button == engine::MouseButton::WHEEL_DOWN) {
            zoom_by(-1);
            return true;
        }
    }
    if (event.type == engine::InputType::PINCH) {
        _pinch *= double(event.scale);
        if (std::abs(_pinch - 1.0) >= PINCH_STEP - 1e-9) {
            zoom_by(_pinch > 1.0 ? 1 : -1);
            _pinch = 1.0;
        }
        return true;
    }
    return false;
}

// ---- the frame ----

void WorldView::_set_floors(const Position& camera, int64_t now_msec) {
    _first_visible = VisibleFloors::first(_state->map, camera, true);
    _first_drawn = VisibleFloors::first(_state->map, camera, false);
    _last_visible = VisibleFloors::last(camera);
    _fade.on_camera(camera, _first_visible, _last_visible, _first_drawn, now_msec);
}

bool WorldView::_invalidate(const std::vector<Position>& moving) {
    std::set<Position> gather;
    for (const Position& p : _state->map.take_changes()) gather.insert(p);
    const std::vector<Position> described = _state->map.take_described_changes();

    const std::map<uint32_t, engine::Color> squares =
        CreatureMarks::squares(_state->targets, hovered_creature);
    if (squares != _squares_drawn) {
        for (const auto& [id, c] : squares) _touch(id);
        for (const auto& [id, c] : _squares_drawn) _touch(id);
        _squares_drawn = squares;
        _painter->marks = squares;
    }
    for (uint32_t id : _touched) {
        const CreaturePtr c = _state->get_creature(id);
        if (!c || !c->is_on_map) continue;
        gather.insert(c->position);
        if (const CreatureMotion* m = _painter->motion_of(*c)) gather.insert(m->walking_tile);
    }
    _touched.clear();

    const PlayerWalk& walk = _state->player.walk;
    const Position destination = walk.is_auto_walking() ? walk.auto_walk_destination : NOWHERE;
    if (!(destination == _destination_drawn)) {
        if (!(destination == NOWHERE)) gather.insert(destination);
        if (!(_destination_drawn == NOWHERE)) gather.insert(_destination_drawn);
        _destination_drawn = destination;
        _painter->destination = destination;
    }
    const Position camera = _painter->camera();
    const int64_t step = walk.step_shown_since();
    if (!(camera == _player_tile_drawn) || step != _player_step_drawn) {
        if (!(_player_tile_drawn == NOWHERE)) gather.insert(_player_tile_drawn);
        gather.insert(camera);
        _player_tile_drawn = camera;
        _player_step_drawn = step;
    }
    for (const Position& p : _painter->walking_tiles()) gather.insert(p);
    std::set<Position> now_moving(moving.begin(), moving.end());
    for (const Position& p : now_moving) {
        if (!_moving_drawn.count(p)) gather.insert(p);
    }
    for (const Position& p : _moving_drawn) {
        if (!now_moving.count(p)) gather.insert(p);
    }
    _moving_drawn.swap(now_moving);

    for (const Position& p : described) _canvas->invalidate_around(p);
    for (const Position& p : gather) _canvas->invalidate(p);
    return !gather.empty() || !described.empty();
}

void WorldView::_apply_fade(int64_t now_msec) {
    _shown.clear();
    bool hidden_above = false;
    for (int z = VisibleFloors::MAX_Z; z >= 0; z--) {
        double level = 0.0;
        if (z >= _first_drawn && z <= _last_visible && !hidden_above) {
            level = _fade.level(z, now_msec);
            if (level == 0.0) hidden_above = true;
        }
        _canvas->set_level(z, level);
        if (level > 0) _shown.push_back(z);
    }
}

void WorldView::_update_light(bool moved, int64_t now_msec) {
    const Position camera = _painter->camera();
    int64_t intensity = _state->world_light_intensity;
    int64_t color = _state->world_light_color;
    if (camera.z > WorldMap::SEA_FLOOR) {
        intensity = 0;
        color = LightMap::WHITE;
    }
    const int least = least_light.percent_at(camera.z);
    _light.minimum_intensity = int(double(std::clamp(least, 0, 100)) / 100.0 * 255.0);
    _light.set_indoor_light(int(double(std::clamp(least_light.indoor, 0, 100)) / 100.0 * 255.0));
    _light.set_global_light(intensity, color);
    _light.set_time(now_msec);

    _lights_on = draw_lights && _light.drawn();
    if (_lights_on != _lights_were_on) _light_item->set_visible(_lights_on);
    const bool effect_lights = overlays && overlays->lights_due();
    if (_lights_on && (moved || !_lights_were_on || color != _light_color_drawn ||
                       _light.flicker_due() || effect_lights)) {
        _light.clear();
        _canvas->add_lights(_light, _shown, [this](int z, engine::Vec2 to_view) {
            if (overlays) overlays->add_lights(_light, z, to_view, *this);
        });
        if (_light.update(_light_image)) _light_texture->update(_light_image, 0, 0);
    }
    _light_color_drawn = color;
    _lights_were_on = _lights_on;
    const engine::Vec2 v = _painter->view_origin();
    if (!(v == _light_origin_drawn)) {
        _light_origin_drawn = v;
        _light_item->clear();
        _light_item->whole_texture(*_light_texture, {v.x, v.y, DRAW_PX.x, DRAW_PX.y},
                                   {255, 255, 255, 255}, engine::TextureFilter::LINEAR);
    }
}

void WorldView::_update_weather() {
    const Position camera = _painter->camera();
    const bool outdoors = camera.z <= WorldMap::SEA_FLOOR && _first_visible < camera.z;
    _weather_kind = WeatherAreas::Kind::NONE;
    _weather_strength = 0.0;
    if (!outdoors) return;
    if (forced_weather >= 0 && forced_weather <= int(WeatherAreas::Kind::FOG)) {
        _weather_kind = WeatherAreas::Kind(forced_weather);
        _weather_strength = 1.0;
    } else if (weather && forced_weather < 0) {
        _weather_kind = weather->kind_at(camera);
        const int64_t unix_sec = clock ? clock->unix_sec() : int64_t(std::time(nullptr));
        _weather_strength = weather->strength_at(camera, double(unix_sec));
    }
    // The world's overlays read this kind and strength each frame and draw the tint and the
    // weather under the world root at WorldCanvas::WEATHER_DRAW_INDEX.
}

void WorldView::use_walls(WallStage* stage, std::function<int64_t()> now) {
    _walls = stage;
    _wall_connections.clear();
    if (_painter) _painter->walls = stage;
    if (!stage || !_state) return;
    _wall_connections.add(_state->item_added.connect([stage, now](Position tile, const ItemPtr& item) {
        if (item && item->type) stage->appeared(tile, uint32_t(item->type->id), now ? now() : 0);
    }));
}

void WorldView::update(int64_t now_msec) {
    _changed = false;
    if (!_state) return;
    if (!_state->player.has_position) {
        // Before the world is entered the models are measured all the same.
        if (_painter->figures && _painter->figures->measuring()) _painter->figures->frame(renderer3d);
        return;
    }
    const Position camera = _state->player_position();
    if (overlays) overlays->carry_step(*this, now_msec);
    _painter->begin(camera, now_msec);
    if (_walls) {
        _walls->set_density(_layout.render_scale);
        _walls->keep_only(_state->map);
        _walls->update(now_msec);
    }
    if (overlays) overlays->lift_step(*this, now_msec);

    // A map picture drawn whole in the last two frames is taken to go on changing whole (a walk,
    // a scroll): the pass down goes to the screen, and a kept copy would cost one more pass a
    // frame. One that stood, or was drawn again only in part, in the last two frames is kept
    // (and the kept copy drawn again in that part). Between the two the way stays: a picture
    // drawn whole now and then (a step of the wind) keeps its copy, as each change of way lays
    // the shown picture anew and draws the whole view on the screen again.
    const int64_t map_drawings = _map_picture->times_drawn();
    std::vector<engine::Rect> in_part;
    const bool in_part_or_stood = _map_picture->changed_since(_map_drawings, in_part);
    _map_drawings = map_drawings;
    _map_whole_frames = in_part_or_stood ? 0 : _map_whole_frames + 1;
    _map_part_frames = in_part_or_stood ? _map_part_frames + 1 : 0;
    bool kept = _down_kept;
    if (_map_whole_frames >= WAY_FRAMES) kept = false;
    if (_map_part_frames >= WAY_FRAMES) kept = true;
    if (kept != _down_kept) {
        _down_kept = kept;
        _lay_shown_picture();
    }
    bool laid = false;
    if (!(_laid_size == engine::Vec2{_rect.w, _rect.h}) || _laid_zoom != _zoom_step) {
        _relayout();
        laid = true;
    }
    if (_painter->figures &&
        (_painter->figures->density() != _layout.render_scale || _figures_sharper != figure_sharper)) {
        // The figures are drawn anew at the picture's density: every creature is repainted.
        _figures_sharper = figure_sharper;
        _painter->figures->set_density(_layout.render_scale);
        _painter->figures->set_sharper(figure_sharper);
        for (const auto& [id, c] : _state->creatures) _touch(id);
    }
    const int most_density =
        texture_quality ? texture_quality->max_density() : TextureQuality::HIGHEST;
    if (_painter->max_density != most_density) {
        // The 2D sheets are drawn anew no denser than the cap: every creature and tile repaints.
        _painter->max_density = most_density;
        for (const auto& [id, c] : _state->creatures) _touch(id);
        for (const TilePtr& tile : _state->map.get_tiles()) _canvas->invalidate(tile->position);
        engine::Log::progress(
            engine::Text::format("World view: sheets drawn at density %d at most", most_density));
    }
    const bool camera_moved = _first_frame || !(camera == _camera_drawn);
    if (camera_moved) _set_floors(camera, now_msec);
    const bool rebuilt = _canvas->set_view(_first_drawn, _last_visible);
    const std::vector<Position> moving = _painter->moving_tiles();
    const bool changed = _invalidate(moving) || rebuilt;
    _canvas->animate(now_msec);
    _canvas->flush();
    if (_painter->figures) _painter->figures->frame(renderer3d);
    if (camera_moved) {
        _canvas->place_shadow(VisibleFloors::roofed(_first_visible, camera));
        _canvas->place_unsent();
    }
    _camera_drawn = camera;
    _first_frame = false;
    const bool news = _state->revision != _revision_drawn;
    _revision_drawn = _state->revision;
    _apply_fade(now_msec);

    const engine::Vec2 offset = _painter->draw_offset();
    if (!(offset == _offset_drawn) || laid) {
        _offset_drawn = offset;
        const float sx = float(_layout.render_scale);
        const float sy = float(_layout.render_scale * WorldPainter::DEPTH_SCALE);
        _world_root->set_transform(engine::Transform2D::scaling(sx, sy) *
                                   engine::Transform2D::translation(-offset.x, -offset.y));
        _weather_root->set_transform(
            engine::Transform2D::scaling(_layout.view_scale.x, _layout.view_scale.y) *
            engine::Transform2D::translation(-offset.x - _layout.crop_corner.x,
                                             -offset.y - _layout.crop_corner.y));
        if (_tufts) _tufts->view({sx, sy}, offset);
        _canvas->sway().view({sx, sy});
    }
    // One wind clock for tufts and pieces, stepped for the faster tips by a part of a world px,
    // a texel of their art (drawn nearest): a standing picture is drawn again a few times a
    // second, and at a finer render scale, where a texel spans several picture px and each step
    // moves a tip by as many, no more often.
    const double tips = std::max(_canvas->sway().tip_speed(), _tufts ? _tufts->tip_speed() : 0.0) /
                        double(std::max(_layout.render_scale, 1));
    // Standing figures step on the same grid, the finest step either needs: the map picture
    // stands between the grid's steps.
    const int64_t wind_step = SwayClock::step_msec(tips);
    int64_t grid = wind_step;
    if (_painter->figures) {
        grid = std::min(grid, _painter->figures->finest_standing_step());
        _painter->figures->step_grid_msec = grid;
    }
    const int64_t wind_msec = SwayClock::shown_msec(now_msec, SwayClock::on_grid(wind_step, grid));
    _canvas->sway().tick(wind_msec);
    if (_tufts) {
        _tufts->tick(wind_msec);
        _tufts->follow(_painter->feet());
    }
    if (overlays) overlays->effects_step(*this, now_msec);
    const std::vector<WorldPainter::FallenShade> fallen = _painter->fallen_shades();
    if (!fallen.empty() || _had_fallen) _canvas->place_fallen_shades(fallen);
    _had_fallen = !fallen.empty();
    _update_light(changed || news || !moving.empty(), now_msec);
    _update_weather();
    if (overlays) overlays->overlay_step(*this, now_msec);
    _changed = changed;
}
