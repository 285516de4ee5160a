#pragma once
// The GL work the canvas renderer and the 3D renderer share: building a program, uniform
// locations looked up once, a material's parameters set as uniforms, the blending of a mode,
// the picture a draw goes into, the plain textures and samplers, the time measured of a
// drawing and the read-back of pixels. Engine sources only; the context must be current.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/canvas.h"
#include "engine/gl_calls.h"
#include "engine/image.h"

namespace engine {

// The program of the two stages' sources, or 0 with the compile or link log in `problem`.
uint32_t build_gl_program(const std::string& vertex, const std::string& fragment,
                          std::string& problem);

// The location of a uniform of `program`, asked of GL once per name and kept in `cache`.
int cached_location(std::vector<std::pair<std::string, int>>& cache, uint32_t program,
                    const std::string& name);

// Sets parameters as uniforms of `program`, which is in use (its locations kept in `cache`), and
// notes each in `set`. Texture parameters take the units from `unit` up to, not including,
// `end_unit`: `texture_name` sends one and gives its GL name (0: left out), bound with
// `samplers[0]` (nearest) or `samplers[1]` (linear).
void set_gl_params(const std::vector<Material::Param>& params, UniformsSet& set, int& unit,
                   int end_unit, const uint32_t (&samplers)[2],
                   std::vector<std::pair<std::string, int>>& cache, uint32_t program,
                   const std::function<uint32_t(const Texture&)>& texture_name);

// The blending of a mode, for premultiplied colours (replacing draws without blending).
void set_gl_blend(BlendMode mode);

// No depth test, no culling, no blending: the state 2D drawing expects.
void set_gl_flat();

// Draws go into the framebuffer (0: the screen) over all of its w x h px.
void start_gl_picture(uint32_t framebuffer, int w, int h);

// Clears the colour to `c`, premultiplied.
void clear_gl_color(Color c);

// A one-texel white texture, and the nearest and the linear sampler, both clamped to the edge.
void make_gl_white_and_samplers(uint32_t& white, uint32_t (&samplers)[2]);

// The channels 0..2 of the bound vertex array point into the bound buffer of Vertex2D.
void point_gl_vertex2d();

// Colour storage of w x h px (half floats when `hdr`), made when `texture` is 0.
void make_gl_texture(uint32_t& texture, int w, int h, bool hdr);

// The texture as the colour of the framebuffer (made when 0), left bound.
void attach_gl_texture(uint32_t& framebuffer, uint32_t texture);

// The µs the GPU measured for the last drawing timed with `query`, or -1 while it has no answer
// yet (and when the query is made here, being 0).
int64_t gl_elapsed_usec(uint32_t& query);

// The px of `r` of the bound framebuffer, row 0 at GL's bottom unless `flip`.
Image read_gl_pixels(const Rect& r, bool flip);

}  // namespace engine
