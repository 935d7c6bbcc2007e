/*
 * Runs the photo reader on one photo at a time and turns its answer into a PhotoReading. read()
 * first cancels any reading under way. It then starts the reader on a file path directly, refuses
 * an image beyond the limits, or writes the bytes or image to a temporary file first. start()
 * launches the process in a group of its own, with a watchdog timer and a busy cursor. Every end
 * goes through finish(): a normal exit, a failure to start or a timeout. finish() calls cancel()
 * before emitting answered, so all state is cleared and a slot may call read() again at once.
 */
#include "photoclient/photoreader.h"

#include "photo/limits.h"
#include "photo/refusal.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

namespace {

// A record is a few hundred bytes and a path, a photo at most 32 parts;
// more is no answer of the reader's.
constexpr qint64 largestAnswer = 1024 * 1024;

// Only the code is set, so sure() is false and the message stays empty.
PhotoReading refusal(std::string_view code) {
    PhotoReading reading;
    reading.code = code;
    return reading;
}

}  // namespace

PhotoReader::PhotoReader(QString program, QObject* parent) : QObject(parent), program_(std::move(program)) {}

// Ending the process group here means no reader outlives the object.
PhotoReader::~PhotoReader() { cancel(); }

void PhotoReader::setProgram(const QString& program) {
    cancel();
    program_ = program;
}

void PhotoReader::read(const PhotoSource& source) {
    cancel();
    // A file goes to the reader unchecked here; the reader bounds what it reads.
    if (const auto* file = std::get_if<PhotoFile>(&source)) {
        start(file->path);
        return;
    }
    // Width and height are checked before any encoding; byte data is not decoded here and so is
    // not checked.
    if (const auto* image = std::get_if<QImage>(&source);
        image && ringcode::photo::beyondLimits(static_cast<std::uint64_t>(image->width()),
                                               static_cast<std::uint64_t>(image->height()))) {
        finish(refusal(ringcode::photo::codeOf(ringcode::photo::RefusalCode::imageTooLarge)));
        return;
    }
    const QString path = temporaryFile(source);
    if (path.isEmpty()) {
        finish(refusal(photoNotWritten));
        return;
    }
    start(path);
}

QString PhotoReader::temporaryFile(const PhotoSource& source) {
    // QTemporaryFile makes the file for its owner alone (0600).
    temporary_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/velbrin-photo-XXXXXX"));
    if (!temporary_->open()) return {};
    const auto* bytes = std::get_if<QByteArray>(&source);
    // Bytes are written unchanged, keeping their JPEG or PNG encoding; a QImage is saved as PNG,
    // which loses nothing. A short write counts as a failure.
    const bool written = bytes ? temporary_->write(*bytes) == bytes->size()
                               : std::get<QImage>(source).save(temporary_.get(), "PNG");
    if (!written || !temporary_->flush()) {
        // Dropping the object removes the half-written file.
        temporary_.reset();
        return {};
    }
    temporary_->close();  // the file stays until the object goes
    return temporary_->fileName();
}

void PhotoReader::start(const QString& path) {
    process_ = new QProcess(this);
    // The reader's standard error goes straight to this program's, and only standard output is
    // parsed. The null standard input keeps the reader from waiting for input.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_->setStandardInputFile(QProcess::nullDevice());
    // A group of its own, so that ending it ends whatever it started too.
    process_->setChildProcessModifier([] { setpgid(0, 0); });
    connect(process_, &QProcess::readyReadStandardOutput, this, [this] {
        // Reads no more than it takes to pass the cap by one byte. With 1,048,000 bytes held, at
        // most 577 more are read, and reaching 1,048,577 kills the reader; onFinished then sees
        // the size and reports a crash.
        output_ += process_->read(largestAnswer + 1 - output_.size());
        if (output_.size() > largestAnswer) process_->kill();
    });
    connect(process_, &QProcess::finished, this, &PhotoReader::onFinished);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;  // the others end in finished
        // A program that exists but cannot be started counts as crashed; an absent one counts as
        // missing.
        finish(refusal(QFileInfo(program_).exists() ? readerCrashed : readerMissing));
    });
    // Cleared so that a timeout of an earlier reading does not mark this one.
    timedOut_ = false;
    watchdog_ = new QTimer(this);
    watchdog_->setSingleShot(true);
    // The kill makes the process finish, and onFinished then reports readerTooSlow because of the
    // flag.
    connect(watchdog_, &QTimer::timeout, this, [this] {
        timedOut_ = true;
        endProcessGroup();
    });
    watchdog_->start(longestReading_);
    // Everything that cancel() undoes is set up before the process starts, so an end reported at
    // any point finds it there to undo. The cursor override is pushed once for each process and
    // popped once in cancel().
    QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    // The "--" ends the options, so a path that begins with a dash is still read as a path.
    process_->start(program_, {QStringLiteral("photo"), QStringLiteral("--format"), QStringLiteral("json"),
                               QStringLiteral("--"), path});
}

void PhotoReader::onFinished() {
    // Takes the last output, which may have come with no readyRead signal before finished.
    output_ += process_->read(largestAnswer + 1 - output_.size());
    if (timedOut_)
        finish(refusal(readerTooSlow));
    else if (process_->exitStatus() != QProcess::NormalExit || !output_.endsWith('\n') || output_.size() > largestAnswer)
        finish(refusal(readerCrashed));
    else
        finish(centralReading(std::string_view(output_.constData(), static_cast<std::size_t>(output_.size()))));
}

void PhotoReader::endProcessGroup() {
    // Only while it runs: once reaped, its number may be another's.
    const qint64 pid = process_ ? process_->processId() : 0;
    // A negative pid signals the whole group that setpgid created.
    if (pid > 0) ::kill(-static_cast<pid_t>(pid), SIGKILL);
}

void PhotoReader::finish(const PhotoReading& reading) {
    // Cleared first, so a slot connected directly sees busy() false and can start another reading.
    cancel();
    emit answered(reading);
}

void PhotoReader::cancel() {
    if (watchdog_) {
        // Stopped now: deleted later, it could still fire meanwhile.
        watchdog_->stop();
        // Disconnected so that a timeout queued before the stop cannot reach this object.
        watchdog_->disconnect(this);
        watchdog_->deleteLater();
        watchdog_ = nullptr;
    }
    if (process_) {
        QGuiApplication::restoreOverrideCursor();
        // Disconnected before the kill, so its finished and errorOccurred signals do not re-enter
        // onFinished or finish.
        process_->disconnect(this);
        endProcessGroup();
        process_->kill();
        // Waits at most a second for the process to be reaped before it is deleted.
        process_->waitForFinished(1000);
        // Deleted later: this may run inside one of its own signals.
        process_->deleteLater();
        process_ = nullptr;
    }
    // Removes the temporary file only once the process using it has ended.
    temporary_.reset();
    output_.clear();
}
