// ringcode photo against files and names made to hurt it, as a hostile or
// careless user would give them: each gets its own record, within the
// memory limit, and neither the records before it nor any input is lost.
#include "photo/decode.h"
#include "tests/photo/command.h"
#include "tests/photo/drawing.h"
#include "tests/photo/files.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <rapidjson/document.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <stop_token>
#include <thread>
#include <vector>

namespace {

using namespace ringcode;
using namespace ringcode::photo;
using namespace ringcode::photo::testing;

// The most a photo may take, whatever the file.
constexpr long memoryLimitKiB = 256 * 1024;

using Measured = velbrin::testing::ProgramRun;

std::string save(const TempDir& dir, const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string path = dir.path + "/" + name;
    EXPECT_TRUE(writeFile(path, bytes)) << path;
    return path;
}

std::vector<unsigned char> bytesOf(const std::string& path) {
    const std::string text = velbrin::testing::slurp(path);
    return {text.begin(), text.end()};
}

const Scene plain{{Band::yellow, Band::violet, Band::red, Band::gold}};
const std::string plainReading = "yellow violet red gold = 4,7 Ком ±5 %, confidence ";

// Sanitizers keep memory of their own: the limit holds for the real program.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool memoryMeasured = false;
#else
constexpr bool memoryMeasured = true;
#endif

// A PNG whose chunk after the header claims 0x7FFFFFFF bytes, with a few.
std::vector<unsigned char> pngWithEndlessChunk(const char* type) {
    std::vector<unsigned char> png = pngStart(64, 64);
    appendChunk(png, type, {'k', 'e', 'y', 0, 0, 'v', 'a', 'l', 'u', 'e'}, 0x7FFFFFFF);
    appendChunk(png, "IDAT", deflatedZeros(64 * (1 + 64 * 3)));
    appendChunk(png, "IEND", {});
    return png;
}

// A good photo and the size its file is made to have, the rest zeros.
std::string withTrailingZeros(const TempDir& dir, const std::vector<unsigned char>& photo, off_t size) {
    const std::string path = save(dir, "padded.jpg", photo);
    EXPECT_EQ(truncate(path.c_str(), size), 0);
    return path;
}

// Every made file answered with its own record and reason, each within the
// memory limit; in one batch, the good photo after them is still read.
TEST(PhotoBadFiles, EachMadeFileRefusedWithinTheLimits) {
    const TempDir dir;
    const cv::Mat small = draw(plain).bgr;
    cv::Mat tiny;
    cv::resize(small, tiny, {160, 120});
    const std::vector<unsigned char> good = encodeJpeg(small, 90);
    const std::vector<unsigned char> progressive = jpegOf(tiny, true);
    std::vector<unsigned char> twelveBits = good, lossless = good;
    twelveBits[jpegFrame(twelveBits) + 4] = 12;
    lossless[jpegFrame(lossless) + 1] = 0xC3;
    std::vector<unsigned char> bomb = pngStart(1000, 1000);
    appendChunk(bomb, "IDAT", deflatedZeros(std::uint64_t{1000} * 3001 + (std::uint64_t{300} << 20)));
    appendChunk(bomb, "IEND", {});
    const std::string fifo = dir.path + "/fifo.jpg";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    struct Row {
        const char* name;
        std::string path;
        const char* reason;
    };
    const std::vector<Row> rows = {
        {"a FIFO", fifo, "not a regular file"},
        {"a file of /proc, whose size says 0", "/proc/self/status", "not a JPEG or PNG file"},
        {"a text chunk claiming 2 GiB", save(dir, "text.png", pngWithEndlessChunk("tEXt")), "runs past the end"},
        {"a compressed text chunk claiming 2 GiB", save(dir, "ztext.png", pngWithEndlessChunk("zTXt")), "runs past the end"},
        {"an international text chunk claiming 2 GiB", save(dir, "itext.png", pngWithEndlessChunk("iTXt")),
         "runs past the end"},
        {"a palette chunk claiming 2 GiB", save(dir, "splt.png", pngWithEndlessChunk("sPLT")), "runs past the end"},
        {"image data inflating 300 MiB past the image", save(dir, "bomb.png", bomb), "inflates past the image"},
        {"a progressive JPEG of a thousand scans", save(dir, "scans.jpg", withScansRepeated(progressive, 1000)),
         "repeats what earlier scans gave"},
        {"a progressive JPEG repeating its last refinement scan to the scan limit",
         save(dir, "refined.jpg", withScansRepeated(progressive, 63 - scanCount(progressive), scanCount(progressive) - 1)),
         "repeats what earlier scans gave"},
        {"a 12-bit JPEG", save(dir, "twelve.jpg", twelveBits), "not supported"},
        {"a lossless JPEG", save(dir, "lossless.jpg", lossless), "not supported"},
        {"a progressive JPEG declaring 100 megapixels", save(dir, "progressive.jpg", withJpegSize(progressive, 10000, 10000)),
         "needs more than 128 MiB"},
        {"a turned CMYK JPEG declaring 100 megapixels",
         save(dir, "cmyk.jpg", withExifOrientation(withJpegSize(jpegOf(tiny, false, true), 10000, 10000), 6)),
         "cannot read the image"},
        {"16-bit RGBA of 30000x3333 pixels, its data 762 MiB", save(dir, "wide.png", filteredRgbaPng(30000, 3333, 16, 4)),
         "unpacks to 762 MiB"},
        {"16-bit RGBA with the most data allowed, Paeth-filtered", save(dir, "paeth.png", filteredRgbaPng(30000, 1398, 16, 4)),
         "decoding it would take about"},
        {"a photo followed by zeros past 64 MiB", withTrailingZeros(dir, good, off_t{65} << 20), "larger than 64 MiB"},
        {"an image 500 times as long as wide", save(dir, "thin.jpg", encodeJpeg(cv::Mat(40, 20000, CV_8UC3, cv::Scalar(90, 90, 90)))),
         "too narrow"},
    };

    // Opening a FIFO would wait for a writer: should it be opened, one comes
    // after a while, so that the test ends either way.
    const std::jthread writer([&](const std::stop_token& stop) {
        for (int i = 0; i < 100 && !stop.stop_requested(); ++i) {
            const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const std::string goodPath = save(dir, "good.jpg", good);
    std::vector<std::string> batch;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Measured run = runPhoto({row.path});
        EXPECT_EQ(run.status, 1);
        const std::vector<std::string> records = lines(run.out);
        ASSERT_EQ(records.size(), 1U) << run.out << run.err;
        EXPECT_EQ(records[0].rfind(row.path + ": cannot tell: ", 0), 0U) << records[0];
        EXPECT_NE(records[0].find(row.reason), std::string::npos) << records[0];
        if (memoryMeasured) {
            EXPECT_LE(run.peakKiB, memoryLimitKiB);
        }
        batch.push_back(row.path);
    }
    batch.push_back(goodPath);
    const Measured all = runPhoto(batch);
    EXPECT_EQ(all.status, 1);
    const std::vector<std::string> records = lines(all.out);
    ASSERT_EQ(records.size(), batch.size()) << all.out;
    EXPECT_EQ(records.back().rfind(goodPath + ": " + plainReading, 0), 0U) << records.back();
}

// A file whose decoding alone would take more than an image's budget, by
// its coding rather than its size, is refused by its code before it is
// decoded, and the photo after it is read.
TEST(PhotoBadFiles, DecodingPastTheBudgetRefusedByItsCode) {
    const TempDir dir;
    cv::Mat noise(1800, 2400, CV_8UC3);
    cv::RNG(4).fill(noise, cv::RNG::UNIFORM, 0, 256);
    JpegCoding arithmetic{.quality = 100, .arithmetic = true, .fullChroma = true};
    struct Row {
        const char* name;
        std::string path;
    };
    std::vector<Row> rows = {{"arithmetic-coded noise, 4 megapixels", save(dir, "arithmetic.jpg", jpegOf(noise, arithmetic))}};
    arithmetic.progressive = true;
    rows.push_back({"the same, progressive", save(dir, "progressive.jpg", jpegOf(noise, arithmetic))});
    const std::string good = save(dir, "good.jpg", encodeJpeg(draw(plain).bgr, 90));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Measured run = runPhoto({"--format", "json", row.path, good});
        EXPECT_EQ(run.status, 1);
        const std::vector<std::string> records = lines(run.out);
        ASSERT_EQ(records.size(), 2U) << run.out << run.err;
        EXPECT_EQ(records[0].rfind("{\"input\":\"" + row.path + "\",", 0), 0U) << records[0];
        EXPECT_NE(records[0].find("\"error\":\"cannot read the image: decoding it would take about "), std::string::npos)
            << records[0];
        EXPECT_NE(records[0].find("\"code\":\"image-too-large\""), std::string::npos) << records[0];
        EXPECT_NE(records[1].find("\"value\""), std::string::npos) << records[1];
        if (memoryMeasured) {
            EXPECT_LE(run.peakKiB, memoryLimitKiB);
        }
    }
}

// Markers a file may hold by the hundred thousand cost only the time to pass
// them: the photo among them is read, and the one after it.
TEST(PhotoBadFiles, EmptyMarkersByTheHundredThousand) {
    const TempDir dir;
    const std::vector<unsigned char> good = encodeJpeg(draw(plain).bgr, 90);
    const std::string marked = save(dir, "marked.jpg", withEmptyApp1Markers(good, 200'000));
    const std::string goodPath = save(dir, "good.jpg", good);
    const Measured run = runPhoto({marked, goodPath});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> records = lines(run.out);
    ASSERT_EQ(records.size(), 2U) << run.out;
    EXPECT_EQ(records[0].rfind(marked + ": " + plainReading, 0), 0U) << records[0];
    EXPECT_EQ(records[1].rfind(goodPath + ": " + plainReading, 0), 0U) << records[1];
    if (memoryMeasured) {
        EXPECT_LE(run.peakKiB, memoryLimitKiB);
    }
}

// Names on standard input, pictures asked for: the memory taken does not
// grow with the number of names.
TEST(PhotoBadFiles, EndlessNamesWithPicturesInBoundedMemory) {
    if (!memoryMeasured) GTEST_SKIP() << "the sanitizers keep memory of their own";
    const TempDir dir;
    // Written to a file line by line: held by the test, the names would count
    // in the peak measured, which a spawned program starts from.
    auto namesRun = [&](int count) {
        const std::string names = dir.path + "/names";
        {
            std::ofstream out(names);
            for (int i = 0; i < count; ++i) out << dir.path << "/missing-" << i << std::string(200, 'x') << ".jpg\n";
        }
        return velbrin::testing::runProgram(
            "/bin/sh", {"-c", "exec \"$0\" photo --annotate \"$1\" - <\"$2\"", RINGCODE_EXE, dir.path + "/pictures", names});
    };
    const Measured few = namesRun(1'000);
    const Measured many = namesRun(200'000);
    EXPECT_EQ(many.status, 1) << many.err;
    EXPECT_EQ(lines(many.out).size(), 200'000U);
    EXPECT_LE(many.peakKiB - few.peakKiB, 16 * 1024);
}

// An allocation that fails is that image's refusal, the standard library's
// or OpenCV's: under a memory limit that a 40 MB file does not fit in, nor a
// small part's photo decoded again at 4000×3000, the photos around them are
// still read.
TEST(PhotoBadFiles, MemoryRunningOutIsOneImagesRecord) {
    const TempDir dir;
    const std::string good = save(dir, "good.jpg", encodeJpeg(draw(plain).bgr, 90));
    const std::string large = withTrailingZeros(dir, encodeJpeg(draw(plain).bgr, 90), off_t{40} << 20);
    Scene far = plain;
    far.size = {4000, 3000};
    far.length = 150;
    const std::string finer = save(dir, "far.png", encodePng(draw(far).bgr));
    auto limited = [&](long limitKiB, const std::vector<std::string>& images) {
        std::vector<std::string> args{"-c", "ulimit -v " + std::to_string(limitKiB) + " && exec \"$0\" \"$@\"",
                                      RINGCODE_EXE, "photo"};
        args.insert(args.end(), images.begin(), images.end());
        return velbrin::testing::runProgram("/bin/sh", args);
    };
    // The least address space the good photo is read in, to a megabyte.
    long low = 16 * 1024, high = 4L * 1024 * 1024;
    if (limited(high, {good}).status != 0) GTEST_SKIP() << "no photo read even with 4 GiB of address space";
    while (high - low > 1024) {
        const long mid = (low + high) / 2;
        (limited(mid, {good}).status == 0 ? high : low) = mid;
    }
    const velbrin::testing::ProgramRun run = limited(high + 16 * 1024, {good, large, finer, good});
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> records = lines(run.out);
    ASSERT_EQ(records.size(), 4U) << run.out << run.err;
    EXPECT_EQ(records[0].rfind(good + ": " + plainReading, 0), 0U) << records[0];
    EXPECT_EQ(records[1], large + ": cannot tell: out of memory");
    EXPECT_EQ(records[2], finer + ": cannot tell: out of memory");
    EXPECT_EQ(records[3].rfind(good + ": " + plainReading, 0), 0U) << records[3];
}

// A name is echoed as the other commands echo a line of theirs: control bytes
// and bytes of no UTF-8 as "\x1B" in text and TSV (a tab too, in TSV), so
// that no name drives the terminal or splits a record; JSON gives the bytes
// of a name that is no UTF-8 in hex beside its text.
TEST(PhotoBadFiles, NamesEscapedAsTheOtherCommandsEchoThem) {
    const TempDir dir;
    struct Row {
        std::string name, text, tsv;
        const char* hex;  // of the name, where it is no UTF-8
    };
    const std::vector<Row> rows = {
        {"a\x1B[31mb.jpg", "a\\x1B[31mb.jpg", "a\\x1B[31mb.jpg", nullptr},
        {"caf\xE9.jpg", "caf\\xE9.jpg", "caf\\xE9.jpg", "636166e92e6a7067"},
        {"\xE2\x82.jpg", "\\xE2\\x82.jpg", "\\xE2\\x82.jpg", "e2822e6a7067"},
        {"bell\a\r.jpg", "bell\\x07\\x0D.jpg", "bell\\x07\\x0D.jpg", nullptr},
        {"tab\tbed.jpg", "tab\tbed.jpg", "tab\\x09bed.jpg", nullptr},
        {"two\nlines.jpg", "two\\x0Alines.jpg", "two\\x0Alines.jpg", nullptr},
        {"caf\u00E9 \u2126.jpg", "caf\u00E9 \u2126.jpg", "caf\u00E9 \u2126.jpg", nullptr},
    };
    std::vector<std::string> paths;
    std::string standardInput;
    for (const Row& row : rows) {
        paths.push_back(dir.path + "/" + row.name);
        if (row.name.find('\n') == std::string::npos) standardInput += paths.back() + "\n";
    }
    // Given as arguments, and through "-" where a name can be one line.
    for (const bool fromInput : {false, true}) {
        SCOPED_TRACE(fromInput ? "through -" : "as arguments");
        auto run = [&](const char* format) {
            return fromInput ? runPhoto({"--format", format, "-"}, standardInput) : [&] {
                std::vector<std::string> args{"--format", format, "--"};
                args.insert(args.end(), paths.begin(), paths.end());
                return runPhoto(args);
            }();
        };
        const std::vector<std::string> text = lines(run("text").out);
        const std::vector<std::string> tsv = lines(run("tsv").out);
        const std::vector<std::string> json = lines(run("json").out);
        std::size_t at = 0;
        for (const Row& row : rows) {
            if (fromInput && row.name.find('\n') != std::string::npos) continue;
            SCOPED_TRACE(row.text);
            ASSERT_LT(at, text.size());
            ASSERT_LT(at, tsv.size());
            ASSERT_LT(at, json.size());
            EXPECT_EQ(text[at], dir.path + "/" + row.text + ": cannot tell: cannot read the file: no such file");
            EXPECT_EQ(tsv[at], dir.path + "/" + row.tsv + "\t\t\t\t\t\tcannot read the file: no such file");
            rapidjson::Document d;
            ASSERT_FALSE(d.Parse<rapidjson::kParseValidateEncodingFlag>(json[at].c_str()).HasParseError()) << json[at];
            EXPECT_TRUE(d.HasMember("counted") && d["counted"].IsFalse()) << json[at];
            if (row.hex) {
                std::string hex;
                for (const char ch : dir.path + "/") {
                    char two[3];
                    std::snprintf(two, sizeof two, "%02x", static_cast<unsigned char>(ch));
                    hex += two;
                }
                ASSERT_TRUE(d.HasMember("input_hex")) << json[at];
                EXPECT_EQ(d["input_hex"].GetString(), hex + row.hex);
            } else {
                EXPECT_EQ(d["input"].GetString(), paths[static_cast<std::size_t>(&row - rows.data())]);
                EXPECT_FALSE(d.HasMember("input_hex")) << json[at];
            }
            ++at;
        }
        EXPECT_EQ(at, text.size());
        EXPECT_EQ(at, tsv.size());
        EXPECT_EQ(at, json.size());
    }
}

// Output that has nowhere to go (a full disk, a closed standard output)
// ends the run at its first failed write, as cat's, and says so once: the
// paths after it are not read, let alone their photos.
TEST(PhotoBadFiles, AFailedWriteEndsTheRun) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    const TempDir dir;
    const std::string names = dir.path + "/names";
    off_t size = 0;
    {
        std::ofstream out(names);
        for (int i = 0; i < 100'000; ++i) out << dir.path << "/missing.jpg\n";
        size = static_cast<off_t>(out.tellp());
    }
    const struct {
        const char* out;
        int error;
    } rows[] = {{"/dev/full", ENOSPC}, {nullptr, EBADF}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.out ? row.out : "closed");
        const velbrin::testing::PartlyRead run = velbrin::testing::runWithOutputGone(RINGCODE_EXE, {"photo", "-"}, names, row.out);
        EXPECT_EQ(run.run.status, 1);
        EXPECT_EQ(run.run.err, "ringcode: cannot write the output: " + std::string(std::strerror(row.error)) + "\n");
        EXPECT_GE(run.readTo, 0);
        EXPECT_LT(run.readTo, size / 10);
    }
}

// A folder --annotate cannot even look at is a usage error, not an abort.
TEST(PhotoBadFiles, AnnotateFolderThatCannotBeLookedAt) {
    const TempDir dir;
    const std::string image = save(dir, "part.jpg", encodeJpeg(draw(plain).bgr, 90));
    const std::string loop = dir.path + "/loop";
    ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
    const std::string locked = dir.path + "/locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0700), 0);
    struct Row {
        const char* name;
        std::string folder;
        std::string says;
    };
    std::vector<Row> rows = {
        {"a name of 300 characters", dir.path + "/" + std::string(300, 'n'), "--annotate: cannot make the folder"},
        {"a loop of links", loop + "/pictures", "--annotate: cannot make the folder"},
        {"no name", "", "--annotate: no folder named"},
    };
    // Whoever may search every folder cannot be kept out of one.
    if (geteuid() != 0) rows.push_back({"a folder that cannot be searched", locked + "/inner/pictures", "--annotate: cannot make the folder"});
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Measured run = runPhoto({"--annotate", row.folder, image});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("ringcode: " + row.says, 0), 0U) << run.err;
    }
    chmod(locked.c_str(), 0700);
}

// A picture that cannot be written is its own exit status: every image was
// still answered, and the message names the picture. An image refused for
// its shape was never looked at and gets no picture.
TEST(PhotoBadFiles, PictureNotWrittenIsItsOwnStatus) {
    const TempDir dir;
    const std::string part = save(dir, "part.jpg", encodeJpeg(draw(plain).bgr, 90));
    const std::string thin = save(dir, "thin.jpg", encodeJpeg(cv::Mat(40, 2000, CV_8UC3, cv::Scalar(90, 90, 90))));
    const std::string pictures = dir.path + "/pictures";
    // A folder where part's picture would go: nothing can be renamed over it.
    ASSERT_TRUE(std::filesystem::create_directories(pictures + "/part.png"));
    const Measured run = runPhoto({"--annotate", pictures, part, thin});
    EXPECT_EQ(run.status, 3) << run.err;
    const std::vector<std::string> records = lines(run.out);
    ASSERT_EQ(records.size(), 2U) << run.out;
    EXPECT_EQ(records[0].rfind(part + ": " + plainReading, 0), 0U) << records[0];
    EXPECT_NE(records[1].find("too narrow"), std::string::npos) << records[1];
    EXPECT_EQ(run.err.rfind("ringcode: cannot write " + pictures + "/part.png: ", 0), 0U) << run.err;
    EXPECT_FALSE(std::filesystem::exists(pictures + "/thin.png"));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(pictures)) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"part.png"});  // no file aside left behind
}

// A picture replaces its name whole: an input that the name was a hard or
// a symbolic link to stays as it was, and nothing half-written is left.
TEST(PhotoBadFiles, PicturesNeverChangeAnInputThroughALink) {
    const TempDir dir;
    const std::string in = dir.path + "/in", out = dir.path + "/out";
    ASSERT_EQ(mkdir(in.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(out.c_str(), 0700), 0);
    const std::string photoPath = save(dir, "in/photo.png", encodePng(draw(plain).bgr));
    const std::string hard = save(dir, "in/hard.jpg", encodeJpeg(draw(plain).bgr, 90));
    const std::string soft = save(dir, "in/soft.jpg", encodeJpeg(draw(plain).bgr, 90));
    const std::string other = save(dir, "other.png", encodePng(cv::Mat(64, 64, CV_8UC3, cv::Scalar(1, 2, 3))));
    ASSERT_EQ(link(photoPath.c_str(), (out + "/hard.png").c_str()), 0);
    ASSERT_EQ(symlink(other.c_str(), (out + "/soft.png").c_str()), 0);
    const std::vector<unsigned char> photoBytes = bytesOf(photoPath), otherBytes = bytesOf(other);

    const Measured run = runPhoto({"--annotate", out, photoPath, hard, soft});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(bytesOf(photoPath), photoBytes);
    EXPECT_EQ(bytesOf(other), otherBytes);
    for (const char* name : {"/hard.png", "/soft.png", "/photo.png"}) {
        SCOPED_TRACE(name);
        struct stat status {};
        ASSERT_EQ(lstat((out + name).c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_nlink, 1U);
        EXPECT_EQ(why(readImageFile(out + name)), "");
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(out)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"hard.png", "photo.png", "soft.png"}));
}

// A name is one field of one record, whatever it holds; a line that cannot
// be a path is refused by its number; a name that looks like an option is
// told how to be given.
TEST(PhotoBadFiles, NamesStayOneFieldOfOneRecord) {
    const TempDir dir;
    const std::string good = save(dir, "good.jpg", encodeJpeg(draw(plain).bgr, 90));
    const std::string odd = save(dir, "tab\there\nnew line.jpg", encodeJpeg(draw(plain).bgr, 90));
    const std::string flat = "tab\\x09here\\x0Anew line.jpg";

    const Measured tsv = runPhoto({"--format", "tsv", odd, good});
    const std::vector<std::string> records = lines(tsv.out);
    ASSERT_EQ(records.size(), 2U) << tsv.out;
    std::vector<std::string> fields;
    std::istringstream in(records[0]);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 6U) << records[0];  // the seventh, the error, is empty
    EXPECT_EQ(fields[0], dir.path + "/" + flat);
    EXPECT_EQ(fields[3], "4700");
    const Measured text = runPhoto({odd});
    EXPECT_EQ(lines(text.out).size(), 1U) << text.out;
    EXPECT_EQ(text.out.rfind(dir.path + "/tab\there\\x0Anew line.jpg: " + plainReading, 0), 0U) << text.out;

    const Measured nul = runPhoto({"-"}, good + std::string(1, '\0') + "x.jpg\n" + good + "\n");
    const std::vector<std::string> answers = lines(nul.out);
    ASSERT_EQ(answers.size(), 2U) << nul.out;
    EXPECT_EQ(answers[0], ": cannot tell: line 1 holds a NUL byte, which no path can");
    EXPECT_EQ(answers[1].rfind(good + ": " + plainReading, 0), 0U) << answers[1];
    EXPECT_EQ(nul.status, 1);

    const Measured dash = runPhoto({"-leading.jpg"});
    EXPECT_EQ(dash.status, 2);
    EXPECT_EQ(dash.err.rfind("ringcode: unknown option '-leading.jpg'; a file whose name begins with '-' goes after "
                             "'--': ringcode photo -- -leading.jpg\n",
                             0),
              0U)
        << dash.err;
}

// With -, each path is answered as soon as its line is in, before the next
// is sent; a picture is checked against every input named so far.
TEST(PhotoBadFiles, StandardInputAnsweredLineByLine) {
    const TempDir dir;
    const std::string good = save(dir, "good.jpg", encodeJpeg(draw(plain).bgr, 90));
    const std::string png = save(dir, "same.png", encodePng(draw(plain).bgr));
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::vector<std::string> storage{RINGCODE_EXE, "photo", "--annotate", dir.path, "-"};
    std::vector<char*> argv;
    for (std::string& arg : storage) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, RINGCODE_EXE, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);

    // The next line of the answer, or what came within a minute.
    std::string pending;
    auto answer = [&] {
        for (int waited = 0; pending.find('\n') == std::string::npos && waited < 600; ++waited) {
            pollfd ready{fromChild[0], POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(fromChild[0], buffer, sizeof buffer);
            if (n <= 0) break;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
        const std::size_t end = pending.find('\n');
        std::string line = pending.substr(0, end);
        pending.erase(0, end == std::string::npos ? pending.size() : end + 1);
        return line;
    };
    auto send = [&](const std::string& line) {
        const std::string text = line + "\n";
        EXPECT_EQ(write(toChild[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };
    send(good);
    EXPECT_EQ(answer().rfind(good + ": " + plainReading, 0), 0U);
    // Its picture would be the input itself.
    send(png);
    EXPECT_EQ(answer(), png + ": cannot tell: --annotate: the picture of '" + png + "' would overwrite the input '" + png + "'");
    send(good);
    EXPECT_EQ(answer().rfind(good + ": " + plainReading, 0), 0U);
    close(toChild[1]);
    int wait = 0;
    ASSERT_EQ(waitpid(pid, &wait, 0), pid);
    close(fromChild[0]);
    EXPECT_TRUE(WIFEXITED(wait) && WEXITSTATUS(wait) == 1);
    EXPECT_EQ(why(readImageFile(dir.path + "/good.png")), "");
}

}  // namespace
