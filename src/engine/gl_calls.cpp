/*
 * Looks after what GL keeps between draws and between contexts. Names that can't be deleted on the
 * spot wait in a GlGarbage until collect() runs; objects point weakly at that bin, and its
 * identity tells which renderer made them. taken_from_another() moves foreign names into their
 * maker's bin and blanks the objects, so the caller can make new ones. UniformsSet compares two
 * successive draws of one program and zeroes what the later one left out.
 */
#include "engine/gl_calls.h"

#include <algorithm>

#include "engine/gpu_tally.h"
#include "engine/texture.h"

namespace engine {

void GlGarbage::collect() {
    if (!textures.empty()) glDeleteTextures(GLsizei(textures.size()), textures.data());
    if (!framebuffers.empty())
        glDeleteFramebuffers(GLsizei(framebuffers.size()), framebuffers.data());
    if (!vertex_arrays.empty())
        glDeleteVertexArrays(GLsizei(vertex_arrays.size()), vertex_arrays.data());
    if (!buffers.empty()) glDeleteBuffers(GLsizei(buffers.size()), buffers.data());
    // GL deletes programs one at a time, with no array call as the other kinds have.
    for (uint32_t p : programs) glDeleteProgram(p);
    if (!queries.empty()) glDeleteQueries(GLsizei(queries.size()), queries.data());
    // The lists must end empty: GL may reuse a deleted number, and a second collect() would then
    // delete a live object.
    queries.clear();
    textures.clear();
    framebuffers.clear();
    vertex_arrays.clear();
    buffers.clear();
    programs.clear();
}

void UniformsSet::reset_unset() {
    for (const Set& l : last) {
        // Matched by location alone: with 3 and 5 set last time and only 5 now, 3 is zeroed.
        if (std::any_of(now.begin(), now.end(), [&](const Set& n) { return n.location == l.location; }))
            continue;
        // The clamps guarantee at least one zero to send, even for a noted count of 0; 4 values of
        // 3 components need 12.
        const int components = std::clamp(l.components, 1, 4);
        const GLsizei count = GLsizei(std::max(l.count, 1));
        const size_t n = size_t(count) * size_t(components);
        if (l.floats) {
            const std::vector<float> zero(n, 0.0f);
            if (components == 1) glUniform1fv(l.location, count, zero.data());
            if (components == 2) glUniform2fv(l.location, count, zero.data());
            if (components == 3) glUniform3fv(l.location, count, zero.data());
            if (components == 4) glUniform4fv(l.location, count, zero.data());
        } else {  // a texture's unit goes back to 0, as a program starts
            const std::vector<int32_t> zero(n, 0);
            if (components == 1) glUniform1iv(l.location, count, zero.data());
            if (components == 2) glUniform2iv(l.location, count, zero.data());
            if (components == 3) glUniform3iv(l.location, count, zero.data());
            if (components == 4) glUniform4iv(l.location, count, zero.data());
        }
    }
    // This draw's list becomes the one the next draw is compared with.
    std::swap(last, now);
    now.clear();
}

bool made_under(const GpuObjects& gpu, const std::shared_ptr<GlGarbage>& mine) {
    // Compares ownership, not addresses, so it still answers correctly when the maker has expired.
    if (!gpu.garbage.owner_before(mine) && !mine.owner_before(gpu.garbage)) return true;
    return !gpu.texture && !gpu.framebuffer && !gpu.vertex_array && !gpu.buffer && !gpu.program &&
           !gpu.query;
}

bool taken_from_another(GpuObjects& gpu, const std::shared_ptr<GlGarbage>& mine) {
    if (made_under(gpu, mine)) return false;
    const std::shared_ptr<GlGarbage> maker = gpu.garbage.lock();
    const auto give = [&maker](uint32_t& name, std::vector<uint32_t> GlGarbage::*bin) {
        // With the maker gone the name is only forgotten: deleting it here could hit an object of
        // the current context with the same number.
        if (name && maker) ((*maker).*bin).push_back(name);
        name = 0;
    };
    give(gpu.texture, &GlGarbage::textures);
    give(gpu.framebuffer, &GlGarbage::framebuffers);
    give(gpu.vertex_array, &GlGarbage::vertex_arrays);
    give(gpu.buffer, &GlGarbage::buffers);
    give(gpu.program, &GlGarbage::programs);
    give(gpu.query, &GlGarbage::queries);
    gpu.buffer_bytes = 0;
    GpuTally::hold_texture(gpu.texture_held, 0);
    GpuTally::hold_other(gpu.other_held, 0);
    gpu.width = gpu.height = 0;
    gpu.drawn_frame = -1;
    // With no names left, made_under() is true for whichever renderer asks next.
    gpu.garbage.reset();
    return true;
}

}  // namespace engine
