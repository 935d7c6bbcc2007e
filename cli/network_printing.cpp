#include "cli/network_printing.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace ringcode::cli {

namespace {

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

std::string_view unitSymbol(Unit unit) { return unit == Unit::ohm ? "\u03A9" : "F"; }

// The bytes as valid UTF-8: a byte that starts no character becomes U+FFFD.
std::string validUtf8(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool good = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; good && k < length; ++k)
            good = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        if (good && length > 1) {
            // No overlong forms, surrogates or values past U+10FFFF.
            const auto c1 = static_cast<unsigned char>(text[i + 1]);
            if (length == 2) good = c >= 0xC2;
            if (length == 3) good = !(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 >= 0xA0);
            if (length == 4) good = !(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 >= 0x90) && c <= 0xF4;
        }
        if (good) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += "\uFFFD";
            ++i;
        }
    }
    return out;
}

void key(Writer& w, std::string_view name) { w.Key(name.data(), static_cast<rapidjson::SizeType>(name.size())); }
void string(Writer& w, std::string_view text) {
    w.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

void value(Writer& w, const Decimal& amount, Unit unit) {
    const Decimal d = normalized(amount);
    w.StartObject();
    key(w, "significand");
    w.Int64(d.significand);
    key(w, "exponent");
    w.Int(d.exponent);
    key(w, "unit");
    string(w, unitSymbol(unit));
    w.EndObject();
}

// {"fraction": "P/Q", "decimal": "…", "unit": …}
void exact(Writer& w, const Fraction& q, std::string_view unit = {}) {
    w.StartObject();
    key(w, "fraction");
    string(w, fractionText(q));
    key(w, "decimal");
    string(w, significantText(q));
    if (!unit.empty()) {
        key(w, "unit");
        string(w, unit);
    }
    w.EndObject();
}

void tree(Writer& w, const Node& node, const PartSet& parts) {
    if (node.isPart) {
        value(w, parts.values[node.part], parts.unit);
        return;
    }
    w.StartObject();
    key(w, node.joining == Joining::series ? "series" : "parallel");
    w.StartArray();
    for (const Node& member : node.members) tree(w, member, parts);
    w.EndArray();
    w.EndObject();
}

void endLine(std::string& out, const rapidjson::StringBuffer& buffer) {
    out.append(buffer.GetString(), buffer.GetSize());
    out += '\n';
}

// The network with plain decimals for its parts: "6800 + 2200".
std::string plainNetwork(const Node& node, const PartSet& parts) {
    if (node.isPart) return decimalText(parts.values[node.part]);
    std::string out;
    for (const Node& member : node.members) {
        if (!out.empty()) out += node.joining == Joining::series ? " + " : " \u2225 ";
        if (!member.isPart) out += '(';
        out += plainNetwork(member, parts);
        if (!member.isPart) out += ')';
    }
    return out;
}

// An exact value for a person: "9 Ком", or "≈3,14159268597 Ком".
std::string personValue(const Fraction& q, Unit unit) {
    if (const std::optional<Decimal> d = exactDecimal(q)) return valueText({*d, unit});
    std::string out = "\u2248";
    out += valueText({roundedDecimal(q), unit});
    return out;
}

std::string personNumber(const Fraction& q) {
    if (const std::optional<Decimal> d = exactDecimal(q)) return decimalText(*d, ',');
    std::string out = "\u2248";
    out += significantText(q, 12, ',');
    return out;
}

std::string personVolts(const Fraction& q) { return personNumber(q) + " \u0412"; }

std::string ppm(const Fraction& error) { return placesText(error * 1000000); }

void fields(std::string& out, std::initializer_list<std::string_view> list) {
    bool first = true;
    for (const std::string_view f : list) {
        if (!first) out += '\t';
        out += f;
        first = false;
    }
}

}  // namespace

std::string signedPpm(const Fraction& error) {
    if (error == 0) return "0";
    std::string text = ppm(error);
    if (text.front() == '-') text.replace(0, 1, "\u2212");
    else text.insert(0, 1, '+');
    return text;
}

void printCombinations(std::string& out, Format format, std::string_view input, const Value& target,
                       const PartSet& parts, std::span<const Combination> found) {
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
        std::size_t rank = 0;
        for (const Combination& c : found) {
            fields(out, {input, std::to_string(++rank), plainNetwork(c.network, parts), significantText(c.value),
                         ppm(c.error), std::to_string(c.parts)});
            out += '\n';
        }
        return;
    }
    case Format::json: {
        rapidjson::StringBuffer buffer;
        Writer w(buffer);
        w.StartObject();
        key(w, "input");
        string(w, validUtf8(input));
        key(w, "target");
        value(w, target.amount, target.unit);
        key(w, "results");
        w.StartArray();
        for (const Combination& c : found) {
            w.StartObject();
            key(w, "network");
            string(w, c.text);
            key(w, "tree");
            tree(w, c.network, parts);
            key(w, "parts");
            w.Int(c.parts);
            key(w, "distinct");
            w.Int(c.distinct);
            key(w, "value");
            exact(w, c.value, unitSymbol(parts.unit));
            key(w, "error");
            exact(w, c.error);
            key(w, "error_ppm");
            string(w, ppm(c.error));
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
        endLine(out, buffer);
        return;
    }
    }
}

void printDivisions(std::string& out, Format format, std::string_view input, const DivideTarget& target,
                    const PartSet& parts, std::span<const Division> found) {
    const std::optional<Fraction>& vin = target.vin;
    switch (format) {
    case Format::text:
        for (const Division& d : found) {
            out += "R1 = " + d.r1Text + ", R2 = " + d.r2Text + ": k = " + fractionText(d.ratio);
            const std::string number = personNumber(d.ratio);
            out += number.starts_with("\u2248") ? " \u2248 " : " = ";
            out += std::string_view(number).substr(number.starts_with("\u2248") ? 3 : 0);
            out += ", " + signedPpm(d.error) + " ppm; R1 + R2 = " + personValue(d.total, Unit::ohm);
            if (d.ratioMin) out += "; k " + personNumber(*d.ratioMin) + " to " + personNumber(*d.ratioMax);
            if (vin) {
                out += "; Vout " + personVolts(d.ratio * *vin);
                if (d.ratioMin) out += " (" + personVolts(*d.ratioMin * *vin) + " to " + personVolts(*d.ratioMax * *vin) + ")";
            }
            out += '\n';
        }
        return;
    case Format::tsv: {
        std::size_t rank = 0;
        for (const Division& d : found) {
            fields(out, {input, std::to_string(++rank), plainNetwork(d.r1, parts), plainNetwork(d.r2, parts),
                         significantText(d.ratio), ppm(d.error), significantText(d.total), std::to_string(d.parts)});
            if (d.ratioMin) fields(out += '\t', {significantText(*d.ratioMin), significantText(*d.ratioMax)});
            if (vin) {
                fields(out += '\t', {significantText(d.ratio * *vin)});
                if (d.ratioMin)
                    fields(out += '\t', {significantText(*d.ratioMin * *vin), significantText(*d.ratioMax * *vin)});
            }
            out += '\n';
        }
        return;
    }
    case Format::json: {
        rapidjson::StringBuffer buffer;
        Writer w(buffer);
        w.StartObject();
        key(w, "input");
        string(w, validUtf8(input));
        key(w, "ratio");
        exact(w, target.ratio);
        if (vin) {
            key(w, "vin");
            exact(w, *vin, "V");
            key(w, "vout");
            exact(w, target.ratio * *vin, "V");
        }
        key(w, "results");
        w.StartArray();
        for (const Division& d : found) {
            w.StartObject();
            const auto leg = [&](std::string_view name, const Node& node, const std::string& text) {
                key(w, name);
                w.StartObject();
                key(w, "network");
                string(w, text);
                key(w, "tree");
                tree(w, node, parts);
                key(w, "value");
                exact(w, node.value, unitSymbol(Unit::ohm));
                w.EndObject();
            };
            leg("r1", d.r1, d.r1Text);
            leg("r2", d.r2, d.r2Text);
            key(w, "parts");
            w.Int(d.parts);
            key(w, "distinct");
            w.Int(d.distinct);
            key(w, "ratio");
            exact(w, d.ratio);
            key(w, "error");
            exact(w, d.error);
            key(w, "error_ppm");
            string(w, ppm(d.error));
            key(w, "total");
            exact(w, d.total, unitSymbol(Unit::ohm));
            if (d.ratioMin) {
                key(w, "ratio_min");
                exact(w, *d.ratioMin);
                key(w, "ratio_max");
                exact(w, *d.ratioMax);
            }
            if (vin) {
                key(w, "vout");
                exact(w, d.ratio * *vin, "V");
                if (d.ratioMin) {
                    key(w, "vout_min");
                    exact(w, *d.ratioMin * *vin, "V");
                    key(w, "vout_max");
                    exact(w, *d.ratioMax * *vin, "V");
                }
            }
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
        endLine(out, buffer);
        return;
    }
    }
}

}  // namespace ringcode::cli
