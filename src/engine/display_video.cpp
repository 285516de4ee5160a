/*
 * Puts a canvas and 3D views on screen through SDL and OpenGL, or keeps only the canvas and input
 * going when headless. Opening a display builds the SDL video system, window, GL context and
 * renderer in that order, and closing it takes them down in reverse. Each frame, begin_frame()
 * turns SDL's queue into input, size and focus changes, and end_frame() draws what changed and
 * swaps. A null platform or renderer marks the headless case, which the methods check before they
 * touch SDL or GL. The platform's unshown and redraw flags carry drawing state between frames and
 * between drawing calls.
 */
#include "engine/display_video.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/canvas_renderer.h"
#include "engine/gpu_tally.h"
#include "engine/input_sdl.h"
#include "engine/log.h"
#include "engine/pass_times.h"
#include "engine/render3d.h"

namespace engine {

// Owns the SDL objects. A start that fails halfway leaves some of them null, so the destructor
// frees just what was made: the context before its window, and the video system last, since the
// others depend on it.
struct VideoPlatform {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    SDL_Cursor* cursor = nullptr;
    SdlInputTranslator translator;
    bool video_started = false;
    bool unshown = false;  // the back buffer holds a picture not swapped in yet
    bool redraw = true;    // the window lost its picture (shown again, exposed, resized)
    // The last swap interval that SDL accepted; end_frame() reads it to decide whether an idle
    // frame must wait by itself.
    bool vsync = false;
    ~VideoPlatform() {
        if (cursor) SDL_FreeCursor(cursor);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (video_started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

// SDL calls this with the pointer that start() registered, to learn whether a press at this point
// should move the window as a title bar would.
SDL_HitTestResult hit_test(SDL_Window*, const SDL_Point* p, void* data) {
    const VideoDisplay* d = static_cast<const VideoDisplay*>(data);
    return d->in_drag_area(p->x, p->y) ? SDL_HITTEST_DRAGGABLE : SDL_HITTEST_NORMAL;
}

}  // namespace

// Headless wins when both options are set.
DisplayMode VideoDisplay::mode_for(const EngineOptions& options) {
    if (options.headless) return DisplayMode::HEADLESS;
    if (options.offscreen) return DisplayMode::OFFSCREEN;
    return DisplayMode::WINDOW;
}

// When starting fails, the half-built display is destroyed here and the caller gets null, with the
// reason in `problem` if that was given.
std::unique_ptr<VideoDisplay> VideoDisplay::open(DisplayMode mode, const WindowOptions& options,
                                                 std::string* problem) {
    auto d = std::make_unique<VideoDisplay>(Key{}, mode, options);
    if (!d->start(problem)) return nullptr;
    return d;
}

// The size is clamped before the canvas is made, so a width of 0 becomes 1. The canvas exists in
// each mode, even before start() has run.
VideoDisplay::VideoDisplay(Key, DisplayMode mode, const WindowOptions& options)
    : _mode(mode),
      _options(options),
      _width(std::clamp(options.width, 1, Image::MAX_SIDE)),
      _height(std::clamp(options.height, 1, Image::MAX_SIDE)) {
    _canvas = std::make_unique<Canvas>(_width, _height);
}

// Renderers delete GL objects, which needs their context current, so it is made current first. The
// canvas lets go of its backend before that backend dies, and the 3D renderer goes before the
// canvas renderer whose garbage() it was built on.
VideoDisplay::~VideoDisplay() {
    if (_platform && _platform->context) SDL_GL_MakeCurrent(_platform->window, _platform->context);
    _canvas->set_backend(nullptr);
    _renderer3d.reset();
    _renderer.reset();
}

// Made on first use, so a program without 3D views doesn't pay for it. One that is not ok() is
// kept and yields null on later calls too, rather than being built again each frame.
Renderer3D* VideoDisplay::renderer3d() {
    if (!_renderer) return nullptr;
    if (!_renderer3d) _renderer3d = std::make_unique<Renderer3D>(_renderer->garbage());
    return _renderer3d->ok() ? _renderer3d.get() : nullptr;
}

void VideoDisplay::draw_views() {
    if (views3d.empty()) return;
    Renderer3D* r = renderer3d();
    if (!r) return;
    for (View3D* v : views3d)
        if (v) r->render(*v);
}

// Returns the thread count to set, or 0 to leave the environment alone. That is also the answer
// when the hardware count is unknown, which the standard library reports as 0, or already within
// the limit.
int VideoDisplay::software_gl_threads(const char* set, unsigned hardware_threads) {
    if (set != nullptr) return 0;  // the user's choice, even an empty one
    if (hardware_threads <= unsigned(SOFTWARE_GL_THREADS)) return 0;
    return SOFTWARE_GL_THREADS;
}

// The order matters: environment and hints come before the video system, GL attributes before the
// window, and the context before anything that calls GL. A failure returns at once and leaves the
// cleanup to the destructors.
bool VideoDisplay::start(std::string* problem) {
    auto fail = [&](const std::string& why) {
        if (problem) *problem = why;
        return false;
    };
    if (_mode == DisplayMode::HEADLESS) return true;
    _platform = std::make_unique<VideoPlatform>();
    // Read by a software GL when its screen is made; a GPU's driver never reads it.
    static const char* const SOFTWARE_THREADS_VARIABLE = "LP_NUM_THREADS";
    const int threads = software_gl_threads(std::getenv(SOFTWARE_THREADS_VARIABLE),
                                            std::thread::hardware_concurrency());
    // The final 0 tells setenv not to replace an existing value. It has to run before the GL
    // context is created below.
    if (threads > 0 && setenv(SOFTWARE_THREADS_VARIABLE, std::to_string(threads).c_str(), 0) == 0) {
        Log::progress("Display: a software GL draws on at most " + std::to_string(threads) +
                      " threads (" + SOFTWARE_THREADS_VARIABLE + " sets another count)");
    }
    // A window takes the platform's choice (or SDL_VIDEODRIVER); off-screen never shows one.
    if (_mode == DisplayMode::OFFSCREEN) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    } else {
        // Drops an "offscreen" hint that an earlier display in this process may have left.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("Display: the video system does not start: ") + SDL_GetError());
    _platform->video_started = true;
    // SDL applies these attributes when it creates the window and context, so setting them later
    // would have no effect on either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (_options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (_options.borderless) flags |= SDL_WINDOW_BORDERLESS;
    if (_mode == DisplayMode::WINDOW && _options.maximised) flags |= SDL_WINDOW_MAXIMIZED;
    if (_mode == DisplayMode::WINDOW && _options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::string title = _options.title.empty() ? std::string("Game") : _options.title;
    _platform->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                         SDL_WINDOWPOS_CENTERED, _width, _height, flags);
    if (!_platform->window) return fail(std::string("Display: no window: ") + SDL_GetError());
    _platform->context = SDL_GL_CreateContext(_platform->window);
    if (!_platform->context)
        return fail(std::string("Display: no OpenGL 3.3 context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(_platform->window, _platform->context);
    // The swap interval belongs to the current context, so this must follow SDL_GL_MakeCurrent.
    // Off-screen displays get an interval of 0 whatever the options say.
    set_vsync(_options.vsync && _mode == DisplayMode::WINDOW);
    if (_options.min_width > 0 || _options.min_height > 0)
        set_min_size(_options.min_width, _options.min_height);
    // SDL keeps this raw pointer, so the display must stay at one address; open() creates it on
    // the heap for its whole life.
    SDL_SetWindowHitTest(_platform->window, hit_test, this);
    SDL_StartTextInput();
    _renderer = std::make_unique<CanvasRenderer>();
    if (!_renderer->ok()) return fail("Display: " + _renderer->problem());
    // An off-screen surface is never swapped away: what was drawn into it stays.
    _renderer->keep_framebuffer0(_mode == DisplayMode::OFFSCREEN);
    _canvas->set_backend(_renderer.get());
    // On a high-DPI screen the drawable can be larger than the window: 800x600 asked for may give
    // 1600x1200 pixels. From here the stored size is the drawable's.
    follow_size();
    return true;
}

std::string VideoDisplay::name() const {
    switch (_mode) {
        case DisplayMode::WINDOW:
            return "window";
        case DisplayMode::OFFSCREEN:
            return "offscreen";
        case DisplayMode::HEADLESS:
            return "headless";
    }
    return "headless";
}

bool VideoDisplay::reads_bptc() const {
    return _renderer && _renderer->reads_bptc();
}
bool VideoDisplay::sends_bptc_blocks() const {
    return _renderer && _renderer->sends_bptc_blocks();
}
void VideoDisplay::send_bptc_blocks(bool on) {
    if (_renderer) _renderer->send_bptc_blocks(on);
}

int64_t VideoDisplay::canvas_cpu_usec() const {
    return _renderer ? _renderer->frame_cpu_usec() : 0;
}
// Without a renderer this gives -1, while the CPU time and the frame count give 0.
int64_t VideoDisplay::canvas_gpu_usec() const {
    return _renderer ? _renderer->frame_gpu_usec() : -1;
}
int64_t VideoDisplay::canvas_frames() const {
    return _renderer ? _renderer->frames_drawn() : 0;
}

void VideoDisplay::draw_whole_frames(bool on) {
    if (_renderer) _renderer->draw_whole_frames(on);
}

// The sense is inverted: turning this on stops the renderer from relying on framebuffer 0 keeping
// its picture. In a window the result is false either way, because a swap leaves the back buffer
// undefined.
void VideoDisplay::draw_through_kept_picture(bool on) {
    if (_renderer) _renderer->keep_framebuffer0(!on && _mode == DisplayMode::OFFSCREEN);
}

std::string VideoDisplay::gl_renderer() const {
    return _renderer ? _renderer->gl_renderer() : "";
}

// Takes the drawable's size over into the display and canvas, then tells listeners, who therefore
// already see the new size. An unchanged size returns early, so the two SDL events that one resize
// can send emit the signal once.
void VideoDisplay::follow_size() {
    if (!_platform || !_platform->window) return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(_platform->window, &w, &h);
    if (w <= 0 || h <= 0) return;  // minimised
    if (w == _width && h == _height && w == _canvas->width() && h == _canvas->height()) return;
    _width = w, _height = h;
    _canvas->set_size(w, h);
    resized.emit(w, h);
}

// Empties SDL's queue, then delivers injected input, which also happens when headless. Each event
// is delivered before the next is translated, because the translator is handed the input state
// that earlier events have changed.
void VideoDisplay::begin_frame(FrameLoop& loop) {
    if (_platform) {
        std::vector<InputEvent> events;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                close_requested.emit();
                // Read after the signal, so a listener can still clear quit_on_close and keep the
                // loop running.
                if (quit_on_close) loop.quit();
                continue;
            }
            if (e.type == SDL_WINDOWEVENT) {
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        _focused = true;
                        loop.set_focus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        _focused = false;
                        // Keys released while another window has the focus send nothing here, so
                        // without a reset they could seem held down on return.
                        _input.reset();
                        loop.set_focus(false);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        follow_size();
                        _platform->redraw = true;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                        _platform->redraw = true;
                        break;
                    default:
                        break;
                }
                continue;
            }
            events.clear();
            _platform->translator.translate(e, _width, _height, _input, events);
            for (InputEvent& ev : events) _input.deliver(std::move(ev));
        }
    }
    _input.deliver_injected();
}

// 3D views are drawn before the canvas, and the swap happens only when a picture is waiting. That
// picture may also come from draw_now() or screenshot(), in which case it is swapped in even if
// this frame's render draws nothing.
void VideoDisplay::end_frame(Screen& screen) {
    (void)screen;
    if (!_renderer) {
        _canvas->prepare_all();  // keeps the canvas's books even with nothing to draw
        return;
    }
    // A frame in which nothing changed draws nothing and keeps the picture on screen; after a
    // swap the back buffer's content is undefined, so whatever draws next draws it whole.
    draw_views();
    VideoPlatform& p = *_platform;
    if (_renderer->render(*_canvas, _width, _height, p.redraw)) p.unshown = true;
    p.redraw = false;
    GpuTally::frame_shown();  // a frame that drew nothing counts no draws
    if (p.unshown) {
        PassTimes::pass("swap");
        SDL_GL_SwapWindow(p.window);
        p.unshown = false;
        // A window's swap waits for the frame it shows; an off-screen one waits for nothing.
        if (_mode == DisplayMode::OFFSCREEN) _renderer->pace_frames();
        PassTimes::frame_shown();
    } else if (p.vsync) {
        // Integer division makes this 16 ms. Without it, a loop counting on vsync would spin
        // through idle frames.
        SDL_Delay(1000 / 60);  // no swap waits for the screen: keep the window's pace
    }
}

// Sends the event the long way round: it is queued in SDL and comes back through the translator in
// a later begin_frame(). False means there is no platform, no SDL counterpart, or that SDL did not
// queue it.
bool VideoDisplay::post_platform_event(const InputEvent& e) {
    if (!_platform) return false;
    SDL_Event out;
    if (!SdlInputTranslator::to_platform(e, _width, _height, SDL_GetWindowID(_platform->window),
                                         out))
        return false;
    return SDL_PushEvent(&out) == 1;
}

// Draws everything afresh regardless of changes but does not swap; the unshown flag leaves that to
// the next end_frame(). With `wait`, it returns after the renderer's finish().
void VideoDisplay::draw_now(bool wait) {
    if (!_renderer) {
        _canvas->prepare_all();
        return;
    }
    draw_views();
    _renderer->render(*_canvas, _width, _height, true);
    _platform->unshown = true;
    GpuTally::frame_shown();
    if (wait) _renderer->finish();
}

// Redraws the whole picture before reading it, so the result reflects the present state and not
// the last frame shown. Gives an empty image when headless.
Image VideoDisplay::screenshot() {
    if (!_renderer) return {};
    draw_views();
    _renderer->render(*_canvas, _width, _height, true);
    _platform->unshown = true;
    return _renderer->read_screen(_width, _height);
}

// Unlike screenshot(), this draws nothing first.
Image VideoDisplay::shown() {
    return _renderer ? _renderer->read_kept(_width, _height) : Image{};
}

// Headless, the size is taken as given and the signal is sent even if it is unchanged. With a
// window the request may be altered or granted later, so the real size is read back, and
// begin_frame() picks up a late change.
void VideoDisplay::set_size(int width, int height) {
    width = std::clamp(width, 1, Image::MAX_SIDE);
    height = std::clamp(height, 1, Image::MAX_SIDE);
    if (!_platform) {
        _width = width, _height = height;
        _canvas->set_size(width, height);
        resized.emit(width, height);
        return;
    }
    SDL_SetWindowSize(_platform->window, width, height);
    follow_size();
}

void VideoDisplay::set_min_size(int width, int height) {
    if (_platform)
        SDL_SetWindowMinimumSize(_platform->window, std::max(width, 0), std::max(height, 0));
}

void VideoDisplay::set_title(const std::string& title) {
    if (_platform) SDL_SetWindowTitle(_platform->window, title.c_str());
}

void VideoDisplay::maximise() {
    if (_platform) SDL_MaximizeWindow(_platform->window);
}

void VideoDisplay::minimise() {
    if (_platform) SDL_MinimizeWindow(_platform->window);
}

void VideoDisplay::restore() {
    if (_platform) SDL_RestoreWindow(_platform->window);
}

void VideoDisplay::set_fullscreen(bool on) {
    if (_platform)
        SDL_SetWindowFullscreen(_platform->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// SDL's desktop-fullscreen flag contains the SDL_WINDOW_FULLSCREEN bit, so this test covers both
// kinds.
bool VideoDisplay::fullscreen() const {
    return _platform && (SDL_GetWindowFlags(_platform->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool VideoDisplay::maximised() const {
    return _platform && (SDL_GetWindowFlags(_platform->window) & SDL_WINDOW_MAXIMIZED) != 0;
}

bool VideoDisplay::minimised() const {
    return _platform && (SDL_GetWindowFlags(_platform->window) & SDL_WINDOW_MINIMIZED) != 0;
}

// The flag changes only when SDL accepts the interval; after a refusal, end_frame() goes on pacing
// by the earlier setting.
bool VideoDisplay::set_vsync(bool on) {
    if (!_platform) return false;
    if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) return false;
    _platform->vsync = on;
    return true;
}

std::string VideoDisplay::display_name() const {
    if (!_platform) return "";
    int index = SDL_GetWindowDisplayIndex(_platform->window);
    const char* n = index >= 0 ? SDL_GetDisplayName(index) : nullptr;
    return n ? n : "";
}

bool VideoDisplay::set_cursor(const Image& picture, int hot_x, int hot_y) {
    if (!_platform || picture.empty() || picture.width() > 256 || picture.height() > 256)
        return false;
    // The surface made from this image borrows its pixels instead of copying them, so the image
    // must live until the surface is freed.
    Image rgba = picture.converted(PixelFormat::RGBA8);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        rgba.data(), rgba.width(), rgba.height(), 32, int(rgba.stride()), SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    // The hot spot must lie inside the picture: with a width of 32, a hot_x of 40 becomes 31.
    SDL_Cursor* c = SDL_CreateColorCursor(s, std::clamp(hot_x, 0, rgba.width() - 1),
                                          std::clamp(hot_y, 0, rgba.height() - 1));
    SDL_FreeSurface(s);
    if (!c) return false;
    // The new cursor is put in use before the old one is freed, so the active cursor is never the
    // one being destroyed. Any failure above leaves the old one in place.
    SDL_SetCursor(c);
    if (_platform->cursor) SDL_FreeCursor(_platform->cursor);
    _platform->cursor = c;
    return true;
}

void VideoDisplay::set_cursor(SystemCursor cursor) {
    if (!_platform) return;
    SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
    switch (cursor) {
        case SystemCursor::ARROW:
            id = SDL_SYSTEM_CURSOR_ARROW;
            break;
        case SystemCursor::HAND:
            id = SDL_SYSTEM_CURSOR_HAND;
            break;
        case SystemCursor::CROSS:
            id = SDL_SYSTEM_CURSOR_CROSSHAIR;
            break;
        case SystemCursor::RESIZE_HORIZONTAL:
            id = SDL_SYSTEM_CURSOR_SIZEWE;
            break;
        case SystemCursor::RESIZE_VERTICAL:
            id = SDL_SYSTEM_CURSOR_SIZENS;
            break;
        case SystemCursor::RESIZE_ALL:
            id = SDL_SYSTEM_CURSOR_SIZEALL;
            break;
    }
    SDL_Cursor* c = SDL_CreateSystemCursor(id);
    // If the system lacks this shape, the present cursor stays.
    if (!c) return;
    SDL_SetCursor(c);
    if (_platform->cursor) SDL_FreeCursor(_platform->cursor);
    _platform->cursor = c;
}

// The local copy is what clipboard() returns when headless; with a platform, the system's
// clipboard is read instead, so text copied in other programs is seen.
void VideoDisplay::set_clipboard(const std::string& text) {
    _clipboard = text;
    if (_platform) SDL_SetClipboardText(text.c_str());
}

std::string VideoDisplay::clipboard() const {
    if (!_platform) return _clipboard;
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    // SDL allocated this text, so SDL must free it, after the copy has been taken.
    SDL_free(text);
    return out;
}

}  // namespace engine
