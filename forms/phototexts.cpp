/*
 * Turns the photo reader's results into the window's Russian messages. A reason code is looked up
 * in a fixed table, and codes missing from it fall back to one general text. The other functions
 * build message lines from a reading's best candidate: its ring colours in lower case, its value
 * with a no-break space before the unit, and its confidence as a whole percent. A parts note is
 * built only when the photo held more than one part.
 */
#include "forms/phototexts.h"

#include "engine/ringcode.h"
#include "forms/qtext.h"
#include "photo/refusal.h"

#include <QStringList>

#include <cmath>

namespace {

using ringcode::photo::RefusalCode;
using ringcode::photo::codeOf;

// Pairs a reason code with its UTF-8 Russian message; text stays a plain C string so the table can
// be constexpr.
struct CodeText {
    std::string_view code;
    const char* text;
};

// Every code the reader or its client gives, in the window's words.
constexpr CodeText codeTexts[] = {
    {codeOf(RefusalCode::noResistor), "На снимке не найден резистор"},
    {codeOf(RefusalCode::ringsUnclear), "На снимке не различить цвета колец"},
    {codeOf(RefusalCode::imageTooSmall), "Снимок слишком мал"},
    {codeOf(RefusalCode::imageTooNarrow), "Снимок слишком узкий"},
    {codeOf(RefusalCode::imageTooLarge), "Снимок слишком велик"},
    {codeOf(RefusalCode::fileTooLarge), "Файл снимка слишком велик"},
    {codeOf(RefusalCode::emptyFile), "Файл снимка пуст"},
    {codeOf(RefusalCode::notAnImage), "Файл - не снимок JPEG или PNG"},
    {codeOf(RefusalCode::truncated), "Файл снимка повреждён"},
    {codeOf(RefusalCode::corrupt), "Файл снимка повреждён"},
    {codeOf(RefusalCode::unsupported), "Такой вид JPEG не поддерживается"},
    {codeOf(RefusalCode::unreadableFile), "Файл снимка не читается"},
    {codeOf(RefusalCode::outOfMemory), "Не хватило памяти, чтобы прочитать снимок"},
    {codeOf(RefusalCode::readerBroken), "Программа чтения снимков повреждена"},
    {codeOf(RefusalCode::readerFailed), "Программа чтения снимков завершилась с ошибкой"},
    {codeOf(RefusalCode::wouldOverwrite), "Рисунок снимка записался бы поверх снимка"},
    {codeOf(RefusalCode::badLine), "Строка не называет файл снимка"},
    {codeOf(RefusalCode::outOfTime), "Резистор не прочитан: время на снимок вышло"},
    {codeOf(RefusalCode::tooManyParts), "На снимке больше резисторов, чем читается за раз"},
    {readerMissing, "Не найдена программа чтения снимков ringcode-photo"},
    {readerCrashed, "Программа чтения снимков завершилась с ошибкой"},
    {readerGarbled, "Программа чтения снимков завершилась с ошибкой"},
    {readerTooSlow, "Чтение снимка заняло слишком много времени"},
    {photoNotWritten, "Снимок не записать во временный файл"},
};

// Bands past the colour table are shown with the fallback caption "Розовый", and the words are
// lower-cased and joined with single spaces.
QString ringWords(const std::vector<ringcode::Band>& rings) {
    QStringList words;
    for (const ringcode::Band band : rings) {
        const auto n = static_cast<std::size_t>(band);
        words << (n < ringcode::ringColourCount ? qtext(ringcode::ringColours[n].caption) : QStringLiteral("Розовый"))
                     .toLower();
    }
    return words.join(QLatin1Char(' '));
}

// Rounds to the nearest whole percent, so a confidence of 0.876 gives "88%".
QString percent(double confidence) { return QString::number(std::lround(confidence * 100)) + QLatin1Char('%'); }

// "15 Ком" with a no-break space, as the window's value label keeps a value
// and its unit together: a line is not to end between them.
QString valueWords(const ringcode::Value& value) {
    QString text = qtext(ringcode::valueText(value));
    // Only the last space is replaced, the one before the unit; a space at position 0 is left
    // alone because of the check space > 0.
    if (const qsizetype space = text.lastIndexOf(QLatin1Char(' ')); space > 0) text[space] = QChar(0x00A0);
    return text;
}

}  // namespace

// Searches the table in order and takes the first matching code; several codes may share a text.
QString photoReasonText(std::string_view code) {
    for (const CodeText& known : codeTexts)
        if (code == known.code) return QString::fromUtf8(known.text);
    // A code from a newer reader: its English message is no answer here.
    return QString::fromUtf8(unknownReasonText);
}

// Builds the line "Кольца на снимке: <rings> - <lack>", with the lack given as UTF-8.
QString photoLackText(const PhotoReading& reading, std::string_view lack) {
    return QStringLiteral("Кольца на снимке: ") + ringWords(reading.best.rings) + QStringLiteral(" - ") + qtext(lack);
}

// Asks whether to set the likeliest rings, naming their colours, value and confidence.
QString photoLikeliestText(const PhotoReading& reading) {
    return QStringLiteral("Цвета колец на снимке не различить наверняка.\nВероятнее всего: ") +
           ringWords(reading.best.rings) + QStringLiteral(" - ") + valueWords(reading.best.value) +
           QStringLiteral(" (уверенность ") + percent(reading.best.confidence) +
           QStringLiteral(")\nУстановить эти кольца?");
}

QString photoPartsText(const PhotoReading& reading) {
    // Returns an empty string for zero or one part; three parts give "Резисторов на снимке: 3.
    // ...".
    if (reading.partsSeen < 2) return {};
    return QStringLiteral("Резисторов на снимке: ") + QString::number(reading.partsSeen) +
           QStringLiteral(". Прочитан ближайший к центру снимка.");
}
