// Standard frames on the Qt driver (offscreen): the menu bar as a QMenuBar
// that shows the items' check marks and enabling as they change, scroll bars
// as QScrollBars that follow their range and report the user, scrolling that
// moves the frame's pixels and paints only what it uncovered, a subclassed
// text static painted on the frame's canvas, the module's icon and
// minimized frames.
#include "platform/pm/dialog.h"
#include "platform/pm/gpi.h"
#include "platform/pm/menu.h"
#include "platform/pm/pm.h"
#include "platform/pm/qt_frames.h"
#include "platform/pm/qt_menu_bar.h"
#include "platform/pm/resources.h"
#include "platform/pm/scrollbar.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Menu and icon are both registered under this module and kId, the pair given to
// WinCreateStdWindow; TearDown drops them again by the module alone.
constexpr HMODULE kModule = 43;
constexpr ULONG kId = 100;
constexpr USHORT kOptions = 113, kAuto = 109, kExtrema = 106, kQuit = 30;

// Filled by clientProc in order of arrival. It is global because a window procedure is a plain
// function, so SetUp empties it both before the frame exists and after it has settled.
std::vector<QMSG> heard;
// Runs between WinBeginPaint and WinEndPaint, so the presentation space it gets is good only for
// that call. While it is empty, a paint is still recorded but draws nothing.
std::function<void(HWND, HPS, const RECTL&)> onPaint;
// One update rectangle for each WM_PAINT the client gets, which lets a test tell a partial repaint
// from a full one.
std::vector<RECTL> paintedAreas;

MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL area;
        HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &area);
        paintedAreas.push_back(area);
        if (onPaint) onPaint(hwnd, hps, area);
        WinEndPaint(hps);
        return 0;
    }
    // Recording does not consume the message: it still goes on to the default procedure. The
    // client never answers a scroll message with a new position, and the scroll bar test relies on
    // that.
    if (msg == WM_INITMENU || msg == WM_COMMAND || msg == WM_VSCROLL || msg == WM_HSCROLL)
        heard.push_back(QMSG{hwnd, msg, mp1, mp2, 0, {}});
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The procedure that stripProc took the place of, as WinSubclassWindow returned it. Everything but
// WM_PAINT goes there, so the static keeps the rest of its behaviour.
PFNWP staticProc = nullptr;
MRESULT stripProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return staticProc(hwnd, msg, mp1, mp2);
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
    // Makes colours plain RGB values; without it 0x00C000 and 0x00000F would be taken as indices
    // into the colour table.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL all;
    WinQueryWindowRect(hwnd, &all);
    WinFillRect(hps, &all, 0x00C000);
    // A rectangle's right edge lies outside it while a line includes its end point, hence the - 1.
    // With y counted upwards, y = 0 is the bottom row.
    POINTL from{0, 0}, to{all.xRight - 1, 0};
    GpiSetColor(hps, 0x00000F);
    GpiMove(hps, &from);
    GpiLine(hps, &to);
    WinEndPaint(hps);
    return 0;
}

// Our queue and Qt's, until `done` or a second has passed.
void runUntil(const std::function<bool()>& done) {
    // Gives up silently, so callers must check for what they waited for. processEvents returns as
    // soon as Qt has nothing pending, 10 ms being only its limit, so 100 idle rounds end well
    // within the second. A `done` that stays false runs all the rounds, which is how tests let
    // both queues settle.
    QMSG m;
    for (int i = 0; i < 100 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Empties our queue before `done` is asked again, including what dispatching itself posts,
        // so more messages than the awaited one may have been heard by then.
        while (WinPeekMsg(1, &m, NULLHANDLE, 0, 0, PM_REMOVE))
            WinDispatchMsg(1, &m);
    }
}

// The low half of mp1 names the sender or subject: the menu for WM_INITMENU, the command for
// WM_COMMAND, the bar for a scroll message. The place in `heard` does not matter.
bool heardMessage(ULONG msg, USHORT low) {
    for (const QMSG& m : heard)
        if (m.msg == msg && SHORT1FROMMP(m.mp1) == low) return true;
    return false;
}

class QtFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        heard.clear();
        paintedAreas.clear();
        onPaint = nullptr;
        hab_ = WinInitialize(0);
        WinCreateMsgQueue(hab_, 0);
        ASSERT_TRUE(WinRegisterClass(hab_, "Qt framed", clientProc, 0, 0));
        using platform::pm::MenuTemplateItem;
        // Menu and icon must be registered before the frame is created, since FCF_MENU and
        // FCF_ICON make it look them up then.
        platform::pm::registerMenu(kModule, kId,
                                   {{{kOptions,
                                      MIS_TEXT | MIS_SUBMENU,
                                      0,
                                      "~Options",
                                      {{kExtrema, MIS_TEXT, 0, "S~how Extrema\tF2", {}},
                                       {kAuto, MIS_TEXT, MIA_CHECKED, "~Auto Scroll\tF8", {}}}},
                                     {kQuit, MIS_TEXT, 0, "~Quit", {}}}});
        platform::pm::registerIcon(kModule, kId,
                                   platform::pm::iconFromRows({"rr", "rr"}, {{'r', 0xFF0000}}));
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX |
                      FCF_VERTSCROLL | FCF_HORZSCROLL | FCF_ICON;
        // Created without WS_VISIBLE, so it first appears at its final size through the SWP_SHOW
        // below.
        frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Qt framed", "Qt frame ", 0, kModule,
                                    kId, &client_);
        ASSERT_NE(frame_, NULLHANDLE);
        WinSetWindowPos(frame_, HWND_TOP, 50, 50, 400, 300, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        widget_ = platform::pm::qtFrameWidget(frame_);
        ASSERT_NE(widget_, nullptr);
        // Lets the showing and first painting finish, so that the records cleared next do not fill
        // up again with start-up messages once a test begins.
        runUntil([] { return false; });
        heard.clear();
        paintedAreas.clear();
    }
    // The painter goes first, so that nothing a test left in it can run while the frame is
    // destroyed; the resources are forgotten only when no frame uses them.
    void TearDown() override {
        onPaint = nullptr;
        WinDestroyWindow(frame_);
        platform::pm::forgetModuleResources(kModule);
        WinTerminate(hab_);
    }
    // TRUE makes the menu bar search its submenus too. The id must name an item that opens a
    // submenu, as kOptions does.
    HWND submenu(USHORT id) {
        MENUITEM mi;
        WinSendMsg(WinWindowFromID(frame_, FID_MENU), MM_QUERYITEM, MPFROM2SHORT(id, TRUE),
                   MPFROMP(&mi));
        return mi.hwndSubMenu;
    }
    HAB hab_ = 0;
    HWND frame_ = 0, client_ = 0;
    QWidget* widget_ = nullptr;
};

TEST_F(QtFrameTest, TheMenuBarShowsItsItemsAndTheirMarksAsTheyChange) {
    QMenuBar* bar = platform::pm::qtMenuBars()->barOf(frame_);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), widget_);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->geometry().top(), 4) << "right under the frame's top border";
    const QList<QAction*> top = bar->actions();
    ASSERT_EQ(top.size(), 2);
    // The tilde that marks the mnemonic in the template becomes Qt's ampersand. The tab before F2
    // is kept further down, as Qt also uses it to set off the shortcut.
    EXPECT_EQ(top[0]->text(), "&Options");
    EXPECT_EQ(top[1]->text(), "&Quit");
    QMenu* options = platform::pm::qtMenuBars()->menuOf(frame_, submenu(kOptions));
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(options->actions().size(), 2);
    QAction* extrema = options->actions()[0];
    QAction* autoScroll = options->actions()[1];
    EXPECT_EQ(extrema->text(), "S&how Extrema\tF2");
    EXPECT_TRUE(autoScroll->isChecked());
    EXPECT_FALSE(extrema->isChecked());

    const HWND menu = WinWindowFromID(frame_, FID_MENU);
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(kExtrema, TRUE),
               MPFROM2SHORT(MIA_CHECKED, MIA_CHECKED));
    // The first half is the mask, the second the new values: both attributes are in the mask but
    // only MIA_DISABLED is set, so one message clears the check mark and disables the item.
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(kAuto, TRUE),
               MPFROM2SHORT(MIA_CHECKED | MIA_DISABLED, MIA_DISABLED));
    EXPECT_TRUE(extrema->isChecked());
    EXPECT_FALSE(autoScroll->isChecked());
    EXPECT_FALSE(autoScroll->isEnabled());

    // The user opens Options and chooses: the client hears both.
    options->popup(widget_->mapToGlobal(QPoint(10, 30)));
    // Opening Options announces two menus, the bar itself as FID_MENU and then the submenu under
    // its item's id; waiting for the second covers both.
    runUntil([] { return heardMessage(WM_INITMENU, kOptions); });
    EXPECT_TRUE(heardMessage(WM_INITMENU, FID_MENU));
    EXPECT_TRUE(heardMessage(WM_INITMENU, kOptions));
    extrema->trigger();
    runUntil([] { return heardMessage(WM_COMMAND, kExtrema); });
    ASSERT_TRUE(heardMessage(WM_COMMAND, kExtrema));
    EXPECT_EQ(SHORT1FROMMP(heard.back().mp2), CMDSRC_MENU);
    EXPECT_FALSE(options->isVisible());
    EXPECT_TRUE(platform::pm::openMenuBarSubmenus(frame_).empty());

    // A submenu taken out of the bar goes from it.
    WinSendMsg(menu, MM_DELETEITEM, MPFROM2SHORT(kOptions, TRUE), 0);
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), "&Quit");
}

TEST_F(QtFrameTest, ScrollBarsFollowTheirRangeAndReportTheUser) {
    const HWND vertical = WinWindowFromID(frame_, FID_VERTSCROLL);
    QScrollBar* bar = nullptr;
    // The frame has two scroll bars; each widget carries its control's window handle in this
    // property, which tells them apart.
    for (QScrollBar* b : widget_->findChildren<QScrollBar*>())
        if (b->property("veltrixControl").toULongLong() == vertical) bar = b;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    WinSendMsg(vertical, SBM_SETSCROLLBAR, MPFROMSHORT(30), MPFROM2SHORT(0, 90));
    // 10 of 100 visible leaves 90 positions to scroll through, which agrees with the range of 0 to
    // 90 set above.
    WinSendMsg(vertical, SBM_SETTHUMBSIZE, MPFROM2SHORT(10, 100), 0);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 90);
    EXPECT_EQ(bar->value(), 30);
    EXPECT_EQ(bar->pageStep(), 10) << "a thumb of 10 out of 100";
    // Where the frame put it: along the right edge, above the horizontal bar.
    SWP at;
    WinQueryWindowPos(vertical, &at);
    // The control's y counts up from the frame's bottom and Qt's counts down from the top, so the
    // bar's top edge is the height less at.y + at.cy.
    EXPECT_EQ(bar->geometry(), QRect(at.x, widget_->height() - (at.y + at.cy), at.cx, at.cy));
    EXPECT_EQ(at.x + at.cx, 400 - 4);
    EXPECT_EQ(at.y, 4 + bar->width()) << "the horizontal bar is as high as this one is wide";

    // An arrow: the owner hears it; the bar moves only when the owner says.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 30);
    runUntil([] { return !heard.empty(); });
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].msg, WM_VSCROLL);
    EXPECT_EQ(SHORT1FROMMP(heard[0].mp1), FID_VERTSCROLL);
    EXPECT_EQ(SHORT2FROMMP(heard[0].mp2), SB_LINEDOWN);
    WinSendMsg(vertical, SBM_SETPOS, MPFROMSHORT(31), 0);
    EXPECT_EQ(bar->value(), 31);

    // The thumb dragged: tracked while it moves, the place when let go.
    heard.clear();
    // The slider has to be held down before it moves, or Qt would not treat the change as a drag.
    // Letting go then yields the last two messages, the final position and the end of scrolling.
    bar->setSliderDown(true);
    bar->setSliderPosition(60);
    bar->setSliderDown(false);
    runUntil([] { return heard.size() >= 3; });
    ASSERT_GE(heard.size(), 3u);
    EXPECT_EQ(SHORT2FROMMP(heard[0].mp2), SB_SLIDERTRACK);
    EXPECT_EQ(SHORT1FROMMP(heard[0].mp2), 60);
    EXPECT_EQ(SHORT2FROMMP(heard[1].mp2), SB_SLIDERPOSITION);
    EXPECT_EQ(SHORT1FROMMP(heard[1].mp2), 60);
    EXPECT_EQ(SHORT2FROMMP(heard[2].mp2), SB_ENDSCROLL);
    // The client only recorded the drag to 60 and never sent SBM_SETPOS, so the 31 set earlier
    // stands.
    EXPECT_EQ(bar->value(), 31) << "back where the owner keeps it";

    WinEnableWindow(vertical, FALSE);
    EXPECT_FALSE(bar->isEnabled());
}

// The client shows rows 10 pixels high, each in the colour of the line it
// shows; scrolling by one row moves the pixels and paints only the new row.
TEST_F(QtFrameTest, ScrollingMovesThePixelsAndPaintsOnlyWhatItUncovered) {
    // Static so that the painter, which stays set until TearDown, can read it without capturing a
    // local; reset because it outlives a run of the test.
    static int top = 0;
    top = 0;
    const auto colourOf = [](int line) { return static_cast<ULONG>(0x101010 * (line % 12 + 1)); };
    onPaint = [colourOf](HWND hwnd, HPS hps, const RECTL& area) {
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        RECTL all;
        WinQueryWindowRect(hwnd, &all);
        // Rows are counted from the top edge downwards, so when the height is no multiple of 10
        // the short row is at the bottom, cut off at 0.
        for (LONG y = all.yTop; y > 0; y -= 10) {
            const int line = top + (all.yTop - y) / 10;
            RECTL row{0, std::max<LONG>(0, y - 10), all.xRight, y};
            // Skips rows that do not overlap the update area; a row that only touches its edge
            // does not count.
            if (row.yTop > area.yBottom && row.yBottom < area.yTop)
                WinFillRect(hps, &row, static_cast<LONG>(colourOf(line)));
        }
    };
    // The paint during SetUp had no painter, so the whole client is drawn again before the pixels
    // are read.
    WinInvalidateRect(client_, nullptr, FALSE);
    WinUpdateWindow(client_);
    RECTL client;
    WinQueryWindowRect(client_, &client);
    SWP pos;
    WinQueryWindowPos(client_, &pos);
    const QImage before = platform::pm::qtFrameCanvas(frame_);
    ASSERT_FALSE(before.isNull());
    // The client's top left pixel in the canvas (Qt's y down).
    const int x0 = pos.x + 5, y0 = widget_->height() - (pos.y + pos.cy);
    EXPECT_EQ(before.pixel(x0, y0) & 0xFFFFFF, colourOf(0));
    EXPECT_EQ(before.pixel(x0, y0 + 10) & 0xFFFFFF, colourOf(1));

    paintedAreas.clear();
    // Must change before the update below, because the painter works out the uncovered row's line
    // from it.
    top = 1;
    RECTL uncovered;
    // y counts upwards, so 10 moves the picture up by one row and uncovers a band of that height
    // at the bottom.
    WinScrollWindow(client_, 0, 10, nullptr, nullptr, NULLHANDLE, &uncovered, SW_INVALIDATERGN);
    WinUpdateWindow(client_);
    ASSERT_EQ(paintedAreas.size(), 1u);
    EXPECT_EQ(paintedAreas[0], uncovered) << "only the band uncovered";
    EXPECT_EQ(uncovered.yTop - uncovered.yBottom, 10);
    const QImage after = platform::pm::qtFrameCanvas(frame_);
    EXPECT_EQ(after.pixel(x0, y0) & 0xFFFFFF, colourOf(1)) << "line 1 moved up to the top";
    EXPECT_EQ(after.pixel(x0, y0 + 10) & 0xFFFFFF, colourOf(2));
    // Client row 7 (y up) lies in the band: the line there after the scroll.
    const LONG row = 7;
    // The extra - 1 is there because this is the index of a pixel row and not an edge: row 0 of
    // the frame is Qt's height - 1.
    const int qtY = widget_->height() - 1 - (pos.y + row);
    EXPECT_EQ(after.pixel(x0, qtY) & 0xFFFFFF, colourOf(1 + (client.yTop - 1 - row) / 10))
        << "the new row painted";
}

TEST_F(QtFrameTest, ASubclassedTextStaticIsPaintedOnTheFramesCanvas) {
    const HWND strip =
        WinCreateWindow(frame_, WC_STATIC, "SwapMax", SS_TEXT | DT_CENTER | DT_VCENTER | WS_VISIBLE,
                        4, 200, 300, 20, frame_, HWND_TOP, 0, nullptr, nullptr);
    QLabel* label = nullptr;
    for (QLabel* l : widget_->findChildren<QLabel*>())
        if (l->property("veltrixControl").toULongLong() == strip) label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible()) << "a plain static is its label";
    staticProc = WinSubclassWindow(strip, stripProc);
    EXPECT_FALSE(label->isVisible()) << "one that paints itself has none";
    runUntil([] { return false; });
    const QImage canvas = platform::pm::qtFrameCanvas(frame_);
    // The strip stands at y 200 and is 20 high, so its top edge is 220 above the frame's bottom.
    // Its 20 rows are then qtTop to qtTop + 19, the last being where stripProc draws its line.
    const int qtTop = widget_->height() - 220;
    EXPECT_EQ(canvas.pixel(100, qtTop + 5) & 0xFFFFFF, 0x00C000u) << "its fill";
    EXPECT_EQ(canvas.pixel(100, qtTop + 19) & 0xFFFFFF, 0x00000Fu) << "its bottom line";
    WinDestroyWindow(strip);
}

TEST_F(QtFrameTest, TheFrameShowsItsIconTitleAndState) {
    const QImage icon = widget_->windowIcon().pixmap(2, 2).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixel(0, 0) & 0xFFFFFF, 0xFF0000u);
    // The text is set on the title bar control and not on the frame, and the Qt window's title has
    // to follow.
    WinSetWindowText(WinWindowFromID(frame_, FID_TITLEBAR), "Qt frame  Line 1 to 2 of 2");
    EXPECT_EQ(widget_->windowTitle(), "Qt frame  Line 1 to 2 of 2");
    // Without SWP_MOVE or SWP_SIZE the four zeros are ignored; only the state changes.
    WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
    EXPECT_TRUE(widget_->windowState() & Qt::WindowMinimized);
    SWP swp;
    WinQueryWindowPos(frame_, &swp);
    EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
    WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
    EXPECT_FALSE(widget_->windowState() & Qt::WindowMinimized);
    // A hidden frame shown minimized, as the logging window starts when it
    // was left minimized: shown so, without the activation.
    ULONG flags = FCF_TITLEBAR | FCF_MINMAX | FCF_SIZEBORDER;
    HWND otherClient = NULLHANDLE;
    const HWND other = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Qt framed", "Other ", 0, 0, 0,
                                          &otherClient);
    // SWP_DEACTIVATE is what should reach Qt as WA_ShowWithoutActivating, checked below.
    WinSetWindowPos(other, HWND_TOP, 10, 10, 200, 100,
                    SWP_ZORDER | SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_DEACTIVATE | SWP_MINIMIZE);
    QWidget* otherWidget = platform::pm::qtFrameWidget(other);
    ASSERT_NE(otherWidget, nullptr);
    EXPECT_TRUE(otherWidget->isVisible());
    EXPECT_TRUE(otherWidget->windowState() & Qt::WindowMinimized);
    EXPECT_TRUE(otherWidget->testAttribute(Qt::WA_ShowWithoutActivating));
    // TearDown destroys only frame_, so this one has to go here.
    WinDestroyWindow(other);

    // Minimized from the desktop: the window system takes it.
    widget_->showMinimized();
    // This change starts on Qt's side, so its events must be processed before the frame's own
    // state can be asked for.
    runUntil([] { return false; });
    WinQueryWindowPos(frame_, &swp);
    EXPECT_TRUE(swp.fl & SWP_MINIMIZE);
}

} // namespace
