/*
 * Builds, compares, writes and reads back the values of cache records. A CopyValue keeps the
 * payload fields side by side, and its kind says which one counts; the makers set the kind with
 * its payload and leave the rest at their defaults. encode walks the tree depth first and appends
 * to one string. decode runs a Reader over the bytes, which calls itself for nested lists and maps
 * while one read position and one memory budget serve the whole tree. The switches in encode_into
 * and Reader::value must agree byte for byte, so a change to one needs its match in the other.
 */
#include "content/copy_value.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/text.h"

// Numbers are copied raw too, by copy_put on the way out and Reader::get on the way in, with no
// byte swap; in the other byte order the same record would read as different numbers.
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

// Comparing all the payloads works because those a kind does not use keep their defaults. Going
// through bytes_view lets a borrowed array equal an owned one of the same bytes. Map members are
// compared in order, so the same pairs set in another order are unequal, and a REAL holding NaN
// does not even equal itself.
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
    // A pair shares the integer rectangle's field: a and b sit in x and y, where as_pair reads
    // them.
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

// Walks the members from the front, so a lookup costs more the larger the map is. The result
// points into the member vector, and adding a member may leave it dangling.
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

// Replacing a value keeps the member's place, and a new key goes to the end, so encode writes
// members in the order they were first set. Call it on a MAP: the kind is not changed here, and
// encode writes members for that kind only. The returned reference may dangle once another member
// is added.
CopyValue& CopyValue::set(std::string key, CopyValue value) {
    if (CopyValue* old = find(key)) {
        *old = std::move(value);
        return *old;
    }
    _members.emplace_back(std::move(key), std::move(value));
    return _members.back().second;
}

// Meant for a LIST, as the kind is left alone here too; the returned reference may dangle after
// the next push.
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

// The outermost value has depth 0 and depth 32 still passes, so a chain of 33 values is the
// longest that can be read. The bound limits how far Reader::value can recurse on the stack.
constexpr int MAX_DEPTH = 32;

void put_count(std::string& out, size_t n) {
    copy_put<uint64_t>(out, uint64_t(n));
}

void encode_into(const CopyValue& v, std::string& out) {
    using K = CopyValue::Kind;
    // The enum's own number lands in the record, so reordering Kind or inserting a kind in the
    // middle would change the meaning of records already written.
    out.push_back(char(v.kind()));
    switch (v.kind()) {
        case K::NONE:
            break;
        case K::INT:
            copy_put<int64_t>(out, v.as_int());
            break;
        case K::REAL:
            copy_put<double>(out, v.as_real());
            break;
        case K::TEXT:
        case K::BYTES:
            // bytes_view rather than as_text, which is empty for a borrowed array.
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
            // Widening a float to a double is exact, so the narrowing in Reader::value gives the
            // same float back.
            for (float f : {r.x, r.y, r.w, r.h}) copy_put<double>(out, double(f));
            break;
        }
        case K::IRECT: {
            const engine::Rect& r = v.as_irect();
            for (int i : {r.x, r.y, r.w, r.h}) copy_put<int32_t>(out, int32_t(i));
            break;
        }
        case K::PAIR:
            copy_put<int32_t>(out, int32_t(v.as_pair().first));
            copy_put<int32_t>(out, int32_t(v.as_pair().second));
            break;
        case K::POINTS:
            put_count(out, v.as_points().size());
            for (const engine::Vec2& p : v.as_points()) {
                copy_put<float>(out, p.x);
                copy_put<float>(out, p.y);
            }
            break;
        case K::INTS:
            put_count(out, v.as_ints().size());
            // One block copy gives the same bytes as a copy_put for each number, and Reader::value
            // reads them back with one memcpy.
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
        // The comparison is strict, so equal neighbours count as out of order; a run that passes
        // therefore has no repeated key and needs no sorting.
        ascending = members[i - 1].first < members[i].first;
    }
    if (ascending) return;
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; i++) order[i] = i;
    // Indices are sorted and not the members, which must keep their places. The sort has to be
    // stable: within a group of equal keys the indices stay in reading order, so the first is the
    // place to keep and the last holds the value to keep.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return members[a].first < members[b].first; });
    std::vector<bool> dropped(n, false);
    bool any = false;
    for (size_t g = 0; g < n;) {
        size_t end = g + 1;
        while (end < n && members[order[end]].first == members[order[g]].first) end++;
        if (end - g > 1) {
            any = true;
            // Keys b, a, b with values 1, 2, 3 sort to the indices 1, 0, 2. The group of b is 0
            // and 2, so member 0 takes the value 3 and member 2 is dropped, leaving b = 3, a = 2.
            members[order[g]].second = std::move(members[order[end - 1]].second);
            for (size_t k = g + 1; k < end; k++) dropped[order[k]] = true;
        }
        g = end;
    }
    if (!any) return;
    size_t kept = 0;
    for (size_t i = 0; i < n; i++) {
        if (dropped[i]) continue;
        // Until the first dropped member kept equals i, and moving a member onto itself could lose
        // its contents.
        if (kept != i) members[kept] = std::move(members[i]);
        kept++;
    }
    members.erase(members.begin() + std::ptrdiff_t(kept), members.end());
}

// A cursor over the record's bytes. _at never passes the end, which keeps the subtraction
// _in.size() - _at from wrapping; whatever advances _at must have checked the remaining length
// first. The reading methods return false on failure, and the caller then gives up at once.
class Reader {
public:
    // A record of 1000 bytes may take 1048576 + 32000 = 1080576 bytes of memory. The min keeps the
    // multiplication from wrapping for a huge size.
    Reader(std::string_view bytes, bool borrow)
        : _in(bytes),
          _borrow(borrow),
          _memory_left(COPY_MEMORY_FLOOR + std::min(bytes.size(), SIZE_MAX / COPY_MEMORY_PER_BYTE) *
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
        // Dividing what remains, instead of multiplying the count, cannot overflow. With 20 bytes
        // left and 8 bytes a thing, 2 passes and 3 is refused. It also bounds raw by a size_t, so
        // the cast below loses nothing.
        if (raw > (_in.size() - _at) / std::max<size_t>(each, 1)) {
            return fail("a count runs past its end");
        }
        n = size_t(raw);
        return true;
    }
    // Does no check of its own: n must have come through count just before. It returns true so
    // that it can end a chain of conditions.
    bool take(size_t n, std::string& out) {
        out.assign(_in.data() + _at, n);
        _at += n;
        return true;
    }
    // The first reason is kept, and the false it returns lets a caller write return fail(...).
    bool fail(std::string_view why) {
        if (problem.empty()) problem = std::string(why);
        return false;
    }
    // Counts `n` things of `each` bytes of memory against what the record may take.
    bool spend(size_t n, size_t each) {
        // The budget is shared by the whole tree and nothing is given back, so many small lists
        // add up just as one large list does.
        if (n > _memory_left / each)
            return fail("its values would take more memory than its size allows");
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
                // Only BYTES are borrowed, because as_text can return nothing but the owned
                // string. Shorter arrays are copied even when borrowing is asked for.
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
                // The budget is charged before the vector exists, since items(n) builds all n
                // values at once.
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
                // A member takes at least 9 bytes: 8 for the length of its key, which may be
                // empty, and 1 for the kind of its value.
                if (!count(n, 9)) return false;
                out = CopyValue::map();
                std::vector<CopyValue::Member>& members = out.members_ref();
                // A large count gets room for 4096 members at first; beyond that the vector grows
                // only as members are really read and charged.
                members.reserve(std::min(n, MOST_RESERVED));
                for (size_t i = 0; i < n; i++) {
                    size_t kn = 0;
                    std::string key;
                    if (!count(kn, 1) || !spend(1, sizeof(CopyValue::Member)) || !take(kn, key))
                        return false;
                    // The member is added first and its value is then read in place. Nested reads
                    // fill vectors of their own, so the reference to back() holds throughout the
                    // call.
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
                // count has already secured 8 bytes for each point, so these reads cannot run out.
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
                // An empty vector may have a null data pointer, which memcpy must not be given
                // even for no bytes.
                if (n) std::memcpy(v.data(), _in.data() + _at, n * sizeof(int32_t));
                _at += n * sizeof(int32_t);
                out = CopyValue::ints(std::move(v));
                return true;
            }
        }
        // Each known kind returns from its case, so only a tag that Kind does not name, 12 or
        // above, comes here.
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
    // _text stays empty, so as_text and bytes_ref show nothing of a borrowed array. Copying the
    // value copies the view and not the bytes behind it.
    c._view = v;
    c._borrowed = true;
    return c;
}

std::optional<CopyValue> CopyValue::decode(std::string_view bytes, std::string* problem,
                                           bool borrow) {
    Reader reader(bytes, borrow);
    CopyValue out;
    // A failed read may leave out half filled; it is dropped here and never reaches the caller.
    if (!reader.value(out, 0)) {
        if (problem) *problem = reader.problem;
        return std::nullopt;
    }
    // A complete value followed by more bytes is refused as well, so a record holds exactly one
    // value.
    if (!reader.done()) {
        if (problem) *problem = "bytes follow its end";
        return std::nullopt;
    }
    return out;
}
