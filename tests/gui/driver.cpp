/*
 * Works the program's windows for the GUI tests the way a user does. Each Driver owns a freshly
 * built Program. Its constructor first drains any exit request left by an earlier test, then
 * starts the program and lets queued events run. Controls are found by object name through in and
 * control, which stop the run when a name is missing. Every input helper ends with settle, so the
 * next assertion sees the handled result. The free functions at the end give the names and style
 * rectangles that tests compare against.
 */
#include "driver.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// The handler that was installed before withoutRaiseNotes. Every message not filtered out is
// passed on to it, so other Qt output still appears.
QtMessageHandler passOn = nullptr;

// The offscreen platform has no stacking order and no window manager, and
// says so at every raise and message box.
void withoutRaiseNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message == QLatin1String("This plugin does not support raise()") ||
        message == QLatin1String("This plugin does not support propagateSizeHints()") ||
        message == QLatin1String("This plugin does not support grabbing the keyboard"))
        return;
    if (passOn) passOn(type, context, message);
}

}  // namespace

// A Driver is made for every test, and each one builds a whole new Program.
Driver::Driver() : program_(std::make_unique<Program>()) {
    // The static local runs its lambda once per process, so the filter is installed once even
    // though the constructor runs many times.
    static const bool installed = [] {
        passOn = qInstallMessageHandler(withoutRaiseNotes);
        return true;
    }();
    Q_UNUSED(installed);
    // An earlier test's window, closed, asked the application to exit, and
    // every event loop would return at once (a message box's included) until
    // the application's own loop has run; it runs here, for no time.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    // The program is started only after the pending exit has been consumed, and settle lets what
    // starting it queued run before any test looks.
    program_->start();
    settle();
}

Driver::~Driver() = default;

void Driver::settle() {
    // Runs three rounds, because handling one batch of events can post further events that a
    // single pass would leave queued.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

toolkit::ColourPanel* Driver::ring(int n) {
    // Ring panels are named "Ring" followed by the number, so ring(5) is the tolerance ring used
    // throughout the tests.
    const QByteArray name = "Ring" + QByteArray::number(n);
    return control<toolkit::ColourPanel>(name.constData());
}

toolkit::ColourPanel* Driver::colourPanel(ringcode::RingColourId id) {
    // Colour panels live in the colour dialog and are found by the design table's panel name. The
    // lookup works whether or not the dialog currently offers that panel.
    return in<toolkit::ColourPanel>(colours(), design::colourRow(id).panel);
}

toolkit::ColourPanel* Driver::tolerancePanel(const char* name) {
    return in<toolkit::ColourPanel>(tolerances(), name);
}

QAction* Driver::action(const char* name) {
    // Actions are looked up among the main window's children by object name; a missing one stops
    // the run, as a missing control does.
    auto* a = main().findChild<QAction*>(QString::fromLatin1(name));
    if (!a) qFatal("no action %s", name);
    return a;
}

void Driver::clickAt(QWidget* w, QPoint p) {
    // Sends a simulated left-button click at a point given in the widget's own coordinates.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
    settle();
}

void Driver::click(QWidget* w) { clickAt(w, w->rect().center()); }

void Driver::closeBox(QWidget* window) {
    // Closes through the QWindow, as the window system's close box does, rather than through a
    // button in the form.
    window->windowHandle()->close();
    settle();
}

void Driver::pick(int ringNumber, ringcode::RingColourId id) {
    // Opening the ring first sets which ring the dialog serves; the panel click then makes the
    // pick.
    click(ring(ringNumber));
    click(colourPanel(id));
}

void Driver::typeEntry(const QString& text) {
    auto* entry = control<QLineEdit>("Entervalue");
    click(entry);
    // Selecting everything and pressing Delete clears the old entry with real keystrokes before
    // the new text is typed.
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Delete);
    typeText(entry, text);
    settle();
}

void Driver::press(QWidget* w, QChar letter, Qt::KeyboardModifiers modifiers) {
    // The key code is the upper-case letter's code point, which for Cyrillic letters lies outside
    // Qt's named keys. The event text carries the letter as typed.
    const auto key = static_cast<Qt::Key>(letter.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, w, key, QString(letter), modifiers);
    QTest::sendKeyEvent(QTest::Release, w, key, QString(letter), modifiers);
    settle();
}

void Driver::typeText(QWidget* w, const QString& text) {
    // Letter by letter as a keyboard gives them, Cyrillic ones too.
    for (const QChar c : text) press(w, c);
}

void Driver::command(const char* actionName) {
    // Reaching the menu is a click on the main window's menu bar.
    QWidget* bar = control("MainMenu1");
    // The click lands 4 pixels inside the bar's right end, at half its height. The action is then
    // triggered directly rather than through a menu item.
    clickAt(bar, QPoint(bar->width() - 4, bar->height() / 2));
    action(actionName)->trigger();
    settle();
}

MessageSeen Driver::calculateExpectingMessage() {
    MessageSeen seen;
    // The zero-delay timer fires the next time an event loop runs, which is inside the modal box
    // that Calculate opens. If no message box is active at that moment, the lambda records nothing
    // and seen.shown stays false.
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen.shown = true;
        seen.text = box->text();
        seen.title = box->windowTitle();
        seen.buttons = static_cast<int>(box->buttons().size());
        seen.noIcon = box->icon() == QMessageBox::NoIcon;
        // Clicking OK ends the box, which lets the click on Calculate return with seen filled in.
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    click(control("Calculate"));
    return seen;
}

bool Driver::valueShown() {
    // The area has two label groups, the request text and the value, and exactly one must be
    // visible. isHidden reads each widget's own flag.
    const bool text = !control("textfield")->isHidden();
    const bool value = !control("value")->isHidden();
    if (text == value) qFatal("the value area shows both or neither of its groups");
    return value;
}

QString Driver::valueText() {
    if (!valueShown()) return {};
    // The shown value is joined from four labels: whole part, separator, decimals and unit. For
    // example "4", ",", "2" and " Ком" give "4,2 Ком".
    return control<QLabel>("value")->text() + control<QLabel>("dot")->text() + control<QLabel>("dec")->text() +
           control<QLabel>("enhet")->text();
}

QString colourName(ringcode::Colour colour) {
    // The body colour is named "body", a colour in the design table by its panel name, and any
    // other colour as "#" followed by eight zero-padded hex digits.
    if (colour == design::body) return QStringLiteral("body");
    if (const design::ColourRow* row = design::colourRowOf(colour)) return QString::fromLatin1(row->panel);
    return QStringLiteral("#%1").arg(colour, 8, 16, QLatin1Char('0'));
}

QStyleOptionGroupBox groupBoxOption(QGroupBox* box) {
    // The option is filled the way the group box's style expects: frame and label subcontrols, the
    // box's title and alignment, and a line width of 1.
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.lineWidth = 1;
    opt.textAlignment = box->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return opt;
}

QRect captionRoom(QWidget* w) {
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        const QStyleOptionGroupBox opt = groupBoxOption(g);
        // SC_GroupBoxLabel asks the style for the rectangle of the title only.
        return g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        // Radio buttons and check boxes use their own contents element; any other button is
        // measured as a push button.
        const QStyle::SubElement e = qobject_cast<QRadioButton*>(b) ? QStyle::SE_RadioButtonContents
                                     : qobject_cast<QCheckBox*>(b)  ? QStyle::SE_CheckBoxContents
                                                                    : QStyle::SE_PushButtonContents;
        return b->style()->subElementRect(e, &opt, b);
    }
    // Any other kind of widget gets an empty QRect.
    return {};
}
