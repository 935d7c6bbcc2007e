// What a screen reader learns through Qt's accessibility interfaces: the ring
// panels named after their hint and present colour, following every change;
// the value area as one text; the dialogs' panels as buttons named by their
// captions; a name for everything a user can reach.
#include "driver.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QTest>

using ringcode::RingColourId;
using enum ringcode::RingColourId;

namespace {

// Looks up Qt's accessible interface for a widget and stops the whole run with qFatal when there
// is none, so every caller below can use the result without a null check.
QAccessibleInterface* accessible(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    if (!iface) qFatal("no accessible interface for %s", qPrintable(w->objectName()));
    return iface;
}

// The accessible Name is what a screen reader announces for a control; most assertions in this
// file compare it with a string built by ringName or toleranceName.
QString nameOf(QWidget* w) { return accessible(w)->text(QAccessible::Name); }

// The text a ring's name ends with while the ring holds no pick. The expected name is "Кольцо n: "
// followed by this text, as atStart and ringCount compare it.
const QString notSet = QStringLiteral("не задано");

// Builds the expected name of a colour ring from the design table's caption for that colour, e.g.
// ring 2 with red gives "Кольцо 2: " followed by red's caption. The expectations therefore follow
// the layout's captions rather than spelling each one out again.
QString ringName(int n, RingColourId colour) {
    return QStringLiteral("Кольцо %1: %2").arg(n).arg(qtext(design::colourRow(colour).caption));
}

// Expected name of ring 5, the tolerance ring. It is built from the caption the design table gives
// the tolerance panel of that name; atStart passes "None" for the state right after start.
QString toleranceName(const char* panel) {
    return QStringLiteral("Погрешность: ") + qtext(design::toleranceRow(panel).caption);
}

}  // namespace

// Every slot and every data row runs against a fresh program. WindowTest's init creates a new
// Driver before each one, and its cleanup destroys that Driver afterwards.
class AccessibilityTest : public WindowTest {
    Q_OBJECT

private slots:
    void atStart();
    void pickedColour_data();
    void pickedColour();
    void pressWithoutMouse();
    void calculation();
    void ringCount();
    void tolerance_data();
    void tolerance();
    void valueArea_data();
    void valueArea();
    void colourDialogPanels_data();
    void colourDialogPanels();
    void toleranceDialogPanels_data();
    void toleranceDialogPanels();
    void everythingReachableHasAName();

};

// Right after start there are four rings. Rings 1 to 4 read unset, ring 4 reports itself
// invisible, and ring 5 is named after the "None" tolerance panel.
void AccessibilityTest::atStart() {
    Driver& d = driver();
    for (int n : {1, 2, 3, 4}) QCOMPARE(nameOf(d.ring(n)), QStringLiteral("Кольцо %1: ").arg(n) + notSet);
    QCOMPARE(nameOf(d.ring(5)), toleranceName("None"));
    // Ring 4 is left out of this loop because it is hidden with four rings; its invisible state is
    // checked on its own after the loop.
    for (int n : {1, 2, 3, 5}) {
        QAccessibleInterface* ring = accessible(d.ring(n));
        QCOMPARE(ring->role(), QAccessible::Button);
        QVERIFY(!ring->state().invisible);
        QVERIFY(ring->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // The hint stays what it was; the reader has it as the description.
        QCOMPARE(ring->text(QAccessible::Description), n == 5 ? QStringLiteral("Погрешность") : QStringLiteral("Кольцо %1").arg(n));
    }
    QVERIFY(accessible(d.ring(4))->state().invisible);
    // The value area's name joins its kind with the text it shows. Before any colours are picked,
    // that text is the request to choose colours.
    QCOMPARE(nameOf(d.control("GroupBox2")), QStringLiteral("Резистор: Выбрать цвета"));
}

// With four rings the rows place each of the twelve colours once, on a ring that offers it: ring 1
// takes first digits, ring 2 the standard set, and ring 3 gold and silver. The five-ring rows put
// white on ring 3 as a digit, and silver or blue on ring 4.
void AccessibilityTest::pickedColour_data() {
    QTest::addColumn<int>("rings");
    QTest::addColumn<int>("ring");
    QTest::addColumn<int>("colour");
    QTest::addColumn<QString>("name");
    struct Row {
        int rings, ring;
        RingColourId colour;
    };
    const Row rows[] = {
        {4, 1, brown}, {4, 1, yellow}, {4, 1, white}, {4, 2, black},  {4, 2, red},
        {4, 2, orange}, {4, 2, green}, {4, 2, blue},  {4, 2, violet}, {4, 2, gray},
        {4, 3, gold},  {4, 3, silver}, {5, 3, white}, {5, 4, silver}, {5, 4, blue},
    };
    // The row tag uses the design table's internal colour name, while the expected value uses the
    // caption through ringName.
    for (const Row& r : rows)
        QTest::addRow("%d rings, ring %d %s", r.rings, r.ring, design::colourRow(r.colour).name)
            << r.rings << r.ring << static_cast<int>(r.colour) << ringName(r.ring, r.colour);
}

void AccessibilityTest::pickedColour() {
    QFETCH(int, rings);
    QFETCH(int, ring);
    QFETCH(int, colour);
    QFETCH(QString, name);
    Driver& d = driver();
    // Five-ring mode must be switched on before the pick. Otherwise ring 4 stays hidden and ring 3
    // offers the multiplier set instead of digits.
    if (rings == 5) d.click(d.control("N5colorrings"));
    d.pick(ring, static_cast<RingColourId>(colour));
    QCOMPARE(nameOf(d.ring(ring)), name);
    // The colour rings run from 1 to rings - 1, so rings 1 to 3 with four rings and 1 to 4 with
    // five. Every one except the picked ring must still read unset, which shows that a pick names
    // only its own ring.
    for (int other = 1; other <= rings - 1; ++other)
        if (other != ring) QCOMPARE(nameOf(d.ring(other)), QStringLiteral("Кольцо %1: ").arg(other) + notSet);
    // Another activation applies the pick again: the name stays.
    d.click(d.ring(5));
    // closeBox closes the dialog through its window handle, so nothing is picked in the tolerance
    // dialog. The only effect left is the main window becoming active again.
    d.closeBox(&d.tolerances());
    QCOMPARE(nameOf(d.ring(ring)), name);
}

void AccessibilityTest::pressWithoutMouse() {
    Driver& d = driver();
    // A screen reader's press opens the dialog and picks, as clicks do.
    accessible(d.ring(2))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // settle delivers whatever the press left queued before the dialog's visibility is checked.
    Driver::settle();
    QVERIFY(d.colours().isVisible());
    // The dialog's title names the ring it serves and has no space before the number, unlike the
    // ring's accessible name.
    QCOMPARE(d.colours().windowTitle(), QStringLiteral("Кольцо2"));
    accessible(d.colourPanel(red))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Driver::settle();
    QVERIFY(!d.colours().isVisible());
    // colourOf reads the colour stored in the ring panel. It must equal the design table's value
    // for red, the same value a mouse pick stores.
    QCOMPARE(d.colourOf(2), design::valueOf(red));
    QCOMPARE(nameOf(d.ring(2)), ringName(2, red));

    accessible(d.ring(5))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Driver::settle();
    QVERIFY(d.tolerances().isVisible());
    accessible(d.tolerancePanel("Gold"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Driver::settle();
    QVERIFY(!d.tolerances().isVisible());
    QCOMPARE(nameOf(d.ring(5)), toleranceName("Gold"));

    // A panel the dialog does not offer cannot be pressed.
    d.click(d.ring(1));
    // Black is not offered on ring 1, which offers first digits only. Pressing its hidden panel
    // must therefore leave the dialog open, with pickedcolor still the body colour the dialog
    // resets to on opening.
    accessible(d.colourPanel(black))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Driver::settle();
    QVERIFY(d.colours().isVisible());
    QCOMPARE(d.colours().pickedcolor, ringcode::clBody);
}

void AccessibilityTest::calculation() {
    Driver& d = driver();
    // A pick made before the calculation must give way to the rings the calculation finds, so ring
    // 2's blue becomes gray below.
    d.pick(2, blue);
    // 4750 rounds to 4,8 Ком: yellow, gray, red.
    d.typeEntry(QStringLiteral("4750"));
    d.click(d.control("Calculate"));
    QCOMPARE(nameOf(d.ring(1)), ringName(1, yellow));
    QCOMPARE(nameOf(d.ring(2)), ringName(2, gray));
    QCOMPARE(nameOf(d.ring(3)), ringName(3, red));
    // The value area's name follows the calculation as well.
    QCOMPARE(nameOf(d.control("GroupBox2")), QStringLiteral("Резистор: 4,8 Ком"));

    // Without rounding, five rings: yellow, violet, green, brown.
    d.click(d.control("N5colorrings"));
    // Clicking "round" toggles rounding off. Rounding was on, since the first calculation turned
    // 4750 into 4,8 Ком.
    d.click(d.control("round"));
    d.click(d.control("Calculate"));
    QCOMPARE(nameOf(d.ring(1)), ringName(1, yellow));
    QCOMPARE(nameOf(d.ring(2)), ringName(2, violet));
    QCOMPARE(nameOf(d.ring(3)), ringName(3, green));
    // The rings read 4, 7, 5 with brown as a ×10 multiplier: 475 × 10 = 4750, which the area shows
    // as 4,75 Ком.
    QCOMPARE(nameOf(d.ring(4)), ringName(4, brown));
    QCOMPARE(nameOf(d.control("GroupBox2")), QStringLiteral("Резистор: 4,75 Ком"));
}

void AccessibilityTest::ringCount() {
    Driver& d = driver();
    QWidget* valueArea = d.control("GroupBox2");
    // Five rings: a white third digit; back to four it is no multiplier and goes.
    d.click(d.control("N5colorrings"));
    QVERIFY(!accessible(d.ring(4))->state().invisible);
    d.pick(1, yellow);
    d.pick(2, violet);
    d.pick(3, white);
    d.pick(4, red);
    // The rings read 4, 7, 9 with red as a ×100 multiplier: 479 × 100 = 47900, shown as 47,9 Ком.
    QCOMPARE(nameOf(valueArea), QStringLiteral("Резистор: 47,9 Ком"));
    d.click(d.control("N4colorrings"));
    QCOMPARE(nameOf(d.ring(3)), QStringLiteral("Кольцо 3: ") + notSet);
    QCOMPARE(nameOf(d.ring(1)), ringName(1, yellow));
    QVERIFY(accessible(d.ring(4))->state().invisible);
    // With ring 3 cleared the value has no multiplier, so the area falls back to asking for
    // colours.
    QCOMPARE(nameOf(valueArea), QStringLiteral("Резистор: Выбрать цвета"));

    // Four rings: a gold multiplier; with five rings ring 3 is a digit, and
    // ring 4 starts unset.
    d.pick(3, gold);
    QCOMPARE(nameOf(d.ring(3)), ringName(3, gold));
    // Gold as a multiplier divides by ten: 47 / 10 gives 4,7 ом.
    QCOMPARE(nameOf(valueArea), QStringLiteral("Резистор: 4,7 ом"));
    d.click(d.control("N5colorrings"));
    QCOMPARE(nameOf(d.ring(3)), QStringLiteral("Кольцо 3: ") + notSet);
    QCOMPARE(nameOf(d.ring(4)), QStringLiteral("Кольцо 4: ") + notSet);
    QCOMPARE(nameOf(valueArea), QStringLiteral("Резистор: Выбрать цвета"));
}

// Adds one row per tolerance table entry, tagged by its list text. The index is the entry's
// position in the table, and the test expects it to match the combo box's item index.
void AccessibilityTest::tolerance_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("name");
    int index = 0;
    for (const design::ToleranceRow& row : design::toleranceRows)
        QTest::newRow(row.listText) << index++ << QString::fromLatin1(row.panel) << toleranceName(row.panel);
}

void AccessibilityTest::tolerance() {
    QFETCH(int, index);
    QFETCH(QString, panel);
    QFETCH(QString, name);
    Driver& d = driver();
    // Start elsewhere, so every change changes the name.
    const char* other = index == 3 ? "Brown" : "Red";
    d.click(d.ring(5));
    d.click(d.tolerancePanel(other));
    // Checks the premise of the test. If the starting name already matched, the comparisons below
    // would pass without any change taking place.
    QVERIFY(nameOf(d.ring(5)) != name);

    // From the dialog.
    d.click(d.ring(5));
    // Panel names are plain Latin-1 identifiers, so they convert back to the const char* that
    // tolerancePanel takes.
    d.click(d.tolerancePanel(panel.toLatin1().constData()));
    QCOMPARE(nameOf(d.ring(5)), name);

    // From the list, with the mouse on its drop-down.
    d.click(d.ring(5));
    // Resets to the other panel once more, so the list pick below also has to change the name.
    d.click(d.tolerancePanel(other));
    auto* list = d.control<QComboBox>("Tolerance");
    // The popup is opened and one of its items clicked, so the change goes through the list's own
    // mouse handling and not through setCurrentIndex.
    list->showPopup();
    Driver::settle();
    QAbstractItemView* view = list->view();
    // visualRect is in the view's viewport coordinates, so the click goes to the viewport at the
    // centre of that rectangle.
    d.clickAt(view->viewport(), view->visualRect(view->model()->index(index, 0)).center());
    QCOMPARE(list->currentIndex(), index);
    QCOMPARE(nameOf(d.ring(5)), name);
}

// Each row gives the ring count, the colours picked from ring 1 upwards, the kind and the expected
// name. An incomplete set, such as two of three or three of four rings, must still show the
// request text.
void AccessibilityTest::valueArea_data() {
    QTest::addColumn<int>("rings");
    QTest::addColumn<QList<int>>("colours");
    QTest::addColumn<bool>("capacitor");
    QTest::addColumn<QString>("name");
    // Colour ids are stored as ints in a QList<int> column; this lambda turns a brace list of enum
    // values into that list.
    const auto ids = [](std::initializer_list<RingColourId> list) {
        QList<int> out;
        for (RingColourId id : list) out << static_cast<int>(id);
        return out;
    };
    QTest::newRow("none set") << 4 << ids({}) << false << "Резистор: Выбрать цвета";
    QTest::newRow("two of three") << 4 << ids({yellow, violet}) << false << "Резистор: Выбрать цвета";
    QTest::newRow("4,7 Ком") << 4 << ids({yellow, violet, red}) << false << "Резистор: 4,7 Ком";
    // The same rings as the row above, read as a capacitor: 47 × 100 = 4700 pF, shown as 4,7 nF.
    QTest::newRow("4,7 nF") << 4 << ids({yellow, violet, red}) << true << "Конденсатор: 4,7 nF";
    QTest::newRow("47 ом") << 4 << ids({yellow, violet, black}) << false << "Резистор: 47 ом";
    QTest::newRow("0,47 ом") << 4 << ids({yellow, violet, silver}) << false << "Резистор: 0,47 ом";
    QTest::newRow("1 µF") << 4 << ids({brown, black, green}) << true << "Конденсатор: 1 µF";
    QTest::newRow("1,05 Ком") << 5 << ids({brown, black, green, brown}) << false << "Резистор: 1,05 Ком";
    QTest::newRow("three of four") << 5 << ids({brown, black, green}) << false << "Резистор: Выбрать цвета";
}

void AccessibilityTest::valueArea() {
    QFETCH(int, rings);
    QFETCH(QList<int>, colours);
    QFETCH(bool, capacitor);
    QFETCH(QString, name);
    Driver& d = driver();
    if (rings == 5) d.click(d.control("N5colorrings"));
    // The kind is switched before the picks, so the rings are read as a capacitor value from the
    // first pick on.
    if (capacitor) d.command("Capasitor1");
    for (int i = 0; i < colours.size(); ++i) d.pick(i + 1, static_cast<RingColourId>(colours[i]));
    QWidget* area = d.control("GroupBox2");
    QCOMPARE(nameOf(area), name);
    // The same text the labels show, read as one.
    const QString shown = d.valueShown() ? d.valueText() : QStringLiteral("Выбрать цвета");
    // The name has the form "<kind>: <shown text>", so this suffix check ties the accessible name
    // to the visible labels. valueShown stops the run if both or neither label group is visible.
    QVERIFY(name.endsWith(QStringLiteral(": ") + shown));
    // The kind follows too, and the hint stays the description.
    d.command(capacitor ? "Resistor1" : "Capasitor1");
    QVERIFY(nameOf(area).startsWith(capacitor ? QStringLiteral("Резистор: ") : QStringLiteral("Конденсатор: ")));
    QCOMPARE(accessible(area)->text(QAccessible::Description), QStringLiteral("Отображение величины компонента"));
}

// Gold and silver are flagged because only ring 3 with four rings offers them; the test opens that
// ring for them and ring 2 for every other colour.
void AccessibilityTest::colourDialogPanels_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("multiplierOnly");
    for (const design::ColourRow& row : design::colourRows)
        QTest::newRow(row.panel) << qtext(row.caption) << (row.id == gold || row.id == silver);
}

void AccessibilityTest::colourDialogPanels() {
    QFETCH(QString, caption);
    QFETCH(bool, multiplierOnly);
    Driver& d = driver();
    // Ring 3 with four rings offers gold and silver; ring 2 the others.
    d.click(d.ring(multiplierOnly ? 3 : 2));
    // The data tag is the panel's object name, so the row tag also serves as the lookup key inside
    // the colour dialog.
    QWidget* panel = d.in(d.colours(), QTest::currentDataTag());
    QAccessibleInterface* iface = accessible(panel);
    QCOMPARE(iface->text(QAccessible::Name), caption);
    QCOMPARE(iface->role(), QAccessible::Button);
    QVERIFY(!iface->state().invisible);
    QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // The panel must report the dialog itself as its accessible parent, with no container between
    // them.
    QCOMPARE(iface->parent()->object(), &d.colours());
    // The dialog's accessible name equals the window title it was given for ring 2 or ring 3.
    QCOMPARE(accessible(&d.colours())->text(QAccessible::Name), QStringLiteral("Кольцо%1").arg(multiplierOnly ? 3 : 2));
    QCOMPARE(accessible(&d.colours())->role(), QAccessible::Dialog);
}

void AccessibilityTest::toleranceDialogPanels_data() {
    QTest::addColumn<QString>("caption");
    for (const design::ToleranceRow& row : design::toleranceRows) QTest::newRow(row.panel) << qtext(row.caption);
}

void AccessibilityTest::toleranceDialogPanels() {
    QFETCH(QString, caption);
    Driver& d = driver();
    // The tolerance dialog is opened first, so its panels are queried while it is shown.
    d.click(d.ring(5));
    QAccessibleInterface* iface = accessible(d.tolerancePanel(QTest::currentDataTag()));
    QCOMPARE(iface->text(QAccessible::Name), caption);
    QCOMPARE(iface->role(), QAccessible::Button);
    QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QCOMPARE(accessible(&d.tolerances())->text(QAccessible::Name), QStringLiteral("Погрешность %"));
    QCOMPARE(accessible(&d.tolerances())->role(), QAccessible::Dialog);
}

// Opens the colour dialog, the tolerance dialog and the About box, so all four windows are up when
// their children are walked.
void AccessibilityTest::everythingReachableHasAName() {
    Driver& d = driver();
    d.click(d.ring(1));
    d.click(d.ring(5));
    d.command("About1");
    for (QWidget* window : {static_cast<QWidget*>(&d.main()), static_cast<QWidget*>(&d.colours()),
                            static_cast<QWidget*>(&d.tolerances()), static_cast<QWidget*>(&d.about())}) {
        QVERIFY(!nameOf(window).isEmpty());
        // Only the main window reports the Window role; the other three must report Dialog.
        QCOMPARE(accessible(window)->role(), window == &d.main() ? QAccessible::Window : QAccessible::Dialog);
        const auto controls = window->findChildren<QWidget*>();
        for (QWidget* w : controls) {
            // Hidden children, such as panels the dialog does not offer or ring 4 with four rings,
            // are skipped. isVisibleTo judges visibility relative to the window.
            if (!w->isVisibleTo(window)) continue;
            QAccessibleInterface* iface = accessible(w);
            // A control counts as reachable if Tab can give it focus or if the accessibility layer
            // reports it as a button. Other controls, such as labels, need no name for this test.
            const bool reachable = w->focusPolicy() & Qt::TabFocus || iface->role() == QAccessible::Button;
            // The failure message carries the object name and class name, so the unnamed control
            // can be found.
            if (reachable) QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), qPrintable(w->objectName() + QLatin1Char(' ') + QLatin1String(w->metaObject()->className())));
        }
    }
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
