#pragma once
// Key files: INI-style files of [sections] holding `key = value` lines with typed values, as the
// system keeps its configuration and the player's settings. Values are whole numbers (860),
// reals (0.5, 1e-3, inf), texts in double quotes with escapes ("a \"b\"\n"), true / false,
// lists in brackets ([1, "x", [true]]) and maps in braces ({"key": "F1", "item": 3}); lists
// and maps may span lines. Writing and reading back keeps every value and its type.
// Type queries are strict: 860.0 and "860" are not whole numbers. A bad file is refused whole
// with a problem that names its line; nothing throws and no input can crash the reader.
// The encrypted form seals the same text with a pass phrase (AES-256-GCM, key from
// PBKDF2-HMAC-SHA256 with a random salt); a wrong phrase or a damaged file is refused.

#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// One typed value of a key file.
class KeyValue {
public:
    enum class Type { INT, REAL, TEXT, BOOL, LIST, MAP };
    using List = std::vector<KeyValue>;
    using Map = std::map<std::string, KeyValue, std::less<>>;

    KeyValue() = default;  // the whole number 0
    template <std::integral I>
    requires(!std::same_as<I, bool>) KeyValue(I v)
        : _type(Type::INT), _int(int64_t(v)) {}               // NOLINT: implicit by design
    KeyValue(double v) : _type(Type::REAL), _real(v) {}       // NOLINT
    KeyValue(bool v) : _type(Type::BOOL), _int(v ? 1 : 0) {}  // NOLINT
    KeyValue(std::string v) : _type(Type::TEXT), _text(std::move(v)) {}  // NOLINT
    KeyValue(std::string_view v) : _type(Type::TEXT), _text(v) {}        // NOLINT
    KeyValue(const char* v) : _type(Type::TEXT), _text(v ? v : "") {}    // NOLINT
    KeyValue(List v) : _type(Type::LIST), _list(std::move(v)) {}         // NOLINT
    KeyValue(Map v) : _type(Type::MAP), _map(std::move(v)) {}            // NOLINT

    Type type() const { return _type; }
    bool is_int() const { return _type == Type::INT; }
    bool is_real() const { return _type == Type::REAL; }
    bool is_text() const { return _type == Type::TEXT; }
    bool is_bool() const { return _type == Type::BOOL; }
    bool is_list() const { return _type == Type::LIST; }
    bool is_map() const { return _type == Type::MAP; }

    int64_t as_int() const { return _type == Type::INT ? _int : 0; }    // 0 unless a whole number
    double as_real() const { return _type == Type::REAL ? _real : 0; }  // 0 unless a real
    bool as_bool() const { return _type == Type::BOOL && _int != 0; }
    const std::string& as_text() const;                // "" unless a text
    const List& as_list() const;                       // empty unless a list
    const Map& as_map() const;                         // empty unless a map
    const KeyValue* find(std::string_view key) const;  // a map's entry, or nullptr

    std::string write() const;                 // the value in key-file notation, on one line
    bool operator==(const KeyValue& o) const;  // same type and same value (reals bit-exact)

private:
    Type _type = Type::INT;
    int64_t _int = 0;
    double _real = 0;
    std::string _text;
    List _list;
    Map _map;
};

class KeyFile {
public:
    using Section = std::vector<std::pair<std::string, KeyValue>>;  // keys in file order

    static constexpr size_t MAX_FILE_BYTES = 16u << 20;  // bigger files are refused unread
    static constexpr int MAX_DEPTH = 64;                 // lists and maps nested deeper are refused
    static constexpr int DEFAULT_ITERATIONS = 200000;    // PBKDF2 rounds of a new encrypted file

    // Reads a file; "" on success, else the problem ("cannot read x (No such file or
    // directory)" or "x: line 3: ..."). `reason` gets the bare cause (the system's error text
    // or "line 3: ..."). On failure the file's content is left empty.
    std::string load(const std::string& path, std::string* reason = nullptr);
    std::string parse(std::string_view text);  // "" on success, else "line N: ..."; all or nothing
    std::string text() const;                  // the whole file as written by save
    std::string save(const std::string& path) const;  // atomic write; "" or the problem
    // Sealed with a pass phrase: an atomic write with mode 0600.
    std::string save_encrypted(const std::string& path, std::string_view pass_phrase,
                               int iterations = DEFAULT_ITERATIONS) const;
    std::string load_encrypted(const std::string& path, std::string_view pass_phrase);

    bool has_section(std::string_view section) const;
    bool has_key(std::string_view section, std::string_view key) const;
    const KeyValue* get(std::string_view section, std::string_view key) const;  // or nullptr
    // Typed reads: true and `out` set only when the key exists with exactly that type.
    bool get_int(std::string_view section, std::string_view key, int64_t& out) const;
    bool get_real(std::string_view section, std::string_view key, double& out) const;
    bool get_number(std::string_view section, std::string_view key,
                    double& out) const;  // int or real
    bool get_text(std::string_view section, std::string_view key, std::string& out) const;
    bool get_bool(std::string_view section, std::string_view key, bool& out) const;
    bool get_list(std::string_view section, std::string_view key, KeyValue::List& out) const;
    bool get_map(std::string_view section, std::string_view key, KeyValue::Map& out) const;

    void set(std::string_view section, std::string_view key, KeyValue value);  // adds or replaces
    bool erase(std::string_view section, std::string_view key);  // true when the key was there
    bool erase_section(std::string_view section);
    std::vector<std::string> section_names() const;                         // in file order
    std::vector<std::string> section_keys(std::string_view section) const;  // in file order
    void clear();
    bool empty() const { return _sections.empty(); }
    bool operator==(const KeyFile& o) const { return _sections == o._sections; }

private:
    Section* find_section(std::string_view section);
    const Section* find_section(std::string_view section) const;

    std::vector<std::pair<std::string, Section>> _sections;  // in file order
};

}  // namespace engine
