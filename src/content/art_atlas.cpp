/*
 * Flattens a packed atlas into one block of bytes and rebuilds it from such a block, with
 * ContentCopy doing the file access and the key check. Writing goes through to_block, which walks
 * the name-sorted sizes map once per table, so the passes agree on order and offsets. Reading goes
 * through from_block, which bounds the tables first, then the page sizes, then decodes the pixels,
 * and last checks the pieces against the decoded pages. A refusal at any of these points drops the
 * whole atlas and passes the reason back through the problem pointer.
 */
#include "content/art_atlas.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/text.h"

using engine::Text;

// The helpers below copy numbers exactly as they lie in memory and swap no bytes, so a big-endian
// build would write and read another layout.
static_assert(std::endian::native == std::endian::little,
              "the atlas cache lays its tables out as little-endian words");

// The content of the atlas cache, all little-endian, offsets from the content's start:
//   head    pages u32, pieces u32, drawn parts u32, name bytes u32, white region 4 x f32
//   pages   per page: width u32, height u32, span bytes u64
//   pieces  per piece, names in ascending order: name offset u32, name length u32, width i32,
//           height i32, page i32 (-1: not packed), region 4 x f32, first drawn part u32,
//           drawn parts u32 (the pieces' drawn parts follow one another)
//   drawn   per drawn part: x, y, w, h i32
//   names   the pieces' names one after another (in the pieces' order), then zero bytes up to
//           a multiple of 4
//   pixels  each page's RGBA8 spans (ContentCopy::PIXELS_RGBA8_SPANS), page after page, to the end

namespace {

constexpr size_t HEAD_BYTES = 32;
constexpr size_t PAGE_BYTES = 16;
// Eleven fields of 4 bytes. A field added to the piece table must change this, the writes in
// to_block and the fixed offsets in from_block together.
constexpr size_t PIECE_BYTES = 44;
constexpr size_t DRAWN_BYTES = 16;

// A rectangle may touch the right and bottom edges. A NaN coordinate fails its comparison, so
// damaged floats are refused here too.
bool inside(const engine::RectF& r, int width, int height) {
    return r.x >= 0 && r.y >= 0 && r.w >= 0 && r.h >= 0 && r.x + r.w <= float(width) &&
           r.y + r.h <= float(height);
}

// Lets a failed check be a single return statement; the caller may pass a null problem when it
// does not want the reason.
std::optional<ArtAtlas> refuse(std::string* problem, std::string why) {
    if (problem) *problem = std::move(why);
    return std::nullopt;
}

// Callers spell out T, so the width stored is fixed at the call and does not follow the type of
// the expression passed in.
template <typename T>
void put(std::string& out, T v) {
    char raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    out.append(raw, sizeof(T));
}

void put_rect(std::string& out, const engine::RectF& r) {
    for (float f : {r.x, r.y, r.w, r.h}) put<float>(out, f);
}

// Fields read at fixed offsets that were checked to lie within the content.
class Fields {
public:
    explicit Fields(std::string_view in) : _in(in) {}
    template <typename T>
    T at(size_t offset) const {
        // The content may start at any address and its fields need not be aligned for T, so the
        // bytes are copied out; reading through a cast pointer would be undefined.
        T v;
        std::memcpy(&v, _in.data() + offset, sizeof(T));
        return v;
    }
    engine::RectF rect_at(size_t offset) const {
        return engine::RectF{at<float>(offset), at<float>(offset + 4), at<float>(offset + 8),
                             at<float>(offset + 12)};
    }

private:
    // Only a view: the content must outlive this reader.
    std::string_view _in;
};

}  // namespace

std::string ArtAtlas::file_of(const engine::Paths& paths, std::string_view path) {
    return ContentCopy::file_of(paths, DIR, path);
}

namespace {

// A missing file sets an empty reason, so that the caller can tell a plain miss from a record that
// is there but unusable.
std::optional<ArtAtlas> taken(const BlockCopy& read, std::string* problem) {
    if (!read.ok()) {
        if (problem) *problem = read.status == CopyRead::Status::MISSING ? "" : read.problem;
        return std::nullopt;
    }
    return ArtAtlas::from_block(read.content, problem);
}

}  // namespace

std::optional<ArtAtlas> ArtAtlas::read(const engine::Paths& paths, std::string_view path,
                                       std::string_view key, std::string* problem) {
    return taken(ContentCopy::read_block(file_of(paths, path), FORMAT_VERSION, key), problem);
}

std::optional<ArtAtlas> ArtAtlas::read_packaged(const engine::Paths& paths,
                                                std::string* problem) {
    const BlockCopy read = ContentCopy::read_block(paths.data(SHIPPED_PATH), FORMAT_VERSION, "");
    // Caught before taken, which would blank the reason: a shipped atlas that is missing is a
    // failure to report, not a plain miss.
    if (read.status == CopyRead::Status::MISSING) {
        if (problem) *problem = read.problem;
        return std::nullopt;
    }
    return taken(read, problem);
}

bool ArtAtlas::write(const engine::Paths& paths, std::string_view path,
                     std::string_view key) const {
    return write_file(file_of(paths, path), key);
}

bool ArtAtlas::write_file(const std::string& file, std::string_view key) const {
    return ContentCopy::write_block(file, FORMAT_VERSION, key, to_block());
}

// Each piece in sizes needs at least one drawn part, since from_block refuses a piece with none. A
// name found only in drawn, regions or page_of is not written.
std::string ArtAtlas::to_block() const {
    // Encoded before anything else, because the page table ahead of the pixels holds the byte
    // length of each page's spans.
    std::vector<std::string> spans;
    for (const engine::Image& page : pages)
        spans.push_back(ContentCopy::pixels_of(page, ContentCopy::PIXELS_RGBA8_SPANS));
    size_t drawn_parts = 0, name_bytes = 0;
    for (const auto& [name, size] : sizes) {
        const auto d = drawn.find(name);
        drawn_parts += d == drawn.end() ? 0 : d->second.size();
        name_bytes += name.size();
    }
    std::string out;
    put<uint32_t>(out, uint32_t(pages.size()));
    put<uint32_t>(out, uint32_t(sizes.size()));
    put<uint32_t>(out, uint32_t(drawn_parts));
    put<uint32_t>(out, uint32_t(name_bytes));
    put_rect(out, white_region);
    for (size_t i = 0; i < pages.size(); i++) {
        put<uint32_t>(out, uint32_t(pages[i].width()));
        put<uint32_t>(out, uint32_t(pages[i].height()));
        put<uint64_t>(out, uint64_t(spans[i].size()));
    }
    // Running offsets into the names and the drawn parts. For names of 2 and 3 bytes the stored
    // name offsets are 0 and 2; from_block recounts both and refuses gaps or overlaps.
    uint32_t name_at = 0, drawn_at = 0;
    for (const auto& [name, size] : sizes) {
        const auto page = page_of.find(name);
        const auto region = regions.find(name);
        // A piece counts as packed only with both a page and a region; otherwise page -1 and a
        // zero rectangle are stored.
        const bool packed = page != page_of.end() && region != regions.end();
        const auto d = drawn.find(name);
        const uint32_t parts = d == drawn.end() ? 0 : uint32_t(d->second.size());
        put<uint32_t>(out, name_at);
        put<uint32_t>(out, uint32_t(name.size()));
        put<int32_t>(out, size.first);
        put<int32_t>(out, size.second);
        put<int32_t>(out, packed ? page->second : -1);
        put_rect(out, packed ? region->second : engine::RectF{});
        put<uint32_t>(out, drawn_at);
        put<uint32_t>(out, parts);
        name_at += uint32_t(name.size());
        drawn_at += parts;
    }
    for (const auto& [name, size] : sizes) {
        const auto d = drawn.find(name);
        if (d == drawn.end()) continue;
        for (const engine::Rect& r : d->second) {
            for (int v : {r.x, r.y, r.w, r.h}) put<int32_t>(out, v);
        }
    }
    for (const auto& [name, size] : sizes) out += name;
    // Rounds up to a multiple of 4, so 101 bytes become 104. The tables are multiples of 4
    // already, so the names alone decide the padding, and from_block must round the same way to
    // find the pixels.
    out.resize((out.size() + 3) / 4 * 4, '\0');
    for (const std::string& s : spans) out += s;
    return out;
}

std::optional<ArtAtlas> ArtAtlas::from_block(std::string_view in, std::string* problem) {
    const Fields f(in);
    // Must come before the first read, as Fields does no bounds check of its own.
    if (in.size() < HEAD_BYTES) return refuse(problem, "its head is cut short");
    const uint32_t page_count = f.at<uint32_t>(0), piece_count = f.at<uint32_t>(4);
    const uint32_t drawn_count = f.at<uint32_t>(8), name_bytes = f.at<uint32_t>(12);
    if (page_count < 1 || page_count > uint32_t(MAX_PAGES)) {
        return refuse(problem, Text::format("it holds no list of 1 to %d pages", MAX_PAGES));
    }
    // Each count is below 2^32, so none of these sums can overflow.
    const uint64_t pages_at = HEAD_BYTES;
    const uint64_t pieces_at = pages_at + uint64_t(page_count) * PAGE_BYTES;
    const uint64_t drawn_at = pieces_at + uint64_t(piece_count) * PIECE_BYTES;
    const uint64_t names_at = drawn_at + uint64_t(drawn_count) * DRAWN_BYTES;
    const uint64_t pixels_at = (names_at + name_bytes + 3) / 4 * 4;
    // Once this holds, the reads at table offsets below stay within the content, whatever the
    // counts are.
    if (pixels_at > in.size()) return refuse(problem, "its tables run past its end");

    // The page table first, so that no page is made before all of them are known to fit.
    uint64_t span_bytes = 0, page_memory = 0;
    for (uint32_t i = 0; i < page_count; i++) {
        const size_t at = size_t(pages_at + uint64_t(i) * PAGE_BYTES);
        const uint32_t w = f.at<uint32_t>(at), h = f.at<uint32_t>(at + 4);
        const uint64_t bytes = f.at<uint64_t>(at + 8);
        if (w < 1 || h < 1 || w > uint32_t(PAGE_SIDE) || h > uint32_t(PAGE_SIDE)) {
            return refuse(problem, Text::format("page %d: it measures %d x %d", i, w, h));
        }
        // A full page of 4096 x 4096 takes 64 MiB, so sixteen of them just reach MAX_PAGE_BYTES
        // and a seventeenth is refused.
        page_memory += uint64_t(w) * h * 4;
        if (page_memory > MAX_PAGE_BYTES) {
            return refuse(problem, Text::format("its pages take more than %d bytes",
                                                MAX_PAGE_BYTES));
        }
        // The subtraction cannot wrap: pixels_at fits the content, and the spans accepted so far
        // were each checked against what was left.
        if (bytes > in.size() - pixels_at - span_bytes) {
            return refuse(problem, Text::format("page %d: its pixels run past the end", i));
        }
        span_bytes += bytes;
    }
    if (pixels_at + span_bytes != in.size()) {
        return refuse(problem, "bytes follow its last page");
    }
    ArtAtlas atlas;
    uint64_t span_at = pixels_at;
    for (uint32_t i = 0; i < page_count; i++) {
        const size_t at = size_t(pages_at + uint64_t(i) * PAGE_BYTES);
        const uint64_t bytes = f.at<uint64_t>(at + 8);
        ContentCopy::StoredPicture stored;
        stored.width = int(f.at<uint32_t>(at));
        stored.height = int(f.at<uint32_t>(at + 4));
        stored.format = ContentCopy::PIXELS_RGBA8_SPANS;
        // The pixels are handed over as a view into the content instead of a copy, so the content
        // has to stay alive through image_of.
        stored.borrowed = in.substr(size_t(span_at), size_t(bytes));
        stored.is_borrowed = true;
        span_at += bytes;
        std::string why;
        engine::Image page = ContentCopy::image_of(stored, &why);
        // An empty image is how a failed decode shows, with the reason in why.
        if (page.empty()) return refuse(problem, Text::format("page %d: %s", i, why));
        atlas.pages.push_back(std::move(page));
    }
    atlas.white_region = f.rect_at(16);
    if (!inside(atlas.white_region, atlas.pages[0].width(), atlas.pages[0].height())) {
        return refuse(problem, "its white region is not on page 0");
    }

    const std::string_view names = in.substr(size_t(names_at), name_bytes);
    std::string_view last_name;
    // How far the drawn parts and names have been claimed. Each piece must start exactly where the
    // one before it ended.
    uint32_t next_drawn = 0, next_name = 0;
    for (uint32_t i = 0; i < piece_count; i++) {
        const size_t at = size_t(pieces_at + uint64_t(i) * PIECE_BYTES);
        // The offset is compared with next_name before the length test, and next_name does not
        // exceed name_bytes, so name_bytes - name_at cannot wrap.
        const uint32_t name_at = f.at<uint32_t>(at), name_length = f.at<uint32_t>(at + 4);
        // Names follow one another, so that they take no more memory than their bytes.
        if (name_length == 0 || name_at != next_name || name_length > name_bytes - name_at) {
            return refuse(problem, Text::format("piece %d has no name of its own", i));
        }
        next_name += name_length;
        const std::string_view name = names.substr(name_at, name_length);
        // The strict comparison refuses duplicates as well as disorder, and the inserts at the end
        // of the maps below rely on it.
        if (i > 0 && !(last_name < name)) {
            return refuse(problem, Text::format("piece %s is out of order", name));
        }
        last_name = name;
        const int32_t w = f.at<int32_t>(at + 8), h = f.at<int32_t>(at + 12);
        const int32_t page = f.at<int32_t>(at + 16);
        const uint32_t first = f.at<uint32_t>(at + 36), parts = f.at<uint32_t>(at + 40);
        if (w < 1 || h < 1) return refuse(problem, Text::format("piece %s has no size", name));
        if (first != next_drawn || parts < 1 || parts > drawn_count - first) {
            return refuse(problem, Text::format("piece %s has no drawn parts", name));
        }
        next_drawn += parts;
        std::vector<engine::Rect> rects;
        // The count is bounded by the drawn table, which is known to fit the content, so a forged
        // number cannot ask for a huge allocation.
        rects.reserve(parts);
        for (uint32_t p = 0; p < parts; p++) {
            const size_t d_at = size_t(drawn_at + uint64_t(first + p) * DRAWN_BYTES);
            const engine::Rect d{f.at<int32_t>(d_at), f.at<int32_t>(d_at + 4),
                                 f.at<int32_t>(d_at + 8), f.at<int32_t>(d_at + 12)};
            // The sums are made in 64 bits, since x and w near the top of int32 would overflow
            // before the comparison.
            if (d.x < 0 || d.y < 0 || d.w < 1 || d.h < 1 || int64_t(d.x) + d.w > w ||
                int64_t(d.y) + d.h > h) {
                return refuse(problem, Text::format("a drawn part of piece %s leaves it", name));
            }
            rects.push_back(d);
        }
        std::string key(name);
        if (page >= 0) {
            const engine::RectF r = f.rect_at(at + 20);
            if (page >= int32_t(atlas.pages.size())) {
                return refuse(problem, Text::format("piece %s is on no page", name));
            }
            const engine::Image& on = atlas.pages[size_t(page)];
            // The region must be exactly the piece's size. Both are whole numbers no larger than a
            // page side here, which a float holds exactly, so comparing with != is sound.
            if (!inside(r, on.width(), on.height()) || r.w != float(w) || r.h != float(h)) {
                return refuse(problem,
                              Text::format("the region of piece %s is not on its page", name));
            }
            atlas.regions.emplace_hint(atlas.regions.end(), key, r);
            atlas.page_of.emplace_hint(atlas.page_of.end(), key, int(page));
        } else if (page != -1) {
            return refuse(problem, Text::format("piece %s is on no page", name));
        }
        atlas.drawn.emplace_hint(atlas.drawn.end(), key, std::move(rects));
        // The last use of key, so it is moved; the inserts above need it intact.
        atlas.sizes.emplace_hint(atlas.sizes.end(), std::move(key), std::pair<int, int>{w, h});
    }
    // With the running checks above, this proves that every drawn part belongs to exactly one
    // piece; the next line does the same for the name bytes.
    if (next_drawn != drawn_count) return refuse(problem, "it holds drawn parts of no piece");
    if (next_name != name_bytes) return refuse(problem, "it holds names of no piece");
    return atlas;
}
