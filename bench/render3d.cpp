// 3D views on the off-screen display (software GL): 48 skinned figures, each posed every frame,
// drawn into one 768 x 829 view; per frame the CPU time of the drawing calls (posing apart) and
// the GPU time the GL measured, waiting for the GPU each frame. Then reading back four 96 x 96
// regions of that view against the whole of it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/clip3d.h"
#include "engine/display_video.h"
#include "engine/model3d.h"
#include "engine/render3d.h"

using namespace engine;

namespace {

constexpr int FIGURES = 48;

// The constructor returns at the first thing that fails and makes the view last, so a null view
// tells ready() that the setup did not finish. Members are destroyed in reverse order: the view
// goes before the scene it points to, and the display goes last.
struct Stage {
    std::unique_ptr<VideoDisplay> display;
    std::unique_ptr<Renderer3D> renderer;
    std::unique_ptr<Model3D> model;
    Node3D scene{"scene"};
    // Borrowed pointers; the scene owns the figures.
    std::vector<Node3D*> figures;
    std::unique_ptr<View3D> view;
    float time = 0;

    Stage() {
        // Set before the display opens, since SDL reads the variable when its video starts; the 1
        // replaces a value already there.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions o;
        o.width = 64;
        o.height = 64;
        display = VideoDisplay::open(DisplayMode::OFFSCREEN, o);
        if (!display) return;
        renderer = std::make_unique<Renderer3D>();
        ModelResult r = ModelFile::load(std::string(GAME_SOURCE_DIR) + "/assets/models/figure.glb");
        if (!r.ok()) return;
        model = std::move(r.model);
        for (int i = 0; i < FIGURES; ++i) {
            Node3D& f = scene.add(model->instantiate());
            // Six rows of eight, half a unit apart: figure 13 is column 5 of row 1, at x 0.75 and
            // z -1.0.
            f.set_position({-1.75f + 0.5f * float(i % 8), 0, -1.5f + 0.5f * float(i / 8)});
            f.clips()->set_current(i % 3 ? "Walking" : "attack");
            figures.push_back(&f);
        }
        auto& camera = scene.add(std::make_unique<Camera3D>("camera"));
        Quat tilt = Quat::euler_degrees(-54, 0, 0);
        camera.set_rotation(tilt);
        // The 20 unit offset is turned by the camera's own tilt, so (0, 0.3, 0) stays on the
        // camera's z axis if the angle changes.
        camera.set_position(Vec3{0, 0.3f, 0} + tilt.rotate({0, 0, 20}));
        camera.size = 3.6f;
        auto& light = scene.add(std::make_unique<DirectionalLight3D>("sun"));
        light.set_rotation(Quat::euler_degrees(-75, -135, 0));
        light.energy = 2.8f;
        view = std::make_unique<View3D>(display->canvas(), 768, 829);
        view->scene = &scene;
        view->camera = &camera;
        view->light = &light;
    }
    bool ready() const { return view && renderer && renderer->ok(); }
    // Moves the shared clock on by 16 ms and sets each figure 0.05 s ahead of the one before, so
    // they don't all hold the same pose: on the first call figure 10 is at 0.516 s.
    void pose() {
        time += 0.016f;
        for (size_t i = 0; i < figures.size(); ++i) figures[i]->clips()->seek(*figures[i], time + 0.05f * float(i));
    }
};

// Built on the first call and shared by the three benchmarks. A failed setup is not tried again,
// so each of them skips.
Stage& stage() {
    static Stage s;
    return s;
}

void Draw48SkinnedFigures(benchmark::State& state) {
    Stage& s = stage();
    if (!s.ready()) {
        state.SkipWithError("no off-screen display");
        return;
    }
    double cpu = 0, gpu = 0;
    int64_t frames = 0, measured = 0;
    for (auto _ : state) {
        // Posing falls inside the benchmark's own time, but cpu_us is summed from the view's
        // figure instead.
        s.pose();
        s.renderer->render_now(*s.view);
        s.renderer->finish();
        cpu += double(s.view->cpu_usec());
        // A negative value means no GPU time for this frame, so the mean divides by the measured
        // frames only; with none, the counter reads -1.
        if (s.view->gpu_usec() >= 0) gpu += double(s.view->gpu_usec()), measured++;
        frames++;
    }
    state.counters["cpu_us"] = cpu / double(std::max<int64_t>(frames, 1));
    state.counters["gpu_us"] = measured ? gpu / double(measured) : -1;
    state.counters["draws"] = s.renderer->stats().draws;
}
BENCHMARK(Draw48SkinnedFigures)->Unit(benchmark::kMillisecond);

void ReadBackFourRegions(benchmark::State& state) {
    Stage& s = stage();
    if (!s.ready()) {
        state.SkipWithError("no off-screen display");
        return;
    }
    // Drawn once, before the loop, so that only the reading back is timed and the benchmark also
    // works when run alone.
    s.renderer->render_now(*s.view);
    for (auto _ : state) {
        for (int i = 0; i < 4; ++i) {
            // The regions step down a diagonal from (0, 200) to (288, 488), the last ending at
            // (384, 584), well inside the view. Together they hold 36864 pixels against 636672 in
            // the whole.
            Image part = s.renderer->read_back(*s.view, {96 * i, 200 + 96 * i, 96, 96});
            benchmark::DoNotOptimize(part.data());
        }
    }
}
BENCHMARK(ReadBackFourRegions)->Unit(benchmark::kMicrosecond);

void ReadBackWhole(benchmark::State& state) {
    Stage& s = stage();
    if (!s.ready()) {
        state.SkipWithError("no off-screen display");
        return;
    }
    s.renderer->render_now(*s.view);
    for (auto _ : state) {
        Image whole = s.renderer->read_back(*s.view);
        benchmark::DoNotOptimize(whole.data());
    }
}
BENCHMARK(ReadBackWhole)->Unit(benchmark::kMicrosecond);

}  // namespace
