#include "engine/png.h"

#include <png.h>

#include <cstring>

#include "engine/files.h"

namespace engine {

namespace {

constexpr size_t MAX_FILE_BYTES = size_t(1) << 30;

// The simplified libpng API keeps its setjmp inside libpng, so no C++ frame is ever jumped over.
struct ImageGuard {
    png_image* image;
    ~ImageGuard() { png_image_free(image); }
};

std::string problem(const char* what, const png_image& image) {
    std::string text = what;
    if (image.message[0] != '\0') text += std::string(" (") + image.message + ")";
    return text;
}

}  // namespace

PngResult Png::decode(std::string_view bytes, PixelFormat format, const PngLimits& limits) {
    PngResult result;
    if (bytes.size() < 8 ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
        result.error = "not a PNG file (bad signature)";
        return result;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ImageGuard guard{&image};
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        result.error = problem("bad PNG header", image);
        return result;
    }
    const long long pixels = (long long)image.width * (long long)image.height;
    if (image.width == 0 || image.height == 0 || image.width > unsigned(limits.max_side) ||
        image.height > unsigned(limits.max_side) || image.width > unsigned(Image::MAX_SIDE) ||
        image.height > unsigned(Image::MAX_SIDE) || pixels > limits.max_pixels) {
        result.error = "PNG picture is too large (" + std::to_string(image.width) + " x " +
                       std::to_string(image.height) + " px)";
        return result;
    }
    image.format = PNG_FORMAT_RGBA;
    Image rgba = Image::make(int(image.width), int(image.height), PixelFormat::RGBA8);
    if (!png_image_finish_read(&image, nullptr, rgba.data(), png_int_32(rgba.stride()), nullptr)) {
        result.error = problem("bad or truncated PNG data", image);
        return result;
    }
    result.image =
        format == PixelFormat::GREY8 ? rgba.converted(PixelFormat::GREY8) : std::move(rgba);
    return result;
}

PngResult Png::load(const std::string& path, PixelFormat format, const PngLimits& limits) {
    PngResult result;
    const int64_t size = Files::size(path);
    if (size > int64_t(MAX_FILE_BYTES)) {
        result.error = "cannot read " + path + " (larger than 1 GiB)";
        return result;
    }
    FileRead read = Files::read_all(path);
    if (!read.ok) {
        result.error = read.error;
        return result;
    }
    result = decode(read.bytes, format, limits);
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
    bytes.resize(size);
    return bytes;
}

bool Png::save(const Image& image, const std::string& path, std::string* error) {
    std::string problem_text;
    const std::string bytes = encode(image, &problem_text);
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
