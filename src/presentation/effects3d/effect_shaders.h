#pragma once
// The shader programs of effect pieces, made once for the run and shared by every look. Every
// effect shader declares the sight parameters (sight_clips, sight_at, sight_low, sight_high)
// and hides what it draws over a tile out of sight; a tile outside the 15 by 15 mask counts as
// seen. Main thread only.

#include <memory>
#include <string_view>

#include "engine/canvas.h"

class EffectShaders {
public:
    static engine::Shader& glow();        // "effect_glow": the glow family of particles
    static engine::Shader& haze();        // "effect_haze": the haze family
    static engine::Shader& sketch();      // "effect_sketch": vertex-coloured triangles
    static engine::Shader& depth_body();  // "depth_body": marks depth, draws nothing
    static engine::Shader& flipbook();    // "effect_flipbook": glowing flipbook pieces
    static engine::Shader& flipbook_solid();   // "effect_flipbook_solid": lit solid pieces
    static engine::Shader& flipbook_opaque();  // "effect_flipbook_opaque": one-render books
    static engine::Shader& flipbook_packed();        // "effect_flipbook_packed"
    static engine::Shader& flipbook_solid_packed();  // "effect_flipbook_solid_packed"
    // The GLSL every effect shader starts with: the sight parameters and `out_of_sight()`.
    static std::string_view sight_source();
    // `ramp(e0, e1, x)`: smoothstep without a division at every pixel (with constant edges);
    // part of the sight source, for the other 3D shaders of the effects.
    static std::string_view ramp_source();
    // The twin of an effect shader that starts with the sight source, without the sight test
    // (`out_of_sight()` and `tile_out_of_sight()` are false), made once for the run; null for
    // any other shader. The software GL runs every branch of a shader at every pixel, so a sight
    // test that is switched off (sight_clips 0) still costs its whole work: pieces whose sight
    // hides nothing draw with the twin, to the same picture.
    static engine::Shader* sightless(const engine::Shader& shader);
    // A material that draws as `material` does with the sightless twin of its shader, holding
    // the same values (taken again whenever they differ); `material` itself when its shader has
    // no twin. The twin lives for the run, one for each material address.
    static std::shared_ptr<engine::Material> sightless(const std::shared_ptr<engine::Material>& material);
    // Flipbook pieces' colours: `piece_color()` (the vertex colour in linear light) and
    // `finish_srgb(c)` (an sRGB colour finished, skipping the round trip when the picture is sRGB).
    static std::string_view piece_source();
};
