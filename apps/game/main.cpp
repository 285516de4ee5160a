// The game: reads the engine's options (before "--"), opens the display (a window by default,
// the same drawing off screen with --offscreen, none with --headless), makes the process-wide
// objects once and runs the frame loop over the main screen until the session quits; its exit
// code is the program's. A scripted picture off screen steps the frames' clock (RunClock): the
// world, its looks and the session's script read that; the connections keep the real time.

#include <algorithm>
#include <memory>
#include <string>

#include "content/texture_quality.h"
#include "engine/clock.h"
#include "engine/display_video.h"
#include "engine/engine_options.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/os.h"
#include "engine/text.h"
#include "engine/worker_pool.h"
#include "platform/graphics_quality.h"
#include "platform/launch_options.h"
#include "presentation/atlas/atlas.h"
#include "presentation/effects3d/field_wall_stage.h"
#include "presentation/effects3d/world_look_stage.h"
#include "presentation/ui/frame/frame_art.h"
#include "presentation/ui/tabs/tab_views.h"
#include "presentation/ui/frame/frame_content.h"
#include "presentation/ui/hud_content.h"
#include "presentation/ui/login/login_views.h"
#include "presentation/world/game_views.h"
#include "presentation/world/world_content.h"
#include "presentation/world/world_tables.h"
#include "session/game_session.h"
#include "session/main_screen.h"
#include "session/reference_protocols.h"

int main(int argc, char** argv) {
    engine::Os::mark_main_thread();
    const engine::EngineOptionsParse parsed = engine::EngineArgs::parse(argc, argv);
    if (!parsed.ok) return engine::EngineArgs::fail("game", parsed.problem);
    const engine::EngineOptions& options = parsed.options;
    const std::string made = engine::Files::make_dirs(options.user_dir);
    if (!made.empty()) {
        engine::Log::error("Session: " + made);
        return GameSession::FAILURE_EXIT_CODE;
    }

    // Process-wide objects, made once here and outliving every main screen.
    engine::SystemClock clock;
    engine::WorkerPool pool;
    engine::Paths paths(options.data_dir, options.user_dir);
    GraphicsQuality graphics(paths);
    TextureQuality texture_quality;
    Atlas atlas;  // the shared sprite atlas: the content's sheets are cut into its pages
    SessionKept kept;
    SessionSetup setup;
    setup.paths = paths;
    setup.pool = &pool;
    setup.graphics = &graphics;
    setup.texture_quality = &texture_quality;
    setup.atlas = &atlas;
    setup.arguments = options.user_args;
    setup.make_login = ReferenceProtocols::login();
    setup.add_content = [](SessionContent& content) {
        content.add_part(std::make_unique<WorldTables>());
        content.add_part(std::make_unique<HudContent>());
    };

    // The display: headless keeps the run without any picture, as before.
    const LaunchOptions launch = LaunchOptions::read(options.user_args);
    const engine::DisplayMode mode = engine::VideoDisplay::mode_for(options);
    std::unique_ptr<engine::Display> display;
    engine::VideoDisplay* video = nullptr;
    if (mode == engine::DisplayMode::HEADLESS) {
        display = std::make_unique<engine::HeadlessDisplay>();
    } else {
        engine::WindowOptions window;
        window.title = "Mirelands";
        // The display starts at the asked size: an off-screen picture keeps the size it was
        // made with. The session lays the game out for no less than 800 x 600.
        if (launch.window_size.width > 0 && launch.window_size.height > 0) {
            window.width = std::max(launch.window_size.width, 800);
            window.height = std::max(launch.window_size.height, 600);
        }
        std::string problem;
        std::unique_ptr<engine::VideoDisplay> opened =
            engine::VideoDisplay::open(mode, window, &problem);
        if (!opened) {
            engine::Log::error("Session: cannot open the display (" + problem + ")");
            return GameSession::FAILURE_EXIT_CODE;
        }
        video = opened.get();
        display = std::move(opened);
        graphics.use_renderer(video->gl_renderer());  // before the settings set the preset
    }
    setup.video = video;
    engine::FrameLoop loop(clock, std::move(display));
    loop.use_worker_pool(&pool);
    setup.loop = &loop;
    if (mode == engine::DisplayMode::OFFSCREEN && launch.steps_frames()) {
        loop.set_frame_step_usec(launch.frame_step_msec * 1000);
        engine::Log::progress(engine::Text::format(
            "Session: a scripted picture: the clock moves at most %d ms a frame",
            int(launch.frame_step_msec)));
    }
    engine::Clock& frames_clock = loop.clock();
    setup.started_msec = frames_clock.now_msec();
    setup.make_game = ReferenceProtocols::game(&pool, paths.data_root(), frames_clock, &clock);
    // The world's content loads only with a picture.
    if (video) {
        setup.add_content = GameViews::add_content;
        setup.fit_to_phone = GameViews::fit_to_phone;
        setup.make_views = [video, &frames_clock, &atlas, &graphics,
                            &texture_quality]() -> std::unique_ptr<SessionViews> {
            auto views = std::make_unique<GameViews>(*video, frames_clock, atlas, &graphics,
                                                     &texture_quality);
            views->make_looks = [video, &graphics]() -> std::unique_ptr<LookStage> {
                auto looks = std::make_unique<WorldLookStage>(video);
                looks->quality_of = [&graphics] {
                    EffectStage::Quality q;
                    q.effects_scale = graphics.effects_scale();
                    q.particle_density = graphics.particle_density();
                    q.multisample = graphics.effects_multisample();
                    q.float_buffer = graphics.effects_float_buffer();
                    return q;
                };
                return looks;
            };
            views->make_walls = [video](LookStage* looks, const engine::Paths& data) -> std::unique_ptr<WallStage> {
                const auto* stage = dynamic_cast<WorldLookStage*>(looks);
                return DisplayedWallStage::load(video, data, stage ? &stage->looks() : nullptr);
            };
            return views;
        };
        setup.make_login_screen = [video, paths]() -> std::unique_ptr<SessionLogin> {
            return std::make_unique<LoginViews>(*video, paths);
        };
    }
    loop.set_screen_factory(MainScreen::factory(setup, kept));
    return loop.run();
}
