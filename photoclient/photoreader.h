// Reads one photo at a time with the photo reader, a program of its own: the
// window never loads the image libraries, and stays responsive (with a busy
// cursor) while the reader works. A new photo replaces the one being read;
// destroying the reader ends its process. Image data, not a file, goes
// through a temporary file of the user's alone, removed once read.
#pragma once

#include "photoclient/photoreading.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <variant>

class QProcess;
class QTemporaryFile;
class QTimer;

// A photo as a drop or the clipboard brings it: a file, a file's bytes, or
// an image.
struct PhotoFile {
    QString path;
};
using PhotoSource = std::variant<PhotoFile, QByteArray, QImage>;

class PhotoReader : public QObject {
    Q_OBJECT

public:
    explicit PhotoReader(QString program, QObject* parent = nullptr);
    ~PhotoReader() override;

    void setProgram(const QString& program);
    // The reader bounds its own time per photo; this only ends one that hangs.
    void setLongestReading(std::chrono::milliseconds longest) { longestReading_ = longest; }

    void read(const PhotoSource& source);
    // Ends the reading under way, if any, with no answer.
    void cancel();
    bool busy() const { return process_ != nullptr; }

signals:
    // Once a reading: its answer, or why there is none. Connect it queued when
    // the answer may open a dialog: nothing of the reading is left by then.
    void answered(const PhotoReading& reading);

private:
    void start(const QString& path);
    void finish(const PhotoReading& reading);
    void onFinished();
    // Kills the reader and whatever it started, its process group.
    void endProcessGroup();
    QString temporaryFile(const PhotoSource& source);

    QString program_;
    std::chrono::milliseconds longestReading_{30'000};
    QProcess* process_ = nullptr;
    QTimer* watchdog_ = nullptr;
    bool timedOut_ = false;
    std::unique_ptr<QTemporaryFile> temporary_;
    QByteArray output_;
};
