// The ways out: an entering that failed, a connection that ended, the end window that leads to a
// new game, the waiting list, the logout and the program's leaving; and how a game ends, by a
// reload of the main screen (a new game, with what the next one keeps) or by a quit.

#include <optional>

#include "engine/log.h"
#include "engine/text.h"
#include "session/game_session.h"
#include "session/session_login.h"
#include "session/session_views.h"

using engine::Log;
using engine::Text;

// ---- a game that ends ----

// An entering that ends before the world: its protocol is cancelled and forgotten (it lives
// until the next frame, as it may be calling out right now). Once the world is entered the
// player actions, and the views that hold them, ask through the protocol until the game ends:
// it is never forgotten then, only its connection ends. False when nothing was forgotten.
bool GameSession::forget_entering() {
    if (!_game || _actions || entered()) return false;
    _game->cancel();
    _game_connections.clear();
    _retired_games.push_back(std::move(_game));
    return true;
}

void GameSession::enter_failed(GameProtocol::Failure failure, const std::string& message) {
    if (!forget_entering()) return;
    show_failure(failure_text(GameProtocol::failure_name(failure), message), "session over: ");
}

void GameSession::connection_ended(GameProtocol::Failure failure, const std::string& message) {
    const std::string text = failure_text(GameProtocol::failure_name(failure), message);
    world_ended(text, "session over: " + text);
}

// The connection ended, by the server or by a waiting list: `text` tells why, `unattended` is
// the run's end without the login screen.
void GameSession::world_ended(const std::string& text, const std::string& unattended) {
    if (leaving()) {
        quit(0);
        return;
    }
    if (_views) _views->connection_ended();
    if (_on_screen && _screen) {
        Log::progress("Session: the connection ended: " + text);
        if (!entered()) {  // still entering: the wait ends with the text
            forget_entering();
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
    fatal(unattended);
}

// The game is over: the end window leads to a new game, entering the same character again or
// showing the character list. A living character (or one whose creature is not known) gets the
// connection-lost card at once; a fallen one is laid down and gets the death card after its fall.
bool GameSession::show_end_window(const std::string& why) {
    if (!_views || !_views->has_end_window()) return false;
    _over = true;
    if (_on_screen && _screen) _screen->close();
    const std::optional<CharacterEntry> again = _entry;
    const CreaturePtr own = _state.get_creature(_state.player.id);
    const bool living = _state.player.stats.health > 0 && (!own || !own->is_dead());
    _views->respawn_chosen = [this, again] { new_game(again); };
    // Back at the list from the connection-lost card, the list tells why the game ended; from
    // the death card (its countdown ran out) the lost connection was the death's own and the
    // list is shown as it is.
    _views->characters_chosen = [this, why, living] {
        if (living) _kept.after_logout_error = why;
        new_game(std::nullopt);
    };
    if (living) {
        _views->show_end_window(false, _setup.loop->clock().now_msec());
        Log::progress("Session: the connection's window");
        end_window_shown();
        return true;
    }
    int64_t fall = own ? _views->fall_msec(*own) : 0;
    if (fall <= 0) fall = FALL_MSEC;
    _state.player_fell();
    note_moment(LaunchOptions::SHOT_FELL);
    _fall_timer = _setup.loop->after(fall, [this, fall] {
        _views->show_end_window(true, _setup.loop->clock().now_msec());
        Log::progress(
            Text::format("Session: the death's window, %d ms after the fall began", fall));
        end_window_shown();
    });
    return true;
}

void GameSession::waiting_list(const std::string& message, int retry_seconds) {
    // The connection is closed already: the wait ends with the server's text and the seconds to
    // come back after, on the login screen or, unattended, as the run's end. In the world it is
    // the end of the connection, told by the same words; after a logout, its answer.
    const std::string words =
        _content && _content->texts ? _content->texts->text("waiting_list") : std::string();
    const std::string text = words.empty() ? Text::format("%s (%d s)", message, retry_seconds)
                                           : Text::fill(words, {message, retry_seconds});
    const std::string unattended = Text::format(
        "session over: %s (the waiting list asks to come back in %d s)", message, retry_seconds);
    Log::progress(Text::format("Session: waiting list, back in %d s", retry_seconds));
    if (entered()) {
        if (_logout_since >= 0) {
            logged_out();
            return;
        }
        world_ended(text, unattended);
        return;
    }
    forget_entering();
    if (_on_screen && _screen) {
        _screen->fail(text);
        return;
    }
    fatal(unattended);
}

void GameSession::logged_out() {
    if (leaving()) {
        quit(0);
        return;
    }
    new_game(std::nullopt);
}
// ---- leaving ----

void GameSession::request_logout() {
    if (!_game || !entered() || _over || _logout_since >= 0) return;
    _logout_since = _setup.loop->real_clock().now_msec();
    _game->logout();
}

void GameSession::leave() {
    if (_ended) return;
    if (!_game || !entered() || _over) {
        quit(0);
        return;
    }
    if (_leaving_since >= 0) return;
    _leaving_since = _setup.loop->real_clock().now_msec();
    // A logout already on its way (back to the list) is the one the quit waits for.
    if (_logout_since >= 0) return;
    _logout_since = _leaving_since;
    _game->logout();
}

bool GameSession::logout_overdue(int64_t now_msec) {
    if (_logout_since < 0 || now_msec - _logout_since <= LOGOUT_WAIT_MSEC) return false;
    Log::error("Session: the server did not answer the logout");
    if (leaving()) {
        quit(0);
        return true;
    }
    // Back at the list without the server's word: the list tells that it stopped answering.
    _game->cancel();
    _kept.after_logout_error = failure_text("timed_out", "");
    new_game(std::nullopt);
    return true;
}
// ---- ending ----

void GameSession::new_game(std::optional<CharacterEntry> enter_again) {
    // Back at the list, an unattended run waits for a person: a picture of the world still due
    // never comes.
    if (!enter_again && waits_for_the_world() && !missing_picture().empty()) {
        fatal(missing_picture());
        return;
    }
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
    if (exit_code == 0) {
        if (const std::string missing = missing_picture(); !missing.empty()) {
            Log::error("Session: " + missing);
            exit_code = FAILURE_EXIT_CODE;
        }
    }
    end_game();
    _kept.forget_password();
    _password.clear();
    _ended = true;
    _setup.loop->quit(exit_code);
}

bool GameSession::waits_for_the_world() const {
    if (_options.screenshot.empty() || _options.asks_on_screen()) return false;
    // A picture of the moment "listed" is the character list's, which comes after the world.
    for (const ShotStep& step : _options.screenshot_on)
        if (step.event == LaunchOptions::SHOT_LISTED) return false;
    return _options.screenshot_on_text >= 0 || !_options.screenshot_on.empty();
}

std::string GameSession::missing_picture() const {
    if (_options.screenshot.empty() || _options.asks_on_screen() || _kept.picture_written)
        return "";
    if (_kept.picture_tried)
        return Text::format("the picture %s was not written (see the errors above)",
                            _options.screenshot);
    return Text::format("the picture %s was not taken: the run ended before its moment came",
                        _options.screenshot);
}

void GameSession::fatal(const std::string& problem) {
    if (_ended) return;
    Log::error("Session: " + problem);
    quit(FAILURE_EXIT_CODE);
}
