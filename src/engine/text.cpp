/*
 * Fills printf-style templates from typed arguments and offers a few ASCII string helpers.
 * Text::fill() walks the template once, copying plain text and parsing each placeholder itself, so
 * the template never reaches snprintf() as a format. The type stored in the argument is checked
 * before it is read, whatever the conversion letter asks for, and as_text() takes the combinations
 * that have no special spelling.
 */
#include "engine/text.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <vector>

namespace engine {

namespace {

// Reals get the six significant digits of %g: 2.0 becomes "2" and 1234567.0 becomes "1.23457e+06".
std::string as_text(const TextArg& arg) {
    const auto& v = arg.value();
    if (const std::string* s = std::get_if<std::string>(&v)) return *s;
    if (const int64_t* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", std::get<double>(v));
    return buf;
}

// A real cut to a whole number, held within the 64-bit range (a plain cast of a huge or NaN
// value is undefined behaviour).
int64_t whole_of(double d) {
    if (std::isnan(d)) return 0;
    // 9.2e18 lies a little under 2^63 (about 9.223e18), so whatever passes both tests fits the
    // cast, which cuts toward zero: -2.7 gives -2.
    if (d >= 9.2e18) return INT64_MAX;
    if (d <= -9.2e18) return INT64_MIN;
    return int64_t(d);
}

// Pads on the left and never cuts. Zeros go between the sign and the digits: "-5" at width 4
// becomes "-005".
std::string padded(std::string body, int width, bool zero) {
    if (width <= 0 || int(body.size()) >= width) return body;
    size_t fill = size_t(width) - body.size();
    if (zero) {
        bool negative = !body.empty() && body[0] == '-';
        std::string out = negative ? "-" : "";
        out.append(fill, '0');
        out.append(body, negative ? 1 : 0, std::string::npos);
        return out;
    }
    return std::string(fill, ' ') + body;
}

}  // namespace

std::string Text::fill(std::string_view templ, std::initializer_list<TextArg> args) {
    std::vector<const TextArg*> list;
    for (const TextArg& a : args) list.push_back(&a);
    std::string out;
    out.reserve(templ.size() + 16);
    // Index of the next unused argument. "%%" and placeholders copied as they stand do not advance
    // it.
    size_t next = 0;
    for (size_t i = 0; i < templ.size(); i++) {
        char c = templ[i];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        if (i + 1 < templ.size() && templ[i + 1] == '%') {
            out.push_back('%');
            i++;
            continue;
        }
        // Parse [-0][width][.precision][l/ll/z]conv
        size_t j = i + 1;
        bool zero = false;
        bool left = false;
        while (j < templ.size() && (templ[j] == '0' || templ[j] == '-')) {
            (templ[j] == '0' ? zero : left) = true;
            j++;
        }
        int width = 0;
        // The limit is tested before each digit, so the width stays below 10000 and cannot
        // overflow. In "%12345d" parsing stops at 1234, the 5 is taken as an unknown conversion,
        // and the text comes out unchanged.
        while (j < templ.size() && templ[j] >= '0' && templ[j] <= '9' && width < 1000) {
            width = width * 10 + (templ[j] - '0');
            j++;
        }
        // -1 means that no precision was given; "%.f" gives 0.
        int precision = -1;
        if (j < templ.size() && templ[j] == '.') {
            j++;
            precision = 0;
            while (j < templ.size() && templ[j] >= '0' && templ[j] <= '9' && precision < 100) {
                precision = precision * 10 + (templ[j] - '0');
                j++;
            }
        }
        while (j < templ.size() && (templ[j] == 'l' || templ[j] == 'z' || templ[j] == 'h')) j++;
        // The template ended inside a placeholder: its text is kept and no argument is used.
        if (j >= templ.size()) {
            out.append(templ.substr(i));
            break;
        }
        char conv = templ[j];
        bool known = conv == 's' || conv == 'd' || conv == 'i' || conv == 'u' || conv == 'x' ||
                     conv == 'X' || conv == 'f' || conv == 'g';
        if (!known || next >= list.size()) {
            out.append(templ.substr(i, j - i + 1));
            i = j;
            continue;
        }
        const TextArg& arg = *list[next++];
        const auto& v = arg.value();
        std::string body;
        char buf[64];
        switch (conv) {
            case 'd':
            case 'i':
            case 'u':
                if (const double* d = std::get_if<double>(&v)) {
                    body = std::to_string(whole_of(*d));
                } else {
                    body = as_text(arg);
                }
                break;
            case 'x':
            case 'X':
                if (const int64_t* n = std::get_if<int64_t>(&v)) {
                    // A negative number shows its 64-bit two's complement, so -1 gives sixteen f
                    // digits.
                    std::snprintf(buf, sizeof buf, conv == 'x' ? "%" PRIx64 : "%" PRIX64,
                                  uint64_t(*n));
                    body = buf;
                } else {
                    body = as_text(arg);
                }
                break;
            case 'f':
            case 'g': {
                double d = 0;
                if (const double* p = std::get_if<double>(&v)) {
                    d = *p;
                } else if (const int64_t* n = std::get_if<int64_t>(&v)) {
                    d = double(*n);
                } else {
                    body = as_text(arg);
                    break;
                }
                int prec = precision < 0 ? 6 : precision;
                // A huge real in %f spells hundreds of digits: size the text to fit.
                int need = std::snprintf(nullptr, 0, conv == 'f' ? "%.*f" : "%.*g", prec, d);
                // The extra byte is for the terminator that snprintf() writes; the resize below
                // takes it off again. A negative `need`, its error result, gives an empty body.
                body.assign(size_t(std::max(need, 0)) + 1, '\0');
                std::snprintf(body.data(), body.size(), conv == 'f' ? "%.*f" : "%.*g", prec, d);
                body.resize(size_t(std::max(need, 0)));
                break;
            }
            default:
                body = as_text(arg);
                // For %s the precision is a greatest length in bytes: "%.3s" turns "abcdef" into
                // "abc".
                if (precision >= 0 && body.size() > size_t(precision)) body.resize(precision);
                break;
        }
        // The '-' flag wins over '0', since trailing zeros would change a number's value.
        if (left && width > int(body.size())) {
            body.append(size_t(width) - body.size(), ' ');
        } else {
            // Texts are padded with blanks even when the 0 flag is given: "%05s" with "ab" gives
            // three blanks and "ab".
            body = padded(std::move(body), width, zero && conv != 's');
        }
        out += body;
        // Leaves i on the conversion letter; the loop's own step moves past it.
        i = j;
    }
    return out;
}

std::string Text::quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// Works on A to Z alone, whatever the locale, so the bytes of multi-byte UTF-8 characters pass
// through unchanged.
std::string Text::lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

std::string Text::upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return out;
}

std::string Text::trim(std::string_view s) {
    size_t a = 0;
    size_t b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) a++;
    // The b > a test matters for an all-blank text: the first loop has already brought a up to b,
    // and the result is empty.
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n'))
        b--;
    return std::string(s.substr(a, b - a));
}

}  // namespace engine
