// 3D views drawn off-screen on the software GL: a skinned figure at two facings, instanced
// quads coloured by their own data, a multisampled target, and the outline and resampling
// chain, compared with tolerant golden pictures or probed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "display_fixture.h"
#include "engine/clip3d.h"
#include "engine/frame_loop.h"
#include "engine/model3d.h"
#include "engine/render3d.h"

using namespace engine;

namespace {

constexpr const char* OUTLINE = R"(
uniform int width;
void main() {
    vec4 c = canvas_texel(v_uv);
    vec2 px = 1.0 / u_texture_size;
    float near = 0.0;
    for (int dy = -width; dy <= width; ++dy)
        for (int dx = -width; dx <= width; ++dx)
            near = max(near, texture(u_texture, v_uv + vec2(dx, dy) * px).a);
    frag_color = c + vec4(0.10, 0.07, 0.12, 1.0) * near * (1.0 - c.a);
}
)";

constexpr const char* LANCZOS = R"(
uniform vec2 axis;
uniform float step;
float lanczos(float x) {
    if (abs(x) < 1e-4) return 1.0;
    if (abs(x) >= 2.0) return 0.0;
    float p = 3.14159265 * x;
    return 2.0 * sin(p) * sin(p / 2.0) / (p * p);
}
void main() {
    vec4 sum = vec4(0.0);
    float total = 0.0;
    for (int k = -4; k <= 4; ++k) {
        float w = lanczos(float(k) / max(step, 1.0));
        sum += w * texture(u_texture, v_uv + axis * float(k) / u_texture_size);
        total += w;
    }
    vec4 c = max(sum / total, vec4(0.0));
    frag_color = vec4(min(c.rgb, vec3(c.a)), min(c.a, 1.0));
}
)";

// Colours each instance by its custom floats, lit by nothing.
constexpr const char* BY_CUSTOM = R"(
void main() { frag_color = finish(vec4(v_instance_custom.rgb * v_instance_color.rgb, 1.0)); }
)";

// Drops the vertices of the instances whose custom green is set, or all when `dropping_all`.
constexpr const char* DROPPING_GREEN = R"(
uniform bool dropping_all;
bool vertex_dropped() { return dropping_all || (u_instanced && a_icustom.g > 0.5); }
)";

// A tint from the node's own parameters, weighed by an array of the material's.
constexpr const char* TINTED = R"(
uniform vec3 tint;
uniform float shares[3];
uniform bool on;
void main() { frag_color = finish(vec4(on ? tint * (shares[0] + shares[2]) : vec3(1.0), 1.0)); }
)";

struct Stage {
    std::unique_ptr<VideoDisplay> display = test_display::open_offscreen(64, 64);
    Renderer3D* renderer = nullptr;
    Node3D scene{"scene"};
    Camera3D* camera = nullptr;
    DirectionalLight3D* light = nullptr;

    Stage() {
        if (!display) return;
        renderer = display->renderer3d();
        EXPECT_TRUE(renderer);
        // The figure camera: tilted 54 degrees down, 20 units back from what it looks at.
        camera = &scene.add(std::make_unique<Camera3D>("camera"));
        Quat tilt = Quat::euler_degrees(-54, 0, 0);
        camera->set_rotation(tilt);
        camera->set_position(Vec3{0, 0.3f, 0} + tilt.rotate({0, 0, 20}));
        camera->size = 0.8f;
        light = &scene.add(std::make_unique<DirectionalLight3D>("sun"));
        light->set_rotation(Quat::euler_degrees(-75, -135, 0));
        light->energy = 2.8f;
    }
    bool ready() const { return display && renderer && renderer->ok(); }
    std::unique_ptr<View3D> view(int w, int h) {
        auto v = std::make_unique<View3D>(display->canvas(), w, h);
        v->scene = &scene;
        v->camera = camera;
        v->light = light;
        return v;
    }
};

std::unique_ptr<Model3D> load(const std::string& name) {
    ModelResult r = ModelFile::load(std::string(GAME_SOURCE_DIR) + "/assets/models/" + name);
    EXPECT_TRUE(r.ok()) << r.problem;
    return std::move(r.model);
}

int count_alpha(const Image& im, int low, int high) {
    int n = 0;
    for (int y = 0; y < im.height(); ++y)
        for (int x = 0; x < im.width(); ++x) {
            int a = im.pixel(x, y).a;
            if (a >= low && a <= high) n++;
        }
    return n;
}

}  // namespace

TEST(Render3D, SkinnedFigureAtTwoFacings) {
    Stage st;
    ASSERT_TRUE(st.ready());
    auto model = load("figure.glb");
    ASSERT_TRUE(model);
    Node3D& fig = st.scene.add(model->instantiate());
    fig.clips()->set_current("Walking");
    fig.clips()->seek(fig, 0.2f);
    auto view = st.view(96, 96);
    Image front = st.renderer->read_back(*view);
    ASSERT_EQ(front.width(), 96);
    fig.set_rotation(Quat::axis_angle({0, 1, 0}, radians(90)));
    st.renderer->render_now(*view);
    Image side = st.renderer->read_back(*view);
    // Opaque figure, transparent around it; the facings differ.
    EXPECT_GT(count_alpha(front, 255, 255), 800);
    EXPECT_EQ(front.pixel(0, 0).a, 0);
    EXPECT_LT(count_alpha(side, 255, 255), count_alpha(front, 255, 255));
    test_display::expect_like_golden(front, "figure_front.png");
    test_display::expect_like_golden(side, "figure_side.png");

    // A region reads the same pixels as the whole picture has there.
    Image part = st.renderer->read_back(*view, {40, 20, 16, 24});
    ASSERT_EQ(part.width(), 16);
    for (int y = 0; y < 24; y += 5)
        for (int x = 0; x < 16; x += 5) EXPECT_EQ(part.pixel(x, y), side.pixel(40 + x, 20 + y));
    EXPECT_TRUE(st.renderer->read_back(*view, {200, 200, 4, 4}).empty());
}

TEST(Render3D, InstancedQuadsTakeTheirOwnData) {
    Stage st;
    ASSERT_TRUE(st.ready());
    Shader shader("by_custom", BY_CUSTOM);
    auto material = std::make_shared<Material>(shader);
    auto& quads = st.scene.add(std::make_unique<InstancedMesh3D>("quads", MeshBuilder::mesh_of(MeshBuilder::quad(0.1f, 0.1f))));
    quads.material = material;
    quads.custom_aabb = {{-12, -1, -12}, {24, 14, 24}};
    // Three quads facing the camera, side by side, red, green and blue from their custom floats.
    std::vector<float> buffer(3 * InstancedMesh3D::FLOATS_PER_INSTANCE, 0.0f);
    quads.set_buffer(buffer);
    Quat face = Quat::euler_degrees(-54, 0, 0);
    const Vec4 colours[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (int i = 0; i < 3; ++i)
        quads.set_instance(size_t(i), Mat4::trs({-0.2f + 0.2f * float(i), 0.3f, 0}, face, {1, 1, 1}), {1, 1, 1, 1},
                           colours[i]);
    auto view = st.view(80, 80);
    Image im = st.renderer->read_back(*view);
    ASSERT_FALSE(im.empty());
    EXPECT_PIXEL(im, 20, 40, (Color{255, 0, 0, 255}));
    EXPECT_PIXEL(im, 40, 40, (Color{0, 255, 0, 255}));
    EXPECT_PIXEL(im, 60, 40, (Color{0, 0, 255, 255}));
    EXPECT_EQ(im.pixel(30, 40).a, 0);
    // Canvas items draw the view like any target, the same way up; the display draws its
    // views first in every frame.
    st.display->canvas().clear_color = {0, 0, 0, 255};
    st.display->canvas().root().add_child().whole_texture(view->texture(), {0, 0, 64, 64});
    st.display->views3d.push_back(view.get());
    int64_t drawn = view->times_drawn();
    Image screen = st.display->screenshot();
    EXPECT_EQ(view->times_drawn(), drawn + 1);
    st.display->views3d.clear();
    EXPECT_PIXEL(screen, 16, 32, (Color{255, 0, 0, 255}));
    EXPECT_PIXEL(screen, 48, 32, (Color{0, 0, 255, 255}));
    EXPECT_PIXEL(screen, 24, 32, (Color{0, 0, 0, 255}));
    st.display->canvas().root().remove_children();
    // A mesh instance whose shader takes the node's own parameters over the material's.
    Shader tinted_shader("tinted", TINTED);
    auto tinted = std::make_shared<Material>(tinted_shader);
    const float shares[3] = {0.25f, 9.0f, 0.75f};
    tinted->set_floats("shares", shares, 1);
    tinted->set("on", true);
    tinted->set("tint", 1.0f, 1.0f, 1.0f);
    auto& plate = st.scene.add(std::make_unique<MeshInstance3D>("plate", MeshBuilder::mesh_of(MeshBuilder::quad(0.1f, 0.1f))));
    plate.set_surface_override(0, tinted);
    plate.set_transform({Vec3{0, 0.3f, 0} + face.rotate({0, -0.15f, 0}), face, {1, 1, 1}});
    plate.instance_params.set("tint", Vec3{1, 1, 0});
    st.renderer->render_now(*view);
    Image with_plate = st.renderer->read_back(*view);
    EXPECT_PIXEL(with_plate, 40, 55, (Color{255, 255, 0, 255}));
    // Culled away by the camera's mask.
    quads.layers = 2;
    st.camera->cull_mask = 1;
    st.renderer->render_now(*view);
    EXPECT_EQ(st.renderer->read_back(*view).pixel(40, 40).a, 0);
}

// A GL program keeps its uniforms from draw to draw: what one material sets must not reach the
// next draw whose material, on the same shader, leaves it unset (it stays at 0 there, the
// parameters' start, as when that material is drawn alone).
TEST(Render3D, AParameterAnotherMaterialSetDoesNotReachTheNextDraw) {
    Stage st;
    ASSERT_TRUE(st.ready());
    Shader tinted_shader("tinted", TINTED);
    auto red = std::make_shared<Material>(tinted_shader), plain = std::make_shared<Material>(tinted_shader);
    const float shares[3] = {0.5f, 0.0f, 0.5f};
    red->set_floats("shares", shares, 1);
    red->set("on", true);
    red->set("tint", 1.0f, 0.0f, 0.0f);
    const Quat face = Quat::euler_degrees(-54, 0, 0);
    for (int i = 0; i < 2; ++i) {  // the red plate is drawn first (tree order), on the left
        auto& plate = st.scene.add(std::make_unique<MeshInstance3D>(i ? "plain" : "red", MeshBuilder::mesh_of(MeshBuilder::quad(0.1f, 0.1f))));
        plate.set_surface_override(0, i ? plain : red);
        plate.set_transform({Vec3{-0.15f + 0.3f * float(i), 0.3f, 0}, face, {1, 1, 1}});
    }
    auto view = st.view(80, 80);
    for (int frame = 0; frame < 2; ++frame) {
        st.renderer->render_now(*view);
        const Image im = st.renderer->read_back(*view);
        ASSERT_FALSE(im.empty());
        EXPECT_PIXEL(im, 25, 40, (Color{255, 0, 0, 255})) << frame;
        EXPECT_PIXEL(im, 55, 40, (Color{255, 255, 255, 255})) << frame;
    }
    // The node's own parameters count as set too.
    st.scene.child(st.scene.child_count() - 1).instance_params.set("on", true);
    st.renderer->render_now(*view);
    EXPECT_PIXEL(st.renderer->read_back(*view), 55, 40, (Color{0, 0, 0, 255}));
}

// A shader's vertex body drops vertices before any of their triangles' pixels is drawn; its
// uniforms are the material's, shared with the fragment stage's.
TEST(Render3D, AShadersVertexBodyDropsTriangles) {
    Stage st;
    ASSERT_TRUE(st.ready());
    Shader shader("dropping_green", BY_CUSTOM, DROPPING_GREEN);
    auto material = std::make_shared<Material>(shader);
    auto& quads = st.scene.add(std::make_unique<InstancedMesh3D>("quads", MeshBuilder::mesh_of(MeshBuilder::quad(0.1f, 0.1f))));
    quads.material = material;
    quads.custom_aabb = {{-12, -1, -12}, {24, 14, 24}};
    quads.set_buffer(std::vector<float>(3 * InstancedMesh3D::FLOATS_PER_INSTANCE, 0.0f));
    const Quat face = Quat::euler_degrees(-54, 0, 0);
    const Vec4 colours[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    for (int i = 0; i < 3; ++i)
        quads.set_instance(size_t(i), Mat4::trs({-0.2f + 0.2f * float(i), 0.3f, 0}, face, {1, 1, 1}), {1, 1, 1, 1},
                           colours[i]);
    auto view = st.view(80, 80);
    Image im = st.renderer->read_back(*view);
    ASSERT_FALSE(im.empty());
    EXPECT_PIXEL(im, 20, 40, (Color{255, 0, 0, 255}));
    EXPECT_EQ(im.pixel(40, 40).a, 0);  // the green one is dropped
    EXPECT_PIXEL(im, 60, 40, (Color{0, 0, 255, 255}));
    material->set("dropping_all", true);
    st.renderer->render_now(*view);
    im = st.renderer->read_back(*view);
    for (int x : {20, 40, 60}) EXPECT_EQ(im.pixel(x, 40).a, 0) << x;
}

// Two quads side by side, 0.2 apart: the left one's triangles first, then the right one's;
// indexed, or every three vertices a triangle.
MeshArrays two_quads(bool indexed) {
    MeshArrays a;
    for (float x : {-0.1f, 0.1f}) {
        MeshArrays q = MeshBuilder::quad(0.1f, 0.1f);
        for (uint32_t i : q.indices) {
            if (indexed) a.indices.push_back(uint32_t(a.positions.size() + i));
            else a.positions.push_back(q.positions[i] + Vec3{x, 0, 0});
        }
        if (indexed)
            for (const Vec3& p : q.positions) a.positions.push_back(p + Vec3{x, 0, 0});
    }
    return a;
}

// A mesh node's draw ranges draw only those indices (or vertices) of its surface, for those
// runs of its instances, one draw each; ranges are cut to what the surface and buffer hold.
TEST(Render3D, DrawRangesDrawPartsOfAMeshForRunsOfInstances) {
    Stage st;
    ASSERT_TRUE(st.ready());
    Shader shader("by_custom", BY_CUSTOM);
    auto material = std::make_shared<Material>(shader);
    const Quat face = Quat::euler_degrees(-54, 0, 0);
    for (bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "indexed" : "not indexed");
        // Three rows of the two quads: red at the top, green in the middle, blue at the bottom.
        auto& rows = st.scene.add(std::make_unique<InstancedMesh3D>("rows", MeshBuilder::mesh_of(two_quads(indexed))));
        rows.material = material;
        rows.custom_aabb = {{-12, -1, -12}, {24, 14, 24}};
        rows.set_buffer(std::vector<float>(3 * InstancedMesh3D::FLOATS_PER_INSTANCE, 0.0f));
        const Vec4 colours[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        for (int i = 0; i < 3; ++i)
            rows.set_instance(size_t(i), Mat4::trs(Vec3{0, 0.3f, 0} + face.rotate({0, 0.2f * float(1 - i), 0}), face, {1, 1, 1}),
                              {1, 1, 1, 1}, colours[i]);
        // The top row's left quad and the bottom row's right one (the run of 5 cut to 1).
        rows.draw_ranges = {{0, 6, 0, 1}, {6, 6, 2, 5}, {6, 6, 3, 1}, {12, 6, 0, 3}};
        auto view = st.view(80, 80);
        Image im = st.renderer->read_back(*view);
        ASSERT_FALSE(im.empty());
        EXPECT_EQ(st.renderer->stats().draws, 2);
        EXPECT_EQ(st.renderer->stats().triangles, 4);
        EXPECT_PIXEL(im, 30, 20, (Color{255, 0, 0, 255}));
        EXPECT_PIXEL(im, 50, 60, (Color{0, 0, 255, 255}));
        for (auto [x, y] : {std::pair{50, 20}, {30, 40}, {50, 40}, {30, 60}}) EXPECT_EQ(im.pixel(x, y).a, 0) << x << "," << y;
        // The right quad alone, from the second instance on.
        rows.draw_ranges = {{6, 100, 1}};
        st.renderer->render_now(*view);
        im = st.renderer->read_back(*view);
        EXPECT_EQ(st.renderer->stats().draws, 1);
        EXPECT_PIXEL(im, 50, 40, (Color{0, 255, 0, 255}));
        EXPECT_PIXEL(im, 50, 60, (Color{0, 0, 255, 255}));
        for (auto [x, y] : {std::pair{30, 20}, {50, 20}, {30, 40}, {30, 60}}) EXPECT_EQ(im.pixel(x, y).a, 0) << x << "," << y;
        // No ranges: everything.
        rows.draw_ranges.clear();
        st.renderer->render_now(*view);
        im = st.renderer->read_back(*view);
        EXPECT_EQ(st.renderer->stats().triangles, 12);
        for (auto [x, y] : {std::pair{30, 20}, {50, 20}, {30, 40}, {50, 40}, {30, 60}, {50, 60}})
            EXPECT_EQ(im.pixel(x, y).a, 255) << x << "," << y;
        st.scene.remove_child(rows);
        // A plain mesh instance: its right quad only, and a copy keeps its ranges.
        auto& pair = st.scene.add(std::make_unique<MeshInstance3D>("pair", MeshBuilder::mesh_of(two_quads(indexed))));
        pair.set_surface_override(0, material);
        pair.set_transform({Vec3{0, 0.3f, 0}, face, {1, 1, 1}});
        pair.draw_ranges = {{6, 6}};
        auto copy = pair.duplicate();
        st.scene.remove_child(pair);
        st.scene.add(std::move(copy));
        st.renderer->render_now(*view);
        im = st.renderer->read_back(*view);
        EXPECT_EQ(st.renderer->stats().draws, 1);
        EXPECT_EQ(im.pixel(50, 40).a, 255);
        EXPECT_EQ(im.pixel(30, 40).a, 0);
        st.scene.remove_child(*st.scene.find("pair"));
    }
}

TEST(Render3D, MultisampledTargetSoftensEdges) {
    Stage st;
    ASSERT_TRUE(st.ready());
    auto model = load("sword.glb");
    ASSERT_TRUE(model);
    Node3D& sword = st.scene.add(model->instantiate());
    sword.set_rotation(Quat::axis_angle({0, 0, 1}, radians(30)));
    auto plain = st.view(64, 64);
    auto smooth = st.view(64, 64);
    smooth->msaa = 4;
    smooth->hdr = true;
    Image a = st.renderer->read_back(*plain), b = st.renderer->read_back(*smooth);
    EXPECT_GT(count_alpha(a, 255, 255), 10);
    EXPECT_EQ(count_alpha(a, 1, 254), 0);  // without samples every pixel is in or out
    EXPECT_GT(count_alpha(b, 1, 254), 10);
    EXPECT_GT(count_alpha(b, 255, 255), 10);
}

TEST(Render3D, OutlineThenResamplingChain) {
    Stage st;
    ASSERT_TRUE(st.ready());
    auto model = load("figure.glb");
    ASSERT_TRUE(model);
    Node3D& fig = st.scene.add(model->instantiate());
    fig.clips()->set_current("attack");
    fig.clips()->seek(fig, 0.2f);
    Shader outline_shader("figure_outline", OUTLINE), lanczos_shader("lanczos_pass", LANCZOS);
    Material outline(outline_shader), across(lanczos_shader), down(lanczos_shader);
    outline.set("width", int32_t(2));
    across.set("axis", Vec2{1, 0});
    across.set("step", 2.0f);
    down.set("axis", Vec2{0, 1});
    down.set("step", 2.0f);
    auto view = st.view(128, 128);
    view->passes = {{&outline}, {&across, 64, 128}, {&down, 64, 64}};
    Image im = st.renderer->read_back(*view);
    ASSERT_EQ(im.width(), 64);
    ASSERT_EQ(im.height(), 64);
    EXPECT_EQ(view->target().width(), 64);
    test_display::expect_like_golden(im, "figure_chain.png");

    // An empty chain is a plain copy of the scene.
    view->passes.clear();
    st.renderer->render_now(*view);
    EXPECT_EQ(st.renderer->read_back(*view).width(), 128);
    EXPECT_EQ(view->times_drawn(), 2);
    view->set_update(TargetUpdate::ONCE);
    EXPECT_FALSE(st.renderer->render(*view));  // drawn already
    view->draw_again();
    EXPECT_TRUE(st.renderer->render(*view));
}

// Regions: only their rectangles are drawn anew, through the whole chain, each from the whole
// scene or one subtree; the rest of every picture keeps what it held; a drawing empties them.
TEST(Render3D, RegionsDrawOnlyTheirRectanglesFromTheirSubtrees) {
    Stage st;
    ASSERT_TRUE(st.ready());
    auto model = load("figure.glb");
    ASSERT_TRUE(model);
    st.camera->size = 1.6f;
    Node3D& left = st.scene.add_child("left");
    Node3D& right = st.scene.add_child("right");
    left.set_position({-0.45f, 0, 0});
    right.set_position({0.45f, 0, 0});
    left.add(model->instantiate());
    right.add(model->instantiate());
    Shader outline_shader("figure_outline", OUTLINE);
    Material outline(outline_shader);
    outline.set("width", int32_t(1));
    // Through a pass, and with none (the scene then draws straight into the output).
    for (const bool through_pass : {true, false}) {
        SCOPED_TRACE(through_pass ? "through a pass" : "straight into the output");
        left.set_visible(true);
        auto view = st.view(128, 64);
        if (through_pass) view->passes = {{&outline}};
        const Image both = st.renderer->read_back(*view);
        const Rect west = {0, 0, 64, 64}, east = {64, 0, 64, 64};
        auto opaque_in = [](const Image& im, const Rect& r) {
            int n = 0;
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) n += im.pixel(x, y).a > 0;
            return n;
        };
        auto same_in = [](const Image& a, const Image& b, const Rect& r) {
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x)
                    if (!(a.pixel(x, y) == b.pixel(x, y))) return false;
            return true;
        };
        ASSERT_GT(opaque_in(both, west), 100);
        ASSERT_GT(opaque_in(both, east), 100);

        // The left figure hidden, only the east half drawn anew: the west still shows it.
        left.set_visible(false);
        view->regions = {{east, &right}};
        st.renderer->render_now(*view);
        EXPECT_TRUE(view->regions.empty());
        Image drawn = st.renderer->read_back(*view);
        EXPECT_TRUE(same_in(drawn, both, west));
        EXPECT_TRUE(same_in(drawn, both, east));

        // The west half drawn anew from the whole scene: the hidden figure is gone there.
        view->regions = {{west, nullptr}};
        st.renderer->render_now(*view);
        drawn = st.renderer->read_back(*view);
        EXPECT_EQ(opaque_in(drawn, west), 0);
        EXPECT_TRUE(same_in(drawn, both, east));

        // A region over everything from the right subtree only: the left figure, shown again, is
        // not drawn, the right one is.
        left.set_visible(true);
        view->regions = {{{0, 0, 128, 64}, &right}};
        st.renderer->render_now(*view);
        drawn = st.renderer->read_back(*view);
        EXPECT_EQ(opaque_in(drawn, west), 0);
        EXPECT_TRUE(same_in(drawn, both, east));

        // Without regions the whole picture is drawn.
        st.renderer->render_now(*view);
        EXPECT_TRUE(same_in(st.renderer->read_back(*view), both, {0, 0, 128, 64}));

        // A pass added, or taken away, and a region drawn: the picture is drawn whole the new way.
        view->passes = through_pass ? std::vector<PicturePass>{} : std::vector<PicturePass>{{&outline}};
        auto fresh = st.view(128, 64);
        fresh->passes = view->passes;
        const Image want = st.renderer->read_back(*fresh);
        view->regions = {{east, nullptr}};
        st.renderer->render_now(*view);
        EXPECT_TRUE(same_in(st.renderer->read_back(*view), want, {0, 0, 128, 64}));
    }
}

// A view whose picture is clear beyond its regions (a figure moved, the region round where it
// stood and where it stands) comes out as a whole drawing, whether the region is large (one block
// clear of the picture) or small (the region drawn clear), straight into the output or
// multisampled.
TEST(Render3D, AViewClearBeyondItsRegionsMatchesTheWholeDrawing) {
    Stage st;
    ASSERT_TRUE(st.ready());
    auto model = load("figure.glb");
    ASSERT_TRUE(model);
    st.camera->size = 1.6f;
    Node3D& figure = st.scene.add_child("figure");
    figure.add(model->instantiate());
    // The box round what either picture shows, 2 px wider on each side.
    const auto bounds = [](const Image& a, const Image& b) {
        int x0 = a.width(), y0 = a.height(), x1 = -1, y1 = -1;
        for (const Image* im : {&a, &b})
            for (int y = 0; y < im->height(); ++y)
                for (int x = 0; x < im->width(); ++x)
                    if (im->pixel(x, y).a > 0)
                        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x),
                        y1 = std::max(y1, y);
        const int l = std::max(0, x0 - 2), t = std::max(0, y0 - 2);
        return Rect{l, t, std::min(a.width(), x1 + 3) - l, std::min(a.height(), y1 + 3) - t};
    };
    struct Case {
        const char* name;
        float scale, from_x, to_x;
        int msaa;
        bool large;  // the region covers a quarter of the picture or more
    };
    for (const Case& c :
         {Case{"large", 2.0f, -0.45f, 0.45f, 0, true}, Case{"small", 0.25f, -0.1f, 0.05f, 0, false},
          Case{"large, multisampled", 2.0f, -0.45f, 0.45f, 4, true},
          Case{"small, multisampled", 0.25f, -0.1f, 0.05f, 4, false}}) {
        SCOPED_TRACE(c.name);
        figure.set_scale({c.scale, c.scale, c.scale});
        figure.set_position({c.from_x, 0, 0});
        auto view = st.view(128, 64);
        view->msaa = c.msaa;
        view->clear_beyond_regions = true;
        const Image before = st.renderer->read_back(*view);
        figure.set_position({c.to_x, 0, 0});
        auto fresh = st.view(128, 64);
        fresh->msaa = c.msaa;
        const Image want = st.renderer->read_back(*fresh);
        const Rect region = bounds(before, want);
        ASSERT_GT(region.w, 0);
        EXPECT_EQ(int64_t(region.w) * region.h * 4 >= 128 * 64, c.large);
        view->regions = {{region, nullptr}};
        st.renderer->render_now(*view);
        const Image drawn = st.renderer->read_back(*view);
        int differ = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) differ += !(drawn.pixel(x, y) == want.pixel(x, y));
        EXPECT_EQ(differ, 0);
    }
}

// A chain of four neighbourhood passes of one size (blurs along the rows, then the columns,
// twice), drawn anew only in a strip across the figure: each pass keeps its own picture, so
// what the strip's edges read around them is that pass's own and the strip comes out as the
// whole drawing does.
TEST(Render3D, RegionsThroughALongChainOfOneSizeMatchTheWholeDrawing) {
    Stage st;
    ASSERT_TRUE(st.ready());
    auto model = load("figure.glb");
    ASSERT_TRUE(model);
    st.scene.add(model->instantiate());
    Shader lanczos_shader("lanczos_pass", LANCZOS);
    Material across(lanczos_shader), down(lanczos_shader);
    across.set("axis", Vec2{1, 0});
    down.set("axis", Vec2{0, 1});
    for (Material* m : {&across, &down}) m->set("step", 2.0f);
    auto view = st.view(64, 64);
    view->passes = {{&across}, {&down}, {&across}, {&down}};
    const Image whole = st.renderer->read_back(*view);
    EXPECT_GT(count_alpha(whole, 1, 255), 300);
    for (const Rect strip : {Rect{24, 0, 8, 64}, Rect{0, 24, 64, 4}, Rect{0, 36, 64, 4}}) {
        view->regions = {{strip, nullptr}};
        st.renderer->render_now(*view);
        const Image drawn = st.renderer->read_back(*view);
        int differ = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) differ += !(drawn.pixel(x, y) == whole.pixel(x, y));
        EXPECT_EQ(differ, 0) << strip.x << "," << strip.y;
    }
}

// Meshes kept for the run (as the effect pieces keep theirs) draw on each display in turn: a
// later display makes its own GL objects for them instead of using the first one's names.
TEST(Render3D, MeshesKeptForTheRunDrawOnALaterDisplay) {
    const std::shared_ptr<Mesh> quad = MeshBuilder::mesh_of(MeshBuilder::quad(0.1f, 0.1f));
    MeshArrays loose = MeshBuilder::quad(0.1f, 0.1f);
    MeshBuilder::weld(loose);
    const std::shared_ptr<Mesh> welded = MeshBuilder::mesh_of(loose);
    Shader shader("by_custom_kept", BY_CUSTOM);
    const Quat face = Quat::euler_degrees(-54, 0, 0);
    const auto drawn = [&]() {
        Stage st;
        EXPECT_TRUE(st.ready());
        if (!st.ready()) return Image();
        auto material = std::make_shared<Material>(shader);
        auto& quads = st.scene.add(std::make_unique<InstancedMesh3D>("quads", quad));
        quads.material = material;
        quads.custom_aabb = {{-12, -1, -12}, {24, 14, 24}};
        std::vector<float> buffer(2 * InstancedMesh3D::FLOATS_PER_INSTANCE, 0.0f);
        quads.set_buffer(buffer);
        quads.set_instance(0, Mat4::trs({-0.2f, 0.3f, 0}, face, {1, 1, 1}), {1, 1, 1, 1}, {1, 0, 0, 0});
        quads.set_instance(1, Mat4::trs({0.2f, 0.3f, 0}, face, {1, 1, 1}), {1, 1, 1, 1}, {0, 0, 1, 0});
        auto& plate = st.scene.add(std::make_unique<InstancedMesh3D>("plate", welded));
        plate.material = material;
        plate.custom_aabb = quads.custom_aabb;
        plate.set_buffer(std::vector<float>(InstancedMesh3D::FLOATS_PER_INSTANCE, 0.0f));
        plate.set_instance(0, Mat4::trs({0, 0.3f, 0}, face, {1, 1, 1}), {1, 1, 1, 1}, {0, 1, 0, 0});
        auto view = st.view(80, 80);
        return st.renderer->read_back(*view);
    };
    for (int display = 0; display < 2; ++display) {
        const Image im = drawn();
        ASSERT_FALSE(im.empty()) << display;
        EXPECT_PIXEL(im, 20, 40, (Color{255, 0, 0, 255}));
        EXPECT_PIXEL(im, 40, 40, (Color{0, 255, 0, 255}));
        EXPECT_PIXEL(im, 60, 40, (Color{0, 0, 255, 255}));
    }
}

// A view drawn between the display's frames (as the figure stages draw theirs) makes the next
// frame draw the canvas again, and that picture is what stays on screen; a frame after it in
// which nothing changed draws nothing.
TEST(Render3D, AViewDrawnBetweenFramesDrawsTheCanvasAgain) {
    Stage st;
    ASSERT_TRUE(st.ready());
    struct Still : Screen {
        void update(const FrameTime&) override {}
    } screen;
    auto view = st.view(64, 64);
    st.renderer->render_now(*view);  // nothing in the scene yet
    Canvas& canvas = st.display->canvas();
    canvas.clear_color = {0, 0, 0, 255};
    canvas.root().add_child().whole_texture(view->texture(), {0, 0, 64, 64});
    st.display->end_frame(screen);
    st.display->end_frame(screen);
    EXPECT_EQ(canvas.stats().batches, 0);
    auto& plate = st.scene.add(std::make_unique<MeshInstance3D>(
        "plate", MeshBuilder::mesh_of(MeshBuilder::quad(0.4f, 0.4f))));
    plate.set_transform({Vec3{0, 0.3f, 0}, Quat::euler_degrees(-54, 0, 0), {1, 1, 1}});
    st.renderer->render_now(*view);
    st.display->end_frame(screen);
    EXPECT_GT(canvas.stats().batches, 0);
    st.display->end_frame(screen);
    EXPECT_EQ(canvas.stats().batches, 0);
    const Color centre = st.display->screenshot().pixel(32, 32);
    EXPECT_GT(centre.r + centre.g + centre.b, 30) << test_display::show(centre);
}

// A texture kept for the run (as the atlas and the models' pictures are) is drawn by the canvas
// and by the 3D renderer of one display, then of a later one: each display's GL context gets its
// own copy, so the second display draws it as the first did, in 2D and in 3D. Each display makes
// a texture of its own first, so that names of the first context would show another picture.
TEST(Render3D, ATextureKeptForTheRunDrawsAlikeOnALaterDisplay) {
    constexpr Color ORANGE = {255, 128, 0, 255};
    const std::shared_ptr<Texture> kept =
        Texture::from_image(Image::make(8, 8, PixelFormat::RGBA8, ORANGE));
    auto paint = std::make_shared<StandardMaterial>();
    paint->albedo = kept;
    paint->unshaded = true;
    paint->filter = TextureFilter::NEAREST;
    const std::shared_ptr<Mesh> plate = MeshBuilder::mesh_of(MeshBuilder::quad(0.6f, 0.6f), paint);
    for (int display = 0; display < 2; ++display) {
        SCOPED_TRACE(display);
        Stage st;
        ASSERT_TRUE(st.ready());
        const std::unique_ptr<Texture> own =
            Texture::from_image(Image::make(8, 8, PixelFormat::RGBA8, {0, 0, 255, 255}));
        auto& node = st.scene.add(std::make_unique<MeshInstance3D>("plate", plate));
        node.set_transform({{0, 0.3f, 0}, Quat::euler_degrees(-54, 0, 0), {1, 1, 1}});
        auto view = st.view(32, 64);
        Canvas& canvas = st.display->canvas();
        canvas.clear_color = {0, 0, 0, 255};
        canvas.root().add_child().whole_texture(*own, {0, 0, 4, 4});
        canvas.root().add_child().whole_texture(*kept, {0, 8, 32, 56});
        canvas.root().add_child().whole_texture(view->texture(), {32, 0, 32, 64});
        st.display->views3d.push_back(view.get());
        const Image screen = st.display->screenshot();
        st.display->views3d.clear();
        canvas.root().remove_children();
        EXPECT_PIXEL(screen, 2, 2, (Color{0, 0, 255, 255}));
        EXPECT_PIXEL(screen, 16, 32, ORANGE);  // the canvas's copy
        EXPECT_PIXEL(screen, 48, 32, ORANGE);  // the 3D renderer's
    }
}

// A material's texture parameters each reach a unit of their own, in a canvas item's material
// and in a 3D view's pass alike; on the canvas one past the most a material takes is left out.
TEST(Render3D, TextureParametersReachTheirOwnUnitsOnBothRenderers) {
    Stage st;
    ASSERT_TRUE(st.ready());
    constexpr int N = Material::MAX_TEXTURES + 1;
    std::string body = "uniform int pick;\n";
    for (int i = 0; i < N; ++i) body += "uniform sampler2D t" + std::to_string(i) + ";\n";
    body += "void main() {\n    frag_color = vec4(0.0, 0.0, 0.0, 1.0);\n";
    for (int i = 0; i < N; ++i)
        body += "    if (pick == " + std::to_string(i) + ") frag_color = texture(t" +
                std::to_string(i) + ", vec2(0.5));\n";
    body += "}\n";
    Shader shader("units", body);
    std::vector<std::unique_ptr<Texture>> textures;
    auto colour = [](int i) {
        return Color{uint8_t(20 + 28 * i), uint8_t(230 - 25 * i), uint8_t(9 * i), 255};
    };
    Material material(shader);
    for (int i = 0; i < N; ++i) {
        textures.push_back(Texture::from_image(Image::make(1, 1, PixelFormat::RGBA8, colour(i))));
        material.set("t" + std::to_string(i), *textures.back(), TextureFilter::NEAREST);
    }
    CanvasItem& item = st.display->canvas().root().add_child();
    item.rect({0, 0, 8, 8}, Color{255, 255, 255, 255});
    item.set_material(&material);
    auto view = st.view(8, 8);
    view->passes = {{&material}};
    for (int pick = 0; pick < N; ++pick) {
        material.set("pick", int32_t(pick));
        st.renderer->render_now(*view);
        const Image pass = st.renderer->read_back(*view);
        const Image screen = st.display->screenshot();
        ASSERT_FALSE(pass.empty());
        if (pick < Material::MAX_TEXTURES) {
            EXPECT_PIXEL(screen, 4, 4, colour(pick)) << "canvas, texture " << pick;
            EXPECT_PIXEL(pass, 4, 4, colour(pick)) << "pass, texture " << pick;
        } else {
            EXPECT_FALSE(test_display::near(screen.pixel(4, 4), colour(pick))) << "canvas";
        }
    }
}

// A shader marked one-sided draws a surface's front faces only, unless the surface's own
// material is double-sided; an unmarked shader draws both faces. The front is the face a
// standard single-sided material draws.
TEST(Render3D, AOneSidedShaderHidesBackFacesUnlessTheMaterialIsDoubleSided) {
    Stage st;
    ASSERT_TRUE(st.ready());
    Shader tinted_shader("tinted_sides", TINTED);
    auto tinted = std::make_shared<Material>(tinted_shader);
    auto mesh = MeshBuilder::mesh_of(MeshBuilder::quad(0.2f, 0.2f));
    auto own = std::make_shared<StandardMaterial>();
    mesh->surface(0).material = own;
    auto& plate = st.scene.add(std::make_unique<MeshInstance3D>("plate", mesh));
    auto view = st.view(80, 80);
    // Whether the plate shows, turned toward the camera or away from it.
    auto shows = [&](bool turned) {
        const Quat face = Quat::euler_degrees(-54, 0, 0) * Quat::axis_angle({1, 0, 0}, turned ? radians(180.0f) : 0.0f);
        plate.set_transform({Vec3{0, 0.3f, 0}, face, {1, 1, 1}});
        st.renderer->render_now(*view);
        return st.renderer->read_back(*view).pixel(40, 40).a > 0;
    };
    plate.set_surface_override(0, nullptr);
    const bool front_turned = shows(true);  // the standard single-sided material: the front only
    ASSERT_NE(shows(false), front_turned);
    plate.set_surface_override(0, tinted);
    struct Case {
        bool one_sided, double_sided, back_shows;
    };
    for (const Case c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
        tinted_shader.one_sided = c.one_sided;
        own->double_sided = c.double_sided;
        EXPECT_TRUE(shows(front_turned)) << c.one_sided << c.double_sided;
        EXPECT_EQ(shows(!front_turned), c.back_shows) << c.one_sided << c.double_sided;
    }
}
