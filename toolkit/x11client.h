// The window manager's side of the windows under X11, asked over the
// program's own connection: the frames it puts around them and where their
// client areas are on the screen, in device pixels.
//
// Qt learns a top-level window's frame late under X11, or never: it reads
// the frame when the window manager reports a move and keeps it, and the
// window manager often publishes the frame only after that report; a window
// that the program itself placed at its first showing may never be reported
// moved at all. Until then Qt takes the client's corner for the frame's, and
// a dialog placed from it lands a title bar's height too low. So the frames
// are read from the window manager itself, at the moment they are needed.
#pragma once

#include <QMargins>
#include <QPoint>

#include <xcb/xcb.h>

#include <optional>

class QWidget;

namespace toolkit {

class X11Client {
public:
    // The program's connection, when it runs on X11.
    static std::optional<X11Client> get();

    // The widget's window on the X server.
    static xcb_window_t window(const QWidget* widget);

    // The client area's corner on the root window.
    QPoint clientCorner(xcb_window_t window) const;

    // The frame around a window as the window manager has published it.
    std::optional<QMargins> frame(xcb_window_t window) const;

    bool viewable(xcb_window_t window) const;

    // Asks the window manager for the frame a window will get, before the
    // window is mapped; the answer arrives as the published frame.
    bool askFrame(xcb_window_t window) const;

    // The window's frame, published or asked for now. No frame where the
    // window manager cannot tell.
    QMargins awaitFrame(xcb_window_t window) const;

private:
    explicit X11Client(xcb_connection_t* connection) : c_(connection) {}

    struct Atoms;
    const Atoms& atoms() const;
    xcb_window_t root() const;
    bool supported(xcb_window_t rootWindow, xcb_atom_t feature) const;

    xcb_connection_t* c_;
};

}  // namespace toolkit
