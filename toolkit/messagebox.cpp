#include "toolkit/messagebox.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QString>

namespace toolkit {
namespace {

// The width that a title bar's icon and buttons take, under the styles of
// the common desktops.
constexpr int titleBarButtons = 160;

}  // namespace

void messageBox(const QString& text, const QString& title) {
    // Owned by the application, not a window: it blocks all of them.
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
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
}

}  // namespace toolkit
