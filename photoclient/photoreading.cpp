/*
 * Parses the reader's output, one JSON record to a line, into PhotoReadings. A record is either a
 * reading (a best candidate, tolerance, alternatives and place) or a refusal (error, code and
 * optionally the likeliest reading). Every field is checked, and any malformed field makes the
 * whole output readerGarbled rather than a partial reading. centralReading then picks, among the
 * records the reader counts as parts, the one whose body lies nearest the photo's centre.
 */
#include "photoclient/photoreading.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

PhotoReading garbled() {
    PhotoReading reading;
    reading.code = readerGarbled;
    return reading;
}

// An empty array, a non-string entry or an unknown colour name all give none.
std::optional<std::vector<ringcode::Band>> ringsOf(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    std::vector<ringcode::Band> rings;
    for (const QJsonValue& word : value.toArray()) {
        if (!word.isString()) return std::nullopt;
        const std::optional<ringcode::Band> band = ringcode::bandNamed(word.toString().toStdString());
        if (!band) return std::nullopt;
        rings.push_back(*band);
    }
    if (rings.empty()) return std::nullopt;
    return rings;
}

// {"significand": 47, "exponent": 2, "unit": "Ω"}; the significand is written
// as a JSON integer, which a double holds exactly up to 2^53.
std::optional<ringcode::Value> valueOf(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    const QJsonValue significand = o.value(QLatin1String("significand"));
    const QJsonValue exponent = o.value(QLatin1String("exponent"));
    const QString unit = o.value(QLatin1String("unit")).toString();
    // QJsonValue holds every JSON number as a double, so isDouble is true for integers too.
    if (!significand.isDouble() || !exponent.isDouble()) return std::nullopt;
    const double s = significand.toDouble();
    const double e = exponent.toDouble();
    // Both must be whole numbers: 4.7 as a significand is refused, and so is an exponent beyond
    // ±1000.
    if (s != std::floor(s) || std::fabs(s) > 9007199254740992.0 || e != std::floor(e) || std::fabs(e) > 1000)
        return std::nullopt;
    ringcode::Value result;
    result.amount = ringcode::normalized({static_cast<std::int64_t>(s), static_cast<std::int32_t>(e)});
    // Only these two exact units are taken: Ω must be U+03A9, so the separate ohm sign U+2126 is
    // refused.
    if (unit == QStringLiteral("\u03A9"))
        result.unit = ringcode::Unit::ohm;
    else if (unit == QLatin1String("F"))
        result.unit = ringcode::Unit::farad;
    else
        return std::nullopt;
    return result;
}

std::optional<double> confidenceOf(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double c = value.toDouble();
    // Written as a negation, so a value that fails both comparisons is refused too.
    if (!(c >= 0 && c <= 1)) return std::nullopt;
    return c;
}

std::optional<PhotoCandidate> candidateOf(const QJsonObject& o) {
    const auto rings = ringsOf(o.value(QLatin1String("rings")));
    const auto value = valueOf(o.value(QLatin1String("value")));
    const auto confidence = confidenceOf(o.value(QLatin1String("confidence")));
    // All three fields must parse, or the candidate is none.
    if (!rings || !value || !confidence) return std::nullopt;
    return PhotoCandidate{*rings, *value, *confidence};
}

// The rings, value, confidence and tolerance of a reading, into best.
bool readCandidate(const QJsonObject& o, PhotoReading& reading) {
    const std::optional<PhotoCandidate> best = candidateOf(o);
    if (!best) return false;
    reading.best = *best;
    const QJsonValue tolerance = o.value(QLatin1String("tolerance_percent"));
    // The tolerance must be a decimal written as a string, such as "5"; one that does not parse
    // fails the record.
    if (tolerance.isString()) {
        reading.tolerancePercent = ringcode::parseDecimal(tolerance.toString().toStdString());
        return reading.tolerancePercent.has_value();
    }
    // Absent or null means the part has no tolerance ring; a JSON number here is refused.
    return tolerance.isNull() || tolerance.isUndefined();
}

// Whether the reader counts the record as a part, and the photo's count of
// them; a record without them (a stand-in's) counts as no part.
bool readCount(const QJsonObject& o, PhotoReading& reading) {
    const QJsonValue counted = o.value(QLatin1String("counted"));
    const QJsonValue parts = o.value(QLatin1String("parts"));
    // counted may be absent, which counts as false, or a boolean; anything else is malformed.
    if (!counted.isUndefined() && !counted.isBool()) return false;
    reading.counted = counted.toBool(false);
    // Without parts, partsSeen stays 0.
    if (parts.isUndefined()) return true;
    const double count = parts.toDouble(-1);
    // The count must be a whole number from 0 to 1000.
    if (!parts.isDouble() || count != std::floor(count) || count < 0 || count > 1000) return false;
    reading.partsSeen = static_cast<int>(count);
    return true;
}

// The part's number and its body's centre, where the record gives them.
bool readPlace(const QJsonObject& o, PhotoReading& reading) {
    if (!readCount(o, reading)) return false;
    const QJsonValue part = o.value(QLatin1String("part"));
    // Every counted record must give a part, so centralReading can rely on its centre.
    if (part.isUndefined()) return !reading.counted;  // a part counted has its place
    const double number = part.toDouble(-1);
    // Part numbers run from 1 to 1000.
    if (!part.isDouble() || number != std::floor(number) || number < 1 || number > 1000) return false;
    reading.part = static_cast<int>(number);
    // A missing body or centre yields an empty array, which fails the size test below.
    const QJsonValue centre = o.value(QLatin1String("body")).toObject().value(QLatin1String("centre"));
    const QJsonArray xy = centre.toArray();
    if (xy.size() != 2 || !xy[0].isDouble() || !xy[1].isDouble()) return false;
    reading.centre = std::pair(xy[0].toDouble(), xy[1].toDouble());
    const QJsonArray size = o.value(QLatin1String("image")).toArray();
    // The photo's size is optional: a malformed image field is ignored, unlike a malformed centre.
    if (size.size() == 2 && size[0].isDouble() && size[1].isDouble())
        reading.photoSize = std::pair(size[0].toDouble(), size[1].toDouble());
    return true;
}

PhotoReading parseRecord(std::string_view line) {
    QJsonParseError error{};
    // fromRawData does not copy, which is enough here because the line outlives the parse within
    // this call.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(line.data(), static_cast<qsizetype>(line.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return garbled();
    const QJsonObject o = document.object();

    // The mere presence of an error key, even null, makes the record a refusal; the message must
    // then be a string.
    if (const QJsonValue message = o.value(QLatin1String("error")); !message.isUndefined()) {
        const QJsonValue code = o.value(QLatin1String("code"));
        // An empty code would make the reading look sure(), so it is refused.
        if (!message.isString() || !code.isString() || code.toString().isEmpty()) return garbled();
        PhotoReading reading;
        reading.code = code.toString().toStdString();
        reading.message = message.toString().toStdString();
        if (!readPlace(o, reading)) return garbled();
        const QJsonValue likeliest = o.value(QLatin1String("likeliest"));
        if (likeliest.isUndefined()) return reading;
        // A likeliest reading must be whole, as a reading would be, or the record is garbled.
        if (!likeliest.isObject() || !readCandidate(likeliest.toObject(), reading)) return garbled();
        reading.likeliest = true;
        return reading;
    }

    PhotoReading reading;
    if (!readCandidate(o, reading) || !readPlace(o, reading)) return garbled();
    const QJsonValue alternatives = o.value(QLatin1String("alternatives"));
    if (!alternatives.isUndefined()) {
        if (!alternatives.isArray()) return garbled();
        for (const QJsonValue& alternative : alternatives.toArray()) {
            const std::optional<PhotoCandidate> candidate =
                alternative.isObject() ? candidateOf(alternative.toObject()) : std::nullopt;
            if (!candidate) return garbled();
            reading.alternatives.push_back(*candidate);
        }
    }
    return reading;
}

}  // namespace

PhotoReading centralReading(std::string_view output) {
    std::vector<PhotoReading> parts;
    while (!output.empty()) {
        const std::size_t end = output.find('\n');
        // Text after the last newline means the output was cut off.
        if (end == std::string_view::npos) return garbled();  // a record is a whole line
        parts.push_back(parseRecord(output.substr(0, end)));
        // A single garbled record makes the whole answer garbled.
        if (parts.back().code == readerGarbled) return garbled();
        output.remove_prefix(end + 1);
    }
    if (parts.empty()) return garbled();
    // The reader decided which records are parts and how many: nothing is
    // counted again here.
    std::vector<const PhotoReading*> found;
    for (const PhotoReading& part : parts)
        if (part.counted) found.push_back(&part);
    // With no counted record, the first record is returned, such as a refusal for the whole photo;
    // with one counted record, that record is returned.
    if (found.size() < 2) return found.empty() ? parts.front() : *found.front();
    // The photo's centre; the parts' middle should the reader not say.
    std::pair<double, double> middle{0, 0};
    // Takes the photo's size from the first counted record only.
    if (const auto& size = found.front()->photoSize) {
        middle = {size->first / 2, size->second / 2};
    } else {
        for (const PhotoReading* part : found) {
            // The mean of the centres, each divided before summing. Every counted record has a
            // centre, as readPlace requires.
            middle.first += part->centre->first / static_cast<double>(found.size());
            middle.second += part->centre->second / static_cast<double>(found.size());
        }
    }
    auto distance = [&](const PhotoReading* part) {
        // For a 4000×3000 photo the middle is (2000, 1500). A part at (1000, 1500) lies 1000 away
        // and one at (2600, 1800) lies about 671 away, so the second is chosen.
        return std::hypot(part->centre->first - middle.first, part->centre->second - middle.second);
    };
    // min_element keeps the first of equal distances, so a tie goes to the earlier record.
    return **std::min_element(found.begin(), found.end(),
                              [&](const PhotoReading* a, const PhotoReading* b) { return distance(a) < distance(b); });
}
