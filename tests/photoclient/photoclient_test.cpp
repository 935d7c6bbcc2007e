// The photo reader's client without any window: its answer as plain values,
// and a reader run aside that answers once, whatever the reader does.
#include "photoclient/photoreader.h"
#include "photoclient/photoreading.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

// Each _data slot fills rows that the slot of the same name reads with QFETCH. dir_ holds the
// scripts that answeredOnce writes, and initTestCase checks it is usable before any row runs.
class PhotoClientTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void answerRead_data();
    void answerRead();
    void answeredOnce_data();
    void answeredOnce();
    void centralPartOfSeveral_data();
    void centralPartOfSeveral();

private:
    QTemporaryDir dir_;
};

namespace {

// Kept as JSON text with its escape, so the reader's JSON parser, not the compiler, turns it into
// the unit.
const QByteArray ohms = R"("unit": "\u03A9")";
// These are members without braces, so a row can place them at the top level or inside a likeliest
// object. Significand 47 and exponent 2 make 47 × 10² = 4700.
const QByteArray fourSevenK = R"("rings": ["yellow", "violet", "red", "gold"], "value": {"significand": 47, "exponent": 2, )" +
                              ohms + R"(}, "tolerance_percent": "5", "confidence": 0.62)";

}  // namespace

// What the reader writes, as the window gets it: a reading, a reason by its
// code (with the likeliest reading when there is one), or garbled.
void PhotoClientTest::answerRead_data() {
    // code is empty for a sure reading. rings tells whether best holds rings. likeliest is the
    // reading's own flag for a best kept from an unsure answer.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("rings");
    QTest::addColumn<bool>("likeliest");
    QTest::newRow("a reading") << QByteArray("{\"input\": \"p.jpg\", " + fourSevenK + ", \"alternatives\": []}") << ""
                               << true << false;
    QTest::newRow("a reason") << QByteArray(R"({"input": "p.jpg", "error": "no resistor found", "code": "no-resistor"})")
                              << "no-resistor" << false << false;
    QTest::newRow("a reason with the likeliest reading")
        << QByteArray(R"({"input": "p.jpg", "error": "rings unclear", "code": "rings-unclear", "likeliest": {)" + fourSevenK +
                      "}}")
        << "rings-unclear" << true << true;
    // A code the client does not know passes through as written rather than becoming garbled.
    QTest::newRow("a code of a newer reader")
        << QByteArray(R"({"input": "p.jpg", "error": "moonlight", "code": "too-dark"})") << "too-dark" << false << false;
    QTest::newRow("a reason without its code") << QByteArray(R"({"input": "p.jpg", "error": "no resistor found"})")
                                               << "reader-garbled" << false << false;
    // A likeliest object without rings counts as garbled, not as a reason with a reading.
    QTest::newRow("a likeliest reading without rings")
        << QByteArray(R"({"input": "p.jpg", "error": "rings unclear", "code": "rings-unclear", "likeliest": {}})")
        << "reader-garbled" << false << false;
    QTest::newRow("not JSON") << QByteArray("yellow violet red") << "reader-garbled" << false << false;
}

void PhotoClientTest::answerRead() {
    QFETCH(QByteArray, line);
    QFETCH(QString, code);
    QFETCH(bool, rings);
    QFETCH(bool, likeliest);
    // The reader's output is lines, each ended by a newline, so the test adds the one its row
    // leaves off.
    const QByteArray output = line + '\n';
    const PhotoReading reading = centralReading(std::string_view(output.constData(), static_cast<std::size_t>(output.size())));
    QCOMPARE(QString::fromStdString(reading.code), code);
    // In every row, sure() holds just when the code is empty.
    QCOMPARE(reading.sure(), code.isEmpty());
    QCOMPARE(!reading.best.rings.empty(), rings);
    QCOMPARE(reading.likeliest, likeliest);
    if (rings) {
        QCOMPARE(reading.best.rings.size(), std::size_t{4});
        QCOMPARE(ringcode::valueText(reading.best.value), std::string("4,7 Ком"));
        QCOMPARE(reading.best.confidence, 0.62);
    }
}

// One answer a reading: from a reader that answers, fails, is missing or
// never ends (ended by the watchdog).
void PhotoClientTest::answeredOnce_data() {
    // Each row's script becomes a shell file that the reader runs. An empty script writes no file,
    // so the reader's program is missing.
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("code");
    QTest::newRow("answers") << QByteArray(R"(echo '{"input": "p", "error": "no resistor found", "code": "no-resistor"}')")
                             << "no-resistor";
    // $$ is the shell itself, so the reader dies by a signal. Exiting 0 with nothing written is
    // reported the same way.
    QTest::newRow("crashes") << QByteArray("kill -SEGV $$") << "reader-crashed";
    QTest::newRow("says nothing") << QByteArray("exit 0") << "reader-crashed";
    // exec makes the sleep the very process the reader started, so only the 300 ms watchdog ends
    // it.
    QTest::newRow("never ends") << QByteArray("exec sleep 60") << "reader-too-slow";
    QTest::newRow("missing") << QByteArray() << "reader-missing";
}

void PhotoClientTest::answeredOnce() {
    QFETCH(QByteArray, script);
    QFETCH(QString, code);
    QString program = dir_.path() + "/missing-reader";
    if (!script.isEmpty()) {
        // Named by the row's tag, so every row gets a file of its own.
        program = dir_.path() + "/" + QTest::currentDataTag() + ".sh";
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script + "\n");
        file.close();
        // The owner must be able to execute the file, since it runs through its #! line.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    PhotoReader reader(program);
    reader.setLongestReading(std::chrono::milliseconds(300));
    QSignalSpy answers(&reader, &PhotoReader::answered);
    reader.read(PhotoFile{dir_.path() + "/photo.jpg"});
    // Up to 10 s is allowed for the one answer, well past the watchdog.
    QVERIFY(answers.wait(10'000));
    QVERIFY(!reader.busy());
    // 400 ms outlasts the 300 ms watchdog, so a second answer from it would be counted here.
    QTest::qWait(400);  // past the watchdog: nothing more comes
    QCOMPARE(answers.size(), 1);
    QCOMPARE(QString::fromStdString(answers.front().front().value<PhotoReading>().code), code);
}

// A photo of several parts is answered a line a part: the one nearest the
// photo's centre among those the reader counts is the reading, with the
// reader's own count of them. The client counts nothing again.
void PhotoClientTest::centralPartOfSeveral_data() {
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("value");  // of the reading chosen; empty for none, "garbled"
    QTest::addColumn<int>("seen");
    // A record as the reader writes it: counted or not, and its photo's count.
    auto record = [](int number, int x, int y, const char* likeliest, bool counted, int parts) {
        QByteArray line = R"({"input": "p.jpg", "part": )" + QByteArray::number(number) + R"(, "counted": )" +
                          (counted ? "true" : "false") + R"(, "parts": )" + QByteArray::number(parts) +
                          R"(, "error": "rings unclear", "code": "rings-unclear", "body": {"centre": [)" +
                          QByteArray::number(x) + ", " + QByteArray::number(y) +
                          R"(], "length": 60, "width": 20, "angle": 0}, "image": [1000, 500])";
        if (likeliest)
            line += R"(, "likeliest": {"rings": ["yellow", "violet", "red", "gold"], "value": {"significand": )" +
                    QByteArray(likeliest) + R"(, "exponent": 0, )" + ohms +
                    R"(}, "tolerance_percent": "5", "confidence": 0.5})";
        return line + "}\n";
    };
    // part is a record that the reader counts.
    auto part = [&](int number, int x, int y, const char* value, int parts) { return record(number, x, y, value, true, parts); };
    QTest::newRow("one part") << part(1, 100, 100, "47", 1) << "47 ом" << 1;
    // The distances to (500, 250) are 400, about 22 and 400, so part 2 and its 68 are chosen.
    QTest::newRow("the second nearer the centre")
        << part(1, 100, 250, "47", 3) + part(2, 520, 240, "68", 3) + part(3, 900, 250, "82", 3) << "68 ом" << 3;
    // Part 1 lies about 151 from the centre and part 2 about 490, so 47 is the reading.
    QTest::newRow("the first nearer the centre") << part(1, 480, 100, "47", 2) + part(2, 990, 260, "68", 2) << "47 ом"
                                                 << 2;
    // Counted by the reader, the central part is the reading though its
    // rings did not read, and the photo holds two.
    QTest::newRow("the central part's rings not read")
        << part(1, 100, 250, "47", 2) + part(2, 500, 250, nullptr, 2) << "" << 2;
    // The uncounted record at the centre is passed over, and the count stays the reader's 1.
    QTest::newRow("a record the reader does not count, nearer the centre")
        << part(1, 100, 250, "47", 1) + record(2, 500, 250, "68", false, 1) << "47 ом" << 1;
    QTest::newRow("no part's rings read") << part(1, 100, 250, nullptr, 2) + part(2, 510, 250, nullptr, 2) << "" << 2;
    QTest::newRow("no part found")
        << QByteArray(R"({"input": "p.jpg", "counted": false, "parts": 0, "error": "no resistor found", "code": "no-resistor"})"
                      "\n")
        << "" << 0;
    // A counted record without its body has no place to measure, and the whole output is garbled.
    QTest::newRow("a part counted without its place")
        << QByteArray(R"({"input": "p.jpg", "counted": true, "parts": 1, "error": "rings unclear", "code": "rings-unclear"})"
                      "\n")
        << "garbled" << 0;
    // parts given as a string is no number, so the output is garbled.
    QTest::newRow("a count that is no count") << part(1, 500, 250, "47", 1).replace(R"("parts": 1)", R"("parts": "1")")
                                              << "garbled" << 0;
    // One bad line makes the whole output garbled, though a good part precedes it.
    QTest::newRow("a garbled line among parts") << part(1, 500, 250, "47", 1) + "{\n" << "garbled" << 0;
    // chopped(1) drops the final newline, so the last record is cut short.
    QTest::newRow("a part cut short") << part(1, 500, 250, "47", 1).chopped(1) << "garbled" << 0;
}

void PhotoClientTest::centralPartOfSeveral() {
    QFETCH(QByteArray, output);
    QFETCH(QString, value);
    QFETCH(int, seen);
    const PhotoReading reading = centralReading(std::string_view(output.constData(), static_cast<std::size_t>(output.size())));
    if (value == "garbled") {
        // Compared with readerGarbled, the code the client gives output it cannot read.
        QCOMPARE(QString::fromStdString(reading.code), QString::fromLatin1(readerGarbled.data(), readerGarbled.size()));
        return;
    }
    // partsSeen is the reader's own count: 0 for no part, and 2 even when no part's rings were
    // read.
    QCOMPARE(reading.partsSeen, seen);
    if (value.isEmpty()) QVERIFY(!reading.sure() && !reading.likeliest);
    else QCOMPARE(QString::fromStdString(ringcode::valueText(reading.best.value)), value);
}

QTEST_MAIN(PhotoClientTest)
#include "photoclient_test.moc"
