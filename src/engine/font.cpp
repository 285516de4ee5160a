/*
 * Opens one block of font bytes twice, in FreeType for bitmaps and in HarfBuzz for shaping, and
 * keeps both in one Impl. Loading goes from load_file to from_bytes, which checks the face, reads
 * its weight axis and then makes the Font. Calls that measure, shape or rasterise take the mutex,
 * clamp the style with resolve and use Impl's own methods, which do not lock and expect a clamped
 * style. Both libraries keep a current style between calls, so the lock guards that state too.
 */
#include "engine/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "engine/files.h"

namespace engine {

namespace {

constexpr FT_ULong WGHT_TAG = FT_MAKE_TAG('w', 'g', 'h', 't');
constexpr int MAX_GLYPH_SIDE = 4096;  // a hostile outline cannot ask for a bigger bitmap

// Starts at 1, so 0 stays the mark of an Impl not yet numbered. A load that fails after taking a
// number leaves a gap.
std::atomic<uint64_t> next_font_id{1};

// FreeType and HarfBuzz are both given sizes in 64ths of a pixel: 16.5 becomes 1056.
long to_26_6(float px) {
    return std::lround(double(px) * 64.0);
}

// Grows coverage by `radius` pixels: each pixel takes the largest neighbour coverage within
// the radius, weighted down over the last half pixel so the rim stays anti-aliased.
Image dilate(const Image& cov, int radius) {
    Image out =
        Image::make(cov.width() + 2 * radius, cov.height() + 2 * radius, PixelFormat::GREY8);
    if (out.empty()) return out;
    struct Tap {
        int dx, dy;
        int weight;  // 0..256
    };
    // The disc is worked out once for the whole picture. With radius 2, offset (1,1) gets the full
    // 256, (2,0) gets 128 and (2,2), 2.83 away, is left out.
    std::vector<Tap> taps;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const double w =
                std::clamp(radius + 0.5 - std::sqrt(double(dx * dx + dy * dy)), 0.0, 1.0);
            if (w > 0) taps.push_back(Tap{dx, dy, int(std::lround(w * 256))});
        }
    }
    for (int y = 0; y < cov.height(); ++y) {
        const uint8_t* src = cov.row(y);
        for (int x = 0; x < cov.width(); ++x) {
            const int v = src[x];
            if (v == 0) continue;
            for (const Tap& t : taps) {
                // Needs no bounds check: the picture is wider and higher by the radius on each
                // side, so x + radius + dx stays inside it.
                uint8_t& d = out.row(y + radius + t.dy)[x + radius + t.dx];
                // Rounded so that weight 256 keeps the value: 255 stays 255, while weight 128
                // gives 128.
                const int value = (v * t.weight + 128) >> 8;
                if (value > d) d = uint8_t(value);
            }
        }
    }
    return out;
}

}  // namespace

// Both libraries read straight from `bytes`, so it must not change or move while `face` and `blob`
// exist.
struct Font::Impl {
    std::mutex mutex;
    std::string bytes;
    uint64_t id = 0;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_blob_t* blob = nullptr;
    hb_face_t* hb_face = nullptr;
    hb_font_t* hb_font = nullptr;  // for `hb_style`
    // No resolved style has a negative size, so the first call with any style sets the font up.
    FontStyle hb_style{-1, -1};
    FontStyle ft_style{-1, -1};  // what `face` is set to
    bool has_wght = false;
    unsigned wght_index = 0;
    // The default of every axis in the face's order, in 16.16 units, so that setting the weight
    // leaves the other axes at their defaults.
    std::vector<FT_Fixed> axis_defaults;
    float min_weight = 400, default_weight = 400, max_weight = 400;
    std::vector<std::pair<FontStyle, FontMetrics>> metrics;  // a few recent styles

    // The face goes before its library, which would otherwise free it first. `bytes` outlives them
    // all, since members are destroyed after this body.
    ~Impl() {
        if (hb_font) hb_font_destroy(hb_font);
        if (hb_face) hb_face_destroy(hb_face);
        if (blob) hb_blob_destroy(blob);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // Gives the style that calls really use. On an axis of 100 to 900 a weight of 950 becomes 900;
    // a size that is not finite becomes 16. Keeping NaN out also matters to the style caches, as
    // NaN never equals itself. It reads just what loading fixed, so it needs no lock.
    FontStyle resolve(const FontStyle& style) const {
        FontStyle out;
        out.size = std::isfinite(style.size)
                       ? std::clamp(style.size, FontStyle::MIN_SIZE, FontStyle::MAX_SIZE)
                       : 16.0f;
        out.weight = has_wght && std::isfinite(style.weight)
                         ? std::clamp(style.weight, min_weight, max_weight)
                         : default_weight;
        return out;
    }

    // Reuses the last HarfBuzz font while the style stays the same. The pointer is owned here and
    // is valid until a call with another style.
    hb_font_t* shaper(const FontStyle& style) {
        if (hb_font && hb_style == style) return hb_font;
        if (hb_font) hb_font_destroy(hb_font);
        hb_font = hb_font_create(hb_face);
        const int scale = int(to_26_6(style.size));
        // The scale sets the unit of all positions: 1024 for 16 pixels makes them come back in
        // 64ths of a pixel.
        hb_font_set_scale(hb_font, scale, scale);
        if (has_wght) {
            const hb_variation_t variation{HB_TAG('w', 'g', 'h', 't'), style.weight};
            hb_font_set_variations(hb_font, &variation, 1);
        }
        hb_style = style;
        return hb_font;
    }

    bool set_ft_style(const FontStyle& style) {
        if (ft_style == style) return true;
        // Forgotten before the changes begin, so a failure half way makes the next call set
        // everything again.
        ft_style = FontStyle{-1, -1};
        // At 72 dots per inch a point is one pixel; the width of 0 means the same as the height.
        if (FT_Set_Char_Size(face, 0, to_26_6(style.size), 72, 72) != 0) return false;
        if (has_wght) {
            std::vector<FT_Fixed> coords = axis_defaults;
            // FreeType takes axis values in 16.16 units: weight 700 becomes 45875200. HarfBuzz
            // gets the plain number.
            coords[wght_index] = FT_Fixed(std::lround(double(style.weight) * 65536.0));
            if (FT_Set_Var_Design_Coordinates(face, FT_UInt(coords.size()), coords.data()) != 0) {
                return false;
            }
        }
        ft_style = style;
        return true;
    }

    ShapedText shape(std::string_view text, const FontStyle& style) {
        ShapedText out;
        out.style = style;
        if (text.size() > MAX_TEXT_BYTES) text = text.substr(0, MAX_TEXT_BYTES);
        if (text.empty()) return out;
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
        // Script, direction and language are guessed from the text itself, once for the whole
        // line.
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(shaper(style), buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        out.glyphs.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            ShapedGlyph g;
            // After shaping, this field holds a glyph index and no longer a character.
            g.glyph = info[i].codepoint;
            g.cluster = info[i].cluster;
            g.x_offset = float(pos[i].x_offset) / 64.0f;
            // HarfBuzz counts y upwards, ShapedGlyph downwards, hence the sign.
            g.y_offset = -float(pos[i].y_offset) / 64.0f;
            g.x_advance = float(pos[i].x_advance) / 64.0f;
            g.is_space = g.cluster < text.size() && text[g.cluster] == ' ';
            out.width += g.x_advance;
            out.spaces += g.is_space ? 1 : 0;
            out.glyphs.push_back(g);
        }
        hb_buffer_destroy(buffer);
        return out;
    }

    // Every failure gives an empty coverage, the same as a blank glyph, so callers need just one
    // test.
    GlyphBitmap rasterize(uint32_t glyph, const FontStyle& style, int outline_px) {
        GlyphBitmap out;
        if (glyph >= FT_ULong(face->num_glyphs) || !set_ft_style(style)) return out;
        // Embedded bitmaps are passed over, so the slot should hold an outline that can be
        // measured before it is drawn.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return out;
        FT_GlyphSlot slot = face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return out;
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        // The box is in 64ths of a pixel and is checked before rendering, which is what allocates
        // the bitmap. A glyph 5000 pixels wide is given up here, as is one lying more than 16384
        // pixels from the origin.
        if ((box.xMax - box.xMin) / 64 > MAX_GLYPH_SIDE ||
            (box.yMax - box.yMin) / 64 > MAX_GLYPH_SIDE ||
            std::abs(box.xMin) / 64 > 4 * MAX_GLYPH_SIDE ||
            std::abs(box.yMax) / 64 > 4 * MAX_GLYPH_SIDE) {
            return out;
        }
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return out;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) {
            return out;
        }
        Image coverage = Image::make(int(bitmap.width), int(bitmap.rows), PixelFormat::GREY8);
        if (coverage.empty()) return out;
        const int pitch = bitmap.pitch;
        for (int y = 0; y < int(bitmap.rows); ++y) {
            // With a negative pitch the rows are taken in reverse: of 10 rows, y 0 reads stored
            // row 9. The pitch may exceed the width, so just `width` bytes are copied.
            const int source_row = pitch >= 0 ? y : int(bitmap.rows) - 1 - y;
            const unsigned char* src = bitmap.buffer + std::ptrdiff_t(source_row) * std::abs(pitch);
            std::copy(src, src + bitmap.width, coverage.row(y));
        }
        out.left = slot->bitmap_left;
        // FreeType gives the top as a height above the baseline, so 12 becomes -12 with y down.
        out.top = -slot->bitmap_top;
        if (outline_px > 0) {
            out.coverage = dilate(coverage, outline_px);
            // The grown picture has `outline_px` more pixels on each side, so its corner moves out
            // by as much and the glyph stays in place.
            out.left -= outline_px;
            out.top -= outline_px;
        } else {
            out.coverage = std::move(coverage);
        }
        return out;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {
}
// Defaulted here because the unique_ptr can destroy Impl only where its type is complete.
Font::~Font() = default;

FontResult Font::load_file(const std::string& path, int face_index) {
    FontResult result;
    // Asked first so that an oversized file is not read into memory. A missing file gives -1,
    // passes this test and gets its error from the read.
    const int64_t size = Files::size(path);
    if (size > int64_t(MAX_FILE_BYTES)) {
        result.error = "font file " + path + " is larger than 64 MiB";
        return result;
    }
    FileRead read = Files::read_all(path);
    if (!read.ok) {
        result.error = read.error;
        return result;
    }
    result = from_bytes(std::move(read.bytes), face_index);
    // Errors from the bytes alone do not name the file, so the path is added here; a read error
    // already has it.
    if (!result.ok()) result.error = path + ": " + result.error;
    return result;
}

// An early return drops `impl`, whose destructor releases whatever was opened so far; this is why
// the failed handles are set to null.
FontResult Font::from_bytes(std::string bytes, int face_index) {
    FontResult result;
    if (bytes.empty() || bytes.size() > MAX_FILE_BYTES) {
        result.error = bytes.empty() ? "empty font data" : "font data larger than 64 MiB";
        return result;
    }
    // FreeType takes a negative index as a request to probe the file, not to open a face.
    if (face_index < 0) face_index = 0;
    auto impl = std::make_unique<Impl>();
    impl->bytes = std::move(bytes);
    impl->id = next_font_id.fetch_add(1);
    if (FT_Init_FreeType(&impl->library) != 0) {
        impl->library = nullptr;
        result.error = "cannot start the font rasteriser";
        return result;
    }
    const auto* data = reinterpret_cast<const FT_Byte*>(impl->bytes.data());
    if (FT_New_Memory_Face(impl->library, data, FT_Long(impl->bytes.size()), face_index,
                           &impl->face) != 0) {
        impl->face = nullptr;
        result.error = "not a font file FreeType can read";
        return result;
    }
    FT_Face face = impl->face;
    // Fonts made of bitmaps alone are refused, since rasterize draws outlines.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0 || face->num_glyphs <= 0) {
        result.error = "not a scalable font";
        return result;
    }
    if (FT_HAS_MULTIPLE_MASTERS(face)) {
        FT_MM_Var* mm = nullptr;
        if (FT_Get_MM_Var(face, &mm) == 0 && mm != nullptr) {
            for (FT_UInt i = 0; i < mm->num_axis; ++i) {
                impl->axis_defaults.push_back(mm->axis[i].def);
                // The first weight axis counts, but the loop goes on, as the defaults of all axes
                // are needed when setting a style.
                if (mm->axis[i].tag == WGHT_TAG && !impl->has_wght) {
                    impl->has_wght = true;
                    impl->wght_index = i;
                    impl->min_weight = float(mm->axis[i].minimum) / 65536.0f;
                    impl->default_weight = float(mm->axis[i].def) / 65536.0f;
                    impl->max_weight = float(mm->axis[i].maximum) / 65536.0f;
                }
            }
            FT_Done_MM_Var(impl->library, mm);
        }
        // std::clamp in resolve needs its lower bound not above its upper, so a face with a
        // disordered range is treated as having no weight axis.
        if (impl->has_wght && !(impl->min_weight <= impl->default_weight &&
                                impl->default_weight <= impl->max_weight)) {
            impl->has_wght = false;
            impl->min_weight = impl->default_weight = impl->max_weight = 400;
        }
    }
    // HarfBuzz borrows the bytes without a copy and gets no release callback. Moving `impl` into
    // the Font below keeps them at the same address.
    impl->blob = hb_blob_create(impl->bytes.data(), unsigned(impl->bytes.size()),
                                HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    impl->hb_face = hb_face_create(impl->blob, unsigned(face_index));
    result.font = std::unique_ptr<Font>(new Font(std::move(impl)));
    return result;
}

uint64_t Font::id() const {
    return _impl->id;
}

std::string Font::family() const {
    return _impl->face->family_name ? std::string(_impl->face->family_name) : std::string();
}

bool Font::has_weight_axis() const {
    return _impl->has_wght;
}
float Font::min_weight() const {
    return _impl->min_weight;
}
float Font::default_weight() const {
    return _impl->default_weight;
}
float Font::max_weight() const {
    return _impl->max_weight;
}

FontStyle Font::resolved(const FontStyle& style) const {
    return _impl->resolve(style);
}

// Holds the lock throughout and so must call Impl's methods, not Font's: Font::shape would lock
// the same mutex again.
FontMetrics Font::metrics(const FontStyle& requested) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    const FontStyle style = _impl->resolve(requested);
    for (const auto& [known, metrics] : _impl->metrics) {
        if (known == style) return metrics;
    }
    FontMetrics m;
    hb_font_extents_t extents{};
    hb_font_get_h_extents(_impl->shaper(style), &extents);
    m.ascent = float(extents.ascender) / 64.0f;
    // The descender lies below the baseline and is negative here: -256 gives a descent of 4.
    m.descent = -float(extents.descender) / 64.0f;
    m.line_height = m.ascent + m.descent + float(extents.line_gap) / 64.0f;
    const ShapedText h = _impl->shape("H", style);
    if (!h.glyphs.empty()) m.cap_height = -_impl->rasterize(h.glyphs[0].glyph, style, 0).top;
    m.space_advance = _impl->shape(" ", style).width;
    // Drops the entry added first; a hit does not move an entry back.
    if (_impl->metrics.size() >= 16) _impl->metrics.erase(_impl->metrics.begin());
    _impl->metrics.emplace_back(style, m);
    return m;
}

ShapedText Font::shape(std::string_view utf8, const FontStyle& style) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    return _impl->shape(utf8, _impl->resolve(style));
}

// Takes no lock itself, because shape does.
float Font::text_width(std::string_view utf8, const FontStyle& style, float extra_per_space) {
    return shape(utf8, style).width_with(extra_per_space);
}

GlyphBitmap Font::rasterize(uint32_t glyph, const FontStyle& style, int outline_px) {
    std::lock_guard<std::mutex> lock(_impl->mutex);
    // The limit also bounds the work in dilate, which at 32 already tries 65 by 65 offsets.
    return _impl->rasterize(glyph, _impl->resolve(style),
                            std::clamp(outline_px, 0, MAX_OUTLINE_PX));
}

}  // namespace engine
