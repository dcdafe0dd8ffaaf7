// The desktop beyond the platform's own calls, on the test driver and on
// fixture geometries: which monitor a rectangle is on, what the panels'
// struts leave of a monitor, the desktop window over every monitor, frames
// kept above or on every workspace, and tool tips over parts of a window.
#include "platform/pm/desktop_hints.h"
#include "platform/pm/monitors.h"
#include "resources/veltrix_resources.h"
#include "tests/harness/pm_harness.h"

#include <QImage>
#include <QString>

#include <string>
#include <vector>

using namespace testing_pm;
using platform::pm::FrameKeeping;
using platform::pm::Monitor;
using platform::pm::PanelStrut;
using platform::pm::RootBox;

namespace {

// Two monitors side by side, the primary on the left with a panel along
// its bottom (y up: the lowest 40 rows), the right one taller.
const std::vector<Monitor> kTwoMonitors = {
    {RECTL{0, 256, 1024, 1024}, RECTL{0, 296, 1024, 1024}},
    {RECTL{1024, 0, 2304, 1024}, RECTL{1024, 0, 2304, 1024}},
};

struct HoldingCase {
    const char* name;
    RECTL rect;
    int monitor;
};

TEST(MonitorsTest, ARectangleIsOnTheMonitorHoldingMostOfItElseTheNearest) {
    const HoldingCase cases[] = {
        {"wholly on the primary", RECTL{10, 300, 110, 320}, 0},
        {"wholly on the second", RECTL{1500, 10, 1600, 30}, 1},
        {"across the seam, mostly right", RECTL{1000, 500, 1100, 520}, 1},
        {"across the seam, mostly left", RECTL{950, 500, 1030, 520}, 0},
        {"halves: the first of equals", RECTL{974, 500, 1074, 520}, 0},
        {"below the primary, in the dead corner", RECTL{100, 0, 200, 20}, 0},
        {"beyond the right edge", RECTL{2400, 500, 2500, 520}, 1},
        {"empty, at a point of the second", RECTL{1500, 100, 1500, 100}, 1},
    };
    for (const HoldingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::pm::monitorHolding(kTwoMonitors, c.rect), c.monitor);
    }
    EXPECT_EQ(platform::pm::monitorHolding({}, RECTL{0, 0, 10, 10}), -1);
}

struct StrutCase {
    const char* name;
    PanelStrut strut;
    RootBox left, right; // what is left of each monitor
};

TEST(MonitorsTest, AStrutTakesOnlyFromTheMonitorItEndsIn) {
    // Root coordinates (y down): 1024 x 768 and 1024 x 600 side by side
    // in a root of 2048 x 768.
    const RootBox left{0, 0, 1024, 768}, right{1024, 0, 2048, 600};
    const long cx = 2048, cy = 768;
    PanelStrut bottomOfLeft;
    bottomOfLeft.bottom = 40;
    bottomOfLeft.bottomX0 = 0;
    bottomOfLeft.bottomX1 = 1023;
    PanelStrut bottomOfRight; // measured from the root's bottom: 168 + 30 rows
    bottomOfRight.bottom = 198;
    bottomOfRight.bottomX0 = 1024;
    bottomOfRight.bottomX1 = 2047;
    PanelStrut leftOfRight; // a dock on the inner edge of the right monitor
    leftOfRight.left = 1024 + 48;
    leftOfRight.leftY0 = 0;
    leftOfRight.leftY1 = 599;
    PanelStrut topAcrossBoth; // _NET_WM_STRUT: the whole top edge
    topAcrossBoth.top = 24;
    topAcrossBoth.topX0 = 0;
    topAcrossBoth.topX1 = 2047;
    PanelStrut rightElsewhere; // along the right edge, but below the right monitor
    rightElsewhere.right = 60;
    rightElsewhere.rightY0 = 650;
    rightElsewhere.rightY1 = 767;
    const StrutCase cases[] = {
        {"bottom of the left", bottomOfLeft, {0, 0, 1024, 728}, right},
        {"bottom of the shorter right", bottomOfRight, left, {1024, 0, 2048, 570}},
        {"inner edge of the right", leftOfRight, left, {1072, 0, 2048, 600}},
        {"top of both", topAcrossBoth, {0, 24, 1024, 768}, {1024, 24, 2048, 600}},
        {"a band beside no monitor", rightElsewhere, left, right},
    };
    for (const StrutCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::pm::monitorLessStruts(left, {c.strut}, cx, cy), c.left);
        EXPECT_EQ(platform::pm::monitorLessStruts(right, {c.strut}, cx, cy), c.right);
    }
    // Several panels on one monitor add up.
    EXPECT_EQ(platform::pm::monitorLessStruts(left, {bottomOfLeft, topAcrossBoth}, cx, cy),
              (RootBox{0, 24, 1024, 728}));
}

MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class DesktopHintsTest : public PmTest {
  protected:
    void SetUp() override {
        PmTest::SetUp();
        WinRegisterClass(hab_, "HintsClient", clientProc, 0, 0);
        ULONG flags = FCF_BORDER | FCF_TASKLIST;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "HintsClient", "Hints", 0, NULLHANDLE,
                                    1, &client_);
        WinSetWindowPos(frame_, NULLHANDLE, 100, 100, 200, 60, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    }
    void TearDown() override {
        WinDestroyWindow(frame_);
        PmTest::TearDown();
    }
    const platform::pm::ShownFrame& shown() const { return driver_->frames().at(frame_); }

    HWND frame_ = 0, client_ = 0;
};

TEST_F(DesktopHintsTest, TheDesktopWindowSpansEveryMonitorAndEachHasItsWorkArea) {
    driver_->setMonitors(kTwoMonitors);
    RECTL desktop;
    ASSERT_TRUE(WinQueryWindowRect(HWND_DESKTOP, &desktop));
    EXPECT_EQ(desktop, (RECTL{0, 0, 2304, 1024}));
    EXPECT_EQ(platform::pm::workAreaFor(RECTL{10, 300, 110, 320}), kTwoMonitors[0].workArea);
    EXPECT_EQ(platform::pm::workAreaFor(RECTL{2000, 10, 2100, 30}), kTwoMonitors[1].workArea);
    // Without monitors of its own the test driver has one: the screen.
    driver_->setMonitors({});
    driver_->setWorkArea(RECTL{0, 30, 1024, 768});
    EXPECT_EQ(platform::pm::workAreaFor(RECTL{5000, 0, 5100, 20}), (RECTL{0, 30, 1024, 768}));
}

TEST_F(DesktopHintsTest, KeepingIsToldOnlyWhenItChanges) {
    EXPECT_EQ(shown().keeping, FrameKeeping{});
    platform::pm::keepFrameAbove(frame_, true);
    platform::pm::showFrameOnAllDesktops(frame_, true);
    EXPECT_EQ(shown().keeping, (FrameKeeping{true, true}));
    EXPECT_EQ(platform::pm::frameKeeping(frame_), (FrameKeeping{true, true}));
    platform::pm::keepFrameAbove(frame_, false);
    EXPECT_EQ(shown().keeping, (FrameKeeping{false, true}));
    // Only top-level frames are kept: a client asks nothing.
    platform::pm::keepFrameAbove(client_, true);
    EXPECT_EQ(platform::pm::frameKeeping(client_), FrameKeeping{});
    EXPECT_EQ(shown().keeping, (FrameKeeping{false, true}));
}

TEST_F(DesktopHintsTest, ToolTipsLieWhereTheirWindowIsInTheFrameAndGoWithIt) {
    // The client lies one pel inside the frame's border.
    platform::pm::setToolTips(client_,
                              {{RECTL{0, 0, 50, 10}, "low"}, {RECTL{0, 10, 50, 20}, "high"}});
    EXPECT_EQ(driver_->toolTipAt(frame_, POINTL{1, 1}), "low");
    EXPECT_EQ(driver_->toolTipAt(frame_, POINTL{50, 10}), "low");
    EXPECT_EQ(driver_->toolTipAt(frame_, POINTL{50, 11}), "high");
    EXPECT_EQ(driver_->toolTipAt(frame_, POINTL{0, 1}), std::nullopt) << "the border has none";
    EXPECT_EQ(driver_->toolTipAt(frame_, POINTL{51, 5}), std::nullopt);
    platform::pm::setToolTips(client_, {});
    EXPECT_EQ(driver_->toolTipAt(frame_, POINTL{1, 1}), std::nullopt);

    const HWND child = WinCreateWindow(client_, "HintsClient", nullptr, WS_VISIBLE, 20, 20, 30, 10,
                                       client_, HWND_TOP, 7, nullptr, nullptr);
    platform::pm::setToolTips(child, {{RECTL{0, 0, 30, 10}, "child"}});
    EXPECT_EQ(driver_->toolTipAt(frame_, POINTL{21, 21}), "child");
    WinDestroyWindow(child);
    EXPECT_EQ(driver_->toolTipAt(frame_, POINTL{21, 21}), std::nullopt);
}

TEST_F(DesktopHintsTest, ATipsTextIsMadeOnlyWhenItShows) {
    int made = 0;
    const auto offer = [&] {
        platform::pm::setToolTips(client_, {{RECTL{0, 0, 50, 10}, "S", [&] {
                                                 ++made;
                                                 return "S: is /srv/swap";
                                             }}});
    };
    offer();
    offer(); // a repaint offers the same tip again
    EXPECT_EQ(made, 0);
    EXPECT_EQ(driver_->toolTipAt(frame_, POINTL{1, 1}), "S: is /srv/swap");
    EXPECT_EQ(made, 1);
}

// The committed picture of one size, as Qt reads it.
std::vector<ULONG> pictureFromFile(LONG size) {
    const QImage image = QImage(QString("%1/veltrix-%2.png").arg(VELTRIX_ICONS_DIR).arg(size))
                             .convertToFormat(QImage::Format_ARGB32);
    std::vector<ULONG> argb;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            argb.push_back(image.pixel(x, y));
    return argb;
}

TEST_F(DesktopHintsTest, TheProgramsIconIsItsPicturesInEverySize) {
    registerVeltrixResources();
    const auto& icon = driver_->programIcon();
    ASSERT_TRUE(icon.has_value());
    EXPECT_TRUE(icon->png.empty()) << "no picture is decoded at start";
    std::vector<platform::pm::IconImage> sizes{*icon};
    sizes.insert(sizes.end(), icon->otherSizes.begin(), icon->otherSizes.end());
    std::vector<LONG> widths;
    for (const platform::pm::IconImage& size : sizes) {
        widths.push_back(size.cx);
        EXPECT_EQ(size.cy, size.cx);
        EXPECT_EQ(size.argb, pictureFromFile(size.cx)) << "size " << size.cx;
    }
    EXPECT_EQ(widths, (std::vector<LONG>{32, 16, 48, 64}));
}

} // namespace
