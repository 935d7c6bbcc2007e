/*
 * Turns the engine's decoded parts, marking readings, band codes, nearest series values, series
 * listings and refusals into output lines, appending each line to a string the caller owns. Each
 * print function switches on Format and builds a line of text for a person, a tab-separated line,
 * or a JSON object through JsonLine. The helpers in the anonymous namespace are shared by the text
 * and TSV branches. In text, tolerances and voltages are written with a decimal comma, while TSV
 * and JSON use the default decimal form. Optional values become empty TSV fields rather than
 * dropped ones, which keeps the columns of printDecoded, printEncoded and printNearest in place.
 */
#include "cli/printing.h"

#include "cli/json.h"

#include <algorithm>
#include <charconv>

namespace ringcode::cli {

namespace {

// to_chars returns the end of the characters it wrote, so only those bytes are appended. 24 bytes
// hold any int64, whose longest form (the minimum, with its sign) is 20 characters.
void appendNumber(std::string& out, std::int64_t n) {
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, n).ptr);
}


// An empty value writes nothing, which in TSV leaves an empty field between the surrounding tabs.
void appendOptional(std::string& out, const std::optional<Decimal>& d) {
    if (d) appendDecimalText(out, *d);
}

// No value gives an empty string, so joinFields still emits the field and the column count stays
// fixed.
std::string optionalNumber(const std::optional<std::int16_t>& n) {
    return n ? std::to_string(*n) : std::string();
}

// " ±5 %", " ±0,05 %"
void appendTolerance(std::string& out, const std::optional<Decimal>& percent) {
    // With no tolerance nothing at all is added, not even the leading space; otherwise the number
    // is written with a comma as its decimal separator.
    if (!percent) return;
    out += " \u00B1";
    appendDecimalText(out, *percent, ',');
    out += " %";
}

// Bit i of the set stands for the Series whose underlying value is i. Names come out in that bit
// order, joined by separator, and an empty set writes nothing.
void appendSeriesNames(std::string& out, SeriesSet set, char separator) {
    bool first = true;
    for (std::size_t i = 0; i < seriesCount; ++i) {
        if ((static_cast<unsigned>(set) >> i & 1U) == 0) continue;
        if (!first) out += separator;
        out += seriesName(static_cast<Series>(i));
        first = false;
    }
}

// Band names are separated by single spaces, with none before the first; an empty span gives an
// empty string.
std::string bandNames(std::span<const Band> bands) {
    std::string out;
    for (const Band band : bands) {
        if (!out.empty()) out += ' ';
        out += ringcode::bandName(band);
    }
    return out;
}

}  // namespace

// Every unit other than ohm prints as F.
std::string_view unitSymbol(Unit unit) { return unit == Unit::ohm ? "\u03A9" : "F"; }

// No tab goes before the first field or after the last, and no newline is added. Empty fields
// still count, so the fields "a", "" and "b" give a, tab, tab, b.
void joinFields(std::string& out, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first) out += '\t';
        out += field;
        first = false;
    }
}

// The text is trimmed first, then any tab left inside it becomes a space, so the text cannot spill
// into extra columns.
std::string tsvField(std::string_view text) {
    std::string field = shown(trimmed(text));
    std::replace(field.begin(), field.end(), '\t', ' ');
    return field;
}

// readBands gives a tolerance to every reading except the single black band, so a missing
// tolerance marks the zero-ohm link; appendTolerance then adds nothing.
void appendPartText(std::string& out, const Part& part) {
    appendValueText(out, part.value);
    if (!part.tolerancePercent) out += " (zero-ohm link)";
    appendTolerance(out, part.tolerancePercent);
}

void printDecoded(std::string& out, Format format, std::string_view input, const Decoded& decoded) {
    const Part& part = decoded.part;
    switch (format) {
    case Format::text:
        appendPartText(out, part);
        if (part.tcrPpmPerK) {
            out += ' ';
            appendNumber(out, *part.tcrPpmPerK);
            out += " ppm/K";
        }
        // A series set of 0 means the value lies in no series, and the whole clause is dropped.
        if (decoded.series != 0) {
            out += "; series ";
            appendSeriesNames(out, decoded.series, ' ');
        }
        // reversed is the reading from the last band, present only when that order reads at all.
        // Only its value and tolerance are shown, not its ppm/K.
        if (decoded.reversed) {
            out += "; reversed ";
            appendValueText(out, decoded.reversed->value);
            appendTolerance(out, decoded.reversed->tolerancePercent);
        }
        out += '\n';
        return;
    // There are always seven fields: amount, unit, tolerance, ppm/K, series names, reversed amount
    // and reversed tolerance. Absent ones stay empty so that the columns line up across a batch.
    case Format::tsv: {
        // The fields as joinFields joins them, written in place: this is a batch's hot path.
        appendDecimalText(out, part.value.amount);
        out += '\t';
        out += unitSymbol(part.value.unit);
        out += '\t';
        appendOptional(out, part.tolerancePercent);
        out += '\t';
        if (part.tcrPpmPerK) appendNumber(out, *part.tcrPpmPerK);
        out += '\t';
        appendSeriesNames(out, decoded.series, ' ');
        out += '\t';
        if (decoded.reversed) appendDecimalText(out, decoded.reversed->value.amount);
        out += '\t';
        if (decoded.reversed) appendOptional(out, decoded.reversed->tolerancePercent);
        out += '\n';
        return;
    }
    case Format::json: {
        JsonLine line(out);
        line.field("input", input)
            .field("value", part.value)
            .field("tolerance_percent", part.tolerancePercent)
            .field("tcr_ppm_per_k", part.tcrPpmPerK)
            .key("series")
            .beginArray();
        // Series names go into the array in bit order, and the array is empty when the value lies
        // in no series.
        for (std::size_t i = 0; i < seriesCount; ++i)
            if ((static_cast<unsigned>(decoded.series) >> i & 1U) != 0) line.string(seriesName(static_cast<Series>(i)));
        line.endArray().key("reversed");
        // Without a reverse reading the reversed key gets null; otherwise it gets an object with
        // its own value and tolerance.
        if (!decoded.reversed) {
            line.null();
            return;
        }
        line.beginObject()
            .field("value", decoded.reversed->value)
            .field("tolerance_percent", decoded.reversed->tolerancePercent)
            .endObject();
        return;
    }
    }
}

void printMarking(std::string& out, Format format, std::string_view input, const Marking& marking) {
    switch (format) {
    case Format::text: {
        bool first = true;
        // Each scheme found becomes one clause, joined by "; ". The marking's single tolerance and
        // voltage are repeated after each reading's value.
        for (const SchemeReading& r : marking.found()) {
            if (!first) out += "; ";
            first = false;
            out += schemeName(r.scheme);
            out += ": ";
            appendValueText(out, r.value);
            appendTolerance(out, marking.tolerancePercent);
            if (marking.voltage) {
                out += ' ';
                appendDecimalText(out, *marking.voltage, ',');
                out += " \u0412";
            }
        }
        out += '\n';
        return;
    }
    case Format::tsv:
        // The unit comes from the first entry of readings, followed by tolerance and voltage
        // (empty when absent). Then comes a pair of scheme name and amount for each reading found,
        // so the number of fields grows with the number of schemes.
        out += unitSymbol(marking.readings[0].value.unit);
        out += '\t';
        appendOptional(out, marking.tolerancePercent);
        out += '\t';
        appendOptional(out, marking.voltage);
        for (const SchemeReading& r : marking.found()) {
            out += '\t';
            out += schemeName(r.scheme);
            out += '\t';
            appendDecimalText(out, r.value.amount);
        }
        out += '\n';
        return;
    case Format::json: {
        JsonLine line(out);
        line.field("input", input).key("readings").beginArray();
        for (const SchemeReading& r : marking.found()) {
            line.beginObject().field("scheme", schemeName(r.scheme)).field("value", r.value);
            // The tolerance and voltage keys appear only when they are set, and every reading
            // object repeats them.
            if (marking.tolerancePercent) line.field("tolerance_percent", marking.tolerancePercent);
            if (marking.voltage) line.field("voltage_v", marking.voltage);
            line.endObject();
        }
        line.endArray();
        return;
    }
    }
}

void printEncoded(std::string& out, Format format, std::string_view input, const Value& value,
                  const Encoded& encoded) {
    switch (format) {
    case Format::text:
        // The bands come first, then the value as it was asked for, then the tolerance and ppm/K
        // the encoding settled on.
        out += bandNames(encoded.used());
        out += "; ";
        appendValueText(out, value);
        appendTolerance(out, encoded.tolerancePercent);
        if (encoded.tcrPpmPerK) {
            out += ' ';
            appendNumber(out, *encoded.tcrPpmPerK);
            out += " ppm/K";
        }
        out += '\n';
        return;
    case Format::tsv:
        // There are five fields: the band names sharing one field with spaces between them, the
        // amount, the unit, the tolerance, and the ppm/K (empty when the code carries none).
        joinFields(out, {bandNames(encoded.used()), decimalText(value.amount), unitSymbol(value.unit),
                         decimalText(encoded.tolerancePercent), optionalNumber(encoded.tcrPpmPerK)});
        out += '\n';
        return;
    case Format::json: {
        JsonLine line(out);
        line.field("input", input).field("value", value).key("bands").beginArray();
        for (const Band band : encoded.used()) line.string(bandName(band));
        // The tolerance goes in as decimalText's string, whereas printDecoded passes the Decimal
        // itself.
        line.endArray()
            .field("tolerance_percent", decimalText(encoded.tolerancePercent))
            .field("tcr_ppm_per_k", encoded.tcrPpmPerK);
        return;
    }
    }
}

void printNearest(std::string& out, Format format, std::string_view input, const Value& value,
                  Series series, const Nearest& nearest) {
    switch (format) {
    case Format::text:
        out += seriesName(series);
        out += ": ";
        // The closest series value comes first, then its neighbours below and above, each with its
        // unit.
        appendValueText(out, nearest.nearest);
        out += " (below ";
        appendValueText(out, nearest.below);
        out += ", above ";
        appendValueText(out, nearest.above);
        out += ")\n";
        return;
    case Format::tsv:
        // Only amounts are written, in the order nearest, below, above. They share one unit, taken
        // from the value asked for, and the series name comes last.
        joinFields(out, {decimalText(nearest.nearest.amount), decimalText(nearest.below.amount),
                         decimalText(nearest.above.amount), unitSymbol(value.unit), seriesName(series)});
        out += '\n';
        return;
    case Format::json:
        JsonLine(out)
            .field("input", input)
            .field("value", value)
            .field("series", seriesName(series))
            .field("nearest", nearest.nearest)
            .field("below", nearest.below)
            .field("above", nearest.above);
        return;
    }
}

void printSeries(std::string& out, Format format, std::string_view input, Series series) {
    // This default-form tolerance serves TSV and JSON; the text branch formats its own with a
    // decimal comma.
    const std::string tolerance = decimalText(seriesTolerance(series));
    switch (format) {
    case Format::text:
    case Format::tsv: {
        const bool text = format == Format::text;
        out += seriesName(series);
        out += text ? " \u00B1" : "\t";
        out += text ? decimalText(seriesTolerance(series), ',') : tolerance;
        out += text ? " %:" : "\t";
        bool first = true;
        for (const std::uint16_t v : seriesValues(series)) {
            // Text puts a space before every value, the first one after the colon included. TSV
            // separates the values by single spaces, with none right after the tab.
            if (text || !first) out += ' ';
            first = false;
            appendNumber(out, v);
        }
        out += '\n';
        return;
    }
    case Format::json: {
        JsonLine line(out);
        line.field("input", input).field("series", seriesName(series)).field("tolerance_percent", tolerance);
        line.key("values").beginArray();
        for (const std::uint16_t v : seriesValues(series)) line.integer(v);
        line.endArray();
        return;
    }
    }
}

void printRefusal(std::string& out, Format format, std::string_view input, std::string_view reason) {
    switch (format) {
    case Format::text:
        out += "error: ";
        // Text and TSV pass the reason through shown, while JSON gets the reason as it is, next to
        // the input it refuses.
        out += shown(reason);
        out += '\n';
        return;
    case Format::tsv:
        out += "error\t";
        for (const char c : shown(reason)) out += c == '\t' ? ' ' : c;  // one field, whatever it quotes
        out += '\n';
        return;
    case Format::json:
        JsonLine(out).field("input", input).field("error", reason);
        return;
    }
}

}  // namespace ringcode::cli
