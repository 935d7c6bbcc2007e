/*
 * Reads the display variables, Qt's platform variable and the arguments, stops with status 1 when
 * no display is set, asks Qt for X11 when that is chosen, then runs the windows in Qt's event
 * loop.
 */
#include "app/platform.h"
#include "app/program.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

std::optional<std::string> environment(const char* name) {
    if (const char* value = std::getenv(name)) return std::string(value);
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
    platform::Session session{environment("WAYLAND_DISPLAY"), environment("DISPLAY"),
                              environment("QT_QPA_PLATFORM"), {}};
    for (int i = 1; i < argc; ++i) session.arguments.emplace_back(argv[i]);
    const platform::Choice choice = platform::choose(session);
    if (choice.kind == platform::Choice::NoDesktop) {
        std::fwrite(platform::noDesktopText.data(), 1, platform::noDesktopText.size(), stderr);
        return 1;
    }
    // Set before QApplication exists, since Qt reads this variable when that object is built.
    if (choice.kind == platform::Choice::X11) qputenv("QT_QPA_PLATFORM", choice.platform.c_str());

    QApplication application(argc, argv);
    Program program;
    program.start();
    return QApplication::exec();
}
