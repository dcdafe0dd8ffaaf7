// One QGuiApplication for tests that paint with Qt without windows of the
// window system (fonts and images need it); made on first use, kept to the end.
#pragma once

#include <QGuiApplication>

namespace fakes {

inline QGuiApplication& guiApp() {
    static int argc = 1;
    static char name[] = "veltrix_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* instance = new QGuiApplication(argc, argv);
    return *instance;
}

} // namespace fakes
