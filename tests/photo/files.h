// Files for the photo tests: a scratch folder, and JPEG and PNG bytes edited
// as the formats lay them out (a header's size, an EXIF orientation).
#pragma once

#include <opencv2/core.hpp>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace ringcode::photo::testing {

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

// The JPEG with its frame header (SOF0, FF C0: length, precision, height,
// width) declaring another size.
inline std::vector<unsigned char> withJpegSize(std::vector<unsigned char> jpeg, std::uint32_t width,
                                               std::uint32_t height) {
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            putBigEndian(jpeg, i + 5, height, 2);
            putBigEndian(jpeg, i + 7, width, 2);
            break;
        }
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
