#include "forms/phototexts.h"

#include "engine/ringcode.h"
#include "forms/qtext.h"

#include <QStringList>

#include <cmath>

namespace {

struct ReasonText {
    std::string_view reason;  // the reason, or how it starts
    const char* text;
};

// The reader's reasons as it words them; the first that the reason starts with wins.
constexpr ReasonText reasonTexts[] = {
    {"no resistor found", "На снимке не найден резистор"},
    {"rings unclear", "На снимке не различить цвета колец"},
    {"the image is too small", "Снимок слишком мал"},
    {"cannot read the image: the file is empty", "Файл снимка пуст"},
    {"cannot read the image: not a JPEG or PNG file", "Файл - не снимок JPEG или PNG"},
    {"cannot read the image: the JPEG data is truncated", "Файл снимка повреждён"},
    {"cannot read the image: the PNG data is truncated", "Файл снимка повреждён"},
    {"cannot read the image: corrupt", "Файл снимка повреждён"},
    {"cannot read the image", "Файл снимка не читается"},
    {readerMissing, "Не найдена программа чтения снимков ringcode-photo"},
    {readerFailed, "Программа чтения снимков завершилась с ошибкой"},
    {readerGarbled, "Программа чтения снимков завершилась с ошибкой"},
    {photoNotWritten, "Снимок не записать во временный файл"},
    {"the reader failed", "Программа чтения снимков завершилась с ошибкой"},
    {"the colour table cannot be read", "Программа чтения снимков повреждена"},
    {"the ring segmenter cannot be read", "Программа чтения снимков повреждена"},
    {"the part finder cannot be read", "Программа чтения снимков повреждена"},
};

QString ringWords(const std::vector<ringcode::Band>& rings) {
    QStringList words;
    for (const ringcode::Band band : rings) {
        const auto n = static_cast<std::size_t>(band);
        words << (n < ringcode::ringColourCount ? qtext(ringcode::ringColours[n].caption) : QStringLiteral("Розовый"))
                     .toLower();
    }
    return words.join(QLatin1Char(' '));
}

QString percent(double confidence) { return QString::number(std::lround(confidence * 100)) + QLatin1Char('%'); }

}  // namespace

QString photoReasonText(std::string_view reason) {
    for (const ReasonText& known : reasonTexts)
        if (reason.starts_with(known.reason)) return QString::fromUtf8(known.text);
    // A reason this window does not know yet is passed on as it stands.
    return QStringLiteral("Кольца по снимку не прочитаны (") + qtext(reason) + QLatin1Char(')');
}

QString photoLackText(const PhotoReading& reading, std::string_view lack) {
    return QStringLiteral("Кольца на снимке: ") + ringWords(reading.best.rings) + QStringLiteral(" - ") + qtext(lack);
}

QString photoUnsureText(const PhotoReading& reading) {
    QString text = QStringLiteral("Уверенность чтения ") + percent(reading.best.confidence);
    if (!reading.alternatives.empty()) {
        text += QStringLiteral("\nДругие варианты:");
        for (const PhotoCandidate& other : reading.alternatives)
            text += QLatin1Char('\n') + ringWords(other.rings) + QStringLiteral(" - ") +
                    qtext(ringcode::valueText(other.value)) + QStringLiteral(" (") + percent(other.confidence) +
                    QLatin1Char(')');
    }
    return text;
}
