/*
 * Stands in for a screen: what the program shows is kept in records by window handle, and the
 * user's part is played by methods that call the same driver* entry points a real driver reports
 * to. Frame, control and menu notices update those records, which outlive the windows they
 * describe. Painting runs through paintInside, which names the frame being painted so that the
 * recorder can add each drawing step to it. Tracks take scripts queued beforehand, and
 * waitForEvents plays them a step at a time or moves the clock instead of sleeping. Questions to
 * the user, such as message boxes, are noted and fail at once.
 */
#include "platform/pm/null_driver.h"

#include "platform/pm/core_state.h"
#include "platform/pm/menu.h"

#include <algorithm>
#include <cstdio>

namespace platform::pm {

void NullDriver::frameCreated(const FrameDescription& frame) {
    frames_[frame.hwnd].description = frame;
}

// The record stays, marked destroyed, so its drawing and counts can still be read. The frame
// leaves exposed_ so that pollEvents does not paint a window that is gone.
void NullDriver::frameDestroyed(HWND frame) {
    exposed_.erase(frame);
    ShownFrame& f = frames_[frame];
    f.destroyed = true;
    f.visible = false;
}

void NullDriver::frameGeometryChanged(HWND frame, LONG x, LONG y, LONG cx, LONG cy) {
    ShownFrame& f = frames_[frame];
    // Compared before the new size is stored below. A mere move exposes nothing; a change of size
    // does.
    if (repaintLikeAScreen_ && (f.cx != cx || f.cy != cy)) exposed_.insert(frame);
    f.x = x;
    f.y = y;
    f.cx = cx;
    f.cy = cy;
}

void NullDriver::frameVisibilityChanged(HWND frame, bool visible, bool activate) {
    ShownFrame& f = frames_[frame];
    // Needs the old f.visible, so it comes before the assignment: showing a frame that is already
    // visible does not expose it again.
    if (repaintLikeAScreen_ && visible && !f.visible) exposed_.insert(frame);
    f.visible = visible;
    // A call without activate leaves the flag as it was, so it tells whether the frame was
    // activated at some time, not whether it is active now.
    if (activate) f.activated = true;
}

// The user's side of minimizing: the record changes first, then the core is told. A
// frameStateChanged that follows for the same return finds minimized already false and so does not
// count it as a restore by the program. Coming back gives Normal, whatever the state was before.
void NullDriver::minimizeFromDesktop(HWND frame, bool minimized) {
    ShownFrame& f = frames_[frame];
    f.minimized = minimized;
    f.state = minimized ? FrameState::Minimized : FrameState::Normal;
    driverFrameState(frame, f.state);
}

void NullDriver::frameTitleChanged(HWND frame, const std::string& title) {
    frames_[frame].description.title = title;
}

// Counts the request and nothing more: the frame is not put into exposed_, so this alone makes
// pollEvents paint nothing.
bool NullDriver::invalidate(HWND frame) {
    ++frames_[frame].invalidations;
    return true;
}

// A running track goes first, then time: with the clock at 1000 and a deadline of 1250 the clock
// is moved on by 250 and the answer is true. A deadline already past answers true without moving
// the clock. Without a clock or a deadline nothing could ever arrive, which false reports.
bool NullDriver::waitForEvents(std::optional<std::uint64_t> deadlineMs) {
    if (takeTrackStep()) return true;
    if (!clock_ || !deadlineMs) return false;
    const std::uint64_t now = clock_->millisecondsSinceBoot();
    if (*deadlineMs > now) clock_->advance(*deadlineMs - now);
    return true;
}

// WinMessageBox comes here when no responder is set and the session is not ending. The callback
// that would run the message queue is left alone, so the call returns at once instead of waiting
// for an answer nobody gives.
ULONG NullDriver::runMessageBox(const MessageBoxRequest& request, const std::function<void()>&) {
    std::fprintf(stderr, "message box nobody answers: \"%s\": \"%s\"\n", request.title.c_str(),
                 request.text.c_str());
    unanswered_.push_back(request);
    return MBID_ERROR;
}

// Like the message box, returns at once without calling the callback; nullopt means no file was
// chosen.
std::optional<std::string> NullDriver::runFileDialog(const FileDialogRequest& request,
                                                     const std::function<bool()>&) {
    std::fprintf(stderr, "file dialog nobody answers (%s)\n", request.saveAs ? "save as" : "open");
    unansweredFileDialogs_.push_back(request);
    return std::nullopt;
}

void NullDriver::clipboardTextSet(const std::string& text) {
    desktopClipboard_ = text;
    clipboardOurs_ = true;
    // Counts emptying as well as setting, so setting a text and then emptying the clipboard makes
    // two.
    ++clipboardHandovers_;
}

void NullDriver::clipboardEmptied() {
    desktopClipboard_.reset();
    clipboardOurs_ = false;
    ++clipboardHandovers_;
}

// While the program's own text is on the clipboard the answer carries just the ownership flag, not
// the text. After clipboardEmptied it is neither owned nor filled.
DesktopClipboard NullDriver::clipboardContents() {
    if (clipboardOurs_) return DesktopClipboard{true, std::nullopt};
    return DesktopClipboard{false, desktopClipboard_};
}

void NullDriver::pointerShapeChanged(PointerShape shape) {
    pointer_ = shape;
    // Appended even when the shape is the same as before, so the list shows every call and not
    // just real changes.
    pointerChanges_.push_back(shape);
}

void NullDriver::messageSent(const QMSG& m) {
    messages_.push_back({RecordedMessage::Kind::Sent, m.hwnd, m.msg, m.mp1, m.mp2});
}

void NullDriver::messagePosted(const QMSG& m) {
    messages_.push_back({RecordedMessage::Kind::Posted, m.hwnd, m.msg, m.mp1, m.mp2});
}

} // namespace platform::pm

// ---------------------------------------------------------------------------
// Controls

namespace platform::pm {

// A whole new record replaces one left under the same handle, so a reused handle starts without
// the old items, change count or destroyed mark.
void NullDriver::controlCreated(const ControlDescription& control) {
    controls_[control.hwnd] = ShownControl{control, {}, 0, false};
}

// Replaces the description but keeps the list items, which arrive by their own calls.
void NullDriver::controlChanged(const ControlDescription& control) {
    ShownControl& c = controls_[control.hwnd];
    c.description = control;
    ++c.changes;
}

// The record remains readable through control(); the focus is given up here so that it never names
// a control known to be destroyed.
void NullDriver::controlDestroyed(HWND control) {
    controls_[control].destroyed = true;
    if (focusedControl_ == control) focusedControl_ = 0;
}

void NullDriver::listItemInserted(HWND list, LONG index, const std::string& text) {
    auto& items = controls_[list].items;
    // An index out of range is moved to the nearest end: with three items, 9 appends at position 3
    // and -1 inserts at 0. Deleting, by contrast, ignores such an index.
    index = std::clamp<LONG>(index, 0, static_cast<LONG>(items.size()));
    items.insert(items.begin() + index, text);
}

void NullDriver::listItemDeleted(HWND list, LONG index) {
    auto& items = controls_[list].items;
    if (index >= 0 && index < static_cast<LONG>(items.size())) items.erase(items.begin() + index);
}

void NullDriver::listCleared(HWND list) {
    controls_[list].items.clear();
}

void NullDriver::controlFocused(HWND control) {
    focusedControl_ = control;
}

// Not a nesting count: a dialog switched on twice is off after a single off.
void NullDriver::dialogModal(HWND dialog, bool on) {
    if (on)
        modal_.insert(dialog);
    else
        modal_.erase(dialog);
}

// Null means the handle was never recorded; a destroyed control is still answered. The lookup uses
// find because operator[] would create a record for any handle asked about.
const ShownControl* NullDriver::control(HWND hwnd) const {
    auto it = controls_.find(hwnd);
    return it == controls_.end() ? nullptr : &it->second;
}

} // namespace platform::pm

// ---------------------------------------------------------------------------
// Fonts, colours and painting

namespace platform::pm {

// Sizes come from whole-number arithmetic on the point size alone, so layouts do not depend on
// installed fonts. At 10 points the descent is 2, the ascent 15 - 2 = 13 and the em height 13; a
// character is 5 wide, 6 in the Mono kind, and one more when bold. The width is kept at 1 or more,
// as 1 / 2 would round to 0 at one point.
FontMeasures NullDriver::fontMeasures(const FontRequest& font) {
    const LONG p = font.pointSize;
    FontMeasures m;
    m.descent = p / 4;
    m.ascent = p * 3 / 2 - m.descent;
    m.averageWidth =
        std::max<LONG>(1, (font.kind == FontKind::Mono ? p * 3 / 5 : p / 2) + (font.bold ? 1 : 0));
    m.maxCharIncrement = m.averageWidth;
    m.emHeight = p * 4 / 3;
    m.emIncrement = m.averageWidth;
    m.xHeight = m.ascent / 2;
    m.externalLeading = 0;
    m.fixedPitch = font.kind == FontKind::Mono;
    return m;
}

// Counts bytes, not characters: five bytes at 10 points in a plain proportional font are 25 wide,
// and a character stored in two bytes counts twice.
LONG NullDriver::textWidth(const FontRequest& font, std::string_view text) {
    return static_cast<LONG>(text.size()) * fontMeasures(font).averageWidth;
}

// Colours not listed come out black, the same value as the output text.
ULONG NullDriver::systemColor(LONG sysclr) {
    switch (sysclr) {
    case -20: return 0xFFFFFF; // SYSCLR_WINDOW
    case -27: return 0x000000; // SYSCLR_OUTPUTTEXT
    case -23: return 0x000080; // SYSCLR_ACTIVETITLE
    case -28: return 0xFFFFFF; // SYSCLR_ACTIVETITLETEXT
    case -14: return 0x808080; // SYSCLR_INACTIVEBORDER
    default: return 0;
    }
}

// Gives a surface just while this frame is being painted; at other times callers get null. The
// test for 0 matters because painting_ is 0 between paints and would otherwise match a frame of 0.
PaintSurface* NullDriver::paintSurface(HWND frame) {
    return frame != 0 && frame == painting_ ? &recorder_ : nullptr;
}

// Runs `send` with the recorder aimed at this frame. The old steps of the window go first, or
// those of the whole frame when window is 0, so `drawn` holds the latest paint of each window
// rather than a history.
void NullDriver::paintInside(HWND frame, HWND window, const std::function<void()>& send) {
    ShownFrame& f = frames_[frame];
    ++f.paints;
    // A window's paint replaces what it showed before.
    std::erase_if(f.drawn, [window](const DrawOp& op) { return window == 0 || op.hwnd == window; });
    // Kept and put back because a paint may start another inside it; the outer frame then goes on
    // recording into its own list.
    const HWND outer = painting_;
    painting_ = frame;
    send();
    painting_ = outer;
}

void NullDriver::paintFromQueue(HWND frame, HWND window, const std::function<void()>& send) {
    paintInside(frame, window, send);
}

// Takes each frame out of the set before painting it, so an exposure that arises during the paint
// is kept for another turn. A frame hidden meanwhile is dropped without painting; being shown
// exposes it anew.
void NullDriver::pollEvents() {
    while (!exposed_.empty()) {
        const HWND frame = *exposed_.begin();
        exposed_.erase(exposed_.begin());
        if (frames_[frame].visible) paintFrame(frame);
    }
}

// The screen shows the whole frame again: every window on its canvas paints all of itself.
void NullDriver::paintFrame(HWND frame) {
    // The list is taken once, before any window procedure runs, and used for both marking and
    // painting.
    const std::vector<HWND> windows = canvasWindowsOf(frame);
    for (HWND w : windows)
        markInvalid(w, nullptr);
    takeInvalid(frame);
    // Window 0 clears the frame's whole drawing. WM_PAINT is sent, not posted, so that it is
    // handled while the recorder is aimed at the frame; WinIsWindow is asked just before each, as
    // an earlier paint may have destroyed a later window.
    paintInside(frame, 0, [&windows] {
        for (HWND w : windows)
            if (WinIsWindow(0, w)) WinSendMsg(w, WM_PAINT, 0, 0);
    });
}

// A frame never seen gives a shared empty list, so the returned reference stays valid and asking
// adds no record.
const std::vector<DrawOp>& NullDriver::drawing(HWND frame) const {
    static const std::vector<DrawOp> none;
    auto it = frames_.find(frame);
    return it == frames_.end() ? none : it->second.drawn;
}

std::vector<DrawOp> NullDriver::drawnOfKind(HWND frame, DrawOp::Kind kind) const {
    std::vector<DrawOp> ops;
    for (const DrawOp& op : drawing(frame))
        if (op.kind == kind) ops.push_back(op);
    return ops;
}

// Outside a paint the step is dropped. It goes to the frame being painted, while op.hwnd keeps the
// window that drew it, which paintInside needs to replace that window's steps alone.
void NullDriver::record(DrawOp op) {
    if (painting_) frames_[painting_].drawn.push_back(std::move(op));
}

void NullDriver::Recorder::fillRect(const PaintTarget& target, const RECTL& rect, ULONG rgb,
                                    LONG mix) {
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.hwnd = target.window;
    op.rect = rect;
    op.rgb = rgb;
    op.mix = mix;
    driver_.record(std::move(op));
}

void NullDriver::Recorder::drawLine(const PaintTarget& target, POINTL from, POINTL to, ULONG rgb,
                                    LONG mix) {
    DrawOp op;
    op.kind = DrawOp::Kind::Line;
    op.hwnd = target.window;
    op.from = from;
    op.to = to;
    op.rgb = rgb;
    op.mix = mix;
    driver_.record(std::move(op));
}

void NullDriver::Recorder::drawText(const PaintTarget& target, const FontRequest& font,
                                    POINTL baseline, std::string_view text, ULONG rgb, LONG mix) {
    DrawOp op;
    op.kind = DrawOp::Kind::Text;
    op.hwnd = target.window;
    op.from = baseline;
    // Copied, because the view may point at memory that is gone when the drawing is read later.
    op.text = std::string(text);
    op.font = font;
    op.rgb = rgb;
    op.mix = mix;
    driver_.record(std::move(op));
}

void NullDriver::Recorder::drawBitmap(const PaintTarget& target, const SharedBitmap& bitmap,
                                      POINTL at) {
    DrawOp op;
    op.kind = DrawOp::Kind::Bitmap;
    op.hwnd = target.window;
    op.from = at;
    op.bitmap = bitmap;
    // The call carries no mix of its own, so the step is recorded as painting over what lies
    // below.
    op.mix = kMixOverpaint;
    driver_.record(std::move(op));
}

void NullDriver::Recorder::fillPattern(const PaintTarget& target, const RECTL& rect,
                                       const AreaPattern& pattern, ULONG fore, ULONG back,
                                       LONG rop) {
    DrawOp op;
    op.kind = DrawOp::Kind::Pattern;
    op.hwnd = target.window;
    op.rect = rect;
    op.pattern = pattern;
    op.rgb = fore;
    op.back = back;
    op.rop = rop;
    driver_.record(std::move(op));
}

// Copies the steps, so the record does not follow later changes of the ink until the next call.
// Wiped ink leaves a record with no steps, whereas ink() answers null for a control that was never
// reported.
void NullDriver::controlInkChanged(HWND control, const ControlInk& ink) {
    ShownInk& shown = inks_[control];
    shown.steps = ink.steps();
    ++shown.changes;
}

const NullDriver::ShownInk* NullDriver::ink(HWND control) const {
    auto it = inks_.find(control);
    return it == inks_.end() ? nullptr : &it->second;
}

// The point is given in hwnd's coordinates and handed on in those of the top window above it,
// which receives the drop. False when driverDrop answers false.
bool NullDriver::drop(HWND hwnd, LONG x, LONG y, const DroppedItem& item) {
    HWND frame = 0;
    POINTL inFrame;
    screenPointOf(hwnd, x, y, &frame, &inFrame);
    return frame && driverDrop(frame, inFrame, item);
}

} // namespace platform::pm

// ---------------------------------------------------------------------------
// Activation, popup menus, tracks, and the user's hands

namespace platform::pm {

void NullDriver::frameActivated(HWND frame) {
    ++activations_[frame];
    frames_[frame].activated = true;
}

void NullDriver::frameDeactivated(HWND frame) {
    ++deactivations_[frame];
}

int NullDriver::activations(HWND frame) const {
    auto it = activations_.find(frame);
    return it == activations_.end() ? 0 : it->second;
}

int NullDriver::deactivations(HWND frame) const {
    auto it = deactivations_.find(frame);
    return it == deactivations_.end() ? 0 : it->second;
}

// A frame of 0 stands for the user turning elsewhere: the active frame, if there is one, is
// reported as deactivated.
void NullDriver::activateFromDesktop(HWND frame) {
    if (frame) {
        driverFrameActivated(frame, true);
    } else if (const HWND active = WinQueryActiveWindow(HWND_DESKTOP)) {
        driverFrameActivated(active, false);
    }
}

void NullDriver::popupMenuShown(const PopupMenuRequest& request) {
    popup_ = ShownPopup{request, {}, 0};
}

// The open submenus are asked for at this moment and put into the copy; popup_ itself does not
// track them.
std::optional<NullDriver::ShownPopup> NullDriver::popup() const {
    std::optional<ShownPopup> shown = popup_;
    if (shown) shown->openSubmenus = openPopupSubmenus();
    return shown;
}

void NullDriver::popupMenuChanged(HWND) {
    if (popup_) ++popup_->changes;
}

void NullDriver::popupMenuClosed() {
    popup_.reset();
}

namespace {

// The submenus from the popup down to the menu that holds `menu` (itself
// included when it is a submenu), outermost first.
std::vector<HWND> submenuPath(HWND popup, HWND menu) {
    // Climbs from `menu` through its parents and puts each in front of the last: for B inside A
    // inside the popup the result is A, B. The popup itself gives an empty path.
    std::vector<HWND> path;
    for (HWND m = menu; m && m != popup && isMenuWindow(m); m = WinQueryWindow(m, QW_PARENT))
        path.insert(path.begin(), m);
    return path;
}

} // namespace

// Finds the item at any depth and opens each submenu on the way, as a user has to. The popup is
// checked before each one and at the end, because the program may close the menu in answer to an
// opening.
bool NullDriver::openSubmenu(USHORT id) {
    if (!popup_) return false;
    const HWND top = popup_->request.menu;
    MENUITEM mi;
    if (!WinSendMsg(top, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&mi)) || !mi.hwndSubMenu)
        return false;
    for (HWND m : submenuPath(top, mi.hwndSubMenu)) {
        if (!popup_) return false;
        driverMenuOpening(m);
    }
    return popup_.has_value();
}

bool NullDriver::chooseMenuItem(USHORT id) {
    if (!popup_) return false;
    const HWND top = popup_->request.menu;
    const HWND holder = menuHoldingItem(top, id);
    // Asked before anything opens, so a separator or a disabled item is refused without the
    // program hearing of any submenu.
    if (!holder || !menuChoiceFor(top, id)) return false;
    for (HWND m : submenuPath(top, holder)) {
        if (!popup_) return false;
        driverMenuOpening(m);
    }
    driverMenuChose(holder, id);
    return true;
}

void NullDriver::pressHelpOnMenuItem(USHORT id) {
    driverMenuHelp(id);
}

void NullDriver::closeMenu() {
    if (popup_) driverMenuDismissed();
}

// Each script serves one track, in the order the tracks start, so it has to be queued before the
// action that starts its track.
void NullDriver::scriptTrack(std::vector<TrackStep> steps) {
    trackScripts_.push_back(std::move(steps));
}

// Without a queued script the step list is empty but present, which makes the next takeTrackStep
// cancel the track; no list at all means that no track is running.
void NullDriver::trackStarted(const TrackRequest& request) {
    tracks_.push_back(request);
    trackSteps_.emplace();
    if (!trackScripts_.empty()) {
        trackSteps_->assign(trackScripts_.front().begin(), trackScripts_.front().end());
        trackScripts_.pop_front();
    }
    trackAnchor_ = lastPointer_;
    // Reports a pointer that had already moved on when the track began, once, without touching the
    // anchor. From (100, 50) with pointerAhead_ (3, 0) the first report is (103, 50), yet a script
    // step of 10 to the right leads to (110, 50).
    driverTrackPointer(POINTL{lastPointer_.x + pointerAhead_.x, lastPointer_.y + pointerAhead_.y});
    pointerAhead_ = POINTL{0, 0};
}

void NullDriver::trackEnded() {
    trackSteps_.reset();
}

// One step of the running track's script; false when there is none.
bool NullDriver::takeTrackStep() {
    if (!trackSteps_) return false;
    // Reached without a script, and also when a script runs out while the track still goes on.
    // Escape stands in for the user, so the track does not wait forever.
    if (trackSteps_->empty()) {
        std::fprintf(stderr, "a track nobody answers: cancelled\n");
        ++unansweredTracks_;
        driverTrackKey(VK_ESC);
        return true;
    }
    TrackStep& step = trackSteps_->front();
    switch (step.kind) {
    case TrackStep::Kind::Pointer:
        // Offsets count from the anchor, not from the previous step: 5 and then 8 end 8 away, not
        // 13.
        lastPointer_ = POINTL{trackAnchor_.x + step.dx, trackAnchor_.y + step.dy};
        driverTrackPointer(lastPointer_);
        break;
    case TrackStep::Kind::Key: driverTrackKey(step.vkey); break;
    case TrackStep::Kind::Release: driverTrackButtonReleased(); break;
    case TrackStep::Kind::Wait: {
        // Waits in pieces, so that every timer due meanwhile fires on time.
        const std::uint64_t now = clock_ ? clock_->millisecondsSinceBoot() : 0;
        // With the clock at 1000, a wait of 100 and a timer due at 1040, this round moves the
        // clock by 40 and leaves 60 for later rounds.
        std::uint64_t until = now + step.ms;
        if (auto due = nextTimerDue(); due && *due > now && *due < until) until = *due;
        // A timer already due holds the clock still until it has been taken; otherwise it would
        // fire later than its time.
        if (auto due = nextTimerDue(); due && *due <= now) until = now;
        if (clock_ && until > now) clock_->advance(until - now);
        step.ms -= std::min<std::uint64_t>(step.ms, until - now);
        // The step stays at the front with what is left of its wait, and the caller gets a turn to
        // run the timer.
        if (step.ms > 0) return true;
        break;
    }
    }
    trackSteps_->pop_front();
    return true;
}

// Answers the point on the screen and fills in the top window and the point within it. For a
// control at (120, 80) in a frame at (100, 50), the point (5, 5) is (125, 85) on the screen and
// (25, 35) in the frame.
POINTL NullDriver::screenPointOf(HWND hwnd, LONG x, LONG y, HWND* frame, POINTL* inFrame) const {
    const POINTL origin = screenOriginOf(hwnd);
    const POINTL onScreen{origin.x + x, origin.y + y};
    HWND top = hwnd;
    for (HWND p = WinQueryWindow(top, QW_PARENT); p && p != HWND_DESKTOP && p != HWND_OBJECT;
         p = WinQueryWindow(top, QW_PARENT))
        top = p;
    const POINTL topOrigin = screenOriginOf(top);
    *frame = top;
    *inFrame = POINTL{onScreen.x - topOrigin.x, onScreen.y - topOrigin.y};
    return onScreen;
}

void NullDriver::pressButton(HWND hwnd, LONG x, LONG y, int button, USHORT kc) {
    HWND frame = 0;
    POINTL inFrame;
    // Set before the press is reported, since a track started by that press takes lastPointer_ as
    // its anchor.
    lastPointer_ = screenPointOf(hwnd, x, y, &frame, &inFrame);
    driverMouseButton(frame, inFrame, button, MouseAction::Down, kc);
}

void NullDriver::releaseButton(HWND hwnd, LONG x, LONG y, int button, USHORT kc) {
    HWND frame = 0;
    POINTL inFrame;
    lastPointer_ = screenPointOf(hwnd, x, y, &frame, &inFrame);
    driverMouseButton(frame, inFrame, button, MouseAction::Up, kc);
}

void NullDriver::click(HWND hwnd, LONG x, LONG y, int button, USHORT kc) {
    pressButton(hwnd, x, y, button, kc);
    releaseButton(hwnd, x, y, button, kc);
}

// Sends down, up, double click, up, so that the first press arrives as an ordinary one. The
// position is worked out again after the first click, which may have moved the window.
void NullDriver::doubleClick(HWND hwnd, LONG x, LONG y, int button, USHORT kc) {
    click(hwnd, x, y, button, kc);
    HWND frame = 0;
    POINTL inFrame;
    lastPointer_ = screenPointOf(hwnd, x, y, &frame, &inFrame);
    driverMouseButton(frame, inFrame, button, MouseAction::DoubleClick, kc);
    driverMouseButton(frame, inFrame, button, MouseAction::Up, kc);
}

KeyEvent NullDriver::characterKey(char ch, bool ctrl, bool alt) {
    KeyEvent key;
    key.ch = static_cast<UCHAR>(ch);
    key.ctrl = ctrl;
    key.alt = alt;
    // Derived from capital letters A to Z alone; other characters that need Shift on a keyboard,
    // such as '!', come without it.
    key.shift = ch >= 'A' && ch <= 'Z';
    switch (ch) {
    case '\r': key.vkey = VK_NEWLINE; break;
    case '\x1b': key.vkey = VK_ESC; break;
    case ' ': key.vkey = VK_SPACE; break;
    case '\t': key.vkey = VK_TAB; break;
    case '\b': key.vkey = VK_BACKSPACE; break;
    default: break;
    }
    // Comes after the switch because the scan code is derived from the virtual key as well as the
    // character.
    key.scan = fallbackScanCode(key.vkey, key.ch);
    return key;
}

KeyEvent NullDriver::virtualKey(USHORT vkey, bool shift, bool ctrl, bool alt) {
    KeyEvent key;
    key.vkey = vkey;
    key.shift = shift;
    key.ctrl = ctrl;
    key.alt = alt;
    key.scan = fallbackScanCode(vkey, 0);
    return key;
}

// Works on its own copy of the event, so the caller can pass the same one to releaseKey and the
// release carries the same character and key.
void NullDriver::pressKey(KeyEvent key) {
    key.up = false;
    driverKey(key);
}

void NullDriver::releaseKey(KeyEvent key) {
    key.up = true;
    driverKey(key);
}

void NullDriver::typeKey(const KeyEvent& key) {
    pressKey(key);
    releaseKey(key);
}

} // namespace platform::pm

// ---------------------------------------------------------------------------
// Frames: states, menu bars, scrolled pixels

namespace platform::pm {

RECTL NullDriver::workArea() {
    return workArea_.value_or(RECTL{0, 0, screen_.cx, screen_.cy});
}

// Without a configured list there is one monitor covering the screen, with the current work area.
// The result is thus never empty, and desktopMonitors does not need its own substitute.
std::vector<Monitor> NullDriver::monitors() {
    if (!monitors_.empty()) return monitors_;
    return {Monitor{RECTL{0, 0, screen_.cx, screen_.cy}, workArea()}};
}

// The given list replaces the window's earlier tips, and an empty one removes its entry.
void NullDriver::toolTipsChanged(HWND frame, HWND window, const std::vector<ToolTipArea>& tips) {
    auto& shown = frames_[frame].toolTips;
    if (tips.empty())
        shown.erase(window);
    else
        shown[window] = tips;
}

// The left and bottom edges belong to an area, the right and top ones do not: from 10 to 20 the
// pixels 10 to 19 count, so areas side by side do not share one. The first area found wins.
std::optional<std::string> NullDriver::toolTipAt(HWND frame, POINTL inFrame) const {
    auto it = frames_.find(frame);
    if (it == frames_.end()) return std::nullopt;
    for (const auto& [window, tips] : it->second.toolTips)
        for (const ToolTipArea& t : tips)
            if (t.rect.xLeft <= inFrame.x && inFrame.x < t.rect.xRight &&
                t.rect.yBottom <= inFrame.y && inFrame.y < t.rect.yTop)
                return t.shown();
    return std::nullopt;
}

void NullDriver::frameStateChanged(HWND frame, FrameState state, bool activate) {
    ShownFrame& f = frames_[frame];
    f.state = state;
    // The minimized view of the same facts, and how often the program
    // brought a minimized frame back.
    const bool minimized = state == FrameState::Minimized;
    // Has to read the old f.minimized before the next line overwrites it.
    if (f.minimized && !minimized) ++f.restores;
    f.minimized = minimized;
    if (activate) f.activated = true;
}

void NullDriver::menuBarSet(HWND frame, HWND menu, const RECTL& rect) {
    ShownFrame& f = frames_[frame];
    f.menuBar = menu;
    f.menuBarRect = rect;
}

void NullDriver::menuBarChanged(HWND frame, HWND) {
    ++frames_[frame].menuBarChanges;
}

// Counts the closings the core asks for. driverMenuBarChose asks even when no submenu was open, so
// a choice made directly on the bar counts too.
void NullDriver::menuBarClosed(HWND frame) {
    ++frames_[frame].menuBarCloses;
}

// Notes the scroll without shifting the recorded drawing, whose steps keep their places until the
// window paints again.
void NullDriver::windowScrolled(HWND frame, HWND window, const RECTL& area, LONG dx, LONG dy) {
    frames_[frame].scrolls.push_back(ShownFrame::Scroll{window, area, dx, dy});
}

void NullDriver::updateNow(HWND frame) {
    ++frames_[frame].updates;
}

namespace {

// The submenus from the bar down to `menu` (itself included), outermost first.
std::vector<HWND> pathFromBar(HWND bar, HWND menu) {
    std::vector<HWND> path;
    for (HWND m = menu; m && m != bar && isMenuWindow(m); m = WinQueryWindow(m, QW_PARENT))
        path.insert(path.begin(), m);
    return path;
}

} // namespace

bool NullDriver::openMenuBarSubmenu(HWND frame, USHORT id) {
    const HWND bar = WinWindowFromID(frame, FID_MENU);
    MENUITEM mi;
    if (!bar || !WinSendMsg(bar, MM_QUERYITEM, MPFROM2SHORT(id, TRUE), MPFROMP(&mi)) ||
        !mi.hwndSubMenu)
        return false;
    // The order matters: driverMenuBarOpening closes whatever is not above the submenu being
    // opened, so going from the inside out would close the inner one again.
    for (HWND m : pathFromBar(bar, mi.hwndSubMenu))
        driverMenuBarOpening(m);
    return true;
}

// An item directly on the bar has an empty path, so nothing opens before the choice. The command
// is posted, so the frame gets it when the queue runs, not by the time this returns.
bool NullDriver::chooseMenuBarItem(HWND frame, USHORT id) {
    const HWND bar = WinWindowFromID(frame, FID_MENU);
    const HWND holder = bar ? menuHoldingItem(bar, id) : NULLHANDLE;
    if (!holder || !menuChoiceFor(bar, id)) return false;
    for (HWND m : pathFromBar(bar, holder))
        driverMenuBarOpening(m);
    driverMenuBarChose(holder, id);
    return true;
}

// The frame still gets WM_MENUEND for all that was open, but menuBarClosed is not called back, so
// menuBarCloses does not rise.
void NullDriver::leaveMenuBar(HWND frame) {
    driverMenuBarDismissed(frame);
}

} // namespace platform::pm
