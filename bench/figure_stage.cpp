// The figure stage: posing 20 walking figures of 40 bones on the CPU; the figures picture of 20
// posed figures of the shipped outfit through the outline and reduction passes on the
// off-screen display (software GL) at density 1, 2 and 2 with sharpness 2, waiting for the GPU
// each frame (only the posed figures' parts of the picture are drawn), and a frame in which
// nothing moved; reading the four measuring regions against
// the whole picture; measuring the shipped models as at start-up.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/outfit_catalog.h"
#include "engine/clip3d.h"
#include "engine/display_video.h"
#include "engine/render3d.h"
#include "presentation/world/figure_stage.h"
#include "presentation/world/outfit_figures.h"

using namespace engine;

namespace {

constexpr int FIGURES = 20;
constexpr int BONES = 40;

// A figure of 40 bones (a trunk of 8 and four limbs of 8) walking by one clip keyed on every bone.
std::unique_ptr<Node3D> forty_bones() {
    auto root = std::make_unique<Node3D>("figure");
    auto& sk = root->add(std::make_unique<Skeleton3D>("skeleton"));
    auto clip = std::make_shared<Clip>();
    clip->name = "Walking";
    clip->length = 0.8f;
    const char* names[] = {"hips", "spine", "chest", "neck", "head"};
    int parent = -1;
    for (int i = 0; i < BONES; ++i) {
        std::string name = i < 5 ? names[i] : "bone_" + std::to_string(i);
        if (i == 5 || i == 12 || i == 19 || i == 26 || i == 33) parent = i < 19 ? 2 : 0;
        const int b = sk.add_bone(name, parent, Transform3D{{0, 0.05f, 0}, {}, {1, 1, 1}});
        parent = b;
        if (i == 4) parent = 2;
        Track t;
        t.target = name;
        t.path = Track::Path::ROTATION;
        t.width = 4;
        for (int k = 0; k <= 4; ++k) {
            t.times.push_back(0.2f * float(k));
            const Quat q = Quat::axis_angle({1, 0, 0}, radians(10.0f * float((k % 2) ? 1 : -1)));
            t.values.insert(t.values.end(), {q.x, q.y, q.z, q.w});
        }
        clip->tracks.push_back(std::move(t));
    }
    auto player = std::make_unique<ClipPlayer>();
    player->clips.push_back(clip);
    root->set_clips(std::move(player));
    return root;
}

OutfitModel forty_bones_model() {
    OutfitModel m;
    m.name = "forty";
    m.set_rig(*Json::parse(R"({"head": "head", "torso": "chest", "body": "hips", "body_width": 0.9,
        "feet": [["bone_12", "bone_18"], ["bone_19", "bone_25"]]})", nullptr));
    return m;
}

CreatureMotion walking(int i, int frame) {
    CreatureMotion m;
    m.position = {10 + i, 5 + frame / 32, 7};
    m.walking = true;
    m.walk_offset = {0, -(32 - frame % 32)};
    return m;
}

}  // namespace

static void BM_Pose20Walking40BoneFigures(benchmark::State& state) {
    const OutfitModel model = forty_bones_model();
    std::vector<std::unique_ptr<Node3D>> roots;
    std::vector<std::unique_ptr<PosedFigure>> posed;
    for (int i = 0; i < FIGURES; ++i) {
        roots.push_back(forty_bones());
        posed.push_back(PosedFigure::build(i, model, roots.back().get(), nullptr));
        if (!posed.back()) {
            state.SkipWithError("the figure did not build");
            return;
        }
    }
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < FIGURES; ++i) posed[size_t(i)]->pose(walking(i, frame), Json::object(), frame * 16);
        frame++;
    }
}
BENCHMARK(BM_Pose20Walking40BoneFigures)->Unit(benchmark::kMicrosecond);

namespace {

struct Shipped {
    std::unique_ptr<VideoDisplay> display;
    Renderer3D* renderer = nullptr;
    Paths paths{GAME_SOURCE_DIR, "/tmp"};
    std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(paths);
    OutfitFigures figures{paths};
    std::unique_ptr<FigureStage> stage;

    explicit Shipped(int density, int sharper) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions o;
        o.width = 64;
        o.height = 64;
        display = VideoDisplay::open(DisplayMode::OFFSCREEN, o);
        if (!display) return;
        renderer = display->renderer3d();
        stage = std::make_unique<FigureStage>([this](const OutfitModel& m) { return figures.figure(m); },
                                              &display->canvas(), 1, sharper);
        stage->set_density(density);
    }
    bool ready() const { return renderer && renderer->ok() && outfits->problem.empty(); }
    void measure_all() {
        for (const auto& [look_type, model] : outfits->models()) stage->measure(look_type, *model);
        while (stage->measuring()) stage->frame(renderer);
    }
};

void figures_picture(benchmark::State& state, int density, int sharper) {
    Shipped s(density, sharper);
    if (!s.ready()) {
        state.SkipWithError("no off-screen display");
        return;
    }
    s.measure_all();
    const OutfitModel& model = *s.outfits->model_of(302);
    const Json stance = FigureStage::stance_of(model, {});
    int frame = 0;
    double gpu_usec = 0;
    int measured = 0;
    for (auto _ : state) {
        for (int i = 0; i < FIGURES; ++i) s.stage->figure_of(uint32_t(i + 1), 302, model, walking(i, frame), frame * 16, stance);
        s.renderer->render(*s.stage->view());
        s.renderer->finish();
        if (frame > 0 && s.stage->view()->gpu_usec() >= 0) gpu_usec += double(s.stage->view()->gpu_usec()), measured++;
        frame++;
    }
    // The mean of the frames' GPU times (each read at the next drawing).
    state.counters["gpu_ms"] = measured ? gpu_usec / measured / 1000.0 : -1.0;
    state.counters["draws"] = s.renderer->stats().draws;
    state.counters["triangles"] = s.renderer->stats().triangles;
}

}  // namespace

static void BM_FiguresPicture20Density1(benchmark::State& state) { figures_picture(state, 1, 1); }
static void BM_FiguresPicture20Density2(benchmark::State& state) { figures_picture(state, 2, 1); }
static void BM_FiguresPicture20Density2Sharper2(benchmark::State& state) { figures_picture(state, 2, 2); }
namespace {

// A stage without a display posing the shipped outfit (look type 302) with its pieces.
struct ShippedPoser {
    Paths paths{GAME_SOURCE_DIR, "/tmp"};
    std::unique_ptr<OutfitCatalog> outfits = OutfitCatalog::load_from(paths);
    OutfitFigures figures{paths};
    FigureStage stage{[this](const OutfitModel& m) { return figures.figure(m); }, nullptr};
    const OutfitModel* model = outfits ? outfits->model_of(302) : nullptr;

    ShippedPoser() {
        stage.use_pieces(&figures);
        if (model) stage.accept_measured(302, *model);
    }
    bool ready(benchmark::State& state) const {
        if (!model) state.SkipWithError("no shipped outfit");
        return model != nullptr;
    }
    // The pieces of the item types, with their palettes.
    std::vector<FigureStage::Held> held(std::initializer_list<std::pair<const char*, int>> pieces) {
        std::vector<FigureStage::Held> out;
        for (const auto& [piece, type] : pieces)
            out.push_back({piece, outfits->equipment_palette_of(type)});
        return out;
    }
};

}  // namespace

// Posing 20 walking figures of the shipped outfit that hold a sword and a buckler and wear a
// tunic, half of them striking: the stage's whole step of a frame on the CPU (holding, the
// stance, the strike over the step, the ease, the pieces' clips and tucking), without drawing.
static void BM_Pose20FiguresHoldingPieces(benchmark::State& state) {
    ShippedPoser p;
    if (!p.ready(state)) return;
    FigureStage& stage = p.stage;
    const OutfitModel* model = p.model;
    FigureStage::Doing doing;
    doing.held = p.held({{"espada_longa", 907}, {"broquel", 910}, {"tunic", 903}});
    doing.bearing = FigureStage::Bearing::BATTLE;
    CreatureStrike blow(0, "attack", Position(0, 0, 7));
    const Json* played = FigureStage::played_for(*model, &blow, doing.held);
    int frame = 0;
    for (auto _ : state) {
        const int64_t now = frame * 16;
        blow.msec = now - now % 1000;
        for (int i = 0; i < FIGURES; ++i) {
            FigureStage::Doing d = doing;
            if (i % 2) {
                blow.target = Position(10 + i + 1, 5 + frame / 32, 7);
                d.strike = &blow;
                d.struck = FigureStage::strike_time(played, blow, now);
            }
            stage.figure_of(uint32_t(i + 1), 302, *model, walking(i, frame), now, d);
        }
        frame++;
    }
}
BENCHMARK(BM_Pose20FiguresHoldingPieces)->Unit(benchmark::kMicrosecond);

// A frame of 20 figures of the shipped outfit of which a quarter are falling on their death
// clip, and the depth body of each asked as the looks ask it: posing and bodies on the CPU.
static void BM_Pose20FiguresWithFallenAndBodies(benchmark::State& state) {
    ShippedPoser p;
    if (!p.ready(state)) return;
    FigureStage& stage = p.stage;
    const OutfitModel* model = p.model;
    FigureStage::Doing doing;
    doing.held = p.held({{"espada_longa", 907}, {"tunic", 903}});
    int frame = 0;
    size_t bodies = 0;
    for (auto _ : state) {
        const int64_t now = frame * 16;
        for (int i = 0; i < FIGURES; ++i) {
            if (i % 4 == 0) {
                stage.fallen_figure_of(uint32_t(i + 1), 302, *model, Creature::Direction::SOUTH,
                                       now % 1400, doing.held);
            } else {
                stage.figure_of(uint32_t(i + 1), 302, *model, walking(i, frame), now, doing);
            }
        }
        for (int i = 0; i < FIGURES; ++i) bodies += stage.body_of(uint32_t(i + 1)) ? 1 : 0;
        frame++;
    }
    benchmark::DoNotOptimize(bodies);
}
BENCHMARK(BM_Pose20FiguresWithFallenAndBodies)->Unit(benchmark::kMicrosecond);

// The first sight of each shipped model standing: its stand clip played through to find how
// fast its fastest point moves (the speed a standing figure's step is read from), on the main
// thread; a figure built anew each time, its building not counted.
static void BM_FirstSightStandSpeedOfEachModel(benchmark::State& state) {
    ShippedPoser p;
    if (!p.ready(state)) return;
    struct Standing {
        int look_type;
        const OutfitModel* model;
        std::string clip;
    };
    std::vector<Standing> models;
    for (const auto& [look_type, model] : p.outfits->models()) {
        const Json& stance = FigureStage::stance_of(*model, {});
        if (stance["stand"].is_string())
            models.push_back({look_type, model, stance["stand"].as_string()});
    }
    if (models.empty()) {
        state.SkipWithError("no shipped model stands in a clip");
        return;
    }
    double fastest = 0;
    for (auto _ : state) {
        for (const Standing& m : models) {
            state.PauseTiming();
            std::unique_ptr<Node3D> root = p.figures.figure(*m.model);
            std::unique_ptr<PosedFigure> posed =
                root ? PosedFigure::build(m.look_type, *m.model, root.get(), nullptr) : nullptr;
            state.ResumeTiming();
            if (posed) fastest = std::max(fastest, posed->fastest_in(m.clip));
        }
    }
    benchmark::DoNotOptimize(fastest);
    state.counters["models"] = double(models.size());
}
BENCHMARK(BM_FirstSightStandSpeedOfEachModel)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_FiguresPicture20Density1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiguresPicture20Density2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiguresPicture20Density2Sharper2)->Unit(benchmark::kMillisecond);

static void BM_FiguresPictureNothingMoved(benchmark::State& state) {
    Shipped s(2, 2);
    if (!s.ready()) {
        state.SkipWithError("no off-screen display");
        return;
    }
    s.measure_all();
    const OutfitModel& model = *s.outfits->model_of(302);
    for (int i = 0; i < FIGURES; ++i) s.stage->figure_of(uint32_t(i + 1), 302, model, walking(i, 0), 0);
    s.renderer->render(*s.stage->view());
    for (auto _ : state) benchmark::DoNotOptimize(s.renderer->render(*s.stage->view()));
}
BENCHMARK(BM_FiguresPictureNothingMoved)->Unit(benchmark::kMicrosecond);

static void BM_ReadFourMeasuringRegions(benchmark::State& state) {
    Shipped s(2, 2);
    if (!s.ready()) {
        state.SkipWithError("no off-screen display");
        return;
    }
    s.renderer->render_now(*s.stage->view());
    const bool whole = state.range(0) != 0;
    for (auto _ : state) {
        if (whole) {
            benchmark::DoNotOptimize(s.renderer->read_back(*s.stage->view()));
        } else {
            for (int r = 0; r < 4; ++r) benchmark::DoNotOptimize(s.renderer->read_back(*s.stage->view(), s.stage->region_of(20 + r)));
        }
    }
}
BENCHMARK(BM_ReadFourMeasuringRegions)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_MeasureTheShippedModels(benchmark::State& state) {
    for (auto _ : state) {
        Shipped s(1, 2);
        if (!s.ready()) {
            state.SkipWithError("no off-screen display");
            return;
        }
        s.measure_all();
    }
}
BENCHMARK(BM_MeasureTheShippedModels)->Unit(benchmark::kMillisecond)->Iterations(3);
