// The windows under light, dark and high-contrast palettes, measured on what
// they render: every text against its own background (WCAG 2.1 contrast), the
// drawing's leads and outline against the face, and the colours a user holds
// a real part against, which no palette may touch.
#include "driver.h"
#include "palettes.h"

#include "toolkit/colour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <cmath>
#include <optional>

using ringcode::clBody;
using ringcode::RingColourId;

namespace {

// WCAG 2.1 relative luminance and contrast ratio.
double luminance(QRgb c) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette paletteOf(std::initializer_list<std::pair<QPalette::ColorRole, const char*>> roles, const QPalette& base) {
    QPalette p = base;
    for (const auto& [role, colour] : roles) p.setColor(role, QColor(QLatin1String(colour)));
    return p;
}

// Breeze Dark's colours, as Plasma hands them to every Qt program.
QPalette darkPalette() {
    return paletteOf({{QPalette::Window, "#2a2e32"},
                      {QPalette::WindowText, "#fcfcfc"},
                      {QPalette::Base, "#1b1e20"},
                      {QPalette::AlternateBase, "#232629"},
                      {QPalette::Text, "#fcfcfc"},
                      {QPalette::Button, "#31363b"},
                      {QPalette::ButtonText, "#fcfcfc"},
                      {QPalette::BrightText, "#ffffff"},
                      {QPalette::Light, "#40464c"},
                      {QPalette::Midlight, "#363b40"},
                      {QPalette::Mid, "#24282b"},
                      {QPalette::Dark, "#191b1d"},
                      {QPalette::Shadow, "#101112"},
                      {QPalette::Highlight, "#3daee9"},
                      {QPalette::HighlightedText, "#fcfcfc"},
                      {QPalette::ToolTipBase, "#31363b"},
                      {QPalette::ToolTipText, "#fcfcfc"},
                      {QPalette::PlaceholderText, "#a1a9b1"}},
                     QPalette(QColor(0x31, 0x36, 0x3b), QColor(0x2a, 0x2e, 0x32)));
}

// White on black, the inverse of the high-contrast themes.
QPalette highContrastInverse() {
    return paletteOf({{QPalette::Window, "#000000"},
                      {QPalette::WindowText, "#ffffff"},
                      {QPalette::Base, "#000000"},
                      {QPalette::AlternateBase, "#1a1a1a"},
                      {QPalette::Text, "#ffffff"},
                      {QPalette::Button, "#000000"},
                      {QPalette::ButtonText, "#ffffff"},
                      {QPalette::BrightText, "#ffffff"},
                      {QPalette::Light, "#ffffff"},
                      {QPalette::Midlight, "#c0c0c0"},
                      {QPalette::Mid, "#808080"},
                      {QPalette::Dark, "#ffffff"},
                      {QPalette::Shadow, "#ffffff"},
                      {QPalette::Highlight, "#ffff00"},
                      {QPalette::HighlightedText, "#000000"},
                      {QPalette::ToolTipBase, "#000000"},
                      {QPalette::ToolTipText, "#ffffff"},
                      {QPalette::PlaceholderText, "#c0c0c0"}},
                     QPalette(Qt::black, Qt::black));
}

QRgb rgbOf(ringcode::Colour c) { return toolkit::toQColor(c).rgb(); }

// A piece of text on a window: where its letters stand and nothing else
// (no check box indicator, no frame), in the window's coordinates.
struct TextSpot {
    QString name;
    QRect area;
};

QRect inWindow(QWidget* window, QWidget* w, const QRect& r) {
    return QRect(w->mapTo(window, r.topLeft()), r.size());
}

QList<TextSpot> textSpots(QWidget* window) {
    QList<TextSpot> spots;
    const auto add = [&](QWidget* w, const QRect& r) {
        if (w->isVisibleTo(window)) spots.append({w->objectName(), inWindow(window, w, r)});
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        if (qobject_cast<QGroupBox*>(w) || qobject_cast<QAbstractButton*>(w)) {
            add(w, captionRoom(w));
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (!l->text().isEmpty()) add(l, l->rect());
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (!e->text().isEmpty()) add(e, e->rect().adjusted(3, 4, -3, -4));
        } else if (auto* p = qobject_cast<toolkit::ColourPanel*>(w)) {
            if (!p->caption().isEmpty() && !p->hasOwnColour()) add(p, p->rect().adjusted(2, 2, -2, -2));
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions()) add(bar, bar->actionGeometry(a));
        }
    }
    return spots;
}

// The background is the area's commonest colour; the text is the pixel that
// stands out from it most, the core of a stroke.
std::pair<QRgb, QRgb> textAndBackground(const QImage& image, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    QRgb text = background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (contrast(it.key(), background) > contrast(text, background)) text = it.key();
    return {text, background};
}

double textContrast(const QImage& image, const QRect& area) {
    const auto [text, background] = textAndBackground(image, area);
    return contrast(text, background);
}

// Smoothing may keep a stroke a few steps short of its colour.
bool nearly(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12 &&
           std::abs(qBlue(a) - qBlue(b)) <= 12;
}

QImage grabbed(QWidget* window) { return window->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The caption colour of a panel on a colour of its own. Its window-text
// colour is the text colour of a light face: black.
ringcode::Colour captionInk(design::Ink ink) { return ink == design::Ink::white ? 0xFFFFFF : 0x000000; }

// The inside of every shown panel of a dialog, within its frame: the face
// exactly, and the caption's strokes in its colour (as far as smoothing lets
// a stroke reach it).
template <class Rows>
QMap<QString, QImage> panelInsides(QWidget* dialog, const Rows& rows) {
    QMap<QString, QImage> insides;
    const QImage image = grabbed(dialog);
    for (const auto& entry : rows) {
        ringcode::Colour colour;
        if constexpr (requires { entry.value; }) colour = entry.value;
        else colour = entry.ring;
        // "No ring" shows the window's face, not a colour of its own.
        if (colour == design::body) continue;
        auto* panel = dialog->findChild<toolkit::ColourPanel*>(QLatin1String(entry.panel));
        if (!panel) qFatal("no panel %s", entry.panel);
        if (!panel->isVisible()) continue;
        const QImage inside = image.copy(QRect(panel->mapTo(dialog, QPoint(2, 2)), panel->size() - QSize(4, 4)));
        const QRgb face = rgbOf(colour), caption = rgbOf(captionInk(entry.ink));
        QRgb stroke = face;
        for (int y = 0; y < inside.height(); ++y)
            for (int x = 0; x < inside.width(); ++x)
                if (contrast(inside.pixel(x, y), face) > contrast(stroke, face)) stroke = inside.pixel(x, y);
        if (inside.pixel(0, 0) != face || !nearly(stroke, caption))
            qWarning("%s: face %s, caption %s", entry.panel, qPrintable(QColor(inside.pixel(0, 0)).name()),
                     qPrintable(QColor(stroke).name()));
        else
            insides.insert(dialog->objectName() + QLatin1Char('/') + QLatin1String(entry.panel), inside);
    }
    return insides;
}

}  // namespace

class PaletteTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() {
        driver.reset();
        QApplication::setPalette(desktop);
    }

    void textReads_data() { palettes(); }
    void textReads();
    void drawingStandsOut_data() { palettes(); }
    void drawingStandsOut();
    void fixedColoursExact_data() { palettes(); }
    void fixedColoursExact();

    void followsAPaletteChangeWhileRunning();
    void windowTextIsTheDesktops();

private:
    static void palettes();
    void startUnder(int which);
    void openEveryWindow();
    void checkText();
    void checkDrawing();
    void checkFixedColours();

    QPalette desktop;
    std::unique_ptr<Driver> driver;
};

void PaletteTest::initTestCase() {
    desktop = everyRoleNamed(QApplication::palette());
    // A run under a desktop's dark palette must not pass on a light one
    // because the theme or style that brings it is missing.
    if (qEnvironmentVariableIsSet("VELBRIN_DARK_DESKTOP"))
        QVERIFY2(luminance(desktop.color(QPalette::Window).rgb()) < 0.1,
                 qPrintable(desktop.color(QPalette::Window).name()));
}

// The desktop's own palette is whatever the environment gave the program.
void PaletteTest::palettes() {
    QTest::addColumn<int>("which");
    QTest::newRow("desktop") << 0;
    QTest::newRow("dark") << 1;
    QTest::newRow("high contrast inverse") << 2;
}

void PaletteTest::startUnder(int which) {
    if (which == 1) QApplication::setPalette(darkPalette());
    if (which == 2) QApplication::setPalette(highContrastInverse());
    driver = std::make_unique<Driver>();
    openEveryWindow();
}

// Every window open, with a value shown and a value entered.
void PaletteTest::openEveryWindow() {
    driver->pick(1, RingColourId::yellow);
    driver->pick(2, RingColourId::violet);
    driver->pick(3, RingColourId::red);
    QCOMPARE(driver->valueText(), QStringLiteral("4,7 Ком"));
    driver->typeEntry(QStringLiteral("4750"));
    driver->click(driver->ring(2));
    driver->click(driver->ring(5));
    driver->command("About1");
}

void PaletteTest::checkText() {
    QStringList unreadable;
    for (QWidget* window : {static_cast<QWidget*>(&driver->main()), static_cast<QWidget*>(&driver->colours()),
                            static_cast<QWidget*>(&driver->tolerances()), static_cast<QWidget*>(&driver->about())}) {
        // Read while another window is active (the About box, opened last),
        // and as the active window.
        for (const bool active : {false, true}) {
            if (active) {
                window->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(window));
            }
            if (window->isActiveWindow() != active) continue;
            const QImage image = grabbed(window);
            for (const TextSpot& spot : textSpots(window)) {
                const double ratio = textContrast(image, spot.area);
                const QString seen = QStringLiteral("%1 %2 %3 %4:1")
                                         .arg(window->objectName(), spot.name,
                                              active ? QStringLiteral("active") : QStringLiteral("inactive"))
                                         .arg(ratio, 0, 'f', 2);
                qInfo("%s", qPrintable(seen));
                if (ratio < 4.5) unreadable << seen;
            }
        }
    }
    QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QStringLiteral(", "))));
}

void PaletteTest::checkDrawing() {
    driver->main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&driver->main()));
    QWidget* box = driver->control("PB1");
    const QImage image = grabbed(box);
    const QRgb face = image.pixel(2, 2);
    // Both leads, and the outline's four sides.
    const QPoint ink[] = {{12, 35}, {30, 36}, {140, 35}, {158, 36}, {32, 30}, {136, 40}, {40, 22}, {110, 49}};
    double least = 1e9;
    for (const QPoint p : ink) {
        least = std::min(least, contrast(image.pixel(p), face));
        QCOMPARE(QColor(image.pixel(p)), QColor(image.pixel(ink[0])));
    }
    qInfo("drawing: leads and outline %s, %.2f:1 against the face %s", qPrintable(QColor(image.pixel(ink[0])).name()),
          least, qPrintable(QColor(face).name()));
    QVERIFY2(least >= 3.0, qPrintable(QString::number(least)));
}

// The rings, the body and the dialogs' panels look as they do under the
// default light palette, to the bit.
void PaletteTest::checkFixedColours() {
    const auto fixedLooks = [this] {
        QMap<QString, QImage> looks;
        const QImage main = grabbed(&driver->main());
        QWidget* box = driver->control("PB1");
        // The body between the first lead and ring 1.
        looks.insert(QStringLiteral("body"), main.copy(QRect(box->mapTo(&driver->main(), QPoint(36, 26)), QSize(8, 20))));
        for (int n : {1, 2, 3, 5}) {
            toolkit::ColourPanel* ring = driver->ring(n);
            const QPoint centre = ring->mapTo(&driver->main(), ring->rect().center());
            if (main.pixel(centre) == rgbOf(ring->colour()))
                looks.insert(ring->objectName(), main.copy(QRect(ring->mapTo(&driver->main(), QPoint(1, 1)), ring->size() - QSize(2, 2))));
        }
        looks.insert(panelInsides(&driver->colours(), design::colourRows));
        looks.insert(panelInsides(&driver->tolerances(), design::toleranceRows));
        // Ring 3 of four rings offers gold and silver in place of white and gray.
        driver->click(driver->ring(3));
        if (driver->colourPanel(RingColourId::gold)->isVisible()) {
            const QMap<QString, QImage> offered = panelInsides(&driver->colours(), design::colourRows);
            for (const QString& name : {QStringLiteral("selectcolor/Gold"), QStringLiteral("selectcolor/Silver")})
                looks.insert(name, offered.value(name));
        }
        driver->click(driver->ring(2));
        return looks;
    };
    const QMap<QString, QImage> here = fixedLooks();
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(fusion->standardPalette());
    Driver::settle();
    const QMap<QString, QImage> light = fixedLooks();
    QCOMPARE(light.size(), qsizetype(5 + std::size(design::colourRows) + std::size(design::toleranceRows) - 1));
    QCOMPARE(here.keys(), light.keys());
    for (auto it = light.cbegin(); it != light.cend(); ++it)
        QVERIFY2(here.value(it.key()) == it.value(), qPrintable(it.key()));
}

void PaletteTest::textReads() {
    QFETCH(int, which);
    startUnder(which);
    checkText();
}

void PaletteTest::drawingStandsOut() {
    QFETCH(int, which);
    startUnder(which);
    checkDrawing();
}

void PaletteTest::fixedColoursExact() {
    QFETCH(int, which);
    startUnder(which);
    checkFixedColours();
}

// A desktop switching to its dark style reaches a running program.
void PaletteTest::followsAPaletteChangeWhileRunning() {
    driver = std::make_unique<Driver>();
    openEveryWindow();
    QApplication::setPalette(darkPalette());
    Driver::settle();
    checkText();
    checkDrawing();
    checkFixedColours();
}

// On a light face the layout's black stays black even where the desktop's
// window text is another dark colour; the multiplier buttons, laid out in the
// window-text colour, take the desktop's.
void PaletteTest::windowTextIsTheDesktops() {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette navy = fusion->standardPalette();
    const QColor windowText(0x00, 0x00, 0x80);
    navy.setColor(QPalette::WindowText, windowText);
    QApplication::setPalette(navy);
    driver = std::make_unique<Driver>();
    driver->main().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&driver->main()));
    const QImage image = grabbed(&driver->main());
    for (const TextSpot& spot : textSpots(&driver->main())) {
        const bool multiplier = spot.name == QLatin1String("Mohm") || spot.name == QLatin1String("Kohm") ||
                                spot.name == QLatin1String("ohm");
        const bool black = spot.name == QLatin1String("N4colorrings") || spot.name == QLatin1String("round") ||
                           spot.name.startsWith(QLatin1String("GroupBox")) || spot.name == QLatin1String("Tol");
        if (!multiplier && !black) continue;
        const QRgb text = textAndBackground(image, spot.area).first;
        QVERIFY2(nearly(text, multiplier ? windowText.rgb() : qRgb(0, 0, 0)),
                 qPrintable(spot.name + QLatin1Char(' ') + QColor(text).name()));
    }
}

QTEST_MAIN(PaletteTest)
#include "palette_test.moc"
