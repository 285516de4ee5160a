#pragma once
// The painter of every login page but the signup page, and the owner of their geometry, which
// the screen's clicks share: the backdrop, the version line, the phone layout's back button,
// the opening page, the login form, the character list with its cards, the delete page, the
// worlds page and the message of the day. It keeps no state of the flow: the screen passes in
// what each page shows. Sizes are page units, relative to the page's panel (`corner`).
//
// Sections: geometry · fitting and mapping · pages · parts

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas.h"
#include "engine/texture.h"
#include "model/character_list.h"
#include "presentation/ui/hud_texts.h"
#include "presentation/ui/login_field.h"
#include "presentation/ui/page_ink.h"

class LoginPage {
public:
    using RectF = engine::RectF;
    using Vec2 = engine::Vec2;

    // --- geometry
    static constexpr std::string_view WORLDS_PATH = "data/ui/worlds.json";
    static constexpr double WIDTH = 432;
    static constexpr double PANEL_LEFT = 88;
    static constexpr double PAGE_W = 1366, PAGE_H = 768;  // the phone layout's page
    static constexpr double HEADING_TOP = 44, LEDE_TOP = 91;
    static constexpr double ERROR_TOP = 81, ERROR_BOTTOM = 115;
    static constexpr double ERROR_LINE = 20, ERROR_TEXT_DROP = 5, ERROR_MARGIN = 12;
    static constexpr double EMAIL_LABEL_TOP = 132;
    static constexpr RectF EMAIL = {0, 152, 432, 44};
    static constexpr double PASSWORD_LABEL_TOP = 213;
    static constexpr RectF PASSWORD = {0, 233, 432, 44};
    static constexpr RectF REVEAL = {392, 233, 40, 44};
    static constexpr RectF REMEMBER = {0, 299, 18, 18};
    static constexpr RectF AUTO = {133, 299, 18, 18};
    static constexpr RectF REMEMBER_REACH = {0, 286, 125, 44};
    static constexpr RectF AUTO_REACH = {133, 286, 160, 44};
    static constexpr RectF ENTER = {0, 340, 432, 50};
    static constexpr double FORM_FOOT_TOP = 415, FORM_HEIGHT = 432;
    static constexpr Vec2 FOOT_LINK_SIZE = {180, 48};
    static constexpr double FOOT_LINK_DROP = 17;
    static constexpr double SECTION_CENTRE = 136;
    static constexpr double CARDS_TOP = 165, CARD_HEIGHT = 64, CARD_STEP = 72;
    static constexpr double CTA_AFTER_CARDS = 10, CTA_HEIGHT = 52;
    static constexpr double FOOT_AFTER_CTA = 22, LIST_BOTTOM_AFTER_CTA = 92;
    static constexpr int HEROES_IN_SIGHT = 5;
    static constexpr int MOST_HEROES = 4;
    static constexpr double SLOT_HEIGHT = 52, SLOT_STEP = 60;
    static constexpr RectF PORTRAIT = {10, 8, 48, 48};
    static constexpr double HERO_TEXT_LEFT = 72;
    static constexpr double DELETE_LABEL_TOP = 132;
    static constexpr RectF DELETE_FIELD = {0, 152, 432, 44};
    static constexpr RectF DELETE_CANCEL = {0, 222, 210, 50};
    static constexpr RectF DELETE_CONFIRM = {222, 222, 210, 50};
    static constexpr double DELETE_HEIGHT = 300;
    static constexpr Vec2 OPENING_SIZE = {480, 444};
    static constexpr RectF OPENING_LOGO = {0, 0, 480, 240};
    static constexpr RectF OPENING_LOGIN = {40, 280, 400, 72};
    static constexpr RectF OPENING_SIGNUP = {40, 372, 400, 72};
    static constexpr RectF BACK = {16, 10, 110, 48};  // from the screen's corner
    static constexpr Vec2 VERSION_AT = {24, -22};     // from the screen's bottom-left corner
    static constexpr Vec2 LOGO_SIZE = {300, 150};
    static constexpr double LOGO_RIGHT = 120, LOGO_TOP = 34;
    // The message of the day's card, beside the list: its bottom-right corner this far from
    // the screen's bottom-right corner.
    static constexpr double NOTE_WIDTH = 340, NOTE_MARGIN_RIGHT = 64, NOTE_MARGIN_BOTTOM = 56;
    static constexpr int NOTE_MOST_LINES = 12;

    struct World {
        std::string key;  // the login text that names it
        bool open = false;
    };
    // Draws an outfit's figure into a well given in screen px.
    using Figure =
        std::function<void(engine::CanvasItem& item, const Outfit& outfit, const RectF& well)>;

    // What the login form shows.
    struct Form {
        const LoginField* account = nullptr;
        const LoginField* password = nullptr;
        const LoginField* typed = nullptr;  // drawn as typed, or none
        bool remember = false;
        bool auto_login = false;
        bool busy = false;
        bool offer_signup = false;
        std::string error;
    };
    // What the character list shows.
    struct Heroes {
        const std::vector<CharacterEntry>* entries = nullptr;
        int first_row = 0;
        int selected = 0;
        std::string status;
        bool slot = false;
        bool offer_delete = false;
        bool busy = false;
        std::string error;
    };

    std::vector<World> worlds;

    LoginPage(const Theme& theme, HudTextSection texts, const engine::Texture* logo, Figure figure,
              const std::string& worlds_path);

    static RectF card(int index);
    static RectF slot(int rows);
    static RectF cta(int rows, bool with_slot);
    static double list_foot_top(int rows, bool with_slot);
    static RectF foot_link(double top);
    static RectF foot_left_link(double top);
    static double list_height(int rows, bool with_slot);

    // --- fitting and mapping
    void fit(Vec2 screen_px, double interface_scale, bool phone, Vec2 panel, bool centred,
             double room_px = 0, RectF typed_box = {});
    double scale() const { return _ink.pen.scale; }
    Vec2 corner() const { return _corner; }
    Vec2 screen() const { return _screen; }  // page units
    Vec2 point_of(Vec2 panel_point) const;
    Vec2 local_of(Vec2 screen_point) const;
    bool back_holds(Vec2 screen_point) const;
    static bool holds(const RectF& r, Vec2 p);

    // --- pages
    void draw_behind(engine::CanvasItem& item);
    void draw_version(engine::CanvasItem& item, std::string_view text);
    void draw_back(engine::CanvasItem& item);
    void draw_opening(engine::CanvasItem& item, bool offer_signup);
    void draw_form(engine::CanvasItem& item, const Form& form);
    void draw_heroes(engine::CanvasItem& item, const Heroes& heroes);
    void draw_delete(engine::CanvasItem& item, std::string_view name, const LoginField& doomed,
                     const LoginField* typed, bool busy, std::string_view error);
    void draw_worlds(engine::CanvasItem& item, std::string_view name, bool busy,
                     std::string_view error);
    // The login server's message of the day on a card beside the list; nothing when empty.
    void draw_motd(engine::CanvasItem& item, std::string_view message);

    // The error box's height for a text (0 without one), and how far it lifts the heading.
    double error_height(std::string_view error) const;
    PageInk& ink() { return _ink; }
    const HudTextSection& texts() const { return _texts; }

private:
    void begin(engine::CanvasItem& item, bool on_panel);
    void error_head(std::string_view heading, std::string_view error, const std::string& lede,
                    const std::string& value = {});
    void quiet_button(const RectF& r, std::string_view label, std::string_view ink);
    void right_link(double top, std::string_view label);
    void hero_card(int index, const CharacterEntry& entry, bool chosen);
    void chosen_card(const RectF& page_rect);
    void plain_card(const RectF& page_rect);
    void check_box(const RectF& r, bool on);
    void dashed(const RectF& page_rect, double dash, std::string_view colour);
    void draw_logo(const RectF& page_rect);
    std::string word(std::string_view key) const { return _texts.text(key); }

    PageInk _ink;
    HudTextSection _texts;
    const engine::Texture* _logo;
    Figure _figure;
    Vec2 _screen;
    Vec2 _corner;
};
