// The modal message box: a text, a title, one OK button and no icon. It
// returns once the user has dismissed it.
#pragma once

class QString;

namespace toolkit {

void messageBox(const QString& text, const QString& title);

// The same with the buttons Да and Нет (the default, and Escape's); whether
// the answer was Да.
bool questionBox(const QString& text, const QString& title);

}  // namespace toolkit
