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

class PhotoClientTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void answerRead_data();
    void answerRead();
    void answeredOnce_data();
    void answeredOnce();

private:
    QTemporaryDir dir_;
};

namespace {

const QByteArray ohms = R"("unit": "\u03A9")";
const QByteArray fourSevenK = R"("rings": ["yellow", "violet", "red", "gold"], "value": {"significand": 47, "exponent": 2, )" +
                              ohms + R"(}, "tolerance_percent": "5", "confidence": 0.62)";

}  // namespace

// What the reader writes, as the window gets it: a reading, a reason by its
// code (with the likeliest reading when there is one), or garbled.
void PhotoClientTest::answerRead_data() {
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
    QTest::newRow("a code of a newer reader")
        << QByteArray(R"({"input": "p.jpg", "error": "moonlight", "code": "too-dark"})") << "too-dark" << false << false;
    QTest::newRow("a reason without its code") << QByteArray(R"({"input": "p.jpg", "error": "no resistor found"})")
                                               << "reader-garbled" << false << false;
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
    const PhotoReading reading = parsePhotoReading(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
    QCOMPARE(QString::fromStdString(reading.code), code);
    QCOMPARE(reading.read(), code.isEmpty());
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
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("code");
    QTest::newRow("answers") << QByteArray(R"(echo '{"input": "p", "error": "no resistor found", "code": "no-resistor"}')")
                             << "no-resistor";
    QTest::newRow("crashes") << QByteArray("kill -SEGV $$") << "reader-crashed";
    QTest::newRow("says nothing") << QByteArray("exit 0") << "reader-crashed";
    QTest::newRow("never ends") << QByteArray("exec sleep 60") << "reader-too-slow";
    QTest::newRow("missing") << QByteArray() << "reader-missing";
}

void PhotoClientTest::answeredOnce() {
    QFETCH(QByteArray, script);
    QFETCH(QString, code);
    QString program = dir_.path() + "/missing-reader";
    if (!script.isEmpty()) {
        program = dir_.path() + "/" + QTest::currentDataTag() + ".sh";
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    PhotoReader reader(program);
    reader.setLongestReading(std::chrono::milliseconds(300));
    QSignalSpy answers(&reader, &PhotoReader::answered);
    reader.read(PhotoFile{dir_.path() + "/photo.jpg"});
    QVERIFY(answers.wait(10'000));
    QVERIFY(!reader.busy());
    QTest::qWait(400);  // past the watchdog: nothing more comes
    QCOMPARE(answers.size(), 1);
    QCOMPARE(QString::fromStdString(answers.front().front().value<PhotoReading>().code), code);
}

QTEST_MAIN(PhotoClientTest)
#include "photoclient_test.moc"
