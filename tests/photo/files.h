// Files for the photo tests: a scratch folder, and JPEG and PNG bytes edited
// as the formats lay them out (a header's size, an EXIF orientation).
#pragma once

#include <opencv2/core.hpp>
// libjpeg's headers need stdio's FILE declared first.
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace ringcode::photo::testing {

// Why an image or a file was refused, or empty.
template <class Refusable>
std::string why(const Refusable& r) {
    return r.refused ? r.refused->message : std::string();
}

struct TempDir {
    std::string path;
    TempDir() {
        char name[] = "/tmp/ringcode-photo-XXXXXX";
        if (mkdtemp(name)) path = name;
    }
    ~TempDir() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

inline void putBigEndian(std::vector<unsigned char>& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * (size - 1 - i)));
}

// Where a JPEG's frame header (SOF0 to SOF3: FF C0 to FF C3, then length,
// precision, height, width) begins; 0 when there is none.
inline std::size_t jpegFrame(const std::vector<unsigned char>& jpeg) {
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC3) return i;
    return 0;
}

// The JPEG with its frame header declaring another size.
inline std::vector<unsigned char> withJpegSize(std::vector<unsigned char> jpeg, std::uint32_t width,
                                               std::uint32_t height) {
    if (const std::size_t i = jpegFrame(jpeg); i != 0) {
        putBigEndian(jpeg, i + 5, height, 2);
        putBigEndian(jpeg, i + 7, width, 2);
    }
    return jpeg;
}

// The PNG with its IHDR (the first chunk, at byte 8) declaring another size,
// its checksum made good again.
inline std::vector<unsigned char> withPngSize(std::vector<unsigned char> png, std::uint32_t width,
                                              std::uint32_t height) {
    putBigEndian(png, 16, width, 4);
    putBigEndian(png, 20, height, 4);
    const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + 12, 17);  // "IHDR" and its 13 bytes
    putBigEndian(png, 29, static_cast<std::uint32_t>(crc), 4);
    return png;
}

// The JPEG with an EXIF block (APP1) right after its start, holding one
// field: the orientation (tag 0x0112, a SHORT), little-endian TIFF.
inline std::vector<unsigned char> withExifOrientation(const std::vector<unsigned char>& jpeg, int orientation) {
    const std::vector<unsigned char> tiff = {
        'I', 'I', 42, 0, 8, 0, 0, 0,                                              // header, IFD at 8
        1, 0,                                                                     // one entry
        0x12, 0x01, 3, 0, 1, 0, 0, 0, static_cast<unsigned char>(orientation), 0, 0, 0,  // orientation
        0, 0, 0, 0};                                                              // no next IFD
    std::vector<unsigned char> app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    putBigEndian(app1, 2, static_cast<std::uint32_t>(app1.size() - 2), 2);
    std::vector<unsigned char> out = jpeg;
    out.insert(out.begin() + 2, app1.begin(), app1.end());
    return out;
}

// How libjpeg is asked to write a JPEG: progressive (its own ten scans) or
// not, CMYK (inks straight from B, G, R and their mean, with Adobe's marker)
// or YCbCr, arithmetic-coded or Huffman, chroma at full size or halved.
struct JpegCoding {
    bool progressive = false;
    bool cmyk = false;
    int quality = 90;
    bool arithmetic = false;
    bool fullChroma = false;
};

inline std::vector<unsigned char> jpegOf(const cv::Mat& bgr, const JpegCoding& coding) {
    const bool progressive = coding.progressive, cmyk = coding.cmyk;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(bgr.cols);
    info.image_height = static_cast<JDIMENSION>(bgr.rows);
    info.input_components = cmyk ? 4 : 3;
    info.in_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, coding.quality, TRUE);
    if (coding.fullChroma)
        for (int c = 0; c < info.num_components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    info.arith_code = coding.arithmetic ? TRUE : FALSE;
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(bgr.cols) * 4);
    while (info.next_scanline < info.image_height) {
        const unsigned char* in = bgr.ptr(static_cast<int>(info.next_scanline));
        JSAMPROW out = row.data();
        if (cmyk) {
            for (int x = 0; x < bgr.cols; ++x) {
                unsigned char* ink = row.data() + 4 * x;
                ink[0] = in[3 * x + 2];
                ink[1] = in[3 * x + 1];
                ink[2] = in[3 * x];
                ink[3] = static_cast<unsigned char>((in[3 * x] + in[3 * x + 1] + in[3 * x + 2]) / 3);
            }
        } else {
            out = const_cast<JSAMPROW>(in);
        }
        jpeg_write_scanlines(&info, &out, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<unsigned char> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

inline std::vector<unsigned char> jpegOf(const cv::Mat& bgr, bool progressive, bool cmyk = false) {
    return jpegOf(bgr, JpegCoding{.progressive = progressive, .cmyk = cmyk});
}

// The JPEG with its first scan (its SOS segment and the entropy-coded data
// up to the next marker) written again `extra` more times.
inline std::vector<unsigned char> withScansRepeated(const std::vector<unsigned char>& jpeg, std::size_t extra,
                                                    std::size_t scan = 0) {
    std::size_t from = 0;
    for (std::size_t i = 2, seen = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA && seen++ == scan) {
            from = i;
            break;
        }
    std::size_t to = from + 2;
    while (to + 1 < jpeg.size() &&
           !(jpeg[to] == 0xFF && jpeg[to + 1] != 0 && !(jpeg[to + 1] >= 0xD0 && jpeg[to + 1] <= 0xD7)))
        ++to;
    std::vector<unsigned char> out(jpeg.begin(), jpeg.begin() + static_cast<long>(to));
    for (std::size_t n = 0; n < extra; ++n) out.insert(out.end(), jpeg.begin() + static_cast<long>(from), jpeg.begin() + static_cast<long>(to));
    out.insert(out.end(), jpeg.begin() + static_cast<long>(to), jpeg.end());
    return out;
}

// The number of scans (SOS markers) in a JPEG.
inline std::size_t scanCount(const std::vector<unsigned char>& jpeg) {
    std::size_t count = 0;
    for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) count += jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA;
    return count;
}

// A JPEG with this many empty APP1 markers after its start.
inline std::vector<unsigned char> withEmptyApp1Markers(const std::vector<unsigned char>& jpeg, std::size_t count) {
    std::vector<unsigned char> out(jpeg.begin(), jpeg.begin() + 2);
    for (std::size_t n = 0; n < count; ++n) out.insert(out.end(), {0xFF, 0xE1, 0x00, 0x02});
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// A PNG put together chunk by chunk, as a damaged or hostile one can be.
inline void appendChunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data,
                        std::uint32_t declaredLength) {
    const std::size_t at = png.size();
    png.resize(at + 8);
    putBigEndian(png, at, declaredLength, 4);
    png.insert(png.end(), data.begin(), data.end());
    std::memcpy(png.data() + at + 4, type, 4);
    const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + at + 4, static_cast<uInt>(4 + data.size()));
    png.resize(png.size() + 4);
    putBigEndian(png, png.size() - 4, static_cast<std::uint32_t>(crc), 4);
}

inline void appendChunk(std::vector<unsigned char>& png, const char* type, const std::vector<unsigned char>& data) {
    appendChunk(png, type, data, static_cast<std::uint32_t>(data.size()));
}

// 8-bit RGB of the given size: its signature and header, then `idat` as its
// image data and an end.
inline std::vector<unsigned char> pngStart(std::uint32_t width, std::uint32_t height) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header(13, 0);
    putBigEndian(header, 0, width, 4);
    putBigEndian(header, 4, height, 4);
    header[8] = 8;  // bits
    header[9] = 2;  // RGB
    appendChunk(png, "IHDR", header);
    return png;
}

// Bytes as a raw deflate stream, flushed (a whole block, nothing referred
// to before it) or finished.
inline std::vector<unsigned char> rawDeflated(const std::vector<unsigned char>& bytes, int flush) {
    z_stream z{};
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 64);
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

inline std::vector<unsigned char> rawDeflatedZeros(std::size_t size, int flush) {
    return rawDeflated(std::vector<unsigned char>(size, 0), flush);
}

// PNG image data of rows that are each a filter byte and zeros, as a zlib
// stream: one flushed row said again, so that large images cost little.
inline std::vector<unsigned char> deflatedRows(unsigned char filter, std::size_t rowBytes, std::size_t rows) {
    std::vector<unsigned char> row(rowBytes + 1, 0);
    row[0] = filter;
    const std::vector<unsigned char> block = rawDeflated(row, Z_FULL_FLUSH);
    std::vector<unsigned char> out = {0x78, 0xDA};
    uLong adler = adler32(0, nullptr, 0);
    for (std::size_t n = 0; n < rows; ++n) {
        out.insert(out.end(), block.begin(), block.end());
        adler = adler32(adler, row.data(), static_cast<uInt>(row.size()));
    }
    const std::vector<unsigned char> end = rawDeflated({}, Z_FINISH);
    out.insert(out.end(), end.begin(), end.end());
    out.resize(out.size() + 4);
    putBigEndian(out, out.size() - 4, static_cast<std::uint32_t>(adler), 4);
    return out;
}

// `size` zero bytes as a zlib stream: rows of zeros (filter byte and pixels
// alike) and, past the image, as many more as a bomb wants. Made from one
// flushed megabyte said again, so that gigabytes cost nothing to make.
inline std::vector<unsigned char> deflatedZeros(std::uint64_t size) {
    constexpr std::size_t piece = 1 << 20;
    const std::vector<unsigned char> megabyte = rawDeflatedZeros(piece, Z_FULL_FLUSH);
    std::vector<unsigned char> out = {0x78, 0xDA};
    for (std::uint64_t n = 0; n < size / piece; ++n) out.insert(out.end(), megabyte.begin(), megabyte.end());
    const std::vector<unsigned char> rest = rawDeflatedZeros(static_cast<std::size_t>(size % piece), Z_FINISH);
    out.insert(out.end(), rest.begin(), rest.end());
    // Adler-32 of zeros: the sum stays 1, the sum of sums counts the bytes.
    const std::uint32_t adler = static_cast<std::uint32_t>(size % 65521) << 16U | 1U;
    out.resize(out.size() + 4);
    putBigEndian(out, out.size() - 4, adler, 4);
    return out;
}

// RGBA of 8 or 16 bits, every sample zero and every row given this filter
// (4, Paeth, costs most to undo): the most work a few bytes give.
inline std::vector<unsigned char> filteredRgbaPng(std::uint32_t width, std::uint32_t height, int bits,
                                                  unsigned char filter) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header(13, 0);
    putBigEndian(header, 0, width, 4);
    putBigEndian(header, 4, height, 4);
    header[8] = static_cast<unsigned char>(bits);
    header[9] = 6;  // RGBA
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", deflatedRows(filter, std::size_t{width} * 4 * static_cast<unsigned>(bits) / 8, height));
    appendChunk(png, "IEND", {});
    return png;
}

inline void appendBytes(png_structp png, png_bytep data, std::size_t length);

// Samples as they are (8 or 16 bits, 3 or 4 channels, BGR(A)) as a PNG, every
// row given one filter (PNG_FILTER_PAETH and the like), quickly compressed.
inline std::vector<unsigned char> pngOfSamples(const cv::Mat& samples, int filter, bool interlaced = false) {
    std::vector<unsigned char> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, appendBytes, nullptr);
    const int bits = samples.depth() == CV_16U ? 16 : 8;
    png_set_IHDR(png, info, static_cast<png_uint_32>(samples.cols), static_cast<png_uint_32>(samples.rows), bits,
                 samples.channels() == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, 0, filter);
    png_write_info(png, info);
    png_set_bgr(png);
    if (bits == 16) png_set_swap(png);  // the samples are little-endian in memory
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < samples.rows; ++y) png_write_row(png, samples.ptr(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// A PNG written by libpng from rows of samples as the colour type lays them
// out, 8 or 16 bits each (16 bits big-endian), with an optional palette and
// transparency; empty when libpng refuses it.
struct PngForm {
    const char* name;
    int colourType;
    int bitDepth;
    int width;
    std::vector<std::vector<unsigned>> rows;  // samples
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    bool interlaced = false;
    std::vector<cv::Vec3b> expected;  // BGR, row by row
};

inline void appendBytes(png_structp png, png_bytep data, std::size_t length) {
    auto& out = *static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out.insert(out.end(), data, data + length);
}

inline std::vector<unsigned char> pngOf(const PngForm& form) {
    std::vector<unsigned char> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, appendBytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(form.width), static_cast<png_uint_32>(form.rows.size()),
                 form.bitDepth, form.colourType, form.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!form.palette.empty())
        png_set_PLTE(png, info, form.palette.data(), static_cast<int>(form.palette.size()));
    if (!form.paletteAlpha.empty())
        png_set_tRNS(png, info, form.paletteAlpha.data(), static_cast<int>(form.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    if (form.interlaced) png_set_interlace_handling(png);
    std::vector<std::vector<png_byte>> packed;
    for (const std::vector<unsigned>& samples : form.rows) {
        std::vector<png_byte> row;
        for (const unsigned sample : samples) {
            if (form.bitDepth == 16) row.push_back(static_cast<png_byte>(sample >> 8U));
            row.push_back(static_cast<png_byte>(sample & 0xFFU));
        }
        packed.push_back(row);
    }
    std::vector<png_bytep> pointers;
    for (auto& row : packed) pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

}  // namespace ringcode::photo::testing
