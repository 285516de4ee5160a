#pragma once
// The values of content cache records and their byte form: a CopyValue is a small tree of
// numbers, texts, byte arrays, lists, maps and a few geometric kinds; encode writes it and
// decode reads it back, trusting nothing it reads.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/canvas.h"

// One value of a cache record: whole numbers, reals, texts, byte arrays, lists, maps with text
// keys, rectangles (reals), integer rectangles, integer pairs, lists of 2D points and lists of
// 32-bit whole numbers. Each kind survives a round trip through encode and decode.
class CopyValue {
public:
    enum class Kind : uint8_t {
        NONE,
        INT,
        REAL,
        TEXT,
        BYTES,
        LIST,
        MAP,
        RECT,
        IRECT,
        PAIR,
        POINTS,
        INTS
    };
    using List = std::vector<CopyValue>;
    using Member = std::pair<std::string, CopyValue>;

    CopyValue() = default;
    static CopyValue integer(int64_t v);
    static CopyValue real(double v);
    static CopyValue text(std::string v);
    static CopyValue bytes(std::string v);
    static CopyValue list(List v = {});
    static CopyValue map();
    static CopyValue rect(const engine::RectF& v);
    static CopyValue irect(const engine::Rect& v);
    static CopyValue pair(int a, int b);
    static CopyValue points(std::vector<engine::Vec2> v);
    static CopyValue ints(std::vector<int32_t> v);
    static CopyValue borrowed_bytes(std::string_view v);  // see decode

    Kind kind() const { return _kind; }
    bool is(Kind kind) const { return _kind == kind; }
    int64_t as_int() const { return _kind == Kind::INT ? _int : 0; }
    double as_real() const { return _kind == Kind::REAL ? _real : 0; }
    const std::string& as_text() const { return _text; }  // TEXT and BYTES not borrowed
    // TEXT and BYTES, borrowed or not.
    std::string_view bytes_view() const { return _borrowed ? _view : std::string_view(_text); }
    bool borrowed() const { return _borrowed; }
    std::string& bytes_ref() { return _text; }  // lets a reader move big arrays out
    List& list_ref() { return _list; }
    const List& as_list() const { return _list; }
    const std::vector<Member>& members() const { return _members; }
    std::vector<Member>& members_ref() { return _members; }  // for decode
    const engine::RectF& as_rect() const { return _rect; }
    const engine::Rect& as_irect() const { return _irect; }
    std::pair<int, int> as_pair() const { return {_irect.x, _irect.y}; }
    const std::vector<engine::Vec2>& as_points() const { return _points; }
    const std::vector<int32_t>& as_ints() const { return _ints; }

    const CopyValue* find(std::string_view key) const;  // a map's member, or nullptr
    CopyValue* find(std::string_view key);
    CopyValue& set(std::string key, CopyValue value);  // sets a map's member
    CopyValue& push(CopyValue value);                  // appends to a list

    bool operator==(const CopyValue& other) const;  // borrowed or not

    std::string encode() const;
    // Reads what encode wrote; nothing, with *problem set, for anything else. With `borrow`,
    // byte arrays of BORROW_FROM bytes or more are not copied but point into `bytes` (see
    // bytes_view), which must then outlive the value and every copy of it.
    static std::optional<CopyValue> decode(std::string_view bytes, std::string* problem,
                                           bool borrow = false);
    static constexpr size_t BORROW_FROM = size_t(1) << 16;

private:
    Kind _kind = Kind::NONE;
    int64_t _int = 0;
    double _real = 0;
    std::string _text;
    std::string_view _view;  // a borrowed BYTES value's bytes
    bool _borrowed = false;
    List _list;
    std::vector<Member> _members;
    engine::RectF _rect;
    engine::Rect _irect;
    std::vector<engine::Vec2> _points;
    std::vector<int32_t> _ints;
};

// What CopyValue::decode lets the values of a record take at most: MEMORY_PER_BYTE times its
// bytes and MEMORY_FLOOR more (a value takes far more room than the 1 to 9 bytes it may be
// written in, so a forged count of tiny values would otherwise ask for ~200 times the record).
inline constexpr size_t COPY_MEMORY_PER_BYTE = 32;
inline constexpr size_t COPY_MEMORY_FLOOR = size_t(1) << 20;

// Appends the bytes of a number as memory holds it: little-endian, the only order the caches are
// built for (copy_value.cpp checks it).
template <typename T>
inline void copy_put(std::string& out, T v) {
    char raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    out.append(raw, sizeof(T));
}
