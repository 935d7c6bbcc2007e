/*
 * Reads a resistor's or capacitor's written value by every scheme at once and keeps each reading
 * that fits. readMarking calls readOnly, which trims the text and strips any trailing tolerance or
 * voltage with takeSuffix. It then passes the rest to each scheme reader, and every reader must
 * consume the whole rest to succeed. The readers share digitsFrom, wordAt and the word tables.
 * Successful reads are appended to the Marking in call order, while failed ones compete to give
 * the furthest stop, which words the refusal. When the asked kind reads nothing but the other kind
 * reads, the refusal gains a hint.
 */
#include "engine/markings.h"

#include "engine/digits.h"
#include "engine/standards.h"

namespace ringcode {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Where a scheme stopped reading: the byte it could not take (the text's size
// when the text ended too early), and why when there is more to say.
struct Stop {
    std::size_t at = 0;
    std::string_view why;
};

// One scheme's result: when ok is false only stop matters, and when true amount is already
// normalized.
struct Read {
    bool ok = false;
    Decimal amount;
    Stop stop;
};

Read stopped(std::size_t at, std::string_view why = {}) { return {false, {}, {at, why}}; }
Read read(Decimal amount) { return {true, normalized(amount), {}}; }

// Given as the reason whenever detail::Digits refuses another digit, so the message names the
// cause rather than only the position.
constexpr std::string_view tooManyDigits = "more significant digits than 18";

// Digits, and with separators one '.' or ','; stops at the first other byte.
struct Digits {
    Decimal amount;
    std::size_t end = 0;
    int count = 0;  // digits seen, leading zeros too
    bool overflow = false;
};

// On overflow, end is the index of the refused digit, because the loop breaks before advancing.
// Otherwise end is the first byte not taken. With separators, a second '.' or ',' ends the run, so
// "1.2.3" stops at the second '.'. A lone "." gives count 0.
Digits digitsFrom(std::string_view t, std::size_t i, bool separators) {
    Digits d;
    detail::Digits digits;
    bool separator = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (isDigit(c)) {
            ++d.count;
            if (!(separator ? digits.addFraction(c - '0') : digits.add(c - '0'))) {
                d.overflow = true;
                break;
            }
        } else if (separators && !separator && (c == '.' || c == ',')) {
            separator = true;
        } else {
            break;
        }
    }
    d.amount = digits.value();
    d.end = i;
    return d;
}

struct Word {
    std::string_view text;
    std::int32_t exponent;
};

bool startsWith(std::string_view t, std::size_t at, std::string_view word) {
    return t.substr(at, word.size()) == word;
}

// The longest of the words at the position, if any.
const Word* wordAt(std::string_view t, std::size_t at, std::span<const Word> words) {
    const Word* best = nullptr;
    for (const Word& w : words)
        if (startsWith(t, at, w.text) && (!best || w.text.size() > best->text.size())) best = &w;
    return best;
}

// Two different byte sequences for the micro prefix, so either spelling reads as 10^-6.
constexpr std::string_view micro = "\u00B5", greekMu = "\u03BC";

constexpr Word prefixes[] = {{"p", -12}, {"n", -9}, {"u", -6}, {micro, -6}, {greekMu, -6},
                             {"m", -3},  {"k", 3},  {"K", 3},  {"M", 6},    {"G", 9}};
constexpr Word ohmUnits[] = {{"\u03A9", 0}, {"\u2126", 0}, {"ohm", 0},  {"ohms", 0},
                             {"Ohm", 0},    {"Ohms", 0},   {"R", 0}};
constexpr Word faradUnits[] = {{"F", 0}};

// The letter code: a letter in the place of the decimal point.
constexpr Word resistorLetters[] = {{"R", 0}, {"r", 0}, {"K", 3},  {"k", 3},  {"M", 6},
                                    {"G", 9}, {"T", 12}, {"L", -3}, {"m", -3}};
constexpr Word capacitorLetters[] = {{"p", -12}, {"n", -9}, {"u", -6},
                                     {micro, -6}, {greekMu, -6}, {"m", -3}};

// Reads the plain number with optional prefix and unit. For example, "10k" gives 10 with exponent
// +3, and a resistor's "47R" reads as 47. For "4K7", "4" is read and K taken as prefix, but no
// unit follows, so reading stops at byte 2 and leaves "4K7" to rkm.
Read number(std::string_view t, Kind kind) {
    const Digits d = digitsFrom(t, 0, true);
    if (d.overflow) return stopped(d.end, tooManyDigits);
    if (d.count == 0) return stopped(d.end);
    Decimal amount = d.amount;
    std::size_t i = d.end;
    // A bare number counts in ohms, or for a capacitor in picofarads: "100" is 100 pF.
    if (i == t.size()) {
        if (kind == Kind::capacitor) amount.exponent -= 12;  // picofarads
        return read(amount);
    }
    const std::span<const Word> units =
        kind == Kind::resistor ? std::span<const Word>(ohmUnits) : std::span<const Word>(faradUnits);

    // A second space fails, because neither a prefix nor a unit starts with a space.
    const bool spaced = t[i] == ' ';  // one space may stand after the number
    if (spaced) ++i;
    const Word* prefix = wordAt(t, i, prefixes);
    const Word* unit = nullptr;
    if (prefix) {
        amount.exponent += prefix->exponent;
        i += prefix->text.size();
        // A space after the prefix commits to a unit: "4.7 u F" reads, while "4.7 u x" stops at
        // the x.
        if (i < t.size() && t[i] == ' ') {
            ++i;
            unit = wordAt(t, i, units);
            if (!unit) return stopped(i);
        } else {
            unit = wordAt(t, i, units);
        }
    } else {
        unit = wordAt(t, i, units);
        if (!unit) return stopped(i);
    }
    if (unit) i += unit->text.size();
    if (i != t.size()) return stopped(i);
    if (kind == Kind::capacitor && !prefix && !unit) amount.exponent -= 12;
    return read(amount);
}

// Digits, a letter standing for the point, then digits. For example, "4K7" gives 4 and .7, scaled
// by 10^3 to 4700, and "R47" gives 0.47. Neither run may contain a separator.
Read rkm(std::string_view t, Kind kind) {
    const Digits before = digitsFrom(t, 0, false);
    if (before.overflow) return stopped(before.end, tooManyDigits);
    const std::span<const Word> letters = kind == Kind::resistor
                                              ? std::span<const Word>(resistorLetters)
                                              : std::span<const Word>(capacitorLetters);
    const Word* letter = wordAt(t, before.end, letters);
    if (!letter) return stopped(before.end);
    const std::size_t afterLetter = before.end + letter->text.size();
    Digits after = digitsFrom(t, afterLetter, false);
    if (after.end != t.size()) return stopped(after.end);
    // A letter alone, such as "K", has no digits, so it is reported as ending too early.
    if (before.count + after.count == 0) return stopped(t.size());

    // Both runs of digits as one number, the letter's place the point.
    detail::Digits digits;
    // Every byte outside the letter is a digit here, as checked above. Skipping the letter's full
    // byte range keeps multi-byte letters out of the number.
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (i >= before.end && i < afterLetter) continue;
        if (!(i < before.end ? digits.add(t[i] - '0') : digits.addFraction(t[i] - '0')))
            return stopped(i, tooManyDigits);
    }
    Decimal amount = digits.value();
    amount.exponent += letter->exponent;
    return read(amount);
}

// Digits only, exactly `length` of them, not led by 0 unless all are 0.
Read allDigits(std::string_view t, std::size_t length) {
    for (std::size_t i = 0; i < t.size() && i < length; ++i)
        if (!isDigit(t[i])) return stopped(i);
    if (t.size() < length) return stopped(t.size());
    if (t.size() > length) return stopped(length);
    // "047" stops at its first byte, while "000" passes as zero.
    if (t[0] == '0' && t.find_first_not_of('0') != std::string_view::npos) return stopped(0);
    return read({});
}

// Significant digits and a count of zeros: 472 is 47 × 10^2.
Read smd(std::string_view t, std::size_t length) {
    if (Read r = allDigits(t, length); !r.ok) return r;
    std::int64_t significand = 0;
    for (std::size_t i = 0; i + 1 < length; ++i) significand = significand * 10 + (t[i] - '0');
    return read({significand, t[length - 1] - '0'});
}

Read eia96(std::string_view t) {
    for (std::size_t i = 0; i < 2; ++i)
        if (i >= t.size() || !isDigit(t[i])) return stopped(std::min(i, t.size()));
    const int code = (t[0] - '0') * 10 + (t[1] - '0');
    // The check runs before the letter, so "99X" is refused at byte 0 with this reason.
    if (code < 1 || code > 96) return stopped(0, "an EIA-96 code is 01 to 96");
    if (t.size() < 3) return stopped(2);
    // Folds an ASCII lowercase letter to uppercase so both cases match the table.
    const char letter = t[2] >= 'a' && t[2] <= 'z' ? static_cast<char>(t[2] - 'a' + 'A') : t[2];
    const standards::Eia96Letter* found = nullptr;
    for (const auto& l : standards::eia96Letters)
        if (l.letter == letter) found = &l;
    if (!found) return stopped(2);
    if (t.size() > 3) return stopped(3);
    // The table is indexed from 0, so code 01 is entry 0.
    return read({standards::eia96[static_cast<std::size_t>(code - 1)], found->multiplierExponent});
}

// Picofarads, two digits and a count of zeros; 8 and 9 in the last place
// divide by 100 and 10 instead (109 is 1 pF), as capacitor makers print them.
Read capacitorCode(std::string_view t) {
    if (Read r = allDigits(t, 3); !r.ok) return r;
    // allDigits lets an all-zero "000" through, but this code needs a nonzero first digit.
    if (t[0] == '0') return stopped(0);
    const int last = t[2] - '0';
    const std::int32_t exponent = last == 8 ? -2 : last == 9 ? -1 : last;
    return read({(t[0] - '0') * 10 + (t[1] - '0'), exponent - 12});
}

// The start of the number that ends at `end`: digits with at most one '.' or
// ','; npos when there is none.
std::size_t numberStart(std::string_view t, std::size_t end) {
    std::size_t i = end;
    bool separator = false, digit = false;
    while (i > 0) {
        const char c = t[i - 1];
        if (isDigit(c)) {
            digit = true;
        } else if ((c == '.' || c == ',') && !separator) {
            separator = true;
        } else {
            break;
        }
        --i;
    }
    return digit ? i : std::string_view::npos;
}

// Takes a tolerance ("±1%", "+/-5 %", "1%") or a voltage rating ("25V",
// "6.3 V") off the end of t, with the space or '/' before it.
bool takeSuffix(std::string_view& t, Marking& marking) {
    if (t.empty()) return false;
    const char last = t.back();
    const bool tolerance = last == '%';
    if (!tolerance && last != 'V' && last != 'v') return false;
    if (tolerance ? marking.tolerancePercent.has_value() : marking.voltage.has_value())
        return false;
    std::size_t end = t.size() - 1;
    if (end > 0 && t[end - 1] == ' ') --end;
    const std::size_t start = numberStart(t, end);
    if (start == std::string_view::npos) return false;
    const std::optional<Decimal> number = parseDecimal(t.substr(start, end - start));
    if (!number) return false;

    std::size_t before = start;
    bool plusMinus = false;
    if (tolerance) {
        for (const std::string_view sign : {std::string_view("\u00B1"), std::string_view("+/-"),
                                            std::string_view("+-")}) {
            if (before >= sign.size() && t.substr(before - sign.size(), sign.size()) == sign) {
                before -= sign.size();
                plusMinus = sign == "\u00B1";
                break;
            }
        }
    }
    // A suffix with nothing before it, such as "5%" or "/5%", is left as the value.
    if (before == 0) return false;
    const char separator = t[before - 1];
    std::size_t valueEnd = before;
    if (separator == ' ' || separator == '/') --valueEnd;
    else if (!plusMinus) return false;
    if (valueEnd == 0) return false;

    if (tolerance) marking.tolerancePercent = *number;
    else marking.voltage = *number;
    t = t.substr(0, valueEnd);
    return true;
}

// How many characters (UTF-8 code points) lie before the byte.
std::size_t characterNumber(std::string_view t, std::size_t at) {
    // Counts the bytes that start a character, from 1, giving a 1-based character position for
    // messages.
    std::size_t n = 1;
    for (std::size_t i = 0; i < at && i < t.size(); ++i)
        if ((static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) ++n;
    return n;
}

// The character at the byte, as written, or the byte in hex when it starts no
// character.
std::string characterAt(std::string_view t, std::size_t at) {
    const auto lead = static_cast<unsigned char>(t[at]);
    // A stray continuation byte gets length 0, so it is always shown in hex.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    bool whole = length > 0 && at + length <= t.size();
    for (std::size_t i = 1; whole && i < length; ++i)
        whole = (static_cast<unsigned char>(t[at + i]) & 0xC0) == 0x80;
    std::string out;
    // Control bytes and DEL are shown in hex, so the message stays printable.
    if (whole && lead >= 0x20 && lead != 0x7F) {
        out += '\'';
        out.append(t.substr(at, length));
        out += '\'';
        return out;
    }
    // A broken sequence is named by all its bytes: the lead and the
    // continuation bytes that follow it, as far as it goes.
    constexpr char hex[] = "0123456789ABCDEF";
    std::size_t end = at + 1;
    if (lead >= 0x80 && !whole)
        while (end < t.size() && end - at < std::max<std::size_t>(length, 1) &&
               (static_cast<unsigned char>(t[end]) & 0xC0) == 0x80)
            ++end;
    out = end - at > 1 ? "bytes" : "byte";
    for (std::size_t i = at; i < end; ++i) {
        const auto byte = static_cast<unsigned char>(t[i]);
        out += " 0x";
        out += hex[byte >> 4];
        out += hex[byte & 15];
    }
    return out;
}

}  // namespace

std::string_view trimmed(std::string_view t) {
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r'))
        t.remove_suffix(1);
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    return t;
}

std::string_view schemeName(Scheme scheme) {
    constexpr std::string_view names[] = {"number", "rkm", "smd3", "smd4", "eia96", "code"};
    // Indexed by the enum's value, so this list must follow Scheme's order.
    return names[static_cast<std::size_t>(scheme)];
}

namespace {

Result<Marking> readOnly(std::string_view text, Kind kind) {
    std::string_view t = trimmed(text);
    if (t.empty()) return Result<Marking>::refused("no value given");

    Result<Marking> out;
    Marking& marking = out.ok.emplace();
    std::string_view value = t;
    // Takes suffixes from the end until none is left, so tolerance and voltage may come in either
    // order.
    while (takeSuffix(value, marking)) {
    }

    Stop furthest{0, {}};
    bool any = false;
    auto take = [&](Scheme scheme, const Read& r) {
        if (r.ok) {
            const Unit unit = kind == Kind::resistor ? Unit::ohm : Unit::farad;
            marking.readings[marking.count++] = {scheme, {r.amount, unit}};
            any = true;
        } else if (r.stop.at >= furthest.at) {
            furthest = r.stop;
        }
    };
    // With "4K7x", number stops at 2, rkm at 3 and smd3 at 1, so the message names 'x' at
    // character 4.
    take(Scheme::number, number(value, kind));
    take(Scheme::rkm, rkm(value, kind));
    if (kind == Kind::resistor) {
        take(Scheme::smd3, smd(value, 3));
        take(Scheme::smd4, smd(value, 4));
        take(Scheme::eia96, eia96(value));
    } else {
        take(Scheme::code, capacitorCode(value));
    }
    if (any) return out;

    std::string reason = "cannot read '" + std::string(t) + "': ";
    if (furthest.at >= value.size()) {
        reason += "it ends too early";
    } else {
        reason += "unexpected " + characterAt(t, furthest.at) + " at character " +
                  std::to_string(characterNumber(t, furthest.at));
    }
    if (!furthest.why.empty()) {
        reason += " (";
        reason += furthest.why;
        reason += ')';
    }
    return Result<Marking>::refused(std::move(reason));
}

}  // namespace

// The other kind's reading only adds a hint to the refusal and is then dropped.
Result<Marking> readMarking(std::string_view text, Kind kind) {
    Result<Marking> out = readOnly(text, kind);
    if (!out.ok) {
        const Kind other = kind == Kind::resistor ? Kind::capacitor : Kind::resistor;
        if (readOnly(text, other).ok)
            out.refusal.reason += kind == Kind::resistor ? "; a capacitor's value? (--capacitor)"
                                                         : "; a resistor's value? (no --capacitor)";
    }
    return out;
}

}  // namespace ringcode
