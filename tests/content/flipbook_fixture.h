#pragma once
// Small flipbook models for the look readers' tests: a .gltf with its .bin beside it, whose
// nodes the test writes as glTF nodes. Mesh 0 is a glowing triangle (material "fx_luz"),
// mesh 1 a solid one (material "fx_pedra_rock"); both have vertex colours.

#include <cstring>
#include <string>
#include <vector>

#include "content/look_entry.h"
#include "content_fixture.h"
#include "engine/json.h"

class FlipbookFixture : public ContentFixture {
protected:
    LookFiles files{paths};

    static engine::Json json(const std::string& text) {
        std::string problem;
        auto v = engine::Json::parse(text, &problem);
        EXPECT_TRUE(v) << problem << " in " << text;
        return v ? *v : engine::Json();
    }

    // Writes "assets/effects3d/<name>.gltf" with the given nodes (a JSON array) whose first
    // `roots` nodes... are listed by index in `roots`.
    void model(const std::string& name, const std::string& nodes, const std::string& roots) {
        const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float colors[12] = {1, 0.5f, 0, 1, 1, 0.5f, 0, 1, 1, 0.5f, 0, 1};
        const uint16_t indices[4] = {0, 1, 2, 0};
        std::string bin(sizeof positions + sizeof colors + sizeof indices, '\0');
        std::memcpy(bin.data(), positions, sizeof positions);
        std::memcpy(bin.data() + 36, colors, sizeof colors);
        std::memcpy(bin.data() + 84, indices, sizeof indices);
        write("assets/effects3d/" + name + ".bin", bin);
        const std::string prim = R"("attributes": {"POSITION": 0, "COLOR_0": 1}, "indices": 2)";
        write("assets/effects3d/" + name + ".gltf", R"({"asset": {"version": "2.0"},
            "buffers": [{"uri": ")" + name + R"(.bin", "byteLength": 92}],
            "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                            {"buffer": 0, "byteOffset": 36, "byteLength": 48},
                            {"buffer": 0, "byteOffset": 84, "byteLength": 6}],
            "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                           "min": [0, 0, 0], "max": [1, 0, 1]},
                          {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC4"},
                          {"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"}],
            "materials": [{"name": "fx_luz"}, {"name": "fx_pedra_rock"}],
            "meshes": [{"name": "glow", "primitives": [{)" + prim + R"(, "material": 0}]},
                       {"name": "rock", "primitives": [{)" + prim + R"(, "material": 1}]}],
            "scenes": [{"nodes": )" + roots + R"(}],
            "nodes": )" + nodes + "}");
    }

    // A frame model of `frames` frames "q0".. each holding one glowing mesh "m_luz".
    void frames_model(const std::string& name, int frames) {
        std::string nodes = "[", roots = "[";
        for (int i = 0; i < frames; i++) {
            nodes += std::string(i ? ", " : "") + R"({"name": "q)" + std::to_string(i) +
                     R"(", "children": [)" + std::to_string(frames + i) + "]}";
            roots += std::string(i ? ", " : "") + std::to_string(i);
        }
        for (int i = 0; i < frames; i++) nodes += R"(, {"name": "m_luz", "mesh": 0})";
        model(name, nodes + "]", roots + "]");
    }

    // A flipbook entry naming "assets/effects3d/<name>.gltf".
    static engine::Json entry(const std::string& name, int fps, int frames,
                              const std::string& extra = {}) {
        return json(R"({"scene": "assets/effects3d/)" + name + R"(.gltf", "fps": )" +
                    std::to_string(fps) + R"(, "frames": )" + std::to_string(frames) +
                    R"(, "aim": "south")" + (extra.empty() ? "" : ", " + extra) + "}");
    }
};
