// Frames' menu bars on Qt: one QMenuBar inside the frame's widget, where
// the window system places the bar, with a QMenu per submenu, built from
// our menu windows and kept in step when the program changes their items.
// The user's actions go back through the driverMenuBar* entry points.
#pragma once

#include "platform/pm/driver.h"

#include <functional>
#include <map>
#include <memory>

class QMenu;
class QMenuBar;
class QObject;
class QWidget;

namespace platform::pm {

class QtMenuBars {
  public:
    explicit QtMenuBars(std::function<QWidget*(HWND)> frameWidget);
    ~QtMenuBars();
    QtMenuBars(const QtMenuBars&) = delete;
    QtMenuBars& operator=(const QtMenuBars&) = delete;

    void set(HWND frame, HWND menu, const RECTL& rect);
    void changed(HWND frame, HWND menu);
    void closed(HWND frame);
    // The frame's widget was placed or sized: its bar keeps its place from the top.
    void framePlaced(HWND frame);
    void frameGone(HWND frame);

    // For tests: the bar of a frame, and the QMenu that shows a submenu.
    QMenuBar* barOf(HWND frame) const;
    QMenu* menuOf(HWND frame, HWND submenu) const;

  private:
    struct Bar;
    class ResizeWatch;
    void rebuild(Bar& bar);
    QMenu* makeMenu(Bar& bar, HWND submenu);
    void fill(Bar& bar, QMenu* menu, HWND submenu);
    void place(Bar& bar);
    void dropGoneMenus(Bar& bar);

    std::function<QWidget*(HWND)> frameWidget_;
    std::map<HWND, std::unique_ptr<Bar>> bars_;
    std::unique_ptr<ResizeWatch> watch_;
};

// The menu bars of the Qt driver now, for tests (null elsewhere).
QtMenuBars* qtMenuBars();

} // namespace platform::pm
