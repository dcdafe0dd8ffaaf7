// The test driver: shows nothing, keeps what would be shown, records the
// messages sent and posted, and waits by moving virtual time forward.
#pragma once

#include "platform/clock.h"
#include "platform/pm/driver.h"
#include "platform/pm/ink.h"

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace platform::pm {

struct RecordedMessage {
    enum class Kind { Sent, Posted };
    Kind kind = Kind::Sent;
    HWND hwnd = 0;
    ULONG msg = 0;
    MPARAM mp1 = 0;
    MPARAM mp2 = 0;
};

// One thing a presentation space drew during a paint, in its window's
// coordinates (origin bottom left, y up).
struct DrawOp {
    enum class Kind { Fill, Line, Text, Bitmap, Pattern };
    Kind kind = Kind::Fill;
    HWND hwnd = 0;       // the window whose presentation space drew
    RECTL rect;          // Fill, Pattern: [xLeft, xRight) x [yBottom, yTop)
    POINTL from, to;     // Line: both ends, included; Text: from = start of the baseline;
                         // Bitmap: from = its lower left corner
    std::string text;    // Text
    FontRequest font;    // Text
    ULONG rgb = 0;       // 0xRRGGBB, whatever the colour mode named it by; Pattern: set bits
    LONG mix = 0;        // kMixOverpaint or kMixInvert
    SharedBitmap bitmap; // Bitmap
    AreaPattern pattern; // Pattern
    ULONG back = 0;      // Pattern: the colour of its clear bits
    LONG rop = 0;        // Pattern: kRopPatternCopy or kRopPatternOr
};

struct ShownFrame {
    FrameDescription description;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    bool visible = false;
    bool activated = false;
    bool destroyed = false;
    bool minimized = false; // by the program or from the desktop
    int restores = 0;       // the program brought it back from minimised
    bool flashing = false;  // wants the user's attention
    HWND owner = 0;         // the frame it belongs to on the desktop
    int invalidations = 0;
    int raises = 0;
    int paints = 0;
    // What each window of the frame drew at its last paint, in order.
    std::vector<DrawOp> drawn;
    FrameState state = FrameState::Normal;
    // Its menu bar (0: none) and where it lies, frame coordinates.
    HWND menuBar = 0;
    RECTL menuBarRect;
    int menuBarChanges = 0; // menuBarChanged calls
    int menuBarCloses = 0;  // menuBarClosed calls
    // WinScrollWindow's moves of the frame's pixels, in order.
    struct Scroll {
        HWND window = 0;
        RECTL area; // frame coordinates
        LONG dx = 0, dy = 0;
    };
    std::vector<Scroll> scrolls;
    int updates = 0;      // WinUpdateWindow calls
    FrameKeeping keeping; // as the program last asked
    // The tool tips of its windows, frame coordinates.
    std::map<HWND, std::vector<ToolTipArea>> toolTips;
};

// What a control shows, as the window system last described it, with a
// list box's items as the item entries left them.
struct ShownControl {
    ControlDescription description;
    std::vector<std::string> items;
    int changes = 0; // descriptions after the first, each one a change
    bool destroyed = false;
};

// Fonts are measured from a fixed table so that layout tests assert exact
// pixels. For a font of p points (System VIO cells mapped as font_names.h says):
//
//   line height (ascent + descent)   p * 3 / 2        8 -> 12, 10 -> 15, 12 -> 18, 18 -> 27
//   descent                          p / 4            8 -> 2,  10 -> 2,  12 -> 3,  18 -> 4
//   average width                    p / 2 (Mono: p * 3 / 5), + 1 when bold
//                                                     8 -> 4,  10 -> 5,  12 -> 6,  18 bold -> 10
//   text width                       bytes * average width
//   em height p * 4 / 3; em increment, max increment = average width;
//   x height = ascent / 2; no external leading; fixed pitch for Mono only.
//   (integer division throughout)
//
// Fixed pitch: the Mono kind (Courier, System VIO, System Monospaced);
// Helv, Tms Rmn and the other faces are proportional.
//
// Frame controls: a menu bar 20 pixels high, scroll bars 16 pixels wide
// (kFrameMetrics). The work area is the whole screen unless a test sets one.
//
// System colours: SYSCLR_WINDOW 0xFFFFFF, SYSCLR_OUTPUTTEXT 0x000000,
// SYSCLR_ACTIVETITLE 0x000080, SYSCLR_ACTIVETITLETEXT 0xFFFFFF,
// SYSCLR_INACTIVEBORDER 0x808080; any other 0.
//
// A frame is painted when a WM_PAINT for one of its windows is dispatched
// from the queue, when a test calls paintFrame, and, once a test asks for
// it with repaintLikeAScreen, at the next look at the queue after it was
// shown or changed size (as Qt does by itself). Presentation spaces draw
// only then, and what they draw is kept per frame (drawing()); a window's
// paint replaces what it drew before, even when it painted only part of
// itself. WinScrollWindow's moves are kept in order (ShownFrame::scrolls).
class NullDriver : public Driver {
  public:
    // Waiting moves `clock` forward to the deadline; without a clock nothing
    // can arrive while the queue is empty.
    explicit NullDriver(platform::VirtualClock* clock, ScreenSize screen = {1024, 768})
        : clock_(clock), screen_(screen) {}

    static constexpr FrameMetrics kFrameMetrics{20, 16, 16};

    void frameCreated(const FrameDescription& frame) override;
    void frameDestroyed(HWND frame) override;
    void frameGeometryChanged(HWND frame, LONG x, LONG y, LONG cx, LONG cy) override;
    void frameVisibilityChanged(HWND frame, bool visible, bool activate) override;
    void frameTitleChanged(HWND frame, const std::string& title) override;
    bool invalidate(HWND frame) override;
    ScreenSize screenSize() override { return screen_; }
    void frameRaised(HWND frame) override { ++frames_[frame].raises; }
    void frameFlashed(HWND frame, bool on) override { frames_[frame].flashing = on; }
    void frameOwnerChanged(HWND frame, HWND ownerFrame) override {
        frames_[frame].owner = ownerFrame;
    }
    // The user minimises a frame from the desktop (or brings it back).
    void minimizeFromDesktop(HWND frame, bool minimized = true);
    bool frameFullyCovered(HWND frame) override { return covered_.count(frame) != 0; }
    // Tests say which frames other windows cover.
    void setFullyCovered(HWND frame, bool covered) {
        if (covered)
            covered_.insert(frame);
        else
            covered_.erase(frame);
    }
    // Delivers the paints the screen owes (see exposed_).
    void pollEvents() override;
    bool waitForEvents(std::optional<std::uint64_t> deadlineMs) override;
    ULONG runMessageBox(const MessageBoxRequest& request,
                        const std::function<void()>& runQueueOnce) override;
    FontMeasures fontMeasures(const FontRequest& font) override;
    LONG textWidth(const FontRequest& font, std::string_view text) override;
    ULONG systemColor(LONG sysclr) override;
    PaintSurface* paintSurface(HWND frame) override;
    void paintFromQueue(HWND frame, HWND window, const std::function<void()>& send) override;
    void messageSent(const QMSG& m) override;
    void messagePosted(const QMSG& m) override;

    void frameActivated(HWND frame) override;
    void frameDeactivated(HWND frame) override;
    void popupMenuShown(const PopupMenuRequest& request) override;
    void popupMenuChanged(HWND menu) override;
    void popupMenuClosed() override;
    void trackStarted(const TrackRequest& request) override;
    void trackEnded() override;
    void controlCreated(const ControlDescription& control) override;
    void controlChanged(const ControlDescription& control) override;
    void controlDestroyed(HWND control) override;
    void listItemInserted(HWND list, LONG index, const std::string& text) override;
    void listItemDeleted(HWND list, LONG index) override;
    void listCleared(HWND list) override;
    void controlFocused(HWND control) override;
    void dialogModal(HWND dialog, bool on) override;
    void clipboardTextSet(const std::string& text) override;
    void clipboardEmptied() override;
    DesktopClipboard clipboardContents() override;
    std::optional<std::string> runFileDialog(const FileDialogRequest& request,
                                             const std::function<bool()>& runQueueOnce) override;
    void pointerShapeChanged(PointerShape shape) override;
    // No desktop here: the window system lists its own frames.
    std::optional<std::vector<DesktopTask>> desktopTasks() override { return std::nullopt; }
    bool activateDesktopTask(std::uint64_t) override { return false; }
    RECTL workArea() override;
    FrameMetrics frameMetrics() override { return kFrameMetrics; }
    void frameStateChanged(HWND frame, FrameState state, bool activate) override;
    void menuBarSet(HWND frame, HWND menu, const RECTL& rect) override;
    void menuBarChanged(HWND frame, HWND menu) override;
    void menuBarClosed(HWND frame) override;
    void windowScrolled(HWND frame, HWND window, const RECTL& area, LONG dx, LONG dy) override;
    void updateNow(HWND frame) override;
    // The desktop's work area from now on (y up); none: the whole screen.
    void setWorkArea(std::optional<RECTL> area) { workArea_ = area; }
    // One monitor, the screen with the work area, unless a test sets others.
    std::vector<Monitor> monitors() override;
    void setMonitors(std::vector<Monitor> monitors) { monitors_ = std::move(monitors); }
    void frameKeepingChanged(HWND frame, const FrameKeeping& keeping) override {
        frames_[frame].keeping = keeping;
    }
    void toolTipsChanged(HWND frame, HWND window, const std::vector<ToolTipArea>& tips) override;
    // The tip the desktop shows while the pointer rests at a point of a
    // frame, or none.
    std::optional<std::string> toolTipAt(HWND frame, POINTL inFrame) const;
    void programIconSet(const IconImage& icon) override { programIcon_ = icon; }
    const std::optional<IconImage>& programIcon() const { return programIcon_; }
    void controlInkChanged(HWND control, const ControlInk& ink) override;
    void paletteOpened(DesktopPalette palette) override { palettes_.push_back(palette); }

    // ---- Desktop objects, ink and drops.

    // The palettes the program opened, in order.
    const std::vector<DesktopPalette>& openedPalettes() const { return palettes_; }
    // The ink a control shows now, and how often it changed.
    struct ShownInk {
        std::vector<ControlInk::Step> steps;
        int changes = 0;
    };
    const ShownInk* ink(HWND control) const;
    // Drops `item` at (x, y) of `hwnd` (its coordinates, y up) as the Qt
    // driver does: answers whether it was taken; it takes effect when the
    // queue runs.
    bool drop(HWND hwnd, LONG x, LONG y, const DroppedItem& item);

    // ---- Acting like the user: the same entry points the Qt driver feeds.

    // In a frame's menu bar: opens the submenus on the way down to submenu
    // item `id`, or chooses item `id` (opening the way there first), or
    // leaves the bar. False when there is no such item, or it cannot be
    // chosen.
    bool openMenuBarSubmenu(HWND frame, USHORT id);
    bool chooseMenuBarItem(HWND frame, USHORT id);
    void leaveMenuBar(HWND frame);
    // The desktop closes a frame (its title bar's button), or minimizes,
    // maximizes or restores it.
    void closeFromDesktop(HWND frame) { driverFrameCloseRequested(frame); }
    void setStateFromDesktop(HWND frame, FrameState state) { driverFrameState(frame, state); }
    // The user on a scroll bar (the position counts for the thumb's commands).
    void scrollBarAction(HWND bar, USHORT command, SHORT position = 0) {
        driverScrollBarAction(bar, command, position);
    }

    // A button pressed and released at (x, y) of `hwnd` (its coordinates,
    // y up); a double click is press, release, press (DBLCLK), release.
    // `kc`: KC_SHIFT, KC_CTRL, KC_ALT held.
    void pressButton(HWND hwnd, LONG x, LONG y, int button = 1, USHORT kc = 0);
    void releaseButton(HWND hwnd, LONG x, LONG y, int button = 1, USHORT kc = 0);
    void click(HWND hwnd, LONG x, LONG y, int button = 1, USHORT kc = 0);
    void doubleClick(HWND hwnd, LONG x, LONG y, int button = 1, USHORT kc = 0);

    // Keys: a character key ('a', 'S', '\r' is Enter, '\x1b' Esc) or a
    // virtual key, with modifiers; they get a scan code as real keys do.
    static KeyEvent characterKey(char ch, bool ctrl = false, bool alt = false);
    static KeyEvent virtualKey(USHORT vkey, bool shift = false, bool ctrl = false,
                               bool alt = false);
    void pressKey(KeyEvent key);
    void releaseKey(KeyEvent key);
    void typeKey(const KeyEvent& key); // press, then release

    // The desktop activates one of our frames (NULLHANDLE: another
    // program's window takes the activation).
    void activateFromDesktop(HWND frame);
    // How often the program asked to activate / deactivate a frame.
    int activations(HWND frame) const;
    int deactivations(HWND frame) const;

    // The popup menu shown now, if any.
    struct ShownPopup {
        PopupMenuRequest request;
        std::vector<HWND> openSubmenus; // outermost first
        int changes = 0;                // popupMenuChanged calls while open
    };
    std::optional<ShownPopup> popup() const;
    // Opens the submenus on the way to item `id` (closing others), as the
    // pointer does, then chooses it. False when the item cannot be chosen
    // (no popup, no such item, disabled, a static hint, a submenu).
    bool chooseMenuItem(USHORT id);
    // Opens submenu item `id` (and those on the way); false when none.
    bool openSubmenu(USHORT id);
    // F1 on item `id` while the menu is open.
    void pressHelpOnMenuItem(USHORT id);
    // The menu is dismissed (Esc until nothing is left, a click elsewhere):
    // WM_MENUEND for each open submenu, innermost first, then the popup.
    // (On Qt one Esc closes one level; each level's WM_MENUEND is the same.)
    void closeMenu();

    // WinTrackRect answered from a script: each step is taken when the loop
    // waits, so timers due meanwhile still run between steps.
    struct TrackStep {
        enum class Kind { Pointer, Key, Release, Wait };
        Kind kind = Kind::Pointer;
        LONG dx = 0, dy = 0; // Pointer: from where the track started, y up
        USHORT vkey = 0;     // Key: VK_LEFT ... VK_NEWLINE, VK_ESC
        std::uint64_t ms = 0;
        static TrackStep pointer(LONG dx, LONG dy) { return {Kind::Pointer, dx, dy, 0, 0}; }
        static TrackStep key(USHORT vkey) { return {Kind::Key, 0, 0, vkey, 0}; }
        static TrackStep release() { return {Kind::Release, 0, 0, 0, 0}; }
        static TrackStep wait(std::uint64_t ms) { return {Kind::Wait, 0, 0, 0, ms}; }
    };
    // The steps for the next WinTrackRect. A track with no script left, or
    // whose script ends before the track does, is cancelled and counted.
    // The track of a press follows it: after pressButton the script runs
    // (release() ends it); after click() the button is up again before the
    // press is handled, so that track ends at once where it began, as a
    // click, and takes no script. A track started otherwise (a sent
    // WM_BUTTON1DOWN) runs from the keyboard: Enter ends it.
    void scriptTrack(std::vector<TrackStep> steps);
    // The pointer has moved on by (dx, dy) when the next track starts, as
    // on a busy desktop where the press is handled late; steps stay
    // relative to the press.
    void pointerAheadAtTrackStart(LONG dx, LONG dy) { pointerAhead_ = POINTL{dx, dy}; }
    const std::vector<TrackRequest>& tracks() const { return tracks_; }
    // Tracks nobody answered since the last call (the harness expects none).
    int takeUnansweredTracks() { return std::exchange(unansweredTracks_, 0); }

    // Controls, also destroyed ones, by window; null for a window that never
    // was one.
    const std::map<HWND, ShownControl>& controls() const { return controls_; }
    const ShownControl* control(HWND hwnd) const;
    // The control the views would give the keys to (NULLHANDLE: none, or it went).
    HWND focusedControl() const { return focusedControl_; }
    // Dialogs running modally now, whose owners take no input.
    const std::set<HWND>& modalDialogs() const { return modal_; }

    // The desktop's clipboard: the text on it now (nothing: empty), how
    // often the window system handed it over, and another program putting
    // something there (text, or nothing for data that is not text).
    const std::optional<std::string>& desktopClipboard() const { return desktopClipboard_; }
    int clipboardHandovers() const { return clipboardHandovers_; }
    void setClipboardFromElsewhere(std::optional<std::string> text) {
        desktopClipboard_ = std::move(text);
        clipboardOurs_ = false;
    }

    // File dialogs that appeared with no responder to answer them (they
    // answer "cancelled").
    const std::vector<FileDialogRequest>& unansweredFileDialogs() const {
        return unansweredFileDialogs_;
    }

    // The pointer shown now, and each change the window system told.
    PointerShape pointer() const { return pointer_; }
    const std::vector<PointerShape>& pointerChanges() const { return pointerChanges_; }

    const std::map<HWND, ShownFrame>& frames() const { return frames_; }
    const std::vector<RecordedMessage>& messages() const { return messages_; }
    void clearMessages() { messages_.clear(); }
    // Boxes that appeared with no responder to answer them.
    const std::vector<MessageBoxRequest>& unansweredBoxes() const { return unanswered_; }
    void setScreenSize(ScreenSize screen) { screen_ = screen; }

    // The screen shows the frame again: every window painted on its canvas
    // (the client, a text that paints itself) gets WM_PAINT for all of
    // itself and draws.
    void paintFrame(HWND frame);
    // From now on a frame shown or resized is painted at the next look at
    // the queue, before what is queued (off by default: message sequences
    // of tests that do not paint stay as they are).
    void repaintLikeAScreen(bool on) { repaintLikeAScreen_ = on; }
    // What the frame's windows drew at their last paints, all or by kind.
    const std::vector<DrawOp>& drawing(HWND frame) const;
    std::vector<DrawOp> drawnTexts(HWND frame) const {
        return drawnOfKind(frame, DrawOp::Kind::Text);
    }
    std::vector<DrawOp> drawnFills(HWND frame) const {
        return drawnOfKind(frame, DrawOp::Kind::Fill);
    }
    std::vector<DrawOp> drawnLines(HWND frame) const {
        return drawnOfKind(frame, DrawOp::Kind::Line);
    }

  private:
    class Recorder final : public PaintSurface {
      public:
        explicit Recorder(NullDriver& driver) : driver_(driver) {}
        void fillRect(const PaintTarget& target, const RECTL& rect, ULONG rgb, LONG mix) override;
        void drawLine(const PaintTarget& target, POINTL from, POINTL to, ULONG rgb,
                      LONG mix) override;
        void drawText(const PaintTarget& target, const FontRequest& font, POINTL baseline,
                      std::string_view text, ULONG rgb, LONG mix) override;
        void drawBitmap(const PaintTarget& target, const SharedBitmap& bitmap, POINTL at) override;
        void fillPattern(const PaintTarget& target, const RECTL& rect, const AreaPattern& pattern,
                         ULONG fore, ULONG back, LONG rop) override;

      private:
        NullDriver& driver_;
    };

    std::vector<DrawOp> drawnOfKind(HWND frame, DrawOp::Kind kind) const;
    void record(DrawOp op);
    void paintInside(HWND frame, HWND window, const std::function<void()>& send);

    Recorder recorder_{*this};
    HWND painting_ = 0;
    platform::VirtualClock* clock_;
    ScreenSize screen_;
    std::map<HWND, ShownFrame> frames_;
    std::map<HWND, ShownControl> controls_;
    HWND focusedControl_ = 0;
    std::set<HWND> modal_;
    std::vector<DesktopPalette> palettes_;
    std::map<HWND, ShownInk> inks_;
    std::vector<RecordedMessage> messages_;
    std::vector<MessageBoxRequest> unanswered_;
    std::vector<FileDialogRequest> unansweredFileDialogs_;
    std::optional<std::string> desktopClipboard_;
    bool clipboardOurs_ = false;
    int clipboardHandovers_ = 0;
    PointerShape pointer_ = PointerShape::Arrow;
    std::vector<PointerShape> pointerChanges_;
    std::set<HWND> covered_;
    std::map<HWND, int> activations_, deactivations_;
    std::optional<ShownPopup> popup_;
    std::deque<std::vector<TrackStep>> trackScripts_;
    std::optional<std::deque<TrackStep>> trackSteps_; // the running track's
    POINTL trackAnchor_;
    POINTL pointerAhead_{0, 0};
    std::vector<TrackRequest> tracks_;
    int unansweredTracks_ = 0;
    POINTL lastPointer_; // on the screen, y up
    bool takeTrackStep();
    POINTL screenPointOf(HWND hwnd, LONG x, LONG y, HWND* frame, POINTL* inFrame) const;
    // Frames shown or resized since the last look at the queue: Qt repaints
    // those by itself, so this driver does too.
    std::set<HWND> exposed_;
    bool repaintLikeAScreen_ = false;
    std::optional<RECTL> workArea_;
    std::vector<Monitor> monitors_;
    std::optional<IconImage> programIcon_;
};

} // namespace platform::pm
