#pragma once
// The login and loading screens as the session drives them: made by the game program for each
// main screen over the window (or the off-screen picture). It owns the screens' pictures and
// canvas items, hands the window's input to the login screen while it is shown, draws the
// characters' figures on the cards, and passes the screen's requests on to the session.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/canvas.h"
#include "engine/display_video.h"
#include "engine/files.h"
#include "engine/signal.h"
#include "engine/texture.h"
#include "presentation/ui/creature_figure.h"
#include "presentation/ui/login/loading_screen.h"
#include "presentation/ui/login/login_screen.h"
#include "session/dressed_figures.h"
#include "session/session_login.h"

class OutfitCatalog;

class LoginViews : public SessionLogin {
public:
    static constexpr std::string_view BACKGROUND = "assets/ui/login/background.png";
    static constexpr std::string_view LOGO = "assets/ui/login/logo.png";
    static constexpr int32_t DRAW_INDEX = 1 << 20;  // above the world and the HUD
    static constexpr int32_t LOADING_DRAW_INDEX = DRAW_INDEX + 1;

    LoginViews(engine::VideoDisplay& video, engine::Paths paths);
    ~LoginViews() override;

    LoginScreen screen;
    const LoadingScreen& loading() const { return _loading; }

    void loading_began() override;
    void loading_progress(double done, double next) override;
    void loading_ended() override;
    void use_figures(DressedFigures* figures) override { _dressed = figures; }
    std::string set_up(const SessionContent& content, bool phone, bool can_sign_up) override;
    void open() override { screen.open(); }
    void open_signup() override { screen.open_signup(); }
    void return_to(const CharacterList& list, const std::string& error) override;
    void enter_with(const CharacterEntry& entry) override { screen.enter_with(entry); }
    void show_motd(const std::string& message) override;
    void show_characters(const CharacterList& list) override { screen.show_characters(list); }
    void details_found(const std::map<std::string, CharacterDetails>& details) override;
    void fail(const std::string& text) override { screen.fail(text); }
    void account_created() override { screen.account_created(); }
    void close() override;
    // Drawn, at the same size for a few frames and with every hero's figure in its picture (a
    // picture then shows what was painted).
    bool shown() const override {
        return screen.visible() && _painted && _steady_frames >= 2 &&
               (!_dressed || _dressed->settled());
    }
    void focus_changed(bool focused) override { screen.focus_changed(focused); }
    void frame(int64_t now_msec, int64_t delta_msec) override;

private:
    std::unique_ptr<engine::Texture> picture(std::string_view path) const;
    void draw_figure(engine::CanvasItem& item, const Outfit& outfit, const engine::RectF& well);

    engine::VideoDisplay& _video;
    engine::Paths _paths;
    std::unique_ptr<engine::Texture> _background;
    std::unique_ptr<engine::Texture> _logo;
    std::unique_ptr<CreatureFigure> _figure;  // the hero cards' figures
    DressedFigures* _dressed = nullptr;       // the outfits' 3D figures; none: portraits

    LoadingScreen _loading;
    engine::CanvasItem* _loading_item = nullptr;
    engine::CanvasItem* _layer = nullptr;
    engine::CanvasItem* _back = nullptr;
    engine::CanvasItem* _page = nullptr;
    bool _painted = false;
    int _steady_frames = 0;
    engine::ConnectionGroup _links;
};
