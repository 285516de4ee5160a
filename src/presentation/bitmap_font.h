#pragma once
// A pixel font drawn from a table of glyph rows ("data/ui/font.json"): it writes the creatures'
// names over the world. It scales nothing and mixes nothing: a glyph pixel is either set to the
// colour or left alone. The table is checked whole when it is read, so a font without a problem
// always has sane measures and glyphs whose rows fit their height; a bad table gives a font with
// its problem set and no glyphs, never a half-read one.
//
// Texts are UTF-8; the glyph keys are characters (Latin-1 included), one each.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/image.h"
#include "engine/json.h"

class BitmapFont {
public:
    static constexpr std::string_view PATH = "data/ui/font.json";
    static constexpr char EMPTY = '.';
    static constexpr int MAX_HEIGHT = 64;  // measures above these refuse the table
    static constexpr int MAX_WIDTH = 64;
    static constexpr int MAX_SPACING = 16;

    int height = 0;    // glyph height in px (a name's picture is this plus 2 high)
    int baseline = 0;  // read with the font; no operation uses it
    int spacing = 0;   // px between two characters
    std::string problem;

    // Always a font: with `problem` set (and no glyphs) when the file is not a JSON object or
    // its table is not sound.
    static BitmapFont load_from(const std::string& path);
    // The font of a parsed table; `path` names it in problems.
    static BitmapFont from_json(const engine::Json& table, std::string_view path);

    // The first character of the text, spaces excepted, without a glyph; "" when all have one.
    std::string missing(std::string_view text) const;
    // The text with every character that has no glyph left out.
    std::string without_missing(std::string_view text) const;
    int width(std::string_view text) const;  // px; 0 for an empty text
    // Writes the text with its top-left at (x, y); characters without a glyph are skipped.
    void stamp(engine::Image& picture, int x, int y, std::string_view text,
               engine::Color colour) const;

    int space_width() const { return _space; }
    size_t glyph_count() const { return _glyphs.size(); }
    bool has_glyph(char32_t character) const { return _glyphs.count(character) > 0; }

    // Decodes one UTF-8 character at `at` and moves past it; a bad byte is U+FFFD, one byte.
    static char32_t next_character(std::string_view text, size_t& at);

private:
    struct Glyph {
        int width = 0;  // the first row's length: the advance
        // Inked pixels as runs per row: (row, first x, length), so a stamp sets whole runs.
        struct Run {
            int row, x, length;
        };
        std::vector<Run> runs;
    };
    std::string fail(std::string_view path, std::string_view why);

    int _space = 0;
    std::unordered_map<char32_t, Glyph> _glyphs;
};
