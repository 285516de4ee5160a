#pragma once
// The displays that draw: a window (a desktop window with an OpenGL 3.3 core context), the
// off-screen picture (the same drawing with no display at all, for tests, CI screenshots and
// unattended runs) and headless (the canvas is kept but nothing is drawn; its name is
// "headless"). Each owns the canvas and the input of the run and plugs into the frame loop:
// begin_frame polls events into Input and the loop's focus, end_frame draws the canvas and
// shows it. Window calls do nothing where they mean nothing (off-screen, headless). One
// VideoDisplay at a time per process; main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/engine_options.h"
#include "engine/frame_loop.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/signal.h"

namespace engine {

class CanvasRenderer;
class Renderer3D;
class View3D;
struct VideoPlatform;

enum class DisplayMode { WINDOW, OFFSCREEN, HEADLESS };

struct WindowOptions {
    std::string title;
    int width = 1280;  // the game's own options give the size
    int height = 720;
    int min_width = 0;  // 0: no minimum
    int min_height = 0;
    bool resizable = true;
    bool borderless = false;  // the game draws its own title bar (see set_drag_area)
    bool maximised = false;
    bool fullscreen = false;  // the desktop's size, no mode change
    bool vsync = true;
};

enum class SystemCursor { ARROW, HAND, CROSS, RESIZE_HORIZONTAL, RESIZE_VERTICAL, RESIZE_ALL };

class VideoDisplay : public Display {
public:
    static DisplayMode mode_for(const EngineOptions& options);  // --headless, --offscreen
    // A software GL splits each frame over as many threads as it is given, by default one a
    // core; past a few they cost more CPU in waking and waiting than they save in drawing. The
    // count a display asks for when the user set none (`set` is the variable's value or null),
    // or 0 to leave the driver's own choice.
    static constexpr int SOFTWARE_GL_THREADS = 6;
    static int software_gl_threads(const char* set, unsigned hardware_threads);
    // Opens the display; null with the problem in *problem when the platform refuses.
    static std::unique_ptr<VideoDisplay> open(DisplayMode mode, const WindowOptions& options,
                                              std::string* problem = nullptr);
    ~VideoDisplay() override;
    VideoDisplay(const VideoDisplay&) = delete;
    VideoDisplay& operator=(const VideoDisplay&) = delete;

    // Frame loop seam.
    std::string name() const override;  // "window", "offscreen" or "headless"
    void begin_frame(FrameLoop& loop) override;
    void end_frame(Screen& screen) override;

    DisplayMode mode() const { return _mode; }
    bool draws() const { return _mode != DisplayMode::HEADLESS; }
    Canvas& canvas() { return *_canvas; }
    Input& input() { return _input; }
    std::string gl_renderer() const;  // "" when headless
    // The window's own picture (the canvas with its 2D targets) at its last drawing: the CPU
    // and GPU us it took (GPU -1: none measured yet) and the frames drawn so far.
    int64_t canvas_cpu_usec() const;
    int64_t canvas_gpu_usec() const;
    int64_t canvas_frames() const;
    // Whether each drawn frame draws the whole screen again instead of only its damaged
    // rectangles (off by default; for measuring what the damage saves).
    void draw_whole_frames(bool on);
    // Whether the canvas is drawn into a kept picture shown whole every frame, as a window's is
    // (its back buffer is undefined after a swap), rather than straight into the off-screen
    // surface, which keeps its pixels.
    void draw_through_kept_picture(bool on);

    // 3D: the display's renderer of 3D views, made on first use (null when headless or when its
    // programs do not build), and the views it draws at every frame before the canvas, in this
    // order, each when due; a view that samples another comes after it. Views are not owned:
    // take one out of the list before it goes.
    Renderer3D* renderer3d();
    std::vector<View3D*> views3d;
    bool reads_bptc() const;  // the GL reads BPTC blocks
    // Textures with BPTC blocks are sent compressed (by default only to a GL that reads them
    // and is not a software one); a change holds for textures sent from then on.
    bool sends_bptc_blocks() const;
    void send_bptc_blocks(bool on);

    // Window. Sizes are in pixels of the drawn picture.
    int width() const { return _width; }
    int height() const { return _height; }
    void set_size(int width, int height);
    void set_min_size(int width, int height);
    void set_title(const std::string& title);
    void maximise();
    void minimise();
    void restore();
    void set_fullscreen(bool on);
    bool fullscreen() const;
    bool maximised() const;
    bool minimised() const;
    bool set_vsync(bool on);  // false when the platform cannot change it
    bool focused() const { return _focused; }
    std::string display_name() const;  // the name of the screen the window is on; "" none
    // The mouse pointer: a picture with its hot spot, or one of the system's.
    bool set_cursor(const Image& picture, int hot_x, int hot_y);
    void set_cursor(SystemCursor cursor);
    void set_clipboard(const std::string& text);
    std::string clipboard() const;
    // Presses inside this rectangle move the window (a drawn title bar); empty: none.
    void set_drag_area(const Rect& area) { _drag_area = area; }
    const Rect& drag_area() const { return _drag_area; }
    bool in_drag_area(int x, int y) const { return _drag_area.contains(x, y); }
    // A virtual keyboard: a desktop has none, so this only records the wish.
    void request_virtual_keyboard(bool shown) { _keyboard_wanted = shown; }
    bool virtual_keyboard_requested() const { return _keyboard_wanted; }
    int virtual_keyboard_height() const { return 0; }

    // Sends `e` through the platform's own event queue, as if the platform had made it (for
    // tests of the whole input path); false when headless or for gestures.
    bool post_platform_event(const InputEvent& e);

    // Draws the canvas into the picture now without showing it; with `wait`, until the GPU is
    // done (for measurements).
    void draw_now(bool wait = false);
    // The picture of the canvas as it stands (drawn now), straight RGBA8; empty when headless.
    Image screenshot();
    // The picture as the frames drawn so far left it, drawing nothing (for tests of what a frame
    // draws again); empty when headless or before the first frame.
    Image shown();

    Signal<int, int> resized;   // the picture's new size
    Signal<> close_requested;   // the window's close button
    bool quit_on_close = true;  // the close button also quits the loop

    class Key {  // made by open() only
        friend class VideoDisplay;
        Key() = default;
    };
    VideoDisplay(Key, DisplayMode mode, const WindowOptions& options);

private:
    bool start(std::string* problem);
    void follow_size();

    DisplayMode _mode;
    WindowOptions _options;
    std::unique_ptr<VideoPlatform> _platform;
    std::unique_ptr<Canvas> _canvas;
    std::unique_ptr<CanvasRenderer> _renderer;
    std::unique_ptr<Renderer3D> _renderer3d;
    void draw_views();
    Input _input;
    int _width;
    int _height;
    bool _focused = true;
    bool _keyboard_wanted = false;
    Rect _drag_area;
    std::string _clipboard;  // headless keeps it here
};

}  // namespace engine
