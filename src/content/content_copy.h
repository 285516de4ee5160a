#pragma once
// Content caches: built art kept in a file so that the next start reads it instead of building
// it again. A cache file is one record file (Zstandard-compressed, with a digest) holding one
// serialized CopyValue map that carries "format" and "key" beside its own fields. A development
// run keeps caches in the user data folder under a key of their sources; a packaged build reads
// the shipped copies with the same reader and writes none.
//
// Nothing read from a cache is trusted: CopyValue::decode checks every count against the bytes
// that remain, and each record's reader checks its fields before using them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/canvas.h"
#include "engine/files.h"
#include "engine/image.h"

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

    Kind kind() const { return _kind; }
    bool is(Kind kind) const { return _kind == kind; }
    int64_t as_int() const { return _kind == Kind::INT ? _int : 0; }
    double as_real() const { return _kind == Kind::REAL ? _real : 0; }
    const std::string& as_text() const { return _text; }   // TEXT and BYTES
    std::string& bytes_ref() { return _text; }  // lets a reader move big arrays out
    List& list_ref() { return _list; }
    const List& as_list() const { return _list; }
    const std::vector<Member>& members() const { return _members; }
    const engine::RectF& as_rect() const { return _rect; }
    const engine::Rect& as_irect() const { return _irect; }
    std::pair<int, int> as_pair() const { return {_irect.x, _irect.y}; }
    const std::vector<engine::Vec2>& as_points() const { return _points; }
    const std::vector<int32_t>& as_ints() const { return _ints; }

    const CopyValue* find(std::string_view key) const;  // a map's member, or nullptr
    CopyValue* find(std::string_view key);
    CopyValue& set(std::string key, CopyValue value);  // sets a map's member
    CopyValue& push(CopyValue value);                   // appends to a list

    bool operator==(const CopyValue&) const = default;

    std::string encode() const;
    // Reads what encode wrote; nothing, with *problem set, for anything else.
    static std::optional<CopyValue> decode(std::string_view bytes, std::string* problem);

private:
    Kind _kind = Kind::NONE;
    int64_t _int = 0;
    double _real = 0;
    std::string _text;
    List _list;
    std::vector<Member> _members;
    engine::RectF _rect;
    engine::Rect _irect;
    std::vector<engine::Vec2> _points;
    std::vector<int32_t> _ints;
};

struct CopyRead {
    enum class Status { OK, MISSING, UNUSABLE, OUTDATED };
    Status status = Status::MISSING;
    CopyValue record;     // the stored map when OK
    std::string problem;  // why it is not OK
    bool ok() const { return status == Status::OK; }
};

class ContentCopy {
public:
    // Pixel formats of cached pictures: the item atlas and the pieces' pictures keep RGBA8,
    // the ground pictures BPTC blocks compressed from sRGB colours (no mipmaps).
    static constexpr int PIXELS_RGBA8 = 0;
    static constexpr int PIXELS_BPTC_SRGB = 1;
    static constexpr size_t MAX_RECORD_BYTES = size_t(1) << 30;  // what a reader unpacks at most
    static constexpr std::string_view PACKAGED_SUFFIX = ".pck";  // the data file beside the program

    // The key of a cache built from the table `path` and the files or folders `written`, all
    // under the data root: an MD5 over the table, the sorted paths, their modification times
    // and the program's own path and times, as 32 lower-case hex digits.
    static std::string key_of(const engine::Paths& paths, std::string_view path,
                              std::vector<std::string> written);
    // The cache file for the table `path` in the user data folder's `dir`.
    static std::string file_of(const engine::Paths& paths, std::string_view dir,
                               std::string_view path);
    // The stored record, unless the file is missing, unreadable, holds no map, has another
    // "format" or (when `key` is not empty) another "key".
    static CopyRead read(const std::string& file, int format, std::string_view key);
    // Stores `content` with "format" and "key" added through a part file of this process that
    // is then renamed into place; failures are warnings only (false).
    static bool write(const std::string& file, int format, std::string_view key,
                      CopyValue content);
};
