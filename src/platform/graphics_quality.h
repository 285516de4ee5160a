#pragma once
// The values that the chosen graphics preset decides and the picture-making code reads:
// the effects' scale, particle density and costly picture parts, the big figure rows and the
// figures' sharpness.
// One object for the whole process, made by the program's main and handed to whoever reads it.
// A preset that cannot be read changes nothing: every failure is one logged line.

#include <map>
#include <string>
#include <string_view>

#include "engine/files.h"

class GraphicsQuality {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/graphics_presets.json";
    static constexpr int FORMAT_VERSION = 1;
    // The figure stage's limits (its most rows of big figures and its sharpest render).
    static constexpr int BIG_ROWS = 8;
    static constexpr int MOST_SHARPER = 2;
    static const std::map<int, std::string>& names();  // 1 "low", 2 "medium", 3 "high"

    explicit GraphicsQuality(engine::Paths paths) : _paths(std::move(paths)) {}

    // Sets the four values from the preset numbered `chosen`, reading the file anew. On a
    // renderer the file's "software_renderers" name (words found in its name, any case), the
    // costly parts stay off whatever the preset says.
    void set_preset(int chosen, std::string_view path = DEFAULT_PATH);
    // The GL_RENDERER text of the display the game draws on ("" when none); a preset already
    // set is set again for it.
    void use_renderer(std::string_view renderer);
    bool software() const { return _software; }  // the last preset found a software renderer

    double effects_scale() const { return _effects_scale; }        // (0, 1]
    double particle_density() const { return _particle_density; }  // (0, 1]
    int big_figure_rows() const { return _big_figure_rows; }       // 1 .. BIG_ROWS
    int figure_sharper() const { return _figure_sharper; }         // 1 .. MOST_SHARPER
    int preset() const { return _preset; }                         // 0 before any preset
    // The effect pictures' costly parts, which a preset may turn off (software drivers).
    bool effects_multisample() const { return _effects_multisample; }
    bool effects_float_buffer() const { return _effects_float_buffer; }

private:
    engine::Paths _paths;
    double _effects_scale = 1.0;
    double _particle_density = 1.0;
    int _big_figure_rows = BIG_ROWS;
    int _figure_sharper = MOST_SHARPER;
    int _preset = 0;
    std::string _path{DEFAULT_PATH};
    std::string _renderer;
    bool _software = false;
    bool _effects_multisample = true;
    bool _effects_float_buffer = true;
};
