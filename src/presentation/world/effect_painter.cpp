/*
 * Computes where each effect picture lies and what it shows at a given time, then paints it or
 * adds its light for one floor. Records and catalog art come in from outside; `now` picks the
 * phase or frame, and the painter supplies tile origins, creature motion and elevation. Drawing
 * and lighting share the wave and missile rectangles, so light follows the picture. Nothing is
 * kept between calls except the catalog reference, so the same records and time give the same
 * geometry. A dead creature's quads are only computed here and returned to the caller.
 */
#include "presentation/world/effect_painter.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/log.h"
#include "presentation/world/light_map.h"
#include "presentation/world/world_painter.h"

namespace {

// Clamps each channel to 0..1 before scaling, so the cast to a byte cannot wrap. `alpha_times`
// weakens only the alpha: the glow's 0.45 at strength 0.6 is 0.27, which rounds to 69.
engine::Color rgba(const float c[4], float alpha_times = 1.0f) {
    auto ch = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {ch(c[0]), ch(c[1]), ch(c[2]), ch(c[3] * alpha_times)};
}

// Folds one value into the running hash. The order of the calls matters, and a negative value
// simply wraps to unsigned.
uint64_t mix(uint64_t h, int64_t v) {
    h ^= uint64_t(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xBF58476D1CE4E5B9ull;
}

}  // namespace

// ---- strokes ----

SpellStrokes::Bolt SpellStrokes::bolt_at(engine::Vec2 start, engine::Vec2 delta, int frame) {
    Bolt bolt;
    // Frames outside 0 to 8 give an empty bolt. Inside, 0 to 3 have a flash, 0 to 2 a thick line
    // and 3 to 5 a thin one; 6 to 8 are empty too.
    if (frame < 0 || frame >= BOLT_FRAMES) return bolt;
    const engine::Vec2 from = {start.x, start.y - CHEST};
    const engine::Vec2 to = {from.x + delta.x, from.y + delta.y};
    if (frame <= 3) bolt.flash_radius = FLASH_RADII[frame];
    if (frame >= BOLT_FADE_FRAMES) return bolt;
    uint64_t h = 1469598103934665603ull;
    // The ends, rounded to a sixteenth of a px, and the frame number seed the wander. Repainting
    // the same frame therefore keeps its shape, while the next frame gets a new one. The
    // distribution's output is not fixed by the C++ standard, so exact points may differ between
    // standard libraries.
    for (float v : {from.x, from.y, to.x, to.y}) h = mix(h, int64_t(std::lround(v * 16)));
    h = mix(h, frame);
    std::mt19937 random(uint32_t(h ^ (h >> 32)));
    std::uniform_real_distribution<float> wander(-1.0f, 1.0f);
    // A vector at right angles to the flight, 0.11 of its length. For a flight of (100, 0) it is
    // (0, 11), so an inner point strays at most 11 px to either side.
    const engine::Vec2 side = {-(to.y - from.y) * BOLT_WANDER, (to.x - from.x) * BOLT_WANDER};
    bolt.points.push_back(from);
    // Only the five inner points wander. The two ends are pushed unchanged, so the bolt meets its
    // start and target exactly, with seven points in all.
    for (int i = 1; i < BOLT_SEGMENTS; i++) {
        const float f = float(i) / BOLT_SEGMENTS;
        const float r = wander(random);
        bolt.points.push_back({from.x + (to.x - from.x) * f + side.x * r,
                               from.y + (to.y - from.y) * f + side.y * r});
    }
    bolt.points.push_back(to);
    const bool thick = frame < BOLT_THICK_FRAMES;
    bolt.width = thick ? 3.0f : 1.0f;
    bolt.strength = thick ? 1.0f : 0.6f;
    return bolt;
}

bool SpellStrokes::paint(engine::CanvasItem& item, const std::string& kind, engine::Vec2 start,
                         engine::Vec2 delta, int frame) {
    if (kind != "bolt") {
        engine::Log::error("Spell strokes: no stroke " + kind);
        return false;
    }
    const Bolt bolt = bolt_at(start, delta, frame);
    // The flash sits at the target end, raised by CHEST just as `bolt_at` raises the line.
    if (bolt.flash_radius > 0) {
        const engine::Vec2 to = {start.x + delta.x, start.y - CHEST + delta.y};
        item.arc(to, bolt.flash_radius, 0, float(2 * M_PI), rgba(FLASH), 0);
    }
    if (!bolt.points.empty()) {
        // The glow goes first and 2 px wider, so the core lies over it with a 1 px rim on each
        // side: widths 5 and 3 while thick, 3 and 1 when thin.
        item.polyline(bolt.points, rgba(BOLT_GLOW, bolt.strength), bolt.width + 2);
        const float core[4] = {BOLT_CORE[0], BOLT_CORE[1], BOLT_CORE[2], bolt.strength};
        item.polyline(bolt.points, rgba(core), bolt.width);
    }
    // True means the kind is known, even when this frame had nothing to draw.
    return true;
}

// Points stand 30 degrees apart around (0, 0), starting at (11, 0). The first is not repeated at
// the end, and the caller moves them into place.
std::vector<engine::Vec2> SpellStrokes::ellipse() {
    std::vector<engine::Vec2> out;
    for (int i = 0; i < ELLIPSE_POINTS; i++) {
        const double a = 2 * M_PI * i / ELLIPSE_POINTS;
        out.push_back({float(std::cos(a) * ELLIPSE_RADII.x), float(std::sin(a) * ELLIPSE_RADII.y)});
    }
    return out;
}

// ---- places ----

engine::RectF EffectPainter::place_effect(const WorldEffects::Effect& effect,
                                          const WorldPainter& painter) {
    const EffectCatalog::EffectArt& art = _catalog.effect_art(int(effect.kind));
    const engine::Vec2 o = painter.origin_of(effect.position);
    return {o.x + art.offset.x, o.y + art.offset.y, float(art.size.x), float(art.size.y)};
}

engine::RectF EffectPainter::place_wave(const WorldEffects::Wave& wave,
                                        const WorldPainter& painter) {
    const engine::Vec2 o = painter.origin_of(wave.position);
    // A wave without art gets an empty rectangle at its tile, so callers can place it without a
    // check of their own.
    if (!wave.art) return {o.x, o.y, 0, 0};
    EffectCatalog::Px offset;
    if (auto it = wave.art->offsets.find(wave.direction); it != wave.art->offsets.end()) {
        offset = it->second;
    }
    return {o.x + offset.x, o.y + offset.y, float(wave.art->size.x), float(wave.art->size.y)};
}

engine::RectF EffectPainter::place_shot(const WorldEffects::Shot& shot,
                                        const WorldPainter& painter, int64_t now) {
    const EffectCatalog::MissileArt& art = _catalog.missile_art(int(shot.kind));
    // The anchor stays the tile the missile left; only `offset_at` moves it along the flight.
    const engine::Vec2 o = painter.origin_of(shot.from);
    const engine::Vec2 at = shot.offset_at(now);
    return {o.x + art.offset.x + at.x, o.y + art.offset.y + at.y, float(art.size.x),
            float(art.size.y)};
}

engine::RectF EffectPainter::place_aura(const EffectCatalog::AuraArt& art,
                                        const CreatureMotion& motion, const WorldPainter& painter) {
    // The walk offset keeps the aura on a creature that is between two tiles.
    const engine::Vec2 o = painter.origin_of(motion.position);
    return {o.x + float(motion.walk_offset.x + art.offset.x),
            o.y + float(motion.walk_offset.y + art.offset.y), float(art.size.x),
            float(art.size.y)};
}

engine::RectF EffectPainter::place_glint(const WorldEffects::Loot& loot,
                                         const WorldPainter& painter) {
    const engine::Vec2 o = painter.origin_of(loot.position);
    return {o.x + GLINT_OFFSET.x, o.y + GLINT_OFFSET.y, float(FRAME), float(FRAME)};
}

// Gives the quads of a body at `now`, or none when the creature is gone, cannot be seen or has no
// picture. A modelled body is one fading quad; a sprite body slides down behind its tile's bottom
// edge while it fades.
std::vector<EffectPainter::SinkQuad> EffectPainter::sink_quads(const WorldEffects::Sink& sink,
                                                               const WorldPainter& painter,
                                                               int64_t now) {
    std::vector<SinkQuad> out;
    if (!sink.creature || !sink.creature->can_be_seen()) return out;
    if (sink.modelled) {
        // The creature's own 3D figure falls, then fades as it sinks.
        const std::optional<TileDraw::Cast> figure = painter.fallen_figure(sink);
        if (!figure || !figure->texture) return out;
        SinkQuad s;
        s.rect = figure->target;
        s.texture = figure->texture;
        s.region = figure->region;
        // `sunk_at` must stay within 0 to 1 here, or the cast to a byte would wrap. At 0.25 the
        // alpha is 191.
        s.colour = {255, 255, 255, uint8_t(std::lround(255.0 * (1.0 - sink.sunk_at(now))))};
        out.push_back(s);
        return out;
    }
    if (!painter.outfits || !painter.atlas || sink.creature->outfit.look_type <= 0) return out;
    OutfitSheet* sheet =
        painter.outfits->sheet_of(painter.outfits->look_type_of(sink.creature->outfit));
    if (!sheet) return out;
    const double done = sink.sunk_at(now);
    const engine::Vec2 dest = painter.origin_of(sink.position);
    const double feet = dest.y + TILE;
    OutfitSheet& dying = sheet->dead_sheet();
    OutfitSheet::Picture& picture = dying.picture_for(double(painter.density), painter.max_density);
    std::vector<OutfitSheet::Quad> quads =
        dying.died_quads(*painter.atlas, picture, sink.creature->outfit, sink.creature->direction,
                         {double(dest.x), double(dest.y)}, sink.since, now);
    // The highest edge of the quads sets the slide, and one shared distance keeps the pieces
    // aligned. At `done` 1 even the topmost piece has reached the feet line and nothing is left.
    double top = feet;
    for (const OutfitSheet::Quad& q : quads) top = std::min(top, q.dest.y);
    const double down = (feet - top) * done;
    for (OutfitSheet::Quad& q : quads) {
        // The height check also guards the division for `share` below.
        if (!q.piece || !q.piece->texture || q.dest.h <= 0) continue;
        const double y = q.dest.y + down;
        // Cuts off what has passed the feet line. With feet at 132, a quad at y 68 and 64 high,
        // and `done` 0.5, it slides 32 to y 100 and keeps 32 of its height.
        const double h = std::min(q.dest.h, feet - y);
        if (h <= 0) continue;
        const double share = h / q.dest.h;
        SinkQuad s;
        s.rect = {float(q.dest.x), float(y), float(q.dest.w), float(h)};
        s.texture = q.piece->texture.get();
        // The source region shrinks by the same share, so the upper part stays at its scale
        // instead of being squashed.
        s.region = {q.region.x, q.region.y, q.region.w, float(q.region.h * share)};
        s.colour = q.tint;
        s.colour.a = uint8_t(std::lround(q.tint.a * (1.0 - done)));
        s.piece = q.piece;
        out.push_back(s);
    }
    return out;
}

// ---- drawing ----

void EffectPainter::picture(engine::CanvasItem& item, const SpriteAtlas::Piece& piece,
                            const engine::RectF& rect, engine::Color tint) {
    // An empty piece or missing texture draws nothing, so callers pass catalog pictures on
    // unchecked.
    if (!piece || !piece->texture) return;
    item.texture_rect(*piece->texture, rect, piece->region, tint);
}

// The order of the loops is the painting order within `item`: effects, missiles, auras, then loot
// glints on top.
void EffectPainter::draw(engine::CanvasItem& waves_item, engine::CanvasItem& item, int z,
                         const WorldEffects& effects, const WorldPainter& painter, int64_t now) {
    for (const WorldEffects::EffectPtr& e : effects.effects) {
        if (e->position.z != z || !e->drawn_at(now)) continue;
        const EffectCatalog::EffectArt& art = _catalog.effect_art(int(e->kind));
        picture(item, art.picture(e->phase_at(now)), place_effect(*e, painter), e->tint);
    }
    for (const WorldEffects::Wave& w : effects.waves) {
        if (w.position.z != z || !w.art) continue;
        picture(waves_item, w.art->picture(w.direction, w.phase_at(now)), place_wave(w, painter));
    }
    for (const WorldEffects::ShotPtr& s : effects.shots) {
        // A missile belongs to the floor it left for its whole flight.
        if (s->from.z != z) continue;
        const EffectCatalog::MissileArt& art = _catalog.missile_art(int(s->kind));
        if (!art.drawn.empty()) {
            // Leaving from `leaves` shortens the way by as much, so the end stays put: with leaves
            // 10 and delta 96, the stroke starts at 26 and runs 86 to 112, which is 16 + 96.
            const engine::Vec2 o = painter.origin_of(s->from);
            SpellStrokes::paint(item, art.drawn,
                                {o.x + TILE_MIDDLE + s->leaves.x, o.y + TILE_MIDDLE + s->leaves.y},
                                {s->delta.x - s->leaves.x, s->delta.y - s->leaves.y},
                                int((now - s->since) / EffectCatalog::FRAME_MSEC));
        } else {
            picture(item, art.picture(s->pattern, s->phase_at(now, art.phases)),
                    place_shot(*s, painter, now));
        }
    }
    for (const WorldEffects::AuraPtr& a : effects.auras) {
        if (!a->creature || !a->creature->can_be_seen()) continue;
        const CreatureMotion* motion = painter.motion_of(*a->creature);
        // The floor comes from the creature's motion, the same source as the aura's place.
        if (!motion || motion->position.z != z) continue;
        const EffectCatalog::AuraArt& art = _catalog.aura_art(int(a->kind));
        // The shadow comes before the `look` test below, so a lifted creature gets it even when
        // its aura has no sprite picture to draw.
        if (art.lift > 0) {
            const engine::Vec2 o = painter.origin_of(motion->position);
            const engine::Vec2 c = {o.x + float(motion->walk_offset.x) + TILE_MIDDLE,
                                    o.y + float(motion->walk_offset.y) + TILE_MIDDLE};
            std::vector<engine::Vec2> points = SpellStrokes::ellipse();
            for (engine::Vec2& p : points) p = {p.x + c.x, p.y + c.y};
            const engine::Color shade[] = {SHADOW};
            item.polygon(points, shade);
        }
        if (!art.look.empty()) continue;
        const std::optional<EffectCatalog::AuraFrame> frame = art.picture_at(now - a->since, a->msec);
        if (!frame || !frame->sheet) continue;
        picture(item, frame->sheet->piece(frame->rect), place_aura(art, *motion, painter));
    }
    const EffectCatalog::EffectArt& glint = _catalog.loot_glint();
    for (const WorldEffects::Loot& l : effects.loot) {
        if (l.position.z != z) continue;
        const int phase = l.glint_phase_at(now, glint.phases);
        // A negative phase means the loot does not glint at this moment.
        if (phase < 0) continue;
        picture(item, glint.picture(phase), place_glint(l, painter));
    }
}

void EffectPainter::add_lights(LightMap& light_map, int z, const WorldEffects& effects,
                               const WorldPainter& painter, int64_t now, engine::Vec2 to_view) {
    // Takes the picture's corner in world px, moves it into the light map's view and adds the
    // light centre of the shown frame. The index is clamped, so a list shorter than the animation
    // reuses its last centre.
    auto add = [&](engine::Vec2 c, const EffectCatalog::Light& light, int index) {
        EffectCatalog::Px centre;
        if (!light.centers.empty()) {
            centre = light.centers[size_t(std::clamp(index, 0, int(light.centers.size()) - 1))];
        }
        light_map.add_light({int(c.x - to_view.x) + centre.x, int(c.y - to_view.y) + centre.y},
                            light.intensity, light.color);
    };
    for (const WorldEffects::EffectPtr& e : effects.effects) {
        if (e->position.z != z || !e->drawn_at(now)) continue;
        const EffectCatalog::EffectArt& art = _catalog.effect_art(int(e->kind));
        if (!art.light) continue;
        const engine::Vec2 o = painter.origin_of(e->position);
        // The tile's elevation is added here because the art offset alone does not contain it.
        const engine::Vec2 lift = WorldPainter::lifted_by(painter.elevation_of(e->position));
        add({o.x + art.offset.x + lift.x, o.y + art.offset.y + lift.y}, *art.light, e->phase_at(now));
    }
    for (const WorldEffects::Wave& w : effects.waves) {
        if (w.position.z != z || !w.art || !w.art->light) continue;
        const engine::RectF r = place_wave(w, painter);
        const engine::Vec2 lift = WorldPainter::lifted_by(painter.elevation_of(w.position));
        // `frame_index` gets the same direction and phase as the picture in `draw`, so the centre
        // matches the frame shown.
        add({r.x + lift.x, r.y + lift.y}, *w.art->light,
            w.art->frame_index(w.direction, w.phase_at(now)));
    }
    for (const WorldEffects::ShotPtr& s : effects.shots) {
        if (s->from.z != z) continue;
        const EffectCatalog::MissileArt& art = _catalog.missile_art(int(s->kind));
        if (!art.light) continue;
        const engine::RectF r = place_shot(*s, painter, now);
        // Missile corners lose their fraction before the view is subtracted, and get no elevation
        // lift, unlike effects and waves.
        add({std::trunc(r.x), std::trunc(r.y)}, *art.light,
            art.frame_index(s->pattern, s->phase_at(now, art.phases)));
    }
}

// A quick test over all floors that ignores whether an effect is drawn right now, so true does not
// promise a light from `add_lights`. Auras and loot are left out because they add none there.
bool EffectPainter::has_lights(const WorldEffects& effects) {
    for (const WorldEffects::EffectPtr& e : effects.effects) {
        if (_catalog.effect_art(int(e->kind)).light) return true;
    }
    for (const WorldEffects::Wave& w : effects.waves) {
        if (w.art && w.art->light) return true;
    }
    for (const WorldEffects::ShotPtr& s : effects.shots) {
        if (_catalog.missile_art(int(s->kind)).light) return true;
    }
    return false;
}
