// Reads one photo at a time with the photo reader, a program of its own: the
// window never loads the image libraries, and stays responsive (with a busy
// cursor) while the reader works. A new photo replaces the one being read;
// destroying the reader ends its process. Image data, not a file, goes
// through a temporary file of the user's alone, removed once read.
#pragma once

#include "forms/photoreading.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QProcess;
class QTemporaryFile;
class QTimer;

// A photo as a drop or the clipboard brings it: a file, a file's bytes, or
// an image.
struct PhotoSource {
    QString path;
    QByteArray bytes;
    QImage image;
};

// Where the reader is: beside the program (the build tree), else in the
// library folder the installed program's folder leads to.
QString photoReaderProgram(const QString& programDir);

class PhotoReader : public QObject {
    Q_OBJECT

public:
    using Answer = std::function<void(const PhotoReading&)>;
    PhotoReader(QString program, Answer answer, QObject* parent = nullptr);
    ~PhotoReader() override;

    void read(const PhotoSource& source);
    // Ends the reading under way, if any, with no answer.
    void cancel();
    bool busy() const { return process_ != nullptr; }

private:
    void start(const QString& path);
    void finish(const PhotoReading& reading);
    void onFinished();
    QString temporaryFile(const PhotoSource& source);

    QString program_;
    Answer answer_;
    QProcess* process_ = nullptr;
    QTimer* watchdog_ = nullptr;
    std::unique_ptr<QTemporaryFile> temporary_;
    QByteArray output_;
};
