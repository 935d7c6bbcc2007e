// Fuzzes the band reader: any run of words must read as the colour code's own
// rule written here says, or be refused naming a band; a part that reads is
// encoded back to the same bands.
//
// Input: a byte for each band; its low four bits pick a colour (13 to 15: a
// word that is none), its high bits how the colour is written.
#include "engine/ringcode.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ringcode;

[[noreturn]] void fail(const char* what, const std::string& bands) {
    std::fprintf(stderr, "fuzz_bands: %s for '%s'\n", what, bands.c_str());
    std::abort();
}

// The colour code as IEC 60062 gives it, in the code's order: black to white
// are digits 0-9 and multipliers 10^0-10^9; gold, silver, pink 10^-1 to -3.
struct Colour {
    const char* english;
    const char* iec;
    const char* russian;
    bool tolerance;
    std::int64_t toleranceHundredths;  // of a percent
    int tcr;                           // 0 for none
};
constexpr std::array<Colour, 13> colours{{
    {"black", "BK", "чёрный", false, 0, 250},
    {"brown", "BN", "коричневый", true, 100, 100},
    {"red", "RD", "красный", true, 200, 50},
    {"orange", "OG", "оранжевый", true, 5, 15},
    {"yellow", "YE", "жёлтый", true, 2, 25},
    {"green", "GN", "зелёный", true, 50, 20},
    {"blue", "BU", "синий", true, 25, 10},
    {"violet", "VT", "фиолетовый", true, 10, 5},
    {"gray", "GY", "серый", true, 1, 1},
    {"white", "WH", "белый", false, 0, 0},
    {"gold", "GD", "золотой", true, 500, 0},
    {"silver", "SR", "серебряный", true, 1000, 0},
    {"pink", "PK", "розовый", false, 0, 0},
}};

std::string written(unsigned colour, unsigned form) {
    if (colour >= colours.size()) {
        static constexpr const char* others[] = {"mauve", "", "blackk"};
        return others[colour - colours.size()];
    }
    const Colour& c = colours[colour];
    switch (form % 4) {
    case 0: return c.english;
    case 1: return c.iec;
    case 2: return c.russian;
    default: {
        std::string upper = c.english;
        for (char& ch : upper) ch = static_cast<char>(ch - 'a' + 'A');
        return upper;
    }
    }
}

std::int64_t hundredthsOf(const Decimal& d) {
    std::int64_t v = d.significand;
    for (int e = d.exponent + 2; e > 0; --e) v *= 10;
    for (int e = d.exponent + 2; e < 0; ++e) v /= 10;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8) return 0;
    std::vector<std::string> words;
    std::vector<unsigned> picked;
    for (std::size_t i = 0; i < size; ++i) {
        picked.push_back(data[i] & 15U);
        words.push_back(written(data[i] & 15U, data[i] >> 4U));
    }
    std::string shown;
    for (const std::string& w : words) shown += w + " ";
    std::vector<std::string_view> views(words.begin(), words.end());
    const Result<Decoded> decoded = decodeBands(views);

    // The rule: which colours each place takes, and what they make.
    const std::size_t n = size;
    bool valid = n == 1 || (n >= 3 && n <= 6);
    const bool countValid = valid;
    for (const unsigned c : picked) valid = valid && c < colours.size();
    const std::size_t digits = n >= 5 ? 3 : 2;
    std::int64_t significand = 0;
    int exponent = 0;
    if (valid && n == 1) valid = picked[0] == 0;
    if (valid && n > 1) {
        for (std::size_t i = 0; i < digits; ++i) {
            valid = valid && picked[i] <= 9 && (i > 0 || picked[i] != 0);
            significand = significand * 10 + picked[i];
        }
        const unsigned m = picked[digits];
        valid = valid && m <= 12;
        exponent = m <= 9 ? static_cast<int>(m) : 9 - static_cast<int>(m);
        if (n >= 4) valid = valid && colours[picked[digits + 1]].tolerance;
        if (n == 6) valid = valid && colours[picked[5]].tcr != 0;
    }

    if (decoded.ok.has_value() != valid) fail("accepts differently from the rule", shown);
    if (!decoded.ok) {
        if (decoded.refusal.usage != !countValid) fail("usage refusal differs", shown);
        if (countValid && decoded.refusal.reason.rfind("band ", 0) != 0) fail("a refusal names no band", shown);
        return 0;
    }
    const Part& part = decoded.ok->part;
    if (n == 1) {
        if (part.value.amount != Decimal{} || part.tolerancePercent) fail("a link is no link", shown);
        return 0;
    }
    if (part.value.amount != normalized({significand, exponent})) fail("the wrong value", shown);
    const std::int64_t tolerance = n == 3 ? 2000 : colours[picked[digits + 1]].toleranceHundredths;
    if (!part.tolerancePercent || hundredthsOf(*part.tolerancePercent) != tolerance)
        fail("the wrong tolerance", shown);
    if (part.tcrPpmPerK != (n == 6 ? std::optional<std::int16_t>(colours[picked[5]].tcr) : std::nullopt))
        fail("the wrong coefficient", shown);

    // And back: the same bands for the same value, tolerance and coefficient.
    EncodeRequest request;
    request.bands = static_cast<int>(n);
    if (n > 3) request.tolerancePercent = part.tolerancePercent;
    request.tcrPpmPerK = part.tcrPpmPerK;
    const Result<Encoded> encoded = encodeBands(part.value, request);
    if (!encoded.ok) fail("a part read from bands cannot be encoded", shown);
    if (encoded.ok->count != n) fail("encoded to another count", shown);
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<unsigned>(encoded.ok->bands[i]) != picked[i]) fail("encoded to other bands", shown);
    return 0;
}
