// The HUD drawing kit with the shipped theme: repainting a full-screen frame picture with the
// frame painter's primitives (gradients, grooved panels, rounded cells with edges, pills,
// discs, rings, dividers, bars and labels), at detail 1 (1920 x 1080 px) and 1.5 (the same
// layout at 2880 x 1620 px); and stamping 200 names with the bitmap font into name pictures of
// their own, as the world's name plates do. A repaint's time is the benchmark's time; the names
// count "names/s".

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/files.h"
#include "presentation/bitmap_font.h"
#include "presentation/frame_painter.h"
#include "presentation/frame_theme.h"

namespace {

const engine::Paths PATHS(GAME_SOURCE_DIR, "/tmp");

// One repaint of a desktop frame of 1920 x 1080 interface px.
void paint_frame(FramePainter& p, double detail) {
    p.start_frame(int(1920 * detail + 0.5), int(1080 * detail + 0.5), detail);
    p.gradient({0, 0, 1920, 1080}, p.colour_of("frame_top"), p.colour_of("frame_bottom"));
    p.fill_rect({8, 8, 1612, 812}, {0, 0, 0, 0});  // the world shows through
    p.groove({8, 8, 1612, 812});
    // The side column: status block, tab row, the open tab's grid.
    const engine::RectF column = {1640, 8, 272, 1064};
    p.groove(column);
    p.gradient(column, p.colour_of("panel_top"), p.colour_of("panel_bottom"));
    for (int i = 0; i < 3; ++i) {
        const engine::RectF bar = {1652, 20 + 16.0f * i, 248, 10};
        p.rounded(bar, 3, p.colour_of("bar_outline"));
        p.rounded({bar.x + 1, bar.y + 1, 180 - 40.0f * i, bar.h - 2}, 2,
                  p.tone(i == 0 ? "life" : "mana", FramePainter::FILL_TONE));
    }
    p.write_labelled(1652, 74, "Level ", "42", 2, "label");
    p.write_labelled(1760, 74, "Cap ", "1.250", 2, "label");
    for (int i = 0; i < 6; ++i) {
        const engine::RectF tab = {1652 + 42.0f * i, 100, 38, 22};
        p.rounded(tab, p.theme_constant("radius_tab"), p.colour_of(i ? "tab" : "tab_active"),
                  p.colour_of(i ? "tab_edge" : "tab_active_edge"));
    }
    for (int row = 0; row < 12; ++row)
        for (int col = 0; col < 6; ++col)
            p.rounded({1652 + 42.0f * col, 134 + 42.0f * row, 38, 38},
                      p.theme_constant("radius_cell"), p.colour_of("bag"), p.colour_of("bag_edge"));
    // The chat panel under the world with its lines and the hotkey cells.
    const engine::RectF chat = {8, 840, 1100, 232};
    p.groove(chat);
    p.fill_rect(chat, p.colour_of("chat"));
    for (int i = 0; i < 12; ++i) {
        p.write({16, 848 + 17.0f * i}, "12:04", p.colour_of("text_chat_time"), "chat");
        p.write({60, 848 + 17.0f * i}, "Old Sven: the gate opens at dawn, bring torches",
                p.colour_of("text_chat_speech"), "chat");
    }
    for (int i = 0; i < 24; ++i) {
        const engine::RectF cell = {1124 + 42.0f * (i % 12), 846 + 42.0f * (i / 12), 38, 38};
        p.rounded(cell, p.theme_constant("radius_cell"), p.colour_of("hotkey_fill"),
                  p.colour_of("hotkey_edge"));
        p.write({cell.x + 3, cell.y + 3}, "F" + std::to_string(i % 12 + 1),
                p.colour_of("text_hotkey"), "key_caption");
    }
    for (int i = 0; i < 8; ++i) {
        p.pill({1124 + 62.0f * i, 940, 58, 18}, p.colour_of("pill"), p.colour_of("pill_edge"));
        p.divider({1124, 1124 + 500, 966 + 6.0f * i});
    }
    // The minimap's rim and buttons, and the corner diamonds.
    for (int i = 0; i < 6; ++i) {
        p.disc({1590, 40 + 30.0f * i}, 12, p.colour_of("box"));
        p.ring({1590, 40 + 30.0f * i}, 12, 1.5, p.colour_of("gold"));
    }
    p.ring({1500, 110}, 100, 3, p.colour_of("gold"));
    for (engine::Vec2 at : {engine::Vec2{8, 8}, engine::Vec2{1620, 8}, engine::Vec2{8, 820},
                            engine::Vec2{1620, 820}})
        p.diamond(at, 5, p.colour_of("gold_light"));
}

void frame_repaint(benchmark::State& state) {
    std::unique_ptr<Theme> theme = FrameTheme::load_from(PATHS);
    if (!theme) {
        state.SkipWithError("the shipped theme did not load");
        return;
    }
    FramePainter painter(*theme);
    const double detail = state.range(0) / 10.0;
    paint_frame(painter, detail);  // the fonts' glyphs and the picture made once
    for (auto _ : state) {
        paint_frame(painter, detail);
        benchmark::DoNotOptimize(painter.canvas.data());
    }
    if (!painter.problems.empty()) state.SkipWithError(painter.problems.front().c_str());
}
BENCHMARK(frame_repaint)->Arg(10)->Arg(15)->Unit(benchmark::kMillisecond);

void stamp_names(benchmark::State& state) {
    const BitmapFont font =
        BitmapFont::load_from(PATHS.data(BitmapFont::PATH));
    if (!font.problem.empty()) {
        state.SkipWithError(font.problem.c_str());
        return;
    }
    const char* parts[] = {"Old", "Sven", "\u00c6rin", "Dalsg\u00e5rd", "M\u00fcller", "Dragon",
                           "Lord", "Rat", "Orc Shaman", "Cave Spider", "\u00d1and\u00fa", "Bo"};
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
        names.push_back(std::string(parts[i % 12]) + " " + parts[(i * 7 + 3) % 12]);
    const engine::Color ink = {230, 200, 90, 255};
    for (auto _ : state) {
        for (const std::string& name : names) {
            // As a name plate: strip what the font lacks, measure, make the picture, stamp.
            const std::string text = font.without_missing(name);
            engine::Image picture = engine::Image::make(font.width(text) + 2, font.height + 2);
            font.stamp(picture, 1, 1, text, ink);
            benchmark::DoNotOptimize(picture.data());
        }
    }
    state.counters["names/s"] =
        benchmark::Counter(200 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(stamp_names)->Unit(benchmark::kMicrosecond);

}  // namespace
