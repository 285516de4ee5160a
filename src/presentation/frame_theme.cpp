/*
 * Turns a parsed theme file into a Theme, the store of named colours, whole-number constants and
 * fonts, and refuses it with a logged reason when something is wrong. The build runs in a fixed
 * order: section shapes, colours, ramps, constants, fonts, then the contrast and name checks,
 * which look the finished entries up again and so must come last. Text sections gain prefixes such
 * as "text_" or "radius_" on the way in, and readers ask for the prefixed name. The login copy and
 * the phone zoom start from a theme already built and read the file again for their own section.
 */
#include "presentation/frame_theme.h"

#include <cmath>
#include <optional>

#include "engine/log.h"
#include "engine/text.h"

using engine::Color;
using engine::Json;

namespace {

// The default required names for build, spelled as the store holds them, prefix included:
// "text_tab" comes from "tab" under "text", and "life_3" can come from the fourth tone of a ramp
// "life". Adding a name here makes build refuse a theme that lacks it.
constexpr std::string_view KIT_COLOUR_NAMES[] = {
    // the painter's primitives and frame pieces
    "groove_gold", "groove_dark", "groove_light", "panel_top", "panel_bottom", "divider_dark",
    "divider_light", "frame_top", "frame_bottom", "gold", "gold_light", "box", "box_edge", "tab",
    "tab_edge", "tab_active", "tab_active_edge", "well", "well_edge", "bag", "bag_edge",
    "bag_active", "pill", "pill_edge", "hotkey_fill", "hotkey_edge", "input", "input_edge",
    "status_box", "status_divider", "bar_outline", "chat", "inside", "bar",
    // the ramp tones the frame pieces take: the vital bars' fills and edges
    "empty_0", "empty_1", "life_0", "life_3", "mana_0", "mana_3", "barrier_3",
    // texts the kit writes itself
    "text_name", "text_tab", "text_tab_active", "text_option", "text_option_off", "text_number",
    "text_hotkey", "text_vital", "text_shadow", "text_legend",
    // the page look
    "page_cta_top", "page_cta_bottom", "page_cta_edge", "text_page_cta", "page_shade",
    "page_rule", "text_page_text", "text_page_section", "page_focus", "page_field",
    "page_field_edge", "page_ok_edge", "text_page_faint", "text_page_ok",
};

constexpr std::string_view KIT_FONT_NAMES[] = {
    "menu",         "list",         "legend",     "list_title", "list_name",  "label",
    "window_note",  "window_hint",  "page_heading", "page_section", "page_input", "option",
    "chat",         "small",        "number",     "count",      "name",       "value",
    "key_caption",
};

// These carry the prefixes build adds: "radius_panel" is "panel" under "radii", and "world_edge"
// is "edge" under "world". A changed prefix there has to be changed here too.
constexpr std::string_view KIT_CONSTANT_NAMES[] = {
    "radius_panel", "radius_tab", "radius_cell", "world_edge", "world_diamond",
    "minimap_rim_gold", "minimap_rim_gap", "minimap_rim_edge",
};

// What Theme::colour gives for a missing name. The full alpha matters: a missing colour still
// draws, as black, instead of vanishing.
constexpr Color BLACK = {0, 0, 0, 255};

// Gives 0 to 15, or -1 for a character that is no hex digit, so the caller can test for a negative
// result before it combines two digits.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 2.9 gives 2 and -2.9 gives -2. The limits come before the cast because converting a double that
// does not fit an int is undefined; infinities and NaN become 0.
int whole(const Json& value) {  // JSON numbers cut toward zero, held in an int
    const double v = value.as_real();
    if (!std::isfinite(v)) return 0;
    if (v > 1e9) return 1000000000;
    if (v < -1e9) return -1000000000;
    return int(std::trunc(v));
}

// 2.5 gives 3 and -2.5 gives -3. It is used for the scaled font figures, where cutting would lose
// a unit whenever a product such as size * 10 lands just under a whole number.
int rounded(double v) {  // halves away from zero, held in an int
    if (!std::isfinite(v)) return 0;
    if (v > 1e9) return 1000000000;
    if (v < -1e9) return -1000000000;
    return int(std::round(v));
}

// Relative luminance as WCAG defines it: each channel is first taken out of the sRGB curve, then
// weighted by how bright the eye finds it. The weights add up to 1, so black gives 0 and white
// gives 1. Alpha is ignored.
double luminance(Color c) {
    auto linear = [](uint8_t channel) {
        const double v = channel / 255.0;
        return v < 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

// Sets the colours of one object of the file; false (logged) when one is not a colour text.
bool read_colours(const Json& table, std::string_view prefix, std::string_view theme_name,
                  std::string_view key, Theme& theme) {
    // Stops at the first bad entry, and the colours set before it stay in the theme. Callers must
    // therefore drop the theme on false, as build and for_login do.
    for (const Json::Member& member : table.members()) {
        Color colour;
        if (!FrameTheme::parse_colour(member.second.as_string(), colour)) {
            engine::Log::error(engine::Text::format(
                "Frame theme %s: \"%s\".\"%s\" is not a colour (#rrggbb or #rrggbbaa)", theme_name,
                key, member.first));
            return false;
        }
        theme.set_colour(std::string(prefix) + member.first, colour);
    }
    return true;
}

// An absent section passes, but one present with another type, a JSON null included, is refused.
// Build runs this over its sections before it walks their members.
bool is_object_or_absent(const Json& material, std::string_view key, std::string_view theme_name) {
    const Json* value = material.find(key);
    if (!value || value->is_object()) return true;
    engine::Log::error(
        engine::Text::format("Frame theme %s: \"%s\" must be an object", theme_name, key));
    return false;
}

}  // namespace

// The spans view arrays with static storage, so the Names that kit_names hands out can be copied
// and kept without owning anything.
const std::span<const std::string_view> FrameTheme::KIT_COLOURS = KIT_COLOUR_NAMES;
const std::span<const std::string_view> FrameTheme::KIT_FONTS = KIT_FONT_NAMES;
const std::span<const std::string_view> FrameTheme::KIT_CONSTANTS = KIT_CONSTANT_NAMES;

// --- ThemeFont and Theme ---------------------------------------------------------------------

engine::FontStyle ThemeFont::style(float size_px) const {
    engine::FontStyle s;
    s.size = size_px;
    // A weight of 0 or less means the file's own default, and 400, the usual regular weight,
    // stands in when there is no font. The word gap is not part of the style; whoever measures or
    // draws passes it separately.
    s.weight = weight > 0 ? weight : (font ? font->default_weight() : 400.0f);
    return s;
}

// The maps compare with std::less<>, so a string_view is looked up without building a std::string.
// A miss adds nothing, so has_colour still tells a missing name from one that is really black.
Color Theme::colour(std::string_view colour_name) const {
    auto it = _colours.find(colour_name);
    return it == _colours.end() ? BLACK : it->second;
}

int Theme::constant(std::string_view constant_name) const {
    auto it = _constants.find(constant_name);
    return it == _constants.end() ? 0 : it->second;
}

// The reference points into the map or at _fallback, so it lives no longer than the theme. A later
// set_font for the same role changes what it shows.
const ThemeFont& Theme::font(std::string_view role) const {
    auto it = _fonts.find(role);
    return it == _fonts.end() ? _fallback : it->second;
}

bool Theme::has_colour(std::string_view colour_name) const {
    return _colours.find(colour_name) != _colours.end();
}
bool Theme::has_constant(std::string_view constant_name) const {
    return _constants.find(constant_name) != _constants.end();
}
bool Theme::has_font(std::string_view role) const { return _fonts.find(role) != _fonts.end(); }

// Overwrites an existing entry, which is how the login colours replace the ones copied from the
// base theme.
void Theme::set_colour(std::string_view colour_name, Color colour) {
    _colours[std::string(colour_name)] = colour;
}
void Theme::set_constant(std::string_view constant_name, int value) {
    _constants[std::string(constant_name)] = value;
}
void Theme::set_font(std::string_view role, const ThemeFont& font) {
    _fonts[std::string(role)] = font;
}

engine::Font* Theme::keep_font_file(const std::string& path, std::unique_ptr<engine::Font> font) {
    // The raw pointer is taken before the move empties the unique_ptr. It stays valid while _files
    // grows, since only the shared_ptr objects move, not the font. The fallback has weight and gap
    // 0, so it draws with the file's defaults.
    engine::Font* raw = font.get();
    _files.emplace_back(path, std::shared_ptr<engine::Font>(std::move(font)));
    if (!_fallback.font) _fallback.font = raw;
    return raw;
}

// Matches the path text exactly, so it finds a file only under the same string that was given to
// keep_font_file; build uses the full path for both.
engine::Font* Theme::font_file(const std::string& path) const {
    for (const auto& [file, font] : _files)
        if (file == path) return font.get();
    return nullptr;
}

// A memberwise copy. The ThemeFont entries keep their raw font pointers, which stay valid in the
// copy because it also copies the shared_ptrs in _files, even if the first theme is destroyed.
std::unique_ptr<Theme> Theme::copy() const { return std::make_unique<Theme>(*this); }

// --- FrameTheme ------------------------------------------------------------------------------

bool FrameTheme::parse_colour(std::string_view text, Color& out) {
    // The length is tested before text[0] is read, so an empty text is refused without touching a
    // character.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // Alpha starts at 255 because the six-digit form leaves it out: "#ff8000" gives 255, 128, 0,
    // 255, while "#ff800080" ends with alpha 128. The loop runs three times for 7 characters and
    // four times for 9.
    uint8_t channels[4] = {0, 0, 0, 255};
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const int hi = hex_digit(text[1 + i * 2]);
        const int lo = hex_digit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return false;
        channels[i] = uint8_t(hi * 16 + lo);
    }
    // Written only once all digits have proved good, so a refused text leaves the caller's colour
    // as it was.
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// The one spelling of this key: build stores under it, zoom_for_phone rewrites it and
// ScreenPen::font_size reads it. A size of 12.5 is held as 125, which keeps a fraction in an int
// constant.
std::string FrameTheme::font_tenths(std::string_view role) {
    return "font_" + std::string(role) + "_tenths";
}
std::string FrameTheme::font_space(std::string_view role) {
    return "font_" + std::string(role) + "_space_hundredths";
}

// Must give the same name under which build stores the ink of a floating text kind.
std::string FrameTheme::floating_ink(FloatingText::Kind kind) {
    return "floating_" + FloatingText::name_of(kind);
}

// The WCAG ratio, with the lighter colour on top so the order of the arguments does not matter.
// White and black give (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1; the 0.05 also keeps
// the divisor above zero.
double FrameTheme::contrast(Color a, Color b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// One ratio per entry of TEXT_ON, in that order, under the key without its "text_" prefix. A name
// the theme lacks is measured as opaque black, so a pair missing both colours comes out as 1.
std::vector<std::pair<std::string, double>> FrameTheme::contrasts(const Theme& theme) {
    std::vector<std::pair<std::string, double>> out;
    for (const TextGround& pair : TEXT_ON)
        out.emplace_back(std::string(pair.key), contrast(theme.colour("text_" + std::string(pair.key)),
                                                         theme.colour(pair.ground)));
    return out;
}

Json FrameTheme::read_file(const engine::Paths& paths, std::string_view path, bool* readable) {
    // Set to false up front so that both early returns report failure without setting it again.
    if (readable) *readable = false;
    const std::string full = paths.data(path);
    if (!engine::Files::exists(full)) {
        engine::Log::error(engine::Text::format("Frame theme: no %s", path));
        return Json::object();
    }
    std::string problem;
    std::optional<Json> parsed = Json::load_file(full, &problem);
    if (!parsed || !parsed->is_object()) {
        engine::Log::error(engine::Text::format("Frame theme: %s is not a JSON object", path));
        return Json::object();
    }
    if (readable) *readable = true;
    return std::move(*parsed);
}

std::unique_ptr<Theme> FrameTheme::load_from(const engine::Paths& paths, std::string_view path) {
    bool readable = false;
    const Json material = read_file(paths, path, &readable);
    if (material.size() == 0) {
        // An empty object would otherwise fail without a word while the session speaks of
        // "the errors above"; a missing or unreadable file has logged its own line already.
        if (readable)
            engine::Log::error(engine::Text::format("Frame theme: %s holds no theme", path));
        return nullptr;
    }
    return build(material, paths);
}

std::unique_ptr<Theme> FrameTheme::build(const Json& material, const engine::Paths& paths,
                                         const Names& required) {
    auto theme = std::make_unique<Theme>();
    // Read first because the log lines below quote it. The reference stays good throughout, as the
    // Theme sits on the heap and its name is not changed again here.
    theme->name = material["name"].as_string();
    const std::string& name = theme->name;
    for (std::string_view key : {"colours", "text", "floating", "indicators", "stances", "radii",
                                 "world", "minimap_rim", "fonts", "phone_font_zoom", "login"})
        if (!is_object_or_absent(material, key, name)) return nullptr;

    // 2. Plain and text colours.
    if (!read_colours(material["colours"], "", name, "colours", *theme)) return nullptr;
    if (!read_colours(material["text"], "text_", name, "text", *theme)) return nullptr;

    // 3. Every floating text kind needs its ink.
    const Json& floating = material["floating"];
    // Walks the kinds, not the file's members, so a newly added kind makes a theme without its ink
    // fail at load. Members that match no kind are ignored.
    for (int k = 0; k < FloatingText::COUNT; ++k) {
        const std::string kind = FloatingText::name_of(FloatingText::Kind(k));
        Color colour;
        const Json* value = floating.find(kind);
        if (!value) {
            engine::Log::error(engine::Text::format(
                "Frame theme %s: no ink for the floating %s text", name, kind));
            return nullptr;
        }
        if (!parse_colour(value->as_string(), colour)) {
            engine::Log::error(engine::Text::format(
                "Frame theme %s: \"floating\".\"%s\" is not a colour (#rrggbb or #rrggbbaa)", name,
                kind));
            return nullptr;
        }
        theme->set_colour("floating_" + kind, colour);
    }

    // 4. Ramps.
    for (std::string_view key : {"indicators", "stances"}) {
        // A ramp becomes numbered colours plus a count: "life" with four tones gives "life_0" to
        // "life_3" and the constant "life_tones" = 4. Both sections share one namespace, so a ramp
        // in "stances" overwrites the tones of one with the same name in "indicators".
        for (const Json::Member& ramp : material[key].members()) {
            if (!ramp.second.is_array()) {
                engine::Log::error(engine::Text::format(
                    "Frame theme %s: the ramp \"%s\".\"%s\" must be an array of colours", name, key,
                    ramp.first));
                return nullptr;
            }
            theme->set_constant(ramp.first + "_tones", int(ramp.second.size()));
            for (size_t i = 0; i < ramp.second.size(); ++i) {
                Color colour;
                if (!parse_colour(ramp.second.at(i).as_string(), colour)) {
                    engine::Log::error(engine::Text::format(
                        "Frame theme %s: tone %d of the ramp %s is not a colour", name, int(i),
                        ramp.first));
                    return nullptr;
                }
                theme->set_colour(ramp.first + "_" + std::to_string(i), colour);
            }
        }
    }

    // 5. Whole-number constants.
    for (const Json::Member& m : material["radii"].members())
        theme->set_constant("radius_" + m.first, whole(m.second));
    // Only these two members of "world" are taken, unlike "radii" and "minimap_rim", where every
    // member becomes a constant.
    for (std::string_view key : {"edge", "diamond"})
        if (const Json* v = material["world"].find(key))
            theme->set_constant("world_" + std::string(key), whole(*v));
    for (const Json::Member& m : material["minimap_rim"].members())
        theme->set_constant("minimap_rim_" + m.first, whole(m.second));

    // 6. Fonts: a file that cannot be read refuses the theme at once.
    for (const Json::Member& role : material["fonts"].members()) {
        const Json& face = role.second;
        const std::string& file = face["file"].as_string();
        const std::string shown = file.empty() ? std::string("(none)") : file;
        if (file.empty() || !engine::Files::is_safe_relative(file)) {
            engine::Log::error(engine::Text::format("Frame theme: cannot read the font %s", shown));
            return nullptr;
        }
        const std::string full = paths.data(file);
        // Roles often differ only in size or weight, so a file already kept is used again: two
        // roles naming the same file share one Font object and it is loaded once.
        engine::Font* font = theme->font_file(full);
        if (!font) {
            engine::FontResult loaded = engine::Font::load_file(full);
            if (!loaded.ok()) {
                engine::Log::error(engine::Text::format("Frame theme: cannot read the font %s", file));
                return nullptr;
            }
            font = theme->keep_font_file(full, std::move(loaded.font));
        }
        ThemeFont themed;
        themed.font = font;
        if (const Json* weight = face.find("weight")) themed.weight = float(weight->as_real());
        if (const Json* gap = face.find("word_gap")) themed.word_gap = float(whole(*gap));
        // Set by the presence of either key, not by its value: a "weight" of 0 still marks the
        // role as a variation.
        themed.variation = face.has("weight") || face.has("word_gap");
        theme->set_font(role.first, themed);
        // Size goes in as tenths and space as hundredths: a size of 14.5 is stored as 145, a space
        // of 0.25 as 25. Readers have to divide again.
        theme->set_constant(font_tenths(role.first), rounded(face["size"].as_real() * 10));
        theme->set_constant(font_space(role.first), rounded(face["space"].as_real() * 100));
    }

    // 7. The contrast rule: every failing key has its own line before the theme is refused.
    bool readable = true;
    // Runs after all colours are in, since a text and its ground may come from different sections.
    for (const auto& [key, ratio] : contrasts(*theme)) {
        if (ratio >= MIN_CONTRAST) continue;
        engine::Log::error(engine::Text::format("Frame theme %s: %s text reaches only %.1f:1 (at least %.1f)",
                                                name, key, ratio, MIN_CONTRAST));
        readable = false;
    }
    if (!readable) return nullptr;

    // 8. The names the kit reads itself: found missing here, once, not at every repaint.
    bool complete = true;
    // The three lists are gone through to the end before the theme is refused, so one load reports
    // every missing name.
    for (std::string_view colour : required.colours) {
        if (theme->has_colour(colour)) continue;
        engine::Log::error(engine::Text::format("Frame theme %s: no colour %s", name, colour));
        complete = false;
    }
    for (std::string_view constant : required.constants) {
        if (theme->has_constant(constant)) continue;
        engine::Log::error(engine::Text::format("Frame theme %s: no constant %s", name, constant));
        complete = false;
    }
    for (std::string_view role : required.fonts) {
        if (theme->has_font(role)) continue;
        engine::Log::error(engine::Text::format("Frame theme %s: no font %s", name, role));
        complete = false;
    }
    if (!complete) return nullptr;
    return theme;
}

// The given theme is left untouched. Constants come over as they are now, so a phone zoom applied
// before this call reaches the login copy and one applied later does not.
std::unique_ptr<Theme> FrameTheme::for_login(const Theme& theme, const engine::Paths& paths,
                                             std::string_view path) {
    const Json material = read_file(paths, path);
    const Json* login = material.find("login");
    if (!login || !login->is_object()) {
        engine::Log::error(engine::Text::format("Frame theme: no login colours in %s", path));
        return nullptr;
    }
    std::unique_ptr<Theme> copy = theme.copy();
    copy->name = theme.name + " login";
    // The file's "login" object has its own "colours" and "text" inside, read with the same
    // prefixes as in build so that they replace the copied entries. Names it does not mention keep
    // the base theme's colour.
    if (!read_colours((*login)["colours"], "", copy->name, "login", *copy)) return nullptr;
    if (!read_colours((*login)["text"], "text_", copy->name, "login", *copy)) return nullptr;
    return copy;
}

// Works on the stored tenths: 145 with a factor of 1.2 becomes 174. The result replaces the old
// value, so a second call would multiply again; call it once per theme. If the file cannot be
// read, the error is logged and the sizes stay as they are.
void FrameTheme::zoom_for_phone(Theme& theme, const engine::Paths& paths, std::string_view path) {
    const Json material = read_file(paths, path);
    for (const Json::Member& role : material["phone_font_zoom"].members()) {
        const std::string key = font_tenths(role.first);
        theme.set_constant(key, rounded(theme.constant(key) * role.second.as_real()));
    }
}
