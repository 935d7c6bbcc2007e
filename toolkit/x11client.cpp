/*
 * Each query sends one request on Qt's own xcb connection and blocks on its reply. Frames come
 * from the _NET_FRAME_EXTENTS property. Asking for a frame before mapping sends
 * _NET_REQUEST_FRAME_EXTENTS to the root window, but only if the root's _NET_SUPPORTED lists it,
 * and awaitFrame then polls the property until it appears. Atom names are interned once per
 * process and shared by every client object.
 */
#include "toolkit/x11client.h"

#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace toolkit {

namespace {

template <typename T>
std::unique_ptr<T, void (*)(void*)> reply(T* raw) {
    // xcb allocates each reply with malloc and the caller owns it, so std::free releases it; a
    // failed request gives null and nothing to free.
    return {raw, &std::free};
}

}  // namespace

struct X11Client::Atoms {
    xcb_atom_t frameExtents, requestFrameExtents, supported;
};

std::optional<X11Client> X11Client::get() {
    auto* native = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // No application, a platform other than X11, or no connection gives nullopt.
    if (!native || !native->connection()) return std::nullopt;
    return X11Client(native->connection());
}

xcb_window_t X11Client::window(const QWidget* widget) { return static_cast<xcb_window_t>(widget->winId()); }

QPoint X11Client::clientCorner(xcb_window_t window) const {
    // Translating the window's point (0,0) into root coordinates gives its client corner; an error
    // gives (0,0).
    const auto translated = reply(xcb_translate_coordinates_reply(
        c_, xcb_translate_coordinates(c_, window, root(), 0, 0), nullptr));
    return translated ? QPoint(translated->dst_x, translated->dst_y) : QPoint();
}

std::optional<QMargins> X11Client::frame(xcb_window_t window) const {
    const auto property = reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, window, atoms().frameExtents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    // Exactly four 32-bit values are required; an absent or malformed property reads as no frame.
    if (!property || property->format != 32 || xcb_get_property_value_length(property.get()) != 16)
        return std::nullopt;
    // QMargins takes left, top, right, bottom, so the property's values are reordered.
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(property.get()));
    // Left, right, top, bottom.
    return QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                    static_cast<int>(v[3]));
}

bool X11Client::viewable(xcb_window_t window) const {
    const auto attributes = reply(
        xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, window), nullptr));
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool X11Client::askFrame(xcb_window_t window) const {
    const xcb_atom_t request = atoms().requestFrameExtents;
    const xcb_window_t rootWindow = root();
    if (!supported(rootWindow, request)) return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    // Sent to the root with the substructure masks, where the window manager listens; the flush
    // sends it at once.
    xcb_send_event(c_, 0, rootWindow,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c_);
    return true;
}

QMargins X11Client::awaitFrame(xcb_window_t window) const {
    if (const auto known = frame(window)) return *known;
    if (!askFrame(window)) return {};
    // The answer comes within milliseconds, later on a busy machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // Polls every millisecond for up to a second; with no answer by then, the result is empty
    // margins, the same as with no support.
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (const auto answered = frame(window)) return *answered;
    } while (std::chrono::steady_clock::now() < deadline);
    return {};
}

// Interned once, in one round trip.
const X11Client::Atoms& X11Client::atoms() const {
    // Built by whichever client calls first, on its connection; every later call gets the same
    // atoms.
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

xcb_window_t X11Client::root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }

bool X11Client::supported(xcb_window_t rootWindow, xcb_atom_t feature) const {
    const auto property = reply(xcb_get_property_reply(
        c_, xcb_get_property(c_, 0, rootWindow, atoms().supported, XCB_ATOM_ATOM, 0, 4096),
        nullptr));
    // Reads at most 4096 32-bit units of the list; a feature beyond that is reported unsupported.
    if (!property || property->format != 32) return false;
    const auto* list = static_cast<const xcb_atom_t*>(xcb_get_property_value(property.get()));
    const auto count = static_cast<std::size_t>(xcb_get_property_value_length(property.get())) /
                       sizeof(xcb_atom_t);
    return std::find(list, list + count, feature) != list + count;
}

}  // namespace toolkit
