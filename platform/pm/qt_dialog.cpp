// Controls on Qt: one real widget per control window, inside the widget of
// its top-level frame. The window table stays the truth: widgets are set
// from it, and what the user does to them is posted back as input, which the
// controls' procedures carry out (so a click reaches the program as the same
// WM_CONTROL or WM_COMMAND on every driver).
#include "platform/pm/core_state.h"
#include "platform/pm/dialog_view.h"
#include "platform/pm/font_names.h"
#include "platform/pm/presparam.h"
#include "platform/pm/qt_frames.h"
#include "platform/pm/qt_paint.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QWindow>

#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <map>

namespace platform::pm {
namespace {

// The arrows step through our queue: the widget's own value follows the
// control's state, never its own idea of wrapping.
class SpinWidget final : public QSpinBox {
  public:
    SpinWidget(HWND hwnd, QWidget* parent) : QSpinBox(parent), hwnd_(hwnd) {
        setRange(INT_MIN, INT_MAX);
        setKeyboardTracking(false);
    }
    void setFieldReadOnly(bool on) { lineEdit()->setReadOnly(on); }
    void stepBy(int steps) override {
        for (int i = 0; i < std::abs(steps); ++i)
            driverPostInput(QMSG{hwnd_, WM_CTLINPUT_SPIN, MPFROMLONG(steps > 0), 0, 0, {}});
    }

  protected:
    StepEnabled stepEnabled() const override {
        return isEnabled() ? (StepUpEnabled | StepDownEnabled) : StepNone;
    }

  private:
    HWND hwnd_;
};

// Enter and Esc inside a frame with controls go to default processing as
// our own key input; Enter in an editable multi-line field is a new line.
class KeyFilter final : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QVariant control = watched->property("veltrixControl");
        if (event->type() == QEvent::FocusIn && control.isValid())
            controlFocusedByUser(static_cast<HWND>(control.toULongLong()));
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool escape = key->key() == Qt::Key_Escape;
        if (!enter && !escape) return false;
        auto* edit = qobject_cast<QPlainTextEdit*>(watched);
        if (enter && edit && !edit->isReadOnly()) return false;
        // Enter on a push button presses that one, whichever is the default.
        if (enter && qobject_cast<QPushButton*>(watched) && control.isValid()) {
            driverPostInput(
                QMSG{static_cast<HWND>(control.toULongLong()), WM_CTLINPUT_CLICK, 0, 0, 0, {}});
            return true;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        const QVariant frame = widget ? widget->window()->property("veltrixFrame") : QVariant();
        if (!frame.isValid()) return false;
        driverPostInput(QMSG{static_cast<HWND>(frame.toULongLong()),
                             WM_DLGINPUT_KEY,
                             enter ? kKeyEnter : kKeyEscape,
                             0,
                             0,
                             {}});
        return true;
    }
};

// What a widget was last brought in step with: most waits find nothing
// changed, and asking the widgets (a multi-line field builds its whole text
// to answer) costs more than the wait.
struct Applied {
    QRect rect;
    bool enabled, checked, isDefault, readOnly, shown;
    LONG value;
    std::string text;
    bool operator==(const Applied&) const = default;
};

struct View {
    QPointer<QWidget> widget;
    HWND frame = 0;
    bool applying = false;
    std::string font; // the name-size text shown now
    std::optional<ULONG> foreground, background;
    std::optional<Applied> applied;
};

std::map<HWND, View>& views() {
    static std::map<HWND, View> table;
    return table;
}

KeyFilter& keyFilter() {
    static KeyFilter* filter = new KeyFilter; // lives as long as the process
    return *filter;
}

QString local(const std::string& s) {
    return QString::fromLocal8Bit(s.c_str());
}

// Before Qt waits, every widget is brought in step (a new application after
// WinTerminate has a dispatcher of its own).
void watchIdle() {
    static QPointer<QAbstractEventDispatcher> watched;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || watched == dispatcher) return;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                     [] { controlview::syncAll(); });
    watched = dispatcher;
}

// The control's rectangle inside its top-level frame, in the frame widget's
// coordinates (y down from the top).
QRect rectInFrame(const Window& w, const QWidget& frameWidget) {
    LONG x = w.x, y = w.y;
    for (Window* p = findWindow(w.parent); p && !(p->isFrame && p->parent == HWND_DESKTOP);
         p = findWindow(p->parent)) {
        x += p->x;
        y += p->y;
    }
    return QRect(x, frameWidget.height() - (y + w.cy), std::max<LONG>(w.cx, 0),
                 std::max<LONG>(w.cy, 0));
}

bool shownInFrame(const Window& w) {
    for (const Window* p = &w; p && !(p->isFrame && p->parent == HWND_DESKTOP);
         p = findWindow(p->parent))
        if (!p->visible) return false;
    return true;
}

QWidget* makeButton(HWND hwnd, const Window& w, QWidget* parent) {
    const ULONG kind = w.style & BS_PRIMARYSTYLES;
    QAbstractButton* b = nullptr;
    if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX)
        b = new QCheckBox(parent);
    else if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) {
        auto* r = new QRadioButton(parent);
        r->setAutoExclusive(false); // the group is ours
        b = r;
    } else
        b = new QPushButton(parent);
    QObject::connect(b, &QAbstractButton::clicked, [hwnd] {
        auto it = views().find(hwnd);
        if (it != views().end() && it->second.applying) return;
        controlview::changed(hwnd); // the check mark changes when the control says so
        driverPostInput(QMSG{hwnd, WM_CTLINPUT_CLICK, 0, 0, 0, {}});
    });
    return b;
}

QWidget* makeStatic(const Window& w, QWidget* parent) {
    if ((w.style & 0x000F) == SS_GROUPBOX) {
        auto* g = new QGroupBox(parent);
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        return g;
    }
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    Qt::Alignment a = Qt::AlignVCenter;
    a |= (w.style & DT_CENTER)  ? Qt::AlignHCenter
         : (w.style & DT_RIGHT) ? Qt::AlignRight
                                : Qt::AlignLeft;
    label->setAlignment(a);
    return label;
}

QWidget* makeMle(HWND hwnd, const Window& w, QWidget* parent) {
    auto* e = new QPlainTextEdit(parent);
    e->setLineWrapMode((w.style & MLS_WORDWRAP) ? QPlainTextEdit::WidgetWidth
                                                : QPlainTextEdit::NoWrap);
    e->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    e->setVerticalScrollBarPolicy((w.style & MLS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                          : Qt::ScrollBarAlwaysOff);
    e->setHorizontalScrollBarPolicy((w.style & MLS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                            : Qt::ScrollBarAlwaysOff);
    if (!(w.style & MLS_BORDER)) e->setFrameShape(QFrame::NoFrame);
    QObject::connect(e, &QPlainTextEdit::textChanged, [hwnd, e] {
        auto it = views().find(hwnd);
        if (it == views().end() || it->second.applying) return;
        controlTextEdited(hwnd, e->toPlainText().toLocal8Bit().toStdString());
    });
    return e;
}

// The control's own font and colours, or those it inherits (the dialog's
// font sets its dialog units, so the widgets must use it too).
void applyPresParams(HWND hwnd, View& v, QWidget& widget) {
    char name[256] = {};
    if (WinQueryPresParam(hwnd, PP_FONTNAMESIZE, 0, nullptr, sizeof name - 1, name, 0) == 0)
        std::snprintf(name, sizeof name, "%s", kDefaultFontNameSize);
    if (v.font != name) {
        auto font = fontFromNameSize(name);
        if (!font) font = fontFromNameSize(kDefaultFontNameSize);
        widget.setFont(qtFontFor(*font));
        v.font = name;
    }
    const auto colour = [hwnd](ULONG id) -> std::optional<ULONG> {
        BYTE rgb[4] = {};
        if (WinQueryPresParam(hwnd, id, 0, nullptr, sizeof rgb, rgb, 0) < 3) return std::nullopt;
        ULONG value = 0;
        std::memcpy(&value, rgb, sizeof value);
        return value & 0xFFFFFF;
    };
    const auto fg = colour(PP_FOREGROUNDCOLOR), bg = colour(PP_BACKGROUNDCOLOR);
    if (fg == v.foreground && bg == v.background) return;
    QPalette palette = widget.palette();
    if (fg)
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, QColor::fromRgb(static_cast<QRgb>(*fg)));
    if (bg)
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setColor(role, QColor::fromRgb(static_cast<QRgb>(*bg)));
    widget.setPalette(palette);
    widget.setAutoFillBackground(bg.has_value());
    v.foreground = fg;
    v.background = bg;
}

void apply(HWND hwnd, View& v) {
    Window* w = findWindow(hwnd);
    const ControlState* c = findControl(hwnd);
    QWidget* frameWidget = qtFrameWidget(v.frame);
    if (!w || !c || !v.widget || !frameWidget) return;
    const Applied now{rectInFrame(*w, *frameWidget),
                      !(w->style & WS_DISABLED),
                      c->checked,
                      c->isDefault,
                      c->readOnly,
                      shownInFrame(*w),
                      c->value,
                      w->text};
    v.applying = true;
    QWidget* widget = v.widget;
    applyPresParams(hwnd, v, *widget);
    if (v.applied == now) {
        v.applying = false;
        return;
    }
    if (widget->geometry() != now.rect) widget->setGeometry(now.rect);
    if (widget->isEnabled() != now.enabled) widget->setEnabled(now.enabled);
    const QString text = local(now.text);
    if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
        if (b->text() != text) b->setText(text);
        if (b->isCheckable() && b->isChecked() != now.checked) b->setChecked(now.checked);
        if (auto* p = qobject_cast<QPushButton*>(b)) p->setDefault(now.isDefault);
    } else if (auto* g = qobject_cast<QGroupBox*>(widget)) {
        if (g->title() != text) g->setTitle(text);
    } else if (auto* l = qobject_cast<QLabel*>(widget)) {
        if (l->text() != text) l->setText(text);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(widget)) {
        if (e->toPlainText() != text) e->setPlainText(text);
        if (e->isReadOnly() != now.readOnly) e->setReadOnly(now.readOnly);
    } else if (auto* s = dynamic_cast<SpinWidget*>(widget)) {
        if (s->value() != now.value) s->setValue(now.value);
        s->setFieldReadOnly(now.readOnly);
    }
    if (widget->isVisibleTo(frameWidget) != now.shown) widget->setVisible(now.shown);
    v.applied = now;
    v.applying = false;
}

} // namespace

namespace controlview {

void created(HWND hwnd) {
    const HWND frame = topLevelFrameOf(hwnd);
    QWidget* frameWidget = frame ? qtFrameWidget(frame) : nullptr;
    Window* w = findWindow(hwnd);
    const ControlState* c = findControl(hwnd);
    if (!frameWidget || !w || !c) return;
    QWidget* widget = nullptr;
    switch (c->kind) {
    case ControlKind::Button: widget = makeButton(hwnd, *w, frameWidget); break;
    case ControlKind::Static: widget = makeStatic(*w, frameWidget); break;
    case ControlKind::Mle: widget = makeMle(hwnd, *w, frameWidget); break;
    case ControlKind::Spin: widget = new SpinWidget(hwnd, frameWidget); break;
    }
    widget->hide();
    widget->setProperty("veltrixControl", QVariant::fromValue<qulonglong>(hwnd));
    widget->installEventFilter(&keyFilter());
    if (!frameWidget->property("veltrixFrame").isValid()) {
        frameWidget->setProperty("veltrixFrame", QVariant::fromValue<qulonglong>(frame));
        frameWidget->installEventFilter(&keyFilter());
    }
    views()[hwnd] = View{widget, frame, false};
    watchIdle();
    apply(hwnd, views()[hwnd]);
}

// Also after the user changed the widget itself (a click toggles a check
// box): it shows the control's state again.
void changed(HWND hwnd) {
    auto it = views().find(hwnd);
    if (it == views().end()) return;
    it->second.applied.reset();
    apply(hwnd, it->second);
}

void destroyed(HWND hwnd) {
    auto it = views().find(hwnd);
    if (it == views().end()) return;
    if (it->second.widget) {
        it->second.widget->hide();
        it->second.widget->deleteLater();
    }
    views().erase(it);
}

void focus(HWND hwnd) {
    auto it = views().find(hwnd);
    if (it != views().end() && it->second.widget) it->second.widget->setFocus(Qt::OtherFocusReason);
}

void syncAll() {
    for (auto& [hwnd, v] : views())
        if (!v.applying) apply(hwnd, v);
}

void modal(HWND dialog, bool on) {
    QWidget* d = qtFrameWidget(dialog);
    if (!d) return;
    const HWND owner = topLevelFrameOf(WinQueryWindow(dialog, QW_OWNER));
    QWidget* o = owner ? qtFrameWidget(owner) : nullptr;
    // Modality is set while hidden; the owner's window is its transient
    // parent, so only the owner is blocked (other top-level windows stay usable).
    const bool wasVisible = d->isVisible();
    if (wasVisible) d->hide();
    if (on) {
        d->winId();
        if (o && d->windowHandle()) {
            o->winId();
            d->windowHandle()->setTransientParent(o->windowHandle());
        }
        d->setWindowModality(o ? Qt::WindowModal : Qt::ApplicationModal);
    } else {
        d->setWindowModality(Qt::NonModal);
    }
    if (wasVisible) d->show();
}

} // namespace controlview
} // namespace platform::pm
