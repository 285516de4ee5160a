#pragma once
// Where each frame of a packed piece lies in its mesh, so that a packed flipbook, or a run of
// nova cells showing one frame, draws only that frame's triangles (engine draw ranges) instead
// of running the vertex stage over every packed frame and dropping the rest. A packed mesh
// holds its frames one after another, each vertex marked with its frame in the custom channel;
// a triangle's mark is its first vertex's. Found once per mesh for the run. Main thread only.

#include <memory>
#include <vector>

#include "engine/mesh3d.h"
#include "engine/scene3d.h"

class PackRanges {
public:
    // For each mark 0 to width - 1 (the custom value modulo `width`), the shortest run of the
    // first surface's indices (vertices when it has none) holding every triangle of that mark;
    // a mark without triangles has a count of 0. Empty for a mesh without one surface of marks.
    static const std::vector<engine::DrawRange>& of(const std::shared_ptr<engine::Mesh>& mesh, int width);
    // The run holding marks `low` to `high` (clamped to 0 .. width - 1), for the instances from
    // `first_instance` on; a count of 0 when none of them has triangles.
    static engine::DrawRange spanning(const std::vector<engine::DrawRange>& marks, int low, int high,
                                      uint32_t first_instance = 0, uint32_t instances = UINT32_MAX);
};
