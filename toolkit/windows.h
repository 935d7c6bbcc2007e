// Top-level windows: frames, size and place on the screen.
#pragma once

class QPoint;
class QWidget;

namespace toolkit {

// The first time the window is shown it is centred on its screen: left and
// top of its outer frame are half the difference between the screen's size
// and the frame's, never below 0. Later showings leave it where it is.
void centreOnFirstShow(QWidget* window);

// Puts the window's outer frame at offset from the owner's outer frame, as
// the window manager has the owner's at this moment.
void placeBeside(QWidget* window, const QWidget* owner, const QPoint& offset);

// Where the window system leaves all placing to itself (Wayland), it keeps
// the window over its owner at least.
void keepOver(QWidget* window, QWidget* owner);

// A window whose size is that of its contents, which the user cannot resize.
void fixWindowSize(QWidget* window);

// Frames: a dialog's (title and close button) and a tool window's (a narrow
// title with the close button alone). Neither can be resized.
void dialogFrame(QWidget* window);
void toolWindowFrame(QWidget* window);

}  // namespace toolkit
