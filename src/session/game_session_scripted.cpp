// The scripted play hooks of the command line: the scripted play started at entering, the moments
// a picture waits for, the world's, the login screen's and the end window's pictures, the
// scripted pointer and clicks, and the windows the command line opens.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/display_video.h"
#include "engine/key_names.h"
#include "engine/log.h"
#include "engine/screenshot.h"
#include "engine/text.h"
#include "session/game_session.h"
#include "session/session_login.h"
#include "session/session_views.h"

using engine::Log;
using engine::Text;

// ---- scripted play ----

// The scripted play of the command line, started with the actions it drives.
void GameSession::start_script() {
    _script = std::make_unique<SessionScript>(_options, _state, _setup.loop->clock());
    if (_views && _views->has_chat_line() && _setup.video) {
        // Each character as a key press, its text and its release, as a keyboard gives them; a
        // line break is Enter and the escape character Escape, keys without a text.
        engine::Input* input = &_setup.video->input();
        _script->press_key = [input](char c) {
            constexpr char ESCAPE = '\x1b';
            const bool textless = c == '\n' || c == ESCAPE;
            engine::InputEvent e;
            e.type = engine::InputType::KEY_DOWN;
            e.key = c == '\n'     ? std::string("Enter")
                    : c == ESCAPE ? std::string("Escape")
                    : c == ' '    ? std::string("Space")
                               : std::string(1, char(std::toupper(static_cast<unsigned char>(c))));
            e.key_code = engine::KeyNames::code_of(e.key);
            e.code_point = textless ? 0 : static_cast<unsigned char>(c);
            input->inject(e);
            if (!textless) {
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
// ---- screenshots ----

// The server's answers and asks, moments --screenshot-on may wait for, and the floated texts
// --screenshot-on-text waits for.
void GameSession::connect_shot_moments() {
    _game_connections.add(_state.effect_shown.connect([this](Position, MagicEffect::Kind kind) {
        note_moment(LaunchOptions::SHOT_ANSWER);
        if (kind == MagicEffect::Kind::ROLL) note_moment(LaunchOptions::SHOT_ROLLED);
    }));
    _game_connections.add(_state.trade_changed.connect(
        [this](const Trade&) { note_moment(LaunchOptions::SHOT_OPENED); }));
    _game_connections.add(_state.npc_window_opened.connect(
        [this](const NpcWindow&) { note_moment(LaunchOptions::SHOT_OPENED); }));
    _game_connections.add(_state.missile_shot.connect(
        [this](Position, Position, Missile::Kind) { note_moment(LaunchOptions::SHOT_ANSWER); }));
    _game_connections.add(
        _state.aura_shown.connect([this](const CreaturePtr&, CreatureAura::Kind, int64_t) {
            note_moment(LaunchOptions::SHOT_ANSWER);
        }));
    if (_views) {
        _views->pieces_moved = [this] { note_moment(LaunchOptions::SHOT_BORNE); };
        // A look's moment is its own age 0, not the frame that first shows it: the picture
        // shows the same moment of the look however far apart a loaded machine's frames come.
        _views->look_began = [this](const std::string& look_name, int64_t start_msec) {
            const int64_t since = _entered_msec >= 0 ? start_msec - _entered_msec : -1;
            Log::progress(Text::format("Session: look %s began %d ms in", look_name, since));
            if (_moment && !_screenshot_taken)
                _moment->note(LaunchOptions::SHOT_LOOK, start_msec, since);
        };
    }
    _game_connections.add(_state.item_added.connect([this](Position at, const ItemPtr& item) {
        Log::progress(Text::format("Session: item %d put on %s", item ? item->type->id : 0,
                                   position_text(at)));
        note_moment(LaunchOptions::SHOT_PLACED);
    }));
    _game_connections.add(_state.body_asked.connect(
        [this](const Outfit&) { note_moment(LaunchOptions::SHOT_APPEARANCE); }));
    _game_connections.add(_state.text_animated.connect([this](Position at, FloatingText::Kind kind,
                                                              const std::string& text) {
        const int64_t now = _setup.loop->clock().now_msec();
        const int64_t since = _entered_msec >= 0 ? now - _entered_msec : -1;
        Log::progress(Text::format("Session: floated %s '%s' at %s, %d ms in",
                                   FloatingText::name_of(kind), text, position_text(at), since));
        // Over the character itself only its own gains count (a blow it takes does not).
        const bool own_tile = at == _state.player.server_position;
        if (_options.screenshot_on_text == int(kind) && _text_noted_msec < 0 && entered() &&
            (!own_tile || kind == FloatingText::Kind::EXPERIENCE) &&
            since >= _options.screenshot_after_msec) {
            _text_noted_msec = now;
        }
    }));
}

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
    // The HUD shows the vocation the account site tells of the character: while the site still
    // owes its answer, the world's picture waits for it (a failed lookup owes none).
    if (_details_lookup) return;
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
    // Frames that step the clock begin the next one at the moment itself, not a loaded frame's
    // length after it.
    if (_setup.loop->frame_step_usec() > 0) _setup.loop->stop_clock_at(due_msec);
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
    // A picture that waits for moments in the world is the world's: the list an unattended run
    // may come back to after a logout is not pictured in its place.
    if (waits_for_the_world()) return;
    if (!_screen->shown() || ++_login_frames < 3) return;
    if (now_msec - _login_shown_msec < _options.screenshot_after_msec) return;
    // A picture of moments (--screenshot-on) waits for them here too: "listed" is the list's.
    if (_moment && (!_moment->reached() || now_msec < _moment->due_msec())) return;
    // The heroes' cards show what the account site tells of them (outfits, vocations): while
    // it still owes an answer, the list's picture waits for it (a failed lookup owes none).
    if (_details_lookup) return;
    save_screenshot();
    if (_options.quit_after_screenshot) leave();
}

// The reason of a failed picture write, without the "cannot write <path>" the writer put round it.
static std::string picture_problem(engine::VideoDisplay* video, const std::string& path) {
    std::string problem;
    if (!video) return "a run without a display has no picture";
    if (engine::Screenshot::save(*video, path, &problem)) return "";
    return problem.empty() ? std::string("the picture could not be written")
                           : engine::Files::reason_of(problem);
}

void GameSession::save_screenshot() {
    _screenshot_taken = true;
    _kept.picture_tried = true;
    const std::string& path = _options.screenshot;
    std::string problem = picture_problem(_setup.video, path);
    if (!problem.empty()) {
        Log::error(Text::format("Session: cannot write %s (%s)", path, problem));
        return;
    }
    _kept.picture_written = true;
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

void GameSession::end_window_shown() {
    if (_options.end_window.empty()) return;
    _end_timer = _setup.loop->after(int64_t(END_WINDOW_SHOT_SEC * 1000), [this] {
        // Named like the screenshot without its extension; with no screenshot named, "_end.png"
        // in the working folder.
        if (_setup.video) {
            const std::string& shot = _options.screenshot;
            const size_t dot = shot.find_last_of('.');
            const size_t slash = shot.find_last_of('/');
            const std::string stem =
                dot != std::string::npos && (slash == std::string::npos || dot > slash)
                    ? shot.substr(0, dot)
                    : shot;
            const std::string path = stem + "_end.png";
            const std::string problem = picture_problem(_setup.video, path);
            if (problem.empty())
                Log::progress(Text::format("Session: screenshot %s", path));
            else
                Log::error(Text::format("Session: cannot write %s (%s)", path, problem));
        }
        if (_options.end_window == "respawn" && _views) _views->press_end_window();
    });
}
// ---- the scripted pointer ----

// A tile offset from the view's centre, in the tiles the view shows now: a view cropped to its
// shape shows fewer than 17 by 13 tiles one way, and dividing its size by those would miss the
// asked tile by more than a tile toward the edges.
engine::Vec2 GameSession::screen_point(double tile_x, double tile_y) const {
    const engine::RectF r = _views ? _views->world_rect() : engine::RectF();
    engine::Vec2 tile = _views ? _views->tile_on_screen() : engine::Vec2{};
    if (tile.x <= 0 || tile.y <= 0) tile = {float(r.w / 17.0), float(r.h / 13.0)};
    return {float(r.x + r.w / 2 + tile_x * tile.x), float(r.y + r.h / 2 + tile_y * tile.y)};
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
    if (_options.drag.given && !_dragged && own_on_map && _script &&
        _script->world_drawn_msec() >= 0) {
        // Pressed on one tile, moved over to the other and released there, as a hand drags.
        _dragged = true;
        const engine::Vec2 from = screen_point(_options.drag.dx, _options.drag.dy);
        const engine::Vec2 to = screen_point(_options.drag.to_dx, _options.drag.to_dy);
        move_to(from);
        engine::InputEvent e;
        e.x = from.x;
        e.y = from.y;
        e.button = engine::MouseButton::LEFT;
        e.type = engine::InputType::MOUSE_DOWN;
        input.inject(e);
        constexpr int STEPS = 4;
        for (int i = 1; i <= STEPS; i++) {
            const float f = float(i) / STEPS;
            move_to({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
        }
        e.x = to.x;
        e.y = to.y;
        e.type = engine::InputType::MOUSE_UP;
        input.inject(e);
        const Position at = _state.player_position();
        auto tile = [&](double dx, double dy) {
            return Position{at.x + int(std::lround(dx)), at.y + int(std::lround(dy)), at.z};
        };
        Log::progress(Text::format("Session: drag from %s to %s",
                                   position_text(tile(_options.drag.dx, _options.drag.dy)),
                                   position_text(tile(_options.drag.to_dx, _options.drag.to_dy))));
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
