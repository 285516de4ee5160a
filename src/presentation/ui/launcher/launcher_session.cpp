/*
 * Wires the launcher's page to the program around it and drives it frame by frame. A successful
 * start() loads what the page needs, hands the screen its callbacks, hooks up input and only then
 * begins the update; after that, update() steps the screen, repaints when needed and carries out
 * the scripted play or picture. Input events are turned from window pixels into page units before
 * the screen sees them. The run ends through the frame loop's quit, with 0 for success and 1 for a
 * failed picture.
 */
#include "presentation/ui/launcher/launcher_session.h"

#include "engine/key_file.h"
#include "engine/log.h"
#include "engine/package.h"
#include "engine/png.h"
#include "engine/process.h"
#include "engine/screenshot.h"
#include "launcher/launcher_install.h"
#include "session/session_content.h"

using Stage = LauncherUpdate::Stage;

LauncherSession::LauncherSession(Setup setup) : _setup(std::move(setup)) {
}

// The page node hangs in the display's canvas and not in this object, so it has to be taken out
// here or it would stay there after the session is gone.
LauncherSession::~LauncherSession() {
    if (_page && _page->parent()) _page->parent()->remove_child(*_page);
}

bool LauncherSession::start() {
    const std::string config_path =
        _setup.paths.data(SessionContent::server_path(engine::Os::has_feature("beta")));
    std::unique_ptr<Theme> hud = FrameTheme::load_from(_setup.paths);
    // The page look is the login screens' one: the HUD theme with the login colours over it.
    if (hud) _theme = FrameTheme::for_login(*hud, _setup.paths);
    _hud_theme = std::move(hud);
    _texts = HudTexts::load_from(_setup.paths);
    engine::KeyFile config;
    // A missing HUD theme leaves _theme null and is caught here too. The configuration is loaded
    // last in the chain, so it is read only when theme and texts are good.
    if (!_theme || !_texts || !_texts->problem.empty() || !config.load(config_path).empty()) {
        engine::Log::error("Launcher: the theme, the texts or " + config_path + " cannot be read");
        return false;
    }
    std::string downloads, home, key;
    config.get_text("site", "downloads", downloads);
    config.get_text("site", "home", home);
    config.get_text("site", "manifest_key", key);
    const LauncherOptions options = LauncherOptions::parse(_setup.line.user_args);
    if (!options.problem.empty()) {
        engine::Log::error(options.problem);
        return false;
    }
    // A downloads address on the command line wins over the configured one; the flag tells a given
    // value from none.
    if (options.has_downloads) downloads = options.downloads;
    _screenshot = options.screenshot;
    _screenshot_stage = Stage(options.screenshot_stage);
    _play_when_ready = options.play_when_ready;

    LauncherScreen::Calls calls;
    // The loop and display pointers are copied so that the callbacks capture them and not this
    // session.
    engine::FrameLoop* loop = _setup.loop;
    engine::VideoDisplay* display = _setup.display;
    calls.quit = [loop](int code) { loop->quit(code); };
    calls.minimise = [display] {
        if (display) display->minimise();
    };
    calls.open_page = [](const std::string& url) { engine::Process::open_web_page(url); };
    calls.start_game = [](const std::string& path) {
        const std::string problem = engine::Process::start({path});
        if (problem.empty()) return true;
        engine::Log::error("Launcher: cannot start " + path);
        return false;
    };
    screen.setup(*_theme, _texts->section("launcher"), home, std::move(calls));
    engine::PngResult logo = engine::Png::load(_setup.paths.data(LOGO));
    if (logo.ok()) {
        _logo = engine::Texture::from_image(std::move(logo.image));
        // The screen keeps a bare pointer; the texture is owned here and must live as long as the
        // screen paints. Without a logo the start still goes on.
        screen.use_logo(_logo.get());
    }
    engine::PngResult background = engine::Png::load(_setup.paths.data(BACKGROUND));
    if (background.ok()) {
        _background = engine::Texture::from_image(std::move(background.image));
        screen.use_background(_background.get());
    } else {
        engine::Log::error("Launcher: no background picture " + std::string(BACKGROUND));
    }
    screen.update.restart_needed.connect([this] { restart(); });
    screen.update.use_key(key, config_path);
    screen.update.use_launcher_name(LauncherInstall::executable());
    screen.update.use_own_version(engine::Package::release_version(_setup.paths.data_root()));
    if (display) {
        _page = &display->canvas().root().add_child();
        _input =
            display->input().event.connect([this](const engine::InputEvent& e) { on_input(e); });
    }
    // Comes last, so that the restart handler, key, names and version are set before the update
    // does anything.
    screen.update.begin(downloads, _setup.folder);
    return true;
}

void LauncherSession::restart() {
    const std::string installed = screen.update.files()->path(LauncherInstall::executable());
    if (_setup.leave_folder) _setup.leave_folder();
    // This process quits only once the new launcher has started; otherwise it stays open and the
    // update is told.
    if (LauncherInstall::start(installed, _setup.line))
        _setup.loop->quit(0);
    else
        screen.update.restart_failed();
}

// One scale, taken from the width, serves both axes. In a window 2200 wide it is 2, so pixel
// (2116, 20) becomes (1058, 10), on the left edge of the close control.
engine::Vec2 LauncherSession::page_point(float x, float y) const {
    const double width = _setup.display ? _setup.display->width() : WIDTH;
    const double scale = width / LauncherScreen::PAGE_WIDTH;
    return {float(x / scale), float(y / scale)};
}

// Connected only when there is a display, hence no check of it here. Repeats are dropped, so
// holding Enter counts as one press.
void LauncherSession::on_input(const engine::InputEvent& e) {
    using engine::InputType;
    if (e.type == InputType::MOUSE_DOWN && e.button == engine::MouseButton::LEFT) {
        screen.press(page_point(e.x, e.y));
    } else if (e.type == InputType::MOUSE_MOTION) {
        _setup.display->set_cursor(screen.pointing(page_point(e.x, e.y))
                                       ? engine::SystemCursor::HAND
                                       : engine::SystemCursor::ARROW);
    } else if (e.type == InputType::KEY_DOWN && !e.repeat &&
               (e.key == "Return" || e.key == "Kp Enter" || e.key == "Enter")) {
        screen.enter();
    }
}

void LauncherSession::update(const engine::FrameTime& time) {
    (void)time;
    screen.frame();
    if (_setup.display && _page) {
        const int width = _setup.display->width();
        // _painted_width starts at 0, so a window with any width is painted and given its drag
        // area on the first frame.
        if (screen.needs_paint() || width != _painted_width) {
            screen.paint(*_page, width);
            _painted_width = width;
            // At a width of 1650 the scale is 1.5 and the drag area 1533 by 54 pixels.
            const double scale = width / LauncherScreen::PAGE_WIDTH;
            // The title bar moves the window, left of the two controls.
            _setup.display->set_drag_area({0, 0, int(LauncherScreen::MINIMISE.x * scale),
                                           int(LauncherScreen::TITLE_BAR * scale)});
        }
    }
    // A scripted press of play, as the player's, once ready; a picture asked for comes first
    // (taking it ends the launcher).
    if (_play_when_ready && _screenshot.empty() && screen.update.stage() == Stage::READY) {
        // Cleared first, so the press happens once.
        _play_when_ready = false;
        screen.enter();
    }
    if (_screenshot.empty() || screen.update.stage() != _screenshot_stage) return;
    // A picture of the fetching stage waits for a third of the bytes: with a total of 300, 90 done
    // waits and 150 goes on.
    if (_screenshot_stage == Stage::FETCHING &&
        double(screen.update.done()) < FETCHING_PHOTO_SHARE * double(screen.update.total()))
        return;
    // Emptying the member keeps later frames from asking for the picture again; the deferred call
    // holds its own copy of the path.
    const std::string path = std::exchange(_screenshot, std::string());
    _setup.loop->defer([this, path] { take_screenshot(path); });
}

void LauncherSession::take_screenshot(const std::string& path) {
    std::string problem;
    if (!_setup.display || !engine::Screenshot::save(*_setup.display, path, &problem)) {
        engine::Log::error("Launcher: cannot write " + path + " (" +
                           engine::Files::reason_of(problem.empty() ? "no picture" : problem) +
                           ")");
        _setup.loop->quit(1);
        return;
    }
    engine::Log::progress("Launcher: screenshot " + path);
    _setup.loop->quit(0);
}
