#include "engine/gl_calls.h"

namespace engine {

void GlGarbage::collect() {
    if (!textures.empty()) glDeleteTextures(GLsizei(textures.size()), textures.data());
    if (!framebuffers.empty())
        glDeleteFramebuffers(GLsizei(framebuffers.size()), framebuffers.data());
    if (!vertex_arrays.empty())
        glDeleteVertexArrays(GLsizei(vertex_arrays.size()), vertex_arrays.data());
    if (!buffers.empty()) glDeleteBuffers(GLsizei(buffers.size()), buffers.data());
    for (uint32_t p : programs) glDeleteProgram(p);
    if (!queries.empty()) glDeleteQueries(GLsizei(queries.size()), queries.data());
    queries.clear();
    textures.clear();
    framebuffers.clear();
    vertex_arrays.clear();
    buffers.clear();
    programs.clear();
}

}  // namespace engine
