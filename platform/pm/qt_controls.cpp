// Controls on Qt: one real widget per control window, inside the widget of
// its top-level frame. The window system's description is the truth:
// widgets are set from it, and what the user does to them is posted back
// as input, which the controls' procedures carry out (so a click reaches
// the program as the same WM_CONTROL or WM_COMMAND on every driver).
#include "platform/pm/qt_controls.h"

#include "platform/pm/core_state.h"
#include "platform/pm/dialog.h"
#include "platform/pm/font_names.h"
#include "platform/pm/ink.h"
#include "platform/pm/presparam.h"
#include "platform/pm/qt_bitmap.h"
#include "platform/pm/qt_input.h"
#include "platform/pm/qt_paint.h"
#include "platform/pm/scrollbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
            driverSpinArrow(hwnd_, steps > 0);
    }

  protected:
    StepEnabled stepEnabled() const override {
        return isEnabled() ? (StepUpEnabled | StepDownEnabled) : StepNone;
    }

  private:
    HWND hwnd_;
};

QString local(const std::string& s) {
    return QString::fromLocal8Bit(s.c_str());
}

// A text's mnemonic ("~Ok") underlined as Qt marks it ("&Ok"); the window
// system chooses the control, so the widget takes no shortcut for it.
QString withMnemonic(const std::string& s) {
    QString text = local(s);
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    const auto tilde = text.indexOf(QLatin1Char('~'));
    if (tilde >= 0 && tilde + 1 < text.size()) text[tilde] = QLatin1Char('&');
    return text;
}

// Where Qt would not mark it (plain texts, group titles) the mark goes.
QString withoutMnemonic(const std::string& s) {
    QString text = local(s);
    const auto tilde = text.indexOf(QLatin1Char('~'));
    if (tilde >= 0 && tilde + 1 < text.size()) text.remove(tilde, 1);
    return text;
}

HWND handleOf(const QVariant& v) {
    return static_cast<HWND>(v.toULongLong());
}

Qt::Alignment alignmentOf(TextAlignment a) {
    switch (a) {
    case TextAlignment::Centre: return Qt::AlignHCenter;
    case TextAlignment::Right: return Qt::AlignRight;
    default: return Qt::AlignLeft;
    }
}

LONG selectedRow(const QListWidget& list) {
    const auto selected = list.selectedItems();
    return selected.isEmpty() ? LIT_NONE : list.row(selected.front());
}

} // namespace

struct QtControls::View {
    QPointer<QWidget> widget;
    ControlDescription shown; // the description the widget shows
    bool applying = false;    // the widget's signals now are ours, not the user's
    bool userActing = false;  // inside the widget's signal for a user's change
    bool applyQueued = false;
    std::string font; // the name-size text the widget has now
    std::optional<ULONG> foreground, background;
    LONG top = -1; // the list's top item last scrolled to
    // Until the widget is made: a list's items, the ink and the focus it
    // is to show then.
    std::vector<std::string> items;
    std::optional<ControlInk> ink;
    bool focus = false;
};

// Enter and Esc inside a frame with controls go to default processing as
// our own key input; Enter in an editable multi-line field is a new line,
// in a list box the list's own. The keys of dialog navigation (Tab, the
// arrows and letters a control does not use, Alt and a mnemonic, Space on
// a button) are ours too: they go to the window system as keys, whose
// default dialog processing moves the focus, and the widget never sees
// them. The frame's widget tells when it is sized. The filter watches each
// control's widget and the widgets inside it (a spin box's line edit).
class QtControls::KeyFilter final : public QObject {
  public:
    explicit KeyFilter(QtControls& owner) : owner_(owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::FocusIn && type != QEvent::Resize && type != QEvent::KeyPress &&
            type != QEvent::KeyRelease && type != QEvent::MouseButtonRelease)
            return false;
        const QVariant control = controlProperty(watched);
        if (type == QEvent::FocusIn && control.isValid()) driverControlFocused(handleOf(control));
        // An arrow or the shaft let go: the end of that scrolling (a
        // dragged thumb's end comes with its release).
        if (type == QEvent::MouseButtonRelease && control.isValid())
            if (auto* bar = qobject_cast<QScrollBar*>(watched); bar && !bar->isSliderDown())
                driverScrollBarAction(handleOf(control), SB_ENDSCROLL,
                                      static_cast<SHORT>(bar->value()));
        if (type == QEvent::Resize && !control.isValid()) {
            const QVariant frame = watched->property("veltrixFrame");
            if (frame.isValid()) owner_.framePlaced(handleOf(frame));
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (control.isValid() && isNavigation(handleOf(control), *key)) {
            auto* widget = qobject_cast<QWidget*>(watched);
            const QVariant frame = widget ? widget->window()->property("veltrixFrame") : QVariant();
            if (auto k = qtKeyEvent(*key, type == QEvent::KeyRelease)) {
                k->frame = frame.isValid() ? handleOf(frame) : 0;
                k->now = true; // the keys Qt delivers next go where this one moves the focus
                driverKey(*k);
            }
            return true;
        }
        if (type != QEvent::KeyPress) return false;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool escape = key->key() == Qt::Key_Escape;
        if (!enter && !escape) return false;
        auto* edit = qobject_cast<QPlainTextEdit*>(watched);
        if (enter && edit && !edit->isReadOnly()) return false;
        if (enter && control.isValid()) {
            if (auto* list = qobject_cast<QListWidget*>(watched)) {
                driverListEntered(handleOf(control), selectedRow(*list));
                return true;
            }
            // Enter on a push button presses that one, whichever is the default.
            if (qobject_cast<QPushButton*>(watched)) {
                driverControlClicked(handleOf(control));
                return true;
            }
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        const QVariant frame = widget ? widget->window()->property("veltrixFrame") : QVariant();
        if (!frame.isValid()) return false;
        driverDialogKey(handleOf(frame), enter ? DialogKey::Enter : DialogKey::Escape);
        return true;
    }

  private:
    // The control a widget shows, or the one it is part of.
    static QVariant controlProperty(QObject* watched) {
        for (QObject* o = watched; o; o = o->parent()) {
            const QVariant control = o->property("veltrixControl");
            if (control.isValid()) return control;
            if (o->property("veltrixFrame").isValid()) break;
        }
        return QVariant();
    }

    bool isNavigation(HWND hwnd, const QKeyEvent& key) const {
        auto it = owner_.views_.find(hwnd);
        if (it == owner_.views_.end()) return false;
        const ControlDescription& d = it->second->shown;
        const Qt::KeyboardModifiers mods = key.modifiers();
        const bool ctrl = (mods & Qt::ControlModifier) != 0;
        const bool alt = (mods & Qt::AltModifier) != 0;
        const int k = key.key();
        if (k == Qt::Key_Tab || k == Qt::Key_Backtab) return !ctrl && !alt;
        if (ctrl) return false;
        if (alt) return true;
        const bool arrow =
            k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down;
        const QString text = key.text();
        const bool printable = text.size() == 1 && text[0].isPrint() && !text[0].isSpace();
        switch (d.kind) {
        case ControlKind::EntryField:
        case ControlKind::MultiLineEntry:
        case ControlKind::ListBox: return false;
        case ControlKind::DropDownList:
            // Up and Down choose in it (Qt's own, which tells us as a
            // choice); the other arrows and letters move in the dialog.
            return (arrow && k != Qt::Key_Up && k != Qt::Key_Down) || printable;
        case ControlKind::SpinButton:
            // Its value is stepped by the box itself (through our queue).
            return d.readOnly && ((arrow && k != Qt::Key_Up && k != Qt::Key_Down) || printable);
        case ControlKind::PushButton:
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: return arrow || printable || k == Qt::Key_Space;
        default: return arrow || printable;
        }
    }

    QtControls& owner_;
};

QtControls::QtControls(std::function<QWidget*(HWND)> frameWidget)
    : frameWidget_(std::move(frameWidget)), keyFilter_(std::make_unique<KeyFilter>(*this)) {}

QtControls::~QtControls() = default;

QWidget* QtControls::makeWidget(const ControlDescription& d, QWidget* parent) {
    const HWND hwnd = d.hwnd;
    // The user's action is posted; the widget shows the control's state
    // again until the control says otherwise (a check mark changes when the
    // control sets it).
    const auto userClicked = [this, hwnd] {
        auto it = views_.find(hwnd);
        if (it == views_.end() || it->second->applying) return;
        apply(hwnd, *it->second);
        driverControlClicked(hwnd);
    };
    switch (d.kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
        QAbstractButton* b = nullptr;
        if (d.kind == ControlKind::CheckBox)
            b = new QCheckBox(parent);
        else if (d.kind == ControlKind::RadioButton) {
            auto* r = new QRadioButton(parent);
            r->setAutoExclusive(false); // the group is ours
            b = r;
        } else
            b = new QPushButton(parent);
        QObject::connect(b, &QAbstractButton::clicked, userClicked);
        return b;
    }
    case ControlKind::GroupBox: {
        auto* g = new QGroupBox(parent);
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        return g;
    }
    case ControlKind::Text: {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(alignmentOf(d.alignment) | Qt::AlignVCenter);
        return label;
    }
    case ControlKind::EntryField: {
        auto* e = new QLineEdit(parent);
        e->setAlignment(alignmentOf(d.alignment) | Qt::AlignVCenter);
        e->setFrame(d.border);
        QObject::connect(e, &QLineEdit::textEdited, [this, hwnd](const QString& text) {
            auto it = views_.find(hwnd);
            if (it == views_.end() || it->second->applying) return;
            it->second->userActing = true;
            driverControlEdited(hwnd, text.toLocal8Bit().toStdString());
            if ((it = views_.find(hwnd)) != views_.end()) it->second->userActing = false;
        });
        return e;
    }
    case ControlKind::MultiLineEntry: {
        auto* e = new QPlainTextEdit(parent);
        e->setLineWrapMode(d.wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        e->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        e->setVerticalScrollBarPolicy(d.verticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                          : Qt::ScrollBarAlwaysOff);
        e->setHorizontalScrollBarPolicy(d.horizontalScrollBar ? Qt::ScrollBarAlwaysOn
                                                              : Qt::ScrollBarAlwaysOff);
        if (!d.border) e->setFrameShape(QFrame::NoFrame);
        QObject::connect(e, &QPlainTextEdit::textChanged, [this, hwnd, e] {
            auto it = views_.find(hwnd);
            if (it == views_.end() || it->second->applying) return;
            it->second->userActing = true;
            driverControlEdited(hwnd, e->toPlainText().toLocal8Bit().toStdString());
            if ((it = views_.find(hwnd)) != views_.end()) it->second->userActing = false;
        });
        return e;
    }
    case ControlKind::SpinButton: return new SpinWidget(hwnd, parent);
    case ControlKind::ScrollBar: {
        auto* bar = new QScrollBar(d.vertical ? Qt::Vertical : Qt::Horizontal, parent);
        bar->setFocusPolicy(Qt::NoFocus);
        // Its context menu would set the value behind the owner's back.
        bar->setContextMenuPolicy(Qt::PreventContextMenu);
        // The bar moves when its owner says so: the user's action is
        // posted and the thumb shown where the bar's state has it, except
        // while it is dragged, when it follows the pointer.
        QObject::connect(bar, &QAbstractSlider::actionTriggered, [this, hwnd, bar](int action) {
            auto it = views_.find(hwnd);
            if (it == views_.end() || it->second->applying) return;
            USHORT command = 0;
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub: command = SB_LINEUP; break;
            case QAbstractSlider::SliderSingleStepAdd: command = SB_LINEDOWN; break;
            case QAbstractSlider::SliderPageStepSub: command = SB_PAGEUP; break;
            case QAbstractSlider::SliderPageStepAdd: command = SB_PAGEDOWN; break;
            case QAbstractSlider::SliderMove: command = SB_SLIDERTRACK; break;
            default: break;
            }
            const int wanted = bar->sliderPosition();
            if (!bar->isSliderDown())
                bar->setSliderPosition(static_cast<int>(it->second->shown.value));
            if (command) driverScrollBarAction(hwnd, command, static_cast<SHORT>(wanted));
        });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, [this, hwnd, bar] {
            const auto at = static_cast<SHORT>(bar->sliderPosition());
            driverScrollBarAction(hwnd, SB_SLIDERPOSITION, at);
            driverScrollBarAction(hwnd, SB_ENDSCROLL, at);
            if (auto it = views_.find(hwnd); it != views_.end()) apply(hwnd, *it->second);
        });
        return bar;
    }
    case ControlKind::Bitmap: return qtMakeBitmapWidget(parent);
    case ControlKind::DropDownList: {
        auto* c = new QComboBox(parent);
        c->setEditable(false);
        // The user's choice (in the dropped list or by Up and Down) is
        // posted; the box shows it at once, and the list's state follows.
        QObject::connect(c, &QComboBox::activated, [this, hwnd](int index) {
            auto it = views_.find(hwnd);
            if (it == views_.end() || it->second->applying || index < 0) return;
            driverListSelected(hwnd, index);
        });
        return c;
    }
    case ControlKind::ListBox: {
        auto* l = new QListWidget(parent);
        l->setSelectionMode(QAbstractItemView::SingleSelection);
        l->setUniformItemSizes(true);
        l->setHorizontalScrollBarPolicy(d.horizontalScrollBar ? Qt::ScrollBarAlwaysOn
                                                              : Qt::ScrollBarAlwaysOff);
        QObject::connect(l, &QListWidget::itemSelectionChanged, [this, hwnd, l] {
            auto it = views_.find(hwnd);
            if (it == views_.end() || it->second->applying) return;
            const LONG row = selectedRow(*l);
            // The user cannot take the selection away, only move it.
            if (row == LIT_NONE)
                apply(hwnd, *it->second);
            else
                driverListSelected(hwnd, row);
        });
        QObject::connect(l, &QListWidget::itemDoubleClicked, [hwnd, l](QListWidgetItem* item) {
            driverListEntered(hwnd, l->row(item));
        });
        return l;
    }
    }
    return new QWidget(parent);
}

void QtControls::place(View& v) {
    QWidget* frameWidget = frameWidget_(v.shown.frame);
    if (!v.widget || !frameWidget) return;
    // Our rectangle, with y turned over inside the frame's widget.
    const RECTL& r = v.shown.rect;
    const QRect rect(r.xLeft, frameWidget->height() - r.yTop, std::max<LONG>(r.xRight - r.xLeft, 0),
                     std::max<LONG>(r.yTop - r.yBottom, 0));
    if (v.widget->geometry() != rect) v.widget->setGeometry(rect);
}

// The control's own font and colours, or those it inherits (the dialog's
// font sets its dialog units, so the widgets must use it too).
static void applyPresParams(const ControlDescription& d, std::string& shownFont,
                            std::optional<ULONG>& shownFg, std::optional<ULONG>& shownBg,
                            QWidget& widget) {
    if (shownFont != d.font) {
        auto font = fontFromNameSize(d.font);
        if (!font) font = fontFromNameSize(kDefaultFontNameSize);
        if (font) widget.setFont(qtFontFor(*font));
        shownFont = d.font;
    }
    if (d.foreground == shownFg && d.background == shownBg) return;
    QPalette palette = widget.palette();
    if (d.foreground)
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, QColor::fromRgb(static_cast<QRgb>(*d.foreground)));
    if (d.background)
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setColor(role, QColor::fromRgb(static_cast<QRgb>(*d.background)));
    widget.setPalette(palette);
    widget.setAutoFillBackground(d.background.has_value());
    shownFg = d.foreground;
    shownBg = d.background;
}

void QtControls::apply(HWND, View& v) {
    QWidget* widget = v.widget;
    QWidget* frameWidget = frameWidget_(v.shown.frame);
    if (!widget || !frameWidget) return;
    const ControlDescription& d = v.shown;
    v.applying = true;
    applyPresParams(d, v.font, v.foreground, v.background, *widget);
    place(v);
    if (widget->isEnabled() != d.enabled) widget->setEnabled(d.enabled);
    const QString text = local(d.text);
    if (d.kind == ControlKind::Bitmap) {
        qtShowBitmap(widget, d.bitmap);
    } else if (auto* b = qobject_cast<QAbstractButton*>(widget)) {
        if (const QString marked = withMnemonic(d.text); b->text() != marked) {
            b->setText(marked);
            b->setShortcut(QKeySequence());
        }
        if (b->isCheckable() && b->isChecked() != d.checked) b->setChecked(d.checked);
        if (auto* p = qobject_cast<QPushButton*>(b)) p->setDefault(d.isDefault);
    } else if (auto* g = qobject_cast<QGroupBox*>(widget)) {
        if (const QString plain = withoutMnemonic(d.text); g->title() != plain) g->setTitle(plain);
    } else if (auto* l = qobject_cast<QLabel*>(widget)) {
        if (const QString plain = withoutMnemonic(d.text); l->text() != plain) l->setText(plain);
    } else if (auto* e = qobject_cast<QLineEdit*>(widget)) {
        if (e->text() != text) e->setText(text);
        if (e->isReadOnly() != d.readOnly) e->setReadOnly(d.readOnly);
        // Qt counts characters where the field counts bytes: the field cuts
        // the text itself, Qt only stops typing well past the limit.
        e->setMaxLength(d.textLimit ? static_cast<int>(std::min<ULONG>(d.textLimit, 32767))
                                    : 32767);
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(widget)) {
        if (e->toPlainText() != text) e->setPlainText(text);
        if (e->isReadOnly() != d.readOnly) e->setReadOnly(d.readOnly);
    } else if (auto* s = dynamic_cast<SpinWidget*>(widget)) {
        if (s->value() != d.value) s->setValue(d.value);
        s->setFieldReadOnly(d.readOnly);
    } else if (auto* bar = qobject_cast<QScrollBar*>(widget)) {
        const int lower = static_cast<int>(d.lower), upper = static_cast<int>(d.upper);
        const long long range = static_cast<long long>(upper) - lower;
        // Qt's thumb is page / (range + page) of the shaft: the page that
        // makes it visible / total.
        long long page = std::max<long long>(1, range / 10);
        if (d.thumbTotal > 0) {
            page = d.thumbTotal > d.thumbVisible
                       ? std::max<long long>(1, static_cast<long long>(d.thumbVisible) * range /
                                                    (d.thumbTotal - d.thumbVisible))
                       : std::max<long long>(1, range * 1000);
        }
        if (bar->minimum() != lower || bar->maximum() != upper) bar->setRange(lower, upper);
        bar->setPageStep(static_cast<int>(std::min<long long>(page, 1 << 30)));
        if (!bar->isSliderDown() && bar->value() != d.value)
            bar->setValue(static_cast<int>(d.value));
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->currentIndex() != d.selected)
            combo->setCurrentIndex(d.selected < combo->count() ? static_cast<int>(d.selected) : -1);
    } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
        if (selectedRow(*list) != d.selected) {
            if (d.selected == LIT_NONE) {
                list->clearSelection();
                list->setCurrentRow(-1);
            } else {
                list->setCurrentRow(d.selected, QItemSelectionModel::ClearAndSelect);
            }
        }
        if (d.top != v.top && d.top < list->count()) {
            list->scrollToItem(list->item(d.top), QAbstractItemView::PositionAtTop);
            v.top = d.top;
        }
    }
    // A control that paints itself is shown on the frame's canvas instead.
    const bool visible = d.visible && !d.paintsItself;
    if (widget->isVisibleTo(frameWidget) != visible) widget->setVisible(visible);
    v.applying = false;
}

void QtControls::created(const ControlDescription& d) {
    QWidget* frameWidget = d.frame ? frameWidget_(d.frame) : nullptr;
    if (!frameWidget) return;
    auto v = std::make_unique<View>();
    v->shown = d;
    View& view = *v;
    views_[d.hwnd] = std::move(v);
    if (frameWidget->isVisible() || shownFrames_.count(d.frame))
        materialize(d.hwnd, view, frameWidget);
}

void QtControls::materialize(HWND hwnd, View& v, QWidget* frameWidget) {
    const ControlDescription& d = v.shown;
    QWidget* widget = makeWidget(d, frameWidget);
    widget->hide();
    widget->setProperty("veltrixControl", QVariant::fromValue<qulonglong>(hwnd));
    widget->installEventFilter(keyFilter_.get());
    for (QWidget* part : widget->findChildren<QWidget*>())
        part->installEventFilter(keyFilter_.get());
    if (!frameWidget->property("veltrixFrame").isValid()) {
        frameWidget->setProperty("veltrixFrame", QVariant::fromValue<qulonglong>(d.frame));
        frameWidget->installEventFilter(keyFilter_.get());
    }
    v.widget = widget;
    v.applying = true;
    for (const std::string& item : v.items)
        if (auto* list = qobject_cast<QListWidget*>(widget))
            list->addItem(local(item));
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            combo->addItem(local(item));
    v.applying = false;
    v.items.clear();
    apply(hwnd, v);
    if (v.ink) qtShowInk(widget, *v.ink);
    v.ink.reset();
    if (std::exchange(v.focus, false)) widget->setFocus(Qt::OtherFocusReason);
}

void QtControls::frameGone(HWND frame) {
    shownFrames_.erase(frame);
}

void QtControls::frameShowing(HWND frame) {
    if (!shownFrames_.insert(frame).second) return;
    QWidget* frameWidget = frameWidget_(frame);
    if (!frameWidget) return;
    for (auto& [hwnd, v] : views_)
        if (v->shown.frame == frame && !v->widget) materialize(hwnd, *v, frameWidget);
}

void QtControls::changed(const ControlDescription& d) {
    auto it = views_.find(d.hwnd);
    if (it == views_.end()) return;
    View& v = *it->second;
    v.shown = d;
    if (!v.userActing) {
        apply(d.hwnd, v);
        return;
    }
    // Not inside the widget's own signal for the user's change (a field's
    // text cut to its limit): once that is over.
    if (v.applyQueued || !v.widget) return;
    v.applyQueued = true;
    const HWND hwnd = d.hwnd;
    QMetaObject::invokeMethod(
        v.widget,
        [this, hwnd] {
            auto at = views_.find(hwnd);
            if (at == views_.end()) return;
            at->second->applyQueued = false;
            apply(hwnd, *at->second);
        },
        Qt::QueuedConnection);
}

void QtControls::destroyed(HWND hwnd) {
    auto it = views_.find(hwnd);
    if (it == views_.end()) return;
    if (QWidget* w = it->second->widget) {
        w->hide();
        w->deleteLater();
    }
    views_.erase(it);
}

void QtControls::itemInserted(HWND hwnd, LONG index, const std::string& text) {
    auto it = views_.find(hwnd);
    if (it == views_.end()) return;
    if (std::vector<std::string>& items = it->second->items; !it->second->widget) {
        const auto at =
            static_cast<std::size_t>(std::clamp<LONG>(index, 0, static_cast<LONG>(items.size())));
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), text);
        return;
    }
    it->second->applying = true;
    if (auto* list = qobject_cast<QListWidget*>(it->second->widget.data()))
        list->insertItem(index, local(text));
    else if (auto* combo = qobject_cast<QComboBox*>(it->second->widget.data()))
        combo->insertItem(index, local(text));
    it->second->applying = false;
}

void QtControls::itemDeleted(HWND hwnd, LONG index) {
    auto it = views_.find(hwnd);
    if (it == views_.end()) return;
    if (std::vector<std::string>& items = it->second->items; !it->second->widget) {
        if (index >= 0 && static_cast<std::size_t>(index) < items.size())
            items.erase(items.begin() + index);
        return;
    }
    it->second->applying = true;
    if (auto* list = qobject_cast<QListWidget*>(it->second->widget.data()))
        delete list->takeItem(index);
    else if (auto* combo = qobject_cast<QComboBox*>(it->second->widget.data()))
        combo->removeItem(index);
    it->second->applying = false;
}

void QtControls::cleared(HWND hwnd) {
    auto it = views_.find(hwnd);
    if (it == views_.end()) return;
    it->second->items.clear();
    it->second->applying = true;
    if (auto* list = qobject_cast<QListWidget*>(it->second->widget.data()))
        list->clear();
    else if (auto* combo = qobject_cast<QComboBox*>(it->second->widget.data()))
        combo->clear();
    it->second->top = -1;
    it->second->applying = false;
}

void QtControls::focused(HWND hwnd) {
    auto it = views_.find(hwnd);
    if (it == views_.end()) return;
    if (it->second->widget) {
        it->second->widget->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The last control of the frame given the focus has it once made.
    for (auto& [other, v] : views_)
        if (v->shown.frame == it->second->shown.frame) v->focus = false;
    it->second->focus = true;
}

void QtControls::inkChanged(HWND hwnd, const ControlInk& ink) {
    auto it = views_.find(hwnd);
    if (it == views_.end()) return;
    if (it->second->widget)
        qtShowInk(it->second->widget, ink);
    else
        it->second->ink = ink;
}

void QtControls::framePlaced(HWND frame) {
    for (auto& [hwnd, v] : views_)
        if (v->shown.frame == frame) place(*v);
}

void QtControls::modal(HWND dialog, bool on) {
    QWidget* d = frameWidget_(dialog);
    if (!d) return;
    const HWND owner = topLevelFrameOf(WinQueryWindow(dialog, QW_OWNER));
    QWidget* o = owner ? frameWidget_(owner) : nullptr;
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

} // namespace platform::pm
