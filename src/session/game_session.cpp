#include "session/game_session.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/display_video.h"
#include "engine/gpu_tally.h"
#include "engine/render3d.h"
#include "engine/key_names.h"
#include "engine/log.h"
#include "engine/os.h"
#include "engine/screenshot.h"
#include "engine/text.h"
#include "model/kinds.h"
#include "model/minimap.h"
#include "platform/graphics_quality.h"
#include "platform/settings_file.h"
#include "protocol/reference/reference_code_tables.h"
#include "protocol/site/site_account.h"
#include "session/session_login.h"
#include "session/session_views.h"

// Sections: helpers; start-up; logging in; entering and leaving the world; ending; the frame
// step; measurement logs and scripted options.
//
// Seams (where the views of later subsystems join, in the order the start-up and the frame step
// give them): "seam: window", "seam: views", "seam: settings sections", "seam: screenshots",
// "seam: death window". The login and loading screens have joined (SessionLogin). At each, nothing
// is done today, and nothing is reported as done. The player actions are made at entering and live
// until the game ends; the views take them at entering.

namespace {

using engine::Log;
using engine::Text;

std::string position_text(const Position& p) {
    return Text::format("(%d, %d, %d)", p.x, p.y, p.z);
}

// The options this build carries out; the others wait for the views and actions they drive.
constexpr std::string_view CARRIED_OUT[] = {
    "--account",
    "--password",
    "--character",
    "--lights",
    "--graphics",
    "--vsync",
    "--smart-walk",
    "--logout-after",
    "--signup",
    "--fps-log",
    "--fps-seconds",
    "--mem-log",
    "--frame-times",
    "--frame-step-msec",
    "--equip",
    "--use",
    "--cast",
    "--cast-every",
    "--cast-at",
    "--act-at",
    "--act-after",
    "--attack",
    "--stance",
    "--follow-attack",
    "--attack-players",
    "--type",
    "--ride",
    "--invite",
    "--join",
    "--trade",
    "--offer",
    "--accept-trade",
    "--npc-window",
    "--screenshot",
    "--screenshot-after",
    "--quit-after-screenshot",
    "--screenshot-on-text",
    "--screenshot-text-wait",
    "--screenshot-on",
    "--screenshot-on-wait",
    "--window-size",
    "--zoom",
    "--ambient-light",
    "--weather",
    "--cover",
    "--point",
    "--point-px",
    "--click",
    "--shift",
    "--clicks",
    "--dump-layers",
    "--exit-menu",
    "--creature-menu",
    "--hotkey-picker",
    "--options-window",
    "--tab",
    "--spell-group",
    "--spell-hover",
    "--map-window",
    "--end-window",
    "--phone",
};

// The smallest window the game is laid out for.
constexpr int SMALLEST_WINDOW_W = 800;
constexpr int SMALLEST_WINDOW_H = 600;

}  // namespace

// ---- helpers ----

GameSession::GameSession(SessionSetup& setup, SessionKept& kept) : _setup(setup), _kept(kept) {
}

GameSession::~GameSession() {
    _fall_timer.cancel();
    _end_timer.cancel();
    _screen_connections.clear();
    _game_connections.clear();
    _login_connections.clear();
    _site_connections.clear();
    _details_connections.clear();
}

GameSession::WindowMode GameSession::opening_window_mode(bool mobile, bool fullscreen) {
    return mobile || fullscreen ? WindowMode::FULLSCREEN : WindowMode::MAXIMISED;
}

bool GameSession::is_account_number(std::string_view account) {
    if (account.empty()) return false;
    return std::all_of(account.begin(), account.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void GameSession::start_minimap(Minimap& minimap, const std::string& path) {
    minimap.clean();
    if (engine::Files::exists(path)) {
        const Minimap::FileResult result = minimap.load_file(path);
        if (!result.ok()) {
            Log::error(Text::format("Session: cannot read the minimap %s (%s)", path, result.text));
        }
    } else if (engine::Os::has_feature(TEMPLATE_FEATURE)) {
        Log::error(Text::format("Session: the game has no %s", path));
    }
}

std::string GameSession::failure_text(std::string_view failure_name,
                                      const std::string& message) const {
    if (failure_name == "server_refused") return message;
    const std::string text =
        _content && _content->texts ? _content->texts->text(failure_name) : std::string();
    return text.empty() ? std::string(failure_name) : text;
}

std::string GameSession::settings_path() const {
    return _setup.paths.user(SETTINGS_PATH);
}

SettingsTargets GameSession::settings_targets() {
    SettingsTargets targets;
    targets.loop = _setup.loop;
    targets.graphics = _setup.graphics;
    if (TextureQuality* quality = _setup.texture_quality)
        targets.set_texture_density = [quality](int density) { quality->set_max_density(density); };
    engine::VideoDisplay* video = _setup.video;
    if (!video) return targets;
    // Only a window swaps its pictures with the display's refresh.
    if (video->name() == "window") targets.set_vsync = [video](bool on) { video->set_vsync(on); };
    // The window's mode follows the setting unless the command line sizes it (or on a phone).
    const bool sized = _options.window_size.width > 0 && _options.window_size.height > 0;
    if (!sized && !engine::Os::has_feature(MOBILE_FEATURE))
        targets.set_fullscreen = [video](bool on) {
            if (video->fullscreen() == on) return;
            video->set_fullscreen(on);
            if (!on) video->maximise();
            Log::progress(on ? "Session: the window fills the screen"
                             : "Session: the window is maximised");
        };
    return targets;
}

void GameSession::warn_unsupported_options() const {
    std::vector<std::string_view> waiting;
    for (const std::string& argument : _setup.arguments) {
        const std::string_view name = std::string_view(argument).substr(0, argument.find('='));
        const bool known = std::find(std::begin(CARRIED_OUT), std::end(CARRIED_OUT), name) !=
                           std::end(CARRIED_OUT);
        if (!known && std::find(waiting.begin(), waiting.end(), name) == waiting.end()) {
            waiting.push_back(name);
        }
    }
    if (waiting.empty()) return;
    Log::warning("Session: this build does not carry out " + LaunchOptions::name_list(waiting) +
                 " yet (their views and actions are not part of it)");
}

// ---- start-up ----

void GameSession::use_views(SessionViews* views) {
    _views = views;
    if (!_views) return;
    _views->logout_requested = [this] { request_logout(); };
    _views->body_made = [this](const Outfit& outfit) {
        if (_game) _game->make_body(outfit);
    };
}

void GameSession::start() {
    if (_setup.video) {
        _setup.video->quit_on_close = false;
        _window_connections.add(_setup.video->close_requested.connect([this] { leave(); }));
    }
    _options = LaunchOptions::read(_setup.arguments);
    if (!_options.problem.empty()) {
        fatal(_options.problem);
        return;
    }
    if (!_kept.shot_moment) _kept.shot_moment = std::make_unique<ShotMoment>(_options);
    _moment = _kept.shot_moment.get();
    if (!_options.screenshot.empty()) {
        // The server's answers and asks, moments --screenshot-on may wait for.
        _game_connections.add(_state.effect_shown.connect([this](Position, MagicEffect::Kind kind) {
            note_moment(LaunchOptions::SHOT_ANSWER);
            if (kind == MagicEffect::Kind::ROLL) note_moment(LaunchOptions::SHOT_ROLLED);
        }));
        _game_connections.add(
            _state.missile_shot.connect([this](Position, Position, Missile::Kind) {
                note_moment(LaunchOptions::SHOT_ANSWER);
            }));
        _game_connections.add(
            _state.aura_shown.connect([this](const CreaturePtr&, CreatureAura::Kind, int64_t) {
                note_moment(LaunchOptions::SHOT_ANSWER);
            }));
        _game_connections.add(_state.body_asked.connect(
            [this](const Outfit&) { note_moment(LaunchOptions::SHOT_APPEARANCE); }));
        _game_connections.add(_state.trade_changed.connect(
            [this](const Trade&) { note_moment(LaunchOptions::SHOT_OPENED); }));
        _game_connections.add(_state.text_animated.connect(
            [this](Position at, FloatingText::Kind kind, const std::string& text) {
                const int64_t now = _setup.loop->clock().now_msec();
                const int64_t since = _entered_msec >= 0 ? now - _entered_msec : -1;
                Log::progress(Text::format("Session: floated %s '%s' at %s, %d ms in",
                                           FloatingText::name_of(kind), text, position_text(at),
                                           since));
                if (_options.screenshot_on_text == int(kind) && _text_noted_msec < 0 && entered() &&
                    !(at == _state.player.server_position) &&
                    since >= _options.screenshot_after_msec) {
                    _text_noted_msec = now;
                }
            }));
    }
    _first_game = !_kept.content;
    _phone = engine::Os::has_feature(MOBILE_FEATURE) || _options.phone;
    if (_first_game) warn_unsupported_options();

    _settings = ClientSettings::load_from(settings_path());
    _settings.override_with(_options, _setup.arguments);
    _settings.apply_to_engine(_setup.loop->focused(), settings_targets());

    if (_first_game) {
        // The window is sized now; the loading screen covers it while the content loads.
        size_window();
        if (_screen) _screen->loading_began();
        _kept.content = std::make_unique<SessionContent>(
            _setup.paths, engine::Os::has_feature(SessionContent::BETA_FEATURE),
            engine::Os::has_feature(TEMPLATE_FEATURE));
        _kept.content->use_atlas(_setup.atlas);
        if (_setup.add_content) _setup.add_content(*_kept.content);
        return;  // the frame step loads the content and then finishes the start-up
    }
    finish_start();
}

void GameSession::finish_start() {
    _started = true;
    _content = _kept.content.get();
    if (!_content->problem.empty()) {
        fatal(_content->problem);
        return;
    }
    // The world view (lights, ambient light, weather, cover, zoom, its set-up with the content);
    // the HUD frame and the drop sounds join here as they land.
    if (_views) {
        // A change in the options window: applied at once and written to the options section
        // (the other sections of the file stay; a damaged file is set aside first).
        _views->settings_changed = [this](const ClientSettings& changed) {
            _settings = changed;
            _settings.apply_to_engine(_setup.loop->focused(), settings_targets());
            const std::string problem = _settings.save(settings_path());
            if (!problem.empty())
                Log::error(Text::format("Session: cannot write the settings %s (%s)",
                                        settings_path(), problem));
        };
        _views->set_up(_state, *_content, _options, _settings);
        if (!_views->set_up_problem().empty()) {
            fatal(_views->set_up_problem());
            return;
        }
    }
    if (_views && !_options.tab.empty() && !_views->open_scripted("tab_" + _options.tab)) {
        fatal("--tab names no tab (see the errors above)");
        return;
    }
    if (_views && (!_options.spell_group.empty() || _options.spell_hover >= 0) &&
        !_views->show_spells(_options.spell_group, _options.spell_hover)) {
        fatal("--spell-group or --spell-hover names nothing the spells tab shows (see the errors above)");
        return;
    }
    if (!_options.cast.empty()) {
        // The spells tab's table decides; without one (no HUD), the spells whose words the
        // server hears.
        const int known = _views ? _views->knows_spell(_options.cast) : -1;
        bool found = known == 1;
        if (known < 0) {
            const std::optional<ReferenceSpellWords> words =
                ReferenceSpellWords::load_from(_setup.paths.data(ReferenceSpellWords::DEFAULT_PATH));
            found = words && !words->words_of(_options.cast).empty();
        }
        if (!found) {
            fatal(Text::format("--cast names no spell of the spells tab: '%s'", _options.cast));
            return;
        }
    }
    _on_screen = _options.asks_on_screen() || _kept.after_logout.has_value();
    if (!_on_screen) {
        log_in(_options.account, _options.password);
        return;
    }
    if (_screen) {
        const std::string problem =
            _screen->set_up(*_content, _phone, !_content->accounts_site().empty());
        if (!problem.empty()) {
            fatal("the login screens cannot be painted (see the errors above)");
            return;
        }
        connect_login_screen();
    }
    if (_kept.after_logout) {
        _account = _kept.after_logout_account;
        _password = _kept.after_logout_password;
        _kept.forget_password();  // this session holds it now; it is kept again at a reload
        _characters = std::move(_kept.after_logout);
        _kept.after_logout.reset();
        std::optional<CharacterEntry> again = std::move(_kept.enter_after_logout);
        _kept.enter_after_logout.reset();
        const std::string error = std::exchange(_kept.after_logout_error, std::string());
        if (!_screen) {
            Log::progress(
                "Session: back at the character list, which needs the login screen; this run "
                "has none, so the session ends");
            quit(0);
            return;
        }
        Log::progress("Session: back at the character list");
        _login_shown_msec = _setup.loop->clock().now_msec();
        _screen->return_to(*_characters, error);
        if (again) _screen->enter_with(*again);
        return;
    }
    if (_options.signup && _content->accounts_site().empty()) {
        fatal("--signup needs a server with a site ([site] accounts in its server.cfg)");
        return;
    }
    show_login_screen();
}

void GameSession::show_login_screen() {
    _kept.forget_password();
    _password.clear();
    _login_shown_msec = _setup.loop->clock().now_msec();
    if (!_screen) {
        fatal("the login screen is not part of this build (log in with --account and --character)");
        return;
    }
    Log::progress("Session: the login screen");
    _screen->open();
    if (_options.signup) _screen->open_signup();
}

void GameSession::connect_login_screen() {
    SessionLogin& s = *_screen;
    _screen_connections.add(
        s.login_requested.connect([this](const std::string& account, const std::string& password) {
            log_in(account, password);
        }));
    _screen_connections.add(s.login_cancelled.connect([this] { cancel_login(); }));
    _screen_connections.add(
        s.character_chosen.connect([this](const CharacterEntry& e) { enter_character(e); }));
    _screen_connections.add(s.entering_cancelled.connect([this] {
        if (!_game) return;
        _game->cancel();
        _game_connections.clear();
        _retired_games.push_back(std::move(_game));
    }));
    _screen_connections.add(s.signup_requested.connect(
        [this](const std::string& email, const std::string& password, const std::string& name,
               const std::string& sex, const std::string& vocation) {
            _password = password;
            ask_site(
                [=](SiteAccount& site, const std::string& url) {
                    site.create(url, email, password, name, sex, vocation);
                },
                true);
        }));
    _screen_connections.add(s.hero_requested.connect(
        [this](const std::string& name, const std::string& sex, const std::string& vocation) {
            ask_site(
                [=, this](SiteAccount& site, const std::string& url) {
                    site.add_character(url, _account, _password, name, sex, vocation);
                },
                false);
        }));
    _screen_connections.add(s.delete_requested.connect([this](const std::string& name) {
        ask_site(
            [=, this](SiteAccount& site, const std::string& url) {
                site.delete_character(url, _account, _password, name);
            },
            false);
    }));
    _screen_connections.add(s.site_cancelled.connect([this] {
        if (_site) {
            _site->cancel();
            _site_connections.clear();
            _retired_sites.push_back(std::move(_site));
        } else if (_login) {
            _login->cancel();
            _login_connections.clear();
            _retired_logins.push_back(std::move(_login));
        }
    }));
}

void GameSession::cancel_login() {
    if (_details_lookup) {
        _details_lookup->cancel();
        _details_connections.clear();
        _retired_sites.push_back(std::move(_details_lookup));
    }
    if (_site) {
        _site->cancel();
        _site_connections.clear();
        _retired_sites.push_back(std::move(_site));
    } else if (_login) {
        _login->cancel();
        _login_connections.clear();
        _retired_logins.push_back(std::move(_login));
    }
}

void GameSession::ask_site(
    const std::function<void(SiteAccount&, const std::string& site)>& request, bool creates) {
    if (_site) {
        _site->cancel();
        _site_connections.clear();
        _retired_sites.push_back(std::move(_site));
    }
    _site = std::make_unique<SiteAccount>(_setup.loop->real_clock());
    _site_connections.add(
        _site->answered.connect([this, creates](int64_t n) { site_answered(creates, n); }));
    _site_connections.add(_site->failed.connect(
        [this](LoginProtocol::Failure f, const std::string& m) { site_failed(f, m); }));
    request(*_site, _content->accounts_site());
}

void GameSession::site_answered(bool creates, int64_t number) {
    _details = _site->details;
    _site_connections.clear();
    _retired_sites.push_back(std::move(_site));
    // The new account's number, or the account the list was asked for: the list comes again.
    if (creates && _screen) _screen->account_created();
    ask_login_server(creates ? std::to_string(number) : _account);
}

void GameSession::show_failure(const std::string& text, const std::string& unattended_prefix) {
    if (_on_screen && _screen) {
        Log::progress("Session: the login screen shows: " + text);
        _screen->fail(text);
        return;
    }
    fatal(unattended_prefix + text);
}

// ---- logging in ----

void GameSession::log_in(const std::string& account, const std::string& password) {
    _password = password;
    _details.clear();
    const std::string site = _content->accounts_site();
    if (is_account_number(account) || site.empty()) {
        ask_login_server(account);
        if (_on_screen && !site.empty()) {
            _details_lookup = std::make_unique<SiteAccount>(_setup.loop->real_clock());
            _details_connections.add(
                _details_lookup->answered.connect([this](int64_t) { details_found(); }));
            _details_connections.add(
                _details_lookup->failed.connect([this](LoginProtocol::Failure, const std::string&) {
                    _details_connections.clear();
                    _retired_sites.push_back(std::move(_details_lookup));
                }));
            _details_lookup->resolve(site, account, password);
        }
        return;
    }
    _site = std::make_unique<SiteAccount>(_setup.loop->real_clock());
    _site_connections.add(_site->answered.connect([this](int64_t n) { account_found(n); }));
    _site_connections.add(_site->failed.connect(
        [this](LoginProtocol::Failure f, const std::string& m) { site_failed(f, m); }));
    _site->resolve(site, account, password);
}

void GameSession::ask_login_server(const std::string& account) {
    _account = account;
    if (!_setup.make_login) {
        fatal("this build has no login protocol");
        return;
    }
    if (_login) {
        _login->cancel();
        _login_connections.clear();
        _retired_logins.push_back(std::move(_login));
    }
    _login = _setup.make_login(*_content);
    _login_connections.add(_login->character_list_received.connect(
        [this](const CharacterList& list) { character_list(list); }));
    _login_connections.add(_login->login_failed.connect(
        [this](LoginProtocol::Failure f, const std::string& m) { login_failed(f, m); }));
    _login_connections.add(_login->motd_received.connect([this](int64_t, const std::string& m) {
        if (_on_screen && _screen) _screen->show_motd(m);
    }));
    _login_asked_msec = _setup.loop->real_clock().now_msec();
    _login->login(_content->login_host(), _content->login_port(), account, _password);
}

bool GameSession::login_overdue(int64_t now_msec) {
    if (!_login || _login_asked_msec < 0 ||
        now_msec - _login_asked_msec <= _setup.login_deadline_msec)
        return false;
    Log::error(Text::format("Session: the login server sent no character list within %d ms",
                            _setup.login_deadline_msec));
    _login->cancel();
    login_failed(LoginProtocol::Failure::TIMED_OUT, "");
    return true;
}

void GameSession::account_found(int64_t number) {
    _details = _site->details;
    _site_connections.clear();
    _retired_sites.push_back(std::move(_site));
    ask_login_server(std::to_string(number));
}

void GameSession::site_failed(LoginProtocol::Failure failure, const std::string& message) {
    _site_connections.clear();
    _retired_sites.push_back(std::move(_site));
    show_failure(failure_text(LoginProtocol::failure_name(failure), message), "login failed: ");
}

void GameSession::details_found() {
    _details = _details_lookup->details;
    _details_connections.clear();
    _retired_sites.push_back(std::move(_details_lookup));
    if (_characters) _characters->take_details(_details);
    if (_on_screen && _screen) _screen->details_found(_details);
    // The HUD shows the entered character's vocation.
    if (_views && _actions && _characters) {
        for (const CharacterEntry& entry : _characters->characters)
            if (_entry && entry.name == _entry->name) _views->show_vocation(entry.vocation);
    }
}

void GameSession::character_list(const CharacterList& list) {
    _login_connections.clear();
    _retired_logins.push_back(std::move(_login));
    _characters = list;
    _characters->take_details(_details);
    if (_on_screen && _screen) {
        Log::progress(Text::format("Session: %d characters on the list",
                                   int(_characters->characters.size())));
        _screen->show_characters(*_characters);
        return;
    }
    for (const CharacterEntry& entry : _characters->characters) {
        if (entry.name == _options.character) {
            enter_character(entry);
            return;
        }
    }
    fatal(Text::format("character %s is not on the account", _options.character));
}

void GameSession::login_failed(LoginProtocol::Failure failure, const std::string& message) {
    _login_connections.clear();
    _retired_logins.push_back(std::move(_login));
    show_failure(failure_text(LoginProtocol::failure_name(failure), message), "login failed: ");
}

// ---- entering and leaving the world ----

void GameSession::enter_character(const CharacterEntry& entry) {
    if (_game) {  // an entering that was left behind
        _game->cancel();
        _game_connections.clear();
        _retired_games.push_back(std::move(_game));
    }
    _entry = entry;
    _state.player.name = entry.name;
    start_minimap(_state.map.minimap, _setup.paths.data(WORLD_MINIMAP));
    // seam: views: the minimap view reads its settings section here.
    if (!_setup.make_game) {
        fatal("this build has no game protocol");
        return;
    }
    _game = _setup.make_game(*_content, _state);
    _game_connections.add(_game->entered_world.connect([this] { entered_world(); }));
    _game_connections.add(_game->enter_failed.connect(
        [this](GameProtocol::Failure f, const std::string& m) { enter_failed(f, m); }));
    _game_connections.add(_game->connection_ended.connect(
        [this](GameProtocol::Failure f, const std::string& m) { connection_ended(f, m); }));
    _game_connections.add(_game->logged_out.connect([this] { logged_out(); }));
    _game_connections.add(_game->waiting_list.connect(
        [this](const std::string& m, int seconds) { waiting_list(m, seconds); }));
    // Entering waits while the world view still measures its 3D models (nothing is measured in a
    // run without a display); the frame step asks once they are measured.
    if (_views && _views->measuring_figures()) {
        _models_wait_since = _setup.loop->clock().now_msec();
        _models_wait_game = _game.get();
        return;
    }
    if (_views) {
        const int64_t now = _setup.loop->clock().now_msec();
        Log::progress(Text::format("Session: waited 0 ms for the 3D models, measured %d ms after the start",
                                   int(now - _setup.started_msec)));
    }
    ask_to_enter();
}

void GameSession::ask_to_enter() {
    if (!_game || !_entry) return;
    const CharacterEntry& entry = *_entry;
    _enter_asked_msec = _setup.loop->real_clock().now_msec();
    _game->enter_world(entry.world_host, entry.world_port, _account, _password, entry.name);
}

bool GameSession::entering_overdue(int64_t now_msec) {
    if (!_game || entered() || _enter_asked_msec < 0 ||
        now_msec - _enter_asked_msec <= _setup.enter_deadline_msec)
        return false;
    Log::error(Text::format("Session: the game server did not let %s in within %d ms",
                            _state.player.name, _setup.enter_deadline_msec));
    _game->cancel();
    enter_failed(GameProtocol::Failure::TIMED_OUT, "");
    return true;
}

void GameSession::entered_world() {
    _entered_msec = _setup.loop->clock().now_msec();
    Log::progress(Text::format("Session: %s in the world at %s", _state.player.name,
                               position_text(_state.player.server_position)));
    if (_on_screen && _screen) _screen->close();
    make_actions();
}

void GameSession::make_actions() {
    PlayerActions::Setup setup;
    setup.state = &_state;
    setup.protocol = _game.get();
    setup.pool = _setup.pool ? _setup.pool : engine::WorkerPool::synchronous();
    setup.catalog = _content->items.get();
    setup.outfits = _content->outfits.get();
    setup.clock = &_setup.loop->clock();
    setup.smart_walk = _settings.smart_walk;
    // The spells table tells the aimed spells; the HUD tells the hotkey cells.
    if (_views) setup.spell_aims = _views->spell_aims();
    if (_views && _views->hotkey_cells() > 0) setup.hotkey_cells = _views->hotkey_cells();
    setup.hotkey_files = {_setup.paths.data(HotkeyAction::DEFAULTS_PATH), settings_path()};
    _actions = std::make_unique<PlayerActions>(setup);
    _game_connections.add(
        _actions->bank.opened.connect([this] { note_moment(LaunchOptions::SHOT_OPENED); }));
    // The actions are handed to the HUD frame, the world input and the use-with input here
    // (use_combat, use_containers, use_auto_walk, use_talk, use_spells, use_tasks,
    // use_hotkeys, use_npc, use_ride, use_group, use_trade, use_bank), and the scripted map and
    // options windows open.
    if (_views) {
        _views->entered(*_actions, _settings, _phone);
        if (_entry) _views->show_vocation(_entry->vocation);
        const std::string problem = _views->load_sections(settings_path());
        if (!problem.empty())
            Log::error(Text::format("Session: cannot read the settings %s (%s)", settings_path(), problem));
    }
    _script = std::make_unique<SessionScript>(_options, _state, _setup.loop->clock());
    if (_views && _views->has_chat_line() && _setup.video) {
        // Each character as a key press, its text and its release, as a keyboard gives them.
        engine::Input* input = &_setup.video->input();
        _script->press_key = [input](char c) {
            engine::InputEvent e;
            e.type = engine::InputType::KEY_DOWN;
            e.key = c == '\n'  ? std::string("Enter")
                    : c == ' ' ? std::string("Space")
                               : std::string(1, char(std::toupper(static_cast<unsigned char>(c))));
            e.key_code = engine::KeyNames::code_of(e.key);
            e.code_point = c == '\n' ? 0 : static_cast<unsigned char>(c);
            input->inject(e);
            if (c != '\n') {
                engine::InputEvent text = e;
                text.type = engine::InputType::TEXT;
                input->inject(text);
            }
            e.type = engine::InputType::KEY_UP;
            input->inject(e);
        };
    }
    _script->noted = [this](LaunchOptions::ShotEvent event) { note_moment(event); };
    _script->entered(*_actions, _entered_msec, _first_game);
}

void GameSession::enter_failed(GameProtocol::Failure failure, const std::string& message) {
    _game_connections.clear();
    _retired_games.push_back(std::move(_game));
    show_failure(failure_text(GameProtocol::failure_name(failure), message), "session over: ");
}

void GameSession::connection_ended(GameProtocol::Failure failure, const std::string& message) {
    if (leaving()) {
        quit(0);
        return;
    }
    if (_views) _views->connection_ended();
    const std::string text = failure_text(GameProtocol::failure_name(failure), message);
    if (_on_screen && _screen) {
        Log::progress("Session: the connection ended: " + text);
        if (!entered()) {  // still entering: the wait ends with the text
            _game_connections.clear();
            _retired_games.push_back(std::move(_game));
            _screen->fail(text);
            return;
        }
        if (show_end_window(text)) return;
        // Without an end window: back at the list, which shows why the game ended.
        _kept.after_logout_error = text;
        new_game(std::nullopt);
        return;
    }
    // With --end-window the game is over and the end window shows the connection-lost or the
    // death card; without it (or without such a window) the run ends here.
    if (entered() && !_options.end_window.empty()) {
        Log::progress("Session: the connection ended: " + text);
        if (show_end_window(text)) return;
    }
    _over = true;
    fatal("session over: " + text);
}

// The game is over: the end window leads to a new game, entering the same character again or
// showing the character list. A living character (or one whose creature is not known) gets the
// connection-lost card at once; a fallen one is laid down and gets the death card after its fall.
bool GameSession::show_end_window(const std::string& why) {
    if (!_views || !_views->has_end_window()) return false;
    _over = true;
    if (_on_screen && _screen) _screen->close();
    const std::optional<CharacterEntry> again = _entry;
    _views->respawn_chosen = [this, again] { new_game(again); };
    _views->characters_chosen = [this, why] {
        _kept.after_logout_error = why;  // the list shows why the game ended
        new_game(std::nullopt);
    };
    const CreaturePtr own = _state.get_creature(_state.player.id);
    if (_state.player.stats.health > 0 && (!own || !own->is_dead())) {
        _views->show_end_window(false, _setup.loop->clock().now_msec());
        Log::progress("Session: the connection's window");
        end_window_shown();
        return true;
    }
    int64_t fall = own ? _views->fall_msec(*own) : 0;
    if (fall <= 0) fall = FALL_MSEC;
    _state.player_fell();
    _fall_timer = _setup.loop->after(fall, [this, fall] {
        _views->show_end_window(true, _setup.loop->clock().now_msec());
        Log::progress(Text::format("Session: the death's window, %d ms after the fall began", fall));
        end_window_shown();
    });
    return true;
}

void GameSession::end_window_shown() {
    if (_options.end_window.empty()) return;
    _end_timer = _setup.loop->after(int64_t(END_WINDOW_SHOT_SEC * 1000), [this] {
        // Named like the screenshot without its extension; with no screenshot named, "_end.png"
        // in the working folder.
        if (_setup.video) {
            const std::string& shot = _options.screenshot;
            const size_t dot = shot.find_last_of('.');
            const size_t slash = shot.find_last_of('/');
            const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                         ? shot.substr(0, dot)
                                         : shot;
            const std::string path = stem + "_end.png";
            std::string problem;
            if (engine::Screenshot::save(*_setup.video, path, &problem))
                Log::progress(Text::format("Session: screenshot %s", path));
            else
                Log::error(Text::format("Session: cannot write %s (%s)", path,
                                        problem.empty() ? std::string("the picture could not be written") : problem));
        }
        if (_options.end_window == "respawn" && _views) _views->press_end_window();
    });
}

void GameSession::waiting_list(const std::string& message, int retry_seconds) {
    // The connection is closed already: the wait ends as a failure with the server's text and
    // the seconds to come back after, on the login screen or, unattended, as the run's end.
    _game_connections.clear();
    _retired_games.push_back(std::move(_game));
    const std::string words =
        _content && _content->texts ? _content->texts->text("waiting_list") : std::string();
    if (_on_screen && _screen) {
        _screen->fail(words.empty() ? Text::format("%s (%d s)", message, retry_seconds)
                                    : Text::fill(words, {message, retry_seconds}));
        Log::progress(Text::format("Session: waiting list, back in %d s", retry_seconds));
        return;
    }
    fatal(Text::format("session over: %s (the waiting list asks to come back in %d s)", message,
                       retry_seconds));
}

void GameSession::logged_out() {
    if (leaving()) {
        quit(0);
        return;
    }
    new_game(std::nullopt);
}

void GameSession::request_logout() {
    if (_game && entered()) _game->logout();
}

void GameSession::leave() {
    if (_ended) return;
    if (!_game || !entered() || _over) {
        quit(0);
        return;
    }
    if (_leaving_since >= 0) return;
    _leaving_since = _setup.loop->real_clock().now_msec();
    _game->logout();
}

void GameSession::on_focus(bool focused) {
    if (_setup.loop && !_ended) _setup.loop->set_fps_cap(_settings.max_fps(focused));
    if (_views && !_ended) _views->focus_changed(focused);
    if (_screen && !_ended) _screen->focus_changed(focused);
}

void GameSession::size_window() {
    engine::VideoDisplay* video = _setup.video;
    if (!video) return;
    video->set_min_size(SMALLEST_WINDOW_W, SMALLEST_WINDOW_H);
    if (_options.window_size.width > 0 && _options.window_size.height > 0) {
        video->set_size(std::max(_options.window_size.width, SMALLEST_WINDOW_W),
                        std::max(_options.window_size.height, SMALLEST_WINDOW_H));
        return;
    }
    const bool mobile = engine::Os::has_feature(MOBILE_FEATURE);
    if (opening_window_mode(mobile, _settings.fullscreen) == WindowMode::FULLSCREEN) {
        video->set_fullscreen(true);
    } else {
        video->maximise();
    }
}

// ---- ending ----

void GameSession::new_game(std::optional<CharacterEntry> enter_again) {
    end_game();
    _kept.after_logout = _characters ? *_characters : CharacterList();
    _kept.after_logout_account = _account;
    _kept.after_logout_password = _password;
    _kept.enter_after_logout = std::move(enter_again);
    _ended = true;
    _setup.loop->reload();
}

void GameSession::end_game() {
    if (_actions) _actions->finish();
    if (!_game) return;
    // The views' sections (the chat line's; the minimap view's joins here as it lands).
    if (_views) {
        const std::string path = settings_path();
        const std::string problem = _views->save_sections(path);
        if (!problem.empty())
            Log::error(Text::format("Session: cannot write the settings %s (%s)", path, problem));
    }
    if (_actions && entered()) {
        const std::string path = settings_path();
        const std::string problem = _actions->save_hotkeys(path);
        if (!problem.empty()) {
            Log::error(Text::format("Session: cannot write the settings %s (%s)", path, problem));
        }
    }
}

void GameSession::quit(int exit_code) {
    if (_ended) return;
    end_game();
    _kept.forget_password();
    _password.clear();
    _ended = true;
    _setup.loop->quit(exit_code);
}

void GameSession::fatal(const std::string& problem) {
    if (_ended) return;
    Log::error("Session: " + problem);
    quit(FAILURE_EXIT_CODE);
}

void GameSession::retire_requests() {
    _retired_logins.clear();
    _retired_sites.clear();
    _retired_games.clear();
}

// ---- the frame step ----

void GameSession::update(const engine::FrameTime& time) {
    if (_ended) return;
    _frame_start_usec = _setup.loop->clock().now_usec();
    frame_step(time);
    _last_script_msec = double(_setup.loop->clock().now_usec() - _frame_start_usec) / 1000.0;
}

void GameSession::frame_step(const engine::FrameTime& time) {
    retire_requests();
    if (!_started) {
        // The content loads one step a frame; the loading screen shows the share.
        if (_kept.content && !_kept.content->loaded()) {
            _kept.content->load_step();
            const double done = _kept.content->share_done;
            if (_screen) _screen->loading_progress(done, SessionContent::next_share(done));
        }
        write_memory_line(time);
        write_frame_time();
        if (_kept.content && _kept.content->loaded()) {
            if (_screen) _screen->loading_ended();
            finish_start();
        }
        return;
    }
    if (_login) _login->poll();
    if (_ended) return;
    login_overdue(_setup.loop->real_clock().now_msec());
    if (_ended) return;
    if (_site) _site->poll();
    if (_ended) return;
    if (_details_lookup) _details_lookup->poll();
    if (_ended) return;
    step_login_screenshot(time.now_msec);
    if (_ended) return;
    write_memory_line(time);
    write_frame_time();
    if (!_game) return;
    if (_over) return;  // seam: screenshots: only the due picture is still taken
    if (_models_wait_since >= 0) {
        if (_game.get() != _models_wait_game) {  // the entering was left behind meanwhile
            _models_wait_since = -1;
            _models_wait_game = nullptr;
        } else if (!_views || !_views->measuring_figures()) {
            const int64_t now = _setup.loop->clock().now_msec();
            Log::progress(Text::format("Session: waited %d ms for the 3D models, measured %d ms after the start",
                                       int(now - _models_wait_since), int(now - _setup.started_msec)));
            _models_wait_since = -1;
            _models_wait_game = nullptr;
            ask_to_enter();
        } else {
            return;  // nothing comes from the game before it is asked to enter
        }
    }
    _game->poll();
    if (_ended || !_game) return;
    if (entering_overdue(_setup.loop->real_clock().now_msec())) return;
    // What the poll just applied is judged at the time after it, the time entering was noted at.
    const int64_t now_msec = _setup.loop->clock().now_msec();
    if (_actions) _actions->update_walking(now_msec);
    if (_ended) return;
    run_scripted(now_msec);
    if (_ended) return;
    step_screenshot(now_msec);
    if (_ended) return;
    count_fps_frame(time.now_msec);
    if (_ended) return;
    if (_leaving_since >= 0 &&
        _setup.loop->real_clock().now_msec() - _leaving_since > LOGOUT_WAIT_MSEC) {
        Log::error("Session: the server did not answer the logout");
        quit(0);
    }
}

// ---- measurement logs and scripted options ----

void GameSession::run_scripted(int64_t now_msec) {
    if (!_actions || !_script) return;
    _actions->update_items(now_msec);
    _script->step_equip(now_msec);
    note_first_drawing();
    _script->step_use_and_cast(now_msec);
    if (_ended) return;
    open_scripted_views();
    step_pointer(now_msec);
    _script->step_others(now_msec, _first_game, [this] { request_logout(); });
}

void GameSession::note_first_drawing() {
    if (_drawing_awaited || !_script->wants_first_drawing()) return;
    engine::Clock& clock = _setup.loop->clock();
    if (_setup.loop->display().name() == "headless") {
        _script->world_drawn(clock.now_msec());  // no frame is drawn: the world counts as drawn
        return;
    }
    _drawing_awaited = true;
    _setup.loop->defer([this, &clock] {
        if (_script) _script->world_drawn(clock.now_msec());
    });
}

void GameSession::count_fps_frame(int64_t now_msec) {
    if (_options.fps_log.empty() || _fps_written || !entered() || leaving()) return;
    auto* video = dynamic_cast<engine::VideoDisplay*>(&_setup.loop->display());
    if (!_fps_log) {
        _fps_log = std::make_unique<FpsLog>(_options.fps_seconds, _entered_msec);
        // The off-screen pictures drawn at this point (the figures, the effect pictures).
        _fps_pictures.clear();
        if (video && video->draws()) {
            for (const engine::View3D* v : video->views3d) {
                std::string name = v->name.empty() ? "picture" + std::to_string(_fps_pictures.size() + 1) : v->name;
                std::replace(name.begin(), name.end(), ',', '_');
                _fps_pictures.push_back({v, name, v->times_drawn()});
            }
        }
    }
    // The off-screen pictures drawn since the last frame join the cost with their CPU and GPU
    // times; a picture gone from the display or not drawn costs nothing.
    FrameCost cost;
    cost.script_msec = double(_setup.loop->clock().now_usec() - _frame_start_usec) / 1000.0;
    std::vector<double> pictures(_fps_pictures.size(), 0.0);
    for (size_t i = 0; i < _fps_pictures.size(); i++) {
        MeasuredPicture& m = _fps_pictures[i];
        if (!video || std::find(video->views3d.begin(), video->views3d.end(), m.view) == video->views3d.end()) {
            m.view = nullptr;
            continue;
        }
        if (m.view->times_drawn() == m.drawn) continue;
        m.drawn = m.view->times_drawn();
        pictures[i] = double(std::max<int64_t>(0, m.view->gpu_usec())) / 1000.0;
        cost.gpu_msec += pictures[i];
        cost.render_cpu_msec += double(m.view->cpu_usec()) / 1000.0;
    }
    if (!_fps_log->frame(now_msec, cost, pictures)) return;
    _fps_written = true;
    const std::string path = _options.fps_log;
    std::string problem = engine::Files::write_atomic(
        path, _fps_log->csv(_settings.lights, _state.world_light_intensity));
    // The per-picture companion, where pictures are drawn; a run without a renderer measures
    // none, so it has no companion.
    if (problem.empty() && video && video->draws()) {
        std::vector<std::string> names;
        for (const MeasuredPicture& m : _fps_pictures) names.push_back(m.name);
        std::string mismatch;
        const std::string layers = _fps_log->layers_csv(names, &mismatch);
        if (!mismatch.empty()) {
            Log::error(mismatch);
            problem = mismatch;
        } else {
            problem = engine::Files::write_atomic(FpsLog::layers_path(path), layers);
        }
    }
    if (!problem.empty()) {
        Log::error(
            Text::format("Session: cannot write %s (%s)", path, SettingsFile::reason_of(problem)));
    } else {
        Log::progress(Text::format("Session: fps %s", path));
    }
    if (_script) _script->cancel_attack();
    leave();
}

void GameSession::write_memory_line(const engine::FrameTime& time) {
    if (!_options.mem_log || !_memory_log.due(time.now_msec)) return;
    MemoryLog::Readings readings;
    readings.static_bytes = std::max<int64_t>(0, engine::Os::resident_memory_bytes());
    readings.fps = time.delta_msec > 0 ? 1000.0 / double(time.delta_msec) : 0.0;
    readings.script_msec = _last_script_msec;
    readings.texture_bytes = engine::GpuTally::texture_bytes();
    readings.video_bytes = engine::GpuTally::video_bytes();
    readings.draws = double(engine::GpuTally::draws());
    Log::progress(MemoryLog::line(readings));
}

void GameSession::write_frame_time() {
    if (_options.frame_times.empty() || _frame_times_failed) return;
    const std::string error =
        _kept.frame_times.write(_options.frame_times, _setup.loop->clock().now_usec());
    if (error.empty()) return;
    Log::error(Text::format("--frame-times cannot write %s: %s", _options.frame_times, error));
    _frame_times_failed = true;
}

// ---- screenshots and the scripted pointer ----

// The world's picture is taken at the end of the frame in which its moment came, once the views
// have drawn that frame. A moment that falls before the next frame would start (on a loaded
// machine frames come a second or more apart) is waited for at the end of this one, so the next
// frame, and its picture, is drawn at that moment and not a frame's length after it.
void GameSession::step_screenshot(int64_t now_msec) {
    if (_options.screenshot.empty() || _screenshot_taken || _screenshot_due || !entered()) return;
    const bool clicked =
        _clicks_done == _options.clicks.size() &&
        (_options.clicks.empty() || _state.player.server_position == _clicked_tile);
    if (clicked && _moment->waits_for(LaunchOptions::SHOT_STOOD))
        note_moment(LaunchOptions::SHOT_STOOD);
    if (!_moment->reached() || (_options.screenshot_on_text >= 0 && _text_noted_msec < 0)) return;
    // A day bounds the waits: the due moment cannot overflow.
    constexpr int64_t DAY_MSEC = 24 * 3600 * 1000;
    int64_t due =
        _entered_msec + std::clamp<int64_t>(_options.screenshot_after_msec, -DAY_MSEC, DAY_MSEC);
    due = std::max(due, _moment->due_msec());
    if (_options.screenshot_on_text >= 0)
        due = std::max(due,
                       _text_noted_msec + std::min(_options.screenshot_text_wait_msec, DAY_MSEC));
    if (now_msec < due) {
        wait_for_screenshot(due, now_msec);
        return;
    }
    _screenshot_due = true;
    _setup.loop->defer([this] { take_due_screenshot(); });
}

void GameSession::note_moment(LaunchOptions::ShotEvent event) {
    if (!_moment || _screenshot_taken) return;
    const int64_t now = _setup.loop->clock().now_msec();
    _moment->note(event, now, _entered_msec >= 0 ? now - _entered_msec : -1);
}

void GameSession::wait_for_screenshot(int64_t due_msec, int64_t now_msec) {
    const int64_t frame_msec = _setup.loop->time().delta_msec;
    if (due_msec - now_msec > frame_msec) return;  // the next frame or a later one comes first
    _setup.loop->defer([this, due_msec] {
        const int64_t left = due_msec - _setup.loop->clock().now_msec();
        if (left > 0) std::this_thread::sleep_for(std::chrono::milliseconds(left));
    });
}

void GameSession::take_due_screenshot() {
    if (_ended || _screenshot_taken) return;
    save_screenshot();
    if (_options.quit_after_screenshot) {
        if (_script) _script->cancel_attack();
        leave();
    }
}

// The login screen's picture, once it has been drawn a few frames and the wait has passed.
void GameSession::step_login_screenshot(int64_t now_msec) {
    if (!_on_screen || !_screen || _options.screenshot.empty() || _screenshot_taken || _game)
        return;
    if (!_screen->shown() || ++_login_frames < 3) return;
    if (now_msec - _login_shown_msec < _options.screenshot_after_msec) return;
    save_screenshot();
    if (_options.quit_after_screenshot) leave();
}

void GameSession::save_screenshot() {
    _screenshot_taken = true;
    const std::string& path = _options.screenshot;
    std::string problem;
    if (!_setup.video) {
        problem = "a run without a display has no picture";
    } else if (!engine::Screenshot::save(*_setup.video, path, &problem) && problem.empty()) {
        problem = "the picture could not be written";
    }
    if (!problem.empty()) {
        Log::error(Text::format("Session: cannot write %s (%s)", path, problem));
        return;
    }
    Log::progress(Text::format("Session: screenshot %s", path));
    if (_options.dump_layers.empty() || !_views) return;
    bool none = false;
    problem = _views->dump_layers(_options.dump_layers, none);
    if (none) {
        Log::progress("Session: --dump-layers: the character has no live figure on this frame");
    } else if (!problem.empty()) {
        Log::error("Session: " + problem);
    } else {
        Log::progress(Text::format("Session: layers in %s", _options.dump_layers));
    }
}

// A tile offset from the view's centre, in the tiles the view shows now: a view cropped to its
// shape shows fewer than 17 by 13 tiles one way, and dividing its size by those would miss the
// asked tile by more than a tile toward the edges.
engine::Vec2 GameSession::screen_point(double tile_x, double tile_y) const {
    const engine::RectF r = _views ? _views->world_rect() : engine::RectF();
    engine::Vec2 tile = _views ? _views->tile_on_screen() : engine::Vec2{};
    if (tile.x <= 0 || tile.y <= 0) tile = {float(r.w / 17.0), float(r.h / 13.0)};
    return {float(r.x + r.w / 2 + tile_x * tile.x), float(r.y + r.h / 2 + tile_y * tile.y)};
}

// The creature menu, the exit menu, the hotkey picker and the options window of the command
// line, each once when its view can open it.
void GameSession::open_scripted_views() {
    if (!_views) return;
    const CreaturePtr own = _state.get_creature(_state.player.id);
    if (_options.creature_menu && !_creature_menu_opened && own && own->is_on_map)
        _creature_menu_opened = _views->open_scripted("creature_menu");
    if (_options.exit_menu && !_exit_menu_opened && _first_game)
        _exit_menu_opened = _views->open_scripted("exit_menu");
    if (!_options.hotkey_picker.empty() && !_picker_opened &&
        (_options.hotkey_picker == "spell" || !_state.containers.empty()))
        _picker_opened = _views->open_scripted("hotkey_picker_" + _options.hotkey_picker);
    if (_options.options_window && !_options_window_opened)
        _options_window_opened = _views->open_scripted("options_window");
    if (_options.map_window && !_map_window_opened) {
        _map_window_opened = _views->open_scripted("map_window");
        if (_map_window_opened) Log::progress("Session: the map window opened");
    }
}

void GameSession::step_pointer(int64_t now_msec) {
    if (!_setup.video || !_views) return;
    engine::Input& input = _setup.video->input();
    const CreaturePtr own = _state.get_creature(_state.player.id);
    const bool own_on_map = own && own->is_on_map;
    auto click_at = [&](engine::Vec2 at, engine::MouseButton button, bool shift) {
        engine::InputEvent shift_key;
        shift_key.key = "Shift";
        shift_key.key_code = engine::KeyNames::code_of("Shift");
        if (shift) {
            shift_key.type = engine::InputType::KEY_DOWN;
            input.inject(shift_key);
        }
        engine::InputEvent e;
        e.x = at.x;
        e.y = at.y;
        e.button = button;
        e.modifiers.shift = shift;
        e.type = engine::InputType::MOUSE_DOWN;
        input.inject(e);
        e.type = engine::InputType::MOUSE_UP;
        input.inject(e);
        if (shift) {
            shift_key.type = engine::InputType::KEY_UP;
            input.inject(shift_key);
        }
    };
    auto move_to = [&](engine::Vec2 at) {
        engine::InputEvent e;
        e.type = engine::InputType::MOUSE_MOTION;
        e.x = at.x;
        e.y = at.y;
        input.inject(e);
    };
    const bool has_point = _options.point.given || _options.point_px.given;
    if (has_point && !_pointed && own_on_map &&
        (!_options.point_px.given || !_state.containers.empty())) {
        _pointed = true;
        const engine::Vec2 at =
            _options.point_px.given
                ? engine::Vec2{float(_options.point_px.x), float(_options.point_px.y)}
                : screen_point(_options.point.dx, _options.point.dy);
        move_to(at);
        if (_options.click) click_at(at, engine::MouseButton::LEFT, _options.shift);
    }
    if (_clicks_done >= _options.clicks.size() || !_script || _script->world_drawn_msec() < 0) {
        return;
    }
    const ScriptedClick& next = _options.clicks[_clicks_done];
    if (now_msec - _script->world_drawn_msec() < next.msec) return;
    _clicks_done++;
    const engine::Vec2 at = screen_point(next.tile_x, next.tile_y);
    const engine::MouseButton button = next.button == ScriptedClick::Button::LEFT
                                           ? engine::MouseButton::LEFT
                                           : engine::MouseButton::RIGHT;
    move_to(at);
    click_at(at, button, false);
    const Position from = _state.player_position();
    const Position tile = {from.x + int(std::lround(next.tile_x)),
                           from.y + int(std::lround(next.tile_y)), from.z};
    _clicked_tile = tile;
    Log::progress(Text::format("Session: click %d (button %d) at %s from %s", int(_clicks_done),
                               int(button), position_text(tile), position_text(from)));
    note_moment(LaunchOptions::SHOT_CLICKED);
}
