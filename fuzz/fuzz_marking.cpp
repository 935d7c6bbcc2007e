// Fuzzes the written values and markings: no text may crash the reading or
// give a value that is not exact, and where a scheme's rule is short the
// reading is checked against a rule written here.
//
// Input: one byte of settings (bit 0: capacitor; bits 1-3: a series for the
// nearest value), then the text.
#include "engine/ringcode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace ringcode;

[[noreturn]] void fail(const char* what, std::string_view text) {
    std::fprintf(stderr, "fuzz_marking: %s for '%.*s'\n", what, static_cast<int>(text.size()), text.data());
    std::abort();
}

bool digitsOnly(std::string_view t) {
    if (t.empty()) return false;
    for (const char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

// Digits as an exact number: leading zeros dropped, trailing ones moved into
// the exponent. None past eighteen significant digits.
std::optional<Decimal> exact(std::string_view digits, std::int32_t exponent) {
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    while (!digits.empty() && digits.back() == '0') {
        digits.remove_suffix(1);
        ++exponent;
    }
    if (digits.empty()) return Decimal{};
    if (digits.size() > 18) return std::nullopt;
    std::int64_t s = 0;
    for (const char c : digits) s = s * 10 + (c - '0');
    return Decimal{s, exponent};
}

const SchemeReading* readingOf(const Marking& m, Scheme scheme) {
    for (const SchemeReading& r : m.found())
        if (r.scheme == scheme) return &r;
    return nullptr;
}

// What a scheme's own rule gives for a bare text (no spaces, no suffix).
void checkShortRules(std::string_view t, Kind kind, const Result<Marking>& m) {
    const bool resistor = kind == Kind::resistor;
    auto expect = [&](Scheme scheme, std::optional<Decimal> value) {
        const SchemeReading* r = m.ok ? readingOf(*m.ok, scheme) : nullptr;
        if (!value) {
            if (r) fail("a reading no rule gives", t);
            return;
        }
        if (!r) fail("a reading the rule gives is missing", t);
        if (r->value.amount != *value) fail("a reading differs from the rule", t);
    };

    // Digits alone: a number, and the codes by their length.
    if (digitsOnly(t)) {
        std::optional<Decimal> number = exact(t, resistor ? 0 : -12);
        expect(Scheme::number, number);
        const bool lead = t[0] != '0' || t.find_first_not_of('0') == std::string_view::npos;
        if (resistor) {
            for (const std::size_t length : {std::size_t{3}, std::size_t{4}}) {
                std::optional<Decimal> smd;
                if (t.size() == length && lead)
                    smd = exact(t.substr(0, length - 1), t[length - 1] - '0');
                expect(length == 3 ? Scheme::smd3 : Scheme::smd4, smd);
            }
        } else {
            std::optional<Decimal> code;
            if (t.size() == 3 && t[0] != '0') {
                const int last = t[2] - '0';
                code = exact(t.substr(0, 2), (last == 8 ? -2 : last == 9 ? -1 : last) - 12);
            }
            expect(Scheme::code, code);
        }
    }

    // The letter code: digits, one letter, digits.
    const std::string_view letters = resistor ? "RrKkMGTLm" : "pnum";
    const std::size_t at = t.find_first_not_of("0123456789");
    if (at != std::string_view::npos && letters.find(t[at]) != std::string_view::npos &&
        (t.size() == at + 1 || digitsOnly(t.substr(at + 1))) && t.size() > 1) {
        static constexpr struct {
            char letter;
            std::int32_t exponent;
        } powers[] = {{'R', 0}, {'r', 0}, {'K', 3}, {'k', 3}, {'M', 6},  {'G', 9},
                      {'T', 12}, {'L', -3}, {'p', -12}, {'n', -9}, {'u', -6}};
        std::int32_t power = -3;  // m, milli for both kinds
        for (const auto& p : powers)
            if (p.letter == t[at]) power = p.exponent;
        const std::string digits = std::string(t.substr(0, at)) + std::string(t.substr(at + 1));
        expect(Scheme::rkm, exact(digits, power - static_cast<std::int32_t>(t.size() - at - 1)));
    }

    // EIA-96: the n-th value of the E96 series, and a letter.
    if (resistor && t.size() == 3 && digitsOnly(t.substr(0, 2))) {
        const int n = (t[0] - '0') * 10 + (t[1] - '0');
        const std::string_view letterSet = "ZYRXSABHCDEFzyrxsabhcdef";
        static constexpr std::int32_t exponents[] = {-3, -2, -2, -1, -1, 0, 1, 1, 2, 3, 4, 5};
        const std::size_t l = letterSet.find(t[2]);
        std::optional<Decimal> value;
        if (n >= 1 && n <= 96 && l != std::string_view::npos)
            value = normalized({seriesValues(Series::e96)[static_cast<std::size_t>(n - 1)], exponents[l % 12]});
        expect(Scheme::eia96, value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Kind kind = (data[0] & 1U) != 0 ? Kind::capacitor : Kind::resistor;
    const auto series = static_cast<Series>((data[0] >> 1 & 7U) % seriesCount);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const Result<Marking> m = readMarking(text, kind);
    checkShortRules(text, kind, m);
    if (!m.ok) {
        if (m.refusal.reason.empty()) fail("a refusal without a reason", text);
        return 0;
    }
    if (m.ok->count == 0) fail("accepted without a reading", text);

    for (const SchemeReading& r : m.ok->found()) {
        const Decimal d = r.value.amount;
        if (d.significand < 0 || d.significand >= 1'000'000'000'000'000'000LL) fail("not a significand", text);
        if (d != normalized(d)) fail("a trailing zero in the significand", text);
        if (r.value.unit != (kind == Kind::resistor ? Unit::ohm : Unit::farad)) fail("the wrong unit", text);

        // Written out in full and read again, the value is the same.
        const std::string written = decimalText(d) + (kind == Kind::resistor ? " ohm" : "F");
        const Result<Marking> again = readMarking(written, kind);
        if (!again.ok || again.ok->readings[0].value != r.value) fail("the value does not read back", text);

        // The series neighbours hold the value between them and are in the series.
        const Result<Nearest> n = nearestValues(r.value, series);
        if (d.significand == 0) {
            if (n.ok) fail("a nearest value of zero", text);
            continue;
        }
        if (!n.ok) fail("no nearest value", text);
        const SeriesSet bit = static_cast<SeriesSet>(1U << static_cast<unsigned>(series));
        for (const Value& v : {n.ok->below, n.ok->above, n.ok->nearest})
            if ((seriesHolding(v.amount) & bit) == 0) fail("a neighbour outside the series", text);
        if (!(n.ok->nearest == n.ok->below || n.ok->nearest == n.ok->above)) fail("nearest is no neighbour", text);
    }
    return 0;
}
