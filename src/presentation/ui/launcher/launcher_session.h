#pragma once
// The launcher's main screen: loads the theme, the texts and the server configuration, reads
// the launcher's options, sets the page up and begins the update, restarts the launcher after
// it replaced itself, and takes the scripted screenshot. The self-install runs before it, in
// the program's main, before any window content is loaded.

#include <functional>
#include <memory>
#include <string>

#include "engine/display_video.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/os.h"
#include "engine/texture.h"
#include "presentation/frame_theme.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/launcher/launcher_screen.h"

class LauncherSession : public engine::Screen {
public:
    static constexpr int WIDTH = 1100;
    static constexpr int HEIGHT = 620;
    static constexpr double FETCHING_PHOTO_SHARE = 1.0 / 3.0;
    static constexpr const char* LOGO = "assets/ui/login/logo.png";
    static constexpr const char* BACKGROUND = "assets/ui/login/background.png";

    struct Setup {
        engine::Paths paths{"", ""};
        engine::FrameLoop* loop = nullptr;
        engine::VideoDisplay* display = nullptr;
        engine::CommandLine line;  // this run's own command line, handed on at a restart
        std::string folder;        // the install folder
        // Lets go of the install folder, which this launcher holds alone, so that the launcher
        // it starts after a self-update takes it over at once.
        std::function<void()> leave_folder;
    };

    explicit LauncherSession(Setup setup);
    ~LauncherSession() override;

    bool start();  // false: the loop quits with exit code 1 (the reason logged)
    void update(const engine::FrameTime& time) override;

    LauncherScreen screen;

private:
    void on_input(const engine::InputEvent& e);
    void restart();
    void take_screenshot(const std::string& path);
    engine::Vec2 page_point(float x, float y) const;

    Setup _setup;
    std::unique_ptr<Theme> _hud_theme;  // shares its fonts with the page's copy
    std::unique_ptr<Theme> _theme;
    std::unique_ptr<HudTexts> _texts;
    std::unique_ptr<engine::Texture> _logo;
    std::unique_ptr<engine::Texture> _background;
    std::string _screenshot;
    LauncherUpdate::Stage _screenshot_stage = LauncherUpdate::Stage::READY;
    bool _play_when_ready = false;
    engine::ScopedConnection _input;
    engine::CanvasItem* _page = nullptr;
    int _painted_width = 0;
};
