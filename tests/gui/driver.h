// Runs the program's windows for a test and works them the way a user does:
// clicks, keys and close boxes sent through the window system. WindowTest is
// the one fixture of the window tests: a fresh program for every test.
#pragma once

#include "app/program.h"
#include "engine/ringcode.h"
#include "forms/qtext.h"
#include "tests/support/design.h"
#include "toolkit/colourpanel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QObject>
#include <QString>
#include <QWidget>

#include <chrono>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;

struct MessageSeen {
    bool shown = false;
    QString text, title;
    int buttons = 0;
    bool noIcon = false;
};

// Runs the event loop until the condition holds or the time is up; whether
// it holds. Every test that waits on the window waits through this.
template <class Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    const QDeadlineTimer deadline(timeout);
    while (!condition()) {
        if (deadline.hasExpired()) return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(5);
    }
    return true;
}

class Driver {
public:
    Driver();  // creates the windows and starts the program
    ~Driver();

    Program& program() { return *program_; }
    TMainform& main() { return program_->Mainform; }
    Tselectcolor& colours() { return program_->selectcolor; }
    TTolform& tolerances() { return program_->Tolform; }
    TAboutBox& about() { return program_->AboutBox; }

    template <class T = QWidget>
    T* in(QWidget& window, const char* name) {
        T* w = window.findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no control %s", name);
        return w;
    }
    template <class T = QWidget>
    T* control(const char* name) { return in<T>(main(), name); }

    toolkit::ColourPanel* ring(int n);
    toolkit::ColourPanel* colourPanel(ringcode::RingColourId id);
    toolkit::ColourPanel* tolerancePanel(const char* name);
    QAction* action(const char* name);

    // Lets the window system deliver what it has queued.
    static void settle();
    void click(QWidget* w);
    void clickAt(QWidget* w, QPoint p);
    void closeBox(QWidget* window);
    void pick(int ringNumber, ringcode::RingColourId id);
    void typeEntry(const QString& text);
    // A key of a Cyrillic keyboard, with the letter it types.
    static void press(QWidget* w, QChar letter, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void typeText(QWidget* w, const QString& text);
    void command(const char* actionName);  // a menu command, chosen with the mouse

    // Answers the next modal message box with OK and reports what it showed.
    MessageSeen calculateExpectingMessage();

    // The value area: empty while it asks for colours.
    bool valueShown();
    QString valueText();
    ringcode::Colour colourOf(int n) { return ring(n)->colour(); }

private:
    std::unique_ptr<Program> program_;
};

// The names of the colours as the layout names their panels.
QString colourName(ringcode::Colour colour);

class QGroupBox;
class QStyleOptionGroupBox;

// A group box as its style sees it when it lays out the title and the frame.
QStyleOptionGroupBox groupBoxOption(QGroupBox* box);

// Where the style draws a group box's title or a button's text, in the
// control's own coordinates; null for any other control.
QRect captionRoom(QWidget* w);

class WindowTest : public QObject {
    Q_OBJECT

protected:
    Driver& driver() { return *driver_; }

protected slots:
    void init() { driver_ = std::make_unique<Driver>(); }
    void cleanup() { driver_.reset(); }

private:
    std::unique_ptr<Driver> driver_;
};
