/*
 * Keeps a small scene with a camera, a light and a holder node, and shows one figure at a time
 * under the holder. show_model swaps the figure, starts its standing clip, measures it and aims.
 * turn, zoom and face_front only change _turn and _zoom and then go through _aim, which places the
 * camera and rotates the holder. Without a canvas there is no _view, and the rest works as usual.
 */
#include "presentation/ui/appearance/character_stage.h"

#include <algorithm>
#include <cmath>

#include "engine/clip3d.h"
#include "engine/mesh3d.h"

namespace {

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// The box of the meshes under `root` (skinned ones only, or every one), in `root`'s space.
engine::Aabb box_of(engine::Node3D& root, bool skinned_only) {
    engine::Aabb box;
    root.each([&](engine::Node3D& n) {
        engine::MeshInstance3D* mesh = engine::as_mesh(&n);
        if (!mesh || !mesh->mesh() || (skinned_only && !mesh->skin())) return;
        engine::Mat4 up;
        // Each parent's matrix goes on the left, so the mesh's own transform acts first and that
        // of the root's child last. The walk stops before the root, so a turned holder does not
        // change the box.
        for (engine::Node3D* at = &n; at && at != &root; at = at->parent()) up = at->transform().matrix() * up;
        const engine::Aabb own = mesh->mesh()->aabb();
        if (own.empty()) return;
        const engine::Aabb moved = own.transformed(up);
        box = box.empty() ? moved : box.merged(moved);
    });
    return box;
}

}  // namespace

CharacterStage::CharacterStage(engine::Canvas* canvas, Builder builder) : _builder(std::move(builder)) {
    _camera = &_world.add(std::make_unique<engine::Camera3D>("CharacterCamera"));
    _camera->far_plane = 2 * CAMERA_DISTANCE;
    _light = &_world.add(std::make_unique<engine::DirectionalLight3D>("CharacterLight"));
    _light->set_rotation(engine::Quat::euler_degrees(LIGHT_ROTATION[0], LIGHT_ROTATION[1], LIGHT_ROTATION[2]));
    _light->energy = LIGHT_ENERGY;
    _holder = &_world.add_child("CharacterHolder");
    if (canvas) {
        _view = std::make_unique<engine::View3D>(*canvas, 1, 1);
        _view->name = "CharacterStage";
        _view->scene = &_world;
        _view->camera = _camera;
        _view->light = _light;
        _view->ambient_color = {1, 1, 1};
        _view->ambient_energy = AMBIENT;
        _view->set_update(engine::TargetUpdate::NEVER);
    }
    _aim();
}

CharacterStage::~CharacterStage() = default;

void CharacterStage::draw_while(bool shown) {
    _drawing = shown;
    if (_view) _view->set_update(shown ? engine::TargetUpdate::ALWAYS : engine::TargetUpdate::NEVER);
}

void CharacterStage::set_size(int width, int height) {
    if (_view) _view->set_size(std::max(1, width), std::max(1, height));
}

bool CharacterStage::show_model(const OutfitModel& model) {
    // The old figure goes before the new one is built, together with the pointers into it, so a
    // failed build leaves the stage empty and nothing dangling.
    if (_figure) {
        _holder->remove_child(*_figure);
        _figure = nullptr;
        _clip_node = nullptr;
    }
    std::unique_ptr<engine::Node3D> made = _builder ? _builder(model, OutfitModel::Pose::STANDING) : nullptr;
    if (made) _figure = &_holder->add(std::move(made));
    _clip_length = 0;
    _clip_node = nullptr;
    if (_figure) _figure->each([&](engine::Node3D& n) {
        if (!_clip_node && n.clips()) _clip_node = &n;
    });
    if (engine::ClipPlayer* clips = _clip_node ? _clip_node->clips() : nullptr) {
        const engine::Json& stance = model.rig()["bare"]["stance"][OutfitModel::STAND];
        const std::string stand = stance.is_string() ? stance.as_string() : std::string(OutfitModel::STAND);
        // When the clip cannot be made current, _clip_length stays 0, and step and clip_playing
        // act as if the figure had no clip.
        if (clips->set_current(stand)) {
            _clip_length = clips->length_of(stand);
            clips->seek(*_clip_node, 0);
        }
    }
    // Measure first: _aim reads the _feet and _height found here.
    _measure();
    _aim();
    return _figure != nullptr;
}

void CharacterStage::_measure() {
    _feet = 0;
    _height = 1;
    if (!_figure) return;
    // The holder may be turned: measure in its own space, so take its turn out meanwhile.
    engine::Aabb box = box_of(*_holder, true);
    if (box.empty()) box = box_of(*_holder, false);
    if (box.empty() || !std::isfinite(box.position.y) || !std::isfinite(box.size.y)) return;
    _feet = box.position.y;
    _height = box.size.y > 1e-6 ? double(box.size.y) : 1.0;
}

void CharacterStage::_aim() {
    const double z = std::clamp(_zoom, 0.0, 1.0);
    // With feet at 0 and a height of 1.8, zoom 0 gives size 1.8 / 0.9 = 2.0 aimed at y 0.9, the
    // middle of the body; zoom 1 gives 1.8 x 0.36 = 0.648 aimed at y 1.512.
    _camera->size = float(_height * lerp(1.0 / FILL, CLOSE, z));
    _camera->set_position({0, float(_feet + _height * lerp(0.5, CLOSE_AT, z)), CAMERA_DISTANCE});
    _camera->set_rotation({});
    _holder->set_rotation(engine::Quat::euler_degrees(0, float(_turn), 0));
}

void CharacterStage::step(double seconds) {
    engine::ClipPlayer* clips = _clip_node ? _clip_node->clips() : nullptr;
    // The length test also keeps a zero away from fmod, which would give NaN. A clip of 2 s
    // standing at 1.9 s and stepped by 0.25 s wraps to 0.15 s.
    if (!clips || !(_clip_length > 0) || !std::isfinite(seconds) || seconds <= 0) return;
    clips->seek(*_clip_node, std::fmod(clips->position() + float(seconds), _clip_length));
}

std::string CharacterStage::clip_playing() const {
    const engine::ClipPlayer* clips = _clip_node ? _clip_node->clips() : nullptr;
    return clips && _clip_length > 0 ? clips->current_name() : std::string();
}

double CharacterStage::clip_at() const {
    const engine::ClipPlayer* clips = _clip_node ? _clip_node->clips() : nullptr;
    return clips ? clips->position() : 0;
}

void CharacterStage::face_front() {
    _turn = 0;
    _zoom = 0;
    _aim();
}

void CharacterStage::turn(double degrees) {
    if (!std::isfinite(degrees)) return;
    // fmod keeps the sign, so -45 from 0 becomes 315 in the next line. A tiny negative angle plus
    // 360 can round to 360 itself; the last test makes that 0, so _turn stays below 360.
    _turn = std::fmod(_turn + degrees, 360.0);
    if (_turn < 0) _turn += 360.0;
    if (_turn >= 360.0) _turn = 0;
    _aim();
}

void CharacterStage::zoom(double notches) {
    if (!std::isfinite(notches)) return;
    // Eight notches of 0.125 lead from the whole figure to the closest view.
    _zoom = std::clamp(_zoom + notches * ZOOM_STEP, 0.0, 1.0);
    _aim();
}
