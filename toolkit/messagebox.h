// The modal message box: a text, a title, one OK button and no icon. It
// returns once the user has dismissed it. It blocks every window, and is
// transient for the window it speaks for, so that the window manager
// minimises and restores the two together: a box minimised alone would leave
// that window taking no input, with nothing to bring the box back.
#pragma once

class QString;
class QWidget;

namespace toolkit {

void messageBox(QWidget* window, const QString& text, const QString& title);

// The same with the buttons Да and Нет (the default, and Escape's); whether
// the answer was Да.
bool questionBox(QWidget* window, const QString& text, const QString& title);

}  // namespace toolkit
