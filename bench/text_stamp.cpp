// Stamping a line of HUD text into an RGBA8 picture with warm glyphs, plain and outlined, and
// shaping alone. Counter: glyphs stamped per second ("glyphs/s").

#include <benchmark/benchmark.h>

#include <string>

#include "engine/font_painter.h"

namespace {

// Both benchmarks load the font first and skip with the loader's error if that fails. Stamping
// shapes its line once ahead of the loop, so its time holds no shaping; the second benchmark times
// that step by itself.
const std::string FONT_PATH = std::string(GAME_SOURCE_DIR) + "/assets/fonts/Inter-roman.var.ttf";
const char* LINE = "Level 42 - 1873/2400 points, 12 of 20 arrows left";

void stamp_line(benchmark::State& state) {
    engine::FontResult loaded = engine::Font::load_file(FONT_PATH);
    if (!loaded.ok()) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    // Refers into loaded, which must outlive every use of font.
    engine::Font& font = *loaded.font;
    engine::GlyphCache cache;
    engine::Image target = engine::Image::make(640, 48);
    const engine::ShapedText text = font.shape(LINE, engine::FontStyle{16, 500});
    engine::TextInk ink;
    // The registered arguments give 0 for plain and 2 for outlined text.
    ink.outline_px = int(state.range(0));
    engine::FontPainter::stamp(target, text, font, cache, 4, 30, ink);  // warm the cache
    for (auto _ : state) {
        // The target is not cleared between passes, so each stamp lands on the pixels of the one
        // before.
        engine::FontPainter::stamp(target, text, font, cache, 4, 30, ink);
        benchmark::DoNotOptimize(target.data());
    }
    // Glyphs per pass times passes; kIsRate divides the total by the elapsed time.
    state.counters["glyphs/s"] = benchmark::Counter(double(text.glyphs.size()) * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(stamp_line)->Arg(0)->Arg(2);

void shape_line(benchmark::State& state) {
    engine::FontResult loaded = engine::Font::load_file(FONT_PATH);
    if (!loaded.ok()) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(loaded.font->shape(LINE, engine::FontStyle{16, 500}).width);
    }
}
BENCHMARK(shape_line);

}  // namespace
