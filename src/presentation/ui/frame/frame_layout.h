#pragma once
// The HUD's measures, read from "data/ui/frame_layout.json", and the layout record they give
// for a screen size: every rectangle of the HUD in interface px (the world area, the hotkey
// bars and cells, the chat, the battle list, the right column with the minimap, status block,
// tab row, tab panel and tab contents, the footer buttons), for a desktop or, with `phone` set,
// for a phone. It also gives the frame scale for a window and the allowed chat and battle list
// heights. It draws nothing: the game frame places the HUD from the record and the frame
// painter paints the frame picture from it.
//
// Every key of the file is checked when it is read, so a layout never divides by zero or
// reads a missing measure; every rectangle of a record is kept inside the screen.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/canvas.h"
#include "engine/image.h"
#include "engine/json.h"

class FrameLayout {
public:
    static constexpr std::string_view DEFAULT_PATH = "data/ui/frame_layout.json";
    static constexpr int TILE = 32;
    static constexpr int SMALLEST_WINDOW_W = 800;  // screen px, set on the window
    static constexpr int SMALLEST_WINDOW_H = 600;
    static constexpr int EDGE = 4;
    static constexpr int WORLD_ROOM = 6;
    static constexpr int GAP = 4;
    static constexpr int SIDE_GAP = 8;
    static constexpr int COLUMN_MARGIN = 6;
    static constexpr int PANEL_OUTSET = 2;
    static constexpr int SPACING = 2;
    static constexpr double DEPTH_SCALE = 0.809017;  // world px shown down per world px
    // The least width of a phone side band's contents (walk pad side, two cells and their gap):
    // on a screen wider than the least phone screen the world covering the height would leave
    // the bands no room, so the world is narrowed instead (the world view shows a centred crop).
    static constexpr int PHONE_LEAST_COLUMN = 96;

    engine::Vec2 smallest_size{};  // interface px
    int column = 0;
    engine::Vec2 world_size{};     // the world area's natural size
    int hotkey_cells = 0;
    int bar_width = 0;
    int cell_size = 0;
    engine::Json battle;
    bool phone = false;  // set by the session before the frame is set up

    // Reads and checks the file; nothing (and the problem logged as "Frame layout: ...") when
    // it is missing, not a JSON object or any key is missing or out of range.
    static std::optional<FrameLayout> load_from(const std::string& path,
                                                std::string* problem = nullptr);
    // Checks a parsed file: "" when every key is there and in range, else the problem.
    static std::string check(const engine::Json& file);
    explicit FrameLayout(engine::Json file);  // a file that passed `check`
    const engine::Json& file() const { return _file; }

    double scale_for(engine::Vec2 window) const;
    engine::Vec2 size_for(engine::Vec2 window, double scale) const;
    static double fit_scale(engine::Vec2 room, engine::Vec2 content);
    int cell_count() const;

    int opening_chat(engine::Vec2 size) const;
    std::pair<int, int> chat_heights(engine::Vec2 size) const;
    std::pair<int, int> battle_heights(engine::Vec2 size) const;

    // The layout record for an interface size; {"error": text} when it does not fit.
    engine::Json at(engine::Vec2 size, int chat_high = -1, int battle_high = -1) const;
    engine::Json at_phone(engine::Vec2 size) const;

    static engine::Rect on_window(const engine::RectF& area, double scale);
    static engine::RectF rect(const engine::Json& array);
    static engine::Vec2 point(const engine::Json& array);

private:
    int phone_chat_height() const;
    // `dy` moves the tab contents (everything under the tab row) down by that many px.
    void column_rule(engine::Json& out, int x0, engine::Vec2 origin, int panel_x, int footer_y,
                     const engine::Json& vitals, double dy = 0) const;
    // The tab panel's top and bottom as the file places them under a tab row standing apart
    // from it (the phone's drawer, its extra bottom included).
    std::pair<double, double> drawer_span() const;
    static void chat_rule(engine::Json& out, const engine::RectF& panel,
                          const engine::Json& lines, const engine::Json& chat);

    engine::Json _file;
    engine::Json _phone;
};
