// Files for the photo tests: a scratch folder, and JPEG and PNG bytes edited
// as the formats lay them out (a header's size, an EXIF orientation).
#pragma once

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
    std::vector<unsigned char> out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), app1.begin(), app1.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

}  // namespace ringcode::photo::testing
