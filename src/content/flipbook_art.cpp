/*
 * Builds the art of a flipbook from its look entry and model, tells which frame shows at a given
 * age, and merges frames into packs of fewer, larger meshes. `from_entry` reads the timing first,
 * then fills the pieces from the model: one list per frame for a plain book, one per window of
 * frames when the root has a packs node. The helpers return a reason text, empty on success, which
 * `from_entry` turns into a refusal. `firsts` numbers the windows for packing, for reading packs
 * and for `windows_of`, so these three agree only as long as they share it.
 */
#include "content/flipbook_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "content/json_numbers.h"
#include "engine/scene3d.h"

using engine::Json;
using engine::Mat4;
using engine::Node3D;
using engine::Vec2;

namespace {

// Rounding to a whole number takes halves away from zero; values are held to a range no
// timing leaves, so a hostile age cannot overflow the cast.
int round_whole(double v) { return int(std::round(std::clamp(v, -1e9, 1e9))); }
int floor_whole(double v) { return int(std::floor(std::clamp(v, -1e9, 1e9))); }

// The frame number of a node named like FRAME_NAME, or -1.
int64_t frame_number(std::string_view name) {
    // Accepts "q" with digits, and optionally "_" with more digits: "q0012" and "q0012_3" both
    // give 12, while "q12_a" and "q_3" give -1.
    if (name.size() < 2 || name[0] != 'q') return -1;
    size_t i = 1;
    int64_t n = 0;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) {
        // The cap keeps a long run of digits from overflowing. Numbers beyond it come out equal,
        // and `read_frames` then refuses them as repeated.
        n = std::min<int64_t>(n * 10 + (name[i] - '0'), int64_t(1) << 40);
        i++;
    }
    if (i == 1) return -1;
    if (i == name.size()) return n;
    if (name[i] != '_' || i + 1 == name.size()) return -1;
    for (size_t j = i + 1; j < name.size(); j++) {
        if (!std::isdigit(static_cast<unsigned char>(name[j]))) return -1;
    }
    return n;
}

// The second field of a name split at "_".
std::string layer_word(std::string_view name) {
    const size_t a = name.find('_');
    if (a == std::string_view::npos) return {};
    const size_t b = name.find('_', a + 1);
    // "q3_glow_2" gives "glow". Without a second "_" the length is npos, which takes the rest of
    // the name.
    return std::string(name.substr(a + 1, b == std::string_view::npos ? b : b - a - 1));
}

bool is_layer(std::string_view word) {
    for (std::string_view l : FlipbookArt::LAYER_NAMES) {
        if (l == word) return true;
    }
    return false;
}

const engine::StandardMaterial* first_material(const engine::Mesh& mesh) {
    return mesh.surface_count() ? mesh.surface(0).material.get() : nullptr;
}

// The transform of `node` relative to `root`, the frame node `frame` counted at scale one.
Mat4 placement(const Node3D& node, const Node3D* root, const Node3D* frame) {
    // Climbs from the node to the root and puts each parent's matrix on the left; the root's own
    // transform is left out.
    Mat4 at;
    for (const Node3D* n = &node; n && n != root; n = n->parent()) {
        engine::Transform3D t = n->transform();
        // A frame node may carry a scale of zero because that is how it is hidden; counted as it
        // stands, it would shrink the frame's pieces to nothing.
        if (n == frame) t.scale = {1, 1, 1};
        at = t.matrix() * at;
    }
    return at;
}

// `node` points into the model and owns nothing.
struct Frame {
    int64_t number;
    const Node3D* node;
};

// Looks through nodes of other names at any depth but stops at a frame, so a frame inside another
// is not counted; its meshes become pieces of the outer one.
void collect_frames(const Node3D& node, std::vector<Frame>& out) {
    for (size_t i = 0; i < node.child_count(); i++) {
        const Node3D& c = node.child(i);
        const int64_t number = frame_number(c.name());
        if (number >= 0) {
            out.push_back({number, &c});
        } else {
            collect_frames(c, out);
        }
    }
}

// Starts at the children, so the frame node itself is not a piece, and goes on below meshes,
// listing a parent before its children.
void collect_meshes(const Node3D& node, std::vector<const engine::MeshInstance3D*>& out) {
    for (size_t i = 0; i < node.child_count(); i++) {
        const Node3D& c = node.child(i);
        if (c.kind() == Node3D::Kind::MESH) out.push_back(static_cast<const engine::MeshInstance3D*>(&c));
        collect_meshes(c, out);
    }
}

bool zero_scale(const engine::Vec3& s) { return s.x == 0 || s.y == 0 || s.z == 0; }

// The piece of a mesh node, or a model problem.
std::string piece_of(const engine::MeshInstance3D& node, bool packed, FlipbookArt::Piece& piece) {
    // The layer comes from the node's name and solidity from the first surface's material.
    // `piece.at` is left alone: `read_frames` sets it afterwards, while `read_packs` keeps its
    // default because `pack` has already moved the vertices into place.
    const std::string word = layer_word(node.name());
    if (!is_layer(word)) {
        return std::string(packed ? "has a packed mesh on no layer, " : "has a mesh on no layer, ") +
               node.name();
    }
    if (!node.mesh() || node.mesh()->surface_count() == 0) {
        return "has a mesh with nothing to draw, " + node.name();
    }
    piece.mesh = node.mesh();
    piece.layer = word;
    piece.solid = FlipbookPack::solid(first_material(*node.mesh()));
    return {};
}

// The numbers in the names only give the order, so gaps do no harm: q2, q5 and q9 become frames 0,
// 1 and 2. The number of frames must match the entry exactly.
std::string read_frames(const engine::Model3D& model, int expected, FlipbookArt& art) {
    std::vector<Frame> frames;
    collect_frames(*model.root, frames);
    if (int64_t(frames.size()) != expected) {
        return "has " + std::to_string(frames.size()) + " frames, not " + std::to_string(expected);
    }
    // Sorting also puts equal numbers side by side, which the check of neighbours below needs.
    std::stable_sort(frames.begin(), frames.end(),
                     [](const Frame& a, const Frame& b) { return a.number < b.number; });
    for (size_t i = 1; i < frames.size(); i++) {
        // Two frames of one number would show in no settled order.
        if (frames[i].number == frames[i - 1].number) {
            return "has two frames numbered " + std::to_string(frames[i].number);
        }
    }
    for (const Frame& f : frames) {
        std::vector<const engine::MeshInstance3D*> meshes;
        collect_meshes(*f.node, meshes);
        std::vector<FlipbookArt::Piece> list;
        for (const engine::MeshInstance3D* m : meshes) {
            if (zero_scale(m->transform().scale)) {
                return "has a mesh of no size, " + m->name() +
                       " (only a frame is hidden by its scale)";
            }
            FlipbookArt::Piece piece;
            if (std::string p = piece_of(*m, false, piece); !p.empty()) return p;
            piece.at = placement(*m, model.root.get(), f.node);
            list.push_back(std::move(piece));
        }
        art.most_pieces = std::max(art.most_pieces, int(list.size()));
        // A frame without meshes still adds its empty list, so that an index into `pieces` stays a
        // frame index.
        art.pieces.push_back(std::move(list));
    }
    return {};
}

// Cuts the fraction off, 3.9 to 3, and clamps before the cast, which would be undefined for a huge
// value.
int64_t extra_whole(const engine::NodeExtras& extras, std::string_view key, int64_t fallback) {
    if (!extras.has(key)) return fallback;
    return int64_t(std::clamp(std::trunc(extras.number(key)), -1e9, 1e9));
}

std::string read_packs(const Node3D& packs, int expected, FlipbookArt& art) {
    const engine::NodeExtras& x = packs.extras;
    // The packs record how many frames they were made from. When the entry names another number
    // they no longer belong to it, and the book is refused rather than played with wrong timing.
    if (!x.has("source_frames") || extra_whole(x, "source_frames", -1) != expected) {
        const std::string stored =
            x.has("source_frames") ? std::to_string(extra_whole(x, "source_frames", 0)) : "no";
        return "was packed from " + stored + " frames, not " + std::to_string(expected);
    }
    art.source_frames = expected;
    const int64_t pack = extra_whole(x, "pack", 0);
    // Without a stride the windows lie end to end and share no frames.
    const int64_t stride = extra_whole(x, "stride", pack);
    const int64_t frames = extra_whole(x, "frames", 0);
    art.pivots = x.pairs("pivots");
    art.made_for = x.numbers("made_for");
    art.windows_at = x.ints("windows_at");
    art.windows = x.ints("windows");
    const std::string no_packs = "has packs of no frames, points or count";
    // Windows narrower than their stride would leave frames out.
    if (pack < 1 || stride < 1 || frames < 1 || art.pivots.empty() ||
        (pack < stride && !(pack == 4 && stride == 4))) {
        return no_packs;
    }
    if (art.pivots.size() > size_t(FlipbookArt::MOST_PIVOTS)) {
        return "has " + std::to_string(art.pivots.size()) + " pivots, more than the " +
               std::to_string(FlipbookArt::MOST_PIVOTS) + " its shaders take";
    }
    art.pack = int(pack);
    art.stride = int(stride);
    // Replaces the entry's count with the one stored in the packs, and the timing methods use this
    // one; the entry's count stays in `source_frames`.
    art.frames = int(frames);
    // For 20 frames, a pack of 8 and a stride of 4 the windows start at 0, 4, 8 and 12, so there
    // must be exactly 4 holders.
    const size_t count = FlipbookPack::firsts(art.frames, art.pack, art.stride).size();
    size_t holders = 0;
    for (size_t i = 0; i < packs.child_count(); i++) {
        if (packs.child(i).kind() == Node3D::Kind::PLAIN) holders++;
    }
    if (holders != count) return no_packs;
    // A cell pack's window list must pair with its ages and name only windows it holds.
    if (art.windows_at.size() != art.windows.size()) return no_packs;
    // -1 stands for a stretch with nothing to show, as `windows_of` writes it; other values index
    // the holders.
    for (int32_t w : art.windows) {
        if (w < -1 || w >= int32_t(count)) return no_packs;
    }
    // Holders are found by name, p0000, p0001 and on, so `pieces[i]` is window i whatever the
    // order of the nodes in the model.
    for (size_t i = 0; i < count; i++) {
        char name[16];
        std::snprintf(name, sizeof name, "p%04d", int(i));
        const Node3D* holder = nullptr;
        for (size_t c = 0; c < packs.child_count() && !holder; c++) {
            if (packs.child(c).name() == name) holder = &packs.child(c);
        }
        if (!holder) return "has no pack " + std::to_string(i);
        std::vector<FlipbookArt::Piece> list;
        for (size_t c = 0; c < holder->child_count(); c++) {
            const Node3D& n = holder->child(c);
            // Unlike the search in a plain frame, this takes direct children only.
            if (n.kind() != Node3D::Kind::MESH) continue;
            FlipbookArt::Piece piece;
            if (std::string p = piece_of(static_cast<const engine::MeshInstance3D&>(n), true, piece);
                !p.empty()) {
                return p;
            }
            list.push_back(std::move(piece));
        }
        art.most_pieces = std::max(art.most_pieces, int(list.size()));
        art.pieces.push_back(std::move(list));
    }
    return {};
}

std::shared_ptr<const FlipbookArt> refuse(std::string_view reason) {
    LookEntry::refuse(FlipbookArt::FORM, reason);
    return nullptr;
}

}  // namespace

// --- reading -----------------------------------------------------------------------------

std::optional<Vec2> FlipbookArt::aim_of(const Json& value) {
    // Degrees turn into a step whose y is negated: 0 gives (1, 0) and 90 gives (0, -1), up to
    // rounding. A string must match a name in AIMS exactly.
    if (value.is_number()) {
        const double a = JsonNumbers::real(value) * M_PI / 180.0;
        return Vec2{float(std::cos(a)), float(-std::sin(a))};
    }
    if (value.is_string()) {
        for (const Aim& aim : AIMS) {
            if (aim.name == value.as_string()) return aim.step;
        }
    }
    return std::nullopt;
}

// The part's own aim and phase win; the card fills in those that are absent. It works on a copy,
// and a part that is no table passes through unchanged for `from_entry` to refuse.
Json FlipbookArt::on_card(const Json& part, const Json& card) {
    if (!part.is_object()) return part;
    Json copy = part;
    if (!copy.has("aim")) copy.set("aim", card["aim_degrees"]);
    if (!copy.has("phase_msec")) copy.set("phase_msec", card["phase_msec"]);
    return copy;
}

std::shared_ptr<const FlipbookArt> FlipbookArt::from_entry(const Json& entry, LookFiles& files) {
    if (!entry.is_object()) return refuse("not a table");
    auto art = std::make_shared<FlipbookArt>();
    if (std::string r = LookEntry::counts(entry, {{"fps", &art->fps}, {"frames", &art->frames}});
        !r.empty()) {
        return refuse(r);
    }
    // The timing divides by fps, so a zero must not get past this point.
    if (art->fps < 1 || art->frames < 1) return refuse("no frames");
    const std::optional<Vec2> aim = aim_of(entry["aim"]);
    if (!aim) {
        const Json& given = entry["aim"];
        return refuse("the aim " + (given.is_string() ? given.as_string() : given.dump()) +
                      " is no way");
    }
    art->aim = *aim;
    if (const Json* phase = entry.find("phase_msec")) {
        if (!phase->is_number()) return refuse("a phase that is no number");
        art->phase_msec = JsonNumbers::real(*phase);
    }
    if (const Json* final_msec = entry.find("final_msec")) {
        // Zero is allowed and means that the last frame has no time of its own; `frame_at` and
        // `ends_msec` test for it.
        if (!final_msec->is_number() || final_msec->as_real() < 0) {
            return refuse("a final frame's time that is no number");
        }
        art->final_msec = JsonNumbers::real(*final_msec);
    }
    const std::pair<const char*, bool*> flags[] = {{"one_render", &art->one_render},
                                                    {"shown_colors", &art->shown_colors},
                                                    {"under_figures", &art->under_figures}};
    for (auto [key, flag] : flags) {
        if (const Json* v = entry.find(key)) {
            // A flag that is absent keeps its default; one that is present must be a real boolean,
            // so 1 is refused.
            if (!v->is_bool()) return refuse("a" + std::string(key[0] == 'u' ? "n " : " ") + key +
                                              " that is no yes or no");
            *flag = v->as_bool();
        }
    }
    const Json& scene = entry["scene"];
    const std::string scene_text = scene.is_string() ? scene.as_string() : scene.dump();
    std::string why;
    // The art keeps the model for as long as it lives.
    art->scene = scene.is_string() ? files.model(scene.as_string(), &why) : nullptr;
    if (!art->scene) return refuse("the scene " + scene_text + " cannot be read");

    art->source_frames = art->frames;
    const Node3D* packs = nullptr;
    // Only direct children of the root are looked at, and the first of that name decides that the
    // book is read as packed.
    for (size_t i = 0; i < art->scene->root->child_count() && !packs; i++) {
        if (art->scene->root->child(i).name() == FlipbookPack::PACKS) {
            packs = &art->scene->root->child(i);
        }
    }
    const std::string problem = packs ? read_packs(*packs, art->frames, *art)
                                      : read_frames(*art->scene, art->frames, *art);
    if (!problem.empty()) return refuse(scene_text + " " + problem);
    if (art->one_render && art->pack > 0) {
        for (const auto& list : art->pieces) {
            for (const Piece& p : list) {
                // Solid pieces of a one-render book take the opaque material, which is never
                // packed.
                if (p.solid) return refuse("a one_render book packed with solid pieces");
            }
        }
    }
    // Has to follow the reading of the pieces, since `read_packs` may change `frames`. 20 frames
    // at 30 fps last 666.67 ms, rounded up to 667. Phase and final time are not part of it;
    // `ends_msec` counts those.
    art->msec = int(std::ceil(double(art->frames) * 1000.0 / art->fps));
    return art;
}

// --- timing ------------------------------------------------------------------------------

int FlipbookArt::frame_at(double age_msec) const {
    // At 20 fps without a phase a frame lasts 50 ms: an age of 70 gives 1.4 and so frame 1, an age
    // of 80 gives frame 2. The result is not held to the book: it can be negative before the start
    // and reach `frames` or more after the end.
    const int nearest = round_whole((age_msec - phase_msec) * fps / 1000.0);
    if (final_msec <= 0) return nearest;
    // With a final time the last frame waits for it, shows for one frame's length, and then
    // `frames` says the book is over. With 10 frames at 20 fps and a final time of 900, age 600 is
    // held at frame 8, 900 gives 9 and 950 gives 10.
    if (age_msec >= final_msec) return age_msec < ends_msec() ? frames - 1 : frames;
    return std::min(nearest, frames - 2);
}

double FlipbookArt::ends_msec() const {
    if (final_msec > 0) return final_msec + 1000.0 / fps;
    return phase_msec + frames * 1000.0 / fps;
}

double FlipbookArt::grid_start(double msec) const {
    return FlipbookPack::grid_start(msec, phase_msec, fps);
}

int FlipbookArt::frame_on_grid(double age_msec, double born_msec) const {
    const double s = grid_start(born_msec);
    // Both times are on the same clock. At 20 fps without a phase, a birth at 130 starts on the
    // grid at 100, so 210 gives 2.2 and frame 2. The slack forgives a grid start that rounding put
    // a hair too late. The final time plays no part here.
    if (age_msec < s - GRID_SLACK) return -1;
    return round_whole((age_msec - s) * fps / 1000.0);
}

int FlipbookArt::nearest_aim(const std::vector<Vec2>& aims, Vec2 way) {
    // The aim of least wrapped angle to the way is the one of greatest cosine; an aim is taken
    // only when nearer by more than rounding, so the first of equally near aims wins.
    const double way_length = std::hypot(way.x, way.y);
    int best = 0;
    // Below any cosine, so the first aim is taken to begin with; an empty list gives 0.
    double best_cos = -2;
    for (size_t i = 0; i < aims.size(); i++) {
        const double length = std::hypot(aims[i].x, aims[i].y) * way_length;
        // Without a length there is no angle, and the pair counts as a perfect match. A way of (0,
        // 0) therefore picks the first aim.
        const double c = length > 0 ? (double(aims[i].x) * way.x + double(aims[i].y) * way.y) / length : 1;
        if (c > best_cos + 1e-9) {
            best_cos = c;
            best = int(i);
        }
    }
    return best;
}

// --- packing -----------------------------------------------------------------------------

bool FlipbookPack::solid(const engine::StandardMaterial* material) {
    return material && material->name.starts_with(FlipbookArt::SOLID_MATERIAL);
}

// There is at least one window, and the last one reaches or passes the end: 10 frames with width
// and stride 4 give 0, 4 and 8, the third holding two frames. A stride below 1 stops after the
// first, as the loop would otherwise not end.
std::vector<int> FlipbookPack::firsts(int frames, int width, int stride) {
    std::vector<int> out;
    int first = 0;
    while (true) {
        out.push_back(first);
        if (first + width >= frames || stride < 1) break;
        first += stride;
    }
    return out;
}

// Makes one mesh per layer in each window, with solid pieces kept apart, and marks each vertex
// with its frame so that a single mesh can stand for many. Bad widths or strides give no result;
// an empty list of frames gives one empty window.
std::optional<std::vector<std::vector<FlipbookPack::Laid>>> FlipbookPack::pack(
    const std::vector<std::vector<FramePiece>>& frames, int width, int stride) {
    if (width < 1 || stride < 1 || (width < stride && !(width == 4 && stride == 4))) {
        return std::nullopt;
    }
    std::vector<std::vector<Laid>> out;
    const int count = int(frames.size());
    for (int first : firsts(count, width, stride)) {
        struct Making {
            std::string layer;
            std::shared_ptr<engine::StandardMaterial> material;
            engine::MeshArrays arrays;
        };
        // A list and not a map, so the meshes come out in the order in which their layers first
        // appear.
        std::vector<std::pair<std::string, Making>> keys;
        for (int f = first; f < first + width && f < count; f++) {
            for (const FramePiece& piece : frames[size_t(f)]) {
                if (!piece.mesh || piece.mesh->surface_count() == 0) continue;
                const std::string key = piece.layer + (solid(piece.material.get()) ? "/solid" : "");
                auto it = std::find_if(keys.begin(), keys.end(),
                                       [&](const auto& k) { return k.first == key; });
                if (it == keys.end()) {
                    // The group takes the material of its first piece; later pieces of the same
                    // key are drawn with that one.
                    keys.push_back({key, Making{piece.layer, piece.material, {}}});
                    // The push may have moved the elements, so the iterator has to be taken anew.
                    it = keys.end() - 1;
                }
                engine::MeshArrays& to = it->second.arrays;
                const engine::MeshArrays& from = piece.mesh->surface(0).arrays;
                // Must be read before the vertices are added: with 24 already there, the piece's
                // index 5 becomes 29.
                const uint32_t base = uint32_t(to.positions.size());
                // Holds two numbers in one. With a width of 8, the window's third frame and arrow
                // 3 give 2 + 24 = 26; the remainder by 8 is the frame and the quotient the arrow.
                // This works because the frame part stays below the width.
                const float mark = float((f - first) + width * piece.arrow);
                for (size_t v = 0; v < from.positions.size(); v++) {
                    to.positions.push_back(piece.transform.point(from.positions[v]));
                    // Vertices without a colour become opaque white, so the merged arrays stay
                    // equally long.
                    to.colors.push_back(v < from.colors.size() ? from.colors[v] : engine::Vec4{1, 1, 1, 1});
                    to.custom.push_back(mark);
                }
                if (from.indices.empty()) {
                    // A mesh without indices gets them in vertex order, because it may share its
                    // buffer with meshes that have them.
                    for (size_t v = 0; v < from.positions.size(); v++) to.indices.push_back(base + uint32_t(v));
                } else {
                    for (uint32_t i : from.indices) to.indices.push_back(base + i);
                }
            }
        }
        std::vector<Laid> window;
        for (auto& [key, making] : keys) {
            window.push_back({making.layer, making.material,
                              engine::MeshBuilder::mesh_of(std::move(making.arrays), making.material)});
        }
        out.push_back(std::move(window));
    }
    return out;
}

// A cell starts each frame on time instead of at the nearest moment: at 20 fps with a phase of
// 100, age 149 is still frame 0 and 150 is frame 1. Before the phase it gives -1. The final time
// counts from the cell's start, not from its phase.
int FlipbookPack::cell_frame(double age_msec, int fps, double phase_msec, double final_msec,
                             int frames) {
    if (fps < 1) return frames;
    if (age_msec < phase_msec) return -1;
    if (final_msec > 0 && age_msec >= final_msec) {
        return age_msec < final_msec + 1000.0 / fps ? frames - 1 : frames;
    }
    const int f = floor_whole((age_msec - phase_msec) * fps / 1000.0);
    return final_msec > 0 ? std::min(f, frames - 2) : f;
}

// Finds the narrowest window that can show every running cell at once, by stepping through each
// millisecond for widths from the stride upwards. The result pairs the ages at which the window
// changes with the window used from then on.
std::optional<FlipbookPack::Windows> FlipbookPack::windows_of(std::vector<double> starts, int fps,
                                                              double phase_msec,
                                                              double final_msec, int frames,
                                                              int stride) {
    std::sort(starts.begin(), starts.end());
    if (starts.empty() || fps < 1 || frames < 1 || stride < 1) return std::nullopt;
    const double lasts =
        final_msec > 0 ? final_msec + 1000.0 / fps : phase_msec + frames * 1000.0 / fps;
    // The clamp bounds the number of steps, and the added millisecond carries the ages past the
    // end of the last cell.
    const int last_age = int(std::ceil(std::clamp(starts.back() + lasts, 0.0, 1e7))) + 1;
    // A width of `frames` or more cannot fail, since window 0 then holds the whole book; the
    // search therefore ends within this range.
    for (int width = stride; width <= frames + stride; width++) {
        const int count = int(firsts(frames, width, stride).size());
        Windows found{width, {}, {}};
        bool fails = false;
        // Matches no window, so age 0 is recorded even when it shows nothing.
        int previous = -2;
        for (int age = 0; age <= last_age && !fails; age++) {
            int latest = -1, low = frames, high = -1;
            for (double start : starts) {
                // Relies on the sorting above: no later start can have begun either.
                if (age < start) break;
                const int f = cell_frame(age - start, fps, phase_msec, final_msec, frames);
                latest = f;
                if (f >= 0 && f < frames) {
                    low = std::min(low, f);
                    high = std::max(high, f);
                }
            }
            int window = -1;
            if (high >= 0) {
                // The newest cell is on the lowest frame, so the window is chosen to begin at or
                // before it and must be wide enough for the oldest. With a stride of 4, cells on
                // frames 5 and 13 take window 1, which starts at 4 and needs a width of 10. A
                // newest cell still waiting for its phase counts as frame 0.
                window = std::min(std::max(latest, 0) / stride, count - 1);
                if (low < window * stride || high >= window * stride + width) fails = true;
            }
            if (window != previous) {
                found.ages.push_back(age);
                found.windows.push_back(window);
                previous = window;
            }
        }
        if (!fails) return found;
    }
    return std::nullopt;
}

// The order of the values is fixed, and the starts are sorted, so the same cells given in another
// order make an equal list.
std::vector<double> FlipbookPack::cells_made_for(std::vector<double> starts, int fps,
                                                 double phase_msec, double final_msec, int frames,
                                                 int stride) {
    std::sort(starts.begin(), starts.end());
    std::vector<double> out = {double(stride), double(fps), phase_msec, final_msec, double(frames)};
    out.insert(out.end(), starts.begin(), starts.end());
    return out;
}

double FlipbookPack::grid_start(double msec, double phase_msec, int fps) {
    const double f = 1000.0 / std::max(fps, 1);
    return phase_msec + std::floor((msec - phase_msec) / f + GRID_SLACK) * f;
}
