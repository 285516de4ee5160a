#include "content/content_copy.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/bc7.h"
#include "engine/block_file.h"
#include "engine/digest.h"
#include "engine/log.h"
#include "engine/os.h"
#include "engine/record_file.h"
#include "engine/text.h"

static_assert(std::endian::native == std::endian::little,
              "cache records copy arrays as little-endian bytes");

// --- values ------------------------------------------------------------------------------

CopyValue CopyValue::integer(int64_t v) {
    CopyValue c;
    c._kind = Kind::INT;
    c._int = v;
    return c;
}

CopyValue CopyValue::real(double v) {
    CopyValue c;
    c._kind = Kind::REAL;
    c._real = v;
    return c;
}

CopyValue CopyValue::text(std::string v) {
    CopyValue c;
    c._kind = Kind::TEXT;
    c._text = std::move(v);
    return c;
}

CopyValue CopyValue::bytes(std::string v) {
    CopyValue c;
    c._kind = Kind::BYTES;
    c._text = std::move(v);
    return c;
}

bool CopyValue::operator==(const CopyValue& o) const {
    return _kind == o._kind && _int == o._int && _real == o._real &&
           bytes_view() == o.bytes_view() && _list == o._list && _members == o._members &&
           _rect == o._rect && _irect == o._irect && _points == o._points && _ints == o._ints;
}

CopyValue CopyValue::list(List v) {
    CopyValue c;
    c._kind = Kind::LIST;
    c._list = std::move(v);
    return c;
}

CopyValue CopyValue::map() {
    CopyValue c;
    c._kind = Kind::MAP;
    return c;
}

CopyValue CopyValue::rect(const engine::RectF& v) {
    CopyValue c;
    c._kind = Kind::RECT;
    c._rect = v;
    return c;
}

CopyValue CopyValue::irect(const engine::Rect& v) {
    CopyValue c;
    c._kind = Kind::IRECT;
    c._irect = v;
    return c;
}

CopyValue CopyValue::pair(int a, int b) {
    CopyValue c;
    c._kind = Kind::PAIR;
    c._irect = engine::Rect{a, b, 0, 0};
    return c;
}

CopyValue CopyValue::points(std::vector<engine::Vec2> v) {
    CopyValue c;
    c._kind = Kind::POINTS;
    c._points = std::move(v);
    return c;
}

CopyValue CopyValue::ints(std::vector<int32_t> v) {
    CopyValue c;
    c._kind = Kind::INTS;
    c._ints = std::move(v);
    return c;
}

const CopyValue* CopyValue::find(std::string_view key) const {
    for (const Member& m : _members) {
        if (m.first == key) return &m.second;
    }
    return nullptr;
}

CopyValue* CopyValue::find(std::string_view key) {
    for (Member& m : _members) {
        if (m.first == key) return &m.second;
    }
    return nullptr;
}

CopyValue& CopyValue::set(std::string key, CopyValue value) {
    if (CopyValue* old = find(key)) {
        *old = std::move(value);
        return *old;
    }
    _members.emplace_back(std::move(key), std::move(value));
    return _members.back().second;
}

CopyValue& CopyValue::push(CopyValue value) {
    _list.push_back(std::move(value));
    return _list.back();
}

// --- encoding ----------------------------------------------------------------------------
// A value is its kind byte and then: INT i64; REAL f64; TEXT, BYTES u64 length and the bytes;
// LIST u64 count and the values; MAP u64 count and, per member, u64 key length, key, value;
// RECT 4 f64; IRECT 4 i32; PAIR 2 i32; POINTS u64 count and 2 f32 each; INTS u64 count and i32
// each. All little-endian.

namespace {

constexpr int MAX_DEPTH = 32;

template <typename T>
void put(std::string& out, T v) {
    char raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    out.append(raw, sizeof(T));
}

void put_count(std::string& out, size_t n) { put<uint64_t>(out, uint64_t(n)); }

void encode_into(const CopyValue& v, std::string& out) {
    using K = CopyValue::Kind;
    out.push_back(char(v.kind()));
    switch (v.kind()) {
        case K::NONE:
            break;
        case K::INT:
            put<int64_t>(out, v.as_int());
            break;
        case K::REAL:
            put<double>(out, v.as_real());
            break;
        case K::TEXT:
        case K::BYTES:
            put_count(out, v.bytes_view().size());
            out += v.bytes_view();
            break;
        case K::LIST:
            put_count(out, v.as_list().size());
            for (const CopyValue& e : v.as_list()) encode_into(e, out);
            break;
        case K::MAP:
            put_count(out, v.members().size());
            for (const CopyValue::Member& m : v.members()) {
                put_count(out, m.first.size());
                out += m.first;
                encode_into(m.second, out);
            }
            break;
        case K::RECT: {
            const engine::RectF& r = v.as_rect();
            for (float f : {r.x, r.y, r.w, r.h}) put<double>(out, double(f));
            break;
        }
        case K::IRECT: {
            const engine::Rect& r = v.as_irect();
            for (int i : {r.x, r.y, r.w, r.h}) put<int32_t>(out, int32_t(i));
            break;
        }
        case K::PAIR:
            put<int32_t>(out, int32_t(v.as_pair().first));
            put<int32_t>(out, int32_t(v.as_pair().second));
            break;
        case K::POINTS:
            put_count(out, v.as_points().size());
            for (const engine::Vec2& p : v.as_points()) {
                put<float>(out, p.x);
                put<float>(out, p.y);
            }
            break;
        case K::INTS:
            put_count(out, v.as_ints().size());
            out.append(reinterpret_cast<const char*>(v.as_ints().data()),
                       v.as_ints().size() * sizeof(int32_t));
            break;
    }
}

constexpr size_t MOST_RESERVED = 4096;  // members made room for before they are read

// A key given more than once keeps its first place and its last value, as CopyValue::set
// leaves it. Maps come with their keys in order as a rule, which is checked first.
void fold_repeated_keys(std::vector<CopyValue::Member>& members) {
    const size_t n = members.size();
    bool ascending = true;
    for (size_t i = 1; i < n && ascending; i++) {
        ascending = members[i - 1].first < members[i].first;
    }
    if (ascending) return;
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; i++) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return members[a].first < members[b].first;
    });
    std::vector<bool> dropped(n, false);
    bool any = false;
    for (size_t g = 0; g < n;) {
        size_t end = g + 1;
        while (end < n && members[order[end]].first == members[order[g]].first) end++;
        if (end - g > 1) {
            any = true;
            members[order[g]].second = std::move(members[order[end - 1]].second);
            for (size_t k = g + 1; k < end; k++) dropped[order[k]] = true;
        }
        g = end;
    }
    if (!any) return;
    size_t kept = 0;
    for (size_t i = 0; i < n; i++) {
        if (dropped[i]) continue;
        if (kept != i) members[kept] = std::move(members[i]);
        kept++;
    }
    members.erase(members.begin() + std::ptrdiff_t(kept), members.end());
}

class Reader {
public:
    Reader(std::string_view bytes, bool borrow)
        : _in(bytes),
          _borrow(borrow),
          _memory_left(COPY_MEMORY_FLOOR +
                       std::min(bytes.size(), SIZE_MAX / COPY_MEMORY_PER_BYTE) *
                           COPY_MEMORY_PER_BYTE) {}
    std::string problem;

    bool done() const { return _at == _in.size(); }

    template <typename T>
    bool get(T& v) {
        if (_in.size() - _at < sizeof(T)) return fail("it ends inside a value");
        std::memcpy(&v, _in.data() + _at, sizeof(T));
        _at += sizeof(T);
        return true;
    }
    // A count of things of at least `each` bytes that must still fit in what remains.
    bool count(size_t& n, size_t each) {
        uint64_t raw = 0;
        if (!get(raw)) return false;
        if (raw > (_in.size() - _at) / std::max<size_t>(each, 1)) {
            return fail("a count runs past its end");
        }
        n = size_t(raw);
        return true;
    }
    bool take(size_t n, std::string& out) {
        out.assign(_in.data() + _at, n);
        _at += n;
        return true;
    }
    bool fail(std::string_view why) {
        if (problem.empty()) problem = std::string(why);
        return false;
    }
    // Counts `n` things of `each` bytes of memory against what the record may take.
    bool spend(size_t n, size_t each) {
        if (n > _memory_left / each) return fail("its values would take more memory than its size allows");
        _memory_left -= n * each;
        return true;
    }

    bool value(CopyValue& out, int depth) {
        using K = CopyValue::Kind;
        if (depth > MAX_DEPTH) return fail("it nests too deep");
        uint8_t tag = 0;
        if (!get(tag)) return false;
        switch (K(tag)) {
            case K::NONE:
                out = CopyValue();
                return true;
            case K::INT: {
                int64_t v = 0;
                if (!get(v)) return false;
                out = CopyValue::integer(v);
                return true;
            }
            case K::REAL: {
                double v = 0;
                if (!get(v)) return false;
                out = CopyValue::real(v);
                return true;
            }
            case K::TEXT:
            case K::BYTES: {
                size_t n = 0;
                if (!count(n, 1)) return false;
                if (_borrow && K(tag) == K::BYTES && n >= CopyValue::BORROW_FROM) {
                    out = CopyValue::borrowed_bytes(_in.substr(_at, n));
                    _at += n;
                    return true;
                }
                std::string s;
                take(n, s);
                out = K(tag) == K::TEXT ? CopyValue::text(std::move(s))
                                        : CopyValue::bytes(std::move(s));
                return true;
            }
            case K::LIST: {
                size_t n = 0;
                if (!count(n, 1) || !spend(n, sizeof(CopyValue))) return false;
                CopyValue::List items(n);
                for (size_t i = 0; i < n; i++) {
                    if (!value(items[i], depth + 1)) return false;
                }
                out = CopyValue::list(std::move(items));
                return true;
            }
            case K::MAP: {
                size_t n = 0;
                if (!count(n, 9)) return false;
                out = CopyValue::map();
                std::vector<CopyValue::Member>& members = out.members_ref();
                members.reserve(std::min(n, MOST_RESERVED));
                for (size_t i = 0; i < n; i++) {
                    size_t kn = 0;
                    std::string key;
                    if (!count(kn, 1) || !spend(1, sizeof(CopyValue::Member)) || !take(kn, key))
                        return false;
                    members.emplace_back(std::move(key), CopyValue());
                    if (!value(members.back().second, depth + 1)) return false;
                }
                fold_repeated_keys(members);
                return true;
            }
            case K::RECT: {
                double d[4];
                for (double& x : d) {
                    if (!get(x)) return false;
                }
                out = CopyValue::rect(
                    engine::RectF{float(d[0]), float(d[1]), float(d[2]), float(d[3])});
                return true;
            }
            case K::IRECT: {
                int32_t d[4];
                for (int32_t& x : d) {
                    if (!get(x)) return false;
                }
                out = CopyValue::irect(engine::Rect{d[0], d[1], d[2], d[3]});
                return true;
            }
            case K::PAIR: {
                int32_t a = 0, b = 0;
                if (!get(a) || !get(b)) return false;
                out = CopyValue::pair(a, b);
                return true;
            }
            case K::POINTS: {
                size_t n = 0;
                if (!count(n, 8)) return false;
                std::vector<engine::Vec2> pts(n);
                for (engine::Vec2& p : pts) {
                    get(p.x);
                    get(p.y);
                }
                out = CopyValue::points(std::move(pts));
                return true;
            }
            case K::INTS: {
                size_t n = 0;
                if (!count(n, 4)) return false;
                std::vector<int32_t> v(n);
                if (n) std::memcpy(v.data(), _in.data() + _at, n * sizeof(int32_t));
                _at += n * sizeof(int32_t);
                out = CopyValue::ints(std::move(v));
                return true;
            }
        }
        return fail(engine::Text::format("it holds a value of unknown kind %d", int(tag)));
    }

private:
    std::string_view _in;
    size_t _at = 0;
    bool _borrow = false;
    size_t _memory_left;
};

}  // namespace

std::string CopyValue::encode() const {
    std::string out;
    encode_into(*this, out);
    return out;
}

CopyValue CopyValue::borrowed_bytes(std::string_view v) {
    CopyValue c;
    c._kind = Kind::BYTES;
    c._view = v;
    c._borrowed = true;
    return c;
}

std::optional<CopyValue> CopyValue::decode(std::string_view bytes, std::string* problem,
                                           bool borrow) {
    Reader reader(bytes, borrow);
    CopyValue out;
    if (!reader.value(out, 0)) {
        if (problem) *problem = reader.problem;
        return std::nullopt;
    }
    if (!reader.done()) {
        if (problem) *problem = "bytes follow its end";
        return std::nullopt;
    }
    return out;
}

// --- cache files -------------------------------------------------------------------------

namespace {

void put_le64(std::string& out, int64_t v) { put<int64_t>(out, v); }

std::string stem_of(const std::string& path) {
    const std::string name = engine::Files::file_name(path);
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string dir = engine::Files::parent(path);
    return dir.empty() ? stem : engine::Files::join(dir, stem);
}

}  // namespace

std::string ContentCopy::key_of(const engine::Paths& paths, std::string_view path,
                                std::vector<std::string> written) {
    const engine::FileRead table = engine::Files::read_all(paths.data(path));
    return key_of_read(paths, table.ok ? std::string_view(table.bytes) : std::string_view(),
                       std::move(written));
}

std::string ContentCopy::key_of_read(const engine::Paths& paths, std::string_view table,
                                     std::vector<std::string> written) {
    engine::Digest md5(engine::Digest::Kind::MD5);
    md5.update(table);
    std::sort(written.begin(), written.end());
    std::string joined;
    for (size_t i = 0; i < written.size(); i++) {
        if (i > 0) joined += '\n';
        joined += written[i];
    }
    md5.update(joined);
    std::string times;
    for (const std::string& w : written) {
        put_le64(times, engine::Files::modified_unix_msec(paths.data(w)));
    }
    md5.update(times);
    const std::string exe = engine::Os::executable_path();
    const int64_t exe_time = exe.empty() ? -1 : engine::Files::modified_unix_msec(exe);
    const int64_t pck_time =
        exe.empty() ? -1
                    : engine::Files::modified_unix_msec(stem_of(exe) + std::string(PACKAGED_SUFFIX));
    md5.update(engine::Text::format("%s %d %d", exe, exe_time, pck_time));
    return engine::Digest::hex(md5.finish());
}

std::string ContentCopy::file_of(const engine::Paths& paths, std::string_view dir,
                                 std::string_view path) {
    const std::string named = engine::Files::absolute(paths.data_root()) + std::string(path);
    return engine::Files::join(paths.user(dir), engine::Digest::hex(engine::Digest::md5(named)) +
                                                    ".bin");
}

CopyRead ContentCopy::read(const std::string& file, int format, std::string_view key,
                           bool borrow) {
    CopyRead out;
    engine::RecordRead record = engine::RecordFile::read(file, MAX_RECORD_BYTES);
    if (!record.ok()) {
        out.status = record.status == engine::RecordRead::Status::MISSING
                         ? CopyRead::Status::MISSING
                         : CopyRead::Status::UNUSABLE;
        out.problem = record.problem;
        return out;
    }
    std::string why;
    std::optional<CopyValue> value = CopyValue::decode(record.bytes, &why, borrow);
    // Borrowed arrays point into the unpacked bytes: they are kept (a move keeps them in
    // place); without borrowing they are let go at once.
    if (borrow) out.unpacked = std::move(record.bytes);
    record.bytes = engine::ByteBuffer();
    if (!value || !value->is(CopyValue::Kind::MAP)) {
        out.status = CopyRead::Status::UNUSABLE;
        out.problem = engine::Text::format("%s holds no record (%s)", file,
                                           value ? "not a map" : why);
        return out;
    }
    const CopyValue* stored_format = value->find("format");
    if (!stored_format || !stored_format->is(CopyValue::Kind::INT) ||
        stored_format->as_int() != format) {
        out.status = CopyRead::Status::OUTDATED;
        out.problem = engine::Text::format("%s is not of format %d", file, format);
        return out;
    }
    const CopyValue* stored_key = value->find("key");
    if (!key.empty() &&
        (!stored_key || !stored_key->is(CopyValue::Kind::TEXT) || stored_key->as_text() != key)) {
        out.status = CopyRead::Status::OUTDATED;
        out.problem = engine::Text::format("%s was built from other sources", file);
        return out;
    }
    out.status = CopyRead::Status::OK;
    out.record = std::move(*value);
    return out;
}

namespace {

// Writes `bytes` to a part file of this process beside `file` and renames it into place; then
// removes the part files of dead processes beside it.
bool keep(const std::string& file, std::string_view bytes) {
    const std::string made = engine::Files::make_dirs(engine::Files::parent(file));
    const std::string part = engine::Text::format("%s.%d.part", file, engine::Os::process_id());
    if (!made.empty()) {
        engine::Log::warning(engine::Text::format("Content copy: cannot write %s (%s)", part,
                                                  engine::Files::reason_of(made)));
        return false;
    }
    const std::string written = engine::Files::write_in_place(part, bytes);
    if (!written.empty()) {
        engine::Log::warning(engine::Text::format("Content copy: cannot write %s (%s)", part,
                                                  engine::Files::reason_of(written)));
        engine::Files::remove(part);
        return false;
    }
    const std::string renamed = engine::Files::rename(part, file);
    if (!renamed.empty()) {
        engine::Log::warning(engine::Text::format("Content copy: cannot keep %s (%s)", file,
                                                  engine::Files::reason_of(renamed)));
        engine::Files::remove(part);
        return false;
    }
    // The part files of this cache that crashed processes left.
    engine::Files::remove_dead_temporaries(file, ".", ".part");
    return true;
}

constexpr size_t BLOCK_ALIGN = 8;

size_t block_head_bytes(size_t key_bytes) {
    const size_t head = 8 + key_bytes;
    return (head + BLOCK_ALIGN - 1) / BLOCK_ALIGN * BLOCK_ALIGN;
}

}  // namespace

bool ContentCopy::write(const std::string& file, int format, std::string_view key,
                        CopyValue content) {
    content.set("format", CopyValue::integer(format));
    content.set("key", CopyValue::text(std::string(key)));
    return keep(file, engine::RecordFile::encode(content.encode(), 1));
}

bool ContentCopy::write_block(const std::string& file, int format, std::string_view key,
                              std::string_view content) {
    if (key.size() > MAX_KEY_BYTES) {
        engine::Log::warning(engine::Text::format("Content copy: cannot write %s (its key is "
                                                  "longer than %d bytes)",
                                                  file, MAX_KEY_BYTES));
        return false;
    }
    std::string block;
    const size_t head = block_head_bytes(key.size());
    block.reserve(head + content.size());
    put<uint32_t>(block, uint32_t(format));
    put<uint32_t>(block, uint32_t(key.size()));
    block += key;
    block.resize(head, '\0');
    block += content;
    return keep(file, engine::BlockFile::encode(block));
}

BlockCopy ContentCopy::read_block(const std::string& file, int format, std::string_view key) {
    using S = CopyRead::Status;
    BlockCopy out;
    engine::BlockRead read = engine::BlockFile::read(file, MAX_RECORD_BYTES);
    if (!read.ok()) {
        out.problem = read.problem;
        if (read.status == engine::BlockRead::Status::MISSING) {
            out.status = S::MISSING;
        } else if (read.status == engine::BlockRead::Status::FOREIGN &&
                   engine::RecordFile::is_record_file(read.file)) {
            out.status = S::OUTDATED;
            out.problem = engine::Text::format("%s is a cache of an older format", file);
        } else {
            out.status = S::UNUSABLE;
        }
        return out;
    }
    const std::string_view block = read.block();
    uint32_t stored_format = 0, key_bytes = 0;
    if (block.size() >= 8) {
        std::memcpy(&stored_format, block.data(), 4);
        std::memcpy(&key_bytes, block.data() + 4, 4);
    }
    if (block.size() < 8 || key_bytes > MAX_KEY_BYTES ||
        block.size() < block_head_bytes(key_bytes)) {
        out.status = S::UNUSABLE;
        out.problem = engine::Text::format("%s holds no cache (its head is cut short)", file);
        return out;
    }
    if (int64_t(stored_format) != int64_t(format)) {
        out.status = S::OUTDATED;
        out.problem = engine::Text::format("%s is not of format %d", file, format);
        return out;
    }
    if (!key.empty() && block.substr(8, key_bytes) != key) {
        out.status = S::OUTDATED;
        out.problem = engine::Text::format("%s was built from other sources", file);
        return out;
    }
    out.status = S::OK;
    out.content = block.substr(block_head_bytes(key_bytes));
    out.file = std::move(read.file);  // moving keeps the bytes where `content` points
    return out;
}

// --- stored pictures -------------------------------------------------------------------------

namespace {

constexpr size_t SPAN_HEAD = 8;   // first pixel, length
constexpr size_t SPAN_JOIN = 8;   // transparent pixels between spans that are kept instead

void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(char((v >> (8 * i)) & 0xff));
}

uint32_t get_u32(std::string_view in, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--) v = v << 8 | static_cast<unsigned char>(in[at + size_t(i)]);
    return v;
}

// The spans of the pixels that are not all zero, joined over short gaps.
std::string spans_of(const engine::Image& rgba) {
    std::string out;
    const uint8_t* bytes = rgba.data();
    const size_t count = size_t(rgba.width()) * size_t(rgba.height());
    const auto empty = [&](size_t i) {
        uint32_t word;
        std::memcpy(&word, bytes + i * 4, 4);
        return word == 0;
    };
    size_t i = 0;
    while (i < count) {
        while (i < count && empty(i)) ++i;
        if (i == count) break;
        const size_t first = i;
        size_t end = i;  // one past the last pixel that is not empty
        while (i < count) {
            if (!empty(i)) {
                end = ++i;
                continue;
            }
            size_t gap = i;
            while (gap < count && gap - end < SPAN_JOIN && empty(gap)) ++gap;
            if (gap == count || gap - end >= SPAN_JOIN) break;
            i = gap;
        }
        put_u32(out, uint32_t(first));
        put_u32(out, uint32_t(end - first));
        out.append(reinterpret_cast<const char*>(bytes + first * 4), (end - first) * 4);
        i = end;
    }
    return out;
}

}  // namespace

std::string ContentCopy::pixels_of(const engine::Image& picture, int format) {
    if (format == PIXELS_BC7) {
        const std::vector<uint8_t> blocks = engine::Bc7::encode(picture);
        return std::string(reinterpret_cast<const char*>(blocks.data()), blocks.size());
    }
    const engine::Image rgba = picture.format() == engine::PixelFormat::RGBA8
                                   ? engine::Image()
                                   : picture.converted(engine::PixelFormat::RGBA8);
    const engine::Image& source = rgba.empty() ? picture : rgba;
    if (format == PIXELS_RGBA8_SPANS) return spans_of(source);
    return std::string(reinterpret_cast<const char*>(source.data()), source.size_bytes());
}

CopyValue ContentCopy::picture_value(const engine::Image& picture, int format) {
    if (format != PIXELS_BC7 && format != PIXELS_RGBA8_SPANS) format = PIXELS_RGBA8;
    return CopyValue::list({CopyValue::integer(picture.width()), CopyValue::integer(picture.height()),
                            CopyValue::bytes(pixels_of(picture, format)),
                            CopyValue::integer(format)});
}

std::optional<ContentCopy::StoredPicture> ContentCopy::stored_picture(CopyValue& value,
                                                                      int max_side,
                                                                      std::string* problem) {
    using K = CopyValue::Kind;
    const auto refuse = [&](std::string why) -> std::optional<StoredPicture> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    CopyValue::List& fields = value.list_ref();
    if (!value.is(K::LIST) || fields.size() < 3 || fields.size() > 4 || !fields[0].is(K::INT) ||
        !fields[1].is(K::INT) || !fields[2].is(K::BYTES) ||
        (fields.size() == 4 && !fields[3].is(K::INT))) {
        return refuse("it is not [width, height, pixels, format]");
    }
    const int64_t w = fields[0].as_int(), h = fields[1].as_int();
    if (w < 1 || h < 1 || w > max_side || h > max_side)
        return refuse(engine::Text::format("it measures %d x %d", w, h));
    const int64_t format = fields.size() == 4 ? fields[3].as_int() : PIXELS_RGBA8;
    const size_t size = fields[2].bytes_view().size();
    if (format == PIXELS_BC7) {
        if (size != engine::Bc7::size_of(int(w), int(h)))
            return refuse(engine::Text::format("it holds %d bytes, not the BC7 blocks of %d x %d",
                                               size, w, h));
    } else if (format == PIXELS_RGBA8) {
        if (size != size_t(w) * size_t(h) * 4)
            return refuse(engine::Text::format("it holds %d bytes, not %d x %d x 4", size, w, h));
    } else if (format != PIXELS_RGBA8_SPANS) {
        return refuse(engine::Text::format("it is in pixel format %d, which this build does "
                                           "not read",
                                           format));
    }
    StoredPicture stored;
    stored.width = int(w);
    stored.height = int(h);
    stored.format = int(format);
    if (fields[2].borrowed()) {
        stored.borrowed = fields[2].bytes_view();
        stored.is_borrowed = true;
    } else {
        stored.data = std::move(fields[2].bytes_ref());
        fields[2].bytes_ref() = std::string();
    }
    return stored;
}

engine::Image ContentCopy::image_of(const StoredPicture& stored, std::string* problem) {
    const std::string_view data = stored.bytes();
    if (stored.format == PIXELS_BC7) {
        return engine::Bc7::decode(reinterpret_cast<const uint8_t*>(data.data()), data.size(),
                                   stored.width, stored.height, problem);
    }
    if (stored.format == PIXELS_RGBA8) {
        engine::Image image = engine::Image::from_bytes(
            stored.width, stored.height, engine::PixelFormat::RGBA8,
            reinterpret_cast<const uint8_t*>(data.data()), data.size());
        if (image.empty() && problem) *problem = "its pixels do not fit it";
        return image;
    }
    // Every byte is written once: the gaps between spans are cleared as they are passed.
    engine::Image image = engine::Image::make_for_overwrite(stored.width, stored.height);
    uint8_t* pixels = image.data();
    const size_t count = size_t(stored.width) * size_t(stored.height);
    size_t at = 0;
    size_t next = 0;  // the first pixel a span may start at; every pixel before it is set
    while (at < data.size()) {
        if (data.size() - at < SPAN_HEAD) {
            if (problem) *problem = "a span is cut short";
            return engine::Image();
        }
        const size_t first = get_u32(data, at);
        const size_t length = get_u32(data, at + 4);
        at += SPAN_HEAD;
        if (first < next || first >= count || length == 0 || length > count - first) {
            if (problem) *problem = "a span lies out of order or outside the picture";
            return engine::Image();
        }
        if ((data.size() - at) / 4 < length) {
            if (problem) *problem = "a span is cut short";
            return engine::Image();
        }
        std::memset(pixels + next * 4, 0, (first - next) * 4);
        std::memcpy(pixels + first * 4, data.data() + at, length * 4);
        at += length * 4;
        next = first + length;
    }
    std::memset(pixels + next * 4, 0, (count - next) * 4);
    return image;
}
