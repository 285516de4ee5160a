#pragma once
// The spine of the game's main screen: reads the command line and the settings, has the content
// loaded once per process, logs in (through the account site when the login is an e-mail),
// enters the world, polls everything once a frame, writes the measurement logs and decides how
// the program leaves: a reload of the main screen, a quit with exit code 0, or a fatal problem
// ("Session: " and the problem, exit code 1). Main thread only.
//
// The player actions are made when the world is entered and live for that game; scripted play
// drives them. The views that stand beside the session in the main screen (world view and
// input, use-with input, HUD frame, login screen, drop sounds) join it as they land. A run
// without a login screen (headless) runs unattended (--account, --character) or ends; it never
// pretends to have what is missing: the places where views join are the "seam" notes in
// game_session.cpp.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/texture_quality.h"
#include "engine/canvas.h"
#include "engine/files.h"
#include "engine/frame_loop.h"
#include "engine/signal.h"
#include "model/character_list.h"
#include "model/game_state.h"
#include "platform/client_settings.h"
#include "platform/launch_options.h"
#include "platform/measurement_logs.h"
#include "protocol/game_protocol.h"
#include "protocol/login_protocol.h"
#include "session/player_actions.h"
#include "session/session_content.h"
#include "session/session_script.h"
#include "session/shot_moment.h"

class GraphicsQuality;
class Minimap;
class SessionLogin;
class SessionViews;
class SiteAccount;

namespace engine {
class View3D;
class VideoDisplay;
}  // namespace engine

// Values that outlive one main screen: made once by the program and handed to every session.
struct SessionKept {
    std::unique_ptr<SessionContent> content;  // set when the first loading ends
    std::optional<CharacterList> after_logout;
    std::string after_logout_account;
    std::string after_logout_password;
    std::optional<CharacterEntry> enter_after_logout;
    std::string after_logout_error;  // shown on the list when the game ended by a failure
    FrameTimesFile frame_times;
    std::unique_ptr<ShotMoment> shot_moment;  // --screenshot-on: its moments count over every game
    // The --screenshot of an unattended run: tried (at its moment) and written, in any game of
    // the run (the world's, or without moments of the world to wait for, the list's after a
    // logout).
    bool picture_tried = false;
    bool picture_written = false;

    void forget_password() { after_logout_password.clear(); }  // on quit and at the login form
};

// What the program gives every session.
struct SessionSetup {
    using LoginFactory = std::function<std::unique_ptr<LoginProtocol>(const SessionContent&)>;
    using GameFactory =
        std::function<std::unique_ptr<GameProtocol>(const SessionContent&, GameState&)>;

    engine::FrameLoop* loop = nullptr;
    engine::WorkerPool* pool = nullptr;  // the auto-walk's path searches; none: searched at once
    engine::Paths paths{"", ""};
    GraphicsQuality* graphics = nullptr;
    TextureQuality* texture_quality = nullptr;  // the picture density cap the settings set
    SpriteAtlas* atlas = nullptr;           // the shared atlas the content's sheets are drawn from
    std::vector<std::string> arguments;     // the game's own, after "--"
    int64_t started_msec = 0;               // the program's start on the loop's clock
    LoginFactory make_login;                // the login protocol to ask
    GameFactory make_game;                  // the game protocol to enter with
    engine::VideoDisplay* video = nullptr;  // the window or off-screen picture; null headless
    // Adds the content parts of the layers above the session (the HUD kit) to a new bundle.
    std::function<void(SessionContent&)> add_content;
    // Fits a loaded bundle to the phone (larger fonts); run once, at the first game in phone mode.
    std::function<void(SessionContent&)> fit_to_phone;
    // The views of one main screen (none: a run without views, as headless).
    std::function<std::unique_ptr<SessionViews>()> make_views;
    // The login and loading screens of one main screen (none: no login screen, as headless).
    std::function<std::unique_ptr<SessionLogin>()> make_login_screen;
    // The most a login (asking the login server for the character list) and an entering
    // (asking the game server in, until in the world) may take in all, ms: the connection's
    // silence timeout restarts with every byte, so a trickling server is ended only by these.
    int64_t login_deadline_msec = 60000;
    int64_t enter_deadline_msec = 60000;
};

class GameSession {
public:
    static constexpr int FAILURE_EXIT_CODE = 1;
    static constexpr double END_WINDOW_SHOT_SEC = 1.5;
    static constexpr int64_t FALL_MSEC = 2500;  // a fall whose look type tells none: the sinking
    static constexpr int64_t LOGOUT_WAIT_MSEC = 10000;
    static constexpr std::string_view WORLD_MINIMAP = "data/world_minimap.mmf";
    static constexpr std::string_view SETTINGS_PATH = "settings.cfg";
    static constexpr int64_t TYPE_EVERY_MSEC = 150;
    static constexpr int64_t RIDE_ASK_EVERY_MSEC = 1000;
    static constexpr std::string_view LOGIN_BACKGROUND_PATH = "assets/ui/login/background.png";
    static constexpr std::string_view LOGIN_LOGO_PATH = "assets/ui/login/logo.png";
    static constexpr std::string_view TEMPLATE_FEATURE = "template";
    static constexpr std::string_view MOBILE_FEATURE = "mobile";

    enum class WindowMode { MAXIMISED, FULLSCREEN };

    GameSession(SessionSetup& setup, SessionKept& kept);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    void start();                                // the start-up, at every start of the screen
    void update(const engine::FrameTime& time);  // the session's own frame step
    void leave();                                // the one way the program asks to end
    void request_logout();                       // the HUD's or the script's logout
    void on_focus(bool focused);                 // the application's focus changed
    void use_views(SessionViews* views);         // before start()
    void use_login_screen(SessionLogin* login) { _screen = login; }  // before start()

    static WindowMode opening_window_mode(bool mobile, bool fullscreen);
    static void start_minimap(Minimap& minimap, const std::string& path);
    // An account number is decimal digits only, the rule the login request itself applies.
    static bool is_account_number(std::string_view account);

    // What a failure shows: the server's own text for a refusal, else the login texts' word.
    std::string failure_text(std::string_view failure_name, const std::string& message) const;

    GameState& state() { return _state; }
    const LaunchOptions& options() const { return _options; }
    const ClientSettings& settings() const { return _settings; }
    bool entered() const { return _entered_msec >= 0; }
    bool over() const { return _over; }
    bool leaving() const { return _leaving_since >= 0; }
    bool first_game() const { return _first_game; }
    GameProtocol* game_protocol() { return _game.get(); }
    PlayerActions* actions() { return _actions.get(); }  // from entering until the game ends
    const std::optional<CharacterList>& characters() const { return _characters; }

private:
    void finish_start();
    void show_login_screen();
    void log_in(const std::string& account, const std::string& password);
    void ask_login_server(const std::string& account);
    // Asks the account site for the characters' details (vocations, levels, outfits).
    void look_up_details(const std::string& site, const std::string& account);
    void account_found(int64_t number);
    void site_failed(LoginProtocol::Failure failure, const std::string& message);
    void details_found();
    void show_vocation(const std::string& vocation);  // on the HUD, logged
    void character_list(const CharacterList& list);
    void login_failed(LoginProtocol::Failure failure, const std::string& message);
    void enter_character(const CharacterEntry& entry);
    void entered_world();
    void enter_failed(GameProtocol::Failure failure, const std::string& message);
    void connection_ended(GameProtocol::Failure failure, const std::string& message);
    void world_ended(const std::string& text, const std::string& unattended);
    bool forget_entering();  // false once in the world, where the protocol stays for the game
    bool show_end_window(const std::string& why);  // false when the views hold no end window
    void end_window_shown();                       // the --end-window picture and press
    void logged_out();
    void waiting_list(const std::string& message, int retry_seconds);
    void new_game(std::optional<CharacterEntry> enter_again);
    void end_game();
    void quit(int exit_code = 0);
    void fatal(const std::string& problem);
    void retire_requests();
    void connect_login_screen();
    void cancel_login();
    void cancel_site_or_login();
    void ask_site(const std::function<void(SiteAccount&, const std::string& site)>& request,
                  bool creates);
    void site_answered(bool creates, int64_t number);
    void show_failure(const std::string& text, const std::string& unattended_prefix);
    // Ends a login or an entering that outlasted its deadline as timed out; true when it did.
    bool login_overdue(int64_t now_msec);
    bool entering_overdue(int64_t now_msec);
    // Ends a logout the server did not answer within LOGOUT_WAIT_MSEC; true when it did.
    bool logout_overdue(int64_t now_msec);
    void step_login_screenshot(int64_t now_msec);

    void frame_step(const engine::FrameTime& time);
    void write_memory_line(const engine::FrameTime& time);
    void write_frame_time();
    void make_actions();
    void start_script();          // with the actions: the command line's scripted play
    void connect_shot_moments();  // the state's moments a --screenshot-on picture waits for
    void run_scripted(int64_t now_msec);
    void note_first_drawing();
    void count_fps_frame(int64_t now_msec);
    void step_screenshot(int64_t now_msec);
    void note_moment(LaunchOptions::ShotEvent event);
    void wait_for_screenshot(int64_t due_msec, int64_t now_msec);
    void take_due_screenshot();
    void save_screenshot();
    // Why an unattended run that ends now lacks the picture it was asked for; "" when it has it
    // or asked for none.
    std::string missing_picture() const;
    // An unattended run's picture that waits for moments of the world (--screenshot-on,
    // --screenshot-on-text): no picture of the character list stands in for it.
    bool waits_for_the_world() const;
    void step_pointer(int64_t now_msec);
    void open_scripted_views();
    engine::Vec2 screen_point(double tile_x, double tile_y) const;
    void size_window();
    void warn_unsupported_options() const;
    std::string settings_path() const;
    SettingsTargets settings_targets();
    static std::string position_text(const Position& p);  // "(x, y, z)" for the log lines

    SessionSetup& _setup;
    SessionKept& _kept;
    SessionViews* _views = nullptr;
    SessionLogin* _screen = nullptr;
    engine::ConnectionGroup _screen_connections;
    int _login_frames = 0;  // frames the login screen has been drawn
    GameState _state;
    LaunchOptions _options;
    ClientSettings _settings;
    const SessionContent* _content = nullptr;
    bool _first_game = false;
    bool _phone = false;
    bool _started = false;  // the start-up has finished
    bool _ended = false;    // a quit or reload was asked: nothing more runs this screen
    bool _on_screen = false;

    std::string _account;
    std::string _password;
    std::optional<CharacterList> _characters;
    std::map<std::string, CharacterDetails> _details;
    std::unique_ptr<LoginProtocol> _login;
    std::unique_ptr<SiteAccount> _site;
    std::unique_ptr<SiteAccount> _details_lookup;
    std::unique_ptr<GameProtocol> _game;
    std::unique_ptr<PlayerActions> _actions;  // after the protocol: goes before it
    std::unique_ptr<SessionScript> _script;
    std::optional<CharacterEntry> _entry;
    // Entering waits while the views measure their 3D models: since when, and for which game.
    int64_t _models_wait_since = -1;
    GameProtocol* _models_wait_game = nullptr;
    int64_t _login_asked_msec = -1;  // when the login server was asked (the deadline's start)
    int64_t _enter_asked_msec = -1;  // when the game server was asked to let the character in
    void ask_to_enter();
    engine::LoopHandle _fall_timer, _end_timer;  // the death card's wait, the end window's picture
    engine::ConnectionGroup _login_connections;
    engine::ConnectionGroup _site_connections;
    engine::ConnectionGroup _details_connections;
    engine::ConnectionGroup _game_connections;
    engine::ConnectionGroup _window_connections;
    // Forgotten requests live until the next frame: they may be calling out right now.
    std::vector<std::unique_ptr<LoginProtocol>> _retired_logins;
    std::vector<std::unique_ptr<SiteAccount>> _retired_sites;
    std::vector<std::unique_ptr<GameProtocol>> _retired_games;

    int64_t _entered_msec = -1;
    bool _over = false;
    int64_t _leaving_since = -1;
    int64_t _logout_since = -1;  // when the logout was sent (for a quit or back to the list)
    int64_t _login_shown_msec = -1;

    // Scripted options and logs.
    bool _drawing_awaited = false;  // the end of a drawn frame notes the first drawing
    std::unique_ptr<FpsLog> _fps_log;
    bool _fps_written = false;
    // The off-screen pictures the fps log measures, fixed at its first frame: each view, its
    // name and how often it had been drawn at the last counted frame.
    struct MeasuredPicture {
        bool window = false;  // the window's own picture (the canvas), else a 3D view's
        const engine::View3D* view = nullptr;
        std::string name;
        int64_t drawn = 0;
    };
    std::vector<MeasuredPicture> _fps_pictures;
    MemoryLog _memory_log;
    bool _frame_times_failed = false;
    int64_t _frame_start_usec = 0;  // on the real clock
    bool _screenshot_taken = false;
    int64_t _text_noted_msec = -1;  // the --screenshot-on-text kind was floated then
    ShotMoment* _moment = nullptr;  // the kept --screenshot-on moment
    bool _screenshot_due = false;   // the picture is taken at the end of this frame
    Position _clicked_tile;         // of the last --clicks click
    bool _pointed = false;
    bool _dragged = false;  // the --drag was made
    bool _creature_menu_opened = false, _exit_menu_opened = false, _picker_opened = false,
         _options_window_opened = false, _map_window_opened = false;
    size_t _clicks_done = 0;
    double _last_script_msec = 0;
};
