#pragma once
// Filling the system's "%s" / "%d" message templates. Templates may come from data files, so
// filling never interprets anything but "%s", "%d", "%x", "%02X"-style width/hex placeholders
// and "%%": missing arguments leave the placeholder as it stands, extra arguments are ignored,
// and nothing reads past the arguments given.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class TextArg {
public:
    TextArg(std::string_view s) : _v(std::string(s)) {}  // NOLINT: implicit by design
    TextArg(const std::string& s) : _v(s) {}             // NOLINT
    TextArg(const char* s) : _v(std::string(s ? s : "")) {}  // NOLINT
    TextArg(int v) : _v(int64_t(v)) {}                   // NOLINT
    TextArg(long v) : _v(int64_t(v)) {}                  // NOLINT
    TextArg(long long v) : _v(int64_t(v)) {}             // NOLINT
    TextArg(unsigned v) : _v(int64_t(v)) {}              // NOLINT
    TextArg(unsigned long v) : _v(int64_t(v)) {}         // NOLINT
    TextArg(unsigned long long v) : _v(int64_t(v)) {}    // NOLINT
    TextArg(double v) : _v(v) {}                         // NOLINT
    const std::variant<std::string, int64_t, double>& value() const { return _v; }

private:
    std::variant<std::string, int64_t, double> _v;
};

class Text {
public:
    // Fills a template: %s (any argument as text), %d / %i (a whole number; a text goes in as it
    // stands), %x / %X (hex), %f / %.Nf (a real), with optional 0 flag and width, and %%.
    static std::string fill(std::string_view templ, std::initializer_list<TextArg> args);

    template <typename... A>
    static std::string format(std::string_view templ, const A&... args) {
        return fill(templ, {TextArg(args)...});
    }
    static std::string quoted(std::string_view s);  // s in double quotes, \" and \\ escaped
    static std::string lower(std::string_view s);   // ASCII lower case
    static std::string upper(std::string_view s);   // ASCII upper case
    static std::string trim(std::string_view s);    // without leading and trailing blanks
};

}  // namespace engine
