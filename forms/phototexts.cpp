#include "forms/phototexts.h"

#include "engine/ringcode.h"
#include "forms/qtext.h"
#include "photo/refusal.h"

#include <QStringList>

#include <cmath>

namespace {

using ringcode::photo::Refusal;
using ringcode::photo::codeOf;

struct CodeText {
    std::string_view code;
    const char* text;
};

// Every code the reader or its client gives, in the window's words.
constexpr CodeText codeTexts[] = {
    {codeOf(Refusal::noResistor), "На снимке не найден резистор"},
    {codeOf(Refusal::ringsUnclear), "На снимке не различить цвета колец"},
    {codeOf(Refusal::imageTooSmall), "Снимок слишком мал"},
    {codeOf(Refusal::imageTooNarrow), "Снимок слишком узкий"},
    {codeOf(Refusal::imageTooLarge), "Снимок слишком велик"},
    {codeOf(Refusal::fileTooLarge), "Файл снимка слишком велик"},
    {codeOf(Refusal::emptyFile), "Файл снимка пуст"},
    {codeOf(Refusal::notAnImage), "Файл - не снимок JPEG или PNG"},
    {codeOf(Refusal::truncated), "Файл снимка повреждён"},
    {codeOf(Refusal::corrupt), "Файл снимка повреждён"},
    {codeOf(Refusal::unsupported), "Такой вид JPEG не поддерживается"},
    {codeOf(Refusal::unreadableFile), "Файл снимка не читается"},
    {codeOf(Refusal::outOfMemory), "Не хватило памяти, чтобы прочитать снимок"},
    {codeOf(Refusal::readerBroken), "Программа чтения снимков повреждена"},
    {codeOf(Refusal::readerFailed), "Программа чтения снимков завершилась с ошибкой"},
    {codeOf(Refusal::wouldOverwrite), "Рисунок снимка записался бы поверх снимка"},
    {codeOf(Refusal::badLine), "Строка не называет файл снимка"},
    {codeOf(Refusal::outOfTime), "Резистор не прочитан: время на снимок вышло"},
    {codeOf(Refusal::tooManyParts), "На снимке больше резисторов, чем читается за раз"},
    {readerMissing, "Не найдена программа чтения снимков ringcode-photo"},
    {readerCrashed, "Программа чтения снимков завершилась с ошибкой"},
    {readerGarbled, "Программа чтения снимков завершилась с ошибкой"},
    {readerTooSlow, "Чтение снимка заняло слишком много времени"},
    {photoNotWritten, "Снимок не записать во временный файл"},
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

// "15 Ком" with a no-break space, as the window's value label keeps a value
// and its unit together: a line is not to end between them.
QString valueWords(const ringcode::Value& value) {
    QString text = qtext(ringcode::valueText(value));
    if (const qsizetype space = text.lastIndexOf(QLatin1Char(' ')); space > 0) text[space] = QChar(0x00A0);
    return text;
}

}  // namespace

QString photoReasonText(std::string_view code) {
    for (const CodeText& known : codeTexts)
        if (code == known.code) return QString::fromUtf8(known.text);
    // A code from a newer reader: its English message is no answer here.
    return QString::fromUtf8(unknownReasonText);
}

QString photoLackText(const PhotoReading& reading, std::string_view lack) {
    return QStringLiteral("Кольца на снимке: ") + ringWords(reading.best.rings) + QStringLiteral(" - ") + qtext(lack);
}

QString photoLikeliestText(const PhotoReading& reading) {
    return QStringLiteral("Цвета колец на снимке не различить наверняка.\nВероятнее всего: ") +
           ringWords(reading.best.rings) + QStringLiteral(" - ") + valueWords(reading.best.value) +
           QStringLiteral(" (уверенность ") + percent(reading.best.confidence) +
           QStringLiteral(")\nУстановить эти кольца?");
}

QString photoPartsText(const PhotoReading& reading) {
    if (reading.partsSeen < 2) return {};
    return QStringLiteral("Резисторов на снимке: ") + QString::number(reading.partsSeen) +
           QStringLiteral(". Прочитан ближайший к центру снимка.");
}
