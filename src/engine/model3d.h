#pragma once
// 3D models read from glTF 2.0 files, binary (.glb) or text (.gltf with its .bin buffers and
// pictures beside it, or embedded as data): a prototype node tree with its meshes,
// materials, skins, clips and node extras, from which any number of instances are made. Reading
// never trusts the file: a file that cannot be read, or whose parts disagree (an index past its
// accessor, a joint past its skin, a view past its buffer...), gives a problem text and no
// model; sizes are checked against limits before anything is allocated for them.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/clip3d.h"
#include "engine/scene3d.h"

namespace engine {

class Model3D {
public:
    static constexpr size_t MAX_FILE_BYTES = size_t(64) << 20;
    static constexpr size_t MAX_NODES = 4096;
    static constexpr size_t MAX_VERTICES = size_t(1) << 20;  // per surface
    static constexpr size_t MAX_INDICES = size_t(1) << 22;   // per surface
    static constexpr size_t MAX_KEYS = size_t(1) << 20;      // per track
    static constexpr int MAX_TEXTURE_SIDE = 4096;

    std::string name;  // the file's name, for messages
    std::unique_ptr<Node3D> root;  // the prototype: never shown itself
    std::vector<std::shared_ptr<const Clip>> clips;
    std::vector<std::shared_ptr<Mesh>> meshes;
    std::vector<std::shared_ptr<StandardMaterial>> materials;

    // A new copy of the tree, carrying a clip player with the file's clips (shared, not copied);
    // its skins are bound to the copy's skeletons.
    std::unique_ptr<Node3D> instantiate() const;
    const Clip* clip(std::string_view clip_name) const;
};

struct ModelResult {
    std::unique_ptr<Model3D> model;
    std::string problem;  // why there is no model
    bool ok() const { return model != nullptr; }
};

// Reading of model files. Pictures are PNG; other files a .gltf names are read only from inside
// its own folder (a name reaching outside it is a problem).
//
// What the tree holds: a root node named after the file; glTF nodes keep their names (a
// missing or repeated name becomes "node_<i>" or "<name>_<i>"). Joints of skins become the bones
// of a Skeleton3D placed where their topmost joint's parent is ("<parent>_skeleton", or
// "skeleton" under the root); meshes and nodes hanging under a bone become children of a
// BoneAttachment3D following that bone. Attribute names: POSITION, NORMAL, TEXCOORD_0,
// COLOR_0, JOINTS_0, WEIGHTS_0 and the first one starting with "_" as the custom float channel.
// Blend-shape names come from the mesh's extras "targetNames".
class ModelFile {
public:
    static ModelResult load(const std::string& path);
    // `name` only appears in problem texts; `folder` is where the other files a .gltf names
    // are (empty: none are read).
    static ModelResult parse(std::string_view bytes, const std::string& name, const std::string& folder = {});
};

}  // namespace engine
