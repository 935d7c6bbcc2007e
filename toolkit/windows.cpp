#include "toolkit/windows.h"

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

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace toolkit {

namespace {

// Qt learns a top-level window's frame late under X11, or never: it reads
// the frame when the window manager reports a move and keeps it, and the
// window manager often publishes the frame only after that report; a window
// that the program itself placed at its first showing may never be reported
// moved at all. Until then Qt takes the client's corner for the frame's, and
// a dialog placed from it lands a title bar's height too low. So the frames
// are read from the window manager itself, at the moment they are needed,
// and windows are placed by their client corner, which leaves the window
// manager nothing to interpret.
class X11 {
public:
    static std::optional<X11> get() {
        auto* native = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (!native || !native->connection()) return std::nullopt;
        return X11(native->connection());
    }

    // The client area's corner on the root window.
    QPoint clientCorner(xcb_window_t window) const {
        const auto translated = reply(xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, window, root(), 0, 0), nullptr));
        return translated ? QPoint(translated->dst_x, translated->dst_y) : QPoint();
    }

    // The frame around a window as the window manager has published it.
    std::optional<QMargins> frame(xcb_window_t window) const {
        const auto property = reply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, atoms().frameExtents, XCB_ATOM_CARDINAL, 0, 4),
            nullptr));
        if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) != 16)
            return std::nullopt;
        const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
        // Left, right, top, bottom.
        return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                        static_cast<int>(v[3]));
    }

    bool viewable(xcb_window_t window) const {
        const auto attributes = reply(
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // Asks the window manager for the frame a window will get, before the
    // window is mapped; the answer arrives as the published frame.
    bool askFrame(xcb_window_t window) const {
        const xcb_atom_t request = atoms().requestFrameExtents;
        const xcb_window_t rootWindow = root();
        if (!supported(rootWindow, request)) return false;
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = request;
        xcb_send_event(c_, 0, rootWindow,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c_);
        return true;
    }

    // The window's frame, published or asked for now. No frame where the
    // window manager cannot tell.
    QMargins awaitFrame(xcb_window_t window) const {
        if (const auto known = frame(window)) return *known;
        if (!askFrame(window)) return {};
        // The answer comes within milliseconds, later on a busy machine.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (const auto answered = frame(window)) return *answered;
        } while (std::chrono::steady_clock::now() < deadline);
        return {};
    }

private:
    explicit X11(xcb_connection_t* connection) : c_(connection) {}

    template <typename T>
    static std::unique_ptr<T, void (*)(void*)> reply(T* raw) {
        return {raw, &std::free};
    }

    struct Atoms {
        xcb_atom_t frameExtents, requestFrameExtents, supported;
    };

    // Interned once, in one round trip.
    const Atoms& atoms() const {
        static const Atoms interned = [this] {
            const char* names[] = {"_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS", "_NET_SUPPORTED"};
            xcb_intern_atom_cookie_t cookies[3];
            for (std::size_t i = 0; i < 3; ++i)
                cookies[i] = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(names[i])), names[i]);
            xcb_atom_t values[3];
            for (std::size_t i = 0; i < 3; ++i) {
                const auto answer = reply(xcb_intern_atom_reply(c_, cookies[i], nullptr));
                values[i] = answer ? answer->atom : xcb_atom_t{XCB_ATOM_NONE};
            }
            return Atoms{values[0], values[1], values[2]};
        }();
        return interned;
    }

    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }

    bool supported(xcb_window_t rootWindow, xcb_atom_t feature) const {
        const auto property = reply(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, rootWindow, atoms().supported, XCB_ATOM_ATOM, 0, 4096),
            nullptr));
        if (!property || property->format != 32) return false;
        const auto* list = static_cast<const xcb_atom_t*>(xcb_get_property_value(property.get()));
        const auto count = static_cast<std::size_t>(xcb_get_property_value_length(property.get())) /
                           sizeof(xcb_atom_t);
        return std::find(list, list + count, feature) != list + count;
    }

    xcb_connection_t* c_;
};

xcb_window_t x11Window(const QWidget* window) { return static_cast<xcb_window_t>(window->winId()); }

// The window system counts in device pixels, the widgets in their own.
QPoint toDevice(const QPoint& p, qreal ratio) { return QPoint(qRound(p.x() * ratio), qRound(p.y() * ratio)); }
QPoint fromDevice(const QPoint& p, qreal ratio) { return QPoint(qRound(p.x() / ratio), qRound(p.y() / ratio)); }

// Puts the client area's corner at client. A window that was moved before it
// existed tells the window manager its frame's corner; any change of its
// position turns that into the client's, so a hidden window already at
// client is moved off it and back.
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
        const auto x11 = X11::get();
        const xcb_window_t id = x11Window(window_);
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
void placeByFrame(QWidget* window, const X11& x11, ClientFor clientFor) {
    const xcb_window_t id = x11Window(window);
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
    if (const auto x11 = X11::get()) {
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
    if (const auto x11 = X11::get()) x11->askFrame(x11Window(window));
}

void placeBeside(QWidget* window, const QWidget* owner, const QPoint& offset) {
    if (const auto x11 = X11::get()) {
        const xcb_window_t ownerWindow = x11Window(owner);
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
