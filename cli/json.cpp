/*
 * Makes arbitrary bytes fit for messages and for JSON output. shown() escapes control bytes and
 * bytes that form no valid UTF-8 as \xHH, while isUtf8() and replacingInvalidUtf8() check or
 * repair text; all three rely on sequenceAt to find well-formed sequences. JsonLine writes one
 * JSON object per line through a rapidjson Writer into a buffer drawn from fixed memory inside the
 * object. It tracks open arrays and objects in a bit mask so that its destructor can close
 * whatever is left and append the line to the caller's string.
 */
#include "cli/json.h"

#include "cli/printing.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>

namespace ringcode::cli {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// How many bytes of a well-formed UTF-8 sequence start at bytes[i]: 1 to 4,
// or 0 when bytes[i] starts none. When the sequence breaks off, end is where
// it stops (the maximal subpart ends there), else end is past it.
std::size_t sequenceAt(std::string_view bytes, std::size_t i, std::size_t& end) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    end = i + 1;
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    // Leads C0 and C1 could only start overlong forms, and F5 and above lie past U+10FFFF, so they
    // return 0 along with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong form
        if (lead == 0xED) high = 0x9F;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // no overlong form
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // end moves past each byte as it is accepted, so it stops at the first bad one: E2 82 41
    // returns 0 with end two bytes on, and 41 is read afresh.
    for (std::size_t k = 1; k < length; ++k, ++end) {
        if (end >= bytes.size()) return 0;
        const auto c = static_cast<unsigned char>(bytes[end]);
        if (k == 1 ? c < low || c > high : c < 0x80 || c > 0xBF) return 0;
    }
    return length;
}

// The bytes JSON takes into a string as they are: printable ASCII but '"' and '\\'.
constexpr auto plainBytes = [] {
    // Bytes 80 and above stay false, so any non-ASCII string takes a writer path.
    std::array<bool, 256> plain{};
    for (std::size_t byte = 0x20; byte < 0x80; ++byte) plain[byte] = byte != '"' && byte != '\\';
    return plain;
}();

}  // namespace

std::string shown(std::string_view bytes, Kept kept) {
    constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    auto escaped = [&](unsigned char byte) {
        out += "\\x";
        out += hex[byte >> 4];
        out += hex[byte & 15];
    };
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            // Tabs pass unless Kept::nothing, and newlines only with Kept::tabsAndNewlines; other
            // control bytes and 7F become \xHH.
            const bool keep = (byte == '\t' && kept != Kept::nothing) || (byte == '\n' && kept == Kept::tabsAndNewlines);
            if ((byte < 0x20 && !keep) || byte == 0x7F) escaped(byte);
            else out += static_cast<char>(byte);
            ++i;
            continue;
        }
        std::size_t end = 0;
        const std::size_t length = sequenceAt(bytes, i, end);
        if (length == 0) {
            // A broken sequence is escaped byte by byte up to end: E2 82 41 shows as \xE2\x82 then
            // A.
            for (; i < end; ++i) escaped(static_cast<unsigned char>(bytes[i]));
            continue;
        }
        out.append(bytes.substr(i, length));
        i += length;
    }
    return out;
}

bool isUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t end = 0;
        if (sequenceAt(bytes, i, end) == 0) return false;
        i = end;
    }
    return true;
}

std::string replacingInvalidUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 8);
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t end = 0;
        // ASCII gives length 1 with end = i + 1; a broken sequence gets one replacement up to end,
        // so E2 82 41 becomes the replacement then A.
        if (sequenceAt(bytes, i, end) == 0) out += replacement;
        else out.append(bytes, i, end - i);
        i = end;
    }
    return out;
}

// The text buffer and the writer's level stack allocate from pools over arrays inside the object;
// the line's outer object opens at once.
JsonLine::JsonLine(std::string& out)
    : out_(out),
      textPool_(textSpace_, sizeof textSpace_),
      text_(&textPool_, 1024),
      levelPool_(levelSpace_, sizeof levelSpace_),
      writer_(text_, &levelPool_, 8) {
    writer_.StartObject();
}

JsonLine::~JsonLine() {
    // Levels still open are closed innermost first, each by its bit in arrays_, before the outer
    // object ends and the line, with its newline, is appended.
    while (depth_ > 0) {
        if ((arrays_ >> (depth_ - 1) & 1U) != 0) endArray();
        else endObject();
    }
    writer_.EndObject();
    text_.Put('\n');
    out_.append(text_.GetString(), text_.GetSize());
}

void JsonLine::push(bool array) {
    assert(depth_ < 64 && "JSON nested deeper than a line can close");
    const std::uint64_t bit = std::uint64_t{1} << depth_;
    arrays_ = array ? arrays_ | bit : arrays_ & ~bit;
    ++depth_;
}

void JsonLine::write(std::string_view text) {
    // Most strings are printable ASCII, which JSON takes as it is: the writer
    // only places them, and they are copied whole rather than a byte at a time.
    bool plain = true;
    for (const char c : text) plain &= plainBytes[static_cast<unsigned char>(c)];
    if (plain) {
        // The empty raw value makes the writer place the comma or colon; the quoted bytes then go
        // straight into the buffer, which works only because plain bytes need no escaping.
        writer_.RawValue("", 0, rapidjson::kStringType);
        char* to = text_.Push(text.size() + 2);
        to[0] = '"';
        text.copy(to + 1, text.size());
        to[text.size() + 1] = '"';
    } else if (isUtf8(text)) {
        writer_.String(text.data(), text.size());
    } else {
        // Invalid bytes are replaced before writing, so the line stays UTF-8.
        const std::string valid = replacingInvalidUtf8(text);
        writer_.String(valid.data(), valid.size());
    }
}

JsonLine& JsonLine::key(std::string_view name) {
    write(name);
    return *this;
}

JsonLine& JsonLine::string(std::string_view text) {
    write(text);
    return *this;
}

JsonLine& JsonLine::integer(std::int64_t n) {
    writer_.Int64(n);
    return *this;
}

JsonLine& JsonLine::boolean(bool b) {
    writer_.Bool(b);
    return *this;
}

JsonLine& JsonLine::null() {
    writer_.Null();
    return *this;
}

JsonLine& JsonLine::number(double d, int decimals) {
    if (!std::isfinite(d)) return null();
    char text[48];
    // Decimals are clamped to 0..9; %f writes every integer digit, so 1e50 needs more than 48
    // bytes and turns into null, as a non-finite value does.
    const int length = std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 9), d);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) return null();
    writer_.RawValue(text, static_cast<std::size_t>(length), rapidjson::kNumberType);
    return *this;
}

JsonLine& JsonLine::beginObject() {
    push(false);
    writer_.StartObject();
    return *this;
}

JsonLine& JsonLine::endObject() {
    assert(depth_ > 0 && (arrays_ >> (depth_ - 1) & 1U) == 0);
    --depth_;
    writer_.EndObject();
    return *this;
}

JsonLine& JsonLine::beginArray() {
    push(true);
    writer_.StartArray();
    return *this;
}

JsonLine& JsonLine::endArray() {
    assert(depth_ > 0 && (arrays_ >> (depth_ - 1) & 1U) != 0);
    --depth_;
    writer_.EndArray();
    return *this;
}

JsonLine& JsonLine::value(const Value& value) {
    const Decimal d = normalized(value.amount);
    return beginObject()
        .field("significand", d.significand)
        .field("exponent", d.exponent)
        .field("unit", unitSymbol(value.unit))
        .endObject();
}

JsonLine& JsonLine::decimal(const std::optional<Decimal>& d) {
    return d ? string(decimalText(*d)) : null();
}

}  // namespace ringcode::cli
