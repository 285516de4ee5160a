#pragma once
// The appearance window's own 3D stage: a small world with its light, an orthographic camera,
// the holder that turns the figure and the framing that fits the figure in the picture. It
// shows one standing figure of a body model; turning spins the holder about the vertical axis,
// zooming moves from the whole figure to a close view of the head. Its picture is drawn by the
// display's 3D renderer before the canvas, every frame while shown and never otherwise.
//
// Measuring uses the figure's skinned meshes (their boxes carried up to the holder); a figure
// with none falls back to all its meshes, and one with no height at all to one unit, so the
// camera never gets a size of 0 or NaN. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "content/outfit_model.h"
#include "engine/canvas.h"
#include "engine/render3d.h"
#include "engine/scene3d.h"

class CharacterStage {
public:
    static constexpr float LIGHT_ENERGY = 1.2f;
    static constexpr float AMBIENT = 0.18f;
    static constexpr float LIGHT_ROTATION[3] = {-35, 30, 0};
    static constexpr float CAMERA_DISTANCE = 10;
    static constexpr double FILL = 0.9;
    static constexpr double CLOSE = 0.36;
    static constexpr double CLOSE_AT = 0.84;
    static constexpr double ZOOM_STEP = 0.125;
    static constexpr double TURN_PER_PX = 0.6;
    static constexpr double TURN_STEP = 45;

    // Makes a model's figure in a pose; null when its files do not read.
    using Builder = std::function<std::unique_ptr<engine::Node3D>(const OutfitModel&, OutfitModel::Pose)>;

    // `canvas` null: nothing is drawn (measuring and framing still work).
    CharacterStage(engine::Canvas* canvas, Builder builder);
    ~CharacterStage();
    CharacterStage(const CharacterStage&) = delete;
    CharacterStage& operator=(const CharacterStage&) = delete;

    void draw_while(bool shown);
    bool drawing() const { return _drawing; }
    // Replaces the figure by the model's standing figure, measures it and aims; turn and zoom
    // stay. False when the figure could not be built (the stage then shows nothing).
    bool show_model(const OutfitModel& model);
    // The figure plays its standing clip (the rig's stance for "stand", else "stand"), looping.
    void step(double seconds);
    void face_front();
    void turn(double degrees);
    void zoom(double notches);
    double turned() const { return _turn; }
    double zoomed() const { return _zoom; }
    // The picture's size in px (the figure area on screen).
    void set_size(int width, int height);

    bool has_figure() const { return _figure != nullptr; }
    // The clip the figure plays and how far it is ("" and 0 without one).
    std::string clip_playing() const;
    double clip_at() const;
    double feet() const { return _feet; }
    double height() const { return _height; }
    const engine::Camera3D& camera() const { return *_camera; }
    const engine::Node3D& holder() const { return *_holder; }
    engine::View3D* view() const { return _view.get(); }  // null without a canvas

private:
    void _aim();
    void _measure();

    Builder _builder;
    engine::Node3D _world;
    engine::Camera3D* _camera = nullptr;
    engine::DirectionalLight3D* _light = nullptr;
    engine::Node3D* _holder = nullptr;
    engine::Node3D* _figure = nullptr;
    engine::Node3D* _clip_node = nullptr;  // the figure's node that carries its clips
    std::unique_ptr<engine::View3D> _view;
    float _clip_length = 0;
    double _feet = 0, _height = 1;
    double _zoom = 0, _turn = 0;
    bool _drawing = false;
};
