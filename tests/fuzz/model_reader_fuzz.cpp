// Fuzz target of the model file reader: any bytes must give a model or a problem text, never a
// crash, an out-of-bounds read, a hang or unbounded memory; whatever reads must also copy, pose
// by each of its clips and give its posed bounds.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/clip3d.h"
#include "engine/model3d.h"
#include "engine/scene3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::ModelResult r =
        engine::ModelFile::parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.glb");
    if (!r.ok()) return 0;
    std::unique_ptr<engine::Node3D> copy = r.model->instantiate();
    for (const auto& clip : r.model->clips)
        if (copy->clips()->set_current(clip->name)) copy->clips()->seek(*copy, clip->length * 0.5f);
    engine::posed_aabb(*copy);
    return 0;
}
