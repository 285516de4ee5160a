#pragma once
// The sprite atlas's slot allocator: hands out rectangles ("slots") on square pages of SIDE px
// and takes them back. It knows nothing of pictures. Free space is cut guillotine-wise; slots
// given back wait on an idle stack of their exact size and are reused only for that size, never
// merged, so a page is never emptied or closed and a request is answered without search when a
// slot of its size is idle.

#include <map>
#include <utility>
#include <vector>

#include "engine/image.h"

class AtlasPages {
public:
    // A page is a texture and its CPU picture, 4 MiB each at this side: pages open as content
    // comes (a page is never closed), so larger ones stood mostly empty.
    static constexpr int SIDE = 1024;
    static constexpr int PADDING = 2;
    static constexpr double MAX_COVERAGE = 0.35;

    struct Slot {
        int page = 0;
        engine::Rect rect;  // the picture's own area on the page, without the padding
        bool operator==(const Slot&) const = default;
    };
    struct Free {
        int page = 0;
        engine::Rect rect;
        bool operator==(const Free&) const = default;
    };

    // Whether a picture of that size gets a slot: its padded size is above 0 and at most SIDE
    // each way, and its padded area at most MAX_COVERAGE of a page.
    static bool fits(int width, int height);
    // A slot for a picture of that size, opening a page when none has room. Callers ask only
    // for sizes that fits() accepts.
    Slot take(int width, int height);
    void give_back(const Slot& slot);  // onto the idle stack of its exact size

    int page_count() const { return _page_count; }
    const std::vector<Free>& free_list() const { return _free; }
    size_t idle_count() const;

private:
    int _page_count = 0;
    std::vector<Free> _free;  // in the order added
    std::map<std::pair<int, int>, std::vector<Slot>> _idle;
};
