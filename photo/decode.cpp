#include "photo/decode.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <time.h>
#include <sys/stat.h>
#include <unistd.h>

// libjpeg's headers need stdio's FILE declared first.
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include <climits>
#include <csignal>
#include <signal.h>

namespace ringcode::photo {

namespace {

Image refused(RefusalCode refusal, std::string reason) {
    return {cv::Mat(), Refused{refusal, "cannot read the image: " + std::move(reason)}, {}, {}};
}

// "declares 20000×20000 pixels, over 100 megapixels", or empty when within the limits.
std::string sizeRefusal(std::uint64_t width, std::uint64_t height, const ImageLimits& limits) {
    const std::string declared =
        "the header declares " + std::to_string(width) + "\u00D7" + std::to_string(height) + " pixels";
    if (width == 0 || height == 0) return declared;
    if (width > limits.maxSide || height > limits.maxSide)
        return declared + ", over " + std::to_string(limits.maxSide) + " on a side";
    if (width * height > limits.maxPixels)
        return declared + ", over " + std::to_string(limits.maxPixels / 1'000'000) + " megapixels";
    return {};
}

// "1.5 s", to a tenth.
std::string seconds(std::int64_t micros) {
    const std::int64_t tenths = (micros + 50'000) / 100'000;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

std::int64_t threadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1'000;
}

// A decoding's cost: its estimate taken from the image's budget before the
// first pixel, and the CPU time it really takes held to a bound, so that an
// estimate that is wrong never lets it run on.
struct Charge {
    Budget* budget = nullptr;
    std::int64_t allowed = 0, startedAt = 0;
    std::string refusal;  // why it does not fit, or took too long
    int checks = 0;

    // False, with the refusal, when the estimate does not fit. Allowed
    // three times its estimate and a quarter of a second, so that no decoding
    // stops but one whose estimate is wrong (a debug or sanitized build's own
    // loops included), yet never more than a whole image's budget.
    bool take(const Coding& coding, int side) {
        if (!budget) return true;
        startedAt = threadCpuMicros();
        const std::int64_t estimate = decodeCost(coding, side);
        allowed = std::min(3 * estimate + 250'000, imageBudgetMicros);
        if (budget->take(estimate)) return true;
        refusal = "decoding it would take about " + seconds(estimate) + " of CPU, more than the " + seconds(budget->left()) +
                  " it may take";
        return false;
    }
    // True, with the refusal, once the decoding has taken all it was allowed.
    bool overrun() {
        if (!budget || !refusal.empty()) return !refusal.empty();
        if (threadCpuMicros() - startedAt <= allowed) return false;
        refusal = "decoding it took more than the " + seconds(allowed) + " of CPU it may take";
        return true;
    }
};

// The smallest of 1, 1/2, 1/4 and 1/8 that keeps the longer side at least
// `side` (rounded up, as libjpeg rounds); 1 when every pixel is wanted.
unsigned jpegReduction(std::uint64_t longer, int side) {
    if (side <= 0) return 1;
    for (unsigned by = 8; by > 1; by /= 2)
        if ((longer + by - 1) / by >= static_cast<std::uint64_t>(side)) return by;
    return 1;
}

// ---- What decoding costs ---------------------------------------------------
// Microseconds of one core, from bench/photo/decode_cost.cpp (release build,
// one core of a 2-core x86-64 machine, Debian's libjpeg-turbo 2.1 and libpng
// 1.6): noise of 3000×2000 in each coding, and photo_drawing --worst's files,
// the largest the limits admit; each rate rounded up to the costliest of them.
//
// JPEG: entropy decoding goes with the coded bytes, whatever size the image
// is decoded at, and costs most per byte: Huffman-coded 4.5 to 10 ns,
// progressive 16 to 30 ns (besides a pass over the blocks at each scan:
// 6400×6400 progressive noise, 33 MB, took 1.06 s at 1/8, 1.20 s at 1/2),
// arithmetic-coded 110 to 113 ns. The blocks and the pixels out: a flat
// 6-megapixel image took 7.4 ms whole; CMYK to BGR 12 ns a pixel, turning
// upright 5 ns. Markers before the image data: 64 MB of empty ones, 180 ms.
constexpr double jpegStart = 1000, jpegHeaderByte = 0.003;
constexpr double jpegHuffmanByte = 0.010, jpegProgressiveByte = 0.030, jpegArithByte = 0.120;
constexpr double jpegBlock = 0.020, jpegScanBlock = 0.023;
constexpr double jpegPixel = 0.003, jpegCmykPixel = 0.014, jpegTurnedPixel = 0.006;
// PNG: every row is inflated and unfiltered whatever size it is decoded for:
// 16-bit RGBA Paeth-filtered, 48 MB unpacked, took 210 ms of zeros and 310 ms
// of noise; 320 MiB of zeros, 1.5 to 1.8 s, interlaced 1.1 to 1.2 s; many
// parts on 16-bit RGBA, 4618×3464, 0.53 to 0.63 s.
constexpr double pngStart = 1000;
constexpr double pngDataByte = 0.0045, pngCodedByte = 0.0025;
constexpr double pngPixel = 0.0055, pngInterlacedPixel = 0.008;

// ---- JPEG ----------------------------------------------------------------

struct JpegErrors {
    jpeg_error_mgr manager;  // first, so that libjpeg's pointer is ours
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
    bool corrupt;
    bool uselessScan;
};

JpegErrors& errorsOf(j_common_ptr info) { return *reinterpret_cast<JpegErrors*>(info->err); }

[[noreturn]] void jpegFailed(j_common_ptr info) {
    JpegErrors& errors = errorsOf(info);
    (*info->err->format_message)(info, errors.message);
    std::longjmp(errors.jump, 1);
}

// Warnings are kept, not printed: running out of data and damaged entropy
// data refuse the image; a few stray bytes between markers, which cameras
// write, do not.
void jpegMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    JpegErrors& errors = errorsOf(info);
    const int code = info->err->msg_code;
    if (code == JWRN_JPEG_EOF) {
        errors.truncated = true;
    } else if (code == JWRN_BOGUS_PROGRESSION) {
        // A scan that refines what is already refined (or refines nothing
        // yet) adds nothing but a pass over every coefficient; a file of
        // them costs seconds. Stopped at the first.
        (*info->err->format_message)(info, errors.message);
        errors.uselessScan = true;
        std::longjmp(errors.jump, 1);
    } else if (code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE || code == JWRN_MUST_RESYNC ||
               code == JWRN_NOT_SEQUENTIAL) {
        if (!errors.corrupt) (*info->err->format_message)(info, errors.message);
        errors.corrupt = true;
    }
}

// The EXIF orientation (1 to 8) in an APP1 marker's data, 0 when it holds none.
int exifOrientation(std::span<const unsigned char> app1) {
    if (app1.size() < 14 || std::memcmp(app1.data(), "Exif\0\0", 6) != 0) return 0;
    const unsigned char* tiff = app1.data() + 6;
    const std::size_t size = app1.size() - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) return 0;
    auto u16 = [&](std::size_t at) -> unsigned {
        return little ? unsigned{tiff[at]} | unsigned{tiff[at + 1]} << 8U
                      : unsigned{tiff[at]} << 8U | unsigned{tiff[at + 1]};
    };
    auto u32 = [&](std::size_t at) -> std::size_t {
        return little ? std::size_t{u16(at)} | std::size_t{u16(at + 2)} << 16U
                      : std::size_t{u16(at)} << 16U | std::size_t{u16(at + 2)};
    };
    const std::size_t ifd = u32(4);
    if (ifd > size || size - ifd < 2) return 0;
    const std::size_t entries = u16(ifd);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t at = ifd + 2 + 12 * i;
        if (at > size || size - at < 12) break;
        if (u16(at) != 0x0112) continue;
        const unsigned value = u16(at + 8);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 0;
}

// Cameras write a dozen markers before the image data; a file may hold
// millions. The orientation is looked for in this many at most.
constexpr int markersLookedAt = 256;

// The EXIF orientation of a JPEG file, 1 when it has none. Found by walking
// the markers here rather than asking libjpeg to keep them, which costs
// time with the square of their number.
int jpegOrientation(std::span<const unsigned char> bytes) {
    std::size_t at = 2;  // past SOI
    for (int looked = 0; looked < markersLookedAt; ++looked) {
        while (at < bytes.size() && bytes[at] == 0xFF && at + 1 < bytes.size() && bytes[at + 1] == 0xFF) ++at;
        if (bytes.size() - at < 4 || bytes[at] != 0xFF) return 1;
        const unsigned marker = bytes[at + 1];
        if (marker == 0xDA || marker == 0xD9) return 1;  // the image data, or its end
        const std::size_t length = std::size_t{bytes[at + 2]} << 8U | bytes[at + 3];
        if (length < 2 || bytes.size() - at - 2 < length) return 1;
        if (marker == JPEG_APP0 + 1)
            if (const int orientation = exifOrientation(bytes.subspan(at + 4, length - 2))) return orientation;
        at += 2 + length;
    }
    return 1;
}

// Turns the decoded pixels upright as the camera's orientation says.
cv::Mat upright(const cv::Mat& image, int orientation) {
    cv::Mat out;
    switch (orientation) {
    case 2: cv::flip(image, out, 1); return out;
    case 3: cv::rotate(image, out, cv::ROTATE_180); return out;
    case 4: cv::flip(image, out, 0); return out;
    case 5: cv::transpose(image, out); return out;
    case 6: cv::rotate(image, out, cv::ROTATE_90_CLOCKWISE); return out;
    case 7: cv::rotate(image, out, cv::ROTATE_90_COUNTERCLOCKWISE); cv::flip(out, out, 1); return out;
    case 8: cv::rotate(image, out, cv::ROTATE_90_COUNTERCLOCKWISE); return out;
    default: return image;
    }
}

// Owns libjpeg's state, released on every way out, an exception included.
struct JpegDecoding {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    jpeg_progress_mgr progress{};
    int maxScans = 0;
    bool tooManyScans = false;
    cv::Mat pixels;
    std::vector<unsigned char> cmykRow;
    std::string refusal;
    int orientation = 1;
    cv::Size size;
    Coding coding;
    Charge charge;
    // The file's bytes, when they may be let go once every scan is in.
    std::vector<unsigned char>* owned = nullptr;

    JpegDecoding() = default;
    JpegDecoding(const JpegDecoding&) = delete;
    JpegDecoding& operator=(const JpegDecoding&) = delete;
    ~JpegDecoding() { jpeg_destroy_decompress(&info); }
};

// Called as each row of blocks comes in: a file with more scans than any
// encoder writes is stopped at the first block past the limit, and one that
// takes longer than its budget allows where it has got to.
void jpegProgress(j_common_ptr common) {
    auto& d = *static_cast<JpegDecoding*>(common->client_data);
    if (d.charge.overrun()) std::longjmp(d.errors.jump, 1);
    if (d.info.input_scan_number <= d.maxScans) return;
    d.tooManyScans = true;
    std::longjmp(d.errors.jump, 1);
}

// The scans and the entropy-coded bytes, from the first scan's data on to
// the image's end. In that data a 0xFF byte is followed by 0 or a restart
// marker, so that any other marker found is one.
void countScans(std::span<const unsigned char> data, Coding& coding) {
    coding.scans = 1;
    coding.codedBytes = data.size();
    const unsigned char* at = data.data();
    const unsigned char* const end = at + data.size();
    while (const void* found = std::memchr(at, 0xFF, static_cast<std::size_t>(end - at))) {
        at = static_cast<const unsigned char*>(found) + 1;
        if (at == end) return;
        if (*at == 0xDA) ++coding.scans;
        if (*at == 0xD9) {
            coding.codedBytes = static_cast<std::uint64_t>(at - 1 - data.data());
            return;
        }
    }
}

// A row of CMYK as 8-bit BGR. Adobe's CMYK JPEGs store the inks inverted;
// others as they are.
void cmykToBgr(const unsigned char* in, unsigned char* out, int width, bool inverted) {
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        const unsigned k = inverted ? in[3] : 255U - in[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned ink = inverted ? in[2 - c] : 255U - in[2 - c];
            out[c] = static_cast<unsigned char>(ink * k / 255U);
        }
    }
}

// Everything libjpeg may jump out of happens here, on state that lives in
// the caller's frame, so that no object with a destructor is skipped.
bool decodeJpegInto(JpegDecoding& d, std::span<const unsigned char> bytes, const ImageLimits& limits, int side) {
    if (setjmp(d.errors.jump) != 0) return false;
    jpeg_create_decompress(&d.info);
    d.info.client_data = &d;
    d.info.progress = &d.progress;
    // Beyond this, libjpeg asks for a backing store, which it does not have: a refusal.
    d.info.mem->max_memory_to_use = static_cast<long>(limits.maxJpegMemory);
    jpeg_mem_src(&d.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&d.info, TRUE);
    d.refusal = sizeRefusal(d.info.image_width, d.info.image_height, limits);
    if (!d.refusal.empty()) return false;
    d.orientation = jpegOrientation(bytes);
    const bool turned = d.orientation >= 5;
    d.size = turned ? cv::Size(static_cast<int>(d.info.image_height), static_cast<int>(d.info.image_width))
                    : cv::Size(static_cast<int>(d.info.image_width), static_cast<int>(d.info.image_height));

    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    Coding& coding = d.coding;
    coding.kind = Coding::Kind::jpeg;
    coding.width = d.info.image_width;
    coding.height = d.info.image_height;
    for (int c = 0; c < d.info.num_components; ++c)
        coding.blocks += std::uint64_t{d.info.comp_info[c].width_in_blocks} * d.info.comp_info[c].height_in_blocks;
    coding.progressive = d.info.progressive_mode != 0;
    coding.arithmetic = d.info.arith_code != 0;
    coding.cmyk = cmyk;
    // The header read, libjpeg stands at the first scan's data.
    const std::size_t dataAt = std::min(static_cast<std::size_t>(d.info.src->next_input_byte - bytes.data()), bytes.size());
    coding.headerBytes = dataAt;
    coding.turned = d.orientation != 1;
    countScans(bytes.subspan(dataAt), coding);
    if (!d.charge.take(coding, side)) return false;

    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    d.info.scale_num = 1;
    d.info.scale_denom = jpegReduction(std::max(d.info.image_width, d.info.image_height), side);
    jpeg_start_decompress(&d.info);
    // A JPEG of several scans is all in its coefficients by now: its bytes
    // go before its pixels come.
    if (d.owned && jpeg_input_complete(&d.info)) std::vector<unsigned char>().swap(*d.owned);
    d.pixels.create(static_cast<int>(d.info.output_height), static_cast<int>(d.info.output_width), CV_8UC3);
    if (cmyk) d.cmykRow.resize(std::size_t{d.info.output_width} * 4);
    const bool inverted = d.info.saw_Adobe_marker != 0;
    while (d.info.output_scanline < d.info.output_height) {
        unsigned char* out = d.pixels.ptr(static_cast<int>(d.info.output_scanline));
        JSAMPROW row = cmyk ? d.cmykRow.data() : out;
        if (jpeg_read_scanlines(&d.info, &row, 1) != 1) return false;
        if (cmyk) cmykToBgr(d.cmykRow.data(), out, d.pixels.cols, inverted);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

Image decodeJpeg(std::span<const unsigned char> bytes, const ImageLimits& limits, int side, Budget* budget,
                 std::vector<unsigned char>* owned) {
    JpegDecoding d;
    d.charge.budget = budget;
    d.owned = owned;
    d.info.err = jpeg_std_error(&d.errors.manager);
    d.errors.manager.error_exit = jpegFailed;
    d.errors.manager.emit_message = jpegMessage;
    d.progress.progress_monitor = jpegProgress;
    d.maxScans = limits.maxJpegScans;
    const bool decoded = decodeJpegInto(d, bytes, limits, side);
    if (!d.refusal.empty()) return refused(RefusalCode::imageTooLarge, d.refusal);
    if (!d.charge.refusal.empty()) return refused(RefusalCode::imageTooLarge, d.charge.refusal);
    if (d.tooManyScans)
        return refused(RefusalCode::imageTooLarge, "the JPEG has more than " + std::to_string(limits.maxJpegScans) + " scans, more than any encoder writes");
    if (d.errors.uselessScan)
        return refused(RefusalCode::corrupt, "corrupt JPEG data (a scan repeats what earlier scans gave: " +
                                             std::string(d.errors.message) + ")");
    if (d.errors.truncated) return refused(RefusalCode::truncated, "the JPEG data is truncated");
    const std::string message(d.errors.message);
    if (!decoded) {
        switch (d.errors.manager.msg_code) {
        case JERR_NO_BACKING_STORE:
            return refused(RefusalCode::imageTooLarge, "decoding it needs more than " + std::to_string(limits.maxJpegMemory >> 20) +
                           " MiB (a progressive or multi-scan JPEG of " +
                           std::to_string(std::uint64_t{d.info.image_width} * d.info.image_height / 1'000'000) +
                           " megapixels)");
        case JERR_OUT_OF_MEMORY: return refused(RefusalCode::outOfMemory, refusedFor(RefusalCode::outOfMemory).message);
        case JERR_BAD_PRECISION:
        case JERR_SOF_UNSUPPORTED:
        case JERR_NOT_COMPILED:
        case JERR_ARITH_NOTIMPL: return refused(RefusalCode::unsupported, "a kind of JPEG not supported (" + message + ")");
        default: return refused(RefusalCode::corrupt, "corrupt JPEG data (" + message + ")");
        }
    }
    if (d.errors.corrupt) return refused(RefusalCode::corrupt, "corrupt JPEG data (" + message + ")");
    return {upright(d.pixels, d.orientation), std::nullopt, d.size, d.coding};
}

// ---- PNG -----------------------------------------------------------------

std::uint32_t bigEndian32(const unsigned char* p) {
    return std::uint32_t{p[0]} << 24U | std::uint32_t{p[1]} << 16U | std::uint32_t{p[2]} << 8U | std::uint32_t{p[3]};
}

// Owns libpng's state, released on every way out, an exception included.
struct PngDecoding {
    std::span<const unsigned char> bytes;
    std::size_t at = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string message;
    std::string refusal;
    bool truncated = false;

    // Where the chunk being read lies, to count the image data libpng takes
    // once the last row has begun: past what that row needs, the stream
    // inflates past the image, and libpng would inflate it all.
    std::size_t chunkAt = 8, chunkEnd = 8;
    bool chunkIsData = false;
    bool lastRow = false;
    std::uint64_t dataAfterLastRow = 0, dataAllowedAfterLastRow = 0;
    bool inflatesPast = false;

    std::vector<unsigned char> row;
    std::vector<unsigned char> bgrRow;
    std::vector<std::uint32_t> sums;
    cv::Mat pixels;
    cv::Size size;
    std::uint64_t codedBytes = 0;
    Coding coding;
    Charge charge;

    PngDecoding() = default;
    PngDecoding(const PngDecoding&) = delete;
    PngDecoding& operator=(const PngDecoding&) = delete;
    ~PngDecoding() { png_destroy_read_struct(&png, &info, nullptr); }
};

PngDecoding& decodingOf(png_structp png) { return *static_cast<PngDecoding*>(png_get_error_ptr(png)); }

[[noreturn]] void pngFailed(png_structp png, png_const_charp message) {
    PngDecoding& d = decodingOf(png);
    if (d.message.empty()) d.message = message;
    png_longjmp(png, 1);
}

void pngWarned(png_structp, png_const_charp) {}

// The image data (IDAT bytes) among the length bytes read from d.at on.
std::uint64_t imageDataIn(PngDecoding& d, std::size_t length) {
    std::uint64_t data = 0;
    for (std::size_t from = d.at, to = d.at + length; from < to;) {
        if (from >= d.chunkEnd) {  // the next chunk's header: length, type
            d.chunkAt = d.chunkEnd;
            if (d.bytes.size() - d.chunkAt < 12) return data;
            d.chunkEnd = d.chunkAt + 12 + bigEndian32(d.bytes.data() + d.chunkAt);
            d.chunkIsData = std::memcmp(d.bytes.data() + d.chunkAt + 4, "IDAT", 4) == 0;
        }
        const std::size_t end = std::min(to, d.chunkEnd);
        if (d.chunkIsData) {
            const std::size_t dataFrom = std::max(from, d.chunkAt + 8), dataTo = std::min(end, d.chunkEnd - 4);
            if (dataTo > dataFrom) data += dataTo - dataFrom;
        }
        from = end;
    }
    return data;
}

void pngRead(png_structp png, png_bytep data, std::size_t length) {
    PngDecoding& d = *static_cast<PngDecoding*>(png_get_io_ptr(png));
    if (d.bytes.size() - d.at < length) {
        d.truncated = true;
        png_error(png, "truncated");
    }
    const std::uint64_t imageData = imageDataIn(d, length);
    if (d.lastRow) {
        d.dataAfterLastRow += imageData;
        if (d.dataAfterLastRow > d.dataAllowedAfterLastRow) {
            d.inflatesPast = true;
            png_error(png, "the image data goes on past the image");
        }
    }
    std::memcpy(data, d.bytes.data() + d.at, length);
    d.at += length;
}

// Every chunk's length against the bytes left, before libpng reads one: a
// few bytes can claim a 2 GiB text chunk, which libpng would allocate. The
// image data's bytes counted on the way.
bool chunksFit(std::span<const unsigned char> bytes, std::uint64_t& imageData) {
    std::size_t at = 8;
    while (bytes.size() - at >= 12) {
        const std::uint32_t length = bigEndian32(bytes.data() + at);
        if (length > bytes.size() - at - 12) return false;
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0) return true;
        if (std::memcmp(bytes.data() + at + 4, "IDAT", 4) == 0) imageData += length;
        at += 12 + std::size_t{length};
    }
    return true;  // ends without IEND: libpng says what is missing
}

// The ancillary chunks the decoding has no use for, skipped unread.
constexpr png_byte unusedChunks[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                    "sBIT\0sCAL\0sPLT\0sRGB\0sTER\0tEXt\0tIME\0zTXt";

bool decodePngInto(PngDecoding& d, const ImageLimits& limits, int side) {
    if (setjmp(png_jmpbuf(d.png)) != 0) return false;
    png_set_read_fn(d.png, &d, pngRead);
    // Our own limits are checked below; libpng's would answer first, in its words.
    png_set_user_limits(d.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, unusedChunks, static_cast<int>(sizeof unusedChunks / 5));
    png_set_chunk_malloc_max(d.png, 1U << 20);
    png_read_info(d.png, d.info);
    const png_uint_32 width = png_get_image_width(d.png, d.info);
    const png_uint_32 height = png_get_image_height(d.png, d.info);
    d.refusal = sizeRefusal(width, height, limits);
    if (!d.refusal.empty()) return false;
    const std::uint64_t dataBytes = std::uint64_t{png_get_rowbytes(d.png, d.info)} * height;
    if (dataBytes > limits.maxPngDataBytes) {
        d.refusal = "the image data unpacks to " + std::to_string(dataBytes >> 20) + " MiB, over " +
                    std::to_string(limits.maxPngDataBytes >> 20) + " MiB";
        return false;
    }
    d.size = cv::Size(static_cast<int>(width), static_cast<int>(height));

    const int type = png_get_color_type(d.png, d.info);
    const int bits = png_get_bit_depth(d.png, d.info) * png_get_channels(d.png, d.info);
    const bool interlaced = png_get_interlace_type(d.png, d.info) != PNG_INTERLACE_NONE;
    d.coding = {.kind = Coding::Kind::png, .width = width, .height = height, .codedBytes = d.codedBytes,
                .dataBytes = dataBytes + height, .interlaced = interlaced};
    if (!d.charge.take(d.coding, side)) return false;
    png_set_expand(d.png);  // palettes, low depths and tRNS to 8-bit RGB(A) or gray
    if (png_get_bit_depth(d.png, d.info) == 16) png_set_scale_16(d.png);
    if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(d.png);
    png_set_bgr(d.png);
    png_read_update_info(d.png, d.info);
    const int channels = png_get_channels(d.png, d.info);
    if (channels != 3 && channels != 4) png_error(d.png, "unexpected channel count");

    // Blocks of by×by pixels averaged as rows arrive, one row of sums at a
    // time; an interlaced image's passes add to every row, so it keeps them all.
    // libpng's pass arithmetic, in its own (int) terms.
    auto passRows = [&](int pass) { return static_cast<png_uint_32>(PNG_PASS_ROWS(static_cast<int>(height), pass)); };
    auto passCols = [&](int pass) { return static_cast<png_uint_32>(PNG_PASS_COLS(static_cast<int>(width), pass)); };
    const unsigned by = side > 0 ? std::max(1U, std::max(width, height) / static_cast<unsigned>(side)) : 1U;
    const unsigned columns = (width + by - 1) / by;
    const int outWidth = static_cast<int>(columns), outHeight = static_cast<int>((height + by - 1) / by);
    d.pixels.create(outHeight, outWidth, CV_8UC3);
    if (by > 1) d.sums.assign(std::size_t{3} * columns * (interlaced ? (height + by - 1) / by : 1U), 0);
    d.row.resize(png_get_rowbytes(d.png, d.info));
    d.bgrRow.resize(std::size_t{3} * width);
    auto emit = [&](int outY, int rowsIn, std::uint32_t* sums) {
        unsigned char* out = d.pixels.ptr(outY);
        for (int x = 0; x < outWidth; ++x) {
            const unsigned colsIn = std::min(by, width - static_cast<unsigned>(x) * by);
            const std::uint32_t count = colsIn * static_cast<unsigned>(rowsIn);
            for (int c = 0; c < 3; ++c, ++sums, ++out) *out = static_cast<unsigned char>((*sums + count / 2) / count);
        }
    };

    const int passes = interlaced ? 7 : 1;
    int lastPass = 0;
    for (int pass = 0; pass < passes; ++pass)
        if (!interlaced || (passRows(pass) > 0 && passCols(pass) > 0)) lastPass = pass;
    for (int pass = 0; pass < passes; ++pass) {
        const png_uint_32 rows = interlaced ? passRows(pass) : height;
        const png_uint_32 cols = interlaced ? passCols(pass) : width;
        if (rows == 0 || cols == 0) continue;
        for (png_uint_32 r = 0; r < rows; ++r) {
            if (r % 16 == 0 && d.charge.overrun()) return false;
            if (pass == lastPass && r + 1 == rows) {
                d.lastRow = true;
                d.dataAllowedAfterLastRow = (std::uint64_t{cols} * static_cast<unsigned>(bits) / 8 + 2) * 9 / 8 + (1U << 16);
            }
            png_read_row(d.png, d.row.data(), nullptr);
            // Transparent parts over white, as a viewer shows them on a page.
            const unsigned char* in = d.row.data();
            unsigned char* bgr = d.bgrRow.data();
            for (png_uint_32 i = 0; i < cols; ++i, in += channels, bgr += 3) {
                const unsigned alpha = channels == 4 ? in[3] : 255U;
                for (int c = 0; c < 3; ++c)
                    bgr[c] = channels == 4 ? static_cast<unsigned char>((in[c] * alpha + 255U * (255U - alpha) + 127U) / 255U)
                                           : in[c];
            }
            const auto y = static_cast<png_uint_32>(interlaced ? PNG_ROW_FROM_PASS_ROW(static_cast<int>(r), pass) : static_cast<int>(r));
            for (png_uint_32 i = 0; i < cols; ++i) {
                const auto x = static_cast<png_uint_32>(interlaced ? PNG_COL_FROM_PASS_COL(static_cast<int>(i), pass) : static_cast<int>(i));
                const unsigned char* pixel = d.bgrRow.data() + std::size_t{3} * i;
                if (by == 1) {
                    std::memcpy(d.pixels.ptr(static_cast<int>(y)) + std::size_t{3} * x, pixel, 3);
                    continue;
                }
                std::uint32_t* sum = d.sums.data() + std::size_t{3} * ((interlaced ? std::size_t{y / by} * columns : 0) + x / by);
                sum[0] += pixel[0];
                sum[1] += pixel[1];
                sum[2] += pixel[2];
            }
            if (by > 1 && !interlaced && ((y + 1) % by == 0 || y + 1 == height)) {
                emit(static_cast<int>(y / by), static_cast<int>(y % by + 1), d.sums.data());
                std::fill(d.sums.begin(), d.sums.end(), 0);
            }
        }
    }
    if (by > 1 && interlaced)
        for (int outY = 0; outY < outHeight; ++outY)
            emit(outY, static_cast<int>(std::min(by, height - static_cast<unsigned>(outY) * by)),
                 d.sums.data() + std::size_t{3} * columns * static_cast<unsigned>(outY));
    // The rows are all in: what follows the image (more text, an inflating
    // tail) is not read.
    return true;
}

Image decodePng(std::span<const unsigned char> bytes, const ImageLimits& limits, int side, Budget* budget) {
    // The header is the first chunk: its size is refused before libpng sets
    // anything up.
    if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
        const std::uint64_t width = bigEndian32(bytes.data() + 16), height = bigEndian32(bytes.data() + 20);
        if (width > 0 && height > 0) {
            std::string tooLarge = sizeRefusal(width, height, limits);
            if (!tooLarge.empty()) return refused(RefusalCode::imageTooLarge, tooLarge);
        }
    }
    PngDecoding d;
    if (!chunksFit(bytes, d.codedBytes))
        return refused(RefusalCode::truncated, "the PNG data is truncated (a chunk runs past the end of the file)");
    d.bytes = bytes;
    d.charge.budget = budget;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, pngFailed, pngWarned);
    if (d.png) d.info = png_create_info_struct(d.png);
    if (!d.png || !d.info) return refused(RefusalCode::outOfMemory, refusedFor(RefusalCode::outOfMemory).message);
    const bool decoded = decodePngInto(d, limits, side);
    if (!d.refusal.empty()) return refused(RefusalCode::imageTooLarge, d.refusal);
    if (!d.charge.refusal.empty()) return refused(RefusalCode::imageTooLarge, d.charge.refusal);
    if (d.inflatesPast) return refused(RefusalCode::corrupt, "corrupt PNG data (the image data inflates past the image)");
    if (d.truncated) return refused(RefusalCode::truncated, "the PNG data is truncated");
    // libpng's words for an allocation that failed, its own or zlib's.
    if (!decoded && (d.message == "Out of memory" || d.message == "Out of Memory" || d.message == "insufficient memory"))
        return refused(RefusalCode::outOfMemory, refusedFor(RefusalCode::outOfMemory).message);
    if (!decoded) return refused(RefusalCode::corrupt, "corrupt PNG data (" + d.message + ")");
    return {d.pixels, std::nullopt, d.size, d.coding};
}

void pngWrite(png_structp png, png_bytep data, std::size_t length) {
    auto& out = *static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + length);
}

void pngFlush(png_structp) {}

struct PngEncoding {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<unsigned char> bytes;
    std::vector<png_bytep> rows;
};

bool encodePngInto(PngEncoding& e, const cv::Mat& image) {
    if (setjmp(png_jmpbuf(e.png)) != 0) return false;
    png_set_write_fn(e.png, &e.bytes, pngWrite, pngFlush);
    const bool gray = image.channels() == 1;
    png_set_IHDR(e.png, e.info, static_cast<png_uint_32>(image.cols), static_cast<png_uint_32>(image.rows), 8,
                 gray ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Pictures to look at: a quick compression is worth more than the last few percent.
    png_set_compression_level(e.png, 3);
    png_write_info(e.png, e.info);
    if (!gray) png_set_bgr(e.png);
    png_write_image(e.png, e.rows.data());
    png_write_end(e.png, nullptr);
    return true;
}

// ---- JPEG out ------------------------------------------------------------

struct JpegEncoding {
    jpeg_compress_struct info{};
    JpegErrors errors{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool encodeJpegInto(JpegEncoding& e, const cv::Mat& image, int quality) {
    if (setjmp(e.errors.jump) != 0) return false;
    jpeg_create_compress(&e.info);
    jpeg_mem_dest(&e.info, &e.buffer, &e.size);
    e.info.image_width = static_cast<JDIMENSION>(image.cols);
    e.info.image_height = static_cast<JDIMENSION>(image.rows);
    const bool gray = image.channels() == 1;
    e.info.input_components = gray ? 1 : 3;
    e.info.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&e.info);
    jpeg_set_quality(&e.info, quality, TRUE);
    jpeg_start_compress(&e.info, TRUE);
    while (e.info.next_scanline < e.info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.ptr(static_cast<int>(e.info.next_scanline)));
        jpeg_write_scanlines(&e.info, &row, 1);
    }
    jpeg_finish_compress(&e.info);
    return true;
}

bool encodable(const cv::Mat& image) {
    return !image.empty() && image.depth() == CV_8U && (image.channels() == 1 || image.channels() == 3);
}

}  // namespace

std::int64_t decodeCost(const Coding& coding, int side) {
    const double pixels = static_cast<double>(coding.width) * coding.height;
    const double coded = static_cast<double>(coding.codedBytes);
    switch (coding.kind) {
    case Coding::Kind::none: return 0;
    case Coding::Kind::jpeg: {
        const double by = jpegReduction(std::max(coding.width, coding.height), side);
        const double perByte = coding.arithmetic ? jpegArithByte : coding.progressive ? jpegProgressiveByte : jpegHuffmanByte;
        const double passes = coding.progressive ? coding.scans : 0;
        const double perPixel = (coding.cmyk ? jpegCmykPixel : jpegPixel) + (coding.turned ? jpegTurnedPixel : 0);
        return static_cast<std::int64_t>(std::ceil(jpegStart + jpegHeaderByte * static_cast<double>(coding.headerBytes) +
                                                   perByte * coded +
                                                   (jpegBlock + jpegScanBlock * passes) * static_cast<double>(coding.blocks) +
                                                   perPixel * pixels / (by * by)));
    }
    case Coding::Kind::png:
        return static_cast<std::int64_t>(std::ceil(pngStart + pngDataByte * static_cast<double>(coding.dataBytes) +
                                                   pngCodedByte * coded +
                                                   (coding.interlaced ? pngInterlacedPixel : pngPixel) * pixels));
    }
    return 0;
}

namespace {

// decodeImage, letting go of the bytes when they are owned and no longer needed.
Image decodeBytes(std::span<const unsigned char> bytes, const ImageLimits& limits, int side, Budget* budget,
                  std::vector<unsigned char>* owned) {
    if (bytes.empty()) return refused(RefusalCode::emptyFile, "the file is empty");
    static constexpr unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return decodeJpeg(bytes, limits, side, budget, owned);
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngSignature, 8) == 0) return decodePng(bytes, limits, side, budget);
    return refused(RefusalCode::notAnImage, "not a JPEG or PNG file");
}

}  // namespace

Image decodeImage(std::span<const unsigned char> bytes, const ImageLimits& limits, int side, Budget* budget) {
    return decodeBytes(bytes, limits, side, budget, nullptr);
}

FileBytes readFile(const std::string& path, const ImageLimits& limits) {
    auto cannot = [](std::string why, RefusalCode refusal = RefusalCode::unreadableFile) {
        return FileBytes{{}, Refused{refusal, "cannot read the file: " + std::move(why)}};
    };
    auto failed = [&](int error) {
        if (error == ENOENT) return cannot("no such file");
        if (error == EACCES) return cannot("permission denied");
        return cannot(std::strerror(error));
    };
    // Looked at before it is opened: opening a FIFO waits for a writer, and
    // opening a device may do something.
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return failed(errno);
    if (S_ISDIR(status.st_mode)) return cannot("it is a folder");
    if (!S_ISREG(status.st_mode)) return cannot("not a regular file");
    // Never waits, should the name have become a FIFO meanwhile.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return failed(errno);
    const std::string tooLarge = "larger than " + std::to_string(limits.maxFileBytes >> 20) + " MiB";
    FileBytes file;
    if (fstat(fd, &status) != 0) {
        file = failed(errno);
    } else if (!S_ISREG(status.st_mode)) {
        file = cannot("not a regular file");
    } else if (static_cast<std::uint64_t>(status.st_size) > limits.maxFileBytes) {
        file = cannot(tooLarge, RefusalCode::fileTooLarge);
    } else {
        // Read to its end, whatever its size said: a file that grows, or one
        // of /proc's, which say 0.
        std::vector<unsigned char>& bytes = file.bytes;
        bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
        std::size_t got = 0;
        while (true) {
            if (got == bytes.size()) {
                if (got > limits.maxFileBytes) break;
                bytes.resize(std::min<std::uint64_t>(limits.maxFileBytes + 1, std::uint64_t{got} * 2 + 4096));
            }
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                file = failed(errno);
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (!file.refused) {
            if (got > limits.maxFileBytes) {
                file = cannot(tooLarge, RefusalCode::fileTooLarge);
            } else {
                bytes.resize(got);
            }
        }
    }
    close(fd);
    return file;
}

Image readImageFile(const std::string& path, const ImageLimits& limits, int side, Budget* budget) {
    FileBytes file = readFile(path, limits);
    if (file.refused) return {cv::Mat(), std::move(file.refused), {}, {}};
    return decodeBytes(file.bytes, limits, side, budget, &file.bytes);
}

std::vector<unsigned char> encodePng(const cv::Mat& image) {
    if (!encodable(image)) return {};
    PngEncoding e;
    e.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (e.png) e.info = png_create_info_struct(e.png);
    if (!e.png || !e.info) {
        png_destroy_write_struct(&e.png, &e.info);
        return {};
    }
    for (int y = 0; y < image.rows; ++y) e.rows.push_back(const_cast<png_bytep>(image.ptr(y)));
    const bool done = encodePngInto(e, image);
    png_destroy_write_struct(&e.png, &e.info);
    return done ? std::move(e.bytes) : std::vector<unsigned char>{};
}

std::vector<unsigned char> encodeJpeg(const cv::Mat& image, int quality) {
    if (!encodable(image)) return {};
    JpegEncoding e;
    e.info.err = jpeg_std_error(&e.errors.manager);
    e.errors.manager.error_exit = jpegFailed;
    e.errors.manager.emit_message = jpegMessage;
    const bool done = encodeJpegInto(e, image, quality);
    jpeg_destroy_compress(&e.info);
    std::vector<unsigned char> bytes;
    if (done && e.buffer) bytes.assign(e.buffer, e.buffer + e.size);
    std::free(e.buffer);
    return bytes;
}

bool writeFile(const std::string& path, std::span<const unsigned char> bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int error = errno;
    if (std::fclose(file) != 0 || !written) {
        if (!written) errno = error;
        return false;
    }
    return true;
}

namespace {

// The aside file being written, for a signal to remove: a fixed buffer, as
// a handler may touch nothing else.
char asideBeingWritten[PATH_MAX];
volatile std::sig_atomic_t asideSet = 0;

extern "C" void removeAsideAndEnd(int signal) {
    if (asideSet) unlink(asideBeingWritten);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void removeAsideFilesOnSignals() {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction action {};
        action.sa_handler = removeAsideAndEnd;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

bool replaceFile(const std::string& path, std::span<const unsigned char> bytes) {
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A hidden name beside it, so that a half-written file is never taken
    // for the picture.
    std::string aside = dir + "." + name.substr(0, 200) + ".XXXXXX";
    // Made and named for the signal handler with the signals held, so that
    // none finds it made but unnamed.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal);
    sigprocmask(SIG_BLOCK, &ending, &before);
    const int fd = mkstemp(aside.data());
    if (fd >= 0 && aside.size() < sizeof asideBeingWritten) {
        std::memcpy(asideBeingWritten, aside.c_str(), aside.size() + 1);
        asideSet = 1;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    if (fd < 0) return false;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // Readable as any new file would be: mkstemp makes it the owner's only.
    const mode_t mask = umask(0);
    umask(mask);
    bool done = written == bytes.size() && fchmod(fd, 0666 & ~mask) == 0 && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && done) {
        done = false;
        error = errno;
    }
    if (done && rename(aside.c_str(), path.c_str()) == 0) {
        asideSet = 0;
        return true;
    }
    if (done) error = errno;
    unlink(aside.c_str());
    asideSet = 0;
    errno = error == 0 ? EIO : error;
    return false;
}

}  // namespace ringcode::photo
