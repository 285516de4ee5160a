#pragma once
// Draws the records of the world effects that lie on one floor into that floor's two canvas
// items (waves under the floor's creatures and items, everything else over them), and adds
// the light of effects, waves and missiles to the light map. SpellStrokes draws missiles that
// are strokes instead of sprite pictures, and the shadow ellipse under a lifted creature.
// Places are world px of the whole map. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "content/effect_catalog.h"
#include "engine/canvas.h"
#include "presentation/world/world_effects.h"

class LightMap;
class WorldPainter;

class SpellStrokes {
public:
    static constexpr float CHEST = 15.0f;
    static constexpr int BOLT_FRAMES = 9;
    static constexpr int BOLT_THICK_FRAMES = 3;
    static constexpr int BOLT_FADE_FRAMES = 6;
    static constexpr int BOLT_SEGMENTS = 6;
    static constexpr float BOLT_WANDER = 0.11f;
    static constexpr float BOLT_GLOW[4] = {0.35f, 0.55f, 1.0f, 0.45f};
    static constexpr float BOLT_CORE[3] = {0.92f, 0.97f, 1.0f};
    static constexpr float FLASH[4] = {0.8f, 0.9f, 1.0f, 0.7f};
    static constexpr float FLASH_RADII[4] = {9.0f, 7.0f, 5.0f, 3.0f};
    static constexpr engine::Vec2 ELLIPSE_RADII = {11.0f, 5.0f};
    static constexpr int ELLIPSE_POINTS = 12;

    // What a bolt frame draws, for tests: the flash radius (0: none), the points, the widths.
    struct Bolt {
        float flash_radius = 0;
        std::vector<engine::Vec2> points;
        float width = 0;
        float strength = 0;
    };
    static Bolt bolt_at(engine::Vec2 start, engine::Vec2 delta, int frame);
    // Draws the stroke `kind` from start to start + delta (both raised by CHEST); false, after
    // logging "Spell strokes: no stroke <kind>", for a kind it does not know.
    static bool paint(engine::CanvasItem& item, const std::string& kind, engine::Vec2 start,
                      engine::Vec2 delta, int frame);
    static std::vector<engine::Vec2> ellipse();
};

class EffectPainter {
public:
    static constexpr int FRAME = EffectCatalog::FRAME;
    static constexpr int TILE = 32;
    static constexpr int TILE_MIDDLE = 16;
    static constexpr engine::Vec2 GLINT_OFFSET = {4, -5};
    static constexpr engine::Color SHADOW = {0, 0, 0, 89};

    explicit EffectPainter(EffectCatalog& catalog) : _catalog(catalog) {}

    void draw(engine::CanvasItem& waves_item, engine::CanvasItem& item, int z,
              const WorldEffects& effects, const WorldPainter& painter, int64_t now);
    void add_lights(LightMap& light_map, int z, const WorldEffects& effects,
                    const WorldPainter& painter, int64_t now, engine::Vec2 to_view);
    bool has_lights(const WorldEffects& effects);

    engine::RectF place_effect(const WorldEffects::Effect& effect, const WorldPainter& painter);
    engine::RectF place_wave(const WorldEffects::Wave& wave, const WorldPainter& painter);
    engine::RectF place_shot(const WorldEffects::Shot& shot, const WorldPainter& painter,
                             int64_t now);
    static engine::RectF place_aura(const EffectCatalog::AuraArt& art,
                                    const CreatureMotion& motion, const WorldPainter& painter);
    static engine::RectF place_glint(const WorldEffects::Loot& loot, const WorldPainter& painter);

    struct SinkQuad {
        engine::RectF rect;
        const engine::Texture* texture = nullptr;
        engine::RectF region;
        engine::Color colour;
        SpriteAtlas::Piece piece;
    };
    // A dead creature's body as it falls and sinks: the world painter draws these in its tile's
    // record, in the depth order of the tile, not in the floor's effects item.
    static std::vector<SinkQuad> sink_quads(const WorldEffects::Sink& sink,
                                            const WorldPainter& painter, int64_t now);

private:
    static void picture(engine::CanvasItem& item, const SpriteAtlas::Piece& piece,
                        const engine::RectF& rect, engine::Color tint = {255, 255, 255, 255});
    EffectCatalog& _catalog;
};
