/*
 * Filters every tooltip event of the application, handles only those for controls of its own
 * window, and shows the nearest hint up the parent chain or hides any tooltip. Because the filter
 * consumes these events, Qt's own tooltip handling never runs for that window.
 */
#include "toolkit/hints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

namespace toolkit {

HintSwitch::HintSwitch(QWidget* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
}

void HintSwitch::setOn(bool on) {
    on_ = on;
    if (!on_) QToolTip::hideText();
}

QString HintSwitch::shownText(const QString& hint) {
    QString text = hint;
    // Pairs are replaced first, so a CR LF becomes one break and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString HintSwitch::hintFor(const QWidget* control) {
    // The walk stops at the window and never takes a hint from a parent window.
    for (const QWidget* w = control; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (!w->toolTip().isEmpty()) return shownText(w->toolTip());
    return {};
}

bool HintSwitch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ToolTip || !watched->isWidgetType() || !window_) return false;
    auto* control = static_cast<QWidget*>(watched);
    if (control->window() != window_) return false;
    const QString hint = on_ ? hintFor(control) : QString();
    if (hint.isEmpty()) {
        QToolTip::hideText();
    } else {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), hint, control);
    }
    // Consumed even when off or empty, so the control's own tooltip never shows.
    return true;
}

}  // namespace toolkit
