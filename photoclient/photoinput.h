// A photo given to a window: dropped on it anywhere (a JPEG or PNG file from
// a file manager, or image data from another program) or pasted with Ctrl+V
// when the clipboard holds an image and no text. Any other drop is refused
// while it is dragged, so the cursor says so; a text paste stays the entry
// field's.
#pragma once

#include "photoclient/photoreader.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

class QMimeData;

// A drop that is a photo: one local file named .jpg, .jpeg or .png, or image
// data. Several files, a folder or any other file are none.
std::optional<PhotoSource> droppedPhoto(const QMimeData& data);

// Whether a paste would give a photo, judged by the formats offered alone:
// fetching an image from the clipboard can take a while.
bool pastesPhoto(const QMimeData& data);

// The clipboard's image, when it holds one and no text.
std::optional<PhotoSource> pastedPhoto(const QMimeData& data);

class PhotoInput : public QObject {
    Q_OBJECT

public:
    explicit PhotoInput(QWidget* window);

signals:
    void given(const PhotoSource& photo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paste();

    QPointer<QWidget> window_;
};
