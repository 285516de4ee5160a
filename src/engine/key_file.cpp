/*
 * Reads and writes settings text made of [section] headings and key = value lines, either plain or
 * sealed with a pass phrase. Loading runs Reader over the whole text and takes over its ordered
 * list of sections only when all of it could be read. Lookups and edits scan that list, and text()
 * writes it back in the syntax Reader accepts. The sealed form wraps the same text: a key is
 * derived from the pass phrase, gcm encrypts and authenticates, and opening reverses this before
 * the usual parse. The read paths return an error text, empty for success.
 */
#include "engine/key_file.h"

// Sections of this file:
//   1. KeyValue
//   2. Writing
//   3. Reading (a cursor over the whole text, so lists and maps may span lines)
//   4. KeyFile: files, sections and keys
//   5. The encrypted form

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/files.h"
#include "engine/text.h"

namespace engine {

// ---- 1. KeyValue --------------------------------------------------------------------------

const std::string& KeyValue::as_text() const {
    static const std::string empty;
    return _type == Type::TEXT ? _text : empty;
}

const KeyValue::List& KeyValue::as_list() const {
    static const List empty;
    return _type == Type::LIST ? _list : empty;
}

const KeyValue::Map& KeyValue::as_map() const {
    static const Map empty;
    return _type == Type::MAP ? _map : empty;
}

const KeyValue* KeyValue::find(std::string_view key) const {
    if (_type != Type::MAP) return nullptr;
    auto it = _map.find(key);
    return it == _map.end() ? nullptr : &it->second;
}

// Types must match, so whole 3 and real 3.0 differ, as do 1 and true, although both sit in _int.
// Reals are compared bit by bit, so 0.0 and -0.0 differ, while a NaN equals any other NaN. A real
// thus equals its own written and reread form.
bool KeyValue::operator==(const KeyValue& o) const {
    if (_type != o._type) return false;
    switch (_type) {
        case Type::INT:
        case Type::BOOL:
            return _int == o._int;
        case Type::REAL:
            if (std::isnan(_real) && std::isnan(o._real)) return true;
            return std::memcmp(&_real, &o._real, sizeof _real) == 0;
        case Type::TEXT:
            return _text == o._text;
        case Type::LIST:
            return _list == o._list;
        case Type::MAP:
            return _map == o._map;
    }
    return false;
}

// ---- 2. Writing ---------------------------------------------------------------------------

namespace {

// Names written without quotes: letters, digits, a few marks, and any byte of a UTF-8 sequence.
bool is_name_char(unsigned char c) {
    // Shared by is_bare_name and Reader::read_name, so that what is written bare is read back as
    // one name. The delimiters = ] : ; # and blanks must stay out of this set, or a bare name
    // would swallow them.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == '/' || c == '+' || c == '@' || c == '~' || c >= 0x80;
}

bool is_bare_name(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s) {
        if (!is_name_char(c)) return false;
    }
    // A bare name that reads like a value would still be a name, but quoting keeps it plain.
    return s != "true" && s != "false";
}

// Must stay the inverse of Reader::read_text, which refuses a raw line end inside a text. Other
// control bytes become two hex digits: 0x1f gives \x1f from HEX[1] and HEX[15]. Bytes from 0x80 up
// are copied unchanged.
void write_text(std::string_view s, std::string& out) {
    static const char* HEX = "0123456789abcdef";
    out.push_back('"');
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += "\\x";
                    out.push_back(HEX[c >> 4]);
                    out.push_back(HEX[c & 15]);
                } else {
                    out.push_back(char(c));
                }
        }
    }
    out.push_back('"');
}

void write_name(std::string_view s, std::string& out) {
    if (is_bare_name(s)) {
        out.append(s);
    } else {
        write_text(s, out);
    }
}

// nan, inf and -inf are words that read_word accepts. The sign of a NaN is dropped, which
// operator== ignores too.
void write_real(double v, std::string& out) {
    if (std::isnan(v)) {
        out += "nan";
        return;
    }
    if (std::isinf(v)) {
        out += v < 0 ? "-inf" : "inf";
        return;
    }
    char buf[64];
    // Without a format or precision, to_chars gives the shortest text that reads back as the same
    // double, so 0.1 stays 0.1 and nothing is lost.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string_view s(buf, ec == std::errc() ? size_t(end - buf) : 0);
    out.append(s);
    // Keep it a real when read back: "3" would be a whole number.
    if (s.find_first_of(".e") == std::string_view::npos) out += ".0";
}

void write_value(const KeyValue& v, std::string& out) {
    switch (v.type()) {
        case KeyValue::Type::INT:
            out += std::to_string(v.as_int());
            break;
        case KeyValue::Type::REAL:
            write_real(v.as_real(), out);
            break;
        case KeyValue::Type::BOOL:
            out += v.as_bool() ? "true" : "false";
            break;
        case KeyValue::Type::TEXT:
            write_text(v.as_text(), out);
            break;
        case KeyValue::Type::LIST: {
            out.push_back('[');
            bool first = true;
            for (const KeyValue& e : v.as_list()) {
                if (!first) out += ", ";
                first = false;
                write_value(e, out);
            }
            out.push_back(']');
            break;
        }
        case KeyValue::Type::MAP: {
            out.push_back('{');
            bool first = true;
            for (const auto& [key, e] : v.as_map()) {
                if (!first) out += ", ";
                first = false;
                // Map keys are quoted in each case, unlike section and key names, which go through
                // write_name; Reader takes both forms.
                write_text(key, out);
                out += ": ";
                write_value(e, out);
            }
            out.push_back('}');
            break;
        }
    }
}

}  // namespace

std::string KeyValue::write() const {
    std::string out;
    write_value(*this, out);
    return out;
}

// ---- 3. Reading ---------------------------------------------------------------------------

namespace {

// A recursive-descent reader over a view of the text, which must outlive it. _i is the cursor and
// _line the line it stands on, so a line end may be passed only through next_line. Methods
// returning bool set _error before they return false; callers hand the false up until read returns
// _error. Test at_end before calling peek.
class Reader {
public:
    explicit Reader(std::string_view text) : _s(text) {
        // is_name_char takes bytes from 0x80 up, so an unskipped mark would be read as the start
        // of a key.
        if (_s.substr(0, 3) == "\xEF\xBB\xBF") _i = 3;  // a byte-order mark
    }

    // Fills `sections`; "" or "line N: ...".
    std::string read(std::vector<std::pair<std::string, KeyFile::Section>>& sections) {
        // Points into sections, whose elements may move when one is added, so it is set anew at
        // each heading and not kept across emplace_back.
        KeyFile::Section* current = nullptr;
        while (!at_end()) {
            skip_blanks();
            if (at_end()) break;
            char c = peek();
            if (c == '\n') {
                next_line();
                continue;
            }
            if (c == ';' || c == '#') {
                skip_to_line_end();
                continue;
            }
            if (c == '[') {
                _i++;
                skip_blanks();
                std::string name;
                if (!read_name("a section name", ']', name)) return _error;
                skip_blanks();
                if (at_end() || peek() != ']') return fail("the section name lacks its \"]\"");
                _i++;
                if (!end_of_line()) return _error;
                // A heading seen before reopens its section: [a] with x = 1, then [b], then [a]
                // with y = 2 leaves x and y together in a, at the first place of a.
                current = nullptr;
                for (auto& s : sections) {
                    if (s.first == name) current = &s.second;
                }
                if (!current)
                    current = &sections.emplace_back(std::move(name), KeyFile::Section()).second;
                continue;
            }
            std::string key;
            if (!read_name("a key", '=', key)) return _error;
            if (!current)
                return fail(
                    Text::format("the key %s comes before any [section]", Text::quoted(key)));
            skip_blanks();
            if (at_end() || peek() != '=') {
                return fail(Text::format("the key %s lacks its \"=\"", Text::quoted(key)));
            }
            _i++;
            skip_blanks();
            // Caught here so that "k = ; note" is reported as a missing value of k, not as a bad
            // character by read_word.
            if (at_end() || peek() == '\n' || peek() == ';' || peek() == '#') {
                return fail(Text::format("the key %s has no value", Text::quoted(key)));
            }
            KeyValue value;
            if (!read_value(value, 0)) return _error;
            if (!end_of_line()) return _error;
            bool replaced = false;
            for (auto& kv : *current) {
                if (kv.first == key) {
                    kv.second = std::move(value);  // the last one written counts
                    replaced = true;
                    break;
                }
            }
            if (!replaced) current->emplace_back(std::move(key), std::move(value));
        }
        return "";
    }

private:
    bool at_end() const { return _i >= _s.size(); }
    char peek() const { return _s[_i]; }
    void next_line() {
        _i++;
        _line++;
    }
    void skip_blanks() {
        while (!at_end() && (peek() == ' ' || peek() == '\t' || peek() == '\r')) _i++;
    }
    void skip_to_line_end() {
        while (!at_end() && peek() != '\n') _i++;
    }
    // Inside brackets and braces, line ends and comments are blanks too.
    void skip_space() {
        for (;;) {
            skip_blanks();
            if (at_end()) return;
            if (peek() == '\n') {
                next_line();
            } else if (peek() == ';' || peek() == '#') {
                skip_to_line_end();
            } else {
                return;
            }
        }
    }
    // Gives back the text for read, which answers with a string; failed wraps it for the methods
    // that answer with a bool.
    std::string fail(std::string_view why) {
        _error = Text::format("line %d: %s", _line, why);
        return _error;
    }
    bool failed(std::string_view why) {
        fail(why);
        return false;
    }
    // Leaves the line end unread so that read counts it through next_line. Without this check "k =
    // 1 2" would store 1 and go on to read 2 as a key.
    bool end_of_line() {
        skip_blanks();
        if (at_end()) return true;
        if (peek() == ';' || peek() == '#') {
            skip_to_line_end();
            return true;
        }
        if (peek() == '\n') return true;
        return failed(Text::format("unexpected %s after the value", shown(peek())));
    }
    static std::string shown(char c) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return Text::format("byte 0x%02X", int(u));
        return Text::quoted(std::string_view(&c, 1));
    }

    // Reads a quoted name or the longest run of name characters. what describes the item in
    // messages, and stop is the delimiter that may follow directly, as in [a] or a=1; the caller
    // still has to check that it is there.
    bool read_name(std::string_view what, char stop, std::string& out) {
        if (!at_end() && peek() == '"') return read_text(out);
        size_t start = _i;
        while (!at_end() && is_name_char(static_cast<unsigned char>(peek()))) _i++;
        if (_i == start) {
            if (at_end() || peek() == '\n' || peek() == stop) {
                return failed(Text::format("%s is missing", what));
            }
            return failed(Text::format("%s cannot hold %s (quote it)", what, shown(peek())));
        }
        // A run that ends at any other character needs quotes: a:b = 1 fails here at the colon. A
        // blank ends the name without complaint, so a b = 1 fails later, when read finds b in
        // place of the equals sign.
        if (!at_end() && peek() != stop && peek() != ' ' && peek() != '\t' && peek() != '\r' &&
            peek() != '\n') {
            return failed(Text::format("%s cannot hold %s (quote it)", what, shown(peek())));
        }
        out.assign(_s.substr(start, _i - start));
        return true;
    }

    // Expects the cursor on the opening quote and leaves it after the closing one. A text must end
    // on its own line, so a forgotten quote is reported there instead of taking in the lines that
    // follow.
    bool read_text(std::string& out) {
        _i++;  // the opening quote
        out.clear();
        while (!at_end()) {
            char c = peek();
            if (c == '"') {
                _i++;
                return true;
            }
            if (c == '\n') return failed("a text lacks its closing quote");
            if (c != '\\') {
                out.push_back(c);
                _i++;
                continue;
            }
            _i++;
            if (at_end()) break;
            char e = peek();
            _i++;
            switch (e) {
                case '"':
                    out.push_back('"');
                    break;
                case '\\':
                    out.push_back('\\');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case '0':
                    out.push_back('\0');
                    break;
                // Exactly two digits are taken and give one byte: \x41b is 4 * 16 + 1 = 65, the
                // letter A, followed by a plain b.
                case 'x': {
                    int v = 0;
                    for (int k = 0; k < 2; k++) {
                        int d = at_end() ? -1 : hex_digit(peek());
                        if (d < 0) return failed("\\x needs two hex digits");
                        v = v * 16 + d;
                        _i++;
                    }
                    out.push_back(char(v));
                    break;
                }
                default:
                    return failed(
                        Text::format("unknown escape \\%s in a text", std::string_view(&e, 1)));
            }
        }
        return failed("a text lacks its closing quote");
    }

    static int hex_digit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    // Chooses the kind by the first character. depth counts the lists and maps already open, 0 for
    // the value of a key, so MAX_DEPTH of them may nest and the recursion through read_list and
    // read_map is bounded. out is assigned only on success.
    bool read_value(KeyValue& out, int depth) {
        if (at_end()) return failed("a value is missing");
        char c = peek();
        if (c == '"') {
            std::string s;
            if (!read_text(s)) return false;
            out = KeyValue(std::move(s));
            return true;
        }
        if (c == '[' || c == '{') {
            if (depth >= KeyFile::MAX_DEPTH) return failed("lists and maps nest too deeply");
            return c == '[' ? read_list(out, depth) : read_map(out, depth);
        }
        return read_word(out);
    }

    // Starts on the bracket and may run over several lines. [1, 2,] gives two elements, while [,]
    // fails because read_word finds no value at the comma.
    bool read_list(KeyValue& out, int depth) {
        _i++;
        KeyValue::List list;
        skip_space();
        if (!at_end() && peek() == ']') {
            _i++;
            out = KeyValue(std::move(list));
            return true;
        }
        for (;;) {
            skip_space();
            KeyValue e;
            if (!read_value(e, depth + 1)) return false;
            list.push_back(std::move(e));
            skip_space();
            if (at_end()) return failed("a list lacks its closing \"]\"");
            if (peek() == ',') {
                _i++;
                skip_space();
                if (!at_end() && peek() == ']') {  // a trailing comma
                    _i++;
                    out = KeyValue(std::move(list));
                    return true;
                }
                if (at_end()) return failed("a list lacks its closing \"]\"");
                continue;
            }
            if (peek() == ']') {
                _i++;
                out = KeyValue(std::move(list));
                return true;
            }
            return failed(
                Text::format("a list holds %s where \",\" or \"]\" belongs", shown(peek())));
        }
    }

    bool read_map(KeyValue& out, int depth) {
        _i++;
        KeyValue::Map map;
        skip_space();
        if (!at_end() && peek() == '}') {
            _i++;
            out = KeyValue(std::move(map));
            return true;
        }
        for (;;) {
            skip_space();
            std::string key;
            // Also reached after a comma, where the loop continues without having tested for the
            // end of the text.
            if (at_end()) return failed("a map lacks its closing \"}\"");
            if (!read_name("a map key", ':', key)) return false;
            skip_space();
            if (at_end() || peek() != ':') {
                return failed(Text::format("the map key %s lacks its \":\"", Text::quoted(key)));
            }
            _i++;
            skip_space();
            KeyValue e;
            if (!read_value(e, depth + 1)) return false;
            // A repeated map key takes the later value, as a repeated key in a section does.
            map.insert_or_assign(std::move(key), std::move(e));
            skip_space();
            if (at_end()) return failed("a map lacks its closing \"}\"");
            if (peek() == ',') {
                _i++;
                skip_space();
                if (!at_end() && peek() == '}') {  // a trailing comma
                    _i++;
                    out = KeyValue(std::move(map));
                    return true;
                }
                continue;
            }
            if (peek() == '}') {
                _i++;
                out = KeyValue(std::move(map));
                return true;
            }
            return failed(
                Text::format("a map holds %s where \",\" or \"}\" belongs", shown(peek())));
        }
    }

    // A bare word: true, false, a whole number or a real.
    bool read_word(KeyValue& out) {
        // Takes the whole run of word characters before judging it, so a message shows 1_000 or
        // 12abc entire rather than a part of it.
        size_t start = _i;
        while (!at_end()) {
            char c = peek();
            bool word = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                        (c >= 'A' && c <= 'Z') || c == '+' || c == '-' || c == '.' || c == '_';
            if (!word) break;
            _i++;
        }
        std::string_view w = _s.substr(start, _i - start);
        if (w.empty()) return failed(Text::format("%s cannot begin a value", shown(peek())));
        if (w == "true" || w == "false") {
            out = KeyValue(w == "true");
            return true;
        }
        // from_chars does not accept a leading plus, so it is removed. The minus stays in digits,
        // which lets -9223372036854775808 be read directly; its digits alone would exceed int64_t.
        // body serves only to judge the shape.
        std::string_view digits = w;
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        bool negative = !digits.empty() && digits.front() == '-';
        std::string_view body = negative ? digits.substr(1) : digits;
        // Digits alone make a whole number. One that does not fit is an error and does not turn
        // into a real, so the size of a number cannot change its type.
        if (!body.empty() && body.find_first_not_of("0123456789") == std::string_view::npos) {
            int64_t v = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
            if (ec != std::errc() || end != digits.data() + digits.size()) {
                return failed(Text::format("the whole number %s is out of range", w));
            }
            out = KeyValue(v);
            return true;
        }
        // Narrower than from_chars, which also knows the word infinity. A lone point is refused,
        // while .5 and -inf pass.
        bool numeric = !body.empty() &&
                       ((body[0] >= '0' && body[0] <= '9') || (body[0] == '.' && body.size() > 1) ||
                        body == "inf" || body == "nan");
        if (numeric && body.find('_') == std::string_view::npos) {
            double v = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v,
                                             std::chars_format::general);
            // The whole word must be used up: 0x10 stops after the 0 and is refused, while -1.5e3
            // is read to its end and gives -1500.
            if (end == digits.data() + digits.size() &&
                (ec == std::errc() || ec == std::errc::result_out_of_range)) {
                // 1e999 has the right shape but fits no double, so it gets a message of its own
                // instead of becoming infinity.
                if (ec == std::errc::result_out_of_range) {
                    return failed(Text::format("the real %s is out of range", w));
                }
                out = KeyValue(v);
                return true;
            }
        }
        return failed(
            Text::format("%s is not a value (texts go in double quotes)", Text::quoted(w)));
    }

    std::string_view _s;
    size_t _i = 0;
    int _line = 1;
    std::string _error;
};

}  // namespace

// ---- 4. KeyFile: files, sections and keys -------------------------------------------------

std::string KeyFile::parse(std::string_view text) {
    // Reading into a local list means that a text failing halfway leaves no partial result; the
    // old content is dropped then as well.
    std::vector<std::pair<std::string, Section>> sections;
    Reader reader(text);
    std::string problem = reader.read(sections);
    if (!problem.empty()) {
        _sections.clear();
        return problem;
    }
    _sections = std::move(sections);
    return "";
}

// Each failure leaves the object empty. The returned text names the file, while reason, which may
// be null, gets the cause alone.
std::string KeyFile::load(const std::string& path, std::string* reason) {
    _sections.clear();
    // The size is asked for first so that a file known to be too large is not brought into memory.
    int64_t size = Files::size(path);
    if (size > int64_t(MAX_FILE_BYTES)) {
        std::string why = Text::format("larger than %d bytes", MAX_FILE_BYTES);
        if (reason) *reason = why;
        return Text::format("%s: %s", path, why);
    }
    FileRead r = Files::read_all(path);
    if (!r.ok) {
        if (reason) *reason = Files::reason_of(r.error);
        return r.error;
    }
    if (r.bytes.size() > MAX_FILE_BYTES) {  // it grew while being read
        if (reason) *reason = "too large";
        return Text::format("%s: too large", path);
    }
    std::string why = parse(r.bytes);
    if (why.empty()) return "";
    if (reason) *reason = why;
    return Text::format("%s: %s", path, why);
}

// Built from the sections alone, so the comments and spacing of a loaded file are not reproduced,
// and a heading that was repeated comes out once. A section without keys still gets its heading.
std::string KeyFile::text() const {
    std::string out;
    bool first = true;
    for (const auto& [name, section] : _sections) {
        if (!first) out.push_back('\n');
        first = false;
        out.push_back('[');
        write_name(name, out);
        out += "]\n";
        for (const auto& [key, value] : section) {
            write_name(key, out);
            out += " = ";
            write_value(value, out);
            out.push_back('\n');
        }
    }
    return out;
}

std::string KeyFile::save(const std::string& path) const {
    return Files::write_atomic(path, text(), 0644);
}

KeyFile::Section* KeyFile::find_section(std::string_view section) {
    for (auto& s : _sections) {
        if (s.first == section) return &s.second;
    }
    return nullptr;
}

const KeyFile::Section* KeyFile::find_section(std::string_view section) const {
    for (const auto& s : _sections) {
        if (s.first == section) return &s.second;
    }
    return nullptr;
}

bool KeyFile::has_section(std::string_view section) const {
    return find_section(section);
}

bool KeyFile::has_key(std::string_view section, std::string_view key) const {
    return get(section, key) != nullptr;
}

// A missing section and a missing key both give nullptr, which the typed getters below rely on.
const KeyValue* KeyFile::get(std::string_view section, std::string_view key) const {
    const Section* s = find_section(section);
    if (!s) return nullptr;
    for (const auto& kv : *s) {
        if (kv.first == key) return &kv.second;
    }
    return nullptr;
}

// This and the other typed getters leave out untouched when they return false, so a caller can
// preset a default.
bool KeyFile::get_int(std::string_view section, std::string_view key, int64_t& out) const {
    const KeyValue* v = get(section, key);
    if (!v || !v->is_int()) return false;
    out = v->as_int();
    return true;
}

// Takes only a value written as a real: for k = 3 it returns false, and get_number is the one that
// accepts both.
bool KeyFile::get_real(std::string_view section, std::string_view key, double& out) const {
    const KeyValue* v = get(section, key);
    if (!v || !v->is_real()) return false;
    out = v->as_real();
    return true;
}

bool KeyFile::get_number(std::string_view section, std::string_view key, double& out) const {
    const KeyValue* v = get(section, key);
    if (!v || !(v->is_real() || v->is_int())) return false;
    // Whole numbers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
    out = v->is_int() ? double(v->as_int()) : v->as_real();
    return true;
}

bool KeyFile::get_text(std::string_view section, std::string_view key, std::string& out) const {
    const KeyValue* v = get(section, key);
    if (!v || !v->is_text()) return false;
    out = v->as_text();
    return true;
}

bool KeyFile::get_bool(std::string_view section, std::string_view key, bool& out) const {
    const KeyValue* v = get(section, key);
    if (!v || !v->is_bool()) return false;
    out = v->as_bool();
    return true;
}

bool KeyFile::get_list(std::string_view section, std::string_view key, KeyValue::List& out) const {
    const KeyValue* v = get(section, key);
    if (!v || !v->is_list()) return false;
    out = v->as_list();
    return true;
}

bool KeyFile::get_map(std::string_view section, std::string_view key, KeyValue::Map& out) const {
    const KeyValue* v = get(section, key);
    if (!v || !v->is_map()) return false;
    out = v->as_map();
    return true;
}

// Creates an absent section at the end. An existing key keeps its place, so the order of a saved
// file does not shift when values change.
void KeyFile::set(std::string_view section, std::string_view key, KeyValue value) {
    Section* s = find_section(section);
    if (!s) s = &_sections.emplace_back(std::string(section), Section()).second;
    for (auto& kv : *s) {
        if (kv.first == key) {
            kv.second = std::move(value);
            return;
        }
    }
    s->emplace_back(std::string(key), std::move(value));
}

// True only if something was removed. A section left without keys stays and is still written.
bool KeyFile::erase(std::string_view section, std::string_view key) {
    Section* s = find_section(section);
    if (!s) return false;
    return std::erase_if(*s, [&](const auto& kv) { return kv.first == key; }) > 0;
}

bool KeyFile::erase_section(std::string_view section) {
    return std::erase_if(_sections, [&](const auto& s) { return s.first == section; }) > 0;
}

std::vector<std::string> KeyFile::section_names() const {
    std::vector<std::string> out;
    for (const auto& s : _sections) out.push_back(s.first);
    return out;
}

// A missing section and an empty one both give an empty list; has_section tells them apart.
std::vector<std::string> KeyFile::section_keys(std::string_view section) const {
    std::vector<std::string> out;
    if (const Section* s = find_section(section)) {
        for (const auto& kv : *s) out.push_back(kv.first);
    }
    return out;
}

void KeyFile::clear() {
    _sections.clear();
}

// ---- 5. The encrypted form ----------------------------------------------------------------
// Layout: "KFS1" | iterations (u32, big-endian) | salt (16) | nonce (12) | ciphertext | tag (16).
// The 36-byte head is authenticated with the text, so no part of the file can change unnoticed.

namespace {

constexpr std::string_view SEALED_MAGIC = "KFS1";
constexpr size_t SALT_BYTES = 16;
constexpr size_t NONCE_BYTES = 12;
constexpr size_t TAG_BYTES = 16;
constexpr size_t KEY_BYTES = 32;
// 4 + 4 + 16 + 12 = 36. The code below also uses the offsets directly, with the rounds at 4, the
// salt at 8 and the nonce at 8 + 16 = 24, so a change of layout must touch save_encrypted and
// load_encrypted together.
constexpr size_t HEAD_BYTES = 4 + 4 + SALT_BYTES + NONCE_BYTES;
// Bounds on the stored round count: enough to resist guessing, few enough that a hostile file
// cannot make the reader spin for minutes.
constexpr uint32_t MIN_ITERATIONS = 10000;
constexpr uint32_t MAX_ITERATIONS = 10000000;

const unsigned char* bytes_of(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Stretches the pass phrase into a 32-byte key with PBKDF2 over HMAC-SHA-256. Both callers check
// the round count first, so it fits an int. The same phrase, salt and rounds give the same key,
// which is why salt and rounds are stored in the file.
bool derive_key(std::string_view pass, std::string_view salt, uint32_t iterations,
                unsigned char* key) {
    return PKCS5_PBKDF2_HMAC(pass.data(), int(pass.size()), bytes_of(salt), int(salt.size()),
                             int(iterations), EVP_sha256(), int(KEY_BYTES), key) == 1;
}

// Seals or opens with AES-256-GCM; false on any failure, including a tag that does not match.
bool gcm(bool seal, const unsigned char* key, std::string_view nonce, std::string_view head,
         std::string_view in, std::string& out, unsigned char* tag) {
    // tag is filled when sealing and read when opening. Each failing step below leaves through
    // break, so the context is freed at a single place.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return false;
    bool ok = false;
    int n = 0;
    out.assign(in.size() + 16, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    do {
        // The cipher is chosen without key or nonce first, because the nonce length must be set
        // before the nonce is given.
        if (EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr, seal ? 1 : 0) != 1)
            break;
        if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, int(nonce.size()), nullptr) != 1)
            break;
        if (EVP_CipherInit_ex(ctx, nullptr, nullptr, key, bytes_of(nonce), -1) != 1) break;
        // A null output buffer marks these bytes as authenticated only: they enter the tag but are
        // not encrypted.
        if (EVP_CipherUpdate(ctx, nullptr, &n, bytes_of(head), int(head.size())) != 1) break;
        if (EVP_CipherUpdate(ctx, o, &n, bytes_of(in), int(in.size())) != 1) break;
        int total = n;
        // When opening, the expected tag has to be in place before the final call, which compares
        // it and fails on a mismatch.
        if (!seal && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, int(TAG_BYTES), tag) != 1)
            break;
        if (EVP_CipherFinal_ex(ctx, o + total, &n) != 1) break;
        total += n;
        // The tag is complete only after the final call, so sealing fetches it here.
        if (seal && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, int(TAG_BYTES), tag) != 1) break;
        out.resize(size_t(total));
        ok = true;
    } while (false);
    EVP_CIPHER_CTX_free(ctx);
    // Opening decrypts the text before the tag is compared, so a failure must empty out to keep
    // unverified text from the caller.
    if (!ok) out.clear();
    return ok;
}

}  // namespace

std::string KeyFile::save_encrypted(const std::string& path, std::string_view pass_phrase,
                                    int iterations) const {
    uint32_t rounds = uint32_t(iterations);
    // A negative count is caught by the signed comparison; the upper bound is then tested on the
    // unsigned copy. load_encrypted applies the same bounds, so a count accepted here is accepted
    // there.
    if (iterations < int(MIN_ITERATIONS) || rounds > MAX_ITERATIONS) {
        return Text::format("cannot write %s (the round count %d is out of bounds)", path,
                            iterations);
    }
    unsigned char salt[SALT_BYTES];
    unsigned char nonce[NONCE_BYTES];
    // Drawn anew for each save. GCM must not use one nonce twice with the same key, and a new salt
    // gives a new key even for the same pass phrase.
    if (RAND_bytes(salt, int(SALT_BYTES)) != 1 || RAND_bytes(nonce, int(NONCE_BYTES)) != 1) {
        return Text::format("cannot write %s (no random bytes)", path);
    }
    std::string head(SEALED_MAGIC);
    // Highest byte first: 100000 is 0x000186A0 and is stored as 00 01 86 A0.
    for (int shift = 24; shift >= 0; shift -= 8) head.push_back(char((rounds >> shift) & 0xff));
    head.append(reinterpret_cast<const char*>(salt), SALT_BYTES);
    head.append(reinterpret_cast<const char*>(nonce), NONCE_BYTES);

    unsigned char key[KEY_BYTES];
    if (!derive_key(pass_phrase, std::string_view(head).substr(8, SALT_BYTES), rounds, key)) {
        return Text::format("cannot write %s (the key cannot be made)", path);
    }
    std::string sealed;
    unsigned char tag[TAG_BYTES];
    // The head must be complete before sealing because the tag covers all of it. The temporary
    // from text() lives until the call returns.
    bool ok = gcm(true, key, std::string_view(head).substr(8 + SALT_BYTES, NONCE_BYTES), head,
                  text(), sealed, tag);
    // Wiped before ok is looked at, so both outcomes pass here. A plain memset on a buffer that is
    // not read again may be optimised away.
    OPENSSL_cleanse(key, sizeof key);
    if (!ok) return Text::format("cannot write %s (sealing failed)", path);
    std::string file = head + sealed;
    file.append(reinterpret_cast<const char*>(tag), TAG_BYTES);
    return Files::write_atomic(path, file, 0600);
}

std::string KeyFile::load_encrypted(const std::string& path, std::string_view pass_phrase) {
    _sections.clear();
    int64_t size = Files::size(path);
    if (size > int64_t(MAX_FILE_BYTES)) return Text::format("%s: too large", path);
    FileRead r = Files::read_all(path);
    if (!r.ok) return r.error;
    std::string_view file = r.bytes;
    // At least 36 + 16 = 52 bytes, which keeps the subtraction for body from going below zero;
    // exactly 52 means an empty text.
    if (file.size() < HEAD_BYTES + TAG_BYTES || file.substr(0, 4) != SEALED_MAGIC) {
        return Text::format("%s is not a sealed key file", path);
    }
    uint32_t rounds = 0;
    // The cast matters: a byte such as A0 can be negative as a plain char and would set the upper
    // bits. 00 01 86 A0 goes through 0, 1 and 0x186 to 0x186A0, which is 100000.
    for (size_t i = 4; i < 8; i++) rounds = rounds << 8 | static_cast<unsigned char>(file[i]);
    // Checked before the key is derived, since the count is not yet authenticated: verifying the
    // tag needs the very key that the count helps to make.
    if (rounds < MIN_ITERATIONS || rounds > MAX_ITERATIONS) {
        return Text::format("%s is damaged (a bad round count)", path);
    }
    std::string_view head = file.substr(0, HEAD_BYTES);
    std::string_view body = file.substr(HEAD_BYTES, file.size() - HEAD_BYTES - TAG_BYTES);
    unsigned char tag[TAG_BYTES];
    std::memcpy(tag, file.data() + file.size() - TAG_BYTES, TAG_BYTES);
    unsigned char key[KEY_BYTES];
    if (!derive_key(pass_phrase, head.substr(8, SALT_BYTES), rounds, key)) {
        return Text::format("cannot open %s (the key cannot be made)", path);
    }
    std::string plain;
    // Passes the same 36 head bytes as sealing did. A wrong phrase and a changed byte both show
    // only as a tag that does not match, hence the joint message.
    bool ok = gcm(false, key, head.substr(8 + SALT_BYTES, NONCE_BYTES), head, body, plain, tag);
    OPENSSL_cleanse(key, sizeof key);
    if (!ok) return Text::format("cannot open %s: a wrong pass phrase or a damaged file", path);
    std::string why = parse(plain);
    // Reader copied what it needs into strings of its own, so the decrypted buffer can be wiped
    // whether or not the parse succeeded.
    OPENSSL_cleanse(plain.data(), plain.size());
    if (!why.empty()) return Text::format("%s: %s", path, why);
    return "";
}

}  // namespace engine
