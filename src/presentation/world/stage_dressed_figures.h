#pragma once
// The hero cards' figures from the world's figure stage: each outfit asked for stands in a slot
// of the stage under a made creature id, facing south and still, until the world is entered
// (the painter then keeps only the world's creatures). At most MOST outfits are kept; asking for
// another lets the least recently asked go. The display draws the stage's picture as a figure is
// posed; a figure counts as drawn two frames later. Main thread only.

#include <cstdint>
#include <map>
#include <string>

#include "content/outfit_catalog.h"
#include "engine/signal.h"
#include "session/dressed_figures.h"

class FigureStage;

class StageDressedFigures : public DressedFigures {
public:
    static constexpr uint32_t FIRST_ID = 0xFFF00000u;  // made ids, far from the server's
    static constexpr size_t MOST = 12;

    StageDressedFigures(FigureStage& stage, OutfitCatalog& outfits);

    std::optional<Shown> dressed(const Outfit& outfit) override;
    bool settled() const override;

    // Once a frame; `entered` once the world is drawn, when the figures are let go.
    void frame(bool entered);
    size_t kept() const { return _kept.size(); }

private:
    struct Kept {
        uint32_t id = 0;
        int64_t asked = 0;  // the ask count at its last ask
        bool shown = false;
    };
    static std::string key_of(const Outfit& outfit);

    FigureStage& _stage;
    OutfitCatalog& _outfits;
    std::map<std::string, Kept> _kept;  // by outfit
    uint32_t _next_id = FIRST_ID;
    int64_t _asks = 0;
    int _drawn_since_posed = 0;  // frames since a figure was posed anew
    bool _missed = false;        // an outfit with a model got nothing while the stage measures
    bool _entered = false;
    engine::ScopedConnection _measured;
};
