/*
 * Draws a panel's face, its bevel frames and its caption, turns a left press and release inside
 * the panel into clicked(), and gives screen readers a button interface. The accessible factory is
 * installed once, on the first panel built, and answers only for this class; its press action goes
 * through click() and so emits the same clicked() as the mouse. The colour is optional: without
 * one the panel paints and reports the palette's Window colour, and the caption ink then follows
 * inkOn.
 */
#include "toolkit/colourpanel.h"

#include "toolkit/bevel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace toolkit {

namespace {

// Every panel of the program is clicked to choose or to pick: a button to a
// screen reader, pressed through its press action.
class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(ColourPanel* panel) : QAccessibleWidget(panel, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            // The name set through a naming comes first, then the caption, then Qt's own.
            if (!panel()->accessibleName().isEmpty()) return panel()->accessibleName();
            if (!panel()->caption().isEmpty()) return panel()->caption();
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        return QStringList(QAccessibleActionInterface::pressAction()) + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == QAccessibleActionInterface::pressAction()) {
            // A disabled or hidden panel ignores the press.
            if (panel()->isEnabled() && panel()->isVisible()) panel()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    ColourPanel* panel() const { return static_cast<ColourPanel*>(widget()); }
};

QAccessibleInterface* panelAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(ColourPanel::staticMetaObject.className()) && object && object->isWidgetType())
        return new PanelAccessible(static_cast<ColourPanel*>(object));
    // A null answer leaves the object to other factories or Qt's default.
    return nullptr;
}

}  // namespace

ColourPanel::ColourPanel(QWidget* parent) : QWidget(parent) {
    // A function-local static is initialised only once, so the factory is installed a single time
    // however many panels are built.
    static const bool accessible = [] {
        QAccessible::installFactory(panelAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
}

Colour ColourPanel::colour() const {
    // The window colour passes through fromQColor, so only its red, green and blue bytes are
    // reported.
    return colour_ ? *colour_ : fromQColor(palette().color(QPalette::Window));
}

void ColourPanel::setColour(Colour colour) {
    colour_ = colour;
    // Setting the name tells the screen reader, once per change.
    if (naming_) setAccessibleName(naming_(colour));
    update();
}

void ColourPanel::setNaming(Naming naming) {
    naming_ = std::move(naming);
    // Removing the naming clears the name, so the caption serves as the name again.
    setAccessibleName(naming_ ? naming_(colour()) : QString());
}

void ColourPanel::click() { emit clicked(); }

void ColourPanel::setBevel(Bevel bevel) {
    bevel_ = bevel;
    update();
}

void ColourPanel::setTextColour(const QColor& colour) {
    textColour_ = colour;
    update();
}

void ColourPanel::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void ColourPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect all = rect();
    p.fillRect(all, colour_ ? toQColor(*colour_) : palette().color(QPalette::Window));
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    QRect inner = all;
    if (bevel_ == Raised) {
        paintFrame(p, inner, light, dark);
        // Each frame shrinks the caption area by one pixel per side: a 40 by 20 panel leaves 38 by
        // 18 when raised and 36 by 16 when double sunken.
        inner.adjust(1, 1, -1, -1);
    } else {
        paintFrame(p, inner, dark, light);
        inner.adjust(1, 1, -1, -1);
        paintFrame(p, inner, dark, light);
        inner.adjust(1, 1, -1, -1);
    }
    if (!caption_.isEmpty()) {
        // A caption on a colour of the panel's own is part of that colour and
        // stays as laid out; one on the window's face follows the face.
        const QColor layout = textColour_.isValid() ? textColour_ : QColor(Qt::black);
        // The layout's text colour is kept exactly only on an own colour; everything else goes
        // through inkOn against the face actually painted.
        p.setPen(colour_ && textColour_.isValid()
                     ? textColour_
                     : inkOn(colour_ ? toQColor(*colour_) : palette().color(QPalette::Window), layout,
                             palette().color(QPalette::WindowText)));
        p.setFont(font());
        p.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, caption_);
    }
}

void ColourPanel::mousePressEvent(QMouseEvent* event) {
    // A press of any other button clears the flag, so a left release after it makes no click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void ColourPanel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) emit clicked();
}

}  // namespace toolkit
