#include "app/program.h"

#include "forms/mainicon.h"
#include "toolkit/windows.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QStyle>

#include <initializer_list>

namespace {

// The windows are laid out in pixels for one compact style; the desktop's own
// style (Adwaita, Breeze, a GTK theme) would grow and clip their controls, so
// they are drawn by Fusion whatever the desktop asks. The desktop's colours
// stay: the palette its style chose is kept, dark or light, as it stood.
void fixedStyleDesktopColours() {
    if (QApplication::style()->name() == QLatin1String("fusion")) return;
    const QPalette desktop = QApplication::palette();
    QApplication::setStyle(QStringLiteral("Fusion"));
    if (QApplication::palette() == desktop) return;
    // Every role named, so that none falls back to Fusion's own colours. The
    // Adwaita styles grey the text of a window that is not active below what
    // reads (3.9:1 in Adwaita-Dark), and the main window is not active while
    // the user picks a colour and reads its value: text is drawn alike in
    // active and inactive windows.
    QPalette kept;
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            const bool text = r == QPalette::WindowText || r == QPalette::Text || r == QPalette::ButtonText;
            kept.setBrush(g, r, desktop.brush(text && g == QPalette::Inactive ? QPalette::Active : g, r));
        }
    QApplication::setPalette(kept);
}

}  // namespace

// Runs before any window exists.
Program::ApplicationSetUp::ApplicationSetUp() {
    fixedStyleDesktopColours();
    QCoreApplication::setApplicationName(QStringLiteral("Velbrin"));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velbrin.Velbrin"));
    QApplication::setWindowIcon(QIcon(mainIcon()));
    // Closing the main window ends the program, whatever dialogs are open.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

Program::Program() : Mainform(activation) {
    Mainform.setDialogs(selectcolor, Tolform, AboutBox);
    activation.addWindow(&Mainform, [this] { Mainform.FormActivate(); });
    activation.addWindow(&selectcolor);
    activation.addWindow(&Tolform);
    activation.addWindow(&AboutBox);
    for (QWidget* dialog : std::initializer_list<QWidget*>{&selectcolor, &Tolform, &AboutBox})
        toolkit::keepOver(dialog, &Mainform);
}

Program::~Program() {
    // The windows go one after another; none may hear of the others' hiding.
    activation.stop();
}

void Program::start() { activation.show(&Mainform); }
