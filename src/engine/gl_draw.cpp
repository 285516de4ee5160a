/*
 * Turns shader sources, materials and pictures into GL calls for whichever renderer asks. Programs
 * are built stage by stage, with failures cleaned up on the way and reported as 0 plus a log. For
 * a draw, set_gl_params() looks up each location, notes it for UniformsSet and sends the value,
 * handing out texture units as it goes. The rest sets blending and targets, makes textures and
 * samplers, and reads back times and pixels. Functions taking a name by reference create the
 * object when it is 0 and reuse it otherwise.
 */
#include "engine/gl_draw.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

std::string info_log(uint32_t id, bool program) {
    int len = 0;
    program ? glGetProgramiv(id, GL_INFO_LOG_LENGTH, &len)
            : glGetShaderiv(id, GL_INFO_LOG_LENGTH, &len);
    // GL's length includes the closing NUL, which is trimmed below with trailing newlines; at most
    // 65536 bytes are kept.
    std::string log(size_t(std::clamp(len, 0, 1 << 16)), '\0');
    if (!log.empty())
        program ? glGetProgramInfoLog(id, GLsizei(log.size()), nullptr, log.data())
                : glGetShaderInfoLog(id, GLsizei(log.size()), nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

// Whether the shader compiled (the program linked); if not, its log is the problem and it is
// deleted.
bool built(uint32_t id, bool program, std::string& problem) {
    // Stays 0 if the query itself fails, which then counts as not built.
    int ok = 0;
    program ? glGetProgramiv(id, GL_LINK_STATUS, &ok) : glGetShaderiv(id, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    // The log has to be read before the object is deleted.
    problem = info_log(id, program);
    program ? glDeleteProgram(id) : glDeleteShader(id);
    return false;
}

uint32_t compile_stage(GLenum kind, const std::string& source, std::string& problem) {
    uint32_t s = glCreateShader(kind);
    // No lengths are passed below, so GL reads the text up to its NUL.
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    return built(s, false, problem) ? s : 0;
}

template <class T>
using UniformSetter = void (*)(GLint, GLsizei, const T*);

// Indexed by components - 1, so the order of both tables matters.
constexpr UniformSetter<float> FLOAT_SETTERS[4] = {glUniform1fv, glUniform2fv, glUniform3fv,
                                                   glUniform4fv};
constexpr UniformSetter<int32_t> INT_SETTERS[4] = {glUniform1iv, glUniform2iv, glUniform3iv,
                                                   glUniform4iv};

// An array of `components`-wide values (1..4) at `location`; nothing when there are none.
template <class T>
void set_uniform_array(int location, const std::vector<T>& values, int components,
                       const UniformSetter<T> (&setters)[4]) {
    if (components < 1 || components > 4) return;
    // Whole values only: 7 floats of 3 components send 2 and leave the last float out.
    const GLsizei n = GLsizei(values.size() / size_t(components));
    if (n > 0) setters[components - 1](location, n, values.data());
}

}  // namespace

uint32_t build_gl_program(const std::string& vertex, const std::string& fragment,
                          std::string& problem) {
    uint32_t vs = compile_stage(GL_VERTEX_SHADER, vertex, problem);
    if (!vs) return 0;
    uint32_t fs = compile_stage(GL_FRAGMENT_SHADER, fragment, problem);
    if (!fs) {
        // built() has already deleted the failed fragment shader; only the vertex one is left to
        // free.
        glDeleteShader(vs);
        return 0;
    }
    uint32_t p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Shaders still attached are only marked here, and GL frees them along with the program, so
    // nothing else has to track them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return built(p, true, problem) ? p : 0;
}

// Keyed by name alone, so each cache must serve a single program and be emptied when that program
// is replaced. A location of -1 is kept too, which spares asking again for a name the program
// doesn't use.
int cached_location(std::vector<std::pair<std::string, int>>& cache, uint32_t program,
                    const std::string& name) {
    for (auto& [n, loc] : cache)
        if (n == name) return loc;
    int loc = glGetUniformLocation(program, name.c_str());
    cache.emplace_back(name, loc);
    return loc;
}

void set_gl_params(const std::vector<Material::Param>& params, UniformsSet& set, int& unit,
                   int end_unit, const uint32_t (&samplers)[2],
                   std::vector<std::pair<std::string, int>>& cache, uint32_t program,
                   const std::function<uint32_t(const Texture&)>& texture_name) {
    for (const Material::Param& p : params) {
        int loc = cached_location(cache, program, p.name);
        if (loc < 0) continue;
        const size_t values = p.kind == Material::Kind::FLOAT ? p.floats.size() : p.ints.size();
        // The count is in whole values: 8 floats of 4 components are noted as 2. A texture is
        // noted as one whole number, its unit.
        set.note(loc, p.kind == Material::Kind::FLOAT,
                 p.kind == Material::Kind::TEXTURE ? 1 : p.components,
                 int(values / size_t(std::max(p.components, 1))));
        switch (p.kind) {
            case Material::Kind::FLOAT:
                set_uniform_array(loc, p.floats, p.components, FLOAT_SETTERS);
                break;
            case Material::Kind::INT:
                set_uniform_array(loc, p.ints, p.components, INT_SETTERS);
                break;
            case Material::Kind::TEXTURE: {
                // With `unit` 1 and `end_unit` 3, two textures get units 1 and 2 and a third is
                // skipped. A skipped texture uses up no unit.
                if (!p.texture || unit >= end_unit) break;
                // Called before the active unit moves, so that any binding done while sending the
                // texture doesn't land on `unit`.
                const uint32_t name = texture_name(*p.texture);
                if (!name) break;
                glActiveTexture(GL_TEXTURE0 + GLenum(unit));
                glBindTexture(GL_TEXTURE_2D, name);
                // A bound sampler overrides the texture's own filter and wrap, so one texture can
                // be drawn nearest and linear in the same frame.
                glBindSampler(GLuint(unit), samplers[p.filter == TextureFilter::LINEAR ? 1 : 0]);
                glUniform1i(loc, unit);
                // Other functions here bind to the active unit without choosing one, so unit 0 is
                // made active again.
                glActiveTexture(GL_TEXTURE0);
                unit++;
                break;
            }
        }
    }
}

void set_gl_blend(BlendMode mode) {
    // Replacing is drawing without blending: the software GL then never reads what is under.
    if (mode == BlendMode::REPLACE) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    switch (mode) {
        case BlendMode::ALPHA:
        case BlendMode::PREMULTIPLIED:
            // Source plus what is under times (1 - alpha): half-opaque red (0.5, 0, 0, 0.5) over
            // white gives (1, 0.5, 0.5, 1).
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case BlendMode::ADD:
            // Colours add up, while the picture's alpha stays as it was.
            glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
            break;
        case BlendMode::MULTIPLY:
            // Source times under, plus under times (1 - alpha): opaque 0.5 over 0.8 gives 0.4, and
            // a fully transparent source leaves 0.8. The picture's alpha is kept.
            glBlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            break;
        case BlendMode::REPLACE:
            break;
    }
}

void set_gl_flat() {
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void start_gl_picture(uint32_t framebuffer, int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, w, h);
    // glClear obeys the scissor but not the viewport, so a leftover scissor would clear only part
    // of the picture.
    glDisable(GL_SCISSOR_TEST);
}

void clear_gl_color(Color c) {
    // Alpha scales each channel: red 255 with alpha 51 clears to 0.2 red and 0.2 alpha.
    glClearColor(c.r / 255.0f * c.a / 255.0f, c.g / 255.0f * c.a / 255.0f,
                 c.b / 255.0f * c.a / 255.0f, c.a / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void make_gl_white_and_samplers(uint32_t& white, uint32_t (&samplers)[2]) {
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    const uint8_t texel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    // There is only level 0; without this limit GL's default mipmap filter would find the texture
    // incomplete when no sampler is bound.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenSamplers(2, samplers);
    for (int i = 0; i < 2; ++i) {
        GLint f = i == 0 ? GL_NEAREST : GL_LINEAR;
        glSamplerParameteri(samplers[i], GL_TEXTURE_MIN_FILTER, f);
        glSamplerParameteri(samplers[i], GL_TEXTURE_MAG_FILTER, f);
        glSamplerParameteri(samplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(samplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

void point_gl_vertex2d() {
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    // Each pointer remembers the buffer bound at this moment, so the buffer must be bound before
    // the call, not just before the draw.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, u)));
    // Normalised: a byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(offsetof(Vertex2D, color)));
}

void make_gl_texture(uint32_t& texture, int w, int h, bool hdr) {
    if (!texture) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Called again with a new size, this replaces the storage under the same name; the old pixels
    // are lost and the new ones are undefined until written.
    glTexImage2D(GL_TEXTURE_2D, 0, hdr ? GL_RGBA16F : GL_RGBA8, w, h, 0, GL_RGBA,
                 hdr ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

void attach_gl_texture(uint32_t& framebuffer, uint32_t texture) {
    if (!framebuffer) glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

int64_t gl_elapsed_usec(uint32_t& query) {
    if (!query) {
        // A new query has nothing to report; the caller must time a drawing with it before asking
        // again.
        glGenQueries(1, &query);
        return -1;
    }
    GLint ready = 0;
    // Asking for the result before it is ready would make the CPU wait for the GPU.
    glGetQueryObjectiv(query, GL_QUERY_RESULT_AVAILABLE, &ready);
    if (!ready) return -1;
    GLuint64 ns = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &ns);
    return int64_t(ns / 1000);
}

Image read_gl_pixels(const Rect& r, bool flip) {
    Image image = Image::make(r.w, r.h);
    if (image.empty()) return image;
    // Packs rows without padding; under an alignment of 8, a 3 px row of 12 bytes would take 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(r.x, r.y, r.w, r.h, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    if (flip) {
        std::vector<uint8_t> row(image.stride());
        // Swaps rows from the outside in: of 5 rows, 0 trades with 4 and 1 with 3, and the middle
        // one stays.
        for (int y = 0; y < r.h / 2; ++y) {
            std::memcpy(row.data(), image.row(y), row.size());
            std::memcpy(image.row(y), image.row(r.h - 1 - y), row.size());
            std::memcpy(image.row(r.h - 1 - y), row.data(), row.size());
        }
    }
    return image;
}

}  // namespace engine
