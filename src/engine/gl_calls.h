#pragma once
// The OpenGL 3.3 core entry points, straight from the GL dispatch library (which forwards to
// whichever context is current: GLX in a window, EGL off-screen). Engine sources only.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// GL names dropped while their context may not be current; the renderer deletes them at the
// start of its next frame.
struct GlGarbage {
    std::vector<uint32_t> textures;
    std::vector<uint32_t> framebuffers;
    std::vector<uint32_t> vertex_arrays;
    std::vector<uint32_t> buffers;
    std::vector<uint32_t> programs;
    std::vector<uint32_t> queries;
    void collect();  // deletes everything listed (the context must be current)
};

struct GpuObjects;

// The uniforms a program's last draw set from its parameters, and those this draw sets: a GL
// program keeps its uniforms between draws, so what the last draw set and this one does not
// goes back to 0 (`reset_unset`), as if this draw's material were alone on the program.
struct UniformsSet {
    struct Set {
        int location;
        bool floats;  // else whole numbers (a texture's unit among them)
        int components, count;
    };
    std::vector<Set> last, now;
    void note(int location, bool floats, int components, int count) {
        now.push_back({location, floats, components, count});
    }
    void reset_unset();  // the program must be in use
};

// Whether the objects hold no GL names of a renderer other than the one of `mine` (no lock taken:
// cheap enough for every texture of every frame).
bool made_under(const GpuObjects& gpu, const std::shared_ptr<GlGarbage>& mine);

// GL names made by another renderer (another display's context, maybe gone) mean nothing under
// `mine`: they go back to their maker while it lives and are cleared, for the caller to make
// anew. True when the objects were another's (objects of the run, kept across displays).
bool taken_from_another(GpuObjects& gpu, const std::shared_ptr<GlGarbage>& mine);

}  // namespace engine
