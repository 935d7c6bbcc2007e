#include "toolkit/fontsandplaces.h"

#include "toolkit/colour.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QPoint>
#include <QPalette>
#include <QVariant>
#include <QWidget>

#include <cstdlib>
#include <optional>
#include <utility>

namespace toolkit {

namespace {

// Keeps a control's text in the colour its layout gives it, or in the
// desktop's window-text colour when the control names a font of its own but
// no colour, across every change of the desktop's palette.
class TextInk : public QObject {
public:
    TextInk(QWidget* control, std::optional<QColor> layout) : QObject(control), layout_(std::move(layout)) {
        apply(control);
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
            apply(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void apply(QWidget* control) {
        if (applying_) return;
        // Each kind of text against the face it is drawn on.
        static constexpr std::pair<QPalette::ColorRole, QPalette::ColorRole> inks[] = {
            {QPalette::WindowText, QPalette::Window},
            {QPalette::ButtonText, QPalette::Button},
            {QPalette::Text, QPalette::Base}};
        const QPalette desktop = QApplication::palette(control);
        QPalette palette = control->palette();
        bool changed = false;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            for (const auto& [text, face] : inks) {
                const QColor own = desktop.color(group, text);
                const QColor ink = layout_ ? inkOn(palette.color(group, face), *layout_, own) : own;
                if (palette.color(group, text) != ink) {
                    palette.setColor(group, text, ink);
                    changed = true;
                }
            }
        }
        if (!changed) return;
        applying_ = true;
        control->setPalette(palette);
        applying_ = false;
    }

    std::optional<QColor> layout_;
    bool applying_ = false;
};

void applyTo(QWidget* w) {
    const QVariant height = w->property("fontHeight");
    if (height.isValid()) {
        const QFont font = layoutFont(w->property("fontName").toString(), height.toInt(),
                                      w->property("fontBold").toBool());
        // Most controls name their window's font: they have it from the
        // window already, and setting it again would spread it anew.
        if (w->font() != font) w->setFont(font);
    }
    // A window's own font takes the desktop's text colours anyway.
    if (!w->parentWidget()) return;
    const QVariant colour = w->property("fontColour");
    if (colour.isValid())
        new TextInk(w, colour.value<QColor>());
    else if (height.isValid())
        new TextInk(w, std::nullopt);
}

}  // namespace

QString familyFor(const QString& faceName) {
    // Both are sans faces of the old platform; Liberation Sans is metrically
    // close and covers Cyrillic.
    if (faceName.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0 ||
        faceName.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0 || faceName.isEmpty())
        return QStringLiteral("Liberation Sans");
    return faceName;
}

QFont layoutFont(const QString& faceName, int height, bool bold) {
    QFont font(familyFor(faceName));
    font.setPixelSize(std::abs(height));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(false);
    return font;
}

void applyFontsAndPlace(QWidget* root) {
    const QVariant position = root->property("designPos");
    if (position.isValid()) root->move(position.toPoint());
    applyTo(root);
    const auto controls = root->findChildren<QWidget*>();
    for (QWidget* w : controls) applyTo(w);
}

}  // namespace toolkit
