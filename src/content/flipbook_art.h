#pragma once
// Flipbooks, the commonest 3D effect art: a model whose frames are sets of meshes shown one set
// after another at a fixed rate. `FlipbookArt` reads one flipbook entry of the look file, loads
// its model and keeps every frame's meshes with their placement, layer word and solidness, and
// answers the timing questions of the looks that play it (the frame at an age, the end, the
// shared frame grid, the nearest of several aims).
//
// A model comes in one of two forms. A frame model holds one node a frame, named "q" and the
// frame's number (FRAME_NAME), anywhere in its tree; the frame's pieces are the mesh nodes
// below it, each on the layer word that is the second "_" field of its name. A packed model
// holds instead one node "packs" under the root whose named values say how it was packed, with
// one holder "p%04d" a window of consecutive frames merged into a few meshes whose vertices
// carry their frame's mark in the custom channel. `FlipbookPack` holds the helpers of packing:
// merging frames into windows, numbering the windows, the floor-based cell frame timing and
// choosing windows for many cells that share one model.
//
// Readers refuse what would later divide by zero or read out of range: a rate below 1 frame a
// second, two frames of one number, more pivots than the packed shaders take, windows of no
// frames, a one-render book whose solid pieces are packed. The look reader contract is that of
// look_entry.h.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/look_entry.h"
#include "engine/canvas.h"
#include "engine/json.h"
#include "engine/math3d.h"
#include "engine/mesh3d.h"
#include "engine/model3d.h"
#include "model/creature.h"

class FlipbookArt : public LookArt {
public:
    static constexpr std::string_view FORM = "Flipbook art: %s";
    static constexpr std::string_view FRAME_NAME = "^q(\\d+)(_\\d+)?$";
    static constexpr double GRID_SLACK = 0.000001;
    static constexpr std::string_view LAYER_NAMES[] = {"luz", "pedra", "tras"};
    static constexpr std::string_view SOLID_MATERIAL = "fx_pedra";
    static constexpr int MOST_PIVOTS = 32;  // what the packed shaders take
    struct Aim {
        std::string_view name;
        Creature::Direction direction;
        engine::Vec2 step;  // x east, y south
    };
    static constexpr Aim AIMS[] = {
        {"north", Creature::Direction::NORTH, {0, -1}},
        {"east", Creature::Direction::EAST, {1, 0}},
        {"south", Creature::Direction::SOUTH, {0, 1}},
        {"west", Creature::Direction::WEST, {-1, 0}}};

    struct Piece {
        std::shared_ptr<engine::Mesh> mesh;
        engine::Mat4 at;    // relative to the model's root, model units (a tile a unit)
        std::string layer;  // "luz", "pedra" or "tras"
        bool solid = false;
    };

    std::shared_ptr<const engine::Model3D> scene;
    int fps = 1;
    int frames = 1;
    engine::Vec2 aim{0, 1};  // unit length, map x east and y south
    int msec = 0;            // ceil(frames x 1000 / fps)
    double phase_msec = 0;
    double final_msec = 0;   // 0: no final frame
    bool one_render = false;
    bool shown_colors = false;
    bool under_figures = false;
    int pack = 0;    // 0: not packed
    int stride = 0;
    std::vector<int32_t> windows_at;
    std::vector<int32_t> windows;
    std::vector<engine::Vec2> pivots;  // tiles (east, south)
    int source_frames = 0;
    std::vector<double> made_for;
    std::vector<std::vector<Piece>> pieces;  // one list a frame, or a window when packed
    int most_pieces = 0;

    // The frame at a look's age by nearest-frame timing; negative or at least `frames`: none.
    int frame_at(double age_msec) const;
    double ends_msec() const;
    // The start of the frame-grid step at or before `msec`.
    double grid_start(double msec) const;
    // The frame of a part born at `born_msec` that flips in step with the grid; -1 before its
    // grid start.
    int frame_on_grid(double age_msec, double born_msec) const;
    // The index of the aim nearest the way (the first of equally near ones; 0 for no aims).
    static int nearest_aim(const std::vector<engine::Vec2>& aims, engine::Vec2 way);
    // The map direction of an aim value: degrees counter-clockwise from east, or a way name.
    static std::optional<engine::Vec2> aim_of(const engine::Json& value);
    // A card part's entry with the card's "aim_degrees" as its aim and the card's "phase_msec"
    // wherever the part gives none of its own.
    static engine::Json on_card(const engine::Json& part, const engine::Json& card);

    static std::shared_ptr<const FlipbookArt> from_entry(const engine::Json& entry,
                                                         LookFiles& files);
};

class FlipbookPack {
public:
    static constexpr int FRAMES = 4;
    static constexpr std::string_view PACKS = "packs";
    static constexpr int CELL_STRIDE = 4;
    static constexpr double GRID_SLACK = 0.000001;

    // A frame piece to merge: its mesh, its transform to the model's root, its layer word, the
    // material of its mesh's first surface and its arrow (0 outside an arrow rain).
    struct FramePiece {
        std::shared_ptr<const engine::Mesh> mesh;
        engine::Mat4 transform;
        std::string layer;
        std::shared_ptr<engine::StandardMaterial> material;
        int arrow = 0;
    };
    // One merged mesh of a window.
    struct Laid {
        std::string layer;
        std::shared_ptr<engine::StandardMaterial> material;
        std::shared_ptr<engine::Mesh> mesh;
    };
    struct Windows {
        int width = 0;
        std::vector<int32_t> ages;
        std::vector<int32_t> windows;
        bool operator==(const Windows&) const = default;
    };

    // Merges frames into windows of `width` frames, one merged mesh for each layer word and
    // solidness in order of first appearance; each vertex's custom value is its frame's place
    // in the window plus width x its arrow. Nothing when the windows would leave frames out
    // (width below stride, unless both are 4) or either is below 1.
    static std::optional<std::vector<std::vector<Laid>>> pack(
        const std::vector<std::vector<FramePiece>>& frames, int width = FRAMES, int stride = FRAMES);
    // The first frame of every window: 10 frames give [0, 4, 8], 4 or fewer [0].
    static std::vector<int> firsts(int frames, int width = FRAMES, int stride = FRAMES);
    // The floor-based frame of a cell; -1 before its phase, `frames` once ended.
    static int cell_frame(double age_msec, int fps, double phase_msec, double final_msec,
                          int frames);
    // The narrowest windows from which every cell's frames can be shown at once, and the ages
    // at which the shown window changes; nothing when no width fits.
    static std::optional<Windows> windows_of(std::vector<double> starts, int fps,
                                             double phase_msec, double final_msec, int frames,
                                             int stride = CELL_STRIDE);
    // [stride, fps, phase, final, frames, starts sorted ascending].
    static std::vector<double> cells_made_for(std::vector<double> starts, int fps,
                                              double phase_msec, double final_msec, int frames,
                                              int stride = CELL_STRIDE);
    static double grid_start(double msec, double phase_msec, int fps);
    // Whether a material makes a piece solid: present, named "fx_pedra..." .
    static bool solid(const engine::StandardMaterial* material);
};
