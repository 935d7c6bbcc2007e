/*
 * Makes each radio button under the window a Tab stop only while it is checked, setting its focus
 * policy now and again whenever its check toggles.
 */
#include "toolkit/radiogroup.h"

#include <QRadioButton>
#include <QWidget>

namespace toolkit {

namespace {

void update(QRadioButton* button) {
    button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

}  // namespace

void keepRadioTabStops(QWidget* window) {
    const auto buttons = window->findChildren<QRadioButton*>();
    for (QRadioButton* button : buttons) {
        update(button);
        QObject::connect(button, &QRadioButton::toggled, button, [button] { update(button); });
    }
}

}  // namespace toolkit
