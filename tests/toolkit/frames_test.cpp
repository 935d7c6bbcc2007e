// The toolkit's window frames as a screen reader meets them: a window with a
// dialog's or a tool window's frame is a dialog, named by its title, whether
// or not anything asked about it before it got its frame. Qt keeps the first
// accessible interface made for a widget, and versions differ in when they
// first make one.
#include "toolkit/windows.h"

#include <QAccessible>
#include <QTest>
#include <QWidget>

using Frame = void (*)(QWidget*);
Q_DECLARE_METATYPE(Frame)

class FramesTest : public QObject {
    Q_OBJECT

private slots:
    void dialogRole_data() {
        QTest::addColumn<Frame>("frame");
        QTest::addColumn<bool>("askedBefore");
        for (const auto& [name, frame] : {std::pair{"dialog", &toolkit::dialogFrame},
                                          std::pair{"tool window", &toolkit::toolWindowFrame}}) {
            QTest::addRow("%s", name) << Frame{frame} << false;
            QTest::addRow("%s, asked about before", name) << Frame{frame} << true;
        }
    }

    void dialogRole() {
        QFETCH(Frame, frame);
        QFETCH(bool, askedBefore);
        QWidget window;
        window.setWindowTitle(QStringLiteral("Кольцо2"));
        if (askedBefore)
            QCOMPARE(QAccessible::queryAccessibleInterface(&window)->role(), QAccessible::Client);
        frame(&window);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&window);
        QCOMPARE(iface->role(), QAccessible::Dialog);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Кольцо2"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(QAccessible::queryAccessibleInterface(&window)->role(), QAccessible::Dialog);
    }
};

QTEST_MAIN(FramesTest)
#include "frames_test.moc"
