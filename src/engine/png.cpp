/*
 * Decodes PNG bytes to Images and encodes Images to PNG. Both ways of decoding first pass one
 * header check, which bounds the size before pixel memory is taken. A whole picture goes through
 * libpng's simplified API; bands of rows go through its row interface, which takes only plain
 * kinds and leaves the rest to the whole decode, cut afterwards. The file functions wrap these
 * with reading or atomic writing and put the path before decoding problems.
 */
#include "engine/png.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/files.h"

namespace engine {

namespace {

constexpr size_t MAX_FILE_BYTES = size_t(1) << 30;

// The simplified libpng API keeps its setjmp inside libpng, so no C++ frame is ever jumped over.
struct ImageGuard {
    // Borrowed: the png_image is declared before its guard so that it outlives it. Freeing one
    // that is cleared or already finished does nothing, so the guard can run on every return path.
    png_image* image;
    ~ImageGuard() { png_image_free(image); }
};

std::string problem(const char* what, const png_image& image) {
    std::string text = what;
    if (image.message[0] != '\0') text += std::string(" (") + image.message + ")";
    return text;
}

// Reads the header; a problem when it is bad or claims a picture larger than the bounds.
std::string header_problem(std::string_view bytes, png_image& image, const PngLimits& limits) {
    if (bytes.size() < 8 ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
        return "not a PNG file (bad signature)";
    }
    std::memset(&image, 0, sizeof image);
    // libpng refuses a png_image whose version is not set. Beginning the read only keeps a pointer
    // to the bytes, so they must stay alive until the read is finished or freed.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return problem("bad PNG header", image);
    }
    // Multiplied in 64 bits, as 65536 x 65536 would wrap to 0 in 32. With the default max_pixels,
    // 8192 x 8192 = 67108864 just passes the pixel test.
    const long long pixels = (long long)image.width * (long long)image.height;
    if (image.width == 0 || image.height == 0 || image.width > unsigned(limits.max_side) ||
        image.height > unsigned(limits.max_side) || image.width > unsigned(Image::MAX_SIDE) ||
        image.height > unsigned(Image::MAX_SIDE) || pixels > limits.max_pixels) {
        return "PNG picture is too large (" + std::to_string(image.width) + " x " +
               std::to_string(image.height) + " px)";
    }
    return {};
}

// One read of rows with libpng's row interface. Its errors jump back to read_rows() with
// longjmp, so that function and the callbacks hold no C++ object with a destructor: everything
// they touch is plain memory owned by the caller.
struct RowRead {
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    // Bytes handed to libpng so far; never more than size, so size - at cannot wrap.
    size_t at = 0;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    unsigned char* const* rows = nullptr;  // where each row goes, down to the last one read
    int row_count = 0;
    unsigned char* scratch = nullptr;  // one row, for the rows no band keeps
    char message[128] = {};
};

void on_row_error(png_structp png, png_const_charp text) {
    // libpng must not get control back from an error handler, so this ends in a jump. The text is
    // copied first, cut to 127 characters, because the read struct is destroyed after the jump.
    auto* read = static_cast<RowRead*>(png_get_error_ptr(png));
    std::snprintf(read->message, sizeof read->message, "%s", text ? text : "");
    png_longjmp(png, 1);
}

// Takes the place of libpng's default handler, which would print to stderr; a warning does not
// stop the read.
void on_row_warning(png_structp, png_const_charp) {
}

void read_row_bytes(png_structp png, png_bytep into, size_t length) {
    auto* read = static_cast<RowRead*>(png_get_io_ptr(png));
    // png_error does not return, so the copy runs only when enough bytes are left.
    if (length > read->size - read->at) png_error(png, "the data ends early");
    std::memcpy(into, read->bytes + read->at, length);
    read->at += length;
}

// OTHER_KIND is no failure: it is returned before any row is written, and the caller then decodes
// the picture whole.
enum class RowsRead { READ, OTHER_KIND, BAD };

RowsRead read_rows(RowRead* read) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, read, on_row_error, on_row_warning);
    if (!png) return RowsRead::BAD;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return RowsRead::BAD;
    }
    // An error in the libpng calls below comes back here with a nonzero value. png and info are
    // set before this point and not changed between it and a jump, so both still hold the right
    // pointers for the clean-up.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return RowsRead::BAD;
    }
    png_set_read_fn(png, read, read_row_bytes);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    // What the whole decode would change (gamma, colour space, a transparent colour) or lay out
    // otherwise (interlacing, other depths) is left to it.
    const bool plain = width == read->width && height == read->height && depth == 8 &&
                       interlace == PNG_INTERLACE_NONE &&
                       (colour == PNG_COLOR_TYPE_RGBA || colour == PNG_COLOR_TYPE_RGB) &&
                       png_get_valid(png, info,
                                     PNG_INFO_gAMA | PNG_INFO_cHRM | PNG_INFO_iCCP | PNG_INFO_sRGB |
                                         PNG_INFO_tRNS | PNG_INFO_sBIT) == 0;
    if (!plain) {
        png_destroy_read_struct(&png, &info, nullptr);
        return RowsRead::OTHER_KIND;
    }
    // RGB rows grow from 3 to 4 bytes a pixel to fit RGBA8 rows: 10 20 30 becomes 10 20 30 255.
    // The update after it makes libpng apply this and must come before the first row is read.
    if (colour == PNG_COLOR_TYPE_RGB) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    // The rows are one compressed stream and may be filtered against the row above, so unwanted
    // ones cannot be skipped, only read into scratch. libpng keeps its own copy of the previous
    // row, so scratch can be overwritten each time. Whatever follows the last row asked for is not
    // checked.
    for (int y = 0; y < read->row_count; ++y) {
        png_read_row(png, read->rows[y] ? read->rows[y] : read->scratch, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return RowsRead::READ;
}

}  // namespace

PngResult Png::decode(std::string_view bytes, PixelFormat format, const PngLimits& limits) {
    PngResult result;
    png_image image{};  // cleared: the guard frees it whatever the header holds
    ImageGuard guard{&image};
    result.error = header_problem(bytes, image, limits);
    if (!result.ok()) return result;
    // libpng converts to this layout while finishing the read; grey is made from it afterwards.
    image.format = PNG_FORMAT_RGBA;
    Image rgba = Image::make_for_overwrite(int(image.width), int(image.height), PixelFormat::RGBA8);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), png_int_32(rgba.stride()), nullptr)) {
        result.error = problem("bad or truncated PNG data", image);
        return result;
    }
    result.image =
        format == PixelFormat::GREY8 ? rgba.converted(PixelFormat::GREY8) : std::move(rgba);
    return result;
}

PngRows Png::decode_rows(std::string_view bytes, const std::vector<PngBand>& bands,
                         const PngLimits& limits) {
    PngRows result;
    {
        // Only the size is wanted here; the scope frees this reader before the row read sets up
        // its own.
        png_image image{};
        ImageGuard guard{&image};
        result.error = header_problem(bytes, image, limits);
        if (!result.ok()) return result;
        result.width = int(image.width);
        result.height = int(image.height);
    }
    // Each band clipped to the picture, and where each of its rows goes: a row is decoded into
    // the first band that holds it and copied to the others.
    std::vector<Rect> kept;
    int end = 0;
    for (const PngBand& band : bands) {
        // With a height of 10, first -2 and count 5 keep rows 0 to 2. A band wholly outside
        // becomes an empty one but is still added, so bands[i] answers the i-th band asked for.
        const int from = std::clamp(band.first, 0, result.height);
        const int to = std::clamp(band.first + std::max(band.count, 0), from, result.height);
        kept.push_back(Rect{0, from, result.width, to - from});
        end = std::max(end, to);
        result.bands.push_back(Image::make_for_overwrite(result.width, to - from));
    }
    std::vector<unsigned char*> rows(size_t(end), nullptr);
    // Row pointers are taken only now that all bands are added, since a growing vector may move
    // its Images. For bands of rows 2 to 5 and 4 to 6, rows 0 and 1 stay null and go to scratch,
    // and rows 4 and 5 are decoded into the first band.
    for (size_t b = 0; b < kept.size(); ++b) {
        for (int y = kept[b].y; y < kept[b].bottom(); ++y) {
            if (!rows[size_t(y)]) rows[size_t(y)] = result.bands[b].row(y - kept[b].y);
        }
    }
    // One RGBA8 row; its size also serves as the byte count when rows are copied between bands.
    std::vector<unsigned char> scratch(size_t(result.width) * 4);
    RowRead read;
    read.bytes = reinterpret_cast<const unsigned char*>(bytes.data());
    read.size = bytes.size();
    read.width = png_uint_32(result.width);
    read.height = png_uint_32(result.height);
    read.rows = rows.data();
    read.row_count = end;
    read.scratch = scratch.data();
    const RowsRead how = end == 0 ? RowsRead::READ : read_rows(&read);
    if (how == RowsRead::BAD) {
        result.bands.clear();
        // The message is empty when libpng could not even set up its structs, as no handler ran
        // then.
        result.error = read.message[0] != '\0'
                           ? std::string("bad or truncated PNG data (") + read.message + ")"
                           : std::string("bad or truncated PNG data");
        return result;
    }
    if (how == RowsRead::READ) {
        for (size_t b = 0; b < kept.size(); ++b) {
            for (int y = kept[b].y; y < kept[b].bottom(); ++y) {
                uint8_t* into = result.bands[b].row(y - kept[b].y);
                // Equal pointers mean the row was decoded right here; otherwise another band holds
                // it.
                if (rows[size_t(y)] != into) std::memcpy(into, rows[size_t(y)], scratch.size());
            }
        }
        return result;
    }
    // The bands made above were never filled. The whole picture is decoded under the same limits,
    // and the clipped rectangles are cut from it in the order asked for.
    result.bands.clear();
    PngResult whole = decode(bytes, PixelFormat::RGBA8, limits);
    if (!whole.ok()) {
        result.error = whole.error;
        return result;
    }
    for (const Rect& r : kept) result.bands.push_back(whole.image.cropped(r));
    return result;
}

namespace {

// The file's bytes; a problem when it cannot be read or is larger than PNG files are read.
FileRead read_png_file(const std::string& path) {
    // Asked before reading, so an oversized file is refused without taking memory for it.
    if (Files::size(path) > int64_t(MAX_FILE_BYTES)) {
        FileRead refused;
        refused.error = "cannot read " + path + " (larger than 1 GiB)";
        return refused;
    }
    return Files::read_all(path);
}

}  // namespace

PngResult Png::load(const std::string& path, PixelFormat format, const PngLimits& limits) {
    PngResult result;
    FileRead read = read_png_file(path);
    if (!read.ok) {
        result.error = read.error;
        return result;
    }
    result = decode(read.bytes, format, limits);
    if (!result.ok()) result.error = path + ": " + result.error;
    return result;
}

PngRows Png::load_rows(const std::string& path, const std::vector<PngBand>& bands,
                       const PngLimits& limits) {
    PngRows result;
    FileRead read = read_png_file(path);
    if (!read.ok) {
        result.error = read.error;
        return result;
    }
    result = decode_rows(read.bytes, bands, limits);
    if (!result.ok()) result.error = path + ": " + result.error;
    return result;
}

std::string Png::encode(const Image& source, std::string* error) {
    if (source.empty()) {
        if (error) *error = "cannot encode an empty picture as PNG";
        return {};
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(source.width());
    image.height = png_uint_32(source.height());
    image.format = source.format() == PixelFormat::GREY8 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGBA;
    ImageGuard guard{&image};
    png_alloc_size_t size = 0;
    const auto stride = png_int_32(source.stride());
    // A null buffer makes libpng only work out the size; the second call writes into a string of
    // that size. The picture is therefore encoded twice.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, source.data(), stride, nullptr)) {
        if (error) *error = problem("cannot encode PNG", image);
        return {};
    }
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, source.data(), stride,
                                   nullptr)) {
        if (error) *error = problem("cannot encode PNG", image);
        return {};
    }
    // The second call sets size to the bytes really written.
    bytes.resize(size);
    return bytes;
}

bool Png::save(const Image& image, const std::string& path, std::string* error) {
    std::string problem_text;
    const std::string bytes = encode(image, &problem_text);
    // Even the smallest PNG has a signature, so an empty string can only mean that encoding
    // failed.
    if (bytes.empty()) {
        if (error) *error = problem_text;
        return false;
    }
    const std::string written = Files::write_atomic(path, bytes);
    if (!written.empty()) {
        if (error) *error = written;
        return false;
    }
    return true;
}

}  // namespace engine
