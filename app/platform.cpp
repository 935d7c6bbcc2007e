#include "app/platform.h"

namespace platform {

namespace {

bool present(const std::optional<std::string>& value) { return value && !value->empty(); }

// Qt takes "-platform NAME" and "--platform NAME"; a trailing "-platform"
// without a name chooses nothing, and Qt knows no "-platform=NAME".
bool platformArgument(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "-platform" || arguments[i] == "--platform") return true;
    return false;
}

}  // namespace

Choice choose(const Session& session) {
    if (present(session.qpaPlatform) || platformArgument(session.arguments)) return {};
    const bool wayland = present(session.waylandDisplay);
    const bool x11 = present(session.display);
    if (!wayland && !x11) return {Choice::NoDesktop, {}};
    // Native Wayland lets no program place its own windows, and the dialogs'
    // place beside the main window is part of the layout: an X display,
    // where one is at hand, keeps it. Wayland remains the fallback should
    // that display refuse the connection.
    if (wayland && x11) return {Choice::X11, "xcb;wayland"};
    return {};
}

}  // namespace platform
