/*
 * Reads three groupings of flipbooks and answers which book, mark or length a play needs. Every
 * flipbook must be read before its art is returned, so the lookups dereference them without a
 * test. Position carries meaning here: ways runs parallel to WAYS, and orders runs parallel to
 * marks, so neither list may be reordered or filtered alone.
 */
#include "content/ways_art.h"

#include <cmath>

#include "content/json_numbers.h"

using engine::Json;

namespace {

std::string vector_text(engine::Vec2 v) {
    // Thousandths match the size of AIM_SLACK; an x of 0.70711 is rounded to 0.707.
    return "(" + LookEntry::number_text(std::round(v.x * 1000) / 1000) + ", " +
           LookEntry::number_text(std::round(v.y * 1000) / 1000) + ")";
}

}  // namespace

// --- ways --------------------------------------------------------------------------------

const FlipbookArt& WaysFlipbookArt::of(Creature::Direction facing) const {
    for (size_t i = 0; i < std::size(WAYS); i++) {
        if (WAYS[i].direction == facing) return *ways[i];
    }
    // Index 2 is south only because WAYS runs north, east, south, west; a change of that order
    // must change this too.
    return *ways[2];  // south
}

std::shared_ptr<const WaysFlipbookArt> WaysFlipbookArt::from_entry(const Json& entry,
                                                                   LookFiles& files) {
    using Self = WaysFlipbookArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    // With exactly 4 entries allowed and each of the 4 names required below, a misspelt or extra
    // way is refused instead of ignored.
    if (entry.size() != std::size(WAYS)) {
        return LookEntry::refused<Self>("not the 4 ways [north, east, south, west]");
    }
    auto art = std::make_shared<WaysFlipbookArt>();
    for (size_t i = 0; i < std::size(WAYS); i++) {
        const std::string way(WAYS[i].name);
        auto book = FlipbookArt::from_entry(entry[way], files);
        if (!book) return LookEntry::refused<Self>("the " + way + " is no flipbook");
        // Each book is modelled aimed its own way and is shown without turning.
        if (std::fabs(book->aim.x - WAYS[i].step.x) > AIM_SLACK ||
            std::fabs(book->aim.y - WAYS[i].step.y) > AIM_SLACK) {
            return LookEntry::refused<Self>("the " + way + " is aimed " + vector_text(book->aim) +
                                ", not its way");
        }
        art->ways[i] = std::move(book);
    }
    return art;
}

// --- auras -------------------------------------------------------------------------------

double AuraFlipbookArt::loop_msec() const { return loop_frames * 1000.0 / loop->fps; }

int AuraFlipbookArt::own_msec() const {
    // The two loops are rounded together, not one by one: 5 frames at 12 fps last 416.67 ms, so
    // two add 833, where rounding each first would add 834.
    return start->msec + int(std::round(2 * loop_msec())) + end->msec;
}

std::shared_ptr<const AuraFlipbookArt> AuraFlipbookArt::from_entry(const Json& entry,
                                                                   LookFiles& files) {
    using Self = AuraFlipbookArt;
    if (!entry.is_object()) return LookEntry::refused<Self>("not a table");
    auto art = std::make_shared<AuraFlipbookArt>();
    const std::pair<const char*, std::shared_ptr<const FlipbookArt>*> parts[] = {
        {"start", &art->start}, {"loop", &art->loop}, {"end", &art->end}};
    for (auto [name, book] : parts) {
        *book = FlipbookArt::from_entry(entry[name], files);
        if (!*book) return LookEntry::refused<Self>("its " + std::string(name) + " is no flipbook");
    }
    const Json& loop_frames = entry["loop_frames"];
    if (!loop_frames.is_number()) return LookEntry::refused<Self>("no loop_frames");
    const int64_t n = JsonNumbers::whole(loop_frames);
    // Checked as 64 bits before the narrowing to int. A loop book of 12 frames allows 1 to 12, so
    // playback never runs past its last frame.
    if (n < 1 || n > art->loop->frames) {
        return LookEntry::refused<Self>("a loop of " + std::to_string(n) + " frames out of its " +
                            std::to_string(art->loop->frames));
    }
    art->loop_frames = int(n);
    return art;
}

// --- crowns ------------------------------------------------------------------------------

size_t CrownArt::mark_of(int among) const {
    const int n = int(marks.size());
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again: with 3 marks, -1 gives -1, then 2. The test of n avoids a division by zero.
    return n ? size_t(((among % n) + n) % n) : 0;
}

std::shared_ptr<const CrownArt> CrownArt::from_entry(const Json& entry, LookFiles& files) {
    using Self = CrownArt;
    const Json& marks = entry["marks"];
    if (!marks.is_array() || marks.size() == 0) return LookEntry::refused<Self>("no marks");
    auto art = std::make_shared<CrownArt>();
    for (const Json& mark : marks.elements()) {
        auto book = FlipbookArt::from_entry(mark, files);
        if (!book) return LookEntry::refused<Self>("a mark that is no flipbook");
        art->marks.push_back(std::move(book));
    }
    const Json& orders = entry["orders"];
    // Equal counts let one index serve both lists: the order at i belongs to the mark at i.
    if (!orders.is_array() || orders.size() != marks.size()) {
        return LookEntry::refused<Self>("not an order for each mark");
    }
    for (const Json& order : orders.elements()) {
        // An order past MOST_ORDER would draw past the highest render priority.
        if (!order.is_number() || order.as_real() != std::trunc(order.as_real()) ||
            order.as_real() < 0 || order.as_real() > MOST_ORDER) {
            return LookEntry::refused<Self>("the order " +
                                (order.is_number() ? LookEntry::number_text(order.as_real())
                                                   : order.dump()) +
                                " is no place");
        }
        // The checks above leave only whole numbers from 0 to MOST_ORDER, so the conversion loses
        // nothing.
        art->orders.push_back(int(order.as_real()));
    }
    const Json& turned = entry["turned"];
    // The flag has to be given: an entry without it is refused and does not fall back to the false
    // of the field.
    if (!turned.is_bool()) return LookEntry::refused<Self>("no word on its turning");
    art->turned = turned.as_bool();
    return art;
}
