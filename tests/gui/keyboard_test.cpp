// The keyboard: the window-wide accelerators, whichever control has the
// focus, and the menu's access keys.
#include "driver.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

class KeyboardTest : public WindowTest {
    Q_OBJECT

private slots:
    void acceleratorsInTheEntry();
    void acceleratorsAnywhere_data();
    void acceleratorsAnywhere();
    void accessKeys();

};

// Ctrl+C and Ctrl+R typed into the value entry must switch the component through the menu actions
// rather than act as the line edit's own keys, and the entry must keep its text and the focus.
void KeyboardTest::acceleratorsInTheEntry() {
    Driver& d = driver();
    // By the standard colour code, yellow 4, violet 7 and red ×100 give 4700, which the value line
    // shows as 4,7 nF for a capacitor and 4,7 Ком for a resistor.
    d.pick(1, ringcode::RingColourId::yellow);
    d.pick(2, ringcode::RingColourId::violet);
    d.pick(3, ringcode::RingColourId::red);
    auto* entry = d.control<QLineEdit>("Entervalue");
    d.typeEntry(QStringLiteral("4750"));
    // With the text selected, the line edit's own Ctrl+C would put "4750" on the clipboard;
    // seeding it with "before" lets the later check prove the menu action took the key.
    entry->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // Precondition: the keys are meant for the entry, so the entry must hold the focus before they
    // are sent.
    QCOMPARE(QApplication::focusWidget(), entry);

    QTest::keyClick(entry, Qt::Key_C, Qt::ControlModifier);
    Driver::settle();
    QVERIFY(d.action("Capasitor1")->isChecked());
    QVERIFY(!d.action("Resistor1")->isChecked());
    QCOMPARE(d.valueText(), QStringLiteral("4,7 nF"));
    // Nothing was copied, and the entry kept its text and the focus.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(entry->text(), QStringLiteral("4750"));
    QCOMPARE(QApplication::focusWidget(), entry);

    // With the component now a capacitor, Ctrl+R must switch back, and only the unit of the value
    // line changes.
    QTest::keyClick(entry, Qt::Key_R, Qt::ControlModifier);
    Driver::settle();
    QVERIFY(d.action("Resistor1")->isChecked());
    QCOMPARE(d.valueText(), QStringLiteral("4,7 Ком"));
    QCOMPARE(entry->text(), QStringLiteral("4750"));
}

// One row per control, tagged with its object name, so each control in turn holds the focus while
// the accelerators are pressed.
void KeyboardTest::acceleratorsAnywhere_data() {
    QTest::addColumn<QString>("control");
    for (const char* name : {"N4colorrings", "Tolerance", "ohm", "round", "Calculate"}) QTest::newRow(name) << name;
}

void KeyboardTest::acceleratorsAnywhere() {
    QFETCH(QString, control);
    Driver& d = driver();
    // The control is found by object name, so each row name must match a widget's object name
    // exactly.
    QWidget* w = d.control(control.toLatin1().constData());
    w->setFocus();
    QWidget* focus = QApplication::focusWidget();
    // setFocus may hand the focus to a child, such as the Tolerance list's text field, so the
    // focused widget may be the control itself or its direct child. The keys are then sent to
    // whichever of the two has the focus.
    QVERIFY(focus == w || focus->parentWidget() == w);
    // The list's text is read before the keys are sent, so the last check proves that neither
    // shortcut changed its choice, even when the list itself had the focus.
    const QString listText = d.control<QComboBox>("Tolerance")->currentText();
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
    Driver::settle();
    QVERIFY(d.action("Capasitor1")->isChecked());
    QTest::keyClick(focus, Qt::Key_R, Qt::ControlModifier);
    Driver::settle();
    QVERIFY(d.action("Resistor1")->isChecked());
    QVERIFY(!d.action("Capasitor1")->isChecked());
    QCOMPARE(d.control<QComboBox>("Tolerance")->currentText(), listText);
}

// Alt with a letter opens the top menu whose caption marks that letter as its access key, and the
// letter alone inside the popup then triggers the matching item.
void KeyboardTest::accessKeys() {
    Driver& d = driver();
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);

    // The Cyrillic letters are sent as characters through Driver::press, and each one matches the
    // letter after the ampersand in a menu caption.
    Driver::press(focus, QChar(u'к'), Qt::AltModifier);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(popup);
    QCOMPARE(popup->objectName(), QStringLiteral("Options1"));
    Driver::press(popup, QChar(u'к'));
    // Triggering an item must close the popup, so none is left open before the next Alt key.
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(d.action("Capasitor1")->isChecked());
    // The second round does not check the popup again, because the same Alt key opened it just
    // above.
    Driver::press(QApplication::focusWidget(), QChar(u'к'), Qt::AltModifier);
    Driver::press(QApplication::activePopupWidget(), QChar(u'р'));
    QVERIFY(d.action("Resistor1")->isChecked());

    Driver::press(QApplication::focusWidget(), QChar(u'п'), Qt::AltModifier);
    popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(popup);
    QCOMPARE(popup->objectName(), QStringLiteral("Help1"));
    Driver::press(popup, QChar(u'в'));
    // The tooltips item starts unchecked, so one press must leave it checked.
    QVERIFY(d.action("ShowToolTips1")->isChecked());

    Driver::press(QApplication::focusWidget(), QChar(u'п'), Qt::AltModifier);
    Driver::press(QApplication::activePopupWidget(), QChar(u'о'));
    QVERIFY(d.about().isVisible());
    // The about box must be shown and also become the window that the program's activation tracks.
    // Closing it returns the focus to the main window for the File menu step.
    QCOMPARE(d.program().activation.activeWindow(), &d.about());
    d.closeBox(&d.about());

    Driver::press(QApplication::focusWidget(), QChar(u'ф'), Qt::AltModifier);
    popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(popup);
    QCOMPARE(popup->objectName(), QStringLiteral("File1"));
    // Escape closes the File menu without choosing an item, and settling lets that finish, so no
    // popup is left open.
    QTest::keyClick(popup, Qt::Key_Escape);
    Driver::settle();
}

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
