// JSON Lines written as they go, one object a line, with RapidJSON's Writer:
// no tree is built, nothing is allocated on the heap for a line of plain
// text. Strings may hold any bytes: what is not UTF-8 is written as U+FFFD,
// so that every line stays valid UTF-8 JSON.
//
//     JsonLine line(out);                      // {
//     line.field("input", text);               //  "input":"…",
//     line.field("value", value);              //  "value":{"significand":47,"exponent":2,"unit":"Ω"},
//     line.key("series").beginArray();         //  "series":[
//     line.string("E12").endArray();           //  "E12"]
//                                              // }\n when line goes out of scope
#pragma once

#include "engine/ringcode.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Lengths as the standard library counts them, so that no string is too long.
#define RAPIDJSON_NO_SIZETYPEDEFINE
namespace rapidjson {
using SizeType = std::size_t;
}
#include <rapidjson/allocators.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace ringcode::cli {

// Which line-shaping bytes shown() keeps: a message may hold tabs and line
// breaks, a line's field neither (a file name may hold both).
enum class Kept : std::uint8_t { tabsAndNewlines, tabs, nothing };

// The bytes as they may go to a terminal: control bytes (but those kept) and
// bytes of no well-formed UTF-8 sequence written as "\x1B", so that a line
// echoed in a message or an answer cannot drive the terminal.
std::string shown(std::string_view bytes, Kept kept = Kept::tabsAndNewlines);

// The bytes as UTF-8: each maximal run of bytes that cannot begin or continue
// a character becomes one U+FFFD, the same text nlohmann::json's
// error_handler_t::replace writes.
bool isUtf8(std::string_view bytes);
std::string replacingInvalidUtf8(std::string_view bytes);

// One JSON object, appended to out with its newline. The object is open from
// construction; the destructor closes it, with any array or object still open.
class JsonLine {
public:
    explicit JsonLine(std::string& out);
    ~JsonLine();
    JsonLine(const JsonLine&) = delete;
    JsonLine& operator=(const JsonLine&) = delete;

    JsonLine& key(std::string_view name);
    JsonLine& string(std::string_view text);
    JsonLine& integer(std::int64_t n);
    JsonLine& boolean(bool b);
    JsonLine& null();
    // A float rounded to that many decimals, 0.97; null when not finite.
    JsonLine& number(double d, int decimals);
    JsonLine& beginObject();
    JsonLine& endObject();
    JsonLine& beginArray();
    JsonLine& endArray();

    // An exact value: {"significand":47,"exponent":2,"unit":"Ω"}, normalized.
    JsonLine& value(const Value& value);
    // A decimal as its text, "0.05" (no float rounding on the way), or null.
    JsonLine& decimal(const std::optional<Decimal>& d);
    template <std::integral T>
    JsonLine& integer(const std::optional<T>& n) {
        return n ? integer(std::int64_t{*n}) : null();
    }

    // key(name) followed by the value.
    JsonLine& field(std::string_view name, std::string_view text) { return key(name).string(text); }
    JsonLine& field(std::string_view name, const char* text) { return key(name).string(text); }
    // true or false: a bool is no integer here, though C++ counts it one.
    JsonLine& field(std::string_view name, bool b) { return key(name).boolean(b); }
    template <std::integral T>
    JsonLine& field(std::string_view name, T n) {
        return key(name).integer(std::int64_t{n});
    }
    JsonLine& field(std::string_view name, const Value& v) { return key(name).value(v); }
    JsonLine& field(std::string_view name, const std::optional<Decimal>& d) { return key(name).decimal(d); }
    template <std::integral T>
    JsonLine& field(std::string_view name, const std::optional<T>& n) {
        return key(name).integer(n);
    }
    JsonLine& field(std::string_view name, std::nullptr_t) { return key(name).null(); }

private:
    using Allocator = rapidjson::MemoryPoolAllocator<>;
    using Buffer = rapidjson::GenericStringBuffer<rapidjson::UTF8<>, Allocator>;
    using Writer = rapidjson::Writer<Buffer, rapidjson::UTF8<>, rapidjson::UTF8<>, Allocator>;

    void push(bool array);
    void write(std::string_view text);  // a key or a string

    std::string& out_;
    // The line and the writer's stack of open levels are kept here, on the
    // heap only when they outgrow it; the line goes to out_ in one piece.
    alignas(std::max_align_t) unsigned char textSpace_[2048];
    Allocator textPool_;
    Buffer text_;
    alignas(std::max_align_t) unsigned char levelSpace_[512];
    Allocator levelPool_;
    Writer writer_;
    std::uint64_t arrays_ = 0;  // bit i: level i + 1 is an array (64 levels at most)
    std::size_t depth_ = 0;     // levels open below the line's own object
};

}  // namespace ringcode::cli
