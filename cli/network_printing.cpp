/*
 * Prints the results of the combine and divide searches in the chosen format: one text line per
 * result for a person, tab-separated rows ranked from 1 with the escaped input in each, or a
 * single JSON object holding the input, the target and a results array. In JSON every exact
 * Fraction becomes an object with its fraction text and its significant decimal, and each network
 * also becomes a nested tree of exact part values. Text shows an exact decimal where one exists
 * and otherwise an approximation marked "≈". Errors go out in ppm.
 */
#include "cli/network_printing.h"

#include "cli/json.h"

namespace ringcode::cli {

namespace {

// {"fraction": "P/Q", "decimal": "…", "unit": …}
void exact(JsonLine& line, std::string_view name, const Fraction& q, std::string_view unit = {}) {
    line.key(name).beginObject().field("fraction", fractionText(q)).field("decimal", significantText(q));
    if (!unit.empty()) line.field("unit", unit);
    line.endObject();
}

// Recursive. A leaf writes its part, parts.values[node.part] with the set's unit, as an exact
// value. An inner node writes {"series":[…]} or {"parallel":[…]} holding its members in order, so
// 6800 + 2200 becomes {"series":[{…6800…},{…2200…}]}.
void tree(JsonLine& line, const Node& node, const PartSet& parts) {
    if (node.isPart) {
        line.value({parts.values[node.part], parts.unit});
        return;
    }
    line.beginObject().key(node.joining == Joining::series ? "series" : "parallel").beginArray();
    for (const Node& member : node.members) tree(line, member, parts);
    line.endArray().endObject();
}

// The network with plain decimals for its parts: "6800 + 2200".
std::string plainNetwork(const Node& node, const PartSet& parts) {
    return networkText(node, parts, [](const Value& part) { return decimalText(part.amount); });
}

// An exact value for a person: "9 Ком", or "≈3,14159268597 Ком".
std::string personValue(const Fraction& q, Unit unit) {
    // exactDecimal decides: a value it can write exactly prints as it is, any other gets the "≈"
    // sign before roundedDecimal's text.
    if (const std::optional<Decimal> d = exactDecimal(q)) return valueText({*d, unit});
    std::string out = "\u2248";
    out += valueText({roundedDecimal(q), unit});
    return out;
}

std::string personNumber(const Fraction& q) {
    // The same choice as personValue but for a bare number: a comma as the decimal separator, and
    // 12 significant digits when inexact.
    if (const std::optional<Decimal> d = exactDecimal(q)) return decimalText(*d, ',');
    std::string out = "\u2248";
    out += significantText(q, 12, ',');
    return out;
}

std::string personVolts(const Fraction& q) { return personNumber(q) + " \u0412"; }

// A relative error times a million, as placesText writes it; an error of 1/117000 is 8.547008…
// ppm, so "8.547" at three places.
std::string ppm(const Fraction& error) { return placesText(error * 1000000); }

}  // namespace

std::string signedPpm(const Fraction& error) {
    // Only an exact zero prints as "0". For the rest the sign comes from the unrounded error, so
    // −1e-10 prints "−0", never "+0" or "0".
    if (error == 0) return "0";
    // The sign from the error itself: one that rounds to 0 keeps it.
    return (error < 0 ? "\u2212" : "+") + ppm(abs(error));
}

void printCombinations(std::string& out, Format format, std::string_view input, const Value& target,
                       const PartSet& parts, std::span<const Combination> found) {
    // Every case returns, and the switch has no default, so a Format outside these three prints
    // nothing.
    switch (format) {
    case Format::text:
        for (const Combination& c : found) {
            out += c.text;
            out += " = ";
            out += personValue(c.value, parts.unit);
            out += ", ";
            out += signedPpm(c.error);
            out += " ppm\n";
        }
        return;
    case Format::tsv: {
        // The input is escaped once and repeated as the first field of every row; rank starts at
        // 1, in the order of found.
        const std::string field = tsvField(input);
        std::size_t rank = 0;
        for (const Combination& c : found) {
            joinFields(out, {field, std::to_string(++rank), plainNetwork(c.network, parts), significantText(c.value),
                         ppm(c.error), std::to_string(c.parts)});
            out += '\n';
        }
        return;
    }
    case Format::json: {
        // One object for the whole target: the destructor closes it and adds the newline when the
        // case returns, so all results share one line.
        JsonLine line(out);
        line.field("input", input).field("target", target).key("results").beginArray();
        for (const Combination& c : found) {
            line.beginObject().field("network", c.text).key("tree");
            tree(line, c.network, parts);
            line.field("parts", c.parts).field("distinct", c.distinct);
            // The value carries the set's unit symbol; the error is a ratio with no unit.
            exact(line, "value", c.value, unitSymbol(parts.unit));
            exact(line, "error", c.error);
            line.field("error_ppm", ppm(c.error)).endObject();
        }
        line.endArray();
        return;
    }
    }
}

void printDivisions(std::string& out, Format format, std::string_view input, const DivideTarget& target,
                    const PartSet& parts, std::span<const Division> found) {
    // Set only when the argument was an output voltage; each Vout shown is then the ratio times
    // vin.
    const std::optional<Fraction>& vin = target.vin;
    switch (format) {
    case Format::text:
        for (const Division& d : found) {
            out += "R1 = " + d.r1Text + ", R2 = " + d.r2Text + ": k = " + fractionText(d.ratio);
            const std::string number = personNumber(d.ratio);
            // personNumber puts "≈" in front of an inexact number; that sign is three UTF-8 bytes,
            // and the substr skips them so that the sign moves between the fraction and the
            // decimal. The ratio 1/3 gives "k = 1/3 ≈ 0,333333333333", and 1/4 gives "k = 1/4 =
            // 0,25".
            out += number.starts_with("\u2248") ? " \u2248 " : " = ";
            out += std::string_view(number).substr(number.starts_with("\u2248") ? 3 : 0);
            out += ", " + signedPpm(d.error) + " ppm; R1 + R2 = " + personValue(d.total, Unit::ohm);
            // ratioMax is read whenever ratioMin is set, so the two must be set together.
            if (d.ratioMin) out += "; k " + personNumber(*d.ratioMin) + " to " + personNumber(*d.ratioMax);
            if (vin) {
                out += "; Vout " + personVolts(d.ratio * *vin);
                if (d.ratioMin) out += " (" + personVolts(*d.ratioMin * *vin) + " to " + personVolts(*d.ratioMax * *vin) + ")";
            }
            out += '\n';
        }
        return;
    case Format::tsv: {
        const std::string field = tsvField(input);
        std::size_t rank = 0;
        for (const Division& d : found) {
            joinFields(out, {field, std::to_string(++rank), plainNetwork(d.r1, parts), plainNetwork(d.r2, parts),
                         significantText(d.ratio), ppm(d.error), significantText(d.total), std::to_string(d.parts)});
            // Extra columns are appended after a tab, so rows carry 8, 9, 10 or 11 fields
            // depending on whether a ratio range and vin are present.
            if (d.ratioMin) joinFields(out += '\t', {significantText(*d.ratioMin), significantText(*d.ratioMax)});
            if (vin) {
                joinFields(out += '\t', {significantText(d.ratio * *vin)});
                if (d.ratioMin)
                    joinFields(out += '\t', {significantText(*d.ratioMin * *vin), significantText(*d.ratioMax * *vin)});
            }
            out += '\n';
        }
        return;
    }
    case Format::json: {
        JsonLine line(out);
        line.field("input", input);
        // The header holds the target ratio and, given vin, vin with the target Vout, both in
        // volts.
        exact(line, "ratio", target.ratio);
        if (vin) {
            exact(line, "vin", *vin, "V");
            exact(line, "vout", target.ratio * *vin, "V");
        }
        line.key("results").beginArray();
        for (const Division& d : found) {
            line.beginObject();
            // Writes one leg, r1 or r2, as an object holding its network text, its tree, and its
            // exact value in ohms.
            const auto leg = [&](std::string_view name, const Node& node, const std::string& text) {
                line.key(name).beginObject().field("network", text).key("tree");
                tree(line, node, parts);
                exact(line, "value", node.value, unitSymbol(Unit::ohm));
                line.endObject();
            };
            leg("r1", d.r1, d.r1Text);
            leg("r2", d.r2, d.r2Text);
            line.field("parts", d.parts).field("distinct", d.distinct);
            exact(line, "ratio", d.ratio);
            exact(line, "error", d.error);
            line.field("error_ppm", ppm(d.error));
            exact(line, "total", d.total, unitSymbol(Unit::ohm));
            if (d.ratioMin) {
                exact(line, "ratio_min", *d.ratioMin);
                exact(line, "ratio_max", *d.ratioMax);
            }
            if (vin) {
                exact(line, "vout", d.ratio * *vin, "V");
                if (d.ratioMin) {
                    exact(line, "vout_min", *d.ratioMin * *vin, "V");
                    exact(line, "vout_max", *d.ratioMax * *vin, "V");
                }
            }
            line.endObject();
        }
        line.endArray();
        return;
    }
    }
}

}  // namespace ringcode::cli
