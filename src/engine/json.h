#pragma once
// JSON values, parsed and written by the engine. An object keeps its keys in the order they
// were read or set. Parsing never throws: a bad text gives nothing and a problem text.
// JsonRead offers typed reads for loaders, which report "must be ..." problems.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Json {
public:
    enum class Type { NUL, BOOL, INT, REAL, STRING, ARRAY, OBJECT };
    using Member = std::pair<std::string, Json>;

    Json() = default;  // null
    static Json boolean(bool v);
    static Json integer(int64_t v);
    static Json real(double v);
    static Json string(std::string v);
    static Json array();
    static Json object();

    // Parses a whole text; nothing and `problem` set ("line 3: ...") when it is not JSON.
    static std::optional<Json> parse(std::string_view text, std::string* problem);
    // Reads and parses a file; the problem names the file.
    static std::optional<Json> load_file(const std::string& path, std::string* problem);
    std::string dump(int indent = -1) const;  // indent < 0: one line

    Type type() const { return _type; }
    bool is_null() const { return _type == Type::NUL; }
    bool is_bool() const { return _type == Type::BOOL; }
    bool is_integer() const { return _type == Type::INT; }  // written without fraction/exponent
    bool is_number() const { return _type == Type::INT || _type == Type::REAL; }
    bool is_string() const { return _type == Type::STRING; }
    bool is_array() const { return _type == Type::ARRAY; }
    bool is_object() const { return _type == Type::OBJECT; }
    // True for an integer, or a real with no fraction that fits 64 bits (3.0 counts as 3).
    bool is_whole() const;

    bool as_bool() const { return _type == Type::BOOL && _int != 0; }
    int64_t as_int() const;  // an integer, a whole real, else 0
    double as_real() const;  // any number, else 0
    const std::string& as_string() const;  // "" unless a string

    size_t size() const;  // members of an object or elements of an array
    const Json& at(size_t i) const;  // an array's element; null when out of range
    const std::vector<Json>& elements() const;  // an array's elements (empty otherwise)
    const std::vector<Member>& members() const;  // an object's members (empty otherwise)
    const Json* find(std::string_view key) const;  // an object's member, or nullptr
    bool has(std::string_view key) const { return find(key) != nullptr; }
    const Json& operator[](std::string_view key) const;  // member, or null when missing

    Json& set(std::string key, Json value);  // sets an object's member (keeps its place)
    Json& push(Json value);                  // appends to an array
    Json& append(std::string key, Json value);  // adds a member without looking for the key
    bool operator==(const Json& o) const;

private:
    Type _type = Type::NUL;
    int64_t _int = 0;
    double _real = 0;
    std::string _str;
    std::vector<Json> _elements;
    std::vector<Member> _members;
};

// Typed reads for loaders. Each writes `problem` as `"key" must be ...` and returns false when the
// value is missing (unless optional) or of the wrong kind.
class JsonRead {
public:
    static bool integer(const Json& obj, std::string_view key, int64_t& out,
                        std::string& problem, int64_t lo = INT64_MIN, int64_t hi = INT64_MAX);
    static bool number(const Json& obj, std::string_view key, double& out, std::string& problem);
    static bool text(const Json& obj, std::string_view key, std::string& out,
                     std::string& problem);
    static bool boolean(const Json& obj, std::string_view key, bool& out, std::string& problem);
    static const Json* object(const Json& obj, std::string_view key, std::string& problem);
    static const Json* array(const Json& obj, std::string_view key, std::string& problem);
    // The top-level "format" number must equal `expected` (compared as a number).
    static bool format(const Json& root, int expected, std::string& problem,
                       std::string_view key = "format");
};

}  // namespace engine
