#include "photo/decode.h"

#include <opencv2/core.hpp>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// libjpeg's headers need stdio's FILE declared first.
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

namespace ringcode::photo {

namespace {

Image refused(std::string reason) { return {cv::Mat(), "cannot read the image: " + std::move(reason)}; }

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

// ---- JPEG ----------------------------------------------------------------

struct JpegErrors {
    jpeg_error_mgr manager;  // first, so that libjpeg's pointer is ours
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
    bool corrupt;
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
    } else if (code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE || code == JWRN_MUST_RESYNC ||
               code == JWRN_NOT_SEQUENTIAL) {
        if (!errors.corrupt) (*info->err->format_message)(info, errors.message);
        errors.corrupt = true;
    }
}

// The EXIF orientation (1 to 8) in an APP1 marker, 1 when there is none.
int exifOrientation(const jpeg_saved_marker_ptr markers) {
    for (jpeg_saved_marker_ptr m = markers; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 14 || std::memcmp(m->data, "Exif\0\0", 6) != 0)
            continue;
        const unsigned char* tiff = m->data + 6;
        const std::size_t size = m->data_length - 6;
        const bool little = tiff[0] == 'I' && tiff[1] == 'I';
        if (!little && !(tiff[0] == 'M' && tiff[1] == 'M')) continue;
        auto u16 = [&](std::size_t at) -> unsigned {
            return little ? unsigned{tiff[at]} | unsigned{tiff[at + 1]} << 8U
                          : unsigned{tiff[at]} << 8U | unsigned{tiff[at + 1]};
        };
        auto u32 = [&](std::size_t at) -> std::size_t {
            return little ? std::size_t{u16(at)} | std::size_t{u16(at + 2)} << 16U
                          : std::size_t{u16(at)} << 16U | std::size_t{u16(at + 2)};
        };
        const std::size_t ifd = u32(4);
        if (ifd > size || size - ifd < 2) continue;
        const std::size_t entries = u16(ifd);
        for (std::size_t i = 0; i < entries; ++i) {
            const std::size_t at = ifd + 2 + 12 * i;
            if (at > size || size - at < 12) break;
            if (u16(at) != 0x0112) continue;
            const unsigned value = u16(at + 8);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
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

struct JpegDecoding {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    cv::Mat pixels;
    cv::Mat cmyk;
    std::string refusal;
    int orientation = 1;
};

// Everything libjpeg may jump out of happens here, on state that lives in
// the caller's frame, so that no object with a destructor is skipped.
bool decodeJpegInto(JpegDecoding& d, std::span<const unsigned char> bytes, const ImageLimits& limits) {
    if (setjmp(d.errors.jump) != 0) return false;
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&d.info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&d.info, TRUE);
    d.refusal = sizeRefusal(d.info.image_width, d.info.image_height, limits);
    if (!d.refusal.empty()) return false;
    d.orientation = exifOrientation(d.info.marker_list);

    const bool cmyk = d.info.jpeg_color_space == JCS_CMYK || d.info.jpeg_color_space == JCS_YCCK;
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(&d.info);
    cv::Mat& target = cmyk ? d.cmyk : d.pixels;
    target.create(static_cast<int>(d.info.output_height), static_cast<int>(d.info.output_width),
                  cmyk ? CV_8UC4 : CV_8UC3);
    while (d.info.output_scanline < d.info.output_height) {
        JSAMPROW row = target.ptr(static_cast<int>(d.info.output_scanline));
        jpeg_read_scanlines(&d.info, &row, 1);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

Image decodeJpeg(std::span<const unsigned char> bytes, const ImageLimits& limits) {
    JpegDecoding d;
    d.info.err = jpeg_std_error(&d.errors.manager);
    d.errors.manager.error_exit = jpegFailed;
    d.errors.manager.emit_message = jpegMessage;
    const bool decoded = decodeJpegInto(d, bytes, limits);
    jpeg_destroy_decompress(&d.info);
    if (!d.refusal.empty()) return refused(d.refusal);
    if (d.errors.truncated) return refused("the JPEG data is truncated");
    if (!decoded) return refused("corrupt JPEG data (" + std::string(d.errors.message) + ")");
    if (d.errors.corrupt) return refused("corrupt JPEG data (" + std::string(d.errors.message) + ")");

    if (!d.cmyk.empty()) {
        // Adobe's CMYK JPEGs store the inks inverted; others as they are.
        const bool inverted = d.info.saw_Adobe_marker != 0;
        d.pixels.create(d.cmyk.rows, d.cmyk.cols, CV_8UC3);
        for (int y = 0; y < d.cmyk.rows; ++y) {
            const unsigned char* in = d.cmyk.ptr(y);
            unsigned char* out = d.pixels.ptr(y);
            for (int x = 0; x < d.cmyk.cols; ++x, in += 4, out += 3) {
                const unsigned k = inverted ? in[3] : 255U - in[3];
                for (int c = 0; c < 3; ++c) {
                    const unsigned ink = inverted ? in[2 - c] : 255U - in[2 - c];
                    out[c] = static_cast<unsigned char>(ink * k / 255U);
                }
            }
        }
    }
    return {upright(d.pixels, d.orientation), {}};
}

// ---- PNG -----------------------------------------------------------------

struct PngDecoding {
    std::span<const unsigned char> bytes;
    std::size_t at = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    cv::Mat pixels;
    std::vector<png_bytep> rows;
    std::string message;
    std::string refusal;
    bool truncated = false;
};

PngDecoding& decodingOf(png_structp png) { return *static_cast<PngDecoding*>(png_get_error_ptr(png)); }

[[noreturn]] void pngFailed(png_structp png, png_const_charp message) {
    PngDecoding& d = decodingOf(png);
    if (d.message.empty()) d.message = message;
    png_longjmp(png, 1);
}

void pngWarned(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep data, std::size_t length) {
    PngDecoding& d = *static_cast<PngDecoding*>(png_get_io_ptr(png));
    if (d.bytes.size() - d.at < length) {
        d.truncated = true;
        png_error(png, "truncated");
    }
    std::memcpy(data, d.bytes.data() + d.at, length);
    d.at += length;
}

bool decodePngInto(PngDecoding& d, const ImageLimits& limits) {
    if (setjmp(png_jmpbuf(d.png)) != 0) return false;
    png_set_read_fn(d.png, &d, pngRead);
    // Our own limits are checked below; libpng's would answer first, in its words.
    png_set_user_limits(d.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_read_info(d.png, d.info);
    const png_uint_32 width = png_get_image_width(d.png, d.info);
    const png_uint_32 height = png_get_image_height(d.png, d.info);
    d.refusal = sizeRefusal(width, height, limits);
    if (!d.refusal.empty()) return false;

    const int type = png_get_color_type(d.png, d.info);
    png_set_expand(d.png);  // palettes, low depths and tRNS to 8-bit RGB(A) or gray
    if (png_get_bit_depth(d.png, d.info) == 16) png_set_scale_16(d.png);
    if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(d.png);
    png_set_bgr(d.png);
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    const int channels = png_get_channels(d.png, d.info);
    if (channels != 3 && channels != 4) png_error(d.png, "unexpected channel count");

    d.pixels.create(static_cast<int>(height), static_cast<int>(width), CV_8UC(channels));
    d.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) d.rows[y] = d.pixels.ptr(static_cast<int>(y));
    png_read_image(d.png, d.rows.data());
    png_read_end(d.png, nullptr);
    return true;
}

Image decodePng(std::span<const unsigned char> bytes, const ImageLimits& limits) {
    // The header is the first chunk: its size is refused before libpng sets
    // anything up.
    if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
        auto u32 = [&](std::size_t at) {
            return std::uint64_t{bytes[at]} << 24U | std::uint64_t{bytes[at + 1]} << 16U |
                   std::uint64_t{bytes[at + 2]} << 8U | std::uint64_t{bytes[at + 3]};
        };
        const std::uint64_t width = u32(16), height = u32(20);
        if (width > 0 && height > 0) {
            std::string tooLarge = sizeRefusal(width, height, limits);
            if (!tooLarge.empty()) return refused(tooLarge);
        }
    }
    PngDecoding d;
    d.bytes = bytes;
    d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, pngFailed, pngWarned);
    if (d.png) d.info = png_create_info_struct(d.png);
    if (!d.png || !d.info) {
        png_destroy_read_struct(&d.png, &d.info, nullptr);
        return refused("out of memory");
    }
    const bool decoded = decodePngInto(d, limits);
    png_destroy_read_struct(&d.png, &d.info, nullptr);
    if (!d.refusal.empty()) return refused(d.refusal);
    if (d.truncated) return refused("the PNG data is truncated");
    if (!decoded) return refused("corrupt PNG data (" + d.message + ")");
    if (d.pixels.channels() == 3) return {d.pixels, {}};

    // Transparent parts over white, as a viewer shows them on a page.
    cv::Mat bgr(d.pixels.rows, d.pixels.cols, CV_8UC3);
    for (int y = 0; y < bgr.rows; ++y) {
        const unsigned char* in = d.pixels.ptr(y);
        unsigned char* out = bgr.ptr(y);
        for (int x = 0; x < bgr.cols; ++x, in += 4, out += 3) {
            const unsigned alpha = in[3];
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<unsigned char>((in[c] * alpha + 255U * (255U - alpha) + 127U) / 255U);
        }
    }
    return {bgr, {}};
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

Image decodeImage(std::span<const unsigned char> bytes, const ImageLimits& limits) {
    if (bytes.empty()) return refused("the file is empty");
    static constexpr unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return decodeJpeg(bytes, limits);
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngSignature, 8) == 0) return decodePng(bytes, limits);
    return refused("not a JPEG or PNG file");
}

Image readImageFile(const std::string& path, const ImageLimits& limits) {
    auto cannot = [](std::string why) { return Image{cv::Mat(), "cannot read the file: " + std::move(why)}; };
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) return cannot("no such file");
        if (error == EACCES) return cannot("permission denied");
        return cannot(std::strerror(error));
    }
    std::vector<unsigned char> bytes;
    struct stat status {};
    std::string why;
    if (fstat(fd, &status) != 0) {
        why = std::strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        why = "it is a folder";
    } else if (!S_ISREG(status.st_mode)) {
        why = "not a regular file";
    } else {
        // A JPEG or PNG of the largest image allowed is far smaller than this.
        constexpr off_t largest = off_t{1} << 30;
        if (status.st_size > largest) {
            why = "larger than 1 GiB";
        } else {
            bytes.resize(static_cast<std::size_t>(status.st_size));
            std::size_t got = 0;
            while (got < bytes.size()) {
                const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    why = std::strerror(errno);
                    break;
                }
                if (n == 0) break;
                got += static_cast<std::size_t>(n);
            }
            bytes.resize(got);
        }
    }
    close(fd);
    if (!why.empty()) return cannot(why);
    return decodeImage(bytes, limits);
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

}  // namespace ringcode::photo
