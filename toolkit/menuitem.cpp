/*
 * Calls a handler on an action's trigger after undoing a checkable action's toggle, so the handler
 * sees the old check mark.
 */
#include "toolkit/menuitem.h"

#include <QAction>
#include <QSignalBlocker>

namespace toolkit {

void onMenuClick(QAction* item, std::function<void()> handler) {
    QObject::connect(item, &QAction::triggered, item, [item, handler = std::move(handler)] {
        if (item->isCheckable()) {
            // Blocks the action's signals, so the undoing toggle notifies nobody.
            const QSignalBlocker blocker(item);
            item->setChecked(!item->isChecked());
        }
        handler();
    });
}

}  // namespace toolkit
