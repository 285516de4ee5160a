#include "content/art_atlas.h"

#include <iterator>

#include "engine/text.h"

using engine::Text;

namespace {

using K = CopyValue::Kind;

bool inside(const engine::RectF& r, int width, int height) {
    return r.x >= 0 && r.y >= 0 && r.w >= 0 && r.h >= 0 && r.x + r.w <= float(width) &&
           r.y + r.h <= float(height);
}

// The entry of `key`, looked for first at `next` (a record lists its pieces in the same order
// in each of its maps), which then moves past what was found.
template <typename Map>
typename Map::const_iterator find_from(const Map& map, typename Map::const_iterator& next,
                                       const std::string& key) {
    if (next != map.end() && next->first == key) return next++;
    const auto found = map.find(key);
    if (found != map.end()) next = std::next(found);
    return found;
}

std::optional<ArtAtlas> refuse(std::string* problem, std::string why) {
    if (problem) *problem = std::move(why);
    return std::nullopt;
}

std::optional<ArtAtlas> taken(CopyRead read, std::string* problem) {
    if (!read.ok()) {
        if (problem) *problem = read.status == CopyRead::Status::MISSING ? "" : read.problem;
        return std::nullopt;
    }
    return ArtAtlas::from_record(read.record, problem);
}

}  // namespace

std::string ArtAtlas::file_of(const engine::Paths& paths, std::string_view path) {
    return ContentCopy::file_of(paths, DIR, path);
}

std::optional<ArtAtlas> ArtAtlas::read(const engine::Paths& paths, std::string_view path,
                                       std::string_view key, std::string* problem) {
    return taken(ContentCopy::read(file_of(paths, path), FORMAT_VERSION, key, true), problem);
}

std::optional<ArtAtlas> ArtAtlas::read_packaged(const engine::Paths& paths,
                                                std::string* problem) {
    const std::string file = paths.data(SHIPPED_PATH);
    CopyRead read = ContentCopy::read(file, FORMAT_VERSION, "", true);
    if (read.status == CopyRead::Status::MISSING) {
        if (problem) *problem = read.problem;
        return std::nullopt;
    }
    return taken(std::move(read), problem);
}

bool ArtAtlas::write(const engine::Paths& paths, std::string_view path,
                     std::string_view key) const {
    return ContentCopy::write(file_of(paths, path), FORMAT_VERSION, key, to_record());
}

CopyValue ArtAtlas::to_record() const {
    CopyValue record = CopyValue::map();
    CopyValue stored_pages = CopyValue::list();
    for (const engine::Image& page : pages)
        stored_pages.push(ContentCopy::picture_value(page, ContentCopy::PIXELS_RGBA8_SPANS));
    record.set("pages", std::move(stored_pages));
    record.set("white", CopyValue::rect(white_region));
    CopyValue stored_regions = CopyValue::map();
    for (const auto& [name, r] : regions) stored_regions.set(name, CopyValue::rect(r));
    record.set("regions", std::move(stored_regions));
    CopyValue stored_pages_of = CopyValue::map();
    for (const auto& [name, p] : page_of) stored_pages_of.set(name, CopyValue::integer(p));
    record.set("page_of", std::move(stored_pages_of));
    CopyValue stored_drawn = CopyValue::map();
    for (const auto& [name, rects] : drawn) {
        CopyValue list = CopyValue::list();
        for (const engine::Rect& r : rects) list.push(CopyValue::irect(r));
        stored_drawn.set(name, std::move(list));
    }
    record.set("drawn", std::move(stored_drawn));
    CopyValue stored_sizes = CopyValue::map();
    for (const auto& [name, s] : sizes) stored_sizes.set(name, CopyValue::pair(s.first, s.second));
    record.set("sizes", std::move(stored_sizes));
    return record;
}

std::optional<ArtAtlas> ArtAtlas::from_record(CopyValue& record, std::string* problem) {
    ArtAtlas atlas;
    CopyValue* stored_pages = record.find("pages");
    if (!stored_pages || !stored_pages->is(K::LIST) || stored_pages->as_list().empty() ||
        stored_pages->as_list().size() > size_t(MAX_PAGES)) {
        return refuse(problem, Text::format("it holds no list of 1 to %d pages", MAX_PAGES));
    }
    CopyValue::List& page_list = stored_pages->list_ref();
    for (size_t i = 0; i < page_list.size(); i++) {
        std::string why;
        const std::optional<ContentCopy::StoredPicture> stored =
            ContentCopy::stored_picture(page_list[i], PAGE_SIDE, &why);
        engine::Image page = stored ? ContentCopy::image_of(*stored, &why) : engine::Image();
        if (page.empty()) return refuse(problem, Text::format("page %d: %s", i, why));
        atlas.pages.push_back(std::move(page));
    }
    const CopyValue* white = record.find("white");
    if (!white || !white->is(K::RECT) ||
        !inside(white->as_rect(), atlas.pages[0].width(), atlas.pages[0].height())) {
        return refuse(problem, "its white region is not on page 0");
    }
    atlas.white_region = white->as_rect();

    CopyValue* sizes = record.find("sizes");
    CopyValue* drawn = record.find("drawn");
    CopyValue* regions = record.find("regions");
    CopyValue* page_of = record.find("page_of");
    if (!sizes || !sizes->is(K::MAP) || !drawn || !drawn->is(K::MAP) || !regions ||
        !regions->is(K::MAP) || !page_of || !page_of->is(K::MAP)) {
        return refuse(problem, "it lacks its sizes, drawn parts, regions or pages of pieces");
    }
    // A decoded map names each key once, mostly in order: each piece goes in at the end
    // (hinted) and its name is moved out of the record.
    for (CopyValue::Member& m : sizes->members_ref()) {
        if (!m.second.is(K::PAIR) || m.second.as_pair().first < 1 ||
            m.second.as_pair().second < 1) {
            return refuse(problem, Text::format("piece %s has no size", m.first));
        }
        atlas.sizes.emplace_hint(atlas.sizes.end(), std::move(m.first), m.second.as_pair());
    }
    auto next_size = atlas.sizes.cbegin();
    for (CopyValue::Member& m : drawn->members_ref()) {
        const auto size = find_from(atlas.sizes, next_size, m.first);
        if (size == atlas.sizes.end() || !m.second.is(K::LIST) || m.second.as_list().empty()) {
            return refuse(problem, Text::format("piece %s has no drawn parts", m.first));
        }
        std::vector<engine::Rect> rects;
        rects.reserve(m.second.as_list().size());
        for (const CopyValue& r : m.second.as_list()) {
            const engine::Rect& d = r.as_irect();
            if (!r.is(K::IRECT) || d.x < 0 || d.y < 0 || d.w < 1 || d.h < 1 ||
                int64_t(d.x) + d.w > size->second.first || int64_t(d.y) + d.h > size->second.second) {
                return refuse(problem, Text::format("a drawn part of piece %s leaves it", m.first));
            }
            rects.push_back(d);
        }
        atlas.drawn.emplace_hint(atlas.drawn.end(), std::move(m.first), std::move(rects));
    }
    if (atlas.drawn.size() != atlas.sizes.size()) {
        return refuse(problem, "its drawn parts and sizes name other pieces");
    }
    for (CopyValue::Member& m : page_of->members_ref()) {
        if (!m.second.is(K::INT) || m.second.as_int() < 0 ||
            m.second.as_int() >= int64_t(atlas.pages.size())) {
            return refuse(problem, Text::format("piece %s is on no page", m.first));
        }
        atlas.page_of.emplace_hint(atlas.page_of.end(), std::move(m.first),
                                   int(m.second.as_int()));
    }
    auto next_page = atlas.page_of.cbegin();
    next_size = atlas.sizes.cbegin();
    for (CopyValue::Member& m : regions->members_ref()) {
        const auto page = find_from(atlas.page_of, next_page, m.first);
        const auto size = find_from(atlas.sizes, next_size, m.first);
        if (page == atlas.page_of.end() || size == atlas.sizes.end() || !m.second.is(K::RECT)) {
            return refuse(problem, Text::format("piece %s has a region but no page", m.first));
        }
        const engine::RectF& r = m.second.as_rect();
        const engine::Image& on = atlas.pages[size_t(page->second)];
        if (!inside(r, on.width(), on.height()) || r.w != float(size->second.first) ||
            r.h != float(size->second.second)) {
            return refuse(problem,
                          Text::format("the region of piece %s is not on its page", m.first));
        }
        atlas.regions.emplace_hint(atlas.regions.end(), std::move(m.first), r);
    }
    if (atlas.regions.size() != atlas.page_of.size()) {
        return refuse(problem, "its regions and pages of pieces name other pieces");
    }
    return atlas;
}
