#pragma once
// The theme: the one store of named colours, whole-number constants and fonts from which the
// HUD, the login and launcher screens and the world's texts take their looks, and FrameTheme,
// which builds it from "data/ui/theme.json". A theme that FrameTheme gives has passed the
// contrast rule (every tested text colour at least 4.5:1 on its ground) and holds every name
// the kit itself reads, so a missing name is found once, at load, never at each repaint.
//
// Asked for a name it lacks, the store gives opaque black, 0 or its fallback font and records
// nothing; the frame painter is the one reader that records such a lookup as a problem.

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/files.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/json.h"
#include "model/kinds.h"

// One font role: a font file's face with the weight and word gap the theme gives it.
struct ThemeFont {
    engine::Font* font = nullptr;  // null only in a theme that has no font at all
    float weight = 0;              // the "wght" value; 0: the file's own default
    float word_gap = 0;            // whole px the font adds to every space wherever it is drawn
    bool variation = false;        // "weight" or "word_gap" made a variation of the file's font

    engine::FontStyle style(float size_px) const;  // the engine style at that pixel size
};

class Theme {
public:
    std::string name;

    engine::Color colour(std::string_view colour_name) const;  // opaque black when missing
    int constant(std::string_view constant_name) const;        // 0 when missing
    const ThemeFont& font(std::string_view role) const;        // the fallback when missing
    bool has_colour(std::string_view colour_name) const;
    bool has_constant(std::string_view constant_name) const;
    bool has_font(std::string_view role) const;
    const ThemeFont& fallback_font() const { return _fallback; }

    void set_colour(std::string_view colour_name, engine::Color colour);
    void set_constant(std::string_view constant_name, int value);
    void set_font(std::string_view role, const ThemeFont& font);
    // Keeps a font file alive for as long as this theme or any copy of it lives; the first one
    // kept becomes the fallback font.
    engine::Font* keep_font_file(const std::string& path, std::unique_ptr<engine::Font> font);
    engine::Font* font_file(const std::string& path) const;  // null when not kept

    std::unique_ptr<Theme> copy() const;  // every entry; the font files are shared
    size_t colour_count() const { return _colours.size(); }

private:
    std::map<std::string, engine::Color, std::less<>> _colours;
    std::map<std::string, int, std::less<>> _constants;
    std::map<std::string, ThemeFont, std::less<>> _fonts;
    // Shared, not owned: the login copy of the theme draws with the same font objects.
    std::vector<std::pair<std::string, std::shared_ptr<engine::Font>>> _files;
    ThemeFont _fallback;
};

class FrameTheme {
public:
    static constexpr std::string_view TYPE = "Frame";
    static constexpr std::string_view DEFAULT_PATH = "data/ui/theme.json";
    static constexpr std::string_view WEIGHT_AXIS = "wght";
    static constexpr double MIN_CONTRAST = 4.5;

    // A text colour ("text_" + key) and the colour it is drawn on.
    struct TextGround {
        std::string_view key;
        std::string_view ground;
    };
    static constexpr TextGround TEXT_ON[] = {
        {"name", "chat"},           {"chat_time", "chat"},
        {"chat_speech", "chat"},    {"chat_warning", "chat"},
        {"chat_event", "chat"},     {"chat_system", "chat"},
        {"chat_look", "chat"},      {"chat_private", "chat"},
        {"number", "panel_top"},    {"count", "well"},
        {"hotkey", "hotkey_fill"},  {"tab_active", "tab_active"},
        {"tab", "tab"},             {"vital", "frame_top"},
        {"legend", "well"},         {"task_done", "box"},
        {"option", "well"},         {"option_off", "well"},
        {"switch_off", "switch"},   {"action", "text_shadow"},
        {"target", "text_shadow"},  {"screen_white", "text_shadow"},
        {"screen_green", "text_shadow"}, {"screen_red", "text_shadow"},
        {"screen_private", "text_shadow"}, {"speech", "text_shadow"},
        {"speech_monster", "text_shadow"}, {"map_area", "text_shadow"},
        {"map_water", "text_shadow"}, {"task", "box"},
        {"task_dim", "box"},        {"task_claim", "gold"},
    };

    // The colours, font roles and constants that the kit reads by itself (the painter's frame pieces, the
    // pen, the page ink, the window chrome): a theme without one of them is refused at load.
    static const std::span<const std::string_view> KIT_COLOURS;
    static const std::span<const std::string_view> KIT_FONTS;
    static const std::span<const std::string_view> KIT_CONSTANTS;

    struct Names {
        std::span<const std::string_view> colours;
        std::span<const std::string_view> fonts;
        std::span<const std::string_view> constants;
    };
    static Names kit_names() { return {KIT_COLOURS, KIT_FONTS, KIT_CONSTANTS}; }

    // Reads the file and builds the theme; null when refused (every reason logged).
    static std::unique_ptr<Theme> load_from(const engine::Paths& paths,
                                            std::string_view path = DEFAULT_PATH);
    // The theme from a parsed file object; null when refused. Font files are read from the
    // packaged data; `required` names are checked after the contrast test.
    static std::unique_ptr<Theme> build(const engine::Json& material, const engine::Paths& paths,
                                        const Names& required = kit_names());
    // The login screens' copy with the file's "login" colours laid over it; null without them.
    static std::unique_ptr<Theme> for_login(const Theme& theme, const engine::Paths& paths,
                                            std::string_view path = DEFAULT_PATH);
    // Multiplies the font sizes of "phone_font_zoom"'s roles, in place.
    static void zoom_for_phone(Theme& theme, const engine::Paths& paths,
                               std::string_view path = DEFAULT_PATH);
    static std::string floating_ink(FloatingText::Kind kind);  // "floating_" + the kind's name
    static std::vector<std::pair<std::string, double>> contrasts(const Theme& theme);
    static double contrast(engine::Color a, engine::Color b);  // 1 to 21, alpha plays no part
    // "#rrggbb" or "#rrggbbaa"; false for anything else.
    static bool parse_colour(std::string_view text, engine::Color& out);
    static std::string font_tenths(std::string_view role);  // "font_<role>_tenths"
    static std::string font_space(std::string_view role);   // "font_<role>_space_hundredths"

private:
    // The file's object; an empty one after logging why it cannot be used. *readable tells a
    // file that parsed (perhaps as an empty object) from one that did not.
    static engine::Json read_file(const engine::Paths& paths, std::string_view path,
                                  bool* readable = nullptr);
};
