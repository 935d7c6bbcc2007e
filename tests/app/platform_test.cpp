/*
 * Table tests for platform::choose. Each Case gives WAYLAND_DISPLAY, DISPLAY, QT_QPA_PLATFORM and
 * the arguments, and the Choice kind expected. The table shows X11 only when both displays are set
 * and not empty, and no platform is chosen by variable or by -platform or --platform followed by a
 * name. It shows NoDesktop when neither display is set and nothing is chosen, and AsIs otherwise.
 * A second test checks that noDesktopText is one line.
 */
#include "app/platform.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::Choice;
using platform::Session;

struct Case {
    const char* what;
    Session session;
    Choice::Kind kind;
};

// Lets googletest name the case in failure messages instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

// An unset variable, as distinct from a variable set to the empty string.
const std::optional<std::string> unset;

class PlatformChoice : public testing::TestWithParam<Case> {};

TEST_P(PlatformChoice, Decides) {
    const Case& c = GetParam();
    const Choice choice = platform::choose(c.session);
    EXPECT_EQ(choice.kind, c.kind);
    // X11 first, and Wayland should the X display refuse the connection.
    if (choice.kind == Choice::X11) {
        // Qt tries the platforms in this order.
        EXPECT_EQ(choice.platform, "xcb;wayland");
    }
}

// Fields: WAYLAND_DISPLAY, DISPLAY, QT_QPA_PLATFORM, arguments.
INSTANTIATE_TEST_SUITE_P(
    Sessions, PlatformChoice,
    testing::Values(
        Case{"wayland_with_xwayland", {"wayland-0", ":0", unset, {}}, Choice::X11},
        Case{"wayland_with_xwayland_and_other_arguments", {"wayland-0", ":0", unset, {"-style", "Fusion"}},
             Choice::X11},
        Case{"plain_x11", {unset, ":0", unset, {}}, Choice::AsIs},
        Case{"wayland_alone", {"wayland-0", unset, unset, {}}, Choice::AsIs},
        Case{"user_set_qt_platform", {"wayland-0", ":0", "wayland", {}}, Choice::AsIs},
        Case{"user_set_qt_platform_to_x11", {"wayland-0", ":0", "xcb", {}}, Choice::AsIs},
        Case{"platform_argument", {"wayland-0", ":0", unset, {"-platform", "wayland"}}, Choice::AsIs},
        Case{"double_dash_platform_argument", {"wayland-0", ":0", unset, {"--platform", "wayland"}},
             Choice::AsIs},
        // Qt reads neither of these as a choice of platform.
        Case{"platform_argument_without_a_name", {"wayland-0", ":0", unset, {"-platform"}}, Choice::X11},
        Case{"platform_with_equals_sign", {"wayland-0", ":0", unset, {"-platform=wayland"}}, Choice::X11},
        Case{"platform_name_alone", {"wayland-0", ":0", unset, {"wayland"}}, Choice::X11},
        // Set but empty is no choice and no display, as Qt sees it.
        Case{"empty_qt_platform", {"wayland-0", ":0", "", {}}, Choice::X11},
        Case{"empty_display", {"wayland-0", "", unset, {}}, Choice::AsIs},
        Case{"empty_wayland_display", {"", ":0", unset, {}}, Choice::AsIs},
        Case{"no_desktop", {unset, unset, unset, {}}, Choice::NoDesktop},
        Case{"no_desktop_empty_values", {"", "", unset, {}}, Choice::NoDesktop},
        Case{"no_desktop_but_platform_chosen", {unset, unset, "offscreen", {}}, Choice::AsIs},
        Case{"no_desktop_but_platform_argument", {unset, unset, unset, {"-platform", "offscreen"}},
             Choice::AsIs}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.what); });

TEST(NoDesktopText, IsOneLine) {
    const std::string_view text = platform::noDesktopText;
    ASSERT_FALSE(text.empty());
    // The first newline is also the last character, so the text has exactly one newline and ends
    // with it.
    EXPECT_EQ(text.find('\n'), text.size() - 1);
}

}  // namespace
