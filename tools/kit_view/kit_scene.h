#pragma once
// The kit viewer's scene: a sample of every element of the HUD drawing kit, drawn with the
// shipped theme and content on one canvas, panel by panel. The kit viewer writes it as PNG and
// the kit's golden picture tests compare its panels.

#include <memory>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/files.h"
#include "engine/texture.h"
#include "presentation/frame_theme.h"
#include "presentation/ui/hud_content.h"

namespace kit_view {

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 960;

// One panel of the scene: its name (the golden picture's) and its place on the canvas.
struct Panel {
    std::string name;
    engine::Rect area;
};
const std::vector<Panel>& panels();

// What the scene holds while it is shown: the content and the pictures it uploaded.
struct Scene {
    HudContent content;
    std::vector<std::unique_ptr<engine::Texture>> textures;
};

// Loads the shipped kit content from the data root and draws every panel onto the canvas;
// "" when drawn, else why not.
std::string build(engine::Canvas& canvas, const engine::Paths& paths, Scene& scene);

}  // namespace kit_view
