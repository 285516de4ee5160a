#pragma once
// The small 2D figure of a creature or an outfit, drawn into a square of a HUD canvas (the
// battle list's rows, the character cards, the task rows), and still pictures of look types.
// It draws from the outfit sheets cut into sprite atlas pieces, fitted so that the still
// frame's visible pixels fill the square; a creature shown as an item draws that item's
// picture; an outfit without a sheet draws its portrait; with nothing to draw it shows the
// world's neutral grey body. Bounds, item textures and portraits are worked out once and kept.
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/item_pictures.h"
#include "content/outfit_catalog.h"
#include "content/outfit_sheet.h"
#include "content/sprite_atlas.h"
#include "content/texture_quality.h"
#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/texture.h"
#include "model/creature.h"
#include "model/game_state.h"
#include "session/dressed_figures.h"

class CreatureFigure {
public:
    static constexpr int TILE = 32;  // map px a tile (the sheets' tile)
    static constexpr int BOX = 64;   // map px of the box items and the neutral body sit in
    // The world's grey body (the same look as the world painter's figure without a sheet).
    static constexpr engine::Color FIGURE = {184, 184, 184, 255};
    static constexpr engine::Color FIGURE_EDGE = {42, 42, 42, 255};

    struct Part {  // one drawn piece of a sheet
        SpriteAtlas::Piece piece;
        engine::RectF dest;    // canvas px
        engine::RectF source;  // px of the piece's texture
        engine::Color tint;
    };

    // Either may be absent; each use then falls back (no sheet, no item picture). Without a
    // texture quality (`use_quality`) the sheets are drawn no denser than `max_density`.
    CreatureFigure(OutfitCatalog* outfits, const ItemPictures* pictures,
                   int max_density = TextureQuality::HIGHEST)
        : _outfits(outfits), _pictures(pictures), _max_density(max_density) {}
    // The process's picture density cap, read at every drawing and still picture: a change of
    // the option is drawn at the next painting.
    void use_quality(const TextureQuality* quality) { _quality = quality; }
    // The densest sheet picture drawn now (1 to 3).
    int density_cap() const;
    // Outfits that have a 3D figure are dressed as that figure, as the world shows them (none:
    // their sheets, else portraits).
    void use_figures(DressedFigures* figures) { _dressed = figures; }
    // Where a standing figure's feet come in the BOX a dressed 3D figure is cut to, map px.
    static constexpr engine::Vec2 FIGURE_FEET = {32, 60};

    // Draws a creature of the model into the square (canvas px); true when the figure moves,
    // so the caller paints again next frame.
    bool draw(engine::CanvasItem& canvas, const engine::RectF& square, const Creature& creature,
              const GameState& state, int64_t now_msec);
    // An outfit standing still, facing south (the first frame of the standing clip): its 3D
    // figure when one is given, else its sheet, portrait or the neutral body.
    void draw_dressed(engine::CanvasItem& canvas, const engine::RectF& square, const Outfit& outfit);
    // The parts of a sheet fitted into the square.
    std::vector<Part> parts(const engine::RectF& square, OutfitSheet& sheet, const Outfit& outfit,
                            const CreatureMotion& motion, bool riding, int64_t now_msec);
    // The look type standing still at the highest density allowed; nothing without a sheet (or
    // when its still frame has no visible pixel).
    std::optional<engine::Image> image_of(int look_type);
    // The map px rectangle, relative to the drawing point, holding every visible pixel of the
    // sheet's still frame (empty when none); computed once per sheet.
    OutfitSheet::RectF bounds_of(OutfitSheet& sheet);
    const engine::Texture* face_of(const Outfit& outfit);

    // The canvas is going away: the pieces held for it are let go.
    void forget(engine::CanvasItem& canvas) { _held.erase(&canvas); }
    size_t held_canvases() const { return _held.size(); }

private:
    struct Held {
        int64_t frame = -1;
        std::vector<SpriteAtlas::Piece> pieces;
    };
    struct Fit {
        double side = 0;   // map px of the box the still frame is centred in
        OutfitSheet::Point at;  // the drawing point within it
    };
    OutfitSheet* sheet_of(int look_type) const;
    std::optional<Fit> fit_of(OutfitSheet& sheet);
    bool draw_sheet(engine::CanvasItem& canvas, const engine::RectF& square, const Outfit& outfit,
                    const CreatureMotion& motion, bool riding, int64_t now_msec);
    void draw_item(engine::CanvasItem& canvas, const engine::RectF& square, const ItemType& type);
    void draw_face_or_body(engine::CanvasItem& canvas, const engine::RectF& square,
                           const Outfit& outfit);
    static void draw_body(engine::CanvasItem& canvas, const engine::RectF& square);
    static void draw_model(engine::CanvasItem& canvas, const engine::RectF& square,
                           const DressedFigures::Shown& shown);
    void hold(engine::CanvasItem& canvas, int64_t frame, std::vector<Part>& parts);

    OutfitCatalog* _outfits;
    const ItemPictures* _pictures;
    int _max_density;
    const TextureQuality* _quality = nullptr;
    DressedFigures* _dressed = nullptr;
    std::map<const OutfitSheet*, OutfitSheet::RectF> _bounds;
    std::map<int, std::unique_ptr<engine::Texture>> _items;  // null: no picture
    std::map<std::string, std::unique_ptr<engine::Texture>> _faces;
    std::map<const engine::CanvasItem*, Held> _held;
};
