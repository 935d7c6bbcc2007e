// A photo dropped on the main window or pasted into it: the photo reader runs
// aside, and its reading sets the rings as a person's clicks would; no
// reading is one message box and no change; other drops are refused while
// dragged, and a text paste stays the entry field's.
#include "driver.h"

#include "engine/bands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "forms/phototexts.h"
#include "photo/refusal.h"
#include "photoclient/photoreader.h"
#include "readerpath/readerprogram.h"

#include <signal.h>

#include <cmath>
#include <memory>

namespace {

using ringcode::RingColourId;

// Every item of the window's state, and the dialogs' result fields through
// which picks travel, one per line: equal texts are equal states.
QString stateOf(Driver& d) {
    // Builds the text one line per part of the window: the form's ring count, codes and active
    // ring, then each ring, the menu checks, the tolerance list, the labels, the entry, the unit
    // buttons, the round box and the two dialogs' picked values; two windows compare equal only if
    // every one of these lines matches.
    TMainform& m = d.main();
    QStringList lines;
    lines << QStringLiteral("ringcount %1 codes %2 %3 %4 %5 activering %6")
                 .arg(m.ringcount)
                 .arg(m.code1)
                 .arg(m.code2)
                 .arg(m.code3)
                 .arg(m.code4)
                 .arg(m.activering);
    // All five rings are listed whatever the ring count, with a hidden mark, so a ring that is out
    // of sight still counts toward equality through its colour.
    for (int n = 1; n <= 5; ++n)
        lines << QStringLiteral("ring %1 %2%3").arg(n).arg(colourName(d.colourOf(n)), d.ring(n)->isHidden() ? " hidden" : "");
    lines << QStringLiteral("resistor %1 capacitor %2 hints %3")
                 .arg(d.action("Resistor1")->isChecked())
                 .arg(d.action("Capasitor1")->isChecked())
                 .arg(d.action("ShowToolTips1")->isChecked());
    // Both the index and the shown text of the tolerance list are kept, so a change of either one
    // shows up as a different state.
    auto* list = d.control<QComboBox>("Tolerance");
    lines << QStringLiteral("tolerance %1 '%2'").arg(list->currentIndex()).arg(list->currentText());
    // Each label is listed with its text and whether it is hidden, so a label left showing from an
    // earlier value makes the states differ.
    for (const char* name : {"textfield", "value", "dot", "dec", "enhet", "actualvalue"}) {
        auto* label = d.control<QLabel>(name);
        lines << QStringLiteral("%1 '%2'%3").arg(name, label->text(), label->isHidden() ? " hidden" : "");
    }
    lines << QStringLiteral("value box '%1'").arg(d.control<QGroupBox>("GroupBox2")->title());
    lines << QStringLiteral("entry '%1'").arg(d.control<QLineEdit>("Entervalue")->text());
    for (const char* name : {"Mohm", "Kohm", "ohm"}) {
        auto* button = d.control<QRadioButton>(name);
        lines << QStringLiteral("%1 '%2' %3").arg(name, button->text()).arg(button->isChecked());
    }
    lines << QStringLiteral("round %1").arg(d.control<QCheckBox>("round")->isChecked());
    // The dialogs' picked colour and code are part of the state because a pick reaches the window
    // through them; a reading that leaves a stale pick behind is told apart from a click that sets
    // it.
    lines << QStringLiteral("colour dialog %1 %2").arg(colourName(d.colours().pickedcolor)).arg(d.colours().pickedcode);
    lines << QStringLiteral("tolerance dialog %1 %2")
                 .arg(colourName(d.tolerances().pickedcolor))
                 .arg(d.tolerances().pickedindex);
    return lines.join(QLatin1Char('\n'));
}

// Answers every message box that comes up, with OK or the button given,
// after leaving it open for a while if asked to, and keeps what each said.
class MessageCatcher {
public:
    // The timer polls every 10 ms for the active modal widget; QMessageBox::exec runs its own
    // event loop, and the timer keeps firing inside it, so boxes opened from deep inside the
    // window's code are still seen and answered.
    explicit MessageCatcher(std::chrono::milliseconds keepOpen = std::chrono::milliseconds(0),
                            QMessageBox::StandardButton answer = QMessageBox::Ok) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this, keepOpen, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // A box already being answered is skipped: the poll keeps running during keepOpen and
            // would otherwise record the same box again and queue a second click. QPointer goes
            // null once that box is destroyed, so a later box at the same address is not mistaken
            // for it.
            if (!box || !box->isVisible() || box == answering_) return;
            answering_ = box;
            QStringList buttons;
            for (QAbstractButton* button : box->buttons()) buttons << button->text();
            // Recorded as "title: text", with the button texts in brackets unless OK is the only
            // button; a yes/no question is recorded as, for example, "...? [Да|Нет]", as
            // likeliestReadingAsked_data expects.
            seen << box->windowTitle() + QStringLiteral(": ") + box->text() +
                        (buttons == QStringList{"OK"} ? QString() : " [" + buttons.join('|') + ']');
            // If the box lacks the requested button, its first button is clicked, so an OK-only
            // box still closes under a catcher that was told to answer No.
            QAbstractButton* chosen = box->button(answer) ? box->button(answer) : box->buttons().value(0);
            // The delayed click is tied to the box as context, so it is dropped if the box is
            // destroyed before keepOpen runs out.
            QTimer::singleShot(keepOpen, box, [chosen] { QTest::mouseClick(chosen, Qt::LeftButton); });
        });
        // Polling starts at construction, so each test makes its catcher before the drop or paste
        // that may open a box.
        timer_.start();
    }
    // The texts of the boxes, in the order they came up.
    QStringList seen;

private:
    QTimer timer_;
    // The box whose click is pending; QPointer so that it clears itself when that box goes away.
    QPointer<QMessageBox> answering_;
};

// The reader runs while the busy cursor shows.
bool readingDone() { return QGuiApplication::overrideCursor() == nullptr; }

// The busy cursor going away is the end signal, with a 30-second limit; settle follows so the
// caller's checks of state and messages come after the end of the reading.
void waitForReading() {
    QVERIFY(waitUntil(readingDone, std::chrono::seconds(30)));
    Driver::settle();
}

// Drags the data over the widget and drops it there, as the window system
// delivers a drag; whether the drag was taken.
bool dragAndDrop(QWidget* target, QMimeData* data) {
    // The centre of the widget is used for the enter, move and drop events alike, as for a drag
    // held still over one spot.
    const QPointF at = QRectF(target->rect()).center();
    // All three actions are offered so the window may accept whichever it wants; sendEvent
    // delivers each event at once, and a refusal at enter or move stops before the drop, as a
    // window system would not drop on a widget that refused the drag.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Only an accepted drop counts as taken, so a window that accepted the enter but ignored the
    // drop returns false here.
    return drop.isAccepted();
}

// One local file URL per path. The caller owns the QMimeData; in dropFiles the temporary lives
// until the end of the full expression, so through the whole dragAndDrop call.
std::unique_ptr<QMimeData> filesData(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// Drags these files over the widget and drops them; whether the drag was taken.
bool dropFiles(QWidget* target, const QStringList& paths) {
    // The data is freed as soon as the drop returns, so the window must copy whatever it needs out
    // of it during the drop.
    return dragAndDrop(target, filesData(paths).get());
}

// A photo of a resistor with these rings, drawn as the photo tests draw them.
QString drawnPhoto(const QString& dir, const QStringList& rings, const QString& name) {
    // Runs the drawing program with the output path first and the ring words after. A run that
    // exceeds 30 s or exits non-zero aborts the whole run with qFatal, because no photo test can
    // go on without its picture.
    const QString path = dir + QLatin1Char('/') + name;
    QProcess draw;
    draw.start(QStringLiteral(PHOTO_DRAWING), QStringList{path} + rings);
    if (!draw.waitForFinished(30000) || draw.exitCode() != 0) qFatal("cannot draw %s", qPrintable(path));
    return path;
}

// What the reader answers for the file, run on its own.
QJsonObject readerAnswer(const QString& path) {
    QProcess reader;
    // "--" makes the reader take the path as a file even if it starts with a dash. Only the first
    // line of standard output is parsed; output that is not JSON gives an empty object, and the
    // ring comparison in the caller then fails.
    reader.start(QStringLiteral(PHOTO_READER), {"photo", "--format", "json", "--", path});
    reader.waitForFinished(30000);
    return QJsonDocument::fromJson(reader.readAllStandardOutput().split('\n').front()).object();
}

// Linear search of ringcode::ringColours by name, comparing the name's bytes as Latin-1 without
// copying them; an unknown word stops the run with qFatal, so a misspelt ring in the test data
// cannot pass unnoticed.
RingColourId idOf(const QString& word) {
    for (const ringcode::RingColour& c : ringcode::ringColours)
        if (QLatin1String(c.name.data(), static_cast<qsizetype>(c.name.size())) == word) return c.id;
    qFatal("no colour %s", qPrintable(word));
}

// Maps the last ring's word to the name of its tolerance panel; only these five words have a
// panel, and any other word stops the run.
const char* tolerancePanelOf(const QString& word) {
    if (word == "silver") return "Silver";
    if (word == "gold") return "Gold";
    if (word == "red") return "Red";
    if (word == "brown") return "Brown";
    if (word == "green") return "Green";
    qFatal("no tolerance panel for %s", qPrintable(word));
}

// The rings set by hand: the ring count, each ring's colour in its dialog, the
// tolerance in its dialog.
void clickRings(Driver& d, const QStringList& rings) {
    // The count button is chosen by list length (5 gives N5colorrings, any other length
    // N4colorrings). All rings but the last are picked as rings 1, 2, …; the last is always set
    // through ring 5's tolerance dialog. For example, yellow violet red gold picks rings 1–3 as
    // yellow, violet and red, then clicks ring 5 and the Gold panel.
    d.click(d.control(rings.size() == 5 ? "N5colorrings" : "N4colorrings"));
    d.command("Resistor1");
    for (qsizetype i = 0; i + 1 < rings.size(); ++i) d.pick(static_cast<int>(i) + 1, idOf(rings[i]));
    d.click(d.ring(5));
    d.click(d.tolerancePanel(tolerancePanelOf(rings.back())));
}

// A state that is not the start's: five rings, a capacitor, a value shown.
void someState(Driver& d) {
    // These rings, the capacitor and the typed value differ from every reading the tests deliver,
    // so a reading that takes effect always changes the state, which the check that the state
    // differs from the one before relies on.
    clickRings(d, {"green", "blue", "black", "brown", "red"});
    d.command("Capasitor1");
    d.typeEntry(QStringLiteral("33"));
}

// The state a person reaches from someState by clicking these rings (after
// typing an entry, if one is given), in a window of its own.
QString clickedState(const QStringList& rings, const QString& entry = {}) {
    // The entry is typed before the rings, as in the photo window where it was typed before the
    // photo came, so the expected state includes what that entry left behind, such as "abc" in
    // readingWaitsForAnOpenBox.
    Driver d;
    someState(d);
    if (!entry.isEmpty()) d.typeEntry(entry);
    clickRings(d, rings);
    return stateOf(d);
}

}  // namespace

// Each test makes its windows itself: some compare with a second program's,
// made and ended before.
class PhotoTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void readerInTheBuildTree();
    // QtTest runs each _data slot first to fill a table of named rows, then runs the matching test
    // once per row with QFETCH reading that row's columns.
    void photoSetsTheRings_data();
    void photoSetsTheRings();
    void noReading_data();
    void noReading();
    void readingTheWindowCannotShow_data();
    void readingTheWindowCannotShow();
    void refusedDrops_data();
    void refusedDrops();
    void textPaste();
    void nowhereToWriteTheData();
    void newPhotoReplacesTheReading();
    void closingEndsTheReading();
    void boxOpenPastTheWatchdog();
    void readingThatHangs();
    void readingWaitsForAnOpenBox();
    void everyCodeHasItsText();
    void pastedImageTooLarge();
    void likeliestReadingAsked_data();
    void likeliestReadingAsked();
    void severalPartsReadForTheCentralOne();
    void boxesBelongToTheMainWindow();

private:
    // One temporary folder for the whole run, removed when the test object goes; files from
    // earlier tests stay in it, which is why the tests that look at slow.pid remove it first.
    QTemporaryDir dir_;
    QString readerScript(const QByteArray& line);
    QString slowReader();
};

// Runs once before any test.
void PhotoTest::initTestCase() {
    QVERIFY(dir_.isValid());
    // The window's temporary files go here, apart from any other program's.
    QVERIFY(QDir(dir_.path()).mkpath("tmp"));
    // On Unix QDir::temp() follows TMPDIR, so the window's temporary files land in this private
    // folder, where photoSetsTheRings can count them and check that none are left.
    qputenv("TMPDIR", QFile::encodeName(dir_.path() + "/tmp"));
    // The clipboard is cleared so that an image left by another program cannot be pasted into the
    // first window.
    QApplication::clipboard()->clear();
}

// The window's own lookup, given the build folder, must find an executable that is the same file
// as PHOTO_READER; canonical paths are compared so that links or ".." parts do not make one file
// look like two.
void PhotoTest::readerInTheBuildTree() {
    const QFileInfo found(QString::fromStdString(readerpath::photoReaderProgram(VELBRIN_DIR)));
    QVERIFY(found.isExecutable());
    QCOMPARE(found.canonicalFilePath(), QFileInfo(QStringLiteral(PHOTO_READER)).canonicalFilePath());
}

// Six deliveries times two ring sets make twelve rows, named for example "5 rings, image pasted".
void PhotoTest::photoSetsTheRings_data() {
    QTest::addColumn<QStringList>("rings");
    QTest::addColumn<QString>("delivery");
    const QStringList four{"yellow", "violet", "red", "gold"};
    const QStringList five{"brown", "black", "black", "red", "brown"};
    for (const char* delivery : {"file dropped", "file dropped on the entry", "file dropped, dialogs open",
                                 "image data dropped", "image pasted", "image pasted in the entry"}) {
        QTest::addRow("4 rings, %s", delivery) << four << delivery;
        QTest::addRow("5 rings, %s", delivery) << five << delivery;
    }
}

void PhotoTest::photoSetsTheRings() {
    QFETCH(QStringList, rings);
    QFETCH(QString, delivery);
    // The file is named after its rings, for example yellow-violet-red-gold.png, so the rows do
    // not overwrite each other's photos.
    const QString photo = drawnPhoto(dir_.path(), rings, rings.join('-') + ".png");

    // The reader on its own reads the drawn rings, and says what they make.
    const QJsonObject answer = readerAnswer(photo);
    // The reader is first run on its own: it must return exactly the drawn rings with confidence
    // of at least 0.9, so a later failure lies in the window and not in the reader.
    QStringList read;
    for (const QJsonValue& word : answer.value("rings").toArray()) read << word.toString();
    QCOMPARE(read, rings);
    QVERIFY(answer.value("confidence").toDouble() >= 0.9);
    const QJsonObject value = answer.value("value").toObject();
    // The value is rebuilt from the reader's significand and exponent in ohms; for yellow violet
    // red gold the reader writes 47 and 2, that is 4700 Ω, and its formatted text must be what the
    // window shows.
    const ringcode::Value readerValue{{value.value("significand").toInteger(),
                                       static_cast<std::int32_t>(value.value("exponent").toInt())},
                                      ringcode::Unit::ohm};

    // The expected state comes from a window that is made and gone before this one exists.
    const QString clicked = clickedState(rings);

    Driver d;
    // The reader program is set before anything is delivered; someState and the catcher follow so
    // the state to compare against is taken just before the delivery.
    d.main().setPhotoReaderProgram(QStringLiteral(PHOTO_READER));
    someState(d);
    const QString before = stateOf(d);
    MessageCatcher messages;
    auto* entry = d.control<QLineEdit>("Entervalue");
    // Ring 2 opens the colour dialog and ring 5 the tolerance dialog; the reading must close both,
    // as checked at the end.
    if (delivery.endsWith("dialogs open")) {
        d.click(d.ring(2));
        d.click(d.ring(5));
        QVERIFY(d.colours().isVisible() && d.tolerances().isVisible());
    }
    // The photo is put on the clipboard as image data and Ctrl+V is pressed either in the entry or
    // on the four-ring button; with no text on the clipboard, even the entry's paste goes to the
    // reader.
    if (delivery.startsWith("image pasted")) {
        QApplication::clipboard()->setImage(QImage(photo));
        QWidget* focus = delivery.endsWith("entry") ? static_cast<QWidget*>(entry) : d.control("N4colorrings");
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_V, Qt::ControlModifier);
    } else if (delivery == "image data dropped") {
        QFile file(photo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Raw PNG bytes under image/png with no URL, so the window has to write the data to a file
        // of its own before the reader can take it.
        QMimeData data;
        data.setData("image/png", file.readAll());
        QVERIFY(dragAndDrop(&d.main(), &data));
    } else {
        QVERIFY(dropFiles(delivery.endsWith("entry") ? static_cast<QWidget*>(entry) : &d.main(), {photo}));
    }
    // Right after the delivery the busy cursor is still up, so the reading runs after the event
    // handler returns and not inside it.
    QVERIFY(!readingDone());
    // For image data exactly one temporary file exists while reading; masking off the owner and
    // user read and write bits must leave nothing, so any group, other or execute bit fails the
    // check.
    if (delivery.startsWith("image")) {
        // Image data is read from a file of the user's alone.
        const QFileInfoList files = QDir::temp().entryInfoList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.front().permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
    }
    waitForReading();

    // A sure reading opens no box.
    QCOMPARE(messages.seen, QStringList());
    // The state must change as well as match, so the match cannot come from the starting state
    // happening to equal the clicked one.
    QVERIFY(stateOf(d) != before);
    QCOMPARE(stateOf(d), clicked);
    QCOMPARE(d.valueText(), QString::fromStdString(ringcode::valueText(readerValue)));
    QVERIFY(!d.colours().isVisible() && !d.tolerances().isVisible());
    // The image data went through a file of the window's own, gone once read.
    QCOMPARE(QDir::tempPath(), dir_.path() + "/tmp");
    QCOMPARE(QDir::temp().entryList(QDir::Files), QStringList());
}

// Each row gives the file to drop, the reader to use (empty for the built reader, an absolute path
// as is, or "crash" or "garbled" for a script) and the message text after the common prefix.
void PhotoTest::noReading_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("message");
    QTest::newRow("no resistor") << "paper.png" << "" << "На снимке не найден резистор";
    QTest::newRow("damaged PNG") << "damaged.png" << "" << "Файл снимка повреждён";
    QTest::newRow("not an image") << "text.jpg" << "" << "Файл - не снимок JPEG или PNG";
    QTest::newRow("empty file") << "empty.png" << "" << "Файл снимка пуст";
    QTest::newRow("narrow image") << "narrow.png" << "" << "Снимок слишком узкий";
    QTest::newRow("reader missing") << "drawn.png" << "/nonexistent/ringcode-photo"
                                    << "Не найдена программа чтения снимков ringcode-photo";
    QTest::newRow("reader crashes") << "drawn.png" << "crash" << "Программа чтения снимков завершилась с ошибкой";
    QTest::newRow("reader garbled") << "drawn.png" << "garbled" << "Программа чтения снимков завершилась с ошибкой";
}

// A counter shared by every call gives each script a new name (reader1.sh, reader2.sh, …), so a
// script from an earlier row is never rewritten. The line is run by /bin/sh and the file is made
// executable by its owner only.
QString PhotoTest::readerScript(const QByteArray& line) {
    static int count = 0;
    const QString path = dir_.path() + QStringLiteral("/reader%1.sh").arg(++count);
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    script.write("#!/bin/sh\n" + line + "\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void PhotoTest::noReading() {
    QFETCH(QString, file);
    QFETCH(QString, reader);
    QFETCH(QString, message);
    const QString path = dir_.path() + QLatin1Char('/') + file;
    // Each file is made here according to its name.
    if (file == "paper.png") {
        // White paper, a little shaded, with two pencil lines.
        QImage paper(640, 480, QImage::Format_RGB32);
        QPainter painter(&paper);
        QLinearGradient shade(0, 0, 0, 480);
        shade.setColorAt(0, QColor(232, 230, 226));
        shade.setColorAt(1, QColor(210, 208, 205));
        painter.fillRect(paper.rect(), shade);
        painter.setPen(QPen(QColor(90, 90, 100), 2));
        painter.drawLine(40, 60, 60, 420);
        painter.drawLine(300, 60, 330, 400);
        painter.end();
        QVERIFY(paper.save(path));
    } else if (file == "damaged.png") {
        const QString whole = drawnPhoto(dir_.path(), {"yellow", "violet", "red", "gold"}, "whole.png");
        QFile in(whole);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(bytes.size() / 2));
    } else if (file == "narrow.png") {
        // A tall, thin strip of one flat colour.
        QImage strip(33, 30000, QImage::Format_RGB32);
        strip.fill(QColor(200, 190, 170));
        QVERIFY(strip.save(path));
    } else if (file == "drawn.png") {
        drawnPhoto(dir_.path(), {"yellow", "violet", "red", "gold"}, file);
    } else {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        if (file == "text.jpg") out.write("Not a photo at all, only words.\n");
    }

    Driver d;
    QString program = QStringLiteral(PHOTO_READER);
    // The "crash" script kills itself with SIGSEGV, and the "garbled" one prints a JSON object cut
    // off mid-array; both must produce the same message.
    if (reader == "crash") program = readerScript("kill -SEGV $$");
    if (reader == "garbled") program = readerScript("echo '{\"input\": \"x\", \"rings\": [\"yellow\"'");
    if (reader.startsWith('/')) program = reader;
    d.main().setPhotoReaderProgram(program);
    someState(d);
    const QString before = stateOf(d);

    MessageCatcher messages;
    QVERIFY(dropFiles(&d.main(), {path}));
    waitForReading();
    // The box may come up after the busy cursor has gone, so the test waits for it.
    QVERIFY(waitUntil([&] { return !messages.seen.isEmpty(); }));
    // Exactly one box, and no change to any part of the state.
    QCOMPARE(messages.seen, QStringList{"Снимок не прочитан: " + message});
    QCOMPARE(stateOf(d), before);
}

// An empty message marks a row whose reading must be set rather than refused.
void PhotoTest::readingTheWindowCannotShow_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message");
    // The unit is written as the JSON escape that the reader's records use.
    const QByteArray ohms = R"("unit": "\u03A9")";
    QTest::newRow("tolerance not in the list")
        << QByteArray(R"({"input": "p.jpg", "rings": ["yellow", "violet", "black", "brown", "blue"], )"
                      R"("value": {"significand": 47, "exponent": 1, )" + ohms + R"(}, "tolerance_percent": "0.25", )"
                      R"("confidence": 0.97, "alternatives": []})")
        << "Снимок не прочитан: Кольца на снимке: жёлтый фиолетовый чёрный коричневый голубой - в списке нет "
           "погрешности 0,25%";
    QTest::newRow("six rings")
        << QByteArray(R"({"input": "p.jpg", "rings": ["yellow", "violet", "black", "brown", "brown", "red"], )"
                      R"("value": {"significand": 47, "exponent": 1, )" + ohms + R"(}, "tolerance_percent": "1", )"
                      R"("confidence": 0.97, "alternatives": []})")
        << "Снимок не прочитан: Кольца на снимке: жёлтый фиолетовый чёрный коричневый коричневый красный - в окне нет "
           "резистора с 6 кольцами";
    QTest::newRow("multiplier the window lacks")
        << QByteArray(R"({"input": "p.jpg", "rings": ["brown", "black", "white", "gold"], )"
                      R"("value": {"significand": 1, "exponent": 10, )" + ohms + R"(}, "tolerance_percent": "5", )"
                      R"("confidence": 0.97, "alternatives": []})")
        << "Снимок не прочитан: Кольца на снимке: коричневый чёрный белый золотистый - кольцо 3 не может быть белым";
    // The reader gave a reading, so it was sure by its own threshold: the
    // window has no second one.
    QTest::newRow("a reading of low confidence: set, nothing said")
        << QByteArray(R"({"input": "p.jpg", "rings": ["yellow", "violet", "red", "gold"], )"
                      R"("value": {"significand": 47, "exponent": 2, )" + ohms + R"(}, "tolerance_percent": "5", )"
                      R"("confidence": 0.62, "alternatives": [{"rings": ["yellow", "violet", "brown", "gold"], )"
                      R"("value": {"significand": 47, "exponent": 1, )" + ohms + R"(}, "confidence": 0.3}]})")
        << "";
}

// Only a reader of another build (or another version) would answer these, so
// a stand-in answers as the reader writes its records.
void PhotoTest::readingTheWindowCannotShow() {
    // The photo is an empty file; the script ignores it and prints answer.json, so only the answer
    // decides what the window does.
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    const QString photo = dir_.path() + "/p.jpg";
    QFile(photo).open(QIODevice::WriteOnly);
    const bool sets = message.isEmpty();

    // The expected state is computed only for a row that sets the rings.
    const QString clicked = sets ? clickedState({"yellow", "violet", "red", "gold"}) : QString();
    Driver d;
    QFile json(dir_.path() + "/answer.json");
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(answer + "\n");
    json.close();
    // The script prints the answer file; its path is put in single quotes for the shell.
    d.main().setPhotoReaderProgram(readerScript("cat '" + json.fileName().toUtf8() + "'"));
    someState(d);
    const QString before = stateOf(d);
    MessageCatcher messages;
    QVERIFY(dropFiles(&d.main(), {photo}));
    waitForReading();
    // A reading that is set must reach the clicked state and open no box; the test ends there.
    if (sets) {
        QVERIFY(waitUntil([&] { return stateOf(d) == clicked; }));
        QCOMPARE(messages.seen, QStringList());
        return;
    }
    // Only the first box is compared, against the full text including the ring names and the
    // reason.
    QVERIFY(waitUntil([&] { return !messages.seen.isEmpty(); }));
    QCOMPARE(messages.seen.front(), message);
    QCOMPARE(stateOf(d), before);
}

// A plain text file, a folder whose name ends in .png, two photos at once, and a photo together
// with a text file: each must be refused as a whole.
void PhotoTest::refusedDrops_data() {
    QTest::addColumn<QStringList>("files");
    QTest::newRow("text file") << QStringList{"notes.txt"};
    QTest::newRow("folder") << QStringList{"folder.png"};
    QTest::newRow("several photos") << QStringList{"one.png", "two.png"};
    QTest::newRow("photo and text") << QStringList{"one.png", "notes.txt"};
}

void PhotoTest::refusedDrops() {
    QFETCH(QStringList, files);
    // The folder is made on each row; mkpath succeeds if it already exists.
    QDir(dir_.path()).mkpath("folder.png");
    QStringList paths;
    for (const QString& name : files) {
        const QString path = dir_.path() + QLatin1Char('/') + name;
        // Only the real .png names get a drawn photo; folder.png stays a folder.
        if (name.endsWith(".png") && name != "folder.png")
            drawnPhoto(dir_.path(), {"yellow", "violet", "red", "gold"}, name);
        else if (name.endsWith(".txt")) {
            QFile text(path);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("yellow violet red gold\n");
        }
        paths << path;
    }
    Driver d;
    d.main().setPhotoReaderProgram(QStringLiteral(PHOTO_READER));
    someState(d);
    const QString before = stateOf(d);
    MessageCatcher messages;
    const std::unique_ptr<QMimeData> data = filesData(paths);
    // The drag must be refused at enter or move.
    QVERIFY(!dragAndDrop(&d.main(), data.get()));
    // Dropped all the same, as a window system might: still nothing.
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&d.main(), &drop);
    QVERIFY(!drop.isAccepted());
    // No reading starts; the short wait lets any queued work run before checking that no box came,
    // nothing changed and no dropped file was removed.
    QVERIFY(readingDone());
    QTest::qWait(50);
    QCOMPARE(messages.seen, QStringList());
    QCOMPARE(stateOf(d), before);
    for (const QString& path : paths) QVERIFY(QFileInfo::exists(path));
}

// The entry holds "1" and the clipboard holds both text and an image; the setMimeData call hands
// the data over to the clipboard.
void PhotoTest::textPaste() {
    Driver d;
    d.main().setPhotoReaderProgram(QStringLiteral(PHOTO_READER));
    auto* entry = d.control<QLineEdit>("Entervalue");
    d.typeEntry(QStringLiteral("1"));
    // Text beside an image on the clipboard, as an image viewer's copy may hold.
    auto* data = new QMimeData;
    data->setText(QStringLiteral("4750"));
    data->setImageData(QImage(64, 64, QImage::Format_RGB32));
    QApplication::clipboard()->setMimeData(data);
    entry->setFocus();
    QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
    QVERIFY(readingDone());
    // Paste in the entry inserts the text after the typed "1", giving "14750", starts no reading,
    // and keeps the focus in the entry.
    QCOMPARE(entry->text(), QStringLiteral("14750"));
    QCOMPARE(QApplication::focusWidget(), entry);
}

void PhotoTest::nowhereToWriteTheData() {
    // The TMPDIR set by initTestCase is kept here and put back at the end.
    const QByteArray tmp = qgetenv("TMPDIR");
    // A file where the folder should be: no file can be made in it, even by root.
    QFile(dir_.path() + "/not a folder").open(QIODevice::WriteOnly);
    // TMPDIR points at an ordinary file, so no temporary file can be created under it.
    qputenv("TMPDIR", QFile::encodeName(dir_.path() + "/not a folder"));
    {
        Driver d;
        d.main().setPhotoReaderProgram(QStringLiteral(PHOTO_READER));
        someState(d);
        const QString before = stateOf(d);
        MessageCatcher messages;
        // An image from the source tree is pasted onto the four-ring button.
        QApplication::clipboard()->setImage(QImage(QStringLiteral(VELBRIN_SOURCE_DIR "/docs/photo-annotated.png")));
        d.control("N4colorrings")->setFocus();
        QTest::keyClick(d.control("N4colorrings"), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(waitUntil([&] { return !messages.seen.isEmpty(); }));
        // The failure is told at once and no reading starts: the busy cursor is already gone and
        // the state is unchanged.
        QCOMPARE(messages.seen.front(), QStringLiteral("Снимок не прочитан: Снимок не записать во временный файл"));
        QVERIFY(readingDone());
        QCOMPARE(stateOf(d), before);
    }
    qputenv("TMPDIR", tmp);
}

// A stand-in reader that answers yellow violet red gold at once, but for a
// photo named slow*, for which it only writes its process's number and waits.
QString PhotoTest::slowReader() {
    // The quick answer is written to a file that the script prints.
    QFile json(dir_.path() + "/quick.json");
    if (!json.open(QIODevice::WriteOnly)) qFatal("cannot write the answer");
    json.write(R"({"input": "p.png", "rings": ["yellow", "violet", "red", "gold"], )"
               R"("value": {"significand": 47, "exponent": 2, "unit": "\u03A9"}, "tolerance_percent": "5", )"
               R"("confidence": 0.97, "alternatives": []})"
               "\n");
    json.close();
    const QByteArray dir = dir_.path().toUtf8();
    // $5 is the fifth argument, the place the path has in the argument list that readerAnswer
    // uses. For a slow* photo the shell writes its PID and then execs sleep, so the sleeping
    // process keeps that same PID; any other photo gets the quick answer at once.
    return readerScript("case \"$5\" in *slow*) echo $$ >'" + dir + "/slow.pid'; exec sleep 60;; esac\ncat '" + dir +
                        "/quick.json'");
}

// Returns 0 when the PID file is missing or does not hold a number, and running() treats 0 as not
// running.
static qint64 slowReaderProcess(const QString& dir) {
    QFile file(dir + "/slow.pid");
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return file.readAll().trimmed().toLongLong();
}

// Signal 0 only checks that the process exists. The pid > 0 guard is needed because kill with 0 or
// a negative number addresses a process group instead.
static bool running(qint64 pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0; }

void PhotoTest::newPhotoReplacesTheReading() {
    // A PID file from an earlier test would make the wait below succeed before the new reader
    // starts.
    QFile::remove(dir_.path() + "/slow.pid");
    for (const char* name : {"slow.png", "quick.png"}) QFile(dir_.path() + "/" + name).open(QIODevice::WriteOnly);
    const QString clicked = clickedState({"yellow", "violet", "red", "gold"});
    Driver d;
    d.main().setPhotoReaderProgram(slowReader());
    someState(d);
    MessageCatcher messages;
    // Waiting for the slow reader's process to run before the second drop makes sure the second
    // photo comes while the first reading is under way.
    QVERIFY(dropFiles(&d.main(), {dir_.path() + "/slow.png"}));
    QVERIFY(waitUntil([&] { return running(slowReaderProcess(dir_.path())); }));
    const qint64 slow = slowReaderProcess(dir_.path());
    QVERIFY(!readingDone());
    // The second photo must end the slow reader, and only the quick answer may set the rings.
    QVERIFY(dropFiles(&d.main(), {dir_.path() + "/quick.png"}));
    waitForReading();
    QVERIFY(!running(slow));
    QCOMPARE(messages.seen, QStringList());
    QCOMPARE(stateOf(d), clicked);
}

// The photo is an empty file named slow*, so the script sleeps on it.
void PhotoTest::closingEndsTheReading() {
    QFile::remove(dir_.path() + "/slow.pid");
    QFile(dir_.path() + "/slow.png").open(QIODevice::WriteOnly);
    qint64 slow = 0;
    {
        Driver d;
        d.main().setPhotoReaderProgram(slowReader());
        QVERIFY(dropFiles(&d.main(), {dir_.path() + "/slow.png"}));
        QVERIFY(waitUntil([&] { return running(slowReaderProcess(dir_.path())); }));
        slow = slowReaderProcess(dir_.path());
        // Right after the window is closed the busy cursor is gone and the reader has ended,
        // before the window itself is destroyed.
        d.closeBox(&d.main());
        QVERIFY(readingDone());
        QVERIFY(!running(slow));
    }
    // Checked again after the window is destroyed, so nothing started the reader anew while the
    // window was being taken down.
    QVERIFY(!running(slow));
}

// The box that tells of no reading stays open longer than the reader may
// take: nothing of the finished reading may act under it.
void PhotoTest::boxOpenPastTheWatchdog() {
    // The reader answers no-resistor at once, and the longest reading allowed is 200 ms.
    const QString photo = dir_.path() + "/grey.png";
    QFile(photo).open(QIODevice::WriteOnly);
    Driver d;
    d.main().setPhotoReaderProgram(readerScript(
        R"(echo '{"input": "grey.png", "error": "no resistor found", "code": "no-resistor"}')"));
    d.main().photoReader().setLongestReading(std::chrono::milliseconds(200));
    // The catcher keeps the box open for 1000 ms, well past the 200 ms limit.
    MessageCatcher messages(std::chrono::milliseconds(1000));
    QVERIFY(dropFiles(&d.main(), {photo}));
    QVERIFY(waitUntil([&] { return !messages.seen.isEmpty() && !QApplication::activeModalWidget(); }));
    // For 400 ms after the box has closed no second box may come; a timeout still waiting from the
    // reading would be one.
    QVERIFY(!waitUntil([&] { return messages.seen.size() > 1; }, std::chrono::milliseconds(400)));
    QCOMPARE(messages.seen, QStringList{"Снимок не прочитан: На снимке не найден резистор"});
    QVERIFY(readingDone());
}

// A reader that never answers is ended, with whatever it started, and the
// user is told it took too long.
void PhotoTest::readingThatHangs() {
    // The script starts sleep in the background, writes its PID to child.pid and waits for it, so
    // the shell itself never answers.
    const QString photo = dir_.path() + "/hangs.png";
    QFile(photo).open(QIODevice::WriteOnly);
    const QString childFile = dir_.path() + "/child.pid";
    QFile::remove(childFile);
    Driver d;
    d.main().setPhotoReaderProgram(readerScript("sleep 60 & echo $! >'" + childFile.toUtf8() + "'; wait"));
    d.main().photoReader().setLongestReading(std::chrono::milliseconds(500));
    someState(d);
    const QString before = stateOf(d);
    MessageCatcher messages;
    QVERIFY(dropFiles(&d.main(), {photo}));
    // The size check waits until the PID has been written, not only until the redirection has
    // created the file.
    QVERIFY(waitUntil([&] { return QFileInfo(childFile).size() > 0; }));
    QFile file(childFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const qint64 child = file.readAll().trimmed().toLongLong();
    // The background child runs before the limit is reached, so its ending afterwards is the
    // window's doing.
    QVERIFY(running(child));
    QVERIFY(waitUntil([&] { return !messages.seen.isEmpty(); }));
    QCOMPARE(messages.seen, QStringList{"Снимок не прочитан: Чтение снимка заняло слишком много времени"});
    // The child must also end, not only the shell the window started.
    QVERIFY(waitUntil([&] { return !running(child); }));
    QCOMPARE(stateOf(d), before);
}

// The entry's refusal is open when the reading comes: the rings change only
// once it is closed, as if the photo had been given then.
void PhotoTest::readingWaitsForAnOpenBox() {
    // A stale slow.pid is removed before this test starts.
    QFile::remove(dir_.path() + "/slow.pid");
    const QString photo = dir_.path() + "/later.png";
    QFile(photo).open(QIODevice::WriteOnly);
    // The expected state has "abc" typed in the entry before the rings, as in the window below.
    const QString clicked = clickedState({"yellow", "violet", "red", "gold"}, QStringLiteral("abc"));
    Driver d;
    // Called only for the quick.json file it writes; the reader here sleeps one second and then
    // prints that file.
    slowReader();
    d.main().setPhotoReaderProgram(readerScript("sleep 1; cat '" + dir_.path().toUtf8() + "/quick.json'"));
    someState(d);
    QVERIFY(dropFiles(&d.main(), {photo}));
    // The photo is dropped first, and then "abc" is typed and Calculate clicked to bring up the
    // refusal box while the reading is still running.
    d.typeEntry(QStringLiteral("abc"));
    QString underTheBox;
    QString boxText;
    // Queued before the click; it finds the box only if the box's own event loop is running when
    // the timer fires. With no box, boxText stays empty and the text comparison fails.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        boxText = box->text();
        // Waits for the reading to end, then 200 ms more by waiting on a condition that never
        // holds, so anything the finished reading might do has time to act before the state under
        // the box is taken.
        if (waitUntil(readingDone, std::chrono::seconds(10))) waitUntil([] { return false; }, std::chrono::milliseconds(200));
        underTheBox = stateOf(d);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    const QString beforeTheBox = stateOf(d);
    // Calculate with "abc" in the entry brings up the refusal box.
    d.click(d.control("Calculate"));
    QCOMPARE(boxText, qtext(ringcode::refusalText));
    // Nothing changed while the box was open; the rings change only after OK is clicked.
    QCOMPARE(underTheBox, beforeTheBox);
    QVERIFY(waitUntil([&] { return stateOf(d) == clicked; }));
}

// Whatever the reader or its client answers, the window says it in its own
// words, and a code it does not know still gets a plain message.
void PhotoTest::everyCodeHasItsText() {
    // Every refusal code of the reader and every code of the client must have a text of its own;
    // QVERIFY2 names the code that lacks one.
    for (const std::string_view code : ringcode::photo::refusalCodes) {
        const QString text = photoReasonText(code);
        QVERIFY2(text != qtext(unknownReasonText), std::string(code).c_str());
    }
    for (const std::string_view code : clientCodes) {
        const QString text = photoReasonText(code);
        QVERIFY2(text != qtext(unknownReasonText), std::string(code).c_str());
    }
    // An unknown code and the empty code both get the general text.
    QCOMPARE(photoReasonText("code-of-a-newer-reader"), qtext(unknownReasonText));
    QCOMPARE(photoReasonText(""), qtext(unknownReasonText));
}

// An image larger than the reader takes is refused as such, not written out:
// one over a million pixels long cannot even be written as a PNG.
void PhotoTest::pastedImageTooLarge() {
    // One image far too wide and one far too tall, each in a window of its own.
    for (const QSize size : {QSize(2'000'000, 1), QSize(1, 30'001)}) {
        Driver d;
        d.main().setPhotoReaderProgram(QStringLiteral(PHOTO_READER));
        someState(d);
        const QString before = stateOf(d);
        MessageCatcher messages;
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::gray);
        QApplication::clipboard()->setImage(image);
        d.control("N4colorrings")->setFocus();
        QTest::keyClick(d.control("N4colorrings"), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(waitUntil([&] { return !messages.seen.isEmpty(); }));
        QCOMPARE(messages.seen, QStringList{"Снимок не прочитан: Снимок слишком велик"});
        QCOMPARE(stateOf(d), before);
        // The refused image leaves no file behind in the temporary folder.
        QCOMPARE(QDir::temp().entryList(QDir::Files), QStringList());
    }
}

// No sure reading, but a likeliest one: the user is asked, and the rings are
// set as the sure path sets them only on Да. A value keeps its unit on its
// line. Below the floor a likeliest reading is no question: the rings could
// not be read.
void PhotoTest::likeliestReadingAsked_data() {
    // One row per case, with the rings, value, confidence, which button to answer, and the text
    // expected in the box.
    QTest::addColumn<QStringList>("rings");
    QTest::addColumn<QByteArray>("value");  // significand and exponent, as the reader writes them
    QTest::addColumn<double>("confidence");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("message");
    const QStringList fourSevenK{"yellow", "violet", "red", "gold"};
    // The asked text continues with the rings, the value and the confidence in percent, for
    // example 0.62 as "62%".
    const QString asked = "Проверьте кольца: Цвета колец на снимке не различить наверняка.\nВероятнее всего: ";
    // The question ends with the two button texts, which the catcher adds in brackets.
    const QString question = "\nУстановить эти кольца? [Да|Нет]";
    QTest::newRow("Да") << fourSevenK << QByteArray("47, \"exponent\": 2") << 0.62 << true
                        << asked + "жёлтый фиолетовый красный золотистый - 4,7\u00A0Ком (уверенность 62%)" + question;
    QTest::newRow("Нет") << fourSevenK << QByteArray("47, \"exponent\": 2") << 0.62 << false
                         << asked + "жёлтый фиолетовый красный золотистый - 4,7\u00A0Ком (уверенность 62%)" + question;
    // At exactly questionFloor the user is still asked; the percent shown is questionFloor times
    // 100, rounded to the nearest whole number.
    QTest::newRow("15 kOhm, at the floor") << QStringList{"brown", "green", "orange", "gold"}
                                           << QByteArray("15, \"exponent\": 3") << questionFloor << true
                                           << asked + "коричневый зелёный оранжевый золотистый - 15\u00A0Ком (уверенность " +
                                                  QString::number(std::lround(questionFloor * 100)) + "%)" + question;
    // One hundredth below the floor the likeliest reading is not offered, and the box says only
    // that the rings could not be read.
    QTest::newRow("below the floor") << fourSevenK << QByteArray("47, \"exponent\": 2") << questionFloor - 0.01 << true
                                     << "Снимок не прочитан: На снимке не различить цвета колец";
    QTest::newRow("a picture of text") << QStringList{"white", "black", "black", "gold"}
                                       << QByteArray("90, \"exponent\": 0") << 0.05 << true
                                       << "Снимок не прочитан: На снимке не различить цвета колец";
}

// A row is a question if its message ends with the button texts; the expected state applies only
// to a question answered Да.
void PhotoTest::likeliestReadingAsked() {
    QFETCH(QStringList, rings);
    QFETCH(QByteArray, value);
    QFETCH(double, confidence);
    QFETCH(bool, yes);
    QFETCH(QString, message);
    const QString photo = dir_.path() + "/unsure.jpg";
    QFile(photo).open(QIODevice::WriteOnly);
    const bool asked = message.endsWith("[Да|Нет]");
    const QString clicked = clickedState(rings);
    Driver d;
    QFile json(dir_.path() + "/likeliest.json");
    QVERIFY(json.open(QIODevice::WriteOnly));
    // The value bytes complete the significand field, so "47, \"exponent\": 2" reads as
    // significand 47 and exponent 2. The confidence is written with two decimals, and the answer
    // carries the error code and the likeliest reading.
    json.write(R"({"input": "unsure.jpg", "error": "rings unclear", "code": "rings-unclear", "likeliest": {"rings": [")" +
               rings.join(R"(", ")").toUtf8() + R"("], "value": {"significand": )" + value +
               R"(, "unit": "\u03A9"}, "tolerance_percent": "5", "confidence": )" + QByteArray::number(confidence, 'f', 2) +
               R"(}, "body": {"centre": [10, 10], "length": 40, "width": 12, "angle": 0}})"
               "\n");
    json.close();
    d.main().setPhotoReaderProgram(readerScript("cat '" + json.fileName().toUtf8() + "'"));
    someState(d);
    const QString before = stateOf(d);
    // The catcher answers Yes or No; a box with only OK has neither button, so it falls back to
    // that box's first button.
    MessageCatcher messages(std::chrono::milliseconds(0), yes ? QMessageBox::Yes : QMessageBox::No);
    QVERIFY(dropFiles(&d.main(), {photo}));
    waitForReading();
    QVERIFY(waitUntil([&] { return !messages.seen.isEmpty() && !QApplication::activeModalWidget(); }));
    QCOMPARE(messages.seen, QStringList{message});
    // Only a question answered Да sets the rings; No and every refusal leave the state as it was.
    QCOMPARE(stateOf(d), asked && yes ? clicked : before);
}

// A pasted photo of two parts: the rings are set to the one nearest the
// photo's centre, as a sure reading sets them, and the window says it saw two.
void PhotoTest::severalPartsReadForTheCentralOne() {
    // The photo is 800×600, with its centre at (400, 300). Part 1's body is at (90, 300), 310
    // away, and part 2's is at (430, 280), about 36 away (√(30² + 20²)), so part 2's yellow violet
    // red gold is the reading to set.
    const QString clicked = clickedState({"yellow", "violet", "red", "gold"});
    Driver d;
    QFile json(dir_.path() + "/two.json");
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(R"({"input": "p.png", "part": 1, "counted": true, "parts": 2, "rings": ["brown", "black", "red", "gold"], )"
               R"("value": {"significand": 1, "exponent": 3, "unit": "\u03A9"}, "tolerance_percent": "5", )"
               R"("confidence": 0.98, "body": {"centre": [90, 300], "length": 60, "width": 20, "angle": 0}, )"
               R"("image": [800, 600], "ring_centres": [], "alternatives": []})"
               "\n"
               R"({"input": "p.png", "part": 2, "counted": true, "parts": 2, "rings": ["yellow", "violet", "red", "gold"], )"
               R"("value": {"significand": 47, "exponent": 2, "unit": "\u03A9"}, "tolerance_percent": "5", )"
               R"("confidence": 0.97, "body": {"centre": [430, 280], "length": 60, "width": 20, "angle": 0}, )"
               R"("image": [800, 600], "ring_centres": [], "alternatives": []})"
               "\n");
    json.close();
    d.main().setPhotoReaderProgram(readerScript("cat '" + json.fileName().toUtf8() + "'"));
    someState(d);
    MessageCatcher messages;
    // The image size matches the "image" field of both records.
    QImage photo(800, 600, QImage::Format_RGB32);
    photo.fill(Qt::white);
    QApplication::clipboard()->setImage(photo);
    d.control("N4colorrings")->setFocus();
    QTest::keyClick(d.control("N4colorrings"), Qt::Key_V, Qt::ControlModifier);
    waitForReading();
    QVERIFY(waitUntil([&] { return !messages.seen.isEmpty() && !QApplication::activeModalWidget(); }));
    // The only box tells that two parts were seen, and the rings are set without any question.
    QCOMPARE(messages.seen, QStringList{"На снимке несколько резисторов: Резисторов на снимке: 2. "
                                       "Прочитан ближайший к центру снимка."});
    QCOMPARE(stateOf(d), clicked);
}

// The boxes the main window opens, the entry's refusal and a photo's alike,
// are transient for it, not for Qt's hidden leader window: the window manager
// then minimises and restores the two together, and a box minimised alone
// cannot leave the main window taking no input.
void PhotoTest::boxesBelongToTheMainWindow() {
    // The reader answers no-resistor, so the photo brings up a box of its own.
    const QString photo = dir_.path() + "/paper.jpg";
    QFile(photo).open(QIODevice::WriteOnly);
    Driver d;
    d.main().setPhotoReaderProgram(
        readerScript(R"(echo '{"input": "paper.jpg", "error": "no resistor found", "code": "no-resistor"}')"));
    QStringList owners;
    QPointer<QMessageBox> answered;
    QTimer watch;
    watch.setInterval(10);
    // Each new modal box's window is checked for a transient parent that is the main window's, and
    // then its first button is clicked.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == answered) return;
        answered = box;
        const QWindow* owner = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
        owners << box->windowTitle() + (owner && owner == d.main().windowHandle() ? ": the main window" : ": another");
        QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
    });
    watch.start();
    // "abc" with Calculate opens the entry's refusal box; the photo's box follows after the drop.
    d.typeEntry(QStringLiteral("abc"));
    d.click(d.control("Calculate"));
    QVERIFY(dropFiles(&d.main(), {photo}));
    waitForReading();
    // Both boxes must have come and gone, in this order.
    QVERIFY(waitUntil([&] { return owners.size() == 2 && !QApplication::activeModalWidget(); }));
    QCOMPARE(owners, (QStringList{qtext(ringcode::refusalTitle) + ": the main window", "Снимок не прочитан: the main window"}));
}

// QTEST_MAIN makes the QApplication and runs the slots in order. Because PhotoTest is declared in
// this .cpp, the moc output included on the next line is what gives it its Q_OBJECT code.
QTEST_MAIN(PhotoTest)
#include "photo_test.moc"
