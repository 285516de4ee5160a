#pragma once
// The one piece of machinery that shows a flipbook on the effect stage: a node with a fixed
// set of mesh slots into which each shown frame's pieces are laid, with the material, render
// priority and stage layer of their layer word. A frame model is shown by swapping meshes; a
// packed book by swapping windows and setting the frame within the window per instance. With
// copies, every slot draws its piece several times turned about the vertical axis. Materials
// are shared by every flipbook for the run. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "content/flipbook_art.h"
#include "engine/scene3d.h"
#include "presentation/effects3d/effect_look.h"

class FlipbookFrames : public engine::Node3D {
public:
    static constexpr float TILE = 0.32f;  // look space units a tile (model space is a tile a unit)
    static constexpr int MOST_PARTS = 127;

    // The art must not be packed in cell windows (stride equal to pack).
    FlipbookFrames(std::shared_ptr<const FlipbookArt> art, int order = 0,
                   std::vector<engine::Mat4> turns = {}, bool under = false);

    void show_frame(int index);
    int shown() const { return _shown; }
    void hide_copies(const std::vector<int>& copies);
    const FlipbookArt& art() const { return *_art; }
    size_t slots() const { return _slots.size(); }
    engine::Node3D& slot(size_t i) const { return *_slots[i]; }

    // The shared material of a piece; null for a refused combination (an order outside 0 to
    // 126, or a solid one-render packed piece). A packed book whose pivots are more than the one
    // point (0, 0) (the arrows of a rain, each with its ground point in tiles) gets its own copy
    // of the packed material with those pivots, made once per pivot list: each arrow is then
    // seen or hidden by the sight of its own ground point rather than of where it flies.
    static const PieceMaterial* material_of(const std::string& layer, int order = 0, bool solid = false,
                                            bool one_render = false, bool shown_colors = false,
                                            bool packed = false, const std::vector<engine::Vec2>& pivots = {});
    // Whether a pivot list asks for a material of its own (neither empty nor the one point (0, 0)).
    static bool pivoted(const std::vector<engine::Vec2>& pivots);
    // The view a layer word draws on (AIR or GROUND), and its base priority.
    static uint32_t layer_of(const std::string& layer);
    static int base_of(const std::string& layer);

private:
    void _lay(int list);
    void _place(size_t slot, const FlipbookArt::Piece& piece);
    void _draw_mark(size_t slot, int mark);

    std::shared_ptr<const FlipbookArt> _art;
    int _order;
    std::vector<engine::Mat4> _turns;
    std::vector<int> _hidden;
    bool _under;
    std::vector<engine::Node3D*> _slots;
    std::vector<const FlipbookArt::Piece*> _laid;
    int _shown = -1;
    int _held = -1;
};
