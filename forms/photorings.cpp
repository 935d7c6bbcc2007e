#include "forms/photorings.h"

#include "forms/qtext.h"

#include <QString>

using ringcode::Band;
using ringcode::RingColourId;

namespace {

// The window's colours are the colour code's first twelve, in its order.
std::optional<RingColourId> windowColour(Band band) {
    const auto n = static_cast<std::size_t>(band);
    if (n >= ringcode::ringColourCount) return std::nullopt;
    return static_cast<RingColourId>(n);
}

// "Жёлтый" -> "жёлтым", "Голубой" -> "голубым": as in "кольцо 1 не может быть чёрным".
std::string instrumental(std::string_view caption) {
    QString text = qtext(caption).toLower();
    if (text.endsWith(QStringLiteral("ый")) || text.endsWith(QStringLiteral("ой"))) text.chop(2);
    return (text + QStringLiteral("ым")).toStdString();
}

std::optional<int> toleranceIndex(const std::optional<ringcode::Decimal>& percent) {
    if (!percent) return 0;  // no tolerance ring: "20%"
    const std::string text = ringcode::decimalText(*percent) + "%";
    for (std::size_t i = 0; i < ringcode::toleranceSteps.size(); ++i)
        if (ringcode::toleranceSteps[i].listText == text) return static_cast<int>(i);
    return std::nullopt;
}

}  // namespace

RingPlanOrLack ringPlan(const PhotoReading& reading) {
    const std::vector<Band>& rings = reading.best.rings;
    RingPlan plan;
    // Three rings carry no tolerance ring; four and five end with it.
    if (rings.size() < 3 || rings.size() > 5)
        return {std::nullopt, "в окне нет резистора с " + std::to_string(rings.size()) + " кольцами"};
    if (reading.best.value.unit != ringcode::Unit::ohm) return {std::nullopt, "это не резистор"};
    const std::size_t valueCount = rings.size() == 3 ? 3 : rings.size() - 1;
    plan.ringcount = static_cast<std::uint8_t>(valueCount + 1);

    for (std::size_t i = 0; i < valueCount; ++i) {
        const int ring = static_cast<int>(i) + 1;
        const std::optional<RingColourId> colour = windowColour(rings[i]);
        if (!colour || !ringcode::offeredColours(ring, plan.ringcount).contains(*colour)) {
            return {std::nullopt, "кольцо " + std::to_string(ring) + " не может быть " +
                                      instrumental(colour ? ringcode::ringColour(*colour).caption : "Розовый")};
        }
        plan.valueRings.push_back(*colour);
    }

    const std::optional<int> tolerance = toleranceIndex(reading.tolerancePercent);
    if (!tolerance) {
        // With a decimal comma, as the window writes its values.
        return {std::nullopt, "в списке нет погрешности " + ringcode::decimalText(*reading.tolerancePercent, ',') + "%"};
    }
    plan.toleranceIndex = *tolerance;

    // The window reads the rings by its own rules; they must come to the
    // reader's value, or the value area would show another part.
    auto code = [&](std::size_t i) { return i < valueCount ? ringcode::ringColour(plan.valueRings[i]).code : ringcode::Code{0}; };
    auto colour = [&](std::size_t i) {
        return i < valueCount ? ringcode::ringColour(plan.valueRings[i]).value : ringcode::clBody;
    };
    const std::optional<ringcode::Reading> shown = ringcode::readRings({.ringcount = plan.ringcount,
                                                                        .code1 = code(0),
                                                                        .code2 = code(1),
                                                                        .code3 = code(2),
                                                                        .code4 = code(3),
                                                                        .ring3 = colour(2),
                                                                        .ring4 = colour(3),
                                                                        .kind = ringcode::Kind::resistor});
    if (!shown || shown->text() != ringcode::valueText(reading.best.value))
        return {std::nullopt, "окно не может показать величину " + ringcode::valueText(reading.best.value)};
    return {plan, {}};
}
