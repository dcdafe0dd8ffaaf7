#include "platform/pm/qt_desktop.h"

#include <QCursor>
#include <QGuiApplication>

#include <xcb/xcb.h>

namespace platform::pm {
namespace {

Qt::CursorShape cursorOf(PointerShape shape) {
    switch (shape) {
    case PointerShape::Arrow: return Qt::ArrowCursor;
    case PointerShape::Text: return Qt::IBeamCursor;
    case PointerShape::Wait: return Qt::WaitCursor;
    case PointerShape::Move: return Qt::SizeAllCursor;
    case PointerShape::Hidden: return Qt::BlankCursor;
    }
    return Qt::ArrowCursor;
}

// The program sets the wait pointer before work that keeps it from the
// event loop: the change must reach the X server now, not once the loop
// runs again.
void flushToServer() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t* c = x11 ? x11->connection() : nullptr) xcb_flush(c);
}

} // namespace

QtPointer::~QtPointer() {
    if (overriding_ && qGuiApp) QGuiApplication::restoreOverrideCursor();
}

void QtPointer::show(PointerShape shape) {
    if (!qGuiApp) return;
    if (shape == PointerShape::Arrow) {
        if (!overriding_) return;
        QGuiApplication::restoreOverrideCursor();
        overriding_ = false;
    } else if (overriding_) {
        QGuiApplication::changeOverrideCursor(QCursor(cursorOf(shape)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(cursorOf(shape)));
        overriding_ = true;
    }
    flushToServer();
}

} // namespace platform::pm
