// The launcher: installs itself when it runs from elsewhere (an exported build), then shows its
// page, which brings the game's files up to date from the downloads site and starts the game.
// It takes the engine's options before "--" and its own after it.

#include <memory>
#include <string>

#include "engine/clock.h"
#include "engine/display_video.h"
#include "engine/engine_options.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/os.h"
#include "launcher/launcher_files.h"
#include "launcher/launcher_install.h"
#include "presentation/ui/launcher/launcher_session.h"

int main(int argc, char** argv) {
    engine::Os::mark_main_thread();
    const engine::CommandLine line = engine::CommandLine::split(argc, argv);

    // The self-install comes first, before the options are read: a launcher run from elsewhere
    // hands its whole command line to its installed copy and leaves without showing anything,
    // and without unpacking the package it carries (reading the options would).
    const std::string folder = LauncherInstall::folder();
    // One launcher at a time works in the install folder: two would grow the same parts and
    // put files in place under each other. A second one leaves the first to it.
    std::unique_ptr<engine::FileLock> only;
    {
        LauncherFiles files(folder);
        std::string held;
        only = engine::FileLock::take(folder, LauncherInstall::FOLDER_WAIT_MSEC, &held);
        if (!only && held == "held") {
            engine::Log::error("Launcher: another launcher is running in " + folder +
                               "; this one leaves it to that one");
            return 0;
        }
        // A folder that cannot even be opened shows its failure on the page.
        if (!only) engine::Log::error("Launcher: " + held);
        if (!LauncherInstall::settle(files, line)) return 0;
    }
    const engine::EngineOptionsParse parsed = engine::EngineArgs::parse(line);
    if (!parsed.ok) return engine::EngineArgs::fail("launcher", parsed.problem);
    const engine::EngineOptions& options = parsed.options;

    engine::WindowOptions window;
    window.title = engine::Os::app_display_name();
    window.width = LauncherSession::WIDTH;
    window.height = LauncherSession::HEIGHT;
    window.borderless = true;
    window.resizable = false;
    std::string problem;
    std::unique_ptr<engine::VideoDisplay> display =
        engine::VideoDisplay::open(engine::VideoDisplay::mode_for(options), window, &problem);
    if (!display) {
        engine::Log::error("Launcher: no display (" + problem + ")");
        return 1;
    }
    engine::VideoDisplay* shown = display.get();
    engine::SystemClock clock;
    engine::FrameLoop loop(clock, std::move(display));
    loop.set_fps_cap(60);
    LauncherSession::Setup setup;
    setup.paths = engine::Paths(options.data_dir, options.user_dir);
    setup.loop = &loop;
    setup.display = shown;
    setup.line = line;
    setup.folder = folder;
    setup.leave_folder = [&only] { only.reset(); };
    loop.set_screen_factory([setup](engine::FrameLoop& l) -> std::unique_ptr<engine::Screen> {
        auto session = std::make_unique<LauncherSession>(setup);
        if (!session->start()) l.quit(1);
        return session;
    });
    return loop.run();
}
