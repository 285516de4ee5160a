#pragma once
// Outfits standing still as their 3D figures, for HUD squares that show an outfit rather than a
// creature of the model (the hero cards of the character list). The world's figure stage
// answers (it lives in a higher layer): the session hands it to the login screen. Main thread
// only.

#include <optional>

#include "engine/canvas.h"
#include "engine/signal.h"
#include "engine/texture.h"
#include "model/outfit.h"

class DressedFigures {
public:
    // Where a figure is in the picture it was drawn into.
    struct Shown {
        const engine::Texture* picture = nullptr;
        engine::RectF region;  // px of the picture
        engine::Vec2 size;     // map px the region stands for
        engine::Vec2 stands;   // the feet point from the region's corner, map px
    };

    virtual ~DressedFigures() = default;

    // The outfit standing still, facing south. None when the outfit has no 3D figure, or none
    // yet (then `ready` follows).
    virtual std::optional<Shown> dressed(const Outfit& outfit) = 0;
    // Whether every figure asked for is in the picture (none is being measured or drawn).
    virtual bool settled() const = 0;

    // Figures that were asked for and could not be had can be had now: paint them again.
    engine::Signal<> ready;
};
