// The popup menu on Qt: QMenus built from our menu windows, rebuilt in place
// when the program changes items while they are open, and the user's
// actions handed back to the window system (driverMenu*).
#pragma once

#include "platform/pm/driver.h"

#include <map>
#include <memory>

#include <QString>

#include <string>

class QWidget;

namespace platform::pm {

class QtMenuView;

// An item's text for Qt: "~" marks the mnemonic, and a literal "&" must not
// become one; and the text without its mnemonic mark.
QString qtMenuText(const std::string& text);
QString qtMenuPlainText(const std::string& text);

class QtPopupMenu {
  public:
    QtPopupMenu();
    ~QtPopupMenu();

    void show(const PopupMenuRequest& request);
    // The items of `menu` (the popup or one of its submenus) changed.
    void changed(HWND menu);
    // The window system closed the menu.
    void close();

    // For tests on the offscreen platform: the widget showing `menu` while
    // the popup is up, or null.
    QWidget* widgetOf(HWND menu) const;

  private:
    friend class QtMenuView;
    QtMenuView* viewOf(HWND menu) const;
    QtMenuView* makeView(HWND menu);
    void dropViews();

    PopupMenuRequest request_;
    std::map<HWND, QtMenuView*> views_; // owned through the root's QObject tree
    QtMenuView* root_ = nullptr;
    bool closing_ = false;
    unsigned pressedButtons_ = 0; // pressed inside the menu since it opened
};

// The popup menu driver of the Qt driver now, for tests (null elsewhere).
QtPopupMenu* qtPopupMenu();

} // namespace platform::pm
