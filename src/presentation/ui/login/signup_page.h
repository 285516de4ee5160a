#pragma once
// The painter of the signup step: the form that makes an account with its first character
// and, folded, the form that adds a character to the account; beside it a card about the
// chosen vocation. It maps screen points to the form's units and back, with the fold. The
// vocations table and the vocation pictures are read once, at creation.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/canvas.h"
#include "engine/texture.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/page_ink.h"
#include "presentation/ui/signup_form.h"

class SignupPage {
public:
    using RectF = engine::RectF;
    using Vec2 = engine::Vec2;

    static constexpr std::string_view VOCATIONS_PATH = "data/ui/vocations.json";
    static constexpr Vec2 PAGE = {1366, 768};
    static constexpr double PANEL_LEFT = 88;
    static constexpr Vec2 LOGO_SIZE = {300, 150};
    static constexpr double LOGO_RIGHT = 120, LOGO_TOP = 34;
    static constexpr double LEDE_LINE = 22;
    static constexpr double RING_RADIUS = 10, SECTION_TEXT_LEFT = 30;
    static constexpr double METER_BAR = 26, METER_GAP = 4;
    static constexpr double METER_TEXT_LEFT = 124, METER_TEXT_TOP = 322;
    static constexpr double CLASS_ICON = 56, CLASS_ICON_TOP = 8;
    static constexpr double CLASS_NAME_TOP = 67, CLASS_NOTE_TOP = 89;
    // A note wraps onto a second line this far below its first, as long as it stays in the box.
    static constexpr double CLASS_NOTE_LINE = 13;
    static constexpr double TICK = 18, TICK_IN = 7;
    static constexpr Vec2 CARD_SIZE = {340, 258};
    static constexpr Vec2 CARD_MARGIN = {64, 56};
    static constexpr Vec2 GAIN_SIZE = {145, 76};
    static constexpr double FOLDED_HEIGHT = SignupForm::HEIGHT - SignupForm::RISE;

    struct Vocation {
        int health = 0, health_50 = 0, mana = 0, mana_50 = 0;
        std::unique_ptr<engine::Texture> picture;  // none when it cannot be read
    };

    // `root` joins the table's picture paths (the packaged data folder).
    SignupPage(const Theme& theme, HudTextSection texts, const engine::Texture* logo,
               const std::string& vocations_path, const std::string& root);

    void fit(Vec2 screen_px, double interface_scale, bool phone, bool folded, double room_px = 0,
             RectF typed_box = {});
    Vec2 point_of(Vec2 form_point) const;
    Vec2 local_of(Vec2 screen_point) const;
    // Where a form point is drawn, in form units: lifted by the rise below the fold.
    double drawn_y(double form_y) const;
    void draw(engine::CanvasItem& item, const SignupForm& form, const LoginField* typed);
    double scale() const { return _ink.pen.scale; }
    double panel_top() const { return _panel_top; }
    bool has_vocation(std::string_view name) const { return _vocations.count(std::string(name)); }

private:
    void at_part(bool lower);
    void section_title(double centre, std::string_view number, std::string_view title);
    void meter(int strength);
    void sex_choice(const SignupForm& form);
    void class_box(int index, std::string_view vocation, bool chosen);
    void vocation_card(std::string_view vocation);
    std::string word(std::string_view key) const { return _texts.text(key); }

    PageInk _ink;
    HudTextSection _texts;
    const engine::Texture* _logo;
    std::map<std::string, Vocation> _vocations;
    Vec2 _screen;
    double _panel_top = 0;
    bool _folded = false;
};
