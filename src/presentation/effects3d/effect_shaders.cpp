#include "presentation/effects3d/effect_shaders.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// smoothstep with the span's inverse taken once: the software GL divides at every pixel in the
// built-in, while constant edges fold the inverse into a constant here.
const char* RAMP = R"(
float ramp(float e0, float e1, float x) {
    float t = clamp((x - e0) * (1.0 / (e1 - e0)), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
)";

// What every effect shader has, with the sight test or without it: the ramp, and finish() with
// the sRGB curve's power read from three square roots (within a quarter of a step of 255 of the
// power): the power costs a third of a big glow's time on the software GL.
const std::string FINISH_QUICK = std::string(RAMP) + R"(
vec4 finish_quick(vec4 c) {
    if (!u_encode) return finish(c);
    float a = clamp(c.a, 0.0, 1.0);
    vec3 x = clamp(c.rgb, 0.0, 1.0);
    vec3 s1 = sqrt(x);
    vec3 s2 = sqrt(s1);
    vec3 s3 = sqrt(s2);
    vec3 curve = 0.662002687 * s1 + 0.684122060 * s2 - 0.323583601 * s3 - 0.0225411470 * x;
    return vec4(mix(x * 12.92, curve, step(vec3(0.0031308), x)) * a, a);
}
)";

const std::string SIGHT = FINISH_QUICK + R"(
uniform int sight_clips;
uniform vec3 sight_at;
uniform ivec4 sight_low;
uniform ivec4 sight_high;
uniform int sight_many;  // merged particles: each instance's look (custom .w) picks its values
uniform vec3 sight_ats[32];
uniform ivec4 sight_lows[32];
uniform ivec4 sight_highs[32];
// Whether the tile `d` tiles from the look's own is out of the look's sight (tiles outside the
// 15 x 15 mask count as seen).
bool tile_out_of_sight(vec2 d) {
    if (sight_clips == 0) return false;
    ivec4 low = sight_low;
    ivec4 high = sight_high;
    if (sight_many != 0) {
        int k = clamp(int(v_instance_custom.w + 0.5), 0, 31);
        low = sight_lows[k];
        high = sight_highs[k];
    }
    if (abs(d.x) > 7.0 || abs(d.y) > 7.0) return false;
    int bit = int(d.y + 7.0) * 15 + int(d.x + 7.0);
    int w = bit / 32;
    int word = w < 4 ? low[w] : high[w - 4];
    return ((word >> (bit - w * 32)) & 1) == 0;
}
bool out_of_sight() {
    if (sight_clips == 0) return false;
    vec3 at = sight_many != 0 ? sight_ats[clamp(int(v_instance_custom.w + 0.5), 0, 31)] : sight_at;
    return tile_out_of_sight(floor((v_world.xz - at.xz) / 0.32 + 0.5));
}
)";

// In the sightless twins: nothing is out of sight, and no sight value is read.
const std::string NO_SIGHT = FINISH_QUICK + R"(
bool tile_out_of_sight(vec2 d) { return false; }
bool out_of_sight() { return false; }
)";

bool same_params(const std::vector<engine::Material::Param>& a, const std::vector<engine::Material::Param>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        const engine::Material::Param &x = a[i], &y = b[i];
        if (x.name != y.name || x.kind != y.kind || x.components != y.components || x.floats != y.floats ||
            x.ints != y.ints || x.texture != y.texture || x.filter != y.filter)
            return false;
    }
    return true;
}

// What the particle families share: the point on the quad from its middle (-1 to 1) and its
// distance, the kind (v_instance_custom.y) and the share of the life (.x); and the alpha kept,
// the instance's alpha over the cover, nothing drawn below a trace.
const char* PARTICLE = R"(
vec2 p;
float r;
int kind;
float life;
void read_particle() {
    p = v_uv * 2.0 - 1.0;
    r = length(p);
    kind = int(v_instance_custom.y + 0.5);
    life = v_instance_custom.x;
}
float kept_alpha(float a) {
    a = clamp(a, 0.0, 1.0) * v_instance_color.a;
    if (a <= 0.002) discard;
    return a;
}
)";

// Flipbook pieces' vertex colours, read as sRGB; and an sRGB colour finished: while the
// picture is written in sRGB the colour goes out as it came (clamped, alpha multiplied), with
// no round trip through linear light.
const char* PIECE = R"(
vec4 piece_color() {
    vec4 c = v_color;
    c.rgb = srgb_to_linear(c.rgb);
    return c;
}
vec4 finish_srgb(vec4 c) {
    if (!u_encode) return finish(vec4(srgb_to_linear(c.rgb), c.a));
    float a = clamp(c.a, 0.0, 1.0);
    return vec4(clamp(c.rgb, 0.0, 1.0) * a, a);
}
)";

// Glow family: FIRE GLOW FLASH RING EMBER MARK STAR NOTE ARC, by v_instance_custom.y; the share
// of the particle's life in .x. Light is added: the alpha written is a fraction of the cover.
const char* GLOW = R"(
uniform vec4 hot;
void main() {
    read_particle();
    // Every kind but the arc and the mark draws nothing from the quad's inscribed circle out (the
    // ember from 0.6): those fragments go before any other work.
    if (kind != 8 && kind != 5 && r >= (kind == 4 ? 0.6 : 1.0)) discard;
    if (out_of_sight()) discard;
    vec3 tint = v_instance_color.rgb;
    vec3 core = hot.a > 0.0 ? hot.rgb : vec3(1.0, 0.96, 0.82);
    float a = 0.0;
    float heat = 0.0;
    if (kind == 0) {         // fire: a soft tongue, white-hot inside while young
        a = ramp(1.0, 0.2, r + 0.3 * max(p.y, 0.0)) * 0.8;
        heat = ramp(0.4, 0.0, r) * (1.0 - life) * 0.6;
    } else if (kind == 1) {  // glow
        a = pow(max(1.0 - r, 0.0), 2.0);
        heat = 0.4 * a;
    } else if (kind == 2) {  // flash
        float q = max(1.0 - r, 0.0);  // q to the power 1.4 within 0.003, with no log or exp
        a = (0.16 * q + 0.84 * q * sqrt(q)) * 1.4;
        heat = ramp(0.5, 0.0, r);
    } else if (kind == 3) {  // ring
        a = ramp(0.22, 0.0, abs(r - 0.72));
    } else if (kind == 4) {  // ember
        a = ramp(0.6, 0.15, r);
        heat = ramp(0.3, 0.0, r);
    } else if (kind == 5) {  // mark: a diamond, its quad turned to hold just the diamond
        float d = max(abs(p.x), abs(p.y));
        a = ramp(1.0, 0.75, d) * (0.55 + 0.45 * ramp(0.75, 0.2, d));
    } else if (kind == 6) {  // star: four rays and a core
        float d = min(abs(p.x), abs(p.y));
        a = ramp(0.22, 0.0, d) * (1.0 - r) + ramp(0.45, 0.0, r);
        heat = ramp(0.3, 0.0, r);
    } else if (kind == 7) {  // note: a head and a stem
        float head = ramp(0.42, 0.3, length((p - vec2(-0.2, -0.45)) * vec2(1.0, 1.4)));
        float stem = step(abs(p.x - 0.12), 0.08) * step(-0.45, p.y) * step(p.y, 0.8);
        a = max(head, stem);
    } else {                 // arc: a stretched streak
        a = ramp(1.0, 0.0, abs(p.y)) * ramp(1.0, 0.6, abs(p.x));
        heat = 0.5 * a;
    }
    a = kept_alpha(a);
    vec3 rgb = mix(tint, core, clamp(heat, 0.0, 1.0));
    float cover = 0.7;
    if (kind == 0) {  // flames redden and cover more toward their edge, so they read as fire
        rgb = mix(rgb * vec3(1.0, 0.5, 0.25), rgb, ramp(0.9, 0.25, r));
        cover = 0.9;
    }
    vec4 c = finish_quick(vec4(rgb, a));
    frag_color = vec4(c.rgb, c.a * cover);
}
)";

// Haze family: SMOKE DEBRIS SCORCH DARK_STAR SHOCKWAVE IMPACT (9 to 14); covers what is behind.
const char* HAZE = R"(
uniform vec4 lava;
float grain(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
void main() {
    read_particle();
    // No kind draws past 1.2 from the middle (the smoke's lumps past 1.15): those go first.
    if (r >= (kind == 9 ? 1.15 : 1.2)) discard;
    if (out_of_sight()) discard;
    float seed = v_instance_custom.z;
    vec3 tint = v_instance_color.rgb;
    float a = 0.0;
    vec3 rgb = tint;
    if (kind == 9) {          // smoke: a lumpy soft puff, lit from above
        float lumps = 0.15 * sin(atan(p.y, p.x) * 5.0 + seed * 6.283);
        a = ramp(1.0, 0.35, r + lumps) * 0.8;
        rgb = tint * (0.75 + 0.35 * clamp(-p.y, 0.0, 1.0));
    } else if (kind == 10 && lava.a > 0.0) {  // debris with a second colour: a leaf and its vein
        vec2 q = vec2(p.x * 0.8 + p.y * 0.6, p.y * 0.8 - p.x * 0.6);
        float w = 0.42 * (1.0 - q.x * q.x);
        a = step(abs(q.x), 0.95) * ramp(w, w - 0.12, abs(q.y));
        float vein = ramp(0.07, 0.0, abs(q.y)) * step(abs(q.x), 0.8);
        rgb = mix(tint * (0.75 + 0.35 * clamp(-q.y * 2.0, 0.0, 1.0)), lava.rgb, vein);
        if (abs(q.y) > w - 0.08) rgb *= 0.55;
    } else if (kind == 10) {  // debris: a shaded chip with a dark rim
        float d = max(abs(p.x + 0.2 * p.y), abs(p.y));
        a = step(d, 0.75);
        rgb = tint * (d > 0.55 ? 0.45 : 0.8 + 0.3 * clamp(-p.y, 0.0, 1.0));
    } else if (kind == 11) {  // scorch: a dark mark, ragged at its edge
        a = ramp(1.0, 0.45, r + 0.25 * grain(floor(p * 6.0) + seed)) * 0.85;
        if (lava.a > 0.0) rgb = mix(tint, lava.rgb, ramp(0.35, 0.0, r) * (1.0 - life));
    } else if (kind == 12) {  // dark star
        float d = min(abs(p.x), abs(p.y));
        a = max(ramp(0.25, 0.0, d) * (1.0 - r), ramp(0.45, 0.2, r));
    } else if (kind == 13) {  // shockwave: a ring that thins as it grows
        a = ramp(0.18, 0.0, abs(r - (0.35 + 0.6 * life))) * (1.0 - life);
    } else {                  // impact: a ring round a dark hit
        a = max(ramp(0.15, 0.0, abs(r - (0.3 + 0.65 * life))) * (1.0 - life),
                ramp(0.5, 0.1, r) * 0.7);
        rgb = r < 0.5 ? tint * 0.4 : tint;
    }
    a = kept_alpha(a);
    frag_color = finish_quick(vec4(rgb, a));
}
)";

const char* SKETCH = R"(
uniform bool linear_colors;
void main() {
    if (out_of_sight()) discard;
    vec4 c = v_color;
    if (!linear_colors) c.rgb = srgb_to_linear(c.rgb);
    frag_color = finish_quick(c);
}
)";

const char* DEPTH_BODY = R"(
void main() { frag_color = vec4(0.0); }
)";

// Flipbook pieces carry vertex colours (sRGB unless shown_colors says they are to be shown as
// painted); glowing pieces add light, solid ones are lit like the figures.
const char* FLIPBOOK = R"(
uniform bool shown_colors;
void main() {
    if (out_of_sight()) discard;
    if (v_color.a <= 0.002) discard;
    vec4 f = finish_srgb(v_color);
    frag_color = vec4(f.rgb, f.a * (shown_colors ? 1.0 : 0.6));
}
)";

const char* FLIPBOOK_SOLID = R"(
uniform bool shown_colors;
void main() {
    if (out_of_sight()) discard;
    if (shown_colors) {
        frag_color = finish_srgb(v_color);
        return;
    }
    vec4 c = piece_color();
    frag_color = finish_quick(vec4(lit(c.rgb, v_normal), c.a));
}
)";

// Packed books: each vertex's mark names its frame within the window (its remainder by the
// window's width), and only the shown one draws; the quotient names the vertex's arrow, whose
// ground point (a pivot, in tiles from the look's tile) decides whether it is seen.
const char* PACKED = R"(
uniform int frame_in_pack;
uniform int pack_width;
uniform int pivot_count;
uniform vec2 pivots[32];
bool other_frame() {
    int mark = int(v_custom + 0.5);
    return pack_width > 0 && mark - (mark / pack_width) * pack_width != frame_in_pack;
}
bool arrow_out_of_sight() {
    if (pivot_count <= 0 || pack_width <= 0) return out_of_sight();
    int arrow = clamp(int(v_custom + 0.5) / pack_width, 0, min(pivot_count, 32) - 1);
    return tile_out_of_sight(floor(pivots[arrow] + 0.5));
}
)";

std::string packed(const char* body) {
    std::string b(body);
    for (size_t at = b.find("out_of_sight()"); at != std::string::npos; at = b.find("out_of_sight()", at + 20)) {
        b.replace(at, 14, "arrow_out_of_sight()");
    }
    const size_t at = b.find("void main() {");
    b.insert(at + 13, "\n    if (other_frame()) discard;");
    return std::string(PACKED) + b;
}

// The packed books' vertices of the frames not shown are dropped before their pixels are shaded
// (the fragment test stays for exactness).
const char* PACKED_VERTEX = R"(
uniform int frame_in_pack;
uniform int pack_width;
bool vertex_dropped() {
    int mark = int(a_custom + 0.5);
    return pack_width > 0 && mark - (mark / pack_width) * pack_width != frame_in_pack;
}
)";

std::unique_ptr<engine::Shader> make(const char* name, const std::string& body, bool transparent,
                                     const char* vertex = "") {
    auto s = std::make_unique<engine::Shader>(name, std::string(SIGHT) + body, vertex);
    s->transparent = transparent;
    return s;
}

}  // namespace

engine::Shader& EffectShaders::glow() {
    static auto s = make("effect_glow", std::string(PARTICLE) + GLOW, true);
    return *s;
}
engine::Shader& EffectShaders::haze() {
    static auto s = make("effect_haze", std::string(PARTICLE) + HAZE, true);
    return *s;
}
engine::Shader& EffectShaders::sketch() {
    static auto s = make("effect_sketch", SKETCH, true);
    return *s;
}
engine::Shader& EffectShaders::depth_body() {
    static auto s = make("depth_body", DEPTH_BODY, false);
    return *s;
}
engine::Shader& EffectShaders::flipbook() {
    static auto s = make("effect_flipbook", std::string(PIECE) + FLIPBOOK, true);
    return *s;
}
engine::Shader& EffectShaders::flipbook_solid() {
    static auto s = make("effect_flipbook_solid", std::string(PIECE) + FLIPBOOK_SOLID, true);
    return *s;
}
engine::Shader& EffectShaders::flipbook_opaque() {
    static auto s = make("effect_flipbook_opaque", std::string(PIECE) + FLIPBOOK_SOLID, false);
    return *s;
}
engine::Shader& EffectShaders::flipbook_packed() {
    static auto s = make("effect_flipbook_packed", PIECE + packed(FLIPBOOK), true, PACKED_VERTEX);
    return *s;
}
engine::Shader& EffectShaders::flipbook_solid_packed() {
    static auto s = make("effect_flipbook_solid_packed", PIECE + packed(FLIPBOOK_SOLID), true, PACKED_VERTEX);
    return *s;
}
engine::Shader* EffectShaders::sightless(const engine::Shader& shader) {
    static std::map<uint64_t, std::unique_ptr<engine::Shader>> twins;
    auto found = twins.find(shader.serial());
    if (found == twins.end()) {
        const std::string_view sight = SIGHT;
        std::unique_ptr<engine::Shader> twin;
        if (shader.body().starts_with(sight)) {
            twin = std::make_unique<engine::Shader>(shader.name() + "_sightless",
                                                    NO_SIGHT + shader.body().substr(sight.size()), shader.vertex_body());
            twin->transparent = shader.transparent;
        }
        found = twins.emplace(shader.serial(), std::move(twin)).first;
    }
    return found->second.get();
}

std::shared_ptr<engine::Material> EffectShaders::sightless(const std::shared_ptr<engine::Material>& material) {
    engine::Shader* twin = material ? sightless(material->shader()) : nullptr;
    if (!twin) return material;
    // Materials owned by their pieces come and go with looks: a twin is kept while its material
    // lives (one made later at the same address gets a twin of its own). Materials handed over
    // unowned live for the run.
    struct Twin {
        std::weak_ptr<engine::Material> of;
        bool owned = false;
        std::shared_ptr<engine::Material> made;
    };
    static std::unordered_map<const engine::Material*, Twin> twins;
    Twin& t = twins[material.get()];
    const bool owned = material.use_count() > 0;
    if (!t.made || &t.made->shader() != twin || t.owned != owned || (owned && t.of.lock() != material)) {
        t = {material, owned, std::make_shared<engine::Material>(*twin)};
        if (twins.size() > 4096)  // the others stay where they are
            std::erase_if(twins, [](const auto& e) { return e.second.owned && e.second.of.expired(); });
    }
    // The values set again in place whenever they differ (a posed look's age each frame).
    if (!same_params(t.made->params(), material->params())) {
        for (const engine::Material::Param& p : material->params()) {
            if (p.kind == engine::Material::Kind::FLOAT) t.made->set_floats(p.name, p.floats, p.components);
            else if (p.kind == engine::Material::Kind::INT) t.made->set_ints(p.name, p.ints, p.components);
            else if (p.texture) t.made->set(p.name, *p.texture, p.filter);
        }
    }
    return t.made;
}

std::string_view EffectShaders::sight_source() { return SIGHT; }
std::string_view EffectShaders::ramp_source() {
    return RAMP;
}
std::string_view EffectShaders::piece_source() { return PIECE; }
