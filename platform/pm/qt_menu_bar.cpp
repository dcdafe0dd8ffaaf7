// Menu bars on Qt. A QMenuBar shows the bar's items, a QMenu each submenu.
// Choices are decided by the window system: a triggered action goes to
// driverMenuBarChose, submenus showing and hiding to driverMenuBarOpening
// and driverMenuBarClosing, and a bar left with nothing open to
// driverMenuBarDismissed, a moment later (moving from one submenu of the
// bar to the next hides one before it shows the other).
#include "platform/pm/qt_menu_bar.h"

#include "platform/pm/core_state.h"
#include "platform/pm/menu.h"
#include "platform/pm/qt_menu.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QWidgetAction>

#include <vector>

namespace platform::pm {
namespace {

// Points at the latest QtMenuBars constructed. The destructor clears it only if it still points at
// the object being destroyed, so a newer instance stays registered.
QtMenuBars* current = nullptr;

// Text and attributes are left out on purpose: showAttributes can update those on existing
// actions. An id, a style or a submenu is built into the action and its connection, so a
// difference there needs new actions. Checking an item keeps the shape; giving it another id does
// not.
bool sameShape(const std::vector<MenuItemView>& a, const std::vector<MenuItemView>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id || a[i].style != b[i].style || a[i].submenu != b[i].submenu)
            return false;
    return true;
}

// A hint line reads as text, not as an item that is switched off.
QWidgetAction* hintLine(const std::string& text, QObject* parent) {
    auto* hint = new QWidgetAction(parent);
    auto* label = new QLabel(qtMenuPlainText(text));
    label->setContentsMargins(24, 2, 12, 2);
    QPalette palette = label->palette();
    // The action is disabled below, so Qt paints the label with the Disabled colours; these get
    // the active text colour to keep the line from looking greyed.
    palette.setColor(QPalette::Disabled, QPalette::WindowText,
                     palette.color(QPalette::Active, QPalette::WindowText));
    label->setPalette(palette);
    // The widget action takes ownership of the label, which therefore needs no parent of its own.
    hint->setDefaultWidget(label);
    hint->setEnabled(false);
    return hint;
}

// Brings an existing action in line with its item without replacing it, so an open menu can stay
// open. It relies on the action and the item standing at the same index.
void showAttributes(QAction* action, const MenuItemView& item) {
    if (!action) return;
    if (item.style & MIS_STATIC) {
        if (auto* w = qobject_cast<QWidgetAction*>(action))
            if (auto* label = qobject_cast<QLabel*>(w->defaultWidget()))
                label->setText(qtMenuPlainText(item.text));
        return;
    }
    if (item.style & MIS_SEPARATOR) return;
    const bool checked = (item.attribute & MIA_CHECKED) != 0;
    const QString text = qtMenuText(item.text);
    if (action->text() != text) action->setText(text);
    action->setEnabled(!(item.attribute & MIA_DISABLED));
    if (!(item.style & MIS_SUBMENU)) {
        // Only a checked item is checkable, so an unchecked one shows no empty box. Checkable is
        // set first because a check mark shows only on a checkable action.
        action->setCheckable(checked);
        action->setChecked(checked);
    }
}

} // namespace

// The widgets belong to Qt's parent tree and can vanish with the frame's widget. The QPointers
// then read null, so they are tested before use. The shapes map also holds the bar's own menu,
// under its handle.
struct QtMenuBars::Bar {
    HWND frame = 0;
    HWND menu = 0;
    RECTL rect;
    QPointer<QMenuBar> widget;
    std::map<HWND, QPointer<QMenu>> menus;            // submenu -> its view
    std::map<HWND, std::vector<MenuItemView>> shapes; // what each view was built from
    bool closing = false;                             // menus hidden by us, not by the user
};

// The frames' widgets tell when they are sized.
class QtMenuBars::ResizeWatch final : public QObject {
  public:
    explicit ResizeWatch(QtMenuBars& owner) : owner_(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            const QVariant frame = watched->property("veltrixMenuBarFrame");
            if (frame.isValid()) owner_.framePlaced(static_cast<HWND>(frame.toULongLong()));
        }
        // False lets the frame's widget handle the event itself as usual.
        return false;
    }

  private:
    QtMenuBars& owner_;
};

QtMenuBars::QtMenuBars(std::function<QWidget*(HWND)> frameWidget)
    : frameWidget_(std::move(frameWidget)), watch_(std::make_unique<ResizeWatch>(*this)) {
    current = this;
}

QtMenuBars::~QtMenuBars() {
    if (current == this) current = nullptr;
    for (auto& [frame, bar] : bars_)
        if (bar->widget) {
            // Deleting the bar takes its child menus along; with closing set, a menu that hides on
            // the way reports nothing to the window system.
            bar->closing = true;
            delete bar->widget;
        }
}

// Can be called repeatedly: the same menu with a new rectangle only moves the bar, and a null menu
// or a frame without a widget removes it.
void QtMenuBars::set(HWND frame, HWND menu, const RECTL& rect) {
    QWidget* fw = frameWidget_(frame);
    if (!menu || !fw) {
        frameGone(frame);
        return;
    }
    auto& slot = bars_[frame];
    if (!slot) slot = std::make_unique<Bar>();
    Bar& bar = *slot;
    bar.frame = frame;
    bar.rect = rect;
    if (!bar.widget) {
        bar.widget = new QMenuBar(fw);
        // Keeps the bar inside the frame's widget on platforms that would otherwise move it to a
        // system-wide menu bar.
        bar.widget->setNativeMenuBar(false);
        fw->setProperty("veltrixMenuBarFrame", QVariant::fromValue<qulonglong>(frame));
        fw->installEventFilter(watch_.get());
        // A new widget has no actions yet, so forgetting the menu forces the rebuild below even
        // when the handle is unchanged.
        bar.menu = 0;
    }
    if (bar.menu != menu) {
        bar.menu = menu;
        rebuild(bar);
    }
    place(bar);
    bar.widget->show();
}

void QtMenuBars::place(Bar& bar) {
    QWidget* fw = frameWidget_(bar.frame);
    if (!fw || !bar.widget) return;
    const RECTL& r = bar.rect;
    // The window system counts up from the bottom, Qt down from the top. In a widget 400 high,
    // yBottom 370 and yTop 400 give y = 0 and height 30. A reversed rectangle gets size 0.
    const QRect rect(r.xLeft, fw->height() - r.yTop, std::max<LONG>(r.xRight - r.xLeft, 0),
                     std::max<LONG>(r.yTop - r.yBottom, 0));
    if (bar.widget->geometry() != rect) bar.widget->setGeometry(rect);
}

void QtMenuBars::framePlaced(HWND frame) {
    auto it = bars_.find(frame);
    if (it != bars_.end()) place(*it->second);
}

void QtMenuBars::frameGone(HWND frame) {
    auto it = bars_.find(frame);
    if (it == bars_.end()) return;
    Bar& bar = *it->second;
    bar.closing = true;
    if (bar.widget) {
        bar.widget->hide();
        // Deletion waits for the event loop, so a signal handler of this widget still on the stack
        // can finish.
        bar.widget->deleteLater();
    }
    bars_.erase(it);
}

void QtMenuBars::rebuild(Bar& bar) {
    if (!bar.widget) return;
    // Held until the end, so hiding the old menus is not taken for the user closing them.
    bar.closing = true;
    for (auto& [h, m] : bar.menus)
        if (m) {
            m->hide();
            m->deleteLater();
        }
    bar.menus.clear();
    bar.shapes.clear();
    bar.widget->clear();
    const HWND menu = bar.menu;
    for (const MenuItemView& item : menuItemsOf(menu)) {
        QAction* action = nullptr;
        if (item.style & MIS_SEPARATOR) {
            action = bar.widget->addSeparator();
        } else if ((item.style & MIS_SUBMENU) && item.submenu) {
            QMenu* m = makeMenu(bar, item.submenu);
            m->setTitle(qtMenuText(item.text));
            action = bar.widget->addMenu(m);
        } else if (item.style & MIS_STATIC) {
            action = bar.widget->addAction(qtMenuPlainText(item.text));
            action->setEnabled(false);
            continue;
        } else {
            action = bar.widget->addAction(qtMenuText(item.text));
            const USHORT id = item.id;
            // The bar widget is the context object, so the connection ends with it. The lambda
            // holds copies of the handle and id, not a reference to the loop's item.
            QObject::connect(action, &QAction::triggered, bar.widget,
                             [menu, id] { driverMenuBarChose(menu, id); });
        }
        showAttributes(action, item);
    }
    // Every item made exactly one action, separators and static text included, so changed can pair
    // them by index.
    bar.shapes[menu] = menuItemsOf(menu);
    bar.closing = false;
}

QMenu* QtMenuBars::makeMenu(Bar& bar, HWND submenu) {
    auto* m = new QMenu(bar.widget);
    // Registered before it is filled, so that fill finds this view if the submenu turns up again
    // further down, instead of making another.
    bar.menus[submenu] = m;
    const HWND frame = bar.frame;
    // The handlers keep the frame's handle and look the bar up each time, since the bar may have
    // been erased by then.
    QObject::connect(m, &QMenu::aboutToShow, m, [this, frame, submenu] {
        auto it = bars_.find(frame);
        if (it == bars_.end() || it->second->closing) return;
        driverMenuBarOpening(submenu);
    });
    QObject::connect(m, &QMenu::aboutToHide, m, [this, frame, submenu] {
        auto it = bars_.find(frame);
        if (it == bars_.end() || it->second->closing) return;
        driverMenuBarClosing(submenu);
        // Runs once control is back in the event loop. If a neighbouring submenu has opened by
        // then, or a parent is still open after its inner submenu closed, a visible view is found
        // and no dismissal is sent.
        QTimer::singleShot(0, it->second->widget, [this, frame] {
            auto at = bars_.find(frame);
            if (at == bars_.end()) return;
            for (auto& [h, view] : at->second->menus)
                if (view && view->isVisible()) return;
            driverMenuBarDismissed(frame);
        });
    });
    fill(bar, m, submenu);
    return m;
}

// Serves both a new view and a changed one. With five items of which one gets disabled, the shape
// and the action count match and only attributes are refreshed; a sixth item clears the menu and
// builds it anew.
void QtMenuBars::fill(Bar& bar, QMenu* menu, HWND submenu) {
    const std::vector<MenuItemView> items = menuItemsOf(submenu);
    auto shape = bar.shapes.find(submenu);
    if (shape == bar.shapes.end() || !sameShape(shape->second, items) ||
        menu->actions().size() != static_cast<qsizetype>(items.size())) {
        menu->clear();
        for (const MenuItemView& item : items) {
            if (item.style & MIS_SEPARATOR) {
                menu->addSeparator();
            } else if (item.style & MIS_STATIC) {
                menu->addAction(hintLine(item.text, menu));
            } else if ((item.style & MIS_SUBMENU) && item.submenu) {
                // Clearing the outer menu does not delete its submenus' views, so a live one is
                // attached again and keeps its connections.
                QMenu* inner = bar.menus.count(item.submenu) && bar.menus[item.submenu]
                                   ? bar.menus[item.submenu].data()
                                   : makeMenu(bar, item.submenu);
                inner->setTitle(qtMenuText(item.text));
                menu->addMenu(inner);
            } else {
                QAction* action = menu->addAction(qtMenuText(item.text));
                const USHORT id = item.id;
                QObject::connect(action, &QAction::triggered, menu,
                                 [submenu, id] { driverMenuBarChose(submenu, id); });
            }
        }
    }
    // Also runs after a rebuild, which sets only texts: this is where new actions get their
    // checked and disabled states.
    const QList<QAction*> actions = menu->actions();
    for (std::size_t i = 0; i < items.size() && i < static_cast<std::size_t>(actions.size()); ++i)
        showAttributes(actions[static_cast<qsizetype>(i)], items[i]);
    bar.shapes[submenu] = items;
}

// Drops views whose menu window no longer exists or whose QMenu is gone. A submenu merely taken
// out of its parent keeps its view while its window lives.
void QtMenuBars::dropGoneMenus(Bar& bar) {
    for (auto it = bar.menus.begin(); it != bar.menus.end();) {
        if (isMenuWindow(it->first) && it->second) {
            ++it;
            continue;
        }
        if (it->second) {
            // Set only around the hide, so that this one is not reported as the user's doing.
            bar.closing = true;
            it->second->hide();
            bar.closing = false;
            it->second->deleteLater();
        }
        // Must come before the erase below, which invalidates the key it reads.
        bar.shapes.erase(it->first);
        it = bar.menus.erase(it);
    }
}

// A menu that is neither the bar's own nor one with a view changes nothing here except for the
// sweep at the end.
void QtMenuBars::changed(HWND frame, HWND menu) {
    auto it = bars_.find(frame);
    if (it == bars_.end()) return;
    Bar& bar = *it->second;
    if (menu == bar.menu) {
        const auto items = menuItemsOf(menu);
        auto shape = bar.shapes.find(menu);
        if (shape != bar.shapes.end() && sameShape(shape->second, items) && bar.widget) {
            const QList<QAction*> actions = bar.widget->actions();
            for (std::size_t i = 0;
                 i < items.size() && i < static_cast<std::size_t>(actions.size()); ++i)
                showAttributes(actions[static_cast<qsizetype>(i)], items[i]);
            shape->second = items;
        } else {
            rebuild(bar);
        }
    } else if (auto view = bar.menus.find(menu); view != bar.menus.end() && view->second) {
        fill(bar, view->second, menu);
    }
    // Comes last, after the actions have been matched to the current items, since the change may
    // have left views without a menu window.
    dropGoneMenus(bar);
}

void QtMenuBars::closed(HWND frame) {
    auto it = bars_.find(frame);
    if (it == bars_.end()) return;
    Bar& bar = *it->second;
    // The window system already knows the menus are closing, so the hides must not be reported
    // back to it.
    bar.closing = true;
    for (auto& [h, m] : bar.menus)
        if (m && m->isVisible()) m->hide();
    // Takes the highlight off the bar item whose submenu was open.
    if (bar.widget) bar.widget->setActiveAction(nullptr);
    bar.closing = false;
}

QMenuBar* QtMenuBars::barOf(HWND frame) const {
    auto it = bars_.find(frame);
    return it == bars_.end() ? nullptr : it->second->widget.data();
}

// Null for an unknown frame, a submenu without a view, or a view Qt has already deleted.
QMenu* QtMenuBars::menuOf(HWND frame, HWND submenu) const {
    auto it = bars_.find(frame);
    if (it == bars_.end()) return nullptr;
    auto m = it->second->menus.find(submenu);
    return m == it->second->menus.end() ? nullptr : m->second.data();
}

QtMenuBars* qtMenuBars() {
    return current;
}

} // namespace platform::pm
