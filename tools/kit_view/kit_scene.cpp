/*
 * Builds a sheet of samples of the game's drawing kit, for looking at the frame painter, window
 * chrome, login page, signup form and fonts side by side. build() loads the content first and
 * stops at the first problem; then it gives each panel a clipped canvas item and fills it. The HUD
 * panels share one pen, while the two page panels make their own ink from the login theme.
 * Pictures painted in memory pass through upload(), which stores their textures in the Scene, so
 * the Scene has to stay alive as long as the canvas draws.
 */
#include "kit_scene.h"

#include <cmath>

#include "engine/image.h"
#include "presentation/bitmap_font.h"
#include "presentation/frame_painter.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/login_field.h"
#include "presentation/ui/page_ink.h"
#include "presentation/ui/signup_form.h"
#include "presentation/ui/window_chrome.h"

using engine::CanvasItem;
using engine::Color;
using engine::Image;
using engine::Rect;
using engine::RectF;
using engine::Vec2;

namespace kit_view {

// The panels tile 1280 x 960 without gaps: 560 + 720 across the top row, 480 + 480 + 320 across
// the bottom one, and 300 + 660 down. The draw functions repeat these sizes as literals, so a
// changed area has to be changed there too. The list is static, so the returned reference stays
// valid.
const std::vector<Panel>& panels() {
    static const std::vector<Panel> all = {
        {"painter", {0, 0, 560, 300}},   {"chrome", {560, 0, 720, 300}},
        {"page", {0, 300, 480, 660}},    {"signup", {480, 300, 480, 660}},
        {"type", {960, 300, 320, 660}},
    };
    return all;
}

namespace {

// A child item over a panel: its own origin at the panel's corner, clipped to it.
CanvasItem& panel_item(CanvasItem& root, std::string_view name) {
    for (const Panel& p : panels())
        if (p.name == name) {
            CanvasItem& item = root.add_child();
            item.set_position(float(p.area.x), float(p.area.y));
            // The clip is in the item's own coordinates, after the move to the panel's corner,
            // hence 0, 0 and not the area's x and y.
            item.set_clip({0, 0, float(p.area.w), float(p.area.h)});
            return item;
        }
    // A name that isn't in the list gives an item with no position or clip set, so its drawing
    // isn't confined to a panel. The names in build() must match those in panels().
    return root.add_child();
}

// Stores the texture in the scene and returns a reference to it. The list holds pointers, so later
// uploads may grow it without moving the textures, and a reference taken earlier, such as at_one
// in draw_painter(), stays good.
const engine::Texture& upload(Scene& scene, Image image) {
    scene.textures.push_back(engine::Texture::from_image(std::move(image)));
    return *scene.textures.back();
}

// A caption over a sample, in the pen's small role.
void caption(CanvasItem& item, ScreenPen& pen, double x, double y, std::string_view text) {
    pen.write(item, x, int(y), text, "small", pen.colour("text_option_off"));
}

// --- the frame painter at one detail -------------------------------------------------------

constexpr double SAMPLE_W = 120, SAMPLE_H = 88;

// Paints one layout, given in units of 120 x 88, into a picture of that size times the detail: 240
// x 176 px at detail 2. Coordinates stay the same at any detail; the painter gets the factor from
// start_frame().
Image painted_sample(const Theme& theme, double detail, const Image& portrait) {
    FramePainter p(theme);
    p.start_frame(int(std::lround(SAMPLE_W * detail)), int(std::lround(SAMPLE_H * detail)),
                  detail);
    p.gradient({0, 0, SAMPLE_W, SAMPLE_H}, p.colour_of("frame_top"), p.colour_of("frame_bottom"));
    // A grooved panel with labelled numbers.
    const RectF panel = {6, 6, 58, 36};
    p.groove(panel);
    p.gradient(panel, p.colour_of("panel_top"), p.colour_of("panel_bottom"));
    p.write_labelled(10, 10, "Cap", "1.250", 3, "label");
    p.write({10, 25}, "Level 8", p.colour_of("text_number"), "number");
    // A rounded box with an edge and a pill.
    p.rounded({72, 6, 42, 16}, p.theme_constant("radius_cell"), p.colour_of("box"),
              p.colour_of("box_edge"));
    // Centred by hand: the box runs from x 72 to 114, so its middle is 93, and half the text's
    // width is taken off to get the left edge. A text 18 wide starts at 84.
    const int w = p.text_width("Bag", "list_title");
    p.write({93.0f - w / 2.0f, 9}, "Bag", p.colour_of("text_tab_active"), "list_title");
    p.pill({72, 28, 42, 12}, p.colour_of("pill"), p.colour_of("pill_edge"));
    // Vital bars in the ramp's fill tone.
    const std::pair<std::string_view, double> bars[] = {{"life", 0.8}, {"mana", 0.45}};
    for (int i = 0; i < 2; ++i) {
        const RectF bar = {6, 48 + 8.0f * i, 58, 6};
        p.fill_rect(bar, p.colour_of("bar_outline"));
        // The fill sits 1 unit inside the outline on each side, which leaves 56 of the 58 units
        // for a full bar: life at 0.8 is 44.8 wide, mana at 0.45 is 25.2.
        p.fill_rect({bar.x + 1, bar.y + 1, float((bar.w - 2) * bars[i].second), bar.h - 2},
                    p.tone(bars[i].first, FramePainter::FILL_TONE));
    }
    p.divider({6, 64, 67});
    // Discs, a ring, a disc about a real centre, a diamond, a portrait cut to a disc.
    p.disc({76, 56}, 6, p.tone("life", FramePainter::FILL_TONE));
    p.ring({93, 56}, 7, 2, p.colour_of("gold"));
    // The real centre 93.5, 56.5 is the middle of the unit cell 93, 56 that the ring above is
    // given.
    p.disc_at({93.5f, 56.5f}, 2.5, p.colour_of("gold_light"));
    p.picture_disc({109, 56}, 6, portrait);
    p.diamond({76, 74}, 3, p.colour_of("gold_light"));
    for (int i = 0; i < 4; ++i) p.plot({86.0f + 3 * i, 74}, p.colour_of("gold"));
    // Black at alpha 110 of 255 darkens what is already painted by about 43 in 100. The word is
    // written afterwards, so it keeps its full colour.
    p.shade({6, 70, 58, 13}, {0, 0, 0, 110});
    p.write({9, 71}, "shade", p.colour_of("text_option"), "small");
    // The canvas is a member of the local painter, which the compiler would copy on return; the
    // explicit move avoids that.
    return std::move(p.canvas);
}

void draw_painter(CanvasItem& item, ScreenPen& pen, Scene& scene) {
    item.rect({0, 0, 560, 300}, pen.colour("inside"));
    const Image* portrait = scene.content.icons->texture_of("equipment");
    // When the icon is missing, a 16 x 16 picture from Image::make takes its place, so
    // picture_disc() still has something to cut.
    const Image face = portrait ? *portrait : Image::make(16, 16);
    // Both pictures come from the same function and content, so the detail is the one thing that
    // differs between them.
    const Image one = painted_sample(*scene.content.theme, 1.0, face);
    const Image two = painted_sample(*scene.content.theme, 2.0, face);
    caption(item, pen, 16, 14, "Frame painter at detail 1 and 2");
    const engine::Texture& at_one = upload(scene, one);
    item.whole_texture(at_one, {16, 36, float(one.width()), float(one.height())});
    item.whole_texture(upload(scene, two), {160, 36, float(two.width()), float(two.height())});
    // Detail 1 again, its right half magnified: each picture px shown 3 px across.
    caption(item, pen, 412, 14, "detail 1 at 3x");
    // The source begins at x 66, just left of the rounded box, and leaves out the last 4 rows. At
    // three times its size it is 144 x 252 and ends at x 556, inside the 560 px panel.
    item.texture_rect(at_one, {412, 36, 144, 252}, {66, 0, 48, 84});  // 48 x 84 picture px
}

// --- window chrome and pen primitives ------------------------------------------------------

void draw_chrome(CanvasItem& item, ScreenPen& pen, const Scene& scene) {
    item.rect({0, 0, 720, 300}, pen.colour("frame_bottom"));
    // Something under the veil, so the dimming shows.
    for (int i = 0; i < 12; ++i)
        item.rect({float(i * 60), 0, 30, 300}, pen.colour("bag"));
    const Vec2 corner = {30, 22}, size = {380, 256};
    // Comes after the stripes, since the veil can dim only what is drawn before it. The panel's
    // size is passed as the area round the window.
    WindowChrome::draw_window(item, pen, {720, 300}, corner, size, "Options");
    const char* rows[] = {"Show names over creatures", "Sound effects", "Chat on start"};
    for (int i = 0; i < 3; ++i) {
        // Rows are 28 units apart, with the divider 18 below the top of the text: the first row is
        // written at y 74 and ruled at 92, the second at 102 and 120. The middle row takes the off
        // colour, so both states show.
        const int top = pen.px(corner.y + 52 + 28 * i);
        pen.write(item, pen.px(corner.x + 30), top, rows[i], "option",
                  pen.colour(i == 1 ? "text_option_off" : "text_option"));
        pen.divider(item, corner.x + 30, corner.x + size.x - 30, corner.y + 70 + 28 * i);
    }
    pen.write(item, pen.px(corner.x + 30), pen.px(corner.y + 142), "Gold  " +
              ScreenPen::thousands(1250000), "list_name", pen.colour("text_number"));
    WindowChrome::draw_button(item, pen, pen.rect(corner.x + 30, corner.y + 206, 150, 28), "Save",
                              "pill", "pill_edge", "text_tab_active");
    WindowChrome::draw_button(item, pen, pen.rect(corner.x + 200, corner.y + 206, 150, 28),
                              "Cancel", "box", "box_edge", "text_tab");
    // Pen primitives beside the window.
    pen.panel(item, 440, 26, 250, 100);
    pen.write(item, 452, 36, "Panel and groove", "list_title", pen.colour("text_legend"));
    pen.box(item, pen.rect(452, 58, 60, 24), "well", "well_edge");
    pen.round_box(item, pen.rect(524, 58, 70, 24), "hotkey_fill", "hotkey_edge", 5);
    pen.round_box(item, pen.rect(606, 58, 70, 24), "", "gold");  // edge only
    pen.write(item, 460, 64, "F1", "key_caption", pen.colour("text_hotkey"));
    ScreenPen::diamond(item, {482, 106}, 5, pen.colour("gold_light"));
    ScreenPen::frame(item, pen.rect(500, 98, 176, 16), pen.colour("gold"), 2);
    // The same chrome at scale 1.5: lines and diamonds grow with it.
    ScreenPen big(*scene.content.theme);
    big.scale = 1.5;
    // This pen multiplies the coordinates it gets by its scale, so the places wanted in screen px
    // are divided by 1.5 first: 440 / 1.5 comes back as 440. The layout stays within the panel
    // while what the pen sizes itself grows.
    big.panel(item, 440 / 1.5, 150 / 1.5, 250 / 1.5, 124 / 1.5);
    WindowChrome::draw_button(item, big, big.rect(452 / 1.5, 232 / 1.5, 110 / 1.5, 28 / 1.5),
                              "Trade", "pill", "pill_edge", "text_tab_active");
    // write() takes its position in screen px, unlike panel() and divider(), so these numbers are
    // not divided. That is also why the texts in the window above go through pen.px() first.
    big.write(item, 452, 164, "Scale 1.5", "legend", big.colour("text_legend"));
    big.divider(item, 452 / 1.5, 676 / 1.5, 200 / 1.5);
}

// --- the page look: a login form -----------------------------------------------------------

void draw_page(CanvasItem& item, Scene& scene) {
    const Theme& theme = *scene.content.login_theme;
    const HudTextSection words = scene.content.texts->section("login");
    PageInk ink(theme);
    ink.item = &item;
    item.rect({0, 0, 480, 660}, theme.colour("bag"));
    // Bars every 24 px fill the width of 480. Each starts 37 px lower than the one before,
    // wrapping at 600: bar 16 is at 592 and bar 17 at 629 - 600 = 29. The scatter lets the veil's
    // fading be seen across the whole panel.
    for (int i = 0; i < 20; ++i)
        item.rect({float(i * 24), float((i * 37) % 600), 12, 60}, theme.colour("gold"));
    // The veil covers 0.66 of the width it is given, so 480 / 0.66, about 727, makes it end at
    // 480. It is drawn before the origin moves, so it starts at the panel's corner and not at the
    // column's.
    ink.shade({480 / 0.66f, 660});  // the veil ends at the panel's right edge
    // From here positions count from a column 24 in from the left; its width of 432 leaves the
    // same 24 on the right.
    ink.origin = {24, 0};
    ink.heading(0, 30, words.text("login_heading"));
    ink.paragraph({0, 70, 432, 44}, 20, words.text("login_lede"), "page_body", "text_page_dim");
    // Three fields for three looks: empty with a placeholder, hidden text, and readable text with
    // the mark at its end. The third argument of input() is the field that has the focus, so
    // passing &password each time draws only that one as focused.
    LoginField account, password(true), shown;
    account.set_text("");
    password.set_text("secret1");
    // The lambda is called on the spot to build a Left key press, which the password field then
    // takes as an input event.
    password.take([] {
        engine::InputEvent e;
        e.type = engine::InputType::KEY_DOWN;
        e.key = "Left";
        return e;
    }());
    shown.set_text("sven@example.org");
    ink.text(0, 124, words.text("email"), "page_caps", "text_page_faint");
    ink.input({0, 142, 432, 44}, account, &password, PageInk::mail(), "name@example.org", false);
    ink.text(0, 200, words.text("password"), "page_caps", "text_page_faint");
    ink.input({0, 218, 432, 44}, password, &password, PageInk::lock(), "", false);
    // The eye is centred on the field: 240 is 218 plus half of 44, and 412 is 20 in from the right
    // edge at 432. Its shape follows the field's hidden state.
    ink.icon(PageInk::eye(password.hidden), ink.point({412, 240}), 18, "text_page_faint",
             PageInk::STROKE);
    ink.input({0, 276, 432, 44}, shown, &password, PageInk::mail(), "", true);
    ink.button({0, 340, 432, 50}, words.text("login_cta"), "page_card_cta");
    ink.section(0, 430, 432, words.text("characters"));
    const char* heroes[] = {"Old Sven", "\u00c6rin Dalsg\u00e5rd", "M\u00fcller"};
    for (int i = 0; i < 3; ++i) {
        // The pen needs a box already turned into screen px by area(), while ink.text() takes page
        // units and converts them itself. Cards are 46 high and 56 apart, so the third ends at
        // 608, above the button at 620.
        const RectF card = ink.area({0, 450.0f + 56 * i, 432, 46});
        ink.pen.round_box(item, card, i == 0 ? "page_chosen" : "page_card",
                          i == 0 ? "gold" : "page_card_edge", ink.pen.px(6));
        ink.text(16, 460.0f + 56 * i, heroes[i], "page_card_title", "text_page_text");
        ink.text(16, 480.0f + 56 * i, words.fill("level_mark", {8 + 13 * i}), "page_hint",
                 "text_page_faint");
    }
    ink.gradient_box(ink.area({300, 620, 132, 24}), 12, theme.colour("page_cta_top"),
                     theme.colour("page_cta_bottom"), true);
    ink.centred(ink.area({300, 620, 132, 24}), words.text("create_account"), "page_nav",
                "text_page_cta");
}

// --- the signup form -----------------------------------------------------------------------

void draw_signup(CanvasItem& item, Scene& scene) {
    const Theme& theme = *scene.content.login_theme;
    const HudTextSection words = scene.content.texts->section("login");
    PageInk ink(theme);
    ink.item = &item;
    ink.pen.scale = 0.9;
    item.rect({0, 0, 480, 660}, theme.colour("page_shade"));
    // At scale 0.9 the 480 px panel is about 533 page units wide. Half of what the form leaves
    // over becomes the left margin, which centres it. The origin is in page units, so it has to be
    // worked out with the same scale as the pen's.
    ink.origin = {(480 / 0.9f - SignupForm::WIDTH) / 2, 12};
    SignupForm form;
    form.clear();
    form.email.set_text("sven@example");
    form.password.set_text("Longer1!");
    form.character_name.set_text("Sven");
    // Moves the focus on from the fields before the name. The inputs below compare themselves with
    // form.field(), so these steps decide which one is drawn as focused.
    form.next_field();
    form.next_field();  // the name has the focus
    // Picks by position, as a click would: a point 4 units inside the second sex box, then one
    // inside the third class box. The loops below read the outcome from form.sex and
    // form.vocation.
    form.choose_at({SignupForm::sex_box(1).x + 4, SignupForm::sex_box(1).y + 4});
    form.choose_at({SignupForm::class_box(2).x + 4, SignupForm::class_box(2).y + 4});

    ink.icon({PageInk::chevron()}, ink.point({6, 9}), 14, "text_page_faint", PageInk::STROKE);
    ink.text(20, 3, words.text("back"), "page_nav", "text_page_faint");
    ink.heading(0, SignupForm::HEADING_TOP, words.text("signup_heading"));
    ink.paragraph(SignupForm::LEDE, 20, words.text("signup_lede"), "page_body", "text_page_dim");
    ink.section(0, SignupForm::ACCOUNT_SECTION, SignupForm::WIDTH, words.text("account_section"));
    ink.text(0, SignupForm::EMAIL_LABEL_TOP, words.text("email"), "page_caps", "text_page_faint");
    ink.input(SignupForm::EMAIL, form.email, &form.field(), PageInk::mail(), "",
              form.email_looks_right());
    ink.text(0, SignupForm::PASSWORD_LABEL_TOP, words.text("password"), "page_caps",
             "text_page_faint");
    ink.input(SignupForm::PASSWORD, form.password, &form.field(), PageInk::lock(), "", false);
    const RectF reveal = SignupForm::REVEAL;
    ink.icon(PageInk::eye(form.password.hidden),
             ink.point({reveal.x + reveal.w / 2, reveal.y + reveal.h / 2}), 18, "text_page_faint",
             PageInk::STROKE);
    const int strength = form.strength();
    const RectF meter = SignupForm::METER;
    // Three gaps of 4 are taken off before the width is shared out, which fits four bars: a meter
    // 212 wide gives bars of 50. The gap count is a literal and has to follow METER_BARS if that
    // changes.
    const float bar = (meter.w - 3 * 4) / SignupForm::METER_BARS;
    for (int i = 0; i < SignupForm::METER_BARS; ++i)
        item.rect(ink.area({meter.x + i * (bar + 4), meter.y, bar, meter.h}),
                  theme.colour(i < strength ? "gold" : "page_meter"));
    // The text's key is built from the number, such as "strength_2", so the login section needs an
    // entry for each value strength() can return.
    ink.text(meter.x + meter.w + 10, meter.y - 4,
             words.text("strength_" + std::to_string(strength)), "page_hint", "text_page_faint");
    ink.section(0, SignupForm::HERO_SECTION, SignupForm::WIDTH, words.text("hero_section"));
    ink.text(0, SignupForm::NAME_LABEL_TOP, words.text("character_name"), "page_caps",
             "text_page_faint");
    ink.input(SignupForm::NAME, form.character_name, &form.field(), {}, "", false);
    ink.pen.round_box(item, ink.area(SignupForm::SEX), "page_well", "page_well_edge",
                      ink.pen.px(6));
    const char* sexes[] = {"male", "female"};
    // Only the chosen sex gets a box of its own; the other shows the shared well drawn before the
    // loop. The index picks both name and box, so the names must stand in the order of sex_box().
    for (int i = 0; i < 2; ++i) {
        const RectF box = ink.area(SignupForm::sex_box(i));
        if (form.sex == sexes[i]) ink.pen.round_box(item, box, "page_chosen", "gold", ink.pen.px(4));
        ink.centred(box, words.text(sexes[i]), "page_choice",
                    form.sex == sexes[i] ? "text_page_text" : "text_page_faint");
    }
    // Each word serves three times: compared with form.vocation, as the key of the class's name
    // and, with "_note" added, as the key of its description. A renamed one breaks the highlight
    // and both texts.
    const char* classes[] = {"knight", "paladin", "sorcerer", "druid"};
    for (int i = 0; i < 4; ++i) {
        const bool chosen = form.vocation == classes[i];
        const RectF page_box = SignupForm::class_box(i);
        ink.pen.round_box(item, ink.area(page_box), chosen ? "page_chosen" : "page_class",
                          chosen ? "gold" : "page_card_edge", ink.pen.px(6));
        ink.centred(ink.area({page_box.x, page_box.y + 14, page_box.w, 20}), words.text(classes[i]),
                    "page_choice", chosen ? "text_page_text" : "text_page_dim");
        ink.paragraph({page_box.x + 8, page_box.y + 44, page_box.w - 16, 60}, 15,
                      words.text(std::string(classes[i]) + "_note"), "page_class_note",
                      "text_page_faint");
    }
    ink.button(SignupForm::CREATE, words.text("create_cta"), "page_card_cta");
    ink.text(0, SignupForm::FOOT_TOP, words.text("have_account"), "page_foot", "text_page_faint");
    ink.text(SignupForm::FOOT_LINK.x + 10, SignupForm::FOOT_TOP, words.text("log_in"), "page_nav",
             "text_page_ok");
}

// --- pen texts, icons and the names font ---------------------------------------------------

void draw_type(CanvasItem& item, ScreenPen& pen, Scene& scene) {
    item.rect({0, 0, 320, 660}, pen.colour("inside"));
    pen.panel(item, 12, 12, 296, 636);
    const std::pair<std::string_view, std::string_view> roles[] = {
        {"legend", "text_legend"},     {"list_title", "text_tab_active"},
        {"list_name", "text_name"},    {"label", "text_option"},
        {"option", "text_option_off"}, {"chat", "text_chat_speech"},
        {"name", "text_name"},         {"number", "text_number"},
        {"window_title", "text_name"}, {"small", "text_option_off"},
    };
    int top = 22;
    for (const auto& [role, ink] : roles) {
        pen.write(item, 22, top, std::string(role) + ": Gold \u00c6 \u00e9 42", role,
                  pen.colour(ink));
        // Steps by the role's own capital height plus 10, so large and small fonts keep the same
        // gap.
        top += pen.cap_height(role) + 10;
    }
    // Every HUD icon, each picture px 2 screen px.
    top += 4;
    caption(item, pen, 22, top, "HUD icons at 2x");
    top += 16;
    static const char* names[] = {"bag",     "equipment", "combat",  "skills", "spells",
                                  "quests",  "floor_up",  "floor_down", "globo", "mais",
                                  "menos",   "centrar",   "opcoes",  "sair",   "loot",
                                  "attack",  "battle"};
    int x = 22, y = top;
    for (const char* name : names) {
        const Image* picture = scene.content.icons->texture_of(name);
        // An icon the content lacks is skipped before x moves on, so it leaves no hole in the
        // grid.
        if (!picture) continue;
        pen.round_box(item, {float(x - 2), float(y - 2), 36, 36}, "well", "well_edge", 4);
        item.whole_texture(upload(scene, *picture), {float(x), float(y), 32, 32});
        x += 44;
        // Places run 22, 66, 110, 154, 198, 242; the next, 286, is past 280 and wraps, so a row
        // holds six. With the 17 names found, the third row has five and y still points at it,
        // which is why 48 is added after the loop.
        if (x > 280) {
            x = 22;
            y += 44;
        }
    }
    // The names font, stamped as the world's name pictures are, at 1x and 2x.
    y += 48;
    caption(item, pen, 22, y, "Names font at 1x and 2x");
    y += 16;
    const BitmapFont& font = scene.content.font;
    const char* heroes[] = {"Old Sven", "\u00c6rin Dalsg\u00e5rd", "M\u00fcller \u00d1and\u00fa",
                            "Dragon Lord"};
    const Color inks[] = {{240, 240, 240, 255}, {90, 200, 90, 255}, {230, 200, 90, 255},
                          {230, 80, 70, 255}};
    for (int i = 0; i < 4; ++i) {
        // Characters the font has no picture for are taken out first, so the width measured next
        // and the stamps use the same text.
        const std::string text = font.without_missing(heroes[i]);
        // Two px more each way leave room for a 1 px outline on all sides of the name.
        Image picture = Image::make(font.width(text) + 2, font.height + 2);
        for (int dy = 0; dy <= 2; ++dy)  // the dark outline under the name
            for (int dx = 0; dx <= 2; ++dx) font.stamp(picture, dx, dy, text, {0, 0, 0, 255});
        // Stamped last and at the middle of the nine black copies, so the colour covers the centre
        // one and the others stay visible as a rim.
        font.stamp(picture, 1, 1, text, inks[i]);
        // The size is read before the picture is moved into upload(), as it can't be relied on
        // afterwards.
        const float w = float(picture.width()), h = float(picture.height());
        const engine::Texture& texture = upload(scene, std::move(picture));
        item.whole_texture(texture, {22, float(y), w, h});
        item.whole_texture(texture, {130, float(y), 2 * w, 2 * h});
        y += int(2 * h) + 6;
    }
}

}  // namespace

// Returns the first problem found, or an empty text when the sheet is built. Loading comes before
// any drawing, so on a problem the canvas is left untouched.
std::string build(engine::Canvas& canvas, const engine::Paths& paths, Scene& scene) {
    for (ContentPart::Stage stage : {ContentPart::Stage::HUD, ContentPart::Stage::TABS}) {
        const std::string problem = scene.content.load(paths, stage);
        if (!problem.empty()) return problem;
    }
    // The names font keeps its own problem text, which is checked separately from what load()
    // returns.
    if (!scene.content.font.problem.empty()) return scene.content.font.problem;
    canvas.clear_color = {0, 0, 0, 255};
    CanvasItem& root = canvas.root();
    // Made only after both stages have loaded, because it dereferences the theme.
    ScreenPen pen(*scene.content.theme);
    draw_painter(panel_item(root, "painter"), pen, scene);
    draw_chrome(panel_item(root, "chrome"), pen, scene);
    draw_page(panel_item(root, "page"), scene);
    draw_signup(panel_item(root, "signup"), scene);
    draw_type(panel_item(root, "type"), pen, scene);
    return {};
}

}  // namespace kit_view
