#pragma once
// The state of the signup form and of the new-character form that shares its page: its three
// fields, the chosen sex and vocation, the focus, whether a request is under way and the error
// to show, with the checks the page shows (the e-mail shape, the password strength) and the
// geometry the page and the clicks share, in page units from the form's top-left corner.

#include <optional>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "presentation/ui/login_field.h"

class SignupForm {
public:
    static constexpr float WIDTH = 432, HEIGHT = 680;
    static constexpr engine::RectF BACK = {0, 0, 130, 18};
    static constexpr float HEADING_TOP = 33;
    static constexpr engine::RectF LEDE = {0, 72, 432, 44};
    static constexpr engine::RectF ERROR_BOX = {0, 62, 432, 60};
    static constexpr float ACCOUNT_SECTION = 140;
    static constexpr float EMAIL_LABEL_TOP = 166;
    static constexpr engine::RectF EMAIL = {0, 186, 432, 44};
    static constexpr float PASSWORD_LABEL_TOP = 246;
    static constexpr engine::RectF PASSWORD = {0, 266, 432, 44};
    static constexpr engine::RectF REVEAL = {392, 266, 40, 44};
    static constexpr engine::RectF METER = {0, 324, 116, 4};
    static constexpr float HERO_SECTION = 362;
    static constexpr float FOLD = 122;
    static constexpr float RISE = 222;
    static constexpr float NAME_LABEL_TOP = 388;
    static constexpr engine::RectF NAME = {0, 408, 210, 44};
    static constexpr engine::RectF SEX = {222, 408, 210, 44};
    static constexpr float SEX_INSET = 3;
    static constexpr engine::RectF CLASSES = {0, 464, 432, 112};
    static constexpr float CLASS_GAP = 10;
    static constexpr engine::RectF CREATE = {0, 594, 432, 50};
    static constexpr float FOOT_TOP = 667;
    static constexpr engine::RectF FOOT_LINK = {352, 660, 80, 24};
    static constexpr int LONG_PASSWORD = 8;
    static constexpr int METER_BARS = 4;

    LoginField email;
    LoginField password{true};
    LoginField character_name;
    std::string sex;       // one of the site's sexes, or "" while not chosen
    std::string vocation;  // one of the site's vocations, or ""
    bool hero_only = false;
    bool busy = false;
    std::string error;

    SignupForm() = default;
    SignupForm(const SignupForm&) = delete;
    SignupForm& operator=(const SignupForm&) = delete;

    LoginField& field() { return *_field; }  // the field with the focus
    const LoginField& field() const { return *_field; }
    void focus(LoginField& field);  // one of the mode's fields; any other is ignored
    void clear(bool new_character_mode = false);
    std::vector<LoginField*> fields();
    std::vector<engine::RectF> boxes() const;
    engine::RectF typed_box() const;
    void next_field();
    LoginField* field_at(engine::Vec2 point);
    static engine::RectF sex_box(int index);
    static engine::RectF class_box(int index);
    bool choose_at(engine::Vec2 point);
    bool complete() const { return !sex.empty() && !vocation.empty(); }
    bool email_looks_right() const;
    int strength() const;

    // The e-mail shape: one at sign with something before it, and after it a full stop that
    // is neither first nor last; no white space anywhere.
    static bool has_email_shape(std::string_view text);
    static int strength_of(std::string_view password);

private:
    LoginField* _field = &email;
};
