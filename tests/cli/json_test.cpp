// The streaming JSON writer: whatever bytes a string holds, the line is valid
// JSON and says what nlohmann::json's replacing dump says of the same bytes.
#include "cli/json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>

namespace ringcode::cli {
namespace {

std::string written(std::string_view bytes) {
    std::string out;
    JsonLine(out).field("s", bytes);
    return out;
}

std::string nlohmannWritten(std::string_view bytes) {
    const nlohmann::json object{{"s", std::string(bytes)}};
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

TEST(JsonWriter, InvalidBytesBecomeOneReplacementEachMaximalSubpart) {
    // The Unicode Standard's own example of U+FFFD substitution (chapter 3,
    // "U+FFFD Substitution of Maximal Subparts"), and the edges of each form.
    struct Case {
        std::string_view bytes;
        std::string_view text;
    };
    const Case cases[] = {
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
        {"\xC0\xAF", "\uFFFD\uFFFD"},              // overlong
        {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},      // overlong
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},      // a surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xF0\x9F\x98", "\uFFFD"},                  // cut short at the end
        {"\xF0\x9F\x98\x80", "\U0001F600"},
        {"\xED\x9F\xBF\xEE\x80\x80", "\uD7FF\uE000"},
        {"\xFF\xFE", "\uFFFD\uFFFD"},
        {"\xD0\x9A\xD0\xBE\xD0\xBC", "Ком"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(replacingInvalidUtf8(c.bytes), c.text);
        EXPECT_EQ(isUtf8(c.bytes), c.bytes == c.text);
        EXPECT_EQ(nlohmann::json::parse(written(c.bytes))["s"], c.text);
    }
}

// Random bytes, with the ones that start and continue sequences made common.
TEST(JsonWriter, AnyBytesReadAsNlohmannWritesThem) {
    std::mt19937 random(16);
    const unsigned char common[] = {'a', '"', '\\', '\n', 0x01, 0x7F, 0x80, 0x9F, 0xA0, 0xBF,
                                    0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (int round = 0; round < 20000; ++round) {
        std::string bytes(random() % 12, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random() % 2 != 0 ? common[random() % sizeof common] : random() % 256);
        SCOPED_TRACE(testing::PrintToString(bytes));
        const std::string line = written(bytes);
        ASSERT_EQ(line.back(), '\n');
        ASSERT_TRUE(isUtf8(line));
        ASSERT_EQ(nlohmann::json::parse(line), nlohmann::json::parse(nlohmannWritten(bytes)));
    }
}

TEST(JsonWriter, ValuesAndNesting) {
    std::string out;
    {
        JsonLine line(out);
        line.field("value", Value{Decimal{4700, -1}, Unit::ohm})
            .field("none", std::optional<Decimal>())
            .field("half", std::optional<Decimal>(Decimal{5, -1}))
            .field("tcr", std::optional<std::int16_t>(-5))
            .field("counted", true)
            .field("read", false)
            .key("list")
            .beginArray()
            .integer(-9223372036854775807 - 1)
            .beginObject()
            .key("open");
        line.beginArray().string("left open");
    }
    EXPECT_EQ(out,
              "{\"value\":{\"significand\":47,\"exponent\":1,\"unit\":\"\u03A9\"},\"none\":null,"
              "\"half\":\"0.5\",\"tcr\":-5,\"counted\":true,\"read\":false,\"list\":[-9223372036854775808,{\"open\":[\"left open\"]}]}\n");
}

}  // namespace
}  // namespace ringcode::cli
