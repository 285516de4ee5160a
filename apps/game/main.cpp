// The game: reads the engine's options (before "--"), makes the process-wide objects once and
// runs the frame loop over the main screen until the session quits; its exit code is the
// program's. Only the run without a display (--headless) exists until the window and the
// off-screen picture land.

#include <memory>
#include <string>

#include "engine/clock.h"
#include "engine/engine_options.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/os.h"
#include "engine/worker_pool.h"
#include "platform/graphics_quality.h"
#include "presentation/atlas/atlas.h"
#include "presentation/ui/hud_content.h"
#include "session/game_session.h"
#include "session/main_screen.h"
#include "session/reference_protocols.h"

int main(int argc, char** argv) {
    engine::Os::mark_main_thread();
    const engine::EngineOptionsParse parsed = engine::EngineArgs::parse(argc, argv);
    if (!parsed.ok) return engine::EngineArgs::fail("game", parsed.problem);
    const engine::EngineOptions& options = parsed.options;
    if (!options.headless) {
        engine::Log::error(
            "Session: this build has no window and no off-screen picture yet (run it with "
            "--headless)");
        return GameSession::FAILURE_EXIT_CODE;
    }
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
    Atlas atlas;  // the shared sprite atlas: the content's sheets are cut into its pages
    SessionKept kept;
    SessionSetup setup;
    setup.paths = paths;
    setup.pool = &pool;
    setup.graphics = &graphics;
    setup.atlas = &atlas;
    setup.arguments = options.user_args;
    setup.started_msec = clock.now_msec();
    setup.make_login = ReferenceProtocols::login();
    setup.make_game = ReferenceProtocols::game(&pool, paths.data_root());
    setup.add_content = [](SessionContent& content) {
        content.add_part(std::make_unique<HudContent>());
    };

    engine::FrameLoop loop(clock, std::make_unique<engine::HeadlessDisplay>());
    loop.use_worker_pool(&pool);
    setup.loop = &loop;
    loop.set_screen_factory(MainScreen::factory(setup, kept));
    return loop.run();
}
