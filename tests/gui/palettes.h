// Palettes for the window tests.
#pragma once

#include <QPalette>

// The same colours with every role named. A palette the desktop hands over
// names none, and set back later it would fall back to the colours of
// whatever style is in use by then.
inline QPalette everyRoleNamed(const QPalette& given) {
    QPalette named;
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            named.setBrush(g, r, given.brush(g, r));
        }
    return named;
}
