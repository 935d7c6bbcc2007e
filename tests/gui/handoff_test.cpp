// How picks travel between the dialogs and the main window, and what the main
// window's handlers do with them: the two roads (a ring pick, a value entry),
// close boxes, rings clicked while a dialog is open, the tolerance ring and
// list, ring count and kind switches, and the refusal.
#include "driver.h"

#include "tests/support/design.h"
#include "toolkit/itemlist.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using ringcode::clBody;
using ringcode::RingColourId;
using enum ringcode::RingColourId;

namespace {

using design::valueOf;

// Lists the colour panels the dialog currently shows, in ringColours order, by their panel names.
// A hidden panel counts as not offered.
QStringList offered(Driver& d) {
    QStringList names;
    for (const ringcode::RingColour& c : ringcode::ringColours)
        if (!d.colourPanel(c.id)->isHidden()) names << QString::fromLatin1(design::colourRow(c.id).panel);
    return names;
}

// The ten colours in ringColours order without gold and silver. Ring 2 offers exactly these, and
// every closing of the dialog restores them.
const QStringList standardSet{"black", "brown", "red", "orange", "yellow", "green", "blue", "violet", "gray", "white"};

// Turns stored colour values into panel names, so a failed comparison prints readable names.
QStringList colourNames(std::initializer_list<ringcode::Colour> colours) {
    QStringList names;
    for (ringcode::Colour c : colours) names << colourName(c);
    return names;
}

}  // namespace

class HandoffTest : public WindowTest {
    Q_OBJECT

private slots:
    void ringPickRoad();
    void pickStores_data();
    void pickStores();
    void offers_data();
    void offers();
    void closeBoxChangesNothing();
    void dialogFollowsMainWindow();
    void ringClickedWhileDialogActive();
    void clickOnMainWhileDialogActive();
    void returningFromAnotherApplication();
    void bothDialogs();
    void aboutBoxAboveTakesOver();
    void listToRing_data();
    void listToRing();
    void dialogToList_data();
    void dialogToList();
    void typingInTheList();
    void ringCount();
    void fourRingsClearsWhiteRingThree();
    void kind();
    void valueEntry_data();
    void valueEntry();
    void refusal_data();
    void refusal();
    void foundRingsStay();
    void pickAfterCalculationLands();
    void roundvalue();
    void unreadableRings();

};

void HandoffTest::ringPickRoad() {
    Driver& d = driver();
    d.pick(1, yellow);
    d.pick(3, red);
    // Rings 1 and 3 without ring 2 are not a complete value, so the area still asks for colours.
    QVERIFY(!d.valueShown());

    d.click(d.ring(2));
    Tselectcolor& dialog = d.colours();
    QVERIFY(dialog.isVisible());
    // The colour dialog opens at the main window's position offset by (17, 30).
    QCOMPARE(dialog.pos(), d.main().pos() + QPoint(17, 30));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Кольцо2"));
    QCOMPARE(d.main().activering, 2);
    // Opening resets the dialog's pick to the body colour with code 0, so nothing from an earlier
    // pick carries over.
    QCOMPARE(dialog.pickedcolor, clBody);
    QCOMPARE(dialog.pickedcode, 0);
    QCOMPARE(offered(d), standardSet);
    // The program's own activation tracker and Qt must agree on the active window, both here and
    // after the pick.
    QCOMPARE(d.program().activation.activeWindow(), &dialog);
    QCOMPARE(QApplication::activeWindow(), &dialog);

    d.click(d.colourPanel(red));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(d.program().activation.activeWindow(), &d.main());
    QCOMPARE(QApplication::activeWindow(), &d.main());
    QCOMPARE(d.colourOf(2), valueOf(red));
    // Red's code is 2, so the rings read 4, 2 with a red ×100 multiplier: 42 × 100 = 4200, shown
    // in four labels as 4,2 Ком.
    QCOMPARE(d.main().code2, 2);
    QCOMPARE(d.control<QLabel>("value")->text(), QStringLiteral("4"));
    QCOMPARE(d.control<QLabel>("dot")->text(), QStringLiteral(","));
    QCOMPARE(d.control<QLabel>("dec")->text(), QStringLiteral("2"));
    QCOMPARE(d.control<QLabel>("enhet")->text(), QStringLiteral(" Ком"));
    QVERIFY(d.control("textfield")->isHidden());
}

// Each row gives a colour id, the colour value a pick of it stores and its code, all taken from
// the design table.
void HandoffTest::pickStores_data() {
    QTest::addColumn<int>("colour");
    QTest::addColumn<uint>("stored");
    QTest::addColumn<int>("code");
    for (const design::ColourRow& row : design::colourRows)
        QTest::newRow(row.panel) << static_cast<int>(row.id) << static_cast<uint>(row.value) << int{row.code};
}

void HandoffTest::pickStores() {
    QFETCH(int, colour);
    QFETCH(uint, stored);
    QFETCH(int, code);
    Driver& d = driver();
    const auto id = static_cast<RingColourId>(colour);
    // Gold and silver are offered on ring 3 with four rings, the others on ring 2.
    const int ringNumber = id == gold || id == silver ? 3 : 2;
    d.pick(ringNumber, id);
    // The dialog keeps its pick after it closes, and the ring and the main window's code for that
    // ring hold the same values.
    QCOMPARE(d.colours().pickedcolor, stored);
    QCOMPARE(d.colours().pickedcode, code);
    QCOMPARE(d.colourOf(ringNumber), stored);
    QCOMPARE(ringNumber == 3 ? d.main().code3 : d.main().code2, code);
    // The pick closed the dialog, so the standard set is offered again.
    QCOMPARE(offered(d), standardSet);
}

// Ring 1 leaves black out. The multiplier ring adds Gold and Silver: with four rings it drops gray
// and white, and with five it also drops violet. Every digit ring offers the standard set.
void HandoffTest::offers_data() {
    QTest::addColumn<int>("rings");
    QTest::addColumn<QList<int>>("clicks");  // the dialog stays open between them
    QTest::addColumn<QStringList>("expected");
    const QStringList firstDigit{"brown", "red", "orange", "yellow", "green", "blue", "violet", "gray", "white"};
    const QStringList multiplierOfFour{"black", "brown", "red", "orange", "yellow", "green", "blue", "violet", "Gold", "Silver"};
    const QStringList multiplierOfFive{"black", "brown", "red", "orange", "yellow", "green", "blue", "Gold", "Silver"};
    QTest::newRow("4: ring 1") << 4 << QList<int>{1} << firstDigit;
    QTest::newRow("4: ring 2") << 4 << QList<int>{2} << standardSet;
    QTest::newRow("4: ring 3") << 4 << QList<int>{3} << multiplierOfFour;
    QTest::newRow("5: ring 1") << 5 << QList<int>{1} << firstDigit;
    QTest::newRow("5: ring 2") << 5 << QList<int>{2} << standardSet;
    QTest::newRow("5: ring 3") << 5 << QList<int>{3} << standardSet;
    QTest::newRow("5: ring 4") << 5 << QList<int>{4} << multiplierOfFive;
    // A ring clicked while the dialog is open gets its own offer, not the last one's.
    QTest::newRow("5: ring 4, then 2") << 5 << QList<int>{4, 2} << standardSet;
    QTest::newRow("5: ring 4, then 3") << 5 << QList<int>{4, 3} << standardSet;
    QTest::newRow("5: ring 4, then 1") << 5 << QList<int>{4, 1} << firstDigit;
    QTest::newRow("5: ring 1, then 2") << 5 << QList<int>{1, 2} << standardSet;
    QTest::newRow("5: ring 2, then 4") << 5 << QList<int>{2, 4} << multiplierOfFive;
    QTest::newRow("4: ring 3, then 1") << 4 << QList<int>{3, 1} << firstDigit;
    QTest::newRow("4: ring 1, then 3, then 2") << 4 << QList<int>{1, 3, 2} << standardSet;
}

void HandoffTest::offers() {
    QFETCH(int, rings);
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, expected);
    Driver& d = driver();
    if (rings == 5) d.click(d.control("N5colorrings"));
    // Each click while the dialog is open retargets it, so only the last ring clicked decides the
    // title and the offer.
    for (int ring : clicks) d.click(d.ring(ring));
    QVERIFY(d.colours().isVisible());
    QCOMPARE(d.colours().windowTitle(), QStringLiteral("Кольцо%1").arg(clicks.back()));
    QCOMPARE(offered(d), expected);
    // Every closing brings the standard set back.
    d.closeBox(&d.colours());
    QCOMPARE(offered(d), standardSet);
}

void HandoffTest::closeBoxChangesNothing() {
    Driver& d = driver();
    d.pick(1, yellow);
    d.pick(2, violet);
    d.pick(3, red);
    // 47 × 100 = 4700, shown as 4,7 Ком.
    QCOMPARE(d.valueText(), QStringLiteral("4,7 Ком"));
    // Opening a ring and closing its dialog with the close box must change neither the colour nor
    // the code, and must hand activation back to the main window.
    for (int ring : {1, 2, 3}) {
        d.click(d.ring(ring));
        d.closeBox(&d.colours());
        QVERIFY(!d.colours().isVisible());
        QCOMPARE(d.program().activation.activeWindow(), &d.main());
    }
    QCOMPARE(colourNames({d.colourOf(1), d.colourOf(2), d.colourOf(3)}), QStringList({"yellow", "violet", "red"}));
    QCOMPARE(d.main().code1, 4);
    QCOMPARE(d.main().code2, 7);
    QCOMPARE(d.main().code3, 2);
    QCOMPARE(d.valueText(), QStringLiteral("4,7 Ком"));

    d.click(d.tolerancePanel("Gold") ? d.ring(5) : nullptr);
    d.click(d.tolerancePanel("Gold"));
    d.click(d.ring(5));
    d.closeBox(&d.tolerances());
    // Reopening the tolerance dialog and closing it with the close box keeps gold, the list text
    // "5%" and pickedindex 2.
    QCOMPARE(d.colourOf(5), valueOf(gold));
    QCOMPARE(d.control<QComboBox>("Tolerance")->currentText(), QStringLiteral("5%"));
    QCOMPARE(d.tolerances().pickedindex, 2);
}

void HandoffTest::dialogFollowsMainWindow() {
    Driver& d = driver();
    // With the main window at (100, 50) the colour dialog opens at (117, 80) and the tolerance
    // dialog at (236, 80). These are fixed offsets of (17, 30) and (136, 30).
    d.main().move(100, 50);
    d.click(d.ring(3));
    QCOMPARE(d.colours().pos(), QPoint(117, 80));
    d.click(d.ring(5));
    QCOMPARE(d.tolerances().pos(), QPoint(236, 80));
    d.closeBox(&d.tolerances());
    d.closeBox(&d.colours());
    // Near the screen's corner the dialogs open partly off the screen, and stay there.
    const QRect screen = d.main().screen()->geometry();
    // The corner is 150 pixels left of the screen's right edge and 40 above its bottom, so dialogs
    // placed at the fixed offsets reach past the screen.
    const QPoint corner(screen.right() - 150, screen.bottom() - 40);
    d.main().move(corner);
    d.click(d.ring(1));
    QCOMPARE(d.colours().pos(), corner + QPoint(17, 30));
    // The test requires that the dialog is not moved back inside the screen.
    QVERIFY(!screen.contains(d.colours().frameGeometry()));
    d.click(d.ring(5));
    QCOMPARE(d.tolerances().pos(), corner + QPoint(136, 30));
}

void HandoffTest::ringClickedWhileDialogActive() {
    Driver& d = driver();
    d.click(d.ring(1));
    // A result the main window has not taken over yet.
    d.colours().pickedcolor = valueOf(red);
    d.colours().pickedcode = 2;
    d.click(d.ring(2));
    // The activation ran first and applied it to ring 1; then ring 2's click
    // retargeted the open dialog.
    QCOMPARE(d.colourOf(1), valueOf(red));
    QCOMPARE(d.main().code1, 2);
    QVERIFY(d.colours().isVisible());
    QCOMPARE(d.colours().windowTitle(), QStringLiteral("Кольцо2"));
    QCOMPARE(d.main().activering, 2);
    QCOMPARE(d.colours().pickedcolor, clBody);
    QCOMPARE(d.program().activation.activeWindow(), &d.colours());

    // With the main window already active only the click's handler runs.
    d.click(d.ring(3));
    // Clicking the value area makes the main window active while the colour dialog stays open for
    // ring 3.
    d.click(d.control("GroupBox2"));
    QCOMPARE(d.program().activation.activeWindow(), &d.main());
    d.colours().pickedcolor = valueOf(green);
    d.colours().pickedcode = 5;
    d.click(d.ring(1));
    // No activation happened before the click on ring 1, so the green set above is not applied to
    // ring 3, which keeps the body colour.
    QCOMPARE(d.colourOf(3), clBody);
    QCOMPARE(d.colours().windowTitle(), QStringLiteral("Кольцо1"));
}

void HandoffTest::clickOnMainWhileDialogActive() {
    Driver& d = driver();
    d.click(d.ring(5));
    QCOMPARE(d.program().activation.activeWindow(), &d.tolerances());
    // Setting the dialog's fields directly gives a pick the main window has not taken yet. The
    // click on the value area activates the main window, which applies the pick to ring 5 and the
    // list, while the dialog stays open.
    d.tolerances().pickedcolor = valueOf(gold);
    d.tolerances().pickedindex = 2;
    d.click(d.control("GroupBox2"));
    QCOMPARE(d.program().activation.activeWindow(), &d.main());
    QCOMPARE(d.colourOf(5), valueOf(gold));
    QCOMPARE(d.control<QComboBox>("Tolerance")->currentIndex(), 2);
    QVERIFY(d.tolerances().isVisible());
    d.closeBox(&d.tolerances());

    // The About box is a window of the program too.
    d.pick(2, red);
    d.command("About1");
    QCOMPARE(d.program().activation.activeWindow(), &d.about());
    d.colours().pickedcolor = valueOf(green);
    d.colours().pickedcode = 5;
    // The green lands on ring 2, the ring the colour dialog last served, even though the About box
    // and not the colour dialog was the active window.
    d.click(d.control("GroupBox3"));
    QCOMPARE(d.colourOf(2), valueOf(green));
    QCOMPARE(d.main().code2, 5);
    QVERIFY(d.about().isVisible());
}

void HandoffTest::returningFromAnotherApplication() {
    Driver& d = driver();
    d.pick(2, red);
    // The green set here must not be applied when the main window becomes active again after a
    // window that is not one of the program's.
    d.colours().pickedcolor = valueOf(green);
    QWidget elsewhere;
    elsewhere.resize(50, 50);
    elsewhere.show();
    elsewhere.activateWindow();
    Driver::settle();
    QCOMPARE(QApplication::activeWindow(), &elsewhere);
    d.main().activateWindow();
    Driver::settle();
    QCOMPARE(QApplication::activeWindow(), &d.main());
    QCOMPARE(d.colourOf(2), valueOf(red));
}

void HandoffTest::bothDialogs() {
    Driver& d = driver();
    d.pick(1, yellow);
    d.pick(3, red);
    d.click(d.ring(2));
    d.click(d.ring(5));
    QVERIFY(d.colours().isVisible());
    QVERIFY(d.tolerances().isVisible());
    QCOMPARE(d.colours().windowTitle(), QStringLiteral("Кольцо2"));
    // The tolerance dialog, opened last, is the active window.
    QCOMPARE(d.program().activation.activeWindow(), &d.tolerances());
    // The tolerance dialog hands over to the main window, which lies above
    // the colour dialog since the click on ring 5.
    d.click(d.tolerancePanel("Gold"));
    QCOMPARE(d.program().activation.activeWindow(), &d.main());
    QCOMPARE(d.colourOf(5), valueOf(gold));
    QVERIFY(d.colours().isVisible());
    // The colour dialog is still open and has picked nothing, so ring 2 keeps the body colour.
    QCOMPARE(d.colourOf(2), clBody);
    d.click(d.colourPanel(violet));
    QCOMPARE(d.program().activation.activeWindow(), &d.main());
    QCOMPARE(d.colourOf(2), valueOf(violet));
    // With violet on ring 2 the rings read 4, 7 with red as a ×100 multiplier again.
    QCOMPARE(d.valueText(), QStringLiteral("4,7 Ком"));
    QCOMPARE(d.colourOf(5), valueOf(gold));
}

void HandoffTest::aboutBoxAboveTakesOver() {
    Driver& d = driver();
    d.click(d.ring(2));
    d.command("About1");
    QVERIFY(d.colours().isVisible());
    QCOMPARE(d.program().activation.activeWindow(), &d.about());
    // The pick hides the colour dialog; the About box, the window above the
    // main window, becomes active, so the pick waits for the main window.
    d.click(d.colourPanel(red));
    QCOMPARE(d.program().activation.activeWindow(), &d.about());
    QCOMPARE(d.colourOf(2), clBody);
    // Closing the About box with its button activates the main window, and only then does the
    // waiting red reach ring 2.
    d.click(d.in(d.about(), "BitBtn1"));
    QCOMPARE(d.program().activation.activeWindow(), &d.main());
    QCOMPARE(d.colourOf(2), valueOf(red));
}

void HandoffTest::listToRing_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<uint>("ring");
    // Index 0, "20%", means no tolerance ring, so ring 5 holds the body colour.
    QTest::newRow("20%") << 0 << static_cast<uint>(clBody);
    QTest::newRow("10%") << 1 << static_cast<uint>(valueOf(silver));
    QTest::newRow("5%") << 2 << static_cast<uint>(valueOf(gold));
    QTest::newRow("2%") << 3 << static_cast<uint>(valueOf(red));
    QTest::newRow("1%") << 4 << static_cast<uint>(valueOf(brown));
    QTest::newRow("0.5%") << 5 << static_cast<uint>(valueOf(green));
}

void HandoffTest::listToRing() {
    QFETCH(int, index);
    QFETCH(uint, ring);
    Driver& d = driver();
    auto* list = d.control<QComboBox>("Tolerance");
    // The combo box is a toolkit::ItemList. Its changed signal is counted to check that one mouse
    // pick raises exactly one change.
    QSignalSpy changes(static_cast<toolkit::ItemList*>(list), &toolkit::ItemList::changed);
    // Picked from the open list with the mouse.
    list->showPopup();
    Driver::settle();
    QAbstractItemView* view = list->view();
    d.clickAt(view->viewport(), view->visualRect(view->model()->index(index, 0)).center());
    QCOMPARE(list->currentIndex(), index);
    QCOMPARE(d.colourOf(5), ring);
    QCOMPARE(d.tolerances().pickedcolor, ring);
    QCOMPARE(d.tolerances().pickedindex, index);
    QCOMPARE(changes.count(), 1);
    // With the arrow keys, one step at a time.
    d.click(list);
    // With the list's line edit focused, six Up presses reach index 0 from any of the six items.
    list->lineEdit()->setFocus();
    QTest::keyClick(list->lineEdit(), Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 6; ++i) QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(d.colourOf(5), clBody);
    // Each Down press moves one item. After index presses the list is back on the row's item, with
    // ring 5 and the dialog's index following it.
    for (int i = 0; i < index; ++i) QTest::keyClick(list, Qt::Key_Down);
    Driver::settle();
    QCOMPARE(list->currentIndex(), index);
    QCOMPARE(d.colourOf(5), ring);
    QCOMPARE(d.tolerances().pickedindex, index);
}

void HandoffTest::dialogToList_data() {
    QTest::addColumn<uint>("stored");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("item");
    QTest::newRow("Brown") << static_cast<uint>(valueOf(brown)) << 4 << "1%";
    QTest::newRow("Red") << static_cast<uint>(valueOf(red)) << 3 << "2%";
    QTest::newRow("Silver") << static_cast<uint>(valueOf(silver)) << 1 << "10%";
    QTest::newRow("Gold") << static_cast<uint>(valueOf(gold)) << 2 << "5%";
    QTest::newRow("Green") << static_cast<uint>(valueOf(green)) << 5 << "0.5%";
    // The panel shows the dialog's face colour but stores the body's: no ring.
    QTest::newRow("None") << static_cast<uint>(clBody) << 0 << "20%";
}

void HandoffTest::dialogToList() {
    QFETCH(uint, stored);
    QFETCH(int, index);
    QFETCH(QString, item);
    Driver& d = driver();
    auto* list = d.control<QComboBox>("Tolerance");
    // Start elsewhere, so every pick changes something.
    d.click(d.ring(5));
    // Red's row, index 3, starts from Brown; every other row starts from Red.
    d.click(d.tolerancePanel(index == 3 ? "Brown" : "Red"));
    // The spy is created after the starting pick, so only the row's own pick could be counted.
    QSignalSpy changes(static_cast<toolkit::ItemList*>(list), &toolkit::ItemList::changed);
    d.click(d.ring(5));
    // The tolerance dialog opens offset (136, 30) from the main window.
    QCOMPARE(d.tolerances().pos(), d.main().pos() + QPoint(136, 30));
    QCOMPARE(d.tolerances().windowTitle(), QStringLiteral("Погрешность %"));
    d.click(d.tolerancePanel(QTest::currentDataTag()));
    QVERIFY(!d.tolerances().isVisible());
    QCOMPARE(d.tolerances().pickedcolor, stored);
    QCOMPARE(d.tolerances().pickedindex, index);
    QCOMPARE(d.colourOf(5), stored);
    QCOMPARE(list->currentIndex(), index);
    QCOMPARE(list->currentText(), item);
    // The program's own setting of the list raises no change.
    QCOMPARE(changes.count(), 0);
}

void HandoffTest::typingInTheList() {
    Driver& d = driver();
    auto* list = d.control<QComboBox>("Tolerance");
    QLineEdit* edit = list->lineEdit();
    d.click(d.ring(5));
    d.click(d.tolerancePanel("Gold"));
    d.click(list);
    edit->selectAll();
    QTest::keyClicks(edit, "abc");
    Driver::settle();
    // Text that matches no item leaves the list with no current index. Ring 5 keeps gold, and the
    // dialog records 255 as its index while keeping gold as its colour.
    QCOMPARE(list->currentIndex(), -1);
    QCOMPARE(edit->text(), QStringLiteral("abc"));
    QCOMPARE(d.colourOf(5), valueOf(gold));
    QCOMPARE(d.tolerances().pickedindex, 255);
    QCOMPARE(d.tolerances().pickedcolor, valueOf(gold));
    // Return adds no item and keeps the text.
    QTest::keyClick(edit, Qt::Key_Return);
    Driver::settle();
    // The list still has its six items.
    QCOMPARE(list->count(), 6);
    QCOMPARE(edit->text(), QStringLiteral("abc"));
    QCOMPARE(list->currentIndex(), -1);
    // Any activation keeps the list without a selection and the text as typed.
    d.click(d.ring(1));
    d.closeBox(&d.colours());
    QCOMPARE(list->currentIndex(), -1);
    QCOMPARE(edit->text(), QStringLiteral("abc"));
    // Typing an item's text selects that item.
    d.click(list);
    edit->selectAll();
    QTest::keyClicks(edit, "2%");
    Driver::settle();
    QCOMPARE(list->currentIndex(), 3);
    QCOMPARE(d.colourOf(5), valueOf(red));
    QCOMPARE(d.tolerances().pickedindex, 3);
    // The dialog opened now shows the list's index as its own.
    d.click(list);
    edit->selectAll();
    QTest::keyClicks(edit, "7");
    d.click(d.ring(5));
    // "7" matches no item, so the dialog opened afterwards takes 255 as its index and keeps red
    // from the earlier match.
    QCOMPARE(d.tolerances().pickedindex, 255);
    QCOMPARE(d.tolerances().pickedcolor, valueOf(red));
}

void HandoffTest::ringCount() {
    Driver& d = driver();
    d.pick(1, yellow);
    d.pick(2, violet);
    d.pick(3, gold);
    // Gold as a multiplier divides 47 by ten, giving 4,7 ом.
    QCOMPARE(d.valueText(), QStringLiteral("4,7 ом"));
    // Clicking the checked button raises nothing.
    d.click(d.ring(2));
    d.closeBox(&d.colours());
    d.click(d.control("N4colorrings"));
    // activering stays 2, the ring whose dialog was last opened.
    QCOMPARE(d.main().activering, 2);

    d.click(d.control("N5colorrings"));
    QCOMPARE(d.main().ringcount, 5);
    QVERIFY(!d.ring(4)->isHidden());
    QCOMPARE(d.colourOf(4), clBody);
    // Switching to five rings shows ring 4 with the body colour and resets the active ring to 0.
    QCOMPARE(d.main().activering, 0);
    // Gold is no digit: ring 3 is cleared, and the value waits for ring 4.
    QCOMPARE(d.colourOf(3), clBody);
    QVERIFY(!d.valueShown());
    d.pick(3, green);
    QVERIFY(!d.valueShown());
    d.pick(4, brown);
    // The rings read 4, 7, 5 with brown as a ×10 multiplier: 475 × 10 = 4750, shown as 4,75 Ком.
    QCOMPARE(d.valueText(), QStringLiteral("4,75 Ком"));

    d.click(d.control("N4colorrings"));
    QCOMPARE(d.main().ringcount, 4);
    QVERIFY(d.ring(4)->isHidden());
    // Back at four rings, hidden ring 4 keeps brown and code 1. Ring 3's green now acts as a
    // ×100000 multiplier: 47 × 100000 gives 4,7 Мом.
    QCOMPARE(d.colourOf(4), valueOf(brown));
    QCOMPARE(d.main().code4, 1);
    QCOMPARE(d.valueText(), QStringLiteral("4,7 Мом"));
}

void HandoffTest::fourRingsClearsWhiteRingThree() {
    Driver& d = driver();
    d.click(d.control("N5colorrings"));
    d.pick(1, yellow);
    d.pick(2, violet);
    d.pick(3, white);
    d.pick(4, red);
    // 479 × 100 = 47900, shown as 47,9 Ком.
    QCOMPARE(d.valueText(), QStringLiteral("47,9 Ком"));
    d.click(d.control("N4colorrings"));
    // White is not offered as a four-ring multiplier, so the switch clears ring 3. The test also
    // expects activering 3 and no value shown.
    QCOMPARE(d.colourOf(3), clBody);
    QCOMPARE(d.main().activering, 3);
    QVERIFY(!d.valueShown());
    d.pick(3, red);
    QCOMPARE(d.valueText(), QStringLiteral("4,7 Ком"));
}

void HandoffTest::kind() {
    Driver& d = driver();
    d.pick(1, yellow);
    d.pick(2, violet);
    d.pick(3, red);
    // Kohm is chosen first; reopening ring 2 and closing its dialog must leave the value at 4,7
    // Ком.
    d.click(d.control("Kohm"));
    d.click(d.ring(2));
    d.closeBox(&d.colours());
    QCOMPARE(d.valueText(), QStringLiteral("4,7 Ком"));

    // Switching to capacitor relabels the three radio buttons and the group box and keeps the
    // rings and Kohm checked. The same rings now read 47 × 100 = 4700 pF, shown as 4,7 nF; the
    // active ring is reset to 0.
    d.command("Capasitor1");
    QVERIFY(!d.action("Resistor1")->isChecked());
    QVERIFY(d.action("Capasitor1")->isChecked());
    QCOMPARE(d.control<QRadioButton>("Mohm")->text(), QStringLiteral("Мкф"));
    QCOMPARE(d.control<QRadioButton>("Kohm")->text(), QStringLiteral("Нф"));
    QCOMPARE(d.control<QRadioButton>("ohm")->text(), QStringLiteral("Пф"));
    QCOMPARE(d.control<QGroupBox>("GroupBox2")->title(), QStringLiteral("Конденсатор"));
    QVERIFY(d.control<QRadioButton>("Kohm")->isChecked());
    QCOMPARE(d.valueText(), QStringLiteral("4,7 nF"));
    QCOMPARE(d.main().activering, 0);
    QCOMPARE(colourNames({d.colourOf(1), d.colourOf(2), d.colourOf(3)}), QStringList({"yellow", "violet", "red"}));
    // The hints keep their factors.
    QVERIFY(d.control("Mohm")->toolTip().contains(QStringLiteral("1.000.000")));

    // Choosing the checked kind again changes nothing.
    d.command("Capasitor1");
    QVERIFY(d.action("Capasitor1")->isChecked());
    QVERIFY(!d.action("Resistor1")->isChecked());
    QCOMPARE(d.valueText(), QStringLiteral("4,7 nF"));

    // Green as a multiplier gives 47 × 100000 = 4700000 pF, shown as 4,7 µF.
    d.pick(3, green);
    QCOMPARE(d.valueText(), QStringLiteral("4,7 µF"));
    // Back to resistor, the same rings read 4,7 Мом.
    d.command("Resistor1");
    QVERIFY(d.action("Resistor1")->isChecked());
    QVERIFY(!d.action("Capasitor1")->isChecked());
    QCOMPARE(d.control<QRadioButton>("Mohm")->text(), QStringLiteral("Мом"));
    QCOMPARE(d.control<QRadioButton>("Kohm")->text(), QStringLiteral("Ком"));
    QCOMPARE(d.control<QRadioButton>("ohm")->text(), QStringLiteral("ом"));
    QCOMPARE(d.control<QGroupBox>("GroupBox2")->title(), QStringLiteral("Резистор"));
    QCOMPARE(d.valueText(), QStringLiteral("4,7 Мом"));
}

// Each row types an entry with a chosen multiplier radio button, rounding setting, ring count and
// kind. It expects the text in actualvalue, the colours of rings 1 to 4 and the shown text.
void HandoffTest::valueEntry_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("multiplier");
    QTest::addColumn<bool>("round");
    QTest::addColumn<int>("rings");
    QTest::addColumn<bool>("capacitor");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QStringList>("colours");  // rings 1 to 4, ring 4 even when hidden
    QTest::addColumn<QString>("shown");
    QTest::newRow("4750") << "4750" << "ohm" << true << 4 << false << "4750"
                          << QStringList{"yellow", "gray", "red", "brown"} << "4,8 Ком";
    QTest::newRow("4740 clear") << "4740" << "ohm" << false << 4 << false << "4740"
                                << QStringList{"yellow", "gray", "red", "brown"} << "4,8 Ком";
    // The multiplier radio scales the entry: 47 with Kohm becomes 47000 in actualvalue.
    QTest::newRow("47 K") << "47" << "Kohm" << true << 4 << false << "47000"
                          << QStringList{"yellow", "violet", "orange", "red"} << "47 Ком";
    QTest::newRow("5") << "5" << "ohm" << true << 4 << false << "5" << QStringList{"green", "black", "Gold", "Silver"}
                       << "5 ом";
    QTest::newRow("990 M") << "990" << "Mohm" << true << 4 << false << "990000000"
                           << QStringList{"white", "white", "violet", "blue"} << "990 Мом";
    // Leading spaces are accepted, and a "$" prefix is read as hexadecimal: $2f is 47.
    QTest::newRow("hex 2F") << "  $2f" << "ohm" << true << 4 << false << "47"
                            << QStringList{"yellow", "violet", "black", "Gold"} << "47 ом";
    QTest::newRow("47 nF") << "47" << "Kohm" << true << 4 << true << "47000"
                           << QStringList{"yellow", "violet", "orange", "red"} << "47 nF";
    QTest::newRow("5 rings 4701 clear") << "4701" << "ohm" << false << 5 << false << "4701"
                                        << QStringList{"yellow", "violet", "brown", "brown"} << "4,71 Ком";
    QTest::newRow("5 rings 1001 K") << "1001" << "Kohm" << true << 5 << false << "1001000"
                                    << QStringList{"brown", "black", "black", "yellow"} << "1 Мом";
    QTest::newRow("5 rings 47") << "+0047" << "ohm" << true << 5 << false << "47"
                                << QStringList{"yellow", "violet", "black", "Gold"} << "47 ом";
    QTest::newRow("5 rings 5") << "5" << "ohm" << true << 5 << false << "5"
                               << QStringList{"green", "black", "black", "Silver"} << "5 ом";
    // With five rounded rings, 99950 gives brown, black, black with orange and is shown as 100
    // Ком.
    QTest::newRow("5 rings 99950") << "99950" << "ohm" << true << 5 << false << "99950"
                                   << QStringList{"brown", "black", "black", "orange"} << "100 Ком";
}

void HandoffTest::valueEntry() {
    QFETCH(QString, entry);
    QFETCH(QString, multiplier);
    QFETCH(bool, round);
    QFETCH(int, rings);
    QFETCH(bool, capacitor);
    QFETCH(QString, actual);
    QFETCH(QStringList, colours);
    QFETCH(QString, shown);
    Driver& d = driver();
    if (rings == 5) d.click(d.control("N5colorrings"));
    if (capacitor) d.command("Capasitor1");
    d.click(d.ring(5));
    d.click(d.tolerancePanel("Red"));
    // The multiplier column holds radio button object names, used directly as control names.
    d.click(d.control(multiplier.toLatin1().constData()));
    if (!round) d.click(d.control("round"));
    d.typeEntry(entry);
    d.click(d.control("Calculate"));
    QCOMPARE(d.control<QLabel>("actualvalue")->text(), actual);
    QCOMPARE(colourNames({d.colourOf(1), d.colourOf(2), d.colourOf(3), d.colourOf(4)}), colours);
    QCOMPARE(d.valueText(), shown);
    // Ring 4 is hidden with four rings even when the colours column names a colour for it.
    QCOMPARE(d.ring(4)->isHidden(), rings == 4);
    // The codes agree with the colours as the colour dialog would record them.
    const std::array<ringcode::Code, 4> codes{d.main().code1, d.main().code2, d.main().code3, d.main().code4};
    for (int n = 1; n <= 3; ++n) {
        const ringcode::Colour c = d.colourOf(n);
        if (c != valueOf(black)) QCOMPARE(codes[static_cast<std::size_t>(n - 1)], *ringcode::codeOfColour(c));
    }
    // Nothing else moved.
    QCOMPARE(d.control<QLineEdit>("Entervalue")->text(), entry);
    QCOMPARE(d.colourOf(5), valueOf(red));
    QCOMPARE(d.control<QComboBox>("Tolerance")->currentIndex(), 3);
    QCOMPARE(d.main().ringcount, rings);
    // The calculation leaves the ring count as it was and no active ring.
    QCOMPARE(d.main().activering, 0);
}

// Every row must be refused with the same message.
void HandoffTest::refusal_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("multiplier");
    QTest::newRow("comma") << "4,7" << "ohm";
    QTest::newRow("empty") << "" << "ohm";
    QTest::newRow("trailing space") << "47 " << "ohm";
    QTest::newRow("letters") << "abc" << "ohm";
    QTest::newRow("Cyrillic") << "сорок" << "ohm";
    QTest::newRow("over the ohm limit") << "990000001" << "ohm";
    QTest::newRow("over the K limit") << "990001" << "Kohm";
    QTest::newRow("999 M") << "999" << "Mohm";
    QTest::newRow("zero") << "0" << "ohm";
    QTest::newRow("negative") << "-5" << "ohm";
    QTest::newRow("negative hex") << "$80000000" << "ohm";
    QTest::newRow("too long") << "2147483648" << "ohm";
}

void HandoffTest::refusal() {
    QFETCH(QString, entry);
    QFETCH(QString, multiplier);
    Driver& d = driver();
    // A first valid calculation sets up the state the refusal must keep: 4750 becomes 4,8 Ком.
    d.typeEntry(QStringLiteral("4750"));
    d.click(d.ring(2));
    d.closeBox(&d.colours());
    d.click(d.control("Calculate"));
    QCOMPARE(d.valueText(), QStringLiteral("4,8 Ком"));
    // Were the closing message box an activation, this would land on ring 2.
    d.colours().pickedcolor = valueOf(green);
    d.colours().pickedcode = 5;

    d.click(d.control(multiplier.toLatin1().constData()));
    d.typeEntry(entry);
    // The message box is answered from inside its own loop by calculateExpectingMessage.
    const MessageSeen seen = d.calculateExpectingMessage();
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("Величина компонента - целое число от 1 до 999М"));
    QCOMPARE(seen.title, QStringLiteral("Ошибка конвертации компонента"));
    QCOMPARE(seen.buttons, 1);
    QVERIFY(seen.noIcon);
    // The refused text stays in the entry, while actualvalue, the rings, the codes and the shown
    // value keep the earlier calculation's results.
    QCOMPARE(d.control<QLineEdit>("Entervalue")->text(), entry);
    QCOMPARE(d.control<QLabel>("actualvalue")->text(), QStringLiteral("4750"));
    QCOMPARE(colourNames({d.colourOf(1), d.colourOf(2), d.colourOf(3), d.colourOf(4)}),
             QStringList({"yellow", "gray", "red", "brown"}));
    QCOMPARE(d.main().code1, 4);
    QCOMPARE(d.main().code2, 8);
    QCOMPARE(d.main().code3, 2);
    QCOMPARE(d.valueText(), QStringLiteral("4,8 Ком"));
    // The main window is active again after the box closes; the green set above must not have
    // reached ring 2.
    QCOMPARE(QApplication::activeWindow(), &d.main());
}

void HandoffTest::foundRingsStay() {
    Driver& d = driver();
    // An earlier pick for ring 2, then a value whose rings give ring 2 another colour.
    d.pick(2, red);
    d.typeEntry(QStringLiteral("4750"));
    d.click(d.control("Calculate"));
    // 4750 rounds to yellow, gray and red, so the earlier red on ring 2 gives way to gray.
    QCOMPARE(d.colourOf(2), valueOf(gray));
    // Activations afterwards keep the found rings and the value that goes with them.
    d.command("About1");
    d.click(d.in(d.about(), "BitBtn1"));
    d.click(d.ring(5));
    d.closeBox(&d.tolerances());
    QCOMPARE(d.colourOf(2), valueOf(gray));
    QCOMPARE(d.main().code2, 8);
    QCOMPARE(d.valueText(), QStringLiteral("4,8 Ком"));

    // Likewise after four rings cleared a white ring 3.
    d.click(d.control("N5colorrings"));
    d.pick(3, white);
    d.click(d.control("N4colorrings"));
    // The switch to four rings cleared the white ring 3 before the calculation.
    QCOMPARE(d.colourOf(3), clBody);
    d.typeEntry(QStringLiteral("47"));
    d.click(d.control("Calculate"));
    d.command("About1");
    d.click(d.in(d.about(), "BitBtn1"));
    QCOMPARE(d.control<QLabel>("actualvalue")->text(), QStringLiteral("47"));
    // 47 with the ohm multiplier gives yellow, violet and black, black being ×1.
    QCOMPARE(colourNames({d.colourOf(1), d.colourOf(2), d.colourOf(3)}), QStringList({"yellow", "violet", "black"}));
    QCOMPARE(d.valueText(), QStringLiteral("47 ом"));
}

void HandoffTest::pickAfterCalculationLands() {
    Driver& d = driver();
    d.click(d.ring(2));
    d.typeEntry(QStringLiteral("4750"));
    d.click(d.control("Calculate"));
    // The colour dialog opened before the calculation stays open through it.
    QVERIFY(d.colours().isVisible());
    QCOMPARE(d.colourOf(2), valueOf(gray));
    d.click(d.colourPanel(violet));
    // The later violet pick replaces the gray the calculation found: 47 × 100 gives 4,7 Ком.
    QCOMPARE(d.colourOf(2), valueOf(violet));
    QCOMPARE(d.main().code2, 7);
    QCOMPARE(d.valueText(), QStringLiteral("4,7 Ком"));
}

void HandoffTest::roundvalue() {
    TMainform& w = driver().main();
    w.code1 = 9;
    w.code2 = 9;
    w.code3 = 2;
    // Called directly on the main window's codes with four rings: 9, 9 with multiplier 2 becomes
    // 1, 0 with multiplier 3. That is 99 × 100 = 9900 turned into 10 × 1000 = 10000, with the
    // carry out of the first digit moving into the multiplier.
    w.roundvalue();
    QCOMPARE((std::array<int, 3>{w.code1, w.code2, w.code3}), (std::array<int, 3>{1, 0, 3}));
    w.ringcount = 5;
    w.code1 = 4;
    w.code2 = 7;
    w.code3 = 9;
    w.code4 = 2;
    // With five rings, 4, 7, 9 and multiplier 2 become 4, 8, 0 and 2: 479 × 100 = 47900 turns into
    // 48000.
    w.roundvalue();
    QCOMPARE((std::array<int, 4>{w.code1, w.code2, w.code3, w.code4}), (std::array<int, 4>{4, 8, 0, 2}));
}

void HandoffTest::unreadableRings() {
    Driver& d = driver();
    d.click(d.control("N5colorrings"));
    d.pick(1, yellow);
    d.pick(2, violet);
    d.pick(3, white);
    d.click(d.ring(3));  // offers gray, as a digit
    d.click(d.control("N4colorrings"));
    // The still open dialog's pick lands on ring 3, now a multiplier: gray
    // there stands for no value, and none is shown.
    d.click(d.colourPanel(gray));
    QCOMPARE(d.colourOf(3), valueOf(gray));
    QVERIFY(!d.valueShown());
    QCOMPARE(d.control<QLabel>("textfield")->text(), QStringLiteral("Выбрать цвета"));
    d.pick(3, red);
    // With red as ring 3 the rings read 47 × 100, shown as 4,7 Ком.
    QCOMPARE(d.valueText(), QStringLiteral("4,7 Ком"));
}

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed for
// the Q_OBJECT class declared in this file.
QTEST_MAIN(HandoffTest)
#include "handoff_test.moc"
