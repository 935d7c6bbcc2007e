/*
 * Turns a drop or a paste on one window into a PhotoSource, and emits it as given. The free
 * functions judge MIME data: a single local file is taken by its suffix, and anything else goes to
 * imageData, which prefers encoded JPEG or PNG bytes over a decoded QImage. PhotoInput filters
 * every event of the application, so it sees drags and Ctrl+V meant for any widget of its window
 * before that widget does. Paste and drop requests that carry no photo pass on to child widgets
 * such as line edits. pastesPhoto looks only at formats because it runs on every press of the
 * paste keys.
 */
#include "photoclient/photoinput.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>

namespace {

// Larger image data is no photo of a part, and would only fill the disk.
constexpr qsizetype largestImageData = 64 * 1024 * 1024;

// Order matters: the first of these formats offered decides, so JPEG bytes win over PNG bytes and
// both win over a decoded image.
const QString imageTypes[] = {QStringLiteral("image/jpeg"), QStringLiteral("image/png")};

// Encoded bytes are kept as they are, so the reader decodes the file itself; the decoded QImage is
// only a fallback.
std::optional<PhotoSource> imageData(const QMimeData& data) {
    for (const QString& type : imageTypes) {
        if (!data.hasFormat(type)) continue;
        QByteArray bytes = data.data(type);
        // An offered format that is empty or too large ends the search: neither the other format
        // nor the decoded image is tried.
        if (bytes.isEmpty() || bytes.size() > largestImageData) return std::nullopt;
        return PhotoSource{std::move(bytes)};
    }
    if (data.hasImage()) {
        QImage image = qvariant_cast<QImage>(data.imageData());
        // sizeInBytes counts decoded pixels: at 4 bytes a pixel, 4000×3000 is 48,000,000 bytes and
        // passes, while 5000×4000 is 80,000,000 and exceeds the 67,108,864 allowed.
        if (image.isNull() || image.sizeInBytes() > largestImageData) return std::nullopt;
        return PhotoSource{std::move(image)};
    }
    return std::nullopt;
}

}  // namespace

std::optional<PhotoSource> droppedPhoto(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    // local ends true only when there is at least one URL and every URL is a local file; a mix of
    // local and remote URLs falls through to imageData.
    bool local = !urls.isEmpty();
    for (const QUrl& url : urls) local = local && url.isLocalFile();
    if (local) {
        // One photo is one part: of several files, none is taken.
        if (urls.size() != 1) return std::nullopt;
        const QFileInfo file(urls.front().toLocalFile());
        const QString suffix = file.suffix().toLower();
        // The suffix is compared in lower case, so PHOTO.JPG passes; isFile refuses folders and
        // paths that do not exist. The file's content is not looked at here.
        if (!file.isFile() || (suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg") &&
                               suffix != QLatin1String("png")))
            return std::nullopt;
        return PhotoSource{PhotoFile{file.filePath()}};
    }
    // Reached with no URLs at all, or with any URL that is not a local file.
    return imageData(data);
}

bool pastesPhoto(const QMimeData& data) {
    // Text on the clipboard wins even beside an image, so the focused widget's text paste takes
    // it.
    if (data.hasText()) return false;
    for (const QString& type : imageTypes)
        if (data.hasFormat(type)) return true;
    return data.hasImage();
}

std::optional<PhotoSource> pastedPhoto(const QMimeData& data) {
    if (data.hasText()) return std::nullopt;
    return imageData(data);
}

// The window is the QObject parent, so PhotoInput goes with it. Installing the filter on qApp, not
// on the window, is what lets it see events sent to child widgets.
PhotoInput::PhotoInput(QWidget* window) : QObject(window), window_(window) {
    window->setAcceptDrops(true);
    auto* paste = new QShortcut(QKeySequence::Paste, window);
    connect(paste, &QShortcut::activated, this, &PhotoInput::paste);
    qApp->installEventFilter(this);
}

void PhotoInput::paste() {
    // The clipboard may offer no data at all.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data) return;
    if (const std::optional<PhotoSource> photo = pastedPhoto(*data)) emit given(*photo);
}

bool PhotoInput::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The filter sees every event of the application, so anything else is let through after this
    // one test.
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop &&
        type != QEvent::ShortcutOverride)
        return false;
    // Only widgets of this window; events for other top-level windows pass untouched.
    if (!window_ || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window_) return false;
    auto* widget = static_cast<QWidget*>(watched);

    if (type == QEvent::ShortcutOverride) {
        // A line edit keeps Ctrl+V for pasting text; an image goes to the window.
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        // Only the exact paste sequence of the platform is claimed; other key combinations reach
        // the widget.
        if (QKeySequence(QKeySequence::Paste).matches(pressed) != QKeySequence::ExactMatch) return false;
        const QMimeData* data = QApplication::clipboard()->mimeData();
        if (!data || !pastesPhoto(*data)) return false;
        // Ignored and then swallowed, the override is never accepted by the focused widget, so the
        // key goes to the window's QShortcut and paste() runs.
        event->ignore();
        return true;
    }

    // QDragEnterEvent and QDragMoveEvent both derive from QDropEvent, so one cast serves all three
    // event types.
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    const std::optional<PhotoSource> photo = data ? droppedPhoto(*data) : std::nullopt;
    if (!photo) {
        // A line edit takes dropped text as ever; the window takes nothing else.
        if (widget != window_) return false;
        // On the window itself, the drag is marked refused and consumed, so the cursor shows that
        // nothing can be dropped.
        drop->ignore();
        return true;
    }
    // Copy, so the source program never deletes what it gave.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // Enter and move are accepted only so that the drop can arrive; only the drop itself emits.
    if (type == QEvent::Drop) emit given(*photo);
    return true;
}
