// The windows under the styles a desktop may ask for, through the program's
// environment (QT_STYLE_OVERRIDE, a platform theme, -style) or set before the
// windows exist: every control keeps its place and size, no caption is cut,
// and the desktop's colours stay.
#include "driver.h"
#include "palettes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTest>

namespace {

QString withoutAccessKey(QString text) { return text.remove(QLatin1Char('&')); }

int advance(const QWidget* w, const QString& text) {
    return w->fontMetrics().horizontalAdvance(withoutAccessKey(text));
}

// Where each caption is drawn, and the room it has there; a caption wider or
// taller than its room, or a room outside its control, is cut.
QStringList cutCaptions(QWidget* window) {
    QStringList cut;
    const auto check = [&](QWidget* w, const QString& text, const QRect& room) {
        const QFontMetrics metrics = w->fontMetrics();
        if (advance(w, text) > room.width() || metrics.height() > room.height() + 2 || !w->rect().contains(room))
            cut << QStringLiteral("%1 \"%2\": %3 wide in %4,%5 %6x%7")
                       .arg(w->objectName(), text)
                       .arg(advance(w, text))
                       .arg(room.x())
                       .arg(room.y())
                       .arg(room.width())
                       .arg(room.height());
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (auto* g = qobject_cast<QGroupBox*>(w)) {
            check(g, g->title(), captionRoom(g));
            const QStyleOptionGroupBox opt = groupBoxOption(g);
            if (g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, g).isEmpty())
                cut << g->objectName() + QStringLiteral(": no frame");
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            check(b, b->text(), captionRoom(b));
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox opt;
            opt.initFrom(c);
            opt.editable = c->isEditable();
            opt.subControls = QStyle::SC_All;
            QStyle* style = c->style();
            const QRect field = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
            for (int i = 0; i < c->count(); ++i) check(c, c->itemText(i), field.adjusted(2, 0, -2, 0));
            const QRect arrow = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, c);
            if (arrow.width() < 8 || !c->rect().contains(arrow)) cut << c->objectName() + QStringLiteral(": no arrow");
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (!l->wordWrap() && !l->text().isEmpty() && !l->isHidden()) check(l, l->text(), l->rect());
        } else if (auto* p = qobject_cast<toolkit::ColourPanel*>(w)) {
            if (!p->caption().isEmpty()) check(p, p->caption(), p->rect().adjusted(2, 2, -2, -2));
        }
    }
    return cut;
}

}  // namespace

class StyleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void asTheEnvironmentAsks();
    void asSetBeforeTheWindows_data();
    void asSetBeforeTheWindows();

private:
    void checkWindows();

    QPalette desktop;
    std::unique_ptr<Driver> driver;
};

void StyleTest::initTestCase() {
    desktop = everyRoleNamed(QApplication::palette());
    const QString asked = qEnvironmentVariable("QT_STYLE_OVERRIDE");
    if (!asked.isEmpty() && !QStyleFactory::keys().contains(asked, Qt::CaseInsensitive))
        QSKIP(qPrintable(QStringLiteral("style %1 is not installed").arg(asked)));
}

void StyleTest::cleanup() {
    driver.reset();
    QApplication::setPalette(desktop);
}

// Every window open, the value area and the entry showing their widest texts.
void StyleTest::checkWindows() {
    driver->command("Capasitor1");
    driver->pick(1, ringcode::RingColourId::white);
    driver->pick(2, ringcode::RingColourId::white);
    driver->pick(3, ringcode::RingColourId::blue);
    QVERIFY(driver->valueShown());
    driver->click(driver->ring(3));
    driver->click(driver->ring(5));
    driver->command("About1");

    const QList<QWidget*> windows = {&driver->main(), &driver->colours(), &driver->tolerances(), &driver->about()};
    QStringList cut;
    for (QWidget* window : windows) cut << cutCaptions(window);
    // The gold and silver panels, and the resistor's captions.
    driver->click(driver->ring(2));
    driver->command("Resistor1");
    cut << cutCaptions(&driver->colours()) << cutCaptions(&driver->main());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));

    // The layout leaves the menu bar 20 pixels above the client area.
    QMenuBar* bar = driver->main().findChild<QMenuBar*>();
    QVERIFY(bar->height() <= 20);
    for (QAction* a : bar->actions()) QVERIFY(bar->rect().contains(bar->actionGeometry(a)));
    QCOMPARE(driver->main().size(), QSize(291, 245 + bar->height()));
    // One style for every window, the one the layout was drawn for.
    for (QWidget* window : windows) QCOMPARE(window->style()->name(), QStringLiteral("fusion"));
}

// The style a desktop asks for through the environment (or -style) gives way;
// the colours it chose stay.
void StyleTest::asTheEnvironmentAsks() {
    const QPalette asked = QApplication::palette();
    driver = std::make_unique<Driver>();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text,
                                     QPalette::Button, QPalette::ButtonText, QPalette::Highlight})
        QCOMPARE(QApplication::palette().color(role), asked.color(role));
    checkWindows();
}

void StyleTest::asSetBeforeTheWindows_data() {
    QTest::addColumn<QString>("style");
    for (const char* name : {"Fusion", "Windows", "Adwaita", "Adwaita-Dark", "Adwaita-HighContrast",
                             "Adwaita-HighContrastInverse"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void StyleTest::asSetBeforeTheWindows() {
    QFETCH(QString, style);
    if (!QStyleFactory::keys().contains(style, Qt::CaseInsensitive))
        QSKIP(qPrintable(QStringLiteral("style %1 is not installed").arg(style)));
    QApplication::setStyle(style);
    const QPalette asked = QApplication::palette();
    driver = std::make_unique<Driver>();
    QCOMPARE(QApplication::palette().color(QPalette::Window), asked.color(QPalette::Window));
    QCOMPARE(QApplication::palette().color(QPalette::WindowText), asked.color(QPalette::WindowText));
    checkWindows();
}

QTEST_MAIN(StyleTest)
#include "style_test.moc"
