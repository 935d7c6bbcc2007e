#include "toolkit/windows.h"

#include "toolkit/x11client.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace toolkit {

namespace {

// The window system counts in device pixels, the widgets in their own.
QPoint toDevice(const QPoint& p, qreal ratio) { return QPoint(qRound(p.x() * ratio), qRound(p.y() * ratio)); }
QPoint fromDevice(const QPoint& p, qreal ratio) { return QPoint(qRound(p.x() / ratio), qRound(p.y() / ratio)); }

// Under X11 a window is placed by its client area's corner, worked out from
// the frame the window manager has published, which leaves it nothing to
// interpret. Puts the client area's corner at client. A window that was
// moved before it existed tells the window manager its frame's corner; any
// change of its position turns that into the client's, so a hidden window
// already at client is moved off it and back.
void putClientAt(QWidget* window, const QPoint& client) {
    window->setGeometry(QRect(client, window->size()));
    if (QWindow* handle = window->windowHandle()) {
        if (!handle->isVisible() && handle->position() == client) handle->setPosition(client + QPoint(1, 0));
        handle->setPosition(client);
    }
}

QPoint centred(const QRect& screen, const QSize& frame) {
    return {screen.x() + std::max(0, (screen.width() - frame.width()) / 2),
            screen.y() + std::max(0, (screen.height() - frame.height()) / 2)};
}

using ClientFor = std::function<QPoint(const QMargins& frame)>;

// Checks a placement made with a frame that the window manager only
// estimated, as mutter does for any window before it is mapped, once the
// window manager publishes the real frame, and puts the window right.
class FrameCheck : public QObject {
public:
    FrameCheck(QWidget* window, const QMargins& estimate, const QPoint& client, ClientFor clientFor)
        : QObject(window), window_(window), estimate_(estimate), client_(client), clientFor_(std::move(clientFor)) {
        timer_.callOnTimeout(this, &FrameCheck::check);
        timer_.start(20);
    }

private:
    void check() {
        const auto x11 = X11Client::get();
        const xcb_window_t id = X11Client::window(window_);
        // The estimate itself is published as the frame until the window
        // manager has framed the window and mapped it.
        const auto frame = x11 && x11->viewable(id) ? x11->frame(id) : std::nullopt;
        if (!frame && ++ticks_ < 100) return;
        timer_.stop();
        // Unless the user has moved it meanwhile.
        if (frame && *frame != estimate_ && x11->clientCorner(id) == client_)
            putClientAt(window_, fromDevice(clientFor_(*frame), window_->devicePixelRatioF()));
        deleteLater();
    }

    QWidget* window_;
    QMargins estimate_;
    QPoint client_;
    ClientFor clientFor_;
    QTimer timer_;
    int ticks_ = 0;
};

// Places the window's client area where clientFor puts it, in device pixels,
// given the window's frame.
void placeByFrame(QWidget* window, const X11Client& x11, ClientFor clientFor) {
    const xcb_window_t id = X11Client::window(window);
    // Until the window manager has framed and mapped the window, the frame
    // it published is an estimate.
    const bool framed = x11.viewable(id);
    const QMargins frame = x11.awaitFrame(id);
    const QPoint client = clientFor(frame);
    putClientAt(window, fromDevice(client, window->devicePixelRatioF()));
    if (!framed) new FrameCheck(window, frame, client, std::move(clientFor));
}

void centre(QWidget* window) {
    const QRect screen = window->screen()->geometry();
    if (const auto x11 = X11Client::get()) {
        const qreal ratio = window->devicePixelRatioF();
        const QSize client(qRound(window->width() * ratio), qRound(window->height() * ratio));
        const QRect deviceScreen(toDevice(screen.topLeft(), ratio),
                                 QSize(qRound(screen.width() * ratio), qRound(screen.height() * ratio)));
        placeByFrame(window, *x11, [client, deviceScreen](const QMargins& frame) {
            const QSize outer = client.grownBy(frame);
            return centred(deviceScreen, outer) + QPoint(frame.left(), frame.top());
        });
        return;
    }
    window->move(centred(screen, window->frameGeometry().size()));
}

class FirstShow : public QObject {
public:
    explicit FirstShow(QWidget* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Show && !event->spontaneous()) {
            done_ = true;
            centre(static_cast<QWidget*>(watched));
        }
        return false;
    }

private:
    bool done_ = false;
};

// A window with a dialog's frame is a dialog to a screen reader too, which
// then tells its title as it comes up; a plain top-level widget would be a
// nameless filler.
class DialogAccessible : public QAccessibleWidget {
public:
    explicit DialogAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Dialog) {}
};

constexpr const char* dialogMark = "toolkitDialog";

QAccessibleInterface* dialogAccessible(const QString&, QObject* object) {
    if (object && object->isWidgetType() && object->property(dialogMark).toBool())
        return new DialogAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

void markDialog(QWidget* window) {
    static const bool accessible = [] {
        QAccessible::installFactory(dialogAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    window->setProperty(dialogMark, true);
    // Qt keeps the first interface made for a widget. One made before the
    // mark has a plain widget's role: Qt 6.8 makes it as soon as the window
    // gets its title, to announce a change of name. Drop it so that the next
    // question gets the dialog's; one made after the mark is already ours.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(window);
    if (iface && !dynamic_cast<DialogAccessible*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

}  // namespace

void centreOnFirstShow(QWidget* window) {
    new FirstShow(window);
    // Asked now, the window manager answers while the rest of the program
    // starts, and the first showing need not wait for it.
    if (const auto x11 = X11Client::get()) x11->askFrame(X11Client::window(window));
}

void placeBeside(QWidget* window, const QWidget* owner, const QPoint& offset) {
    if (const auto x11 = X11Client::get()) {
        const xcb_window_t ownerWindow = X11Client::window(owner);
        const QMargins ownerFrame = x11->frame(ownerWindow).value_or(QMargins());
        const QPoint corner = x11->clientCorner(ownerWindow) - QPoint(ownerFrame.left(), ownerFrame.top()) +
                              toDevice(offset, window->devicePixelRatioF());
        placeByFrame(window, *x11,
                     [corner](const QMargins& frame) { return corner + QPoint(frame.left(), frame.top()); });
        return;
    }
    window->move(owner->frameGeometry().topLeft() + offset);
}

void keepOver(QWidget* window, QWidget* owner) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
    window->winId();
    owner->winId();
    window->windowHandle()->setTransientParent(owner->windowHandle());
}

void fixWindowSize(QWidget* window) {
    if (QLayout* layout = window->layout()) {
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->activate();
    } else {
        window->setFixedSize(window->size());
    }
}

void dialogFrame(QWidget* window) {
    markDialog(window);
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    fixWindowSize(window);
}

void toolWindowFrame(QWidget* window) {
    markDialog(window);
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    fixWindowSize(window);
}

}  // namespace toolkit
