// Where the platform's coordinates meet Qt's: the platform's y axis points
// up from the bottom of the desktop, all its monitors together; Qt's points
// down from the top.
#pragma once

#include <QGuiApplication>
#include <QScreen>

namespace platform::pm {

// The desktop's lower edge in Qt's coordinates (one past its last row).
inline int qtDesktopBottom() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 0;
    const QRect all = screen->virtualGeometry();
    return all.y() + all.height();
}

} // namespace platform::pm
