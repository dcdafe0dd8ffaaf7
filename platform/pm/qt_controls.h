// Dialog controls on Qt: one real widget per control, inside the widget of
// its top-level frame, set from the descriptions the window system gives
// the driver. What the user does to a widget goes back through the
// driverControl* entry points.
#pragma once

#include "platform/pm/driver.h"

#include <functional>
#include <map>
#include <memory>
#include <set>

class QObject;
class QWidget;

namespace platform::pm {

class ControlInk;

class QtControls {
  public:
    // `frameWidget` finds the widget that shows a top-level frame (or null).
    explicit QtControls(std::function<QWidget*(HWND)> frameWidget);
    ~QtControls();
    QtControls(const QtControls&) = delete;
    QtControls& operator=(const QtControls&) = delete;

    void created(const ControlDescription& control);
    void changed(const ControlDescription& control);
    void destroyed(HWND control);
    void itemInserted(HWND list, LONG index, const std::string& text);
    void itemDeleted(HWND list, LONG index);
    void cleared(HWND list);
    void focused(HWND control);
    void modal(HWND dialog, bool on);
    void inkChanged(HWND control, const ControlInk& ink);
    // The frame's widget was placed or sized: its controls keep their place
    // from the frame's bottom.
    void framePlaced(HWND frame);
    // The frame's widget is about to show: the widgets of its controls are
    // made now if they were not yet (a frame that stays hidden, as the
    // alarm window mostly does, costs no widgets).
    void frameShowing(HWND frame);
    void frameGone(HWND frame);

  private:
    struct View;
    class KeyFilter;
    void apply(HWND hwnd, View& v);
    void place(View& v);
    QWidget* makeWidget(const ControlDescription& d, QWidget* parent);
    void materialize(HWND hwnd, View& v, QWidget* frameWidget);

    std::function<QWidget*(HWND)> frameWidget_;
    std::map<HWND, std::unique_ptr<View>> views_;
    std::set<HWND> shownFrames_; // frames whose widget has been shown
    std::unique_ptr<KeyFilter> keyFilter_;
};

} // namespace platform::pm
