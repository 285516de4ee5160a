#pragma once
// Turns an outfit model into a figure: its 3D node tree with skeleton and clips, every surface
// painted by the outfit material (the shader "outfit_model"), so that one model shows every
// colour combination of an outfit. A body wears its character look (skin tone, hair and beard
// pieces on the head). Also answers what the shown pieces change: the four part tints, the
// lined skin zones and their colours, the shapes tucked and the meshes covered.
//
// Model files are read once and kept for the run (figures share their meshes); each figure's
// surfaces get materials of their own, since tints differ from creature to creature. Main thread
// only.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/data_files.h"
#include "content/outfit_model.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/model3d.h"
#include "engine/scene3d.h"
#include "engine/texture.h"
#include "model/outfit.h"

class OutfitFigures {
public:
    static constexpr int PLATE = 4;  // a palette picture's plate colour is its pixel at (4, 4)

    // A shown piece: its equipment name and the palette picture of the item (may be null).
    struct Held {
        std::string piece;
        const engine::Image* palette = nullptr;
    };

    explicit OutfitFigures(const engine::Paths& paths);
    ~OutfitFigures();

    // A new figure of the model in the pose, or null (logged) when its files do not read.
    std::unique_ptr<engine::Node3D> figure(const OutfitModel& model,
                                           OutfitModel::Pose pose = OutfitModel::Pose::WALKING);

    // A new equipment piece from "assets/outfits/equipment/%s.glb" (a piece or worn file name)
    // with the outfit material (black mask, the walking means), named after the file; null
    // (logged) when it does not read.
    std::unique_ptr<engine::Node3D> piece(const OutfitModel& model, const std::string& file);
    // Hangs a worn piece under the skeleton, its skinned meshes following the skeleton's bones;
    // answers the node holding it.
    static engine::Node3D& put_on(std::unique_ptr<engine::Node3D> piece, engine::Skeleton3D& skeleton);
    // Gives every surface of a piece the palette picture as its albedo.
    void dress(engine::Node3D& piece, const engine::Image& palette);
    // The file a worn piece is put on from: the rig's "over" entry for the first shown piece it
    // names, else its "wears" file; "" when the rig does not wear it.
    static std::string worn_file(const OutfitModel& model, const std::string& piece,
                                 const std::vector<Held>& held);
    // Whether any piece's covers name the mesh.
    static bool coverable(const OutfitModel& model, const std::string& mesh);

    // The four part tints (head, body, legs, feet) as sRGB colours; a part under a tucked
    // piece that the lining lists takes the lining colour.
    static std::array<engine::Color, 4> colours_of(const OutfitModel& model, const Outfit& outfit,
                                                   const std::vector<Held>& held);
    static int skin_under(const OutfitModel& model, const std::vector<Held>& held);
    static std::array<engine::Color, 8> linings(const OutfitModel& model, const std::vector<Held>& held);
    static std::vector<std::string> tucked(const OutfitModel& model, const std::vector<Held>& held);
    static std::vector<std::string> covered_by(const OutfitModel& model, const std::vector<Held>& held);
    // Sets the tints on every surface of a figure.
    static void paint(engine::Node3D& figure, const std::array<engine::Color, 4>& colours);
    // Lights every surface of a figure from `toward` (the way to the light, in the scene's
    // space) instead of the scene's light; none gives it back the scene's light.
    static void light(engine::Node3D& figure, std::optional<engine::Vec3> toward);
    static void line(engine::Node3D& figure, int zones, const std::array<engine::Color, 8>& colours);
    // The plate colour of a palette picture; none for a picture smaller than 5 x 5.
    static std::optional<engine::Color> plate_of(const engine::Image& palette);

    engine::Shader& shader() { return *_shader; }

private:
    std::shared_ptr<engine::Model3D> _file(const std::string& relative);
    engine::Texture* _picture(const std::string& relative);
    void _dress(engine::Node3D& root, engine::Texture& mask, const OutfitModel::Four& means,
                const OutfitModel& model);
    void _wear(engine::Node3D& root, const OutfitModel& model);

    DataFiles _files;
    std::unique_ptr<engine::Shader> _shader;
    std::unique_ptr<engine::Texture> _white, _black;
    std::map<std::string, std::shared_ptr<engine::Model3D>> _models;   // null: did not read
    std::map<std::string, std::unique_ptr<engine::Texture>> _pictures;  // null: did not read
    std::map<const engine::Image*, std::unique_ptr<engine::Texture>> _palettes;
};
