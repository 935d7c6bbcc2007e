#include "toolkit/messagebox.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QString>

namespace toolkit {
namespace {

// The width that a title bar's icon and buttons take, under the styles of
// the common desktops.
constexpr int titleBarButtons = 160;

// Shows the box until it is answered; which button answered it.
QMessageBox::StandardButton answer(QMessageBox& box, const QString& title) {
    box.setObjectName(QStringLiteral("messageBox"));
    box.setTextFormat(Qt::PlainText);
    // A box as narrow as a short text cuts its title short; room for the
    // title and the title bar's buttons keeps it whole.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int titleWidth = box.fontMetrics().horizontalAdvance(title) + titleBarButtons;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(),
                      0, 1, grid->columnCount());
    }
    QPointer<QWidget> before = QApplication::activeWindow();
    box.exec();
    // Without a window manager nothing gives the focus back.
    if (before && before->isVisible()) before->activateWindow();
    return box.standardButton(box.clickedButton());
}

}  // namespace

void messageBox(QWidget* window, const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, window);
    answer(box, title);
}

bool questionBox(QWidget* window, const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Yes | QMessageBox::No, window);
    // In the window's language, whatever translations Qt has at hand.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.setDefaultButton(QMessageBox::No);
    return answer(box, title) == QMessageBox::Yes;
}

}  // namespace toolkit
