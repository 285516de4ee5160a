#include "presentation/text_wrap.h"

#include <cstdint>
#include <unordered_map>

#include "presentation/bitmap_font.h"

namespace {

// A row's width is only asked of the measure when the sum of its characters' own widths is
// within this much of the width: a font's pairs (kerning) move a row's width by far less.
constexpr double SURE_FACTOR = 1.5, SURE_PX = 4;

// Each character's width measured alone, once per character.
class Letters {
public:
    // The space a measure puts between two characters beyond their own widths (a bitmap
    // font's spacing), found once on a plain pair.
    explicit Letters(const TextWrap::Measure& measure) : _measure(measure) {
        _between = _measure("nn") - 2 * width("n");
    }
    double between() const { return _between; }

    double width(std::string_view letter) {
        uint64_t key = letter.size();
        for (char c : letter) key = key << 8 | uint8_t(c);
        auto [it, made] = _widths.try_emplace(key, 0.0);
        if (made) it->second = _measure(letter);
        return it->second;
    }
    // The byte after the character at `at`.
    static size_t next(std::string_view text, size_t at) {
        BitmapFont::next_character(text, at);
        return at;
    }
    // The sum of the characters' widths and the space between them.
    double text_width(std::string_view text) {
        double sum = 0;
        for (size_t at = 0; at < text.size();) {
            const size_t to = next(text, at);
            sum += width(text.substr(at, to - at)) + (at > 0 ? _between : 0);
            at = to;
        }
        return sum;
    }
    bool could_fit(double estimate, double width) const {
        return estimate <= width * SURE_FACTOR + SURE_PX;
    }
    double measure(std::string_view text) const { return _measure(text); }

private:
    const TextWrap::Measure& _measure;
    std::unordered_map<uint64_t, double> _widths;
    double _between = 0;
};

// The start of each character of a word, and where the word ends.
std::vector<size_t> starts_of(std::string_view word) {
    std::vector<size_t> at;
    for (size_t i = 0; i < word.size(); i = Letters::next(word, i)) at.push_back(i);
    at.push_back(word.size());
    return at;
}

// How many characters from `first` make the longest row that fits (at least one): found by the
// characters' own widths, then confirmed by the measure.
size_t fitting(Letters& letters, std::string_view word, const std::vector<size_t>& at,
               size_t first, double width, std::string_view after = {}) {
    const size_t last = at.size() - 1;  // the number of characters
    auto piece = [&](size_t end) {
        return std::string(word.substr(at[first], at[end] - at[first])) + std::string(after);
    };
    auto fits = [&](size_t end) {
        return at[end] - at[first] <= TextWrap::MAX_ROW_BYTES &&
               letters.measure(piece(end)) <= width;
    };
    double sum = after.empty() ? 0 : letters.text_width(after);
    size_t end = first;
    while (end < last) {
        const double more = sum + letters.width(word.substr(at[end], at[end + 1] - at[end])) +
                            (end > first || !after.empty() ? letters.between() : 0);
        if (more > width || at[end + 1] - at[first] > TextWrap::MAX_ROW_BYTES) break;
        sum = more;
        ++end;
    }
    while (end > first && !fits(end)) --end;
    while (end < last && fits(end + 1)) ++end;
    return end - first;
}

}  // namespace

std::vector<std::string> TextWrap::rows(std::string_view text, double width,
                                        const Measure& measure, size_t max_rows) {
    std::vector<std::string> out;
    if (max_rows == 0) return out;
    Letters letters(measure);
    const double blank = letters.width(" ");
    auto finish = [&](std::string row) {
        out.push_back(std::move(row));
        return out.size() >= max_rows;
    };
    size_t line_start = 0;
    while (true) {
        const size_t line_end = std::min(text.find('\n', line_start), text.size());
        const std::string_view line = text.substr(line_start, line_end - line_start);
        std::string row;
        double row_estimate = 0;
        size_t word_start = 0;
        while (true) {
            const size_t word_end = std::min(line.find(' ', word_start), line.size());
            const std::string_view word = line.substr(word_start, word_end - word_start);
            const double word_estimate = letters.text_width(word);
            const double joined_estimate =
                row.empty() ? word_estimate
                            : row_estimate + blank + word_estimate +
                                  (word.empty() ? 1 : 2) * letters.between();
            const size_t joined_bytes = row.empty() ? word.size() : row.size() + 1 + word.size();
            std::string joined;
            double joined_width = 0;
            bool joins = false;
            if (joined_bytes <= MAX_ROW_BYTES && letters.could_fit(joined_estimate, width)) {
                joined = row.empty() ? std::string(word) : row + " " + std::string(word);
                joined_width = measure(joined);
                joins = joined_width <= width;
            }
            if (joins) {
                row = std::move(joined);
                row_estimate = joined_width;  // the row's own width from here on
            } else {
                if (!row.empty() && finish(std::move(row))) return out;
                row.clear();
                const std::vector<size_t> at = starts_of(word);
                size_t first = 0;
                while (first + 1 < at.size()) {
                    const size_t count = std::max<size_t>(1, fitting(letters, word, at, first, width));
                    const std::string_view piece = word.substr(at[first], at[first + count] - at[first]);
                    first += count;
                    if (first + 1 < at.size()) {
                        if (finish(std::string(piece))) return out;
                    } else {
                        row = std::string(piece);
                        row_estimate = measure(row);
                    }
                }
            }
            if (word_end >= line.size()) break;
            word_start = word_end + 1;
        }
        if (finish(std::move(row))) return out;
        if (line_end >= text.size()) break;
        line_start = line_end + 1;
    }
    return out;
}

std::string TextWrap::cut(std::string_view text, double width, const Measure& measure,
                          std::string_view mark) {
    Letters letters(measure);
    if (letters.could_fit(letters.text_width(text), width) && measure(text) <= width)
        return std::string(text);
    const std::vector<size_t> at = starts_of(text);
    const size_t count = fitting(letters, text, at, 0, width, mark);
    return std::string(text.substr(0, at[count])) + std::string(mark);
}
