/*
 * Loads a pixel font from a JSON table and measures, filters and draws UTF-8 text with it.
 * from_json checks the measures and then each glyph, storing rows as horizontal runs of filled
 * pixels; the first bad value ends the load with problem set and no glyphs. The text methods all
 * walk their input with next_character, so they agree on where each character begins and ends. A
 * space needs no glyph, since its width is a measure of its own.
 */
#include "presentation/bitmap_font.h"

#include <optional>

#include "engine/text.h"

using engine::Json;

// Needs at < text.size() and always moves it on by at least one byte, so loops over a text end.
// Malformed input gives U+FFFD and skips just one byte, so reading picks up again at the next. The
// bytes C3 A9 give 3 from the lead and 0x29 from the second: (3 << 6) | 0x29 = 0xE9.
char32_t BitmapFont::next_character(std::string_view text, size_t& at) {
    const auto byte = [&](size_t i) { return uint8_t(text[i]); };
    const uint8_t lead = byte(at);
    int extra = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        code = lead & 0x07;
    } else {
        ++at;
        return 0xFFFD;
    }
    // at + extra is the index of the last byte needed, so reaching size() means the sequence is
    // cut short.
    if (at + size_t(extra) >= text.size()) {
        ++at;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        const uint8_t follow = byte(at + size_t(i));
        if ((follow & 0xC0) != 0x80) {
            ++at;
            return 0xFFFD;
        }
        code = (code << 6) | (follow & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    const char32_t least[] = {0, 0x80, 0x800, 0x10000};
    // The bytes C0 80, for example, decode to 0, below the 0x80 that a two-byte form must reach.
    if (code < least[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++at;
        return 0xFFFD;
    }
    at += size_t(extra) + 1;
    return code;
}

// Clears the glyphs read so far, so a font that fails midway keeps none; measures already stored
// stay.
std::string BitmapFont::fail(std::string_view path, std::string_view why) {
    _glyphs.clear();
    problem = engine::Text::format("%s: %s", path, why);
    return problem;
}

BitmapFont BitmapFont::load_from(const std::string& path) {
    std::string reason;
    std::optional<Json> parsed = Json::load_file(path, &reason);
    if (!parsed || !parsed->is_object()) {
        BitmapFont font;
        font.problem = engine::Text::format("%s is not a JSON object", path);
        return font;
    }
    return from_json(*parsed, path);
}

BitmapFont BitmapFont::from_json(const Json& table, std::string_view path) {
    BitmapFont font;
    if (!table.is_object()) {
        font.problem = engine::Text::format("%s is not a JSON object", path);
        return font;
    }
    struct Measure {
        const char* key;
        int* out;
        int lo, hi;
    };
    int space = 0;
    const Measure measures[] = {{"height", &font.height, 1, MAX_HEIGHT},
                                {"baseline", &font.baseline, 0, MAX_HEIGHT},
                                {"spacing", &font.spacing, 0, MAX_SPACING},
                                {"space", &space, 0, MAX_WIDTH}};
    // The measures come before the glyphs because the row check below depends on the height.
    for (const Measure& m : measures) {
        const Json* value = table.find(m.key);
        if (!value || !value->is_whole() || value->as_int() < m.lo || value->as_int() > m.hi) {
            font.fail(path, engine::Text::format("\"%s\" must be a whole number from %d to %d",
                                                 m.key, m.lo, m.hi));
            return font;
        }
        *m.out = int(value->as_int());
    }
    font._space = space;
    const Json* glyphs = table.find("glyphs");
    if (!glyphs || !glyphs->is_object()) {
        font.fail(path, "\"glyphs\" must be an object of glyph rows");
        return font;
    }
    for (const Json::Member& member : glyphs->members()) {
        const std::string& key = member.first;
        size_t at = 0;
        const char32_t character = key.empty() ? 0xFFFD : next_character(key, at);
        // The key must be used up by a single character. U+FFFD is refused even when written out,
        // since it cannot be told from a decoding failure; thus it never becomes a glyph, and
        // broken bytes in a text count as missing.
        if (key.empty() || at != key.size() || character == 0xFFFD || character < 32) {
            font.fail(path, engine::Text::format("the glyph key \"%s\" is not one character", key));
            return font;
        }
        const Json& rows = member.second;
        // Fewer rows than the height are fine: nothing is drawn for the rows left out.
        if (!rows.is_array() || rows.size() == 0 || rows.size() > size_t(font.height)) {
            font.fail(path, engine::Text::format(
                                "the glyph \"%s\" needs 1 to %d rows (the font's height)", key,
                                font.height));
            return font;
        }
        Glyph glyph;
        for (size_t y = 0; y < rows.size(); ++y) {
            const Json& row = rows.at(y);
            // The length is counted in bytes, one byte a pixel.
            if (!row.is_string() || row.as_string().size() > size_t(MAX_WIDTH)) {
                font.fail(path, engine::Text::format(
                                    "row %d of the glyph \"%s\" must be a text of at most %d "
                                    "pixels",
                                    int(y), key, MAX_WIDTH));
                return font;
            }
            const std::string& pixels = row.as_string();
            // Only the first row sets the glyph's width; a later row of another length does not
            // change it.
            if (y == 0) {
                if (pixels.empty()) {
                    font.fail(path, engine::Text::format(
                                        "the first row of the glyph \"%s\" is empty, so it has no "
                                        "width",
                                        key));
                    return font;
                }
                glyph.width = int(pixels.size());
            }
            // Two empty pixels, three filled and one empty give a single run with x 2 and length
            // 3; a row without filled pixels gives none.
            for (size_t x = 0; x < pixels.size();) {
                if (pixels[x] == EMPTY) {
                    ++x;
                    continue;
                }
                size_t end = x;
                while (end < pixels.size() && pixels[end] != EMPTY) ++end;
                glyph.runs.push_back({int(y), int(x), int(end - x)});
                x = end;
            }
        }
        font._glyphs[character] = std::move(glyph);
    }
    return font;
}

// Gives the first character without a glyph as its original bytes, or an empty string when the
// text can be drawn whole.
std::string BitmapFont::missing(std::string_view text) const {
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        const char32_t c = next_character(text, at);
        if (c != U' ' && !_glyphs.count(c)) return std::string(text.substr(start, at - start));
    }
    return {};
}

// Copies the source bytes of each drawable character instead of encoding it anew.
std::string BitmapFont::without_missing(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        const char32_t c = next_character(text, at);
        if (c == U' ' || _glyphs.count(c)) out.append(text.substr(start, at - start));
    }
    return out;
}

int BitmapFont::width(std::string_view text) const {
    int total = 0;
    int count = 0;
    for (size_t at = 0; at < text.size();) {
        const char32_t c = next_character(text, at);
        int w = 0;
        if (c == U' ') {
            w = _space;
        } else {
            auto it = _glyphs.find(c);
            if (it == _glyphs.end()) continue;  // callers strip these; never counted
            w = it->second.width;
        }
        // Spacing goes between characters only: widths 5 and 3 with a spacing of 1 make 5 + 1 + 3
        // = 9. A skipped character adds neither width nor spacing.
        total += w + (count > 0 ? spacing : 0);
        ++count;
    }
    return total;
}

// x and y are the top left corner of the first glyph, not a point on the baseline. The pen moves
// on by width plus spacing after each character, so the inked part keeps to the layout that
// width() measures; the spacing after the last one is not drawn.
void BitmapFont::stamp(engine::Image& picture, int x, int y, std::string_view text,
                       engine::Color colour) const {
    for (size_t at = 0; at < text.size();) {
        const char32_t c = next_character(text, at);
        if (c == U' ') {
            x += _space + spacing;
            continue;
        }
        auto it = _glyphs.find(c);
        // Skipped without moving the pen, just as width() leaves it out.
        if (it == _glyphs.end()) continue;
        for (const Glyph::Run& run : it->second.runs)
            picture.fill_rect({x + run.x, y + run.row, run.length, 1}, colour);  // clipped
        x += it->second.width + spacing;
    }
}
