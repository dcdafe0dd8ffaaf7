// Popup menus on Qt. Each of our menu windows shown is one QMenu. Choosing
// an item is decided here, not by QMenu, because QMenu closes on every
// choice while items with MIA_NODISMISS must leave the menu up: a release or
// Enter on an item goes to driverMenuChose, and the window system says when
// the menu closes. Submenus with column breaks are shown as one panel of
// check boxes in columns, which QMenu cannot lay out by itself.
#include "platform/pm/qt_menu.h"

#include "platform/pm/core_state.h"
#include "platform/pm/menu.h"
#include "platform/pm/qt_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <vector>

namespace platform::pm {

// One pass over the characters, so that an "&" made from "~" is not doubled afterwards: "~Cut &
// paste" becomes "&Cut && paste".
QString qtMenuText(const std::string& text) {
    QString out;
    for (const QChar c : QString::fromLocal8Bit(text.c_str())) {
        if (c == '&')
            out += "&&";
        else if (c == '~')
            out += '&';
        else
            out += c;
    }
    return out;
}

QString qtMenuPlainText(const std::string& text) {
    QString out = QString::fromLocal8Bit(text.c_str());
    out.remove('~');
    return out;
}

namespace {

// Set by the constructor; the destructor clears it only while it still points to itself, so a
// popup driver made later stays registered when an older one goes.
QtPopupMenu* currentPopup = nullptr;

// The lower-cased character after the first "~". Without a "~", or with one at the very end, it is
// the null character, which no printable key matches.
QChar mnemonicOf(const std::string& text) {
    const auto at = text.find('~');
    if (at == std::string::npos || at + 1 >= text.size()) return {};
    return QChar(static_cast<uchar>(text[at + 1])).toLower();
}

// Items that can be chosen. A disabled item is a leaf too: choose() is what turns it away.
bool isLeaf(const MenuItemView& item) {
    return !(item.style & (MIS_SEPARATOR | MIS_STATIC | MIS_SUBMENU));
}

int screenHeight() {
    return qtDesktopBottom();
}

} // namespace

// Shows one menu window. The views of a popup share its request, pressed buttons and closing_ flag
// through popup_, and submenu views are children of the root, so deleting the root deletes them.
class QtMenuView final : public QMenu {
  public:
    QtMenuView(QtPopupMenu& popup, HWND hwnd, QWidget* parent)
        : QMenu(parent), popup_(popup), hwnd_(hwnd) {
        // The comparison is made when the menu opens, not here: root_ is assigned only after the
        // root's constructor has returned.
        connect(this, &QMenu::aboutToShow, this, [this] {
            if (this != popup_.root_) driverMenuOpening(hwnd_);
        });
        // Only a hide that did not start in QtPopupMenu is reported. closing_ is set around its
        // own hide calls, which would otherwise come back as a dismissal by the user.
        connect(this, &QMenu::aboutToHide, this, [this] {
            if (popup_.closing_) return;
            if (this == popup_.root_)
                driverMenuDismissed();
            else
                driverMenuClosing(hwnd_);
        });
    }

    HWND hwnd() const { return hwnd_; }

    // Separators are passed over, so one that shares an id with a real item is not found in its
    // place. Items of a column panel have no action and give null.
    QAction* actionFor(USHORT id) const {
        for (const Entry& e : entries_)
            if (e.item.id == id && !(e.item.style & MIS_SEPARATOR)) return e.action;
        return nullptr;
    }

    // Shows the items as they are now: in place when only texts and
    // attributes changed (the highlight stays where it is), else anew.
    void refresh() {
        const std::vector<MenuItemView> items = menuItemsOf(hwnd_);
        // Same shape means entries_ and items match index by index, which the loop below relies
        // on.
        if (sameShape(items)) {
            for (std::size_t i = 0; i < items.size(); ++i)
                update(entries_[i], items[i]);
            return;
        }
        rebuild(items);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Kept in the popup, not in the view, so a press in one menu and the release in a submenu
        // belong together.
        popup_.pressedButtons_ |= static_cast<unsigned>(event->button());
        QMenu::mousePressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        QAction* action = actionAt(event->position().toPoint());
        // A leaf's release must not reach QMenu, which would close the menu. A submenu's line
        // falls through to QMenu at the end.
        if (const Entry* e = entryOf(action)) {
            const auto bit = static_cast<unsigned>(event->button());
            // Read before the bit is cleared: each press allows one choice at most.
            const bool pressedHere = (popup_.pressedButtons_ & bit) != 0;
            popup_.pressedButtons_ &= ~bit;
            if (isLeaf(e->item)) {
                // The release of the press that opened the menu chooses nothing.
                if (pressedHere && buttonChooses(event->button())) choose(*e);
                event->accept();
                return;
            }
            if (e->item.style & (MIS_STATIC | MIS_SEPARATOR)) {
                event->accept();
                return;
            }
        }
        // The column panel's action is not in entries_, so a release between its check boxes ends
        // up here and leaves the menu open.
        if (qobject_cast<QWidgetAction*>(action)) {
            event->accept();
            return;
        }
        QMenu::mouseReleaseEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        // Without PU_KEYBOARD only Escape gets through, so that the menu can still be cancelled.
        if (!(popup_.request_.flags & PU_KEYBOARD) && key != Qt::Key_Escape) {
            event->accept();
            return;
        }
        if (key == Qt::Key_F1) {
            if (const Entry* e = entryOf(activeAction())) driverMenuHelp(e->item.id);
            event->accept();
            return;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on a submenu's line is not taken here; it goes on to QMenu.
            if (const Entry* e = entryOf(activeAction()); e && isLeaf(e->item)) {
                choose(*e);
                event->accept();
                return;
            }
        }
        const QString text = event->text();
        if (text.size() == 1 && text[0].isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
            const QChar wanted = text[0].toLower();
            // The first enabled item with the mnemonic wins: with "~Save" disabled and "~Search"
            // enabled, "s" chooses Search. In a column panel there is no line to highlight, but
            // the choice still works.
            for (const Entry& e : entries_) {
                if (mnemonicOf(e.item.text) != wanted) continue;
                if (e.item.attribute & MIA_DISABLED) continue;
                if (!isLeaf(e.item)) break; // a submenu: QMenu opens it
                if (e.action) setActiveAction(e.action);
                choose(e);
                event->accept();
                return;
            }
        }
        QMenu::keyPressEvent(event);
    }

  private:
    // One per menu item, in the order of the menu window, separators included. In a column panel
    // action stays null, and separators and labels have no box either.
    struct Entry {
        MenuItemView item;
        QAction* action = nullptr; // a line of the menu
        QCheckBox* box = nullptr;  // an item of a column panel
        QtMenuView* sub = nullptr;
    };

    bool buttonChooses(Qt::MouseButton button) const {
        const ULONG fs = popup_.request_.flags;
        // With no button flags the left button alone chooses. Once any is given, each button needs
        // its own: PU_MOUSEBUTTON2 alone lets the right button choose and the left not.
        const bool any = fs & (PU_MOUSEBUTTON1 | PU_MOUSEBUTTON2 | PU_MOUSEBUTTON3);
        switch (button) {
        case Qt::LeftButton: return !any || (fs & PU_MOUSEBUTTON1);
        case Qt::RightButton: return fs & PU_MOUSEBUTTON2;
        case Qt::MiddleButton: return fs & PU_MOUSEBUTTON3;
        default: return false;
        }
    }

    const Entry* entryOf(const QAction* action) const {
        if (!action) return nullptr;
        for (const Entry& e : entries_)
            if (e.action == action) return &e;
        return nullptr;
    }

    // The call out can lead back to changed(), and a rebuild there replaces entries_, so callers
    // must not use `e` after this returns.
    void choose(const Entry& e) {
        if (e.item.attribute & MIA_DISABLED) return;
        // The window system decides whether the menu closes (popupMenuClosed).
        driverMenuChose(hwnd_, e.item.id);
    }

    // Texts and attributes are left out because update() can change them in place. Another id,
    // style or submenu handle needs new lines.
    bool sameShape(const std::vector<MenuItemView>& items) const {
        if (items.size() != entries_.size()) return false;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const MenuItemView& a = items[i];
            const MenuItemView& b = entries_[i].item;
            if (a.id != b.id || a.style != b.style || a.submenu != b.submenu) return false;
        }
        return true;
    }

    void update(Entry& e, const MenuItemView& item) {
        e.item = item;
        const bool checked = (item.attribute & MIA_CHECKED) != 0;
        const bool enabled = !(item.attribute & MIA_DISABLED);
        if (e.box) {
            e.box->setText(qtMenuText(item.text));
            e.box->setChecked(checked);
            e.box->setEnabled(enabled);
            return;
        }
        if (!e.action) return;
        if (item.style & MIS_STATIC) {
            if (auto* label =
                    qobject_cast<QLabel*>(static_cast<QWidgetAction*>(e.action)->defaultWidget()))
                label->setText(qtMenuPlainText(item.text));
            return;
        }
        e.action->setText(qtMenuText(item.text));
        e.action->setEnabled(enabled);
        if (!(item.style & MIS_SUBMENU)) {
            // Checkable only while checked, so an item without a mark shows no empty box.
            e.action->setCheckable(checked);
            e.action->setChecked(checked);
        }
    }

    void rebuild(const std::vector<MenuItemView>& items) {
        // Deletes the lines' actions, so entries_ must go with them. A submenu's action belongs to
        // the submenu's own view, which survives and is found again below.
        clear();
        entries_.clear();
        // A single break anywhere turns the whole menu into a panel.
        const bool columns = std::any_of(items.begin(), items.end(), [](const MenuItemView& i) {
            return (i.style & (MIS_BREAK | MIS_BREAKSEPARATOR)) != 0;
        });
        if (columns) {
            buildColumns(items);
            return;
        }
        for (const MenuItemView& item : items) {
            Entry e;
            e.item = item;
            if (item.style & MIS_SEPARATOR) {
                e.action = addSeparator();
            } else if (item.style & MIS_STATIC) {
                auto* hint = new QWidgetAction(this);
                auto* label = new QLabel(qtMenuPlainText(item.text));
                label->setContentsMargins(24, 2, 12, 2);
                // A hint reads as text, not as an item that is switched off.
                QPalette palette = label->palette();
                palette.setColor(QPalette::Disabled, QPalette::WindowText,
                                 palette.color(QPalette::Active, QPalette::WindowText));
                label->setPalette(palette);
                hint->setDefaultWidget(label);
                hint->setEnabled(false);
                addAction(hint);
                e.action = hint;
            } else if ((item.style & MIS_SUBMENU) && item.submenu) {
                // An existing view is used again, since its items did not change with this menu. A
                // new one fills itself at once, which makes the views of deeper submenus in turn.
                e.sub = popup_.viewOf(item.submenu);
                if (!e.sub) e.sub = popup_.makeView(item.submenu);
                e.sub->setTitle(qtMenuText(item.text));
                e.action = addMenu(e.sub);
            } else {
                e.action = addAction(qtMenuText(item.text));
            }
            entries_.push_back(e);
            // Enabled state and check mark are set here, through the same path as later changes.
            update(entries_.back(), item);
        }
    }

    // One panel: a column of check boxes per break, a line before a
    // MIS_BREAKSEPARATOR column.
    void buildColumns(const std::vector<MenuItemView>& items) {
        auto* panel = new QWidget;
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(6, 4, 6, 4);
        QVBoxLayout* column = nullptr;
        for (const MenuItemView& item : items) {
            // The first item opens a column even without a break: five items with a break on the
            // third give columns of two and three. A line is drawn only where a column stands
            // before it.
            if (!column || (item.style & (MIS_BREAK | MIS_BREAKSEPARATOR))) {
                if (column && (item.style & MIS_BREAKSEPARATOR)) {
                    auto* line = new QFrame;
                    line->setFrameShape(QFrame::VLine);
                    line->setFrameShadow(QFrame::Sunken);
                    row->addWidget(line);
                }
                column = new QVBoxLayout;
                column->setSpacing(0);
                row->addLayout(column);
            }
            Entry e;
            e.item = item;
            if (isLeaf(item)) {
                e.box = new QCheckBox(qtMenuText(item.text));
                // Keys must keep going to the menu, not to a box that was clicked.
                e.box->setFocusPolicy(Qt::NoFocus);
                // The id is captured, not the entry: entries_ is still growing and may move its
                // elements.
                const USHORT id = item.id;
                connect(e.box, &QCheckBox::clicked, this, [this, id] {
                    for (Entry& x : entries_)
                        if (x.item.id == id && x.box) {
                            // The mark shows the menu's state, whatever the click did to it.
                            x.box->setChecked((x.item.attribute & MIA_CHECKED) != 0);
                            choose(x);
                            return;
                        }
                });
                column->addWidget(e.box);
            } else if (!(item.style & MIS_SEPARATOR)) {
                column->addWidget(new QLabel(qtMenuPlainText(item.text)));
            }
            // Separators are entered too, though they show nothing, so that indexes stay equal to
            // those of the menu's items.
            entries_.push_back(e);
            update(entries_.back(), item);
        }
        // The stretch goes in after the last box and keeps shorter columns at the top. The
        // separating lines are widgets without a layout and are skipped.
        for (int i = 0; i < row->count(); ++i)
            if (auto* l = qobject_cast<QVBoxLayout*>(row->itemAt(i)->layout())) l->addStretch();
        auto* action = new QWidgetAction(this);
        action->setDefaultWidget(panel);
        addAction(action);
    }

    QtPopupMenu& popup_;
    HWND hwnd_;
    std::vector<Entry> entries_;
};

QtPopupMenu::QtPopupMenu() {
    currentPopup = this;
}

QtPopupMenu::~QtPopupMenu() {
    if (currentPopup == this) currentPopup = nullptr;
    // Stays set, so a view that hides while being deleted reports nothing to the window system.
    closing_ = true;
    delete root_;
}

QtMenuView* QtPopupMenu::viewOf(HWND menu) const {
    auto it = views_.find(menu);
    return it == views_.end() ? nullptr : it->second;
}

QtMenuView* QtPopupMenu::makeView(HWND menu) {
    auto* view = new QtMenuView(*this, menu, root_);
    // Entered in the map before refresh(), so that viewOf() already knows this view while its
    // submenus are built.
    views_[menu] = view;
    view->refresh();
    return view;
}

// The views are hidden at once but deleted later, because this can run inside a view's own event
// handler, when a choice makes the window system close the menu. Deleting the root takes the
// submenu views along, so the map is just emptied.
void QtPopupMenu::dropViews() {
    closing_ = true;
    if (root_) {
        for (auto& [h, v] : views_)
            v->hide();
        root_->hide();
        root_->deleteLater();
    }
    closing_ = false;
    root_ = nullptr;
    views_.clear();
}

void QtPopupMenu::show(const PopupMenuRequest& request) {
    dropViews();
    request_ = request;
    pressedButtons_ = 0;
    // root_ must be set before refresh(): makeView() gives submenu views root_ as their parent.
    root_ = new QtMenuView(*this, request.menu, nullptr);
    views_[request.menu] = root_;
    root_->refresh();

    QAction* onItem = request.idItem ? root_->actionFor(request.idItem) : nullptr;
    // (x, y) is the lower left corner; Qt places the top left, and keeps
    // the menu on the screen.
    const int h = screenHeight();
    if ((request.flags & PU_POSITIONONITEM) && onItem) {
        // Here y names a pixel row, hence the 1: with a bottom of 1080, y 0 is Qt's row 1079. Qt
        // then places the menu so that the item lies at that point.
        root_->popup(QPoint(request.at.x, h - 1 - request.at.y), onItem);
    } else {
        const QSize size = root_->sizeHint();
        // With a bottom of 1080, y 300 and a menu 200 high, the top goes to 580 and the lower edge
        // to 780, which is 300 from the bottom.
        root_->popup(QPoint(request.at.x, h - request.at.y - size.height()));
    }
    if ((request.flags & PU_SELECTITEM) && onItem) root_->setActiveAction(onItem);
}

void QtPopupMenu::changed(HWND menu) {
    // The refresh comes first, so the parent's line for a vanished submenu is gone before that
    // submenu's view is deleted.
    if (QtMenuView* view = viewOf(menu)) view->refresh();
    // Submenus that went with their items go from the screen too.
    for (auto it = views_.begin(); it != views_.end();) {
        if (isMenuWindow(it->first)) {
            ++it;
            continue;
        }
        // The window is already gone, so its view must hide without reporting driverMenuClosing
        // for it.
        closing_ = true;
        it->second->hide();
        closing_ = false;
        it->second->deleteLater();
        it = views_.erase(it);
    }
}

void QtPopupMenu::close() {
    dropViews();
}

QWidget* QtPopupMenu::widgetOf(HWND menu) const {
    return viewOf(menu);
}

QtPopupMenu* qtPopupMenu() {
    return currentPopup;
}

} // namespace platform::pm
