// Which window system the program asks Qt for, decided before the application
// object exists, from the environment and the command line alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Session {
    std::optional<std::string> waylandDisplay;  // WAYLAND_DISPLAY
    std::optional<std::string> display;         // DISPLAY
    std::optional<std::string> qpaPlatform;     // QT_QPA_PLATFORM
    std::vector<std::string> arguments;         // without the program's name
};

struct Choice {
    enum Kind {
        AsIs,       // Qt's own choice, or the user's
        X11,        // set QT_QPA_PLATFORM to `platform`
        NoDesktop,  // no display at all: say so and stop
    };
    Kind kind = AsIs;
    std::string platform;
};

Choice choose(const Session& session);

// The one line the program prints when there is no desktop to show it.
inline constexpr std::string_view noDesktopText =
    "velbrin: needs a desktop session; neither DISPLAY nor WAYLAND_DISPLAY is set\n";

}  // namespace platform
