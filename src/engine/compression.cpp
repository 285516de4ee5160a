#include "engine/compression.h"

#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>

#include "engine/text.h"

namespace engine {

std::string Deflate::compress(std::string_view bytes, int level) {
    uLongf cap = compressBound(uLong(bytes.size()));
    std::string out(cap, '\0');
    int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &cap,
                       reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()), level);
    if (rc != Z_OK) return "";
    out.resize(cap);
    return out;
}

Unpacked Deflate::inflate(std::string_view stream, size_t max_out) {
    Unpacked r;
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        r.error = "cannot start inflating";
        return r;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = uInt(std::min<size_t>(stream.size(), UINT32_MAX));
    // One byte more than allowed tells "too large" from "exactly the bound".
    const size_t cap = max_out < SIZE_MAX ? max_out + 1 : max_out;
    ByteBuffer out;
    out.resize(std::min<size_t>(cap, 1 << 16));
    int rc = Z_OK;
    for (;;) {
        if (z.total_out == out.size()) {
            if (out.size() > max_out) break;
            out.resize(std::min(out.size() * 2, cap));
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data() + z.total_out);
        z.avail_out = uInt(std::min<size_t>(out.size() - z.total_out, UINT32_MAX));
        rc = ::inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) break;
        if (rc == Z_BUF_ERROR && z.avail_in == 0 && z.avail_out > 0) break;  // input ran out
        if (rc != Z_OK && rc != Z_BUF_ERROR) break;
    }
    size_t produced = z.total_out;
    inflateEnd(&z);
    if (produced > max_out) {
        out.resize(max_out);
        r.bytes = std::move(out);
        r.status = Unpacked::Status::TOO_LARGE;
        r.error = Text::format("unpacks to more than %d bytes", max_out);
        return r;
    }
    out.resize(produced);
    if (rc != Z_STREAM_END) {
        r.status = Unpacked::Status::CORRUPT;
        r.error = (rc == Z_OK || rc == Z_BUF_ERROR) ? "the stream ends early"
                                                    : "the stream is damaged";
        r.bytes = std::move(out);
        return r;
    }
    r.status = Unpacked::Status::OK;
    r.bytes = std::move(out);
    return r;
}

std::string Zstd::compress(std::string_view bytes, int level) {
    size_t cap = ZSTD_compressBound(bytes.size());
    std::string out(cap, '\0');
    size_t n = ZSTD_compress(out.data(), cap, bytes.data(), bytes.size(), level);
    if (ZSTD_isError(n)) return "";
    out.resize(n);
    return out;
}

Unpacked Zstd::decompress(std::string_view frame, size_t max_out, size_t expected) {
    Unpacked r;
    ZSTD_DStream* ds = ZSTD_createDStream();
    if (!ds) {
        r.error = "cannot start unpacking";
        return r;
    }
    ZSTD_initDStream(ds);
    // The output is written in place into a buffer that grows by doubling, from the size the
    // caller expects; that size is only believed up to what the frame could plausibly hold,
    // so a forged length cannot make this allocate far beyond the data.
    constexpr size_t FIRST = size_t(1) << 16;
    constexpr size_t MOST_RATIO = 4096;
    const size_t plausible = std::max(FIRST, frame.size() > SIZE_MAX / MOST_RATIO
                                                 ? SIZE_MAX
                                                 : frame.size() * MOST_RATIO);
    const size_t cap = max_out < SIZE_MAX ? max_out + 1 : SIZE_MAX;  // one more shows excess
    // One whole frame that states a believable size is unpacked in one go straight into its
    // output, with no window buffer in between; anything else, and any frame that does not
    // unpack to exactly what it states, takes the streaming way below (which names the fault).
    const unsigned long long stated = ZSTD_getFrameContentSize(frame.data(), frame.size());
    if (stated != ZSTD_CONTENTSIZE_UNKNOWN && stated != ZSTD_CONTENTSIZE_ERROR &&
        stated <= max_out && stated <= plausible &&
        ZSTD_findFrameCompressedSize(frame.data(), frame.size()) == frame.size()) {
        // Every byte of it is written by the unpacking, so it is not cleared first.
        ByteBuffer whole = ByteBuffer::for_overwrite(size_t(stated));
        const size_t n =  // a stream is a decompression context: the same one serves
            ZSTD_decompressDCtx(ds, whole.data(), whole.size(), frame.data(), frame.size());
        if (!ZSTD_isError(n) && n == whole.size()) {
            ZSTD_freeDStream(ds);
            r.status = Unpacked::Status::OK;
            r.bytes = std::move(whole);
            return r;
        }
        ZSTD_initDStream(ds);  // the stream starts afresh
    }
    ByteBuffer out;
    out.resize(std::min({std::max(expected, FIRST), plausible, cap}));
    size_t written = 0;
    ZSTD_inBuffer in{frame.data(), frame.size(), 0};
    size_t last = 1;
    bool too_large = false;
    while (true) {
        if (written == out.size()) {
            if (out.size() > max_out) {
                too_large = true;
                break;
            }
            out.resize(out.size() > cap / 2 ? cap : out.size() * 2);
        }
        ZSTD_outBuffer ob{out.data() + written, out.size() - written, 0};
        const size_t before = in.pos;
        last = ZSTD_decompressStream(ds, &ob, &in);
        if (ZSTD_isError(last)) {
            ZSTD_freeDStream(ds);
            r.status = Unpacked::Status::CORRUPT;
            r.error = Text::format("the data is damaged (%s)", ZSTD_getErrorName(last));
            return r;
        }
        written += ob.pos;
        if (written > max_out) {
            too_large = true;
            break;
        }
        if (ob.pos == 0 && in.pos == before) break;  // no progress: the input ended early
        if (last == 0 && in.pos == in.size) break;
    }
    ZSTD_freeDStream(ds);
    if (too_large) {
        out.resize(max_out);
        r.status = Unpacked::Status::TOO_LARGE;
        r.error = Text::format("unpacks to more than %d bytes", max_out);
        r.bytes = std::move(out);
        return r;
    }
    out.resize(written);
    if (last != 0) {
        r.status = Unpacked::Status::CORRUPT;
        r.error = "the data ends early";
        r.bytes = std::move(out);
        return r;
    }
    r.status = Unpacked::Status::OK;
    r.bytes = std::move(out);
    return r;
}

}  // namespace engine
