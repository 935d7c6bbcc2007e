#include "cli/printing.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace ringcode::cli {

namespace {

using Json = nlohmann::ordered_json;

void appendNumber(std::string& out, std::int64_t n) {
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, n).ptr);
}

std::string_view unitSymbol(Unit unit) { return unit == Unit::ohm ? "\u03A9" : "F"; }

// One line of tab-separated fields.
void appendFields(std::string& out, std::initializer_list<std::string_view> fields) {
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first) out += '\t';
        out += field;
        first = false;
    }
    out += '\n';
}

std::string optionalText(const std::optional<Decimal>& d) { return d ? decimalText(*d) : std::string(); }

std::string optionalNumber(const std::optional<std::int16_t>& n) {
    return n ? std::to_string(*n) : std::string();
}

void appendLine(std::string& out, const Json& object) {
    // Whatever bytes the input held, the line stays valid UTF-8.
    out += object.dump(-1, ' ', false, Json::error_handler_t::replace);
    out += '\n';
}

Json jsonValue(const Value& value) {
    const Decimal d = normalized(value.amount);
    return Json{{"significand", d.significand}, {"exponent", d.exponent}, {"unit", unitSymbol(value.unit)}};
}

Json jsonDecimal(const std::optional<Decimal>& d) {
    return d ? Json(decimalText(*d)) : Json(nullptr);
}

// " ±5 %", " ±0,05 %"
void appendTolerance(std::string& out, const std::optional<Decimal>& percent) {
    if (!percent) return;
    out += " \u00B1";
    out += decimalText(*percent, ',');
    out += " %";
}

void appendSeriesNames(std::string& out, SeriesSet set, char separator) {
    bool first = true;
    for (std::size_t i = 0; i < seriesCount; ++i) {
        if ((static_cast<unsigned>(set) >> i & 1U) == 0) continue;
        if (!first) out += separator;
        out += seriesName(static_cast<Series>(i));
        first = false;
    }
}

std::string bandNames(std::span<const Band> bands) {
    std::string out;
    for (const Band band : bands) {
        if (!out.empty()) out += ' ';
        out += ringcode::bandName(band);
    }
    return out;
}

}  // namespace

void printDecoded(std::string& out, Format format, std::string_view input, const Decoded& decoded) {
    const Part& part = decoded.part;
    switch (format) {
    case Format::text:
        out += valueText(part.value);
        if (!part.tolerancePercent) out += " (zero-ohm link)";
        appendTolerance(out, part.tolerancePercent);
        if (part.tcrPpmPerK) {
            out += ' ';
            appendNumber(out, *part.tcrPpmPerK);
            out += " ppm/K";
        }
        if (decoded.series != 0) {
            out += "; series ";
            appendSeriesNames(out, decoded.series, ' ');
        }
        if (decoded.reversed) {
            out += "; reversed ";
            out += valueText(decoded.reversed->value);
            appendTolerance(out, decoded.reversed->tolerancePercent);
        }
        out += '\n';
        return;
    case Format::tsv: {
        std::string series;
        appendSeriesNames(series, decoded.series, ' ');
        const std::optional<Part>& reversed = decoded.reversed;
        appendFields(out, {decimalText(part.value.amount), unitSymbol(part.value.unit),
                           optionalText(part.tolerancePercent), optionalNumber(part.tcrPpmPerK), series,
                           reversed ? decimalText(reversed->value.amount) : std::string(),
                           reversed ? optionalText(reversed->tolerancePercent) : std::string()});
        return;
    }
    case Format::json: {
        Json series = Json::array();
        for (std::size_t i = 0; i < seriesCount; ++i)
            if ((static_cast<unsigned>(decoded.series) >> i & 1U) != 0) series.push_back(seriesName(static_cast<Series>(i)));
        Json reversed = nullptr;
        if (decoded.reversed)
            reversed = Json{{"value", jsonValue(decoded.reversed->value)},
                            {"tolerance_percent", jsonDecimal(decoded.reversed->tolerancePercent)}};
        appendLine(out, Json{{"input", input},
                             {"value", jsonValue(part.value)},
                             {"tolerance_percent", jsonDecimal(part.tolerancePercent)},
                             {"tcr_ppm_per_k", part.tcrPpmPerK ? Json(*part.tcrPpmPerK) : Json(nullptr)},
                             {"series", std::move(series)},
                             {"reversed", std::move(reversed)}});
        return;
    }
    }
}

void printMarking(std::string& out, Format format, std::string_view input, const Marking& marking) {
    switch (format) {
    case Format::text: {
        bool first = true;
        for (const SchemeReading& r : marking.found()) {
            if (!first) out += "; ";
            first = false;
            out += schemeName(r.scheme);
            out += ": ";
            out += valueText(r.value);
            appendTolerance(out, marking.tolerancePercent);
            if (marking.voltage) {
                out += ' ';
                out += decimalText(*marking.voltage, ',');
                out += " \u0412";
            }
        }
        out += '\n';
        return;
    }
    case Format::tsv:
        out += unitSymbol(marking.readings[0].value.unit);
        out += '\t';
        out += optionalText(marking.tolerancePercent);
        out += '\t';
        out += optionalText(marking.voltage);
        for (const SchemeReading& r : marking.found()) {
            out += '\t';
            out += schemeName(r.scheme);
            out += '\t';
            out += decimalText(r.value.amount);
        }
        out += '\n';
        return;
    case Format::json: {
        Json readings = Json::array();
        for (const SchemeReading& r : marking.found()) {
            Json reading{{"scheme", schemeName(r.scheme)}, {"value", jsonValue(r.value)}};
            if (marking.tolerancePercent) reading["tolerance_percent"] = decimalText(*marking.tolerancePercent);
            if (marking.voltage) reading["voltage_v"] = decimalText(*marking.voltage);
            readings.push_back(std::move(reading));
        }
        appendLine(out, Json{{"input", input}, {"readings", std::move(readings)}});
        return;
    }
    }
}

void printEncoded(std::string& out, Format format, std::string_view input, const Value& value,
                  const Encoded& encoded) {
    switch (format) {
    case Format::text:
        out += bandNames(encoded.used());
        out += "; ";
        out += valueText(value);
        appendTolerance(out, encoded.tolerancePercent);
        if (encoded.tcrPpmPerK) {
            out += ' ';
            appendNumber(out, *encoded.tcrPpmPerK);
            out += " ppm/K";
        }
        out += '\n';
        return;
    case Format::tsv:
        appendFields(out, {bandNames(encoded.used()), decimalText(value.amount), unitSymbol(value.unit),
                           decimalText(encoded.tolerancePercent), optionalNumber(encoded.tcrPpmPerK)});
        return;
    case Format::json: {
        Json bands = Json::array();
        for (const Band band : encoded.used()) bands.push_back(bandName(band));
        appendLine(out, Json{{"input", input},
                             {"value", jsonValue(value)},
                             {"bands", std::move(bands)},
                             {"tolerance_percent", decimalText(encoded.tolerancePercent)},
                             {"tcr_ppm_per_k",
                              encoded.tcrPpmPerK ? Json(*encoded.tcrPpmPerK) : Json(nullptr)}});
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
        out += valueText(nearest.nearest);
        out += " (below ";
        out += valueText(nearest.below);
        out += ", above ";
        out += valueText(nearest.above);
        out += ")\n";
        return;
    case Format::tsv:
        appendFields(out, {decimalText(nearest.nearest.amount), decimalText(nearest.below.amount),
                           decimalText(nearest.above.amount), unitSymbol(value.unit), seriesName(series)});
        return;
    case Format::json:
        appendLine(out, Json{{"input", input},
                             {"value", jsonValue(value)},
                             {"series", seriesName(series)},
                             {"nearest", jsonValue(nearest.nearest)},
                             {"below", jsonValue(nearest.below)},
                             {"above", jsonValue(nearest.above)}});
        return;
    }
}

void printSeries(std::string& out, Format format, std::string_view input, Series series) {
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
            if (text || !first) out += ' ';
            first = false;
            appendNumber(out, v);
        }
        out += '\n';
        return;
    }
    case Format::json: {
        Json values = Json::array();
        for (const std::uint16_t v : seriesValues(series)) values.push_back(v);
        appendLine(out, Json{{"input", input},
                             {"series", seriesName(series)},
                             {"tolerance_percent", tolerance},
                             {"values", std::move(values)}});
        return;
    }
    }
}

void printRefusal(std::string& out, Format format, std::string_view input, std::string_view reason) {
    switch (format) {
    case Format::text:
        out += "error: ";
        out += reason;
        out += '\n';
        return;
    case Format::tsv:
        out += "error\t";
        for (const char c : reason) out += c == '\t' ? ' ' : c;  // one field, whatever it quotes
        out += '\n';
        return;
    case Format::json:
        appendLine(out, Json{{"input", input}, {"error", reason}});
        return;
    }
}

}  // namespace ringcode::cli
