/*
 * Turns JSON text into a tree of Json values and writes such a tree back as text. Json::parse runs
 * nlohmann's event parser, whose events drive Builder; Builder attaches each value to the
 * innermost open container, so no nlohmann tree is built in between. Json::dump walks the finished
 * tree recursively and borrows nlohmann only for strings and reals. Reads of a wrong type or a
 * missing place answer with zero, a shared empty value or null, so lookups can be chained, while
 * JsonRead checks the type first and turns a mismatch into a message.
 */
#include "engine/json.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/files.h"
#include "engine/text.h"

namespace engine {

namespace {

using njson = nlohmann::ordered_json;

// Builds our value from the parser's events without recursion limits of its own; the parser's
// depth is bounded below so hostile input cannot exhaust the stack.
class Builder : public nlohmann::json_sax<njson> {
public:
    explicit Builder(Json& root) : _root(root) {}
    bool null() override { return add(Json()); }
    bool boolean(bool v) override { return add(Json::boolean(v)); }
    bool number_integer(number_integer_t v) override { return add(Json::integer(v)); }
    // The parser sends integers without a minus sign here. Those above INT64_MAX become reals
    // instead of wrapping to a negative: 9223372036854775808 is kept as a REAL of about 9.22e18,
    // while 9223372036854775807 stays an INT.
    bool number_unsigned(number_unsigned_t v) override {
        if (v > uint64_t(INT64_MAX)) return add(Json::real(double(v)));
        return add(Json::integer(int64_t(v)));
    }
    bool number_float(number_float_t v, const string_t&) override { return add(Json::real(v)); }
    bool string(string_t& v) override { return add(Json::string(std::move(v))); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(Json::object()); }
    // The key waits in _key until its value arrives. add or open then moves it out, so the keys of
    // a nested object can reuse the same string.
    bool key(string_t& k) override {
        _key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        _error = e.what();
        return false;
    }
    const std::string& error() const { return _error; }

private:
    // The 256th open container is accepted and the 257th refused. The bound also limits how deep
    // dump_to and operator== recurse on a parsed tree.
    static constexpr size_t MAX_DEPTH = 256;

    // Stores a value that opens nothing. With an empty stack it is the whole document, such as a
    // lone 42.
    bool add(Json v) {
        if (_stack.empty()) {
            _root = std::move(v);
            return true;
        }
        Json* top = _stack.back();
        if (top->is_array()) {
            top->push(std::move(v));
        } else {
            top->append(std::move(_key), std::move(v));
        }
        return true;
    }
    // Places an empty container first and then fills it where it lies in the tree. Returning false
    // makes sax_parse stop without calling parse_error, so the reason is set here.
    bool open(Json v) {
        if (_stack.size() >= MAX_DEPTH) {
            _error = "nested too deeply";
            return false;
        }
        Json* slot = nullptr;
        if (_stack.empty()) {
            _root = std::move(v);
            slot = &_root;
        } else {
            Json* top = _stack.back();
            if (top->is_array()) {
                slot = &top->push(std::move(v));
            } else {
                slot = &top->append(std::move(_key), std::move(v));
            }
        }
        // Pointers on the stack stay valid because a container grows only while it is the top. By
        // then its earlier children are closed and popped, so no element with a live pointer is
        // moved when the vector reallocates.
        _stack.push_back(slot);
        return true;
    }
    bool close() {
        _stack.pop_back();
        return true;
    }

    Json& _root;
    std::vector<Json*> _stack;
    std::string _key;
    std::string _error;
};

// One shared null for failed lookups, so at() and operator[] can return a reference that outlives
// the call.
const Json& null_json() {
    static const Json n;
    return n;
}

void dump_to(const Json& v, std::string& out, int indent, int depth);

// A negative indent writes nothing, which gives the one-line form; 0 gives line breaks without
// spaces. With indent 2 at depth 3 the next line begins with 6 spaces.
void newline(std::string& out, int indent, int depth) {
    if (indent < 0) return;
    out.push_back('\n');
    out.append(size_t(indent * depth), ' ');
}

// Leaves non-ASCII text unescaped. The replace handler puts U+FFFD where the bytes are not valid
// UTF-8; the default handler would throw out of dump().
void dump_string(const std::string& s, std::string& out) {
    out += njson(s).dump(-1, ' ', false, njson::error_handler_t::replace);
}

void dump_to(const Json& v, std::string& out, int indent, int depth) {
    switch (v.type()) {
        case Json::Type::NUL:
            out += "null";
            break;
        case Json::Type::BOOL:
            out += v.as_bool() ? "true" : "false";
            break;
        case Json::Type::INT:
            out += std::to_string(v.as_int());
            break;
        case Json::Type::REAL:
            // nlohmann writes 3.0 as "3.0", so a real is read back as a real. NaN and the
            // infinities, which JSON lacks, come out as null.
            out += njson(v.as_real()).dump();
            break;
        case Json::Type::STRING:
            dump_string(v.as_string(), out);
            break;
        case Json::Type::ARRAY: {
            out.push_back('[');
            bool first = true;
            for (const Json& e : v.elements()) {
                if (!first) out.push_back(',');
                first = false;
                newline(out, indent, depth + 1);
                dump_to(e, out, indent, depth + 1);
            }
            if (!v.elements().empty()) newline(out, indent, depth);
            out.push_back(']');
            break;
        }
        case Json::Type::OBJECT: {
            out.push_back('{');
            bool first = true;
            for (const Json::Member& m : v.members()) {
                if (!first) out.push_back(',');
                first = false;
                newline(out, indent, depth + 1);
                dump_string(m.first, out);
                out += indent < 0 ? ":" : ": ";
                dump_to(m.second, out, indent, depth + 1);
            }
            if (!v.members().empty()) newline(out, indent, depth);
            out.push_back('}');
            break;
        }
    }
}

}  // namespace

Json Json::boolean(bool v) {
    Json j;
    j._type = Type::BOOL;
    // Booleans share _int with integers; _type tells them apart.
    j._int = v ? 1 : 0;
    return j;
}
Json Json::integer(int64_t v) {
    Json j;
    j._type = Type::INT;
    j._int = v;
    return j;
}
Json Json::real(double v) {
    Json j;
    j._type = Type::REAL;
    j._real = v;
    return j;
}
Json Json::string(std::string v) {
    Json j;
    j._type = Type::STRING;
    j._str = std::move(v);
    return j;
}
Json Json::array() {
    Json j;
    j._type = Type::ARRAY;
    return j;
}
Json Json::object() {
    Json j;
    j._type = Type::OBJECT;
    return j;
}

// The tree grows in a local root that is returned only on success, so a text that fails halfway
// yields nothing. A null problem is allowed.
std::optional<Json> Json::parse(std::string_view text, std::string* problem) {
    Json root;
    Builder builder(root);
    bool ok = false;
    try {
        // The last argument asks for strict parsing: a second value after the first is an error,
        // so "1 2" fails.
        ok =
            njson::sax_parse(text.begin(), text.end(), &builder, njson::input_format_t::json, true);
    } catch (const std::exception& e) {
        if (problem) *problem = e.what();
        return std::nullopt;
    }
    if (!ok) {
        if (problem) {
            std::string e = builder.error().empty() ? "not valid JSON" : builder.error();
            // nlohmann's texts begin "[json.exception.parse_error.101] "; keep the sentence.
            size_t close = e.find("] ");
            *problem = close != std::string::npos ? e.substr(close + 2) : e;
        }
        return std::nullopt;
    }
    return root;
}

std::optional<Json> Json::load_file(const std::string& path, std::string* problem) {
    FileRead r = Files::read_all(path);
    if (!r.ok) {
        if (problem) *problem = r.error;
        return std::nullopt;
    }
    std::string why;
    std::optional<Json> j = parse(r.bytes, &why);
    if (!j && problem) *problem = Text::format("%s is not valid JSON (%s)", path, why);
    return j;
}

std::string Json::dump(int indent) const {
    std::string out;
    dump_to(*this, out, indent, 0);
    return out;
}

// The limits lie just inside the int64_t range, about 9.223e18, so the cast in as_int is defined
// for each real accepted here. 3.0 passes; 3.5, 1e19, NaN and the infinities do not.
bool Json::is_whole() const {
    if (_type == Type::INT) return true;
    if (_type != Type::REAL) return false;
    return std::isfinite(_real) && std::floor(_real) == _real && _real >= -9.2e18 &&
           _real <= 9.2e18;
}

int64_t Json::as_int() const {
    if (_type == Type::INT) return _int;
    if (_type == Type::REAL && is_whole()) return int64_t(_real);
    return 0;
}

double Json::as_real() const {
    if (_type == Type::INT) return double(_int);
    if (_type == Type::REAL) return _real;
    return 0;
}

const std::string& Json::as_string() const {
    static const std::string empty;
    return _type == Type::STRING ? _str : empty;
}

size_t Json::size() const {
    if (_type == Type::ARRAY) return _elements.size();
    if (_type == Type::OBJECT) return _members.size();
    return 0;
}

const Json& Json::at(size_t i) const {
    return (_type == Type::ARRAY && i < _elements.size()) ? _elements[i] : null_json();
}

const std::vector<Json>& Json::elements() const {
    static const std::vector<Json> empty;
    return _type == Type::ARRAY ? _elements : empty;
}

const std::vector<Json::Member>& Json::members() const {
    static const std::vector<Member> empty;
    return _type == Type::OBJECT ? _members : empty;
}

const Json* Json::find(std::string_view key) const {
    if (_type != Type::OBJECT) return nullptr;
    // A duplicated key counts by its last value, as parsers commonly do.
    for (size_t i = _members.size(); i-- > 0;) {
        if (_members[i].first == key) return &_members[i].second;
    }
    return nullptr;
}

const Json& Json::operator[](std::string_view key) const {
    const Json* j = find(key);
    return j ? *j : null_json();
}

// Anything but an object is first replaced by an empty one, losing its content. The returned
// reference holds until the next member is added, as the vector may then move its elements.
Json& Json::set(std::string key, Json value) {
    if (_type != Type::OBJECT) *this = object();
    for (Member& m : _members) {
        if (m.first == key) {
            m.second = std::move(value);
            return m.second;
        }
    }
    _members.emplace_back(std::move(key), std::move(value));
    return _members.back().second;
}

Json& Json::append(std::string key, Json value) {
    if (_type != Type::OBJECT) *this = object();
    _members.emplace_back(std::move(key), std::move(value));
    return _members.back().second;
}

Json& Json::push(Json value) {
    if (_type != Type::ARRAY) *this = array();
    _elements.push_back(std::move(value));
    return _elements.back();
}

// Numbers compare across types, so 1 equals 1.0. Two integers are compared as integers, because
// neighbours such as 9007199254740992 and 9007199254740993 become the same double. Order counts in
// objects as in arrays: {"a":1,"b":2} differs from {"b":2,"a":1}.
bool Json::operator==(const Json& o) const {
    if (is_number() && o.is_number()) {
        if (_type == Type::INT && o._type == Type::INT) return _int == o._int;
        return as_real() == o.as_real();
    }
    if (_type != o._type) return false;
    switch (_type) {
        case Type::NUL:
            return true;
        case Type::BOOL:
            return _int == o._int;
        case Type::STRING:
            return _str == o._str;
        case Type::ARRAY:
            return _elements == o._elements;
        case Type::OBJECT:
            return _members == o._members;
        default:
            return false;
    }
}

// Missing, wrong type and out of range share one message, and out is then left as it was. is_whole
// must come before as_int, which gives 0 for a text and would let it pass a range that includes 0.
// 5.0 is accepted as 5.
bool JsonRead::integer(const Json& obj, std::string_view key, int64_t& out, std::string& problem,
                       int64_t lo, int64_t hi) {
    const Json* v = obj.find(key);
    if (!v || !v->is_whole() || v->as_int() < lo || v->as_int() > hi) {
        if (lo == INT64_MIN && hi == INT64_MAX) {
            problem = Text::format("\"%s\" must be a whole number", key);
        } else {
            problem = Text::format("\"%s\" must be a whole number from %d to %d", key, lo, hi);
        }
        return false;
    }
    out = v->as_int();
    return true;
}

bool JsonRead::number(const Json& obj, std::string_view key, double& out, std::string& problem) {
    const Json* v = obj.find(key);
    if (!v || !v->is_number()) {
        problem = Text::format("\"%s\" must be a number", key);
        return false;
    }
    out = v->as_real();
    return true;
}

bool JsonRead::text(const Json& obj, std::string_view key, std::string& out, std::string& problem) {
    const Json* v = obj.find(key);
    if (!v || !v->is_string()) {
        problem = Text::format("\"%s\" must be a text", key);
        return false;
    }
    out = v->as_string();
    return true;
}

bool JsonRead::boolean(const Json& obj, std::string_view key, bool& out, std::string& problem) {
    const Json* v = obj.find(key);
    if (!v || !v->is_bool()) {
        problem = Text::format("\"%s\" must be true or false", key);
        return false;
    }
    out = v->as_bool();
    return true;
}

const Json* JsonRead::object(const Json& obj, std::string_view key, std::string& problem) {
    const Json* v = obj.find(key);
    if (!v || !v->is_object()) {
        problem = Text::format("\"%s\" must be an object", key);
        return nullptr;
    }
    return v;
}

const Json* JsonRead::array(const Json& obj, std::string_view key, std::string& problem) {
    const Json* v = obj.find(key);
    if (!v || !v->is_array()) {
        problem = Text::format("\"%s\" must be a list", key);
        return nullptr;
    }
    return v;
}

// is_number is tested first because as_real gives 0 for other types, which would match an expected
// 0. 1 and 1.0 both match an expected 1, and a root that is not an object fails because find gives
// nullptr.
bool JsonRead::format(const Json& root, int expected, std::string& problem, std::string_view key) {
    const Json* v = root.find(key);
    if (!v || !v->is_number() || v->as_real() != double(expected)) {
        problem = Text::format("\"%s\" must be %d", key, expected);
        return false;
    }
    return true;
}

}  // namespace engine
