/*
 * Builds figure node trees from model files and gives each surface a material of the shader below.
 * figure() and piece() take a cached model from _file(), instantiate it and pass the tree to
 * _dress(), which makes the materials; for a model with a look, figure() then lets _wear() add the
 * skin, the lined zones and the head pieces. paint(), light(), line() and dress() only change
 * uniforms on those materials, so they reach what is already dressed and attached when they run.
 * The static queries compare the model's JSON with the held pieces and touch no figure;
 * colours_of() yields what paint() takes, skin_under() and linings() what line() takes.
 */
#include "presentation/world/outfit_figures.h"

#include <algorithm>
#include <cmath>

#include "content/json_numbers.h"
#include "content/outfit_palette.h"
#include "engine/log.h"
#include "engine/png.h"
#include "engine/text.h"

using engine::Json;
using engine::Text;

namespace {

// The outfit's colours go where the mask marks a part: the surface's brightness against the
// pose's mean of that part, stretched by the part's contrast and capped by its white, shades
// the part's tint. The skin mask takes the skin tone unless the model keeps its own; lined
// zones take their lining colour.
constexpr const char* OUTFIT_MODEL = R"(
uniform sampler2D albedo_texture;
uniform sampler2D mask_texture;
uniform sampler2D skin_texture;
uniform sampler2D under_texture;
uniform vec4 means;
uniform vec4 whites;
uniform vec4 contrasts;
uniform vec3 tints[4];
uniform vec3 emission;
uniform vec3 skin;
uniform bool own_skin;
uniform bool wears_look;
uniform bool has_zones;
uniform vec3 multiply;
uniform bool multiplied;
uniform int under_zones;
uniform vec3 under[8];
uniform bool own_light;
uniform vec3 toward_light;
void main() {
    vec3 base = v_color.rgb * srgb_to_linear(texture(albedo_texture, v_uv).rgb);
    int part = clamp(int(v_custom + 0.5), 0, 3);
    float marked = texture(mask_texture, v_uv).r;
    float lum = dot(base, vec3(0.2126, 0.7152, 0.0722));
    float shade = clamp((lum / max(means[part], 0.001) - 1.0) * contrasts[part] + 1.0, 0.0,
                        max(whites[part], 0.001));
    vec3 albedo = mix(base, tints[part] * shade, marked);
    if (wears_look && !own_skin) {
        float s = texture(skin_texture, v_uv).r;
        albedo = mix(albedo, skin * (lum / max(means[part], 0.001)), s);
    }
    if (has_zones && under_zones != 0) {
        int zone = int(texture(under_texture, v_uv).r * 7.0 + 0.5);
        if (zone > 0 && zone < 8 && ((under_zones >> zone) & 1) != 0) albedo = under[zone] * shade;
    }
    if (multiplied) albedo *= multiply;
    vec3 n = normalize(gl_FrontFacing ? v_normal : -v_normal);
    vec3 shaded = own_light ? albedo * (u_ambient + u_light_color * max(dot(n, toward_light), 0.0))
                            : lit(albedo, n);
    frag_color = finish(vec4(shaded + emission, 1.0));
}
)";

// A single pixel samples the same at any UV, so a surface without a picture of its own can go
// through the same shader path as the others.
std::unique_ptr<engine::Texture> plain(engine::Color c) {
    return engine::Texture::from_image(engine::Image::make(1, 1, engine::PixelFormat::RGBA8, c));
}

// A colour of the character options (sRGB, 0 to 1, as the appearance window's swatches show
// it) in linear light.
float option_to_linear(const Json& colour, size_t i) {
    // The clamp keeps values outside 0 to 1 away from the curve. An option of 0.5 takes the power
    // branch and gives about 0.214.
    const float v = std::clamp(float(JsonNumbers::real(colour.at(i))), 0.0f, 1.0f);
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// The sRGB curve for bytes: up to 10 (10 / 255 = 0.039) the straight segment applies, from 11 on
// the power; 128 gives about 0.216. The shader mixes and lights in linear light, so palette and
// outfit bytes must pass through here before they become uniforms.
float to_linear(uint8_t c) {
    const float v = float(c) / 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// Visits override materials only. A surface that has none is skipped, so a tree must go through
// _dress() before settings made this way can stick, and the model's own materials, shared between
// figures, stay untouched.
void each_surface(engine::Node3D& root, const std::function<void(engine::Material&)>& visit) {
    root.each([&](engine::Node3D& n) {
        engine::MeshInstance3D* mesh = engine::as_mesh(&n);
        if (!mesh || !mesh->mesh()) return;
        for (size_t i = 0; i < mesh->mesh()->surface_count(); ++i) {
            if (engine::Material* m = mesh->surface_override(i)) visit(*m);
        }
    });
}

// Out-of-range channels are clamped before the narrowing cast, which would otherwise wrap: 300
// becomes 255 instead of 44. Alpha is fixed at 255.
engine::Color colour_of(const Json& rgb) {
    auto byte = [&](size_t i) { return uint8_t(std::clamp<int64_t>(JsonNumbers::whole(rgb.at(i)), 0, 255)); };
    return {byte(0), byte(1), byte(2), 255};
}

bool held_has(const std::vector<OutfitFigures::Held>& held, const std::string& piece) {
    return std::any_of(held.begin(), held.end(), [&](const auto& h) { return h.piece == piece; });
}

}  // namespace

// White serves as the albedo of surfaces without a picture, leaving the vertex colour as the base.
// Black serves as a mask: it marks no part and no skin, so tints and skin tone leave the surface
// alone.
OutfitFigures::OutfitFigures(const engine::Paths& paths)
    : _files(paths),
      _shader(std::make_unique<engine::Shader>("outfit_model", OUTFIT_MODEL)),
      _white(plain({255, 255, 255, 255})),
      _black(plain({0, 0, 0, 255})) {
    _shader->one_sided = true;  // the figures' meshes are closed: their back faces never show
}

OutfitFigures::~OutfitFigures() = default;

std::shared_ptr<engine::Model3D> OutfitFigures::_file(const std::string& relative) {
    // The null entry goes in before the read, so a failed name is remembered too: it is looked up
    // on disk and logged once, and later calls get null at once.
    auto [it, added] = _models.try_emplace(relative);
    if (!added) return it->second;
    const std::string full = relative.empty() ? std::string() : _files.path(relative);
    if (full.empty() || !engine::Files::exists(full)) {
        engine::Log::error(Text::format("FigureStage: no model file %s", relative));
        return nullptr;
    }
    engine::ModelResult read = engine::ModelFile::load(full);
    if (!read.ok()) {
        engine::Log::error(Text::format("FigureStage: %s: %s", relative, read.problem));
        return nullptr;
    }
    it->second = std::shared_ptr<engine::Model3D>(std::move(read.model));
    return it->second;
}

// Unlike _file(), a picture that does not read is not logged; callers choose what to use instead.
// The pointer is borrowed from the map, whose entries are neither replaced nor removed while this
// object lives.
engine::Texture* OutfitFigures::_picture(const std::string& relative) {
    auto [it, added] = _pictures.try_emplace(relative);
    if (added && !relative.empty()) {
        const std::string full = _files.path(relative);
        engine::PngResult read = full.empty() ? engine::PngResult{} : engine::Png::load(full);
        if (read.ok()) it->second = engine::Texture::from_image(std::move(read.image));
    }
    return it->second.get();
}

// Of the surface's own material only the albedo picture and the emission are carried over; the
// rest comes from the outfit model. The settings of _wear(), paint() and line() come later and
// need the overrides made here.
void OutfitFigures::_dress(engine::Node3D& root, engine::Texture& mask, const OutfitModel::Four& means,
                           const OutfitModel& model) {
    root.each([&](engine::Node3D& n) {
        engine::MeshInstance3D* mesh = engine::as_mesh(&n);
        if (!mesh || !mesh->mesh()) return;
        for (size_t i = 0; i < mesh->mesh()->surface_count(); ++i) {
            const engine::Surface& surface = mesh->mesh()->surface(i);
            // One new material per surface and figure: sharing it would make a later paint() or
            // light() on one creature show on the others.
            auto m = std::make_shared<engine::Material>(*_shader);
            const engine::StandardMaterial* own = surface.material.get();
            m->set("albedo_texture", own && own->albedo ? *own->albedo : *_white, engine::TextureFilter::NEAREST);
            m->set("mask_texture", mask, engine::TextureFilter::NEAREST);
            m->set("skin_texture", *_black, engine::TextureFilter::NEAREST);
            m->set("under_texture", *_black, engine::TextureFilter::NEAREST);
            // A surface without a material of its own emits nothing.
            const engine::Vec3 e = own ? own->emissive * own->emissive_strength : engine::Vec3{};
            m->set("emission", e.x, e.y, e.z);
            m->set("means", float(means[0]), float(means[1]), float(means[2]), float(means[3]));
            m->set("whites", float(model.whites[0]), float(model.whites[1]), float(model.whites[2]),
                   float(model.whites[3]));
            m->set("contrasts", float(model.contrasts[0]), float(model.contrasts[1]),
                   float(model.contrasts[2]), float(model.contrasts[3]));
            // Four white tints of three floats each. Until paint() runs, marked parts show as
            // shades of grey.
            const float white[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
            m->set_floats("tints", white, 3);
            // Starts with the scene's light; the direction set next has no effect until light()
            // switches own_light on.
            m->set("own_light", false);
            m->set("toward_light", 0.0f, 0.0f, 1.0f);
            mesh->set_surface_override(i, m);
        }
    });
}

// An empty `whole` means an outfit with a scene and a mask per pose; otherwise `whole` is the file
// itself, the pose does not matter, and the black mask keeps the tints off it.
std::unique_ptr<engine::Node3D> OutfitFigures::figure(const OutfitModel& model, OutfitModel::Pose pose) {
    const bool means_outfit = model.whole.empty();
    const std::string_view pose_file = OutfitModel::POSE_FILES[pose == OutfitModel::Pose::STANDING ? 0 : 1];
    const std::string file = means_outfit ? OutfitModel::file_of(OutfitModel::SCENES, model.name, pose_file)
                                          : model.whole;
    std::shared_ptr<engine::Model3D> source = _file(file);
    if (!source) return nullptr;
    std::unique_ptr<engine::Node3D> root = source->instantiate();
    engine::Texture* mask = _black.get();
    if (means_outfit) {
        mask = _picture(OutfitModel::file_of(OutfitModel::MASKS, model.name, pose_file));
        // A missing mask does not refuse the figure as a missing model does: it is shown in its
        // albedo colours, and paint() has no visible effect on it.
        if (!mask) mask = _black.get();
    }
    // Because one branch is a temporary, the conditional yields a copy, and the reference keeps
    // that copy alive until the function ends.
    const OutfitModel::Four& means = means_outfit ? model.means[pose == OutfitModel::Pose::STANDING ? 0 : 1]
                                                  : OutfitModel::Four{1, 1, 1, 1};
    _dress(*root, *mask, means, model);
    // A look that is no object, or an empty one, leaves the body with its own skin and no head
    // pieces.
    if (model.look.is_object() && model.look.size() > 0) _wear(*root, model);
    return root;
}

std::unique_ptr<engine::Node3D> OutfitFigures::piece(const OutfitModel& model, const std::string& file) {
    std::shared_ptr<engine::Model3D> source = _file(OutfitModel::file_of(OutfitModel::EQUIPMENT, file));
    if (!source) return nullptr;
    std::unique_ptr<engine::Node3D> root = source->instantiate();
    // put_on() names its holder node after the piece, so the name has to be set here.
    root->set_name(file);
    _dress(*root, *_black, model.means[1], model);
    return root;
}

// The skeleton owns the holder, and the holder the piece. The name is read before the piece is
// moved away, and the skins are bound after it hangs in the holder, since bind_skins() is given
// the holder to work on.
engine::Node3D& OutfitFigures::put_on(std::unique_ptr<engine::Node3D> piece, engine::Skeleton3D& skeleton) {
    engine::Node3D& holder = skeleton.add_child(piece->name());
    holder.add(std::move(piece));
    engine::bind_skins(holder, &skeleton);
    return holder;
}

void OutfitFigures::dress(engine::Node3D& piece, const engine::Image& palette) {
    // The key is the picture's address, not its pixels. A palette becomes a texture once, so the
    // caller must keep the image in place and unchanged as long as this object may be asked for
    // it.
    auto [it, added] = _palettes.try_emplace(&palette);
    if (added) it->second = engine::Texture::from_image(palette);
    each_surface(piece, [&](engine::Material& m) {
        m.set("albedo_texture", *it->second, engine::TextureFilter::NEAREST);
    });
}

std::string OutfitFigures::worn_file(const OutfitModel& model, const std::string& piece,
                                     const std::vector<Held>& held) {
    const Json& rig = model.rig();
    if (const Json* over = rig["over"].find(piece)) {
        // The order of `held` decides, not the order in the rig. With entries for A and B and B
        // held before A, B's file is taken. An entry that is not a string is passed over.
        for (const Held& h : held) {
            if (const Json* file = over->find(h.piece); file && file->is_string()) return file->as_string();
        }
    }
    const Json& file = rig["wears"][piece];
    return file.is_string() ? file.as_string() : std::string();
}

// Asks about the whole covers table, whatever is held; covered_by() gives the meshes hidden by the
// pieces shown now.
bool OutfitFigures::coverable(const OutfitModel& model, const std::string& mesh) {
    if (!model.covers) return false;
    for (const auto& [piece, meshes] : model.covers->members()) {
        for (const Json& m : meshes.elements()) {
            if (m.is_string() && m.as_string() == mesh) return true;
        }
    }
    return false;
}

// Must follow _dress(), as the skin settings go onto its override materials.
void OutfitFigures::_wear(engine::Node3D& root, const OutfitModel& model) {
    const Json& look = model.look;
    const Json& tone = look["skin"];
    engine::Texture* skin = _picture(OutfitModel::file_of(OutfitModel::SKINS, model.name));
    engine::Texture* zones = _picture(OutfitModel::file_of(OutfitModel::ZONES, model.name));
    // Runs before the head pieces are attached below, so the skin tone and zones reach the body
    // alone.
    each_surface(root, [&](engine::Material& m) {
        m.set("wears_look", true);
        m.set("skin_texture", skin ? *skin : *_black, engine::TextureFilter::NEAREST);
        m.set("skin", option_to_linear(tone, 0), option_to_linear(tone, 1), option_to_linear(tone, 2));
        m.set("own_skin", look["own_skin"].as_bool());
        if (zones) {
            // The picture stores the zone number as a brightness that the shader scales by 7 and
            // rounds. Nearest sampling is needed: blending a texel of zone 0 with one of zone 4
            // would read as zone 2.
            m.set("under_texture", *zones, engine::TextureFilter::NEAREST);
            m.set("has_zones", true);
        }
    });
    engine::Skeleton3D* skeleton = root.find_skeleton();
    // Without a skeleton, or without the rig's head bone, the figure keeps its skin settings but
    // gets no head pieces.
    if (!skeleton) return;
    const int head = skeleton->find_bone(model.rig()["head"].as_string());
    if (head < 0) return;
    engine::Mat4 to_root;
    // Climbs from the skeleton to just below the root, putting each parent's transform in front.
    // The result takes skeleton space to the root's space; the root's own transform stays out, so
    // placing the figure does not matter here.
    for (engine::Node3D* n = skeleton; n && n != &root; n = n->parent()) to_root = n->transform().matrix() * to_root;
    const engine::Quat head_rest = engine::Transform3D::from_matrix(to_root * skeleton->bone_global_rest(head)).rotation;
    for (std::string_view choice : OutfitModel::HEAD_CHOICES) {
        const std::string name = look[choice].is_string() ? look[choice].as_string() : std::string();
        if (name.empty()) continue;
        std::shared_ptr<engine::Model3D> source = _file(OutfitModel::file_of(OutfitModel::HEAD_PIECES, name));
        // A head piece that does not read is left out (_file() has logged it); the remaining
        // choices still go on.
        if (!source) continue;
        std::unique_ptr<engine::Node3D> piece = source->instantiate();
        // Has to come before the colouring, since each_surface() sees only surfaces with an
        // override.
        _dress(*piece, *_black, model.means[1], model);
        const Json& colour = look[std::string(choice) + "_colour"];
        each_surface(*piece, [&](engine::Material& m) {
            // The shader multiplies the finished albedo by this colour, so white leaves the
            // piece's own picture as it is.
            m.set("multiplied", true);
            m.set("multiply", option_to_linear(colour, 0), option_to_linear(colour, 1), option_to_linear(colour, 2));
        });
        // A piece with a skeleton of its own is skinned and gets bound to the body's bones; a
        // rigid one rides on the head bone as a whole.
        if (piece->find_skeleton()) {
            engine::Node3D& holder = skeleton->add_child(name);
            holder.add(std::move(piece));
            engine::bind_skins(holder, skeleton);
        } else {
            auto& attachment = skeleton->add(std::make_unique<engine::BoneAttachment3D>(name, skeleton->bone(head).name));
            // Undoes the head bone's rest rotation. At rest the two cancel, so the piece stands
            // along the figure's axes rather than the bone's, and in a clip it turns only by as
            // much as the head has left its rest.
            attachment.set_rotation(head_rest.inverse());
            attachment.add(std::move(piece));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Tints, linings, tucks and covers

std::array<engine::Color, 4> OutfitFigures::colours_of(const OutfitModel& model, const Outfit& outfit,
                                                       const std::vector<Held>& held) {
    // The order must match OutfitModel::PARTS, compared by the same index below, and the part
    // numbers by which the shader picks its tint.
    const int indices[4] = {outfit.head, outfit.body, outfit.legs, outfit.feet};
    std::array<engine::Color, 4> out{};
    const Json& under = model.under ? *model.under : Json();
    for (size_t p = 0; p < 4; ++p) {
        out[p] = OutfitPalette::colour(indices[p]);
        for (const Held& h : held) {
            if (!model.tucking().count(h.piece)) continue;
            const Json& parts = under["parts"][h.piece];
            const bool lists = std::any_of(parts.elements().begin(), parts.elements().end(), [&](const Json& j) {
                return j.is_string() && j.as_string() == OutfitModel::PARTS[p];
            });
            if (lists) {
                out[p] = colour_of(under["colour"]);
                // The lining has one colour for all pieces, so the first held piece that lists the
                // part settles it.
                break;
            }
        }
    }
    return out;
}

// Zone names become bits: the name at index i of SKIN_ZONES sets bit i + 1, as the shader reads
// zone 0 as unlined. The first and third names give 2 + 8 = 10. Unknown names are ignored, and a
// zone named twice sets the same bit.
int OutfitFigures::skin_under(const OutfitModel& model, const std::vector<Held>& held) {
    int bits = 0;
    const Json& skin = model.under ? (*model.under)["skin"] : Json();
    for (const Held& h : held) {
        for (const Json& zone : skin[h.piece].elements()) {
            auto it = std::find(OutfitModel::SKIN_ZONES.begin(), OutfitModel::SKIN_ZONES.end(), zone.as_string());
            if (it != OutfitModel::SKIN_ZONES.end()) bits |= 1 << (1 + (it - OutfitModel::SKIN_ZONES.begin()));
        }
    }
    return bits;
}

std::optional<engine::Color> OutfitFigures::plate_of(const engine::Image& palette) {
    if (palette.width() <= PLATE || palette.height() <= PLATE) return std::nullopt;
    return palette.pixel(PLATE, PLATE);
}

// Slots are numbered like the bits of skin_under(), so the shader can use one zone number for
// both. Each slot starts with the common lining colour, or white when there is none.
std::array<engine::Color, 8> OutfitFigures::linings(const OutfitModel& model, const std::vector<Held>& held) {
    const Json& under = model.under ? *model.under : Json();
    std::array<engine::Color, 8> out;
    out.fill(under.has("colour") ? colour_of(under["colour"]) : engine::Color{255, 255, 255, 255});
    // Walks the table rather than `held`: when two held pieces line the same zone, the one later
    // in the table wins, in whatever order they are held.
    for (const auto& [piece, zones] : under["skin"].members()) {
        auto h = std::find_if(held.begin(), held.end(), [&](const Held& x) { return x.piece == piece; });
        // A piece that is not held, or has no palette, leaves its zones at the common colour.
        if (h == held.end() || !h->palette) continue;
        const std::optional<engine::Color> plate = plate_of(*h->palette);
        if (!plate) continue;
        for (const Json& zone : zones.elements()) {
            auto it = std::find(OutfitModel::SKIN_ZONES.begin(), OutfitModel::SKIN_ZONES.end(), zone.as_string());
            if (it != OutfitModel::SKIN_ZONES.end()) out[size_t(1 + (it - OutfitModel::SKIN_ZONES.begin()))] = *plate;
        }
    }
    return out;
}

std::vector<std::string> OutfitFigures::tucked(const OutfitModel& model, const std::vector<Held>& held) {
    std::vector<std::string> out;
    for (const auto& [shape, pieces] : model.rig()["tucks"].members()) {
        for (const Json& p : pieces.elements()) {
            if (held_has(held, p.as_string())) {
                out.push_back(shape);
                // One held piece is enough; stopping here keeps the shape from being listed again
                // for a second one.
                break;
            }
        }
    }
    return out;
}

std::vector<std::string> OutfitFigures::covered_by(const OutfitModel& model, const std::vector<Held>& held) {
    std::vector<std::string> out;
    const Json& covers = model.covers ? *model.covers : Json();
    for (const Held& h : held) {
        for (const Json& mesh : covers[h.piece].elements()) {
            // Two pieces may cover the same mesh; it is listed once, at its first place.
            if (std::find(out.begin(), out.end(), mesh.as_string()) == out.end()) out.push_back(mesh.as_string());
        }
    }
    return out;
}

// Packs the colours as the shader's vec3 array: part i takes floats 3i to 3i + 2, so the legs (2)
// sit at 6 to 8.
void OutfitFigures::paint(engine::Node3D& figure, const std::array<engine::Color, 4>& colours) {
    float tints[12];
    for (size_t i = 0; i < 4; ++i) {
        tints[i * 3] = to_linear(colours[i].r);
        tints[i * 3 + 1] = to_linear(colours[i].g);
        tints[i * 3 + 2] = to_linear(colours[i].b);
    }
    each_surface(figure, [&](engine::Material& m) { m.set_floats("tints", tints, 3); });
}

// The shader uses the direction as given, without normalizing it, so it should have length 1: a
// longer vector would brighten the figure. With none, the last direction stays set but unused.
void OutfitFigures::light(engine::Node3D& figure, std::optional<engine::Vec3> toward) {
    each_surface(figure, [&](engine::Material& m) {
        m.set("own_light", toward.has_value());
        if (toward) m.set("toward_light", toward->x, toward->y, toward->z);
    });
}

// Shows only on surfaces to which _wear() gave a zone picture; a mask of 0 switches the lining
// off.
void OutfitFigures::line(engine::Node3D& figure, int zones, const std::array<engine::Color, 8>& colours) {
    float under[24];
    for (size_t i = 0; i < 8; ++i) {
        under[i * 3] = to_linear(colours[i].r);
        under[i * 3 + 1] = to_linear(colours[i].g);
        under[i * 3 + 2] = to_linear(colours[i].b);
    }
    each_surface(figure, [&](engine::Material& m) {
        // Clears bit 0, the unlined zone: 11 (bits 0, 1 and 3) becomes 10.
        m.set("under_zones", int32_t(zones & ~1));
        m.set_floats("under", under, 3);
    });
}
