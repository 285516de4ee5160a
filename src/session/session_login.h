#pragma once
// The login screen and the loading screen as the session sees them: the game program makes
// them (they live in a higher layer), the main screen hands them to its session, which shows
// the loading screen while the content loads on the first start, and then drives the login
// screen: its requests come as notifications, the session's answers go back as calls. Main
// thread only.

#include <cstdint>
#include <map>
#include <string>

#include "engine/signal.h"
#include "model/character_list.h"

class DressedFigures;
class SessionContent;

class SessionLogin {
public:
    virtual ~SessionLogin() = default;

    // --- the loading screen (the first start of the process only)
    virtual void loading_began() = 0;
    virtual void loading_progress(double done, double next) = 0;
    virtual void loading_ended() = 0;

    // --- the login screen
    // Sets the screen up over the loaded content; "" when it can be shown, else the problem.
    // The outfits' 3D figures the hero cards show (before set_up); none: portraits.
    virtual void use_figures(DressedFigures* figures) { (void)figures; }
    virtual std::string set_up(const SessionContent& content, bool phone, bool can_sign_up) = 0;
    virtual void open() = 0;
    virtual void open_signup() = 0;
    // Back at the list after the main screen was reloaded; `error` shows on it when not "".
    virtual void return_to(const CharacterList& list, const std::string& error) = 0;
    virtual void enter_with(const CharacterEntry& entry) = 0;
    virtual void show_motd(const std::string& message) = 0;
    virtual void show_characters(const CharacterList& list) = 0;
    virtual void details_found(const std::map<std::string, CharacterDetails>& details) = 0;
    virtual void fail(const std::string& text) = 0;
    virtual void account_created() = 0;
    virtual void close() = 0;
    virtual bool shown() const = 0;  // the screen covers the window now
    virtual void focus_changed(bool focused) = 0;
    virtual void frame(int64_t now_msec, int64_t delta_msec) = 0;

    // --- requests
    engine::Signal<const std::string&, const std::string&> login_requested;  // account, password
    engine::Signal<> login_cancelled;
    engine::Signal<const CharacterEntry&> character_chosen;
    engine::Signal<> entering_cancelled;
    // e-mail, password, character name, sex, vocation
    engine::Signal<const std::string&, const std::string&, const std::string&, const std::string&,
                   const std::string&>
        signup_requested;
    engine::Signal<const std::string&, const std::string&, const std::string&> hero_requested;
    engine::Signal<const std::string&> delete_requested;
    engine::Signal<> site_cancelled;
};
