/*
 * Puts the loading screen and the login screen on the video canvas and stands between LoginScreen
 * and its owner. Requests travel outward: input events go to the screen, and its signals are
 * emitted again under the same names. Answers travel inward through calls that change the screen
 * and mark it for painting. The drawing of the login pages waits for frame(), which does nothing
 * for them until set_up() has made the layer and the screen is visible. The loading screen needs
 * no set_up() and shares only the logo with the login screen.
 */
#include "presentation/ui/login/login_views.h"

#include <algorithm>

#include "content/outfit_catalog.h"
#include "engine/log.h"
#include "engine/os.h"
#include "engine/package.h"
#include "engine/png.h"
#include "engine/text.h"
#include "platform/login_memory.h"
#include "presentation/ui/frame/frame_content.h"
#include "presentation/ui/hud_content.h"
#include "session/session_content.h"

LoginViews::LoginViews(engine::VideoDisplay& video, engine::Paths paths)
    : _video(video), _paths(std::move(paths)) {
}

LoginViews::~LoginViews() {
    // Disconnected first, so no signal can call back into this object while its canvas items are
    // being removed.
    _links.clear();
    // The items draw the textures: they go first.
    engine::CanvasItem& root = _video.canvas().root();
    if (_loading_item) root.remove_child(*_loading_item);
    if (_layer) root.remove_child(*_layer);
}

// Gives null after logging when the file cannot be read. Callers store that null and carry on, so
// a missing picture does not make set_up() fail.
std::unique_ptr<engine::Texture> LoginViews::picture(std::string_view path) const {
    engine::PngResult png = engine::Png::load(_paths.data(path));
    if (!png.ok()) {
        engine::Log::error(
            engine::Text::format("Login screen: cannot read %s (%s)", path, png.error));
        return nullptr;
    }
    return engine::Texture::from_image(std::move(png.image));
}

// ---- the loading screen ----

void LoginViews::loading_began() {
    // Whichever of loading_began() and set_up() runs first loads the logo; the other reuses it.
    // After a failed read the pointer is still null, so the next call tries again.
    if (!_logo) _logo = picture(LOGO);
    _loading.setup(_logo.get());
    if (!_loading_item) _loading_item = &_video.canvas().root().add_child(LOADING_DRAW_INDEX);
    _loading.paint(*_loading_item, _video.width(), _video.height());
}

void LoginViews::loading_progress(double done, double next) {
    _loading.show_progress(done, next);
}

void LoginViews::loading_ended() {
    if (!_loading_item) return;
    _video.canvas().root().remove_child(*_loading_item);
    // A non-null item is also the sign that loading is under way: clearing it stops frame() from
    // advancing the loading screen and makes a second call do nothing.
    _loading_item = nullptr;
}

// ---- the login screen ----

std::string LoginViews::set_up(const SessionContent& content, bool phone, bool can_sign_up) {
    const HudContent* hud = content.part<HudContent>();
    // Checked before anything is loaded or connected. The returned text is the error; an empty
    // string means success.
    if (!hud || !hud->login_theme || !hud->texts) return "no login theme";
    if (!_logo) _logo = picture(LOGO);
    _background = picture(BACKGROUND);
    // A hero is always dressed in an outfit, never shown as an item: no item pictures needed.
    _figure = std::make_unique<CreatureFigure>(content.outfits.get(), nullptr);
    // Outfits without a sheet stand as their 3D figures, painted again once their models are
    // measured.
    _figure->use_figures(_dressed);
    if (_dressed) _links.add(_dressed->ready.connect([this] { screen.details_changed(); }));

    LoginScreen::Setup setup;
    if (const FrameContent* frame = content.part<FrameContent>(); frame && frame->layout) {
        const FrameLayout* layout = &*frame->layout;
        // The lambda keeps a bare pointer into the content, as the figure does with the outfits,
        // so the content must outlive the screen's use of them. Without a layout, scale_for stays
        // empty.
        setup.scale_for = [layout](int width, int height) {
            return layout->scale_for({float(width), float(height)});
        };
    }
    setup.theme = hud->login_theme.get();
    setup.texts = hud->texts->section("login");
    setup.background = _background.get();
    setup.logo = _logo.get();
    setup.figure = [this](engine::CanvasItem& item, const Outfit& outfit,
                          const engine::RectF& well) { draw_figure(item, outfit, well); };
    setup.memory_path = _paths.user(LoginMemory::DEFAULT_FILE);
    setup.memory = LoginMemory::load_from(setup.memory_path);
    setup.worlds_path = _paths.data(LoginPage::WORLDS_PATH);
    setup.vocations_path = _paths.data(SignupPage::VOCATIONS_PATH);
    setup.data_root = _paths.data_root();
    // The release's own version, as the launcher shows it; a tree without one, the program's.
    setup.version = engine::Package::release_version(_paths.data_root());
    if (setup.version.empty()) setup.version = engine::Os::app_version();
    engine::VideoDisplay* video = &_video;
    setup.clipboard = [video] { return video->clipboard(); };
    // Only shown or hidden is passed on; the field's text and the password flag are dropped here.
    setup.virtual_keyboard = [video](bool shown, const std::string&, bool) {
        video->request_virtual_keyboard(shown);
    };
    screen.touch = phone;
    screen.can_sign_up = can_sign_up;
    screen.setup(std::move(setup));
    screen.resize(_video.width(), _video.height());

    _layer = &_video.canvas().root().add_child(DRAW_INDEX);
    // The background gets the lower draw index so that the page lies over it. Both hang under one
    // layer, so a single visibility switch covers them.
    _back = &_layer->add_child(0);
    _page = &_layer->add_child(1);
    _layer->set_visible(false);

    _links.add(screen.login_requested.connect(
        [this](const std::string& a, const std::string& p) { login_requested.emit(a, p); }));
    _links.add(screen.login_cancelled.connect([this] { login_cancelled.emit(); }));
    _links.add(screen.character_chosen.connect(
        [this](const CharacterEntry& e) { character_chosen.emit(e); }));
    _links.add(screen.entering_cancelled.connect([this] { entering_cancelled.emit(); }));
    _links.add(screen.signup_requested.connect(
        [this](const std::string& e, const std::string& p, const std::string& n,
               const std::string& s,
               const std::string& v) { signup_requested.emit(e, p, n, s, v); }));
    _links.add(screen.hero_requested.connect(
        [this](const std::string& n, const std::string& s, const std::string& v) {
            hero_requested.emit(n, s, v);
        }));
    _links.add(screen.delete_requested.connect(
        [this](const std::string& n) { delete_requested.emit(n); }));
    _links.add(screen.site_cancelled.connect([this] { site_cancelled.emit(); }));
    _links.add(_video.input().event.connect([this](const engine::InputEvent& e) {
        // Events are ignored while the screen is hidden. The button state is read as the event
        // arrives, because a list drag depends on it.
        if (screen.visible()) screen.take(e, _video.input().button_held(engine::MouseButton::LEFT));
    }));
    return "";
}

void LoginViews::return_to(const CharacterList& list, const std::string& error) {
    screen.return_to(list);
    // The error is set after the list is handed over, and as a plain field it needs the explicit
    // repaint mark. An empty error leaves whatever the screen already holds.
    if (!error.empty()) {
        screen.error = error;
        screen.details_changed();
    }
}

void LoginViews::show_motd(const std::string& message) {
    screen.motd = message;
    screen.details_changed();
}

void LoginViews::details_found(const std::map<std::string, CharacterDetails>& details) {
    // Details that arrive when there is no list are dropped.
    if (screen.characters) screen.characters->take_details(details);
    screen.details_changed();
}

void LoginViews::close() {
    screen.close();
    // frame() returns early for a hidden screen and would never hide the layer itself, so it is
    // hidden and emptied here.
    if (_layer) _layer->set_visible(false);
    if (_back) _back->clear();
    if (_page) _page->clear();
    _painted = false;
}

void LoginViews::frame(int64_t now_msec, int64_t delta_msec) {
    // Runs before the visibility check, so the loading screen moves even when no login layer
    // exists yet. The step is passed in seconds: 16 ms becomes 0.016.
    if (_loading_item)
        _loading.frame(double(delta_msec) / 1000.0, *_loading_item, _video.width(),
                       _video.height());
    if (!_layer || !screen.visible()) return;
    // The keyboard's height is asked anew every frame while a field holds it, so the screen
    // follows it as it changes.
    if (screen.keyboard_for) screen.keyboard_opened(_video.virtual_keyboard_height());
    const engine::Vec2 before = screen.screen_size();
    screen.resize(_video.width(), _video.height());
    // Counts the frames in a row without a size change: the frame that sees a new size sets 0, the
    // next two give 1 and 2.
    _steady_frames = screen.screen_size() == before ? _steady_frames + 1 : 0;
    screen.frame(now_msec);
    if (!_layer->visible()) _layer->set_visible(true);
    if (screen.needs_paint()) {
        screen.paint(*_back, *_page);
        _painted = true;
    }
}

void LoginViews::draw_figure(engine::CanvasItem& item, const Outfit& outfit,
                             const engine::RectF& well) {
    if (!_figure) return;
    // The figure gets the largest square that fits, centred in the well. A well at (10, 20) of 60
    // by 100 gives side 60 at (10, 40).
    const float side = std::min(well.w, well.h);
    _figure->draw_dressed(
        item, {well.x + (well.w - side) / 2, well.y + (well.h - side) / 2, side, side}, outfit);
}
