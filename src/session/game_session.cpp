// The session's start-up, logging in and entering the world, and its frame step. The other jobs
// of GameSession stand in files of their own:
//   game_session_exits.cpp     the ways out of a game and of the program, and the reloads
//   game_session_settings.cpp  what the settings and the command line drive (window, vsync, fps)
//   game_session_scripted.cpp  the scripted play hooks: pictures, the pointer, scripted windows
//   game_session_measures.cpp  the measurement lines (fps log, memory lines, frame times)
//
// Sections: helpers; start-up; logging in; entering the world; the frame step.
//
// Seams (where the views of later subsystems join, in the order the start-up and the frame step
// give them): "seam: window", "seam: views", "seam: settings sections", "seam: screenshots",
// "seam: death window". The login and loading screens have joined (SessionLogin). At each, nothing
// is done today, and nothing is reported as done. The player actions are made at entering and live
// until the game ends; the views take them at entering.

#include "session/game_session.h"

#include <algorithm>
#include <cctype>

#include "engine/display_video.h"
#include "engine/log.h"
#include "engine/os.h"
#include "engine/package.h"
#include "engine/pass_times.h"
#include "engine/text.h"
#include "model/minimap.h"
#include "platform/settings_file.h"
#include "protocol/reference/reference_code_tables.h"
#include "protocol/site/site_account.h"
#include "session/session_login.h"
#include "session/session_views.h"

using engine::Log;
using engine::Text;

// ---- helpers ----

GameSession::GameSession(SessionSetup& setup, SessionKept& kept) : _setup(setup), _kept(kept) {
}

GameSession::~GameSession() {
    // The actions (and the script that drives them) ask through the game protocol: they go
    // before any protocol, the retired ones included.
    _script.reset();
    _actions.reset();
    _fall_timer.cancel();
    _end_timer.cancel();
    _screen_connections.clear();
    _game_connections.clear();
    _login_connections.clear();
    _site_connections.clear();
    _details_connections.clear();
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
std::string GameSession::position_text(const Position& p) {
    return Text::format("(%d, %d, %d)", p.x, p.y, p.z);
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
    engine::PassTimes::set_on(_options.pass_times);
    if (!_kept.shot_moment) _kept.shot_moment = std::make_unique<ShotMoment>(_options);
    _moment = _kept.shot_moment.get();
    if (!_options.screenshot.empty()) connect_shot_moments();
    _first_game = !_kept.content;
    _phone = engine::Os::has_feature(MOBILE_FEATURE) || _options.phone;
    if (_first_game) warn_unsupported_options();

    _settings = ClientSettings::load_from(settings_path());
    // A damaged file is set aside and written anew with what still reads before anyone else
    // reads it: the hotkeys, the chat line and the minimap then find their own sections, and the
    // options read now are not lost to the first writer at the end of the game.
    if (const std::string problem = SettingsFile::repair(settings_path()); !problem.empty())
        Log::error(
            Text::format("Session: cannot write the settings %s (%s)", settings_path(), problem));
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
        // Content that does not load from an unpacked package is damaged there (a file whose
        // size and time stayed): the next start unpacks it again.
        if (engine::Package::unpack_again(_setup.paths.data_root()))
            engine::Log::error("Session: the game's files in " + _setup.paths.data_root() +
                               " are unpacked again from its package at the next start");
        fatal(_content->problem);
        return;
    }
    // The content lives for the whole process: it is fitted to the phone once.
    if (_first_game && _phone && _setup.fit_to_phone) _setup.fit_to_phone(*_kept.content);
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
    if (_views && !_options.tab.empty() && !_views->open_tab(_options.tab)) {
        fatal("--tab names no tab (see the errors above)");
        return;
    }
    if (_views && (!_options.spell_group.empty() || _options.spell_hover >= 0) &&
        !_views->show_spells(_options.spell_group, _options.spell_hover)) {
        fatal(
            "--spell-group or --spell-hover names nothing the spells tab shows (see the errors "
            "above)");
        return;
    }
    if (!_options.cast.empty()) {
        // The spells tab's table decides; without one (no HUD), the spells whose words the
        // server hears.
        const int known = _views ? _views->knows_spell(_options.cast) : -1;
        bool found = known == 1;
        if (known < 0) {
            const std::optional<ReferenceSpellWords> words = ReferenceSpellWords::load_from(
                _setup.paths.data(ReferenceSpellWords::DEFAULT_PATH));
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
        _screen->use_figures(_views ? _views->dressed_figures() : nullptr);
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
        note_moment(LaunchOptions::SHOT_LISTED);
        _screen->return_to(*_characters, error);
        // The site is asked again: the heroes' levels may have changed in the world, and its
        // first answer may have come after the world was entered (or not at all).
        const std::string site = _content->accounts_site();
        if (!site.empty() && is_account_number(_account)) look_up_details(site, _account);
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
    _screen_connections.add(s.entering_cancelled.connect([this] { forget_entering(); }));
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
    _screen_connections.add(s.site_cancelled.connect([this] { cancel_site_or_login(); }));
}

void GameSession::cancel_login() {
    if (_details_lookup) {
        _details_lookup->cancel();
        _details_connections.clear();
        _retired_sites.push_back(std::move(_details_lookup));
    }
    cancel_site_or_login();
}

// Ends the request under way: the account site's if there is one, else the login server's.
void GameSession::cancel_site_or_login() {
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
        // The site alone tells the characters' vocations, which the HUD's spells need: it is
        // asked beside the login server whether or not the login screen shows the list.
        if (!site.empty()) look_up_details(site, account);
        return;
    }
    _site = std::make_unique<SiteAccount>(_setup.loop->real_clock());
    _site_connections.add(_site->answered.connect([this](int64_t n) { account_found(n); }));
    _site_connections.add(_site->failed.connect(
        [this](LoginProtocol::Failure f, const std::string& m) { site_failed(f, m); }));
    _site->resolve(site, account, password);
}

void GameSession::look_up_details(const std::string& site, const std::string& account) {
    _details_lookup = std::make_unique<SiteAccount>(_setup.loop->real_clock());
    _details_connections.add(
        _details_lookup->answered.connect([this](int64_t) { details_found(); }));
    _details_connections.add(
        _details_lookup->failed.connect([this](LoginProtocol::Failure, const std::string&) {
            _details_connections.clear();
            _retired_sites.push_back(std::move(_details_lookup));
        }));
    _details_lookup->resolve(site, account, _password);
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
    // The character chosen takes them too, whether it is in the world or still entering (the
    // HUD, made at entering, shows the vocation it has then); in the world the HUD shows its
    // vocation now.
    if (!_entry) return;
    CharacterList chosen;
    chosen.characters = {*_entry};
    chosen.take_details(_details);
    _entry = chosen.characters.front();
    if (_views && _actions) show_vocation(_entry->vocation);
}

void GameSession::show_vocation(const std::string& vocation) {
    Log::progress(Text::format("Session: the HUD shows the vocation '%s'", vocation));
    _views->show_vocation(vocation);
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
// ---- entering the world ----

void GameSession::enter_character(const CharacterEntry& entry) {
    // An entering that was left behind goes; a character in the world stays there.
    if (_game && !forget_entering()) return;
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
        Log::progress(
            Text::format("Session: waited 0 ms for the 3D models, measured %d ms after the start",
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
        if (_entry) show_vocation(_entry->vocation);
        const std::string problem = _views->load_sections(settings_path());
        if (!problem.empty())
            Log::error(Text::format("Session: cannot read the settings %s (%s)", settings_path(),
                                    problem));
    }
    start_script();
}
// ---- the frame step ----

void GameSession::update(const engine::FrameTime& time) {
    if (_ended) return;
    // What the step costs is real time, also when the frames' clock is stepped.
    _frame_start_usec = _setup.loop->real_clock().now_usec();
    frame_step(time);
    _last_script_msec = double(_setup.loop->real_clock().now_usec() - _frame_start_usec) / 1000.0;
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
    if (_over) {  // only the due picture is still taken (and, asked to, the run leaves)
        step_screenshot(_setup.loop->clock().now_msec());
        return;
    }
    if (_models_wait_since >= 0) {
        if (_game.get() != _models_wait_game) {  // the entering was left behind meanwhile
            _models_wait_since = -1;
            _models_wait_game = nullptr;
        } else if (!_views || !_views->measuring_figures()) {
            const int64_t now = _setup.loop->clock().now_msec();
            Log::progress(Text::format(
                "Session: waited %d ms for the 3D models, measured %d ms after the start",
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
    logout_overdue(_setup.loop->real_clock().now_msec());
}

void GameSession::retire_requests() {
    _retired_logins.clear();
    _retired_sites.clear();
    _retired_games.clear();
}
