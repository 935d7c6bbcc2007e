/*
 * Reads one photo by running a separate reader program on it and hands back a single PhotoReading
 * through the answer callback. read() cancels any earlier reading, writes raw bytes or an image to
 * a temporary file when no path is given, and start() launches the process with a watchdog and a
 * busy cursor. Standard output is collected up to a size limit, and its first line is parsed when
 * the process exits. Both the finished path and the failed-start path go through finish(), which
 * calls cancel() before answering, so at most one process, timer and temporary file exist at a
 * time.
 */
#include "forms/photoreader.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#ifndef VELBRIN_PHOTO_PROGRAM
#error "VELBRIN_PHOTO_PROGRAM must name the photo reader's path from the program's folder"
#endif

namespace {

// One record is a few hundred bytes; more is no answer of the reader's.
constexpr qint64 largestAnswer = 64 * 1024;
// The reader bounds its own time per photo; this only ends a reader that hangs.
constexpr int longestReading = 30'000;

}  // namespace

QString photoReaderProgram(const QString& programDir) {
    // A reader file that is executable beside the program wins; otherwise the built-in relative
    // path is joined to the program folder and normalised.
    const QFileInfo beside(programDir + QStringLiteral("/ringcode-photo"));
    if (beside.isFile() && beside.isExecutable()) return beside.filePath();
    return QDir::cleanPath(programDir + QStringLiteral("/") + QStringLiteral(VELBRIN_PHOTO_PROGRAM));
}

PhotoReader::PhotoReader(QString program, Answer answer, QObject* parent)
    : QObject(parent), program_(std::move(program)), answer_(std::move(answer)) {}

PhotoReader::~PhotoReader() { cancel(); }

void PhotoReader::read(const PhotoSource& source) {
    // Cancelling first drops the previous process, its output and its temporary file, so a newer
    // photo replaces the one being read.
    cancel();
    if (!source.path.isEmpty()) {
        start(source.path);
        return;
    }
    const QString path = temporaryFile(source);
    if (path.isEmpty()) {
        PhotoReading failed;
        failed.reason = photoNotWritten;
        answer_(failed);
        return;
    }
    start(path);
}

QString PhotoReader::temporaryFile(const PhotoSource& source) {
    // QTemporaryFile makes the file for its owner alone (0600).
    temporary_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/velbrin-photo-XXXXXX"));
    if (!temporary_->open()) return {};
    // Bytes are written as they came and win over the image, which is saved as PNG only when there
    // are no bytes; a short write counts as failure.
    const bool written = source.bytes.isEmpty()
                             ? source.image.save(temporary_.get(), "PNG")
                             : temporary_->write(source.bytes) == source.bytes.size();
    if (!written || !temporary_->flush()) {
        temporary_.reset();
        return {};
    }
    // Closing keeps the file on disk; QTemporaryFile removes it only when temporary_ is reset in
    // cancel().
    temporary_->close();  // the file stays until the object goes
    return temporary_->fileName();
}

void PhotoReader::start(const QString& path) {
    process_ = new QProcess(this);
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A null stdin keeps the reader from waiting on input that never comes.
    process_->setStandardInputFile(QProcess::nullDevice());
    connect(process_, &QProcess::readyReadStandardOutput, this, [this] {
        // Each read takes at most one byte past the limit: with 65,000 bytes held it reads up to
        // 537, and a total of 65,537 exceeds 65,536 and kills the process.
        output_ += process_->read(largestAnswer + 1 - output_.size());
        if (output_.size() > largestAnswer) process_->kill();
    });
    connect(process_, &QProcess::finished, this, &PhotoReader::onFinished);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only FailedToStart is left without a finished signal, so only it answers here.
        if (error != QProcess::FailedToStart) return;  // the others end in finished
        PhotoReading missing;
        missing.reason = QFileInfo(program_).exists() ? readerFailed : readerMissing;
        finish(missing);
    });
    watchdog_ = new QTimer(this);
    watchdog_->setSingleShot(true);
    // A kill ends in finished with a crash exit, which onFinished reports as readerFailed.
    connect(watchdog_, &QTimer::timeout, this, [this] { process_->kill(); });
    watchdog_->start(longestReading);
    // The override cursor is set once per process and restored only in cancel(), while process_ is
    // still set.
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    process_->start(program_, {QStringLiteral("photo"), QStringLiteral("--format"), QStringLiteral("json"),
                               QStringLiteral("--"), path});
}

void PhotoReader::onFinished() {
    // Drains whatever arrived after the last readyRead, under the same limit.
    output_ += process_->read(largestAnswer + 1 - output_.size());
    PhotoReading reading;
    // Only the first line is parsed; output with no newline counts as a failure.
    const qsizetype end = output_.indexOf('\n');
    if (process_->exitStatus() != QProcess::NormalExit || end < 0 || output_.size() > largestAnswer)
        reading.reason = readerFailed;
    else
        reading = parsePhotoReading(std::string_view(output_.constData(), static_cast<std::size_t>(end)));
    finish(reading);
}

void PhotoReader::finish(const PhotoReading& reading) {
    // Clearing state before answering leaves busy() false and lets the answer start a new read.
    cancel();
    // Last: the answer may show a message box, and a new photo may come meanwhile.
    answer_(reading);
}

void PhotoReader::cancel() {
    if (process_) {
        QGuiApplication::restoreOverrideCursor();
        // Disconnecting first stops the kill below from calling onFinished or the error handler
        // again.
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(1000);
        // Deleted later: this may run inside one of its own signals.
        process_->deleteLater();
        process_ = nullptr;
        watchdog_->deleteLater();
        watchdog_ = nullptr;
    }
    temporary_.reset();
    output_.clear();
}
