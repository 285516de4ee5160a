/*
 * Scans a mesh's triangles to learn which stretch of them carries each mark, keeps the answer in a
 * static map keyed by mesh and width, and joins the stretches of neighbouring marks into one draw
 * range. The joining step works from the list of stretches alone and never looks at the mesh.
 */
#include "presentation/effects3d/pack_ranges.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

struct Found {
    std::weak_ptr<engine::Mesh> mesh;  // a mesh made later at the same address is another
    std::vector<engine::DrawRange> marks;
};

std::vector<engine::DrawRange> ranges_of(const engine::Mesh& mesh, int width) {
    if (mesh.surface_count() != 1 || width < 1) return {};
    const engine::MeshArrays& a = mesh.surface(0).arrays;
    if (a.custom.size() != a.vertex_count() || a.vertex_count() == 0) return {};
    const size_t total = a.indices.empty() ? a.vertex_count() : a.indices.size();
    std::vector<engine::DrawRange> marks(static_cast<size_t>(width));
    std::vector<size_t> ends(size_t(width), 0);
    for (size_t t = 0; t + 3 <= total; t += 3) {
        const size_t vertex = a.indices.empty() ? t : a.indices[t];
        if (vertex >= a.custom.size()) return {};
        const int mark = int(std::lround(a.custom[vertex]));
        // Wraps negative marks too: with a width of 4, a mark of -1 gives (-1 + 4) % 4 = 3.
        const size_t m = size_t(((mark % width) + width) % width);
        // An end of 0 means the mark is not yet seen, since even the first triangle ends at 3.
        if (ends[m] == 0) marks[m].first = uint32_t(t);
        ends[m] = t + 3;
    }
    for (size_t m = 0; m < marks.size(); m++) marks[m].count = uint32_t(ends[m] - std::min<size_t>(ends[m], marks[m].first));
    return marks;
}

}  // namespace

const std::vector<engine::DrawRange>& PackRanges::of(const std::shared_ptr<engine::Mesh>& mesh, int width) {
    static std::map<std::pair<const engine::Mesh*, int>, Found> found;
    static const std::vector<engine::DrawRange> none;
    if (!mesh) return none;
    Found& f = found[{mesh.get(), width}];
    // A new entry holds an empty pointer and so is filled here, as is one whose mesh has died and
    // left its address to another.
    if (f.mesh.lock() != mesh) f = {mesh, ranges_of(*mesh, width)};
    return f.marks;
}

engine::DrawRange PackRanges::spanning(const std::vector<engine::DrawRange>& marks, int low, int high,
                                       uint32_t first_instance, uint32_t instances) {
    low = std::max(low, 0);
    high = std::min(high, int(marks.size()) - 1);
    uint32_t first = UINT32_MAX, end = 0;
    for (int m = low; m <= high; m++) {
        const engine::DrawRange& r = marks[size_t(m)];
        // An empty mark's first is no real position and must not pull the start of the run.
        if (r.count == 0) continue;
        first = std::min(first, r.first);
        end = std::max(end, r.first + r.count);
    }
    if (first == UINT32_MAX) return {0, 0, first_instance, instances};
    return {first, end - first, first_instance, instances};
}
