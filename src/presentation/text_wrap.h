#pragma once
// The greedy word wrap shared by every text the world and the HUD lay out in rows (speech, the
// chat log, the messages over the world), and the cut of a text to a width with an ending mark
// (names in lists and on plates). Both take any measure of a text's width and stay linear in
// the text's length however it is made (one unbroken word of 60 kB included): each character's
// width is measured once, rows are found by adding those widths, and the measure itself is only
// asked about rows that can fit, to confirm them. A caller bounds the rows laid out to those it
// can show. Main thread only (the measure is the caller's).

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

class TextWrap {
public:
    using Measure = std::function<double(std::string_view)>;
    static constexpr size_t ALL_ROWS = std::numeric_limits<size_t>::max();
    // No row holds more bytes than this, whatever it measures (a text of characters without
    // width cannot make one row as long as the whole text).
    static constexpr size_t MAX_ROW_BYTES = 4096;

    // The rows of a text at a width: cut at each "\n" (every line gives at least one row, an
    // empty line an empty row), each line cut at single blanks into words (two blanks make an
    // empty word); a word joins the row with one blank while the joined row fits; otherwise the
    // row is finished and the word is laid into fresh rows character by character, a row
    // finished before any character that would make it too wide (never empty: a character wider
    // than the width has a row of its own); what is left of the word stays the row. At most
    // `max_rows` rows are made: the first ones.
    static std::vector<std::string> rows(std::string_view text, double width,
                                         const Measure& measure, size_t max_rows = ALL_ROWS);

    // The text when it fits the width; else the longest start of it that fits with `mark`
    // after it, and the mark (just the mark when no character fits beside it).
    static std::string cut(std::string_view text, double width, const Measure& measure,
                           std::string_view mark);
};
