// ringcode photo run as a user runs it, on photos the tests draw: resistors
// with known rings turned, lit and spoiled as real photos are, pictures with
// no resistor, and files that are no image at all.
#include "photo/decode.h"
#include "tests/photo/command.h"
#include "tests/photo/drawing.h"
#include "tests/photo/files.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <rapidjson/document.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ringcode;
using namespace ringcode::photo;
using namespace ringcode::photo::testing;

using Outcome = velbrin::testing::ProgramRun;

// The format follows the name: a name ending in ".png" is written with encodePng, any other with
// encodeJpeg at quality 92. A failed write is only an EXPECT failure, so the path is still
// returned and the run under test will then find no such file.
std::string save(const TempDir& dir, const std::string& name, const cv::Mat& bgr) {
    const std::string path = dir.path + "/" + name;
    const bool png = name.ends_with(".png");
    EXPECT_TRUE(writeFile(path, png ? encodePng(bgr) : encodeJpeg(bgr, 92))) << path;
    return path;
}

// Writes the bytes exactly as given, which is how the tests make broken files; an empty vector
// gives a zero-byte file, as "empty.png" below needs.
std::string save(const TempDir& dir, const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string path = dir.path + "/" + name;
    EXPECT_TRUE(writeFile(path, bytes)) << path;
    return path;
}

// Joins the band names with single spaces, adding the separator only once text is non-empty, so
// there is no leading space: {yellow, violet, red, gold} gives "yellow violet red gold", and no
// rings give "".
std::string words(const std::vector<Band>& rings) {
    std::string text;
    for (const Band band : rings) text += (text.empty() ? "" : " ") + std::string(bandName(band));
    return text;
}

// Only the rings are given, so every other field keeps the Scene default: level, 800 by 600, a
// body 360 pixels long, neutral light, sharp and without glare. Several tests below expect these
// rings to read as the 4,7 kilo-ohm, 5 % value.
const Scene plain{{Band::yellow, Band::violet, Band::red, Band::gold}};

// "IMAGE: RINGS = VALUE, confidence C" with C in [0, 1] and two decimals.
void expectReading(const std::string& line, const std::string& image, const std::string& reading) {
    // The prefix is ASSERTed, so a wrong head ends this helper before the confidence check.
    // regex_match must then take the whole rest of the line: "0.87" and "1.00" pass, while "1",
    // "0.875" or any trailing text fail.
    const std::string head = image + ": " + reading + ", confidence ";
    ASSERT_EQ(line.substr(0, head.size()), head) << line;
    EXPECT_TRUE(std::regex_match(line.substr(head.size()), std::regex("(0\\.[0-9]{2}|1\\.00)"))) << line;
}

// find(reasonPart, head.size()) with an empty reasonPart returns head.size() whenever the head
// matched, so callers passing "" check only the "cannot tell" head.
void expectCannotTell(const std::string& line, const std::string& image, const std::string& reasonPart) {
    const std::string head = image + ": cannot tell: ";
    ASSERT_EQ(line.substr(0, head.size()), head) << line;
    EXPECT_NE(line.find(reasonPart, head.size()), std::string::npos) << line;
}

// The JSON point is an array [x, y]; GetDouble also takes integer JSON numbers, so the program may
// write either.
double distance(const rapidjson::Value& point, cv::Point2d p) {
    return std::hypot(point[0].GetDouble() - p.x, point[1].GetDouble() - p.y);
}

// Each row's rings are drawn and read back; the value and tolerance are the
// colour code's, written out by hand. A row with a reason may instead be
// "cannot tell", never another value.
struct Case {
    // Used only as the SCOPED_TRACE label.
    const char* name;
    Scene scene;
    // The expected text between "path: " and ", confidence ".
    const char* reading;
    // Tested only for being non-null: any non-null text lets the row be "cannot tell". The text
    // itself is never matched against the output.
    const char* mayNotTell = nullptr;
};

// Each of these helpers takes the Scene by value, changes one field and returns the copy, so case
// rows can wrap them around braced scenes, as lit(blurred(...)) would.
Scene lit(Scene scene, Light light) {
    scene.light = light;
    return scene;
}

Scene blurred(Scene scene, double sigma) {
    scene.blur = sigma;
    return scene;
}

Scene withGlare(Scene scene) {
    scene.glare = true;
    return scene;
}

// In BGR order the blue channel, 200, is the largest, so the body is blue rather than the default
// tan.
Scene onBlue(Scene scene) {
    scene.body = {200, 160, 90};
    return scene;
}

using B = Band;
// The test saves even-indexed rows as JPEG and odd-indexed rows as PNG, so inserting or moving a
// row changes which format each later row is tested in.
const std::vector<Case> cases = {
    {"level", plain, "yellow violet red gold = 4,7 Ком ±5 %"},
    {"turned half round", {{B::brown, B::black, B::orange, B::gold}, 180}, "brown black orange gold = 10 Ком ±5 %"},
    {"at 35 degrees under a warm lamp", lit({{B::red, B::red, B::brown, B::gold}, 35}, Light::warm),
     "red red brown gold = 220 ом ±5 %"},
    {"at 200 degrees under a cold lamp", lit({{B::gray, B::red, B::yellow, B::gold}, 200}, Light::cold),
     "gray red yellow gold = 820 Ком ±5 %"},
    {"upright and blurred", blurred({{B::brown, B::green, B::red, B::gold}, 90}, 2.0),
     "brown green red gold = 1,5 Ком ±5 %"},
    {"with a glare streak", withGlare({{B::green, B::blue, B::brown, B::gold}, 300}),
     "green blue brown gold = 560 ом ±5 %"},
    {"five rings", {{B::brown, B::black, B::black, B::red, B::brown}, 15}, "brown black black red brown = 10 Ком ±1 %"},
    {"five rings on a blue body, turned back", onBlue({{B::yellow, B::violet, B::black, B::brown, B::brown}, 160}),
     "yellow violet black brown brown = 4,7 Ком ±1 %"},
    // Silver and white are as light as a tan body and hardly more coloured:
    // the colour table does not tell them from it with confidence.
    {"a silver ring on a tan body", {{B::brown, B::green, B::red, B::silver}, 0}, "brown green red silver = 1,5 Ком ±10 %",
     "silver on tan"},
    {"a white ring under a cold lamp", lit({{B::orange, B::white, B::yellow, B::gold}, 200}, Light::cold),
     "orange white yellow gold = 390 Ком ±5 %", "white on tan"},
    // A cold lamp takes orange towards brown.
    {"orange under a cold lamp", lit({{B::orange, B::orange, B::black, B::gold}, 200}, Light::cold),
     "orange orange black gold = 33 ом ±5 %"},
};

// Every case goes to a single run, so the records must come back one per path, in argument order.
TEST(PhotoCommand, DrawnResistorsReadExactly) {
    const TempDir dir;
    std::vector<std::string> paths;
    std::vector<Drawn> drawn;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        drawn.push_back(draw(cases[i].scene));
        // i % 2 picks the format: case0.jpg, case1.png, case2.jpg and so on.
        paths.push_back(save(dir, "case" + std::to_string(i) + (i % 2 == 0 ? ".jpg" : ".png"), drawn.back().bgr));
    }

    // Plain text output: one line per image.
    const Outcome text = runPhoto(paths);
    const std::vector<std::string> records = lines(text.out);
    ASSERT_EQ(records.size(), cases.size()) << text.out << text.err;
    // Records which cases were really read, so the JSON checks below skip any case that came back
    // as "cannot tell".
    std::vector<bool> read(cases.size(), true);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Only a row that carries a mayNotTell note may be "cannot tell"; every other row must
        // match its reading exactly.
        if (cases[i].mayNotTell && records[i].starts_with(paths[i] + ": cannot tell: ")) {
            read[i] = false;
            continue;
        }
        expectReading(records[i], paths[i], cases[i].reading);
    }
    // Stderr must stay empty even when some images come back as "cannot tell": that outcome is a
    // record, not an error.
    EXPECT_EQ(text.err, "");

    // Where the part and its rings lie, in the photo's pixels, the body's
    // angle and the ring centres in reading order.
    std::vector<std::string> json{"--format", "json"};
    json.insert(json.end(), paths.begin(), paths.end());
    // The same files again, in the same order, so objects[i] belongs to cases[i].
    const Outcome run = runPhoto(json);
    const std::vector<std::string> objects = lines(run.out);
    ASSERT_EQ(objects.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!read[i]) continue;
        SCOPED_TRACE(cases[i].name);
        rapidjson::Document d;
        ASSERT_FALSE(d.Parse(objects[i].c_str()).HasParseError()) << objects[i];
        ASSERT_TRUE(d.HasMember("rings")) << objects[i];
        const Drawn& picture = drawn[i];
        const rapidjson::Value& body = d["body"];
        // The centre may be off by at most half the drawn width, so it must fall inside the body.
        EXPECT_LT(distance(body["centre"], picture.centre), picture.width / 2);
        // Length within 15 % (for 360 pixels, 306 to 414); width within 30 %, a looser bound.
        EXPECT_NEAR(body["length"].GetDouble(), picture.length, picture.length * 0.15);
        EXPECT_NEAR(body["width"].GetDouble(), picture.width, picture.width * 0.3);
        // The angle runs from the first ring towards the last, as drawn.
        const double turn = std::fmod(std::fabs(body["angle"].GetDouble() - cases[i].scene.angle), 360.0);
        // Folds the difference into 0 to 180: a reported 358 against a drawn 0 gives turn 358, and
        // min(358, 2) is 2, which passes. A body read from the wrong end is 180 degrees off and
        // fails, so this also checks the reading order.
        EXPECT_LT(std::min(turn, 360 - turn), 5.0) << body["angle"].GetDouble();
        const rapidjson::Value& centres = d["ring_centres"];
        // Exactly as many centres as drawn rings, in the same order; each must then lie within 4 %
        // of the body length, which is 14.4 pixels for 360.
        ASSERT_EQ(centres.Size(), picture.ringCentres.size());
        for (rapidjson::SizeType r = 0; r < centres.Size(); ++r)
            EXPECT_LT(distance(centres[r], picture.ringCentres[r]), picture.length * 0.04) << "ring " << r + 1;
    }
}

// What decode says of the rings is what photo says of them, in every format.
TEST(PhotoCommand, ValueAndToleranceAsDecodeGivesThem) {
    const TempDir dir;
    // plain is saved as JPEG, so the value is read back through lossy coding.
    const std::string path = save(dir, "part.jpg", draw(plain).bgr);
    const std::string rings = words(plain.rings);

    const Outcome tsv = runPhoto({"--format", "tsv", path});
    // getline drops an empty last field, so when the output's character before its final newline
    // is a tab, an empty field is added back. For example "...\t0.93\t\n" splits into six fields,
    // and the empty seventh is then appended.
    const std::vector<std::string> fields = [&] {
        std::vector<std::string> out;
        std::istringstream in(tsv.out.substr(0, tsv.out.find('\n')));
        for (std::string field; std::getline(in, field, '\t');) out.push_back(field);
        if (tsv.out.size() > 1 && tsv.out[tsv.out.size() - 2] == '\t') out.emplace_back();
        return out;
    }();
    // Seven columns: path, part number, rings, value in ohms, tolerance in percent, confidence and
    // a last field; "4700" is 47 times 10 to the 2.
    ASSERT_EQ(fields.size(), 7U) << tsv.out;
    EXPECT_EQ(fields[0], path);
    EXPECT_EQ(fields[1], "1");  // the part's number
    EXPECT_EQ(fields[2], rings);
    EXPECT_EQ(fields[3], "4700");
    EXPECT_EQ(fields[4], "5");
    EXPECT_TRUE(std::regex_match(fields[5], std::regex("(0\\.[0-9]{2}|1\\.00)"))) << fields[5];
    // The last column is empty for this successful reading.
    EXPECT_EQ(fields[6], "");
    // Status 0 when every image was read.
    EXPECT_EQ(tsv.status, 0);

    const Outcome json = runPhoto({"--format", "json", path});
    rapidjson::Document d;
    ASSERT_FALSE(d.Parse(json.out.c_str()).HasParseError()) << json.out;
    ASSERT_TRUE(d.IsObject());
    EXPECT_STREQ(d["input"].GetString(), path.c_str());
    EXPECT_EQ(d["part"].GetInt(), 1);
    ASSERT_TRUE(d["image"].IsArray());
    // "image" is [width, height], in that order, of the file as saved.
    EXPECT_EQ(d["image"][0].GetInt(), draw(plain).bgr.cols);
    EXPECT_EQ(d["image"][1].GetInt(), draw(plain).bgr.rows);
    ASSERT_TRUE(d.HasMember("rings")) << json.out;
    ASSERT_TRUE(d["rings"].IsArray());
    std::string read;
    for (const auto& ring : d["rings"].GetArray()) read += (read.empty() ? "" : " ") + std::string(ring.GetString());
    EXPECT_EQ(read, rings);
    // {"significand":47,"exponent":2,"unit":"Ω"} and "5", as decode --format json has them.
    EXPECT_EQ(d["value"]["significand"].GetInt64(), 47);
    EXPECT_EQ(d["value"]["exponent"].GetInt(), 2);
    // The capital omega, as a UTF-8 string.
    EXPECT_STREQ(d["value"]["unit"].GetString(), "\u03A9");
    // The tolerance is a JSON string, not a number.
    EXPECT_STREQ(d["tolerance_percent"].GetString(), "5");
    ASSERT_TRUE(d["confidence"].IsNumber());
    EXPECT_GE(d["confidence"].GetDouble(), 0);
    EXPECT_LE(d["confidence"].GetDouble(), 1);
    ASSERT_TRUE(d["alternatives"].IsArray());
    // At most two alternatives, each with confidence of at least 0.05 and never more confident
    // than the chosen reading.
    EXPECT_LE(d["alternatives"].Size(), 2U);
    for (const auto& other : d["alternatives"].GetArray()) {
        EXPECT_TRUE(other["rings"].IsArray());
        EXPECT_TRUE(other["value"].IsObject());
        EXPECT_GE(other["confidence"].GetDouble(), 0.05);
        EXPECT_LE(other["confidence"].GetDouble(), d["confidence"].GetDouble());
    }
    EXPECT_FALSE(d.HasMember("error"));
}

// Pictures with no resistor in them: never a made-up value.
TEST(PhotoCommand, NoResistorNoValue) {
    const TempDir dir;
    // Three kinds of non-resistor image: a flat grey one, uniform noise from a fixed seed (7, so
    // every run sees the same pixels), and a sketch holding a ring, a filled rectangle and a line,
    // shapes without rings on a body.
    cv::Mat blank(480, 640, CV_8UC3, cv::Scalar(128, 128, 128));
    cv::Mat noise(480, 640, CV_8UC3);
    cv::RNG(7).fill(noise, cv::RNG::UNIFORM, 0, 256);
    cv::Mat sketch(480, 640, CV_8UC3, cv::Scalar(240, 240, 240));
    cv::circle(sketch, {200, 200}, 90, cv::Scalar(30, 30, 200), 6);
    cv::rectangle(sketch, {360, 120}, {560, 380}, cv::Scalar(200, 90, 20), cv::FILLED);
    cv::line(sketch, {40, 420}, {600, 440}, cv::Scalar(20, 20, 20), 3);
    const std::vector<std::string> paths = {save(dir, "blank.png", blank), save(dir, "noise.jpg", noise),
                                            save(dir, "sketch.png", sketch)};
    const Outcome run = runPhoto(paths);
    // Status 1 when any image cannot be read.
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> records = lines(run.out);
    ASSERT_EQ(records.size(), paths.size()) << run.out;
    // An empty reason checks only the "cannot tell" head; the wording may be anything.
    for (std::size_t i = 0; i < paths.size(); ++i) expectCannotTell(records[i], paths[i], "");
}

// A part found but not read surely: its likeliest reading all the same, with
// the chance that it is right, for a person or a program to judge.
TEST(PhotoCommand, CannotTellKeepsTheLikeliestReading) {
    const TempDir dir;
    // Small and turned: the rings are seen, though not surely enough.
    const Scene small{{Band::brown, Band::black, Band::red, Band::gold}, 30, {64, 48}, 40};
    // Encoded at quality 80 and saved through the byte overload, so its coding is rougher than
    // save's 92.
    const std::string photo = save(dir, "small.jpg", encodeJpeg(draw(small).bgr, 80));
    const Outcome text = runPhoto({photo});
    EXPECT_EQ(text.status, 1);
    // rfind(x, 0) == 0 is a prefix test. Brown, black, red is 10 times 10 to the 2, which is 1000
    // ohms. The confidence must begin "0.", so it is below 1.
    EXPECT_EQ(text.out.rfind(photo + ": cannot tell: rings unclear (likeliest brown black red gold = 1 Ком ±5 %, confidence 0.", 0), 0U)
        << text.out;
    const Outcome json = runPhoto({"--format", "json", photo});
    rapidjson::Document d;
    ASSERT_FALSE(d.Parse(json.out.c_str()).HasParseError()) << json.out;
    EXPECT_STREQ(d["code"].GetString(), "rings-unclear");
    ASSERT_TRUE(d.HasMember("likeliest")) << json.out;
    const auto& likeliest = d["likeliest"];
    std::vector<std::string> rings;
    for (const auto& ring : likeliest["rings"].GetArray()) rings.emplace_back(ring.GetString());
    EXPECT_EQ(rings, (std::vector<std::string>{"brown", "black", "red", "gold"}));
    // Here 1000 is given as 1 times 10 to the 3, not as 10 times 10 to the 2.
    EXPECT_EQ(likeliest["value"]["significand"].GetInt64(), 1);
    EXPECT_EQ(likeliest["value"]["exponent"].GetInt(), 3);
    EXPECT_STREQ(likeliest["tolerance_percent"].GetString(), "5");
    EXPECT_LT(likeliest["confidence"].GetDouble(), 0.9);
    EXPECT_EQ(d["part"].GetInt(), 1);
    EXPECT_GT(d["body"]["length"].GetDouble(), 0);
    // A "cannot tell" record carries no top-level "rings"; its reading is found only under
    // "likeliest".
    EXPECT_FALSE(d.HasMember("rings"));
}

// Three parts side by side on one sheet: a record each, left to right, each
// named by its number and place and read as drawn.
TEST(PhotoCommand, EveryPartOfAPhotoInOrder) {
    // Each scene has its own 500 by 500 image, with the body 260 pixels long at 20, 0 and 160
    // degrees.
    const std::vector<Scene> scenes = {{{B::green, B::blue, B::brown, B::gold}, 20, {500, 500}, 260},
                                       {{B::yellow, B::violet, B::red, B::gold}, 0, {500, 500}, 260},
                                       {{B::brown, B::green, B::red, B::gold}, 160, {500, 500}, 260}};
    const std::vector<std::string> readings = {"green blue brown gold = 560 ом ±5 %", "yellow violet red gold = 4,7 Ком ±5 %",
                                               "brown green red gold = 1,5 Ком ±5 %"};
    // Left unfilled, but the three 500-pixel-wide copies below cover all 1500 columns.
    cv::Mat sheet(500, 1500, CV_8UC3);
    std::vector<cv::Point2d> centres;
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const Drawn part = draw(scenes[i]);
        part.bgr.copyTo(sheet(cv::Rect(static_cast<int>(i) * 500, 0, 500, 500)));
        // A tile's centre moves right by its tile's offset, i times 500, into sheet coordinates.
        centres.push_back(part.centre + cv::Point2d(static_cast<double>(i) * 500, 0));
    }
    const TempDir dir;
    const std::string path = save(dir, "three.png", sheet);
    const Outcome text = runPhoto({path});
    const std::vector<std::string> records = lines(text.out);
    ASSERT_EQ(records.size(), 3U) << text.out;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The dots in the path are escaped so they match only a dot. The expected form is "path:
        // part N at (x, y): reading", with integer coordinates.
        const std::regex named(std::regex_replace(path, std::regex("[.]"), "[.]") + ": part " + std::to_string(i + 1) +
                               " at \\(([0-9]+), ([0-9]+)\\): (.*)");
        std::smatch match;
        ASSERT_TRUE(std::regex_match(records[i], match, named)) << records[i];
        // The reported place must lie within 30 pixels of the drawn centre.
        EXPECT_LT(std::hypot(std::stod(match[1]) - centres[i].x, std::stod(match[2]) - centres[i].y), 30) << records[i];
        EXPECT_EQ(match[3].str().rfind(readings[i] + ", confidence ", 0), 0U) << records[i];
    }

    const Outcome tsv = runPhoto({"--format", "tsv", path});
    const std::vector<std::string> rows = lines(tsv.out);
    ASSERT_EQ(rows.size(), 3U) << tsv.out;
    // Each TSV row begins with the path, a tab, the part number and another tab.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].rfind(path + "\t" + std::to_string(i + 1) + "\t", 0), 0U);

    // Every record says how many parts the reader counted, and whether it is
    // one of them, so that no program counts again; an image with no part
    // counts none.
    const std::string blank = save(dir, "blank.png", cv::Mat(300, 400, CV_8UC3, cv::Scalar(200, 200, 200)));
    // A blank image added after the sheet: three objects for the sheet's parts and one for the
    // blank.
    const Outcome json = runPhoto({"--format", "json", path, blank});
    const std::vector<std::string> objects = lines(json.out);
    ASSERT_EQ(objects.size(), 4U) << json.out;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        rapidjson::Document d;
        ASSERT_FALSE(d.Parse(objects[i].c_str()).HasParseError()) << objects[i];
        const bool part = i < 3;
        EXPECT_TRUE(d["counted"].IsBool()) << objects[i];
        EXPECT_EQ(d["counted"].GetBool(), part) << objects[i];
        // The sheet's objects are counted and say there are 3 parts; the blank's object is not
        // counted and says 0.
        EXPECT_EQ(d["parts"].GetInt(), part ? 3 : 0) << objects[i];
    }
}

// A part about 60 pixels long on a large sheet of paper is found where it
// lies, and read from the photo decoded again at its full size: surely, or
// as the likeliest reading (a drawn ring 4 pixels wide is no sure reading).
TEST(PhotoCommand, SmallPartOnALargePhoto) {
    // A 1600 by 1200 image holding a body only 60 pixels long, turned 10 degrees.
    const Scene small{{Band::yellow, Band::violet, Band::red, Band::gold}, 10, {1600, 1200}, 60};
    const TempDir dir;
    const std::string path = save(dir, "far.png", draw(small).bgr);
    const Outcome json = runPhoto({"--format", "json", path});
    const std::vector<std::string> records = lines(json.out);
    ASSERT_EQ(records.size(), 1U) << json.out;
    rapidjson::Document d;
    ASSERT_FALSE(d.Parse(records[0].c_str()).HasParseError()) << records[0];
    ASSERT_TRUE(d.HasMember("part")) << records[0];
    EXPECT_LT(distance(d["body"]["centre"], draw(small).centre), 20) << records[0];
    // Takes the record itself when it holds a value, or else its "likeliest" block, so a sure
    // reading and an unsure one both pass.
    const rapidjson::Value& reading = d.HasMember("value") ? d : d["likeliest"];
    ASSERT_TRUE(reading.IsObject() && reading.HasMember("value")) << records[0];
    // 47 times 10 to the 2, which is 4700 ohms.
    EXPECT_EQ(reading["value"]["significand"].GetInt64(), 47);
    EXPECT_EQ(reading["value"]["exponent"].GetInt(), 2);
}

// Every bad file gets its own record and the run goes on to the good photo.
TEST(PhotoCommand, BadFilesRefusedOneByOne) {
    const TempDir dir;
    const std::vector<unsigned char> jpeg = encodeJpeg(draw(plain).bgr, 90);
    const std::vector<unsigned char> png = encodePng(draw(plain).bgr);
    const std::string folder = dir.path + "/folder.jpg";
    // A folder whose name ends in ".jpg", so its name alone cannot make it look like an image.
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    struct Row {
        std::string path;
        const char* reason;
        const char* code;
    };
    // Each row gives the text reason's expected substring and the exact JSON code.
    const std::vector<Row> rows = {
        {dir.path + "/missing.jpg", "no such file", "unreadable-file"},
        {folder, "folder", "unreadable-file"},
        {save(dir, "empty.png", std::vector<unsigned char>{}), "empty", "empty-file"},
        {save(dir, "words.jpg", std::vector<unsigned char>{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}),
         "not a JPEG or PNG", "not-an-image"},
        {save(dir, "cut.jpg", std::vector<unsigned char>(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 3))),
         "truncated", "truncated"},
        {save(dir, "cut.png", std::vector<unsigned char>(png.begin(), png.begin() + static_cast<long>(png.size() / 3))),
         "truncated", "truncated"},
        {save(dir, "huge.png", withPngSize(png, 20000, 20000)), "megapixels", "image-too-large"},
        {save(dir, "huge.jpg", withJpegSize(jpeg, 20000, 20000)), "megapixels", "image-too-large"},
        {save(dir, "dot.png", cv::Mat(1, 1, CV_8UC3, cv::Scalar(0, 0, 0))), "too small", "image-too-small"},
    };
    std::vector<std::string> args;
    for (const Row& row : rows) args.push_back(row.path);
    // Comes last, so it is only read if the run goes on past all nine bad files.
    const std::string good = save(dir, "good.jpg", jpeg);
    args.push_back(good);

    const Outcome run = runPhoto(args);
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> records = lines(run.out);
    ASSERT_EQ(records.size(), args.size()) << run.out;
    // Records follow the argument order, so records[i] belongs to rows[i].
    for (std::size_t i = 0; i < rows.size(); ++i) expectCannotTell(records[i], rows[i].path, rows[i].reason);
    expectReading(records.back(), good, "yellow violet red gold = 4,7 Ком ±5 %");

    // The same in JSON: one valid object each, with its error.
    args.insert(args.begin(), {"--format", "json"});
    // The format options are placed at the front; the paths are the same as in the text run.
    const Outcome json = runPhoto(args);
    EXPECT_EQ(json.status, 1);
    const std::vector<std::string> objects = lines(json.out);
    ASSERT_EQ(objects.size(), rows.size() + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rapidjson::Document d;
        ASSERT_FALSE(d.Parse(objects[i].c_str()).HasParseError()) << objects[i];
        EXPECT_STREQ(d["input"].GetString(), rows[i].path.c_str());
        ASSERT_TRUE(d["error"].IsString());
        EXPECT_NE(std::string(d["error"].GetString()).find(rows[i].reason), std::string::npos) << objects[i];
        ASSERT_TRUE(d.HasMember("code") && d["code"].IsString()) << objects[i];
        EXPECT_STREQ(d["code"].GetString(), rows[i].code);
        // An error record carries no rings.
        EXPECT_FALSE(d.HasMember("rings"));
    }
}

TEST(PhotoCommand, PathsFromStandardInput) {
    const TempDir dir;
    const std::string good = save(dir, "good.png", draw(plain).bgr);
    const std::string blank = save(dir, "blank.jpg", cv::Mat(240, 320, CV_8UC3, cv::Scalar(200, 200, 200)));
    // Not UTF-8, yet the JSON stays valid.
    const std::string odd = dir.path + "/caf\xE9.jpg";
    // The blank line ends in "\r\n", yet its record must name the path without the "\r"; good is
    // listed twice and must get two records.
    const std::string input = good + "\n" + odd + "\n" + blank + "\r\n" + good + "\n";

    const Outcome text = runPhoto({"-"}, input);
    EXPECT_EQ(text.status, 1);
    const std::vector<std::string> records = lines(text.out);
    ASSERT_EQ(records.size(), 4U) << text.out;
    expectReading(records[0], good, "yellow violet red gold = 4,7 Ком ±5 %");
    // In the text record the odd byte appears as the four characters \xE9.
    expectCannotTell(records[1], dir.path + "/caf\\xE9.jpg", "no such file");
    expectCannotTell(records[2], blank, "");
    expectReading(records[3], good, "yellow violet red gold = 4,7 Ком ±5 %");

    const Outcome json = runPhoto({"--format", "json", "-"}, input);
    const std::vector<std::string> objects = lines(json.out);
    ASSERT_EQ(objects.size(), 4U);
    // The odd path's "input" is not compared, since it cannot stand in valid JSON as the raw byte;
    // parsing with encoding validation checks that whatever the program wrote there is valid
    // UTF-8.
    const char* inputs[] = {good.c_str(), nullptr, blank.c_str(), good.c_str()};
    for (std::size_t i = 0; i < objects.size(); ++i) {
        rapidjson::Document d;
        ASSERT_FALSE(d.Parse<rapidjson::kParseValidateEncodingFlag>(objects[i].c_str()).HasParseError()) << objects[i];
        if (inputs[i]) {
            EXPECT_STREQ(d["input"].GetString(), inputs[i]);
        }
        // Only the missing file and the blank image carry "error".
        EXPECT_EQ(d.HasMember("error"), i == 1 || i == 2);
    }
    // Status 0 when every path read from the standard input was read.
    EXPECT_EQ(runPhoto({"-"}, good + "\n").status, 0);

    // A line longer than any path is refused by its number, unkept, and the
    // next one still read.
    const Outcome endless = runPhoto({"-"}, std::string(1 << 20, 'x') + "\n" + good + "\n");
    EXPECT_EQ(endless.status, 1);
    const std::vector<std::string> after = lines(endless.out);
    ASSERT_EQ(after.size(), 2U) << endless.out.substr(0, 200);
    // The refused line's record has an empty path, so the line starts ": cannot tell: ".
    expectCannotTell(after[0], "", "line 1 is longer than 4096 bytes");
    expectReading(after[1], good, "yellow violet red gold = 4,7 Ком ±5 %");
}

TEST(PhotoCommand, AnnotateDrawsEachImageAtMostSixteenHundredAcross) {
    const TempDir dir;
    Scene large = plain;
    // 2400 by 1800, and 1100 long so the body still fits.
    large.size = {2400, 1800};
    large.length = 1100;
    Scene tall = plain;
    // Taller than wide: the 1600 limit falls on the height here.
    tall.size = {500, 2000};
    tall.angle = 90;
    const std::vector<std::string> paths = {
        save(dir, "small.jpg", draw(plain).bgr), save(dir, "large.png", draw(large).bgr),
        save(dir, "tall.jpg", draw(tall).bgr),
        save(dir, "blank.png", cv::Mat(300, 400, CV_8UC3, cv::Scalar(90, 90, 90)))};
    // Neither "pictures" nor "new" exists yet.
    const std::string out = dir.path + "/pictures/new";  // made, parents too

    std::vector<std::string> args{"--annotate", out};
    args.insert(args.end(), paths.begin(), paths.end());
    const Outcome run = runPhoto(args);
    // The blank image alone is what makes the status 1.
    EXPECT_EQ(run.status, 1);  // the blank one
    ASSERT_EQ(lines(run.out).size(), paths.size());
    const struct {
        const char* name;
        cv::Size size;
    } expected[] = {{"small.png", {800, 600}}, {"large.png", {1600, 1200}}, {"tall.png", {400, 1600}},
                    {"blank.png", {400, 300}}};
    for (const auto& picture : expected) {
        SCOPED_TRACE(picture.name);
        const Image image = readImageFile(out + "/" + picture.name);
        ASSERT_EQ(why(image), "");
        // the photo, and the captions in a band below it
        EXPECT_EQ(image.bgr.cols, picture.size.width);
        // Taller than the scaled photo by less than 100 rows, which leaves room for the captions.
        EXPECT_GT(image.bgr.rows, picture.size.height);
        EXPECT_LT(image.bgr.rows, picture.size.height + 100);
    }
}

// Asking for pictures changes no record: a small part on a large photo, read
// from the photo decoded again finer, and parts side by side on a sheet get
// the same records, byte for byte, with --annotate as without.
TEST(PhotoCommand, APictureNeverChangesTheRecords) {
    const TempDir dir;
    // 3200 by 2400 with a body 150 long.
    const Scene far{{Band::yellow, Band::violet, Band::red, Band::gold}, 10, {3200, 2400}, 150};
    cv::Mat sheet(1200, 2400, CV_8UC3);
    const std::vector<std::vector<Band>> values = {{Band::green, Band::blue, Band::brown, Band::gold},
                                                   {Band::brown, Band::green, Band::red, Band::gold},
                                                   {Band::red, Band::red, Band::orange, Band::gold},
                                                   {Band::orange, Band::white, Band::brown, Band::gold}};
    // Four tiles of 600 by 1200, turned 0, 30, 60 and 90 degrees, filling all 2400 columns.
    for (std::size_t i = 0; i < values.size(); ++i)
        draw(Scene{values[i], 30.0 * static_cast<double>(i), {600, 1200}, 220})
            .bgr.copyTo(sheet(cv::Rect(static_cast<int>(i) * 600, 0, 600, 1200)));
    const std::vector<std::string> paths = {save(dir, "far.jpg", draw(far).bgr), save(dir, "sheet.png", sheet),
                                            save(dir, "plain.jpg", draw(plain).bgr)};
    std::vector<std::string> args{"--format", "json"};
    args.insert(args.end(), paths.begin(), paths.end());
    const Outcome alone = runPhoto(args);
    // The same arguments, with only --annotate placed in front.
    args.insert(args.begin(), {"--annotate", dir.path + "/pictures"});
    const Outcome pictured = runPhoto(args);
    // Six records: one for far, four for the sheet's parts and one for plain.
    EXPECT_EQ(lines(alone.out).size(), 6U) << alone.out;
    // Compared byte for byte, not parsed.
    EXPECT_EQ(pictured.out, alone.out);
    EXPECT_EQ(pictured.status, alone.status) << pictured.err;
    for (const char* name : {"/far.png", "/sheet.png", "/plain.png"})
        EXPECT_EQ(why(readImageFile(dir.path + "/pictures" + name)), "") << name;
}

// A large photo is decoded smaller for the reader; where the part lies is
// still told in the photo's own pixels, JPEG (scaled in the DCT) and PNG
// (averaged over blocks) alike.
TEST(PhotoCommand, LargePhotosToldInTheirOwnPixels) {
    const TempDir dir;
    Scene large = plain;
    large.size = {3200, 2400};
    large.length = 1400;
    large.angle = 20;
    // Drawn once, so the JPEG and the PNG hold the same pixels and are checked against the same
    // centres.
    const Drawn drawn = draw(large);
    const std::vector<std::string> paths = {save(dir, "large.jpg", drawn.bgr), save(dir, "large.png", drawn.bgr)};
    std::vector<std::string> args{"--format", "json"};
    args.insert(args.end(), paths.begin(), paths.end());
    const Outcome run = runPhoto(args);
    const std::vector<std::string> objects = lines(run.out);
    ASSERT_EQ(objects.size(), paths.size()) << run.out << run.err;
    for (const std::string& object : objects) {
        SCOPED_TRACE(object);
        rapidjson::Document d;
        ASSERT_FALSE(d.Parse(object.c_str()).HasParseError());
        ASSERT_TRUE(d.HasMember("rings"));
        // The same bounds as DrawnResistorsReadExactly, taken in the full 3200 by 2400 pixels.
        EXPECT_LT(distance(d["body"]["centre"], drawn.centre), drawn.width / 2);
        EXPECT_NEAR(d["body"]["length"].GetDouble(), drawn.length, drawn.length * 0.15);
        const rapidjson::Value& centres = d["ring_centres"];
        ASSERT_EQ(centres.Size(), drawn.ringCentres.size());
        for (rapidjson::SizeType r = 0; r < centres.Size(); ++r)
            EXPECT_LT(distance(centres[r], drawn.ringCentres[r]), drawn.length * 0.04) << "ring " << r + 1;
    }
}

// Each of these must end with status 2, no standard output, the message at the start of stderr and
// the help hint.
TEST(PhotoCommand, UsageErrors) {
    const TempDir dir;
    const std::string photo = save(dir, "part.png", draw(plain).bgr);
    // A plain file, so --annotate cannot make a folder at that path.
    const std::string file = save(dir, "file", std::vector<unsigned char>{'x'});
    // Must still not exist at the end: "--annotate=" is refused before its next argument could be
    // taken as the folder.
    const std::string newdir = dir.path + "/newdir";
    struct Row {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Row> rows = {
        {{}, "ringcode: images is required\n"},
        {{"--rings", "6", photo}, "ringcode: --rings: 6 not in {auto,4,5}\n"},
        {{"--format", "xml", photo}, "ringcode: --format: xml not in {text,tsv,json}\n"},
        {{"--glare", photo}, "ringcode: The following argument was not expected: --glare\n"},
        // The picture of part.png would be part.png itself.
        {{"--annotate", dir.path, photo},
         "ringcode: --annotate: the picture of '" + photo + "' would overwrite the input '" + photo + "'\n"},
        {{"--annotate", dir.path + "/./", "other.jpg", photo},
         "ringcode: --annotate: the picture of '" + photo + "' would overwrite the input '" + photo + "'\n"},
        {{"--annotate", file, photo}, "ringcode: --annotate: cannot make the folder '" + file + "'"},
        // Nothing joined: the next argument is no value of the option's.
        {{"--annotate=", newdir, photo}, "ringcode: option '--annotate' has nothing after '='\n"},
        {{"--format=", "json", photo}, "ringcode: option '--format' has nothing after '='\n"},
    };
    // The rows run one at a time, so each row's message is checked alone.
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.args));
        const Outcome run = runPhoto(row.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind(row.says, 0), 0U) << run.err;
        EXPECT_NE(run.err.find("Try 'ringcode photo --help'"), std::string::npos) << run.err;
    }
    // The photo still decodes, so no picture was written over it.
    EXPECT_EQ(why(readImageFile(photo)), "");  // still the photo
    // access returns nonzero because newdir was never made.
    EXPECT_NE(access(newdir.c_str(), F_OK), 0);  // nothing made
}

}  // namespace
