// Flipbook models keep the file's order: the vertices and triangles of every mesh come out of
// the model reader in the order the file lists them, never re-sorted, so packing and the frame
// marks read back the pieces as the content generator wrote them.

#include <gtest/gtest.h>

#include <cstring>

#include "content_fixture.h"
#include "engine/model3d.h"

namespace {

class FlipbookOrderTest : public ContentFixture {};

}  // namespace

TEST_F(FlipbookOrderTest, TheReaderKeepsTheFilesVertexAndIndexOrder) {
    // Four vertices and two triangles listed out of any sorted order.
    const float positions[12] = {1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const uint16_t indices[6] = {3, 1, 0, 2, 0, 1};
    std::string bin(sizeof positions + sizeof indices, '\0');
    std::memcpy(bin.data(), positions, sizeof positions);
    std::memcpy(bin.data() + sizeof positions, indices, sizeof indices);
    write("assets/effects3d/order.bin", bin);
    write("assets/effects3d/order.gltf", R"({"asset": {"version": "2.0"},
        "buffers": [{"uri": "order.bin", "byteLength": 60}],
        "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48},
                        {"buffer": 0, "byteOffset": 48, "byteLength": 12}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3",
                       "min": [0, 0, 0], "max": [1, 0, 1]},
                      {"bufferView": 1, "componentType": 5123, "count": 6, "type": "SCALAR"}],
        "materials": [{"name": "fx_luz"}],
        "meshes": [{"name": "m", "primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
        "scenes": [{"nodes": [0]}],
        "nodes": [{"name": "q0", "children": [1]}, {"name": "a_luz", "mesh": 0}]})");
    const engine::ModelResult read = engine::ModelFile::load(paths.data("assets/effects3d/order.gltf"));
    ASSERT_TRUE(read.ok()) << read.problem;
    ASSERT_EQ(read.model->meshes.size(), 1u);
    const engine::MeshArrays& arrays = read.model->meshes[0]->surface(0).arrays;
    EXPECT_EQ(arrays.indices, (std::vector<uint32_t>{3, 1, 0, 2, 0, 1}));
    ASSERT_EQ(arrays.positions.size(), 4u);
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(arrays.positions[i], (engine::Vec3{positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]})) << i;
    }
}
