/*
 * Paints the launcher's page and turns presses into actions, following the stage of the
 * LauncherUpdate it owns. setup() has to run before paint() draws anything. frame() drives the
 * update and measures the download speed, which the status texts use. paint() works in page units
 * through the shared `_ink` and also records where the site tab lies, which hit() needs later.
 * press() and enter() both end in play(), which checks again after a failure or starts the game
 * when ready.
 */
#include "presentation/ui/launcher/launcher_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/os.h"
#include "engine/text.h"

using engine::Color;
using engine::RectF;
using engine::Vec2;
using Stage = LauncherUpdate::Stage;
using Problem = LauncherUpdate::Problem;

namespace {

// The right and lower edges are outside, so two boxes that touch never both claim a point.
bool inside(const RectF& r, Vec2 p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h;
}

Color faded(Color c, double opacity) {
    // Scales the colour's own alpha; the clamp keeps the result within a byte. Alpha 255 at 0.92
    // becomes 235.
    c.a = uint8_t(std::lround(c.a * std::clamp(opacity, 0.0, 1.0)));
    return c;
}

}  // namespace

LauncherScreen::LauncherScreen(engine::Clock& clock) : update(clock), _clock(clock) {
    // The callback keeps `this`, so the screen must stay where it was built while the signal can
    // fire.
    update.changed.connect([this] { on_changed(); });
}

void LauncherScreen::setup(const Theme& theme, HudTextSection texts, std::string home,
                           Calls calls) {
    _ink = std::make_unique<PageInk>(theme);
    _texts = std::move(texts);
    _home = std::move(home);
    _calls = std::move(calls);
    _dirty = true;
}

// Outside a fetch the speed is forgotten and the sample restarts from now, so the next fetch is
// not measured across the idle time before it. During a fetch the sample is left alone, as frame()
// is still measuring from it.
void LauncherScreen::on_changed() {
    _dirty = true;
    if (update.stage() != Stage::FETCHING) {
        _speed = 0;
        _sample_msec = _clock.now_msec();
        _sample_done = update.done();
    }
}

void LauncherScreen::frame() {
    update.update();
    if (update.stage() != Stage::FETCHING) return;
    const int64_t now = _clock.now_msec();
    const int64_t since = now - _sample_msec;
    // Bytes are gathered over a longer span before measuring, since single frames would give a
    // jumpy speed.
    if (since < SPEED_EVERY_MSEC) return;
    // Bytes per second from a time in milliseconds: 500000 bytes in 250 ms are 2000000 a second.
    const double measure = double(update.done() - _sample_done) * 1000.0 / double(since);
    // A running average: zero means not measured yet and takes the first measure whole, later ones
    // pull the speed part of the way. With a weight of 0.25, for instance, 1000 and a measure of
    // 2000 would give 1250.
    _speed = _speed == 0 ? measure : _speed + SPEED_WEIGHT * (measure - _speed);
    _sample_msec = now;
    _sample_done = update.done();
}

// --- texts ---------------------------------------------------------------------------------

std::string LauncherScreen::version() const {
    // The manifest's version wins, so during an update the page names the version being fetched;
    // without a manifest it is the installed one, or empty when there are no files to ask.
    if (update.manifest()) return update.manifest()->version;
    return update.files() ? update.files()->installed_version() : "";
}

std::string LauncherScreen::megabytes(double bytes) const {
    return engine::Text::format("%.1f", bytes / BYTES_PER_MB);
}

// Gives a key of the texts, not the words shown. paint_status() and pointing() compare it with
// "busy", so a changed key must change there too.
std::string LauncherScreen::button_label() const {
    switch (update.stage()) {
        case Stage::READY:
            return "play";
        case Stage::FAILED:
            return "retry";
        default:
            return "busy";
    }
}

std::string LauncherScreen::count_text() const {
    if (update.stage() == Stage::READY) return _texts.fill("client", {version()});
    if (update.stage() != Stage::FETCHING) return "";
    std::string count = _texts.fill(
        "fetched", {megabytes(double(update.done())), megabytes(double(update.total()))});
    // The speed is added only once there is a measure.
    if (_speed > 0) count += _texts.fill("speed", {megabytes(std::floor(_speed))});
    return count;
}

std::string LauncherScreen::time_left() const {
    return time_left_for(update.total() - update.done(), _speed);
}

// An unknown speed gives an empty text, which paint_status() leaves out. Seconds and minutes are
// both rounded up: 119.2 seconds count as 120 and show as 2 minutes, and 121 seconds already show
// as 3.
std::string LauncherScreen::time_left_for(int64_t bytes_left, double speed) const {
    if (speed <= 0) return "";
    const int64_t seconds = int64_t(std::ceil(double(bytes_left) / speed));
    if (seconds < 120) return _texts.fill("seconds_left", {seconds});
    return _texts.fill("minutes_left", {(seconds + SECONDS_IN_MINUTE - 1) / SECONDS_IN_MINUTE});
}

// Reads month and day at fixed places, as in YYYY-MM-DD. There must be digits there, since
// std::stoi throws without them and substr() throws on a text too short. Month 3 takes the third
// name of the list; a month beyond the list leaves the name empty.
std::string LauncherScreen::day_text(const std::string& date) const {
    const int month = std::stoi(date.substr(5, 2));
    const int day = std::stoi(date.substr(8, 2));
    const std::vector<std::string> months = _texts.list("months");
    const std::string name =
        month >= 1 && size_t(month) <= months.size() ? months[size_t(month - 1)] : "";
    return engine::Text::format("%d %s", day, name);
}

// --- painting ------------------------------------------------------------------------------

void LauncherScreen::paint(engine::CanvasItem& item, double width) {
    if (!_ink) return;
    _dirty = false;
    item.clear();
    PageInk& ink = *_ink;
    // The item is lent to the ink for this one painting and taken back at the end, so no pointer
    // to it is kept between calls. The painting helpers below rely on it being set.
    ink.item = &item;
    ink.origin = {0, 0};
    // The scale comes from the width alone; the height follows in proportion.
    ink.pen.scale = width / PAGE_WIDTH;
    const double height = PAGE_HEIGHT;

    // The background picture covering the page (else the flat page colour), and its two
    // shades: from the left and from the foot.
    const RectF page = ink.area({0, 0, float(PAGE_WIDTH), float(height)});
    if (_background && _background->width() > 0 && _background->height() > 0) {
        // The larger ratio covers the page in both directions and the excess falls outside. A 1600
        // by 900 picture on a 900 by 600 page is scaled by 2/3 to about 1067 by 600, leaving 167
        // px of width over.
        const double k = std::max(page.w / _background->width(), page.h / _background->height());
        const double w = std::ceil(_background->width() * k),
                     h = std::ceil(_background->height() * k);
        // `page.w - w` is zero or negative, so the focus decides which part is cut: 0 keeps the
        // left edge in view, 1 the right, and the same goes for top and bottom.
        const float x = page.x + float(std::round((page.w - w) * BACKGROUND_FOCUS.x));
        const float y = page.y + float(std::round((page.h - h) * BACKGROUND_FOCUS.y));
        item.whole_texture(*_background, {x, y, float(w), float(h)}, {255, 255, 255, 255},
                           engine::TextureFilter::LINEAR);
    } else {
        item.rect(page, ink.pen.colour("page_body"));
    }
    const Color shade = ink.pen.colour("page_shade");
    // Each stop is a share of the page's width or height and the shade's opacity there; three
    // stops make two bands, hence the two rounds of the loop. The foot's shares count upwards from
    // the lower edge.
    const struct {
        double at, opacity;
    } left[] = {{0, 0.92}, {0.30, 0.75}, {0.55, 0}}, foot[] = {{0, 0.98}, {0.17, 0.9}, {0.40, 0}};
    for (int i = 0; i < 2; ++i) {
        const RectF band =
            ink.area({float(left[i].at * PAGE_WIDTH), 0,
                      float((left[i + 1].at - left[i].at) * PAGE_WIDTH), float(height)});
        const Vec2 pts[4] = {{band.x, band.y},
                             {band.x + band.w, band.y},
                             {band.x + band.w, band.y + band.h},
                             {band.x, band.y + band.h}};
        const Color a = faded(shade, left[i].opacity), b = faded(shade, left[i + 1].opacity);
        // Colours go with the corners in the order of `pts`: left, right, right, left, so the
        // shade changes across the band. For the foot the upper two corners come first.
        const Color cs[4] = {a, b, b, a};
        item.polygon(pts, cs);
        const RectF rise = ink.area({0, float(height * (1 - foot[i + 1].at)), float(PAGE_WIDTH),
                                     float(height * (foot[i + 1].at - foot[i].at))});
        const Vec2 qs[4] = {{rise.x, rise.y},
                            {rise.x + rise.w, rise.y},
                            {rise.x + rise.w, rise.y + rise.h},
                            {rise.x, rise.y + rise.h}};
        const Color lo = faded(shade, foot[i].opacity), hi = faded(shade, foot[i + 1].opacity);
        const Color ds[4] = {hi, hi, lo, lo};
        item.polygon(qs, ds);
    }

    // Comes after the shades so that they do not darken the controls.
    paint_controls();
    const std::string shown = version();
    if (!shown.empty()) {
        const std::string v = _texts.fill("client", {shown});
        // The text is drawn from its left end, so its width is taken off to make it end at
        // VERSION_RIGHT.
        ink.text(VERSION_RIGHT - ink.width(v, "page_caps"), VERSION_TOP, v, "page_caps",
                 "text_page_faint");
    }
    paint_notes();
    paint_status();
    ink.item = nullptr;
}

// Draws the window buttons, the logo and the two tabs. It needs `ink.item`, so it may run only
// inside paint().
void LauncherScreen::paint_controls() {
    PageInk& ink = *_ink;
    engine::CanvasItem& item = *ink.item;
    const Color dim = ink.pen.colour("text_page_dim");
    // Never thinner than one px, so the strokes stay visible on a small window.
    const float stroke = float(std::max(1, ink.pen.px(2)));
    const double half = 7;
    const Vec2 c{float(CLOSE.x + CLOSE.w / 2), float(CLOSE.y + CLOSE.h / 2)};
    const Vec2 a1[2] = {ink.point({float(c.x - half), float(c.y - half)}),
                        ink.point({float(c.x + half), float(c.y + half)})};
    const Vec2 a2[2] = {ink.point({float(c.x - half), float(c.y + half)}),
                        ink.point({float(c.x + half), float(c.y - half)})};
    item.polyline(a1, dim, stroke);
    item.polyline(a2, dim, stroke);
    const Vec2 m{float(MINIMISE.x + MINIMISE.w / 2), float(MINIMISE.y + MINIMISE.h / 2)};
    const Vec2 bar[2] = {ink.point({float(m.x - half), m.y}), ink.point({float(m.x + half), m.y})};
    item.polyline(bar, dim, stroke);

    const RectF plate = ink.area(LOGO);
    if (_logo) {
        // Fitted into its box, keeping its shape.
        const double fit =
            std::min(double(plate.w) / _logo->width(), double(plate.h) / _logo->height());
        // The smaller ratio lets both sides fit: a 400 by 100 logo in a 200 by 60 box is scaled by
        // 0.5 to 200 by 50. It keeps to the left and is centred in height, here 5 px down.
        const float w = float(_logo->width() * fit), h = float(_logo->height() * fit);
        item.whole_texture(*_logo, {plate.x, plate.y + (plate.h - h) / 2, w, h},
                           {255, 255, 255, 255}, engine::TextureFilter::LINEAR);
    } else {
        // The game's name in gold on a framed plate.
        ink.gradient_box(plate, ink.pen.px(10), ink.pen.colour("page_button"),
                         ink.pen.colour("page_well"));
        item.rounded_box(plate, float(ink.pen.px(10)), Color{}, ink.pen.colour("page_gold_ring"),
                         float(ink.pen.line_width()));
        ink.centred(plate, engine::Os::app_display_name(), "page_heading", "gold_light");
    }

    const std::string first = _texts.text("play_tab");
    const std::string site = _texts.text("site_tab");
    ink.text(NAV_LEFT, NAV_TOP, first, "page_nav", "gold_light");
    const double first_width = ink.width(first, "page_nav");
    item.rect(ink.area({float(NAV_LEFT), 81, float(first_width), 2}), ink.pen.colour("gold"));
    // The second tab starts after the measured first one, so its place depends on the words and
    // font. It is stored for hit(), and a press finds the tab only where the last painting put it.
    _site_tab_left = NAV_LEFT + first_width + NAV_GAP;
    _site_tab_width = ink.width(site, "page_nav");
    ink.text(_site_tab_left, NAV_TOP, site, "page_nav", "text_page_dim");
}

// Paints the release notes as cards from the top down and counts those that fit. Gives the page
// height where a next card would start, or 0 when there are no notes.
double LauncherScreen::paint_notes() {
    _notes_drawn = 0;
    if (!update.manifest() || update.manifest()->notes.empty()) return 0;
    PageInk& ink = *_ink;
    engine::CanvasItem& item = *ink.item;
    const std::string heading = _texts.text("whats_new");
    ink.text(MARGIN, 150, heading, "page_section", "gold");
    const double rule_left = MARGIN + ink.width(heading, "page_section") + 10;
    // Cap heights come in screen px and the layout here is in page units, hence the division by
    // the scale.
    const double caps = ink.pen.cap_height("page_section") / ink.pen.scale;
    // A heading that reaches the column's end leaves no room for the rule, whose width would
    // become zero or negative.
    if (rule_left < 374) {
        const RectF rule =
            ink.area({float(rule_left), float(150 + caps / 2), float(374 - rule_left), 1});
        const Color gold = ink.pen.colour("gold");
        ink.gradient_box(rule, 0, faded(gold, 0.5), faded(gold, 0), true);
    }
    const double foot_caps = ink.pen.cap_height("page_foot") / ink.pen.scale;
    double top = NOTES_TOP;
    for (const LauncherManifest::Note& note : update.manifest()->notes) {
        // The 28 units taken off are the padding of 14 on both sides of the card, matching the
        // text's left edge below.
        const std::vector<std::string> lines =
            ink.lines_of(note.text, "page_foot", NOTE_WIDTH - 28);
        // 57 units down to the first line, 19.5 for each further one, then the last line's
        // capitals and a margin of 15. Three lines with capitals of 9 give 57 + 39 + 9 + 15 = 120.
        // An empty text counts as one line, which also keeps the unsigned subtraction from
        // wrapping.
        const double h = 57 + 19.5 * double(std::max<size_t>(lines.size(), 1) - 1) + foot_caps + 15;
        // Stops at the first card that does not fit instead of trying later ones, so a shorter
        // note never appears in place of one listed before it.
        if (top + h > NOTES_BOTTOM) break;
        const RectF card = ink.area({float(MARGIN), float(top), float(NOTE_WIDTH), float(h)});
        item.rounded_box(card, float(ink.pen.px(8)), ink.pen.colour("page_note"),
                         ink.pen.colour("page_card_edge"), float(ink.pen.line_width()));
        const double x = MARGIN + 14;
        ink.text(x, top + 14, _texts.fill("note_when", {day_text(note.date), note.version}),
                 "page_caps", "text_page_faint");
        ink.text(x, top + 32, note.title, "page_note_title", "text_page_text");
        for (size_t i = 0; i < lines.size(); ++i)
            ink.text(x, top + 57 + 19.5 * double(i), lines[i], "page_foot", "text_page_dim");
        ++_notes_drawn;
        top += h + 14;
    }
    return top;
}

// First gathers the words, colours and progress for the stage, then paints them in one place, so a
// new stage needs only its own case. Stages that set no progress show an empty track.
void LauncherScreen::paint_status() {
    PageInk& ink = *_ink;
    engine::CanvasItem& item = *ink.item;
    std::string status;
    std::string status_ink = "text_page_text";
    std::string tail;                                       // the version after "updating"
    std::vector<std::pair<std::string, std::string>> subs;  // text, ink
    double progress = 0;
    const std::string faint = "text_page_faint";
    switch (update.stage()) {
        case Stage::CHECKING:
            status = _texts.text("checking");
            break;
        case Stage::FETCHING: {
            if (update.checking_files()) {
                status = _texts.text("checking_files");
            } else {
                status = _texts.text("updating");
                if (update.manifest()) tail = update.manifest()->version;
            }
            // With nothing to fetch the total is zero; the bar then shows full instead of dividing
            // by it.
            progress = update.total() == 0 ? 1 : double(update.done()) / double(update.total());
            const std::string left = time_left();
            // No estimate exists until a speed is measured, so the line is left out rather than
            // shown empty.
            if (!left.empty()) subs.push_back({left, faint});
            subs.push_back({_texts.text("checked_first"), faint});
            break;
        }
        case Stage::READY:
            status = _texts.text("ready");
            progress = 1;
            if (update.offline()) {
                subs.push_back({_texts.text("offline"), faint});
            } else {
                subs.push_back({_texts.text("up_to_date"), "text_page_ok"});
                subs.push_back({_texts.text("by_themselves"), faint});
            }
            break;
        case Stage::FAILED: {
            const Problem p = update.problem();
            // Problems without a text of their own fall through to "no_site".
            status = _texts.text(p == Problem::NO_FILE    ? "no_file"
                                 : p == Problem::CORRUPT  ? "corrupt"
                                 : p == Problem::DISK     ? "disk"
                                 : p == Problem::NO_START ? "no_start"
                                                          : "no_site");
            status_ink = "text_page_error";
            subs.push_back({_texts.text(p == Problem::DISK ? "free_space" : "try_again"), faint});
            break;
        }
    }
    ink.text(MARGIN, STATUS_TOP, status, "page_status", status_ink);
    // The version starts exactly where the status text ends, in another colour; no gap is added
    // here.
    if (!tail.empty())
        ink.text(MARGIN + ink.width(status, "page_status"), STATUS_TOP, tail, "page_status",
                 "gold_light");
    const std::string count = count_text();
    if (!count.empty()) {
        // Sets the smaller count on the same foot line as the status: with capitals 20 and 12
        // units high it starts 8 units lower.
        const double bottom = STATUS_TOP + ink.pen.cap_height("page_status") / ink.pen.scale;
        const double top = bottom - ink.pen.cap_height("page_count") / ink.pen.scale;
        ink.text(STATUS_RIGHT - ink.width(count, "page_count"), top, count, "page_count",
                 "text_page_dim");
    }
    // The bar: a track, and a fill at least as wide as the bar is high.
    const RectF track = ink.area(BAR);
    item.rounded_box(track, track.h / 2, ink.pen.colour("page_bar"),
                     ink.pen.colour("page_field_edge"), float(ink.pen.line_width()));
    if (progress > 0) {
        RectF fill = track;
        // The clamp keeps the fill inside its track even if more is done than the total said. On a
        // track 400 wide and 10 high, 1 percent would be 4 px and is raised to 10, enough for the
        // round ends.
        fill.w = std::max(track.h, float(track.w * std::clamp(progress, 0.0, 1.0)));
        ink.gradient_box(fill, fill.h / 2, ink.pen.colour("page_cta_bottom"),
                         ink.pen.colour("gold_light"), true);
    }
    double x = MARGIN;
    for (const auto& [text, colour] : subs) {
        // Skipped before `x` moves on, so a missing text leaves no double gap.
        if (text.empty()) continue;
        ink.text(x, SUB_TOP, text, "page_note", colour);
        x += ink.width(text, "page_note") + SUB_GAP;
    }
    const std::string label = button_label();
    // While busy the place holds a flat, dim box instead of a button, matching play(), which does
    // nothing then.
    if (label == "busy") {
        const RectF r = ink.area(PLAY);
        item.rounded_box(r, float(ink.pen.px(8)), ink.pen.colour("page_off"),
                         ink.pen.colour("page_field_edge"), float(ink.pen.line_width()));
        ink.centred(r, _texts.text(label), "page_play", "text_page_faint");
    } else {
        ink.button(PLAY, _texts.text(label), "page_play", 8);
    }
}

// --- input ---------------------------------------------------------------------------------

LauncherScreen::Hit LauncherScreen::hit(Vec2 p) const {
    // The point is in page units, like the boxes, not in window px. Buttons are tested before the
    // title bar, so one lying within that strip gets its own press.
    if (inside(CLOSE, p)) return Hit::CLOSE;
    if (inside(MINIMISE, p)) return Hit::MINIMISE;
    if (inside({float(_site_tab_left), 53, float(_site_tab_width), 41}, p)) return Hit::SITE_TAB;
    if (inside(PLAY, p)) return Hit::PLAY;
    if (p.y < TITLE_BAR) return Hit::TITLE_BAR;
    return Hit::NOTHING;
}

// Tells whether the point is over something that can be pressed now; the play button does not
// count while busy, nor does the title bar.
bool LauncherScreen::pointing(Vec2 p) const {
    const Hit h = hit(p);
    return h == Hit::CLOSE || h == Hit::MINIMISE || h == Hit::SITE_TAB ||
           (h == Hit::PLAY && button_label() != "busy");
}

// True only for a press on the title bar, which is left to the caller; the other hits are dealt
// with here. The calls are optional, and an unset one is skipped.
bool LauncherScreen::press(Vec2 p) {
    switch (hit(p)) {
        case Hit::CLOSE:
            if (_calls.quit) _calls.quit(0);
            return false;
        case Hit::MINIMISE:
            if (_calls.minimise) _calls.minimise();
            return false;
        case Hit::SITE_TAB:
            // Without a home page there is nothing to open, so the press is logged instead of
            // calling open_page with an empty address.
            if (_home.empty())
                engine::Log::error(
                    "Launcher: the site has no page to open ([site] home of the server "
                    "configuration is empty)");
            else if (_calls.open_page)
                _calls.open_page(_home);
            return false;
        case Hit::PLAY:
            play();
            return false;
        case Hit::TITLE_BAR:
            return true;
        default:
            return false;
    }
}

void LauncherScreen::enter() {
    // Takes the same path as the button, so it also does nothing while the update is busy.
    play();
}

void LauncherScreen::play() {
    if (update.stage() == Stage::FAILED) {
        // After a failure the button means retry, so the update starts over with its check and no
        // game is started by this press.
        update.check();
        return;
    }
    if (update.stage() != Stage::READY) return;
    const std::string engine_path = update.playable();
    // An empty path means there is nothing to start; the launcher then stays open.
    if (engine_path.empty() || !_calls.start_game) return;
    // Quits only after the start reported success, so a failed start leaves the launcher on the
    // screen.
    if (_calls.start_game(engine_path) && _calls.quit) _calls.quit(0);
}
