#pragma once
// The appearance window: a modal window in which the player steps through hair and beard
// pieces, picks hair, beard and skin colours from swatches, turns and zooms a live 3D picture of
// the character on its stage and confirms after a yes-or-back question. `confirmed` hands the
// chosen look back. It has no close control: Escape only answers back to the question.
//
// While open it takes every pointer and key event that reaches it, so that nothing beneath
// (chat, hotkeys, world) reacts. Places are in window units from its top-left corner; the
// corner is in interface units and the frame scale turns them into screen px. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/character_look.h"
#include "engine/canvas.h"
#include "engine/input.h"
#include "engine/signal.h"
#include "presentation/screen_pen.h"
#include "presentation/ui/appearance/character_stage.h"
#include "presentation/ui/hud_texts.h"

class OutfitCatalog;

class CharacterWindow {
public:
    enum class Choice { HAIR, BEARD };

    static constexpr double WIDTH = 640, HEIGHT = 454;
    static constexpr double PAD = 24, SIDE = 178, CAPTION = 16, TURN = 28;
    static constexpr int SWATCHES_PER_ROW = 5;
    static constexpr double ROW_PITCH = 54, HAIR_TOP = 65;
    static constexpr engine::RectF DESIGN_HEADING = {24, 44, 178, 13};
    static constexpr engine::RectF COLOUR_HEADING = {438, 44, 178, 13};
    static constexpr engine::RectF STAGE = {216, 44, 208, 348};
    static constexpr engine::RectF FIGURE = {216, 44, 208, 304};
    static constexpr engine::RectF HINT = {216, 367, 208, 11};
    static constexpr engine::RectF CONFIRM = {496, 406, 120, 28};
    static constexpr engine::RectF ASK = {150, 167, 340, 120};
    static constexpr double ASK_LINES_TOP = 185, ASK_LINE = 18;
    static constexpr double VEIL = 0.7;

    engine::Signal<const CharacterLook&> confirmed;

    // The pen's theme, the "character_window" texts, the outfit table and the stage, whose
    // picture is drawn in the figure area. Hidden until opened.
    void setup(const Theme& theme, HudTextSection texts, const OutfitCatalog& outfits,
               CharacterStage& stage, engine::CanvasItem& parent);
    void open(const CharacterLook& chosen);
    void place(engine::Vec2 screen, double scale);
    bool handle(const engine::InputEvent& event);  // true when taken (every event while open)
    void frame(int64_t now_msec);  // the figure stands on, its picture new every frame

    bool is_open() const { return _open; }
    bool is_asking() const { return _asking; }
    bool is_turning() const { return _turning; }
    const CharacterLook& chosen() const { return _look; }
    CharacterStage& stage() { return *_stage; }
    std::vector<Choice> choices() const;
    engine::Vec2 corner() const { return _corner; }
    int rebuilt() const { return _rebuilt; }  // figures shown since set-up

    // --- places (window units)
    static engine::Vec2 row_at(double left, double top) { return {float(left), float(top + CAPTION)}; }
    static engine::RectF caption_rect(int row);
    static engine::RectF value_rect(int row);
    static engine::RectF arrow_rect(int row, int step);
    static double group_after(double top, int swatches);  // the next swatch group's top
    static engine::RectF swatch_rect(double top, int index);
    static engine::RectF hair_colour_rect(int index);
    static engine::RectF beard_colour_rect(int index, int hair_colours);
    static engine::RectF skin_rect(int index, int hair_colours, int beard_colours);
    static engine::RectF turn_rect(int step);
    static engine::RectF ask_rect(bool yes);

private:
    void _click(engine::Vec2 at);
    void _rebuild();
    void _answer_yes();
    void _paint();
    void _arrow(const engine::RectF& r, int step);
    void _swatches(double top, const std::vector<std::array<double, 3>>& colours, int chosen,
                   const std::string& caption);
    bool _has_beards() const { return !_look.beards().empty(); }
    std::vector<std::array<double, 3>> _hair_colours() const;
    engine::Vec2 _units(float x, float y) const;  // screen px to window units
    engine::RectF _at(const engine::RectF& r) const;  // window units to screen px

    std::unique_ptr<ScreenPen> _pen;
    HudTextSection _texts;
    const OutfitCatalog* _outfits = nullptr;
    CharacterStage* _stage = nullptr;
    engine::CanvasItem* _item = nullptr;
    engine::CanvasItem* _picture = nullptr;
    CharacterLook _look;
    engine::Vec2 _screen{}, _corner{};
    double _scale = 1;
    bool _open = false, _asking = false, _turning = false;
    int _rebuilt = 0;
    int64_t _last_msec = -1;
};
