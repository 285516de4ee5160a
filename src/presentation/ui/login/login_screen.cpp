/*
 * Runs the login flow as a set of steps: it takes input, keeps the fields, the selection and the
 * remembered login, and tells its owner through signals what was asked for. The owner answers
 * through calls such as show_characters, fail or account_created, and the screen moves on with
 * show, which changes the step and refits the pages. A request sets its state before it emits, and
 * _back holds the page that a failed or cancelled wait returns to. setup has to come first,
 * because it builds the two pages that painting and clicks go through. Changes only mark the
 * screen dirty; paint draws the whole state again and clears the mark.
 */
#include "presentation/ui/login/login_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/text.h"

using engine::InputEvent;
using engine::InputType;
using engine::RectF;
using engine::Vec2;
using Step = LoginScreen::Step;

namespace {

// True only when no modifier is held, so Ctrl+Enter or Shift+Escape do not count as Enter or
// Escape and go on to the field on the pages that have one.
bool plain(const InputEvent& e) {
    return !e.modifiers.ctrl && !e.modifiers.alt && !e.modifiers.shift && !e.modifiers.meta;
}

bool is_enter(const InputEvent& e) {
    return plain(e) && (e.key == "Enter" || e.key == "Kp Enter" || e.key == "Return");
}

bool is_escape(const InputEvent& e) {
    return plain(e) && e.key == "Escape";
}

}  // namespace

// ---- set-up and the owner's calls ----

void LoginScreen::setup(Setup setup) {
    // The argument is moved into the member first and everything below reads the member. The
    // remembered login is then copied out, since the flow changes it. The theme pointer is
    // dereferenced and must not be null.
    _setup = std::move(setup);
    _memory = _setup.memory;
    _page = std::make_unique<LoginPage>(*_setup.theme, _setup.texts, _setup.logo, _setup.figure,
                                        _setup.worlds_path);
    _signup_page = std::make_unique<SignupPage>(*_setup.theme, _setup.texts, _setup.logo,
                                                _setup.vocations_path, _setup.data_root);
    // Does nothing yet if no size has been set; resize fits the pages once it is.
    fit();
}

void LoginScreen::fill_from_memory() {
    account.set_text(_memory.account);
    password.set_text(_memory.password);
    remember = _memory.remember;
    // Logging in by itself depends on remembering, so a stored auto_login without remember is
    // dropped. click_page and remember_login keep the same rule.
    auto_login = _memory.auto_login && _memory.remember;
    // Puts the caret where typing is needed: in the password when only the account is known,
    // otherwise in the account.
    _field = !account.text().empty() && password.text().empty() ? &password : &account;
    _visible = true;
    fit();
}

void LoginScreen::open() {
    fill_from_memory();
    show(first_step());
    // The first page is shown before the request, so a remembered login goes through the same
    // waiting step, with the same way to cancel, as one that was typed.
    if (_memory.logs_in_at_once()) request_login();
}

// Goes straight to a list the owner has kept. Unlike show_characters it does not call
// remember_login, since the fields were only just filled from the memory.
void LoginScreen::return_to(const CharacterList& kept) {
    fill_from_memory();
    list(kept);
}

void LoginScreen::enter_with(const CharacterEntry& entry) {
    // Looks for the row by name and world together, as the same name may stand on two worlds. It
    // selects the row before entering, because enter_world takes the selected one. Without a list,
    // or without a match, it logs an error and leaves the step as it is.
    if (characters) {
        for (size_t i = 0; i < characters->characters.size(); ++i) {
            const CharacterEntry& row = characters->characters[i];
            if (row.name == entry.name && row.world_name == entry.world_name) {
                selected = int(i);
                bring_into_sight();
                enter_world();
                return;
            }
        }
    }
    engine::Log::error(
        engine::Text::format("Login screen: %s is not on the character list", entry.name));
}

void LoginScreen::show_characters(const CharacterList& arrived) {
    // The login is stored only here, when a list has arrived, so details that led to an error are
    // not written to the memory.
    remember_login();
    list(arrived);
}

void LoginScreen::fail(const std::string& text) {
    // Signup and deletion report on their own page: the step stays, busy ends and the text typed
    // so far is kept for another try. Any other error ends the wait and goes back to the page it
    // started from.
    if (step == Step::SIGNUP) {
        signup.busy = false;
        signup.error = text;
        _dirty = true;
        return;
    }
    if (step == Step::DELETE) {
        deleting = false;
        error = text;
        _dirty = true;
        return;
    }
    // After a failed login both fields are emptied and the caret returns to the account. A failure
    // while entering a world leaves them alone.
    if (_back == Step::ENTER) {
        account.set_text("");
        password.set_text("");
        _field = &account;
    }
    error = text;
    show(_back);
}

void LoginScreen::account_created() {
    // The new account's details move into the login fields and the screen goes to waiting without
    // emitting a request itself. With _back set to the login form, an error or a cancel from here
    // ends on that form.
    account.set_text(signup.email.text());
    password.set_text(signup.password.text());
    _field = &password;
    signup.busy = false;
    error.clear();
    _back = Step::ENTER;
    show(Step::WAITING);
}

void LoginScreen::close() {
    // Hides the screen but keeps the fields, the list and the step. The dirty mark is still
    // needed, as the next paint clears what was drawn.
    _visible = false;
    _blinking = false;
    _dragging = false;
    close_keyboard();
    _dirty = true;
}

void LoginScreen::open_signup() {
    signup.clear(false);
    show(Step::SIGNUP);
}

void LoginScreen::open_new_hero() {
    signup.clear(true);
    show(Step::SIGNUP);
}

void LoginScreen::open_delete() {
    // The name has to be typed anew on each visit, so text from an earlier one cannot enable the
    // button for another hero.
    doomed.set_text("");
    deleting = false;
    error.clear();
    show(Step::DELETE);
}

bool LoginScreen::offers_delete() const {
    return can_sign_up && characters && !characters->characters.empty();
}

// With a limit of 4 a list of 3 still offers the slot and a list of 4 does not; an empty list
// does. The answer also moves the button and the foot below the slot, so painting, clicks and
// panel_size all ask here.
bool LoginScreen::offers_new_hero() const {
    return can_sign_up && characters && int(characters->characters.size()) < LoginPage::MOST_HEROES;
}

// No list yet counts as 0 days and reads as a free account. The endless value is tested before the
// day count is filled in, so it is not shown as a number.
std::string LoginScreen::status() const {
    const int days = characters ? characters->premium_days : 0;
    if (days == 0) return _setup.texts.text("free_account");
    if (days == ENDLESS_PREMIUM) return _setup.texts.text("endless_premium");
    return _setup.texts.fill("premium_account", {days});
}

// ---- the flow ----

void LoginScreen::show(Step next) {
    // The step is set first because the fit below measures the panel of the new step.
    step = next;
    // Only pages with a text field blink a caret. The others also put the on-screen keyboard away,
    // which gives the panel the full height again.
    if (next == Step::ENTER || next == Step::SIGNUP || next == Step::DELETE) {
        show_caret();
    } else {
        _blinking = false;
        close_keyboard();
    }
    if (next != Step::CHARACTERS) _dragging = false;
    fit();
    _dirty = true;
}

// Takes a copy of the list, replacing the earlier one, so pointers from chosen_entry do not
// outlive this call.
void LoginScreen::list(const CharacterList& arrived) {
    characters = arrived;
    error.clear();
    // The first row is the fallback when the last played hero is not on the list or none is
    // remembered.
    selected = 0;
    for (size_t i = 0; i < characters->characters.size(); ++i) {
        const CharacterEntry& row = characters->characters[i];
        if (row.name == _memory.last_character && row.world_name == _memory.last_world)
            selected = int(i);
    }
    // Starts from the top and scrolls only as far as the selected row needs, which then becomes
    // the bottom row in sight.
    _first_row = 0;
    bring_into_sight();
    show(Step::CHARACTERS);
}

void LoginScreen::remember_login() {
    _memory.remember = remember;
    // Without remember the stored account and password are overwritten with empty texts, so
    // earlier ones disappear from the file as well. The last played hero is kept either way.
    _memory.account = remember ? account.text() : std::string();
    _memory.password = remember ? password.text() : std::string();
    _memory.auto_login = auto_login && remember;
    // The fields are emptied too, so a return to the form does not show details that were not to
    // be remembered.
    if (!remember) {
        account.set_text("");
        password.set_text("");
        _field = &account;
    }
    save_memory();
}

void LoginScreen::save_memory() {
    // Without a path the memory lasts only as long as the screen. A failed write is logged and
    // does not stop the login.
    if (_setup.memory_path.empty()) return;
    const std::string problem = _memory.save(_setup.memory_path);
    if (!problem.empty())
        engine::Log::error(engine::Text::format("Login screen: cannot write %s (%s)",
                                                _setup.memory_path, problem));
}

void LoginScreen::request_login() {
    error.clear();
    // The step and the way back are set before the signal, so an owner that answers within the
    // handler, for example with fail, finds the screen already waiting.
    _back = Step::ENTER;
    show(Step::WAITING);
    // Sent as copies, because a handler that leads to fail or remember_login may empty the fields
    // while the signal is still running.
    const std::string a = account.text(), p = password.text();
    login_requested.emit(a, p);
}

void LoginScreen::choose() {
    if (!characters || characters->characters.empty()) return;
    // With auto_login the worlds page is skipped and the selected hero enters at once.
    if (auto_login) {
        enter_world();
        return;
    }
    error.clear();
    show(Step::WORLDS);
}

// The returned pointer leads into the list and is valid only until the list is replaced. The clamp
// keeps a selection outside the list from reading past it; null means there is nobody to choose.
const CharacterEntry* LoginScreen::chosen_entry() const {
    if (!characters || characters->characters.empty()) return nullptr;
    const int row = std::clamp(selected, 0, int(characters->characters.size()) - 1);
    return &characters->characters[size_t(row)];
}

void LoginScreen::enter_world() {
    const CharacterEntry* chosen = chosen_entry();
    if (!chosen) return;
    // Copied before the signal, as its handler may bring in a new list and destroy the row behind
    // the pointer.
    const CharacterEntry entry = *chosen;
    _memory.last_character = entry.name;
    _memory.last_world = entry.world_name;
    save_memory();
    error.clear();
    // Has to be read before show changes the step. A cancel or an error then returns to the worlds
    // page if the player came from there, and to the list otherwise, which includes calls through
    // enter_with.
    _back = step == Step::WORLDS ? Step::WORLDS : Step::CHARACTERS;
    show(Step::WAITING);
    character_chosen.emit(entry);
}

void LoginScreen::cancel_wait() {
    // A cancel that arrives after the answer has already moved the screen on does nothing.
    if (step != Step::WAITING) return;
    const Step back = _back;
    // The page is restored before the signal is sent, so whatever the handler shows stays on the
    // screen. The signal depends on what was being waited for: the login or entering the world.
    show(back);
    if (back == Step::ENTER)
        login_cancelled.emit();
    else
        entering_cancelled.emit();
}

void LoginScreen::request_signup() {
    // Blocks a second request from a repeated Enter or click while the first is still open.
    if (signup.busy) return;
    if (!signup.complete()) {
        signup.error = _setup.texts.text("choose_both");
        _dirty = true;
        return;
    }
    signup.error.clear();
    signup.busy = true;
    // Busy is set before the signal for the same reason as in request_login: fail or
    // account_created may reset it from within the handler.
    close_keyboard();
    _dirty = true;
    const std::string name = signup.character_name.text();
    const std::string sex = signup.sex, vocation = signup.vocation;
    // One form serves two requests. For a new hero on an existing account only the name, the sex
    // and the vocation are sent.
    if (signup.hero_only) {
        hero_requested.emit(name, sex, vocation);
    } else {
        const std::string email = signup.email.text(), pass = signup.password.text();
        signup_requested.emit(email, pass, name, sex, vocation);
    }
}

// Ends the request but stays on the page with its text kept; leave_signup is what changes the
// page.
void LoginScreen::cancel_signup() {
    signup.busy = false;
    _dirty = true;
    site_cancelled.emit();
}

void LoginScreen::leave_signup() {
    // A running request is cancelled first, so no answer is still awaited for a page that is gone.
    // A new hero's form returns to the list, an account's form to the first page.
    if (signup.busy) cancel_signup();
    if (signup.hero_only) {
        error.clear();
        show(Step::CHARACTERS);
    } else {
        show(first_step());
    }
}

void LoginScreen::request_delete() {
    if (deleting) return;
    const CharacterEntry* chosen = chosen_entry();
    // Tests the exact name again although the button is already painted by the same rule, because
    // Enter and a click arrive here whatever the button looks like.
    if (!chosen || doomed.text() != chosen->name) return;
    const std::string name = chosen->name;
    deleting = true;
    error.clear();
    close_keyboard();
    _dirty = true;
    delete_requested.emit(name);
}

void LoginScreen::leave_delete() {
    // Only a request that is still running is cancelled at the owner; otherwise leaving sends no
    // signal.
    if (deleting) {
        deleting = false;
        site_cancelled.emit();
    }
    show_heroes();
}

void LoginScreen::leave_list() {
    error.clear();
    show(Step::ENTER);
}

void LoginScreen::show_heroes() {
    error.clear();
    show(Step::CHARACTERS);
}

int LoginScreen::rows_in_sight() const {
    return characters ? std::min(int(characters->characters.size()), HEROES_IN_SIGHT) : 0;
}

void LoginScreen::select(int row) {
    if (!characters || characters->characters.empty()) return;
    // Stops at both ends instead of wrapping round: Up on the first row selects the first row
    // again.
    selected = std::clamp(row, 0, int(characters->characters.size()) - 1);
    bring_into_sight();
    _dirty = true;
}

void LoginScreen::bring_into_sight() {
    // Moves the window as little as possible. With five rows in sight and row 6 selected, a first
    // row of 0 is raised to 2; with row 1 selected, a first row of 3 is lowered to 1. The lower
    // bound may be negative, which does no harm, as the first row itself is not.
    _first_row = std::clamp(_first_row, selected - (HEROES_IN_SIGHT - 1), std::max(0, selected));
}

void LoginScreen::scroll(int rows) {
    const int size = characters ? int(characters->characters.size()) : 0;
    // Moves the window without touching the selection, which may scroll out of sight until select
    // brings it back. If five rows are in sight, a list of 7 allows first rows 0 to 2; a shorter
    // list stays at 0.
    _first_row = std::clamp(_first_row + rows, 0, std::max(0, size - HEROES_IN_SIGHT));
    _dirty = true;
}

// Gathers movement in page units and scrolls one row for each full card step of 72. Dragging down
// by 80 scrolls one row towards the top and keeps 8 for the next movement. The list follows the
// pointer, hence the reversed sign.
void LoginScreen::drag(double d) {
    _dragged += d;
    while (std::abs(_dragged) >= LoginPage::CARD_STEP) {
        const bool down = _dragged > 0;
        scroll(down ? -1 : 1);
        _dragged += down ? -LoginPage::CARD_STEP : LoginPage::CARD_STEP;
    }
}

// Tests the visible cards and adds the first row, so the result is an index into the whole list. A
// point in the gap between two cards gives no row.
std::optional<int> LoginScreen::row_at(Vec2 local) const {
    for (int i = 0; i < rows_in_sight(); ++i)
        if (LoginPage::holds(LoginPage::card(i), local)) return _first_row + i;
    return std::nullopt;
}

// ---- input ----

bool LoginScreen::take(const InputEvent& e, bool left_held) {
    switch (e.type) {
        case InputType::KEY_DOWN:
            take_key(e);
            break;
        case InputType::TEXT: {
            LoginField* field = nullptr;
            // Text reaches a field only on a page that has one, and not while a request from that
            // page is running. The field may refuse a character, and then the caret is not
            // restarted.
            if (step == Step::ENTER) field = _field;
            if (step == Step::SIGNUP && !signup.busy) field = &signup.field();
            if (step == Step::DELETE && !deleting) field = &doomed;
            if (field && field->type(e.code_point)) {
                show_caret();
            }
            break;
        }
        case InputType::MOUSE_MOTION:
            if (!left_held) {
                _dragging = false;  // the release happened elsewhere: no drag goes on
            } else if (_dragging && step == Step::CHARACTERS && _page) {
                // The event is in pixels while a card step is in page units, so a drag covers the
                // same number of rows at each scale.
                drag(e.dy / _page->scale());
            }
            break;
        case InputType::MOUSE_UP:
            if (e.button == engine::MouseButton::LEFT) _dragging = false;
            break;
        case InputType::MOUSE_DOWN:
            // Each press starts a new count, so what is left of an earlier drag does not shorten
            // the next one.
            _dragged = 0;
            if (step == Step::CHARACTERS && (e.button == engine::MouseButton::WHEEL_UP ||
                                             e.button == engine::MouseButton::WHEEL_DOWN)) {
                scroll(e.button == engine::MouseButton::WHEEL_UP ? -1 : 1);
                break;
            }
            if (e.button != engine::MouseButton::LEFT) break;
            // Set before the click is handled, because a click that leaves the list goes through
            // show, which ends the drag again.
            _dragging = step == Step::CHARACTERS;
            click({e.x, e.y}, e.double_click());
            break;
        default:
            break;
    }
    // Each event counts as taken, including those that changed nothing.
    return true;
}

void LoginScreen::focus_changed(bool focused) {
    if (focused) return;
    // The release may go to another window, so a drag is ended here and does not wait for it.
    _dragging = false;
    _dragged = 0;
}

void LoginScreen::type_into(LoginField& field, const InputEvent& e) {
    if (field.take(e, clipboard())) _dirty = true;
    // Restarts the caret even when the field did not take the key, so it stays visible while keys
    // are being pressed.
    show_caret();
}

std::string LoginScreen::clipboard() const {
    return _setup.clipboard ? _setup.clipboard() : std::string();
}

void LoginScreen::take_key(const InputEvent& e) {
    const bool enter = is_enter(e), escape = is_escape(e);
    switch (step) {
        case Step::OPENING:
            break;
        case Step::ENTER:
            // On touch, Enter in the account field moves on to the password, like the next key of
            // an on-screen keyboard. From the password, or without touch, it sends the login.
            if (enter && touch && _field == &account) {
                _field = &password;
                show_caret();
                open_keyboard();
            } else if (enter) {
                request_login();
            } else if (e.key == "Tab") {
                _field = _field == &account ? &password : &account;
                show_caret();
                // With an on-screen keyboard open the panel is placed by the field being typed
                // into, so a change of field needs a new fit.
                fit();
            } else {
                type_into(*_field, e);
            }
            break;
        case Step::WAITING:
            if (escape) cancel_wait();
            break;
        case Step::SIGNUP:
            // Escape is tested before busy so that it still works during a request. It cancels
            // first and leaves the page only when pressed again; other keys are swallowed while
            // busy.
            if (escape) {
                if (signup.busy)
                    cancel_signup();
                else
                    leave_signup();
            } else if (signup.busy) {
            } else if (enter && touch && &signup.field() != signup.fields().back()) {
                signup.next_field();
                show_caret();
                open_keyboard();
            } else if (enter) {
                request_signup();
            } else if (e.key == "Tab") {
                signup.next_field();
                show_caret();
                fit();
            } else {
                type_into(signup.field(), e);
            }
            break;
        case Step::DELETE:
            // Escape leaves even while the deletion is running, and leave_delete then cancels it.
            // Other keys have no effect until an answer arrives.
            if (escape)
                leave_delete();
            else if (deleting) {
            } else if (enter)
                request_delete();
            else
                type_into(doomed, e);
            break;
        case Step::CHARACTERS:
            if (enter)
                choose();
            else if (escape)
                leave_list();
            else if (plain(e) && e.key == "Up")
                select(selected - 1);
            else if (plain(e) && e.key == "Down")
                select(selected + 1);
            break;
        case Step::WORLDS:
            if (enter)
                enter_world();
            else if (escape)
                show_heroes();
            break;
    }
}

void LoginScreen::click(Vec2 screen_point, bool double_click) {
    if (!_page || !_signup_page) return;
    if (step == Step::SIGNUP) {
        // The signup page has its own fit, so its clicks need its own conversion; the login page's
        // corner would give wrong places.
        click_signup(_signup_page->local_of(screen_point));
        return;
    }
    // The back button is outside the panel, so it is tested in screen coordinates before the point
    // is turned into panel units.
    if (touch && step == Step::ENTER && _page->back_holds(screen_point)) {
        show(Step::OPENING);
        return;
    }
    click_page(_page->local_of(screen_point), double_click);
}

void LoginScreen::click_signup(Vec2 p) {
    // Back and the foot link are tested ahead of the busy check, as they have to work during a
    // request. Back cancels and leaves in one go, while the foot link only cancels and needs a
    // second click to leave.
    if (LoginPage::holds(SignupForm::BACK, p)) {
        leave_signup();
        return;
    }
    if (LoginPage::holds(SignupForm::FOOT_LINK, p)) {
        if (signup.busy)
            cancel_signup();
        else
            leave_signup();
        return;
    }
    if (signup.busy) return;
    // The eye is tested before the fields so that a click on it is not taken for a click into the
    // password. A new hero's form has no password, so the place does not count there.
    if (!signup.hero_only && LoginPage::holds(SignupForm::REVEAL, p)) {
        signup.password.hidden = !signup.password.hidden;
        _dirty = true;
        return;
    }
    if (LoginField* field = signup.field_at(p)) {
        // The focus has to be set first: open_keyboard asks for the focused field, and fit places
        // the page by it.
        signup.focus(*field);
        show_caret();
        open_keyboard();
        fit();
        return;
    }
    if (signup.choose_at(p)) {
        _dirty = true;
        return;
    }
    if (LoginPage::holds(SignupForm::CREATE, p)) request_signup();
}

void LoginScreen::click_page(Vec2 p, bool double_click) {
    using P = LoginPage;
    switch (step) {
        case Step::OPENING:
            if (P::holds(P::OPENING_LOGIN, p))
                show(Step::ENTER);
            else if (can_sign_up && P::holds(P::OPENING_SIGNUP, p))
                open_signup();
            break;
        case Step::ENTER:
            // The eye lies within the password box, so it has to be tested first. A point at (410,
            // 250) is in both rectangles and switches the visibility.
            if (P::holds(P::REVEAL, p)) {
                password.hidden = !password.hidden;
                _dirty = true;
            } else if (P::holds(P::EMAIL, p) || P::holds(P::PASSWORD, p)) {
                _field = P::holds(P::EMAIL, p) ? &account : &password;
                show_caret();
                open_keyboard();
                fit();
            } else if (P::holds(P::REMEMBER_REACH, p)) {
                remember = !remember;
                // Turning remember off takes auto_login with it, as the second depends on the
                // first; turning it on again does not bring it back.
                if (!remember) auto_login = false;
                _dirty = true;
            } else if (P::holds(P::AUTO_REACH, p)) {
                if (remember) {
                    auto_login = !auto_login;
                    _dirty = true;
                }
            } else if (P::holds(P::ENTER, p)) {
                request_login();
            } else if (can_sign_up && !touch && P::holds(P::foot_link(P::FORM_FOOT_TOP), p)) {
                open_signup();
            }
            break;
        case Step::WAITING: {
            // While waiting, the page behind stays visible and only its cancel link reacts. The
            // link's height depends on that page, so it is worked out from _back with the same
            // rows and slot that were painted.
            double top = P::FORM_FOOT_TOP;
            if (_back == Step::CHARACTERS)
                top = P::list_foot_top(rows_in_sight(), offers_new_hero());
            if (_back == Step::WORLDS) top = P::list_foot_top(int(_page->worlds.size()), false);
            if (P::holds(P::foot_link(top), p)) cancel_wait();
            break;
        }
        case Step::CHARACTERS: {
            const int rows = rows_in_sight();
            const bool slot = offers_new_hero();
            const double top = P::list_foot_top(rows, slot);
            if (const std::optional<int> row = row_at(p)) {
                // The first click of a pair selects the row and the second one, reported as a
                // double click, also chooses it.
                select(*row);
                if (double_click) choose();
            } else if (slot && P::holds(P::slot(rows), p)) {
                open_new_hero();
            } else if (P::holds(P::cta(rows, slot), p)) {
                choose();
            } else if (P::holds(P::foot_link(top), p)) {
                leave_list();
            } else if (offers_delete() && P::holds(P::foot_left_link(top), p)) {
                open_delete();
            }
            break;
        }
        case Step::DELETE:
            if (P::holds(P::DELETE_CANCEL, p)) {
                leave_delete();
            } else if (!deleting && P::holds(P::DELETE_FIELD, p)) {
                show_caret();
                open_keyboard();
            } else if (!deleting && P::holds(P::DELETE_CONFIRM, p)) {
                request_delete();
            }
            break;
        case Step::WORLDS: {
            const int count = int(_page->worlds.size());
            if (P::holds(P::cta(count, false), p))
                enter_world();
            else if (P::holds(P::foot_link(P::list_foot_top(count, false)), p))
                show_heroes();
            break;
        }
        case Step::SIGNUP:
            break;
    }
}

// Shows the caret at once and asks for a new blink period. There is no clock here, so the next
// frame call supplies the start time.
void LoginScreen::show_caret() {
    _caret_shown = true;
    _blinking = true;
    _blink_restart = true;
    _dirty = true;
}

void LoginScreen::open_keyboard() {
    if (!touch) return;
    // Picks the field by the step, so the step and the focus have to be right before the call. The
    // field's text and hidden flag are handed over so that the keyboard starts from the same
    // state.
    keyboard_for = step == Step::SIGNUP ? &signup.field() : step == Step::DELETE ? &doomed : _field;
    if (_setup.virtual_keyboard)
        _setup.virtual_keyboard(true, keyboard_for->text(), keyboard_for->hidden);
    fit();
}

void LoginScreen::close_keyboard() {
    if (!keyboard_for) return;
    // Cleared before the calls below, so a nested close returns at once. The height is set back to
    // 0 here without waiting for a report, which lets the panel return to its usual place.
    keyboard_for = nullptr;
    if (_setup.virtual_keyboard) _setup.virtual_keyboard(false, std::string(), false);
    keyboard_opened(0);
}

void LoginScreen::keyboard_opened(int height_px) {
    // An unchanged height is ignored, which spares a fit and a repaint; a negative one is treated
    // as no keyboard.
    if (height_px == _keyboard_height) return;
    _keyboard_height = std::max(0, height_px);
    fit();
}

// ---- fitting and painting ----

void LoginScreen::resize(int width, int height) {
    if (width == _width && height == _height) return;
    _width = width;
    _height = height;
    fit();
}

Vec2 LoginScreen::panel_size() const {
    using P = LoginPage;
    switch (shown_step()) {
        case Step::OPENING:
            return P::OPENING_SIZE;
        case Step::CHARACTERS:
            return {float(P::WIDTH), float(P::list_height(rows_in_sight(), offers_new_hero()))};
        case Step::WORLDS:
            return {float(P::WIDTH),
                    float(P::list_height(_page ? int(_page->worlds.size()) : 0, false))};
        case Step::DELETE:
            return {float(P::WIDTH), float(P::DELETE_HEIGHT)};
        default:
            // The login form and the signup step share this size; the signup page itself is fitted
            // separately.
            return {float(P::WIDTH), float(P::FORM_HEIGHT)};
    }
}

void LoginScreen::fit() {
    // Without both pages and a real size there is nothing to fit. setup and resize both end here,
    // so the two may come in either order.
    if (!_page || !_signup_page || _width < 1 || _height < 1) return;
    // The HUD's scale, but never larger than the one that fits the tallest page.
    double scale =
        std::min({1.0, _width / double(LEAST_SCREEN.x), _height / double(LEAST_SCREEN.y)});
    if (_setup.scale_for) {
        const double hud = _setup.scale_for(_width, _height);
        // The HUD's scale can only make the pages smaller, and a value of zero or below is
        // ignored.
        if (hud > 0) scale = std::min(scale, hud);
    }
    // The room is at least 1 px when a keyboard is open, because the pages read 0 as no keyboard.
    // A height of 768 with a keyboard of 300 leaves 468.
    const double room = _keyboard_height > 0 ? std::max(1, _height - _keyboard_height) : 0;
    const Vec2 size = {float(_width), float(_height)};
    _signup_page->fit(size, scale, touch, signup.hero_only, room, signup.typed_box());
    // The box that has to stay visible above the keyboard. It matters only when there is a room to
    // fit into.
    RectF typed = _field == &account ? LoginPage::EMAIL : LoginPage::PASSWORD;
    if (shown_step() == Step::DELETE) typed = LoginPage::DELETE_FIELD;
    _page->fit(size, scale, touch, panel_size(), shown_step() == Step::OPENING, room, typed);
    _dirty = true;
}

Vec2 LoginScreen::point_of(Vec2 panel_point) const {
    // Before setup there is no page to convert with, and the point comes back unchanged.
    return _page ? _page->point_of(panel_point) : panel_point;
}

Vec2 LoginScreen::page_point_of(Vec2 form_point) const {
    return _signup_page ? _signup_page->point_of(form_point) : form_point;
}

void LoginScreen::frame(int64_t now_msec) {
    if (!_blinking || !_visible) return;
    // The first frame after a restart only notes the time, so the caret stays visible for a full
    // period after the last key.
    if (_blink_restart) {
        _blink_restart = false;
        _blink_since = now_msec;
        return;
    }
    if (now_msec - _blink_since < BLINK_MSEC) return;
    _blink_since = now_msec;
    _caret_shown = !_caret_shown;
    _dirty = true;
}

void LoginScreen::paint(engine::CanvasItem& background, engine::CanvasItem& item) {
    // Cleared at the start and both items emptied before the early return, so a closed screen
    // leaves nothing behind and does not ask to be painted again.
    _dirty = false;
    background.clear();
    item.clear();
    if (!_page || !_signup_page || _width < 1 || _height < 1 || !_visible) return;
    if (const engine::Texture* b = _setup.background; b && b->width() > 0 && b->height() > 0) {
        // The larger ratio makes the image cover the window, with the excess cut off. A 1000 by
        // 1000 image in a 1920 by 1080 window gives 1.92, so 1920 by 1920; a vertical focus of 0.5
        // would start it at -420. Rounding the size up avoids an open strip at the edge.
        const double k = std::max(double(_width) / b->width(), double(_height) / b->height());
        const double w = std::ceil(b->width() * k), h = std::ceil(b->height() * k);
        const float x = float(std::round((_width - w) * BACKGROUND_FOCUS.x));
        const float y = float(std::round((_height - h) * BACKGROUND_FOCUS.y));
        background.whole_texture(*b, {x, y, float(w), float(h)}, {255, 255, 255, 255},
                                 engine::TextureFilter::LINEAR);
    } else {
        background.rect({0, 0, float(_width), float(_height)}, {0, 0, 0, 255});
    }
    const Step shown = shown_step();
    // The page shown and the step differ during a wait: the page behind is still drawn, in its
    // busy form and without a caret.
    const bool waiting = step == Step::WAITING;
    if (step == Step::SIGNUP) {
        const LoginField* typed = _caret_shown && !signup.busy ? &signup.field() : nullptr;
        _signup_page->draw(item, signup, typed);
    } else if (step != Step::OPENING) {
        _page->draw_behind(item);
    }
    if (touch && step == Step::ENTER) _page->draw_back(item);
    _page->draw_version(item, _setup.texts.fill("version", {_setup.version}));
    switch (shown) {
        case Step::OPENING:
            _page->draw_opening(item, can_sign_up);
            break;
        case Step::ENTER: {
            LoginPage::Form form;
            form.account = &account;
            form.password = &password;
            form.typed = !waiting && _caret_shown ? _field : nullptr;
            form.remember = remember;
            form.auto_login = auto_login;
            form.busy = waiting;
            form.offer_signup = can_sign_up && !touch;
            form.error = error;
            _page->draw_form(item, form);
            break;
        }
        case Step::CHARACTERS: {
            LoginPage::Heroes heroes;
            // Only pointers to the fields and the list are passed on, and they are read during
            // this call alone; the rows, the slot and the selection come from the same methods
            // that the click tests use.
            heroes.entries = characters ? &characters->characters : nullptr;
            heroes.first_row = _first_row;
            heroes.selected = selected;
            heroes.status = status();
            heroes.slot = offers_new_hero();
            heroes.offer_delete = offers_delete();
            heroes.busy = waiting;
            heroes.error = error;
            _page->draw_heroes(item, heroes);
            _page->draw_motd(item, motd);
            break;
        }
        case Step::DELETE: {
            const CharacterEntry* chosen = chosen_entry();
            // With no hero to choose, the page is painted with an empty name.
            _page->draw_delete(item, chosen ? chosen->name : "", doomed,
                               _caret_shown && !deleting ? &doomed : nullptr, deleting, error);
            break;
        }
        case Step::WORLDS: {
            const CharacterEntry* chosen = chosen_entry();
            _page->draw_worlds(item, chosen ? chosen->name : "", waiting, error);
            _page->draw_motd(item, motd);
            break;
        }
        default:
            break;
    }
}
